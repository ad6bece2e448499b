// The control matrix's later moments: each choice the job carries, then a
// later change its rules read, made in the same sheet, in a later sheet and
// in a later print; a choice moved by another setting's rules passes only
// when the person saw it move or was told.
#include "tests/journeys/control_matrix_play.h"

namespace control_matrix_later_test {
namespace {

using namespace control_matrix_test;

// The later moments of every choice the matrix plays on the document
// sheets whose command lines the job carries: each later change of a
// setting its rules read (LaterChanges), made in the same sheet before OK,
// in a later sheet opened on the device mode the first handed out, and in
// a later print of that device mode (print --set).  A change a unit
// installed or removed makes (the finisher, the duplex unit, the large
// tray) is played in the device sheet's list of installed options, and
// the trays' feed in its list of trays for a choice whose rules or notices
// read a condition the feed changes; a unit that list does not offer (the
// hard disk) goes when the printer answers the Setup page's Options...
// without it (AddAnswers), pressed in the case's own sheet too
// (PlayAnswerInSheet); then the later sheet opens on the case's device
// mode and the later print prints it (PlayDeviceLater).  What no later
// change gives stands in the table as not played, and a choice whose own
// job does not carry it as not carried, with its reason.  At every moment the
// choice is in the job, or the person was told then (a message box of the
// sheet; print's line naming the choice's setting); and the choice's
// control is neither hidden nor greyed while the job carries it.  Each
// case's sheet is also opened again on what it handed out and taken with
// OK (nothing moves), the cases' changes are cancelled and the sheet shown
// again (nothing comes back), and each page's Restore Defaults puts back
// the page's settings.  The device mode an application reads agrees with
// every job.  The cases found that are known stand in
// tests/journeys/data/later_moments.tsv with their reason.
class ControlMatrixLater : public ::testing::TestWithParam<Shard> {};

// A later moment whose job carries another choice of the case's own setting
// than the case's, while the sheet shows the case's control: the choice
// stays (the control shows it as picked, its command follows another
// setting), or it moved where the person saw it move (the change made on
// the control's own page), or it moved out of sight, which the person must
// be told.
enum class MovedVerdict { kNone, kStays, kInSight, kOutOfSight };

MovedVerdict JudgeMoved(const Matrix& matrix, const Case& c, const Matrix::LaterChange& change,
                        const Matrix::Moment& m, const std::string& another) {
    if (another.empty())
        return MovedVerdict::kNone;
    if (matrix.ShowsOwnChoice(c, m))
        return MovedVerdict::kStays;
    return Matrix::MadeInSight(c, change) ? MovedVerdict::kInSight : MovedVerdict::kOutOfSight;
}

std::string MovedOutOfSight(const Case& c, const Matrix::LaterChange& change,
                            const std::string& another) {
    std::string pages;
    for (const int page : Matrix::PagesOfChange(change))
        pages += (pages.empty() ? "" : ", ") + std::to_string(page);
    return "moved to " + another + " without a word, made on " +
           (pages.empty() ? std::string("the device sheet") : "page " + pages) +
           " while its control " + std::to_string(c.control) +
           (c.opener.empty() ? "" : " (in a dialog)") + " is on page " + std::to_string(c.page) +
           " (rule " + change.rule + ")";
}

std::string LaterDataPath() {
    return std::string(ZELP_SOURCE_DIR) + "/tests/journeys/data/later_moments.tsv";
}

// The judge itself, on the colour sample's two-sided binding list
// (portrait list 2087 on the Layout page, its landscape twin 2467), the
// choice "Open to the right" (2), and a job that carries another binding.
TEST(ControlMatrixMoved, OnlyAMoveThePersonSawOrAChoiceShownAsPickedPasses) {
    const zelp::test::TempMachine machine;
    const Matrix matrix({Sample::kColour, false}, machine);
    Case binding;
    binding.key = "colour\t1003\t2087\t2";
    binding.page = 2;
    binding.control = 2087;
    binding.item = 94;
    Case inDialog = binding;
    inDialog.opener = "click 2042\n";
    const std::string rightTurned =
        "    ListBox 2467 \"\" cursel=2 count=4 data=6332,6341,6342,6343";
    const std::string booklet = "    ListBox 2467 \"\" cursel=0 count=4 data=6332,6341,6342,6343";
    const std::string basicPage = "select 0x3020 0\nclick 2027\n";
    const std::string layoutPage = "select 0x3020 2\nselect 2083 65\n";
    struct Row {
        const char* name;
        const Case* c;
        std::string steps, device, shown, another;
        MovedVerdict verdict;
    };
    const Row rows[] = {
        {"shown as picked in its landscape list", &binding, basicPage, "", rightTurned, "TOP",
         MovedVerdict::kStays},
        {"moved by a change on another page", &binding, basicPage, "", booklet, "BOOKLET",
         MovedVerdict::kOutOfSight},
        {"moved by a change on its own page", &binding, layoutPage, "", booklet, "BOOKLET",
         MovedVerdict::kInSight},
        {"moved by a change on its page and another", &binding, basicPage + layoutPage, "", booklet,
         "BOOKLET", MovedVerdict::kOutOfSight},
        {"moved by the device sheet", &binding, "", "unit script", booklet, "BOOKLET",
         MovedVerdict::kOutOfSight},
        {"moved in a dialog of its page", &inDialog, layoutPage, "", booklet, "BOOKLET",
         MovedVerdict::kOutOfSight},
        {"its control not in the dump", &binding, basicPage, "", "", "BOOKLET",
         MovedVerdict::kOutOfSight},
        {"no other choice in the job", &binding, basicPage, "", booklet, "", MovedVerdict::kNone},
    };
    for (const Row& row : rows) {
        Matrix::LaterChange change;
        change.steps = row.steps;
        change.device = row.device;
        Matrix::Moment m;
        m.shown = row.shown;
        EXPECT_EQ(JudgeMoved(matrix, *row.c, change, m, row.another), row.verdict) << row.name;
    }
}

TEST_P(ControlMatrixLater, AChoiceStaysOrThePersonIsTold) {
    const Shard shard = GetParam();
    const std::string sample =
        std::string(SampleName(shard.sample)) + (shard.units ? "+units" : "");
    std::vector<std::string> faults;
    const std::map<std::string, KnownRow> known = ReadKnownRows(
        LaterDataPath(), 4,
        {"known fault", "the printer decides", "the model's own", "the device's state"}, &faults);
    std::set<std::string> found;
    // A finding (a moment, the case's page, control and choice, the change):
    // a fault, unless a row names it.
    auto finding = [&](const std::string& kind, const std::string& key, const std::string& how,
                       const std::string& text) {
        std::string choice = key.substr(key.find('\t') + 1);
        std::replace(choice.begin(), choice.end(), '\t', ' ');
        const std::string k = sample + "\t" + kind + "\t" + choice + "\t" + how;
        found.insert(k);
        if (!known.contains(k))
            faults.push_back(k + ": " + text);
    };
    const zelp::test::TempMachine machine;
    Matrix matrix(shard, machine);
    ASSERT_TRUE(matrix.SetUp(Language::kEnglish, true));
    const std::vector<Case> cases = matrix.Cases();
    std::vector<Matrix::Sequence> sequences;
    std::vector<Case> cancelled;
    std::size_t changes = 0;
    for (const Case& c : cases) {
        if (c.current)
            continue;
        cancelled.push_back(c);
        // (a place of the user qualities prints what it keeps, not a line
        // of its own)
        if (c.lines.empty() || !c.confirm.empty() || c.word.find(kKeptWith) != std::string::npos)
            continue;
        // (played with what it needs on, as the matrix plays a choice that
        // prints nothing alone)
        Matrix::Sequence q;
        q.c = c;
        std::string needs;
        if (Case enabled; matrix.Enable(c, enabled, &needs)) {
            q.c = enabled;
            q.c.liftHow = c.liftHow + (c.liftHow.empty() || needs.empty() ? "" : ", ") + needs;
        }
        q.changes = matrix.LaterChanges(q.c, q.c.liftHow);
        if (q.changes.empty())
            continue;
        changes += q.changes.size();
        sequences.push_back(std::move(q));
    }
    matrix.PlayLater(sequences);
    matrix.PlayDeviceLater(sequences);
    matrix.PlayFromDeviceState(sequences, faults);
    std::size_t carried = 0, notCarried = 0, moments = 0, told = 0, kept = 0, undone = 0,
                replaced = 0;
    std::size_t keptShown = 0; // kept as picked, its command following another setting
    std::size_t fromState = 0; // carried when played from a state of the device
    for (const Matrix::Sequence& q : sequences) {
        const Case& c = q.c;
        // (a case whose choice its job does not carry alone is the matrix's)
        // (a case whose choice its own job does not carry is the matrix's,
        // and stands in the table with the reason its sequence is not judged)
        if (!Matrix::Carries(c, q.first)) {
            ++notCarried;
            finding("not carried", c.key, "-",
                    q.firstWhy.empty() ? "its own job lacks \"" + c.lines[0] + "\"" : q.firstWhy);
            continue;
        }
        if (Matrix::Carries(c, matrix.Base())) {
            ++notCarried;
            finding("not carried", c.key, "-",
                    "the untouched job carries \"" + c.lines[0] + "\" already");
            continue;
        }
        ++carried;
        fromState += q.start.empty() ? 0 : 1;
        // (a sequence played from a state of the device names it first)
        const std::string from = q.start.empty() ? "" : q.startHow + ", then ";
        if (!q.reopened.empty())
            finding("reopened", c.key, from + "OK",
                    "OK, the sheet again on what it handed out, OK:" + q.reopened);
        for (std::size_t j = 0; j < q.changes.size(); ++j) {
            const Matrix::LaterChange& change = q.changes[j];
            const std::string how = from + change.how;
            const std::pair<const char*, const Matrix::Moment*> at[] = {
                {"same sheet", &q.sameSheet[j]},
                {"later sheet", &q.laterSheet[j]},
                {"later print", &q.laterPrint[j]}};
            for (const auto& [kind, m] : at) {
                if (!m->played)
                    continue;
                ++moments;
                const bool in = Matrix::Carries(c, m->job);
                const bool sheet = std::string(kind) != "later print";
                // Dropped and told; or the person took back what the choice
                // needed (turned off the switch it hangs under); or the job
                // carries another choice of its setting while its control is
                // in sight: the choice stays as the control shows it, or
                // moved on the page the change was made on (JudgeMoved).
                const bool toldNow = !in && m->told;
                const bool undoneNow = !in && !toldNow && change.undoes;
                const std::string another =
                    !in && !toldNow && !undoneNow && sheet && !m->hidden && !m->greyed
                        ? matrix.AnotherCarried(c, m->job)
                        : "";
                const MovedVerdict moved = JudgeMoved(matrix, c, change, *m, another);
                const bool replacedNow = moved == MovedVerdict::kInSight;
                kept += in || moved == MovedVerdict::kStays ? 1 : 0;
                told += toldNow ? 1 : 0;
                undone += undoneNow ? 1 : 0;
                replaced += replacedNow ? 1 : 0;
                keptShown += moved == MovedVerdict::kStays ? 1 : 0;
                if (moved == MovedVerdict::kOutOfSight)
                    finding(kind, c.key, how, MovedOutOfSight(c, change, another));
                else if (!in && !toldNow && !undoneNow && another.empty())
                    finding(kind, c.key, how,
                            m->job.bytes.empty()
                                ? "no job, and nothing told: " + m->said
                                : "the job lacks \"" + c.lines[0] + "\", and nothing told (rule " +
                                      change.rule + ")" +
                                      (m->said.empty() ? "" : " [" + m->said + "]"));
                // The choice made after the change, in the state the change
                // leaves: a job that carries the choice made before it
                // asks for what the sheet then turns off.
                const Matrix::Moment* after =
                    j < q.madeAfter.size() && q.madeAfter[j].played ? &q.madeAfter[j] : nullptr;
                if (in && after != nullptr && !Matrix::Carries(c, after->job))
                    finding(kind, c.key, how + " (the choice made after it)",
                            "the job carries \"" + c.lines[0] +
                                "\", while the choice made after the change is turned off" +
                                (after->told ? " with a word" : "") + " [" + after->said + "]");
                if (in && (m->hidden || m->greyed))
                    finding(kind, c.key, how + " (control)",
                            std::string("the job carries \"") + c.lines[0] +
                                "\" while its control " + std::to_string(c.control) + " is " +
                                (m->hidden ? "hidden" : "greyed"));
            }
        }
    }
    for (const std::string& f : matrix.CancelThenReopen(cancelled))
        finding("cancelled", "x\tthe cases of a batch", "Cancel", f);
    for (const std::string& f : matrix.RestoreDefaults(cases))
        finding("defaults", "x\t" + f.substr(0, f.find(':')), "Restore Defaults", f);
    for (const std::string& entry : matrix.unread)
        faults.push_back("the device mode an application reads and the job differ: " + entry);
    // What no later change gives is named in the table with its reason.
    for (const auto& [need, count] : matrix.laterUnplayableNeeds)
        finding("not played", "x\t" + need, "-",
                std::to_string(count) +
                    " later changes need it, and no control of either sheet nor the "
                    "printer's answer to Options... gives it");
    for (const auto& [key, row] : known)
        if (key.rfind(sample + "\t", 0) == 0 && !found.contains(key))
            faults.push_back("stale row (line " + std::to_string(row.line) +
                             "): the case is not found again: " + key);
    std::size_t unitSequences = 0, traySequences = 0, answerSequences = 0;
    for (const Matrix::Sequence& q : sequences)
        for (const Matrix::LaterChange& ch : q.changes)
            if (matrix.AnswerOf(ch.device) != nullptr)
                ++answerSequences;
            else if (!ch.device.empty())
                ++(matrix.IsTrayFeed(ch.device) ? traySequences : unitSequences);
    std::printf("later moments %s: %zu sequences of %zu choices with later changes (%zu of them "
                "a unit installed or removed in the device sheet, %zu the trays' feed changed "
                "there, in %zu device sheets; %zu the printer's answer to Options... without a "
                "unit, in %zu sheets and %zu in the case's own sheet; %zu changes neither sheet "
                "makes; %zu batches played again, %zu sequences one sheet at a time), %zu choices "
                "their job carries (%zu of them from a state of the device set in the device "
                "sheet, %zu states; %zu not, named), %zu "
                "moments played: %zu kept the choice (%zu of them shown as picked while its "
                "command follows another setting), %zu told the person, %zu took back what it "
                "needed, %zu moved it to another choice on the page in sight; %zu Cancel batches "
                "(%zu that wrote the machine left), %zu pages' Restore Defaults\n",
                sample.c_str(), changes, sequences.size(), unitSequences, traySequences,
                matrix.unitChanges + matrix.trayChanges, answerSequences, matrix.answerChanges,
                matrix.answerInSheet, matrix.laterUnplayable, matrix.replayedAlone,
                matrix.playedInSteps, carried, fromState, matrix.deviceStarts, notCarried, moments,
                kept, keptShown, told, undone, replaced, matrix.cancelBatches, matrix.cancelTouched,
                matrix.defaultsPages);
    for (const auto& [need, count] : matrix.laterUnplayableNeeds)
        std::printf("  not played, needs %s: %zu\n", need.c_str(), count);
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
}

// Each sample as set up, and with every unit of its device sheet installed.
std::vector<Shard> LaterShards() {
    std::vector<Shard> shards;
    for (const Sample sample : {Sample::kMono, Sample::kColour})
        for (const bool units : {false, true})
            shards.push_back({sample, false, units});
    return shards;
}

INSTANTIATE_TEST_SUITE_P(Sheets, ControlMatrixLater, ::testing::ValuesIn(LaterShards()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                             return std::string(SampleName(info.param.sample)) +
                                    (info.param.units ? "_units" : "");
                         });

} // namespace
} // namespace control_matrix_later_test
