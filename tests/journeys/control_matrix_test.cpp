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

} // namespace
} // namespace control_matrix_test
