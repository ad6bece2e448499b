#include "platform/kernel/known_folders.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/security.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using zelp::platform::Facts;
using zelp::platform::MapPath;

namespace {

// ---- built-in modules --------------------------------------------------------

struct BuiltinModule {
    std::u16string name;
    std::vector<std::pair<std::string, FARPROC>> exports;
};

std::mutex& ModulesLock() {
    static std::mutex* m = new std::mutex; // outlives the libraries unloaded at exit
    return *m;
}

// Modules are never removed, so their addresses serve as handles.  The list
// is never destroyed: a library unloaded after the program's static
// destructors still frees its modules through it.
std::vector<std::unique_ptr<BuiltinModule>>& Modules() {
    static auto* modules = new std::vector<std::unique_ptr<BuiltinModule>>;
    return *modules;
}

std::u16string LeafName(std::u16string_view nameOrPath) {
    size_t slash = nameOrPath.find_last_of(u"\\/");
    std::u16string leaf(slash == std::u16string_view::npos ? nameOrPath
                                                           : nameOrPath.substr(slash + 1));
    if (leaf.find(u'.') == std::u16string::npos) {
        leaf += u".dll";
    }
    return leaf;
}

// Through void (*)(), the type the compiler accepts between function types.
template <typename Fn> FARPROC AsProc(Fn fn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

void RegisterSystemModules();

// ---- folders -----------------------------------------------------------------

std::u16string ProfileFolder() {
    return u"C:\\Users\\" + Facts().userName;
}

bool EnsureHostFolder(const std::u16string& winPath) {
    std::string host;
    if (!MapPath(winPath, host)) {
        return false;
    }
    const std::string& root = zelp::platform::MachineRoot();
    // The drive folder exists with the machine; the folders below it are made.
    for (size_t i = root.size() + 3; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '/') {
            // Each folder is made through its parent opened beneath the root.
            zelp::platform::BeneathName name(host.substr(0, i));
            if (!name.ok() || (mkdirat(name.dir(), name.leaf(), 0755) != 0 && errno != EEXIST)) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return false;
            }
        }
    }
    return true;
}

