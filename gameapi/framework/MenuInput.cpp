/*
 * Runs one frame of the simple menus: it advances the fade and pulse, filters the pad words, turns
 * them into single cursor steps, and opens a delayed sub-menu when its time comes. The cursor then
 * moves within the limits Menu_Init and the menu's callbacks left in the top level, and the
 * results go to the menu's frame callback. All state lives in gMenuInput and the global menu
 * stack, so the order of the steps within a frame matters.
 */
#include "gameapi/framework/MenuInput.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>

MenuInputState gMenuInput;

namespace {

// Seconds a direction is held before its first repeat, then between repeats.
constexpr float kRepeatFirst = 0.5f;
constexpr float kRepeatNext = 0.1f;

enum Direction { kUp, kDown, kLeft, kRight };
// In the order of Direction, which also indexes the locks, repeat timers and steps.
constexpr uint32_t kDirectionBit[4] = {kMenuPadUp, kMenuPadDown, kMenuPadLeft, kMenuPadRight};

uint32_t Cancelled(uint32_t bits)
{
    if ((bits & kMenuPadUp) && (bits & kMenuPadDown))
        bits &= ~(kMenuPadUp | kMenuPadDown);
    if ((bits & kMenuPadLeft) && (bits & kMenuPadRight))
        bits &= ~(kMenuPadLeft | kMenuPadRight);
    if ((bits & kMenuPadBit2) && (bits & kMenuPadBit3))
        bits &= ~(kMenuPadBit2 | kMenuPadBit3);
    return bits;
}

// Whether left and right act in the current row: mode 1 in every row, mode 2 only in row 0, mode 3
// in all but the last row.
bool ColumnsMove(const MenuState& s)
{
    switch (s.columnMode) {
    case 1:
        return true;
    case 2:
        return int16_t(s.items[1]) == 0;
    case 3:
        return int16_t(s.items[1]) != s.limits[3];
    default:
        return false;
    }
}

// Moves one axis by its steps within [low, high]; true when it changed.
bool Move(int16_t& at, int16_t low, int16_t high, int32_t back, int32_t forward, bool wrap, bool* clamped)
{
    const int16_t before = at;
    *clamped = false;
    // A cursor outside its range is brought back and the step is spent on that: row 7 in 0-4
    // becomes 4. The caller sees a change but plays no sound for it.
    if (at < low || at > high) {
        at = std::clamp(at, low, high);
        *clamped = true;
        return at != before;
    }
    // Forward wins when both steps are set. With wrap, a step past row 4 of 0-4 lands on 0.
    if (forward) {
        if (at < high)
            ++at;
        else if (wrap)
            at = low;
    } else if (back) {
        if (at > low)
            --at;
        else if (wrap)
            at = high;
    }
    return at != before;
}

} // namespace

