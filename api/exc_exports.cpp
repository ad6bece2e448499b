// Exports of the command interface that fill a caller's buffer without the
// command engine: the driver ini path, the driver's default device mode in
// the ANSI layout, the session's command base and change list, and the
// values a printer option offers.
#include "api/api_devmode.h"
#include "api/exc_command_table.h"
#include "api/exc_command_values.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"

#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "context/context_cache.h"
#include "context/context_open.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/library_memory.h"
#include "settings/settings_block.h"
#include "settings/text_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A printer opened by its ANSI name, closed at the end of the scope.
class NamedPrinter {
  public:
    explicit NamedPrinter(const char* name) {
        if (name != nullptr && name[0] != 0) {
            WCHAR wide[kExcPrinterNameChars] = {};
            StgAnsiToWide(wide, name, kExcPrinterNameChars);
            if (!OpenPrinterW(wide, &handle_, nullptr)) {
                handle_ = nullptr;
            }
        }
    }
    ~NamedPrinter() {
        if (handle_ != nullptr) {
            ClosePrinter(handle_);
        }
    }
    NamedPrinter(const NamedPrinter&) = delete;
    NamedPrinter& operator=(const NamedPrinter&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_ = nullptr;
};

// The UTF-16 device mode in the ANSI layout: both 32-character names in
// single bytes, the rest moved up by 64 bytes.
void ToAnsiDevmode(const BYTE* wide, BYTE* ansi, const char* printerName) {
    DEVMODEW header;
    std::memcpy(&header, wide, sizeof header);
    header.dmSize = static_cast<WORD>(header.dmSize - 64);
    std::memcpy(ansi + 32,
                reinterpret_cast<const BYTE*>(&header) + offsetof(DEVMODEW, dmSpecVersion),
                offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion));
    constexpr std::size_t kAnsiLogPixels = 102;
    constexpr std::size_t kWideLogPixels = offsetof(DEVMODEW, dmLogPixels);
    const std::size_t claimed = std::size_t{header.dmSize} + header.dmDriverExtra;
    const std::size_t tail =
        std::min<std::size_t>(claimed > kAnsiLogPixels ? claimed - kAnsiLogPixels : 0,
                              std::size_t{kExcAnsiDevmodeSize} - kAnsiLogPixels);
    std::memcpy(ansi + kAnsiLogPixels, wide + kWideLogPixels, tail);
    WideCharToMultiByte(GetACP(), 0, header.dmFormName, CCHFORMNAME,
                        reinterpret_cast<char*>(ansi + 70), CCHFORMNAME, nullptr, nullptr);
    std::memset(ansi, 0, CCHDEVICENAME);
    std::strncpy(reinterpret_cast<char*>(ansi), printerName, CCHDEVICENAME - 1);
}

} // namespace

INT ExcHandOutText(const char* text, DWORD length, INT size, char* buffer, INT* needed) {
    if (needed != nullptr) {
        *needed = static_cast<INT>(length);
    }
    if (length == 0) {
        return 0;
    }
    if (buffer == nullptr || size < 0 || static_cast<DWORD>(size) < length) {
        return 1;
    }
    std::memcpy(buffer, text, length);
    return 0;
}

INT ExcReadIniFileName(const char* printerName, INT size, char* buffer, INT* needed) {
    if (needed != nullptr) {
        *needed = 0;
    }
    WCHAR path[MAX_PATH + 1] = {};
    {
        NamedPrinter printer(printerName);
        if (printer.get() == nullptr) {
            return -1;
        }
        const INT mode = CfgIsTerminalServerCached(printer.get()) ? 1 : 0;
        if (!CfgGetDriverIniPathByHandle(path, MAX_PATH, mode, printer.get()) || path[0] == 0) {
            return -1;
        }
    }
    char ansi[MAX_PATH] = {};
    const int written = WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, MAX_PATH, nullptr, nullptr);
    if (written <= 0) {
        return -1;
    }
    return ExcHandOutText(ansi, static_cast<DWORD>(std::strlen(ansi) + 1), size, buffer, needed);
}

INT ExcReadDriverDevmode(const char* printerName, INT flags, INT size, void* out, INT* needed) {
    if (needed != nullptr) {
        *needed = kExcAnsiDevmodeSize;
    }
    if (size < kExcAnsiDevmodeSize || out == nullptr) {
        return 1;
    }
    if (flags != kApiDevmodeDefaults || printerName == nullptr) {
        return -1;
    }
    NamedPrinter printer(printerName);
    if (printer.get() == nullptr) {
        return -1;
    }
    SettingContext* ctx =
        StgOpenContext(printer.get(), printer.get(), nullptr, kKindCommandSession);
    if (ctx == nullptr) {
        return -1;
    }
    auto wide = std::make_unique<BYTE[]>(StgDevmodeSize);
    std::memset(wide.get(), 0, StgDevmodeSize);
    const INT built = ApiBuildDevmode(ctx, kApiDevmodeDefaults, wide.get());
    ctx->printer = nullptr;
    ctx->driverPrinter = nullptr;
    StgCloseContext(ctx);
    StgFlushContextCaches(TRUE);
    if (built < 0) {
        return -1;
    }
    auto* ansi = static_cast<BYTE*>(out);
    std::memset(ansi, 0, kExcAnsiDevmodeSize);
    ToAnsiDevmode(wide.get(), ansi, printerName);
    return 0;
}

INT ExcReadCommandBase(ExcSession* session, INT size, char* buffer, INT* needed) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    return ExcHandOutText(session->baseText, session->baseText != nullptr ? session->baseLength : 0,
                          size, buffer, needed);
}

INT ExcTakeCommandChange(ExcSession* session, INT size, char* buffer, INT* needed) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    const INT r = ExcHandOutText(session->changeText,
                                 session->changeText != nullptr ? session->changeLength : 0, size,
                                 buffer, needed);
    if (r == 0) {
        ExcFreeChangeList(session);
    }
    return r;
}

INT ExcReadPrinterOption(ExcSession* session, const char* key, INT size, char* buffer,
                         INT* needed) {
    if (!ExcIsLiveSession(session)) {
        return -1;
    }
    if (needed != nullptr) {
        *needed = 0;
    }
    const CommandRecord* command = ExcFindCommand(session, key, kExcAccessPrinterOption);
    if (command == nullptr || command->values == nullptr) {
        return 0;
    }
    std::string list;
    for (ULONGLONG n = 0; n < command->values->count; ++n) {
        const CommandValueRecord& record = command->values->values[n];
        if (command->keyword == nullptr &&
            (record.dependentKey == nullptr || std::strcmp(record.dependentKey, key) != 0)) {
            continue;
        }
        if (record.keyword != nullptr &&
            ExcIsValueAllowed(session->context, command, &record) != 0) {
            list.append(record.keyword);
            list.push_back('\0');
        }
    }
    if (list.empty()) {
        return 0;
    }
    list.push_back('\0');
    return ExcHandOutText(list.data(), static_cast<DWORD>(list.size()), size, buffer, needed);
}
