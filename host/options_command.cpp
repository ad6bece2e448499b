// zelphost options NAME [ITEM...] [--all] [--json]: what the sheets of a
// printer let a user set, as lpoptions -l lists a queue's options: each
// setting with the sheet's label, its choices by their words with the
// sheet's texts, the current choice starred, the choices the printer's
// rules would replace now marked with what makes them possible; then the
// device sheet's installed options under their own heading.
#include "host/host.h"
#include "host/host_shell.h"
#include "host/item_range.h"
#include "host/json_text.h"
#include "host/refusal_reasons.h"
#include "host/set_replacements.h"
#include "host/sheet_settings.h"

#include "context/context_open.h"
#include "description/desc_records.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/settings_block.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_page_refresh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr char kForbiddenMark[] = "not allowed now";
constexpr std::size_t kNamedEnablers = 4; // more are summed up as "..."

// One choice of a setting as both forms show it.
struct Choice {
    LONG_PTR value = 0;   // as stored
    std::string keyword;  // its word, unique within the setting, or ""
    std::string symbol;   // the option's string-id symbol, or ""
    std::string text;     // the interface's text, or ""
    bool current = false; // the setting holds it
    bool allowed = true;  // the rules keep it now
    std::string needs;    // what makes it possible when it is not allowed, or ""
    std::string apart;    // what tells it from a choice of the same text, or ""
};

// A setting with its choices; a number setting has a range instead.
struct Setting {
    const ItemRecord* record = nullptr;
    std::string name;
    std::string label;
    std::string symbol;
    std::string group = "document"; // or "installed"
    std::string page;               // the page or dialog that shows it, or ""
    LONG_PTR value = 0;
    bool numeric = false;
    INT minimum = 0, maximum = 0;
    std::vector<Choice> choices;
};

// One change that may make a choice possible: an installed option, or a
// paper.
struct Enabler {
    std::string words; // "the Duplex Unit", "dmPaperSize=A3"
    std::vector<std::pair<ItemRecord*, LONG_PTR>> writes;
    bool paper = false; // another paper, not an installed option
};

std::vector<Enabler> EnablersOf(SettingContext* ctx) {
    std::vector<Enabler> enablers;
    for (const InstalledOption& o : InstalledOptions(ctx)) {
        if (o.row != nullptr && !IsRowInstalled(ctx, o.row)) {
            Enabler e{"the " + o.label, {}};
            for (const auto& [item, value] :
                 {std::pair{std::optional<SettingItem>(o.row->itemA), o.row->valueA},
                  std::pair{o.row->itemB, o.row->valueB}})
                if (ItemRecord* r = item ? StgFindItem(ctx, *item) : nullptr)
                    e.writes.push_back({r, StgOptionToRaw(ctx, r, value)});
            enablers.push_back(e);
        }
    }
    if (ItemRecord* paper = StgFindItem(ctx, SettingItem::dmPaperSize)) {
        for (const NamedOption& o : OptionsOf(ctx, paper))
            if (o.raw != StgReadRaw(ctx, paper) && !o.keyword.empty())
                enablers.push_back({"dmPaperSize=" + o.keyword, {{paper, o.raw}}, true});
    }
    return enablers;
}

// What makes the value possible: what its rules say it needs, else the
// enablers under which the rules keep it.
std::string NeedsOf(SettingContext* ctx, ItemRecord* record, LONG_PTR value,
                    const std::vector<Enabler>& enablers) {
    if (std::string why = WhyNotKept(ctx, record, value); !why.empty())
        return why;
    std::vector<std::string> found;
    for (const Enabler& e : enablers) {
        SettingsBlock* own = ctx->settings;
        const auto trial = std::make_unique<SettingsBlock>(*own);
        ctx->settings = trial.get();
        for (const auto& [item, raw] : e.writes)
            StgWriteRaw(ctx, item, raw);
        const bool kept = RulesKeep(ctx, record, value);
        ctx->settings = own;
        if (kept)
            found.push_back(e.words);
    }
    std::string words;
    for (std::size_t i = 0; i < found.size() && i < kNamedEnablers; ++i)
        words += (i == 0 ? "" : " or ") + found[i];
    if (found.size() > kNamedEnablers)
        words += " or ...";
    return words.empty() ? "" : "needs " + words;
}

