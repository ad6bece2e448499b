// Checking a flattened image before any of its offsets becomes a pointer,
// and relocating it.
//
// The check walks the image the way its readers do (from the header through
// nodes, options, rules, command trees and font lists) and accepts it only
// when every reference lands inside the image with room for its record,
// records do not overlap (apart from one record reached from several
// places), every list ends, every text ends inside the image, command trees
// stay within their nesting limit, and rule code is well formed.  The walk
// records where each reference field lies, so the relocation turns exactly
// the checked fields into pointers.  Its bookkeeping is flat and small: one
// bit per image byte telling the bytes taken by records, one bit per byte
// telling where a record starts (with the record's kind beside it), and the
// records of the list walks in progress, so that a load costs one pass over
// the records and a word of bookkeeping per 64 bytes.
#include "description/command_lists.h"
#include "description/desc_image.h"
#include "description/desc_memory.h"
#include "description/rule_compiler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Kinds of records, to tell a record reached twice from two records that
// overlap.
enum RecordKind : BYTE {
    kFree = 0,
    kHeader,
    kNode,
    kAffix,
    kListOption,
    kPaperOption,
    kTrayOption,
    kFontOption,
    kBoolean,
    kNumeric,
    kString,
    kPageArea,
    kPaperArray,
    kNameArray,
    kText,
    kWideText,
    kCode,
    kOptionRule,
    kAction,
    kTransact,
    kAlertAction,
    kAlert,
    kExclusive,
    kCommandBlock,
    kCommandNode,
    kFontArray,
    kFontEntry,
};

// The smallest record met on a list walk (a rule entry, an option record
// of a list, a node, a page area or an Exclusive record).
constexpr std::size_t kMinListRecord = 24;

// Command blocks nest no deeper than the compiler lets them, with room for
// the top block and an ElseIf chain at the last level.
constexpr int kMaxBlockDepth = kDscMaxCommandDepth + 2;

// Two bits per image byte: whether a record takes the byte, and whether a
// record starts there.  The two words of 64 bytes lie side by side, so that
// a record costs one cache line of bookkeeping.
class ByteMap {
  public:
    explicit ByteMap(std::size_t size) : words_(2 * ((size + 64) / 64), 0) {}

    bool Starts(std::size_t at) const { return (words_[2 * (at / 64) + 1] >> (at % 64) & 1) != 0; }

    // No byte of [at, at + n) is taken; n > 0.
    bool NoneTaken(std::size_t at, std::size_t n) const {
        return EachWord(at, n,
                        [&](std::size_t w, ULONGLONG mask) { return (words_[2 * w] & mask) == 0; });
    }

    // Takes [at, at + n), n > 0, for a record starting at at, when none of
    // its bytes is taken; false (and nothing taken) otherwise.  Records of
    // up to 64 bytes lie in one or two words, checked and taken at once.
    [[gnu::always_inline]] bool TakeFree(std::size_t at, std::size_t n) {
        std::size_t last = at + n - 1;
        std::size_t first = at / 64;
        if (last / 64 - first > 1) {
            if (!NoneTaken(at, n))
                return false;
            Take(at, n);
            return true;
        }
        ULONGLONG* w = &words_[2 * first];
        ULONGLONG head = ~ULONGLONG(0) << (at % 64);
        ULONGLONG tail = last % 64 == 63 ? ~ULONGLONG(0) : (ULONGLONG(1) << (last % 64 + 1)) - 1;
        if (last / 64 == first) {
            head &= tail;
            if ((w[0] & head) != 0)
                return false;
            w[0] |= head;
        } else {
            if ((w[0] & head) != 0 || (w[2] & tail) != 0)
                return false;
            w[0] |= head;
            w[2] |= tail;
        }
        w[1] |= ULONGLONG(1) << (at % 64);
        return true;
    }

    // Takes [at, at + n), n > 0, for a record starting at at.
    void Take(std::size_t at, std::size_t n) {
        words_[2 * (at / 64) + 1] |= ULONGLONG(1) << (at % 64);
        EachWord(at, n, [&](std::size_t w, ULONGLONG mask) {
            words_[2 * w] |= mask;
            return true;
        });
    }

