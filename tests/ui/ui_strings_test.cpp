#include "config/cfg_language.h"
#include "description/command_table.h"
#include "settings/item_access.h"
#include "settings/item_access_by_id.h"
#include "settings/vocab_tables.h"
#include "tests/support/resource_module.h"
#include "tests/ui/ui_fixture.h"
#include "uicommon/ui_strings.h"

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zelp::ui_test;

namespace ui_strings_test {

namespace {

constexpr SettingItem kTray1NameItem = SettingItem::wdmPrintPostTray1Name;
constexpr SettingItem kFreeSizeTray = SettingItem::wdmFreeSizeTray;

// The stored length whose display value (tenths of a millimetre) is shown.
LONG StoredFor(SettingContext* ctx, DWORD shown) {
    for (LONG v = 0; v < 40000; ++v) {
        if (StgItemToDisplay(ctx, v) == shown) {
            return v;
        }
    }
    ADD_FAILURE() << "no stored length shows as " << shown;
    return 0;
}

BOOL Range(SettingContext*, INT tray, INT, INT* maximum, INT* minimum, INT dimension) {
    if (tray != 3) {
        return FALSE;
    }
    *minimum = dimension == 0 ? 1200 : 2400; // 1 and 2 inches
    *maximum = dimension == 0 ? 14400 : 21600;
    return TRUE;
}

} // namespace

TEST_F(UiTest, StringsLoadWithTheirDecorations) {
    UseBuiltModule(u"ZL186RUS.DLL");
    EXPECT_EQ(LoadText(29), u"Output Tray 1:");
    StgSetItemText(ctx, StgFindItem(ctx, kTray1NameItem), u"Sorter");
    EXPECT_EQ(LoadText(29), u"Output Tray 1:Sorter");
    EXPECT_EQ(LoadText(813), u"Tray 1:Sorter");
    // The n-th string of a run shows the n-th tray's name.
    const struct {
        DWORD string;
        SettingItem name;
    } runs[] = {{30, SettingItem::wdmPrintPostTray2Name},
                {37, SettingItem::wdmPrintPostTray9Name},
                {821, SettingItem::wdmPrintPostTray9Name}};
    for (const auto& run : runs) {
        StgSetItemText(ctx, StgFindItem(ctx, run.name), u"Stacker");
        EXPECT_TRUE(LoadText(run.string).ends_with(u":Stacker")) << run.string;
    }
    EXPECT_EQ(LoadText(29, FALSE), u"Output Tray 1");
    // The unit strings name the display unit, after a blank: they follow a
    // number.
    Set(kDspUnitItem, 0);
    EXPECT_EQ(LoadText(154), u" mm");
    Set(kDspUnitItem, 1);
    EXPECT_EQ(LoadText(153), u" in");
    EXPECT_EQ(LoadText(153, FALSE), u" mm");
    // A text cut by a small buffer stays terminated, decorations too.
    EXPECT_EQ(LoadText(29, TRUE, 8), u"Output ");
    EXPECT_EQ(LoadText(31, TRUE, 16), u"Output Tray 3:");
}

TEST_F(UiTest, CustomSizesShowTheirSizeInTheLanguagesDecimalStyle) {
    UseBuiltModule(u"ZL186RUS.DLL");
    Set(kDspUnitItem, 0);
    FreeSizeSlot& slot = ctx->work->freeSizeSlots[0];
    std::strcpy(slot.userName, "Form 2.1");
    slot.width = StoredFor(ctx, 2100);
    slot.length = StoredFor(ctx, 2970);
    struct Case {
        DWORD language;
        DWORD unit;
        const char16_t* text;
    } cases[] = {
        {1, 0, u"Form 2.1 (210.0 x 297.0 mm)"},
        {3, 0, u"Form 2.1 (210,0 x 297,0 mm)"}, // the point in the name stays
        {15, 0, u"Form 2.1 (210,0 x 297,0 mm)"},
        {16, 0, u"Form 2.1 (210.0 x 297.0 mm)"},
        {1, 1, u"Form 2.1 (8.27 x 11.69 in)"},
        {4, 1, u"Form 2.1 (8,27 x 11,69 in)"},
    };
    for (const Case& c : cases) {
        Set(kLanguageItem, c.language);
        Set(kDspUnitItem, c.unit);
        EXPECT_EQ(LoadText(109), c.text) << c.language << " " << c.unit;
    }
    // The module's range clamps the slot's size.
    Set(kLanguageItem, 1);
    Set(kDspUnitItem, 1);
    slot.tray = 3;
    slot.width = 100;
    slot.length = 99999;
    UiSetFreeSizeRangeHook(Range);
    EXPECT_EQ(LoadText(109), u"Form 2.1 (1.00 x 18.00 in)");
}

TEST_F(UiTest, RangeTextsFollowThePage) {
    UseBuiltModule(u"ZL186RUS.DLL");
    Set(kDspUnitItem, 0);
    ctx->pageId = 1003;
    EXPECT_EQ(LoadText(13273), u"Length (0 - 0)");
    Set(kDspUnitItem, 1);
    EXPECT_EQ(LoadText(13275), u"Width (0.00 - 0.00)");
    // The custom-size page asks the module for its tray's range.
    UiSetFreeSizeRangeHook(Range);
    ctx->pageId = 1017;
    Set(kFreeSizeTray, 3);
    EXPECT_EQ(LoadText(13275), u"Width (1.00 - 12.00)");
    EXPECT_EQ(LoadText(13273), u"Length (2.00 - 18.00)");
    Set(kDspUnitItem, 0);
    Set(kLanguageItem, 5);
    EXPECT_EQ(LoadText(13275), u"Width (25,4 - 304,8)");
}

TEST_F(UiTest, FixedPointNumbers) {
    struct Case {
        INT divisor;
        LONG value;
        DWORD language;
        const char16_t* text;
    } cases[] = {
        {100, 1234, 1, u"12.34"}, {1, 1234, 1, u"1234"},    {10000, 123456, 1, u"12.3456"},
        {10, 5, 1, u"0.5"},       {10, -5, 1, u"-0.5"},     {100, -1234, 1, u"-12.34"},
        {100, 1234, 2, u"12,34"}, {1000, 7, 9, u"0,007"},   {100000, 5, 1, u"5"},
        {0, 42, 1, u"42"},        {100, 1234, 0, u"12.34"},
    };
    for (const Case& c : cases) {
        Set(kLanguageItem, c.language);
        WCHAR buffer[32];
        UiFormatFixedPoint(buffer, 32, c.divisor, c.value, ctx);
        EXPECT_EQ(std::u16string(buffer), c.text) << c.divisor << " " << c.value;
    }
    WCHAR small[4];
    UiFormatFixedPoint(small, 4, 100, 1234, ctx);
    EXPECT_EQ(std::u16string(small), u"12.");
}

TEST_F(UiTest, AMissingModuleGivesEmptyStrings) {
    // No module in the context and none to be found for it.
    EXPECT_EQ(UiGetLanguageResources(ctx), nullptr);
    EXPECT_EQ(LoadText(29), u"");
    EXPECT_EQ(LoadText(153), u"");
    EXPECT_EQ(UiGetCommonResources(ctx), nullptr);
}

TEST_F(UiTest, JapaneseModuleServesTheSameIds) {
    UseBuiltModule(u"ZL186RJP.DLL");
    EXPECT_EQ(LoadText(29, FALSE), u"排紙トレイ1");
    EXPECT_EQ(LoadText(7001).substr(0, 5), u"プリンター");
    HRSRC wait = FindResourceW(ctx->resourceDll, MAKEINTRESOURCEW(4006), RT_DIALOG);
    ASSERT_NE(wait, nullptr);
    // Every id of the English table is in the Japanese one.
    HMODULE jp = ctx->resourceDll;
    ctx->resourceDll = nullptr;
    UseBuiltModule(u"ZL186RUS.DLL");
    for (UINT id = 1; id < 65536; ++id) {
        WCHAR us[4];
        WCHAR other[4];
        if (LoadStringW(ctx->resourceDll, id, us, 4) != 0) {
            EXPECT_NE(LoadStringW(jp, id, other, 4), 0) << id;
        }
    }
    FreeLibrary(jp);
}

// A string id names every string of either language module, so a number read
// from outside reaches each of them through the checked edge; a number no
// string has loads the empty text, as the module gives for it, and so does an
// option value outside the ids.
TEST_F(UiTest, EveryStringOfTheModulesHasItsId) {
    UseBuiltModule(u"ZL186RJP.DLL");
    HMODULE jp = ctx->resourceDll;
    ctx->resourceDll = nullptr;
    UseBuiltModule(u"ZL186RUS.DLL");
    for (UINT id = 1; id < 65536; ++id) {
        WCHAR text[4];
        const bool held =
            LoadStringW(ctx->resourceDll, id, text, 4) != 0 || LoadStringW(jp, id, text, 4) != 0;
        if (held) {
            EXPECT_TRUE(TextIdFromNumber(id).has_value()) << id;
        }
    }
    FreeLibrary(jp);
    struct Case {
        LONG_PTR number;
        const char16_t* text;
    } cases[] = {
        {153, u" mm"},
        {371, u"Off"},
        {10270, u""},
        {0, u""},
        {-1, u""},
        {0x10000 + 153, u""},
        {0x100000000 + 371, u""},
    };
    Set(kDspUnitItem, 0);
    for (const Case& c : cases) {
        WCHAR text[32] = u"#";
        UiLoadString(ctx, TextIdFromOption(c.number), text, 32, TRUE);
        EXPECT_EQ(std::u16string(text), c.text) << c.number;
    }
    EXPECT_EQ(TextNumber(TextId::MetricUnit), 153u);
    EXPECT_EQ(TextIdFromNumber(TextNumber(TextId::UnknownPaperName)), TextId::UnknownPaperName);
}

TEST_F(UiTest, FormatterStaysInsideItsBuffer) {
    struct Case {
        const char16_t* format;
        std::vector<UiFormatArg> args;
        size_t capacity;
        const char16_t* text;
    } cases[] = {
        {u"%d, %d and %d", {{nullptr, 10}, {nullptr, 20}, {nullptr, 30}}, 64, u"10, 20 and 30"},
        {u"%s!", {{u"Tray", 0}}, 64, u"Tray!"},
        {u"%s %d", {{nullptr, 7}, {u"x", 0}}, 64, u"7 x"}, // kinds swapped: shown as they are
        {u"%d %d %d", {{nullptr, 1}}, 64, u"1  "},         // no insert left: nothing
        {u"100%% %5d|%-3d|%03d|%x|%hd",
         {{nullptr, 42}, {nullptr, 7}, {nullptr, -5}, {nullptr, 255}, {nullptr, 65535}},
         64,
         u"100%    42|7  |-05|ff|-1"},
        {u"%q %", {}, 64, u"%q %"},
        {u"%s", {{u"abcdefgh", 0}}, 5, u"abcd"},
        {u"abc", {}, 1, u""},
    };
    for (const Case& c : cases) {
        std::u16string buffer(c.capacity + 4, u'#');
        const size_t n =
            UiFormatText(buffer.data(), c.capacity, c.format, c.args.data(), c.args.size());
        EXPECT_EQ(buffer.substr(0, n), c.text);
        EXPECT_EQ(buffer[n], 0);
        EXPECT_EQ(buffer.substr(c.capacity), u"####") << "nothing past the capacity";
    }
}

namespace {

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The rows of a tab-separated data file of the sources, comments left out.
std::vector<std::vector<std::string>> Rows(const std::string& file) {
    std::istringstream in(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) + "/" + file));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) {
            fields.push_back(cell);
        }
        rows.push_back(fields);
    }
    return rows;
}

