// The compile loop over a description, the parse state, the quick version
// probe, and how a printer's description file is found and mapped.
#include "description/command_lists.h"
#include "description/desc_statements.h"
#include "description/desc_tokenizer.h"
#include "description/desc_vocabulary.h"
#include "description/rule_compiler.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"
#include "settings/library_memory.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

// A null listing means the caller wants no findings, so nothing is counted. With a listing, the
// count goes up even when no callback is set; the warning flag picks which of the two counters
// grows.
void Report(DscCompileListing* listing, DWORD line, const char* keyword, const char* reason,
            bool warning) {
    if (listing == nullptr)
        return;
    if (warning) {
        ++listing->warnings;
    } else {
        ++listing->refused;
    }
    if (listing->report != nullptr)
        listing->report(listing->user, line, keyword, reason, warning);
}

void Fail(DscCompileListing* listing, DWORD line, const char* reason) {
    if (listing == nullptr)
        return;
    listing->failLine = line == 0 ? 1 : line;
    listing->failReason = reason;
}

// The last statement ran into the end of the text with a quote, parenthesis
// or brace open: it is lost, the compile keeps what came before.  Finds, in
// the value read so far, where the construct that stayed open was opened,
// and how many lines it swallowed from there to the end of the text.
void RecordUnclosed(DscCompileListing* listing, const StatementText* text,
                    const DescReader* reader) {
    if (listing == nullptr)
        return;
    const char* v = text->value.text;
    const DWORD n = text->value.length;
    bool quoted = false;
    DWORD parens = 0;
    DWORD braces = 0;
    DWORD line = text->line; // the value starts on the statement's line
    DWORD openLine = line;
    const char* what = "quote";
    for (DWORD i = 0; i < n; ++i) {
        const bool wasOpen = quoted || parens != 0 || braces != 0;
        const char c = v[i];
        const char* opened = nullptr;
        if (reader->leadByte[static_cast<BYTE>(c)] || (c == '%' && quoted)) {
            // The next byte belongs to this one and is not examined; it may
            // still end a line.
            if (i + 1 < n) {
                ++i;
                // A CR that is followed by LF is not counted here; the LF is met on the next pass
                // and counts the line end once.
                if (v[i] == '\n' || (v[i] == '\r' && (i + 1 >= n || v[i + 1] != '\n')))
                    ++line;
            }
            continue;
        }
        switch (c) {
        case '"':
            quoted = !quoted;
            opened = quoted ? "quote" : nullptr;
            break;
        case '(':
            ++parens;
            opened = "parenthesis";
            break;
        case ')':
            // The depth is unsigned, so a stray closing mark at depth 0 must not subtract: it
            // would wrap to a huge depth and make everything after it look enclosed.
            parens -= parens != 0 ? 1 : 0;
            break;
        case '{':
            ++braces;
            opened = "brace";
            break;
        case '}':
            braces -= braces != 0 ? 1 : 0;
            break;
        case '\n':
            ++line;
            break;
        case '\r':
            if (i + 1 >= n || v[i + 1] != '\n')
                ++line;
            break;
        default:
            break;
        }
        if (!wasOpen && opened != nullptr) {
            openLine = line;
            what = opened;
        }
    }
    // The reader stands past the last byte; a final line end opens no line.
    DWORD lastLine = reader->line;
    if (reader->pos > reader->base && lastLine > 1 &&
        (reader->pos[-1] == '\n' || reader->pos[-1] == '\r'))
        --lastLine;
    listing->unclosedLine = openLine;
    listing->unclosedLines = lastLine >= openLine ? lastLine - openLine + 1 : 1;
    listing->unclosedStatementLine = text->line;
    listing->unclosedWhat = what;
}

