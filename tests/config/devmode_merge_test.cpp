// The merge-and-validate pipeline: the steps each calling road runs (seen
// through their effects), the bytes the context keeps on every road, the
// administrator's print-type lock, a sibling driver's common block applied
// without leaving anything behind, the duplex fields of the caller and the
// Transact rules running once per merge.
#include "config/cfg_devmode_merge.h"

#include "config/cfg_common_block.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "description/host_library.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "settings/neighbour_services.h"
#include "settings/private_devmode.h"
#include "settings/private_fields.h"
#include "settings/vocab_tables.h"
#include "tests/config/config_fixture.h"
#include "tests/description/evaluator_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace devmode_merge_test {

namespace {

using zelp::test::SettingsSnapshot;

constexpr SettingItem kFields = SettingItem::dmFields;
constexpr SettingItem kOrientation = SettingItem::dmOrientation;
constexpr SettingItem kDuplex = SettingItem::dmDuplex;
constexpr SettingItem kResolution = SettingItem::zdmDstResolutionW;
constexpr SettingItem kOutPaper = SettingItem::zdmOutPaperSize;
constexpr SettingItem kScaleOn = SettingItem::zdmFuncSelectScale;
constexpr SettingItem kDuplexOn = SettingItem::zdmFuncSelectDuplex;
constexpr SettingItem kDuplexType = SettingItem::zdmDuplexType;
constexpr SettingItem kPrnMethod = SettingItem::zdmPrnMethod;
constexpr SettingItem kPreviewFlag = SettingItem::zdmFunc2SelectPreviewFlag;
constexpr SettingItem kCounter =
    SettingItem::wdmPrintPostTrayNo; // counted by the test description's Transact
constexpr SettingItem kMarkArea3 =
    SettingItem::wdmWmColorR; // set by a Transact of the duplex switch
constexpr SettingItem kMarkArea2 = SettingItem::zdmMemoryType;
constexpr SettingItem kCtrlWorkPrompt = SettingItem::wdmCtrlWorkPrompt;
constexpr SettingItem kImageFormJob = SettingItem::wdmImageFormJob;
constexpr SettingItem kDuplexUnit = SettingItem::zdmSourceOptionTypeDuplex;
constexpr SettingItem kHardDisk =
    SettingItem::zdmOutputOptionTypeHDD; // held and stored jobs need it
constexpr SettingItem kLockPrintType = SettingItem::zdmLock000InfoBitPrintType;

// The sample description with a counting Transact on the N-up type and a
// Transact of the duplex switch that marks an item of areas 2 and 3.  The
// added rules take numbers above the sample's own, which a later definition
// of the same number would replace.
std::string TestDescription() {
    std::string text = zelp::test::SampleDescriptionText();
    const std::string added = "*Judge 91=CountIs0: (ZPD_PrintPostTrayNo == 0)\n"
                              "*Judge 92=CountIs1: (ZPD_PrintPostTrayNo == 1)\n"
                              "*Judge 93=CountIs2: (ZPD_PrintPostTrayNo == 2)\n"
                              "*Action 91=CountTo1: { {ZPD_PrintPostTrayNo 1} }\n"
                              "*Action 92=CountTo2: { {ZPD_PrintPostTrayNo 2} }\n"
                              "*Action 93=CountTo3: { {ZPD_PrintPostTrayNo 3} }\n"
                              "*Action 94=MarkAreas: { {ZPD_WmColorR 7} {ZPD_OptionRAMType 7} }\n"
                              "*Transact 91=Counter: { {CountIs2 CountTo3} {CountIs1 CountTo2} "
                              "{CountIs0 CountTo1} }\n";
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    };
    replace("*Transact 2=OptionsRemoved: { {NoDuplexUnit DuplexOff} {NoPuncher PunchOff} "
            "{BookletStapled StapleOff} }",
            "*Transact 2=OptionsRemoved: { {NoDuplexUnit DuplexOff} {NoPuncher PunchOff} "
            "{BookletStapled StapleOff} {NULL MarkAreas} }");
    replace("*Exclusive: {", added + "*Exclusive: {");
    replace("{ZPD_IDC_EDIT_CHOICE_NUP_TYPE IsLandscape NULL NupRules NupNotice NULL NULL NULL}",
            "{ZPD_IDC_EDIT_CHOICE_NUP_TYPE IsLandscape NULL NupRules NupNotice Counter NULL NULL}");
    return text;
}

