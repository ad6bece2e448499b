// The application's road from the sheet to the job, one row per task a
// user or an application takes: what the sheet shows must be what prints.
// Each row is played on a fresh English machine and on a fresh Japanese
// one; both jobs are checked line by line against the row and must be the
// same bytes.  To add a task, add a row: its sample, how the application
// makes its device mode, the user's actions in the sheet, and the changes
// of the job against the sample's untouched job.
#include "tests/journeys/print_road.h"

namespace print_road_test {

namespace {

using zelp::road_test::ExpectedJob;
using zelp::road_test::Language;
using zelp::road_test::RoadTask;
using zelp::road_test::Sample;

// Page indexes of the document sheet ("select 0x3020 N").
constexpr const char* kBasicPage = "select 0x3020 1\n";
constexpr const char* kLayoutPage = "select 0x3020 2\n";
constexpr const char* kFinishingPage = "select 0x3020 3\n";

std::string Script(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += line;
    return text;
}

// A row names only the fields it needs; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const RoadTask kTasks[] = {
    // Copies typed on the basic page, sorting on as the finishing page shows.
    {.name = "ThreeCopiesCollated",
     .sheet = Script(
         {kBasicPage, "type 2059 \"3\"\n", kFinishingPage, "expect 2106 checked 1\n", "ok\n"}),
     .expected = {.job = {{"COPIES", "@PJL SET COPIES = 3 "}}},
     .devmode = {{"dmCopies", 3}, {"dmCollate", 1}}},
    // A3 chosen on the basic page, turned to landscape.
    {.name = "A3Landscape",
     .sheet = Script({kBasicPage, "set 2017 8\n", "click 2027\n", "ok\n"}),
     .expected = {.page = {{"PAPER", "@PJL SET PAPER=A3"},
                           {"ORIENTATION", "@PJL SET ORIENTATION=LANDSCAPE"}},
                  .pageStart = "record 96 page start, 9723x6818 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 8},
                 {"dmOrientation", 2},
                 {"dmPaperLength", 2970},
                 {"dmPaperWidth", 4200}}},
    // Two pages on a sheet: the layout page's N-up switch.
    {.name = "TwoPagesPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"+DUPLEX", "@PJL SET NUP=2"}}}},
    // Four pages on a sheet: the pages list of the layout page.
    {.name = "FourPagesPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "set 2083 2\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"+DUPLEX", "@PJL SET NUP=4"}}}},
    // Four pages on a sheet of the colour sample.
    {.name = "FourPagesPerSheetColour",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2082\n", "set 2083 2\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"+DUPLEX", "@PJL SET NUP=4"}}}},
    // Nine pages on a sheet, then back to two: the layout follows the list.
    {.name = "NinePagesPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "set 2083 3\n", "ok\n"}),
     .pages = 9,
     .expected = {.job = {{"+DUPLEX", "@PJL SET NUP=9"}}}},
    {.name = "FourPagesThenTwoPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "set 2083 2\n", "set 2083 1\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"+DUPLEX", "@PJL SET NUP=2"}}}},
    // Tray 2 as the paper source on the basic page.
    {.name = "TrayTwoAsTheSource",
     .sheet = Script({kBasicPage, "set 2007 3\n", "ok\n"}),
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY2"}}},
     .devmode = {{"dmDefaultSource", 3}}},
    // Two-sided on the colour sample, bound on the long edge.
    {.name = "TwoSidedLongEdge",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "set 2087 1\n", "ok\n"}),
     .expected = {.job = {{"DUPLEX", "@PJL SET BINDING=LONGEDGE"}},
                  .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}}},
     .devmode = {{"dmDuplex", 3}}},
    // Two-sided on the colour sample, bound on the short edge.
    {.name = "TwoSidedShortEdge",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "set 2087 2\n", "ok\n"}),
     .expected = {.job = {{"DUPLEX", "@PJL SET BINDING=SHORTEDGE"}},
                  .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}}},
     .devmode = {{"dmDuplex", 2}}},
    // A booklet: the two-sided list's booklet binding.
    {.name = "Booklet",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "set 2087 3\n", "ok\n"}),
     .expected = {.job = {{"DUPLEX", "@PJL SET BINDING=BOOKLET"}},
                  .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}}},
     .devmode = {{"dmDuplex", 2}}},
    // An application asks for 1200 dpi and the user only presses OK.
    {.name = "ApplicationAsksFor1200Dpi",
     .application = {"devmode", "{printer}", "--set", "dmPrintQuality=1200", "--out", "{app}"},
     .sheet = "ok\n",
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}, {"dmYResolution", 1200}}},
    // An application asks for a paper of 200 x 250 mm.
    {.name = "ApplicationAsksForACustomSize",
     .appFields = {{"dmFields", DM_PAPERSIZE | DM_FORMNAME},
                   {"dmPaperLength", 2500},
                   {"dmPaperWidth", 2000}},
     .sheet = "ok\n",
     .expected = {.page = {{"PAPER", "@PJL SET PAPER=CUSTOM"}},
                  .pageStart = "record 96 page start, 4524x5706 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 256}, {"dmPaperLength", 2500}, {"dmPaperWidth", 2000}},
     .fault = "a custom size prints with no PAPER line"},
    // A zoom of 70 % typed on the basic page.
    {.name = "Zoom70",
     .sheet = Script({kBasicPage, "click 2069\n", "type 2049 \"70\"\n", "focus 2059\n", "ok\n"}),
     .expected = {},
     .devmode = {{"dmScale", 70}},
     .fault = "the basic page's zoom is written back as 100 at OK"},
    // Cancel: the application prints with its own device mode.
    {.name = "CancelChangesNothing",
     .sheet = Script({kBasicPage, "type 2059 \"5\"\n", kLayoutPage, "click 2082\n", "cancel\n"}),
     .expected = {},
     .devmode = {{"dmCopies", 1}}},
    // The printer's defaults changed (1200 dpi) are what the next
    // application's default device mode prints with.
    {.name = "PrinterDefaultsReachTheNextApplication",
     .setUp = {{"devmode", "{printer}", "--set", "dmPrintQuality=1200"},
               {"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = "ok\n",
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}}},
};
#pragma GCC diagnostic pop