// Whether a control of the setting shows: now, with every installed option
// the printer may have, or with those and another paper.  A control the
// printer's rules hide whatever is installed and chosen (the margin
// dialog's header and footer, which no sample offers) is no setting of the
// sheets.
bool Offered(SettingContext* ctx, const SheetSetting& shown, const std::vector<Enabler>& enablers) {
    const auto shows = [&](const std::pair<PageRecord*, const ControlRecord*>& at) {
        const auto& [page, control] = at;
        return !UiIsControlKeptFromSight(ctx, page, control) &&
               StgComputeControlHide(ctx, StgGetItemNode(ctx, SymbolOf(*control)),
                                     control->controlId) == 0;
    };
    const auto showsWith = [&](const std::vector<const Enabler*>& changes) {
        SettingsBlock* own = ctx->settings;
        const auto trial = std::make_unique<SettingsBlock>(*own);
        ctx->settings = trial.get();
        for (const Enabler* e : changes)
            for (const auto& [item, raw] : e->writes)
                StgWriteRaw(ctx, item, raw);
        const bool any = std::ranges::any_of(shown.controls, shows);
        ctx->settings = own;
        return any;
    };
    if (shown.controls.empty() || showsWith({}))
        return true;
    std::vector<const Enabler*> options;
    std::vector<const Enabler*> papers;
    for (const Enabler& e : enablers)
        (e.paper ? papers : options).push_back(&e);
    if (showsWith(options))
        return true;
    return std::ranges::any_of(papers, [&](const Enabler* paper) {
        std::vector<const Enabler*> changes = options;
        changes.push_back(paper);
        return showsWith(changes);
    });
}

// The setting's choices; false when it offers none (no description node, or
// a text).
bool Describe(SettingContext* ctx, ItemRecord* record, Setting* setting,
              const std::vector<Enabler>& enablers) {
    const ItemNode* node = DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
    if (node == nullptr || !IsNumberItem(record))
        return false;
    setting->record = record;
    setting->name = SettingItemName(record);
    const SymbolRecord* symbol = StgFindSymbolById(SymbolOf(*record));
    setting->symbol = symbol != nullptr && symbol->name != nullptr ? symbol->name : "";
    setting->value = StgReadRaw(ctx, record);
    const WORD type = DscGetNodeBaseType(node);
    if (type == kDscTypeNumeric) {
        setting->numeric = true;
        DscGetNodeNumericRecord(node, nullptr, &setting->minimum, &setting->maximum);
        return true;
    }
    if (type == kDscTypeBoolean) {
        for (const char* word : {"off", "on"})
            setting->choices.push_back({static_cast<LONG_PTR>(setting->choices.size()), word, "",
                                        "", false, true, "", ""});
    } else {
        for (const NamedOption& o : OptionsOf(ctx, record))
            setting->choices.push_back({o.raw, o.keyword, o.symbol, o.text, false, true, "", ""});
    }
    // Choices of one text are told apart by what they do.
    for (Choice& c : setting->choices)
        if (!c.text.empty() && std::ranges::count(setting->choices, c.text, &Choice::text) > 1)
            c.apart = BindingEdgeText(ctx, record, c.keyword);
    for (Choice& c : setting->choices) {
        c.current = c.value == setting->value;
        c.allowed = c.current || RulesKeep(ctx, record, c.value);
        if (!c.allowed) {
            // A binding of the other orientation's pages needs that page.
            const std::string page = BindingPageNeeded(ctx, record, c.keyword);
            c.needs = !page.empty() ? "needs " + page : NeedsOf(ctx, record, c.value, enablers);
        }
    }
    return !setting->choices.empty();
}

// An installed option of the option list: off or on.
Setting DescribeRow(SettingContext* ctx, const InstalledOption& o) {
    Setting s;
    s.name = o.name;
    s.label = o.label;
    s.group = "installed";
    s.value = IsRowInstalled(ctx, o.row) ? 1 : 0;
    for (const char* word : {"off", "on"})
        s.choices.push_back({static_cast<LONG_PTR>(s.choices.size()), word, "", "",
                             s.choices.size() == static_cast<std::size_t>(s.value), true, "", ""});
    return s;
}

// A choice as a user types it back: its word, else its symbol, else its value.
std::string ChoiceWord(const Choice& c) {
    return !c.keyword.empty()  ? c.keyword
           : !c.symbol.empty() ? c.symbol
                               : std::to_string(static_cast<long long>(c.value));
}

