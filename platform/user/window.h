// Windows, messages, dialogs and the standard controls, without a display.
//
// Every window lives in one process-wide handle table; each thread has its
// own message queue.  Nothing is drawn: painting hands out a pseudo device
// context, and user input comes from a script of user actions
// (platform/user/window_script.h) played as the messages a real user's actions
// cause.  Layouts of the structures match 64-bit Windows byte for byte.
#pragma once

#include "platform/kernel/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using ATOM = WORD;
using HBRUSH = void*;
using HCURSOR = HICON;
struct HTREEITEM__;
using HTREEITEM = HTREEITEM__*;

// Window messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_NEXTDLGCTL 0x0028u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_DELETEITEM 0x002Du
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_COMPAREITEM 0x0039u
#define WM_NOTIFY 0x004Eu
#define WM_HELP 0x0053u
#define WM_CONTEXTMENU 0x007Bu
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_GETDLGCODE 0x0087u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_ENTERIDLE 0x0121u
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_PARENTNOTIFY 0x0210u
#define WM_CAPTURECHANGED 0x0215u
#define WM_CUT 0x0300u
#define WM_COPY 0x0301u
#define WM_PASTE 0x0302u
#define WM_CLEAR 0x0303u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_CONTROLPARENT 0x00010000u
#define DS_SETFONT 0x00000040u
#define DS_MODALFRAME 0x00000080u
#define DS_CONTROL 0x00000400u
#define DS_CENTER 0x00000800u

// Window slots of Get/SetWindowLongPtrW; DWLP_* are the dialog's own.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

#define GW_HWNDFIRST 0u
#define GW_HWNDLAST 1u
#define GW_HWNDNEXT 2u
#define GW_HWNDPREV 3u
#define GW_OWNER 4u
#define GW_CHILD 5u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define RDW_INVALIDATE 0x0001u
#define RDW_ERASE 0x0004u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define CW_USEDEFAULT (static_cast<INT>(0x80000000))

#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u

#define VK_BACK 0x08u
#define VK_TAB 0x09u
#define VK_RETURN 0x0Du
#define VK_SHIFT 0x10u
#define VK_CONTROL 0x11u
#define VK_ESCAPE 0x1Bu
#define VK_SPACE 0x20u
#define VK_PRIOR 0x21u
#define VK_NEXT 0x22u
#define VK_END 0x23u
#define VK_HOME 0x24u
#define VK_LEFT 0x25u
#define VK_UP 0x26u
#define VK_RIGHT 0x27u
#define VK_DOWN 0x28u
#define VK_DELETE 0x2Eu
#define VK_F1 0x70u
#define VK_PACKET 0xE7u

#define DLGC_WANTARROWS 0x0001u
#define DLGC_WANTTAB 0x0002u
#define DLGC_WANTALLKEYS 0x0004u
#define DLGC_HASSETSEL 0x0008u
#define DLGC_DEFPUSHBUTTON 0x0010u
#define DLGC_UNDEFPUSHBUTTON 0x0020u
#define DLGC_RADIOBUTTON 0x0040u
#define DLGC_WANTCHARS 0x0080u
#define DLGC_STATIC 0x0100u
#define DLGC_BUTTON 0x2000u

// Message boxes and their answers.
#define MB_OK 0x0000u
#define MB_OKCANCEL 0x0001u
#define MB_ABORTRETRYIGNORE 0x0002u
#define MB_YESNOCANCEL 0x0003u
#define MB_YESNO 0x0004u
#define MB_RETRYCANCEL 0x0005u
#define MB_TYPEMASK 0x000Fu
#define MB_ICONHAND 0x0010u
#define MB_ICONERROR 0x0010u
#define MB_ICONQUESTION 0x0020u
#define MB_ICONEXCLAMATION 0x0030u
#define MB_ICONWARNING 0x0030u
#define MB_ICONASTERISK 0x0040u
#define MB_ICONINFORMATION 0x0040u
#define MB_ICONMASK 0x00F0u
#define MB_DEFBUTTON2 0x0100u
#define MB_DEFBUTTON3 0x0200u
#define MB_DEFMASK 0x0F00u
#define MB_SYSTEMMODAL 0x1000u
#define MB_TASKMODAL 0x2000u
#define MB_SETFOREGROUND 0x10000u
#define MB_TOPMOST 0x40000u
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_CONTEXTPOPUP 0x0008u
#define HELP_CONTEXTMENU 0x000Au
#define HELP_FINDER 0x000Bu
#define HELP_WM_HELP 0x000Cu
#define HELPINFO_WINDOW 0x0001

