// The language of the driver's help file and of the printer's help-file
// name: the two letters before the extension of the file's leaf.
#include "config/cfg_language.h"

#include "config/cfg_setup_values.h"
#include "settings/language.h"
#include "settings/setting_context.h"

namespace {

// The leaf of the driver's help file in the work area's text buffer, or null
// when it cannot be read.
const char16_t* HelpFileLeaf(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WCHAR* buffer = ctx->work->textBuffer;
    buffer[0] = 0;
    return CfgGetHelpFileLeaf(buffer, ctx) ? buffer : nullptr;
}

// The printer-data value "HelpFileName" in the work area's text buffer, or
// null when it cannot be read.
const char16_t* PrinterHelpFileName(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WCHAR* buffer = ctx->work->textBuffer;
    buffer[0] = 0;
    return CfgReadHelpFileName(buffer, sizeof ctx->work->textBuffer, ctx) ? buffer : nullptr;
}

} // namespace

std::uint16_t StgGetHelpFileLanguage(SettingContext* ctx) {
    return StgLanguageFromFileName(HelpFileLeaf(ctx));
}

const char16_t* StgGetHelpFileLanguageCode(SettingContext* ctx) {
    return StgCode2FromFileName(HelpFileLeaf(ctx));
}

std::uint16_t StgGetPrinterHelpLanguage(SettingContext* ctx) {
    return StgLanguageFromFileName(PrinterHelpFileName(ctx));
}

const char16_t* StgGetPrinterHelpLanguageCode(SettingContext* ctx) {
    return StgCode2FromFileName(PrinterHelpFileName(ctx));
}
