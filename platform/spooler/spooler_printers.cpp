// The spooler's printers: opening and closing them, what GetPrinterW and
// EnumPrintersW tell, SetPrinterW, adding and deleting printers and the
// connections to the printers of print servers; and what the facets of the
// spooler share (spooler_internal.h).
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_hive.h"
#include "platform/spooler/spooler_internal.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace zelp::platform;
using regstore::KeyId;
using regstore::Session;
using namespace zelp::platform::spool;

namespace {

// Keys under this path are named ",,SERVER,Name". AddPrinterConnectionW writes them, EnumPrintersW
// takes them apart and DeletePrinterConnectionW builds the same name to find one, so a change of
// the format has to be made in all three.
constexpr std::u16string_view kConnectionsPath = u"Printers\\Connections";
// Under each user's own hive: one value a printer, named by the printer as
// the user names it, holding the user's own default device mode.
constexpr std::u16string_view kPerUserDevModesPath = u"Printers\\DevModePerUser";

} // namespace

namespace zelp::platform::spool {

// Guards the handle table and gNextHandle. It is held just long enough to look up, insert or erase
// a record; registry work goes on with a copy of the record after the lock is released.
std::mutex gHandleLock;
// Maps the number handed to the caller to what was opened. The map is allocated once and not
// destroyed, so a call made while static objects are being torn down still finds it. Hold
// gHandleLock while using it.
std::unordered_map<std::uintptr_t, OpenPrinterRec>& Handles() {
    static auto* handles = new std::unordered_map<std::uintptr_t, OpenPrinterRec>();
    return *handles;
}

// Returns FALSE so that a BOOL function can set the error and leave in one statement. AddPrinterW,
// which returns a handle, calls it for the error alone and then returns null.
BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

std::u16string_view View(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool IsAdministrator() {
    return Facts().administrator;
}

// The two refused characters are separators elsewhere: a backslash would turn a name into a path
// of several keys, and a comma would split a connection's key name in the wrong place. The length
// is counted in UTF-16 units.
bool ValidObjectName(std::u16string_view name, size_t max) {
    if (name.empty() || name.size() > max) {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20 || c == u'\\' || c == u',') {
            return false;
        }
    }
    // The converted text is dropped; what counts is whether the name can be converted to UTF-8 at
    // all.
    std::string utf8;
    return Utf16ToUtf8(name, utf8);
}

// Stricter than the check made when a printer is looked up, and used where a name is about to be
// stored, by AddPrinterW and by a rename in SetPrinterW. Calling front() and back() is valid
// because ValidObjectName has already refused an empty name and && stops there.
bool ValidNewPrinterName(std::u16string_view name) {
    return ValidObjectName(name, kMaxPrinterName) &&
           name.find(u'\x7F') == std::u16string_view::npos && name.front() != u' ' &&
           name.back() != u' ';
}

// "\\SERVER" -> "SERVER"; empty for anything else.
std::u16string ServerOf(std::u16string_view name) {
    // The shortest name that passes has three characters, such as "\\A". A full printer path such
    // as "\\SRV\Laser" gives an empty result, so callers cut the printer's part off first.
    if (name.size() < 3 || name[0] != u'\\' || name[1] != u'\\') {
        return {};
    }
    std::u16string_view rest = name.substr(2);
    if (rest.find(u'\\') != std::u16string_view::npos || !ValidObjectName(rest, 255)) {
        return {};
    }
    return std::u16string(rest);
}

// The machine hive named by a server argument: null for this machine.
LONG HiveOf(Session& s, std::u16string_view server, KeyId& hive, bool create) {
    // The machine's own hive is opened with create set, whatever the caller asked for; the create
    // argument matters for a server's hive alone. A malformed server name gives
    // ERROR_INVALID_NAME, which keeps it apart from a registry error of Root.
    if (server.empty()) {
        return s.Root(regstore::kMachineRoot, true, hive);
    }
    std::u16string name = ServerOf(server);
    if (name.empty()) {
        return ERROR_INVALID_NAME;
    }
    return s.Root(regstore::ServerRoot(name), create, hive);
}

// Turns a handle into a copy of its record, and is the first step of the calls that take a handle,
// except ClosePrinter. The key id in a record counts only within the store generation it was
// opened in, so a record of another generation is refused.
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
    // Asked after the handle lock is released. A printer deleted through one handle leaves the
    // others in the table until they are closed, and this check is what makes them invalid.
    return s.Exists(out.printer) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A stored device mode is handed out only when it is one that SetPrinterW
// would take: its header words are there and it holds every byte its sizes
// claim, which is what a caller of GetPrinterW reads.
bool IsWholeDevMode(const std::string& bytes) {
    // dmSize and dmDriverExtra lie before dmFields, so this length must be assured before the two
    // words are copied out below.
    if (bytes.size() < offsetof(DEVMODEW, dmFields)) {
        return false;
    }
    WORD size = 0, extra = 0;
    std::memcpy(&size, bytes.data() + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    // The mode must reach at least to the end of dmFields, and the two sizes together must fit the
    // stored bytes. With dmSize 220 and dmDriverExtra 100, 320 bytes pass and 319 do not; extra
    // bytes at the end do no harm to the test.
    return size >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD) && size <= 4096 &&
           static_cast<size_t>(size) + extra <= bytes.size();
}

// Fills the record that the packers read, from the printer's key. h.server decides whether the
// record is shown as a local printer or as one of a server, so it must be set before the call.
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
    // The fallback of 1 agrees with AddPrinterW, which stores 1 when the caller gives a priority
    // of 0.
    r.priority = s.GetDword(k, u"Priority", 1);
    r.defaultPriority = s.GetDword(k, u"Default Priority");
    r.startTime = s.GetDword(k, u"StartTime");
    r.untilTime = s.GetDword(k, u"UntilTime");
    r.status = s.GetDword(k, u"Status");
    DWORD type = 0;
    if (s.GetValue(k, u"Default DevMode", type, r.devmode) != ERROR_SUCCESS ||
        !IsWholeDevMode(r.devmode)) {
        r.devmode.clear();
    }
    if (!h.server.empty()) {
        // Seen from here, a server's printer is a network printer named by its path.
        r.server = h.server;
        // For the server "\\SRV" and the stored name "Laser" this gives "\\SRV\Laser", the form
        // that OpenPrinterW splits again. The attributes are changed in the record alone; the
        // stored ones keep their local bit.
        r.name = h.server + u"\\" + r.name;
        r.attributes = (r.attributes & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK;
    }
}

AnswerCache& Answers() {
    static auto* answers = new AnswerCache(); // lives until exit, like the handles
    return *answers;
}

// The key of one answer: the call, its level and the printer as opened.
std::string AnswerKey(char call, DWORD level, const OpenPrinterRec& rec) {
    // The call, level and key id have fixed widths and come first, and the server name of varying
    // length comes last, so different openings cannot run together into the same bytes. The name
    // is counted in bytes, two a character: "\\SRV" adds 10.
    std::string key(1, call);
    key.append(reinterpret_cast<const char*>(&level), sizeof level);
    key.append(reinterpret_cast<const char*>(&rec.printer), sizeof rec.printer);
    key.append(reinterpret_cast<const char*>(rec.server.data()), rec.server.size() * 2);
    return key;
}

// Collects the names before the caller opens any of the keys, so the caller's loop does not depend
// on the enumeration. Any failure ends the list just as running out of keys does.
std::vector<std::u16string> SubKeyNames(Session& s, KeyId key) {
    std::vector<std::u16string> names;
    std::u16string name;
    for (DWORD i = 0; s.SubKeyAt(key, i, name, nullptr) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
    }
    return names;
}

} // namespace zelp::platform::spool

