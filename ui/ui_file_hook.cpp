// The hook of the settings-file dialogs and the in-use test.
#include "ui/ui_file_hook.h"

#include "config/cfg_files.h"
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "config/cfg_preset_list.h"
#include "config/cfg_printer_data.h"
#include "config/cfg_printer_info.h"
#include "config/cfg_quality_list.h"
#include "config/cfg_settings_file.h"
#include "config/cfg_work_folders.h"
#include "platform/kernel/file.h"
#include "platform/registry/registry.h"
#include "settings/item_access.h"
#include "settings/page_ids.h"
#include "settings/predicates_input.h"
#include "settings/settings_history.h"
#include "settings/vocab_lookup.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_file_dialog.h"
#include "ui/ui_page_proc.h"
#include "ui/ui_page_refresh.h"
#include "uicommon/ui_message_box.h"

#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;

constexpr WORD kSpoolPage = PageId(UiPage::ZPD_IDD_DIALOG_CREATE_MIDFILES);
constexpr DWORD kCheckLoadMode = 4;
constexpr DWORD kButtonLoadMode = 0x20004;
constexpr INT kMaxPresets = 16;

bool IsPattern(const Text& name) {
    return name.find_first_of(u"*?") != Text::npos;
}

WCHAR Fold(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
}

bool EqualNoCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

// What the hook works on: the context, the page that is running and its
// kind's pattern and extension.
struct Dialog {
    HWND window = nullptr;
    SettingContext* ctx = nullptr;
    PageRecord* page = nullptr;
    WORD kind = 0;

    Text Extension() const {
        WCHAR extension[16] = {};
        UiGetFileDialogExtension(page, extension, 16);
        return extension;
    }
    Text Pattern() const {
        const WCHAR* pattern = UiGetFileDialogFilter(page);
        return pattern != nullptr ? pattern : u"";
    }
    Text Name() const {
        WCHAR buffer[kFileDialogChars] = {};
        GetDlgItemTextW(window, kFileNameEdit, buffer, kFileDialogChars);
        return buffer;
    }
    void SetName(const Text& name) const { SetDlgItemTextW(window, kFileNameEdit, name.c_str()); }
    INT Ask(TextId message, UINT buttons) const {
        return UiShowWarningButtons(ctx, window, message, static_cast<WORD>(buttons));
    }
    void Warn(TextId message) const { Ask(message, MB_OK); }
    void Press(WORD id) const { SendMessageW(window, WM_COMMAND, id, 0); }

