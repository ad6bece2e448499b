// The status items of finishing and covers, header and footer print,
// chapters, presets and driver functions, the anti-copy pattern, user
// authentication and tray information: their record layouts, their rows of
// the item table, and their handlers on the sample printer whose
// description gains the settings they need.
#include "api/api_item_tables.h"
#include "api/api_session.h"
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"
#include "api/api_support.h"
#include "config/cfg_files.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stamp_list.h"
#include "config/cfg_stored_items.h"
#include "config/cfg_stored_lists.h"
#include "description/desc_cache.h"
#include "description/node_query_hooks.h"
#include "platform/gdi/gdi_user.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/predicates_input.h"
#include "settings/units.h"
#include "tests/api/api_status_fixture.h"
#include "tests/support/setting_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace api_status_items_test {

namespace {

// --- Record layouts ------------------------------------------------------------------
TEST(ApiStatusRecordLayoutTest, SizesAndOffsetsProgramsRelyOn) {
    const struct {
        std::size_t size, expected;
    } sizes[] = {
        {sizeof(SwitchValueStatusRecord), 32},   {sizeof(PairStatusRecord), 32},
        {sizeof(CoverStatusRecord), 32},         {sizeof(FoldingStatusRecord), 32},
        {sizeof(HeaderFooterStatusRecord), 108}, {sizeof(ChapterStatusRecord), 40},
        {sizeof(PresetStatusRecord), 824},       {sizeof(DriverFunctionStatusRecord), 300},
        {sizeof(CopyProtectStatusRecord), 172},  {sizeof(UserAuthStatusRecord), 524},
        {sizeof(NetworkKeyStatusRecord), 44},    {sizeof(TrayInfoStatusRecord), 56},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(s.size, s.expected);
    }
    const struct {
        std::size_t offset, expected;
    } offsets[] = {
        {offsetof(SwitchValueStatusRecord, value), 4},
        {offsetof(SwitchValueStatusRecord, enabled), 28},
        {offsetof(PairStatusRecord, second), 8},
        {offsetof(CoverStatusRecord, tray), 8},
        {offsetof(CoverStatusRecord, outside), 12},
        {offsetof(FoldingStatusRecord, subType), 8},
        {offsetof(FoldingStatusRecord, flags), 12},
        {offsetof(HeaderFooterStatusRecord, flags), 4},
        {offsetof(HeaderFooterStatusRecord, fontName), 8},
        {offsetof(HeaderFooterStatusRecord, fontPoint), 40},
        {offsetof(HeaderFooterStatusRecord, datePosition), 44},
        {offsetof(HeaderFooterStatusRecord, dateForm), 48},
        {offsetof(HeaderFooterStatusRecord, pagePosition), 52},
        {offsetof(HeaderFooterStatusRecord, pageForm), 56},
        {offsetof(HeaderFooterStatusRecord, textPosition), 60},
        {offsetof(HeaderFooterStatusRecord, textForm), 64},
        {offsetof(HeaderFooterStatusRecord, text), 68},
        {offsetof(HeaderFooterStatusRecord, order), 104},
        {offsetof(ChapterStatusRecord, enabled), 4},
        {offsetof(ChapterStatusRecord, operation), 8},
        {offsetof(ChapterStatusRecord, count), 12},
        {offsetof(ChapterStatusRecord, index), 16},
        {offsetof(ChapterStatusRecord, page), 20},
        {offsetof(ChapterStatusRecord, kind), 24},
        {offsetof(ChapterStatusRecord, tray), 28},
        {offsetof(ChapterStatusRecord, print), 32},
        {offsetof(ChapterStatusRecord, lastPage), 36},
        {offsetof(PresetStatusRecord, presetName), 264},
        {offsetof(PresetStatusRecord, presetComment), 301},
        {offsetof(PresetStatusRecord, presetNumber), 816},
        {offsetof(DriverFunctionStatusRecord, function), 4},
        {kDriverVersionOffset, 8},
        {offsetof(DriverFunctionStatusRecord, number), 24},
        {offsetof(DriverFunctionStatusRecord, second), 28},
        {offsetof(DriverFunctionStatusRecord, text), 40},
        {offsetof(CopyProtectStatusRecord, mode), 4},
        {offsetof(CopyProtectStatusRecord, color), 8},
        {offsetof(CopyProtectStatusRecord, density), 12},
        {offsetof(CopyProtectStatusRecord, maskPattern), 16},
        {offsetof(CopyProtectStatusRecord, switchPattern), 20},
        {offsetof(CopyProtectStatusRecord, patternText), 24},
        {offsetof(CopyProtectStatusRecord, fontName), 89},
        {offsetof(CopyProtectStatusRecord, fontPoint), 124},
        {offsetof(CopyProtectStatusRecord, fontStyle), 128},
        {offsetof(CopyProtectStatusRecord, angle), 132},
        {offsetof(CopyProtectStatusRecord, position), 136},
        {offsetof(CopyProtectStatusRecord, linePitch), 140},
        {offsetof(CopyProtectStatusRecord, reverse), 144},
        {offsetof(CopyProtectStatusRecord, decoration), 148},
        {offsetof(UserAuthStatusRecord, mode), 4},
        {offsetof(UserAuthStatusRecord, userName), 8},
        {offsetof(UserAuthStatusRecord, password), 265},
        {offsetof(NetworkKeyStatusRecord, networkKey), 8},
        {offsetof(TrayInfoStatusRecord, tray), 4},
        {offsetof(TrayInfoStatusRecord, paper), 8},
        {offsetof(TrayInfoStatusRecord, orientation), 12},
        {offsetof(TrayInfoStatusRecord, media), 16},
        {offsetof(TrayInfoStatusRecord, locked), 20},
        {offsetof(TrayInfoStatusRecord, limits1), 24},
        {offsetof(TrayInfoStatusRecord, limits2), 40},
    };
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        EXPECT_EQ(offsets[i].offset, offsets[i].expected) << "row " << i;
    }
    // Revision 0 and a revision above the level are read as the level.
    const StatusRevisionRow rows[] = {{0, 0}, {104, 8}, {108, 10}};
    EXPECT_EQ(ApiRecordRevision(rows, 3, 0), 2u);
    EXPECT_EQ(ApiRecordRevision(rows, 3, 1), 1u);
    EXPECT_EQ(ApiRecordRevision(rows, 3, 7), 2u);
}

