#include "description/rule_compiler.h"
#include "description/desc_vocabulary.h"

#include "description/desc_statements.h"
#include "settings/library_memory.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Names are looked up once per rule reference and per name in an
// expression: hashed, so that a description of many named rules compiles
// in time that follows its size.
struct DscRuleIndex {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, INT, Hash, std::equal_to<>> names[kDscRuleKinds];
    // The line of the first statement of each number, by kind: a later
    // statement of the same kind and number is noted, as the image keeps the
    // first.
    std::unordered_map<INT, DWORD> firstLines[kDscRuleKinds];
    // The first Judge of each number: numbers 1 to 65535 side by side, any
    // other in the map.
    std::vector<const JudgeRecord*> judgesByNumber;
    std::unordered_map<INT, const JudgeRecord*> otherJudges;

    static constexpr INT kDenseJudges = 65536;
    const JudgeRecord* FindJudge(INT number) const {
        if (number > 0 && number < kDenseJudges)
            return static_cast<std::size_t>(number) < judgesByNumber.size()
                       ? judgesByNumber[static_cast<std::size_t>(number)]
                       : nullptr;
        auto it = otherJudges.find(number);
        return it != otherJudges.end() ? it->second : nullptr;
    }
    void AddJudge(INT number, const JudgeRecord* judge) { // throws bad_alloc
        if (number > 0 && number < kDenseJudges) {
            auto at = static_cast<std::size_t>(number);
            if (at >= judgesByNumber.size())
                judgesByNumber.resize(std::max<std::size_t>(at + 1, 2 * judgesByNumber.size()));
            if (judgesByNumber[at] == nullptr)
                judgesByNumber[at] = judge;
            return;
        }
        otherJudges.emplace(number, judge);
    }
};

namespace {

DscRuleIndex* RuleIndex(DescParseState* s) {
    if (s->ruleIndex == nullptr) {
        s->ruleIndex = new (std::nothrow) DscRuleIndex;
        if (s->ruleIndex == nullptr)
            s->outOfMemory = true;
    }
    return s->ruleIndex;
}

// Notes a rule statement whose kind and number an earlier one took.
void NoteRepeatedNumber(DescParseState* s, int kind, INT number) {
    DscRuleIndex* index = RuleIndex(s);
    const StatementText* t = s->statement;
    if (index == nullptr || t == nullptr)
        return;
    try {
        auto [at, added] = index->firstLines[kind].emplace(number, t->line);
        if (added)
            return;
        std::snprintf(s->noteText, sizeof(s->noteText),
                      "rule number %d is given again: the one at line %lu is kept",
                      static_cast<int>(number), static_cast<unsigned long>(at->second));
        DscNote(s, s->noteText);
    } catch (const std::bad_alloc&) {
        s->outOfMemory = true;
    }
}

const DescWordTable kAlertIcons[] = {
    {"MB_ICONEXCLAMATION", 0x30},
    {"MB_ICONINFORMATION", 0x40},
    {"MB_ICONQUESTION", 0x20},
    {"MB_ICONSTOP", 0x10},
    {nullptr, 0},
};

const DescWordTable kAlertButtons[] = {
    {"MB_ABORTRETRYIGNORE", 2},
    {"MB_OK", 0},
    {"MB_OKCANCEL", 1},
    {"MB_RETRYCANCEL", 5},
    {"MB_YESNO", 4},
    {"MB_YESNOCANCEL", 3},
    {nullptr, 0},
};

const DescWordTable kAlertTimings[] = {
    {"AlertAtOnce", 0}, {"AlertProperty", 1}, {"AlertOkApply", 2}, {"AlertDialog", 3}, {nullptr, 0},
};

const DescWordTable kOperators[] = {
    {"==", kRuleOpEqual}, {"!=", kRuleOpNotEqual},     {"&&", kRuleOpAnd},
    {"||", kRuleOpOr},    {"!", kRuleOpNot},           {">", kRuleOpGreater},
    {"<", kRuleOpLess},   {">=", kRuleOpGreaterEqual}, {"<=", kRuleOpLessEqual},
    {nullptr, 0},
};

constexpr DWORD kNoWord = 0xFFFF;

bool IsOperatorChar(char ch) {
    return ch == '=' || ch == '!' || ch == '&' || ch == '|' || ch == '>' || ch == '<';
}

} // namespace

// Growable rule code: the words of a usual expression in place, a longer
// one on the heap.
struct DscRuleCode {
    static constexpr DWORD kInPlace = 64;
    RuleWord inPlace[kInPlace];
    RuleWord* words = inPlace;
    DWORD count = 0;
    DWORD capacity = kInPlace;
    bool tooLong = false;

    DscRuleCode() = default;
    DscRuleCode(const DscRuleCode&) = delete;
    DscRuleCode& operator=(const DscRuleCode&) = delete;
    ~DscRuleCode() {
        if (words != inPlace)
            DscFreeMemory(words);
    }
};

