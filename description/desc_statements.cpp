/*
 * Routes parsed statements to their handlers and implements those that open, fill and close item
 * nodes. OpenUI appends a node to the header's list and indexes it. While its block is open,
 * statements named after the item, or "Default" plus that name, fill it; CloseUI then turns a list
 * item's default from an option value into a list position. Words are resolved through a
 * per-compile cache in front of the vocabulary. A failed allocation sets the state's out-of-memory
 * flag, which the caller must check after each statement, because handlers may still report
 * success.
 */
#include "description/desc_statements.h"

#include "description/desc_vocabulary.h"
#include "platform/kernel/text.h"
#include "settings/library_memory.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// PickPage, PickSlot and FontTbl contain the PickOne bit, so a test of that bit alone covers the
// whole family. The null entry ends the table.
const DescWordTable kTypeWords[] = {
    {"PickOne", kDscTypePickOne},
    {"PickMany", kDscTypePickMany},
    {"Boolean", kDscTypeBoolean},
    {"Numeric", kDscTypeNumeric},
    {"String", kDscTypeString},
    {"PickPage", kDscTypePickPage},
    {"PickSlot", kDscTypePickSlot},
    {"FontTbl", kDscTypeFontTbl},
    {"Identity", kDscTypeIdentity},
    {"TypeUnknown", kDscTypeUnknown},
    {nullptr, 0},
};

const DescWordTable kStringKinds[] = {
    {"MultiByte", kDscStringMultiByte}, {"ASCII", kDscStringAscii}, {"Numeric", kDscStringNumeric},
    {"Capital", kDscStringCapital},     {"Small", kDscStringSmall}, {nullptr, 0},
};

const DescWordTable kStringModifiers[] = {
    {"Password", kDscStringPassword},
    {"ShowCapital", kDscStringShowCapital},
    {"ShowSmall", kDscStringShowSmall},
    {nullptr, 0},
};

// What a node's options field holds, by its type word.
enum class Storage { None, List, Boolean, Numeric, String };

// Flag bits are ignored: an Identity of a PickSlot item, 0x1201, is a list like its target. An
// Identity whose target was not found has no other bits, gives None, and its option statements
// then have no effect.
Storage StorageOf(WORD type) {
    WORD t = type & static_cast<WORD>(~kDscTypeFlagBits);
    if ((type & kDscTypePickOne) != 0 || t == kDscTypePickMany)
        return Storage::List;
    if (t == kDscTypeBoolean)
        return Storage::Boolean;
    if (t == kDscTypeNumeric)
        return Storage::Numeric;
    if (t == kDscTypeString)
        return Storage::String;
    return Storage::None;
}

// A type word: at most 15 characters, an unknown word counts as PickOne
// and is noted at the statement's line ("Password", a modifier of a
// StringValue, is no type).
constexpr DWORD kNoType = 0xFFFFFFFFu;
WORD LookupType(DescParseState* s, std::string_view word) {
    // The marker for "no such word" is wider than a type word, so no table value can be mistaken
    // for it.
    const DWORD type = word.size() > 15 ? kNoType : DscLookupWord(kTypeWords, word, kNoType);
    if (type == kNoType) {
        DscNoteName(s, "unknown type word counts as PickOne", word.data(), word.size());
        return kDscTypePickOne;
    }
    return static_cast<WORD>(type);
}

// Gives the index where the run ends, which is n when neither a blank nor, if asked for, a bar
// follows.
std::size_t RunTo(const char* v, std::size_t i, std::size_t n, bool stopAtBar) {
    while (i < n && !DscIsClass(v[i], kDscBlank) && !(stopAtBar && v[i] == '|'))
        ++i;
    return i;
}

std::size_t SkipBlank(const char* v, std::size_t i, std::size_t n) {
    while (i < n && DscIsClass(v[i], kDscBlank))
        ++i;
    return i;
}

// Parses the OpenUI type word into the node; the Identity target goes to
// the variant field.
void ParseTypeWord(DescParseState* s, const char* v, std::size_t n, ItemNode* node) {
    std::size_t i = RunTo(v, 0, n, true);
    WORD type = LookupType(s, {v, i});
    // An unknown target leaves the variant at 0, which OpenUI takes as having no target to copy
    // from.
    if (type == kDscTypeIdentity) {
        std::size_t j = SkipBlank(v, i, n);
        if (j < n && v[j] == '*') {
            std::size_t end = RunTo(v, j + 1, n, false);
            DscSymbolInfo target{};
            if (DscLookupSymbol(s, {v + j + 1, end - j - 1}, &target))
                node->variant = target.symbolNumber;
        }
    } else {
        // A second type word behind a bar adds its bits. In "PickOne | TypeUnknown" the first word
        // ends at index 7, the bar is found at 8 and the second word starts at 10, giving 0x0001 |
        // 0x2000 = 0x2001.
        const void* bar = i < n ? std::memchr(v + i, '|', n - i) : nullptr;
        if (bar != nullptr) {
            std::size_t j = SkipBlank(v, static_cast<const char*>(bar) - v + 1, n);
            std::size_t end = RunTo(v, j, n, false);
            type |= LookupType(s, {v + j, end - j});
        }
    }
    node->type = type;
}

std::size_t CountOptions(const OptionRecord* list) {
    std::size_t n = 0;
    for (; list != nullptr; list = list->next)
        ++n;
    return n;
}

// Appends an option record unless one with its value is there already.
// Returns false when the record was dropped as a duplicate.
bool AppendOption(ItemNode* node, OptionRecord* rec) {
    // On false the record still belongs to the caller, who must free it. The record that starts a
    // list also sets the ownership mark, without which DscFreeNodeOptions would leave the list
    // alone.
    auto* list = static_cast<OptionRecord*>(node->options);
    if (list == nullptr) {
        node->options = rec;
        DscNodeMarks(node) |= kDscNodeOwnsOptions;
        return true;
    }
    if (DscFindOption(rec->value, list) != nullptr)
        return false;
    while (list->next != nullptr)
        list = list->next;
    list->next = rec;
    return true;
}

