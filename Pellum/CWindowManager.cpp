/*
 * Turns host keyboard, mouse and window events into Win32 messages and keeps the input state that
 * the polling functions read. The handlers find the top-level window, pick the focus, capture or
 * hit-tested target, update gInput and post through PostCore. Key events pass through gKeyQueue
 * first, which Drain empties in order. CWindowManager holds the active, focus and capture pointers
 * and drops them when a watched window reports its end. On a change of active window,
 * ResynchroniseInput releases what is still marked as held, so no key or button stays stuck.
 */
#include "Pellum/CWindowManager.h"

#include "Pellum/CHWindow.h"
#include "Pellum/CHThread.h"
#include "Pellum/CMessageQueue.h"
#include "Pellum/GdiObjects.h"
#include "Pellum/KeyCodes.h"
#include "Pellum/KeyboardLayout.h"
#include "Pellum/Win32Registry.h"
#include "host/events/EventLoop.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

constexpr const char* kConfigKey = "Software\\Pellum\\Config";
// Left and right keys have separate bits, except for kCmd. The tests below with 0x9000 mean either
// Control key (0x1000 | 0x8000), and those with 0x2200 mean either Shift key (0x200 | 0x2000).
constexpr UInt32 kCmd = 0x100, kShift = 0x200, kAlphaLock = 0x400, kOption = 0x800, kControl = 0x1000,
                 kRightShift = 0x2000, kRightOption = 0x4000, kRightControl = 0x8000;

// State shared by the handlers and the polling functions. macKeyDown is indexed by Mac key code,
// and mouse.buttonDown by button number minus one.
struct InputState {
    BYTE macKeyDown[256] = {};
    // The modifier mask as last announced by messages. ModifierChanges compares a new mask with it
    // to find which keys went down or up.
    UInt32 savedModifiers = 0;
    PellumMouseState mouse{};
    // Nonzero while a left press is being passed off as another button. The three flags after it
    // record which buttons, so that the release matches the press even if the modifier key was let
    // go first.
    UInt32 pressModifiers = 0;
    bool middle = false, right = false, leftAndRight = false;
    bool draining = false;
    // These follow the messages given to TranslateMessage, not the live keys, so a character is
    // built with the Shift state that held at its place in the message order.
    bool shiftDown = false, capsDown = false;
};
InputState gInput;

// A key event waiting in gKeyQueue. For kind 4, modifiers is the whole new mask and macKey is
// unused; for the other kinds it is the mask at the time of the key. The target may become null
// while the event waits.
struct KeyEvent {
    UInt32 kind;      // 1 down, 2 repeat, 3 up, 4 modifiers changed
    int macKey;
    UInt16 character;
    UInt32 modifiers;
    CHWindow* target;
};
std::deque<KeyEvent> gKeyQueue;

bool RemapByLocale()
{
    // Read once on first use, so a changed setting takes effect at the next start of the process.
    static const bool value = RegGetBool(HKEY_CURRENT_USER, kConfigKey, "RemapWinVirtKeysByLocale") != 0;
    return value;
}

PostOrigin OriginOf(const host::events::LoopEvent* event)
{
    PostOrigin origin;
    // A null event, as passed by ResynchroniseInput, gives time 0 and identity 0. The clamp
    // matters because converting a double outside the range of DWORD is undefined; past the 32-bit
    // limit the time stays at its maximum instead of wrapping.
    double ms = event ? event->time * 1000.0 : 0;
    origin.time = DWORD(std::clamp(ms, 0.0, 4294967295.0));
    origin.pt = GlobalMouse();
    origin.event = reinterpret_cast<uintptr_t>(event);
    return origin;
}

// Builds the Win32 key message for one Mac key and records the key as held or released. With scan
// code 0x1E, a first press gives lParam 0x001E0000, a repeat 0x401E0001 and a release 0xC01E0000,
// before the extended and Option bits are added.
void KeyMessage(CHWindow* target, UInt32 kind, int macKey, UInt16 character, UInt32 modifiers, double time)
{
    int32_t scan = ConvertKeyCode(kKeySetMac, kKeySetScan, UInt32(macKey));
    int32_t vk = TranslateKeyCode(kKeySetMac, kKeySetVirtual, UInt32(macKey), RemapByLocale());
    UINT msg = kind == 3 ? WM_KEYUP : WM_KEYDOWN;
    LPARAM lParam = LPARAM(UInt32(scan) << 16) | (kind == 2 ? 1 : 0);
    if ((scan & 0x80) || IsExtendedScanCode(scan))
        lParam |= 0x01000000;
    if (modifiers & (kOption | kRightOption))
        lParam |= 0x20000000;
    if (kind != 1)
        lParam |= 0x40000000;
    if (kind == 3)
        lParam |= LPARAM(0x80000000u);
    // The round trip through UInt32 clears everything above bit 31, so a 64-bit LPARAM is not
    // sign-extended when the release bit is set.
    lParam = LPARAM(UInt32(lParam));
    DWORD extra[3] = {character, modifiers, 0};
    // Done before the target test, so the polled key state stays right even when no window is
    // there to receive the message.
    if (macKey >= 0 && macKey < 256)
        gInput.macKeyDown[macKey] = kind == 3 ? 0 : 1;
    if (!target)
        return;
    PostOrigin origin;
    origin.time = DWORD(std::clamp(time * 1000.0, 0.0, 4294967295.0));
    origin.pt = GlobalMouse();
    PostCore(target->Handle(), msg, WPARAM(vk & 0xFF), lParam, &origin, extra);
}

