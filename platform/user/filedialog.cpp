// The classic common file dialogs: the dialog (default layout, or the
// caller's template), its hook, the folder and file lists over the machine
// root, the file-type filter, the checks of OK and the result forms.
#include "platform/user/filedialog.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "platform/user/window_internal.h"

#include <algorithm>

namespace zelp::platform::win {
namespace {

// Run checks the caller's structure, chooses a layout, builds a FileDialog on its stack and hands
// it to the modal dialog, whose procedure finds it again through a window property. Control
// messages lead to PickFolder, PickFilter or OnOk, which change the current folder and pattern and
// call Refill to show them. Once a name passes its checks, OnOk has Store write the caller's
// buffers before the dialog ends with IDOK. Failures are kept in this per-thread code, which each
// Run first resets to zero, so a plain cancel reads back as zero.
thread_local DWORD tExtendedError = 0;

// One entry of the type box; its place in the filter vector is also its row in the box.
struct Filter {
    std::u16string description;
    std::u16string pattern; // patterns separated by ';'
};

// The state of one running dialog. It lives in Run's frame for as long as the modal loop runs, and
// ofn points at the caller's structure, which is read during the dialog and written when OK
// succeeds.
struct FileDialog {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::u16string folder; // "C:\" or "C:\A\B"
    std::vector<Filter> filters;
    // The caller's nFilterIndex counts from 1, so Run subtracts one on the way in and Store adds
    // it back on the way out.
    INT filter = 0; // 0-based into filters; -1 none
    std::u16string pattern = u"*.*";
    std::u16string initialName; // shown in the name edit at the start
};

// Gives null until WM_INITDIALOG has set the property, and again once WM_NCDESTROY has removed it;
// Proc relies on this for messages outside that span.
FileDialog* DialogOf(HWND dialog) {
    return reinterpret_cast<FileDialog*>(GetPropW(dialog, u"ZelpFileDialog"));
}

// Decides how the name edit is read: text with a wildcard changes the file list, other text is
// taken as a folder or file name.
bool IsPattern(std::u16string_view s) {
    return s.find_first_of(u"*?") != std::u16string_view::npos;
}

// Both this test and IsFile are false for a path that does not exist, so one is not the negation
// of the other.
bool IsDirectory(const std::u16string& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::u16string& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A name the dialog accepts as a file name (one component, nothing reserved).
bool ValidName(std::u16string_view name) {
    // The two dot names contain no reserved character, so the loop below would let them through;
    // they need their own test.
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name) {
        // Rejecting the colon and both slashes is what keeps a name to one component, so a path
        // typed among several names is refused.
        if (c < 32 || std::u16string_view(u"<>:\"/\\|").find(c) != std::u16string_view::npos)
            return false;
    }
    return true;
}

// The full Windows path of a typed name in the current folder, with "."
// and ".." resolved; empty when it leaves the drive or names no drive.
std::u16string FullPath(const FileDialog& d, std::u16string_view typed) {
    // Three forms are made absolute. With C:\A current, D:\x is kept, \x becomes C:\x and x
    // becomes C:\A\x. A drive without a backslash counts from its root, so C:x gives C:\x.
    std::u16string raw;
    if (typed.size() >= 2 && typed[1] == u':')
        raw = typed;
    else if (!typed.empty() && (typed[0] == u'\\' || typed[0] == u'/'))
        raw = d.folder.substr(0, 2) + std::u16string(typed);
    else
        raw = d.folder + u"\\" + std::u16string(typed);
    // Slashes are unified before splitting, because the loop below cuts at backslashes alone.
    std::replace(raw.begin(), raw.end(), u'/', u'\\');
    if (raw.size() < 2 || raw[1] != u':')
        return {};
    std::vector<std::u16string> parts;
    size_t at = 2;
    // Empty components are dropped, so the doubled backslash that arises when the current folder
    // is a root does no harm. C:\A\.\..\B yields the single part B.
    while (at <= raw.size()) {
        size_t next = raw.find(u'\\', at);
        if (next == std::u16string::npos)
            next = raw.size();
        std::u16string part = raw.substr(at, next - at);
        if (part == u"..") {
            // A step above the drive root makes the whole path invalid instead of stopping at the
            // root.
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::u16string out = raw.substr(0, 2);
    // The drive letter is raised to upper case by the ASCII distance of 32, so c:\a becomes C:\a;
    // the other parts keep their case.
    if (out[0] >= u'a' && out[0] <= u'z')
        out[0] = static_cast<char16_t>(out[0] - 32);
    // A root keeps its trailing backslash while every other folder has none. FolderOf, Refill and
    // the folder list's row count depend on this form.
    if (parts.empty())
        return out + u"\\";
    for (const auto& p : parts)
        out += u"\\" + p;
    return out;
}

// For a root the result is empty. Without a backslash find_last_of gives npos, which wraps to 0
// when one is added, so the whole text is returned.
std::u16string NameOf(const std::u16string& path) {
    return path.substr(path.find_last_of(u'\\') + 1);
}

std::u16string FolderOf(const std::u16string& path) {
    size_t cut = path.find_last_of(u'\\');
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

// Runs a search of the platform's file functions: every name the pattern
// matches, folders or files.
void Search(const std::u16string& pattern, bool folders, std::vector<std::u16string>& out) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    // No match and a failed search look alike here: nothing is appended and there is no handle to
    // close.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::u16string name = found.cFileName;
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Appends without clearing, so ListFolder can gather several patterns in one list. The dot
        // entries are left out because the folder list already shows the path upwards.
        if (folder == folders && name != u"." && name != u"..")
            out.push_back(name);
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
}

// The subfolders of a folder and its files that one of the patterns
// ("*.zst;*.txt") matches, each sorted ignoring case, without repeats.
void ListFolder(const std::u16string& folder, const std::u16string& patterns,
                std::vector<std::u16string>& dirs, std::vector<std::u16string>& files) {
    // The folder must not be empty, since back() is called on it. Only a root already ends in a
    // backslash.
    std::u16string base = folder.back() == u'\\' ? folder : folder + u"\\";
    // Folders are listed with their own wildcard, so a file filter such as *.txt does not hide
    // them.
    Search(base + u"*", true, dirs);
    for (size_t at = 0; at <= patterns.size();) {
        size_t semi = patterns.find(u';', at);
        if (semi == std::u16string::npos)
            semi = patterns.size();
        std::u16string one = patterns.substr(at, semi - at);
        // A pattern holding a separator or colon is skipped, which keeps the search inside this
        // folder; empty pieces, as in *.a;;*.b, are skipped as well.
        if (!one.empty() && one.find_first_of(u"\\/:") == std::u16string::npos)
            Search(base + one, false, files);
        at = semi + 1;
    }
    auto less = [](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return FoldChar(x) < FoldChar(y); });
    };
    for (auto* list : {&dirs, &files}) {
        // unique removes only neighbouring repeats, so sorting must come first. With the patterns
        // *.txt;a.* the file a.txt is found twice and listed once.
        std::sort(list->begin(), list->end(), less);
        list->erase(std::unique(list->begin(), list->end(),
                                [](const std::u16string& a, const std::u16string& b) {
                                    return EqualNoCase(a, b);
                                }),
                    list->end());
    }
}

// The name edit shows text, all of it selected, so that typing replaces it.
void SetName(HWND dialog, LPCWSTR text) {
    SetDlgItemTextW(dialog, edt1, text);
    SendDlgItemMessageW(dialog, edt1, EM_SETSEL, 0, -1);
}

// Rebuilds both lists and the path label from d.folder and d.pattern. Callers set those two first;
// the name edit is left alone, so a typed name survives.
void Refill(HWND dialog, FileDialog& d) {
    std::vector<std::u16string> dirs, files;
    ListFolder(d.folder, d.pattern, dirs, files);
    // A caller's template may lack either list, so each is filled only when its control exists.
    if (GetDlgItem(dialog, lst1) != nullptr) {
        SendDlgItemMessageW(dialog, lst1, LB_RESETCONTENT, 0, 0);
        INT i = 0;
        for (const auto& f : files) {
            SendDlgItemMessageW(dialog, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
            // The item data is the row number, which holds as long as rows stay in insertion
            // order; the default layout sets no sort style on the list.
            SendDlgItemMessageW(dialog, lst1, LB_SETITEMDATA, static_cast<WPARAM>(i), i);
            ++i;
        }
    }
    if (GetDlgItem(dialog, lst2) != nullptr) {
        // The path from the drive root down to the current folder, then its folders.
        std::vector<std::u16string> entries = {d.folder.substr(0, 3)};
        // Starts after the three characters of the root. C:\A\B adds A and B, giving the rows C:\,
        // A, B.
        for (size_t at = 3; at < d.folder.size();) {
            size_t next = d.folder.find(u'\\', at);
            if (next == std::u16string::npos)
                next = d.folder.size();
            entries.push_back(d.folder.substr(at, next - at));
            at = next + 1;
        }
        // Taken before the subfolders are appended, so it marks the current folder: row 2 for
        // C:\A\B. Proc works out the same row by itself, so the two must agree.
        size_t current = entries.size() - 1;
        entries.insert(entries.end(), dirs.begin(), dirs.end());
        SendDlgItemMessageW(dialog, lst2, LB_RESETCONTENT, 0, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            SendDlgItemMessageW(dialog, lst2, LB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(entries[i].c_str()));
            SendDlgItemMessageW(dialog, lst2, LB_SETITEMDATA, i, static_cast<LPARAM>(i));
        }
        SendDlgItemMessageW(dialog, lst2, LB_SETCURSEL, current, 0);
    }
    std::u16string shown = d.folder;
    SetDlgItemTextW(dialog, stc1, shown.c_str());
}

// The text of entry i of a list box (empty when too long for a path).
std::u16string ListText(HWND dialog, INT id, INT i) {
    // The length is asked first because LB_GETTEXT takes no buffer size; the array has room for
    // MAX_PATH characters and the terminator.
    if (SendDlgItemMessageW(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) > MAX_PATH)
        return {};
    WCHAR text[MAX_PATH + 1] = {};
    SendDlgItemMessageW(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(text));
    return text;
}

// Moves to entry `picked` of the folder list: one of the path down to the
// current folder (entry `current`), or one of its subfolders after it.
void PickFolder(HWND dialog, FileDialog& d, INT picked, INT current) {
    INT n = static_cast<INT>(SendDlgItemMessageW(dialog, lst2, LB_GETCOUNT, 0, 0));
    // An invalid row, such as the -1 for no selection, puts the highlight back on the current
    // folder.
    if (picked < 0 || picked >= n) {
        SendDlgItemMessageW(dialog, lst2, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
        return;
    }
    std::u16string path;
    for (INT i = 0; i <= std::min(picked, current); ++i)
        path += ListText(dialog, lst2, i) + u"\\";
    if (picked > current)
        path += ListText(dialog, lst2, picked);
    std::u16string full = FullPath(d, path);
    // The folder may have gone since the list was filled, so d.folder changes only after this
    // check.
    if (full.empty() || !IsDirectory(full)) {
        SendDlgItemMessageW(dialog, lst2, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
        return;
    }
    d.folder = full;
    Refill(dialog, d);
}

void PickFilter(HWND dialog, FileDialog& d) {
    INT sel = static_cast<INT>(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0));
    if (sel < 0 || sel >= static_cast<INT>(d.filters.size()))
        return;
    d.filter = sel;
    d.pattern = d.filters[static_cast<size_t>(sel)].pattern;
    WCHAR text[MAX_PATH + 1] = {};
    GetDlgItemTextW(dialog, edt1, text, MAX_PATH + 1);
    // The edit is replaced only when it is empty or shows a pattern; a file name the user has
    // typed stays when the type changes.
    if (text[0] == 0 || IsPattern(text))
        SetName(dialog, d.pattern.c_str());
    Refill(dialog, d);
}

// Ends the dialog with 0, as a cancel does; the stored code is what tells the two apart for the
// caller.
void Fail(HWND dialog, DWORD code) {
    tExtendedError = code;
    EndDialog(dialog, 0);
}

// Writes the result into the caller's buffers; false (with the needed size
// in the first character) when lpstrFile is too small.
bool Store(HWND dialog, FileDialog& d, const std::u16string& text, WORD offset, WORD extension) {
    OPENFILENAMEW* ofn = d.ofn;
    // Two extra characters are needed for the double terminator. C:\A\b.txt has 10 characters and
    // needs nMaxFile of at least 12; with less, the first character receives 12, capped at 0xFFFF,
    // and the dialog ends with an error.
    if (text.size() + 2 > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1)
            ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(text.size() + 2, 0xFFFF));
        Fail(dialog, FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::copy(text.begin(), text.end(), ofn->lpstrFile);
    ofn->lpstrFile[text.size()] = 0;
    ofn->lpstrFile[text.size() + 1] = 0;
    ofn->nFileOffset = offset;
    ofn->nFileExtension = extension;
    ofn->nFilterIndex = d.filter >= 0 ? static_cast<DWORD>(d.filter + 1) : 0;
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        // The title starts at the file offset and is cut to leave room for its terminator: with
        // nMaxFileTitle 5, b.txt becomes b.tx.
        std::u16string title = text.substr(offset);
        title = title.substr(0, std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1));
        std::copy(title.begin(), title.end(), ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[title.size()] = 0;
    }
    return true;
}

// Takes the caption from the dialog, so messages carry the caller's title; returns the button
// chosen, which the overwrite question needs.
INT Ask(HWND dialog, const std::u16string& text, UINT type) {
    WCHAR title[256] = {};
    GetWindowTextW(dialog, title, 256);
    return MessageBoxW(dialog, text.c_str(), title, type);
}

// OK: a pattern filters the list, a folder is entered, names are checked and
// the dialog closes with the result.
void OnOk(HWND dialog, FileDialog& d) {
    WCHAR buffer[2 * MAX_PATH + 2] = {};
    GetDlgItemTextW(dialog, edt1, buffer, 2 * MAX_PATH + 2);
    std::u16string text = buffer;
    // Trailing blanks go first; otherwise a single name followed by a blank would be taken for a
    // list of names in a multi-select dialog.
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    if (text.empty())
        return;
    OPENFILENAMEW* ofn = d.ofn;
    // Several names (blank-separated) in a multi-select dialog.
    if ((ofn->Flags & OFN_ALLOWMULTISELECT) != 0 && !d.save &&
        text.find(u' ') != std::u16string::npos && !IsPattern(text)) {
        std::vector<std::u16string> names;
        for (size_t at = 0; at < text.size();) {
            size_t next = text.find(u' ', at);
            if (next == std::u16string::npos)
                next = text.size();
            // Runs of blanks produce no empty names.
            if (next > at)
                names.push_back(text.substr(at, next - at));
            at = next + 1;
        }
        // Every name is checked before anything is stored, so a bad one leaves the caller's
        // buffers untouched and the dialog open.
        for (const auto& n : names) {
            if (!ValidName(n)) {
                Ask(dialog, n + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
                return;
            }
            if ((ofn->Flags & OFN_FILEMUSTEXIST) != 0 && !IsFile(FullPath(d, n))) {
                Ask(dialog, n + u"\nFile not found.\nCheck the file name and try again.",
                    MB_OK | MB_ICONWARNING);
                return;
            }
        }
        // The classic form: the folder, then each name, separated by blanks.
        std::u16string result = d.folder;
        for (const auto& n : names)
            result += u" " + n;
        // The offset points past the blank after the folder: for C:\A x.txt y.txt it is 5, the x.
        // The extension offset is 0, as there is no single extension to point at.
        if (Store(dialog, d, result, static_cast<WORD>(d.folder.size() + 1), 0))
            EndDialog(dialog, IDOK);
        return;
    }
    std::u16string full = FullPath(d, text);
    if (full.empty()) {
        Ask(dialog, text + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
    }
    // Patterns are handled before the name checks because ValidName refuses wildcards. With C:\A
    // current, sub\*.txt moves to C:\A\sub and lists *.txt there.
    if (IsPattern(text)) {
        std::u16string folder = FolderOf(full);
        if (NameOf(full).empty() || !IsDirectory(folder)) {
            Ask(dialog, text + u"\nThe path does not exist.", MB_OK | MB_ICONWARNING);
            return;
        }
        d.folder = folder;
        d.pattern = NameOf(full);
        SetName(dialog, d.pattern.c_str());
        Refill(dialog, d);
        return;
    }
    // This comes before the default extension is added, so typing the name of an existing folder
    // enters it.
    if (IsDirectory(full)) {
        d.folder = full;
        SetName(dialog, d.pattern.c_str());
        Refill(dialog, d);
        return;
    }
    std::u16string name = NameOf(full);
    if (!ValidName(name)) {
        Ask(dialog, text + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
    }
    // Remembers that the default extension was added here, in which case the name cannot differ
    // from it and the flag test further down is skipped.
    bool extended = false;
    if (ofn->lpstrDefExt != nullptr && ofn->lpstrDefExt[0] != 0 &&
        name.find(u'.') == std::u16string::npos) {
        std::u16string withExt = full + u"." + ofn->lpstrDefExt;
        // An open dialog keeps the plain name when that file exists.
        if (d.save || !IsFile(full)) {
            full = withExt;
            // The name must follow the new path, because the offsets below are worked out from
            // both lengths.
            name = NameOf(full);
            extended = true;
        }
    }
    // This check does not depend on the caller's flags: a file in a folder that does not exist is
    // refused for opening and saving alike.
    if (!IsDirectory(FolderOf(full))) {
        Ask(dialog, text + u"\nThe path does not exist.\nCheck the path and try again.",
            MB_OK | MB_ICONWARNING);
        return;
    }
    if (!d.save && (ofn->Flags & OFN_FILEMUSTEXIST) != 0 && !IsFile(full)) {
        Ask(dialog, name + u"\nFile not found.\nCheck the file name and try again.",
            MB_OK | MB_ICONWARNING);
        return;
    }
    // The test order matters: the question appears only when saving over an existing file with the
    // flag set, and any answer but Yes keeps the dialog open.
    if (d.save && (ofn->Flags & OFN_OVERWRITEPROMPT) != 0 && IsFile(full) &&
        Ask(dialog, name + u" already exists.\nDo you want to replace it?",
            MB_YESNO | MB_ICONWARNING) != IDYES) {
        return;
    }
    size_t dot = name.find_last_of(u'.');
    auto offset = static_cast<WORD>(full.size() - name.size());
    // For C:\A\report.txt the name starts at 15 - 10 = 5 and its dot is at 6, so the extension
    // starts at 5 + 6 + 1 = 12. A name without a dot gives 0.
    WORD extension = dot == std::u16string::npos ? 0 : static_cast<WORD>(offset + dot + 1);
    // Flags carries values both ways, so a bit left from an earlier call is cleared before the
    // comparison decides it; case is ignored there.
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (ofn->lpstrDefExt != nullptr && !extended &&
        (dot == std::u16string::npos || !EqualNoCase(name.substr(dot + 1), ofn->lpstrDefExt)))
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    // When the buffer is too small, Store has already ended the dialog with 0, so IDOK is sent
    // only on success.
    if (Store(dialog, d, full, offset, extension))
        EndDialog(dialog, IDOK);
}

INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* d = reinterpret_cast<FileDialog*>(lParam);
        // Must come before the other setup, since the calls below can send messages back to this
        // procedure, which needs the property to find its state.
        SetPropW(dialog, u"ZelpFileDialog", d);
        OPENFILENAMEW* ofn = d->ofn;
        if (ofn->lpstrTitle != nullptr)
            SetWindowTextW(dialog, ofn->lpstrTitle);
        for (size_t i = 0; i < d->filters.size(); ++i) {
            SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(d->filters[i].description.c_str()));
            SendDlgItemMessageW(dialog, cmb1, CB_SETITEMDATA, i, static_cast<LPARAM>(i + 1));
        }
        if (d->filter >= 0)
            SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(d->filter), 0);
        // The drive text is a temporary that lives until the end of this statement, which covers
        // the synchronous send.
        SendDlgItemMessageW(dialog, cmb2, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(d->folder.substr(0, 2).c_str()));
        SendDlgItemMessageW(dialog, cmb2, CB_SETITEMDATA, 0, 0);
        SendDlgItemMessageW(dialog, cmb2, CB_SETCURSEL, 0, 0);
        std::u16string name = d->initialName;
        // A pattern passed in as the initial file name gives way to the pattern in use, so the
        // edit matches the list.
        if (name.empty() || IsPattern(name))
            name = d->pattern;
        SetName(dialog, name.c_str());
        if ((ofn->Flags & OFN_HIDEREADONLY) != 0)
            ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
        CheckDlgButton(dialog, chx1, (ofn->Flags & OFN_READONLY) != 0 ? BST_CHECKED : 0);
        if ((ofn->Flags & OFN_SHOWHELP) == 0)
            ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
        // The lists are filled before the hook is called, so the hook finds a complete dialog and
        // its own changes come last.
        Refill(dialog, *d);
        // For this one message the hook receives the caller's structure in lParam, and its answer
        // is returned as the dialog's own.
        if ((ofn->Flags & OFN_ENABLEHOOK) != 0)
            return static_cast<INT_PTR>(
                ofn->lpfnHook(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(ofn)));
        return TRUE;
    }
    FileDialog* d = DialogOf(dialog);
    if (d == nullptr)
        return FALSE;
    // The hook sees every message first; a non-zero answer means handled.
    if ((d->ofn->Flags & OFN_ENABLEHOOK) != 0 &&
        d->ofn->lpfnHook(dialog, message, wParam, lParam) != 0)
        return TRUE;
    if (message == WM_NCDESTROY) {
        RemovePropW(dialog, u"ZelpFileDialog");
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOk(dialog, *d);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case lst1:
        // A single click only copies the file name to the edit; a double click also runs OnOk, so
        // it passes the same checks as a typed name.
        if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK) {
            INT sel = static_cast<INT>(SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0));
            WCHAR text[MAX_PATH + 1] = {};
            if (sel >= 0 && SendDlgItemMessageW(dialog, lst1, LB_GETTEXTLEN,
                                                static_cast<WPARAM>(sel), 0) <= MAX_PATH) {
                SendDlgItemMessageW(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(sel),
                                    reinterpret_cast<LPARAM>(text));
                SetName(dialog, text);
                if (HIWORD(wParam) == LBN_DBLCLK)
                    OnOk(dialog, *d);
            }
        }
        return TRUE;
    case lst2:
        if (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK) {
            // The current folder is the last entry of its path.
            INT current = 0;
            // Counts the backslashes after the drive: C:\A\B has two, so its row is 2.
            for (char16_t c : d->folder.substr(2))
                current += c == u'\\' ? 1 : 0;
            // A root has one backslash but sits in row 0, so it needs its own case.
            if (d->folder.size() == 3)
                current = 0;
            PickFolder(dialog, *d,
                       static_cast<INT>(SendDlgItemMessageW(dialog, lst2, LB_GETCURSEL, 0, 0)),
                       current);
        }
        return TRUE;
    case cmb1:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            PickFilter(dialog, *d);
        return TRUE;
    default:
        return FALSE;
    }
}

