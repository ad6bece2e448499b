// Direct accessors of the private device-mode fields: the environment
// bytes at the end of the private part (items 705 to 722) and a few words
// that are read or copied whole.  They address the bytes without the item
// lookup and write no change mark.  The context flavour works on the
// context's settings block; the "Of" flavour on a device mode given by
// pointer, which must hold the full 1236 bytes of the driver's device mode.
#pragma once

#include "settings/setting_context.h"

// The environment bytes, each named by its device-mode offset.
enum class EnvField : DWORD {
    MGInstalled = 1218,
    CallSrc,
    OSKind,
    BatchInst,
    PrintLog,
    BiDirect,
    NoPermission,
    PresentUIMode,
    BidiSupport,
    ServerClientMode,
    UserCodeFIX,
    UserCodeGet,
    WSInstalled,
    PropertyType,
    UserCodeDLL,
    TSE,
    Admin,
    BidiFunc,
};
constexpr DWORD EnvOffset(EnvField field) {
    return static_cast<DWORD>(field);
}
// The values of EnvField::OSKind.
constexpr DWORD kEnvOSKindLegacy = 1; // before NT 5
constexpr DWORD kEnvOSKindNT5 = 2;    // NT 5 or later

// Device-mode offsets of the other fields.
constexpr DWORD kMachineIdOffset = 368;
constexpr DWORD kNupPostKindOffset = 446;
constexpr DWORD kQualityFuncOffset = 576;
constexpr DWORD kMachineTypeOffset = 810;
constexpr DWORD kDriverTypeOffset = 811;
constexpr DWORD kFrontFuncOffset = 852;
constexpr DWORD kHidden2FuncOffset = 896;
constexpr DWORD kSupportFunc2Offset = 1020;
constexpr DWORD kLockPrnMethodOffset = 1178;
constexpr DWORD kColorOffset = 92;

// Environment bytes, on the context's settings block or on a device mode
// given by pointer.  A put stores the low 8 bits of its argument; a get of
// a null context or device mode reads 0, a put to one writes nothing.
void StgPutEnv(SettingContext* ctx, EnvField field, DWORD value);
BYTE StgGetEnv(SettingContext* ctx, EnvField field);
void StgPutEnvOf(void* devmode, EnvField field, DWORD value);
BYTE StgGetEnvOf(const void* devmode, EnvField field);

// Other device-mode fields (unaligned little-endian reads) at the fixed
// offsets of this driver's layout: the caller guarantees a device mode that
// holds the field read (a 1236-byte working copy or settings block, or one
// whose sizes the identity tests have checked).
DWORD StgGetDevmodeTag(const void* devmode);
DWORD StgGetDevmodePrivateSize(const void* devmode);
DWORD StgGetDevmodeVersion(const void* devmode);
BYTE StgGetMachineIdOf(const void* devmode);
BYTE StgGetDriverTypeOf(const void* devmode);
BYTE StgGetMachineTypeBits(const void* devmode);
BYTE StgGetNupPostKindOf(const void* devmode);
INT StgGetColorOf(const void* devmode); // dmColor, sign-extended
void StgPutFrontFuncOf(void* devmode, DWORD value);
DWORD StgGetFrontFuncOf(const void* devmode);
void StgPutQualityFuncOf(void* devmode, DWORD value);
WORD StgGetQualityFuncOf(const void* devmode);
void StgPutHidden2FuncOf(void* devmode, DWORD value);
DWORD StgGetHidden2FuncOf(const void* devmode);
void StgPutLockPrnMethodOf(void* devmode, DWORD value);
BYTE StgGetLockPrnMethodOf(const void* devmode);
// Bit 0 (job complete) and bit 1 (job error) of the word at 1020, each from
// the same bit of the argument.
void StgPutJobCompleteBitOf(void* devmode, DWORD value);
void StgPutJobErrorBitOf(void* devmode, DWORD value);
DWORD StgGetSupportFunc2Of(const void* devmode);

// Resolution and quality items, through the item accessors (writes mark the
// items changed).
LONG_PTR StgGetPrintQuality(SettingContext* ctx);
LONG_PTR StgGetDstResolutionW(SettingContext* ctx);
LONG_PTR StgGetDstResolutionH(SettingContext* ctx);
void StgSetPrintQuality(SettingContext* ctx, LONG_PTR value);
void StgSetYResolution(SettingContext* ctx, LONG_PTR value);
void StgSetDstResolutionW(SettingContext* ctx, LONG_PTR value);
void StgSetDstResolutionH(SettingContext* ctx, LONG_PTR value);
// No resolution is forced by a lock in this build: 0.
LONG_PTR StgGetForcedResolution(SettingContext* ctx);
