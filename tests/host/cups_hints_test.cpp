// The words of lp -o are answered with this printer's settings for the same
// thing: the value typed is carried over, and the settings and values named
// work in the printer's current state, so that a hint followed to the
// letter is taken and kept.
#include "host/cups_words.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

using zelp::test::AddSamplePrinter;
using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::RunHost;

namespace cups_hints_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
using Args = std::vector<std::string>;

class CupsHintsTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
};

// The --set pairs a hint names, each with the first of its values.
std::vector<std::string> HintedPairs(const std::string& hint) {
    std::vector<std::string> pairs;
    const std::regex pair("--set ([A-Za-z0-9]+=[A-Za-z0-9]+)");
    for (std::sregex_iterator it(hint.begin(), hint.end(), pair), end; it != end; ++it)
        pairs.push_back((*it)[1]);
    return pairs;
}

struct Case {
    Args state;       // commands that set the printer up first
    std::string word; // the lp -o pair typed
    std::string told; // in the hint
};

// Each hint names the typed value, and following it is taken with nothing
// replaced.
TEST_F(CupsHintsTest, AHintFollowedIsTakenAndKept) {
    const Args duplex = {"device", "set", kPrinter, "Duplex=on"};
    const Args landscape = {"devmode", kPrinter, "--set", "dmOrientation=LANDSCAPE"};
    const Case cases[] = {
        {{}, "media=A3", "what lp -o media=A3 sets is here --set dmPaperSize=A3 ("},
        {{}, "media=iso_a4_210x297mm", "--set dmPaperSize=A4 ("},
        {{}, "media=Transparency", "--set zdmMediaType=TRANSPARENCY ("},
        {{}, "media-type=labels", "--set zdmMediaType=LABELS ("},
        {{}, "PageSize=Letter", "--set dmPaperSize=LETTER ("},
        {{}, "InputSlot=Tray2", "--set dmDefaultSource=TRAY2 ("},
        {{}, "copies=2", "--set dmCopies=2 ("},
        {{}, "number-up=4", "--set zdmFuncSelectNup=on --set zdmNUPType=UP4 ("},
        {{}, "landscape=", "--set dmOrientation=LANDSCAPE ("},
        {{}, "orientation-requested=4", "--set dmOrientation=LANDSCAPE ("},
        {{}, "collate=false", "--set dmCollate=off ("},
        {{}, "sides=one-sided", "--set zdmFuncSelectDuplex=off ("},
        {duplex, "sides=two-sided-long-edge",
         "--set zdmFuncSelectDuplex=on --set zdmDuplexType=LEFT or RIGHT (the long edge)"},
        {duplex, "sides=two-sided-short-edge",
         "--set zdmFuncSelectDuplex=on --set zdmDuplexType=TOP"},
        {landscape, "sides=two-sided-long-edge", "--set zdmDuplexType=TOPTURNED (the long edge)"},
        {landscape, "sides=two-sided-short-edge", "TURNED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        if (!c.state.empty()) {
            ASSERT_EQ(RunHost(c.state).status, 0);
        }
        const HostResult asked = RunHost({"devmode", kPrinter, "--set", c.word});
        EXPECT_EQ(asked.status, 1) << asked.both();
        EXPECT_NE(asked.err.find(c.told), std::string::npos) << asked.err;
        const std::vector<std::string> pairs = HintedPairs(asked.err);
        ASSERT_FALSE(pairs.empty()) << asked.err;
        Args follow = {"devmode", kPrinter, "--out", machine.root() + "/hint.dm"};
        for (const std::string& pair : pairs) {
            follow.push_back("--set");
            follow.push_back(pair);
        }
        const HostResult followed = RunHost(follow);
        EXPECT_EQ(followed.status, 0) << followed.both();
        EXPECT_EQ(followed.err.find("replaced"), std::string::npos) << followed.err;
    }
}

// A value a person types after one of lp's words, and the line of the job
// that shows lp's meaning of it done (or, not shown, not done).
struct LpValue {
    std::string value;
    std::string jobLine;
    bool shown = true;
};