namespace {

// Guarded by gHandleLock. NewHandle adds 8 before using it, so the first handle is 0x50520008, and
// numbers count upward instead of being taken over from closed handles.
std::uintptr_t gNextHandle = 0x50520000;

// Takes the generic bits out of the request and puts printer rights in their place; specific bits
// pass through. 0x80000000 alone becomes PRINTER_READ. Generic all asks for administration and so
// can be refused by OpenPrinterW, while maximum allowed falls back to PRINTER_READ for a user who
// is no administrator.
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

// One of these bits in a request is enough for OpenPrinterW to demand an administrator.
constexpr ACCESS_MASK kAdminRights = PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER |
                                     0x00010000u /* DELETE */ | 0x00040000u /* WRITE_DAC */ |
                                     0x00080000u /* WRITE_OWNER */;

HANDLE NewHandle(const OpenPrinterRec& rec) {
    std::lock_guard<std::mutex> lock(gHandleLock);
    gNextHandle += 8;
    Handles().emplace(gNextHandle, rec);
    return reinterpret_cast<HANDLE>(gNextHandle);
}

// base is the offset of this printer's fixed part within the answer: 0 for GetPrinterW, and the
// index times the structure size for EnumPrintersW. A printer of this machine passes null for the
// server instead of an empty string.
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
    // Applies the same limits to dmSize as IsWholeDevMode, so that a mode accepted here is also
    // accepted when it is read back. 0 cannot be mistaken for a real size, since the smallest
    // dmSize allowed is above it. Null gives 0 too, so callers for whom null is allowed test the
    // pointer first.
    if (!dm || dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || dm->dmSize > 4096) {
        return 0;
    }
    return static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
}