    // Entry i of the folder list.
    Text FolderEntry(INT i) const {
        const LRESULT length =
            SendDlgItemMessageW(window, kFolderList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0 || length > MAX_PATH) {
            return {};
        }
        WCHAR text[MAX_PATH + 1] = {};
        SendDlgItemMessageW(window, kFolderList, LB_GETTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        return text;
    }
    INT FolderSelection() const {
        const LRESULT selected = SendDlgItemMessageW(window, kFolderList, LB_GETCURSEL, 0, 0);
        return selected > 0 ? static_cast<INT>(selected) : 0;
    }
    // The current folder: the drive root, then the folders down to the
    // selected one, each followed by "\".
    Text Folder() const {
        Text folder;
        for (INT i = 0; i <= FolderSelection(); ++i) {
            folder += FolderEntry(i);
            if (folder.empty() || folder.back() != u'\\') {
                folder += u'\\';
            }
        }
        return folder;
    }
    // The full path of a name, empty when it does not fit.
    Text FullPath(const Text& name) const {
        WCHAR out[kFileDialogChars] = {};
        UiBuildFileDialogPath(Folder().c_str(), name.c_str(), Extension().c_str(), out,
                              kFileDialogChars);
        return out;
    }
    Text WithExtension(const Text& name) const {
        WCHAR out[kFileDialogChars] = {};
        UiReplaceFileExtension(name.c_str(), Extension().c_str(), out, kFileDialogChars);
        return out;
    }
    void Accept() const { ctx->work->acceptFlag = 1; }
};

bool Open(HWND window, Dialog* d) {
    d->window = window;
    d->ctx = reinterpret_cast<SettingContext*>(GetWindowLongPtrW(window, DWLP_USER));
    if (d->ctx == nullptr || d->ctx->work == nullptr) {
        return false;
    }
    d->page = StgFindPage(std::span<PageRecord>(d->ctx->pages.first, d->ctx->pages.count),
                          UiPageFromNumber(d->ctx->pageId));
    const FileDialogKind* kind = UiGetFileDialogKind(d->page);
    d->kind = kind != nullptr ? kind->flag : 0;
    return d->page != nullptr;
}

// Check-loads a settings file between a push and a rollback of the
// history; the load status it left.
INT CheckLoad(const Dialog& d, const Text& path, DWORD mode) {
    SettingContext* ctx = d.ctx;
    FmPushSettingsHistory(ctx);
    StgSetFileLoadStatus(ctx, 0);
    // The dialog tells the file kinds apart by the status number it shows.
    static_cast<void>(CfgLoadSettingsFile(ctx->printer, path.c_str(), mode, ctx));
    INT status = StgGetFileLoadStatus(ctx);
    if (mode == kButtonLoadMode && d.kind == kFileKindOpen && status == 0) {
        const WCHAR* printer = CfgGetPrinterName(ctx);
        const WCHAR* driver = CfgGetDriverName(ctx);
        if (printer != nullptr && driver != nullptr && Text(printer) != Text(driver)) {
            CfgSaveSettingsFile(ctx->printer, path.c_str(), mode, ctx);
        }
    }
    FmPopSettingsHistory(ctx, 1);
    return status;
}

// A settings file is neither saved nor loaded in a folder of the driver's
// own stores (its ini files, presets and qualities there would be replaced
// or taken for a person's file): told, and the dialog stays.
bool InDriverStore(const Dialog& d, const Text& path) {
    const bool settings = (d.kind & (kFileKindOpen | kFileKindCombined | kFileKindSave)) != 0;
    if (!settings || !CfgFindDriverStoreFolder(d.ctx, path.c_str(), nullptr, 0)) {
        return false;
    }
    d.Warn(TextId::SettingsFileInDriverFolder);
    return true;
}

// Several names in the open dialog: each is check-loaded in turn.
UINT_PTR OpenSeveral(const Dialog& d, const Text& text) {
    INT count = CfgGetPresetCount(d.ctx);
    for (WCHAR c : text) {
        if (c == u' ' && ++count >= kMaxPresets) {
            d.Warn(TextId::TooManyFilesForPresets);
            return 1;
        }
    }
    std::vector<Text> names;
    for (size_t at = 0; at < text.size();) {
        size_t next = text.find(u' ', at);
        if (next == Text::npos) {
            next = text.size();
        }
        if (next > at) {
            names.push_back(text.substr(at, next - at));
        }
        at = next + 1;
    }
    Text shown;
    for (Text& name : names) {
        if (IsPattern(name)) {
            return 0;
        }
        if (!UiNameHasExtension(name.c_str())) {
            name += d.Extension();
        }
        shown += (shown.empty() ? u"" : u" ") + name;
    }
    d.SetName(shown);
    for (const Text& name : names) {
        const Text path = d.FullPath(name);
        if (path.empty() || InDriverStore(d, path) || CheckLoad(d, path, kCheckLoadMode) != 0) {
            return 1;
        }
    }
    d.Accept();
    return 0;
}

// OK in the folder chooser: the folder becomes the printer's (or every
// printer's) folder of intermediate files; the default folder is stored
// as empty.
UINT_PTR ChooseSpoolFolder(const Dialog& d, Text name) {
    if (name == u"*.*") {
        name.clear();
        d.SetName(name);
    }
    if (!name.empty()) {
        return 0;
    }
    Text folder = d.Folder();
    if (d.FolderSelection() > 0 && !folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    WCHAR windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const Text value = EqualNoCase(folder, Text(windows) + u"\\temp") ? Text() : folder;
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    if (StgGetItem(d.ctx, kSpoolFolderAllItem) == 1) {
        CfgWriteDriverRegistry(kSpoolValue, value.c_str(), bytes);
    } else {
        CfgSetPrinterDataTyped(d.ctx->printer, value.c_str(), bytes, REG_SZ, kSpoolValue);
    }
    d.Press(IDCANCEL);
    return 1;
}

// A save the scenario's files refuse is told while the dialog is open, as
// a save dialog's own checks are: the message over the dialog, which stays
// with the name selected for the person to change.
bool RefusedSave(const Dialog& d, const Text& path) {
    InstScenarioSave save;
    if (InstCheckScenarioChoice(path.c_str(), &save, d.ctx) == InstScenarioRefusal::kNone) {
        return false;
    }
    UiShowScenarioRefusal(d.ctx, d.window, path.c_str(), save);
    HWND edit = GetDlgItem(d.window, kFileNameEdit);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return true;
}

// The save dialog's checks; 0 lets the dialog close with the Save choice.
UINT_PTR SaveChecks(const Dialog& d, Text name) {
    for (int pass = 0; pass < 2; ++pass) {
        const Text path = d.FullPath(name);
        if (path.empty() || path.size() >= kFileDialogPathLimit) {
            d.Warn(TextId::NameUnusable);
            return 1;
        }
        if (InDriverStore(d, path) || RefusedSave(d, path)) {
            return 1;
        }
        if (UiFileExists(path.c_str())) {
            if (d.Ask(TextId::FileOverwriteQuestion, MB_OKCANCEL) != IDOK) {
                return 1;
            }
        } else if (!UiMatchesFilePattern(d.page, path.c_str())) {
            if (d.Ask(TextId::FileOtherExtension, MB_OKCANCEL) != IDOK) {
                return 1;
            }
            // The new name is checked again (it may name a file that exists).
            name = d.WithExtension(d.Name());
            d.SetName(name);
            continue;
        }
        d.ctx->work->fileDialogButton = kSaveButton;
        return 0;
    }
    return 1;
}

UINT_PTR OnOk(const Dialog& d) {
    SettingContext* ctx = d.ctx;
    UiClearPendingResolution(ctx, 0, 0, 0, 1);
    Text name = d.Name();
    if (d.page->pageId == PageId(UiPage::ZPD_FILEOPEN) && name.find(u' ') != Text::npos) {
        return OpenSeveral(d, name);
    }
    if (d.page->pageId == kSpoolPage) {
        return ChooseSpoolFolder(d, name);
    }
    if (IsPattern(name)) {
        return 0;
    }
    if (!UiNameHasExtension(name.c_str())) {
        name += d.Extension();
        d.SetName(name);
    }
    switch (d.kind) {
    case kFileKindBitmap: {
        HANDLE file = nullptr;
        if (!UiOpenBitmapFile(d.FullPath(name).c_str(), &file)) {
            UiShowWarningWithText(ctx, d.window, TextId::FileUnusable, name.c_str());
            return 1;
        }
        CloseHandle(file);
        d.Accept();
        return 0;
    }
    case kFileKindOverlaySave:
        if (name.empty()) {
            d.Warn(TextId::NameUnusable);
            return 1;
        }
        if (!UiMatchesFilePattern(d.page, name.c_str())) {
            if (d.Ask(TextId::OverlayOtherExtension, MB_OKCANCEL) != IDOK) {
                return 1;
            }
            name = d.WithExtension(d.Name());
            d.SetName(name);
        }
        if (UiFileExists(d.FullPath(name).c_str()) &&
            d.Ask(TextId::FileOverwriteQuestion, MB_OKCANCEL) != IDOK) {
            return 1;
        }
        d.Accept();
        return 0;
    case kFileKindOverlayRefer:
        if (!UiFileExists(d.FullPath(name).c_str())) {
            UiShowWarningWithText(ctx, d.window, TextId::FileUnusable, name.c_str());
            return 1;
        }
        if (!UiMatchesFilePattern(d.page, name.c_str())) {
            d.Warn(TextId::NameUnusable);
            return 1;
        }
        d.Accept();
        return 0;
    case kFileKindSave:
        return SaveChecks(d, name);
    default:
        break;
    }
    // The open and the combined dialogs.
    if (d.kind == kFileKindCombined && ctx->work->fileDialogButton == 0) {
        ctx->work->fileDialogButton = kSaveButton;
        d.Press(kSaveButton);
        return 1;
    }
    if (ctx->work->fileDialogButton == kSaveButton) {
        d.Accept();
        return 0;
    }
    const Text path = d.FullPath(name);
    if (path.empty() || InDriverStore(d, path) || CheckLoad(d, path, kButtonLoadMode) != 0) {
        return 1;
    }
    d.Accept();
    return 0;
}

// Save, Load and Delete.  Whenever a check stops the button, the choice is
// forgotten, so the next OK runs every check again.
UINT_PTR OnButton(const Dialog& d, WORD button) {
    SettingContext* ctx = d.ctx;
    Text name = d.Name();
    if (IsPattern(name)) {
        d.Press(IDOK);
        return 0;
    }
    auto stop = [&](UINT_PTR answer) {
        ctx->work->fileDialogButton = 0;
        return answer;
    };
    if (!UiIsUsableButtonName(name.c_str())) {
        if (button == kSaveButton) {
            d.Warn(TextId::NameUnusable);
        }
        return stop(0);
    }
    Text path;
    for (int pass = 0;; ++pass) {
        path = d.FullPath(name);
        if (path.empty() || path.size() >= kFileDialogPathLimit) {
            d.Warn(TextId::NameUnusable);
            return stop(1);
        }
        if (InDriverStore(d, path)) {
            return stop(0);
        }
        const bool exists = UiFileExists(path.c_str()) != FALSE;
        if (!exists && button == kDeleteButton) {
            d.Warn(TextId::FileMissing);
            return stop(0);
        }
        if (!exists && button == kLoadButton) {
            d.Warn(TextId::SettingsFileNotLoaded);
            return stop(0);
        }
        if (pass == 0 && !UiMatchesFilePattern(d.page, path.c_str())) {
            if (d.Ask(TextId::FileOtherExtension, MB_OKCANCEL) != IDOK) {
                return stop(0);
            }
            name = d.WithExtension(d.Name());
            d.SetName(name);
            continue;
        }
        if (button == kSaveButton && RefusedSave(d, path)) {
            return stop(1);
        }
        if (exists && d.kind != kFileKindOverlaySave) {
            // A file of the shared work folder that is not the user's (the
            // driver ini, another user's file) is theirs to keep.
            if (!CfgIsSettingsFileEditable(ctx, path.c_str()) ||
                (button != kLoadButton &&
                 CfgSharedFileRightOf(ctx, path.c_str()) != CfgSharedFileRight::kFree)) {
                d.Warn(TextId::SettingsFileReadOnly);
                return stop(0);
            }
            if (button == kSaveButton &&
                d.Ask(TextId::FileOverwriteQuestion, MB_OKCANCEL) != IDOK) {
                return stop(0);
            }
            if (button == kDeleteButton && UiIsSettingsFileInUse(ctx, path.c_str())) {
                d.Warn(TextId::SettingsFileRegistered);
                return stop(0);
            }
        }
        break;
    }
    if (button == kDeleteButton) {
        if (d.Ask(TextId::FileDeleteQuestion, MB_OKCANCEL) != IDOK) {
            return stop(0);
        }
        if (d.kind == kFileKindOverlaySave) {
            DeleteFileW(path.c_str());
            d.SetName(d.Pattern());
            d.Press(IDOK);
            return stop(0);
        }
    }
    ctx->work->fileDialogButton = button;
    d.Press(IDOK);
    return 0;
}

UINT_PTR OnInit(HWND window, LPARAM lParam) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* ctx = ofn != nullptr ? reinterpret_cast<SettingContext*>(ofn->lCustData) : nullptr;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
    if (CfgIsVistaOrLater()) {
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_CONTEXTHELP});
    }
    // A list of one entry (the one file type, the one drive) offers no
    // choice: it shows its entry greyed.
    for (const WORD id : {kFileTypeCombo, kDriveCombo}) {
        if (HWND list = GetDlgItem(window, id); list != nullptr) {
            EnableWindow(list, SendMessageW(list, CB_GETCOUNT, 0, 0) > 1 ? TRUE : FALSE);
        }
    }
    Dialog d;
    if (Open(window, &d)) {
        d.page->hwnd = window;
        if (d.page->pageId == kSpoolPage) {
            CheckDlgButton(window, kAllPrintersCheck,
                           StgGetItem(ctx, kSpoolFolderAllItem) == 1 ? BST_CHECKED : 0);
        }
    }
    return 1;
}

