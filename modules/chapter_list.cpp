// The chapter work list: its block in the work area, its keys in the
// driver ini and settings files, the page-list grammar, the merge, the
// deletes, the tray bookkeeping and the chapter settings' preparation.
#include "modules/chapter_list.h"

#include "config/cfg_files.h"
#include "config/cfg_ini_section.h"
#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_stored_items.h"
#include "description/rule_evaluator.h"
#include "modules/fm_table.h"
#include "modules/option_list.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_stamp.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/library_memory.h"
#include "settings/neighbour_services.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr LONG kChapterKindRange = 3;
constexpr LONG kMaxChapterTrays = 8;
constexpr INT kPageListLimit = kPageListValues - 1;

// Tray indexes of the table lie below this bound.
using TraySet = std::bitset<1024>;
bool AddTray(TraySet& seen, LONG index) {
    const auto slot = static_cast<size_t>(index >= 0 && index < 1024 ? index : 0);
    if (seen.test(slot)) {
        return false;
    }
    seen.set(slot);
    return true;
}

WORD ItemWord(SettingContext* ctx, SettingItem item) {
    return static_cast<WORD>(StgGetItem(ctx, item));
}

void Refuse(const ChapterDialog* dialog, TextId message) {
    if (dialog != nullptr && dialog->refuse != nullptr) {
        dialog->refuse(dialog->user, message);
    }
}

void Select(const ChapterDialog* dialog, INT row) {
    if (dialog != nullptr && dialog->select != nullptr) {
        dialog->select(dialog->user, row);
    }
}

void FormatPage(WCHAR* slot, LONG lower, LONG upper) {
    char text[32]{};
    if (lower == upper) {
        std::snprintf(text, sizeof(text), "%ld", static_cast<long>(lower));
    } else {
        std::snprintf(text, sizeof(text), "%ld-%ld", static_cast<long>(lower),
                      static_cast<long>(upper));
    }
    INT i = 0;
    for (; text[i] != 0 && i < kPageTextChars - 1; ++i) {
        slot[i] = static_cast<WCHAR>(text[i]);
    }
    slot[i] = 0;
}

size_t Length(const WCHAR* text) {
    return std::char_traits<WCHAR>::length(text);
}

// A decimal digit string as the C library's wide atol reads it: leading
// digits, large values held at the largest.
LONG ReadNumber(const WCHAR* begin, const WCHAR* end) {
    long long value = 0;
    for (const WCHAR* c = begin; c < end && *c >= u'0' && *c <= u'9'; ++c) {
        value = std::min<long long>(value * 10 + (*c - u'0'), 0x7FFFFFFF);
    }
    return static_cast<LONG>(value);
}

// The end of the pages a range text covers: the number after its hyphen,
// or the start page when the text has none.
LONG RangeEnd(const WCHAR* text, LONG start) {
    for (INT i = 0; i < kPageTextChars && text[i] != 0; ++i) {
        if (text[i] == u'-') {
            INT end = i + 1;
            while (end < kPageTextChars && text[end] != 0) {
                ++end;
            }
            return ReadNumber(text + i + 1, text + end);
        }
    }
    return start;
}

bool InPageRange(LONG page) {
    return page >= 1 && page <= kLastPage;
}

// The growing page list of one request.
struct PageList {
    LONG* values;
    WCHAR (*slots)[kPageTextChars];
    INT count;
    std::bitset<kLastPage + 1> listed;

    bool Listed(LONG page) const { return InPageRange(page) && listed.test(page); }
    void Append(LONG page, LONG upper) {
        values[count] = page;
        FormatPage(slots[count], page, upper);
        ++count;
        if (InPageRange(page)) {
            listed.set(page);
        }
    }
};

bool IsFull(INT count, INT cap) {
    return count >= cap;
}

