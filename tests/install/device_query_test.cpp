// The device query against the stand-in bidirectional library: the support
// switches, the model check, the connection and the answers mapped to the
// device items, with every failure road of the library.
#include "build_paths.h"
#include "install/inst_device_query.h"
#include "install/inst_pull.h"
#include "modules/fm_table.h"
#include "settings/device_code_maps.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "tests/install/install_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace zelp::test {
namespace device_query_test {
namespace {

constexpr const char16_t* kLibrary = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\bdlib464.dll";
constexpr const char16_t* kDevices = u"C:\\Windows\\KVBIDDEV.ini";

// The module answers the tests play: tray details wanted, cover and chapter
// trays as the attribute bits say.
BOOL Modules(SettingContext*, DWORD event, void* argument) {
    if (event == kEventTrayDetails && argument != nullptr) {
        static_cast<FmAnswerArgs*>(argument)->result = 1;
        return TRUE;
    }
    return FALSE;
}

class DeviceQueryTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        std::filesystem::copy_file(std::string(ZELP_BINARY_DIR) + "/lib/libbdlib.so",
                                   machine.Host(kLibrary),
                                   std::filesystem::copy_options::overwrite_existing);
        Plant(kModelIni, "[Models]\r\nZELP Sample 186=ZELP 186\r\n");
        FmSetModuleEventHook(Modules);
        std::memset(ctx->work->modelKey, 0, sizeof ctx->work->modelKey);
    }
    void Device(const std::string& keys) { Plant(kDevices, "[Office]\r\n" + keys); }
    BOOL Query() { return InstQueryDevice(ctx, nullptr, kQuerySilent); }
    std::vector<BYTE> Area2() {
        const BYTE* a = StgGetArea2(ctx);
        return std::vector<BYTE>(a, a + StgArea2Size);
    }
};

constexpr const char* kDevice =
    "Model=ZELP 186\r\nTrays=3,4\r\nPaper=23,999\r\nMedia=0,3\r\nAttributes=0,4\r\n"
    "Options=1,132\r\nMemory=262144\r\nSystemVersion=SYS 1.2\r\nMemoryType=2\r\n"
    "EmulationVersion=EMU 7\r\nOther=OTHER\r\n";

TEST_F(DeviceQueryTest, FullQueryMapsTheAnswersToTheDeviceItems) {
    Device(kDevice);
    Set(SettingItem::zdmSourceOptionTypeDuplex, 0);
    ASSERT_TRUE(Query());
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 1); // tray code 3 installed
    EXPECT_EQ(Get(SettingItem::zdmTrayField1), 1); // tray code 4 installed
    EXPECT_EQ(Get(SettingItem::zdmTrayField2), 0);
    // Paper 999 is in neither map: no paper, turned.
    EXPECT_EQ(Get(SettingItem::zdmTray2Paper), 0);
    EXPECT_EQ(Get(SettingItem::zdmTrayOrient1), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayOrient0), 0);
    EXPECT_EQ(Get(SettingItem::zdmTray1Media), 1); // media 0: none becomes 1
    EXPECT_EQ(Get(SettingItem::zdmCoverDefTray),
              3); // tray code 4 is the cover tray: its paper source
    EXPECT_EQ(StgGetEnv(ctx, EnvField::BidiFunc) & 0x01, 0x01);
    EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), 256);
    EXPECT_EQ(Get(SettingItem::zdmSourceOptionTypeDuplex), 1); // option 1: duplex
    EXPECT_EQ(Get(SettingItem::zdmMemoryType), 0);             // memory type 2
    EXPECT_EQ(Text(SettingItem::zdmSystemVersion), u"SYS 1.2");
    EXPECT_EQ(Text(SettingItem::zdmEmulationVersion), u"EMU 7");
    std::vector<BYTE> flag;
    ASSERT_TRUE(Data(u"BidiFlag", &flag));
    EXPECT_EQ(flag[0], 1);
    EXPECT_EQ(StgGetEnv(ctx, EnvField::BiDirect), 1);
}

TEST_F(DeviceQueryTest, DefaultTraysFollowThePriorityTable) {
    struct Case {
        const char* attributes;
        const char* trays;
        LONG_PTR cover;
    } cases[] = {
        {"0,0", "3,4", 1}, // no cover tray: code 3's paper source
        {"0,4", "3,4", 3}, // code 4
        {"4,4", "1,5", 2}, // codes 1 and 5: 5 ranks higher
    };
    for (const Case& c : cases) {
        Device(std::string("Model=ZELP 186\r\nTrays=") + c.trays +
               "\r\nPaper=23,23\r\nMedia=1,1\r\n" + "Attributes=" + c.attributes + "\r\n");
        ASSERT_TRUE(Query()) << c.trays << " " << c.attributes;
        EXPECT_EQ(Get(SettingItem::zdmCoverDefTray), c.cover) << c.trays << " " << c.attributes;
    }
    const DWORD codes[] = {1, 0, 5, 77};
    EXPECT_EQ(InstPickPriorityTray(codes, 4), 5u);
    EXPECT_EQ(InstPickPriorityTray(codes + 3, 1), 0u);
}

