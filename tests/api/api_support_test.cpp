// The settings interface's shared routines: constant tables, colour twins,
// file-name checks, value lists and public values, the resolution
// description test, snapshots and saved values, the margin and paper steps,
// the model ini and the writable-path test.
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "platform/gdi/gdi_user.h"
#include "platform/kernel/text.h"
#include "settings/context_template.h"
#include "settings/item_access.h"
#include "settings/private_fields.h"
#include "settings/settings_block.h"
#include "tests/api/api_fixture.h"
#include "tests/description/evaluator_fixture.h"
#include "tests/description/test_vocabulary.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace api_support_test {

namespace {

TEST(ApiTablesTest, ConstantTables) {
    DWORD count = 0;
    const INT* kinds = ApiGetWatermarkKindTable(&count);
    EXPECT_EQ(std::vector<INT>(kinds, kinds + count), (std::vector<INT>{1, 2, 3, 128}));
    // The same count variable is filled again by each call, so it has to be read before the next
    // one. The ASSERT on 32 also guards the indexing up to trays[31].
    const INT* trays = ApiGetTrayCodeTable(&count);
    ASSERT_EQ(count, 32u);
    EXPECT_EQ(trays[0], 1);
    EXPECT_EQ(trays[3], 256);
    EXPECT_EQ(trays[13], 298);
    EXPECT_EQ(trays[25], 11);
    EXPECT_EQ(trays[29], 286);
    EXPECT_EQ(trays[31], 0);
    ApiGetStampColorTable(&count);
    EXPECT_EQ(count, 7u);
    // The low byte of the argument names the colour.
    const StampColorRecord* magenta = ApiFindStampColor(0x105);
    // 0x105 has the low byte 5, which finds magenta; the higher bits play no part. The record is
    // read next, so a null answer has to end the test here.
    ASSERT_NE(magenta, nullptr);
    EXPECT_EQ(std::vector<int>({magenta->red, magenta->green, magenta->blue}),
              std::vector<int>({255, 0, 255}));
    EXPECT_EQ(ApiFindStampColor(7), nullptr);
    // The caller supplies the rows and the call answers how many it filled. With 6 filled, rows[5]
    // is the last one, where the public value 3 stands for the stored value 18.
    LoadShareValueRow rows[kApiLoadShareRows];
    ASSERT_EQ(ApiGetLoadShareTable(nullptr, rows), 6u);
    EXPECT_EQ(rows[5].publicValue, 3);
    EXPECT_EQ(rows[5].storedValue, 18);
    EXPECT_EQ(rows[5].usable, 0); // no session: nothing usable
}

TEST(ApiTablesTest, ObjectTwins) {
    EXPECT_EQ(ApiObjectVariantItem(nullptr, 138, 2), 972u); // brightness of images
    EXPECT_EQ(ApiObjectVariantItem(nullptr, 133, 0), 961u);
    EXPECT_EQ(ApiObjectVariantItem(nullptr, 163, 1), 1059u);
    EXPECT_EQ(ApiObjectVariantItem(nullptr, 15, 2), 15u); // dmColor has no twins
    zelp::test::EvaluatorFixture f;
    // ApiAdjustedItem takes the object from the settings instead of an argument. With mode 1 and
    // object 1, item 143 leads to its twin 986; with mode 0 it stays 143, although the object is
    // still 1.
    f.Set(SettingItem::zdmAdjustMode, 1);
    f.Set(SettingItem::zdmAdjustObject, 1);
    EXPECT_EQ(ApiAdjustedItem(&f.ctx, 143), 986u);
    f.Set(SettingItem::zdmAdjustMode, 0);
    EXPECT_EQ(ApiAdjustedItem(&f.ctx, 143), 143u);
}

TEST(ApiFileNamesTest, NamesPathsLeavesAndExtensions) {
    // The second argument decides only about the backslash. The characters in the loop below are
    // refused even when it is TRUE.
    EXPECT_FALSE(ApiIsValidFileName("a\\b", FALSE));
    EXPECT_TRUE(ApiIsValidFileName("a\\b", TRUE));
    for (const char* bad :
         {"a/b", "a:b", "a;b", "a,b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) {
        EXPECT_FALSE(ApiIsValidFileName(bad, TRUE)) << bad;
    }
    EXPECT_FALSE(ApiIsValidFileName(nullptr, TRUE));
    EXPECT_TRUE(ApiIsValidPath("C:\\dir\\a.zpo"));
    // The colon after the drive letter is accepted, but a second one further on is not.
    EXPECT_FALSE(ApiIsValidPath("C:\\dir:x"));
    // An option file path has to be absolute, free of refused characters and end in the zpo
    // extension in either case. Each of the three refusals below breaks one of these.
    EXPECT_TRUE(ApiIsOptionFilePath("C:\\dir\\a.ZPO"));
    EXPECT_FALSE(ApiIsOptionFilePath("a.zpo"));
    EXPECT_FALSE(ApiIsOptionFilePath("C:\\dir\\a;b.zpo"));
    EXPECT_FALSE(ApiIsOptionFilePath("C:\\dir\\a.zpx"));
    EXPECT_STREQ(ApiFindLeafName("C:\\dir\\a.b.zst"), "a.b.zst");
    EXPECT_STREQ(ApiFindLeafName("plain"), "plain");
    EXPECT_EQ(ApiFindLeafName(nullptr), nullptr);
    // Starting at -1 shows that the call really writes the length, also when it is 0.
    INT length = -1;
    // The last dot counts, so a.b.zst gives zst and not b.zst.
    EXPECT_STREQ(ApiFindExtension("C:\\dir\\a.b.zst", &length), "zst");
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(ApiFindExtension("a.zst", &length), "a.zst"); // no folder: the text, length 0
    EXPECT_EQ(length, 0);
    // The only dot belongs to the folder d.x, so the name has no extension. The answer is then the
    // whole text, not null, and a caller has to look at the length to tell the cases apart.
    EXPECT_STREQ(ApiFindExtension("C:\\d.x\\name", &length), "C:\\d.x\\name");
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(ApiHasChar("abc", 'b'));
    EXPECT_FALSE(ApiHasChar("abc", 'x'));
    char out[MAX_PATH] = {};
    EXPECT_TRUE(ApiShortPathName("C:\\a\\b.zst", out));
    EXPECT_STREQ(out, "C:\\a\\b.zst");
    EXPECT_FALSE(ApiShortPathName(nullptr, out));
    EXPECT_TRUE(ApiIsDuplexMarginType(3));
    EXPECT_FALSE(ApiIsDuplexMarginType(0));
    EXPECT_FALSE(ApiIsDuplexMarginType(4));
}

class ApiDoubleByteTest : public ::testing::Test {
  protected:
    // The lambda fills in the code page before the machine is made, so the machine has it from the
    // start. Code page 932 is Japanese Shift-JIS, where some characters take two bytes.
    zelp::test::TempMachine machine{[] {
        zelp::platform::MachineFacts facts;
        facts.codePage = 932;
        return facts;
    }()};
};

TEST_F(ApiDoubleByteTest, TrailBytesAreNotSeparators) {
    // 0x83 0x5C is one character whose trail byte is the backslash's code.
    const char name[] = "\x83\x5C.zst";
    // The search steps by whole characters, so the 0x5C inside the pair is not taken for a
    // backslash.
    EXPECT_FALSE(ApiHasChar(name, '\\'));
    // The real separator before the pair is the last one. A search byte by byte would stop at the
    // trail byte and give only .zst as the leaf.
    EXPECT_STREQ(ApiFindLeafName("C:\\dir\\\x83\x5C.zst"), name);
    // The trail byte itself is tested like any other byte.
    EXPECT_FALSE(ApiIsValidFileName(name, FALSE));
}

// The settings interface's small description fixture.
class ApiNodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first number of each pair is the setting item: ZPD_Color belongs to item 15 and
        // ZPD_Res to item 38. The tests pass 15 to the list calls.
        vocabulary.symbols = {{"ZPD_Color", {15, 601}}, {"ZPD_Res", {38, 602}}};
        vocabulary.constants = {
            {"IDS_COLOR_1", 39}, {"IDS_COLOR_2", 38}, {"NO_CONSTANT", 77}, {"IDS_RES_600", 600}};
    }
    // Parses a description against the names set up above, so SetUp has to fill the vocabulary
    // before a test calls this.
    bool Load(const std::string& text) { return f.Load(text, &vocabulary.table); }