// The range pass; false after a refusal.
bool ParseRanges(SettingContext* ctx, const ChapterDialog* dialog, PageList& list, WCHAR* text,
                 INT cap) {
    const bool rangeKind = StgGetItem(ctx, SettingItem::wdmChapterKind) == kChapterKindRange;
    size_t point = 0;
    for (;;) {
        const size_t length = Length(text);
        if (point > length) {
            return true;
        }
        const WCHAR* found = std::char_traits<WCHAR>::find(text + point, length - point, u'-');
        if (found == nullptr) {
            return true;
        }
        const auto hyphen = static_cast<size_t>(found - text);
        const WCHAR after = text[hyphen + 1];
        if (hyphen == point || after == u',' || after == u'-' || after == 0) {
            Refuse(dialog, TextId::ChapterBadPages);
            return false;
        }
        size_t start = point;
        for (size_t k = hyphen; k > point; --k) {
            if (text[k - 1] == u',') {
                start = k;
                break;
            }
        }
        if (start == 1 && text[0] == u',') {
            Refuse(dialog, TextId::ChapterBadPages);
            return false;
        }
        size_t next = hyphen + 1;
        while (next < length && text[next] != u',') {
            if (text[next] == u'-') {
                Refuse(dialog, TextId::ChapterBadPages);
                return false;
            }
            ++next;
        }
        LONG lower = ReadNumber(text + start, text + hyphen);
        LONG upper = ReadNumber(text + hyphen + 1, text + next);
        if (lower > upper) {
            std::swap(lower, upper);
        }
        if (lower < 1 || upper > kLastPage) {
            Refuse(dialog, TextId::ChapterBadPages);
            return false;
        }
        if (rangeKind) {
            if (IsFull(list.count, cap)) {
                Refuse(dialog, TextId::ChapterTooMany);
                return false;
            }
            list.Append(lower, upper);
        } else {
            for (LONG page = lower; page <= upper; ++page) {
                if (list.Listed(page)) {
                    continue;
                }
                if (IsFull(list.count, cap)) {
                    Refuse(dialog, TextId::ChapterTooMany);
                    return false;
                }
                list.Append(page, page);
            }
        }
        if (next < length) {
            std::memmove(text + start, text + next + 1, (length - next) * sizeof(WCHAR));
        } else {
            text[start > 0 ? start - 1 : 0] = 0;
        }
        point = start;
    }
}

// The single pass on what the ranges left; false after a refusal.
bool ParseSingles(const ChapterDialog* dialog, PageList& list, const WCHAR* text) {
    const WCHAR* item = text;
    for (;;) {
        if (list.count >= kPageListLimit) {
            return true;
        }
        const WCHAR* comma = item;
        while (*comma != 0 && *comma != u',') {
            ++comma;
        }
        const bool last = *comma == 0;
        if (last && comma == item) {
            return true; // nothing after the last comma
        }
        const LONG page = ReadNumber(item, comma);
        if (!list.Listed(page)) {
            if (!InPageRange(page)) {
                Refuse(dialog, TextId::ChapterBadPages);
                return false;
            }
            list.Append(page, page);
        }
        if (last) {
            return true;
        }
        item = comma + 1;
    }
}

bool Overlaps(const ChapterEntry& e, LONG kind, LONG ns, LONG ne) {
    if (e.kind == kChapterKindRange) {
        const LONG es = e.page;
        const LONG ee = RangeEnd(e.pageRange, es);
        return (es <= ns && ns <= ee) || (es <= ne && ne <= ee) || (ns < es && ne > ee);
    }
    return kind == kChapterKindRange && ns <= e.page && e.page <= ne;
}

// The refusal of a new value against the other entries of the list being
// built (the merged ones and the old ones still to come); 0 when none.
std::optional<TextId> MergeRefusal(SettingContext* ctx, const ChapterEntry* merged, INT out,
                                   const ChapterEntry* old, INT pos, LONG kind, LONG value,
                                   const WCHAR* slot) {
    const LONG ns = value;
    const LONG ne = kind == kChapterKindRange ? RangeEnd(slot, value) : value;
    for (INT k = 0; k < out; ++k) {
        if (Overlaps(merged[k], kind, ns, ne)) {
            return TextId::ChapterOverlap;
        }
    }
    for (INT k = pos; old[k].page != 0; ++k) {
        if (Overlaps(old[k], kind, ns, ne)) {
            return TextId::ChapterOverlap;
        }
    }
    if (kind == kChapterKindRange && StgGetItem(ctx, SettingItem::zdmFuncSelectCover) != 0 &&
        StgGetItem(ctx, SettingItem::zdmCoverType) != 1 && ns == 1) {
        return TextId::ChapterCoverPage;
    }
    return std::nullopt;
}

// The tray checks of a merged list: 0 when they pass.
std::optional<TextId> TrayRefusal(SettingContext* ctx, const ChapterEntry* entries, INT count) {
    const LONG trayMax =
        std::min<LONG>(ItemWord(ctx, SettingItem::wdmChapterTrayMax), kMaxChapterTrays);
    TraySet seen;
    LONG trays = 0;
    for (INT i = 0; i < count && entries[i].page != 0; ++i) {
        const ChapterEntry& e = entries[i];
        if (e.kind == 0 && AddTray(seen, FmGetChapterTrayIndex(ctx, e.tray))) {
            ++trays;
            if (trays > trayMax) {
                return TextId::ChapterTooManyTrays;
            }
            StgSetItem(ctx, SettingItem::wdmChapterTrayNum, trays);
            StgSetItem(ctx, kFmChapterUseTrayItems[trays - 1], e.tray);
        }
        if (e.print == 2) {
            for (INT k = 0; k < count && entries[k].page != 0; ++k) {
                if (entries[k].print == 1 && entries[k].tray == e.tray) {
                    return TextId::ChapterDuplexTray;
                }
            }
        }
    }
    return std::nullopt;
}