  private:
    // Calls run(word index, mask) for the words of [at, at + n), n > 0.
    template <typename Run> static bool EachWord(std::size_t at, std::size_t n, Run run) {
        std::size_t last = at + n - 1;
        for (std::size_t w = at / 64; w <= last / 64; ++w) {
            ULONGLONG mask = ~ULONGLONG(0);
            if (w == at / 64)
                mask &= ~ULONGLONG(0) << (at % 64);
            if (w == last / 64 && last % 64 != 63)
                mask &= (ULONGLONG(1) << (last % 64 + 1)) - 1;
            if (!run(w, mask))
                return false;
        }
        return true;
    }

    std::vector<ULONGLONG> words_;
};

class ImageChecker {
  public:
    // relocate: the same image, writable, to relocate while checking (then
    // a refused image is left half relocated); null to collect the fields.
    ImageChecker(const BYTE* image, std::size_t size, BYTE* relocate = nullptr)
        : image_(image), size_(size), relocate_(relocate), bytes_(size), kinds_(new BYTE[size + 1]),
          walked_(new DWORD[size / kMinListRecord + 1]), codes_(size / 128 + 1, 0) {
        // Fields are 8 bytes inside records that do not overlap: at most
        // size / 8 of them, two words each.
        if (relocate_ == nullptr)
            fields_.reserve(size / 4);
    }

    // The records met along one list walk, so that a list that runs into
    // itself is told from one that joins a list walked before.  Walks nest;
    // each forgets its records when it ends.
    class Walk {
      public:
        explicit Walk(ImageChecker& checker) : checker_(checker), base_(checker.walkedCount_) {}
        ~Walk() { checker_.walkedCount_ = base_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        std::size_t base() const { return base_; }

      private:
        ImageChecker& checker_;
        std::size_t base_;
    };

    const char* reason() const { return reason_; }
    std::vector<DWORD>& fields() { return fields_; }

    bool Check() {
        if (size_ < kDscImageHeaderSize)
            return Fail("the image is smaller than its header");
        if (size_ > kDscImageMaxSize)
            return Fail("the image is too large");
        if (Load<DWORD>(kDscHeaderImageSize) != size_)
            return Fail("the header states another size");
        if (Load<DWORD>(kDscHeaderZero) != 0)
            return Fail("the header's reserved word is not 0");
        bool terminated = false;
        for (DWORD i = 0; i < 15 && !terminated; ++i)
            terminated = Load<WORD>(kDscHeaderFileVersion + 2 * i) == 0;
        if (!terminated)
            return Fail("the version is not terminated");
        Reserve(0, kDscImageHeaderSize, kHeader);

        DWORD at = 0;
        if (Plain(kDscHeaderNodeList, &at))
            NodeList(at);
        // The slots in item id order, one range at a time.
        for (DWORD first : {1u, 697u, 10001u}) {
            DWORD last = first == 1 ? 696 : first == 697 ? 1542 : 10434;
            for (DWORD id = first, slot = DscSlotOffset(first); id <= last && ok_; ++id, slot += 8)
                Slot(slot, id);
        }
        if (Plain(kDscHeaderUiResDllName, &at))
            WideText(at);
        if (Plain(kDscHeaderExcDepDllName, &at))
            WideText(at);
        for (int i = 0; i < kDscCommandsCount && ok_; ++i)
            if (Plain(kDscHeaderCommands + 8 * i, &at) && at != 0)
                CommandBlock(at, 0);
        FontList(kDscHeaderDeviceFonts, kDscHeaderDeviceFontCount);
        FontList(kDscHeaderFontCartridges, kDscHeaderFontCartridgeCount);
        if (Plain(kDscHeaderExclusiveList, &at))
            ExclusiveList(at);
        CodeInOrder();
        return ok_;
    }

  private:
    template <typename T> T Load(std::size_t offset) const { return DscLoad<T>(image_, offset); }

    bool Fail(const char* reason) {
        if (ok_)
            reason_ = reason;
        ok_ = false;
        return false;
    }

    bool Inside(std::size_t offset, std::size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }

