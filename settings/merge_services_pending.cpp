// Stand-ins for the settings-file engine and the quality and stamp lists
// (see merge_services_pending.h).
#include "settings/merge_services_pending.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "settings/item_access.h"

#include <string>

namespace {
constexpr DWORD kUserSetNameItem = 927;
constexpr DWORD kUserSetNameChars = 33;
} // namespace

BOOL CfgLoadSettingsFile(HANDLE, const WCHAR*, DWORD, SettingContext*) {
    return FALSE;
}

void CfgFormatQualityKey(WCHAR* buffer, INT n) {
    const std::string digits = std::to_string(n);
    std::u16string key = u"QualityList";
    key.append(digits.begin(), digits.end());
    key.copy(buffer, key.size());
    buffer[key.size()] = 0;
}

void CfgReadQualityNameItem(SettingContext* ctx, const WCHAR* key) {
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    if (ini == nullptr || section == nullptr || key == nullptr) {
        return;
    }
    const std::u16string nameKey = std::u16string(key) + u"Name";
    WCHAR name[MAX_PATH + 1] = {};
    CfgReadIniString(section, nameKey.c_str(), u"", name, MAX_PATH, ini);
    name[kUserSetNameChars - 1] = 0;
    StgSetItemText(ctx, StgFindItem(ctx, kUserSetNameItem), name);
}

void CfgApplySelectedStamp(SettingContext*) {}
