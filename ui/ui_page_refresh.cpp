// The page refresh: one pass over the page's controls that keeps the
// chosen preset honest, refills what a change made stale, re-evaluates the
// hide and grey states of what depends on a change, places the
// information icons and moves the focus off a control that became greyed.

#include "ui/ui_page_refresh.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "config/cfg_preset_list.h"
#include "config/cfg_user_ini.h"
#include "description/command_table.h"
#include "description/control_lock.h"
#include "description/option_lists.h"
#include "modules/fm_table.h"
#include "platform/kernel/text.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/option_gates.h"
#include "settings/page_ids.h"
#include "settings/predicates_lock.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_frame_rows.h"
#include "ui/ui_info_icon.h"
#include "ui/ui_page_hook.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_range_text.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_strings.h"

namespace {

constexpr SettingItem kItemLimitation =
    SettingItem::zdmLock000InfoBitNupKindAll; // read by the limitation page
constexpr LONG_PTR kModifiedPresetOption = 118;
constexpr INT kStoredPresets = 16;

constexpr WORD kPageDensity = PageId(UiPage::ZPD_IDD_DIALOG_DENSITY);
constexpr WORD kPageLimitation = PageId(UiPage::ZPD_IDD_DIALOG_LIMITATION);
constexpr WORD kControlPresetComment = 2146;
constexpr WORD kControlNeverGreyed = 2164;
constexpr WORD kControlAlwaysChecked = 2406;
constexpr WORD kControlCancel = 2;

constexpr WORD kFirstListKind = KindId(ControlKind::OptionList);
constexpr WORD kLastListKind = KindId(ControlKind::CheckList);

constexpr DWORD kIconStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | 0x0000000Eu;
constexpr INT kIconSize = 20;

constexpr SettingItem kCustomSizeItems[] = {
    SettingItem::wdmFreeSizeTray,         SettingItem::wdmFreeSizeOrient,
    SettingItem::zdmPaperFreeSizeTray,    SettingItem::zdmPaperFreeSizeOrient,
    SettingItem::zdmPrintFreeSizeTray,    SettingItem::zdmPrintFreeSizeOrient,
    SettingItem::wdmFreeSizeOrient2,      SettingItem::wdmFreeSizeOrient3,
    SettingItem::wdmPaperFreeSizeOrient2, SettingItem::wdmPaperFreeSizeOrient3,
    SettingItem::wdmPrintFreeSizeOrient2, SettingItem::wdmPrintFreeSizeOrient3};
constexpr SettingItem kDensityItems[] = {SettingItem::zdmTonerSaveDensityText,
                                         SettingItem::zdmTonerSaveDensityLine,
                                         SettingItem::zdmTonerSaveDensityImage};
// The copy-protect settings whose change a page shows, less the seventh
// function switch.
constexpr SettingItemRun kCopyProtectItems{SettingItem::zdmCopyProtectColor,
                                           SettingItem::zdmCopyProtectLinePitch};

bool Marked(const ItemRecord* record) {
    return record != nullptr && (record->flags & kItemChangeMark) != 0;
}

bool ItemChanged(SettingContext* ctx, SettingItem item) {
    return Marked(StgFindItem(ctx, item));
}

// The same for a setting a control's kind data names by its number (0: none).
bool NumberedItemChanged(SettingContext* ctx, DWORD number) {
    const std::optional<SettingItem> item = SettingItemFromNumber(number);
    return item && ItemChanged(ctx, *item);
}

std::span<ItemRecord> Items(SettingContext* ctx) {
    return {ctx->items.first, ctx->items.count};
}

bool IsContextPage(SettingContext* ctx, HWND window) {
    if (window == nullptr) {
        return false;
    }
    for (WORD i = 0; i < ctx->pages.count; ++i) {
        if (ctx->pages.first[i].hwnd == window) {
            return true;
        }
    }
    return false;
}

// Controls that take another's place on a page: the set-up page's
// extension-unit button stands in for its Options... button.
struct StandIn {
    UiPage page;
    UiControl control;
    UiControl of;
};
constexpr StandIn kStandIns[] = {{UiPage::ZPD_IDD_DIALOG_INIT,
                                  UiControl::ZPD_IDC_INIT_BUTTON_EXTENSIONS,
                                  UiControl::ZPD_IDC_INIT_BUTTON_OPTION}};

// Controls that belong to another control's function: each shows only while
// that one shows. The margin dialog's header and footer face list and its
// "On original pages only" box (no node of their own) go with the header and
// footer's date box.  The colour mode list of the presets and basic pages
// goes with its label: a printer with no colour engine shows neither, while
// the list's one mode stays a value programs may write.  The colour
// balance's colour names go with their boxes.
struct Companion {
    UiPage page;
    UiControl control;
    UiControl of;
};
constexpr Companion kCompanions[] = {
    {UiPage::ZPD_IDD_DIALOG_MARGIN, UiControl::ZPD_IDC_HF_CHOICE_FONT,
     UiControl::ZPD_IDC_HF_CHOICE_DATE},
    {UiPage::ZPD_IDD_DIALOG_MARGIN, UiControl::ZPD_IDC_HF_CHOICE_ORIGINALPAGE,
     UiControl::ZPD_IDC_HF_CHOICE_DATE},
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_CHOICE_COLOR,
     UiControl::ZPD_IDC_PRESET_STATIC_COLOR},
    {UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_COLOR,
     UiControl::ZPD_IDC_BASIC_STATIC_COLOR},
    // the colour balance's red, green and blue name their boxes
    {UiPage::ZPD_IDD_DIALOG_USER_BALANCE, UiControl::ZPD_IDC_USER_QUALITY_STATIC_COLORBALANCER,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCER},
    {UiPage::ZPD_IDD_DIALOG_USER_BALANCE, UiControl::ZPD_IDC_USER_QUALITY_STATIC_COLORBALANCEG,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCEG},
    {UiPage::ZPD_IDD_DIALOG_USER_BALANCE, UiControl::ZPD_IDC_USER_QUALITY_STATIC_COLORBALANCEB,
     UiControl::ZPD_IDC_USER_QUALITY_EDIT_COLORBALANCEB}};

