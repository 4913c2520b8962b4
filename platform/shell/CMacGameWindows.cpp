// Suspension, window placement, cursor capture, displays and quitting.
#include "platform/shell/CMacGame.h"

#include "Pellum/WinUser.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/DirectInput/CursorControl.h"
#include "host/events/EventLoop.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/MenuProperties.h"
#include "platform/foundation/system/TAssert.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/shell/Suspension.h"

#include <SDL2/SDL.h>

#include <vector>

namespace {

// Shared by the whole process. While it is true, a game in a window is placed once; after that its
// window is left where it is until ResetFirstPlacement sets the flag again.
bool gFirstPlacement = true;

constexpr UInt32 kMsgShowGameWindow = FourCharCodeOf("ibfs");

// The game's display; the window system's first display when the display
// manager has none.
CDisplayRef GameDisplay()
{
    CDisplayRef display = GetCurrentDisplay();
    return display.IsValid() ? display : CDisplayRef::MainDisplay();
}

Rect DisplayRect(const CDisplayRef& display)
{
    if (display.IsValid())
        return display.GetRect();
    // Without a valid display or a started video system the bounds stay zero, and the result is an
    // empty rectangle.
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumVideoDisplays() > 0)
        SDL_GetDisplayBounds(0, &bounds);
    return Rect{SInt16(bounds.y), SInt16(bounds.x), SInt16(bounds.y + bounds.h), SInt16(bounds.x + bounds.w)};
}

} // namespace

Rect ComputeMainWindowRect(const MainWindowPlacement& p)
{
    Rect r = p.display;
    if (p.fullScreen) {
        // A full-screen rectangle that starts left of the origin moves right by one pixel and
        // keeps its width: -1920 to 0 becomes -1919 to 1.
        if (r.left < 0) {
            ++r.left;
            ++r.right;
        }
        return r;
    }
    const SInt32 displayWidth = p.display.right - p.display.left;
    const SInt32 displayHeight = p.display.bottom - p.display.top;
    SInt32 h = 0, v = 0;
    // On a display of 1920 by 1080, a window of 800 by 600 is centred with offsets of 560 and 240.
    if (p.center) {
        h = (displayWidth - p.windowWidth) / 2;
        v = (displayHeight - p.windowHeight) / 2;
    } else {
        // The small offset is used only when the window is smaller than the display both ways. A
        // window of 800 by 600 at the origin of a 1920 by 1080 display then covers 10, 30 to 810,
        // 630; a larger one starts in the display's corner, below any menu bar.
        if (p.windowWidth < displayWidth && p.windowHeight < displayHeight) {
            h = 10;
            v = 30;
        }
        if (p.mainDisplay)
            v += p.menuBarHeight;
    }
    // The offsets are relative to the display, so its own origin is added; a second display need
    // not start at 0, 0.
    r.left = SInt16(p.display.left + h);
    r.top = SInt16(p.display.top + v);
    r.right = SInt16(r.left + p.windowWidth);
    r.bottom = SInt16(r.top + p.windowHeight);
    return r;
}

void CMacGame::ResetFirstPlacement()
{
    gFirstPlacement = true;
}

void CMacGame::ListenToMessage(UInt32 message, void*)
{
    if (message == kMsgDisplaySuspended) {
        DisplayModeRecord mode;
        // The mode is recorded before the check for a window, so it is kept even when there is
        // none. A failed query leaves the earlier record as it was.
        if (CDisplayManager::GetCurrentMode(mode) == noErr)
            fModeBeforeSwitch = {mode.refresh, mode.height, mode.width, mode.depth};
        if (!fMainWindow)
            return;
        if (GetPauseOnSuspend())
            PauseMediaForSuspend();
        // The tile's picture comes from the framebuffer, so it is taken before the window is
        // minimised.
        ShowGameInDockTile();
        // Only a full-screen game is minimised, and the debug argument turns that off; pausing and
        // the dock tile are not affected by it.
        if (!HasArgument(GetCommandLineArguments(), CString("-debugignoresuspend")) &&
            GetIntProperty(FourCharCodeOf("isfs")) != 0)
            SDL_MinimizeWindow(Pellum_SDLWindow(fMainWindow));
    } else if (message == kMsgShowGameWindow) {
        if (!fMainWindow)
            return;
        SDL_RaiseWindow(Pellum_SDLWindow(fMainWindow));
        if (HWND window = Pellum_WindowFromMacWindow(fMainWindow))
            ShowWindow(window, SW_SHOW);
        PlaceMainWindow(false);
    }
}

