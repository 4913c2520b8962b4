#pragma once

#include "Pellum/WinUser.h"

#include <deque>
#include <mutex>

class CHWindow;

// One thread's queue of posted messages, made on first use and kept for the
// process. Every operation takes the queue's lock; any thread may post.
class CMessageQueue {
public:
    explicit CMessageQueue(DWORD thread) : fThread(thread) {}

    DWORD GetThread() const { return fThread; }
    void Append(const MSG& msg);
    void InsertFront(const MSG& msg);
    size_t Count();
    void RemoveWindow(HWND hWnd);
    // The first record that passes the filters, removed when asked.
    bool Take(MSG* out, HWND hWnd, UINT filterMin, UINT filterMax, bool remove);

    // The queue of a thread; made when create is set.
    static CMessageQueue* Get(DWORD thread, bool create);

private:
    DWORD fThread;
    std::mutex fLock;
    std::deque<MSG> fRecords;
};

// The send core: the window's procedure runs in the calling thread; a
// destroying window receives only forced messages.
LRESULT SendCore(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller, bool force);
// The same for a window object, also while it is being destroyed (its
// handle has left the table by then).
LRESULT SendToWindow(CHWindow* window, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller, bool force);
// The post core with an optional event time and point and the extra words.
struct PostOrigin {
    DWORD time = 0;
    POINT pt{0, 0};
    uintptr_t event = 0; // identity of the host event, for mouse hooks
};
BOOL PostCore(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, const PostOrigin* origin, const DWORD* extra);
// Calls a procedure value with the text conversions of the calling rules.
LRESULT CallProcValue(const void* proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicodeCaller);
// The global mouse position.
POINT GlobalMouse();