class PrintRoad : public ::testing::TestWithParam<RoadTask> {};

TEST_P(PrintRoad, WhatTheSheetShowsIsWhatPrints) {
    const RoadTask& task = GetParam();
    if (!task.fault.empty())
        GTEST_SKIP() << task.fault;
    std::string jobs[2];
    for (const Language language : {Language::kEnglish, Language::kJapanese}) {
        SCOPED_TRACE(language == Language::kEnglish ? "English" : "Japanese");
        const zelp::test::TempMachine machine(zelp::road_test::FactsOf(language));
        const zelp::road_test::RoadRun run = zelp::road_test::PlayTask(task, machine, language);
        EXPECT_EQ(run.job.commands, zelp::road_test::ExpectedCommands(task));
        const std::string start = task.expected.pageStart.empty()
                                      ? zelp::road_test::kLetterPageStart
                                      : task.expected.pageStart;
        EXPECT_EQ(run.job.pageStarts, std::vector<std::string>(task.pages, start));
        zelp::road_test::CheckHandedOut(task, run.devmode);
        for (const zelp::road_test::FieldValue& f : task.devmode)
            EXPECT_EQ(zelp::road_test::FieldOf(run.devmode, f.field), f.value) << f.field;
        jobs[language == Language::kEnglish ? 0 : 1] = run.job.bytes;
    }
    EXPECT_FALSE(jobs[0].empty());
    EXPECT_TRUE(jobs[0] == jobs[1]) << "the Japanese sheet's job differs from the English one's";
}

INSTANTIATE_TEST_SUITE_P(Tasks, PrintRoad, ::testing::ValuesIn(kTasks),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

} // namespace

} // namespace print_road_test

namespace zelp::road_test {

const std::vector<std::string>& MonoJobHeader() {
    static const std::vector<std::string> lines = {
        "\x1b%-12345X@PJL",
        "@PJL COMMENT ZELP Sample 186",
        "@PJL JOB",
        "@PJL SET COPIES = 1 ",
        "@PJL SET QTY=ON",
        "@PJL SET RESOLUTION=600",
        "@PJL SET RENDERMODE=GRAYSCALE",
        "@PJL SET MEDIATYPE=PLAIN",
        "@PJL SET OUTBIN=AUTO",
        "@PJL SET DUPLEX=OFF",
        "@PJL SET FONTSUBSTITUTION=ON",
        "@PJL SET SUBFONTTABLE = \"Arial+Helvetica/Times New Roman+Times/Courier New+Courier/"
        "Arial Narrow+Helvetica Narrow/Symbol+Symbol\" ",
        "@PJL SET DEVFONTID = \"1+Courier/2+Letter Gothic/3+Prestige Elite/4+Helvetica/"
        "5+Helvetica Narrow/6+Times/7+Symbol/8+ZELP Gothic\" ",
        "@PJL ENTER LANGUAGE=ZELP",
    };
    return lines;
}

const std::vector<std::string>& ColourJobHeader() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> colour = MonoJobHeader();
        colour[1] = "@PJL COMMENT ZELP Sample 186 C";
        colour[6] = "@PJL SET RENDERMODE=COLOR";
        return colour;
    }();
    return lines;
}

const std::vector<std::string>& LetterPageHeader() {
    static const std::vector<std::string> lines = {
        "@PJL SET PAPER=LETTER",
        "@PJL SET MEDIASOURCE=AUTO",
        "@PJL SET ORIENTATION=PORTRAIT",
        "@ZELP PAGE BEGIN",
    };
    return lines;
}

} // namespace zelp::road_test
