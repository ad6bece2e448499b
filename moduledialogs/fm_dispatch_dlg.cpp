// The message callbacks the interface library puts into the module table
// when it is loaded (the page engine walks them: ui/ui_page_hook.h).
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_callbacks.h"
#include "modules/fm_table.h"

namespace {

// The interface library puts its callbacks into the table when it loads.
[[maybe_unused]] const bool interfaceCallbacksInstalled = [] {
    const FmMessageCallback callbacks[kFmModuleCount] = {
        FmPresetOnMessage,     FmWatermarkOnMessage,    FmColorProfileOnMessage,
        FmCustomSizeOnMessage, FmCoverChapterOnMessage, FmOptionListOnMessage,
        FmFontSubstOnMessage,  FmStatusTextOnMessage,   FmLimitationOnMessage,
        FmPrintTypeOnMessage,
    };
    FmInstallMessageCallbacks(callbacks);
    FmInstallEventCallback(1, FmWatermarkOnEvent);
    return true;
}();

} // namespace
