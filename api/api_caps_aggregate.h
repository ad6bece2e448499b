// The all-caps aggregate that ZELPDrvGetCaps builds for code 0x80000001 and
// frees for 0x80000002: a 1144-byte block at an address that fits the
// call's 32-bit answer, with the status bitmap at offset 0 and every
// capability at its fixed offset (lists as a u32 count and, at the next
// 8-byte boundary, a 64-bit pointer to the elements).
#pragma once

#include "api/api_item_tables.h"

constexpr std::size_t kApiAllCapsSize = 1144;

// The aggregate the 32-bit answer of a build addresses.
BYTE* ApiAllCapsFromAnswer(INT answer);

// The rows of the block, in the order it is filled.
enum class ApiAllCapsField : BYTE { kValue, kList, kPair16, kPair32 };
struct ApiAllCapsRow {
    WORD caps;
    WORD status;  // the status item whose availability asks the row
    BYTE version; // the lowest interface version that asks it
    ApiAllCapsField field;
    WORD offset;      // of the answer, the count or the pair
    WORD elementSize; // of a list's elements
};
const ApiAllCapsRow* ApiGetAllCapsRows(DWORD* count);
// A list's pointer: at the next 8-byte boundary after its count.
constexpr std::size_t ApiAllCapsPointerOffset(const ApiAllCapsRow& row) {
    return (row.offset + 4u + 7u) / 8u * 8u;
}
