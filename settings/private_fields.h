// Direct accessors of the private device-mode fields: the environment
// bytes at the end of the private part (items 705 to 722) and a few words
// that are read or copied whole.  They address the bytes without the item
// lookup and write no change mark.  The context flavour works on the
// context's settings block; the "Of" flavour on a device mode given by
// pointer, which must hold the full 1236 bytes of the driver's device mode.
#pragma once

#include "settings/setting_context.h"

// Device-mode offsets of the fields.
constexpr DWORD kEnvMGInstalledOffset = 1218;
constexpr DWORD kEnvCallSrcOffset = 1219;
constexpr DWORD kEnvOSKindOffset = 1220;
constexpr DWORD kEnvBatchInstOffset = 1221;
constexpr DWORD kEnvPrintLogOffset = 1222;
constexpr DWORD kEnvBiDirectOffset = 1223;
constexpr DWORD kEnvNoPermissionOffset = 1224;
constexpr DWORD kEnvPresentUIModeOffset = 1225;
constexpr DWORD kEnvBidiSupportOffset = 1226;
constexpr DWORD kEnvServerClientModeOffset = 1227;
constexpr DWORD kEnvUserCodeFIXOffset = 1228;
constexpr DWORD kEnvUserCodeGetOffset = 1229;
constexpr DWORD kEnvWSInstalledOffset = 1230;
constexpr DWORD kEnvPropertyTypeOffset = 1231;
constexpr DWORD kEnvUserCodeDLLOffset = 1232;
constexpr DWORD kEnvTSEOffset = 1233;
constexpr DWORD kEnvAdminOffset = 1234;
constexpr DWORD kEnvBidiFuncOffset = 1235;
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

// Environment bytes.  A put stores the low 8 bits of its argument.
void StgPutMGInstalled(SettingContext* ctx, DWORD value);
void StgPutCallSrc(SettingContext* ctx, DWORD value);
BYTE StgGetCallSrc(SettingContext* ctx);
void StgPutCallSrcOf(void* devmode, DWORD value);
BYTE StgGetCallSrcOf(const void* devmode);
void StgPutOSKind(SettingContext* ctx, DWORD value);
BYTE StgGetOSKind(SettingContext* ctx);
void StgPutOSKindOf(void* devmode, DWORD value);
BYTE StgGetOSKindOf(const void* devmode);
void StgPutBatchInst(SettingContext* ctx, DWORD value);
void StgPutBatchInstOf(void* devmode, DWORD value);
BYTE StgGetBatchInstOf(const void* devmode);
void StgPutPrintLog(SettingContext* ctx, DWORD value);
BYTE StgGetPrintLog(SettingContext* ctx);
void StgPutPrintLogOf(void* devmode, DWORD value);
BYTE StgGetPrintLogOf(const void* devmode);
void StgPutBiDirect(SettingContext* ctx, DWORD value);
BYTE StgGetBiDirect(SettingContext* ctx);
void StgPutBiDirectOf(void* devmode, DWORD value);
BYTE StgGetBiDirectOf(const void* devmode);
void StgPutNoPermission(SettingContext* ctx, DWORD value);
BYTE StgGetNoPermission(SettingContext* ctx);
void StgPutNoPermissionOf(void* devmode, DWORD value);
BYTE StgGetNoPermissionOf(const void* devmode);
void StgPutPresentUIMode(SettingContext* ctx, DWORD value);
BYTE StgGetPresentUIMode(SettingContext* ctx);
void StgPutBidiSupport(SettingContext* ctx, DWORD value);
void StgPutServerClientMode(SettingContext* ctx, DWORD value);
BYTE StgGetServerClientMode(SettingContext* ctx);
void StgPutServerClientModeOf(void* devmode, DWORD value);
BYTE StgGetServerClientModeOf(const void* devmode);
void StgPutUserCodeFIX(SettingContext* ctx, DWORD value);
void StgPutUserCodeGet(SettingContext* ctx, DWORD value);
BYTE StgGetUserCodeGet(SettingContext* ctx);
void StgPutWSInstalled(SettingContext* ctx, DWORD value);
void StgPutPropertyType(SettingContext* ctx, DWORD value);
void StgPutPropertyTypeOf(void* devmode, DWORD value);
BYTE StgGetPropertyTypeOf(const void* devmode);
void StgPutUserCodeDLL(SettingContext* ctx, DWORD value);
void StgPutTSE(SettingContext* ctx, DWORD value);
BYTE StgGetTSE(SettingContext* ctx);
void StgPutTSEOf(void* devmode, DWORD value);
BYTE StgGetTSEOf(const void* devmode);
void StgPutAdmin(SettingContext* ctx, DWORD value);
BYTE StgGetAdmin(SettingContext* ctx);
void StgPutAdminOf(void* devmode, DWORD value);
BYTE StgGetAdminOf(const void* devmode);
void StgPutBidiFunc(SettingContext* ctx, DWORD value);
BYTE StgGetBidiFunc(SettingContext* ctx);
void StgPutBidiFuncOf(void* devmode, DWORD value);
BYTE StgGetBidiFuncOf(const void* devmode);

// One-line setters on the context.
void StgSetCallSrcOff(SettingContext* ctx);
void StgSetCallSrcOn(SettingContext* ctx);
void StgSetBatchInstOff(SettingContext* ctx);
void StgSetBatchInstOn(SettingContext* ctx);
void StgSetPrintLogOff(SettingContext* ctx);
void StgSetPrintLogOn(SettingContext* ctx);
void StgSetBiDirectOff(SettingContext* ctx);
void StgSetBiDirectOn(SettingContext* ctx);
void StgSetNoPermissionOff(SettingContext* ctx);
void StgSetNoPermissionOn(SettingContext* ctx);
void StgSetPresentUIModeOff(SettingContext* ctx);
void StgSetPresentUIModeOn(SettingContext* ctx);
void StgSetBidiSupportOff(SettingContext* ctx);
void StgSetBidiSupportOn(SettingContext* ctx);
void StgSetServerClientModeOff(SettingContext* ctx);
void StgSetServerClientModeOn(SettingContext* ctx);
void StgSetUserCodeFIXOff(SettingContext* ctx);
void StgSetUserCodeFIXOn(SettingContext* ctx);
void StgSetUserCodeGetOff(SettingContext* ctx);
void StgSetUserCodeGetOn(SettingContext* ctx);
void StgSetWSInstalledOff(SettingContext* ctx);
void StgSetWSInstalledOn(SettingContext* ctx);
void StgSetMGInstalledOff(SettingContext* ctx);
void StgSetMGInstalledOn(SettingContext* ctx);
void StgSetPropertyTypeOff(SettingContext* ctx);
void StgSetPropertyTypeOn(SettingContext* ctx);
void StgSetUserCodeDLLOff(SettingContext* ctx);
void StgSetUserCodeDLLOn(SettingContext* ctx);
void StgSetOSKindLegacy(SettingContext* ctx); // 1: before NT 5
void StgSetOSKindNT5(SettingContext* ctx);    // 2: NT 5 or later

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
