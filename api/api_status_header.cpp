// Header and footer print and chapter status items: records that grew over
// the interface versions, read and written by their revision.  Chapters
// are added, deleted and read through the window-free feature operations.
#include "api/api_status_fields.h"
#include "api/api_status_handlers.h"
#include "api/api_status_item_records.h"

#include "api/api_devmode.h"
#include "api/api_feature_operations.h"
#include "api/api_library_routines.h"
#include "api/api_session.h"
#include "api/api_support.h"
#include "config/cfg_devmode_merge.h"
#include "config/cfg_stored_items.h"
#include "modules/cover_chapter.h"
#include "settings/item_access.h"
#include "settings/item_ids.h"
#include "settings/page_ids.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// Moves header and footer choices and chapters between a program's record and the driver settings.
// Each setter first settles the record's revision from these tables and refuses bad values, then
// writes settings; the matching verifier reads the settings back and compares, and the getter
// fills a record no further than its revision reaches. Header and footer parts are plain settings,
// handled by loops over one table. Chapters also need a feature operation, which works from the
// settings written just before it, so the order of those steps matters.
constexpr StatusRevisionRow kHeaderFooterRows[] = {{0, 0}, {104, 8}, {108, 10}};
// The row number is the revision. Revision 1 of a chapter record ends at byte 36, exactly where
// lastPage starts, so that field may be touched only from revision 2, whose record is 40 bytes.
constexpr StatusRevisionRow kChapterRows[] = {{0, 0}, {36, 13}, {40, 15}};

constexpr DWORD kOrderCaps = 79; // CapsHeaderFooterOrder

// The three parts of the header and footer: their on/off, position and
// form settings.
using HeaderField = DWORD HeaderFooterStatusRecord::*;
// Member pointers let one loop check, write, compare and read all three parts without naming their
// record fields.
struct HeaderPart {
    DWORD bit;
    SettingItem onSetting;
    SettingItem positionSetting;
    SettingItem formSetting;
    HeaderField position;
    HeaderField form;
};
// Each bit here must match the flags field of the record: flags 0x5 turns the date and the text on
// and the page number off.
constexpr HeaderPart kParts[] = {
    {0x1, SettingItem::zdmHFFuncSelectDate, SettingItem::zdmHFDatePosi, SettingItem::zdmHFDateForm,
     &HeaderFooterStatusRecord::datePosition, &HeaderFooterStatusRecord::dateForm},
    {0x2, SettingItem::zdmHFFuncSelectPage, SettingItem::zdmHFPagePosi, SettingItem::zdmHFPageForm,
     &HeaderFooterStatusRecord::pagePosition, &HeaderFooterStatusRecord::pageForm},
    {0x4, SettingItem::zdmHFFuncSelectString, SettingItem::zdmHFStrPosi, SettingItem::zdmHFStrForm,
     &HeaderFooterStatusRecord::textPosition, &HeaderFooterStatusRecord::textForm},
};
constexpr DWORD kTextBit = 0x4;
constexpr DWORD kOwnText = 2; // text form: the record's own text

// The chapter's page number is kept as text under this id, so it is read and written with the text
// functions and not as a number.
constexpr DWORD kChapterPage = PageId(UiPage::ZPD_IDD_PRESET);
constexpr DWORD kLastChapterPage = 30000;
// Kind 2 is not accepted; adding a chapter of that kind is refused by the default case of the
// checks.
constexpr DWORD kKindSheet = 0, kKindBreak = 1, kKindRange = 3;
constexpr INT kRangeVersion = 15;
constexpr INT kConstrained = 4;

// A missing margin node does not refuse a header or footer.
bool MarginHidden(SettingContext* ctx) {
    return ApiGetMarginSwitch(ctx) == ApiMarginSwitch::kHidden;
}

// The chapter module reads the stored chapter settings and limits again.
void ReloadChapters(SettingContext* ctx) {
    // The clear must come first; in the other order the function would end with the chapter
    // settings dropped.
    FmClearDeferredChapterSettings(ctx);
    CfgEnsureDeferredSettingsLoaded(ctx);
}

