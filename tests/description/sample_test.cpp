// The sample printer's description compiles with the system vocabulary,
// refusing nothing, with every item, rule and command group in place.
#include "build_paths.h"
#include "description/desc_statements.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "settings/vocab_tables.h"
#include "tests/description/test_vocabulary.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace sample_test {

namespace {

std::string SampleText() {
    return zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/data/sample/ZLP186.ZPD");
}

template <typename T> int Count(const T* p) {
    int n = 0;
    for (; p != nullptr; p = p->next)
        ++n;
    return n;
}

class SampleDescriptionTest : public zelp::test::MachineTest {};

TEST_F(SampleDescriptionTest, CompilesWithEveryPartPresent) {
    const std::string text = SampleText();
    ASSERT_FALSE(text.empty());
    zelp::test::Compiled c(text, nullptr);
    ASSERT_NE(c.state, nullptr) << (c.log.listing.failReason ? c.log.listing.failReason : "");
    for (const auto& e : c.log.entries)
        ADD_FAILURE() << e.line << " " << e.keyword << ": " << e.reason;
    EXPECT_EQ(c.log.listing.refused, 0u);
    EXPECT_EQ(c.log.listing.warnings, 0u);
    const DescImageHeader* h = c.header();
    EXPECT_EQ(std::u16string(h->fileVersion), u"8.62");
    EXPECT_EQ(std::u16string(h->uiResDllName), u"ZL186RES.DLL");

    // Items: paper, source, orientation, resolution, colour, media, output,
    // copies, collation, duplex, N-up, staple, punch, font table, options;
    // output size, scaling, N-up kind, binding margins, covers, mark paper,
    // sorting, rotation, print type and area, quality macros, locks.
    // Every node edits an item but the pictures: the previews (the page
    // pictures, the copy protection's samples among them), the preset buttons and the orientation
    // icons; and the buttons that open a dialog; the printer pictures, the icons and the pictures
    // of the cover, mark and chapter dialogs.
    std::set<int> pictures;
    for (const char* name :
         {"ZPD_IDC_BASIC_STATIC_PREVIEW", "ZPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW",
          "ZPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW", "ZPD_IDC_PRESET_BUTTON_MAINTENANCE",
          "ZPD_IDC_BASIC_BUTTON_MAINTENANCE", "ZPD_IDC_EDIT_BUTTON_MAINTENANCE",
          "ZPD_IDC_FINISH_BUTTON_MAINTENANCE", "ZPD_IDC_OTHERS_BUTTON_MAINTENANCE",
          "ZPD_IDC_CVRMARK_BUTTON_MAINTENANCE", "ZPD_IDC_MASTERPRINT_BUTTON_MAINTENANCE",
          "ZPD_IDC_MASTERPRINT2_BUTTON_MAINTENANCE", "ZPD_IDC_BASIC_BUTTON_PRESETSAVE",
          "ZPD_IDC_EDIT_BUTTON_PRESETSAVE", "ZPD_IDC_FINISH_BUTTON_PRESETSAVE",
          "ZPD_IDC_OTHERS_BUTTON_PRESETSAVE", "ZPD_IDC_CVRMARK_BUTTON_PRESETSAVE",
          "ZPD_IDC_PRESET_BMP_ORIENTATION", "ZPD_IDC_BASIC_BMP_ORIENTATION",
          "ZPD_IDC_FINISH_BUTTON_MARGIN", "ZPD_IDC_PRESET_BUTTON_PRINTTYPE",
          "ZPD_IDC_EDIT_BUTTON_ILLEGALCOPY_PROTECT", "ZPD_IDC_CVRMARK_BUTTON_COVER",
          "ZPD_IDC_CVRMARK_BUTTON_BACKCOVER", "ZPD_IDC_CVRMARK_BUTTON_REVERSECOVER",
          "ZPD_IDC_CVRMARK_BUTTON_CHAPTER", "ZPD_IDC_CVRMARK_BUTTON_MARKPAPER",
          "ZPD_IDC_CHAPTER_BUTTON_ADD", "ZPD_IDC_CHAPTER_BUTTON_DELL",
          "ZPD_IDC_CHAPTER_BUTTON_DELLALL", "ZPD_IDC_INIT_BUTTON_FREESIZE",
          "ZPD_IDC_FREE_BUTTON_FREESIZE",
          // The version, status and print type buttons, the Setup page's and
          // the device sheet's dialog buttons, and those the samples grey or
          // hide.
          "ZPD_IDC_PRESET_BUTTON_VERSION", "ZPD_IDC_BASIC_BUTTON_VERSION",
          "ZPD_IDC_OTHERS_BUTTON_VERSION", "ZPD_IDC_OPTION_BUTTON_VERSION",
          "ZPD_IDC_BASIC_BUTTON_PRINT_TYPE", "ZPD_IDC_BASIC_BUTTON_COVER",
          "ZPD_IDC_BASIC_BUTTON_MARKPAPER", "ZPD_IDC_PRINTQUALITY_BUTTON_STATUS",
          "ZPD_IDC_INIT_BUTTON_USERCODE", "ZPD_IDC_INIT_BUTTON_AUTHENTICATION",
          "ZPD_IDC_INIT_BUTTON_ROTATION", "ZPD_IDC_INIT_BUTTON_COMMAND", "ZPD_IDC_INIT_BUTTON_SORT",
          "ZPD_IDC_INIT_BUTTON_PRINTPOST", "ZPD_IDC_ADVANCED_BUTTON_PRINTPOST",
          "ZPD_IDC_INIT_BUTTON_MULTITRAY_ORIENTATION", "ZPD_IDC_INIT_BUTTON_PAPER_POS",
          "ZPD_IDC_INIT_BUTTON_ACTION", "ZPD_IDC_USERCODE_BUTTON_CHANGE",
          "ZPD_IDC_ADVANCED_BUTTON_TTFMOD", "ZPD_IDC_ADVANCED_CHOICE_LIMITATION_SETTING",
          "ZPD_IDC_UTILITY_BUTTON_IMAGEOVERLAY", "ZPD_IDC_FINISH_BUTTON_FOLDING",
          "ZPD_IDC_PRINTQUALITY_BUTTON_USER", "ZPD_IDC_INIT_BUTTON_MIDFILES",
          "ZPD_IDC_BASIC_BUTTON_EXTENSIONS", "ZPD_IDC_INIT_BUTTON_EXTENSIONS",
          "ZPD_IDC_OPTION_BUTTON_EXTENSIONS", "ZPD_IDC_PRESET_BUTTON_INIT",
          "ZPD_IDC_PRESET_BUTTON_UTILITY",
          // The output page's settings-file button, and the Restore
          // Defaults buttons of the basic, layout, finishing, covers,
          // output, quality, set-up and utility pages.
          "ZPD_IDC_OTHERS_BUTTON_SAVE_RESTORE", "ZPD_IDC_BASIC_BUTTON_DEFAULT",
          "ZPD_IDC_EDIT_BUTTON_DEFAULT", "ZPD_IDC_FINISH_BUTTON_DEFAULT",
          "ZPD_IDC_OTHERS_BUTTON_DEFAULT", "ZPD_IDC_CVRMARK_BUTTON_DEFAULT",
          "ZPD_IDC_PRINTQUALITY_BUTTON_DEFAULT", "ZPD_IDC_INIT_BUTTON_DEFAULT",
          "ZPD_IDC_UTILITY_BUTTON_DEFAULT",
          // The Units... buttons of the margins and the custom size dialogs.
          "ZPD_IDC_MARGIN_BUTTON_UNIT", "ZPD_IDC_FREESIZE_BUTTON_UNIT", "ZPD_IDC_FREE_BUTTON_UNIT",
          // The Browse... buttons of the image stamp and the overlay, and the
          // limitations' Status...
          "ZPD_IDC_STAMP_IMAGE_BUTTON_REFERENCE", "ZPD_IDC_OVERLAY_BUTTON_REFERENCE",
          "ZPD_IDC_LIMITATION_BUTTON_STATUS",
          // The custom size dialog's tray and feed
          // controls, which this model hides.
          "ZPD_IDC_FREE_STATIC_SOURCETRAY", "ZPD_IDC_FREE_GROUP_ORIENTATION",
          "ZPD_IDC_FREE_BMP_PORTLAIT", "ZPD_IDC_FREE_BMP_LANDSCAPE",
          "ZPD_IDC_FREE_BMP_PORTRAIT_ROLL1", "ZPD_IDC_FREE_BMP_LANDSCAPE_ROLL1",
          "ZPD_IDC_FREE_BMP_LANDSCAPE_ROLL2", "ZPD_IDC_FREE_BMP_PORTRAIT_ROLL2", "ZPD_RADIOLIST_28",
          "ZPD_RADIOLIST_29",
          // The frames, texts and switches of functions a printer may lack,
          // which the rules hide where it lacks them.
          "ZPD_IDC_PRINTQUALITY_GROUP_BALANCE", "ZPD_IDC_PRINTQUALITY_CHOICE_INKSAVE_MODE",
          "ZPD_IDC_FINISH_STATIC_STAPLE", "ZPD_IDC_FINISH_STATIC_PUNCH",
          "ZPD_IDC_FINISH_STATIC_Z_FOLD", "ZPD_IDC_MARGIN_GROUP_DUPLEX_MARGIN",
          "ZPD_IDC_MARGIN_BMP_DUPLEX", "ZPD_IDC_MARGIN_STATIC_FACE",
          "ZPD_IDC_MARGIN_STATIC_MARGIN_FACERANGE", "ZPD_IDC_MARGIN_STATIC_BACK",
          "ZPD_IDC_MARGIN_STATIC_MARGIN_BACKRANGE",
          // the colour labels and the colour lock's value without a colour
          // engine, the binding label without a duplex unit
          "ZPD_IDC_PRESET_STATIC_COLOR", "ZPD_IDC_BASIC_STATIC_COLOR",
          "ZPD_IDC_STAMP_CHAR_STATIC_COLOR", "ZPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COLOR",
          "ZPD_IDC_LIMITATION_EDIT_COLOR", "ZPD_IDC_EDIT_STATIC_DUPLEX",
          // the print balance and the header and footer, not offered
          "ZPD_IDC_PRINTQUALITY_GROUP_PRINT_BALANCE", "ZPD_IDC_PRINTQUALITY_BMP_PRINT_BALANCE",
          "ZPD_IDC_PRINTQUALITY_STATIC_MEDIATYPE", "ZPD_IDC_PRINTQUALITY_STATIC_MEDIATYPE_TYPE",
          // the overlay dialog's front-pages box, which stands for no setting
          "ZPD_IDC_OVERLAY_CHOICE_FRONT", "ZPD_RADIOLIST_30",
          // the boxes and radio groups that stand for no setting of these
          // printers, not offered
          "ZPD_IDC_EDIT_CHOICE_REPEAT", "ZPD_IDC_OTHERS_CHOICE_INDEX",
          "ZPD_IDC_OTHERS_CHOICE_SPACE", "ZPD_IDC_USERCODE_CHOICE_SERVER",
          "ZPD_IDC_STAMP_CHAR_CHOICE_ORIGINALPAGE", "ZPD_IDC_STAMP_CHAR_CHOICE_2PLANEPRINT",
          "ZPD_IDC_STAMP_IMAGE_CHOICE_ORIGINALPAGE", "ZPD_IDC_STAMP_IMAGE_CHOICE_2PLANEPRINT",
          "ZPD_IDC_ORIENTATION_CHOICE_ORIENTATION_MULTI",
          "ZPD_IDC_ADVANCED_CHOICE_APPLICATION_STATUS_CHANGE",
          "ZPD_IDC_UTILITY_CHOICE_IMAGEOVERLAY", "ZPD_RADIOLIST_26", "ZPD_RADIOLIST_27",
          "ZPD_IDC_PRINTQUALITY_HELP_PRINT_BALANCE", "ZPD_IDC_HF_GROUP_TITLE",
          "ZPD_IDC_HF_STATIC_FONT", "ZPD_IDC_HF_STATIC_SIZE", "ZPD_IDC_HF_STATIC_DATE_POS",
          "ZPD_IDC_HF_STATIC_DATE_FORM", "ZPD_IDC_HF_STATIC_PAGE_POS",
          "ZPD_IDC_HF_STATIC_PAGE_FORM", "ZPD_IDC_HF_STATIC_STR_POS", "ZPD_IDC_HF_STATIC_STR_FORM",
          // the print type dialog's labels and hints of the print types
          // that take names and passwords
          "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD", "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD_HELP",
          "ZPD_IDC_PRINTTYPE_STATIC_PASSWORD_HELP2", "ZPD_IDC_PRINTTYPE_STATIC_OWNER",
          "ZPD_IDC_PRINTTYPE_STATIC_OWNER_HELP", "ZPD_IDC_PRINTTYPE_STATIC_NAME",
          "ZPD_IDC_PRINTTYPE_STATIC_DOCUMENT_HELP", "ZPD_IDC_PRINTTYPE_STATIC_FILE_HELP",
          // the chapter dialog's labels, greyed while chapters are off
          "ZPD_IDC_CHAPTER_STATIC_ORDER1", "ZPD_IDC_CHAPTER_STATIC_CHAPTER",
          "ZPD_IDC_CHAPTER_STATIC_PREVIEW", "ZPD_IDC_CHAPTER_STATIC_ORDER2",
          "ZPD_IDC_CHAPTER_STATIC_ORDER3", "ZPD_IDC_CHAPTER_STATIC_MEDIATYPE",
          "ZPD_IDC_CHAPTER_STATIC_ORDER4",
          // the mark sheets', reverse cover's and binding margin's labels,
          // greyed while their switch is off
          "ZPD_IDC_MARK_STATIC_TRAYM", "ZPD_IDC_MARK_GROUP_PRINTTYPE",
          "ZPD_IDC_MARK_STATIC_MEDIATYPE", "ZPD_IDC_REVERSECOVER_STATIC_TRAY",
          "ZPD_IDC_REVERSECOVER_STATIC_MEDIATYPE", "ZPD_IDC_REVERSECOVER_GROUP_PRINTTYPE",
          "ZPD_IDC_MARGIN_STATIC_POSITION"}) {
        const SymbolRecord* picture = StgFindSymbolByName(name);
        ASSERT_NE(picture, nullptr) << name;
        pictures.insert(SymbolNumber(picture->number));
    }
    // Every picture control of the page table: the printer pictures and
    // their extensions, the icons beside the rows and the pictures of the
    // dialogs.
    const auto& pages = StgGetPageTable();
    for (WORD p = 0; p < pages.count; ++p)
        for (std::int16_t i = 0; i < pages.first[p].controlCount; ++i)
            if (pages.first[p].controls[i].kind == KindId(ControlKind::ValuePicture))
                pictures.insert(pages.first[p].controls[i].symbol);
    std::set<int> items;
    std::set<int> pictureNodes;
    for (const ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
        if (pictures.contains(n->symbol)) {
            pictureNodes.insert(n->symbol);
        } else {
            EXPECT_NE(n->itemId, 0) << n->symbol;
        }
        items.insert(n->itemId);
    }
    EXPECT_EQ(pictureNodes, pictures);
    for (int id : {8,  13, 7,  38,  15, 54,  53,  12,    19,    58,   94,
                   56, 92, 63, 121, 62, 120, 180, 10014, 10072, 10018})
        EXPECT_TRUE(items.count(id)) << id;
    for (int id : {46,  55,  87, 88,  89,  90,  91,  93,  98,  99,  64,    65,    122,  123,
                   124, 125, 61, 119, 194, 602, 209, 173, 177, 178, 10418, 10426, 10434})
        EXPECT_TRUE(items.count(id)) << id;
    DescImageHeader* mh = c.header();
    const ItemNode* paper = *DscItemSlot(mh, 8);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->type, kDscTypePickPage);
    auto* a4 = reinterpret_cast<const PaperOptionRecord*>(paper->options);
    while (a4 != nullptr && a4->option.value != 41)
        a4 = reinterpret_cast<const PaperOptionRecord*>(a4->option.next);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->width, 2100);
    EXPECT_EQ(a4->length, 2970);
    EXPECT_EQ(Count(a4->areas), 7);
    EXPECT_EQ(a4->areas->resolution, 84);
    EXPECT_EQ(a4->areas->orientation, 2026);
    EXPECT_EQ(DscGetNodeDefaultValue(8, mh), 41);
    EXPECT_EQ(DscGetNodeDefaultValue(38, mh), 86);
    EXPECT_EQ(DscGetNodeDefaultValue(7, mh), 2026);
    const ItemNode* source = *DscItemSlot(mh, 13);
    ASSERT_NE(source, nullptr);
    for (auto* t = reinterpret_cast<const TrayOptionRecord*>(source->options); t != nullptr;
         t = reinterpret_cast<const TrayOptionRecord*>(t->option.next))
        EXPECT_GT(t->paperCount, 0) << t->option.value;
    const ItemNode* fonts = *DscItemSlot(mh, 180);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(reinterpret_cast<const FontTableOptionRecord*>(fonts->options)->pairCount, 5);

    // Rules (with the maintenance and dialog buttons', the chapter dialog's
    // buttons, Z-fold, the colour balance that follows the resolution, and
    // the finisher's notice that turns staple and punch off, the
    // pages-per-sheet list that brings a layout of its kind, the zoom the
    // basic and presets pages' scale boxes make, the custom size and its dialogs, and
    // the dialogs of the Setup page's and the device sheet's buttons, the
    // display-unit dialog of the Units... buttons, the file dialogs of the
    // Browse... buttons and the limitations' status, the scale boxes that
    // apply to the scaling chosen (the Scale dialog's length among them), the
    // settings-file dialog of the output page's button, the controls of
    // functions the printer lacks hidden, staple and punch without a
    // finisher among them, the device sheet's tray list that lists the
    // large-capacity tray only while it is installed, and the job lines of
    // rotated sorting, paper turned by the printer, the authenticating user,
    // a booklet's creep and the bypass tray's own orientation, the output order, face and
    // separation sheets; the print balance, ink saving, the toner saver's
    // picture, the paper position, the header and footer, and the boxes and radio
    // groups that keep no setting not offered; the binding list and its
    // label hidden with no duplex unit, the colour choices but the colour mode and their labels
    // with no colour engine; the copy protection's samples on the page picture; the job lines of
    // the watermark by its kind (the overlay stamp's among them), the edge marks and crop marks;
    // the print type dialog's fields of each print type; the finisher's output trays offered while
    // it is installed; the finisher's notice turning off the refused position alone, the short-edge
    // papers fed long edge first refused, punch not offered on a paper the finisher does not punch;
    // an N-up order picked while N-up is off turning it on, with its notice; the About buttons
    // asking the printer for its versions before the version dialog opens; the user quality's
    // list and Edit... greyed while its box is off, a program's own quality greyed in that list;
    // the dialogs the greyed folding and extension unit buttons would open, and the printer
    // picture of the extension unit's dialog; the chapter dialog's controls greyed while chapters
    // are off; the mark sheets' and reverse cover's dialogs, the stamp list, the binding margin's
    // position and the N-up dividing line greyed while their switch is off; the staple and punch
    // off texts sent while the finisher and its punch unit are installed; a named custom size's
    // page lines; the choices a box turns on greyed while it is off: the bypass tray's orientation,
    // the rotation's way, the toner saving's level and density, the separation sheets' cycle, the
    // crop and edge marks' kinds, the binding margins; Authentication... greyed on a printer that
    // does not authenticate; staple turned off on a booklet, and collate kept on under a proof
    // print, each with its notice; staple and punch on a paper the chosen tray does not hold
    // turned off with the tray's notice, and by a later paper, tray or print size; the scaling
    // list greyed while scaling is off, and the centring while no zoom applies; the finisher's
    // notice of a position the trays' feed does not allow shown again when the page turns; a
    // change of the pages per sheet keeping the order's reading direction).
    EXPECT_EQ(Count(c.state->judges.head), 138);
    EXPECT_EQ(Count(c.state->itemLists.head), 18);
    EXPECT_EQ(Count(c.state->actionLists.head), 65);
    EXPECT_EQ(Count(c.state->transactLists.head), 61);
    EXPECT_EQ(Count(c.state->alertActionLists.head), 9);
    EXPECT_EQ(Count(c.state->alertLists.head), 8);
    EXPECT_EQ(Count(c.state->exclusives), 279);
    for (const ExclusiveRecord* e = c.state->exclusives; e != nullptr; e = e->next)
        EXPECT_NE(e->symbol, 0);
    auto* alert = static_cast<const AlertRecord*>(c.state->alertLists.head->entries);
    EXPECT_EQ(alert->icon, 0x30);
    EXPECT_EQ(alert->buttons, 1);
    EXPECT_NE(alert->message, 0);
    auto* button = static_cast<const AlertActionRecord*>(c.state->alertActionLists.head->entries);
    EXPECT_EQ(button->button, 1);
    EXPECT_NE(button->pageId, 0);
    EXPECT_NE(button->controlId, 0);

    // Command groups, strings and fonts.
    for (const CommandBlock* block : h->commands)
        EXPECT_NE(block, nullptr);
    const CommandBlock* pageEnd = h->commands[kDscCommandsPageEnd];
    ASSERT_EQ(pageEnd->thenList->kind, kCommandNodeConditional);
    const CommandBlock* ifCard =
        reinterpret_cast<const ConditionalCommandNode*>(pageEnd->thenList)->block;
    EXPECT_EQ(ifCard->condition, 1u);
    ASSERT_NE(ifCard->elseList, nullptr);
    const CommandBlock* ifDuplex =
        reinterpret_cast<const ConditionalCommandNode*>(ifCard->elseList)->block;
    EXPECT_EQ(ifDuplex->condition, 5u);
    EXPECT_NE(ifDuplex->elseList, nullptr);
    EXPECT_EQ(Count(c.state->commandStrings.head), 12);
    EXPECT_STREQ(c.state->commandStrings.head->text, "\x1b%-12345X@PJL\r\n");
    EXPECT_EQ(h->deviceFontCount, 8u);
    EXPECT_EQ(h->fontCartridgeCount, 3u);
}