    // Marks a record.  1 new, 2 the same record met again (in an earlier
    // walk of a list), 0 refused.  walk is the list walk the record is met
    // on, so that a list that runs into itself is refused; null for records
    // outside lists.  Every kind but the arrays has one size, so a record met
    // again with its kind is the same record; an array is never shared.
    [[gnu::always_inline]] int Reserve(DWORD offset, std::size_t bytes, RecordKind kind,
                                       const Walk* walk = nullptr) {
        if (!ok_)
            return 0;
        if (offset < kDscImageHeaderSize && kind != kHeader)
            return Fail("a reference points into the header"), 0;
        if (!Inside(offset, bytes) || bytes == 0)
            return Fail("a record runs past the end of the image"), 0;
        if (bytes_.Starts(offset)) {
            if (kinds_[offset] != kind)
                return Fail("two kinds of record at one place"), 0;
            if (kind == kPaperArray || kind == kNameArray || kind == kFontArray)
                return Fail("an array is reached twice"), 0;
            if (walk != nullptr &&
                std::find(walked_.get() + walk->base(), walked_.get() + walkedCount_, offset) !=
                    walked_.get() + walkedCount_)
                return Fail("a list runs into itself"), 0;
            return 2;
        }
        // Each byte belongs to one record at most: a record that overlaps
        // another is refused as soon as it is met.
        if (!bytes_.TakeFree(offset, bytes))
            return Fail("two records overlap"), 0;
        kinds_[offset] = kind;
        if (walk != nullptr)
            walked_[walkedCount_++] = offset; // within bounds, as said at walked_
        return 1;
    }

    // A reference field holding a plain offset; *target receives it (0 none).
    [[gnu::always_inline]] bool Plain(std::size_t field, DWORD* target) {
        *target = 0;
        if (!ok_)
            return false;
        ULONGLONG value = Load<ULONGLONG>(field);
        if (value == 0)
            return true;
        if (value < kDscImageHeaderSize || value >= size_)
            return Fail("an offset lies outside the image");
        *target = static_cast<DWORD>(value);
        Found(field, *target);
        return true;
    }

    // A rule reference: offset x 16 + 1.
    [[gnu::always_inline]] bool Tagged(std::size_t field, DWORD* target) {
        *target = 0;
        if (!ok_)
            return false;
        ULONGLONG value = Load<ULONGLONG>(field);
        if (value == 0)
            return true;
        if ((value & 0xF) != 1 || (value >> 32) != 0)
            return Fail("a rule reference is not tagged");
        ULONGLONG offset = value >> 4;
        if (offset < kDscImageHeaderSize || offset >= size_)
            return Fail("a rule reference lies outside the image");
        *target = static_cast<DWORD>(offset);
        Found(field, *target);
        return true;
    }

    // A checked reference field: relocated at once when the checker may
    // write the image, else noted for the relocation.  Every field is read
    // once, when its record is first met, so a field written here is never
    // read again.
    [[gnu::always_inline]] void Found(std::size_t field, DWORD target) {
        if (relocate_ != nullptr) {
            const BYTE* pointer = relocate_ + target;
            std::memcpy(relocate_ + field, &pointer, sizeof pointer);
            return;
        }
        fields_.push_back(static_cast<DWORD>(field));
        fields_.push_back(target);
    }

    // A record of this kind already checked at this place.
    [[gnu::always_inline]] bool Seen(DWORD at, RecordKind kind) const {
        return at < size_ && bytes_.Starts(at) && kinds_[at] == kind;
    }

    // Why a text or code run from at found no end: it ran into another
    // record, or to the end of the image.
    void NoEnd(DWORD at, const char* reason) {
        Fail(bytes_.NoneTaken(at, size_ - at) ? reason : "two records overlap");
    }

    void Text(DWORD at) {
        if (at == 0 || !ok_ || Seen(at, kText))
            return;
        std::size_t end = NulFrom(at);
        if (end == size_) {
            NoEnd(at, "a text is not terminated");
            return;
        }
        Reserve(at, end + 1 - at, kText);
    }

