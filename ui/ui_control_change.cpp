// Applying a control change: write, judge by the alerts, keep or roll
// back, run the transactions, follow a preset the rules chose.

#include "ui/ui_control_change.h"
#include "modules/fm_item_snapshot.h"
#include "settings/fm_events.h"
#include "ui/ui_choice_drop.h"

#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_window_workaround.h"
#include "description/desc_image.h"
#include "description/rule_actions.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "modules/preset.h"
#include "platform/kernel/text.h"
#include "platform/user/window_script.h"
#include "settings/fm_events.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tooltip.h"
#include "uicommon/ui_strings.h"

#include <optional>
#include <string>

namespace {

constexpr WORD kStyleOk = 0;       // MB_OK
constexpr WORD kStyleOkCancel = 1; // MB_OKCANCEL
constexpr WORD kIconInformation = 0x40;
constexpr DWORD kEventChangeRefused = kFmEventChangeApplied;
constexpr DWORD kEventTransactsRun = kFmEventTransactsRun;
constexpr INT kSubDialogMode = 4;
constexpr INT kCaptionChars = 260;

using PageNodeEvent = FmPageNodeArgs;

HWND PageWindow(const PageRecord* page) {
    return page != nullptr ? page->hwnd : nullptr;
}

DscAlertView View(const AlertRecord* entry) {
    return DscAlertView{reinterpret_cast<const BYTE*>(entry)};
}

WORD MessageStringId(const AlertRecord* entry) {
    const MessageRecord* record = StgFindMessage(MessageFromNumber(View(entry).message()));
    return record != nullptr ? record->stringId : 0;
}

// The alerts of the node; while Apply runs, nothing the evaluation does to
// the item records survives.
DWORD EvaluateAlerts(SettingContext* ctx, const ItemNode* node) {
    if (ctx->work->applyInProgress == 0) {
        return DscGetItemAlertMessage(node, ctx);
    }
    ItemTableSnapshot* snapshot = FmSnapshotItemTable(ctx);
    const DWORD message = DscGetItemAlertMessage(node, ctx);
    FmRestoreItemTable(ctx, snapshot);
    return message;
}

// When the rules changed the preset selection: load the chosen preset and
// let the preset list follow.  True when the page's preset list moved.
bool FollowPreset(SettingContext* ctx, PageRecord* page, LONG_PTR before) {
    const LONG_PTR now = StgGetItemOption(ctx, SettingItem::zdmPresetNo);
    if (now == before) {
        return false;
    }
    const auto n = static_cast<WORD>(now - kCfgFirstPresetOption);
    CfgLoadPreset(ctx, n);
    StgSetItemOption(ctx, SettingItem::zdmPresetNo, static_cast<WORD>(n + kCfgFirstPresetOption));
    std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    ControlRecord* list = StgFindControl(pages, page, UiControl::ZPD_IDC_PRESET_ICONLIST);
    if (list == nullptr) {
        return false;
    }
    if (list->hwnd != nullptr) {
        SendMessageW(list->hwnd, LB_SETCURSEL, n, 0);
    }
    UiRefreshPage(ctx, page, 1);
    return true;
}

} // namespace

INT UiOpenSubDialogPage(SettingContext* ctx, UiPage page, HWND owner) {
    return UiRunSubDialog(ctx, kSubDialogMode, page, owner);
}

INT UiShowConflictMessage(SettingContext* ctx, const AlertRecord* entry, HWND owner) {
    if (ctx == nullptr || ctx->work == nullptr || entry == nullptr) {
        return 0;
    }
    const MessageRecord* record = StgFindMessage(MessageFromNumber(View(entry).message()));
    if (record == nullptr) {
        return 0;
    }
    // Every message record of this build has no caption of its own: the
    // printer name is the caption.
    WCHAR caption[kCaptionChars + 1]{};
    lstrcpynW(caption, CfgGetPrinterName(ctx), kCaptionChars);
    UiLoadString(ctx, TextIdFromNumber(record->stringId), ctx->work->workText, kTextBufferChars,
                 TRUE);
    if (owner != nullptr) {
        PostMessageW(owner, WM_PAINT, 0, 0);
    }
    zelp::platform::NoteMessageBoxStringId(record->stringId);
    return MessageBoxW(owner, ctx->work->workText, caption,
                       static_cast<UINT>(View(entry).icon() | View(entry).buttons()));
}