    // Declared before f and so destroyed after it, which keeps the table handed to f.Load alive as
    // long as f.
    zelp::test::TestVocabulary vocabulary;
    zelp::test::EvaluatorFixture f;
    // The initialiser uses f, so this member has to stay below it.
    SettingContext* ctx = &f.ctx;
};

// A small description with one hiding rule. When the colour option is IDS_COLOR_1, which is 39,
// IsMono holds and ColorHide hides IDS_COLOR_2, which is 38. Tests switch the rule on by setting
// dmColor to 39.
constexpr const char* kColorText = "*OpenUI *ZPD_Color: PickOne\n"
                                   "*ZPD_Color IDS_COLOR_1 MONO: \"\"\n"
                                   "*ZPD_Color IDS_COLOR_2 COLOR: \"\"\n"
                                   "*CloseUI\n"
                                   "*Judge 1=IsMono: (ZPD_Color == IDS_COLOR_1)\n"
                                   "*Item 1=ColorHide: { {IDS_COLOR_2 NULL IsMono NULL} }\n"
                                   "*Exclusive: { {ZPD_Color NULL NULL ColorHide NULL NULL NULL "
                                   "NULL} }\n";

TEST_F(ApiNodeTest, PublicValuesOfPickOneOptions) {
    ASSERT_TRUE(Load(kColorText));
    f.SetOption(SettingItem::dmColor, 39); // mono: the colour option is hidden
    WORD values[4] = {};
    // The plain list ignores the hiding rule and gives both options. Options 39 and 38 come out as
    // the public values 1 and 2, in the order of the description.
    ASSERT_EQ(ApiListValues(ctx, values, 15), 2);
    EXPECT_EQ(std::vector<WORD>(values, values + 2), (std::vector<WORD>{1, 2}));
    // A null buffer only counts. The hidden option drops out here, so 1 is left of the 2 above.
    EXPECT_EQ(ApiListAllowedValues(ctx, nullptr, 15, kApiListAllowedOnly), 1);
    // The way back from public value to option: 2 gives 38, and a value that no option has gives
    // 0.
    EXPECT_EQ(ApiOptionForPublicValue(ctx, 15, 2), 38);
    EXPECT_EQ(ApiOptionForPublicValue(ctx, 15, 5), 0);
    EXPECT_EQ(ApiOptionForPublicValue(ctx, 89, 2), 0); // no node
    EXPECT_EQ(ApiListValueTexts(ctx, nullptr, 64, 15, kApiListAllowedOnly), 1);
    EXPECT_EQ(ApiListAllValueTexts(ctx, nullptr, 64, 15), 2);
    EXPECT_TRUE(ApiIsItemOptionUsable(ctx, 15, 39, kApiUsableNotConstrained | kApiUsableNotHidden));
    // Option 38 is hidden but not constrained, so the answer depends on which flags are asked for:
    // it fails this test and passes the next one.
    EXPECT_FALSE(ApiIsItemOptionUsable(ctx, 15, 38, kApiUsableNotHidden));
    EXPECT_TRUE(ApiIsItemOptionUsable(ctx, 15, 38, kApiUsableNotConstrained));
}

