// The application's road from the sheet to the job, one row per task a
// user or an application takes: what the sheet shows must be what prints.
// Each row is played on a fresh English machine and on a fresh Japanese
// one; both jobs are checked line by line against the row and must be the
// same bytes.  To add a task, add a row: its sample, how the application
// makes its device mode, the user's actions in the sheet, and the changes
// of the job against the sample's untouched job.
#include "tests/journeys/print_road.h"
#include "tests/ui/ui_sample_lists.h"

#include <filesystem>
#include <regex>

namespace print_road_test {

namespace {

using zelp::road_test::ExpectedJob;
using zelp::road_test::Language;
using zelp::road_test::LineKey;
using zelp::road_test::RoadTask;
using zelp::road_test::Sample;

// Page indexes of the document sheet ("select 0x3020 N").
constexpr const char* kBasicPage = "select 0x3020 1\n";
constexpr const char* kSetupPage = "select 0x3020 7\n";
constexpr const char* kLayoutPage = "select 0x3020 2\n";
constexpr const char* kFinishingPage = "select 0x3020 3\n";
constexpr const char* kCoversPage = "select 0x3020 4\n";
constexpr const char* kOutputPage = "select 0x3020 5\n";
constexpr const char* kQualityPage = "select 0x3020 6\n";

// A custom size of 200 x 250 mm: its PAPER line, its width and length in
// 1/720 inch, and its page with the standard margins.
const ExpectedJob kCustom200x250 = {
    .job = {},
    .page = {{"PAPER", "@PJL SET PAPER=CUSTOM"},
             {"PAPERWIDTH", "@PJL SET PAPERWIDTH=5668"},
             {"PAPERLENGTH", "@PJL SET PAPERLENGTH=7086"}},
    .pageEnd = {},
    .pageStart = "record 96 page start, 4526x5707 pixels, 600x600 dpi [16 bytes]"};

std::string Script(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += line;
    return text;
}

// A zoom of 70 % as every page's header tells it.
const std::vector<zelp::road_test::LineEdit> kZoom70 = {
    {"SCALETYPE", "@PJL SET SCALETYPE=PAPERSCALE"},
    {"PAPERSCALEW", "@PJL SET PAPERSCALEW = 70 "},
    {"PAPERSCALEH", "@PJL SET PAPERSCALEH = 70 "}};
// A zoom of 70 % typed on the basic page before the zoom type is chosen:
// once the page shows the settings again, both axes' boxes show it before
// OK, as the device mode hands it out.
const std::string kZoom70Typed =
    Script({kBasicPage, "click 2069\n", "type 2049 \"70\"\n", "focus 2059\n", kLayoutPage,
            kBasicPage, "expect 2421 text \"70\"\n", "expect 2419 text \"70\"\n", "ok\n"});
// Separate zooms picked on the basic page, 80 % high and 150 % wide.
const std::string kSeparateZoomsTyped =
    Script({kBasicPage, "click 2069\n", "select 2070 63\n", "type 2419 \"80\"\n",
            "type 2421 \"150\"\n", "focus 2059\n", "expect 2049 enabled 0\n", "ok\n"});
const std::vector<zelp::road_test::LineEdit> kSeparateZooms = {
    {"SCALETYPE", "@PJL SET SCALETYPE=PAPERSCALE"},
    {"PAPERSCALEW", "@PJL SET PAPERSCALEW = 150 "},
    {"PAPERSCALEH", "@PJL SET PAPERSCALEH = 80 "}};
// The pages printed on A5, fitted to it.
const std::vector<zelp::road_test::LineEdit> kOnA5 = {
    {"PAPER", "@PJL SET PAPER=A5"}, {"SCALETYPE", "@PJL SET SCALETYPE=PAPERDEFSCALE"}};
// The A4 page the application draws on.
// The finisher's notice, answered with its OK.
constexpr const char* kNoticeAnswered = "answer \"#10018\" OK\n";
constexpr const char* kA4PageStart =
    "record 96 page start, 4763x6818 pixels, 600x600 dpi [16 bytes]";

// Binding margins of 0.5 in on odd pages and 0.25 in on even pages, in
// dots of 600 dpi, after the margin shift the switch also sends.
const ExpectedJob kMarginsOddAndEven = {.job = {{"SHIFTX", "@PJL SET SHIFTX = 0 "},
                                                {"SHIFTY", "@PJL SET SHIFTY = 0 "},
                                                {"MARGINODD", "@PJL SET MARGINODD = 300 "},
                                                {"MARGINEVEN", "@PJL SET MARGINEVEN = 150 "}},
                                        .page = {},
                                        .pageEnd = {},
                                        .pageStart = {}};

// The presets page's paper (A4) and source (tray 2), then the settings saved
// to "office.zst" in the settings-file dialog the output page's
// Save/Restore... button opens (its New button saves).
const std::string kSavedSettingsFile =
    Script({"select 2017 41\n", "select 2007 3\n", kOutputPage, "click 2113\n",
            "type 1152 \"office.zst\"\n", "click 5001\n", "ok\n"});
// The same dialog in another sheet: its Read button reads "office.zst" back.
const std::string kReadSettingsFile =
    Script({kOutputPage, "click 2113\n", "type 1152 \"office.zst\"\n", "click 5002\n", "ok\n"});
// A4 from tray 2, one-sided.
const ExpectedJob kA4FromTrayTwo = {
    .job = {},
    .page = {{"PAPER", "@PJL SET PAPER=A4"}, {"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY2"}},
    .pageEnd = {},
    .pageStart = kA4PageStart};

// Legal picked, then staple and punch ticked on the finishing page, each
// answered with the notice that staple and punch are off, and both stay off.
const std::string kFinishingOnLegal =
    Script({kBasicPage, "select 2017 49\n", kFinishingPage, "click 2099\n",
            "expect 2099 checked 0\n", "click 2101\n", "expect 2101 checked 0\n", "ok\n"});

// A4 picked on the basic page, from tray 1, and the job's page lines.
constexpr const char* kA4FromTrayOne = "select 0x3020 1\nselect 2017 41\nselect 2007 2\n";
const ExpectedJob kA4FromTrayOneJob = {
    .job = {},
    .page = {{"PAPER", "@PJL SET PAPER=A4"}, {"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY1"}},
    .pageEnd = {},
    .pageStart = kA4PageStart};

// The finishing page of a printer without a finisher: the staple and punch
// switches, their position lists and labels are not in sight.
const std::string kFinishingWithoutAFinisher =
    Script({kFinishingPage, "expect 2099 visible 0\n", "expect 2474 visible 0\n",
            "expect 2100 visible 0\n", "expect 2101 visible 0\n", "expect 2475 visible 0\n",
            "expect 2102 visible 0\n", "ok\n"});

// The device sheet's tray list (2166): trays 1 to 3 and the bypass tray,
// and the large-capacity tray (row 7) once the options list (2164) installs
// it; its paper (2168) and paper type (2170) are the selected tray's.
const std::string kLargeTrayAbsent =
    Script({"expect 2166 count 4\n", "select 2166 4\n", "expect 2166 data 4\n", "ok\n"});
const std::string kLargeTrayInstalled =
    Script({"select 2164 274\n", "expect 2166 count 5\n", "select 2166 7\n", "expect 2166 data 7\n",
            "expect 2168 data 41\n", "expect 2170 data 10\n", "ok\n"});
// Installed, then Letter and the second paper type loaded in it: tray 1
// keeps its own A4 and plain paper, and the large-capacity tray shows its
// own again when it is picked once more.
const std::string kLargeTrayLoadedWithLetter =
    Script({"select 2164 274\n", "expect 2166 count 5\n", "select 2166 7\n",
            "expect 2168 data 41\n", "select 2168 48\n", "select 2170 11\n", "select 2166 2\n",
            "expect 2168 data 41\n", "expect 2170 data 10\n", "select 2166 7\n",
            "expect 2168 data 48\n", "expect 2170 data 11\n", "ok\n"});
// The set-up page labels the tray; the basic page's source picks it for
// the application's Letter document.
const std::string kLargeTrayPicked =
    Script({kSetupPage, "expect 2539 visible 1\n", kBasicPage, "select 2007 7\n", "ok\n"});
// The same while the tray holds A4: the notice that the tray lacks the paper.
const std::string kLargeTrayLacksLetter =
    Script({kSetupPage, "expect 2539 visible 1\n", kBasicPage, "select 2007 7\n",
            "answer \"#10002\" OK\n", "ok\n"});

// Tray 1 set on the device sheet to hold its paper turned (2175): the
// finisher then also takes the left and right staple and punch positions of
// an upright A4 page, which the trays as shipped feed for the top ones.
constexpr const char* kTrayOneTurned = "click 2175\n";

// The device sheet's installed-options list (2164): a click on a row
// (picking it) ticks it; the multi-folding finisher and its punch unit
// (with tray 1 turned), or the duplex unit.
const std::string kFinisherAndPunchUnitInstalled =
    Script({"select 2164 13607\n", "select 2164 13608\n", kTrayOneTurned, "ok\n"});
const std::string kDuplexUnitInstalled = Script({"select 2164 13606\n", "ok\n"});

// A two-sided job: duplex switched on, then the binding.
std::vector<zelp::road_test::LineEdit> TwoSided(const std::string& binding) {
    return {{"DUPLEX", "@PJL SET DUPLEX=ON"}, {"BINDING", "@PJL SET BINDING=" + binding}};
}

// Edits one after the other.
std::vector<zelp::road_test::LineEdit> Joined(std::vector<zelp::road_test::LineEdit> first,
                                              const std::vector<zelp::road_test::LineEdit>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Two-sided bound at the sheet's long or short edge, upright or turned.
const ExpectedJob kLongEdge = {.job = TwoSided("LONGEDGE"),
                               .page = {},
                               .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}},
                               .pageStart = {}};
const ExpectedJob kShortEdge = {.job = TwoSided("SHORTEDGE"),
                                .page = {},
                                .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}},
                                .pageStart = {}};
constexpr const char* kLetterLandscapePageStart =
    "record 96 page start, 6402x4902 pixels, 600x600 dpi [16 bytes]";
const ExpectedJob kLandscapeLongEdge = {.job = TwoSided("LONGEDGE"),
                                        .page = {{"ORIENTATION", "@PJL SET ORIENTATION=LANDSCAPE"}},
                                        .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}},
                                        .pageStart = kLetterLandscapePageStart};
const ExpectedJob kLandscapeShortEdge = {
    .job = TwoSided("SHORTEDGE"),
    .page = {{"ORIENTATION", "@PJL SET ORIENTATION=LANDSCAPE"}},
    .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}},
    .pageStart = kLetterLandscapePageStart};

// A job locked for alice with her PIN, and a proof of it held for her.
const ExpectedJob kLockedForAlice = {.job = {{"HOLD", "@PJL SET HOLD=ON"},
                                             {"HOLDTYPE", "@PJL SET HOLDTYPE=PRIVATE"},
                                             {"USERNAME", "@PJL SET USERNAME = \"alice\" "},
                                             {"HOLDKEY", "@PJL SET HOLDKEY = \"8642\" "}},
                                     .page = {},
                                     .pageEnd = {},
                                     .pageStart = {}};
