// A choice taken away by a later change is taken away from the device mode
// the sheet hands out as well, and the person is told at that moment.  On
// both samples (the monochrome one with its finisher, punch unit and duplex
// unit installed), in English and in Japanese: every switch of the document
// sheet whose rules read the paper (it is hidden by a condition on the
// paper, or the paper's own rules turn it off) is ticked on its page, then
// every paper of the Basic page's list is picked, and OK pressed.  For each
// case the job carries the switch exactly where the sheet told nothing, and
// the device mode the sheet handed out holds it exactly where the job does.
#include "tests/journeys/control_matrix.h"
#include "tests/journeys/print_road.h"
#include "tests/journeys/printed_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace dropped_choice_journey_test {

namespace {

using zelp::road_test::Language;
using zelp::road_test::Sample;
using zelp::test::HostResult;

// The paper list of the Basic page and the setting it sets.
constexpr const char* kPaperList = "2017";
constexpr const char* kPaperItem = "8";
constexpr const char* kPaperNode = "ZPD_IDC_PRESET_CHOICE_PAPERSIZE";
constexpr const char* kPaperControl = "ZPD_IDC_PRESET_CHOICE_PAPERSIZE2";
constexpr const char* kBasicPage = "1002";
// The control kind of a check box in "ui controls".
constexpr const char* kCheckBoxKind = "22";
// The paper codes from here up are custom sizes, which open a dialog.
constexpr long kFirstCustomPaper = 256;

// The notice's first words in each language.
const char* NoticeWords(Language language) {
    return language == Language::kEnglish ? "These settings have been turned off"
                                          : "次の設定をオフにしました";
}

struct Control {
    std::string id, symbol, kind, item;
    int tab = 0; // the sheet's tab that shows it
};

std::vector<std::string> Split(const std::string& text, char mark) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, mark);)
        parts.push_back(part);
    return parts;
}

std::vector<std::string> Fields(const std::string& line) {
    return Split(line, '\t');
}

// The value controls of the document sheet's tabs, in the sheet's order.
std::vector<Control> SheetControls(zelp::matrix_test::HostSession& session,
                                   const std::string& printer) {
    std::vector<Control> controls;
    const HostResult pages = session.Run({"ui", "pages", printer});
    EXPECT_EQ(pages.status, 0) << pages.out;
    int tab = 0;
    for (const std::string& page : Split(pages.out, '\n')) {
        const std::vector<std::string> p = Fields(page);
        if (p.empty())
            continue;
        const HostResult shown = session.Run({"ui", "controls", printer, p[0]});
        EXPECT_EQ(shown.status, 0) << shown.out;
        for (const std::string& line : Split(shown.out, '\n')) {
            const std::vector<std::string> f = Fields(line);
            if (f.size() >= 5 && f[3] != "-")
                controls.push_back({f[0], f[1], f[2], f[3], tab});
        }
        ++tab;
    }
    return controls;
}

// A message box the sheet showed, from its mark in the sheet's output to
// its answer (its text may run over lines).
std::string Notice(const std::string& out, std::size_t at) {
    const std::size_t end = out.find("\" [0x", at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The caption of a control in a language, from the texts the pages are
// built with.
std::string Caption(const std::string& control, Language language) {
    std::ifstream in(ZELP_SOURCE_DIR "/ui/resources/texts/captions.tsv");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 3 && f[0] == control)
            return language == Language::kEnglish ? f[1] : f[2];
    }
    return {};
}

// The text of an option in a language, from the texts the lists show.
std::string OptionText(const std::string& item, const std::string& value, Language language) {
    std::ifstream in(ZELP_SOURCE_DIR "/ui/resources/texts/options.tsv");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 4 && f[0] == item && f[1] == value)
            return language == Language::kEnglish ? f[2] : f[3];
    }
    return {};
}

// The paper list's entries: each paper the setting offers now (its code
// and its list entry's item data, from the value map), custom sizes left
// out.
struct Paper {
    long code;
    std::string data;
    std::string keyword;
};