    // The offset of the first NUL byte from at, or size_ when there is
    // none.  Texts are short and mostly padded to whole words, so they are
    // looked at a word at a time.
    [[gnu::always_inline]] std::size_t NulFrom(std::size_t at) const {
        constexpr ULONGLONG kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        for (; at + 8 <= size_; at += 8) {
            ULONGLONG word = Load<ULONGLONG>(at);
            ULONGLONG zero = (word - kLow) & ~word & kHigh;
            if (zero != 0)
                return at + std::countr_zero(zero) / 8;
        }
        for (; at < size_; ++at)
            if (image_[at] == 0)
                return at;
        return size_;
    }

    void WideText(DWORD at) {
        if (at == 0 || !ok_ || Seen(at, kWideText))
            return;
        if ((at & 1) != 0) {
            Fail("a UTF-16 text at an odd offset");
            return;
        }
        for (std::size_t p = at; p + 2 <= size_; p += 2) {
            if (Load<WORD>(p) == 0) {
                Reserve(at, p + 2 - at, kWideText);
                return;
            }
        }
        NoEnd(at, "a UTF-16 text is not terminated");
    }

    // Rule code: item, constant and operator words that leave exactly one
    // value (at most 127 stacked) at the end word.
    void Code(DWORD at) {
        if (at == 0 || !ok_ || Seen(at, kCode))
            return;
        if ((at & 1) != 0) {
            Fail("rule code at an odd offset");
            return;
        }
        std::size_t room = std::min<std::size_t>((size_ - at) / 4, kDscMaxCodeWords);
        // Checked where it lies, in one pass that stops at the first end
        // word: the code is 2-aligned, as RuleWord is.
        DWORD words = DscCheckedCodeWords(reinterpret_cast<const RuleWord*>(image_ + at),
                                          static_cast<DWORD>(room));
        if (words != 0) {
            Reserve(at, 4 * std::size_t(words), kCode);
            return;
        }
        // Refused; the reason tells whether an end word lies within reach.
        for (std::size_t i = 0; i < room; ++i) {
            if (Load<WORD>(at + 4 * i) == kRuleWordOperator &&
                Load<WORD>(at + 4 * i + 2) == kRuleOpEnd) {
                Fail("rule code is malformed");
                return;
            }
        }
        NoEnd(at, "rule code has no end word within its limit");
    }

    // A Judge field: its reference is checked and relocated now; the code
    // it leads to is noted and checked after the walk, with all code, in
    // the order it lies in the image.
    [[gnu::always_inline]] void JudgeField(std::size_t field) {
        DWORD at = 0;
        if (!Tagged(field, &at) || at == 0)
            return;
        if ((at & 1) != 0) {
            Fail("rule code at an odd offset");
            return;
        }
        codes_[at / 128] |= ULONGLONG(1) << (at / 2 % 64);
    }

    // Checks every piece of code a Judge field leads to, lowest offset
    // first: one pass up the rule area in place of a jump per field.
    void CodeInOrder() {
        for (std::size_t w = 0; w < codes_.size() && ok_; ++w) {
            for (ULONGLONG bits = codes_[w]; bits != 0 && ok_; bits &= bits - 1)
                Code(static_cast<DWORD>(128 * w + 2 * std::countr_zero(bits)));
        }
    }

    // --- Nodes and options ---------------------------------------------------

    // An item slot: the node it holds (usually one met on the node list
    // already) must be the item's.
    [[gnu::always_inline]] void Slot(std::size_t slot, DWORD id) {
        DWORD at = 0;
        if (!Plain(slot, &at) || at == 0)
            return;
        if (!Seen(at, kNode))
            NodeList(at);
        if (ok_ && Load<WORD>(at + 36) != id)
            Fail("a slot holds a node of another item");
    }