// A text as a name: without the spaces around it, its colon and its
// mnemonic marks, English in small letters.
std::string AsName(std::string t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            continue;
        }
        out += t[i] >= 'A' && t[i] <= 'Z' ? static_cast<char>(t[i] - 'A' + 'a') : t[i];
    }
    for (const std::string& end : {std::string(" "), std::string(":"), std::string("\xEF\xBC\x9A")})
        while (out.ends_with(end) || out.ends_with(" "))
            out.erase(out.size() - (out.ends_with(" ") ? 1 : end.size()));
    while (out.starts_with(" "))
        out.erase(0, 1);
    return out;
}

// The English and Japanese of every page title, caption and string of the
// interface's sources, with where it stands.
struct NamedText {
    std::string en, jp, where;
};
std::vector<NamedText> InterfaceTexts() {
    std::vector<NamedText> out;
    for (const char* table : {"pages", "captions"})
        for (const auto& row : Rows(std::string("ui/resources/texts/") + table + ".tsv"))
            if (row.size() >= 3 && !row[0].empty() && row[0][0] >= '0' && row[0][0] <= '9')
                out.push_back({AsName(row[1]), AsName(row[2]), std::string(table) + " " + row[0]});
    std::map<std::string, std::string> us, jp;
    for (auto [folder, texts] : {std::pair{"us", &us}, std::pair{"jp", &jp}}) {
        std::istringstream in(zelp::test::ReadHostFile(std::string(ZELP_SOURCE_DIR) +
                                                       "/ui/resources/" + folder + "/strings.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string verb, id;
            words >> verb >> id;
            const auto open = line.find('"');
            if (verb == "string" && open != std::string::npos && line.rfind('"') > open)
                (*texts)[id] = line.substr(open + 1, line.rfind('"') - open - 1);
        }
    }
    for (const auto& [id, en] : us)
        if (jp.contains(id))
            out.push_back({AsName(en), AsName(jp[id]), "string " + id});
    return out;
}

} // namespace