// Reports a bad name, a missing Printers key and a missing printer alike as
// ERROR_INVALID_PRINTER_NAME. The name is checked first because Find accepts paths: one with a
// backslash could otherwise reach a key below a printer. AddPrinterW uses success here to mean
// that the name is taken.
DWORD FindPrinter(Session& s, KeyId hive, std::u16string_view name, KeyId& printer) {
    KeyId printers = 0;
    if (!ValidObjectName(name, kMaxPrinterName) ||
        s.Find(hive, kPrintersPath, printers) != ERROR_SUCCESS ||
        s.Find(printers, name, printer) != ERROR_SUCCESS) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    return ERROR_SUCCESS;
}

// The hive must be that of the printer's own server, since a driver known to this machine says
// nothing about a server's drivers.
bool DriverExists(Session& s, KeyId hive, std::u16string_view driver) {
    KeyId drivers = 0, key = 0;
    return ValidObjectName(driver, 255) && s.Find(hive, kDriversPath, drivers) == ERROR_SUCCESS &&
           s.Find(drivers, driver, key) == ERROR_SUCCESS;
}

std::u16string NewObjectGuid() {
    std::random_device rd;
    // Builds a random GUID of version 4. The third group gets its leading 4 and the fourth its
    // variant bits by masking: w[1] = 0x1234ABCD gives "1234-4BCD", and w[2] = 0xFFFF0001 gives
    // "BFFF-0001". The shift binds tighter than the mask. The text takes 38 characters and its
    // terminator, which fits the buffer.
    std::uint32_t w[4] = {rd(), rd(), rd(), rd()};
    char text[48];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", w[0], w[1] >> 16,
                  (w[1] & 0x0FFF) | 0x4000, (w[2] >> 16 & 0x3FFF) | 0x8000, w[2] & 0xFFFF, w[3]);
    std::u16string out;
    Utf8ToUtf16(text, out);
    return out;
}

// The value of the calling user's own default device mode of a printer:
// the user's hive and the printer's name as the user opened it.
DWORD PerUserDevModeValue(Session& s, const OpenPrinterRec& rec, bool create, KeyId& key,
                          std::u16string& value) {
    // With create false neither the hive nor the key is made, and the failure that results is how
    // the callers learn that the user has kept nothing.
    KeyId hive = 0;
    LONG rc = s.Root(regstore::UserRoot(Facts().userName), create, hive);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    bool created = false;
    rc = create ? s.Create(hive, kPerUserDevModesPath, key, created)
                : s.Find(hive, kPerUserDevModesPath, key);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    // The name is read from the printer's key instead of being taken from the caller, so reading
    // and writing agree on its spelling. A server's printer gets its path, as in "\\SRV\Laser",
    // which keeps it apart from a local printer called "Laser".
    value = s.GetString(rec.printer, u"Name");
    if (!rec.server.empty()) {
        value = rec.server + u"\\" + value;
    }
    return ERROR_SUCCESS;
}