// Posts one key message for each modifier bit that differs from the saved mask, in the fixed order
// of kOrder. Going from Shift (0x200) to Control (0x1000) posts Control down with mask 0x1200,
// then Shift up with mask 0x1000.
void ModifierChanges(UInt32 m, CHWindow* target, double time)
{
    static const struct {
        UInt32 bit;
        int key;
    } kOrder[] = {{kControl, 59}, {kRightControl, 62}, {kOption, 58}, {kRightOption, 61},
                  {kShift, 56},   {kRightShift, 60},   {kAlphaLock, 57}, {kCmd, 55}};
    for (const auto& entry : kOrder) {
        bool now = (m & entry.bit) != 0;
        bool before = (gInput.savedModifiers & entry.bit) != 0;
        if (now == before)
            continue;
        // The saved mask moves one bit at a time and before the message is built, so each message
        // carries the state just after its own key changed.
        gInput.savedModifiers = now ? (gInput.savedModifiers | entry.bit) : (gInput.savedModifiers & ~entry.bit);
        gInput.macKeyDown[entry.key] = now;
        KeyMessage(target, now ? 1 : 3, entry.key, 0, gInput.savedModifiers, time);
    }
}

// Returns 0 for a key that is not a modifier, which is how KeyboardHandler tells the two kinds
// apart. Both GUI keys share kCmd and are reported as the one key 55.
UInt32 ModifierBitOfScancode(int sc)
{
    switch (sc) {
    case SDL_SCANCODE_LCTRL: return kControl;
    case SDL_SCANCODE_RCTRL: return kRightControl;
    case SDL_SCANCODE_LALT: return kOption;
    case SDL_SCANCODE_RALT: return kRightOption;
    case SDL_SCANCODE_LSHIFT: return kShift;
    case SDL_SCANCODE_RSHIFT: return kRightShift;
    case SDL_SCANCODE_CAPSLOCK: return kAlphaLock;
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI: return kCmd;
    default: return 0;
    }
}

// Returns null for an unknown window ID and for a window whose kPropHandler property is 0; the
// handlers then leave the event to others.
CHWindow* TopLevelOfEvent(UInt32 windowID)
{
    CHWindow* w = WindowFromNativeID(windowID);
    if (!w || Pellum_GetWindowProperty(Pellum_GetMacWindow(w->Handle()), kPropHandler) == 0)
        return nullptr;
    return w;
}

void Drain()
{
    // While this is set, a KeyboardHandler call made from inside the loop just appends its event.
    // The loop picks it up in turn, so messages keep the order of the keys and Drain does not
    // nest.
    gInput.draining = true;
    while (!gKeyQueue.empty()) {
        KeyEvent e = gKeyQueue.front();
        gKeyQueue.pop_front();
        // The window is looked up again by handle, because it may have gone while the event
        // waited. With a null target the key state is still updated, but nothing is posted.
        CHWindow* target = WindowFromHandle(e.target ? e.target->Handle() : nullptr);
        if (e.kind == 4)
            ModifierChanges(e.modifiers, target, host::events::GetCurrentEventTime());
        else
            KeyMessage(target, e.kind, e.macKey, e.character, e.modifiers, host::events::GetCurrentEventTime());
    }
    gInput.draining = false;
}

