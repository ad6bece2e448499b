// The control matrix's cases: the pages of the two sheets, the kinds of
// control a person plays and how, the choices that need a dialog, a text or
// a file, the shards (a sample and a sheet) and a case's outcome.
#pragma once

#include "tests/journeys/control_matrix.h"
#include "tests/journeys/control_matrix_device.h"
#include "tests/support/data_table.h"

#include "platform/user/propsheet_host.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace control_matrix_test {

using namespace zelp::matrix_test;
using zelp::road_test::JobSeen;
using zelp::road_test::Language;
using zelp::road_test::ReadJob;

// The pages of the two sheets, in the order the sheets offer them.
constexpr int kDocumentPages[] = {1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010, 4023};
constexpr int kDevicePages[] = {1011, 1008, 4019};

// Control kinds (ui/ui_control_kinds.cpp) by what a user does with them.
const std::set<int> kListKinds = {42, 43, 47, 48, 49, 50};
// The lists whose entries hold the texts they show, which a typed letter
// finds (the picture lists hold none, the preset list its presets' keys).
const std::set<int> kTextListKinds = {42, 43, 48, 49};

// The first character of a text, as UTF-8 ("" for an empty text).
inline std::string FirstLetter(const std::string& text) {
    if (text.empty())
        return "";
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.substr(0, length);
}

// A letter as the lists compare it, letter case aside.
inline std::string LowerLetter(std::string letter) {
    if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
        letter[0] = static_cast<char>(letter[0] - 'A' + 'a');
    return letter;
}
const std::set<int> kSpinKinds = {23, 81};
const std::set<int> kSliderKinds = {82, 84, 85};
constexpr int kCheckBox = 22;
constexpr int kRadio = 41;
constexpr int kTree = 105;
// The preset number, which the preset lists choose.
constexpr int kPresetItem = 37;
// The device sheet's list of options and its installed / not installed radios.
constexpr const char* kInstalledOptionList = "ZPD_IDC_OPTION_CHOICE_OPTION";
constexpr const char* kInstalledRadios = "ZPD_RADIOLIST_5";
// The same list on the device sheet's first page: its control, its setting
// (an entry's data is the unit's option value) and its two radio buttons.
constexpr int kUnitList = 2164;
constexpr int kUnitListItem = 1545;
constexpr int kUnitInstalled = 2173;
constexpr int kUnitRemoved = 2175;
// Conditions the driver computes from one setting of the document sheet,
// which the description's rules read in its place: the paper printed
// turned (landscape) while neither N-up nor two-sided turns it.
struct ComputedFrom {
    const char* computed;
    const char* value;
    const char* node;
    const char* option;
};
const ComputedFrom kComputedFrom[] = {
    {"ZPD_PrintPaperOrient", "1", "ZPD_RADIOLIST_1", "IDC_ORIENTATION_2"},
};
// The page's list of trays, its setting, and the feed buttons the same two
// radios are while a tray is picked there (short edge first, long edge
// first).
constexpr int kTrayList = 2166;
constexpr int kTrayListItem = 1546;
constexpr int kFeedButtons[] = {2173, 2175};
constexpr const char* kFeedNames[] = {"short edge", "long edge"};
// The document sheet's Setup page and its Options..., which asks the
// printer for its installed options; the memory the printer answers (MB)
// and its kind.
constexpr int kSetupPage = 1010;
constexpr int kOptionsButton = 2160;
constexpr int kMemoryItem = 10012;
constexpr int kMemoryTypeItem = 10013;
constexpr int kNumericEdit = 63;
const std::set<int> kTextEdits = {61, 62};
const std::set<int> kButtons = {21, 24};
// Buttons that act on the page in place and open no dialog (restore
// defaults, a stamp's Delete, refreshes), and the sheet's own buttons.
const std::set<int> kInPlaceButtons = {1,    2,    2034, 2076, 2093, 2107, 2119, 2138,
                                       2161, 2176, 2386, 2406, 2721, 2993, 3013, 3020};