// An option whose value is a radio button shows the text of its string in
// lists and summaries: every such string has a text in both languages, the
// button's caption where the buttons sharing the string agree, and buttons
// of two different lists never share a string with different captions (the
// bypass tray's direction reads as the same word as the custom paper's).
TEST_F(UiTest, OptionTextsOfRadioButtonsNameTheirButtons) {
    std::map<std::string, std::set<std::string>> listsOf; // button -> items listing it
    for (const auto& row : Rows("settings/data/item_value_maps.tsv")) {
        if (row.size() < 3) {
            continue;
        }
        std::istringstream entries(row[2]);
        std::string entry;
        while (entries >> entry) {
            listsOf[entry.substr(entry.find('=') + 1)].insert(row[0]);
        }
    }
    std::map<std::string, std::pair<std::string, std::string>> captions;
    for (const auto& row : Rows("ui/resources/texts/captions.tsv")) {
        if (row.size() >= 3) {
            captions[row[0]] = {row[1], row[2]};
        }
    }
    std::map<DWORD, std::vector<std::string>> buttonsOf; // string -> listed buttons
    for (const OptionTextRecord* o = StgGetOptionTextTable(); o->option != 0; ++o) {
        const std::string button = std::to_string(o->option);
        if (listsOf.count(button) != 0) {
            buttonsOf[o->stringId].push_back(button);
        }
    }
    ASSERT_GT(buttonsOf.size(), 30u);
    for (const bool japanese : {false, true}) {
        if (ctx->resourceDll != nullptr) {
            FreeLibrary(ctx->resourceDll);
            ctx->resourceDll = nullptr;
        }
        UseBuiltModule(japanese ? u"ZL186RJP.DLL" : u"ZL186RUS.DLL");
        for (const auto& [string, buttons] : buttonsOf) {
            const std::string text = Utf8(LoadText(string, FALSE));
            EXPECT_FALSE(text.empty()) << "string " << string << (japanese ? " (jp)" : "");
            std::set<std::string> differing;
            std::set<std::string> lists;
            for (const std::string& b : buttons) {
                const auto& c = captions[b];
                differing.insert(japanese ? c.second : c.first);
                lists.insert(listsOf[b].begin(), listsOf[b].end());
            }
            if (differing.size() == 1) {
                EXPECT_EQ(text, *differing.begin()) << "string " << string;
            } else {
                EXPECT_EQ(lists.size(), 1u)
                    << "string " << string << " names buttons of several lists differently";
            }
        }
    }
}