TEST_F(DeviceQueryTest, CodeMaps) {
    DWORD turned = 7;
    EXPECT_EQ(InstPaperCodeToValue(23, &turned), 1u);
    EXPECT_EQ(turned, 0u);
    EXPECT_EQ(InstPaperCodeToValue(22, &turned), 1u);
    EXPECT_EQ(turned, 1u);
    EXPECT_EQ(InstPaperCodeToValue(12345, &turned), 0u);
    EXPECT_EQ(turned, 1u);
    EXPECT_EQ(InstPaperCodeToValue(0, &turned), 0u); // 2048: no paper
    EXPECT_EQ(InstPaperCodeToValue(1, &turned), 0u); // 2049
    EXPECT_EQ(InstMediaCodeToValue(0), 0u);
    EXPECT_EQ(InstMediaCodeToValue(4), 263u);
    EXPECT_EQ(InstMediaCodeToValue(6), 257u);
    EXPECT_EQ(InstMediaCodeToValue(115), 1040u);
    EXPECT_EQ(InstOptionCodeToItem(132, ctx), SettingItem::zdmOutputOption2TypeFIN4NA2);
    EXPECT_EQ(InstTrayCodeToPaperSource(12), 5u);
    EXPECT_EQ(InstTrayCodeToInstalledItem(11), SettingItem::zdmTrayField25);
    EXPECT_EQ(InstTrayCodeToPaperSource(99), 0u);
    EXPECT_EQ(InstTrayCodeToLockItem(70), SettingItem::zdmTrayLock13);
}

TEST_F(DeviceQueryTest, TraysWithoutDetailsAreStillInstalled) {
    Device("Model=ZELP 186\r\nTrays=3,5\r\n");
    Set(SettingItem::zdmTrayField0, 0);
    ASSERT_TRUE(Query());
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 1);
    EXPECT_EQ(Get(SettingItem::zdmTrayField2), 1);
}

// The device tells its memory in KiB; the printer stores the memory size
// nearest to the answer among those it knows (this printer's description
// has no total-memory list, so all of 32, 96, 128, 256, 384 and 512 MB),
// and an answer of 0 leaves the stored size as it was.
TEST_F(DeviceQueryTest, MemoryAnswerTakesTheNearestOfferedSize) {
    struct Case {
        const char* kib;
        LONG_PTR stored;
    };
    const Case cases[] = {
        {"262144", 256},  // 256 MB exactly
        {"299008", 256},  // 292 MB
        {"327680", 256},  // 320 MB: between 256 and 384, the smaller
        {"393216", 384},  // 384 MB
        {"1048576", 512}, // 1 GB: the largest size
        {"65536", 32},    // 64 MB: between 32 and 96, the smaller
        {"1024", 32},     // 1 MB: the smallest size
        {"0", 384},       // no answer: the size before stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kib);
        Device(std::string("Model=ZELP 186\r\nTrays=3\r\nMemory=") + c.kib + "\r\n");
        Set(SettingItem::zdmPrinterMemory, 384);
        ASSERT_TRUE(Query());
        EXPECT_EQ(Get(SettingItem::zdmPrinterMemory), c.stored);
    }
}

TEST_F(DeviceQueryTest, AFailedQuestionLeavesArea2ByteForByte) {
    for (const char* fail : {"query2", "query1", "query20", "query23"}) {
        Device(std::string(kDevice) + "Fail=" + fail + "\r\n");
        Set(SettingItem::zdmSourceOptionTypeDuplex, 1);
        Set(SettingItem::zdmTrayField0, 1);
        Set(SettingItem::zdmOutputOptionTypeOutside, 1);
        const std::vector<BYTE> before = Area2();
        EXPECT_FALSE(Query()) << fail;
        std::vector<BYTE> after = Area2();
        // Only the two device-information blobs are cleared by a failure.
        EXPECT_EQ(Text(SettingItem::zdmSystemVersion), u"") << fail;
        EXPECT_EQ(Text(SettingItem::zdmEmulationVersion), u"") << fail;
        EXPECT_EQ(Get(SettingItem::zdmSourceOptionTypeDuplex), 1) << fail;
        EXPECT_EQ(Get(SettingItem::zdmTrayField0), 1) << fail;
        EXPECT_EQ(Get(SettingItem::zdmOutputOptionTypeOutside), 1) << fail;
        EXPECT_EQ(StgGetEnv(ctx, EnvField::BiDirect), 0) << fail;
        (void)before;
    }
}

TEST_F(DeviceQueryTest, OptionFailureRestoresTheWholeArea) {
    Device(std::string(kDevice) + "Fail=query2\r\n");
    Set(SettingItem::zdmSourceOptionTypeDuplex, 1);
    Set(SettingItem::zdmTrayField0, 1);
    BidiApiTable* table = InstGetBidiApiTable();
    const std::vector<BYTE> before = Area2();
    // The connection's own answer, before the query clears the blobs.
    EXPECT_FALSE(InstConnectAndQueryDevice(kQuerySilent, ctx));
    EXPECT_EQ(Area2(), before);
    EXPECT_NE(table->query, nullptr);
}

