// Paper, tray and font-table option data; command groups, command strings
// and font lists; whole-compile failures.
#include "description/command_lists.h"
#include "description/desc_statements.h"
#include "settings/library_memory.h"
#include "tests/description/test_vocabulary.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace options_commands_test {

namespace {

using zelp::test::Compiled;

class OptionDataTest : public zelp::test::MachineTest {};

const char kPaperItem[] = "*OpenUI *ZPD_PaperSize: PickPage\n"
                          "*ZPD_PaperSize ZDMPAPER_A4: \"A4\"\n"
                          "*ZPD_PaperSize ZDMPAPER_A3: \"A3\"\n";

TEST_F(OptionDataTest, PaperSizesAndPrintableAreas) {
    Compiled c(
        std::string(kPaperItem) +
        "*PageMMValue A ZDMPAPER_A4: \"2100 2970\"\n"
        "*PageMMValue A ZDMPAPER_A3: \"2970\"\n"
        "*PageValue A ZDMPAPER_A4: DMRES_600 ZDMORIENT_PORTRAIT \"100 100 4760 6816 4960 7016\"\n"
        "*PageValue A ZDMPAPER_A4: 300 ZDMORIENT_LANDSCAPE ZPD_Duplex ZDMDUPLEX_LONG \"1 2 3\"\n"
        "*PageValue A ZDMPAPER_A4: 600 ZDMORIENT_PORTRAIT ZPD_Collate True\"7\"\n"
        "*PageValue A ZDMPAPER_A4: FOO ZDMORIENT_PORTRAIT \"1\"\n"            // resolution 0
        "*PageValue A ZDMPAPER_A4: 600 FACEUP \"1\"\n"                        // orientation unknown
        "*PageValue A ZDMPAPER_A4: 600 ZDMORIENT_PORTRAIT ZPD_Nope 1 \"1\"\n" // condition unknown
        "*PageValue A ZDMPAPER_LETTER: 600 ZDMORIENT_PORTRAIT \"1\"\n"        // no such option
        "*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    auto* a4 = reinterpret_cast<PaperOptionRecord*>(c.header()->nodeList->options);
    auto* a3 = reinterpret_cast<PaperOptionRecord*>(a4->option.next);
    EXPECT_EQ(a4->width, 2100);
    EXPECT_EQ(a4->length, 2970);
    EXPECT_EQ(a3->width, 2970);
    EXPECT_EQ(a3->length, 0);
    EXPECT_EQ(a3->areas, nullptr);
    const PageAreaRecord* p = a4->areas;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->resolution, 86);
    EXPECT_EQ(p->orientation, 2026);
    EXPECT_EQ(p->conditionSymbol, 0);
    EXPECT_EQ(p->left, 100);
    EXPECT_EQ(p->top, 100);
    EXPECT_EQ(p->width, 4760);
    EXPECT_EQ(p->height, 6816);
    EXPECT_EQ(p->extentX, 4960);
    EXPECT_EQ(p->extentY, 7016);
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->resolution, 300);
    EXPECT_EQ(p->orientation, 2027);
    EXPECT_EQ(p->conditionSymbol, 503);
    EXPECT_EQ(p->conditionValue, 1);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->height, 0);
    p = p->next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->conditionSymbol, 507);
    EXPECT_EQ(p->conditionValue, 1);
    EXPECT_EQ(p->left, 7);
    EXPECT_EQ(p->next, nullptr);
    EXPECT_EQ(c.log.listing.refused, 0u);
    EXPECT_EQ(c.log.listing.warnings, 4u);
}