// Whether the control is a companion of a control its rules hide.
bool CompanionHidden(SettingContext* ctx, const PageRecord* page, const ControlRecord* control) {
    for (const Companion& row : kCompanions) {
        if (PageOf(*page) != row.page || ControlOf(*control) != row.control) {
            continue;
        }
        const ControlRecord* of = StgFindControl(
            std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page, row.of);
        return of != nullptr && of->ruleNode != nullptr &&
               StgComputeControlRecordHide(ctx, of) != 0;
    }
    return false;
}

// Words a page keeps to compose its texts from (the names of the layout's
// pages per sheet and two-sided printing, of the finisher's staple, punch
// and Z-fold), and texts that label nothing the page shows (the colons of
// the chapter lists, the chapter dialog's duplex and N-up headers: its rows
// paint no such cells; the margin dialog's point unit): they never show.
struct PageWord {
    UiPage page;
    UiControl control;
};
constexpr PageWord kPageWords[] = {
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_STATIC_NUP_TERM},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_STATIC_DUPLEX_TERM},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_STATIC_STAPLE_TERM},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_STATIC_PUNCH_TERM},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_STATIC_Z_FOLD_TERM},
    {UiPage::ZPD_IDD_CVRMARK, UiControl::ZPD_IDC_CVRMARK_STATIC_COLON},
    {UiPage::ZPD_IDD_DIALOG_CHAPTER, UiControl::ZPD_IDC_CHAPTER_STATIC_COLON},
    {UiPage::ZPD_IDD_DIALOG_CHAPTER, UiControl::ZPD_IDC_CHAPTER_STATIC_DUPLEX},
    {UiPage::ZPD_IDD_DIALOG_CHAPTER, UiControl::ZPD_IDC_CHAPTER_STATIC_NUP},
    // the option memory's unit: no size shows, "None" alone
    {UiPage::ZPD_IDD_DIALOG_OPTION, UiControl::ZPD_IDC_OPTION_STATIC_OPTIONRAM_SUB},
    {UiPage::ZPD_IDD_DIALOG_INIT, UiControl::ZPD_IDC_INIT_STATIC_OPTIONRAM_SUB},
    // the back cover's outside check box: its radio
    // buttons say where it prints
    {UiPage::ZPD_IDD_DIALOG_BACKCOVER, UiControl::ZPD_IDC_BACKCOVER_CHOICE_OUTSIDE},
    // the rotation dialog's captions of illustrations
    // it draws none of
    {UiPage::ZPD_IDD_DIALOG_ROTATION3, UiControl::ZPD_IDC_ROTATION3_STATIC_PORTRAIT},
    {UiPage::ZPD_IDD_DIALOG_ROTATION3, UiControl::ZPD_IDC_ROTATION3_STATIC_LANDSCAPE},
    // the header and footer size's unit: its label names it
    {UiPage::ZPD_IDD_DIALOG_MARGIN, UiControl::ZPD_IDC_MARGIN_STATIC_POINT}};

