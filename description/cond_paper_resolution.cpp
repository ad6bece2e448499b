// The over-resolution check: above 600 dpi the page must stay within the
// engine's page limits, else the resolution falls back.
#include "description/cond_paper_resolution.h"

#include "description/cond_readers.h"
#include "description/node_queries.h"
#include "description/paper_geometry.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/paper_rules.h"
#include "settings/predicate_queries.h"
#include "settings/predicates_lock.h"
#include "settings/public_devmode.h"
#include "settings/vocab_lookup.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr DWORD kPublicLengthAndWidth = 0xC; // DM_PAPERLENGTH | DM_PAPERWIDTH
constexpr DWORD kScaleTypeFit = 2;
constexpr DWORD kScaleTypeUniform = 1;
constexpr DWORD kNupPoster = 9;
constexpr DWORD kPosterBase = 0x8000;
constexpr DWORD kPosterDouble = 0x8001;

bool WithinLimit(DWORD width, DWORD length, DWORD limit) {
    return width <= limit && length <= limit;
}

// Signed 32-bit reading of a 32-bit item.
std::int64_t Signed(DWORD value) {
    return static_cast<std::int32_t>(value);
}

} // namespace

BOOL DscFitsHighResDstPage(SettingContext* ctx) {
    return WithinLimit(DscGetDstPaperWidthDot(ctx), DscGetDstPaperLengthDot(ctx),
                       kDscHighResPageLimit);
}

BOOL DscFitsHighResDstPageAlt(SettingContext* ctx) {
    return WithinLimit(DscGetDstPaperWidthDot(ctx), DscGetDstPaperLengthDot(ctx),
                       kDscHighResPageLimitAlt);
}

BOOL DscFitsHighResSrcPageAlt(SettingContext* ctx) {
    return WithinLimit(DscGetSrcPaperWidthDot(ctx), DscGetSrcPaperLengthDot(ctx),
                       kDscHighResPageLimitAlt);
}

BOOL DscFitsHighResScaledPage(SettingContext* ctx) {
    // 64-bit products: a zoom of a large page cannot wrap into a small one.
    std::int64_t w = Signed(DscGetSrcPaperWidthDot(ctx));
    std::int64_t l = Signed(DscGetSrcPaperLengthDot(ctx));
    const DWORD scaleType = DscGetScaleType(ctx);
    if (DscGetFuncSelectScale(ctx) != 0 && scaleType != kScaleTypeFit) {
        const std::int64_t h = DscGetScaleH(ctx);
        const std::int64_t v = scaleType == kScaleTypeUniform ? h : DscGetScaleV(ctx);
        w = w * h / 100;
        l = l * v / 100;
    } else if (DscGetFuncSelectNup(ctx) != 0 && DscGetNUPPOSTKind(ctx) == kNupPoster &&
               DscGetNUPType(ctx) > kPosterBase) {
        const DWORD type = DscGetNUPType(ctx);
        if (type == kPosterDouble) {
            if (w < l) {
                w *= 2;
            } else {
                l *= 2;
            }
        } else {
            w *= type - kPosterBase;
            l *= type - kPosterBase;
        }
    }
    return w <= kDscHighResPageLimit && l <= kDscHighResPageLimit ? TRUE : FALSE;
}

DWORD DscCheckResolutionOver(SettingContext* ctx, DWORD mode, DWORD ruleFlag) {
    if (ctx == nullptr || ctx->settings == nullptr) {
        return 0;
    }
    const SettingItem resolutionItem = mode == ItemId(kDscResolutionFromItem)
                                           ? SettingItem::zdmDstResolutionW
                                           : SettingItem::dmPrintQuality;
    // A lock whose code names no resolution locks nothing.
    const ResolutionRecord* locked = nullptr;
    if (StgIsResolutionLocked(ctx)) {
        locked = StgFindResolution(DscGetLockDstResolutionBoth(ctx) & 0xFFFFu);
    }
    DWORD asked = 0;
    DWORD lockedDpi = 0;
    if (locked != nullptr) {
        lockedDpi = locked->xDpi;
        asked = static_cast<DWORD>(StgGetItem(ctx, resolutionItem));
        StgSetItem(ctx, resolutionItem, lockedDpi);
    }

    SettingsBlock* block = ctx->settings;
    if (mode == ItemId(kDscResolutionFromItem)) {
        StgSyncQualityFromResolution(block, ctx);
    } else {
        StgSyncResolutionFromQuality(block, ctx);
    }
    if (mode != ItemId(kDscResolutionFromItem) &&
        (DscReadConditionItem(ctx, SettingItem::dmFields) & kPublicLengthAndWidth) ==
            kPublicLengthAndWidth) {
        StgSetSourceGeometryFromPublic(block, ctx);
    } else {
        StgComputeSourceGeometry(DscGetPaperSize(ctx) & 0xFFFFu, SettingItem::dmPaperSize, ctx,
                                 block);
    }
    StgComputeOutputGeometry(DscGetOutPaperSize(ctx) & 0xFFFFu, SettingItem::zdmOutPaperSize, ctx,
                             block);

    bool fits = true;
    if (static_cast<INT>(DscGetPrintQuality(ctx)) > static_cast<INT>(kDscHighResThreshold)) {
        const DWORD share = DscGetLoadShare(ctx);
        if (share <= 2) {
            fits = (DscGetOutPaperSize(ctx) & 0xFFFFu) == kOutPaperSameAsSource
                       ? DscFitsHighResSrcPageAlt(ctx)
                       : DscFitsHighResDstPageAlt(ctx);
        } else {
            fits = DscFitsHighResDstPage(ctx) && DscFitsHighResScaledPage(ctx);
        }
    }
    DWORD result = fits ? 0 : kDscHighResThreshold;

    if (locked != nullptr) {
        if (ruleFlag == 1 ? asked <= result : asked == result) {
            result = 0;
        } else if (lockedDpi < result) {
            result = lockedDpi;
        }
    }
    return result;
}

DWORD DscGetResolutionOverLimit(SettingContext* ctx, DWORD mode) {
    return DscCheckResolutionOver(ctx, mode, 0);
}

DWORD DscCondResolutionOverCheck(SettingContext* ctx, DWORD mode) {
    return DscCheckResolutionOver(ctx, mode, 1);
}

BOOL DscCondResolutionFits(SettingContext* ctx) {
    return DscCondResolutionOverCheck(ctx, ItemId(kDscResolutionFromItem)) == 0 ? TRUE : FALSE;
}