TEST(ApiStatusTextTest, FieldsAreReadWithinTheirWidth) {
    char out[8];
    EXPECT_TRUE(ApiReadStatusText("abc\0zzzz", 8, out));
    EXPECT_STREQ(out, "abc");
    const char full[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_FALSE(ApiReadStatusText(full, 8, out)); // no terminator within the field
    EXPECT_EQ(ApiStatusTextLength(full, 8), 8u);
    EXPECT_EQ(ApiStatusTextLength(full, 3), 3u);
    EXPECT_TRUE(ApiStatusTextEnds("abc\0zzzz", 8));
    EXPECT_FALSE(ApiStatusTextEnds(full, 8));
    char field[4];
    std::memset(field, 'x', sizeof field);
    ApiWriteStatusText(field, sizeof field, "abcdef"); // cut, terminated within the field
    EXPECT_STREQ(field, "abc");
}

TEST(ApiStatusTextTest, AuthenticationBytes) {
    const struct {
        const char* text;
        DWORD longest;
        DWORD kind;
        BOOL mayBeEmpty;
        INT answer;
    } cases[] = {
        {"user", 4, kTextKindName, FALSE, 1},     // exactly the longest
        {"users", 4, kTextKindName, FALSE, -1},   // one more: no code of its own
        {"", 4, kTextKindName, FALSE, -1},        // a name is never empty
        {"", 4, kTextKindFree, TRUE, 1},          // a password may be
        {"Ren\xE9", 8, kTextKindName, FALSE, -1}, // accented: code 11
        {"a\"b", 8, kTextKindName, FALSE, -1},    // no double quote in a name
        {"a\"b", 8, kTextKindFree, TRUE, 1},      // in a password it is fine
        {"tab\tx", 8, kTextKindFree, TRUE, -1},   // control character
    };
    for (const auto& c : cases) {
        char field[kAuthTextChars] = {};
        std::strcpy(field, c.text);
        char out[kAuthTextChars];
        EXPECT_EQ(ApiCheckAuthText(nullptr, field, c.longest, c.kind, c.mayBeEmpty, out), c.answer)
            << c.text;
        if (c.answer == 1) {
            EXPECT_STREQ(out, c.text);
        }
    }
    char unterminated[kAuthTextChars];
    std::memset(unterminated, 'a', sizeof unterminated);
    char out[kAuthTextChars];
    EXPECT_EQ(ApiCheckAuthText(nullptr, unterminated, 1000, kTextKindFree, TRUE, out), -1);

    char key[kNetworkKeyChars] = {};
    std::memset(key, 'k', 32);
    EXPECT_EQ(ApiCheckNetworkKey(nullptr, key, out), 1); // 32 characters
    std::memset(key, 'k', 33);                           // 33, unterminated
    EXPECT_EQ(ApiCheckNetworkKey(nullptr, key, out), -1);
    std::strcpy(key, "key\x7F");
    EXPECT_EQ(ApiCheckNetworkKey(nullptr, key, out), -1);
}

// --- On the sample printer ------------------------------------------------------------
std::string Boolean(const char* symbol) {
    return std::string("*OpenUI *") + symbol + ": Boolean\n*" + symbol + " True: \"\"\n*" + symbol +
           " False: \"\"\n*Default" + symbol + ": False\n*CloseUI\n";
}
std::string PickOne(const char* symbol, std::initializer_list<const char*> options) {
    std::string text = std::string("*OpenUI *") + symbol + ": PickOne\n";
    for (const char* option : options) {
        text += std::string("*") + symbol + " " + option + " " + option + ": \"\"\n";
    }
    text += std::string("*Default") + symbol + ": " + *options.begin() + "\n*CloseUI\n";
    return text;
}
std::string Numeric(const char* symbol, int minimum, int maximum) {
    return std::string("*OpenUI *") + symbol + ": Numeric\n*NumericValue: 0 \"4 " +
           std::to_string(minimum) + " " + std::to_string(minimum) + " " + std::to_string(maximum) +
           " 1 10 1 1\"\n*CloseUI\n";
}

// The settings the items need, added to a copy of the sample description.
std::string AddedSettings() {
    std::string text;
    text += Boolean("ZPD_IDC_FINISH_CHOICE_Z_FOLD");
    text += PickOne("ZPD_IDC_FINISH_CHOICE_Z_FOLD_TYPE", {"IDB_FOLDTYPE_1", "IDB_FOLDTYPE_2"});
    text += Boolean("ZPD_IDC_CVRMARK_CHOICE_BACKCOVER");
    text += PickOne("ZPD_RADIOLIST_20",
                    {"IDC_BACKCOVERTYPE_0", "IDC_BACKCOVERTYPE_2", "IDC_BACKCOVERTYPE_3"});
    text += PickOne("ZPD_IDC_BACKCOVER_CHOICE_TRAY",
                    {"IDC_BACKCOVERINPUTTRAY_1", "IDS_BACKCOVERINPUTTRAY_2"});
    text += Boolean("ZPD_IDC_CVRMARK_CHOICE_REVERSECOVER");
    text += PickOne("ZPD_RADIOLIST_24", {"IDC_REVERSECOVERTYPE_1", "IDC_REVERSECOVERTYPE_2"});
    text += PickOne("ZPD_IDC_REVERSECOVER_CHOICE_TRAY",
                    {"IDC_REVERSECOVERINPUTTRAY_1", "IDS_REVERSECOVERINPUTTRAY_2"});
    text += Boolean("ZPD_IDC_REVERSECOVER_CHOICE_OUTSIDE");
    text += Boolean("ZPD_IDC_MARGIN_CHOICE_EDGE_CORNER");
    text += Boolean("ZPD_IDC_MARGIN_CHOICE_CROPS");
    text += Boolean("ZPD_IDC_MARGIN_CHOICE_CROPS_FIRST_PAGE");
    text += Boolean("ZPD_zdmFuncSelectMarginOverlap");
    text += Boolean("ZPD_IDC_HF_CHOICE_DATE");
    text += Boolean("ZPD_IDC_HF_CHOICE_PAGE");
    text += Boolean("ZPD_IDC_HF_CHOICE_STR");
    text += Boolean("ZPD_zdmHFFuncSelectOrder");
    text += PickOne("ZPD_IDC_HF_CHOICE_DATE_POS", {"IDS_HFDATEPOSI_1", "IDS_HFDATEPOSI_4"});
    text += PickOne("ZPD_IDC_HF_CHOICE_DATE_FORM", {"IDS_HFDATEFORM_0", "IDS_HFDATEFORM_16"});
    text += PickOne("ZPD_IDC_HF_CHOICE_STR_POS", {"IDS_HFSTRPOSI_1", "IDS_HFSTRPOSI_6"});
    text += PickOne("ZPD_IDC_HF_CHOICE_STR_FORM",
                    {"IDS_HFSTRFORM_0", "IDS_HFSTRFORM_1", "IDS_HFSTRFORM_2"});
    text += Numeric("ZPD_IDC_HF_EDIT_SIZE", 6, 72);
    text += Boolean("ZPD_IDC_EDIT_CHOICE_ILLEGALCOPY_PROTECT");
    text += PickOne("ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_COLOR",
                    {"IDS_COPYPROTECTCOLOR_0", "IDS_COPYPROTECTCOLOR_4"});
    text += Numeric("ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_DENSITY", 1, 5);
    text += PickOne("ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_POSITION",
                    {"IDS_COPYPROTECTPOSI_0", "IDS_COPYPROTECTPOSI_1"});
    text += PickOne("ZPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_FONTSTYLE",
                    {"IDS_COPYPROTECTFONTSTYLE_0", "IDS_COPYPROTECTFONTSTYLE_1"});
    text += Numeric("ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SIZE", 12, 72);
    text += Numeric("ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_ANGLE", 0, 90);
    text += Numeric("ZPD_IDC_ILLEGALCOPY_PROTECT_EDIT_SPACE", 5, 50);
    text += Boolean("ZPD_IDC_CVRMARK_CHOICE_CHAPTER");
    text += PickOne("ZPD_IDC_CHAPTER_CHOICE_TRAY", {"IDC_CHAPTERTRAY_1", "IDS_CHAPTERTRAY_2"});
    text += PickOne("ZPD_IDC_CHAPTER_CHOICE_PRINT",
                    {"IDS_CHAPTERPRINT_0", "IDS_CHAPTERPRINT_1", "IDS_CHAPTERPRINT_2"});
    text += Boolean("ZPD_IDC_EDIT_CHOICE_STAMP");
    text += PickOne("ZPD_zdmWorkStack", {"ZDMWORKSTACK_OFF", "ZDMWORKSTACK_PASSTHROUGH"});
    return text;
}

// The settings of AddedSettings, and those the tests want without a node.
std::vector<std::string> ReplacedNodes() {
    std::vector<std::string> symbols = {"ZPD_IDC_MARGIN_CHOICE_COMMBO_EDGECORNER",
                                        "ZPD_IDC_MARGIN_EDIT_CREEP_INSIDE_PAGE",
                                        "ZPD_IDC_MARGIN_EDIT_CREEP_OUTSIDE_PAGE"};
    const std::string added = AddedSettings();
    for (std::size_t at = added.find("*OpenUI *"); at != std::string::npos;
         at = added.find("*OpenUI *", at + 1)) {
        const std::size_t name = at + 9;
        symbols.push_back(added.substr(name, added.find(':', name) - name));
    }
    return symbols;
}

// Rule rows joined to the sample's own rule records: the user-code button
// gets a record, so that its choice is offered; the margin switch is
// hidden while it is off when asked.
std::string AddedRules(int margin) {
    std::string text = "{ZPD_IDC_INIT_BUTTON_USERCODE NULL NULL NULL NULL NULL NULL NULL}\n";
    if (margin == 2) {
        text += "{ZPD_IDC_FINISH_CHOICE_MARGIN NULL MarginOff NULL NULL NULL NULL NULL}\n";
    }
    return text;
}
constexpr const char* kAddedJudge = "*Judge 90=MarginOff: (ZPD_IDC_FINISH_CHOICE_MARGIN == 0)\n";

// Takes a node out of the description: its declaration, its rule row and
// the Restore Defaults entries that name it.
void RemoveNode(std::string& text, const std::string& symbol) {
    const std::string entry = "{" + symbol + " Default}";
    for (std::size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at)) {
        text.erase(at, entry.size());
    }
    const std::size_t from = text.find("*OpenUI *" + symbol + ":");
    if (from != std::string::npos) {
        text.erase(from, text.find("*CloseUI\n", from) + 9 - from);
    }
    const std::size_t row = text.find("    {" + symbol + " ");
    if (row != std::string::npos) {
        text.erase(row, text.find('\n', row) + 1 - row);
    }
    // A job command naming the setting goes with its node: a description
    // refuses one that names a setting it has no node for.
    const std::string command = "Type: GroupType " + symbol + "\n";
    for (std::size_t at = text.find(command); at != std::string::npos;
         at = text.find(command, at)) {
        text.erase(at, command.size() - 1);
    }
}

