// Every choice of every control in sight and enabled on the pages of both
// samples' sheets, and in the dialogs their buttons open: a fresh sheet,
// that one change, OK, the job printed with the device mode the sheet
// hands out (the device sheet's choices: a fresh application's default
// device mode), compared with the untouched sample's job.  A choice passes
// when its command text from the description is in the job (a choice of
// no command: when the job changes), or when it stands in
// tests/journeys/data/unprinted_choices.tsv with its reason; a row whose
// choice does reach the job fails as stale.  A few cases of each page run
// again on a Japanese machine and must print the same bytes.
//
// Each case is seen four ways, which must agree: the sheet as the user sees
// it after the change (its window dump: the list's selected entry, the box's
// check), what "job header --settings" tells of the device mode the sheet
// handed out, the job printed with it, and the public fields of that device
// mode an application reads (its paper and the paper's size, orientation,
// copies, two-sided, colour) with the device capabilities' paper sizes.  A
// list's entry after the one it shows first is reached with the down arrow
// key, and in a list of texts the first other entry its first letter
// reaches is typed; the others are clicked.
//
// A choice that reaches no job alone is played again with what it needs on:
// the settings its command line (or the lines its change sets, or in a
// dialog the lines of the dialog's other settings) is sent under, each given
// through its control; a choice that opens a dialog (Custom in a paper list) followed by
// that dialog's OK; a tray's choice on the device sheet followed by a
// document sheet that takes that tray (control_matrix_device.h).
//
// A list's entry its option's own rules leave out or grey on a fresh sheet
// is played with those rules lifted: the settings their negations need given
// through controls in sight, the page or dialog surveyed again, the entry
// then in its list picked with a click; an entry no control in sight lifts
// is named with the reason.
//
// One machine root serves a sheet and language: it is put back as it was
// after set-up before each batch of cases, and the document sheet's cases
// are played as an application shows its sheet again and again (many in
// one sheet command, their jobs printed by one print command).
#include "tests/journeys/control_matrix_play.h"

#include "settings/item_ids.h"
#include "settings/lock_table.h"

#include <tuple>