namespace {

using Code = DscRuleCode;

bool Emit(DescParseState* s, Code& code, WORD kind, WORD operand) {
    if (code.count >= kDscMaxCodeWords) {
        code.tooLong = true;
        return false;
    }
    if (code.count == code.capacity) {
        DWORD capacity = code.capacity * 2;
        auto* words = static_cast<RuleWord*>(DscNew(s, capacity * sizeof(RuleWord)));
        if (words == nullptr)
            return false;
        std::memcpy(words, code.words, code.count * sizeof(RuleWord));
        if (code.words != code.inPlace)
            DscFreeMemory(code.words);
        code.words = words;
        code.capacity = capacity;
    }
    code.words[code.count++] = {kind, operand};
    return true;
}

// One (sub-)expression; *closed tells whether it ended at its ")".
bool CompileLevel(DescParseState* s, DscCursor& c, Code& code, int depth, bool* closed) {
    WORD pending = 0;
    auto flush = [&]() {
        if (pending == 0)
            return true;
        WORD op = pending;
        pending = 0;
        return Emit(s, code, kRuleWordOperator, op);
    };
    for (;;) {
        DscRuleToken tok = DscNextRuleToken(c);
        switch (tok.kind) {
        case kDscTokenName: {
            DscSymbolInfo symbol{};
            INT value = 0;
            const DscWordMeaning meaning = DscLookupExpressionWord(s, tok.text, &symbol, &value);
            if (meaning == DscWordMeaning::kSymbol) {
                if (!Emit(s, code, kRuleWordItem, symbol.itemId))
                    return false;
            } else if (meaning == DscWordMeaning::kConstant) {
                if (!Emit(s, code, kRuleWordConstant, static_cast<WORD>(value)))
                    return false;
            } else {
                INT number = DscFindRuleName(s, tok.text, kDscRuleJudge);
                const JudgeRecord* judge = number != 0 ? DscFindJudge(s, number) : nullptr;
                if (judge == nullptr) {
                    DscNoteName(s, "unknown name in an expression", tok.text.data(),
                                tok.text.size());
                    return false;
                }
                DWORD words = judge->codeSize / sizeof(RuleWord);
                for (DWORD i = 0; i + 1 < words; ++i) {
                    if (!Emit(s, code, judge->code[i].kind, judge->code[i].operand))
                        return false;
                }
            }
            if (!flush())
                return false;
            break;
        }
        case kDscTokenNumber:
            if (!Emit(s, code, kRuleWordConstant, static_cast<WORD>(DscRuleNumber(tok.text))) ||
                !flush())
                return false;
            break;
        case kDscTokenOperator:
            if (!flush())
                return false;
            pending = static_cast<WORD>(DscLookupWord(kOperators, tok.text, 0));
            break;
        case kDscTokenBracket:
            if (tok.text == "(") {
                if (depth + 1 >= kDscMaxExpressionDepth) {
                    DscNote(s, "parentheses nested too deep");
                    return false;
                }
                bool subClosed = false;
                if (!CompileLevel(s, c, code, depth + 1, &subClosed))
                    return false;
                if (!subClosed)
                    return false;
                --code.count; // the sub-expression's close mark
                break;
            }
            if (tok.text == ")") {
                if (!flush())
                    return false;
                *closed = true;
                return Emit(s, code, kRuleWordClose, 0);
            }
            [[fallthrough]];
        default:
            *closed = false;
            return Emit(s, code, kRuleWordOperator, kRuleOpEnd);
        }
    }
}

// Resolves a Judge or list field for the expected kind.
ULONGLONG ResolveRef(DescParseState* s, const DscRuleToken& tok, RuleRef kind, int nameKind) {
    RuleRef ref = DscParseRuleRef(tok.text);
    RuleRef refKind = ref & 0xFFFF0000u;
    if (refKind == kind)
        return ref;
    if (refKind == kRuleRefName) {
        INT number = DscFindRuleName(s, tok.text, nameKind);
        if (number == 0)
            DscNoteName(s, "unknown rule name", tok.text.data(), tok.text.size());
        return static_cast<WORD>(number);
    }
    if (!tok.text.starts_with("NULL"))
        DscNoteName(s, "rule reference of another kind", tok.text.data(), tok.text.size());
    return 0;
}

WORD LookupWordField(DescParseState* s, const DescWordTable* table, const DscRuleToken& tok) {
    DWORD value = DscLookupWord(table, tok.text, kNoWord);
    if (value == kNoWord)
        DscNoteName(s, "unknown word", tok.text.data(), tok.text.size());
    return static_cast<WORD>(value);
}

bool LookupNamed(DescParseState* s, bool (*find)(const void*, const char*, WORD*),
                 std::string_view name, WORD* out) {
    char buffer[kDscNameMax + 1];
    if (name.empty() || !DscNameCopy(name, buffer))
        return false;
    return find(s->vocabulary->user, buffer, out);
}

// A field naming a page, control or message: its id through *out, or a note
// of `unknown` at the row when the name is not one.
void FillNamed(DescParseState* s, bool (*find)(const void*, const char*, WORD*),
               const DscRuleToken& tok, WORD* out, const char* unknown) {
    if (!LookupNamed(s, find, tok.text, out))
        DscNoteName(s, unknown, tok.text.data(), tok.text.size());
}

// A field naming a symbol: its symbol number through *out, or a note of
// `unknown` at the row when the name is not one.
void FillSymbolNumber(DescParseState* s, const DscRuleToken& tok, WORD* out, const char* unknown) {
    DscSymbolInfo symbol{};
    if (DscLookupSymbol(s, tok.text, &symbol)) {
        *out = symbol.symbolNumber;
    } else {
        DscNoteName(s, unknown, tok.text.data(), tok.text.size());
    }
}

void FillItem(DescParseState* s, OptionRuleRecord* e, int field, const DscRuleToken& tok) {
    switch (field) {
    case 0: {
        INT value = 0;
        if (DscLookupConstant(s, tok.text, &value)) {
            e->optionValue = static_cast<WORD>(value);
        } else {
            DscNoteName(s, "unknown option constant", tok.text.data(), tok.text.size());
        }
        break;
    }
    case 1:
        e->constraintJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    case 2:
        e->hiddenJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    default:
        e->thirdJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    }
}

void FillAction(DescParseState* s, ActionRecord* e, int field, const DscRuleToken& tok) {
    if (field == 0) {
        WORD pageId = 0;
        DscSymbolInfo symbol{};
        if (LookupNamed(s, s->vocabulary->findPage, tok.text, &pageId)) {
            e->target = pageId;
            e->targetKind = 1;
        } else if (DscLookupSymbol(s, tok.text, &symbol)) {
            e->target = symbol.itemId;
            e->targetKind = 0;
        } else {
            DscNoteName(s, "unknown action target", tok.text.data(), tok.text.size());
        }
        return;
    }
    char buffer[kDscNameMax + 1];
    INT value = 0;
    if (DscNameCopy(tok.text, buffer) && buffer[0] != '\0' && DscIsDigitString(buffer)) {
        e->value = DscParseInt(buffer, tok.text.size(), nullptr);
    } else if (tok.text == "Default") {
        e->value = e->targetKind == 0 ? DscGetNodeDefaultValue(e->target, s->header) : 0;
    } else if (DscLookupConstant(s, tok.text, &value)) {
        e->value = static_cast<WORD>(value);
    } else {
        DscNoteName(s, "unknown action value", tok.text.data(), tok.text.size());
    }
}

void FillTransact(DescParseState* s, TransactRecord* e, int field, const DscRuleToken& tok) {
    if (field == 0) {
        e->judge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
    } else {
        e->actions = ResolveRef(s, tok, kRuleRefAction, kDscRuleAction);
    }
}

void FillAlert(DescParseState* s, AlertRecord* e, int field, const DscRuleToken& tok) {
    switch (field) {
    case 0:
        e->judge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    case 1:
        FillNamed(s, s->vocabulary->findMessage, tok, &e->message, "unknown message");
        break;
    case 2:
        e->icon = LookupWordField(s, kAlertIcons, tok);
        break;
    case 3:
        e->buttons = LookupWordField(s, kAlertButtons, tok);
        break;
    case 4:
        e->timing = LookupWordField(s, kAlertTimings, tok);
        break;
    default:
        e->alertActions = ResolveRef(s, tok, kRuleRefAlertAction, kDscRuleAlertAction);
        break;
    }
}

void FillAlertAction(DescParseState* s, AlertActionRecord* e, int field, const DscRuleToken& tok) {
    switch (field) {
    case 0:
        FillSymbolNumber(s, tok, &e->button, "unknown button");
        break;
    case 1:
        e->transacts = ResolveRef(s, tok, kRuleRefTransact, kDscRuleTransact);
        break;
    case 2:
        FillNamed(s, s->vocabulary->findPage, tok, &e->pageId, "unknown page");
        break;
    default:
        FillNamed(s, s->vocabulary->findControl, tok, &e->controlId, "unknown control");
        break;
    }
}

void FillExclusive(DescParseState* s, ExclusiveRecord* e, int field, const DscRuleToken& tok) {
    switch (field) {
    case 0:
        FillSymbolNumber(s, tok, &e->symbol, "unknown item name");
        break;
    case 1:
        e->constraintJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    case 2:
        e->hiddenJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    case 3:
        e->items = ResolveRef(s, tok, kRuleRefItem, kDscRuleItem);
        break;
    case 4:
        e->alerts = ResolveRef(s, tok, kRuleRefAlert, kDscRuleAlert);
        break;
    case 5:
        e->transacts = ResolveRef(s, tok, kRuleRefTransact, kDscRuleTransact);
        break;
    case 6:
        e->transacts2 = ResolveRef(s, tok, kRuleRefTransact, kDscRuleTransact);
        break;
    default:
        e->thirdJudge = ResolveRef(s, tok, kRuleRefJudge, kDscRuleJudge);
        break;
    }
}

template <typename E> void FreeEntries(E* e) {
    while (e != nullptr) {
        E* next = e->next;
        DscFreeMemory(e);
        e = next;
    }
}

// The entries a braced row made, from the one after `before`, freed and
// unlinked; `tail` is back at `before`.
template <typename E> void DropRow(E** first, E*& tail, E* before) {
    FreeEntries(before == nullptr ? *first : before->next);
    if (before == nullptr) {
        *first = nullptr;
    } else {
        before->next = nullptr;
    }
    tail = before;
}

// Reads the braced entries of a rule value, field by field; a row in braces
// of its own ({ {row} {row} }) is one entry, and one with another number of
// values than `fields` is refused at its line.  Notes of a row carry the
// row's line.  Returns the first entry through *first; false when the value
// ends before its braces close (or no memory).
template <typename E>
bool ReadEntries(DescParseState* s, DscCursor& c, int fields,
                 void (*fill)(DescParseState*, E*, int, const DscRuleToken&), E** first) {
    *first = nullptr;
    E* tail = nullptr;
    E* beforeRow = nullptr;
    int depth = 0;
    int field = 0;
    int rowValues = 0;
    for (;;) {
        DscRuleToken tok = DscNextRuleToken(c);
        if (tok.atEnd()) {
            s->entryLine = 0;
            DscNote(s, "the value ends before its braces close");
            break;
        }
        if (tok.kind == kDscTokenBracket && tok.text == "{") {
            if (++depth == 2) {
                DscCursor at = c;
                at.pos = static_cast<DWORD>(tok.text.data() - c.text);
                s->entryLine = DscLineAt(s, at);
                beforeRow = tail;
                field = 0;
                rowValues = 0;
            }
            continue;
        }
        if (tok.kind == kDscTokenBracket && tok.text == "}") {
            if (depth == 0) {
                DscNote(s, "'}' without '{'");
                break;
            }
            if (depth == 2 && rowValues != fields) {
                std::snprintf(s->noteText, sizeof(s->noteText),
                              "a row of %d values, where the statement's rows have %d", rowValues,
                              fields);
                DscRefuseLine(s, s->entryLine, s->noteText);
                DropRow(first, tail, beforeRow);
            }
            if (depth == 2) {
                // A row's values end with it: what follows starts an entry.
                s->entryLine = 0;
                field = 0;
            }
            if (--depth == 0)
                return true;
            continue;
        }
        if (field == 0 && (depth != 2 || rowValues < fields)) {
            auto* entry = static_cast<E*>(DscNew(s, sizeof(E)));
            if (entry == nullptr)
                break;
            if (tail == nullptr) {
                *first = entry;
            } else {
                tail->next = entry;
            }
            tail = entry;
        }
        // Values past a row's last field are counted (the row is refused at
        // its end), never read into an entry of their own.
        if (depth != 2 || rowValues < fields) {
            fill(s, tail, field, tok);
            field = (field + 1) % fields;
        }
        ++rowValues;
    }
    s->entryLine = 0;
    FreeEntries(*first);
    *first = nullptr;
    return false;
}

template <typename E>
int OnListStatement(DescParseState* s, StatementText* t, int kind, DscChain<RuleListHead>& list,
                    int fields, void (*fill)(DescParseState*, E*, int, const DscRuleToken&)) {
    std::string_view option(t->option.text, t->option.length);
    INT number = DscRuleNumber(option);
    if (number == 0)
        return DscReject(s, "rule number 0");
    NoteRepeatedNumber(s, kind, number);
    std::size_t eq = option.find('=');
    if (eq != std::string_view::npos)
        DscAddRuleName(s, option.substr(eq + 1), number, kind);
    DscCursor c = DscValueCursor(t);
    E* entries = nullptr;
    if (!ReadEntries(s, c, fields, fill, &entries)) {
        return DscReject(s, s->outOfMemory ? "no memory" : "the value's braces do not close");
    }
    auto* head = static_cast<RuleListHead*>(DscNew(s, sizeof(RuleListHead)));
    if (head == nullptr) {
        FreeEntries(entries);
        return DscReject(s, "no memory");
    }
    head->number = number;
    head->entries = entries;
    if (list.tail == nullptr) {
        list.head = head;
    } else {
        list.tail->next = head;
    }
    list.tail = head;
    return 1;
}

template <typename E> void FreeHeads(DscChain<RuleListHead>& list) {
    RuleListHead* h = list.head;
    while (h != nullptr) {
        RuleListHead* next = h->next;
        FreeEntries(static_cast<E*>(h->entries));
        DscFreeMemory(h);
        h = next;
    }
    list.head = list.tail = nullptr;
}

} // namespace

