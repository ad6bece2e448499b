// Little-endian stores into record bytes, shared by the record writers.
#pragma once

#include "platform/gdi_types.h"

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
