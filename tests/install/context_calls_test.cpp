// The contexts the set-up opens through the calls the context unit installs:
// each call hands them its arguments; while none are installed no context
// opens and a release does nothing.
#include "context/context_open.h"
#include "install/inst_context.h"

#include <gtest/gtest.h>
#include <vector>

namespace context_calls_test {

namespace {

struct Call {
    HANDLE printer;
    WORD mode;
    SettingContext* ctx;
    DWORD type;
    bool operator==(const Call&) const = default;
};

std::vector<Call>& calls() {
    static std::vector<Call> seen;
    return seen;
}

SettingContext* Opened() {
    static SettingContext ctx{};
    return &ctx;
}

class ContextCallsTest : public ::testing::Test {
  protected:
    // The context unit's own calls back for the tests that follow.
    void TearDown() override {
        StgConnectUnits();
        calls().clear();
    }
};

TEST_F(ContextCallsTest, OpenAndReleaseReachTheInstalledCalls) {
    InstInstallContextCalls({[](HANDLE printer, WORD mode) {
                                 calls().push_back({printer, mode, nullptr, 0});
                                 return Opened();
                             },
                             [](SettingContext* ctx, DWORD type) {
                                 calls().push_back({nullptr, 0, ctx, type});
                             }});
    HANDLE const printer = reinterpret_cast<HANDLE>(0x40);
    const WORD mode = kLoadSettings | kModeNoMutex;
    SettingContext* ctx = InstOpenContext(printer, mode);
    EXPECT_EQ(ctx, Opened());
    InstCloseContext(ctx, kCloseFreeNow);
    InstCloseContext(nullptr, kCloseRelease); // nothing to release
    EXPECT_EQ(calls(), (std::vector<Call>{{printer, mode, nullptr, 0},
                                          {nullptr, 0, Opened(), kCloseFreeNow}}));
}

TEST_F(ContextCallsTest, WithNothingInstalledNoContextOpens) {
    InstInstallContextCalls({});
    EXPECT_EQ(InstOpenContext(reinterpret_cast<HANDLE>(0x40), kLoadSettings), nullptr);
    InstCloseContext(Opened(), kCloseFreeNow); // does nothing
    EXPECT_TRUE(calls().empty());
}

} // namespace

} // namespace context_calls_test
