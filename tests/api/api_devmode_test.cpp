// Device modes and quality data of the settings interface: the choice of
// road by flags, the merge of a program's device mode with its custom
// paper, and the quality data a session saves and restores.
#include "api/api_devmode.h"
#include "api/api_session.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/settings_block.h"
#include "tests/api/api_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace api_devmode_test {

namespace {

using zelp::api_test::ApiTest;

constexpr SettingItem kCopiesItem = SettingItem::dmCopies;
constexpr SettingItem kPaperSizeItem = SettingItem::dmPaperSize;
constexpr SettingItem kResolutionWItem = SettingItem::zdmDstResolutionW;
constexpr SettingItem kAdjustModeItem = SettingItem::zdmAdjustMode;
constexpr SettingItem kSortItem = SettingItem::zdmFuncSelectSort;
constexpr SettingItem kCollateItem = SettingItem::dmCollate;

// Each test works on one session from two sides: through the handle that ApiEnable returns, and
// through the settings context behind that handle. Changing a setting in the context and then
// calling by handle shows what the call keeps, drops or replaces. The inherited ctx stays null
// here, because no test calls OpenContext, so the base TearDown has no context to close.
class ApiDevmodeTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        *ApiGetVersionBlock() = ApiVersionBlock{{}, {}, kApiInitialVersion, kApiNewestVersion};
        // The base SetUp has to run first, since the driver directory is looked up through its
        // open printer. The ini is written before ApiEnable so that it is in place when the
        // session opens.
        WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\n");
        handle = ApiEnable(kPrinterAnsi);
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_NE(handle, 0u);
        ApiInitRecord record{0, 16};
        ApiInit(1, &record);
        session = ApiGetSessionContext(handle);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        // The session ends while the printer and machine of the base class still stand.
        ApiDisable(handle);
        ApiTest::TearDown();
    }
    // The buffer starts as 0xCD, so bytes the call leaves unwritten do not pass for zeros. The
    // size check is an EXPECT, because an ASSERT cannot be used in a function that returns a
    // value.
    std::vector<BYTE> Devmode(DWORD flags) {
        std::vector<BYTE> out(StgDevmodeSize, 0xCD);
        EXPECT_EQ(ApiGetDevmode(handle, flags, out.data()), static_cast<INT>(StgDevmodeSize));
        return out;
    }
    static DEVMODEW Public(const std::vector<BYTE>& bytes) {
        DEVMODEW d;
        // Copies only the leading DEVMODEW out of the larger block; the private data behind it is
        // not looked at.
        std::memcpy(&d, bytes.data(), sizeof d);
        return d;
    }

    DWORD handle = 0;
    SettingContext* session = nullptr;
};

TEST_F(ApiDevmodeTest, FlagsChooseTheRoad) {
    // Besides giving the reference value, this call puts the session itself back to the defaults.
    const LONG_PTR defaultCopies = Public(Devmode(kApiDevmodeDefaults)).dmCopies;
    // A setting the session changed: the revalidation keeps it, the
    // defaults road (also when 4 is given with 1) drops it.
    StgSetItem(session, kCopiesItem, defaultCopies + 2);
    // This must come before the defaults road, which overwrites the session. With a default of 1
    // the session holds 3: the revalidation answers 3, and the next call, with both flags, answers
    // 1.
    EXPECT_EQ(Public(Devmode(kApiDevmodeRevalidate)).dmCopies, defaultCopies + 2);
    EXPECT_EQ(Public(Devmode(kApiDevmodeDefaults | kApiDevmodeRevalidate)).dmCopies, defaultCopies);
    // The fresh state comes from the printer's stored device mode, not from
    // the session.
    StgSetItem(session, kCopiesItem, defaultCopies + 3);
    // Only a difference is asked for, so the test does not depend on which copies value the
    // printer has stored.
    EXPECT_NE(Public(Devmode(kApiDevmodeFresh)).dmCopies, defaultCopies + 3);
    EXPECT_EQ(ApiGetLastError(handle), 0);
}

