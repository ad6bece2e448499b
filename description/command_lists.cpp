#include "description/command_lists.h"

#include "description/desc_statements.h"
#include "description/desc_vocabulary.h"
#include "description/rule_compiler.h"
#include "settings/item_table.h"
#include "settings/library_memory.h"

#include <cstdio>
#include <cstring>

namespace {

// The characters of a GroupType's name a note shows.
constexpr int kGroupNameNoteChars = 120;

const DescWordTable kSequencePoints[] = {
    {"JobStart", kDscSeqJobStart}, {"JobEnd", kDscSeqJobEnd},     {"PageStart", kDscSeqPageStart},
    {"PageEnd", kDscSeqPageEnd},   {"DocReset", kDscSeqDocReset}, {nullptr, 0},
};

void FreeCommandList(CommandNode* node) {
    while (node != nullptr) {
        CommandNode* next = node->next;
        if (node->kind == kCommandNodeConditional) {
            DscFreeCommandBlock(reinterpret_cast<ConditionalCommandNode*>(node)->block);
        } else if (node->kind == kCommandNodeText) {
            DscFreeMemory(reinterpret_cast<TextCommandNode*>(node)->text);
        }
        DscFreeMemory(node);
        node = next;
    }
}

// Parses entries up to the list's "}" (or the end) into *tail.
void ParseList(DescParseState* s, DscCursor& c, CommandNode** tail, int depth) {
    for (;;) {
        int kind = DscParseCommandEntryKind(c);
        if (kind == 0)
            return;
        CommandNode* node =
            kind == 1 ? DscParseConditionalCommand(s, c, depth + 1) : DscParseTypeCommand(s, c);
        if (node != nullptr) {
            *tail = node;
            tail = &node->next;
        }
        DscSkipSpace(c);
        if (DscAtEnd(c))
            return;
        if (DscPeekChar(c) == '}') {
            ++c.pos;
            return;
        }
    }
}

bool StartsWith(const DscCursor& c, DWORD pos, const char* word) {
    std::size_t n = std::strlen(word);
    return c.end - pos >= n && std::memcmp(c.text + pos, word, n) == 0;
}

// Position after the next occurrence of ch from pos, or 0 when none.
DWORD FindAfter(const DscCursor& c, DWORD pos, char ch) {
    for (DWORD i = pos; i < c.end; ++i) {
        if (c.text[i] == ch)
            return i + 1;
    }
    return 0;
}

void FreeFontEntries(DeviceFontEntry** entries, DWORD count) {
    if (entries == nullptr)
        return;
    for (DWORD i = 0; i < count; ++i) {
        if (entries[i] == nullptr)
            break;
        DscFreeMemory(entries[i]->name);
        DscFreeMemory(entries[i]);
    }
    DscFreeMemory(entries);
}

int OnFontList(DescParseState* s, StatementText* t, DeviceFontEntry**& field, DWORD& count) {
    DscCursor c = DscValueCursor(t);
    DWORD n = 0;
    DeviceFontEntry** entries = DscParseFontList(s, c, &n);
    FreeFontEntries(field, count);
    field = entries;
    count = n;
    return 1;
}

} // namespace

int DscSequenceSlot(int sequencePoint) {
    switch (sequencePoint) {
    case kDscSeqJobStart:
        return kDscCommandsJobStart;
    case kDscSeqJobEnd:
        return kDscCommandsJobEnd;
    case kDscSeqPageStart:
        return kDscCommandsPageStart;
    case kDscSeqPageEnd:
        return kDscCommandsPageEnd;
    case kDscSeqDocReset:
        return kDscCommandsDocReset;
    default:
        return -1;
    }
}

void DscFreeCommandBlock(CommandBlock* block) {
    if (block == nullptr)
        return;
    FreeCommandList(block->thenList);
    FreeCommandList(block->elseList);
    DscFreeMemory(block);
}

void DscFreeFontList(DeviceFontEntry** entries, DWORD count) {
    FreeFontEntries(entries, count);
}

int DscParseCommandEntryKind(DscCursor& c) {
    DscWord w = DscNextWord(c);
    if (w.text == nullptr || w.empty())
        return 0;
    int kind = w.is("Command") ? 1 : w.is("Type") ? 2 : 0;
    if (kind == 0 || w.end == '}') {
        DscUnreadEnd(c, w);
        return 0;
    }
    // The word may end at its own ':'.
    return DscPassChar(c, w, ':') ? kind : 0;
}

