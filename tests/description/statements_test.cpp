// Item statements: OpenUI blocks, options, defaults, value records.
#include "description/desc_statements.h"
#include "tests/description/test_vocabulary.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace statements_test {

namespace {

using zelp::test::Compiled;
using Options = std::vector<std::pair<int, std::string>>;

// The tests compile short description texts held in memory and check the item nodes, option
// records and listing entries that come out. A Compiled object owns the parse state and the log,
// so pointers taken from its header are borrowed and must not be used after it is gone. Nodes
// flattens the header's node list and OptionsOf a node's option list, which lets a test compare
// them by position. The expected item ids, symbol numbers and option values come from the fixture
// vocabulary, so a change to its tables changes what is right here.
Options OptionsOf(const ItemNode* node) {
    Options out;
    // The options pointer carries no type of its own. This cast fits pick lists; Boolean, Numeric
    // and String nodes keep one record of another layout there, so they must not be passed in. A
    // record without a command comes out as "-", which keeps it apart from an empty command.
    for (auto* o = static_cast<const OptionRecord*>(node->options); o != nullptr; o = o->next)
        out.push_back({static_cast<int>(o->value), o->command != nullptr ? o->command : "-"});
    return out;
}

// The order of the list is kept, and the tests rely on it matching the order of the blocks in the
// text: nodes[0] is the first OpenUI block.
std::vector<const ItemNode*> Nodes(const Compiled& c) {
    std::vector<const ItemNode*> out;
    for (const ItemNode* n = c.header()->nodeList; n != nullptr; n = n->next)
        out.push_back(n);
    return out;
}

class StatementsTest : public zelp::test::MachineTest {};

// Four option lines leave three records. The second ZDMPAPER_A4 is dropped although its command
// differs, because the value 41 is already in the list. "A4-paper" is a translation and does not
// reach the record.
TEST_F(StatementsTest, PickOneItemWithOptionsAndDefault) {
    Compiled c("*OpenUI *ZPD_PaperSize: PickOne\n"
               "*ZPD_PaperSize ZDMPAPER_LETTER: \"@PJL SET PAPER=LETTER<0D0A>\"\n"
               "*ZPD_PaperSize ZDMPAPER_A4 A4-paper: \"@PJL SET PAPER=A4<0D0A>\"\n"
               "*ZPD_PaperSize ZDMPAPER_A4: \"second A4 is dropped\"\n"
               "*ZPD_PaperSize ZDMPAPER_BIG: \"value kept in 16 bits\"\n"
               "*DefaultZPD_PaperSize: ZDMPAPER_A4 trailing words\n"
               "*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 1u);
    const ItemNode* n = nodes[0];
    // Both numbers come from the vocabulary entry {8, 501} for ZPD_PaperSize: 8 is the item id and
    // 501 the symbol.
    EXPECT_EQ(n->symbol, 501);
    EXPECT_EQ(n->variant, 0);
    EXPECT_EQ(n->itemId, 8);
    EXPECT_EQ(n->type, kDscTypePickOne);
    // The Default statement names a constant, but the node stores a position. ZDMPAPER_A4 is 41,
    // found at index 1 behind LETTER; the words after the constant are ignored.
    EXPECT_EQ(n->defaultValue, 1); // the index of A4
    // Hex bytes in angle brackets are decoded, so <0D0A> becomes CR LF. ZDMPAPER_BIG is 0x10005 in
    // the vocabulary and keeps its low 16 bits, which gives 5.
    EXPECT_EQ(OptionsOf(n), (Options{{1, "@PJL SET PAPER=LETTER\r\n"},
                                     {41, "@PJL SET PAPER=A4\r\n"},
                                     {5, "value kept in 16 bits"}}));
    // The slot for an item id leads straight to its node, without a walk through the list.
    EXPECT_EQ(*DscItemSlot(c.header(), 8), n);
    EXPECT_EQ(c.log.listing.refused, 0u);
    EXPECT_EQ(c.log.listing.warnings, 1u); // the duplicate option
    EXPECT_EQ(c.log.entries[0].line, 4u);
    for (BYTE b : n->reserved)
        EXPECT_EQ(b, 0);
}

// A variant is a node of its own with its own default index, but it points at the option list of
// the base. An option added inside the variant's block therefore shows up in the base too.
TEST_F(StatementsTest, VariantsShareTheBaseOptions) {
    Compiled c("*OpenUI *ZPD_MediaType 1: PickOne\n" // no earlier node: a base node
               "*ZPD_MediaType ZDMMEDIA_PLAIN: \"P\"\n"
               "*DefaultZPD_MediaType: ZDMMEDIA_PLAIN\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_MediaType 1: PickOne\n"
               "*ZPD_MediaType ZDMMEDIA_THICK: \"T\"\n"
               "*DefaultZPD_MediaType: ZDMMEDIA_THICK\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Copies 3: Numeric\n" // variant before its base has options
               "*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 3u);
    const ItemNode* base = nodes[0];
    const ItemNode* variant = nodes[1];
    EXPECT_EQ(base->variant, 0);
    EXPECT_EQ(variant->variant, 1);
    // The pointers are compared, not the contents: a copied list with equal records would fail
    // here.
    EXPECT_EQ(variant->options, base->options);
    // T was written in the second block, yet it is appended to the shared list, so the base now
    // has values 0 and 5.
    EXPECT_EQ(OptionsOf(base), (Options{{0, "P"}, {5, "T"}}));
    EXPECT_EQ(base->defaultValue, 0);
    // ZDMMEDIA_THICK has the value 5 and stands at index 1 of the shared list. The base keeps
    // index 0, so setting the variant's default must not write to the base node.
    EXPECT_EQ(variant->defaultValue, 1);
    // The slot stays with the base after the variant is added.
    EXPECT_EQ(*DscItemSlot(c.header(), 29), base);
    // The number 3 in the text is not kept. With no earlier ZPD_Copies node, this one becomes the
    // base and gets variant 0.
    EXPECT_EQ(nodes[2]->variant, 0); // first node of its item
}

TEST_F(StatementsTest, CopiedDefaultIndexIsNotConvertedAgain) {
    // Options 1, 0, 2: the base default (value 0) is index 1.  The variant
    // copies index 1 and has no Default of its own: it stays 1.
    Compiled c("*OpenUI *ZPD_Duplex: PickOne\n"
               "*ZPD_Duplex ZDMDUPLEX_LONG: \"L\"\n"
               "*ZPD_Duplex ZDMDUPLEX_OFF: \"O\"\n"
               "*ZPD_Duplex ZDMDUPLEX_SHORT: \"S\"\n"
               "*DefaultZPD_Duplex: ZDMDUPLEX_OFF\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Duplex 2: PickOne\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Duplex 3: PickOne\n"
               "*DefaultZPD_Duplex: ZDMDUPLEX_SHORT\n"
               "*CloseUI\n");
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->defaultValue, 1);
    // Looking up the copied 1 as if it were an option value would find ZDMDUPLEX_LONG and turn the
    // default into index 0. The option order in this text is chosen so that such a second
    // conversion shows.
    EXPECT_EQ(nodes[1]->defaultValue, 1);
    // ZDMDUPLEX_SHORT has the value 2 and also stands at index 2, so this line shows that the
    // variant's own Default replaces the copied 1, not that a value was converted.
    EXPECT_EQ(nodes[2]->defaultValue, 2);
}

TEST_F(StatementsTest, IdentityNodeBorrowsItsTarget) {
    Compiled c("*OpenUI *ZPD_MediaType: PickOne\n"
               "*ZPD_MediaType ZDMMEDIA_PLAIN: \"P\"\n"
               "*ZPD_MediaType ZDMMEDIA_THICK: \"T\"\n"
               "*DefaultZPD_MediaType: ZDMMEDIA_THICK\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Mirror: Identity *ZPD_MediaType\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Staple: Identity *ZPD_Nowhere\n"
               "*CloseUI\n");
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 3u);
    const ItemNode* id = nodes[1];
    // The type of the target is merged into the Identity bit: 0x1000 | 0x0001 gives 0x1001. Code
    // that tests for a pick list must mask the bit instead of comparing the whole type.
    EXPECT_EQ(id->type, kDscTypeIdentity | kDscTypePickOne);
    // For an Identity node this field holds the symbol of the target, 504 for ZPD_MediaType, and
    // not a variant number.
    EXPECT_EQ(id->variant, 504);
    EXPECT_EQ(id->itemId, 301);
    // The list is shared with the target, not copied. The default index 1 is taken over with it
    // and stays meaningful because both nodes see the same order.
    EXPECT_EQ(id->options, nodes[0]->options);
    EXPECT_EQ(id->defaultValue, 1);
    EXPECT_EQ(*DscItemSlot(c.header(), 301), id);
    // A target name that is not in the vocabulary still leaves a node behind, with the bare
    // Identity bit, variant 0 and no options. Readers of Identity nodes must expect the null list.
    EXPECT_EQ(nodes[2]->type, kDscTypeIdentity);
    EXPECT_EQ(nodes[2]->variant, 0);
    EXPECT_EQ(nodes[2]->options, nullptr);
}

// Type words; an unknown word counts as PickOne and is noted at its line
// ("Password" is a StringValue modifier, not a type).
TEST_F(StatementsTest, TypeWords) {
    // A null in noted means that the listing must stay empty, while "" means that one entry is
    // expected and quotes an empty word. The last case needs that difference.
    struct {
        const char* word;
        WORD type;
        const char* noted; // the unknown word noted, or null
    } cases[] = {
        {"PickOne", 0x0001, nullptr},
        {"PickMany", 0x0002, nullptr},
        {"Boolean", 0x0004, nullptr},
        {"Numeric", 0x0008, nullptr},
        {"String", 0x0010, nullptr},
        {"PickPage", 0x0101, nullptr},
        {"PickSlot", 0x0201, nullptr},
        {"FontTbl", 0x0401, nullptr},
        {"Identity", 0x1000, nullptr},
        {"TypeUnknown", 0x2000, nullptr},
        {"Password", 0x0001, "Password"},
        {"Pickone", 0x0001, "Pickone"},
        {"Boolean | TypeUnknown", 0x2004, nullptr},
        {"PickMany junk|PickOne", 0x0003, nullptr},
        {"AVeryLongTypeWordIndeed|Boolean", 0x0005, "AVeryLongTypeWordIndeed"},
        {"String|Password", 0x0011, "Password"},
        {"", 0x0001, ""},
    };
    for (const auto& tc : cases) {
        Compiled c(std::string("*CommandString 1: \"x\"\n*OpenUI *ZPD_Staple: ") + tc.word +
                   "\n*CloseUI\n");
        ASSERT_NE(c.header()->nodeList, nullptr) << tc.word;
        // Words joined by bars are combined bit by bit: "Boolean | TypeUnknown" is 0x0004 | 0x2000
        // = 0x2004. An unknown word adds 0x0001, so "String|Password" gives 0x0011. In "PickMany
        // junk|PickOne" the second word before the bar is skipped without a note.
        EXPECT_EQ(c.header()->nodeList->type, tc.type) << tc.word;
        EXPECT_EQ(c.log.listing.refused, 0u) << tc.word;
        if (tc.noted == nullptr) {
            EXPECT_TRUE(c.log.entries.empty()) << tc.word;
            continue;
        }
        ASSERT_EQ(c.log.entries.size(), 1u) << tc.word;
        EXPECT_TRUE(c.log.entries[0].warning);
        EXPECT_EQ(c.log.entries[0].line, 2u);
        EXPECT_EQ(c.log.entries[0].reason,
                  std::string("unknown type word counts as PickOne '") + tc.noted + "'");
    }
}

// For these three types the options pointer leads to a single record instead of a list, and its
// layout follows the node's type.
TEST_F(StatementsTest, BooleanNumericAndStringRecords) {
    Compiled c("*OpenUI *ZPD_Collate: Boolean\n"
               "*ZPD_Collate True: \"ON\"\n"
               "*ZPD_Collate False: \"OFF\"\n"
               "*ZPD_Collate False: \"OFF2\"\n"
               "*DefaultZPD_Collate: True\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Copies: Numeric\n"
               "*NumericValue: 0 \"5 1 1 999\"\n" // replaced whole by the next one
               "*NumericValue: 17 \"3 2 1 999 10 5 25 100\"\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_UserName: String\n"
               "*StringValue: 32 ASCII | Password\n"
               "*DefaultZPD_UserName: ZDMNAME_GUEST\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Staple: String\n"
               "*StringValue: 8 ASCII|Password\n"
               "*CloseUI\n");
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 4u);
    auto* b = static_cast<const BooleanRecord*>(nodes[0]->options);
    EXPECT_EQ(b->defaultValue, 1);
    EXPECT_STREQ(b->onText, "ON");
    // A repeated False overwrites the earlier text. Pick lists do the opposite and keep the first
    // option of a value.
    EXPECT_STREQ(b->offText, "OFF2");
    // The number before the quotes is the unit label. The quoted numbers fill maxChars,
    // defaultValue, minimum, maximum, scale, pageSize, multiplier and divisor, in that order.
    // Nothing of the earlier "5 1 1 999" may remain.
    auto* n = static_cast<const NumericRecord*>(nodes[1]->options);
    EXPECT_EQ(n->unitLabel, 17);
    EXPECT_EQ(n->maxChars, 3);
    EXPECT_EQ(n->defaultValue, 2);
    EXPECT_EQ(n->minimum, 1);
    EXPECT_EQ(n->maximum, 999);
    EXPECT_EQ(n->scale, 10);
    EXPECT_EQ(n->pageSize, 5);
    EXPECT_EQ(n->multiplier, 25);
    EXPECT_EQ(n->divisor, 100);
    auto* s = static_cast<const StringRecord*>(nodes[2]->options);
    EXPECT_EQ(s->maxLength, 32);
    EXPECT_EQ(s->kind, kDscStringAscii);
    EXPECT_EQ(s->modifier, kDscStringPassword);
    // ZDMNAME_GUEST is stored as its value 7. A String node has no option list in which an index
    // could be looked up.
    EXPECT_EQ(s->defaultValue, 7);
    auto* s2 = static_cast<const StringRecord*>(nodes[3]->options);
    // The modifier is found when blanks stand around the bar, as in "ASCII | Password", but not in
    // "ASCII|Password".
    EXPECT_EQ(s2->modifier, 0); // the bar ended the kind word
    EXPECT_EQ(s2->kind, kDscStringAscii);
}