const ExpectedJob kProofForAlice = {
    .job = {{"HOLD", "@PJL SET HOLD=PROOF"}, {"USERNAME", "@PJL SET USERNAME = \"alice\" "}},
    .page = {},
    .pageEnd = {},
    .pageStart = {}};
// Secure print for alice with her PIN, picked in a sheet.
// A quality of the user's own: on the quality page the user quality box
// ticked, the second place picked and edited (Edit...: a name and 300 dpi
// in the user settings, OK), the sheet closed with OK.
const std::string kRegisterDraftQuality =
    Script({kQualityPage, "click 2133\n", "select 2134 136\n", "click 2136\n",
            "type 2281 \"Draft\"\n", "select 2251 84\n", "ok\n", "ok\n"});
// The same in the fifth place, where the samples keep no quality yet.
const std::string kRegisterDraftQualityInAnEmptyPlace =
    Script({kQualityPage, "click 2133\n", "select 2134 139\n", "click 2136\n",
            "type 2281 \"Draft\"\n", "select 2251 84\n", "ok\n", "ok\n"});
const ExpectedJob kAt300Dpi = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=300"}},
                               .page = {},
                               .pageEnd = {},
                               .pageStart = "record 96 page start, 2450x3200 pixels, 300x300 dpi "
                                            "[16 bytes]"};
const std::string kSecurePrintForAlice =
    Script({"select 2032 57\n", "click 2033\n", "type 2241 \"alice\"\n", "type 2245 \"8642\"\n",
            "click 1\n", "type 2527 \"8642\"\n", "click 1\n", "ok\n"});
// The print-type list's text as a Japanese sheet shows it: 機密印刷 (secure
// print) and 試し印刷 (proof print).
constexpr const char* kJapaneseSecurePrint =
    "expect 2032 text \"\xE6\xA9\x9F\xE5\xAF\x86\xE5\x8D\xB0\xE5\x88\xB7\"\n";
constexpr const char* kJapaneseProofPrint =
    "expect 2032 text \"\xE8\xA9\xA6\xE3\x81\x97\xE5\x8D\xB0\xE5\x88\xB7\"\n";