TEST_F(ApiNodeTest, AnOptionWithoutPublicConstantSpoilsTheList) {
    ASSERT_TRUE(Load("*OpenUI *ZPD_Color: PickOne\n"
                     "*ZPD_Color IDS_COLOR_1 MONO: \"\"\n"
                     "*ZPD_Color NO_CONSTANT ODD: \"\"\n"
                     "*CloseUI\n"));
    WORD values[4] = {0, 0, 0, 0};
    // One option without a public value turns the whole answer into -1. The buffer may be partly
    // filled by then, so a caller has to go by the answer before it reads any values.
    EXPECT_EQ(ApiListValues(ctx, values, 15), -1);
    EXPECT_EQ(values[0], 1); // written before the walk met the odd option
    EXPECT_EQ(ApiListAllowedValues(ctx, nullptr, 15, kApiListAllowedOnly), -1);
}

TEST_F(ApiNodeTest, ResolutionDescriptionKinds) {
    // The answer depends on the kind of node and on the current value: 1 for a numeric node, 0 for
    // a pick list and -1 when neither can be said. The same numeric text gives 1 at 600 but -1 at
    // 0.
    const struct {
        std::string text;
        LONG_PTR value;
        INT answer;
    } cases[] = {
        {"", 600, -1}, // no node
        {"*OpenUI *ZPD_Res: Numeric\n*NumericValue: 0 \"4 600 300 1200 1 10 1 1\"\n*CloseUI\n", 600,
         1},
        {"*OpenUI *ZPD_Res: Numeric\n*NumericValue: 0 \"4 600 300 1200 1 10 1 1\"\n*CloseUI\n", 0,
         -1}, // a number of 0
        {"*OpenUI *ZPD_Res: PickOne\n*ZPD_Res IDS_RES_600 R600: \"\"\n*CloseUI\n", 600, 0},
        {"*OpenUI *ZPD_Res: Boolean\n*ZPD_Res True: \"\"\n*ZPD_Res False: \"\"\n*CloseUI\n", 1, -1},
    };
    for (const auto& c : cases) {
        if (c.text.empty()) {
            // The case without a node still needs a description, so this one names only the colour
            // and leaves ZPD_Res out.
            f.Load("*OpenUI *ZPD_Color: PickOne\n*ZPD_Color IDS_COLOR_1 MONO: \"\"\n*CloseUI\n",
                   &vocabulary.table);
        } else {
            ASSERT_TRUE(Load(c.text)) << c.text;
        }
        f.Set(SettingItem::zdmDstResolutionW, c.value);
        EXPECT_EQ(ApiResolutionIsNumeric(ctx), c.answer) << c.text;
    }
}

