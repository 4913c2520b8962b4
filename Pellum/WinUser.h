/*
 * Declares a Win32-style interface for windows, messages, input, hooks and message boxes. A window
 * class ties a name to a WNDPROC, CreateWindowExA makes windows of that class, and a message loop
 * takes MSG records with PeekMessage and hands them on with DispatchMessageA. The Pellum_
 * functions lead out of the Win32 model, to the native window behind a handle and to raw key and
 * mouse state. Since the numeric constants are plain macros, the compiler does not notice a value
 * from the wrong group.
 */
#pragma once

#include "Pellum/WinTypes.h"
#include "host/qd/QuickDraw.h"
#include "platform/foundation/system/GeometryTypes.h"

// Windows, window classes, messages, keyboard and mouse input, hooks and
// message boxes of the Win32 emulation. Windows are SDL windows; window
// objects, input state and hook chains belong to the main thread, only
// posting crosses threads.

typedef WORD ATOM;
typedef std::uintptr_t UINT_PTR;
// These handle names are aliases of one type, so overloads cannot tell them apart and passing a
// brush where a menu is expected compiles without a warning.
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HBRUSH;
typedef HANDLE HDC;
typedef HANDLE HRGN;
typedef HANDLE HKL;
// The callback types carry no calling-convention keyword, so an ordinary function with the same
// signature converts directly.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// By Win32 convention a hook that receives a negative code does no work of its own and passes the
// call on with CallNextHookEx.
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct POINT {
    LONG x;
    LONG y;
};

// The three words after pt go beyond the usual Win32 MSG. Code that copies or fills only the
// familiar six fields loses the character and modifiers of a key event.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD character;  // UTF-16 unit of a key event, 0 when none
    DWORD modifiers;  // key modifiers of the event
    DWORD inputFlags; // always 0 here
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

// Field order matches WNDCLASSEXA and only the two string pointers differ. Casting one struct to
// the other would make the names be read with the wrong character width.
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// Height comes before width and y before x, the reverse of the CreateWindowExA parameters.
// Positional initialisation in x, y, width, height order would swap the values silently.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// In Win32 WM_WINDOWPOSCHANGING passes a pointer to this struct, and the receiver may edit it to
// change the move before it happens.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// In Win32 the caller sets cbSize before asking for the information, so the field is an input
// while the others are outputs.
struct WINDOWINFO {
    DWORD cbSize;
    RECT rcWindow;
    RECT rcClient;
    DWORD dwStyle;
    DWORD dwExStyle;
    DWORD dwWindowStatus;
    UINT cxWindowBorders;
    UINT cyWindowBorders;
    ATOM atomWindowType;
    WORD wCreatorVersion;
};

// BeginPaint takes this struct writable and EndPaint takes it const, so the same object has to
// stay alive and unchanged between the paired calls.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct MOUSEHOOKSTRUCTEX {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
    DWORD mouseData;
};

// The five words Pellum_GetMouseState copies.
struct PellumMouseState {
    // The fields take 4 + 4 + 4 + 8 = 20 bytes, which is five 32-bit words. Adding or resizing a
    // field changes what a copy of five words covers.
    float motionX;
    float motionY;
    SInt32 wheelSum;
    // Button n is at index n - 1, so button 1 is buttonDown[0] and button 5 is buttonDown[4].
    BYTE buttonDown[8]; // buttons 1 to 5, then three zero bytes
};

// Styles.
#define WS_OVERLAPPED 0x00000000u
// Two bits are set here, so a test for a caption has to compare (style & WS_CAPTION) with
// WS_CAPTION instead of with zero.
#define WS_CAPTION 0x00C00000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
// The sum of caption, system menu, thick frame and both boxes: 0x00C00000 + 0x00080000 +
// 0x00040000 + 0x00020000 + 0x00010000.
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define WS_POPUP 0x80000000u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_WINDOWEDGE 0x00000100u
#define CS_OWNDC 0x0020u
// The cast gives the most negative int, so the value compares equal to an int coordinate and is
// unlikely to be mistaken for a real position.
#define CW_USEDEFAULT ((int)0x80000000)

// Window and class longs.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// Class indexes are numbered apart from window indexes. For example, -8 means GCL_MENUNAME to
// GetClassLong but GWL_HWNDPARENT to GetWindowLong, so the GCL_ and GWL_ families must not be
// mixed.
#define GCW_ATOM (-32)
#define GCL_MENUNAME (-8)
#define GCL_WNDPROC (-24)
#define GCL_HBRBACKGROUND (-10)