TEST_F(OptionDataTest, TrayPapersAndFontPairs) {
    Compiled c("*OpenUI *ZPD_DefaultSource: PickSlot\n"
               "*ZPD_DefaultSource ZDMSOURCE_TRAY1: \"T1\"\n"
               "*ZPD_DefaultSource ZDMSOURCE_TRAY2: \"T2\"\n"
               "*SlotPaper A ZDMSOURCE_TRAY1: { ZDMPAPER_A4 ZDMPAPER_A3 }\n"
               "*SlotPaper A ZDMSOURCE_TRAY1: {ZDMPAPER_A4,ZDMPAPER_LETTER,ZDMPAPER_A3}\n"
               "*SlotPaper A ZDMSOURCE_TRAY2: { ZDMPAPER_A4 ZDMPAPER_NOPE }\n"
               "*CloseUI\n"
               "*OpenUI *ZPD_FontSub: FontTbl\n"
               "*ZPD_FontSub ZDMFONTSUB_STANDARD: \"\"\n"
               "*TTFS A ZDMFONTSUB_STANDARD: IDList { {\"Arial\" \"Helvetica\"} {\"Times New "
               "Roman\" \"\"}\n"
               "   {\"Courier New\" \"Courier\"} }\n"
               "*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    const ItemNode* trays = c.header()->nodeList;
    auto* t1 = reinterpret_cast<const TrayOptionRecord*>(trays->options);
    auto* t2 = reinterpret_cast<const TrayOptionRecord*>(t1->option.next);
    ASSERT_EQ(t1->paperCount, 3);
    EXPECT_EQ(t1->papers[0], 41);
    EXPECT_EQ(t1->papers[1], 1);
    EXPECT_EQ(t1->papers[2], 42);
    EXPECT_EQ(t2->paperCount, 0);
    EXPECT_EQ(t2->papers, nullptr);
    auto* font = reinterpret_cast<const FontTableOptionRecord*>(trays->next->options);
    ASSERT_EQ(font->pairCount, 1);
    EXPECT_STREQ(font->firstNames[0], "Arial");
    EXPECT_STREQ(font->secondNames[0], "Helvetica");
    EXPECT_EQ(font->option.command, nullptr);
}

TEST_F(OptionDataTest, CommandGroupsWithElseIfAndElse) {
    Compiled c("*Judge 1=IsA4: ZPD_PaperSize == ZDMPAPER_A4\n"
               "*Judge 2=IsA3: ZPD_PaperSize == ZDMPAPER_A3\n"
               "*CommandString 1: \"@PJL JOB<0D0A>\"\n"
               "*CommandString 2: \"A4 text\"\n"
               "*CommandString 0: \"never\"\n"
               "*CommandString 3: \"\"\n"
               "*CommandGroup: JobStart{\n"
               "  Type:StringType 1\n"
               "  Type: GroupType ZPD_PaperSize 2\n"
               "  Command: IsA4 {\n"
               "    Type: StringType 2 }\n"
               "  ElseIf: Judge2 { Type: FontType }\n"
               "  Else { Type: GroupType ZPD_Duplex }\n"
               "  Command: NULL { Type: StringType 9 } Else { Type: FontType }\n"
               "  Type: GroupType ZPD_Nope }\n"
               "*CommandGroup: PageEnd { Type: StringType 1 } Else { Type: FontType }\n"
               "*CommandGroup: Teatime { Type: FontType }\n"
               "*CommandGroup: PageStart Type: FontType\n"
               "*OpenUI *ZPD_PaperSize: PickPage\n*CloseUI\n"
               "*OpenUI *ZPD_PaperSize 2: PickPage\n*CloseUI\n"
               "*OpenUI *ZPD_Duplex: PickOne\n*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    EXPECT_EQ(c.log.listing.refused, 2u); // CommandString 0 and the empty one
    ASSERT_NE(c.state->commandStrings.head, nullptr);
    EXPECT_EQ(c.state->commandStrings.head->number, 1);
    EXPECT_EQ(c.state->commandStrings.head->length, 11);
    EXPECT_STREQ(c.state->commandStrings.head->text, "@PJL JOB\r\n");

    const CommandBlock* top = c.header()->commands[kDscCommandsJobStart];
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->condition, 0u);
    EXPECT_EQ(top->elseList, nullptr);
    const CommandNode* n = top->thenList;
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->kind, kCommandNodeText);
    EXPECT_EQ(reinterpret_cast<const TextCommandNode*>(n)->number, 1u);
    n = n->next;
    ASSERT_EQ(n->kind, kCommandNodeItem);
    EXPECT_EQ(reinterpret_cast<const ItemCommandNode*>(n)->symbol, 501);
    EXPECT_EQ(reinterpret_cast<const ItemCommandNode*>(n)->variant, 2);
    n = n->next;
    ASSERT_EQ(n->kind, kCommandNodeConditional);
    const CommandBlock* ifA4 = reinterpret_cast<const ConditionalCommandNode*>(n)->block;
    EXPECT_EQ(ifA4->condition, 1u);
    ASSERT_EQ(ifA4->thenList->kind, kCommandNodeText);
    EXPECT_EQ(reinterpret_cast<const TextCommandNode*>(ifA4->thenList)->number, 2u);
    // ElseIf: one conditional node in the else-list, with its own Else.
    ASSERT_NE(ifA4->elseList, nullptr);
    ASSERT_EQ(ifA4->elseList->kind, kCommandNodeConditional);
    EXPECT_EQ(ifA4->elseList->next, nullptr);
    const CommandBlock* ifA3 =
        reinterpret_cast<const ConditionalCommandNode*>(ifA4->elseList)->block;
    EXPECT_EQ(ifA3->condition, 2u);
    EXPECT_EQ(ifA3->thenList->kind, kCommandNodeFonts);
    ASSERT_NE(ifA3->elseList, nullptr);
    ASSERT_EQ(ifA3->elseList->kind, kCommandNodeItem);
    EXPECT_EQ(reinterpret_cast<const ItemCommandNode*>(ifA3->elseList)->symbol, 503);
    // NULL: always formatted, no else-part read.
    n = n->next;
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->kind, kCommandNodeConditional);
    const CommandBlock* always = reinterpret_cast<const ConditionalCommandNode*>(n)->block;
    EXPECT_EQ(always->condition, 0u);
    EXPECT_EQ(always->elseList, nullptr);
    EXPECT_EQ(reinterpret_cast<const TextCommandNode*>(always->thenList)->number, 9u);
    // The Else after a NULL block is no entry: the list ends there.
    EXPECT_EQ(n->next, nullptr);

    const CommandBlock* pageEnd = c.header()->commands[kDscCommandsPageEnd];
    ASSERT_NE(pageEnd, nullptr);
    EXPECT_EQ(pageEnd->elseList, nullptr); // no Else at the top
    EXPECT_EQ(c.header()->commands[kDscCommandsPageStart], nullptr);
    EXPECT_EQ(c.header()->commands[kDscCommandsJobEnd], nullptr);
    EXPECT_EQ(c.header()->commands[kDscCommandsDocReset], nullptr);
}

