// The job-start, page-start and page-end command text formatted from a small
// description: exact texts, the measure and fill passes agreeing, failing
// lists, the special items, and values that try to break out of their line.
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "context/context_open.h"
#include "graphics/gr_job_text.h"
#include "graphics/gr_special_items.h"
#include "platform/gdi/gdi_host.h"
#include "platform/kernel/errors.h"
#include "settings/neighbour_services.h"
#include "settings/text_convert.h"
#include "tests/graphics/graphics_fixture.h"
#include "uicommon/ui_strings.h"

#include <gtest/gtest.h>
#include <string>

namespace job_text_test {

namespace {

using Builder = LONG (*)(SettingContext*, DWORD, char*, DWORD*);

// Items the fixture's commands name.
constexpr SettingItem kUserCode = SettingItem::zdmUserCode;
constexpr SettingItem kCopies = SettingItem::dmCopies, kResolution = SettingItem::zdmDstResolutionW,
                      kDuplex = SettingItem::zdmFuncSelectDuplex,
                      kShiftDir = SettingItem::zdmShiftDir, kShiftX = SettingItem::zdmShiftMarginX,
                      kMarginOdd = SettingItem::zdmMarginOdd,
                      kChapter = SettingItem::zdmFuncSelectChapter,
                      kChapterTrayMax = SettingItem::wdmChapterTrayMax,
                      kChapterNum = SettingItem::wdmChapterNum,
                      kPageForm = SettingItem::zdmHFPageForm, kTrueType = SettingItem::zdmTTFont,
                      kDeviceFontNum = SettingItem::zdmDeviceFontNum,
                      kFontTableNum = SettingItem::zdmFontTableNum;

const char kItems[] =
    "*OpenUI *ZPD_zdmDstResolutionW: PickOne\n"
    "*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_300 300dpi: \"@PJL SET RESOLUTION=300<0D0A>\"\n"
    "*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_600 600dpi: \"@PJL SET RESOLUTION=600<0D0A>\"\n"
    "*ZPD_zdmDstResolutionW IDS_DSTRESOLUTIONW_1200 1200dpi: \"\"\n"
    "*DefaultZPD_zdmDstResolutionW: IDS_DSTRESOLUTIONW_600\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
    "*NumericValue: 0 \"3 1 1 999 1 10 10 3\"\n"
    "*OptionCommand: { \"@PJL SET COPIES=\" \"<0D0A>\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_zdmFuncSelectDuplex: Boolean\n"
    "*OptionCommand: { \"[\" \"]<0D0A>\" }\n"
    "*ZPD_zdmFuncSelectDuplex True: \"DUPLEX=ON\"\n"
    "*ZPD_zdmFuncSelectDuplex False: \"DUPLEX=OFF\"\n"
    "*DefaultZPD_zdmFuncSelectDuplex: False\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_VERSION_EDIT_USERCODE: String\n"
    "*StringValue: 8 ASCII\n"
    "*OptionCommand: { \"@PJL SET USERCODE = <22>\" \"<22> <0D0A>\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_PrintMethodTime: Numeric\n"
    "*NumericValue: 0 \"3 0 0 9 1 1 1 1\"\n"
    "*OptionCommand: { \"@PJL SET TIME = \" \" <0D0A>\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN_FACE: Numeric\n"
    "*NumericValue: 0 \"5 0 -9999 9999 1 1 1 1\"\n"
    "*OptionCommand: { \"M=\" \";\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_EDIT_MARGIN: Numeric\n"
    "*NumericValue: 0 \"5 0 -9999 9999 1 1 1 1\"\n"
    "*OptionCommand: { \"X=\" \";\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_DeviceName: String\n"
    "*StringValue: 31 ASCII\n"
    "*OptionCommand: { \"@PJL SET PRINTERNAME = \" \" <0D0A>\" }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IniFileName: String\n*StringValue: 15 ASCII\n"
    "*OptionCommand: { \"INI=\" \";\" }\n*CloseUI\n"
    "*OpenUI *ZPD_LogFileName: Numeric\n*NumericValue: 0 \"3 0 0 9 1 1 1 1\"\n"
    "*OptionCommand: { \"LOG=\" \";\" }\n*CloseUI\n"
    "*OpenUI *ZPD_DriverFileName: Numeric\n*NumericValue: 0 \"3 0 0 9 1 1 1 1\"\n"
    "*OptionCommand: { \"DLL=\" \";\" }\n*CloseUI\n"
    "*OpenUI *ZPD_DitherFileName: Numeric\n*NumericValue: 0 \"3 0 0 9 1 1 1 1\"\n"
    "*OptionCommand: { \"DIR=\" \";\" }\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_HF_CHOICE_PAGE_FORM: PickOne\n"
    "*OptionCommand: { \"FORM=\" \";\" }\n"
    "*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HFPAGEFORM_1 ALPHA: \"ALPHA\"\n"
    "*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HFPAGEFORM_2 NUMBER: \"NUMBER\"\n"
    "*ZPD_IDC_HF_CHOICE_PAGE_FORM IDS_HFPAGEFORM_0 NONE: \"NONE\"\n"
    "*DefaultZPD_IDC_HF_CHOICE_PAGE_FORM: IDS_HFPAGEFORM_2\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_CVRMARK_CHOICE_CHAPTER: Boolean\n"
    "*OptionCommand: { \"@PJL SET CHAPTER=\" \"<0D0A>\" }\n"
    "*ZPD_IDC_CVRMARK_CHOICE_CHAPTER True: \"ON\"\n"
    "*ZPD_IDC_CVRMARK_CHOICE_CHAPTER False: \"OFF\"\n"
    "*DefaultZPD_IDC_CVRMARK_CHOICE_CHAPTER: False\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_CHAPTER_CHOICE_TRAY: PickOne\n"
    "*ZPD_IDC_CHAPTER_CHOICE_TRAY IDC_CHAPTERTRAY_1 TRAY1: \"TRAY1\"\n"
    "*ZPD_IDC_CHAPTER_CHOICE_TRAY IDS_CHAPTERTRAY_2 TRAY2: \"TRAY2\"\n"
    "*DefaultZPD_IDC_CHAPTER_CHOICE_TRAY: IDC_CHAPTERTRAY_1\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_TTF_CHOICE_TTF: FontTbl\n"
    "*ZPD_IDC_TTF_CHOICE_TTF IDC_TTFONT_1 SUBSTITUTE: \"SUBST=ON<0D0A>\"\n"
    "*ZPD_IDC_TTF_CHOICE_TTF IDC_TTFONT_2 DOWNLOAD: \"SUBST=OFF<0D0A>\"\n"
    "*DefaultZPD_IDC_TTF_CHOICE_TTF: IDC_TTFONT_1\n"
    "*TTFS SUBSTITUTE IDC_TTFONT_1: IDList { {\"Arial\" \"Helvetica\"} }\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_MEDIATYPE: PickOne\n"
    "*OptionCommand: { \"MEDIA=\" \";\" }\n"
    "*ZPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_1 PLAIN: \"PLAIN\"\n"
    "*DefaultZPD_IDC_PRESET_CHOICE_MEDIATYPE: IDS_MEDIATYPE_1\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_BASIC_CHOICE_MEDIATYPE: Identity *ZPD_IDC_PRESET_CHOICE_MEDIATYPE\n"
    "*CloseUI\n"
    "*Judge 1=DuplexOn: (ZPD_zdmFuncSelectDuplex == 1)\n"
    "*CommandString 1: \"<1B>%%-12345X@PJL<0D0A>\"\n"
    "*CommandString 2: \"SIMPLEX<0D0A>\"\n"
    "*CommandString 3: \"@ZELP PAGE BEGIN<0D0A>\"\n"
    "*CommandString 4: \"@ZELP PAGE END<0D0A>\"\n"
    "*CommandString 5: \"\"\n";

class JobTextTest : public GraphicsTest {
  protected:
    void TearDown() override {
        Close();
        zelp::platform::GdiSetLocalTime(nullptr);
        GrSetChapterEntryReader(nullptr);
        GraphicsTest::TearDown();
    }