// The test description without the duplex type's nodes (its own and the
// landscape list that shows it), so that every type the merge decides stays
// for the test to see.
std::string WithoutDuplexTypeNode() {
    std::string text = TestDescription();
    for (const char* open : {"*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE_LAND:",
                             "*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE:"}) {
        const std::size_t from = text.find(open);
        const std::size_t to = text.find("*CloseUI", from);
        EXPECT_NE(from, std::string::npos) << open;
        if (from != std::string::npos && to != std::string::npos) {
            text.erase(from, to + 9 - from);
        }
    }
    return text;
}

// A context on the local printer "Office" over the built-in item table with
// the test description; its block is an exact device mode of this driver.
class MergeTest : public zelp::test::ConfigTest {
  protected:
    struct Fixture : zelp::test::EvaluatorFixture {
        ModelSlot model[kModelSlotCount] = {};
    };

    void SetUp() override {
        ConfigTest::SetUp();
        DscSetHostLibrary(kDscHostInterface);
        events().clear();
        FmSetModuleEventHook(&RecordEvent);
        f = std::make_unique<Fixture>();
        ctx = &f->ctx;
        std::copy(StgGetModelTemplate(), StgGetModelTemplate() + kModelSlotCount, f->model);
        ctx->model = f->model;
        ctx->printer = local;
        ctx->driverPrinter = local;
        f->work.useMutex = 1;
        f->work.checkAdmin = 1;
        ASSERT_TRUE(f->Load(TestDescription()));
        StgStampPrivateDevmode(&f->block, ctx);
        BYTE* dm = f->block.bytes;
        StgWriteU16(dm + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(dm + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        StgWriteU16(dm + kDevmodeSpecVersionOffset, 0x0401);
        dm[kMachineIdOffset] = 186;
        dm[kDriverTypeOffset] = 1;
        ASSERT_TRUE(StgIsDevmodeExact(dm, StgDevmodeSize));
        Set(SettingItem::zdmMachineID, 186);
        Set(SettingItem::dmPaperSize, 9);
        Set(SettingItem::dmOrientation, 1);
        Set(kResolution, 600);
        Set(SettingItem::zdmDstResolutionH, 600);
        Set(kOutPaper, 1024);
        Set(kDuplexUnit, 1);
        Set(kHardDisk, 1);
        f->Settle();
    }
    void TearDown() override {
        FmSetModuleEventHook(nullptr);
        DscSetHostLibrary(kDscHostInterface);
        f.reset();
        ConfigTest::TearDown();
    }

    LONG_PTR Get(SettingItem item) { return f->Get(item); }
    void Set(SettingItem item, LONG_PTR value) { f->Set(item, value); }

    // The context's device mode as a caller's, changed by fn on a copy.
    template <typename Fn> std::vector<BYTE> Input(Fn fn) {
        const auto saved = std::make_unique<SettingsBlock>(f->block);
        fn();
        std::vector<BYTE> dm(f->block.bytes, f->block.bytes + StgDevmodeSize);
        f->block = *saved;
        return dm;
    }
    std::vector<BYTE> Input() {
        return Input([] {});
    }

    static std::vector<DWORD>& events() {
        static std::vector<DWORD> e;
        return e;
    }
    static BOOL RecordEvent(SettingContext*, DWORD event, void*) {
        events().push_back(event);
        return TRUE;
    }
    static std::size_t Count(DWORD event) {
        return static_cast<std::size_t>(std::count(events().begin(), events().end(), event));
    }

    std::unique_ptr<Fixture> f;
    SettingContext* ctx = nullptr;
};

// Every calling road runs exactly the steps of its flag word: the prompt
// mark, the print server's steps on a connection, the stored items, the
// image-form reset and the Transact rules, each seen by what it does.
TEST_F(MergeTest, EachRoadRunsTheStepsOfItsFlagWord) {
    struct Road {
        const char* name;
        DWORD flags;
        bool runs;
        LONG_PTR prompt;  // wdmCtrlWorkPrompt afterwards (set to 1 before)
        bool serverSteps; // module events 60 and 59 on a connection
        bool storedItems; // zdmPrnMethod reloaded from the driver ini
        bool transacts;   // the counting Transact ran (once)
        bool imageForm;   // an image-form job's scaling reset
    };
    const Road roads[] = {
        {"device capabilities", kRoadDeviceCaps, true, 0, false, false, true, false},
        {"document sheets", kRoadDocSheets | 0xA, true, 0, false, false, false, false},
        {"document sheets, prompt", kRoadDocSheets | 0xE, true, 1, true, true, true, false},
        {"document sheets, no UI mode", kRoadDocSheetsNoUi | 0xA, true, 0, false, false, false,
         false},
        {"device sheets", kRoadDeviceSheets, true, 0, true, true, true, false},
        {"converted default", kRoadConvertDefault, true, 0, true, true, true, false},
        {"module re-merge", kRoadModuleRemerge, true, 1, true, true, true, false},
        {"print query", kRoadPrintQuery, true, 0, true, true, true, false},
        {"settings file", kRoadSettingsFile, true, 1, false, false, true, false},
        {"document properties", kRoadDocProps | 0xA, true, 0, false, false, false, false},
        {"document properties, prompt", kRoadDocProps | 0xE, true, 1, true, true, true, false},
        {"graphics job", kMergeGraphics, true, 0, false, false, false, false},
        {"graphics re-merge", 0x20008, true, 0, true, true, true, true},
        {"application session", 0x2220000A, true, 0, true, true, true, false},
        {"image-form document", kRoadDocProps | 0x2000A, true, 0, true, true, true, true},
        {"nothing offered", 0x10, false, 1, false, false, false, false},
    };
    WCHAR ini[MAX_PATH + 1] = {};
    std::char_traits<char16_t>::copy(ini, CfgGetDriverIniPath(ctx), MAX_PATH);
    ASSERT_NE(ini[0], 0);
    Plant(ini, "");
    const std::u16string section = CfgGetPrinterName(ctx);
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"PrnMethod", u"2", ini));
    f->work.connectionKind = 1; // reached through a print server
    const auto start = std::make_unique<SettingsBlock>(f->block);
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        f->block = *start;
        Set(kCtrlWorkPrompt, 1);
        Set(kPrnMethod, 0);
        Set(kImageFormJob, 1);
        Set(kScaleOn, 1);
        Set(kOutPaper, 9);
        Set(kCounter, 0);
        f->work.mergeFlags = 0;
        f->Settle();
        events().clear();
        const SettingsSnapshot before(*f);
        ASSERT_TRUE(StgMergeDevmode(ctx, nullptr, 0, r.flags));
        if (!r.runs) {
            EXPECT_TRUE(before.SameAs(*f));
            EXPECT_TRUE(events().empty());
            continue;
        }
        EXPECT_EQ(f->work.mergeFlags & ~kMergeClampScale, r.flags);
        EXPECT_EQ(Count(kEventMergeDone), 1u);
        EXPECT_EQ(Get(kCtrlWorkPrompt), r.prompt);
        EXPECT_EQ(Count(kEventServerLocks), r.serverSteps ? 1u : 0u);
        EXPECT_EQ(Count(kEventServerSettings), r.serverSteps ? 1u : 0u);
        EXPECT_EQ(Get(kPrnMethod), r.storedItems ? 2 : 0);
        EXPECT_EQ(Get(kCounter), r.transacts ? 1 : 0);
        EXPECT_EQ(Get(kScaleOn), r.imageForm ? 0 : 1);
        if (r.imageForm) {
            EXPECT_EQ(Get(kOutPaper), 1024);
        }
        EXPECT_EQ(Get(SettingItem::zdmExtOutputEMFSpool), 1); // zdmExtOutputEMFSpool, on every road
    }
}

