/*
 * Answers the Windows calls for printers, printer drivers, printer data and print jobs from keys
 * in a registry store and spool files on disk. Calls on a printer open a Session and have Resolve
 * turn the handle into a printer key; changes of several values run between Begin and Commit.
 * Packer lays out structures and strings in the caller's buffer, and AnswerCache keeps some of
 * those answers. A document runs from StartDocPrinterW through WritePrinter to EndDocPrinter or
 * AbortPrinter. One lock, gHandleLock, guards both the handle table and the table of open
 * documents.
 */
#include "platform/spooler.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/spooler_driver.h"
#include "platform/spooler_hive.h"

#include <cerrno>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace zelp::platform;
using regstore::KeyId;
using regstore::Session;

namespace {

// Each printer is a subkey here, named after the printer. The same path is used in the hive of
// this machine and in that of a print server, and the job counter is a value of this key.
constexpr std::u16string_view kPrintersPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr std::u16string_view kDriversPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
// Lies in the user's hive, not the machine's: each connection is a subkey named ",,SERVER,Queue".
constexpr std::u16string_view kConnectionsPath = u"Printers\\Connections";
// The key behind the data calls that take no key name. AddPrinterW creates it with the printer, so
// a lookup on a new printer finds the key even before it has values.
constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";
// Driver files named without a path are looked for here, and this is the directory
// GetPrinterDriverDirectoryW reports. Installed files end up in the version directory below it.
constexpr std::u16string_view kEnvironmentDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
constexpr std::u16string_view kVersionDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr size_t kMaxPrinterName = 220;

// An open printer: its key in the hive that holds it, the server's name for
// a printer of a print server, and the rights granted.
struct OpenPrinterRec {
    // A key id of the store, meaningful only together with the generation kept below.
    KeyId printer = 0;
    std::u16string server; // "\\SERVER", empty on this machine
    // Fixed when the handle is made. Calls that change the printer test these rights and do not
    // ask again who the user is.
    ACCESS_MASK access = 0;
    // The store's generation when the handle was made. Resolve refuses the handle once the session
    // reports another one, as the key id might then mean something else.
    std::uint64_t generation = 0;
};

// Guards Handles, gNextHandle and OpenJobs. It is not recursive and Resolve takes it, so no caller
// may hold it while calling Resolve, ChangeJob or DropJob.
std::mutex gHandleLock;
std::unordered_map<std::uintptr_t, OpenPrinterRec>& Handles() {
    // Allocated once and not freed, so calls made while the process is shutting down still find a
    // live table.
    static auto* handles = new std::unordered_map<std::uintptr_t, OpenPrinterRec>();
    return *handles;
}
// Goes up by 8 before each use and is not wound back on close, so a closed handle's number is not
// soon given to another printer and a stale handle fails the lookup.
std::uintptr_t gNextHandle = 0x50520000;

// Sets the error and returns FALSE, so a failed check is a single return statement. Functions that
// return a handle call it for the error alone.
BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Turns a null string into an empty view; building a view from a null pointer directly is
// undefined.
std::u16string_view View(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool IsAdministrator() {
    return Facts().administrator;
}

// A valid name is a single key name: no backslash, which would lead on into a subkey, and no
// comma, which separates the parts of a connection entry. Control characters, the empty name and
// text that does not convert to UTF-8 are refused too.
bool ValidObjectName(std::u16string_view name, size_t max) {
    if (name.empty() || name.size() > max) {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20 || c == u'\\' || c == u',') {
            return false;
        }
    }
    std::string utf8;
    return Utf16ToUtf8(name, utf8);
}

// "\\SERVER" -> "SERVER"; empty for anything else.
std::u16string ServerOf(std::u16string_view name) {
    if (name.size() < 3 || name[0] != u'\\' || name[1] != u'\\') {
        return {};
    }
    std::u16string_view rest = name.substr(2);
    // With a second backslash it is a printer's path and not a server: "\\SERVER\Queue" gives an
    // empty result. Callers use that emptiness as their test for a bad server name.
    if (rest.find(u'\\') != std::u16string_view::npos || !ValidObjectName(rest, 255)) {
        return {};
    }
    return std::u16string(rest);
}

// The machine hive named by a server argument: null for this machine.
LONG HiveOf(Session& s, std::u16string_view server, KeyId& hive, bool create = false) {
    if (server.empty()) {
        return s.Root(regstore::kMachineRoot, true, hive);
    }
    std::u16string name = ServerOf(server);
    if (name.empty()) {
        return ERROR_INVALID_NAME;
    }
    return s.Root(regstore::ServerRoot(name), create, hive);
}

// Replaces the generic bits by printer rights and passes the specific bits through. Generic all,
// 0x10000000, becomes PRINTER_ALL_ACCESS. Maximum allowed depends on the user, so it does not lead
// to a refusal: someone who is no administrator gets PRINTER_READ.
ACCESS_MASK MapPrinterAccess(ACCESS_MASK desired) {
    ACCESS_MASK rights =
        desired & ~(0x80000000u | 0x40000000u | 0x20000000u | 0x10000000u | 0x02000000u);
    if (desired & (0x80000000u | 0x40000000u | 0x20000000u)) {
        rights |= PRINTER_READ; // generic read, write and execute
    }
    if (desired & 0x10000000u) {
        rights |= PRINTER_ALL_ACCESS;
    }
    if (desired & 0x02000000u) { // maximum allowed
        rights |= IsAdministrator() ? PRINTER_ALL_ACCESS : PRINTER_READ;
    }
    return rights;
}

// If a request holds any one of these bits, OpenPrinterW refuses it to a user who is not an
// administrator.
constexpr ACCESS_MASK kAdminRights = PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER |
                                     0x00010000u /* DELETE */ | 0x00040000u /* WRITE_DAC */ |
                                     0x00080000u /* WRITE_OWNER */;

HANDLE NewHandle(const OpenPrinterRec& rec) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    gNextHandle += 8;
    Handles().emplace(gNextHandle, rec);
    return reinterpret_cast<HANDLE>(gNextHandle);
}

