// The static item tables of the settings interface, their per-version
// limits, the supported and available items and the caps call frame.
#include "api/api_item_tables.h"
#include "api/api_caps.h"

#include "api/api_session.h"
#include "api/api_status_handlers.h"
#include "api/api_support.h"

#include <array>
#include <cstring>
#include <span>

namespace {

// --- Status items ----------------------------------------------------------------
// Rows that differ from {level 1, no guard, no related settings}: the
// level, the guard setting and the related settings.
struct StatusRowData {
    WORD id;
    WORD level;
    WORD guard;
    WORD related[8];
};
constexpr StatusRowData kStatusRows[] = {
    {1, 1, 0, {}},
    {2, 1, 13, {13}},
    {3, 1, 54, {54}},
    {4, 1, 53, {53}},
    {5, 1, 15, {15}},
    {6, 1, 7, {7}},
    {7, 2, 8, {8, 10, 9}},
    {8, 3, 46, {46}},
    {9, 1, 12, {12}},
    {10, 3, 209, {209, 202, 207, 208, 204, 206, 205, 953}},
    {11, 2, 55, {55, 87, 89, 90}},
    {12, 1, 65, {65, 124, 125}},
    {13, 1, 64, {64, 122, 123}},
    {14, 2, 56, {56, 91, 92}},
    {15, 1, 58, {58, 94}},
    {16, 3, 117, {}},
    {17, 1, 60, {60, 118}},
    {18, 1, 67, {67, 95}},
    {19, 2, 61, {61, 119, 388, 411}},
    {20, 1, 63, {63, 121}},
    {21, 1, 62, {62, 120}},
    {22, 1, 183, {183}},
    {23, 1, 184, {184}},
    {24, 1, 187, {187}},
    {25, 1, 201, {201}},
    {26, 1, 202, {202}},
    {27, 1, 173, {173}},
    {28, 3, 194, {194, 602, 679, 680}},
    {29, 1, 215, {215}},
    {30, 1, 212, {212}},
    {31, 1, 211, {211}},
    {32, 1, 213, {213}},
    {33, 1, 217, {217}},
    {34, 1, 38, {38, 152}},
    {35, 1, 144, {144, 145, 146, 147}},
    {38, 1, 128, {128}},
    {39, 1, 134, {134}},
    {40, 1, 138, {138}},
    {41, 1, 139, {139}},
    {42, 1, 140, {140}},
    {43, 1, 141, {141, 142, 143}},
    {45, 1, 383, {383}},
    {46, 1, 163, {163}},
    {47, 2, 100, {100, 101, 102, 108, 110, 112, 103, 114}},
    {48, 1, 193, {193}},
    {49, 1, 174, {174}},
    {51, 1, 78, {78, 511}},
    {52, 1, 530, {530}},
    {53, 1, 531, {531}},
    {54, 1, 10354, {10354, 10355}},
    {55, 1, 79, {79}},
    {57, 1, 601, {601}},
    {58, 1, 386, {386, 403}},
    {59, 1, 10354, {10354, 10355, 1112, 1113}},
    {60, 1, 10354, {10354, 10355, 1114}},
    {61, 1, 227, {227}},
    {62, 1, 197, {197, 195}},
    {64, 1, 66, {66, 126, 127}},
    {65, 1, 70, {70, 410, 408}},
    {66, 1, 0, {404, 405, 406, 407, 409}},
    {67, 2, 69, {69, 997, 998, 999, 1005, 1006, 1007, 1008}},
    {68, 1, 537, {537, 690}},
    {69, 1, 80, {80}},
    {70, 1, 81, {81, 82}},
    {71, 1, 691, {691, 692}},
    {72, 1, 393, {393}},
    {73, 1, 539, {539}},
    {74, 1, 394, {394}},
    {75, 1, 10358, {10358}},
    {76, 1, 218, {218}},
    {77, 1, 219, {219}},
    {78, 1, 220, {220}},
    {79, 1, 543, {543, 544, 545, 693, 694, 695, 696}},
    {257, 1, 129, {129}},
    {258, 1, 176, {}},
    {259, 1, 177, {}},
    {260, 1, 178, {}},
    {261, 1, 179, {}},
    {262, 1, 0, {176, 177, 178, 179}},
    {263, 1, 154, {154}},
    {264, 1, 68, {68, 200}},
    {265, 1, 130, {130}},
    {266, 1, 131, {131}},
    {267, 1, 132, {132}},
    {268, 1, 196, {196}},
    {269, 1, 133, {133}},
    {56, 2, 0, {}},
};
constexpr WORD kDisabledStatusItems[] = {37, 44};

constexpr DWORD kStatusBaseCount = 79;
constexpr DWORD kStatusExtendedLast = 269;
constexpr DWORD kStatusRecordCount =
    kStatusBaseCount + (kStatusExtendedLast - kApiFirstExtendedId + 1);

template <typename T, std::size_t N> constexpr bool Holds(const T (&list)[N], DWORD id) {
    for (const T& x : list) {
        if (x == id) {
            return true;
        }
    }
    return false;
}

// The id of record n of a table of baseCount base records (ids from 1)
// followed by the extended records (ids from 257).
constexpr DWORD IdOfRecord(DWORD n, DWORD baseCount) {
    return n < baseCount ? n + 1 : kApiFirstExtendedId + (n - baseCount);
}

constexpr std::array<StatusItemRecord, kStatusRecordCount> MakeStatusTable() {
    std::array<StatusItemRecord, kStatusRecordCount> table{};
    for (DWORD n = 0; n < kStatusRecordCount; ++n) {
        StatusItemRecord& r = table[n];
        r.id = IdOfRecord(n, kStatusBaseCount);
        r.enabled = Holds(kDisabledStatusItems, r.id) ? 0 : 1;
        r.level = 1;
        for (const StatusRowData& row : kStatusRows) {
            if (row.id == r.id) {
                r.level = row.level;
                r.guardSetting = row.guard;
                for (int i = 0; i < 8; ++i) {
                    r.relatedSettings[i] = row.related[i];
                }
            }
        }
    }
    return table;
}
// The rows without handlers; the handler rows are joined in on first use.
constexpr std::array<StatusItemRecord, kStatusRecordCount> kBareStatusTable = MakeStatusTable();

std::array<StatusItemRecord, kStatusRecordCount> JoinStatusHandlers() {
    std::array<StatusItemRecord, kStatusRecordCount> table = kBareStatusTable;
    for (const StatusHandlerRow& row : ApiGetStatusHandlerRows()) {
        for (StatusItemRecord& r : table) {
            if (r.id == row.id && r.enabled != 0) {
                r.setter = row.setter;
                r.verifier = row.verifier;
                r.getter = row.getter;
            }
        }
    }
    return table;
}

const std::array<StatusItemRecord, kStatusRecordCount>& StatusTable() {
    static const std::array<StatusItemRecord, kStatusRecordCount> table = JoinStatusHandlers();
    return table;
}

// --- Caps items --------------------------------------------------------------------
constexpr WORD kDisabledCapsItems[] = {58, 59, 68};
struct CapsGuard {
    WORD id;
    WORD setting;
};
constexpr CapsGuard kCapsGuards[] = {
    {8, 15},    {55, 144},  {61, 134},  {64, 140},  {262, 140},  {263, 140}, {65, 141},
    {264, 141}, {265, 141}, {70, 163},  {72, 193},  {75, 78},    {76, 388},  {77, 1081},
    {78, 1098}, {79, 103},  {80, 530},  {81, 531},  {82, 10354}, {84, 79},   {85, 37},
    {101, 679}, {102, 680}, {126, 543}, {266, 177}, {267, 177},  {268, 178}, {269, 178},
    {276, 130}, {277, 131}, {278, 132}, {279, 132}, {280, 196},  {281, 133}, {282, 133},
};
constexpr DWORD kCapsBaseCount = 127;
constexpr DWORD kCapsExtendedLast = 282;
constexpr DWORD kCapsRecordCount = kCapsBaseCount + (kCapsExtendedLast - kApiFirstExtendedId + 1);

constexpr std::array<CapsItemRecord, kCapsRecordCount> MakeCapsTable() {
    std::array<CapsItemRecord, kCapsRecordCount> table{};
    for (DWORD n = 0; n < kCapsRecordCount; ++n) {
        CapsItemRecord& r = table[n];
        r.id = IdOfRecord(n, kCapsBaseCount);
        r.enabled = Holds(kDisabledCapsItems, r.id) ? 0 : 1;
        r.level = 1;
        r.handler = r.enabled != 0 ? ApiCapsHandlerFor(r.id) : nullptr;
        for (const CapsGuard& guard : kCapsGuards) {
            if (guard.id == r.id) {
                r.guardSetting = guard.setting;
            }
        }
    }
    return table;
}
constexpr std::array<CapsItemRecord, kCapsRecordCount> kCapsTable = MakeCapsTable();
constexpr CapsItemRecord kSpecialCapsTable[] = {
    {kApiSpecialCapsItem, 1, 1, 0, ApiCapsHandlerFor(kApiSpecialCapsItem)}};

// --- Per-version counts ------------------------------------------------------------
constexpr ItemCountRow kItemCounts[] = {
    {0, 0, 0, 0},         {35, 35, 55, 55},    {35, 35, 56, 56},    {35, 35, 56, 56},
    {36, 36, 57, 57},     {36, 36, 57, 57},    {45, 264, 69, 275},  {46, 264, 70, 275},
    {47, 264, 71, 275},   {47, 264, 71, 275},  {54, 269, 83, 282},  {56, 269, 86, 282},
    {60, 269, 92, 282},   {67, 269, 100, 282}, {72, 269, 117, 282}, {78, 269, 123, 282},
    {126, 269, 127, 282},
};
static_assert(std::size(kItemCounts) == kApiNewestVersion + 1);

constexpr SwitchSettingRecord kSwitchSettings[] = {
    {11, 55, 0, 0},
    {12, 65, 0, kSwitchReportsOnlyWhenUsable | kSwitchHidesPaperTypes},
    {13, 64, 0, kSwitchHidesPaperTypes},
    {14, 56, 0, 0},
    {15, 58, 0, 0},
    {17, 60, 0, 0},
    {18, 67, 0, 0},
    {19, 61, 0, 0},
    {20, 63, 0, 0},
    {21, 62, 0, 0},
    {262, 176, 0, 0},
    {264, 68, 0, 0},
    {51, 78, 0, 0},
    {55, 79, 0, 0},
    {58, 386, 0, 0},
    {79, 543, 0, 0},
};
static_assert(std::size(kSwitchSettings) == 16);

// Supported items of this build, as inclusive ranges.
struct IdRange {
    WORD first;
    WORD last;
};
constexpr IdRange kSupportedCaps[] = {{1, 57}, {60, 67}, {69, 127}, {257, 272}, {274, 282}};
constexpr IdRange kSupportedStatus[] = {{1, 36}, {38, 43}, {45, 79}, {257, 262}, {264, 269}};

// Caps items whose guard setting must be selectable, and those a
// terminal-server session may not use.
constexpr WORD kGuardedCaps[] = {8,   55,  61,  64,  65,  70,  72,  75, 126,
                                 262, 263, 264, 265, 266, 267, 268, 269};
constexpr WORD kNoTerminalServerCaps[] = {49, 50, 51, 52, 53, 121, 122, 123};

constexpr DWORD kLastError = 100;
constexpr DWORD kMaxBitmapId = 8 * kApiItemBitmapBytes;
constexpr INT kSmallBitmapVersion = 6;

const ItemCountRow& CurrentCounts() {
    return *ApiGetItemCountRow(ApiGetVersion());
}

} // namespace

