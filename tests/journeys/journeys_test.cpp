// User journeys across the sheets, the settings and the files they leave:
// one table row per road a user or an application takes.
#include "build_paths.h"
#include "tests/journeys/journey_runner.h"

namespace journeys_test {

namespace {

using zelp::test::Journey;
using zelp::test::JourneyStep;
using zelp::test::JourneyTest;

const std::string kPrinter = "ZELP Sample 186";

std::vector<std::string> DocumentSheet() {
    return {"sheet", "document", kPrinter, "--script", "{script}", "--out", "{out}"};
}

// The colour sample beside the bundled one, and its document sheet.
const std::string kColourPrinter = "ZELP Sample 186 C";
JourneyStep AddColourPrinter() {
    return {{"printer", "add", kColourPrinter, "--driver-dir", ZELP_SOURCE_DIR "/data/sample-color",
             "--libs", ZELP_BINARY_DIR "/lib"},
            "",
            {},
            {}};
}
std::vector<std::string> ColourDocumentSheet() {
    return {"sheet", "document", kColourPrinter, "--script", "{script}", "--out", "{out}"};
}

// The margin dialog's header and footer, which neither sample prints: its
// frame, texts, face list, size, "On original pages only" box and the date,
// page number and text rows.
constexpr int kHeaderFooterControls[] = {2645, 2646, 2647, 2648, 2649, 2650, 2893, 2651,
                                         2652, 2653, 2654, 2655, 2656, 2657, 2658, 2659,
                                         2660, 2661, 2662, 2663, 2664, 2665};

// A script that finds none of the header and footer in sight, and the
// margin edit that the dialog does offer, then cancels.
std::string NoHeaderOrFooterScript() {
    std::string script = "expect 2396 visible 1\n";
    for (const int control : kHeaderFooterControls)
        script += "expect " + std::to_string(control) + " visible 0\n";
    return script + "cancel\n";
}

const Journey kJourneys[] = {
    // The margin dialog offers no header or footer on either sample: not a
    // control of it shows.
    {"MarginDialogShowsNoHeaderOrFooter",
     {AddColourPrinter(),
      {{"ui", "page", kPrinter, "1024", "--script", "{script}"},
       NoHeaderOrFooterScript(),
       {"the page closed"},
       {"failed"}},
      {{"ui", "page", kColourPrinter, "1024", "--script", "{script}"},
       NoHeaderOrFooterScript(),
       {"the page closed"},
       {"failed"}}}},
    // The cover page's Settings... button opens the front-cover dialog and
    // the layout page's Margins... the margin dialog; closed with Cancel,
    // they leave what the page set and nothing of their own.
    {"DialogButtonsOpenTheirDialogs",
     {{DocumentSheet(),
       "select 0x3020 4\nclick 2071\nclick 2814\ncancel\nok\n",
       {"dialog 1030 ZPD_IDD_DIALOG_COVER shown", "the page closed cancelled", "result 1 (OK)",
        "zdmFuncSelectCover: 0 -> 1"},
       {"zdmCoverType", "zdmCoverInputTray"}},
      {DocumentSheet(),
       "select 0x3020 2\nclick 2103\nclick 2104\ncancel\nok\n",
       {"dialog 1024 ", "the page closed cancelled", "result 1 (OK)",
        "zdmFuncSelectMargin: 0 -> 1"},
       {"zdmShiftDir"}}}},
    // A copy count typed on the preset page is a change of the settings: the
    // chosen preset ("Two-sided", whose file turns duplex on) is not loaded
    // over it, and this printer has no duplex unit.  The settings are no
    // longer the preset's: it is no longer named as the chosen one.
    {"PresetPageCopiesKeepTheSettings",
     {{DocumentSheet(),
       "type 2029 \"5\"\nok\n",
       {"result 1 (OK)", "dmCopies         1 -> 5\n", "zdmPresetNo: 0 -> -1"},
       {"dmDuplex", "zdmFuncSelectDuplex"}}}},
    // A tray's feed direction changed on the device sheet is stored, with
    // OK alone and with Apply first.
    {"DeviceSheetKeepsTheTrayFeedDirection",
     {{{"sheet", "device", kPrinter, "--script", "{script}"},
       "click 2175\nok\n",
       {"sheet \"ZELP Sample 186 Properties\"", "wrote zdmTrayOrient0 = 1 (was 0)", "result 1 (OK"},
       {}},
      {{"settings", kPrinter, "zdmTrayOrient0"}, "", {"zdmTrayOrient0                   1 "}, {}},
      {{"printer", "show", kPrinter}, "", {"Tray1Orient\tREG_BINARY\t1\n"}, {}},
      {{"sheet", "device", kPrinter, "--script", "{script}"},
       "click 2173\napply\nok\n",
       {"wrote zdmTrayOrient0 = 0 (was 1)", "result 1 (OK"},
       {}},
      {{"printer", "show", kPrinter}, "", {"Tray1Orient\tREG_BINARY\t0\n"}, {}}}},
    // A copy count of 0 typed on the basic page does not leave the sheet:
    // the output device mode holds what a merge would make of it.
    {"DocumentSheetCopiesZeroLeavesAsAMergeMakesIt",
     {{DocumentSheet(),
       "select 0x3020 1\ntype 2029 \"0\"\nok\n",
       {"result 1 (OK)"},
       {"dmCopies         1 -> 0", "dmCopies: 1 -> 0"}}}},
    // A margin typed in the user's unit (inches on this machine) is stored
    // in 1/1200 inch.  The margin dialog's edit, which the description does
    // not name, takes its setting's range (0 to 50 mm) and length of text:
    // "12.34" is typed as "12.3", brought to the 50 mm limit when the focus
    // leaves and shown in inches again, with the unit after the number.  In
    // metric display the same edit shows millimetres and says so.
    {"MarginEditsTakeTheUsersUnit",
     {{DocumentSheet(),
       "select 0x3020 2\ntype 2470 \"1.5\"\nfocus 2602\nok\n",
       {"result 1 (OK)", "zdmShiftMarginX: 0 -> 1800\n"},
       {"zdmShiftMarginX: 0 -> 1\n"}},
      {{"ui", "page", kPrinter, "1024", "--script", "{script}"},
       "type 2396 \"12.34\"\nexpect 2396 text \"12.3\"\nfocus 2605\n"
       "expect 2396 text \"1.96 in\"\nok\n",
       {"wrote zdmShiftMarginX = 14760 (was 0)", "wrote zdmShiftMarginX = 2362 (was 14760)",
        "the page closed accepted"},
       {"failed", "14808"}},
      {{"devmode", kPrinter, "--set", "zdmDspUnit=0"}, "", {"zdmDspUnit"}, {}},
      {{"ui", "page", kPrinter, "1024", "--script", "{script}"},
       "expect 2352 text \"0.0 mm\"\ntype 2396 \"12.34\"\nfocus 2605\n"
       "expect 2396 text \"12.3 mm\"\nok\n",
       {"wrote zdmShiftMarginX = 580 (was 0)", "the page closed accepted"},
       {"failed"}}}},
    // A tray label of the cover dialog shows one of its two rows: the body
    // tray chosen automatically is named alone, a body tray with a paper
    // type the printer describes is shown in full; the cover tray's label
    // shows its paper type.
    {"CoverDialogTrayLabelShowsOneRow",
     {AddColourPrinter(),
      {{"ui", "page", kColourPrinter, "1030", "--script", "{script}"},
       "expect 2462 visible 0\nexpect 2463 visible 1\nexpect 2458 visible 1\n"
       "expect 2459 visible 0\ncancel\n",
       {"the page closed cancelled"},
       {"failed"}},
      {{"devmode", kColourPrinter, "--set", "dmDefaultSource=1"}, "", {"dmDefaultSource"}, {}},
      {{"ui", "page", kColourPrinter, "1030", "--script", "{script}"},
       "expect 2462 visible 1\nexpect 2463 visible 0\nexpect 2458 visible 1\n"
       "expect 2459 visible 0\ncancel\n",
       {"the page closed cancelled"},
       {"failed"}}}},
    // The range beside each length edit of the margin dialog follows the
    // display unit as the edit does: millimetres, then inches after the unit
    // is changed; the monochrome printer's dialog shows its own ranges.
    {"MarginRangesFollowTheDisplayUnit",
     {AddColourPrinter(),
      {{"devmode", kColourPrinter, "--set", "zdmDspUnit=0"}, "", {"zdmDspUnit"}, {}},
      {{"ui", "page", kColourPrinter, "1024", "--script", "{script}"},
       "expect 2396 text \"0.0 mm\"\nexpect 2506 text \"(0 to 50 mm)\"\n"
       "expect 2607 text \"(0 to 50 mm)\"\nexpect 2508 text \"(0 to 50 mm)\"\n"
       "expect 2509 text \"(0 to 50 mm)\"\nexpect 3189 text \"(0 to 5 mm)\"\n"
       "expect 3193 text \"(0 to 5 mm)\"\ncancel\n",
       {"the page closed"},
       {"failed"}},
      {{"devmode", kColourPrinter, "--set", "zdmDspUnit=1"}, "", {"zdmDspUnit"}, {}},
      {{"ui", "page", kColourPrinter, "1024", "--script", "{script}"},
       "expect 2396 text \"0.00 in\"\nexpect 2506 text \"(0.00 to 1.97 in)\"\n"
       "expect 2607 text \"(0.00 to 1.97 in)\"\nexpect 2508 text \"(0.00 to 1.97 in)\"\n"
       "expect 2509 text \"(0.00 to 1.97 in)\"\nexpect 3189 text \"(0.00 to 0.20 in)\"\n"
       "expect 3193 text \"(0.00 to 0.20 in)\"\ncancel\n",
       {"the page closed"},
       {"failed"}},
      {{"ui", "page", kPrinter, "1024", "--script", "{script}"},
       "expect 2506 text \"(0.00 to 1.97 in)\"\nexpect 3189 text \"(0.00 to 0.20 in)\"\ncancel\n",
       {"the page closed"},
       {"failed"}}}},
    // The Layout page's two-sided box shows and switches two-sided printing,
    // not the public duplex field, under the description's rules: unchecked
    // while the printer prints one side (dmDuplex 1), not offered on the
    // printer without a duplex unit, and on the colour printer a click turns
    // two-sided on, running its rules, which OK hands out as dmDuplex 2 (the
    // default binding on the left: the long edge in portrait).
    {"TwoSidedBoxFollowsTwoSidedPrinting",
     {AddColourPrinter(),
      {{"ui", "page", kPrinter, "1003", "--script", "{script}"},
       "expect 2086 checked 0\nexpect 2086 visible 0\ncancel\n",
       {"the page closed"},
       {"failed"}},
      {{"ui", "page", kColourPrinter, "1003", "--script", "{script}"},
       "expect 2086 checked 0\nclick 2086\nok\n",
       {"wrote zdmFuncSelectDuplex = 1 (was 0)", "transactions of ZPD_IDC_EDIT_CHOICE_DUPLEX ran",
        "wrote dmDuplex = 2 (was 1)"},
       {"failed"}}}},
    // Set-up takes the user's region paper (Letter on this machine) with
    // what follows from it: the paper's dots and sizes and its form name.
    {"SetupTakesTheRegionPaperWhole",
     {{{"printer", "setup", kPrinter, "--type", "0"}, "", {"device mode   1236 bytes"}, {}},
      {{"settings", kPrinter, "dmPaperSize", "dmFormName", "zdmSrcPaperLengthDot",
        "zdmSrcPaperWidthDot", "zdmDstPaperLengthDot", "zdmDstPaperWidthDot", "dmPaperLength",
        "dmPaperWidth"},
       "",
       {"dmPaperSize                      1 ", "dmFormName                       \"Letter\"",
        "zdmSrcPaperLengthDot             6600 ", "zdmSrcPaperWidthDot              5100 ",
        "zdmDstPaperLengthDot             6600 ", "zdmDstPaperWidthDot              5100 ",
        "dmPaperLength                    2794 ", "dmPaperWidth                     2159 "},
       {"\"A4\""}}}},
    // OK without a change changes nothing: the balance of the default
    // settings already follows their resolution.
    {"DocumentSheetOkAloneChangesNoBalance",
     {{DocumentSheet(), "ok\n", {"result 1 (OK)"}, {"zdmBalanceMacro"}}}},
    // A number that does not fit its setting leaves the setting as it was
    // (its low bits would be another value); the rest of the file applies.
    {"SettingsFileNumbersOutOfRangeKeepTheOldValue",
     {{{"settings-file", "load", kPrinter, "{winscript}"},
       "[ZELP Sample 186]\r\nZstVersion=322\r\nZstMachine=186\r\nZstLanguage=1\r\n"
       "ZstOSKind=2\r\ndmCopies=7\r\nzdmBrightness=300\r\nzdmUIModeChange=-1\r\n",
       {"changed  dmCopies                     1 -> 7\n",
        "refused  zdmUIModeChange              -1: does not fit the setting; kept 1\n",
        "refused  zdmBrightness                300: does not fit the setting; kept 0\n"},
       {}},
      {{"settings", kPrinter, "dmCopies", "zdmBrightness", "zdmUIModeChange"},
       "",
       {"   12  dmCopies                         7 ", "  138  zdmBrightness                    0 ",
        "   36  zdmUIModeChange                  1 "},
       {}}}},
    // A preset stored with N-up, border lines and no collation: its
    // summary on the preset page shows those lines with their labels and
    // values, and every other line as the defaults show it.
    {"PresetSummaryListsTheStoredSettings",
     {{{"settings-file", "load", kPrinter, "{winscript}"},
       "[ZELP Sample 186]\r\nZstVersion=322\r\nZstMachine=186\r\nZstLanguage=1\r\n"
       "ZstOSKind=2\r\nzdmFuncSelectNup=1\r\nzdmNUPLine=1\r\nzdmFuncSelectSort=0\r\n",
       {"3 settings changed"},
       {"refused"}},
      {{"preset", "save", kPrinter, "Two-up"}, "", {"saved preset \"Two-up\" as slot 3"}, {}},
      {{"settings-file", "load", kPrinter, "{winscript}"},
       "[ZELP Sample 186]\r\nZstVersion=322\r\nZstMachine=186\r\nZstLanguage=1\r\n"
       "ZstOSKind=2\r\nzdmFuncSelectNup=0\r\nzdmNUPLine=0\r\nzdmFuncSelectSort=1\r\n",
       {"3 settings changed"},
       {}},
      {{"ui", "page", kPrinter, "1007", "--script", "{script}"},
       "dump\n",
       {"Edit 2148 \"Paper source: Auto Select\r\nPaper type: Plain\r\n"
        "Output tray: Printer Default\r\nPrint type: Normal print\r\nScaling: Off\r\n",
        "\r\nPages per sheet: Off\r\nTwo-sided: Off\r\nStamp: Off\r\n",
        "\r\nCollate: On\r\nStaple: Off\r\n"},
       {"Layout", "Border lines"}},
      {{"preset", "load", kPrinter, "Two-up"}, "", {"loaded preset \"Two-up\""}, {}},
      {{"ui", "page", kPrinter, "1007", "--script", "{script}"},
       "dump\n",
       {"Edit 2148 \"Paper source: Auto Select\r\nPaper type: Plain\r\n"
        "Output tray: Printer Default\r\nPrint type: Normal print\r\nScaling: Off\r\n",
        "\r\nPages per sheet: On\r\n  Layout: 2 pages\r\n  Layout: New page\r\n"
        "  Border lines: On\r\nTwo-sided: Off\r\nStamp: Off\r\n",
        "\r\nCollate: Off\r\nStaple: Off\r\n"},
       {"Pages per sheet: Off", "Collate: On"}}}},
    // The binding pictures of the layout page are a list of their own: a
    // picture picked there is the binding of the output device mode.
    {"BindingPictureIsTheBinding",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 0x3020 2\nexpect 2087 count 4\nselect 2087 6329\nok\n",
       {"result 1 (OK)", "zdmDuplexType: 3 -> 1\n"},
       {}}}},
    // The output page's Restore Defaults puts its settings back: the last
    // page first and white on black are off again, and the sheet hands out
    // the device mode it started from.
    {"OutputPageRestoresItsDefaults",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 0x3020 5\nclick 2111\nclick 2479\nclick 2119\nok\n",
       {"result 1 (OK)", "wrote zdmExtOutputOrderly = 0 (was 1)",
        "wrote zdmExtOutputReversal = 0 (was 1)"},
       {"zdmExtOutputOrderly:", "zdmExtOutputReversal:"}}}},
    // On A3 paper the booklet stays in the binding list, but picking it is
    // answered with the reason and the binding on the left stays.
    {"BookletOnLargePaperIsRefusedWithItsReason",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 2017 40\nselect 0x3020 2\nselect 2087 6332\n"
       "answer \"smaller paper\" OK\nexpect 2087 data 6327\nok\n",
       {"result 1 (OK)", "dmPaperSize      1 -> 8",
        "message box \"Information\": \"This binding cannot be used with the paper size chosen."},
       {"zdmDuplexType"}}}},
    // Held, the colour-balance buttons move red, green and blue together, at
    // once and again on the fourth tick, and stop at the end of the range.
    {"ColourBalanceButtonsStepTheThreeColours",
     {AddColourPrinter(),
      {{"ui", "page", kColourPrinter, "1038", "--script", "{script}"},
       "hold 2503 450\nexpect 2272 text \"2\"\nexpect 2276 text \"2\"\n"
       "type 2274 \"49\"\nhold 2503 450\nexpect 2274 text \"50\"\nhold 2502 50\nok\n",
       {"wrote zdmColorBalanceR = 2 (was 0)", "wrote zdmColorBalanceB = 2 (was 0)",
        "wrote zdmColorBalanceG = 50 (was 49)", "wrote zdmColorBalanceR = 3 (was 4)",
        "the page closed accepted"},
       {"zdmColorBalanceG = 51", "zdmColorBalanceG = 52"}}}},
    // A brightness slider runs over the setting's range: 0 stands in the
    // middle, a drag past the end stores the end, the arrow steps back.
    {"BrightnessSliderStaysInTheRange",
     {AddColourPrinter(),
      {{"ui", "page", kColourPrinter, "1038", "--script", "{script}"},
       "expect 2264 pos 0\nscroll 2264 THUMB 180\nexpect 2264 pos 50\n"
       "expect 2263 text \"50\"\nscroll 2264 LINEUP\nexpect 2264 pos 49\nok\n",
       {"wrote zdmBrightness = 50 (was 0)", "wrote zdmBrightness = 49 (was 50)",
        "the page closed accepted"},
       {"zdmBrightness = 180", "zdmBrightness = 51"}}}},
    // The saturation slider is a horizontal bar with a thumb: its arrow and
    // its track step the setting by one and by ten, the thumb and the edit
    // follow, and the colour sheet stores the value.
    {"SaturationSliderStepsTheSetting",
     {AddColourPrinter(),
      {{"ui", "page", kColourPrinter, "1038", "--script", "{script}"},
       "expect 2270 pos 0\nscroll 2270 LINEDOWN\nscroll 2270 PAGEDOWN\nexpect 2270 pos 11\n"
       "expect 2269 text \"11\"\nscroll 2270 LINEUP\nexpect 2270 pos 10\nok\n",
       {"wrote zdmSaturation = 1 (was 0)", "wrote zdmSaturation = 11 (was 1)",
        "wrote zdmSaturation = 10 (was 11)", "the page closed accepted"},
       {"failed"}}}},
    // A cover tray chosen in the cover dialog is the one its labels name: the
    // labels follow the tray setting without writing it or the body tray.
    {"CoverTrayChosenInTheCoverDialog",
     {AddColourPrinter(),
      {{"ui", "page", kColourPrinter, "1030", "--script", "{script}"},
       "select 2440 3\nexpect 2440 data 3\nok\n",
       {"wrote zdmCoverInputTray = 3 (was 4)", "the page closed accepted"},
       {"dmDefaultSource", "failed"}},
      {{"ui", "subdialog", kColourPrinter, "1030", "--script", "{script}"},
       "select 2440 3\nclick IDOK\n",
       {"result 1", "125 zdmCoverInputTray: 4 -> 3", "kept"},
       {"dmDefaultSource", "rolled back"}}}},
    // The chapter dialog, opened with chapters ticked, offers the colour
    // sample's chapter kinds, what an inserted sheet carries and its trays
    // under their own names (bin 3 is tray 2, bin 4 the bypass tray); a
    // tray picked there is the chapter tray and nothing else.
    {"ChapterTrayChosenInTheChapterDialog",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 0x3020 4\nclick 2726\nclick 2727\n"
       "expect 2781 count 2\nexpect 2791 count 3\nexpect 2771 count 4\n"
       "expect 2771 text \"Bypass Tray\"\nselect 2771 3\n"
       "expect 2771 text \"Tray 2\"\nclick IDOK\nok\n",
       {"wrote wdmChapterTray = 3 (was 4)", "result 1 (OK)"},
       {"dmDefaultSource", "zdmCoverInputTray", "failed"}}}},
    // A printer no device has answered yet knows what its trays hold: the
    // tray labels of the dialogs and the automatic tray choice read these.
    {"FreshPrinterKnowsWhatItsTraysHold",
     {{{"settings", kPrinter, "zdmTray1Paper", "zdmTray2Paper", "zdmTray28PaperManual",
        "zdmTray1Media", "zdmSourceOptionTypeManual"},
       "",
       {"IDS_TRAY1PAPER_9 ", "IDS_TRAY2PAPER_8 ", "IDS_TRAY28PAPERMANUAL_9 ", "IDS_TRAY1MEDIA_1 ",
        "zdmSourceOptionTypeManual        1"},
       {"PAPER_0 "}}}},
    // The layout page shows the portrait N-up and binding pictures; turned
    // to landscape, it shows the landscape ones in their place.
    {"LandscapeShowsTheTurnedPictureLists",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 0x3020 2\nexpect 2085 visible 1\nexpect 2466 visible 0\nselect 0x3020 0\n"
       "click 2027\nselect 0x3020 2\nexpect 2085 visible 0\n"
       "expect 2466 visible 1\nexpect 2087 visible 0\nexpect 2467 visible 1\nok\n",
       {"result 1 (OK)", "dmOrientation    1 -> 2"},
       {}}}},
    // A dialog opened from a page of the sheet is a window of its own: it
    // shows its own OK, which closes it and keeps what was set in it.
    {"SheetDialogsCloseWithTheirOwnOk",
     {{DocumentSheet(),
       "select 0x3020 4\nclick 2071\nclick 2814\nexpect 1 visible 1\nclick 1\n"
       "select 0x3020 2\nclick 2103\nclick 2104\nexpect 1 visible 1\nclick 1\nok\n",
       {"dialog 1030 ZPD_IDD_DIALOG_COVER shown", "dialog 1024 ", "the page closed accepted",
        "result 1 (OK)", "zdmFuncSelectCover: 0 -> 1", "zdmFuncSelectMargin: 0 -> 1"},
       {"failed", "nothing left to play in", "the page closed cancelled"}}}},
    // The layout page tells the paper size and the print size chosen on the
    // basic page (the print size "same as the paper" by the paper's name).
    {"LayoutPageTellsThePaperAndPrintSize",
     {AddColourPrinter(),
      {DocumentSheet(),
       "select 0x3020 2\nexpect 2425 text \"Letter (8.5 x 11 in)\"\n"
       "expect 2428 text \"Letter (8.5 x 11 in)\"\nselect 0x3020 1\nselect 2017 40\n"
       "select 2053 41\nselect 0x3020 2\nexpect 2425 text \"A3 (297 x 420 mm)\"\n"
       "expect 2428 text \"A4 (210 x 297 mm)\"\nok\n",
       {"result 1 (OK)", "dmPaperSize: 1 -> 8"},
       {"failed"}},
      {ColourDocumentSheet(),
       "select 0x3020 1\nselect 2017 41\nselect 0x3020 2\n"
       "expect 2425 text \"A4 (210 x 297 mm)\"\nexpect 2428 text \"A4 (210 x 297 mm)\"\nok\n",
       {"result 1 (OK)", "dmPaperSize: 1 -> 9"},
       {"failed"}}}},
    // A paper size or a source chosen on the preset page is the user's own
    // change: no preset is loaded over it (the first preset turns two-sided
    // on), and the settings are no longer the chosen preset's.  A preset
    // picked in the list loads its settings and stays chosen.
    {"PresetPageChoicesLoadNoPreset",
     {AddColourPrinter(),
      {DocumentSheet(),
       "select 2017 41\nok\n",
       {"result 1 (OK)", "dmPaperSize: 1 -> 9", "zdmPresetNo: 0 -> -1"},
       {"zdmFuncSelectDuplex", "dmDuplex"}},
      {ColourDocumentSheet(),
       "select 2007 3\nok\n",
       {"result 1 (OK)", "dmDefaultSource: 7 -> 3", "zdmPresetNo: 0 -> -1"},
       {"zdmFuncSelectDuplex", "dmDuplex"}},
      {DocumentSheet(),
       "select 2001 120\nok\n",
       {"result 1 (OK)", "zdmPresetNo: 0 -> 1", "zdmFuncSelectNup: 0 -> 1"},
       {"zdmPresetNo: 0 -> -1"}}}},
    // Settings changed in the preset's sheet (Change...) are saved as a new
    // preset under a new name (the first preset is fixed: the sheet offers
    // no overwrite of it), and a new sheet picks it again with its settings.
    // The layout page's save button saves under the proposed name and
    // closes the sheet with OK: a step after it is never played, and says so.
    {"PresetSavedInTheSheetIsPickedAgain",
     {{DocumentSheet(),
       "click 2003\ndump\nclick 2082\nclick 11111\nfocus 2452\ntype 2452 \"Office N-up\"\n"
       "click 1\nok\n",
       {"dialog 1032 ZPD_IDD_DIALOG_SAVE_PRESET shown", "result 1 (OK)", "zdmPresetNo: 0 -> 3",
        "zdmFuncSelectNup: 0 -> 1"},
       {"Button 22222", "cannot be used", "failed"}},
      {{"preset", "list", kPrinter}, "", {"4 presets", " 3  \"Office N-up\""}, {}},
      {DocumentSheet(),
       "select 2001 122\nok\n",
       {"result 1 (OK)", "zdmPresetNo: 0 -> 3", "zdmFuncSelectNup: 0 -> 1"},
       {"failed"}},
      {DocumentSheet(),
       "select 0x3020 2\nclick 2080\nclick 1\n",
       {"dialog 1032 ZPD_IDD_DIALOG_SAVE_PRESET shown", "result 1 (OK)", "zdmPresetNo: 0 -> 4"},
       {"cannot be used", "failed"}},
      {{"preset", "list", kPrinter}, "", {"5 presets"}, {}}}},
    // A staple position the installed finisher cannot staple at with the
    // paper as it is fed is answered with the notice, and staple is off: it
    // does not reach the output device mode, while the punch accepted before
    // stays.  The position it can staple at keeps both on, without a word.
    {"FinisherNoticeTurnsTheRefusedPositionOff",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 2017 41\nselect 0x3020 3\nclick 2099\nclick 2101\nselect 2100 6361\n"
       "answer \"turned off\" OK\nexpect 2099 checked 0\nexpect 2101 checked 1\nok\n",
       {"\"Staple or punch has been turned off: ", "wrote zdmFuncSelectStaple = 0 (was 1)",
        "result 1 (OK)", "zdmFuncSelectPunch: 0 -> 1"},
       {"zdmFuncSelectStaple: 0 -> 1", "failed"}},
      {ColourDocumentSheet(),
       "select 2017 41\nselect 0x3020 3\nclick 2099\nclick 2101\nok\n",
       {"result 1 (OK)", "zdmFuncSelectStaple: 0 -> 1", "zdmFuncSelectPunch: 0 -> 1"},
       {"turned off", "failed"}}}},
    // The device sheet names a tray's feed as the finisher and its notice
    // read it: the trays as shipped feed short edge first (the top positions
    // of an upright sheet), the other button long edge first; each button's
    // tooltip says the same.
    {"DeviceSheetNamesTheFeedTheFinisherReads",
     {AddColourPrinter(),
      {{"sheet", "device", kColourPrinter, "--script", "{script}"},
       "expect 2173 text \"Feed Direction: Short Edge\"\nexpect 2173 checked 1\n"
       "expect 2175 text \"Feed Direction: Long Edge\"\nhover 2173\nhover 2175\nok\n",
       {"tooltip \"The paper is fed short edge first.\" shown",
        "tooltip \"The paper is fed long edge first.\" shown", "result 1"},
       {"failed"}}}},
    // On an English machine a document takes Letter, and the printer has a
    // tray that holds it: Staple ticked as the Finishing page opens ("Top
    // left", which either feed takes) stays ticked, and the job staples.
    {"EnglishMachinesLetterIsStapled",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 0x3020 3\nclick 2099\nexpect 2099 checked 1\nok\n",
       {"result 1 (OK)", "zdmFuncSelectStaple: 0 -> 1"},
       {"turned off", "failed"}},
      {{"print", kColourPrinter, "--devmode", "{out}"}, "", {"job 1 spooled"}, {}},
      {{"job", "header", kColourPrinter},
       "",
       {"@PJL SET STAPLE=TOPLEFT<0D><0A>", "@PJL SET PAPER=LETTER<0D><0A>"},
       {}}}},
    // Locked print chosen on the preset page: Details... opens the print
    // type's dialog (closed here with Cancel), the user id typed on the setup page leaves in the
    // output device mode (no job-control component keeps it here), and the
    // job printed with that device mode is held.
    {"LockedPrintKeepsTheUserAndHoldsTheJob",
     {{DocumentSheet(),
       "select 2032 57\nclick 2033\ncancel\nselect 0x3020 7\ntype 2241 \"alice\"\nok\n",
       {"wrote zdmPrnMethod = 1", "the page closed cancelled", "result 1 (OK)",
        "zdmUserID: \"\" -> \"alice\""},
       {}},
      {{"print", kPrinter, "--devmode", "{out}"}, "", {}, {}},
      {{"job", "header", kPrinter},
       "",
       {"    @PJL SET HOLD=ON<0D><0A>\n", "    @PJL SET HOLDTYPE=PRIVATE<0D><0A>\n"},
       {}},
      // The printer's own settings keep their print type: the next job of
      // another document is not held.
      {{"job", "header", kPrinter, "--settings"}, "", {"@PJL SET COPIES"}, {"HOLD=ON"}}}},
    {"ColourLockedPrintKeepsTheUserAndHoldsTheJob",
     {AddColourPrinter(),
      {ColourDocumentSheet(),
       "select 2032 57\nclick 2033\ncancel\nselect 0x3020 7\ntype 2241 \"alice\"\nok\n",
       {"wrote zdmPrnMethod = 1", "the page closed cancelled", "result 1 (OK)",
        "zdmUserID: \"\" -> \"alice\""},
       {}},
      {{"print", kColourPrinter, "--devmode", "{out}"}, "", {}, {}},
      {{"job", "header", kColourPrinter},
       "",
       {"    @PJL SET HOLD=ON<0D><0A>\n", "    @PJL SET HOLDTYPE=PRIVATE<0D><0A>\n"},
       {}},
      // The printer's own settings keep their print type: the next job of
      // another document is not held.
      {{"job", "header", kColourPrinter, "--settings"}, "", {"@PJL SET COPIES"}, {"HOLD=ON"}}}},
    // The Scale dialog's arrows step its zooms by one within the zoom's own
    // range, from 100 up as well as down.  Under the one zoom only the width
    // (the one zoom's setting) is open; with scaling on and separate scales
    // both are.
    {"ScaleDialogArrowsStepTheZoom",
     {{{"ui", "subdialog", kPrinter, "1018", "--script", "{script}"},
       "expect 2233 enabled 0\nscroll 2238 LINEDOWN\nexpect 2237 text \"99\"\nclick IDOK\n",
       {"result 1", "kept"},
       {"failed"}},
      {{"devmode", kPrinter, "--set", "zdmScaleType=ZOOMXY", "--set", "zdmFuncSelectScale=1"},
       "",
       {"zdmScaleType"},
       {}},
      {{"ui", "subdialog", kPrinter, "1018", "--script", "{script}"},
       "scroll 2234 LINEUP\nexpect 2233 text \"101\"\nscroll 2238 LINEDOWN\n"
       "expect 2237 text \"99\"\nclick IDOK\n",
       {"result 1", "kept"},
       {"failed"}}}},
    // The Save Preset dialog on its own saves the current settings as a new
    // preset under the name it proposes, and under a name typed there.
    {"SavePresetDialogSavesANewPreset",
     {{{"ui", "subdialog", kPrinter, "1032", "--script", "{script}"},
       "expect 2452 text \"Copy of Standard\"\nclick IDOK\n",
       {"result 1"},
       {"cannot be used", "rolled back"}},
      {{"ui", "subdialog", kPrinter, "1032", "--script", "{script}"},
       "type 2452 \"Office\"\nclick IDOK\n",
       {"result 1"},
       {"cannot be used", "rolled back"}}}},
    // A box takes only the characters its description allows and says why
    // it refuses one: the user ID takes letters and digits, the PIN (shown
    // for a locked print, picked in the sheet's print type list, whose
    // Details... opens the box's dialog) digits.
    {"TextBoxesRefuseWhatTheirDescriptionDoesNotAllow",
     {{DocumentSheet(),
       "select 2032 57\nclick 2033\n"
       "type 2241 \"\u5C71\u7530\"\nexpect 2241 text \"\"\ntype 2241 \"ab12\"\n"
       "expect 2241 text \"ab12\"\ntype 2245 \"1a2\u4E09\"\nexpect 2245 text \"12\"\n"
       "cancel\ncancel\n",
       {"wrote zdmPrnMethod = 1",
        "tooltip \"Only letters (A-Z, a-z) and digits (0-9) can be entered here.\" shown",
        "tooltip \"Only digits (0-9) can be entered here.\" shown", "wrote zdmUserID = \"ab12\""},
       {"failed"}}}},
};

TEST_P(JourneyTest, Plays) {
    Play(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTest, ::testing::ValuesIn(kJourneys),
                         [](const ::testing::TestParamInfo<Journey>& info) {
                             return info.param.name;
                         });

} // namespace

} // namespace journeys_test