bool IsPageWord(UiPage page, UiControl control) {
    return std::any_of(std::begin(kPageWords), std::end(kPageWords),
                       [&](const PageWord& w) { return w.page == page && w.control == control; });
}

// A page of a property sheet (a child window whose parent has the sheet's
// tabs), not a dialog shown on its own: a modal dialog opened from a sheet
// page is a window of its own that the sheet only owns, and closes with its
// own buttons.
bool InPropertySheet(const PageRecord* page) {
    if (page->hwnd == nullptr || (GetWindowLongPtrW(page->hwnd, GWL_STYLE) & WS_CHILD) == 0) {
        return false;
    }
    HWND parent = GetAncestor(page->hwnd, GA_PARENT);
    return parent != nullptr && GetDlgItem(parent, ID_SHEET_TABCONTROL) != nullptr;
}

} // namespace

bool UiIsDialogButton(UiControl control) {
    const WORD controlId = ControlId(control);
    return controlId == IDOK || controlId == IDCANCEL || controlId == IDYES || controlId == IDNO ||
           controlId == kCommandClose || controlId == IDHELP;
}

bool UiIsControlKeptFromSight(SettingContext* ctx, const PageRecord* page,
                              const ControlRecord* control) {
    return IsPageWord(PageOf(*page), ControlOf(*control)) || CompanionHidden(ctx, page, control);
}

void UiKeepPresetHonest(SettingContext* ctx, PageRecord* page) {
    if (page->pageId == PageId(UiPage::ZPD_IDD_MAINTENANCE) ||
        page->pageId == PageId(UiPage::ZPD_IDD_DIALOG_SAVE_PRESET)) {
        return;
    }
    ItemRecord* presetRecord = nullptr;
    const LONG_PTR n =
        StgGetItemOption(ctx, SettingItem::zdmPresetNo, &presetRecord) - kCfgFirstPresetOption;
    // In either interface mode: a preset that no longer holds what the
    // settings are is not named as the chosen one.
    if (presetRecord == nullptr || n < 0 || n >= kStoredPresets) {
        return;
    }
    if (page->pageId == PageId(UiPage::ZPD_IDD_DIALOG_OPTION) &&
        !IsContextPage(ctx, GetParent(page->hwnd))) {
        return;
    }
    if (Marked(presetRecord)) {
        return;
    }
    if (UiSavedSettingMarked(ctx)) {
        StgWriteOption(ctx, presetRecord, kModifiedPresetOption);
        UiRefreshPresetControls(ctx);
        CfgLoadPreset(ctx, -1);
    }
}

namespace {

// Whether the item is the device mode's copy of one of the printer's
// installed options (the bit the rules read in its place).
bool IsInstalledOptionCopy(SettingContext* ctx, const ItemRecord& copy) {
    return std::any_of(Items(ctx).begin(), Items(ctx).end(), [&](const ItemRecord& record) {
        return StgDescriptorArea(StgItemDescriptor(&record)) == kStoragePrinter &&
               DscMapGateItem(StgRecordItem(&record)) == StgRecordItem(&copy);
    });
}

} // namespace

