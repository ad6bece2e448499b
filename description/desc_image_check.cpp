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
//
// Lists laid out as the image writer lays them (an option list's records
// each after its text, a rule list's entries one after the other) and rule
// code lying piece after piece are taken a run at a time: one reservation
// of the run's bytes, its references relocated together.  A run is reached
// at its first record, as the writer reaches every list; a reference into
// the middle of a run is refused as an overlap.
#include "description/command_lists.h"
#include "description/desc_image.h"
#include "description/rule_compiler.h"
#include "settings/library_memory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <immintrin.h>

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
// The lowest bits bits, 1 to 64 of them.
inline ULONGLONG LowBits(std::size_t bits) {
    return bits >= 64 ? ~ULONGLONG(0) : (ULONGLONG(1) << bits) - 1;
}

// Calls run(word index, mask) for the 64-bit words of the bits [at, at + n),
// n > 0: the first and last word with their masks, the words between them
// whole.
template <typename Run>
[[gnu::always_inline]] inline void EachWordOf(std::size_t at, std::size_t n, Run run) {
    std::size_t first = at / 64, last = (at + n - 1) / 64;
    ULONGLONG head = ~ULONGLONG(0) << (at % 64), tail = LowBits((at + n - 1) % 64 + 1);
    if (first == last) {
        run(first, head & tail);
        return;
    }
    run(first, head);
    for (std::size_t w = first + 1; w < last; ++w)
        run(w, ~ULONGLONG(0));
    run(last, tail);
}

class ByteMap {
  public:
    // One pair of words more than the image needs, so that a record in
    // the last word has a next word to look at.
    explicit ByteMap(std::size_t size) : words_(2 * ((size + 64) / 64 + 1), 0) {}

    bool Starts(std::size_t at) const { return (words_[2 * (at / 64) + 1] >> (at % 64) & 1) != 0; }

    // No byte of [at, at + n) is taken; n > 0.
    bool NoneTaken(std::size_t at, std::size_t n) const {
        ULONGLONG taken = 0;
        EachWordOf(at, n, [&](std::size_t w, ULONGLONG mask) { taken |= words_[2 * w] & mask; });
        return taken == 0;
    }

    // Takes [at, at + n), n > 0, for a record starting at at, when none of
    // its bytes is taken; false (and nothing taken) otherwise.  Records of
    // up to 64 bytes lie in one word or two, checked and taken at once
    // without a branch on where they lie.
    [[gnu::always_inline]] bool TakeFree(std::size_t at, std::size_t n) {
        if (n > 64)
            return TakeRange(at, n);
        ULONGLONG* w = &words_[2 * (at / 64)];
        // The record's bits in the window of the two words from at / 64.
        std::size_t end = at % 64 + n; // 1..127
        ULONGLONG first = (~ULONGLONG(0) << (at % 64)) & LowBits(end);
        ULONGLONG second = end > 64 ? LowBits(end - 64) : 0;
        if (((w[0] & first) | (w[2] & second)) != 0)
            return false;
        w[0] |= first;
        w[2] |= second;
        w[1] |= ULONGLONG(1) << (at % 64);
        return true;
    }

    // TakeFree for any n > 0: the words between the first and the last are
    // looked at whole.
    bool TakeRange(std::size_t at, std::size_t n) {
        if (!NoneTaken(at, n))
            return false;
        EachWordOf(at, n, [&](std::size_t w, ULONGLONG mask) { words_[2 * w] |= mask; });
        MarkStart(at);
        return true;
    }

    // Marks a record start inside bytes already taken.
    void MarkStart(std::size_t at) { words_[2 * (at / 64) + 1] |= ULONGLONG(1) << (at % 64); }

  private:
    std::vector<ULONGLONG> words_;
};

