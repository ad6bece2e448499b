// Fuzz target: the driver ini "ZLSETTNG.ini" of the printer work folder,
// which every user can write, as the stored lists read it: the preset and
// quality entries with their file paths, the watermark and custom-size
// entries by language, and the list repair.  The input, of any length from
// 0, is the whole file.  Every text item the lists fill must end with a
// terminator, the settings must be as before where the operations promise
// it, and no listed path outside the lists' folders is ever written.
#include "config/cfg_custom_size_list.h"
#include "config/cfg_list_migration.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_stamp_list.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"
#include "settings/item_access.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace zelp::platform;

namespace {

// A path the input may name as a list file; it must never be created.
constexpr const char16_t* kForbidden = u"C:\\Windows\\listed.zst";

using zelp::fuzz::Check;

void CheckTerminated(SettingContext* ctx, SettingItem id) {
    const ItemRecord* r = StgFindItem(ctx, id);
    const DWORD size = StgDescriptorSize(StgItemDescriptor(r));
    const BYTE* p = StgItemStorage(ctx, r);
    Check(p != nullptr && size != 0 && p[size - 1] == 0, "text without terminator");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelp::fuzz::SamplePrinterContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelp::fuzz::ItemContext* context = zelp::fuzz::SamplePrinterContext();
    if (context == nullptr) {
        return 0;
    }
    static auto* history = new SettingsBlock[kHistoryLevels]();
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    for (DWORD k = 0; k < kHistoryLevels; ++k) {
        c.work.historyBlocks[k] = &history[k];
    }
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    Check(ini != nullptr, "no driver ini");
    zelp::fuzz::Plant(ini, data, size);
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);
    StgClearChangeFlags(ctx, kCfgFreeSizesCurrent);
    CfgReloadFreeSizes(ctx);
    for (INT n = 0; n < 3; ++n) {
        CfgLoadPreset(ctx, n);
        CfgLoadStamp(ctx, n);
        CfgLoadQuality(ctx, n);
    }
    CfgApplySelectedStamp(ctx);
    for (SettingItem id :
         {SettingItem::wdmFreeSizeName, SettingItem::wdmPresetName, SettingItem::wdmPresetComment,
          SettingItem::wdmUserSetName, SettingItem::wdmWmChar, SettingItem::wdmWmImage,
          SettingItem::wdmWmCharName, SettingItem::wdmWmImageName}) {
        CheckTerminated(ctx, id);
    }
    SettingsBlock before;
    std::memcpy(&before, c.ctx.settings, sizeof before);
    CfgRebuildPresetFiles(ctx);
    CfgRebuildQualityFiles(ctx);
    CfgRepairStoredLists(ctx);
    Check(std::memcmp(&before, c.ctx.settings, sizeof before) == 0,
          "a rebuild changed the settings");
    Check(c.work.historyDepth == 0, "history left pushed");
    std::string forbidden;
    Check(!MapPath(kForbidden, forbidden) || !std::filesystem::exists(forbidden),
          "a listed file outside the lists' folders was written");
    return 0;
}