TEST_F(StatementsTest, ValueStatementsOfAnotherTypeLeaveRecordsAlone) {
    Compiled c("*OpenUI *ZPD_Orientation: PickOne\n"
               "*ZPD_Orientation ZDMORIENT_PORTRAIT: \"P\"\n"
               "*NumericValue: 0 \"5 1 1 999 1 1 1 1\"\n"
               "*StringValue: 8 ASCII\n"
               "*ZPD_Orientation True: \"x\"\n" // not a constant: ignored
               "*CloseUI\n"
               "*NumericValue: 0 \"5\"\n" // outside a block: accepted, no effect
               "*OptionCommand: {\"a\" \"b\"}\n");
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 1u);
    // The single option shows that neither value statement replaced or damaged the pick list, and
    // that True added nothing to it: the word has a meaning for Boolean items but is no constant
    // of the vocabulary.
    EXPECT_EQ(OptionsOf(nodes[0]), (Options{{2026, "P"}}));
    EXPECT_EQ(c.log.listing.refused, 0u);
    // The total is checked, not which lines raised the warnings.
    EXPECT_EQ(c.log.listing.warnings, 3u);
}

TEST_F(StatementsTest, OptionCommandAffixAndIdList) {
    Compiled c("*OpenUI *ZPD_Orientation: PickOne\n"
               "*OptionCommand: { \"@PJL SET ORIENTATION=\" \"<0D0A>\" }\n"
               "*ZPD_Orientation: IDList { IDS_PORTRAIT {IDS_LANDSCAPE \"L\"}\n"
               "   {IDS_PORTRAIT \"dup\"} }\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_Orientation 1: PickOne\n"
               "*OptionCommand: {\"V\"}\n"
               "*CloseUI\n");
    auto nodes = Nodes(c);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_NE(nodes[0]->affix, nullptr);
    // The first string in the braces becomes the prefix and the second the suffix, both decoded
    // like option commands.
    EXPECT_STREQ(nodes[0]->affix->prefix, "@PJL SET ORIENTATION=");
    EXPECT_STREQ(nodes[0]->affix->suffix, "\r\n");
    // A bare name in an IDList makes an option without a command, shown as "-"; a name in braces
    // brings its command along. The second IDS_PORTRAIT is dropped as a duplicate of 1001, so
    // "dup" does not fill the missing command.
    EXPECT_EQ(OptionsOf(nodes[0]), (Options{{1001, "-"}, {1002, "L"}}));
    // The variant's own affix does not touch the base's.
    ASSERT_NE(nodes[1]->affix, nodes[0]->affix);
    EXPECT_STREQ(nodes[1]->affix->prefix, "V");
    // With one string in the braces the suffix stays null rather than empty, so users of an affix
    // must test both pointers.
    EXPECT_EQ(nodes[1]->affix->suffix, nullptr);
    EXPECT_STREQ(nodes[0]->affix->prefix, "@PJL SET ORIENTATION=");
}