void DscResetRuleNames(DescParseState* s) {
    DscFreeRuleNames(s);
}

void DscFreeRuleNames(DescParseState* s) {
    delete s->ruleIndex;
    s->ruleIndex = nullptr;
}

void DscAddRuleName(DescParseState* s, std::string_view name, INT number, int kind) {
    if (name.empty() || kind < 0 || kind >= kDscRuleKinds)
        return;
    DscRuleIndex* index = RuleIndex(s);
    if (index == nullptr)
        return;
    try {
        auto& names = index->names[kind];
        if (names.find(name) == names.end())
            names.emplace(std::string(name), number);
    } catch (const std::bad_alloc&) {
        s->outOfMemory = true;
    }
}

INT DscFindRuleName(DescParseState* s, std::string_view name, int kind) {
    if (kind < 0 || kind >= kDscRuleKinds || s->ruleIndex == nullptr)
        return 0;
    const auto& names = s->ruleIndex->names[kind];
    auto it = names.find(name);
    return it != names.end() ? it->second : 0;
}

const JudgeRecord* DscFindJudge(DescParseState* s, INT number) {
    return s->ruleIndex != nullptr ? s->ruleIndex->FindJudge(number) : nullptr;
}

INT DscRuleNumber(std::string_view word) {
    DWORD value = 0;
    bool negative = false;
    for (char ch : word) {
        if (ch == '=' || DscIsClass(ch, kDscBlank) || ch == '\0')
            break;
        if (ch >= '0' && ch <= '9') {
            value = value * 10u + static_cast<DWORD>(ch - '0');
        } else if (ch == '-') {
            negative = true;
        }
    }
    return static_cast<INT>(negative ? 0u - value : value);
}