// What a text box is given: digits, which every text box takes; a box
// that names a file is given a file that is there.
constexpr const char* kTypedText = "1234";
const std::map<int, std::string> kTypedFiles = {{2341, "C:\\mark.bmp"}, {2586, "C:\\mark.zpo"}};
// Pictures on the machine, for the boxes that name one: a 2 x 2 black bitmap.
const char* const kPictureFiles[] = {"stamp.bmp", "mark.bmp"};
// Overlay files on the machine, for the overlay stamp's file box (the
// driver reads no more of them than that they are there).
const char* const kOverlayFiles[] = {"form.zpo", "mark.zpo"};
// Dialogs whose choices print only while a box of the page that opens them
// is ticked, and what the dialog needs before its OK is taken: a stamp's
// choices print while the watermark box (2088) is on, an image stamp needs
// its picture and an overlay stamp its overlay file.  The box is ticked
// before the dialog opens, and the dialog's cases are compared with the job
// it prints unchanged.  Their jobs carry the stamp list of the machine's
// language, so they are not compared across languages.  The chapter
// dialog's choices are those of the chapters a person adds: pages typed,
// the choice made, Add pressed; each case adds the chapter of page 3 (or
// of the pages it types) with its choice.
struct DialogSetUp {
    int dialog;
    const char* before;     // played before the button that opens the dialog
    const char* inside;     // played in the dialog before the case's change,
    int insideControl;      // unless the case changes this control itself
    const char* after = ""; // played in the dialog after the case's change
};
const DialogSetUp kDialogSetUps[] = {
    {1022, "click 2088\n", "", 0},
    {1023, "click 2088\n", "type 2341 \"C:\\\\stamp.bmp\"\n", 2341},
    {1037, "click 2088\n", "type 2586 \"C:\\\\form.zpo\"\n", 2586},
    {1044, "", "type 2776 \"3\"\n", 2776, "click 2792\n"},
};
// What the job tells of a chapter added with a choice of the chapter
// dialog, as the dialog's list shows the chapter (its page, kind, tray and
// print): the lines the chapter must carry.  "%s" stands for the chosen
// option's command text in the description.
struct EntryLines {
    int control;
    const char* choice; // the data file's choice cell ("*": any)
    std::vector<const char*> lines;
};
const EntryLines kChapterLines[] = {
    {2771,
     "*",
     {"@PJL SET CHAPTERPRINTTRAY1 = %s ", "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 "}},
    {2781, "1", {"@PJL SET CHAPTERPAGENUMBER1 = 3 ", "@PJL SET CHAPTERPAGE1 = BREAK "}},
    {2791, "1", {"@PJL SET CHAPTERPAGE1 = COPY ", "@PJL SET CHAPTERPRINTDUPLEX1 = OFF "}},
    {2791, "2", {"@PJL SET CHAPTERPAGE1 = COPY ", "@PJL SET CHAPTERPRINTDUPLEX1 = ON "}},
    {2776, "text", {"@PJL SET CHAPTERPAGENUMBER1 = 1234 "}},
};
// Password boxes of the print type dialog, which a person types again in
// the box of the dialog its OK opens to confirm them (by their control).
const std::map<int, int> kConfirmedTexts = {{2245, 2527}, {2533, 2527}};
// Controls whose jobs carry the stamp list of the machine's language (the
// watermark box and its list of stamps), not compared across languages
// either.
const std::set<int> kLanguageBoundControls = {2088, 2089};
// A job's setting lines, and its one line that follows the document, not
// the settings (which "job header --settings" cannot know).
constexpr const char* kSettingLine = "@PJL SET ";
constexpr const char* kJobNameLine = "@PJL SET JOBNAME";
// The settings of the printer's installed device, which "device set" sets.
constexpr const char* kInstalledGroup = "installed";
// The persistence of the settings the printer keeps for every document in
// its driver ini (settings/data/items.tsv).
constexpr const char* kDriverIni = "2";
// Every unit the samples' device sheets offer, installed.
constexpr const char* kUnits[] = {"LCT=on", "Duplex=on", "FinMF=on", "PunchUnit=on"};
// What print says of a value its rules replaced: "NAME=VALUE was replaced
// by ...", with what the rules say it needs.
constexpr const char* kNotKept = " was replaced by ";
// What print says of a value of the device mode it is given that the job
// replaces (a unit removed since).
constexpr const char* kReplacedInJob = " is replaced by ";
// The reason of the rows whose choice prints only while another setting is on.
constexpr const char* kToldElsewhere = "told by another setting";
// The reason of the rows that print nothing even with the settings they need on.
constexpr const char* kNoState = "no state lets it print";
// What the sheet says of the steps left when it closed on OK.
constexpr const char* kLeftOver = "the sheet closed before this step was played";
// Cases of each page that run again on a Japanese machine: every
// kJapaneseEvery-th case whose job changed, at most kJapaneseCases a page.
constexpr std::size_t kJapaneseCases = 3;
constexpr std::size_t kJapaneseEvery = 5;
// Document-sheet cases played in one sheet command (and printed in one
// print command): an application that shows its sheet again and again.
constexpr std::size_t kBatchCases = 24;
// A list entry data no entry has.
constexpr long kNoEntry = -1;
// The switch of two-sided printing, which the device mode's dmDuplex tells
// an application, and the lines a job gives its paper's size in (1/720
// inch), which may differ from the device mode's 0.1 mm by rounding.
constexpr const char* kDuplexSwitch = "zdmFuncSelectDuplex";
// The print size, which scales the document's page to another paper.
constexpr const char* kPrintSize = "zdmOutPaperSize";
constexpr const char* kPaperWidthLine = "@PJL SET PAPERWIDTH=";
constexpr const char* kPaperLengthLine = "@PJL SET PAPERLENGTH=";
constexpr long kSizeSlack = 3;
// The public fields' values for one-sided printing and for landscape.
constexpr long kSimplex = 1;
constexpr long kLandscape = 2;
// The pages' Restore Defaults buttons (but the presets page's, which picks
// the standard preset), and the settings they keep by design: the basic
// page's paper size, which follows the printer's region, and the set-up
// page's user ID, which names the person.
constexpr const char* kDefaultsButton = "_BUTTON_DEFAULT";
constexpr const char* kPresetDefaults = "ZPD_IDC_PRESET_BUTTON_DEFAULT";
// What the matrix adds to the word of a case that keeps a place's settings.
constexpr const char* kKeptWith = " kept with ";
const std::set<int> kKeptByDefaults = {8, 202};

