// The print type module's hooks on other pages: the paper and tray
// drop-downs of the preset and basic tabs, the finishing tab's Default
// button and its staple and punch switches, the initial-settings dialog
// (device query, version, user code, print area, tray labels), the
// post-print tray names and the version dialogs with their substitute
// driver version.
#include "moduledialogs/module_dialogs.h"
#include "modules/custom_size.h"
#include "modules/print_type.h"
#include "modules/settings_summary.h"

#include "config/cfg_job_control.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "install/inst_device_query.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "settings/item_access_saved.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/paper_rules.h"
#include "settings/predicates_lock.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_choice_drop.h"
#include "ui/ui_control_dispatch.h"
#include "ui/ui_page_hook.h"
#include "ui/ui_page_refresh.h"
#include "ui/ui_tray_labels.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr UiPage kPresetPage = UiPage::ZPD_IDD_PRESET;
constexpr UiPage kBasicPage = UiPage::ZPD_IDD_BASIC;
constexpr UiPage kFinishPage = UiPage::ZPD_IDD_FINISH;
constexpr UiPage kInitPage = UiPage::ZPD_IDD_DIALOG_INIT;
constexpr UiPage kPrintPostPage = UiPage::ZPD_IDD_DIALOG_PRINTPOST;
constexpr UiPage kVersionPage = UiPage::ZPD_IDD_DIALOG_VERSION;
constexpr UiPage kVersion2Page = UiPage::ZPD_IDD_DIALOG_VERSION2;

// Preset and basic tabs: drop-downs whose change marks the sheet at once.
constexpr UiControl kPaperDropDowns[] = {
    UiControl::ZPD_IDC_PRESET_CHOICE_SOURCETRAY, UiControl::ZPD_IDC_PRESET_CHOICE_PAPERSIZE,
    UiControl::ZPD_IDC_PRESET_CHOICE_PRINTSIZE, UiControl::ZPD_IDC_BASIC_CHOICE_PRINTSIZE,
    UiControl::ZPD_IDC_BASIC_CHOICE_SCALE_TYPE};
// Finishing tab.
constexpr UiControl kFinishDefaultButton = UiControl::ZPD_IDC_FINISH_BUTTON_DEFAULT;
constexpr UiControl kStapleList = UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE;
constexpr UiControl kPunchList = UiControl::ZPD_IDC_FINISH_CHOICE_PUNCH_TYPE;

// A finishing switch, its position lists (upright and turned page) and the
// bit of the work area that says a person picked its position.
struct FinishingSwitch {
    UiControl box;
    UiControl lists[2];
    SettingItem onItem;
    SettingItem positionItem;
    DWORD pickedBit;
};
constexpr FinishingSwitch kFinishingSwitches[] = {
    {UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE,
     {kStapleList, UiControl::ZPD_IDC_FINISH_CHOICE_STAPLE_TYPE_LAND},
     SettingItem::zdmFuncSelectStaple,
     SettingItem::zdmStapleType,
     0x1},
    {UiControl::ZPD_IDC_FINISH_CHOICE_PUNCH,
     {kPunchList, UiControl::ZPD_IDC_FINISH_CHOICE_PUNCH_TYPE_LAND},
     SettingItem::zdmFuncSelectPunch,
     SettingItem::zdmPunchType,
     0x2},
};

