// One-time fix-up of the loaded model: what the static tables cannot say.

#include "uicommon/ui_model_fixup.h"

#include <mutex>
#include <optional>
#include <span>

#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/item_record.h"
#include "settings/page_ids.h"
#include "settings/ui_control_state.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_kind_data.h"

namespace {

// Items whose change refills the staple, punch and fold lists.
constexpr DWORD kRefillTrayClasses = 0x1030000;
constexpr DWORD kRefillPrintMethod = 0x100000;
constexpr SettingItem kTrayPaperItems[] = {SettingItem::dmOrientation,
                                           SettingItem::dmPaperSize,
                                           SettingItem::dmDefaultSource,
                                           SettingItem::zdmOutPaperSize,
                                           SettingItem::zdmMediaType,
                                           SettingItem::zdmFuncSelectScale,
                                           SettingItem::zdmFuncSelectNup,
                                           SettingItem::zdmFuncSelectDuplex,
                                           SettingItem::zdmFuncSelectFold,
                                           SettingItem::zdmNUPPOSTKind,
                                           SettingItem::zdmDuplexType,
                                           SettingItem::zdmPrnMethod,
                                           SettingItem::zdmFoldType,
                                           SettingItem::zdmMemoryType,
                                           SettingItem::zdmSourceOptionTypeDuplex,
                                           SettingItem::zdmSourceOptionTypeLCT1,
                                           SettingItem::zdmSourceOptionTypeBank,
                                           SettingItem::zdmSourceOptionTypeManual,
                                           SettingItem::zdmSourceOptionType1Step,
                                           SettingItem::zdmOutputOptionTypeOutside,
                                           SettingItem::zdmOutputOptionTypeMailbox1,
                                           SettingItem::zdmOutputOptionTypeFin1000,
                                           SettingItem::zdmOutputOptionTypeUpperBin,
                                           SettingItem::zdmOutputOptionTypeMailbox2,
                                           SettingItem::zdmOutputOptionTypeFin2000,
                                           SettingItem::zdmOutputOptionTypeFinBF,
                                           SettingItem::zdmOutputOptionTypeRemote,
                                           SettingItem::zdmOutputOptionTypeTelLine4,
                                           SettingItem::zdmOutputOptionTypeTelLine31,
                                           SettingItem::zdmOutputOptionTypeTelLine32,
                                           SettingItem::zdmOutputOptionTypeTelLine33,
                                           SettingItem::zdmOutputOptionTypeHDD,
                                           SettingItem::zdmOutputOption3TypeFoldingUnit};
constexpr SettingItem kLengthItems[] = {
    SettingItem::zdmShiftMarginX,      SettingItem::zdmShiftMarginY,
    SettingItem::zdmMarginOdd,         SettingItem::zdmMarginEven,
    SettingItem::zdmCreepMarginInside, SettingItem::zdmCreepMarginOutside};
constexpr SettingItem kPrintMethodItems[] = {SettingItem::zdmOutputOptionTypeRemote,
                                             SettingItem::zdmOutputOptionTypeHDD};

// Stored -1 is option 118 (changed since chosen), stored n option 119 + n.
constexpr ValueMapEntry kPresetValueMap[] = {
    {-1, 118}, {0, 119}, {1, 120},  {2, 121},  {3, 122},  {4, 123},  {5, 124},  {6, 125},  {7, 126},
    {8, 127},  {9, 128}, {10, 129}, {11, 130}, {12, 131}, {13, 132}, {14, 133}, {15, 134}, {0, 0},
};

struct SymbolShare {
    UiPage page;
    UiControl control;
    UiPage fromPage;
    UiControl fromControl;
};
constexpr SymbolShare kSharedSymbols[] = {
    {UiPage::ZPD_IDD_EDIT, UiControl::ZPD_IDC_EDIT_CHOICE_PRESETNAME, UiPage::ZPD_IDD_BASIC,
     UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_FINISH, UiControl::ZPD_IDC_FINISH_CHOICE_PRESETNAME, UiPage::ZPD_IDD_BASIC,
     UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_MASTERPRINT, UiControl::ZPD_IDC_MASTERPRINT_CHOICE_PRESETNAME,
     UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_MASTERPRINT2, UiControl::ZPD_IDC_MASTERPRINT2_CHOICE_PRESETNAME,
     UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_OTHERS, UiControl::ZPD_IDC_OTHERS_CHOICE_PRESETNAME, UiPage::ZPD_IDD_BASIC,
     UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_CVRMARK, UiControl::ZPD_IDC_CVRMARK_CHOICE_PRESETNAME, UiPage::ZPD_IDD_BASIC,
     UiControl::ZPD_IDC_BASIC_CHOICE_PRESETNAME},
    {UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_EDIT_PRESETNAME, UiPage::ZPD_IDD_MAINTENANCE,
     UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME},
    {UiPage::ZPD_IDD_DIALOG_SAVE_PRESET, UiControl::ZPD_IDC_SAVE_PRESET_EDIT_PRESETNAME,
     UiPage::ZPD_IDD_MAINTENANCE, UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME},
    {UiPage::ZPD_IDD_DIALOG_SAVE_PRESET, UiControl::ZPD_IDC_SAVE_PRESET_EDIT_HELP,
     UiPage::ZPD_IDD_MAINTENANCE, UiControl::ZPD_IDC_MAINTENANCE_EDIT_HELP},
    {UiPage::ZPD_IDD_DIALOG_SAVE_USER, UiControl::ZPD_IDC_SAVE_USER_EDIT_NAME,
     UiPage::ZPD_IDD_DIALOG_USER_PQC, UiControl::ZPD_IDC_USER_QUALITY_EDIT_NAME},
};
constexpr SymbolShare kFontSymbols[] = {
    {UiPage::ZPD_IDD_DIALOG_USER_TTF, UiControl::ZPD_IDC_TTF_CHOICE_TTF,
     UiPage::ZPD_IDD_DIALOG_USER_TTF, UiControl::ZPD_IDC_USER_TTF_STATIC_DEVICE},
    {UiPage::ZPD_IDD_TTF, UiControl::ZPD_IDC_TTF_CHOICE_TTF, UiPage::ZPD_IDD_TTF,
     UiControl::ZPD_IDC_TTF_STATIC_LIST},
    {UiPage::ZPD_IDD_DIALOG_USER_TTF, UiControl::ZPD_IDC_TTF_CHOICE_DEVICEFONT,
     UiPage::ZPD_IDD_DIALOG_USER_TTF, UiControl::ZPD_IDC_USER_TTF_STATIC_TTF},
    {UiPage::ZPD_IDD_TTF, UiControl::ZPD_IDC_TTF_CHOICE_DEVICEFONT, UiPage::ZPD_IDD_TTF,
     UiControl::ZPD_IDC_TTF_STATIC_TTF},
};

struct AliasRow {
    SettingItem first, second;
};
constexpr AliasRow kAliases[] = {
    {SettingItem::zdmNUPType, SettingItem::wdmNUPType},
    {SettingItem::zdmDuplexType, SettingItem::wdmDuplexType},
    {SettingItem::zdmPunchType, SettingItem::wdmPunchType},
    {SettingItem::zdmStapleType, SettingItem::wdmStapleType},
    {SettingItem::zdmFoldType, SettingItem::wdmFoldType},
    {SettingItem::zdmCopyProtectTileMask, SettingItem::wdmCopyProtectTileMask},
    {SettingItem::zdmPaperFreeSizeOrient, SettingItem::wdmPaperFreeSizeOrient2},
    {SettingItem::zdmPaperFreeSizeOrient, SettingItem::wdmPaperFreeSizeOrient3},
    {SettingItem::zdmPrintFreeSizeOrient, SettingItem::wdmPrintFreeSizeOrient2},
    {SettingItem::zdmPrintFreeSizeOrient, SettingItem::wdmPrintFreeSizeOrient3},
    {SettingItem::wdmFreeSizeOrient, SettingItem::wdmFreeSizeOrient2},
    {SettingItem::wdmFreeSizeOrient, SettingItem::wdmFreeSizeOrient3},
};

// The build's static kind data of the colour-balance control (2249 of page
// 1038: control ids of the brightness and contrast edits, zero for the
// defaults) and of the watermark picture (2039 of page 1002: the watermark
// items, which have no symbol names of their own in this build, by id).
constexpr std::uint16_t kStaticColourBalance[9] = {
    kKindDataColourBalance, 0, 0, 2264, 2267, 0, 0, 0, 0};
constexpr std::uint16_t kStaticWatermark[15] = {
    kKindDataWatermark, 929, 945, 951, 938, 947, 937, 944, 946, 930, 952, 939, 940, 935, 941};
constexpr std::uint16_t kColourBalanceDefaults[6] = {138, 139, 140, 141, 142, 143};
constexpr DWORD kWatermarkFontName = 945;

std::mutex gRecordsLock;
std::uint16_t gColourBalance[9];
std::uint16_t gWatermark[15];

// The control on the page, or without a page the first on any page.
ControlRecord* Find(SettingContext* ctx, std::optional<UiPage> page, UiControl control) {
    const PageRecord* p = nullptr;
    if (page) {
        p = StgFindPage(StgPagesOf(ctx), *page);
        if (p == nullptr) {
            return nullptr;
        }
    }
    return StgFindControl(StgPagesOf(ctx), p, control);
}

// Each record of the control on the page, or without a page on every page.
template <typename Fn>
void ForEachControl(SettingContext* ctx, std::optional<UiPage> page, UiControl control, Fn fn) {
    for (WORD p = 0; p < ctx->pages.count; ++p) {
        PageRecord& record = ctx->pages.first[p];
        if (page && PageOf(record) != *page) {
            continue;
        }
        for (SHORT c = 0; record.controls != nullptr && c < record.controlCount; ++c) {
            if (ControlOf(record.controls[c]) == control) {
                fn(record.controls[c]);
            }
        }
    }
}

void FixNotifyMasks(SettingContext* ctx) {
    for (WORD i = 0; i < ctx->items.count; ++i) {
        ctx->items.first[i].notifyMask = 0;
    }
    auto add = [ctx](SettingItem item, DWORD64 bits) {
        if (ItemRecord* r = StgFindItem(ctx, item)) {
            r->notifyMask |= bits;
        }
    };
    for (const SettingItem item : kTrayPaperItems) {
        add(item, kRefillTrayClasses);
    }
    for (const SettingItem item : ItemsOfSet(ItemSet::TrayFields)) {
        add(item, kRefillTrayClasses);
    }
    for (const SettingItem item : kLengthItems) {
        add(item, kNotifyDisplayLength);
    }
    for (const SettingItem item : kPrintMethodItems) {
        add(item, kRefillPrintMethod);
    }
}

// The control flags the pages always carry are data (settings/data/
// control_extras.tsv); those that depend on the context are set here.
void FixControlFlags(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::ZPD_zdmPropertyType) == 0) {
        ForEachControl(ctx, UiPage::ZPD_IDD_DIALOG_VERSION,
                       UiControl::ZPD_IDC_VERSION_STATIC_DRIVER_VERSION,
                       [](ControlRecord& c) { c.flags |= kControlNoPopupHelp; });
        ForEachControl(ctx, UiPage::ZPD_IDD_DIALOG_VERSION2, UiControl::ZPD_IDC_VERSION2_BMP_BRAND,
                       [](ControlRecord& c) { c.flags |= kControlNoPopupHelp; });
    }
    if (PageRecord* limits = StgFindPage(std::span<PageRecord>(ctx->pages.first, ctx->pages.count),
                                         UiPage::ZPD_IDD_DIALOG_LIMITATION)) {
        for (SHORT c = 0; limits->controls != nullptr && c < limits->controlCount; ++c) {
            if (limits->controls[c].lockMessageId != 0) {
                limits->controls[c].lockFlags |= kControlLockShowsMessage;
            }
        }
    }
}