// Gives a zero-filled state with its own header, or null with nothing left allocated.
// DscFreeParseState does not release the vocabulary or the listing, so both stay the caller's and
// must outlive their use through the state. A null vocabulary selects the system one.
DescParseState* CreateState(const DscVocabulary* vocabulary, DscCompileListing* listing) {
    auto* s = static_cast<DescParseState*>(DscAllocZeroed(sizeof(DescParseState)));
    if (s == nullptr)
        return nullptr;
    s->header = static_cast<DescImageHeader*>(DscAllocZeroed(sizeof(DescImageHeader)));
    if (s->header == nullptr) {
        DscFreeMemory(s);
        return nullptr;
    }
    s->vocabulary = vocabulary != nullptr ? vocabulary : DscSystemVocabulary();
    s->listing = listing;
    return s;
}

// Runs the compile loop on an open reader.
DescParseState* CompileFromReader(DescReader* reader, const DscVocabulary* vocabulary,
                                  DscCompileListing* listing) {
    // One statement object is refilled by each read, so a handler that wants to keep text beyond
    // its statement must copy it.
    StatementText* text = DscCreateStatementText();
    DescParseState* s = text != nullptr ? CreateState(vocabulary, listing) : nullptr;
    if (s == nullptr) {
        DscFreeStatementText(text);
        Fail(listing, 0, "no memory");
        return nullptr;
    }
    DscResetRuleNames(s);
    if (listing != nullptr && reader != nullptr)
        DscFindNotText(reader->base, reader->left, &listing->notTextLine, &listing->notTextByte);
    // Starting from end of file lets a null reader skip the loop and come out as an empty
    // description, not as a failure.
    int code = kDscEndOfFile;
    while (reader != nullptr) {
        code = DscReadStatement(text, reader);
        if (code == kDscStatementOk) {
            if (listing != nullptr)
                ++listing->statements;
            s->statement = text;
            // DscLineAt counts forward from this mark. It must restart with each statement,
            // because the same text object now holds another value and an old mark would give
            // lines of the previous one.
            s->lineMarkPos = 0;
            s->lineMarkLine = text->line;
            code = DscDispatchStatement(s, text);
            if (code == kDscStatementDropped)
                Report(listing, text->line, text->keyword.text,
                       s->rejectReason != nullptr ? s->rejectReason : "refused", false);
            // Once cleared, a note made outside a statement reports an empty keyword instead of
            // the last one handled.
            s->statement = nullptr;
        } else if (code == kDscStatementDropped) {
            if (listing != nullptr)
                ++listing->statements;
            Report(listing, text->line, text->keyword.text, reader->malformedReason, false);
        }
        // Handlers can return success after a failed allocation, so the flag set by DscNew and
        // DscNewText overrides their result and is what ends the loop.
        if (s->outOfMemory)
            code = kDscNoMemory;
        // A dropped statement does not end the compile; reading goes on with the next one. Other
        // codes, such as end of file or no memory, stop it.
        if (code != kDscStatementOk && code != kDscStatementDropped)
            break;
    }
    DscFreeRuleNames(s);
    DscCheckItemEntries(s);
    bool failed = false;
    if (code == kDscNoMemory) {
        Fail(listing, text->line, "no memory");
        failed = true;
    } else if (reader != nullptr && reader->endState == kDscReadUnclosed) {
        // Losing the last statement is recorded in the listing but does not fail the compile: the
        // state built so far is still returned.
        RecordUnclosed(listing, text, reader);
    } else if (reader != nullptr && reader->endState == kDscReadLostAtEnd) {
        Report(listing, text->line, text->keyword.text,
               "the last statement has no line end and is lost", false);
    }
    // Catches a flag raised after the loop last looked at it, since more work on the state follows
    // the loop.
    if (!failed && s->outOfMemory) {
        Fail(listing, text->line, "no memory");
        failed = true;
    }
    DscFreeStatementText(text);
    if (failed) {
        DscFreeParseState(s);
        return nullptr;
    }
    return s;
}