// Converts an SDL key event to a KeyEvent, queues it, and drains the queue unless a drain is
// already running.
OSStatus KeyboardHandler(const host::events::LoopEvent& event, void*)
{
    if (event.sdl.type != SDL_KEYDOWN && event.sdl.type != SDL_KEYUP)
        return host::events::kEventNotHandledErr;
    CHWindow* w = TopLevelOfEvent(event.sdl.key.windowID);
    if (!w) {
        // An event without a window goes to the active window.
        CHWindow* active = CWindowManager::Get().active;
        if (!active || event.sdl.key.windowID != 0)
            return host::events::kEventNotHandledErr;
        w = active;
    }
    // The focus window wins over the window the event names, so keys typed in a top-level window
    // reach its focused child.
    CHWindow* target = CWindowManager::Get().focus ? CWindowManager::Get().focus : w;
    const SDL_Keysym& key = event.sdl.key.keysym;
    UInt32 bit = ModifierBitOfScancode(key.scancode);
    if (bit) {
        // A held modifier changes nothing in the mask, so its repeats are swallowed here.
        if (event.eventKind == host::events::kEventRawKeyRepeat)
            return noErr;
        UInt32 m = gInput.savedModifiers;
        if (bit == kAlphaLock) {
            // The lock state toggles on each press; releases leave it.
            if (event.sdl.type == SDL_KEYDOWN)
                m ^= kAlphaLock;
        } else {
            m = event.sdl.type == SDL_KEYDOWN ? (m | bit) : (m & ~bit);
        }
        gKeyQueue.push_back(KeyEvent{4, 0, 0, m, target});
    } else {
        int macKey = MacKeyCodeFromSDLScancode(key.scancode);
        UInt16 character = 0;
        // Only printable ASCII and the four control keys below give a character; the rest leave 0,
        // for which TranslateMessage then tries ToAscii. Shift and caps lock change letters alone:
        // Shift with 'a' gives 'A', Shift with '1' stays '1'.
        if (key.sym >= 32 && key.sym < 127) {
            character = UInt16(key.sym);
            bool upper = (gInput.savedModifiers & (kShift | kRightShift)) != 0;
            if (gInput.savedModifiers & kAlphaLock)
                upper = true;
            if (upper && std::islower(character))
                character = UInt16(std::toupper(character));
        } else if (key.sym == SDLK_RETURN || key.sym == SDLK_TAB || key.sym == SDLK_ESCAPE ||
                   key.sym == SDLK_BACKSPACE) {
            character = UInt16(key.sym);
        }
        // The host's event kind is stored unchanged, so the raw key down, repeat and up constants
        // must equal the 1, 2 and 3 that KeyMessage tests for.
        UInt32 kind = event.eventKind;
        // Command with Tab (Mac key 48) or H is offered to the display manager first. If it
        // declines, the key is queued like any other. Its later release is not intercepted.
        if (kind == host::events::kEventRawKeyDown && (gInput.savedModifiers & kCmd) &&
            CDisplayManager::InterceptsSwitchKeys() && (macKey == 48 || character == 'h')) {
            if (CDisplayManager::HandleSwitchKeys())
                return noErr;
        }
        gKeyQueue.push_back(KeyEvent{kind, macKey, character, gInput.savedModifiers, target});
    }
    if (gInput.draining)
        return noErr;
    Drain();
    return noErr;
}

// A missing setting reads as 0, which turns that emulation off. The value is read at each left
// press and release, so a change applies from the next click.
DWORD MouseMask(const char* name)
{
    DWORD value = 0;
    if (!RegQueryDWORD(HKEY_CURRENT_USER, kConfigKey, name, &value))
        return 0;
    return value;
}

// Records the button as down or up, then posts the matching message. The table columns are press,
// release and double click: button 2 pressed with a click count of 2 posts 0x206, while a count of
// 3 counts as a plain press again.
void ButtonMessage(CHWindow* window, bool down, int clicks, int button, bool nonClient, WPARAM wParam,
                   LPARAM lParam, const host::events::LoopEvent* event)
{
    // ButtonOfSDL gives 0 for unknown buttons; this keeps them out of the tables and of
    // buttonDown[button - 1].
    if (button < 1 || button > 5)
        return;
    static const UINT kClient[6][3] = {{0, 0, 0},         {0x201, 0x202, 0x203}, {0x204, 0x205, 0x206},
                                       {0x207, 0x208, 0x209}, {0x20B, 0x20C, 0x20D}, {0x20B, 0x20C, 0x20D}};
    static const UINT kNonClient[6][3] = {{0, 0, 0},       {0xA1, 0xA2, 0xA3}, {0xA4, 0xA5, 0xA6},
                                          {0xA7, 0xA8, 0xA9}, {0xAB, 0xAC, 0xAD}, {0xAB, 0xAC, 0xAD}};
    static const WPARAM kFlag[6] = {0, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, 0x10000, 0x20000};
    int column = down ? (clicks == 2 ? 2 : 0) : 1;
    UINT msg = nonClient ? kNonClient[button][column] : kClient[button][column];
    // A non-client message carries the hit-test code in wParam, so the button flag must not be
    // mixed into it.
    if (down && !nonClient)
        wParam |= kFlag[button];
    gInput.mouse.buttonDown[button - 1] = down ? 1 : 0;
    PostOrigin origin = OriginOf(event);
    PostCore(window->Handle(), msg, wParam, lParam, &origin, nullptr);
}

