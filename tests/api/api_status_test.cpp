// Status transactions of the settings interface on a session of the sample
// printer: the frame's answers, guards and last errors, the revision
// handshake, the rollback and the changed-item bitmap, and the plain,
// paper and switch items through the calls the exports forward to.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status.h"
#include "api/api_status_items.h"
#include "api/api_status_records.h"
#include "settings/item_access.h"
#include "settings/settings_block.h"
#include "settings/units.h"
#include "tests/api/api_desc_fixture.h"
#include "tests/api/api_status_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace api_status_test {

namespace {

using zelp::api_test::ApiTest;

constexpr SettingItem kCopies = SettingItem::dmCopies;
constexpr SettingItem kColor = SettingItem::dmColor;
constexpr SettingItem kPresetNo = SettingItem::zdmPresetNo;
constexpr SettingItem kStapleOn = SettingItem::zdmFuncSelectStaple;
constexpr SettingItem kStapleType = SettingItem::zdmStapleType;
constexpr SettingItem kDuplexOn = SettingItem::zdmFuncSelectDuplex;
constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kPunchUnit =
    SettingItem::zdmOutputOptionTypePunch; // without it the sample's rules switch finishing off
constexpr SettingItem kFinisher =
    SettingItem::zdmOutputOption2TypeFIN4EU; // the multi-folding finisher: staples and punches
constexpr SettingItem kSource = SettingItem::dmDefaultSource;
constexpr DWORD kPostcard = 43; // a paper code
constexpr SettingItem kOutPaper = SettingItem::zdmOutPaperSize;
constexpr SettingItem kScaleOn = SettingItem::zdmFuncSelectScale;
constexpr SettingItem kNupOn = SettingItem::zdmFuncSelectNup;
constexpr SettingItem kSortOn = SettingItem::zdmFuncSelectSort;
constexpr SettingItem kMarkOn = SettingItem::zdmFuncSelectMark;
constexpr SettingItem kCoverOn = SettingItem::zdmFuncSelectCover;
constexpr SettingItem kMarginOn = SettingItem::zdmFuncSelectMargin;
constexpr SettingItem kScaleType = SettingItem::zdmScaleType;
constexpr SettingItem kScaleH = SettingItem::zdmScaleH;
constexpr SettingItem kScaleV = SettingItem::zdmScaleV;
constexpr SettingItem kNupKind = SettingItem::zdmNUPPOSTKind;
constexpr SettingItem kNupType = SettingItem::zdmNUPType;
constexpr SettingItem kNupLine = SettingItem::zdmNUPLine;
constexpr SettingItem kDuplexType = SettingItem::zdmDuplexType;
constexpr SettingItem kMarginOdd = SettingItem::zdmMarginOdd;
constexpr SettingItem kMarginEven = SettingItem::zdmMarginEven;
constexpr SettingItem kSortType = SettingItem::zdmSortType;
constexpr SettingItem kMarkType = SettingItem::zdmMarkPaperType;
constexpr SettingItem kMarkTray = SettingItem::zdmMPInputTray;
constexpr SettingItem kCoverType = SettingItem::zdmCoverType;
constexpr SettingItem kCoverTray = SettingItem::zdmCoverInputTray;
constexpr SettingItem kRotation = SettingItem::zdmExtOutputPaperRotation;
constexpr SettingItem kRotationMode = SettingItem::zdmRotationMode;
constexpr SettingItem kNupLayout = SettingItem::zdmNupLayout;
constexpr SettingItem kPaper = SettingItem::dmPaperSize;
using Record = std::array<DWORD, 8>;

// The status transactions themselves, called as a program calls them.
class ApiStatusTest : public zelp::api_test::ApiStatusTest {
  protected:
    INT Set(DWORD item, Record& record, BYTE* changed = nullptr, DWORD mode = 0) {
        return ApiSetStatus(handle, item, record.data(), changed, mode);
    }
    INT Get(DWORD item, Record& record, DWORD revision = 0) {
        return ApiGetStatus(handle, item, record.data(), revision);
    }
    LONG_PTR Item(SettingItem item) const { return StgGetItem(session, item); }
    DWORD Fields() const {
        return reinterpret_cast<const DEVMODEW*>(StgGetSettingsBlock(session)->bytes)->dmFields;
    }
    std::vector<BYTE> Block() const {
        const SettingsBlock* block = StgGetSettingsBlock(session);
        return {block->bytes, block->bytes + sizeof block->bytes};
    }
    // A refused set: -1, last error 7 and the settings as they were.
    void ExpectRefused(DWORD item, Record record) {
        const std::vector<BYTE> before = Block();
        EXPECT_EQ(Set(item, record), -1) << item << " " << record[1];
        EXPECT_EQ(LastError(), 7) << item << " " << record[1];
        EXPECT_EQ(Block(), before) << item << " " << record[1];
    }
};

// --- Record layouts ---------------------------------------------------------------------

TEST(ApiStatusLayoutTest, RecordOffsetsAndSizes) {
    const struct {
        const char* name;
        std::size_t actual;
        std::size_t expected;
    } rows[] = {
        {"head", sizeof(StatusRecordHead), 4},
        {"value record", sizeof(StatusValueRecord), 32},
        {"value", offsetof(StatusValueRecord, value), 4},
        {"switch record", sizeof(StatusSwitchRecord), 32},
        {"switch fields", offsetof(StatusSwitchRecord, fields), 4},
        {"enabled", offsetof(StatusSwitchRecord, enabled), 28},
        {"revision row", sizeof(StatusRevisionRow), 8},
        {"row version", offsetof(StatusRevisionRow, lowestVersion), 4},
        {"paper record", sizeof(PaperSizeStatusRecord), 32},
        {"paper width", offsetof(PaperSizeStatusRecord, width), 8},
        {"paper length", offsetof(PaperSizeStatusRecord, length), 12},
        {"paper orientation", offsetof(PaperSizeStatusRecord, orientation), 16},
        {"output record", sizeof(OutputPaperSizeStatusRecord), 32},
        {"output size", offsetof(OutputPaperSizeStatusRecord, outputSize), 4},
        {"output orientation", offsetof(OutputPaperSizeStatusRecord, orientation), 16},
        {"rotation record", sizeof(PaperRotationStatusRecord), 32},
        {"rotation mode", offsetof(PaperRotationStatusRecord, rotationMode), 8},
        {"booklet layout", offsetof(PaperRotationStatusRecord, bookletLayout), 16},
        {"item state", sizeof(ItemStateFlags), 8},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.actual, row.expected) << row.name;
    }
}

