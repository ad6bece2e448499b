// Admission of listed settings files: the condition expressions evaluated
// against a small description, the disable section, the watermark refusal,
// the quality list entries and the import of a work copy.
#include "config/cfg_paths.h"
#include "description/evaluator_stack.h"
#include "tests/config/settings_file_fixture.h"
#include "tests/description/evaluator_fixture.h"

#include <gtest/gtest.h>

namespace zelp::test {
namespace settings_file_rules_test {
namespace {

// Option terms P, Q and R hold while items 705, 706 and 708 are 1.
const char* kConditionDescription = R"(*FileVersion: 1.0
*OpenUI *ZPD_ConditionOption: PickOne
*ZPD_ConditionOption ZDMWORKSTACK_PASSTHROUGH PT: "PT"
*ZPD_ConditionOption ZDMWORKSTACK_WORKSTACK WS: "WS"
*ZPD_ConditionOption ZDMWORKSTACK_WSPASS WP: "WP"
*DefaultZPD_ConditionOption: ZDMWORKSTACK_PASSTHROUGH
*CloseUI
*Judge 1=P: (ZPD_zdmMGInstalled == 1)
*Judge 2=Q: (ZPD_zdmCallSrc == 1)
*Judge 3=R: (ZPD_zdmBatchInst == 1)
*Item 1=Rules: { {ZDMWORKSTACK_PASSTHROUGH P NULL NULL} {ZDMWORKSTACK_WORKSTACK Q NULL NULL}
    {ZDMWORKSTACK_WSPASS R NULL NULL} }
*Exclusive: { {ZPD_ConditionOption NULL NULL Rules NULL NULL NULL NULL} }
)";

// Adds a loaded description and an evaluation stack to the settings-file context, which the
// condition expressions need to look up option names and work out their terms.
class SettingsFileRulesTest : public SettingsFileTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because the lines below store into the context. The image is
        // checked before the context points at it, and the stack is allocated with the description
        // already in place.
        SettingsFileTest::SetUp();
        image = LoadDescriptionImage(kConditionDescription);
        ASSERT_NE(image, nullptr);
        ctx->description = static_cast<const DescImage*>(image);
        DscAllocEvalStack(ctx);
    }
    void TearDown() override {
        // Undoes the set-up in reverse. The context's pointer is cleared before the image is
        // freed, so the base tear-down does not meet a dangling description.
        DscFreeEvalStack(ctx);
        ctx->description = nullptr;
        DscFreeMemory(image);
        SettingsFileTest::TearDown();
    }
    // Sets the three items that the Judge lines compare with 1, so each argument switches one
    // option on or off for the next evaluation.
    void Terms(int p, int q, int r) {
        Set(SettingItem::ZPD_zdmMGInstalled, p);
        Set(SettingItem::ZPD_zdmCallSrc, q);
        Set(SettingItem::ZPD_zdmBatchInst, r);
    }
    // Writes the lines under a [condition] header and evaluates that file. An empty string leaves
    // a section without keys, which admits the file.
    BOOL Admits(const std::string& condition) {
        Plant(kFile, "[condition]\r\n" + condition);
        return CfgEvalFileConditions(kFile, ctx);
    }
    // Owns the loaded description; ctx->description only borrows it. A test may therefore clear
    // the context's pointer and TearDown still frees the image.
    void* image = nullptr;
};

// Option names as a condition line spells them. The Rules item of the description ties them, in
// this order, to the terms P, Q and R.
constexpr const char* P = "ZDMWORKSTACK_PASSTHROUGH";
constexpr const char* Q = "ZDMWORKSTACK_WORKSTACK";
constexpr const char* R = "ZDMWORKSTACK_WSPASS";

std::string Line(const std::string& key, const std::string& value) {
    return key + "=" + value + "\r\n";
}