void SetValueMap(ItemRecord* record) {
    if (record != nullptr && record->side != nullptr) {
        record->side->valueMap = kPresetValueMap;
    }
}

void ShareSymbols(SettingContext* ctx, std::span<const SymbolShare> rows) {
    for (const SymbolShare& row : rows) {
        ControlRecord* target = Find(ctx, row.page, row.control);
        const ControlRecord* source = Find(ctx, row.fromPage, row.fromControl);
        if (target != nullptr && source != nullptr) {
            target->symbol = source->symbol;
        }
    }
}

void FixKindData(SettingContext* ctx) {
    std::lock_guard<std::mutex> lock(gRecordsLock);
    if (ControlRecord* balance = Find(ctx, UiPage::ZPD_IDD_DIALOG_USER_BALANCE,
                                      UiControl::ZPD_IDC_USER_QUALITY_SAMPLE)) {
        const std::uint16_t* from =
            balance->kindData != nullptr ? balance->kindData : kStaticColourBalance;
        if (from[0] == kKindDataColourBalance) {
            std::copy(from, from + 9, gColourBalance);
            for (int w = 3; w <= 8; ++w) {
                std::uint16_t item = kColourBalanceDefaults[w - 3];
                if (gColourBalance[w] != 0) {
                    const std::optional<UiControl> edit = UiControlFromNumber(gColourBalance[w]);
                    const ControlRecord* c = edit ? Find(ctx, std::nullopt, *edit) : nullptr;
                    const ItemRecord* r =
                        c != nullptr ? StgFindItemBySymbol(ctx, SymbolOf(*c)) : nullptr;
                    item = r != nullptr ? static_cast<std::uint16_t>(r->id) : 0;
                }
                gColourBalance[w] = item;
            }
            balance->kindData = gColourBalance;
        }
    }
    if (ControlRecord* picture =
            Find(ctx, UiPage::ZPD_IDD_BASIC, UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW)) {
        const std::uint16_t* from =
            picture->kindData != nullptr ? picture->kindData : kStaticWatermark;
        if (from[0] == kKindDataWatermark) {
            std::copy(from, from + 15, gWatermark);
            for (int w = 1; w <= 14; ++w) {
                if (gWatermark[w] == 0) {
                    continue;
                }
                // A symbol number names its item; a word that is no bound
                // symbol already names the item by id.
                const ItemRecord* r = StgFindItemBySymbol(ctx, SymbolFromNumber(gWatermark[w]));
                if (const std::optional<SettingItem> named = SettingItemFromNumber(gWatermark[w]);
                    r == nullptr && named) {
                    r = StgFindItem(ctx, *named);
                }
                gWatermark[w] = r != nullptr ? static_cast<std::uint16_t>(r->id) : 0;
            }
            gWatermark[2] = kWatermarkFontName;
            if (ControlRecord* c =
                    Find(ctx, UiPage::ZPD_IDD_PRESET, UiControl::ZPD_IDC_PRESET_ICONLIST)) {
                c->kindData = gWatermark;
            }
            if (ControlRecord* c = Find(ctx, UiPage::ZPD_IDD_MAINTENANCE,
                                        UiControl::ZPD_IDC_MAINTENANCE_ICONLIST)) {
                c->kindData = gWatermark;
            }
            ForEachControl(ctx, std::nullopt, UiControl::ZPD_IDC_BASIC_STATIC_PREVIEW,
                           [](ControlRecord& c) { c.kindData = gWatermark; });
        }
    }
}

