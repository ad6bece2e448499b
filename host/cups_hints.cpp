// The words of lp -o and of PostScript printer descriptions a user brings
// along, answered with this printer's settings for the same thing: the
// value typed carried over where a choice matches it, and only choices the
// printer's rules keep now named.  They are told, not taken: the settings
// keep one name each.
#include "host/cups_words.h"
#include "host/host.h"
#include "host/host_shell.h"
#include "host/refusal_reasons.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"

#include "context/context_open.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/settings_block.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace zelp::host {
namespace {

// The job's words of the binding choices on each edge.
constexpr char kLongEdgeJobWord[] = "LONGEDGE";
constexpr char kShortEdgeJobWord[] = "SHORTEDGE";

bool Is(const std::string& text, const char* word) {
    return text.size() == std::strlen(word) && strcasecmp(text.c_str(), word) == 0;
}

template <std::size_t N> bool IsOneOf(const std::string& text, const char* const (&words)[N]) {
    for (const char* w : words)
        if (Is(text, w))
            return true;
    return false;
}

// The setting's name as a --set takes it.
std::string NameOf(SettingContext* ctx, SettingItem item) {
    const ItemRecord* record = StgFindItem(ctx, item);
    return record != nullptr ? SettingItemName(record) : std::string();
}

// The choices of the setting the rules keep now, as typed.
std::vector<std::string> KeptChoices(SettingContext* ctx, SettingItem item,
                                     const std::string& jobWord = "") {
    std::vector<std::string> words;
    ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr)
        return words;
    for (const WordedOption& o : WordedOptionsOf(ctx, record))
        if ((jobWord.empty() || Is(o.jobWord, jobWord.c_str())) &&
            (o.raw == StgReadRaw(ctx, record) || RulesKeep(ctx, record, o.raw)))
            words.push_back(OptionTyped(o));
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
std::string Matching(SettingContext* ctx, SettingItem item, const std::string& value) {
    ItemRecord* record = StgFindItem(ctx, item);
    if (record == nullptr || value.empty())
        return {};
    const std::vector<WordedOption> options = WordedOptionsOf(ctx, record);
    for (const WordedOption& o : options)
        if (Is(value, o.keyword.c_str()) || Is(value, o.text.c_str()) ||
            Is(value, o.symbol.c_str()))
            return OptionTyped(o);
    // "face-down" is FACEDOWN: lp's words joined.
    std::string joined;
    for (const std::string& piece : Pieces(value))
        joined += piece;
    for (const WordedOption& o : options)
        if (Is(joined, o.keyword.c_str()))
            return OptionTyped(o);
    for (const std::string& piece : Pieces(value))
        for (const WordedOption& o : options)
            if (Is(piece, o.keyword.c_str()))
                return OptionTyped(o);
    return {};
}

// "dmPaperSize=A3", or for a value no choice matches, the choices kept now.
std::string Picked(SettingContext* ctx, SettingItem item, const std::string& value) {
    const std::string name = NameOf(ctx, item);
    const std::string match = Matching(ctx, item, value);
    if (!match.empty())
        return name + "=" + match;
    const std::vector<std::string> kept = KeptChoices(ctx, item);
    return name + "=" + (kept.empty() ? "..." : kept.front()) +
           (kept.size() > 1 ? " (" + name + " takes " + Either(kept) + " now)" : "");
}

// Turning a switch on, with what it needs when the rules do not keep it.
std::string On(SettingContext* ctx, SettingItem item) {
    ItemRecord* record = StgFindItem(ctx, item);
    std::string text = NameOf(ctx, item) + "=on";
    if (record != nullptr && StgReadRaw(ctx, record) != 1 && !RulesKeep(ctx, record, 1)) {
        const std::string why = WhyNotKept(ctx, record, 1);
        text += " (not allowed now" + (why.empty() ? "" : ": " + why) + ")";
    }
    return text;
}

std::string Sides(SettingContext* ctx, const std::string& value) {
    const std::string on = NameOf(ctx, SettingItem::zdmFuncSelectDuplex);
    // A truth word, as a PostScript description's Duplex switch takes one.
    bool twoSided = false;
    const bool truth = ParseTruthWord(value, &twoSided);
    if (IsOneOf(value, kOneSided) || (truth && !twoSided))
        return on + "=off";
    const bool longEdge = IsOneOf(value, kLongEdge);
    const bool shortEdge = IsOneOf(value, kShortEdge);
    if (!longEdge && !shortEdge && !truth && !value.empty())
        return on + "=off (" + kOneSided[0] + ") or " + on + "=on (two-sided; " + kLongEdge[0] +
               " or " + kShortEdge[0] + " names the binding)";
    // The binding choices are judged as the switch on would leave them.
    const std::vector<std::string> longs =
        KeptChoices(ctx, SettingItem::zdmDuplexType, kLongEdgeJobWord);
    const std::vector<std::string> shorts =
        KeptChoices(ctx, SettingItem::zdmDuplexType, kShortEdgeJobWord);
    const std::string binding = NameOf(ctx, SettingItem::zdmDuplexType);
    std::string text = On(ctx, SettingItem::zdmFuncSelectDuplex) + " --set " + binding + "=";
    if (longEdge && !longs.empty())
        return text + Either(longs) + " (the long edge)";
    if (shortEdge && !shorts.empty())
        return text + Either(shorts) + " (the short edge)";
    if (longs.empty() || shorts.empty())
        return text + Either(KeptChoices(ctx, SettingItem::zdmDuplexType));
    return text + Either(longs) + " (the long edge) or " + Either(shorts) + " (the short edge)";
}

std::string Hint(SettingContext* ctx, const CupsWord& cups, const std::string& value) {
    switch (cups.kind) {
    case CupsKind::Media: {
        std::string text;
        for (const SettingItem item :
             {SettingItem::dmPaperSize, SettingItem::zdmMediaType, SettingItem::dmDefaultSource})
            if (const std::string match = Matching(ctx, item, value); !match.empty())
                text += (text.empty() ? "" : " --set ") + NameOf(ctx, item) + "=" + match;
        if (!text.empty())
            return text;
        return Picked(ctx, SettingItem::dmPaperSize, "") + " (the paper), " +
               Picked(ctx, SettingItem::zdmMediaType, "") + " (its type), " +
               Picked(ctx, SettingItem::dmDefaultSource, "") + " (its tray)";
    }
    case CupsKind::Setting:
        return Picked(ctx, cups.item, value);
    case CupsKind::Sides:
        return Sides(ctx, value);
    case CupsKind::NumberUp: {
        const std::string pages =
            value.find_first_not_of("0123456789") == std::string::npos ? value : std::string();
        const std::string up =
            Matching(ctx, SettingItem::zdmNUPType, pages.empty() ? "" : "UP" + pages);
        const std::vector<std::string> kept = KeptChoices(ctx, SettingItem::zdmNUPType);
        return On(ctx, SettingItem::zdmFuncSelectNup) + " --set " +
               NameOf(ctx, SettingItem::zdmNUPType) + "=" + (!up.empty() ? up : Either(kept));
    }
    case CupsKind::Copies:
        return NameOf(ctx, SettingItem::dmCopies) + "=" +
               (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos ? value
                                                                                             : "N");
    case CupsKind::Orientation: {
        const std::string name = NameOf(ctx, SettingItem::dmOrientation) + "=";
        if (Is(cups.word, "landscape") || value == std::to_string(kCupsLandscape))
            return name + "LANDSCAPE";
        if (value == std::to_string(kCupsPortrait))
            return name + "PORTRAIT";
        return name + "PORTRAIT or LANDSCAPE";
    }
    case CupsKind::Switch: {
        bool on = true;
        const bool known = ParseTruthWord(value, &on);
        return NameOf(ctx, cups.item) + "=" + (known ? (on ? "on" : "off") : "on or off");
    }
    case CupsKind::FitToPage: {
        bool fit = true;
        if (ParseTruthWord(value, &fit) && !fit)
            return NameOf(ctx, SettingItem::zdmFuncSelectScale) + "=off";
        return On(ctx, SettingItem::zdmFuncSelectScale) + " --set " +
               NameOf(ctx, SettingItem::zdmScaleType) + "=" +
               Matching(ctx, SettingItem::zdmScaleType, "FIT");
    }
    }
    return {};
}

// The orientation whose pages the binding choice of that word serves: its
// word ("PORTRAIT"), or "" when it serves both.  The binding keeps one
// number whose choice the orientation names (3 is LEFT upright and
// LEFTTURNED turned), so the word is looked up on each page; judged with
// two-sided printing on.
std::string OrientationServed(SettingContext* ctx, ItemRecord* binding,
                              const std::string& keyword) {
    ItemRecord* orientation = StgFindItem(ctx, SettingItem::dmOrientation);
    ItemRecord* duplexOn = StgFindItem(ctx, SettingItem::zdmFuncSelectDuplex);
    if (orientation == nullptr || duplexOn == nullptr || keyword.empty())
        return {};
    std::vector<std::string> served;
    for (const NamedOption& page : OptionsOf(ctx, orientation)) {
        SettingsBlock* own = ctx->settings;
        const auto trial = std::make_unique<SettingsBlock>(*own);
        ctx->settings = trial.get();
        StgWriteRaw(ctx, orientation, page.raw);
        StgWriteRaw(ctx, duplexOn, 1);
        FollowAskedValues(ctx, {orientation, duplexOn});
        for (const NamedOption& o : OptionsOf(ctx, binding))
            if (Is(keyword, o.keyword.c_str()) && RulesKeep(ctx, binding, o.raw))
                served.push_back(OptionTyped(page));
        ctx->settings = own;
    }
    return served.size() == 1 ? served.front() : std::string();
}

std::string Lower(std::string word) {
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// The edge the binding choice of that word binds: its job word.
std::string EdgeJobWord(SettingContext* ctx, ItemRecord* binding, const std::string& keyword) {
    for (const WordedOption& o : WordedOptionsOf(ctx, binding))
        if (Is(keyword, o.keyword.c_str()))
            return o.jobWord;
    return {};
}

std::string EdgeText(const std::string& jobWord) {
    return Is(jobWord, kLongEdgeJobWord)    ? "the long edge"
           : Is(jobWord, kShortEdgeJobWord) ? "the short edge"
                                            : "";
}

} // namespace

std::string BindingEdgeText(SettingContext* ctx, ItemRecord* record, const std::string& keyword) {
    if (record == nullptr || record->id != ItemId(SettingItem::zdmDuplexType))
        return {};
    const std::string edge = EdgeText(EdgeJobWord(ctx, record, keyword));
    const std::string served = Lower(OrientationServed(ctx, record, keyword));
    const std::string pages = served.empty() ? "" : served + " pages";
    return pages.empty()  ? (edge.empty() ? "" : "bound on " + edge)
           : edge.empty() ? pages
                          : pages + ", bound on " + edge;
}

namespace {

// The orientation now, as typed.
std::string PageNow(SettingContext* ctx) {
    ItemRecord* orientation = StgFindItem(ctx, SettingItem::dmOrientation);
    if (orientation != nullptr)
        for (const NamedOption& page : OptionsOf(ctx, orientation))
            if (page.raw == StgReadRaw(ctx, orientation))
                return OptionTyped(page);
    return {};
}

} // namespace

std::string BindingPageNeeded(SettingContext* ctx, ItemRecord* record, const std::string& keyword) {
    if (record == nullptr || record->id != ItemId(SettingItem::zdmDuplexType))
        return {};
    const std::string served = OrientationServed(ctx, record, keyword);
    const std::string now = PageNow(ctx);
    return served.empty() || now.empty() || Is(now, served.c_str())
               ? std::string()
               : NameOf(ctx, SettingItem::dmOrientation) + "=" + served;
}

std::string BindingOrientationRefusal(SettingContext* ctx, ItemRecord* record,
                                      const std::string& keyword) {
    const std::string needed = BindingPageNeeded(ctx, record, keyword);
    if (needed.empty())
        return {};
    const std::string now = PageNow(ctx);
    const std::string jobWord = EdgeJobWord(ctx, record, keyword);
    std::vector<std::string> same;
    for (const WordedOption& o : WordedOptionsOf(ctx, record))
        if (!jobWord.empty() && Is(o.jobWord, jobWord.c_str()) && RulesKeep(ctx, record, o.raw))
            same.push_back(OptionTyped(o));
    return keyword + " binds " + Lower(OrientationServed(ctx, record, keyword)) +
           " pages, and the page is " + NameOf(ctx, SettingItem::dmOrientation) + "=" + now +
           (same.empty()
                ? ""
                : ": on a " + Lower(now) + " page " + EdgeText(jobWord) + " is " + Either(same)) +
           " (" + keyword + " needs " + needed + ")";
}

std::string CupsWordHint(SettingContext* ctx, const std::string& word, const std::string& value) {
    for (const CupsWord& cups : kCupsWords)
        if (Is(word, cups.word))
            return "what lp -o " + std::string(cups.word) + (value.empty() ? "" : "=" + value) +
                   " sets is here --set " + Hint(ctx, cups, value);
    return {};
}

namespace {

// What a word of lp -o does on this printer as a line that does it: "--set
// NAME=VALUE ...", or the device set command of an installed option; ""
// when the printer has none.
std::string LpOptionLineOf(SettingContext* ctx, const std::string& word, const std::string& value) {
    if (FindSettingItem(ctx, word) != nullptr)
        return "--set " + word + "=" + value;
    for (const CupsWord& cups : kCupsWords) {
        if (!Is(word, cups.word))
            continue;
        // The first of the choices named, without the explanations; a
        // choice the rules refuse now is told with what it needs.
        std::string line = Hint(ctx, cups, value);
        if (line.find("not allowed") != std::string::npos)
            return "--set " + line;
        for (const char* cut : {" (", " or ", ", "})
            line = line.substr(0, line.find(cut));
        return line.find('=') == std::string::npos || line.back() == '=' ? std::string()
                                                                         : "--set " + line;
    }
    const std::vector<InstalledOption> installed = InstalledOptions(ctx);
    if (const InstalledOption* option = FindInstalledOption(installed, word)) {
        bool on = false;
        const bool truth = option->row != nullptr && ParseTruthWord(value, &on);
        return DeviceSetCommand(ctx, *option, truth ? (on ? "on" : "off") : value);
    }
    return {};
}

} // namespace

std::string LpOptionLine(const std::string& printer, const std::string& pair) {
    std::string why;
    std::u16string wide;
    HANDLE h = nullptr;
    if (platform::MachineRoot(&why).empty() || !platform::Utf8ToUtf16(printer, wide) ||
        !OpenPrinterW(wide.data(), &h, nullptr))
        return {};
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kLoadFull, kKindGeneral);
    std::string line;
    if (ctx != nullptr) {
        const std::size_t eq = pair.find('=');
        line = LpOptionLineOf(ctx, pair.substr(0, eq),
                              eq == std::string::npos ? "" : ShownBytes(pair.substr(eq + 1)));
        StgCloseContext(ctx);
    }
    ClosePrinter(h);
    return line;
}