// Lines that share the first number are alternatives, and groups with different first numbers must
// hold together: with only p on, 0_0=p and 1_0=q refuse the file. Within a line "|" binds tighter
// than "&", the reverse of C. "p & q | r" with 0,1,1 is p & (q | r) and refuses, and "p | q & r"
// with 1,1,0 is (p | q) & r and refuses too. An unknown name refuses the file even when negated.
TEST_F(SettingsFileRulesTest, ConditionExpressionTable) {
    const std::string p = P, q = Q, r = R;
    struct Case {
        std::string condition;
        int p, q, r;
        BOOL admitted;
    } cases[] = {
        {"", 0, 0, 0, TRUE},
        {Line("ConditionOption0_0", p), 1, 0, 0, TRUE},
        {Line("ConditionOption0_0", p), 0, 0, 0, FALSE},
        {Line("ConditionOption0_0", "!" + p), 0, 0, 0, TRUE},
        {Line("ConditionOption0_0", "!" + p), 1, 0, 0, FALSE},
        {Line("ConditionOption0_0", p) + Line("ConditionOption0_1", q), 0, 1, 0, TRUE},
        {Line("ConditionOption0_0", p) + Line("ConditionOption0_1", q), 0, 0, 0, FALSE},
        {Line("ConditionOption0_0", p) + Line("ConditionOption1_0", q), 1, 0, 0, FALSE},
        {Line("ConditionOption0_0", p) + Line("ConditionOption1_0", q), 1, 1, 0, TRUE},
        {Line("ConditionOption2_1", p), 0, 0, 0, TRUE}, // no line 0: not evaluated
        {Line("ConditionOption0_0", p + " & " + q + " | " + r), 0, 1, 1, FALSE},
        {Line("ConditionOption0_0", p + " | " + q + " & " + r), 1, 0, 1, TRUE},
        {Line("ConditionOption0_0", p + " | " + q + " & " + r), 1, 1, 0, FALSE},
        {Line("ConditionOption0_0", p + "&" + q), 1, 1, 0, TRUE},
        {Line("ConditionOption0_0", p + " " + q), 0, 1, 0, TRUE}, // no connector: or
        {Line("ConditionOption0_0", "NOT_A_CONSTANT"), 1, 1, 1, FALSE},
        {Line("ConditionOption0_0", "!NOT_A_CONSTANT"), 1, 1, 1, FALSE},
        {Line("ConditionOption0_0", p + " && " + q), 1, 0, 0, TRUE}, // the line ends at "&&"
    };
    for (const Case& c : cases) {
        Terms(c.p, c.q, c.r);
        EXPECT_EQ(Admits(c.condition), c.admitted) << c.condition << " with " << c.p << c.q << c.r;
    }
}

// The same line with p off is refused in the table above, so it is the missing description alone
// that admits the file here.
TEST_F(SettingsFileRulesTest, WithoutTheConditionNodeEveryFileIsAdmitted) {
    ctx->description = nullptr;
    Terms(0, 0, 0);
    EXPECT_TRUE(Admits(Line("ConditionOption0_0", P)));
}

// The count covers leading blanks, the "!", the name, the blanks after it and at most one
// connector, so a caller can go on from there. "  !A|B" consumes 2 + 1 + 1 + 1 = 5. In "A||B" only
// the first bar is taken, which leaves the next token to start at a connector. A "!" followed by a
// blank gives an empty name.
TEST(SettingsFileTokenTest, Tokeniser) {
    struct Case {
        const char* text;
        const char* name;
        INT negate, isAnd;
        DWORD consumed;
    } cases[] = {
        {"A & B", "A", 0, 1, 3}, {"  !A|B", "A", 1, 0, 5}, {"A B", "A", 0, 0, 2},
        {"! A", "", 1, 0, 2},    {"", "", 0, 0, 0},        {"\tname\t&", "name", 0, 1, 7},
        {"A||B", "A", 0, 0, 2},
    };
    for (const Case& c : cases) {
        // The outputs start with values no row expects, so a result that was left unwritten shows
        // up as a failure.
        char name[16] = "x";
        INT negate = 9;
        INT isAnd = 9;
        EXPECT_EQ(CfgNextConditionToken(c.text, name, sizeof name, &negate, &isAnd), c.consumed)
            << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(negate, c.negate) << c.text;
        EXPECT_EQ(isAnd, c.isAnd) << c.text;
    }
    // A name longer than the buffer is cut to three characters and a terminator, without an error.
    char small[4];
    INT n = 0, a = 0;
    CfgNextConditionToken("LONGNAME", small, sizeof small, &n, &a);
    EXPECT_STREQ(small, "LON");
}

// A file is disabled only by the entry under this driver's own name; entries for other drivers and
// a missing file leave it enabled. The watermark check needs both the file's
// zdmFuncSelectWaterMark=1 and the tint block item at 1 before it refuses.
TEST_F(SettingsFileRulesTest, DisableSectionAndWatermarkRefusal) {
    Plant(kFile, std::string("[disable]\r\n") + kDriver + "=1\r\nOther Driver=0\r\n");
    EXPECT_FALSE(CfgIsFileEnabledForDriver(kFile, ctx));
    Plant(kFile, "[disable]\r\nOther Driver=1\r\n");
    EXPECT_TRUE(CfgIsFileEnabledForDriver(kFile, ctx));
    EXPECT_TRUE(CfgIsFileEnabledForDriver(u"C:\\_zelp\\missing.zst", ctx));

    // A .zsr file is looked up in the section named after the printer, while the .zsd file further
    // down uses the language section.
    const char16_t* zsr = u"C:\\_zelp\\a.zsr";
    Plant(zsr, "[Office]\r\nzdmFuncSelectWaterMark=1\r\n");
    EXPECT_TRUE(CfgIsFileAllowedByStamp(zsr, ctx)); // tint block off
    Set(SettingItem::zdmFunc2SelectTintBlockUI, 1);
    EXPECT_FALSE(CfgIsFileAllowedByStamp(zsr, ctx));
    Plant(zsr, "[Office]\r\nzdmFuncSelectWaterMark=0\r\n");
    EXPECT_TRUE(CfgIsFileAllowedByStamp(zsr, ctx));
    const char16_t* zsd = u"C:\\_zelp\\a.zsd";
    Plant(zsd, "[" + Language() + "]\r\nzdmFuncSelectWaterMark=1\r\n");
    EXPECT_FALSE(CfgIsFileAllowedByStamp(zsd, ctx));
    Plant(kFile, "");
    EXPECT_FALSE(CfgIsFileAllowedByStamp(kFile, ctx)); // any other extension
    // The lower-case name was admitted just above, so the refusal comes from the extension test,
    // which is case-sensitive.
    EXPECT_FALSE(CfgIsFileAllowedByStamp(u"C:\\_zelp\\a.ZSR", ctx));
}