// The build's step and list data: a listed control without kind data of its
// own points at its record.
void AttachBuildKindData(SettingContext* ctx) {
    for (const UiKindDataRow& row : UiKindDataTable()) {
        ForEachControl(ctx, row.page, row.control, [&row](ControlRecord& c) {
            if (c.kindData == nullptr) {
                c.kindData = row.record;
            }
        });
    }
}

void FixAliases(SettingContext* ctx) {
    for (const AliasRow& row : kAliases) {
        const ItemRecord* first = StgFindItem(ctx, row.first);
        ItemRecord* second = StgFindItem(ctx, row.second);
        if (first != nullptr && second != nullptr) {
            second->descriptor = first->descriptor;
            second->offset = first->offset;
        }
    }
}

} // namespace

void UiFixUpLoadedModel(SettingContext* ctx) {
    // The preset value map of item 37 marks a context already fixed up.
    const ItemRecord* preset = ctx != nullptr && ctx->items.first != nullptr
                                   ? StgFindItem(ctx, SettingItem::zdmPresetNo)
                                   : nullptr;
    if (ctx == nullptr || ctx->work == nullptr ||
        (preset != nullptr && preset->side != nullptr &&
         preset->side->valueMap == kPresetValueMap)) {
        return;
    }
    if (ctx->items.first != nullptr) {
        FixNotifyMasks(ctx);
    }
    if (ctx->pages.first != nullptr) {
        FixControlFlags(ctx);
    }
    SetValueMap(StgFindItem(ctx, SettingItem::zdmPresetNo));
    if (const ControlRecord* list =
            Find(ctx, UiPage::ZPD_IDD_MAINTENANCE, UiControl::ZPD_IDC_MAINTENANCE_ICONLIST);
        list != nullptr && ctx->pages.first != nullptr) {
        SetValueMap(StgFindItemBySymbol(ctx, SymbolOf(*list)));
    }
    if (ctx->pages.first != nullptr) {
        ShareSymbols(ctx, kSharedSymbols);
        for (const UiControl field : {UiControl::ZPD_IDC_MAINTENANCE_EDIT_PRESETNAME,
                                      UiControl::ZPD_IDC_MAINTENANCE_EDIT_HELP}) {
            const ControlRecord* c = Find(ctx, UiPage::ZPD_IDD_MAINTENANCE, field);
            if (ItemRecord* r = c != nullptr ? StgFindItemBySymbol(ctx, SymbolOf(*c)) : nullptr) {
                r->flags = (r->flags | 0x4) & ~DWORD64{0x8};
            }
        }
        FixKindData(ctx);
        AttachBuildKindData(ctx);
        ShareSymbols(ctx, kFontSymbols);
    }
    if (ctx->items.first != nullptr) {
        FixAliases(ctx);
    }
}

const std::uint16_t* UiColourBalanceRecord() {
    return gColourBalance;
}

const std::uint16_t* UiWatermarkRecord() {
    return gWatermark;
}