TEST_F(OptionDataTest, FontLists) {
    Compiled c("*DeviceFonts: IDList { {\"Courier\" 12} {\"Letter Gothic\"} {\"Prestige\" 7} }\n"
               "*FontCartridge: IDList{ {\"Barcode\" 3} { 4 } {\"Lost\" 5} }\n"
               "*FontCartridge: IDList { {\"OCR-B\" 9} }\n"
               "*DeviceFonts: IDList { {\"Courier\" 12} {\"Letter Gothic\"} {\"Prestige\" 7} }\n");
    ASSERT_NE(c.state, nullptr);
    ASSERT_EQ(c.header()->deviceFontCount, 3u);
    EXPECT_EQ(c.header()->deviceFonts[0]->fontId, 12);
    EXPECT_STREQ(c.header()->deviceFonts[0]->name, "Courier");
    EXPECT_EQ(c.header()->deviceFonts[1]->fontId, 0);
    EXPECT_STREQ(c.header()->deviceFonts[1]->name, "Letter Gothic");
    EXPECT_EQ(c.header()->deviceFonts[2]->fontId, 7);
    ASSERT_EQ(c.header()->fontCartridgeCount, 1u);
    EXPECT_STREQ(c.header()->fontCartridges[0]->name, "OCR-B");
    Compiled d("*FontCartridge: IDList{ {\"Barcode\" 3} { 4 } {\"Lost\" 5} }\n");
    ASSERT_EQ(d.header()->fontCartridgeCount, 1u);
    EXPECT_EQ(d.header()->fontCartridges[0]->fontId, 3);
}