class ApiStatusItemsTest : public zelp::api_test::ApiStatusTest {
  protected:
    // The sample's description with the rules and settings of these tests.
    void PrepareDriver() override {
        const std::string path = DriverDirectory() + "/ZLP186.ZPD";
        std::string text;
        {
            std::ifstream in(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The sample's own nodes of these settings and their rule rows give way
        // to the tests' (the sample offers them all).
        for (const std::string& symbol : ReplacedNodes()) {
            RemoveNode(text, symbol);
        }
        const std::size_t rules = text.find("*Exclusive: {\n");
        ASSERT_NE(rules, std::string::npos);
        text.insert(rules + std::strlen("*Exclusive: {\n"), AddedRules(margin));
        if (margin == 2) {
            text.insert(rules, kAddedJudge);
        }
        if (margin == 0) { // without the sample's margin switch
            ASSERT_NE(text.find("*OpenUI *ZPD_IDC_FINISH_CHOICE_MARGIN:"), std::string::npos);
            RemoveNode(text, "ZPD_IDC_FINISH_CHOICE_MARGIN");
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text << "\n" << AddedSettings();
        out.close();
        std::filesystem::remove(DriverDirectory() + "/ZLP186.BCS");
        DscFreeImageCache();
    }
    // Writes the printer's key into its section of the driver ini.
    void DriverIni(const char16_t* key, const char16_t* value) {
        CfgWriteIniString(CfgGetPrinterName(session), key, value, CfgGetDriverIniPath(session));
    }

    // Room for eight chapters on eight trays, and an add request.
    ChapterStatusRecord AddChapterRecord() {
        DriverIni(u"ChapterMax", u"8");
        DriverIni(u"ChapterTrayMax", u"8");
        StgSetItem(session, SettingItem::wdmChapterMax, 8);
        StgSetItem(session, SettingItem::wdmChapterTrayMax, 8);
        ChapterStatusRecord r{};
        r.revision = 2;
        r.enabled = 1;
        r.operation = 1;
        return r;
    }

    // margin: 0 no margin switch, 1 the sample's switch, 2 that switch
    // hidden while it is off.
    int margin = 1;
};

TEST_F(ApiStatusItemsTest, AnsiSettingsAreCutToTheirItem) {
    // zdmUserID (202) holds eight bytes and the terminator.
    ApiSetSettingAnsi(session, SettingItem::zdmUserID, "ABCDEFGHIJK");
    char out[32];
    EXPECT_EQ(ApiGetSettingAnsi(session, SettingItem::zdmUserID, out, sizeof out), 8);
    EXPECT_STREQ(out, "ABCDEFGH");
    EXPECT_TRUE(ApiAnsiSettingEquals(session, SettingItem::zdmUserID, "ABCDEFGH"));
    EXPECT_FALSE(ApiAnsiSettingEquals(session, SettingItem::zdmUserID, "ABCDEFGHIJK"));
    EXPECT_EQ(ApiGetSettingAnsi(session, SettingItem::zdmUserID, out, 4),
              3); // cut to the caller's room
    EXPECT_STREQ(out, "ABC");
    EXPECT_EQ(ApiGetSettingAnsi(session, SettingItem::dmCopies, out, sizeof out),
              0); // dmCopies: no text
    EXPECT_STREQ(out, "");
}

TEST_F(ApiStatusItemsTest, NestedCapsQuestionsKeepTheLastError) {
    const ApiSessionPrinter printer(session);
    DWORD failing = 0;
    for (DWORD id = 1; id <= 300 && failing == 0; ++id) {
        ApiSetLastError(handle, 7);
        if (ApiGetCaps(handle, id, nullptr) == -1 && LastError() != 7) {
            failing = id;
        }
    }
    ASSERT_NE(failing, 0u) << "no caps item of the sample fails";
    ApiSetLastError(handle, 7);
    EXPECT_EQ(ApiAskSessionCaps(session, failing, nullptr), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_FALSE(ApiIsSessionCapsOffered(session, failing));
}

TEST_F(ApiStatusItemsTest, HandlersAreJoinedIntoTheTable) {
    // Every handler row lands on its item, an enabled item takes the row's
    // handlers and a disabled one none; an item without a row has none.
    std::set<DWORD> joined;
    for (const StatusHandlerRow& handlers : ApiGetStatusHandlerRows()) {
        EXPECT_TRUE(joined.insert(handlers.id).second) << handlers.id << " has two handler rows";
        const StatusItemRecord* row = ApiFindStatusItem(handlers.id);
        ASSERT_NE(row, nullptr) << handlers.id;
        const bool enabled = row->enabled != 0;
        EXPECT_EQ(row->setter, enabled ? handlers.setter : nullptr) << handlers.id;
        EXPECT_EQ(row->verifier, enabled ? handlers.verifier : nullptr) << handlers.id;
        EXPECT_EQ(row->getter, enabled ? handlers.getter : nullptr) << handlers.id;
    }
    for (const auto& [first, last] : {std::pair{DWORD{1}, ApiGetStatusItemLimit(0)},
                                      std::pair{kApiFirstExtendedId, ApiGetStatusItemLimit(1)}}) {
        for (DWORD id = first; id <= last; ++id) {
            const StatusItemRecord* row = ApiFindStatusItem(id);
            if (row != nullptr && !joined.contains(id)) {
                EXPECT_EQ(row->setter, nullptr) << id;
                EXPECT_EQ(row->verifier, nullptr) << id;
                EXPECT_EQ(row->getter, nullptr) << id;
            }
        }
    }
}

TEST_F(ApiStatusItemsTest, GettersAnswerTheirSizeForANullRecord) {
    DriverIni(u"Count", u"1"); // one preset, so the preset item is offered
    const struct {
        DWORD item;
        DWORD revision;
        INT size;
    } cases[] = {
        {51, 1, 32},  {58, 1, 32},  {62, 1, 32}, {64, 1, 32}, {65, 1, 32},  {68, 1, 32},
        {69, 1, 32},  {70, 1, 32},  {71, 1, 32}, {79, 1, 32}, {47, 0, 108}, {47, 1, 104},
        {47, 2, 108}, {47, 5, 108}, {67, 0, 40}, {67, 1, 36}, {67, 2, 40},  {50, 1, 300},
        {56, 2, 824}, {59, 1, 524}, {60, 1, 44}, {63, 1, 56}, {55, 1, 172},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.item, nullptr, c.revision), c.size) << c.item << "/" << c.revision;
    }
}

TEST_F(ApiStatusItemsTest, RevisionsNewerThanTheInterfaceVersionAreRefused) {
    Init(9);
    HeaderFooterStatusRecord hf{};
    hf.revision = 2;
    EXPECT_EQ(Set(47, &hf), -1);
    EXPECT_EQ(Get(47, &hf, 2), -1);
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(Get(47, nullptr, 1), 104);
    Init(14);
    ChapterStatusRecord chapter{};
    EXPECT_EQ(Get(67, &chapter, 2), -1);
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(Get(67, nullptr, 1), 36);
}

// --- Finishing and covers ----------------------------------------------------------------
TEST_F(ApiStatusItemsTest, FoldSwitchesOnWithItsTypeAndOffAlone) {
    SwitchValueStatusRecord r{};
    r.value = 2;
    r.enabled = 1;
    EXPECT_EQ(Set(51, &r), -1); // no folding unit installed
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectFold), 0);
    StgSetItem(session, SettingItem::zdmOutputOption2TypeFIN4EU, 1); // the folding unit
    ASSERT_EQ(Set(51, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFoldType), 2);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectFold), 1);
    EXPECT_EQ(Verify(51, &r), 1);
    SwitchValueStatusRecord read{};
    EXPECT_EQ(Get(51, &read), 32);
    EXPECT_EQ(read.value, 2u);
    EXPECT_EQ(read.enabled, 1u);
    r.value = 3; // no option of the description
    EXPECT_EQ(Set(51, &r), -1);
    EXPECT_EQ(Setting(SettingItem::zdmFoldType), 2);
    r.enabled = 0; // off: the type is not even looked at
    ASSERT_EQ(Set(51, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectFold), 0);
    EXPECT_EQ(Setting(SettingItem::zdmFoldType), 2);
}

