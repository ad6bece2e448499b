// The print-quality status items: resolution codes and numbers, colour
// planes, the adjustments that edit the page's or one object's setting,
// the colour balance, and the single-setting items with their gates and
// value tables.
#include "api/api_caps.h"
#include "api/api_status_handlers.h"
#include "api/api_support.h"
#include "tests/api/api_status_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace api_status_quality_test {

namespace {

using zelp::api_test::ApiStatusTest;

// Starts each test with a value check that accepts everything. Tests that care about the check
// replace the itemValueAllowed hook with one that refuses an item or notes which item was asked,
// and the colour balance test calls AllowAll again to lift its refusal.
class ApiQualityStatusTest : public ApiStatusTest {
  protected:
    void SetUp() override {
        ApiStatusTest::SetUp();
        AllowAll();
    }
    // Fills the one value a caller sends. Which setting it lands in is not part of the record: the
    // setter takes that from the adjust mode and adjust object in force.
    static AdjustStatusRecord Adjust(SHORT value) {
        AdjustStatusRecord r{};
        r.revision = 1;
        r.value = value;
        return r;
    }
};

TEST_F(ApiQualityStatusTest, ResolutionCodes) {
    // The codes below hold for a printer that lists its resolutions, so the test stops here if
    // that is not so.
    ASSERT_EQ(ApiResolutionIsNumeric(session), 0); // the sample lists its resolutions
    StatusValueRecord r{1, 3, {}};
    ASSERT_EQ(SetAndVerify(34, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmDstResolutionW), 600);
    StatusValueRecord back{};
    EXPECT_EQ(Get(34, &back), 32);
    EXPECT_EQ(back.value, 3u);
    // The setting keeps the 600 dpi and not the code, so the getter has to search the codes by
    // resolution and finds 3 before 0x24.
    r.value = 0x24; // 600 dpi under another code reads back as the first
    ASSERT_EQ(Set(34, &r), 1);
    EXPECT_EQ(Get(34, &back), 32);
    EXPECT_EQ(back.value, 3u);
    r.value = 7; // no such code
    EXPECT_EQ(Set(34, &r), -1);
    EXPECT_EQ(LastError(), 100);
    // 0x10004 cut to 16 bits is 4, the code for 1200 dpi.
    r.value = 0x10004; // only the low 16 bits name the code
    ASSERT_EQ(Set(34, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmDstResolutionW), 1200);
}

TEST_F(ApiQualityStatusTest, ColorPlanes) {
    ColorPlanesStatusRecord r{};
    r.revision = 1;
    EXPECT_EQ(Set(35, &r), -1); // a print needs a plane
    r.cyan = r.magenta = r.yellow = 1;
    ASSERT_EQ(SetAndVerify(35, &r), 1);
    // A fresh record drops the three colours, so the read back shows that black replaced them and
    // was not added to them.
    r = ColorPlanesStatusRecord{};
    r.black = 1;
    ASSERT_EQ(SetAndVerify(35, &r), 1);
    ColorPlanesStatusRecord back{};
    EXPECT_EQ(Get(35, &back), 32);
    EXPECT_EQ(back.cyan, 0u);
    EXPECT_EQ(back.magenta, 0u);
    EXPECT_EQ(back.yellow, 0u);
    EXPECT_EQ(back.black, 1u);
}

TEST_F(ApiQualityStatusTest, AdjustmentsEditThePageOrOneObject) {
    Put(SettingItem::zdmAdjustMode, 0);
    Put(SettingItem::zdmBrightness, 5);
    AdjustStatusRecord r = Adjust(-10);
    ASSERT_EQ(SetAndVerify(40, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmBrightness), -10);
    // Per object, the text's brightness is edited.
    Put(SettingItem::zdmAdjustMode, 1);
    // Object 0 sends the value to the text's setting and object 2, further down, to the image's.
    // The page's own brightness must stay at -10 meanwhile.
    Put(SettingItem::zdmAdjustObject, 0);
    r = Adjust(7);
    ASSERT_EQ(SetAndVerify(40, &r), 1);
    EXPECT_EQ(Setting(SettingItem::wdmBrightnessText), 7);
    EXPECT_EQ(Setting(SettingItem::zdmBrightness), -10);
    AdjustStatusRecord back{};
    EXPECT_EQ(Get(40, &back), 32);
    // One Get hands out the page's value and the object's value side by side, whatever the mode
    // last edited.
    EXPECT_EQ(back.value, -10);
    EXPECT_EQ(back.textValue, 7);

    // Contrast of images, still checked against the page's contrast.
    Put(SettingItem::zdmAdjustObject, 2);
    DWORD asked = 0;
    static DWORD* seen = &asked;
    DscNodeQueryPeers().itemValueAllowed = [](DWORD item, LONG_PTR, SettingContext*) -> INT {
        *seen = item;
        return 1;
    };
    r = Adjust(3);
    ASSERT_EQ(Set(41, &r), 1);
    // The value check is asked about item 139, the page's contrast, while the value itself goes
    // into the image's contrast.
    EXPECT_EQ(asked, 139u);
    EXPECT_EQ(Setting(SettingItem::wdmContrastImage), 3);
    // The verifier sees what the rules left.
    Put(SettingItem::wdmContrastImage, 4);
    // The record still asks for 3 and the setting now holds 4, so Verify compares with the current
    // setting and not with what Set was given.
    EXPECT_EQ(Verify(41, &r), -1);
}

TEST_F(ApiQualityStatusTest, ColorModeForPhotosOnly) {
    Put(SettingItem::zdmAdjustMode, 1);
    Put(SettingItem::zdmAdjustObject, 0);
    // The value check accepts everything, so the refusal comes from the adjust object: it is 0,
    // the text, for which this item cannot be set.
    AdjustStatusRecord r = Adjust(255);
    EXPECT_EQ(Set(39, &r), -1);
}

TEST_F(ApiQualityStatusTest, ColorBalanceWritesAllOrNothing) {
    Put(SettingItem::zdmAdjustMode, 0);
    Put(SettingItem::zdmColorBalanceR, 0);
    Put(SettingItem::zdmColorBalanceG, 0);
    Put(SettingItem::zdmColorBalanceB, 0);
    // One channel is refused and the others are accepted. The setter has to check all three before
    // it writes the first; writing each one as it passes would leave 1 in red and 2 in green.
    DscNodeQueryPeers().itemValueAllowed = [](DWORD item, LONG_PTR, SettingContext*) -> INT {
        return item == 143 ? 0 : 1;
    };
    ColorBalanceStatusRecord r{};
    r.revision = 1;
    r.values[0][0] = 1;
    r.values[0][1] = 2;
    r.values[0][2] = 3;
    EXPECT_EQ(Set(43, &r), -1);
    EXPECT_EQ(Setting(SettingItem::zdmColorBalanceR), 0);
    EXPECT_EQ(Setting(SettingItem::zdmColorBalanceG), 0);
    AllowAll();
    ASSERT_EQ(SetAndVerify(43, &r), 1);
    ColorBalanceStatusRecord back{};
    EXPECT_EQ(Get(43, &back), 32);
    EXPECT_EQ(back.values[0][2], 3);
}

TEST_F(ApiQualityStatusTest, PlainSingleSettings) {
    StatusValueRecord r{1, 1, {}};
    ASSERT_EQ(SetAndVerify(45, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutput2A4Fit), 1);
    // The odd starting value proves that the getter wrote the 1 that is read back.
    StatusValueRecord back{1, 0xEEEE, {}};
    EXPECT_EQ(Get(45, &back), 32);
    EXPECT_EQ(back.value, 1u);
    EXPECT_EQ(Get(45, nullptr), 32);
    DscNodeQueryPeers().itemValueAllowed = [](DWORD, LONG_PTR, SettingContext*) -> INT {
        return 3;
    };
    // The refused 0 must leave the 1 from before in place.
    r.value = 0;
    EXPECT_EQ(Set(45, &r), -1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutput2A4Fit), 1);
    // The reduced-font item is read only.
    EXPECT_EQ(ApiFindStatusItem(75)->setter, nullptr);
    EXPECT_EQ(Get(75, &back), 32);
}