int32_t MenuStack_UpdateInput(uint32_t held, uint32_t pressed, uint32_t held2, uint32_t pressed2, float dt,
                              uint32_t button1, uint32_t button2, uint32_t button3, uint32_t button4)
{
    MenuInputState& m = gMenuInput;
    m.result = 0;
    if (!m.active || Framework_HasPendingItems())
        return 0;

    if (m.fading) {
        // The fade takes half a second. Brightness follows a quarter sine wave, so it rises
        // quickly at first: a fade of 0.5 already gives 90 of 128.
        m.fade = std::min(m.fade + 2.0f * dt, 1.0f);
        m.brightness = int32_t(128.0f * RySin16(int32_t(m.fade * 16384.0f)));
    } else {
        m.fade = 1.0f;
        m.brightness = 128;
    }
    if (m.pulseSpeed > 0.0f) {
        // 65536 is one full turn, so pulseSpeed counts cycles per second; the sine is then mapped
        // from -1..1 to 0..1.
        m.pulsePhase += int32_t(m.pulseSpeed * dt * 65536.0f);
        m.pulse = (1.0f + RySin16(m.pulsePhase & 0xFFFF)) * 0.5f;
    } else {
        m.pulse = 0.0f;
    }
    m.pendingSound = -1;
    if (m.holdTimer > 0.0f)
        m.holdTimer -= dt;

    MenuStack& stack = gMenuSystem.stack;
    const int32_t top = std::clamp(stack.current, 0, kMenuStackLevels - 1);
    MenuState& s = stack.levels[top];
    if (s.menuIndex == kMenuNone || s.menuIndex >= gMenuSystem.count)
        return 0;

    // The second word is merged whole, but only while the first has no direction: 0x10 with 0x1000
    // gives 0x1010, while 0x4000 stays as it is.
    if (!(held & kMenuPadDirections))
        held |= held2;
    if (!(pressed & kMenuPadDirections))
        pressed |= pressed2;

    int32_t steps[4] = {};
    uint32_t heldDirections = 0;
    bool buttons[4] = {};
    if (m.inputDelay > m.fade) {
        m.locks[kUp] = 0;
        held = pressed = 0;
    } else {
        // A locked direction is hidden until a frame finds it released.
        for (int d = 0; d < 4; ++d) {
            if (!m.locks[d])
                continue;
            if (held & kDirectionBit[d]) {
                held &= ~kDirectionBit[d];
                pressed &= ~kDirectionBit[d];
            } else {
                m.locks[d] = 0;
            }
        }
        // Cancelling follows the locks, so a hidden up does not cancel a down held with it.
        held = Cancelled(held);
        pressed = Cancelled(pressed);
        heldDirections = held & kMenuPadDirections;
        // The first two buttons wait for a menu that is not busy and has had a frame since it
        // opened or its cursor last moved; the other two do not.
        const bool open = !s.busy && s.moveTime != 0.0f;
        buttons[0] = open && (pressed & button1);
        buttons[1] = open && (pressed & button2);
        buttons[2] = (pressed & button3) != 0;
        buttons[3] = (pressed & button4) != 0;
        for (int d = 0; d < 4; ++d) {
            if (held & kDirectionBit[d]) {
                s.repeatTimers[d] -= dt;
                if (s.repeatTimers[d] <= 0.0f) {
                    s.repeatTimers[d] = kRepeatNext;
                    ++s.repeatCounts[d];
                    steps[d] = 1;
                }
            } else {
                s.repeatTimers[d] = kRepeatFirst;
                s.repeatCounts[d] = 0;
            }
            // A press steps at once. The step is set, not added, so a repeat due in the same frame
            // still moves one row.
            if (pressed & kDirectionBit[d])
                steps[d] = 1;
        }
    }

    bool opened = false;
    // Passes only while the timer is short of the delay, so a request opens once; 255 means none.
    if (s.openDelay > s.openTimer) {
        s.openTimer += dt;
        if (s.openTimer >= s.openDelay && s.subMenuRequest != 255) {
            m.lastRequested = s.subMenuRequest;
            s.word = 0;
            // Remembers the covered selection, restarts the fade and holds input back.
            Menu_Push(uint32_t(s.subMenuRequest), -1);
            std::fill(std::begin(steps), std::end(steps), 0);
            opened = true;
        }
    }

    // Looked up again because the push above may have changed the top level.
    MenuState& t = stack.levels[std::clamp(stack.current, 0, kMenuStackLevels - 1)];
    MenuRegistration* own = t.menuIndex < gMenuSystem.count ? &gMenuSystem.registrations[t.menuIndex] : nullptr;
    bool clamped = false;
    int16_t row = int16_t(t.items[1]);
    const bool wrap = (own && own->wrap) || m.wrapAll;
    // A menu opened in this frame keeps the row its initialisation chose.
    if (!opened && Move(row, t.limits[1], t.limits[3], steps[kUp], steps[kDown], wrap, &clamped)) {
        t.items[1] = uint16_t(row);
        t.moveTime = 0.0f;
        if (!clamped)
            m.pendingSound = m.cursorSound;
    }
    // Tested after the row move, so modes 2 and 3 judge the new row.
    if (!opened && ColumnsMove(t)) {
        int16_t column = int16_t(t.items[0]);
        if (Move(column, t.limits[0], t.limits[2], steps[kLeft], steps[kRight], false, &clamped)) {
            t.items[0] = uint16_t(column);
            t.moveTime = 0.0f;
            if (!clamped)
                m.pendingSound = m.cursorSound;
        }
    }

    t.menuTime += dt;
    t.moveTime += dt;
    // Built after the moves, so the callback sees the new position. Limits are inclusive: rows 0-4
    // count as 5.
    const int32_t outputs[22] = {int16_t(t.items[1]), int16_t(t.items[0]), 0, int32_t(held), int32_t(pressed),
                                 t.limits[2] - t.limits[0] + 1, t.limits[3] - t.limits[1] + 1, 0,
                                 steps[kUp], steps[kDown], steps[kLeft], steps[kRight], buttons[0], buttons[1],
                                 (heldDirections & kMenuPadUp) != 0, (heldDirections & kMenuPadDown) != 0,
                                 (heldDirections & kMenuPadLeft) != 0, (heldDirections & kMenuPadRight) != 0,
                                 buttons[2], buttons[3], (pressed & kMenuPadBit2) != 0, (pressed & kMenuPadBit3) != 0};
    std::copy(std::begin(outputs), std::end(outputs), t.outputs);
    if (own && own->frame)
        own->frame(&t);

    // Played after the callback, which can therefore change or drop the sound, or mute it by
    // marking the menu busy.
    if (m.pendingSound >= 0 && !t.busy) {
        Sfx_Play(gSoundSystem, m.pendingSound, nullptr, &gSfxSharedHandle, 1.0f, 1.0f, -1, 0, 8);
        m.pendingSound = -1;
    }
    return m.result;
}

void Menu_SetSounds(int32_t move, int32_t second, int32_t back, int32_t fourth)
{
    gMenuInput.cursorSound = move;
    // Only the slot for back is used by the menu stack, when a menu is popped.
    gMenuInput.sounds[0] = second;
    gMenuInput.sounds[1] = back;
    gMenuInput.sounds[2] = fourth;
}
