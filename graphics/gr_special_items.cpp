// Special item commands: texts the driver computes for the job and page
// command lists.
#include "graphics/gr_special_items.h"

#include "config/cfg_paths.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_setup_values.h"
#include "description/node_queries.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/neighbour_services.h"
#include "uicommon/ui_strings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

const GrEscapeStringRecord kGrEscapeStrings[4] = {
    {731, 15000, {}}, // IDS_HF_PAGE_FORM_ALPHABET
    {733, 15001, {}}, // IDS_HF_PAGE_FORM_ALPHABETDOT
    {735, 15002, {}}, // IDS_HF_PAGE_FORM_CHAR
    {0, 0, {}},
};

namespace {

// A chapter sheet's print (ChapterEntry::print): printed on the sides the
// document is printed on, printed on both sides.
constexpr BYTE kChapterPrinted = 1;
constexpr BYTE kChapterPrintBothSides = 2;
constexpr std::size_t kPathBytes = 262;
constexpr INT kPathChars = 260;

GrChapterEntryReader chapterReader = nullptr;

const ChapterEntry* ChapterAt(SettingContext* ctx, INT index) {
    return chapterReader != nullptr ? chapterReader(ctx, index) : FmGetChapterEntry(ctx, index);
}

// A path of the machine between the node's prefix and suffix.
void AppendPath(const WCHAR* path, DscNodeView node, GrTextCursor& cursor) {
    char text[kPathBytes];
    GrCopyWideText(text, kPathChars + 1, path);
    if (text[0] != 0) {
        GrAppendCommandText(node, text, cursor);
    }
}

// "LogFileName" of printer data, read once per packet (with a snapshot).
const WCHAR* LogFileName(SettingContext* ctx, GrTextCursor& cursor) {
    static thread_local GrCommandTextSnapshot scratch;
    GrCommandTextSnapshot* s = cursor.snapshot;
    if (s == nullptr) {
        s = &scratch;
        s->logNameTaken = FALSE;
    }
    if (!s->logNameTaken) {
        std::memset(s->logFileName, 0, sizeof s->logFileName);
        if (ctx == nullptr ||
            !CfgReadLogFileName(ctx->printer, s->logFileName, sizeof s->logFileName)) {
            s->logFileName[0] = 0;
        }
        s->logNameTaken = TRUE;
    }
    return s->logFileName;
}

// Decimal number at the start of a text: leading blanks, one sign, digits
// up to the first other character; no digits give 0.
LONG LeadingNumber(const WCHAR* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    LONGLONG value = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > 0x7FFFFFFF) {
            value = 0x7FFFFFFF;
        }
    }
    return static_cast<LONG>(negative ? -value : value);
}

void SetLineNumber(const char* base, LONG index, LONG value, GrTextCursor& cursor) {
    char key[32];
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    GrAppendSetLine(GrFormatNumberedKey(key, base, index), text, cursor);
}

void SetLineText(const char* base, LONG index, const char* value, GrTextCursor& cursor) {
    char key[32];
    GrAppendSetLine(GrFormatNumberedKey(key, base, index), value, cursor);
}

} // namespace

void GrSetChapterEntryReader(GrChapterEntryReader reader) {
    chapterReader = reader;
}

// ---------------------------------------------------------------------------
// Text helpers

char* GrCopyWideText(char* out, std::size_t size, const WCHAR* text) {
    return GrCopySafeWideText(out, size, text);
}

char* GrCopyQuotedWideText(char* out, std::size_t size, const WCHAR* text) {
    if (out == nullptr || size == 0) {
        return out;
    }
    std::memset(out, 0, size);
    if (text == nullptr || text[0] == 0 || size < 4) {
        return out;
    }
    out[0] = '"';
    GrCopySafeWideText(out + 1, size - 2, text);
    std::size_t length = std::strlen(out);
    out[length] = '"';
    out[length + 1] = 0;
    return out;
}

char* GrFormatNumberedKey(char* out, const char* base, LONG number) {
    std::snprintf(out, 32, "%s%d", base, static_cast<int>(number));
    return out;
}