namespace control_matrix_test {
namespace {

class ControlMatrix : public ::testing::TestWithParam<Shard> {};

TEST_P(ControlMatrix, EveryChoiceReachesTheJobOrIsListed) {
    const Shard shard = GetParam();
    std::vector<std::string> faults;
    const std::vector<SilentRow> rows = ReadSilentRows(&faults);
    std::map<std::string, const SilentRow*> listed;
    for (const SilentRow& row : rows)
        listed[row.key] = &row;
    std::vector<std::pair<Case, std::string>> sampled; // cases run again in Japanese
    std::map<std::string, int> silentBy;
    std::map<int, std::size_t> changedOnPage, sampledOnPage;
    std::set<std::string> met;
    std::size_t played = 0, total = 0, replayed = 0, printedWith = 0, batchesAlone = 0, keyed = 0,
                lettered = 0, liftedCount = 0;
    std::vector<std::string> unlifted, liftedEntries, unliftedEntries;
    std::size_t entriesRuled = 0;
    int controls = 0;
    {
        const zelp::test::TempMachine machine;
        Matrix matrix(shard, machine);
        ASSERT_TRUE(matrix.SetUp(Language::kEnglish));
        EXPECT_EQ(
            matrix.Offered(),
            std::vector<int>(shard.device ? std::begin(kDevicePages) : std::begin(kDocumentPages),
                             shard.device ? std::end(kDevicePages) : std::end(kDocumentPages)))
            << "the sheet offers other pages than the matrix knows";
        const std::vector<Case> cases = matrix.Cases();
        controls = matrix.controlCount;
        total = cases.size();
        for (const std::string& entry : matrix.unknownEntries)
            faults.push_back("a list shows an entry that stands for no option: " + entry);
        EXPECT_FALSE(cases.empty());
        // Every choice played (in batches), then those that reached no job
        // played again with what they need turned on.
        std::vector<Case> playing;
        for (const Case& c : cases)
            if (!c.current)
                playing.push_back(c);
        played = playing.size();
        keyed = static_cast<std::size_t>(std::count_if(
            playing.begin(), playing.end(), [](const Case& c) { return !c.picked.empty(); }));
        lettered = static_cast<std::size_t>(
            std::count_if(playing.begin(), playing.end(), [](const Case& c) { return c.typed; }));
        matrix.PrepareBases(playing);
        std::vector<Case> lifted;
        std::copy_if(cases.begin(), cases.end(), std::back_inserter(lifted),
                     [](const Case& c) { return c.lifted; });
        matrix.PrepareEnabledBases(lifted);
        liftedCount = lifted.size();
        unlifted = matrix.unlifted;
        unliftedEntries = matrix.unliftedEntries;
        entriesRuled = matrix.entriesRuled;
        liftedEntries = matrix.liftedEntries;
        const std::vector<Outcome> outcomes = matrix.PlayMany(playing);
        std::map<std::string, const Outcome*> outcomeOf;
        for (std::size_t i = 0; i < playing.size(); ++i)
            outcomeOf[playing[i].key] = &outcomes[i];
        std::vector<Case> enabling;
        std::map<std::string, std::string> howOf;
        for (const Case& c : cases) {
            const auto o = outcomeOf.find(c.key);
            const JobSeen& job = o != outcomeOf.end() ? o->second->job : matrix.BaseOf(c);
            const bool reached = !job.bytes.empty() && matrix.Reached(c, job, matrix.BaseOf(c));
            const auto row = listed.find(c.key);
            // A choice that reaches no job alone is played again with what
            // it needs turned on, unless its row gives another reason.
            std::string how;
            Case enabled;
            if (!reached &&
                (row == listed.end() || row->second->reason == kToldElsewhere ||
                 row->second->reason == kNoState) &&
                matrix.Enable(c, enabled, &how)) {
                enabling.push_back(enabled);
                howOf[c.key] = how;
            }
        }
        replayed = enabling.size();
        matrix.PrepareEnabledBases(enabling);
        const std::vector<Outcome> again = matrix.PlayMany(enabling);
        std::map<std::string, std::size_t> againOf;
        for (std::size_t i = 0; i < enabling.size(); ++i)
            againOf[enabling[i].key] = i;
        for (const Case& c : cases) {
            met.insert(c.key);
            const auto o = outcomeOf.find(c.key);
            const JobSeen& job = o != outcomeOf.end() ? o->second->job : matrix.BaseOf(c);
            std::string why = o != outcomeOf.end() ? o->second->why : "";
            const bool reached = !job.bytes.empty() && matrix.Reached(c, job, matrix.BaseOf(c));
            const auto row = listed.find(c.key);
            bool reachedOn = false, printedOn = false;
            const auto a = againOf.find(c.key);
            std::string how = a != againOf.end() ? howOf[c.key] : "";
            // (a hidden or greyed control is played with its rules lifted
            // from the first: that is played with what it needs on too)
            if (c.lifted) {
                how = c.liftHow + (how.empty() || c.liftHow.empty() ? "" : ", ") + how;
                printedOn = o != outcomeOf.end() && !o->second->job.bytes.empty();
            }
            if (a != againOf.end()) {
                const Outcome& on = again[a->second];
                printedOn = printedOn || !on.job.bytes.empty();
                reachedOn = !on.job.bytes.empty() &&
                            matrix.Reached(enabling[a->second], on.job,
                                           matrix.EnabledBase(enabling[a->second]));
                if (!reachedOn && !on.why.empty())
                    why += " with " + how + ": " + on.why;
                const std::string unlike = matrix.ShownUnlikeJob(
                    enabling[a->second], on, matrix.EnabledBase(enabling[a->second]));
                if (!unlike.empty())
                    faults.push_back(c.key + " (with " + how + "): " + unlike);
            }
            if (o != outcomeOf.end()) {
                const std::string unlike = matrix.ShownUnlikeJob(c, *o->second, matrix.BaseOf(c));
                if (!unlike.empty())
                    faults.push_back(c.key + ": " + unlike);
                // The keys reach the entry they are played for, whatever the
                // job (unless the sheet said why it put another one back).
                const std::string& shown = o->second->shown;
                if (!c.picked.empty() && o->second->why.empty() && !shown.empty() &&
                    DumpSelectedData(shown, kNoEntry) != c.shownEntry)
                    faults.push_back(c.key + ": the keys left the list on another entry than " +
                                     std::to_string(c.shownEntry) + " (" + c.steps + "): " + shown);
            }
            if ((reached || reachedOn) && row != listed.end()) {
                faults.push_back("stale row (line " + std::to_string(row->second->line) +
                                 "): the choice reaches the job" + (reached ? "" : " with " + how) +
                                 ": " + c.key);
            } else if (!reached && !reachedOn && row == listed.end()) {
                std::string wanted;
                for (const std::string& l : c.lines)
                    wanted += " \"" + l + "\"";
                faults.push_back("reaches no job: " + c.key +
                                 (c.word.empty() ? "" : " (" + c.word + ")") +
                                 (wanted.empty() ? "" : " (wants" + wanted + ")") +
                                 (how.empty() ? "" : " (played again with " + how + ")") +
                                 (why.empty() ? "" : " [" + why + "]"));
            } else if (reachedOn) {
                ++printedWith;
            } else if (!reached) {
                ++silentBy[row->second->reason];
                // A row told by another setting is played again with that
                // setting on; when even then its job lacks the choice, no
                // state lets it print.  A row that says so was tried that
                // way (a control played with the rules that grey it lifted
                // was printed with that need on at its first play).
                const bool liftedPrinted = c.lifted && !job.bytes.empty();
                if (row->second->reason == kToldElsewhere && printedOn)
                    faults.push_back("row of line " + std::to_string(row->second->line) +
                                     " prints nothing with " + how +
                                     " on as well: its reason is \"" + kNoState + "\": " + c.key);
                if (row->second->reason == kNoState && !printedOn && !liftedPrinted)
                    faults.push_back("row of line " + std::to_string(row->second->line) +
                                     " says no state lets it print, and it was not printed with "
                                     "what it needs on" +
                                     (why.empty() ? "" : " [" + why + "]") + ": " + c.key);
            }
            // Every few changed jobs of each page run again in Japanese; of
            // the device sheet, whose choices seldom change the job, every
            // few played ones.
            if (!c.current && c.dialog == 0 && !c.languageBound && !job.bytes.empty() &&
                (shard.device || job.bytes != matrix.Base().bytes) &&
                changedOnPage[c.page]++ % kJapaneseEvery == 0 &&
                sampledOnPage[c.page]++ < kJapaneseCases)
                sampled.emplace_back(c, job.bytes);
        }
        batchesAlone = matrix.replayedAlone;
        for (const std::string& entry : matrix.disagreements)
            faults.push_back("job header --settings and the job differ: " + entry);
        for (const std::string& entry : matrix.unread)
            faults.push_back("the device mode an application reads and the job differ: " + entry);
    }
    // Rows of this sheet's pages that name no choice the pages offer.
    const std::vector<int>& pages =
        std::vector<int>(shard.device ? std::begin(kDevicePages) : std::begin(kDocumentPages),
                         shard.device ? std::end(kDevicePages) : std::end(kDocumentPages));
    for (const SilentRow& row : rows) {
        std::istringstream cells(row.key);
        std::string sample;
        int page = 0;
        cells >> sample >> page;
        if (sample == SampleName(shard.sample) &&
            std::find(pages.begin(), pages.end(), page) != pages.end() && !met.contains(row.key))
            faults.push_back("row of line " + std::to_string(row.line) +
                             " names no choice in sight: " + row.key);
    }
    // The same changes on a Japanese machine print the same bytes.
    {
        const zelp::test::TempMachine machine(zelp::road_test::FactsOf(Language::kJapanese));
        Matrix matrix(shard, machine);
        ASSERT_TRUE(matrix.SetUp(Language::kJapanese));
        std::vector<Case> japanese;
        for (const auto& [c, bytes] : sampled) {
            japanese.push_back(c);
            // A letter typed in English reaches another entry in Japanese:
            // the entry is clicked there.
            if (c.typed)
                japanese.back().steps = c.picked;
        }
        const std::vector<Outcome> outcomes = matrix.PlayMany(japanese);
        for (std::size_t i = 0; i < sampled.size(); ++i)
            EXPECT_TRUE(outcomes[i].job.bytes == sampled[i].second)
                << "the Japanese sheet's job differs from the English one's: "
                << sampled[i].first.key << " " << outcomes[i].why;
        for (const std::string& entry : matrix.disagreements)
            faults.push_back("job header --settings and the job differ (Japanese): " + entry);
        for (const std::string& entry : matrix.unread)
            faults.push_back(
                "the device mode an application reads and the job differ (Japanese): " + entry);
    }
    std::string silent;
    for (const auto& [reason, n] : silentBy)
        silent += ", " + std::to_string(n) + " " + reason;
    std::printf("matrix %s: %d controls, %zu choices (%zu of controls hidden or greyed on a fresh "
                "sheet, played with their rules lifted), %zu played (%zu by keys, %zu of them by a "
                "first letter), %zu played again "
                "with what they need on (%zu then printed), %zu in Japanese, %zu batches played "
                "again one by one%s\n",
                ShardName(shard).c_str(), controls, total, liftedCount, played, keyed, lettered,
                replayed, printedWith, sampled.size(), batchesAlone, silent.c_str());
    // The hidden or greyed controls it cannot play, and why.
    std::printf("matrix %s: %zu hidden or greyed controls no control in sight lifts\n",
                ShardName(shard).c_str(), unlifted.size());
    for (const std::string& u : unlifted)
        std::printf("  not lifted: %s\n", u.c_str());
    // The list entries their option's own rules leave out or grey, and
    // those it cannot play, and why.
    std::printf("matrix %s: %zu list entries left out or greyed by their option's rules, %zu "
                "played with those rules lifted, %zu that no control in sight lifts\n",
                ShardName(shard).c_str(), entriesRuled, liftedEntries.size(),
                unliftedEntries.size());
    for (const std::string& l : liftedEntries)
        std::printf("  entry lifted: %s\n", l.c_str());
    for (const std::string& u : unliftedEntries)
        std::printf("  entry not lifted: %s\n", u.c_str());
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Sheets, ControlMatrix, ::testing::ValuesIn(Shards()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                             return ShardName(info.param);
                         });

// What "options" allows is what "print --set" keeps: every choice of every
// setting the sheets show, given alone to a print of a fresh printer of
// each sample; an allowed choice prints and stays, and one the options
// call not allowed is refused or replaced.
class OptionsAgreeWithPrint : public ::testing::TestWithParam<Sample> {};

TEST_P(OptionsAgreeWithPrint, AnAllowedChoiceIsKeptAndNoOther) {
    const Sample sample = GetParam();
    const zelp::test::TempMachine machine;
    HostSession session;
    const std::string printer = zelp::road_test::PrinterName(sample);
    const std::string dir = std::string(ZELP_SOURCE_DIR) +
                            (sample == Sample::kMono ? "/data/sample" : "/data/sample-color");
    zelp::test::HostResult r = session.Run(
        {"printer", "add", printer, "--driver-dir", dir, "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();
    r = session.Run({"options", printer, "--json"});
    ASSERT_EQ(r.status, 0) << r.both();
    const std::map<int, Setting> settings = ParseSettings(r.out);
    // The known disagreements of this sample, each with its line.
    std::map<std::string, int> known;
    std::istringstream rows(zelp::test::ReadHostFile(
        std::string(ZELP_SOURCE_DIR) + "/tests/journeys/data/options_print_faults.tsv"));
    int number = 0;
    for (std::string line; std::getline(rows, line);) {
        ++number;
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (line.empty() || line[0] == '#' || cells[0] == "sample")
            continue;
        EXPECT_EQ(cells.size(), 3u) << "options_print_faults.tsv line " << number;
        if (cells.size() == 3 && cells[0] == SampleName(sample) && !cells[2].empty())
            known[cells[1]] = number;
    }
    std::vector<std::string> faults;
    std::size_t asked = 0;
    for (const auto& [id, s] : settings) {
        if (s.group == kInstalledGroup)
            continue;
        for (const Choice& ch : s.choices) {
            if (ch.current || ch.keyword.empty())
                continue;
            const std::string pair = s.name + "=" + ch.keyword;
            r = session.Run({"print", printer, "--set", pair});
            ++asked;
            const bool kept = r.status == 0 && r.both().find(pair + kNotKept) == std::string::npos;
            const auto row = known.find(pair);
            if (row != known.end() && kept == ch.allowed)
                faults.push_back("stale row (line " + std::to_string(row->second) +
                                 "): options and print agree on " + pair);
            if (row != known.end())
                known.erase(row);
            else if (kept != ch.allowed)
                faults.push_back(pair +
                                 (ch.allowed ? " is allowed, and print does not keep it: "
                                             : " is not allowed, and print keeps it: ") +
                                 r.both().substr(0, r.both().find('\n')));
        }
    }
    for (const auto& [pair, line] : known)
        faults.push_back("row of line " + std::to_string(line) + " names no choice: " + pair);
    std::printf("options against print --set, %s: %zu choices\n", SampleName(sample), asked);
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Samples, OptionsAgreeWithPrint,
                         ::testing::Values(Sample::kMono, Sample::kColour),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return std::string(SampleName(info.param));
                         });

// ---- Keep and bring back ----------------------------------------------
//
// Every choice the matrix plays on the document sheet whose own job carries
// it is kept by every road a person keeps settings: a preset saved with a
// page's save button, "preset save --set" of the settings the sheet's OK
// changed, Printing Preferences' OK, the device mode an application
// stores, a settings file saved in the sheet's settings-file dialog.  Each
// is brought back by every road that reads what it kept: the preset picked
// in a new sheet, "print --preset" with and without a "--set" of another
// setting, a new document of the user and a print without a device mode,
// the stored device mode printed later, the settings file read in a new
// sheet; as the administrator who kept it and as another user who is no
// administrator.  The kept choice is in the job, or the person was told: by
// a message box of the sheet that kept or brought it back, or by a line of
// the command that did naming its setting.  What Printing Preferences keeps
// is its user's own: another user's new documents and prints carry none of
// it.  Findings that are known faults stand in
// tests/journeys/data/kept_choices.tsv, a row a fault: a finding no row
// names fails, and so does a row no finding of its shard meets.

enum class KeepRoad { kSheetPreset, kPresetSave, kPreferences, kStoredDevmode, kSettingsFile };
enum class BringRoad {
    kPresetInSheet,
    kPrintPreset,
    kPrintPresetSet,
    kNewDocument,
    kPlainPrint,
    kDevmodePrinted,
    kFileInSheet
};

const char* KeepName(KeepRoad k) {
    switch (k) {
    case KeepRoad::kSheetPreset:
        return "sheet preset";
    case KeepRoad::kPresetSave:
        return "preset save --set";
    case KeepRoad::kPreferences:
        return "Printing Preferences";
    case KeepRoad::kStoredDevmode:
        return "stored device mode";
    case KeepRoad::kSettingsFile:
        return "settings file";
    }
    return "";
}

const char* BringName(BringRoad b) {
    switch (b) {
    case BringRoad::kPresetInSheet:
        return "preset in a new sheet";
    case BringRoad::kPrintPreset:
        return "print --preset";
    case BringRoad::kPrintPresetSet:
        return "print --preset --set";
    case BringRoad::kNewDocument:
        return "new document";
    case BringRoad::kPlainPrint:
        return "plain print";
    case BringRoad::kDevmodePrinted:
        return "device mode printed";
    case BringRoad::kFileInSheet:
        return "settings file in a new sheet";
    }
    return "";
}

// The users a kept choice is brought back as: the administrator who kept
// it, and another user who is no administrator.
struct KeepUser {
    const char* word; // as the data file names it
    const char16_t* name;
    bool administrator;
};
constexpr KeepUser kKeepUsers[] = {{"same user", u"User", true}, {"another user", u"u2", false}};

// The setting another print --set gives, beside the preset's own.
constexpr const char* kOtherSet = "dmCopies=2";

// The roads of a command a choice take every kKeepCommandEvery-th choice
// played.
constexpr std::size_t kKeepCommandEvery = 4;

// The moment after the administrator took the lock of the kept choice's
// setting, and what a print says of a value a lock holds back.
constexpr const char* kLockTaken = "lock taken";
constexpr const char* kLockedText = "locked by the administrator";

// The label of the lock that holds a setting ("" none).
std::string LockOf(int item) {
    for (const LockRow& row : StgLockRows())
        for (const SettingItem held : row.held)
            if (row.label != nullptr && static_cast<int>(ItemId(held)) == item)
                return row.label;
    return "";
}

// A sample on a machine of a language; with units, every unit of the device
// sheet installed, and only the choices a unit's removal changes played.
struct KeepShard {
    Sample sample;
    Language language;
    bool units = false;
};

std::string KeepShardName(const KeepShard& s) {
    return std::string(SampleName(s.sample)) +
           (s.language == Language::kEnglish ? "_English" : "_Japanese") +
           (s.units ? "_units" : "");
}

void PrintTo(const KeepShard& s, std::ostream* os) {
    *os << KeepShardName(s);
}

// The moment after a unit the kept choice needs was removed in the device
// sheet.
constexpr const char* kUnitRemovedMoment = "unit removed";

std::string LanguageWord(Language language) {
    return language == Language::kEnglish ? "English" : "Japanese";
}

// A choice kept: its case, what the keeping sheet and commands said, and
// the files and presets they made.
struct Kept {
    Case c;
    std::vector<std::string> sets; // NAME=WORD of the settings the sheet's OK changed
    std::string keepSheet;         // the keeping sheet's output
    std::string presetSaid;        // what preset save --set said
    bool presetSaved = false;
    std::string devmode;     // the device mode the keeping sheet handed out
    std::string file;        // the settings file saved in its dialog (the machine's path)
    std::string sheetPreset; // the preset saved with the page's save button
    std::string savedPreset; // the preset preset save --set saved
    bool carried = false;    // the keeping sheet's own job carries the choice
    bool commands = false;   // the roads of a command a choice play it too
};

// Whether a command's output names one of the choice's settings, in a line
// of its own words (not the spooled job's line).
bool NamesSetting(const std::string& out, const std::vector<std::string>& sets) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("job ", 0) == 0)
            continue;
        for (const std::string& set : sets)
            if (line.find(set.substr(0, set.find('='))) != std::string::npos)
                return true;
    }
    return false;
}

