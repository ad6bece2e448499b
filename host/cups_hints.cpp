// The words of lp -o and of PostScript printer descriptions a user brings
// along, answered with this printer's settings for the same thing: the
// value typed carried over where a choice matches it, and only choices the
// printer's rules keep now named.  They are told, not taken: the settings
// keep one name each.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/refusal_reasons.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cctype>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr DWORD kPaperSize = ItemId(SettingItem::dmPaperSize);
constexpr DWORD kMediaType = ItemId(SettingItem::zdmMediaType);
constexpr DWORD kSource = ItemId(SettingItem::dmDefaultSource);
constexpr DWORD kDuplexOn = ItemId(SettingItem::zdmFuncSelectDuplex);
constexpr DWORD kBinding = ItemId(SettingItem::zdmDuplexType);
constexpr DWORD kNupOn = ItemId(SettingItem::zdmFuncSelectNup);
constexpr DWORD kNupType = ItemId(SettingItem::zdmNUPType);
constexpr DWORD kCopies = ItemId(SettingItem::dmCopies);
constexpr DWORD kOrientation = ItemId(SettingItem::dmOrientation);
constexpr DWORD kColor = ItemId(SettingItem::dmColor);
constexpr DWORD kCollate = ItemId(SettingItem::dmCollate);
constexpr DWORD kOutputBin = ItemId(SettingItem::zdmOutputTrayID);
constexpr DWORD kResolution = ItemId(SettingItem::zdmDstResolutionW);
constexpr DWORD kScaleOn = ItemId(SettingItem::zdmFuncSelectScale);
constexpr DWORD kScaleType = ItemId(SettingItem::zdmScaleType);

// What a word of lp sets here.
enum class Kind {
    Media,       // paper, its type and its tray, in one value
    Setting,     // the value picks a choice of one setting
    Sides,       // one-sided, or two-sided on an edge
    NumberUp,    // pages a sheet
    Copies,      // a number
    Orientation, // 3 or 4, portrait or landscape
    Switch,      // a truth word
    FitToPage,
};

struct CupsWord {
    const char* word;
    Kind kind;
    DWORD item;
};

constexpr CupsWord kCupsWords[] = {
    {"sides", Kind::Sides, kDuplexOn},
    {"Duplex", Kind::Sides, kDuplexOn},
    {"media", Kind::Media, kPaperSize},
    {"PageSize", Kind::Setting, kPaperSize},
    {"media-size", Kind::Setting, kPaperSize},
    {"media-type", Kind::Setting, kMediaType},
    {"MediaType", Kind::Setting, kMediaType},
    {"media-source", Kind::Setting, kSource},
    {"InputSlot", Kind::Setting, kSource},
    {"number-up", Kind::NumberUp, kNupType},
    {"copies", Kind::Copies, kCopies},
    {"orientation-requested", Kind::Orientation, kOrientation},
    {"landscape", Kind::Orientation, kOrientation},
    {"print-color-mode", Kind::Setting, kColor},
    {"ColorModel", Kind::Setting, kColor},
    {"collate", Kind::Switch, kCollate},
    {"output-bin", Kind::Setting, kOutputBin},
    {"OutputBin", Kind::Setting, kOutputBin},
    {"Resolution", Kind::Setting, kResolution},
    {"fit-to-page", Kind::FitToPage, kScaleOn},
};

// lp's words for the edges and for no second side.
constexpr const char* kOneSided[] = {"one-sided", "None"};
constexpr const char* kLongEdge[] = {"two-sided-long-edge", "DuplexNoTumble"};
constexpr const char* kShortEdge[] = {"two-sided-short-edge", "DuplexTumble"};
// The job's words of the binding choices on each edge.
constexpr char kLongEdgeJobWord[] = "LONGEDGE";
constexpr char kShortEdgeJobWord[] = "SHORTEDGE";
constexpr int kPortrait = 3;  // orientation-requested
constexpr int kLandscape = 4; // orientation-requested

