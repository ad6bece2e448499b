// Caps items of paper, trays and output handling: paper sources, media
// types, output trays, paper sizes with their names and dimensions, the
// custom-size limits, the copy limit and the output functions.
#include "api/api_caps.h"

#include "api/api_library_routines.h"
#include "api/api_support.h"
#include "description/paper_geometry.h"
#include "settings/item_ids.h"
#include "settings/units.h"
#include "uicommon/ui_device_caps.h"

#include <cstring>

namespace {

constexpr LONGLONG kTenthsMmPerInch = 254;
constexpr LONGLONG kHundredthsInchPerInch = 100;

// Flags: 1 when the setting has a description node.
constexpr ApiCapsFlag kPaperNodeFlags[] = {{42, 183}, {44, 187}, {48, 194}, {69, 383}, {280, 196}};
// Flags: 1 when the setting is usable.
constexpr ApiCapsFlag kPaperUsableFlags[] = {{43, 184},  {88, 386},  {94, 197}, {101, 679},
                                             {102, 680}, {117, 393}, {119, 394}};

// A model length in dots as tenths of a millimetre, within the custom-size
// range of its setting, that range also in tenths of a millimetre.
INT CustomLimit(SettingContext* ctx, DWORD slot, DWORD minSlot, DWORD maxSlot) {
    const DWORD minDots = StgCapsModelNumber(ctx, minSlot);
    const DWORD maxDots = StgCapsModelNumber(ctx, maxSlot);
    DWORD low = StgDotsToDisplay(kUnitTenthMm, minDots, 1200);
    DWORD high = StgDotsToDisplay(kUnitTenthMm, maxDots, 1200);
    // Rounded inward, as the custom-size range rounds.
    if (minDots > 0 && StgDisplayToDots(kUnitTenthMm, low, 1200) < minDots) {
        ++low;
    }
    if (high > 0 && StgDisplayToDots(kUnitTenthMm, high, 1200) > maxDots) {
        --high;
    }
    DWORD value = StgDotsToDisplay(kUnitTenthMm, StgCapsModelNumber(ctx, slot), 1200);
    value = value < low ? low : (value > high ? high : value);
    return static_cast<INT>(value > 0x7FFFFFFFu ? 0x7FFFFFFFu : value);
}

// A limit in tenths of a millimetre in the session's display unit, the unit
// of the paper records' width and length: on a machine showing inches, in
// hundredths of an inch rounded inward (a largest size down, a smallest up),
// so that every size within the limits is one the records take.
INT InDisplayUnit(SettingContext* ctx, INT tenths, bool largest) {
    if (StgIsMetricDisplay(ctx) || tenths <= 0) {
        return tenths;
    }
    const LONGLONG scaled = static_cast<LONGLONG>(tenths) * kHundredthsInchPerInch;
    return static_cast<INT>(largest ? scaled / kTenthsMmPerInch
                                    : (scaled + kTenthsMmPerInch - 1) / kTenthsMmPerInch);
}

// The largest or smallest custom size, computed in tenths of a millimetre
// within the custom-size range and answered in the session's display unit.
void CustomSize(SettingContext* ctx, bool largest, INT* width, INT* length) {
    *width = InDisplayUnit(
        ctx,
        CustomLimit(ctx, largest ? kModelSlotCustomWidthMax : kModelSlotCustomWidthMin,
                    kModelSlotCustomWidthMin, kModelSlotCustomWidthMax),
        largest);
    *length = InDisplayUnit(
        ctx,
        CustomLimit(ctx, largest ? kModelSlotCustomLengthMax : kModelSlotCustomLengthMin,
                    kModelSlotCustomLengthMin, kModelSlotCustomLengthMax),
        largest);
}

} // namespace

INT ApiCapsPaper(SettingContext* ctx, DWORD item, void* buffer) {
    auto* values = static_cast<DWORD*>(buffer);
    auto* names = static_cast<char*>(buffer);
    for (const ApiCapsFlag& row : kPaperNodeFlags) {
        if (row.caps == item) {
            return ApiHasItemNode(ctx, nullptr, row.setting) ? 1 : 0;
        }
    }
    for (const ApiCapsFlag& row : kPaperUsableFlags) {
        if (row.caps == item) {
            return ApiIsItemUsable(ctx, row.setting) ? 1 : 0;
        }
    }
    switch (item) {
    case 2:
        return ApiListAllowedCapsValues(ctx, item, values, ItemId(SettingItem::dmDefaultSource));
    case 3:
        return ApiNamesForAllowedValues(ctx, item, names, ItemId(SettingItem::dmDefaultSource), 24,
                                        StgGetBins, StgGetBinNames);
    case 4:
        return ApiListAllowedCapsValues(ctx, item, values, ItemId(SettingItem::zdmMediaType));
    case 5:
        return ApiNamesForAllowedValues(ctx, item, names, ItemId(SettingItem::zdmMediaType), 64,
                                        ApiListValues, ApiListAllValueTexts);
    case 127:
        return ApiNamesForAllowedValues(ctx, item, names, ItemId(SettingItem::zdmMediaType), 260,
                                        ApiListValues, ApiListAllValueTexts);
    case 6:
        return ApiListAllowedCapsValues(ctx, item, values, ItemId(SettingItem::zdmOutputTrayID));
    case 7:
        return ApiNamesForAllowedValues(ctx, item, names, ItemId(SettingItem::zdmOutputTrayID), 64,
                                        ApiListValues, ApiListAllValueTexts);
    case 9:
        return StgGetLandscapeAngle(ctx) != 0 ? 1 : 0;
    case 10:
        return ApiWidenList(ctx, item, values, ItemId(SettingItem::dmPaperSize), StgGetPaperIds);
    case 11:
        return ApiNamesToAnsiSlots(ctx, item, names, 64, ItemId(SettingItem::dmPaperSize),
                                   StgGetPaperNames);
    case 12:
        return StgGetPaperSizes(ctx, static_cast<INT*>(buffer), ItemId(SettingItem::dmPaperSize));
    case 13:
    case 14:
    case 124:
    case 125: {
        INT width = 0, length = 0;
        CustomSize(ctx, item == 13 || item == 124, &width, &length);
        if (item == 124 || item == 125) {
            if (buffer != nullptr) {
                const INT pair[2] = {width, length};
                std::memcpy(buffer, pair, sizeof pair);
            }
            return 1;
        }
        const WORD pair[2] = {static_cast<WORD>(width), static_cast<WORD>(length)};
        if (buffer != nullptr) {
            std::memcpy(buffer, pair, sizeof pair);
        }
        return static_cast<INT>(static_cast<DWORD>(pair[1]) << 16 | pair[0]);
    }
    case 15:
        return ApiListAllowedCapsValues(ctx, item, values, ItemId(SettingItem::zdmOutPaperSize));
    case 16:
        // The paper lists of the device capabilities cover the paper size
        // only; for the output size the ids and names are those of every
        // option of its single-choice node.
        return ApiNamesForAllowedValues(ctx, item, names, ItemId(SettingItem::zdmOutPaperSize), 64,
                                        ApiListValues, ApiListAllValueTexts);
    case 17:
        return ApiGetMaxCopies(ctx);
    case 47:
        return ApiListPublicValues(ctx, values, ItemId(SettingItem::zdmExtPrintArea));
    default:
        return 0;
    }
}
