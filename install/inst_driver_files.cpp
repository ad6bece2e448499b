// Driver files and the default settings file of the model ini.
#include "install/inst_driver_files.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_section.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "install/inst_default_lists.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text.h"
#include "settings/context_open.h"
#include "settings/neighbour_services.h"

#include <memory>
#include <new>
#include <string>

namespace {

constexpr DWORD kPathChars = MAX_PATH;
constexpr UINT kMissingCount = 0xFFFF;
constexpr UINT kMaxListed = 65534;
constexpr DWORD kSectionChars = 30720;
constexpr INT kCopyWhenChanged = 2;
constexpr INT kCompareNewer = 1;

thread_local InstFileObserver gObserver = nullptr;
thread_local void* gObserverUser = nullptr;

void Tell(const WCHAR* path, INT outcome) {
    if (gObserver != nullptr) {
        gObserver(gObserverUser, path, outcome);
    }
}

INT Outcome(INT copied) {
    return copied == kCfgCopyDone     ? kInstFileCopied
           : copied == kCfgCopyFailed ? kInstFileFailed
                                      : kInstFileUpToDate;
}

std::u16string Number(unsigned value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool IsAbsolute(const WCHAR* path) {
    return path != nullptr && path[0] != 0 && path[1] == u':';
}

// A file named by the model ini: installed there when the name is absolute,
// else the file of the driver directory.
void Resolve(WCHAR* path, SettingContext* ctx) {
    if (IsAbsolute(path)) {
        Tell(path, Outcome(CfgInstallDriverFile(path, nullptr, kCopyWhenChanged, ctx)));
    } else if (path[0] != 0) {
        const std::u16string name = path;
        const std::u16string full = std::u16string(CfgGetDriverDirectory(ctx)) + name;
        if (full.size() < kPathChars) {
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
    if (GetPrivateProfileSectionW(from.c_str(), buffer, kSectionChars, master) != 0 &&
        buffer[0] != 0) {
        WritePrivateProfileSectionW(name.c_str(), buffer, file);
    }
}

bool SpreadList(const WCHAR* defaultFile, const WCHAR* language, const char16_t* countKey,
                const char16_t* key, bool rules, SettingContext* ctx, WCHAR* buffer) {
    WCHAR master[kPathChars + 1] = {};
    const std::u16string masterKey = std::u16string(key) + u"0";
    // The list is read once, however long it claims to be.
    const CfgIniSection listing(language, defaultFile);
    listing.ReadString(masterKey.c_str(), u"", master, kPathChars);
    if (master[0] == 0) {
        return true;
    }
    Resolve(master, ctx);
    const UINT count = listing.ReadInt(countKey, 0);
    for (UINT i = 1; i <= count && i <= kMaxListed && count != kMissingCount; ++i) {
        WCHAR file[kPathChars + 1] = {};
        const std::u16string entry = key + Number(i);
        if (listing.ReadString(entry.c_str(), u"", file, kPathChars) == 0 ||
            !CfgExpandSettingsFilePath(file, kPathChars, ctx)) {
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
    gObserver = observer;
    gObserverUser = user;
}

BOOL InstResolveModelIni(WCHAR* output, SettingContext* ctx) {
    output[0] = 0;
    const WCHAR* name = CfgModelText(ctx, kModelSlotModelIni);
    if (name == nullptr || name[0] == 0 || lstrlenW(name) >= static_cast<INT>(kPathChars)) {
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
    const UINT count = listing.ReadInt(u"NumInstallfiles", kMissingCount);
    if (count == kMissingCount || count == 0) {
        return TRUE;
    }
    for (UINT i = 1; i <= count && i <= kMaxListed; ++i) {
        WCHAR file[kPathChars + 1] = {};
        const std::u16string key = u"Installfiles" + Number(i);
        if (listing.ReadString(key.c_str(), u"", file, kPathChars) == 0 || file[0] == 0) {
            continue;
        }
        if (!CfgExpandPathPrefixes(file, kPathChars, ctx) || file[0] == 0) {
            Tell(file, kInstFileUnusable);
            continue;
        }
        Tell(file,
             Outcome(CfgInstallDriverFileEx(file, nullptr, kCopyWhenChanged, ctx, kCompareNewer)));
    }
    return TRUE;
}

BOOL InstSpreadDefaultFileSections(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kSectionChars + 2]);
    if (!buffer) {
        return FALSE;
    }
    WCHAR model[kPathChars + 1] = {};
    const std::u16string name = CfgModelText(ctx, kModelSlotModelIni);
    const std::u16string path =
        IsAbsolute(name.c_str()) ? name : std::u16string(CfgGetDriverDirectory(ctx)) + name;
    if (path.size() >= kPathChars) {
        return TRUE;
    }
    lstrcpyW(model, path.c_str());
    const WCHAR* language = StgGetLanguageSectionName(ctx);
    WCHAR defaultFile[kPathChars + 1] = {};
    CfgReadIniString(language, u"DefaultZst", u"", defaultFile, kPathChars, model);
    if (defaultFile[0] == 0) {
        return TRUE;
    }
    if (!IsAbsolute(defaultFile)) {
        const std::u16string full = std::u16string(CfgGetDriverDirectory(ctx)) + defaultFile;
        if (full.size() >= kPathChars) {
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
    WCHAR model[kPathChars + 1] = {};
    if (!InstResolveModelIni(model, ctx)) {
        return TRUE;
    }
    const WCHAR* language = StgGetLanguageSectionName(ctx);
    InstInstallListedFiles(model, language, ctx);
    WCHAR defaultFile[kPathChars + 1] = {};
    CfgReadIniString(language, u"DefaultZst", u"", defaultFile, kPathChars, model);
    Resolve(defaultFile, ctx);
    if (defaultFile[0] != 0) {
        InstImportDefaultPresets(defaultFile, language, flags | kInstImportInstall, ctx, 0,
                                 nullptr);
        InstImportDefaultQualities(defaultFile, language, flags | kInstImportInstall, ctx);
    }
    return TRUE;
}
