// The limitations and locks module's windows: the limitation dialog (page
// 4031) with the texts of the locked values, the resolution lock, the N-up
// list switch, the defaults button and the confirmation on OK, and its
// status window (page 4032) that shows the settings summary.
#include "modules/limitation.h"

#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/preset.h"
#include "modules/settings_summary.h"

#include "description/option_lists.h"
#include "description/rule_evaluator.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/lock_table.h"
#include "settings/neighbour_services.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <string>

namespace {

constexpr INT kStringChars = 1025;

std::u16string LoadText(SettingContext* ctx, std::optional<TextId> stringId) {
    WCHAR text[kStringChars] = {};
    UiLoadString(ctx, stringId, text, kStringChars, FALSE);
    text[kStringChars - 1] = 0;
    return text;
}

void SetText(const PageRecord* page, UiControl controlId, const std::u16string& text) {
    HWND control = page != nullptr && page->hwnd != nullptr
                       ? GetDlgItem(page->hwnd, ControlId(controlId))
                       : nullptr;
    if (control != nullptr) {
        SetWindowTextW(control, text.c_str());
    }
}

bool IsChecked(const ControlRecord* control) {
    return control != nullptr && control->hwnd != nullptr &&
           SendMessageW(control->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool OwnCommand(const ControlRecord* control, UINT message, WPARAM wParam) {
    return control != nullptr && message == WM_COMMAND && LOWORD(wParam) == control->controlId;
}

// The string of the option of the value a lock keeps; 0 when it keeps none.
WORD KeptValueStringId(SettingContext* ctx, SettingItem lockItem) {
    const LockRow* lock = StgFindLockRow(lockItem);
    return lock != nullptr && lock->keptFrom
               ? FmLockedValueStringId(ctx, *lock->keptFrom, lock->keptIn)
               : 0;
}

} // namespace

WORD FmLockedValueStringId(SettingContext* ctx, SettingItem item, SettingItem savedItem) {
    const ItemRecord* record = ctx != nullptr ? StgFindItem(ctx, item) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    const LONG_PTR option = StgRawToOption(ctx, record, StgGetItem(ctx, savedItem));
    return option > 0 && option < kNoOption ? static_cast<WORD>(option) : 0;
}

std::vector<WORD> FmNupLockStringIds(SettingContext* ctx) {
    std::vector<WORD> ids;
    if (ctx == nullptr) {
        return ids;
    }
    if (StgGetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll) == 0) {
        const WORD id = KeptValueStringId(ctx, SettingItem::zdmLock000InfoBitNupKind);
        if (id != 0) {
            ids.push_back(id);
        }
        return ids;
    }
    const std::span<PageRecord> pages = FmPagesOf(ctx);
    const ControlRecord* combo =
        StgFindControl(pages, StgFindPage(pages, kFmNupKindPage), kFmNupKindCombo);
    const ItemNode* node = combo != nullptr ? StgGetItemNode(ctx, SymbolOf(*combo)) : nullptr;
    for (const void* option = node != nullptr ? StgNextOption(node, nullptr) : nullptr;
         option != nullptr; option = StgNextOption(node, option)) {
        const DWORD value = StgGetOptionValue(node, option, nullptr);
        if (value != 0 && value < kNoOption &&
            DscIsOptionExcluded(node, static_cast<WORD>(value), ctx) == 0) {
            ids.push_back(static_cast<WORD>(value));
        }
    }
    return ids;
}

void FmShowNupLockText(SettingContext* ctx, PageRecord* page) {
    std::u16string text;
    for (WORD id : FmNupLockStringIds(ctx)) {
        if (!text.empty()) {
            text += u"\r\n";
        }
        text += LoadText(ctx, TextIdFromNumber(id));
    }
    if (text.size() > kStringChars - 1) {
        text.resize(kStringChars - 1);
    }
    SetText(page, kFmLimitNupText, text);
}

void FmShowLockedValueTexts(SettingContext* ctx, PageRecord* page) {
    if (ctx == nullptr) {
        return;
    }
    // Each text names the option of the value its lock keeps.
    const auto show = [&](UiControl control, SettingItem lockItem) {
        const WORD id = KeptValueStringId(ctx, lockItem);
        SetText(page, control, id != 0 ? LoadText(ctx, TextIdFromNumber(id)) : u"");
    };
    show(kFmLimitTrayText, SettingItem::zdmLock000InfoBitTray);
    show(kFmLimitMediaText, SettingItem::zdmLock000InfoBitMedia);
    FmShowNupLockText(ctx, page);
    show(kFmLimitPrintTypeText, SettingItem::zdmLock000InfoBitPrintType);
    show(kFmLimitColorText, SettingItem::zdmLock001InfoBitColor);
}

void FmLoadPresetTextItems(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    const LONG_PTR n = StgGetItemOption(ctx, kFmPresetNoItem) - kFmFirstPresetOption;
    WCHAR name[kFmPresetTextChars] = {};
    WCHAR comment[kFmPresetTextChars] = {};
    if (n >= 0 && n < kFmPresetLimit) {
        FmReadPresetRowValue(ctx, nullptr, static_cast<INT>(n), 1, name);
        FmReadPresetRowValue(ctx, nullptr, static_cast<INT>(n), 2, comment);
    }
    StgSetItemText(ctx, StgFindItem(ctx, kFmPresetNameItem), name);
    StgSetItemText(ctx, StgFindItem(ctx, kFmPresetCommentItem), comment);
}

INT FmLimitationDialogOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                                UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr) {
        return 0;
    }
    if (control == nullptr) {
        if (message == WM_INITDIALOG) {
            FmShowLockedValueTexts(ctx, page);
            FmLoadPresetTextItems(ctx);
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            if (UiAskWarningOkCancel(ctx, page->hwnd, TextId::ConfirmLocks) != IDOK) {
                return 1; // the dialog stays open
            }
            StgSetItem(ctx, SettingItem::wdmLock007Info,
                       StgGetItem(ctx, SettingItem::zdmLockDstResolutionBoth));
            ctx->work->lockChanged = 1;
        }
        return 0;
    }
    if (!OwnCommand(control, message, wParam)) {
        return 0;
    }
    switch (ControlOf(*control)) {
    case kFmLimitResolutionCheck:
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitResolution, IsChecked(control) ? 1 : 0);
        return 1;
    case kFmLimitNupAllCheck: {
        const bool checked = IsChecked(control);
        if (checked == (StgGetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll) != 0)) {
            return 0;
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitNupKindAll, checked ? 1 : 0);
        FmShowNupLockText(ctx, page);
        UiRefreshPage(ctx, page, 0);
        return 1;
    }
    case kFmLimitDefaultsButton:
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        FmShowNupLockText(ctx, page);
        UiRefreshPage(ctx, page, 0);
        return 1;
    default:
        return 0;
    }
}

INT FmLimitationOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam, void*) {
    if (ctx == nullptr || page == nullptr) {
        return 0;
    }
    if (PageOf(*page) == kFmLimitationPage) {
        return FmLimitationDialogOnMessage(ctx, page, control, message, wParam, lParam);
    }
    if (PageOf(*page) == kFmLimitationStatusPage && control != nullptr &&
        ControlOf(*control) == kFmLimitStatusList && message == WM_PAINT) {
        FmBuildStatusText(ctx, page, control);
    }
    return 0;
}
