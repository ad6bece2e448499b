// The spooler's client side of the printer-driver interface: the calls that
// reach a printer's interface library (document properties, device
// capabilities, printer events, driver defaults and upgrades), the forms of
// the machine, the impersonation around driver code and the escapes of a
// printer's device context.
#include "platform/spooler/spooler_driver.h"
#include "platform/spooler/spooler_internal.h"

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zelp::platform::spool::Fail;

// The interface libraries stay loaded once loaded, as the spooler's client
// keeps them: their caches then serve the calls that follow.
std::mutex& LibraryLock() {
    // The function-local static is built on first use and its initialisation is thread-safe, so no
    // start-up order between source files matters.
    static std::mutex lock;
    return lock;
}
// Keyed by the file's place in the machine root, so that machines never
// share a library.
std::map<std::string, HMODULE>& Libraries() {
    static std::map<std::string, HMODULE> libraries;
    return libraries;
}

// Uses the usual two calls: the first learns the size, the second fills a buffer of that size.
// Every failure comes back as an empty string, which SpoolLoadDriverInterface takes as "no
// library". The path is copied out because pConfigFile must not be used once the local buffer is
// gone.
std::u16string ConfigFile(HANDLE printer) {
    DWORD needed = 0;
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER. Success, another error,
    // or a size too small for the fixed structure means there is nothing usable to read.
    if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(DRIVER_INFO_2W)) {
        return {};
    }
    std::vector<BYTE> bytes(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, bytes.data(), needed, &needed)) {
        return {};
    }
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes.data());
    return info->pConfigFile != nullptr ? std::u16string(info->pConfigFile) : std::u16string();
}

// Holds a printer handle for one scope. A null handle means the open failed or the name was null
// or empty, so callers test it before use. Copying is deleted because two owners would close the
// same handle twice.
struct OpenedPrinter {
    HANDLE handle = nullptr;
    explicit OpenedPrinter(LPCWSTR name, ACCESS_MASK access = PRINTER_ACCESS_USE) {
        // OpenPrinterW takes a writable string, so it is given a copy and not the caller's
        // constant name.
        std::u16string n = name != nullptr ? name : u"";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        if (n.empty() || !OpenPrinterW(n.data(), &handle, &defaults)) {
            handle = nullptr;
        }
    }
    ~OpenedPrinter() {
        if (handle != nullptr) {
            ClosePrinter(handle);
        }
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
};

// Finds a driver export by name and casts it to F. Null means either that the library could not be
// loaded or that it lacks the export. The pointer stays usable after the printer handle is closed,
// because the library remains loaded.
template <class F> F DriverEntry(HANDLE printer, const char* name) {
    HMODULE library = zelp::platform::SpoolLoadDriverInterface(printer);
    if (library == nullptr) {
        return nullptr;
    }
    return zelp::platform::ProcAs<F>(GetProcAddress(library, name));
}

// One log per thread, so it needs no lock, and a thread reads or clears only its own entries.
thread_local std::u16string impersonationLog;

// Guards the map of escape handlers and also the handle counter in CreateEscapeDC.
std::mutex& DcLock() {
    static std::mutex lock;
    return lock;
}
std::map<std::uintptr_t, zelp::platform::EscapeHandler>& EscapeDcs() {
    static std::map<std::uintptr_t, zelp::platform::EscapeHandler> dcs;
    return dcs;
}

} // namespace