// The calling user's own default device mode (empty: none kept, or one
// that is not whole).
std::string ReadPerUserDevMode(Session& s, const OpenPrinterRec& rec) {
    KeyId key = 0;
    std::u16string value;
    std::string bytes;
    DWORD type = 0;
    // The order matters: key and value are filled by the first call and used by the second, and
    // the bytes are judged once they have been read.
    if (PerUserDevModeValue(s, rec, false, key, value) != ERROR_SUCCESS ||
        s.GetValue(key, value, type, bytes) != ERROR_SUCCESS || type != 3 /* REG_BINARY */ ||
        !IsWholeDevMode(bytes)) {
        return {};
    }
    return bytes;
}

// Keeps (or, for no device mode, forgets) the calling user's own default
// device mode of the printer: any user who may print keeps their own, in
// their own hive, under the store's lock.
BOOL WritePerUserDevMode(Session& s, const OpenPrinterRec& rec, const DEVMODEW* devmode,
                         size_t size) {
    // The change is begun before the key is looked up or created, so that creating the key and
    // setting the value belong to one change. A failure returns without Commit.
    if (s.Begin() != ERROR_SUCCESS) {
        return Fail(ERROR_LOCK_VIOLATION);
    }
    KeyId key = 0;
    std::u16string value;
    // Creation is asked for when there is a mode to store, so forgetting one does not leave an
    // empty key behind.
    DWORD rc = PerUserDevModeValue(s, rec, devmode != nullptr, key, value);
    if (devmode == nullptr) {
        if (rc != ERROR_SUCCESS) {
            return TRUE; // nothing kept, nothing to forget
        }
        rc = s.DeleteValue(key, value);
        // Forgetting a mode that was not kept counts as success, so the call can be repeated.
        rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    } else if (rc == ERROR_SUCCESS) {
        rc = s.SetValue(key, value, 3 /* REG_BINARY */, devmode, size);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

} // namespace

extern "C" {

BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    if (!phPrinter) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    StartSpoolerOnce();
    *phPrinter = nullptr;
    if (!pPrinterName) {
        return Fail(ERROR_INVALID_PRINTER_NAME);
    }
    // No defaults, or a desired access of 0, opens the printer for use, which a user without
    // administrator rights may do.
    ACCESS_MASK desired = pDefault ? pDefault->DesiredAccess : 0;
    ACCESS_MASK rights = desired ? MapPrinterAccess(desired) : PRINTER_ACCESS_USE;
    // Administrator rights are judged here and recorded in the handle. SetPrinterW and
    // DeletePrinter later look at rec.access and do not ask about the user again.
    if ((rights & kAdminRights) && !IsAdministrator()) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::u16string_view name(pPrinterName);
    OpenPrinterRec rec;
    rec.access = rights;
    // Splits a server path: in "\\SRV\Laser" the search from index 2 finds the backslash at 5,
    // which gives the server "\\SRV" and the name "Laser". "\\SRV" by itself names no printer and
    // is refused.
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
        // A server that cannot be opened is reported as a wrong printer name, while a failure of
        // the session itself keeps its own code.
        rc = HiveOf(s, rec.server, hive) == ERROR_SUCCESS ? ERROR_SUCCESS
                                                          : ERROR_INVALID_PRINTER_NAME;
    }
    if (rc == ERROR_SUCCESS) {
        rc = FindPrinter(s, hive, name, rec.printer);
    }
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    // Recorded from the same session that found the key, because Resolve compares it before
    // relying on rec.printer.
    rec.generation = s.generation();
    *phPrinter = NewHandle(rec);
    return TRUE;
}