void GrFormatDateTime(const ENG_TIME_FIELDS& time, BOOL date, char* out) {
    if (date) {
        std::snprintf(out, 24, "\"%04u/%02u/%02u\"", time.usYear % 10000u, time.usMonth % 100u,
                      time.usDay % 100u);
    } else {
        std::snprintf(out, 24, "\"%02u:%02u:%02u\"", time.usHour % 100u, time.usMinute % 100u,
                      time.usSecond % 100u);
    }
}

BOOL GrIsItemValueInSet(SettingContext* ctx, SettingItem item, const LONG* values, DWORD count) {
    const LONG_PTR value = StgGetItem(ctx, item);
    for (DWORD i = 0; i < count; ++i) {
        if (value == values[i]) {
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Kinds

void GrFormatDateLine(SettingContext*, DscNodeView node, GrTextCursor& cursor) {
    const ENG_TIME_FIELDS& time = GrSnapshotTime(cursor);
    char text[24];
    GrFormatDateTime(time, TRUE, text);
    GrAppendSetLine("DATE", text, cursor);
    GrFormatDateTime(time, FALSE, text);
    GrAppendCommandText(node, text, cursor);
}

namespace {

// A name in double quotes, made safe, into text; false when it is empty.
bool QuotedName(const WCHAR* name, std::unique_ptr<char[]>& text) {
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    std::size_t chars = 0;
    while (name[chars] != 0 && chars < 1024) {
        ++chars;
    }
    text.reset(new (std::nothrow) char[2 * chars + 4]);
    if (!text) {
        return false;
    }
    GrCopyQuotedWideText(text.get(), 2 * chars + 4, name);
    return true;
}

} // namespace

void GrFormatDriverNameLine(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor) {
    std::unique_ptr<char[]> text;
    if (QuotedName(CfgGetDriverName(ctx), text)) {
        GrAppendSetLine("ZELPDRIVERNAME", text.get(), cursor);
    }
    if (QuotedName(CfgGetPrinterName(ctx), text)) {
        GrAppendCommandText(node, text.get(), cursor);
    }
}

void GrFormatResolutionScaledValue(SettingContext* ctx, DWORD kind, LONG_PTR option,
                                   DscNodeView node, GrTextCursor& cursor) {
    NumericRecord numeric{};
    if (!node.numericRecord(&numeric)) {
        return;
    }
    const auto multiplier = static_cast<WORD>(numeric.multiplier);
    const DWORD divisor = static_cast<DWORD>(static_cast<WORD>(numeric.divisor)) * 1200u;
    if (divisor == 0) {
        return; // a NumericValue without its divisor: nothing to scale by
    }
    const auto resolution = static_cast<DWORD>(StgGetItem(ctx, SettingItem::zdmDstResolutionW));
    // Signed: a margin of the other direction stays negative.
    auto scaled = static_cast<LONG>(static_cast<DWORD>(static_cast<ULONGLONG>(
        static_cast<LONGLONG>(option) * multiplier * static_cast<LONGLONG>(resolution) /
        static_cast<LONGLONG>(divisor))));
    static constexpr LONG kShiftX[] = {2, 4};
    static constexpr LONG kShiftY[] = {3, 4};
    if ((kind == kGrSpecialShiftX &&
         GrIsItemValueInSet(ctx, SettingItem::zdmShiftDir, kShiftX, 2)) ||
        (kind == kGrSpecialShiftY &&
         GrIsItemValueInSet(ctx, SettingItem::zdmShiftDir, kShiftY, 2))) {
        scaled = static_cast<LONG>(0u - static_cast<DWORD>(scaled));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(scaled));
    GrAppendCommandText(node, text, cursor);
}

void GrFormatDriverIniPath(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor) {
    AppendPath(CfgGetDriverIniPath(ctx), node, cursor);
}

void GrFormatLogFileName(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor) {
    AppendPath(LogFileName(ctx, cursor), node, cursor);
}

void GrFormatDriverFileName(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor) {
    char text[kPathBytes];
    GrCopyWideText(text, kPathChars + 1, LogFileName(ctx, cursor));
    const std::size_t length = std::strlen(text);
    if (length > 3) {
        std::memcpy(text + length - 3, "DLL", 3);
    }
    if (text[0] != 0) {
        GrAppendCommandText(node, text, cursor);
    }
}

void GrFormatDriverDirectory(SettingContext* ctx, DscNodeView node, GrTextCursor& cursor) {
    AppendPath(CfgGetDriverDirectory(ctx), node, cursor);
}

void GrFormatEscapeStringValue(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                               GrTextCursor& cursor) {
    DscOptionView chosen = GrFindCommandOption(node, option);
    if (!chosen || chosen.command() == nullptr) {
        return;
    }
    const GrEscapeStringRecord* entry = kGrEscapeStrings;
    while (entry->key != 0 && entry->key != chosen.value()) {
        ++entry;
    }
    if (entry->key == 0) {
        GrAppendCommandText(node, chosen.command(), cursor);
        return;
    }
    // The string is loaded afresh for every use (the table that the
    // interface library hands over is never read here).
    WCHAR wide[kPathChars + 1] = {};
    UiLoadString(ctx, TextIdFromNumber(entry->stringId), wide, kPathChars, FALSE);
    wide[kPathChars] = 0;
    char text[kPathBytes];
    GrCopyWideText(text, kPathChars + 1, wide);
    GrAppendCommandText(node, text, cursor);
}

const char* GrGetChapterTrayCommand(SettingContext* ctx, LONG tray) {
    const ItemNode* raw = DscFindItemNode(ctx, ItemId(SettingItem::wdmChapterTray));
    DscNodeView node{reinterpret_cast<const BYTE*>(raw)};
    if (!node) {
        return nullptr;
    }
    const WORD type = node.type() & static_cast<WORD>(~kDscTypeFlagBits);
    if ((type & 0xFF) == kDscTypePickOne) {
        const ItemRecord* record = StgFindItem(ctx, SettingItem::wdmChapterTray);
        for (DscOptionView o = node.options(); o; o = o.next()) {
            if (StgOptionToRaw(ctx, record, static_cast<LONG_PTR>(o.value())) == tray) {
                return o.command();
            }
        }
        return nullptr;
    }
    if (type == kDscTypeBoolean) {
        DscBooleanView b = node.booleanRecord();
        return b ? (tray != 0 ? b.onText() : b.offText()) : nullptr;
    }
    return nullptr;
}

void GrFormatChapterLines(SettingContext* ctx, LONG_PTR option, DscNodeView node,
                          GrTextCursor& cursor) {
    DscBooleanView onOff = node.booleanRecord();
    if (!onOff) {
        return;
    }
    const char* text = option != 0 ? onOff.onText() : onOff.offText();
    if (text != nullptr) {
        GrAppendCommandText(node, text, cursor);
    }
    const auto n = static_cast<LONG>(StgGetItem(ctx, SettingItem::wdmChapterNum));
    auto m = static_cast<LONG>(StgGetItem(ctx, SettingItem::wdmChapterTrayMax));
    if (option == 0 || n <= 0 || m <= 0) {
        return;
    }
    struct Chapter {
        LONG tray;
        BYTE print;
        BYTE kind;
        WCHAR range[17];
    };
    std::unique_ptr<Chapter[]> chapters(new (std::nothrow) Chapter[n]());
    std::unique_ptr<LONG[]> trays(new (std::nothrow) LONG[m]());
    std::unique_ptr<BYTE[]> trayPrint(new (std::nothrow) BYTE[m]());
    if (!chapters || !trays || !trayPrint) {
        return;
    }
    LONG found = 0;
    LONG count = 0;
    for (; count < n; ++count) {
        const ChapterEntry* e = ChapterAt(ctx, count);
        if (e == nullptr) {
            break;
        }
        Chapter& c = chapters[count];
        c.tray = static_cast<SHORT>(e->tray);
        c.print = e->print;
        c.kind = e->kind;
        std::memcpy(c.range, e->pageRange, sizeof e->pageRange);
        if (c.kind != 0 && c.kind != 3) {
            continue;
        }
        LONG j = 0;
        while (j < found && trays[j] != c.tray) {
            ++j;
        }
        if (j < found) {
            if (c.print != 0) {
                trayPrint[j] = c.print;
            }
        } else if (found < m) { // a plan never holds more trays than the arrays
            trays[found] = c.tray;
            trayPrint[found] = c.print;
            ++found;
        }
    }
    if (found < m) {
        m = found;
    }
    const bool duplex = StgGetItem(ctx, SettingItem::zdmFuncSelectDuplex) != 0;
    for (LONG j = 0; j < m; ++j) {
        const char* command = GrGetChapterTrayCommand(ctx, trays[j]);
        if (command != nullptr) {
            SetLineText("CHAPTERPRINTTRAY", j + 1, command, cursor);
        }
        // A tray's chapter sheets print on both sides when they are printed
        // on both sides, or printed in a two-sided document.
        const bool twoSided =
            trayPrint[j] == kChapterPrintBothSides || (duplex && trayPrint[j] == kChapterPrinted);
        SetLineText("CHAPTERPRINTDUPLEX", j + 1, twoSided ? "ON" : "OFF", cursor);
    }
    auto trayKey = [&](const Chapter& c, LONG i) {
        LONG k = 0;
        while (k < m && trays[k] != c.tray) {
            ++k;
        }
        char value[32];
        SetLineText("CHAPTERPAGETRAY", i, GrFormatNumberedKey(value, "CHAPTERPRINTTRAY", k + 1),
                    cursor);
    };
    for (LONG i = 0; i < count; ++i) {
        const Chapter& c = chapters[i];
        if (c.kind != 3) {
            const ChapterEntry* e = ChapterAt(ctx, i);
            if (e == nullptr) {
                return;
            }
            SetLineNumber("CHAPTERPAGENUMBER", i + 1, static_cast<SHORT>(e->page), cursor);
        }
        if (c.kind == 3) {
            std::size_t length = 0;
            while (length < 16 && c.range[length] != 0) {
                ++length;
            }
            std::size_t dash = 0;
            while (dash < length && c.range[dash] != u'-') {
                ++dash;
            }
            const LONG start = LeadingNumber(c.range, dash);
            const LONG end =
                dash < length ? LeadingNumber(c.range + dash + 1, length - dash - 1) : start;
            SetLineNumber("CHAPTERPAGESTART", i + 1, start, cursor);
            SetLineNumber("CHAPTERPAGEEND", i + 1, end, cursor);
            trayKey(c, i + 1);
        } else if (c.kind == 0) {
            SetLineText("CHAPTERPAGE", i + 1, c.print == 1 || c.print == 2 ? "COPY" : "BLANK",
                        cursor);
            trayKey(c, i + 1);
        } else {
            SetLineText("CHAPTERPAGE", i + 1, "BREAK", cursor);
        }
    }
}

LONG GrFormatSpecialItem(SettingContext* ctx, const ItemRecord* record, LONG_PTR option,
                         DscNodeView node, GrTextCursor& cursor) {
    const DWORD kind = record != nullptr ? static_cast<DWORD>(record->jobCommandKind) : 0;
    switch (kind) {
    case kGrSpecialDateTime:
        GrFormatDateLine(ctx, node, cursor);
        return 1;
    case kGrSpecialScaledMargin:
    case kGrSpecialShiftX:
    case kGrSpecialShiftY:
        GrFormatResolutionScaledValue(ctx, kind, option, node, cursor);
        return 1;
    case kGrSpecialNames:
        GrFormatDriverNameLine(ctx, node, cursor);
        return 1;
    case kGrSpecialIniPath:
        GrFormatDriverIniPath(ctx, node, cursor);
        return 1;
    case kGrSpecialLogFileName:
        GrFormatLogFileName(ctx, node, cursor);
        return 1;
    case kGrSpecialDriverFileName:
        GrFormatDriverFileName(ctx, node, cursor);
        return 1;
    case kGrSpecialChapters:
        GrFormatChapterLines(ctx, option, node, cursor);
        return 1;
    case kGrSpecialDriverDirectory:
        GrFormatDriverDirectory(ctx, node, cursor);
        return 1;
    case kGrSpecialPageForm:
        GrFormatEscapeStringValue(ctx, option, node, cursor);
        return 1;
    default:
        return 0;
    }
}