// The presets page's paper-size label as a Japanese sheet shows it (用紙サイズ:).
constexpr const char* kJapanesePaperLabel =
    "expect 2016 text \"\xE7\x94\xA8\xE7\xB4\x99\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA:\"\n";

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
     .sheet = Script({kBasicPage, "select 2017 40\n", "click 2027\n", "ok\n"}),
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
     .expected = {.job = {{"NUP", "@PJL SET NUP=2"}}}},
    // Four pages on a sheet: the pages list of the layout page.
    {.name = "FourPagesPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "select 2083 65\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}}},
    // Four pages on a sheet of the colour sample.
    {.name = "FourPagesPerSheetColour",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2082\n", "select 2083 65\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}}},
    // Nine pages on a sheet, then back to two: the layout follows the list.
    {.name = "NinePagesPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "select 2083 66\n", "ok\n"}),
     .pages = 9,
     .expected = {.job = {{"NUP", "@PJL SET NUP=9"}}}},
    {.name = "FourPagesThenTwoPerSheet",
     .sheet = Script({kLayoutPage, "click 2082\n", "select 2083 65\n", "select 2083 64\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"NUP", "@PJL SET NUP=2"}}}},
    // The second order picture of two pages on a sheet (right to left),
    // picked after the N-up switch: the job carries that order.
    {.name = "TwoPagesPerSheetRightToLeft",
     .sheet = Script(
         {kLayoutPage, "click 2082\n", "select 2085 6246\n", "expect 2085 cursel 1\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"NUP", "@PJL SET NUP=2R"}}}},
    // The same with four pages, the list's four-page entry first.
    {.name = "FourPagesPerSheetSecondOrder",
     .sheet =
         Script({kLayoutPage, "click 2082\n", "select 2083 65\n", "select 2085 6250\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4R"}}}},
    // An order picture picked while N-up is off turns N-up on and says so.
    {.name = "OrderPictureTurnsPagesPerSheetOn",
     .sheet = Script({kLayoutPage, "select 2085 6246\n", "answer #10055 ok\n",
                      "expect 2082 checked 1\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"NUP", "@PJL SET NUP=2R"}}}},
    // Tray 2 as the paper source on the basic page.
    {.name = "TrayTwoAsTheSource",
     .sheet = Script({kBasicPage, "select 2007 3\n", "ok\n"}),
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY2"}}},
     .devmode = {{"dmDefaultSource", 3}}},
    // Two-sided on the colour sample, bound on the left of the upright page:
    // its long edge, DMDUP_VERTICAL.
    {.name = "TwoSidedLongEdge",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "select 2087 6327\n", "ok\n"}),
     .expected = kLongEdge,
     .devmode = {{"dmDuplex", 2}}},
    // Two-sided on the colour sample, bound at the top of the upright page:
    // its short edge, DMDUP_HORIZONTAL.
    {.name = "TwoSidedShortEdge",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "select 2087 6329\n", "ok\n"}),
     .expected = kShortEdge,
     .devmode = {{"dmDuplex", 3}}},
    // Two-sided switched on alone binds on the left: the long edge.
    {.name = "TwoSidedWithItsDefaultBinding",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "expect 2087 data 6327\n", "ok\n"}),
     .expected = kLongEdge,
     .devmode = {{"dmDuplex", 2}}},
    // Turned, the page's top is the sheet's long edge and its left the
    // short edge: the turned binding list offers both.
    {.name = "TwoSidedLandscapeBoundAtTheTop",
     .sample = Sample::kColour,
     .sheet = Script({kBasicPage, "click 2027\n", kLayoutPage, "click 2086\n",
                      "expect 2467 visible 1\n", "select 2467 6343\n", "ok\n"}),
     .expected = kLandscapeLongEdge,
     .devmode = {{"dmDuplex", 2}, {"dmOrientation", 2}}},
    {.name = "TwoSidedLandscapeBoundOnTheLeft",
     .sample = Sample::kColour,
     .sheet = Script(
         {kBasicPage, "click 2027\n", kLayoutPage, "click 2086\n", "select 2467 6341\n", "ok\n"}),
     .expected = kLandscapeShortEdge,
     .devmode = {{"dmDuplex", 3}, {"dmOrientation", 2}}},
    // Bound on the right: the long edge upright, the short edge turned.
    {.name = "TwoSidedBoundOnTheRight",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "select 2087 6328\n", "ok\n"}),
     .expected = kLongEdge,
     .devmode = {{"dmDuplex", 2}}},
    {.name = "TwoSidedLandscapeBoundOnTheRight",
     .sample = Sample::kColour,
     .sheet = Script(
         {kBasicPage, "click 2027\n", kLayoutPage, "click 2086\n", "select 2467 6342\n", "ok\n"}),
     .expected = kLandscapeShortEdge,
     .devmode = {{"dmDuplex", 3}, {"dmOrientation", 2}}},
    // A booklet: the binding list's booklet, opened to the left, with the
    // creep of its nested sheets (none set), which no other binding sends.
    {.name = "Booklet",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "select 2087 6332\n", "ok\n"}),
     .expected = {.job =
                      Joined(TwoSided("BOOKLET"), {{"CREEPINSIDE", "@PJL SET CREEPINSIDE = 0 "},
                                                   {"CREEPOUTSIDE", "@PJL SET CREEPOUTSIDE = 0 "}}),
                  .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END DUPLEX"}}},
     .devmode = {{"dmDuplex", 2}}},
    // An application's two-sided request, DMDUP_VERTICAL for the long edge
    // and DMDUP_HORIZONTAL for the short edge, upright and turned: closed in
    // the sheet untouched, or printed as it is.  None prints a booklet.
    {.name = "ApplicationAsksForTheLongEdge",
     .sample = Sample::kColour,
     .appFields = {{"dmDuplex", 2}},
     .sheet = "ok\n",
     .expected = kLongEdge,
     .devmode = {{"dmDuplex", 2}}},
    {.name = "ApplicationPrintsTheLongEdge",
     .sample = Sample::kColour,
     .appFields = {{"dmDuplex", 2}},
     .expected = kLongEdge},
    {.name = "ApplicationAsksForTheShortEdge",
     .sample = Sample::kColour,
     .appFields = {{"dmDuplex", 3}},
     .sheet = "ok\n",
     .expected = kShortEdge,
     .devmode = {{"dmDuplex", 3}}},
    {.name = "ApplicationPrintsTheShortEdge",
     .sample = Sample::kColour,
     .appFields = {{"dmDuplex", 3}},
     .expected = kShortEdge},
    {.name = "ApplicationAsksForTheLongEdgeTurned",
     .sample = Sample::kColour,
     .appFields = {{"dmOrientation", 2}, {"dmDuplex", 2}},
     .sheet = "ok\n",
     .expected = kLandscapeLongEdge,
     .devmode = {{"dmDuplex", 2}, {"dmOrientation", 2}}},
    {.name = "ApplicationPrintsTheShortEdgeTurned",
     .sample = Sample::kColour,
     .appFields = {{"dmOrientation", 2}, {"dmDuplex", 3}},
     .expected = kLandscapeShortEdge},
    // The monochrome sample with its duplex unit installed, likewise.
    {.name = "ApplicationPrintsTheLongEdgeOnceTheDuplexUnitIsInstalled",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kDuplexUnitInstalled,
     .appFields = {{"dmDuplex", 2}},
     .expected = kLongEdge},
    // Without it, a two-sided request prints one-sided.
    {.name = "ApplicationAsksForTwoSidedWithoutADuplexUnit",
     .appFields = {{"dmDuplex", 2}},
     .sheet = "ok\n",
     .devmode = {{"dmDuplex", 1}}},
    // An application asks for 1200 dpi and the user only presses OK.
    {.name = "ApplicationAsksFor1200Dpi",
     .application = {"devmode", "{printer}", "--set", "dmPrintQuality=1200", "--out", "{app}"},
     .sheet = "ok\n",
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .page = {},
                  .pageEnd = {},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}, {"dmYResolution", 1200}}},
    // An application asks for a paper of 200 x 250 mm.
    {.name = "ApplicationAsksForACustomSize",
     .appFields = {{"dmFields", DM_PAPERSIZE | DM_FORMNAME},
                   {"dmPaperLength", 2500},
                   {"dmPaperWidth", 2000}},
     .sheet = "ok\n",
     .expected = kCustom200x250,
     .devmode = {{"dmPaperSize", 256}, {"dmPaperLength", 2500}, {"dmPaperWidth", 2000}}},
    // The user picks the custom size on the basic page and gives 200 x 250 mm
    // in the custom-size dialog it opens.
    {.name = "CustomSizeTypedInTheSheet",
     .sheet = Script({"unit mm\n", kBasicPage, "select 2017 751\n", "expect 2682 visible 1\n",
                      "expect 2683 visible 0\n", "type 2689 \"200\"\n", "focus 2682\n",
                      "type 2682 \"250\"\n", "focus 2689\n", "click IDOK\n", "ok\n"}),
     .expected = kCustom200x250,
     .devmode = {{"dmPaperSize", 256}, {"dmPaperLength", 2500}, {"dmPaperWidth", 2000}}},
    // The same on the colour sample, with the dialog's sizes in inches: the
    // job prints the length typed (9.84 in), not the 250.0 mm the public
    // field rounds it to.
    {.name = "CustomSizeTypedInTheSheetColour",
     .sample = Sample::kColour,
     .sheet =
         Script({"unit inch\n", kBasicPage, "select 2017 751\n", "type 2689 \"7.87\"\n",
                 "focus 2682\n", "type 2682 \"9.84\"\n", "focus 2689\n", "click IDOK\n", "ok\n"}),
     .expected = {.page = {{"PAPER", "@PJL SET PAPER=CUSTOM"},
                           {"PAPERWIDTH", "@PJL SET PAPERWIDTH=5666"},
                           {"PAPERLENGTH", "@PJL SET PAPERLENGTH=7084"}},
                  .pageStart = "record 96 page start, 4524x5707 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 256}, {"dmPaperLength", 2500}, {"dmPaperWidth", 1999}}},
    // The administrator installs the large-capacity tray in the device sheet
    // (the options list's only row), finds it in the tray list and loads it
    // with Letter; the next application's user sees its label on the set-up
    // page and picks it for a Letter document without a notice.
    {.name = "LargeCapacityTrayInstalled",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayLoadedWithLetter,
     .sheet = kLargeTrayPicked,
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=LCT"}}},
     .devmode = {{"dmDefaultSource", 11}}},
    {.name = "LargeCapacityTrayInstalledColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayLoadedWithLetter,
     .sheet = kLargeTrayPicked,
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=LCT"}}},
     .devmode = {{"dmDefaultSource", 11}}},
    // Installed but left with its A4: picked for a Letter document, it
    // answers with the notice the other trays give for a paper they lack.
    {.name = "LargeCapacityTrayWithoutThePaper",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayInstalled,
     .sheet = kLargeTrayLacksLetter,
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=LCT"}}},
     .devmode = {{"dmDefaultSource", 11}}},
    {.name = "LargeCapacityTrayWithoutThePaperColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayInstalled,
     .sheet = kLargeTrayLacksLetter,
     .expected = {.page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=LCT"}}},
     .devmode = {{"dmDefaultSource", 11}}},
    // Until it is installed, neither the device sheet's tray list nor the
    // set-up page has a place for it.
    {.name = "LargeCapacityTrayNotInstalled",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayAbsent,
     .sheet = Script({kSetupPage, "expect 2539 visible 0\n", "ok\n"}),
     .expected = {},
     .devmode = {{"dmDefaultSource", 7}}},
    {.name = "LargeCapacityTrayNotInstalledColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kLargeTrayAbsent,
     .sheet = Script({kSetupPage, "expect 2539 visible 0\n", "ok\n"}),
     .expected = {},
     .devmode = {{"dmDefaultSource", 7}}},
    // A zoom of 70 % typed on the basic page.
    {.name = "Zoom70",
     .sheet = kZoom70Typed,
     .expected = {.page = kZoom70},
     .devmode = {{"dmScale", 70}}},
    {.name = "Zoom70Colour",
     .sample = Sample::kColour,
     .sheet = kZoom70Typed,
     .expected = {.page = kZoom70},
     .devmode = {{"dmScale", 70}}},
    // Separate zooms: the vertical and horizontal boxes, open once the
    // scaling list gives each direction its own, each reach the job.
    {.name = "SeparateZooms", .sheet = kSeparateZoomsTyped, .expected = {.page = kSeparateZooms}},
    {.name = "SeparateZoomsColour",
     .sample = Sample::kColour,
     .sheet = kSeparateZoomsTyped,
     .expected = {.page = kSeparateZooms}},
    // The same zoom typed on the presets page.
    {.name = "Zoom70OnThePresetsPage",
     .sheet = Script({"type 2020 \"70\"\n", "focus 2029\n", "ok\n"}),
     .expected = {.page = kZoom70},
     .devmode = {{"dmScale", 70}}},
    // Each arrow of the copies spin moves the count by one.
    {.name = "CopiesSpinStepsByOne",
     .sheet = Script({kBasicPage, "scroll 2060 LINEUP\n", "scroll 2060 LINEUP\n",
                      "scroll 2060 LINEDOWN\n", "expect 2059 text \"2\"\n", "ok\n"}),
     .expected = {.job = {{"COPIES", "@PJL SET COPIES = 2 "}}},
     .devmode = {{"dmCopies", 2}}},
    // An application asks for a scale of 70 %: the sheet keeps it, and so
    // does the job printed with the application's own device mode.
    {.name = "ApplicationAsksForAScaleOf70",
     .appFields = {{"dmScale", 70}},
     .sheet = "ok\n",
     .expected = {.page = kZoom70},
     .devmode = {{"dmScale", 70}}},
    {.name = "ApplicationPrintsAScaleOf70",
     .appFields = {{"dmScale", 70}},
     .expected = {.page = kZoom70}},
    // An A4 document printed on A5: the printer fits the pages to it.
    {.name = "A4DocumentOnA5",
     .sheet = Script({kBasicPage, "select 2017 41\n", "select 2053 42\n", "ok\n"}),
     .expected = {.page = kOnA5, .pageStart = kA4PageStart},
     .devmode = {{"dmPaperSize", 9}}},
    {.name = "A4DocumentOnA5Colour",
     .sample = Sample::kColour,
     .sheet = Script({kBasicPage, "select 2017 41\n", "select 2053 42\n", "ok\n"}),
     .expected = {.page = kOnA5, .pageStart = kA4PageStart},
     .devmode = {{"dmPaperSize", 9}}},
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
                  .page = {},
                  .pageEnd = {},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}}},
    // Two pages per sheet from tray 2 saved as the preset "Office" in one
    // sheet, then picked again in the presets list of a new application's
    // sheet.  A preset holds the layout, finishing, tray and media settings;
    // the paper, orientation and copies stay the application's, so the A3
    // and the two copies chosen with it do not come back.
    {.name = "PresetSavedAndPickedAgain",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = Script({kBasicPage, "select 2017 40\n", "type 2059 \"2\"\n", "select 2007 3\n",
                            kLayoutPage, "click 2082\n", "click 2080\n", "focus 2452\n",
                            "type 2452 \"Office\"\n", "click 1\n"}),
     .sheet = Script({"select 2001 122\n", "expect 2001 cursel 3\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"NUP", "@PJL SET NUP=2"}},
                  .page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY2"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmCopies", 1}, {"dmDefaultSource", 3}}},
    {.name = "PresetSavedAndPickedAgainColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = Script({kBasicPage, "select 2017 40\n", "type 2059 \"2\"\n", "select 2007 3\n",
                            kLayoutPage, "click 2082\n", "click 2080\n", "focus 2452\n",
                            "type 2452 \"Office\"\n", "click 1\n"}),
     .sheet = Script({"select 2001 122\n", "expect 2001 cursel 3\n", "ok\n"}),
     .pages = 2,
     .expected = {.job = {{"NUP", "@PJL SET NUP=2"}},
                  .page = {{"MEDIASOURCE", "@PJL SET MEDIASOURCE=TRAY2"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmCopies", 1}, {"dmDefaultSource", 3}}},
    // The shipped "4 in 1" preset picked in the presets list: four pages on
    // each sheet, on the application's paper and orientation.
    {.name = "ShippedFourInOnePreset",
     .sheet = Script({"select 2001 121\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmOrientation", 1}}},
    {.name = "ShippedFourInOnePresetColour",
     .sample = Sample::kColour,
     .sheet = Script({"select 2001 121\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmOrientation", 1}}},
    // A4 from tray 2 chosen on the presets page, saved to a settings file
    // with the output page's Save/Restore... button, printed; then read
    // back from that file in another application's sheet and printed:
    // the two jobs are the same, one-sided.
    {.name = "SettingsFileSavedFromTheSheet",
     .sheet = kSavedSettingsFile,
     .expected = kA4FromTrayTwo,
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 3}, {"dmDuplex", 1}}},
    {.name = "SettingsFileReadInAnotherSheet",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = kSavedSettingsFile,
     .sheet = kReadSettingsFile,
     .expected = kA4FromTrayTwo,
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 3}, {"dmDuplex", 1}}},
    {.name = "SettingsFileSavedFromTheSheetColour",
     .sample = Sample::kColour,
     .sheet = kSavedSettingsFile,
     .expected = kA4FromTrayTwo,
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 3}, {"dmDuplex", 1}}},
    {.name = "SettingsFileReadInAnotherSheetColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = kSavedSettingsFile,
     .sheet = kReadSettingsFile,
     .expected = kA4FromTrayTwo,
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 3}, {"dmDuplex", 1}}},
    // A4 stapled twice on the left and punched on the left on the colour
    // sample, its finisher kept by the device sheet's OK, where tray 1 is
    // set to hold the paper turned.
    {.name = "StapleAndPunch",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = Script({kTrayOneTurned, "ok\n"}),
     .sheet = Script({kBasicPage, "select 2017 41\n", kFinishingPage, "click 2099\n",
                      "select 2100 6361\n", "click 2101\n", "select 2102 6395\n", "ok\n"}),
     .expected = {.job = {{"STAPLE", "@PJL SET STAPLE=LEFTDOUBLE"},
                          {"PUNCH", "@PJL SET PUNCH=LEFT2"}},
                  .page = {{"PAPER", "@PJL SET PAPER=A4"}},
                  .pageStart = "record 96 page start, 4763x6818 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 9}}},
    // Staple and punch ticked on Legal, which no tray of the colour sample
    // holds (its trays hold A4, A3 and Letter): the
    // finisher cannot take the paper, so each is turned off with the notice
    // that says so, as choosing a staple position there does, and the job
    // asks for neither.
    {.name = "StapleAndPunchOnLegalTurnedOff",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = "ok\n",
     .sheet = kFinishingOnLegal,
     .expected = {.page = {{"PAPER", "@PJL SET PAPER=LEGAL"}},
                  .pageStart = "record 96 page start, 4902x8202 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 5}}},
    // A4 from tray 1, which feeds it short edge first as shipped: the
    // finisher makes the top positions of the upright sheet and refuses the
    // side ones, with the notice, which turns the refused one off alone.
    {.name = "TwoStaplesOnTheLeftRefusedFromATrayFedShortEdge",
     .sample = Sample::kColour,
     .sheet = Script({kA4FromTrayOne, kFinishingPage, "click 2099\n", "select 2100 6361\n",
                      kNoticeAnswered, "expect 2099 checked 0\n", "ok\n"}),
     .expected = kA4FromTrayOneJob,
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 1}}},
    {.name = "TwoStaplesOnTheTopFromATrayFedShortEdge",
     .sample = Sample::kColour,
     .sheet = Script({kA4FromTrayOne, kFinishingPage, "click 2099\n", "select 2100 6362\n",
                      "expect 2099 checked 1\n", "ok\n"}),
     .expected = {.job = {{"STAPLE", "@PJL SET STAPLE=TOPDOUBLE"}},
                  .page = kA4FromTrayOneJob.page,
                  .pageStart = kA4PageStart},
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 1}}},
    {.name = "RefusedPunchPositionKeepsTheStaple",
     .sample = Sample::kColour,
     .sheet = Script({kA4FromTrayOne, kFinishingPage, "click 2099\n", "click 2101\n",
                      "expect 2101 checked 1\n", "select 2102 6395\n", kNoticeAnswered,
                      "expect 2101 checked 0\n", "expect 2099 checked 1\n", "ok\n"}),
     .expected = {.job = {{"STAPLE", "@PJL SET STAPLE=TOPLEFT"}},
                  .page = kA4FromTrayOneJob.page,
                  .pageStart = kA4PageStart},
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 1}}},
    // Tray 1 set to feed long edge first: "2 holes, left", which that feed
    // makes on the upright sheet, picked and Punch ticked, prints.
    {.name = "TwoHolesLeftFromATrayFedLongEdge",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = Script({kTrayOneTurned, "ok\n"}),
     .sheet = Script({kA4FromTrayOne, kFinishingPage, "select 2102 6395\n", "click 2101\n",
                      "expect 2101 checked 1\n", "ok\n"}),
     .expected = {.job = {{"PUNCH", "@PJL SET PUNCH=LEFT2"}},
                  .page = kA4FromTrayOneJob.page,
                  .pageStart = kA4PageStart},
     .devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 1}}},
    // The monochrome sample once its finisher and punch unit are ticked in
    // the device sheet's options list: the finishing page offers staple and
    // punch, and the job staples and punches the A4 pages.
    {.name = "StapleAndPunchOnceTheFinisherIsInstalled",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kFinisherAndPunchUnitInstalled,
     .sheet = Script({kBasicPage, "select 2017 41\n", kFinishingPage, "expect 2099 visible 1\n",
                      "expect 2101 visible 1\n", "click 2099\n", "select 2100 6361\n",
                      "click 2101\n", "select 2102 6395\n", "ok\n"}),
     .expected = {.job = {{"STAPLE", "@PJL SET STAPLE=LEFTDOUBLE"},
                          {"PUNCH", "@PJL SET PUNCH=LEFT2"}},
                  .page = {{"PAPER", "@PJL SET PAPER=A4"}},
                  .pageStart = "record 96 page start, 4763x6818 pixels, 600x600 dpi [16 bytes]"},
     .devmode = {{"dmPaperSize", 9}}},
    // The monochrome sample once its duplex unit is ticked in the options
    // list: the layout page offers two-sided printing and the job prints so.
    {.name = "TwoSidedOnceTheDuplexUnitIsInstalled",
     .setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}},
     .setUpScript = kDuplexUnitInstalled,
     .sheet = Script(
         {kLayoutPage, "expect 2086 visible 1\n", "click 2086\n", "select 2087 6327\n", "ok\n"}),
     .expected = kLongEdge,
     .devmode = {{"dmDuplex", 2}}},
    // The monochrome sample has no finisher installed: the finishing page
    // offers neither staple nor punch, and the job asks for neither.
    {.name = "StapleAndPunchNotOfferedWithoutAFinisher",
     .sheet = kFinishingWithoutAFinisher,
     .devmode = {{"dmPaperSize", 1}}},
    // Locked print with its user and PIN typed in the print type's dialog:
    // the PIN leaves the sheet sealed for the user, never in the device
    // mode, and the printer gets it in the job's own line.
    {.name = "LockedPrintWithUserAndPin",
     .sheet =
         Script({"select 2032 57\n", "click 2033\n", "type 2241 \"alice\"\n",
                 "type 2245 \"8642\"\n", "click 1\n", "type 2527 \"8642\"\n", "click 1\n", "ok\n"}),
     .expected = {.job = {{"HOLD", "@PJL SET HOLD=ON"},
                          {"HOLDTYPE", "@PJL SET HOLDTYPE=PRIVATE"},
                          {"USERNAME", "@PJL SET USERNAME = \"alice\" "},
                          {"HOLDKEY", "@PJL SET HOLDKEY = \"8642\" "}}},
     .secret = "8642"},
    // The print types picked by the names the list shows, in an English and
    // in a Japanese sheet: "Secure print" asks for the PIN and locks the
    // job; "Proof print" asks for none and prints a proof.
    {.name = "SecurePrintByItsName",
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_ENGLISH"}},
     .sheet = Script({"select 2032 57\n", "expect 2032 text \"Secure print\"\n", "click 2033\n",
                      "type 2241 \"alice\"\n", "type 2245 \"8642\"\n", "click 1\n",
                      "type 2527 \"8642\"\n", "click 1\n", "ok\n"}),
     .expected = kLockedForAlice,
     .secret = "8642"},
    {.name = "SecurePrintByItsNameInAJapaneseSheet",
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_JAPANESE"}},
     .sheet =
         Script({"select 2032 57\n", kJapaneseSecurePrint, "click 2033\n", "type 2241 \"alice\"\n",
                 "type 2245 \"8642\"\n", "click 1\n", "type 2527 \"8642\"\n", "click 1\n", "ok\n"}),
     .expected = kLockedForAlice,
     .secret = "8642"},
    {.name = "ProofPrintByItsName",
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_ENGLISH"}},
     .sheet = Script({"select 2032 55\n", "expect 2032 text \"Proof print\"\n", "click 2033\n",
                      "type 2241 \"alice\"\n", "click 1\n", "ok\n"}),
     .expected = kProofForAlice},
    {.name = "ProofPrintByItsNameInAJapaneseSheet",
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_JAPANESE"}},
     .sheet = Script({"select 2032 55\n", kJapaneseProofPrint, "click 2033\n",
                      "type 2241 \"alice\"\n", "click 1\n", "ok\n"}),
     .expected = kProofForAlice},
    // Restore Defaults puts a page's settings back to their defaults: after
    // changes on the page and a press of its button, the job is the untouched
    // one.
    {.name = "RestoreDefaultsOnTheBasicPage",
     .sheet = Script({kBasicPage, "click 2027\n", "type 2059 \"3\"\n", "select 2007 3\n",
                      "select 2053 42\n", "click 2069\n", "type 2049 \"70\"\n", "click 2076\n",
                      "ok\n"})},
    {.name = "RestoreDefaultsOnTheLayoutPage",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "click 2086\n", "select 2087 6329\n", "click 2082\n",
                      "click 2084\n", "click 2093\n", "ok\n"})},
    {.name = "RestoreDefaultsOnTheFinishingPage",
     .sample = Sample::kColour,
     .sheet = Script(
         {kFinishingPage, "click 2106\n", "click 2099\n", "click 2101\n", "click 2107\n", "ok\n"})},
    // Secure print picked in one application's sheet is that document's: the
    // next application's own device mode prints as it says, closed in its
    // sheet untouched or printed directly, and holds no job nobody can
    // release.
    {.name = "NextApplicationAfterASecurePrint",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}", "--out", "{app}"}},
     .setUpScript = kSecurePrintForAlice},
    {.name = "NextApplicationsSheetAfterASecurePrint",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}", "--out", "{app}"}},
     .setUpScript = kSecurePrintForAlice,
     .sheet = "ok\n"},
    {.name = "NextApplicationAfterASecurePrintColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}", "--out", "{app}"}},
     .setUpScript = kSecurePrintForAlice},
    // Letterhead, then recycled paper picked in the basic page's paper-type
    // list: the printer is told the paper the list showed.
    {.name = "LetterheadPaper",
     .sheet = Script({kBasicPage, "select 2064 17\n", "ok\n"}),
     .expected = {.job = {{"MEDIATYPE", "@PJL SET MEDIATYPE=LETTERHEAD"}}}},
    {.name = "LetterheadPaperColour",
     .sample = Sample::kColour,
     .sheet = Script({kBasicPage, "select 2064 17\n", "ok\n"}),
     .expected = {.job = {{"MEDIATYPE", "@PJL SET MEDIATYPE=LETTERHEAD"}}}},
    {.name = "RecycledPaper",
     .sheet = Script({kBasicPage, "select 2064 11\n", "ok\n"}),
     .expected = {.job = {{"MEDIATYPE", "@PJL SET MEDIATYPE=RECYCLED"}}}},
    {.name = "RecycledPaperColour",
     .sample = Sample::kColour,
     .sheet = Script({kBasicPage, "select 2064 11\n", "ok\n"}),
     .expected = {.job = {{"MEDIATYPE", "@PJL SET MEDIATYPE=RECYCLED"}}}},
    // A front and a back cover, each confirmed in its dialog.
    {.name = "FrontAndBackCovers",
     .sheet = Script({kCoversPage, "click 2071\n", "click 2814\n", "click 1\n", "click 2724\n",
                      "click 2725\n", "click 1\n", "ok\n"}),
     .expected = {.job = {{"COVER", "@PJL SET COVER=BLANK"},
                          {"COVERTRAY", "@PJL SET COVERTRAY=BYPASS"},
                          {"COVERMEDIATYPE", "@PJL SET COVERMEDIATYPE=THICK"},
                          {"BACKCOVER", "@PJL SET BACKCOVER=BLANK"},
                          {"BACKCOVERTRAY", "@PJL SET BACKCOVERTRAY=BYPASS"},
                          {"BACKCOVERMEDIATYPE", "@PJL SET BACKCOVERMEDIATYPE=THICK"}}}},
    // Chapters beginning on page 3, added in the chapter dialog.
    {.name = "ChaptersFromPageThree",
     .sheet = Script({kCoversPage, "click 2726\n", "click 2727\n", "type 2776 \"3\"\n",
                      "click 2792\n", "click 1\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"CHAPTER", "@PJL SET CHAPTER=ON"},
                          {"CHAPTERPRINTTRAY1", "@PJL SET CHAPTERPRINTTRAY1 = BYPASS "},
                          {"CHAPTERPRINTDUPLEX1", "@PJL SET CHAPTERPRINTDUPLEX1 = OFF "},
                          {"CHAPTERPAGENUMBER1", "@PJL SET CHAPTERPAGENUMBER1 = 3 "},
                          {"CHAPTERPAGE1", "@PJL SET CHAPTERPAGE1 = BLANK "},
                          {"CHAPTERPAGETRAY1", "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 "}}}},
    // Toner saving ticked on the quality page.
    {.name = "TonerSaving",
     .sheet = Script({kQualityPage, "click 2405\n", "ok\n"}),
     .expected = {.job = {{"ECONOMODE", "@PJL SET ECONOMODE=ON"}}}},
    // A binding margin of half an inch typed on the layout page.
    {.name = "BindingMarginHalfInch",
     .sheet = Script({kLayoutPage, "unit inch\n", "click 2103\n", "type 2470 \"0.5\"\n",
                      "focus 2082\n", "ok\n"}),
     .expected = {.job = {{"SHIFTX", "@PJL SET SHIFTX = 300 "},
                          {"SHIFTY", "@PJL SET SHIFTY = 0 "},
                          {"MARGINODD", "@PJL SET MARGINODD = 0 "},
                          {"MARGINEVEN", "@PJL SET MARGINEVEN = 0 "}}}},
    // Binding margins of half an inch on odd pages and a quarter inch on
    // even pages, typed on the layout page: the printer gets them in dots.
    {.name = "BindingMarginsOddAndEven",
     .sheet = Script({kLayoutPage, "unit inch\n", "click 2103\n", "type 2468 \"0.5\"\n",
                      "focus 2469\n", "type 2469 \"0.25\"\n", "focus 2082\n", "ok\n"}),
     .pages = 2,
     .expected = kMarginsOddAndEven},
    {.name = "BindingMarginsOddAndEvenColour",
     .sample = Sample::kColour,
     .sheet = Script({kLayoutPage, "unit inch\n", "click 2103\n", "type 2468 \"0.5\"\n",
                      "focus 2469\n", "type 2469 \"0.25\"\n", "focus 2082\n", "ok\n"}),
     .pages = 2,
     .expected = kMarginsOddAndEven},
    // The copy-protection pattern ticked on the layout page.
    {.name = "CopyProtectionPattern",
     .sheet = Script({kLayoutPage, "click 2928\n", "ok\n"}),
     .expected = {.job = {{"COPYGUARD", "@PJL SET COPYGUARD=ON"},
                          {"COPYGUARDDENSITY", "@PJL SET COPYGUARDDENSITY = 3 "},
                          {"COPYGUARDPOSITION", "@PJL SET COPYGUARDPOSITION=CENTER"},
                          {"COPYGUARDSTYLE", "@PJL SET COPYGUARDSTYLE=REGULAR"},
                          {"COPYGUARDSIZE", "@PJL SET COPYGUARDSIZE = 36 "},
                          {"COPYGUARDANGLE", "@PJL SET COPYGUARDANGLE = 45 "},
                          {"COPYGUARDSPACING", "@PJL SET COPYGUARDSPACING = 10 "}}}},
    // The user quality box ticked: the quality in the list's first place,
    // the shipped "Fine text", prints at 1200 dpi.
    {.name = "ShippedFineTextQuality",
     .sheet = Script({kQualityPage, "click 2133\n", "ok\n"}),
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .page = {},
                  .pageEnd = {},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}}},
    // A program that ticks the user quality box in its device mode
    // (devmode --set) prints the place's quality as the sheet does.
    {.name = "ShippedFineTextQualitySetByAProgram",
     .application = {"devmode", "{printer}", "--set", "zdmUseUserMacro=on", "--out", "{app}"},
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .page = {},
                  .pageEnd = {},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}}},
    // The same on the colour sample (whose colour balance follows the
    // resolution with no choice shown).
    {.name = "ShippedFineTextQualityColour",
     .sample = Sample::kColour,
     .sheet = Script({kQualityPage, "click 2133\n", "ok\n"}),
     .expected = {.job = {{"RESOLUTION", "@PJL SET RESOLUTION=1200"}},
                  .page = {},
                  .pageEnd = {},
                  .pageStart = "record 96 page start, 9804x12804 pixels, 1200x1200 dpi [16 bytes]"},
     .devmode = {{"dmPrintQuality", 1200}}},
    // A quality registered through Edit... in one sheet, picked in the
    // next: the box ticked and the second place chosen print what it keeps.
    {.name = "UserQualityRegisteredThenPicked",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = kRegisterDraftQuality,
     .sheet = Script({kQualityPage, "click 2133\n", "select 2134 136\n", "ok\n"}),
     .expected = kAt300Dpi,
     .devmode = {{"dmPrintQuality", 300}}},
    // The second place, the shipped "Photo" (the printer's own
    // resolution), picked and then its Edit... cancelled: the document
    // keeps "Photo", and the application's next sheet shows it picked, not
    // the first place's "Fine text".
    {.name = "UserQualityEditCancelled",
     .sample = Sample::kColour,
     .setUpScript = Script(
         {kQualityPage, "click 2133\n", "select 2134 136\n", "click 2136\n", "cancel\n", "ok\n"}),
     .application = {"sheet", "document", "{printer}", "--script", "{script}", "--out", "{app}"},
     .sheet = Script({kQualityPage, "expect 2133 checked 1\n", "expect 2134 cursel 1\n", "ok\n"}),
     .devmode = {{"dmPrintQuality", 600}}},
    // The list and Edit... wait for the box; "Photo" chosen as the print
    // quality, the box ticked and the second place picked: the application's
    // next sheet shows that place, not the first.
    {.name = "UserQualityPlaceKeptInTheNextSheet",
     .setUpScript = Script({kQualityPage, "expect 2134 enabled 0\n", "expect 2136 enabled 0\n",
                            "click 2126\n", "click 2133\n", "select 2134 136\n", "ok\n"}),
     .application = {"sheet", "document", "{printer}", "--script", "{script}", "--out", "{app}"},
     .sheet = Script({kQualityPage, "expect 2133 checked 1\n", "expect 2134 cursel 1\n", "ok\n"}),
     .expected = {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=PHOTO"}}},
     .devmode = {{"dmPrintQuality", 600}}},
    {.name = "UserQualityRegisteredInAnEmptyPlaceThenPicked",
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = kRegisterDraftQualityInAnEmptyPlace,
     .sheet = Script({kQualityPage, "click 2133\n", "select 2134 139\n", "ok\n"}),
     .expected = kAt300Dpi,
     .devmode = {{"dmPrintQuality", 300}}},
    {.name = "UserQualityRegisteredThenPickedColour",
     .sample = Sample::kColour,
     .setUp = {{"sheet", "document", "{printer}", "--script", "{script}"}},
     .setUpScript = kRegisterDraftQuality,
     .sheet = Script({kQualityPage, "click 2133\n", "select 2134 136\n", "ok\n"}),
     .expected = kAt300Dpi,
     .devmode = {{"dmPrintQuality", 300}}},
    // Photo chosen as the print quality.
    {.name = "PhotoQuality",
     .sheet = Script({kQualityPage, "click 2126\n", "ok\n"}),
     .expected = {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=PHOTO"}}}},
    // A user who reads the sheet in Japanese picks the shipped "4 in 1"
    // preset of a printer set up in English (on the Japanese machine the
    // printer was set up in Japanese already): four pages on each sheet.
    {.name = "ShippedFourInOnePresetInAJapaneseSheet",
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_JAPANESE"}},
     .sheet = Script({kJapanesePaperLabel, "select 2001 121\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmOrientation", 1}}},
    {.name = "ShippedFourInOnePresetInAJapaneseSheetColour",
     .sample = Sample::kColour,
     .setUp = {{"devmode", "{printer}", "--set", "zdmLanguageID=ZDMLANG_JAPANESE"}},
     .sheet = Script({kJapanesePaperLabel, "select 2001 121\n", "ok\n"}),
     .pages = 4,
     .expected = {.job = {{"NUP", "@PJL SET NUP=4"}}},
     .devmode = {{"dmPaperSize", 1}, {"dmOrientation", 1}}},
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
        const std::vector<std::string> expected = zelp::road_test::ExpectedCommands(task);
        EXPECT_EQ(zelp::road_test::ByKey(run.job.commands), zelp::road_test::ByKey(expected))
            << zelp::road_test::LineDifference(run.job.commands, expected);
        const std::string start = task.expected.pageStart.empty()
                                      ? zelp::road_test::kLetterPageStart
                                      : task.expected.pageStart;
        EXPECT_EQ(run.job.pageStarts, std::vector<std::string>(task.pages, start));
        zelp::road_test::CheckHandedOut(task, run.devmode);
        for (const zelp::road_test::FieldValue& f : task.devmode)
            EXPECT_EQ(zelp::road_test::FieldOf(run.devmode, f.field), f.value) << f.field;
        if (!task.secret.empty()) {
            EXPECT_EQ(run.devmode.find(task.secret), std::string::npos)
                << "the device mode carries the secret";
            const std::size_t first = run.job.bytes.find(task.secret);
            EXPECT_NE(first, std::string::npos);
            EXPECT_EQ(run.job.bytes.find(task.secret, first + 1), std::string::npos)
                << "the job carries the secret beyond its line";
            // Nor does the machine keep it in the clear, in either text form.
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(machine.root())) {
                const std::string leaf = entry.path().filename().string();
                const std::string kind = entry.path().extension().string();
                if (!entry.is_regular_file() || leaf == "step.txt" || kind == ".SPL" ||
                    kind == ".ttf" || kind == ".ttc" || kind == ".otf")
                    continue; // the script typed, the job, the machine's fonts
                const std::string bytes = zelp::test::ReadHostFile(entry.path().string());
                for (const std::size_t unit : {1, 2}) {
                    const std::size_t at =
                        zelp::road_test::FindWholeNumber(bytes, task.secret, unit);
                    EXPECT_EQ(at, std::string::npos)
                        << entry.path() << " keeps the secret at " << at << ": "
                        << zelp::road_test::Surroundings(bytes, at);
                }
            }
        }
        jobs[language == Language::kEnglish ? 0 : 1] = run.job.bytes;
    }
    EXPECT_FALSE(jobs[0].empty());
    EXPECT_TRUE(jobs[0] == jobs[1]) << "the Japanese sheet's job differs from the English one's";
}

