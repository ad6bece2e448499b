// Function enables from the user-information file, the per-user enable
// value and the authentication mode.
#include "config/cfg_enables.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/system_info.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "settings/build_switches.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"

#include <string>

namespace {

constexpr DWORD kUserEnableSwitch = 1;
constexpr DWORD kUserNameChars = 257;

bool SameText(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        WCHAR x = *a >= u'a' && *a <= u'z' ? static_cast<WCHAR>(*a - 32) : *a;
        WCHAR y = *b >= u'a' && *b <= u'z' ? static_cast<WCHAR>(*b - 32) : *b;
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

// The user-information file and its section; false at the first failure.
bool OpenSource(SettingContext* ctx, WCHAR (&file)[MAX_PATH], std::u16string& section) {
    const WCHAR* modelIni = CfgGetModelIniPath(ctx);
    const WCHAR* printer = CfgGetPrinterName(ctx);
    if (modelIni == nullptr || modelIni[0] == 0 || printer == nullptr) {
        return false;
    }
    if (CfgReadIniString(printer, u"UserInfomationFile", u"", file, MAX_PATH, modelIni) == 0) {
        return false;
    }
    if (!CfgExpandSystemPath(file, MAX_PATH, ctx) || file[0] == 0 || file[1] != u':') {
        return false;
    }
    WCHAR kind[MAX_PATH] = {};
    if (CfgReadIniString(u"Common", u"SectionName", u"", kind, MAX_PATH, file) == 0) {
        return false;
    }
    if (SameText(kind, u"User")) {
        WCHAR user[kUserNameChars] = {};
        DWORD size = kUserNameChars;
        if (!GetUserNameW(user, &size)) {
            return false;
        }
        section = user;
    } else if (SameText(kind, u"Driver")) {
        const WCHAR* driver = CfgGetDriverName(ctx);
        if (driver == nullptr) {
            return false;
        }
        section = driver;
    } else if (SameText(kind, u"Printer")) {
        section = printer;
    } else {
        return false;
    }
    return true;
}

} // namespace

void CfgLoadFunctionEnables(SettingContext* ctx) {
    if (ctx == nullptr) {
        return;
    }
    WCHAR file[MAX_PATH] = {};
    std::u16string section;
    int opened = 0; // 0 not yet, 1 open, -1 failed
    for (DWORD n = 0; n < kFunctionEnableCount; ++n) {
        const SettingItem item = *SettingItemAt(kFunctionEnables, static_cast<int>(n));
        if (!StgIsBuildFeatureOn(n) || opened < 0) {
            StgSetItem(ctx, item, 0);
            continue;
        }
        if (opened == 0) {
            opened = OpenSource(ctx, file, section) ? 1 : -1;
            if (opened < 0) {
                StgSetItem(ctx, item, 0);
                continue;
            }
        }
        WCHAR name[16] = u"Function";
        const DWORD number = n + 1;
        if (number >= 10) {
            name[8] = static_cast<WCHAR>(u'0' + number / 10);
            name[9] = static_cast<WCHAR>(u'0' + number % 10);
            name[10] = 0;
        } else {
            name[8] = static_cast<WCHAR>(u'0' + number);
            name[9] = 0;
        }
        StgSetItem(ctx, item, static_cast<INT>(CfgReadIniInt(section.c_str(), name, 0, file)));
    }
}

void CfgApplyUserEnableValue(SettingContext* ctx) {
    if (ctx == nullptr || !StgIsBuildFeatureOn(kUserEnableSwitch)) {
        return;
    }
    DWORD value = 0;
    LONG_PTR result = 0;
    if (CfgReadUserEnableValue(&value)) {
        result = value == 1 ? 2 : value == 0 ? 1 : 0;
    }
    StgSetItem(ctx, SettingItem::wdmSpecial2, result);
}

BOOL CfgReadUserEnableValue(DWORD* value) {
    if (value == nullptr) {
        return FALSE;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\KAVOL\\DRIVER\\SETTINGS", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = sizeof(DWORD);
    DWORD data = 0;
    const LSTATUS rc =
        RegQueryValueExW(key, u"Enabled", nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) {
        return FALSE;
    }
    *value = data;
    return TRUE;
}