CommandBlock* DscParseCommandBlock(DescParseState* s, DscCursor& c, bool elseAllowed, int depth) {
    if (depth > kDscMaxCommandDepth) {
        DscNote(s, "command blocks nested too deep");
        c.pos = c.end;
        return nullptr;
    }
    auto* block = static_cast<CommandBlock*>(DscNew(s, sizeof(CommandBlock)));
    if (block == nullptr)
        return nullptr;
    ParseList(s, c, &block->thenList, depth);
    if (elseAllowed) {
        DscCursor look = c;
        DscSkipSpace(look);
        if (!DscAtEnd(look)) {
            DWORD colon =
                StartsWith(look, look.pos, "ElseIf") ? FindAfter(look, look.pos + 6, ':') : 0;
            DWORD brace = colon == 0 && StartsWith(look, look.pos, "Else")
                              ? FindAfter(look, look.pos + 4, '{')
                              : 0;
            if (colon != 0) {
                c.pos = colon;
                block->elseList = DscParseConditionalCommand(s, c, depth + 1);
            } else if (brace != 0) {
                c.pos = brace;
                ParseList(s, c, &block->elseList, depth);
            }
        }
    }
    if (block->thenList == nullptr && block->elseList == nullptr) {
        DscFreeMemory(block);
        return nullptr;
    }
    return block;
}

CommandNode* DscParseConditionalCommand(DescParseState* s, DscCursor& c, int depth) {
    DscWord w = DscNextWord(c);
    WORD number = 0;
    RuleRef ref = DscParseRuleRef(w.view());
    if ((ref & 0xFFFF0000u) == kRuleRefJudge) {
        number = static_cast<WORD>(ref);
    } else if ((ref & 0xFFFF0000u) == kRuleRefName && !w.empty()) {
        number = static_cast<WORD>(DscFindRuleName(s, w.view(), kDscRuleJudge));
        if (number == 0)
            DscNoteName(s, "unknown Judge name", w.text, w.length);
    }
    if (!DscPassChar(c, w, '{')) {
        DscNote(s, "a Command entry without '{'");
        return nullptr;
    }
    CommandBlock* block = DscParseCommandBlock(s, c, number != 0, depth);
    if (block == nullptr)
        return nullptr;
    block->condition = number;
    auto* node = static_cast<ConditionalCommandNode*>(DscNew(s, sizeof(ConditionalCommandNode)));
    if (node == nullptr) {
        DscFreeCommandBlock(block);
        return nullptr;
    }
    node->node.kind = kCommandNodeConditional;
    node->block = block;
    return &node->node;
}

namespace {

// Skips the rest of a refused entry's line, keeping a closing brace.
void SkipEntryLine(DscCursor& c, const DscWord& name) {
    DscUnreadEnd(c, name);
    while (!DscAtEnd(c) && !DscIsClass(DscPeekChar(c), kDscLineEnd) && DscPeekChar(c) != '}')
        ++c.pos;
}

// Keeps a GroupType entry for the check at the end of the compile.
void KeepItemEntry(DescParseState* s, ItemCommandNode* node, DWORD line, const char* name,
                   std::size_t length) {
    auto* entry = static_cast<DscItemEntry*>(DscNew(s, sizeof(DscItemEntry)));
    if (entry == nullptr)
        return;
    entry->node = &node->node;
    entry->line = line;
    const char* keyword = s->statement != nullptr ? s->statement->keyword.text : "";
    std::snprintf(entry->keyword, sizeof entry->keyword, "%s", keyword != nullptr ? keyword : "");
    std::snprintf(entry->name, sizeof entry->name, "%.*s",
                  static_cast<int>(length < sizeof entry->name ? length : sizeof entry->name - 1),
                  name);
    if (s->itemEntries.tail != nullptr)
        s->itemEntries.tail->next = entry;
    else
        s->itemEntries.head = entry;
    s->itemEntries.tail = entry;
}

// True when the description holds a node the driver writes the entry from:
// the entry's symbol with its variant, or an Identity node of the symbol.
bool HasNodeFor(const DescImageHeader* h, const ItemCommandNode* entry) {
    for (const ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
        if (n->symbol == entry->symbol &&
            (n->variant == entry->variant || (n->type & kDscTypeIdentity) != 0))
            return true;
    }
    return false;
}

// The entry kept for a node of the trees: the last one kept at that address
// (a node of a refused statement is freed and its address may be used again).
const DscItemEntry* EntryOf(const DscItemEntry* entries, const CommandNode* node) {
    const DscItemEntry* found = nullptr;
    for (const DscItemEntry* e = entries; e != nullptr; e = e->next) {
        if (e->node == node)
            found = e;
    }
    return found;
}

void CheckList(DescParseState* s, CommandNode** list);

void CheckBlock(DescParseState* s, CommandBlock* block) {
    if (block != nullptr) {
        CheckList(s, &block->thenList);
        CheckList(s, &block->elseList);
    }
}

// Refuses and takes out the item entries of a list that no node can write.
void CheckList(DescParseState* s, CommandNode** list) {
    CommandNode** at = list;
    while (*at != nullptr) {
        CommandNode* node = *at;
        if (node->kind == kCommandNodeConditional) {
            CheckBlock(s, reinterpret_cast<ConditionalCommandNode*>(node)->block);
        } else if (node->kind == kCommandNodeItem &&
                   !HasNodeFor(s->header, reinterpret_cast<ItemCommandNode*>(node))) {
            const DscItemEntry* e = EntryOf(s->itemEntries.head, node);
            std::snprintf(s->noteText, sizeof s->noteText,
                          "GroupType names an item with no node in the description '%s'",
                          e != nullptr ? e->name : "");
            DscRefuseLine(s, e != nullptr ? e->line : 0, e != nullptr ? e->keyword : "",
                          s->noteText);
            *at = node->next;
            DscFreeMemory(node);
            continue;
        }
        at = &node->next;
    }
}

} // namespace