// --- Revision rules ----------------------------------------------------------------------

TEST(ApiStatusRevisionTest, SetAndCompare) {
    const struct {
        bool nullRecord;
        DWORD revision;
        DWORD level;
        DWORD mode;
        INT answer;
    } sets[] = {
        {true, 0, 2, 0, 2},  {false, 2, 2, 0, 0}, {false, 0, 2, 2, 0},
        {false, 3, 2, 0, 1}, {false, 3, 2, 2, 2}, {false, 0xFFFFFFFF, 1, 1, 1},
    };
    for (const auto& s : sets) {
        const DWORD record[8] = {s.revision};
        EXPECT_EQ(ApiCheckSetRevision(nullptr, s.nullRecord ? nullptr : record, s.level, s.mode),
                  s.answer)
            << s.revision << " " << s.mode;
    }
    const struct {
        DWORD revision;
        DWORD level;
        INT answer;
    } compares[] = {{0, 3, 0}, {3, 3, 0}, {1, 3, 1}, {4, 3, 2}, {0xFFFFFFFF, 3, 2}};
    for (const auto& c : compares) {
        EXPECT_EQ(ApiCompareRevision(nullptr, c.level, c.revision), c.answer) << c.revision;
    }
}

TEST(ApiStatusRevisionTest, RevisionZeroAndAboveStandForTheLevel) {
    ApiVersionBlock* block = ApiGetVersionBlock();
    const INT kept = block->currentVersion;
    const StatusRevisionRow rows[] = {{0, 0}, {392, 1}, {408, 10}, {484, 14}};
    EXPECT_EQ(ApiRecordRevision(rows, 4, 0), 3u);
    EXPECT_EQ(ApiRecordRevision(rows, 4, 2), 2u);
    EXPECT_EQ(ApiRecordRevision(rows, 4, 9), 3u);
    block->currentVersion = 13;
    EXPECT_TRUE(ApiSetterRevisionKnown(rows, 4, 0)); // row 0 needs no version
    EXPECT_TRUE(ApiSetterRevisionKnown(rows, 4, 2));
    EXPECT_FALSE(ApiSetterRevisionKnown(rows, 4, 3));
    EXPECT_FALSE(ApiSetterRevisionKnown(rows, 4, 7)); // read as the level
    EXPECT_EQ(ApiGetterRevisionSize(nullptr, rows, 4, 0), 484);
    EXPECT_EQ(ApiGetterRevisionSize(nullptr, rows, 4, 1), 392);
    EXPECT_EQ(ApiGetterRevisionSize(nullptr, rows, 4, 3), -1);
    block->currentVersion = 14;
    EXPECT_EQ(ApiGetterRevisionSize(nullptr, rows, 4, 3), 484);
    block->currentVersion = kept;
}

// --- The frame ------------------------------------------------------------------------------

TEST_F(ApiStatusTest, FrameRefusals) {
    Record r{1, 1};
    EXPECT_EQ(ApiSetStatus(0, 9, r.data(), nullptr, 0), -1);
    EXPECT_EQ(ApiGetStatus(0, 9, r.data(), 0), -1);
    EXPECT_EQ(ApiSetStatus(handle + 1000, 9, r.data(), nullptr, 0), -1);
    const struct {
        DWORD item;
        bool nullRecord;
        INT setError;
        INT getError;
    } cases[] = {
        {37, false, 2, 2},    // record disabled: never available
        {263, false, 2, 2},   // not supported by this build
        {9, true, 5, -1},     // null record (the getter answers the size)
        {36, false, 100, -1}, // enabled without handlers
        {500, false, 2, 2},   // no such item
    };
    for (const auto& c : cases) {
        ApiSetLastError(handle, 0);
        EXPECT_EQ(ApiSetStatus(handle, c.item, c.nullRecord ? nullptr : r.data(), nullptr, 0), -1)
            << c.item;
        EXPECT_EQ(LastError(), c.setError) << c.item;
        ApiSetLastError(handle, 0);
        const INT got = ApiGetStatus(handle, c.item, c.nullRecord ? nullptr : r.data(), 0);
        if (c.getError == -1) {
            EXPECT_EQ(LastError(), 0) << c.item;
        } else {
            EXPECT_EQ(got, -1) << c.item;
            EXPECT_EQ(LastError(), c.getError) << c.item;
        }
    }
}

TEST_F(ApiStatusTest, ItemWithoutRecordAtTheNegotiatedVersion) {
    // Availability follows the offered version, the records the negotiated one.
    Init(9);
    ASSERT_TRUE(ApiIsItemAvailable(kApiStatusItems, 50));
    Record r{1, 1};
    EXPECT_EQ(Set(50, r), -1);
    EXPECT_EQ(LastError(), 100);
    EXPECT_EQ(Get(50, r), -1);
    EXPECT_EQ(LastError(), 100);
}

