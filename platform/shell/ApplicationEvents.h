#pragma once

#include "host/events/CarbonEvents.h"
#include "host/events/EventLoop.h"
#include "host/menus/Menus.h"
#include "platform/media/ui/CCarbonEventSpecList.h"

#include <vector>

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// Command events: kind 1 processes the HICommand the event's parameter
// points to (events of this class are sent, never posted, so it stays valid).
constexpr UInt32 kEventClassCommand = FourCharCodeOf("cmds");
constexpr UInt32 kEventCommandProcess = 1;
// Window events: the parameter is the window.
constexpr UInt32 kEventClassWindow = FourCharCodeOf("wind");
constexpr UInt32 kEventWindowActivated = 5;
constexpr UInt32 kEventWindowDeactivated = 6;
// Mouse dragged (the host loop reports motion with a button held as moved).
constexpr UInt32 kEventMouseDragged = 6;
// The software updater's own event class (kind 1).
constexpr UInt32 kEventClassSoftwareUpdate = FourCharCodeOf("supd");

// An event whose parameter is this mark has been confined to the game's
// window already and is only being delivered again.
constexpr intptr_t kEventMouseConfinedMark = FourCharCodeOf("zmhd");

// Sends a command event for the command now; the handlers' result.
OSStatus ProcessHICommand(const HICommand& command);
// Once: Command-key presses that match an item of the menu bar send the
// item's command with the from-menu attribute.
void InstallMenuKeyHandler();
// The command of a command event; all fields zero when it has none.
HICommand GetEventCommand(const host::events::LoopEvent& event);

// The application handler's table (ends with a class-0 pair).
extern const host::events::EventTypeSpec kApplicationEventTable[];

// Win32-style modal windows (message boxes, dialogs) the shell is told of;
// quitting waits while one is open.
void PushModalWindow();
void PopModalWindow();
size_t GetModalWindowCount();

// Where the main window goes: the display's rectangle in full screen (one
// pixel to the right when its left edge is negative); windowed, centred or
// placed (10, 30) from the display's corner, below the menu bar on the main
// display. Rectangles in global coordinates.
struct MainWindowPlacement {
    Rect display = {0, 0, 0, 0};
    SInt32 windowWidth = 0;
    SInt32 windowHeight = 0;
    bool fullScreen = false;
    bool center = false;
    bool mainDisplay = true;
    SInt32 menuBarHeight = 0;
};
Rect ComputeMainWindowRect(const MainWindowPlacement& placement);

// Clamps a global point into the content rectangle (right and bottom edges
// exclusive); true when it moved.
bool ConfinePointToRect(Point& point, const Rect& content);
