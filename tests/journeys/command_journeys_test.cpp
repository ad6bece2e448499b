// Journeys of an outside program through the command interface of the
// application library: a command base set, then update lines, each read
// back through the exports.
#include "tests/journeys/journey_fixture.h"

#include <gtest/gtest.h>

namespace command_journeys_test {

namespace {

using zelp::journey_test::JourneyTest;

const std::string kBase = "@PJL SET APLPAGESIZE = A4 \r\n"
                          "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
                          "@PJL SET PAPER = A4 \r\n"
                          "@PJL SET TRAY = TRAY1 \r\n"
                          "@PJL SET COPIES = 3 \r\n";

class CommandJourney : public JourneyTest {
  protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        session = lib.getExclusive(kPrinterAnsi);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        if (session != nullptr) {
            lib.freeExclusive(session);
        }
        JourneyTest::TearDown();
    }
    std::string Base() {
        int32_t needed = 0;
        lib.getCommandBase(session, 0, nullptr, &needed);
        std::string text(static_cast<std::size_t>(needed), '\0');
        EXPECT_EQ(lib.getCommandBase(session, needed, text.data(), &needed), 0);
        return text.substr(0, text.find('\0'));
    }

    void* session = nullptr;
};

// A line whose value the setting would refuse is refused whole: -1, and the
// base stays as it was.
TEST_F(CommandJourney, RefusedValuesLeaveTheBase) {
    int32_t length = 0;
    ASSERT_GE(lib.setCommandBase(session, kBase.c_str(), &length), 0);
    const std::string base = Base();
    ASSERT_NE(base.find("@PJL SET COPIES = 3 \r\n"), std::string::npos) << base;
    const char* refused[] = {
        "@PJL SET COPIES = 5000 \r\n",      // beyond the copy count's range
        "@PJL SET COPIES = \"5 \r\n",       // an unterminated quote
        "@PJL SET COPIES = 5x \r\n",        // not a number
        "@PJL SET PAPER = NOSUCHSIZE \r\n", // a value the command does not name
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        EXPECT_EQ(lib.updateCommand(session, line, &length), -1);
        EXPECT_EQ(Base(), base);
    }
    // An allowed value is still taken.
    EXPECT_GE(lib.updateCommand(session, "@PJL SET COPIES = 5 \r\n", &length), 0);
    EXPECT_NE(Base().find("@PJL SET COPIES = 5 \r\n"), std::string::npos) << Base();
}

} // namespace

} // namespace command_journeys_test
