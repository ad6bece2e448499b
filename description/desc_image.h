// The description image: a compiled description flattened into one block
// that holds offsets in place of pointers, so that the same bytes can be
// written to disk, read back by any process and turned into pointers again.
//
// Layout (all values little-endian, offsets counted from the image start):
// the header (DescImageHeader, 15,944 bytes); the rule area (Judge code,
// Item, Action, Transact, AlertAction and Alert entries, ExclusiveRecords);
// the node area (for each node its option data, its command affix and the
// node); the text and command area (command-string texts, the two DLL
// names, the five command trees, the two font lists).
//
// A tray's paper array is stored without padding, so records after it may
// lie at any even address.  Records of a loaded image are therefore never
// reached through typed pointers: the views below hold the record's address
// and read each field by value.  Texts are the exception that needs no
// care: ANSI texts have byte alignment, and UTF-16 texts, paper arrays and
// rule code are checked to lie at even addresses.
#pragma once

#include "description/desc_records.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstring>

struct DescParseState;

// ---------------------------------------------------------------------------
// Layout

inline constexpr DWORD kDscImageHeaderSize = 15944;
// The largest image this system writes or accepts (tagged offsets could
// reach 256 MB; descriptions compile to a few hundred kilobytes).
inline constexpr DWORD kDscImageMaxSize = 16u << 20;

// Header fields.
enum : DWORD {
    kDscHeaderFileVersion = 0, // 16 UTF-16 units: at most 14 characters and a NUL
    kDscHeaderImageSize = 32,  // u32
    kDscHeaderZero = 36,       // u32, 0
    kDscHeaderNodeList = 40,
    kDscHeaderSlotsLow = 48,    // ids 1 to 696: 40 + 8 id
    kDscHeaderSlotsHigh = 5616, // ids 10001 to 10434: 8 id - 74392
    kDscHeaderSlotsMid = 9088,  // ids 697 to 1542: 3512 + 8 id
    kDscHeaderUiResDllName = 15856,
    kDscHeaderExcDepDllName = 15864,
    kDscHeaderCommands = 15872, // five command trees: JobStart JobEnd DocReset PageStart PageEnd
    kDscHeaderDeviceFonts = 15912,
    kDscHeaderFontCartridges = 15920,
    kDscHeaderExclusiveList = 15928,
    kDscHeaderDeviceFontCount = 15936,
    kDscHeaderFontCartridgeCount = 15940,
};

static_assert(offsetof(DescImageHeader, fileVersion) == kDscHeaderFileVersion);
static_assert(offsetof(DescImageHeader, imageSize) == kDscHeaderImageSize);
static_assert(offsetof(DescImageHeader, nodeList) == kDscHeaderNodeList);
static_assert(offsetof(DescImageHeader, slotsLow) == kDscHeaderSlotsLow);
static_assert(offsetof(DescImageHeader, slotsHigh) == kDscHeaderSlotsHigh);
static_assert(offsetof(DescImageHeader, slotsMid) == kDscHeaderSlotsMid);
static_assert(offsetof(DescImageHeader, uiResDllName) == kDscHeaderUiResDllName);
static_assert(offsetof(DescImageHeader, excDepDllName) == kDscHeaderExcDepDllName);
static_assert(offsetof(DescImageHeader, commands) == kDscHeaderCommands);
static_assert(offsetof(DescImageHeader, deviceFonts) == kDscHeaderDeviceFonts);
static_assert(offsetof(DescImageHeader, fontCartridges) == kDscHeaderFontCartridges);
static_assert(offsetof(DescImageHeader, exclusiveList) == kDscHeaderExclusiveList);
static_assert(offsetof(DescImageHeader, deviceFontCount) == kDscHeaderDeviceFontCount);
static_assert(offsetof(DescImageHeader, fontCartridgeCount) == kDscHeaderFontCartridgeCount);
static_assert(sizeof(DescImageHeader) == kDscImageHeaderSize);

// Header offset of the slot of an item id, or 0 for ids without a slot.
inline constexpr DWORD DscSlotOffset(DWORD itemId) {
    if (itemId >= 1 && itemId <= 696)
        return 40 + 8 * itemId;
    if (itemId >= kItemSecondRunFirstId && itemId <= kItemLastId)
        return 8 * itemId - 74392;
    if (itemId >= 697 && itemId <= 1542)
        return 3512 + 8 * itemId;
    return 0;
}

