// Journeys of a user through zelphost on a fresh machine with the sample
// printer: each road a list of commands with what each must answer.
#include "tests/journeys/journey_fixture.h"

#include <gtest/gtest.h>

namespace host_journeys_test {

namespace {

using zelp::journey_test::JourneyTest;
using zelp::test::HostResult;
using zelp::test::RunHost;

constexpr const char* kPrinter = "ZELP Sample 186";

struct Step {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> output; // parts of standard output and error, in this order
};

struct Road {
    const char* name;
    std::vector<Step> steps;
};

class HostJourney : public JourneyTest, public testing::WithParamInterface<Road> {};

TEST_P(HostJourney, Runs) {
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::PrintToString(step.args));
        const HostResult r = RunHost(step.args);
        EXPECT_EQ(r.status, step.status) << r.both();
        const std::string both = r.both();
        std::size_t at = 0;
        for (const std::string& part : step.output) {
            at = both.find(part, at);
            ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in order in:\n" << both;
            at += part.size();
        }
    }
}

const Road kRoads[] = {
    {"default_preset_name_is_refused",
     {{{"preset", "save", kPrinter, "Standard"},
       1,
       {"cannot save preset \"Standard\": This name cannot be used. Enter another name. "
        "(warning 10024)"}},
      // Preset 0 keeps its file and its settings.
      {{"preset", "list", kPrinter}, 0, {"C:\\_zelp\\ZLPRE1.zsr"}},
      {{"preset", "save", kPrinter, "Mine"}, 0, {"saved preset \"Mine\""}}}},
    // The interface library hears every document event GDI raises, in GDI's order.
    {"print_raises_every_document_event",
     {{{"print", kPrinter, "--pages", "2", "--verbose"},
       0,
       {"document event CREATEDCPRE: 1", "document event CREATEDCPOST: 1",
        "document event STARTDOC: 1", "document event STARTDOCPOST: 1",
        "page 1 of 2 sent: ", "; document events STARTPAGE 1, ENDPAGE ",
        "page 2 of 2 sent: ", "; document events STARTPAGE 1, ENDPAGE ",
        "document event ENDDOC: ", "document event ENDDOCPOST: ", "document event DELETEDC: "}}}},
    // The notice that turns staple and punch off says why: for each
    // position the feed it needs, the paper the finisher takes and where the
    // feed is set; in English, then in the Japanese sheet's words.
    {"finisher_notice_names_paper_feed_and_where_to_set_it",
     {{{"ui", "message", kPrinter, "10018"},
       0,
       {"Staple or punch has been turned off: ", "\"Left, two\"",
        "an upright sheet needs \"Feed Direction: Long Edge\"", "A4 and Letter", "short edge first",
        "Options page", "\"Paper source:\""}},
      {{"devmode", kPrinter, "--set", "zdmLanguageID=ZDMLANG_JAPANESE"}, 0, {}},
      {{"ui", "message", kPrinter, "10018"},
       0,
       {"ステープル", "「左2か所」", "縦向きの用紙は[給紙方向: 長辺]", "A4", "短辺", "[オプション]",
        "[給紙トレイ:]"}}}},
    // A language whose texts are not installed (German, which writes a
    // decimal comma) reads the English texts, not empty ones.
    {"language_without_texts_reads_english",
     {{{"devmode", kPrinter, "--set", "zdmLanguageID=ZDMLANG_GERMAN"}, 0, {}},
      {{"ui", "message", kPrinter, "10018"},
       0,
       {"Staple or punch has been turned off: ", "\"Left, two\"", "Options page"}}}},
    // A settings file keeps the form name of the paper it was saved with.
    {"settings_file_form_name_names_its_paper",
     {{{"devmode", kPrinter, "--set", "dmPaperSize=B5"}, 0, {}},
      {{"settings-file", "save", kPrinter, "C:\\Users\\User\\b5.zst"}, 0, {"saved"}},
      {{"settings-file", "show", "C:\\Users\\User\\b5.zst"},
       0,
       {"dmPaperSize                    13",
        "dmFormName                     B5 (JIS)  (item 20)"}}}},
};

INSTANTIATE_TEST_SUITE_P(Roads, HostJourney, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) { return info.param.name; });

} // namespace

} // namespace host_journeys_test