// What a key the file does not have reads as: no value written has it.
constexpr const WCHAR* kMissingKey = u"\x01";

const WCHAR* IniOf(SettingContext* ctx, const WCHAR* file) {
    return file != nullptr ? file : CfgGetDriverIniPath(ctx);
}

// The first entries of one printer's section of the driver ini as the file
// holds them, known from the last load or save of this process, with the
// file's stamp then: while the stamp stands, a load takes these instead of
// reading every entry's keys again, and a save compares its entries with
// them, so that an add reads no key and writes the keys of the entries it
// changed.  Any other write to the file changes its stamp and sends the
// next load and save back to the file's own keys.
//
// A save inside an enclosing deferred scope cannot stamp what it wrote: the
// file is rewritten when the scope ends.  Its entries then wait for that
// rewrite (the process's next one of the file) and take its stamp when the
// file still holds what it wrote.
struct StoredChapters {
    std::u16string file;
    std::u16string section;
    zelp::platform::ProfileStamp stamp;
    std::uint64_t awaitedRewrite = 0; // non-zero: the stamp is that rewrite's
    std::vector<ChapterEntry> entries;
};
std::mutex gStoredLock;
StoredChapters gStored;

bool SameEntry(const ChapterEntry& a, const ChapterEntry& b) {
    return a.page == b.page && a.tray == b.tray && a.kind == b.kind && a.print == b.print &&
           std::u16string_view(a.pageRange, std::char_traits<char16_t>::length(a.pageRange)) ==
               std::u16string_view(b.pageRange, std::char_traits<char16_t>::length(b.pageRange));
}

void ForgetStoredChapters() {
    std::lock_guard<std::mutex> lock(gStoredLock);
    gStored = StoredChapters{};
}

// The entries the driver ini holds for the section while its stamp is the
// one they were loaded under; false when that is not known.
bool KnownStoredChapters(const WCHAR* file, const WCHAR* section,
                         std::vector<ChapterEntry>& entries) {
    zelp::platform::ProfileStamp now;
    if (file == nullptr || section == nullptr || !zelp::platform::ProfileFileStamp(file, now)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(gStoredLock);
    if (gStored.file != file || gStored.section != section) {
        return false;
    }
    if (gStored.awaitedRewrite != 0) {
        zelp::platform::ProfileStamp written;
        if (zelp::platform::ProfileRewriteCount(file) != gStored.awaitedRewrite ||
            !zelp::platform::ProfileRewriteStamp(file, gStored.awaitedRewrite, written)) {
            gStored = StoredChapters{};
            return false;
        }
        gStored.stamp = written;
        gStored.awaitedRewrite = 0;
    }
    if (!(gStored.stamp == now)) {
        return false;
    }
    entries = gStored.entries;
    return true;
}

// What the save of the entries left in the driver ini: with keys written,
// the file's next rewrite by this process holds them; without, the file is
// as the stamp known before says (known), or not known.
void RememberSavedChapters(const WCHAR* file, const WCHAR* section, const ChapterEntry* list,
                           WORD num, bool wrote, bool known, std::uint64_t rewritesBefore) {
    std::lock_guard<std::mutex> lock(gStoredLock);
    if (wrote || !known) {
        gStored = StoredChapters{};
    }
    if ((!wrote && !known) || file == nullptr || section == nullptr || list == nullptr) {
        gStored = StoredChapters{};
        return;
    }
    gStored.file = file;
    gStored.section = section;
    if (wrote) {
        gStored.awaitedRewrite = rewritesBefore + 1;
    }
    gStored.entries.assign(list, list + num);
}

BOOL WriteChapterKey(SettingContext* ctx, INT n, INT keyKind, const WCHAR* text,
                     const WCHAR* file) {
    WCHAR key[kChapterKeyChars];
    return CfgWriteIniString(CfgGetPrinterName(ctx), FmFormatChapterKey(key, n, keyKind), text,
                             IniOf(ctx, file));
}

} // namespace

// --- The list --------------------------------------------------------------------

ChapterEntry* FmEnsureChapterList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return nullptr;
    }
    WorkArea* work = ctx->work;
    const WORD max = ItemWord(ctx, SettingItem::wdmChapterMax);
    if (work->chapterList != nullptr && max <= work->chapterCapacity) {
        return reinterpret_cast<ChapterEntry*>(work->chapterList);
    }
    auto* block =
        static_cast<BYTE*>(StgAllocZeroed((static_cast<SIZE_T>(max) + 1) * sizeof(ChapterEntry)));
    if (block == nullptr) {
        return reinterpret_cast<ChapterEntry*>(work->chapterList);
    }
    if (work->chapterList != nullptr) {
        std::memcpy(block, work->chapterList,
                    static_cast<SIZE_T>(work->chapterCapacity) * sizeof(ChapterEntry));
        DscFreeMemory(work->chapterList);
    }
    work->chapterList = block;
    work->chapterCapacity = max;
    return reinterpret_cast<ChapterEntry*>(block);
}