// How a node's options field is laid out, from its type word without the
// Identity and TypeUnknown bits.  Types without a layout carry no options.
enum DscOptionLayout : int {
    kDscOptionsNone = 0,
    kDscOptionsList = 1,    // PickOne, PickMany: 24-byte option records
    kDscOptionsPaper = 2,   // PickPage: 40-byte paper options
    kDscOptionsTray = 3,    // PickSlot: 40-byte tray options
    kDscOptionsFonts = 4,   // FontTbl: 48-byte font-table options
    kDscOptionsBoolean = 5, // one 24-byte Boolean record
    kDscOptionsNumeric = 6, // one 24-byte Numeric record
    kDscOptionsString = 7,  // one 8-byte String record
};

inline DscOptionLayout DscOptionLayoutOf(WORD type) {
    switch (type & ~kDscTypeFlagBits) {
    case kDscTypePickOne:
    case kDscTypePickMany:
        return kDscOptionsList;
    case kDscTypePickPage:
        return kDscOptionsPaper;
    case kDscTypePickSlot:
        return kDscOptionsTray;
    case kDscTypeFontTbl:
        return kDscOptionsFonts;
    case kDscTypeBoolean:
        return kDscOptionsBoolean;
    case kDscTypeNumeric:
        return kDscOptionsNumeric;
    case kDscTypeString:
        return kDscOptionsString;
    default:
        return kDscOptionsNone;
    }
}

// Stored size of a text with its NUL, padded to a multiple of 8 bytes.
inline constexpr std::size_t DscPaddedAnsi(std::size_t length) {
    return (length + 8) & ~std::size_t{7};
}
inline constexpr std::size_t DscPaddedWide(std::size_t length) {
    return (2 * length + 9) & ~std::size_t{7};
}

// ---------------------------------------------------------------------------
// Building an image

// Bytes of the image of a parse state (header included), or 0 when it
// would exceed kDscImageMaxSize.
std::size_t DscImageSize(const DescParseState* state);

// Flattens the parse state into block (zeroed, at least DscImageSize bytes;
// the caller has stored the size in the state's header) and frees the
// state.  FALSE only when memory for the writer's own tables runs out; the
// state is freed then too.
BOOL DscFlattenImage(void* block, DescParseState* state);

// Sizes, allocates and flattens: the flattened (not yet relocated) image,
// or null without memory or when it would be too large.  Frees the state.
void* DscBuildImage(DescParseState* state, DWORD* size = nullptr);

// What a check of a flattened image found: the places of its reference
// fields and what they refer to.  Filled by DscCheckImage, used once by
// DscApplyRelocation, freed by DscFreeRelocationPlan.
struct DscRelocationPlan {
    DWORD* fields;     // field offset, target offset, field offset, ...
    std::size_t count; // pairs
    std::size_t capacity;
};

// Checks a flattened (not yet relocated) image of size bytes, as read from
// disk: the header, its size, every offset (inside the image, with room for
// its record, records not overlapping), every count, every text
// terminator, every list free of cycles, command trees within their
// nesting limit, and every piece of rule code well formed.  TRUE when the
// image may be relocated; the plan (optional) then lists its references.
// reason (optional) receives a constant text for a refused image.
BOOL DscCheckImage(const void* bytes, std::size_t size, DscRelocationPlan* plan,
                   const char** reason = nullptr);
// Turns the checked references into pointers, in place, and frees the plan.
void DscApplyRelocation(void* bytes, DscRelocationPlan* plan);
void DscFreeRelocationPlan(DscRelocationPlan* plan);

// Checks and relocates an image in place, in one walk.  FALSE when the check
// refuses it: the image is then left half relocated and only fit to be
// freed.  A relocated image must never be relocated again.
BOOL DscRelocateImage(void* image, const char** reason = nullptr);

// ---------------------------------------------------------------------------
// Reading a relocated image

// A relocated image: the header at its start, the records after it.
struct DescImage {
    alignas(8) BYTE header[kDscImageHeaderSize];
};