// The type must be the one the record was allocated for, since it decides which larger record the
// pointer is cast to. The next link is not followed; callers walk the list themselves.
void FreeOptionRecord(OptionRecord* rec, WORD type) {
    WORD t = type & static_cast<WORD>(~kDscTypeFlagBits);
    DscFreeMemory(rec->command);
    if (t == kDscTypePickPage) {
        PageAreaRecord* area = reinterpret_cast<PaperOptionRecord*>(rec)->areas;
        while (area != nullptr) {
            PageAreaRecord* next = area->next;
            DscFreeMemory(area);
            area = next;
        }
    } else if (t == kDscTypePickSlot) {
        DscFreeMemory(reinterpret_cast<TrayOptionRecord*>(rec)->papers);
    } else if (t == kDscTypeFontTbl) {
        auto* font = reinterpret_cast<FontTableOptionRecord*>(rec);
        // The two name arrays are tested separately, so a record that has just one of them can be
        // released too.
        for (INT i = 0; i < font->pairCount; ++i) {
            if (font->firstNames != nullptr)
                DscFreeMemory(font->firstNames[i]);
            if (font->secondNames != nullptr)
                DscFreeMemory(font->secondNames[i]);
        }
        DscFreeMemory(font->firstNames);
        DscFreeMemory(font->secondNames);
    }
    DscFreeMemory(rec);
}

// Adds an option of the node with the constant's value and an optional
// command text (owned by the record).
void AddOption(DescParseState* s, ItemNode* node, INT value, char* command) {
    // Takes over the command text whatever happens: it ends up in the list, or is freed with a
    // duplicate record or after a failed allocation. A duplicate is dropped here without a note.
    auto* rec = static_cast<OptionRecord*>(DscNew(s, DscOptionRecordSize(node->type)));
    if (rec == nullptr) {
        DscFreeMemory(command);
        return;
    }
    rec->value = static_cast<WORD>(value);
    rec->command = command;
    if (!AppendOption(node, rec))
        FreeOptionRecord(rec, node->type);
}

// Creates the record on first use. Zero-filled, it means a default of False and no texts. The node
// must already be known to be Boolean, as the pointer is cast without a test.
BooleanRecord* BooleanOf(DescParseState* s, ItemNode* node) {
    if (node->options == nullptr) {
        node->options = DscNew(s, sizeof(BooleanRecord));
        if (node->options != nullptr)
            DscNodeMarks(node) |= kDscNodeOwnsOptions;
    }
    return static_cast<BooleanRecord*>(node->options);
}

// Works like BooleanOf, so a default statement may come before the StringValue statement that
// describes the same item.
StringRecord* StringOf(DescParseState* s, ItemNode* node) {
    if (node->options == nullptr) {
        node->options = DscNew(s, sizeof(StringRecord));
        if (node->options != nullptr)
            DscNodeMarks(node) |= kDscNodeOwnsOptions;
    }
    return static_cast<StringRecord*>(node->options);
}

// IDList { NAME  { NAME "text" } ... } of an option statement without option word.
void ParseIdList(DescParseState* s, ItemNode* node, DscCursor& c) {
    // Takes bare names and braced names with a text, mixed: IDList { A {B "x"} } adds A without a
    // command and B with x. A name the vocabulary lacks ends the list there, and the options
    // before it stay.
    DscWord head = DscNextWord(c);
    if (!head.is("IDList") || !DscPassChar(c, head, '{'))
        return;
    for (;;) {
        DscSkipSpace(c);
        char ch = DscPeekChar(c);
        if (ch == '\0')
            return;
        if (ch == '}') {
            ++c.pos;
            return;
        }
        bool braced = ch == '{';
        if (braced)
            ++c.pos;
        DscWord name = DscNextWord(c);
        INT value = 0;
        if (name.empty() || !DscLookupConstant(s, name.view(), &value))
            return;
        char* text = nullptr;
        if (braced) {
            // A name that ended at the closing brace has no text. Otherwise the copy is told
            // whether the name ran straight into the opening quote, which has then already been
            // consumed.
            if (name.end != '}') {
                text = DscCopyQuotedText(s, c, name.end == '"', '}');
                DscSkipPast(c, '}');
            }
            AddOption(s, node, value, text);
            continue;
        }
        AddOption(s, node, value, nullptr);
        // The word reader consumed the closing brace as the end of the name, so the list ends here
        // and not at the top of the loop.
        if (name.end == '}')
            return;
        // The brace that ended this name opens the next entry and is put back. Otherwise the B of
        // A{B "x"} would be taken as a bare name and its text would be lost.
        if (name.end == '{')
            DscUnreadEnd(c, name);
    }
}

void OnOptionStatement(DescParseState* s, StatementText* t) {
    // Options go to the first node of the item, not to the variant that is open, because variants
    // share the base's list.
    ItemNode* node = DscFindFirstNode(s, s->openSymbol);
    if (node == nullptr)
        return;
    Storage storage = StorageOf(node->type);
    DscCursor c = DscValueCursor(t);
    // Without an option word the statement can only carry the IDList form, and that has a meaning
    // for list items alone.
    if (t->option.length == 0) {
        if (storage == Storage::List)
            ParseIdList(s, node, c);
        return;
    }
    if (storage == Storage::List) {
        INT value = 0;
        if (!DscLookupConstant(s, t->option.text, &value)) {
            DscNote(s, "unknown option constant");
            return;
        }
        char* text = t->value.length != 0 ? DscCopyQuotedText(s, c) : nullptr;
        auto* rec = static_cast<OptionRecord*>(DscNew(s, DscOptionRecordSize(node->type)));
        if (rec == nullptr) {
            DscFreeMemory(text);
            return;
        }
        rec->value = static_cast<WORD>(value);
        rec->command = text;
        // The first record with a value wins, so the new one is freed together with its command
        // text.
        if (!AppendOption(node, rec)) {
            FreeOptionRecord(rec, node->type);
            DscNote(s, "option already listed; the first one is kept");
        }
    } else if (storage == Storage::Boolean) {
        BooleanRecord* rec = BooleanOf(s, node);
        if (rec == nullptr || t->value.length == 0)
            return;
        char* text = DscCopyQuotedText(s, c);
        // An option word other than "True" sets the off text. Here a repeated statement replaces
        // the earlier text, in contrast to the list case above.
        char*& slot = std::strcmp(t->option.text, "True") == 0 ? rec->onText : rec->offText;
        DscFreeMemory(slot);
        slot = text;
    }
}

