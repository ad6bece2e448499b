// Sizing and flattening a compiled description into its image.
#include "description/desc_compile.h"
#include "description/desc_image.h"
#include "settings/library_memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Converts a parsed description, made of linked records and pointers, into one contiguous block
// whose references are offsets from its start. DscImageSize first walks the parse state to find
// how many bytes are needed, then ImageWriter walks it again and fills the block: rules, nodes,
// texts and commands, and the header last. Both walks must agree on record sizes and padding,
// since the writer fails as soon as it would pass the computed size. DscBuildImage ties the steps
// together, and the parse state is consumed whether or not it succeeds.
std::size_t AnsiLength(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

// The space PutText will take for the same string; a null string takes none. Both must keep using
// DscPaddedAnsi, or the size and the writing drift apart.
std::size_t PaddedText(const char* text) {
    return text != nullptr ? DscPaddedAnsi(std::strlen(text)) : 0;
}

std::size_t WideLength(const WCHAR* text) {
    std::size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

std::size_t PaddedWide(const WCHAR* text) {
    return text != nullptr ? DscPaddedWide(WideLength(text)) : 0;
}

// Counts the entries of all lists together, including lists that nothing refers to, because
// WriteLists writes those as well.
template <typename Entry> std::size_t CountEntries(const RuleListHead* lists) {
    std::size_t n = 0;
    for (const RuleListHead* l = lists; l != nullptr; l = l->next)
        for (auto* e = static_cast<const Entry*>(l->entries); e != nullptr; e = e->next)
            ++n;
    return n;
}

// Callers convert the result to size_t, where a count of -1 would otherwise become an enormous
// size.
INT PositiveCount(INT count) {
    return count > 0 ? count : 0;
}

// Bytes for a node's own option data, matching what WriteOptionData takes or exceeding it. For
// boolean nodes the options pointer must not be null, which the caller checks.
std::size_t OptionDataSize(const ItemNode* n) {
    std::size_t size = 0;
    // The flag bits do not affect how the options are stored, so they are masked off before the
    // type is compared.
    WORD type = n->type & ~kDscTypeFlagBits;
    switch (type) {
    case kDscTypeBoolean: {
        auto* b = static_cast<const BooleanRecord*>(n->options);
        return 24 + PaddedText(b->onText) + PaddedText(b->offText);
    }
    case kDscTypeNumeric:
        return 24;
    case kDscTypeString:
        return 8;
    case kDscTypePickPage:
        for (auto* o = static_cast<const OptionRecord*>(n->options); o != nullptr; o = o->next) {
            size += 40 + PaddedText(o->command);
            for (auto* a = reinterpret_cast<const PaperOptionRecord*>(o)->areas; a != nullptr;
                 a = a->next)
                size += 40;
        }
        return size;
    case kDscTypePickSlot:
        for (auto* o = static_cast<const OptionRecord*>(n->options); o != nullptr; o = o->next) {
            auto* t = reinterpret_cast<const TrayOptionRecord*>(o);
            // Paper entries are two bytes each and get no padding: three of them add 6 bytes.
            size += 40 + PaddedText(o->command) + 2 * std::size_t(PositiveCount(t->paperCount));
        }
        return size;
    case kDscTypeFontTbl:
        for (auto* o = static_cast<const OptionRecord*>(n->options); o != nullptr; o = o->next) {
            auto* f = reinterpret_cast<const FontTableOptionRecord*>(o);
            INT count = PositiveCount(f->pairCount);
            // Each pair needs two 8-byte offsets, one in each name array, so three pairs add 48
            // bytes on top of the 48-byte record and the texts.
            size += 48 + PaddedText(o->command) + 16 * std::size_t(count);
            for (INT i = 0; i < count; ++i) {
                if (f->firstNames != nullptr)
                    size += PaddedText(f->firstNames[i]);
                if (f->secondNames != nullptr)
                    size += PaddedText(f->secondNames[i]);
            }
        }
        return size;
    default:
        for (auto* o = static_cast<const OptionRecord*>(n->options); o != nullptr; o = o->next)
            size += 24 + PaddedText(o->command);
        return size;
    }
}

std::size_t CommandListSize(const CommandNode* node);

// The 24 bytes hold the condition and the two list references. Nested conditionals are covered by
// mutual recursion with CommandListSize.
std::size_t CommandBlockSize(const CommandBlock* b) {
    if (b == nullptr)
        return 0;
    return 24 + CommandListSize(b->thenList) + CommandListSize(b->elseList);
}

std::size_t CommandListSize(const CommandNode* node) {
    std::size_t size = 0;
    for (; node != nullptr; node = node->next) {
        switch (node->kind) {
        case kCommandNodeItem:
            size += 24;
            break;
        case kCommandNodeText:
            // Only the node is counted here; its text is stored once per command string and
            // counted in DscImageSize.
            size += 32;
            break;
        case kCommandNodeConditional:
            size +=
                24 + CommandBlockSize(reinterpret_cast<const ConditionalCommandNode*>(node)->block);
            break;
        default:
            size += 16;
            break;
        }
    }
    return size;
}

// The offset array has room for the full count, but entries are counted only up to the first null
// one, just as WriteFontList writes them.
std::size_t FontListSize(DeviceFontEntry* const* entries, DWORD count) {
    if (entries == nullptr || count == 0)
        return 0;
    std::size_t size = 8 * std::size_t(count);
    for (DWORD i = 0; i < count && entries[i] != nullptr; ++i)
        size += 16 + PaddedText(entries[i]->name);
    return size;
}

// ---------------------------------------------------------------------------
// The writer

constexpr ULONGLONG Tagged(DWORD offset) {
    // Rule references carry the offset shifted left by four bits with the lowest bit set: offset
    // 0x60 becomes 0x601. Zero stays zero and means no reference. Widening before the
    // multiplication keeps large offsets from overflowing 32 bits.
    return offset != 0 ? ULONGLONG(offset) * 16 + 1 : 0;
}

// Where a base node's option data was written and how it is laid out, kept so that variant nodes
// can point to the same data.
struct SharedOptions {
    DWORD offset;
    DscOptionLayout layout;
};

// Fills the image front to back, remembering in maps where numbered records landed so that later
// records can refer to them. The block must be zeroed beforehand: string terminators, padding and
// unset fields are never written. An instance serves for one Write call.
class ImageWriter {
  public:
    ImageWriter(BYTE* image, std::size_t size) : image_(image), size_(size) {}

    // Once false it stays false, and the block then holds an incomplete image that must not be
    // used.
    bool ok() const { return ok_; }

    void Write(const DescParseState* s) {
        DescImageHeader* h = s->header;
        // Writing starts behind the header, so no record has offset 0 and 0 can mean "none". The
        // size given must be at least the header size, or the subtraction in Take would wrap.
        pos_ = kDscImageHeaderSize;
        // The order matters: nodes look up the Exclusive records, command blocks look up judges,
        // and the header needs the offsets found by the three areas.
        WriteRuleArea(s);
        WriteNodeArea(h);
        WriteTextArea(s, h);
        WriteHeader(h);
    }

  private:
    // Room for n bytes at the write position; their offset, or 0 when the
    // computed size would be passed (which the sizing rules exclude).
    DWORD Take(std::size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return 0;
        }
        DWORD at = static_cast<DWORD>(pos_);
        pos_ += n;
        return at;
    }

    // Copies the record as it is in memory, pointers included; callers must then overwrite each
    // pointer field with an offset. For n of 0 it copies nothing and returns the current position.
    DWORD Put(const void* bytes, std::size_t n) {
        DWORD at = Take(n);
        if (ok_ && n != 0)
            std::memcpy(image_ + at, bytes, n);
        return at;
    }

    // A record of 0 addresses the header itself. The check on ok_ therefore matters: after a
    // failed Take the record is 0, and the store would land in the header. The copy by memcpy
    // works at offsets that are not multiples of 8.
    void Store64(DWORD record, std::size_t field, ULONGLONG value) {
        if (ok_)
            std::memcpy(image_ + record + field, &value, 8);
    }

    // Only the characters are copied; the terminator comes from the zeroed padding that
    // DscPaddedAnsi reserves. A null string gives 0.
    DWORD PutText(const char* text) {
        if (text == nullptr)
            return 0;
        std::size_t length = std::strlen(text);
        DWORD at = Take(DscPaddedAnsi(length));
        if (ok_)
            std::memcpy(image_ + at, text, length);
        return at;
    }

    DWORD PutWide(const WCHAR* text) {
        if (text == nullptr)
            return 0;
        std::size_t length = WideLength(text);
        DWORD at = Take(DscPaddedWide(length));
        if (ok_)
            std::memcpy(image_ + at, text, 2 * length);
        return at;
    }

    // --- Rule area ---------------------------------------------------------

    ULONGLONG JudgeRef(ULONGLONG field) const {
        // Only the low 16 bits hold the judge number, so 0x10005 looks up judge 5. An unknown
        // number gives 0, meaning no code.
        auto it = judges_.find(static_cast<INT>(field & 0xFFFF));
        return it != judges_.end() ? it->second : 0;
    }

    ULONGLONG ListRef(int kind, ULONGLONG field) const {
        // Resolves only lists already written, and gives 0 for an unknown number as well as for an
        // empty list.
        auto it = lists_[kind].find(static_cast<INT>(field & 0xFFFF));
        return it != lists_[kind].end() ? it->second : 0;
    }

    // Writes every list of one kind; entries are copied and their reference
    // fields resolved by fix(record offset, entry).
    template <typename Entry, typename Fix>
    void WriteLists(int kind, const RuleListHead* lists, Fix fix) {
        for (const RuleListHead* l = lists; l != nullptr && ok_; l = l->next) {
            DWORD first = 0, previous = 0;
            for (auto* e = static_cast<const Entry*>(l->entries); e != nullptr && ok_;
                 e = e->next) {
                // sizeof(Entry) must equal the constant DscImageSize uses for this entry type.
                DWORD at = Put(e, sizeof(Entry));
                // The copy still holds the in-memory next pointer. Clearing it makes this entry
                // the end of the chain until the following one is written and linked in.
                Store64(at, 0, 0);
                fix(at, *e);
                if (previous != 0)
                    Store64(previous, 0, Tagged(at));
                else
                    first = at;
                previous = at;
            }
            // emplace keeps the first list for a number; a later list with the same number is
            // still written, but references do not reach it.
            lists_[kind].emplace(l->number, Tagged(first));
        }
    }

    // Indexes into lists_, whose size must match the number of kinds.
    enum { kItem, kAction, kTransact, kAlertAction, kAlert };

    // Written from the referenced to the referring: judges, then actions before transacts,
    // transacts before alert actions, and those before alerts. Moving a list behind its user would
    // make ListRef find nothing and store 0.
    void WriteRuleArea(const DescParseState* s) {
        for (const JudgeRecord* j = s->judges.head; j != nullptr && ok_; j = j->next) {
            DWORD at = Put(j->code, j->codeSize);
            judges_.emplace(j->number, Tagged(at));
        }
        WriteLists<OptionRuleRecord>(kItem, s->itemLists.head,
                                     [&](DWORD at, const OptionRuleRecord& e) {
                                         Store64(at, 8, JudgeRef(e.constraintJudge));
                                         Store64(at, 16, JudgeRef(e.hiddenJudge));
                                         Store64(at, 24, JudgeRef(e.thirdJudge));
                                     });
        // Actions refer to nothing but the next action, so there is no field to resolve.
        WriteLists<ActionRecord>(kAction, s->actionLists.head, [](DWORD, const ActionRecord&) {});
        WriteLists<TransactRecord>(kTransact, s->transactLists.head,
                                   [&](DWORD at, const TransactRecord& e) {
                                       Store64(at, 8, JudgeRef(e.judge));
                                       Store64(at, 16, ListRef(kAction, e.actions));
                                   });
        WriteLists<AlertActionRecord>(kAlertAction, s->alertActionLists.head,
                                      [&](DWORD at, const AlertActionRecord& e) {
                                          Store64(at, 16, ListRef(kTransact, e.transacts));
                                      });
        WriteLists<AlertRecord>(kAlert, s->alertLists.head, [&](DWORD at, const AlertRecord& e) {
            Store64(at, 8, JudgeRef(e.judge));
            Store64(at, 24, ListRef(kAlertAction, e.alertActions));
        });
        exclusiveList_ = 0;
        if (pos_ == kDscImageHeaderSize)
            return; // no rules: the Exclusive records would refer to nothing
        DWORD previous = 0;
        for (const ExclusiveRecord* x = s->exclusives; x != nullptr && ok_; x = x->next) {
            DWORD at = Put(x, sizeof *x);
            // As in WriteLists, the copied next pointer is cleared first and patched later. The
            // links between Exclusive records are plain offsets, however, while the fields below
            // hold tagged references.
            Store64(at, 0, 0);
            Store64(at, 8, JudgeRef(x->constraintJudge));
            Store64(at, 16, JudgeRef(x->hiddenJudge));
            Store64(at, 24, ListRef(kItem, x->items));
            Store64(at, 32, ListRef(kAlert, x->alerts));
            Store64(at, 40, ListRef(kTransact, x->transacts));
            Store64(at, 48, ListRef(kTransact, x->transacts2));
            Store64(at, 56, JudgeRef(x->thirdJudge));
            if (previous != 0)
                Store64(previous, 0, at);
            else
                exclusiveList_ = at;
            previous = at;
            // If two records name the same symbol, nodes refer to the first; the second remains
            // reachable through the chain only.
            exclusiveBySymbol_.emplace(x->symbol, at);
        }
    }

    // --- Node area ---------------------------------------------------------

    static std::vector<const OptionRecord*> Options(const void* head) {
        // The source list is singly linked, so it is collected here to be walked backwards.
        std::vector<const OptionRecord*> list;
        for (auto* o = static_cast<const OptionRecord*>(head); o != nullptr; o = o->next)
            list.push_back(o);
        return list;
    }

    // Writes the options from the last to the first: before each record
    // its extra data (by layout), then its command text.  The offset of the
    // first record.
    DWORD WriteOptionList(const ItemNode* n, DscOptionLayout layout) {
        std::vector<const OptionRecord*> list = Options(n->options);
        // Going backwards means the next record's offset is known when a record is written. For
        // options A, B, C, C is written first with next 0, then B pointing to C, then A pointing
        // to B, and A's offset is returned.
        DWORD following = 0;
        for (auto it = list.rbegin(); it != list.rend() && ok_; ++it) {
            const OptionRecord* o = *it;
            std::size_t recordSize = 24;
            ULONGLONG extra1 = 0, extra2 = 0;
            INT count = 0;
            if (layout == kDscOptionsPaper) {
                recordSize = 40;
                std::vector<const PageAreaRecord*> areas;
                for (auto* a = reinterpret_cast<const PaperOptionRecord*>(o)->areas; a != nullptr;
                     a = a->next)
                    areas.push_back(a);
                // Page areas use the same backward scheme, so at the end next is the offset of the
                // first area, or 0 without areas.
                DWORD next = 0;
                for (auto a = areas.rbegin(); a != areas.rend() && ok_; ++a) {
                    DWORD at = Put(*a, 40);
                    Store64(at, 0, next);
                    next = at;
                }
                extra1 = next;
            } else if (layout == kDscOptionsTray) {
                recordSize = 40;
                auto* t = reinterpret_cast<const TrayOptionRecord*>(o);
                // A missing array forces the count to 0, so the stored count never promises
                // entries that were not written.
                count = t->papers != nullptr ? PositiveCount(t->paperCount) : 0;
                if (count != 0)
                    extra1 = Put(t->papers, 2 * std::size_t(count));
            } else if (layout == kDscOptionsFonts) {
                recordSize = 48;
                auto* f = reinterpret_cast<const FontTableOptionRecord*>(o);
                // Pairs are kept only if both name arrays exist. The sizing counts the names of
                // either one, which at worst reserves too much.
                count = f->firstNames != nullptr && f->secondNames != nullptr
                            ? PositiveCount(f->pairCount)
                            : 0;
                // The names are written first because the two arrays hold their offsets; a null
                // name leaves a 0 in its place.
                std::vector<ULONGLONG> first(count), second(count);
                for (INT i = 0; i < count; ++i) {
                    first[i] = PutText(f->firstNames[i]);
                    second[i] = PutText(f->secondNames[i]);
                }
                if (count != 0) {
                    extra1 = Put(first.data(), 8 * std::size_t(count));
                    extra2 = Put(second.data(), 8 * std::size_t(count));
                }
            }
            DWORD text = PutText(o->command);
            // Copies the whole extended record for paper, tray and font options, so the layout
            // must match the type the option was allocated as: 40 or 48 bytes are read from it.
            DWORD at = Put(o, recordSize);
            Store64(at, 0, following);
            Store64(at, 16, text);
            if (layout == kDscOptionsPaper) {
                Store64(at, 32, extra1);
            } else if (layout == kDscOptionsTray || layout == kDscOptionsFonts) {
                // Replaces the copied count with the checked one: a tray with a count of 4 but no
                // paper array is stored with 0.
                if (ok_)
                    std::memcpy(image_ + at + 24, &count, 4);
                Store64(at, 32, extra1);
                if (layout == kDscOptionsFonts)
                    Store64(at, 40, extra2);
            }
            following = at;
        }
        return following;
    }

    // Returns the offset of the first option or of the single record, and 0 for a layout without
    // data. The caller ensures that n->options is not null.
    DWORD WriteOptionData(const ItemNode* n, DscOptionLayout layout) {
        switch (layout) {
        case kDscOptionsList:
        case kDscOptionsPaper:
        case kDscOptionsTray:
        case kDscOptionsFonts:
            return WriteOptionList(n, layout);
        case kDscOptionsBoolean: {
            auto* b = static_cast<const BooleanRecord*>(n->options);
            // Both texts go before the record, whose pointers at 8 and 16 are then replaced with
            // their offsets.
            DWORD on = PutText(b->onText);
            DWORD off = PutText(b->offText);
            DWORD at = Put(b, 24);
            Store64(at, 8, on);
            Store64(at, 16, off);
            return at;
        }
        case kDscOptionsNumeric:
            return Put(n->options, 24);
        case kDscOptionsString:
            return Put(n->options, 8);
        default:
            return 0;
        }
    }

    // Gives the symbol of the base node whose options this node may share. An Identity node
    // carries it in variant: with variant 7 it shares with the base node of symbol 7. Other
    // variants have the symbol of their base.
    static WORD SharingKey(const ItemNode* n) {
        return (n->type & kDscTypeIdentity) != 0 ? n->variant : n->symbol;
    }

    void WriteNodeArea(DescImageHeader* h) {
        // Variant and Identity nodes met after a base node move to the head,
        // each in front of the ones moved before it.
        std::vector<const ItemNode*> moved, rest;
        bool seenBase = false;
        for (const ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
            if (n->variant != 0 && seenBase) {
                moved.push_back(n);
            } else {
                seenBase = seenBase || n->variant == 0;
                rest.push_back(n);
            }
        }
        // For the list B1, V1, B2, V2, moved holds V1, V2 and the order becomes V2, V1, B1, B2.
        // Variants met before the first base already stand ahead of it, so variants always precede
        // bases here.
        std::vector<const ItemNode*> order(moved.rbegin(), moved.rend());
        order.insert(order.end(), rest.begin(), rest.end());

        // Only the symbols that some variant asks for get an entry; base nodes fill in the offset
        // and layout below.
        std::unordered_map<WORD, SharedOptions> shared;
        for (const ItemNode* n : order)
            if (n->variant != 0)
                shared.emplace(SharingKey(n), SharedOptions{0, kDscOptionsNone});

        DWORD previous = 0;
        // Backwards again, for the next links. It also means base nodes are written before the
        // variants, so their option offsets are known when a variant looks them up.
        for (auto it = order.rbegin(); it != order.rend() && ok_; ++it) {
            const ItemNode* n = *it;
            DscOptionLayout layout = DscOptionLayoutOf(n->type);
            DWORD options = 0;
            if (n->variant == 0) {
                // Only base nodes write option data, the same condition under which DscImageSize
                // counts it.
                if (n->options != nullptr)
                    options = WriteOptionData(n, layout);
                auto key = shared.find(n->symbol);
                if (key != shared.end())
                    key->second = {options, layout};
            } else if (n->options != nullptr) {
                // A node shares its base's data only when both read it alike.
                auto key = shared.find(SharingKey(n));
                // With a different layout the options stay 0, since the reader would interpret the
                // base's records wrongly.
                if (key != shared.end() && key->second.layout == layout)
                    options = key->second.offset;
            }
            DWORD affix = 0;
            if (n->affix != nullptr) {
                DWORD prefix = PutText(n->affix->prefix);
                DWORD suffix = PutText(n->affix->suffix);
                // The two text offsets form a 16-byte record of their own, which the node refers
                // to at offset 8.
                affix = Take(16);
                Store64(affix, 0, prefix);
                Store64(affix, 8, suffix);
            }
            auto x = exclusiveBySymbol_.find(n->symbol);
            DWORD at = Put(n, sizeof(ItemNode));
            Store64(at, 0, previous);
            Store64(at, 8, affix);
            Store64(at, 16, x != exclusiveBySymbol_.end() ? x->second : 0);
            Store64(at, 24, options);
            DWORD slot = DscSlotOffset(n->itemId);
            // A base node takes the slot over from one written earlier, so among bases the first
            // in the list wins. A variant gets it only if no base claimed it. DscSlotOffset giving
            // 0 means the item has no slot.
            if (slot != 0 && (n->variant == 0 || slots_[slot] == 0))
                slots_[slot] = at;
            previous = at;
        }
        // The node written last is the first in order, so it becomes the head of the list.
        nodeList_ = previous;
    }

    // --- Text and command area ----------------------------------------------

    DWORD WriteCommandList(const CommandNode* head, int depth) {
        // Collected for the same backward writing as options; an empty list returns 0.
        std::vector<const CommandNode*> list;
        for (const CommandNode* c = head; c != nullptr; c = c->next)
            list.push_back(c);
        DWORD following = 0;
        for (auto it = list.rbegin(); it != list.rend() && ok_; ++it) {
            const CommandNode* c = *it;
            DWORD at = 0;
            switch (c->kind) {
            case kCommandNodeItem:
                at = Put(c, 24);
                break;
            case kCommandNodeText: {
                auto* t = reinterpret_cast<const TextCommandNode*>(c);
                // The text is found by number, so nodes with the same number share one stored
                // copy. The pair is offset then length, but the node stores the length at 16 and
                // the offset at 24; both are 0 for an unknown number.
                auto found = commandTexts_.find(static_cast<INT>(t->number));
                at = Put(c, 32);
                Store64(at, 16, found != commandTexts_.end() ? found->second.second : 0);
                Store64(at, 24, found != commandTexts_.end() ? found->second.first : 0);
                break;
            }
            case kCommandNodeConditional: {
                // The block and everything nested in it are written before the node, so its offset
                // can be stored directly.
                DWORD block = WriteCommandBlock(
                    reinterpret_cast<const ConditionalCommandNode*>(c)->block, depth + 1);
                at = Put(c, 24);
                Store64(at, 16, block);
                break;
            }
            default:
                at = Put(c, 16);
                break;
            }
            Store64(at, 0, following);
            following = at;
        }
        return following;
    }

    // Both lists precede the block record that refers to them. Condition 0 means unconditional and
    // is not looked up as a judge number.
    DWORD WriteCommandBlock(const CommandBlock* b, int depth) {
        if (b == nullptr)
            return 0;
        DWORD thenList = WriteCommandList(b->thenList, depth);
        DWORD elseList = WriteCommandList(b->elseList, depth);
        DWORD at = Take(24);
        Store64(at, 0, b->condition != 0 ? JudgeRef(b->condition) : 0);
        Store64(at, 8, thenList);
        Store64(at, 16, elseList);
        return at;
    }

    // Entries after the first null one are ignored, but the array keeps its full length: with a
    // count of 4 and entry 2 null, two fonts are written and the last two offsets stay 0.
    DWORD WriteFontList(DeviceFontEntry* const* entries, DWORD count) {
        if (entries == nullptr || count == 0)
            return 0;
        std::vector<ULONGLONG> offsets(count);
        for (DWORD i = 0; i < count && entries[i] != nullptr && ok_; ++i) {
            DWORD name = PutText(entries[i]->name);
            DWORD at = Put(entries[i], 16);
            Store64(at, 8, name);
            offsets[i] = at;
        }
        return Put(offsets.data(), 8 * std::size_t(count));
    }

    void WriteTextArea(const DescParseState* s, DescImageHeader* h) {
        // Command strings must come before the command blocks, because WriteCommandList resolves
        // their numbers through commandTexts_.
        for (const CommandStringNode* c = s->commandStrings.head; c != nullptr && ok_;
             c = c->next) {
            DWORD at = PutText(c->text);
            // The length includes the terminator, so "abc" is recorded as 4. A null text is
            // recorded as offset 0 and length 0.
            ULONGLONG length = c->text != nullptr ? AnsiLength(c->text) + 1 : 0;
            commandTexts_.emplace(c->number, std::make_pair(ULONGLONG(at), at != 0 ? length : 0));
        }
        uiResDll_ = PutWide(h->uiResDllName);
        excDepDll_ = PutWide(h->excDepDllName);
        for (int i = 0; i < kDscCommandsCount; ++i)
            commands_[i] = WriteCommandBlock(h->commands[i], 0);
        deviceFonts_ = WriteFontList(h->deviceFonts, h->deviceFontCount);
        fontCartridges_ = WriteFontList(h->fontCartridges, h->fontCartridgeCount);
    }

    // Written last because it holds the starting offsets of what the other areas wrote. After a
    // failure it is left alone.
    void WriteHeader(const DescImageHeader* h) {
        if (!ok_)
            return;
        std::memcpy(image_ + kDscHeaderFileVersion, h->fileVersion, sizeof h->fileVersion);
        std::memset(image_ + kDscHeaderFileVersion + 28, 0, 4); // at most 14 characters and a NUL
        std::memcpy(image_ + kDscHeaderImageSize, &h->imageSize, 4);
        Store64(0, kDscHeaderNodeList, nodeList_);
        // The map's key is the slot's own offset in the header. Slots without a node keep the zero
        // of the cleared block.
        for (const auto& [slot, node] : slots_)
            Store64(0, slot, node);
        Store64(0, kDscHeaderUiResDllName, uiResDll_);
        Store64(0, kDscHeaderExcDepDllName, excDepDll_);
        for (int i = 0; i < kDscCommandsCount; ++i)
            Store64(0, kDscHeaderCommands + 8 * i, commands_[i]);
        Store64(0, kDscHeaderDeviceFonts, deviceFonts_);
        Store64(0, kDscHeaderFontCartridges, fontCartridges_);
        Store64(0, kDscHeaderExclusiveList, exclusiveList_);
        // A list that was not written gets the count 0, so a reader that goes by the count does
        // not step through a missing array.
        DWORD deviceFontCount = deviceFonts_ != 0 ? h->deviceFontCount : 0;
        DWORD fontCartridgeCount = fontCartridges_ != 0 ? h->fontCartridgeCount : 0;
        std::memcpy(image_ + kDscHeaderDeviceFontCount, &deviceFontCount, 4);
        std::memcpy(image_ + kDscHeaderFontCartridgeCount, &fontCartridgeCount, 4);
    }

    BYTE* image_;
    std::size_t size_;
    // Next free offset. Once Write has set it, it never passes size_, which keeps the subtraction
    // in Take from wrapping.
    std::size_t pos_ = 0;
    bool ok_ = true;
    // Judge number to tagged offset, ready to be stored in a reference field.
    std::unordered_map<INT, ULONGLONG> judges_;
    std::unordered_map<INT, ULONGLONG> lists_[5];
    // Symbol to plain offset of its Exclusive record, filled by the rule area and read by the node
    // area.
    std::unordered_map<WORD, DWORD> exclusiveBySymbol_;
    std::unordered_map<INT, std::pair<ULONGLONG, ULONGLONG>> commandTexts_; // offset, length
    std::unordered_map<DWORD, DWORD> slots_;
    DWORD exclusiveList_ = 0;
    DWORD nodeList_ = 0;
    DWORD uiResDll_ = 0;
    DWORD excDepDll_ = 0;
    DWORD commands_[kDscCommandsCount] = {};
    DWORD deviceFonts_ = 0;
    DWORD fontCartridges_ = 0;
};

} // namespace