TEST_F(StatementsTest, RefusedStatementsAreListedWithTheirLines) {
    Compiled c("*OpenUI ZPD_PaperSize: PickOne\n"     // 1: no '*'
               "*OpenUI *ZPD_Unknown: PickOne\n"      // 2: unknown name
               "*OpenUI *ZPD_PaperSize: PickOne\n"    // 3
               "*OpenUI *ZPD_Orientation: PickOne\n"  // 4: nested
               "*Bogus: 1\n"                          // 5: unknown keyword
               "*CloseUI\n"                           // 6
               "*DefaultZPD_PaperSize: ZDMPAPER_A4\n" // 7: outside its block
               "*OpenUI *ZPD_PaperSize/2: PickOne\n"  // 8: malformed
               "*UIResDLLName: \"..\\evil.dll\"\n"    // 9: not a bare name
               "*UIResDLLName: \"ZLRES.DLL\"\n"       // 10
               "*ExcDepDLLName: \"C:x.dll\"\n");      // 11
    ASSERT_NE(c.state, nullptr);
    std::vector<std::pair<DWORD, std::string>> refused;
    // Warnings share the entry list with refusals, so they are filtered out before the comparison.
    for (const auto& e : c.log.entries)
        if (!e.warning)
            refused.push_back({e.line, e.keyword});
    EXPECT_EQ(refused, (std::vector<std::pair<DWORD, std::string>>{{1, "OpenUI"},
                                                                   {2, "OpenUI"},
                                                                   {4, "OpenUI"},
                                                                   {5, "Bogus"},
                                                                   {7, "DefaultZPD_PaperSize"},
                                                                   {8, "OpenUI"},
                                                                   {9, "UIResDLLName"},
                                                                   {11, "ExcDepDLLName"}}));
    EXPECT_EQ(c.log.listing.refused, 8u);
    EXPECT_EQ(c.log.listing.statements, 11u);
    EXPECT_EQ(std::u16string(c.header()->uiResDllName), u"ZLRES.DLL");
    EXPECT_EQ(c.header()->excDepDllName, nullptr);
}

