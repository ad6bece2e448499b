// The colour-profile module: the user colour-matching entries kept in the
// driver ini (a display name and the path of a printer ICC profile each),
// the check that a chosen file is such a profile, the rule conditions about
// the list, the binding of the colour-adjustment controls to the object
// being adjusted, the user quality slots of the print-quality page and the
// answers the density preview and the sliders ask of the modules.
//
// The window-free parts (the entry list, the check, the conditions, the
// events and the entry actions) run in every library; the window parts
// (moduledialogs/color_profile_dlg.cpp) exist only in the interface library,
// which installs them with FmSetColorProfileWindowPart when it is loaded.
#pragma once

#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// Colour-matching values of items 133 and 961-963: 200 + n is user entry n.
constexpr LONG_PTR kFmCmmUserValueBase = 200;
// Option values and string ids of the user entries in the combo: 565 + n.
constexpr DWORD kFmCmmUserStringBase = 565;
constexpr DWORD kFmCmmUserStringCount = 16;
// Characters of an entry's name or path read from the ini (and kept).
constexpr DWORD kFmCmmTextChars = 260;

// Pages and controls of the module.
constexpr UiPage kFmQualityPage = UiPage::ZPD_IDD_PRINTQUALITY;
constexpr UiPage kFmUserQualityPage = UiPage::ZPD_IDD_DIALOG_USER_PQC;
constexpr UiPage kFmSaveQualityPage = UiPage::ZPD_IDD_DIALOG_SAVE_USER;
constexpr UiPage kFmCmmPage = UiPage::ZPD_IDD_DIALOG_USER_ICMMODE;
constexpr UiPage kFmCmmAddPage = UiPage::ZPD_IDD_CMMADDPROFILE;
constexpr UiPage kFmCmmModifyPage = UiPage::ZPD_IDD_CMMMODPROFILE;
constexpr UiPage kFmFileReferPage = UiPage::ZPD_FILEREFER;
constexpr UiPage kFmDensityPage = UiPage::ZPD_IDD_DIALOG_DENSITY;
constexpr UiControl kFmCmmCombo = UiControl::ZPD_IDC_USER_QUALITY_CHOICE_ICMMODE;
constexpr UiControl kFmIntentCombo = UiControl::ZPD_IDC_ICM_CHOICE_INTENT;
constexpr UiControl kFmCmmNameEdit = UiControl::ZPD_IDC_CMM_EDIT_NAME;
constexpr UiControl kFmCmmFileEdit = UiControl::ZPD_IDC_CMM_EDIT_FILE;
constexpr UiControl kFmCmmBrowseButton = UiControl::ZPD_IDC_CMM_BUTTON_REFERENCE;

// --- Entry list (driver ini, language section) ------------------------------
INT FmGetCmmCount(SettingContext* ctx); // "CmmCount", 0 when absent
void FmSetCmmCount(SettingContext* ctx, INT count);
INT FmGetCmmDefault(SettingContext* ctx); // "CmmDefault", 4 when absent
INT FmGetCmmMax(SettingContext* ctx);     // "CmmMax", 16 when absent
// "ColorMatching<n><language code>" into buffer (at least 64 characters).
void FmFormatCmmSection(SettingContext* ctx, WCHAR* buffer, INT n);

// The working copy of one entry, shown by the name edit and the file edit
// of the add and modify dialogs (which = kFmCmmNameEdit or kFmCmmFileEdit).
// The copy lives in the work area; the edits bind no text item that could
// hold a name or a path.  Get answers an empty text for other ids.
const WCHAR* FmGetCmmEditText(SettingContext* ctx, UiControl which);
void FmSetCmmEditText(SettingContext* ctx, UiControl which, const WCHAR* text);

// Loads entry n into the working copy (n at or past the count loads entry
// 0; a negative n empties it).  The first form needs the edits' control
// records of page 4011 and skips a text whose edit is missing.
void FmLoadCmmEntryToControls(SettingContext* ctx, INT n);
void FmLoadCmmEntryToItems(SettingContext* ctx, INT n);
// Writes the working copy as entry n (only for 0 <= n < count).
void FmSaveCmmEntry(SettingContext* ctx, INT n);
// Removes entry n, moving the later ones down; the count drops by one.
void FmDeleteCmmEntry(SettingContext* ctx, INT n);
// Adds the working copy as a new last entry; 0 when the list is full.
BOOL FmAddCmmEntry(SettingContext* ctx);

// value - 200 when it names an existing user entry, else -1.
INT FmCmmIndexOfValue(SettingContext* ctx, LONG_PTR value);
INT FmGetCmmIndexOfItem(SettingContext* ctx, SettingItem item);
// The entry of the item bound to combo 2256; -1 without the combo.
INT FmGetSelectedCmmEntry(SettingContext* ctx);
// Sets combo 2256's item to entry n, or to the combo's first row's value
// when n is no entry; 0 without the combo.
BOOL FmSelectCmmEntry(SettingContext* ctx, INT n);

// --- Checks and conditions -------------------------------------------------
// 1 when the file is an RGB output-device ICC profile of the maker (CMM
// "ZCMS", manufacturer "KAVO") that the colour management reads.
BOOL FmCheckIccProfile(const WCHAR* path);
// Rule conditions 1291 to 1306.
DWORD FmEvalColorProfileCondition(SettingContext* ctx, DWORD conditionId);

// --- Helpers -----------------------------------------------------------------
// Remembers the colour-matching value of the object being adjusted in the
// work area (slot and mask bit).
void FmSaveColorMatchingChoice(SettingContext* ctx);
// Puts back the quality slot's saved value into each of the items 133,
// 961-963 that names a user entry that no longer exists (event 36).
void FmFixStaleCmmValues(SettingContext* ctx);

// --- Module callbacks ------------------------------------------------------
INT FmColorProfileOnAction(SettingContext* ctx, WORD code, void* data);
INT FmColorProfileOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam, void* data);
INT FmColorProfileOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);

// The window parts the interface library adds.  Without them (graphics and
// application libraries) the action callback handles the entry actions 111
// to 124 alone, shows no warning and refreshes no page, and the message
// callback answers 0.
struct FmColorProfileWindowPart {
    // Actions 100-110, 308, 310, 311 and 325; non-zero when handled.
    INT (*onAction)(SettingContext* ctx, WORD code);
    INT(*onMessage)
    (SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message, WPARAM wParam,
     LPARAM lParam);
    // The warning of a full list (string 10079).
    void (*warnListFull)(SettingContext* ctx);
    // Refreshes the current page (full).
    void (*refreshPage)(SettingContext* ctx);
};
void FmSetColorProfileWindowPart(const FmColorProfileWindowPart* part);
const FmColorProfileWindowPart* FmGetColorProfileWindowPart();

// Event arguments the module answers: records of 8-byte slots.
struct FmStringDecorationArg { // event 16
    ULONG_PTR stringId;        // low 16 bits
    WCHAR* text;               // 1025 characters
};
struct FmPreviewLevelArg { // event 56
    ControlRecord* control;
    ULONG_PTR pictureId;
    ULONG_PTR level; // pre-set 0xFFFF
};
struct FmSliderDirectionArg { // event 58
    ControlRecord* control;
    LONG_PTR reversed;
};