WORD FmGetChapterLimit(SettingContext* ctx) {
    if (FmEnsureChapterList(ctx) == nullptr) {
        return 0;
    }
    return std::min(ItemWord(ctx, SettingItem::wdmChapterMax), ctx->work->chapterCapacity);
}

WORD FmGetChapterCount(SettingContext* ctx) {
    return ItemWord(ctx, SettingItem::wdmChapterNum);
}

ChapterEntry* FmGetChapterEntry(SettingContext* ctx, INT n) {
    ChapterEntry* list = FmEnsureChapterList(ctx);
    if (list == nullptr || n < 0 || n >= FmGetChapterCount(ctx) || n >= FmGetChapterLimit(ctx)) {
        return nullptr;
    }
    return list + n;
}

void FmFreeChapterList(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return;
    }
    DscFreeMemory(ctx->work->chapterList);
    ctx->work->chapterList = nullptr;
    ctx->work->chapterCapacity = 0;
}

// --- Persisted form --------------------------------------------------------------

WCHAR* FmFormatChapterKey(WCHAR* buffer, INT n, INT keyKind) {
    static constexpr const char* kNames[] = {"wdmChapterPage", "wdmChapterTray", "wdmChapterKind",
                                             "wdmChapterPrint", "wdmChapterPageRange"};
    buffer[0] = 0;
    if (keyKind < kChapterKeyPage || keyKind > kChapterKeyRange) {
        return buffer;
    }
    char text[kChapterKeyChars]{};
    std::snprintf(text, sizeof(text), "%s%d", kNames[keyKind - 1], n + 1);
    INT i = 0;
    for (; text[i] != 0; ++i) {
        buffer[i] = static_cast<WCHAR>(text[i]);
    }
    buffer[i] = 0;
    return buffer;
}

INT FmReadChapterKeyInt(SettingContext* ctx, INT n, INT keyKind, const WCHAR* file) {
    WCHAR key[kChapterKeyChars];
    return static_cast<INT>(CfgReadIniInt(
        CfgGetPrinterName(ctx), FmFormatChapterKey(key, n, keyKind), 0, IniOf(ctx, file)));
}

void FmReadChapterKeyText(SettingContext* ctx, INT n, INT keyKind, const WCHAR* file, WCHAR* text) {
    WCHAR key[kChapterKeyChars];
    text[0] = 0;
    CfgReadIniString(CfgGetPrinterName(ctx), FmFormatChapterKey(key, n, keyKind), u"", text,
                     kPageTextChars, IniOf(ctx, file));
    text[kPageTextChars - 1] = 0;
}

BOOL FmWriteChapterKeyInt(SettingContext* ctx, INT n, INT keyKind, LONG value, const WCHAR* file) {
    const std::string digits = std::to_string(value);
    const std::u16string text(digits.begin(), digits.end());
    return FmWriteChapterKeyText(ctx, n, keyKind, text.c_str(), file);
}

BOOL FmWriteChapterKeyText(SettingContext* ctx, INT n, INT keyKind, const WCHAR* text,
                           const WCHAR* file) {
    ForgetStoredChapters(); // a write held for later leaves the stamp as it was
    return WriteChapterKey(ctx, n, keyKind, text, file);
}