RuleRef DscParseRuleRef(std::string_view word) {
    static const struct {
        const char* prefix;
        RuleRef kind;
    } kPrefixes[] = {
        {"Judge", kRuleRefJudge},
        {"Item", kRuleRefItem},
        {"Action", kRuleRefAction},
        {"Transact", kRuleRefTransact},
        {"AlertAction", kRuleRefAlertAction},
        {"Alert", kRuleRefAlert},
        {"NULL", 0},
    };
    for (const auto& p : kPrefixes) {
        if (word.starts_with(p.prefix)) {
            return p.kind | (static_cast<DWORD>(DscRuleNumber(word)) & 0xFFFFu);
        }
    }
    return kRuleRefName;
}

DscRuleToken DscNextRuleToken(DscCursor& c) {
    DscSkipSpace(c);
    if (DscAtEnd(c))
        return {kDscTokenOther, {}, true};
    const char* start = c.text + c.pos;
    char ch = *start;
    DWORD begin = c.pos;
    int kind;
    if (DscIsClass(ch, kDscNameChar)) {
        bool allDigits = false;
        c.pos += DscNameRun(start, c.end - c.pos, &allDigits);
        kind = allDigits ? kDscTokenNumber : kDscTokenName;
    } else if (ch == '(' || ch == ')' || ch == '{' || ch == '}') {
        ++c.pos;
        kind = kDscTokenBracket;
    } else if (IsOperatorChar(ch)) {
        while (c.pos < c.end && IsOperatorChar(c.text[c.pos]))
            ++c.pos;
        kind = kDscTokenOperator;
    } else {
        ++c.pos;
        kind = kDscTokenOther;
    }
    DWORD length = c.pos - begin;
    if (length > kDscRuleTokenMax)
        return {kDscTokenOther, {}, false};
    return {kind, {start, length}, false};
}