    // A context of the printer whose description is the fixture with the
    // command groups given.
    bool Load(const std::string& groups) {
        Close();
        image = zelp::test::LoadDescriptionImage(std::string(kItems) + groups);
        if (image == nullptr) {
            return false;
        }
        ctx = StgOpenContextLoadMode(printer, printer, nullptr, kLoadSettings, kKindGeneral);
        if (ctx == nullptr) {
            return false;
        }
        saved = ctx->description;
        ctx->description = static_cast<const DescImage*>(image);
        return true;
    }
    bool LoadJob(const std::string& body) {
        return Load("*CommandGroup: JobStart {\n" + body + "\n}\n");
    }
    void Close() {
        if (ctx != nullptr) {
            ctx->description = saved;
            StgFreeContext(ctx, kCloseFreeNow);
            ctx = nullptr;
        }
        DscFreeMemory(image);
        image = nullptr;
    }

    // Measure, then fill with the measured length, as the packet writer
    // does; checks that the two agree.  "<failed>" when the list failed.
    std::string Text(Builder builder = GrBuildJobHeaderText, LONG* measureResult = nullptr) {
        DWORD length = 0xFFFF;
        const LONG measured = builder(ctx, 0, nullptr, &length);
        if (measureResult != nullptr) {
            *measureResult = measured;
        }
        if (measured < 0) {
            EXPECT_EQ(length, 0u);
            return "<failed>";
        }
        std::string buffer(length + 1, '\x7E');
        DWORD filled = 0;
        if (length != 0) {
            EXPECT_GE(builder(ctx, length, buffer.data(), &filled), 0);
            EXPECT_EQ(filled, length);
            EXPECT_EQ(buffer[length], '\0');
        }
        return buffer.substr(0, length);
    }