void DscCheckItemEntries(DescParseState* s) {
    if (s->header != nullptr) {
        for (CommandBlock* block : s->header->commands)
            CheckBlock(s, block);
    }
    DscItemEntry* entry = s->itemEntries.head;
    s->itemEntries = {};
    while (entry != nullptr) {
        DscItemEntry* next = entry->next;
        DscFreeMemory(entry);
        entry = next;
    }
}

CommandNode* DscParseTypeCommand(DescParseState* s, DscCursor& c) {
    DscWord form = DscNextWord(c);
    if (form.end == '}')
        DscUnreadEnd(c, form);
    if (form.is("GroupType")) {
        DscWord name = DscNextWord(c);
        DscSymbolInfo symbol{};
        const char* nameText = name.text == nullptr ? "" : name.text;
        if (!DscLookupSymbol(s, name.view(), &symbol)) {
            const int shown = name.length > kGroupNameNoteChars ? kGroupNameNoteChars
                                                                : static_cast<int>(name.length);
            std::snprintf(s->noteText, sizeof(s->noteText),
                          "unknown item in GroupType '%.*s': no job carries its line", shown,
                          nameText);
            DscNote(s, s->noteText);
            SkipEntryLine(c, name);
            return nullptr;
        }
        // The driver writes an entry's command from its setting's value: a
        // node without a setting item would leave every job unwritable.
        if (symbol.itemId == 0 && StgItemIdOfSymbol(symbol.symbolNumber) == 0) {
            DscCursor at = c;
            at.pos = static_cast<DWORD>(name.text - c.text);
            DscRefuseEntry(s, at, "GroupType names a node without a setting item", nameText,
                           name.length);
            SkipEntryLine(c, name);
            return nullptr;
        }
        WORD variant = 0;
        if (DscIsClass(name.end, kDscBlank)) {
            while (!DscAtEnd(c) && DscIsClass(DscPeekChar(c), kDscBlank))
                ++c.pos;
            if (!DscAtEnd(c) && !DscIsClass(DscPeekChar(c), kDscLineEnd)) {
                DWORD used = 0;
                variant = static_cast<WORD>(DscParseInt(c.text + c.pos, c.end - c.pos, &used));
                c.pos += used;
            }
        } else {
            DscUnreadEnd(c, name);
        }
        auto* node = static_cast<ItemCommandNode*>(DscNew(s, sizeof(ItemCommandNode)));
        if (node == nullptr)
            return nullptr;
        node->node.kind = kCommandNodeItem;
        node->symbol = symbol.symbolNumber;
        node->variant = variant;
        KeepItemEntry(s, node, DscLineAt(s, c), nameText, name.length);
        return &node->node;
    }
    if (form.is("StringType")) {
        DscWord numberWord = DscNextWord(c);
        if (numberWord.end == '}')
            DscUnreadEnd(c, numberWord);
        INT number = DscRuleNumber(numberWord.view());
        if (number == 0) {
            DscNote(s, "StringType without a command-string number");
            return nullptr;
        }
        auto* node = static_cast<TextCommandNode*>(DscNew(s, sizeof(TextCommandNode)));
        if (node == nullptr)
            return nullptr;
        node->node.kind = kCommandNodeText;
        node->number = static_cast<ULONGLONG>(static_cast<LONGLONG>(number));
        return &node->node;
    }
    if (form.is("FontType")) {
        auto* node = static_cast<CommandNode*>(DscNew(s, sizeof(CommandNode)));
        if (node == nullptr)
            return nullptr;
        node->kind = kCommandNodeFonts;
        return node;
    }
    DscNoteName(s, "unknown Type entry", form.text == nullptr ? "" : form.text, form.length);
    return nullptr;
}

