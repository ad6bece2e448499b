// The command engine: command bases applied and checked for the required
// commands, the base kept in normal form, single updates with the lines
// the resolution changed, and the coupled punch-hole and booklet kinds.
#include "api/exc_engine.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "api/exc_text_buffer.h"
#include "settings/item_access.h"
#include "tests/api/api_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace exc_engine_test {

namespace {

using zelp::api_test::ExcTest;

const std::string kRequired = "@PJL SET APLPAGESIZE = A4 \r\n"
                              "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
                              "@PJL SET PAPER = A4 \r\n"
                              "@PJL SET TRAY = TRAY1 \r\n";

class ExcEngineTest : public ExcTest {
  protected:
    // A text export asked by size first, without its NUL.
    std::string Read(INT (*reader)(ExcSession*, INT, char*, INT*)) {
        INT needed = 0;
        reader(session, 0, nullptr, &needed);
        std::string text(static_cast<std::size_t>(needed), '\0');
        if (needed > 0) {
            EXPECT_EQ(reader(session, needed, text.data(), &needed), 0);
            text.pop_back();
        }
        return text;
    }
    std::string Base() { return Read(ExcReadCommandBase); }
    std::string Change() { return Read(ExcTakeCommandChange); }
};

TEST_F(ExcEngineTest, BaseNeedsTheRequiredCommands) {
    INT length = 5;
    EXPECT_EQ(ExcApplyCommandBase(session,
                                  "@PJL SET APLPAGESIZE = A4 \r\n"
                                  "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
                                  "@PJL SET TRAY = TRAY1 \r\n",
                                  &length),
              -2);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(session->baseText, nullptr);
    EXPECT_EQ(ExcApplyCommandBase(session, "", &length), -2);
    EXPECT_EQ(ExcApplyCommandBase(session, nullptr, &length), -2);
    EXPECT_EQ(ExcApplyCommandBase(session, "@PJL SET PAPER A4\r\n", &length), -1);
    const INT r = ExcApplyCommandBase(session, kRequired.c_str(), &length);
    EXPECT_TRUE(r == 0 || r == 1) << r;
    EXPECT_NE(session->baseText, nullptr);
    ExcSession foreign{};
    EXPECT_EQ(ExcApplyCommandBase(&foreign, kRequired.c_str(), &length), -1);
    EXPECT_EQ(ExcApplyCommandBase(nullptr, kRequired.c_str(), &length), -1);
}

TEST_F(ExcEngineTest, BaseIsKeptInNormalFormWithoutUnknownKeys) {
    const std::string given = "@PJL SET APLPAGESIZE = A4\r\n"
                              "@PJL SET NOSUCHKEY = 1 \r\n"
                              "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
                              "@PJL SET PAPER = A4 \r\n"
                              "@PJL SET TRAY = TRAY1 \r\n";
    INT length = 0;
    const INT r = ExcApplyCommandBase(session, given.c_str(), &length);
    ASSERT_TRUE(r == 0 || r == 1) << r;
    const std::string base = Base();
    EXPECT_EQ(base.find("NOSUCHKEY"), std::string::npos) << base;
    EXPECT_EQ(base.rfind("@PJL SET APLPAGESIZE = A4 \r\n", 0), 0u) << base;
    EXPECT_LT(base.find("APLPAGELAYOUT"), base.find("PAPER ="));
    EXPECT_LT(base.find("PAPER ="), base.find("TRAY ="));
}

// An update the session cannot take is refused as an error, and changes
// nothing: a command the base does not name, a key no command knows.
TEST_F(ExcEngineTest, UpdatesOfCommandsTheBaseDoesNotNameAreRefused) {
    INT length = 0;
    ASSERT_GE(ExcApplyCommandBase(session, kRequired.c_str(), &length), 0);
    Change();
    const std::string before = Base();
    EXPECT_EQ(ExcApplyUpdateLine(session, "@PJL SET DUPLEX = ON \r\n", &length), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ExcApplyUpdateLine(session, "@PJL SET NOSUCHKEY = ON \r\n", &length), -1);
    EXPECT_EQ(Base(), before);
    EXPECT_EQ(ExcApplyUpdateLine(session, "garbage", &length), -1);
    length = 7;
    EXPECT_EQ(ExcApplyUpdateLine(session, nullptr, &length), 0);
    EXPECT_EQ(length, 7); // untouched for a null line
}

TEST_F(ExcEngineTest, AnUpdateTakenAsAskedIsNoChangeLine) {
    INT length = 0;
    ASSERT_GE(ExcApplyCommandBase(session, kRequired.c_str(), &length), 0);
    Change();
    const INT r = ExcApplyUpdateLine(session, "@PJL SET APLPAGELAYOUT = LANDSCAPE \r\n", &length);
    ASSERT_GE(r, 0);
    EXPECT_EQ(Change().find("APLPAGELAYOUT"), std::string::npos);
    EXPECT_NE(Base().find("@PJL SET APLPAGELAYOUT = LANDSCAPE \r\n"), std::string::npos) << Base();
    EXPECT_EQ(StgGetItem(session->context, SettingItem::dmOrientation), 2); // dmOrientation
}

TEST_F(ExcEngineTest, TheCopiesLineOfTheDescriptionReadsBack) {
    // The copies value is written between the description's affixes; the
    // engine reads that line back when it compares and rebuilds the base.
    INT length = 0;
    const std::string base = kRequired + "@PJL SET COPIES = 3 \r\n@PJL SET NUP = 4IN1P1 \r\n";
    ASSERT_GE(ExcApplyCommandBase(session, base.c_str(), &length), 0);
    Change();
    EXPECT_EQ(StgGetItem(session->context, SettingItem::dmCopies), 3); // dmCopies
    ASSERT_GE(ExcApplyUpdateLine(session, "@PJL SET COPIES = 5 \r\n", &length), 0);
    EXPECT_EQ(Change().find("COPIES"), std::string::npos); // taken as asked
    EXPECT_NE(Base().find("@PJL SET COPIES = 5 \r\n"), std::string::npos) << Base();
    EXPECT_NE(Base().find("@PJL SET NUP = 4IN1P1 \r\n"), std::string::npos) << Base();
    EXPECT_EQ(StgGetItem(session->context, SettingItem::dmCopies), 5);
}

TEST_F(ExcEngineTest, CollateIsReportedThroughTheSortSwitch) {
    INT length = 0;
    const std::string base = kRequired + "@PJL SET COLLATE = OFF \r\n";
    ASSERT_GE(ExcApplyCommandBase(session, base.c_str(), &length), 0);
    Change();
    EXPECT_NE(Base().find("@PJL SET COLLATE = OFF \r\n"), std::string::npos) << Base();
    ASSERT_GE(ExcApplyUpdateLine(session, "@PJL SET COLLATE = SORT \r\n", &length), 0);
    EXPECT_EQ(Change().find("COLLATE"), std::string::npos);
    EXPECT_NE(Base().find("@PJL SET COLLATE = SORT \r\n"), std::string::npos) << Base();
    EXPECT_EQ(StgGetItem(session->context, SettingItem::zdmFuncSelectSort), 1); // zdmFuncSelectSort
}

TEST_F(ExcEngineTest, ForceFeedNeedsStapleOrPunch) {
    INT length = 0;
    const std::string base = kRequired + "@PJL SET FORCEFEED = SEF \r\n";
    ASSERT_GE(ExcApplyCommandBase(session, base.c_str(), &length), 0);
    EXPECT_EQ(Base().find("FORCEFEED"), std::string::npos) << Base();
    // Neither staple nor punch is in play: the line is not answered.
    TextBuffer out{};
    ASSERT_EQ(ExcInitTextBuffer(&out), 0);
    EXPECT_EQ(ExcApplyForceFeedLine(&out, session, "@PJL SET FORCEFEED = LEF \r\n", FALSE), 1);
    EXPECT_EQ(out.length, 0u);
    ExcFreeTextBuffer(&out);
    EXPECT_EQ(ExcTestForceFeedValue(session, 0), 0);
}

TEST_F(ExcEngineTest, SlotsRecordAndReportChanges) {
    EXPECT_EQ(ExcSetOptionValue(session, 0, 1), -1);
    EXPECT_EQ(ExcSetOptionValue(session, 725, 1), -1);
    EXPECT_EQ(ExcIsOptionChange(session, 12, 3), 1);
    ASSERT_EQ(ExcSetOptionValue(session, 12, 3), 0);
    EXPECT_EQ(ExcIsOptionChange(session, 12, 3), 0);
    EXPECT_EQ(ExcIsOptionChange(session, 12, 4), 1);
    EXPECT_EQ(ExcIsOptionChange(session, 0, 4), 0);
    EXPECT_EQ(ExcCheckRequiredCommands(session), -1);
}

TEST_F(ExcEngineTest, PunchCodesFollowTheHoleKind) {
    // Without a hole kind the code stays.
    EXPECT_EQ(ExcPunchCodeForHole(session, 18), 18);
    const struct {
        INT kind;
        INT code;
        INT coded;
    } cases[] = {
        {3, 1, 17},  {3, 2, 18}, {3, 3, 19},  // US3 at top, right, left
        {4, 34, 34}, {4, 3, 35}, {5, 18, 50}, // EU4, NEU4
        {6, 2, 66},  {1, 0, 0},               // the settings' own kind; no punch
    };
    for (const auto& c : cases) {
        ExcSetOptionValue(session, kExcSlotHoleKind, c.kind);
        EXPECT_EQ(ExcPunchCodeForHole(session, c.code), c.coded) << c.kind << " " << c.code;
    }
    ExcSetOptionValue(session, kExcSlotHoleKind, 3);
    EXPECT_EQ(ExcHoleKindFromPunch(session, 19), 3);
    EXPECT_EQ(ExcHoleKindFromPunch(session, 2), 2); // base 1 while the kind is US3
    ExcSetOptionValue(session, kExcSlotHoleKind, 1);
    EXPECT_EQ(ExcHoleKindFromPunch(session, 2), 1);
    EXPECT_EQ(ExcHoleKindFromPunch(session, 999), 1); // unknown: the present kind
}

TEST_F(ExcEngineTest, BindingCodesFollowTheBookletKind) {
    EXPECT_EQ(ExcBindingCodeForBooklet(session, 2), 2);
    ExcSetOptionValue(session, kExcSlotBookletKind, 1);
    EXPECT_EQ(ExcBindingCodeForBooklet(session, 2), 18);
    EXPECT_EQ(ExcBindingCodeForBooklet(session, 22), 19);
    ExcSetOptionValue(session, kExcSlotBookletKind, 2);
    EXPECT_EQ(ExcBindingCodeForBooklet(session, 1), 20);
    ExcSetOptionValue(session, 94, 19);
    ExcSyncBookletFromBinding(session);
    EXPECT_EQ(ExcGetOptionValue(session, kExcSlotBookletKind), 1);
}

TEST_F(ExcEngineTest, DiffAndMergeOfCommandBlocks) {
    const char* base = "@PJL SET A = 1 \r\n@PJL SET B = 2 \r\n@PJL SET C = 3 \r\n";
    const char* current = "@PJL SET A = 1 \r\n@PJL SET B = 5 \r\n@PJL SET D = 4 \r\n";
    TextBuffer out{};
    ASSERT_EQ(ExcInitTextBuffer(&out), 0);
    ExcDiffCommandBlocks(&out, base, current, nullptr);
    EXPECT_EQ(std::string(out.text), "@PJL SET B = 5 \r\n"); // D is not in the base
    out.length = 0;
    out.text[0] = 0;
    // B taken as asked: no line; A asked otherwise but corrected back: a line.
    ExcDiffCommandBlocks(&out, base, current, "@PJL SET B = 5 \r\n");
    EXPECT_EQ(std::string(out.text), "");
    ExcDiffCommandBlocks(&out, base, current, "@PJL SET A = 9 \r\n");
    EXPECT_EQ(std::string(out.text), "@PJL SET A = 1 \r\n@PJL SET B = 5 \r\n");
    out.length = 0;
    out.text[0] = 0;
    ExcDiffCommandBlocks(&out, nullptr, current, nullptr);
    EXPECT_EQ(out.length, 0u);
    // The rebuilt base keeps the base's order and drops keys nobody knows.
    ExcMergeCommandBase(&out, session, base, current, nullptr);
    EXPECT_EQ(std::string(out.text), "@PJL SET A = 1 \r\n@PJL SET B = 5 \r\n");
    ExcFreeTextBuffer(&out);
}

} // namespace

} // namespace exc_engine_test