// Lets a left click with a configured modifier act as the middle, the right, or both left and
// right buttons. Returns true when it has posted the messages itself; on false the caller sends
// the plain button.
bool EmulatedButtons(CHWindow* window, bool down, int clicks, int button, bool nonClient, WPARAM wParam,
                     LPARAM lParam, UInt32 modifiers, const host::events::LoopEvent* event)
{
    // A real press or release of another button ends any emulation in progress.
    if (button != 1) {
        gInput.pressModifiers = 0;
        gInput.middle = gInput.right = gInput.leftAndRight = false;
        return false;
    }
    DWORD middleMask = MouseMask("MouseModifierMiddle");
    DWORD rightMask = MouseMask("MouseModifierRight");
    DWORD bothMask = MouseMask("MouseModifierLeftAndRight");
    if (!middleMask && !rightMask && !bothMask)
        return false;
    auto sendButtons = [&](WPARAM wp) {
        if (gInput.middle)
            ButtonMessage(window, down, clicks, 3, nonClient, wp, lParam, event);
        if (gInput.right)
            ButtonMessage(window, down, clicks, 2, nonClient, wp, lParam, event);
        if (gInput.leftAndRight) {
            ButtonMessage(window, down, clicks, 1, nonClient, wp, lParam, event);
            ButtonMessage(window, down, clicks, 2, nonClient, wp, lParam, event);
        }
    };
    if (down) {
        if (!(modifiers & (middleMask | rightMask | bothMask)))
            return false;
        // Always nonzero here, since the test above found a common bit; the release branch relies
        // on that to recognise an emulated press.
        gInput.pressModifiers = modifiers;
        gInput.middle = (middleMask & modifiers) != 0;
        gInput.right = (rightMask & modifiers) != 0;
        gInput.leftAndRight = (bothMask & modifiers) != 0;
        // Hides the Control or Shift that caused the emulation, both in the message flags and in
        // the polled key state, so the program sees a plain click. savedModifiers keeps the bit,
        // so the key's real release is still noticed and announced.
        for (DWORD mask : {gInput.middle ? middleMask : 0, gInput.right ? rightMask : 0,
                           gInput.leftAndRight ? bothMask : 0}) {
            if (mask & 0x9000) {
                wParam &= ~WPARAM(MK_CONTROL);
                gInput.macKeyDown[59] = gInput.macKeyDown[62] = 0;
            }
            if (mask & 0x2200) {
                wParam &= ~WPARAM(MK_SHIFT);
                gInput.macKeyDown[56] = gInput.macKeyDown[60] = 0;
            }
        }
        sendButtons(wParam);
        return true;
    }
    if (!gInput.pressModifiers)
        return false;
    sendButtons(wParam);
    gInput.pressModifiers = 0;
    gInput.middle = gInput.right = gInput.leftAndRight = false;
    return true;
}

// Reports a single button, the lowest numbered one held: with left and right both down the result
// is MK_LBUTTON.
WPARAM FirstHeldButtonFlag()
{
    static const WPARAM kFlags[5] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, 0x20, 0x40};
    for (int i = 0; i < 5; ++i)
        if (gInput.mouse.buttonDown[i])
            return kFlags[i];
    return 0;
}

// SDL numbers the middle button 2 and the right button 3; the tables and state bytes here have
// them the other way round.
int ButtonOfSDL(int button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    case SDL_BUTTON_X2: return 5;
    default: return 0; // no state byte and no message
    }
}