TEST_F(ApiQualityStatusTest, CoverMediaTypesMoveTogether) {
    // The hook has no captures, so it can report back through a static variable only. It is reset
    // by assignment, because a static is initialised once and a repeated run would start with the
    // old item.
    static DWORD asked;
    asked = 0;
    // Item 404 alone is accepted, so the one check has to stand for all five settings written
    // below.
    DscNodeQueryPeers().itemValueAllowed = [](DWORD item, LONG_PTR, SettingContext*) -> INT {
        asked = item;
        return item == 404 ? 1 : 0;
    };
    StatusValueRecord r{1, 5, {}};
    ASSERT_EQ(SetAndVerify(66, &r), 1);
    EXPECT_EQ(asked, 404u);
    for (SettingItem item : {SettingItem::zdmCoverMediaType, SettingItem::zdmBackCoverMediaType,
                             SettingItem::zdmMPInputMediaType, SettingItem::zdmChapterMediaType,
                             SettingItem::zdmReverseCoverMediaType}) {
        EXPECT_EQ(Setting(item), 5) << item;
    }
    StatusValueRecord back{};
    // The five settings are made to differ, 6 here and 5 in the others, to show which one the
    // getter reads.
    Put(SettingItem::zdmMPInputMediaType, 6);
    EXPECT_EQ(Get(66, &back), 32);
    EXPECT_EQ(back.value, 6u);
}