// Field readers that work at any address.
template <typename T> inline T DscLoad(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
    return value;
}
inline const BYTE* DscLoadRef(const void* record, std::size_t offset) {
    return reinterpret_cast<const BYTE*>(DscLoad<ULONG_PTR>(record, offset));
}
inline const char* DscLoadText(const void* record, std::size_t offset) {
    return reinterpret_cast<const char*>(DscLoadRef(record, offset));
}
// Rule code: RuleWords ending with the end word {3, 10}, or null.
inline const RuleWord* DscLoadCode(const void* record, std::size_t offset) {
    return reinterpret_cast<const RuleWord*>(DscLoadRef(record, offset));
}

// A record of a relocated image, by address; a null address is "none".
struct DscRecordView {
    const BYTE* at = nullptr;
    explicit operator bool() const { return at != nullptr; }
    bool operator==(const DscRecordView& other) const { return at == other.at; }
};

struct DscPageAreaView : DscRecordView {
    DscPageAreaView next() const { return {DscLoadRef(at, 0)}; }
    WORD resolution() const { return DscLoad<WORD>(at, 8); }
    WORD orientation() const { return DscLoad<WORD>(at, 10); }
    WORD conditionSymbol() const { return DscLoad<WORD>(at, 12); } // 0: none
    WORD conditionValue() const { return DscLoad<WORD>(at, 14); }
    INT left() const { return DscLoad<INT>(at, 16); }
    INT top() const { return DscLoad<INT>(at, 20); }
    INT width() const { return DscLoad<INT>(at, 24); }
    INT height() const { return DscLoad<INT>(at, 28); }
    INT extentX() const { return DscLoad<INT>(at, 32); }
    INT extentY() const { return DscLoad<INT>(at, 36); }
};

// One option of a list (PickOne, PickMany, PickPage, PickSlot, FontTbl).
// The paper, tray and font-table fields are valid only for the node types
// whose layout says so.
struct DscOptionView : DscRecordView {
    DscOptionView next() const { return {DscLoadRef(at, 0)}; }
    ULONGLONG value() const { return DscLoad<ULONGLONG>(at, 8); }
    const char* command() const { return DscLoadText(at, 16); } // or null
    // PickPage: size in 0.1 mm and the printable areas.
    INT paperWidth() const { return DscLoad<INT>(at, 24); }
    INT paperLength() const { return DscLoad<INT>(at, 28); }
    DscPageAreaView pageAreas() const { return {DscLoadRef(at, 32)}; }
    // PickSlot: the papers the tray holds.
    INT paperCount() const { return DscLoad<INT>(at, 24); }
    WORD paper(INT index) const { return DscLoad<WORD>(DscLoadRef(at, 32), 2 * index); }
    // FontTbl: pairs of TrueType face and device font (either may be null).
    INT pairCount() const { return DscLoad<INT>(at, 24); }
    const char* firstName(INT index) const { return DscLoadText(DscLoadRef(at, 32), 8 * index); }
    const char* secondName(INT index) const { return DscLoadText(DscLoadRef(at, 40), 8 * index); }
};

struct DscBooleanView : DscRecordView {
    LONGLONG defaultValue() const { return DscLoad<LONGLONG>(at, 0); }
    const char* onText() const { return DscLoadText(at, 8); }
    const char* offText() const { return DscLoadText(at, 16); }
};

struct DscOptionRuleView : DscRecordView {
    DscOptionRuleView next() const { return {DscLoadRef(at, 0)}; }
    const RuleWord* constraint() const { return DscLoadCode(at, 8); }
    const RuleWord* hidden() const { return DscLoadCode(at, 16); }
    const RuleWord* third() const { return DscLoadCode(at, 24); }
    WORD optionValue() const { return DscLoad<WORD>(at, 32); }
};

struct DscActionView : DscRecordView {
    DscActionView next() const { return {DscLoadRef(at, 0)}; }
    WORD target() const { return DscLoad<WORD>(at, 8); }
    WORD targetKind() const { return DscLoad<WORD>(at, 10); } // 0 item, 1 page
    INT value() const { return DscLoad<INT>(at, 16); }
};