// Finds the window under the pointer, or the capturing one, works out the screen and client
// positions, and posts the button, move or wheel message to it.
OSStatus MouseHandler(const host::events::LoopEvent& event, void*)
{
    const SDL_Event& sdl = event.sdl;
    UInt32 windowID = sdl.type == SDL_MOUSEWHEEL ? sdl.wheel.windowID
                      : sdl.type == SDL_MOUSEMOTION ? sdl.motion.windowID
                                                    : sdl.button.windowID;
    CHWindow* w = TopLevelOfEvent(windowID);
    if (!w)
        return host::events::kEventNotHandledErr;
    int winX = 0, winY = 0;
    if (sdl.type == SDL_MOUSEMOTION) {
        winX = sdl.motion.x;
        winY = sdl.motion.y;
    } else if (sdl.type == SDL_MOUSEBUTTONDOWN || sdl.type == SDL_MOUSEBUTTONUP) {
        winX = sdl.button.x;
        winY = sdl.button.y;
    } else {
        // The code takes no position from a wheel event, so the current pointer position is used.
        SDL_GetMouseState(&winX, &winY);
    }
    float px = w->rect.x + float(winX), py = w->rect.y + float(winY);
    float qx = px, qy = py;
    WindowConvertPoint(nullptr, w, qx, qy);
    CWindowManager& manager = CWindowManager::Get();
    // A capturing window gets the event even when the pointer is outside it. Without capture, a
    // point that hits no window leaves the event unhandled.
    CHWindow* target = manager.capture;
    if (target) {
        WindowConvertPoint(w, target, qx, qy);
    } else {
        target = WindowHitTest(w, qx, qy, false, 1 << 30);
        if (!target)
            return host::events::kEventNotHandledErr;
        WindowConvertPoint(w, target, qx, qy);
    }
    // Each coordinate keeps its low 16 bits, x in the low half and y in the high half. The point
    // (-5, 10) packs to 0x000AFFFB, and the reader must sign-extend each half to get -5 back.
    LPARAM lScreen = LPARAM(int(px) & 0xFFFF) | (LPARAM(int(py) & 0xFFFF) << 16);
    LPARAM lClient = LPARAM(int(qx) & 0xFFFF) | (LPARAM(int(qy) & 0xFFFF) << 16);
    UInt32 modifiers = gInput.savedModifiers;
    WPARAM wParam = 0;
    if (modifiers & 0x9000)
        wParam |= MK_CONTROL;
    if (modifiers & 0x2200)
        wParam |= MK_SHIFT;
    if (modifiers & kCmd)
        wParam |= 0x20;
    // Asks the target which part of it was hit, and for a non-client part replaces the modifier
    // flags in wParam with the hit code. Top-level targets are not asked. During capture the
    // question is still sent, but the answer is ignored and the message stays a client one.
    auto nonClientTest = [&](bool& nonClient, WPARAM& wp, LPARAM& lp) {
        if (!target->parent)
            return;
        LRESULT hit = SendMessageA(target->Handle(), WM_NCHITTEST, 0, lScreen);
        if (!manager.capture && hit != HTNOWHERE && hit != HTCLIENT) {
            nonClient = true;
            wp = WPARAM(hit);
            lp = lScreen;
        }
    };
    if (sdl.type == SDL_MOUSEBUTTONDOWN || sdl.type == SDL_MOUSEBUTTONUP) {
        bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
        // A press in an inactive window is used up by activating it, unless the display is
        // captured. Releases always go through, so a button cannot stay marked as down.
        bool delivered = !down || CDisplayManager::IsCaptured() || manager.active == w;
        bool nonClient = false;
        LPARAM lp = lClient;
        nonClientTest(nonClient, wParam, lp);
        if (!delivered) {
            // The click only activates the window.
            manager.SetActiveWindow(w);
            return host::events::kEventNotHandledErr;
        }
        int button = ButtonOfSDL(sdl.button.button);
        if (!EmulatedButtons(target, down, sdl.button.clicks, button, nonClient, wParam, lp, modifiers, &event))
            ButtonMessage(target, down, sdl.button.clicks, button, nonClient, wParam, lp, &event);
        return noErr;
    }
    if (sdl.type == SDL_MOUSEMOTION) {
        bool nonClient = false;
        LPARAM lp = lClient;
        nonClientTest(nonClient, wParam, lp);
        if (sdl.motion.state)
            wParam |= FirstHeldButtonFlag();
        // Relative motion adds up here until Pellum_GetMouseState is called with reset.
        gInput.mouse.motionX += float(sdl.motion.xrel);
        gInput.mouse.motionY += float(sdl.motion.yrel);
        PostOrigin origin = OriginOf(&event);
        if (nonClient)
            PostCore(target->Handle(), WM_NCMOUSEMOVE, wParam, lScreen, &origin, nullptr);
        else
            PostCore(target->Handle(), WM_MOUSEMOVE, wParam, lClient, &origin, nullptr);
        return noErr;
    }
    if (sdl.type == SDL_MOUSEWHEEL) {
        int d = sdl.wheel.y;
        // Halves the wheel step and holds it between 1 and 3 notches of 120: a step of 1 gives
        // 120, -5 gives -240 and 10 gives 360. A negative amount goes into the high word as 16
        // bits, so -240 becomes 0xFF10.
        int n = std::abs(d / 2);
        n = std::min(std::max(n, 1), 3);
        int wheel = (d < 0 ? -n : n) * 120;
        wParam = (wParam & 0xFFFF) | (WPARAM(UInt32(wheel) & 0xFFFF) << 16) | FirstHeldButtonFlag();
        gInput.mouse.wheelSum += wheel;
        PostOrigin origin = OriginOf(&event);
        PostCore(target->Handle(), WM_MOUSEWHEEL, wParam, lClient, &origin, nullptr);
        return noErr;
    }
    return host::events::kEventNotHandledErr;
}