bool HostFolderExists(const std::u16string& winPath) {
    std::string host;
    struct stat st {};
    return MapPath(winPath, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's folders exist once the profile is used.
void EnsureProfile() {
    std::u16string p = ProfileFolder();
    for (const char16_t* sub :
         {u"\\AppData\\Local", u"\\AppData\\LocalLow", u"\\AppData\\Roaming", u"\\Documents"}) {
        EnsureHostFolder(p + sub);
    }
}

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The Windows path of a known folder; false when it is not one this machine knows.
bool KnownFolder(const GUID& id, std::u16string& out, bool& perUser) {
    perUser = true;
    std::u16string p = ProfileFolder();
    if (SameGuid(id, FOLDERID_LocalAppDataLow)) {
        out = p + u"\\AppData\\LocalLow";
    } else if (SameGuid(id, FOLDERID_LocalAppData)) {
        out = p + u"\\AppData\\Local";
    } else if (SameGuid(id, FOLDERID_RoamingAppData)) {
        out = p + u"\\AppData\\Roaming";
    } else if (SameGuid(id, FOLDERID_Documents)) {
        out = p + u"\\Documents";
    } else if (SameGuid(id, FOLDERID_Profile)) {
        out = p;
    } else {
        perUser = false;
        if (SameGuid(id, FOLDERID_ProgramData)) {
            out = u"C:\\ProgramData";
        } else if (SameGuid(id, FOLDERID_Windows)) {
            out = u"C:\\Windows";
        } else if (SameGuid(id, FOLDERID_System)) {
            out = u"C:\\Windows\\system32";
        } else {
            return false;
        }
    }
    return true;
}

bool ValidToken(HANDLE token) {
    return token == nullptr || zelp::platform::IsTokenHandle(token) ||
           token == reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

// Resolves a folder and makes sure it exists (per-user folders are created
// with the profile, shared ones only on request).
HRESULT ResolveFolder(const GUID& id, DWORD flags, HANDLE token, std::u16string& out) {
    if (!ValidToken(token)) {
        return E_INVALIDARG;
    }
    bool perUser = false;
    if (!KnownFolder(id, out, perUser)) {
        return E_INVALIDARG;
    }
    if (perUser) {
        EnsureProfile();
    }
    if (flags & KF_FLAG_CREATE) {
        if (!EnsureHostFolder(out)) {
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        }
    } else if (!(flags & KF_FLAG_DONT_VERIFY) && !HostFolderExists(out)) {
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    return S_OK;
}

} // namespace

extern "C" {

LPVOID CoTaskMemAlloc(SIZE_T size) {
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID block) {
    std::free(block);
}

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) {
    if (!path) {
        return E_INVALIDARG;
    }
    *path = nullptr;
    std::u16string folder;
    HRESULT hr = ResolveFolder(id, flags, token, folder);
    if (FAILED(hr)) {
        return hr;
    }
    auto* out = static_cast<PWSTR>(CoTaskMemAlloc((folder.size() + 1) * sizeof(WCHAR)));
    if (!out) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(out, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    *path = out;
    return S_OK;
}

HRESULT SHGetFolderPathW(HWND /*owner*/, int csidl, HANDLE token, DWORD /*flags*/, LPWSTR path) {
    if (!path) {
        return E_INVALIDARG;
    }
    path[0] = 0;
    const GUID* id = nullptr;
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL:
        id = &FOLDERID_Documents;
        break;
    case CSIDL_APPDATA:
        id = &FOLDERID_RoamingAppData;
        break;
    case CSIDL_LOCAL_APPDATA:
        id = &FOLDERID_LocalAppData;
        break;
    case CSIDL_COMMON_APPDATA:
        id = &FOLDERID_ProgramData;
        break;
    case CSIDL_WINDOWS:
        id = &FOLDERID_Windows;
        break;
    case CSIDL_SYSTEM:
        id = &FOLDERID_System;
        break;
    case CSIDL_PROFILE:
        id = &FOLDERID_Profile;
        break;
    default:
        return E_INVALIDARG;
    }
    std::u16string folder;
    HRESULT hr =
        ResolveFolder(*id, (csidl & CSIDL_FLAG_CREATE) ? KF_FLAG_CREATE : 0, token, folder);
    if (FAILED(hr)) {
        return hr;
    }
    if (folder.size() >= MAX_PATH) {
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(path, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR dir, LPDWORD size) {
    if (!size || !token || !zelp::platform::IsTokenHandle(token)) {
        SetLastError(!size ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    EnsureProfile();
    std::u16string p = ProfileFolder();
    DWORD need = static_cast<DWORD>(p.size() + 1);
    if (!dir || *size < need) {
        *size = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(dir, p.c_str(), need * sizeof(WCHAR));
    *size = need;
    return TRUE;
}

} // extern "C"

namespace zelp::platform {

void RegisterBuiltinModule(std::u16string_view name, std::initializer_list<BuiltinExport> exports) {
    std::lock_guard<std::mutex> lock(ModulesLock());
    std::u16string leaf = LeafName(name);
    BuiltinModule* target = nullptr;
    for (auto& m : Modules()) {
        if (EqualNoCase(m->name, leaf)) {
            target = m.get();
        }
    }
    if (!target) {
        Modules().push_back(std::make_unique<BuiltinModule>());
        target = Modules().back().get();
        target->name = leaf;
    }
    target->exports.clear();
    for (const BuiltinExport& e : exports) {
        target->exports.emplace_back(e.name, e.address);
    }
}

HMODULE FindBuiltinModule(std::u16string_view nameOrPath) {
    RegisterSystemModules();
    std::u16string leaf = LeafName(nameOrPath);
    std::lock_guard<std::mutex> lock(ModulesLock());
    for (auto& m : Modules()) {
        if (EqualNoCase(m->name, leaf)) {
            return reinterpret_cast<HMODULE>(m.get());
        }
    }
    return nullptr;
}

bool IsBuiltinModule(HMODULE module) {
    std::lock_guard<std::mutex> lock(ModulesLock());
    for (auto& m : Modules()) {
        if (reinterpret_cast<HMODULE>(m.get()) == module) {
            return true;
        }
    }
    return false;
}

FARPROC FindBuiltinExport(HMODULE module, const char* name) {
    if (!module || !name) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(ModulesLock());
    for (auto& m : Modules()) {
        if (reinterpret_cast<HMODULE>(m.get()) != module) {
            continue;
        }
        for (auto& e : m->exports) {
            if (e.first == name) {
                return e.second;
            }
        }
    }
    return nullptr;
}

} // namespace zelp::platform

namespace {

void RegisterSystemModules() {
    static std::once_flag once;
    std::call_once(once, [] {
        using zelp::platform::RegisterBuiltinModule;
        RegisterBuiltinModule(u"shell32.dll",
                              {{"SHGetKnownFolderPath", AsProc(&SHGetKnownFolderPath)},
                               {"SHGetFolderPathW", AsProc(&SHGetFolderPathW)}});
        RegisterBuiltinModule(u"ole32.dll", {{"CoTaskMemAlloc", AsProc(&CoTaskMemAlloc)},
                                             {"CoTaskMemFree", AsProc(&CoTaskMemFree)}});
        RegisterBuiltinModule(u"UserEnv.dll",
                              {{"GetUserProfileDirectoryW", AsProc(&GetUserProfileDirectoryW)}});
    });
}

} // namespace