TEST_F(ApiNodeTest, AnAlertNotFoundLeavesTheTriedValue) {
    ASSERT_TRUE(Load(kColorText));
    f.SetOption(SettingItem::dmColor, 39);
    const LONG_PTR before = f.Get(SettingItem::dmColor);
    // The call puts the value 2 into the item to see which alert follows. Alert 1234 does not come
    // up, and 2 then stays, so a caller that wants the old value has to keep it.
    EXPECT_FALSE(ApiRaisesAlert(ctx, SettingItem::dmColor, 1234, 2, TRUE));
    EXPECT_EQ(f.Get(SettingItem::dmColor), 2);
    // Makes sure the item did not hold 2 from the start, which would leave the check above without
    // meaning.
    EXPECT_NE(before, 2);
}

TEST_F(ApiNodeTest, MarginAndShiftSteps) {
    ASSERT_TRUE(Load(kColorText));
    // The margin's, shift's, header and footer's and marks' settings.
    const SettingItem steps[] = {
        SettingItem::zdmShiftMarginX,       SettingItem::zdmShiftMarginY,
        SettingItem::zdmMarginOdd,          SettingItem::zdmMarginEven,
        SettingItem::zdmHFFuncSelectDate,   SettingItem::zdmHFFuncSelectPage,
        SettingItem::zdmHFFuncSelectString, SettingItem::zdmFunc2SelectEdgeCorner,
        SettingItem::zdmFuncSelectCrops,    SettingItem::zdmFuncSelectCropsFirst,
        SettingItem::zdmCreepMarginInside,  SettingItem::zdmCreepMarginOutside};
    // Every step starts at 1, so a step that the clearing misses shows up in the last loop.
    for (SettingItem item : steps) {
        f.Set(item, 1);
    }
    f.Set(SettingItem::zdmFuncSelectMargin, 1);
    EXPECT_TRUE(ApiMarginShiftAtRisk(ctx, 14));
    EXPECT_FALSE(ApiMarginShiftAtRisk(ctx, 16));
    ApiClearMarginShiftIfOff(ctx); // the margin is on: nothing changes
    EXPECT_EQ(f.Get(SettingItem::zdmMarginOdd), 1);
    // Only the margin switch changes here. The clearing call that did nothing while it was on now
    // sets all the steps to 0, and the item 14 is no longer at risk.
    f.Set(SettingItem::zdmFuncSelectMargin, 0);
    EXPECT_FALSE(ApiMarginShiftAtRisk(ctx, 14));
    ApiClearMarginShiftIfOff(ctx);
    for (SettingItem item : steps) {
        EXPECT_EQ(f.Get(item), 0) << item;
    }
}

