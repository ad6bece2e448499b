// The machine's fonts: a fontconfig configuration built from the machine
// root's C:\Windows\Fonts alone (no system configuration, no host aliases),
// the substitution and fallback tables that name stand-ins, the matches
// made so far and the FreeType faces opened so far, all kept per process
// for the machine root in use.
#include "platform/gdi/gdi_font_tables.h"
#include "platform/gdi/gdi_freetype.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/machine_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace zelp::platform::gdi {
namespace {

// Face names compare without regard to case, as the machine's other names.
std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        c = FoldChar(c);
    return out;
}

const char* LanguageOf(BYTE charset) {
    switch (charset) {
    case 128:
        return "ja";
    case 129:
        return "ko";
    case 134:
        return "zh-cn";
    case 136:
        return "zh-tw";
    default:
        return "";
    }
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// fontconfig's state for one machine root.
struct MachineFonts {
    bool built = false;
    std::string root;
    FcConfig* config = nullptr;
    // Every family name of every face (folded) -> the face's first family name.
    std::unordered_map<std::u16string, std::u16string> families;
    std::vector<MachineFace> faces;
    std::unordered_map<std::string, FaceMatch> matches;
};

struct Engine {
    std::mutex mutex;
    MachineFonts fonts;
    std::uint64_t generation = 0;
};
// Lives as long as the process (faces are never closed after FreeType).
Engine& TheEngine() {
    static auto* engine = new Engine;
    return *engine;
}

struct SharedFace {
    FT_Face face = nullptr;
    int users = 0;
};
// The faces opened so far, under FreeTypeMutex.
std::map<std::pair<std::string, int>, SharedFace>& Faces() {
    static auto* faces = new std::map<std::pair<std::string, int>, SharedFace>;
    return *faces;
}

// Closes the faces no font uses (FreeTypeMutex held).
void CloseUnusedFaces() {
    auto& faces = Faces();
    for (auto it = faces.begin(); it != faces.end();) {
        if (it->second.users == 0) {
            FT_Done_Face(it->second.face);
            it = faces.erase(it);
        } else {
            ++it;
        }
    }
}

bool Utf8Name(const FcChar8* text, std::u16string& out) {
    return text != nullptr && Utf8ToUtf16(reinterpret_cast<const char*>(text), out) && !out.empty();
}

// Lists the configuration's faces into fonts (families and styles).
void ListFaces(MachineFonts& fonts) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set = pattern != nullptr && objects != nullptr
                         ? FcFontList(fonts.config, pattern, objects)
                         : nullptr;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        MachineFace face;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
            !Utf8Name(family, face.family))
            continue;
        face.family.resize(std::min<size_t>(face.family.size(), LF_FACESIZE - 1));
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            std::u16string name;
            if (Utf8Name(family, name))
                fonts.families.emplace(Folded(name), face.family);
        }
        FcChar8* format = nullptr;
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
        std::string_view f = format != nullptr ? reinterpret_cast<const char*>(format) : "";
        face.outline = f == "TrueType" || f == "CFF";
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        face.weight = static_cast<LONG>(FcWeightToOpenType(weight));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        face.italic = slant != FC_SLANT_ROMAN;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        face.fixed = spacing == FC_MONO;
        fonts.faces.push_back(face);
    }
    if (set != nullptr)
        FcFontSetDestroy(set);
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    // The Windows faces the table gives a present stand-in for, in the
    // stand-in's styles.
    std::vector<MachineFace> shown;
    for (size_t i = 0; i < kFontStandInCount; ++i) {
        auto it = fonts.families.find(Folded(kFontStandIns[i].family));
        if (!kFontStandIns[i].installed || it == fonts.families.end() ||
            fonts.families.count(Folded(kFontStandIns[i].face)))
            continue;
        for (const MachineFace& face : fonts.faces) {
            if (face.family == it->second) {
                MachineFace alias = face;
                alias.family = kFontStandIns[i].face;
                shown.push_back(alias);
            }
        }
    }
    fonts.faces.insert(fonts.faces.end(), shown.begin(), shown.end());
    std::sort(
        fonts.faces.begin(), fonts.faces.end(), [](const MachineFace& a, const MachineFace& b) {
            return std::tie(a.family, a.weight, a.italic) < std::tie(b.family, b.weight, b.italic);
        });
}

// The fonts of the current machine root, built when the root changed
// (engine lock held); null when fontconfig cannot read them.
MachineFonts* CurrentFonts(Engine& engine) {
    const std::string root = MachineRoot();
    MachineFonts& fonts = engine.fonts;
    if (fonts.built && fonts.root == root)
        return fonts.config != nullptr ? &fonts : nullptr;
    if (fonts.config != nullptr)
        FcConfigDestroy(fonts.config);
    fonts = MachineFonts{};
    fonts.built = true;
    fonts.root = root;
    ++engine.generation;
    {
        std::lock_guard<std::mutex> lock(FreeTypeMutex());
        CloseUnusedFaces();
    }
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return nullptr;
    bool ok = true;
    if (root.empty()) {
        // A process on no machine (a tool, a test of the engine alone) sees
        // the same faces as a fresh machine: the files machine init puts in
        // the folder, where the setup script installed them.
        for (size_t i = 0; ok && i < kMachineFontFileCount; ++i)
            ok = FcConfigAppFontAddFile(
                config, reinterpret_cast<const FcChar8*>(kMachineFontFiles[i].hostPath));
    } else {
        // Scans of the folder are kept beside it in the machine root, so
        // that a process finds the faces without reading every file again.
        const std::string setup = "<fontconfig><cachedir>" +
                                  XmlEscaped(root + "/" + kFontCacheDir) +
                                  "</cachedir></fontconfig>";
        const std::string folder = root + "/" + kMachineFontFolder;
        ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(setup.c_str()),
                                            FcFalse) &&
             FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    if (!ok) {
        FcConfigDestroy(config);
        return nullptr;
    }
    fonts.config = config;
    ListFaces(fonts);
    return &fonts;
}

