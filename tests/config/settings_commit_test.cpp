// The settings commit of an applied property sheet and the caller's output
// device mode: what the output carries by the caller's mode, the job values
// and passwords left out, and a commit whose store refuses the settings
// reported as a failure.
#include "config/cfg_settings_commit.h"

#include "config/cfg_printer_info.h"
#include "platform/user/propsheet_host.h"
#include "settings/private_devmode.h"
#include "tests/config/stored_fixture.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zelp::test {
namespace settings_commit_test {
namespace {

constexpr SettingItem kFieldsItem = SettingItem::dmFields, kCollateItem = SettingItem::dmCollate,
                      kJobPassword = SettingItem::zdmJOBPassword,
                      kSavePassword = SettingItem::zdmSavePrintPassword,
                      kPrintAndSavePassword = SettingItem::zdmPrintAndSavePassword,
                      kCallSrcItem = SettingItem::ZPD_zdmCallSrc;

class SettingsCommitTest : public StoredItemsTest {
  protected:
    void SetUp() override {
        StoredItemsTest::SetUp();
        BYTE* dm = blocks->block.bytes;
        StgWriteU16(dm + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(dm + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        Set(kFieldsItem, DM_COLLATE | DM_COPIES);
        Set(kCollateItem, 1);
        Set(SettingItem::dmCopies, 4);
        StgSetItemText(ctx, Item(kJobPassword), u"secret1");
        StgSetItemText(ctx, Item(kSavePassword), u"secret2");
        StgSetItemText(ctx, Item(kPrintAndSavePassword), u"secret3");
    }

    // A caller's device mode of the public size with the given fields and
    // collate value.
    static std::vector<BYTE> Public(DWORD fields, SHORT collate) {
        std::vector<BYTE> dm(StgPublicDevmodeSize, 0);
        StgWriteU16(dm.data() + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU32(dm.data() + offsetof(DEVMODEW, dmFields), fields);
        StgWriteU16(dm.data() + offsetof(DEVMODEW, dmCollate), static_cast<WORD>(collate));
        return dm;
    }
    static DWORD FieldsOf(const std::vector<BYTE>& dm) {
        return StgReadU32(dm.data() + offsetof(DEVMODEW, dmFields));
    }
    static SHORT CollateOf(const std::vector<BYTE>& dm) {
        return static_cast<SHORT>(StgReadU16(dm.data() + offsetof(DEVMODEW, dmCollate)));
    }
};

// The sample printer offers sorting, off in its defaults: the collate rule
// sets DM_COLLATE with dmCollate 0, unless the caller's own choice (1)
// stands.
TEST_F(SettingsCommitTest, OutputDevmodeByTheCallersMode) {
    struct Case {
        const char* name;
        DWORD mode;
        DWORD inputFields; // 0: no input device mode
        LONG_PTR callSrc;
        bool outputCopied;
        bool collateKept; // the copy's collate stands in the output
        bool ownCollateRule;
    };
    const Case cases[] = {
        {"mode 0: nothing", 0, 0, 1, false, false, false},
        {"copy", kCallerCopy, 0, 1, true, false, false},
        {"copy, caller's collate, called by another", kCallerCopy, DM_COLLATE | DM_COPIES, 0, true,
         true, false},
        {"copy, caller's collate, called by the driver", kCallerCopy, DM_COLLATE | DM_COPIES, 1,
         true, false, false},
        {"update only", kCallerUpdate, 0, 1, true, true, true},
    };
    const SettingsBlock start = blocks->block;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks->block = start;
        Set(kCallSrcItem, c.callSrc);
        std::vector<BYTE> input = Public(c.inputFields, 1);
        std::vector<BYTE> output(StgDevmodeSize, 0xEE);
        StgWriteU16(output.data() + kDevmodeSizeOffset, StgPublicDevmodeSize);
        StgWriteU16(output.data() + kDevmodeDriverExtraOffset, StgPrivateDevmodeSize);
        PropertySheetState& sheet = ctx->work->sheet;
        sheet = {};
        sheet.callerMode = c.mode;
        sheet.input = c.inputFields != 0 ? input.data() : nullptr;
        sheet.inputHeld = c.inputFields != 0 ? input.size() : 0;
        sheet.output = output.data();
        sheet.outputHeld = output.size();
        ASSERT_TRUE(CfgUpdateOutputDevmode(ctx));
        if (!c.outputCopied) {
            EXPECT_EQ(output[300], 0xEE);
            EXPECT_EQ(blocks->block.bytes[1108], 's'); // the settings keep their values
            continue;
        }
        EXPECT_EQ(StgReadU16(output.data() + offsetof(DEVMODEW, dmCopies)), 4);
        // Neither the job password nor the two stored passwords leave.
        const std::string bytes(output.begin(), output.end());
        EXPECT_EQ(bytes.find("secret"), std::string::npos);
        if (c.collateKept) {
            EXPECT_NE(FieldsOf(output) & DM_COLLATE, 0u);
            EXPECT_EQ(CollateOf(output), 1);
        } else {
            EXPECT_NE(FieldsOf(output) & DM_COLLATE, 0u);
            EXPECT_EQ(CollateOf(output), 0);
        }
        if (c.ownCollateRule) {
            EXPECT_NE(static_cast<DWORD>(Get(kFieldsItem)) & DM_COLLATE, 0u);
            EXPECT_EQ(Get(kCollateItem), 0);
        }
    }
}

struct HostCalls {
    static std::vector<UINT>& functions() {
        static std::vector<UINT> f;
        return f;
    }
    static LONG_PTR Callback(HANDLE, UINT function, LPARAM, LPARAM second) {
        functions().push_back(function);
        return second;
    }
};

// Apply stores the settings and tells the host; when the store refuses
// them (the driver ini's folder is gone), the sheet hears of the failure
// and the host is not told of success.
TEST_F(SettingsCommitTest, CommitReportsAStoreThatRefusedTheSettings) {
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "stored" : "refused");
        if (!folder) {
            std::filesystem::remove_all(machine.Host(u"C:\\_zelp"));
        }
        HostCalls::functions().clear();
        PropertySheetState& sheet = ctx->work->sheet;
        sheet = {};
        sheet.kind = kSheetDocument;
        sheet.callerMode = kCallerUpdate;
        sheet.hostCallback = &HostCalls::Callback;
        EXPECT_EQ(CfgCommitDeviceSettingsPage(ctx), folder ? TRUE : FALSE);
        EXPECT_EQ(sheet.committed, 1u);
        EXPECT_EQ(HostCalls::functions(),
                  folder ? std::vector<UINT>{CPSFUNC_SET_RESULT} : std::vector<UINT>{});
        if (folder) {
            EXPECT_EQ(IniValue(CfgGetPrinterName(ctx), u"PrnMethod", kDriverIni), u"0");
        }
    }
}

} // namespace
} // namespace settings_commit_test
} // namespace zelp::test