std::vector<Paper> Papers(zelp::matrix_test::HostSession& session, const std::string& printer) {
    std::map<long, std::string> data;
    std::ifstream maps(ZELP_SOURCE_DIR "/settings/data/item_value_maps.tsv");
    for (std::string line; std::getline(maps, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 3 || f[0] != kPaperItem || f[1] != "1")
            continue;
        std::istringstream pairs(f[2]);
        for (std::string pair; pairs >> pair;)
            data[std::stol(pair.substr(0, pair.find('=')))] = pair.substr(pair.find('=') + 1);
    }
    std::vector<Paper> papers;
    const HostResult offered = session.Run({"options", printer, kPaperItem, "--json"});
    EXPECT_EQ(offered.status, 0) << offered.out;
    const std::regex choice(R"re(\{"value": (\d+), "keyword": "(\w*)".*"allowed": true)re");
    for (const std::string& line : Split(offered.out, '\n')) {
        std::smatch m;
        if (!std::regex_search(line, m, choice))
            continue;
        const long code = std::stol(m[1].str());
        if (code < kFirstCustomPaper && data.contains(code))
            papers.push_back({code, data[code], m[2].str()});
    }
    return papers;
}

// The switches whose rules read the paper: hidden by a condition on it, or
// set by an action of the paper list's own rules.
std::vector<Control> PaperSwitches(const std::vector<Control>& controls,
                                   const zelp::matrix_test::DescriptionRules& rules) {
    std::vector<std::string> set;
    if (const auto paper = rules.exclusive.find(kPaperControl); paper != rules.exclusive.end())
        for (const std::string& transact : paper->second.transacts)
            if (const auto t = rules.transactActions.find(transact);
                t != rules.transactActions.end())
                for (const auto& [judge, action] : t->second)
                    if (const auto a = rules.actionTargets.find(action);
                        a != rules.actionTargets.end())
                        set.insert(set.end(), a->second.begin(), a->second.end());
    std::vector<Control> switches;
    for (const Control& c : controls) {
        const auto row = rules.exclusive.find(c.symbol);
        if (c.kind != kCheckBoxKind || row == rules.exclusive.end() ||
            std::any_of(switches.begin(), switches.end(),
                        [&](const Control& s) { return s.item == c.item; }))
            continue;
        if (zelp::matrix_test::NamesNode(rules, row->second.constraint, kPaperNode) ||
            std::find(set.begin(), set.end(), c.symbol) != set.end())
            switches.push_back(c);
    }
    return switches;
}

// The setting's name of an item number, as the sheet names what it changed.
std::string ItemName(zelp::matrix_test::HostSession& session, const std::string& printer,
                     const std::string& item) {
    const HostResult r = session.Run({"options", printer, item, "--json"});
    std::smatch m;
    const std::regex name(R"re("name": "(\w+)")re");
    return std::regex_search(r.out, m, name) ? m[1].str() : item;
}

struct Case {
    Sample sample;
    Language language;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.sample == Sample::kMono ? "mono " : "colour ")
        << (c.language == Language::kEnglish ? "English" : "Japanese");
}

class DroppedChoiceJourney : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const Case& c = GetParam();
        std::string why;
        ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine_.root(), &why)) << why;
        HostResult r = session_.Run(
            {"printer", "add", printer_, "--driver-dir",
             ZELP_SOURCE_DIR +
                 std::string(c.sample == Sample::kMono ? "/data/sample" : "/data/sample-color"),
             "--libs", ZELP_BINARY_DIR "/lib"});
        ASSERT_EQ(r.status, 0) << r.both();
        if (c.sample == Sample::kMono) {
            r = session_.Run({"device", "set", printer_, "FinMF=on", "PunchUnit=on", "Duplex=on"});
            ASSERT_EQ(r.status, 0) << r.both();
        }
    }
    std::string Path(const std::string& leaf) const { return machine_.root() + "/c/" + leaf; }

    const zelp::test::TempMachine machine_{zelp::road_test::FactsOf(GetParam().language)};
    zelp::matrix_test::HostSession session_;
    const std::string printer_ = zelp::road_test::PrinterName(GetParam().sample);
};