// Works on the table alone and opens no session, so a handle can still be closed after its printer
// was deleted or the store's generation has changed. Closing it a second time gives
// ERROR_INVALID_HANDLE.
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
    // Levels 7 and 9 are read anew each time. Level 9 depends on the calling user, who is not part
    // of the key, so keeping it under this key would mix up users.
    std::uint64_t epoch = Level == 2 || Level == 4 ? s.CacheEpoch() : 0;
    std::string key = epoch != 0 ? AnswerKey('P', Level, rec) : std::string();
    // Looked up after Resolve, so a handle that is no longer valid fails before a kept answer can
    // be given. A caller that first asks for the size and then calls again with a buffer can be
    // served here the second time.
    if (const Packer* kept = Answers().Find(key, epoch)) {
        return kept->Emit(pPrinter, cbBuf, pcbNeeded);
    }
    PrinterRecord r;
    ReadPrinter(s, rec, r);
    const size_t base = 0;
    // Levels 2 and 4 are packed once and kept for the next call of the epoch.
    auto packKept = [&](size_t size, void (*pack)(Packer&, size_t, const PrinterRecord&)) {
        Packer p(size);
        pack(p, base, r);
        // The answer is written out before Keep, which takes over both the packer and the key. For
        // that reason the lambda can run just once in a call.
        BOOL ok = p.Emit(pPrinter, cbBuf, pcbNeeded);
        Answers().Keep(std::move(key), epoch, std::move(p));
        return ok;
    };
    switch (Level) {
    case 2:
        return packKept(sizeof(PRINTER_INFO_2W), PackPrinter2);
    case 4:
        return packKept(sizeof(PRINTER_INFO_4W), PackPrinter4);
    case 9: {
        Packer p(sizeof(PRINTER_INFO_9W));
        const std::string own = ReadPerUserDevMode(s, rec);
        // A user who has kept no mode still gets a successful answer, without a device mode; the
        // printer's own default is not put in its place.
        if (!own.empty()) {
            p.Block(ZELP_AT(PRINTER_INFO_9W, pDevMode), own, 8);
        }
        return p.Emit(pPrinter, cbBuf, pcbNeeded);
    }
    case 7: {
        Packer p(sizeof(PRINTER_INFO_7W));
        // Publication has no flag of its own: a stored GUID means published. SetPrinterW at level
        // 7 unpublishes by storing an empty one.
        bool published = !r.objectGuid.empty();
        p.String(ZELP_AT(PRINTER_INFO_7W, pszObjectGUID), published ? &r.objectGuid : nullptr);
        p.Put(ZELP_AT(PRINTER_INFO_7W, dwAction), published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH);
        return p.Emit(pPrinter, cbBuf, pcbNeeded);
    }
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

// Checks the handle, then the level, then the arguments. Level 9 is handled before the test for
// administration because it touches the user's own hive, while the other levels change the printer
// for everyone.
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    Session s;
    OpenPrinterRec rec;
    DWORD rc = Resolve(s, hPrinter, rec);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (Level != 0 && Level != 2 && Level != 7 && Level != 9) {
        return Fail(ERROR_INVALID_LEVEL);
    }
    // Exactly one of Level and Command may be nonzero: level 0 with command 0 is refused, and so
    // is level 2 with a pause command. Level 0 may come without a buffer; the command that needs
    // one checks for it itself.
    if ((Level == 0) == (Command == 0) || (Level != 0 && !pPrinter)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (Level == 9) {
        // The user's own defaults: every user who may print keeps theirs.
        PRINTER_INFO_9W info;
        std::memcpy(&info, pPrinter, sizeof info);
        // A null mode asks to forget the kept one, so a size of 0 is an error when a mode was
        // given and not otherwise.
        const size_t size = info.pDevMode != nullptr ? DevModeSize(info.pDevMode) : 0;
        if (info.pDevMode != nullptr && size == 0) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        return WritePerUserDevMode(s, rec, info.pDevMode, size);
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
            // For this command pPrinter points to the status word itself and not to a structure,
            // and the word replaces the whole stored status. Pause and resume change one bit and
            // leave the rest.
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
        // Publishing again keeps the GUID the printer already has, so whoever refers to it still
        // finds it; republishing draws a new one on purpose.
        switch (info.dwAction) {
        case DSPRINT_PUBLISH:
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
    // From here on a nonzero devSize means that there is a checked mode to store. The checks up to
    // Begin come first so that a refused request does not start a change.
    if (info.pDevMode && (devSize = DevModeSize(info.pDevMode)) == 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    KeyId hive = 0;
    rc = HiveOf(s, rec.server, hive);
    if (rc != ERROR_SUCCESS) {
        return Fail(rc);
    }
    if (info.pDriverName && !DriverExists(s, hive, info.pDriverName)) {
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    }
    if (s.Begin() != ERROR_SUCCESS) {
        return Fail(ERROR_LOCK_VIOLATION);
    }
    std::u16string current = s.GetString(k, u"Name");
    // A name that differs in case alone skips the rename of the key, but the "Name" value below
    // still takes the new spelling. After a real rename the writes go on through k, so they rely
    // on the key id outliving it.
    if (info.pPrinterName && rec.server.empty() && !EqualNoCase(info.pPrinterName, current)) {
        if (!ValidNewPrinterName(info.pPrinterName)) {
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
    // A null text leaves the stored value as it is, while an empty one overwrites it. The name is
    // null for a server's printer, which therefore keeps its name. After the first error nothing
    // more is written.
    for (const auto& f : fields) {
        if (rc == ERROR_SUCCESS && f.text) {
            rc = s.SetString(k, f.value, f.text);
        }
    }
    // The local and network bits are not the caller's to set. GetPrinterW shows a server's printer
    // as network and not local, and a caller who sends that answer back would otherwise store the
    // altered bits. The local bit is taken from the stored value.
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
    // Numbers have no null to mean unchanged, so these are written each time and the caller has to
    // fill them in. Status is left out; it is changed through level 0.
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
    // The two flags add up: local printers come first, then the user's connections. A hive or key
    // that is missing gives no entries and no error.
    if ((Flags & PRINTER_ENUM_LOCAL) &&
        s.Root(regstore::kMachineRoot, true, hive) == ERROR_SUCCESS &&
        s.Find(hive, kPrintersPath, printers) == ERROR_SUCCESS) {
        for (const auto& name : SubKeyNames(s, printers)) {
            OpenPrinterRec rec;
            if (s.Find(printers, name, rec.printer) == ERROR_SUCCESS) {
                found.emplace_back();
                ReadPrinter(s, rec, found.back());
            }
        }
    }
    KeyId user = 0, connections = 0;
    if ((Flags & PRINTER_ENUM_CONNECTIONS) &&
        s.Root(regstore::UserRoot(Facts().userName), false, user) == ERROR_SUCCESS &&
        s.Find(user, kConnectionsPath, connections) == ERROR_SUCCESS) {
        for (const auto& entry : SubKeyNames(s, connections)) {
            // ",,SERVER,Name"
            if (entry.size() < 4 || entry.compare(0, 2, u",,") != 0) {
                continue;
            }
            size_t comma = entry.find(u',', 2);
            if (comma == std::u16string::npos) {
                continue;
            }
            OpenPrinterRec rec;
            // In ",,SRV,Laser" the comma is found at index 5, which gives the server "\\SRV" and
            // the printer "Laser".
            rec.server = u"\\\\" + entry.substr(2, comma - 2);
            KeyId serverHive = 0;
            // A connection whose server or printer can no longer be found is left out, and the
            // rest of the list is still returned.
            if (HiveOf(s, rec.server, serverHive) == ERROR_SUCCESS &&
                FindPrinter(s, serverHive, entry.substr(comma + 1), rec.printer) == ERROR_SUCCESS) {
                found.emplace_back();
                ReadPrinter(s, rec, found.back());
            }
        }
    }
    // The fixed structures stand one after another at the front, so the caller can read the answer
    // as an array; record i begins at i times this size.
    size_t each = Level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_4W);
    Packer p(each * found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (Level == 2) {
            PackPrinter2(p, i * each, found[i]);
        } else {
            PackPrinter4(p, i * each, found[i]);
        }
    }
    // When this fails, *pcReturned keeps the 0 set at the start, so the caller does not read
    // records that were not delivered.
    if (!p.Emit(pPrinterEnum, cbBuf, pcbNeeded)) {
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(found.size());
    return TRUE;
}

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
        // Kept with its two backslashes, since HiveOf expects them and the printer's full path is
        // made by adding to this text.
        rec.server = pName;
    }
    DWORD rc = ERROR_SUCCESS;
    size_t devSize = 0;
    if (!info.pPrinterName || !ValidNewPrinterName(info.pPrinterName)) {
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
        // A new printer needs a driver on its server, so a server with no hive is reported the
        // same way as one that lacks the driver.
        rc = rc == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PRINTER_DRIVER
                                        : rc; // a server without drivers
    }
    if (rc == ERROR_SUCCESS && !DriverExists(s, hive, info.pDriverName)) {
        rc = ERROR_UNKNOWN_PRINTER_DRIVER;
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    // Asked after Begin, so that the test for the name and the creation of the key fall within the
    // same change.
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
    // The local bit is set whatever the caller passed, and the network bit is not stored: it is
    // added by ReadPrinter when a server's printer is shown.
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
        rc = s.Create(printer, kPrinterDataKey, data, created);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Commit();
    }
    if (rc != ERROR_SUCCESS) {
        Fail(rc);
        return nullptr;
    }
    // The handle is made once the change is committed, so a failed call leaves no record in the
    // table.
    rec.printer = printer;
    rec.generation = s.generation();
    HANDLE handle = NewHandle(rec);
    // Announced for printers of this machine alone. The second argument is true when the caller
    // supplied no device mode.
    if (rec.server.empty()) {
        zelp::platform::SpoolPrinterAdded(info.pPrinterName, devSize == 0);
    }
    return handle;
}

BOOL AddPrinterConnectionW(LPWSTR pName) {
    std::u16string_view name = View(pName);
    size_t cut = name.size() > 2 ? name.find(u'\\', 2) : std::u16string_view::npos;
    // The part before the cut must be a server name by itself. "\\SRV\Laser" is cut at 5 and
    // passes; "\\\Laser" is cut at 2, leaves no server name and is refused.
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
        // The user's hive may be created here, unlike in EnumPrintersW and
        // DeletePrinterConnectionW, which have nothing to do without one.
        rc = s.Root(regstore::UserRoot(Facts().userName), true, user);
    }
    if (rc == ERROR_SUCCESS) {
        rc = s.Begin();
    }
    bool created = false;
    if (rc == ERROR_SUCCESS) {
        // The stored spelling of the queue name, as the server has it.
        std::u16string stored = s.GetString(printer, u"Name", queue);
        // Drops the server's two backslashes, so "\\SRV" and "Laser" become the key ",,SRV,Laser".
        // Whether the key was new is not asked, so adding the same connection again is no error.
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

BOOL DeletePrinter(HANDLE hPrinter) {
    std::u16string shown;
    {
        // This first session checks the request and works out the name for the driver. It ends
        // with the block, so this function holds no session open while the driver is told.
        Session s;
        OpenPrinterRec rec;
        const DWORD rc = Resolve(s, hPrinter, rec);
        if (rc != ERROR_SUCCESS) {
            return Fail(rc);
        }
        if (!(rec.access & PRINTER_ACCESS_ADMINISTER)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        if (PrinterSpoolsNow(s, rec)) {
            return Fail(ERROR_INVALID_PRINTER_STATE); // a job is being written
        }
        const std::u16string name = s.GetString(rec.printer, u"Name");
        shown = rec.server.empty() ? name : rec.server + u"\\" + name;
    }
    // The driver hears of it while the printer is still there.
    zelp::platform::SpoolPrinterDeleting(shown.c_str(), PRINTER_EVENT_DELETE);
    std::vector<DWORD> jobs;
    DWORD rc = ERROR_SUCCESS;
    {
        Session s;
        OpenPrinterRec rec;
        // The handle is resolved again because the printer may have changed or gone while the
        // driver was being told. The job ids are gathered before the tree is deleted, since they
        // are looked up by the printer's record.
        rc = Resolve(s, hPrinter, rec);
        if (rc == ERROR_SUCCESS) {
            jobs = PrinterJobIds(s, rec);
            rc = s.DeleteTree(rec.printer);
        }
    }
    // The printer's jobs go with it, files and all, once it is gone (at the
    // end of the caller's registry change, when one holds the deletion).
    if (rc == ERROR_SUCCESS) {
        // The ids are captured by copy because the action may run after this function has
        // returned. The caller's handle stays in the table until ClosePrinter, but Resolve refuses
        // it once the key is gone.
        regstore::AfterCommit([jobs] {
            for (DWORD job : jobs) {
                RemoveJobFiles(job);
            }
        });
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
        // Makes sure the connection exists before the driver is told of its removal. The server's
        // hive is not consulted, so a connection can be removed even when its server or printer is
        // no longer there.
        Session s;
        DWORD rc = s.status();
        if (rc == ERROR_SUCCESS) {
            rc = s.Root(regstore::UserRoot(Facts().userName), false, user);
        }
        if (rc == ERROR_SUCCESS) {
            rc = s.Find(user, kConnectionsPath, connections);
        }
        if (rc == ERROR_SUCCESS) {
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
