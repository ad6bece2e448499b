// zelphost options NAME [ITEM...] [--json]: every setting of a printer with
// its choices in words, as lpoptions -l lists a queue's options: the current
// choice starred, the choices the rules forbid now marked.
#include "host/host.h"

#include "description/desc_records.h"
#include "description/node_queries.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zelp::host {
namespace {

constexpr char kForbiddenMark[] = " (not allowed now)";

// One choice of a setting as both forms show it.
struct Choice {
    LONG_PTR value = 0;   // as stored
    std::string keyword;  // the job's word, or ""
    std::string symbol;   // the option's string-id symbol, or ""
    std::string text;     // the interface's text, or ""
    bool current = false; // the setting holds it
    bool allowed = true;  // the rules allow it now
};

// A setting with its choices; a number setting has a range instead.
struct Setting {
    const ItemRecord* record = nullptr;
    std::string name;
    std::string symbol;
    LONG_PTR value = 0;
    bool numeric = false;
    INT minimum = 0, maximum = 0;
    std::vector<Choice> choices;
};

const ItemNode* NodeOf(SettingContext* ctx, const ItemRecord* record) {
    return DscFindEffectiveItemNode(ctx, static_cast<DWORD>(record->id));
}

WORD NodeType(const ItemNode* node) {
    return static_cast<WORD>(DscGetNodeTypeWord(node) & ~kDscTypeFlagBits);
}

bool IsNumberItem(const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    return StgIsBitType(type) || StgIsIntegerType(type);
}

// The setting's choices; false when it offers none (no description node, or
// a text).
bool Describe(SettingContext* ctx, const ItemRecord* record, Setting* setting) {
    const ItemNode* node = NodeOf(ctx, record);
    if (node == nullptr || !IsNumberItem(record))
        return false;
    setting->record = record;
    setting->name = SettingItemName(record);
    const SymbolRecord* symbol =
        record->symbolId != 0 ? StgFindSymbolById(static_cast<std::uint32_t>(record->symbolId))
                              : nullptr;
    setting->symbol = symbol != nullptr && symbol->name != nullptr ? symbol->name : "";
    setting->value = StgReadRaw(ctx, record);
    const WORD type = NodeType(node);
    if (type == kDscTypeNumeric) {
        setting->numeric = true;
        DscGetNodeNumericRecord(node, nullptr, &setting->minimum, &setting->maximum);
        return true;
    }
    if (type == kDscTypeBoolean) {
        for (const char* word : {"off", "on"}) {
            Choice c;
            c.value = static_cast<LONG_PTR>(setting->choices.size());
            c.keyword = word;
            setting->choices.push_back(c);
        }
    } else {
        for (const NamedOption& o : OptionsOf(ctx, record)) {
            Choice c;
            c.value = o.raw;
            c.keyword = o.keyword;
            c.symbol = o.symbol;
            c.text = o.text;
            setting->choices.push_back(c);
        }
    }
    for (Choice& c : setting->choices) {
        c.current = c.value == setting->value;
        c.allowed = c.current || IsOptionAllowedNow(ctx, record, c.value);
    }
    return !setting->choices.empty();
}

// A choice as a user types it back: its word, else its symbol, else its value.
std::string ChoiceWord(const Choice& c) {
    return !c.keyword.empty()  ? c.keyword
           : !c.symbol.empty() ? c.symbol
                               : std::to_string(static_cast<long long>(c.value));
}

void PrintSetting(const Setting& s) {
    std::string line = s.name.empty() ? s.symbol : s.name;
    line += " (" + std::to_string(s.record->id) + "):";
    if (s.numeric) {
        line += " *" + std::to_string(static_cast<long long>(s.value)) + " (a number from " +
                std::to_string(s.minimum) + " to " + std::to_string(s.maximum) + ")";
        std::printf("%s\n", line.c_str());
        return;
    }
    std::printf("%s\n", line.c_str());
    for (const Choice& c : s.choices) {
        std::string choice = std::string("  ") + (c.current ? "*" : " ") + ChoiceWord(c);
        if (!c.text.empty() && c.text != c.keyword)
            choice += " \"" + c.text + "\"";
        if (!c.allowed)
            choice += kForbiddenMark;
        std::printf("%s\n", choice.c_str());
    }
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void PrintJson(const std::vector<Setting>& settings) {
    std::printf("[");
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Setting& s = settings[i];
        std::printf("%s\n  {\"id\": %llu, \"name\": %s, \"symbol\": %s, \"value\": %lld",
                    i ? "," : "", static_cast<unsigned long long>(s.record->id),
                    Json(s.name).c_str(), Json(s.symbol).c_str(), static_cast<long long>(s.value));
        if (s.numeric) {
            std::printf(", \"minimum\": %d, \"maximum\": %d}", s.minimum, s.maximum);
            continue;
        }
        std::printf(", \"choices\": [");
        for (std::size_t n = 0; n < s.choices.size(); ++n) {
            const Choice& c = s.choices[n];
            std::printf("%s\n    {\"value\": %lld, \"keyword\": %s, \"symbol\": %s, \"text\": %s, "
                        "\"current\": %s, \"allowed\": %s}",
                        n ? "," : "", static_cast<long long>(c.value), Json(c.keyword).c_str(),
                        Json(c.symbol).c_str(), Json(c.text).c_str(), c.current ? "true" : "false",
                        c.allowed ? "true" : "false");
        }
        std::printf("]}");
    }
    std::printf("\n]\n");
}

int OptionsRun(const HostArgs& args) {
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterSettings(args.operands[0], &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    std::vector<Setting> settings;
    std::string why;
    for (std::size_t i = 1; i < args.operands.size() && why.empty(); ++i) {
        const ItemRecord* record = FindSettingItem(ctx, args.operands[i]);
        Setting s;
        if (record == nullptr)
            why = NoSettingItemText(ctx, args.operands[i]);
        else if (!Describe(ctx, record, &s))
            why = "setting " + args.operands[i] + " offers no choices (its value is " +
                  ItemValueText(ctx, record) + ")";
        else
            settings.push_back(s);
    }
    for (WORD i = 0; args.operands.size() == 1 && i < ctx->items.count; ++i) {
        Setting s;
        if (Describe(ctx, &ctx->items.first[i], &s))
            settings.push_back(s);
    }
    if (why.empty()) {
        if (args.Has("--json"))
            PrintJson(settings);
        else
            for (const Setting& s : settings)
                PrintSetting(s);
    }
    StgCloseContext(ctx);
    ClosePrinter(h);
    return why.empty() ? kExitOk : Fail(why);
}

const HostOption kOptionsOptions[] = {
    {"--json", nullptr, "the same as one JSON array, for programs"},
};

} // namespace

const HostVerb kOptionsVerb = {
    "options",
    "NAME [ITEM...]",
    1,
    -1,
    kOptionsOptions,
    "list a printer's settings with their choices, the current one starred",
    "Lists every setting of printer NAME that offers choices, or the ITEMs\n"
    "named (an id, an item name such as dmOrientation, or a ZPD_ symbol), as\n"
    "lpoptions -l does: the setting's name and id, then one choice a line in\n"
    "the words every command takes for it (the word the job uses, such as\n"
    "LANDSCAPE, TRAY2 or A4, else its string-id symbol, and its text in the\n"
    "interface's language), the current choice starred and those the\n"
    "printer's rules do not allow under the current settings marked \"(not\n"
    "allowed now)\".  A number setting shows its value and range.  --json\n"
    "writes the same as a JSON array of {id, name, symbol, value, choices:\n"
    "[{value, keyword, symbol, text, current, allowed}]} (minimum and maximum\n"
    "for a number setting).",
    OptionsRun};

} // namespace zelp::host