TEST_P(DroppedChoiceJourney, APaperThatTakesASwitchAwayTellsIt) {
    const Case& c = GetParam();
    const std::vector<Control> controls = SheetControls(session_, printer_);
    const std::vector<Control> switches = PaperSwitches(
        controls, zelp::matrix_test::ReadRules(zelp::matrix_test::DescriptionPath(c.sample)));
    const std::vector<Paper> papers = Papers(session_, printer_);
    ASSERT_FALSE(switches.empty());
    ASSERT_GT(papers.size(), 3u);
    int basicTab = -1;
    for (const Control& k : controls)
        if (k.id == kPaperList)
            basicTab = k.tab;
    ASSERT_GE(basicTab, 0);
    HostResult r = session_.Run({"docprops", printer_, "--out", Path("app.dm")});
    ASSERT_EQ(r.status, 0) << r.both();
    // Each paper alone, then each switch ticked before it.
    struct Played {
        const Paper* paper;
        const Control* toggle; // null: the paper alone
    };
    std::vector<Played> played;
    for (const Paper& paper : papers) {
        played.push_back({&paper, nullptr});
        for (const Control& s : switches)
            played.push_back({&paper, &s});
    }
    std::vector<std::string> shown = {"sheet", "document", printer_, "--in", Path("app.dm")};
    std::vector<std::string> print = {"print", printer_};
    for (std::size_t k = 0; k < played.size(); ++k) {
        std::string script;
        if (played[k].toggle != nullptr)
            script += "select 0x3020 " + std::to_string(played[k].toggle->tab) + "\nclick " +
                      played[k].toggle->id + "\nexpect " + played[k].toggle->id + " checked 1\n";
        script += "select 0x3020 " + std::to_string(basicTab) + "\nselect " + kPaperList + " " +
                  played[k].paper->data + "\nok\n";
        const std::string file = Path("step-" + std::to_string(k) + ".txt");
        zelp::test::WriteHostFile(file, script);
        const std::string out = Path("out-" + std::to_string(k) + ".dm");
        shown.insert(shown.end(), {"--script", file, "--out", out});
        print.insert(print.end(), {"--devmode", out});
    }
    r = session_.Run(shown);
    EXPECT_EQ(r.status, 0) << r.both();
    const std::vector<std::string> sheets =
        zelp::matrix_test::Sections(r.out, "sheet", played.size());
    const HostResult jobs = session_.Run(print);
    ASSERT_EQ(jobs.status, 0) << jobs.both();
    const std::vector<std::string> printed =
        zelp::matrix_test::Sections(jobs.out, "device mode", played.size());
    std::map<std::string, int> dropped; // by switch
    std::vector<std::string> alone;
    for (std::size_t k = 0; k < played.size(); ++k) {
        const std::vector<std::string> lines =
            zelp::road_test::PrintedJobLines(machine_, printed[k]);
        if (played[k].toggle == nullptr) {
            alone = lines;
            continue;
        }
        const Control& toggle = *played[k].toggle;
        const std::string caption = Caption(toggle.id, c.language);
        SCOPED_TRACE(toggle.symbol + " then " + played[k].paper->keyword);
        ASSERT_FALSE(caption.empty()) << toggle.id;
        // The switch is in the job when the job is not the paper's alone.
        const bool inJob = lines != alone;
        const std::string& sheet = sheets[k];
        std::size_t notice = sheet.find(std::string("message box \""));
        bool told = false;
        for (; notice != std::string::npos; notice = sheet.find("message box \"", notice + 1)) {
            const std::string line = Notice(sheet, notice);
            told = told || (line.find(NoticeWords(c.language)) != std::string::npos &&
                            line.find(caption) != std::string::npos);
        }
        EXPECT_NE(sheet.find("exit 0\n"), std::string::npos) << sheet;
        EXPECT_NE(inJob, told) << "the job " << (inJob ? "carries" : "drops") << " the switch, "
                               << "and the sheet " << (told ? "told" : "did not tell") << " it\n"
                               << sheet << ::testing::PrintToString(lines);
        // What the sheet handed out is what the job carries.
        const std::string handedOut =
            "  " + ItemName(session_, printer_, toggle.item) + ": 0 -> 1\n";
        const std::size_t changed = sheet.find("items changed:");
        EXPECT_EQ(changed != std::string::npos &&
                      sheet.find(handedOut, changed) != std::string::npos,
                  inJob)
            << sheet;
        dropped[toggle.symbol] += inJob ? 0 : 1;
    }
    // Some paper takes each switch away, or the switch would not be here.
    for (const Control& s : switches)
        EXPECT_GT(dropped[s.symbol], 0) << s.symbol << " is kept on every paper";
}