void OnDefaultStatement(DescParseState* s, StatementText* t) {
    // Unlike options, a default belongs to the exact variant that is open, since each node has a
    // default field of its own.
    ItemNode* node = DscFindNode(s, s->openSymbol, s->openVariant);
    if (node == nullptr)
        return;
    const char* v = t->value.text;
    // The word ends at the first blank; what follows it in the value is ignored.
    std::string_view word(v, RunTo(v, 0, std::strlen(v), false));
    INT value = 0;
    switch (StorageOf(node->type)) {
    case Storage::List:
        if (!DscLookupConstant(s, word, &value)) {
            DscNote(s, "unknown default constant");
            return;
        }
        node->defaultValue = static_cast<WORD>(value);
        // The field now holds an option value and no longer a position, so the mark is cleared. A
        // variant that copied position 2 and then states a default with value 7 has the 7 looked
        // up by CloseUI.
        DscNodeMarks(node) &= ~static_cast<DWORD>(kDscNodeDefaultIsIndex);
        break;
    case Storage::Boolean:
        // The default of a Boolean or String item lives in its value record, and a variant shares
        // that record with its base when the base already had one.
        if (BooleanRecord* rec = BooleanOf(s, node))
            rec->defaultValue = word == "True" ? 1 : 0;
        break;
    case Storage::String:
        if (StringRecord* rec = StringOf(s, node)) {
            if (DscLookupConstant(s, word, &value))
                rec->defaultValue = static_cast<WORD>(value);
        }
        break;
    default:
        break;
    }
}

// A DLL name from the description is used as a file name in the driver
// folder: only a bare name is taken.
bool IsBareFileName(const WCHAR* name) {
    // "x.dll" passes; "sub\x.dll", "c:x.dll", "." and ".." do not, nor does an empty name or one
    // with control characters. Null, as after a failed copy, is refused as well.
    if (name == nullptr || name[0] == u'\0')
        return false;
    if ((name[0] == u'.' && name[1] == u'\0') ||
        (name[0] == u'.' && name[1] == u'.' && name[2] == u'\0'))
        return false;
    for (const WCHAR* p = name; *p != u'\0'; ++p) {
        if (*p < 0x20 || *p == u'\\' || *p == u'/' || *p == u':')
            return false;
    }
    return true;
}

int OnDllName(DescParseState* s, StatementText* t, WCHAR*& field) {
    DscCursor c = DscValueCursor(t);
    WCHAR* name = DscCopyQuotedTextWide(s, c);
    if (!IsBareFileName(name)) {
        DscFreeMemory(name);
        return DscReject(s, "a DLL name must be a bare file name");
    }
    // The old name is freed once the new one has passed the test, so a rejected statement keeps
    // the earlier name and the last accepted one wins.
    DscFreeMemory(field);
    field = name;
    return 1;
}

} // namespace

// Keywords are compared whole, so AlertAction and Alert cannot be confused whatever their order.
// The null entry ends the search. A handler returns 1 to accept the statement.
const StatementKeyword kDscStatementKeywords[] = {
    {"FileVersion", DscOnFileVersion},
    {"OpenUI", DscOnOpenUI},
    {"CloseUI", DscOnCloseUI},
    {"NumericValue", DscOnNumericValue},
    {"StringValue", DscOnStringValue},
    {"PageValue", DscOnPageValue},
    {"PageMMValue", DscOnPageMMValue},
    {"SlotPaper", DscOnSlotPaper},
    {"OptionCommand", DscOnOptionCommand},
    {"CommandGroup", DscOnCommandGroup},
    {"DeviceFonts", DscOnDeviceFonts},
    {"FontCartridge", DscOnFontCartridge},
    {"TTFS", DscOnTTFS},
    {"CommandString", DscOnCommandString},
    {"Judge", DscOnJudge},
    {"Item", DscOnItem},
    {"Action", DscOnAction},
    {"Transact", DscOnTransact},
    {"AlertAction", DscOnAlertAction},
    {"Alert", DscOnAlert},
    {"Exclusive", DscOnExclusive},
    {"UIResDLLName", DscOnUIResDLLName},
    {"ExcDepDLLName", DscOnExcDepDLLName},
    {nullptr, nullptr},
};

int DscDispatchStatement(DescParseState* s, StatementText* t) {
    s->rejectReason = nullptr;
    const char* keyword = t->keyword.text;
    // The open item is tried before the keyword table, so inside its block an item's name wins
    // over a keyword spelled the same.
    if (s->openName != nullptr) {
        if (std::strcmp(keyword, s->openName) == 0) {
            OnOptionStatement(s, t);
            return kDscStatementOk;
        }
        // Seven is the length of "Default": with item Tray open, the rest of "DefaultTray" is
        // compared with "Tray".
        if (std::strncmp(keyword, "Default", 7) == 0 &&
            std::strcmp(keyword + 7, s->openName) == 0) {
            OnDefaultStatement(s, t);
            return kDscStatementOk;
        }
    }
    int found = -1;
    // The hint is the table index plus one, so that 0 in a fresh state means no hint. Runs of the
    // same keyword then need one comparison instead of a search.
    if (s->keywordHint > 0 &&
        std::strcmp(kDscStatementKeywords[s->keywordHint - 1].keyword, keyword) == 0) {
        found = s->keywordHint - 1;
    } else {
        for (int i = 0; kDscStatementKeywords[i].keyword != nullptr; ++i) {
            if (std::strcmp(kDscStatementKeywords[i].keyword, keyword) == 0) {
                found = i;
                break;
            }
        }
    }
    if (found < 0) {
        s->keywordHint = 0;
        // Reported by the compile loop as the reason for the drop.
        if (s->rejectReason == nullptr)
            s->rejectReason = "unknown keyword";
        return kDscStatementDropped;
    }
    s->keywordHint = found + 1;
    return kDscStatementKeywords[found].handler(s, t) == 1 ? kDscStatementOk : kDscStatementDropped;
}