// Messages.
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_CANCELMODE 0x001Fu
#define WM_GETMINMAXINFO 0x0024u
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_CONTEXTMENU 0x007Bu
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_MOUSEMOVE 0x0200u
// Down codes advance by three per button, 0x0201, 0x0204 and 0x0207, with the matching up code one
// higher.
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au
#define WM_XBUTTONDOWN 0x020Bu
#define WM_XBUTTONUP 0x020Cu
#define WM_CAPTURECHANGED 0x0215u
#define SC_CLOSE 0xF060u
// These special handles are small integers cast to HWND. They do not point at window objects, so
// they must be recognised by comparison before a handle is dereferenced.
#define HWND_BROADCAST ((HWND)(std::uintptr_t)0xFFFF)
// This equals the null handle, so a null insertAfter asks for the top of the order. SWP_NOZORDER
// is the way to leave the order alone.
#define HWND_TOP ((HWND)(std::intptr_t)0)
#define HWND_BOTTOM ((HWND)(std::intptr_t)1)
#define HWND_TOPMOST ((HWND)(std::intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(std::intptr_t)-2)
#define PM_NOREMOVE 0u
#define PM_REMOVE 1u
#define MK_LBUTTON 0x1u
#define MK_RBUTTON 0x2u
#define MK_SHIFT 0x4u
#define MK_CONTROL 0x8u
#define MK_MBUTTON 0x10u
#define HTNOWHERE 0
#define HTCLIENT 1
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOSENDCHANGING 0x0400u

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_VALIDATE 0x0008u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u

// Hooks.
#define WH_KEYBOARD 2
#define WH_MOUSE 7
#define HC_ACTION 0

// Virtual keys used by the layer.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_DELETE 0x2E
#define VK_LSHIFT 0xA0

// Message boxes.
#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_ICONHAND 0x10u
#define MB_ICONEXCLAMATION 0x30u
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// Classes and windows.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hWnd);
BOOL EndDialog(HWND hDlg, intptr_t result);
BOOL ShowWindow(HWND hWnd, int cmdShow);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hWnd);
HWND SetActiveWindow(HWND hWnd);
// The value travels as LONG_PTR so that a window procedure or handle fits. Storing the result in
// an int would cut a 64-bit pointer.
LONG_PTR GetWindowLong(HWND hWnd, int index);
LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value);
LONG_PTR GetClassLong(HWND hWnd, int index);
LONG_PTR SetClassLong(HWND hWnd, int index, LONG_PTR value);
BOOL GetWindowInfo(HWND hWnd, WINDOWINFO* info);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
HWND GetParent(HWND hWnd);
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
BOOL RedrawWindow(HWND hWnd, const RECT* update, HRGN region, UINT flags);
BOOL UpdateWindow(HWND hWnd);
HWND GetDesktopWindow();
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId);

// Port functions for the other layers. The native window is the SDL window.
WindowRef Pellum_GetMacWindow(HWND hWnd);
HWND Pellum_WindowFromMacWindow(WindowRef window);
void Pellum_SetWindowProperty(WindowRef window, UInt32 tag, intptr_t value);
intptr_t Pellum_GetWindowProperty(WindowRef window, UInt32 tag);
// The SDL window behind a native window reference, and back.
struct SDL_Window;
// Both conversions only reinterpret the pointer: nothing is looked up, no ownership moves, and the
// forward declaration spares includers the SDL headers.
inline SDL_Window* Pellum_SDLWindow(WindowRef window) { return reinterpret_cast<SDL_Window*>(window); }
inline WindowRef Pellum_WindowRef(SDL_Window* window) { return reinterpret_cast<WindowRef>(window); }

// Messages.
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The post core with the three extra words (character, modifiers, input flags).
BOOL Pellum_PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, const DWORD* extra);
// Sending in Win32 runs the window procedure and returns its result, while posting only queues. As
// only posting crosses threads here, send from the main thread.
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg);
inline BOOL PeekMessageA(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    return PeekMessage(msg, hWnd, filterMin, filterMax, removeMsg);
}
LRESULT DispatchMessageA(const MSG* msg);
LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL KillTimer(HWND hWnd, UINT_PTR id);

// Keyboard and mouse.
BOOL TranslateMessage(const MSG* msg);
int ToAscii(UINT virtKey, UINT scanCode, const BYTE* keyState, WORD* ch, UINT flags);
HKL GetKeyboardLayout(DWORD threadId);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND GetCapture();
BOOL ReleaseCapture();
// The array bound in the parameter is not enforced by the compiler, so the caller must provide
// room for 256 bytes.
void Pellum_GetMacKeyState(BYTE keys[256]);
void Pellum_GetMouseState(PellumMouseState* state, bool relative, bool reset);

// Hooks.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
inline HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    return SetWindowsHookEx(idHook, proc, module, threadId);
}
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Message boxes and metrics.
int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type);
int GetSystemMetrics(int index);