    void SetText(SettingItem id, const char* text) {
        ItemRecord* r = StgFindItem(ctx, id);
        ASSERT_NE(r, nullptr);
        std::string value(StgDescriptorSize(StgItemDescriptor(r)), '\0');
        std::memcpy(value.data(), text, std::min(value.size() - 1, std::strlen(text)));
        StgWriteRaw(ctx, r, reinterpret_cast<LONG_PTR>(value.data()));
    }

    static std::string Ansi(const WCHAR* text) {
        char out[600] = {};
        StgWideToAnsi(out, text, sizeof out);
        return out;
    }

    void* image = nullptr;
    const DescImage* saved = nullptr;
    SettingContext* ctx = nullptr;
};

TEST_F(JobTextTest, FixtureListsGiveTheirExactTexts) {
    ASSERT_TRUE(Load("*CommandGroup: JobStart {\n"
                     "    Type: StringType 1\n"
                     "    Type: GroupType ZPD_zdmDstResolutionW\n"
                     "    Type: GroupType ZPD_IDC_PRESET_EDIT_COPIES\n"
                     "    Command: DuplexOn {\n"
                     "        Type: GroupType ZPD_zdmFuncSelectDuplex\n"
                     "    } Else {\n"
                     "        Type: StringType 2\n"
                     "    }\n"
                     "    Type: GroupType ZPD_IDC_VERSION_EDIT_USERCODE\n"
                     "}\n"
                     "*CommandGroup: PageStart { Type: StringType 3 }\n"
                     "*CommandGroup: PageEnd {\n"
                     "    Command: DuplexOn { Type: StringType 4 Type: StringType 4 }\n"
                     "    Type: StringType 5\n"
                     "}\n"));
    StgSetItem(ctx, kCopies, 7);
    SetText(kUserCode, "1234");
    EXPECT_EQ(Text(), "\x1B%-12345X@PJL\r\n"
                      "@PJL SET RESOLUTION=600\r\n"
                      "@PJL SET COPIES=23\r\n" // 7 x 10 / 3
                      "SIMPLEX\r\n"
                      "@PJL SET USERCODE = \"1234\" \r\n");
    EXPECT_EQ(Text(GrBuildPageHeaderText), "@ZELP PAGE BEGIN\r\n");
    EXPECT_EQ(Text(GrBuildPageTrailerText), "");

    StgSetItem(ctx, kDuplex, 1);
    StgSetItem(ctx, kResolution, 300);
    SetText(kUserCode, "");
    EXPECT_EQ(Text(), "\x1B%-12345X@PJL\r\n"
                      "@PJL SET RESOLUTION=300\r\n"
                      "@PJL SET COPIES=23\r\n"
                      "[DUPLEX=ON]\r\n");
    EXPECT_EQ(Text(GrBuildPageTrailerText), "@ZELP PAGE END\r\n@ZELP PAGE END\r\n");
}

TEST_F(JobTextTest, ResultsOfMeasureAndFill) {
    // Literals only: 1 when measured with text, 0 when filled; an empty list 0.
    ASSERT_TRUE(LoadJob("Type: StringType 3 Type: StringType 5"));
    LONG measured = 0;
    EXPECT_EQ(Text(GrBuildJobHeaderText, &measured), "@ZELP PAGE BEGIN\r\n");
    EXPECT_EQ(measured, 1);
    char buffer[64];
    DWORD length = 0;
    EXPECT_EQ(GrBuildJobHeaderText(ctx, 18, buffer, &length), 0);
    EXPECT_EQ(length, 18u);
    EXPECT_EQ(GrBuildPageHeaderText(ctx, 0, nullptr, &length), 0); // no such list
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(LoadJob("Type: StringType 5"));
    EXPECT_EQ(Text(GrBuildJobHeaderText, &measured), "");
    EXPECT_EQ(measured, 0);
}

TEST_F(JobTextTest, AFillThatWouldOverrunItsLengthFailsTheList) {
    ASSERT_TRUE(LoadJob("Type: StringType 1 Type: StringType 3"));
    DWORD length = 0;
    ASSERT_EQ(GrBuildJobHeaderText(ctx, 0, nullptr, &length), 1);
    std::string buffer(length + 8, '\x7E');
    DWORD filled = 99;
    EXPECT_EQ(GrBuildJobHeaderText(ctx, length - 1, buffer.data(), &filled), -1);
    EXPECT_EQ(filled, 0u);
    EXPECT_EQ(buffer[length], '\x7E'); // nothing beyond the given length
}

TEST_F(JobTextTest, AnEntryWithoutANodeNeverReachesTheList) {
    // A setting the description has no node for: the compiler refuses the
    // entry, so the list is written without it.
    ASSERT_TRUE(LoadJob("Type: StringType 1 Type: GroupType ZPD_IDC_EDIT_CHOICE_DUPLEX"));
    EXPECT_EQ(Text(), "\x1B%-12345X@PJL\r\n");
}

TEST_F(JobTextTest, ValuesCannotBreakOutOfTheirLine) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_VERSION_EDIT_USERCODE"));
    SetText(kUserCode, "a\r\n@P\"b\x7F");
    EXPECT_EQ(Text(), "@PJL SET USERCODE = \"a@P'b\" \r\n");
}

TEST_F(JobTextTest, NumericAndSelectEdges) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_zdmDstResolutionW"));
    StgSetItem(ctx, kResolution, 1200); // an option without command text
    EXPECT_EQ(Text(), "");

