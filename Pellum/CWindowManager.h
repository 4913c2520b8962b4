#pragma once

#include "Pellum/WinUser.h"
#include "platform/foundation/system/CMsgBroadcaster.h"

class CHWindow;

// Focus, capture and the active window; every window broadcasts its death
// here.
class CWindowManager : public CMsgListener {
public:
    static CWindowManager& Get();
    ~CWindowManager() override;
    void ListenToMessage(UInt32 message, void* parameter) override;

    void Watch(CHWindow* window);
    HWND GetActiveWindow() const;
    void SetActiveWindow(CHWindow* window);

    CHWindow* capture = nullptr;
    CHWindow* focus = nullptr;
    CHWindow* active = nullptr;
};

// The layer's handlers on the event loop (keyboard, mouse, window events),
// installed once.
void InstallWindowEventHandlers();
// Keys and buttons released while the window was inactive are let go.
void ResynchroniseInput(CHWindow* window);
// For tests: input state back to all-up.
void ResetInputState();
