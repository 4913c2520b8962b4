/*
 * Implements Win32-style windows on top of SDL2. A top-level window other than the desktop owns an
 * SDL window, while a child exists only as a rectangle in its parent's children list. CreateCore
 * builds a window from a registered class and runs its creation messages. Geometry changes then go
 * through Pellum_SetWindowRect, or WindowApplyNativeBounds when SDL reports them, and both end in
 * ApplyRect. Painting is driven by a per-window update region that WindowInvalidate grows,
 * WindowValidate shrinks and BeginPaint consumes. Handles are resolved through WindowFromHandle,
 * and window procedures are held as ProcThunk records instead of plain function pointers.
 */
#include "Pellum/CHWindow.h"

#include "Pellum/CHModule.h"
#include "Pellum/CHThread.h"
#include "Pellum/CMessageQueue.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/GdiObjects.h"
#include "Pellum/Win32Registry.h"
#include "host/gl/GLContext.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kConfigKey = "Software\\Pellum\\Config";

// Classes stay in registration order, and CreateCore takes the first one whose name matches, so
// the earlier of two classes with the same name is used. As in the other lists below, the
// function-local static is built on first call and does not depend on static initialisation order.
std::vector<CHWindowClass*>& ClassList()
{
    static std::vector<CHWindowClass*> list;
    return list;
}
// Holds every live window, newest first. The CHWindow constructor adds to it and the destructor
// removes, so the raw pointers are valid only for as long as that pairing is kept.
std::list<CHWindow*>& WindowList()
{
    static std::list<CHWindow*> list;
    return list;
}
std::list<CHWindow*>& TopList()
{
    static std::list<CHWindow*> list;
    return list;
}
// Thunks are held by unique_ptr so that their addresses survive growth of the vector. Those
// addresses are stored in windowLongs and classLongs and handed to callers, and nothing takes an
// entry out again, so they stay valid until the program ends.
std::vector<std::unique_ptr<ProcThunk>>& ThunkList()
{
    static std::vector<std::unique_ptr<ProcThunk>> list;
    return list;
}
// Incremented before use, so the first class gets atom 1 and 0 stays free as the failure result of
// RegisterCore.
UInt16 gAtomCounter = 0;
// Created by the first GetDesktopWindow call and reset by ~CHWindow, so a destroyed desktop is
// built anew on the next request.
CHWindow* gDesktop = nullptr;

// SDL keys window data by string, so the four bytes of the tag are appended from the highest to
// the lowest: 0x77646965 would give "pelm:wdie". Setting, reading and clearing a property must all
// build the key here, or they would miss each other.
std::string PropertyName(UInt32 tag)
{
    std::string name = "pelm:";
    for (int shift = 24; shift >= 0; shift -= 8)
        name += char((tag >> shift) & 0xFF);
    return name;
}