const StatusItemRecord* ApiGetStatusItemTable(DWORD* count) {
    if (count != nullptr) {
        *count = kStatusRecordCount;
    }
    return StatusTable().data();
}

const CapsItemRecord* ApiGetCapsItemTable(DWORD* count) {
    if (count != nullptr) {
        *count = kCapsRecordCount;
    }
    return kCapsTable.data();
}

const ItemCountRow* ApiGetItemCountRow(INT version) {
    if (version < 0) {
        version = 0;
    }
    if (version > kApiNewestVersion) {
        version = kApiNewestVersion;
    }
    return &kItemCounts[version];
}

const SwitchSettingRecord* ApiGetSwitchSettingTable(DWORD* count) {
    if (count != nullptr) {
        *count = static_cast<DWORD>(std::size(kSwitchSettings));
    }
    return kSwitchSettings;
}

const StatusItemRecord* ApiFindStatusItem(DWORD id) {
    const ItemCountRow& counts = CurrentCounts();
    if (id >= 1 && id <= counts.statusBase && id <= kStatusBaseCount) {
        return &StatusTable()[id - 1];
    }
    if (id >= kApiFirstExtendedId && id <= counts.statusExtended && id <= kStatusExtendedLast) {
        return &StatusTable()[kStatusBaseCount + (id - kApiFirstExtendedId)];
    }
    return nullptr;
}

