// The custom paper sizes of a context: the work area's table of twelve
// slots (ten custom sizes and the two user-defined papers), the capture of
// a user-defined size into its slot, a slot's transfer into the custom-size
// items, and the loading of a stored custom size the store installs.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"

#include <optional>

// Paper codes of the slot table.
constexpr DWORD kStgUserPaper = 256;       // slot 10: the public user size
constexpr DWORD kStgUserPaperOutput = 448; // slot 11: the output user size
constexpr DWORD kStgFirstCustomPaper = 384;
constexpr DWORD kStgLastCustomPaper = 393;

// The name, width, length, tray and orientation items of a size entry: the
// one the size lists load and save (items 915 to 919) and the source
// paper's (920 to 924).
struct StgFreeSizeEntryItems {
    SettingItem name, width, length, tray, orientation;
};
constexpr StgFreeSizeEntryItems kStgFreeSizeEntry = {
    SettingItem::wdmFreeSizeName, SettingItem::wdmFreeSizeWidth, SettingItem::wdmFreeSizeLength,
    SettingItem::wdmFreeSizeTray, SettingItem::wdmFreeSizeOrient};
constexpr StgFreeSizeEntryItems kStgSourceFreeSizeEntry = {
    SettingItem::wdmSrcFreeSizeName, SettingItem::wdmSrcFreeSizeWidth,
    SettingItem::wdmSrcFreeSizeLength, SettingItem::wdmSrcFreeSizeTray,
    SettingItem::wdmSrcFreeSizeOrient};

// The string of slot n in the size lists: the run of ten from the first
// custom size's name, each decorated with its slot's size when loaded so.
constexpr std::optional<TextId> StgFreeSizeSlotText(DWORD slot) {
    return TextIdFromNumber(TextNumber(TextId::FirstCustomSizeSlot) + slot);
}

// The slot record, or null for a slot outside the table or a context
// without a work area.
FreeSizeSlot* StgGetFreeSizeSlotRecord(SettingContext* ctx, DWORD slot);
// The width and length (1/1200 inch) of a slot; FALSE for a slot outside
// the table or a context without a work area.
BOOL StgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);
// For paper 256 the items 340 to 343, for paper 448 the items 344 to 347
// (width, length, tray, orientation) into the slot: width and length as
// option values, tray and orientation raw.  Any other code: nothing.
void StgCaptureUserPaperSize(SettingContext* ctx, DWORD paperCode, DWORD slot);
// Slot n into the custom-size items 915 to 919, or the source custom-size
// items 920 to 924: the user's name as text, width and length as option
// values, tray and orientation raw.
void StgApplyFreeSizeSlot(SettingContext* ctx, DWORD slot);
void StgApplyFreeSizeSlotToSource(SettingContext* ctx, DWORD slot);

// What the configuration store does for the custom sizes beneath it
// (config/cfg_custom_size_list.h, CfgInstallFreeSizeStore): the store
// installs it when it is linked, and again at the library's set-up and each
// opening of a context.  Until then nothing loads and the answer is FALSE.
struct StgFreeSizeStore {
    // Loads custom size n of the driver ini into items 915 to 919 and the
    // slot's paper items.
    BOOL (*load)(SettingContext* ctx, INT n);
    // Fills the slot table and the slots' paper items from the driver ini
    // once per change of the custom sizes.
    void (*reload)(SettingContext* ctx);
};
void StgInstallFreeSizeStore(const StgFreeSizeStore& store);
BOOL StgLoadFreeSize(SettingContext* ctx, INT n);
void StgReloadFreeSizes(SettingContext* ctx);