TEST_F(ApiDevmodeTest, NullOutputAsksTheSizeAndStillRunsTheRoad) {
    StgSetItem(session, kCopiesItem, 7);
    EXPECT_EQ(ApiGetDevmode(handle, kApiDevmodeDefaults, nullptr), 1236);
    // Asking for the size is not free of effects: the 7 set above is gone from the session
    // afterwards.
    EXPECT_NE(StgGetItem(session, kCopiesItem), 7);
}

TEST_F(ApiDevmodeTest, RefusedCallsLeaveErrorCodes) {
    std::vector<BYTE> out(StgDevmodeSize, 0xCD);
    // Each row gives the flags, whether the extended call is used, whether it gets an input device
    // mode, and the error code expected. Code 5 stands for the merge flag without an input; the
    // refused flag combinations give 1.
    const struct {
        DWORD flags;
        bool extended;
        bool input;
        DWORD error;
    } cases[] = {
        {kApiDevmodeQueryDevice, false, false, 1},
        {0, false, false, 1},
        {kApiDevmodeMergeInput, false, false, 1}, // 8 is for the extended call
        {kApiDevmodeMergeInput | kApiDevmodeQueryDevice, true, true, 1},
        {0, true, true, 1},
        {kApiDevmodeMergeInput, true, false, 5},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that a code left by the row before cannot satisfy the check.
        ApiSetLastError(handle, 0);
        std::vector<BYTE> in(StgDevmodeSize);
        const INT r =
            c.extended ? ApiGetDevmodeEx(handle, c.flags, out.data(), c.input ? in.data() : nullptr)
                       : ApiGetDevmode(handle, c.flags, out.data());
        EXPECT_EQ(r, -1) << c.flags;
        EXPECT_EQ(ApiGetLastError(handle), static_cast<INT>(c.error)) << c.flags;
    }
    // All rows share this buffer, so the untouched first byte speaks for all six refusals.
    EXPECT_EQ(out[0], 0xCD); // nothing copied
    // Handle 0 and a handle that was not given out are refused by the return value alone. The last
    // call passes real buffers, so a null pointer cannot be the reason for its -1.
    EXPECT_EQ(ApiGetDevmode(0, kApiDevmodeDefaults, out.data()), -1);
    EXPECT_EQ(ApiGetDevmode(handle + 1000, kApiDevmodeDefaults, out.data()), -1);
    EXPECT_EQ(ApiGetDevmodeEx(handle + 1000, kApiDevmodeMergeInput, out.data(), out.data()), -1);
}

TEST_F(ApiDevmodeTest, ExtendedCallWithARoadFlagIgnoresTheInput) {
    std::vector<BYTE> in = Devmode(kApiDevmodeDefaults);
    auto* given = reinterpret_cast<DEVMODEW*>(in.data());
    // The sum is an int and needs the cast back to SHORT. With a default of 1 the input asks for 5
    // copies, a value the session does not hold.
    given->dmCopies = static_cast<SHORT>(given->dmCopies + 4);
    std::vector<BYTE> out(StgDevmodeSize);
    EXPECT_EQ(
        ApiGetDevmodeEx(handle, kApiDevmodeFresh | kApiDevmodeMergeInput, out.data(), in.data()),
        1236);
    EXPECT_NE(Public(out).dmCopies, given->dmCopies);
    // Flags 8 alone take it.
    EXPECT_EQ(ApiGetDevmodeEx(handle, kApiDevmodeMergeInput, out.data(), in.data()), 1236);
    // The call before left other copies in the output, so equality here shows that the input was
    // merged.
    EXPECT_EQ(Public(out).dmCopies, given->dmCopies);
}