// What lp's words take, by what they set (a setting's values by the
// setting): the values a test types.
std::vector<LpValue> LpValuesOf(const zelp::host::CupsWord& word) {
    using zelp::host::CupsKind;
    switch (word.kind) {
    case CupsKind::Sides:
        return {{"one-sided", "@PJL SET DUPLEX=OFF"},
                {"None", "@PJL SET DUPLEX=OFF"},
                {"off", "@PJL SET DUPLEX=OFF"},
                {"two-sided-long-edge", "@PJL SET BINDING=LONGEDGE"},
                {"DuplexNoTumble", "@PJL SET BINDING=LONGEDGE"},
                {"two-sided-short-edge", "@PJL SET BINDING=SHORTEDGE"},
                {"DuplexTumble", "@PJL SET BINDING=SHORTEDGE"},
                {"on", "@PJL SET DUPLEX=ON"}};
    case CupsKind::Media:
        return {{"A3", "@PJL SET PAPER=A3"},
                {"iso_a4_210x297mm", "@PJL SET PAPER=A4"},
                {"Transparency", "@PJL SET MEDIATYPE=TRANSPARENCY"}};
    case CupsKind::NumberUp:
        return {{"2", "@PJL SET NUP=2"}, {"4", "@PJL SET NUP=4"}};
    case CupsKind::Copies:
        return {{"3", "@PJL SET COPIES = 3 "}};
    case CupsKind::Orientation:
        if (std::string(word.word) == "landscape")
            return {{"", "@PJL SET ORIENTATION=LANDSCAPE"}};
        return {{"3", "@PJL SET ORIENTATION=PORTRAIT"}, {"4", "@PJL SET ORIENTATION=LANDSCAPE"}};
    case CupsKind::Switch:
        return {{"true", "@PJL SET QTY=ON"}, {"false", "@PJL SET QTY=OFF"}};
    case CupsKind::FitToPage:
        // Fitted to a paper of its own size: not zoomed.
        return {{"true", "@PJL SET SCALETYPE=PAPERSCALE", false},
                {"false", "@PJL SET SCALETYPE", false}};
    case CupsKind::Setting:
        break;
    }
    const std::map<SettingItem, std::vector<LpValue>> bySetting = {
        {SettingItem::dmPaperSize, {{"A4", "@PJL SET PAPER=A4"}}},
        {SettingItem::zdmMediaType, {{"labels", "@PJL SET MEDIATYPE=LABELS"}}},
        {SettingItem::dmDefaultSource, {{"Tray2", "@PJL SET MEDIASOURCE=TRAY2"}}},
        {SettingItem::dmColor, {{"monochrome", "@PJL SET RENDERMODE=GRAYSCALE"}}},
        {SettingItem::zdmOutputTrayID, {{"face-down", "@PJL SET OUTBIN=FACEDOWN"}}},
        {SettingItem::zdmDstResolutionW, {{"300dpi", "@PJL SET RESOLUTION=300"}}},
    };
    const auto values = bySetting.find(word.item);
    return values != bySetting.end() ? values->second : std::vector<LpValue>{};
}

// Every word of lp the hints answer, with each value of it a person types,
// on an upright and on a landscape page (the orientation given in the same
// command, as lp -o orientation-requested=4 -o sides=... gives it), with
// the duplex unit installed: the hint, followed to the letter, prints with
// nothing replaced, and the job does what lp's word asks.
TEST_F(CupsHintsTest, EveryHintFollowedDoesWhatLpAsksInBothOrientations) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    int job = 0;
    for (const zelp::host::CupsWord& word : zelp::host::kCupsWords) {
        const std::vector<LpValue> values = LpValuesOf(word);
        EXPECT_FALSE(values.empty()) << "no values typed for lp's word " << word.word;
        for (const LpValue& lp : values) {
            for (const std::string orientation : {"PORTRAIT", "LANDSCAPE"}) {
                const std::string typed = std::string(word.word) + "=" + lp.value;
                const std::string told =
                    std::string(word.word) + (lp.value.empty() ? "" : "=" + lp.value);
                SCOPED_TRACE(typed + " on a " + orientation + " page");
                const std::string page = "dmOrientation=" + orientation;
                const HostResult asked =
                    RunHost({"print", kPrinter, "--set", page, "--set", typed});
                EXPECT_EQ(asked.status, 1) << asked.both();
                EXPECT_NE(asked.err.find("what lp -o " + told + " sets is here --set "),
                          std::string::npos)
                    << asked.err;
                std::vector<std::string> pairs = HintedPairs(asked.err);
                if (pairs.empty()) {
                    ADD_FAILURE() << "no --set named: " << asked.err;
                    continue;
                }
                // The page stays as given unless the hint turns it.
                Args follow = {"print", kPrinter};
                bool turns = false;
                for (const std::string& pair : pairs)
                    turns = turns || pair.rfind("dmOrientation=", 0) == 0;
                if (!turns)
                    pairs.insert(pairs.begin(), page);
                for (const std::string& pair : pairs) {
                    follow.push_back("--set");
                    follow.push_back(pair);
                }
                const HostResult followed = RunHost(follow);
                EXPECT_EQ(followed.err, "") << asked.err;
                if (followed.status != 0) {
                    ADD_FAILURE() << "the hint followed fails: " << asked.err << "\n"
                                  << followed.both();
                    continue;
                }
                ++job;
                const HostResult header = RunHost({"job", "header", std::to_string(job)});
                EXPECT_EQ(header.out.find(lp.jobLine) != std::string::npos, lp.shown)
                    << asked.err << "\n"
                    << header.out;
            }
        }
    }
}

