// Paper, tray and font-table data of the options of PickPage, PickSlot and
// FontTbl items: PageValue, PageMMValue, SlotPaper and TTFS.
#include "description/desc_statements.h"
#include "description/desc_vocabulary.h"
#include "settings/library_memory.h"

namespace {

// The option named by the statement's translation word, on the first node
// of the open item when that node has the given type.
OptionRecord* TypedOption(DescParseState* s, StatementText* t, WORD type) {
    // Without an open item, an option name or a value, the statement is dropped with no note.
    if (s->openName == nullptr || t->translation.length == 0 || t->value.length == 0)
        return nullptr;
    ItemNode* node = DscFindFirstNode(s, s->openSymbol);
    if (node == nullptr)
        return nullptr;
    // Flag bits are masked out before comparing, so a flagged node still matches. Callers cast the
    // returned record to the option layout of the type they asked for, and this check is what that
    // cast relies on.
    if ((node->type & static_cast<WORD>(~kDscTypeFlagBits)) != type) {
        DscNote(s, "option data for an item of another type");
        return nullptr;
    }
    INT value = 0;
    if (!DscLookupConstant(s, t->translation.text, &value)) {
        DscNote(s, "unknown option constant");
        return nullptr;
    }
    OptionRecord* option =
        DscFindOption(static_cast<WORD>(value), static_cast<OptionRecord*>(node->options));
    if (option == nullptr)
        DscNote(s, "the item has no such option");
    return option;
}

// Moves the cursor past the opening quote of a number list.
bool PassQuote(DscCursor& c, const DscWord& last) {
    // A word that ended at the quote has already taken the cursor past it; searching again would
    // stop at the closing quote instead.
    if (last.end == '"')
        return true;
    DscSkipSpace(c);
    return DscSkipPast(c, '"');
}

void FreeTexts(char** texts, INT count) {
    if (texts == nullptr)
        return;
    for (INT i = 0; i < count; ++i)
        DscFreeMemory(texts[i]);
    DscFreeMemory(texts);
}

} // namespace

// Reads resolution, orientation, an optional condition name with its value, then up to six quoted
// numbers. Everything is gathered in a local area first, so a statement given up halfway leaves
// the option's list as it was. The result is 1 whether or not an area was added.
int DscOnPageValue(DescParseState* s, StatementText* t) {
    auto* option = reinterpret_cast<PaperOptionRecord*>(TypedOption(s, t, kDscTypePickPage));
    if (option == nullptr)
        return 1;
    DscCursor c = DscValueCursor(t);
    PageAreaRecord area{};
    INT value = 0;
    DscWord resolution = DscNextWord(c);
    if (DscLookupConstant(s, resolution.view(), &value)) {
        area.resolution = static_cast<WORD>(value);
    } else {
        area.resolution = static_cast<WORD>(DscParseInt(
            resolution.text == nullptr ? "" : resolution.text, resolution.length, nullptr));
    }
    if (area.resolution == 0) {
        DscNote(s, "PageValue without a resolution");
        return 1;
    }
    DscWord orientation = DscNextWord(c);
    if (!DscLookupConstant(s, orientation.view(), &value)) {
        DscNote(s, "PageValue without an orientation constant");
        return 1;
    }
    area.orientation = static_cast<WORD>(value);
    DscWord last = orientation;
    // The condition is looked for only when neither the orientation word nor the next character
    // has reached the quote. last follows the final word read, which tells PassQuote whether the
    // quote is already behind the cursor.
    if (orientation.end != '"') {
        DscSkipSpace(c);
        if (DscPeekChar(c) != '"') {
            DscWord symbolWord = DscNextWord(c);
            DscSymbolInfo symbol{};
            if (!DscLookupSymbol(s, symbolWord.view(), &symbol)) {
                DscNote(s, "PageValue with an unknown condition name");
                return 1;
            }
            area.conditionSymbol = symbol.symbolNumber;
            DscWord valueWord = DscNextWord(c);
            if (DscLookupConstant(s, valueWord.view(), &value)) {
                area.conditionValue = static_cast<WORD>(value);
            } else {
                // A value that is no known constant is taken as a truth word: True gives 1, other
                // text 0.
                area.conditionValue = valueWord.is("True") ? 1 : 0;
            }
            last = valueWord;
        }
    }
    INT numbers[6] = {};
    if (PassQuote(c, last)) {
        int count = DscReadQuotedNumbers(c, numbers, 6);
        INT* fields[6] = {&area.left,   &area.top,     &area.width,
                          &area.height, &area.extentX, &area.extentY};
        // Only the numbers read are copied: with four, left, top, width and height are set and
        // both extents keep 0.
        for (int i = 0; i < count; ++i)
            *fields[i] = numbers[i];
    } else {
        DscNote(s, "PageValue without its area numbers");
    }
    auto* record = static_cast<PageAreaRecord*>(DscNew(s, sizeof(PageAreaRecord)));
    if (record == nullptr)
        return 1;
    *record = area;
    // Walking the address of the next pointer treats an empty list like a filled one and keeps
    // areas in statement order.
    PageAreaRecord** tail = &option->areas;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = record;
    return 1;
}