DWORD ApiGetStatusItemLimit(DWORD extended) {
    const ItemCountRow& counts = CurrentCounts();
    return extended != 0 ? counts.statusExtended : counts.statusBase;
}

const CapsItemRecord* ApiFindSpecialCapsItem(DWORD id) {
    for (const CapsItemRecord& record : kSpecialCapsTable) {
        if (record.id == id) {
            return &record;
        }
    }
    return nullptr;
}

const CapsItemRecord* ApiFindCapsItem(DWORD id) {
    const ItemCountRow& counts = CurrentCounts();
    if (id >= 1 && id <= counts.capsBase && id <= kCapsBaseCount) {
        return &kCapsTable[id - 1];
    }
    if (id >= kApiFirstExtendedId && id <= counts.capsExtended && id <= kCapsExtendedLast) {
        return &kCapsTable[kCapsBaseCount + (id - kApiFirstExtendedId)];
    }
    return ApiFindSpecialCapsItem(id);
}

DWORD ApiGetCapsItemLimit(DWORD which) {
    const ItemCountRow& counts = CurrentCounts();
    switch (which) {
    case 0:
        return counts.capsBase;
    case 1:
        return counts.capsExtended;
    default:
        return static_cast<DWORD>(std::size(kSpecialCapsTable));
    }
}

