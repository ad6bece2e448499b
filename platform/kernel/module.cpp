/*
 * Implements the Windows module calls on top of the Linux dynamic loader. A load turns the name
 * into candidate paths, maps them to host files and then either opens the object with dlopen or
 * maps its bytes with mmap. The result is recorded in gModules under its handle value, and
 * gRegistered adds Windows paths for objects loaded by other means. Later calls start from the
 * handle, look in these maps first and fall back to asking the loader by address. FreeLibrary
 * gives back one reference at a time and drops the record with the last.
 */
#include "platform/kernel/module.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/known_folders.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module_layout.h"
#include "platform/kernel/security.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelp::platform {
namespace {

// One loaded module, in one of two forms: a library has dl set and image null, while a mapped data
// file or resource module has image and imageSize set and dl null. Code elsewhere tells the two
// apart by testing these pointers.
struct ModuleRecord {
    void* dl = nullptr; // dlopen handle; null for data files
    void* image = nullptr;
    size_t imageSize = 0;
    int refs = 0;
    std::u16string winPath;
    std::string hostPath;
    // The resource table's check, made once while the image stays mapped.
    bool resourcesChecked = false;
    bool resourcesSound = false;
};

// Guards both maps and the records in them. It is not recursive, so helpers that lock it, such as
// PathOfBase and FindByName, must be called without it. The dlopen and dlclose calls also run
// outside it, because they can run a library's constructors and destructors, which may call back
// into this layer.
std::mutex gModuleLock;
// Keyed by handle value: the load address of a library, the mapping address of a resource module,
// or the mapping address with its low bit set for a data file.
std::map<std::uintptr_t, ModuleRecord> gModules;
std::map<std::uintptr_t, std::u16string> gRegistered;

std::uintptr_t Key(HMODULE m) {
    return reinterpret_cast<std::uintptr_t>(m);
}
HMODULE ToModule(std::uintptr_t base) {
    return reinterpret_cast<HMODULE>(base);
}

// The load address of the object that contains address (0 when none).
std::uintptr_t BaseOf(const void* address, std::string* file = nullptr) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase) {
        return 0;
    }
    if (file && info.dli_fname) {
        *file = info.dli_fname;
    }
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

std::uintptr_t BaseOfHandle(void* dl) {
    // l_ld points at the object's dynamic section, which lies inside the object, so BaseOf turns
    // it into the same base that dladdr gives for any other address there. l_addr would not do, as
    // it is a relocation offset and is 0 for an executable linked at a fixed address.
    link_map* map = nullptr;
    if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        return 0;
    }
    return BaseOf(map->l_ld);
}

std::uintptr_t ExecutableBase() {
    // A null name opens the main program itself. The handle is needed just for the lookup, and
    // closing it does not unload the program.
    void* self = dlopen(nullptr, RTLD_NOW);
    std::uintptr_t base = BaseOfHandle(self);
    if (self) {
        dlclose(self);
    }
    return base;
}

std::u16string LeafOf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// A bare module name gets ".dll" when it has no extension; a trailing dot
// means "no extension" and is dropped.
std::u16string WithExtension(std::u16string name) {
    // For example "foo" becomes "foo.dll", "foo." becomes "foo", and "foo.drv" stays as it is.
    if (!name.empty() && name.back() == u'.') {
        name.pop_back();
    } else if (LeafOf(name).find(u'.') == std::u16string::npos) {
        name += u".dll";
    }
    return name;
}

std::u16string FullPath(std::u16string_view path) {
    std::u16string p(path);
    WCHAR buffer[1024];
    DWORD n = GetFullPathNameW(p.c_str(), 1024, buffer, nullptr);
    // A result of 1024 or more means the path did not fit the buffer; then, as on failure, the
    // path is used as it was given.
    return n > 0 && n < 1024 ? std::u16string(buffer, n) : p;
}