// Tells whether no node before this one holds the same pointer, by walking from the list head. The
// node must be on the list, because reaching it is what ends the walk.
bool IsFirstHolder(ItemNode* list, ItemNode* node, bool affix) {
    for (ItemNode* n = list; n != node; n = n->next) {
        if (affix ? n->affix == node->affix : n->options == node->options)
            return false;
    }
    return true;
}

} // namespace

// Returns a zero-filled block. The flag stays set after a failure, so a handler may simply give up
// on null and leave it to the compile loop to fail.
void* DscNew(DescParseState* s, std::size_t size) {
    void* block = DscAllocZeroed(size);
    if (block == nullptr)
        s->outOfMemory = true;
    return block;
}

char* DscNewText(DescParseState* s, const char* text, std::size_t length) {
    char* copy = DscDuplicateText(text, length);
    if (copy == nullptr)
        s->outOfMemory = true;
    return copy;
}

// Returns 0 so that a handler can end with it; the dispatcher takes only 1 as accepted. The
// pointer itself is kept, so the reason must still be valid when the loop reports it after the
// handler has returned.
int DscReject(DescParseState* s, const char* reason) {
    s->rejectReason = reason;
    return 0;
}

// Reports a warning without dropping the statement. A nonzero entry line wins over the statement's
// own line, so a note can point into a statement that spans several lines.
void DscNote(DescParseState* s, const char* reason) {
    const StatementText* t = s->statement;
    const DWORD line = s->entryLine != 0 ? s->entryLine : t != nullptr ? t->line : 0;
    Report(s->listing, line, t != nullptr ? t->keyword.text : "", reason, true);
}

// The name need not end in NUL, as the precision limits what is read, and at most 120 characters
// of it are shown. The text is built in the state's one buffer, so the next note overwrites it.
void DscNoteName(DescParseState* s, const char* reason, const char* name, std::size_t length) {
    int n = length > 120 ? 120 : static_cast<int>(length);
    std::snprintf(s->noteText, sizeof(s->noteText), "%s '%.*s'", reason, n, name);
    DscNote(s, s->noteText);
}

DWORD DscLineAt(DescParseState* s, const DscCursor& c) {
    const StatementText* t = s->statement;
    if (t == nullptr)
        return 0;
    // A position in some other text cannot be mapped to the value, so the statement's line stands
    // in.
    if (c.text != t->value.text)
        return t->line;
    const DWORD to = c.pos < t->value.length ? c.pos : t->value.length;
    if (to < s->lineMarkPos) { // a position before the mark counts from the start
        s->lineMarkPos = 0;
        s->lineMarkLine = t->line;
    }
    DWORD line = s->lineMarkLine;
    for (DWORD i = s->lineMarkPos; i < to; ++i)
        line += c.text[i] == '\n' ? 1 : 0;
    s->lineMarkPos = to;
    s->lineMarkLine = line;
    return line;
}

// Refuses one entry of a statement: it is counted as refused and placed at the cursor's line,
// while the result of the statement itself is untouched.
void DscRefuseEntry(DescParseState* s, const DscCursor& c, const char* reason, const char* name,
                    std::size_t length) {
    int n = length > 120 ? 120 : static_cast<int>(length);
    std::snprintf(s->noteText, sizeof(s->noteText), "%s '%.*s'", reason, n, name);
    DscRefuseLine(s, DscLineAt(s, c), s->noteText);
}

void DscRefuseLine(DescParseState* s, DWORD line, const char* reason) {
    const StatementText* t = s->statement;
    DscRefuseLine(s, line, t != nullptr ? t->keyword.text : "", reason);
}

// Takes the keyword from the caller, so it also works when no statement is current.
void DscRefuseLine(DescParseState* s, DWORD line, const char* keyword, const char* reason) {
    Report(s->listing, line, keyword, reason, false);
}