bool DscCompileExpression(DescParseState* s, DscCursor& c, DscRuleCode& code) {
    bool closed = false;
    if (!CompileLevel(s, c, code, 0, &closed)) {
        if (code.tooLong)
            DscNote(s, "rule code too long");
        return false;
    }
    return true;
}

namespace {

// One word of the check below: false when the code is refused.  *ended is
// set at the end word, whose count is then i + 1.
[[gnu::always_inline]] inline bool CheckWord(const RuleWord& w, DWORD& depth, bool* ended) {
    if (w.kind == kRuleWordItem || w.kind == kRuleWordConstant)
        return ++depth < 128;
    if (w.kind != kRuleWordOperator)
        return false;
    if (w.operand == kRuleOpEnd) {
        *ended = true;
        return depth == 1;
    }
    if (w.operand == kRuleOpNot)
        return depth >= 1;
    if (w.operand == 0 || w.operand > kRuleOpLessEqual || depth < 2)
        return false;
    --depth;
    return true;
}

} // namespace

// The depth after each word must stay within 1..127, and is 0 right after
// an end word: an operand word adds one, a binary operator takes one
// (needing two before it), Not keeps it (needing one) and the end word takes
// the last one (needing exactly one).  So a run of well-formed pieces of
// code, one after the other, is one walk whose depth returns to 0 at each
// end word.  Several words at a time, their depths as prefix sums; a group
// with an unknown word or a depth out of range is read word by word to
// find where the well-formed pieces stop.
namespace {

struct CodeScan {
    const RuleWord* code;
    DWORD stopAfter;
    DWORD* ends;
    DWORD depth = 0, done = 0, start = 0, count = 0;