// The Windows path of a loaded object (see GetModuleFileNameW).
bool PathOfBase(std::uintptr_t base, std::u16string& out) {
    {
        std::lock_guard<std::mutex> lock(gModuleLock);
        // Load records come before registered paths, which is why RegisterModulePath also updates
        // an existing record.
        auto rec = gModules.find(base);
        if (rec != gModules.end()) {
            out = rec->second.winPath;
            return true;
        }
        auto reg = gRegistered.find(base);
        if (reg != gRegistered.end()) {
            out = reg->second;
            return true;
        }
    }
    std::string file;
    // The value must be exactly a load address. An address in the middle of an object, or one with
    // the low bit set, gives a different base and is refused.
    if (BaseOf(reinterpret_cast<const void*>(base), &file) != base) {
        return false;
    }
    bool executable = base == ExecutableBase();
    // The loader may report the executable by the name it was started with, or by an empty name,
    // so its real path is taken from /proc.
    if (executable || file.empty()) {
        char self[4096];
        // readlink writes no terminator, hence the assign with an explicit length below.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            file.assign(self, static_cast<size_t>(n));
        }
    }
    char resolved[4096];
    if (realpath(file.c_str(), resolved) && UnmapPath(resolved, out)) {
        return true;
    }
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string leaf = file.substr(file.rfind('/') + 1);
    if (executable && leaf.find('.') == std::string::npos) {
        leaf += ".exe";
    }
    std::u16string wleaf;
    Utf8ToUtf16(leaf, wleaf);
    out = u"C:\\Windows\\System32\\" + wleaf;
    return true;
}

// A module already known by file name: loaded through this layer or registered.
std::uintptr_t FindByName(std::u16string_view name) {
    // A name with a separator or colon is compared as a full path, any other by its last component
    // alone.
    bool full = name.find_first_of(u"\\/:") != std::u16string_view::npos;
    std::u16string want = full ? FullPath(name) : LeafOf(name);
    std::lock_guard<std::mutex> lock(gModuleLock);
    for (const auto& [base, rec] : gModules) {
        // Data files have the low bit set and are skipped, so a file opened just for reading is
        // not found as a loaded library.
        if (!(base & 1) && EqualNoCase(full ? rec.winPath : LeafOf(rec.winPath), want)) {
            return base;
        }
    }
    for (const auto& [base, path] : gRegistered) {
        if (EqualNoCase(full ? path : LeafOf(path), want)) {
            return base;
        }
    }
    return 0;
}

// Adds a reference to a module record, creating it with dl and path.
HMODULE Reference(std::uintptr_t base, void* dl, std::u16string winPath, std::string host) {
    bool extra = false;
    {
        std::lock_guard<std::mutex> lock(gModuleLock);
        ModuleRecord& rec = gModules[base];
        if (rec.refs == 0) {
            rec.dl = dl;
            rec.winPath = std::move(winPath);
            rec.hostPath = std::move(host);
        } else {
            extra = rec.dl != dl; // cannot happen for one object; kept balanced anyway
        }
        ++rec.refs;
    }
    if (extra && dl) {
        dlclose(dl);
    }
    return ToModule(base);
}