TEST_F(ApiStatusItemsTest, IndexRotationOnlyOnIndexPaper) {
    StatusValueRecord r{};
    r.value = 2;
    EXPECT_EQ(Set(62, &r), -1);
    EXPECT_EQ(LastError(), 15);
    StatusValueRecord state{};
    state.value = 9;
    EXPECT_EQ(Get(62, &state), 32); // the getter reports without the media test
    EXPECT_EQ(state.value, 0u);
    StgSetItem(session, SettingItem::zdmMediaType, 272);
    ASSERT_EQ(Set(62, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutputIndexRotation), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutputShiftPrint), 1);
    EXPECT_EQ(Verify(62, &r), 1);
    r.value = 1;
    ASSERT_EQ(Set(62, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutputShiftPrint), 0);
    StatusValueRecord read{};
    Get(62, &read);
    EXPECT_EQ(read.value, 1u);
    r.value = 3;
    EXPECT_EQ(Set(62, &r), -1);
}

TEST_F(ApiStatusItemsTest, BackCoverModesAndTheirTypes) {
    CoverStatusRecord r{};
    r.mode = 3;
    r.tray = 1;
    EXPECT_EQ(Set(64, &r), -1); // booklet cover without duplex
    EXPECT_EQ(LastError(), 15);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectBack), 0);
    StgSetItem(session, SettingItem::zdmFuncSelectDuplex, 1);
    r.outside = 1;
    ASSERT_EQ(Set(64, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectBack), 1);
    EXPECT_EQ(Setting(SettingItem::zdmBackCoverType), 3);
    EXPECT_EQ(Setting(SettingItem::zdmBackCoverInputTray), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutput2ReverseCoverOutside),
              1); // the outside choice is usable here
    EXPECT_EQ(Verify(64, &r), 1);
    r = CoverStatusRecord{0, 2, 2, 0, {}};
    ASSERT_EQ(Set(64, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmBackCoverType), 2);
    CoverStatusRecord read{};
    read.mode = 9;
    ASSERT_EQ(Get(64, &read), 32);
    EXPECT_EQ(read.mode, 2u);
    EXPECT_EQ(read.tray, 2u);
    r.tray = 11; // no option here
    EXPECT_EQ(Set(64, &r), -1);
    r.mode = 4;
    EXPECT_EQ(Set(64, &r), -1);
    r.mode = 0;
    ASSERT_EQ(Set(64, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectBack), 0);
    Get(64, &read);
    EXPECT_EQ(read.mode, 0u);
}

