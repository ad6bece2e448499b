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
    std::string Change() {
        int32_t needed = 0;
        lib.getCommandChange(session, 0, nullptr, &needed);
        std::string text(static_cast<std::size_t>(needed), '\0');
        if (needed > 0) {
            EXPECT_EQ(lib.getCommandChange(session, needed, text.data(), &needed), 0);
        }
        return text.substr(0, text.find('\0'));
    }

    void* session = nullptr;
};

// What the settings refuse never reaches the base: a number beyond its
// range is taken at the nearest limit and reported as a change line, and a
// value no record knows, like a line that does not parse, is an error with
// nothing written.
TEST_F(CommandJourney, UpdatesAreCorrectedOrRefusedAsErrors) {
    int32_t length = 0;
    ASSERT_GE(lib.setCommandBase(session, kBase.c_str(), &length), 0);
    Change();
    const std::string base = Base();
    ASSERT_NE(base.find("@PJL SET COPIES = 3 \r\n"), std::string::npos) << base;

    struct Case {
        const char* line;
        int32_t answer;     // -1, or the least answer (0 or 1)
        const char* change; // the change line expected, or null for none
        const char* copies; // the COPIES line of the base afterwards
    };
    const Case cases[] = {
        {"@PJL SET COPIES = 5000 \r\n", 1, "@PJL SET COPIES = 999 \r\n", "999"},
        {"@PJL SET COPIES = 0 \r\n", 1, "@PJL SET COPIES = 1 \r\n", "1"},
        {"@PJL SET COPIES = 5x \r\n", -1, nullptr, "1"},
        {"@PJL SET PAPER = NOSUCHSIZE \r\n", -1, nullptr, "1"},
        {"@PJL SET COPIES = \"5 \r\n", -1, nullptr, "1"}, // a quote is a token byte
        {"@PJL SET COPIES = 5\n", -1, nullptr, "1"},      // no CR LF: no line
        {"@PJL SET COPIES = 5 \r\n", 0, nullptr, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int32_t r = lib.updateCommand(session, c.line, &length);
        if (c.answer < 0) {
            EXPECT_EQ(r, -1);
        } else {
            EXPECT_GE(r, c.answer);
        }
        const std::string change = Change();
        if (c.change != nullptr) {
            EXPECT_NE(change.find(c.change), std::string::npos) << change;
        } else {
            EXPECT_EQ(change.find("COPIES"), std::string::npos) << change;
        }
        const std::string now = Base();
        EXPECT_NE(now.find(std::string("@PJL SET COPIES = ") + c.copies + " \r\n"),
                  std::string::npos)
            << now;
        EXPECT_NE(now.find("@PJL SET PAPER = A4 \r\n"), std::string::npos) << now;
    }
}

} // namespace

} // namespace command_journeys_test
