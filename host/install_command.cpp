// zelphost install files NAME: installs the driver's files and imports the
// model's default presets and qualities as the printer's set-up does,
// printing each file copied or skipped and each preset and quality
// registered or refused, with the reason.
#include "host/host.h"
#include "host/text_table.h"

#include "config/cfg_driver_ini_keys.h"
#include "config/cfg_files.h"
#include "config/cfg_model_ini.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_work_folders.h"
#include "context/context_open.h"
#include "install/inst_default_lists.h"
#include "install/inst_driver_files.h"
#include "install/inst_printer_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/spooler.h"
#include "settings/neighbour_services.h"

#include <cstdio>
#include <string>

namespace zelp::host {
namespace {

void ReportFile(void*, const WCHAR* path, INT outcome) {
    static const char* const kWords[] = {"copied", "up to date", "copy failed",
                                         "path cannot be expanded"};
    std::printf("file     %s %s\n", PadToWidth(U(path), 60).c_str(),
                outcome >= 0 && outcome <= 3 ? kWords[outcome] : "?");
}

void ReportListed(void*, BOOL preset, const WCHAR* listed, const WCHAR* name, INT outcome) {
    static const char* const kWords[] = {
        "registered", "refused: disabled for this driver or its conditions do not hold",
        "dropped: the preset list holds 16 presets", "skipped: missing or not expandable"};
    std::printf("%-8s %s \"%s\" %s\n", preset ? "preset" : "quality",
                PadToWidth(U(listed), 40).c_str(), U(name).c_str(),
                outcome >= 0 && outcome <= 3 ? kWords[outcome] : "?");
}

int FilesRun(const HostArgs& args) {
    // The files and lists are the printer's, for every user: only a user
    // the spooler lets change the printer installs them.
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    std::u16string wide = W(args.operands[0]);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    if (!OpenPrinterW(wide.data(), &admin, &all)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            return Fail("cannot install the files of printer \"" + args.operands[0] +
                        "\": " + ErrorText(error) + "; nothing was installed");
        }
    } else {
        ClosePrinter(admin);
    }
    return WithPrinterSettings(args.operands[0], [&](SettingContext* ctx, HANDLE) -> int {
        // The set-up creates the printer's work folder first.
        CfgCreateWorkFolderForContext(ctx);
        InstSetFileObserver(ReportFile, nullptr);
        InstSetImportObserver(ReportListed, nullptr);
        // The printer information and stored lists of the model ini, the
        // driver files and working copies, then the default lists as the
        // set-up applies the model's default file.
        InstCopyPrinterInformation(nullptr, 0, 0, ctx);
        const BOOL installed = InstInstallDriverFiles(ctx, 0);
        WCHAR defaultFile[MAX_PATH + 1] = {};
        BOOL imported = TRUE;
        if (installed && CfgGetModelIniDefaultZst(defaultFile, ctx) && defaultFile[0] != 0) {
            CfgMakeAbsoluteInDriverDir(defaultFile, MAX_PATH, ctx);
            imported = InstImportDefaultLists(defaultFile, StgGetLanguageSectionName(ctx), 0, ctx);
            CfgSyncPrinterIniKeys(ctx, kCfgSyncSetDefaultZst, defaultFile);
            std::printf("default file %s\n", U(defaultFile).c_str());
        } else if (installed) {
            std::printf("the model ini names no default file\n");
        }
        InstSetFileObserver(nullptr, nullptr);
        InstSetImportObserver(nullptr, nullptr);
        if (!installed) {
            return Fail("out of memory while installing the driver files");
        }
        std::printf("%d preset%s, %d qualit%s\n", CfgGetPresetCount(ctx),
                    CfgGetPresetCount(ctx) == 1 ? "" : "s", CfgGetQualityCount(ctx),
                    CfgGetQualityCount(ctx) == 1 ? "y" : "ies");
        return imported ? kExitOk : Fail("the default lists could not be imported");
    });
}

} // namespace

const HostVerb kInstallFilesVerb = {
    "install files",
    "NAME",
    1,
    1,
    {},
    "install the driver's files and default presets and qualities",
    "Does for printer NAME what its set-up does with the driver package:\n"
    "copies the files the model ini lists and its default settings file with\n"
    "the preset and quality files that file lists from the driver folder to\n"
    "their places (when missing or older), makes the printer's working copies\n"
    "of them, and registers the default presets (at most 16) and qualities\n"
    "in the printer's lists.  Prints each file copied or up to date and each\n"
    "preset and quality registered or refused, with the reason.  The presets\n"
    "users saved stay in the list, after the default ones.  Only an\n"
    "administrator installs them; anybody else is refused, nothing written.",
    FilesRun};

} // namespace zelp::host