TEST_F(ApiStatusItemsTest, ReverseCoverTypeIsItsMode) {
    CoverStatusRecord r{0, 2, 2, 0, {}};
    ASSERT_EQ(Set(65, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectReverseCover), 1);
    EXPECT_EQ(Setting(SettingItem::zdmReverseCoverType), 2);
    EXPECT_EQ(Setting(SettingItem::zdmReverseCoverInputTray), 2);
    EXPECT_EQ(Verify(65, &r), 1);
    r.mode = 3; // the back cover's booklet mode is not the reverse cover's
    EXPECT_EQ(Set(65, &r), -1);
    StgSetItem(session, SettingItem::zdmReverseCoverType, 2);
    StgSetItem(session, SettingItem::zdmFuncSelectReverseCover, 1);
    CoverStatusRecord read{};
    Get(65, &read);
    EXPECT_EQ(read.mode, 2u);
}

TEST_F(ApiStatusItemsTest, MarginFamilySwitchesTheMarginOn) {
    PairStatusRecord crops{0, 1, 1, {}};
    ASSERT_EQ(Set(70, &crops), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectCrops), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectCropsFirst), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMargin), 1);
    EXPECT_EQ(Verify(70, &crops), 1);
    StatusValueRecord overlap{};
    overlap.value = 1;
    ASSERT_EQ(Set(69, &overlap), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMarginOverlap), 1);
    EXPECT_EQ(Verify(69, &overlap), 1);
    // The corner position has no description node: refused; switching the
    // edge and corner off needs none.
    SwitchValueStatusRecord corner{};
    corner.value = 1;
    corner.enabled = 1;
    EXPECT_EQ(Set(68, &corner), -1);
    corner.enabled = 0;
    ASSERT_EQ(Set(68, &corner), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectEdgeCorner), 0);
    EXPECT_EQ(Verify(68, &corner), 1);
}

class ApiStatusNoMarginTest : public ApiStatusItemsTest {
  protected:
    void SetUp() override {
        margin = 0;
        ApiStatusItemsTest::SetUp();
    }
};

TEST_F(ApiStatusNoMarginTest, MarginFamilyNeedsTheMarginSwitch) {
    PairStatusRecord crops{0, 1, 1, {}};
    EXPECT_EQ(Set(70, &crops), -1);
    StatusValueRecord overlap{};
    overlap.value = 1;
    EXPECT_EQ(Set(69, &overlap), -1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMarginOverlap), 0);
    SwitchValueStatusRecord corner{};
    EXPECT_EQ(Set(68, &corner), -1);
}

class ApiStatusHiddenMarginTest : public ApiStatusItemsTest {
  protected:
    void SetUp() override {
        margin = 2;
        ApiStatusItemsTest::SetUp();
    }
};

TEST_F(ApiStatusHiddenMarginTest, HiddenMarginSwitchRefusesTheMarginsAndHeaders) {
    PairStatusRecord crops{0, 1, 1, {}};
    EXPECT_EQ(Set(70, &crops), -1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectCrops), 0);
    HeaderFooterStatusRecord hf{};
    hf.revision = 2;
    EXPECT_EQ(Set(47, &hf), -1);
}

TEST_F(ApiStatusItemsTest, CreepMarginsTravelInTenthsOfAMillimetre) {
    PairStatusRecord r{0, 25, 40, {}};
    EXPECT_EQ(Set(71, &r), -1); // the creep settings have no description node
    AllowAll();
    ASSERT_EQ(Set(71, &r), 1);
    EXPECT_EQ(static_cast<DWORD>(Setting(SettingItem::zdmCreepMarginInside)),
              StgDisplayToDots(kUnitTenthMm, 25, 1200));
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMargin), 1);
    EXPECT_EQ(Verify(71, &r), 1);
    PairStatusRecord read{};
    Get(71, &read);
    EXPECT_EQ(read.value, 25u);
    EXPECT_EQ(read.second, 40u);
    StgSetItem(session, SettingItem::zdmFuncSelectMargin, 0);
    Get(71, &read);
    EXPECT_EQ(read.value, 0u);
    EXPECT_EQ(read.second, 0u);
}

TEST_F(ApiStatusItemsTest, ManualTrayOrientationSwitchesWithItsFirstField) {
    PairStatusRecord r{0, 1, 2, {}};
    EXPECT_EQ(Set(58, &r), -1); // the switch has no description node here
    AllowAll();
    ASSERT_EQ(Set(58, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutput2OrientationManualTray), 1);
    EXPECT_EQ(Setting(SettingItem::zdmOrientationManualTray), 2);
    EXPECT_EQ(Verify(58, &r), 1);
    PairStatusRecord read{};
    Get(58, &read);
    EXPECT_EQ(read.value, 1u);
    EXPECT_EQ(read.second, 2u);
    DscNodeQueryPeers().itemValueAllowed = nullptr;
    r.value = 0; // off needs no check and leaves the orientation
    ASSERT_EQ(Set(58, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmExtOutput2OrientationManualTray), 0);
    EXPECT_EQ(Setting(SettingItem::zdmOrientationManualTray), 2);
    EXPECT_EQ(Verify(58, &r), 1);
}

TEST_F(ApiStatusItemsTest, FoldingOffKeepsTheFoldType) {
    AllowAll();
    FoldingStatusRecord r{0, 5, 2, 3, {}};
    ASSERT_EQ(Set(79, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectFolding), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFoldingType), 5);
    EXPECT_EQ(Setting(SettingItem::zdmFoldingLongFanType), 2);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectFoldingPunch), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectFoldingCorner), 1);
    FoldingStatusRecord read{};
    Get(79, &read);
    EXPECT_EQ(read.foldType, 5u);
    EXPECT_EQ(read.subType, 2u);
    EXPECT_EQ(read.flags, 3u);
    r.foldType = 255;
    ASSERT_EQ(Set(79, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFunc2SelectFolding), 0);
    EXPECT_EQ(Setting(SettingItem::zdmFoldingType), 5);
    EXPECT_EQ(Verify(79, &r), 1);
    Get(79, &read);
    EXPECT_EQ(read.foldType, 255u);
    EXPECT_EQ(read.subType, 0u);
}