bool UiSavedSettingMarked(SettingContext* ctx) {
    std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    const ControlRecord* comment =
        StgFindControl(pages, StgFindPage(pages, UiPage::ZPD_IDD_MAINTENANCE),
                       UiControlFromNumber(kControlPresetComment));
    const ItemRecord* commentItem = comment != nullptr ? comment->item : nullptr;
    for (ItemRecord& record : Items(ctx)) {
        // The printer's own items (what it answered, its units, and the
        // device mode's copies of its units) are no setting of a document.
        if (!Marked(&record) || &record == commentItem ||
            StgDescriptorArea(StgItemDescriptor(&record)) == kStoragePrinter ||
            IsInstalledOptionCopy(ctx, record)) {
            continue;
        }
        switch (record.id) {
        case ItemId(SettingItem::zdmPresetNo):
        case ItemId(SettingItem::wdmPresetName):
        case ItemId(SettingItem::zdmUIModeChange):
        case ItemId(kItemLogCode):
        case ItemId(SettingItem::wdmChapterNum):
        // whether the printer is asked (a printer that does not answer is
        // not), which no preset holds
        case ItemId(SettingItem::ZPD_zdmBiDirect):
            continue;
        default:
            return true;
        }
    }
    return false;
}

namespace {

// Some item other than dmCopies carries the plain change mark.
bool ListRepaintCounts(SettingContext* ctx) {
    for (const ItemRecord& record : Items(ctx)) {
        if (record.id != ItemId(SettingItem::dmCopies) && (record.flags & kItemChangeMark) == 1) {
            return true;
        }
    }
    return false;
}

bool AnyChanged(SettingContext* ctx, std::span<const SettingItem> items) {
    return std::any_of(items.begin(), items.end(),
                       [&](SettingItem item) { return ItemChanged(ctx, item); });
}

// Whether something the control shows beside its own item changed.
bool DependsOnChange(SettingContext* ctx, PageRecord* page, const ControlRecord& control) {
    if (const std::uint16_t* balance = UiGetControlExtra(&control, kKindDataColourBalance)) {
        for (int w = 3; w <= 8; ++w) {
            if (NumberedItemChanged(ctx, balance[w])) {
                return true;
            }
        }
    }
    if (const std::uint16_t* mark = UiGetControlExtra(&control, kKindDataWatermark)) {
        if (ItemChanged(ctx, SettingItem::zdmFuncSelectWaterMark)) {
            return true;
        }
        if (StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark) != 0) {
            for (int w = 1; w <= 14; ++w) {
                if (NumberedItemChanged(ctx, mark[w])) {
                    return true;
                }
            }
        }
    }
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectCopyProtect) != 0) {
        for (int i = 0; i < ItemRunLength(kCopyProtectItems); ++i) {
            const std::optional<SettingItem> item = SettingItemAt(kCopyProtectItems, i);
            if (item && *item != SettingItem::zdmCopyProtectFuncSelect7 &&
                ItemChanged(ctx, *item)) {
                return true;
            }
        }
    }
    if (UiValueLabelItem(PageOf(*page), ControlOf(control)) &&
        std::any_of(Items(ctx).begin(), Items(ctx).end(), [](const ItemRecord& r) {
            return Marked(&r) && UiValueLabelReads(static_cast<DWORD>(r.id));
        })) {
        return true;
    }
    switch (page->pageId) {
    case PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE):
    case PageId(UiPage::ZPD_IDD_DIALOG_FREESIZE_INPUT):
        return AnyChanged(ctx, kCustomSizeItems);
    case kPageDensity:
        return AnyChanged(ctx, kDensityItems);
    case kPageLimitation:
        return StgIsFeatureLevelOn(ctx, 2, nullptr) != 0 && ItemChanged(ctx, kItemLimitation);
    default:
        return false;
    }
}

bool HasUpdateRegion(HWND window) {
    RECT r{};
    return GetUpdateRect(window, &r, FALSE) != 0;
}

void RemoveIcon(PageRecord* page, const ControlRecord* control) {
    if (HWND icon = UiFindControlIcon(page, control)) {
        DestroyWindow(icon);
    }
}

