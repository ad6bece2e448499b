// Stand-ins for the stored-list calls of the settings-file load and save
// (see the header); they go when the preset, quality, stamp and custom-size
// lists land.
#include "config/cfg_settings_file_pending.h"

#include "settings/neighbour_services.h"

namespace {
constexpr DWORD kFmEventSettingsLoaded = 11;
}

BOOL CfgSaveFreeSize(SettingContext*, DWORD) {
    return FALSE;
}

void CfgStoreFreeSizeSlot(SettingContext*, DWORD) {}

void CfgStoreSourceFreeSizeSlot(SettingContext*, DWORD) {}

BOOL CfgLoadSourceFreeSize(SettingContext*, DWORD) {
    return FALSE;
}

INT CfgGetStampCount(SettingContext*) {
    return 0;
}

BOOL CfgLoadStamp(SettingContext*, INT) {
    return FALSE;
}

BOOL CfgSaveStamp(SettingContext*, INT) {
    return FALSE;
}

BOOL CfgSaveQuality(SettingContext*, INT) {
    return FALSE;
}

void StgNotifySettingsLoaded(SettingContext* ctx) {
    FmRaiseModuleEvent(ctx, kFmEventSettingsLoaded, nullptr);
}