TEST_F(SettingsFileRulesTest, QualityListEntries) {
    // The count must be reset first: the added files take the next free number, so the two entries
    // become 0 and 1 and the count ends at 2.
    ASSERT_TRUE(CfgResetQualityCount(ctx));
    CfgAddQualityFile(nullptr, u"C:\\q\\one.zsq", nullptr, 0, ctx);
    CfgAddQualityFile(nullptr, u"C:\\q\\two.zsq", u"Fine", 0, ctx);
    EXPECT_EQ(IniValue(u"Office", u"QualityCount", kDriverIni), u"2");
    EXPECT_EQ(IniValue(u"Office", u"QualityList0", kDriverIni), u"C:\\q\\one.zsq");
    // An entry added without a name is stored as "NoName", so its name key exists as well.
    EXPECT_EQ(IniValue(u"Office", u"QualityList0Name", kDriverIni), u"NoName");
    EXPECT_EQ(IniValue(u"Office", u"QualityList1Name", kDriverIni), u"Fine");
    WCHAR key[40];
    // The last argument chooses the key: 1 appends "Name" to the numbered list key.
    EXPECT_EQ(std::u16string(CfgFormatQualityListKey(key, 12, 1)), u"QualityList12Name");

    Plant(kFile, "[s]\r\nqualityname=Photo\r\n");
    WCHAR name[MAX_PATH] = {};
    CfgReadQualityName(kFile, u"s", name);
    EXPECT_EQ(std::u16string(name), u"Photo");
    Plant(kFile, "[Office]\r\nZstVersion=322\r\n");
    EXPECT_TRUE(CfgHasZstVersion(kFile, ctx));
    // The version counts only in the printer's own section, so the same line under [Other] is not
    // found.
    Plant(kFile, "[Other]\r\nZstVersion=322\r\n");
    EXPECT_FALSE(CfgHasZstVersion(kFile, ctx));
}

// The language section of the source becomes the [Office] section of the target. The planted
// target starts with a condition and an old key so that the test can tell a rebuild from a merge:
// both are gone afterwards, while the source's [disable] section is carried over.
TEST_F(SettingsFileRulesTest, ImportRebuildsTheWorkCopy) {
    const char16_t* source = u"C:\\lists\\Fine.zsd";
    Plant(source, "[" + Language() + "]\r\nzdmWmID=7\r\nReadonly=1\r\n[disable]\r\nX=1\r\n");
    const char16_t* target = u"C:\\_zelp\\Fine.zsr";
    Plant(target, "[condition]\r\nConditionOption0_0=A\r\n[Office]\r\nold=1\r\n");
    // A value different from the file's 7 shows that the target is filled from the source and not
    // from the context.
    Set(SettingItem::zdmWmID, 2);
    CfgImportRuleSettingsFile(target, source, kCfgSfPreset, ctx);
    EXPECT_EQ(Get(SettingItem::zdmWmID), 2); // the context is as before
    EXPECT_EQ(IniValue(u"Office", u"zdmWmID", target), u"7");
    EXPECT_EQ(IniValue(u"Office", u"ZstVersion", target), u"322");
    EXPECT_EQ(IniValue(u"Office", u"Readonly", target), u"1");
    EXPECT_EQ(IniValue(u"Office", u"old", target), u"<missing>");
    EXPECT_EQ(IniValue(u"Office", u"dmOrientation", target), u"<missing>"); // preset items only
    EXPECT_EQ(IniValue(u"disable", u"X", target), u"1");
    EXPECT_EQ(IniValue(u"condition", u"ConditionOption0_0", target), u"<missing>");
}

} // namespace
} // namespace settings_file_rules_test
} // namespace zelp::test