    void NodeList(DWORD at) {
        Walk walk(*this);
        while (at != 0 && ok_) {
            if (Reserve(at, 48, kNode, &walk) != 1)
                return; // met before: checked with the rest of its list
            DWORD affix = 0, exclusive = 0, options = 0;
            if (Plain(at + 8, &affix) && affix != 0 && Reserve(affix, 16, kAffix) == 1) {
                DWORD text = 0;
                if (Plain(affix, &text))
                    Text(text);
                if (Plain(affix + 8, &text))
                    Text(text);
            }
            if (Plain(at + 16, &exclusive))
                ExclusiveList(exclusive);
            if (Plain(at + 24, &options) && options != 0)
                OptionData(options, DscOptionLayoutOf(Load<WORD>(at + 38)));
            Plain(at, &at);
        }
    }

    void OptionData(DWORD at, DscOptionLayout layout) {
        switch (layout) {
        case kDscOptionsList:
            return OptionList(at, 24, kListOption, layout);
        case kDscOptionsPaper:
            return OptionList(at, 40, kPaperOption, layout);
        case kDscOptionsTray:
            return OptionList(at, 40, kTrayOption, layout);
        case kDscOptionsFonts:
            return OptionList(at, 48, kFontOption, layout);
        case kDscOptionsBoolean:
            if (Reserve(at, 24, kBoolean) == 1) {
                DWORD text = 0;
                if (Plain(at + 8, &text))
                    Text(text);
                if (Plain(at + 16, &text))
                    Text(text);
            }
            return;
        case kDscOptionsNumeric:
            Reserve(at, 24, kNumeric);
            return;
        case kDscOptionsString:
            Reserve(at, 8, kString);
            return;
        default:
            Fail("options on a node whose type has none");
            return;
        }
    }

    void OptionList(DWORD at, std::size_t bytes, RecordKind kind, DscOptionLayout layout) {
        Walk walk(*this);
        while (at != 0 && ok_) {
            if (Reserve(at, bytes, kind, &walk) != 1)
                return;
            DWORD text = 0;
            if (Plain(at + 16, &text))
                Text(text);
            if (layout == kDscOptionsPaper) {
                DWORD area = 0;
                Plain(at + 32, &area);
                Walk areaWalk(*this);
                while (area != 0 && ok_ && Reserve(area, 40, kPageArea, &areaWalk) == 1)
                    Plain(area, &area);
            } else if (layout == kDscOptionsTray) {
                INT count = Load<INT>(at + 24);
                DWORD papers = 0;
                Plain(at + 32, &papers);
                if (count < 0 || (count == 0) != (papers == 0))
                    Fail("a tray's paper count does not match its array");
                else if (papers != 0 && (papers & 1) != 0)
                    Fail("a paper array at an odd offset");
                else if (papers != 0)
                    Reserve(papers, 2 * std::size_t(count), kPaperArray);
            } else if (layout == kDscOptionsFonts) {
                FontPairs(at);
            }
            Plain(at, &at);
        }
    }

    void FontPairs(DWORD at) {
        INT count = Load<INT>(at + 24);
        DWORD first = 0, second = 0;
        Plain(at + 32, &first);
        Plain(at + 40, &second);
        if (!ok_)
            return;
        if (count < 0 || (count == 0) != (first == 0) || (count == 0) != (second == 0)) {
            Fail("a font table's pair count does not match its arrays");
            return;
        }
        for (DWORD array : {first, second}) {
            if (array == 0 || Reserve(array, 8 * std::size_t(count), kNameArray) != 1)
                continue;
            for (INT i = 0; i < count && ok_; ++i) {
                DWORD text = 0;
                if (Plain(array + 8 * std::size_t(i), &text))
                    Text(text);
            }
        }
    }

    // --- Rules ------------------------------------------------------------------

    // Walks one list of rule entries linked by tagged next fields.
    template <typename Each>
    void RuleList(DWORD at, std::size_t bytes, RecordKind kind, Each each) {
        Walk walk(*this);
        while (at != 0 && ok_) {
            if (Reserve(at, bytes, kind, &walk) != 1)
                return;
            each(at);
            Tagged(at, &at);
        }
    }

    void ActionList(DWORD at) {
        RuleList(at, 24, kAction, [](DWORD) {});
    }

    void TransactList(DWORD at) {
        RuleList(at, 24, kTransact, [&](DWORD t) {
            JudgeField(t + 8);
            DWORD actions = 0;
            if (Tagged(t + 16, &actions))
                ActionList(actions);
        });
    }

