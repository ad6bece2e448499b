// The language module's strings and message boxes as the units beneath the
// interface reach them: the functions the interface's window-free unit
// installs.
#include "settings/language_texts.h"

#include "platform/user/window.h"

namespace {

StgLanguageTexts installedTexts{};

} // namespace

void StgInstallLanguageTexts(const StgLanguageTexts& texts) {
    installedTexts = texts;
}

void StgLoadString(SettingContext* ctx, std::optional<TextId> stringId, WCHAR* buffer, INT capacity,
                   BOOL decorate) {
    if (installedTexts.loadString != nullptr) {
        installedTexts.loadString(ctx, stringId, buffer, capacity, decorate);
    } else if (buffer != nullptr && capacity > 0) {
        buffer[0] = 0;
    }
}

INT StgShowWarning(SettingContext* ctx, HWND owner, std::optional<TextId> message) {
    return installedTexts.showWarningButtons != nullptr
               ? installedTexts.showWarningButtons(ctx, owner, message, MB_OK)
               : 0;
}

INT StgAskWarningOkCancel(SettingContext* ctx, HWND owner, std::optional<TextId> message) {
    return installedTexts.showWarningButtons != nullptr
               ? installedTexts.showWarningButtons(ctx, owner, message, MB_OKCANCEL)
               : 0;
}

INT StgShowMessage(SettingContext* ctx, HWND owner, std::optional<TextId> message, WORD iconFlags,
                   WORD buttonFlags) {
    return installedTexts.showMessage != nullptr
               ? installedTexts.showMessage(ctx, owner, message, iconFlags, buttonFlags)
               : 0;
}

INT StgShowWarningWithText(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                           const WCHAR* text) {
    return installedTexts.showWarningWithText != nullptr
               ? installedTexts.showWarningWithText(ctx, owner, message, text)
               : 0;
}

INT StgShowWarningWithTexts(SettingContext* ctx, HWND owner, std::optional<TextId> message,
                            const WCHAR* const* texts, WORD count) {
    return installedTexts.showWarningWithTexts != nullptr
               ? installedTexts.showWarningWithTexts(ctx, owner, message, texts, count)
               : 0;
}

HWND StgShowWaitDialog(SettingContext* ctx, TextId stringId) {
    return installedTexts.showWaitDialog != nullptr ? installedTexts.showWaitDialog(ctx, stringId)
                                                    : nullptr;
}

BOOL StgCloseWaitDialog(HWND dialog) {
    return installedTexts.closeWaitDialog != nullptr ? installedTexts.closeWaitDialog(dialog)
                                                     : FALSE;
}
