// The settings block of a new context: the defaults, the adoption of the
// printer's stored device mode, the exact stored device mode laid over the
// defaults, device modes of the wrong size or model, the access bytes, the
// library variants and parking at release.
#include "config/cfg_settings_build.h"
#include "context/context_open.h"

#include "config/cfg_locks.h"
#include "description/desc_cache.h"
#include "description/host_library.h"
#include "platform/kernel/errors.h"
#include "platform/registry/registry.h"
#include "settings/context_template.h"
#include "settings/predicates_model.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "tests/context/context_fixture.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/settings/sample_settings_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace settings_build_test {

namespace {

constexpr SettingItem kCopies = SettingItem::dmCopies,
                      kSrcLengthDot = SettingItem::zdmSrcPaperLengthDot,
                      kPreset = SettingItem::zdmPresetNo,
                      kDriverVersion = SettingItem::wdmDriverVersion,
                      kCommonMark = SettingItem::zdmZcomMark,
                      kCommonVersion = SettingItem::zdmZcomVersion,
                      kEmfSpool = SettingItem::zdmExtOutputEMFSpool, kOther = SettingItem::zdmOther;

std::string Text(SettingContext* ctx, SettingItem item) {
    const char* p = reinterpret_cast<const char*>(StgGetItem(ctx, item));
    return p != nullptr ? std::string(p) : std::string();
}

DWORD U32(const BYTE* p, DWORD offset) {
    DWORD v = 0;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
void PutU32(BYTE* p, DWORD offset, DWORD v) {
    std::memcpy(p + offset, &v, sizeof v);
}
void PutU16(BYTE* p, DWORD offset, WORD v) {
    std::memcpy(p + offset, &v, sizeof v);
}

class SettingsBuildTest : public ContextTest {
  protected:
    void SetUp() override {
        ContextTest::SetUp();
        DscSetHostLibrary(kDscHostInterface);
        // The sample description in place of the fixture's placeholder.
        for (const char16_t* dir : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\",
                                    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"}) {
            zelp::test::WriteHostFile(machine.Host(dir) + "/ZLP186.ZPD",
                                      zelp::test::SampleDescriptionText());
        }
        DscFreeImageCache();
        SettingContext* ctx = Open(3);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->settings, nullptr);
        defaults.assign(ctx->settings->bytes, ctx->settings->bytes + StgDevmodeSize);
        StgFreeContext(ctx, kCloseFreeNow);
    }
    void TearDown() override {
        DscSetHostLibrary(kDscHostInterface);
        ContextTest::TearDown();
    }

    SettingContext* Open(WORD loadMode) {
        return StgOpenContextLoadMode(printer, printer, nullptr, loadMode, kKindGeneral);
    }

    // Stores a device mode of the given bytes as the printer's default.
    bool Store(std::vector<BYTE> devmode) {
        std::vector<BYTE> buffer(sizeof(PRINTER_INFO_2W) * 4 + 8192);
        DWORD needed = 0;
        if (!GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
            return false;
        }
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
        return SetPrinterW(printer, 2, buffer.data(), 0) != FALSE;
    }

    // The defaults' device mode with a mark in dmCopies (7) and the given
    // private version.
    std::vector<BYTE> Marked(DWORD version = 322) {
        std::vector<BYTE> dm = defaults;
        PutU16(dm.data(), 86, 7); // dmCopies
        PutU32(dm.data(), kDevmodeVersionOffset, version);
        return dm;
    }

    std::vector<BYTE> defaults;
};

// --- Defaults ------------------------------------------------------------------------

TEST_F(SettingsBuildTest, DefaultsOfTheSamplePrinter) {
    SettingContext* ctx = Open(1);
    ASSERT_NE(ctx, nullptr);
    const BYTE* b = ctx->settings->bytes;
    EXPECT_EQ(std::memcmp(b + kDevmodeSignatureOffset, "ZELP", 4), 0);
    EXPECT_EQ(U32(b, kDevmodeWorkStackOffset), 0u);
    EXPECT_EQ(StgReadU16(b + kArea1OffsetWord), 0);
    EXPECT_EQ(StgReadU16(b + kArea2OffsetWord), 1236);
    EXPECT_EQ(StgReadU16(b + kArea3OffsetWord), 6500);
    EXPECT_EQ(U32(b, kDevmodeVersionOffset), 322u);
    EXPECT_TRUE(StgIsDevmodeExact(b, sizeof(SettingsBlock)));
    EXPECT_EQ(Text(ctx, kCommonMark), "ZCOMMON");
    EXPECT_EQ(StgGetItem(ctx, kCommonVersion), 5);
    EXPECT_EQ(Text(ctx, SettingItem::zdmIniFileName), "ZLSETTNG.ini");
    EXPECT_EQ(Text(ctx, kDriverVersion), "8.62");
    // Public fields: the description's defaults and the model's.
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmSize), 220);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmDriverExtra), 1016);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmPaperSize), 9); // A4
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmOrientation), 1);
    EXPECT_EQ(StgGetItem(ctx, kCopies), 1);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmPrintQuality), 600);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::dmYResolution), 600);
    // Derived: resolution both ways, the source geometry of A4 at 600 dpi.
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmDstResolutionW), 600);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmDstResolutionH), 600);
    EXPECT_EQ(StgGetItem(ctx, kSrcLengthDot), 7016);
    EXPECT_EQ(StgGetItem(ctx, kEmfSpool), 1);
    EXPECT_EQ(Text(ctx, kOther), "ZELP-ALT-DRV01"); // the sample is variant 1
    EXPECT_EQ(Text(ctx, SettingItem::zdmHFFontName), "Arial");
    // Built-in validators of items without a description link.
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmGammaC), 5);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmPaperFitType), 1027); // Environment bytes.
    EXPECT_EQ(StgGetEnv(ctx, EnvField::CallSrc), 1);
    EXPECT_EQ(StgGetEnv(ctx, EnvField::OSKind), 2);
    EXPECT_EQ(StgGetEnvOf(b, EnvField::BatchInst), 1);
    EXPECT_EQ(StgGetEnv(ctx, EnvField::NoPermission), 0);
    EXPECT_EQ(StgGetEnv(ctx, EnvField::PrintLog), 0);
    EXPECT_EQ(StgGetItem(ctx, SettingItem::zdmLanguageID), 1);
    // Nothing is left in the reserved bytes.
    EXPECT_EQ(b[kDevmodeReserved1Offset], 0);
    for (DWORD i = kDevmodeReserved2Offset; i < kDevmodeEnvironmentOffset; ++i)
        EXPECT_EQ(b[i], 0) << i;
    StgFreeContext(ctx, kCloseFreeNow);
}