TEST_F(ApiNodeTest, CustomPaperFromAStatusRecord) {
    // The last three numbers are size, width and length. The width carries an extra bit above its
    // low 16, which must be dropped: 0x10000 | 2100 is stored as 2100. In the tenths of a
    // millimetre of a DEVMODE this is 210 by 297 mm.
    const DWORD record[4] = {1, 256, 0x10000 | 2100, 2970};
    ApiSetCustomPaper(ctx, record);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(ctx->settings->bytes);
    EXPECT_EQ(f.Get(SettingItem::dmPaperSize), 256);
    EXPECT_EQ(dm->dmPaperWidth, 2100); // the low 16 bits
    EXPECT_EQ(dm->dmPaperLength, 2970);
    // The mask 0xE covers the field bits for paper size (2), length (4) and width (8). The result
    // 0xC is 4 + 8, so the size bit stays clear even though dmPaperSize was written.
    EXPECT_EQ(dm->dmFields & 0xEu, 0xCu); // length and width, not the size
}

TEST_F(ApiNodeTest, SnapshotsRestoreOrDrop) {
    f.Set(SettingItem::dmCopies, 5);          // area 1
    f.Set(SettingItem::wdmCtrlWorkPrompt, 0); // area 3
    // Both snapshots are taken before the values change, one for each area, so each restore below
    // can be checked by its own item.
    void* devmode = ApiSnapshotDevmode(ctx);
    void* area3 = ApiSnapshotArea3(ctx);
    ASSERT_NE(devmode, nullptr);
    ASSERT_NE(area3, nullptr);
    f.Set(SettingItem::dmCopies, 9);
    f.Set(SettingItem::wdmCtrlWorkPrompt, 1);
    // With TRUE the snapshot is written back, so copies goes from 9 to 5.
    ApiRestoreDevmode(ctx, devmode, TRUE);
    ApiRestoreArea3(ctx, area3, TRUE);
    EXPECT_EQ(f.Get(SettingItem::dmCopies), 5);
    EXPECT_EQ(f.Get(SettingItem::wdmCtrlWorkPrompt), 0);
    f.Set(SettingItem::dmCopies, 9);
    // With FALSE the snapshot is dropped and the settings stay as they are.
    ApiRestoreDevmode(ctx, ApiSnapshotDevmode(ctx), FALSE);
    EXPECT_EQ(f.Get(SettingItem::dmCopies), 9);
    ApiRestoreDevmode(ctx, nullptr, TRUE); // ignored

    // A saved block answers by its own area offsets.
    SettingsBlock saved;
    // The copy holds 9 copies, and the live block then moves on to 3. Reading 9 proves that the
    // value comes from the saved block and not from the context.
    std::memcpy(&saved, ctx->settings, sizeof saved);
    f.Set(SettingItem::dmCopies, 3);
    ItemRecord* record = StgFindItem(ctx, SettingItem::dmCopies);
    EXPECT_EQ(ApiReadSavedItem(ctx, record, &saved), 9);
    // The item must lie at the same distance from the start in both blocks, so the live address is
    // turned into an offset and added to the saved bytes.
    EXPECT_EQ(ApiSavedItemStorage(record, &saved),
              StgItemStorage(ctx, record) - ctx->settings->bytes + saved.bytes);
    // A saved block whose area offset points past its end gives nothing.
    StgWriteU16(saved.bytes + kArea1OffsetWord, 0xFFFF);
    EXPECT_EQ(ApiSavedItemStorage(record, &saved), nullptr);
    EXPECT_EQ(ApiReadSavedItem(ctx, record, &saved), 0);
}