// Starts the video subsystem only if nobody has done so yet. SDL_InitSubSystem reports success as
// 0.
bool EnsureVideo()
{
    return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A top-level window may become the drawable of a Direct3D device's OpenGL
// context, and SDL fixes a window's OpenGL configuration when it is made: so
// it is made for the pixel format a device asks by default (8-bit channels,
// 24-bit depth, 8-bit stencil, double-buffered), or plain where OpenGL is not
// to be had.
SDL_Window* CreateNativeWindow(const char* title, UInt32 flags)
{
    // The window is made 1 by 1 here. Its real position and size arrive later, when CreateCore
    // ends in Pellum_SetWindowRect.
    host::gl::PixelFormatRequest format;
    format.doubleBuffer = true;
    format.redBits = format.greenBits = format.blueBits = format.alphaBits = 8;
    format.depthBits = 24;
    format.stencilBits = 8;
    SDL_Window* native = host::gl::CreateWindowForFormat(format, 1, 1, flags);
    if (!native)
        return SDL_CreateWindow(title, 0, 0, 1, 1, flags);
    // CreateWindowForFormat takes no title, so it is set afterwards; the plain fallback passes it
    // directly.
    SDL_SetWindowTitle(native, title);
    return native;
}

LRESULT Send(CHWindow* window, UINT msg, WPARAM wParam, LPARAM lParam, bool force = false)
{
    return SendCore(window->Handle(), msg, wParam, lParam, false, force);
}

// WM_WINDOWPOSCHANGING lets the procedure change a proposed rectangle.
FloatRect AskPosChanging(CHWindow* window, FloatRect r)
{
    // SWP_NOMOVE and SWP_NOSIZE are both clear in these flags, so the procedure is offered a new
    // position as well as a new size. The floats are cut to whole numbers on the way in: a
    // proposed x of 10.5 comes back as 10.
    WINDOWPOS pos{window->Handle(), nullptr, int(r.x), int(r.y), int(r.width), int(r.height), 0xFFFFFFFCu};
    Send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // If the procedure sets SWP_NOMOVE, whatever it left in pos.x and pos.y is ignored and the
    // proposed position stands. SWP_NOSIZE does the same for the size.
    if (!(pos.flags & SWP_NOMOVE)) {
        r.x = float(pos.x);
        r.y = float(pos.y);
    }
    if (!(pos.flags & SWP_NOSIZE)) {
        r.width = float(pos.cx);
        r.height = float(pos.cy);
    }
    return r;
}

void SendPosChanged(CHWindow* window, const FloatRect& r, UINT flags)
{
    WINDOWPOS pos{window->Handle(), nullptr, int(r.x), int(r.y), int(r.width), int(r.height), flags};
    Send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Pushes the rectangle to the SDL window (position and content size).
void PushNativeBounds(CHWindow* window)
{
    // Children and the desktop have no SDL window; for them the stored rectangle is all there is.
    if (!window->native)
        return;
    SDL_SetWindowPosition(window->native, int(window->rect.x), int(window->rect.y));
    // SDL refuses a width or height below 1, so an empty window keeps one pixel here although
    // window->rect still says 0.
    SDL_SetWindowSize(window->native, std::max(1, int(window->rect.width)), std::max(1, int(window->rect.height)));
}

// The one place where a new rectangle takes effect after creation. For a child, WM_NCCALCSIZE
// first turns the proposed frame into a client rectangle; then the rectangle is stored, pushed to
// SDL and announced with WM_WINDOWPOSCHANGED.
void ApplyRect(CHWindow* window, const FloatRect& r)
{
    if (!window->IsTopLevel()) {
        RECT calc{int(r.x), int(r.y), int(r.x + r.width), int(r.y + r.height)};
        Send(window, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&calc));
        window->clientRect = FloatRect{float(calc.left), float(calc.top), float(calc.right - calc.left),
                                       float(calc.bottom - calc.top)};
    }
    UINT flags = 0xFFFFFF3Cu;
    // Must be compared before window->rect is overwritten, or each change would look like none.
    // Moving a window from x 10 to x 20 at the same size adds SWP_NOSIZE but leaves SWP_NOMOVE
    // clear.
    if (r.x == window->rect.x && r.y == window->rect.y)
        flags |= SWP_NOMOVE;
    if (r.width == window->rect.width && r.height == window->rect.height)
        flags |= SWP_NOSIZE;
    window->rect = r;
    PushNativeBounds(window);
    SendPosChanged(window, r, flags);
}

// Moves the window within its parent's z-order (children list: bottom first).
void ZOrder(CHWindow* window, HWND insertAfter)
{
    intptr_t v = reinterpret_cast<intptr_t>(insertAfter);
    if (!window->IsTopLevel()) {
        auto& list = window->parent->children;
        // The children list runs from bottom to top, so HWND_BOTTOM (1) means the front of the
        // list, while HWND_TOP (0), HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2) all mean its end.
        if (v == 1) {
            list.remove(window);
            list.push_front(window);
        } else if (v == 0 || v == -1 || v == -2) {
            list.remove(window);
            list.push_back(window);
        } else {
            auto it = std::find(list.begin(), list.end(), WindowFromHandle(insertAfter));
            // A handle that is not a sibling, or that is the window itself, leaves the order as it
            // was.
            if (it == list.end() || *it == window)
                return;
            list.remove(window);
            it = std::find(list.begin(), list.end(), WindowFromHandle(insertAfter));
            list.insert(std::next(it), window);
        }
        return;
    }
    // For a top-level window any value other than HWND_BOTTOM simply raises it; a particular
    // insertAfter window is not taken into account.
    if (window->native && v != 1)
        SDL_RaiseWindow(window->native);
}

// Falls back to the main display when there is no valid current one. The edges of the display's
// Rect are turned into position and size.
FloatRect DisplayRect()
{
    CDisplayRef display = GetCurrentDisplay();
    if (!display.IsValid())
        display = CDisplayRef::MainDisplay();
    Rect r = display.GetRect();
    return FloatRect{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

DWORD ReadConfigDWORD(const char* name, DWORD fallback)
{
    DWORD value = fallback;
    if (!RegQueryDWORD(HKEY_CURRENT_USER, kConfigKey, name, &value))
        return fallback;
    return value;
}

// The window's full frame in its own client coordinates, where 0,0 is the corner of the client
// area. With client offsets 4 and 20, a 100 by 80 window gives left -4, top -20, right 96, bottom
// 60. Update regions use this space and are clipped to this shape.
CRegionShape WholeWindow(CHWindow* w)
{
    float ox = w->ClientOffsetX(), oy = w->ClientOffsetY();
    return CRegionShape(RECT{int(-ox), int(-oy), int(-ox + w->rect.width), int(-oy + w->rect.height)});
}

void SendPaint(CHWindow* window)
{
    Send(window, WM_PAINT, 0, 0);
}

// Does the work behind CreateWindowExA and the desktop. It picks the class, makes the SDL window
// if one is needed, fills the window's fields, sends the creation messages and finally sets the
// geometry. It returns null on failure.
HWND CreateCore(DWORD exStyle, const CWinResourceID& className, const CString& name, DWORD style, int x, int y,
                int width, int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param,
                LPCSTR nameBytes, LPCSTR classBytes)
{
    bool child = (style & WS_CHILD) != 0;
    // The added caption matters further down, where a top-level window without WS_CAPTION becomes
    // borderless. Children are left out, as they have no SDL window to decorate.
    if (!child && (style & 0x000B0000u))
        style |= WS_CAPTION;
    CHWindowClass* windowClass = nullptr;
    for (CHWindowClass* c : ClassList())
        if (c->className == className) {
            windowClass = c;
            break;
        }
    if (!windowClass)
        return nullptr;
    CHWindow* parent = child ? WindowFromHandle(parentHandle) : nullptr;
    // A child needs a live parent, and this is settled before anything is allocated. For other
    // windows parentHandle is ignored and both the parent pointer and GWL_HWNDPARENT stay null.
    if (child && !parent)
        return nullptr;

    // The desktop is recognised by its class name. It is top-level but gets no SDL window, which
    // is why the code below tests native and not just child.
    bool desktop = (className.IsName() && className.GetNameString() == CString(u"\u2022Desktop\u2022"));
    bool noEvents = !child && ReadConfigDWORD("NoWndProcEvents", 0) != 0;
    SDL_Window* native = nullptr;
    if (!child && !desktop) {
        if (!EnsureVideo())
            return nullptr;
        // Created hidden so that nothing appears before the creation messages have run; ShowWindow
        // reveals it later if WS_VISIBLE was asked for.
        UInt32 flags = SDL_WINDOW_HIDDEN;
        if (style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        if (!(style & WS_CAPTION) || (exStyle & WS_EX_TOPMOST))
            flags |= SDL_WINDOW_BORDERLESS;
        // Topmost windows, and every window while the display is captured,
        // stay above the others.
        if ((exStyle & WS_EX_TOPMOST) || CDisplayManager::IsCaptured())
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        native = CreateNativeWindow(name.GetUTF8(), flags);
        if (!native)
            return nullptr;
    }
    // From here on the CHWindow owns native, and its destructor destroys it.
    auto* window = new CHWindow(windowClass, parent, native);
    // The class's windowProc is already a thunk, so MakeProcThunk copies its contents, including
    // the unicode flag, and the false passed here has no effect. As each window has its own copy,
    // changing the class procedure later leaves existing windows alone.
    window->windowLongs[GWL_WNDPROC] = reinterpret_cast<LONG_PTR>(window->windowProc =
                                                                     MakeProcThunk(reinterpret_cast<WNDPROC>(windowClass->windowProc), false));
    window->windowLongs[GWL_HINSTANCE] = reinterpret_cast<LONG_PTR>(instance);
    window->windowLongs[GWL_HWNDPARENT] = reinterpret_cast<LONG_PTR>(parent ? parentHandle : nullptr);
    // WS_VISIBLE is held back because the window is still hidden; WindowShowOrHide sets the bit
    // when it is shown. The CREATESTRUCT below still carries the style with it.
    window->windowLongs[GWL_STYLE] = LONG_PTR(style & ~WS_VISIBLE);
    window->windowLongs[GWL_EXSTYLE] = LONG_PTR(exStyle);
    if (style & WS_DISABLED)
        window->enabled = false;
    if (native) {
        // This property is the way back from an SDL window to its CHWindow, read by
        // Pellum_WindowFromMacWindow.
        Pellum_SetWindowProperty(Pellum_WindowRef(native), kPropWindow, reinterpret_cast<intptr_t>(window));
        Pellum_SetWindowProperty(Pellum_WindowRef(native), kPropSuspend, 0);
        if (!noEvents)
            Pellum_SetWindowProperty(Pellum_WindowRef(native), kPropHandler, 1);
    } else if (child) {
        // For a child the menu argument is not a menu but its control identifier, as in Win32.
        window->windowLongs[GWL_ID] = reinterpret_cast<LONG_PTR>(menu);
    }
    window->title = name;
    if (native)
        SDL_SetWindowTitle(native, name.GetUTF8());
    if (windowClass->style & CS_OWNDC)
        window->ownDC = CreateOwnedDC(window);

    // Geometry.
    auto pick = [&](int v, int topLevelDefault) { return v == CW_USEDEFAULT ? (child ? 0 : topLevelDefault) : v; };
    // CW_USEDEFAULT becomes 0 for a child. For a top-level window it becomes x 20, y 50 and a size
    // of 300 by 300, each value being replaced on its own.
    FloatRect requested{float(pick(x, 20)), float(pick(y, 50)), float(pick(width, 300)), float(pick(height, 300))};
    // Callers give a child's position relative to the parent's client area, but rect is kept
    // relative to the parent's frame. With a client offset of 4, a requested x of 10 is stored as
    // 14.
    if (child) {
        requested.x += parent->ClientOffsetX();
        requested.y += parent->ClientOffsetY();
    }
    if (native) {
        DWORD colour = ReadConfigDWORD("InitialWindowBackgroundColor", 0xFFFFFFFFu);
        // A topmost window gets black whatever the configuration says. Without a configured value
        // the others get 0xFFFFFF, as the mask keeps the low 24 bits.
        if (exStyle & WS_EX_TOPMOST)
            colour = 0;
        window->backgroundColour = colour & 0xFFFFFF;
        InstallWindowEventHandlers();
    }

    // Creation messages.
    CWindowManager::Get().Watch(window);
    // Zeroed, so a procedure that does not answer sets no limit. A limit is used only if both its
    // width and height are non-zero: a minimum of 0 by 120 is dropped whole.
    MINMAXINFO limits{};
    Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (native) {
        if (limits.ptMinTrackSize.x && limits.ptMinTrackSize.y)
            SDL_SetWindowMinimumSize(native, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
        if (limits.ptMaxTrackSize.x && limits.ptMaxTrackSize.y)
            SDL_SetWindowMaximumSize(native, limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y);
    }
    // Stored directly, without position messages or an SDL call, so that the procedure already
    // finds the requested size when it handles WM_NCCREATE and WM_CREATE.
    window->rect = requested;
    // The geometry goes in as the caller gave it, so the procedure may see CW_USEDEFAULT here
    // instead of the default that replaced it.
    CREATESTRUCTA create{param, instance, menu, parent ? parentHandle : nullptr, height, width, y, x, LONG(style),
                         nameBytes, classBytes, exStyle};
    // The two creation messages signal failure differently: WM_NCCREATE by returning 0, WM_CREATE
    // by returning -1. After a failed WM_NCCREATE, WM_CREATE is not sent at all.
    bool failed = Send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0;
    if (!failed) {
        RECT calc{int(requested.x), int(requested.y), int(requested.x + requested.width),
                  int(requested.y + requested.height)};
        Send(window, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&calc));
        if (child)
            window->clientRect = FloatRect{float(calc.left), float(calc.top), float(calc.right - calc.left),
                                           float(calc.bottom - calc.top)};
        failed = Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1;
    }
    // Cleanup goes through Release, as the destructor unlinks the window and destroys native.
    // Destroying native here as well would free it twice.
    if (failed) {
        window->Release();
        return nullptr;
    }

    // Finish: the last set always counts as a change.
    if (style & WS_VISIBLE)
        ShowWindow(window->Handle(), SW_SHOW);
    // Shifts the stored rectangle so that it differs from the one about to be set. A window asked
    // for at 20,50 with size 300 by 300 stands at 21,51 with 301 by 301, and ApplyRect then
    // reports both a move and a resize.
    window->rect = FloatRect{window->rect.x + 1, window->rect.y + 1, window->rect.width + 1, window->rect.height + 1};
    FloatRect finalRect = requested;
    // SDL reports an unset limit as 0, which is skipped. The maximum is applied after the minimum
    // and so wins if the two conflict.
    if (native) {
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        SDL_GetWindowMinimumSize(native, &minW, &minH);
        SDL_GetWindowMaximumSize(native, &maxW, &maxH);
        if (minW > 0)
            finalRect.width = std::max(finalRect.width, float(minW));
        if (minH > 0)
            finalRect.height = std::max(finalRect.height, float(minH));
        if (maxW > 0)
            finalRect.width = std::min(finalRect.width, float(maxW));
        if (maxH > 0)
            finalRect.height = std::min(finalRect.height, float(maxH));
    }
    Pellum_SetWindowRect(window, finalRect, true);
    if (child && (style & WS_VISIBLE))
        WindowInvalidate(window, nullptr);
    return window->Handle();
}

} // namespace

// ---- thunks

ProcThunk* MakeProcThunk(WNDPROC procedure, bool unicode, bool dialog)
{
    // Returns a new thunk on every call. If the procedure passed in is itself a thunk, its
    // contents are copied and the unicode and dialog arguments are ignored, so thunks never nest.
    // That lets a value read with GetWindowLong be handed back to SetWindowLong unchanged.
    auto thunk = std::make_unique<ProcThunk>();
    if (const ProcThunk* source = AsProcThunk(reinterpret_cast<const void*>(procedure))) {
        thunk->unicode = source->unicode;
        thunk->dialog = source->dialog;
        thunk->procedure = source->procedure;
    } else {
        thunk->unicode = unicode;
        thunk->dialog = dialog;
        thunk->procedure = procedure;
    }
    ThunkList().push_back(std::move(thunk));
    return ThunkList().back().get();
}

// Tells a thunk from a plain function pointer by looking the address up, and returns null for the
// latter. The search is linear, and each class registration, window creation and procedure change
// makes the list longer.
const ProcThunk* AsProcThunk(const void* value)
{
    if (!value)
        return nullptr;
    // Only values this layer made are read, so a plain function is never
    // dereferenced.
    for (const auto& thunk : ThunkList())
        if (thunk.get() == value)
            return thunk.get();
    return nullptr;
}

// ---- classes

CHWindowClass::CHWindowClass() : CHObject(kHandleWindowClass, CString()) {}
CHWindowClass::~CHWindowClass() = default;

namespace {
// A template because the ANSI and wide records differ only in their string types; the unicode flag
// records in the thunk which kind of procedure was registered. Returns 0 for a null record.
template <typename Record>
ATOM RegisterCore(const Record* wc, bool unicode)
{
    if (!wc)
        return 0;
    auto* c = new CHWindowClass;
    c->style = wc->style;
    c->cbClsExtra = wc->cbClsExtra;
    c->cbWndExtra = wc->cbWndExtra;
    c->hInstance = wc->hInstance;
    c->hIcon = wc->hIcon;
    c->hCursor = wc->hCursor;
    c->hbrBackground = wc->hbrBackground;
    c->hIconSm = wc->hIconSm;
    c->menuName = CWinResourceID(wc->lpszMenuName);
    c->className = CWinResourceID(wc->lpszClassName);
    c->windowProc = MakeProcThunk(wc->lpfnWndProc, unicode);
    c->atom = ++gAtomCounter;
    // The map repeats the fields above under their Win32 indexes. GetClassLong reads only the map,
    // so a field and its entry have to be changed together, as SetClassLong does.
    auto& l = c->classLongs;
    l[GCW_ATOM] = c->atom;
    l[-20] = c->cbClsExtra;
    l[-18] = c->cbWndExtra;
    l[-10] = reinterpret_cast<LONG_PTR>(c->hbrBackground);
    l[-12] = reinterpret_cast<LONG_PTR>(c->hCursor);
    l[-14] = reinterpret_cast<LONG_PTR>(c->hIcon);
    l[-34] = reinterpret_cast<LONG_PTR>(c->hIconSm);
    l[-16] = reinterpret_cast<LONG_PTR>(c->hInstance);
    l[-26] = LONG_PTR(c->style);
    l[GCL_MENUNAME] = reinterpret_cast<LONG_PTR>(wc->lpszMenuName);
    l[GCL_WNDPROC] = reinterpret_cast<LONG_PTR>(c->windowProc);
    ClassList().push_back(c);
    return c->atom;
}
} // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    return RegisterCore(wc, false);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    return RegisterCore(wc, true);
}

// ---- windows

CHWindow::CHWindow(CHWindowClass* cls, CHWindow* parentWindow, SDL_Window* nativeWindow)
    : CHObject(kHandleWindow, CString()), native(nativeWindow), windowClass(cls), parent(parentWindow)
{
    // Owned by the window and released in the destructor; the code here assumes it is never null.
    updateRegion = new CHRegion;
    ownerThread = GetCurrentThreadId();
    // A child takes over its parent's root, so the top-level window is reached in one step,
    // however deep the nesting. A top-level window is its own root.
    root = parent ? parent->root : this;
    WindowList().push_front(this);
    if (!parent)
        TopList().push_front(this);
    else
        parent->children.push_back(this);
}

// The order of teardown matters. WM_DESTROY goes out while the children are still attached, then
// they are released, and only then does WM_NCDESTROY follow. The window leaves the global lists
// after its last message, and SDL's window goes at the very end.
CHWindow::~CHWindow()
{
    BroadcastMessage(0x77646965 /* 'wdie' */, this);
    destroying = true;
    if (parent)
        parent->children.remove(this);
    SendToWindow(this, WM_DESTROY, 0, 0, false, true);
    // Each child is taken off the list and cut from its parent before its release, so that its own
    // destructor does not reach back into this list. Testing for empty on each round, instead of
    // iterating, copes with a list that changes meanwhile.
    while (!children.empty()) {
        CHWindow* child = children.front();
        children.pop_front();
        child->parent = nullptr;
        child->Release();
    }
    SendToWindow(this, WM_NCDESTROY, 0, 0, false, true);
    // The queue is looked up by the owning thread, which need not be the one running this
    // destructor, and there may be none.
    if (CMessageQueue* queue = CMessageQueue::Get(ownerThread, false))
        queue->RemoveWindow(Handle());
    WindowList().remove(this);
    TopList().remove(this);
    if (gDesktop == this)
        gDesktop = nullptr;
    if (font)
        if (auto* object = AcquireHandle(font)) {
            // The first Release balances AcquireHandle, the second gives up the window's own
            // reference. The same applies to ownDC below.
            object->Release();
            object->Release();
        }
    if (ownDC)
        if (auto* object = AcquireHandle(ownDC)) {
            object->Release();
            object->Release();
        }
    updateRegion->Release();
    if (native) {
        // Cleared before the SDL window goes, so that a lookup made during SDL_DestroyWindow finds
        // null and not this half-destroyed object.
        SDL_SetWindowData(native, PropertyName(kPropWindow).c_str(), nullptr);
        SDL_DestroyWindow(native);
    }
}

bool CHWindow::IsVisibleWithAncestors() const
{
    for (const CHWindow* w = this; w; w = w->parent)
        if (!w->visible)
            return false;
    return true;
}

// Sums the positions from this window up to, but not including, the root. ScreenX and ScreenY add
// the root's position on demand, so moving a top-level window needs no update below it. With the
// root at x 100, a child at 14 and a grandchild at 5, the grandchild has originX 19 and ScreenX
// 119.
void CHWindow::RecomputeOrigin()
{
    originX = originY = 0;
    for (CHWindow* w = this; w && w->parent; w = w->parent) {
        originX += w->rect.x;
        originY += w->rect.y;
    }
    // The children's origins contain this one's, so a move has to be carried down the whole
    // subtree.
    for (CHWindow* c : children)
        c->RecomputeOrigin();
}

float CHWindow::ScreenX() const
{
    return originX + root->rect.x;
}

float CHWindow::ScreenY() const
{
    return originY + root->rect.y;
}

// The guard used by the functions that take a handle: null, an invalid handle or a handle of
// another object type gives null. Validity is checked before the type is read, and the type before
// the cast.
CHWindow* WindowFromHandle(HWND hWnd)
{
    if (!hWnd || !IsValidHandle(hWnd))
        return nullptr;
    CHObject* object = static_cast<CHObject*>(hWnd);
    return object->GetType() == kHandleWindow ? static_cast<CHWindow*>(object) : nullptr;
}

// A reference to the live list, not a copy. A caller whose loop can create or destroy windows
// should copy it first, as UpdateArea does with the top-level list.
const std::list<CHWindow*>& AllWindows()
{
    return WindowList();
}

const std::list<CHWindow*>& TopLevelWindows()
{
    return TopList();
}

// Leads from the window ID in an SDL event to the CHWindow. An unknown ID, or an SDL window
// without the property, gives null.
CHWindow* WindowFromNativeID(UInt32 windowID)
{
    SDL_Window* native = SDL_GetWindowFromID(windowID);
    return native ? WindowFromHandle(Pellum_WindowFromMacWindow(Pellum_WindowRef(native))) : nullptr;
}

// Sets the frame from the program's side: relative to the parent's frame for a child, on the
// screen for a top-level window. With sendChanging false, the procedure is not asked first.
void Pellum_SetWindowRect(CHWindow* window, const FloatRect& requested, bool sendChanging)
{
    // Kept on the window while ApplyRect runs, so that a bounds change reported through
    // WindowApplyNativeBounds in that time also skips WM_WINDOWPOSCHANGING. It is set back to true
    // afterwards.
    window->sendPosChanging = sendChanging;
    FloatRect r = requested;
    if (sendChanging) {
        r = AskPosChanging(window, r);
    }
    ApplyRect(window, r);
    window->sendPosChanging = true;
    // A top-level window's origin is 0 by definition, and its descendants' origins leave its
    // position out, so only a child needs this.
    if (!window->IsTopLevel())
        window->RecomputeOrigin();
    WindowInvalidate(window, nullptr);
}

// The opposite direction to Pellum_SetWindowRect: takes over bounds the SDL window already has. If
// the procedure alters them, ApplyRect pushes the altered rectangle back to SDL.
void WindowApplyNativeBounds(CHWindow* window, const FloatRect& bounds)
{
    if (bounds == window->rect)
        return; // our own change coming back
    FloatRect r = bounds;
    if (window->sendPosChanging) {
        r = AskPosChanging(window, r);
    }
    // Must be worked out before ApplyRect replaces rect. Only a change of size calls for a redraw;
    // a pure move keeps the contents.
    bool resized = r.width != window->rect.width || r.height != window->rect.height;
    ApplyRect(window, r);
    if (resized)
        RedrawWindow(window->Handle(), nullptr, nullptr, 0x83);
}

void WindowShowOrHide(CHWindow* window, bool show)
{
    bool changed = window->visible != show;
    window->visible = show;
    // A non-zero value at index -1000 leaves the SDL window untouched while all other state still
    // changes. An index that was never set reads as 0.
    if (window->native && window->windowLongs[-1000] == 0) {
        if (show)
            SDL_ShowWindow(window->native);
        else
            SDL_HideWindow(window->native);
    }
    if (show) {
        // A window being shown needs painting itself, whereas a child being hidden uncovers its
        // parent, so the parent is invalidated instead.
        WindowInvalidate(window, nullptr);
    } else if (window->parent) {
        CRegionShape area(RECT{int(window->rect.x), int(window->rect.y), int(window->rect.x + window->rect.width),
                               int(window->rect.y + window->rect.height)});
        WindowInvalidate(window->parent, &area);
    }
    // Keeps the style in step with the visible field, so that GetWindowLong reports the current
    // state.
    LONG_PTR& styleLong = window->windowLongs[GWL_STYLE];
    styleLong = show ? (styleLong | LONG_PTR(WS_VISIBLE)) : (styleLong & ~LONG_PTR(WS_VISIBLE));
    // Sent on every call, even if nothing changed; WM_WINDOWPOSCHANGED follows only on a real
    // change.
    Send(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (changed)
        SendPosChanged(window, window->rect, show ? 0xFFFFFF7Cu : 0xFFFFFFBCu);
}

void WindowSetTitle(CHWindow* window, const CString& title)
{
    window->title = title;
    if (window->native)
        SDL_SetWindowTitle(window->native, title.GetUTF8());
    else
        WindowInvalidate(window, nullptr);
}

// Adds an area, in client coordinates, to the update region and passes it down to the children it
// touches. A null area means the whole window. Nothing is painted here: WM_PAINT comes later, for
// instance from UpdateWindow, RedrawWindow or WindowPaintPass.
void WindowInvalidate(CHWindow* window, const CRegionShape* area)
{
    if (!window->redraw)
        return;
    CRegionShape whole = WholeWindow(window);
    CRegionShape scratch = area ? *area : whole;
    CRegionShape& update = window->updateRegion->Shape();
    // The intersection with the whole frame keeps the region inside the window, so callers may
    // pass areas that are far too large, as WindowDrawContent does.
    update = CRegionShape::Combine(CRegionShape::Combine(update, scratch, RGN_OR), whole, RGN_AND);
    RECT box = update.GetBounds();
    if (IsRectEmpty(&box))
        return;
    float ox = window->ClientOffsetX(), oy = window->ClientOffsetY();
    for (CHWindow* child : window->children) {
        RECT childRect{int(child->rect.x - ox), int(child->rect.y - oy), int(child->rect.x - ox + child->rect.width),
                       int(child->rect.y - oy + child->rect.height)};
        // Tested against the bounding box of the whole pending region, not just the new area. With
        // no client offsets, a box of 0,0 to 50,50 and a 40 by 40 child at 30,30 meet in 30,30 to
        // 50,50, which the child receives as 0,0 to 20,20.
        RECT meet;
        if (IntersectRect(&meet, &childRect, &box)) {
            OffsetRect(&meet, -childRect.left, -childRect.top);
            CRegionShape part(meet);
            WindowInvalidate(child, &part);
        }
    }
}

// Takes an area out of the update region. Unlike WindowInvalidate, which goes down to the
// children, this goes up: what a child has painted no longer needs painting in its ancestors
// either.
void WindowValidate(CHWindow* window, const CRegionShape* area)
{
    if (!window->redraw)
        return;
    CRegionShape whole = WholeWindow(window);
    CRegionShape scratch = area ? *area : whole;
    CRegionShape& update = window->updateRegion->Shape();
    update = CRegionShape::Combine(CRegionShape::Combine(update, scratch, RGN_DIFF), whole, RGN_AND);
    if (window->parent) {
        CRegionShape moved = scratch;
        moved.Offset(int(window->rect.x), int(window->rect.y));
        WindowValidate(window->parent, &moved);
    }
}

// Converts between the frame coordinates of two windows by way of the screen; null on either side
// stands for the screen itself. Client offsets are not included, so ClientToScreen and
// ScreenToClient handle them separately.
void WindowConvertPoint(CHWindow* from, CHWindow* to, float& x, float& y)
{
    if (from) {
        x += from->ScreenX();
        y += from->ScreenY();
    }
    if (to) {
        x -= to->ScreenX();
        y -= to->ScreenY();
    }
}

// Finds the deepest visible window at a point given relative to the window's own frame. Once depth
// reaches maxDepth the children are no longer searched, so a maxDepth of 0 tests only the window
// passed in.
CHWindow* WindowHitTest(CHWindow* window, float x, float y, bool selfOnly, int maxDepth, int depth)
{
    if (x < 0 || y < 0 || x > window->rect.width || y > window->rect.height)
        return nullptr;
    if (depth < maxDepth) {
        // Runs backwards because the last child is the topmost one and must win where siblings
        // overlap.
        for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
            CHWindow* child = *it;
            if (!child->visible)
                continue;
            if (CHWindow* hit = WindowHitTest(child, x - child->rect.x, y - child->rect.y, selfOnly, maxDepth, depth + 1))
                return hit;
        }
    }
    if (selfOnly)
        return window;
    // A non-zero value at index -1006 makes the window itself transparent to the test, though its
    // children can still be hit. The null result lets the caller's loop go on to the sibling
    // beneath. Calling count first avoids adding an entry to the map.
    return window->windowLongs.count(-1006) && window->windowLongs[-1006] ? nullptr : window;
}

// Starts with the window's own rectangle and narrows it by every ancestor on the way to the root.
// A window that is hidden, or has a hidden ancestor, gets an empty region.
CRegionShape WindowVisibleRegion(CHWindow* w, bool client, bool clipChildren)
{
    auto frame = [client](CHWindow* a) {
        // The client rectangle is used only if asked for, and only for a child that has one;
        // otherwise the full frame counts.
        return (client && a->parent && !a->clientRect.IsEmpty()) ? a->clientRect : a->rect;
    };
    if (!w->IsVisibleWithAncestors())
        return CRegionShape();
    FloatRect own = frame(w);
    CRegionShape region(RECT{0, 0, int(own.width), int(own.height)});
    float wx = w->ScreenX(), wy = w->ScreenY();
    for (CHWindow* a = w; a; a = a->parent) {
        FloatRect r = frame(a);
        // Places the ancestor's rectangle relative to w. With full frames, a parent at screen x
        // 100 and 50 wide, and w at 120 and 60 wide, ax is -20 and the right edge 30, so w keeps
        // only 0 to 30.
        float ax = a->ScreenX() + (r.x - a->rect.x) - wx, ay = a->ScreenY() + (r.y - a->rect.y) - wy;
        region = CRegionShape::Combine(
            region, CRegionShape(RECT{int(ax), int(ay), int(ax + r.width), int(ay + r.height)}), RGN_AND);
        // The style is tested at each level, so the siblings of an ancestor can cut into the
        // region as well.
        if (a->parent && (DWORD(a->windowLongs[GWL_STYLE]) & WS_CLIPSIBLINGS))
            for (CHWindow* s : a->parent->children) {
                if (s == a || !s->visible)
                    continue;
                float sx = s->ScreenX() - wx, sy = s->ScreenY() - wy;
                region = CRegionShape::Combine(
                    region, CRegionShape(RECT{int(sx), int(sy), int(sx + s->rect.width), int(sy + s->rect.height)}),
                    RGN_DIFF);
            }
    }
    // Needs both the caller's request and the window's own WS_CLIPCHILDREN style.
    if (clipChildren && (DWORD(w->windowLongs[GWL_STYLE]) & WS_CLIPCHILDREN))
        for (CHWindow* c : w->children)
            if (c->visible)
                region = CRegionShape::Combine(region,
                                               CRegionShape(RECT{int(c->rect.x), int(c->rect.y),
                                                                 int(c->rect.x + c->rect.width),
                                                                 int(c->rect.y + c->rect.height)}),
                                               RGN_DIFF);
    return region;
}

// ---- Win32 functions

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // A null title becomes an empty string for the window, but the original pointers are passed
    // along too, so the CREATESTRUCT shows the procedure exactly what the caller gave.
    return CreateCore(exStyle, CWinResourceID(className), CString(windowName ? windowName : ""), style, x, y, width,
                      height, parent, menu, instance, param, windowName, className);
}

BOOL DestroyWindow(HWND hWnd)
{
    // Checked first, so that a handle of some other kind is refused and not closed by CloseHandle.
    if (!WindowFromHandle(hWnd))
        return FALSE;
    CloseHandle(hWnd);
    return TRUE;
}

BOOL EndDialog(HWND hDlg, intptr_t)
{
    DestroyWindow(hDlg);
    return TRUE;
}

// TRUE means that the handle was a window; it says nothing about whether the window was visible
// before.
BOOL ShowWindow(HWND hWnd, int cmdShow)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    switch (cmdShow) {
    case 0:
        WindowShowOrHide(w, false);
        break;
    case 1:
        WindowShowOrHide(w, true);
        w->collapsed = false;
        // Showing a child does not change its place among its siblings; only top-level windows are
        // raised.
        if (w->IsTopLevel())
            ZOrder(w, HWND_TOP);
        break;
    case 5:
    case 10:
        WindowShowOrHide(w, true);
        if (w->IsTopLevel())
            ZOrder(w, HWND_TOP);
        break;
    case 4:
    case 7:
    case 8:
    case 9:
        WindowShowOrHide(w, true);
        break;
    case 2:
    case 6:
    case 11:
        WindowShowOrHide(w, true);
        // IsIconic answers from this flag and does not ask SDL, so it has to be set and cleared
        // here.
        w->collapsed = true;
        if (w->native)
            SDL_MinimizeWindow(w->native);
        break;
    case 3: {
        // The size is set before the window is shown, so it appears at its final place. An empty
        // display rectangle leaves the size as it was.
        FloatRect display = DisplayRect();
        if (!display.IsEmpty())
            Pellum_SetWindowRect(w, display, true);
        w->collapsed = false;
        WindowShowOrHide(w, true);
        break;
    }
    default:
        break;
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    // With both flags set the geometry is skipped altogether, so no position messages go out.
    if ((flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
        FloatRect r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // As in CreateCore, the given position is relative to the parent's client area and is
            // shifted to the frame coordinates that rect uses.
            r.x = float(x) + (w->parent ? w->parent->ClientOffsetX() : 0);
            r.y = float(y) + (w->parent ? w->parent->ClientOffsetY() : 0);
        }
        if (!(flags & SWP_NOSIZE)) {
            r.width = float(cx);
            r.height = float(cy);
        }
        Pellum_SetWindowRect(w, r, !(flags & SWP_NOSENDCHANGING));
    }
    if (flags & SWP_FRAMECHANGED) {
        // Setting the same rectangle again makes ApplyRect send WM_NCCALCSIZE, which is how a
        // child's client area gets recomputed after a frame change.
        Pellum_SetWindowRect(w, w->rect, false);
        FloatRect c = w->clientRect.IsEmpty() ? w->rect : w->clientRect;
        // WM_SIZE carries the width in the low 16 bits and the height in the next 16: 300 by 200
        // becomes 0x00C8012C. Negative sizes are raised to 0 first, so they cannot spill into the
        // other half.
        LPARAM size = LPARAM(std::max(0, int(c.width)) & 0xFFFF) | (LPARAM(std::max(0, int(c.height)) & 0xFFFF) << 16);
        Send(w, WM_SIZE, 0, size);
    }
    if (!(flags & (SWP_NOZORDER | SWP_NOACTIVATE)))
        ZOrder(w, insertAfter);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    else if (flags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, SW_SHOW);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    FloatRect old = w->rect;
    FloatRect r{float(x) + (w->parent ? w->parent->ClientOffsetX() : 0),
                float(y) + (w->parent ? w->parent->ClientOffsetY() : 0), float(width), float(height)};
    Pellum_SetWindowRect(w, r, true);
    SendPosChanged(w, FloatRect{float(x), float(y), float(width), float(height)}, 0);
    // Paints at once, without waiting, only if the frame really changed and there is something to
    // paint.
    if (repaint && w->visible && !(old == w->rect) && !w->updateRegion->Shape().IsEmpty())
        SendPaint(w);
    return TRUE;
}

BOOL BringWindowToTop(HWND hWnd)
{
    // The flags contain SWP_NOSIZE and SWP_NOMOVE, so the zeros are not used as geometry.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, 0x0B);
}

HWND SetActiveWindow(HWND hWnd)
{
    // Read before anything changes, as it is the return value. For a child the root is made
    // active, since activation belongs to top-level windows.
    HWND previous = CWindowManager::Get().GetActiveWindow();
    BringWindowToTop(hWnd);
    if (CHWindow* w = WindowFromHandle(hWnd))
        CWindowManager::Get().SetActiveWindow(w->root);
    return previous;
}

LONG_PTR GetWindowLong(HWND hWnd, int index)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    // Uses find because operator[] would add an entry for every index merely asked about. An index
    // never set reads as 0.
    auto it = w->windowLongs.find(index);
    return it == w->windowLongs.end() ? 0 : it->second;
}