Text Normalised(const WCHAR* path) {
    WCHAR full[kFileDialogChars] = {};
    const DWORD length = GetFullPathNameW(path, kFileDialogChars, full, nullptr);
    Text out = length > 0 && length < kFileDialogChars ? Text(full) : Text(path);
    for (WCHAR& c : out) {
        c = Fold(c);
    }
    return out;
}

} // namespace

UINT_PTR UiFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInit(dialog, lParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
        return 1;
    case WM_COMMAND:
        break;
    default:
        return 0;
    }
    Dialog d;
    const bool ready = Open(dialog, &d);
    const WORD id = LOWORD(wParam);
    switch (id) {
    case kAllPrintersCheck:
        if (ready) {
            StgSetItem(d.ctx, kSpoolFolderAllItem,
                       IsDlgButtonChecked(dialog, kAllPrintersCheck) == BST_CHECKED ? 1 : 0);
        }
        return 0;
    case kFileTypeCombo:
        if (HIWORD(wParam) != CBN_SELCHANGE) {
            return 0;
        }
        if (ready) {
            d.SetName(d.Pattern());
            d.Press(IDOK);
        }
        return 1;
    case kDefaultFolderButton: {
        if (!ready) {
            return 1;
        }
        WCHAR folder[MAX_PATH + 1] = {};
        UiGetDefaultSpoolFolder(folder, MAX_PATH + 1);
        d.SetName(folder);
        d.ctx->work->acceptFlag = 0;
        d.Press(IDOK);
        return 1;
    }
    case IDCANCEL:
        if (ready) {
            UiClearPendingResolution(d.ctx, 0, 0, 0, 1);
            d.ctx->work->acceptFlag = 0;
        }
        return 0;
    case IDOK:
        return ready ? OnOk(d) : 0;
    case kSaveButton:
    case kLoadButton:
    case kDeleteButton:
        return ready ? OnButton(d, id) : 0;
    default:
        return 0;
    }
}

