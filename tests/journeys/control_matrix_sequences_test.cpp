// The control matrix's sheets shown again: each case taken with OK and the
// sheet shown again on what it handed out (nothing moves), the changes
// cancelled (nothing comes back), and each page's Restore Defaults.
#include "tests/journeys/control_matrix_play.h"

namespace control_matrix_sequences_test {
namespace {

using namespace control_matrix_test;

// The sheet's own sequences on both samples (every unit of the device
// sheet installed, so that every control of the pages shows) with every
// case of every page of the document sheet: each change taken with OK and
// the sheet shown again on what it handed out and taken with OK (nothing
// moves).  On a Japanese machine also the changes cancelled and the sheet
// shown again (nothing comes back), and each page's Restore Defaults after
// a change of every control in sight on it (ControlMatrixLater plays those
// in English).
struct SequenceShard {
    Sample sample;
    Language language;
};

class ControlMatrixSheetSequences : public ::testing::TestWithParam<SequenceShard> {};

TEST_P(ControlMatrixSheetSequences, NothingMovesAndNothingComesBack) {
    const SequenceShard shard = GetParam();
    const zelp::test::TempMachine machine(zelp::road_test::FactsOf(shard.language));
    Matrix matrix({shard.sample, false, true}, machine);
    ASSERT_TRUE(matrix.SetUp(shard.language));
    const std::vector<Case> all = matrix.Cases();
    std::vector<Case> cases;
    for (Case c : all) {
        if (c.current)
            continue;
        // (a letter typed reaches the entry in English only: elsewhere the
        // entry is clicked)
        if (c.typed && shard.language != Language::kEnglish)
            c.steps = c.picked;
        cases.push_back(std::move(c));
    }
    std::vector<std::string> faults = matrix.OkReopenOk(cases);
    if (shard.language != Language::kEnglish) {
        for (const std::string& f : matrix.CancelThenReopen(cases))
            faults.push_back("Cancel, the sheet again: " + f);
        for (const std::string& f : matrix.RestoreDefaults(all))
            faults.push_back(f);
    }
    std::printf("sheet sequences %s, %s: %zu cases, %zu taken with OK and shown again, %zu Cancel "
                "batches (%zu that wrote the machine left), %zu pages' Restore Defaults\n",
                SampleName(shard.sample),
                shard.language == Language::kEnglish ? "English" : "Japanese", cases.size(),
                matrix.reopenedCases, matrix.cancelBatches, matrix.cancelTouched,
                matrix.defaultsPages);
    EXPECT_GT(matrix.reopenedCases, cases.size() / 2);
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Sheets, ControlMatrixSheetSequences,
                         ::testing::Values(SequenceShard{Sample::kMono, Language::kEnglish},
                                           SequenceShard{Sample::kMono, Language::kJapanese},
                                           SequenceShard{Sample::kColour, Language::kEnglish},
                                           SequenceShard{Sample::kColour, Language::kJapanese}),
                         [](const ::testing::TestParamInfo<SequenceShard>& info) {
                             return std::string(SampleName(info.param.sample)) +
                                    (info.param.language == Language::kEnglish ? "_english"
                                                                               : "_japanese");
                         });

} // namespace
} // namespace control_matrix_sequences_test
