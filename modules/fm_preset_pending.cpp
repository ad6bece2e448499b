// The presets module answers no event until it is built; the least of it
// that the stored lists, the installation and the page engine need is
// whole: entries appended at "Count", the list emptied, and the search of
// a preset by name.
#include "modules/fm_callbacks.h"

#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_lists.h"
#include "platform/text.h"
#include "settings/fm_services.h"
#include "settings/neighbour_services.h"

#include <string>

namespace {

constexpr INT kPresetTextChars = 1025;

// Reads the name stored for entry n from the driver's ini file on each call, without the preset
// cache. lstrcmpW heeds case, so "Draft" does not match "draft".
bool PresetNamed(SettingContext* ctx, INT n, const WCHAR* name) {
    WCHAR key[kCfgListNameChars]{};
    WCHAR value[kPresetTextChars]{};
    CfgFormatPresetKey(key, n, kCfgPresetKeyName);
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", value, kPresetTextChars,
                     CfgGetDriverIniPath(ctx));
    return lstrcmpW(value, name) == 0;
}

} // namespace

INT FmPresetOnEvent(SettingContext*, DWORD, void*, void*) {
    return 0;
}

BOOL FmAppendPreset(SettingContext* ctx, const WCHAR* path, const WCHAR* name,
                    const WCHAR* comment) {
    if (ctx == nullptr || ctx->work == nullptr || path == nullptr) {
        return FALSE;
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    // Entries count from 0, so the old count is the index of the new entry: with 3 presets stored,
    // the keys are written for index 3 and "Count" becomes 4.
    const INT n = CfgGetPresetCount(ctx);
    WCHAR key[kCfgListNameChars] = {};
    const std::string digits = std::to_string(n + 1);
    const std::u16string count(digits.begin(), digits.end());
    // The && chain stops at the first failed write. "Count" comes last, so a failure in an earlier
    // write leaves the old count standing and the partly written entry outside the list.
    const BOOL written =
        CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyPath), path, ini) &&
        CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyName),
                          name != nullptr ? name : u"", ini) &&
        CfgWriteIniString(section, CfgFormatPresetKey(key, n, kCfgPresetKeyComment),
                          comment != nullptr ? comment : u"", ini) &&
        CfgWriteIniString(section, u"Count", count.c_str(), ini);
    // The cache is dropped even after a failed write, because some keys may already have changed.
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return written;
}

BOOL FmClearPresetList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    // Only "Count" is reset; the keys of the old entries stay in the file. The next append starts
    // again at index 0 and overwrites them one entry at a time.
    const BOOL written =
        CfgWriteIniString(CfgGetPrinterName(ctx), u"Count", u"0", CfgGetDriverIniPath(ctx));
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    return written;
}

INT FmFindPresetByName(SettingContext* ctx, const WCHAR* name, INT currentIndex) {
    if (ctx == nullptr || ctx->work == nullptr || name == nullptr) {
        return -1;
    }
    const INT count = CfgGetPresetCount(ctx);
    // The current entry is tried first so that it wins among duplicates. If entries 1 and 4 share
    // the name, a currentIndex of 4 returns 4, while -1 skips this test and the scan below returns
    // 1.
    if (currentIndex >= 0 && currentIndex < count && PresetNamed(ctx, currentIndex, name)) {
        return currentIndex;
    }
    for (INT n = 0; n < count; ++n) {
        if (PresetNamed(ctx, n, name)) {
            return n;
        }
    }
    return -1;
}