// The positions as the finisher's rules code them: two staples on the top,
// on the right, on the left; holes on the top, the right and the left, the
// same three for each further punch unit in the next group of 16.
constexpr LONG_PTR kStaplesTop = 65;
constexpr LONG_PTR kStaplesRight = 66;
constexpr LONG_PTR kStaplesLeft = 67;
constexpr LONG_PTR kHolesTop = 1;
constexpr LONG_PTR kHolesRight = 2;
constexpr LONG_PTR kHolesLeft = 3;
constexpr LONG_PTR kPunchUnitMask = 0xF0;
constexpr LONG_PTR kHolesMask = 0x0F;
constexpr std::size_t kMostOtherEdges = 2;
// Initial-settings dialog.
constexpr UiControl kOptionButton = UiControl::ZPD_IDC_INIT_BUTTON_OPTION;
constexpr UiControl kVersionButton = UiControl::ZPD_IDC_OTHERS_BUTTON_VERSION;
constexpr UiControl kPrintAreaList = UiControl::ZPD_IDC_INIT_CHOICE_PRINTAREA;
constexpr UiControl kTrayGroup = UiControl::ZPD_IDC_INIT_GROUP_OPTION;
constexpr UiControl kUserCodeButton = UiControl::ZPD_IDC_INIT_BUTTON_USERCODE;
constexpr UiControl kA4FitCheck = UiControl::ZPD_IDC_INIT_CHOICE_A4FIT;
constexpr UiControl kTrayLabels[] = {
    UiControl::ZPD_IDC_INIT_STATIC_TRAY1,     UiControl::ZPD_IDC_INIT_STATIC_MULTITRAY,
    UiControl::ZPD_IDC_INIT_STATIC_TRAY2,     UiControl::ZPD_IDC_INIT_STATIC_TRAY3,
    UiControl::ZPD_IDC_INIT_STATIC_TRAY4,     UiControl::ZPD_IDC_INIT_STATIC_TRAY5,
    UiControl::ZPD_IDC_INIT_STATIC_NTRAY5,    UiControl::ZPD_IDC_INIT_STATIC_LCTTRAY,
    UiControl::ZPD_IDC_INIT_STATIC_MANUALTRAY};
constexpr LONG_PTR kBiDirectOff = 0;
// Post-print tray names: edits 2193, 2195, ... 2209.
constexpr WORD kFirstTrayNameEdit = 2193;
constexpr WORD kTrayNameCount = 9;
// Version dialogs.
constexpr UiControl kVersionStatusList = UiControl::ZPD_IDC_VERSION2_STATUS_LIST;

bool CommandOf(const ControlRecord* control, UINT message, WPARAM wParam) {
    return message == WM_COMMAND && LOWORD(wParam) == control->controlId;
}

INT PaperDropDown(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                  WPARAM wParam, LPARAM lParam) {
    if (!FmIsOneOf(kPaperDropDowns, ControlOf(*control)) || !CommandOf(control, message, wParam) ||
        HIWORD(wParam) != CBN_SELCHANGE) {
        return 0;
    }
    UiSendControlCommand(ctx, page, control, wParam, lParam);
    if (page->hwnd != nullptr) {
        HWND sheet = GetParent(page->hwnd);
        if (sheet != nullptr) {
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page->hwnd), 0);
        }
    }
    UiRefreshPage(ctx, page, 1);
    return 1;
}

void RunListTransacts(SettingContext* ctx, PageRecord* page, UiControl listId) {
    const ControlRecord* list = StgFindControl(FmPagesOf(ctx), page, listId);
    if (list != nullptr && list->ruleNode != nullptr) {
        DscRunNodeTransacts(list->ruleNode, ctx);
    }
}

INT FinishDefault(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                  WPARAM wParam, LPARAM lParam) {
    if (ControlOf(*control) != kFinishDefaultButton || !CommandOf(control, message, wParam)) {
        return 0;
    }
    UiSendControlCommand(ctx, page, control, wParam, lParam);
    if (StgIsDefaultLocked(ctx) != FALSE) {
        if (StgGetItem(ctx, SettingItem::zdmFuncSelectStaple) != 0) {
            RunListTransacts(ctx, page, kStapleList);
        }
        if (StgGetItem(ctx, SettingItem::zdmFuncSelectPunch) != 0) {
            RunListTransacts(ctx, page, kPunchList);
        }
    }
    return 1;
}

// The positions of the same kind as position on the other edges of the
// sheet, in the order they are tried; none past the count.
std::size_t OtherEdges(const FinishingSwitch& s, LONG_PTR position,
                       LONG_PTR (&others)[kMostOtherEdges]) {
    if (s.positionItem == SettingItem::zdmStapleType) {
        others[0] = position == kStaplesLeft ? kStaplesTop : kStaplesLeft;
        return position == kStaplesTop || position == kStaplesRight || position == kStaplesLeft ? 1
                                                                                                : 0;
    }
    const LONG_PTR unit = position & kPunchUnitMask;
    switch (position & kHolesMask) {
    case kHolesTop:
        others[0] = unit | kHolesLeft;
        others[1] = unit | kHolesRight;
        return 2;
    case kHolesRight:
    case kHolesLeft:
        others[0] = unit | kHolesTop;
        return 1;
    default:
        return 0;
    }
}

