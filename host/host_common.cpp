// What every command shares: messages with their reasons in words, the
// machine root check, opening a printer by name, text conversion.
#include "host/description_file.h"
#include "host/host.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "settings/context_open.h"

#include <cstdio>
#include <cstring>

namespace zelp::host {

int Fail(const std::string& message) {
    std::fprintf(stderr, "zelphost: %s\n", message.c_str());
    return kExitFailure;
}

std::string ErrorText(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return "access denied (administrator rights needed)";
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_PATH_NOT_FOUND:
        return "the folder does not exist";
    case ERROR_INVALID_PRINTER_NAME:
        return "no such printer, or an invalid printer name";
    case ERROR_PRINTER_NOT_FOUND:
        return "no such printer";
    case ERROR_PRINTER_ALREADY_EXISTS:
        return "the printer exists already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
        return "its printer driver is not installed";
    case ERROR_INVALID_NAME:
        return "invalid name (a print server is named \\\\SERVER)";
    case ERROR_INVALID_PARAMETER:
        return "an invalid value was given";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "not enough memory";
    case ERROR_WRITE_FAULT:
    case ERROR_CANTWRITE:
        return "the machine root cannot be written";
    case ERROR_READ_FAULT:
    case ERROR_CANTREAD:
        return "the machine root cannot be read";
    case ERROR_CANTOPEN:
        return "the machine's registry database cannot be opened";
    case ERROR_REGISTRY_CORRUPT:
    case ERROR_BADDB:
        return "the machine's registry database (registry.db) is damaged";
    case ERROR_REGISTRY_IO_FAILED:
        return "the machine's registry database (registry.db) cannot be read or written";
    case ERROR_LOCK_VIOLATION:
        return "the machine's registry database is locked by another process";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "the disk is full";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use by another process";
    case ERROR_INVALID_HANDLE:
        return "invalid handle";
    case ERROR_INVALID_LEVEL:
        return "unsupported information level";
    case ERROR_INVALID_ENVIRONMENT:
        return "unsupported driver environment";
    case ERROR_MOD_NOT_FOUND:
        return "a library is missing";
    case ERROR_BAD_EXE_FORMAT:
        return "a library is not a loadable program file";
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "system error %u (0x%X)", static_cast<unsigned>(code),
                      static_cast<unsigned>(code));
        return hex;
    }
    }
}

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

bool NeedMachineRoot(int* exitCode) {
    std::string why;
    if (platform::MachineRoot(&why).empty()) {
        *exitCode = Fail("no machine root: " + why);
        return false;
    }
    return true;
}

bool OpenNamedPrinter(const std::string& name, void** printer, int* exitCode) {
    *printer = nullptr;
    if (!NeedMachineRoot(exitCode))
        return false;
    std::u16string wide;
    if (!platform::Utf8ToUtf16(name, wide)) {
        *exitCode = Fail("cannot open printer \"" + name + "\": the name is not valid UTF-8");
        return false;
    }
    if (!OpenPrinterW(wide.data(), printer, nullptr)) {
        *exitCode = Fail("cannot open printer \"" + name + "\": " + ErrorText(GetLastError()));
        return false;
    }
    return true;
}

SettingContext* OpenPrinterSettings(const std::string& name, HANDLE* printer, int* exitCode) {
    if (!OpenNamedPrinter(name, printer, exitCode))
        return nullptr;
    SettingContext* ctx =
        StgOpenContextLoadMode(*printer, *printer, nullptr, kLoadFull, kKindGeneral);
    if (ctx == nullptr) {
        const std::string why = PrinterDescriptionTrouble(*printer);
        ClosePrinter(*printer);
        *printer = nullptr;
        *exitCode = Fail("cannot open the settings of printer \"" + name + "\": " + why);
    }
    return ctx;
}

std::u16string W(const std::string& s) {
    std::u16string out;
    platform::Utf8ToUtf16(s, out);
    return out;
}

std::string U(std::u16string_view s) {
    std::string out;
    platform::Utf16ToUtf8(s, out);
    return out;
}

std::string U(const char16_t* s) {
    return s != nullptr ? U(std::u16string_view(s)) : std::string();
}

int WithPrinterSettings(const std::string& printer,
                        const std::function<int(SettingContext*, HANDLE)>& fn) {
    int exitCode = kExitOk;
    if (!NeedMachineRoot(&exitCode)) {
        return exitCode;
    }
    HANDLE h = nullptr;
    SettingContext* ctx = OpenPrinterSettings(printer, &h, &exitCode);
    if (ctx == nullptr) {
        return exitCode;
    }
    const int rc = ctx->settings != nullptr
                       ? fn(ctx, h)
                       : Fail("printer \"" + printer + "\" has no settings to work on");
    StgFreeContext(ctx, kCloseFreeNow);
    ClosePrinter(h);
    return rc;
}

} // namespace zelp::host
