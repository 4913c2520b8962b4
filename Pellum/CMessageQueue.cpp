/*
 * Carries messages from their sender to a window procedure. Posted messages pass the keyboard and
 * mouse hooks, become MSG records and wait in the queue of the thread that owns the window, until
 * PeekMessage pumps events and takes them out. Sent and dispatched messages both end in
 * CallProcValue, which calls a plain function or a tagged thunk and converts text when caller and
 * procedure differ in character width. DefWindowProcW holds the default behaviour, and the A form
 * reaches it through a thunk. The process-wide list of queues has one lock and each queue's
 * records have another.
 */
#include "Pellum/CMessageQueue.h"

#include "Pellum/CHBitmap.h"
#include "Pellum/CHHook.h"
#include "Pellum/CHThread.h"
#include "Pellum/CHWindow.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/GdiObjects.h"
#include "Pellum/Win32Time.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A local static is built on first use, so the lock is ready even for a caller that runs during
// static initialisation.
std::mutex& QueueListLock()
{
    static std::mutex lock;
    return lock;
}
// Holding pointers keeps each queue at a fixed address when the vector grows. Queues are never
// erased, so a pointer from Get stays usable after the list lock is released.
std::vector<std::unique_ptr<CMessageQueue>>& QueueList()
{
    static std::vector<std::unique_ptr<CMessageQueue>> list;
    return list;
}

// WM_QUIT passes every filter, so a loop that waits for one window or range still learns that it
// must end.
bool Matches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax)
{
    if (m.message == WM_QUIT)
        return true;
    // INVALID_HANDLE_VALUE selects records without a window, a null handle selects all, and any
    // other value must match exactly.
    if (hWnd == INVALID_HANDLE_VALUE) {
        if (m.hwnd)
            return false;
    } else if (hWnd && m.hwnd != hWnd) {
        return false;
    }
    // Only 0, 0 means no range. Both ends are inclusive, and a minimum above 0 with a maximum of 0
    // matches nothing but WM_QUIT.
    if ((filterMin | filterMax) != 0 && (m.message < filterMin || m.message > filterMax))
        return false;
    return true;
}

} // namespace

void CMessageQueue::Append(const MSG& msg)
{
    std::lock_guard<std::mutex> guard(fLock);
    fRecords.push_back(msg);
}

// Puts the record ahead of all waiting ones, so the next unfiltered Take returns it.
void CMessageQueue::InsertFront(const MSG& msg)
{
    std::lock_guard<std::mutex> guard(fLock);
    fRecords.push_front(msg);
}

size_t CMessageQueue::Count()
{
    std::lock_guard<std::mutex> guard(fLock);
    return fRecords.size();
}

void CMessageQueue::RemoveWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(fLock);
    std::erase_if(fRecords, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
}

// Returns the oldest record that matches; those passed over keep their place. Without remove the
// record stays and the next call finds it again. When nothing matches, out is left untouched.
bool CMessageQueue::Take(MSG* out, HWND hWnd, UINT filterMin, UINT filterMax, bool remove)
{
    std::lock_guard<std::mutex> guard(fLock);
    for (auto it = fRecords.begin(); it != fRecords.end(); ++it) {
        if (!Matches(*it, hWnd, filterMin, filterMax))
            continue;
        *out = *it;
        // Erasing invalidates the iterator, so the loop must end here.
        if (remove)
            fRecords.erase(it);
        return true;
    }
    return false;
}

// Search and creation share one lock, so two threads asking for the same id cannot create two
// queues. Thread 0 is never given a queue.
CMessageQueue* CMessageQueue::Get(DWORD thread, bool create)
{
    std::lock_guard<std::mutex> guard(QueueListLock());
    for (auto& queue : QueueList())
        if (queue->GetThread() == thread)
            return queue.get();
    if (!create || thread == 0)
        return nullptr;
    QueueList().push_back(std::make_unique<CMessageQueue>(thread));
    return QueueList().back().get();
}