TEST(ApiEnvironmentTest, TerminalUserAndQualityMacro) {
    zelp::test::EvaluatorFixture f;
    StgPutEnv(&f.ctx, EnvField::TSE, 1);
    EXPECT_TRUE(ApiIsTerminalServerSession(&f.ctx));
    EXPECT_TRUE(ApiIsRestrictedTerminalUser(&f.ctx));
    // The session is still a terminal session; being an administrator alone lifts the restriction.
    StgPutEnv(&f.ctx, EnvField::Admin, 1);
    EXPECT_FALSE(ApiIsRestrictedTerminalUser(&f.ctx));
    f.Set(SettingItem::zdmUseUserMacro, 1);
    f.Set(SettingItem::zdmUserPrintMacro, 160);
    EXPECT_TRUE(ApiIsCustomQualityMacro(&f.ctx));
    // The user macro switch stays on, so the macro number decides: 160 counts as custom quality
    // and 35 does not.
    f.Set(SettingItem::zdmUserPrintMacro, 35);
    EXPECT_FALSE(ApiIsCustomQualityMacro(&f.ctx));
}

using zelp::api_test::ApiTest;

TEST_F(ApiTest, ModelIniVersionAndFunctions) {
    // This has to come before WriteModelIni, as it checks the answer without an ini. A missing
    // version gives -1, whereas a missing key read as a number gives 0 below.
    EXPECT_EQ(ApiReadOfferedVersion(kPrinterAnsi), -1); // no model ini
    WriteModelIni("[ZUDAVAZ]\r\nZUDAVAZVer=12\r\nZUDAVAZFunc1=5\r\n");
    EXPECT_EQ(ApiReadOfferedVersion(kPrinterAnsi), 12);
    EXPECT_EQ(ApiReadModelIniInt(printer, u"ZUDAVAZ", u"ZUDAVAZFunc1"), 5);
    EXPECT_EQ(ApiReadModelIniInt(printer, u"ZUDAVAZ", u"Missing"), 0);
    EXPECT_TRUE(ApiIsApiFunction4Enabled(&printer));
    OpenContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ApiIsApiFunction1Enabled(ctx));
    EXPECT_FALSE(ApiIsApiFunction2Enabled(ctx));
    // The functions act as bits of ZUDAVAZFunc1: 5 is 4 + 1, so 1 and 4 are on and 2 is off.
    // Asking for 6, which is 4 + 2, succeeds because one shared bit is enough.
    EXPECT_TRUE(ApiIsApiFunctionEnabled(ctx, 6));
    WCHAR directory[MAX_PATH + 1] = {};
    ApiGetDriverDirectory(printer, directory, MAX_PATH + 1);
    EXPECT_EQ(machine.Host(directory) + "/", DriverDirectory() + "/");
    // The directory ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(directory[lstrlenW(directory) - 1], u'\\');
}