// An empty text or one without leading digits gives 0, which can never equal a page that passed
// InPages.
DWORD PageOfText(SettingContext* ctx) {
    char text[16] = {};
    ApiGetSettingAnsi(ctx, kChapterPage, text, sizeof text);
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}

bool InPages(DWORD page) {
    return page >= 1 && page <= kLastChapterPage;
}

// Answers 1 when the chapter may be added and -1 when not. It is not a pure check, because a sheet
// chapter's tray is written to the settings on the way.
INT AddChapterChecks(SettingContext* ctx, const ChapterStatusRecord* r, DWORD revision) {
    if (!InPages(r->page)) {
        return -1;
    }
    switch (r->kind) {
    case kKindSheet: {
        if (!ApiStatusValueAllowed(ctx, SettingItem::wdmChapterTray, r->tray) || r->print > 2) {
            return -1;
        }
        // A sheet chapter can be printed duplex only while the document's own duplex setting is
        // on.
        if (r->print == 2 && ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectDuplex) == 0) {
            ApiSetSessionError(ctx, kStatusErrExcluded);
            return -1;
        }
        // The tray goes in before the print value is checked, so that the check sees the two
        // together. Only the constrained answer refuses here.
        ApiWriteStatusSetting(ctx, SettingItem::wdmChapterTray, r->tray);
        if (ApiCheckItemValue(StgFindItem(ctx, SettingItem::wdmChapterPrint),
                              SettingItem::wdmChapterPrint, r->print, ctx) == kConstrained) {
            ApiSetSessionError(ctx, kStatusErrExcluded);
            return -1;
        }
        return 1;
    }
    case kKindBreak:
        return 1;
    case kKindRange:
        if (ApiGetVersion() < kRangeVersion ||
            !ApiStatusValueAllowed(ctx, SettingItem::wdmChapterTray, r->tray)) {
            return -1;
        }
        // A revision 1 record has no last page, so it is not looked at. Page 5 with last page 5
        // passes as a range of one page; last page 4 is refused.
        if (revision >= 2 && (!InPages(r->lastPage) || r->lastPage < r->page)) {
            return -1;
        }
        return 1;
    default:
        return -1;
    }
}

} // namespace

// --- Header and footer print (47) ----------------------------------------------------------
INT ApiStatusHeaderFooterSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    auto* r = static_cast<HeaderFooterStatusRecord*>(record);
    const DWORD revision =
        ApiRecordRevision(kHeaderFooterRows, std::size(kHeaderFooterRows), r->revision);
    if (!ApiSetterRevisionKnown(kHeaderFooterRows, std::size(kHeaderFooterRows), r->revision) ||
        MarginHidden(ctx)) {
        return -1;
    }
    // Drops unknown bits in the caller's own record, so flags 0xD comes back as 0x5.
    r->flags &= 0x7;
    char text[kHeaderFooterTextChars] = {};
    // This loop only checks. Writing waits until the text, font and order have passed too, so a
    // bad third part does not leave the first two already stored.
    for (const HeaderPart& part : kParts) {
        if ((r->flags & part.bit) == 0) {
            continue;
        }
        if (!ApiStatusValueAllowed(ctx, part.positionSetting, r->*part.position) ||
            !ApiStatusValueAllowed(ctx, part.formSetting, r->*part.form)) {
            return -1;
        }
    }
    if ((r->flags & kTextBit) != 0 && r->textForm == kOwnText &&
        (!ApiReadStatusText(r->text, kHeaderFooterTextChars, text) || text[0] == 0)) {
        return -1;
    }
    char font[kHeaderFooterFontChars] = {};
    bool order = false;
    // Font, size and order matter only when some part is on; a record that turns everything off
    // may leave them empty.
    if (r->flags != 0) {
        if (!ApiReadStatusText(r->fontName, kHeaderFooterFontChars, font) || font[0] == 0) {
            return -1;
        }
        if (!ApiIsFontInstalled(ctx, font)) {
            ApiSetSessionError(ctx, kStatusErrFontMissing);
            return -1;
        }
        if (!ApiStatusValueAllowed(ctx, SettingItem::zdmHFFontPoint, r->fontPoint)) {
            return -1;
        }
        // Order starts at byte 104, just past the end of a revision 1 record. The result is kept
        // so that the write below follows the same condition as the check.
        order = revision >= 2 && ApiIsSessionCapsOffered(ctx, kOrderCaps);
        if (order && !ApiStatusValueAllowed(ctx, SettingItem::zdmHFFuncSelectOrder, r->order)) {
            return -1;
        }
    }
    // A part that is off has only its switch cleared; its stored position and form stay as they
    // were.
    for (const HeaderPart& part : kParts) {
        const bool on = (r->flags & part.bit) != 0;
        ApiWriteStatusSetting(ctx, part.onSetting, on ? 1 : 0);
        if (on) {
            ApiWriteStatusSetting(ctx, part.positionSetting, r->*part.position);
            ApiWriteStatusSetting(ctx, part.formSetting, r->*part.form);
        }
    }
    if ((r->flags & kTextBit) != 0 && r->textForm == kOwnText) {
        ApiSetSettingAnsi(ctx, ItemId(SettingItem::zdmHFString), text);
    }
    if (r->flags == 0) {
        return 1;
    }
    ApiSetMarginSwitchOn(ctx);
    ApiSetSettingAnsi(ctx, ItemId(SettingItem::zdmHFFontName), font);
    ApiWriteStatusSetting(ctx, SettingItem::zdmHFFontPoint, r->fontPoint);
    if (order) {
        ApiWriteStatusSetting(ctx, SettingItem::zdmHFFuncSelectOrder, r->order);
    }
    return 1;
}