// --- Header and footer, chapters ---------------------------------------------------------
TEST_F(ApiStatusItemsTest, HeaderFooterWithoutPartsTouchesNoFont) {
    StgSetItem(session, SettingItem::zdmHFFuncSelectDate, 1);
    StgSetItem(session, SettingItem::zdmHFFuncSelectString, 1);
    HeaderFooterStatusRecord r{};
    r.revision = 2;
    r.flags = 0x10; // no known bit: cleared in the caller's record too
    ASSERT_EQ(Set(47, &r), 1);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(Setting(SettingItem::zdmHFFuncSelectDate), 0);
    EXPECT_EQ(Setting(SettingItem::zdmHFFuncSelectString), 0);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMargin), 0);
    EXPECT_EQ(Verify(47, &r), 1);
}

TEST_F(ApiStatusItemsTest, HeaderFooterTextAndFont) {
    // The set-up installs the TrueType fonts the tests draw with.
    const std::string face = InstalledFace();
    ASSERT_FALSE(face.empty()) << "no TrueType font on this machine";
    HeaderFooterStatusRecord r{};
    r.revision = 2;
    r.flags = 0x5; // date and text
    std::strcpy(r.fontName, face.c_str());
    r.fontPoint = 10;
    r.datePosition = 4;
    r.dateForm = 16;
    r.textPosition = 6;
    r.textForm = 2; // the record's text, which is empty
    r.order = 1;
    EXPECT_EQ(Set(47, &r), -1);
    r.textForm = 0; // from a file: no text needed
    ASSERT_EQ(Set(47, &r), 1);
    r.textForm = 2;
    std::strcpy(r.text, "Draft");
    ASSERT_EQ(Set(47, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmHFFuncSelectDate), 1);
    EXPECT_EQ(Setting(SettingItem::zdmHFFuncSelectPage), 0);
    EXPECT_EQ(Setting(SettingItem::zdmHFDatePosi), 4);
    EXPECT_EQ(Setting(SettingItem::zdmHFDateForm), 16);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectMargin), 1);
    EXPECT_EQ(Setting(SettingItem::zdmHFFuncSelectOrder), 1);
    EXPECT_EQ(Verify(47, &r), 1);
    HeaderFooterStatusRecord read{};
    ASSERT_EQ(Get(47, &read, 2), 108);
    EXPECT_EQ(read.flags, 0x5u);
    EXPECT_STREQ(read.text, "Draft");
    EXPECT_STREQ(read.fontName, face.c_str());
    EXPECT_EQ(read.fontPoint, 10u);
    EXPECT_EQ(read.order, 1u);
    // A revision-1 getter leaves the order field alone.
    read.order = 0xABCD;
    ASSERT_EQ(Get(47, &read, 1), 104);
    EXPECT_EQ(read.order, 0xABCDu);

    std::strcpy(r.fontName, "No Such Face Anywhere");
    EXPECT_EQ(Set(47, &r), -1);
    EXPECT_EQ(LastError(), 8);
    std::memset(r.text, 'x', sizeof r.text); // unterminated
    std::strcpy(r.fontName, face.c_str());
    EXPECT_EQ(Set(47, &r), -1);
    r.text[0] = 0;
    r.textForm = 0;
    r.fontPoint = 99; // outside 6 to 72
    EXPECT_EQ(Set(47, &r), -1);
}

TEST_F(ApiStatusItemsTest, ChaptersAddReadAndDelete) {
    ChapterStatusRecord r = AddChapterRecord();
    r.page = 5;
    r.kind = 1;
    ASSERT_EQ(Set(67, &r), 1);
    EXPECT_EQ(Setting(SettingItem::wdmChapterNum), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectChapter), 1);
    EXPECT_EQ(Verify(67, &r), 1);
    ChapterStatusRecord read{};
    read.index = 1;
    ASSERT_EQ(Get(67, &read, 2), 40);
    EXPECT_EQ(read.enabled, 1u);
    EXPECT_EQ(read.count, 1u);
    EXPECT_EQ(read.page, 5u);
    EXPECT_EQ(read.kind, 1u);
    EXPECT_EQ(read.lastPage, 0u);
    read.index = 2;
    EXPECT_EQ(Get(67, &read, 2), -1);
    EXPECT_EQ(LastError(), 7);

    r.page = 30001;
    EXPECT_EQ(Set(67, &r), -1);
    r.page = 9;
    r.kind = 3;
    Init(14); // page ranges come with version 15
    r.revision = 1;
    EXPECT_EQ(Set(67, &r), -1);
    Init(16);

    ChapterStatusRecord remove{};
    remove.revision = 2;
    remove.operation = 2;
    remove.index = 1;
    ASSERT_EQ(Set(67, &remove), 1);
    EXPECT_EQ(Setting(SettingItem::wdmChapterNum), 0);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectChapter), 0); // the only chapter went
    EXPECT_EQ(Verify(67, &remove), 1);
    remove.index = 1;
    EXPECT_EQ(Set(67, &remove), -1); // nothing left to delete

    // Switching on with no chapter keeps chapters off.
    ChapterStatusRecord on{};
    on.revision = 2;
    on.enabled = 1;
    ASSERT_EQ(Set(67, &on), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectChapter), 0);
    EXPECT_EQ(Verify(67, &on), 1);
    on.enabled = 2;
    EXPECT_EQ(Set(67, &on), -1);
}

TEST_F(ApiStatusItemsTest, ChapterSheetPrintedOnBothSidesNeedsDuplex) {
    ChapterStatusRecord r = AddChapterRecord();
    r.page = 3;
    r.kind = 0;
    r.tray = 2;
    r.print = 2;
    EXPECT_EQ(Set(67, &r), -1);
    EXPECT_EQ(LastError(), 15);
    StgSetItem(session, SettingItem::zdmFuncSelectDuplex, 1);
    ASSERT_EQ(Set(67, &r), 1);
    EXPECT_EQ(Setting(SettingItem::wdmChapterTray), 2);
    EXPECT_EQ(Setting(SettingItem::wdmChapterPrint), 2);
    EXPECT_EQ(Verify(67, &r), 1);
    r.print = 3;
    EXPECT_EQ(Set(67, &r), -1);
}

