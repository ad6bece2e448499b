// Caps items of finishing: N-up and poster types, duplex with its binding
// types and margins, sorting, stapling, punching, folding, edge-corner
// finishing and page separation.  The lists that must show the choices of
// another value of a second setting try that value between a snapshot of
// the device mode and its restore.
#include "api/api_caps.h"

#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "description/item_validate.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/predicates_lock.h"
#include "uicommon/ui_device_caps.h"

#include <memory>
#include <new>

namespace {

constexpr SettingItem kFoldingOptions[] = {SettingItem::zdmOutputOption3TypeFoldingPunch,
                                           SettingItem::zdmOutputOption3TypeFoldingFan,
                                           SettingItem::zdmOutputOption3TypeFoldingFolder};
constexpr INT kPosterKind = 9;
constexpr INT kPageSeparationVersion = 15;
constexpr DWORD kPageSeparationBit = 0x200;

// Gives the place where the next partial list starts, and stays null in a count call so that the
// appended lists only count as well.
DWORD* At(DWORD* out, INT count) {
    return out != nullptr ? out + count : nullptr;
}

// A count that adds to a list: -1 adds nothing.
INT Added(INT answer) {
    return answer > 0 ? answer : 0;
}

// A locked duplex setting counts as having duplex. The type lists then leave out the leading 0.
BOOL HasDuplex(SettingContext* ctx) {
    return StgIsDuplexLocked(ctx) || StgHasDuplexSourceOption(ctx);
}

// A bound of a margin range in tenths of a millimetre; -1 without range.
INT MarginBound(SettingContext* ctx, DWORD item) {
    INT minOdd = 0, maxOdd = 0, minEven = 0, maxEven = 0;
    // Items 26 and 27 are the maximum and minimum of the odd range, 28 and 29 those of the even
    // range. Only the range asked for is fetched.
    const bool odd = item == 26 || item == 27;
    const bool maximum = item == 26 || item == 28;
    const BOOL ok = odd ? ApiGetMarginRanges(ctx, &minOdd, &maxOdd, nullptr, nullptr)
                        : ApiGetMarginRanges(ctx, nullptr, nullptr, &minEven, &maxEven);
    if (!ok) {
        return -1;
    }
    // The ranges are in dots at 1200 dpi, so a bound of 1200 dots, one inch, becomes 254.
    return ApiDotsToTenthMm(odd ? (maximum ? maxOdd : minOdd) : (maximum ? maxEven : minEven));
}

// A public list written after a leading 0 unless the setting is locked.
INT LeadingZeroThen(DWORD* out, bool locked) {
    // The return value is both the count so far and the index where the following list starts: 0
    // when locked, 1 after the leading 0.
    if (locked) {
        return 0;
    }
    if (out != nullptr) {
        out[0] = 0;
    }
    return 1;
}

INT NupWithPoster(SettingContext* ctx, DWORD item, DWORD* out) {
    void* snapshot = ApiSnapshotDevmode(ctx);
    if (snapshot == nullptr) {
        // Without a copy to restore no trial value may be set.
        return ApiListAllowedCapsValues(ctx, item, out, ItemId(SettingItem::zdmNUPType));
    }
    // The list for the current kind has to be made before the trial value is set. It may answer
    // -1, which skips the poster part and is returned as it is.
    INT count = ApiListAllowedCapsValues(ctx, item, out, ItemId(SettingItem::zdmNUPType));
    if (count >= 0 && StgIsItemValueAllowed(SettingItem::zdmNUPPOSTKind, kPosterKind, ctx) == 1) {
        StgSetItem(ctx, SettingItem::zdmNUPPOSTKind, kPosterKind);
        // The types for kind 9 are appended behind the first list. Nothing removes a value that
        // both lists hold.
        count += Added(ApiListPublicValues(ctx, At(out, count), ItemId(SettingItem::zdmNUPType)));
    }
    // The trial kind must not stay in the device mode, so the restore runs on both paths.
    ApiRestoreDevmode(ctx, snapshot, TRUE);
    return count;
}

INT NupEveryKind(SettingContext* ctx, DWORD* out) {
    void* snapshot = ApiSnapshotDevmode(ctx);
    INT count = LeadingZeroThen(out, StgIsNupKindLocked(ctx) != FALSE);
    if (snapshot == nullptr) {
        return count;
    }
    // The kinds are collected before the loop, because the loop changes the very setting they are
    // listed from.
    const INT kinds = ApiListPublicValues(ctx, nullptr, ItemId(SettingItem::zdmNUPPOSTKind));
    std::unique_ptr<DWORD[]> list(kinds > 0 ? new (std::nothrow) DWORD[kinds] : nullptr);
    if (list != nullptr) {
        const INT fetched =
            ApiListPublicValues(ctx, list.get(), ItemId(SettingItem::zdmNUPPOSTKind));
        for (INT i = 0; i < fetched && i < kinds; ++i) {
            // Each kind is set in turn and its types are appended. With the leading 0 and two
            // kinds of 3 and 2 types, the count goes 1, 4, 6, and the second list starts at out +
            // 4.
            StgSetItem(ctx, SettingItem::zdmNUPPOSTKind, static_cast<LONG_PTR>(list[i]));
            count +=
                Added(ApiListPublicValues(ctx, At(out, count), ItemId(SettingItem::zdmNUPType)));
        }
    }
    ApiRestoreDevmode(ctx, snapshot, TRUE);
    return count;
}

INT DuplexTypes(SettingContext* ctx, DWORD item, DWORD* out) {
    if (!HasDuplex(ctx)) {
        return 0;
    }
    INT count = LeadingZeroThen(out, StgIsDuplexLocked(ctx) != FALSE);
    void* snapshot = ApiSnapshotDevmode(ctx);
    if (snapshot == nullptr) {
        return count;
    }
    // The types are listed as they would be with duplex switched on, whatever the current choice
    // is. The restore below puts that choice back.
    StgSetItem(ctx, SettingItem::zdmFuncSelectDuplex, 1);
    count += Added(
        ApiListAllowedCapsValues(ctx, item, At(out, count), ItemId(SettingItem::zdmDuplexType)));
    ApiRestoreDevmode(ctx, snapshot, TRUE);
    return count;
}

// A public list offered only when the item it depends on answers non-zero;
// a list that cannot be made answers 0.
INT PublicWhen(SettingContext* ctx, bool offered, DWORD* out, DWORD setting) {
    if (!offered) {
        return 0;
    }
    // The count of an offered list can still be -1, which is turned into 0 here.
    const INT count = ApiListPublicValues(ctx, out, setting);
    return count < 0 ? 0 : count;
}

} // namespace