void CreateIcon(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (UiFindControlIcon(page, control) != nullptr) {
        return;
    }
    RECT r{};
    GetWindowRect(control->hwnd, &r);
    POINT at{r.left - kIconSize, r.bottom - r.top <= kIconSize ? r.bottom - kIconSize : r.top};
    ScreenToClient(page->hwnd, &at);
    at.x = std::max<LONG>(at.x, 0);
    at.y = std::max<LONG>(at.y, 0);
    HWND icon = CreateWindowExW(0, u"STATIC", u"", kIconStyle, at.x, at.y, kIconSize, kIconSize,
                                page->hwnd, nullptr, ctx->resourceDll, nullptr);
    if (icon == nullptr) {
        return;
    }
    SetWindowPos(icon, control->hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    const LONG_PTR kept =
        SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UiInfoIconWndProc));
    SetPropW(icon, u"UiKeptProc", reinterpret_cast<HANDLE>(kept));
}

// The icon tells why a greyed control is greyed, or that it is locked.
bool WantsReasonIcon(const ControlRecord& control) {
    return UiIsControlGreyed(control.state) &&
           (control.reasonId != 0 || (control.lockFlags & kControlLockShowsMessage) != 0);
}

// Only a control with a reason or a lock message ever has an icon.
bool MayHaveIcon(const ControlRecord& control) {
    return control.reasonId != 0 || control.lockMessageId != 0 ||
           (control.lockFlags & kControlLockShowsMessage) != 0;
}

void UpdateIconOnStateChange(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if ((control->reasonId == 0 && control->lockMessageId == 0) ||
        UiIsControlHidden(control->state)) {
        return;
    }
    if ((StgGetItem(ctx, SettingItem::ZPD_zdmOSKind) == 1 ||
         StgGetItem(ctx, SettingItem::ZPD_zdmOSKind) == 2) &&
        StgGetItem(ctx, SettingItem::ZPD_zdmNoPermission) == 1 &&
        StgGetItem(ctx, SettingItem::ZPD_zdmCallSrc) == 1) {
        control->reasonId = 0;
        control->lockMessageId = 0;
        control->lockItem = 0;
        return;
    }
    if (!WantsReasonIcon(*control) && StgIsControlLocked(ctx, control) == 0) {
        RemoveIcon(page, control);
    } else {
        CreateIcon(ctx, page, control);
    }
}

void UpdateIconInPlace(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (!MayHaveIcon(*control)) {
        return;
    }
    if (StgIsControlLocked(ctx, control) != 0) {
        CreateIcon(ctx, page, control);
    } else if (!WantsReasonIcon(*control)) {
        RemoveIcon(page, control);
    }
}