namespace zelp::platform {

HMODULE SpoolLoadDriverInterface(HANDLE printer) {
    const std::u16string file = ConfigFile(printer);
    std::string host;
    if (file.empty() || !MapPath(file, host)) {
        return nullptr;
    }
    // The lock is held across the load, so two threads asking for the same file cannot both load
    // and record it. A failed load is not recorded, and the next call tries again.
    std::lock_guard<std::mutex> hold(LibraryLock());
    auto found = Libraries().find(host);
    if (found != Libraries().end()) {
        return found->second;
    }
    HMODULE library = LoadLibraryW(file.c_str());
    if (library != nullptr) {
        Libraries().emplace(host, library);
    }
    return library;
}

BOOL SpoolRaisePrinterEvent(LPCWSTR printerName, INT event, DWORD flags) {
    PFN_DrvPrinterEvent entry = nullptr;
    {
        // This scope closes the printer handle before the driver is called; only the entry point
        // is carried out of it.
        OpenedPrinter printer(printerName);
        if (printer.handle == nullptr) {
            return FALSE;
        }
        entry = DriverEntry<PFN_DrvPrinterEvent>(printer.handle, "DrvPrinterEvent");
    }
    if (entry == nullptr) {
        return Fail(ERROR_PROC_NOT_FOUND);
    }
    std::u16string name = printerName;
    return entry(name.data(), event, flags, 0);
}

// Asks the driver for its default device mode, checks it, then writes it into the printer's level
// 2 record. The handle is opened with PRINTER_ALL_ACCESS because changing the printer needs
// administer access.
BOOL SpoolStoreDriverDefault(LPCWSTR printerName) {
    OpenedPrinter printer(printerName, PRINTER_ALL_ACCESS);
    if (printer.handle == nullptr) {
        return FALSE;
    }
    auto convert = DriverEntry<PFN_DrvConvertDevMode>(printer.handle, "DrvConvertDevMode");
    if (convert == nullptr) {
        return Fail(ERROR_PROC_NOT_FOUND);
    }
    std::u16string name = printerName;
    LONG size = 0;
    // A null output buffer makes this a size query, which must fail with
    // ERROR_INSUFFICIENT_BUFFER. The upper bound is 131070 bytes: dmSize and dmDriverExtra are
    // 16-bit, so their sum cannot be larger.
    if (convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < static_cast<LONG>(sizeof(DEVMODEW)) ||
        size > 0xFFFF * 2) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::vector<BYTE> devmode(static_cast<std::size_t>(size));
    if (!convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), &size,
                 CDM_DRIVER_DEFAULT)) {
        return FALSE;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    // The driver's own size fields must fit the buffer it was given. With a 300-byte buffer,
    // dmSize 220 and dmDriverExtra 100 add up to 320 and are refused.
    if (std::size_t{dm->dmSize} + dm->dmDriverExtra > devmode.size() || dm->dmSize < 72) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD needed = 0;
    // The whole current record is read first, so that writing level 2 back replaces the device
    // mode and hands the other fields back as read.
    GetPrinterW(printer.handle, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) {
        return FALSE;
    }
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer.handle, 2, info.data(), needed, &needed)) {
        return FALSE;
    }
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // The record now points into the local devmode vector, which must live until SetPrinterW
    // returns.
    p2->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    return SetPrinterW(printer.handle, 2, info.data(), 0);
}

BOOL SpoolUpgradePrinter(LPCWSTR printerName) {
    PFN_DrvUpgradePrinter entry = nullptr;
    {
        OpenedPrinter printer(printerName);
        if (printer.handle == nullptr) {
            return FALSE;
        }
        entry = DriverEntry<PFN_DrvUpgradePrinter>(printer.handle, "DrvUpgradePrinter");
    }
    if (entry == nullptr) {
        return Fail(ERROR_PROC_NOT_FOUND);
    }
    std::u16string name = printerName;
    DRIVER_UPGRADE_INFO_1W info{name.data(), nullptr};
    return entry(1, reinterpret_cast<LPBYTE>(&info));
}

void SpoolPrinterAdded(LPCWSTR printerName, bool needsDefault) {
    // The driver calls below may change the last error, so it is saved here and put back at the
    // end. Their results are ignored: a driver that fails does not fail the addition.
    const DWORD error = GetLastError();
    // The default device mode is part of the printer as added; the
    // initialise event follows once the addition is complete, so a driver
    // that set the printer up for its default does not set it up again.
    if (needsDefault) {
        SpoolStoreDriverDefault(printerName);
    }
    SpoolRaisePrinterEvent(printerName, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI);
    SetLastError(error);
}

void SpoolConnectionAdded(LPCWSTR connectionName) {
    const DWORD error = GetLastError();
    SpoolRaisePrinterEvent(connectionName, PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_FLAG_NO_UI);
    SetLastError(error);
}

// Must run while the printer or connection can still be opened by name, since raising the event
// opens it to find the driver.
void SpoolPrinterDeleting(LPCWSTR printerName, INT event) {
    const DWORD error = GetLastError();
    SpoolRaisePrinterEvent(printerName, event, PRINTER_EVENT_FLAG_NO_UI);
    SetLastError(error);
}

