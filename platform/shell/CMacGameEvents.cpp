// The application's event handler: commands, activation, deactivation,
// quitting and mouse confinement in full screen.
#include "platform/shell/ApplicationEvents.h"
#include "platform/shell/CMacGame.h"

#include "Pellum/CWindowManager.h"
#include "Pellum/WinUser.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/DirectInput/CursorControl.h"
#include "platform/foundation/services/ChatAndMusic.h"
#include "Pellum/Win32Registry.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/shell/Suspension.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace ev = host::events;

// The events the application handler is registered for. A new kind needs an entry here as well as
// a branch in HandleCarbonEvent. InstallEventHandlers works on a copy, from which it may remove
// some mouse events.
const ev::EventTypeSpec kApplicationEventTable[] = {
    {kEventClassCommand, kEventCommandProcess},
    {ev::kEventClassApplication, ev::kEventAppActivated},
    {ev::kEventClassApplication, ev::kEventAppDeactivated},
    {ev::kEventClassApplication, ev::kEventAppQuit},
    {ev::kEventClassMouse, ev::kEventMouseMoved},
    {ev::kEventClassMouse, kEventMouseDragged},
    {ev::kEventClassMouse, ev::kEventMouseWheelMoved},
    {ev::kEventClassMouse, ev::kEventMouseDown},
    {ev::kEventClassMouse, ev::kEventMouseUp},
    {kEventClassFramework, kEventFrameworkSuspended},
    {kEventClassFramework, kEventFrameworkResumed},
    {kEventClassSoftwareUpdate, 1},
    {0, 0},
};

namespace {

// Set while a confined mouse event goes on to the window's handlers; the
// application handler is not one of them.
bool gDeliveringToWindow = false;

// Atomic, so that windows opened and closed on different threads do not lose a count.
std::atomic<size_t> gModalWindows{0};

const char* SetupKeyOf(CMacGame& game)
{
    // A missing property becomes empty text, so callers can pass the result on without a null
    // check. The text is not copied and still belongs to the game's property.
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    return key ? key : "";
}

bool SetupFlag(CMacGame& game, const char* name)
{
    // Starts as false and the result of the query is ignored, so a setting that the query does not
    // fill in counts as off. It is read anew on each call, so a change applies from the next
    // suspension.
    bool flag = false;
    RegQueryBool(HKEY_CURRENT_USER, SetupKeyOf(game), name, &flag);
    return flag;
}

// The mouse location of an SDL mouse event in window coordinates.
bool EventWindowPoint(const ev::LoopEvent& event, int& x, int& y)
{
    switch (event.sdl.type) {
    case SDL_MOUSEMOTION:
        x = event.sdl.motion.x;
        y = event.sdl.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        x = event.sdl.button.x;
        y = event.sdl.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        // The x and y of an SDL wheel event are scroll amounts, not a position, so the location
        // comes from the current mouse state.
        SDL_GetMouseState(&x, &y);
        return true;
    default:
        return false;
    }
}

// The counterpart of EventWindowPoint. Wheel events have no position to change and fall to the
// default, so for them only the warped cursor shows the confinement.
void SetEventWindowPoint(ev::LoopEvent& event, int x, int y)
{
    switch (event.sdl.type) {
    case SDL_MOUSEMOTION:
        event.sdl.motion.x = x;
        event.sdl.motion.y = y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.sdl.button.x = x;
        event.sdl.button.y = y;
        break;
    default:
        break;
    }
}

} // namespace

// ---- small services of the header

OSStatus ProcessHICommand(const HICommand& command)
{
    // The event carries the address of the caller's command, not a copy. A handler that needs the
    // command after the dispatch must copy it, as GetEventCommand does.
    return ev::SendEvent(ev::MakeEvent(kEventClassCommand, kEventCommandProcess, reinterpret_cast<intptr_t>(&command)));
}

HICommand GetEventCommand(const ev::LoopEvent& event)
{
    // An event of another class carries something else in its parameter, so the class is checked
    // before the cast. Such an event, or a null parameter, gives an empty command.
    if (event.eventClass != kEventClassCommand || event.parameter == 0)
        return HICommand();
    return *reinterpret_cast<const HICommand*>(event.parameter);
}

void PushModalWindow()
{
    ++gModalWindows;
}