// A stand-in shows only while the control whose place it takes is hidden.
bool StandInHidden(SettingContext* ctx, PageRecord* page, const ControlRecord* control) {
    for (const StandIn& row : kStandIns) {
        if (PageOf(*page) == row.page && ControlOf(*control) == row.control) {
            const ControlRecord* of = StgFindControl(
                std::span<const PageRecord>(ctx->pages.first, ctx->pages.count), page, row.of);
            if (of != nullptr && of->hwnd != nullptr && !UiIsControlHidden(of->state)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the page hides the control whatever its rule says.
bool HiddenByPage(SettingContext* ctx, PageRecord* page, ControlRecord* control) {
    if (control->controlId == kControlCancel &&
        page->pageId == PageId(UiPage::ZPD_IDD_DIALOG_OPTION) &&
        ctx->work->batchOptionDialog == 1) {
        return true;
    }
    // A page shown in a property sheet leaves closing to the sheet's own
    // buttons: its dialog buttons stay hidden.
    if (control->kind == KindId(ControlKind::OwnerButton) &&
        UiIsDialogButton(ControlOf(*control)) && InPropertySheet(page)) {
        return true;
    }
    if (StandInHidden(ctx, page, control) || UiIsControlKeptFromSight(ctx, page, control)) {
        return true;
    }
    // A tray label shows the row of the tray chosen now (and the set-up
    // page the trays the printer has).
    return control->kind == KindId(ControlKind::ValueText) &&
           UiIsTrayLabelHidden(ctx, page, control);
}

void RefreshControl(SettingContext* ctx, PageRecord* page, ControlRecord* control, INT full,
                    bool repaintLists) {
    if (control->hwnd == nullptr) {
        control->hwnd = GetDlgItem(page->hwnd, control->controlId);
        if (control->hwnd == nullptr) {
            return;
        }
    }
    HWND window = control->hwnd;
    if ((full == 1 || repaintLists) && control->kind == KindId(ControlKind::PresetList) &&
        IsWindowVisible(window)) {
        InvalidateRect(window, nullptr, FALSE);
    }
    const DWORD classes = control->flags & kControlRefillClasses;
    const DWORD changeWord = StgGetChangeFlags(ctx);
    if ((classes & changeWord) != 0) {
        UiFillControl(ctx, page, control);
        StgClearChangeFlags(ctx, classes & changeWord);
    } else if (StgControlGreyChanged(ctx, page, control) != 0 ||
               StgControlHideChanged(ctx, control) != 0) {
        if (control->kind >= kFirstListKind && control->kind <= kLastListKind &&
            (control->flags & kControlKeepListOnState) == 0 &&
            (control->lockFlags & kControlLockKeepList) == 0) {
            UiFillControl(ctx, page, control);
        }
    } else if (full != 1 && !Marked(control->item) && !DependsOnChange(ctx, page, *control) &&
               control->controlId != kControlAlwaysChecked && !HasUpdateRegion(window)) {
        return;
    }
    control->lockFlags &= ~kControlLockKeepList;

    DWORD hide = control->state & kControlHideBits;
    if (control->ruleNode != nullptr) {
        hide = std::min<DWORD>(StgComputeControlRecordHide(ctx, control), 3);
    }
    if (HiddenByPage(ctx, page, control)) {
        hide = 1;
    }
    const std::uint16_t state =
        static_cast<std::uint16_t>((control->state & ~kControlHideBits) | hide);
    control->state = state;
    DWORD grey = 1;
    if (!UiIsControlHidden(state)) {
        grey = std::min<DWORD>(StgComputeControlGrey(ctx, page, control), 3);
    }
    control->state = static_cast<std::uint16_t>((control->state & ~kControlGreyBits) |
                                                (grey << kControlGreyShift));

    const bool greyed = UiIsControlGreyed(control->state);
    const bool enabled = IsWindowEnabled(window) != 0;
    if (enabled == greyed) {
        if (!(control->controlId == kControlNeverGreyed && greyed)) {
            EnableWindow(window, greyed ? FALSE : TRUE);
            if (control->kind == KindId(ControlKind::Spin)) {
                SendMessageW(window, SBM_ENABLE_ARROWS, greyed ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH,
                             0);
            }
            if (control->kind == KindId(ControlKind::PresetList) ||
                control->kind == KindId(ControlKind::IconList)) {
                InvalidateRect(window, nullptr, TRUE);
            }
        }
        UpdateIconOnStateChange(ctx, page, control);
    } else {
        UpdateIconInPlace(ctx, page, control);
    }
    const bool hidden = UiIsControlHidden(control->state);
    if ((IsWindowVisible(window) != 0) == hidden) {
        ShowWindow(window, hidden ? SW_HIDE : SW_SHOW);
    }
    if (!hidden || (control->flags & kControlShowWhileHidden) != 0) {
        if (!(control->kind == KindId(ControlKind::Spin) && greyed)) {
            UiRefreshControl(ctx, page, control);
        }
    }
}

// The first enabled window in Z order from the one that had the focus:
// following siblings, wrapping to the first sibling, at most twice.
void MoveFocusOffGreyed(HWND start) {
    if (start == nullptr || !IsWindow(start)) {
        return;
    }
    HWND candidate = start;
    int wraps = 0;
    while (true) {
        if (IsWindowEnabled(candidate) != 0) {
            break;
        }
        HWND next = GetWindow(candidate, GW_HWNDNEXT);
        if (next == nullptr) {
            if (++wraps > 2) {
                return;
            }
            next = GetWindow(candidate, GW_HWNDFIRST);
        }
        if (next == nullptr || next == start) {
            return;
        }
        candidate = next;
    }
    if (candidate != start) {
        SetFocus(candidate);
    }
}

// The set-up page's "Total memory:" tells the printer's memory after its
// colon: the name the options page's memory list gives the memory option.
constexpr WORD kControlTotalMemory = 2613;
constexpr WORD kControlMemoryList = 2617;
constexpr INT kMemoryTextChars = 256;

void RefreshMemoryText(SettingContext* ctx, PageRecord* page) {
    const std::span<const PageRecord> pages(ctx->pages.first, ctx->pages.count);
    const ControlRecord* label =
        StgFindControl(pages, page, UiControlFromNumber(kControlTotalMemory));
    if (label == nullptr || label->hwnd == nullptr) {
        return;
    }
    WCHAR shown[kMemoryTextChars]{};
    GetWindowTextW(label->hwnd, shown, kMemoryTextChars);
    // the label's own words: up to and with its colon
    INT end = 0;
    while (shown[end] != 0 && shown[end] != u':' && shown[end] != u'\uFF1A') {
        ++end;
    }
    if (shown[end] == 0) {
        return;
    }
    WCHAR wanted[kMemoryTextChars]{};
    lstrcpynW(wanted, shown, end + 2);
    const ControlRecord* list =
        StgFindControl(pages, nullptr, UiControlFromNumber(kControlMemoryList));
    const LONG_PTR option = StgGetItemOption(ctx, SettingItem::zdmPrinterMemory);
    const LONG_PTR named =
        list != nullptr && list->item != nullptr ? StgRawToOption(ctx, list->item, option) : option;
    WCHAR value[kMemoryTextChars]{};
    if (named > 0 && named <= 0xFFFF) {
        UiLoadString(ctx, TextIdFromOption(named), value, kMemoryTextChars, TRUE);
    }
    if (value[0] != 0) {
        const INT used = lstrlenW(wanted);
        wanted[used] = u' ';
        lstrcpynW(wanted + used + 1, value, kMemoryTextChars - used - 1);
    }
    if (lstrcmpW(shown, wanted) != 0) {
        SetWindowTextW(label->hwnd, wanted);
    }
}

} // namespace

HWND UiFindControlIcon(PageRecord* page, const ControlRecord* control) {
    if (page == nullptr || page->hwnd == nullptr || control == nullptr) {
        return nullptr;
    }
    for (HWND child = GetWindow(page->hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
            GetDlgCtrlID(child) != control->controlId) {
            return child;
        }
    }
    return nullptr;
}

void UiRefreshPage(SettingContext* ctx, PageRecord* page, INT full) {
    if (ctx == nullptr || ctx->work == nullptr || page == nullptr || page->hwnd == nullptr ||
        ctx->work->pageInitialising != 0) {
        return;
    }
    WorkArea* work = ctx->work;
    HWND focus = GetFocus();
    if (work->refreshGuard != 0) {
        return;
    }
    work->refreshGuard = 1;

    UiKeepPresetHonest(ctx, page);

    // Every item write raises the request (the settings' dirty mark).
    const bool requested = work->settingsDirty != 0;
    work->settingsDirty = 0;
    const bool repaintLists = requested && ListRepaintCounts(ctx);

    if (ItemChanged(ctx, SettingItem::dmOrientation)) {
        UiRefreshNupDuplexLists(ctx);
    }
    if (full == 1) {
        for (ItemRecord& record : Items(ctx)) {
            record.flags = (record.flags & ~kItemChangeMark) | 1;
        }
    }
    for (ControlRecord& control : StgControlsOf(page)) {
        RefreshControl(ctx, page, &control, full, repaintLists);
    }
    UiRefreshRangeTexts(ctx, page);
    UiCloseHiddenRows(page);
    RefreshMemoryText(ctx, page);
    UiClearItemChanges(ctx);
    for (ControlRecord& control : StgControlsOf(page)) {
        if (!MayHaveIcon(control)) {
            continue;
        }
        if (HWND icon = UiFindControlIcon(page, &control)) {
            InvalidateRect(icon, nullptr, FALSE);
        }
    }
    MoveFocusOffGreyed(focus);
    work->refreshGuard = 0;
}
