// The ten custom paper sizes of a printer: entries "FreeSize<n><language>"
// of the driver ini (count "FreeSizeCount" in the language-code section),
// the defaults of the model ini, their mirror in the work area's slot
// table and in the per-slot paper items, the paper codes of the slots and
// the unit helpers of the custom-size input.
#pragma once

#include "config/cfg_free_sizes.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

#include <span>

constexpr DWORD kCfgFreeSizeSlots = 10;

// {width, length, tray, orientation} items of custom size n + 1.
struct CfgFreeSizeSlotItemRow {
    SettingItem width, length, tray, orientation;
};

DWORD CfgGetFreeSizeSlotCount(SettingContext* ctx);
DWORD CfgGetFreeSizePaperCount(SettingContext* ctx);
// A row per custom size (ten).
std::span<const CfgFreeSizeSlotItemRow> CfgGetFreeSizeSlotItems();
// "FreeSize<n><language>" into a buffer of kCfgListNameChars characters.
WCHAR* CfgFormatFreeSizeSection(WCHAR* buffer, INT n, INT ignored, SettingContext* ctx);

// An entry of the driver ini into items 915 to 919 (cleared first) and the
// slot's paper items; into the source items 920 to 924.
BOOL CfgLoadFreeSize(SettingContext* ctx, INT n);
// Installs CfgLoadFreeSize and CfgReloadFreeSizes for the units beneath the
// store (settings/free_size_slots.h, StgLoadFreeSize, StgReloadFreeSizes);
// done when this unit is linked, and again by the library's set-up and the
// opening of a context.
void CfgInstallFreeSizeStore();
BOOL CfgLoadFreeSizeSection(SettingContext* ctx, const WCHAR* section);
BOOL CfgLoadSourceFreeSize(SettingContext* ctx, INT n);
BOOL CfgLoadSourceFreeSizeSection(SettingContext* ctx, const WCHAR* section);
// Items 915 to 919 as the entry, and into the slot's paper items.
BOOL CfgSaveFreeSize(SettingContext* ctx, INT n);
BOOL CfgSaveFreeSizeSection(SettingContext* ctx, const WCHAR* section);
// An entry of the model ini into items 915 to 917.
BOOL CfgLoadModelFreeSize(SettingContext* ctx, INT n);
BOOL CfgLoadModelFreeSizeSection(SettingContext* ctx, const WCHAR* section);
// "FreeSizeCount" of the model ini when it is 10, else 0.
INT CfgGetModelFreeSizeCount(SettingContext* ctx);
BOOL CfgSetFreeSizeCount(SettingContext* ctx, INT count);

BOOL CfgSaveAllFreeSizes(SettingContext* ctx);
BOOL CfgRebuildFreeSizes(SettingContext* ctx);
// The slot table from the model ini's defaults and the interface strings.
BOOL CfgLoadDefaultFreeSizes(SettingContext* ctx);

// Items 915 to 919 (920 to 924) into slot n with its names.
void CfgStoreFreeSizeSlot(SettingContext* ctx, DWORD n);
void CfgStoreSourceFreeSizeSlot(SettingContext* ctx, DWORD n);
void CfgSetFreeSizePaperItems(SettingContext* ctx, DWORD n);
// Items 916 to 919 into the paper items of the slot the section names.
void CfgCopyFreeSizeToPaperItems(SettingContext* ctx, const WCHAR* section);

BOOL CfgIsFreeSizePaperCode(DWORD code);

BOOL CfgIsCustomPaperInch(SettingContext* ctx);
BOOL CfgIsCustomPaperMm(SettingContext* ctx);
// 1/100 inch to 1/10 mm (rounded so that the way back gives at least the
// value) and back (truncated).
DWORD CfgInchToMm(DWORD value);
DWORD CfgMmToInch(DWORD value);