// Buttons.
#define BS_PUSHBUTTON 0x0u
#define BS_DEFPUSHBUTTON 0x1u
#define BS_CHECKBOX 0x2u
#define BS_AUTOCHECKBOX 0x3u
#define BS_RADIOBUTTON 0x4u
#define BS_3STATE 0x5u
#define BS_AUTO3STATE 0x6u
#define BS_GROUPBOX 0x7u
#define BS_AUTORADIOBUTTON 0x9u
#define BS_OWNERDRAW 0xBu
#define BS_TYPEMASK 0xFu
#define BS_BITMAP 0x80u
#define BS_NOTIFY 0x4000u
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_GETSTATE 0x00F2u
#define BM_SETSTATE 0x00F3u
#define BM_SETSTYLE 0x00F4u
#define BM_CLICK 0x00F5u
#define BM_GETIMAGE 0x00F6u
#define BM_SETIMAGE 0x00F7u
#define BST_UNCHECKED 0x0u
#define BST_CHECKED 0x1u
#define BST_INDETERMINATE 0x2u
#define BST_PUSHED 0x4u
#define BST_FOCUS 0x8u
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Statics.
#define SS_LEFT 0x00u
#define SS_CENTER 0x01u
#define SS_RIGHT 0x02u
#define SS_ICON 0x03u
#define SS_OWNERDRAW 0x0Du
#define SS_BITMAP 0x0Eu
#define SS_TYPEMASK 0x1Fu
#define SS_NOTIFY 0x0100u
#define STM_SETICON 0x0170u
#define STM_GETICON 0x0171u
#define STM_SETIMAGE 0x0172u
#define STM_GETIMAGE 0x0173u
#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define STN_CLICKED 0

// Edits.
#define ES_LEFT 0x0000u
#define ES_MULTILINE 0x0004u
#define ES_UPPERCASE 0x0008u
#define ES_LOWERCASE 0x0010u
#define ES_PASSWORD 0x0020u
#define ES_AUTOHSCROLL 0x0080u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_GETMODIFY 0x00B8u
#define EM_SETMODIFY 0x00B9u
#define EM_GETLINECOUNT 0x00BAu
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
#define EM_SETLIMITTEXT 0x00C5u
#define EM_SETPASSWORDCHAR 0x00CCu
#define EM_SETREADONLY 0x00CFu
#define EM_GETPASSWORDCHAR 0x00D2u
#define EM_GETLIMITTEXT 0x00D5u
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// List boxes.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_OWNERDRAWVARIABLE 0x0020u
#define LBS_HASSTRINGS 0x0040u
#define LBS_MULTICOLUMN 0x0200u
#define LB_ADDSTRING 0x0180u
#define LB_INSERTSTRING 0x0181u
#define LB_DELETESTRING 0x0182u
#define LB_RESETCONTENT 0x0184u
#define LB_SETCURSEL 0x0186u
#define LB_GETCURSEL 0x0188u
#define LB_GETTEXT 0x0189u
#define LB_GETTEXTLEN 0x018Au
#define LB_GETCOUNT 0x018Bu
#define LB_SELECTSTRING 0x018Cu
#define LB_GETTOPINDEX 0x018Eu
#define LB_FINDSTRING 0x018Fu
#define LB_SETCOLUMNWIDTH 0x0195u
#define LB_SETTOPINDEX 0x0197u
#define LB_GETITEMRECT 0x0198u
#define LB_GETITEMDATA 0x0199u
#define LB_SETITEMDATA 0x019Au
#define LB_SETITEMHEIGHT 0x01A0u
#define LB_GETITEMHEIGHT 0x01A1u
#define LB_FINDSTRINGEXACT 0x01A2u
#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
#define CB_LIMITTEXT 0x0141u
#define CB_ADDSTRING 0x0143u
#define CB_DELETESTRING 0x0144u
#define CB_GETCOUNT 0x0146u
#define CB_GETCURSEL 0x0147u
#define CB_GETLBTEXT 0x0148u
#define CB_GETLBTEXTLEN 0x0149u
#define CB_INSERTSTRING 0x014Au
#define CB_RESETCONTENT 0x014Bu
#define CB_FINDSTRING 0x014Cu
#define CB_SELECTSTRING 0x014Du
#define CB_SETCURSEL 0x014Eu
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETITEMDATA 0x0150u
#define CB_SETITEMDATA 0x0151u
#define CB_GETDROPPEDCONTROLRECT 0x0152u
#define CB_SETITEMHEIGHT 0x0153u
#define CB_GETITEMHEIGHT 0x0154u
#define CB_GETDROPPEDSTATE 0x0157u
#define CB_FINDSTRINGEXACT 0x0158u
#define CB_ERR (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// Owner drawing.
#define ODT_LISTBOX 2u
#define ODT_COMBOBOX 3u
#define ODT_BUTTON 4u
#define ODT_STATIC 5u
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u