// Stores a value and returns the previous one. For a procedure that value is the address of a
// ProcThunk, which is data and not code: it has to be resolved with AsProcThunk before it can be
// called.
LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    LONG_PTR previous = GetWindowLong(hWnd, index);
    // The map gets the thunk's address and not the caller's pointer, so the windowProc field and
    // GetWindowLong agree.
    if (index == GWL_WNDPROC) {
        w->windowProc = MakeProcThunk(reinterpret_cast<WNDPROC>(value), false);
        value = reinterpret_cast<LONG_PTR>(w->windowProc);
    } else if (index == 4 && w->isDialog) {
        w->dialogProc = MakeProcThunk(reinterpret_cast<WNDPROC>(value), false, true);
        value = reinterpret_cast<LONG_PTR>(w->dialogProc);
    }
    w->windowLongs[index] = value;
    return previous;
}

LONG_PTR GetClassLong(HWND hWnd, int index)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    auto it = w->windowClass->classLongs.find(index);
    return it == w->windowClass->classLongs.end() ? 0 : it->second;
}

// Updates the field and the map together. The change reaches every window of the class where the
// class is read afresh, but a new procedure affects only windows created later, because each
// window copied its thunk at creation.
LONG_PTR SetClassLong(HWND hWnd, int index, LONG_PTR value)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    CHWindowClass* c = w->windowClass;
    LONG_PTR previous = GetClassLong(hWnd, index);
    switch (index) {
    case -34: c->hIconSm = reinterpret_cast<HICON>(value); break;
    case -26: c->style = UINT(value); break;
    case -20: c->cbClsExtra = int(value); break;
    case -18: c->cbWndExtra = int(value); break;
    case -16: c->hInstance = reinterpret_cast<HINSTANCE>(value); break;
    case -14: c->hIcon = reinterpret_cast<HICON>(value); break;
    case -12: c->hCursor = reinterpret_cast<HCURSOR>(value); break;
    case -10: c->hbrBackground = reinterpret_cast<HBRUSH>(value); break;
    case -24:
        c->windowProc = MakeProcThunk(reinterpret_cast<WNDPROC>(value), false);
        value = reinterpret_cast<LONG_PTR>(c->windowProc);
        break;
    case -8: c->menuName = CWinResourceID(reinterpret_cast<LPCSTR>(value)); break;
    default: break;
    }
    c->classLongs[index] = value;
    return previous;
}