WORD FmLoadChapterList(SettingContext* ctx, const WCHAR* file) {
    ChapterEntry* list = FmEnsureChapterList(ctx);
    if (list == nullptr) {
        return 0;
    }
    const WORD limit = FmGetChapterLimit(ctx);
    WORD num = FmGetChapterCount(ctx);
    if (num > limit) {
        num = limit;
        StgSetItem(ctx, SettingItem::wdmChapterNum, num);
    }
    // Entries this process read or wrote while the file has not changed
    // since: taken as they are, no key read.
    std::vector<ChapterEntry> known;
    if (file == nullptr && KnownStoredChapters(IniOf(ctx, file), CfgGetPrinterName(ctx), known) &&
        known.size() >= num) {
        std::copy(known.begin(), known.begin() + num, list);
        std::fill(list + num, list + limit, ChapterEntry{});
        return num;
    }
    // The stamp is taken before the keys are read: a write in between
    // leaves the stamp older than the file, and the next save reads the
    // file's keys.
    zelp::platform::ProfileStamp stamp;
    const bool stamped = file == nullptr && IniOf(ctx, file) != nullptr &&
                         CfgGetPrinterName(ctx) != nullptr &&
                         zelp::platform::ProfileFileStamp(IniOf(ctx, file), stamp);
    // The file read once for all the entries' keys.
    const CfgIniSection stored(CfgGetPrinterName(ctx), IniOf(ctx, file));
    WCHAR key[kChapterKeyChars];
    auto number = [&](INT n, INT keyKind) {
        return static_cast<INT>(stored.ReadInt(FmFormatChapterKey(key, n, keyKind), 0));
    };
    for (WORD i = 0; i < limit; ++i) {
        ChapterEntry& e = list[i];
        e = ChapterEntry{};
        if (i >= num) {
            continue;
        }
        e.page = static_cast<SHORT>(number(i, kChapterKeyPage));
        e.kind = static_cast<BYTE>(number(i, kChapterKeyKind));
        e.tray = static_cast<SHORT>(number(i, kChapterKeyTray));
        e.print = static_cast<BYTE>(number(i, kChapterKeyPrint));
        stored.ReadString(FmFormatChapterKey(key, i, kChapterKeyRange), u"", e.pageRange,
                          kPageTextChars);
        e.pageRange[kPageTextChars - 1] = 0;
    }
    if (stamped) {
        std::lock_guard<std::mutex> lock(gStoredLock);
        gStored.file = IniOf(ctx, file);
        gStored.section = CfgGetPrinterName(ctx);
        gStored.stamp = stamp;
        gStored.awaitedRewrite = 0;
        gStored.entries.assign(list, list + num);
    } else if (file == nullptr) {
        ForgetStoredChapters();
    }
    return num;
}

void FmSaveChapterList(SettingContext* ctx, const WCHAR* file) {
    const WORD limit = FmGetChapterLimit(ctx);
    // Only a key whose text changes is written, so that saving a list one
    // entry longer writes that entry's keys, not the whole list again.  The
    // entries loaded under the file's present stamp tell which changed; else
    // the keys as the file holds them, read once.
    std::vector<ChapterEntry> known;
    const bool knownStored =
        file == nullptr && KnownStoredChapters(IniOf(ctx, file), CfgGetPrinterName(ctx), known);
    std::unique_ptr<CfgIniSection> stored;
    bool wrote = false;
    auto write = [&](INT n, INT keyKind, const WCHAR* text) {
        if (!knownStored) {
            if (stored == nullptr) {
                stored = std::make_unique<CfgIniSection>(CfgGetPrinterName(ctx), IniOf(ctx, file));
            }
            WCHAR key[kChapterKeyChars];
            WCHAR now[kPageTextChars];
            const std::u16string wanted(text);
            if (stored->ReadString(FmFormatChapterKey(key, n, keyKind), kMissingKey, now,
                                   kPageTextChars) == wanted.size() &&
                wanted == now) {
                return;
            }
        }
        WriteChapterKey(ctx, n, keyKind, text, file);
        wrote = true;
    };
    auto writeInt = [&](INT n, INT keyKind, LONG value) {
        const std::string digits = std::to_string(value);
        const std::u16string text(digits.begin(), digits.end());
        write(n, keyKind, text.c_str());
    };
    const std::uint64_t rewritesBefore =
        file == nullptr ? zelp::platform::ProfileRewriteCount(IniOf(ctx, file)) : 0;
    // The changed keys reach the file in one rewrite.
    zelp::platform::ProfileBeginDeferredWrites();
    for (INT i = 0; i < limit; ++i) {
        const ChapterEntry* e = FmGetChapterEntry(ctx, i);
        if (e == nullptr) {
            break;
        }
        if (knownStored && e->page != 0 && static_cast<size_t>(i) < known.size() &&
            SameEntry(*e, known[i])) {
            continue; // an unchanged entry with a page: its keys stand
        }
        writeInt(i, kChapterKeyPage, e->page);
        writeInt(i, kChapterKeyKind, e->kind);
        writeInt(i, kChapterKeyTray, e->tray);
        writeInt(i, kChapterKeyPrint, e->print);
        write(i, kChapterKeyRange, e->pageRange);
        if (e->page == 0) {
            StgSetItem(ctx, SettingItem::wdmChapterNum, i);
            break;
        }
    }
    const bool flushed = zelp::platform::ProfileEndDeferredWrites() != FALSE;
    if (file != nullptr || !flushed) {
        ForgetStoredChapters();
        return;
    }
    // The file is written now or by the caller's rewrite: the next load
    // and save go by these entries while the file holds what it wrote.
    RememberSavedChapters(IniOf(ctx, file), CfgGetPrinterName(ctx), FmEnsureChapterList(ctx),
                          std::min(FmGetChapterCount(ctx), limit), wrote, knownStored,
                          rewritesBefore);
}

// --- Trays -----------------------------------------------------------------------

