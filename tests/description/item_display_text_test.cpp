#include "description/item_display_text.h"
#include "settings/item_access.h"
#include "settings/predicates_model.h"
#include "settings/units.h"
#include "tests/settings/predicates_fixture.h"

#include <string>

namespace item_display_text_test {

namespace {

constexpr Symbol kSymbolSrcPaperLength = Symbol::ZPD_SrcPaperLength; // item 40
constexpr Symbol kSymbolStampKind = Symbol::ZPD_StampKind;           // item 117
constexpr Symbol kSymbolStampId = Symbol::ZPD_WmID;                  // item 118
constexpr Symbol kSymbolOther = Symbol::ZPD_Other;                   // item 10274
constexpr Symbol kSymbolWithoutItem = Symbol::ZPD_ConvertDevmode;

WORD gNodeType = 0;
WORD gUnitLabel = 0;

const ItemNode* FakeNode(SettingContext*, Symbol) {
    static const int node = 0;
    return reinterpret_cast<const ItemNode*>(&node);
}
WORD FakeType(const ItemNode*) {
    return gNodeType;
}
BOOL FakeNumeric(const ItemNode*, WORD* label, INT* minimum, INT* maximum) {
    if (gNodeType != 8) {
        return FALSE;
    }
    *label = gUnitLabel;
    *minimum = 0;
    *maximum = 100000;
    return TRUE;
}

class ItemFormat : public PredicateTest {
  protected:
    void UseNodes(WORD type) {
        gNodeType = type;
        gUnitLabel = 0;
        StgPredicateQueryHooks().itemNode = FakeNode;
        StgPredicateQueryHooks().nodeTypeWord = FakeType;
        StgPredicateQueryHooks().nodeNumericRecord = FakeNumeric;
    }
    std::u16string Format(std::optional<Symbol> symbol, INT length = 64) {
        std::u16string out(static_cast<size_t>(length), u'#');
        const INT written = StgFormatItemValue(ctx, symbol, out.data(), length);
        EXPECT_EQ(out[static_cast<size_t>(written)], 0);
        return out.substr(0, static_cast<size_t>(written));
    }
};

TEST_F(ItemFormat, LengthsInTheDisplayUnitWithTheDecimalComma) {
    UseNodes(8);
    Set(SettingItem::zdmSrcPaperLengthDot, 4724);
    EXPECT_EQ(Format(kSymbolSrcPaperLength), u"4724"); // not a display length

    fixture->Item(SettingItem::zdmSrcPaperLengthDot)->notifyMask |= kNotifyDisplayLength;
    struct Case {
        DWORD unit;
        DWORD language;
        const char16_t* text;
    } cases[] = {
        {0, 0, u"100.0"},  {0, 1, u"100.0"}, {0, 3, u"100,0"}, {0, 15, u"100,0"},
        {0, 16, u"100.0"}, {1, 0, u"3.94"},  {1, 2, u"3,94"},
    };
    for (const Case& c : cases) {
        Set(kDspUnitItem, c.unit);
        Set(SettingItem::zdmLanguageID, c.language);
        EXPECT_EQ(Format(kSymbolSrcPaperLength), c.text) << c.unit << " " << c.language;
    }
    Set(kDspUnitItem, 0);
    Set(SettingItem::zdmLanguageID, 0);
    Set(SettingItem::zdmSrcPaperLengthDot, 1200);
    EXPECT_EQ(Format(kSymbolSrcPaperLength), u"25.4");
    Set(SettingItem::zdmSrcPaperLengthDot, 0);
    EXPECT_EQ(Format(kSymbolSrcPaperLength), u"0.0");
}

TEST_F(ItemFormat, NeverWritesPastTheBuffer) {
    UseNodes(8);
    Set(SettingItem::zdmSrcPaperLengthDot, 4724);
    fixture->Item(SettingItem::zdmSrcPaperLengthDot)->notifyMask |= kNotifyDisplayLength;
    EXPECT_EQ(Format(kSymbolSrcPaperLength, 4), u"100");
    EXPECT_EQ(Format(kSymbolSrcPaperLength, 1), u"");

    char16_t untouched[2] = {u'#', u'#'};
    EXPECT_EQ(StgFormatItemValue(ctx, kSymbolSrcPaperLength, untouched, 0), 0);
    EXPECT_EQ(untouched[0], u'#');
    EXPECT_EQ(StgFormatItemValue(ctx, kSymbolSrcPaperLength, nullptr, 10), 0);

    // A text item longer than the buffer is cut, not overrun.
    UseNodes(16);
    StgSetOtherText(ctx);
    EXPECT_EQ(Format(kSymbolOther), u"ZELP-STD-DRV01");
    std::u16string small(6, u'#');
    small.push_back(u'!');
    EXPECT_EQ(StgFormatItemValue(ctx, kSymbolOther, small.data(), 6), 5);
    EXPECT_EQ(small, std::u16string(u"ZELP-\0!", 7));
}

TEST_F(ItemFormat, ChoicesShowTheStringOfTheirOption) {
    UseNodes(1);
    // dmOrientation: stored 1 is option 2026, shown by string 13479.  The
    // interface strings are not loaded here, so the id is named instead.
    const std::optional<Symbol> orientationSymbol =
        SymbolOf(*fixture->Item(SettingItem::dmOrientation));
    ASSERT_TRUE(orientationSymbol);
    Set(SettingItem::dmOrientation, 1);
    EXPECT_EQ(Format(orientationSymbol), u"13479 is not string-ID");
    Set(SettingItem::dmOrientation, 2);
    EXPECT_EQ(Format(orientationSymbol), u"13480 is not string-ID");
    // An option outside the table is a string id of its own.
    gNodeType = 2;
    Set(SettingItem::dmOrientation, 3);
    EXPECT_EQ(Format(orientationSymbol), u"3 is not string-ID");
    // The family of PickOne types shares the low byte.
    gNodeType = 0x101;
    Set(SettingItem::dmOrientation, 2);
    EXPECT_EQ(Format(orientationSymbol), u"13480 is not string-ID");
}

TEST_F(ItemFormat, StampKindsAndPlainNumbers) {
    // The three kinds of item 117, half-width katakana included.
    const char16_t* kinds[] = {u"\u6587\u5B57\uFF7D\uFF80\uFF9D\uFF8C\uFF9F",
                               u"\uFF72\uFF92\uFF70\uFF7C\uFF9E\uFF7D\uFF80\uFF9D\uFF8C\uFF9F",
                               u"\u5408\u6210"};
    for (int kind = 1; kind <= 3; ++kind) {
        Set(SettingItem::zdmWmKind, kind);
        EXPECT_EQ(Format(kSymbolStampKind), kinds[kind - 1]) << kind;
    }
    Set(SettingItem::zdmWmKind, 1);
    EXPECT_EQ(Format(kSymbolStampKind, 3), std::u16string(kinds[0]).substr(0, 2));
    // Other kinds show string 96 (not loaded here); the stamp id follows
    // item 117's kind and has no named control in this context.
    Set(SettingItem::zdmWmKind, 4);
    EXPECT_EQ(Format(kSymbolStampKind), u"");
    Set(SettingItem::zdmWmKind, 1);
    EXPECT_EQ(Format(kSymbolStampId), u"");

    // Without a node any other item shows its number; a symbol without an
    // item shows 0.
    Set(SettingItem::zdmSrcPaperLengthDot, 4724);
    EXPECT_EQ(Format(kSymbolSrcPaperLength), u"4724");
    EXPECT_EQ(Format(kSymbolWithoutItem), u"0");
}

} // namespace

} // namespace item_display_text_test
