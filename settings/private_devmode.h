// The driver's device mode: the public DEVMODEW (220 bytes) followed by the
// 1016-byte private part, 1236 bytes in all.  It is also area 1 of every
// settings block.  This file gives the layout of the private part, the stamp
// that makes a block usable, the identity tests of a foreign device mode,
// the version relation (the step-wise conversion of an older private part
// is the description's: description/devmode_convert.h), and the copies
// behind device-mode conversion and the merge.
#pragma once

#include "platform/kernel/types.h"
#include "settings/item_ids.h"
#include "settings/setting_context.h"
#include "settings/settings_block.h"

#include <cstddef>

// Modes of device-mode conversion.
#ifndef CDM_CONVERT
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
#endif

// ---------------------------------------------------------------------------
// Layout of the private part.  Offsets are counted from the start of the
// device mode; every multi-byte number is little-endian and most are not
// aligned, so the code reads them byte-wise.  The struct documents the
// layout and is pinned by the tests; it is never read through a pointer.
#pragma pack(push, 1)
struct PrivateDevmode {
    char signature[4];      // "ZELP"
    BYTE workStack[4];      // u32 zdmWorkStack (item 704)
    char iniFileName[16];   // zdmIniFileName (item 697), ANSI
    char cdcVersion[16];    // zdmiCDCVerStr (item 698), ANSI
    char zpjlVersion[16];   // zdmiZPJLVerStr (item 699), ANSI
    char commonMark[8];     // zdmZcomMark (item 700): "ZCOMMON" or empty
    BYTE commonVersion;     // zdmZcomVersion (item 701)
    BYTE commonMember[32];  // zdmZcomMember (item 702)
    BYTE commonCaps[32];    // zdmZcomCaps (item 703)
    BYTE tag[4];            // u32 0x76697270 ("priv")
    BYTE privateSize[4];    // u32 1016
    BYTE version[4];        // u32 major * 100 + minor
    BYTE areaOffsets[3][2]; // u16 0, 1236, 6500
    BYTE reserved1;         // 0
    BYTE itemStorage[820];  // items 35 to 696
    BYTE reserved2[30];     // 0
    BYTE environment[18];   // items 705 to 722, one byte each
};
#pragma pack(pop)
static_assert(sizeof(PrivateDevmode) == StgPrivateDevmodeSize);

constexpr DWORD kDevmodeSignatureOffset = 220;
constexpr DWORD kDevmodeWorkStackOffset = 224;
constexpr DWORD kDevmodeIniNameOffset = 228;
constexpr DWORD kDevmodeCdcVersionOffset = 244;
constexpr DWORD kDevmodeZpjlVersionOffset = 260;
constexpr DWORD kDevmodeCommonMarkOffset = 276;
constexpr DWORD kDevmodeCommonVersionOffset = 284;
constexpr DWORD kDevmodeCommonMemberOffset = 285;
constexpr DWORD kDevmodeCommonCapsOffset = 317;
constexpr DWORD kDevmodeReserved1Offset = 367;
constexpr DWORD kDevmodeItemStorageOffset = 368;
constexpr DWORD kDevmodeReserved2Offset = 1188;
constexpr DWORD kDevmodeEnvironmentOffset = 1218;
// kDevmodeTagOffset, kDevmodePrivSizeOffset, kDevmodeVersionOffset and the
// area offset words are in settings_block.h.

// The same fields counted from the start of the private part, for a device
// mode whose public part has another size.
constexpr DWORD kPrivateVersionOffset = kDevmodeVersionOffset - StgPublicDevmodeSize; // 137
constexpr DWORD kPrivateAreaWordsOffset = kArea1OffsetWord - StgPublicDevmodeSize;    // 141

// Values of the stamp.
constexpr char kDevmodeSignature[] = "ZELP";
constexpr DWORD kDevmodeTag = 0x76697270;
// Model-record slots the stamp and the tests read.
constexpr DWORD kModelSlotDevmodeTag = 33;
constexpr DWORD kModelSlotDevmodeVersion = 35;
constexpr DWORD kModelSlotModelCode = 36;

// Header words of a device mode and the public sizes by platform release.
constexpr DWORD kDevmodeSpecVersionOffset = 64;
constexpr DWORD kDevmodeDriverVersionOffset = 66;
constexpr DWORD kDevmodeDriverExtraOffset = 70;
constexpr DWORD kDevmodeHeaderEnd = 72; // the four header words end here
constexpr WORD kPublicSize351 = 188;
constexpr WORD kPublicSize400 = 212;
constexpr WORD kSpecVersion351 = 0x320;
constexpr WORD kSpecVersion400 = 0x400;
constexpr WORD kSpecVersion401 = 0x401;
constexpr WORD kDriverVersion351 = 0x350;
constexpr LONG kConvert351Size = kPublicSize351 + StgPrivateDevmodeSize; // 1204

// The setting that tells the conversion rules which version step runs.
constexpr SettingItem kItemConvertVersion = SettingItem::wdmConvertVersion;

// ---------------------------------------------------------------------------
// Stamps.
// Writes the signature, zdmWorkStack 0, the tag (slot 33), the private size
// 1016, the version (slot 35) and the three area offsets into the block,
// from the context's model record (the template's when the context has none).
void StgStampPrivateDevmode(SettingsBlock* block, SettingContext* ctx);
// Writes the area offsets 0, 1236 and 6500 into a driver device mode; the
// caller guarantees a buffer of at least 1236 bytes (a settings block or a
// working copy).
void StgStampAreaOffsets(void* devmode);