// Copies the user's level 9 device mode into devmode, public part and driver extra together.
// Returns false and leaves devmode untouched when there is none, and keeps the caller's last error
// either way.
bool SpoolUserDefaultDevmode(HANDLE printer, std::vector<BYTE>& devmode) {
    const DWORD error = GetLastError();
    DWORD needed = 0;
    GetPrinterW(printer, 9, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<std::size_t>(needed, sizeof(PRINTER_INFO_9W)));
    const bool read = needed >= sizeof(PRINTER_INFO_9W) &&
                      GetPrinterW(printer, 9, info.data(), needed, &needed) != FALSE;
    SetLastError(error);
    const DEVMODEW* dm =
        read ? reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode : nullptr;
    if (dm == nullptr) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    devmode.assign(bytes, bytes + std::size_t{dm->dmSize} + dm->dmDriverExtra);
    return true;
}

std::u16string SpoolImpersonationLog() {
    return impersonationLog;
}
void SpoolClearImpersonationLog() {
    impersonationLog.clear();
}

HDC CreateEscapeDC(EscapeHandler handler) {
    static std::uintptr_t next = 0x5D00;
    std::lock_guard<std::mutex> hold(DcLock());
    // The first handle is 0x5D04, then 0x5D08. Deleting one does not free its value for reuse, so
    // a stale handle does not reach a newer handler.
    next += 4;
    EscapeDcs().emplace(next, std::move(handler));
    return reinterpret_cast<HDC>(next);
}

void DeleteEscapeDC(HDC dc) {
    std::lock_guard<std::mutex> hold(DcLock());
    EscapeDcs().erase(reinterpret_cast<std::uintptr_t>(dc));
}

} // namespace zelp::platform

extern "C" {

HANDLE RevertToPrinterSelf() {
    // No identity is changed here; the call is only logged. The token is non-null, so
    // ImpersonatePrinterClient accepts it.
    impersonationLog += u"revert;";
    // The token stands for the machine's user this thread works for.
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7E57));
}

BOOL ImpersonatePrinterClient(HANDLE token) {
    if (token == nullptr) {
        impersonationLog += u"impersonate-null;";
        return Fail(ERROR_INVALID_HANDLE);
    }
    impersonationLog += u"impersonate;";
    return TRUE;
}

LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                         DEVMODEW* input, DWORD mode) {
    auto entry = DriverEntry<PFN_DrvDocumentProperties>(printer, "DrvDocumentProperties");
    if (entry == nullptr) {
        if (GetLastError() == ERROR_SUCCESS) {
            SetLastError(ERROR_INVALID_HANDLE);
        }
        return -1;
    }
    // A caller that hands in no device mode starts from the user's own
    // defaults, where the user kept some (Printing Preferences' OK).
    std::vector<BYTE> own;
    // Mode 0 or a null output is left alone, as no device mode is being produced. An input passed
    // without DM_IN_BUFFER counts as none. For example, DM_OUT_BUFFER (2) with a null input
    // becomes 10 once DM_IN_BUFFER (8) is added.
    if (output != nullptr && mode != 0 && (input == nullptr || (mode & DM_IN_BUFFER) == 0) &&
        zelp::platform::SpoolUserDefaultDevmode(printer, own)) {
        input = reinterpret_cast<DEVMODEW*>(own.data());
        mode |= DM_IN_BUFFER;
    }
    return entry(window, printer, deviceName, output, input, mode);
}

INT DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output,
                        const DEVMODEW* devmode) {
    // The printer stays open until the driver returns, because its handle is passed on to the
    // driver. The second parameter is ignored.
    OpenedPrinter printer(device);
    if (printer.handle == nullptr) {
        return -1;
    }
    auto entry = DriverEntry<PFN_DrvDeviceCapabilities>(printer.handle, "DrvDeviceCapabilities");
    if (entry == nullptr) {
        return -1;
    }
    std::u16string name = device;
    return static_cast<INT>(
        entry(printer.handle, name.data(), capability, output, const_cast<DEVMODEW*>(devmode)));
}

INT ExtEscape(HDC dc, INT escape, INT inputSize, LPCSTR input, INT outputSize, LPSTR output) {
    zelp::platform::EscapeHandler handler;
    {
        std::lock_guard<std::mutex> hold(DcLock());
        auto found = EscapeDcs().find(reinterpret_cast<std::uintptr_t>(dc));
        if (found == EscapeDcs().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // The handler is copied under the lock and called after its release, so it may create or
        // delete escape contexts itself without deadlocking.
        handler = found->second;
    }
    // Checked before the casts to unsigned: a size of -1 would otherwise reach the handler as
    // 4294967295.
    if (inputSize < 0 || outputSize < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<INT>(handler(static_cast<ULONG>(escape), static_cast<ULONG>(inputSize),
                                    const_cast<char*>(input), static_cast<ULONG>(outputSize),
                                    output));
}

} // extern "C"