INT ApiCapsFinishing(SettingContext* ctx, DWORD item, void* buffer) {
    auto* out = static_cast<DWORD*>(buffer);
    switch (item) {
    case 24:
        return 1;
    case 25:
        return HasDuplex(ctx) ? 1 : 0;
    case 26:
    case 27:
    case 28:
    case 29:
        return MarginBound(ctx, item);
    case 39:
        return ApiListAllowedCapsValues(ctx, item, out, ItemId(SettingItem::zdmSortType));
    case 40:
        return ApiListAllowedCapsValues(ctx, item, out, ItemId(SettingItem::zdmStapleType));
    case 41:
        return ApiListAllowedCapsValues(ctx, item, out, ItemId(SettingItem::zdmPunchType));
    case 66:
        // Asks this handler for the count of item 40, the types allowed now, and then lists the
        // public types. Any non-zero count opens the list; item 67 does the same with item 41.
        return PublicWhen(ctx, ApiCapsFinishing(ctx, 40, nullptr) != 0, out,
                          ItemId(SettingItem::zdmStapleType));
    case 67:
        return PublicWhen(ctx, ApiCapsFinishing(ctx, 41, nullptr) != 0, out,
                          ItemId(SettingItem::zdmPunchType));
    case 75: {
        // Either the single value 0 or the values 0 to 3, depending on whether the folding unit
        // setting is 0.
        const INT count =
            StgGetItem(ctx, SettingItem::zdmOutputOption3TypeFoldingUnit) == 0 ? 1 : 4;
        for (INT i = 0; out != nullptr && i < count; ++i) {
            out[i] = static_cast<DWORD>(i);
        }
        return count;
    }
    case 76: {
        if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmExtOutput2SeparationSheet))) {
            return 0;
        }
        const ItemNode* node =
            DscFindEffectiveItemNode(ctx, ItemId(SettingItem::zdmSeparationSheetCycle));
        INT minimum = 0, maximum = 0;
        if (node == nullptr || !DscGetNodeNumericRecord(node, nullptr, &minimum, &maximum)) {
            return -1;
        }
        // Only the low 16 bits of the maximum are kept and read as signed, so 40000 would come out
        // as -25536.
        return static_cast<SHORT>(maximum);
    }
    case 103:
        return DuplexTypes(ctx, item, out);
    case 104: {
        if (!HasDuplex(ctx)) {
            return 0;
        }
        // Unlike item 103, this sets no trial value and takes the public types rather than those
        // allowed now.
        const INT count = LeadingZeroThen(out, StgIsDuplexLocked(ctx) != FALSE);
        return count +
               Added(ApiListPublicValues(ctx, At(out, count), ItemId(SettingItem::zdmDuplexType)));
    }
    case 105:
        return NupWithPoster(ctx, item, out);
    case 106:
        return NupEveryKind(ctx, out);
    case 108:
        return ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFunc2SelectEdgeCorner)) ? 1 : 0;
    case 109:
        return PublicWhen(ctx, ApiCapsFinishing(ctx, 108, nullptr) == 1, out,
                          ItemId(SettingItem::zdmCornerPosi));
    case 118:
        // The aggregate asks this item from interface version 6 on, so versions 6 to 14 get 0 from
        // this check.
        return ApiGetVersion() >= kPageSeparationVersion &&
                       ApiIsApiFunctionEnabled(ctx, kPageSeparationBit)
                   ? 1
                   : 0;
    case 126: {
        if (!ApiIsItemUsable(ctx, ItemId(SettingItem::zdmFunc2SelectFolding))) {
            return 0;
        }
        // A usable folding setting is not enough: at least one of the three folding options must
        // be non-zero as well.
        for (const SettingItem option : kFoldingOptions) {
            if (StgGetItem(ctx, option) != 0) {
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}