BOOL GetWindowInfo(HWND hWnd, WINDOWINFO* info)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w || !info)
        return FALSE;
    auto toRect = [](const FloatRect& r) {
        return RECT{int(r.x), int(r.y), int(r.x + r.width), int(r.y + r.height)};
    };
    info->rcWindow = toRect(w->rect);
    info->rcClient = toRect(w->clientRect);
    info->dwStyle = DWORD(GetWindowLong(hWnd, GWL_STYLE));
    info->dwExStyle = DWORD(GetWindowLong(hWnd, GWL_EXSTYLE));
    info->dwWindowStatus = CWindowManager::Get().GetActiveWindow() == hWnd ? 1 : 0;
    info->cxWindowBorders = info->cyWindowBorders = 0;
    info->atomWindowType = ATOM(GetClassLong(hWnd, GCW_ATOM));
    info->wCreatorVersion = 0;
    return TRUE;
}

// A null handle stands for the desktop. The result is in screen coordinates, whereas a child's
// rect is relative to its parent.
BOOL GetWindowRect(HWND hWnd, RECT* rect)
{
    CHWindow* w = hWnd ? WindowFromHandle(hWnd) : WindowFromHandle(GetDesktopWindow());
    if (!w || !rect)
        return FALSE;
    float x = w->ScreenX(), y = w->ScreenY();
    *rect = RECT{int(x), int(y), int(x + w->rect.width), int(y + w->rect.height)};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w || !rect)
        return FALSE;
    // CreateCore and ApplyRect fill clientRect only for children, so a top-level window normally
    // reports its full size here.
    FloatRect c = w->clientRect.IsEmpty() ? w->rect : w->clientRect;
    *rect = RECT{0, 0, int(c.width), int(c.height)};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point)
{
    CHWindow* w = hWnd ? WindowFromHandle(hWnd) : WindowFromHandle(GetDesktopWindow());
    if (!w || !point)
        return FALSE;
    // The client offset is added first, to reach frame coordinates, and then the frame's screen
    // position. With an offset of 4 and a window at 120, client x 10 becomes 134, and
    // ScreenToClient takes 134 back to 10.
    float x = float(point->x) + w->ClientOffsetX(), y = float(point->y) + w->ClientOffsetY();
    WindowConvertPoint(w, nullptr, x, y);
    point->x = LONG(x);
    point->y = LONG(y);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w || !point)
        return FALSE;
    float x = float(point->x), y = float(point->y);
    WindowConvertPoint(nullptr, w, x, y);
    point->x = LONG(x - w->ClientOffsetX());
    point->y = LONG(y - w->ClientOffsetY());
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return WindowFromHandle(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    CHWindow* w = WindowFromHandle(hWnd);
    return w && w->IsVisibleWithAncestors() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
    CHWindow* w = WindowFromHandle(hWnd);
    return w && w->collapsed ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
    CHWindow* w = WindowFromHandle(hWnd);
    return w && w->parent ? w->parent->Handle() : nullptr;
}