// The index and the list walk give the same node, because the index keeps the first node entered
// for a symbol and the list is in description order. The walk serves a state that has no index.
ItemNode* DscFindFirstNode(DescParseState* s, WORD symbol) {
    if (s->nodeIndex != nullptr) {
        auto it = s->nodeIndex->first.find(symbol);
        return it != s->nodeIndex->first.end() ? it->second : nullptr;
    }
    for (ItemNode* n = s->header->nodeList; n != nullptr; n = n->next) {
        if (n->symbol == symbol)
            return n;
    }
    return nullptr;
}

// The variant is part of the match. For an Identity node it is the target's symbol number, so such
// a node is found under that number and not under 0.
ItemNode* DscFindNode(DescParseState* s, WORD symbol, WORD variant) {
    if (s->nodeIndex != nullptr) {
        auto it = s->nodeIndex->exact.find(DscNodeIndex::Key(symbol, variant));
        return it != s->nodeIndex->exact.end() ? it->second : nullptr;
    }
    for (ItemNode* n = s->header->nodeList; n != nullptr; n = n->next) {
        if (n->symbol == symbol && n->variant == variant)
            return n;
    }
    return nullptr;
}

void DscFreeNodeIndex(DescParseState* s) {
    // The index is a C++ object made with new, so it is deleted and not handed to DscFreeMemory
    // like the records.
    delete s->nodeIndex;
    s->nodeIndex = nullptr;
}

OptionRecord* DscFindOption(ULONGLONG value, OptionRecord* list) {
    for (; list != nullptr; list = list->next) {
        // Only the low 16 bits count, so 0x10005 finds the option with value 5.
        if (static_cast<WORD>(list->value) == static_cast<WORD>(value))
            return list;
    }
    return nullptr;
}

// Must stay in step with FreeOptionRecord, which casts by the same types. The larger list records
// begin with an OptionRecord, which lets list walks ignore what follows it.
std::size_t DscOptionRecordSize(WORD type) {
    switch (type & static_cast<WORD>(~kDscTypeFlagBits)) {
    case kDscTypeString:
        return sizeof(StringRecord);
    case kDscTypePickPage:
        return sizeof(PaperOptionRecord);
    case kDscTypePickSlot:
        return sizeof(TrayOptionRecord);
    case kDscTypeFontTbl:
        return sizeof(FontTableOptionRecord);
    default:
        return sizeof(OptionRecord);
    }
}

// Relies on the default being a list position, which holds once CloseUI has run. With options 3,
// 7, 9 and position 1 the result is 7. A missing node or missing options give 0.
INT DscGetNodeDefaultValue(DWORD itemId, DescImageHeader* header) {
    ItemNode* node = nullptr;
    if (ItemNode** slot = DscItemSlot(header, itemId)) {
        node = *slot;
    } else {
        // Ids without a header slot are found by walking the list.
        for (ItemNode* n = header->nodeList; n != nullptr; n = n->next) {
            if (n->itemId == itemId) {
                node = n;
                break;
            }
        }
    }
    if (node == nullptr || node->options == nullptr)
        return 0;
    Storage storage = StorageOf(node->type);
    // The low byte brings the list types together: PickSlot, 0x0201, becomes PickOne, 0x0001.
    // PickMany has no case and gives 0.
    switch (node->type & 0xFF) {
    case kDscTypePickOne: {
        if (storage != Storage::List)
            return 0;
        auto* opt = static_cast<OptionRecord*>(node->options);
        // A position past the end of the list leaves a null option and so gives 0.
        for (WORD i = 0; opt != nullptr && i < node->defaultValue; ++i)
            opt = opt->next;
        return opt == nullptr ? 0 : static_cast<WORD>(opt->value);
    }
    case kDscTypeBoolean:
        return storage == Storage::Boolean
                   ? static_cast<INT>(static_cast<BooleanRecord*>(node->options)->defaultValue)
                   : 0;
    case kDscTypeNumeric:
        return storage == Storage::Numeric
                   ? static_cast<NumericRecord*>(node->options)->defaultValue
                   : 0;
    case kDscTypeString:
        return storage == Storage::String ? static_cast<StringRecord*>(node->options)->defaultValue
                                          : 0;
    default:
        return 0;
    }
}

namespace {

// A name as its NUL-terminated copy would read.
std::string_view UpToNul(std::string_view name) {
    // Returning early keeps memchr away from a view whose data pointer may be null.
    if (name.empty())
        return name;
    const void* nul = std::memchr(name.data(), '\0', name.size());
    return nul != nullptr ? name.substr(0, static_cast<const char*>(nul) - name.data()) : name;
}

} // namespace

