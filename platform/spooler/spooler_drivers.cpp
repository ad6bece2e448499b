// The spooler's printer drivers: installing a driver and its files into the
// driver directory, and what GetPrinterDriverW tells about a printer's driver.
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_internal.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelp::platform;
using namespace zelp::platform::spool;

namespace {

// Bare file names are looked for in this directory, and GetPrinterDriverDirectoryW reports it.
// Installed files go one level deeper, into kVersionDir.
constexpr std::u16string_view kEnvironmentDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
constexpr std::u16string_view kVersionDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// The Windows path of a file in the driver version directory.
std::u16string DriverFilePath(std::u16string_view leaf) {
    std::u16string p(kVersionDir);
    p += u'\\';
    p += leaf;
    return p;
}

// Takes what follows the last separator of either kind: in "C:\a\b.dll" the cut is at 4 and
// "b.dll" remains. A name without a separator comes back whole.
std::u16string Leaf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// Writes a temporary file beside the target and renames it into place, so the target name holds
// either its old content or the complete new one. The temporary must stay in the target's
// directory, since rename does not cross file systems.
bool CopyHostFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    std::string tmp = to + ".zelp-new";
    int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) {
            break;
        }
        // A read error or a short write ends the loop with ok false, so a truncated copy is not
        // renamed.
        ok = n > 0 && write(out, buf, static_cast<size_t>(n)) == n;
    }
    close(in);
    if (out >= 0) {
        // The calls stand left of && so that they run even after an earlier failure: the
        // descriptor is closed on every path, and a late write error reported by fsync or close
        // still stops the rename.
        ok = fsync(out) == 0 && ok;
        ok = close(out) == 0 && ok;
    }
    ok = ok && rename(tmp.c_str(), to.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
    }
    return ok;
}

// Brings one driver file into the version directory: a bare name is looked
// for in the environment directory, a path is taken as given.
DWORD InstallDriverFile(std::u16string_view given, std::u16string& leaf) {
    leaf = Leaf(given);
    // The leaf is appended to the version directory, where "." and ".." would name directories
    // instead of a file.
    if (!ValidObjectName(leaf, 255) || leaf == u"." || leaf == u"..") {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string source(given);
    // Only a backslash marks a path; without one the source is built from the leaf in the
    // environment directory.
    if (given.find(u'\\') == std::u16string_view::npos) {
        source = std::u16string(kEnvironmentDir) + u"\\" + leaf;
    }
    std::string from, to;
    if (!MapPath(source, from) || !MapPath(DriverFilePath(leaf), to)) {
        return ERROR_INVALID_PARAMETER;
    }
    struct stat st {};
    if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // A missing source is accepted when the version directory already holds the file, so a
        // driver can be added again after its source files are gone.
        if (stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            return ERROR_SUCCESS; // already in place
        }
        return ERROR_FILE_NOT_FOUND;
    }
    char a[4096], b[4096];
    // Skips the copy when source and target are the same file. If the target does not exist yet,
    // realpath returns null for it and the copy goes ahead. realpath needs room for PATH_MAX
    // bytes, which is 4096 on Linux.
    if (realpath(from.c_str(), a) && realpath(to.c_str(), b) && std::strcmp(a, b) == 0) {
        return ERROR_SUCCESS;
    }
    return CopyHostFile(from, to) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Joins strings in REG_MULTI_SZ form, each with its terminator and one more at the end: "a" and
// "bc" take 4 + 6 + 2 = 12 bytes. An empty list is just the 2-byte final terminator.
std::string MultiSz(const std::vector<std::u16string>& items) {
    std::string out;
    for (const auto& item : items) {
        out.append(reinterpret_cast<const char*>(item.c_str()), (item.size() + 1) * 2);
    }
    out.append(2, '\0');
    return out;
}

// The reverse of MultiSz. It stops at the first empty string, takes an unterminated last string as
// it is, and drops an odd trailing byte: 7 bytes are read as 3 characters.
std::vector<std::u16string> SplitMultiSz(const std::string& bytes) {
    std::vector<std::u16string> items;
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\0', pos);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        if (end == pos) {
            break;
        }
        items.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

// A null environment stands for this machine's own.
bool IsOurEnvironment(LPCWSTR env) {
    return !env || EqualNoCase(env, ZELP_SPOOL_ENVIRONMENT);
}

} // namespace

