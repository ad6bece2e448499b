// Windows, messages, dialogs and the standard controls, without a display
// (the controls' styles, messages and records are in window_controls.h).
//
// Every window lives in one process-wide handle table; each thread has its
// own message queue.  Nothing is drawn: painting hands out a pseudo device
// context, and user input comes from a script of user actions
// (platform/user/window_script.h) played as the messages a real user's actions
// cause.  Layouts of the structures match 64-bit Windows byte for byte.
#pragma once

#include "platform/kernel/arith.h"
#include "platform/kernel/types.h"
#include "platform/user/window_controls.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using ATOM = WORD;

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
// Ends a message loop: GetMessageW answers 0 when it takes this message, so a loop on its result
// stops there.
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
// The seven WM_CTLCOLOR messages have consecutive numbers, 0x0132 to 0x0138. A control sends one
// to its parent before painting to ask for colours and a brush.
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
// From here up to WM_APP the numbers belong to the window class, so the same number means
// different things to different classes. Send them only to a window whose class is known.
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// Window styles.
#define WS_OVERLAPPED 0x00000000u
// This is the top bit of the style, so the value turns negative where a style is held in a signed
// LONG, as in CREATESTRUCTW.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
// Made of two styles: 0x00800000 (WS_BORDER) plus 0x00400000 (WS_DLGFRAME). A test for a caption
// must compare the masked value with WS_CAPTION, because a plain border alone already gives a
// nonzero result.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
// Begins a group of controls that runs until the next control with this style. Auto radio buttons
// turn each other off within such a group, so a missing WS_GROUP joins two sets of choices into
// one.
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_NOACTIVATE 0x08000000u
// The DS_ styles sit in the low word, which belongs to the window class. With DS_SETFONT set, a
// font size and face name follow the title in the template; without it they are absent, so a
// reader must test the bit before looking for the items.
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
// Indexes from zero up are byte offsets into the window's extra bytes, unlike the negative ones
// above. The three dialog slots hold 8 bytes each, at 0, 8 and 16, and so end at 24, within the 30
// bytes of DLGWINDOWEXTRA.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

#define GW_HWNDFIRST 0u
#define GW_HWNDLAST 1u
// Next moves towards the bottom of the z-order and previous towards the top.
#define GW_HWNDNEXT 2u
#define GW_HWNDPREV 3u
#define GW_OWNER 4u
#define GW_CHILD 5u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
// The SWP_NO flags switch parts off: with flags 0 a call moves, resizes and reorders the window.
// The arguments of a part that is switched off are ignored.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
// The null handle means the top of the z-order, not "leave the order alone"; for that, pass
// SWP_NOZORDER.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define RDW_INVALIDATE 0x0001u
#define RDW_ERASE 0x0004u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
// Being zero, this cannot be tested as a bit; test for PM_REMOVE instead.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
// The cast yields the lowest INT, -2147483648. Compare a coordinate or size with it before doing
// arithmetic, or the marker is taken for a real position.
#define CW_USEDEFAULT (static_cast<INT>(0x80000000))

// Answered to WM_NCHITTEST by a window that passes the mouse on to what lies beneath it, as group
// boxes and statics without SS_NOTIFY do.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
// Bits of the wParam of mouse messages, telling what is held down at that moment. A left button
// press therefore carries MK_LBUTTON, while its release does not.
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
// Not a physical key: it marks a Unicode character that arrives as keyboard input.
#define VK_PACKET 0xE7u

// Bits of the answer to WM_GETDLGCODE, from which dialog code learns which keys a control wants
// for itself and what sort of control it is. They combine: a radio button answers 0x2000 | 0x0040
// = 0x2040.
#define DLGC_WANTARROWS 0x0001u
#define DLGC_WANTTAB 0x0002u
#define DLGC_WANTALLKEYS 0x0004u
#define DLGC_HASSETSEL 0x0008u
// This and the next value tell the present default button from one that could become it, which
// lets a dialog move the default as the focus moves between push buttons.
#define DLGC_DEFPUSHBUTTON 0x0010u
#define DLGC_UNDEFPUSHBUTTON 0x0020u
#define DLGC_RADIOBUTTON 0x0040u
#define DLGC_WANTCHARS 0x0080u
#define DLGC_STATIC 0x0100u
#define DLGC_BUTTON 0x2000u

