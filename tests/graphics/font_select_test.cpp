// Font selection: the road a string's font decides and the font-select
// records, written once per font and page.
#include "graphics/gr_font_select.h"
#include "graphics/gr_font_selection.h"
#include "tests/graphics/stream_fixture.h"
#include "tests/support/test_machine.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace font_select_test {

namespace {

// Font metrics with the family and face names behind them.
struct Metrics {
    // Must stay the first member: the name offsets below count from the start of Metrics, and the
    // driver adds them to the address of the IFIMETRICS it is given.
    IFIMETRICS ifi{};
    char16_t family[160] = {};
    char16_t face[160] = {};
    Metrics(std::u16string_view familyName, std::u16string_view faceName) {
        // Covers the whole struct, since the names lie behind the IFIMETRICS.
        ifi.cjThis = sizeof *this;
        ifi.dpwszFamilyName = offsetof(Metrics, family);
        ifi.dpwszFaceName = offsetof(Metrics, face);
        // string_view::copy writes no terminator; stopping at 159 of 160 zeroed characters keeps
        // one.
        familyName.copy(family, 159);
        faceName.copy(face, 159);
        ifi.jWinCharSet = 128;
        ifi.jWinPitchAndFamily = 0x31;
        ifi.usWinWeight = 400;
        ifi.fwdAveCharWidth = 1000;
        ifi.wcDefaultChar = 0x30FB;
    }
};

// Keeps the inputs of a selection as members, so a test changes one field and selects again.
// Changes last until the end of the test, and so does what the device remembers of the last
// selection.
class FontSelectTest : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        zelp::platform::MachineFacts facts;
        // The names are converted to this code page; the byte lengths and the katakana face in the
        // tests below depend on it.
        facts.codePage = 932;
        machine.SetFacts(facts);
        pdev->osVersion.dwMajorVersion = 10;
        // Comes back as the fontId of the glyph road and, in hex, as the "_2a" suffix of
        // private-area names.
        font.iUniq = 0x2A;
        // Count and pointer belong to the present text; a test that assigns another text has to
        // set both again.
        str.cGlyphs = static_cast<ULONG>(text.size());
        str.pwszOrg = reinterpret_cast<LPWSTR>(text.data());
    }

    // The road and the records of one selection.
    struct Result {
        BOOL ok;
        FontSelection selection;
        std::vector<int> records;
    };
    // Runs GrSelectFont, or GrSelectFontEx when ex is set, then flushes the channel and decodes
    // what came out. Flushing takes the records out, so a result lists only those of its own call.
    // An empty list with ok set means that no new record was due.
    Result Select(const Metrics& m, bool ex = false) {
        Result r{};
        r.ok = ex ? GrSelectFontEx(pdev, &str, &font, nullptr, const_cast<IFIMETRICS*>(&m.ifi),
                                   &transform, &metrics, &r.selection)
                  : GrSelectFont(pdev, &str, &font, nullptr, const_cast<IFIMETRICS*>(&m.ifi),
                                 &transform, &metrics, &r.selection);
        const std::vector<BYTE> stream = Flushed();
        const zelp::jobdecode::JobListing listing =
            zelp::jobdecode::JobDecodeStream(stream.data(), stream.size());
        // ASSERT_TRUE returns without a value and would not compile in a function that returns a
        // Result.
        EXPECT_TRUE(listing.ok) << listing.fault;
        for (const zelp::jobdecode::JobItem& item : listing.items) {
            if (item.kind == zelp::jobdecode::JobItemKind::Record) {
                r.records.push_back(item.code);
            }
        }
        return r;
    }

    zelp::test::TempMachine machine;
    std::u16string text = u"Abc";
    STROBJ str{};
    FONTOBJ font{};
    XFORML transform{1, 0, 0, 1, 0, 0};
    TextMetrics metrics{40, 50, 44, 12};
};

TEST_F(FontSelectTest, FieldsOfTheSelection) {
    // The bold is simulated on a face of weight 400, so both bold fields are set while the weight
    // stays 400.
    font.flFontType = FO_SIM_BOLD;
    str.flAccel = SO_VERTICAL;
    transform = XFORML{0, -2, 2, 0, 0, 0}; // turned a quarter counter-clockwise, twice the size
    const Result r = Select(Metrics(u"Arial", u"Arial Bold"));
    ASSERT_TRUE(r.ok);
    const FontSelection& f = r.selection;
    EXPECT_EQ(f.bold, 1);
    EXPECT_EQ(f.boldCopy, 1);
    EXPECT_EQ(f.italic, 0);
    EXPECT_EQ(f.vertical, 1);
    EXPECT_EQ(f.weight, 400);
    // The baseline (1, 0) is turned to (0, -2); device y grows downward, so this points up and
    // gives 90.
    EXPECT_EQ(f.escapement, 90);
    EXPECT_EQ(f.emWidth, 40);
    EXPECT_EQ(f.emHeight, 50);
    EXPECT_EQ(f.averageWidth, 1999); // |(0, -2) x 1000|, -20000 / 10 rounded toward zero
    EXPECT_EQ(f.internalLeading, 6);
    EXPECT_EQ(f.charSet, 128);
    EXPECT_EQ(f.pitchAndFamily, 0x31);
    EXPECT_EQ(f.defaultChar, 0x30FB);
    EXPECT_EQ(f.codeKind, kCodeCharacters);
    EXPECT_EQ(f.renderKind, kRenderDeviceText);
    EXPECT_STREQ(f.familyName, "Arial");
    EXPECT_STREQ(f.faceName, "Arial Bold");
    // Byte 5 is the terminator; the byte behind it has to be zero as well.
    EXPECT_EQ(f.familyName[6], 0);
    EXPECT_EQ(r.records, (std::vector<int>{80}));
}

