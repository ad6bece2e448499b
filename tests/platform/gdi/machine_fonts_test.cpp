// The machine's fonts: a machine root's own font folder is all the engine
// sees, whatever fonts and font configuration the host has; faces a Windows
// machine has are listed and drawn through their stand-ins; fonts met once
// are handed out again without being made anew.
#include "gdi_test_support.h"

#include "platform/gdi/gdi_user.h"
#include "platform/kernel/machine_fonts.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zelp::test;
using namespace zelp::platform;

namespace machine_fonts_test {

namespace {

LOGFONTW Logical(std::u16string_view face, LONG height, BYTE charset = 0, BYTE pitchAndFamily = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return lf;
}

std::u16string FamilyOf(FONTOBJ* font) {
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    return ifi != nullptr ? reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) +
                                                              ifi->dpwszFamilyName)
                          : u"";
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    Utf16ToUtf8(s, out);
    return out;
}

// A copy of a face whose names say "Planty" where they said "DejaVu" (both
// the one-byte and the UTF-16 names), a face no machine has.
std::string Planted(std::string bytes) {
    const std::string from[] = {"DejaVu", std::string("\0D\0e\0j\0a\0V\0u", 12)};
    const std::string to[] = {"Planty", std::string("\0P\0l\0a\0n\0t\0y", 12)};
    for (int i = 0; i < 2; ++i) {
        for (size_t at = bytes.find(from[i]); at != std::string::npos;
             at = bytes.find(from[i], at + 1))
            bytes.replace(at, from[i].size(), to[i]);
    }
    return bytes;
}

// Gives this process a host font configuration of its own: a folder with
// the planted face, every family asked for made to prefer it, and the
// host's user font folders moved there too.
void PlantHostFonts(const std::string& dir, const std::string& face) {
    std::filesystem::create_directories(dir + "/fonts");
    WriteHostFile(dir + "/fonts/PlantySans.ttf", face);
    WriteHostFile(dir + "/fonts.conf",
                  "<fontconfig><dir>" + dir + "/fonts</dir><cachedir>" + dir +
                      "/cache</cachedir><match target=\"pattern\"><edit name=\"family\" "
                      "mode=\"prepend\" binding=\"strong\"><string>Planty Sans</string></edit>"
                      "</match></fontconfig>\n");
    setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

// What the engine draws for a few logical fonts: for each, its family, its
// file's name and folder, and the positions and bitmaps of a line's glyphs.
// Empty when a font cannot be made.
std::string Drawing(const std::string& folder) {
    const LOGFONTW fonts[] = {
        Logical(u"Arial", -40),
        Logical(u"Times New Roman", -40),
        Logical(u"DejaVu Sans", -40),
        Logical(u"Planty Sans", -40),
        Logical(u"No Such Face", -40, 0, VARIABLE_PITCH | FF_ROMAN),
        Logical(u"\u660E\u671D", -40, 128),
    };
    std::string out;
    for (const LOGFONTW& lf : fonts) {
        FONTOBJ* font = GdiCreateFont(lf);
        if (font == nullptr)
            return {};
        const std::filesystem::path file = GdiFontFile(font);
        out += Narrow(FamilyOf(font)) + " " + file.filename().string() + " " +
               (file.parent_path().string() == folder ? "in the machine's folder" : "elsewhere") +
               "\n";
        STROBJ* str = GdiCreateString(font, u"Hamburg \u660E", {10, 50});
        if (str == nullptr)
            return {};
        for (ULONG i = 0; i < str->cGlyphs; ++i) {
            const GLYPHBITS* gb = str->pgp[i].pgdf->pgb;
            const size_t bytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8) *
                                 static_cast<size_t>(gb->sizlBitmap.cy);
            out += std::to_string(str->pgp[i].ptl.x) + "," + std::to_string(gb->sizlBitmap.cx) +
                   "x" + std::to_string(gb->sizlBitmap.cy) + ":";
            out.append(reinterpret_cast<const char*>(gb->aj), bytes);
        }
        out += "\n";
        GdiDeleteString(str);
        GdiDeleteFont(font);
    }
    return out;
}