#if defined(__x86_64__)
// Rule entries of 40 bytes from entry (next link and three Judge fields,
// all tagged references, then the option value), count of them one after
// the other: their references checked and relocated four at a time, and
// the Judge targets marked in codes (one bit per two image bytes).  The
// last entry's next link is left as it is.  The number of entries done:
// fewer than count at the first entry with a field that must be looked at
// one by one (which gives the reason for a refusal).
[[gnu::target("avx2")]] std::size_t RelocateRuleEntries(BYTE* image, std::size_t size, DWORD entry,
                                                        std::size_t count, ULONGLONG* codes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tagMask = _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF0000000Full));
    const __m256i tag = _mm256_set1_epi64x(1);
    const __m256i below = _mm256_set1_epi64x(kDscImageHeaderSize - 1);
    const __m256i end = _mm256_set1_epi64x(static_cast<long long>(size));
    const __m256i base = _mm256_set1_epi64x(reinterpret_cast<long long>(image));
    const __m256i judgeOdd = _mm256_set_epi64x(1, 1, 1, 0); // code is 2-aligned
    for (std::size_t k = 0; k < count; ++k) {
        BYTE* at = image + entry + 40 * k;
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i none = _mm256_cmpeq_epi64(v, zero);
        __m256i offset = _mm256_srli_epi64(v, 4);
        __m256i good = _mm256_and_si256(
            _mm256_cmpeq_epi64(_mm256_and_si256(v, tagMask), tag),
            _mm256_and_si256(_mm256_cmpgt_epi64(offset, below), _mm256_cmpgt_epi64(end, offset)));
        good = _mm256_and_si256(good, _mm256_cmpeq_epi64(_mm256_and_si256(offset, judgeOdd), zero));
        if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_or_si256(none, good))) != 0xF) {
            codes[0] &= ~ULONGLONG(1);
            return k;
        }
        __m256i pointers = _mm256_andnot_si256(none, _mm256_add_epi64(base, offset));
        if (k + 1 == count)
            pointers = _mm256_blend_epi32(pointers, v, 0x03);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pointers);
        // The Judge targets (0 where there is none: bit 0 of the header,
        // cleared below, takes those).
        alignas(32) ULONGLONG targets[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(targets), _mm256_andnot_si256(none, offset));
        codes[targets[1] / 128] |= ULONGLONG(1) << (targets[1] / 2 % 64);
        codes[targets[2] / 128] |= ULONGLONG(1) << (targets[2] / 2 % 64);
        codes[targets[3] / 128] |= ULONGLONG(1) << (targets[3] / 2 % 64);
    }
    codes[0] &= ~ULONGLONG(1);
    return count;
}
#endif

// A refused image: thrown at the first fault found, so that the walk needs
// no test of its own progress after every step.
struct Refusal {
    const char* reason;
};

[[noreturn, gnu::cold, gnu::noinline]] void Refuse(const char* reason) {
    throw Refusal{reason};
}