// The print server's steps need a connection, whatever the road.
TEST_F(MergeTest, ServerStepsOnlyOnAConnection) {
    f->work.connectionKind = 2;
    ASSERT_TRUE(StgMergeDevmode(ctx, nullptr, 0, kRoadDeviceSheets));
    EXPECT_EQ(Count(kEventServerLocks), 0u);
    EXPECT_EQ(Count(kEventMergeDone), 1u);
}

// The environment bytes, the front-panel functions and the area words stay
// the context's on every road, for every kind of caller's device mode, the
// converted older one included.
TEST_F(MergeTest, ProtectedBytesSurviveEveryRoad) {
    struct Kept {
        DWORD offset;
        BYTE own;
    };
    // zdmServerClientMode (1227) is the context's own and then follows the
    // connection (a local printer here).
    const Kept kept[] = {{1219, 1}, {1220, 2}, {1221, 1}, {1222, 0}, {1223, 1}, {1224, 0},
                         {1227, 0}, {1231, 0}, {1233, 0}, {1234, 1}, {1235, 3}, {852, 0x5A}};
    BYTE* dm = f->block.bytes;
    for (const Kept& k : kept) {
        dm[k.offset] = k.own;
    }
    struct InputKind {
        const char* name;
        void (*change)(BYTE* dm);
    };
    const InputKind kinds[] = {
        {"this driver's", [](BYTE*) {}},
        {"older version, converted", [](BYTE* d) { StgWriteU32(d + kDevmodeVersionOffset, 321); }},
        {"another model", [](BYTE* d) { d[kMachineIdOffset] = 185; }},
        {"bad area words", [](BYTE* d) { StgWriteU16(d + kArea2OffsetWord, 0xFFF0); }},
    };
    const DWORD flagWords[] = {kRoadDeviceCaps, kRoadDocProps | 0xE, kRoadSettingsFile,
                               kMergeGraphics, kRoadPrintQuery | kMergeJobNotify};
    const auto start = std::make_unique<SettingsBlock>(f->block);
    for (const InputKind& kind : kinds) {
        for (DWORD flags : flagWords) {
            SCOPED_TRACE(std::string(kind.name) + " / flags " + std::to_string(flags));
            f->block = *start;
            std::vector<BYTE> input = Input();
            for (const Kept& k : kept) {
                input[k.offset] = static_cast<BYTE>(~k.own);
            }
            kind.change(input.data());
            ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), flags));
            for (const Kept& k : kept) {
                EXPECT_EQ(f->block.bytes[k.offset], k.own) << "offset " << k.offset;
            }
            EXPECT_TRUE(StgHasAreaOffsets(f->block.bytes, StgDevmodeSize));
        }
    }
}

