// Direct accessors of the private device-mode fields.
#include "item_fixture.h"
#include "settings/private_fields.h"

#include <gtest/gtest.h>

namespace private_fields_test {

namespace {

// Each environment byte is written where its item reads it (and the item
// reads it back), without a change mark or change class.
TEST(PrivateFields, EnvironmentSetters) {
    auto f = MakeItemFixture();
    struct Case {
        EnvField field;
        DWORD put;
        SettingItem item;
        BYTE value;
    } cases[] = {
        {EnvField::MGInstalled, 1, SettingItem::ZPD_zdmMGInstalled, 1},
        {EnvField::CallSrc, 1, SettingItem::ZPD_zdmCallSrc, 1},
        {EnvField::OSKind, kEnvOSKindLegacy, SettingItem::ZPD_zdmOSKind, 1},
        {EnvField::OSKind, kEnvOSKindNT5, SettingItem::ZPD_zdmOSKind, 2},
        {EnvField::BatchInst, 1, SettingItem::ZPD_zdmBatchInst, 1},
        {EnvField::PrintLog, 1, SettingItem::ZPD_zdmPrintLog, 1},
        {EnvField::BiDirect, 1, SettingItem::ZPD_zdmBiDirect, 1},
        {EnvField::NoPermission, 1, SettingItem::ZPD_zdmNoPermission, 1},
        {EnvField::PresentUIMode, 1, SettingItem::ZPD_zdmPresentUIMode, 1},
        {EnvField::BidiSupport, 1, SettingItem::ZPD_zdmBidiSupport, 1},
        {EnvField::ServerClientMode, 1, SettingItem::ZPD_zdmServerClientMode, 1},
        {EnvField::UserCodeFIX, 1, SettingItem::ZPD_zdmUserCodeFIX, 1},
        {EnvField::UserCodeGet, 1, SettingItem::ZPD_zdmUserCodeGet, 1},
        {EnvField::WSInstalled, 1, SettingItem::ZPD_zdmWSInstalled, 1},
        {EnvField::PropertyType, 1, SettingItem::ZPD_zdmPropertyType, 1},
        {EnvField::UserCodeDLL, 1, SettingItem::ZPD_zdmUserCodeDLL, 1},
        {EnvField::TSE, 1, SettingItem::ZPD_zdmTSE, 1},
        {EnvField::Admin, 1, SettingItem::ZPD_zdmAdmin, 1},
        {EnvField::BidiFunc, 3, SettingItem::ZPD_zdmBidiFunc, 3},
        {EnvField::CallSrc, 0, SettingItem::ZPD_zdmCallSrc, 0},
        {EnvField::UserCodeDLL, 0, SettingItem::ZPD_zdmUserCodeDLL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        StgPutEnv(&f->ctx, c.field, c.put);
        EXPECT_EQ(f->block.bytes[1218 + (ItemId(c.item) - 705)], c.value);
        EXPECT_EQ(StgGetItem(&f->ctx, c.item), c.value);
        EXPECT_EQ(f->Item(c.item)->flags & kItemChangeMark, 0u);
    }
    EXPECT_EQ(f->work.settingsDirty, 0);
    StgPutEnv(&f->ctx, EnvField::CallSrc, 0x101);
    EXPECT_EQ(StgGetEnv(&f->ctx, EnvField::CallSrc), 1);
    StgPutEnv(&f->ctx, EnvField::BidiFunc, 0x1FE);
    EXPECT_EQ(StgGetEnv(&f->ctx, EnvField::BidiFunc), 0xFE);
    EXPECT_EQ(StgGetItem(&f->ctx, SettingItem::ZPD_zdmBidiFunc), 0xFE);
    // The item accessor on the same byte does mark the item.
    StgSetItem(&f->ctx, SettingItem::ZPD_zdmCallSrc, 0);
    EXPECT_EQ(StgGetEnv(&f->ctx, EnvField::CallSrc), 0);
    EXPECT_EQ(f->Item(SettingItem::ZPD_zdmCallSrc)->flags & kItemChangeMark, 1u);
    EXPECT_EQ(StgGetEnv(nullptr, EnvField::TSE), 0);
}

TEST(PrivateFields, DevmodeAccessors) {
    std::vector<BYTE> dm(StgDevmodeSize, 0);
    void* p = dm.data();
    StgPutEnvOf(p, EnvField::TSE, 0x201);
    EXPECT_EQ(dm[1233], 1);
    EXPECT_EQ(StgGetEnvOf(p, EnvField::TSE), 1);
    StgPutEnvOf(p, EnvField::Admin, 1);
    StgPutEnvOf(p, EnvField::PropertyType, 1);
    EXPECT_EQ(StgGetEnvOf(p, EnvField::Admin), 1);
    EXPECT_EQ(StgGetEnvOf(p, EnvField::PropertyType), 1);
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
    StgPutEnvOf(nullptr, EnvField::TSE, 1);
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