// kRelocate: the checker relocates the image while checking it (relocate
// is the same image, writable; a refused image is left half relocated);
// otherwise it collects the fields for a relocation plan.
template <bool kRelocate> class ImageChecker {
  public:
    ImageChecker(const BYTE* image, std::size_t size, BYTE* relocate = nullptr)
        : image_(image), size_(size), relocate_(relocate), bytes_(size), kinds_(new BYTE[size + 1]),
          walked_(new DWORD[size / kMinListRecord + 1]), codes_(size / 128 + 1, 0) {
        // Fields are 8 bytes inside records that do not overlap: at most
        // size / 8 of them, two words each.
        if constexpr (!kRelocate)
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

    std::vector<DWORD>& fields() { return fields_; }

    // Throws a Refusal for an image that may not be relocated.
    void Check() {
        if (size_ < kDscImageHeaderSize)
            Refuse("the image is smaller than its header");
        if (size_ > kDscImageMaxSize)
            Refuse("the image is too large");
        if (Load<DWORD>(kDscHeaderImageSize) != size_)
            Refuse("the header states another size");
        if (Load<DWORD>(kDscHeaderZero) != 0)
            Refuse("the header's reserved word is not 0");
        bool terminated = false;
        for (DWORD i = 0; i < 15 && !terminated; ++i)
            terminated = Load<WORD>(kDscHeaderFileVersion + 2 * i) == 0;
        if (!terminated)
            Refuse("the version is not terminated");
        Reserve(0, kDscImageHeaderSize, kHeader);

        NodeList(Plain(kDscHeaderNodeList));
        // The slots in item id order, one range at a time.
        for (DWORD first : {1u, 697u, 10001u}) {
            DWORD last = first == 1 ? 696 : first == 697 ? 1542 : kItemLastId;
            for (DWORD id = first, slot = DscSlotOffset(first); id <= last; ++id, slot += 8)
                Slot(slot, id);
        }
        WideText(Plain(kDscHeaderUiResDllName));
        WideText(Plain(kDscHeaderExcDepDllName));
        for (int i = 0; i < kDscCommandsCount; ++i)
            if (DWORD at = Plain(kDscHeaderCommands + 8 * i))
                CommandBlock(at, 0);
        FontList(kDscHeaderDeviceFonts, kDscHeaderDeviceFontCount);
        FontList(kDscHeaderFontCartridges, kDscHeaderFontCartridgeCount);
        ExclusiveList(Plain(kDscHeaderExclusiveList));
        CodeInOrder();
    }

  private:
    template <typename T> T Load(std::size_t offset) const { return DscLoad<T>(image_, offset); }

    bool Inside(std::size_t offset, std::size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }

    // Marks a record: true when it is new, false when it is the same record
    // met again (in an earlier walk of a list).  walk is the list walk the
    // record is met on, so that a list that runs into itself is refused;
    // null for records outside lists.  Every kind but the arrays has one
    // size, so a record met again with its kind is the same record; an
    // array is never shared.
    [[gnu::always_inline]] bool Reserve(DWORD offset, std::size_t bytes, RecordKind kind,
                                        const Walk* walk = nullptr) {
        if (offset < kDscImageHeaderSize && kind != kHeader)
            Refuse("a reference points into the header");
        if (!Inside(offset, bytes) || bytes == 0)
            Refuse("a record runs past the end of the image");
        if (bytes_.Starts(offset)) [[unlikely]] {
            MetAgain(offset, kind, walk);
            return false;
        }
        // Each byte belongs to one record at most: a record that overlaps
        // another is refused as soon as it is met.
        if (!bytes_.TakeFree(offset, bytes))
            Refuse("two records overlap");
        kinds_[offset] = kind;
        if (walk != nullptr)
            walked_[walkedCount_++] = offset; // within bounds, as said at walked_
        return true;
    }

    // A record met where one starts already: it must be the same record,
    // reached from another place.
    [[gnu::noinline]] void MetAgain(DWORD offset, RecordKind kind, const Walk* walk) const {
        if (kinds_[offset] != kind)
            Refuse("two kinds of record at one place");
        if (kind == kPaperArray || kind == kNameArray || kind == kFontArray)
            Refuse("an array is reached twice");
        if (walk != nullptr && std::find(walked_.get() + walk->base(), walked_.get() + walkedCount_,
                                         offset) != walked_.get() + walkedCount_)
            Refuse("a list runs into itself");
    }

    // A reference field holding a plain offset: the offset (0 none).
    [[gnu::always_inline]] DWORD Plain(std::size_t field) {
        ULONGLONG value = Load<ULONGLONG>(field);
        if (value == 0)
            return 0;
        if (value < kDscImageHeaderSize || value >= size_)
            Refuse("an offset lies outside the image");
        Found(field, static_cast<DWORD>(value));
        return static_cast<DWORD>(value);
    }

    // A rule reference, offset x 16 + 1: the offset (0 none).
    [[gnu::always_inline]] DWORD Tagged(std::size_t field) {
        ULONGLONG value = Load<ULONGLONG>(field);
        if (value == 0)
            return 0;
        if ((value & 0xFFFFFFFF0000000Full) != 1)
            Refuse("a rule reference is not tagged");
        ULONGLONG offset = value >> 4;
        if (offset < kDscImageHeaderSize || offset >= size_)
            Refuse("a rule reference lies outside the image");
        Found(field, static_cast<DWORD>(offset));
        return static_cast<DWORD>(offset);
    }

    // A checked reference field: relocated at once when the checker may
    // write the image, else noted for the relocation.  Every field is read
    // once, when its record is first met, so a field written here is never
    // read again.
    [[gnu::always_inline]] void Found(std::size_t field, DWORD target) {
        if constexpr (kRelocate) {
            const BYTE* pointer = relocate_ + target;
            std::memcpy(relocate_ + field, &pointer, sizeof pointer);
        } else {
            fields_.push_back(static_cast<DWORD>(field));
            fields_.push_back(target);
        }
    }

    // A record of this kind already checked at this place.
    [[gnu::always_inline]] bool Seen(DWORD at, RecordKind kind) const {
        return at < size_ && bytes_.Starts(at) && kinds_[at] == kind;
    }

    // Why a text or code run from at found no end: it ran into another
    // record, or to the end of the image.
    [[noreturn]] void NoEnd(DWORD at, const char* reason) const {
        Refuse(bytes_.NoneTaken(at, size_ - at) ? reason : "two records overlap");
    }

    [[gnu::always_inline]] void Text(DWORD at) {
        if (at == 0 || Seen(at, kText))
            return;
        std::size_t end = NulFrom(at);
        if (end == size_)
            NoEnd(at, "a text is not terminated");
        Reserve(at, end + 1 - at, kText);
    }

    // The offset of the first NUL byte from at, or size_ when there is
    // none.  Texts are short: 32 bytes are looked at together.
    [[gnu::always_inline]] std::size_t NulFrom(std::size_t at) const {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; at + 32 <= size_; at += 32) {
            auto* p = reinterpret_cast<const __m128i*>(image_ + at);
            unsigned mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), zero))) |
                static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), zero)))
                    << 16;
            if (mask != 0)
                return at + std::countr_zero(mask);
        }