// SDL is asked only once its video part is running; before that the position is (0, 0).
POINT GlobalMouse()
{
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

// The value may be a thunk or a plain function. A plain function carries no character width, so it
// gets the arguments unchanged. A null value, or a thunk without a procedure, gives 0. Only
// WM_SETTEXT and WM_GETTEXT are converted; other messages pass through as they are.
LRESULT CallProcValue(const void* proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller)
{
    if (!proc)
        return 0;
    const ProcThunk* thunk = AsProcThunk(proc);
    if (!thunk) {
        auto function = reinterpret_cast<WNDPROC>(const_cast<void*>(proc));
        return function(hWnd, msg, wParam, lParam);
    }
    if (!thunk->procedure)
        return 0;
    bool differ = bool(thunk->unicode) != unicodeCaller;
    if (differ && msg == WM_SETTEXT && lParam) {
        if (unicodeCaller) {
            // The converted text lives only until the call returns, so the procedure must copy
            // what it wants to keep.
            std::string bytes = CString(reinterpret_cast<const UniChar*>(lParam)).GetStdString();
            return thunk->procedure(hWnd, msg, wParam, reinterpret_cast<LPARAM>(bytes.c_str()));
        }
        CString text(reinterpret_cast<const char*>(lParam));
        std::u16string units(reinterpret_cast<const char16_t*>(text.GetUTF16()), text.GetLength());
        return thunk->procedure(hWnd, msg, wParam, reinterpret_cast<LPARAM>(units.c_str()));
    }
    if (differ && msg == WM_GETTEXT && lParam && wParam) {
        if (unicodeCaller) {
            // One zeroed element more than the procedure is told about, so the text is terminated
            // even if it fills all wParam places.
            std::vector<char> buffer(wParam + 1, 0);
            LRESULT n = thunk->procedure(hWnd, msg, wParam, reinterpret_cast<LPARAM>(buffer.data()));
            // The procedure's result is used as a length below, so it is held between 0 and the
            // size of the buffer.
            n = std::clamp<LRESULT>(n, 0, LRESULT(wParam));
            CString text(buffer.data(), int(n));
            auto* out = reinterpret_cast<char16_t*>(lParam);
            size_t count = std::min<size_t>(text.GetLength(), wParam - 1);
            std::copy_n(reinterpret_cast<const char16_t*>(text.GetUTF16()), count, out);
            out[count] = 0;
            return n;
        }
        std::vector<char16_t> buffer(wParam + 1, 0);
        LRESULT n = thunk->procedure(hWnd, msg, wParam, reinterpret_cast<LPARAM>(buffer.data()));
        n = std::clamp<LRESULT>(n, 0, LRESULT(wParam));
        std::string bytes = CString(reinterpret_cast<const UniChar*>(buffer.data()), int(n)).GetStdString();
        auto* out = reinterpret_cast<char*>(lParam);
        // One place is kept for the null. For "Game" and wParam 4 the procedure returns 4, three
        // letters and a null; count is 3, out[3] becomes 0 and the caller gets 4.
        size_t count = std::min<size_t>(bytes.size(), wParam - 1);
        std::copy_n(bytes.data(), count, out);
        out[count] = 0;
        return n;
    }
    return thunk->procedure(hWnd, msg, wParam, lParam);
}

// Calls the procedure stored under GWL_WNDPROC, so a replaced value takes effect with the next
// message. A window being destroyed answers 0 unless force is set, which lets messages through
// during destruction.
LRESULT SendToWindow(CHWindow* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller, bool force)
{
    if (!w || (w->destroying && !force))
        return 0;
    auto it = w->windowLongs.find(GWL_WNDPROC);
    if (it == w->windowLongs.end() || !it->second)
        return 0;
    return CallProcValue(reinterpret_cast<const void*>(it->second), w->Handle(), msg, wParam, lParam, unicodeCaller);
}

// A broadcast calls the procedures of this thread's top-level windows directly but posts to
// windows of other threads, whose procedures must run on their own thread. Its result is always 0.
LRESULT SendCore(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller, bool force)
{
    if (hWnd == HWND_BROADCAST) {
        DWORD self = GetCurrentThreadId();
        for (CHWindow* w : std::vector<CHWindow*>(TopLevelWindows().begin(), TopLevelWindows().end())) {
            if (!w->native || !w->windowProc)
                continue;
            if (w->ownerThread != self)
                PostCore(w->Handle(), msg, wParam, lParam, nullptr, nullptr);
            else
                CallProcValue(reinterpret_cast<const void*>(w->windowLongs[GWL_WNDPROC]), w->Handle(), msg, wParam,
                              lParam, unicodeCaller);
        }
        return 0;
    }
    return SendToWindow(WindowFromHandle(hWnd), msg, wParam, lParam, unicodeCaller, force);
}

// Hooks run first, on the posting thread, and can refuse the message before a record exists. FALSE
// therefore means dropped by a hook, no live window, or no queue.
BOOL PostCore(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, const PostOrigin* origin, const DWORD* extra)
{
    if (hWnd == HWND_BROADCAST) {
        // A broadcast stops at the first window that fails and returns FALSE. With no windows it
        // returns TRUE. Each window goes through the hooks separately.
        BOOL result = TRUE;
        for (CHWindow* w : std::vector<CHWindow*>(TopLevelWindows().begin(), TopLevelWindows().end())) {
            if (!w->native)
                continue;
            result = PostCore(w->Handle(), msg, wParam, lParam, nullptr, nullptr);
            if (!result)
                break;
        }
        return result;
    }
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && HookChainHasEntry(WH_KEYBOARD)) {
        if (CallHooks(WH_KEYBOARD, HC_ACTION, wParam, lParam) != 0)
            return FALSE;
    } else if (msg >= 0x200 && msg <= 0x20A && HookChainHasEntry(WH_MOUSE)) {
        // The halves of lParam are signed: 0xFFFF is -1, a point left of or above the window.
        // Hooks expect screen coordinates, hence the conversion.
        POINT pt{LONG(int16_t(lParam & 0xFFFF)), LONG(int16_t((lParam >> 16) & 0xFFFF))};
        ClientToScreen(hWnd, &pt);
        MOUSEHOOKSTRUCTEX record{pt, hWnd, HTCLIENT, origin ? origin->event : 0, DWORD(wParam)};
        if (CallHooks(WH_MOUSE, HC_ACTION, msg, reinterpret_cast<LPARAM>(&record)) != 0)
            return FALSE;
    }
    MSG record{};
    record.message = msg;
    record.wParam = wParam;
    record.lParam = lParam;
    // Input events bring the time and place at which they happened; other messages are stamped
    // with the present ones.
    if (origin) {
        record.time = origin->time;
        record.pt = origin->pt;
    } else {
        record.time = GetTickCount();
        record.pt = GlobalMouse();
    }
    // When given, extra must point to three values.
    if (extra) {
        record.character = extra[0];
        record.modifiers = extra[1];
        record.inputFlags = extra[2];
    }
    if (hWnd) {
        CHWindow* w = WindowFromHandle(hWnd);
        // A handle without a live window, or a window without an owner thread, cannot receive
        // posts.
        if (!w || w->ownerThread == 0)
            return FALSE;
        CMessageQueue* queue = CMessageQueue::Get(w->ownerThread, true);
        if (!queue)
            return FALSE;
        record.hwnd = hWnd;
        queue->Append(record);
        // The record is queued before the owner thread is named to PumpEvents, so it is already
        // there if that thread runs next.
        if (w->ownerThread != GetCurrentThreadId())
            PumpEvents(kPumpThreads, 0, 0, w->ownerThread, 0);
        return TRUE;
    }
    // Without a window the message goes to the caller's own queue.
    CMessageQueue* queue = CMessageQueue::Get(GetCurrentThreadId(), true);
    if (!queue)
        return FALSE;
    queue->Append(record);
    return TRUE;
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostCore(hWnd, msg, wParam, lParam, nullptr, nullptr);
}