// Answers -1 at the first difference. Flags are tested bit by bit, so stray bits outside the three
// parts do not count as one.
INT ApiStatusHeaderFooterVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const HeaderFooterStatusRecord*>(record);
    const DWORD revision =
        ApiRecordRevision(kHeaderFooterRows, std::size(kHeaderFooterRows), r->revision);
    for (const HeaderPart& part : kParts) {
        const bool on = (r->flags & part.bit) != 0;
        if ((ApiReadStatusSetting(ctx, part.onSetting) != 0) != on) {
            return -1;
        }
        if (on && (ApiReadStatusSetting(ctx, part.positionSetting) != r->*part.position ||
                   ApiReadStatusSetting(ctx, part.formSetting) != r->*part.form)) {
            return -1;
        }
    }
    if ((r->flags & kTextBit) != 0 && r->textForm == kOwnText) {
        char text[kHeaderFooterTextChars];
        if (!ApiReadStatusText(r->text, kHeaderFooterTextChars, text) ||
            !ApiAnsiSettingEquals(ctx, ItemId(SettingItem::zdmHFString), text)) {
            return -1;
        }
    }
    if ((r->flags & 0x7) == 0) {
        return 1;
    }
    char font[kHeaderFooterFontChars];
    if (!ApiReadStatusText(r->fontName, kHeaderFooterFontChars, font) ||
        !ApiAnsiSettingEquals(ctx, ItemId(SettingItem::zdmHFFontName), font) ||
        ApiReadStatusSetting(ctx, SettingItem::zdmHFFontPoint) != r->fontPoint) {
        return -1;
    }
    // Uses the setter's condition for the order, so a value the setter left alone is not compared.
    if (revision >= 2 && ApiIsSessionCapsOffered(ctx, kOrderCaps) &&
        ApiReadStatusSetting(ctx, SettingItem::zdmHFFuncSelectOrder) != r->order) {
        return -1;
    }
    return 1;
}

