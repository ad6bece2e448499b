// The covers-and-chapters module: the cover, mark-sheet, back-cover,
// reverse-cover and chapter dialogs, the chapter actions on the chapter
// work list, one media type copied to every cover-like sheet, the trays the
// device designated for covers and chapters, and the settings library's
// events about chapter items (stored-item transfer, settings files,
// validation, deferred loading, history).
#pragma once

#include "modules/chapter_list.h"
#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// The chapter trays' default trays and separator masks, chapter 1 to 3.
constexpr SettingItem kFmChapterDefTrayItems[3] = {SettingItem::zdmChapterDefTray1,
                                                   SettingItem::zdmChapterDefTray2,
                                                   SettingItem::zdmChapterDefTray3};
constexpr SettingItem kFmTrayChapterSepItems[3] = {SettingItem::zdmTrayChapterSep1,
                                                   SettingItem::zdmTrayChapterSep2,
                                                   SettingItem::zdmTrayChapterSep3};

// Bits of zdmBidiFunc: which designations came from the device.
constexpr BYTE kFmBidiCoverTray = 0x01;
constexpr BYTE kFmBidiMarkTray = 0x02;
constexpr BYTE kFmBidiChapterTrays[3] = {0x04, 0x08, 0x10};
constexpr BYTE kFmBidiReverseCoverTray = 0x40;

// Bits of a device tray's flag word: chapter tray 1, 2 and 3.
constexpr DWORD kFmTrayFlagChapters[3] = {0x20, 0x40, 0x80};

// Pages of the module.
constexpr UiPage kFmCoverPage = UiPage::ZPD_IDD_DIALOG_COVER;
constexpr UiPage kFmMarkPage = UiPage::ZPD_IDD_DIALOG_MARK;
constexpr UiPage kFmCoverMarkPage = UiPage::ZPD_IDD_CVRMARK; // ZPD_IDD_CVRMARK (document-sheet tab)
constexpr UiPage kFmBackCoverPage = UiPage::ZPD_IDD_DIALOG_BACKCOVER;
constexpr UiPage kFmChapterPage = UiPage::ZPD_IDD_DIALOG_CHAPTER;
constexpr UiPage kFmReverseCoverPage = UiPage::ZPD_IDD_DIALOG_REVERSECOVER;

// Controls the module takes over.
constexpr UiControl kFmChapterPageEdit = UiControl::ZPD_IDC_CHAPTER_PAGE;
constexpr UiControl kFmChapterListBox = UiControl::ZPD_IDC_CHAPTER_CHOICE_CHAPTER;
constexpr UiControl kFmChapterDeleteButton = UiControl::ZPD_IDC_CHAPTER_BUTTON_DELL;
constexpr UiControl kFmCoverMarkChapterList = UiControl::ZPD_IDC_CVRMARK_CHOICE_CHAPTERLIST;
constexpr UiControl kFmChapterTrayCombo = UiControl::ZPD_IDC_CHAPTER_CHOICE_TRAY;

// --- Helpers -------------------------------------------------------------------------
// Every media type of 404, 405, 406, 407 and 409 other than the source takes
// the source's value.
void FmSyncCoverMediaTypes(SettingContext* ctx, SettingItem sourceItem);
// Kind 1, 2, 3: the flag word has chapter tray 1, 2, 3; kind 0: any of them;
// any other kind: 0.
BOOL FmTestCoverTrayFlag(DWORD flags, DWORD kind);
// The first chapter tray (1, 2, 3 in that order) the flag word names takes
// the tray value as zdmChapterDefTray1-3, and its zdmBidiFunc bit (4, 8, 16)
// is ORed into the byte (when given); nothing without one.
void FmSetChapterDefaultTray(SettingContext* ctx, DWORD flags, LONG_PTR trayValue, BYTE* flagByte);
// zdmChapterDefTray1-3 := the paper source of device tray code 3.
void FmResetChapterDefaultTrays(SettingContext* ctx);
// Clears the prepared flag, so that the next deferred-settings request loads
// the chapter settings again.
void FmClearDeferredChapterSettings(SettingContext* ctx);

// --- Callbacks --------------------------------------------------------------------------
// Actions 300-307 (300-302 only in the interface library, where the chapter
// dialog answers them); 1 when handled.
INT FmCoverChapterOnAction(SettingContext* ctx, WORD code, void* data);
// Events 1-6, 8-13, 18, 23-27 (the window-free libraries: 4-6, 8-13, 18,
// 23, 24).
INT FmCoverChapterOnEvent(SettingContext* ctx, DWORD code, void* argument, void* data);

// --- Window parts (interface library) ------------------------------------------------

// The chapter dialog's side of actions 300 to 302; the interface library
// installs it when it is loaded (null: the actions are not handled).
using FmChapterDialogAction = INT (*)(SettingContext* ctx, WORD code);
void FmSetChapterDialogAction(FmChapterDialogAction handler);
// The row selected in the chapter list box of the page (-1 none); the
// interface library installs it for the Delete button's state.
using FmChapterSelectionQuery = INT (*)(SettingContext* ctx, PageRecord* page);
void FmSetChapterSelectionQuery(FmChapterSelectionQuery query);
