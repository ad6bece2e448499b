// Every administrator lock, taken while its setting holds the printer's
// default and while it holds another value, on both samples: a user who is
// no administrator prints by every road an application or a person takes,
// and the job carries what the lock holds.  The cases come from the lock
// table: each lock row's setting (its on/off switch, else the first setting
// it holds that offers choices), its values from the printer's own option
// list, its job lines from the administrator's own jobs with each value,
// and the command-interface keyword from the command table.
//
// Each case checks, for the user: the job's lines of the locked setting are
// the administrator's job's with the locked value; the page is drawn as the
// job's header says (its resolution, colour or grey); 'options' marks every
// other value not allowed and names the lock (text and --json); print,
// devmode and job header --settings name the lock wherever a value asked
// or handed in does not print; the command interface keeps the locked value.
#include "settings/item_ids.h"
#include "settings/lock_table.h"
#include "tests/journeys/print_road.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace lock_matrix_test {

namespace {

using zelp::road_test::JobSeen;
using zelp::road_test::LineKey;
using zelp::road_test::Road;
using zelp::road_test::Sample;
using zelp::test::HostResult;
using zelp::test::TempMachine;

constexpr const char* kUserFolder = "C:\\Users\\Bob\\Documents\\";

// One lock of the table and its setting.
struct LockCase {
    std::string label;   // "duplex", as the lock command names it
    DWORD lockItem = 0;  // its lock bit item
    DWORD probeItem = 0; // the setting the case plays with (0: the default lock's)
    bool holds = true;   // the lock holds the setting for other users
};

// The default lock holds the document defaults a user starts from, not a
// value the user picks for a document: it is played with the paper
// media type, which both samples offer.
constexpr DWORD kDefaultLockProbe = ItemId(SettingItem::zdmMediaType);

std::vector<LockCase> LockTable() {
    std::vector<LockCase> locks{
        {"default", ItemId(SettingItem::zdmLock000InfoBitDefault), kDefaultLockProbe, false}};
    for (const LockRow& row : StgLockRows()) {
        if (row.held.empty())
            continue; // a bit that holds no setting of its own
        LockCase c{row.label, ItemId(row.lockItem), 0, true};
        // The switch a person turns on or off, else the settings held in
        // order: the first that offers choices is found when the case runs.
        c.probeItem = row.switchItem ? ItemId(*row.switchItem) : ItemId(row.held.front());
        locks.push_back(c);
    }
    return locks;
}

struct MatrixCase {
    LockCase lock;
    Sample sample;
    bool takenAtDefault; // taken while the setting holds the printer's default
};

std::string CaseName(const MatrixCase& c) {
    std::string name = c.lock.label;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (c.sample == Sample::kMono ? "_Mono" : "_Colour") +
           (c.takenAtDefault ? "_AtDefault" : "_AtOther");
}

inline std::ostream& operator<<(std::ostream& os, const MatrixCase& c) {
    return os << CaseName(c);
}

std::vector<MatrixCase> Cases() {
    std::vector<MatrixCase> cases;
    for (const LockCase& lock : LockTable())
        for (const Sample sample : {Sample::kMono, Sample::kColour})
            for (const bool atDefault : {true, false})
                cases.push_back({lock, sample, atDefault});
    return cases;
}

// One choice of a setting as options --json lists it.
struct Choice {
    long value = 0;
    std::string keyword;
    bool current = false;
    bool allowed = false;
    std::string needs;
};

struct SettingChoices {
    std::string name;
    std::vector<Choice> choices;
};

// The setting's name and choices from 'options NAME ID --json' (a switch
// lists off and on); empty when the printer offers it no choices.
SettingChoices ChoicesOf(const Road& road, DWORD item) {
    SettingChoices s;
    const HostResult r = road.Run({"options", "{printer}", std::to_string(item), "--json"});
    if (r.status != 0)
        return s;
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("\"name\": \"([^\"]*)\"")))
        s.name = m[1];
    static const std::regex choice(
        "\\{\"value\": (-?[0-9]+), \"keyword\": \"([^\"]*)\".*?\"current\": (true|false), "
        "\"allowed\": (true|false), \"needs\": \"([^\"]*)\"\\}");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), choice);
         it != std::sregex_iterator(); ++it) {
        s.choices.push_back(
            {std::stol((*it)[1]), (*it)[2], (*it)[3] == "true", (*it)[4] == "true", (*it)[5]});
    }
    return s;
}

// The command interface's keyword of an item and the keyword of each of
// its stored values, from the command table.
struct CommandWords {
    std::string keyword;
    std::map<long, std::string> values;
};