std::set<std::u16string> ListedFamilies() {
    std::set<std::u16string> seen;
    EnumFontFamiliesW(
        nullptr, nullptr,
        [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM p) -> INT {
            reinterpret_cast<std::set<std::u16string>*>(p)->insert(lf->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&seen));
    return seen;
}

class MachineFontsTest : public MachineTest {
  protected:
    std::string Folder() const { return machine.root() + "/" + kMachineFontFolder; }
    std::string Scratch(const char* name) const { return machine.root() + "/" + name; }
};

TEST_F(MachineFontsTest, MachineInitFillsTheFontFolder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        files.insert(entry.path().filename().string());
    for (const char* name : {"DejaVuSans.ttf", "LiberationSans-Regular.ttf",
                             "LiberationSansNarrow-Regular.ttf", "ipag.ttf", "ipamp.ttf"})
        EXPECT_TRUE(files.count(name)) << name;
    EXPECT_EQ(files.size(), 26u);
    // The folder is the machine's C:\Windows\Fonts.
    EXPECT_EQ(std::filesystem::canonical(machine.Host(u"C:\\Windows\\Fonts")),
              std::filesystem::canonical(Folder()));
    // A second init of the same root keeps what is there.
    std::string why;
    EXPECT_TRUE(FillMachineFonts(machine.root(), &why)) << why;
}

TEST_F(MachineFontsTest, TheMachineListsItsFolderAndTheWindowsFacesItStandsInFor) {
    const std::set<std::u16string> expected = {
        // The folder's own families.
        u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif", u"IPAGothic", u"IPAMincho",
        u"IPAPGothic", u"IPAPMincho", u"Liberation Mono", u"Liberation Sans",
        u"Liberation Sans Narrow", u"Liberation Serif",
        // The faces of a Windows machine drawn with them.
        u"Arial", u"Helvetica", u"Arial Narrow", u"Helvetica Narrow", u"Times New Roman", u"Times",
        u"Courier New", u"Courier", u"Symbol", u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif",
        u"Microsoft Sans Serif", u"Tahoma", u"Segoe UI", u"System", u"MS UI Gothic", u"MS Gothic",
        u"MS PGothic", u"MS Mincho", u"MS PMincho", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
        u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"\uFF2D\uFF33 \u660E\u671D",
        u"\uFF2D\uFF33 \uFF30\u660E\u671D"};
    const std::set<std::u16string> listed = ListedFamilies();
    std::vector<std::string> missing, extra;
    for (const std::u16string& face : expected)
        if (!listed.count(face))
            missing.push_back(Narrow(face));
    for (const std::u16string& face : listed)
        if (!expected.count(face))
            extra.push_back(Narrow(face));
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(extra, std::vector<std::string>{});
}

TEST_F(MachineFontsTest, FacesResolveInTheFolderUnderTheNamesListed) {
    struct {
        const char16_t* face;
        BYTE charset;
        BYTE pitchAndFamily;
        const char16_t* family; // as the font reports it
        const char* file;
    } table[] = {
        {u"Arial", 0, 0, u"Arial", "LiberationSans-Regular.ttf"},
        {u"arial", 0, 0, u"Arial", "LiberationSans-Regular.ttf"}, // names fold case
        {u"Arial Narrow", 0, 0, u"Arial Narrow", "LiberationSansNarrow-Regular.ttf"},
        {u"Courier New", 0, 0, u"Courier New", "LiberationMono-Regular.ttf"},
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 128, 0,
         u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "ipagp.ttf"},
        {u"IPA\u660E\u671D", 128, 0, u"IPAMincho", "ipam.ttf"}, // a face's second name
        // The driver's device-font names draw with a face under its own name.
        {u"\uFF7A\uFF9E\uFF7C\uFF6F\uFF78", 128, 0, u"IPAGothic", "ipag.ttf"},
        {u"\u660E\u671D", 128, 0, u"IPAMincho", "ipam.ttf"},
        {u"Liberation Serif", 0, 0, u"Liberation Serif", "LiberationSerif-Regular.ttf"},
        // Not on the machine: the stand-in of its language, kind and pitch.
        {u"No Such Face", 0, VARIABLE_PITCH | FF_SWISS, u"DejaVu Sans", "DejaVuSans.ttf"},
        {u"No Such Face", 0, FF_MODERN, u"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {u"No Such Face", 128, VARIABLE_PITCH | FF_ROMAN, u"IPAPMincho", "ipamp.ttf"},
        {u"No Such Face", 128, FIXED_PITCH | FF_SWISS, u"IPAGothic", "ipag.ttf"},
        {u"", 0, 0, u"DejaVu Sans", "DejaVuSans.ttf"},
    };
    for (auto& c : table) {
        FONTOBJ* font = GdiCreateFont(Logical(c.face, -20, c.charset, c.pitchAndFamily));
        ASSERT_NE(font, nullptr) << Narrow(c.face);
        const std::filesystem::path file = GdiFontFile(font);
        EXPECT_EQ(FamilyOf(font), c.family) << Narrow(c.face);
        EXPECT_EQ(file.filename().string(), c.file) << Narrow(c.face);
        EXPECT_EQ(file.parent_path().string(), Folder()) << Narrow(c.face);
        GdiDeleteFont(font);
    }
    // Bold asked of a face with a bold file takes it.
    LOGFONTW bold = Logical(u"Arial", -20);
    bold.lfWeight = FW_BOLD;
    FONTOBJ* font = GdiCreateFont(bold);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::filesystem::path(GdiFontFile(font)).filename(), "LiberationSans-Bold.ttf");
    GdiDeleteFont(font);
}