// Scroll bars.
#define SBS_HORZ 0x0000u
#define SBS_VERT 0x0001u
#define SBM_SETPOS 0x00E0u
#define SBM_GETPOS 0x00E1u
#define SBM_SETRANGE 0x00E2u
#define SBM_GETRANGE 0x00E3u
#define SBM_ENABLE_ARROWS 0x00E4u
#define SBM_SETRANGEREDRAW 0x00E6u
#define SBM_SETSCROLLINFO 0x00E9u
#define SBM_GETSCROLLINFO 0x00EAu
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL 0x0017u
#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_BOTH 0x0003u

// Trackbar.
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define TBS_VERT 0x0002u
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// Tab control.
#define WC_TABCONTROLW u"SysTabControl32"
#define TCM_FIRST 0x1300u
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCN_SELCHANGE (-551)
#define TCN_SELCHANGING (-552)

// Tree control.
#define WC_TREEVIEWW u"SysTreeView32"
#define TV_FIRST 0x1100u
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFE)))
#define TVGN_ROOT 0x0u
#define TVGN_NEXT 0x1u
#define TVGN_PREVIOUS 0x2u
#define TVGN_PARENT 0x3u
#define TVGN_CHILD 0x4u
#define TVGN_CARET 0x9u
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_CHILDREN 0x0040u
#define TVIS_SELECTED 0x0002u
#define TVIS_EXPANDED 0x0020u
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVN_SELCHANGINGW (-450)
#define TVN_SELCHANGEDW (-451)

// List-view control (report view; rows drawn by the owner with
// LVS_OWNERDRAWFIXED).
#define WC_LISTVIEWW u"SysListView32"
#define LVS_REPORT 0x0001u
#define LVS_SINGLESEL 0x0004u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVIF_TEXT 0x0001u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL 0x0000u
#define LVNI_SELECTED 0x0002u
#define LVIR_BOUNDS 0
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVN_ITEMCHANGED (-101)
#define ODT_LISTVIEW 102u

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
static_assert(sizeof(MSG) == 48);
static_assert(offsetof(MSG, wParam) == 16);
static_assert(offsetof(MSG, pt) == 36);

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    INT cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
static_assert(sizeof(WNDCLASSEXW) == 80);
static_assert(offsetof(WNDCLASSEXW, lpszClassName) == 64);

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    INT cy;
    INT cx;
    INT y;
    INT x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTW) == 80);
static_assert(offsetof(CREATESTRUCTW, lpszName) == 56);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
static_assert(sizeof(NMHDR) == 24);

struct LVITEMW {
    UINT mask;
    INT iItem;
    INT iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    LPARAM lParam;
    INT iIndent;
    INT iGroupId;
    UINT cColumns;
    UINT* puColumns;
    INT* piColFmt;
    INT iGroup;
};
static_assert(sizeof(LVITEMW) == 88);
static_assert(offsetof(LVITEMW, pszText) == 24);
static_assert(offsetof(LVITEMW, lParam) == 40);

struct LVCOLUMNW {
    UINT mask;
    INT fmt;
    INT cx;
    LPWSTR pszText;
    INT cchTextMax;
    INT iSubItem;
    INT iImage;
    INT iOrder;
    INT cxMin;
    INT cxDefault;
    INT cxIdeal;
};
static_assert(sizeof(LVCOLUMNW) == 56);
static_assert(offsetof(LVCOLUMNW, pszText) == 16);

struct NMLISTVIEW {
    NMHDR hdr;
    INT iItem;
    INT iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
static_assert(sizeof(NMLISTVIEW) == 64);
static_assert(offsetof(NMLISTVIEW, uNewState) == 32);
static_assert(offsetof(NMLISTVIEW, lParam) == 56);

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 64);
static_assert(offsetof(DRAWITEMSTRUCT, hwndItem) == 24);

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
static_assert(sizeof(MEASUREITEMSTRUCT) == 32);

