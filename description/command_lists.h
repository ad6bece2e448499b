// Command groups (the command text of the five sequence points of a job),
// command strings and the device-font and font-cartridge lists.
#pragma once

#include "description/desc_compile.h"
#include "description/desc_value_text.h"

// Header slot of a sequence point (kDscSeq...), or -1.
int DscSequenceSlot(int sequencePoint);

// Parses one list after its "{" (and, when allowed, its Else or ElseIf
// part); null for a block with neither list.
CommandBlock* DscParseCommandBlock(DescParseState* state, DscCursor& c, bool elseAllowed,
                                   int depth);
// 1 "Command", 2 "Type" (with the ':' after it passed), 0 none.
int DscParseCommandEntryKind(DscCursor& c);
CommandNode* DscParseConditionalCommand(DescParseState* state, DscCursor& c, int depth);
CommandNode* DscParseTypeCommand(DescParseState* state, DscCursor& c);
// At the end of a compile: refuses, at its own line, each GroupType entry
// whose item has no node in the description (the driver could not write
// it), takes it out of its list and frees the entries kept.
void DscCheckItemEntries(DescParseState* state);
// "IDList { { "name" id } ... }": the entry array and its count, or null.
DeviceFontEntry** DscParseFontList(DescParseState* state, DscCursor& c, DWORD* count);

// Nesting limit of command blocks (Command entries and ElseIf chains).
inline constexpr int kDscMaxCommandDepth = 64;