// A tray the person picked, then a paper whose rules move the tray (a
// postcard comes from the bypass tray only): every tray the Presets page's
// list offers, picked, then every paper of its paper list, and OK.  The
// sheet names the tray it left exactly where the tray moved, and hands out
// the tray it shows.
TEST_P(DroppedChoiceJourney, APaperThatMovesThePickedTrayTellsIt) {
    const Case& c = GetParam();
    constexpr const char* kTrayList = "2007";
    constexpr const char* kTrayItem = "13";
    const std::string presetsTab = "0";
    std::map<long, std::string> trayData; // the list's entry data of each tray
    std::ifstream maps(ZELP_SOURCE_DIR "/settings/data/item_value_maps.tsv");
    for (std::string line; std::getline(maps, line);) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 3 && f[0] == kTrayItem && f[1] == "1") {
            std::istringstream pairs(f[2]);
            for (std::string pair; pairs >> pair;)
                trayData[std::stol(pair.substr(0, pair.find('=')))] =
                    pair.substr(pair.find('=') + 1);
        }
    }
    struct Tray {
        long value;
        std::string keyword;
    };
    std::vector<Tray> trays;
    long handedTray = 0;
    HostResult r = session_.Run({"options", printer_, kTrayItem, "--json"});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::regex choice(
        R"re(\{"value": (\d+), "keyword": "(\w*)".*"current": (\w+), "allowed": true)re");
    for (const std::string& line : Split(r.out, '\n')) {
        std::smatch m;
        if (!std::regex_search(line, m, choice))
            continue;
        const long value = std::stol(m[1].str());
        if (m[3].str() == "true")
            handedTray = value;
        else if (trayData.contains(value))
            trays.push_back({value, m[2].str()});
    }
    const std::vector<Paper> papers = Papers(session_, printer_);
    ASSERT_GT(trays.size(), 2u);
    ASSERT_GT(papers.size(), 3u);
    r = session_.Run({"docprops", printer_, "--out", Path("app.dm")});
    ASSERT_EQ(r.status, 0) << r.both();
    std::vector<std::pair<const Tray*, const Paper*>> played;
    std::vector<std::string> shown = {"sheet", "document", printer_, "--in", Path("app.dm")};
    for (const Tray& tray : trays)
        for (const Paper& paper : papers) {
            const std::string file = Path("tray-" + std::to_string(played.size()) + ".txt");
            zelp::test::WriteHostFile(file, "select 0x3020 " + presetsTab + "\nselect " +
                                                kTrayList + " " + trayData[tray.value] +
                                                "\nselect " + kPaperList + " " + paper.data +
                                                "\nok\n");
            shown.insert(shown.end(), {"--script", file});
            played.push_back({&tray, &paper});
        }
    r = session_.Run(shown);
    EXPECT_EQ(r.status, 0) << r.both();
    const std::vector<std::string> sheets =
        zelp::matrix_test::Sections(r.out, "sheet", played.size());
    int moved = 0;
    const std::regex handedOut(R"re(\n  dmDefaultSource: .* -> (-?\d+)\n)re");
    for (std::size_t k = 0; k < played.size(); ++k) {
        const Tray& tray = *played[k].first;
        const std::string& sheet = sheets[k];
        SCOPED_TRACE(tray.keyword + " then " + played[k].second->keyword);
        const std::string text =
            OptionText("dmDefaultSource", std::to_string(tray.value), c.language);
        ASSERT_FALSE(text.empty()) << tray.value;
        // The tray the sheet handed out: what its OK changed, else the
        // program's own.
        std::smatch m;
        const std::size_t changed = sheet.find("items changed:");
        const std::string after = changed == std::string::npos ? "" : sheet.substr(changed);
        const long now =
            std::regex_search(after, m, handedOut) ? std::stol(m[1].str()) : handedTray;
        bool told = false;
        for (std::size_t at = sheet.find("message box \""); at != std::string::npos;
             at = sheet.find("message box \"", at + 1))
            told = told || Notice(sheet, at).find(text) != std::string::npos;
        EXPECT_NE(sheet.find("exit 0\n"), std::string::npos) << sheet;
        EXPECT_EQ(now != tray.value, told)
            << "the sheet handed out tray " << now << " and " << (told ? "told" : "did not tell")
            << " that it left " << text << "\n"
            << sheet;
        moved += now != tray.value ? 1 : 0;
    }
    // Some paper moves the picked tray, or nothing here was tried.
    EXPECT_GT(moved, 0);
}

