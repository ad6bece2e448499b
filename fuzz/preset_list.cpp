// Fuzz target: the driver ini "ZLSETTNG.ini" of the printer work folder,
// which every user can write, as the presets module reads it: the preset
// rows with their names, comments and file paths, the name searches, the
// greyed maintenance buttons, the save checks, rows moved and deleted, and
// a listed file added again with the name and comment stored in it.  The
// input, of any length from 0, is the whole file.  Texts read must end with
// a terminator within their buffers and the list must never grow past its
// sixteen rows.
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "description/option_lists.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "modules/preset.h"
#include "platform/kernel/machine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zelp::platform;

namespace {

using zelp::fuzz::Check;

bool Terminated(const WCHAR* text, INT capacity) {
    for (INT i = 0; i < capacity; ++i) {
        if (text[i] == 0) {
            return true;
        }
    }
    return false;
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
    zelp::fuzz::ItemContext& c = *context;
    SettingContext* ctx = &c.ctx;
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    Check(ini != nullptr, "no driver ini");
    zelp::fuzz::Plant(ini, data, size);
    CfgManagePresetCache(ctx, nullptr, kCfgPresetCacheFree);

    std::u16string text(kFmPresetTextChars, u'\0');
    for (INT row = -1; row <= kFmPresetLimit; ++row) {
        for (INT kind : {kCfgPresetKeyName, kCfgPresetKeyComment}) {
            FmReadPresetRowValue(ctx, nullptr, row, kind, text.data());
            Check(Terminated(text.c_str(), kFmPresetTextChars), "row text without terminator");
        }
    }
    FmReadPresetRowValue(ctx, nullptr, 1, kCfgPresetKeyName, text.data());
    const INT found = FmFindPresetByName(ctx, text.c_str(), 1);
    Check(found >= -1 && found < kFmPresetLimit, "name found past the list");
    const INT duplicate = FmFindDuplicatePresetName(ctx, nullptr, -1);
    Check(duplicate >= -1 && duplicate < kFmPresetLimit, "duplicate past the list");

    // The maintenance buttons' states for every selection.
    ControlRecord controls[6]{};
    const UiControl ids[] = {kFmMaintenanceList,
                             UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVEBACK,
                             UiControl::ZPD_IDC_MAINTENANCE_BUTTON_MOVENEXT,
                             UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_DELETE,
                             UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_LOAD,
                             UiControl::ZPD_IDC_MAINTENANCE_BUTTON_PRESET_SAVE};
    for (size_t i = 0; i < 6; ++i) {
        controls[i].controlId = ControlId(ids[i]);
    }
    PageRecord page{};
    page.pageId = PageId(kFmMaintenancePage);
    page.controls = controls;
    page.controlCount = 6;
    ctx->pages = {1, &page};
    for (SHORT row = -1; row <= kFmPresetLimit; ++row) {
        StgSetItem(ctx, kFmMaintenanceRowItem, row);
        for (size_t i = 1; i < 6; ++i) {
            ControlStateEvent event{&controls[i], &page, 0, 0, ControlId(ids[i])};
            FmPresetOnEvent(ctx, kModuleEventControlState, &event, nullptr);
            Check(event.answered == 1 && (controls[i].state & ~0x4) == 0, "state bits");
        }
    }
    ctx->pages = {};

    // The save checks and the proposed name for a name of the list.
    StgSetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), text.c_str());
    StgSetItemOption(ctx, kFmPresetNoItem, size % 2 == 0 ? 118 : 120);
    FmCheckPresetSave(
        ctx, [](void*, TextId) { return TRUE; }, nullptr);
    FmInitSavePresetDialog(ctx);

    // Edits of the list: a move, a deletion and a listed file added again.
    FmSwapPresetRows(ctx, 1, 2);
    FmRemovePresetRow(ctx, 1);
    WCHAR path[kFmPresetTextChars]{};
    CfgReadIniString(CfgGetPrinterName(ctx), u"PresetList0", u"", path, kFmPresetTextChars,
                     CfgGetDriverIniPath(ctx));
    const INT before = CfgGetPresetCount(ctx);
    const INT added = FmAddPresetFile(ctx, path);
    Check(added < 0 || (before < kFmPresetLimit && added == before), "row added past the list");
    return 0;
}
