// The chapter dialog's side of the chapter list: the typed pages added,
// one entry or all entries deleted after the user confirmed, refusals shown
// as warnings with the focus back on the page text, and the list box
// following the list.
#include "modules/chapter_list.h"
#include "modules/cover_chapter.h"

#include "platform/user/window.h"
#include "settings/page_ids.h"
#include "settings/vocab_lookup.h"
#include "uicommon/ui_message_box.h"

#include <span>

namespace {

constexpr UiPage kChapterPage = UiPage::ZPD_IDD_DIALOG_CHAPTER;
constexpr UiControl kPageTextControl = UiControl::ZPD_IDC_CHAPTER_PAGE;
constexpr UiControl kChapterListBox = UiControl::ZPD_IDC_CHAPTER_CHOICE_CHAPTER;
constexpr WORD kActionAddPages = 300;
constexpr WORD kActionDeleteOne = 301;

struct DialogState {
    SettingContext* ctx;
    HWND window;
};

void RepaintList(HWND window) {
    if (HWND list = GetDlgItem(window, ControlId(kChapterListBox)); list != nullptr) {
        InvalidateRect(list, nullptr, TRUE);
    }
}

void RefuseInDialog(void* user, TextId message) {
    auto* state = static_cast<DialogState*>(user);
    UiShowWarning(state->ctx, state->window, message);
    if (HWND edit = GetDlgItem(state->window, ControlId(kPageTextControl)); edit != nullptr) {
        SetFocus(edit);
    }
    RepaintList(state->window);
}

void SelectInDialog(void* user, INT row) {
    auto* state = static_cast<DialogState*>(user);
    SendDlgItemMessageW(state->window, ControlId(kChapterListBox), LB_SETCURSEL,
                        static_cast<WPARAM>(row), 0);
    RepaintList(state->window);
}

INT ChapterDialogAction(SettingContext* ctx, WORD code) {
    if (ctx == nullptr || ctx->pages.first == nullptr) {
        return 1;
    }
    const PageRecord* page =
        StgFindPage(std::span<PageRecord>(ctx->pages.first, ctx->pages.count), kChapterPage);
    if (page == nullptr || page->hwnd == nullptr) {
        return 1; // the chapter dialog is not open
    }
    DialogState state{ctx, page->hwnd};
    const ChapterDialog dialog{&state, RefuseInDialog, SelectInDialog};
    if (code == kActionAddPages) {
        WCHAR text[kPageListTextChars]{};
        GetDlgItemTextW(page->hwnd, ControlId(kPageTextControl), text, kPageListTextChars);
        FmAddChapterPages(ctx, &dialog, text);
        return 1;
    }
    const TextId question = code == kActionDeleteOne ? TextId::ChapterDeleteOneQuestion
                                                     : TextId::ChapterDeleteAllQuestion;
    if (UiShowMessage(ctx, page->hwnd, question, 0, MB_OKCANCEL) != IDOK) {
        return 1;
    }
    if (code == kActionDeleteOne) {
        const auto sel = static_cast<INT>(
            SendDlgItemMessageW(page->hwnd, ControlId(kChapterListBox), LB_GETCURSEL, 0, 0));
        FmDeleteChapterEntry(ctx, &dialog, sel);
    } else {
        FmDeleteAllChapterEntries(ctx, &dialog);
    }
    return 1;
}

// The interface library answers the chapter dialog's actions.
[[maybe_unused]] const bool kDialogActionInstalled = [] {
    FmSetChapterDialogAction(ChapterDialogAction);
    return true;
}();

} // namespace