TEST_F(MachineFontsTest, AFaceTheHostHasButTheFolderLacksIsNotUsed) {
    const std::string planted = Planted(ReadHostFile(Folder() + "/DejaVuSans.ttf"));
    ASSERT_NE(planted.find("Planty"), std::string::npos);
    const std::string host = Scratch("host");
    const std::string folder = Folder();
    // With the host offering the planted face for every family.
    EXPECT_EQ(RunInChild([&] {
                  PlantHostFonts(host, planted);
                  if (ListedFamilies().count(u"Planty Sans"))
                      return 1;
                  FONTOBJ* font = GdiCreateFont(Logical(u"Planty Sans", -20));
                  if (font == nullptr)
                      return 2;
                  const std::filesystem::path file = GdiFontFile(font);
                  return FamilyOf(font) == u"DejaVu Sans" && file.parent_path() == folder ? 0 : 3;
              }),
              0);
    // The same face put in the machine's folder is a face of the machine.
    WriteHostFile(folder + "/PlantySans.ttf", planted);
    EXPECT_EQ(RunInChild([&] {
                  if (!ListedFamilies().count(u"Planty Sans"))
                      return 1;
                  FONTOBJ* font = GdiCreateFont(Logical(u"Planty Sans", -20));
                  return font != nullptr && FamilyOf(font) == u"Planty Sans" ? 0 : 2;
              }),
              0);
}

TEST_F(MachineFontsTest, TheSameTextDrawsTheSameGlyphsWhateverTheHostHas) {
    const std::string planted = Planted(ReadHostFile(Folder() + "/DejaVuSans.ttf"));
    const std::string host = Scratch("host"), plain = Scratch("plain.txt"),
                      hostile = Scratch("hostile.txt");
    const std::string folder = Folder();
    EXPECT_EQ(RunInChild([&] {
                  WriteHostFile(plain, Drawing(folder));
                  return 0;
              }),
              0);
    EXPECT_EQ(RunInChild([&] {
                  PlantHostFonts(host, planted);
                  WriteHostFile(hostile, Drawing(folder));
                  return 0;
              }),
              0);
    const std::string drawn = ReadHostFile(plain);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.find("Planty"), std::string::npos);
    EXPECT_EQ(drawn.find("elsewhere"), std::string::npos);
    EXPECT_NE(drawn.find("Arial LiberationSans-Regular.ttf"), std::string::npos);
    EXPECT_TRUE(ReadHostFile(hostile) == drawn) << "the host's fonts changed what was drawn";
}