// The classic layout: name and files left, folders right, types and drives below.
DialogSpec DefaultSpec(bool save) {
    // The identifiers given to the controls are those Proc handles, so a caller's template must
    // use the same ones to get the same behaviour.
    DialogSpec s;
    s.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    s.cx = 280;
    s.cy = 164;
    s.pointSize = 8;
    s.typeface = u"MS Shell Dlg";
    s.title = save ? u"Save As" : u"Open";
    const DWORD list = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    s.items = {
        ControlItem(stc3, u"Static", SS_LEFT, u"File &name:", 6, 6, 90, 9),
        ControlItem(edt1, u"Edit", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, u"", 6, 16, 90, 12),
        ControlItem(lst1, u"ListBox", list, u"", 6, 32, 90, 68),
        ControlItem(stc2, u"Static", SS_LEFT, u"Save file as &type:", 6, 104, 90, 9),
        ControlItem(cmb1, u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, u"", 6, 114, 90,
                    96),
        ControlItem(stc4, u"Static", SS_LEFT, u"&Folders:", 110, 6, 96, 9),
        ControlItem(stc1, u"Static", SS_LEFT, u"", 110, 16, 96, 9),
        ControlItem(lst2, u"ListBox", list, u"", 110, 32, 92, 68),
        ControlItem(cmb2, u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, u"", 110, 114,
                    92, 68),
        ControlItem(IDOK, u"Button", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, u"OK", 222, 6, 50,
                    14),
        ControlItem(IDCANCEL, u"Button", BS_PUSHBUTTON | WS_TABSTOP, u"Cancel", 222, 24, 50, 14),
        ControlItem(pshHelp, u"Button", BS_PUSHBUTTON | WS_TABSTOP, u"&Help", 222, 46, 50, 14),
        ControlItem(chx1, u"Button", BS_AUTOCHECKBOX | WS_TABSTOP, u"&Read only", 222, 68, 50, 12),
    };
    return s;
}

