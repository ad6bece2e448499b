// Property sheets: page handles, the modal sheet window with its tab row and
// buttons, page creation at first activation and the notifications of
// activation, apply and reset.
#include "platform/user/propsheet.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/system_info.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_internal.h"

#include <algorithm>
#include <cstring>
#include <set>

// Implements modal property sheets on top of the dialog functions. CreatePropertySheetPageW copies
// a description into a heap handle and registers it in a lock-guarded set of live handles.
// PropertySheetW gathers the handles into a Sheet on its stack, builds a dialog layout from the
// largest page and runs it with SheetProc. Tab clicks, buttons and PSM_ messages then go through a
// few helpers: LeaveCurrent asks the old page, Activate makes and shows the new one, and Apply and
// Cancel notify the created pages. The dialog must have ended before the handles are released,
// since the sheet reads their descriptions while it runs.
struct PropSheetPage {
    std::vector<BYTE> bytes; // the caller's description, dwSize bytes
    // Points into bytes, so it is valid only until the handle is deleted and must be fetched again
    // if bytes is ever resized.
    PROPSHEETPAGEW* Page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace zelp::platform::win {
namespace {

// "NAME Properties" in the user's interface language.
std::u16string PropertiesTitle(const std::u16string& name) {
    constexpr LANGID kJapanese = 0x11;
    // The low ten bits of a LANGID are the primary language, so 0x0411 & 0x3FF gives 0x11 and
    // every regional variant matches.
    if ((GetUserDefaultUILanguage() & 0x3FF) == kJapanese)
        return name + u"\u306E\u30D7\u30ED\u30D1\u30C6\u30A3"; // "のプロパティ"
    return name.empty() ? u"Properties" : name + u" Properties";
}

// The sheet's own buttons in the user's interface language.
struct ButtonTexts {
    const char16_t* ok;
    const char16_t* cancel;
    const char16_t* apply;
    const char16_t* help;
};
const ButtonTexts& SheetButtonTexts() {
    constexpr LANGID kJapanese = 0x11;
    static constexpr ButtonTexts kEnglish{u"OK", u"Cancel", u"&Apply", u"Help"};
    // "キャンセル", "適用(&A)", "ヘルプ"
    static constexpr ButtonTexts kJapaneseTexts{u"OK", u"\u30AD\u30E3\u30F3\u30BB\u30EB",
                                                u"\u9069\u7528(&A)", u"\u30D8\u30EB\u30D7"};
    return (GetUserDefaultUILanguage() & 0x3FF) == kJapanese ? kJapaneseTexts : kEnglish;
}

// Room a page description may carry after the structure for its owner's data.
constexpr DWORD kLargestPage = 64 * 1024;

// Guards LivePages. The mutex is not recursive, so page callbacks must run with it released: they
// may create or destroy pages themselves. It is allocated once and not freed, which keeps it
// usable during static destruction.
std::mutex& PagesLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::set<HPROPSHEETPAGE>& LivePages() {
    static auto* pages = new std::set<HPROPSHEETPAGE>;
    return *pages;
}

// Looks the pointer up without dereferencing it, so a handle already destroyed can be asked about.
// The answer holds only while the lock is held; Release therefore checks again by erasing.
bool IsLive(HPROPSHEETPAGE page) {
    std::lock_guard guard(PagesLock());
    return page != nullptr && LivePages().count(page) != 0;
}

// Ends a handle's life: it leaves the live set first, then the owner is told, then the memory
// goes.
void Release(HPROPSHEETPAGE page) {
    {
        std::lock_guard guard(PagesLock());
        // Whoever erases the entry does the rest, so a second Release of the same handle returns
        // here without touching the freed memory.
        if (LivePages().erase(page) == 0)
            return;
    }
    // The callback gets the handle's own copy, including data kept after the structure, so it must
    // run before the delete.
    PROPSHEETPAGEW* psp = page->Page();
    if ((psp->dwFlags & PSP_USECALLBACK) != 0 && psp->pfnCallback != nullptr)
        psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
    // Undoes the increment made in CreatePropertySheetPageW under the same flag and null test; the
    // two conditions must stay alike or the owner's count drifts.
    if ((psp->dwFlags & PSP_USEREFPARENT) != 0 && psp->pcRefParent != nullptr)
        --*psp->pcRefParent;
    delete page;
}

// The template of a page: in memory, or a dialog resource of its module
// (read within the resource's own size).
bool PageTemplate(PROPSHEETPAGEW* psp, DialogSpec& spec) {
    std::string why;
    // pResource and pszTemplate share a union, so this flag decides which of the two may be read.
    if ((psp->dwFlags & PSP_DLGINDIRECT) != 0) {
        return psp->pResource != nullptr &&
               ReadDialogTemplate(reinterpret_cast<const BYTE*>(psp->pResource), SIZE_MAX, spec,
                                  &why);
    }
    HRSRC found = FindResourceW(psp->hInstance, psp->pszTemplate, RT_DIALOG);
    HGLOBAL loaded = found != nullptr ? LoadResource(psp->hInstance, found) : nullptr;
    const auto* data = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    return data != nullptr &&
           ReadDialogTemplate(data, SizeofResource(psp->hInstance, found), spec, &why);
}

// One page of a running sheet. The index in Sheet::pages is also the index of its tab.
struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    DialogSpec spec;
    // False when the template could not be read; the page keeps its tab, but Create refuses it.
    bool readable = false;
    // Null until the page is first activated; notifications skip pages without a window.
    HWND window = nullptr;
    // Set when the creation callback or the window creation fails, so later activations do not try
    // again.
    bool failed = false;
};

// State of one running sheet. It lives on the stack of PropertySheetW while the window holds a
// bare pointer to it, so nothing may use it once the modal run has returned.
struct Sheet {
    const PROPSHEETHEADERW* header = nullptr;
    HWND window = nullptr;
    std::vector<SheetPage> pages;
    // Index of the shown page, or -1 while no page has been activated.
    INT current = -1;
    // Page windows that reported unsaved changes. Being a set, it counts a page once however often
    // it reports.
    std::set<HWND> changed;
    INT_PTR restart = 0; // ID_PSRESTARTWINDOWS / ID_PSREBOOTSYSTEM asked by a page
    // Set by a successful Apply and not cleared again; Cancel uses it to choose its result.
    bool applied = false;
    // Largest page width and height, in dialog units as in the templates.
    SHORT pageCx = 0, pageCy = 0;
};

constexpr SHORT kMargin = 7;
constexpr SHORT kTabRow = 14;
constexpr SHORT kButtonCx = 50;
constexpr SHORT kButtonCy = 14;
constexpr SHORT kButtonGap = 4;

// Null until WM_INITDIALOG has stored the pointer.
Sheet* SheetOf(HWND window) {
    return reinterpret_cast<Sheet*>(GetWindowLongPtrW(window, DWLP_USER));
}

// A dialog procedure's return value only says that the message was handled; the sender's answer
// has to go through DWLP_MSGRESULT.
INT_PTR Reply(HWND window, LRESULT value) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
    return TRUE;
}

// Sends a notification synchronously and returns the page's answer. The structure is on this stack
// frame, so a page must not keep its address.
LRESULT Notify(Sheet& s, HWND page, INT code, LPARAM lParam) {
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s.window;
    n.hdr.idFrom = 0;
    n.hdr.code = static_cast<UINT>(code);
    n.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Makes the window of page i at its first activation.
bool Create(Sheet& s, INT i) {
    SheetPage& p = s.pages[static_cast<size_t>(i)];
    if (p.window != nullptr)
        return true;
    if (p.failed || !p.readable)
        return false;
    PROPSHEETPAGEW* psp = p.handle->Page();
    // The callback can veto the page by answering 0. It runs before any window exists, and only
    // once, because the outcome is kept in window or failed.
    if ((psp->dwFlags & PSP_USECALLBACK) != 0 && psp->pfnCallback != nullptr &&
        psp->pfnCallback(nullptr, PSPCB_CREATE, psp) == 0) {
        p.failed = true;
        return false;
    }
    // Works on a copy, so the spec stored in the page stays as it was read from the template.
    DialogSpec spec = p.spec;
    // Turns a template that may describe a captioned pop-up into a borderless child. WS_VISIBLE is
    // removed so that the page stays hidden until it accepts PSN_SETACTIVE in Activate.
    spec.style = (spec.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU | DS_MODALFRAME)) |
                 WS_CHILD | DS_CONTROL;
    spec.exStyle |= WS_EX_CONTROLPARENT;
    // Places the page inside the tab control built by SheetSpec: x is 7 + 4 = 11 and y is 7 + 14 +
    // 4 = 25, which leaves 4 units on each side.
    spec.x = kMargin + 4;
    spec.y = kMargin + kTabRow + 4;
    // The page's dialog procedure receives the handle's copy of the description as its creation
    // parameter, not the caller's structure.
    p.window = CreateDialogFromSpec(psp->hInstance, spec, s.window, psp->pfnDlgProc,
                                    reinterpret_cast<LPARAM>(psp));
    if (p.window == nullptr) {
        p.failed = true;
    } else { // a page lies over the tab control's pane
        SetWindowPos(p.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The tabs are written in the pages' font, which knows the pages'
        // language.
        HWND tab = GetDlgItem(s.window, ID_SHEET_TABCONTROL);
        LRESULT font = SendMessageW(p.window, WM_GETFONT, 0, 0);
        // The font is set only when it differs. With several page fonts, the tabs take that of the
        // page created last.
        if (tab != nullptr && font != 0 && SendMessageW(tab, WM_GETFONT, 0, 0) != font)
            SendMessageW(tab, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    }
    return p.window != nullptr;
}

// The Help button exists only with PSH_HASHELP; here it is enabled or greyed for each page by
// PSP_HASHELP.
void UpdateHelp(Sheet& s) {
    HWND help = GetDlgItem(s.window, IDHELP);
    if (help == nullptr || s.current < 0)
        return;
    EnableWindow(
        help, (s.pages[static_cast<size_t>(s.current)].handle->Page()->dwFlags & PSP_HASHELP) != 0);
}

// Shows page i: made when it is new, then PSN_SETACTIVE; false when it
// cannot be made or refuses (-1) to be shown.
bool Activate(Sheet& s, INT i) {
    // The range test comes first because Create indexes pages without checking; an index of -1
    // from PSM_SETCURSEL ends here.
    if (i < 0 || i >= static_cast<INT>(s.pages.size()) || !Create(s, i))
        return false;
    HWND page = s.pages[static_cast<size_t>(i)].window;
    // Asked before the old page is hidden, so a refusal leaves the old page and s.current as they
    // were. The refusing page keeps its hidden window for a later attempt.
    if (Notify(s, page, PSN_SETACTIVE, 0) == -1)
        return false;
    if (s.current >= 0 && s.current != i) {
        if (HWND old = s.pages[static_cast<size_t>(s.current)].window)
            ShowWindow(old, SW_HIDE);
    }
    s.current = i;
    // Brings the tab row in step when the switch came from a message, the start page or a refused
    // apply instead of a click.
    SendDlgItemMessageW(s.window, ID_SHEET_TABCONTROL, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
    ShowWindow(page, SW_SHOW);
    UpdateHelp(s);
    return true;
}

HWND CurrentPage(const Sheet& s) {
    return s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].window : nullptr;
}

// PSN_KILLACTIVE to the current page: false when it keeps the focus.
bool LeaveCurrent(Sheet& s) {
    HWND page = CurrentPage(s);
    // Without a current page there is nobody to object, so leaving succeeds.
    return page == nullptr || Notify(s, page, PSN_KILLACTIVE, 0) == 0;
}

// Apply (OK or the Apply button): every created page in order gets
// PSN_APPLY; false when a page refuses, the sheet then stays open.
bool Apply(Sheet& s, bool ok) {
    // The current page can refuse here, before any page has been told to apply.
    if (!LeaveCurrent(s))
        return false;
    for (size_t i = 0; i < s.pages.size(); ++i) {
        HWND page = s.pages[i].window;
        if (page == nullptr)
            continue;
        // lParam tells the page whether the sheet is about to close (OK) or stays open (Apply).
        LRESULT r = Notify(s, page, PSN_APPLY, ok ? TRUE : FALSE);
        // Brings the refusing page to the front. Pages before it have already applied and are not
        // undone: if page 1 of 0 to 2 refuses, page 0 has applied and page 2 is not asked.
        if (r == PSNRET_INVALID) {
            Activate(s, static_cast<INT>(i));
            return false;
        }
        if (r == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
        // A page may have closed the sheet while handling PSN_APPLY; the loop must not go on to
        // notify windows that went with it.
        if (!IsWindow(s.window))
            return false;
    }
    // Reached only when no created page refused, so the sheet has no pending changes and the Apply
    // button is greyed again.
    s.applied = true;
    s.changed.clear();
    if (HWND apply = GetDlgItem(s.window, ID_APPLY_NOW))
        EnableWindow(apply, FALSE);
    return true;
}

void Ok(Sheet& s) {
    // A restart request replaces the plain 1. The requests are combined by OR, so 2 and 3 together
    // give 3, the reboot.
    if (Apply(s, true))
        EndDialog(s.window, s.restart != 0 ? s.restart : 1);
}

void Cancel(Sheet& s) {
    // Any nonzero answer from the current page keeps the sheet open; the other pages are not
    // asked.
    if (HWND page = CurrentPage(s); page != nullptr && Notify(s, page, PSN_QUERYCANCEL, 0) != 0)
        return;
    // Every created page is reset, not just the visible one, as each may hold edits to discard.
    for (auto& p : s.pages) {
        if (p.window != nullptr)
            Notify(s, p.window, PSN_RESET, FALSE);
    }
    // After an earlier successful Apply, cancelling still returns 1 or the restart code, since
    // changes have been made; 0 means that nothing was applied.
    EndDialog(s.window, s.applied ? (s.restart != 0 ? s.restart : 1) : 0);
}

// Dialog procedure of the sheet window. It turns button clicks, tab notifications and PSM_
// messages into calls of the helpers above.
INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* s = reinterpret_cast<Sheet*>(lParam);
        // The window and the DWLP_USER pointer must be set before the first Activate: Create needs
        // the parent window, and a page may send PSM_ messages while it is being made.
        s->window = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        HWND tab = GetDlgItem(window, ID_SHEET_TABCONTROL);
        for (size_t i = 0; i < s->pages.size(); ++i) {
            PROPSHEETPAGEW* psp = s->pages[i].handle->Page();
            std::u16string title = s->pages[i].spec.title;
            // A title that is a resource id is not a readable pointer, so the template's own
            // caption stays in that case.
            if ((psp->dwFlags & PSP_USETITLE) != 0 && psp->pszTitle != nullptr &&
                !IS_INTRESOURCE(psp->pszTitle))
                title = psp->pszTitle;
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = title.data();
            item.lParam = static_cast<LPARAM>(i);
            // Unreadable pages get a tab too, which keeps tab positions equal to page indexes; the
            // selection code relies on that.
            SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        const PROPSHEETHEADERW* h = s->header;
        INT start = 0;
        // nStartPage shares its storage with pStartPage, so it is read as a number only when the
        // flag is absent; otherwise the sheet starts at page 0.
        if ((h->dwFlags & PSH_USEPSTARTPAGE) == 0)
            start = static_cast<INT>(std::min<UINT>(h->nStartPage, h->nPages - 1));
        // With no pages the clamp above wraps around, and the modulo below would divide by zero,
        // so start must not be used.
        if (s->pages.empty())
            return TRUE;
        // A page that cannot be shown gives its turn to the next one.
        for (size_t tried = 0; tried < s->pages.size(); ++tried) {
            // Walks once round the pages from the start: with 4 pages and start 2 the order is 2,
            // 3, 0, 1. The modulo also covers pages left out by PropertySheetW. If all refuse, the
            // sheet opens with current at -1.
            if (Activate(*s,
                         static_cast<INT>((static_cast<size_t>(start) + tried) % s->pages.size())))
                break;
        }
        return TRUE;
    }
    Sheet* s = SheetOf(window);
    // Messages that arrive before WM_INITDIALOG have no sheet yet and are left to the default
    // handling.
    if (s == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (id == IDOK) {
            Ok(*s);
            return TRUE;
        }
        if (id == IDCANCEL) {
            Cancel(*s);
            return TRUE;
        }
        if (id == ID_APPLY_NOW) {
            Apply(*s, false);
            return TRUE;
        }
        if (id == IDHELP) {
            if (HWND page = CurrentPage(*s))
                Notify(*s, page, PSN_HELP, 0);
            return TRUE;
        }
        // Buttons the sheet does not know (added by a page) belong to the page.
        if (HWND page = CurrentPage(*s))
            SendMessageW(page, WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm == nullptr || nm->idFrom != ID_SHEET_TABCONTROL)
            return FALSE;
        // The tab control reads TRUE as a veto, so the result of LeaveCurrent is inverted.
        if (nm->code == static_cast<UINT>(TCN_SELCHANGING))
            return Reply(window, LeaveCurrent(*s) ? FALSE : TRUE);
        if (nm->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // The control has already moved its selection by now, and the old page agreed at
            // TCN_SELCHANGING, so only Activate remains. If it fails, the selection is put back to
            // the page still shown.
            INT want = static_cast<INT>(
                SendDlgItemMessageW(window, ID_SHEET_TABCONTROL, TCM_GETCURSEL, 0, 0));
            if (!Activate(*s, want))
                SendDlgItemMessageW(window, ID_SHEET_TABCONTROL, TCM_SETCURSEL,
                                    static_cast<WPARAM>(s->current), 0);
        }
        return TRUE;
    }
    case PSM_SETCURSEL: {
        INT index = static_cast<INT>(wParam);
        // A page handle in lParam takes precedence over the index in wParam. An unknown handle
        // leaves -1, which Activate rejects.
        if (lParam != 0) {
            index = -1;
            for (size_t i = 0; i < s->pages.size(); ++i) {
                if (s->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam))
                    index = static_cast<INT>(i);
            }
        }
        // The order matters: the current page may refuse to be left, and then the new page is
        // neither made nor notified.
        return Reply(window, LeaveCurrent(*s) && Activate(*s, index) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
        s->changed.insert(reinterpret_cast<HWND>(wParam));
        if (HWND apply = GetDlgItem(window, ID_APPLY_NOW))
            EnableWindow(apply, TRUE);
        return Reply(window, 0);
    case PSM_UNCHANGED:
        s->changed.erase(reinterpret_cast<HWND>(wParam));
        // One page taking back its change is not enough; the button is greyed only when no other
        // page still has one.
        if (HWND apply = GetDlgItem(window, ID_APPLY_NOW); apply != nullptr && s->changed.empty())
            EnableWindow(apply, FALSE);
        return Reply(window, 0);
    case PSM_RESTARTWINDOWS:
        s->restart |= ID_PSRESTARTWINDOWS;
        return Reply(window, 0);
    case PSM_REBOOTSYSTEM:
        s->restart |= ID_PSREBOOTSYSTEM;
        return Reply(window, 0);
    case PSM_CANCELTOCLOSE:
        if (HWND cancel = GetDlgItem(window, IDCANCEL))
            EnableWindow(cancel, FALSE);
        SetDlgItemTextW(window, IDOK, u"Close");
        return Reply(window, 0);
    case PSM_APPLY:
        // Same path as the Apply button: the sheet stays open, and the sender learns whether the
        // pages accepted.
        return Reply(window, Apply(*s, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON:
        switch (wParam) {
        case PSBTN_OK:
            Ok(*s);
            break;
        case PSBTN_CANCEL:
            Cancel(*s);
            break;
        case PSBTN_APPLYNOW:
            Apply(*s, false);
            break;
        case PSBTN_HELP:
            if (HWND page = CurrentPage(*s))
                Notify(*s, page, PSN_HELP, 0);
            break;
        default:
            break;
        }
        return Reply(window, 0);
    case PSM_GETTABCONTROL:
        return Reply(window, reinterpret_cast<LRESULT>(GetDlgItem(window, ID_SHEET_TABCONTROL)));
    case PSM_GETCURRENTPAGEHWND:
        return Reply(window, reinterpret_cast<LRESULT>(CurrentPage(*s)));
    case PSM_SETTITLEW: {
        auto text = reinterpret_cast<LPCWSTR>(lParam);
        if (text != nullptr && !IS_INTRESOURCE(text)) {
            std::u16string title = text;
            // PSH_PROPTITLE in wParam asks for the same decoration that SheetSpec applies to the
            // first caption.
            if ((wParam & PSH_PROPTITLE) != 0)
                title = PropertiesTitle(title);
            SetWindowTextW(window, title.c_str());
        }
        return Reply(window, 0);
    }
    default:
        // Leaves messages not handled here to the dialog's default processing.
        return FALSE;
    }
}

// The sheet window: the tab row over the pages, the buttons below, right-aligned.
DialogSpec SheetSpec(const PROPSHEETHEADERW& h, const Sheet& s) {
    DialogSpec spec;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    spec.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    if ((h.dwFlags & PSH_NOCONTEXTHELP) == 0 && (h.dwFlags & PSH_HASHELP) != 0)
        spec.exStyle |= WS_EX_CONTEXTHELP;
    spec.pointSize = 8;
    spec.typeface = u"MS Shell Dlg";
    if (h.pszCaption != nullptr && !IS_INTRESOURCE(h.pszCaption))
        spec.title = h.pszCaption;
    if ((h.dwFlags & PSH_PROPTITLE) != 0)
        spec.title = PropertiesTitle(spec.title);
    // Keeps the sheet at least 4 * (50 + 4) = 216 units wide inside, so four buttons fit even over
    // a narrow page.
    SHORT pageCx = std::max<SHORT>(s.pageCx, 4 * (kButtonCx + kButtonGap));
    // 8 is the 4 unit border on each side of the page, matching its position in Create. The
    // narrowest sheet is 216 + 14 + 8 = 238 units wide.
    spec.cx = static_cast<SHORT>(pageCx + 2 * kMargin + 8);
    // For a page 200 units high this is 7 + 14 + 200 + 8 + 7 = 236, one margin below the tab
    // control, and the sheet becomes 236 + 14 + 7 = 257 high.
    SHORT buttonsY = static_cast<SHORT>(kMargin + kTabRow + s.pageCy + 8 + kMargin);
    spec.cy = static_cast<SHORT>(buttonsY + kButtonCy + kMargin);
    spec.items.push_back(ControlItem(ID_SHEET_TABCONTROL, WC_TABCONTROLW, WS_TABSTOP, u"", kMargin,
                                     kMargin, static_cast<SHORT>(pageCx + 8),
                                     static_cast<SHORT>(kTabRow + s.pageCy + 8)));
    struct Button {
        WORD id;
        const char16_t* text;
        DWORD style;
    };
    const ButtonTexts& texts = SheetButtonTexts();
    std::vector<Button> buttons = {{IDOK, texts.ok, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
                                   {IDCANCEL, texts.cancel, BS_PUSHBUTTON | WS_TABSTOP}};
    // Starts disabled; PSM_CHANGED enables it. Code that looks the button up tests for null
    // because this flag can leave it out.
    if ((h.dwFlags & PSH_NOAPPLYNOW) == 0)
        buttons.push_back({ID_APPLY_NOW, texts.apply, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED});
    if ((h.dwFlags & PSH_HASHELP) != 0)
        buttons.push_back({IDHELP, texts.help, BS_PUSHBUTTON | WS_TABSTOP});
    // The last button has no gap after it, so one gap is added back. With three buttons in a 238
    // unit sheet, x is 238 - 7 - 162 + 4 = 73, and the last button ends at 231, one margin from
    // the edge.
    SHORT x = static_cast<SHORT>(spec.cx - kMargin -
                                 static_cast<SHORT>(buttons.size()) * (kButtonCx + kButtonGap) +
                                 kButtonGap);
    for (const auto& b : buttons) {
        spec.items.push_back(
            ControlItem(b.id, u"Button", b.style, b.text, x, buttonsY, kButtonCx, kButtonCy));
        x = static_cast<SHORT>(x + kButtonCx + kButtonGap);
    }
    return spec;
}

} // namespace
} // namespace zelp::platform::win

using namespace zelp::platform;
using namespace zelp::platform::win;

extern "C" {

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page) {
    // The lower bound makes sure that the fields up to pcRefParent are present; the upper one
    // limits how much is copied.
    if (page == nullptr || page->dwSize < PROPSHEETPAGEW_V1_SIZE || page->dwSize > kLargestPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new PropSheetPage;
    handle->bytes.assign(reinterpret_cast<const BYTE*>(page),
                         reinterpret_cast<const BYTE*>(page) + page->dwSize);
    // A 72 byte description is padded to the full 96 with zeros, so the later fields can be read
    // as null. dwSize itself keeps the caller's value.
    if (handle->bytes.size() < sizeof(PROPSHEETPAGEW))
        handle->bytes.resize(sizeof(PROPSHEETPAGEW), 0);
    PROPSHEETPAGEW* psp = handle->Page();
    {
        std::lock_guard guard(PagesLock());
        LivePages().insert(handle);
    }
    if ((psp->dwFlags & PSP_USEREFPARENT) != 0 && psp->pcRefParent != nullptr)
        ++*psp->pcRefParent;
    // Called after the handle is registered and with the lock released, so the callback can use
    // the page functions.
    if ((psp->dwFlags & PSP_USECALLBACK) != 0 && psp->pfnCallback != nullptr)
        psp->pfnCallback(nullptr, PSPCB_ADDREF, psp);
    return handle;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!IsLive(page)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(page);
    return TRUE;
}

INT_PTR PropertySheetW(const PROPSHEETHEADERW* header) {
    // Checking phpage also covers ppsp, since the two share a union. A sheet with no pages is
    // accepted.
    if (header == nullptr || header->dwSize < PROPSHEETHEADERW_V1_SIZE ||
        (header->dwFlags & (PSH_MODELESS | PSH_WIZARD)) != 0 ||
        (header->nPages != 0 && header->phpage == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Sheet s;
    s.header = header;
    // Every handle in this list is released at the end, so a handle passed in must not be used
    // after the call.
    std::vector<HPROPSHEETPAGE> owned; // made here from descriptions, or handed in
    for (UINT i = 0; i < header->nPages; ++i) {
        HPROPSHEETPAGE handle = nullptr;
        if ((header->dwFlags & PSH_PROPSHEETPAGE) != 0) {
            const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(
                reinterpret_cast<const BYTE*>(header->ppsp) + [&] {
                    // Descriptions lie one after another, each with its own dwSize, so the offset
                    // is the sum of the sizes before it: after sizes 104 and 96 the third starts
                    // at byte 200. Plain array indexing would miss the extra data.
                    size_t at = 0;
                    for (UINT k = 0; k < i; ++k) {
                        const auto* prev = reinterpret_cast<const PROPSHEETPAGEW*>(
                            reinterpret_cast<const BYTE*>(header->ppsp) + at);
                        at += prev->dwSize;
                    }
                    return at;
                }());
            handle = CreatePropertySheetPageW(psp);
        } else if (IsLive(header->phpage[i])) {
            handle = header->phpage[i];
        }
        if (handle == nullptr)
            continue; // a page that does not exist is left out
        owned.push_back(handle);
        SheetPage p;
        p.handle = handle;
        p.readable = PageTemplate(handle->Page(), p.spec);
        // The sheet is sized once for its largest page, as pages are created later and the window
        // does not grow.
        s.pageCx = std::max(s.pageCx, p.spec.cx);
        s.pageCy = std::max(s.pageCy, p.spec.cy);
        s.pages.push_back(std::move(p));
    }
    DialogSpec spec = SheetSpec(*header, s);
    INT_PTR result = RunModal(header->hInstance, spec, header->hwndParent, SheetProc,
                              reinterpret_cast<LPARAM>(&s));
    // Runs whatever the result was, and only after the modal run. A handle listed twice is
    // harmless, because the second Release no longer finds it in the live set.
    for (HPROPSHEETPAGE page : owned)
        Release(page);
    return result;
}

} // extern "C"
