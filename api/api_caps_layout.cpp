// Caps items of layout, covers and margins: scaling, covers and mark
// paper, chapters, image shift, margin overlap, crop marks and creep
// margins with their limits.
#include "api/api_caps.h"

#include "api/api_library_routines.h"
#include "api/api_support.h"
#include "config/cfg_sort_caps.h"
#include "description/node_queries.h"
#include "description/rule_evaluator.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr DWORD kAutoSource = 7;
constexpr DWORD kCoverMediaTypes[] = {404, 405, 406, 407, 409};

constexpr ApiCapsFlag kLayoutUsableFlags[] = {{96, 66}, {97, 70}, {99, 69}, {111, 81}, {112, 691}};

INT ScaleTypes(SettingContext* ctx) {
    const INT count = ApiListPublicValues(ctx, nullptr, ItemId(SettingItem::zdmScaleType));
    if (count <= 0) {
        return -1;
    }
    std::unique_ptr<DWORD[]> list(new (std::nothrow) DWORD[count]);
    if (list == nullptr) {
        return -1;
    }
    const INT fetched = ApiListPublicValues(ctx, list.get(), ItemId(SettingItem::zdmScaleType));
    for (INT i = 0; i < fetched && i < count; ++i) {
        if (list[i] >= 1 && list[i] <= 3) {
            return 1;
        }
    }
    return 0;
}

INT ScalePair(SettingContext* ctx, bool maximum, void* buffer) {
    SHORT bounds[2] = {};
    if (!ApiGetScaleRanges(ctx, maximum ? nullptr : bounds, maximum ? bounds : nullptr)) {
        return -1;
    }
    const WORD pair[2] = {static_cast<WORD>(bounds[0]), static_cast<WORD>(bounds[1])};
    if (buffer != nullptr) {
        std::memcpy(buffer, pair, sizeof pair);
    }
    return static_cast<INT>(static_cast<DWORD>(pair[1]) << 16 | pair[0]);
}

// A bound of a shift or creep range in tenths of a millimetre; -1 without
// range.  Each item reads only its own setting.
INT RangeBound(SettingContext* ctx, DWORD item) {
    INT minimum = 0, maximum = 0;
    BOOL ok = FALSE;
    switch (item) {
    case 35:
    case 36:
        ok = ApiGetShiftRanges(ctx, &minimum, &maximum, nullptr, nullptr);
        break;
    case 37:
    case 38:
        ok = ApiGetShiftRanges(ctx, nullptr, nullptr, &minimum, &maximum);
        break;
    case 113:
    case 114:
        ok = ApiGetCreepRanges(ctx, &minimum, &maximum, nullptr, nullptr);
        break;
    default:
        ok = ApiGetCreepRanges(ctx, nullptr, nullptr, &minimum, &maximum);
        break;
    }
    if (!ok) {
        return -1;
    }
    const bool wantMaximum = item == 35 || item == 37 || item == 113 || item == 115;
    return ApiDotsToTenthMm(wantMaximum ? maximum : minimum);
}

INT MarkPaper(SettingContext* ctx) {
    if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectMark))) {
        return 0;
    }
    INT count = ApiCapsPaper(ctx, 2, nullptr);
    if (count <= 0) {
        return 0;
    }
    std::unique_ptr<DWORD[]> sources(new (std::nothrow) DWORD[count]);
    if (sources == nullptr) {
        return count > 1 ? 1 : 0;
    }
    const INT fetched = ApiCapsPaper(ctx, 2, sources.get());
    count = fetched < count ? fetched : count;
    INT left = count;
    for (INT i = 0; i < count; ++i) {
        left -= sources[i] == kAutoSource ? 1 : 0;
    }
    return left > 1 ? 1 : 0;
}

INT MarkPaperTypes(SettingContext* ctx, DWORD* out) {
    if (MarkPaper(ctx) == 0) {
        return 0;
    }
    const ItemNode* node = DscFindEffectiveItemNode(ctx, ItemId(SettingItem::zdmMarkPaperType));
    const bool open = node != nullptr && DscIsOptionExcluded(node, 0, ctx) == 0;
    if (open) {
        const INT count = ApiListPublicValues(ctx, out, ItemId(SettingItem::zdmMarkPaperType));
        if (count == -1) {
            return out != nullptr ? -1 : 2;
        }
        if (out != nullptr) {
            out[count] = 0;
        }
        return count + 1;
    }
    if (out != nullptr) {
        out[0] = 1;
        out[1] = 0;
    }
    return 2;
}

} // namespace

INT ApiCapsLayout(SettingContext* ctx, DWORD item, void* buffer) {
    for (const ApiCapsFlag& row : kLayoutUsableFlags) {
        if (row.caps == item) {
            return ApiIsItemUsable(ctx, row.setting) ? 1 : 0;
        }
    }
    switch (item) {
    case 19:
        return ScaleTypes(ctx);
    case 20:
    case 21:
        return ScalePair(ctx, item == 20, buffer);
    case 22:
        return ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectCover)) &&
                       CfgIsSortAvailable(ctx)
                   ? 1
                   : 0;
    case 23:
        return MarkPaper(ctx);
    case 56:
        return MarkPaperTypes(ctx, static_cast<DWORD*>(buffer));
    case 98:
        for (DWORD setting : kCoverMediaTypes) {
            if (ApiIsItemUsable(ctx, setting)) {
                return 1;
            }
        }
        return 0;
    case 100:
        return ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectChapter))
                   ? static_cast<INT>(StgGetItem(ctx, SettingItem::wdmChapterMax))
                   : 0;
    case 34: {
        INT minimum = 0, maximum = 0;
        return ApiGetShiftRanges(ctx, nullptr, nullptr, &minimum, &maximum) ? 1 : 0;
    }
    case 35:
    case 36:
    case 37:
    case 38:
    case 113:
    case 114:
    case 115:
    case 116:
        return RangeBound(ctx, item);
    case 110:
        return ApiCapsFinishing(ctx, 108, nullptr) == 1 &&
                       ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFuncSelectMarginOverlap))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}