// The words a compile looked up, each with the vocabulary's answers for it
// as a symbol and as a constant.  A description names the same few hundred
// items and options again and again: one probe of this small table, the
// word held in the slot itself, answers sooner than the vocabulary's large
// tables.  Words longer than a slot holds, and words past the table's
// limit, go to the vocabulary each time.
struct DscWordCache {
    // Not asked is 0, so a zero-filled slot starts with both questions open.
    enum : BYTE { kNotAsked = 0, kAbsent = 1, kPresent = 2 };
    // Chosen with the slot size: 3 bytes of length and answers plus 53 of word and NUL make 56,
    // leaving 8 of the 64 for the symbol and the value.
    static constexpr std::size_t kLongestWord = 52;
    static constexpr std::size_t kFirstSlots = 1024;
    static constexpr std::size_t kMostWords = 16384;
    struct Slot {
        // Works as the empty mark because the lookup functions turn away empty words before they
        // reach the table.
        BYTE length; // 0: empty
        BYTE symbolAnswer;
        BYTE constantAnswer;
        char word[kLongestWord + 1];
        DscSymbolInfo symbol;
        INT value;
    };
    static_assert(sizeof(Slot) == 64);
    Slot* slots;
    // Lets the code reduce a hash with slotCount - 1 as a mask; another size would leave some
    // slots unreachable.
    std::size_t slotCount; // a power of two
    std::size_t words;
};