// Whether the switch's position list in sight offers the position.
bool ListOffers(SettingContext* ctx, PageRecord* page, const FinishingSwitch& s,
                LONG_PTR position) {
    ItemRecord* record = StgFindItem(ctx, s.positionItem);
    for (const UiControl id : s.lists) {
        const ControlRecord* list = StgFindControl(FmPagesOf(ctx), page, id);
        if (list == nullptr || list->hwnd == nullptr || IsWindowVisible(list->hwnd) == FALSE) {
            continue;
        }
        const auto count = static_cast<INT>(SendMessageW(list->hwnd, LB_GETCOUNT, 0, 0));
        for (INT i = 0; i < count; ++i) {
            const LRESULT data = SendMessageW(list->hwnd, LB_GETITEMDATA, i, 0);
            if (StgOptionToRaw(ctx, record, data) == position) {
                return true;
            }
        }
    }
    return false;
}

// Whether the rules would answer the switch ticked with the notice that
// turns it off.
bool TickRefused(SettingContext* ctx, const ControlRecord* box, const FinishingSwitch& s) {
    StgSetItem(ctx, s.onItem, 1);
    const bool refused = static_cast<LONG>(DscGetItemAlertMessage(box->ruleNode, ctx)) > 0;
    StgSetItem(ctx, s.onItem, 0);
    return refused;
}

// A finishing switch ticked while its list shows a position the person did
// not pick on this page, which the tray's feed does not bring to the
// finisher: the list takes the position of the same kind on the edge the
// feed makes, so that ticking first and picking after ends as picking first
// does.  A position the person picked stays, and the tick is answered with
// the notice that names the feed it needs.
void TakeTheFedEdge(SettingContext* ctx, PageRecord* page, const ControlRecord* box,
                    const FinishingSwitch& s) {
    if ((ctx->work->finishingPicked & s.pickedBit) != 0 || box->ruleNode == nullptr ||
        StgGetItem(ctx, s.onItem) != 0 || !TickRefused(ctx, box, s)) {
        return;
    }
    const LONG_PTR shown = StgGetItem(ctx, s.positionItem);
    LONG_PTR others[kMostOtherEdges]{};
    const std::size_t count = OtherEdges(s, shown, others);
    for (std::size_t i = 0; i < count; ++i) {
        if (!ListOffers(ctx, page, s, others[i])) {
            continue;
        }
        StgSetItem(ctx, s.positionItem, others[i]);
        if (!TickRefused(ctx, box, s)) {
            return;
        }
    }
    StgSetItem(ctx, s.positionItem, shown);
}

// The staple and punch switches and their position lists: a pick in a list
// is the person's; a switch ticked takes the fed edge's position for one
// that is not.
INT FinishSwitch(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                 WPARAM wParam) {
    if (control == nullptr) {
        if (message == WM_INITDIALOG) {
            ctx->work->finishingPicked = 0;
        }
        return 0;
    }
    if (!CommandOf(control, message, wParam)) {
        return 0;
    }
    for (const FinishingSwitch& s : kFinishingSwitches) {
        if (FmIsOneOf(s.lists, ControlOf(*control)) && HIWORD(wParam) == LBN_SELCHANGE) {
            ctx->work->finishingPicked |= s.pickedBit;
        }
        if (ControlOf(*control) == s.box && HIWORD(wParam) == BN_CLICKED &&
            control->hwnd != nullptr &&
            IsDlgButtonChecked(page->hwnd, ControlId(s.box)) == BST_CHECKED) {
            TakeTheFedEdge(ctx, page, control, s);
        }
    }
    return 0;
}