// Computes the image size in bytes without changing the state. Returns 0 for missing input and for
// a size above kDscImageMaxSize, so callers must treat 0 as failure. The result may exceed what is
// written, but must never fall short of it.
std::size_t DscImageSize(const DescParseState* s) {
    if (s == nullptr || s->header == nullptr)
        return 0;
    const DescImageHeader* h = s->header;
    std::size_t size = kDscImageHeaderSize;
    for (const JudgeRecord* j = s->judges.head; j != nullptr; j = j->next)
        size += j->codeSize;
    // These constants are the in-memory sizes of the entries, since WriteLists copies
    // sizeof(Entry) bytes for each; a changed struct needs its constant changed too.
    size += 40 * CountEntries<OptionRuleRecord>(s->itemLists.head);
    size += 24 * CountEntries<ActionRecord>(s->actionLists.head);
    size += 24 * CountEntries<TransactRecord>(s->transactLists.head);
    size += 32 * CountEntries<AlertActionRecord>(s->alertActionLists.head);
    size += 32 * CountEntries<AlertRecord>(s->alertLists.head);
    // Counted even when there are no rules and the writer leaves these records out; the surplus
    // then stays unused at the end of the block.
    for (const ExclusiveRecord* x = s->exclusives; x != nullptr; x = x->next)
        size += 72;
    for (const ItemNode* n = h->nodeList; n != nullptr; n = n->next) {
        size += 48;
        if (n->affix != nullptr)
            size += 16 + PaddedText(n->affix->prefix) + PaddedText(n->affix->suffix);
        // Variants with options add nothing, because they point to their base's data or to none.
        if (n->variant == 0 && n->options != nullptr)
            size += OptionDataSize(n);
    }
    for (const CommandStringNode* c = s->commandStrings.head; c != nullptr; c = c->next)
        size += PaddedText(c->text);
    size += PaddedWide(h->uiResDllName) + PaddedWide(h->excDepDllName);
    for (const CommandBlock* b : h->commands)
        size += CommandBlockSize(b);
    size += FontListSize(h->deviceFonts, h->deviceFontCount);
    size += FontListSize(h->fontCartridges, h->fontCartridgeCount);
    return size <= kDscImageMaxSize ? size : 0;
}