void CMacGame::AttachMainWindow(WindowRef window, bool center)
{
    // The field has to be set first: placement and cursor capture below both work on it rather
    // than on the parameter.
    fMainWindow = window;
    Pellum_SetWindowProperty(window, FourCharCodeOf("ousa"), 1);
    if (center)
        PlaceMainWindow(false);
    CloseSplash();
    SetCursorCaptured(fCaptureMouse);
    if (HWND emulation = Pellum_WindowFromMacWindow(window)) {
        // Posted messages wait in the queue, so the window handles its size and then its
        // activation after this method has returned.
        PostMessageA(emulation, WM_SIZE, 0, 0);
        PostMessageA(emulation, WM_ACTIVATE, 1, 0);
        PostMessageA(emulation, WM_ACTIVATEAPP, 1, 0);
    }
}

void CMacGame::PlaceMainWindow(bool center)
{
    if (TAssert::GetShowAlerts() && fFullScreen)
        TAssert::SetShowAlerts(false);
    // Full screen is placed on every call. A window is placed only the first time, so a later call
    // does not undo the user's own move.
    if (fFullScreen || gFirstPlacement) {
        gFirstPlacement = false;
        SDL_Window* native = Pellum_SDLWindow(fMainWindow);
        HWND window = Pellum_WindowFromMacWindow(fMainWindow);
        if (native && window) {
            const CDisplayRef display = GameDisplay();
            MainWindowPlacement placement;
            placement.display = DisplayRect(display);
            SDL_GetWindowSize(native, &placement.windowWidth, &placement.windowHeight);
            placement.fullScreen = fFullScreen;
            placement.center = center;
            // When no valid display is known, the rectangle comes from the window system's first
            // display, and that one counts as the main display.
            placement.mainDisplay = !display.IsValid() || display.IsMainDisplay();
            placement.menuBarHeight = 0; // no menu bar across the top here
            const Rect r = ComputeMainWindowRect(placement);
            SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOREDRAW | SWP_NOACTIVATE);
            // Over the display with no frame: the window system's full screen,
            // the picture scaled to it; a window otherwise.
            const bool shown = (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            // The mode is changed only when it differs from the one in use, so repeated calls do
            // not switch it again.
            if (shown != fFullScreen)
                SDL_SetWindowFullscreen(native, fFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
    }
    // The window may have moved or changed mode, so the capture is worked out again and the
    // pointer goes to the new centre.
    SetCursorCaptured(fCaptureMouse);
}

void CMacGame::SetCursorCaptured(bool captured)
{
    // Only a full-screen game with the focus holds the pointer: a window must
    // stay movable and closable, and another application must get it back.
    SDL_Window* focused = fMainWindow ? Pellum_SDLWindow(fMainWindow) : nullptr;
    if (!fFullScreen || !focused || !(SDL_GetWindowFlags(focused) & SDL_WINDOW_INPUT_FOCUS))
        captured = false;
    // Letting go joins mouse and pointer again in each case, but shows the pointer only if the
    // game has not asked to keep it hidden.
    if (!captured || !fMainWindow) {
        AssociateMouseAndCursor(true);
        if (!fKeepCursorHidden)
            ShowSystemCursor();
        return;
    }
    SDL_Window* native = Pellum_SDLWindow(fMainWindow);
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(native, &left, &top);
    SDL_GetWindowSize(native, &width, &height);
    AssociateMouseAndCursor(false);
    // The point takes the vertical value first. A window at left 100 and 800 wide puts the pointer
    // at 500 across.
    WarpCursorTo(Point{SInt16(top + height / 2), SInt16(left + width / 2)});
    ApplyCursorMode();
}

OSStatus CMacGame::HandleWindowMenuCommand(const HICommand& command)
{
    // An item without this property is not one of these commands, and the result lets other
    // handlers have the event.
    const UInt32 identifier = GetMenuItemLongProperty(command.menu.menuRef, command.menu.menuItemIndex, FourCharCodeOf("wmen"));
    if (identifier == 0)
        return host::events::kEventNotHandledErr;
    const UInt32 target = GetMenuItemLongProperty(command.menu.menuRef, command.menu.menuItemIndex, FourCharCodeOf("wmtg"));
    // The target is stored as the window's 32-bit handle value.
    HWND window = target ? reinterpret_cast<HWND>(uintptr_t(target)) : Pellum_WindowFromMacWindow(fMainWindow);
    PostMessageA(window, WM_COMMAND, identifier, 0);
    return noErr;
}

void CMacGame::SetFullScreen(bool fullScreen)
{
    // This only records the wish; PlaceMainWindow is what changes the window.
    fFullScreen = fullScreen;
}

void CMacGame::CaptureDisplays()
{
    // A repeated call must not read the ramp again, because the game may have changed it by then
    // and the saved one would be lost.
    if (fDisplaysCaptured)
        return;
    const CDisplayRef display = GetCurrentDisplay();
    if (!display.IsValid())
        return;
    // The ramp in use is what ReleaseDisplays puts back.
    fDisplaysCaptured = CDisplayManager::GetGammaTable(display, fSavedGammaTable) == noErr;
    // Capture counts only when the ramp could be read, so ReleaseDisplays does not write a table
    // that was never filled.
    if (fDisplaysCaptured)
        CDisplayManager::Resume();
}

void CMacGame::ReleaseDisplays()
{
    if (!fDisplaysCaptured)
        return;
    const CDisplayRef display = GetCurrentDisplay();
    CDisplayManager::Suspend();
    if (display.IsValid())
        CDisplayManager::SetGammaTable(display, fSavedGammaTable);
}

void CMacGame::SetGamma(float gamma)
{
    // Nothing is sent to the display here; the value and the mark that it was set are only stored.
    fGammaAdjusted = true;
    fGamma = gamma;
}

bool CMacGame::IsQuitAllowed()
{
    // An open modal window blocks quitting whatever the flag says.
    if (GetModalWindowCount() != 0)
        return false;
    return fQuitAllowed;
}

bool CMacGame::SetQuitAllowed(bool allowed)
{
    // The earlier value is returned so that a caller can forbid quitting for a while and then put
    // back what was there.
    const bool previous = fQuitAllowed;
    fQuitAllowed = allowed;
    return previous;
}

OSStatus CMacGame::OpenDocumentsHandler(const std::vector<CFile>& documents)
{
    for (const CFile& document : documents)
        if (document.IsValid())
            OpenDocument(document);
    return noErr;
}

void CMacGame::OpenDocument(const CFile&) {}

OSStatus CMacGame::OnQuitCommand()
{
    // When quitting is allowed, the window is asked to quit by a posted message. The event is
    // reported as not handled either way.
    if (CanQuit())
        if (HWND window = Pellum_WindowFromMacWindow(fMainWindow))
            PostMessageA(window, WM_QUIT, 0, 0);
    return host::events::kEventNotHandledErr;
}

SInt32 CMacGame::OnSuspendEvent()
{
    return 0;
}

SInt32 CMacGame::OnResumeEvent()
{
    return 0;
}

void CMacGame::OnResume(bool) {}

void CMacGame::OnSuspend() {}

bool CMacGame::CanQuit()
{
    return IsQuitAllowed();
}

void CMacGame::RestoreDisplaysAtExit()
{
    // The gamma ramp goes back first, then full screen is left if a display module still holds the
    // display, and last the dock tile loses the game's picture.
    ReleaseDisplays();
    if (CDisplayManager::GetCurrentModule() && CDisplayManager::IsDisplayCaptured())
        CDisplayManager::LeaveFullScreen(1);
    RestoreDockTile();
}

void CMacGame::ShowGameInDockTile()
{
    SDL_Window* native = Pellum_SDLWindow(fMainWindow);
    if (!native)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(native, &width, &height);
    const bool swapFirst = GetIntProperty(FourCharCodeOf("fdic")) != 0;
    // Null: the OpenGL support's current context.
    GLSetDockTileFromFramebuffer(width, height, fGLContext, swapFirst);
}