TEST_F(ApiStatusTest, CopiesSetReadAndRefused) {
    Record r{1, 5};
    StgSetItem(session, kPresetNo, 3);
    EXPECT_EQ(Set(9, r), 0);
    EXPECT_EQ(Item(kCopies), 5);
    EXPECT_NE(Fields() & DM_COPIES, 0u);
    EXPECT_EQ(Item(kPresetNo), -1); // 0xFF: no longer a stored preset
    Record read{};
    EXPECT_EQ(Get(9, read), 32);
    EXPECT_EQ(read[1], 5u);
    EXPECT_EQ(read[0], 1u); // the item's level

    ApiSetLastError(handle, 0);
    const std::vector<BYTE> before = Block();
    std::array<BYTE, 64> changed{};
    changed.fill(0xFF);
    Record refused{1, 0}; // below the description's minimum
    EXPECT_EQ(Set(9, refused, changed.data()), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(Item(kCopies), 5);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(changed, (std::array<BYTE, 64>{}));
    // A later successful set leaves the code of the failure.
    Record six{1, 6};
    EXPECT_EQ(Set(9, six), 0);
    EXPECT_EQ(LastError(), 7);
}

TEST_F(ApiStatusTest, GettersAnswerTheSizeWithoutRecord) {
    for (DWORD item : {2u, 3u, 4u, 5u, 6u, 9u, 7u, 8u, 28u, 11u, 12u, 14u, 15u, 19u, 20u}) {
        EXPECT_EQ(ApiGetStatus(handle, item, nullptr, 0), 32) << item;
    }
}

TEST_F(ApiStatusTest, PlainItemWithoutDescriptionNodeIsRefused) {
    // zdmFuncSelectMarginOverlap has no node in the monochrome sample's description.
    Record r{1, 0};
    EXPECT_EQ(Set(69, r), -1);
    EXPECT_EQ(LastError(), 7);
}

TEST_F(ApiStatusTest, RevisionHandshakeOfGetStatus) {
    // Item 14 has level 2.
    Record r{};
    EXPECT_EQ(Get(14, r, 0), 32);
    EXPECT_EQ(r[0], 2u);
    Record older{};
    EXPECT_EQ(Get(14, older, 1), 32);
    EXPECT_EQ(older[0], 1u);
    Record newer{};
    newer.fill(0xABABABAB);
    EXPECT_EQ(Get(14, newer, 3), -1);
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(newer[0], 0xABABABABu); // untouched
    EXPECT_EQ(newer[1], 0xABABABABu);
}

TEST_F(ApiStatusTest, NewerRecordInModeTwoOnlyAsksTheLevel) {
    // Staple (level 1) with a revision-5 record.
    StgSetItem(session, kPunchUnit, 1);
    StgSetItem(session, kFinisher, 1);
    const std::vector<BYTE> before = Block();
    Record r{5, 50, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(20, r, nullptr, kApiStatusLevelOnly), 1);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(Set(20, r, nullptr, 0), 1); // set, and answered with the level
    EXPECT_EQ(Item(kStapleType), 50);
    EXPECT_NE(Item(kStapleOn), 0);
}

TEST_F(ApiStatusTest, StapleSwitchedOnAndOff) {
    StgSetItem(session, kPunchUnit, 1);
    StgSetItem(session, kFinisher, 1);
    Record on{1, 50, 0, 0, 0, 0, 0, 1};
    std::array<BYTE, 64> changed{};
    EXPECT_EQ(Set(20, on, changed.data()), 0);
    EXPECT_FALSE(ApiTestItemBit(changed.data(), 20)); // kept as asked
    Record read{};
    EXPECT_EQ(Get(20, read), 32);
    EXPECT_EQ(read[1], 50u);
    EXPECT_EQ(read[7], 1u);
    // A second set of the same values reports nothing.
    changed.fill(0xFF);
    EXPECT_EQ(Set(20, on, changed.data()), 0);
    EXPECT_EQ(changed, (std::array<BYTE, 64>{}));
    // Off: the other fields are not looked at.
    Record off{1, 9999, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Set(20, off), 0);
    EXPECT_EQ(Item(kStapleOn), 0);
    EXPECT_EQ(Item(kStapleType), 50);
}

TEST_F(ApiStatusTest, GuardSettingConstrainedRefuses) {
    // Without a duplex unit the duplex switch is constrained; punching is
    // constrained and hidden without a punch unit, stapling without a
    // finisher.
    Record duplex{1, 2, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(15, duplex), -1);
    EXPECT_EQ(LastError(), 7);
    Record punch{1, 3, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(21, punch), -1);
    EXPECT_EQ(LastError(), 7);
    Record staple{1, 50, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(20, staple), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(Item(kStapleOn), 0);
    EXPECT_EQ(Item(kDuplexOn), 0);
}

TEST_F(ApiStatusTest, DuplexBindingsCarryTheirMargins) {
    // With the unit installed a binding takes its two margins, in 0.1 mm,
    // stored in 1/1200 inch, and switches margin shift on.
    StgSetItem(session, kDuplexUnit, 1);
    Record duplex{1, 2, 50, 30, 0, 0, 0, 1};
    ASSERT_EQ(Set(15, duplex), 0) << LastError();
    EXPECT_EQ(Item(kDuplexOn), 1);
    EXPECT_EQ(Item(kDuplexType), 2);
    EXPECT_EQ(Item(kMarginOn), 1);
    EXPECT_EQ(static_cast<DWORD>(Item(kMarginOdd)), StgDisplayToDots(kUnitTenthMm, 50, 1200));
    EXPECT_EQ(static_cast<DWORD>(Item(kMarginEven)), StgDisplayToDots(kUnitTenthMm, 30, 1200));
    Record read{};
    EXPECT_EQ(Get(15, read), 32);
    EXPECT_EQ(read[1], 2u);
    EXPECT_EQ(read[2], StgDotsToDisplay(kUnitTenthMm, Item(kMarginOdd), 1200));
    EXPECT_EQ(read[3], StgDotsToDisplay(kUnitTenthMm, Item(kMarginEven), 1200));
    EXPECT_EQ(read[7], 1u);
    // A margin beyond 50 mm is refused and the settings stay as they were.
    ExpectRefused(15, Record{1, 3, 600, 30, 0, 0, 0, 1});
    // Off: the margins are left and read 0 once margin shift is off.
    Record off{1, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Set(15, off), 0);
    EXPECT_EQ(Item(kDuplexOn), 0);
    StgSetItem(session, kMarginOn, 0);
    EXPECT_EQ(Get(15, read), 32);
    EXPECT_EQ(read[7], 0u);
    EXPECT_EQ(read[2], 0u);
}

TEST_F(ApiStatusTest, SmallBitmapBelowVersionSix) {
    Init(5);
    std::array<BYTE, 64> changed{};
    changed.fill(0xEE);
    Record r{1, 4};
    EXPECT_EQ(Set(9, r, changed.data()), 0);
    for (std::size_t i = 32; i < changed.size(); ++i) {
        ASSERT_EQ(changed[i], 0xEE) << i; // beyond the 32 bytes: as the caller left it
    }
    EXPECT_EQ(ApiChangedBitmapSize(), 32u);
    Init(16);
    EXPECT_EQ(ApiChangedBitmapSize(), 64u);
}

TEST_F(ApiStatusTest, RefusalBeforeTheSnapshotLeavesTheBitmap) {
    std::array<BYTE, 64> changed{};
    changed.fill(0x5A);
    EXPECT_EQ(ApiSetStatus(handle, 9, nullptr, changed.data(), 0), -1);
    EXPECT_EQ(changed[0], 0x5A);
}

TEST_F(ApiStatusTest, ColourReportedThroughItsPlainItem) {
    Record mono{1, 1};
    EXPECT_EQ(Set(5, mono), 0);
    EXPECT_EQ(Item(kColor), 1);
    EXPECT_NE(Fields() & DM_COLOR, 0u);
    Record read{};
    EXPECT_EQ(Get(5, read), 32);
    EXPECT_EQ(read[1], 1u);
}

TEST_F(ApiStatusTest, ItemStatesAreRecordedForEveryRelatedSetting) {
    EXPECT_EQ(ApiRefreshItemStates(session), 269u);
    const ApiState* state = ApiGetSessionState(session);
    ASSERT_NE(state, nullptr);
    // Punching (item 21): its switch (62) is constrained and hidden without a
    // punch unit, and so is its type (120).
    const ItemStateFlags& sw = state->itemStates[(21 - 1) * 8 + 0];
    EXPECT_EQ(sw.excluded, 1u);
    EXPECT_EQ(sw.hidden, 1u);
}

// --- Paper items --------------------------------------------------------------------------------

TEST_F(ApiStatusTest, StandardPaperSize) {
    Record a3{1, 8};
    EXPECT_EQ(Set(7, a3), 0);
    EXPECT_EQ(Item(SettingItem::dmPaperSize), 8);
    EXPECT_NE(Fields() & DM_PAPERSIZE, 0u);
    EXPECT_EQ(Fields() & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
    Record read{};
    read.fill(0xCC);
    EXPECT_EQ(Get(7, read, 2), 32);
    EXPECT_EQ(read[0], 2u);
    EXPECT_EQ(read[1], 8u);
    EXPECT_EQ(read[4], 0u); // no orientation of its own
    Record unknown{1, 4321};
    EXPECT_EQ(Set(7, unknown), -1);
    EXPECT_EQ(Item(SettingItem::dmPaperSize), 8);
}

TEST_F(ApiStatusTest, CustomPaperWithinTheSampleRange) {
    // The sample takes custom sizes from 100 x 139.7 mm to 305 x 600 mm: one
    // outside is refused before anything is written, the caller's record as
    // it was.
    Record narrow{1, 256, 500, 2970};
    EXPECT_EQ(Set(7, narrow), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(narrow[2], 500u);
    EXPECT_EQ(Item(SettingItem::dmPaperSize), 9);
    EXPECT_FALSE(ApiIsCustomSizeInRange(session, 2970, 0));
    EXPECT_FALSE(ApiIsCustomSizeInRange(session, 2100, 6100));
    Record custom{1, 256, 2000, 2500};
    ASSERT_EQ(Set(7, custom), 0) << LastError();
    EXPECT_EQ(Item(SettingItem::dmPaperSize), 256);
    EXPECT_TRUE(ApiIsCustomSizeInRange(session, 2000, 2500));
}

// A program builds its custom size from the limits the driver gave it, in
// either unit and by the wide or the older packed limits: the limits
// themselves and a size between them are taken and read back as they were
// set; one step past a limit is refused.
TEST_F(ApiStatusTest, CustomSizesWithinTheLimitsGivenAreTaken) {
    for (const LONG_PTR unit : {0, 1}) {
        for (const INT version : {16, 15}) {
            Init(version);
            StgSetItem(session, kDspUnitItem, unit);
            INT largest[2] = {};
            INT smallest[2] = {};
            if (version >= 16) {
                ASSERT_EQ(ApiGetCaps(handle, 124, largest), 1);
                ASSERT_EQ(ApiGetCaps(handle, 125, smallest), 1);
            } else {
                const INT packedLargest = ApiGetCaps(handle, 13, nullptr);
                const INT packedSmallest = ApiGetCaps(handle, 14, nullptr);
                largest[0] = packedLargest & 0xFFFF;
                largest[1] = packedLargest >> 16;
                smallest[0] = packedSmallest & 0xFFFF;
                smallest[1] = packedSmallest >> 16;
            }
            const std::string label =
                std::string(unit == 0 ? "0.1 mm" : "0.01 in") + ", version " +
                std::to_string(version) + ": limits " + std::to_string(smallest[0]) + " x " +
                std::to_string(smallest[1]) + " to " + std::to_string(largest[0]) + " x " +
                std::to_string(largest[1]);
            const struct {
                INT width, length;
                bool taken;
            } rows[] = {
                {largest[0], largest[1], true},
                {smallest[0], smallest[1], true},
                {(largest[0] + smallest[0]) / 2, (largest[1] + smallest[1]) / 2, true},
                {largest[0] + 1, largest[1], false},
                {smallest[0], smallest[1] - 1, false},
            };
            for (const auto& row : rows) {
                Record size{2, 256, static_cast<DWORD>(row.width), static_cast<DWORD>(row.length),
                            2};
                EXPECT_EQ(Set(7, size) == 0, row.taken)
                    << label << ": " << row.width << " x " << row.length << " (last error "
                    << LastError() << ")";
                if (!row.taken)
                    continue;
                Record read{};
                ASSERT_EQ(Get(7, read, 2), 32);
                EXPECT_EQ(read[2], static_cast<DWORD>(row.width)) << label;
                EXPECT_EQ(read[3], static_cast<DWORD>(row.length)) << label;
            }
        }
    }
}

TEST_F(ApiStatusTest, CustomPaperOnAMachineShowingInches) {
    // A session that shows inches takes sizes in hundredths of an inch: the
    // sample's range, 100 x 139.7 mm to 305 x 600 mm, is 3.94 x 5.50 in to
    // 12.00 x 23.62 in, by the 16-bit limits of older programs too; the size
    // read back is the size set.
    StgSetItem(session, kDspUnitItem, 1);
    struct Row {
        DWORD width, length;
        bool taken;
    };
    constexpr Row kRows[] = {
        {1180, 1500, true},  {1190, 1500, true},  {850, 1100, true},   {394, 550, true},
        {1200, 2362, true},  {393, 1500, false},  {1180, 549, false},  {1202, 1500, false},
        {1180, 2363, false}, {2499, 1948, false}, {1948, 2499, false},
    };
    for (const INT version : {16, 15}) {
        Init(version);
        for (const Row& row : kRows) {
            Record size{2, 256, row.width, row.length, 2};
            EXPECT_EQ(Set(7, size) == 0, row.taken)
                << "version " << version << ": " << row.width << " x " << row.length
                << " (last error " << LastError() << ")";
            if (!row.taken)
                continue;
            Record read{};
            ASSERT_EQ(Get(7, read, 2), 32);
            EXPECT_EQ(read[1], 256u);
            EXPECT_EQ(read[2], row.width) << "version " << version;
            EXPECT_EQ(read[3], row.length) << "version " << version;
        }
    }
}

TEST_F(ApiStatusTest, CustomSizeLimitsBelowVersionSixteen) {
    Init(15);
    EXPECT_FALSE(ApiIsCustomSizeInRange(session, 0, 2970));
    EXPECT_FALSE(ApiIsCustomSizeInRange(session, 65536 + 1000, 2000)); // not read as 1000
    EXPECT_FALSE(ApiIsCustomSizeInRange(session, -5, 2000));
}

TEST_F(ApiStatusTest, OutputSizeRevisionsOfACustomOutput) {
    StgSetItem(session, SettingItem::zdmOutPaperSize, 1024); // the output follows the input paper
    Record r{};
    EXPECT_EQ(Get(8, r, 1), 32);
    EXPECT_EQ(r[1], 1024u);
    StgSetItem(session, SettingItem::zdmOutPaperSize, 448); // a custom output size
    Record old{};
    old.fill(0x11111111);
    EXPECT_EQ(Get(8, old, 1), -1); // revision 1 cannot describe it
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(old[1], 0x11111111u);
    Record now{};
    EXPECT_EQ(Get(8, now, 0), 32);
    EXPECT_EQ(now[0], 3u);
    EXPECT_EQ(now[1], 448u);
}

TEST_F(ApiStatusTest, RotationSetByRevision) {
    Record turned{1, 1};
    ASSERT_EQ(Set(28, turned), 0) << LastError();
    EXPECT_EQ(Item(kRotation), 1);
    // Revision 2: the mode, and the rotation only with the driver's mode.
    Record byPrinter{2, 0, 1};
    ASSERT_EQ(Set(28, byPrinter), 0);
    EXPECT_EQ(Item(kRotation), 1); // mode 1 leaves the rotation
    EXPECT_EQ(Item(kRotationMode), 1);
    Record byDriver{2, 0, 2};
    ASSERT_EQ(Set(28, byDriver), 0);
    EXPECT_EQ(Item(kRotation), 0);
    EXPECT_EQ(Item(kRotationMode), 2);
    Record read{};
    EXPECT_EQ(Get(28, read, 2), 32);
    EXPECT_EQ(read[1], 0u);
    EXPECT_EQ(read[2], 2u);
    // A mode the description does not offer: refused, nothing written.
    ExpectRefused(28, Record{2, 1, 3});
    // Revision 3 with the printer's mode: the layouts are checked against
    // their nodes and written.
    ExpectRefused(28, Record{3, 0, 1, 77, 77});
    Record newest{3, 0, 1, 2, 1};
    ASSERT_EQ(Set(28, newest), 0) << LastError();
    EXPECT_EQ(Item(kRotationMode), 1);
    EXPECT_EQ(Item(kNupLayout), 2);
}

TEST_F(ApiStatusTest, OutputSizeOfTheDescription) {
    Record a4{2, 9};
    ASSERT_EQ(Set(8, a4), 0) << LastError();
    EXPECT_EQ(Item(kOutPaper), 9);
    Record read{};
    EXPECT_EQ(Get(8, read, 2), 32);
    EXPECT_EQ(read[1], 9u);
    EXPECT_EQ(read[2], 2100u); // the paper's size in 0.1 mm
    EXPECT_EQ(read[3], 2970u);
    Record same{1, 1024};
    ASSERT_EQ(Set(8, same), 0);
    EXPECT_EQ(Item(kOutPaper), 1024);
    // The postcard is no output size of the sample; a custom output size
    // needs revision 2.
    for (Record refused : {Record{1, kPostcard}, Record{1, 448}}) {
        EXPECT_EQ(Set(8, refused), -1) << refused[1];
        EXPECT_EQ(LastError(), 7);
        EXPECT_EQ(Item(kOutPaper), 1024);
    }
}

TEST_F(ApiStatusTest, RotationRevisionsAndVersions) {
    Init(13);
    Record r{};
    EXPECT_EQ(Get(28, r, 3), -1); // revision 3 needs version 14
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(Get(28, r, 2), 32);
    EXPECT_EQ(r[0], 2u);
    EXPECT_EQ(Get(28, r, 0), 32); // revision 0: the level
    EXPECT_EQ(r[0], 3u);
}

// --- Propagation and the changed-item bitmap ----------------------------------------------------

TEST_F(ApiStatusTest, ChangedBitmapReportsWhatTheRulesChanged) {
    StgSetItem(session, kPunchUnit, 1);
    StgSetItem(session, kFinisher, 1);
    Record staple{1, 50, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(Set(20, staple), 0);
    EXPECT_EQ(Item(kStapleOn), 1);
    const LONG_PTR source = Item(kSource);
    // A postcard from a tray: the rules take the bypass and switch finishing off.
    std::array<BYTE, 64> changed{};
    Record postcard{1, kPostcard};
    ASSERT_EQ(Set(7, postcard, changed.data()), 0) << LastError();
    EXPECT_NE(Item(kSource), source);
    EXPECT_EQ(Item(kStapleOn), 0);
    EXPECT_TRUE(ApiTestItemBit(changed.data(), 2)); // paper source
    // Staple went off too, but the finisher cannot staple a postcard: the
    // switch is not offered there, and a change of a switch not offered is
    // not reported.
    EXPECT_FALSE(ApiTestItemBit(changed.data(), 20));
    EXPECT_FALSE(ApiTestItemBit(changed.data(), 7));  // kept as asked
    EXPECT_FALSE(ApiTestItemBit(changed.data(), 9));  // copies did not change
    EXPECT_FALSE(ApiTestItemBit(changed.data(), 21)); // punch was already off
}

TEST_F(ApiStatusTest, VerifierRejectionRollsBack) {
    StgSetItem(session, kPunchUnit, 1);
    StgSetItem(session, kFinisher, 1);
    Record postcard{1, kPostcard};
    ASSERT_EQ(Set(7, postcard), 0);
    // The switch already reads on, so the trial is skipped; the device-mode
    // merge of the propagation switches stapling off again and the verifier
    // sees it.
    StgSetItem(session, kStapleOn, 1);
    const std::vector<BYTE> before = Block();
    std::array<BYTE, 64> changed{};
    changed.fill(0xFF);
    Record staple{1, 50, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(20, staple, changed.data()), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(changed, (std::array<BYTE, 64>{}));
}

TEST_F(ApiStatusTest, WatermarkChoiceNeedsAStoredStamp) {
    // The sample printer has no stored stamps: the list holds only "none".
    ASSERT_LE(ApiGetCaps(handle, 32, nullptr), 1);
    Record pick{1, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Set(17, pick), -1);
    EXPECT_EQ(LastError(), 7);
    StgSetItem(session, SettingItem::zdmFuncSelectWaterMark, 1);
    Record off{1, 9999, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Set(17, off), 0);
    EXPECT_EQ(Item(SettingItem::zdmFuncSelectWaterMark), 0);
    StgSetItem(session, SettingItem::zdmWmID, 4);
    Record read{};
    EXPECT_EQ(Get(17, read), 32);
    EXPECT_EQ(read[1], 5u); // zdmWmID counts from 0
}

// --- Switch items ------------------------------------------------------------------------------

// The layout and finishing switches of the sample printer, end to end: set,
// read back, refused values rolled back.
TEST_F(ApiStatusTest, ScaleOnTheSample) {
    Record zoom{2, 1, 150, 0, 1, 0, 0, 1};
    ASSERT_EQ(Set(11, zoom), 0) << LastError();
    EXPECT_EQ(Item(kScaleOn), 1);
    EXPECT_EQ(Item(kScaleType), 1);
    EXPECT_EQ(Item(kScaleH), 150);
    EXPECT_EQ(Item(SettingItem::zdmScaleCentering), 1); // centred
    Record separate{2, 3, 80, 120, 0, 0, 0, 1};
    ASSERT_EQ(Set(11, separate), 0);
    Record read{};
    EXPECT_EQ(Get(11, read, 2), 32);
    EXPECT_EQ(read[1], 3u);
    EXPECT_EQ(read[2], 80u);
    EXPECT_EQ(read[3], 120u);
    EXPECT_EQ(read[7], 1u);
    EXPECT_EQ(Item(kScaleH), 80);
    EXPECT_EQ(Item(kScaleV), 120);
    // A zoom beyond 400 percent: refused, the settings as they were.
    ExpectRefused(11, Record{1, 1, 500, 0, 0, 0, 0, 1});
    // Fit to the output paper: the zoom follows the papers (A4 on A4: 100).
    Record fit{1, 2, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(Set(11, fit), 0);
    EXPECT_EQ(Item(kScaleType), 2);
    EXPECT_EQ(Get(11, read, 1), 32);
    EXPECT_EQ(read[2], 100u);
    Record off{1, 77, 9999, 0, 0, 0, 0, 0};
    ASSERT_EQ(Set(11, off), 0);
    EXPECT_EQ(Item(kScaleOn), 0);
}

TEST_F(ApiStatusTest, CoversAndMarkPaperOnTheSample) {
    Record cover{1, 2, 1, 0, 0, 0, 0, 1}; // printed on the front, from tray 1
    ASSERT_EQ(Set(12, cover), 0) << LastError();
    EXPECT_EQ(Item(kCoverOn), 1);
    EXPECT_EQ(Item(kCoverType), 2);
    EXPECT_EQ(Item(kCoverTray), 1);
    Record read{};
    EXPECT_EQ(Get(12, read), 32);
    EXPECT_EQ(read[1], 2u);
    EXPECT_EQ(read[2], 1u);
    EXPECT_EQ(read[7], 1u);
    // Printed on both sides is hidden without the duplex unit.
    Record both{1, 3, 4, 0, 0, 0, 0, 1};
    ExpectRefused(12, both);
    StgSetItem(session, kDuplexUnit, 1);
    ASSERT_EQ(Set(12, both), 0) << LastError();
    EXPECT_EQ(Item(kCoverType), 3);
    EXPECT_EQ(Item(kCoverTray), 4);
    ExpectRefused(12, Record{1, 1, 11, 0, 0, 0, 0, 1}); // a tray the model lacks

    Record mark{1, 2, 3, 0, 0, 0, 0, 1}; // printed, from tray 2 (source code 3)
    ASSERT_EQ(Set(13, mark), 0) << LastError();
    EXPECT_EQ(Item(kMarkOn), 1);
    EXPECT_EQ(Item(kMarkType), 2);
    EXPECT_EQ(Item(kMarkTray), 3);
    EXPECT_EQ(Get(13, read), 32);
    EXPECT_EQ(read[1], 2u);
    EXPECT_EQ(read[2], 3u);
    Record off{1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Set(13, off), 0);
    EXPECT_EQ(Item(kMarkOn), 0);
}

TEST_F(ApiStatusTest, NupLayoutsSetTheirKind) {
    const struct {
        DWORD layout;
        LONG_PTR kind;
    } layouts[] = {{1, 1}, {2, 1}, {33, 2}, {34, 2}, {65, 3}};
    for (const auto& l : layouts) {
        Record r{2, l.layout, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(Set(14, r), 0) << l.layout << " " << LastError();
        EXPECT_EQ(Item(kNupOn), 1);
        EXPECT_EQ(Item(kNupType), static_cast<LONG_PTR>(l.layout));
        EXPECT_EQ(Item(kNupKind), l.kind) << l.layout;
        EXPECT_EQ(Item(kNupLine), 1);
    }
    Record read{};
    EXPECT_EQ(Get(14, read, 2), 32);
    EXPECT_EQ(read[1], 65u);
    EXPECT_EQ(read[2], 1u);
    // Nine pages are refused on A3; the kind and layout stay.
    StgSetItem(session, kPaper, 8);
    Record four{2, 33, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(Set(14, four), 0) << LastError();
    ExpectRefused(14, Record{2, 65, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(Item(kNupKind), 2);
    ExpectRefused(14, Record{2, 97, 0, 0, 0, 0, 0, 1}); // sixteen pages: not offered
}

// Four pages a sheet are offered in landscape as in portrait (the sample's
// description ties N-up to no orientation), and turning landscape on keeps
// the layout: the changed-item bitmap names neither N-up nor duplex.
TEST_F(ApiStatusTest, NupFourUpInLandscape) {
    constexpr DWORD kOrientationStatus = 6, kNupStatus = 14, kDuplexStatus = 15;
    constexpr DWORD kPortrait = 1, kLandscape = 2;
    Record landscape{1, kLandscape};
    ASSERT_EQ(Set(kOrientationStatus, landscape), 0) << LastError();
    for (const DWORD layout : {33u, 34u}) {
        Record r{2, layout, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(Set(kNupStatus, r), 0) << layout << " " << LastError();
        EXPECT_EQ(Item(kNupType), static_cast<LONG_PTR>(layout));
        EXPECT_EQ(Item(kNupKind), 2);
    }
    Record portrait{1, kPortrait};
    ASSERT_EQ(Set(kOrientationStatus, portrait), 0) << LastError();
    Record four{2, 33, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(Set(kNupStatus, four), 0) << LastError();
    std::array<BYTE, 64> changed{};
    ASSERT_EQ(Set(kOrientationStatus, landscape, changed.data()), 0) << LastError();
    EXPECT_EQ(Item(kNupOn), 1);
    EXPECT_EQ(Item(kNupType), 33);
    EXPECT_EQ(Item(kNupKind), 2);
    EXPECT_FALSE(ApiTestItemBit(changed.data(), kNupStatus));
    EXPECT_FALSE(ApiTestItemBit(changed.data(), kDuplexStatus)) << "the sample has no duplex unit";
}

TEST_F(ApiStatusTest, MarginShiftOnTheSample) {
    // The setter never reads the switch word: it always switches the shift on.
    Record shift{1, 3, 50, 30, 0, 0, 0, 0};
    ASSERT_EQ(Set(18, shift), 0) << LastError();
    EXPECT_EQ(Item(kMarginOn), 1);
    EXPECT_EQ(Item(SettingItem::zdmShiftDir), 3); // zdmShiftDir: right and top
    EXPECT_EQ(static_cast<DWORD>(Item(SettingItem::zdmShiftMarginX)),
              StgDisplayToDots(kUnitTenthMm, 50, 1200));
    EXPECT_EQ(static_cast<DWORD>(Item(SettingItem::zdmShiftMarginY)),
              StgDisplayToDots(kUnitTenthMm, 30, 1200));
    Record read{};
    EXPECT_EQ(Get(18, read), 32);
    EXPECT_EQ(read[1], 3u);
    EXPECT_EQ(read[2], StgDotsToDisplay(kUnitTenthMm, Item(SettingItem::zdmShiftMarginX), 1200));
    ExpectRefused(18, Record{1, 5, 50, 30, 0, 0, 0, 1});  // no such direction
    ExpectRefused(18, Record{1, 1, 50, 600, 0, 0, 0, 1}); // 60 mm: beyond the range
}

TEST_F(ApiStatusTest, SortOnTheSample) {
    EXPECT_EQ(Item(kSortOn), 1); // on by default, as the collation
    Record rotated{1, 6, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(Set(19, rotated), 0) << LastError();
    EXPECT_EQ(Item(kSortType), 6);
    Record read{};
    EXPECT_EQ(Get(19, read, 1), 32);
    EXPECT_EQ(read[1], 6u);
    EXPECT_EQ(read[7], 1u);
    // Shifted sets need a shifting unit the model does not have.
    ExpectRefused(19, Record{1, 4, 0, 0, 0, 0, 0, 1});
    Record off{1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(Set(19, off), 0);
    EXPECT_EQ(Item(kSortOn), 0);
}

// Margin shift on a small description, through its handlers (no session:
// the frame is not involved).
class ApiStatusShiftTest : public zelp::api_test::ApiDescTest {
  protected:
    void SetUp() override {
        ApiDescTest::SetUp();
        vocabulary.symbols = {
            {"ZPD_ShiftDir", {95, 611}}, {"ZPD_ShiftX", {96, 604}}, {"ZPD_ShiftY", {97, 605}}};
        ASSERT_TRUE(Load(Numeric("ZPD_ShiftDir", 0, 4) + Numeric("ZPD_ShiftX", 0, 2400) +
                         Numeric("ZPD_ShiftY", 0, 2400)));
    }
};

TEST_F(ApiStatusShiftTest, MarginShiftIgnoresTheSwitchWord) {
    // 5 mm are 236 dots (the largest even count not beyond 5 mm), 3 mm 140.
    StatusSwitchRecord r{};
    const DWORD fields[3] = {1, 50, 30};
    std::memcpy(r.fields, fields, sizeof fields);
    r.revision = 1;
    r.enabled = 0;
    ASSERT_EQ(ApiSetSwitchStatus(ctx, 18, &r, nullptr, 0), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmShiftDir), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmShiftMarginX), 236);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmShiftMarginY), 140);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFuncSelectMargin),
              1); // margin shift switched on all the same
    EXPECT_EQ(ApiVerifySwitchKept(ctx, 18, &r, nullptr, 0), 1);

    StatusSwitchRecord read{};
    read.enabled = 0x77;
    EXPECT_EQ(ApiGetSwitchStatus(ctx, 18, &read, 0), 32);
    DWORD back[3] = {};
    std::memcpy(back, read.fields, sizeof back);
    EXPECT_EQ(back[0], 1u);
    EXPECT_EQ(back[1], 50u);
    EXPECT_EQ(back[2], 30u);
    EXPECT_EQ(read.enabled, 0x77u); // not reported by this item
    StgSetItem(ctx, SettingItem::zdmFuncSelectMargin, 0);
    EXPECT_EQ(ApiGetSwitchStatus(ctx, 18, &read, 0), 32);
    std::memcpy(back, read.fields, sizeof back);
    EXPECT_EQ(back[1], 0u); // read 0 while margin shift is off

    const DWORD far[3] = {1, 3000, 30}; // 300 mm: beyond the range
    std::memcpy(r.fields, far, sizeof far);
    EXPECT_EQ(ApiSetSwitchStatus(ctx, 18, &r, nullptr, 0), -1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmShiftMarginX), 236);
}

// Scaling on a small description, through its handlers.
class ApiStatusScaleTest : public zelp::api_test::ApiDescTest {
  protected:
    void SetUp() override {
        ApiDescTest::SetUp();
        kept = ApiGetVersionBlock()->currentVersion;
        ApiGetVersionBlock()->currentVersion = 16;
        vocabulary.symbols = {
            {"ZPD_ScaleType", {87, 601}}, {"ZPD_ScaleH", {89, 602}}, {"ZPD_ScaleV", {90, 603}}};
        vocabulary.constants = {
            {"IDS_SCALETYPE_1", 62}, {"IDS_SCALETYPE_2", 61}, {"IDS_SCALETYPE_3", 63}};
        ASSERT_TRUE(Load("*OpenUI *ZPD_ScaleType: PickOne\n"
                         "*ZPD_ScaleType IDS_SCALETYPE_1 ZOOM: \"\"\n"
                         "*ZPD_ScaleType IDS_SCALETYPE_3 SEPARATE: \"\"\n"
                         "*CloseUI\n" +
                         Numeric("ZPD_ScaleH", 20, 400) + Numeric("ZPD_ScaleV", 25, 300)));
    }
    void TearDown() override {
        ApiGetVersionBlock()->currentVersion = kept;
        ApiDescTest::TearDown();
    }
    static StatusSwitchRecord Scale(DWORD revision, DWORD type, DWORD zoom, DWORD zoomV,
                                    DWORD centering, DWORD enabled) {
        StatusSwitchRecord r{};
        const DWORD fields[4] = {type, zoom, zoomV, centering};
        std::memcpy(r.fields, fields, sizeof fields);
        r.revision = revision;
        r.enabled = enabled;
        return r;
    }
    INT kept = 0;
};

TEST_F(ApiStatusScaleTest, FieldsByTypeAndRevision) {
    const struct {
        DWORD revision;
        DWORD type;
        DWORD zoom;
        DWORD zoomV;
        INT answer;
    } cases[] = {
        {1, 3, 150, 80, 1},  // separate zooms
        {1, 1, 500, 80, -1}, // zoom beyond the range
        {1, 2, 100, 80, -1}, // the type is no option of the description
        {2, 1, 120, 80, -1}, // from revision 2 the centering is checked: no node
    };
    for (const auto& c : cases) {
        StatusSwitchRecord r = Scale(c.revision, c.type, c.zoom, c.zoomV, 1, 1);
        EXPECT_EQ(ApiSetSwitchStatus(ctx, 11, &r, nullptr, 0), c.answer) << c.type << " " << c.zoom;
    }
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmScaleType), 3);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmScaleH), 150);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmScaleV), 80);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFuncSelectScale), 1);
    StatusSwitchRecord asked = Scale(1, 3, 150, 80, 0, 1);
    EXPECT_EQ(ApiVerifySwitchStatus(ctx, 11, &asked, nullptr, 0), 1);
    StgSetItem(ctx, SettingItem::zdmScaleV, 90); // the rules changed the vertical zoom
    EXPECT_EQ(ApiVerifySwitchStatus(ctx, 11, &asked, nullptr, 0), -1);

    StatusSwitchRecord read{};
    EXPECT_EQ(ApiGetSwitchStatus(ctx, 11, &read, 1), 32);
    DWORD fields[3] = {};
    std::memcpy(fields, read.fields, sizeof fields);
    EXPECT_EQ(fields[0], 3u);
    EXPECT_EQ(fields[2], 90u);
    EXPECT_EQ(read.enabled, 1u);

    // Off: nothing else of the record is looked at.
    StatusSwitchRecord off = Scale(1, 77, 9999, 9999, 0, 0);
    EXPECT_EQ(ApiSetSwitchStatus(ctx, 11, &off, nullptr, 0), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmFuncSelectScale), 0);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmScaleType), 3);
    EXPECT_EQ(ApiVerifySwitchStatus(ctx, 11, &off, nullptr, 0), 1);
}

TEST(ApiStatusSwitchTest, NupKindOfLayout) {
    ApiVersionBlock* block = ApiGetVersionBlock();
    const INT kept = block->currentVersion;
    block->currentVersion = 14;
    const struct {
        DWORD layout;
        INT at14;
        INT at15;
    } rows[] = {
        {1, 1, 1},    {38, 2, 2},    {70, 3, 3},    {101, 4, 4},   {130, 0, 11},    {161, 0, 10},
        {163, 0, 10}, {164, -1, -1}, {32770, 9, 9}, {32772, 9, 9}, {32773, -1, -1}, {4, -1, -1},
    };
    for (const auto& row : rows) {
        block->currentVersion = 14;
        EXPECT_EQ(ApiNupKindOfLayout(row.layout), row.at14) << row.layout;
        block->currentVersion = 15;
        EXPECT_EQ(ApiNupKindOfLayout(row.layout), row.at15) << row.layout;
    }
    block->currentVersion = kept;
}

} // namespace

} // namespace api_status_test