    void AlertActionList(DWORD at) {
        RuleList(at, 32, kAlertAction, [&](DWORD a) {
            DWORD transacts = 0;
            if (Tagged(a + 16, &transacts))
                TransactList(transacts);
        });
    }

    void AlertList(DWORD at) {
        RuleList(at, 32, kAlert, [&](DWORD a) {
            JudgeField(a + 8);
            DWORD actions = 0;
            if (Tagged(a + 24, &actions))
                AlertActionList(actions);
        });
    }

    void OptionRuleList(DWORD at) {
        RuleList(at, 40, kOptionRule, [&](DWORD r) {
            JudgeField(r + 8);
            JudgeField(r + 16);
            JudgeField(r + 24);
        });
    }

    void ExclusiveList(DWORD at) {
        Walk walk(*this);
        while (at != 0 && ok_) {
            if (Reserve(at, 72, kExclusive, &walk) != 1)
                return;
            JudgeField(at + 8);
            JudgeField(at + 16);
            JudgeField(at + 56);
            DWORD list = 0;
            if (Tagged(at + 24, &list))
                OptionRuleList(list);
            if (Tagged(at + 32, &list))
                AlertList(list);
            if (Tagged(at + 40, &list))
                TransactList(list);
            if (Tagged(at + 48, &list))
                TransactList(list);
            Plain(at, &at);
        }
    }

    // --- Commands and fonts -----------------------------------------------------

    // Command trees are trees: a block or node reached twice is refused, so
    // that a formatter walking them does a bounded amount of work.
    void CommandBlock(DWORD at, int depth) {
        if (depth > kMaxBlockDepth) {
            Fail("command blocks nest too deeply");
            return;
        }
        if (Reserve(at, 24, kCommandBlock) != 1) {
            Fail("a command block is reached twice");
            return;
        }
        JudgeField(at);
        DWORD list = 0;
        if (Plain(at + 8, &list))
            CommandList(list, depth);
        if (Plain(at + 16, &list))
            CommandList(list, depth);
    }

    void CommandList(DWORD at, int depth) {
        while (at != 0 && ok_) {
            if (!Inside(at, 16)) {
                Fail("a command runs past the end of the image");
                return;
            }
            ULONGLONG kind = Load<ULONGLONG>(at + 8);
            std::size_t bytes = kind == kCommandNodeText ? 32 : kind == kCommandNodeFonts ? 16 : 24;
            if (kind < kCommandNodeItem || kind > kCommandNodeFonts) {
                Fail("a command of unknown kind");
                return;
            }
            if (Reserve(at, bytes, kCommandNode) != 1) {
                Fail("a command is reached twice");
                return;
            }
            if (kind == kCommandNodeText) {
                DWORD text = 0;
                if (Plain(at + 24, &text)) {
                    ULONGLONG length = Load<ULONGLONG>(at + 16);
                    if (text == 0
                            ? length != 0
                            : std::memchr(image_ + text, 0, size_ - text) == nullptr ||
                                  length !=
                                      std::strlen(reinterpret_cast<const char*>(image_ + text)) + 1)
                        Fail("a command text's length does not match the text");
                    else
                        Text(text);
                }
            } else if (kind == kCommandNodeConditional) {
                DWORD block = 0;
                if (Plain(at + 16, &block)) {
                    if (block == 0)
                        Fail("a conditional command without its block");
                    else
                        CommandBlock(block, depth + 1);
                }
            }
            Plain(at, &at);
        }
    }

    void FontList(std::size_t arrayField, std::size_t countField) {
        DWORD array = 0;
        if (!Plain(arrayField, &array))
            return;
        DWORD count = Load<DWORD>(countField);
        if ((count == 0) != (array == 0)) {
            Fail("a font list's count does not match its array");
            return;
        }
        if (array == 0 || Reserve(array, 8 * std::size_t(count), kFontArray) != 1)
            return;
        bool ended = false;
        for (DWORD i = 0; i < count && ok_; ++i) {
            DWORD entry = 0;
            if (!Plain(array + 8 * std::size_t(i), &entry))
                return;
            if (entry == 0) {
                ended = true;
            } else if (ended) {
                Fail("a font entry after the end of its list");
            } else if (Reserve(entry, 16, kFontEntry) == 1) {
                DWORD name = 0;
                if (Plain(entry + 8, &name))
                    Text(name);
            }
        }
    }