TEST_F(OptionDataTest, CompileFailsOnlyWithoutMemory) {
    const std::string good = std::string(kPaperItem) +
                             "*PageValue A ZDMPAPER_A4: 600 ZDMORIENT_PORTRAIT \"1 2 3 4\"\n"
                             "*CloseUI\n*Judge 1: ZPD_PaperSize == ZDMPAPER_A4\n"
                             "*CommandGroup: JobStart { Command: Judge1 { Type: FontType } }\n"
                             "*DeviceFonts: IDList { {\"Courier\" 12} }\n";
    {
        Compiled c(good);
        ASSERT_NE(c.state, nullptr);
        EXPECT_EQ(c.log.listing.failLine, 0u);
    }
    // Every allocation of the compile, failed in turn, fails the whole compile.
    int failures = 0;
    for (long n = 0; n < 400; ++n) {
        DscSetAllocFailureCountdown(n);
        Compiled c(good);
        DscSetAllocFailureCountdown(-1);
        if (c.state != nullptr)
            break;
        EXPECT_STREQ(c.log.listing.failReason, "no memory") << n;
        ++failures;
    }
    EXPECT_GT(failures, 20);
    // An open quote, parenthesis or brace at the end loses only that
    // statement: the compile keeps what came before and records where the
    // construct was opened and how many lines it swallowed.
    struct Unclosed {
        const char* tail;
        DWORD line;  // where it opened (good has 8 lines)
        DWORD lines; // swallowed to the end
        const char* what;
    } const unclosed[] = {
        {"*Judge 2: (ZPD_Copies\n", 9, 1, "parenthesis"},
        {"*CommandString 5: \"abc\n", 9, 1, "quote"},
        {"*CommandGroup: PageEnd {\n Type: FontType\n", 9, 2, "brace"},
        {"*CommandString 7: {a\n} \"q\n", 10, 1, "quote"},
        {"*Judge 3: {a\r\nb} (c\r\nd\r\ne", 10, 3, "parenthesis"},
        {"*CommandString 6: \"a%\"b\n\n\n", 9, 3, "quote"},
    };
    for (const Unclosed& u : unclosed) {
        Compiled c(good + u.tail);
        ASSERT_NE(c.state, nullptr) << u.tail;
        EXPECT_EQ(c.log.listing.failLine, 0u) << u.tail;
        EXPECT_EQ(c.log.listing.unclosedLine, u.line) << u.tail;
        EXPECT_EQ(c.log.listing.unclosedLines, u.lines) << u.tail;
        EXPECT_EQ(c.log.listing.unclosedStatementLine, 9u) << u.tail;
        EXPECT_STREQ(c.log.listing.unclosedWhat, u.what) << u.tail;
        EXPECT_NE(c.header()->nodeList, nullptr) << u.tail;
        EXPECT_NE(c.state->judges.head, nullptr) << u.tail;
        EXPECT_EQ(c.header()->deviceFontCount, 1u) << u.tail;
        EXPECT_EQ(c.state->commandStrings.head, nullptr) << u.tail;
    }
    EXPECT_EQ(Compiled(good).log.listing.unclosedLine, 0u);
    // A last statement without a line end is lost and listed; the compile succeeds.
    Compiled lost(good + "*CommandString 5: \"abc\"");
    ASSERT_NE(lost.state, nullptr);
    EXPECT_EQ(lost.state->commandStrings.head, nullptr);
    EXPECT_EQ(lost.log.listing.refused, 1u);
    // An empty text compiles to an empty description.
    Compiled empty("");
    ASSERT_NE(empty.state, nullptr);
    EXPECT_EQ(empty.header()->nodeList, nullptr);
}

} // namespace

} // namespace options_commands_test

