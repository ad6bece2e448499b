// The settings interface's constant tables: watermark kinds, stamp colours,
// load-share values, tray codes and the colour-adjustment twins of each
// object, with their lookups.
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"

#include "settings/item_access.h"
#include "settings/item_ids.h"

#include <iterator>

namespace {

constexpr INT kWatermarkKinds[] = {1, 2, 3, 128};

constexpr StampColorRecord kStampColors[] = {
    {0, 0, 0, 0},     {1, 255, 0, 0},   {2, 0, 255, 0},   {3, 0, 0, 255},
    {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0},
};

// The usable flags live in each session (see ApiMarkLoadShareValues).
constexpr LoadShareValueRow kLoadShareRows[] = {
    {0, 0, 0}, {0, 16, 0}, {1, 1, 0}, {1, 17, 0}, {2, 2, 0}, {3, 18, 0},
};

// The paper-source code of each tray slot 0 to 31 (0: none).
constexpr INT kTrayCodes[32] = {1,   3,   2,   256, 261, 262, 263, 0, 0, 0,  0, 0, 0, 298, 295, 296,
                                287, 288, 289, 290, 0,   0,   0,   0, 0, 11, 0, 4, 4, 286, 0,   0};

// {page, control, item, text twin, line twin, image twin}; the first row of
// an item decides.
constexpr ObjectAdjustRow kObjectAdjust[] = {
    {1021, 2258, 137, 967, 968, 969},    {1021, 2256, 133, 961, 962, 963},
    {1021, 2260, 134, 964, 965, 966},    {1021, 2574, 132, 958, 959, 960},
    {1021, 2820, 163, 1043, 1059, 1075}, {1038, 2264, 138, 970, 971, 972},
    {1038, 2267, 139, 973, 974, 975},    {1038, 2270, 140, 976, 977, 978},
    {1038, 2273, 141, 979, 980, 981},    {1038, 2275, 142, 982, 983, 984},
    {1038, 2277, 143, 985, 986, 987},    {1038, 2263, 138, 970, 971, 972},
    {1038, 2266, 139, 973, 974, 975},    {1038, 2269, 140, 976, 977, 978},
    {1038, 2272, 141, 979, 980, 981},    {1038, 2274, 142, 982, 983, 984},
    {1038, 2276, 143, 985, 986, 987},
};

// The zdmLoadShare option that stands for each stored value.
constexpr struct {
    INT storedValue;
    WORD option;
} kLoadShareOptions[] = {{0, 2669}, {1, 2670}, {2, 2671}, {16, 2672}, {17, 2673}, {18, 2674}};

template <typename T, std::size_t N> const T* Table(const T (&table)[N], DWORD* count) {
    if (count != nullptr) {
        *count = static_cast<DWORD>(N);
    }
    return table;
}

} // namespace

const INT* ApiGetWatermarkKindTable(DWORD* count) {
    return Table(kWatermarkKinds, count);
}

const StampColorRecord* ApiGetStampColorTable(DWORD* count) {
    return Table(kStampColors, count);
}

DWORD ApiGetLoadShareTable(SettingContext* ctx, LoadShareValueRow* out) {
    static_assert(std::size(kLoadShareRows) == kApiLoadShareRows);
    const ApiState* state = ApiGetSessionState(ctx);
    const DWORD usable = state != nullptr ? state->loadShareUsable : 0;
    for (DWORD n = 0; n < kApiLoadShareRows; ++n) {
        out[n] = kLoadShareRows[n];
        out[n].usable = (usable >> n) & 1u;
    }
    return kApiLoadShareRows;
}

const INT* ApiGetTrayCodeTable(DWORD* count) {
    return Table(kTrayCodes, count);
}

const ObjectAdjustRow* ApiGetObjectAdjustTable(DWORD* count) {
    return Table(kObjectAdjust, count);
}

const StampColorRecord* ApiFindStampColor(DWORD code) {
    for (const StampColorRecord& record : kStampColors) {
        if (record.code == (code & 0xFF)) {
            return &record;
        }
    }
    return nullptr;
}

DWORD ApiObjectVariantItem(SettingContext*, DWORD item, DWORD object) {
    for (const ObjectAdjustRow& row : kObjectAdjust) {
        if (row.item != item) {
            continue;
        }
        switch (object) {
        case 0:
            return row.textTwin;
        case 1:
            return row.lineTwin;
        case 2:
            return row.imageTwin;
        default:
            return item;
        }
    }
    return item;
}

DWORD ApiAdjustedItem(SettingContext* ctx, DWORD item) {
    if (StgGetItem(ctx, SettingItem::zdmAdjustMode) != 1) {
        return item;
    }
    return ApiObjectVariantItem(ctx, item,
                                static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmAdjustObject)));
}

void ApiMarkLoadShareValues(SettingContext* ctx) {
    ApiState* state = ApiGetSessionState(ctx);
    if (state == nullptr) {
        return;
    }
    for (DWORD n = 0; n < kApiLoadShareRows; ++n) {
        for (const auto& option : kLoadShareOptions) {
            if (option.storedValue == kLoadShareRows[n].storedValue &&
                ApiEvalHiddenCondition(ItemId(SettingItem::zdmLoadShare), option.option, ctx) ==
                    0) {
                state->loadShareUsable |= 1u << n;
            }
        }
    }
}