WORD ApiFindItemSwitchSetting(DWORD statusItem, const SwitchSettingRecord** row) {
    if (row != nullptr) {
        *row = nullptr;
    }
    for (const SwitchSettingRecord& record : kSwitchSettings) {
        if (record.statusItem == statusItem) {
            if (row != nullptr) {
                *row = &record;
            }
            return record.switchSetting;
        }
    }
    return 0;
}

void ApiSetItemBit(BYTE* bitmap, DWORD id) {
    if (bitmap != nullptr && id >= 1 && id <= kMaxBitmapId) {
        bitmap[(id - 1) / 8] |= static_cast<BYTE>(0x80u >> ((id - 1) % 8));
    }
}

BOOL ApiTestItemBit(const BYTE* bitmap, DWORD id) {
    if (bitmap == nullptr || id < 1 || id > kMaxBitmapId) {
        return FALSE;
    }
    return (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0 ? TRUE : FALSE;
}

void ApiBuildSupportedItems(DWORD kind, BYTE* bitmap) {
    if (bitmap == nullptr) {
        return;
    }
    std::memset(bitmap, 0, kApiItemBitmapBytes);
    const auto ranges = kind == kApiStatusItems ? std::span<const IdRange>(kSupportedStatus)
                                                : std::span<const IdRange>(kSupportedCaps);
    for (const IdRange& range : ranges) {
        for (DWORD id = range.first; id <= range.last; ++id) {
            ApiSetItemBit(bitmap, id);
        }
    }
}

void ApiBuildAvailableBitmaps() {
    ApiVersionBlock* block = ApiGetVersionBlock();
    std::memset(block->capsAvailable, 0, sizeof block->capsAvailable);
    std::memset(block->statusAvailable, 0, sizeof block->statusAvailable);
    BYTE supported[kApiItemBitmapBytes];
    ApiBuildSupportedItems(kApiStatusItems, supported);
    for (DWORD id = 1; id <= kStatusExtendedLast; ++id) {
        const StatusItemRecord* record = ApiFindStatusItem(id);
        if (record != nullptr && record->enabled != 0 && ApiTestItemBit(supported, id)) {
            ApiSetItemBit(block->statusAvailable, id);
        }
    }
    ApiBuildSupportedItems(kApiCapsItems, supported);
    for (DWORD id = 1; id <= kCapsExtendedLast; ++id) {
        const CapsItemRecord* record = ApiFindCapsItem(id);
        if (record != nullptr && record->enabled != 0 && ApiTestItemBit(supported, id)) {
            ApiSetItemBit(block->capsAvailable, id);
        }
    }
}

BOOL ApiIsItemAvailable(DWORD kind, DWORD id) {
    const ApiVersionBlock* block = ApiGetVersionBlock();
    if (kind == kApiCapsItems) {
        if (ApiFindSpecialCapsItem(id) != nullptr) {
            return TRUE;
        }
        return ApiTestItemBit(block->capsAvailable, id);
    }
    return ApiTestItemBit(block->statusAvailable, id);
}

INT ApiGetStatusItemBitmap(BYTE* buffer) {
    const DWORD size =
        ApiGetVersion() < kSmallBitmapVersion ? kApiItemBitmapBytes / 2 : kApiItemBitmapBytes;
    if (buffer == nullptr) {
        return static_cast<INT>(size);
    }
    std::memset(buffer, 0, size);
    const DWORD limit = 8 * size;
    for (DWORD id = 1; id <= ApiGetStatusItemLimit(0) && id <= limit; ++id) {
        if (ApiIsItemAvailable(kApiStatusItems, id)) {
            ApiSetItemBit(buffer, id);
        }
    }
    for (DWORD id = kApiFirstExtendedId; id <= ApiGetStatusItemLimit(1) && id <= limit; ++id) {
        if (ApiIsItemAvailable(kApiStatusItems, id)) {
            ApiSetItemBit(buffer, id);
        }
    }
    return static_cast<INT>(size);
}

INT ApiGetCaps(DWORD handle, DWORD item, void* buffer) {
    if (handle == 0 || ApiFindSession(handle) == nullptr) {
        return -1;
    }
    switch (item) {
    case 0:
        return ApiGetStatusItemBitmap(static_cast<BYTE*>(buffer));
    case kApiAllCapsItem:
        return ApiGetAllCaps(handle, item, buffer);
    case kApiFreeAllCapsItem:
        return ApiFreeAllCaps(handle, item, buffer);
    default:
        return ApiIsItemAvailable(kApiCapsItems, item) ? ApiGetCapsCore(handle, item, buffer) : 0;
    }
}

INT ApiGetCapsCore(DWORD handle, DWORD item, void* buffer) {
    const CapsItemRecord* record = ApiFindCapsItem(item);
    if (record == nullptr || record->enabled == 0 || record->handler == nullptr) {
        return 0;
    }
    ApiSession* session = ApiFindSession(handle);
    if (session == nullptr) {
        return -1;
    }
    SettingContext* ctx = session->ctx;
    const ApiSessionPrinter printer(ctx);
    if (!printer.open()) {
        ApiSetLastError(handle, kLastError);
        return -1;
    }
    if (Holds(kGuardedCaps, item) && !ApiIsItemSelectable(ctx, record->guardSetting)) {
        return 0;
    }
    if (Holds(kNoTerminalServerCaps, item) && ApiIsTerminalServerSession(ctx)) {
        return 0;
    }
    const DWORD saved = session->state != nullptr ? session->state->lastError : 0;
    ApiSetLastError(handle, kLastError);
    const INT answer = record->handler(ctx, item, buffer);
    if (answer != -1 && session->state != nullptr && ApiGetVersion() >= kApiLastErrorVersion) {
        session->state->lastError = saved;
    }
    return answer;
}