void PopModalWindow()
{
    // Uses compare-and-exchange because a plain decrement at zero would wrap to a huge count. A
    // failed exchange reloads count, so when two threads pop a count of 1, one stores 0 and the
    // other sees 0 and stops.
    size_t count = gModalWindows.load();
    while (count > 0 && !gModalWindows.compare_exchange_weak(count, count - 1)) {
    }
}

size_t GetModalWindowCount()
{
    return gModalWindows.load();
}

// The right and bottom edges lie outside the rectangle: with right at 900, a point at 910 moves to
// 899. Returns true only if the point was moved. The rectangle must be at least one pixel wide and
// high, which the caller checks.
bool ConfinePointToRect(Point& point, const Rect& content)
{
    const Point original = point;
    if (point.h < content.left)
        point.h = content.left;
    else if (point.h > content.right - 1)
        point.h = SInt16(content.right - 1);
    if (point.v < content.top)
        point.v = content.top;
    else if (point.v > content.bottom - 1)
        point.v = SInt16(content.bottom - 1);
    return point.h != original.h || point.v != original.v;
}

// ---- installation and dispatch

OSStatus CMacGame::InstallEventHandlers()
{
    ShowSystemCursor();
    InstallMenuBar();

    // Started from an empty list, so a second call does not add the table's entries twice.
    fEventSpecs = CCarbonEventSpecList();
    fEventSpecs.AppendArray(kApplicationEventTable);
    // When the display module leaves the mouse alone, wheel and button events are not asked for.
    // Moves and drags stay, so the pointer is still confined in full screen.
    if (!CDisplayManager::ModuleHandlesMouse()) {
        fEventSpecs.Remove(ev::kEventClassMouse, ev::kEventMouseWheelMoved);
        fEventSpecs.Remove(ev::kEventClassMouse, ev::kEventMouseDown);
        fEventSpecs.Remove(ev::kEventClassMouse, ev::kEventMouseUp);
    }

    // The window layer's own handlers first, so the application's is asked
    // before them and they still see what it passes on.
    InstallWindowEventHandlers();
    // Removes the handler of an earlier call first, as two registrations would handle each event
    // twice.
    if (fEventHandler)
        ev::RemoveEventHandler(fEventHandler);
    fEventHandler = ev::InstallEventHandler(fEventSpecs.GetList(), fEventSpecs.Count(), &CarbonEventHandler, nullptr);
    // No other application sends open-documents requests here; the handler
    // is called directly with a document list.
    return noErr;
}

OSStatus CMacGame::CarbonEventHandler(const ev::LoopEvent& event, void*)
{
    CMacGame* game = GetInstance();
    // While HandleCarbonEvent sends a confined copy, this handler is asked about it again.
    // Declining here lets the copy reach the window's handlers and prevents endless recursion.
    if (!game || gDeliveringToWindow)
        return ev::kEventNotHandledErr;
    return game->HandleCarbonEvent(event);
}