// Every call on a printer handle starts here. The record is copied out under the lock, which is
// released before the store is asked. A handle is good only if it is in the table, comes from the
// session's generation, and its key still exists; the last test catches a printer deleted while
// its handle was open.
DWORD Resolve(Session& s, HANDLE h, OpenPrinterRec& out) {
    if (s.status() != ERROR_SUCCESS) {
        return s.status();
    }
    {
        std::lock_guard<std::mutex> lock(gHandleLock);
        auto it = Handles().find(reinterpret_cast<std::uintptr_t>(h));
        if (it == Handles().end() || it->second.generation != s.generation()) {
            return ERROR_INVALID_HANDLE;
        }
        out = it->second;
    }
    return s.Exists(out.printer) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Everything GetPrinterW tells about a printer.
struct PrinterRecord {
    std::u16string server, name, share, port, driver, comment, location, sepFile, processor,
        datatype, parameters, objectGuid;
    std::string devmode;
    DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0,
          status = 0;
};

// A stored device mode is handed out only when it is one that SetPrinterW
// would take: its header words are there and it holds every byte its sizes
// claim, which is what a caller of GetPrinterW reads.
bool IsWholeDevMode(const std::string& bytes) {
    // The two size words lie before dmFields, so this many bytes must be there before they can be
    // read.
    if (bytes.size() < offsetof(DEVMODEW, dmFields)) {
        return false;
    }
    WORD size = 0, extra = 0;
    // Copied out with memcpy because the bytes of a string need not be aligned for a DEVMODEW.
    std::memcpy(&size, bytes.data() + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    // The sum is made in size_t, so it cannot wrap: a size of 220 with 100 extra bytes needs at
    // least 320 bytes. Stored bytes beyond the claimed size are accepted.
    return size >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD) && size <= 4096 &&
           static_cast<size_t>(size) + extra <= bytes.size();
}

// Fills the record with raw values from the printer's key; a missing number falls back to its
// default, such as priority 1. The handle's server name decides at the end how the printer is
// shown.
void ReadPrinter(Session& s, const OpenPrinterRec& h, PrinterRecord& r) {
    KeyId k = h.printer;
    r.name = s.GetString(k, u"Name");
    r.share = s.GetString(k, u"Share Name");
    r.port = s.GetString(k, u"Port");
    r.driver = s.GetString(k, u"Printer Driver");
    r.comment = s.GetString(k, u"Description");
    r.location = s.GetString(k, u"Location");
    r.sepFile = s.GetString(k, u"Separator File");
    r.processor = s.GetString(k, u"Print Processor");
    r.datatype = s.GetString(k, u"Datatype");
    r.parameters = s.GetString(k, u"Parameters");
    r.objectGuid = s.GetString(k, u"ObjectGUID");
    r.attributes = s.GetDword(k, u"Attributes");
    r.priority = s.GetDword(k, u"Priority", 1);
    r.defaultPriority = s.GetDword(k, u"Default Priority");
    r.startTime = s.GetDword(k, u"StartTime");
    r.untilTime = s.GetDword(k, u"UntilTime");
    r.status = s.GetDword(k, u"Status");
    DWORD type = 0;
    if (s.GetValue(k, u"Default DevMode", type, r.devmode) != ERROR_SUCCESS ||
        !IsWholeDevMode(r.devmode)) {
        // A damaged device mode is treated like a missing one, and PackPrinter2 then leaves its
        // pointer null.
        r.devmode.clear();
    }
    if (!h.server.empty()) {
        // Seen from here, a server's printer is a network printer named by its path.
        r.server = h.server;
        // "Queue" on "\\SERVER" becomes "\\SERVER\Queue", the form OpenPrinterW takes. The stored
        // attributes have the local bit set, since the printer is local to the server, so it is
        // swapped for the network bit here.
        r.name = h.server + u"\\" + r.name;
        r.attributes = (r.attributes & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK;
    }
}

// Lays out a structure (or an array of them) followed by its strings and
// blocks in the caller's buffer, as the spooler's Get and Enum calls do.
class Packer {
  public:
    // The fixed part starts as zeros, so a field that is never set reads as 0 or as a null
    // pointer.
    explicit Packer(size_t fixedSize) : fixed_(fixedSize, 0) {}
    BYTE* Fixed() { return fixed_.data(); }
    template <typename T> void Put(size_t offset, const T& value) {
        std::memcpy(fixed_.data() + offset, &value, sizeof value);
    }
    // A null text leaves the field null, while an empty one gives a pointer to a lone terminator.
    // Callers choose between the two by passing null or the string.
    void String(size_t field, const std::u16string* text) {
        if (text) {
            Block(field,
                  std::string(reinterpret_cast<const char*>(text->c_str()), (text->size() + 1) * 2),
                  2);
        }
    }
    void String(size_t field, const std::u16string& text) { String(field, &text); }
    // Only notes which field is to point at the bytes. The pointer itself can be worked out only
    // in Emit, once the buffer is known.
    void Block(size_t field, std::string bytes, size_t align) {
        blocks_.push_back({field, std::move(bytes), align});
    }
    // Must step through the blocks exactly as Emit does, or Emit would write past the size it has
    // checked. Example: a fixed part of 20 bytes and a 6-byte block aligned to 8 put the block at
    // 24, for a total of 30; a 4-byte string aligned to 2 then makes 34.
    size_t Needed() const {
        size_t pos = fixed_.size();
        for (const auto& b : blocks_) {
            pos = (pos + b.align - 1) / b.align * b.align + b.bytes.size();
        }
        return pos;
    }
    // Fills the buffer; false with ERROR_INSUFFICIENT_BUFFER when it is short.
    bool Emit(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) const {
        size_t needed = Needed();
        if (needed > 0xFFFFFFFFu) {
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        *pcbNeeded = static_cast<DWORD>(needed);
        // The needed size has been reported by now, which is how callers learn what to allocate,
        // and nothing is written to a short buffer. An answer of zero bytes, such as an empty
        // list, succeeds even without a buffer.
        if (needed > 0 && (!buffer || cbBuf < needed)) {
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        if (!fixed_.empty()) {
            std::memcpy(buffer, fixed_.data(), fixed_.size());
        }
        size_t pos = fixed_.size();
        for (const auto& b : blocks_) {
            pos = (pos + b.align - 1) / b.align * b.align;
            // Alignment counts from the start of the buffer, so the addresses are aligned only as
            // well as the buffer itself is.
            BYTE* at = buffer + pos;
            // Runs after the fixed part was copied, so the pointer overwrites the zero that stood
            // in the field.
            std::memcpy(buffer + b.field, &at, sizeof at);
            if (!b.bytes.empty()) {
                std::memcpy(at, b.bytes.data(), b.bytes.size());
            }
            pos += b.bytes.size();
        }
        return true;
    }

  private:
    struct BlockRec {
        size_t field;
        std::string bytes;
        size_t align;
    };
    std::vector<BYTE> fixed_;
    std::vector<BlockRec> blocks_;
};

// Needs a local variable named base, the offset of the current structure: 0 for a single one, the
// index times the size in a list.
#define ZELP_AT(type, field) (base + offsetof(type, field))

// Answers of the printer and driver queries, kept with the registry's read
// cache: an answer is given again only while the store's cache epoch is the
// one it was built under, so any change of the machine, by this process or
// another, builds it afresh.  Used only within a session, which holds the
// store for the call.
class AnswerCache {
  public:
    // Epoch 0 means that nothing may be cached, so it never matches. The returned pointer is good
    // only until the next Keep, which may replace or clear entries.
    const Packer* Find(const std::string& key, std::uint64_t epoch) const {
        auto it = answers_.find(key);
        return epoch != 0 && it != answers_.end() && it->second.first == epoch ? &it->second.second
                                                                               : nullptr;
    }
    void Keep(std::string key, std::uint64_t epoch, Packer packer) {
        if (epoch == 0) {
            return;
        }
        // Bounds the table by dropping everything at 256 entries. This also clears out answers of
        // old epochs, which are otherwise replaced only when the same key is asked for again.
        if (answers_.size() >= 256) {
            answers_.clear();
        }
        answers_.insert_or_assign(std::move(key), std::make_pair(epoch, std::move(packer)));
    }

  private:
    std::unordered_map<std::string, std::pair<std::uint64_t, Packer>> answers_;
};

AnswerCache& Answers() {
    static auto* answers = new AnswerCache(); // lives until exit, like the handles
    return *answers;
}

// The key of one answer: the call, its level and the printer as opened.
std::string AnswerKey(char call, DWORD level, const OpenPrinterRec& rec) {
    std::string key(1, call);
    key.append(reinterpret_cast<const char*>(&level), sizeof level);
    key.append(reinterpret_cast<const char*>(&rec.printer), sizeof rec.printer);
    key.append(reinterpret_cast<const char*>(rec.server.data()), rec.server.size() * 2);
    return key;
}

// Sets the fields of the structure at offset base, so GetPrinterW and EnumPrintersW share it. A
// printer of this machine gets a null server name, while other empty texts are given as empty
// strings.
void PackPrinter2(Packer& p, size_t base, const PrinterRecord& r) {
    p.String(ZELP_AT(PRINTER_INFO_2W, pServerName), r.server.empty() ? nullptr : &r.server);
    p.String(ZELP_AT(PRINTER_INFO_2W, pPrinterName), r.name);
    p.String(ZELP_AT(PRINTER_INFO_2W, pShareName), r.share);
    p.String(ZELP_AT(PRINTER_INFO_2W, pPortName), r.port);
    p.String(ZELP_AT(PRINTER_INFO_2W, pDriverName), r.driver);
    p.String(ZELP_AT(PRINTER_INFO_2W, pComment), r.comment);
    p.String(ZELP_AT(PRINTER_INFO_2W, pLocation), r.location);
    if (!r.devmode.empty()) {
        p.Block(ZELP_AT(PRINTER_INFO_2W, pDevMode), r.devmode, 8);
    }
    p.String(ZELP_AT(PRINTER_INFO_2W, pSepFile), r.sepFile);
    p.String(ZELP_AT(PRINTER_INFO_2W, pPrintProcessor), r.processor);
    p.String(ZELP_AT(PRINTER_INFO_2W, pDatatype), r.datatype);
    p.String(ZELP_AT(PRINTER_INFO_2W, pParameters), r.parameters);
    p.Put(ZELP_AT(PRINTER_INFO_2W, Attributes), r.attributes);
    p.Put(ZELP_AT(PRINTER_INFO_2W, Priority), r.priority);
    p.Put(ZELP_AT(PRINTER_INFO_2W, DefaultPriority), r.defaultPriority);
    p.Put(ZELP_AT(PRINTER_INFO_2W, StartTime), r.startTime);
    p.Put(ZELP_AT(PRINTER_INFO_2W, UntilTime), r.untilTime);
    p.Put(ZELP_AT(PRINTER_INFO_2W, Status), r.status);
}

void PackPrinter4(Packer& p, size_t base, const PrinterRecord& r) {
    p.String(ZELP_AT(PRINTER_INFO_4W, pPrinterName), r.name);
    p.String(ZELP_AT(PRINTER_INFO_4W, pServerName), r.server.empty() ? nullptr : &r.server);
    p.Put(ZELP_AT(PRINTER_INFO_4W, Attributes), r.attributes);
}

// A device mode from a caller: its whole size, or 0 when it is not one.
size_t DevModeSize(const DEVMODEW* dm) {
    if (!dm || dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || dm->dmSize > 4096) {
        return 0;
    }
    return static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
}

// The name is checked before the lookup, since Find also walks paths: "A\Jobs" would otherwise
// reach a subkey of printer A. Whatever goes wrong, the caller gets the same error.
DWORD FindPrinter(Session& s, KeyId hive, std::u16string_view name, KeyId& printer) {
    KeyId printers = 0;
    if (!ValidObjectName(name, kMaxPrinterName) ||
        s.Find(hive, kPrintersPath, printers) != ERROR_SUCCESS ||
        s.Find(printers, name, printer) != ERROR_SUCCESS) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    return ERROR_SUCCESS;
}

// Looks in the given hive, so a server's printer needs its driver registered on that server and
// not merely here.
bool DriverExists(Session& s, KeyId hive, std::u16string_view driver) {
    KeyId drivers = 0, key = 0;
    return ValidObjectName(driver, 255) && s.Find(hive, kDriversPath, drivers) == ERROR_SUCCESS &&
           s.Find(drivers, driver, key) == ERROR_SUCCESS;
}

// The key of printer data: "PrinterDriverData" or a named key of the printer.
DWORD DataKey(Session& s, const OpenPrinterRec& h, std::u16string_view keyName, bool create,
              KeyId& key) {
    if (keyName.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    // Reading must not leave an empty key behind, so only writers pass create. A malformed key
    // name counts as a bad argument, while other lookup errors are passed on.
    if (!create) {
        LONG rc = s.Find(h.printer, keyName, key);
        return rc == ERROR_BAD_PATHNAME || rc == ERROR_INVALID_PARAMETER ? ERROR_INVALID_PARAMETER
                                                                         : rc;
    }
    bool created = false;
    return s.Create(h.printer, keyName, key, created);
}

// Serves both the plain and the Ex read call. The data calls return their error code and set it as
// the last error as well, so both must agree on every way out.
DWORD GetData(HANDLE h, std::u16string_view keyName, LPCWSTR pValueName, LPDWORD pType,
              LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    if (!pValueName || !pcbNeeded || (!pData && nSize)) {
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    KeyId key = 0;
    if (rc == ERROR_SUCCESS) {
        rc = DataKey(s, rec, keyName, false, key);
    }
    DWORD type = 0;
    std::string data;
    if (rc == ERROR_SUCCESS) {
        rc = s.GetValue(key, pValueName, type, data);
    }
    if (rc == ERROR_SUCCESS) {
        *pcbNeeded = static_cast<DWORD>(data.size());
        if (pType) {
            *pType = type;
        }
        // Size and type have already been reported, so a first call with nSize 0 learns how much
        // to allocate. A short buffer gets none of the data.
        if (nSize < data.size()) {
            rc = ERROR_MORE_DATA;
        } else if (!data.empty()) {
            std::memcpy(pData, data.data(), data.size());
        }
    }
    SetLastError(rc);
    return rc;
}

// Writes or deletes one value, as the remove flag says. Unlike reading, this needs administer
// rights on the handle. A write creates the key if it is missing, a delete only looks for it.
DWORD ChangeData(HANDLE h, std::u16string_view keyName, LPCWSTR pValueName, bool remove, DWORD type,
                 const BYTE* pData, DWORD cbData) {
    if (!pValueName || (!remove && !pData && cbData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    if (rc == ERROR_SUCCESS && !(rec.access & PRINTER_ACCESS_ADMINISTER)) {
        rc = ERROR_ACCESS_DENIED;
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
        if (rc == ERROR_SUCCESS) {
            KeyId key = 0;
            rc = DataKey(s, rec, keyName, !remove, key);
            if (rc == ERROR_SUCCESS) {
                rc = remove ? s.DeleteValue(key, pValueName)
                            : s.SetValue(key, pValueName, type, pData, cbData);
            }
            // Commit is called even if the change failed, which ends the transaction; the first
            // error is the one reported.
            DWORD c = s.Commit();
            rc = rc != ERROR_SUCCESS ? rc : c;
        }
    }
    SetLastError(rc);
    return rc;
}

// Makes a random GUID in the version 4 layout. The masks fix the version digit to 4 and the top
// bits of the fourth group to binary 10: w[1] = 0x12345678 gives "1234-4678", and a high half of
// w[2] of 0xF000 becomes B000. The text is 38 characters and fits the buffer.
std::u16string NewObjectGuid() {
    std::random_device rd;
    std::uint32_t w[4] = {rd(), rd(), rd(), rd()};
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", w[0], w[1] >> 16,
                  (w[1] & 0x0FFF) | 0x4000, (w[2] >> 16 & 0x3FFF) | 0x8000, w[2] & 0xFFFF, w[3]);
    std::u16string out;
    Utf8ToUtf16(text, out);
    return out;
}

// The Windows path of a file in the driver version directory.
std::u16string DriverFilePath(std::u16string_view leaf) {
    std::u16string p(kVersionDir);
    p += u'\\';
    p += leaf;
    return p;
}

// Cuts at the last slash of either kind; a name without one is returned whole.
std::u16string Leaf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// Copies through a temporary file beside the target and renames it at the end. The target thus
// holds either its old content or the complete new one, even if the copy breaks off.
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
        // A read error and a short write both end the copy as failed; a zero read, the end of the
        // file, has already left the loop.
        ok = n > 0 && write(out, buf, static_cast<size_t>(n)) == n;
    }
    close(in);
    if (out >= 0) {
        // The data is forced to disk before the rename, so the new name cannot point at content
        // not yet written. Both calls stand left of the && so that they run even after an earlier
        // failure and the descriptor is closed.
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
    // The leaf becomes a file name in the version directory, so "." and ".." are refused along
    // with invalid names; either would mean a directory.
    if (!ValidObjectName(leaf, 255) || leaf == u"." || leaf == u"..") {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string source(given);
    if (given.find(u'\\') == std::u16string_view::npos) {
        source = std::u16string(kEnvironmentDir) + u"\\" + leaf;
    }
    std::string from, to;
    if (!MapPath(source, from) || !MapPath(DriverFilePath(leaf), to)) {
        return ERROR_INVALID_PARAMETER;
    }
    struct stat st {};
    if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Reached when the source is missing. A file installed earlier is enough, so a driver can
        // be registered again after its source has gone.
        if (stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            return ERROR_SUCCESS; // already in place
        }
        return ERROR_FILE_NOT_FOUND;
    }
    char a[4096], b[4096];
    // Two spellings or a link may lead to one file, for instance when the caller names the version
    // directory itself; then there is nothing to copy. If the target does not exist yet, realpath
    // fails and the copy goes ahead.
    if (realpath(from.c_str(), a) && realpath(to.c_str(), b) && std::strcmp(a, b) == 0) {
        return ERROR_SUCCESS;
    }
    return CopyHostFile(from, to) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Each text keeps its terminator and one more ends the list: "a" and "b" become a, 0, b, 0, 0. An
// empty list is just the final terminator, two bytes.
std::string MultiSz(const std::vector<std::u16string>& items) {
    std::string out;
    for (const auto& item : items) {
        out.append(reinterpret_cast<const char*>(item.c_str()), (item.size() + 1) * 2);
    }
    out.append(2, '\0');
    return out;
}

// Reads the form MultiSz writes and stops at the first empty text. Stored bytes need not be well
// formed: a missing final terminator is tolerated, and an odd last byte is dropped, so 5 bytes are
// read as 2 characters.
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

bool IsOurEnvironment(LPCWSTR env) {
    // A null environment stands for the one supported here.
    return !env || EqualNoCase(env, ZELP_SPOOL_ENVIRONMENT);
}

// Collects all names first, so callers can look up keys while walking the list without disturbing
// the enumeration by index. Any error ends the list.
std::vector<std::u16string> SubKeyNames(Session& s, KeyId key) {
    std::vector<std::u16string> names;
    std::u16string name;
    for (DWORD i = 0; s.SubKeyAt(key, i, name, nullptr) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
    }
    return names;
}

} // namespace

extern "C" {

BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    if (!phPrinter) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *phPrinter = nullptr;
    if (!pPrinterName) {
        return Fail(ERROR_INVALID_PRINTER_NAME);
    }
    ACCESS_MASK desired = pDefault ? pDefault->DesiredAccess : 0;
    // A caller that asks for no particular access gets the right to print and nothing more; it can
    // then not change the printer through this handle.
    ACCESS_MASK rights = desired ? MapPrinterAccess(desired) : PRINTER_ACCESS_USE;
    if ((rights & kAdminRights) && !IsAdministrator()) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::u16string_view name(pPrinterName);
    OpenPrinterRec rec;
    rec.access = rights;
    // Splits a path into server and queue: in "\\SERVER\Queue" the next backslash is at index 8,
    // so the server is "\\SERVER" and the name "Queue". The server keeps its leading backslashes,
    // as HiveOf expects.
    if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
        size_t cut = name.find(u'\\', 2);
        if (cut == std::u16string_view::npos) {
            return Fail(ERROR_INVALID_PRINTER_NAME);
        }
        rec.server = std::u16string(name.substr(0, cut));
        name = name.substr(cut + 1);
    }
    Session s;
    KeyId hive = 0;
    DWORD rc = s.status();
    if (rc == ERROR_SUCCESS) {
        // An unknown or malformed server is reported as a bad printer name, because the name is
        // all the caller gave.
        rc = HiveOf(s, rec.server, hive) == ERROR_SUCCESS ? ERROR_SUCCESS
                                                          : ERROR_INVALID_PRINTER_NAME;
    }
    if (rc == ERROR_SUCCESS) {
        rc = FindPrinter(s, hive, name, rec.printer);
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    // Taken from the same session that found the key, so key id and generation belong together.
    rec.generation = s.generation();
    *phPrinter = NewHandle(rec);
    return TRUE;
}

BOOL ClosePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    if (!Handles().erase(reinterpret_cast<std::uintptr_t>(hPrinter))) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    return TRUE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    // Only levels 2 and 4 are cached. For others the epoch stays 0, with which Find finds nothing
    // and Keep keeps nothing.
    std::uint64_t epoch = Level == 2 || Level == 4 ? s.CacheEpoch() : 0;
    std::string key = epoch != 0 ? AnswerKey('P', Level, rec) : std::string();
    if (const Packer* kept = Answers().Find(key, epoch)) {
        return kept->Emit(pPrinter, cbBuf, pcbNeeded);
    }
    PrinterRecord r;
    ReadPrinter(s, rec, r);
    const size_t base = 0;
    switch (Level) {
    case 2: {
        Packer p(sizeof(PRINTER_INFO_2W));
        PackPrinter2(p, base, r);
        // Emitted before Keep takes the Packer away. It is kept even if the buffer was too short,
        // so the usual second call with a large enough buffer is answered from the cache.
        BOOL ok = p.Emit(pPrinter, cbBuf, pcbNeeded);
        Answers().Keep(std::move(key), epoch, std::move(p));
        return ok;
    }
    case 4: {
        Packer p(sizeof(PRINTER_INFO_4W));
        PackPrinter4(p, base, r);
        BOOL ok = p.Emit(pPrinter, cbBuf, pcbNeeded);
        Answers().Keep(std::move(key), epoch, std::move(p));
        return ok;
    }
    case 7: {
        Packer p(sizeof(PRINTER_INFO_7W));
        // The stored GUID is the only record of publication: SetPrinterW empties it to unpublish,
        // and an empty one is shown as a null pointer.
        bool published = !r.objectGuid.empty();
        p.String(ZELP_AT(PRINTER_INFO_7W, pszObjectGUID), published ? &r.objectGuid : nullptr);
        p.Put(ZELP_AT(PRINTER_INFO_7W, dwAction), published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH);
        return p.Emit(pPrinter, cbBuf, pcbNeeded);
    }
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (Level != 0 && Level != 2 && Level != 7) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    // A command goes with level 0 and only with it. Level 0 with command 0 makes both sides true,
    // and level 2 with command 1 makes both false, so each is refused.
    if ((Level == 0) == (Command == 0) || (Level != 0 && !pPrinter)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!(rec.access & PRINTER_ACCESS_ADMINISTER)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    KeyId k = rec.printer;
    if (Level == 0) {
        DWORD status = s.GetDword(k, u"Status");
        switch (Command) {
        case PRINTER_CONTROL_PAUSE:
            status |= PRINTER_STATUS_PAUSED;
            break;
        case PRINTER_CONTROL_RESUME:
            status &= ~PRINTER_STATUS_PAUSED;
            break;
        case PRINTER_CONTROL_PURGE:
            break; // no jobs are kept
        case PRINTER_CONTROL_SET_STATUS:
            if (!pPrinter) {
                return Fail(ERROR_INVALID_PARAMETER);
            }
            // For this command the pointer argument carries the new status itself, which replaces
            // all bits; pause and resume change only the paused bit.
            std::memcpy(&status, pPrinter, sizeof status);
            break;
        default:
            return Fail(ERROR_INVALID_PRINTER_COMMAND);
        }
        rc = s.SetDword(k, u"Status", status);
        return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
    }
    if (Level == 7) {
        PRINTER_INFO_7W info;
        std::memcpy(&info, pPrinter, sizeof info);
        std::u16string guid = s.GetString(k, u"ObjectGUID");
        switch (info.dwAction) {
        case DSPRINT_PUBLISH:
            // Publishing twice keeps the GUID that is already known; only republishing makes a new
            // one.
            if (guid.empty()) {
                guid = NewObjectGuid();
            }
            break;
        case DSPRINT_REPUBLISH:
            guid = NewObjectGuid();
            break;
        case DSPRINT_UNPUBLISH:
            guid.clear();
            break;
        case DSPRINT_UPDATE:
            return TRUE; // the directory entry follows the printer by itself
        default:
            return Fail(ERROR_INVALID_PARAMETER);
        }
        rc = s.SetString(k, u"ObjectGUID", guid);
        return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
    }

    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    size_t devSize = 0;
    // A null device mode is allowed and leaves devSize 0, so the stored one stays untouched. One
    // that is given but malformed is refused before anything is changed.
    if (info.pDevMode && (devSize = DevModeSize(info.pDevMode)) == 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    KeyId hive = 0;
    rc = HiveOf(s, rec.server, hive);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    // The driver is looked for in the hive that holds the printer, which for a server's printer is
    // the server's.
    if (info.pDriverName && !DriverExists(s, hive, info.pDriverName)) {
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    }
    if (s.Begin() != ERROR_SUCCESS) {
        return Fail(ERROR_LOCK_VIOLATION);
    }
    std::u16string current = s.GetString(k, u"Name");
    // The key is named after the printer, so a new name moves the key. A change of case alone
    // skips the move and only rewrites the Name value below. A server's printer is not renamed,
    // because the caller sees it as "\\SERVER\Queue", which is not its stored name.
    if (info.pPrinterName && rec.server.empty() && !EqualNoCase(info.pPrinterName, current)) {
        if (!ValidObjectName(info.pPrinterName, kMaxPrinterName)) {
            rc = ERROR_INVALID_PRINTER_NAME;
        } else {
            rc = s.Rename(k, info.pPrinterName);
            rc = rc == ERROR_ALREADY_EXISTS ? ERROR_PRINTER_ALREADY_EXISTS : rc;
        }
    }
    struct Field {
        const char16_t* value;
        LPWSTR text;
    } const fields[] = {
        {u"Name", rec.server.empty() ? info.pPrinterName : nullptr},
        {u"Share Name", info.pShareName},
        {u"Port", info.pPortName},
        {u"Printer Driver", info.pDriverName},
        {u"Description", info.pComment},
        {u"Location", info.pLocation},
        {u"Separator File", info.pSepFile},
        {u"Print Processor", info.pPrintProcessor},
        {u"Datatype", info.pDatatype},
        {u"Parameters", info.pParameters},
    };
    for (const auto& f : fields) {
        // A null text keeps the stored value, while an empty string overwrites it. After the first
        // error the rest is skipped.
        if (rc == ERROR_SUCCESS && f.text) {
            rc = s.SetString(k, f.value, f.text);
        }
    }
    // Local and network are not the caller's to set: the local bit is kept as stored and the
    // network bit is never stored, since ReadPrinter adds it to a server's printer. Shared plus
    // network sent for a local printer is stored as shared plus local.
    DWORD attributes = info.Attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK);
    attributes |= s.GetDword(k, u"Attributes") & PRINTER_ATTRIBUTE_LOCAL;
    struct Number {
        const char16_t* value;
        DWORD number;
    } const numbers[] = {
        {u"Attributes", attributes},
        {u"Priority", info.Priority},
        {u"Default Priority", info.DefaultPriority},
        {u"StartTime", info.StartTime},
        {u"UntilTime", info.UntilTime},
    };
    // Numbers have no way to say "unchanged", so these are always written. Callers should start
    // from what GetPrinterW gave them.
    for (const auto& n : numbers) {
        if (rc == ERROR_SUCCESS) {
            rc = s.SetDword(k, n.value, n.number);
        }
    }
    if (rc == ERROR_SUCCESS && devSize) {
        rc = s.SetValue(k, u"Default DevMode", 3 /* REG_BINARY */, info.pDevMode, devSize);
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc); // the session rolls the change back
    }
    rc = s.Commit();
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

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
    // Taken only after the environment and level checks, so a kept answer is never given for
    // arguments that would be refused. The environment is not part of the key because only one is
    // accepted.
    std::uint64_t epoch = s.CacheEpoch();
    std::string answerKey = epoch != 0 ? AnswerKey('D', Level, rec) : std::string();
    if (const Packer* kept = Answers().Find(answerKey, epoch)) {
        return kept->Emit(pDriverInfo, cbBuf, pcbNeeded);
    }
    // The driver as installed here (for a server's printer: the local copy).
    std::u16string name = s.GetString(rec.printer, u"Printer Driver");
    KeyId hive = 0, drivers = 0, key = 0;
    if (s.Root(regstore::kMachineRoot, true, hive) != ERROR_SUCCESS ||
        !ValidObjectName(name, 255) || s.Find(hive, kDriversPath, drivers) != ERROR_SUCCESS ||
        s.Find(drivers, name, key) != ERROR_SUCCESS) {
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    }
    std::u16string env = ZELP_SPOOL_ENVIRONMENT;
    // The registry holds bare file names, which are turned into full paths here. An empty name
    // stays empty; otherwise it would come out as the path of the directory.
    auto file = [&](const char16_t* value) {
        std::u16string leaf = s.GetString(key, value);
        return leaf.empty() ? leaf : DriverFilePath(leaf);
    };
    const size_t base = 0;
    if (Level == 1) {
        Packer p(sizeof(DRIVER_INFO_1W));
        p.String(ZELP_AT(DRIVER_INFO_1W, pName), name);
        BOOL ok = p.Emit(pDriverInfo, cbBuf, pcbNeeded);
        Answers().Keep(std::move(answerKey), epoch, std::move(p));
        return ok;
    }
    // Level 3 begins with the fields of level 2 in the same places, so the offsets of
    // DRIVER_INFO_3W serve both. Fields beyond level 2 may be set only in the level 3 branch, as
    // the fixed part is too short for them otherwise.
    Packer p(Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    p.Put(ZELP_AT(DRIVER_INFO_3W, cVersion), s.GetDword(key, u"Version", ZELP_DRIVER_VERSION));
    p.String(ZELP_AT(DRIVER_INFO_3W, pName), name);
    p.String(ZELP_AT(DRIVER_INFO_3W, pEnvironment), env);
    p.String(ZELP_AT(DRIVER_INFO_3W, pDriverPath), file(u"Driver"));
    p.String(ZELP_AT(DRIVER_INFO_3W, pDataFile), file(u"Data File"));
    p.String(ZELP_AT(DRIVER_INFO_3W, pConfigFile), file(u"Configuration File"));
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
        // Without dependent files the pointer stays null and does not point to an empty list.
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
    // A server name is only checked for its form. The answer is the same directory for every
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
    // Size in bytes with the terminator: the path has 37 characters, so 38 times 2 makes 76.
    DWORD needed = static_cast<DWORD>((kEnvironmentDir.size() + 1) * 2);
    *pcbNeeded = needed;
    if (!pDriverDirectory || cbBuf < needed) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // The copy into a string supplies the terminator that the byte count includes, which a view
    // does not promise.
    std::u16string dir(kEnvironmentDir);
    std::memcpy(pDriverDirectory, dir.c_str(), needed);
    return TRUE;
}

// Gathers printers of this machine and the user's connections, as the flags ask, and then packs
// them as one array followed by all strings. Printers that cannot be found are left out without an
// error, so an empty list is a success.
BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *pcReturned = 0;
    if (Level != 2 && Level != 4) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    if (Name && *Name) {
        return Fail(ERROR_INVALID_NAME);
    }
    Session s;
    if (s.status() != ERROR_SUCCESS) {
        return Fail(s.status());
    }
    std::vector<PrinterRecord> found;
    KeyId hive = 0, printers = 0;
    if ((Flags & PRINTER_ENUM_LOCAL) &&
        s.Root(regstore::kMachineRoot, true, hive) == ERROR_SUCCESS &&
        s.Find(hive, kPrintersPath, printers) == ERROR_SUCCESS) {
        for (const auto& name : SubKeyNames(s, printers)) {
            // This record only carries the key and server name to ReadPrinter. It never becomes a
            // handle, so access and generation stay at 0.
            OpenPrinterRec rec;
            if (s.Find(printers, name, rec.printer) == ERROR_SUCCESS) {
                found.emplace_back();
                ReadPrinter(s, rec, found.back());
            }
        }
    }
    KeyId user = 0, connections = 0;
    if ((Flags & PRINTER_ENUM_CONNECTIONS) &&
        s.Root(regstore::UserRoot(Facts().userName), true, user) == ERROR_SUCCESS &&
        s.Find(user, kConnectionsPath, connections) == ERROR_SUCCESS) {
        for (const auto& entry : SubKeyNames(s, connections)) {
            // ",,SERVER,Name"
            if (entry.size() < 4 || entry.compare(0, 2, u",,") != 0) {
                continue;
            }
            // In ",,SERVER,Queue" the comma after the server is at index 8, so the server is the 6
            // characters from index 2 and the name starts at 9. Neither part can hold a comma, as
            // ValidObjectName refuses it.
            size_t comma = entry.find(u',', 2);
            if (comma == std::u16string::npos) {
                continue;
            }
            OpenPrinterRec rec;
            rec.server = u"\\\\" + entry.substr(2, comma - 2);
            KeyId serverHive = 0;
            // A connection whose server or queue no longer exists is passed over and its entry is
            // left in place.
            if (HiveOf(s, rec.server, serverHive) == ERROR_SUCCESS &&
                FindPrinter(s, serverHive, entry.substr(comma + 1), rec.printer) == ERROR_SUCCESS) {
                found.emplace_back();
                ReadPrinter(s, rec, found.back());
            }
        }
    }
    size_t each = Level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_4W);
    // The fixed part is the whole array, so the strings of all printers come after the last
    // structure and callers can index the array directly.
    Packer p(each * found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (Level == 2) {
            PackPrinter2(p, i * each, found[i]);
        } else {
            PackPrinter4(p, i * each, found[i]);
        }
    }
    if (!p.Emit(pPrinterEnum, cbBuf, pcbNeeded)) {
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(found.size());
    return TRUE;
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
    return GetData(hPrinter, kPrinterDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    // A null key name becomes an empty one, which DataKey refuses with ERROR_INVALID_PARAMETER.
    return GetData(hPrinter, View(pKeyName), pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
    // Writes with remove off, so the data key is created if the printer lacks it.
    return ChangeData(hPrinter, kPrinterDataKey, pValueName, false, Type, pData, cbData);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                        LPBYTE pData, DWORD cbData) {
    return ChangeData(hPrinter, View(pKeyName), pValueName, false, Type, pData, cbData);
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
    // With remove on, the type and data arguments are ignored, so zeros are passed.
    return ChangeData(hPrinter, kPrinterDataKey, pValueName, true, 0, nullptr, 0);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
    return ChangeData(hPrinter, View(pKeyName), pValueName, true, 0, nullptr, 0);
}

DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
    DWORD rc = ERROR_SUCCESS;
    // The buffer may be null only if its size is 0, which is how a caller asks for the size.
    if (!pcbEnumValues || !pnEnumValues || (!pEnumValues && cbEnumValues)) {
        rc = ERROR_INVALID_PARAMETER;
    }
    Session s;
    OpenPrinterRec rec;
    KeyId key = 0;
    if (rc == ERROR_SUCCESS) {
        rc = Resolve(s, hPrinter, rec);
    }
    if (rc == ERROR_SUCCESS) {
        rc = DataKey(s, rec, View(pKeyName), false, key);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return rc;
    }
    struct Entry {
        std::u16string name;
        DWORD type;
        std::string data;
    };
    std::vector<Entry> entries;
    Entry e;
    // All values are read before packing, because the size of the array has to be known when the
    // Packer is made.
    for (DWORD i = 0; s.ValueAt(key, i, e.name, e.type, &e.data) == ERROR_SUCCESS; ++i) {
        entries.push_back(e);
    }
    const size_t each = sizeof(PRINTER_ENUM_VALUESW);
    Packer p(each * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t base = i * each;
        p.String(ZELP_AT(PRINTER_ENUM_VALUESW, pValueName), entries[i].name);
        // Counts bytes with the terminator: a name of 4 characters gives 10.
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, cbValueName),
              static_cast<DWORD>((entries[i].name.size() + 1) * 2));
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, dwType), entries[i].type);
        // Aligned to 8, so callers may read numbers straight from the data. The type is passed
        // along and the bytes are not changed.
        p.Block(ZELP_AT(PRINTER_ENUM_VALUESW, pData), entries[i].data, 8);
        p.Put(ZELP_AT(PRINTER_ENUM_VALUESW, cbData), static_cast<DWORD>(entries[i].data.size()));
    }
    *pnEnumValues = 0;
    if (!p.Emit(pEnumValues, cbEnumValues, pcbEnumValues)) {
        // Replaces the error Emit has set, because data calls report a short buffer as
        // ERROR_MORE_DATA. The needed size has been stored by then, and the count stays 0.
        SetLastError(ERROR_MORE_DATA);
        return ERROR_MORE_DATA;
    }
    *pnEnumValues = static_cast<DWORD>(entries.size());
    return ERROR_SUCCESS;
}

// Puts the driver's files in place first and then writes its registry entry in one transaction, so
// the entry names only files that were installed. Adding a driver that already exists overwrites
// its values.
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
    DRIVER_INFO_3W info{};
    // Only the level's own size is read from the caller. With level 2 the other fields keep their
    // zeros, so help file, dependents, monitor and data type count as not given.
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
        std::u16string leaf;
    } files[] = {
        {u"Driver", info.pDriverPath, {}},
        {u"Data File", info.pDataFile, {}},
        {u"Configuration File", info.pConfigFile, {}},
        {u"Help File", info.pHelpFile, {}},
    };
    std::vector<std::u16string> dependents;
    if (info.pDependentFiles) {
        // Walks a list of strings that ends with an empty one, stepping over each terminator. The
        // texts are copied because each is later replaced by its bare file name.
        for (const char16_t* p = info.pDependentFiles; *p;
             p += std::char_traits<char16_t>::length(p) + 1) {
            dependents.emplace_back(p);
        }
    }
    for (auto& f : files) {
        // A file that is not given keeps an empty leaf, which is written to the registry and so
        // clears an older value.
        if (!f.given || !*f.given) {
            continue;
        }
        DWORD rc = local ? InstallDriverFile(f.given, f.leaf) : ERROR_SUCCESS;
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
        // From here on the list holds bare names, which is what GetPrinterDriverW expects to put
        // behind the version directory.
        d = leaf;
    }
    Session s;
    KeyId hive = 0, key = 0;
    bool created = false;
    DWORD rc = s.status();
    if (rc == ERROR_SUCCESS) {
        // Creation is on, so the first driver added to a server is what brings that server's hive
        // into being. AddPrinterW relies on this, as it does not create one.
        rc = HiveOf(s, local ? u"" : View(pName), hive, true);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Create(hive, std::u16string(kDriversPath) + u"\\" + info.pName, key, created);
    }
    for (const auto& f : files) {
        if (rc == ERROR_SUCCESS) {
            rc = s.SetString(key, f.value, f.leaf);
        }
    }
    if (rc == ERROR_SUCCESS) {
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
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

// Checks the arguments, then creates the key, its values and its data key in one transaction, and
// returns a handle with full access to the new printer. The driver must already be registered in
// the same hive.
HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
    if (!IsAdministrator()) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (Level != 2) {
        Fail(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    if (!pPrinter) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    OpenPrinterRec rec;
    rec.access = PRINTER_ALL_ACCESS;
    if (pName && *pName) {
        if (ServerOf(pName).empty()) {
            Fail(ERROR_INVALID_NAME);
            return nullptr;
        }
        rec.server = pName;
    }
    DWORD rc = ERROR_SUCCESS;
    size_t devSize = 0;
    if (!info.pPrinterName || !ValidObjectName(info.pPrinterName, kMaxPrinterName)) {
        rc = ERROR_INVALID_PRINTER_NAME;
    } else if (!info.pPortName || !*info.pPortName || !info.pDriverName) {
        rc = ERROR_INVALID_PARAMETER;
    } else if (info.pDevMode && (devSize = DevModeSize(info.pDevMode)) == 0) {
        rc = ERROR_INVALID_PARAMETER;
    }
    Session s;
    KeyId hive = 0, printer = 0;
    if (rc == ERROR_SUCCESS) {
        rc = s.status();
    }
    if (rc == ERROR_SUCCESS) {
        rc = HiveOf(s, rec.server, hive);
        rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PRINTER_DRIVER
                                        : rc; // a server without drivers
    }
    if (rc == ERROR_SUCCESS && !DriverExists(s, hive, info.pDriverName)) {
        rc = ERROR_UNKNOWN_PRINTER_DRIVER;
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    // Tested inside the transaction, so no other process can add the same name between the test
    // and the creation.
    if (rc == ERROR_SUCCESS && FindPrinter(s, hive, info.pPrinterName, printer) == ERROR_SUCCESS) {
        rc = ERROR_PRINTER_ALREADY_EXISTS;
    }
    bool created = false;
    if (rc == ERROR_SUCCESS) {
        rc = s.Create(hive, std::u16string(kPrintersPath) + u"\\" + info.pPrinterName, printer,
                      created);
    }
    struct Field {
        const char16_t* value;
        std::u16string_view text;
    } const fields[] = {
        {u"Name", info.pPrinterName},
        {u"Share Name", View(info.pShareName)},
        {u"Port", info.pPortName},
        {u"Printer Driver", info.pDriverName},
        {u"Description", View(info.pComment)},
        {u"Location", View(info.pLocation)},
        {u"Separator File", View(info.pSepFile)},
        {u"Print Processor", info.pPrintProcessor ? View(info.pPrintProcessor) : u"winprint"},
        {u"Datatype", info.pDatatype ? View(info.pDatatype) : u"RAW"},
        {u"Parameters", View(info.pParameters)},
    };
    for (const auto& f : fields) {
        if (rc == ERROR_SUCCESS) {
            rc = s.SetString(printer, f.value, f.text);
        }
    }
    // The printer is local to whichever machine's hive holds it, so the local bit is set even for
    // one on a server. ReadPrinter shows that one as a network printer.
    DWORD attributes = (info.Attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK)) |
                       PRINTER_ATTRIBUTE_LOCAL;
    struct Number {
        const char16_t* value;
        DWORD number;
    } const numbers[] = {
        {u"Attributes", attributes},
        {u"Priority", info.Priority ? info.Priority : 1},
        {u"Default Priority", info.DefaultPriority},
        {u"StartTime", info.StartTime},
        {u"UntilTime", info.UntilTime},
        {u"Status", 0},
    };
    for (const auto& n : numbers) {
        if (rc == ERROR_SUCCESS) {
            rc = s.SetDword(printer, n.value, n.number);
        }
    }
    if (rc == ERROR_SUCCESS && devSize) {
        rc = s.SetValue(printer, u"Default DevMode", 3 /* REG_BINARY */, info.pDevMode, devSize);
    }
    KeyId data = 0;
    if (rc == ERROR_SUCCESS) {
        // Made empty with the printer, so GetPrinterDataW finds its key from the start.
        rc = s.Create(printer, kPrinterDataKey, data, created);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    if (rc != ERROR_SUCCESS) {
        Fail(rc);
        return nullptr;
    }
    rec.printer = printer;
    rec.generation = s.generation();
    HANDLE handle = NewHandle(rec);
    // Only for printers of this machine. The second argument tells whether the caller left out the
    // device mode.
    if (rec.server.empty()) {
        zelp::platform::SpoolPrinterAdded(info.pPrinterName, devSize == 0);
    }
    return handle;
}

// Records a connection in the user's hive after checking that the server knows the queue. Adding
// the same connection again rewrites the same entry.
BOOL AddPrinterConnectionW(LPWSTR pName) {
    std::u16string_view name = View(pName);
    // The search starts after the two leading backslashes: "\\SERVER\Queue" is cut at index 8. The
    // part before the cut must pass ServerOf, so a name without a server is refused.
    size_t cut = name.size() > 2 ? name.find(u'\\', 2) : std::u16string_view::npos;
    if (cut == std::u16string_view::npos || ServerOf(name.substr(0, cut)).empty()) {
        return Fail(ERROR_INVALID_PRINTER_NAME);
    }
    std::u16string server(name.substr(0, cut));
    std::u16string queue(name.substr(cut + 1));
    Session s;
    KeyId hive = 0, printer = 0, user = 0, entry = 0;
    DWORD rc = s.status();
    if (rc == ERROR_SUCCESS) {
        rc = HiveOf(s, server, hive) == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_INVALID_PRINTER_NAME;
    }
    if (rc == ERROR_SUCCESS) {
        rc = FindPrinter(s, hive, queue, printer);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Root(regstore::UserRoot(Facts().userName), true, user);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    bool created = false;
    if (rc == ERROR_SUCCESS) {
        // The stored spelling of the queue name, as the server has it.
        std::u16string stored = s.GetString(printer, u"Name", queue);
        // The leading backslashes of the server are dropped, giving a key named ",,SERVER,Queue",
        // the form EnumPrintersW takes apart and DeletePrinterConnectionW builds again.
        rc = s.Create(user,
                      std::u16string(kConnectionsPath) + u"\\,," + server.substr(2) + u"," + stored,
                      entry, created);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.SetString(entry, u"Server", server);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.SetString(entry, u"Provider", u"win32spl.dll");
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    zelp::platform::SpoolConnectionAdded(pName);
    return TRUE;
}

// Works in two sessions with the driver's call between them. The first checks the rights and finds
// the shown name, and the second does the deletion.
BOOL DeletePrinter(HANDLE hPrinter) {
    std::u16string shown;
    {
        // The inner block ends this session before the driver is called, so the store is not held
        // while outside code runs.
        Session s;
        OpenPrinterRec rec;
        const DWORD rc = Resolve(s, hPrinter, rec);
        if (rc != ERROR_SUCCESS) {
            return Fail(rc);
        }
        if (!(rec.access & PRINTER_ACCESS_ADMINISTER)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        const std::u16string name = s.GetString(rec.printer, u"Name");
        shown = rec.server.empty() ? name : rec.server + u"\\" + name;
    }
    // The driver hears of it while the printer is still there.
    zelp::platform::SpoolPrinterDeleting(shown.c_str(), PRINTER_EVENT_DELETE);
    Session s;
    OpenPrinterRec rec;
    // Resolved afresh, because the printer may have been deleted while the driver was being told.
    // The handle stays in the table until ClosePrinter, but Resolve refuses it once the key is
    // gone.
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc == ERROR_SUCCESS) {
        rc = s.DeleteTree(rec.printer); // commits its own change
    }
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL DeletePrinterConnectionW(LPWSTR pName) {
    std::u16string_view name = View(pName);
    size_t cut = name.size() > 2 ? name.find(u'\\', 2) : std::u16string_view::npos;
    if (cut == std::u16string_view::npos || ServerOf(name.substr(0, cut)).empty()) {
        return Fail(ERROR_INVALID_PRINTER_NAME);
    }
    const std::u16string server(name.substr(0, cut));
    const std::u16string queue(name.substr(cut + 1));
    KeyId user = 0, connections = 0, entry = 0;
    {
        Session s;
        DWORD rc = s.status();
        if (rc == ERROR_SUCCESS) {
            // Creation is off here, as a lookup should not make a hive for a user who has none. A
            // missing hive just means there is no such connection.
            rc = s.Root(regstore::UserRoot(Facts().userName), false, user);
        }
        if (rc == ERROR_SUCCESS) {
            rc = s.Find(user, kConnectionsPath, connections);
        }
        if (rc == ERROR_SUCCESS) {
            // Looks up the name AddPrinterConnectionW gave the entry. The server itself is not
            // asked, so a connection can be removed even after its printer has gone.
            rc = s.Find(connections, u",," + server.substr(2) + u"," + queue, entry);
        }
        if (rc != ERROR_SUCCESS) {
            return Fail(ERROR_INVALID_PRINTER_NAME);
        }
    }
    zelp::platform::SpoolPrinterDeleting(pName, PRINTER_EVENT_DELETE_CONNECTION);
    Session s;
    DWORD rc = s.status();
    if (rc == ERROR_SUCCESS) {
        rc = s.DeleteTree(entry); // commits its own change
    }
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

} // extern "C"

// ---------------------------------------------------------------- jobs

namespace {

// Shared by all printers, which is why job ids have to be unique across the machine and not just
// per printer.
constexpr std::u16string_view kSpoolFolder = u"C:\\Windows\\System32\\spool\\PRINTERS";
constexpr std::u16string_view kJobsKey = u"Jobs";

// The document open on a printer handle.
struct OpenJob {
    DWORD jobId = 0;
    int fd = -1;
    std::string partPath, finalPath;
    DWORD pages = 0;
    std::uint64_t size = 0;
    bool failed = false; // a write failed: the job cannot end whole
};

// Uses the same handle numbers as Handles and the same lock. One entry per handle means one open
// document per handle.
std::unordered_map<std::uintptr_t, OpenJob>& OpenJobs() {
    static auto* jobs = new std::unordered_map<std::uintptr_t, OpenJob>();
    return *jobs;
}

// The plain decimal number, used as the key name under "Jobs": job 7 is "7". Only digits occur, so
// widening each character is enough.
std::u16string JobName(DWORD jobId) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", jobId);
    std::u16string out;
    for (const char* c = digits; *c; ++c) {
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}

// FILETIME counts units of 100 nanoseconds from 1601. Dividing by 10,000,000 gives seconds, and
// 11,644,473,600 of them lie before 1970. Ticks of 116444736012345678 give second 1 and, from the
// tick count divided by 10,000, 234 milliseconds.
SYSTEMTIME NowUtc() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const time_t seconds = static_cast<time_t>(ticks / 10000000u) - 11644473600LL;
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(parts.tm_year + 1900);
    st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st.wDay = static_cast<WORD>(parts.tm_mday);
    st.wHour = static_cast<WORD>(parts.tm_hour);
    st.wMinute = static_cast<WORD>(parts.tm_min);
    st.wSecond = static_cast<WORD>(parts.tm_sec);
    st.wMilliseconds = static_cast<WORD>(ticks / 10000u % 1000u);
    return st;
}

// Runs change on the job's record key inside one transaction.
template <typename F> DWORD ChangeJob(HANDLE h, DWORD jobId, bool create, F change) {
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, h, rec);
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    KeyId key = 0;
    const std::u16string path = std::u16string(kJobsKey) + u"\\" + JobName(jobId);
    if (create) {
        bool created = false;
        rc = s.Create(rec.printer, path, key, created);
    } else {
        rc = s.Find(rec.printer, path, key);
    }
    if (rc == ERROR_SUCCESS) {
        rc = change(s, key, rec);
    }
    // Ends the transaction on failure as well, and the earlier error wins over the result of the
    // commit.
    const DWORD committed = s.Commit();
    return rc != ERROR_SUCCESS ? rc : committed;
}

// Best effort: errors are ignored, since the caller is already giving the job up.
void DropJob(HANDLE h, DWORD jobId) {
    Session s;
    OpenPrinterRec rec;
    if (Resolve(s, h, rec) == ERROR_SUCCESS && s.Begin() == ERROR_SUCCESS) {
        s.DeleteKey(rec.printer, std::u16string(kJobsKey) + u"\\" + JobName(jobId));
        s.Commit();
    }
}

// A new job id of the machine (1, 2, ...), kept beside the printers.
DWORD NextJobId(DWORD& jobId) {
    Session s;
    DWORD rc = s.status();
    KeyId hive = 0, printers = 0;
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    rc = static_cast<DWORD>(s.Root(regstore::kMachineRoot, true, hive));
    if (rc == ERROR_SUCCESS) {
        bool created = false;
        rc = static_cast<DWORD>(s.Create(hive, kPrintersPath, printers, created));
    }
    if (rc == ERROR_SUCCESS) {
        jobId = s.GetDword(printers, u"NextJobId", 1);
        // Zero is never handed out, because StartDocPrinterW returns 0 for failure. After
        // 0xFFFFFFFF the sum wraps to 0 and the counter starts again at 1.
        if (jobId == 0) {
            jobId = 1;
        }
        rc = static_cast<DWORD>(s.SetDword(printers, u"NextJobId", jobId + 1 == 0 ? 1 : jobId + 1));
    }
    const DWORD committed = s.Commit();
    return rc != ERROR_SUCCESS ? rc : committed;
}

// The caller must hold gHandleLock and may use the pointer only while holding it, as another
// thread could otherwise take the entry away.
OpenJob* FindOpenJob(HANDLE h) {
    auto it = OpenJobs().find(reinterpret_cast<std::uintptr_t>(h));
    return it != OpenJobs().end() ? &it->second : nullptr;
}

// Closes and removes what a job wrote; its record goes too.
void DiscardJob(HANDLE h, OpenJob& job) {
    if (job.fd >= 0) {
        close(job.fd);
        job.fd = -1;
    }
    unlink(job.partPath.c_str());
    DropJob(h, job.jobId);
}

// Takes the document open on a handle away from it; false when none is.
bool TakeOpenJob(HANDLE h, OpenJob& job) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    auto it = OpenJobs().find(reinterpret_cast<std::uintptr_t>(h));
    if (it == OpenJobs().end()) {
        return false;
    }
    job = std::move(it->second);
    OpenJobs().erase(it);
    return true;
}

// A quick look in the table only. Whether the printer still exists is found out later, when
// ChangeJob resolves the handle.
bool IsHandleOpen(HANDLE h) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    return Handles().count(reinterpret_cast<std::uintptr_t>(h)) != 0;
}

} // namespace

namespace zelp::platform {
// Gives the hive of the machine that owns the printer, this one or the server. The caller keeps
// the session, since the key id is used within it.
DWORD SpoolServerHive(Session& s, HANDLE printer, KeyId& hive) {
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, printer, rec);
    if (rc == ERROR_SUCCESS && HiveOf(s, rec.server, hive) != ERROR_SUCCESS) {
        rc = ERROR_INVALID_HANDLE;
    }
    return rc;
}

// A Windows path with the id padded to five digits: job 7 is "00007.SPL". Longer ids are not cut,
// and ten digits plus the ending still fit the buffer.
std::u16string JobSpoolFile(DWORD jobId) {
    char name[24];
    std::snprintf(name, sizeof name, "%05u.SPL", jobId);
    std::u16string out(kSpoolFolder);
    out.push_back(u'\\');
    for (const char* c = name; *c; ++c) {
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}
} // namespace zelp::platform

extern "C" {

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsHandleOpen(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    {
        // The lock covers only this test. It must be free again before ChangeJob below, whose
        // Resolve takes it; std::mutex would otherwise deadlock.
        std::lock_guard<std::mutex> lock(gHandleLock);
        if (FindOpenJob(hPrinter)) {
            SetLastError(ERROR_INVALID_PRINTER_STATE); // one document at a time
            return 0;
        }
    }
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    // Long names are cut, not refused: 255 characters for the document and 63 for the data type.
    // Null gives an empty text.
    std::u16string document(View(info->pDocName).substr(0, 255));
    std::u16string datatype(View(info->pDatatype).substr(0, 63));
    DWORD jobId = 0;
    DWORD rc = NextJobId(jobId);
    OpenJob job;
    job.jobId = jobId;
    const std::u16string spool = JobSpoolFile(jobId);
    // Replaces the last three characters, so "00007.SPL" is written as "00007.TMP". Both names lie
    // in one folder, which lets EndDocPrinter turn one into the other by a rename.
    std::u16string part = spool.substr(0, spool.size() - 3) + u"TMP";
    std::string folder;
    if (rc == ERROR_SUCCESS && (!MapPath(kSpoolFolder, folder) || !MapPath(spool, job.finalPath) ||
                                !MapPath(part, job.partPath))) {
        rc = ERROR_PATH_NOT_FOUND;
    }
    if (rc == ERROR_SUCCESS) {
        // The result is ignored on purpose, as the folder normally exists already. If it is really
        // missing, the open that follows fails and reports it.
        mkdir(folder.c_str(), 0777);
        job.fd = open(job.partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (job.fd < 0) {
            rc = ERROR_ACCESS_DENIED;
        }
    }
    if (rc == ERROR_SUCCESS) {
        const SYSTEMTIME submitted = NowUtc();
        const std::u16string user = Facts().userName;
        rc = ChangeJob(hPrinter, jobId, true, [&](Session& s, KeyId key, const OpenPrinterRec&) {
            LONG r = s.SetString(key, u"Document", document);
            // Success is 0, so each step runs only if those before it succeeded, and r ends up as
            // the first error.
            r = r ? r : s.SetString(key, u"User", user);
            r = r ? r : s.SetString(key, u"Datatype", datatype);
            r = r ? r : s.SetDword(key, u"Status", JOB_STATUS_SPOOLING);
            r = r ? r : s.SetDword(key, u"Pages", 0);
            r = r ? r : s.SetDword(key, u"Size", 0);
            r = r ? r : s.SetValue(key, u"Submitted", REG_BINARY, &submitted, sizeof submitted);
            return static_cast<DWORD>(r);
        });
    }
    // Closes and removes the part file if it was opened. The job enters the table only after
    // everything succeeded, so a failed start leaves the handle free for another try.
    if (rc != ERROR_SUCCESS) {
        if (job.fd >= 0) {
            close(job.fd);
            unlink(job.partPath.c_str());
        }
        SetLastError(rc);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJobs()[reinterpret_cast<std::uintptr_t>(hPrinter)] = std::move(job);
    return jobId;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJob* job = FindOpenJob(hPrinter);
    if (!job) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    // Pages are counted when they start; EndPagePrinter only checks that a document is open.
    ++job->pages;
    return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    return FindOpenJob(hPrinter) ? TRUE : Fail(ERROR_SPL_NO_STARTDOC);
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    if (!pcWritten || (!pBuf && cbBuf)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *pcWritten = 0;
    // Held for the whole write, so data from two threads cannot mix within one call and the
    // document cannot be ended halfway through.
    std::lock_guard<std::mutex> lock(gHandleLock);
    OpenJob* job = FindOpenJob(hPrinter);
    if (!job) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    // After one failed write the file has a gap, so further data is refused until the document is
    // ended or aborted.
    if (job->failed) {
        return Fail(ERROR_WRITE_FAULT);
    }
    const BYTE* at = static_cast<const BYTE*>(pBuf);
    DWORD left = cbBuf;
    // A write may take only part of the data, so the rest is sent again from where it stopped, and
    // an interrupted call is simply repeated. The caller's count is raised step by step and so
    // shows how much got through before an error.
    while (left > 0) {
        const ssize_t n = write(job->fd, at, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            job->failed = true;
            return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        }
        at += n;
        left -= static_cast<DWORD>(n);
        *pcWritten += static_cast<DWORD>(n);
    }
    job->size += cbBuf;
    return TRUE;
}

// Ends the document whatever the outcome: the job is out of the table at once, and the handle can
// start a new one even if this call fails.
BOOL EndDocPrinter(HANDLE hPrinter) {
    OpenJob job;
    if (!TakeOpenJob(hPrinter, job)) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    bool whole = !job.failed && fsync(job.fd) == 0;
    // The close stands before the && so that it runs even if the sync failed. An error it reports
    // also makes the job count as broken.
    whole = close(job.fd) == 0 && whole;
    job.fd = -1;
    if (whole) {
        // Renamed only after sync and close succeeded, so a file ending in SPL is always a
        // complete document.
        whole = rename(job.partPath.c_str(), job.finalPath.c_str()) == 0;
    }
    if (!whole) {
        // Nothing of a broken job stays behind as if it had spooled whole.
        unlink(job.partPath.c_str());
        // The record stays, marked as an error, so GetJobW can still tell what became of the job.
        // AbortPrinter, in contrast, removes it.
        ChangeJob(hPrinter, job.jobId, false, [&](Session& s, KeyId key, const OpenPrinterRec&) {
            return static_cast<DWORD>(s.SetDword(key, u"Status", JOB_STATUS_ERROR));
        });
        return Fail(ERROR_WRITE_FAULT);
    }
    // The record holds 32 bits, so a larger job is shown as the highest value: 5,000,000,000 bytes
    // are stored as 4,294,967,295 and do not wrap to a small number.
    const DWORD size = job.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(job.size);
    DWORD rc =
        ChangeJob(hPrinter, job.jobId, false, [&](Session& s, KeyId key, const OpenPrinterRec&) {
            LONG r = s.SetDword(key, u"Status", JOB_STATUS_COMPLETE);
            r = r ? r : s.SetDword(key, u"Pages", job.pages);
            r = r ? r : s.SetDword(key, u"Size", size);
            return static_cast<DWORD>(r);
        });
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL AbortPrinter(HANDLE hPrinter) {
    OpenJob job;
    if (!TakeOpenJob(hPrinter, job)) {
        return Fail(ERROR_SPL_NO_STARTDOC);
    }
    // Removes the part file and the record, so an aborted job leaves nothing but its used id.
    DiscardJob(hPrinter, job);
    return TRUE;
}

// Reads the job's record and the printer's settings in one session and packs them together. Fields
// that are never set here stay zero.
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
             LPDWORD pcbNeeded) {
    if (!pcbNeeded || (!pJob && cbBuf)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (Level != 1 && Level != 2) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    KeyId key = 0;
    // Looked up under this printer's key, so the id of a job on another printer counts as unknown.
    if (s.Find(rec.printer, std::u16string(kJobsKey) + u"\\" + JobName(JobId), key) !=
        ERROR_SUCCESS) {
        return Fail(ERROR_INVALID_PARAMETER); // no such job
    }
    PrinterRecord printer;
    ReadPrinter(s, rec, printer);
    const std::u16string document = s.GetString(key, u"Document");
    const std::u16string user = s.GetString(key, u"User");
    const std::u16string datatype = s.GetString(key, u"Datatype");
    const std::u16string machine = u"\\\\" + Facts().computerName;
    const DWORD status = s.GetDword(key, u"Status");
    const DWORD pages = s.GetDword(key, u"Pages");
    const DWORD size = s.GetDword(key, u"Size");
    SYSTEMTIME submitted{};
    DWORD type = 0;
    std::string bytes;
    // The time is stored as the raw bytes of the structure, so it is used only if the length fits
    // exactly; otherwise all its fields stay zero.
    if (s.GetValue(key, u"Submitted", type, bytes) == ERROR_SUCCESS &&
        bytes.size() == sizeof submitted) {
        std::memcpy(&submitted, bytes.data(), sizeof submitted);
    }
    const size_t base = 0;
    if (Level == 1) {
        Packer p(sizeof(JOB_INFO_1W));
        p.Put(ZELP_AT(JOB_INFO_1W, JobId), JobId);
        p.String(ZELP_AT(JOB_INFO_1W, pPrinterName), printer.name);
        p.String(ZELP_AT(JOB_INFO_1W, pMachineName), machine);
        p.String(ZELP_AT(JOB_INFO_1W, pUserName), user);
        p.String(ZELP_AT(JOB_INFO_1W, pDocument), document);
        p.String(ZELP_AT(JOB_INFO_1W, pDatatype), datatype);
        p.Put(ZELP_AT(JOB_INFO_1W, Status), status);
        p.Put(ZELP_AT(JOB_INFO_1W, Priority), DWORD{1});
        p.Put(ZELP_AT(JOB_INFO_1W, TotalPages), pages);
        p.Put(ZELP_AT(JOB_INFO_1W, Submitted), submitted);
        return p.Emit(pJob, cbBuf, pcbNeeded);
    }
    Packer p(sizeof(JOB_INFO_2W));
    p.Put(ZELP_AT(JOB_INFO_2W, JobId), JobId);
    p.String(ZELP_AT(JOB_INFO_2W, pPrinterName), printer.name);
    p.String(ZELP_AT(JOB_INFO_2W, pMachineName), machine);
    p.String(ZELP_AT(JOB_INFO_2W, pUserName), user);
    p.String(ZELP_AT(JOB_INFO_2W, pDocument), document);
    // The record has no separate name to notify, so the submitting user is given here too.
    p.String(ZELP_AT(JOB_INFO_2W, pNotifyName), user);
    p.String(ZELP_AT(JOB_INFO_2W, pDatatype), datatype);
    // Processor and driver come from the printer as it is now, not from the time the job was
    // submitted.
    p.String(ZELP_AT(JOB_INFO_2W, pPrintProcessor), printer.processor);
    p.String(ZELP_AT(JOB_INFO_2W, pDriverName), printer.driver);
    p.Put(ZELP_AT(JOB_INFO_2W, Status), status);
    p.Put(ZELP_AT(JOB_INFO_2W, Priority), DWORD{1});
    p.Put(ZELP_AT(JOB_INFO_2W, TotalPages), pages);
    p.Put(ZELP_AT(JOB_INFO_2W, Size), size);
    p.Put(ZELP_AT(JOB_INFO_2W, Submitted), submitted);
    return p.Emit(pJob, cbBuf, pcbNeeded);
}
}