std::string Mark(const Choice& c) {
    return c.allowed
               ? ""
               : "(" + std::string(kForbiddenMark) + (c.needs.empty() ? "" : ": ") + c.needs + ")";
}

// "Name/Label: choice *current ...", then a line for each choice that has
// a text of its own or a mark.
void PrintSetting(const Setting& s) {
    std::string line = s.name.empty() ? s.symbol : s.name;
    if (!s.label.empty())
        line += "/" + s.label;
    line += ":";
    if (s.numeric) {
        std::printf("%s *%lld (a number from %d to %d)\n", line.c_str(),
                    static_cast<long long>(s.value), s.minimum, s.maximum);
        return;
    }
    for (const Choice& c : s.choices)
        line += std::string(" ") + (c.current ? "*" : "") + ChoiceWord(c);
    std::printf("%s\n", line.c_str());
    for (const Choice& c : s.choices) {
        const bool ownText = !c.text.empty() && c.text != ChoiceWord(c);
        if (!ownText && c.allowed)
            continue;
        std::string choice = "    " + ChoiceWord(c);
        if (ownText)
            choice += " \"" + c.text + "\"";
        if (!c.apart.empty())
            choice += " (" + c.apart + ")";
        if (!c.allowed)
            choice += " " + Mark(c);
        std::printf("%s\n", choice.c_str());
    }
}

void PrintJson(const std::vector<Setting>& settings) {
    std::vector<std::string> objects;
    for (const Setting& s : settings) {
        JsonObject o;
        o.Number("id", s.record != nullptr ? static_cast<long long>(s.record->id) : 0)
            .Text("name", s.name)
            .Text("label", s.label)
            .Text("group", s.group)
            .Text("page", s.page)
            .Text("symbol", s.symbol)
            .Number("value", static_cast<long long>(s.value));
        if (s.numeric) {
            o.Number("minimum", s.minimum).Number("maximum", s.maximum);
        } else {
            std::vector<std::string> choices;
            for (const Choice& c : s.choices)
                choices.push_back(JsonObject()
                                      .Number("value", static_cast<long long>(c.value))
                                      .Text("keyword", c.keyword)
                                      .Text("symbol", c.symbol)
                                      .Text("text", c.text)
                                      .Truth("current", c.current)
                                      .Truth("allowed", c.allowed)
                                      .Text("needs", c.needs)
                                      .str());
            o.Raw("choices", JsonArray(choices, 4, false));
        }
        objects.push_back(o.str());
    }
    std::printf("%s\n", JsonArray(objects, 2, true).c_str());
}

// A label several settings share is told apart by the page or dialog that
// shows each ("Paper type (Front Cover)"); the label alone when the pages
// do not tell them apart either.
void NameTheirPages(std::vector<Setting>& settings) {
    std::map<std::string, int> uses;
    std::map<std::string, std::set<std::string>> pages;
    for (const Setting& s : settings)
        if (!s.label.empty()) {
            ++uses[s.label];
            pages[s.label].insert(s.page);
        }
    for (Setting& s : settings)
        if (!s.label.empty() && !s.page.empty() && uses[s.label] > 1 && pages[s.label].size() > 1)
            s.label += " (" + s.page + ")";
}

// What the sheets offer: the document sheet's settings, then the installed
// options; with all, every setting that offers choices.
std::vector<Setting> Listed(SettingContext* ctx, bool all, const std::vector<Enabler>& enablers) {
    std::vector<Setting> settings;
    std::vector<SheetSetting> sheet = DocumentSheetSettings(ctx);
    if (all) {
        std::vector<SheetSetting> every;
        for (WORD i = 0; i < ctx->items.count; ++i) {
            SheetSetting s{&ctx->items.first[i], 0, 0, "", "", {}};
            for (const SheetSetting& shown : sheet)
                if (shown.record == s.record) {
                    s.label = shown.label;
                    s.pageTitle = shown.pageTitle;
                }
            every.push_back(s);
        }
        sheet = every;
    }
    for (const SheetSetting& shown : sheet) {
        Setting s;
        s.label = shown.label;
        s.page = shown.pageTitle;
        if (!all && !Offered(ctx, shown, enablers))
            continue;
        if (Describe(ctx, shown.record, &s, enablers))
            settings.push_back(s);
    }
    for (const InstalledOption& o : InstalledOptions(ctx)) {
        Setting s;
        if (o.row != nullptr)
            s = DescribeRow(ctx, o);
        else if (!Describe(ctx, o.record, &s, {}))
            continue;
        s.label = o.label;
        s.group = "installed";
        settings.push_back(s);
    }
    NameTheirPages(settings);
    return settings;
}