// Follows the host's focus changes. A deactivation counts only if that window is still the active
// one, so one arriving after another window has taken over changes nothing.
OSStatus ApplicationHandler(const host::events::LoopEvent& event, void*)
{
    if (event.sdl.type != SDL_WINDOWEVENT)
        return host::events::kEventNotHandledErr;
    CHWindow* w = TopLevelOfEvent(event.sdl.window.windowID);
    if (!w)
        return host::events::kEventNotHandledErr;
    if (event.eventKind == host::events::kEventAppActivated)
        CWindowManager::Get().SetActiveWindow(w);
    else if (event.eventKind == host::events::kEventAppDeactivated && CWindowManager::Get().active == w) {
        CWindowManager::Get().active = nullptr;
        Pellum_GammaFocusChanged(false);
        PostCore(w->Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->Handle()), nullptr, nullptr);
    }
    return host::events::kEventNotHandledErr; // the shell sees focus changes too
}

OSStatus WindowEventHandler(const host::events::LoopEvent& event, void*)
{
    const SDL_Event& sdl = event.sdl;
    if (sdl.type != SDL_WINDOWEVENT)
        return host::events::kEventNotHandledErr;
    CHWindow* w = TopLevelOfEvent(sdl.window.windowID);
    if (!w)
        return host::events::kEventNotHandledErr;
    switch (sdl.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Posted as a command, not carried out here, so the window's procedure decides whether to
        // close.
        PostCore(w->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0, nullptr, nullptr);
        return noErr;
    case SDL_WINDOWEVENT_MOVED: {
        // A move reports position only and a size change size only, so the other half of the
        // bounds is kept from the current rectangle.
        FloatRect r = w->rect;
        r.x = float(sdl.window.data1);
        r.y = float(sdl.window.data2);
        WindowApplyNativeBounds(w, r);
        return noErr;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        FloatRect r = w->rect;
        r.width = float(sdl.window.data1);
        r.height = float(sdl.window.data2);
        WindowApplyNativeBounds(w, r);
        return noErr;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        WindowDrawContent(w);
        return noErr;
    default:
        return host::events::kEventNotHandledErr;
    }
}

} // namespace

// ---- window manager

CWindowManager& CWindowManager::Get()
{
    // Allocated once and never deleted, so the manager stays usable while other static objects are
    // destroyed at exit.
    static CWindowManager* manager = new CWindowManager;
    return *manager;
}

CWindowManager::~CWindowManager() = default;

void CWindowManager::ListenToMessage(UInt32 message, void* parameter)
{
    if (message != 0x77646965)
        return;
    auto* window = static_cast<CHWindow*>(parameter);
    if (capture == window)
        capture = nullptr;
    else if (focus == window)
        focus = nullptr;
    if (active == window)
        active = nullptr;
    // Queued keys of the dying window stay in the queue without a target, so Drain still records
    // their presses and releases.
    for (auto& e : gKeyQueue)
        if (e.target == window)
            e.target = nullptr;
}

void CWindowManager::Watch(CHWindow* window)
{
    // Registration is what brings the window's end to ListenToMessage; an unwatched window would
    // leave its pointers behind in the manager and the key queue.
    window->AddListener(this);
}

HWND CWindowManager::GetActiveWindow() const
{
    return active ? active->Handle() : nullptr;
}

void CWindowManager::SetActiveWindow(CHWindow* window)
{
    // A null window does not deactivate the current one; that happens in ApplicationHandler.
    if (!window || active == window)
        return;
    CHWindow* previous = active;
    active = window;
    // The gamma notice goes out only when no window was active before, so switching between two of
    // the program's windows does not trigger it.
    if (!previous)
        Pellum_GammaFocusChanged(true);
    // The old window's message is posted before the new one's, and the input releases follow both.
    if (previous)
        PostCore(previous->Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(previous->Handle()), nullptr,
                 nullptr);
    PostCore(window->Handle(), WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(window->Handle()), nullptr, nullptr);
    ResynchroniseInput(window);
}

void InstallWindowEventHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    using namespace host::events;
    static const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat},
                                         {kEventClassKeyboard, kEventRawKeyUp}};
    static const EventTypeSpec mouse[] = {{kEventClassMouse, kEventMouseDown},
                                          {kEventClassMouse, kEventMouseUp},
                                          {kEventClassMouse, kEventMouseMoved},
                                          {kEventClassMouse, kEventMouseWheelMoved}};
    static const EventTypeSpec app[] = {{kEventClassApplication, kEventAppActivated},
                                        {kEventClassApplication, kEventAppDeactivated}};
    static const EventTypeSpec window[] = {{kEventClassSDL, SDL_WINDOWEVENT}};
    InstallEventHandler(keys, 3, KeyboardHandler, nullptr);
    InstallEventHandler(mouse, 4, MouseHandler, nullptr);
    InstallEventHandler(app, 2, ApplicationHandler, nullptr);
    InstallEventHandler(window, 1, WindowEventHandler, nullptr);
}