LONG FmGetChapterTrayIndex(SettingContext* ctx, LONG trayValue) {
    const ItemRecord* record = StgFindItem(ctx, SettingItem::wdmChapterTray);
    return FmGetTrayIndex(static_cast<DWORD>(StgRawToOption(ctx, record, trayValue)));
}

void FmCollectChapterTrays(SettingContext* ctx) {
    TraySet seen;
    LONG trays = 0;
    const INT count = std::min<INT>(FmGetChapterCount(ctx), FmGetChapterLimit(ctx));
    const ChapterEntry* list = FmEnsureChapterList(ctx);
    for (INT i = 0; list != nullptr && i < count && list[i].page != 0; ++i) {
        if (list[i].kind != 0 || trays >= kMaxChapterTrays ||
            !AddTray(seen, FmGetChapterTrayIndex(ctx, list[i].tray))) {
            continue;
        }
        StgSetItem(ctx, kFmChapterUseTrayItems[trays], list[i].tray);
        ++trays;
    }
    StgSetItem(ctx, SettingItem::wdmChapterTrayNum, trays);
}

// --- Page-list requests ---------------------------------------------------------

INT FmCheckPageListChars(SettingContext*, const ChapterDialog* dialog, const WCHAR* text) {
    for (const WCHAR* c = text; c != nullptr && *c != 0; ++c) {
        if (!(*c >= u'0' && *c <= u'9') && *c != u',' && *c != u'-') {
            Refuse(dialog, TextId::ChapterBadChars);
            return 1;
        }
    }
    return 0;
}

INT FmIsPageNotListed(const LONG* list, LONG value) {
    for (INT i = 0; i < kPageListValues && list[i] != 0; ++i) {
        if (list[i] == value) {
            return 0;
        }
    }
    return 1;
}

INT FmParsePageList(SettingContext* ctx, const ChapterDialog* dialog, LONG* list, WCHAR* text,
                    WCHAR (*slots)[kPageTextChars]) {
    if (ctx == nullptr || list == nullptr || text == nullptr || slots == nullptr) {
        return -1;
    }
    std::unique_ptr<PageList> pages(new (std::nothrow) PageList{});
    if (pages == nullptr) {
        return -1;
    }
    pages->values = list;
    pages->slots = slots;
    while (pages->count < kPageListLimit && list[pages->count] != 0) {
        const LONG page = list[pages->count++];
        if (InPageRange(page)) {
            pages->listed.set(page);
        }
    }
    const INT before = pages->count;
    const INT cap = std::min<INT>(ItemWord(ctx, SettingItem::wdmChapterMax), kPageListLimit);
    if (!ParseRanges(ctx, dialog, *pages, text, cap) || !ParseSingles(dialog, *pages, text)) {
        for (INT i = before; i < pages->count; ++i) {
            list[i] = 0;
            slots[i][0] = 0;
        }
        return -1;
    }
    return pages->count - before;
}

void FmSortPageList(SettingContext* ctx, LONG* list, INT count, WCHAR (*slots)[kPageTextChars]) {
    count = std::clamp(count, 0, kPageListLimit);
    const bool withSlots =
        slots != nullptr && StgGetItem(ctx, SettingItem::wdmChapterKind) == kChapterKindRange;
    for (INT gap = count / 2; count > 1 && gap > 0; gap /= 2) {
        for (INT i = gap; i < count; ++i) {
            for (INT j = i - gap; j >= 0 && list[j] > list[j + gap]; j -= gap) {
                std::swap(list[j], list[j + gap]);
                if (withSlots) {
                    WCHAR kept[kPageTextChars];
                    std::memcpy(kept, slots[j], sizeof(kept));
                    std::memcpy(slots[j], slots[j + gap], sizeof(kept));
                    std::memcpy(slots[j + gap], kept, sizeof(kept));
                }
            }
        }
    }
    for (INT i = count; i < kPageListValues; ++i) {
        list[i] = 0;
    }
}

