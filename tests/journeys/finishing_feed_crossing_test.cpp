// Every finishing position of both samples (the monochrome one with its
// finisher and punch unit marked installed in the device sheet) crossed with
// the feed of the tray that holds the paper, the paper and the way the sheet
// lies, on an English and on a Japanese machine, played as a person plays
// them: the feed
// and the paper picked for tray 2 in the device sheet, the paper, tray 2, the
// orientation and 2 pages a sheet picked in the document sheet, the position
// picked in its list and its switch ticked.  The job carries the position
// exactly where the finisher's notice says the feed and the paper allow it,
// and the notice shows exactly where the sheet turns the position off.  A
// click on the entry the list opens on picks nothing: where the feed does
// not make that position, the switch ticked takes the one of the same kind
// on the edge the feed makes, when the notice allows it.  One machine root
// serves the cases of a sample, language and paper.
#include "tests/journeys/control_matrix.h"
#include "tests/journeys/print_road.h"
#include "tests/journeys/printed_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace finishing_feed_crossing_test {

namespace {

using zelp::road_test::Language;
using zelp::test::HostResult;

using zelp::road_test::Sample;

// The device sheet's installed-options list, its entries for the
// multi-folding finisher and the punch unit, and the radio button that
// marks the entry picked installed.
constexpr const char* kInstalledOptions = "2164";
constexpr const char* kFinisherEntry = "13607";
constexpr const char* kPunchUnitEntry = "13608";
constexpr const char* kInstalled = "2173";

// The positions as the notice groups them.
enum class Edge {
    kCorner,    // "Top left", "Top right": either feed
    kTop,       // "Top, two", "2 holes, top": upright short edge, turned long edge
    kSide,      // "Left, two", "2 holes, left", "2 holes, right": the other way round
    kFourHoles, // "4 holes, left": upright long edge, turned only A3 short edge
    kFold,      // the fold, of which the notice says nothing
};

struct Position {
    const char* name;
    const char* toggle;     // the switch that sends it
    const char* list;       // its list on an upright page
    const char* turnedList; // on a landscape page
    int data;               // the list entry's item data
    Edge edge;
    const char* line; // the job's line
    bool opensOn;     // the entry the list opens on (the description's default)
};

const Position kPositions[] = {
    {"StapleTopLeft", "2099", "2100", "2476", 6901, Edge::kCorner, "@PJL SET STAPLE=TOPLEFT", true},
    {"StapleTopRight", "2099", "2100", "2476", 6903, Edge::kCorner, "@PJL SET STAPLE=TOPRIGHT",
     false},
    {"StapleTwiceOnTheTop", "2099", "2100", "2476", 6362, Edge::kTop, "@PJL SET STAPLE=TOPDOUBLE",
     false},
    {"StapleTwiceOnTheLeft", "2099", "2100", "2476", 6361, Edge::kSide,
     "@PJL SET STAPLE=LEFTDOUBLE", false},
    {"PunchTwoHolesTop", "2101", "2102", "2477", 6396, Edge::kTop, "@PJL SET PUNCH=TOP2", true},
    {"PunchTwoHolesLeft", "2101", "2102", "2477", 6395, Edge::kSide, "@PJL SET PUNCH=LEFT2", false},
    {"PunchTwoHolesRight", "2101", "2102", "2477", 6397, Edge::kSide, "@PJL SET PUNCH=RIGHT2",
     false},
    {"PunchFourHolesLeft", "2101", "2102", "2477", 6943, Edge::kFourHoles, "@PJL SET PUNCH=LEFT4",
     false},
    {"ZFold", "2894", "2895", "2895", 7332, Edge::kFold, "@PJL SET FOLD=ZFOLD", true},
    {"HalfFold", "2894", "2895", "2895", 7333, Edge::kFold, "@PJL SET FOLD=HALF", false},
    {"LetterFold", "2894", "2895", "2895", 7334, Edge::kFold, "@PJL SET FOLD=LETTER", false},
};

enum class Feed { kShortEdge, kLongEdge };

struct Paper {
    const char* name;
    int data;        // the entry's item data in the paper lists
    bool finished;   // the finisher takes it
    bool eitherFeed; // "A4 and Letter can be fed either way"
    bool a3;
};

const Paper kPapers[] = {
    {"Letter", 48, true, true, false},
    {"A4", 41, true, true, false},
    {"A3", 40, true, false, true},
    // "Postcards cannot be stapled or punched"; they come from the bypass.
    {"Postcard", 13481, false, false, false},
};

enum class Sheet { kUpright, kLandscape, kTwoUp };

// Whether the notice's words let the position be made: the paper fed as it
// is, the sheet as it lies.
bool NoticeAllows(const Position& p, const Paper& paper, Feed feed, Sheet sheet) {
    if (p.edge == Edge::kFold)
        return true;
    if (!paper.finished || (!paper.eitherFeed && feed == Feed::kLongEdge))
        return false;
    const bool turned = sheet != Sheet::kUpright;
    switch (p.edge) {
    case Edge::kCorner:
        return true;
    case Edge::kTop:
        return feed == (turned ? Feed::kLongEdge : Feed::kShortEdge);
    case Edge::kSide:
        return feed == (turned ? Feed::kShortEdge : Feed::kLongEdge);
    case Edge::kFourHoles:
        return turned ? paper.a3 && feed == Feed::kShortEdge : feed == Feed::kLongEdge;
    case Edge::kFold:
        break;
    }
    return true;
}

// The position a switch ticked takes in place of the one its list opens on
// where the notice refuses that one: the first of the same switch on the
// other edge (the top and the sides) that the notice allows.  Null where
// the list keeps its position.
const Position* Taken(const Position& p, const Paper& paper, Feed feed, Sheet sheet) {
    if (!p.opensOn || NoticeAllows(p, paper, feed, sheet) ||
        (p.edge != Edge::kTop && p.edge != Edge::kSide))
        return nullptr;
    const Edge other = p.edge == Edge::kTop ? Edge::kSide : Edge::kTop;
    for (const Position& q : kPositions)
        if (std::string(q.toggle) == p.toggle && q.edge == other &&
            NoticeAllows(q, paper, feed, sheet))
            return &q;
    return nullptr;
}

// The device sheet's tray 2 loaded with the paper and fed as given, by the
// button whose caption names the feed in the notice's words.  The
// monochrome sample, shipped without its finisher, first gets the finisher
// and its punch unit marked installed (install), once: the list of
// installed options is left alone after that, as picking a unit in it on a
// later opening marks the unit not installed.
std::string DeviceScript(Sample sample, const Paper& paper, Feed feed, Language language,
                         bool install) {
    const bool english = language == Language::kEnglish;
    std::string units;
    if (sample == Sample::kMono && install) {
        for (const char* entry : {kFinisherEntry, kPunchUnitEntry})
            units += std::string("select ") + kInstalledOptions + " " + entry + "\nclick " +
                     kInstalled + "\n";
    }
    const std::string shortEdge = english ? "Feed Direction: Short Edge" : "給紙方向: 短辺";
    const std::string longEdge = english ? "Feed Direction: Long Edge" : "給紙方向: 長辺";
    std::string script = units + "expect 2173 text \"" + shortEdge + "\"\nexpect 2175 text \"" +
                         longEdge + "\"\nselect 2166 3\n";
    if (paper.finished)
        script += "select 2168 " + std::to_string(paper.data) + "\n";
    return script + (feed == Feed::kShortEdge ? "click 2173\n" : "click 2175\n") + "ok\n";
}

// The document sheet: the paper from tray 2 (a postcard from the bypass
// tray, where the sheet puts it), the sheet's orientation or 2 pages a
// sheet, the position picked and the switch ticked, the notice answered
// where the position is refused; where the switch takes another position,
// the list shows it.
std::string DocumentScript(const Position& p, const Paper& paper, Sheet sheet, bool allowed,
                           const Position* taken) {
    std::string script = "select 0x3020 1\nselect 2017 " + std::to_string(paper.data) + "\n";
    if (paper.finished)
        script += "select 2007 3\n";
    if (sheet == Sheet::kLandscape)
        script += "click 2027\n";
    if (sheet == Sheet::kTwoUp)
        script += "select 0x3020 2\nclick 2082\nexpect 2082 checked 1\n";
    script += "select 0x3020 3\n";
    const std::string toggle = p.toggle;
    if (p.edge != Edge::kFold && !paper.finished)
        return script + "expect " + toggle + " visible 0\nok\n";
    const std::string list = sheet == Sheet::kLandscape ? p.turnedList : p.list;
    // The position picked, then its switch ticked (a switch ticked while its
    // list shows a picked position the feed does not make is refused).
    script += "select " + list + " " + std::to_string(p.data) + "\nclick " + toggle + "\n";
    if (taken != nullptr)
        return script + "expect " + toggle + " checked 1\nexpect " + list + " data " +
               std::to_string(taken->data) + "\nok\n";
    if (!allowed)
        script += "answer \"#10018\" OK\n";
    return script + "expect " + toggle + " checked " + (allowed ? "1" : "0") + "\nok\n";
}

struct Crossing {
    Sample sample;
    Language language;
    const Paper* paper;
};

void PrintTo(const Crossing& c, std::ostream* os) {
    *os << (c.sample == Sample::kMono ? "mono " : "colour ")
        << (c.language == Language::kEnglish ? "English " : "Japanese ") << c.paper->name;
}

class FinishingFeedCrossing : public ::testing::TestWithParam<Crossing> {};

TEST_P(FinishingFeedCrossing, TheJobCarriesWhatTheNoticeAllows) {
    const Crossing& c = GetParam();
    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(c.language));
    const zelp::road_test::Road road(machine, c.sample);
    const std::string printer = zelp::road_test::PrinterName(c.sample);
    // One program plays every command, and the document sheet of every
    // position of a feed and a way the sheet lies is shown again and again
    // by one command, as an application shows it; their jobs are printed by
    // one command.
    zelp::matrix_test::HostSession session;
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    HostResult r = session.Run(
        {"printer", "add", printer, "--driver-dir",
         ZELP_SOURCE_DIR +
             std::string(c.sample == Sample::kMono ? "/data/sample" : "/data/sample-color"),
         "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
    constexpr std::size_t kCount = std::size(kPositions);
    for (const Feed feed : {Feed::kShortEdge, Feed::kLongEdge}) {
        zelp::test::WriteHostFile(
            road.Path("step.txt"),
            DeviceScript(c.sample, *c.paper, feed, c.language, feed == Feed::kShortEdge));
        r = session.Run({"sheet", "device", printer, "--script", road.Path("step.txt")});
        ASSERT_EQ(r.status, 0) << r.both();
        // The application's device mode, which it hands to each sheet: a
        // sheet shown again at once without one would start from the last
        // one's settings (the driver keeps a closed sheet's settings for
        // its next opening for a moment).
        r = session.Run({"docprops", printer, "--out", road.Path("app.dm")});
        ASSERT_EQ(r.status, 0) << r.both();
        for (const Sheet sheet : {Sheet::kUpright, Sheet::kLandscape, Sheet::kTwoUp}) {
            const std::string way =
                std::string(feed == Feed::kShortEdge ? " short edge" : " long edge") +
                (sheet == Sheet::kUpright     ? " upright"
                 : sheet == Sheet::kLandscape ? " landscape"
                                              : " 2-up");
            std::vector<std::string> shown = {"sheet", "document", printer, "--in",
                                              road.Path("app.dm")};
            std::vector<std::string> print = {"print", printer};
            std::vector<std::string> scripts;
            for (std::size_t k = 0; k < kCount; ++k) {
                const Position& p = kPositions[k];
                scripts.push_back(DocumentScript(p, *c.paper, sheet,
                                                 NoticeAllows(p, *c.paper, feed, sheet),
                                                 Taken(p, *c.paper, feed, sheet)));
                const std::string script = road.Path("step-" + std::to_string(k) + ".txt");
                const std::string out = road.Path("out-" + std::to_string(k) + ".dm");
                zelp::test::WriteHostFile(script, scripts.back());
                shown.insert(shown.end(), {"--script", script, "--out", out});
                print.insert(print.end(), {"--devmode", out});
            }
            r = session.Run(shown);
            EXPECT_EQ(r.status, 0) << way << r.both();
            const std::vector<std::string> sheets =
                zelp::matrix_test::Sections(r.out, "sheet", kCount);
            const HostResult jobs = session.Run(print);
            ASSERT_EQ(jobs.status, 0) << way << jobs.both();
            const std::vector<std::string> printed =
                zelp::matrix_test::Sections(jobs.out, "device mode", kCount);
            for (std::size_t k = 0; k < kCount; ++k) {
                const Position& p = kPositions[k];
                const bool allowed = NoticeAllows(p, *c.paper, feed, sheet);
                SCOPED_TRACE(std::string(p.name) + way + (allowed ? " (allowed)" : " (refused)"));
                EXPECT_NE(sheets[k].find("exit 0\n"), std::string::npos) << scripts[k] << sheets[k];
                EXPECT_EQ(sheets[k].find("failed"), std::string::npos) << scripts[k] << sheets[k];
                const std::vector<std::string> lines =
                    zelp::road_test::PrintedJobLines(machine, printed[k]);
                EXPECT_EQ(std::find(lines.begin(), lines.end(), p.line) != lines.end(), allowed)
                    << ::testing::PrintToString(lines);
                if (const Position* taken = Taken(p, *c.paper, feed, sheet)) {
                    EXPECT_NE(std::find(lines.begin(), lines.end(), taken->line), lines.end())
                        << "the switch takes " << taken->name << ": "
                        << ::testing::PrintToString(lines);
                }
            }
        }
    }
}

std::vector<Crossing> Crossings() {
    std::vector<Crossing> all;
    for (const Sample sample : {Sample::kColour, Sample::kMono})
        for (const Language language : {Language::kEnglish, Language::kJapanese})
            for (const Paper& paper : kPapers)
                all.push_back({sample, language, &paper});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryPaper, FinishingFeedCrossing, ::testing::ValuesIn(Crossings()),
                         [](const ::testing::TestParamInfo<Crossing>& info) {
                             return std::string(info.param.sample == Sample::kMono ? "Mono" : "") +
                                    std::string(info.param.language == Language::kEnglish
                                                    ? "English"
                                                    : "Japanese") +
                                    info.param.paper->name;
                         });

} // namespace

} // namespace finishing_feed_crossing_test
