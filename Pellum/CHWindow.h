#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/CHRegion.h"
#include "Pellum/WinUser.h"
#include "platform/foundation/system/CWinResource.h"

#include <list>
#include <map>
#include <vector>

struct SDL_Window;

// A window procedure as the interface hands it out: tagged, so that a value
// can be told from a plain function.
struct ProcThunk {
    UInt32 tag = 0x77696E64; // 'wind'
    UInt8 unicode = 0;
    UInt8 dialog = 0;
    WNDPROC procedure = nullptr;
};
// A new thunk (kept for the process); a value that is a thunk is copied.
ProcThunk* MakeProcThunk(WNDPROC procedure, bool unicode, bool dialog = false);
// The thunk a value names, or null for a plain function.
const ProcThunk* AsProcThunk(const void* value);

class CHWindowClass : public CHObject {
public:
    CHWindowClass();
    ~CHWindowClass() override;

    ATOM atom = 0;
    UINT style = 0;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    HICON hIconSm = nullptr;
    CWinResourceID menuName;
    CWinResourceID className;
    ProcThunk* windowProc = nullptr;
    std::map<int, LONG_PTR> classLongs;
};

struct FloatRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const FloatRect&) const = default;
};

class CHWindow : public CHObject {
public:
    CHWindow(CHWindowClass* windowClass, CHWindow* parent, SDL_Window* native);
    ~CHWindow() override;

    HWND Handle() { return GetHandle(); }
    bool IsTopLevel() const { return parent == nullptr; }
    // Offset of the client area inside the window (0 when clientRect is empty).
    float ClientOffsetX() const { return clientRect.IsEmpty() ? 0 : clientRect.x - rect.x; }
    float ClientOffsetY() const { return clientRect.IsEmpty() ? 0 : clientRect.y - rect.y; }
    bool IsVisibleWithAncestors() const;
    void RecomputeOrigin();
    // The window and ancestors below the root, in screen terms.
    float ScreenX() const;
    float ScreenY() const;

    SDL_Window* native = nullptr;
    FloatRect rect;
    FloatRect clientRect;
    float originX = 0, originY = 0;
    CString title;
    std::map<int, LONG_PTR> windowLongs;
    CHRegion* updateRegion = nullptr;
    CHWindowClass* windowClass = nullptr;
    HANDLE font = nullptr;
    HANDLE ownDC = nullptr;
    DWORD ownerThread = 0;
    ProcThunk* windowProc = nullptr;
    ProcThunk* dialogProc = nullptr;
    bool isDialog = false;
    bool visible = false;
    bool collapsed = false;
    bool enabled = true;
    bool sendPosChanging = true;
    bool mayInvalidateMac = true;
    bool destroying = false;
    bool redraw = true;
    UInt32 themeCursor = 0;
    DWORD backgroundColour = 0xFFFFFF; // content colour, 0x00RRGGBB
    CHWindow* root = nullptr;
    CHWindow* parent = nullptr;
    std::list<CHWindow*> children;
};

// The live window behind a handle (no reference added), or null.
CHWindow* WindowFromHandle(HWND hWnd);
// Windows, newest first.
const std::list<CHWindow*>& AllWindows();
const std::list<CHWindow*>& TopLevelWindows();

// Internal operations of the window code used by messages and input.
void Pellum_SetWindowRect(CHWindow* window, const FloatRect& rect, bool sendChanging);
void WindowShowOrHide(CHWindow* window, bool show);
void WindowSetTitle(CHWindow* window, const CString& title);
void WindowInvalidate(CHWindow* window, const CRegionShape* area);
void WindowValidate(CHWindow* window, const CRegionShape* area);
// The point in a's frame moved into b's (either null: the screen).
void WindowConvertPoint(CHWindow* from, CHWindow* to, float& x, float& y);
CHWindow* WindowHitTest(CHWindow* window, float x, float y, bool selfOnly, int maxDepth, int depth = 0);
// The area of the window that drawing may reach, in its own coordinates.
CRegionShape WindowVisibleRegion(CHWindow* window, bool client, bool clipChildren);
// Applies bounds the system gave a top-level window (user move or resize).
void WindowApplyNativeBounds(CHWindow* window, const FloatRect& bounds);
// The window of an SDL window id, or null.
CHWindow* WindowFromNativeID(UInt32 windowID);
bool IsDesktopWindow(const CHWindow* window);
// The system asks for the window's content: everything is invalidated and
// painted, children from the bottom of the z-order up.
void WindowDrawContent(CHWindow* window);
void WindowPaintPass(CHWindow* window, const RECT& box);
// Mac window properties, also for internal tags.
constexpr UInt32 kPropWindow = 0x77686E64;  // 'whnd'
constexpr UInt32 kPropHandler = 0x63686E64; // 'chnd'
constexpr UInt32 kPropSuspend = 0x6F757361; // 'ousa'