// --- Presets and driver functions -----------------------------------------------------------
TEST_F(ApiStatusItemsTest, PresetNamesAndTheSelectedPreset) {
    DriverIni(u"Count", u"2");
    const INT count = CfgGetPresetCount(session);
    ASSERT_EQ(count, 2);
    WCHAR key[kCfgListNameChars] = {};
    DriverIni(CfgFormatPresetKey(key, 0, kCfgPresetKeyName), u"Office");
    DriverIni(CfgFormatPresetKey(key, 0, kCfgPresetKeyComment), u"two\\nlines");
    PresetStatusRecord r{};
    r.revision = 2;
    r.presetNumber = 1;
    ASSERT_EQ(Get(56, &r, 2), 824);
    EXPECT_STREQ(r.presetName, "Office");
    EXPECT_STREQ(r.presetComment, "two\r\nlines");
    r.presetNumber = count + 1;
    EXPECT_EQ(Get(56, &r, 2), -1);
    EXPECT_EQ(LastError(), 7);

    // Number 0: the selected preset, from version 14.
    PresetStatusRecord current{};
    current.revision = 2;
    Init(13);
    EXPECT_EQ(Get(56, &current, 2), -1);
    EXPECT_EQ(LastError(), 7);
    Init(16);
    StgSetItem(session, SettingItem::zdmPresetNo, 255);
    std::memset(current.presetName, '#', 4);
    ASSERT_EQ(Get(56, &current, 2), 824);
    EXPECT_EQ(current.presetName[0], '#'); // nothing selected: nothing filled

    PresetStatusRecord choose{};
    choose.revision = 2;
    choose.presetNumber = 1;
    ASSERT_EQ(Set(56, &choose), 1);
    EXPECT_EQ(Setting(SettingItem::zdmPresetNo), 0);
    EXPECT_EQ(Verify(56, &choose), 1);
    ASSERT_EQ(Get(56, &current, 2), 824);
    EXPECT_STREQ(current.presetName, "Office");
    choose.presetNumber = 0;
    EXPECT_EQ(Set(56, &choose), -1);
    choose.presetNumber = 1;
    choose.revision = 1;
    EXPECT_EQ(Set(56, &choose), -1);
}

TEST_F(ApiStatusItemsTest, DriverFunctionCodes) {
    DriverFunctionStatusRecord r{};
    ASSERT_EQ(Get(50, &r), 300);
    EXPECT_STREQ(reinterpret_cast<const char*>(&r) + kDriverVersionOffset, "8.62");
    EXPECT_STREQ(r.text, "6.636");

    for (DWORD code : {248u, 249u, 250u, 251u, 252u, 253u}) {
        r.function = code;
        EXPECT_EQ(Set(50, &r), -1) << code;
        EXPECT_EQ(LastError(), 12) << code;
    }
    r.function = 247;
    EXPECT_EQ(Get(50, &r), -1);
    EXPECT_EQ(LastError(), 13);

    r.function = 254;
    r.number = 1;
    ASSERT_EQ(Set(50, &r), 1);
    EXPECT_EQ(Setting(SettingItem::ZPD_zdmWorkStack), 1);
    EXPECT_EQ(Verify(50, &r), 1);
    r.number = 0;
    ASSERT_EQ(Get(50, &r), 300);
    EXPECT_EQ(r.number, 1u);
    r.number = 9;
    EXPECT_EQ(Set(50, &r), -1);
    Init(11); // below the code's gate: nothing is done
    r.number = 0;
    ASSERT_EQ(Set(50, &r), 1);
    EXPECT_EQ(Setting(SettingItem::ZPD_zdmWorkStack), 1);
    Init(16);

    r.function = 256;
    std::memset(r.text, 'T', sizeof r.text); // longer than the id, unterminated
    ASSERT_EQ(Set(50, &r), 1);
    DriverFunctionStatusRecord id{};
    id.function = 256;
    std::memset(id.text, '#', sizeof id.text);
    ASSERT_EQ(Get(50, &id), 300);
    EXPECT_EQ(std::string(id.text, 20), std::string(20, 'T'));
    EXPECT_EQ(id.text[20], '#'); // a 20-character id is not terminated

    r.function = 4711; // unknown codes do nothing
    EXPECT_EQ(Set(50, &r), 1);
    EXPECT_EQ(Get(50, &r), 300);
}

TEST_F(ApiStatusItemsTest, CurrentStampCopiesAStoredStampOnly) {
    ApiSetSettingAnsi(session, SettingItem::wdmWmChar, "STORED");
    ASSERT_TRUE(CfgSaveStamp(session, 0)); // stamp 1 of the list
    ApiSetSettingAnsi(session, SettingItem::wdmWmChar, "WORKING");
    DriverFunctionStatusRecord r{};
    r.function = 247;
    r.number = 2; // not listed
    EXPECT_EQ(Set(50, &r), -1);
    r.number = 256;
    EXPECT_EQ(Set(50, &r), -1);
    r.number = 1;
    ASSERT_EQ(Set(50, &r), 1);
    EXPECT_TRUE(
        ApiAnsiSettingEquals(session, SettingItem::wdmWmChar, "WORKING")); // the settings stay
    ASSERT_TRUE(CfgLoadStamp(session, kCfgStampUncounted));
    EXPECT_TRUE(ApiAnsiSettingEquals(session, SettingItem::wdmWmChar, "STORED"));
    EXPECT_EQ(CfgGetStampCount(session), 1);
}

TEST_F(ApiStatusItemsTest, PunchChoicesRequests) {
    DriverFunctionStatusRecord r{};
    r.function = 248;
    r.number = 2;
    EXPECT_EQ(Get(50, &r), -1);
    EXPECT_EQ(LastError(), 7);
    r.number = 1;
    r.second = 0;
    EXPECT_EQ(Get(50, &r), -1);
    // The sample description has no punch-choice list: both requests
    // answer the record size and fill nothing.
    r.number = 0;
    r.second = 0xFFFF;
    ASSERT_EQ(Get(50, &r), 300);
    EXPECT_EQ(r.second, 0xFFFFu);
    r.number = 1;
    r.text[0] = '#';
    ASSERT_EQ(Get(50, &r), 300);
    EXPECT_EQ(r.second, 0xFFFFu);
    EXPECT_EQ(r.text[0], '#');
}

TEST_F(ApiStatusItemsTest, UserCodeIsDigitsOnly) {
    ASSERT_TRUE(ApiIsFeatureOptionUsable(session, 1010, 2570, kApiUsableNotHidden));
    const struct {
        const char* text;
        INT answer;
        INT error;
    } cases[] = {{"12345678", 1, 7}, {"123456789", -1, 7}, {"", -1, 7}, {"12a", -1, 11}};
    for (const auto& c : cases) {
        DriverFunctionStatusRecord r{};
        r.function = 246;
        std::strcpy(r.text, c.text);
        EXPECT_EQ(Set(50, &r), c.answer) << c.text;
        EXPECT_EQ(LastError(), c.error) << c.text;
    }
    EXPECT_TRUE(ApiAnsiSettingEquals(session, SettingItem::zdmUserCode, "12345678"));
    DriverFunctionStatusRecord read{};
    read.function = 246;
    ASSERT_EQ(Get(50, &read), 300);
    EXPECT_EQ(read.number, 1u); // the choice is offered
}

// --- Anti-copy pattern ----------------------------------------------------------------------
TEST_F(ApiStatusItemsTest, CopyGuardAlone) {
    ApiSetSettingAnsi(session, SettingItem::zdmCopyProtectChar, "SECRET");
    CopyProtectStatusRecord r{};
    r.mode = 1;
    ASSERT_EQ(Set(55, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectCopyProtect), 1);
    EXPECT_EQ(Setting(SettingItem::zdmCopyProtectFuncSelectCopyGuard), 1);
    EXPECT_TRUE(ApiAnsiSettingEquals(session, SettingItem::zdmCopyProtectChar, ""));
    EXPECT_EQ(Verify(55, &r), 1);
    CopyProtectStatusRecord read{};
    ASSERT_EQ(Get(55, &read), 172);
    EXPECT_EQ(read.mode, 1u);
    r.mode = 0;
    ASSERT_EQ(Set(55, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmFuncSelectCopyProtect), 0);
    Get(55, &read);
    EXPECT_EQ(read.mode, 0u);
    r.mode = 4;
    EXPECT_EQ(Set(55, &r), -1);
}