CommandWords CommandWordsOf(const std::string& itemName) {
    CommandWords words;
    std::ifstream table(ZELP_SOURCE_DIR "/description/data/command_table.tsv");
    std::string line;
    bool inRecord = false;
    while (std::getline(table, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() < 4)
            continue;
        if (cells[0] == "record") {
            inRecord = cells[2] == itemName && words.keyword.empty();
            if (inRecord)
                words.keyword = cells[1];
        } else if (cells[0] == "value" && inRecord && cells.size() >= 4) {
            words.values[std::stol(cells[3])] = cells[1];
        } else if (cells[0] != "value") {
            inRecord = false;
        }
    }
    return words;
}

// The lines of a job whose keys are in keys, in order.
std::vector<std::string> LinesOf(const JobSeen& job, const std::set<std::string>& keys) {
    std::vector<std::string> lines;
    for (const std::string& line : job.commands)
        if (keys.count(LineKey(line)) != 0)
            lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

class LockMatrix : public ::testing::TestWithParam<MatrixCase> {
  protected:
    // Prints with the arguments after the printer's name; the job and what
    // the print said.
    JobSeen Print(const Road& road, std::vector<std::string> args, HostResult* said = nullptr) {
        return zelp::road_test::PrintAndRead(machine_, road, std::move(args), said);
    }
    void Become(bool administrator) {
        zelp::platform::MachineFacts facts;
        facts.administrator = administrator;
        facts.userName = administrator ? u"User" : u"Bob";
        machine_.SetFacts(facts);
    }
    TempMachine machine_;
};

// The page is drawn as the job's header says: at the resolution of its
// RESOLUTION line, and in colour exactly when RENDERMODE says COLOR.
void CheckDrawing(const JobSeen& job, const std::string& road) {
    SCOPED_TRACE(road);
    std::string resolution;
    bool colour = false;
    for (const std::string& line : job.commands) {
        if (LineKey(line) == "RESOLUTION")
            resolution = line.substr(line.find('=') + 1);
        if (line == "@PJL SET RENDERMODE=COLOR")
            colour = true;
    }
    ASSERT_FALSE(resolution.empty());
    ASSERT_FALSE(job.pageStarts.empty());
    for (const std::string& start : job.pageStarts)
        EXPECT_NE(start.find(resolution + "x" + resolution + " dpi"), std::string::npos)
            << start << " in a job at " << resolution;
    const bool greyImage = job.bytes.size() > 0 && [&] {
        const auto* data = reinterpret_cast<const std::uint8_t*>(job.bytes.data());
        const auto listing = zelp::jobdecode::JobDecodeStream(data, job.bytes.size());
        for (const auto& item : listing.items)
            if (item.text.find("image ") != std::string::npos &&
                item.text.find(" grey") != std::string::npos)
                return true;
        return false;
    }();
    EXPECT_EQ(greyImage, !colour) << "the page's image is drawn "
                                  << (greyImage ? "in grey" : "in colour")
                                  << " in a job whose header says "
                                  << (colour ? "COLOR" : "not COLOR");
}

TEST_P(LockMatrix, AnotherUserPrintsWhatTheLockHolds) {
    const MatrixCase& c = GetParam();
    const Road road(machine_, c.sample);
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine_.root(), &why)) << why;
    const char* dir = c.sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
    HostResult r =
        road.Run({"printer", "add", zelp::road_test::PrinterName(c.sample), "--driver-dir",
                  std::string(ZELP_SOURCE_DIR) + dir, "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();

    // The setting and two of its values the printer allows now: its
    // default and another.
    SettingChoices setting;
    DWORD item = c.lock.probeItem;
    for (; item != 0; item = 0) {
        setting = ChoicesOf(road, item);
        if (std::count_if(setting.choices.begin(), setting.choices.end(),
                          [](const Choice& ch) { return ch.allowed; }) >= 2)
            break;
    }
    if (c.lock.lockItem == ItemId(SettingItem::zdmLock000InfoBitResolution) &&
        setting.choices.size() < 2) {
        item = ItemId(SettingItem::zdmDstResolutionW); // held by the resolution lock
        setting = ChoicesOf(road, item);
    }
    const auto current = std::find_if(setting.choices.begin(), setting.choices.end(),
                                      [](const Choice& ch) { return ch.current; });
    const auto other = std::find_if(setting.choices.begin(), setting.choices.end(),
                                    [](const Choice& ch) { return !ch.current && ch.allowed; });
    if (current == setting.choices.end() || other == setting.choices.end())
        GTEST_SKIP() << "the printer offers one value of " << setting.name << " (item "
                     << c.lock.probeItem << "): nothing for the " << c.lock.label
                     << " lock to hold back";
    const auto word = [](const Choice& ch) {
        return ch.keyword.empty() ? std::to_string(ch.value) : ch.keyword;
    };
    const Choice locked = c.takenAtDefault ? *current : *other;
    const Choice asked = c.takenAtDefault ? *other : *current;
    const std::string set = setting.name + "=" + word(asked);
    SCOPED_TRACE(setting.name + " locked at " + word(locked) + ", asked " + word(asked));

    // The administrator's own jobs with each value: the lines that differ
    // are the setting's.
    const JobSeen lockedJob = Print(road, {"--set", setting.name + "=" + word(locked)});
    const JobSeen askedJob = Print(road, {"--set", set});
    std::set<std::string> keys;
    for (const std::string& line : lockedJob.commands)
        if (std::find(askedJob.commands.begin(), askedJob.commands.end(), line) ==
            askedJob.commands.end())
            keys.insert(LineKey(line));
    for (const std::string& line : askedJob.commands)
        if (std::find(lockedJob.commands.begin(), lockedJob.commands.end(), line) ==
            lockedJob.commands.end())
            keys.insert(LineKey(line));
    ASSERT_FALSE(keys.empty()) << set << " prints as " << word(locked) << " does";
    // A held job names the user who prints it: the administrator's job
    // names "User", the other user's "Bob".
    std::vector<std::string> lockedLines = LinesOf(lockedJob, keys);
    for (std::string& line : lockedLines)
        if (const std::size_t at = line.find("\"User\""); at != std::string::npos)
            line.replace(at, 6, "\"Bob\"");

    // What the user is handed: a device mode, a preset and the sheet's
    // script, made by the administrator with the other value before the
    // lock is taken.
    ASSERT_EQ(road.Run({"devmode", "{printer}", "--set", set, "--out", "{root}/c/hand.dm"}).status,
              0);
    ASSERT_EQ(road.Run({"devmode", "{printer}", "--set", set}).status, 0);
    r = road.Run({"preset", "save", "{printer}", "Other"});
    ASSERT_EQ(r.status, 0) << r.both();
    zelp::test::WriteHostFile(machine_.root() + "/c/ok.txt", "ok\n");
    r = road.Run({"devmode", "{printer}", "--set", setting.name + "=" + word(locked)});
    ASSERT_EQ(r.status, 0) << r.both();
    // Whether the device mode prints the other value at all, lock or not:
    // where it does, a lock that holds it back is told.
    const bool handedPrints =
        LinesOf(Print(road, {"--devmode", "C:\\hand.dm"}), keys) == LinesOf(askedJob, keys);
    // The same of the preset.
    const bool presetPrints =
        LinesOf(Print(road, {"--preset", "Other"}), keys) == LinesOf(askedJob, keys);
    r = road.Run({"lock", "{printer}", c.lock.label, "on"});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::string title = "the " + c.lock.label + " lock";
    const std::string lockText = "locked by the administrator: " + title;

    Become(false);
    // The roads the user prints by; a road that makes a device mode first
    // hands it to the print.
    struct PrintRoad {
        const char* name;
        std::vector<std::vector<std::string>> before; // commands that make the device mode
        std::vector<std::string> print;
        bool handsTheOtherValue; // what the road hands the job still asks the other value
    };
    const std::string sheetOut = std::string(kUserFolder) + "sheet.dm";
    const std::string apiOut = std::string(kUserFolder) + "api.dm";
    const PrintRoad roads[] = {
        {"plain print", {}, {}, false},
        {"print --set", {}, {"--set", set}, true},
        {"a handed-in device mode", {}, {"--devmode", "C:\\hand.dm"}, handedPrints},
        {"the document sheet",
         {{"sheet", "document", "{printer}", "--in", "C:\\hand.dm", "--script", "C:\\ok.txt",
           "--out", sheetOut}},
         {"--devmode", sheetOut},
         false},
        {"a preset", {}, {"--preset", "Other"}, presetPrints},
        {"the settings interface",
         {{"api", "devmode", "{printer}", "--merge", "C:\\hand.dm", "--out", apiOut}},
         {"--devmode", apiOut},
         false},
    };
    for (const PrintRoad& p : roads) {
        SCOPED_TRACE(p.name);
        for (const std::vector<std::string>& step : p.before) {
            r = road.Run(step);
            ASSERT_EQ(r.status, 0) << r.both();
        }
        HostResult said;
        const JobSeen job = Print(road, p.print, &said);
        const std::vector<std::string> lines = LinesOf(job, keys);
        if (c.lock.holds) {
            EXPECT_EQ(lines, lockedLines) << "printed:\n"
                                          << Joined(lines) << "the lock holds:\n"
                                          << Joined(lockedLines) << said.both();
            if (p.handsTheOtherValue) {
                EXPECT_NE(said.err.find(lockText), std::string::npos)
                    << "the print names no lock: " << said.both();
            }
        } else {
            EXPECT_EQ(said.err.find("locked by the administrator"), std::string::npos)
                << said.both();
        }
        EXPECT_EQ(said.err.find("the printer's rules do not keep it"), std::string::npos)
            << said.both();
        CheckDrawing(job, p.name);
    }

    // What the user is told.
    const SettingChoices seen = ChoicesOf(road, item);
    r = road.Run({"options", "{printer}", std::to_string(item)});
    for (const Choice& ch : seen.choices) {
        SCOPED_TRACE("options: " + word(ch));
        if (!c.lock.holds || ch.value == locked.value) {
            EXPECT_EQ(ch.needs.find("locked"), std::string::npos) << ch.needs;
            continue;
        }
        EXPECT_FALSE(ch.allowed);
        EXPECT_NE(ch.needs.find(lockText), std::string::npos) << ch.needs;
        EXPECT_NE(r.out.find(word(ch)), std::string::npos) << r.out;
    }
    if (c.lock.holds) {
        EXPECT_NE(r.out.find("(not allowed now: " + lockText), std::string::npos) << r.out;
    }
    r = road.Run({"devmode", "{printer}", "--set", set});
    if (c.lock.holds) {
        EXPECT_EQ(r.status, 1) << r.both();
        EXPECT_NE(r.err.find("is locked by the administrator: " + title), std::string::npos)
            << r.both();
    }
    r = road.Run({"devmode", "{printer}", "--merge", "C:\\hand.dm"});
    EXPECT_EQ(r.status, 0) << r.both();
    if (c.lock.holds && handedPrints) {
        EXPECT_NE(r.err.find(lockText), std::string::npos) << r.both();
    }
    r = road.Run({"job", "header", "{printer}", "--settings", "--devmode", "C:\\hand.dm"});
    EXPECT_EQ(r.status, 0) << r.both();
    if (c.lock.holds) {
        if (handedPrints) {
            EXPECT_NE(r.err.find(lockText), std::string::npos) << r.both();
        }
        for (const std::string& line : lockedLines)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }

    // The command interface: an outside program's update to the other
    // value keeps the locked one, and only it is allowed.
    const CommandWords words = CommandWordsOf(setting.name);
    if (!c.lock.holds || words.keyword.empty() || words.values.count(asked.value) == 0 ||
        words.values.count(locked.value) == 0)
        return; // no command names the setting or its values
    SCOPED_TRACE("the command interface");
    // The base the program starts from names the setting at its locked
    // value, with the lines every base names.
    std::vector<std::pair<std::string, std::string>> base = {
        {"APLPAGESIZE", "A4"}, {"APLPAGELAYOUT", "PORTRAIT"}, {"PAPER", "A4"}, {"TRAY", "AUTO"}};
    const auto named = std::find_if(base.begin(), base.end(),
                                    [&](const auto& line) { return line.first == words.keyword; });
    if (named == base.end())
        base.push_back({words.keyword, words.values.at(locked.value)});
    else
        named->second = words.values.at(locked.value);
    std::string baseText;
    for (const auto& [key, value] : base)
        baseText += "@PJL SET " + key + " = " + value + " \r\n";
    zelp::test::WriteHostFile(machine_.root() + "/c/base.txt", baseText);
    const std::string lockedLine =
        "@PJL SET " + words.keyword + " = " + words.values.at(locked.value) + " ";
    r = road.Run({"exc", "base", "{printer}", "C:\\base.txt", "--update",
                  "@PJL SET " + words.keyword + " = " + words.values.at(asked.value), "--values",
                  words.keyword});
    const std::size_t baseAt = r.out.find("\nbase:\n");
    ASSERT_NE(baseAt, std::string::npos) << r.both();
    EXPECT_NE(r.out.find(lockedLine, baseAt), std::string::npos) << r.both();
    EXPECT_NE(r.out.find("allowed " + words.keyword + ": " + words.values.at(locked.value) + "\n"),
              std::string::npos)
        << r.both();
}

INSTANTIATE_TEST_SUITE_P(Locks, LockMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             return CaseName(info.param);
                         });

} // namespace

} // namespace lock_matrix_test