// A paper source reads as the tray the printer feeds from: every value of the
// tray command ("@PJL SET MEDIASOURCE=" and the command interface's TRAY
// keyword) is shown under the name of that same tray, in both languages.
TEST_F(UiTest, PaperSourcesNameTheTrayTheirCommandFeeds) {
    struct Name {
        const char* keyword;
        const char16_t* en;
        const char16_t* jp;
    };
    const Name names[] = {
        {"ALL", u"Auto Select", u"自動選択"},
        {"TRAY1", u"Tray 1", u"トレイ1"},
        {"TRAY2", u"Tray 2", u"トレイ2"},
        {"TRAY3", u"Tray 3", u"トレイ3"},
        {"TRAY4", u"Tray 4", u"トレイ4"},
        {"LCT", u"Large Capacity Tray", u"大容量トレイ"},
        {"MANUAL", u"Bypass Tray", u"手差しトレイ"},
    };
    const CommandTable* table = StgGetAvailabilityTable();
    const CommandRecord* tray = nullptr;
    for (DWORD i = 0; i < table->count; ++i) {
        if (table->records[i].keyword != nullptr &&
            std::strcmp(table->records[i].keyword, "TRAY") == 0) {
            tray = &table->records[i];
        }
    }
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(tray->values, nullptr);
    const std::optional<SettingItem> item = SettingItemFromNumber(static_cast<DWORD>(tray->item));
    ASSERT_TRUE(item) << tray->item;
    const ItemRecord* source = StgFindItem(ctx, *item);
    ASSERT_NE(source, nullptr);
    for (const char16_t* module : {u"ZL186RUS.DLL", u"ZL186RJP.DLL"}) {
        UseBuiltModule(module);
        const bool english = module[6] == u'U';
        int checked = 0;
        for (ULONGLONG v = 0; v < tray->values->count; ++v) {
            const CommandValueRecord& value = tray->values->values[v];
            const Name* name = nullptr;
            for (const Name& n : names) {
                if (std::strcmp(n.keyword, value.keyword) == 0) {
                    name = &n;
                }
            }
            ASSERT_NE(name, nullptr) << value.keyword;
            const LONG_PTR option = StgRawToOption(ctx, source, static_cast<LONG_PTR>(value.value));
            EXPECT_EQ(LoadText(static_cast<DWORD>(option), FALSE), english ? name->en : name->jp)
                << value.keyword << " (bin " << value.value << ")";
            ++checked;
        }
        EXPECT_EQ(checked, 7);
    }
}