DescParseState* DscCompileBuffer(const void* bytes, std::size_t size,
                                 const DscVocabulary* vocabulary, DscCompileListing* listing) {
    // The reader's size is 32 bits wide. Without this test the cast below would cut the size, and
    // a buffer of 0x100000010 bytes would be compiled as its first 16.
    if (size > 0xFFFFFFFFu) {
        Fail(listing, 0, "the description is larger than 4 GB");
        return nullptr;
    }
    DescReader* reader = DscOpenReaderOnBuffer(bytes, static_cast<DWORD>(size));
    if (reader == nullptr) {
        Fail(listing, 0, "no memory");
        return nullptr;
    }
    DescParseState* s = CompileFromReader(reader, vocabulary, listing);
    DscCloseReader(reader);
    return s;
}

DescParseState* DscCompileDescription(LPCWSTR path, const DscVocabulary* vocabulary,
                                      DscCompileListing* listing) {
    DescReader* reader = DscOpenReader(path);
    if (reader == nullptr) {
        Fail(listing, 0, "the description file cannot be read");
        return nullptr;
    }
    DescParseState* s = CompileFromReader(reader, vocabulary, listing);
    DscCloseReader(reader);
    return s;
}

void DscFreeParseState(DescParseState* s) {
    if (s == nullptr)
        return;
    // What hangs off the state goes first, the header after it and the state last, because the
    // later steps still read pointers from both.
    DscFreeRuleNames(s);
    DscFreeNodeIndex(s);
    DscFreeWordCache(s);
    DscFreeRuleLists(s);
    CommandStringNode* cs = s->commandStrings.head;
    while (cs != nullptr) {
        CommandStringNode* next = cs->next;
        DscFreeMemory(cs->text);
        DscFreeMemory(cs);
        cs = next;
    }
    if (DescImageHeader* h = s->header) {
        // A node frees the options and affix it was the first to hold;
        // variant and Identity nodes share those of an earlier node.
        try {
            std::unordered_set<const void*> held;
            // Shared pointers are cleared in a pass of their own before anything is freed. Freed
            // in a single pass, a base's options would go first and its variants would then free
            // the same list again.
            for (ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
                if (n->options != nullptr && !held.insert(n->options).second)
                    n->options = nullptr;
                if (n->affix != nullptr && !held.insert(n->affix).second)
                    n->affix = nullptr;
            }
        } catch (const std::bad_alloc&) {
            // Without memory for the set, the same answer by walking the list.
            for (ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
                // The set may have failed halfway, with some fields already cleared. That does no
                // harm to the answer: cleared fields are skipped, and the first holder of each
                // pointer still has it.
                if (n->options != nullptr && !IsFirstHolder(h->nodeList, n, false))
                    n->options = nullptr;
                if (n->affix != nullptr && !IsFirstHolder(h->nodeList, n, true))
                    n->affix = nullptr;
            }
        }
        ItemNode* n = h->nodeList;
        while (n != nullptr) {
            ItemNode* next = n->next;
            // DscFreeNodeOptions leaves unmarked options alone. Each remaining pointer now has one
            // holder, so the mark is forced to make that holder release it.
            DscNodeMarks(n) |= kDscNodeOwnsOptions;
            DscFreeNodeOptions(n);
            if (n->affix != nullptr) {
                DscFreeMemory(n->affix->prefix);
                DscFreeMemory(n->affix->suffix);
                DscFreeMemory(n->affix);
            }
            DscFreeMemory(n);
            n = next;
        }
        DscFreeMemory(h->uiResDllName);
        DscFreeMemory(h->excDepDllName);
        for (CommandBlock*& block : h->commands)
            DscFreeCommandBlock(block);
        DscFreeFontList(h->deviceFonts, h->deviceFontCount);
        DscFreeFontList(h->fontCartridges, h->fontCartridgeCount);
        DscFreeMemory(h);
    }
    // Still set when the description ended without closing its last block.
    DscFreeMemory(s->openName);
    DscFreeMemory(s);
}

