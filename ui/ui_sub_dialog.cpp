// The sub-dialog runner.
#include "ui/ui_sub_dialog.h"

#include "config/cfg_locks.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_settings_file.h"
#include "description/option_lists.h"
#include "install/inst_scenario.h"
#include "install/inst_scenario_save.h"
#include "modules/fm_table.h"
#include "platform/kernel/file.h"
#include "platform/resources/module_resource.h"
#include "platform/user/propsheet.h"
#include "settings/item_access.h"
#include "settings/neighbour_services.h"
#include "settings/page_ids.h"
#include "settings/predicates_input.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_file_hook.h"
#include "ui/ui_page_hook.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_control_binding.h"
#include "uicommon/ui_message_box.h"
#include "uicommon/ui_strings.h"

#include <memory>
#include <span>
#include <vector>

namespace {

constexpr WORD kSavePage = PageId(UiPage::ZPD_FILESAVE);

// Save: the chosen file and its scenario, saved whole; a file whose list
// file would be another's is refused with the reason, nothing written.
// (The dialog refused such a file while it was open; the files may have
// changed since.)
INT SaveChosenFile(SettingContext* ctx, const PageRecord* page, const WCHAR* chosen, HWND owner) {
    InstScenarioSave save;
    const BOOL saved = InstSaveScenario(ctx->printer, chosen, &save, ctx);
    if (UiShowScenarioRefusal(ctx, owner, chosen, save)) {
        return 0;
    }
    UiClearItemChanges(ctx);
    if (!saved && page->pageId == kSavePage) {
        const DWORD error =
            save.error != 0 ? save.error : static_cast<DWORD>(StgGetFileLoadStatus(ctx));
        UiShowSystemError(ctx, error, owner);
    }
    return saved;
}

INT RunFilePage(SettingContext* ctx, PageRecord* page, HWND owner, HMODULE language) {
    auto block = std::make_unique<FileDialogBlock>();
    OPENFILENAMEW& ofn = block->ofn;
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.hwndOwner = owner;
    ofn.hInstance = reinterpret_cast<HINSTANCE>(language);
    ofn.lpTemplateName = MAKEINTRESOURCEW(page->pageId);
    ofn.lpfnHook = UiFileDialogHook;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = block->fileName;
    ofn.nMaxFile = kFileDialogChars;
    // The default extension: the pattern without its "*.".
    const WCHAR* pattern = UiGetFileDialogFilter(page);
    ofn.lpstrDefExt =
        pattern != nullptr && pattern[0] == u'*' && pattern[1] == u'.' ? pattern + 2 : nullptr;
    ofn.lCustData = reinterpret_cast<LPARAM>(ctx);
    // A scenario save that ended mid-way (a process killed) is finished or
    // undone before the dialog shows the files.
    if (const FileDialogKind* kind = UiGetFileDialogKind(page);
        kind != nullptr && kind->pattern != nullptr) {
        InstFinishScenarioSaves(ctx);
    }
    UiPrepareFileDialog(ctx, page, block.get());
    ctx->work->fileDialogButton = 0;
    INT result = UiRunFileDialog(ctx, page, block.get(), block->fileName);
    page->hwnd = nullptr;
    if (!result) {
        return result;
    }
    const WCHAR* chosen = block->fileName;
    switch (ctx->work->fileDialogButton) {
    case kSaveButton:
        result = SaveChosenFile(ctx, page, chosen, owner);
        break;
    case kLoadButton:
        // A refused file has shown its warning in the load; the lists are
        // refreshed whatever the file gave.
        static_cast<void>(CfgLoadSettingsFile(ctx->printer, chosen, 0, ctx));
        UiRefreshWatermarkList(ctx);
        UiRefreshNupDuplexLists(ctx);
        UiRefreshTrayCombos(ctx);
        UiRefreshPresetControls(ctx);
        UiRefreshOutputCombos(ctx);
        UiRefreshPaperSizeCombos(ctx);
        break;
    case kDeleteButton:
        if (DeleteFileW(chosen)) {
            InstDeleteScenario(chosen, ctx);
        }
        break;
    default:
        break;
    }
    return result;
}

INT RunSheet(SettingContext* ctx, WORD mode, PageRecord* page, HWND owner, HMODULE language) {
    const bool subSheet = (page->flags & kPageSubSheet) != 0;
    const WORD selection = subSheet ? kPageSubSheet : mode;
    std::vector<PROPSHEETPAGEW> sheetPages;
    UINT start = 0;
    for (PageRecord& candidate : StgPagesOf(ctx)) {
        if ((candidate.flags & selection) == 0) {
            continue;
        }
        if (subSheet && StgIsItemConstrained(ctx, SymbolOf(candidate))) {
            continue;
        }
        candidate.hwnd = nullptr;
        if (&candidate == page) {
            start = static_cast<UINT>(sheetPages.size());
        }
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_HASHELP;
        p.hInstance = reinterpret_cast<HINSTANCE>(language);
        p.pszTemplate = MAKEINTRESOURCEW(candidate.pageId);
        p.pfnDlgProc = UiPropertyPageProc;
        p.lParam = reinterpret_cast<LPARAM>(ctx);
        sheetPages.push_back(p);
    }
    WCHAR caption[kTextBufferChars] = {};
    if (subSheet) {
        UiLoadString(ctx, TextId::SubSheetCaption, caption, kTextBufferChars, TRUE);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP |
                     (CfgIsVistaOrLater() ? PSH_NOCONTEXTHELP : 0);
    header.hwndParent = owner;
    header.hInstance = reinterpret_cast<HINSTANCE>(language);
    header.pszCaption = subSheet ? caption : CfgGetPrinterName(ctx);
    header.nPages = static_cast<UINT>(sheetPages.size());
    header.nStartPage = start;
    header.ppsp = sheetPages.data();
    return static_cast<INT>(PropertySheetW(&header));
}

INT RunModal(SettingContext* ctx, PageRecord* page, HWND owner, HMODULE language) {
    ctx->pageId = page->pageId;
    page->modal = 1;
    const INT result = static_cast<INT>(
        DialogBoxParamW(reinterpret_cast<HINSTANCE>(language), MAKEINTRESOURCEW(page->pageId),
                        owner, UiPageDialogProc, reinterpret_cast<LPARAM>(ctx)));
    page->modal = 0;
    if (ctx->work->firstPageId == page->pageId) {
        ctx->work->firstPageId = 0;
    }
    return result;
}

// Installs the runner for the settings library's callers.
[[maybe_unused]] const bool kRunnerInstalled = [] {
    UiSetSubDialogRunner(UiRunSubDialogWindow);
    return true;
}();

} // namespace

INT UiRunSubDialogWindow(SettingContext* ctx, WORD mode, UiPage target, HWND owner) {
    if (ctx == nullptr || ctx->work == nullptr) {
        return -1;
    }
    HMODULE language = UiGetLanguageResources(ctx);
    if (language == nullptr) {
        return -1;
    }
    WorkArea* work = ctx->work;
    // Without room for this dialog's level and the check-loads inside it, a
    // push would drop the oldest level, which a later rollback needs.
    if (work->historyDepth + kSubDialogHistoryLevels > kHistoryLevels) {
        return IDCANCEL;
    }
    const WORD kept = ctx->pageId;
    ctx->pageId = PageId(target);
    const DWORD below = work->historyDepth;
    FmPushSettingsHistory(ctx);
    const DWORD mine = work->historyDepth;
    const bool pushed = mine > below;
    PageRecord* page = StgFindPage(StgPagesOf(ctx), target);
    if (page == nullptr) {
        if (pushed) {
            FmPopSettingsHistory(ctx, 1);
        }
        ctx->pageId = kept;
        return 0;
    }
    work->acceptFlag = 0;
    INT result = 0;
    if (UiIsFilePage(page)) {
        result = RunFilePage(ctx, page, owner, language);
    } else if ((mode & kSubDialogSheetModes) != 0 || (page->flags & kPageSubSheet) != 0) {
        result = RunSheet(ctx, mode, page, owner, language);
    } else {
        result = RunModal(ctx, page, owner, language);
    }
    PageRecord* current = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(ctx->pageId));
    ctx->pageId = kept;
    // Levels the dialog pushed and left (a page's first binding) are let go,
    // so that the pop below is this dialog's own level.
    while (work->historyDepth > mine) {
        FmPopSettingsHistory(ctx, 0);
    }
    const bool ownLevel = pushed && work->historyDepth == mine;
    if (work->acceptFlag == 0) {
        if (ownLevel) {
            FmPopSettingsHistory(ctx, 1);
        }
        if (current != nullptr) {
            FmPageArgs event{current};
            FmRaiseModuleEvent(ctx, kFmEventSubDialogCancelled, &event);
        }
        return result;
    }
    if (ownLevel) {
        FmPopSettingsHistory(ctx, 0);
    }
    if (current != nullptr) {
        FmPageArgs event{current};
        FmRaiseModuleEvent(ctx, kFmEventSubDialogAccepted, &event);
    }
    if (owner != nullptr) {
        PageRecord* parent = StgFindPage(StgPagesOf(ctx), UiPageFromNumber(kept));
        if (parent != nullptr && parent->hwnd != nullptr) {
            if (StgPageNotifiesParent(target)) {
                SendMessageW(GetParent(parent->hwnd), PSM_CHANGED,
                             reinterpret_cast<WPARAM>(parent->hwnd), 0);
            }
            UiRefreshPage(ctx, parent, 1);
        }
    }
    return result;
}