// The block must be zeroed and hold header->imageSize bytes, which the caller sets beforehand. The
// state is released in both outcomes and must not be used afterwards, while the block stays with
// the caller even on failure.
BOOL DscFlattenImage(void* block, DescParseState* state) {
    bool ok = false;
    if (block != nullptr && state != nullptr && state->header != nullptr) {
        try {
            ImageWriter writer(static_cast<BYTE*>(block), state->header->imageSize);
            writer.Write(state);
            ok = writer.ok();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    DscFreeParseState(state);
    return ok ? TRUE : FALSE;
}

// Takes over the state and returns a block the caller owns, or null on failure. The size reported
// through sizeOut, which may be null, is nonzero only on success.
void* DscBuildImage(DescParseState* state, DWORD* sizeOut) {
    if (sizeOut != nullptr)
        *sizeOut = 0;
    if (state == nullptr)
        return nullptr;
    std::size_t size = DscImageSize(state);
    void* block = size != 0 ? DscAllocZeroed(size) : nullptr;
    // Covers both an unusable size and a failed allocation. DscFlattenImage is not reached here,
    // so the state has to be released in this branch.
    if (block == nullptr) {
        DscFreeParseState(state);
        return nullptr;
    }
    // Sets the limit that the writer works against and the value it copies into the image's own
    // header.
    state->header->imageSize = static_cast<DWORD>(size);
    // The state is already gone after this call, so on failure only the block is released, and the
    // size below comes from the local variable instead of the header.
    if (!DscFlattenImage(block, state)) {
        DscFreeMemory(block);
        return nullptr;
    }
    if (sizeOut != nullptr)
        *sizeOut = static_cast<DWORD>(size);
    return block;
}
