// Binding of controls to items and nodes, and the item change marks.

#include "uicommon/ui_control_binding.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "config/cfg_files.h"
#include "config/cfg_free_sizes.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/option_lists.h"
#include "modules/chapter_list.h"
#include "platform/gdi/gdi_user.h"
#include "platform/user/window.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_table.h"
#include "settings/page_ids.h"
#include "settings/settings_history.h"
#include "settings/text_convert.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_model_fixup.h"

namespace {

constexpr INT kPresetIniChars = 1025;
constexpr INT kPresetNameBytes = 37;
constexpr INT kPresetCommentBytes = 513;
constexpr DWORD64 kItemChangeMarks = 3;

void ReadPresetText(SettingContext* ctx, INT n, INT kind, char* target, INT bytes) {
    WCHAR key[kCfgListNameChars]{};
    CfgFormatPresetKey(key, n, kind);
    WCHAR value[kPresetIniChars]{};
    CfgReadIniString(CfgGetPrinterName(ctx), key, u"", value, kPresetIniChars,
                     CfgGetDriverIniPath(ctx));
    if (target != nullptr) {
        StgWideToAnsi(target, value, bytes);
    }
}

// The items by their own symbols (the first item of each), so that the
// controls find their items as StgFindItemBySymbol does without a scan of
// the whole table per control.
class ItemsBySymbol {
  public:
    explicit ItemsBySymbol(SettingContext* ctx) : ctx_(ctx) {
        for (WORD i = 0; i < ctx->items.count; ++i) {
            ItemRecord* r = &ctx->items.first[i];
            if (r->symbolId != 0) {
                own_.emplace_back(r->symbolId, r);
            }
        }
        std::stable_sort(own_.begin(), own_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    ItemRecord* Find(std::optional<Symbol> symbol) const {
        if (!symbol) {
            return nullptr;
        }
        const DWORD64 number = SymbolNumber(*symbol);
        auto at = std::lower_bound(own_.begin(), own_.end(), number,
                                   [](const auto& entry, DWORD64 s) { return entry.first < s; });
        if (at != own_.end() && at->first == number) {
            return at->second;
        }
        const std::optional<SettingItem> item =
            SettingItemFromNumber(StgItemIdOfSymbol(SymbolNumber(*symbol)));
        return item ? StgFindItem(ctx_, *item) : nullptr;
    }

  private:
    SettingContext* ctx_;
    std::vector<std::pair<DWORD64, ItemRecord*>> own_;
};

void BindAll(SettingContext* ctx) {
    const ItemsBySymbol items(ctx);
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        PageRecord& page = ctx->pages.first[p];
        for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
            ControlRecord& control = page.controls[c];
            if (control.altId == 0) {
                control.altId = control.controlId;
            }
            // A file dialog's controls are the classic dialog's (1120 its
            // files, 1136 its types), no settings: they bind nothing.
            if ((page.flags & kPageFileKinds) != 0) {
                control.item = nullptr;
                control.ruleNode = nullptr;
                continue;
            }
            control.item = items.Find(SymbolOf(control));
            if (const auto own = UiPageOwnItem(PageOf(page), ControlOf(control))) {
                control.item = StgFindItem(ctx, *own);
            }
            if (control.item == nullptr) {
                if (const auto told = UiValueLabelItem(PageOf(page), ControlOf(control))) {
                    control.item = StgFindItem(ctx, *told);
                }
            }
            control.ruleNode = nullptr;
            if (ctx->description != nullptr) {
                control.ruleNode = StgGetItemNode(ctx, SymbolOf(control));
                // (a scroll bar used as a spin takes its edit's node as
                // the spin button does: greyed with it)
                if ((control.kind == KindId(ControlKind::Spin) ||
                     control.kind == KindId(ControlKind::SpinScroll)) &&
                    control.buddyId != 0) {
                    const ControlRecord* buddy = StgFindControl(
                        StgPagesOf(ctx), &page, UiControlFromNumber(control.buddyId));
                    if (buddy != nullptr) {
                        // The edit's node, or that of the edit's item when
                        // the description does not name the edit.
                        control.ruleNode = StgGetItemNode(ctx, SymbolOf(*buddy));
                        const ItemRecord* edited = items.Find(SymbolOf(*buddy));
                        if (control.ruleNode == nullptr && edited != nullptr) {
                            control.ruleNode = StgGetItemNode(ctx, SymbolOf(*edited));
                        }
                    }
                }
                // An edit the description does not name (a dialog's
                // second edit of a setting) takes the range, scale and
                // suffix, or the length and the characters allowed, of
                // its item's own node.
                if (control.ruleNode == nullptr &&
                    (control.kind == KindId(ControlKind::NumericEdit) ||
                     control.kind == KindId(ControlKind::TextEdit)) &&
                    control.item != nullptr) {
                    control.ruleNode = StgGetItemNode(ctx, SymbolOf(*control.item));
                }
            }
        }
    }
}

} // namespace

namespace {

constexpr SettingItem kItemPaperSize = SettingItem::dmPaperSize;
// The labels of the layout page that tell the paper size and the print
// size chosen on the basic page.
struct ValueLabel {
    UiPage page;
    UiControl control;
    SettingItem item;
};
constexpr ValueLabel kValueLabels[] = {
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_STATUS_PAPERSIZE, kItemPaperSize},
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_STATUS_PRINTSIZE, SettingItem::zdmOutPaperSize},
};

