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
constexpr WORD kFmStampOnOff = 2088;
constexpr WORD kFmStampList = 2089;
constexpr WORD kFmStampEdit = 2090;
constexpr WORD kFmStampNewText = 2091;
constexpr WORD kFmStampNewImage = 2092;
constexpr WORD kFmStampNewOverlay = 2407;
constexpr WORD kFmStampDelete = 2406;
constexpr WORD kFmStampReset = 2093;

// The face pickers: combo, defaults button, face item and the combo's index
// item of the text-stamp, margin and copy-protection dialogs.
constexpr WORD kFmTextStampFace = 2314;
constexpr WORD kFmTextStampDefaults = 2330;
constexpr WORD kFmMarginFace = 2647;
constexpr WORD kFmMarginDefaults = 2357;
constexpr WORD kFmCopyProtectFace = 2948;
constexpr WORD kFmCopyProtectDefaults = 2973;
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