struct DscTransactView : DscRecordView {
    DscTransactView next() const { return {DscLoadRef(at, 0)}; }
    const RuleWord* judge() const { return DscLoadCode(at, 8); }
    DscActionView actions() const { return {DscLoadRef(at, 16)}; }
};

struct DscAlertActionView : DscRecordView {
    DscAlertActionView next() const { return {DscLoadRef(at, 0)}; }
    WORD button() const { return DscLoad<WORD>(at, 8); }
    DscTransactView transacts() const { return {DscLoadRef(at, 16)}; }
    WORD pageId() const { return DscLoad<WORD>(at, 24); }
    WORD controlId() const { return DscLoad<WORD>(at, 26); }
};

struct DscAlertView : DscRecordView {
    DscAlertView next() const { return {DscLoadRef(at, 0)}; }
    const RuleWord* judge() const { return DscLoadCode(at, 8); }
    WORD message() const { return DscLoad<WORD>(at, 16); }
    WORD icon() const { return DscLoad<WORD>(at, 18); }
    WORD buttons() const { return DscLoad<WORD>(at, 20); }
    WORD timing() const { return DscLoad<WORD>(at, 22); }
    DscAlertActionView alertActions() const { return {DscLoadRef(at, 24)}; }
};

struct DscExclusiveView : DscRecordView {
    DscExclusiveView next() const { return {DscLoadRef(at, 0)}; }
    const RuleWord* constraint() const { return DscLoadCode(at, 8); }
    const RuleWord* hidden() const { return DscLoadCode(at, 16); }
    DscOptionRuleView optionRules() const { return {DscLoadRef(at, 24)}; }
    DscAlertView alerts() const { return {DscLoadRef(at, 32)}; }
    DscTransactView transacts() const { return {DscLoadRef(at, 40)}; }
    DscTransactView transacts2() const { return {DscLoadRef(at, 48)}; }
    const RuleWord* third() const { return DscLoadCode(at, 56); }
    WORD symbol() const { return DscLoad<WORD>(at, 64); }
};

struct DscNodeView : DscRecordView {
    DscNodeView next() const { return {DscLoadRef(at, 0)}; }
    // The command affix: texts sent before and after the item's command.
    bool hasAffix() const { return DscLoadRef(at, 8) != nullptr; }
    const char* prefix() const { return hasAffix() ? DscLoadText(DscLoadRef(at, 8), 0) : nullptr; }
    const char* suffix() const { return hasAffix() ? DscLoadText(DscLoadRef(at, 8), 8) : nullptr; }
    DscExclusiveView exclusive() const { return {DscLoadRef(at, 16)}; }
    WORD symbol() const { return DscLoad<WORD>(at, 32); }
    WORD variant() const { return DscLoad<WORD>(at, 34); } // 0 base; variant or Identity target
    WORD itemId() const { return DscLoad<WORD>(at, 36); }
    WORD type() const { return DscLoad<WORD>(at, 38); }
    WORD defaultValue() const { return DscLoad<WORD>(at, 40); } // option index for PickOne types
    DscOptionLayout layout() const { return DscOptionLayoutOf(type()); }
    // The options field by layout; each is none unless the layout matches.
    DscOptionView options() const { return {OptionsOf(kDscOptionsList, kDscOptionsFonts)}; }
    DscBooleanView booleanRecord() const {
        return {OptionsOf(kDscOptionsBoolean, kDscOptionsBoolean)};
    }
    // Numeric and String records carry no references: copies.
    bool numericRecord(NumericRecord* out) const {
        return CopyOf(kDscOptionsNumeric, out, sizeof *out);
    }
    bool stringRecord(StringRecord* out) const {
        return CopyOf(kDscOptionsString, out, sizeof *out);
    }

  private:
    const BYTE* OptionsOf(int first, int last) const {
        int l = layout();
        return l >= first && l <= last ? DscLoadRef(at, 24) : nullptr;
    }
    bool CopyOf(int want, void* out, std::size_t size) const {
        const BYTE* r = OptionsOf(want, want);
        if (r != nullptr)
            std::memcpy(out, r, size);
        return r != nullptr;
    }
};

// The view of a node the image holds.
inline DscNodeView DscNodeViewOf(const ItemNode* node) {
    return {reinterpret_cast<const BYTE*>(node)};
}