TEST_F(SampleDescriptionTest, CompilesFromTheFileOnTheMachine) {
    std::filesystem::create_directories(machine.Host(u"C:\\Drivers"));
    zelp::test::WriteHostFile(machine.Host(u"C:\\Drivers\\ZLP186.ZPD"), SampleText());
    zelp::test::ListingLog log;
    DescParseState* s = DscCompileDescription(u"C:\\Drivers\\ZLP186.ZPD", nullptr, &log.listing);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.listing.refused, 0u);
    DscFreeParseState(s);
    WCHAR version[15] = {};
    DscProbeFileVersion(u"C:\\Drivers\\ZLP186.ZPD", version);
    EXPECT_EQ(std::u16string(version), u"8.62");
    // A missing or empty file does not compile.
    EXPECT_EQ(DscCompileDescription(u"C:\\Drivers\\NONE.ZPD"), nullptr);
    zelp::test::WriteHostFile(machine.Host(u"C:\\Drivers\\EMPTY.ZPD"), "");
    EXPECT_EQ(DscCompileDescription(u"C:\\Drivers\\EMPTY.ZPD"), nullptr);
    WCHAR none[15] = {};
    DscProbeFileVersion(u"C:\\Drivers\\NONE.ZPD", none);
    EXPECT_EQ(none[0], 0);
}