// Bit n of loadShareUsable makes row n of the table usable. A row pairs a public value with the
// setting stored for it, and rows 0 and 1 share the public value 0, stored as 0 and as 16. The
// test changes the mask by hand and puts the kept one back at the end.
TEST_F(ApiQualityStatusTest, LoadShareValues) {
    ApiState* state = ApiGetSessionState(session);
    ASSERT_NE(state, nullptr);
    LoadShareValueRow rows[kApiLoadShareRows];
    ASSERT_EQ(ApiGetLoadShareTable(session, rows), 6u);
    const DWORD kept = state->loadShareUsable;
    state->loadShareUsable = 0;
    StatusValueRecord r{1, 0, {}};
    Put(SettingItem::zdmLoadShare, 2);
    EXPECT_EQ(Set(61, &r), -1); // no usable row
    EXPECT_EQ(Setting(SettingItem::zdmLoadShare), 2);
    // With row 1 alone usable, the public value 0 is stored as 16.
    state->loadShareUsable = 1u << 1;
    ASSERT_EQ(SetAndVerify(61, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmLoadShare), 16);
    // Both rows now match the public value 0 and the first one wins, so the same request stores 0
    // where it stored 16 before.
    state->loadShareUsable |= 1u << 0;
    ASSERT_EQ(SetAndVerify(61, &r), 1); // either usable row of the value is kept
    EXPECT_EQ(Setting(SettingItem::zdmLoadShare), 0);
    StatusValueRecord back{1, 9, {}};
    Put(SettingItem::zdmLoadShare, 17); // no usable row: the caller's value stays
    // Get still answers the record size when no row matches, so its answer does not tell the
    // caller that the value was left alone.
    EXPECT_EQ(Get(61, &back), 32);
    EXPECT_EQ(back.value, 9u);
    Put(SettingItem::zdmLoadShare, 16);
    EXPECT_EQ(Get(61, &back), 32);
    EXPECT_EQ(back.value, 0u);
    // The caps list offers the session's usable rows: the first and the last.
    state->loadShareUsable = 1u | (1u << (kApiLoadShareRows - 1));
    std::array<DWORD, 3> values{9, 9, 9};
    EXPECT_EQ(ApiCapsJob(session, 93, values.data()), 2);
    EXPECT_EQ(values[0], static_cast<DWORD>(rows[0].publicValue));
    EXPECT_EQ(values[1], static_cast<DWORD>(rows[kApiLoadShareRows - 1].publicValue));
    // The third entry keeps its 9: the list ends after the two values it counted.
    EXPECT_EQ(values[2], 9u);
    // A second session of the process keeps its own rows.
    const DWORD other = ApiEnable(kPrinterAnsi);
    ASSERT_NE(other, 0u);
    SettingContext* otherContext = ApiGetSessionContext(other);
    // Emptying the second session's mask must not touch the first. The first still offers two
    // values afterwards, which a mask shared by the process would not allow.
    ApiGetSessionState(otherContext)->loadShareUsable = 0;
    EXPECT_EQ(ApiCapsJob(otherContext, 93, values.data()), 0);
    EXPECT_EQ(ApiCapsJob(session, 93, values.data()), 2);
    ApiDisable(other);
    state->loadShareUsable = kept;
}

