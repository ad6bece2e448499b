// The settings block: the value store of a context.  Three storage areas in
// one contiguous allocation; area 1 is the driver's device mode (the public
// DEVMODEW followed by the private part).  Where each area starts is read
// from u16 words inside the device mode's private header.
#pragma once

#include "platform/kernel/types.h"

constexpr DWORD StgPublicDevmodeSize = 220;
constexpr DWORD StgPrivateDevmodeSize = 1016;
constexpr DWORD StgDevmodeSize = 1236;
constexpr DWORD StgArea2Size = 5264;
constexpr DWORD StgArea3Size = 3576;
constexpr DWORD StgSettingsBlockSize = 10076;
static_assert(StgDevmodeSize + StgArea2Size + StgArea3Size == StgSettingsBlockSize);
static_assert(StgPublicDevmodeSize + StgPrivateDevmodeSize == StgDevmodeSize);

// Device-mode offsets of the private header fields that address the block.
constexpr DWORD kDevmodeSizeOffset = 68;      // dmSize (u16)
constexpr DWORD kDevmodeTagOffset = 349;      // u32 private tag
constexpr DWORD kDevmodePrivSizeOffset = 353; // u32 private size
constexpr DWORD kDevmodeVersionOffset = 357;  // u32 private version
constexpr DWORD kArea1OffsetWord = 361;       // u16 start of area 1
constexpr DWORD kArea2OffsetWord = 363;       // u16 start of area 2
constexpr DWORD kArea3OffsetWord = 365;       // u16 start of area 3

// The area starts of a stamped block.
constexpr WORD kArea1Start = 0;
constexpr WORD kArea2Start = StgDevmodeSize;
constexpr WORD kArea3Start = StgDevmodeSize + StgArea2Size;

struct SettingsBlock {
    BYTE bytes[StgSettingsBlockSize];
};
static_assert(sizeof(SettingsBlock) == StgSettingsBlockSize);

inline WORD StgReadU16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD StgReadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline void StgWriteU16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void StgWriteU32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>(v >> (8 * i));
    }
}

// The area's start as the block's own offset word gives it (area 1 to 3).
inline WORD StgAreaStart(const SettingsBlock* block, DWORD area) {
    return StgReadU16(block->bytes + kArea1OffsetWord + 2 * (area - 1));
}

// Address of bytes [offset, offset + length) of an area, or null when the
// area's offset word sends them outside the block: a foreign or corrupt
// block never reaches memory beyond its 10,076 bytes.
inline BYTE* StgAreaBytes(SettingsBlock* block, DWORD area, DWORD offset, DWORD length) {
    if (block == nullptr || area < 1 || area > 3) {
        return nullptr;
    }
    const DWORD start = StgAreaStart(block, area);
    if (static_cast<DWORD64>(start) + offset + length > StgSettingsBlockSize) {
        return nullptr;
    }
    return block->bytes + start + offset;
}