    // A negative number stays negative through its scale (7 x 10 / 3).
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_PRESET_EDIT_COPIES"));
    StgSetItem(ctx, kCopies, -7);
    EXPECT_EQ(Text(), "@PJL SET COPIES=-23\r\n");
    // A NumericValue whose divisor is 0 has nothing to scale by: no line.
    ASSERT_TRUE(Load("*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX: Numeric\n"
                     "*NumericValue: 0 \"3 0 0 9 1 1 1 0\"\n"
                     "*OptionCommand: { \"D=\" \";\" }\n*CloseUI\n"
                     "*CommandGroup: JobStart { Type: GroupType ZPD_IDC_EDIT_CHOICE_DUPLEX }\n"));
    EXPECT_EQ(Text(), "");
}

TEST_F(JobTextTest, DeviceFontAndSubstitutionLines) {
    ASSERT_TRUE(LoadJob("Type: FontType Type: GroupType ZPD_IDC_TTF_CHOICE_TTF"));
    auto* fonts = static_cast<DeviceFontRecord*>(StgAllocZeroed(3 * sizeof(DeviceFontRecord)));
    auto* table =
        static_cast<FontSubstitutionRecord*>(StgAllocZeroed(2 * sizeof(FontSubstitutionRecord)));
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(table, nullptr);
    auto put = [](WCHAR* out, const char16_t* text) {
        for (int i = 0; i < 32 && text[i] != 0; ++i) {
            out[i] = text[i];
        }
    };
    fonts[0].fontId = 5;
    put(fonts[0].name, u"Courier");
    fonts[1].fontId = 0x1FFFF; // an empty record
    fonts[2].fontId = 12;
    put(fonts[2].name, u"Gothic\"\r\n");
    put(table[0].trueTypeFace, u"Arial");
    put(table[0].deviceFont, u"Helvetica");
    // A name of all 32 characters is cut to fit its 32 bytes.
    put(table[1].trueTypeFace, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    put(table[1].deviceFont, u"Times");
    StgSetItem(ctx, kDeviceFontNum, 3);
    StgSetItem(ctx, kDeviceFontItem, reinterpret_cast<LONG_PTR>(fonts));
    StgSetItem(ctx, kFontTableNum, 2);
    StgSetItem(ctx, kFontTableItem, reinterpret_cast<LONG_PTR>(table));
    StgSetItemOption(ctx, kTrueType, 2284);
    EXPECT_EQ(Text(), "@PJL SET DEVFONTID = \"5+Courier/12+Gothic'\" \r\n"
                      "SUBST=ON\r\n"
                      "@PJL SET SUBFONTTABLE = \"Arial+Helvetica/"
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234+Times\" \r\n");
    // The download option has no substitution table: no SUBFONTTABLE line.
    StgSetItemOption(ctx, kTrueType, 2285);
    fonts[0].fontId = 0xFFFF;
    fonts[2].fontId = 0xFFFF;
    EXPECT_EQ(Text(), "@PJL SET DEVFONTID = \" \r\nSUBST=OFF\r\n");
    StgSetItem(ctx, kDeviceFontNum, 0);
    EXPECT_EQ(Text(), "SUBST=OFF\r\n");
    StgSetItem(ctx, kDeviceFontItem, 0);
    StgSetItem(ctx, kFontTableItem, 0);
    StgFreeItemBlock(ctx, fonts);
    StgFreeItemBlock(ctx, table);
}

TEST_F(JobTextTest, AnIdentityNodeStandsForAMissingVariant) {
    // Variant 3 of the basic media choice does not exist; its Identity node
    // (which shows the preset list) is taken, with no option text of its own.
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_BASIC_CHOICE_MEDIATYPE 3"));
    EXPECT_NE(Text(), "<failed>");
    // Without an Identity node a missing variant is refused by the compiler
    // and writes nothing.
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_PRESET_CHOICE_MEDIATYPE 3"));
    EXPECT_EQ(Text(), "");
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_PRESET_CHOICE_MEDIATYPE"));
    EXPECT_EQ(Text(), "MEDIA=PLAIN;");
}

TEST_F(JobTextTest, DateAndTimeFromTheClock) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_PrintMethodTime"));
    ENG_TIME_FIELDS t{2026, 3, 7, 9, 5, 2, 0, 6};
    zelp::platform::GdiSetLocalTime(&t);
    EXPECT_EQ(Text(), "@PJL SET DATE = \"2026/03/07\" \r\n@PJL SET TIME = \"09:05:02\" \r\n");
}

