#include "config/cfg_print_notify.h"

#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"

namespace {

constexpr int kAnsiNameChars = 260;
constexpr int kNameBytes = 520;

void ClearSupport(SettingContext* ctx) {
    StgSetItem(ctx, kCfgItemSupportJobComplete, 0);
    StgSetItem(ctx, kCfgItemSupportJobError, 0);
}

// The printer name in the system code page, at most 260 characters; false
// when it does not fit the 520-byte buffer.
bool AnsiPrinterName(SettingContext* ctx, char (&name)[kNameBytes]) {
    const WCHAR* wide = CfgGetPrinterName(ctx);
    int chars = wide ? lstrlenW(wide) : 0;
    if (chars > kAnsiNameChars) {
        chars = kAnsiNameChars;
    }
    if (chars == 0) {
        return true;
    }
    const int n =
        WideCharToMultiByte(CP_ACP, 0, wide, chars, name, kNameBytes - 1, nullptr, nullptr);
    return n > 0;
}

} // namespace

void CfgLoadPrintNotificationCaps(SettingContext* ctx, DWORD flags) {
    if (!ctx) {
        return;
    }
    WCHAR path[MAX_PATH] = {};
    CfgMakeSystemDirPath(path, MAX_PATH, kCfgPrintNotifyLibrary);
    HMODULE library = path[0] ? LoadLibraryW(path) : nullptr;
    if (!library) {
        ClearSupport(ctx);
        return;
    }
    using zelp::platform::ProcAs;
    auto capability = ProcAs<CfgPrintNotifyCapabilityFn>(
        GetProcAddress(library, kCfgPrintNotifyCapabilityExport));
    auto value = ProcAs<CfgPrintNotifyValueFn>(GetProcAddress(library, kCfgPrintNotifyValueExport));
    char name[kNameBytes] = {};
    DWORD supported = 0;
    if (!capability || !value || !AnsiPrinterName(ctx, name) || capability(name, &supported) != 0) {
        ClearSupport(ctx);
        FreeLibrary(library);
        return;
    }
    StgSetItem(ctx, kCfgItemSupportJobComplete, (supported & kCfgNotifyJobComplete) ? 1 : 0);
    StgSetItem(ctx, kCfgItemSupportJobError, (supported & kCfgNotifyJobError) ? 1 : 0);
    if (!(flags & kCfgNotifyCapsOnly)) {
        DWORD on = 0;
        if (value(&on) == 0) {
            StgSetItem(ctx, kCfgItemJobComplete, (on & kCfgNotifyJobComplete) ? 1 : 0);
            StgSetItem(ctx, kCfgItemJobError, (on & kCfgNotifyJobError) ? 1 : 0);
        }
    }
    FreeLibrary(library);
}