namespace {
BOOL UpdateArea(HWND hWnd, const RECT* rect, bool invalidate)
{
    // Without a window, every visible top-level window is erased and invalidated, whatever rect
    // and invalidate say. The list is copied because a WM_ERASEBKGND handler may change it during
    // the loop.
    if (!hWnd) {
        for (CHWindow* w : std::vector<CHWindow*>(TopList().begin(), TopList().end())) {
            if (!w->visible)
                continue;
            HDC dc = GetWindowDC(w->Handle());
            Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            if (dc)
                ReleaseDC(w->Handle(), dc);
            WindowInvalidate(w, nullptr);
        }
        return TRUE;
    }
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    // A hidden window records nothing, which loses nothing: WindowShowOrHide invalidates all of it
    // when it is shown.
    if (!w->visible)
        return TRUE;
    CRegionShape area;
    if (rect)
        area.SetRect(*rect);
    if (invalidate)
        WindowInvalidate(w, rect ? &area : nullptr);
    else
        WindowValidate(w, rect ? &area : nullptr);
    return TRUE;
}
} // namespace

// The erase argument is ignored, since BeginPaint sends WM_ERASEBKGND in any case.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL)
{
    return UpdateArea(hWnd, rect, true);
}

// With a null handle this does not validate but erases and invalidates all visible top-level
// windows, through the first branch of UpdateArea.
BOOL ValidateRect(HWND hWnd, const RECT* rect)
{
    return UpdateArea(hWnd, rect, hWnd == nullptr);
}