TEST_F(JobTextTest, OnePacketReadsTheClockOnce) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_PrintMethodTime"));
    ENG_TIME_FIELDS before{2026, 12, 31, 23, 59, 59, 0, 4};
    zelp::platform::GdiSetLocalTime(&before);
    DWORD length = 0;
    ASSERT_EQ(GrBuildJobHeaderText(ctx, 0, nullptr, &length), 1);
    ENG_TIME_FIELDS after{2027, 1, 1, 0, 0, 0, 0, 5};
    zelp::platform::GdiSetLocalTime(&after);
    std::string buffer(length + 1, '\0');
    ASSERT_EQ(GrBuildJobHeaderText(ctx, length, buffer.data(), &length), 0);
    EXPECT_EQ(buffer.substr(0, length),
              "@PJL SET DATE = \"2026/12/31\" \r\n@PJL SET TIME = \"23:59:59\" \r\n");
}

TEST_F(JobTextTest, MarginsInDeviceDots) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_EDIT_EDIT_MARGIN_FACE "
                        "Type: GroupType ZPD_IDC_EDIT_EDIT_MARGIN"));
    struct Case {
        LONG resolution, odd, shift, dir;
        const char* text;
    } cases[] = {
        {600, 1200, 1200, 1, "M=600;X=600;"},
        {600, 1200, 1200, 2, "M=600;X=-600;"},
        {1200, 120, -240, 3, "M=120;X=-240;"},
        {300, 1200, 1200, 4, "M=300;X=-300;"},
    };
    for (const Case& c : cases) {
        StgSetItem(ctx, kResolution, c.resolution);
        StgSetItem(ctx, kMarginOdd, c.odd);
        StgSetItem(ctx, kShiftX, c.shift);
        StgSetItem(ctx, kShiftDir, c.dir);
        EXPECT_EQ(Text(), c.text) << c.resolution << " dir " << c.dir;
    }
}

