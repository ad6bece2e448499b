// The values of the command interface's commands as an outside program asks
// for them: every value a command knows on the printer, only those the
// command base allows, number ranges, and the printer values.
#include "api/exc_command_table.h"
#include "api/exc_command_values.h"
#include "api/exc_engine.h"
#include "api/exc_session.h"
#include "api/exc_session_calls.h"
#include "api/exc_text_buffer.h"
#include "config/cfg_stored_items.h"
#include "context/context_open.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/settings_block.h"
#include "tests/api/api_desc_fixture.h"
#include "tests/api/api_fixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exc_command_values_lists_test {

namespace {

using zelp::api_test::ExcTest;
using Values = std::vector<std::string>;

const std::string kRequired = "@PJL SET APLPAGESIZE = A4 \r\n"
                              "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
                              "@PJL SET PAPER = A4 \r\n"
                              "@PJL SET TRAY = TRAY1 \r\n";

// The texts of a NUL-separated list ended by one more NUL.
Values Split(const std::string& list) {
    Values values;
    for (std::size_t at = 0; at + 1 < list.size();) {
        const std::size_t end = list.find('\0', at);
        values.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return values;
}

class ExcValueListTest : public ExcTest {
  protected:
    // The answer of a buffer export asked by size first, checked for the
    // convention: too small by one byte answers 1 and copies nothing.
    template <typename Ask> std::string Answer(Ask ask) {
        INT needed = -1;
        const INT first = ask(0, nullptr, &needed);
        if (needed == 0) {
            EXPECT_EQ(first, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        std::string text(static_cast<std::size_t>(needed), 'x');
        EXPECT_EQ(ask(needed - 1, text.data(), &needed), 1);
        EXPECT_EQ(text[0], 'x');
        EXPECT_EQ(ask(needed, text.data(), &needed), 0);
        EXPECT_EQ(text.back(), '\0');
        return text;
    }
    Values List(const char* key, INT onlyAllowed) {
        const std::string list = Answer([&](INT size, char* buffer, INT* needed) {
            return ExcReadCommandValue(session, key, onlyAllowed, size, buffer, needed);
        });
        if (!list.empty()) {
            EXPECT_GE(list.size(), 2u);
            EXPECT_EQ(list.substr(list.size() - 2), std::string(2, '\0')) << key;
        }
        return Split(list);
    }
    std::string PrinterValue(const char* key) {
        std::string text = Answer([&](INT size, char* buffer, INT* needed) {
            return ExcReadPrinterValue(session, key, size, buffer, needed);
        });
        if (!text.empty()) {
            text.pop_back();
        }
        return text;
    }
    void SetBase(const std::string& text) {
        INT length = 0;
        const INT r = ExcApplyCommandBase(session, text.c_str(), &length);
        ASSERT_TRUE(r == 0 || r == 1) << r;
    }
};

TEST_F(ExcValueListTest, EveryValueACommandKnowsOnThePrinter) {
    const struct {
        const char* key;
        Values values;
    } cases[] = {
        {"COPIES", {"1", "999", "10"}}, // minimum, maximum, scroll step of the node
        {"DUPLEX", {"ON", "OFF"}},
        {"APLPAGELAYOUT", {"PORTRAIT", "LANDSCAPE"}},
        {"TRAY", {"ALL", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "MANUAL"}}, // no LCT installed
        // The printer as shipped has no finisher: no stapling value but OFF,
        // no finisher bin, only the printer's own choice (MANUAL hidden).
        {"STAPLE", {"OFF"}},
        {"OUTBIN", {"AUTO"}},
        {"FORCEFEED", {"SEF", "LEF", "ALL"}},
        {"USERCODE", {}},   // a printer value only
        {"TRAYPAPER1", {}}, // a printer value only
        {"NOSUCHKEY", {}},
        {"duplex", {}}, // keys are case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(List(c.key, 0), c.values) << c.key;
    }
}

TEST_F(ExcValueListTest, FinishingValuesFollowTheInstalledFinisher) {
    // The device-mode copy of the installed-option setting 10090, a
    // finisher that staples and punches, in place of the sample's
    // multi-folding finisher (329), whose values include the booklet.
    StgSetItem(session->context, SettingItem::zdmOutOption2SupportFIN4EU, 0);
    StgSetItem(session->context, SettingItem::zdmOutOption2SupportFIN2NA, 1);
    EXPECT_EQ(List("STAPLE", 0), (Values{"LEFTTOPSLANT", "RIGHTTOPSLANT", "TOP2", "LEFT2", "RIGHT2",
                                         "LEFTTOP", "RIGHTTOP", "OFF"}));
    // The same value texts twice when two records with that text pass.
    EXPECT_EQ(List("PUNCH", 0), (Values{"TOP", "RIGHT", "LEFT", "OFF"}));
}

// Every value a command lists follows the installed options the printer
// keeps (as the device sheet's OK stores them), read by a session opened
// afterwards: a value whose unit is not installed is not listed.
TEST_F(ExcValueListTest, ValuesFollowThePrintersInstalledOptions) {
    constexpr SettingItem kFinMFEuropean =
        SettingItem::zdmOutputOption2TypeFIN4EU; // the samples' multi-folding finisher
    constexpr SettingItem kFinTwoNA =
        SettingItem::zdmOutputOption2TypeFIN2NA; // a finisher with the US punch kit
    constexpr SettingItem kMailbox =
        SettingItem::zdmOutputOptionTypeFin1000; // the optional output bins
    constexpr SettingItem kShiftUnit =
        SettingItem::zdmOutputOptionTypeTelLine4; // the shifting output unit
    const Values allStaples = {"LEFTTOPSLANT", "RIGHTTOPSLANT", "TOP2",     "LEFT2", "RIGHT2",
                               "BOOKLET",      "LEFTTOP",       "RIGHTTOP", "OFF"};
    // The printer's own choice of tray comes first whatever is installed.
    const Values ownBins = {"AUTO"};
    Values mailboxBins = ownBins;
    for (int n = 2; n <= 10; ++n)
        mailboxBins.push_back("OPTIONALOUTPUTBIN" + std::to_string(n));
    const struct {
        const char* installs;
        std::vector<SettingItem> installed;
        Values outbin, staple, punch, collate;
    } cases[] = {
        {"nothing", {}, ownBins, {"OFF"}, {"OFF"}, {"SORT", "ROTATEALL", "OFF"}},
        {"multi-folding finisher",
         {kFinMFEuropean},
         {"AUTO", "FINISHERPROOF", "FINISHERSHIFT", "FINISHERBOOKLET"},
         allStaples,
         {"TOP", "RIGHT", "LEFT", "OFF"},
         {"SORT", "ROTATEALL", "OFF"}},
        {"finisher with the US kit",
         {kFinTwoNA},
         ownBins,
         {"LEFTTOPSLANT", "RIGHTTOPSLANT", "TOP2", "LEFT2", "RIGHT2", "LEFTTOP", "RIGHTTOP", "OFF"},
         {"TOP", "RIGHT", "LEFT", "OFF"},
         {"SORT", "ROTATEALL", "OFF"}},
        {"mailbox", {kMailbox}, mailboxBins, {"OFF"}, {"OFF"}, {"SORT", "ROTATEALL", "OFF"}},
        {"shifting unit",
         {kShiftUnit},
         ownBins,
         {"OFF"},
         {"OFF"},
         {"SORT", "ROTATEALL", "SHIFT", "OFF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installs);
        ExcCloseExclusive(session);
        SettingContext* device = OpenContext();
        ASSERT_NE(device, nullptr);
        for (SettingItem item : {kFinMFEuropean, kFinTwoNA, kMailbox, kShiftUnit})
            StgSetItem(device, item, 0);
        for (SettingItem item : c.installed)
            StgSetItem(device, item, 1);
        ASSERT_TRUE(CfgWriteStoredItems(printer, device, 2, kStoredWriteForce));
        StgCloseContext(device);
        ctx = nullptr;
        session = ExcOpenExclusive(kPrinterAnsi);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(List("OUTBIN", 0), c.outbin);
        EXPECT_EQ(List("STAPLE", 0), c.staple);
        EXPECT_EQ(List("PUNCH", 0), c.punch);
        EXPECT_EQ(List("COLLATE", 0), c.collate);
    }
}

TEST_F(ExcValueListTest, OnlyAllowedNeedsABase) {
    for (const char* key : {"COPIES", "DUPLEX", "TRAY", "FORCEFEED", "APLPAGESIZE"}) {
        EXPECT_EQ(List(key, 1), Values{}) << key;
    }
    INT needed = 5;
    EXPECT_EQ(ExcReadCommandValue(nullptr, "TRAY", 0, 0, nullptr, &needed), -1);
    ExcSession foreign{};
    EXPECT_EQ(ExcReadCommandValue(&foreign, "TRAY", 0, 0, nullptr, &needed), -1);
    EXPECT_EQ(ExcReadCommandValue(session, nullptr, 0, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(ExcValueListTest, OnlyAllowedLeavesOutValuesTheRulesWouldCorrect) {
    SetBase(kRequired + "@PJL SET COPIES = 1 \r\n");
    EXPECT_EQ(List("COPIES", 1), (Values{"1", "999", "10"}));
    SetBase(kRequired + "@PJL SET DUPLEX = OFF \r\n");
    // Without a duplex unit the rules turn duplex off again.
    EXPECT_EQ(List("DUPLEX", 1), Values{"OFF"});
    // FORCEFEED is enabled but neither staple nor punch is in play.
    EXPECT_EQ(List("FORCEFEED", 1), Values{});
    // A command the base does not set is not enabled.
    EXPECT_EQ(List("NUP", 1), Values{});
    // A source resolution of 1200 would be taken, but only while no other
    // line of the base changes with it.
    SetBase(kRequired + "@PJL SET SRCRESOLUTIONW = 600 \r\n@PJL SET STAPLE = OFF \r\n");
    EXPECT_EQ(List("SRCRESOLUTIONW", 1), (Values{"600", "1200"}));
    SetBase(kRequired + "@PJL SET SRCRESOLUTIONW = 600 \r\n@PJL SET DSTRESOLUTIONW = 600 \r\n" +
            "@PJL SET STAPLE = OFF \r\n");
    EXPECT_EQ(List("SRCRESOLUTIONW", 0), (Values{"600", "1200"}));
    EXPECT_EQ(List("SRCRESOLUTIONW", 1), Values{"600"});
    // With staple in play FORCEFEED follows the feed direction.
    EXPECT_EQ(List("FORCEFEED", 1), Values{"ALL"});
    const Values layouts = List("APLPAGELAYOUT", 1);
    EXPECT_NE(std::find(layouts.begin(), layouts.end(), "PORTRAIT"), layouts.end());
}

// A value the allowed list names is taken by an update as it is, changing
// no other line; a value it leaves out is not (the printer lacks it, or
// the rules would correct it or another line).
TEST_F(ExcValueListTest, AllowedValuesAreThoseAnUpdateTakesAsTheyAre) {
    const std::string base = kRequired + "@PJL SET DUPLEX = OFF \r\n@PJL SET COLLATE = OFF \r\n" +
                             "@PJL SET STAPLE = OFF \r\n@PJL SET OUTBIN = MANUAL \r\n" +
                             "@PJL SET SRCRESOLUTIONW = 600 \r\n";
    int offered = 0;
    for (const char* key : {"TRAY", "APLPAGESIZE", "PAPER", "APLPAGELAYOUT", "DUPLEX", "COLLATE",
                            "STAPLE", "SRCRESOLUTIONW"}) {
        SetBase(base);
        const Values allowed = List(key, 1);
        for (const std::string& value : List(key, 0)) {
            SetBase(base);
            const std::string line = "@PJL SET " + std::string(key) + " = " + value + " \r\n";
            INT length = 0;
            const INT answer = ExcApplyUpdateLine(session, line.c_str(), &length);
            const bool taken =
                answer == 0 && std::string(session->baseText).find(line) != std::string::npos;
            const bool named = std::find(allowed.begin(), allowed.end(), value) != allowed.end();
            EXPECT_EQ(named, taken)
                << key << " = " << value << ": update answer " << answer << ", base now\n"
                << session->baseText;
            offered += named ? 1 : 0;
        }
    }
    EXPECT_GT(offered, 10);
}

TEST_F(ExcValueListTest, TrialsLeaveTheSessionAsItWas) {
    SetBase(kRequired + "@PJL SET DUPLEX = OFF \r\n@PJL SET COLLATE = OFF \r\n");
    SettingContext* c = session->context;
    const std::vector<BYTE> block(c->settings->bytes, c->settings->bytes + StgSettingsBlockSize);
    const std::vector<BYTE> flags(session->setFlags, session->setFlags + session->optionCount);
    const std::vector<INT> values(session->values, session->values + session->optionCount);
    const std::string base(session->baseText);
    for (const char* key : {"DUPLEX", "COLLATE", "APLPAGESIZE", "PAPER", "TRAY", "OUTBIN"}) {
        List(key, 1);
    }
    EXPECT_EQ(std::memcmp(block.data(), c->settings->bytes, StgSettingsBlockSize), 0);
    EXPECT_EQ(std::memcmp(flags.data(), session->setFlags, flags.size()), 0);
    EXPECT_EQ(std::memcmp(values.data(), session->values, values.size() * sizeof(INT)), 0);
    EXPECT_EQ(base, session->baseText);
}

TEST_F(ExcValueListTest, TheTrialTakesOnlyValuesThatChangeNothingElse) {
    SetBase(kRequired + "@PJL SET DUPLEX = OFF \r\n");
    const CommandRecord* duplex = ExcFindCommand(session, "DUPLEX", kExcAccessCommand);
    ASSERT_NE(duplex, nullptr);
    const CommandValueRecord* on = &duplex->values->values[0];
    const CommandValueRecord* off = &duplex->values->values[1];
    EXPECT_EQ(ExcTestValueChange(session, duplex, off, 0, "OFF"), 1);
    EXPECT_EQ(ExcTestValueChange(session, duplex, on, 1, "ON"), 0);
    // No session, command or base: nothing is allowed.
    EXPECT_EQ(ExcTestValueChange(nullptr, duplex, off, 0, "OFF"), 0);
    EXPECT_EQ(ExcTestValueChange(session, nullptr, off, 0, "OFF"), 0);
    EXPECT_EQ(ExcTestValueChange(session, duplex, nullptr, 0, "OFF"), 0);
    ExcResetSession(session, TRUE);
    EXPECT_EQ(ExcTestValueChange(session, duplex, off, 0, "OFF"), 0);
}

TEST_F(ExcValueListTest, PrinterValuesOfTheTrays) {
    SettingContext* c = session->context;
    const struct {
        SettingItem setting;
        LONG_PTR stored;
        const char* key;
        const char* text; // empty: nothing
    } cases[] = {
        {SettingItem::zdmTray1Paper, 9, "TRAYPAPER1", "A4"},
        {SettingItem::zdmTray1Paper, 0, "TRAYPAPER1", "NONE"},
        {SettingItem::zdmTray1Paper, 4242, "TRAYPAPER1", ""},
        {SettingItem::zdmTray28PaperManual, 514, "MANUALPAPER", "FGL"},
        {SettingItem::zdmTrayOrient1, 1, "TRAYPAPERORIENT2", "LANDSCAPE"},
        {SettingItem::zdmTray1Media, 272, "TRAYPAPERMEDIA1", "TABSTOCK"},
    };
    for (const auto& k : cases) {
        StgSetItem(c, k.setting, k.stored);
        EXPECT_EQ(PrinterValue(k.key), k.text) << k.key << " " << k.stored;
    }
    StgSetItem(c, SettingItem::zdmTray1Paper, 9);
    INT needed = 0;
    char small[2] = {'z', 'z'};
    EXPECT_EQ(ExcReadPrinterValue(session, "TRAYPAPER1", sizeof small, small, &needed), 1);
    EXPECT_EQ(needed, 3);
    EXPECT_EQ(small[0], 'z');
}

TEST_F(ExcValueListTest, PrinterValuesNeedTheirAccessAndLinkedSettings) {
    StgSetItem(session->context, SettingItem::zdmLogCodeUse, 0);
    for (const char* key : {"USERCODE", "TRAY", "COPIES", "NOSUCHKEY"}) {
        EXPECT_EQ(PrinterValue(key), "") << key;
    }
    INT needed = 4;
    EXPECT_EQ(ExcReadPrinterValue(nullptr, "TRAYPAPER1", 0, nullptr, &needed), -1);
    ExcSession foreign{};
    EXPECT_EQ(ExcReadPrinterValue(&foreign, "TRAYPAPER1", 0, nullptr, &needed), -1);
    EXPECT_EQ(ExcReadPrinterValue(session, nullptr, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
}

// Commands whose values come from description nodes, on a small description.
class ExcNodeValueTest : public zelp::api_test::ApiDescTest {
  protected:
    void SetUp() override {
        ApiDescTest::SetUp();
        vocabulary.symbols = {{"ZPD_LogCode", {10003, 601}},
                              {"ZPD_Memory", {10012, 602}},
                              {"ZPD_ScaleV", {90, 603}},
                              {"ZPD_Copies", {12, 604}}};
        vocabulary.constants = {{"IDS_PRINTERMEMORY_128", 605}, {"IDS_PRINTERMEMORY_256", 609}};
        ASSERT_TRUE(Load("*OpenUI *ZPD_LogCode: String\n*StringValue: 8 ASCII\n*CloseUI\n"
                         "*OpenUI *ZPD_Memory: PickOne\n"
                         "*ZPD_Memory IDS_PRINTERMEMORY_128 M128: \"128MB\"\n"
                         "*ZPD_Memory IDS_PRINTERMEMORY_256 M256: \"256MB\"\n*CloseUI\n" +
                         Numeric("ZPD_ScaleV", 25, 400) + Numeric("ZPD_Copies", 1, 250)));
        session.context = ctx;
    }
    std::string Printer(const char* key) {
        const CommandRecord* command = ExcFindCommand(&session, key, kExcAccessPrinterValue);
        EXPECT_NE(command, nullptr) << key;
        char out[64] = {};
        INT needed = -1;
        const INT r = ExcFormatPrinterValue(ctx, command, sizeof out, out, &needed);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(needed, out[0] != 0 ? static_cast<INT>(std::strlen(out) + 1) : 0) << key;
        return out;
    }
    Values Range(const char* key, BOOL onlyAllowed) {
        TextBuffer buffer{};
        EXPECT_EQ(ExcInitTextBuffer(&buffer), 0);
        ExcListNumberRange(&session, ExcFindCommand(&session, key, kExcAccessCommand), onlyAllowed,
                           &buffer);
        const Values values = Split(std::string(buffer.text, buffer.length));
        ExcFreeTextBuffer(&buffer);
        return values;
    }

    ExcSession session{};
};

TEST_F(ExcNodeValueTest, MemoryAndUserCodeByTheirNodes) {
    f.SetOption(SettingItem::zdmPrinterMemory, 609);
    EXPECT_EQ(Printer("MEMORYSIZE"), "256MB");
    ItemRecord* code = StgFindItem(ctx, SettingItem::zdmLogCode);
    ASSERT_NE(code, nullptr);
    StgSetItemText(ctx, code, u"4711");
    f.Set(SettingItem::zdmLogCodeUse, 0);
    EXPECT_EQ(Printer("USERCODE"), ""); // reported only while the user code is in use
    f.Set(SettingItem::zdmLogCodeUse, 1);
    EXPECT_EQ(Printer("USERCODE"), "\"4711\"");
    StgSetItemText(ctx, code, u"");
    EXPECT_EQ(Printer("USERCODE"), ""); // an empty code is no text
}

TEST_F(ExcNodeValueTest, NumberRangesOfTheNode) {
    EXPECT_EQ(Range("COPIES", FALSE), (Values{"1", "250", "10"}));
    EXPECT_EQ(Range("PAPERSCALEH", FALSE), (Values{"25", "400", "10"}));
    // The scale's range is offered only while the scale type is 1.
    f.Set(SettingItem::zdmScaleType, 0);
    EXPECT_EQ(Range("PAPERSCALEH", TRUE), Values{});
    f.Set(SettingItem::zdmScaleType, 1);
    EXPECT_EQ(Range("PAPERSCALEH", TRUE), (Values{"25", "400", "10"}));
    EXPECT_EQ(Range("PAPERSCALEW", FALSE), Values{}); // no node for setting 89
}

} // namespace

} // namespace exc_command_values_lists_test