BOOL Pellum_PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, const DWORD* extra)
{
    return PostCore(hWnd, msg, wParam, lParam, nullptr, extra);
}

LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendCore(hWnd, msg, wParam, lParam, false, false);
}

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendCore(hWnd, msg, wParam, lParam, true, false);
}

// Events are pumped before the queue is searched, so input that has just arrived can be returned
// by this same call. Only the PM_REMOVE bit of removeMsg is looked at.
BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (!msg)
        return FALSE;
    PumpEvents(kPumpThreads | kPumpEvents | kPumpSystemActivity, 0, 0, kNoThreadID, 0);
    CMessageQueue* queue = CMessageQueue::Get(GetCurrentThreadId(), true);
    if (!queue)
        return FALSE;
    return queue->Take(msg, hWnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer message with a nonzero lParam carries its own procedure, which is called in place of
    // the window's and needs no live window.
    if (msg->message == WM_TIMER && msg->lParam)
        return CallProcValue(reinterpret_cast<const void*>(msg->lParam), msg->hwnd, WM_TIMER, msg->wParam,
                             msg->lParam, false);
    // The window may have gone since the record was taken from the queue, so it is looked up again
    // here.
    CHWindow* w = WindowFromHandle(msg->hwnd);
    if (!w || w->destroying)
        return 0;
    return CallProcValue(reinterpret_cast<const void*>(w->windowLongs[GWL_WNDPROC]), msg->hwnd, msg->message,
                         msg->wParam, msg->lParam, false);
}