DeviceFontEntry** DscParseFontList(DescParseState* s, DscCursor& c, DWORD* count) {
    *count = 0;
    DscWord head = DscNextWord(c);
    if (!head.is("IDList") || head.end == '\0')
        return nullptr;
    if (head.end != '{' && !DscSkipPast(c, '{'))
        return nullptr;
    DscCursor scan = c;
    DWORD entries = 0;
    for (;;) {
        if (!DscSkipPast(scan, '{') || !DscSkipPast(scan, '}'))
            break;
        ++entries;
        DscSkipSpace(scan);
        if (DscPeekChar(scan) == '}')
            break;
    }
    if (entries == 0)
        return nullptr;
    auto* array = static_cast<DeviceFontEntry**>(DscNew(s, entries * sizeof(DeviceFontEntry*)));
    if (array == nullptr)
        return nullptr;
    DWORD filled = 0;
    while (filled < entries && DscSkipPast(c, '{')) {
        char* name = DscCopyQuotedText(s, c, false, '}');
        if (name == nullptr) {
            DscNote(s, "a font entry without a name ends the list");
            break;
        }
        auto* entry = static_cast<DeviceFontEntry*>(DscNew(s, sizeof(DeviceFontEntry)));
        if (entry == nullptr) {
            DscFreeMemory(name);
            break;
        }
        entry->name = name;
        if (!DscAtEnd(c)) {
            char next = '\0';
            entry->fontId = DscNextNumber(c, &next);
        }
        array[filled++] = entry;
        if (!DscSkipPast(c, '}'))
            break;
    }
    if (filled == 0) {
        DscFreeMemory(array);
        return nullptr;
    }
    *count = filled;
    return array;
}

int DscOnCommandGroup(DescParseState* s, StatementText* t) {
    if (t->value.length == 0)
        return 1;
    DscCursor c = DscValueCursor(t);
    DscWord w = DscNextWord(c);
    int slot = DscSequenceSlot(static_cast<int>(DscLookupWord(kSequencePoints, w.view(), 0)));
    if (slot < 0) {
        DscNote(s, "unknown sequence point");
        return 1;
    }
    if (!DscPassChar(c, w, '{')) {
        DscNote(s, "CommandGroup without '{'");
        return 1;
    }
    CommandBlock* block = DscParseCommandBlock(s, c, false, 0);
    DscFreeCommandBlock(s->header->commands[slot]);
    s->header->commands[slot] = block;
    return 1;
}

int DscOnCommandString(DescParseState* s, StatementText* t) {
    INT number = DscRuleNumber({t->option.text, t->option.length});
    if (number == 0)
        return DscReject(s, "command string number 0");
    DscCursor c = DscValueCursor(t);
    char* text = DscCopyQuotedText(s, c);
    if (text == nullptr)
        return DscReject(s, s->outOfMemory ? "no memory" : "empty command text");
    auto* node = static_cast<CommandStringNode*>(DscNew(s, sizeof(CommandStringNode)));
    if (node == nullptr) {
        DscFreeMemory(text);
        return DscReject(s, "no memory");
    }
    node->number = number;
    node->length = static_cast<INT>(std::strlen(text) + 1);
    node->text = text;
    if (s->commandStrings.tail == nullptr) {
        s->commandStrings.head = node;
    } else {
        s->commandStrings.tail->next = node;
    }
    s->commandStrings.tail = node;
    return 1;
}

int DscOnDeviceFonts(DescParseState* s, StatementText* t) {
    return OnFontList(s, t, s->header->deviceFonts, s->header->deviceFontCount);
}

int DscOnFontCartridge(DescParseState* s, StatementText* t) {
    return OnFontList(s, t, s->header->fontCartridges, s->header->fontCartridgeCount);
}