struct RoadCase {
    const char* name;
    std::u16string family;
    std::u16string face;
    USHORT fsType;
    DWORD osMajor;
    // With 5, a .tmp family goes to outlines even on the old system, and a .tmp face name counts
    // too; with 0 neither does.
    DWORD printMethod;
    // Goes to pdev->eudcEnabled. The EUDC and gaiji families take the outline road only when it is
    // set.
    DWORD gaiji;
    bool mirrored;
    bool glyphIndices;
    signed char road;
};

TEST_F(FontSelectTest, RoadOfTheDeviceTextStep) {
    // Many rows are best read against a neighbour that differs in one input: 12345 gives outlines
    // under major version 10 and device text under 5.
    const RoadCase cases[] = {
        {"plain", u"Arial", u"Arial", 0, 10, 0, 0, false, false, kRenderDeviceText},
        {"read-only embedding", u"Arial", u"Arial", 0x4, 10, 0, 0, false, false, kRenderOutlines},
        {"preview embedding, new system", u"Arial", u"Arial", 0x8, 10, 0, 0, false, false,
         kRenderDeviceText},
        {"preview embedding, old system", u"Arial", u"Arial", 0x8, 5, 0, 0, false, false,
         kRenderOutlines},
        {"mirrored", u"Arial", u"Arial", 0, 10, 0, 0, true, false, kRenderOutlines},
        {"mirrored private font without the flag", u"EUDC", u"EUDC", 0, 10, 0, 0, true, false,
         kRenderDeviceText},
        {"private font with the flag", u"EUDC", u"EUDC", 0, 10, 0, 1, false, false,
         kRenderOutlines},
        {"full-width DFG", u"\uFF24\uFF26\uFF27Gothic", u"x", 0, 10, 0, 0, false, false,
         kRenderOutlines},
        {"gaiji family", u"\u5916\u5B57 font", u"x", 0, 10, 0, 1, false, false, kRenderOutlines},
        {"gaiji family without the flag", u"\u5916\u5B57 font", u"x", 0, 10, 0, 0, false, false,
         kRenderDeviceText},
        {"temporary font", u"ab.tmp", u"x", 0, 10, 0, 0, false, false, kRenderOutlines},
        {"three underscores", u"a___b", u"x", 0, 10, 0, 0, false, false, kRenderOutlines},
        {"digits, new system", u"12345", u"x", 0, 10, 0, 0, false, false, kRenderOutlines},
        {"digits, old system", u"12345", u"x", 0, 5, 0, 0, false, false, kRenderDeviceText},
        {"temporary, old system", u"ab.TMP", u"x", 0, 5, 0, 0, false, false, kRenderDeviceText},
        {"temporary, old system, no device fonts", u"ab.TMP", u"x", 0, 5, 5, 0, false, false,
         kRenderOutlines},
        {"temporary face, no device fonts", u"Arial", u"f.tmp", 0, 10, 5, 0, false, false,
         kRenderOutlines},
        {"temporary face", u"Arial", u"f.tmp", 0, 10, 0, 0, false, false, kRenderDeviceText},
        {"glyph indices", u"Arial", u"Arial", 0, 10, 0, 0, false, true, kRenderOutlines},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        pdev->osVersion.dwMajorVersion = c.osMajor;
        pdev->printMethod = c.printMethod;
        pdev->eudcEnabled = c.gaiji;
        transform = XFORML{1, 0, 0, c.mirrored ? -1.0f : 1.0f, 0, 0};
        str.flAccel = c.glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0;
        // The rows share one iUniq, so without this the records of a row could depend on the row
        // before it.
        GrInvalidateFontSelectCache(pdev);
        Metrics m(c.family, c.face);
        m.ifi.fsType = c.fsType;
        const Result r = Select(m);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.selection.renderKind, c.road);
        // The code kind follows the glyph-index flag alone, whichever road is taken.
        EXPECT_EQ(r.selection.codeKind, c.glyphIndices ? kCodeGlyphIndices : kCodeCharacters);
        EXPECT_EQ(r.records, (std::vector<int>{80}));
    }
}

