// Printer information, the settings-file version check and the ini reads
// of the installation.
#include "install/inst_printer_info.h"

#include "config/cfg_files.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_tables.h"

namespace {

// The settings-file version of the build in the model record (322).

} // namespace

// Brings the driver ini up to date from the model ini at set-up. Both paths are resolved first,
// then come the step the variant picks, KAVOLINFO and the default custom sizes, in that order. The
// checked read stands apart: its output needs room for MAX_PATH + 1 characters and is emptied
// before the key is read.
BOOL InstReadIniStringChecked(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key,
                              WCHAR* output) {
    if (iniPath == nullptr || section == nullptr || key == nullptr || output == nullptr) {
        return FALSE;
    }
    output[0] = 0;
    return static_cast<BOOL>(CfgReadIniString(section, key, u"", output, MAX_PATH + 1, iniPath));
}

BOOL InstCopyPrinterInformation(HANDLE, INT, INT variant, SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    const WCHAR* model = CfgGetModelIniPath(ctx);
    const WCHAR* driverIni = CfgGetDriverIniPath(ctx);
    if (model == nullptr || driverIni == nullptr || model[0] == 0 || driverIni[0] == 0) {
        return FALSE;
    }
    // A variant other than 0 or 1 skips both steps but still gets the copies below.
    if (variant == 1) {
        CfgCopyZstVersion(driverIni, model, ctx);
    } else if (variant == 0) {
        CfgMigrateStoredLists(driverIni, model, ctx);
    }
    WCHAR info[MAX_PATH + 1] = {};
    // An absent or empty KAVOLINFO in the model leaves the driver ini's value standing.
    if (CfgReadIniString(u"PrinterInformation", u"KAVOLINFO", u"", info, MAX_PATH, model) != 0) {
        CfgWriteIniString(u"PrinterInformation", u"KAVOLINFO", info, driverIni);
    }
    CfgCopyDefaultFreeSizes(driverIni, model, ctx);
    return TRUE;
}

BOOL InstUpdatePrinterInformation(HANDLE printer, INT ignored, INT variant, SettingContext* ctx) {
    return InstCopyPrinterInformation(printer, ignored, variant, ctx);
}
