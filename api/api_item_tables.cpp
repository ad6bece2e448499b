// The static item tables of the settings interface, their per-version
// limits, the supported and available items and the caps call frame.
#include "api/api_item_tables.h"
#include "api/api_caps.h"

#include "api/api_session.h"
#include "api/api_status_handlers.h"
#include "api/api_support.h"
#include "settings/item_ids.h"

#include <array>
#include <cstring>
#include <span>

namespace {

// --- Status items ----------------------------------------------------------------
// The rows are data (settings/data/status_items.tsv, made into
// status_items::kRows by settings/gen/item_ids.py).
constexpr DWORD kStatusBaseCount = status_items::kBaseCount;
constexpr DWORD kStatusExtendedLast = status_items::kExtendedLast;
constexpr DWORD kStatusRecordCount =
    kStatusBaseCount + (kStatusExtendedLast - kApiFirstExtendedId + 1);
// Row n of the data gets its id from its position alone, so a missing or surplus row would shift
// the ids after it. This check stops the build when the number of rows is wrong.
static_assert(std::size(status_items::kRows) == kStatusRecordCount);

// Being constexpr, it serves both the caps table built at compile time and the checks
// ApiGetCapsCore makes at run time.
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
    // With the 127 base records of the caps table, record 126 has id 127 and record 127 has id
    // 257. The lookups below reverse this step, so the two must change together.
    return n < baseCount ? n + 1 : kApiFirstExtendedId + (n - baseCount);
}

// Setter, verifier and getter stay null here; JoinStatusHandlers fills them in on a copy.
constexpr std::array<StatusItemRecord, kStatusRecordCount> MakeStatusTable() {
    std::array<StatusItemRecord, kStatusRecordCount> table{};
    for (DWORD n = 0; n < kStatusRecordCount; ++n) {
        const StatusItemRow& row = status_items::kRows[n];
        StatusItemRecord& r = table[n];
        r.id = IdOfRecord(n, kStatusBaseCount);
        r.enabled = row.enabled;
        r.level = row.level;
        r.guardSetting = row.guard;
        for (int i = 0; i < 8; ++i) {
            r.relatedSettings[i] = row.related[i];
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
            // A disabled item keeps its null handlers even when a handler row names it.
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
    // Built once, on the first call, and never changed or moved afterwards, so the record pointers
    // given out by the lookups stay valid.
    static const std::array<StatusItemRecord, kStatusRecordCount> table = JoinStatusHandlers();
    return table;
}

// --- Caps items --------------------------------------------------------------------
constexpr WORD kDisabledCapsItems[] = {58, 59, 68};
// A pair only fills guardSetting in the caps record. ApiGetCapsCore tests that setting just for
// the ids that are also in kGuardedCaps, so item 76 carries setting 388 without being refused for
// it there.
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
// The extended ids 257 to 282 are 26 records, which makes 127 + 26 = 153 in all.
constexpr DWORD kCapsRecordCount = kCapsBaseCount + (kCapsExtendedLast - kApiFirstExtendedId + 1);

// Items 58, 59 and 68 keep their place as disabled records with no handler. Leaving them out would
// break the step from id to index in ApiFindCapsItem.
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
// This id lies far beyond the 512 ids of a bitmap, so the item is found by a search of this table,
// whatever the interface version, and not by a bit.
constexpr CapsItemRecord kSpecialCapsTable[] = {
    {CapsItemId(CapsItem::Special), 1, 1, 0, ApiCapsHandlerFor(CapsItemId(CapsItem::Special))}};

// --- Per-version counts ------------------------------------------------------------
constexpr ItemCountRow kItemCounts[] = {
    {0, 0, 0, 0},         {35, 35, 55, 55},    {35, 35, 56, 56},    {35, 35, 56, 56},
    {36, 36, 57, 57},     {36, 36, 57, 57},    {45, 264, 69, 275},  {46, 264, 70, 275},
    {47, 264, 71, 275},   {47, 264, 71, 275},  {54, 269, 83, 282},  {56, 269, 86, 282},
    {60, 269, 92, 282},   {67, 269, 100, 282}, {72, 269, 117, 282}, {78, 269, 123, 282},
    {126, 269, 127, 282},
};
// One row for each version from 0 to the newest, because ApiGetItemCountRow uses the version as
// the index. Up to version 5 the extended limits are below 257, which shuts out every extended id:
// version 5 has {36, 36, 57, 57}.
static_assert(std::size(kItemCounts) == kApiNewestVersion + 1);

// Columns are the status item, its on/off setting, the reserved word and the flags; item 12 is
// switched by setting 65. The rows are not in id order, so they are searched from the start.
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
    // Both ends belong to the range, so {60, 67} covers eight ids.
    WORD first;
    WORD last;
};
// The gaps are the disabled items 58, 59 and 68, and also 273, which is enabled in the table. Its
// bit is never set by ApiBuildAvailableBitmaps, so ApiGetCaps answers 0 for it.
constexpr IdRange kSupportedCaps[] = {{1, 57}, {60, 67}, {69, 127}, {257, 272}, {274, 282}};
constexpr IdRange kSupportedStatus[] = {{1, 36}, {38, 43}, {45, 79}, {257, 262}, {264, 269}};

// Caps items whose guard setting must be selectable, and those a
// terminal-server session may not use.
constexpr WORD kGuardedCaps[] = {8,   55,  61,  64,  65,  70,  72,  75, 126,
                                 262, 263, 264, 265, 266, 267, 268, 269};
// Each of these must also pass the earlier tests of ApiGetCapsCore; in a terminal-server session
// the answer is then 0, not a failure.
constexpr WORD kNoTerminalServerCaps[] = {49, 50, 51, 52, 53, 121, 122, 123};

// 64 bytes hold the ids 1 to 512, which leaves room above the highest extended id, 282 for caps
// items.
constexpr DWORD kMaxBitmapId = 8 * kApiItemBitmapBytes;

// The row pointer can be dereferenced unchecked because ApiGetItemCountRow clamps the version and
// never returns null.
const ItemCountRow& CurrentCounts() {
    return *ApiGetItemCountRow(ApiGetVersion());
}

} // namespace

