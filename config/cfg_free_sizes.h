// The custom paper sizes of a context: the work area's table of twelve
// slots (ten custom sizes and the two user-defined papers), the capture of
// a user-defined size into its slot, and a slot's transfer into the source
// custom-size items.
#pragma once

#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Paper codes of the slot table.
constexpr DWORD kCfgUserPaper = 256;       // slot 10: the public user size
constexpr DWORD kCfgUserPaperOutput = 448; // slot 11: the output user size
constexpr DWORD kCfgFirstCustomPaper = 384;
constexpr DWORD kCfgLastCustomPaper = 393;

// The name, width, length, tray and orientation items of a size entry: the
// one the size lists load and save (items 915 to 919) and the source
// paper's (920 to 924).
struct CfgFreeSizeEntryItems {
    SettingItem name, width, length, tray, orientation;
};
constexpr CfgFreeSizeEntryItems kCfgFreeSizeEntry = {
    SettingItem::wdmFreeSizeName, SettingItem::wdmFreeSizeWidth, SettingItem::wdmFreeSizeLength,
    SettingItem::wdmFreeSizeTray, SettingItem::wdmFreeSizeOrient};
constexpr CfgFreeSizeEntryItems kCfgSourceFreeSizeEntry = {
    SettingItem::wdmSrcFreeSizeName, SettingItem::wdmSrcFreeSizeWidth,
    SettingItem::wdmSrcFreeSizeLength, SettingItem::wdmSrcFreeSizeTray,
    SettingItem::wdmSrcFreeSizeOrient};

// The slot record, or null for a slot outside the table or a context
// without a work area.
FreeSizeSlot* CfgGetFreeSizeSlotRecord(SettingContext* ctx, DWORD slot);
// The width and length (1/1200 inch) of a slot; FALSE for a slot outside
// the table or a context without a work area.
BOOL CfgGetFreeSizeSlotSize(SettingContext* ctx, DWORD slot, LONG* width, LONG* length);
// For paper 256 the items 340 to 343, for paper 448 the items 344 to 347
// (width, length, tray, orientation) into the slot: width and length as
// option values, tray and orientation raw.  Any other code: nothing.
void CfgCaptureUserPaperSize(SettingContext* ctx, DWORD paperCode, DWORD slot);
// Slot n into the custom-size items 915 to 919, or the source custom-size
// items 920 to 924: the user's name as text, width and length as option
// values, tray and orientation raw.
void CfgApplyFreeSizeSlot(SettingContext* ctx, DWORD slot);
void CfgApplyFreeSizeSlotToSource(SettingContext* ctx, DWORD slot);
// The pending change flag that marks the slot table as current; clearing it
// makes the next reload read the driver ini.
constexpr DWORD kCfgFreeSizesCurrent = 0x4000000;
// Fills the slot table and the slots' paper items from the driver ini once
// per change of the custom sizes (nothing while the flag is raised).
void CfgReloadFreeSizes(SettingContext* ctx);