// A unit the printer loses after a choice that needs it was kept: in the
// printer's default, a device mode made then and a preset saved then.  The
// unit is unticked in the device sheet's list of installed options; every
// road that later prints or loads the choice tells on standard error what
// the job replaces and why, the document sheet opened on the device mode or
// on the printer's default names the choice it turns off as it opens, and
// the document sheet that picks the preset names the switch it turns off.
struct LostUnit {
    const char* name;
    const char* entry;    // its row in the device sheet's list
    const char* pair;     // the choice, as --set gives it
    const char* replaced; // what every road says of it (the unit named in the machine's language)
    const char* toggle;   // its switch in the document sheet, or "" (a tray)
    const char* tray;     // a tray: its setting and value in the options' texts
    const char* option;
};

const LostUnit kLostUnits[] = {
    {"finisher", "13607", "zdmFuncSelectStaple=on",
     "zdmFuncSelectStaple=on is replaced by off in a job: needs the ", "2099", "", ""},
    {"large tray", "274", "dmDefaultSource=LCT",
     "dmDefaultSource=LCT is replaced by AUTO in a job: needs the ", "", "dmDefaultSource", "11"},
    {"duplex unit", "13606", "zdmFuncSelectDuplex=on",
     "zdmFuncSelectDuplex=on is replaced by off in a job: needs the ", "2086", "", ""},
    {"finisher's output tray", "13607", "zdmOutputTrayID=FINISHERPROOF",
     "zdmOutputTrayID=FINISHERPROOF is replaced by AUTO in a job: needs the ", "",
     "zdmOutputTrayID", "39"},
};