OSStatus CMacGame::HandleCarbonEvent(const ev::LoopEvent& event)
{
    // In this switch a break leads to the final kEventNotHandledErr, which leaves the event to the
    // other handlers, while noErr claims it.
    const UInt32 kind = event.eventKind;
    switch (event.eventClass) {
    case kEventClassCommand: {
        if (kind != kEventCommandProcess)
            break;
        const HICommand command = GetEventCommand(event);
        switch (command.commandID) {
        case FourCharCodeOf("tfls"):
            SetFullScreen(!fFullScreen);
            return noErr;
        case FourCharCodeOf("tpfl"):
            return noErr;
        case FourCharCodeOf("tsst"):
            TakeScreenshot();
            return noErr;
        case FourCharCodeOf("abou"):
            return ShowAboutBox();
        case FourCharCodeOf("quit"):
            return OnQuitCommand();
        default:
            // An unknown command is tried as a window menu command only if it came from a menu.
            // Others are left to the remaining handlers.
            if (command.attributes & kHICommandFromMenu)
                return HandleWindowMenuCommand(command);
            break;
        }
        break;
    }
    case ev::kEventClassApplication:
        if (kind == ev::kEventAppActivated)
            return HandleAppActivated();
        if (kind == ev::kEventAppDeactivated)
            return HandleAppDeactivated();
        if (kind == ev::kEventAppQuit)
            return OnQuitCommand();
        break;
    case ev::kEventClassMouse: {
        const bool confined = kind == ev::kEventMouseDown || kind == ev::kEventMouseUp || kind == ev::kEventMouseMoved ||
                              kind == kEventMouseDragged || kind == ev::kEventMouseWheelMoved;
        if (!confined || !fMainWindow || !fFullScreen)
            break;
        // Confined before and being delivered again.
        if (event.parameter == kEventMouseConfinedMark)
            return noErr;
        // The event is const, so the mark and the corrected position go into a copy. The mark is
        // what the check above recognises if the copy comes back.
        ev::LoopEvent copy = event;
        copy.parameter = kEventMouseConfinedMark;
        int x = 0, y = 0;
        if (!EventWindowPoint(event, x, y))
            return ev::kEventParamErr;
        SDL_Window* window = Pellum_SDLWindow(fMainWindow);
        int left = 0, top = 0, width = 0, height = 0;
        SDL_GetWindowPosition(window, &left, &top);
        SDL_GetWindowSize(window, &width, &height);
        if (width <= 0 || height <= 0)
            return ev::kEventParamErr;
        // Rect is ordered top, left, bottom, right, and Point has the vertical value first. For an
        // 800 by 600 window at left 100, top 50 this is {50, 100, 650, 900}. A mouse at x 810, y
        // 20 is at 910, 70 globally, is moved to 899, 70 and goes on as 799, 20 in the window.
        const Rect content = {SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
        Point global = {SInt16(top + y), SInt16(left + x)};
        if (ConfinePointToRect(global, content))
            WarpCursorTo(global);
        SetEventWindowPoint(copy, global.h - left, global.v - top);
        // Must enclose just this call: if it stayed set, CarbonEventHandler would decline all
        // later events. The result for the copy becomes the result for the original event.
        gDeliveringToWindow = true;
        const OSStatus status = ev::SendEvent(copy);
        gDeliveringToWindow = false;
        return status;
    }
    case kEventClassWindow:
        if (reinterpret_cast<WindowRef>(event.parameter) != fMainWindow || !fMainWindow)
            break;
        // Capture takes precedence over the hidden cursor. Both branches only adjust the cursor
        // and leave the event unhandled.
        if (fCaptureMouse) {
            if (kind == kEventWindowActivated)
                SetCursorCaptured(true);
            else if (kind == kEventWindowDeactivated)
                SetCursorCaptured(false);
        } else if (fKeepCursorHidden) {
            if (kind == kEventWindowActivated)
                ApplyCursorMode();
            else if (kind == kEventWindowDeactivated)
                ShowSystemCursor();
        }
        break;
    case kEventClassFramework:
        if (kind == kEventFrameworkSuspended)
            return OnSuspendEvent();
        if (kind == kEventFrameworkResumed)
            return OnResumeEvent();
        break;
    case kEventClassSoftwareUpdate:
        // The system beep makes no sound here.
        break;
    default:
        break;
    }
    return ev::kEventNotHandledErr;
}

// ---- suspension and activation

OSStatus CMacGame::HandleAppDeactivated()
{
    // A second deactivation without an activation in between is ignored, as it would overwrite the
    // saved bounds and mouse position.
    if (!fMainWindow || fSuspended)
        return ev::kEventNotHandledErr;
    // Read once, so the pause here and the wait at the end agree even if the setting changes in
    // between.
    const bool pause = GetPauseOnSuspend();
    if (pause)
        PauseMediaForSuspend();
    if (fSetIChatAway)
        RestoreChatStatus();
    fSuspended = true;
    // The pointer goes back to the desktop with the focus.
    SetCursorCaptured(false);
    // Saved before the display can be given up below, so that HandleAppActivated compares with the
    // bounds used in full screen.
    fSavedDisplayBounds = GetCurrentDisplay().GetRect();
    if (SetupFlag(*this, "RestoreMouseOnSuspend")) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        fSavedMousePosition = {SInt16(y), SInt16(x)};
    }
    if (HWND window = Pellum_WindowFromMacWindow(fMainWindow)) {
        // These messages are only posted, so the window handles them later from its queue.
        // HandleAppActivated posts size and activation in the opposite order.
        PostMessageA(window, WM_ACTIVATEAPP, 0, 0);
        PostMessageA(window, WM_ACTIVATE, 0x10000, 0);
        PostMessageA(window, WM_SIZE, 0, 0);
        PostMessageA(window, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    OnSuspend();
    if (!HasArgument(GetCommandLineArguments(), CString("-debugignoresuspend")) &&
        GetIntProperty(FourCharCodeOf("isfs")) != 0) {
        // Minimised rather than hidden, so the window system can bring it back.
        SDL_MinimizeWindow(Pellum_SDLWindow(fMainWindow));
    }
    // Resets only the display. fGammaAdjusted and fGamma stay as they are, so activation can apply
    // the same value again.
    if (fGammaAdjusted) {
        const CDisplayRef display = GetCurrentDisplay();
        if (display.IsValid())
            CDisplayManager::SetGamma(display, 1.0f);
    }
    if (fFullScreen && SetupFlag(*this, "RestoreResOnSuspend") && CDisplayManager::IsDisplayCaptured() &&
        GetCurrentDisplay().IsValid())
        CDisplayManager::Suspend();
    if (fPauseITunes)
        ResumeMusicPlayer();
    // The wait comes last, so that the cursor, gamma, display mode and music have been given back
    // before it starts.
    if (pause)
        WaitWhileSuspended(nullptr);
    return ev::kEventNotHandledErr;
}

OSStatus CMacGame::HandleAppActivated()
{
    // An activation that no deactivation came before, such as one at launch, has nothing to
    // restore.
    if (!fSuspended)
        return ev::kEventNotHandledErr;
    const bool restoreRes = SetupFlag(*this, "RestoreResOnSuspend");
    const CDisplayRef display = GetCurrentDisplay();
    if (fPauseITunes)
        PauseMusicPlayer();
    if (fSetIChatAway) {
        SetChatStatusMessage(fIChatAwayMessage);
        SetChatAway();
    }
    if (fFullScreen)
        RestoreDockTile();
    if (fFullScreen && display.IsValid()) {
        // A display that is still captured is resumed. Otherwise the mode is set again from the
        // recorded size and depth, and only if the setting asks for it.
        if (CDisplayManager::IsDisplayCaptured()) {
            CDisplayManager::Resume();
        } else if (restoreRes) {
            bool blank = false, fade = false;
            RegQueryBool(HKEY_CURRENT_USER, "Software\\Tevra\\DirectDraw\\Config", "BlankAllScreens", &blank);
            RegQueryBool(HKEY_CURRENT_USER, "Software\\Tevra\\DirectDraw\\Config", "FadeOnFullScreen", &fade);
            SwitchDisplayMode(display, SInt16(fModeBeforeSwitch.width), SInt16(fModeBeforeSwitch.height),
                              fModeBeforeSwitch.depth, blank ? 1 : 0, fade ? 1 : 0);
        }
    }
    if (fGammaAdjusted && display.IsValid())
        CDisplayManager::SetGamma(display, float(fGamma));
    if (SetupFlag(*this, "RestoreMouseOnSuspend"))
        WarpCursorTo(fSavedMousePosition);

    // The window is restored only if it is really minimised and was not hidden by the program.
    // Without a matching HWND it counts as not hidden.
    HWND window = Pellum_WindowFromMacWindow(fMainWindow);
    if (fMainWindow && Pellum_GetWindowProperty(fMainWindow, FourCharCodeOf("ousa")) != 2 &&
        !(window && !IsWindowVisible(window)) &&
        (SDL_GetWindowFlags(Pellum_SDLWindow(fMainWindow)) & SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(Pellum_SDLWindow(fMainWindow));

    // Compared after the mode has been restored, so a display that is back at its old size and
    // place counts as unchanged.
    const Rect now = display.GetRect();
    const bool changed = now.top != fSavedDisplayBounds.top || now.left != fSavedDisplayBounds.left ||
                         now.bottom != fSavedDisplayBounds.bottom || now.right != fSavedDisplayBounds.right;
    // Every time: the port resumes its music and repairs its frame timer here.
    OnResume(changed);

    if (window) {
        PostMessageA(window, WM_SIZE, 0, 0);
        PostMessageA(window, WM_ACTIVATE, 1, 0);
        PostMessageA(window, WM_ACTIVATEAPP, 1, 0);
    }
    if (fFullScreen) {
        if (fMainWindow)
            SDL_RaiseWindow(Pellum_SDLWindow(fMainWindow));
        if (restoreRes)
            PlaceMainWindow(false);
    }
    fSuspended = false;
    fSavedDisplayBounds = {0, 0, 0, 0};
    // Undoes the release made on deactivation, but takes the mouse again only if the game wants it
    // captured.
    SetCursorCaptured(fCaptureMouse);
    if (GetPauseOnSuspend())
        ResumeFromSuspend();
    return ev::kEventNotHandledErr;
}
