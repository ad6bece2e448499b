// The tray information status item: what one paper source holds (paper,
// orientation, media, lock) and the custom sizes it feeds in each feed
// direction.
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_caps.h"
#include "api/api_library_routines.h"
#include "api/api_support.h"
#include "modules/custom_size.h"
#include "settings/custom_size_limits.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/units.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Answers a query for one paper source in two passes over two tables. The caller puts the tray
// code in the record, and the code is first checked against the sources the caps list names. The
// tray code table then turns it into slots, and the slot number picks the matching item out of
// each per-tray run. Last, the free-size table gives the length and width limits, one set for each
// feed direction.
constexpr INT kTrayRecordBytes = 56;
constexpr DWORD kSourceCaps = 2; // CapsPaperSourceValues
constexpr DWORD kSlotCount = 32;
constexpr DWORD kManualFeed = 4;
constexpr DWORD kManualSlot = 27;
constexpr WORD kManualOption = 8;
// The first of each per-tray run of items.
constexpr SettingItemRun kTrayPaper{SettingItem::zdmTray1Paper, SettingItem::zdmTray32PaperExt3};
constexpr SettingItemRun kTrayOrientation{SettingItem::zdmTrayOrient0,
                                          SettingItem::zdmTrayOrient31};
constexpr SettingItemRun kTrayMedia{SettingItem::zdmTray1Media, SettingItem::zdmTray32MediaExt3};
constexpr SettingItemRun kTrayLock{SettingItem::zdmTrayLock0, SettingItem::zdmTrayLock31};
constexpr SHORT kPlatformNt = 2, kPlatformBoth = 3;

// Asks for the count first and then for the values. A failed allocation or an empty list gives the
// same answer as a source that is not listed.
bool SourceListed(SettingContext* ctx, DWORD tray) {
    const INT count = ApiCapsPaper(ctx, kSourceCaps, nullptr);
    if (count <= 0) {
        return false;
    }
    std::unique_ptr<DWORD[]> values(new (std::nothrow) DWORD[static_cast<std::size_t>(count)]());
    if (values == nullptr) {
        return false;
    }
    const INT filled = ApiCapsPaper(ctx, kSourceCaps, values.get());
    // Bounded by both counts, so a second call that returns a larger number cannot lead past the
    // buffer.
    for (INT i = 0; i < filled && i < count; ++i) {
        if (values[static_cast<std::size_t>(i)] == tray) {
            return true;
        }
    }
    return false;
}

// The order is fixed: longest, shortest, widest, narrowest. limits must have room for four values.
void FillLimits(SettingContext* ctx, const FreeSizeRangeRow& row, DWORD* limits) {
    limits[0] = StgItemToDisplay(ctx, row.maxLengthMetric);
    limits[1] = StgItemToDisplay(ctx, row.minLengthMetric);
    limits[2] = StgItemToDisplay(ctx, row.maxWidthMetric);
    limits[3] = StgItemToDisplay(ctx, row.minWidthMetric);
}

} // namespace

// The record is both input and output: its tray field must be set before the call, except when a
// null record asks for the size.
INT ApiStatusTrayInfoGet(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    auto* r = static_cast<TrayInfoStatusRecord*>(record);
    if (r == nullptr) {
        return kTrayRecordBytes;
    }
    r->revision = revision;
    if (!SourceListed(ctx, r->tray)) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    // Cleared up front, so a source without a slot or without a size row reports zeros.
    r->paper = r->orientation = r->media = r->locked = 0;
    std::memset(r->limits1, 0, sizeof r->limits1);
    std::memset(r->limits2, 0, sizeof r->limits2);

    DWORD codes = 0;
    const INT* table = ApiGetTrayCodeTable(&codes);
    // The loop does not stop at a match: if several slots carry the code, the last one that is not
    // skipped supplies the values.
    for (DWORD slot = 0; table != nullptr && slot < codes && slot < kSlotCount; ++slot) {
        if (static_cast<DWORD>(table[slot]) != r->tray) {
            continue;
        }
        // Both manual-feed slots carry code 4: the second only while the
        // manual option of the paper source is not hidden.
        if (r->tray == kManualFeed && slot != kManualSlot &&
            ApiEvalHiddenCondition(ItemId(SettingItem::dmDefaultSource), kManualOption, ctx) != 0) {
            continue;
        }
        auto read = [&](SettingItemRun run) {
            const std::optional<SettingItem> item = SettingItemAt(run, static_cast<int>(slot));
            return item ? static_cast<DWORD>(StgGetItem(ctx, *item)) : 0;
        };
        r->paper = read(kTrayPaper);
        r->orientation = read(kTrayOrientation);
        r->media = read(kTrayMedia);
        r->locked = read(kTrayLock);
    }

    // The model's own table takes precedence, and the general one is used only when there is none.
    // Either must end with a row whose tray is 0.
    const FreeSizeRangeRow* rows = FmGetModelFreeSizeTable(ctx);
    if (rows == nullptr) {
        rows = StgGetCustomSizeLimitTable();
    }
    bool first = false;
    bool second = false;
    for (const FreeSizeRangeRow* row = rows; row != nullptr && row->tray != 0; ++row) {
        if (static_cast<DWORD>(static_cast<INT>(row->tray)) != r->tray ||
            (row->platform != kPlatformNt && row->platform != kPlatformBoth)) {
            continue;
        }
        // Direction 1 fills the first set and any other direction the second. If only one is
        // found, the other stays at zero.
        if (row->direction == 1) {
            FillLimits(ctx, *row, r->limits1);
            first = true;
        } else {
            FillLimits(ctx, *row, r->limits2);
            second = true;
        }
        if (first && second) {
            break;
        }
    }
    return kTrayRecordBytes;
}
