// The page message walk of the interface library, and the message
// callbacks it puts into the module table when it is loaded.
#include "moduledialogs/module_dialogs.h"
#include "modules/fm_callbacks.h"
#include "modules/fm_table.h"
#include "ui/ui_page_hook.h"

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

INT FmRunModuleMessageHooks(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                            UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT builtIn = UiBuiltinPageHook(ctx, page, control, message);
    if (builtIn != 0) {
        return static_cast<INT>(builtIn);
    }
    FeatureModuleList* list = FmGetModuleList(ctx);
    if (list == nullptr || list->records == nullptr) {
        return 0;
    }
    for (INT i = 0; i < list->count; ++i) {
        const FeatureModuleRecord& record = list->records[i];
        if (record.onMessage == nullptr) {
            continue;
        }
        const INT answer =
            record.onMessage(ctx, page, control, message, wParam, lParam, record.data);
        if (answer != 0) {
            return answer;
        }
    }
    return 0;
}