TEST_F(MachineFontsTest, AFontMetAgainIsHandedOutAgain) {
    const LOGFONTW lf = Logical(u"Arial", -30);
    FONTOBJ* first = GdiCreateFont(lf);
    ASSERT_NE(first, nullptr);
    const ULONG uniq = first->iUniq;
    STROBJ* str = GdiCreateString(first, u"Agj", {0, 40});
    ASSERT_NE(str, nullptr);
    const std::string bits(reinterpret_cast<const char*>(str->pgp[1].pgdf->pgb),
                           offsetof(GLYPHBITS, aj) + 8);
    const LONG third = str->pgp[2].ptl.x;
    GdiDeleteString(str);

    // Held by one caller, the same logical font is another realisation.
    FONTOBJ* second = GdiCreateFont(lf);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->iUniq, uniq);
    GdiDeleteFont(second);

    // Released, it is handed out again as it was: same object, same iUniq,
    // same glyphs; a released font is no font to its old holder.
    GdiDeleteFont(first);
    EXPECT_EQ(FONTOBJ_pifi(first), nullptr);
    EXPECT_EQ(GdiCreateString(first, u"A", {0, 0}), nullptr);
    FONTOBJ* again = GdiCreateFont(lf);
    EXPECT_EQ(again, first); // the one released last
    EXPECT_EQ(again->iUniq, uniq);
    str = GdiCreateString(again, u"Agj", {0, 40});
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(str->pgp[1].pgdf->pgb),
                          offsetof(GLYPHBITS, aj) + 8),
              bits);
    EXPECT_EQ(str->pgp[2].ptl.x, third);
    GdiDeleteString(str);
    GdiDeleteFont(again);

    // Another machine root: its own folder, so a realisation of its own.
    TempMachine other;
    FONTOBJ* elsewhere = GdiCreateFont(lf);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere->iUniq, uniq);
    EXPECT_EQ(std::filesystem::path(GdiFontFile(elsewhere)).parent_path().string(),
              other.root() + "/" + kMachineFontFolder);
    GdiDeleteFont(elsewhere);
}

TEST_F(MachineFontsTest, ThreadsShareFacesAndDrawWhatOneThreadDraws) {
    const std::u16string text = u"Shared faces \u660E\u671D";
    const LOGFONTW fonts[] = {Logical(u"Arial", -24), Logical(u"Arial", -37),
                              Logical(u"\u660E\u671D", -30, 128), Logical(u"Courier New", -18)};
    // What each font draws, alone.
    auto draw = [&](const LOGFONTW& lf) {
        std::string out;
        FONTOBJ* font = GdiCreateFont(lf);
        if (font == nullptr)
            return out;
        STROBJ* str = GdiCreateString(font, text, {0, 50});
        for (ULONG i = 0; str != nullptr && i < str->cGlyphs; ++i) {
            const GLYPHBITS* gb = str->pgp[i].pgdf->pgb;
            out += std::to_string(str->pgp[i].ptl.x) + ":";
            out.append(reinterpret_cast<const char*>(gb->aj),
                       static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8 * gb->sizlBitmap.cy));
        }
        GdiDeleteString(str);
        GdiDeleteFont(font);
        return out;
    };
    std::vector<std::string> alone;
    for (const LOGFONTW& lf : fonts)
        alone.push_back(draw(lf));
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const size_t i = static_cast<size_t>(t + round) % std::size(fonts);
                wrong[static_cast<size_t>(t)] += draw(fonts[i]) != alone[i];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
}

} // namespace

} // namespace machine_fonts_test