    // One word read alone; false when the pieces stop before it (or at its
    // end word, when that is the last one asked for).
    [[gnu::always_inline]] bool One(DWORD k) {
        bool ended = false;
        if (k - start >= kDscMaxCodeWords || !CheckWord(code[k], depth, &ended))
            return false;
        if (ended)
            return End(k), k < stopAfter;
        return true;
    }
    [[gnu::always_inline]] void End(DWORD k) {
        depth = 0;
        if (ends != nullptr)
            ends[count] = k;
        ++count;
        start = done = k + 1;
    }
    // A group of n words from i whose words are all known and whose depths
    // stay in range, with its end words as a bit mask: true when the group
    // may be taken at once; false when it must be read word by word (a
    // piece would grow past its limit, or an end word the reading stops at
    // may lie in it).
    [[gnu::always_inline]] bool Whole(DWORD i, DWORD n, unsigned endMask) const {
        return i + n - start <= kDscMaxCodeWords && (endMask == 0 || i + n - 1 < stopAfter);
    }
    // Reads n words from i one at a time from depth d; false when reading stops.
    [[gnu::always_inline]] bool Words(DWORD i, DWORD n, DWORD d) {
        depth = d;
        for (DWORD k = i; k < i + n; ++k)
            if (!One(k))
                return false;
        return true;
    }
    [[gnu::always_inline]] void Ends(DWORD i, unsigned endMask) {
        for (; endMask != 0; endMask &= endMask - 1)
            End(i + static_cast<DWORD>(std::countr_zero(endMask)));
    }
    // The close of a group of n words from i: taken at once when no word is
    // unknown or out of range (irregular false) and Whole allows it, else
    // read word by word from the depth before it.
    enum Group { kTaken, kReadAlone, kStopped };
    [[gnu::always_inline]] Group Close(DWORD i, DWORD n, bool irregular, unsigned endMask,
                                       DWORD depthBefore) {
        if (!irregular && Whole(i, n, endMask)) {
            Ends(i, endMask);
            return kTaken;
        }
        return Words(i, n, depthBefore) ? kReadAlone : kStopped;
    }
};

#if defined(__SSE2__)
// Groups of four words: the index reached (a multiple of four, or where
// reading stopped, with *stopped set) and the depth there in s.depth.
DWORD ScanGroupsOf4(CodeScan& scan, DWORD from, DWORD words, bool* stopped) {
    // A copy the compiler may keep in registers: the end words stored into
    // the caller's array cannot change it.
    CodeScan s = scan;
    const __m128i low = _mm_set1_epi32(0xFFFF);
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2), three = _mm_set1_epi32(3);
    const __m128i notOp = _mm_set1_epi32(kRuleOpNot), endOp = _mm_set1_epi32(kRuleOpEnd);
    const __m128i maxDepth = _mm_set1_epi32(127), zero = _mm_setzero_si128();
    __m128i dv = _mm_set1_epi32(static_cast<int>(s.depth));
    DWORD i = from;
    for (; i + 4 <= words; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.code + i));
        __m128i kind = _mm_and_si128(v, low);
        __m128i op = _mm_srli_epi32(v, 16);
        __m128i push = _mm_or_si128(_mm_cmpeq_epi32(kind, one), _mm_cmpeq_epi32(kind, two));
        __m128i isOp = _mm_cmpeq_epi32(kind, three);
        __m128i opNot = _mm_cmpeq_epi32(op, notOp);
        __m128i isEnd = _mm_and_si128(isOp, _mm_cmpeq_epi32(op, endOp));
        __m128i bin =
            _mm_andnot_si128(opNot, _mm_and_si128(isOp, _mm_and_si128(_mm_cmpgt_epi32(op, zero),
                                                                      _mm_cmplt_epi32(op, endOp))));
        __m128i take = _mm_or_si128(bin, isEnd);
        __m128i known = _mm_or_si128(_mm_or_si128(push, _mm_and_si128(isOp, opNot)), take);
        __m128i delta = _mm_sub_epi32(take, push); // +1 operand, -1 binary or end, 0 Not
        delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 4));
        delta = _mm_add_epi32(delta, _mm_slli_si128(delta, 8));
        __m128i d = _mm_add_epi32(delta, dv);
        // Out of range: not 0 after an end word, else outside 1..127.
        __m128i bad = _mm_or_si128(
            _mm_cmpeq_epi32(known, zero),
            _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi32(d, zero), isEnd),
                         _mm_andnot_si128(isEnd, _mm_or_si128(_mm_cmplt_epi32(d, one),
                                                              _mm_cmpgt_epi32(d, maxDepth)))));
        unsigned endMask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(isEnd)));
        CodeScan::Group group = s.Close(i, 4, _mm_movemask_epi8(bad) != 0, endMask,
                                        static_cast<DWORD>(_mm_cvtsi128_si32(dv)));
        if (group == CodeScan::kStopped) {
            *stopped = true;
            break;
        }
        dv = group == CodeScan::kTaken ? _mm_shuffle_epi32(d, 0xFF)
                                       : _mm_set1_epi32(static_cast<int>(s.depth));
    }
    if (!*stopped)
        s.depth = static_cast<DWORD>(_mm_cvtsi128_si32(dv));
    scan = s;
    return i;
}
#endif

#if defined(__x86_64__)
// Groups of eight words, where the processor has AVX2.
[[gnu::target("avx2")]] DWORD ScanGroupsOf8(CodeScan& scan, DWORD from, DWORD words,
                                            bool* stopped) {
    // A copy the compiler may keep in registers: the end words stored into
    // the caller's array cannot change it.
    CodeScan s = scan;
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2),
                  three = _mm256_set1_epi32(3);
    const __m256i notOp = _mm256_set1_epi32(kRuleOpNot), endOp = _mm256_set1_epi32(kRuleOpEnd);
    const __m256i maxDepth = _mm256_set1_epi32(127), zero = _mm256_setzero_si256();
    const __m256i last = _mm256_set1_epi32(7);
    __m256i dv = _mm256_set1_epi32(static_cast<int>(s.depth));
    DWORD i = from;
    for (; i + 8 <= words; i += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.code + i));
        __m256i kind = _mm256_and_si256(v, low);
        __m256i op = _mm256_srli_epi32(v, 16);
        __m256i push =
            _mm256_or_si256(_mm256_cmpeq_epi32(kind, one), _mm256_cmpeq_epi32(kind, two));
        __m256i isOp = _mm256_cmpeq_epi32(kind, three);
        __m256i opNot = _mm256_cmpeq_epi32(op, notOp);
        __m256i isEnd = _mm256_and_si256(isOp, _mm256_cmpeq_epi32(op, endOp));
        __m256i bin = _mm256_andnot_si256(
            opNot, _mm256_and_si256(isOp, _mm256_and_si256(_mm256_cmpgt_epi32(op, zero),
                                                           _mm256_cmpgt_epi32(endOp, op))));
        __m256i take = _mm256_or_si256(bin, isEnd);
        __m256i known = _mm256_or_si256(_mm256_or_si256(push, _mm256_and_si256(isOp, opNot)), take);
        __m256i delta = _mm256_sub_epi32(take, push);
        delta = _mm256_add_epi32(delta, _mm256_slli_si256(delta, 4));
        delta = _mm256_add_epi32(delta, _mm256_slli_si256(delta, 8));
        // The upper four words also carry the sum of the lower four.
        __m256i lowSum = _mm256_shuffle_epi32(delta, 0xFF);
        delta = _mm256_add_epi32(delta, _mm256_permute2x128_si256(lowSum, lowSum, 0x08));
        __m256i d = _mm256_add_epi32(delta, dv);
        __m256i bad = _mm256_or_si256(
            _mm256_cmpeq_epi32(known, zero),
            _mm256_or_si256(
                _mm256_andnot_si256(_mm256_cmpeq_epi32(d, zero), isEnd),
                _mm256_andnot_si256(isEnd, _mm256_or_si256(_mm256_cmpgt_epi32(one, d),
                                                           _mm256_cmpgt_epi32(d, maxDepth)))));
        unsigned endMask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(isEnd)));
        CodeScan::Group group = s.Close(i, 8, !_mm256_testz_si256(bad, bad), endMask,
                                        static_cast<DWORD>(_mm256_cvtsi256_si32(dv)));
        if (group == CodeScan::kStopped) {
            *stopped = true;
            break;
        }
        dv = group == CodeScan::kTaken ? _mm256_permutevar8x32_epi32(d, last)
                                       : _mm256_set1_epi32(static_cast<int>(s.depth));
    }
    if (!*stopped)
        s.depth = static_cast<DWORD>(_mm256_cvtsi256_si32(dv));
    scan = s;
    return i;
}

