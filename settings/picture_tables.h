// The interface's static picture tables: sizes of owner-drawn control
// images, the placement of bitmaps in composed pictures, and the clickable
// tray areas of the printer picture (generated from settings/data/).
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

// One row of the measure table; control id 0 ends it.
struct ControlImageSize {
    std::uint16_t controlId;
    std::int16_t width;
    std::int16_t height;
};
static_assert(sizeof(ControlImageSize) == 6);

// One row of the placement table (24 bytes); bitmap id 0 ends it.  Kind 3
// makes `colour` the picture's back colour.
struct BitmapPlacementRecord {
    std::uint16_t bitmapId;
    std::uint16_t underlayId;
    std::int16_t x;
    std::int16_t y;
    std::uint32_t flags;
    std::int16_t width;
    std::int16_t height;
    std::uint32_t kind;
    std::uint32_t colour;
};
static_assert(sizeof(BitmapPlacementRecord) == 24);

// A shift of a hot-spot area while an item's option is 1; item 0 ends a list
// (only the low 16 bits of the item are used).
struct HotSpotShift {
    std::uint32_t item;
    std::int32_t dx;
    std::int32_t dy;
};

// A clickable area of the printer picture; value 0 ends a table.
struct HotSpotRecord {
    std::uint32_t modelCode; // not read
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    std::uint16_t gateItem;  // 0, or an item whose option must be 1
    std::uint16_t value;     // reported for the area
    std::uint32_t extraItem; // 0, or an item whose option must equal extraValue
    std::uint32_t extraValue;
    const HotSpotShift* shifts; // null, or a list ended by item 0
};

const ControlImageSize* StgGetControlImageSizes();
const BitmapPlacementRecord* StgGetBitmapPlacementTable();
// The same tables for every model code.
const HotSpotRecord* StgGetSourceTrayHotspots(DWORD model);
const HotSpotRecord* StgGetOutputTrayHotspots(DWORD model);