// Takes one more reference of a loaded object (by any address in it).
HMODULE ReferenceLoaded(std::uintptr_t base) {
    {
        // A resource module is mapped, not opened by the dynamic loader.
        std::lock_guard<std::mutex> lock(gModuleLock);
        // dladdr knows nothing of a file mapped with mmap, so such a module can be recognised by
        // its record alone.
        auto rec = gModules.find(base);
        if (rec != gModules.end() && rec->second.image && !rec->second.dl) {
            ++rec->second.refs;
            return ToModule(base);
        }
    }
    std::string file;
    if (BaseOf(reinterpret_cast<const void*>(base), &file) != base) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOLOAD adds a reference to an object already in memory and fails instead of loading a
    // new copy. The executable has to be opened by a null name.
    void* dl = dlopen(base == ExecutableBase() ? nullptr : file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::u16string path;
    PathOfBase(base, path);
    return Reference(base, dl, path, file);
}

bool IsElf(const std::string& host) {
    int fd = OpenBeneath(host, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    char magic[4] = {};
    bool elf = read(fd, magic, 4) == 4 && std::memcmp(magic,
                                                      "\x7f"
                                                      "ELF",
                                                      4) == 0;
    close(fd);
    return elf;
}

// True when the file is a resource module (module_layout.h).
bool IsResourceModule(const std::string& host) {
    int fd = OpenBeneath(host, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    BYTE head[sizeof kResourceModuleSignature] = {};
    bool resource = read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                    HasResourceModuleSignature(head, sizeof head);
    close(fd);
    return resource;
}

// Maps a file for reading.  A data file's handle has its low bit set; a
// resource module loaded as a library keeps its page-aligned address and one
// mapping per path, counted like a library.
HMODULE LoadData(const std::string& host, std::u16string winPath, bool asDataFile = true) {
    // A second plain load of the same resource module shares the first mapping and raises its
    // count. Data-file loads skip this and get a mapping and handle of their own each time.
    if (!asDataFile) {
        std::lock_guard<std::mutex> lock(gModuleLock);
        for (auto& [base, rec] : gModules) {
            if (!(base & 1) && rec.image && !rec.dl && EqualNoCase(rec.winPath, winPath)) {
                ++rec.refs;
                return ToModule(base);
            }
        }
    }
    int fd = OpenBeneath(host, O_RDONLY);
    struct stat st {};
    // An empty file is refused here, as mmap does not accept length 0.
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0) {
            close(fd);
        }
        SetLastError(fd < 0 ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* image = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (image == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // mmap returns page-aligned addresses, so the low bit is free to carry the data-file mark: an
    // image at 0x7000 gets the handle 0x7001. Use rec.image, not the handle, to reach the bytes.
    std::uintptr_t key = reinterpret_cast<std::uintptr_t>(image) | (asDataFile ? 1 : 0);
    std::lock_guard<std::mutex> lock(gModuleLock);
    ModuleRecord& rec = gModules[key];
    rec.image = image;
    rec.imageSize = size;
    rec.refs = 1;
    rec.winPath = std::move(winPath);
    rec.hostPath = host;
    return ToModule(key);
}

} // namespace

bool RegisterModulePath(const void* anyAddressInModule, std::u16string winPath) {
    std::uintptr_t base = BaseOf(anyAddressInModule);
    if (!base) {
        return false;
    }
    std::lock_guard<std::mutex> lock(gModuleLock);
    gRegistered[base] = std::move(winPath);
    // PathOfBase and FindByName read the load record first, so a module that is already loaded
    // needs the new path there as well.
    auto rec = gModules.find(base);
    if (rec != gModules.end()) {
        rec->second.winPath = gRegistered[base];
    }
    return true;
}

bool ModuleHostPath(HMODULE module, std::string& hostPath) {
    std::uintptr_t base = module ? Key(module) : ExecutableBase();
    {
        std::lock_guard<std::mutex> lock(gModuleLock);
        auto rec = gModules.find(base);
        if (rec != gModules.end()) {
            hostPath = rec->second.hostPath;
            return true;
        }
    }
    // Objects the loader brought in by itself have no record and are looked up by address. A
    // data-file handle is known by its record alone, so one without a record fails.
    if (!(base & 1) && BaseOf(reinterpret_cast<const void*>(base), &hostPath) == base) {
        return true;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
}

bool ModuleDataImage(HMODULE module, const void*& data, std::size_t& size) {
    std::lock_guard<std::mutex> lock(gModuleLock);
    auto rec = gModules.find(Key(module));
    // A library opened with dlopen has no image and answers false. The returned pointer stays
    // usable until the last FreeLibrary unmaps the file.
    if (rec == gModules.end() || !rec->second.image) {
        return false;
    }
    data = rec->second.image;
    size = rec->second.imageSize;
    return true;
}

bool ModuleResourceImage(HMODULE module, const void*& data, std::size_t& size, bool& sound) {
    std::lock_guard<std::mutex> lock(gModuleLock);
    auto rec = gModules.find(Key(module));
    if (rec == gModules.end() || !rec->second.image) {
        return false;
    }
    ModuleRecord& r = rec->second;
    // The check runs under the lock, so threads asking at the same time share one result. It is
    // kept in the record and goes away with it.
    if (!r.resourcesChecked) {
        r.resourcesSound =
            CheckResourceModule(static_cast<const BYTE*>(r.image), r.imageSize, nullptr);
        r.resourcesChecked = true;
    }
    data = r.image;
    size = r.imageSize;
    sound = r.resourcesSound;
    return true;
}

} // namespace zelp::platform

using namespace zelp::platform;

extern "C" {

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    if (!fileName || !*fileName || file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // System libraries the platform itself provides (shell32, ole32, ...).
    if (HMODULE builtin = zelp::platform::FindBuiltinModule(fileName)) {
        // Built-in modules get no record and no count here; FreeLibrary answers TRUE for them
        // without doing anything.
        return builtin;
    }
    bool asData = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                           LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    std::u16string name(fileName);
    // Done first so that the test for a bare name and the paths built from it have to deal with
    // one kind of separator.
    std::replace(name.begin(), name.end(), u'/', u'\\');
    bool bare = name.find_first_of(u"\\:") == std::u16string::npos;
    std::vector<std::u16string> candidates;
    if (bare) {
        name = WithExtension(name);
        if (!asData) {
            // A library already loaded or registered wins over the directories. Data loads skip
            // this, since they need a mapping of the file and not the running library.
            if (std::uintptr_t known = FindByName(name)) {
                return ReferenceLoaded(known);
            }
        }
        candidates.push_back(u"C:\\Windows\\System32\\" + name);
        candidates.push_back(u"C:\\Windows\\" + name);
    } else {
        candidates.push_back(FullPath(name));
    }
    // Remembers a denied path while the remaining candidates are tried. If System32 is denied but
    // the Windows directory has the file, the load goes on; if no candidate is found, the denial
    // is reported instead of a missing module.
    DWORD refused = 0;
    for (const auto& candidate : candidates) {
        std::string host;
        struct stat st {};
        if (!MapPathEx(candidate, host, kMapFollowLeaf)) {
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                refused = ERROR_ACCESS_DENIED;
            }
            continue;
        }
        // A candidate that is missing or not a regular file passes the search on. The first
        // regular file settles the outcome, and a failure after this point returns without trying
        // the next directory.
        if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (asData) {
            if (!FileAccessAllowed(host, FILE_READ_DATA)) {
                return nullptr;
            }
            return LoadData(host, candidate);
        }
        // A resource module holds no code: it is mapped, like a data file.
        if (IsResourceModule(host)) {
            if (!FileAccessAllowed(host, FILE_READ_DATA)) {
                return nullptr;
            }
            if (HMODULE mapped = LoadData(host, candidate, false)) {
                std::string why;
                const void* image = nullptr;
                std::size_t size = 0;
                if (ModuleDataImage(mapped, image, size) &&
                    CheckResourceModule(static_cast<const BYTE*>(image), size, &why)) {
                    return mapped;
                }
                // Gives back the reference LoadData took, which unmaps the file unless an earlier
                // load still holds it. The error is set afterwards, because FreeLibrary can set
                // one of its own.
                FreeLibrary(mapped);
                SetLastError(ERROR_BAD_EXE_FORMAT);
            }
            return nullptr;
        }
        // Code runs only from a file that nobody but an administrator installed.
        if (!FileAccessAllowed(host, FILE_READ_DATA | FILE_EXECUTE) ||
            !OnlyAdministratorsMayChange(host)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // RTLD_NOW resolves the symbols during the load, so unresolved ones fail here and not at a
        // later call. RTLD_LOCAL keeps the library's exports from satisfying symbols of objects
        // loaded later.
        void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) {
            // An ELF file that fails to open is reported as a missing module, since a dependency
            // may be absent. A file that is not ELF, or has the wrong word size, counts as a bad
            // format.
            SetLastError(IsElf(host) && !std::strstr(dlerror(), "wrong ELF class")
                             ? ERROR_MOD_NOT_FOUND
                             : ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        std::uintptr_t base = BaseOfHandle(dl);
        if (!base) {
            dlclose(dl);
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        return Reference(base, dl, candidate, host);
    }
    SetLastError(refused ? refused : ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With length -1 the count includes the terminator, so "abc" gives 4; LoadLibraryExW reads up
    // to that terminator.
    const int n = MultiByteToWideChar(CP_ACP, 0, fileName, -1, nullptr, 0);
    if (n <= 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), n);
    return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    // Windows passes an export's ordinal in place of the name pointer, as a value below 0x10000,
    // so procName must not be read as a string before this test.
    if (reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND); // ordinals: no export table of that kind
        return nullptr;
    }
    if (zelp::platform::IsBuiltinModule(module)) {
        FARPROC proc = zelp::platform::FindBuiltinExport(module, procName);
        if (!proc) {
            SetLastError(ERROR_PROC_NOT_FOUND);
        }
        return proc;
    }
    std::uintptr_t base = module ? Key(module) : ExecutableBase();
    void* dl = nullptr;
    bool borrowed = false;
    {
        std::lock_guard<std::mutex> lock(gModuleLock);
        auto rec = gModules.find(base);
        if (rec != gModules.end()) {
            // Mapped modules hold no code and therefore have no exports.
            if (!rec->second.dl) {
                SetLastError(ERROR_PROC_NOT_FOUND);
                return nullptr;
            }
            // The record's handle is used after the lock is released and without a reference of
            // its own, so the caller must keep the module loaded during the call.
            dl = rec->second.dl;
        }
    }
    if (!dl) {
        std::string file;
        if ((base & 1) || BaseOf(reinterpret_cast<const void*>(base), &file) != base) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // Without a record the object is opened for the lookup alone; borrowed makes sure that
        // this reference is given back.
        dl = dlopen(base == ExecutableBase() ? nullptr : file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!dl) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        borrowed = true;
    }
    // dlsym also searches the dependencies of dl, so a library asked for "malloc" could answer
    // with the C library's function.
    void* symbol = dlsym(dl, procName);
    // Only the module's own exports count, not those of the objects it uses.
    if (symbol && BaseOf(symbol) != base) {
        symbol = nullptr;
    }
    if (borrowed) {
        dlclose(dl);
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (zelp::platform::IsBuiltinModule(module)) {
        return TRUE; // provided by the platform for the life of the process
    }
    void* dl = nullptr;
    void* image = nullptr;
    size_t imageSize = 0;
    {
        std::lock_guard<std::mutex> lock(gModuleLock);
        auto rec = gModules.find(Key(module));
        if (!module || rec == gModules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // dl is taken on each release to match the dlopen behind that reference, but image just on
        // the last, as one mapping serves all its references.
        dl = rec->second.dl;
        if (--rec->second.refs == 0) {
            image = rec->second.image;
            imageSize = rec->second.imageSize;
            gModules.erase(rec);
        }
    }
    // The record is erased before the memory is released, so another load that receives the same
    // address cannot meet the old record.
    if (image) {
        munmap(image, imageSize);
    }
    if (dl) {
        dlclose(dl);
    }
    return TRUE;
}

// Adds no reference, so the handle stays valid just as long as someone else keeps the module
// loaded. Objects that were neither loaded through this layer nor registered are not found by
// name.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) {
        return ToModule(ExecutableBase());
    }
    std::u16string name(moduleName);
    if (name.find_first_of(u"\\/:") == std::u16string::npos) {
        name = WithExtension(name);
    }
    if (std::uintptr_t base = FindByName(name)) {
        return ToModule(base);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    std::uintptr_t base = 0;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        // With this flag moduleName is not a string but an address inside the module, and its
        // characters are not read.
        base = BaseOf(moduleName);
        if (!base) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
    } else {
        HMODULE found = GetModuleHandleW(moduleName);
        if (!found) {
            return FALSE;
        }
        base = Key(found);
    }
    if (!(flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN))) {
        // Runs before the handle is stored, so the caller's variable stays null if the reference
        // cannot be taken.
        if (!ReferenceLoaded(base)) {
            return FALSE;
        }
    }
    *module = ToModule(base);
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    std::uintptr_t base = module ? Key(module) : ExecutableBase();
    std::u16string path;
    if (!PathOfBase(base, path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The comparison is strict because the terminator needs a place too. A path of 10 characters
    // with size 11 fits and returns 10; with size 10 it is cut to 9 characters and a terminator
    // and returns 10, so the last error tells the two results apart.
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    std::copy(path.begin(), path.begin() + (size - 1), buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
}