INT ApiStatusHeaderFooterGet(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    const DWORD effective =
        ApiRecordRevision(kHeaderFooterRows, std::size(kHeaderFooterRows), revision);
    const INT size =
        ApiGetterRevisionSize(ctx, kHeaderFooterRows, std::size(kHeaderFooterRows), revision);
    auto* r = static_cast<HeaderFooterStatusRecord*>(record);
    // A refused revision and a null record both end here, before any setting is read or any field
    // written.
    if (size < 0 || r == nullptr) {
        return size;
    }
    r->flags = 0;
    for (const HeaderPart& part : kParts) {
        if (ApiReadStatusSetting(ctx, part.onSetting) != 0) {
            r->flags |= part.bit;
        }
        // Position and form are reported even for a part that is off, so flags must be consulted
        // to know which ones apply.
        r->*part.position = ApiReadStatusSetting(ctx, part.positionSetting);
        r->*part.form = ApiReadStatusSetting(ctx, part.formSetting);
    }
    ApiGetSettingAnsi(ctx, ItemId(SettingItem::zdmHFString), r->text, kHeaderFooterTextChars);
    ApiGetSettingAnsi(ctx, ItemId(SettingItem::zdmHFFontName), r->fontName, kHeaderFooterFontChars);
    r->fontPoint = ApiReadStatusSetting(ctx, SettingItem::zdmHFFontPoint);
    // Writing order into a 104-byte revision 1 buffer would run past its end. A device that does
    // not offer the order reports 0.
    if (effective >= 2) {
        r->order = ApiIsSessionCapsOffered(ctx, kOrderCaps)
                       ? ApiReadStatusSetting(ctx, SettingItem::zdmHFFuncSelectOrder)
                       : 0;
    }
    return size;
}

// --- Chapters (67) ----------------------------------------------------------------------------
INT ApiStatusChapterSet(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    // The flow is: reload and count, handle the switch-only request, check the operation, store
    // the switch, then run the feature operation that changes the chapter list.
    const auto* r = static_cast<const ChapterStatusRecord*>(record);
    const DWORD revision = ApiRecordRevision(kChapterRows, std::size(kChapterRows), r->revision);
    if (!ApiSetterRevisionKnown(kChapterRows, std::size(kChapterRows), r->revision) ||
        r->enabled > 1) {
        return -1;
    }
    // Must precede the count, which later bounds the index and tells whether the last chapter is
    // being deleted.
    ReloadChapters(ctx);
    const DWORD count = ApiReadStatusSetting(ctx, SettingItem::wdmChapterNum);
    if (r->operation == 0) {
        // Chapters cannot be switched on while there are none: enabled 1 with count 0 stores 0,
        // with count 3 it stores 1.
        ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectChapter,
                              r->enabled == 1 && count == 0 ? 0 : r->enabled);
        return 1;
    }
    // The checks below run with chapters switched on; once they pass, the value the record asks
    // for replaces this one.
    ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectChapter, 1);
    switch (r->operation) {
    case 1:
        if (AddChapterChecks(ctx, r, revision) != 1) {
            return -1;
        }
        break;
    case 2:
        // With no chapters the count is 0, so every index is refused.
        if (r->index < 1 || r->index > count) {
            return -1;
        }
        break;
    case 3:
        break;
    default:
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectChapter, r->enabled);
    ApiFeatureArgs args{};
    if (r->operation == 1) {
        char page[16];
        std::snprintf(page, sizeof page, "%lu", static_cast<unsigned long>(r->page));
        // Kind, tray and print are not put into args, so they have to be in the settings before
        // the operation runs. A break chapter writes neither tray nor print.
        ApiWriteStatusSetting(ctx, SettingItem::wdmChapterKind, r->kind);
        ApiSetSettingAnsi(ctx, kChapterPage, page);
        if (r->kind == kKindSheet) {
            ApiWriteStatusSetting(ctx, SettingItem::wdmChapterTray, r->tray);
            ApiWriteStatusSetting(ctx, SettingItem::wdmChapterPrint, r->print);
        } else if (r->kind == kKindRange) {
            ApiWriteStatusSetting(ctx, SettingItem::wdmChapterTray, r->tray);
        }
        args.firstPage = static_cast<LONG>(r->page);
        // Anything but a revision 2 page range passes 0 as last page.
        args.lastPage = r->kind == kKindRange && revision >= 2 ? static_cast<LONG>(r->lastPage) : 0;
        if (ApiRunFeatureOperation(ctx, kApiOpAddChapter, &args) != 1 || args.answer != 0) {
            ApiSetSessionError(ctx, kStatusErrExcluded);
            return -1;
        }
        return 1;
    }
    if (r->operation == 2) {
        // Records count chapters from 1 and the operation from 0, so index 3 becomes 2.
        args.index = static_cast<LONG>(r->index - 1);
        if (ApiRunFeatureOperation(ctx, kApiOpDeleteChapter, &args) != 1 || args.answer != 0) {
            ApiSetSessionError(ctx, kStatusErrInternal);
            return -1;
        }
        // The count was read before the deletion, so 1 means that the list is now empty and the
        // switch must go off.
        if (count == 1) {
            ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectChapter, 0);
        }
        return 1;
    }
    if (ApiRunFeatureOperation(ctx, kApiOpDeleteAllChapters, &args) != 1 || args.answer != 0) {
        ApiSetSessionError(ctx, kStatusErrInternal);
        return -1;
    }
    ApiWriteStatusSetting(ctx, SettingItem::zdmFuncSelectChapter, 0);
    return 1;
}