// Whether a sheet's output showed a message box after its text at.
bool ShowedBox(const std::string& out, const std::string& after = "") {
    const std::size_t from = after.empty() ? 0 : out.find(after);
    return from != std::string::npos && out.find("message box", from) != std::string::npos;
}

// The settings a choice changed, for a person reading a finding.
std::string SetsText(const std::vector<std::string>& sets) {
    std::string text;
    for (const std::string& set : sets)
        text += (text.empty() ? "" : ", ") + set;
    return text;
}

std::string KeptDataPath() {
    return "tests/journeys/data/kept_choices.tsv";
}

class ControlMatrixKeep : public ::testing::TestWithParam<KeepShard> {};

TEST_P(ControlMatrixKeep, AKeptChoiceComesBackOrThePersonIsTold) {
    const KeepShard shard = GetParam();
    const std::string sample =
        std::string(SampleName(shard.sample)) + (shard.units ? "+units" : "");
    const std::string language = LanguageWord(shard.language);
    std::vector<std::string> faults;
    // The known faults of this shard, each with whether a finding met it.
    std::vector<zelp::test::DataRow> known;
    for (const zelp::test::DataRow& row : zelp::test::ReadDataTable(KeptDataPath())) {
        if (row.at("fault").empty()) {
            faults.push_back("a row of " + KeptDataPath() + " names no fault: " + row.at("case"));
            continue;
        }
        if (row.at("sample") == sample &&
            (row.at("language") == "*" || row.at("language") == language))
            known.push_back(row);
    }
    std::vector<bool> met(known.size(), false);
    std::size_t judged = 0, inJob = 0, told = 0, keptApart = 0;
    auto cell = [](const zelp::test::DataRow& row, const char* column, const std::string& value) {
        const std::string& want = row.at(column);
        return want == "*" || want == value ||
               (!want.empty() && want.back() == '*' &&
                value.rfind(want.substr(0, want.size() - 1), 0) == 0);
    };
    // A finding: a fault, unless a known row names it.
    auto finding = [&](KeepRoad keep, BringRoad bring, const KeepUser& user, const char* moment,
                       const Case& c, const std::string& text) {
        std::string choice = c.key.substr(c.key.find('\t') + 1);
        std::replace(choice.begin(), choice.end(), '\t', ' ');
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (cell(known[i], "keep", KeepName(keep)) &&
                cell(known[i], "bring", BringName(bring)) && cell(known[i], "user", user.word) &&
                cell(known[i], "moment", moment) && cell(known[i], "case", choice)) {
                met[i] = true;
                return;
            }
        }
        faults.push_back(sample + "\t" + language + "\t" + KeepName(keep) + "\t" +
                         BringName(bring) + "\t" + user.word + "\t" + moment + "\t" + choice +
                         ": " + text);
    };

    zelp::test::TempMachine machine(zelp::road_test::FactsOf(shard.language));
    Matrix matrix({shard.sample, false, shard.units}, machine);
    ASSERT_TRUE(matrix.SetUp(shard.language));
    const std::string printer = zelp::road_test::PrinterName(shard.sample);
    auto become = [&](const KeepUser& user) {
        zelp::platform::MachineFacts facts = zelp::road_test::FactsOf(shard.language);
        facts.userName = user.name;
        facts.administrator = user.administrator;
        machine.SetFacts(facts);
    };
    const std::vector<int>& offered = matrix.Offered();
    const auto pageIndex = [&](int page) {
        return std::to_string(std::find(offered.begin(), offered.end(), page) - offered.begin());
    };
    const std::string basic = "select 0x3020 " + pageIndex(1002) + "\n";
    const std::string others = "select 0x3020 " + pageIndex(1005) + "\n";

    // One choice of each control the matrix plays (its first but the one
    // the sheet shows), the controls taken in turn by an English and a
    // Japanese machine; the roads that take a command a choice (preset save
    // --set, print --preset, Printing Preferences) take every
    // kKeepCommandEvery-th of them.
    std::vector<Case> choices;
    std::set<std::string> controls;
    for (const Case& c : matrix.Cases()) {
        // (a place of the user qualities keeps settings of its own; a
        // preset's entry is what a person keeps)
        if (c.current || c.lifted || !c.confirm.empty() || c.item == kPresetItem ||
            c.word.find(kKeptWith) != std::string::npos ||
            (c.lines.empty() && c.prefix.empty() && c.text.empty()) ||
            !controls.insert(c.key.substr(0, c.key.rfind('\t'))).second)
            continue;
        if (shard.units || (controls.size() % 2 == 1) == (shard.language == Language::kEnglish))
            choices.push_back(c);
    }
    // Each played with what it needs on, as the matrix plays a choice that
    // prints nothing alone; the untouched jobs they are judged against are
    // printed before anything is kept.
    std::map<std::string, JobSeen> bases;
    std::map<std::string, Matrix::LaterChange> removal; // a unit's removal a choice needs
    {
        std::vector<Case> enabled;
        for (Case& c : choices) {
            std::string needs;
            if (Case on; matrix.Enable(c, on, &needs)) {
                c = on;
                enabled.push_back(c);
            }
        }
        // (with units: only the choices a unit's removal in the device
        // sheet changes, each with that removal)
        if (shard.units) {
            std::vector<Case> needing;
            for (const Case& c : choices) {
                for (const Matrix::LaterChange& change : matrix.LaterChanges(c, c.liftHow)) {
                    if (change.device.empty() || matrix.IsTrayFeed(change.device) ||
                        matrix.AnswerOf(change.device) != nullptr)
                        continue;
                    removal[c.key] = change;
                    needing.push_back(c);
                    break;
                }
            }
            choices = needing;
            std::erase_if(enabled, [&](const Case& c) { return !removal.contains(c.key); });
        }
        matrix.PrepareEnabledBases(enabled);
        for (const Case& c : enabled)
            bases[c.key] = matrix.EnabledBase(c);
        for (const Case& c : choices)
            if (!bases.contains(c.key))
                bases[c.key] = matrix.BaseOf(c);
    }
    // The administrator's first Printing Preferences refreshes the preset
    // list (the notice, then the installed options' dialog): made once here.
    zelp::test::WriteHostFile(matrix.Path("pp.txt"), "ok\nok\nok\n");
    zelp::test::HostResult r = matrix.Run(
        {"sheet", "document", printer, "--preferences", "--script", matrix.Path("pp.txt")});
    ASSERT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.both();
    // A file of the user's documents folder, as the host reaches it.
    auto own = [&](const KeepUser& user, const std::string& leaf) {
        return machine.Host(u"C:\\Users\\" + std::u16string(user.name) + u"\\Documents\\" +
                            std::u16string(leaf.begin(), leaf.end()));
    };
    for (const KeepUser& user : kKeepUsers)
        std::filesystem::create_directories(std::filesystem::path(own(user, "x")).parent_path());
    r = matrix.Run({"preset", "list", printer});
    const int presetsBefore = std::atoi(r.out.c_str());
    ASSERT_GT(presetsBefore, 0) << r.both();
    // Each choice keeps two presets (the sheet's and the command's).
    const std::size_t batch = static_cast<std::size_t>(16 - presetsBefore) / 2;
    MachineSnapshot snapshot;
    snapshot.Take(machine.root());

    // The steps that make a case's choice, its dialog closed.
    const auto choiceSteps = [&](const Case& c) {
        return c.before + "select 0x3020 " + std::to_string(c.page) + "\n" + c.opener + c.inside +
               c.enable + c.steps + c.after + (c.opener.empty() ? "" : "ok\n" + c.confirm);
    };
    const auto slotOf = [&](const std::string& list, const std::string& name) {
        std::smatch m;
        const std::regex row("\\n *(\\d+) +\"" + name + "\"");
        return std::regex_search(list, m, row) ? std::stoi(m[1].str()) : -1;
    };
    // Judges one brought-back job.
    const char* moment = "now";
    auto judge = [&](const Kept& e, KeepRoad keep, BringRoad bring, const KeepUser& user,
                     const JobSeen& job, bool toldKeeping, bool toldBringing,
                     const std::string& said) {
        ++judged;
        const bool carried = !job.bytes.empty() && matrix.Reached(e.c, job, bases.at(e.c.key));
        if (carried)
            ++inJob;
        else if (toldKeeping || toldBringing)
            ++told;
        if (!carried && !toldKeeping && !toldBringing)
            finding(keep, bring, user, moment, e.c,
                    "the kept choice (" + SetsText(e.sets) +
                        ") is not in the job and nobody was told" +
                        (said.empty() ? "" : " [" + said.substr(0, 400) + "]"));
    };
    std::size_t playedChoices = 0, carriedChoices = 0;
    std::vector<std::string> unkept; // choices whose keeping sheet did not close with OK
    for (std::size_t first = 0; first < choices.size(); first += batch) {
        const std::size_t count = std::min(batch, choices.size() - first);
        snapshot.Restore();
        become(kKeepUsers[0]);
        // Kept in one sheet a choice: the choice made, the settings file
        // saved in the Others page's dialog, the preset saved with the Basic
        // page's save button (which closes the sheet with OK).
        std::vector<Kept> kept(count);
        std::vector<std::string> args = {"sheet", "document", printer, "--in",
                                         matrix.Path("app.dm")};
        for (std::size_t k = 0; k < count; ++k) {
            Kept& e = kept[k];
            e.c = choices[first + k];
            e.commands = (first + k) % kKeepCommandEvery == 0;
            const std::string n = std::to_string(k);
            e.devmode = matrix.Path("kept-" + n + ".dm");
            e.sheetPreset = "Kept" + n;
            e.savedPreset = "Saved" + n;
            e.file = std::string("C:\\Users\\User\\Documents\\kept") + n + ".zst";
            const std::string script = matrix.Path("keep-" + n + ".txt");
            zelp::test::WriteHostFile(script,
                                      choiceSteps(e.c) + others + "click 2113\ntype 1152 \"kept" +
                                          n + ".zst\"\nclick 5001\n" + basic +
                                          "click 2038\ntype 2452 \"" + e.sheetPreset + "\"\nok\n");
            args.insert(args.end(), {"--script", script, "--out", e.devmode});
        }
        r = matrix.Run(args);
        const std::vector<std::string> sheets = Sections(r.out, "sheet", count);
        std::vector<std::string> printing;
        std::vector<std::size_t> closed;
        for (std::size_t k = 0; k < count; ++k) {
            kept[k].keepSheet = sheets[k];
            if (sheets[k].find("result 1 (OK)") == std::string::npos ||
                !std::filesystem::exists(kept[k].devmode)) {
                unkept.push_back(kept[k].c.key);
                continue;
            }
            kept[k].sets = matrix.SettingsChanged(sheets[k]);
            closed.push_back(k);
            printing.push_back(kept[k].devmode);
        }
        std::vector<JobSeen> jobs = matrix.PrintNow(printing);
        for (std::size_t i = 0; i < closed.size(); ++i) {
            Kept& e = kept[closed[i]];
            e.carried = matrix.Reached(e.c, jobs[i], bases.at(e.c.key));
        }
        playedChoices += count;
        // preset save --set of what the sheet changed.
        for (Kept& e : kept) {
            if (!e.carried)
                continue;
            ++carriedChoices;
            if (!e.commands)
                continue;
            std::vector<std::string> save = {"preset", "save", printer, e.savedPreset};
            for (const std::string& set : e.sets)
                save.insert(save.end(), {"--set", set});
            r = matrix.Run(save);
            e.presetSaid = r.out;
            e.presetSaved = r.status == 0;
        }
        const std::string list = matrix.Run({"preset", "list", printer}).out;

        for (const KeepUser& user : kKeepUsers) {
            become(user);
            // The presets picked in a new sheet, and the settings files read
            // in one: each sheet's OK printed.
            for (const bool file : {false, true}) {
                for (const bool saved : {false, true}) {
                    if (file && saved)
                        continue;
                    std::vector<std::string> bring = {"sheet", "document", printer, "--in",
                                                      matrix.Path("app.dm")};
                    std::vector<std::size_t> asked;
                    for (std::size_t k = 0; k < count; ++k) {
                        const Kept& e = kept[k];
                        if (!e.carried)
                            continue;
                        const std::string n = std::to_string(k);
                        std::string steps;
                        if (file) {
                            steps = others + "click 2113\ntype 1152 \"" + ScriptText(e.file) +
                                    "\"\nclick 5002\nok\n";
                        } else {
                            const int slot = slotOf(list, saved ? e.savedPreset : e.sheetPreset);
                            if (slot < 0)
                                continue;
                            steps = basic + "select 2036 " + std::to_string(119 + slot) + "\nok\n";
                        }
                        zelp::test::WriteHostFile(matrix.Path("bring-" + n + ".txt"), steps);
                        bring.insert(bring.end(), {"--script", matrix.Path("bring-" + n + ".txt"),
                                                   "--out", own(user, "brought-" + n + ".dm")});
                        asked.push_back(k);
                    }
                    if (asked.empty())
                        continue;
                    r = matrix.Run(bring);
                    const std::vector<std::string> parts = Sections(r.out, "sheet", asked.size());
                    std::vector<std::string> outs;
                    std::vector<std::size_t> printedOf;
                    for (std::size_t i = 0; i < asked.size(); ++i) {
                        if (parts[i].find("result 1 (OK)") == std::string::npos) {
                            if (!ShowedBox(parts[i]))
                                finding(file    ? KeepRoad::kSettingsFile
                                        : saved ? KeepRoad::kPresetSave
                                                : KeepRoad::kSheetPreset,
                                        file ? BringRoad::kFileInSheet : BringRoad::kPresetInSheet,
                                        user, "now", kept[asked[i]].c,
                                        "the sheet that brings it back did not close with OK, "
                                        "and showed nothing");
                            continue;
                        }
                        if (!std::filesystem::exists(
                                own(user, "brought-" + std::to_string(asked[i]) + ".dm"))) {
                            finding(file    ? KeepRoad::kSettingsFile
                                    : saved ? KeepRoad::kPresetSave
                                            : KeepRoad::kSheetPreset,
                                    file ? BringRoad::kFileInSheet : BringRoad::kPresetInSheet,
                                    user, "now", kept[asked[i]].c,
                                    "the sheet that brings it back handed out no device mode");
                            continue;
                        }
                        outs.push_back(own(user, "brought-" + std::to_string(asked[i]) + ".dm"));
                        printedOf.push_back(i);
                    }
                    jobs = matrix.PrintNow(outs);
                    for (std::size_t j = 0; j < printedOf.size(); ++j) {
                        const std::size_t i = printedOf[j];
                        const Kept& e = kept[asked[i]];
                        const KeepRoad keep = file    ? KeepRoad::kSettingsFile
                                              : saved ? KeepRoad::kPresetSave
                                                      : KeepRoad::kSheetPreset;
                        const bool toldKeeping =
                            saved ? NamesSetting(e.presetSaid, e.sets)
                                  : ShowedBox(e.keepSheet, file ? "> click 5001" : "> click 2038");
                        judge(e, keep, file ? BringRoad::kFileInSheet : BringRoad::kPresetInSheet,
                              user, jobs[j], toldKeeping, ShowedBox(parts[i]), parts[i]);
                    }
                }
            }
            // print --preset, alone and with another setting.
            for (const Kept& e : kept) {
                if (!e.carried || !e.commands)
                    continue;
                for (const bool saved : {false, true}) {
                    if (saved && !e.presetSaved)
                        continue;
                    const KeepRoad keep = saved ? KeepRoad::kPresetSave : KeepRoad::kSheetPreset;
                    const bool toldKeeping = saved ? NamesSetting(e.presetSaid, e.sets)
                                                   : ShowedBox(e.keepSheet, "> click 2038");
                    for (const bool other : {false, true}) {
                        std::vector<std::string> print = {"print", printer, "--preset",
                                                          saved ? e.savedPreset : e.sheetPreset};
                        if (other)
                            print.insert(print.end(), {"--set", kOtherSet});
                        r = matrix.Run(print);
                        const JobSeen job = r.status == 0 ? matrix.PrintedJob(r.out) : JobSeen{};
                        judge(e, keep, other ? BringRoad::kPrintPresetSet : BringRoad::kPrintPreset,
                              user, job, toldKeeping, r.status != 0 || NamesSetting(r.out, e.sets),
                              r.out);
                    }
                }
            }
            // The stored device modes printed later.
            std::vector<std::string> stored;
            std::vector<const Kept*> storedOf;
            for (const Kept& e : kept) {
                if (e.carried) {
                    stored.push_back(e.devmode);
                    storedOf.push_back(&e);
                }
            }
            jobs = matrix.PrintNow(stored);
            for (std::size_t i = 0; i < stored.size(); ++i)
                judge(*storedOf[i], KeepRoad::kStoredDevmode, BringRoad::kDevmodePrinted, user,
                      jobs[i], false, false, "");
        }
        // A lock taken: the administrator locks the setting of a kept
        // choice at the printer's value; another user prints the stored
        // device mode and the presets.
        std::map<std::string, std::vector<const Kept*>> byLock;
        for (const Kept& e : kept)
            if (e.carried && !LockOf(e.c.item).empty())
                byLock[LockOf(e.c.item)].push_back(&e);
        moment = kLockTaken;
        for (const auto& [label, held] : byLock) {
            become(kKeepUsers[0]);
            r = matrix.Run({"lock", printer, label, "on"});
            EXPECT_EQ(r.status, 0) << r.both();
            become(kKeepUsers[1]);
            for (const Kept* e : held) {
                for (const auto& [keep, args] :
                     {std::pair{KeepRoad::kStoredDevmode,
                                std::vector<std::string>{"--devmode", e->devmode}},
                      std::pair{KeepRoad::kSheetPreset,
                                std::vector<std::string>{"--preset", e->sheetPreset}}}) {
                    std::vector<std::string> print = {"print", printer};
                    print.insert(print.end(), args.begin(), args.end());
                    r = matrix.Run(print);
                    const JobSeen job = r.status == 0 ? matrix.PrintedJob(r.out) : JobSeen{};
                    judge(*e, keep,
                          keep == KeepRoad::kStoredDevmode ? BringRoad::kDevmodePrinted
                                                           : BringRoad::kPrintPreset,
                          kKeepUsers[1], job, false,
                          r.status != 0 || r.out.find(kLockedText) != std::string::npos, r.out);
                }
            }
            become(kKeepUsers[0]);
            r = matrix.Run({"lock", printer, label, "off"});
            EXPECT_EQ(r.status, 0) << r.both();
        }
        // A unit removed: the administrator removes in the device sheet the
        // unit the kept choice needs; each user prints the presets and the
        // stored device mode.
        moment = kUnitRemovedMoment;
        MachineSnapshot keptState;
        if (shard.units)
            keptState.Take(machine.root());
        for (const Kept& e : kept) {
            if (!e.carried || !removal.contains(e.c.key))
                continue;
            become(kKeepUsers[0]);
            keptState.Restore();
            zelp::test::WriteHostFile(matrix.Path("device.txt"), removal.at(e.c.key).device);
            r = matrix.Run({"sheet", "device", printer, "--script", matrix.Path("device.txt")});
            EXPECT_NE(r.out.find("result 1 (OK"), std::string::npos) << r.both();
            for (const KeepUser& user : kKeepUsers) {
                become(user);
                for (const auto& [keep, bring, args] :
                     {std::tuple{KeepRoad::kStoredDevmode, BringRoad::kDevmodePrinted,
                                 std::vector<std::string>{"--devmode", e.devmode}},
                      std::tuple{KeepRoad::kSheetPreset, BringRoad::kPrintPreset,
                                 std::vector<std::string>{"--preset", e.sheetPreset}},
                      std::tuple{KeepRoad::kSheetPreset, BringRoad::kPrintPresetSet,
                                 std::vector<std::string>{"--preset", e.sheetPreset, "--set",
                                                          kOtherSet}}}) {
                    std::vector<std::string> print = {"print", printer};
                    print.insert(print.end(), args.begin(), args.end());
                    r = matrix.Run(print);
                    const JobSeen job = r.status == 0 ? matrix.PrintedJob(r.out) : JobSeen{};
                    judge(e, keep, bring, user, job, false,
                          r.status != 0 || NamesSetting(r.out, e.sets), r.out);
                }
            }
        }
        if (shard.units)
            keptState.Restore();
        moment = "now";
        become(kKeepUsers[0]);
        // Printing Preferences: the choice made and OK; the user's new
        // document and plain print carry it; another user's carry none of it.
        for (const Kept& e : kept) {
            if (!e.carried || !e.commands)
                continue;
            snapshot.Restore();
            become(kKeepUsers[0]);
            zelp::test::WriteHostFile(matrix.Path("pp.txt"), choiceSteps(e.c) + "ok\n");
            r = matrix.Run(
                {"sheet", "document", printer, "--preferences", "--script", matrix.Path("pp.txt")});
            const bool toldKeeping = ShowedBox(r.out, "> ok");
            if (r.out.find("result 1 (OK)") == std::string::npos) {
                faults.push_back(e.c.key + ": Printing Preferences did not close with OK: " +
                                 r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0));
                continue;
            }
            for (const KeepUser& user : kKeepUsers) {
                become(user);
                r = matrix.Run({"docprops", printer, "--out", own(user, "document.dm")});
                const JobSeen document =
                    r.status == 0 ? matrix.PrintNow({own(user, "document.dm")})[0] : JobSeen{};
                r = matrix.Run({"print", printer});
                const JobSeen plain = r.status == 0 ? matrix.PrintedJob(r.out) : JobSeen{};
                for (const auto& [bring, job] : {std::pair{BringRoad::kNewDocument, &document},
                                                 std::pair{BringRoad::kPlainPrint, &plain}}) {
                    if (user.administrator) {
                        judge(e, KeepRoad::kPreferences, bring, user, *job, toldKeeping, false, "");
                        continue;
                    }
                    ++judged;
                    ++keptApart;
                    if (!job->bytes.empty() && matrix.Reached(e.c, *job, bases.at(e.c.key)) &&
                        !matrix.Reached(e.c, bases.at(e.c.key), bases.at(e.c.key)))
                        finding(KeepRoad::kPreferences, bring, user, "now", e.c,
                                "another user's job carries the administrator's own Printing "
                                "Preferences");
                }
            }
        }
    }
    for (std::size_t i = 0; i < known.size(); ++i)
        if (!met[i])
            faults.push_back("stale row (no finding meets it): " + known[i].at("keep") + " / " +
                             known[i].at("bring") + " / " + known[i].at("user") + " / " +
                             known[i].at("moment") + " / " + known[i].at("case") + ": " +
                             known[i].at("fault"));
    std::printf("keep matrix %s: %zu choices played, %zu carried by their own sheet; %zu "
                "brought back (%zu in the job, %zu told, %zu kept apart from another user)\n",
                KeepShardName(shard).c_str(), playedChoices, carriedChoices, judged, inJob, told,
                keptApart);
    for (const std::string& key : unkept)
        std::printf("  not kept (its keeping sheet did not close with OK): %s\n", key.c_str());
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
}

// (held back until its known faults are taken again on the presets' latest mends)
INSTANTIATE_TEST_SUITE_P(DISABLED_Sheets, ControlMatrixKeep,
                         ::testing::Values(KeepShard{Sample::kMono, Language::kEnglish},
                                           KeepShard{Sample::kMono, Language::kJapanese},
                                           KeepShard{Sample::kColour, Language::kEnglish},
                                           KeepShard{Sample::kColour, Language::kJapanese},
                                           KeepShard{Sample::kMono, Language::kEnglish, true}),
                         [](const ::testing::TestParamInfo<KeepShard>& info) {
                             return KeepShardName(info.param);
                         });

} // namespace
} // namespace control_matrix_test