#endif
        const void* nul = std::memchr(image_ + at, 0, size_ - at);
        return nul != nullptr ? static_cast<const BYTE*>(nul) - image_ : size_;
    }

    void WideText(DWORD at) {
        if (at == 0 || Seen(at, kWideText))
            return;
        if ((at & 1) != 0)
            Refuse("a UTF-16 text at an odd offset");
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
        if (Seen(at, kCode))
            return;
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
                Load<WORD>(at + 4 * i + 2) == kRuleOpEnd)
                Refuse("rule code is malformed");
        }
        NoEnd(at, "rule code has no end word within its limit");
    }

    // A Judge field: its reference is checked and relocated now; the code
    // it leads to is noted and checked after the walk, with all code, in
    // the order it lies in the image.
    [[gnu::always_inline]] void JudgeField(std::size_t field) {
        DWORD at = Tagged(field);
        if (at == 0)
            return;
        if ((at & 1) != 0)
            Refuse("rule code at an odd offset");
        codes_[at / 128] |= ULONGLONG(1) << (at / 2 % 64);
    }

    // Checks every piece of code a Judge field leads to, lowest offset
    // first.  Code lies piece after piece, so the pieces from one Judge
    // target up to the last are read in one pass; each target must be
    // where a piece starts, and takes that piece.  Pieces taken back to
    // back are taken as one stretch: at once for a pass whose pieces are
    // all targets.  A target the pass did not reach, or that lies inside a
    // piece, is checked on its own, which also gives the reason for a
    // refusal.
    void CodeInOrder() {
        std::size_t lastWord = codes_.size();
        while (lastWord > 0 && codes_[lastWord - 1] == 0)
            --lastWord;
        if (lastWord == 0)
            return;
        const DWORD last = static_cast<DWORD>(128 * (lastWord - 1) +
                                              2 * (63 - std::countl_zero(codes_[lastWord - 1])));
        std::unique_ptr<DWORD[]> ends;
        DWORD stretchFrom = 0, stretchTo = 0;
        auto take = [&](DWORD from, DWORD to) {
            if (from != stretchTo) {
                TakeCode(stretchFrom, stretchTo);
                stretchFrom = from;
            }
            stretchTo = to;
        };
        for (DWORD at = NextTarget(0); at <= last;) {
            // A new pass from here: up to the piece of the last target.
            if (!ends)
                ends.reset(new DWORD[(size_ - at) / 8 + 1]);
            DWORD endCount = 0;
            const DWORD runStart = at;
            const DWORD runEnd =
                at + 4 * DscCheckedCodeBlocks(reinterpret_cast<const RuleWord*>(image_ + at),
                                              static_cast<DWORD>((size_ - at) / 4), (last - at) / 4,
                                              ends.get(), &endCount);
            if (runEnd != runStart && EveryPieceATarget(runStart, runEnd, ends.get(), endCount)) {
                take(runStart, runEnd);
                at = NextTarget(runEnd);
                continue;
            }
            DWORD nextEnd = 0;
            do {
                // The piece the target starts: right after the last end word
                // before it, on the pass's grid of words.
                DWORD offset = at - runStart;
                while (nextEnd < endCount && 4 * ends[nextEnd] < offset)
                    ++nextEnd;
                DWORD pieceStart = nextEnd == 0 ? 0 : 4 * (ends[nextEnd - 1] + 1);
                if (nextEnd < endCount && offset == pieceStart) {
                    take(at, runStart + 4 * (ends[nextEnd] + 1));
                } else {
                    TakeCode(stretchFrom, stretchTo);
                    stretchFrom = stretchTo = 0;
                    Code(at);
                }
                at = NextTarget(at + 2);
            } while (at < runEnd);
        }
        TakeCode(stretchFrom, stretchTo);
    }

    // The lowest Judge target at from or after, or ~0 when there is none.
    DWORD NextTarget(std::size_t from) const {
        std::size_t w = from / 128;
        if (w >= codes_.size())
            return ~DWORD(0);
        ULONGLONG bits = codes_[w] & (~ULONGLONG(0) << (from / 2 % 64));
        while (bits == 0) {
            if (++w == codes_.size())
                return ~DWORD(0);
            bits = codes_[w];
        }
        return static_cast<DWORD>(128 * w + 2 * std::countr_zero(bits));
    }

    // Whether the targets in [from, to) are exactly the starts of the
    // pieces a pass found there: the first at from, the others right after
    // each end word but the last.
    bool EveryPieceATarget(DWORD from, DWORD to, const DWORD* ends, DWORD endCount) const {
        auto target = [&](std::size_t at) { return (codes_[at / 128] >> (at / 2 % 64) & 1) != 0; };
        for (DWORD i = 0; i + 1 < endCount; ++i)
            if (!target(from + 4 * (std::size_t(ends[i]) + 1)))
                return false;
        // As many targets as pieces.
        return CountBits(codes_.data(), from / 2, to / 2) == endCount;
    }

    // The bits set in [first, end) of a bit array, end > first.
    static std::size_t CountBits(const ULONGLONG* words, std::size_t first, std::size_t end) {
#if defined(__x86_64__)
        static const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
        if (popcnt)
            return CountBitsPopcnt(words, first, end);
#endif
        return CountBitsIn(words, first, end);
    }

