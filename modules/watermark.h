// The watermarks module: the stamp list of the Edit page (listed, created,
// edited and deleted through the stamp dialogs), the greyed list buttons,
// the watermark and copy-protection previews, the margin dialog's edits,
// and the action that writes the current stamp back to the list.  The
// stamps themselves (the "StampCount" entries of the driver ini) are the
// configuration store's.
#pragma once

#include "settings/fm_events.h"

#include "platform/user/window.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"

// Pages.
constexpr UiPage kFmEditPage = UiPage::ZPD_IDD_EDIT;
constexpr UiPage kFmTextStampPage = UiPage::ZPD_IDD_DIALOG_STAMP_CHAR;
constexpr UiPage kFmImageStampPage = UiPage::ZPD_IDD_DIALOG_STAMP_IMAGE;
constexpr UiPage kFmOverlayStampPage = UiPage::ZPD_IDD_DIALOG_OVERLAY;
constexpr UiPage kFmMarginPage = UiPage::ZPD_IDD_DIALOG_MARGIN;
constexpr UiPage kFmCopyProtectPage = UiPage::ZPD_IDD_DIALOG_ILLEGALCOPY_PROTECT;

// Controls of the Edit page.
constexpr UiControl kFmStampOnOff = UiControl::ZPD_IDC_EDIT_CHOICE_STAMP;
constexpr UiControl kFmStampList = UiControl::ZPD_IDC_EDIT_CHOICE_STAMP_TYPE;
constexpr UiControl kFmStampEdit = UiControl::ZPD_IDC_EDIT_BUTTON_STAMP;
constexpr UiControl kFmStampNewText = UiControl::ZPD_IDC_EDIT_BUTTON_CHARSTAMP;
constexpr UiControl kFmStampNewImage = UiControl::ZPD_IDC_EDIT_BUTTON_IMAGESTAMP;
constexpr UiControl kFmStampNewOverlay = UiControl::ZPD_IDC_EDIT_BUTTON_OVERLAY;
constexpr UiControl kFmStampDelete = UiControl::ZPD_IDC_EDIT_BUTTON_STAMP_DEL;
constexpr UiControl kFmStampReset = UiControl::ZPD_IDC_EDIT_BUTTON_DEFAULT;

// The face pickers: combo, defaults button, face item and the combo's index
// item of the text-stamp, margin and copy-protection dialogs.
constexpr UiControl kFmTextStampFace = UiControl::ZPD_IDC_STAMP_CHAR_CHOICE_FONT;
constexpr UiControl kFmTextStampDefaults = UiControl::ZPD_IDC_STAMP_CHAR_BUTTON_DEFAULT;
constexpr UiControl kFmMarginFace = UiControl::ZPD_IDC_HF_CHOICE_FONT;
constexpr UiControl kFmMarginDefaults = UiControl::ZPD_IDC_MARGIN_BUTTON_DEFAULT;
constexpr UiControl kFmCopyProtectFace = UiControl::ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_FONT;
constexpr UiControl kFmCopyProtectDefaults = UiControl::ZPD_IDC_ILLEGALCOPY_PROTECT_BUTTON_DEFAULT;
constexpr SettingItem kFmStampFaceItem = SettingItem::wdmWmFontName;
constexpr SettingItem kFmMarginFaceItem = SettingItem::zdmHFFontName;
constexpr SettingItem kFmCopyProtectFaceItem = SettingItem::zdmCopyProtectFontName;

// The first five stamps are fixed; at most 32 are offered.
constexpr INT kFmFixedStamps = 5;
constexpr INT kFmStampLimit = 32;

// Action that stores the current stamp items into the selected stamp.

// Action 327: with the watermark on and zdmWmID inside the list, the stamp
// items are stored as that stamp.  1 for 327 in every case, else 0.
INT FmWatermarkOnAction(SettingContext* ctx, WORD action, void* data);