INT FmMergePageList(SettingContext* ctx, const ChapterDialog* dialog, const LONG* list,
                    WCHAR (*slots)[kPageTextChars]) {
    ChapterEntry* entries = FmEnsureChapterList(ctx);
    if (entries == nullptr || list == nullptr || slots == nullptr) {
        return 1;
    }
    const INT limit = FmGetChapterLimit(ctx);
    auto* old = static_cast<ChapterEntry*>(
        StgAllocZeroed((static_cast<SIZE_T>(limit) + 1) * sizeof(ChapterEntry)));
    if (old == nullptr) {
        return 1;
    }
    std::memcpy(old, entries, static_cast<SIZE_T>(limit) * sizeof(ChapterEntry));
    const auto kind = static_cast<LONG>(StgGetItem(ctx, SettingItem::wdmChapterKind));
    const auto tray = static_cast<SHORT>(StgGetItem(ctx, SettingItem::wdmChapterTray));
    const auto print = static_cast<BYTE>(StgGetItem(ctx, SettingItem::wdmChapterPrint));
    INT out = 0;
    INT pos = 0;
    INT i = 0;
    std::optional<TextId> refusal;
    for (;;) {
        const ChapterEntry& o = old[pos];
        const LONG v = i < kPageListLimit ? list[i] : 0;
        if (o.page == 0 && v == 0) {
            break;
        }
        if (out >= limit) {
            refusal = TextId::ChapterTooMany;
            break;
        }
        if (v != 0 && out > 0 && entries[out - 1].page == v) {
            ++i; // a page twice in the request
            continue;
        }
        if (v != 0 && (o.page == 0 || o.page >= v)) {
            refusal = MergeRefusal(ctx, entries, out, old, pos, kind, v, slots[i]);
            if (refusal.has_value()) {
                break;
            }
        }
        if (o.page != 0 && (v == 0 || o.page < v)) {
            entries[out++] = o;
            ++pos;
            continue;
        }
        if (o.page == v) {
            ++pos; // the new value takes the old entry's place
        }
        ChapterEntry e{};
        e.page = static_cast<SHORT>(v);
        e.kind = static_cast<BYTE>(kind);
        if (kind == 0 || kind == kChapterKindRange) {
            e.tray = tray;
            e.print = print;
        }
        if (kind == kChapterKindRange) {
            std::memcpy(e.pageRange, slots[i], sizeof(e.pageRange));
            e.pageRange[kPageTextChars - 1] = 0;
        }
        entries[out++] = e;
        ++i;
    }
    if (!refusal.has_value()) {
        refusal = TrayRefusal(ctx, entries, out);
    }
    if (refusal.has_value()) {
        std::memcpy(entries, old, static_cast<SIZE_T>(limit) * sizeof(ChapterEntry));
        DscFreeMemory(old);
        Refuse(dialog, *refusal);
        return 1;
    }
    DscFreeMemory(old);
    for (INT k = out; k < limit; ++k) {
        entries[k] = ChapterEntry{};
    }
    StgSetItem(ctx, SettingItem::wdmChapterNum, out);
    Select(dialog, out > 0 ? out - 1 : 0);
    return 0;
}

INT FmAddChapterPages(SettingContext* ctx, const ChapterDialog* dialog, const WCHAR* text) {
    if (ctx == nullptr || text == nullptr) {
        return 1;
    }
    auto* buffer = static_cast<WCHAR*>(StgAllocZeroed(kPageListTextChars * sizeof(WCHAR)));
    auto* list = static_cast<LONG*>(StgAllocZeroed(kPageListValues * sizeof(LONG)));
    auto* slots = static_cast<WCHAR(*)[kPageTextChars]>(
        StgAllocZeroed(kPageListValues * kPageTextChars * sizeof(WCHAR)));
    INT result = 1;
    if (buffer != nullptr && list != nullptr && slots != nullptr) {
        size_t n = 0;
        for (; n < kPageListTextChars - 1 && text[n] != 0; ++n) {
            buffer[n] = text[n];
        }
        result = 0;
        if (FmCheckPageListChars(ctx, dialog, buffer) != 0) {
            result = 1;
        } else {
            const INT count = FmParsePageList(ctx, dialog, list, buffer, slots);
            if (count < 0) {
                result = 1;
            } else if (count > 0) {
                FmSortPageList(ctx, list, count, slots);
                result = FmMergePageList(ctx, dialog, list, slots);
            }
        }
    }
    DscFreeMemory(slots);
    DscFreeMemory(list);
    DscFreeMemory(buffer);
    return result;
}

INT FmMergeChapterValue(SettingContext* ctx, LONG page, const WCHAR* range) {
    if (!InPageRange(page)) {
        return 1;
    }
    LONG list[2] = {page, 0};
    WCHAR slots[2][kPageTextChars]{};
    if (range != nullptr) {
        for (INT k = 0; k < kPageTextChars - 1 && range[k] != 0; ++k) {
            slots[0][k] = range[k];
        }
    } else {
        FormatPage(slots[0], page, page);
    }
    return FmMergePageList(ctx, nullptr, list, slots);
}

// --- Deletes ---------------------------------------------------------------------

