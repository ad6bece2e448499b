// The window parts of the feature modules, part of the interface library:
// the message callbacks the module table runs there and the pages' and
// dialogs' message handling (the page engine's walk of the module table and
// the tables its control kinds consult while they paint are ui/'s).  The
// window-free parts of each module are declared in its header of
// modules/.
#pragma once

#include <vector>

#include "platform/gdi/gdi_user.h"
#include "platform/user/window.h"
#include "platform/user/window_controls.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"

// --- Presets -------------------------------------------------------------------------------------
// Adds the files the last file dialog chose (FmForEachChosenFile) while
// the list has room, each loaded and selected in the maintenance list as
// it is added; the count of names handed on.
INT FmLoadPresetFiles(SettingContext* ctx, PageRecord* page, ControlRecord* list);
INT FmPresetOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                      WPARAM wParam, LPARAM lParam, void* data);
INT FmMaintenanceOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);
// --- Watermarks ----------------------------------------------------------------------------------
// Event 3 for the delete and new-stamp buttons, event 7 (the previews).
INT FmWatermarkOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
INT FmWatermarkOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void* data);
// Pages 1003, 1022, 1023 and 1037.
INT FmWatermarkPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// Page 1024's margin edits, face combo and defaults button.
INT FmMarginDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
// Page 4017's face combo and defaults button.
INT FmCopyProtectDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                 UINT message, WPARAM wParam, LPARAM lParam);
// Fills a face combo with the screen's TrueType families (no vertical "@"
// faces), each entry's data its index, and selects the face held in
// faceItem; a face that is not installed gives way to the default
// interface face, else to the first entry, which faceItem then takes.  The
// combo's index item follows the selection.
void FmFillFontCombo(SettingContext* ctx, PageRecord* page, ControlRecord* combo,
                     SettingItem faceItem);
// The combo's selection becomes its index and faceItem the selected face.
void FmOnFontComboSelect(SettingContext* ctx, PageRecord* page, ControlRecord* combo,
                         SettingItem faceItem);
// After a defaults button: the default interface face (the face the item
// holds when the default lock is on, on pages 1024 and 4017) is selected,
// else the first entry, and faceItem takes it.
void FmResetFontChoice(SettingContext* ctx, PageRecord* page, SettingItem faceItem,
                       UiControl comboId);
// --- Colour-matching profiles --------------------------------------------------------------------
// Hook of the common file-open dialog while page 4003 browses for a profile
// (installed for the file dialogs, ui/ui_file_dialog.h).
UINT_PTR FmColorProfileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// --- Custom paper sizes --------------------------------------------------------------------------
INT FmCustomSizeOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void* data);
// The message handling of the two dialogs.
INT FmFreeSizeListOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
INT FmFreeSizeInputOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// --- Covers and chapters -------------------------------------------------------------------------
// Pages 1030, 1031, 1043 and 4014 (cover dialogs) and 1042 and 1044
// (chapter pages); 1 when the message was taken over.
INT FmCoverChapterOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam, void* data);
// Cover, mark-sheet, back-cover and reverse-cover dialogs: the tray
// drop-downs with the device's designated tray marked, the tray labels.
INT FmCoverPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam);
// The cover-and-mark tab and the chapter dialog: the chapter list box, the
// chapter switch's warning, the chapter tray drop-down, the tray labels.
INT FmChapterPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           UINT message, WPARAM wParam, LPARAM lParam);
// Fills a tray drop-down with its allowed options; the option whose stored
// value is the default item's gets the suffix string when the device
// designated it (flag bit in zdmBidiFunc).  Always 1.
INT FmFillDefaultTrayCombo(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                           SettingItem defaultItem, BYTE flagBit, TextId suffix);
// Paints one row of a chapter list box (number, page, kind, tray, print).
INT FmDrawChapterListRow(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         const DRAWITEMSTRUCT* draw);
// --- Installable options -------------------------------------------------------------------------
// The option-list module's message callback: messages of the installable
// options page (1011); 0 for every other page, and in the libraries that
// have no windows.
INT FmOptionListOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void* data);
// The installable options page's messages; 1 when handled.
INT FmOptionPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam);
// --- Font substitution ---------------------------------------------------------------------------
INT FmFontEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);
void FmFormatFontRow(WCHAR* row, const WCHAR* face, const WCHAR* device);
INT FmFontRowFaceWidth(HWND list, HDC dc, INT rowWidth);
// Rebuilds the table from the rows of list 2385.
void FmSaveFontSubstList(SettingContext* ctx, HWND list);
INT FmFontSubstPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// --- Settings summary ----------------------------------------------------------------------------
// Rebuilds the control's text and sets it when it changed.
void FmBuildStatusText(SettingContext* ctx, PageRecord* page, ControlRecord* control);
// The summary's paint: control 2248 on WM_PAINT rebuilds; always 0.
INT FmStatusTextOnPaint(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam);
// The module's message callback: the status page's paints.
INT FmStatusTextOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void* data);
// --- Limitations and locks -----------------------------------------------------------------------
// Page 4031: the dialog's start, the OK confirmation, the resolution lock,
// the N-up list switch and the defaults button.
INT FmLimitationDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                UINT message, WPARAM wParam, LPARAM lParam);
// The option texts of the saved locked values into 3142, 3144, 3146, 3150
// and 3154 of the open dialog.
void FmShowLockedValueTexts(SettingContext* ctx, PageRecord* page);
// The string id of the option a saved locked value stands for (through the
// item's value map; the options of these items are string ids); 0 none.
WORD FmLockedValueStringId(SettingContext* ctx, SettingItem item, SettingItem savedItem);
// The N-up text's strings: with item 10422 on, every option of the Edit
// page's N-up kind combo the rules allow, in option order; else the saved
// N-up kind's.
std::vector<WORD> FmNupLockStringIds(SettingContext* ctx);
// Those strings one a line into 3150.
void FmShowNupLockText(SettingContext* ctx, PageRecord* page);
// wdmPresetName and wdmPresetComment from the list entry of the current
// preset (empty outside presets 0 to 15).
void FmLoadPresetTextItems(SettingContext* ctx);
INT FmLimitationOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void* data);
// --- Print type and authentication ---------------------------------------------------------------
INT FmPrintTypeOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void* data);
// The message handling of the module's pages; 1 when the module took the
// message over.
INT FmPrintTypePageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// The part of it for the paper, finishing, initial-settings, tray-name and
// version pages; -1 for a page it does not serve.
INT FmPrintTypeHookOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// The check of the print-type dialog's OK for a merge file name: empty when
// the name may be used (also when it is empty), else the message to show
// (a forbidden character, the file exists already).
std::optional<TextId> FmCheckMergeFileName(SettingContext* ctx, const WCHAR* name);
// --- Font substitution's message callback --------------------------------------------------------
INT FmFontSubstOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void* data);