TEST_F(ApiStatusItemsTest, PrintedPatternRepeatedOverThePage) {
    // The set-up installs the TrueType fonts the tests draw with.
    const std::string face = InstalledFace();
    ASSERT_FALSE(face.empty()) << "no TrueType font on this machine";
    CopyProtectStatusRecord r{};
    r.mode = 2;
    r.color = 4;
    r.density = 3;
    r.maskPattern = 0;
    r.switchPattern = 1;
    std::strcpy(r.fontName, face.c_str());
    r.fontPoint = 24;
    r.fontStyle = 1;
    r.position = 64; // repeated: no option of the position setting
    r.linePitch = 10;
    r.reverse = 1;
    r.angle = 45;
    r.decoration = 255;
    // An empty text passes the setter; the verifier refuses it.
    ASSERT_EQ(Set(55, &r), 1);
    EXPECT_EQ(Verify(55, &r), -1);
    std::strcpy(r.patternText, "COPY");
    ASSERT_EQ(Set(55, &r), 1);
    EXPECT_EQ(Verify(55, &r), 1);
    EXPECT_EQ(Setting(SettingItem::zdmCopyProtectFuncSelectRepeat), 1);
    EXPECT_EQ(Setting(SettingItem::zdmCopyProtectFuncSelectWhiteBackground), 1);
    CopyProtectStatusRecord read{};
    ASSERT_EQ(Get(55, &read), 172);
    EXPECT_EQ(read.mode, 2u);
    EXPECT_EQ(read.position, 64u);
    EXPECT_EQ(read.decoration, 255u);
    EXPECT_EQ(read.angle, 45u);
    EXPECT_STREQ(read.patternText, "COPY");
    EXPECT_STREQ(read.fontName, face.c_str());

    const struct {
        const char* what;
        void (*spoil)(CopyProtectStatusRecord*);
    } refusals[] = {
        {"65 characters", [](CopyProtectStatusRecord* c) { std::memset(c->patternText, 'x', 65); }},
        {"font size", [](CopyProtectStatusRecord* c) { c->fontPoint = 100; }},
        {"position", [](CopyProtectStatusRecord* c) { c->position = 8; }},
        {"line pitch", [](CopyProtectStatusRecord* c) { c->linePitch = 1; }},
        {"decoration", [](CopyProtectStatusRecord* c) { c->decoration = 2; }},
        {"colour", [](CopyProtectStatusRecord* c) { c->color = 5; }},
        {"switch", [](CopyProtectStatusRecord* c) { c->switchPattern = 2; }},
    };
    for (const auto& refusal : refusals) {
        CopyProtectStatusRecord bad = r;
        refusal.spoil(&bad);
        EXPECT_EQ(Set(55, &bad), -1) << refusal.what;
    }
    CopyProtectStatusRecord bad = r;
    std::strcpy(bad.fontName, "No Such Face Anywhere");
    EXPECT_EQ(Set(55, &bad), -1);
    EXPECT_EQ(LastError(), 8);
}

// --- User authentication -------------------------------------------------------------------
TEST_F(ApiStatusItemsTest, AuthenticationNeedsItsSettings) {
    // The sample offers authentication, switched off: the mode reads 0 and
    // no job user can be given.
    StatusValueRecord mode{};
    EXPECT_EQ(Get(54, &mode), 32);
    EXPECT_EQ(mode.value, 0u);
    UserAuthStatusRecord user{};
    std::strcpy(user.userName, "alice");
    std::strcpy(user.password, "pw");
    EXPECT_EQ(Set(59, &user), -1);
    EXPECT_TRUE(ApiAnsiSettingEquals(session, SettingItem::wdmAuthenticationPassword, ""));
    NetworkKeyStatusRecord key{};
    // The getters report the mode and never a name, password or key.
    ApiSetSettingAnsi(session, SettingItem::wdmAuthenticationPassword, "hidden");
    StgSetItem(session, SettingItem::zdmPrnFuncAuthenticationMode, 1);
    StgSetItem(session, SettingItem::zdmPrnFuncAuthenticationSecureMode, 1);
    UserAuthStatusRecord read{};
    ASSERT_EQ(Get(59, &read), 524);
    EXPECT_EQ(read.mode, 2u);
    EXPECT_EQ(read.password[0], 0);
    NetworkKeyStatusRecord readKey{};
    ASSERT_EQ(Get(60, &readKey), 44);
    EXPECT_EQ(readKey.mode, 2u);
    EXPECT_EQ(readKey.networkKey[0], 0);
    key.mode = 2;
    EXPECT_EQ(Verify(60, &key), 1);
    key.mode = 1;
    EXPECT_EQ(Verify(60, &key), -1);
}

// --- Tray information ----------------------------------------------------------------------
TEST_F(ApiStatusItemsTest, TrayInformationOfListedSources) {
    TrayInfoStatusRecord r{};
    r.tray = 1;
    StgSetItem(session, SettingItem::zdmTray1Paper, 9); // slot 0 holds A4
    ASSERT_EQ(Get(63, &r, 1), 56);
    EXPECT_EQ(r.revision, 1u);
    EXPECT_EQ(r.paper, 9u);
    for (DWORD limit : r.limits1) {
        EXPECT_EQ(limit, 0u); // the default table has rows for the manual feed only
    }
    r.tray = 298; // known to the slot table, not offered by this printer
    EXPECT_EQ(Get(63, &r, 1), -1);
    EXPECT_EQ(LastError(), 7);
}

TEST_F(ApiStatusItemsTest, ManualFeedLimits) {
    TrayInfoStatusRecord r{};
    r.tray = 4;
    StgSetItem(session, zelp::test::TrayPaperItem(27), 5);
    StgSetItem(session, zelp::test::TrayPaperItem(28), 6);
    // The sample printer lists a manual feed: no answer is a fault.
    ASSERT_EQ(Get(63, &r, 1), 56);
    // Option 8 of the paper source has no hidden rule: the later slot wins.
    EXPECT_EQ(r.paper, 6u);
    EXPECT_EQ(r.limits1[0], StgItemToDisplay(session, 28346));
    EXPECT_EQ(r.limits1[3], StgItemToDisplay(session, 4724));
    EXPECT_EQ(r.limits2[0], StgItemToDisplay(session, 14408));
    EXPECT_EQ(r.limits2[3], StgItemToDisplay(session, 6600));
}

} // namespace

} // namespace api_status_items_test
