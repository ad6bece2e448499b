// zelphost settings NAME [ITEM...]: opens the printer's settings context the
// way a driver entry point does and lists its setting items with their
// validated values, the symbol that names each and the option constant of
// the value, every item or the ones named.
#include "config/cfg_job_control.h"
#include "context/context_open.h"
#include "description/condition_dispatch.h"
#include "host/host.h"
#include "host/json_text.h"
#include "platform/spooler/spooler.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>

namespace zelp::host {
namespace {

const char* SymbolName(const ItemRecord* record) {
    const SymbolRecord* symbol = StgFindSymbolById(SymbolOf(*record));
    return symbol != nullptr ? symbol->name : nullptr;
}

// The item's own name, else its symbolic name; a built-in condition
// without either says what it is.
std::string ItemName(const ItemRecord* record) {
    std::string name = U(record->side != nullptr ? record->side->name : nullptr);
    if (name.empty() && SymbolName(record) != nullptr)
        name = SymbolName(record);
    if (name.empty())
        name = DscIsConditionItem(static_cast<DWORD>(record->id)) ? "(built-in condition)" : "-";
    return name;
}

// The option constant that names the item's value, and the option number
// where the item's map makes it differ from the stored value; or "".
std::string OptionText(SettingContext* ctx, const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (!(StgIsBitType(type) || StgIsIntegerType(type)) ||
        DscIsConditionItem(static_cast<DWORD>(record->id)))
        return {};
    const LONG_PTR raw = StgReadRaw(ctx, record);
    const LONG_PTR option = StgRawToOption(ctx, record, raw);
    const ConstantRecord* constant = StgFindConstantByValue(static_cast<std::uint32_t>(record->id),
                                                            static_cast<std::int32_t>(option));
    std::string out;
    if (constant != nullptr && constant->itemId == record->id && constant->name != nullptr)
        out = constant->name;
    if (option != raw)
        out += (out.empty() ? "(option " : "  (option ") +
               std::to_string(static_cast<INT>(option)) + ")";
    return out;
}

} // namespace

std::string ItemValueText(SettingContext* ctx, const ItemRecord* record) {
    const DWORD type = StgDescriptorType(StgItemDescriptor(record));
    if (StgIsAnsiType(type) || StgIsWideType(type)) {
        WCHAR text[kTextBufferChars] = {};
        if (StgDescriptorSize(StgItemDescriptor(record)) > kTextBufferChars ||
            StgGetItemText(ctx, record, text) == nullptr) {
            return "\"\"";
        }
        if (IsSecretItem(static_cast<DWORD>(record->id))) {
            return ShownSecret(text[0] == 0);
        }
        return "\"" + U(text) + "\"";
    }
    if (DscIsConditionItem(static_cast<DWORD>(record->id))) {
        // Never stored: computed from the other settings on every read.
        const DWORD id = static_cast<DWORD>(record->id);
        return std::to_string(DscGetConditionValueOnRoad(ctx, id, FALSE)) + "  (computed)";
    }
    if (StgIsReferenceItem(static_cast<DWORD>(record->id))) {
        // The slot refers to a font list the context holds in memory: its
        // number differs from run to run and says nothing of the list.
        return StgReadRaw(ctx, record) != 0 ? "(a list held in memory)" : "(none)";
    }
    if (StgIsBitType(type) || StgIsIntegerType(type)) {
        const LONG_PTR raw = StgReadRaw(ctx, record);
        // Signed items come back sign-extended, others as they are stored.
        return type == kValueInt8 || type == kValueInt16 ? std::to_string(static_cast<INT>(raw))
                                                         : std::to_string(static_cast<DWORD>(raw));
    }
    return "(" + std::to_string(StgDescriptorSize(StgItemDescriptor(record))) + " bytes)";
}

namespace {

// id, name, value, symbol and option constant in columns, then the value
// in words.
void PrintItem(SettingContext* ctx, const ItemRecord* record) {
    auto column = [](std::string text, std::size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text + " ";
    };
    const char* symbol = SymbolName(record);
    char id[24];
    std::snprintf(id, sizeof id, "%5llu  ", static_cast<unsigned long long>(record->id));
    std::string line = id + column(ItemName(record), 32) + column(ItemValueText(ctx, record), 14) +
                       column(symbol != nullptr ? symbol : "-", 36) + OptionText(ctx, record);
    const std::string words = ItemValueWords(ctx, record);
    if (!words.empty())
        line += "  = " + words;
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
}

// The same item as a JSON object of one line.
std::string ItemJson(SettingContext* ctx, const ItemRecord* record) {
    const char* symbol = SymbolName(record);
    return JsonObject()
        .Number("id", static_cast<long long>(record->id))
        .Text("name", ItemName(record))
        .Text("value", ItemValueText(ctx, record))
        .Text("symbol", symbol != nullptr ? symbol : "")
        .Text("option", OptionText(ctx, record))
        .Text("words", ItemValueWords(ctx, record))
        .str();
}

int SettingsRun(const HostArgs& args) {
    const std::string& name = args.operands[0];
    HANDLE h = nullptr;
    int exitCode = kExitOk;
    SettingContext* ctx = OpenPrinterSettings(name, &h, &exitCode);
    if (ctx == nullptr)
        return exitCode;
    std::vector<const ItemRecord*> chosen;
    for (std::size_t i = 1; i < args.operands.size(); ++i) {
        const ItemRecord* record = FindSettingItem(ctx, args.operands[i]);
        if (record == nullptr) {
            const std::string why = NoSettingItemText(ctx, args.operands[i]);
            StgCloseContext(ctx);
            ClosePrinter(h);
            return Fail(why);
        }
        chosen.push_back(record);
    }
    if (args.Has("--json")) {
        std::vector<std::string> items;
        if (chosen.empty())
            for (WORD i = 0; i < ctx->items.count; ++i)
                chosen.push_back(&ctx->items.first[i]);
        for (const ItemRecord* record : chosen)
            items.push_back(ItemJson(ctx, record));
        std::printf("%s\n", JsonArray(items, 2, true).c_str());
    } else if (chosen.empty()) {
        std::printf("printer:          %s\n", U(StgGetPrinterName(ctx)).c_str());
        std::printf("driver:           %s\n", U(ctx->work->driverName).c_str());
        std::printf("language section: %s\n", U(ctx->work->languageSection).c_str());
        std::printf("load mode:        %u (%s)\n", ctx->work->loadMode,
                    ctx->settings != nullptr ? "settings block" : "no settings block");
        std::printf("description:      %s\n", ctx->description != nullptr ? "loaded" : "none");
        std::printf("items:            %u\n", ctx->items.count);
        for (WORD i = 0; i < ctx->items.count; ++i)
            PrintItem(ctx, &ctx->items.first[i]);
    } else {
        for (const ItemRecord* record : chosen)
            PrintItem(ctx, record);
    }
    StgCloseContext(ctx);
    ClosePrinter(h);
    return kExitOk;
}

constexpr HostOption kSettingsOptions[] = {kJsonOption};

} // namespace

const HostVerb kSettingsVerb = {
    "settings",
    "NAME [ITEM...]",
    1,
    -1,
    kSettingsOptions,
    "open a printer's settings and list its items",
    "Opens the settings context of printer NAME as a driver entry point does\n"
    "and lists every setting item with its validated value: its id, its name\n"
    "(or its ZPD_ symbol), its stored value, the symbol that names it and the\n"
    "option constant that names an option value (with the option number where\n"
    "the item's map makes it differ from the stored value), and an option's\n"
    "value in words: the word the job uses for it and its text.  Given ITEMs\n"
    "(ids, item names such as dmCopies, or symbols such as ZPD_Copies) lists\n"
    "only those.  'zelphost options' lists their choices.",
    SettingsRun};

} // namespace zelp::host