// Message boxes and their answers.
#define MB_OK 0x0000u
// The type of a message box holds packed fields, not independent bits: buttons under 0x000F, icon
// under 0x00F0, default button under 0x0F00. So 0x0134 reads as MB_YESNO, MB_ICONWARNING and
// MB_DEFBUTTON2. Mask first, then compare.
#define MB_OKCANCEL 0x0001u
#define MB_ABORTRETRYIGNORE 0x0002u
#define MB_YESNOCANCEL 0x0003u
#define MB_YESNO 0x0004u
#define MB_RETRYCANCEL 0x0005u
#define MB_TYPEMASK 0x000Fu
#define MB_ICONHAND 0x0010u
#define MB_ICONERROR 0x0010u
#define MB_ICONQUESTION 0x0020u
// Contains the bits of both 0x0010 and 0x0020, so testing a single icon bit would also take a
// warning for an error or a question.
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

// The 4-byte message number is followed by 4 bytes of padding, which puts wParam at 16. The fields
// end at 44 and the size rounds up to 48.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The cursor in screen coordinates, whereas the lParam of a client mouse message holds client
    // coordinates.
    POINT pt;
};
static_assert(sizeof(MSG) == 48);
static_assert(offsetof(MSG, wParam) == 16);
static_assert(offsetof(MSG, pt) == 36);

struct WNDCLASSEXW {
    // The caller sets this to the size of the structure, 80, before registering the class.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    INT cbClsExtra;
    // Extra bytes kept for each window, reached by the non-negative indexes of
    // Get/SetWindowLongPtrW. A class that leaves its messages to DefDlgProcW needs at least
    // DLGWINDOWEXTRA here.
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

// Holds the arguments of CreateWindowExW in reverse order, from the last (param) to the first
// (exStyle). That puts cy before cx and y before x, which matters to code that fills it by
// position. The lParam of WM_NCCREATE and WM_CREATE points to it.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    // For a child window this carries the control's id, not a menu.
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

// BeginPaint fills it and EndPaint takes the same record back. The fields end at 68 and the size
// rounds up to 72 for the handle's alignment.
struct PAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background has not been erased and the painter must do it.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);

// The lParam of WM_HELP points to this. Padding after iCtrlId puts hItemHandle at 16.
struct HELPINFO {
    UINT cbSize;
    INT iContextType;
    INT iCtrlId;
    // Holds the control's window handle when iContextType is HELPINFO_WINDOW.
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 40);

// In-memory dialog templates: DWORD-aligned items after a WORD-packed header.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of items that follow. They do not begin at offset 18: the menu, class and title,
    // each of variable length, come first, then the font if DS_SETFONT is set.
    WORD cdit;
    // Position and size are in dialog units, not pixels; MapDialogRect converts them with the
    // dialog's font.
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};
// The fixed part of an item; its class, title and creation data follow directly. The next item
// starts at the next multiple of four: data ending at offset 66 puts it at 68.
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    // Only 16 bits wide, so an id of -1, usual for labels, is stored as 0xFFFF.
    WORD id;
};
#pragma pack(pop)
// Without the 2-byte packing both sizes would round up to 20, and whatever follows the fixed part
// would be read two bytes too late.
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// Each half is cut to 16 bits before joining, so a negative low half cannot spill into the high
// one: (-1, 2) gives 0x0002FFFF. The step through DWORD keeps the upper 32 bits of the LPARAM
// zero.
#define MAKELPARAM(l, h)                                                                           \
    (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) |                               \
                                            (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(l, h))))
// The step through SHORT restores the sign: 0xFFFF reads as -1, not 65535. A window holding the
// capture needs this, because it gets negative coordinates once the mouse is left of it or above
// it.
#define GET_X_LPARAM(lp) (static_cast<INT>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<INT>(static_cast<SHORT>(HIWORD(lp))))