// Several of lp's words in one command are all answered at once, and the
// pairs the answer names are taken together.
TEST_F(CupsHintsTest, SeveralWordsAreAnsweredAtOnce) {
    ASSERT_EQ(RunHost({"device", "set", kPrinter, "Duplex=on"}).status, 0);
    const HostResult asked =
        RunHost({"print", kPrinter, "--set", "copies=3", "--set", "media=A3", "--set",
                 "sides=two-sided-long-edge", "--set", "number-up=2"});
    EXPECT_EQ(asked.status, 1) << asked.both();
    EXPECT_NE(asked.err.find("no setting item \"copies\", \"media\", \"sides\", \"number-up\": "),
              std::string::npos)
        << asked.err;
    Args follow = {"print", kPrinter};
    for (const std::string& pair : HintedPairs(asked.err)) {
        follow.push_back("--set");
        follow.push_back(pair);
    }
    ASSERT_EQ(follow.size(), 2u + 2 * 6) << asked.err;
    const HostResult printed = RunHost(follow);
    EXPECT_EQ(printed.status, 0) << printed.both();
    EXPECT_EQ(printed.err, "");
    const HostResult header = RunHost({"job", "header", "1"});
    for (const char* line : {"@PJL SET COPIES = 3 ", "@PJL SET PAPER=A3", "@PJL SET NUP=2",
                             "@PJL SET BINDING=LONGEDGE"})
        EXPECT_NE(header.out.find(line), std::string::npos) << line << "\n" << header.out;
}

// A word a setting's name holds is answered with the sheets' settings named
// so.
TEST_F(CupsHintsTest, AWordOfASettingsNameNamesIt) {
    const HostResult r = RunHost({"print", kPrinter, "--set", "staple=on"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(the settings of it: zdmFuncSelectStaple, zdmStapleType)"),
              std::string::npos)
        << r.err;
}

// A value near a word several choices send is answered with those of them
// the rules keep now, each of which is taken.
TEST_F(CupsHintsTest, ANearJobWordNamesTheChoicesKeptNow) {
    const HostResult near = RunHost({"devmode", kPrinter, "--set", "zdmDuplexType=Long edge"});
    EXPECT_EQ(near.status, 1);
    EXPECT_NE(near.err.find("(did you mean 'LEFT' or 'RIGHT'?)"), std::string::npos) << near.err;
    ASSERT_EQ(RunHost({"devmode", kPrinter, "--set", "dmOrientation=LANDSCAPE"}).status, 0);
    const HostResult turned = RunHost({"devmode", kPrinter, "--set", "zdmDuplexType=LONG EDGE"});
    EXPECT_NE(turned.err.find("(did you mean 'TOPTURNED'?)"), std::string::npos) << turned.err;
    const HostResult taken = RunHost({"devmode", kPrinter, "--set", "zdmDuplexType=TOPTURNED",
                                      "--out", machine.root() + "/turned.dm"});
    EXPECT_EQ(taken.status, 0) << taken.both();
    EXPECT_EQ(taken.err.find("replaced"), std::string::npos) << taken.err;
}

// One set of truth words for every switch: settings, installed options,
// locks and the server configuration take on/true/yes/1 and off/false/no/0
// in any case.
TEST_F(CupsHintsTest, EverySwitchTakesTheSameTruthWords) {
    const std::pair<const char*, const char*> words[] = {
        {"True", "False"}, {"yes", "NO"}, {"1", "0"}, {"ON", "off"}};
    for (const auto& [on, off] : words) {
        SCOPED_TRACE(on);
        for (const char* word : {on, off}) {
            const HostResult device =
                RunHost({"device", "set", kPrinter, std::string("LCT=") + word});
            EXPECT_EQ(device.status, 0) << device.both();
            const HostResult set =
                RunHost({"devmode", kPrinter, "--set", std::string("zdmFuncSelectScale=") + word,
                         "--out", machine.root() + "/truth.dm"});
            EXPECT_EQ(set.status, 0) << set.both();
            EXPECT_EQ(RunHost({"lock", kPrinter, "dmColor", word}).status, 0);
            EXPECT_EQ(RunHost({"machine", "server-config", word}).status, 0);
        }
        EXPECT_NE(RunHost({"options", kPrinter, "LCT"}).out.find("*off on"), std::string::npos);
    }
    const HostResult wrong = RunHost({"device", "set", kPrinter, "LCT=maybe"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("on, true, yes or 1 / off, false, no or 0"), std::string::npos)
        << wrong.err;
}

} // namespace

} // namespace cups_hints_test