TEST_F(StatementsTest, FirstFileVersionCounts) {
    const std::string text = "*FileVersion: 8.62\n*FileVersion: 9.99\n";
    Compiled c(text);
    EXPECT_EQ(std::u16string(c.header()->fileVersion), u"8.62");
    // The buffer has room for 14 characters and the terminator, the same limit that the compiled
    // header shows below.
    WCHAR probe[15] = {};
    // The probe reads the version from the raw text without a vocabulary or a parse state, and
    // must agree with the full compile on which statement counts.
    DscProbeFileVersionBuffer(text.data(), text.size(), probe);
    EXPECT_EQ(std::u16string(probe), u"8.62");
    Compiled longer("*FileVersion: \"12345678901234567890\"\n");
    // The quote is kept as part of the text and takes one of the 14 places, so 13 digits remain.
    EXPECT_EQ(std::u16string(longer.header()->fileVersion), u"\"1234567890123");
    WCHAR none[15] = {};
    DscProbeFileVersionBuffer("*Foo: 1\n", 8, none);
    // The buffer was zeroed beforehand, so this shows that no text is written when the statement
    // is absent, not that the probe clears the buffer itself.
    EXPECT_EQ(none[0], 0);
}

TEST_F(StatementsTest, DefaultValuesAsCompiledSoFar) {
    Compiled c("*OpenUI *ZPD_PaperSize: PickOne\n"
               "*ZPD_PaperSize ZDMPAPER_LETTER: \"\"\n"
               "*ZPD_PaperSize ZDMPAPER_A4: \"\"\n"
               "*DefaultZPD_PaperSize: ZDMPAPER_A4\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_PaperSize: PickOne\n" // a second base node: the first keeps the slot
               "*CloseUI\n"
               "*OpenUI *ZPD_Collate: Boolean\n*DefaultZPD_Collate: True\n*CloseUI\n"
               "*OpenUI *ZPD_Copies: Numeric\n*NumericValue: 0 \"3 7\"\n*CloseUI\n"
               "*OpenUI *ZPD_Far: Numeric\n*NumericValue: 0 \"3 9\"\n*CloseUI\n");
    // The node stores index 1, and the function turns it back into the option's value, 41. The
    // second ZPD_PaperSize block has no options or default; were it to take the slot, 41 would be
    // lost.
    EXPECT_EQ(DscGetNodeDefaultValue(8, c.header()), 41);
    EXPECT_EQ(DscGetNodeDefaultValue(22, c.header()), 1);
    // "3 7" gives maxChars 3 and the default 7. The function reads the default from the record
    // that belongs to the node's type.
    EXPECT_EQ(DscGetNodeDefaultValue(12, c.header()), 7);
    EXPECT_EQ(DscGetNodeDefaultValue(1600, c.header()), 9); // no slot: the node list
    // Item 13 is in the vocabulary but has no block in this text. The result 0 cannot be told
    // apart from a real default of 0.
    EXPECT_EQ(DscGetNodeDefaultValue(13, c.header()), 0);
}

} // namespace

} // namespace statements_test