// GA_PARENT takes one step up, GA_ROOT follows the parents to the top, and GA_ROOTOWNER follows
// owners as well.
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
// The rectangle starts at 0, 0, so right and bottom are the client width and height.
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
// Carries only 32 bits, so a slot that holds a pointer or handle must go through the LongPtr forms
// above.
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
// While a window holds the capture, mouse messages go to it even from outside its area. Buttons
// rely on this to see the release.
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
// The sign bit tells that the key is down, so test for a negative result.
ZELP_PLATFORM_API SHORT GetKeyState(INT key);
ZELP_PLATFORM_API INT GetSystemMetrics(INT index);

// Painting: the update region is kept as one bounding rectangle.
ZELP_PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
ZELP_PLATFORM_API BOOL ValidateRect(HWND window, const RECT* rect);
ZELP_PLATFORM_API BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
ZELP_PLATFORM_API BOOL UpdateWindow(HWND window);
ZELP_PLATFORM_API BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
// Begins the painting of a WM_PAINT and clears the update region. A handler that leaves the region
// in place is sent WM_PAINT again and again.
ZELP_PLATFORM_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
ZELP_PLATFORM_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
ZELP_PLATFORM_API HDC GetDC(HWND window);
ZELP_PLATFORM_API INT ReleaseDC(HWND window, HDC dc);

// Messages.  Posted messages come in the order posted, then WM_PAINT for a
// window with an update region, then WM_TIMER.
ZELP_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so data that a parameter points to must
// outlive the call; SendMessageW waits.
ZELP_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API void PostQuitMessage(INT exitCode);
ZELP_PLATFORM_API BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
// Has three outcomes despite its type: 0 for WM_QUIT, -1 for an error, another value for a
// message.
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
// Makes a modeless dialog: the call returns while the dialog stays open, the caller's message loop
// passes messages through IsDialogMessageW, and DestroyWindow, not EndDialog, closes it.
ZELP_PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog,
                                                  HWND owner, DLGPROC proc, LPARAM param);
// Dialogs from a module's templates (RT_DIALOG, platform/resources/module_resource.h),
// as their Indirect forms.
ZELP_PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                                          DLGPROC proc, LPARAM param);
ZELP_PLATFORM_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner,
                                          DLGPROC proc, LPARAM param);
// The result given here becomes the return value of the DialogBox call that is running the dialog.
ZELP_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
ZELP_PLATFORM_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZELP_PLATFORM_API BOOL IsDialogMessageW(HWND dialog, MSG* msg);
ZELP_PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam,
                                              LPARAM lParam);
ZELP_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text);
ZELP_PLATFORM_API UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR buffer, INT size);
ZELP_PLATFORM_API BOOL SetDlgItemInt(HWND dialog, INT id, UINT value, BOOL isSigned);
// A return of 0 may be the number itself or a failure; only `ok` tells them apart.
ZELP_PLATFORM_API UINT GetDlgItemInt(HWND dialog, INT id, BOOL* ok, BOOL isSigned);
ZELP_PLATFORM_API BOOL CheckDlgButton(HWND dialog, INT id, UINT check);
ZELP_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, INT id);
// Works on the range of ids from first to last, whereas a click on an auto radio button works on
// its WS_GROUP group.
ZELP_PLATFORM_API BOOL CheckRadioButton(HWND dialog, INT first, INT last, INT check);
ZELP_PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Wraps round at the end of the group, so a walk over the group ends when it comes back to the
// control it started from.
ZELP_PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
ZELP_PLATFORM_API BOOL MapDialogRect(HWND dialog, RECT* rect);
ZELP_PLATFORM_API LONG GetDialogBaseUnits();

// Message boxes, beeps and help: logged with their answer (window_script.h).
ZELP_PLATFORM_API INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
ZELP_PLATFORM_API BOOL MessageBeep(UINT type);
ZELP_PLATFORM_API BOOL WinHelpW(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);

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
