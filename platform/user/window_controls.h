// The standard and common controls: buttons, statics, edits, list and combo
// boxes, owner drawing, scroll bars, track bars, tabs, trees and list views,
// with their styles, messages, notifications and records.  Part of
// window.h, which includes it.  Layouts match 64-bit Windows byte for byte.
#pragma once

#include "platform/kernel/types.h"

// The struct is only declared, never defined here, so an HTREEITEM is a pointer type of its own
// that the compiler will not mix with other handles.
struct HTREEITEM__;
using HTREEITEM = HTREEITEM__*;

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
// The kinds above are numbers in the low four bits, not flags: BS_AUTOCHECKBOX (3) has the bits of
// both BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask the style with this and compare for
// equality.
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
// Unlike the three check states, which are values in the low two bits, this and BST_FOCUS are
// flags added to them: BM_GETSTATE answers 0x5 for a checked button held down.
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
// As with buttons, the kind is a number under this mask, while SS_NOTIFY lies outside it and can
// be combined with any kind.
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
#define EM_GETRECT 0x00B2u
#define EM_LINESCROLL 0x00B6u
#define EM_GETMODIFY 0x00B8u
#define EM_SETMODIFY 0x00B9u
#define EM_GETLINECOUNT 0x00BAu
#define EM_REPLACESEL 0x00C2u
#define EM_LIMITTEXT 0x00C5u
// EM_LIMITTEXT and EM_SETLIMITTEXT are one message under two names, so a switch can have a case
// for only one of them.
#define EM_SETLIMITTEXT 0x00C5u
#define EM_SETPASSWORDCHAR 0x00CCu
#define EM_GETFIRSTVISIBLELINE 0x00CEu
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
// Index 0 is a valid item, so a failed search or an empty selection has to be tested against this
// value and not against zero.
#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
// The value is CBS_SIMPLE and CBS_DROPDOWN together, so testing only the CBS_DROPDOWN bit also
// matches a drop-down list. Compare both low bits.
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
// The focus codes differ from those of list boxes: 4 is LBN_SETFOCUS there but CBN_KILLFOCUS here,
// so a handler must know which kind of control sent the code.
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
// The horizontal names repeat the vertical numbers. Whether 0 means up or left follows from the
// message that carries it, WM_VSCROLL or WM_HSCROLL.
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
// This is range, page, position and track position: 0x1 + 0x2 + 0x4 + 0x10 = 0x17.
// SIF_DISABLENOSCROLL (0x8) is left out because it asks for a behaviour and selects no field.
#define SIF_ALL 0x0017u
#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_LTUP 0x0001u
#define ESB_DISABLE_RTDN 0x0002u
#define ESB_DISABLE_BOTH 0x0003u

// Trackbar.
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define TBS_VERT 0x0002u
// Messages from WM_USER up belong to the window class, so these numbers mean something else to a
// window that is not a track bar. WM_USER must be defined wherever one of these macros is used.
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
// These have the same numbers as the SB_ codes, 0 to 8, because a track bar reports through the
// scroll messages too.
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
// The code field of NMHDR is unsigned, so -551 arrives there as 0xFFFFFDD9. Cast this constant to
// UINT before using it as a case label on that field; the same holds for the other negative codes
// below.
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
// The three special positions are small negative numbers widened to pointer size before the cast,
// so TVI_ROOT is 0xFFFFFFFFFFFF0000 in a 64-bit build. They are markers to compare or pass on,
// never addresses to follow.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFE)))
#define TVGN_ROOT 0x0u
#define TVGN_NEXT 0x1u
#define TVGN_PREVIOUS 0x2u
#define TVGN_PARENT 0x3u
#define TVGN_CHILD 0x4u
// With TVM_GETNEXTITEM this asks for the selected item, and with TVM_SELECTITEM it moves the
// selection.
#define TVGN_CARET 0x9u
#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
// Mask bits are specific to each control: 0x0008 is TVIF_STATE here but TCIF_PARAM for tabs.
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
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVIF_TEXT 0x0001u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
// LVM_GETNEXTITEM searches after the index it is given, so a search that should include item 0
// starts from -1.
#define LVNI_ALL 0x0000u
#define LVNI_SELECTED 0x0002u
// The wanted part goes into the left field of the RECT sent with LVM_GETITEMRECT. The answer
// overwrites it, so set it again before each call.
#define LVIR_BOUNDS 0
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVN_ITEMCHANGED (-101)
#define ODT_LISTVIEW 102u

// The header of a control's notification (WM_NOTIFY).
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
// Two 8-byte fields and a 4-byte code make 20, padded to 24. Records that begin with this header
// therefore have their own fields from offset 24.
static_assert(sizeof(NMHDR) == 24);

// The LVIF_ bits in mask say which of the other fields count; the rest are ignored. Five 4-byte
// fields end at 20, so four bytes of padding come before pszText at 24.
struct LVITEMW {
    UINT mask;
    INT iItem;
    INT iSubItem;
    UINT state;
    // Only the state bits named here are set or asked for, so selecting an item can leave its
    // focus bit alone.
    UINT stateMask;
    LPWSTR pszText;
    // This is the room in pszText, in characters, when text is being read. When text is being set,
    // pszText is a zero-terminated string and this field is not used.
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

// The header comes first so that the lParam of WM_NOTIFY can be read as an NMHDR, and cast to this
// type once the code is known.
struct NMLISTVIEW {
    NMHDR hdr;
    INT iItem;
    INT iSubItem;
    // Compare this with uOldState to see a change: an item has just been selected when
    // LVIS_SELECTED is set here and clear there.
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
    // The field is unsigned, so the index -1, which a list box sends when it is empty, reads as
    // 0xFFFFFFFF.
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

struct SCROLLINFO {
    // The caller sets this to the size of the record, 28, before passing it. All fields are four
    // bytes wide, so there is no padding.
    UINT cbSize;
    UINT fMask;
    INT nMin;
    INT nMax;
    // A page shortens the travel of the thumb: with a range of 0 to 99 and a page of 10, the last
    // position is 99 - 10 + 1 = 90.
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

// The fields up to lParam repeat TVITEMW in the same order and at the same offsets, which lets the
// two share a union in TVINSERTSTRUCTW. Keep them in step.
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
// Two handles take 16 bytes and the union takes the size of its larger member, 80, which makes 96
// even when only item is filled in.
static_assert(sizeof(TVINSERTSTRUCTW) == 96);

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
// The action field ends at 28 and is padded to 32; two items of 56 bytes and a point of 8 then
// bring the total to 152.
static_assert(sizeof(NMTREEVIEWW) == 152);