BOOL UiShowScenarioRefusal(SettingContext* ctx, HWND owner, const WCHAR* chosen,
                           const InstScenarioSave& save) {
    switch (save.refusal) {
    case InstScenarioRefusal::kNone:
        return FALSE;
    case InstScenarioRefusal::kListIsChosen:
        UiShowWarningWithText(ctx, owner, TextId::ScenarioListIsChosen, chosen);
        return TRUE;
    case InstScenarioRefusal::kCodePage:
        UiShowWarningWithText(ctx, owner, TextId::ScenarioCodePage, chosen);
        return TRUE;
    case InstScenarioRefusal::kListOfAnother: {
        const WCHAR* texts[] = {chosen, save.list, save.savedWith};
        UiShowWarningWithTexts(ctx, owner, TextId::ScenarioListOfAnother, texts,
                               static_cast<WORD>(std::size(texts)));
        return TRUE;
    }
    case InstScenarioRefusal::kNotAList: {
        const WCHAR* texts[] = {chosen, save.list};
        UiShowWarningWithTexts(ctx, owner, TextId::ScenarioNotAList, texts,
                               static_cast<WORD>(std::size(texts)));
        return TRUE;
    }
    }
    return FALSE;
}

BOOL UiIsSettingsFileInUse(SettingContext* ctx, const WCHAR* path) {
    if (ctx == nullptr || path == nullptr || path[0] == 0) {
        return FALSE;
    }
    const Text asked = Normalised(path);
    const WCHAR* ini = CfgGetDriverIniPath(ctx);
    const WCHAR* section = CfgGetPrinterName(ctx);
    const INT presets = CfgGetPresetCount(ctx);
    const INT qualities = CfgGetQualityCount(ctx);
    for (INT i = 0; i < presets + qualities; ++i) {
        WCHAR key[64] = {};
        if (i < presets) {
            CfgFormatPresetKey(key, i, kCfgPresetKeyPath);
        } else {
            CfgFormatQualityKey(key, i - presets);
        }
        WCHAR registered[kFileDialogChars] = {};
        CfgReadIniString(section, key, u"", registered, kFileDialogChars, ini);
        if (registered[0] != 0 && Normalised(registered) == asked) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL UiIsUsableButtonName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) {
        return FALSE;
    }
    const Text text = name;
    const size_t last = text.find_last_of(u".\\");
    if (last == Text::npos) {
        return TRUE;
    }
    if (last == 0 || text[last] == u'\\' || text[last - 1] == u'\\') {
        return FALSE;
    }
    return TRUE;
}