// Gives the whole table whatever the current version, disabled records included. ApiFindStatusItem
// is the lookup that respects the version.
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

// Clamps instead of failing: -1 gives row 0, whose limits of 0 admit no numbered item, and 20
// gives the row of version 16.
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

// Finds a record by arithmetic, not by search. The id must be within both the limit of the current
// version and the table itself. A disabled item is still returned, so callers have to test
// enabled.
const StatusItemRecord* ApiFindStatusItem(DWORD id) {
    const ItemCountRow& counts = CurrentCounts();
    if (id >= 1 && id <= counts.statusBase && id <= kStatusBaseCount) {
        return &StatusTable()[id - 1];
    }
    if (id >= kApiFirstExtendedId && id <= counts.statusExtended && id <= kStatusExtendedLast) {
        // Extended records follow the base records directly, so id 257 is the record at index
        // kStatusBaseCount.
        return &StatusTable()[kStatusBaseCount + (id - kApiFirstExtendedId)];
    }
    return nullptr;
}

// This is the highest id of the run, not a number of items: an extended limit of 269 covers ids
// 257 to 269.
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

// Works as ApiFindStatusItem does, but an id outside both runs gets a last chance in the special
// table. At version 6 the base limit is 69, so item 70 is not found.
const CapsItemRecord* ApiFindCapsItem(DWORD id) {
    const ItemCountRow& counts = CurrentCounts();
    if (id >= 1 && id <= counts.capsBase && id <= kCapsBaseCount) {
        return &kCapsTable[id - 1];
    }
    if (id >= kApiFirstExtendedId && id <= counts.capsExtended && id <= kCapsExtendedLast) {
        // Id 262 gives 127 + 5, index 132.
        return &kCapsTable[kCapsBaseCount + (id - kApiFirstExtendedId)];
    }
    return ApiFindSpecialCapsItem(id);
}

// For 0 and 1 the answer is a highest id; for any other value it is the number of special records.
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