extern "C" {

// Answers from a kept packed record when there is one, else builds it from the driver's registry
// key. Handle, environment and level are checked before the lookup, so a kept answer is subject to
// the same checks.
BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                       DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (!IsOurEnvironment(pEnvironment)) {
        return Fail(ERROR_INVALID_ENVIRONMENT);
    }
    if (Level < 1 || Level > 3) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    // The epoch is read before the registry values, so an answer is filed under the epoch that
    // held when its reading began, not under a later one. Epoch 0 leaves the key empty.
    std::uint64_t epoch = s.CacheEpoch();
    std::string answerKey = epoch != 0 ? AnswerKey('D', Level, rec) : std::string();
    if (const Packer* kept = Answers().Find(answerKey, epoch)) {
        return kept->Emit(pDriverInfo, cbBuf, pcbNeeded);
    }
    // The driver as installed here (for a server's printer: the local copy).
    std::u16string name = s.GetString(rec.printer, u"Printer Driver");
    // The tests run left to right, each lookup using the key found before it. A missing hive, an
    // unusable name and a driver that is not installed all give the same error.
    KeyId hive = 0, drivers = 0, key = 0;
    if (s.Root(regstore::kMachineRoot, true, hive) != ERROR_SUCCESS ||
        !ValidObjectName(name, 255) || s.Find(hive, kDriversPath, drivers) != ERROR_SUCCESS ||
        s.Find(drivers, name, key) != ERROR_SUCCESS) {
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    }
    std::u16string env = ZELP_SPOOL_ENVIRONMENT;
    // The registry holds bare file names, which become full paths here. An empty value stays
    // empty, as otherwise it would turn into the path of the directory itself.
    auto file = [&](const char16_t* value) {
        std::u16string leaf = s.GetString(key, value);
        return leaf.empty() ? leaf : DriverFilePath(leaf);
    };
    // ZELP_AT needs a record offset; there is a single record here, so it is 0.
    const size_t base = 0;
    if (Level == 1) {
        Packer p(sizeof(DRIVER_INFO_1W));
        p.String(ZELP_AT(DRIVER_INFO_1W, pName), name);
        // Emit must come before Keep, which moves the packer away. The answer is kept even if Emit
        // found the buffer too short, so the usual second call with a larger buffer can use it.
        BOOL ok = p.Emit(pDriverInfo, cbBuf, pcbNeeded);
        Answers().Keep(std::move(answerKey), epoch, std::move(p));
        return ok;
    }
    // The level 2 record has the same layout as the start of the level 3 record, so the
    // DRIVER_INFO_3W offsets below serve both.
    Packer p(Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    p.Put(ZELP_AT(DRIVER_INFO_3W, cVersion), s.GetDword(key, u"Version", ZELP_DRIVER_VERSION));
    p.String(ZELP_AT(DRIVER_INFO_3W, pName), name);
    p.String(ZELP_AT(DRIVER_INFO_3W, pEnvironment), env);
    p.String(ZELP_AT(DRIVER_INFO_3W, pDriverPath), file(u"Driver"));
    p.String(ZELP_AT(DRIVER_INFO_3W, pDataFile), file(u"Data File"));
    p.String(ZELP_AT(DRIVER_INFO_3W, pConfigFile), file(u"Configuration File"));
    // These fields lie beyond the end of a level 2 record and must not be written for it.
    if (Level == 3) {
        std::u16string help = file(u"Help File");
        p.String(ZELP_AT(DRIVER_INFO_3W, pHelpFile), help.empty() ? nullptr : &help);
        DWORD type = 0;
        std::string deps;
        std::vector<std::u16string> paths;
        if (s.GetValue(key, u"Dependent Files", type, deps) == ERROR_SUCCESS) {
            for (const auto& leaf : SplitMultiSz(deps)) {
                paths.push_back(DriverFilePath(leaf));
            }
        }
        // Without dependent files the field is left unset instead of pointing to an empty list.
        if (!paths.empty()) {
            p.Block(ZELP_AT(DRIVER_INFO_3W, pDependentFiles), MultiSz(paths), 2);
        }
        std::u16string monitor = s.GetString(key, u"Monitor");
        std::u16string datatype = s.GetString(key, u"Datatype");
        p.String(ZELP_AT(DRIVER_INFO_3W, pMonitorName), monitor.empty() ? nullptr : &monitor);
        p.String(ZELP_AT(DRIVER_INFO_3W, pDefaultDataType), datatype.empty() ? nullptr : &datatype);
    }
    BOOL ok = p.Emit(pDriverInfo, cbBuf, pcbNeeded);
    Answers().Keep(std::move(answerKey), epoch, std::move(p));
    return ok;
}

BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // A server name only has to be well formed; the directory returned is the same for each
    // server.
    if (pName && *pName && ServerOf(pName).empty()) {
        return Fail(ERROR_INVALID_NAME);
    }
    if (!IsOurEnvironment(pEnvironment)) {
        return Fail(ERROR_INVALID_ENVIRONMENT);
    }
    if (Level != 1) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    // The path has 37 characters, so (37 + 1) * 2 = 76 bytes are needed. A buffer of 75 fails,
    // with 76 reported.
    DWORD needed = static_cast<DWORD>((kEnvironmentDir.size() + 1) * 2);
    *pcbNeeded = needed;
    if (!pDriverDirectory || cbBuf < needed) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // A string_view promises no terminator, so the path goes through a string whose c_str() has
    // the one that needed counts.
    std::u16string dir(kEnvironmentDir);
    std::memcpy(pDriverDirectory, dir.c_str(), needed);
    return TRUE;
}