TEST_F(JobTextTest, NamesAndPaths) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_DeviceName"));
    EXPECT_EQ(Text(), "@PJL SET ZELPDRIVERNAME = \"ZELP Office 2070\" \r\n"
                      "@PJL SET PRINTERNAME = \"ZELP Sample 186\" \r\n");

    std::u16string log = u"zelpgr.log";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"), REG_SZ,
                              reinterpret_cast<LPBYTE>(log.data()),
                              static_cast<DWORD>((log.size() + 1) * 2)),
              ERROR_SUCCESS);
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IniFileName Type: GroupType ZPD_LogFileName "
                        "Type: GroupType ZPD_DriverFileName Type: GroupType ZPD_DitherFileName"));
    const std::string ini = Ansi(CfgGetDriverIniPath(ctx));
    const std::string dir = Ansi(CfgGetDriverDirectory(ctx));
    ASSERT_FALSE(ini.empty());
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(Text(), "INI=" + ini + ";LOG=zelpgr.log;DLL=zelpgr.DLL;DIR=" + dir + ";");

    log = u"abc";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"), REG_SZ,
                              reinterpret_cast<LPBYTE>(log.data()),
                              static_cast<DWORD>((log.size() + 1) * 2)),
              ERROR_SUCCESS);
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_LogFileName Type: GroupType ZPD_DriverFileName"));
    EXPECT_EQ(Text(), "LOG=abc;DLL=abc;");
    DeletePrinterDataW(printer, const_cast<LPWSTR>(u"LogFileName"));
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_LogFileName Type: GroupType ZPD_DriverFileName"));
    EXPECT_EQ(Text(), "");
}

TEST_F(JobTextTest, PageNumberStyles) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_HF_CHOICE_PAGE_FORM"));
    WCHAR localised[261] = {};
    UiLoadString(ctx, TextIdFromNumber(15000), localised, 260, FALSE);
    char expected[600] = {};
    GrCopyWideText(expected, 261, localised);
    // Option 731's own text is "ALPHA", yet the page form's special kind
    // decides: the line carries the localised style name.
    StgSetItemOption(ctx, kPageForm, 731);
    ASSERT_STRNE(expected, "ALPHA");
    EXPECT_EQ(Text(), std::string("FORM=") + expected + ";");
    StgSetItemOption(ctx, kPageForm, 732);
    EXPECT_EQ(Text(), "FORM=NUMBER;");
    StgSetItemOption(ctx, kPageForm, 734);
    EXPECT_EQ(Text(), "FORM=NONE;");
}

const ChapterEntry* TwoChapters(SettingContext*, INT index) {
    static const ChapterEntry kPlan[] = {{1, 2, 0, 1, {}}, {5, 2, 0, 0, {}}};
    return index >= 0 && index < 2 ? &kPlan[index] : nullptr;
}

const ChapterEntry* MixedChapters(SettingContext*, INT index) {
    static const ChapterEntry kPlan[] = {
        {1, 1, 3, 0, {u'3', u'-', u'9'}},
        {4, 2, 3, 2, {u' ', u'7'}},
        {6, 2, 1, 0, {}},
        {8, 5, 0, 0, {}}, // a third tray, beyond the plan's limit of two
    };
    return index >= 0 && index < 4 ? &kPlan[index] : nullptr;
}