// The Custom Paper Sizes dialog's size edits and spins carry the names of
// the custom paper's, whose nodes give them their range and steps; they edit
// the named size being edited, which the dialog keeps in its slot.
constexpr ValueLabel kPageOwnItems[] = {
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_MM,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_MM,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_INCH,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_INCH,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_LENGTH_MISC,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_LENGTH_MISC,
     SettingItem::wdmFreeSizeLength},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_MM,
     SettingItem::wdmFreeSizeWidth},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_MM,
     SettingItem::wdmFreeSizeWidth},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_INCH,
     SettingItem::wdmFreeSizeWidth},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_INCH,
     SettingItem::wdmFreeSizeWidth},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_EDIT_WIDTH_MISC,
     SettingItem::wdmFreeSizeWidth},
    {UiPage::ZPD_IDD_DIALOG_FREESIZE, UiControl::ZPD_IDC_FREESIZE_SPIN_WIDTH_MISC,
     SettingItem::wdmFreeSizeWidth},
};

// The item a table gives a page's control, empty when it names none.
template <std::size_t N>
std::optional<SettingItem> ItemOfControl(const ValueLabel (&table)[N], UiPage page,
                                         UiControl control) {
    for (const ValueLabel& row : table) {
        if (row.page == page && row.control == control) {
            return row.item;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SettingItem> UiPageOwnItem(UiPage page, UiControl control) {
    return ItemOfControl(kPageOwnItems, page, control);
}

std::optional<SettingItem> UiValueLabelItem(UiPage page, UiControl control) {
    return ItemOfControl(kValueLabels, page, control);
}

bool UiValueLabelReads(DWORD item) {
    return item == ItemId(kItemPaperSize) || item == ItemId(SettingItem::zdmOutPaperSize);
}

void UiBindControls(SettingContext* ctx, PageRecord* page) {
    if (ctx == nullptr || ctx->work == nullptr || ctx->pages.first == nullptr) {
        return;
    }
    WorkArea* work = ctx->work;
    ItemRecord* record = nullptr;
    if (StgGetItemOption(ctx, SettingItem::wdmUIStart, &record) == 0 && record != nullptr) {
        StgWriteOption(ctx, record, 1);
        record->flags &= ~kItemChangeMarks;
    }
    if (work->chapterList == nullptr) {
        FmEnsureChapterList(ctx);
        CfgEnsureDeferredSettingsLoaded(ctx);
    }
    const PageRecord* first = page != nullptr ? page : &ctx->pages.first[0];
    for (SHORT c = 0; first->controls != nullptr && c < first->controlCount; ++c) {
        if (first->controls[c].ruleNode != nullptr) {
            return;
        }
    }
    UiFixUpLoadedModel(ctx);
    BindAll(ctx);
    // The interface starts once per context: a page whose controls have no
    // node binds again, but pushes no further history level and leaves the
    // settings as the dialogs changed them.
    if (work->interfaceStarted != 0) {
        return;
    }
    work->interfaceStarted = 1;

    StgRaiseChangeFlags(ctx, 0);
    CfgReloadFreeSizes(ctx);

    if (ctx->resourceDll != nullptr) {
        work->pageCursors[0] =
            LoadCursorW(reinterpret_cast<HINSTANCE>(ctx->resourceDll), MAKEINTRESOURCEW(8000));
        work->pageCursors[1] =
            LoadCursorW(reinterpret_cast<HINSTANCE>(ctx->resourceDll), MAKEINTRESOURCEW(8001));
    }
    work->keptDrawHandle = nullptr;

    const LONG_PTR preset = StgGetItemOption(ctx, SettingItem::zdmPresetNo) - kCfgFirstPresetOption;
    if (preset >= 0 && preset < kCfgPresetSlots) {
        ReadPresetText(ctx, static_cast<INT>(preset), kCfgPresetKeyName,
                       CfgGetPresetNameBuffer(ctx), kPresetNameBytes);
        ReadPresetText(ctx, static_cast<INT>(preset), kCfgPresetKeyComment,
                       CfgGetPresetCommentBuffer(ctx), kPresetCommentBytes);
    }

    const LONG_PTR stampId = StgGetItem(ctx, SettingItem::zdmWmID);
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectWaterMark) == 0 ||
        stampId >= CfgGetStampCount(ctx)) {
        StgSetItem(ctx, SettingItem::zdmFuncSelectWaterMark, 0);
        StgSetItem(ctx, SettingItem::zdmWmID, 0);
    } else {
        const LONG_PTR kind = StgGetItem(ctx, SettingItem::zdmWmKind);
        if (kind >= 1 && kind <= 3 && stampId >= 0) {
            CfgLoadStamp(ctx, static_cast<INT>(stampId));
            StgSetItem(ctx, SettingItem::zdmWmID, stampId);
        }
    }

    if (StgGetItem(ctx, SettingItem::zdmUseUserMacro) == 1) {
        CfgLoadQuality(ctx, static_cast<INT>(StgGetItem(ctx, SettingItem::zdmUserPrintMacro) - 32));
    }

    work->listRepaintRequest = 0;
    UiClearItemChanges(ctx);
    FmPushSettingsHistory(ctx);
}

BOOL UiAnyItemChanged(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return 0;
    }
    for (WORD i = 0; i < ctx->items.count; ++i) {
        if ((ctx->items.first[i].flags & kItemChangeMarks) != 0) {
            return 1;
        }
    }
    return 0;
}

DWORD UiClearItemChanges(SettingContext* ctx) {
    if (ctx == nullptr || ctx->items.first == nullptr) {
        return 0;
    }
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ctx->items.first[i].flags &= ~kItemChangeMarks;
    }
    return ctx->items.count;
}

const std::uint16_t* UiGetControlExtra(const ControlRecord* control, std::uint16_t type) {
    if (control == nullptr || control->kindData == nullptr || control->kindData[0] != type) {
        return nullptr;
    }
    return control->kindData;
}