std::u16string NameOf(const LOGFONTW& lf) {
    return std::u16string(lf.lfFaceName,
                          std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
}

// The family of the folder a logical font is drawn with, and the name it
// is shown under when that is a stand-in's.
bool ResolveFamily(const MachineFonts& fonts, const LOGFONTW& lf, std::u16string& family,
                   std::u16string& shown) {
    const std::u16string name = NameOf(lf);
    const std::u16string folded = Folded(name);
    if (!name.empty()) {
        auto it = fonts.families.find(folded);
        if (it != fonts.families.end()) {
            family = it->second;
            return true;
        }
        for (size_t i = 0; i < kFontStandInCount; ++i) {
            if (Folded(kFontStandIns[i].face) != folded)
                continue;
            it = fonts.families.find(Folded(kFontStandIns[i].family));
            if (it != fonts.families.end()) {
                family = it->second;
                if (kFontStandIns[i].installed)
                    shown = kFontStandIns[i].face;
                return true;
            }
        }
    }
    const std::string_view language = LanguageOf(lf.lfCharSet);
    const BYTE kind = lf.lfPitchAndFamily & 0xF0, pitch = lf.lfPitchAndFamily & 0x03;
    for (size_t i = 0; i < kFontFallbackCount; ++i) {
        const FontFallback& row = kFontFallbacks[i];
        if ((row.language[0] != 0 && row.language != language) ||
            (row.kind != kAnyKind && row.kind != kind) ||
            (row.pitch != kAnyPitch && row.pitch != pitch))
            continue;
        auto it = fonts.families.find(Folded(row.family));
        if (it != fonts.families.end()) {
            family = it->second;
            return true;
        }
    }
    return false;
}

std::string MatchKey(const LOGFONTW& lf) {
    const std::u16string folded = Folded(NameOf(lf));
    std::string key(reinterpret_cast<const char*>(folded.data()), folded.size() * 2);
    const LONG weight = std::clamp<LONG>(lf.lfWeight, 0, 1000);
    key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
    key += static_cast<char>(lf.lfItalic != 0);
    key += static_cast<char>(lf.lfCharSet);
    key += static_cast<char>(lf.lfPitchAndFamily);
    return key;
}

} // namespace

bool MatchFace(const LOGFONTW& lf, FaceMatch& match) {
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> lock(engine.mutex);
    MachineFonts* fonts = CurrentFonts(engine);
    if (fonts == nullptr)
        return false;
    const std::string key = MatchKey(lf);
    if (auto it = fonts->matches.find(key); it != fonts->matches.end()) {
        match = it->second;
        return true;
    }
    std::u16string family, shown;
    std::string family8;
    if (!ResolveFamily(*fonts, lf, family, shown) || !Utf16ToUtf8(family, family8))
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family8.c_str()));
    if (lf.lfWeight > 0)
        FcPatternAddInteger(pattern, FC_WEIGHT,
                            FcWeightFromOpenType(std::min<LONG>(lf.lfWeight, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(fonts->config, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return false;
    FcChar8* path = nullptr;
    FaceMatch made;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok)
        made.file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &made.index) != FcResultMatch)
        made.index = 0;
    FcPatternDestroy(found);
    if (!ok)
        return false;
    made.shownFamily = shown;
    match = made;
    fonts->matches.emplace(key, std::move(made));
    return true;
}

std::vector<MachineFace> MachineFaces() {
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> lock(engine.mutex);
    MachineFonts* fonts = CurrentFonts(engine);
    return fonts != nullptr ? fonts->faces : std::vector<MachineFace>{};
}

std::uint64_t MachineFontsGeneration() {
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> lock(engine.mutex);
    CurrentFonts(engine);
    return engine.generation;
}

FT_Face AcquireFace(const std::string& file, int index) {
    auto& faces = Faces();
    auto it = faces.find({file, index});
    if (it == faces.end()) {
        FT_Library lib = FreeType();
        FT_Face face = nullptr;
        if (lib == nullptr || FT_New_Face(lib, file.c_str(), index, &face) != 0)
            return nullptr;
        it = faces.emplace(std::make_pair(file, index), SharedFace{face, 0}).first;
    }
    ++it->second.users;
    return it->second.face;
}

void ReleaseFace(FT_Face face) {
    for (auto& [key, shared] : Faces()) {
        if (shared.face == face) {
            shared.users = std::max(0, shared.users - 1);
            return;
        }
    }
}

} // namespace zelp::platform::gdi