#if defined(__x86_64__)
    [[gnu::target("popcnt")]] static std::size_t
    CountBitsPopcnt(const ULONGLONG* words, std::size_t first, std::size_t end) {
        return CountBitsIn(words, first, end);
    }
#endif

    [[gnu::always_inline]] static std::size_t CountBitsIn(const ULONGLONG* words, std::size_t first,
                                                          std::size_t end) {
        std::size_t count = 0;
        EachWordOf(first, end - first, [&](std::size_t w, ULONGLONG mask) {
            count += static_cast<std::size_t>(std::popcount(words[w] & mask));
        });
        return count;
    }

    // Takes checked pieces of code lying back to back in [from, to) as one
    // record; when that is refused, piece by piece, for the reason.
    void TakeCode(DWORD from, DWORD to) {
        if (from == to)
            return;
        if (Inside(from, to - from) && from >= kDscImageHeaderSize && !bytes_.Starts(from) &&
            bytes_.TakeFree(from, to - from)) {
            kinds_[from] = kCode;
            return;
        }
        for (DWORD at = from; at < to; at += 2)
            if ((codes_[at / 128] >> (at / 2 % 64) & 1) != 0)
                Code(at);
    }

    // --- Nodes and options ---------------------------------------------------

    // An item slot: the node it holds (usually one met on the node list
    // already) must be the item's.
    [[gnu::always_inline]] void Slot(std::size_t slot, DWORD id) {
        DWORD at = Plain(slot);
        if (at == 0)
            return;
        if (!Seen(at, kNode))
            NodeList(at);
        if (Load<WORD>(at + 36) != id)
            Refuse("a slot holds a node of another item");
    }

    void NodeList(DWORD at) {
        Walk walk(*this);
        for (; at != 0; at = Plain(at)) {
            if (!Reserve(at, 48, kNode, &walk))
                return; // met before: checked with the rest of its list
            if (DWORD affix = Plain(at + 8); affix != 0 && Reserve(affix, 16, kAffix)) {
                Text(Plain(affix));
                Text(Plain(affix + 8));
            }
            ExclusiveList(Plain(at + 16));
            if (DWORD options = Plain(at + 24))
                OptionData(options, DscOptionLayoutOf(Load<WORD>(at + 38)));
        }
    }

    void OptionData(DWORD at, DscOptionLayout layout) {
        switch (layout) {
        case kDscOptionsList:
            return OptionList<kDscOptionsList>(at, 24, kListOption);
        case kDscOptionsPaper:
            return OptionList<kDscOptionsPaper>(at, 40, kPaperOption);
        case kDscOptionsTray:
            return OptionList<kDscOptionsTray>(at, 40, kTrayOption);
        case kDscOptionsFonts:
            return OptionList<kDscOptionsFonts>(at, 48, kFontOption);
        case kDscOptionsBoolean:
            if (Reserve(at, 24, kBoolean)) {
                Text(Plain(at + 8));
                Text(Plain(at + 16));
            }
            return;
        case kDscOptionsNumeric:
            Reserve(at, 24, kNumeric);
            return;
        case kDscOptionsString:
            Reserve(at, 8, kString);
            return;
        default:
            Refuse("options on a node whose type has none");
        }
    }

    template <DscOptionLayout kLayout>
    void OptionList(DWORD at, std::size_t bytes, RecordKind kind) {
        Walk walk(*this);
        bool runs = kLayout == kDscOptionsList;
        while (at != 0) {
            if (runs) {
                DWORD next = 0;
                if (OptionRun(at, &next)) {
                    at = next;
                    continue;
                }
                runs = false; // not laid out as runs: record by record from here
            }
            if (!Reserve(at, bytes, kind, &walk))
                return;
            Text(Plain(at + 16));
            if constexpr (kLayout == kDscOptionsPaper) {
                Walk areaWalk(*this);
                for (DWORD area = Plain(at + 32);
                     area != 0 && Reserve(area, 40, kPageArea, &areaWalk);)
                    area = Plain(area);
            } else if constexpr (kLayout == kDscOptionsTray) {
                INT count = Load<INT>(at + 24);
                DWORD papers = Plain(at + 32);
                if (count < 0 || (count == 0) != (papers == 0))
                    Refuse("a tray's paper count does not match its array");
                if (papers != 0 && (papers & 1) != 0)
                    Refuse("a paper array at an odd offset");
                if (papers != 0)
                    Reserve(papers, 2 * std::size_t(count), kPaperArray);
            } else if constexpr (kLayout == kDscOptionsFonts) {
                FontPairs(at);
            }
            at = Plain(at);
        }
    }

    // Options of a list laid out as the image writer lays them: each
    // record's text right before it and the next record right before the
    // text, so that a run of them fills one stretch of bytes.  Such a run
    // (up to 64 options) from at is taken as one stretch, its first record
    // and its texts marked where they start, and its references relocated;
    // *next receives the checked next field of its last record.  False,
    // with nothing done, when at does not start a run whose bytes are all
    // free; the records are then checked one by one, which also finds the
    // reason for a refusal.
    bool OptionRun(DWORD at, DWORD* next) {
        constexpr std::size_t kMaxRun = 64, kMaxText = 4096;
        DWORD records[kMaxRun], texts[kMaxRun];
        std::size_t n = 0;
        for (ULONGLONG a = at; n < kMaxRun;) {
            if (!Inside(a, 24) || bytes_.Starts(a))
                break;
            ULONGLONG text = Load<ULONGLONG>(a + 16), link = Load<ULONGLONG>(a);
            if (text < kDscImageHeaderSize || text >= a || a - text > kMaxText ||
                NulFrom(text) >= a)
                break;
            records[n] = static_cast<DWORD>(a);
            texts[n++] = static_cast<DWORD>(text);
            if (link == 0 || link + 24 != text)
                break;
            a = link;
        }
        if (n == 0 || !bytes_.TakeFree(texts[n - 1], records[0] + 24 - texts[n - 1]))
            return false;
        // Only the run's first record is marked as a record start: the
        // writer reaches a list at its head, never in its middle, so a
        // reference into the run is refused as an overlap.
        bytes_.MarkStart(records[0]);
        kinds_[records[0]] = kListOption;
        walked_[walkedCount_++] = records[0];
        for (std::size_t k = 0; k < n; ++k) {
            bytes_.MarkStart(texts[k]);
            kinds_[texts[k]] = kText;
            Found(records[k] + 16, texts[k]);
            if (k + 1 < n)
                Found(records[k], records[k + 1]);
        }
        *next = Plain(records[n - 1]);
        return true;
    }

    void FontPairs(DWORD at) {
        INT count = Load<INT>(at + 24);
        DWORD first = Plain(at + 32);
        DWORD second = Plain(at + 40);
        if (count < 0 || (count == 0) != (first == 0) || (count == 0) != (second == 0))
            Refuse("a font table's pair count does not match its arrays");
        for (DWORD array : {first, second}) {
            if (array == 0 || !Reserve(array, 8 * std::size_t(count), kNameArray))
                continue;
            for (INT i = 0; i < count; ++i)
                Text(Plain(array + 8 * std::size_t(i)));
        }
    }

    // --- Rules ------------------------------------------------------------------

    // Walks one list of rule entries linked by tagged next fields.
    template <typename Each>
    [[gnu::always_inline]] void RuleList(DWORD at, std::size_t bytes, RecordKind kind, Each each) {
        Walk walk(*this);
        for (; at != 0; at = Tagged(at)) {
            if (!Reserve(at, bytes, kind, &walk))
                return;
            each(at);
        }
    }

    void ActionList(DWORD at) {
        RuleList(at, 24, kAction, [](DWORD) {});
    }

    void TransactList(DWORD at) {
        RuleList(at, 24, kTransact, [&](DWORD t) {
            JudgeField(t + 8);
            if (DWORD actions = Tagged(t + 16))
                ActionList(actions);
        });
    }

    void AlertActionList(DWORD at) {
        RuleList(at, 32, kAlertAction, [&](DWORD a) {
            if (DWORD transacts = Tagged(a + 16))
                TransactList(transacts);
        });
    }

    void AlertList(DWORD at) {
        RuleList(at, 32, kAlert, [&](DWORD a) {
            JudgeField(a + 8);
            if (DWORD actions = Tagged(a + 24))
                AlertActionList(actions);
        });
    }

    void OptionRuleList(DWORD at) {
        Walk walk(*this);
        while (at != 0) {
            // Entries written one after the other, each one's next the entry
            // right after it, are taken as one stretch.
            std::size_t n = 0;
            while (Inside(at + 40 * n, 40) &&
                   Load<ULONGLONG>(at + 40 * n) == ((ULONGLONG(at) + 40 * (n + 1)) << 4 | 1))
                ++n;
            if (n != 0 && Inside(at, 40 * (n + 1)) && !bytes_.Starts(at) &&
                bytes_.TakeFree(at, 40 * (n + 1))) {
                // Marked as a record start at its first entry only, as
                // option runs are.
                bytes_.MarkStart(at);
                kinds_[at] = kOptionRule;
                walked_[walkedCount_++] = at;
                std::size_t k = 0;
#if defined(__x86_64__)
                if (kRelocate && DscCpuHasAvx2())
                    k = RelocateRuleEntries(relocate_, size_, at, n + 1, codes_.data());
                else
#endif
                    k = 0;
                for (; k <= n; ++k) {
                    DWORD r = static_cast<DWORD>(at + 40 * k);
                    JudgeField(r + 8);
                    JudgeField(r + 16);
                    JudgeField(r + 24);
                    if (k < n)
                        Found(r, r + 40);
                }
                at = Tagged(at + 40 * n);
                continue;
            }
            if (!Reserve(at, 40, kOptionRule, &walk))
                return;
            JudgeField(at + 8);
            JudgeField(at + 16);
            JudgeField(at + 24);
            at = Tagged(at);
        }
    }

    void ExclusiveList(DWORD at) {
        if (at == 0 || Seen(at, kExclusive))
            return; // the list it starts was walked from its first record
        Walk walk(*this);
        for (; at != 0; at = Plain(at)) {
            if (!Reserve(at, 72, kExclusive, &walk))
                return;
            JudgeField(at + 8);
            JudgeField(at + 16);
            JudgeField(at + 56);
            if (DWORD list = Tagged(at + 24))
                OptionRuleList(list);
            if (DWORD list = Tagged(at + 32))
                AlertList(list);
            if (DWORD list = Tagged(at + 40))
                TransactList(list);
            if (DWORD list = Tagged(at + 48))
                TransactList(list);
        }
    }

    // --- Commands and fonts -----------------------------------------------------

    // Command trees are trees: a block or node reached twice is refused, so
    // that a formatter walking them does a bounded amount of work.
    void CommandBlock(DWORD at, int depth) {
        if (depth > kMaxBlockDepth)
            Refuse("command blocks nest too deeply");
        if (!Reserve(at, 24, kCommandBlock))
            Refuse("a command block is reached twice");
        JudgeField(at);
        CommandList(Plain(at + 8), depth);
        CommandList(Plain(at + 16), depth);
    }

    void CommandList(DWORD at, int depth) {
        for (; at != 0; at = Plain(at)) {
            if (!Inside(at, 16))
                Refuse("a command runs past the end of the image");
            ULONGLONG kind = Load<ULONGLONG>(at + 8);
            std::size_t bytes = kind == kCommandNodeText ? 32 : kind == kCommandNodeFonts ? 16 : 24;
            if (kind < kCommandNodeItem || kind > kCommandNodeFonts)
                Refuse("a command of unknown kind");
            if (!Reserve(at, bytes, kCommandNode))
                Refuse("a command is reached twice");
            if (kind == kCommandNodeText) {
                DWORD text = Plain(at + 24);
                ULONGLONG length = Load<ULONGLONG>(at + 16);
                if (text == 0
                        ? length != 0
                        : std::memchr(image_ + text, 0, size_ - text) == nullptr ||
                              length !=
                                  std::strlen(reinterpret_cast<const char*>(image_ + text)) + 1)
                    Refuse("a command text's length does not match the text");
                Text(text);
            } else if (kind == kCommandNodeConditional) {
                DWORD block = Plain(at + 16);
                if (block == 0)
                    Refuse("a conditional command without its block");
                CommandBlock(block, depth + 1);
            }
        }
    }

    void FontList(std::size_t arrayField, std::size_t countField) {
        DWORD array = Plain(arrayField);
        DWORD count = Load<DWORD>(countField);
        if ((count == 0) != (array == 0))
            Refuse("a font list's count does not match its array");
        if (array == 0 || !Reserve(array, 8 * std::size_t(count), kFontArray))
            return;
        bool ended = false;
        for (DWORD i = 0; i < count; ++i) {
            DWORD entry = Plain(array + 8 * std::size_t(i));
            if (entry == 0) {
                ended = true;
            } else if (ended) {
                Refuse("a font entry after the end of its list");
            } else if (Reserve(entry, 16, kFontEntry)) {
                Text(Plain(entry + 8));
            }
        }
    }

    const BYTE* image_;
    std::size_t size_;
    BYTE* relocate_;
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
        ImageChecker<false> checker(static_cast<const BYTE*>(bytes), size);
        checker.Check();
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
    } catch (const Refusal& refusal) {
        if (reason != nullptr)
            *reason = refusal.reason;
        return FALSE;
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
        ImageChecker<true> checker(static_cast<const BYTE*>(image), size,
                                   static_cast<BYTE*>(image));
        checker.Check();
        return TRUE;
    } catch (const Refusal& refusal) {
        if (reason != nullptr)
            *reason = refusal.reason;
        return FALSE;
    } catch (const std::bad_alloc&) {
        if (reason != nullptr)
            *reason = "no memory";
        return FALSE;
    }
}