TEST_F(ApiTest, WritablePathsLeaveNothingBehind) {
    char full[MAX_PATH] = {};
    // A file in a folder that does not exist: the folder is made for the
    // test and removed again.
    EXPECT_TRUE(ApiFullPathName("C:\\Windows\\Temp\\newdir\\a.zst", full));
    EXPECT_STREQ(full, "C:\\Windows\\Temp\\newdir\\a.zst");
    EXPECT_FALSE(std::filesystem::exists(machine.Host(u"C:\\Windows\\Temp\\newdir")));
    // A folder two levels away from any that exists.
    EXPECT_FALSE(ApiFullPathName("C:\\Windows\\Temp\\one\\two\\a.zst", nullptr));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(u"C:\\Windows\\Temp\\one")));
    EXPECT_FALSE(ApiFullPathName(nullptr, full));
}

TEST_F(ApiTest, UsableBitmapAndOptionFiles) {
    // 54 bytes are the 14 of a bitmap file header and the 40 of the info header after it. Byte 14
    // is the low byte of the info header's size field, hence the 40 set there.
    std::string header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    header[14] = 40;
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\a.bmp"), header);
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\b.bmp"), std::string(54, '\0'));
    zelp::test::WriteHostFile(machine.Host(u"C:\\Windows\\Temp\\o.ZPO"), "x");
    // The second argument picks the kind of file: 2 tests a bitmap and 3 an option file. The same
    // a.bmp that passes here is refused below as kind 3, for its extension, and as kind 4.
    EXPECT_TRUE(ApiIsUsableFile(nullptr, 2, u"C:\\Windows\\Temp\\a.bmp"));
    EXPECT_FALSE(ApiIsUsableFile(nullptr, 2, u"C:\\Windows\\Temp\\b.bmp")); // header size not 40
    EXPECT_FALSE(ApiIsUsableFile(nullptr, 2, u"a.bmp"));                    // not absolute
    EXPECT_TRUE(ApiIsUsableFile(nullptr, 3, u"C:\\Windows\\Temp\\o.ZPO"));
    EXPECT_FALSE(ApiIsUsableFile(nullptr, 3, u"C:\\Windows\\Temp\\missing.zpo"));
    EXPECT_FALSE(ApiIsUsableFile(nullptr, 3, u"C:\\Windows\\Temp\\a.bmp"));
    EXPECT_FALSE(ApiIsUsableFile(nullptr, 4, u"C:\\Windows\\Temp\\a.bmp"));
}

} // namespace

namespace {

// Callback for the font enumeration: a return of 1 goes on to the next font and 0 stops. The
// caller passes the address of its string through lParam, and it stays empty when no face fits.
INT FirstTrueType(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    const std::u16string_view name = font->lfFaceName;
    if ((type & TRUETYPE_FONTTYPE) == 0 || name.empty() ||
        std::any_of(name.begin(), name.end(), [](char16_t c) { return c >= 0x80; })) {
        return 1; // a TrueType face with a plain ASCII name
    }
    *reinterpret_cast<std::u16string*>(lParam) = font->lfFaceName;
    return 0;
}

TEST(ApiFontTest, InstalledTrueTypeFaces) {
    std::u16string face;
    EnumFontFamiliesW(nullptr, nullptr, FirstTrueType, reinterpret_cast<LPARAM>(&face));
    if (face.empty()) {
        GTEST_SKIP() << "no TrueType font on this machine";
    }
    // Copying each 16-bit character into one byte is correct only because the callback takes names
    // made up of codes below 0x80.
    std::string ansi(face.begin(), face.end());
    EXPECT_TRUE(ApiIsFontInstalled(nullptr, ansi.c_str())) << ansi;
    // Windows puts @ before the name of a font's vertical form; a name written that way is not
    // accepted even though the plain face is installed.
    EXPECT_FALSE(ApiIsFontInstalled(nullptr, ("@" + ansi).c_str()));
    EXPECT_FALSE(ApiIsFontInstalled(nullptr, "No Such Face Anywhere"));
    EXPECT_FALSE(ApiIsFontInstalled(nullptr, nullptr));
}

} // namespace

} // namespace api_support_test
