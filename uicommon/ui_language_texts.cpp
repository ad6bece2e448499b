// The strings and message boxes of the interface installed for the units
// beneath it (settings/language_texts.h): when the unit is linked, and
// again whenever the library is set up or a context opens.
#include "settings/language_texts.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

namespace {

HWND ShowWaitDialog(SettingContext* ctx, TextId stringId) {
    return UiShowWaitDialog(ctx, nullptr, stringId);
}

BOOL CloseWaitDialog(HWND dialog) {
    return UiCloseWaitDialog(nullptr, dialog);
}

[[maybe_unused]] const bool kTextsInstalled = [] {
    UiInstallLanguageTexts();
    return true;
}();

} // namespace

void UiInstallLanguageTexts() {
    StgInstallLanguageTexts({UiLoadString, UiShowWarningButtons, UiShowMessage,
                             UiShowWarningWithText, UiShowWarningWithTexts, ShowWaitDialog,
                             CloseWaitDialog});
}