TEST_F(ApiQualityStatusTest, PageSeparationNeedsItsFunctionBit) {
    StatusValueRecord r{1, 1, {}};
    // The value check agrees to everything, so it is the missing function bit that refuses here,
    // and even the size query with a null record fails.
    EXPECT_EQ(Set(73, &r), -1);
    EXPECT_EQ(Get(73, nullptr), -1);
    WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=16\r\nZUDAVAZFunc1=512\r\n");
    ASSERT_EQ(SetAndVerify(73, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectPageSeparation), 1);
    // The function bit is there now, so this refusal concerns the value 2 itself; the item stays
    // readable.
    r.value = 2;
    EXPECT_EQ(Set(73, &r), -1);
    EXPECT_EQ(Get(73, nullptr), 32);
}

// The settings are placed with Put and not through Set, so the verifier and the getter are tested
// by themselves.
TEST_F(ApiQualityStatusTest, ToneSaveVerifier) {
    TonerSaveStatusRecord r{};
    r.revision = 1;
    r.enabled = 0;
    EXPECT_EQ(Verify(264, &r), 1);
    r.enabled = 1;
    r.value = 2;
    Put(SettingItem::zdmFuncSelectTonerSave, 1);
    Put(SettingItem::zdmTonerSave, 2);
    EXPECT_EQ(Verify(264, &r), 1);
    // The switch still agrees and the level does not, 1 against the 2 asked for, which is enough
    // to fail.
    Put(SettingItem::zdmTonerSave, 1);
    EXPECT_EQ(Verify(264, &r), -1);
    TonerSaveStatusRecord back{};
    EXPECT_EQ(Get(264, &back), 32);
    EXPECT_EQ(back.enabled, 1u);
    EXPECT_EQ(back.value, 1u);
}

TEST_F(ApiQualityStatusTest, GatedItemsFollowTheirCapsItems) {
    struct Gate {
        DWORD item;
        DWORD caps;
    };
    // Each pair names a status item and the caps item that decides whether it is offered; item 52,
    // for one, follows caps item 80.
    const Gate gates[] = {{52, 80},   {53, 81},   {57, 87},   {265, 276},
                          {266, 277}, {267, 278}, {268, 280}, {269, 281}};
    for (const Gate& g : gates) {
        const INT count = ApiGetCaps(handle, g.caps, nullptr);
        // Both -1 and 0 count as not offered. The expectation is taken from the caps answer at run
        // time, so the test does not fix which items the sample has.
        const bool offered = count != -1 && count != 0;
        EXPECT_EQ(Get(g.item, nullptr), offered ? 32 : -1) << g.item;
        // Set is tried for items that are not offered; an offered one would need a value that
        // suits it.
        if (!offered) {
            StatusValueRecord r{1, 0, {}};
            EXPECT_EQ(Set(g.item, &r), -1) << g.item;
        }
    }
    // The type of colour matching needs colour matching on.
    Put(SettingItem::zdmColorMatching, 0);
    StatusValueRecord r{1, 1, {}};
    EXPECT_EQ(Set(266, &r), -1);
}

TEST_F(ApiQualityStatusTest, QualityMacros) {
    // The sample offers neither macro list: only the switch and the user
    // quality are set.
    QualityMacroStatusRecord r{};
    r.revision = 1;
    r.enabled = 1;
    r.userMacro = 160; // the current settings as a user quality
    ASSERT_EQ(SetAndVerify(262, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmUseUserMacro), 1);
    EXPECT_EQ(Setting(SettingItem::zdmUserPrintMacro), 160);
    QualityMacroStatusRecord back{};
    EXPECT_EQ(Get(262, &back), 32);
    EXPECT_EQ(back.enabled, 1u);
    EXPECT_EQ(back.userMacro, 160u);
    // The user quality stays 160 in the record, so only the switch changes.
    r.enabled = 0;
    ASSERT_EQ(SetAndVerify(262, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmUseUserMacro), 0);
    Put(SettingItem::zdmUseUserMacro, 1); // the rules switched it back on
    // The user quality still agrees, so the switch alone, 1 against the 0 asked for, makes Verify
    // fail.
    EXPECT_EQ(Verify(262, &r), -1);
}

} // namespace

} // namespace api_status_quality_test