void PrintListing(const std::vector<Setting>& settings, const std::string& printer) {
    bool headed = false;
    for (const Setting& s : settings) {
        if (s.group == "installed" && !headed) {
            std::printf("\nInstalled options (zelphost device set \"%s\" OPTION=VALUE):\n",
                        printer.c_str());
            headed = true;
        }
        PrintSetting(s);
    }
}

int OptionsRun(const HostArgs& args) {
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterSettings(args.operands[0], &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    // The choices as a new document of the user shows them.
    StartAsUsersNewDocument(ctx, h);
    const std::vector<Enabler> enablers = EnablersOf(ctx);
    std::vector<Setting> settings;
    std::string why;
    const std::vector<InstalledOption> installed = InstalledOptions(ctx);
    const std::vector<SheetSetting> sheet = DocumentSheetSettings(ctx);
    for (std::size_t i = 1; i < args.operands.size() && why.empty(); ++i) {
        const std::string& word = args.operands[i];
        ItemRecord* record = FindSettingItem(ctx, word);
        const InstalledOption* option = FindInstalledOption(installed, word);
        Setting s;
        for (const SheetSetting& shown : sheet)
            if (shown.record == record) {
                s.label = shown.label;
                s.page = shown.pageTitle;
            }
        if (record == nullptr && option != nullptr)
            settings.push_back(DescribeRow(ctx, *option));
        else if (record == nullptr)
            why = NoSettingItemText(ctx, word);
        else if (!Describe(ctx, record, &s, enablers))
            why = "setting " + word + " offers no choices (its value is " +
                  ItemValueText(ctx, record) + ")";
        else
            settings.push_back(s);
    }
    if (args.operands.size() == 1)
        settings = Listed(ctx, args.Has("--all"), enablers);
    if (why.empty()) {
        if (args.Has("--json"))
            PrintJson(settings);
        else
            PrintListing(settings, args.operands[0]);
    }
    StgCloseContext(ctx);
    ClosePrinter(h);
    return why.empty() ? kExitOk : Fail(why);
}

const HostOption kOptionsOptions[] = {
    {"--all", nullptr, "every setting that offers choices, the internal ones too"},
    {"--json", nullptr, "the same as one JSON array, for programs"},
};

} // namespace

const HostVerb kOptionsVerb = {
    "options",
    "NAME [ITEM...]",
    1,
    -1,
    kOptionsOptions,
    "list what a printer's sheets let a user set, the current choices starred",
    "Lists what the property sheets of printer NAME let a user set, as\n"
    "lpoptions -l does: a line a setting, \"Name/Label: choice *current ...\",\n"
    "with the setting's name (as every command takes it), the sheet's label\n"
    "for it and its choices by their words, the current one starred (as a\n"
    "new document of the user starts: from the user's own Printing\n"
    "Preferences where the user kept some, else, while the administrator's\n"
    "default lock holds the user, from the locked defaults, else from the\n"
    "printer's default device mode); under it\n"
    "a line for each choice whose text in the sheet differs from its word,\n"
    "and for each choice the printer's rules would replace now, marked \"(not\n"
    "allowed now: ...)\" with what its rules say it needs or what is in its\n"
    "way (\"needs the Punch Unit\", \"dmMediaType=LABELS is in the way\"), or\n"
    "the administrator's lock that holds it back (\"locked by the\n"
    "administrator: the duplex lock (...)\").  A label several pages give is\n"
    "followed by the page (\"Paper type (Covers)\").\n"
    "A number setting shows its value and range; a setting the sheets never\n"
    "show on the printer, whatever is installed or chosen, is left out.  The\n"
    "device sheet's installed options follow under their own heading;\n"
    "'zelphost device set' sets them.  Given ITEMs (an id, an item name such\n"
    "as dmOrientation, a ZPD_ symbol or an installed option), lists only\n"
    "those; --all lists every setting that offers choices, internal ones too.\n"
    "--json writes the same as a JSON array of {id, name, label, group, page,\n"
    "symbol, value, choices: [{value, keyword, symbol, text, current, allowed,\n"
    "needs}]} (minimum and\n"
    "maximum for a number setting).",
    OptionsRun};

} // namespace zelp::host
