// The language module's strings and the message boxes as the units beneath
// the interface reach them.  The settings core, the configuration store, the
// set-up and the feature modules load strings and warn through these; the
// interface's window-free unit (uicommon/) installs the functions that do
// the work (uicommon/ui_language_texts.cpp) when it is linked, and again at
// the library's set-up and each opening of a context
// (context/context_open.h, StgConnectUnits).  Until then a string loads
// empty, a box answers 0 and no wait dialog opens.
#pragma once

#include "platform/kernel/types.h"
#include "settings/text_ids.h"

#include <optional>

struct SettingContext;

// A warning box of the given buttons.
using StgWarningBox = INT (*)(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                              WORD buttonFlags);
// A warning box whose message is a format of one text (null: none).
using StgWarningWithText = INT (*)(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                                   const WCHAR* text);
// A box of the given icon and buttons, owned by owner as given.
using StgMessageBox = INT (*)(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                              WORD iconFlags, WORD buttonFlags);
// A warning box whose message is a format of count texts (1 to 8).
using StgWarningWithTexts = INT (*)(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                                    const WCHAR* const* texts, WORD count);

struct StgLanguageTexts {
    // Empties the buffer, then loads the string of the id (at most capacity
    // characters, terminator included), decorated with its live values when
    // asked.
    void (*loadString)(SettingContext* ctx, std::optional<TextId> stringId, WCHAR* buffer,
                       INT capacity, BOOL decorate);
    // A warning box captioned with the printer name; a null owner is the
    // active window.
    StgWarningBox showWarningButtons;
    StgMessageBox showMessage;
    StgWarningWithText showWarningWithText;
    StgWarningWithTexts showWarningWithTexts;
    // The modeless wait dialog showing the string, or null; and its close.
    HWND (*showWaitDialog)(SettingContext* ctx, TextId stringId);
    BOOL (*closeWaitDialog)(HWND dialog);
};
void StgInstallLanguageTexts(const StgLanguageTexts& texts);

// An empty id (TextIdFromNumber of a number no string has) loads the empty
// text.
void StgLoadString(SettingContext* ctx, std::optional<TextId> stringId, WCHAR* buffer, INT capacity,
                   BOOL decorate);
INT StgShowWarning(SettingContext* ctx, HWND owner, std::optional<TextId> message);
INT StgAskWarningOkCancel(SettingContext* ctx, HWND owner, std::optional<TextId> message);
INT StgShowMessage(SettingContext* ctx, HWND owner, std::optional<TextId> message, WORD iconFlags,
                   WORD buttonFlags);
INT StgShowWarningWithText(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                           const WCHAR* text);
INT StgShowWarningWithTexts(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                            const WCHAR* const* texts, WORD count);
HWND StgShowWaitDialog(SettingContext* ctx, TextId stringId);
BOOL StgCloseWaitDialog(HWND dialog);