TEST_F(SettingsBuildTest, PresetNumberFromTheDescriptionDefault) {
    zelp::test::EvaluatorFixture f;
    f.ctx.model = StgModelSlots(StgGetContextTemplate());
    ASSERT_TRUE(f.Load(R"(*FileVersion: 1
*OpenUI *ZPD_IDC_PRESET_ICONLIST: PickOne
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_0 FIRST: ""
*ZPD_IDC_PRESET_ICONLIST IDS_PRESETNO_6 SEVENTH: ""
*DefaultZPD_IDC_PRESET_ICONLIST: IDS_PRESETNO_6
*CloseUI
)"));
    StgApplyItemDefaults(&f.ctx);
    EXPECT_EQ(f.Get(kPreset), 6); // description default 125
    // Without a node the preset number is 0, not 0 - 119.
    ASSERT_TRUE(f.Load("*FileVersion: 1\n"));
    StgApplyItemDefaults(&f.ctx);
    EXPECT_EQ(f.Get(kPreset), 0);
}

// --- Adoption and the exact stored device mode ----------------------------------------------

TEST_F(SettingsBuildTest, AdoptOrDefaultsByStoredDevmode) {
    struct Case {
        const char* what;
        std::vector<BYTE> stored;
        WORD loadMode;
        LONG_PTR copies; // the mark of the stored device mode, or the default 1
        DWORD version;   // the private version the block ends with
    };
    std::vector<BYTE> foreign = Marked();
    PutU32(foreign.data(), kDevmodeTagOffset, 0x12345678);
    std::vector<BYTE> otherModel = Marked();
    otherModel[kMachineIdOffset] = 185;
    std::vector<BYTE> noSpec = Marked();
    PutU16(noSpec.data(), 64, 0);
    const Case cases[] = {
        {"exact, adopted", Marked(), 1, 7, 322},
        {"exact over the defaults in mode 3", Marked(), 3, 7, 322},
        {"older version adopted unconverted", Marked(310), 1, 7, 310},
        {"older version not laid over the defaults", Marked(310), 3, 1, 322},
        {"foreign tag", foreign, 1, 1, 322},
        {"other model", otherModel, 1, 1, 322},
        {"no spec version: defaults, then exact", noSpec, 1, 7, 322},
        {"mode 2 adopts too", Marked(), 2, 7, 322},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Store(c.stored));
        SettingContext* ctx = Open(c.loadMode);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(StgGetItem(ctx, kCopies), c.copies);
        EXPECT_EQ(U32(ctx->settings->bytes, kDevmodeVersionOffset), c.version);
        EXPECT_TRUE(StgHasAreaOffsets(ctx->settings->bytes, sizeof(SettingsBlock)));
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

TEST_F(SettingsBuildTest, ShortAndOversizedDevmodesGiveTheDefaults) {
    std::vector<BYTE> shortOne(defaults.begin(), defaults.begin() + 188);
    PutU16(shortOne.data(), 68, 188); // dmSize
    PutU16(shortOne.data(), 70, 0);   // dmDriverExtra
    PutU16(shortOne.data(), 86, 7);
    std::vector<BYTE> publicOnly(defaults.begin(), defaults.begin() + 220);
    PutU16(publicOnly.data(), 70, 0);
    PutU16(publicOnly.data(), 86, 7);
    std::vector<BYTE> oversized = Marked();
    oversized.resize(1236 + 800, 0xEE);
    PutU16(oversized.data(), 70, 1016 + 800);
    std::vector<BYTE> largePublic = Marked();
    largePublic.insert(largePublic.begin() + 220, 16, 0);
    PutU16(largePublic.data(), 68, 236);
    for (const auto* stored : {&shortOne, &publicOnly, &oversized, &largePublic}) {
        SCOPED_TRACE(stored->size());
        ASSERT_TRUE(Store(*stored));
        for (WORD mode : {1, 3}) {
            SettingContext* ctx = Open(mode);
            ASSERT_NE(ctx, nullptr);
            EXPECT_EQ(StgGetItem(ctx, kCopies), 1);
            EXPECT_EQ(StgGetItem(ctx, SettingItem::dmSize), 220);
            EXPECT_EQ(StgGetItem(ctx, SettingItem::dmDriverExtra), 1016);
            EXPECT_TRUE(StgIsDevmodeExact(ctx->settings->bytes, sizeof(SettingsBlock)));
            StgFreeContext(ctx, kCloseFreeNow);
        }
    }
}

TEST_F(SettingsBuildTest, AccessBytesNeverComeFromTheStoredDevmode) {
    std::vector<BYTE> stored = Marked();
    stored[EnvOffset(EnvField::TSE)] = 1;
    stored[EnvOffset(EnvField::Admin)] = 0;
    stored[EnvOffset(EnvField::NoPermission)] = 1;
    stored[kLockPrnMethodOffset] = 7;
    ASSERT_TRUE(Store(stored));
    for (WORD mode : {1, 3}) {
        SCOPED_TRACE(mode);
        SettingContext* ctx = Open(mode);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(StgGetItem(ctx, kCopies), 7); // the rest is the stored device mode's
        EXPECT_EQ(StgGetEnv(ctx, EnvField::TSE), CfgIsTerminalServer(printer) ? 1 : 0);
        EXPECT_EQ(StgGetEnv(ctx, EnvField::Admin), CfgCheckAdministrator(ctx) ? 1 : 0);
        EXPECT_EQ(StgGetEnv(ctx, EnvField::NoPermission), 0);
        EXPECT_EQ(ctx->settings->bytes[kLockPrnMethodOffset], 0);
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

TEST_F(SettingsBuildTest, LoadMode1RecomputesTheDerivedSettingsOfAnAdoptedDevmode) {
    std::vector<BYTE> stored = Marked();
    PutU16(stored.data(), 368 + 8, 1234); // zdmSrcPaperLengthDot (item 40) out of step
    ASSERT_TRUE(Store(stored));
    struct Case {
        WORD mode;
        LONG_PTR lengthDot;
    } cases[] = {{1, 7016}, {2, 1234}};
    for (const Case& c : cases) {
        SettingContext* ctx = Open(c.mode);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(StgGetItem(ctx, kSrcLengthDot), c.lengthDot) << c.mode;
        // Area-3 defaults are fresh in either case.
        EXPECT_EQ(Text(ctx, kDriverVersion), "8.62");
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

TEST_F(SettingsBuildTest, RefusedDevmodeLeavesNothingInTheReservedBytes) {
    // Same layout, another version: refused for the overlay in mode 3.
    std::vector<BYTE> stored = Marked(310);
    stored[kDevmodeReserved1Offset] = 0x5A;
    std::memset(stored.data() + kDevmodeReserved2Offset, 0x5A, 30);
    ASSERT_TRUE(Store(stored));
    SettingContext* ctx = Open(3);
    ASSERT_NE(ctx, nullptr);
    const BYTE* b = ctx->settings->bytes;
    EXPECT_EQ(b[kDevmodeReserved1Offset], 0);
    for (DWORD i = kDevmodeReserved2Offset; i < kDevmodeEnvironmentOffset; ++i)
        EXPECT_EQ(b[i], 0) << i;
    StgFreeContext(ctx, kCloseFreeNow);
}

// --- Library variants ---------------------------------------------------------------------

TEST_F(SettingsBuildTest, LibraryVariants) {
    ASSERT_TRUE(Store(Marked()));
    struct Case {
        DscHostLibrary host;
        const char* mark;
        LONG_PTR version;
        const char* adoptedDriverVersion;
    } cases[] = {
        {kDscHostInterface, "ZCOMMON", 5, "8.62"},
        {kDscHostConstraint, "", 0, "8.62"},
        {kDscHostGraphics, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        DscSetHostLibrary(c.host);
        SettingContext* ctx = Open(3); // the defaults
        ASSERT_NE(ctx, nullptr);
        StgResetToDefaults(ctx);
        EXPECT_EQ(Text(ctx, kCommonMark), c.mark);
        EXPECT_EQ(StgGetItem(ctx, kCommonVersion), c.version);
        StgFreeContext(ctx, kCloseFreeNow);
        ctx = Open(1); // adopted: the graphics library writes no area-3 defaults
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(Text(ctx, kDriverVersion), c.adoptedDriverVersion);
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

TEST_F(SettingsBuildTest, ConstraintLibraryKeepsLockedItems) {
    struct Case {
        DscHostLibrary host;
        LONG_PTR source;
    } cases[] = {{kDscHostConstraint, 3}, {kDscHostInterface, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        DscSetHostLibrary(c.host);
        SettingContext* ctx = Open(3);
        ASSERT_NE(ctx, nullptr);
        StgSetItem(ctx, SettingItem::dmDefaultSource, 3);
        StgSetItem(ctx, SettingItem::zdmLock000InfoBitTray, 1); // the tray lock
        StgApplyItemDefaults(ctx);
        EXPECT_EQ(StgGetItem(ctx, SettingItem::dmDefaultSource), c.source);
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

TEST_F(SettingsBuildTest, CompanionBytesOnlyInTheInterfaceLibrary) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KAVOL\\ToolBundle\\WorkStack", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD count = 3;
    RegSetValueExW(key, u"INSTALL_COUNT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                   sizeof count);
    RegCloseKey(key);
    for (DscHostLibrary host : {kDscHostInterface, kDscHostGraphics}) {
        DscSetHostLibrary(host);
        SettingContext* ctx = Open(3);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->settings->bytes[EnvOffset(EnvField::WSInstalled)],
                  host == kDscHostInterface ? 1 : 0);
        EXPECT_EQ(ctx->settings->bytes[EnvOffset(EnvField::MGInstalled)], 0);
        StgFreeContext(ctx, kCloseFreeNow);
    }
}

// --- Release ---------------------------------------------------------------------------------

TEST_F(SettingsBuildTest, ReleasedContextIsParkedWithItsBlock) {
    SettingContext* ctx = Open(1 | kModeReuseAnyMode);
    ASSERT_NE(ctx, nullptr);
    StgSetItem(ctx, kCopies, 9);
    SettingsBlock* block = ctx->settings;
    StgCloseContext(ctx);
    SettingContext* again = Open(1 | kModeReuseAnyMode);
    EXPECT_EQ(again, ctx);
    EXPECT_EQ(again->settings, block);
    EXPECT_EQ(StgGetItem(again, kCopies), 9);
    StgFreeContext(again, kCloseFreeNow);
}

} // namespace

// --- Derived settings -------------------------------------------------------------------------

namespace {

using DerivedSettingsTest = SampleSettingsTest;

TEST_F(DerivedSettingsTest, ComputeFollowsResolutionAndPaperAndFillsOtherOnlyInSomeModes) {
    struct Case {
        INT mode;
        const char* otherBefore;
        std::string otherAfter;
    } cases[] = {
        {1, "", "ZELP-STD-DRV01"}, {3, "", "ZELP-STD-DRV01"},
        {4, "", "ZELP-STD-DRV01"}, {2, "", ""},
        {1, "KEEP", "KEEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        events().clear();
        Set(SettingItem::zdmDstResolutionW, 1200);
        Set(SettingItem::dmPrintQuality, 300);
        Set(SettingItem::wdmUIStart, 1);
        Set(SettingItem::zdmExtOutputEMFSpool, 0);
        StgWriteRaw(ctx, StgFindItem(ctx, kOther), reinterpret_cast<LONG_PTR>(nullptr));
        StgSetItemText(
            ctx, StgFindItem(ctx, kOther),
            std::u16string(c.otherBefore, c.otherBefore + std::strlen(c.otherBefore)).c_str());
        StgComputeDerivedSettings(nullptr, ctx, c.mode);
        EXPECT_EQ(Get(SettingItem::dmPrintQuality), 1200);
        EXPECT_EQ(Get(SettingItem::dmYResolution), 1200);
        EXPECT_EQ(Get(SettingItem::zdmDstResolutionH), 1200);
        EXPECT_EQ(Get(kSrcLengthDot), 14031); // A4 at 1200 dpi
        EXPECT_EQ(Get(SettingItem::wdmUIStart), 0);
        EXPECT_EQ(Get(SettingItem::zdmExtOutputEMFSpool), 1);
        EXPECT_EQ(Text(ctx, kOther), c.otherAfter);
        EXPECT_EQ(CountEvents(kEventDerivedSettings), 1u);
    }
}

TEST_F(DerivedSettingsTest, RefreshAlsoSyncsDuplexAndMediaType) {
    Set(SettingItem::zdmFuncSelectDuplex, 1); // duplex on
    Set(SettingItem::zdmDuplexType, 17);      // a long-edge type in portrait: dmDuplex 3
    Set(SettingItem::zdmMediaType, 262);
    StgRefreshDerivedSettings(nullptr, ctx, 1);
    EXPECT_EQ(Get(SettingItem::dmDuplex), 3);
    EXPECT_EQ(Get(SettingItem::dmMediaType), 262);
    Set(SettingItem::zdmFuncSelectDuplex, 0);
    StgRefreshDerivedSettings(nullptr, ctx, 1);
    EXPECT_EQ(Get(SettingItem::dmDuplex), 1);
}

} // namespace

} // namespace settings_build_test