// Groups of sixteen words, where the processor has AVX-512: the word
// classes and range checks as bit masks.  (The compiler's AVX-512 headers
// leave some results undefined on purpose, which it would warn about.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
[[gnu::target("avx512f")]] DWORD ScanGroupsOf16(CodeScan& scan, DWORD from, DWORD words,
                                                bool* stopped) {
    CodeScan s = scan;
    const __m512i low = _mm512_set1_epi32(0xFFFF), zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1), two = _mm512_set1_epi32(2),
                  three = _mm512_set1_epi32(3), minusOne = _mm512_set1_epi32(-1);
    const __m512i notOp = _mm512_set1_epi32(kRuleOpNot), endOp = _mm512_set1_epi32(kRuleOpEnd);
    const __m512i binOps = _mm512_set1_epi32(kRuleOpLessEqual); // 1..9 less one
    const __m512i maxDepth = _mm512_set1_epi32(126);            // 1..127 less one
    const __m512i last = _mm512_set1_epi32(15);
    __m512i dv = _mm512_set1_epi32(static_cast<int>(s.depth));
    DWORD i = from;
    for (; i + 16 <= words; i += 16) {
        __m512i v = _mm512_loadu_si512(s.code + i);
        __m512i kind = _mm512_and_si512(v, low);
        __m512i op = _mm512_srli_epi32(v, 16);
        __mmask16 push = _mm512_cmpeq_epi32_mask(kind, one) | _mm512_cmpeq_epi32_mask(kind, two);
        __mmask16 isOp = _mm512_cmpeq_epi32_mask(kind, three);
        __mmask16 isNot = isOp & _mm512_cmpeq_epi32_mask(op, notOp);
        __mmask16 isEnd = isOp & _mm512_cmpeq_epi32_mask(op, endOp);
        __mmask16 bin = isOp & ~isNot & _mm512_cmplt_epu32_mask(_mm512_sub_epi32(op, one), binOps);
        __mmask16 take = bin | isEnd;
        __mmask16 known = push | isNot | take;
        __m512i delta = _mm512_mask_mov_epi32(_mm512_maskz_mov_epi32(push, one), take, minusOne);
        delta = _mm512_add_epi32(delta, _mm512_alignr_epi32(delta, zero, 15));
        delta = _mm512_add_epi32(delta, _mm512_alignr_epi32(delta, zero, 14));
        delta = _mm512_add_epi32(delta, _mm512_alignr_epi32(delta, zero, 12));
        delta = _mm512_add_epi32(delta, _mm512_alignr_epi32(delta, zero, 8));
        __m512i d = _mm512_add_epi32(delta, dv);
        // Out of range: not 0 after an end word, else outside 1..127.
        __mmask16 bad = static_cast<__mmask16>(~known) |
                        (isEnd & _mm512_cmpneq_epi32_mask(d, zero)) |
                        (static_cast<__mmask16>(~isEnd) &
                         _mm512_cmpgt_epu32_mask(_mm512_sub_epi32(d, one), maxDepth));
        CodeScan::Group group =
            s.Close(i, 16, bad != 0, isEnd, static_cast<DWORD>(_mm512_cvtsi512_si32(dv)));
        if (group == CodeScan::kStopped) {
            *stopped = true;
            break;
        }
        dv = group == CodeScan::kTaken ? _mm512_permutexvar_epi32(last, d)
                                       : _mm512_set1_epi32(static_cast<int>(s.depth));
    }
    if (!*stopped)
        s.depth = static_cast<DWORD>(_mm512_cvtsi512_si32(dv));
    scan = s;
    return i;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The widest groups the scan takes: 16, 8, 4 or 1 words, no wider than
// the processor runs.
DWORD g_scanWidth = 0; // 0: the widest the processor runs

DWORD ScanWidth() {
#if defined(__x86_64__)
    static const DWORD widest = __builtin_cpu_supports("avx512f") ? 16 : DscCpuHasAvx2() ? 8 : 4;
#elif defined(__SSE2__)
    constexpr DWORD widest = 4;
#else
    constexpr DWORD widest = 1;
#endif
    return g_scanWidth != 0 && g_scanWidth < widest ? g_scanWidth : widest;
}

} // namespace

void DscSetCodeScanWidth(DWORD words) {
    g_scanWidth = words;
}

bool DscCpuHasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

