// Direct accessors of the private device-mode fields.
#include "item_fixture.h"
#include "settings/private_fields.h"

#include <gtest/gtest.h>

namespace private_fields_test {

namespace {

// Each environment setter writes its byte (and the item reads it back),
// without a change mark or change class.
TEST(PrivateFields, EnvironmentSetters) {
    auto f = MakeItemFixture();
    struct Case {
        void (*set)(SettingContext*);
        SettingItem item;
        BYTE value;
    } cases[] = {
        {StgSetMGInstalledOn, SettingItem::ZPD_zdmMGInstalled, 1},
        {StgSetCallSrcOn, SettingItem::ZPD_zdmCallSrc, 1},
        {StgSetOSKindLegacy, SettingItem::ZPD_zdmOSKind, 1},
        {StgSetOSKindNT5, SettingItem::ZPD_zdmOSKind, 2},
        {StgSetBatchInstOn, SettingItem::ZPD_zdmBatchInst, 1},
        {StgSetPrintLogOn, SettingItem::ZPD_zdmPrintLog, 1},
        {StgSetBiDirectOn, SettingItem::ZPD_zdmBiDirect, 1},
        {StgSetNoPermissionOn, SettingItem::ZPD_zdmNoPermission, 1},
        {StgSetPresentUIModeOn, SettingItem::ZPD_zdmPresentUIMode, 1},
        {StgSetBidiSupportOn, SettingItem::ZPD_zdmBidiSupport, 1},
        {StgSetServerClientModeOn, SettingItem::ZPD_zdmServerClientMode, 1},
        {StgSetUserCodeFIXOn, SettingItem::ZPD_zdmUserCodeFIX, 1},
        {StgSetUserCodeGetOn, SettingItem::ZPD_zdmUserCodeGet, 1},
        {StgSetWSInstalledOn, SettingItem::ZPD_zdmWSInstalled, 1},
        {StgSetPropertyTypeOn, SettingItem::ZPD_zdmPropertyType, 1},
        {StgSetUserCodeDLLOn, SettingItem::ZPD_zdmUserCodeDLL, 1},
        {StgSetCallSrcOff, SettingItem::ZPD_zdmCallSrc, 0},
        {StgSetUserCodeDLLOff, SettingItem::ZPD_zdmUserCodeDLL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        c.set(&f->ctx);
        EXPECT_EQ(f->block.bytes[1218 + (ItemId(c.item) - 705)], c.value);
        EXPECT_EQ(StgGetItem(&f->ctx, c.item), c.value);
        EXPECT_EQ(f->Item(c.item)->flags & kItemChangeMark, 0u);
    }
    EXPECT_EQ(f->work.settingsDirty, 0);
    StgPutCallSrc(&f->ctx, 0x101);
    EXPECT_EQ(StgGetCallSrc(&f->ctx), 1);
    StgPutBidiFunc(&f->ctx, 0x1FE);
    EXPECT_EQ(StgGetBidiFunc(&f->ctx), 0xFE);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::ZPD_zdmBidiFunc), 0xFE);
    // The item accessor on the same byte does mark the item.
    StgSetItem(&f->ctx, SettingItem::ZPD_zdmCallSrc, 0);
    EXPECT_EQ(StgGetCallSrc(&f->ctx), 0);
    EXPECT_EQ(f->Item(SettingItem::ZPD_zdmCallSrc)->flags & kItemChangeMark, 1u);
    EXPECT_EQ(StgGetTSE(nullptr), 0);
}

TEST(PrivateFields, DevmodeAccessors) {
    std::vector<BYTE> dm(StgDevmodeSize, 0);
    void* p = dm.data();
    StgPutTSEOf(p, 0x201);
    EXPECT_EQ(dm[1233], 1);
    EXPECT_EQ(StgGetTSEOf(p), 1);
    StgPutAdminOf(p, 1);
    StgPutPropertyTypeOf(p, 1);
    EXPECT_EQ(StgGetAdminOf(p), 1);
    EXPECT_EQ(StgGetPropertyTypeOf(p), 1);
    StgWriteU16(dm.data() + 92, 0xFFFF);
    EXPECT_EQ(StgGetColorOf(p), -1);
    StgWriteU32(dm.data() + 349, 0x76697270);
    StgWriteU32(dm.data() + 353, 1016);
    StgWriteU32(dm.data() + 357, 322);
    EXPECT_EQ(StgGetDevmodeTag(p), 0x76697270u);
    EXPECT_EQ(StgGetDevmodePrivateSize(p), 1016u);
    EXPECT_EQ(StgGetDevmodeVersion(p), 322u);
    dm[368] = 186;
    dm[811] = 1;
    dm[810] = 0x81;
    dm[446] = 9;
    EXPECT_EQ(StgGetMachineIdOf(p), 186);
    EXPECT_EQ(StgGetDriverTypeOf(p), 1);
    EXPECT_EQ(StgGetMachineTypeBits(p), 0x81);
    EXPECT_EQ(StgGetNupPostKindOf(p), 9);
    StgPutFrontFuncOf(p, 0xA1B2C3D4);
    EXPECT_EQ(StgReadU32(dm.data() + 852), 0xA1B2C3D4u);
    EXPECT_EQ(StgGetFrontFuncOf(p), 0xA1B2C3D4u);
    StgPutQualityFuncOf(p, 0x12345);
    EXPECT_EQ(StgGetQualityFuncOf(p), 0x2345);
    EXPECT_EQ(dm[578], 0); // the u16 only
    StgPutHidden2FuncOf(p, 7);
    EXPECT_EQ(StgGetHidden2FuncOf(p), 7u);
    StgPutLockPrnMethodOf(p, 0x103);
    EXPECT_EQ(StgGetLockPrnMethodOf(p), 3);
    // Job-complete and job-error bits of the word at 1020.
    StgWriteU32(dm.data() + 1020, 0xF0000003);
    StgPutJobErrorBitOf(p, 1); // bit 1 of the argument is 0: cleared
    EXPECT_EQ(StgGetSupportFunc2Of(p), 0xF0000001u);
    StgPutJobErrorBitOf(p, 2);
    EXPECT_EQ(StgGetSupportFunc2Of(p), 0xF0000003u);
    StgPutJobCompleteBitOf(p, 2); // bit 0 of the argument is 0
    EXPECT_EQ(StgGetSupportFunc2Of(p), 0xF0000002u);
    EXPECT_EQ(StgGetSupportFunc2Of(nullptr), 0u);
    StgPutTSEOf(nullptr, 1);
}

TEST(PrivateFields, ResolutionItems) {
    auto f = MakeItemFixture();
    StgSetPrintQuality(&f->ctx, 600);
    StgSetYResolution(&f->ctx, 1200);
    StgSetDstResolutionW(&f->ctx, 300);
    StgSetDstResolutionH(&f->ctx, 400);
    EXPECT_EQ(StgGetPrintQuality(&f->ctx), 600);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::dmYResolution), 1200);
    EXPECT_EQ(StgGetDstResolutionW(&f->ctx), 300);
    EXPECT_EQ(StgGetDstResolutionH(&f->ctx), 400);
    EXPECT_EQ(f->Item(SettingItem::dmPrintQuality)->flags & kItemChangeMark, 1u);
    EXPECT_EQ(StgGetForcedResolution(&f->ctx), 0);
}

} // namespace

} // namespace private_fields_test