// The probe of a file reads from its top only as far as it needs; what it
// finds is what the whole file gives, wherever the statement lies: within
// the first bytes, across their end, far after them, or nowhere.
TEST_F(SampleDescriptionTest, ProbeOfAFileFindsTheFirstVersionWhereverItLies) {
    std::filesystem::create_directories(machine.Host(u"C:\\Drivers"));
    const std::string line = "*% a comment line that pads the top of the description...\n";
    auto padding = [&](std::size_t bytes) {
        std::string text;
        while (text.size() + line.size() <= bytes)
            text += line;
        return text + std::string(bytes - text.size(), '\n');
    };
    const struct {
        std::string text;
        const char16_t* expected;
    } cases[] = {
        {"*FileVersion: 8.62\n" + padding(9000), u"8.62"},
        {padding(4090) + "*FileVersion: 8.63\n*FileVersion: 1.0\n", u"8.63"},
        {padding(4096) + "*FileVersion: 8.64\n", u"8.64"},
        {padding(20000) + "*FileVersion: \"long version text\"\n", u"\"long version "},
        {padding(4080) + "*FileVersion: (open\n" + padding(100) + ")\n*FileVersion: 2\n",
         u"(open\n"},
        {padding(5000), u""},
        {padding(5000) + "*FileVersion: 9.0", u""}, // no line end: lost
    };
    for (const auto& c : cases) {
        zelp::test::WriteHostFile(machine.Host(u"C:\\Drivers\\PROBE.ZPD"), c.text);
        WCHAR fromFile[15] = {}, fromBuffer[15] = {};
        DscProbeFileVersion(u"C:\\Drivers\\PROBE.ZPD", fromFile);
        DscProbeFileVersionBuffer(c.text.data(), c.text.size(), fromBuffer);
        EXPECT_EQ(std::u16string(fromFile), std::u16string(fromBuffer)) << c.text.size();
        EXPECT_EQ(std::u16string(fromFile).substr(0, 6), std::u16string(c.expected).substr(0, 6))
            << c.text.size();
    }
}

} // namespace

} // namespace sample_test
