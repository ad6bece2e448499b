#include "api/exc_command_table.h"
#include "api/exc_session.h"

#include <cstring>
#include <iterator>

namespace {

// APLPAGESIZE, APLPAGELAYOUT, PAPER, TRAY.
const DWORD kRequiredIds[] = {8, 7, 46, 13};
const RequiredCommandList kRequired = {static_cast<DWORD>(std::size(kRequiredIds)), kRequiredIds};

// zdmFuncSelectSort is reported through COLLATE (zdmSortType).
const CommandIdPair kIdPairs[] = {{61, 119}};
const CommandIdMap kIdMap = {static_cast<DWORD>(std::size(kIdPairs)), kIdPairs};

// Hole kinds 1 JP2, 2 US2, 3 US3, 4 EU4, 5 NEU4, 6 a kind only the settings
// produce.
const KindBasePair kPunchHolePairs[] = {{1, 1}, {2, 1}, {3, 17}, {4, 33}, {5, 49}, {6, 66}};
const KindBaseTable kPunchHoleBases = {static_cast<DWORD>(std::size(kPunchHolePairs)),
                                       kPunchHolePairs};

// Booklet kinds 0 OFF, 1 BOOKLETC, 2 BOOKLETF.
const KindBasePair kBookletPairs[] = {{0, 1}, {1, 17}, {2, 20}};
const KindBaseTable kBookletBases = {static_cast<DWORD>(std::size(kBookletPairs)), kBookletPairs};

constexpr DWORD kBoth = 16;
const WatermarkLineRecord kWatermarkLines[] = {
    {0, 0, 16, SettingItem::wdmWmChar},
    {1, 0, 16, SettingItem::wdmWmImage},
    {kBoth, 2, 4, SettingItem::wdmWmPage}, // 0 passes over the start and end page
    {kBoth, 0, 8, SettingItem::wdmWmStartPage},
    {kBoth, 0, 8, SettingItem::wdmWmEndPage},
    {kBoth, 0, kExcWatermarkFixedLine, std::nullopt}, // WMKORDER = PAPER
    {kBoth, 0, 1, SettingItem::wdmWmPosi},
    {kBoth, 0, 4, SettingItem::wdmWmOpaque},
    {0, 0, 8, SettingItem::wdmWmDensity},
    {1, 0, 8, SettingItem::wdmWmFontScale},
    {0, 0, 1, SettingItem::wdmWmEffect},
    {0, 0, 8, SettingItem::wdmWmAngle},
    {0, 0, 16, SettingItem::wdmWmFontName},
    {0, 0, 8, SettingItem::wdmWmFontPoint},
    {0, 0, 1, SettingItem::wdmWmFontStyle},
    {0, 0, 8, SettingItem::wdmWmColorR},
    {0, 0, 8, SettingItem::wdmWmColorG},
    {0, 0, 8, SettingItem::wdmWmColorB},
};
const WatermarkLineTable kWatermarkLineTable = {static_cast<DWORD>(std::size(kWatermarkLines)),
                                                kWatermarkLines};

bool HasDependentKey(const CommandRecord& record, const char* key) {
    if ((record.valueType & (kCommandTypeEnum | kCommandTypeOnOff)) == 0 ||
        record.values == nullptr) {
        return false;
    }
    for (ULONGLONG n = 0; n < record.values->count; ++n) {
        const char* dependent = record.values->values[n].dependentKey;
        if (dependent != nullptr && std::strcmp(dependent, key) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* const kExcForceFeedValues[kExcForceFeedValueCount] = {"SEF", "LEF", "ALL"};

const CommandTable* ExcGetCommandTable() {
    return StgGetAvailabilityTable();
}

const RequiredCommandList* ExcGetRequiredCommandList() {
    return &kRequired;
}

const CommandIdMap* ExcGetCommandIdMap() {
    return &kIdMap;
}

const WatermarkLineTable* ExcGetWatermarkLineTable() {
    return &kWatermarkLineTable;
}

const KindBaseTable* ExcGetPunchHoleBaseTable() {
    return &kPunchHoleBases;
}

const KindBaseTable* ExcGetBookletBaseTable() {
    return &kBookletBases;
}

const CommandRecord* ExcFindCommand(ExcSession* session, const char* key, ULONGLONG mask) {
    if (key == nullptr) {
        return nullptr;
    }
    const CommandTable* table = ExcGetCommandTable();
    for (DWORD n = 0; n < table->count; ++n) {
        const CommandRecord& record = table->records[n];
        const bool matches = record.keyword != nullptr ? std::strcmp(record.keyword, key) == 0
                                                       : HasDependentKey(record, key);
        if (!matches) {
            continue;
        }
        if ((record.accessMask & mask) == 0) {
            return nullptr;
        }
        if ((record.accessMask & kExcAccessPrinterOption) != 0 && record.gate != nullptr) {
            // A condition on the installed options needs the session's settings.
            SettingContext* context = session != nullptr ? session->context : nullptr;
            if (context == nullptr || !DscTestMappedConditionChain(context, record.gate)) {
                return nullptr;
            }
        }
        return &record;
    }
    return nullptr;
}

const CommandRecord* ExcFindCommandById(DWORD id, ULONGLONG mask, SettingContext*) {
    const CommandTable* table = ExcGetCommandTable();
    for (DWORD n = 0; n < table->count; ++n) {
        const CommandRecord& record = table->records[n];
        if (record.item == id) {
            return (record.accessMask & mask) != 0 ? &record : nullptr;
        }
    }
    return nullptr;
}

DWORD ExcMapCommandId(DWORD id) {
    for (DWORD n = 0; n < kIdMap.count; ++n) {
        if (kIdMap.pairs[n].optionId == id) {
            return kIdMap.pairs[n].commandId;
        }
    }
    return 0;
}
