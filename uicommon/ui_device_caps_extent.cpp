// The paper extents, the custom-size range and the small capability answers.
#include "uicommon/ui_device_caps.h"

#include "description/paper_geometry.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/private_fields.h"
#include "settings/units.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr SHORT kMonochrome = 1;

} // namespace

DWORD StgCapsModelNumber(SettingContext* ctx, DWORD slot) {
    const ModelSlot* model = StgModelSlots(ctx != nullptr ? ctx : StgGetContextTemplate());
    return model != nullptr && slot < kModelSlotCount ? static_cast<DWORD>(model[slot].number) : 0;
}

DWORD StgGetLandscapeAngle(SettingContext* ctx) {
    return StgCapsModelNumber(ctx, kModelSlotLandscapeAngle);
}

BOOL StgGetCustomRange(SettingContext* ctx, DWORD item, LONG* minimum, LONG* maximum) {
    DWORD low = 0;
    DWORD high = 0;
    if (item == ItemId(kCapsCustomWidthItem)) {
        low = kModelSlotCustomWidthMin;
        high = kModelSlotCustomWidthMax;
    } else if (item == ItemId(kCapsCustomLengthItem)) {
        low = kModelSlotCustomLengthMin;
        high = kModelSlotCustomLengthMax;
    } else {
        return FALSE;
    }
    // Conversions by value only: the range never reads or writes the items.
    StgDotsRangeToDisplay(ctx, static_cast<LONG>(StgCapsModelNumber(ctx, low)),
                          static_cast<LONG>(StgCapsModelNumber(ctx, high)), minimum, maximum);
    return TRUE;
}

DWORD StgGetPaperExtent(SettingContext* ctx, WORD* out, DWORD code) {
    const bool smallest = code == kCapsMinExtent;
    auto extent = [&](DWORD minSlot, DWORD maxSlot, SettingItem rangeItem) {
        auto value = static_cast<LONG>(StgDotsToDisplay(
            kUnitTenthMm, StgCapsModelNumber(ctx, smallest ? minSlot : maxSlot), 1200));
        LONG low = 0;
        LONG high = 0;
        if (StgGetCustomRange(ctx, ItemId(rangeItem), &low, &high)) {
            value = value < low ? low : (value > high ? high : value);
        }
        return static_cast<WORD>(value);
    };
    const WORD width =
        extent(kModelSlotCustomWidthMin, kModelSlotCustomWidthMax, kCapsCustomWidthItem);
    const WORD length =
        extent(kModelSlotCustomLengthMin, kModelSlotCustomLengthMax, kCapsCustomLengthItem);
    if (out != nullptr) {
        out[0] = width;
        out[1] = length;
    }
    return static_cast<DWORD>(length) << 16 | width;
}

BOOL StgTestBit(DWORD value, DWORD n) {
    return n < 8 && ((value & 0xFF) >> n & 1) != 0 ? TRUE : FALSE;
}

BOOL StgIsColorDevice(DWORD flags, const void* devmode) {
    if (devmode == nullptr) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(devmode);
    if (!StgTestBit(bytes[kMachineTypeOffset], 0)) {
        return FALSE;
    }
    SHORT color = 0;
    std::memcpy(&color, bytes + offsetof(DEVMODEW, dmColor), sizeof color);
    return StgTestBit(flags, 0) && color == kMonochrome ? FALSE : TRUE;
}

BOOL StgHasDuplexSourceOption(SettingContext* ctx) {
    return StgGetItem(ctx, SettingItem::zdmSourceOptionTypeDuplex) != 0 ? TRUE : FALSE;
}