// Reads statements without building a state and stops at the first accepted FileVersion. The
// caller's buffer needs room for 15 characters; it is left as it was when the result is FALSE.
BOOL DscProbeFileVersionBuffer(const void* bytes, std::size_t size, WCHAR* version) {
    if (size > 0xFFFFFFFFu)
        return FALSE;
    BOOL found = FALSE;
    DescReader* reader = DscOpenReaderOnBuffer(bytes, static_cast<DWORD>(size));
    StatementText* text = reader != nullptr ? DscCreateStatementText() : nullptr;
    if (text != nullptr) {
        for (;;) {
            int code = DscReadStatement(text, reader);
            if (code == kDscStatementOk && std::strcmp(text->keyword.text, "FileVersion") == 0) {
                WCHAR wide[64] = {};
                int length = static_cast<int>(std::strlen(text->value.text));
                // At most 32 bytes are converted and 14 characters kept, the same limits as in
                // DscOnFileVersion, so that both give one answer. A 16-character version loses its
                // last two.
                int n = MultiByteToWideChar(CP_ACP, 0, text->value.text, length < 32 ? length : 32,
                                            wide, 63);
                int i = 0;
                for (; i < n && i < 14; ++i)
                    version[i] = wide[i];
                version[i] = u'\0';
                found = TRUE;
                break;
            }
            // Dropped statements are passed over, as in the compile loop, so one bad statement
            // before FileVersion does not hide it.
            if (code != kDscStatementOk && code != kDscStatementDropped)
                break;
        }
    }
    DscFreeStatementText(text);
    DscCloseReader(reader);
    return found;
}

// Reads from the handle's current position and leaves the handle open, moved forward. When no
// version is found the caller's buffer is not written, so it should be set beforehand.
void DscProbeFileVersionFile(HANDLE file, WCHAR* version) {
    // The reader never looks past the line end of a statement it returns,
    // so a "FileVersion" statement found in the first bytes of the file is
    // the one the whole file gives.  Descriptions state it at their top;
    // only when the first bytes lack it is the rest read.
    constexpr DWORD kPrefix = 4096;
    if (file == INVALID_HANDLE_VALUE)
        return;
    auto readInto = [&](char* into, DWORD size) {
        DWORD done = 0;
        // One read may return fewer bytes than asked, so reading goes on until the buffer is full.
        // An error and the end of the file both end it, and the bytes read so far count.
        while (done < size) {
            DWORD got = 0;
            if (!ReadFile(file, into + done, size - done, &got, nullptr) || got == 0)
                break;
            done += got;
        }
        return done;
    };
    char prefix[kPrefix];
    DWORD first = readInto(prefix, kPrefix);
    if (first == 0)
        return;
    // A first read below 4096 bytes reached the end of what can be read, so a second attempt would
    // see nothing new.
    if (DscProbeFileVersionBuffer(prefix, first, version) || first < kPrefix)
        return;
    LONGLONG total = 0;
    // The lower bound keeps the subtraction below positive, and the upper one keeps the sizes
    // within 32 bits.
    if (!GetFileSizeEx(file, &total) || total <= first || total > 0xFFFFFFFFll)
        return;
    auto* whole = static_cast<char*>(DscAllocZeroed(static_cast<std::size_t>(total)));
    if (whole == nullptr)
        return;
    // The file position already stands past the prefix, so those bytes are copied from memory and
    // reading continues behind them.
    std::memcpy(whole, prefix, first);
    DWORD rest = readInto(whole + first, static_cast<DWORD>(total - first));
    // Passes the bytes really read, which can be fewer than the file size asked for earlier.
    DscProbeFileVersionBuffer(whole, first + rest, version);
    DscFreeMemory(whole);
}

void DscProbeFileVersion(LPCWSTR path, WCHAR* version) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DscProbeFileVersionFile(file, version);
    CloseHandle(file);
}