namespace {

constexpr std::size_t kChunk = 8;

std::uint64_t Chunk(const char* bytes) {
    std::uint64_t chunk;
    // Copying instead of casting the pointer allows a read at an address that is not a multiple of
    // eight.
    std::memcpy(&chunk, bytes, kChunk);
    return chunk;
}

// Every byte of a word, eight at a time (the last eight overlapping the
// ones before; a shorter word's bytes one by one), mixed by multiplication.
std::uint64_t WordHash(std::string_view word) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
    if (word.size() < kChunk) {
        std::uint64_t bytes = 0;
        for (char c : word)
            bytes = (bytes << 8) | static_cast<BYTE>(c);
        h = (h ^ bytes) * 0xFF51AFD7ED558CCDull;
    } else {
        // The loop stops before the last eight bytes, which the line after it takes. For 11 bytes
        // it mixes bytes 0 to 7 and the last step mixes 3 to 10; for exactly 8 bytes the loop does
        // not run.
        for (std::size_t i = 0; i + kChunk < word.size(); i += kChunk) {
            h = (h ^ Chunk(word.data() + i)) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        h = (h ^ Chunk(word.data() + word.size() - kChunk)) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// Whether n bytes at a and b are the same, eight at a time.
bool SameWord(const char* a, const char* b, std::size_t n) {
    // A shorter word cannot be read as a chunk without leaving its bounds, so its bytes are
    // compared singly.
    if (n < kChunk) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    for (std::size_t i = 0; i + kChunk < n; i += kChunk) {
        if (Chunk(a + i) != Chunk(b + i))
            return false;
    }
    // The last eight bytes may overlap those already compared, which costs nothing and avoids a
    // separate tail loop.
    return Chunk(a + n - kChunk) == Chunk(b + n - kChunk);
}

DscWordCache::Slot* NewSlots(DescParseState* s, std::size_t count) {
    return static_cast<DscWordCache::Slot*>(DscNew(s, count * sizeof(DscWordCache::Slot)));
}

// Used when the table grows. The words moved are known to differ, so the search is just for an
// empty slot; at least one must exist or it would not end.
void PlaceSlot(DscWordCache& cache, const DscWordCache::Slot& slot) {
    const std::size_t mask = cache.slotCount - 1;
    std::size_t i = WordHash({slot.word, slot.length}) & mask;
    while (cache.slots[i].length != 0)
        i = (i + 1) & mask;
    cache.slots[i] = slot;
}

// The word's slot, made when it has none; null when the word is too long,
// the table is full or there is no memory (which fails the compile).
DscWordCache::Slot* WordSlot(DescParseState* s, std::string_view word) {
    if (word.size() > DscWordCache::kLongestWord)
        return nullptr;
    DscWordCache* cache = s->wordCache;
    if (cache == nullptr) {
        cache = static_cast<DscWordCache*>(DscNew(s, sizeof(DscWordCache)));
        DscWordCache::Slot* slots =
            cache != nullptr ? NewSlots(s, DscWordCache::kFirstSlots) : nullptr;
        // Without slots the cache itself is given back too, so the state does not end up with a
        // cache that has no table.
        if (slots == nullptr) {
            DscFreeMemory(cache);
            return nullptr;
        }
        *cache = {slots, DscWordCache::kFirstSlots, 0};
        s->wordCache = cache;
    }
    const std::size_t mask = cache->slotCount - 1;
    std::size_t i = WordHash(word) & mask;
    for (;; i = (i + 1) & mask) {
        DscWordCache::Slot& slot = cache->slots[i];
        // Words are not removed from the table, so the first empty slot on the probe path proves
        // that the word is absent.
        if (slot.length == 0)
            break;
        if (slot.length == word.size() && SameWord(slot.word, word.data(), word.size()))
            return &slot;
    }
    // Tested after the search, so words already in a full table are still answered from it.
    if (cache->words >= DscWordCache::kMostWords)
        return nullptr;
    // Keeps at least half of the slots empty, so that probes stay short and end. With 1024 slots
    // the 513th word gives 2 * 513 = 1026 and doubles the table to 2048.
    if (2 * (cache->words + 1) > cache->slotCount) {
        DscWordCache::Slot* bigger = NewSlots(s, 2 * cache->slotCount);
        if (bigger == nullptr)
            return nullptr;
        DscWordCache old = *cache;
        *cache = {bigger, 2 * old.slotCount, old.words};
        for (std::size_t k = 0; k < old.slotCount; ++k) {
            if (old.slots[k].length != 0)
                PlaceSlot(*cache, old.slots[k]);
        }
        // Growth moves the slots, so a pointer returned by an earlier call must not be used after
        // another word has been looked up.
        DscFreeMemory(old.slots);
        // The mask has changed, so the place is searched anew. The doubled table has room, so this
        // second call does not grow it again.
        return WordSlot(s, word);
    }
    DscWordCache::Slot& slot = cache->slots[i];
    slot = {};
    slot.length = static_cast<BYTE>(word.size());
    std::memcpy(slot.word, word.data(), word.size());
    ++cache->words;
    return &slot;
}

bool AskSymbol(DescParseState* s, std::string_view word, DscSymbolInfo* out) {
    // The system vocabulary takes the word as a view; another one gets a NUL-terminated copy and
    // its own user pointer. A word that cannot be copied counts as unknown.
    if (s->vocabulary == DscSystemVocabulary())
        return DscFindSystemSymbol(word, out);
    char buffer[kDscNameMax + 1];
    if (!DscNameCopy(word, buffer))
        return false;
    return s->vocabulary->findSymbol(s->vocabulary->user, buffer, out);
}

bool AskConstant(DescParseState* s, std::string_view word, INT* value) {
    if (s->vocabulary == DscSystemVocabulary())
        return DscFindSystemConstant(word, value);
    char buffer[kDscNameMax + 1];
    if (!DscNameCopy(word, buffer))
        return false;
    return s->vocabulary->findConstant(s->vocabulary->user, buffer, value);
}

// The symbol and constant answers of a word's slot, asked of the vocabulary
// the first time.
bool SlotSymbol(DescParseState* s, DscWordCache::Slot& slot, DscSymbolInfo* out) {
    // A negative answer is stored as well, so an unknown word that recurs is put to the vocabulary
    // once.
    if (slot.symbolAnswer == DscWordCache::kNotAsked) {
        const bool found = AskSymbol(s, {slot.word, slot.length}, &slot.symbol);
        slot.symbolAnswer = found ? DscWordCache::kPresent : DscWordCache::kAbsent;
    }
    if (slot.symbolAnswer != DscWordCache::kPresent)
        return false;
    *out = slot.symbol;
    return true;
}

// Kept apart from the symbol answer, so a word used just as a constant causes no symbol search.
bool SlotConstant(DescParseState* s, DscWordCache::Slot& slot, INT* value) {
    if (slot.constantAnswer == DscWordCache::kNotAsked) {
        const bool found = AskConstant(s, {slot.word, slot.length}, &slot.value);
        slot.constantAnswer = found ? DscWordCache::kPresent : DscWordCache::kAbsent;
    }
    if (slot.constantAnswer != DscWordCache::kPresent)
        return false;
    *value = slot.value;
    return true;
}

} // namespace

bool DscLookupSymbolWord(DescParseState* s, std::string_view word, DscSymbolInfo* out) {
    if (word.empty() || word.size() > kDscNameMax)
        return false;
    DscWordCache::Slot* slot = WordSlot(s, word);
    // Without a slot the vocabulary is asked directly: the answer is the same and is merely not
    // remembered.
    return slot != nullptr ? SlotSymbol(s, *slot, out) : AskSymbol(s, word, out);
}

bool DscLookupConstantWord(DescParseState* s, std::string_view word, INT* value) {
    if (word.empty() || word.size() > kDscNameMax)
        return false;
    DscWordCache::Slot* slot = WordSlot(s, word);
    return slot != nullptr ? SlotConstant(s, *slot, value) : AskConstant(s, word, value);
}

// A word that is both is a symbol, and the value is then not written. Both questions use the one
// slot found, so the word is hashed once.
DscWordMeaning DscLookupExpressionWord(DescParseState* s, std::string_view word,
                                       DscSymbolInfo* symbol, INT* value) {
    if (word.empty() || word.size() > kDscNameMax)
        return DscWordMeaning::kNone;
    DscWordCache::Slot* slot = WordSlot(s, word);
    if (slot != nullptr ? SlotSymbol(s, *slot, symbol) : AskSymbol(s, word, symbol))
        return DscWordMeaning::kSymbol;
    if (slot != nullptr ? SlotConstant(s, *slot, value) : AskConstant(s, word, value))
        return DscWordMeaning::kConstant;
    return DscWordMeaning::kNone;
}

// Clearing the pointer makes a later lookup start a new cache instead of reading the freed one.
void DscFreeWordCache(DescParseState* s) {
    if (s->wordCache != nullptr) {
        DscFreeMemory(s->wordCache->slots);
        DscFreeMemory(s->wordCache);
    }
    s->wordCache = nullptr;
}

bool DscLookupSymbol(DescParseState* s, std::string_view name, DscSymbolInfo* out) {
    // Cutting at a NUL first makes the cached word the same as the one a NUL-terminated copy would
    // give.
    return DscLookupSymbolWord(s, UpToNul(name), out);
}

bool DscLookupConstant(DescParseState* s, std::string_view name, INT* value) {
    return DscLookupConstantWord(s, UpToNul(name), value);
}

void DscFreeNodeOptions(ItemNode* node) {
    // Variants and Identity nodes carry no mark for options they share, so calling this for them
    // leaves the base's list in place. Other nodes that hold the freed pointer are not updated.
    if (node->options == nullptr || (DscNodeMarks(node) & kDscNodeOwnsOptions) == 0)
        return;
    switch (StorageOf(node->type)) {
    case Storage::List: {
        auto* rec = static_cast<OptionRecord*>(node->options);
        while (rec != nullptr) {
            OptionRecord* next = rec->next;
            FreeOptionRecord(rec, node->type);
            rec = next;
        }
        break;
    }
    case Storage::Boolean: {
        auto* rec = static_cast<BooleanRecord*>(node->options);
        DscFreeMemory(rec->onText);
        DscFreeMemory(rec->offText);
        DscFreeMemory(rec);
        break;
    }
    default:
        // Numeric and String records hold no pointers and are one block.
        DscFreeMemory(node->options);
        break;
    }
    node->options = nullptr;
}

// ---------------------------------------------------------------------------
// Handlers

int DscOnFileVersion(DescParseState* s, StatementText* t) {
    // The first statement counts, as for the quick version probe.
    if (s->fileVersionSeen)
        return 1;
    // Set before the value is looked at, so an empty first statement also counts and a later one
    // cannot fill the field.
    s->fileVersionSeen = true;
    WCHAR* field = s->header->fileVersion;
    // Clears the full 16 characters. As at most 14 are written, the field stays NUL-terminated and
    // its padding is zero.
    std::memset(field, 0, sizeof(s->header->fileVersion));
    if (t->value.length == 0)
        return 1;
    WCHAR wide[64] = {};
    int n = MultiByteToWideChar(
        CP_ACP, 0, t->value.text,
        static_cast<int>(std::strlen(t->value.text) < 32 ? std::strlen(t->value.text) : 32), wide,
        63);
    if (n < 0)
        n = 0;
    // Must keep the same limits as DscProbeFileVersionBuffer, or the probe and the compiled header
    // would disagree on long versions.
    for (int i = 0; i < n && i < 14; ++i)
        field[i] = wide[i];
    return 1;
}

// The steps that can reject the statement come before the first change to the list or the open
// block, so a refused OpenUI leaves the state without an open item.
int DscOnOpenUI(DescParseState* s, StatementText* t) {
    if (s->openName != nullptr)
        return DscReject(s, "OpenUI inside an open block");
    if (t->option.text[0] != '*')
        return DscReject(s, "the item name must start with '*'");
    DscSymbolInfo symbol{};
    // Points behind the asterisk into the option text. The test above proves that there is at
    // least one character, so the length cannot wrap.
    std::string_view name(t->option.text + 1, t->option.length - 1);
    if (!DscLookupSymbol(s, name, &symbol))
        return DscReject(s, "unknown item name");
    char* openName = DscNewText(s, name.data(), name.size());
    auto* box = static_cast<DscNodeBox*>(DscNew(s, sizeof(DscNodeBox)));
    ItemNode* node = box != nullptr ? &box->node : nullptr;
    if (openName == nullptr || node == nullptr) {
        DscFreeMemory(openName);
        DscFreeMemory(node);
        return DscReject(s, "no memory");
    }
    // A translation makes the statement a variant when the item has a node already. Without an
    // earlier node it is handled as a base, even with a translation.
    ItemNode* earlier =
        t->translation.length != 0 ? DscFindFirstNode(s, symbol.symbolNumber) : nullptr;
    if (earlier != nullptr) {
        // A variant: shares the base's options and command affix.
        node->symbol = earlier->symbol;
        node->itemId = earlier->itemId;
        node->type = earlier->type;
        node->defaultValue = earlier->defaultValue;
        node->options = earlier->options;
        node->affix = earlier->affix;
        node->variant =
            static_cast<WORD>(DscParseInt(t->translation.text, t->translation.length, nullptr));
        // Blocks cannot nest, so the base was closed and the copied default is a position. No
        // ownership mark is set: the shared options and affix stay the base's.
        DscNodeMarks(node) = kDscNodeDefaultIsIndex;
    } else {
        node->symbol = symbol.symbolNumber;
        node->itemId = symbol.itemId;
        ParseTypeWord(s, t->value.text, std::strlen(t->value.text), node);
        // For an Identity the variant field holds the target's symbol. The target's type bits are
        // added, so one pointing to a PickSlot item becomes 0x1000 | 0x0201 = 0x1201 and is
        // treated as a list.
        if ((node->type & kDscTypeIdentity) != 0 && node->variant != 0) {
            if (ItemNode* target = DscFindFirstNode(s, node->variant)) {
                node->type |= target->type;
                node->defaultValue = target->defaultValue;
                node->options = target->options;
                DscNodeMarks(node) = kDscNodeDefaultIsIndex;
            }
        }
        // The first base node of an item holds its slot, as in the image.
        if (ItemNode** slot = DscItemSlot(s->header, node->itemId)) {
            // A node with a variant, here an Identity, holds the slot just until a plain base node
            // of the same item arrives.
            if (*slot == nullptr || (node->variant == 0 && (*slot)->variant != 0))
                *slot = node;
        }
    }
    s->openName = openName;
    s->openSymbol = node->symbol;
    s->openVariant = node->variant;
    // Appending at the tail keeps the order of the description, on which finding the first node of
    // an item depends.
    if (s->nodeTail == nullptr) {
        s->header->nodeList = node;
    } else {
        s->nodeTail->next = node;
    }
    s->nodeTail = node;
    // Option and default statements find their node without walking the
    // list.  An index that cannot grow fails the compile like any other
    // allocation.
    if (s->nodeIndex == nullptr && node == s->header->nodeList) {
        s->nodeIndex = new (std::nothrow) DscNodeIndex;
        if (s->nodeIndex == nullptr)
            s->outOfMemory = true;
    }
    if (s->nodeIndex != nullptr) {
        try {
            // An existing entry is left as it is, so variants do not displace their base and the
            // earliest node keeps answering.
            s->nodeIndex->first.try_emplace(node->symbol, node);
            s->nodeIndex->exact.try_emplace(DscNodeIndex::Key(node->symbol, node->variant), node);
        } catch (const std::bad_alloc&) {
            s->outOfMemory = true;
        }
    }
    return 1;
}

int DscOnCloseUI(DescParseState* s, StatementText*) {
    if (s->openName != nullptr) {
        ItemNode* node = DscFindNode(s, s->openSymbol, s->openVariant);
        if (node != nullptr && StorageOf(node->type) == Storage::List) {
            auto* list = static_cast<OptionRecord*>(node->options);
            // A copied default is already a position and is merely checked against the list; one
            // past its end, or in an empty list, becomes 0.
            if ((DscNodeMarks(node) & kDscNodeDefaultIsIndex) != 0) {
                if (node->defaultValue >= CountOptions(list))
                    node->defaultValue = 0;
            } else {
                // Turns the value into a position: with options 3, 7, 9 a default of 7 becomes 1,
                // while 8 matches nothing and becomes 0, the first option.
                WORD index = 0;
                const OptionRecord* opt = list;
                for (; opt != nullptr; opt = opt->next, ++index) {
                    if (static_cast<WORD>(opt->value) == node->defaultValue)
                        break;
                }
                node->defaultValue = opt != nullptr ? index : 0;
                DscNodeMarks(node) |= kDscNodeDefaultIsIndex;
            }
        }
    }
    // Runs without an open block too, so a stray CloseUI is accepted and changes no node.
    DscFreeMemory(s->openName);
    s->openName = nullptr;
    s->openSymbol = 0;
    s->openVariant = 0;
    s->keywordHint = 0;
    return 1;
}

int DscOnNumericValue(DescParseState* s, StatementText* t) {
    if (s->openName == nullptr || t->value.length == 0)
        return 1;
    // The record belongs to the item's first node, so NumericValue inside a variant changes the
    // values of the base.
    ItemNode* node = DscFindFirstNode(s, s->openSymbol);
    if (node == nullptr)
        return 1;
    if (StorageOf(node->type) != Storage::Numeric) {
        DscNote(s, "NumericValue for an item that is not Numeric");
        return 1;
    }
    if (node->options == nullptr) {
        node->options = DscNew(s, sizeof(NumericRecord));
        if (node->options == nullptr)
            return 1;
        DscNodeMarks(node) |= kDscNodeOwnsOptions;
    }
    // The whole record is cleared next, so a repeated statement replaces the earlier one
    // completely and numbers left out read as 0.
    auto* rec = static_cast<NumericRecord*>(node->options);
    *rec = NumericRecord{};
    DscCursor c = DscValueCursor(t);
    // The unit label stands before the quote and the numbers inside it. Label 2 with the numbers
    // 5, 10, 1, 99 gives at most 5 characters, default 10 and range 1 to 99; scale and the fields
    // after it stay 0.
    DWORD quote = c.pos;
    while (quote < c.end && c.text[quote] != '"')
        ++quote;
    DscCursor label{c.text, c.pos, quote};
    DscSkipSpace(label);
    rec->unitLabel =
        static_cast<WORD>(DscParseInt(label.text + label.pos, label.end - label.pos, nullptr));
    // A value without a quote is accepted and sets the label alone.
    if (quote >= c.end)
        return 1;
    c.pos = quote + 1;
    INT values[8] = {};
    int count = DscReadQuotedNumbers(c, values, 8);
    // The order in the text differs from that of the record: the default and its range come before
    // the scale.
    if (count > 0)
        rec->maxChars = static_cast<SHORT>(values[0]);
    if (count > 1)
        rec->defaultValue = values[1];
    if (count > 2)
        rec->minimum = values[2];
    if (count > 3)
        rec->maximum = values[3];
    if (count > 4)
        rec->scale = static_cast<SHORT>(values[4]);
    if (count > 5)
        rec->pageSize = static_cast<SHORT>(values[5]);
    if (count > 6)
        rec->multiplier = static_cast<SHORT>(values[6]);
    if (count > 7)
        rec->divisor = static_cast<SHORT>(values[7]);
    return 1;
}

int DscOnStringValue(DescParseState* s, StatementText* t) {
    if (s->openName == nullptr || t->value.length == 0)
        return 1;
    ItemNode* node = DscFindFirstNode(s, s->openSymbol);
    if (node == nullptr)
        return 1;
    if (StorageOf(node->type) != Storage::String) {
        DscNote(s, "StringValue for an item that is not String");
        return 1;
    }
    StringRecord* rec = StringOf(s, node);
    if (rec == nullptr)
        return 1;
    // The default is left out of this reset on purpose of order: a default statement may already
    // have set it.
    rec->maxLength = 0;
    rec->kind = 0;
    rec->modifier = 0;
    DscCursor c = DscValueCursor(t);
    char next = '\0';
    rec->maxLength = static_cast<WORD>(DscNextNumber(c, &next));
    DscWord kind = DscNextWord(c);
    // An unknown kind counts as MultiByte, and an unknown modifier further down as none; neither
    // is noted.
    rec->kind = static_cast<WORD>(DscLookupWord(kStringKinds, kind.view(), kDscStringMultiByte));
    while (!DscAtEnd(c) && DscIsClass(DscPeekChar(c), kDscBlank))
        ++c.pos;
    if (kind.end != '\0' && DscPeekChar(c) == '|') {
        ++c.pos;
        DscWord modifier = DscNextWord(c);
        rec->modifier = static_cast<WORD>(DscLookupWord(kStringModifiers, modifier.view(), 0));
    }
    return 1;
}

int DscOnOptionCommand(DescParseState* s, StatementText* t) {
    if (s->openName == nullptr)
        return 1;
    ItemNode* node = DscFindNode(s, s->openSymbol, s->openVariant);
    if (node == nullptr)
        return 1;
    DscCursor c = DscValueCursor(t);
    char* prefix = DscCopyQuotedText(s, c);
    // A value with one text has no suffix, which is stored as null.
    char* suffix = !DscAtEnd(c) ? DscCopyQuotedText(s, c) : nullptr;
    CommandAffixRecord* affix = node->affix;
    // A variant starts with its base's affix. Its first OptionCommand gives it one of its own, so
    // the base's texts stay as they are; later ones replace the texts in that own record.
    if (affix == nullptr || (DscNodeMarks(node) & kDscNodeOwnsAffix) == 0) {
        affix = static_cast<CommandAffixRecord*>(DscNew(s, sizeof(CommandAffixRecord)));
        if (affix == nullptr) {
            // No record has taken the two texts yet, so they must be freed here.
            DscFreeMemory(prefix);
            DscFreeMemory(suffix);
            return 1;
        }
        node->affix = affix;
        DscNodeMarks(node) |= kDscNodeOwnsAffix;
    } else {
        DscFreeMemory(affix->prefix);
        DscFreeMemory(affix->suffix);
    }
    affix->prefix = prefix;
    affix->suffix = suffix;
    return 1;
}

int DscOnUIResDLLName(DescParseState* s, StatementText* t) {
    // The field is passed by reference, so that the shared helper can free the old name and store
    // the new one.
    return OnDllName(s, t, s->header->uiResDllName);
}

int DscOnExcDepDLLName(DescParseState* s, StatementText* t) {
    return OnDllName(s, t, s->header->excDepDllName);
}