INT UiApplyControlChange(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                         LONG_PTR value, INT set) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr || control == nullptr) {
        return 0;
    }
    UiHideTooltip(ctx);
    const UiChoices choicesBefore = UiTakeChoices(ctx);
    LONG_PTR old = 0;
    if (set == 1) {
        old = StgGetControlOption(ctx, control);
        StgSetControlOption(ctx, control, value);
    }
    const ItemNode* node = control->ruleNode;
    if (node == nullptr) {
        return 0;
    }
    const LONG_PTR presetBefore = StgGetItemOption(ctx, SettingItem::zdmPresetNo);
    if (static_cast<LONG>(EvaluateAlerts(ctx, node)) <= 0) {
        UiRunNodeTransacts(ctx, page, node, control->actionCode);
        const bool presetFollowed = FollowPreset(ctx, page, presetBefore);
        UiDropHiddenChoices(ctx, page->hwnd, choicesBefore, control->item, !presetFollowed);
        return 0;
    }
    const AlertRecord* alerts = DscGetNodeAlerts(node);
    const AlertRecord* entry = alerts != nullptr ? DscFindTrueAlertEntry(alerts, ctx) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    INT answer = IDOK;
    std::u16string shown; // the notice's text
    if (control->kind == KindId(ControlKind::NumericEdit)) {
        PostMessageW(page->hwnd, kUiShowPostedAlert, control->controlId,
                     reinterpret_cast<LPARAM>(entry));
    } else {
        answer = UiShowConflictMessage(ctx, entry, page->hwnd);
        shown.assign(ctx->work->workText);
    }
    const WORD button = static_cast<WORD>(answer);
    const WORD stringId = MessageStringId(entry);
    const LONG_PTR method = StgGetItem(ctx, SettingItem::zdmPrnMethod);
    if ((method == 56 && (stringId == 10011 || stringId == 10012)) ||
        (method == 13360 && stringId == 12061)) {
        DscRunAlertAction(node, entry, button, ctx);
        return 0;
    }
    const WORD style = View(entry).buttons();
    const WORD icon = View(entry).icon();
    if ((style == kStyleOkCancel && answer == IDOK) ||
        (style == kStyleOk && icon == kIconInformation)) {
        DscRunAlertAction(node, entry, button, ctx);
        const bool presetFollowed = FollowPreset(ctx, page, presetBefore);
        // What the change's rules turned off beyond what the notice just
        // shown names (a tray that does not hold the paper takes staple
        // off) is named too.
        UiDropHiddenChoices(ctx, page->hwnd, choicesBefore, control->item, !presetFollowed,
                            shown.c_str());
        return 0;
    }
    if (set == 1) {
        StgSetControlOption(ctx, control, old);
    }
    DscRunAlertAction(node, entry, button, ctx);
    FmPageControlArgs event{page, control};
    FmRaiseModuleEvent(ctx, kEventChangeRefused, &event);
    ControlRecord* told = control;
    if (FollowPreset(ctx, page, presetBefore)) {
        std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
        told = StgFindControl(pages, page, UiControl::ZPD_IDC_PRESET_ICONLIST);
    }
    UiRunMessageHooks(ctx, page, told, kUiChangeRefused, View(entry).message(), 0);
    return 1;
}

INT UiApplyControlValue(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                        LONG_PTR value) {
    return UiApplyControlChange(ctx, page, control, value, 1);
}

INT UiResolveRuleConflict(SettingContext* ctx, PageRecord* page, const ItemNode* node) {
    if (ctx == nullptr || ctx->work == nullptr || node == nullptr ||
        static_cast<LONG>(DscGetItemAlertMessage(node, ctx)) <= 0) {
        return 0;
    }
    const AlertRecord* alerts = DscGetNodeAlerts(node);
    const AlertRecord* entry = alerts != nullptr ? DscFindTrueAlertEntry(alerts, ctx) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    const INT answer = UiShowConflictMessage(ctx, entry, PageWindow(page));
    // The description's action names the page to open by its number.
    const auto pageId =
        static_cast<WORD>(DscRunAlertAction(node, entry, static_cast<WORD>(answer), ctx));
    if (pageId != 0) {
        ctx->work->resolutionPending = 1;
        ctx->work->resolutionNode = node;
        const std::optional<UiPage> target = UiPageFromNumber(pageId);
        if (target &&
            UiOpenSubDialogPage(ctx, *target, PageWindow(page)) == kUiSubDialogCancelled) {
            UiRefreshPage(ctx, page, 1);
        }
    }
    return answer;
}

INT UiRunNodeTransacts(SettingContext* ctx, PageRecord* page, const ItemNode* node,
                       WORD actionCode) {
    if (ctx == nullptr || ctx->work == nullptr || node == nullptr) {
        return 0;
    }
    if (ctx->work->resolutionPending != 0 && ctx->work->resolutionNode == node) {
        return 0;
    }
    PageNodeEvent event{page, node};
    FmRaiseModuleEvent(ctx, kEventTransactsRun, &event);
    const auto pageId = static_cast<WORD>(DscRunNodeTransacts(node, ctx));
    UiRaiseAction(ctx, actionCode);
    if (pageId == 0 || page == nullptr) {
        return 0;
    }
    ctx->work->resolutionPending = 1;
    ctx->work->resolutionNode = node;
    const std::optional<UiPage> target = UiPageFromNumber(pageId);
    if (target && UiOpenSubDialogPage(ctx, *target, page->hwnd) == kUiSubDialogCancelled) {
        UiRefreshPage(ctx, page, 1);
    }
    return 1;
}