bool Is(const std::string& text, const char* word) {
    return text.size() == std::strlen(word) && strcasecmp(text.c_str(), word) == 0;
}

template <std::size_t N> bool IsOneOf(const std::string& text, const char* const (&words)[N]) {
    for (const char* w : words)
        if (Is(text, w))
            return true;
    return false;
}

std::string Word(const NamedOption& o) {
    return !o.keyword.empty() ? o.keyword : !o.symbol.empty() ? o.symbol : std::to_string(o.raw);
}

// The setting's name as a --set takes it.
std::string NameOf(SettingContext* ctx, DWORD item) {
    const ItemRecord* record = StgFindItem(ctx, item);
    return record != nullptr ? SettingItemName(record) : std::string();
}

// The choices of the setting the rules keep now, as typed.
std::vector<std::string> KeptChoices(SettingContext* ctx, DWORD item,
                                     const std::string& jobWord = "") {
    std::vector<std::string> words;
    ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr)
        return words;
    for (const WordedOption& o : WordedOptionsOf(ctx, record))
        if ((jobWord.empty() || Is(o.jobWord, jobWord.c_str())) &&
            (o.raw == StgReadRaw(ctx, record) || RulesKeep(ctx, record, o.raw)))
            words.push_back(Word(o));
    return words;
}

