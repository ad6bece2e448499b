// The preset list's refresh of Printing Preferences (see ui_preset_refresh.h).
#include "ui/ui_preset_refresh.h"

#include "config/cfg_printer_info.h"
#include "install/inst_default_lists.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "ui/ui_printer_open.h"

// Both functions prove the right to change the printer by opening it with PRINTER_ALL_ACCESS. The
// first keeps only the answer; the second lends the opened handle to the context for one refresh.
bool UiMayAdministerPrinter(SettingContext* ctx) {
    const WCHAR* name = ctx != nullptr ? CfgGetPrinterName(ctx) : nullptr;
    return name != nullptr && static_cast<bool>(UiPrinterHandle(name, PRINTER_ALL_ACCESS));
}

bool UiMakeHeldPresetRefresh(SettingContext* ctx, DWORD held) {
    if (held == 0 || ctx == nullptr) {
        return true;
    }
    const WCHAR* name = CfgGetPrinterName(ctx);
    UiPrinterHandle admin;
    if (name == nullptr || !admin.Reopen(name, PRINTER_ALL_ACCESS)) {
        if (GetLastError() == ERROR_SUCCESS) {
            SetLastError(ERROR_ACCESS_DENIED);
        }
        return false;
    }
    HANDLE given = ctx->printer;
    // The context's own handle waits in `given` and must be back before `admin` goes out of scope.
    ctx->printer = admin.get();
    const BOOL made = InstMakeBatchPresetRefresh(ctx, held);
    ctx->printer = given;
    return made != FALSE;
}