// The items a full answer of the device sets, as they were before it, and
// the whole settings with the change marks of every item.  The answer
// clears the installed options and sets those the printer has, so an item
// it set back to what it was is marked changed all the same: such a mark is
// put back as it was, and only what the answer changed counts as a change
// (the preset in use stays where the printer answered what it had).
class AnswerChanges {
  public:
    explicit AnswerChanges(SettingContext* ctx)
        : settings_(std::make_unique<SettingsBlock>(*ctx->settings)) {
        for (const std::int32_t list : kInstAnswerLists) {
            const ItemGroup* group = StgGetItemList(list);
            for (std::uint32_t i = 0; group != nullptr && i < group->count; ++i) {
                if (const std::optional<SettingItem> item =
                        SettingItemFromNumber(static_cast<DWORD>(group->ids[i]))) {
                    before_.emplace_back(*item, StgGetItem(ctx, *item));
                }
            }
        }
        for (DWORD i = 0; i < ctx->items.count; ++i) {
            marks_.push_back(ctx->items.first[i].flags & kItemChangeMark);
        }
    }
    // Puts back the change mark of every item the answer left as it was.
    void KeepMarksOfUnchanged(SettingContext* ctx) const {
        for (DWORD i = 0; i < ctx->items.count && i < marks_.size(); ++i) {
            ItemRecord* record = ctx->items.first + i;
            if (Unchanged(ctx, record)) {
                record->flags = (record->flags & ~kItemChangeMark) | marks_[i];
            }
        }
    }
    // Runs the transactions of each item the answer changed.
    void RunRules(SettingContext* ctx) const {
        for (const auto& [item, value] : before_) {
            if (StgGetItem(ctx, item) == value) {
                continue;
            }
            if (const ItemNode* node = DscFindItemNode(ctx, ItemId(item))) {
                DscRunNodeTransacts(node, ctx);
            }
        }
    }

  private:
    bool Unchanged(SettingContext* ctx, const ItemRecord* record) const {
        BYTE* was = StgItemStorageIn(settings_.get(), record);
        const BYTE* is = StgItemStorage(ctx, record);
        if (was == nullptr || is == nullptr) {
            return true;
        }
        const DWORD type = StgDescriptorType(StgItemDescriptor(record));
        if (StgIsBitType(type) || StgIsIntegerType(type)) {
            return StgReadRawAt(ctx, record, was) == StgReadRaw(ctx, record);
        }
        return std::memcmp(was, is, StgDescriptorSize(StgItemDescriptor(record))) == 0;
    }

    std::unique_ptr<SettingsBlock> settings_;
    std::vector<std::pair<SettingItem, LONG_PTR>> before_;
    std::vector<DWORD64> marks_;
};

// Options...: the device's answer; what it changed runs its rules as a unit
// changed in the device sheet does (a disk gone turns a held job back to a
// normal one), and what they take away is told.
INT AskTheDevice(SettingContext* ctx, PageRecord* page) {
    const UiChoices before = UiTakeChoices(ctx);
    const AnswerChanges answer(ctx);
    if (InstQueryDeviceWithProgress(ctx, page->hwnd) != FALSE) {
        answer.KeepMarksOfUnchanged(ctx);
        answer.RunRules(ctx);
        UiDropHiddenChoices(ctx, page->hwnd, before, nullptr, true);
        return 0;
    }
    // A device that could not be asked is not used bidirectionally.
    StgSetItemOption(ctx, SettingItem::ZPD_zdmBiDirect, kBiDirectOff);
    InstShowQueryFailedMessage(ctx, page->hwnd);
    return 1;
}

