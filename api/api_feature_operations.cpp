// The feature operations of the settings interface: the colour-matching
// profiles and the chapter list without any window.
#include "api/api_feature_operations.h"

#include "api/api_caps.h"
#include "api/api_session.h"
#include "modules/color_profile.h"
#include "platform/kernel/text.h"

#include <cstdio>

namespace {

// The page text of a chapter: "first-last", or "first" for one page.
constexpr INT kPageTextBytes = 24;

// Copies at most chars - 1 characters and then ends the text, so a long name is cut, not overrun.
// A null source gives an empty text, and a null target or a size below 1 leaves everything
// untouched.
void CopyName(const WCHAR* from, WCHAR* to, INT chars) {
    if (to == nullptr || chars <= 0) {
        return;
    }
    INT i = 0;
    for (; from != nullptr && from[i] != 0 && i < chars - 1; ++i) {
        to[i] = from[i];
    }
    to[i] = 0;
}

// Reads the number after the last dash, or the whole text when it has none: "3-7" gives 7 and "12"
// gives 12. An empty text means a single page, so the first page is also the last.
LONG LastPageOf(const WCHAR* range, LONG first) {
    if (range[0] == 0) {
        return first;
    }
    const WCHAR* digits = range;
    for (const WCHAR* p = range; *p != 0; ++p) {
        if (*p == u'-') {
            digits = p + 1;
        }
    }
    LONG value = 0;
    // The bound is tested before each digit is added, so the value stops at seven digits, 9999999
    // at the most, and cannot overflow a LONG.
    for (; *digits >= u'0' && *digits <= u'9' && value < 1000000; ++digits) {
        value = value * 10 + (*digits - u'0');
    }
    return value;
}

} // namespace

// The return value tells only that the operation ran. What the list routine itself answered is in
// args->answer, so a caller has to look at both.
INT ApiRunFeatureOperation(SettingContext* ctx, INT operation, ApiFeatureArgs* args) {
    if (ctx == nullptr || ctx->work == nullptr || args == nullptr) {
        return 0;
    }
    switch (operation) {
    case kApiOpProfileCount:
        args->answer = FmGetCmmCount(ctx);
        return 1;
    case kApiOpSelectProfile:
        FmLoadCmmEntryToItems(ctx, args->index);
        // The profile's name: the working copy the name edit shows.
        CopyName(ctx->work->cmmEntryName, args->text, args->textChars);
        return 1;
    case kApiOpAddChapter: {
        char text[kPageTextBytes];
        // A range is written only when lastPage is set and differs: pages 3 and 7 give "3-7". Two
        // numbers of 11 characters, the dash and the terminator just fill the 24 bytes.
        if (args->lastPage != 0 && args->lastPage != args->firstPage) {
            std::snprintf(text, sizeof text, "%ld-%ld", static_cast<long>(args->firstPage),
                          static_cast<long>(args->lastPage));
        } else {
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(args->firstPage));
        }
        WCHAR range[kPageTextBytes] = {};
        for (INT i = 0; text[i] != 0; ++i) {
            range[i] = static_cast<WCHAR>(text[i]);
        }
        const bool single = args->lastPage == 0 || args->lastPage == args->firstPage;
        // A single page is passed as a null range, so the routine gets a range text only when
        // there are two different pages.
        args->answer = FmMergeChapterValue(ctx, args->firstPage, single ? nullptr : range);
        return 1;
    }
    case kApiOpDeleteChapter:
        // The session state may be absent; the deletion goes ahead without it.
        if (ApiState* state = ApiGetSessionState(ctx); state != nullptr) {
            state->chapterIndex = static_cast<DWORD>(args->index);
        }
        args->answer = FmDeleteChapterEntry(ctx, nullptr, args->index);
        return 1;
    case kApiOpDeleteAllChapters:
        args->answer = FmDeleteAllChapterEntries(ctx, nullptr);
        return 1;
    case kApiOpReadChapter: {
        const INT n = args->index;
        args->page = FmReadChapterKeyInt(ctx, n, kChapterKeyPage, nullptr);
        args->kind = FmReadChapterKeyInt(ctx, n, kChapterKeyKind, nullptr);
        args->tray = FmReadChapterKeyInt(ctx, n, kChapterKeyTray, nullptr);
        args->print = FmReadChapterKeyInt(ctx, n, kChapterKeyPrint, nullptr);
        // The page stands as the last page unless the kind is 3, the one kind whose range text is
        // read. Page 4 with the range "4-9" then gives 9.
        args->last = args->page;
        if (args->kind == 3) {
            WCHAR range[kPageTextChars] = {};
            FmReadChapterKeyText(ctx, n, kChapterKeyRange, nullptr, range);
            args->last = LastPageOf(range, args->page);
        }
        return 1;
    }
    case kApiOpCompareChapters:
        args->answer = FmCompareChapterLists(ctx, args->a, args->b);
        return 1;
    default:
        return 0;
    }
}

// A null context and a negative answer both come out as 0, so the result can be used as a loop
// bound.
INT ApiGetProfileCount(SettingContext* ctx) {
    ApiFeatureArgs args{};
    return ApiRunFeatureOperation(ctx, kApiOpProfileCount, &args) == 1 && args.answer > 0
               ? static_cast<INT>(args.answer)
               : 0;
}

// The name buffer must hold 65 characters; a null name is allowed and skips only the copy.
BOOL ApiSelectProfile(SettingContext* ctx, INT index, WCHAR* name) {
    ApiFeatureArgs args{};
    args.index = index;
    args.text = name;
    args.textChars = 65; // 64 characters and the terminator
    return ApiRunFeatureOperation(ctx, kApiOpSelectProfile, &args) == 1 ? TRUE : FALSE;
}