// Pairs of description and pattern, up to the empty string that ends them.
std::vector<Filter> ReadFilters(LPCWSTR text) {
    std::vector<Filter> out;
    if (text == nullptr)
        return out;
    // Stops at the terminating empty string or after 256 pairs. Text, *.txt, empty gives one
    // filter; a last description without a pattern is dropped.
    for (size_t guard = 0; *text != 0 && guard < 256; ++guard) {
        Filter f;
        f.description = text;
        // Steps over the text and its terminator to the next string.
        text += f.description.size() + 1;
        if (*text == 0)
            break;
        f.pattern = text;
        text += f.pattern.size() + 1;
        out.push_back(std::move(f));
    }
    return out;
}

BOOL Run(OPENFILENAMEW* ofn, bool save) {
    tExtendedError = 0;
    // Two structure sizes are accepted, the current one and the shorter version 400 form; the size
    // is tested before other fields are read.
    if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAMEW) &&
                           ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        tExtendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        tExtendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Checked once here, so Proc can call the hook on the flag alone.
    if ((ofn->Flags & OFN_ENABLEHOOK) != 0 && ofn->lpfnHook == nullptr) {
        tExtendedError = CDERR_NOHOOK;
        return FALSE;
    }
    DialogSpec spec;
    // With this flag hInstance is not a module but points at the template itself; it takes
    // precedence over a named template.
    if ((ofn->Flags & OFN_ENABLETEMPLATEHANDLE) != 0) {
        std::string why;
        if (ofn->hInstance == nullptr ||
            !ReadDialogTemplate(reinterpret_cast<const BYTE*>(ofn->hInstance), SIZE_MAX, spec,
                                &why)) {
            tExtendedError = CDERR_NOTEMPLATE;
            return FALSE;
        }
    } else if ((ofn->Flags & OFN_ENABLETEMPLATE) != 0) {
        // The template named by lpTemplateName in the module hInstance.
        if (ofn->hInstance == nullptr || ofn->lpTemplateName == nullptr ||
            !ReadModuleDialogTemplate(ofn->hInstance, ofn->lpTemplateName, spec)) {
            tExtendedError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    } else {
        spec = DefaultSpec(save);
    }
    // A caller's template may be marked as a child window, but the dialog runs on its own with an
    // owner, so the style is turned into a popup.
    spec.style = (spec.style & ~WS_CHILD) | WS_POPUP;

    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.filters = ReadFilters(ofn->lpstrFilter);
    if (!d.filters.empty()) {
        // Index 0 means the first filter and a number too large means the last: with 3 filters, 9
        // becomes 3 and is stored as 2.
        DWORD index = ofn->nFilterIndex == 0 ? 1 : ofn->nFilterIndex;
        d.filter = static_cast<INT>(std::min<size_t>(index, d.filters.size()) - 1);
        d.pattern = d.filters[static_cast<size_t>(d.filter)].pattern;
    } else {
        d.filter = -1;
    }
    // The first folder: the initial folder, else the folder of the given
    // file, else the root of drive C:.
    d.folder = u"C:\\";
    // The scan for the terminator ends at nMaxFile, so a buffer without one is not read past its
    // end.
    std::u16string given(ofn->lpstrFile,
                         std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, u'\0'));
    d.initialName = given;
    auto use = [&](const std::u16string& candidate) {
        std::u16string full = FullPath(d, candidate);
        if (!full.empty() && IsDirectory(full)) {
            d.folder = full;
            return true;
        }
        return false;
    };
    // A path in lpstrFile is tried first, and lpstrInitialDir is used only when that gives no
    // existing folder. On success the edit shows just the last component.
    if (given.find(u'\\') != std::u16string::npos && !FullPath(d, given).empty() &&
        use(FolderOf(FullPath(d, given)))) {
        d.initialName = NameOf(FullPath(d, given));
    } else if (ofn->lpstrInitialDir != nullptr && ofn->lpstrInitialDir[0] != 0) {
        use(ofn->lpstrInitialDir);
    }
    INT_PTR r = RunModal(ofn->hInstance, spec, ofn->hwndOwner, Proc, reinterpret_cast<LPARAM>(&d));
    // A more exact code that is already set is kept; the general one only fills in when the dialog
    // failed without giving a reason.
    if (r == -1 && tExtendedError == 0)
        tExtendedError = CDERR_DIALOGFAILURE;
    // Only IDOK counts as success, and OnOk sends it only after Store has filled the caller's
    // buffers.
    return r == IDOK ? TRUE : FALSE;
}

} // namespace
} // namespace zelp::platform::win

using namespace zelp::platform;
using namespace zelp::platform::win;

extern "C" {

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
    return Run(ofn, false);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
    return Run(ofn, true);
}

// Holds the outcome of the calling thread's latest dialog, so it should be read before that thread
// opens another one.
DWORD CommDlgExtendedError() {
    return tExtendedError;
}

} // extern "C"