// A printer reached through a print server takes the administrator's locked
// values on the roads that run the print server's steps: the locked print
// method wins over the caller's, and stays through validation.
TEST_F(MergeTest, LockedItemSurvivesAMerge) {
    std::u16string value = u"LockPrnMethodData";
    DWORD locked = 3; // stored print
    ASSERT_EQ(SetPrinterDataW(local, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&locked), 4),
              0u);
    struct Case {
        const char* name;
        LONG_PTR lockBit;
        int connection; // connectionKind: 1 through a print server, 2 local
        DWORD flags;
        bool olderInput;
        LONG_PTR expected;
    };
    const Case cases[] = {
        {"locked, print query", 1, 1, kRoadPrintQuery, false, 3},
        {"locked, older device mode converted", 1, 1, kRoadPrintQuery, true, 3},
        {"locked, document sheets", 1, 1, kRoadDocSheets | 0xE, false, 3},
        {"locked, road without the server's steps", 1, 1, kRoadDocProps | 0xA, false, 2},
        {"not locked", 0, 1, kRoadPrintQuery, false, 2},
        {"locked, local printer", 1, 2, kRoadPrintQuery, false, 2},
    };
    const auto start = std::make_unique<SettingsBlock>(f->block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->block = *start;
        f->work.connectionKind = c.connection;
        Set(kLockPrintType, c.lockBit);
        std::vector<BYTE> input = Input([&] { Set(kPrnMethod, 2); }); // proof print
        if (c.olderInput) {
            StgWriteU32(input.data() + kDevmodeVersionOffset, 321);
        }
        ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), c.flags));
        EXPECT_EQ(Get(kPrnMethod), c.expected);
    }
}