namespace options_commands_test {
namespace {

using zelp::test::Compiled;

// A job command naming a node that has no setting item could never be
// written: the entry is refused at its own line, the rest of the list stays.
// The line of each refused entry counts on from the entry before it, and
// starts again at the next statement: entries of two lists, the second list
// longer than the first, each at its own line.
TEST(CommandGroupEntries, EachListsRefusedEntriesAreAtTheirOwnLines) {
    Compiled c("*CommandString 1: \"@PJL JOB<0D0A>\"\n"
               "*CommandGroup: JobStart {\n"
               "  Type: StringType 1\n"
               "  Type: GroupType IDOKBUTTON\n"
               "\n"
               "  Type: GroupType IDOKBUTTON }\n"
               "*CommandGroup: PageStart {\n"
               "  Type: GroupType IDOKBUTTON\n"
               "  Type: StringType 1\n"
               "  Type: StringType 1\n"
               "  Type: StringType 1\n"
               "  Type: GroupType IDOKBUTTON }\n");
    ASSERT_NE(c.state, nullptr);
    std::vector<DWORD> lines;
    for (const auto& entry : c.log.entries)
        lines.push_back(entry.line);
    EXPECT_EQ(lines, (std::vector<DWORD>{4, 6, 8, 12}));
}

TEST(CommandGroupEntries, AGroupTypeWithoutASettingItemIsRefusedAtItsLine) {
    Compiled c("*CommandString 1: \"@PJL JOB<0D0A>\"\n"
               "*CommandGroup: JobStart {\n"
               "  Type: StringType 1\n"
               "  Type: GroupType IDOKBUTTON\n"
               "  Type: GroupType ZPD_Duplex }\n"
               "*OpenUI *ZPD_Duplex: PickOne\n*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    EXPECT_EQ(c.log.listing.refused, 1u);
    ASSERT_EQ(c.log.entries.size(), 1u);
    EXPECT_EQ(c.log.entries[0].line, 4u);
    EXPECT_FALSE(c.log.entries[0].warning);
    EXPECT_EQ(c.log.entries[0].reason,
              "GroupType names a node without a setting item 'IDOKBUTTON'");
    const CommandNode* n = c.header()->commands[kDscCommandsJobStart]->thenList;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, kCommandNodeText);
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(reinterpret_cast<const ItemCommandNode*>(n->next)->symbol, 503);
    EXPECT_EQ(n->next->next, nullptr);
}

// A job command naming a setting the description has no node for could
// never be written either: each such entry is refused at its own line, in a
// branch too, whether the nodes come before or after the list; an Identity
// node writes the entries of its symbol whatever their variant.
TEST(CommandGroupEntries, AGroupTypeWithoutANodeIsRefusedAtItsLine) {
    Compiled c("*OpenUI *ZPD_PaperSize: PickPage\n"
               "*CloseUI\n"
               "*CommandGroup: JobStart {\n"
               "  Type: GroupType ZPD_PaperSize\n"
               "  Type: GroupType ZPD_Duplex\n"
               "  Command: NULL { Type: GroupType ZPD_Staple }\n"
               "  Type: GroupType ZPD_PaperSize 3\n"
               "  Type: GroupType ZPD_Collate 2 }\n"
               "*OpenUI *ZPD_Collate: Identity *ZPD_PaperSize\n"
               "*CloseUI\n");
    ASSERT_NE(c.state, nullptr);
    std::vector<std::pair<DWORD, std::string>> refused;
    for (const auto& e : c.log.entries) {
        EXPECT_FALSE(e.warning) << e.reason;
        refused.push_back({e.line, e.reason});
    }
    const char* why = "GroupType names an item with no node in the description ";
    EXPECT_EQ(refused, (std::vector<std::pair<DWORD, std::string>>{
                           {5, std::string(why) + "'ZPD_Duplex'"},
                           {6, std::string(why) + "'ZPD_Staple'"},
                           {7, std::string(why) + "'ZPD_PaperSize'"}}));
    EXPECT_EQ(c.log.listing.refused, 3u);
    // What stays: the paper size, the empty branch and the Identity node's entry.
    const CommandNode* n = c.header()->commands[kDscCommandsJobStart]->thenList;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, kCommandNodeItem);
    ASSERT_NE(n->next, nullptr);
    ASSERT_EQ(n->next->kind, kCommandNodeConditional);
    EXPECT_EQ(reinterpret_cast<const ConditionalCommandNode*>(n->next)->block->thenList, nullptr);
    ASSERT_NE(n->next->next, nullptr);
    EXPECT_EQ(n->next->next->kind, kCommandNodeItem);
    EXPECT_EQ(reinterpret_cast<const ItemCommandNode*>(n->next->next)->variant, 2);
    EXPECT_EQ(n->next->next->next, nullptr);
}

} // namespace
} // namespace options_commands_test