// The search for a typed secret in the machine's files: the secret's figures
// count where they stand alone, in narrow or UTF-16 text, and not where they
// are part of a longer number, as in the process start time the spooler
// keeps beside a job.
TEST(SecretSearch, FindsTheFiguresOnlyAsANumberOfTheirOwn) {
    const auto wide = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            out += c;
            out += '\0';
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t unit;
        std::size_t found;
    } cases[] = {
        {"a job line", "@PJL SET HOLDKEY = \"5927\" \r\n", 1, 20},
        {"a whole file", "5927", 1, 0},
        {"a registry text value", wide("HoldKey") + wide("5927"), 2, 14},
        {"inside the start time of a job's process", wide("ProcessStart") + wide("5592712"), 2,
         std::string::npos},
        {"inside a size", "Size=1159270\n", 1, std::string::npos},
        {"after a longer number", "15927 5927", 1, 6},
        {"narrow text, looked for as wide", "5927", 2, std::string::npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zelp::road_test::FindWholeNumber(c.bytes, "5927", c.unit), c.found) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, PrintRoad, ::testing::ValuesIn(kTasks),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// The dialogs the Setup page's buttons open: each setting the printer acts
// on, changed in its dialog and kept with the dialog's OK, is told in the
// job header.  Where a case names the dialog reopened, the change is made in
// one sheet and kept with its OK; a second sheet started from the device
// mode it handed back must show the change in the dialog, and the job is
// printed with that second sheet's device mode.  Every case runs on both
// samples.
struct DialogCase {
    const char* name;
    // The printer's defaults before the application starts ("devmode
    // {printer} --set ..." arguments), and whether the device sheet turns
    // on user authentication first (with the job-control component that
    // keeps the user for the job).
    std::vector<std::string> defaults;
    bool authentication;
    const char* sheet;  // the actions on the Setup page, before its OK
    const char* reopen; // the dialog opened again in the second sheet ("": none)
    const char* line;   // the job-header line that tells the printer
};

const DialogCase kDialogCases[] = {
    // Sets turned by turns: the Sort... button's "Rotated".
    {"SortRotated",
     {},
     false,
     "click 2155\nclick 2186\nclick 1\n",
     "click 2155\nexpect 2186 checked 1\nclick 1\n",
     "@PJL SET COLLATE=ROTATEALL"},
    // The bypass tray's paper set to lie in landscape: its Orientation...
    // dialog's "Set the orientation" box and "Landscape".
    {"BypassTrayLandscape",
     {},
     false,
     "click 2835\nexpect 2836 checked 0\nclick 2836\nclick 2841\nclick 1\n",
     "click 2835\nexpect 2836 checked 1\nexpect 2841 checked 1\nclick 1\n",
     "@PJL SET MANUALPAPERORIENT=LANDSCAPE"},
    // The Rotation... dialog's "Rotate the paper" ticked and the turn given
    // to the printer.
    {"PaperTurnedByThePrinter",
     {},
     false,
     "click 2153\nexpect 3090 checked 0\nclick 3090\nclick 3087\nclick 1\n",
     "click 2153\nexpect 3090 checked 1\nexpect 3087 checked 1\nclick 1\n",
     "@PJL SET PAPERROTATION=ON"},
    // The user of an authenticating printer, typed with the password (twice)
    // in the User Authentication... dialog: the user is told, the password
    // is not.
    {"AuthenticationUser",
     {},
     true,
     "click 3009\ntype 3003 \"alice\"\ntype 3006 \"s3cret\"\nclick 1\ntype 2996 \"s3cret\"\n"
     "click 1\n",
     "",
     "@PJL SET AUTHUSER = \"alice\" "},
};

std::vector<RoadTask> DialogTasks() {
    std::vector<RoadTask> tasks;
    for (const DialogCase& c : kDialogCases) {
        for (const Sample sample : {Sample::kMono, Sample::kColour}) {
            RoadTask task;
            task.name = std::string(c.name) + (sample == Sample::kColour ? "Colour" : "");
            task.sample = sample;
            if (!c.defaults.empty()) {
                std::vector<std::string> step = {"devmode", "{printer}"};
                step.insert(step.end(), c.defaults.begin(), c.defaults.end());
                task.setUp.push_back(step);
            }
            if (c.authentication) {
                const char* dir = sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
                // A second printer of the same driver brings the job-control
                // component into the driver's folder.
                task.setUp.push_back({"printer", "add", "Job Control", "--driver-dir",
                                      std::string(ZELP_SOURCE_DIR) + dir, "--libs",
                                      ZELP_BINARY_DIR "/lib", "--job-control"});
                task.setUp.push_back({"sheet", "device", "{printer}", "--script", "{script}"});
                task.setUpScript = "select 0x3020 2\nclick 2985\nok\n";
            }
            if (*c.reopen != '\0') {
                // The first sheet's OK hands the application its device mode.
                task.setUpScript = std::string(kSetupPage) + c.sheet + "ok\n";
                task.application = {"sheet",    "document", "{printer}", "--script",
                                    "{script}", "--out",    "{app}"};
                task.sheet = std::string(kSetupPage) + c.reopen + "ok\n";
            } else {
                task.sheet = std::string(kSetupPage) + c.sheet + "ok\n";
            }
            task.expected.job = {{LineKey(c.line), c.line}};
            tasks.push_back(task);
        }
    }
    return tasks;
}

INSTANTIATE_TEST_SUITE_P(SetupDialogs, PrintRoad, ::testing::ValuesIn(DialogTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Settings that tell the printer in the job header, each chosen in the
// sheet and kept with its OK; every case runs on both samples.
struct SampleCase {
    const char* name;
    std::string sheet;
    ExpectedJob expected;
    int pages;
};

const SampleCase kSampleCases[] = {
    // The output page's "Reverse page order": the printer stacks the last
    // page first.
    {"ReversePageOrder",
     Script({kOutputPage, "click 2111\n", "ok\n"}),
     {.job = {{"OUTPUTORDER", "@PJL SET OUTPUTORDER=REVERSE"}}},
     2},
    // The output page's "Face down".
    {"FaceDown",
     Script({kOutputPage, "click 3196\n", "ok\n"}),
     {.job = {{"OUTPUTFACE", "@PJL SET OUTPUTFACE=DOWN"}}},
     1},
    // A separation sheet after every third set, on the finishing page.
    {"SeparationSheetEveryThirdSet",
     Script({kFinishingPage, "click 2871\n", "type 2873 \"3\"\n", "focus 2106\n", "ok\n"}),
     {.job = {{"SEPARATIONSHEET", "@PJL SET SEPARATIONSHEET=ON"},
              {"SEPARATIONCYCLE", "@PJL SET SEPARATIONCYCLE = 3 "}}},
     1},
    // Both reversed and face down.
    {"ReversedFaceDown",
     Script({kOutputPage, "click 2111\n", "click 3196\n", "ok\n"}),
     {.job = {{"OUTPUTORDER", "@PJL SET OUTPUTORDER=REVERSE"},
              {"OUTPUTFACE", "@PJL SET OUTPUTFACE=DOWN"}}},
     1},
    // Cardstock covers, front and back, each picked in its dialog's paper
    // type list.
    {"CardstockCovers",
     Script({kCoversPage, "click 2071\n", "click 2814\n", "select 2861 22\n", "click 1\n",
             "click 2724\n", "click 2725\n", "select 2865 22\n", "click 1\n", "ok\n"}),
     {.job = {{"COVER", "@PJL SET COVER=BLANK"},
              {"COVERTRAY", "@PJL SET COVERTRAY=BYPASS"},
              {"COVERMEDIATYPE", "@PJL SET COVERMEDIATYPE=CARDSTOCK"},
              {"BACKCOVER", "@PJL SET BACKCOVER=BLANK"},
              {"BACKCOVERTRAY", "@PJL SET BACKCOVERTRAY=BYPASS"},
              {"BACKCOVERMEDIATYPE", "@PJL SET BACKCOVERMEDIATYPE=CARDSTOCK"}}},
     1},
    // The quality page offers every print mode it pictures but a toner
    // saver, as toner saving is the box of its own; no ink saving and no
    // print balance, which no setting of these printers keeps.
    {"QualityPageOffersWhatPrints",
     Script({kQualityPage, "expect 2122 visible 1\n", "expect 2126 visible 1\n",
             "expect 2127 visible 1\n", "expect 2128 visible 1\n", "expect 2977 visible 1\n",
             "expect 2481 visible 0\n", "expect 2565 visible 1\n", "expect 2883 visible 1\n",
             "expect 3165 visible 0\n", "expect 3169 visible 0\n", "expect 3170 visible 0\n",
             "expect 3171 visible 0\n", "expect 3172 visible 0\n", "click 2127\n", "ok\n"}),
     {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=DTP"}}},
     1},
    // Each print mode tells the printer its own quality.
    {"FineQuality",
     Script({kQualityPage, "click 2977\n", "ok\n"}),
     {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=FINE"}}},
     1},
    {"SpeedQuality",
     Script({kQualityPage, "click 2565\n", "ok\n"}),
     {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=SPEED"}}},
     1},
    {"PresentationQuality",
     Script({kQualityPage, "click 2883\n", "ok\n"}),
     {.job = {{"PRINTMACRO", "@PJL SET PRINTMACRO=PRESENTATION"}}},
     1},
    // Toner saving with strong saving and the lighter density: the printer
    // is told both.
    {"TonerSavingStrongAndLighter",
     Script({kQualityPage, "click 2405\n", "select 2135 107\n", "select 3027 13711\n", "ok\n"}),
     {.job = {{"ECONOMODE", "@PJL SET ECONOMODE=ON"},
              {"ECONOMODELEVEL", "@PJL SET ECONOMODELEVEL=STRONG"},
              {"ECONODENSITY", "@PJL SET ECONODENSITY=LIGHTER"}}},
     1},
};

// Stored print with its user, file name and password typed in the print
// type's dialog: the printer keeps the job under that name.
const std::string kStoredPrintNamed =
    Script({"select 2032 56\n", "click 2033\n", "type 2241 \"alice\"\n", "type 2532 \"report\"\n",
            "type 2533 \"5927\"\n", "click 1\n", "type 2527 \"5927\"\n", "click 1\n", "ok\n"});
const ExpectedJob kStoredAsReport = {.job = {{"HOLD", "@PJL SET HOLD=STORE"},
                                             {"USERNAME", "@PJL SET USERNAME = \"alice\" "},
                                             {"HOLDKEY", "@PJL SET HOLDKEY = \"5927\" "},
                                             {"FILENAME", "@PJL SET FILENAME = \"report\" "}}};
// The same with "Share the print data" ticked: the printer keeps the job
// for every user.
const std::string kStoredPrintShared =
    Script({"select 2032 56\n", "click 2033\n", "type 2241 \"alice\"\n", "type 2532 \"report\"\n",
            "type 2533 \"5927\"\n", "click 3041\n", "click 1\n", "type 2527 \"5927\"\n",
            "click 1\n", "ok\n"});
// A postcard picked on the basic page: it comes from the bypass tray, and
// the device mode names its form.
const std::string kPostcard = Script({kBasicPage, "select 2017 13481\n", "ok\n"});
const ExpectedJob kOnPostcard = {
    .page = {{"PAPER", "@PJL SET PAPER=POSTCARD"}, {"MEDIASOURCE", "@PJL SET MEDIASOURCE=BYPASS"}},
    .pageEnd = {{"@ZELP PAGE END", "@ZELP PAGE END CARD"}},
    .pageStart = "record 96 page start, 2126x3260 pixels, 600x600 dpi [16 bytes]"};

std::vector<RoadTask> SampleTasks() {
    std::vector<RoadTask> tasks;
    for (const Sample sample : {Sample::kMono, Sample::kColour}) {
        const std::string colour = sample == Sample::kColour ? "Colour" : "";
        RoadTask stored{.name = "StoredPrintNamed" + colour,
                        .sample = sample,
                        .sheet = kStoredPrintNamed,
                        .expected = kStoredAsReport,
                        .secret = "5927"};
        tasks.push_back(stored);
        RoadTask shared{.name = "StoredPrintShared" + colour,
                        .sample = sample,
                        .sheet = kStoredPrintShared,
                        .expected = kStoredAsReport,
                        .secret = "5927"};
        shared.expected.job.push_back({"HOLDTYPE", "@PJL SET HOLDTYPE=PUBLIC"});
        tasks.push_back(shared);
        RoadTask postcard{.name = "Postcard" + colour,
                          .sample = sample,
                          .sheet = kPostcard,
                          .expected = kOnPostcard,
                          .devmode = {{"dmPaperSize", 43}}};
        tasks.push_back(postcard);
    }
    for (const SampleCase& c : kSampleCases) {
        for (const Sample sample : {Sample::kMono, Sample::kColour}) {
            RoadTask task;
            task.name = std::string(c.name) + (sample == Sample::kColour ? "Colour" : "");
            task.sample = sample;
            task.sheet = c.sheet;
            task.expected = c.expected;
            task.pages = c.pages;
            tasks.push_back(task);
        }
    }
    return tasks;
}

#pragma GCC diagnostic pop

INSTANTIATE_TEST_SUITE_P(BothSamples, PrintRoad, ::testing::ValuesIn(SampleTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// Every staple and punch position the colour sample's Finishing page offers,
// picked alone on A4 with its switch on: the job names that position.  Tray 1
// holds its paper turned, so that the finisher takes every position.
struct FinishingPosition {
    const char* name;
    const char* list;   // the position list
    const char* toggle; // the switch that sends it
    int entry;          // the list entry's item data, which a click picks it by
    const char* line;
};

const FinishingPosition kFinishingPositions[] = {
    {"StapleTopLeft", "2100", "2099", 6901, "@PJL SET STAPLE=TOPLEFT"},
    {"StapleTopRight", "2100", "2099", 6903, "@PJL SET STAPLE=TOPRIGHT"},
    {"StapleTwiceOnTheLeft", "2100", "2099", 6361, "@PJL SET STAPLE=LEFTDOUBLE"},
    {"StapleTwiceOnTheTop", "2100", "2099", 6362, "@PJL SET STAPLE=TOPDOUBLE"},
    {"PunchTwoHolesLeft", "2102", "2101", 6395, "@PJL SET PUNCH=LEFT2"},
    {"PunchTwoHolesTop", "2102", "2101", 6396, "@PJL SET PUNCH=TOP2"},
    {"PunchTwoHolesRight", "2102", "2101", 6397, "@PJL SET PUNCH=RIGHT2"},
    {"PunchFourHolesLeft", "2102", "2101", 6943, "@PJL SET PUNCH=LEFT4"},
};

std::vector<RoadTask> FinishingPositionTasks() {
    std::vector<RoadTask> tasks;
    for (const FinishingPosition& p : kFinishingPositions) {
        RoadTask task;
        task.name = p.name;
        task.sample = Sample::kColour;
        task.setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}};
        task.setUpScript = Script({kTrayOneTurned, "ok\n"});
        task.sheet = std::string(kBasicPage) + "select 2017 41\n" + kFinishingPage + "select " +
                     p.list + " " + std::to_string(p.entry) + "\nclick " + p.toggle + "\nexpect " +
                     p.toggle + " checked 1\nok\n";
        task.expected.job = {{LineKey(p.line), p.line}};
        task.expected.page = {{"PAPER", "@PJL SET PAPER=A4"}};
        task.expected.pageStart = kA4PageStart;
        task.devmode = {{"dmPaperSize", 9}};
        tasks.push_back(task);
    }
    return tasks;
}

INSTANTIATE_TEST_SUITE_P(FinishingPositions, PrintRoad,
                         ::testing::ValuesIn(FinishingPositionTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// The positions the finisher refuses on A4 as the trays are shipped (they
// feed the paper short edge first), on an upright sheet or a turned one
// (landscape): picked while its switch is on, the sheet turns the position
// off with the notice, which names the long-edge feed, and with tray 1 set
// to feed long edge first the position picked and its switch ticked prints.  The notice's words are
// checked in both languages by tests/ui/ui_finisher_notice_test.cpp.
struct FeedRefusal {
    const char* position; // a row of kFinishingPositions
    bool turned;
};
const FeedRefusal kFeedRefusals[] = {
    {"StapleTwiceOnTheLeft", false}, {"PunchTwoHolesLeft", false},  {"PunchTwoHolesRight", false},
    {"PunchFourHolesLeft", false},   {"StapleTwiceOnTheTop", true}, {"PunchTwoHolesTop", true},
};
constexpr const char* kLandscape = "click 2027\n";
constexpr const char* kA4LandscapePageStart =
    "record 96 page start, 6818x4763 pixels, 600x600 dpi [16 bytes]";

// The landscape twin of a position list or its switch.
std::string TurnedList(const std::string& list) {
    return list == "2100" ? "2476" : list == "2102" ? "2477" : list;
}

std::vector<RoadTask> FeedRefusalTasks() {
    std::vector<RoadTask> tasks;
    for (const FeedRefusal& r : kFeedRefusals) {
        const FinishingPosition* p = nullptr;
        for (const FinishingPosition& each : kFinishingPositions)
            p = std::string(each.name) == r.position ? &each : p;
        if (p == nullptr)
            continue;
        const std::string list = r.turned ? TurnedList(p->list) : p->list;
        const std::string page = std::string(kBasicPage) + "select 2017 41\n" +
                                 (r.turned ? kLandscape : "") + kFinishingPage;
        const std::string position = "select " + list + " " + std::to_string(p->entry) + "\n";
        const std::string toggle = std::string("click ") + p->toggle + "\n";
        const std::string pick = page + position + toggle;
        RoadTask refused;
        refused.name = std::string(p->name) + (r.turned ? "Turned" : "") + "Refused";
        refused.sample = Sample::kColour;
        refused.sheet =
            page + toggle + position + kNoticeAnswered + "expect " + p->toggle + " checked 0\nok\n";
        refused.expected.page = {{"PAPER", "@PJL SET PAPER=A4"}};
        if (r.turned)
            refused.expected.page.push_back({"ORIENTATION", "@PJL SET ORIENTATION=LANDSCAPE"});
        refused.expected.pageStart = r.turned ? kA4LandscapePageStart : kA4PageStart;
        RoadTask fed = refused;
        fed.name = std::string(p->name) + (r.turned ? "Turned" : "") + "FedLongEdge";
        fed.setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}};
        fed.setUpScript = Script({kTrayOneTurned, "ok\n"});
        fed.sheet = pick + "expect " + p->toggle + " checked 1\nok\n";
        fed.expected.job = {{LineKey(p->line), p->line}};
        tasks.push_back(refused);
        tasks.push_back(fed);
    }
    return tasks;
}

INSTANTIATE_TEST_SUITE_P(FeedRefusals, PrintRoad, ::testing::ValuesIn(FeedRefusalTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// A person ticks a finishing switch and picks its position, in either order,
// on A4 from tray 1, which feeds it short edge first as shipped and long
// edge first once the device sheet says so, on an upright sheet and on a
// turned one: the order does not matter.  Where the feed makes the position
// both orders print it; where it does not, both end with the notice (whose
// words tests/ui/ui_finisher_notice_test.cpp checks in both languages) and
// the switch off.  Punch's list opens on "2 holes, top": a click on it
// picks nothing, so it is played by the tick alone below.
struct FinishingOrder {
    const char* position; // a row of kFinishingPositions
    bool turned;
    bool shortEdgeMakes;
    bool longEdgeMakes;
};
const FinishingOrder kFinishingOrders[] = {
    {"StapleTwiceOnTheTop", false, true, false}, {"StapleTwiceOnTheLeft", false, false, true},
    {"PunchTwoHolesLeft", false, false, true},   {"PunchTwoHolesRight", false, false, true},
    {"PunchFourHolesLeft", false, false, true},  {"StapleTwiceOnTheTop", true, false, true},
    {"StapleTwiceOnTheLeft", true, true, false}, {"PunchTwoHolesLeft", true, true, false},
    {"PunchTwoHolesRight", true, true, false},   {"PunchFourHolesLeft", true, false, false},
};

// The page where the finishing switches are played: A4 from tray 1, turned
// or not.
RoadTask FinishingOnTrayOne(bool turned, bool longEdge) {
    RoadTask task;
    task.sample = Sample::kColour;
    if (longEdge) {
        task.setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}};
        task.setUpScript = Script({kTrayOneTurned, "ok\n"});
    }
    task.sheet = std::string(kA4FromTrayOne) + (turned ? kLandscape : "") + kFinishingPage;
    task.expected.page = kA4FromTrayOneJob.page;
    if (turned)
        task.expected.page.push_back({"ORIENTATION", "@PJL SET ORIENTATION=LANDSCAPE"});
    task.expected.pageStart = turned ? kA4LandscapePageStart : kA4PageStart;
    task.devmode = {{"dmPaperSize", 9}, {"dmDefaultSource", 1}};
    return task;
}

std::vector<RoadTask> FinishingOrderTasks() {
    std::vector<RoadTask> tasks;
    for (const FinishingOrder& o : kFinishingOrders) {
        const FinishingPosition* p = nullptr;
        for (const FinishingPosition& each : kFinishingPositions)
            p = std::string(each.name) == o.position ? &each : p;
        if (p == nullptr)
            continue;
        const std::string list = o.turned ? TurnedList(p->list) : p->list;
        const std::string pick = "select " + list + " " + std::to_string(p->entry) + "\n";
        const std::string tick = std::string("click ") + p->toggle + "\n";
        for (const bool longEdge : {false, true}) {
            const bool made = longEdge ? o.longEdgeMakes : o.shortEdgeMakes;
            const std::string end = (made ? "" : kNoticeAnswered) + std::string("expect ") +
                                    p->toggle + " checked " + (made ? "1" : "0") + "\nok\n";
            for (const bool tickFirst : {false, true}) {
                RoadTask task = FinishingOnTrayOne(o.turned, longEdge);
                task.name = std::string(p->name) + (o.turned ? "Turned" : "") +
                            (tickFirst ? "TickedThenPicked" : "PickedThenTicked") +
                            (longEdge ? "FedLongEdge" : "FedShortEdge");
                task.sheet += (tickFirst ? tick + "expect " + p->toggle + " checked 1\n" + pick
                                         : pick + tick) +
                              end;
                if (made)
                    task.expected.job = {{LineKey(p->line), p->line}};
                tasks.push_back(task);
            }
        }
    }
    // Punch ticked alone: the list's "2 holes, top" where the feed makes it,
    // else "2 holes, left", the holes of the same kind on the edge it makes.
    for (const bool turned : {false, true}) {
        for (const bool longEdge : {false, true}) {
            const bool top = longEdge == turned;
            RoadTask task = FinishingOnTrayOne(turned, longEdge);
            task.name = std::string("PunchTicked") + (turned ? "Turned" : "") +
                        (longEdge ? "FedLongEdge" : "FedShortEdge");
            task.sheet += std::string("click 2101\nexpect 2101 checked 1\nexpect ") +
                          (turned ? "2477" : "2102") + " data " + (top ? "6396" : "6395") +
                          "\nok\n";
            const std::string line = top ? "@PJL SET PUNCH=TOP2" : "@PJL SET PUNCH=LEFT2";
            task.expected.job = {{LineKey(line), line}};
            tasks.push_back(task);
        }
    }
    return tasks;
}

INSTANTIATE_TEST_SUITE_P(FinishingOrders, PrintRoad, ::testing::ValuesIn(FinishingOrderTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// Every output tray the colour sample's Basic page offers (its list control
// 2066 and the description's option list it shows), picked alone: the job
// sends the keyword the command interface gives the tray's stored value.
// The printer's own choice and the face-down tray have no keyword; their
// words are the samples' own.
constexpr const char* kOutputTrayList = "ZPD_IDC_PRESET_CHOICE_OUTPUT";
constexpr const char* kOutputTrayControl = "2066";

std::string OutputTrayLine(INT stored) {
    const CommandValueRecord* value = zelp::ui_test::FindCommandValue("OUTBIN", stored);
    if (value != nullptr && (value->flags & kCommandValueHidden) == 0)
        return std::string("@PJL SET OUTBIN=") + value->keyword;
    return stored == 0 ? "@PJL SET OUTBIN=AUTO" : stored == 4 ? "@PJL SET OUTBIN=FACEDOWN" : "";
}

std::vector<RoadTask> OutputTrayTasks() {
    std::vector<RoadTask> tasks;
    const std::regex option(R"re((IDS_OUTPUTTRAYID_(\d+)) .*)re");
    for (const std::string& line :
         zelp::ui_test::SampleListOptions(zelp::ui_test::kSampleDescriptions[1], kOutputTrayList)) {
        std::smatch m;
        if (!std::regex_match(line, m, option))
            continue;
        const INT stored = std::stoi(m[2].str());
        const ConstantRecord* constant = StgFindConstantByName(m[1].str().c_str());
        const std::string data = constant != nullptr ? std::to_string(constant->value) : "0";
        RoadTask task;
        task.name = "OutputTray" + std::to_string(stored);
        task.sample = Sample::kColour;
        task.sheet = std::string(kBasicPage) + "select " + kOutputTrayControl + " " + data +
                     "\nexpect " + kOutputTrayControl + " data " + data + "\nok\n";
        task.expected.job = {{"OUTBIN", OutputTrayLine(stored)}};
        tasks.push_back(task);
    }
    // The finisher's trays are offered only while it is installed: the
    // monochrome sample as shipped lists the printer's choice and the
    // face-down tray, and the shift tray once the device sheet installs it.
    RoadTask shipped;
    shipped.name = "OutputTraysWithoutTheFinisher";
    shipped.sample = Sample::kMono;
    shipped.sheet = std::string(kBasicPage) + "expect " + kOutputTrayControl + " count 2\nok\n";
    tasks.push_back(shipped);
    RoadTask installed;
    installed.name = "OutputTrayOfTheInstalledFinisher";
    installed.sample = Sample::kMono;
    installed.setUp = {{"sheet", "device", "{printer}", "--script", "{script}"}};
    installed.setUpScript = kFinisherAndPunchUnitInstalled;
    installed.sheet = std::string(kBasicPage) + "expect " + kOutputTrayControl + " count 4\nset " +
                      kOutputTrayControl + " 40\nok\n";
    // The finisher and its punch unit installed, a job that neither
    // staples nor punches says so.
    installed.expected.job = {{"OUTBIN", OutputTrayLine(40)},
                              {"STAPLE", "@PJL SET STAPLE=NONE"},
                              {"PUNCH", "@PJL SET PUNCH=NONE"}};
    tasks.push_back(installed);
    return tasks;
}

INSTANTIATE_TEST_SUITE_P(OutputTrays, PrintRoad, ::testing::ValuesIn(OutputTrayTasks()),
                         [](const ::testing::TestParamInfo<RoadTask>& info) {
                             return info.param.name;
                         });

// The same settings by the three roads to a job: asked for with print's
// --set, set in a device mode with devmode --set --out and printed with it,
// and made in the document sheet.  The three jobs must be the same, and
// carry the line that tells the printer.
struct SameJobCase {
    const char* name;
    Sample sample;
    std::vector<std::string> sets; // ITEM=VALUE
    std::string sheet;             // the sheet's actions, before its OK
    const char* line;              // a command line the job must carry
};

inline std::ostream& operator<<(std::ostream& os, const SameJobCase& c) {
    return os << c.name;
}

const SameJobCase kSameJobCases[] = {
    {"LongEdgeByDmDuplex",
     Sample::kColour,
     {"dmDuplex=2"},
     Script({kLayoutPage, "click 2086\n"}),
     "@PJL SET BINDING=LONGEDGE"},
    {"ShortEdgeByDmDuplex",
     Sample::kColour,
     {"dmDuplex=3"},
     Script({kLayoutPage, "click 2086\n", "select 2087 6329\n"}),
     "@PJL SET BINDING=SHORTEDGE"},
    {"TwoSidedBySwitch",
     Sample::kColour,
     {"zdmFuncSelectDuplex=on"},
     Script({kLayoutPage, "click 2086\n"}),
     "@PJL SET BINDING=LONGEDGE"},
    {"LongEdgeTurned",
     Sample::kColour,
     {"dmOrientation=2", "dmDuplex=2"},
     Script({kBasicPage, "click 2027\n", kLayoutPage, "click 2086\n", "select 2467 6343\n"}),
     "@PJL SET BINDING=LONGEDGE"},
    {"ShortEdgeTurned",
     Sample::kColour,
     {"dmOrientation=2", "dmDuplex=3"},
     Script({kBasicPage, "click 2027\n", kLayoutPage, "click 2086\n"}),
     "@PJL SET BINDING=SHORTEDGE"},
    {"A3Landscape",
     Sample::kMono,
     {"dmPaperSize=8", "dmOrientation=2"},
     Script({kBasicPage, "select 2017 40\n", "click 2027\n"}),
     "@PJL SET PAPER=A3"},
    {"TwoPagesPerSheet",
     Sample::kMono,
     {"zdmFuncSelectNup=1"},
     Script({kLayoutPage, "click 2082\n"}),
     "@PJL SET NUP=2"},
    {"SecondTray",
     Sample::kColour,
     {"dmDefaultSource=3"},
     Script({kBasicPage, "select 2007 3\n"}),
     "@PJL SET MEDIASOURCE=TRAY2"},
    // A staple and a punch position by the value outside programs give it.
    {"StapledTopLeft",
     Sample::kColour,
     {"dmPaperSize=9", "zdmFuncSelectStaple=1", "zdmStapleType=50"},
     Script({kBasicPage, "select 2017 41\n", kFinishingPage, "click 2099\n"}),
     "@PJL SET STAPLE=TOPLEFT"},
    {"PunchedOnTheTop",
     Sample::kColour,
     {"dmPaperSize=9", "zdmFuncSelectPunch=1", "zdmPunchType=1"},
     Script({kBasicPage, "select 2017 41\n", kFinishingPage, "click 2101\n"}),
     "@PJL SET PUNCH=TOP2"},
};

class SameJobByEveryRoad : public ::testing::TestWithParam<SameJobCase> {
  protected:
    // Prints with the arguments given after the printer's name and reads
    // the job the print spooled: nothing asked is replaced.
    zelp::road_test::JobSeen Print(const zelp::test::TempMachine& machine,
                                   const zelp::road_test::Road& road,
                                   std::vector<std::string> args) {
        zelp::test::HostResult r;
        zelp::road_test::JobSeen job = zelp::road_test::PrintAndRead(machine, road, args, &r);
        EXPECT_EQ(r.err.find("was replaced"), std::string::npos) << r.err;
        return job;
    }
};

TEST_P(SameJobByEveryRoad, PrintsTheSameJob) {
    const SameJobCase& c = GetParam();
    const zelp::test::TempMachine machine;
    const zelp::road_test::Road road(machine, c.sample);
    std::string why;
    ASSERT_TRUE(zelp::platform::InstallPropertySheetHost(machine.root(), &why)) << why;
    const char* dir = c.sample == Sample::kMono ? "/data/sample" : "/data/sample-color";
    zelp::test::HostResult r =
        road.Run({"printer", "add", zelp::road_test::PrinterName(c.sample), "--driver-dir",
                  std::string(ZELP_SOURCE_DIR) + dir, "--libs", ZELP_BINARY_DIR "/lib"});
    ASSERT_EQ(r.status, 0) << r.both();

    std::vector<std::string> setArgs;
    for (const std::string& set : c.sets) {
        setArgs.push_back("--set");
        setArgs.push_back(set);
    }
    const zelp::road_test::JobSeen bySet = Print(machine, road, setArgs);

    std::vector<std::string> devmode = {"devmode", "{printer}"};
    devmode.insert(devmode.end(), setArgs.begin(), setArgs.end());
    devmode.insert(devmode.end(), {"--out", "{app}"});
    r = road.Run(devmode);
    ASSERT_EQ(r.status, 0) << r.both();
    EXPECT_EQ(r.err.find("was replaced"), std::string::npos) << r.err;
    const zelp::road_test::JobSeen byDevmode = Print(machine, road, {"--devmode", "{app}"});

    zelp::test::WriteHostFile(road.Path("step.txt"), c.sheet + "ok\n");
    r = road.Run({"sheet", "document", "{printer}", "--script", "{script}", "--out", "{out}"});
    ASSERT_EQ(r.status, 0) << r.both();
    ASSERT_NE(r.out.find("result 1 (OK)"), std::string::npos) << r.both();
    const zelp::road_test::JobSeen bySheet = Print(machine, road, {"--devmode", "{out}"});

    EXPECT_NE(std::find(bySet.commands.begin(), bySet.commands.end(), c.line), bySet.commands.end())
        << c.line;
    EXPECT_EQ(bySet.commands, byDevmode.commands)
        << zelp::road_test::LineDifference(bySet.commands, byDevmode.commands);
    EXPECT_EQ(bySet.commands, bySheet.commands)
        << zelp::road_test::LineDifference(bySet.commands, bySheet.commands);
    EXPECT_EQ(bySet.pageStarts, byDevmode.pageStarts);
    EXPECT_EQ(bySet.pageStarts, bySheet.pageStarts);
}

INSTANTIATE_TEST_SUITE_P(Settings, SameJobByEveryRoad, ::testing::ValuesIn(kSameJobCases),
                         [](const ::testing::TestParamInfo<SameJobCase>& info) {
                             return std::string(info.param.name);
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
        // The mono job's lines edited by key, so that a line added to it
        // reaches this job too wherever it stands.  Its finisher and punch
        // unit are installed as shipped: a job that neither staples nor
        // punches says so.
        return Edited(MonoJobHeader(),
                      {{"@PJL COMMENT ZELP Sample 186", "@PJL COMMENT ZELP Sample 186 C"},
                       {"RENDERMODE", "@PJL SET RENDERMODE=COLOR"},
                       {"STAPLE", "@PJL SET STAPLE=NONE"},
                       {"PUNCH", "@PJL SET PUNCH=NONE"}});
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
