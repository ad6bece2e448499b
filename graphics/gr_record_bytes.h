// Little-endian stores into record bytes, shared by the record writers.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <bit>
#include <cstring>

inline void GrPut16(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}
inline void GrPut32(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}
// count 16-bit values one after another (a plain copy on little-endian hosts).
template <typename T> inline void GrPut16Array(BYTE* at, const T* values, DWORD count) {
    static_assert(sizeof(T) == 2);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, values, static_cast<SIZE_T>(count) * 2);
    } else {
        for (DWORD i = 0; i < count; ++i, at += 2) {
            GrPut16(at, static_cast<WORD>(values[i]));
        }
    }
}
// Three colour bytes: the low three bytes of value, least significant first.
inline void GrPutColour(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
}
inline void GrPutRect(BYTE* at, const RECTL& r) {
    GrPut32(at, static_cast<DWORD>(r.left));
    GrPut32(at + 4, static_cast<DWORD>(r.top));
    GrPut32(at + 8, static_cast<DWORD>(r.right));
    GrPut32(at + 12, static_cast<DWORD>(r.bottom));
}
// n rounded up to a multiple of 4.
constexpr DWORD GrRound4(DWORD n) {
    return (n + 3) & ~3u;
}
