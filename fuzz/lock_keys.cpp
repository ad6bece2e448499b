// Fuzz target: a preset or quality settings file as the limitations module
// reads and rewrites it when administrator locks are turned on and off
// (module events 59 and 60).  Such files come from other users, other
// machines and scenario imports.  The input, of any length from 0, is the
// whole file; the driver ini lists it twice as a preset and twice as a
// quality.  Every lock is turned on, applied, then turned off and applied
// again: afterwards no lock key of a preset item may be left with a value,
// and the lists must keep their counts.
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "modules/limitation.h"
#include "platform/kernel/machine.h"
#include "settings/item_access_by_id.h"
#include "settings/public_devmode.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zelp::platform;

namespace {

std::u16string gFile;  // the fuzzed settings file (Windows path)
std::string gHostFile; // the same on the host

using zelp::fuzz::Check;

constexpr SettingItem kLocks[] = {
    SettingItem::zdmLock000InfoBitTray,      SettingItem::zdmLock000InfoBitMedia,
    SettingItem::zdmLock000InfoBitNupKind,   SettingItem::zdmLock000InfoBitDuplex,
    SettingItem::zdmLock000InfoBitPrintType, SettingItem::zdmLock000InfoBitResolution,
    SettingItem::zdmLock001InfoBitColor};
constexpr SettingItem kPresetItems[] = {
    kPublicDefaultSourceItem,    SettingItem::zdmMediaType, SettingItem::zdmFuncSelectNup,
    SettingItem::zdmNUPPOSTKind, SettingItem::zdmNUPType,   SettingItem::zdmFuncSelectDuplex,
    SettingItem::zdmDuplexType,  SettingItem::zdmPrnMethod, SettingItem::dmColor};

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
    SettingContext* ctx = &context->ctx;
    const WCHAR* printer = CfgGetPrinterName(ctx);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    Check(printer != nullptr && ini != nullptr, "no printer name or driver ini");
    if (gFile.empty()) {
        const std::u16string driverIni = ini;
        gFile = driverIni.substr(0, driverIni.rfind(u'\\') + 1) + u"fuzzlock.zst";
        Check(MapPath(gFile.c_str(), gHostFile), "settings file outside the machine");
        std::filesystem::create_directories(std::filesystem::path(gHostFile).parent_path());
        for (const WCHAR* key : {u"PresetList0", u"PresetList1", u"QualityList0", u"QualityList1"})
            CfgWriteIniString(printer, key, gFile.c_str(), ini);
        CfgWriteIniString(printer, u"Count", u"2", ini);
        CfgWriteIniString(printer, u"QualityCount", u"2", ini);
    }
    {
        std::ofstream out(gHostFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Current values that differ from most files' values.
    StgSetItem(ctx, kPublicDefaultSourceItem, 7);
    StgSetItem(ctx, SettingItem::zdmDstResolutionBoth, 4);
    StgSetItem(ctx, SettingItem::zdmDstResolutionW, 1200);
    StgSetItem(ctx, SettingItem::dmColor, 2);
    for (LONG_PTR on : {1, 0}) {
        for (SettingItem lock : kLocks) {
            StgSetItem(ctx, lock, on);
        }
        FmLimitationOnEvent(ctx, kFmEventLocksToQualities, nullptr, nullptr);
        FmLimitationOnEvent(ctx, kFmEventLocksToPresets, nullptr, nullptr);
    }
    for (SettingItem item : kPresetItems) {
        const std::u16string key = std::u16string(StgGetItemName(ctx, item)) + kFmLockSuffix;
        WCHAR value[8] = {};
        CfgReadIniString(printer, key.c_str(), u"", value, 8, gFile.c_str());
        Check(value[0] == 0, "a lock key outlived its lock");
    }
    Check(CfgGetPresetCount(ctx) == 2 && CfgGetQualityCount(ctx) == 2, "the lists changed");
    return 0;
}