    const BYTE* image_;
    std::size_t size_;
    BYTE* relocate_;
    bool ok_ = true;
    const char* reason_ = nullptr;
    ByteMap bytes_; // bytes inside records, and where records start
    // The kind of the record starting at a byte; read only where one starts.
    std::unique_ptr<BYTE[]> kinds_;
    // The records of the list walks in progress: records met on a walk are
    // list records, taken by no other record, so there are never more than
    // the image holds records of the smallest list kind.
    std::unique_ptr<DWORD[]> walked_;
    std::size_t walkedCount_ = 0;
    std::vector<DWORD> fields_; // field offset, target offset
    // Where Judge fields lead: one bit per two image bytes (code is 2-aligned).
    std::vector<ULONGLONG> codes_;
};

} // namespace

BOOL DscCheckImage(const void* bytes, std::size_t size, DscRelocationPlan* plan,
                   const char** reason) {
    if (plan != nullptr)
        *plan = {};
    if (reason != nullptr)
        *reason = nullptr;
    if (bytes == nullptr || size > kDscImageMaxSize) {
        if (reason != nullptr)
            *reason = "no image";
        return FALSE;
    }
    if ((reinterpret_cast<ULONG_PTR>(bytes) & 7) != 0) {
        if (reason != nullptr)
            *reason = "the image is not 8-byte aligned in memory";
        return FALSE;
    }
    try {
        ImageChecker checker(static_cast<const BYTE*>(bytes), size);
        if (!checker.Check()) {
            if (reason != nullptr)
                *reason = checker.reason();
            return FALSE;
        }
        if (plan != nullptr) {
            std::vector<DWORD>& fields = checker.fields();
            plan->fields = static_cast<DWORD*>(DscAllocZeroed(fields.size() * sizeof(DWORD)));
            if (plan->fields == nullptr) {
                if (reason != nullptr)
                    *reason = "no memory";
                return FALSE;
            }
            if (!fields.empty())
                std::memcpy(plan->fields, fields.data(), fields.size() * sizeof(DWORD));
            plan->count = plan->capacity = fields.size() / 2;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        if (reason != nullptr)
            *reason = "no memory";
        return FALSE;
    }
}

void DscApplyRelocation(void* bytes, DscRelocationPlan* plan) {
    if (plan == nullptr)
        return;
    if (bytes != nullptr) {
        auto* base = static_cast<BYTE*>(bytes);
        for (std::size_t i = 0; i < plan->count; ++i) {
            const BYTE* target = base + plan->fields[2 * i + 1];
            std::memcpy(base + plan->fields[2 * i], &target, sizeof target);
        }
    }
    DscFreeRelocationPlan(plan);
}

void DscFreeRelocationPlan(DscRelocationPlan* plan) {
    if (plan == nullptr)
        return;
    DscFreeMemory(plan->fields);
    *plan = {};
}

BOOL DscRelocateImage(void* image, const char** reason) {
    if (reason != nullptr)
        *reason = nullptr;
    if (image == nullptr)
        return FALSE;
    DWORD size = DscLoad<DWORD>(image, kDscHeaderImageSize);
    if (size > kDscImageMaxSize || (reinterpret_cast<ULONG_PTR>(image) & 7) != 0) {
        if (reason != nullptr)
            *reason = size > kDscImageMaxSize ? "the image is too large"
                                              : "the image is not 8-byte aligned in memory";
        return FALSE;
    }
    // Checked and relocated in the same walk; a refused image is freed by
    // its caller.
    try {
        ImageChecker checker(static_cast<const BYTE*>(image), size, static_cast<BYTE*>(image));
        if (!checker.Check()) {
            if (reason != nullptr)
                *reason = checker.reason();
            return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        if (reason != nullptr)
            *reason = "no memory";
        return FALSE;
    }
}
