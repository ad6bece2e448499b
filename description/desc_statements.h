// Statement dispatch and the item statements (OpenUI ... CloseUI blocks).
#pragma once

#include "description/desc_compile.h"
#include "description/desc_tokenizer.h"
#include "description/desc_value_text.h"
#include "description/desc_vocabulary.h"

#include <unordered_map>

using DscStatementHandler = int (*)(DescParseState*, StatementText*);

struct StatementKeyword {
    const char* keyword;
    DscStatementHandler handler;
};

// The keyword table, ended by a null entry.
extern const StatementKeyword kDscStatementKeywords[];

// kDscStatementOk when accepted, kDscStatementDropped when refused.
int DscDispatchStatement(DescParseState* state, StatementText* text);

ItemNode* DscFindFirstNode(DescParseState* state, WORD symbol);
ItemNode* DscFindNode(DescParseState* state, WORD symbol, WORD variant);
OptionRecord* DscFindOption(ULONGLONG value, OptionRecord* list);
std::size_t DscOptionRecordSize(WORD type);
// The item's default value as compiled so far (first node in its slot, or
// in the node list for ids without a slot).
INT DscGetNodeDefaultValue(DWORD itemId, DescImageHeader* header);

// Vocabulary lookups of a name, as its NUL-terminated copy reads.
bool DscLookupSymbol(DescParseState* state, std::string_view name, DscSymbolInfo* out);
bool DscLookupConstant(DescParseState* state, std::string_view name, INT* value);
// The same for a word that holds no NUL (a token of name characters).
bool DscLookupSymbolWord(DescParseState* state, std::string_view word, DscSymbolInfo* out);
bool DscLookupConstantWord(DescParseState* state, std::string_view word, INT* value);
// What a word of an expression names: an item's symbol first, else a constant.
enum class DscWordMeaning { kNone, kSymbol, kConstant };
DscWordMeaning DscLookupExpressionWord(DescParseState* state, std::string_view word,
                                       DscSymbolInfo* symbol, INT* value);

// Value cursor of a statement.
inline DscCursor DscValueCursor(StatementText* text) {
    return DscMakeCursor(text->value.text, text->value.length);
}

int DscOnFileVersion(DescParseState*, StatementText*);
int DscOnOpenUI(DescParseState*, StatementText*);
int DscOnCloseUI(DescParseState*, StatementText*);
int DscOnNumericValue(DescParseState*, StatementText*);
int DscOnStringValue(DescParseState*, StatementText*);
int DscOnOptionCommand(DescParseState*, StatementText*);
int DscOnUIResDLLName(DescParseState*, StatementText*);
int DscOnExcDepDLLName(DescParseState*, StatementText*);
// Paper, tray and font-table option data.
int DscOnPageValue(DescParseState*, StatementText*);
int DscOnPageMMValue(DescParseState*, StatementText*);
int DscOnSlotPaper(DescParseState*, StatementText*);
int DscOnTTFS(DescParseState*, StatementText*);
// Commands and fonts.
int DscOnCommandGroup(DescParseState*, StatementText*);
int DscOnCommandString(DescParseState*, StatementText*);
int DscOnDeviceFonts(DescParseState*, StatementText*);
int DscOnFontCartridge(DescParseState*, StatementText*);
// Rules.
int DscOnJudge(DescParseState*, StatementText*);
int DscOnItem(DescParseState*, StatementText*);
int DscOnAction(DescParseState*, StatementText*);
int DscOnTransact(DescParseState*, StatementText*);
int DscOnAlertAction(DescParseState*, StatementText*);
int DscOnAlert(DescParseState*, StatementText*);
int DscOnExclusive(DescParseState*, StatementText*);

// The index of a compile's nodes (DscFindFirstNode, DscFindNode), kept in
// step with the node list as OpenUI statements append to it.
struct DscNodeIndex {
    static DWORD Key(WORD symbol, WORD variant) { return (DWORD(symbol) << 16) | variant; }
    std::unordered_map<WORD, ItemNode*> first;
    std::unordered_map<DWORD, ItemNode*> exact;
};
void DscFreeNodeIndex(DescParseState* state);
void DscFreeWordCache(DescParseState* state);
