// zelphost settings NAME: opens the printer's settings context the way a
// driver entry point does and lists every setting item with its validated
// value, the symbol that names it and the option constant of the value.
#include "config/cfg_job_control.h"
#include "host/host.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "settings/context_open.h"
#include "settings/item_access.h"
#include "settings/vocab_lookup.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

std::string U(const char16_t* s) {
    std::string out;
    if (s != nullptr) {
        platform::Utf16ToUtf8(std::u16string_view(s), out);
    }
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
        if (CfgIsSecretJobItem(static_cast<DWORD>(record->id))) {
            return text[0] != 0 ? "(set, not shown)" : "\"\"";
        }
        return "\"" + U(text) + "\"";
    }
    if (StgIsBitType(type) || StgIsIntegerType(type)) {
        const LONG_PTR raw = StgReadRaw(ctx, record);
        // Signed items come back sign-extended, others as they are stored.
        return type == kValueInt8 || type == kValueInt16 ? std::to_string(static_cast<INT>(raw))
                                                         : std::to_string(static_cast<DWORD>(raw));
    }
    return "(" + std::to_string(StgDescriptorSize(StgItemDescriptor(record))) + " bytes)";
}

int SettingsCommand(const std::vector<std::string>& args) {
    HANDLE h = nullptr;
    int exitCode = 0;
    if (!OpenNamedPrinter(args, "settings", &h, &exitCode)) {
        return exitCode;
    }
    constexpr WORD kHostLoadMode = kLoadFull;
    SettingContext* ctx = StgOpenContextLoadMode(h, h, nullptr, kHostLoadMode, kKindGeneral);
    if (ctx == nullptr) {
        ClosePrinter(h);
        return Fail("cannot open the settings of printer \"" + args[0] + "\"");
    }
    std::printf("printer:          %s\n", U(StgGetPrinterName(ctx)).c_str());
    std::printf("driver:           %s\n", U(ctx->work->driverName).c_str());
    std::printf("language section: %s\n", U(ctx->work->languageSection).c_str());
    std::printf("load mode:        %u (%s)\n", ctx->work->loadMode,
                ctx->settings != nullptr ? "settings block" : "no settings block");
    std::printf("description:      %s\n", ctx->description != nullptr ? "loaded" : "none");
    std::printf("items:            %u\n", ctx->items.count);
    for (WORD i = 0; i < ctx->items.count; ++i) {
        const ItemRecord* record = &ctx->items.first[i];
        // The symbol that names the item and the option constant of its value.
        const SymbolRecord* symbol = StgFindSymbolById(static_cast<DWORD>(record->symbolId));
        const ConstantRecord* option = StgFindConstantByValue(
            static_cast<DWORD>(record->id), static_cast<INT>(StgReadOption(ctx, record)));
        std::printf("%5llu  %-32s %-14s %-36s %s\n", static_cast<unsigned long long>(record->id),
                    U(record->side != nullptr ? record->side->name : nullptr).c_str(),
                    ItemValueText(ctx, record).c_str(),
                    symbol != nullptr && record->symbolId != 0 ? symbol->name : "-",
                    option != nullptr ? option->name : "");
    }
    StgCloseContext(ctx);
    ClosePrinter(h);
    return 0;
}

} // namespace zelp::host