INT ApiStatusChapterVerify(SettingContext* ctx, DWORD, void* record, BYTE*, DWORD) {
    const auto* r = static_cast<const ChapterStatusRecord*>(record);
    const DWORD count = ApiReadStatusSetting(ctx, SettingItem::wdmChapterNum);
    const DWORD on = ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectChapter);
    switch (r->operation) {
    case 0:
        // Mirrors the setter: without chapters the switch is expected to be 0 even if the record
        // asked for 1.
        return on == (count != 0 ? r->enabled : 0) ? 1 : -1;
    case 1:
        // An added chapter is recognised by the kind and page still held in the settings, and by a
        // list that is not empty.
        if (count == 0 || on != r->enabled ||
            ApiReadStatusSetting(ctx, SettingItem::wdmChapterKind) != r->kind ||
            PageOfText(ctx) != r->page) {
            return -1;
        }
        if (r->kind == kKindSheet &&
            (ApiReadStatusSetting(ctx, SettingItem::wdmChapterTray) != r->tray ||
             ApiReadStatusSetting(ctx, SettingItem::wdmChapterPrint) != r->print)) {
            return -1;
        }
        if (r->kind == kKindRange &&
            ApiReadStatusSetting(ctx, SettingItem::wdmChapterTray) != r->tray) {
            return -1;
        }
        return 1;
    case 2:
        // After one deletion the switch may have either value while chapters remain, but must be
        // off once none do.
        return count != 0 || on == 0 ? 1 : -1;
    case 3:
        return count == 0 && on == 0 ? 1 : -1;
    default:
        return 1;
    }
}

INT ApiStatusChapterGet(SettingContext* ctx, DWORD, void* record, DWORD revision) {
    const DWORD effective = ApiRecordRevision(kChapterRows, std::size(kChapterRows), revision);
    const INT size = ApiGetterRevisionSize(ctx, kChapterRows, std::size(kChapterRows), revision);
    auto* r = static_cast<ChapterStatusRecord*>(record);
    if (size < 0 || r == nullptr) {
        return size;
    }
    ReloadChapters(ctx);
    const DWORD count = ApiReadStatusSetting(ctx, SettingItem::wdmChapterNum);
    // Index is the caller's input. Index 0 passes and skips the chapter read below; index 4 with
    // three chapters is refused.
    if (r->index > count) {
        ApiSetSessionError(ctx, kStatusErrRefused);
        return -1;
    }
    StgNotifySettingsLoaded(ctx);
    CfgWriteStoredItems(ctx->printer, ctx, 3, 2);
    r->enabled = ApiReadStatusSetting(ctx, SettingItem::zdmFuncSelectChapter);
    r->count = count;
    if (r->index != 0) {
        ApiFeatureArgs args{};
        args.index = static_cast<LONG>(r->index - 1);
        ApiRunFeatureOperation(ctx, kApiOpReadChapter, &args);
        r->page = static_cast<DWORD>(args.page);
        r->kind = static_cast<DWORD>(args.kind);
        r->tray = static_cast<DWORD>(args.tray);
        r->print = static_cast<DWORD>(args.print);
        if (effective >= 2) {
            // The last page is meaningful for a range only; the other kinds report 0, and a
            // revision 1 record is left untouched here.
            r->lastPage = args.kind == kKindRange ? static_cast<DWORD>(args.last) : 0;
        }
    }
    return size;
}