struct DscCommandBlockView;

struct DscCommandNodeView : DscRecordView {
    DscCommandNodeView next() const { return {DscLoadRef(at, 0)}; }
    ULONGLONG kind() const { return DscLoad<ULONGLONG>(at, 8); } // kCommandNode...
    // Kind 1: the item whose current option's command is sent.
    WORD symbol() const { return DscLoad<WORD>(at, 16); }
    WORD variant() const { return DscLoad<WORD>(at, 18); }
    // Kind 2: the text (or null) and its length with the NUL.
    ULONGLONG textLength() const { return DscLoad<ULONGLONG>(at, 16); }
    const char* text() const { return DscLoadText(at, 24); }
    // Kind 3: the conditional block.
    inline DscCommandBlockView block() const;
};

struct DscCommandBlockView : DscRecordView {
    const RuleWord* condition() const { return DscLoadCode(at, 0); } // null: always
    DscCommandNodeView thenList() const { return {DscLoadRef(at, 8)}; }
    DscCommandNodeView elseList() const { return {DscLoadRef(at, 16)}; }
};

inline DscCommandBlockView DscCommandNodeView::block() const {
    return {DscLoadRef(at, 16)};
}

struct DscFontEntryView : DscRecordView {
    INT fontId() const { return DscLoad<INT>(at, 0); }
    const char* name() const { return DscLoadText(at, 8); }
};

// Image-level readers.
inline DWORD DscImageByteSize(const DescImage* image) {
    return DscLoad<DWORD>(image, kDscHeaderImageSize);
}
inline const WCHAR* DscImageFileVersion(const DescImage* image) {
    return reinterpret_cast<const WCHAR*>(image->header + kDscHeaderFileVersion);
}
inline DscNodeView DscImageFirstNode(const DescImage* image) {
    return {DscLoadRef(image, kDscHeaderNodeList)};
}
// The node in an item id's slot; none for an empty slot or an id without one.
inline DscNodeView DscImageSlot(const DescImage* image, DWORD itemId) {
    DWORD offset = DscSlotOffset(itemId);
    return {offset != 0 ? DscLoadRef(image, offset) : nullptr};
}
inline const WCHAR* DscImageUiResDllName(const DescImage* image) {
    return reinterpret_cast<const WCHAR*>(DscLoadRef(image, kDscHeaderUiResDllName));
}
inline const WCHAR* DscImageExcDepDllName(const DescImage* image) {
    return reinterpret_cast<const WCHAR*>(DscLoadRef(image, kDscHeaderExcDepDllName));
}
// slot: kDscCommandsJobStart ... kDscCommandsPageEnd.
inline DscCommandBlockView DscImageCommands(const DescImage* image, int slot) {
    if (slot < 0 || slot >= kDscCommandsCount)
        return {};
    return {DscLoadRef(image, kDscHeaderCommands + 8 * slot)};
}
inline DscExclusiveView DscImageFirstExclusive(const DescImage* image) {
    return {DscLoadRef(image, kDscHeaderExclusiveList)};
}
// Font lists: the count and the entries; an entry after the first missing
// one is missing too.
inline DWORD DscImageDeviceFontCount(const DescImage* image) {
    return DscLoadRef(image, kDscHeaderDeviceFonts)
               ? DscLoad<DWORD>(image, kDscHeaderDeviceFontCount)
               : 0;
}
inline DscFontEntryView DscImageDeviceFont(const DescImage* image, DWORD index) {
    if (index >= DscImageDeviceFontCount(image))
        return {};
    return {DscLoadRef(DscLoadRef(image, kDscHeaderDeviceFonts), 8 * index)};
}
inline DWORD DscImageFontCartridgeCount(const DescImage* image) {
    return DscLoadRef(image, kDscHeaderFontCartridges)
               ? DscLoad<DWORD>(image, kDscHeaderFontCartridgeCount)
               : 0;
}
inline DscFontEntryView DscImageFontCartridge(const DescImage* image, DWORD index) {
    if (index >= DscImageFontCartridgeCount(image))
        return {};
    return {DscLoadRef(DscLoadRef(image, kDscHeaderFontCartridges), 8 * index)};
}