// ---------------------------------------------------------------------------
// Device modes from callers.  Every function below that reads a device mode
// is given the bytes its caller holds of it.  It reads the four header words
// only when those bytes cover them, and nothing beyond dmSize +
// dmDriverExtra, which must lie within the bytes held; a device mode whose
// public part does not even cover its header words (dmSize under 72) or
// whose sizes claim more than is held cannot be what it claims and is
// treated like a missing one.
// The one check of a device mode's sizes against the bytes held of it, for
// every road that takes one (the interface entry points, the settings
// interface, the merge, and the host reading a device mode from a file).
enum class DevmodeSizeFault : BYTE {
    None,           // dmSize + dmDriverExtra bytes, all held
    HeaderCut,      // fewer bytes held than the four header words need (72)
    PublicTooSmall, // dmSize under 72: the public part misses its own header
    ClaimsMore,     // dmSize + dmDriverExtra more than the bytes held
};
struct DevmodeSizeCheck {
    DevmodeSizeFault fault = DevmodeSizeFault::HeaderCut;
    DWORD publicSize = 0;  // dmSize, when the header words are held
    DWORD driverExtra = 0; // dmDriverExtra, likewise
    DWORD claimed = 0;     // dmSize + dmDriverExtra
};
DevmodeSizeCheck StgCheckDevmodeSizes(const void* devmode, std::size_t held);
// dmSize + dmDriverExtra of a device mode that is what it claims within the
// bytes held, else 0.
DWORD StgDevmodeBytes(const void* devmode, std::size_t held);
// The bytes a caller's device mode claims by its own header words, 0 for a
// missing one: what an entry point taking a pointer alone may read of it.
std::size_t StgClaimedDevmodeBytes(const void* devmode);
// The most bytes a device mode can claim (both size words at their top).
constexpr std::size_t kLargestDevmodeBytes = 0xFFFF * 2;

// 1 when the area offset words of a driver device mode are 0, 1236 and
// 6500: only such a block may be used for item addressing.  0 for a device
// mode too short to hold them.
BOOL StgHasAreaOffsets(const void* devmode, std::size_t held);

// Identity tests against the static model record of the context template;
// a missing device mode, or one whose sizes do not cover the fields read
// (the tag, private size and version at 349 to 360, the model code at 368,
// the variant at 811), gives 0.  All three need the tag, the model code and
// the model variant; Exact also the private size and the version,
// SameLayout the private size.  The context argument is not used: every
// caller is judged against the same static model.
BOOL StgIsDevmodeExact(const void* devmode, std::size_t held, SettingContext* ctx = nullptr);
BOOL StgIsDevmodeSameLayout(const void* devmode, std::size_t held, SettingContext* ctx = nullptr);
BOOL StgIsDevmodeSameModel(const void* devmode, std::size_t held, SettingContext* ctx = nullptr);
// The common core of the three, against any model record.
BOOL StgMatchDevmodeIdentity(const void* devmode, std::size_t held, const ModelSlot* model,
                             BOOL checkSize, BOOL checkVersion);

// Version relations: 0 usable unchanged, 1 older and convertible,
// 2 incompatible.
INT StgCompareVersionNumbers(DWORD stored, DWORD current);
// The relation of the private version of a device mode (at dmSize + 137) to
// the static model's version: -1 for a missing device mode; 2 when
// dmDriverExtra is too small to hold the version field.
INT StgCompareDevmodeVersion(const void* devmode, std::size_t held);

// The private version a device mode holds; false when its dmDriverExtra is
// too small to hold the version field.
bool StgReadPrivateVersion(const void* devmode, DWORD* version);
// The device-mode version of the context's model (the template's without a
// context or model).
DWORD StgModelDevmodeVersion(SettingContext* ctx);

// ---------------------------------------------------------------------------
// Copies.  Every device mode is read and written only within the sizes its
// own header words give, and those within the bytes held.
// dmSpecVersion implied by dmSize (188, 212, 220), else the stored one; 0
// for a missing device mode.
WORD StgDevmodeSpecVersion(const void* devmode, std::size_t held);
// Copies the public and private parts within the destination's sizes; the
// destination keeps its header words.  Bytes copied, or -1.
INT StgCopyDevmode(const void* source, std::size_t sourceHeld, void* destination,
                   std::size_t destinationHeld);
// The copy of a caller's device mode into the merge's working copy: the
// private part only from a device mode of this driver version and private
// size (else -1 with the public part copied).
INT StgCopyInputDevmode(const void* source, std::size_t sourceHeld, void* destination,
                        std::size_t destinationHeld);
// Copies source into destination, limited by the smaller sizes of source
// and reference; without a reference the source's bytes unchanged.  1 when
// anything was copied, else 0: a missing source or reference that is not
// what it claims, or a source (without a reference) or limited sizes (with
// one) that the destination's bytes cannot hold, copy nothing.  -1 without
// a destination.
INT StgCopyDevmodeLimited(const void* source, std::size_t sourceHeld, const void* reference,
                          std::size_t referenceHeld, void* destination,
                          std::size_t destinationHeld);
// The driver-independent core of device-mode conversion: 1 done, 2 left to
// the caller (mode CDM_DRIVER_DEFAULT: build the defaults into output; any
// unknown mode), 0 failed with the thread's last error set.  The input is
// read within inputHeld bytes; *neededBytes passed in is the size of the
// output buffer, which is read and written only within it (an output whose
// header words lie beyond it is ERROR_INVALID_PARAMETER in mode 1).
INT StgConvertDevmode(const WCHAR* printerName, const void* input, std::size_t inputHeld,
                      void* output, LONG* neededBytes, DWORD mode);