// Accepts a thunk as well as a real function, so a value read from a window can be passed straight
// back. The W form differs only in declaring the caller's text as UTF-16.
LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallProcValue(reinterpret_cast<const void*>(proc), hWnd, msg, wParam, lParam, false);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallProcValue(reinterpret_cast<const void*>(proc), hWnd, msg, wParam, lParam, true);
}

// The thunk is marked as UTF-16 and the caller as bytes, so CallProcValue converts the text of
// WM_SETTEXT and WM_GETTEXT on the way. It is made once, on the first call.
LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static ProcThunk* unicodeDefault = MakeProcThunk(DefWindowProcW, true);
    return CallProcValue(unicodeDefault, hWnd, msg, wParam, lParam, false);
}

BOOL KillTimer(HWND, UINT_PTR)
{
    return FALSE; // no timer is ever set in this layer
}

// Text arrives here as UTF-16. Follow-up messages go through SendCore to the window's current
// procedure, so an application sees them and can override them.
LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CHWindow* w = WindowFromHandle(hWnd);
    if (!w)
        return 0;
    auto sendW = [&](UINT m, WPARAM wp, LPARAM lp) { return SendCore(hWnd, m, wp, lp, true, false); };
    switch (msg) {
    // Only a top-level window moves the focus: to itself when activated, to no window when
    // deactivated.
    case WM_ACTIVATE:
        if (w->IsTopLevel())
            SetFocus(wParam ? hWnd : nullptr);
        return 0;
    case WM_SETREDRAW:
        if (wParam == 0) {
            w->redraw = false;
        } else {
            // The flag is set before RedrawWindow, since a window with redraw off takes no
            // invalidation.
            w->redraw = true;
            RedrawWindow(hWnd, nullptr, nullptr, 0x83);
        }
        return 0;
    case WM_SETTEXT:
        WindowSetTitle(w, lParam ? CString(reinterpret_cast<const UniChar*>(lParam)) : CString());
        return 1;
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        auto* out = reinterpret_cast<char16_t*>(lParam);
        const char16_t* title = reinterpret_cast<const char16_t*>(w->title.GetUTF16());
        size_t length = w->title.GetLength();
        // The count includes the null: "Game" with room for 10 gives 5, and with room for 4 gives
        // "Gam" and 4. A null buffer or zero size gives 0.
        size_t count = std::min<size_t>(length + 1, wParam);
        std::copy_n(title, count - 1, out);
        out[count - 1] = 0;
        return LRESULT(count);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->title.GetLength());
    // BeginPaint and EndPaint run even though nothing is drawn, because painting is what validates
    // the window. Child windows also get WM_NCPAINT between the two.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (!BeginPaint(hWnd, &paint))
            return 1;
        if (w->parent)
            sendW(WM_NCPAINT, 1, 0);
        EndPaint(hWnd, &paint);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->windowClass->hbrBackground;
        // Values below 0x10000 are not treated as brush handles. Without a real brush or a device
        // context nothing is erased, and 0 says so.
        if (reinterpret_cast<uintptr_t>(brush) < 0x10000 || !wParam)
            return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, 0, 0, int(w->rect.width), int(w->rect.height), 0xF00021);
        // The earlier brush goes back, so the caller's device context is left as it came.
        SelectObject(dc, old);
        return 1;
    }
    case WM_CANCELMODE:
        ReleaseCapture();
        return 0;
    case WM_SETFONT: {
        // The new font is acquired before the old one is released, so setting the same font again
        // cannot drop its last reference.
        CHObject* font = AcquireHandle(reinterpret_cast<HANDLE>(wParam));
        if (w->font)
            if (CHObject* old = AcquireHandle(w->font)) {
                // Two releases: one for the reference just acquired to look the font up, one for
                // the reference held since it was set.
                old->Release();
                old->Release();
            }
        w->font = font ? font->GetHandle() : nullptr;
        if (lParam & 0xFFFF)
            SendCore(hWnd, WM_PAINT, 0, 0, false, false);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        // A window without a client area of its own reports its whole rectangle.
        FloatRect c = w->clientRect.IsEmpty() ? w->rect : w->clientRect;
        // Fractions are cut off and negative values become 0: 300.7 gives 300 and -5 gives 0.
        auto word = [](float v) { return LPARAM(std::max(0, int(v)) & 0xFFFF); };
        if (!(pos->flags & SWP_NOSIZE))
            sendW(WM_SIZE, 0, word(c.width) | (word(c.height) << 16));
        if (!(pos->flags & SWP_NOMOVE))
            sendW(WM_MOVE, 0, word(c.x) | (word(c.y) << 16));
        return 0;
    }
    case WM_CONTEXTMENU:
        // Passes the request up to the parent's procedure, with this window as wParam. A top-level
        // window ends the climb with 0, and the test against itself prevents an endless loop.
        if (w->parent && w->parent != w)
            return SendCore(w->parent->Handle(), msg, reinterpret_cast<WPARAM>(hWnd), lParam, true, false);
        return 0;
    case WM_NCCREATE:
        return 1;
    case WM_NCHITTEST: {
        float x = float(int16_t(lParam & 0xFFFF)), y = float(int16_t((lParam >> 16) & 0xFFFF));
        // The point comes in screen coordinates, signed as on a screen left of the main one. The
        // hit test then looks at this window alone, not at its children.
        WindowConvertPoint(nullptr, w, x, y);
        return WindowHitTest(w, x, y, true, 0) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE)
            sendW(WM_CLOSE, 0, 0);
        return 0;
    case WM_RBUTTONUP: {
        if (GetFocus() != hWnd)
            SetFocus(hWnd);
        RECT r;
        GetWindowRect(hWnd, &r);
        // Adds the window's corner to the signed position: (10, 10) in a window at (20, 50) gives
        // (30, 60) for WM_CONTEXTMENU.
        int x = int16_t(lParam & 0xFFFF) + r.left, y = int16_t((lParam >> 16) & 0xFFFF) + r.top;
        return sendW(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), LPARAM(x & 0xFFFF) | (LPARAM(y & 0xFFFF) << 16));
    }
    case 0x172: { // STM_SETIMAGE
        THandleRef<CHBitmap> bitmap(reinterpret_cast<HANDLE>(lParam), kHandleBitmap);
        // Another image type, or a handle that is not a bitmap, changes nothing.
        if (wParam != IMAGE_BITMAP || !bitmap)
            return 0;
        FloatRect r{0, 0, float(bitmap->Width()), float(bitmap->Height())};
        Pellum_SetWindowRect(w, r, false);
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(hWnd, &paint)) {
            RECT whole{0, 0, bitmap->Width(), bitmap->Height()};
            BitmapTransfer(dc, nullptr, bitmap->GetHandle(), whole, whole, SRCCOPY);
            EndPaint(hWnd, &paint);
        }
        return 0;
    }
    default:
        // For these seven messages wParam is the device context to prepare: black text on white.
        // The class background brush is the answer.
        if (msg >= 0x132 && msg <= 0x138) {
            SetTextColor(reinterpret_cast<HDC>(wParam), 0x000000);
            SetBkColor(reinterpret_cast<HDC>(wParam), 0xFFFFFF);
            return reinterpret_cast<LRESULT>(w->windowClass->hbrBackground);
        }
        return 0;
    }
}
