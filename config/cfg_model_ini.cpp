/*
 * Keeps a registry INI file in the system directory in step with the model and installer INI
 * files, so that each model's section there names its load DLL, resource DLL and version.
 * Refreshing compares the stored entries with their sources and registers again only when one
 * differs. Both refreshing and registering first try the numbered "Models<n>" sections and fall
 * back to the single key in "Models" when the first of those does not list the driver. The calls
 * nest while holding the global mutex, so its scope must let the owning thread enter again. The
 * rest starts the programs listed in the model INI, one after another and within the driver
 * directory, and takes the driver ID from the same INI.
 */
#include "config/cfg_model_ini.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/process.h"
#include "platform/kernel/security.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/text.h"
#include "settings/item_access.h"
#include "settings/vocab_tables.h"

#include <string>

namespace {

// Counts the terminating null, so a key or section name holds at most 32 characters and a longer
// one is cut.
constexpr DWORD kKeyChars = 33;

// "<prefix><n>" as UTF-16.
std::u16string Numbered(const char16_t* prefix, UINT n) {
    std::u16string text = prefix;
    // std::to_string gives only ASCII characters, so widening each one is enough: "Models" and 12
    // become "Models12".
    for (char c : std::to_string(n)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

// The target needs room for MAX_PATH characters including the null; a longer source is cut and a
// null source gives an empty string.
void CopyPath(WCHAR* target, const WCHAR* source) {
    target[0] = 0;
    if (source) {
        lstrcpynW(target, source, static_cast<int>(MAX_PATH));
    }
}

// A text slot of the context's model record, or of the build's record for a
// context without a copy.
const WCHAR* ModelText(SettingContext* ctx, int slot) {
    const ModelSlot* slots = StgModelSlots(ctx);
    if (!slots) {
        slots = StgGetModelTemplate();
    }
    // Never null: a missing record or slot gives an empty string, so callers need only test the
    // first character.
    return slots && slots[slot].text ? slots[slot].text : u"";
}

// Ignores case, so a DLL name that differs only in its letter case does not make an entry stale.
bool Differs(const WCHAR* a, const WCHAR* b) {
    return lstrcmpiW(a, b) != 0;
}

// The key of the installed driver in section "Models<n>" (leading blanks
// skipped); false when the section does not name the driver.
bool ListedModel(SettingContext* ctx, const WCHAR* modelIni, UINT n, WCHAR* key) {
    // The key buffer must hold kKeyChars characters. A value of only blanks counts as not listed,
    // and the false result is what ends the callers' loops over n.
    WCHAR raw[kKeyChars] = {};
    CfgReadIniString(Numbered(u"Models", n).c_str(), CfgGetDriverName(ctx), u"", raw, kKeyChars,
                     modelIni);
    const WCHAR* k = CfgSkipLeadingBlanks(raw);
    lstrcpynW(key, k, static_cast<int>(kKeyChars));
    return key[0] != 0;
}

// An empty value is not written, so a source that lacks it leaves the key in the target INI as it
// was.
void WriteIfSet(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* ini) {
    if (value[0]) {
        CfgWriteIniString(section, key, value, ini);
    }
}

// The global mutex for the length of a registry update.
using RegistryLock = CfgGlobalMutexScope;

// The paths for one pass over the models: the model INI lists the keys and their ResDll, the
// installer INI gives LoadDll32 and Version32, and the registry INI receives the combined entry.
struct ModelPaths {
    WCHAR modelIni[MAX_PATH + 1];
    WCHAR installerIni[MAX_PATH + 1];
    WCHAR registryIni[MAX_PATH + 1];
};

void GetModelPaths(SettingContext* ctx, ModelPaths& p) {
    CopyPath(p.modelIni, CfgGetModelIniPath(ctx));
    CopyPath(p.installerIni, CfgGetInstallerIniPath(ctx));
    CfgMakeModelRegistryIniPath(p.registryIni, MAX_PATH);
}

bool IsReservedDeviceName(const WCHAR* begin, const WCHAR* end) {
    // The part before the first '.' is what Windows compares.
    const WCHAR* stop = begin;
    while (stop < end && *stop != u'.') {
        ++stop;
    }
    std::u16string base(begin, stop);
    // Upper-casing ASCII letters is enough, as the names compared below contain no others.
    for (char16_t& c : base) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    // Blanks before the dot are dropped as well, so "nul .txt" is reduced to "NUL" and matches.
    while (!base.empty() && base.back() == u' ') {
        base.pop_back();
    }
    for (const char16_t* name : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (base == name) {
            return true;
        }
    }
    // Exactly one digit must follow: "com1.exe" is reserved, while "COM10.exe" has a base of five
    // characters and passes.
    return base.size() == 4 &&
           (base.compare(0, 3, u"COM") == 0 || base.compare(0, 3, u"LPT") == 0) &&
           base[3] >= u'0' && base[3] <= u'9';
}

// Runs the entries "<prefix><n>" of [Expand File] in the given directory.
void RunList(SettingContext* ctx, const WCHAR* modelIni, const WCHAR* driverDirectory,
             const char16_t* prefix, UINT count, const WCHAR* currentDirectory) {
    // Bounds the loop, and with it the total time spent waiting, whatever count the INI gives.
    if (count > kCfgExpandFileMaxEntries) {
        count = kCfgExpandFileMaxEntries;
    }
    WorkArea* w = ctx->work;
    for (UINT i = 1; i <= count; ++i) {
        WCHAR entry[MAX_PATH] = {};
        CfgReadIniString(kCfgExpandFileSection, Numbered(prefix, i).c_str(), u"", entry, MAX_PATH,
                         modelIni);
        // Entries are numbered from 1, and a gap in the numbering is passed over without counting
        // as a refusal.
        if (!entry[0]) {
            continue;
        }
        WCHAR program[MAX_PATH] = {};
        if (!CfgResolveDriverProgram(driverDirectory, entry, program, MAX_PATH)) {
            ++w->expandRefused;
            // Only the last refused entry is kept, while the counter covers all of them.
            lstrcpynW(w->expandLastRefused, entry, static_cast<int>(MAX_PATH + 1));
            continue;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process{};
        WCHAR commandLine[1] = {0};
        // The resolved path goes in as the application name, so Windows starts that very file
        // without searching for it or splitting it at blanks. The command line is a writable array
        // because CreateProcessW may modify it.
        if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                            currentDirectory, &startup, &process)) {
            continue; // a program that cannot be started is skipped
        }
        ++w->expandStarted;
        // The set-up holds the global mutex: a program that does not end
        // is left running and reported, never waited on without a bound.
        if (WaitForSingleObject(process.hProcess, kCfgExpandFileWaitMs) != WAIT_OBJECT_0) {
            ++w->expandTimedOut;
        }
        // Closing the handles does not end the process, so one that timed out keeps running; they
        // are closed on both outcomes to avoid leaking them.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace

// Skips spaces only, not tabs, and returns a pointer into the given text. Null passes through, so
// a result of CfgGetModelKey can be handed in unchecked.
const WCHAR* CfgSkipLeadingBlanks(const WCHAR* text) {
    if (!text) {
        return nullptr;
    }
    while (*text == u' ') {
        ++text;
    }
    return text;
}

// The result points into the context's work area and is cleared and read again by the next call,
// so a caller that needs it longer must copy it. Null means that "Models" has no key for the
// driver.
WCHAR* CfgGetModelKey(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return nullptr;
    }
    WCHAR modelIni[MAX_PATH + 1];
    CopyPath(modelIni, CfgGetModelIniPath(ctx));
    WCHAR* key = ctx->work->modelKey;
    key[0] = 0;
    CfgReadIniString(u"Models", CfgGetDriverName(ctx), u"", key, kKeyChars, modelIni);
    return key[0] ? key : nullptr;
}

WCHAR* CfgMakeModelRegistryIniPath(WCHAR* buffer, DWORD capacity) {
    return CfgMakeSystemDirPath(buffer, capacity, kCfgModelRegistryIniName);
}

// FALSE means only that no model key was found, and then the output buffers are not written. With
// a key the answer is TRUE even if the installer INI lacks the values.
BOOL CfgReadInstallerModelDll(WCHAR* loadDll, DWORD loadDllSize, WCHAR* version, DWORD versionSize,
                              SettingContext* ctx) {
    const WCHAR* key = CfgSkipLeadingBlanks(CfgGetModelKey(ctx));
    if (!key || !key[0]) {
        return FALSE;
    }
    WCHAR section[kKeyChars];
    lstrcpynW(section, key, static_cast<int>(kKeyChars));
    WCHAR installerIni[MAX_PATH + 1];
    CopyPath(installerIni, CfgGetInstallerIniPath(ctx));
    CfgReadIniString(section, u"LoadDll32", u"", loadDll, loadDllSize, installerIni);
    CfgReadIniString(section, u"Version32", u"", version, versionSize, installerIni);
    return TRUE;
}

// The stored counterpart of CfgReadInstallerModelDll: the registry INI uses the names LoadDll and
// Version where the installer INI has LoadDll32 and Version32. As there, the outputs stay
// unwritten when it returns FALSE.
BOOL CfgReadModelRegistryEntry(WCHAR* loadDll, DWORD loadDllSize, WCHAR* resDll, DWORD resDllSize,
                               WCHAR* version, DWORD versionSize, const WCHAR* registryIni,
                               SettingContext* ctx) {
    const WCHAR* key = CfgSkipLeadingBlanks(CfgGetModelKey(ctx));
    if (!key || !key[0] || !registryIni) {
        return FALSE;
    }
    WCHAR section[kKeyChars];
    lstrcpynW(section, key, static_cast<int>(kKeyChars));
    CfgReadIniString(section, u"LoadDll", u"", loadDll, loadDllSize, registryIni);
    CfgReadIniString(section, u"ResDll", u"", resDll, resDllSize, registryIni);
    CfgReadIniString(section, u"Version", u"", version, versionSize, registryIni);
    return TRUE;
}

BOOL CfgRegisterAllModelDlls(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    RegistryLock lock(ctx);
    ModelPaths p;
    GetModelPaths(ctx, p);
    const WCHAR* registered = ModelText(ctx, kModelSlotRegisteredResDll);
    // The sections must be numbered without a gap: with Models1, Models2 and Models4 the loop ends
    // at 3 and never reads the fourth. TRUE means that at least one model was listed.
    for (UINT n = 1;; ++n) {
        WCHAR key[kKeyChars];
        if (!ListedModel(ctx, p.modelIni, n, key)) {
            return n == 1 ? FALSE : TRUE;
        }
        // Without a registered resource DLL in the model record nothing is written, but the loop
        // goes on, because the result still has to tell whether the driver is listed.
        if (!registered[0]) {
            continue;
        }
        WCHAR loadDll[MAX_PATH] = {}, version[MAX_PATH] = {}, resDll[MAX_PATH] = {};
        CfgReadIniString(key, u"LoadDll32", u"", loadDll, MAX_PATH, p.installerIni);
        CfgReadIniString(key, u"Version32", u"", version, MAX_PATH, p.installerIni);
        CfgReadIniString(key, u"ResDll", u"", resDll, MAX_PATH, p.modelIni);
        WriteIfSet(key, u"LoadDll", loadDll, p.registryIni);
        WriteIfSet(key, u"ResDll", resDll, p.registryIni);
        WriteIfSet(key, u"Version", version, p.registryIni);
    }
}

BOOL CfgRegisterModelDlls(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    RegistryLock lock(ctx);
    // The single key below serves only a driver that the numbered sections do not list.
    if (CfgRegisterAllModelDlls(ctx)) {
        return TRUE;
    }
    const WCHAR* found = CfgSkipLeadingBlanks(CfgGetModelKey(ctx));
    if (!found || !found[0]) {
        return FALSE;
    }
    WCHAR key[kKeyChars];
    // The copy is needed because CfgReadInstallerModelDll calls CfgGetModelKey again, which clears
    // the buffer that "found" points into.
    lstrcpynW(key, found, static_cast<int>(kKeyChars));
    const WCHAR* registered = ModelText(ctx, kModelSlotRegisteredResDll);
    if (!registered[0]) {
        return TRUE;
    }
    WCHAR loadDll[MAX_PATH] = {}, version[MAX_PATH] = {};
    // The result can be ignored: the arrays start out empty, and WriteIfSet skips whatever was not
    // filled.
    CfgReadInstallerModelDll(loadDll, MAX_PATH, version, MAX_PATH, ctx);
    WCHAR registryIni[MAX_PATH + 1];
    CfgMakeModelRegistryIniPath(registryIni, MAX_PATH);
    WriteIfSet(key, u"LoadDll", loadDll, registryIni);
    // On this path the resource DLL comes from the model record, not from the model INI as it does
    // for listed models.
    WriteIfSet(key, u"ResDll", registered, registryIni);
    WriteIfSet(key, u"Version", version, registryIni);
    return TRUE;
}

BOOL CfgRefreshAllModelDlls(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    RegistryLock lock(ctx);
    ModelPaths p;
    GetModelPaths(ctx, p);
    bool stale = false;
    UINT n = 1;
    for (;; ++n) {
        WCHAR key[kKeyChars];
        if (!ListedModel(ctx, p.modelIni, n, key)) {
            break;
        }
        WCHAR loadDll32[MAX_PATH] = {}, version32[MAX_PATH] = {}, resDllModel[MAX_PATH] = {};
        WCHAR loadDll[MAX_PATH] = {}, resDll[MAX_PATH] = {}, version[MAX_PATH] = {};
        CfgReadIniString(key, u"LoadDll32", u"", loadDll32, MAX_PATH, p.installerIni);
        CfgReadIniString(key, u"Version32", u"", version32, MAX_PATH, p.installerIni);
        CfgReadIniString(key, u"ResDll", u"", resDllModel, MAX_PATH, p.modelIni);
        CfgReadIniString(key, u"LoadDll", u"", loadDll, MAX_PATH, p.registryIni);
        CfgReadIniString(key, u"ResDll", u"", resDll, MAX_PATH, p.registryIni);
        CfgReadIniString(key, u"Version", u"", version, MAX_PATH, p.registryIni);
        // An entry not yet in the registry INI reads as empty, so it differs from any source value
        // that is set and gets registered.
        if (Differs(loadDll32, loadDll) || Differs(resDllModel, resDll) ||
            Differs(version32, version)) {
            stale = true;
        }
    }
    // The loop ended at the first number, so the driver is not listed; FALSE sends
    // CfgRefreshModelRegistry on to the single key.
    if (n == 1) {
        return FALSE;
    }
    // One stale model is enough to register all the listed ones again. The TRUE that follows says
    // that models were listed, not that the writing succeeded.
    if (stale) {
        CfgRegisterModelDlls(ctx);
    }
    return TRUE;
}

BOOL CfgRefreshModelRegistry(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    RegistryLock lock(ctx);
    if (CfgRefreshAllModelDlls(ctx)) {
        return TRUE;
    }
    const WCHAR* key = CfgSkipLeadingBlanks(CfgGetModelKey(ctx));
    // Only the presence of a key is tested; the two readers below fetch it again for themselves.
    if (!key || !key[0]) {
        return FALSE;
    }
    const WCHAR* registered = ModelText(ctx, kModelSlotRegisteredResDll);
    if (!registered[0]) {
        return TRUE;
    }
    WCHAR loadDll32[MAX_PATH] = {}, version32[MAX_PATH] = {};
    WCHAR loadDll[MAX_PATH] = {}, resDll[MAX_PATH] = {}, version[MAX_PATH] = {};
    WCHAR registryIni[MAX_PATH + 1];
    CfgMakeModelRegistryIniPath(registryIni, MAX_PATH);
    // Both sides are read into arrays that start empty, so a value missing on both sides compares
    // as equal.
    CfgReadInstallerModelDll(loadDll32, MAX_PATH, version32, MAX_PATH, ctx);
    CfgReadModelRegistryEntry(loadDll, MAX_PATH, resDll, MAX_PATH, version, MAX_PATH, registryIni,
                              ctx);
    if (Differs(loadDll32, loadDll) || Differs(registered, resDll) || Differs(version32, version)) {
        CfgRegisterModelDlls(ctx);
    }
    return TRUE;
}

// Builds the full path one component at a time from the driver directory and checks each before
// adding the next. On refusal the path is left empty, provided there is a buffer at all.
BOOL CfgResolveDriverProgram(const WCHAR* driverDirectory, const WCHAR* entry, WCHAR* path,
                             DWORD capacity) {
    if (!path || capacity == 0) {
        return FALSE;
    }
    path[0] = 0;
    if (!driverDirectory || !driverDirectory[0] || !entry || !entry[0]) {
        return FALSE;
    }
    for (const WCHAR* c = entry; *c; ++c) {
        // Refusing the colon keeps out drive letters and stream names. Refusing the slash leaves
        // the backslash as the only separator the loop below has to split at.
        if (*c < 0x20 || *c == u':' || *c == u'*' || *c == u'?' || *c == u'"' || *c == u'<' ||
            *c == u'>' || *c == u'|' || *c == u'/') {
            return FALSE;
        }
    }
    std::u16string full = driverDirectory;
    if (full.back() != u'\\') {
        full.push_back(u'\\');
    }
    const WCHAR* component = entry;
    for (;;) {
        const WCHAR* end = component;
        while (*end && *end != u'\\') {
            ++end;
        }
        // Empty components (a leading, doubled or trailing backslash), "."
        // and "..", and names that Windows would trim or read as a device.
        if (end == component || end[-1] == u'.' || end[-1] == u' ' ||
            IsReservedDeviceName(component, end)) {
            return FALSE;
        }
        full.append(component, end);
        // Room is kept for the null: with a capacity of 260 the longest path accepted has 259
        // characters. A larger buffer does not raise the MAX_PATH limit.
        if (full.size() >= capacity || full.size() >= MAX_PATH) {
            return FALSE;
        }
        // Tested after each component, so a link among the entry's directories is caught as well
        // as one at its end.
        if (zelp::platform::IsLinkW(full.c_str())) {
            return FALSE;
        }
        if (!*end) {
            break;
        }
        // After a trailing backslash the next component is empty, and the next turn refuses it.
        full.push_back(u'\\');
        component = end + 1;
    }
    // The entry must name something that exists and is not a directory.
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FALSE;
    }
    lstrcpynW(path, full.c_str(), static_cast<int>(capacity));
    return TRUE;
}

void CfgRunExpandFilePrograms(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return;
    }
    WCHAR modelIni[MAX_PATH + 1];
    CopyPath(modelIni, CfgGetModelIniPath(ctx));
    UINT systemCount = CfgReadIniInt(kCfgExpandFileSection, u"SystemDirfiles", 0, modelIni);
    UINT driverCount = CfgReadIniInt(kCfgExpandFileSection, u"DriverDirfiles", 0, modelIni);
    // Cleared before the early return below, so the counters describe this call even when it has
    // nothing to run.
    ctx->work->expandStarted = 0;
    ctx->work->expandRefused = 0;
    ctx->work->expandLastRefused[0] = 0;
    // A negative count reads as a huge one: nothing to run.
    if (static_cast<INT>(systemCount) < 0) {
        systemCount = 0;
    }
    if (static_cast<INT>(driverCount) < 0) {
        driverCount = 0;
    }
    if (systemCount == 0 && driverCount == 0) {
        return;
    }
    WCHAR driverDirectory[MAX_PATH + 1];
    CopyPath(driverDirectory, CfgGetDriverDirectory(ctx));
    WCHAR systemDirectory[MAX_PATH + 1] = {};
    CfgGetSystemDirectory(systemDirectory, MAX_PATH, ctx);
    // Both lists look up their programs in the driver directory; the prefix and the current
    // directory given to the programs are what differ.
    RunList(ctx, modelIni, driverDirectory, u"SystemDir", systemCount, systemDirectory);
    RunList(ctx, modelIni, driverDirectory, u"DriverDir", driverCount, driverDirectory);
}

void StgSetDriverIdFromModelIni(SettingContext* ctx) {
    const WCHAR* path = CfgGetModelIniPath(ctx);
    // Accepts only a drive letter, a colon and a backslash, so a relative or network path gives ID
    // 0. The tests run left to right and stop at the first mismatch, so a short string is not read
    // past its null.
    const bool absolute =
        path != nullptr &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
        path[1] == u':' && path[2] == u'\\';
    LONG_PTR id = 0;
    if (absolute) {
        id = CfgReadIniInt(CfgGetDriverName(ctx), u"DriverID", 0, path);
    }
    // Written in every case, so an ID left from before is replaced by 0 when none can be read.
    StgSetItem(ctx, SettingItem::zdmDriverID, id);
}