TEST_F(JobTextTest, ChapterLines) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_CVRMARK_CHOICE_CHAPTER"));
    GrSetChapterEntryReader(TwoChapters);
    StgSetItem(ctx, kChapterNum, 2);
    StgSetItem(ctx, kChapterTrayMax, 2);
    StgSetItem(ctx, kDuplex, 1);
    StgSetItem(ctx, kChapter, 0);
    EXPECT_EQ(Text(), "@PJL SET CHAPTER=OFF\r\n");
    StgSetItem(ctx, kChapter, 1);
    EXPECT_EQ(Text(), "@PJL SET CHAPTER=ON\r\n"
                      "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 \r\n"
                      "@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
                      "@PJL SET CHAPTERPAGENUMBER1 = 1 \r\n"
                      "@PJL SET CHAPTERPAGE1 = COPY \r\n"
                      "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
                      "@PJL SET CHAPTERPAGENUMBER2 = 5 \r\n"
                      "@PJL SET CHAPTERPAGE2 = BLANK \r\n"
                      "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY1 \r\n");

    GrSetChapterEntryReader(MixedChapters);
    StgSetItem(ctx, kChapterNum, 4);
    StgSetItem(ctx, kDuplex, 0);
    EXPECT_EQ(Text(), "@PJL SET CHAPTER=ON\r\n"
                      "@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n"
                      "@PJL SET CHAPTERPRINTDUPLEX1 = OFF \r\n"
                      "@PJL SET CHAPTERPRINTTRAY2 = TRAY2 \r\n"
                      "@PJL SET CHAPTERPRINTDUPLEX2 = ON \r\n"
                      "@PJL SET CHAPTERPAGESTART1 = 3 \r\n"
                      "@PJL SET CHAPTERPAGEEND1 = 9 \r\n"
                      "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
                      "@PJL SET CHAPTERPAGESTART2 = 7 \r\n"
                      "@PJL SET CHAPTERPAGEEND2 = 7 \r\n"
                      "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY2 \r\n"
                      "@PJL SET CHAPTERPAGENUMBER3 = 6 \r\n"
                      "@PJL SET CHAPTERPAGE3 = BREAK \r\n"
                      "@PJL SET CHAPTERPAGENUMBER4 = 8 \r\n"
                      "@PJL SET CHAPTERPAGE4 = BLANK \r\n"
                      "@PJL SET CHAPTERPAGETRAY4 = CHAPTERPRINTTRAY3 \r\n");
}

// One chapter of a tray, inserted before page 2 and printed as the case asks.
ChapterEntry oneChapter{2, 2, 0, 0, {}};
const ChapterEntry* OneChapter(SettingContext*, INT index) {
    return index == 0 ? &oneChapter : nullptr;
}

TEST_F(JobTextTest, AChaptersTrayIsToldTwoSidedWhenItsSheetsPrintOnBothSides) {
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_CVRMARK_CHOICE_CHAPTER"));
    GrSetChapterEntryReader(OneChapter);
    StgSetItem(ctx, kChapterNum, 1);
    StgSetItem(ctx, kChapterTrayMax, 2);
    StgSetItem(ctx, kChapter, 1);
    // A blank sheet, a sheet printed (on the sides the document is printed
    // on) and a sheet printed on both sides, in a one- and a two-sided job.
    struct Case {
        BYTE print;
        LONG_PTR duplex;
        const char* sheet;
        const char* twoSided;
    };
    const Case kCases[] = {
        {0, 0, "BLANK", "OFF"}, {0, 1, "BLANK", "OFF"}, {1, 0, "COPY", "OFF"},
        {1, 1, "COPY", "ON"},   {2, 0, "COPY", "ON"},   {2, 1, "COPY", "ON"},
    };
    for (const Case& c : kCases) {
        oneChapter.print = c.print;
        StgSetItem(ctx, kDuplex, c.duplex);
        EXPECT_EQ(Text(), std::string("@PJL SET CHAPTER=ON\r\n"
                                      "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 \r\n"
                                      "@PJL SET CHAPTERPRINTDUPLEX1 = ") +
                              c.twoSided +
                              " \r\n"
                              "@PJL SET CHAPTERPAGENUMBER1 = 2 \r\n"
                              "@PJL SET CHAPTERPAGE1 = " +
                              c.sheet +
                              " \r\n"
                              "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n")
            << "print " << int(c.print) << ", duplex " << c.duplex;
    }
}

TEST_F(JobTextTest, SpecialItemsIgnoreTheirFormatter) {
    // The chapter switch with no chapter entries: its own line alone, none
    // of the entry lines its special kind adds.
    ASSERT_TRUE(LoadJob("Type: GroupType ZPD_IDC_CVRMARK_CHOICE_CHAPTER"));
    StgSetItem(ctx, kChapter, 1);
    StgSetItem(ctx, kChapterNum, 0);
    EXPECT_EQ(Text(), "@PJL SET CHAPTER=ON\r\n");
}

} // namespace

} // namespace job_text_test