// A thing the sheet names has one name in each language wherever it is
// named (a page title, a caption, a summary's line, a message): the sheet's
// "Paper type" is no "Media type" elsewhere, its "Toner saving" is
// "トナー節約" everywhere, and the "Copy protection" check box, its dialog and
// its summary line say "コピープロテクト", apart from the printer's "Copy
// guard" ("コピーガード") the dialog holds.
TEST(UiNames, AThingTheSheetNamesHasOneNameInEachLanguage) {
    struct Name {
        const char* en;
        const char* jp;
    };
    const Name kNames[] = {{"paper type", "用紙種類"},
                           {"toner saving", "トナー節約"},
                           {"copy protection", "コピープロテクト"},
                           {"copy guard", "コピーガード"}};
    const std::vector<NamedText> texts = InterfaceTexts();
    ASSERT_GT(texts.size(), 1000u);
    for (const Name& name : kNames) {
        for (const NamedText& t : texts) {
            if (t.en == name.en) {
                EXPECT_EQ(t.jp, name.jp) << t.where << " \"" << t.en << "\"";
            }
            if (t.jp == name.jp) {
                EXPECT_EQ(t.en, name.en) << t.where << " \"" << t.jp << "\"";
            }
        }
    }
}

} // namespace ui_strings_test

namespace ui_strings_test {

// The limitation status lists every setting the document carries, whichever
// limitation boxes are ticked: its heading calls them the current settings,
// not the limited ones.
TEST(UiNames, TheLimitationStatusHeadsItsListAsTheCurrentSettings) {
    constexpr const char* kHeading = "3163";
    bool seen = false;
    for (const NamedText& t : InterfaceTexts()) {
        if (t.where != std::string("captions ") + kHeading) {
            continue;
        }
        seen = true;
        EXPECT_EQ(t.en.find("limit"), std::string::npos) << t.en;
        EXPECT_EQ(t.jp.find("制限"), std::string::npos) << t.jp;
    }
    EXPECT_TRUE(seen);
}

} // namespace ui_strings_test