INT FmDeleteChapterEntry(SettingContext* ctx, const ChapterDialog* dialog, INT sel) {
    ChapterEntry* entries = FmEnsureChapterList(ctx);
    const INT limit = FmGetChapterLimit(ctx);
    if (entries == nullptr || sel < 0 || sel >= limit || sel >= FmGetChapterCount(ctx)) {
        return 1;
    }
    auto* copy = static_cast<ChapterEntry*>(
        StgAllocZeroed(static_cast<SIZE_T>(limit) * sizeof(ChapterEntry)));
    if (copy == nullptr) {
        return 1;
    }
    std::memcpy(copy, entries, static_cast<SIZE_T>(limit) * sizeof(ChapterEntry));
    for (INT j = 0, from = 0; j < limit; ++j, ++from) {
        if (from == sel) {
            ++from;
        }
        entries[j] = from < limit ? copy[from] : ChapterEntry{};
    }
    DscFreeMemory(copy);
    for (INT j = 0; j < limit; ++j) {
        if (entries[j].page == 0) {
            ctx->work->savedChapterCount = FmGetChapterCount(ctx);
            StgSetItem(ctx, SettingItem::wdmChapterNum, j);
            Select(dialog, sel == j && j > 0 ? j - 1 : sel);
            break;
        }
    }
    return 0;
}

INT FmDeleteAllChapterEntries(SettingContext* ctx, const ChapterDialog* dialog) {
    ChapterEntry* entries = FmEnsureChapterList(ctx);
    if (entries == nullptr) {
        return 0;
    }
    const INT limit = FmGetChapterLimit(ctx);
    for (INT j = 0; j < limit; ++j) {
        entries[j] = ChapterEntry{};
    }
    ctx->work->savedChapterCount = FmGetChapterCount(ctx);
    StgSetItem(ctx, SettingItem::wdmChapterNum, 0);
    Select(dialog, 0);
    return 0;
}

INT FmCompareChapterLists(SettingContext* ctx, const ChapterEntry* a, const ChapterEntry* b) {
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    const INT count = std::min<INT>(FmGetChapterCount(ctx), FmGetChapterLimit(ctx));
    for (INT i = 0; i < count; ++i) {
        if (a[i].page != b[i].page || a[i].kind != b[i].kind || a[i].tray != b[i].tray ||
            a[i].print != b[i].print) {
            return 1;
        }
    }
    return 0;
}

// --- Settings ---------------------------------------------------------------------

BOOL FmIsChapterWorkItem(DWORD itemId) {
    return itemId >= 996 && itemId <= 1009 ? TRUE : FALSE;
}

void FmValidateChapterEntries(SettingContext* ctx) {
    ChapterEntry* list = FmEnsureChapterList(ctx);
    if (list == nullptr) {
        return;
    }
    const LONG_PTR keptTray = StgGetItem(ctx, SettingItem::wdmChapterTray);
    const LONG_PTR keptPrint = StgGetItem(ctx, SettingItem::wdmChapterPrint);
    const INT count = std::min<INT>(FmGetChapterCount(ctx), FmGetChapterLimit(ctx));
    if (count == 0) {
        return;
    }
    for (INT i = 0; i < count; ++i) {
        ChapterEntry& e = list[i];
        StgSetItem(ctx, SettingItem::wdmChapterTray, e.tray);
        DscRunItemTransacts(ctx, SettingItem::wdmChapterTray);
        const auto tray = static_cast<SHORT>(StgGetItem(ctx, SettingItem::wdmChapterTray));
        if (tray != e.tray) {
            for (SettingItem item : kFmChapterUseTrayItems) {
                if (static_cast<SHORT>(StgGetItem(ctx, item)) == e.tray) {
                    StgSetItem(ctx, item, tray);
                    break;
                }
            }
            e.tray = tray;
        }
        StgSetItem(ctx, SettingItem::wdmChapterPrint, e.print);
        DscRunItemTransacts(ctx, SettingItem::wdmChapterPrint);
        e.print = static_cast<BYTE>(StgGetItem(ctx, SettingItem::wdmChapterPrint));
    }
    StgSetItem(ctx, SettingItem::wdmChapterTray, keptTray);
    StgSetItem(ctx, SettingItem::wdmChapterPrint, keptPrint);
}

BOOL FmPrepareChapterSettings(SettingContext* ctx) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return FALSE;
    }
    if (ctx->work->chapterPrepared != 0) {
        return TRUE;
    }
    // The limits first, so that the list is read with the printer's own.
    CfgLoadChapterLimits(ctx);
    if (StgGetItem(ctx, SettingItem::wdmChapterTrayMax) > kMaxChapterTrays) {
        StgSetItem(ctx, SettingItem::wdmChapterTrayMax, kMaxChapterTrays);
    }
    const BOOL result = CfgLoadStoredItemClass(ctx->printer, ctx, 3, kStoredReadOwnName);
    FmRaiseModuleEvent(ctx, kFmEventSettingsLoaded, nullptr);
    ctx->work->chapterPrepared = 1;
    return result;
}

void FmPrepareChapterIfOn(SettingContext* ctx) {
    if (StgGetItem(ctx, SettingItem::zdmFuncSelectChapter) != 0) {
        CfgEnsureDeferredSettingsLoaded(ctx);
    }
}