TEST_P(DroppedChoiceJourney, AUnitRemovedAfterAChoiceIsToldOnEveryRoad) {
    const Case& c = GetParam();
    const std::string appDevmode = "C:\\Users\\User\\before.dm";
    const std::string script = Path("unit.txt");
    const std::string presetBox = "2036";
    const std::string keptPreset = "122"; // the fourth stored preset, the first one saved
    const HostResult pages = session_.Run({"ui", "pages", printer_});
    ASSERT_EQ(pages.status, 0) << pages.both();
    const auto tabs =
        static_cast<std::size_t>(std::count(pages.out.begin(), pages.out.end(), '\n'));
    ASSERT_GT(tabs, 1u);
    for (const LostUnit& unit : kLostUnits) {
        SCOPED_TRACE(unit.name);
        HostResult r = session_.Run({"device", "set", printer_, "FinMF=on", "LCT=on", "Duplex=on"});
        ASSERT_EQ(r.status, 0) << r.both();
        for (const std::vector<std::string>& made :
             {std::vector<std::string>{"devmode", printer_, "--set", unit.pair, "--out",
                                       appDevmode},
              {"devmode", printer_, "--set", unit.pair},
              {"preset", "save", printer_, "Kept"}}) {
            r = session_.Run(made);
            ASSERT_EQ(r.status, 0) << r.both();
        }
        zelp::test::WriteHostFile(script, "select 2164 " + std::string(unit.entry) + "\nok\n");
        r = session_.Run({"sheet", "device", printer_, "--script", script});
        ASSERT_EQ(r.status, 0) << r.both();
        for (const std::vector<std::string>& road :
             {std::vector<std::string>{"print", printer_, "--preset", "Kept"},
              {"print", printer_},
              {"print", printer_, "--devmode", appDevmode},
              {"devmode", printer_},
              {"preset", "load", printer_, "Kept"}}) {
            SCOPED_TRACE(road[0] + " " + road.back());
            r = session_.Run(road);
            EXPECT_EQ(r.status, 0) << r.both();
            const std::string verb = road[0] == "preset" ? "preset load" : road[0];
            EXPECT_NE(r.out.find("zelphost: " + verb + ": " + unit.replaced), std::string::npos)
                << r.out;
        }
        // A sheet opened on the program's device mode, and one opened on the
        // printer's default, name the choice as they open.
        const std::string shown = std::string(unit.toggle).empty()
                                      ? OptionText(unit.tray, unit.option, c.language)
                                      : Caption(unit.toggle, c.language);
        ASSERT_FALSE(shown.empty());
        zelp::test::WriteHostFile(script, "ok\n");
        for (const bool handed : {true, false}) {
            SCOPED_TRACE(handed ? "a sheet on the program's device mode"
                                : "a sheet on the printer's default");
            std::vector<std::string> sheet = {"sheet", "document", printer_};
            if (handed)
                sheet.insert(sheet.end(), {"--in", appDevmode});
            sheet.insert(sheet.end(), {"--script", script});
            r = session_.Run(sheet);
            EXPECT_EQ(r.status, 0) << r.both();
            const std::size_t box = r.out.find("message box \"");
            ASSERT_NE(box, std::string::npos) << "the sheet did not tell it\n" << r.out;
            const std::string notice = Notice(r.out, box);
            EXPECT_NE(notice.find(NoticeWords(c.language)), std::string::npos) << notice;
            EXPECT_NE(notice.find(shown), std::string::npos) << notice;
        }
        // A program that shows the sheet again at once on the same device
        // mode, after a first sheet whose every page was up: each sheet
        // names the choice as it opens.
        std::string everyPage;
        for (std::size_t tab = 0; tab < tabs; ++tab)
            everyPage += "select 0x3020 " + std::to_string(tab) + "\n";
        zelp::test::WriteHostFile(script, everyPage + "ok\n");
        constexpr std::size_t kShown = 2;
        std::vector<std::string> again = {"sheet", "document", printer_};
        for (std::size_t n = 0; n < kShown; ++n)
            again.insert(again.end(), {"--in", appDevmode, "--script", script});
        r = session_.Run(again);
        EXPECT_EQ(r.status, 0) << r.both();
        const std::vector<std::string> sheets = zelp::matrix_test::Sections(r.out, "sheet", kShown);
        for (std::size_t n = 0; n < kShown; ++n) {
            SCOPED_TRACE("sheet " + std::to_string(n + 1) + " of a program");
            const std::size_t box = sheets[n].find("message box \"");
            ASSERT_NE(box, std::string::npos) << "the sheet did not tell it\n" << sheets[n];
            EXPECT_NE(Notice(sheets[n], box).find(shown), std::string::npos) << sheets[n];
        }
        if (std::string(unit.toggle).empty())
            continue;
        // A new sheet picks the preset in the Basic page's preset box.
        zelp::test::WriteHostFile(script, "select 0x3020 1\nselect " + presetBox + " " +
                                              keptPreset + "\nok\n");
        r = session_.Run({"sheet", "document", printer_, "--script", script});
        EXPECT_EQ(r.status, 0) << r.both();
        const std::size_t box = r.out.find("message box \"");
        ASSERT_NE(box, std::string::npos) << r.out;
        const std::string notice = Notice(r.out, box);
        EXPECT_NE(notice.find(NoticeWords(c.language)), std::string::npos) << notice;
        EXPECT_NE(notice.find(Caption(unit.toggle, c.language)), std::string::npos) << notice;
        r = session_.Run({"preset", "delete", printer_, "Kept"});
        ASSERT_EQ(r.status, 0) << r.both();
    }
}

INSTANTIATE_TEST_SUITE_P(BothSamples, DroppedChoiceJourney,
                         ::testing::Values(Case{Sample::kMono, Language::kEnglish},
                                           Case{Sample::kMono, Language::kJapanese},
                                           Case{Sample::kColour, Language::kEnglish},
                                           Case{Sample::kColour, Language::kJapanese}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.sample == Sample::kMono ? "Mono"
                                                                                   : "Colour") +
                                    (info.param.language == Language::kEnglish ? "English"
                                                                               : "Japanese");
                         });

} // namespace

} // namespace dropped_choice_journey_test