// The print server's colour lock holds against the caller's dmColor, a
// public field merged after the locks were applied.
TEST_F(MergeTest, LockedPublicFieldSurvivesTheCallersField) {
    std::u16string value = u"LockColorData";
    DWORD locked = 2; // colour
    ASSERT_EQ(SetPrinterDataW(local, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&locked), 4),
              0u);
    f->work.connectionKind = 1;
    Set(SettingItem::zdmLock001InfoBitColor, 1); // the colour lock
    Set(SettingItem::dmColor, 2);
    std::vector<BYTE> input = Input([&] {
        Set(SettingItem::dmColor, 1); // monochrome
        Set(kFields, static_cast<LONG_PTR>(Get(kFields) | DM_COLOR));
    });
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadPrintQuery));
    EXPECT_EQ(Get(SettingItem::dmColor), 2);
    Set(SettingItem::zdmLock001InfoBitColor, 0);
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadPrintQuery));
    EXPECT_EQ(Get(SettingItem::dmColor), 1);
}

// The print-type lock byte of the private part is the context's while the
// administrator locked the print type; its own rule then gives its default.
TEST_F(MergeTest, PrintTypeLockByteIsTheContextsBeforeValidation) {
    struct Case {
        const char* name;
        LONG_PTR lockBit;
        LONG_PTR previewInInput;
        DWORD flags;
        BYTE expected;
    };
    const Case cases[] = {
        {"locked", 1, 0, kRoadDocProps | 0xA, 3},
        {"not locked", 0, 0, kRoadDocProps | 0xA, 9},
        {"locked, the road takes the caller's", 1, 0, kRoadDocProps | 0xA | kMergeKeepPrnMethod, 9},
        {"locked, preview", 1, 1, kRoadDocProps | 0xA, 9},
    };
    const auto start = std::make_unique<SettingsBlock>(f->block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->block = *start;
        f->block.bytes[kLockPrnMethodOffset] = 3;
        Set(kLockPrintType, c.lockBit);
        std::vector<BYTE> input = Input([&] {
            f->block.bytes[kLockPrnMethodOffset] = 9;
            Set(kPreviewFlag, c.previewInInput);
        });
        BYTE seen = 0xFF;
        const StgMergeObserver observer{[](void* user, SettingContext* context, StgMergeStep step) {
                                            if (step == kMergeStepPrivate) {
                                                *static_cast<BYTE*>(user) =
                                                    context->settings->bytes[kLockPrnMethodOffset];
                                            }
                                        },
                                        &seen};
        ASSERT_TRUE(StgMergeDevmodeObserved(ctx, input.data(), input.size(), c.flags, &observer));
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(f->block.bytes[kLockPrnMethodOffset], 0); // its built-in rule: the default
    }
}

// With 0x400000 the context's job-notification bits survive an input that
// has them off; other bits of the word come from the input.
TEST_F(MergeTest, JobNotificationBitsSurviveWithTheirFlag) {
    Set(SettingItem::zdmSupportFunc2SelectJobComplete, 1);
    Set(SettingItem::zdmSupportFunc2SelectJobErr, 1);
    std::vector<BYTE> input = Input([&] {
        Set(SettingItem::zdmSupportFunc2SelectJobComplete, 0);
        Set(SettingItem::zdmSupportFunc2SelectJobErr, 0);
        Set(SettingItem::zdmSupportFunc2Select2, 1);
    });
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocSheetsNoUi | 0xA));
    EXPECT_EQ(Get(SettingItem::zdmSupportFunc2SelectJobComplete), 1);
    EXPECT_EQ(Get(SettingItem::zdmSupportFunc2SelectJobErr), 1);
    EXPECT_EQ(Get(SettingItem::zdmSupportFunc2Select2), 1);
    f->block.bytes[1020] = 0x03;
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocSheets | 0xA));
    EXPECT_EQ(Get(SettingItem::zdmSupportFunc2SelectJobComplete), 0);
}