TEST_F(ApiDevmodeTest, GivenCustomPaperStandsWhenWithinTheRange) {
    std::vector<BYTE> in = Devmode(kApiDevmodeDefaults);
    auto* given = reinterpret_cast<DEVMODEW*>(in.data());
    // The field bits mark the two sizes as given. DEVMODEW counts in tenths of a millimetre, so
    // 2100 by 2970 is 210 by 297 mm.
    given->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    given->dmPaperWidth = 2100;
    given->dmPaperLength = 2970;
    std::vector<BYTE> out(StgDevmodeSize);
    ASSERT_EQ(ApiGetDevmodeEx(handle, kApiDevmodeMergeInput, out.data(), in.data()), 1236);
    const DEVMODEW merged = Public(out);
    EXPECT_EQ(merged.dmPaperWidth, 2100);
    EXPECT_EQ(merged.dmPaperLength, 2970);
    EXPECT_EQ(merged.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERLENGTH | DM_PAPERWIDTH);
    // Paper described by its measures must not also claim a paper number.
    EXPECT_EQ(merged.dmFields & DM_PAPERSIZE, 0u);
    // Negative or oversized values are not forced into the session.
    for (SHORT bad : {SHORT{-2100}, SHORT{32000}}) {
        given->dmPaperWidth = bad;
        // An unusable width is no error: the call still answers the full size, only the width is
        // not taken over.
        ASSERT_EQ(ApiGetDevmodeEx(handle, kApiDevmodeMergeInput, out.data(), in.data()), 1236);
        EXPECT_NE(Public(out).dmPaperWidth, bad);
    }
}

TEST_F(ApiDevmodeTest, RemergeKeepsTheAdjustModeAndSetsCollateBySort) {
    StgSetItem(session, kAdjustModeItem, 1);
    StgSetItem(session, kSortItem, 1);
    // Sort on and collate off disagree on purpose, so the remerge has to change collate.
    StgSetItem(session, kCollateItem, 0);
    ApiRemergeDevmode(session, nullptr, 0);
    EXPECT_EQ(StgGetItem(session, kAdjustModeItem), 1);
    // Sort is read again after the call, so the check holds whatever value the remerge leaves
    // there.
    EXPECT_EQ(StgGetItem(session, kCollateItem), StgGetItem(session, kSortItem) != 0 ? 1 : 0);
}

TEST_F(ApiDevmodeTest, QualityDataComesBackWithoutTouchingOtherSettings) {
    const LONG_PTR opening = StgGetItem(session, kResolutionWItem);
    // Without a save the restore brings back the settings of the opening.
    StgSetItem(session, kResolutionWItem, opening == 300 ? 600 : 300);
    // The value set before is chosen to differ from the opening one, so the restore has something
    // to undo.
    ASSERT_TRUE(ApiRestoreQualityData(handle));
    EXPECT_EQ(StgGetItem(session, kResolutionWItem), opening);

    StgSetItem(session, kResolutionWItem, 1200);
    ASSERT_TRUE(ApiSaveQualityData(handle));
    const LONG_PTR paper = StgGetItem(session, kPaperSizeItem);
    StgSetItem(session, kResolutionWItem, 400);
    // Changed after the save and to a different paper number, so a restore that brought back every
    // setting would be noticed below.
    StgSetItem(session, kPaperSizeItem, paper == 9 ? 1 : 9);
    ASSERT_TRUE(ApiRestoreQualityData(handle));
    EXPECT_EQ(StgGetItem(session, kResolutionWItem), 1200);
    EXPECT_EQ(StgGetItem(session, kPaperSizeItem), paper == 9 ? 1 : 9);
    // A restore can be repeated.
    StgSetItem(session, kResolutionWItem, 400);
    ASSERT_TRUE(ApiRestoreQualityData(handle));
    EXPECT_EQ(StgGetItem(session, kResolutionWItem), 1200);

    EXPECT_FALSE(ApiSaveQualityData(0));
    EXPECT_FALSE(ApiRestoreQualityData(0));
    EXPECT_FALSE(ApiRestoreQualityData(handle + 1000));
}

} // namespace

} // namespace api_devmode_test
