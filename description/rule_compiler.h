// The rule statements: Judge (postfix RuleWord code), Item, Action,
// Transact, Alert, AlertAction and Exclusive.
#pragma once

#include "description/desc_compile.h"
#include "description/desc_value_text.h"

#include <string_view>

// Index of a named-rule list.
enum : int {
    kDscRuleJudge = 0,
    kDscRuleItem = 1,
    kDscRuleAction = 2,
    kDscRuleTransact = 3,
    kDscRuleAlertAction = 4,
    kDscRuleAlert = 5,
    kDscRuleKinds = 6,
};

void DscResetRuleNames(DescParseState* state);
void DscFreeRuleNames(DescParseState* state);
// Registers a name (the first registration of a name wins on lookup).
void DscAddRuleName(DescParseState* state, std::string_view name, INT number, int kind);
// The number registered for the name in the list of the kind, or 0.
INT DscFindRuleName(DescParseState* state, std::string_view name, int kind);
// The first compiled Judge of the number, or null.
const JudgeRecord* DscFindJudge(DescParseState* state, INT number);

// Digits of the word up to its end, a blank or "=", as a number; a "-"
// anywhere makes it negative (Judge12 is 12, 5=PaperA4 is 5).
INT DscRuleNumber(std::string_view word);
// kind | number for words that start with a rule keyword, 0 for "NULL",
// kRuleRefName for any other word.
RuleRef DscParseRuleRef(std::string_view word);

enum : int {
    kDscTokenNumber = 1,
    kDscTokenName = 2,
    kDscTokenBracket = 3,
    kDscTokenOperator = 4,
    kDscTokenOther = 5, // empty at the end of the text
};

inline constexpr std::size_t kDscRuleTokenMax = 143;

// A token longer than kDscRuleTokenMax is of kind other with an empty text.
struct DscRuleToken {
    int kind;
    std::string_view text;
    bool end; // the end of the text
    bool atEnd() const { return end; }
};

DscRuleToken DscNextRuleToken(DscCursor& c);

// Compiled rule code as it grows (defined in rule_compiler.cpp).
struct DscRuleCode;
// Compiles an expression from the cursor into code; false when it does not
// compile (or no memory).
bool DscCompileExpression(DescParseState* state, DscCursor& c, DscRuleCode& code);
// 1 when the code leaves exactly one value at its end word.
int DscCheckCode(const RuleWord* code, DWORD words);
// The words up to and with the first end word when, read up to there, the
// code is well formed as above; 0 otherwise.
DWORD DscCheckedCodeWords(const RuleWord* code, DWORD words);
// Well-formed pieces of code lying one after the other from code[0], each
// ended by its end word and at most kDscMaxCodeWords long: the words they
// take, reading stops after the first end word at stopAfter or later, at the
// first word that is not part of a well-formed piece, or at words.  The
// index of each end word goes to ends (room for words / 2 + 1 entries; may
// be null) and their number to *endCount.
DWORD DscCheckedCodeBlocks(const RuleWord* code, DWORD words, DWORD stopAfter, DWORD* ends,
                           DWORD* endCount);
// Bytes up to and including the first end word (0 without one).
DWORD DscCodeSize(const RuleWord* code, DWORD words);

// For tests: the widest group of words the code check takes at once (16,
// 8, 4 or 1, never wider than the processor runs); 0 restores the widest.
void DscSetCodeScanWidth(DWORD words);

// Whether the processor runs AVX2 code (checked once).
bool DscCpuHasAvx2();

// Nesting and length limits of rule code.
inline constexpr int kDscMaxExpressionDepth = 128;
inline constexpr DWORD kDscMaxCodeWords = 32768;

void DscFreeRuleLists(DescParseState* state);
