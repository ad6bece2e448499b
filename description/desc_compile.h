// The description compiler: reads a printer description statement by
// statement and builds the parse state that the image writer flattens.
#pragma once

#include "description/desc_records.h"

struct StatementText;
struct DscCursor;
struct DscVocabulary;

#include <cstddef>

// Result codes of the statement reader and the statement dispatcher.
enum : int {
    kDscStatementOk = 0,
    kDscEndOfFile = 1,
    kDscStatementDropped = 3,
    kDscNoMemory = 4,
};

// What a compile tells its author: every statement it refused, and why a
// compile failed.  All fields are optional.
struct DscCompileListing {
    // Called for each refused statement (line of its "*", keyword, reason)
    // and, with warning set, for each ignored part of an accepted one.
    void (*report)(void* user, DWORD line, const char* keyword, const char* reason, bool warning);
    void* user;
    DWORD statements; // statements read
    DWORD refused;    // statements dropped by the reader or refused by a handler
    DWORD warnings;   // parts of accepted statements that were ignored
    DWORD failLine;   // where a failed compile stopped (0 when it did not fail)
    const char* failReason;
    // A quote, parenthesis or brace left open at the end of the text: the
    // statement holding it is lost and the compile keeps what came before.
    DWORD unclosedLine;          // line where it was opened (0: nothing open)
    DWORD unclosedLines;         // lines it swallowed, from that line to the end
    DWORD unclosedStatementLine; // line of the lost statement's "*"
    const char* unclosedWhat;    // "quote", "parenthesis" or "brace"
    // The first byte no text holds (DscFindNotText): its line (0: every
    // byte is text) and its value.  The driver does not use such a file.
    DWORD notTextLine;
    BYTE notTextByte;
};

// Finds the first byte of a text that no text holds: a control byte or DEL
// other than tab, the line ends, form feed and the old end-of-file mark.
// Its line into *line and the byte into *byte; false when every byte is
// text (both left as they were).
bool DscFindNotText(const void* bytes, std::size_t size, DWORD* line, BYTE* byte);

struct DscRuleIndex;
struct DscNodeIndex;
struct DscWordCache;

// Head and tail of a singly linked list appended at its tail.
template <typename T> struct DscChain {
    T* head;
    T* tail;
};

// A GroupType entry of a command list as read, kept until the end of the
// compile, when its item must have a node in the description.
struct DscItemEntry {
    DscItemEntry* next;
    const CommandNode* node; // compared by address only: a refused statement frees it
    DWORD line;
    char keyword[32];
    char name[64];
};

struct DescParseState {
    DescImageHeader* header;
    ItemNode* nodeTail;
    char* openName; // the open OpenUI block's name without its "*", or null
    WORD openSymbol;
    WORD openVariant;
    INT keywordHint; // index + 1 of the keyword matched last, 0 none
    DscChain<CommandStringNode> commandStrings;
    DscChain<JudgeRecord> judges;
    DscChain<RuleListHead> itemLists;
    DscChain<RuleListHead> actionLists;
    DscChain<RuleListHead> transactLists;
    DscChain<RuleListHead> alertActionLists;
    DscChain<RuleListHead> alertLists;
    ExclusiveRecord* exclusives;

    // Compile-time companions, not part of what the image writer reads.
    const DscVocabulary* vocabulary;
    // Rule names of the six kinds and Judges by number, found in constant time.
    DscRuleIndex* ruleIndex;
    // Nodes by symbol (the first of each) and by symbol and variant.
    DscNodeIndex* nodeIndex;
    // The words looked up so far, with the vocabulary's answers.
    DscWordCache* wordCache;
    bool fileVersionSeen;
    bool outOfMemory;         // set by any failed allocation: the compile fails
    const char* rejectReason; // why the last statement was refused
    DscCompileListing* listing;
    const StatementText* statement; // the statement being handled
    DWORD entryLine; // line of the row of a braced list being read; 0 = the statement's
    // The line of the statement's value counted up to lineMarkPos, kept as
    // the reader moves through the value: a later position counts on from
    // here, so the rows of a long list cost one pass over the value.
    DWORD lineMarkPos;
    DWORD lineMarkLine;
    DscChain<DscItemEntry> itemEntries; // the GroupType entries read so far
    char noteText[200];
};

// Compiles a description held in memory; vocabulary null takes the system
// vocabulary.  Returns the parse state, or null without memory.  A statement
// left open at the end of the text (quote, parenthesis or brace) is lost and
// recorded in the listing; the compile keeps what was read before it.
DescParseState* DscCompileBuffer(const void* bytes, std::size_t size,
                                 const DscVocabulary* vocabulary, DscCompileListing* listing);

// Compiles the description file at a Windows path (mapped read-only).
DescParseState* DscCompileDescription(LPCWSTR path, const DscVocabulary* vocabulary = nullptr,
                                      DscCompileListing* listing = nullptr);

void DscFreeParseState(DescParseState* state);

// The value of the first "FileVersion" statement as UTF-16 (at most 14
// characters and a NUL) into version (15 units); untouched without one.
// The buffer form tells whether it found the statement.
BOOL DscProbeFileVersionBuffer(const void* bytes, std::size_t size, WCHAR* version);
void DscProbeFileVersion(LPCWSTR path, WCHAR* version);
// The same over a file opened for reading at its start: reads no more of
// the file than the statements up to the "FileVersion" statement.
void DscProbeFileVersionFile(HANDLE file, WCHAR* version);

// The full path of the printer driver's data file (heap copy, freed with
// DscFreeMemory), or null.
WCHAR* DscGetDataFileName(HANDLE printer);

// Reads a whole file (not empty) into a heap block, freed with
// DscFreeMemory.  A description is small: reading it costs less than
// mapping it, whose unmapping flushes every CPU's address translations.
BOOL DscReadFile(LPCWSTR path, const void** bytes, DWORD* size);
// Reads exactly size bytes from where an open file stands.
bool DscReadAll(HANDLE file, BYTE* into, DWORD size);

// Parse-state helpers shared by the statement handlers.
void* DscNew(DescParseState* state, std::size_t size);
char* DscNewText(DescParseState* state, const char* text, std::size_t length);
int DscReject(DescParseState* state, const char* reason); // returns 0
// Reports an ignored part of the statement being handled.
void DscNote(DescParseState* state, const char* reason);
void DscNoteName(DescParseState* state, const char* reason, const char* name, std::size_t length);
// The description's line where a cursor over the statement's value stands
// (an entry of a braced list is on a line of its own).
DWORD DscLineAt(DescParseState* state, const DscCursor& cursor);
// Refuses one entry of the statement being handled, at the given line; the
// rest of the statement stands.
void DscRefuseLine(DescParseState* state, DWORD line, const char* reason);
// The same at the entry's own line, with its name.
void DscRefuseEntry(DescParseState* state, const DscCursor& cursor, const char* reason,
                    const char* name, std::size_t length);
// The same for a statement read before, under its keyword.
void DscRefuseLine(DescParseState* state, DWORD line, const char* keyword, const char* reason);

// Frees one command tree, a font list and the records hanging off a node.
void DscFreeCommandBlock(CommandBlock* block);
void DscFreeFontList(DeviceFontEntry** entries, DWORD count);
void DscFreeNodeOptions(ItemNode* node);