struct HELPINFO {
    UINT cbSize;
    INT iContextType;
    INT iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 40);

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    INT nMin;
    INT nMax;
    UINT nPage;
    INT nPos;
    INT nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28);

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40);

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    INT iSelectedImage;
    INT cChildren;
    LPARAM lParam;
};
static_assert(sizeof(TVITEMW) == 56);

struct TVITEMEXW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    INT iSelectedImage;
    INT cChildren;
    LPARAM lParam;
    INT iIntegral;
    UINT uStateEx;
    HWND hwnd;
    INT iExpandedImage;
    INT iReserved;
};
static_assert(sizeof(TVITEMEXW) == 80);

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    union {
        TVITEMEXW itemex;
        TVITEMW item;
    };
};
static_assert(sizeof(TVINSERTSTRUCTW) == 96);

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
static_assert(sizeof(NMTREEVIEWW) == 152);

// In-memory dialog templates: DWORD-aligned items after a WORD-packed header.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

#define MAKEINTRESOURCEW(i)                                                                        \
    (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define MAKELPARAM(l, h)                                                                           \
    (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) |                               \
                                            (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(l, h))))
#define GET_X_LPARAM(lp) (static_cast<INT>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<INT>(static_cast<SHORT>(HIWORD(lp))))

#define GA_PARENT 1u
#define GA_ROOT 2u
#define GA_ROOTOWNER 3u

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CXHSCROLL 21

extern "C" {

// Classes and windows.
ZELP_PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ZELP_PLATFORM_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
ZELP_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
ZELP_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                       DWORD style, INT x, INT y, INT width, INT height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY to the window and then its children, WM_NCDESTROY to the
// children and then the window; owned windows go first.
ZELP_PLATFORM_API BOOL DestroyWindow(HWND window);
ZELP_PLATFORM_API BOOL IsWindow(HWND window);
ZELP_PLATFORM_API BOOL IsWindowVisible(HWND window);
ZELP_PLATFORM_API BOOL IsWindowEnabled(HWND window);
ZELP_PLATFORM_API BOOL IsChild(HWND parent, HWND window);
ZELP_PLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
ZELP_PLATFORM_API BOOL ShowWindow(HWND window, INT command);
ZELP_PLATFORM_API BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint);
ZELP_PLATFORM_API BOOL SetWindowPos(HWND window, HWND after, INT x, INT y, INT cx, INT cy,
                                    UINT flags);
ZELP_PLATFORM_API BOOL GetWindowRect(HWND window, RECT* rect);
ZELP_PLATFORM_API BOOL GetClientRect(HWND window, RECT* rect);
ZELP_PLATFORM_API BOOL ClientToScreen(HWND window, POINT* point);
ZELP_PLATFORM_API BOOL ScreenToClient(HWND window, POINT* point);
ZELP_PLATFORM_API INT MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
ZELP_PLATFORM_API HWND WindowFromPoint(POINT point);
ZELP_PLATFORM_API HWND ChildWindowFromPoint(HWND parent, POINT point);
ZELP_PLATFORM_API HWND GetParent(HWND window);
ZELP_PLATFORM_API HWND SetParent(HWND window, HWND parent);
ZELP_PLATFORM_API HWND GetWindow(HWND window, UINT command);
ZELP_PLATFORM_API HWND GetTopWindow(HWND window);
ZELP_PLATFORM_API HWND GetAncestor(HWND window, UINT flags);
ZELP_PLATFORM_API HWND GetDesktopWindow();
ZELP_PLATFORM_API INT GetDlgCtrlID(HWND window);
ZELP_PLATFORM_API HWND GetDlgItem(HWND dialog, INT id);
ZELP_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, INT index);
ZELP_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, INT index, LONG_PTR value);
ZELP_PLATFORM_API LONG GetWindowLongW(HWND window, INT index);
ZELP_PLATFORM_API LONG SetWindowLongW(HWND window, INT index, LONG value);
ZELP_PLATFORM_API INT GetClassNameW(HWND window, LPWSTR buffer, INT size);
ZELP_PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
ZELP_PLATFORM_API INT GetWindowTextW(HWND window, LPWSTR buffer, INT size);
ZELP_PLATFORM_API INT GetWindowTextLengthW(HWND window);
ZELP_PLATFORM_API BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
ZELP_PLATFORM_API HANDLE GetPropW(HWND window, LPCWSTR name);
ZELP_PLATFORM_API HANDLE RemovePropW(HWND window, LPCWSTR name);

