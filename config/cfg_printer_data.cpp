#include "config/cfg_printer_data.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/settings_block.h"

namespace {
LPWSTR Name(const WCHAR* name) {
    return const_cast<LPWSTR>(name);
}
} // namespace

BOOL CfgGetPrinterData(HANDLE printer, void* buffer, DWORD size, const WCHAR* name) {
    if (!buffer || size == 0 || !name) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, Name(name), &type, static_cast<LPBYTE>(buffer), size,
                           &needed) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

BOOL CfgGetPrinterDataString(HANDLE printer, WCHAR* buffer, DWORD capacity, const WCHAR* name) {
    if (!buffer || capacity == 0) {
        return FALSE;
    }
    buffer[0] = 0;
    if (!CfgGetPrinterData(printer, buffer, capacity * sizeof(WCHAR), name)) {
        buffer[0] = 0;
        return FALSE;
    }
    buffer[capacity - 1] = 0;
    return TRUE;
}

BOOL CfgSetPrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type,
                            const WCHAR* name) {
    if (!data || size == 0 || !name) {
        return FALSE;
    }
    return SetPrinterDataW(printer, Name(name), type, static_cast<LPBYTE>(const_cast<void*>(data)),
                           size) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

BOOL CfgSetPrinterDataBinary(HANDLE printer, const void* data, DWORD size, const WCHAR* name) {
    return CfgSetPrinterDataTyped(printer, data, size, REG_BINARY, name);
}

BOOL CfgSetPrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* name) {
    return CfgSetPrinterDataTyped(printer, text, size, REG_SZ, name);
}

BOOL CfgStoreDriverEdFileName(SettingContext* ctx) {
    if (!ctx || !ctx->work) {
        return FALSE;
    }
    WCHAR* text = ctx->work->textBuffer;
    CfgReadIniString(u"DriversFileName", u"DriverEDFileName", u"", text, 26,
                     CfgGetModelIniPath(ctx));
    text[25] = 0;
    return CfgSetPrinterDataString(ctx->printer, text,
                                   static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR),
                                   u"DriverEDFileName");
}

BOOL CfgWriteDriverRegistry(const WCHAR* name, const WCHAR* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CfgReadDriverRegistry(const WCHAR* name, WCHAR* buffer, DWORD size) {
    if (!buffer || size < sizeof(WCHAR)) {
        return FALSE;
    }
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kCfgDriverRegistryKey, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD got = size;
    LSTATUS rc =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &got);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        buffer[0] = 0;
        return FALSE;
    }
    DWORD chars = size / sizeof(WCHAR);
    DWORD end = got / sizeof(WCHAR);
    buffer[end < chars ? end : chars - 1] = 0;
    return TRUE;
}

BOOL CfgReadAdminChange(HANDLE printer, DWORD* value) {
    if (!value) {
        return FALSE;
    }
    if (!CfgGetPrinterData(printer, value, sizeof(DWORD), u"AdminChange")) {
        return FALSE;
    }
    return *value != 0 ? TRUE : FALSE;
}

BOOL CfgReadAuthenticationMode(HANDLE printer, DWORD* mode) {
    if (mode == nullptr) {
        return FALSE;
    }
    BYTE bytes[4] = {};
    if (!CfgReadPrinterDataExact(printer, u"AuthenticationMode", bytes, sizeof bytes)) {
        return FALSE;
    }
    *mode = StgReadU32(bytes);
    return TRUE;
}
