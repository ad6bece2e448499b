// The capability items of the settings interface: the list routines their
// handlers share, the table of option names of the quality macros, the
// answer kind of every item and the handlers of each family.
//
// A handler answers one signed 32-bit integer.  List items are asked first
// with a null buffer for the count, then with a buffer of count elements;
// the second answer is the number of elements written.  Lengths are tenths
// of a millimetre; name slots hold NUL-terminated ANSI texts.
#pragma once

#include "api/api_item_tables.h"
#include "settings/setting_context.h"

#include <cstddef>

// Bytes of a name slot of the list items.
inline constexpr INT kApiCapsSlotBytes = 64;

// A flag item answered from a setting (its description node, or whether it
// is usable).
struct ApiCapsFlag {
    WORD caps;
    WORD setting;
};

// --- Answer kinds ---------------------------------------------------------------------
enum class ApiCapsKind : BYTE {
    kNone,       // no handler in this build
    kNumber,     // flags and numbers: the buffer is not used
    kValueList,  // u32 per value
    kNameList,   // fixed-width ANSI slots
    kSizeList,   // {i32 width, i32 length} per paper
    kPackedPair, // 4 bytes {u16 first, u16 second}
    kSizePair,   // 8 bytes {i32 width, i32 length}
};
struct ApiCapsShape {
    ApiCapsKind kind;
    DWORD elementSize; // bytes per element (the slot width of a name list)
};
ApiCapsShape ApiGetCapsShape(DWORD item);
// The bytes a caller provides for a count (or the one pair) of the item.
std::size_t ApiCapsBufferSize(DWORD item, INT count);

// --- Option names of the quality macros -------------------------------------------------
struct OptionStringRow {
    WORD option;
    WORD stringId;
};
static_assert(sizeof(OptionStringRow) == 4);
// 57 rows, then the end row whose option is 0.
const OptionStringRow* ApiGetOptionStringTable(DWORD* count);

// --- Shared list routines ---------------------------------------------------------------
using ApiWordListRoutine = INT (*)(SettingContext* ctx, WORD* out, DWORD item);
using ApiNameListRoutine = INT (*)(SettingContext* ctx, WCHAR* out, INT slotChars, DWORD item);

// The public values of the options of a single-choice setting that the
// rules do not exclude, in description order; -1 without a node, for an
// option without a public constant, or when none is left.
INT ApiListPublicValues(SettingContext* ctx, DWORD* out, DWORD item);
// The stored values the built-in value lists allow now; the output tray
// list starts with 0 and lists its trays only when two or more are
// allowed; the paper source, media type, output size and duplex type lists
// keep only the values the printer's description lets a set take.  0 when
// none, -1 out of memory.
INT ApiListAllowedCapsValues(SettingContext* ctx, DWORD caps, DWORD* out, DWORD item);
// A list of 16-bit values zero-extended into u32.
INT ApiWidenList(SettingContext* ctx, DWORD caps, DWORD* out, DWORD item,
                 ApiWordListRoutine routine);
// A UTF-16 name list converted into ANSI slots of slotBytes bytes.
INT ApiNamesToAnsiSlots(SettingContext* ctx, DWORD caps, char* out, INT slotBytes, DWORD item,
                        ApiNameListRoutine routine);
// One name per allowed value: the name at the first equal public id, else
// string 204.  -1 when nothing is allowed, a list is empty or the id and
// name lists differ in length.
INT ApiNamesForAllowedValues(SettingContext* ctx, DWORD caps, char* out, DWORD item, INT slotBytes,
                             ApiWordListRoutine ids, ApiNameListRoutine names);
// One name per public value through the setting's value map: mode 1 the
// string of the map entry's option, mode 0 the string the option string
// table gives for it.
INT ApiNamesFromValueMap(SettingContext* ctx, DWORD caps, char* out, DWORD item, INT slotBytes,
                         DWORD mode);
// A length of the description (dots at 1200 dpi) in tenths of a millimetre,
// negative lengths keeping their sign.
INT ApiDotsToTenthMm(INT dots);

// --- Handlers, one per family --------------------------------------------------------
INT ApiCapsPaper(SettingContext* ctx, DWORD item, void* buffer);
INT ApiCapsFinishing(SettingContext* ctx, DWORD item, void* buffer);
INT ApiCapsLayout(SettingContext* ctx, DWORD item, void* buffer);
INT ApiCapsColor(SettingContext* ctx, DWORD item, void* buffer);
INT ApiCapsJob(SettingContext* ctx, DWORD item, void* buffer);

// The colour-matching profiles of the window-free feature operations: their
// number (0 when it cannot be had), and profile index loaded into the
// settings with its name (64 characters) into name.
INT ApiGetProfileCount(SettingContext* ctx);
BOOL ApiSelectProfile(SettingContext* ctx, INT index, WCHAR* name);

inline constexpr WORD kApiCapsPaperIds[] = {2,  3,   4,   5,   6,   7,   9,   10,  11, 12, 13,
                                            14, 15,  16,  17,  42,  43,  44,  47,  48, 69, 88,
                                            94, 101, 102, 117, 119, 124, 125, 127, 280};
inline constexpr WORD kApiCapsFinishingIds[] = {24, 25, 26,  27,  28,  29,  39,  40,  41,  66, 67,
                                                75, 76, 103, 104, 105, 106, 108, 109, 118, 126};
inline constexpr WORD kApiCapsLayoutIds[] = {19, 20, 21, 22,  23,  34,  35,  36,  37,  38,  56, 96,
                                             97, 98, 99, 100, 110, 111, 112, 113, 114, 115, 116};
inline constexpr WORD kApiCapsColorIds[] = {
    8,   54,  55,  60,  61,  62,  63,  64,  65,  70,  107, 257, 258, 259, 260, 261, 262, 263,
    264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 281, 282};
inline constexpr WORD kApiCapsJobIds[] = {1,  18, 30, 31, 32, 33, 45, 46, 49, 50,  51,  52,  53,
                                          57, 71, 72, 73, 74, 77, 78, 79, 80, 81,  82,  83,  84,
                                          85, 86, 87, 89, 90, 91, 92, 93, 95, 120, 121, 122, 123};

// The handler of an id (null when this build has none).
constexpr ApiCapsHandler ApiCapsHandlerFor(DWORD id) {
    for (WORD v : kApiCapsPaperIds) {
        if (v == id) {
            return ApiCapsPaper;
        }
    }
    for (WORD v : kApiCapsFinishingIds) {
        if (v == id) {
            return ApiCapsFinishing;
        }
    }
    for (WORD v : kApiCapsLayoutIds) {
        if (v == id) {
            return ApiCapsLayout;
        }
    }
    for (WORD v : kApiCapsColorIds) {
        if (v == id) {
            return ApiCapsColor;
        }
    }
    for (WORD v : kApiCapsJobIds) {
        if (v == id) {
            return ApiCapsJob;
        }
    }
    if (id == CapsItemId(CapsItem::Special)) {
        return ApiCapsJob;
    }
    return nullptr;
}