// Focus, capture, activation and the cursor.
ZELP_PLATFORM_API HWND SetFocus(HWND window);
ZELP_PLATFORM_API HWND GetFocus();
ZELP_PLATFORM_API HWND SetCapture(HWND window);
ZELP_PLATFORM_API HWND GetCapture();
ZELP_PLATFORM_API BOOL ReleaseCapture();
ZELP_PLATFORM_API HWND GetActiveWindow();
ZELP_PLATFORM_API HWND SetActiveWindow(HWND window);
ZELP_PLATFORM_API HWND GetForegroundWindow();
ZELP_PLATFORM_API BOOL SetForegroundWindow(HWND window);
ZELP_PLATFORM_API BOOL GetCursorPos(POINT* point);
ZELP_PLATFORM_API BOOL SetCursorPos(INT x, INT y);
ZELP_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
ZELP_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
ZELP_PLATFORM_API SHORT GetKeyState(INT key);
ZELP_PLATFORM_API INT GetSystemMetrics(INT index);

// Painting: the update region is kept as one bounding rectangle.
ZELP_PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
ZELP_PLATFORM_API BOOL ValidateRect(HWND window, const RECT* rect);
ZELP_PLATFORM_API BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
ZELP_PLATFORM_API BOOL UpdateWindow(HWND window);
ZELP_PLATFORM_API BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
ZELP_PLATFORM_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
ZELP_PLATFORM_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
ZELP_PLATFORM_API HDC GetDC(HWND window);
ZELP_PLATFORM_API INT ReleaseDC(HWND window, HDC dc);

// Messages.  Posted messages come in the order posted, then WM_PAINT for a
// window with an update region, then WM_TIMER.
ZELP_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API void PostQuitMessage(INT exitCode);
ZELP_PLATFORM_API BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
ZELP_PLATFORM_API BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last);
ZELP_PLATFORM_API BOOL TranslateMessage(const MSG* msg);
ZELP_PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);
ZELP_PLATFORM_API BOOL WaitMessage();
ZELP_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);
ZELP_PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
ZELP_PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);

// Dialogs.
ZELP_PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog,
                                                  HWND owner, DLGPROC proc, LPARAM param);
ZELP_PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog,
                                                  HWND owner, DLGPROC proc, LPARAM param);
ZELP_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
ZELP_PLATFORM_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API BOOL IsDialogMessageW(HWND dialog, MSG* msg);
ZELP_PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam,
                                              LPARAM lParam);
ZELP_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text);
ZELP_PLATFORM_API UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR buffer, INT size);
ZELP_PLATFORM_API BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned);
ZELP_PLATFORM_API UINT GetDlgItemInt(HWND dialog, INT id, BOOL* ok, BOOL isSigned);
ZELP_PLATFORM_API BOOL CheckDlgButton(HWND dialog, INT id, UINT check);
ZELP_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, INT id);
ZELP_PLATFORM_API BOOL CheckRadioButton(HWND dialog, INT first, INT last, INT check);
ZELP_PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
ZELP_PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
ZELP_PLATFORM_API BOOL MapDialogRect(HWND dialog, RECT* rect);
ZELP_PLATFORM_API LONG GetDialogBaseUnits();

// Message boxes, beeps and help: logged with their answer (window_script.h).
ZELP_PLATFORM_API INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
ZELP_PLATFORM_API BOOL MessageBeep(UINT type);
ZELP_PLATFORM_API BOOL WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);

ZELP_PLATFORM_API INT MulDiv(INT number, INT numerator, INT denominator);

// The clipboard of the thread (what a paste step of a window script or a
// copy out of an edit put there).  GetClipboardData answers only between
// OpenClipboard and CloseClipboard of this thread: CF_UNICODETEXT as it is,
// CF_TEXT in the system code page, each NUL-terminated; the block belongs
// to the clipboard and is gone after CloseClipboard.  Null without text.
#define CF_TEXT 1u
#define CF_UNICODETEXT 13u
ZELP_PLATFORM_API BOOL OpenClipboard(HWND owner);
ZELP_PLATFORM_API BOOL CloseClipboard();
ZELP_PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
ZELP_PLATFORM_API HANDLE GetClipboardData(UINT format);

} // extern "C"