INT InitDialog(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
               WPARAM wParam) {
    if (control == nullptr) {
        return 0;
    }
    switch (ControlOf(*control)) {
    case kOptionButton:
        if (!CommandOf(control, message, wParam)) {
            return 0;
        }
        return AskTheDevice(ctx, page);
    case kVersionButton:
        if (CommandOf(control, message, wParam)) {
            InstQueryDeviceQuick(ctx, page->hwnd);
            CfgFetchJobControlValues(ctx, kJobMaskUserCode);
        }
        return 0;
    case kPrintAreaList:
        if (CommandOf(control, message, wParam) && HIWORD(wParam) == CBN_SELCHANGE &&
            control->hwnd != nullptr) {
            const LRESULT row = SendMessageW(control->hwnd, CB_GETCURSEL, 0, 0);
            const LRESULT data =
                row >= 0 ? SendMessageW(control->hwnd, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)
                         : -1;
            if (row >= 0 && data != StgGetControlOption(ctx, control)) {
                UiShowWarning(ctx, page->hwnd, TextId::PrintAreaChanged);
            }
        }
        return 0;
    case kTrayGroup:
        for (const UiControl label : kTrayLabels) {
            ControlRecord* record = StgFindControl(FmPagesOf(ctx), page, label);
            if (record != nullptr) {
                UiPaintTrayStatusByControl(ctx, page, record, message);
            }
        }
        return 0;
    case UiControl::ZPD_IDC_PRINTTYPE_EDIT_USERID:
        return message == WM_PASTE ? FmIsClipboardPasteRefused(kFmPasteUserId, 8) : 0;
    case kUserCodeButton:
        if (CommandOf(control, message, wParam)) {
            CfgOpenJobControl(ctx);
            CfgSetJobControlLanguage(ctx);
            CfgCloseJobControl(ctx);
        }
        return 0;
    case kA4FitCheck:
        if (message == WM_PAINT && control->hwnd != nullptr && IsWindowVisible(control->hwnd)) {
            WCHAR text[kTextBufferChars] = {};
            UiLoadString(ctx, StgIsInchRegion(ctx) != FALSE ? TextId::FitToLetter : TextId::FitToA4,
                         text, kTextBufferChars, FALSE);
            SetWindowTextW(control->hwnd, text);
        }
        return 0;
    default:
        return UiPaintTrayStatusByControl(ctx, page, control, message);
    }
}

INT TrayNames(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
              WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        return 0;
    }
    const INT offset = static_cast<INT>(control->controlId) - kFirstTrayNameEdit;
    if (offset < 0 || offset % 2 != 0 || offset / 2 >= kTrayNameCount) {
        return 0;
    }
    switch (message) {
    case WM_SETFOCUS:
        StgSetItemOption(ctx, SettingItem::wdmPrintPostTrayNo, offset / 2 + 1);
        UiRefreshPage(ctx, page, 0);
        return 0;
    case WM_KILLFOCUS:
        StgSetItemOption(ctx, SettingItem::wdmPrintPostTrayNo, 0);
        UiRefreshPage(ctx, page, 0);
        return 0;
    case WM_COMMAND:
        if (!CommandOf(control, message, wParam) || HIWORD(wParam) != EN_CHANGE) {
            return 0;
        }
        UiSendControlCommand(ctx, page, control, wParam, lParam);
        UiRefreshOutputCombos(ctx);
        return 1;
    default:
        return 0;
    }
}

INT VersionDialog(SettingContext* ctx, PageRecord* page, ControlRecord* control, UINT message,
                  WPARAM wParam) {
    if (control != nullptr) {
        if (ControlOf(*control) == kVersionStatusList && message == WM_PAINT) {
            FmBuildStatusText(ctx, page, control);
        }
        return 0;
    }
    if (message == WM_INITDIALOG) {
        FmBeginVersionDialog(ctx);
    } else if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        FmEndVersionDialog(ctx);
    }
    return 0;
}

} // namespace

INT FmPrintTypeHookOnMessage(SettingContext* ctx, PageRecord* page, ControlRecord* control,
                             UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr || page == nullptr) {
        return -1;
    }
    switch (PageOf(*page)) {
    case kPresetPage:
    case kBasicPage:
        return control != nullptr ? PaperDropDown(ctx, page, control, message, wParam, lParam) : 0;
    case kFinishPage:
        if (control != nullptr && FinishDefault(ctx, page, control, message, wParam, lParam) != 0) {
            return 1;
        }
        return FinishSwitch(ctx, page, control, message, wParam);
    case kInitPage:
        return InitDialog(ctx, page, control, message, wParam);
    case kPrintPostPage:
        return TrayNames(ctx, page, control, message, wParam, lParam);
    case kVersionPage:
    case kVersion2Page:
        return VersionDialog(ctx, page, control, message, wParam);
    default:
        return -1;
    }
}