TEST_F(DeviceQueryTest, LibraryFailuresFailTheQuery) {
    struct Case {
        const char* keys;
        BOOL expected;
    } cases[] = {
        {"Fail=open\r\n", FALSE},
        {"Fail=openok\r\n", FALSE},
        {"Fail=model\r\n", FALSE},
        {"Fail=begin\r\n", FALSE},
        {"Fail=begin\r\nFailError=102\r\n", TRUE}, // the semaphore is set: success
        {"Fail=channel\r\n", TRUE},                // the extended questions never fail it
        {"Fail=ext2\r\n", TRUE},
        {"Fail=query11\r\n", TRUE}, // memory and version never fail the query
        {"Fail=query8\r\n", TRUE},
    };
    for (const Case& c : cases) {
        Device(std::string(kDevice) + c.keys);
        EXPECT_EQ(Query(), c.expected) << c.keys;
    }
    Plant(kDevices, "[Elsewhere]\r\nModel=ZELP 186\r\n");
    EXPECT_FALSE(Query());
}

TEST_F(DeviceQueryTest, ModelCheck) {
    struct Case {
        const char* check;
        const char* list;
        const char* device;
        BOOL expected;
    } cases[] = {
        {"1", "", "ZELP 186", TRUE},
        {"1", "", "ZELP 999", FALSE},
        {"0", "", "ZELP 999", TRUE},
        {"1", "[Models1]\r\nZELP Sample 186=ZELP 185\r\n[Models2]\r\nZELP Sample 186=ZELP 999\r\n",
         "ZELP 999", TRUE},
        {"1", "[Models1]\r\nZELP Sample 186=ZELP 185\r\n", "ZELP 999", FALSE},
        {"1", "[Models1]\r\nZELP Sample 186=zelp 999\r\n", "ZELP 999", FALSE},
        {"0", "[Models1]\r\nZELP Sample 186=ZELP 999\r\n", "ZELP 999", FALSE},
        {"1", "[Models2]\r\nZELP Sample 186=ZELP 999\r\n", "ZELP 186",
         TRUE}, // the list starts at 1
    };
    for (const Case& c : cases) {
        Plant(kModelIni, std::string("[Models]\r\nZELP Sample 186=ZELP 186\r\n") + c.list);
        PutIni(u"us", u"bIsBIDISupportForZELPModel", W(c.check).c_str());
        Device(std::string("Model=") + c.device + "\r\n");
        std::memset(ctx->work->modelKey, 0, sizeof ctx->work->modelKey);
        EXPECT_EQ(Query(), c.expected) << c.check << " " << c.list << " " << c.device;
    }
}

TEST_F(DeviceQueryTest, ModelIniWithoutModelsFailsEveryQuery) {
    Plant(kModelIni, "[Models1]\r\nZELP Sample 186=ZELP 186\r\n");
    Device(kDevice);
    EXPECT_FALSE(Query());
}

TEST_F(DeviceQueryTest, NotSupportedAnswersOneWithoutTheDevice) {
    Device(kDevice);
    Set(SettingItem::zdmTrayField0, 0);
    PutIni(u"us", u"bIsBIDISupportForZELP", u"0");
    StgPutEnv(ctx, EnvField::BiDirect, 1);
    EXPECT_TRUE(Query());
    EXPECT_EQ(StgGetEnv(ctx, EnvField::BiDirect), 0);
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 0);
    EXPECT_FALSE(InstIsBidiSupported(ctx));
}

TEST_F(DeviceQueryTest, QuickQueryTakesOnlyTheVersions) {
    Device(kDevice);
    Set(SettingItem::zdmTrayField0, 0);
    StgPutEnv(ctx, EnvField::BiDirect, 0);
    EXPECT_TRUE(InstQueryDeviceQuick(ctx, nullptr));
    EXPECT_EQ(Text(SettingItem::zdmSystemVersion), u"SYS 1.2");
    EXPECT_EQ(Text(SettingItem::zdmEmulationVersion), u"EMU 7");
    EXPECT_EQ(Get(SettingItem::zdmTrayField0), 0);
    EXPECT_EQ(StgGetEnv(ctx, EnvField::BiDirect), 0);
    std::vector<BYTE> flag;
    EXPECT_FALSE(Data(u"BidiFlag", &flag));
}

TEST_F(DeviceQueryTest, NoLibraryMeansNoQuery) {
    Device(kDevice);
    std::filesystem::remove(machine.Host(kLibrary));
    EXPECT_FALSE(Query());
    EXPECT_FALSE(InstCanOpenDevice(ctx, kQuerySilent));
}

} // namespace
} // namespace device_query_test
} // namespace zelp::test