int DscOnPageMMValue(DescParseState* s, StatementText* t) {
    auto* option = reinterpret_cast<PaperOptionRecord*>(TypedOption(s, t, kDscTypePickPage));
    if (option == nullptr)
        return 1;
    DscCursor c = DscValueCursor(t);
    if (!DscSkipPast(c, '"'))
        return 1;
    INT numbers[2] = {};
    int count = DscReadQuotedNumbers(c, numbers, 2);
    // A number replaces its field only when present, so a single one sets width and leaves length
    // alone.
    if (count > 0)
        option->width = numbers[0];
    if (count > 1)
        option->length = numbers[1];
    return 1;
}

int DscOnSlotPaper(DescParseState* s, StatementText* t) {
    auto* option = reinterpret_cast<TrayOptionRecord*>(TypedOption(s, t, kDscTypePickSlot));
    if (option == nullptr)
        return 1;
    DscCursor c = DscValueCursor(t);
    if (!DscSkipPast(c, '{'))
        return 1;
    // Count the names up to "}", then take their values; every one must exist.
    DscCursor scan = c;
    // scan runs ahead while c stays at the first name for the second pass. Both passes skip empty
    // words, so the array size matches what is stored.
    DWORD count = 0;
    for (;;) {
        DscWord w = DscNextWord(scan);
        if (w.text == nullptr)
            break;
        if (!w.empty())
            ++count;
        if (w.end == '}')
            break;
    }
    WORD* papers = nullptr;
    if (count != 0) {
        papers = static_cast<WORD*>(DscNew(s, count * sizeof(WORD)));
        if (papers == nullptr)
            return 1;
        DWORD filled = 0;
        while (filled < count) {
            DscWord w = DscNextWord(c);
            if (w.text == nullptr)
                break;
            if (!w.empty()) {
                INT value = 0;
                if (!DscLookupConstant(s, w.view(), &value)) {
                    // The new array is not yet attached to the option, so it is freed here and the
                    // earlier paper list stays in force.
                    DscFreeMemory(papers);
                    DscNote(s, "SlotPaper names an unknown paper");
                    return 1;
                }
                papers[filled++] = static_cast<WORD>(value);
            }
            if (w.end == '}')
                break;
        }
    }
    // A later SlotPaper replaces the earlier list. With no names before the brace, papers is null
    // and the count 0, which clears it.
    DscFreeMemory(option->papers);
    option->papers = papers;
    option->paperCount = static_cast<INT>(count);
    return 1;
}

int DscOnTTFS(DescParseState* s, StatementText* t) {
    auto* option = reinterpret_cast<FontTableOptionRecord*>(TypedOption(s, t, kDscTypeFontTbl));
    if (option == nullptr)
        return 1;
    DscCursor c = DscValueCursor(t);
    DscWord head = DscNextWord(c);
    if (!head.is("IDList") || !DscPassChar(c, head, '{'))
        return 1;
    // Each pair sits in its own braces, so counting groups until another character follows gives
    // the size of both arrays.
    DscCursor scan = c;
    DWORD count = 0;
    for (;;) {
        DscSkipSpace(scan);
        if (DscPeekChar(scan) != '{')
            break;
        ++count;
        if (!DscSkipPast(scan, '}'))
            break;
    }
    char** first = nullptr;
    char** second = nullptr;
    DWORD filled = 0;
    if (count != 0) {
        first = static_cast<char**>(DscNew(s, count * sizeof(char*)));
        second = static_cast<char**>(DscNew(s, count * sizeof(char*)));
        if (first == nullptr || second == nullptr) {
            DscFreeMemory(first);
            DscFreeMemory(second);
            return 1;
        }
        while (filled < count) {
            DscSkipSpace(c);
            if (DscPeekChar(c) != '{')
                break;
            ++c.pos;
            char* a = DscCopyQuotedText(s, c, false, '}');
            // The second name is read only if the first was; neither array owns a half-read pair
            // yet, so it is freed below.
            char* b = a != nullptr ? DscCopyQuotedText(s, c, false, '}') : nullptr;
            if (a == nullptr || b == nullptr) {
                DscFreeMemory(a);
                DscFreeMemory(b);
                DscNote(s, "a TTFS pair without both names ends the list");
                break;
            }
            first[filled] = a;
            second[filled] = b;
            ++filled;
            DscSkipPast(c, '}');
        }
    }
    // The old texts are freed by the old pairCount, so this must come before it is overwritten.
    // The count stored is filled, not count: if the last of three pairs is incomplete, 2 is stored
    // and the unused third slots are not counted.
    FreeTexts(option->firstNames, option->pairCount);
    FreeTexts(option->secondNames, option->pairCount);
    option->firstNames = first;
    option->secondNames = second;
    option->pairCount = static_cast<INT>(filled);
    return 1;
}
