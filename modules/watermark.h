// The watermarks module: the stamp list of the Edit page (listed, created,
// edited and deleted through the stamp dialogs), the greyed list buttons,
// the watermark and copy-protection previews, the margin dialog's edits,
// and the action that writes the current stamp back to the list.  The
// stamps themselves (the "StampCount" entries of the driver ini) are the
// configuration store's.
#pragma once

#include "modules/fm_events.h"

#include "platform/window.h"
#include "settings/setting_context.h"

// Pages.
constexpr WORD kFmEditPage = 1003;
constexpr WORD kFmTextStampPage = 1022;
constexpr WORD kFmImageStampPage = 1023;
constexpr WORD kFmOverlayStampPage = 1037;
constexpr WORD kFmMarginPage = 1024;
constexpr WORD kFmCopyProtectPage = 4017;

// Controls of the Edit page.
constexpr WORD kFmStampOnOff = 2088;
constexpr WORD kFmStampList = 2089;
constexpr WORD kFmStampEdit = 2090;
constexpr WORD kFmStampNewText = 2091;
constexpr WORD kFmStampNewImage = 2092;
constexpr WORD kFmStampNewOverlay = 2407;
constexpr WORD kFmStampDelete = 2406;
constexpr WORD kFmStampReset = 2093;

// The first five stamps are fixed; at most 32 are offered.
constexpr INT kFmFixedStamps = 5;
constexpr INT kFmStampLimit = 32;

// Action that stores the current stamp items into the selected stamp.

// Messages: a fixed stamp cannot be deleted; delete the stamp? (10063 when
// the overlay button is hidden).
constexpr WORD kFmMessageFixedStamp = 10041;
constexpr WORD kFmMessageDeleteStamp = 10029;
constexpr WORD kFmMessageDeleteStampNoOverlay = 10063;

// Action 327: with the watermark on and zdmWmID inside the list, the stamp
// items are stored as that stamp.  1 for 327 in every case, else 0.
INT FmWatermarkOnAction(SettingContext* ctx, WORD action, void* data);

// Event 3 for the delete and new-stamp buttons, event 7 (the previews).
INT FmWatermarkOnEvent(SettingContext* ctx, DWORD event, void* argument, void* data);
INT FmWatermarkOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         UINT message, WPARAM wParam, LPARAM lParam, void* data);
// Pages 1003, 1022, 1023 and 1037.
INT FmWatermarkPageOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam);
// Page 1024's margin edits.
INT FmMarginDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam);