BOOL RedrawWindow(HWND hWnd, const RECT* update, HRGN regionHandle, UINT flags)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    CRegionShape area;
    RECT box;
    bool whole = true;
    // A region takes precedence over the rectangle, but only its bounding box is used. With
    // neither, the whole window is meant.
    if (regionHandle && GetRgnBox(regionHandle, &box) != ERROR_REGION) {
        area.SetRect(box);
        whole = false;
    } else if (update) {
        area.SetRect(*update);
        whole = false;
    }
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        WindowInvalidate(w, whole ? nullptr : &area);
    else if (flags & RDW_VALIDATE)
        WindowValidate(w, whole ? nullptr : &area);
    // The window paints before its children are visited, so that their output lands on top of its
    // own.
    if (flags & RDW_UPDATENOW)
        SendPaint(w);
    if (flags & RDW_ALLCHILDREN) {
        // For the children, an internal paint request is turned into an invalidation, and
        // RDW_VALIDATE is dropped so that it cannot contradict it.
        UINT childFlags = (flags & RDW_INTERNALPAINT) ? ((flags & ~RDW_VALIDATE) | RDW_INVALIDATE) : flags;
        for (CHWindow* child : std::vector<CHWindow*>(w->children.begin(), w->children.end())) {
            if (!child->visible)
                continue;
            if (whole) {
                RedrawWindow(child->Handle(), nullptr, nullptr, childFlags);
            } else {
                // Shifts the area into the child's space: 10 to 60 becomes -20 to 30 for a child
                // at 30. The part outside is cut off later, when the child's region is clipped.
                RECT moved = area.GetBounds();
                OffsetRect(&moved, -int(child->rect.x), -int(child->rect.y));
                RedrawWindow(child->Handle(), &moved, nullptr, childFlags);
            }
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return FALSE;
    if (!w->updateRegion->Shape().IsEmpty() && w->visible)
        SendPaint(w);
    return TRUE;
}

// Creates the desktop window on first use. If that fails, null is returned and the next call tries
// again.
HWND GetDesktopWindow()
{
    if (!gDesktop) {
        WNDCLASSEXW wc{};
        wc.cbSize = 48;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = u"\u2022Desktop\u2022";
        RegisterClassExW(&wc);
        HWND desktop = CreateCore(WS_EX_TOPMOST, CWinResourceID(wc.lpszClassName), CString(), 0, 0, 0, 0, 0, nullptr,
                                  nullptr, wc.hInstance, nullptr, nullptr, nullptr);
        gDesktop = WindowFromHandle(desktop);
        if (!gDesktop)
            return nullptr;
    }
    // Compared on every call, so a changed display resolution is picked up the next time somebody
    // asks for the desktop.
    FloatRect display = DisplayRect();
    if (!(display == gDesktop->rect))
        Pellum_SetWindowRect(gDesktop, display, true);
    return gDesktop->Handle();
}

// Paints a window and then its children from bottom to top, sending messages only to those with a
// pending update region. The box limits which children are visited and is relative to the window
// at hand, so it is cut and shifted at each level.
void WindowPaintPass(CHWindow* window, const RECT& box)
{
    if (!window->updateRegion->Shape().IsEmpty()) {
        if (window->parent)
            SendCore(window->Handle(), WM_NCPAINT, 1, 0, true, false);
        SendPaint(window);
    }
    for (CHWindow* child : std::vector<CHWindow*>(window->children.begin(), window->children.end())) {
        if (!child->visible || !WindowFromHandle(child->Handle()))
            continue;
        RECT childRect{int(child->rect.x), int(child->rect.y), int(child->rect.x + child->rect.width),
                       int(child->rect.y + child->rect.height)};
        RECT meet;
        if (IntersectRect(&meet, &childRect, &box)) {
            OffsetRect(&meet, -childRect.left, -childRect.top);
            WindowPaintPass(child, meet);
        }
    }
}

void WindowDrawContent(CHWindow* window)
{
    // Larger than any expected window on purpose; WindowInvalidate cuts it down to the real frame.
    // Invalidating everything first is what makes WindowPaintPass repaint the full tree.
    RECT box{-32767, -32767, 32767, 32767};
    CRegionShape area(box);
    // Off only while the regions are being marked, and on again before the paint messages go out.
    window->root->mayInvalidateMac = false;
    WindowInvalidate(window, &area);
    window->root->mayInvalidateMac = true;
    WindowPaintPass(window, box);
}

// Compares with the stored pointer and does not call GetDesktopWindow, so asking never creates the
// desktop.
bool IsDesktopWindow(const CHWindow* window)
{
    return window && window == gDesktop;
}

// Leaves the rectangle as it is. The stored rect is pushed to SDL as the content size, so a
// top-level window's border lies outside it and needs no allowance.
BOOL AdjustWindowRect(RECT*, DWORD, BOOL)
{
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w || !paint)
        return nullptr;
    std::memset(paint, 0, sizeof(*paint));
    HDC dc = GetDC(hWnd);
    if (!dc)
        return nullptr;
    paint->hdc = dc;
    // The update region has to be taken as the clip before WindowValidate empties it. A hidden
    // window gets an empty clip and draws nothing.
    CRegionShape clip = w->visible ? w->updateRegion->Shape() : CRegionShape();
    DeviceContextIntersectClip(dc, clip);
    paint->rcPaint = DeviceContextClipBox(dc);
    // Comes before WM_ERASEBKGND, so that an area invalidated by that handler stays pending and is
    // not wiped out here.
    WindowValidate(w, nullptr);
    // A return of 0 means that the procedure did not erase the background, so fErase tells the
    // caller to do it.
    paint->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint)
{
    // Only the device context is left to release; the update region was already cleared in
    // BeginPaint.
    if (paint && paint->hdc)
        ReleaseDC(hWnd, paint->hdc);
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    if (processId)
        *processId = DWORD(getpid());
    return w->ownerThread;
}

WindowRef Pellum_GetMacWindow(HWND hWnd)
{
    CHWindow* w = WindowFromHandle(hWnd);
    // A child gives null and not the SDL window of its root.
    return w && w->IsTopLevel() ? Pellum_WindowRef(w->native) : nullptr;
}

HWND Pellum_WindowFromMacWindow(WindowRef window)
{
    if (!window)
        return nullptr;
    return reinterpret_cast<HWND>(Pellum_GetWindowProperty(window, kPropWindow));
}

// The value itself is stored in place of a pointer, so SDL owns nothing that would need freeing. A
// property set to 0 and one never set both read as 0.
void Pellum_SetWindowProperty(WindowRef window, UInt32 tag, intptr_t value)
{
    if (window)
        SDL_SetWindowData(Pellum_SDLWindow(window), PropertyName(tag).c_str(), reinterpret_cast<void*>(value));
}

intptr_t Pellum_GetWindowProperty(WindowRef window, UInt32 tag)
{
    if (!window)
        return 0;
    return reinterpret_cast<intptr_t>(SDL_GetWindowData(Pellum_SDLWindow(window), PropertyName(tag).c_str()));
}
