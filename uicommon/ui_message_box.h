// Message boxes of the interface, composed from strings of the language
// resource module, the system-error box and the modeless wait dialog.
#pragma once

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/setting_context.h"
#include "settings/text_ids.h"

#include <optional>

// A message box to show, built on the caller's stack.
struct MessageBoxRequest {
    std::optional<TextId> message; // the text (a format when inserts are given); empty: none
    std::optional<TextId> caption; // the caption; empty: the printer name
    WORD iconFlags;                // MB_ICON* bits
    WORD buttonFlags;              // MB_OK, MB_OKCANCEL, ...
    const WCHAR* prefix;           // shown before the text, or null
    WORD insertKind;               // 1: one text insert; 2: 16-bit number inserts; 3: text inserts
    WORD insertCount;              // number of inserts (1 to 8) for kinds 2 and 3
    const void* inserts; // kind 1: a text; kind 2: WORD values; kind 3: texts; null = none
    const WCHAR* suffix; // shown after the text, or null
};

constexpr WORD kInsertText = 1;
constexpr WORD kInsertNumbers = 2;
constexpr WORD kInsertTexts = 3;
constexpr WORD kWarningIcon = 48; // MB_ICONWARNING

// Shows the box and answers the MessageBoxW result; 0 when the request is
// refused (null, inserts without a kind, number inserts without a count) or
// memory runs out.  The message is at most the room the request's parts
// allow: a longer one is cut, never overrun.
INT UiComposeMessageBox(SettingContext* ctx, const MessageBoxRequest* request, HWND owner);
// Warning box {message, printer name, MB_ICONWARNING, buttons}; a null owner
// is the active window.
INT UiShowWarningButtons(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                         WORD buttonFlags);
INT UiShowWarning(SettingContext* ctx, HWND owner, std::optional<TextId> message);
INT UiAskWarningOkCancel(SettingContext* ctx, HWND owner, std::optional<TextId> message);
INT UiShowWarningWithText(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                          const WCHAR* text);
// A warning box whose message is a format of count texts (1 to 8).
INT UiShowWarningWithTexts(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                           const WCHAR* const* texts, WORD count);
INT UiShowMessage(SettingContext* ctx, HWND owner, std::optional<TextId> message, WORD iconFlags,
                  WORD buttonFlags);
// The system's text of the error code in a warning box captioned with the
// printer name; nothing is shown for a code the system cannot describe.
// Always 1.
INT UiShowSystemError(SettingContext* ctx, DWORD errorCode, HWND owner);

// Dialog template and text control of the wait dialog.
constexpr WORD kWaitDialogTemplate = PageId(UiPage::ZPD_IDD_DLG_STATUS);
constexpr WORD kWaitDialogText = 5005;

// Opens the modeless wait dialog (template 4006 of the language module,
// owned by the active window) captioned with the printer name and showing
// string `stringId`; null when the template is not available.
HWND UiShowWaitDialog(SettingContext* ctx, void* unused, TextId stringId);
BOOL UiCloseWaitDialog(void* unused, HWND dialog);
