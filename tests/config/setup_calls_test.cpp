// What the store asks of the set-up above it: each call hands the installed
// function its arguments and answers its answer; while none is installed the
// query fails, the refresh does nothing and no server value is read.
#include "config/cfg_setup_calls.h"
#include "install/inst_setup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace setup_calls_test {

namespace {

// Arguments of one pull. The pointers are kept as given, so the test can compare addresses; the
// name is copied so that it compares by its text.
struct Pull {
    HANDLE printer;
    std::u16string name;
    DWORD* type;
    BYTE* buffer;
    DWORD requested;
    DWORD* size;
    DWORD registryType;
    void* session;
};

// The lambdas installed below capture nothing, so they record through this static list. It
// outlives a test, which is why TearDown empties it.
std::vector<std::string>& calls() {
    static std::vector<std::string> seen;
    return seen;
}
// Holds the latest pull only and is not reset by TearDown, so read it only after a pull made in
// the same test.
Pull& lastPull() {
    static Pull pull{};
    return pull;
}

class SetupCallsTest : public ::testing::Test {
  protected:
    // The set-up's own functions back for the tests that follow.
    void TearDown() override {
        InstInstallStoreCalls();
        calls().clear();
    }
};

TEST_F(SetupCallsTest, EachCallReachesTheInstalledFunction) {
    CfgSetupCalls installed{};
    installed.queryDeviceSilent = [](SettingContext* ctx) {
        // A lost context changes the recorded word and so fails the comparison of the list.
        calls().push_back(ctx != nullptr ? "query" : "query without context");
        return TRUE;
    };
    installed.refreshBatchPresets = [](SettingContext*, INT mode) {
        calls().push_back("refresh " + std::to_string(mode));
        return TRUE;
    };
    installed.pullServerPrinterData = [](HANDLE printer, const WCHAR* name, DWORD* type,
                                         BYTE* buffer, DWORD requested, DWORD* size,
                                         DWORD registryType, void* session) {
        calls().push_back("pull");
        lastPull() = {printer, name, type, buffer, requested, size, registryType, session};
        return TRUE;
    };
    CfgInstallSetupCalls(installed);
    SettingContext ctx{};
    EXPECT_TRUE(CfgQueryDeviceSilent(&ctx));
    EXPECT_TRUE(CfgRefreshBatchPresets(&ctx, 1));
    // A made-up handle that is only compared and not used as a printer.
    HANDLE const printer = reinterpret_cast<HANDLE>(0x30);
    DWORD type = 0;
    DWORD size = 0;
    BYTE buffer[4] = {};
    int session = 0;
    EXPECT_TRUE(
        CfgPullServerPrinterData(printer, u"ZdmStored", &type, buffer, 4, &size, 3, &session));
    // Comparing the whole list checks the order of the calls and that each function ran exactly
    // once.
    EXPECT_EQ(calls(), (std::vector<std::string>{"query", "refresh 1", "pull"}));
    const Pull& pull = lastPull();
    EXPECT_EQ(pull.printer, printer);
    EXPECT_EQ(pull.name, u"ZdmStored");
    EXPECT_EQ(pull.type, &type);
    EXPECT_EQ(pull.buffer, buffer);
    EXPECT_EQ(pull.requested, 4u);
    EXPECT_EQ(pull.size, &size);
    EXPECT_EQ(pull.registryType, 3u);
    EXPECT_EQ(pull.session, &session);
}

// An empty table replaces whatever was installed before. The buffer is filled with 9 so that a
// write into it would show, and the size stays 0 so that a caller sees no data.
TEST_F(SetupCallsTest, WithNothingInstalledNothingIsAskedOrRead) {
    CfgInstallSetupCalls({});
    SettingContext ctx{};
    DWORD size = 0;
    BYTE buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(CfgQueryDeviceSilent(&ctx));
    EXPECT_FALSE(CfgRefreshBatchPresets(&ctx, 1));
    EXPECT_FALSE(
        CfgPullServerPrinterData(nullptr, u"ZdmStored", nullptr, buffer, 4, &size, 3, nullptr));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], 9);
}

} // namespace

} // namespace setup_calls_test