TEST_F(FontSelectTest, OneRecordPerFontAndPage) {
    const Metrics arial(u"Arial", u"Arial");
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
    EXPECT_EQ(Select(arial).records, (std::vector<int>{}));
    // Glyph indices with the same font: another selection.
    str.flAccel = SO_GLYPHINDEX_TEXTOUT;
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
    // Back to characters writes again, although that selection was already made on this page: only
    // the latest one is remembered.
    str.flAccel = 0;
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
    // Another font.
    font.iUniq = 7;
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
    // A new page.
    GrInvalidateFontSelectCache(pdev);
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
    EXPECT_EQ(Select(arial).records, (std::vector<int>{}));
}

TEST_F(FontSelectTest, FailedRecordLeavesTheFontToSelectAgain) {
    const Metrics arial(u"Arial", u"Arial");
    // The chunk is full and the next one cannot be made.
    pdev->channel.current->position = pdev->channel.current->end;
    GrFailStep(1);
    FontSelection f{};
    EXPECT_FALSE(GrSelectFont(pdev, &str, &font, nullptr, const_cast<IFIMETRICS*>(&arial.ifi),
                              &transform, &metrics, &f));
    // Has to be off before the next selection, which needs the channel to work again.
    GrFailStep(0);
    // Moving the position to the end wrote no records, so the contents of the chunk must be
    // dropped before Select decodes the stream.
    GrResetRecordBuffer(channel);
    Take();
    // Had the failed call been remembered as selected, this list would be empty.
    EXPECT_EQ(Select(arial).records, (std::vector<int>{80}));
}

TEST_F(FontSelectTest, PrivateAreaTextSelectsItsOwnName) {
    pdev->eudcEnabled = 1;
    // One character of the private use area, U+E000, is enough to change the road and the name of
    // the whole string.
    text = u"a\uE000";
    str.cGlyphs = 2;
    str.pwszOrg = reinterpret_cast<LPWSTR>(text.data());
    const Metrics mincho(u"MS Mincho", u"MS Mincho");
    Result r = Select(mincho);
    EXPECT_EQ(r.selection.renderKind, kRenderOutlines);
    // The suffix is iUniq in lower-case hex.
    EXPECT_STREQ(r.selection.familyName, "MS Mincho_2a");
    EXPECT_STREQ(r.selection.faceName, "MS Mincho_2a");
    EXPECT_EQ(r.records, (std::vector<int>{80}));
    // The next string of that font selects again.
    EXPECT_EQ(Select(mincho).records, (std::vector<int>{80}));

    // A name that fills the buffer keeps its terminator.
    std::u16string longName(128, u'\uFF21'); // 256 bytes in code page 932
    font.iUniq = 0xFFFFFFFF;
    r = Select(Metrics(longName, longName));
    EXPECT_EQ(r.selection.familyName[259], 0);
    // 256 name bytes and "_ffffffff" would make 265. The buffer ends at index 259 with the
    // terminator, which leaves three characters of the suffix.
    EXPECT_EQ(std::string(r.selection.familyName).substr(256), "_ff");
}

TEST_F(FontSelectTest, GlyphRoadUnlessTheDeviceHasTheFace) {
    Result r = Select(Metrics(u"Arial", u"Arial"), true);
    EXPECT_EQ(r.selection.renderKind, kRenderGlyphs);
    EXPECT_EQ(r.selection.fontId, 0x2Au);
    // The glyph road has its own record code, 86, where device text and outlines use 80.
    EXPECT_EQ(r.records, (std::vector<int>{86}));
    // Rules of the outline road do not apply here.
    transform = XFORML{1, 0, 0, -1, 0, 0};
    // A new iUniq makes this another font, so the selection before it cannot stand in for it.
    font.iUniq = 3;
    r = Select(Metrics(u"12345.tmp", u"x"), true);
    EXPECT_EQ(r.selection.renderKind, kRenderGlyphs);
    // The device's own Gothic face (half-width katakana in code page 932).
    font.iUniq = 4;
    // The face name alone decides here, as the family is "Other"; the transform is still mirrored
    // and does not matter.
    r = Select(Metrics(u"Other", u"\uFF7A\uFF9E\uFF7C\uFF6F\uFF78"), true);
    EXPECT_EQ(r.selection.renderKind, kRenderDeviceText);
    EXPECT_EQ(r.records, (std::vector<int>{80}));
    font.iUniq = 5;
    // The reverse case: the family matches and the face does not. The leading @, which Windows
    // puts before the name of a font's vertical form, does not prevent the match.
    r = Select(Metrics(u"@\u660E\u671D", u"x"), true);
    EXPECT_EQ(r.selection.renderKind, kRenderDeviceText);
}

} // namespace

} // namespace font_select_test