// A sibling driver's common block arriving in the caller's device mode:
// its instructions reach the settings, the block is rebuilt from this
// driver's capabilities, and what its rules did to areas 2 and 3 on the
// way is not left behind.
TEST_F(MergeTest, ForeignCommonBlockIsAppliedAndRebuilt) {
    const LONG_PTR area3 = Get(kMarkArea3);
    const LONG_PTR area2 = Get(kMarkArea2);
    ASSERT_NE(area3, 7);
    ASSERT_NE(area2, 7);
    std::vector<BYTE> input = Input();
    std::memcpy(input.data() + kDevmodeCommonMarkOffset, "ZCOMMON", 8);
    input[kDevmodeCommonVersionOffset] = kCommonBlockVersion;
    BYTE* member = input.data() + kDevmodeCommonMemberOffset;
    member[0] = 1; // apply
    member[1] = 1; // valid
    member[2] = 3; // duplex, short edge
    // The document-properties road runs no Transact rules of its own.
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocProps | 0xA));
    EXPECT_EQ(Get(kDuplexOn), 1);
    EXPECT_EQ(Get(kDuplexType), 2);
    EXPECT_NE(f->work.mergeFlags & kMergeClampScale, 0u);
    EXPECT_EQ(Get(kMarkArea3), area3);
    EXPECT_EQ(Get(kMarkArea2), area2);
    // The device mode handed out again carries this driver's capabilities
    // and no instruction, so a second merge changes nothing.
    ASSERT_TRUE(StgBuildCommonCaps(ctx));
    const BYTE* own = f->block.bytes + kDevmodeCommonMemberOffset;
    EXPECT_TRUE(std::all_of(own, own + kCommonMemberSize, [](BYTE b) { return b == 0; }));
    EXPECT_EQ(f->block.bytes[kDevmodeCommonCapsOffset + 1], 7); // duplex unit installed
    std::vector<BYTE> again = Input();
    f->work.mergeFlags = 0;
    ASSERT_TRUE(StgMergeDevmode(ctx, again.data(), again.size(), kRoadDocProps | 0xA));
    EXPECT_EQ(f->work.mergeFlags & kMergeClampScale, 0u);
}

// The graphics and constraint libraries leave the common block out.
TEST_F(MergeTest, CommonBlockOnlyInTheInterfaceLibrary) {
    for (DscHostLibrary library : {kDscHostGraphics, kDscHostConstraint}) {
        SCOPED_TRACE(library);
        DscSetHostLibrary(library);
        Set(kDuplexOn, 0);
        std::vector<BYTE> input = Input();
        std::memcpy(input.data() + kDevmodeCommonMarkOffset, "ZCOMMON", 8);
        input[kDevmodeCommonMemberOffset] = 1;
        input[kDevmodeCommonMemberOffset + 1] = 1;
        input[kDevmodeCommonMemberOffset + 2] = 3;
        f->work.mergeFlags = 0;
        ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocProps | 0xA));
        EXPECT_EQ(Get(kDuplexOn), 0);
        EXPECT_EQ(f->work.mergeFlags & kMergeClampScale, 0u);
    }
}

// The Transact rules of every item run once per merge of a rule road, and
// the count of items with a node is the answer.
TEST_F(MergeTest, TransactRulesFireOnce) {
    Set(kCounter, 0);
    EXPECT_GT(DscRunAllItemTransacts(ctx), 0u);
    EXPECT_EQ(Get(kCounter), 1);
    EXPECT_EQ(DscRunItemTransacts(ctx, SettingItem::zdmNUPType), 1u); // carries the counter
    EXPECT_EQ(Get(kCounter), 2);
    EXPECT_EQ(DscRunItemTransacts(ctx, kCounter), 0u); // no node
    SettingContext bare{};
    EXPECT_EQ(DscRunItemTransacts(&bare, SettingItem::zdmNUPType), 0u); // no item
    Set(kCounter, 0);
    // The common block's own Transacts (duplex) do not run it again.
    std::vector<BYTE> input = Input();
    std::memcpy(input.data() + kDevmodeCommonMarkOffset, "ZCOMMON", 8);
    input[kDevmodeCommonMemberOffset] = 1;
    input[kDevmodeCommonMemberOffset + 1] = 1;
    input[kDevmodeCommonMemberOffset + 2] = 3;
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocProps | 0xE));
    EXPECT_EQ(Get(kCounter), 1);
}