// Brings the recorded input in line with the host after an activation, posting the differences to
// the newly active window: modifier changes first, then releases of ordinary keys, then of mouse
// buttons.
void ResynchroniseInput(CHWindow* window)
{
    SDL_Keymod mod = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetModState() : KMOD_NONE;
    // Caps lock is kept from the saved mask because KeyboardHandler toggles it by presses; the
    // other bits come from SDL, or are clear when its video part is not running.
    UInt32 m = gInput.savedModifiers & kAlphaLock;
    if (mod & KMOD_LCTRL) m |= kControl;
    if (mod & KMOD_RCTRL) m |= kRightControl;
    if (mod & KMOD_LALT) m |= kOption;
    if (mod & KMOD_RALT) m |= kRightOption;
    if (mod & KMOD_LSHIFT) m |= kShift;
    if (mod & KMOD_RSHIFT) m |= kRightShift;
    if (mod & KMOD_GUI) m |= kCmd;
    double now = host::events::GetCurrentEventTime();
    ModifierChanges(m, window, now);
    for (int key = 0; key < 256; ++key)
        if (gInput.macKeyDown[key] && (key < 55 || key > 62))
            KeyMessage(window, 3, key, 0, gInput.savedModifiers, now);
    LPARAM lParam = LPARAM(int(gInput.mouse.motionX) & 0xFFFF) | (LPARAM(int(gInput.mouse.motionY) & 0xFFFF) << 16);
    for (int button = 1; button <= 5; ++button)
        if (gInput.mouse.buttonDown[button - 1])
            ButtonMessage(window, false, 1, button, false, 0, lParam, nullptr);
}

// Forgets all keys, buttons and waiting events without posting releases, unlike
// ResynchroniseInput.
void ResetInputState()
{
    gInput = InputState{};
    gKeyQueue.clear();
}

// ---- Win32 functions