DWORD DscCheckedCodeBlocks(const RuleWord* code, DWORD words, DWORD stopAfter, DWORD* ends,
                           DWORD* endCount) {
    CodeScan s{code, stopAfter, ends};
    DWORD i = 0;
    bool stopped = false;
    const DWORD width = ScanWidth();
#if defined(__x86_64__)
    if (width >= 16)
        i = ScanGroupsOf16(s, i, words, &stopped);
    if (width >= 8 && !stopped)
        i = ScanGroupsOf8(s, i, words, &stopped);
#endif
#if defined(__SSE2__)
    if (width >= 4 && !stopped)
        i = ScanGroupsOf4(s, i, words, &stopped);
#endif
    if (!stopped)
        s.Words(i, words - i, s.depth);
    if (endCount != nullptr)
        *endCount = s.count;
    return s.done;
}

DWORD DscCheckedCodeWords(const RuleWord* code, DWORD words) {
    return DscCheckedCodeBlocks(code, words, 0, nullptr, nullptr);
}

int DscCheckCode(const RuleWord* code, DWORD words) {
    return DscCheckedCodeWords(code, words) != 0 ? 1 : 0;
}

DWORD DscCodeSize(const RuleWord* code, DWORD words) {
    for (DWORD i = 0; i < words; ++i) {
        if (code[i].kind == kRuleWordOperator && code[i].operand == kRuleOpEnd)
            return (i + 1) * sizeof(RuleWord);
    }
    return 0;
}

int DscOnJudge(DescParseState* s, StatementText* t) {
    std::string_view option(t->option.text, t->option.length);
    INT number = DscRuleNumber(option);
    if (number == 0)
        return DscReject(s, "rule number 0");
    NoteRepeatedNumber(s, kDscRuleJudge, number);
    std::size_t eq = option.find('=');
    if (eq != std::string_view::npos)
        DscAddRuleName(s, option.substr(eq + 1), number, kDscRuleJudge);
    DscCursor c = DscValueCursor(t);
    DscRuleCode code;
    if (!DscCompileExpression(s, c, code))
        return DscReject(s, s->outOfMemory ? "no memory" : "the expression does not compile");
    if (DscCheckCode(code.words, code.count) != 1)
        return DscReject(s, "the expression does not leave exactly one value");
    // The record and its code in one block: the code right after the record.
    const DWORD codeSize = DscCodeSize(code.words, code.count);
    auto* judge = static_cast<JudgeRecord*>(DscNew(s, sizeof(JudgeRecord) + codeSize));
    if (judge == nullptr)
        return DscReject(s, "no memory");
    judge->number = number;
    judge->code = reinterpret_cast<RuleWord*>(judge + 1);
    judge->codeSize = codeSize;
    std::memcpy(judge->code, code.words, codeSize);
    if (DscRuleIndex* index = RuleIndex(s)) {
        try {
            index->AddJudge(number, judge); // keeps the first of a number
        } catch (const std::bad_alloc&) {
            s->outOfMemory = true;
        }
    }
    if (s->judges.tail == nullptr) {
        s->judges.head = judge;
    } else {
        s->judges.tail->next = judge;
    }
    s->judges.tail = judge;
    return 1;
}

int DscOnItem(DescParseState* s, StatementText* t) {
    return OnListStatement<OptionRuleRecord>(s, t, kDscRuleItem, s->itemLists, 4, FillItem);
}

int DscOnAction(DescParseState* s, StatementText* t) {
    return OnListStatement<ActionRecord>(s, t, kDscRuleAction, s->actionLists, 2, FillAction);
}

int DscOnTransact(DescParseState* s, StatementText* t) {
    return OnListStatement<TransactRecord>(s, t, kDscRuleTransact, s->transactLists, 2,
                                           FillTransact);
}

int DscOnAlert(DescParseState* s, StatementText* t) {
    return OnListStatement<AlertRecord>(s, t, kDscRuleAlert, s->alertLists, 6, FillAlert);
}

int DscOnAlertAction(DescParseState* s, StatementText* t) {
    return OnListStatement<AlertActionRecord>(s, t, kDscRuleAlertAction, s->alertActionLists, 4,
                                              FillAlertAction);
}

int DscOnExclusive(DescParseState* s, StatementText* t) {
    DscCursor c = DscValueCursor(t);
    ExclusiveRecord* records = nullptr;
    if (!ReadEntries(s, c, 8, FillExclusive, &records)) {
        return DscReject(s, s->outOfMemory ? "no memory" : "the value's braces do not close");
    }
    if (s->exclusives == nullptr) {
        s->exclusives = records;
    } else if (records != nullptr) {
        FreeEntries(records);
        DscNote(s, "only the first Exclusive statement with entries is kept");
    }
    return 1;
}

void DscFreeRuleLists(DescParseState* s) {
    JudgeRecord* j = s->judges.head;
    while (j != nullptr) {
        JudgeRecord* next = j->next;
        DscFreeMemory(j); // with its code
        j = next;
    }
    s->judges.head = s->judges.tail = nullptr;
    FreeHeads<OptionRuleRecord>(s->itemLists);
    FreeHeads<ActionRecord>(s->actionLists);
    FreeHeads<TransactRecord>(s->transactLists);
    FreeHeads<AlertActionRecord>(s->alertActionLists);
    FreeHeads<AlertRecord>(s->alertLists);
    FreeEntries(s->exclusives);
    s->exclusives = nullptr;
}
