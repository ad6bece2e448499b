// Driver files and the default settings file of the model ini.
#include "install/inst_driver_files.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_section.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "install/inst_default_lists.h"
#include "install/inst_text.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/neighbour_services.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr DWORD kMasterSectionChars = 30720;
constexpr INT kCompareNewer = 1;

thread_local InstFileObserver gFileObserver = nullptr;
thread_local void* gFileObserverUser = nullptr;

void Tell(const WCHAR* path, INT outcome) {
    if (gFileObserver != nullptr) {
        gFileObserver(gFileObserverUser, path, outcome);
    }
}

INT Outcome(INT copied) {
    return copied == kCfgCopyDone     ? kInstFileCopied
           : copied == kCfgCopyFailed ? kInstFileFailed
                                      : kInstFileUpToDate;
}

// A file named by the model ini: installed there when the name is absolute,
// else the file of the driver directory.
void Resolve(WCHAR* path, SettingContext* ctx) {
    if (InstIsDrivePath(path)) {
        Tell(path, Outcome(CfgInstallDriverFile(path, nullptr, kCfgCopyWhenChanged, ctx)));
    } else if (path[0] != 0) {
        const std::u16string name = path;
        const std::u16string full = std::u16string(CfgGetDriverDirectory(ctx)) + name;
        if (full.size() < MAX_PATH) {
            lstrcpyW(path, full.c_str());
        } else {
            path[0] = 0;
        }
    }
}

// Copies the master's section "<name><leaf of file>" into section [name] of
// the file.
void Spread(const WCHAR* master, const WCHAR* file, const std::u16string& name, WCHAR* buffer) {
    const std::u16string from = name + CfgFindFileName(file);
    buffer[0] = 0;
    buffer[1] = 0;
    if (GetPrivateProfileSectionW(from.c_str(), buffer, kMasterSectionChars, master) != 0 &&
        buffer[0] != 0) {
        WritePrivateProfileSectionW(name.c_str(), buffer, file);
    }
}

bool SpreadList(const WCHAR* defaultFile, const WCHAR* language, const char16_t* countKey,
                const char16_t* key, bool rules, SettingContext* ctx, WCHAR* buffer) {
    WCHAR master[MAX_PATH + 1] = {};
    const std::u16string masterKey = std::u16string(key) + u"0";
    // The list is read once, however long it claims to be.
    const CfgIniSection listing(language, defaultFile);
    listing.ReadString(masterKey.c_str(), u"", master, MAX_PATH);
    if (master[0] == 0) {
        return true;
    }
    Resolve(master, ctx);
    const UINT count = listing.ReadInt(countKey, 0);
    for (UINT i = 1; i <= count && i <= kInstMaxListed && count != kInstMissingCount; ++i) {
        WCHAR file[MAX_PATH + 1] = {};
        const std::u16string entry = key + InstDecimalText(i);
        if (listing.ReadString(entry.c_str(), u"", file, MAX_PATH) == 0 ||
            !CfgExpandSettingsFilePath(file, MAX_PATH, ctx)) {
            continue;
        }
        if (rules) {
            Spread(master, file, u"condition", buffer);
            Spread(master, file, u"disable", buffer);
        }
        Spread(master, file, language, buffer);
    }
    return true;
}

} // namespace

void InstReportFile(const WCHAR* path, INT copyResult) {
    Tell(path, Outcome(copyResult));
}

void InstSetFileObserver(InstFileObserver observer, void* user) {
    gFileObserver = observer;
    gFileObserverUser = user;
}

BOOL InstResolveModelIni(WCHAR* output, SettingContext* ctx) {
    output[0] = 0;
    const WCHAR* name = CfgModelText(ctx, kModelSlotModelIni);
    if (name == nullptr || name[0] == 0 || lstrlenW(name) >= static_cast<INT>(MAX_PATH)) {
        return FALSE;
    }
    lstrcpyW(output, name);
    Resolve(output, ctx);
    return output[0] != 0 ? TRUE : FALSE;
}

BOOL InstInstallListedFiles(const WCHAR* iniPath, const WCHAR* section, SettingContext* ctx) {
    if (iniPath == nullptr || section == nullptr || ctx == nullptr) {
        return TRUE;
    }
    const CfgIniSection listing(section, iniPath);
    const UINT count = listing.ReadInt(u"NumInstallfiles", kInstMissingCount);
    if (count == kInstMissingCount || count == 0) {
        return TRUE;
    }
    for (UINT i = 1; i <= count && i <= kInstMaxListed; ++i) {
        WCHAR file[MAX_PATH + 1] = {};
        const std::u16string key = u"Installfiles" + InstDecimalText(i);
        if (listing.ReadString(key.c_str(), u"", file, MAX_PATH) == 0 || file[0] == 0) {
            continue;
        }
        if (!CfgExpandPathPrefixes(file, MAX_PATH, ctx) || file[0] == 0) {
            Tell(file, kInstFileUnusable);
            continue;
        }
        Tell(file, Outcome(CfgInstallDriverFileEx(file, nullptr, kCfgCopyWhenChanged, ctx,
                                                  kCompareNewer)));
    }
    return TRUE;
}

BOOL InstSpreadDefaultFileSections(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kMasterSectionChars + 2]);
    if (!buffer) {
        return FALSE;
    }
    WCHAR model[MAX_PATH + 1] = {};
    const std::u16string name = CfgModelText(ctx, kModelSlotModelIni);
    const std::u16string path =
        InstIsDrivePath(name.c_str()) ? name : std::u16string(CfgGetDriverDirectory(ctx)) + name;
    if (path.size() >= MAX_PATH) {
        return TRUE;
    }
    lstrcpyW(model, path.c_str());
    const WCHAR* language = CfgGetLanguageSection(ctx);
    WCHAR defaultFile[MAX_PATH + 1] = {};
    CfgReadIniString(language, u"DefaultZst", u"", defaultFile, MAX_PATH, model);
    if (defaultFile[0] == 0) {
        return TRUE;
    }
    if (!InstIsDrivePath(defaultFile)) {
        const std::u16string full = std::u16string(CfgGetDriverDirectory(ctx)) + defaultFile;
        if (full.size() >= MAX_PATH) {
            return TRUE;
        }
        lstrcpyW(defaultFile, full.c_str());
    }
    SpreadList(defaultFile, language, u"NumDeficonfiles", u"Deficonfiles", true, ctx, buffer.get());
    SpreadList(defaultFile, language, u"NumDefqualityfiles", u"Defqualityfiles", false, ctx,
               buffer.get());
    return TRUE;
}

BOOL InstInstallDriverFiles(SettingContext* ctx, DWORD flags) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (!InstSpreadDefaultFileSections(ctx)) {
        return FALSE;
    }
    WCHAR model[MAX_PATH + 1] = {};
    if (!InstResolveModelIni(model, ctx)) {
        return TRUE;
    }
    const WCHAR* language = CfgGetLanguageSection(ctx);
    InstInstallListedFiles(model, language, ctx);
    WCHAR defaultFile[MAX_PATH + 1] = {};
    CfgReadIniString(language, u"DefaultZst", u"", defaultFile, MAX_PATH, model);
    Resolve(defaultFile, ctx);
    if (defaultFile[0] != 0) {
        InstImportDefaultPresets(defaultFile, language, flags | kInstImportInstall, ctx, 0,
                                 nullptr);
        InstImportDefaultQualities(defaultFile, language, flags | kInstImportInstall, ctx);
    }
    return TRUE;
}
