// Paper geometry: the page the graphics driver prints into, in device dots.
// The source paper (dmPaperSize, or the public user size) gives items 40 to
// 45 (length, width, printable length and width, left and top offset), the
// output paper (zdmOutPaperSize) items 47 to 52 and its size in 0.1 mm
// (items 596, 597).  Custom sizes come from the work area's slot table,
// clamped to the model's limits; standard papers from the printable areas
// of the description.
#pragma once

#include "settings/fm_events.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"

// Items of the geometry.
constexpr SettingItem kGeomSrcLengthItem = SettingItem::zdmSrcPaperLengthDot;
constexpr SettingItem kGeomSrcWidthItem = SettingItem::zdmSrcPaperWidthDot;
constexpr SettingItem kGeomSrcPrnLengthItem = SettingItem::zdmSrcPaperPrnLengthDot;
constexpr SettingItem kGeomSrcPrnWidthItem = SettingItem::zdmSrcPaperPrnWidthDot;
constexpr SettingItem kGeomSrcXOffsetItem = SettingItem::zdmSrcXOffset;
constexpr SettingItem kGeomSrcYOffsetItem = SettingItem::zdmSrcYOffset;
constexpr SettingItem kGeomDstLengthItem = SettingItem::zdmDstPaperLengthDot;
constexpr SettingItem kGeomDstWidthItem = SettingItem::zdmDstPaperWidthDot;
constexpr SettingItem kGeomDstPrnLengthItem = SettingItem::zdmDstPaperPrnLengthDot;
constexpr SettingItem kGeomDstPrnWidthItem = SettingItem::zdmDstPaperPrnWidthDot;
constexpr SettingItem kGeomDstXOffsetItem = SettingItem::zdmDstXOffset;
constexpr SettingItem kGeomDstYOffsetItem = SettingItem::zdmDstYOffset;
constexpr SettingItem kGeomDstLengthMmItem = SettingItem::zdmDstPaperLengthMM;
constexpr SettingItem kGeomDstWidthMmItem = SettingItem::zdmDstPaperWidthMM;
constexpr SettingItem kGeomOversizeItem = SettingItem::zdmFuncSelectFreeShortOver;

// Model record slots of the custom size limits (1/1200 inch).
constexpr DWORD kModelSlotCustomWidthMin = 59;
constexpr DWORD kModelSlotCustomWidthMax = 60;
constexpr DWORD kModelSlotCustomLengthMin = 61;
constexpr DWORD kModelSlotCustomLengthMax = 62;
// A custom size above this (1/1200 inch) in either direction is oversize.
constexpr LONG kGeomOversizeLimit = 154771;

// Module events of the custom size: 44 a user size taken from a caller's
// device mode, 45 the public paper fields of a custom size about to be set
// (a module that sets handled keeps them).
constexpr DWORD kEventCustomSizeTaken = kFmEventCustomSizeTaken;
constexpr DWORD kEventCustomSizeUpdate = kFmEventCustomSizeSwap;
using StgCustomSizeEvent = FmCustomSizeArgs;

// A length in 1/1200 inch as dots at the resolution: r x (length / 1200) +
// r x (length mod 1200) / 1200, unsigned, without overflow of the product.
DWORD StgRescale(DWORD length, DWORD resolution);

// Items 40 to 45 and 85 for the source paper code; item names the item
// whose value map turns the code into its option value.  The oriented form
// exchanges a custom slot's width and length in landscape (dmOrientation 2).
// The items are written into the given block (the context's when null).
void StgComputeSourceGeometry(DWORD paper, SettingItem item, SettingContext* ctx,
                              SettingsBlock* block);
void StgComputeSourceGeometryOriented(DWORD paper, SettingItem item, SettingContext* ctx,
                                      SettingsBlock* block);
// Items 47 to 52 and 596/597 for the output paper code (1024: the source).
void StgComputeOutputGeometry(DWORD paper, SettingItem item, SettingContext* ctx,
                              SettingsBlock* block);
void StgComputeOutputGeometryOriented(DWORD paper, SettingItem item, SettingContext* ctx,
                                      SettingsBlock* block);
// Items 40 to 45 from the block's public user size (dmPaperLength and
// dmPaperWidth in 0.1 mm) at dmPrintQuality.
void StgSetSourceGeometryFromPublic(SettingsBlock* block, SettingContext* ctx);
// The tray stored with a custom paper's slot: mode 0 answers it, mode 1
// makes it dmDefaultSource and answers 1; 0 for other papers and modes.
INT StgGetCustomPaperTray(SettingContext* ctx, DWORD paper, DWORD mode);