BOOL UiNameHasExtension(const WCHAR* name) {
    if (name == nullptr) {
        return FALSE;
    }
    const Text text = name;
    const size_t slash = text.find_last_of(u'\\');
    const size_t leaf = slash == Text::npos ? 0 : slash + 1;
    return text.find(u'.', leaf) != Text::npos ? TRUE : FALSE;
}

namespace {

DWORD Emit(const Text& text, WCHAR* out, DWORD capacity) {
    if (out == nullptr || capacity == 0) {
        return 0;
    }
    if (text.size() + 1 > capacity) {
        out[0] = 0;
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace

DWORD UiBuildFileDialogPath(const WCHAR* folder, const WCHAR* name, const WCHAR* extension,
                            WCHAR* out, DWORD capacity) {
    const Text typed = name != nullptr ? name : u"";
    const Text base = folder != nullptr ? folder : u"";
    Text path;
    if (typed.size() >= 2 && typed[1] == u':') {
        path = typed;
    } else if (!typed.empty() && typed[0] == u'\\') {
        path = (base.size() >= 2 && base[1] == u':' ? base.substr(0, 2) : Text()) + typed;
    } else {
        path = base + typed;
    }
    if (!UiNameHasExtension(path.c_str()) && extension != nullptr) {
        path += extension;
    }
    return Emit(path, out, capacity);
}

DWORD UiReplaceFileExtension(const WCHAR* name, const WCHAR* extension, WCHAR* out,
                             DWORD capacity) {
    Text text = name != nullptr ? name : u"";
    const Text ext = extension != nullptr ? extension : u"";
    const size_t dot = text.find_last_of(u'.');
    if (dot != Text::npos && dot > 0 && !ext.empty() && ext[0] == u'.') {
        text = text.substr(0, dot) + ext;
    } else {
        text += ext;
    }
    return Emit(text, out, capacity);
}