BOOL TranslateMessage(const MSG* msg)
{
    // Turns a key press into a WM_CHAR for the calling thread. Releases return TRUE but add no
    // character, and messages that are not key messages return FALSE.
    if (!msg)
        return FALSE;
    CMessageQueue* queue = CMessageQueue::Get(GetCurrentThreadId(), true);
    if (!queue)
        return FALSE;
    if (msg->message == WM_KEYUP) {
        if (msg->wParam == VK_LSHIFT)
            gInput.shiftDown = false;
        if (msg->wParam == VK_CAPITAL)
            gInput.capsDown = false;
        return TRUE;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    WPARAM vk = msg->wParam;
    if (vk == VK_LSHIFT)
        gInput.shiftDown = true;
    if (vk == VK_CAPITAL)
        gInput.capsDown = true;
    // Keys that type nothing: Shift and caps lock, the navigation and arrow keys, Delete, F1 to
    // F24, Num Lock, and the left and right Shift and Control codes.
    if (vk == VK_LSHIFT || vk == VK_CAPITAL || (vk >= 0x21 && vk <= 0x28) || vk == 0x2E ||
        (vk >= 0x70 && vk <= 0x87) || vk == 0x90 || (vk >= 0xA0 && vk <= 0xA3))
        return TRUE;
    MSG character = *msg;
    character.message = WM_CHAR;
    character.wParam = msg->character & 0xFFFF;
    // The message's own character is preferred. When it is 0 and bit 0 of inputFlags is clear,
    // ToAscii works one out from the tracked Shift and caps state. If that fails too, a WM_CHAR
    // with 0 is still queued.
    if (character.wParam == 0 && !(msg->inputFlags & 1)) {
        BYTE state[256] = {};
        state[0xA0] = gInput.shiftDown ? 0x80 : 0;
        state[0x14] = gInput.capsDown ? 0x80 : 0;
        WORD ch = 0;
        if (ToAscii(UINT(vk), 0, state, &ch, 0) == 1)
            character.wParam = ch;
    }
    // Put at the front so the character is read straight after its key press, ahead of keys
    // already waiting.
    queue->InsertFront(character);
    return TRUE;
}

int ToAscii(UINT vk, UINT, const BYTE* state, WORD* out, UINT)
{
    if (!out)
        return 0;
    // For these keys the virtual code is itself the ASCII code, whatever the modifiers.
    if (vk == 8 || vk == 9 || vk == 13 || vk == 27 || vk == 32) {
        *out = WORD(vk);
        return 1;
    }
    bool listed = (vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0x60 && vk <= 0x6F) ||
                  vk == 0x92 || (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDE);
    if (!listed) {
        *out = 0;
        return 0;
    }
    // Any nonzero state byte counts as down, and either Shift, left or right, is enough.
    bool shift = state && (state[0x10] || state[0xA0] || state[0xA1]);
    bool caps = state && state[0x14];
    // Outside the keypad the key types what the current layout puts on it,
    // read as a signed byte; the US table below stands in where the layout
    // cannot be read.
    const bool keypad = vk >= 0x60 && vk <= 0x6F;
    const int32_t mac = keypad ? -1 : TranslateKeyCode(kKeySetVirtual, kKeySetMac, vk, RemapByLocale());
    UInt8 typed = 0;
    if (mac >= 0 && GetCharForKeyCode(UInt32(mac), shift, &typed) == 0) {
        // Bytes from 0x80 up become negative and skip the case change, since toupper and tolower
        // are undefined for such values. They are stored sign-extended: 0xE9 comes out as 0xFFE9.
        int ch = int8_t(typed);
        if (ch > 0)
            ch = (shift || caps) ? std::toupper(ch) : std::tolower(ch);
        *out = WORD(int16_t(ch));
        return ch ? 1 : 0;
    }
    // The key's character in the table's layout: letters and digits type
    // themselves, the keypad its digits and signs.
    int ch = 0;
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        ch = int(vk);
    else if (vk >= 0x60 && vk <= 0x69)
        ch = '0' + int(vk - 0x60);
    else {
        static const struct {
            UINT vk;
            char c;
        } kSigns[] = {{0x6A, '*'}, {0x6B, '+'}, {0x6D, '-'}, {0x6E, '.'}, {0x6F, '/'}, {0x92, '='},
                      {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'},
                      {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''}};
        for (const auto& s : kSigns)
            if (s.vk == vk)
                ch = s.c;
    }
    // Virtual codes of letters are capitals, so 0x41 gives 'a' here and 'A' with Shift or caps
    // lock. Digits and signs do not change with Shift in this table. Code 0x6C passes the range
    // test but has no sign, so it returns 0.
    if (!shift && !caps)
        ch = std::tolower(ch);
    *out = WORD(ch);
    return ch ? 1 : 0;
}

HKL GetKeyboardLayout(DWORD)
{
    // The same fixed value for every thread; ToAscii does not depend on it.
    return reinterpret_cast<HKL>(uintptr_t(0x00200400));
}

HWND SetFocus(HWND hWnd)
{
    CWindowManager& manager = CWindowManager::Get();
    CHWindow* previous = manager.focus;
    // The handle is taken before WM_KILLFOCUS is sent, because the procedure may destroy the
    // window and the handle is needed again below.
    HWND previousHandle = previous ? previous->Handle() : nullptr;
    if (previous)
        SendMessageA(previousHandle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    CHWindow* w = WindowFromHandle(hWnd);
    // The old window handles WM_KILLFOCUS while it is still the focus; the new one learns of the
    // change later, since WM_SETFOCUS is posted. A handle that finds no window leaves the focus
    // empty.
    manager.focus = w;
    if (w) {
        SetActiveWindow(w->root->Handle());
        PostMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previousHandle), 0);
    }
    return previousHandle;
}

HWND GetFocus()
{
    CHWindow* w = CWindowManager::Get().focus;
    return w ? w->Handle() : nullptr;
}

HWND GetCapture()
{
    CHWindow* w = CWindowManager::Get().capture;
    return w ? w->Handle() : nullptr;
}

BOOL ReleaseCapture()
{
    CWindowManager& manager = CWindowManager::Get();
    // Sent before the pointer is cleared, so GetCapture still names the window while its procedure
    // handles the message.
    if (manager.capture)
        SendMessageA(manager.capture->Handle(), WM_CAPTURECHANGED, 0, 0);
    manager.capture = nullptr;
    return TRUE;
}

void Pellum_GetMacKeyState(BYTE keys[256])
{
    // One byte per Mac key code, 1 for held. A Control or Shift used for an emulated click reads
    // as released.
    if (keys)
        std::memcpy(keys, gInput.macKeyDown, 256);
}

void Pellum_GetMouseState(PellumMouseState* state, bool relative, bool reset)
{
    if (!state)
        return;
    *state = gInput.mouse;
    // The copy above already holds the sums, so the caller gets the motion and wheel total
    // gathered so far and the next call starts from zero. Button states are not reset.
    if (reset) {
        gInput.mouse.motionX = gInput.mouse.motionY = 0;
        gInput.mouse.wheelSum = 0;
    }
    // In absolute mode the pointer position replaces the motion sums in the result; with reset
    // set, the gathered motion is dropped all the same.
    if (!relative) {
        POINT p = GlobalMouse();
        state->motionX = float(p.x);
        state->motionY = float(p.y);
    }
}