std::string CupsWordsHint(SettingContext* ctx, const std::vector<std::string>& pairs) {
    const bool any = std::ranges::any_of(pairs, [&](const std::string& pair) {
        const std::string name = pair.substr(0, pair.find('='));
        return FindSettingItem(ctx, name) == nullptr &&
               std::ranges::any_of(kCupsWords, [&](const CupsWord& w) { return Is(name, w.word); });
    });
    if (!any)
        return {};
    // Judged with the settings given in the same command in place (the
    // long edge of a landscape page is another binding than of an upright
    // one), the printer left as it is.
    SettingsBlock* own = ctx->settings;
    const auto trial = std::make_unique<SettingsBlock>(*own);
    ctx->settings = trial.get();
    std::vector<AskedValue> given;
    std::vector<ItemRecord*> written;
    for (const AskedValue& a : AskedValues(pairs)) {
        if (ItemRecord* record = FindSettingItem(ctx, a.name)) {
            given.push_back(a);
            written.push_back(record);
        }
    }
    WriteAskedValuesTogether(ctx, given);
    FollowAskedValues(ctx, written);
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
    ctx->settings = own;
    return hints.empty() ? ""
                         : "no setting item " + words + ": " + hints +
                               " ('zelphost options' lists the settings)";
}

} // namespace zelp::host
