// The driver's model ini as the settings interface reads it (the offered
// interface version and the functions it enables) and the session's
// printer, opened for each call by the session's device name.
#include "api/api_support.h"

#include "api/api_session.h"

#include "config/cfg_files.h"
#include "config/cfg_printer_info.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler.h"
#include "settings/text_convert.h"

#include <string>

namespace {

constexpr INT kListedNameChars = 256;
constexpr const WCHAR* kApiSection = u"ZUDAVAZ";
constexpr const WCHAR* kApiFunctionKey = u"ZUDAVAZFunc1";
constexpr const WCHAR* kApiVersionKey = u"ZUDAVAZVer";

// Copies text into buffer when it fits with its terminator.
bool CopyIfFits(WCHAR* buffer, DWORD size, const std::u16string& text) {
    if (text.size() + 1 > size) {
        return false;
    }
    std::char_traits<char16_t>::copy(buffer, text.c_str(), text.size() + 1);
    return true;
}

HANDLE OpenByAnsiName(const char* name) {
    WCHAR wide[kListedNameChars + 1] = {};
    StgAnsiToWide(wide, name, kListedNameChars + 1);
    HANDLE printer = nullptr;
    return OpenPrinterW(wide, &printer, nullptr) ? printer : nullptr;
}

DWORD ApiFunctionBits(SettingContext* ctx) {
    if (ctx == nullptr) {
        return 0;
    }
    return static_cast<DWORD>(ApiReadModelIniInt(ctx->printer, kApiSection, kApiFunctionKey));
}

} // namespace

WCHAR* ApiGetDriverDirectory(HANDLE printer, WCHAR* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return buffer;
    }
    auto* info = static_cast<DRIVER_INFO_3W*>(CfgGetPrinterDriverInfo(printer, 3));
    if (info == nullptr) {
        return buffer;
    }
    if (info->pDriverPath != nullptr) {
        const WCHAR* leaf = CfgFindFileName(info->pDriverPath);
        CopyIfFits(
            buffer, size,
            std::u16string(info->pDriverPath, static_cast<std::size_t>(leaf - info->pDriverPath)));
    }
    GlobalFree(info);
    return buffer;
}

WCHAR* ApiGetModelIniPath(HANDLE printer, WCHAR* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return buffer;
    }
    const WCHAR* name = CfgModelText(nullptr, kModelSlotModelIni);
    if (name[0] != 0 && name[1] == u':') {
        if (!CopyIfFits(buffer, size, name)) {
            buffer[0] = 0;
        }
        return buffer;
    }
    WCHAR directory[MAX_PATH + 1] = {};
    ApiGetDriverDirectory(printer, directory, MAX_PATH + 1);
    if (!CopyIfFits(buffer, size, std::u16string(directory) + name)) {
        buffer[0] = 0;
    }
    return buffer;
}

INT ApiReadModelIniIntByName(const char* printerName, const WCHAR* section, const WCHAR* key) {
    WCHAR path[MAX_PATH + 1] = {};
    HANDLE printer = printerName != nullptr ? OpenByAnsiName(printerName) : nullptr;
    ApiGetModelIniPath(printer, path, MAX_PATH + 1);
    if (printer != nullptr) {
        ClosePrinter(printer);
    }
    if (path[0] == 0) {
        return -1;
    }
    return static_cast<INT>(CfgReadIniInt(section, key, -1, path));
}

INT ApiReadModelIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key) {
    WCHAR path[MAX_PATH + 1] = {};
    ApiGetModelIniPath(printer, path, MAX_PATH + 1);
    if (path[0] == 0) {
        return 0;
    }
    return static_cast<INT>(CfgReadIniInt(section, key, 0, path));
}

INT ApiReadOfferedVersion(const char* printerName) {
    return ApiReadModelIniIntByName(printerName, kApiSection, kApiVersionKey);
}

BOOL ApiIsApiFunctionEnabled(SettingContext* ctx, DWORD mask) {
    return (ApiFunctionBits(ctx) & mask) != 0 ? TRUE : FALSE;
}

BOOL ApiIsApiFunction1Enabled(SettingContext* ctx) {
    return ApiIsApiFunctionEnabled(ctx, 1);
}

BOOL ApiIsApiFunction2Enabled(SettingContext* ctx) {
    return ApiIsApiFunctionEnabled(ctx, 2);
}

BOOL ApiIsApiFunction4Enabled(HANDLE* printer) {
    if (printer == nullptr) {
        return FALSE;
    }
    return (static_cast<DWORD>(ApiReadModelIniInt(*printer, kApiSection, kApiFunctionKey)) & 4) != 0
               ? TRUE
               : FALSE;
}

BOOL ApiOpenSessionPrinter(SettingContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
    if (printer != nullptr) {
        *printer = nullptr;
    }
    ApiSession* session = ApiFindSessionOfContext(ctx);
    if (ctx == nullptr || ctx->work == nullptr || session == nullptr ||
        session->deviceName[0] == 0) {
        return FALSE;
    }
    HANDLE opened = nullptr;
    if (!OpenPrinterW(session->deviceName, &opened, defaults) || opened == nullptr) {
        return FALSE;
    }
    ctx->printer = opened;
    ctx->driverPrinter = opened;
    if (printer != nullptr) {
        *printer = opened;
    }
    return TRUE;
}

BOOL ApiClosePrinter(HANDLE printer) {
    return printer != nullptr ? ClosePrinter(printer) : FALSE;
}

BOOL ApiItemNeedsPrinter(DWORD) {
    return TRUE;
}

ApiSessionPrinter::ApiSessionPrinter(SettingContext* ctx, PRINTER_DEFAULTSW* defaults) : ctx_(ctx) {
    if (ctx_ != nullptr) {
        outerPrinter_ = ctx_->printer;
        outerDriverPrinter_ = ctx_->driverPrinter;
    }
    ApiOpenSessionPrinter(ctx_, &handle_, defaults);
}

ApiSessionPrinter::~ApiSessionPrinter() {
    if (handle_ == nullptr) {
        return;
    }
    ApiClosePrinter(handle_);
    ctx_->printer = outerPrinter_;
    ctx_->driverPrinter = outerDriverPrinter_;
}