// A sheet of a sample: its pages and the dialogs their buttons open.
struct Shard {
    Sample sample;
    bool device;
    bool units = false; // every unit the device sheet offers installed at set-up
};

inline std::string ShardName(const Shard& s) {
    return std::string(SampleName(s.sample)) + (s.device ? "_device" : "_document");
}

inline std::vector<Shard> Shards() {
    std::vector<Shard> shards;
    for (const Sample sample : {Sample::kMono, Sample::kColour}) {
        shards.push_back({sample, false});
        shards.push_back({sample, true});
    }
    return shards;
}

// One case: the steps that make the change, what it must send.
struct Case {
    std::string key;                // sample, page, control, choice (the data file's first cells)
    std::string steps;              // the change, after the page is shown and before OK
    std::string opener;             // a dialog's button, clicked first
    bool current = false;           // the choice the untouched sheet already shows
    std::vector<std::string> lines; // command lines it sends (empty: none known)
    std::string prefix;             // a numeric setting's line, without its value
    std::string text;               // typed text the job must carry
    std::string word;               // the choice's word, for a person reading a fault
    int page = 0;                   // the index of the sheet's page it is made on
    int control = 0;                // the control it changes
    int dialog = 0;                 // its dialog, when it is opened with a set-up (kDialogSetUps)
    std::string inside;             // the set-up's steps in the dialog (none: the case's own)
    std::string after;              // the set-up's steps in the dialog after the change
    bool languageBound = false;     // its job differs by the machine's language
    std::string node;               // its setting's node in the description
    std::string symbol;             // its control's symbol
    int item = -1;                  // its control's setting item
    std::string before;             // steps on other pages first (what the choice needs on)
    std::string enable;             // steps in its own page or dialog first (the same)
    long shownEntry = kNoEntry;     // the list entry the sheet shows after the change
    int shownChecked = -1;          // a box's or radio button's check after it (-1: none)
    std::string picked;             // an entry reached by keys: the click on it instead
    bool typed = false;             // reached by typing its first letter (in English)
    std::string document;           // a device sheet's case: a document sheet's steps after it
    std::string confirm;            // steps in the dialog its dialog's OK opens (kConfirmedTexts)
    bool lifted = false;            // its control is hidden or greyed on a fresh sheet: the
                                    // steps that lift its rules come first (before, opener,
                                    // enable), and its job is compared with theirs alone
    std::set<int> liftedSettings;   // the settings those steps give
    std::string liftHow;            // and their values, for a person reading a row
};

// What a case came to: its job (empty when none was printed, with the
// reason), what the sheet said, and its control as the sheet showed it
// after the change (its line of the window dump).
struct Outcome {
    JobSeen job;
    std::string why;
    std::string shown;
};

// How many times text stands in bytes.
inline std::size_t Count(const std::string& bytes, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos;
         at = bytes.find(text, at + text.size()))
        ++n;
    return n;
}

// A file's path as a sheet script quotes it.
inline std::string ScriptText(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '\\' || ch == '"')
            out.push_back('\\');
        out.push_back(ch);
    }
    return out;
}

// A bitmap file of width x height black pixels, 24 bits each.
inline std::string BitmapFile(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t row = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = row * height;
    std::string bytes = "BM";
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(14 + 40 + pixels, 4);
    put(0, 4);
    put(14 + 40, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    bytes.append(pixels, '\0');
    return bytes;
}

// The value maps (settings/data/item_value_maps.tsv): each item's stored
// values with their option values (a radio button's control id, a list
// entry's data), list by list (list 2: the landscape list).
struct OptionValue {
    int item;
    int list;
    long value;
    int option;
};
inline const std::vector<OptionValue>& ValueMaps() {
    static const std::vector<OptionValue> values = [] {
        std::vector<OptionValue> read;
        std::istringstream in(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                       "/settings/data/item_value_maps.tsv"));
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#' || line.rfind("item", 0) == 0)
                continue;
            std::stringstream row(line);
            std::string item, list, entries;
            std::getline(row, item, '\t');
            std::getline(row, list, '\t');
            std::getline(row, entries);
            std::stringstream pairs(entries);
            for (std::string pair; pairs >> pair;) {
                const std::size_t eq = pair.find('=');
                if (eq != std::string::npos)
                    read.push_back({std::atoi(item.c_str()), std::atoi(list.c_str()),
                                    std::stol(pair.substr(0, eq)),
                                    std::atoi(pair.substr(eq + 1).c_str())});
            }
        }
        return read;
    }();
    return values;
}

inline std::vector<std::string> CommandLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& l : zelp::road_test::Lines(text))
        if (!l.empty())
            lines.push_back(l);
    return lines;
}

} // namespace control_matrix_test