// The row is cleared before the search, so a caller that passes one gets null together with the
// answer 0.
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
        // Bits run from the high end of each byte: id 10 is byte 1, mask 0x40. The range test
        // above also keeps id 0 from wrapping round in the subtraction. The caller must make sure
        // that a shorter bitmap reaches as far as the id.
        bitmap[(id - 1) / 8] |= static_cast<BYTE>(0x80u >> ((id - 1) % 8));
    }
}

BOOL ApiTestItemBit(const BYTE* bitmap, DWORD id) {
    if (bitmap == nullptr || id < 1 || id > kMaxBitmapId) {
        return FALSE;
    }
    return (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0 ? TRUE : FALSE;
}

// Every kind other than kApiStatusItems is taken as caps. The buffer must have the full 64 bytes,
// since all of them are cleared first.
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

// Sets a bit only when three tests agree: the id is known to the current version, its record is
// enabled and this build supports it. The result belongs to the version set at the time of the
// call, so it has to be built again when the version changes. Until then ApiIsItemAvailable reads
// the old bits.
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
        // The special item has no bit, so it must be answered before the bitmap is tested; the
        // test would turn its id down as out of range.
        if (ApiFindSpecialCapsItem(id) != nullptr) {
            return TRUE;
        }
        return ApiTestItemBit(block->capsAvailable, id);
    }
    return ApiTestItemBit(block->statusAvailable, id);
}

// A null buffer asks only for the size. Otherwise the caller must provide that many bytes: 32 at
// version 5, 64 from version 6 on.
INT ApiGetStatusItemBitmap(BYTE* buffer) {
    const DWORD size =
        ApiGetVersion() < kApiSmallBitmapVersion ? kApiItemBitmapBytes / 2 : kApiItemBitmapBytes;
    if (buffer == nullptr) {
        return static_cast<INT>(size);
    }
    std::memset(buffer, 0, size);
    // Keeps the ids inside the bytes the caller has. With 32 bytes the limit is 256, so the loop
    // over the extended ids does not run at all.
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

// Answers -1 without a valid session and 0 for an item that is not available. The status bitmap
// and the two aggregate items are handled before the availability test because they have no bit
// that could pass it.
INT ApiGetCaps(DWORD handle, DWORD item, void* buffer) {
    if (handle == 0 || ApiFindSession(handle) == nullptr) {
        return -1;
    }
    switch (item) {
    case CapsItemId(CapsItem::StatusItems):
        return ApiGetStatusItemBitmap(static_cast<BYTE*>(buffer));
    case CapsItemId(CapsItem::All):
        return ApiGetAllCaps(handle, item, buffer);
    case CapsItemId(CapsItem::FreeAll):
        return ApiFreeAllCaps(handle, item, buffer);
    default:
        return ApiIsItemAvailable(kApiCapsItems, item) ? ApiGetCapsCore(handle, item, buffer) : 0;
    }
}

// Runs the handler of one item. It does not look at the availability bitmap, so a caller that
// needs that test must make it first, as ApiGetCaps does.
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
    // Declared in the function's own scope so that it outlives the handler call below.
    const ApiSessionPrinter printer(ctx);
    if (!printer.open()) {
        ApiSetLastError(handle, kApiErrorFailed);
        return -1;
    }
    // Every id in kGuardedCaps has a pair in kCapsGuards; an id added to the first list alone
    // would be tested against setting 0. This refusal and the next return before the last error is
    // touched.
    if (Holds(kGuardedCaps, item) && !ApiIsItemSelectable(ctx, record->guardSetting)) {
        return 0;
    }
    if (Holds(kNoTerminalServerCaps, item) && ApiIsTerminalServerSession(ctx)) {
        return 0;
    }
    const DWORD saved = session->state != nullptr ? session->state->lastError : 0;
    // The error is set to failed in advance, so a handler can return -1 without naming a reason.
    // Any other answer, 0 included, counts as success and brings the saved error back, from
    // version kApiLastErrorVersion on.
    ApiSetLastError(handle, kApiErrorFailed);
    const INT answer = record->handler(ctx, item, buffer);
    if (answer != -1 && session->state != nullptr && ApiGetVersion() >= kApiLastErrorVersion) {
        session->state->lastError = saved;
    }
    return answer;
}