// The caller's dmDuplex decides the duplex switch and type.
TEST_F(MergeTest, CallerDuplexDecidesTheDuplexItems) {
    ASSERT_TRUE(f->Load(WithoutDuplexTypeNode()));
    ASSERT_EQ(f->Node(ItemId(kDuplexType)), nullptr);
    struct Case {
        const char* name;
        LONG_PTR duplex, orientation, on, type;
        LONG_PTR expectedOn, expectedType;
    };
    const Case cases[] = {
        {"long edge in landscape, short-edge type", 2, 2, 1, 19, 1, 17},
        {"long edge in landscape, type 21", 2, 2, 1, 22, 1, 20},
        {"long edge in landscape, type kept", 2, 2, 1, 20, 1, 20},
        {"long edge, other type", 2, 2, 1, 5, 1, 1},
        {"short edge in landscape, type 17", 3, 2, 1, 17, 1, 19},
        {"short edge in landscape, type 20", 3, 2, 1, 20, 1, 22},
        {"short edge, other type", 3, 2, 1, 1, 1, 3},
        {"switched on, portrait short side", 3, 1, 0, 0, 1, 1},
        {"switched on, portrait long side", 2, 1, 0, 0, 1, 3},
        {"simplex", 1, 1, 1, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(kOrientation, c.orientation);
        Set(kDuplex, c.duplex);
        Set(kDuplexOn, c.on);
        Set(kDuplexType, c.type);
        Set(kFields, DM_DUPLEX | DM_ORIENTATION);
        std::vector<BYTE> working = Input();
        f->work.mergeFlags = kRoadDocProps;
        StgValidateMergedSettings(nullptr, working.data(), ctx);
        EXPECT_EQ(Get(kDuplexOn), c.expectedOn);
        if (c.expectedOn != 0) {
            EXPECT_EQ(Get(kDuplexType), c.expectedType);
        }
    }
}

// Without 0x8 or the document road the merge does nothing at all.
TEST_F(MergeTest, FlagsWithoutInputOrDocumentRoadDoNothing) {
    const SettingsSnapshot before(*f);
    EXPECT_TRUE(StgMergeDevmode(ctx, nullptr, 0, 0x10));
    EXPECT_TRUE(StgMergeDevmode(ctx, nullptr, 0, kMergePrompt | kMergeDeviceRoad));
    EXPECT_TRUE(before.SameAs(*f));
    EXPECT_TRUE(events().empty());
}

// A caller's device mode of another model gives its public fields only.
TEST_F(MergeTest, ForeignDevmodeGivesItsPublicFieldsOnly) {
    Set(kPrnMethod, 1);
    std::vector<BYTE> input = Input([&] {
        Set(SettingItem::dmCopies, 4);
        Set(kFields, static_cast<LONG_PTR>(Get(kFields) | DM_COPIES));
        Set(kPrnMethod, 5);
    });
    input[kMachineIdOffset] = 185;
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocProps | 0xA));
    EXPECT_EQ(Get(SettingItem::dmCopies), 4);
    EXPECT_EQ(Get(kPrnMethod), 1);
}

} // namespace

namespace {

// A description that declares a text item as a list of numbers: the merge's
// validation empties the text instead of reading it from the default.
TEST_F(MergeTest, TextItemGovernedAsAListIsEmptied) {
    ASSERT_TRUE(f->Load("*FileVersion: 8.62\n*OpenUI *ZPD_HFFontName: PickOne\n"
                        "*ZPD_HFFontName IDS_PAPERSIZE_8: \"a\"\n"
                        "*ZPD_HFFontName IDS_PAPERSIZE_9: \"b\"\n"
                        "*DefaultZPD_HFFontName: IDS_PAPERSIZE_9\n*CloseUI\n"));
    ASSERT_NE(f->Node(115), nullptr);
    std::vector<BYTE> input = Input();
    std::memcpy(input.data() + 502, "Arial", 6); // zdmHFFontName
    ASSERT_TRUE(StgMergeDevmode(ctx, input.data(), input.size(), kRoadDocProps | 0xA));
    EXPECT_EQ(f->block.bytes[502], 0);
}

} // namespace

} // namespace devmode_merge_test