std::string Either(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

// The lower-case pieces of a value: "iso_a3_297x420mm" gives iso, a3, 297x420mm.
std::vector<std::string> Pieces(const std::string& value) {
    std::vector<std::string> pieces(1);
    for (const char c : value) {
        if (c == '_' || c == '-' || c == ',' || c == ' ' || c == '.') {
            if (!pieces.back().empty())
                pieces.emplace_back();
        } else {
            pieces.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

// The choice of the setting that the value (or a piece of it) names, as
// typed; "" when none does.
std::string Matching(SettingContext* ctx, DWORD item, const std::string& value) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr || value.empty())
        return {};
    const std::vector<WordedOption> options = WordedOptionsOf(ctx, record);
    for (const WordedOption& o : options)
        if (Is(value, o.keyword.c_str()) || Is(value, o.text.c_str()) ||
            Is(value, o.symbol.c_str()))
            return Word(o);
    for (const std::string& piece : Pieces(value))
        for (const WordedOption& o : options)
            if (Is(piece, o.keyword.c_str()))
                return Word(o);
    return {};
}

// "dmPaperSize=A3", or for a value no choice matches, the choices kept now.
std::string Picked(SettingContext* ctx, DWORD item, const std::string& value) {
    const std::string name = NameOf(ctx, item);
    const std::string match = Matching(ctx, item, value);
    if (!match.empty())
        return name + "=" + match;
    const std::vector<std::string> kept = KeptChoices(ctx, item);
    return name + "=" + (kept.empty() ? "..." : kept.front()) +
           (kept.size() > 1 ? " (" + name + " takes " + Either(kept) + " now)" : "");
}

// Turning a switch on, with what it needs when the rules do not keep it.
std::string On(SettingContext* ctx, DWORD item) {
    ItemRecord* record = StgFindItem(ctx, item);
    std::string text = NameOf(ctx, item) + "=on";
    if (record != nullptr && StgReadRaw(ctx, record) != 1 && !RulesKeep(ctx, record, 1)) {
        const std::string why = WhyNotKept(ctx, record, 1);
        text += " (not allowed now" + (why.empty() ? "" : ": " + why) + ")";
    }
    return text;
}

std::string Sides(SettingContext* ctx, const std::string& value) {
    const std::string on = NameOf(ctx, kDuplexOn);
    if (IsOneOf(value, kOneSided))
        return on + "=off";
    const bool longEdge = IsOneOf(value, kLongEdge);
    const bool shortEdge = IsOneOf(value, kShortEdge);
    // The binding choices are judged as the switch on would leave them.
    const std::vector<std::string> longs = KeptChoices(ctx, kBinding, kLongEdgeJobWord);
    const std::vector<std::string> shorts = KeptChoices(ctx, kBinding, kShortEdgeJobWord);
    const std::string binding = NameOf(ctx, kBinding);
    std::string text = On(ctx, kDuplexOn) + " --set " + binding + "=";
    if (longEdge && !longs.empty())
        return text + Either(longs) + " (the long edge)";
    if (shortEdge && !shorts.empty())
        return text + Either(shorts) + " (the short edge)";
    if (longs.empty() || shorts.empty())
        return text + Either(KeptChoices(ctx, kBinding));
    return text + Either(longs) + " (the long edge) or " + Either(shorts) + " (the short edge)";
}

std::string Hint(SettingContext* ctx, const CupsWord& cups, const std::string& value) {
    switch (cups.kind) {
    case Kind::Media: {
        std::string text;
        for (const DWORD item : {kPaperSize, kMediaType, kSource})
            if (const std::string match = Matching(ctx, item, value); !match.empty())
                text += (text.empty() ? "" : " --set ") + NameOf(ctx, item) + "=" + match;
        if (!text.empty())
            return text;
        return Picked(ctx, kPaperSize, "") + " (the paper), " + Picked(ctx, kMediaType, "") +
               " (its type), " + Picked(ctx, kSource, "") + " (its tray)";
    }
    case Kind::Setting:
        return Picked(ctx, cups.item, value);
    case Kind::Sides:
        return Sides(ctx, value);
    case Kind::NumberUp: {
        const std::string pages =
            value.find_first_not_of("0123456789") == std::string::npos ? value : std::string();
        const std::string up = Matching(ctx, kNupType, pages.empty() ? "" : "UP" + pages);
        const std::vector<std::string> kept = KeptChoices(ctx, kNupType);
        return On(ctx, kNupOn) + " --set " + NameOf(ctx, kNupType) + "=" +
               (!up.empty() ? up : Either(kept));
    }
    case Kind::Copies:
        return NameOf(ctx, kCopies) + "=" +
               (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos ? value
                                                                                             : "N");
    case Kind::Orientation: {
        const std::string name = NameOf(ctx, kOrientation) + "=";
        if (Is(cups.word, "landscape") || value == std::to_string(kLandscape))
            return name + "LANDSCAPE";
        if (value == std::to_string(kPortrait))
            return name + "PORTRAIT";
        return name + "PORTRAIT or LANDSCAPE";
    }
    case Kind::Switch: {
        bool on = true;
        const bool known = ParseTruthWord(value, &on);
        return NameOf(ctx, cups.item) + "=" + (known ? (on ? "on" : "off") : "on or off");
    }
    case Kind::FitToPage:
        return On(ctx, kScaleOn) + " --set " + NameOf(ctx, kScaleType) + "=" +
               Matching(ctx, kScaleType, "FIT");
    }
    return {};
}

} // namespace

std::string CupsWordHint(SettingContext* ctx, const std::string& word, const std::string& value) {
    for (const CupsWord& cups : kCupsWords)
        if (Is(word, cups.word))
            return "what lp -o " + std::string(cups.word) + (value.empty() ? "" : "=" + value) +
                   " sets is here --set " + Hint(ctx, cups, value);
    return {};
}

std::string CupsWordsHint(SettingContext* ctx, const std::vector<std::string>& pairs) {
    std::string words;
    std::string hints;
    for (const std::string& pair : pairs) {
        const std::size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (FindSettingItem(ctx, name) != nullptr)
            continue;
        const std::string hint = CupsWordHint(ctx, name, ShownBytes(value));
        if (hint.empty())
            continue;
        words += (words.empty() ? "\"" : ", \"") + name + "\"";
        hints += (hints.empty() ? "" : "; ") + hint;
    }
    return hints.empty() ? ""
                         : "no setting item " + words + ": " + hints +
                               " ('zelphost options' lists the settings)";
}

} // namespace zelp::host