// Checks the request, then the files, and only then writes the registry, so a driver is not
// registered when one of its files is refused. The last parameter is ignored.
BOOL AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD) {
    if (!IsAdministrator()) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (Level != 2 && Level != 3) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    if (!pDriverInfo) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // Zeroed first because level 2 fills only the front part: the help file, dependent files,
    // monitor and datatype pointers then stay null.
    DRIVER_INFO_3W info{};
    std::memcpy(&info, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
    if (!IsOurEnvironment(info.pEnvironment)) {
        return Fail(ERROR_INVALID_ENVIRONMENT);
    }
    if (info.cVersion != ZELP_DRIVER_VERSION || !info.pName || !ValidObjectName(info.pName, 255) ||
        !info.pDriverPath || !info.pDataFile || !info.pConfigFile) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    bool local = !pName || !*pName;
    if (!local && ServerOf(pName).empty()) {
        return Fail(ERROR_INVALID_NAME);
    }
    // The files: copied into the version directory here; a server keeps names only.
    struct File {
        const char16_t* value;
        LPWSTR given;
        // Stays empty when no file was given and is stored that way; GetPrinterDriverW reports an
        // empty help file as null.
        std::u16string leaf;
    } files[] = {
        {u"Driver", info.pDriverPath, {}},
        {u"Data File", info.pDataFile, {}},
        {u"Configuration File", info.pConfigFile, {}},
        {u"Help File", info.pHelpFile, {}},
    };
    std::vector<std::u16string> dependents;
    if (info.pDependentFiles) {
        // Steps from string to string over each terminator and ends at the empty string that
        // closes the list.
        for (const char16_t* p = info.pDependentFiles; *p;
             p += std::char_traits<char16_t>::length(p) + 1) {
            dependents.emplace_back(p);
        }
    }
    for (auto& f : files) {
        if (!f.given || !*f.given) {
            continue;
        }
        DWORD rc = local ? InstallDriverFile(f.given, f.leaf) : ERROR_SUCCESS;
        // For another server nothing is copied; the names are only cut to their leaf and checked.
        if (!local) {
            f.leaf = Leaf(f.given);
            rc = ValidObjectName(f.leaf, 255) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        }
        if (rc != ERROR_SUCCESS) {
            return Fail(rc);
        }
    }
    for (auto& d : dependents) {
        std::u16string leaf;
        DWORD rc = local ? InstallDriverFile(d, leaf) : ERROR_SUCCESS;
        if (!local) {
            leaf = Leaf(d);
            rc = ValidObjectName(leaf, 255) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        }
        if (rc != ERROR_SUCCESS) {
            return Fail(rc);
        }
        // Only the leaf is stored, since GetPrinterDriverW puts the version directory in front
        // when it reads the list.
        d = leaf;
    }
    Session s;
    KeyId hive = 0, key = 0;
    bool created = false;
    DWORD rc = s.status();
    if (rc == ERROR_SUCCESS) {
        rc = HiveOf(s, local ? u"" : View(pName), hive, true);
    }
    if (rc == ERROR_SUCCESS) {
        // From here to Commit the key and its values form one transaction, and the first failing
        // step keeps the later ones from running.
        rc = s.Begin();
    }
    if (rc == ERROR_SUCCESS) {
        // created is not consulted: the same values are written whether or not the key is new.
        rc = s.Create(hive, std::u16string(kDriversPath) + u"\\" + info.pName, key, created);
    }
    for (const auto& f : files) {
        if (rc == ERROR_SUCCESS) {
            rc = s.SetString(key, f.value, f.leaf);
        }
    }
    if (rc == ERROR_SUCCESS) {
        // Written even when there are no dependents, so that adding a driver again replaces a
        // longer list from before.
        std::string multi = MultiSz(dependents);
        rc = s.SetValue(key, u"Dependent Files", 7 /* REG_MULTI_SZ */, multi.data(), multi.size());
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.SetString(key, u"Monitor", View(info.pMonitorName));
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.SetString(key, u"Datatype", View(info.pDefaultDataType));
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.SetDword(key, u"Version", ZELP_DRIVER_VERSION);
    }
    // Commit is reached only when every value was written.
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

} // extern "C"
