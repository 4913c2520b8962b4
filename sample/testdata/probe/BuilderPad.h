// What the builder's walks share: a button tapped over and over, the first
// player's builder state and the menu entry under its cursor.
#pragma once

#include "sample/testdata/probe/Probe.h"

#include "game/builder/BuilderEditor.h"

#include <cstdint>

namespace probe {

// A button held for two frames and let go for two, over and over; A through
// the pad's stick-and-A path, any other through its own.
struct BuilderTap {
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    uint32_t from = 0;
    void Step(SDL_GameControllerButton b, uint32_t at)
    {
        if (button != b || at < from) {
            Release();
            button = b;
            from = at;
        }
        const uint32_t phase = (at - from) % 4;
        if (phase == 0 || phase == 2)
            Press(b, phase == 0);
    }
    static void Press(SDL_GameControllerButton b, bool down)
    {
        if (b == SDL_CONTROLLER_BUTTON_A)
            Pad(0.0f, 0.0f, down);
        else
            PadButton(b, down);
    }
    void Release()
    {
        if (button != SDL_CONTROLLER_BUTTON_INVALID)
            Press(button, false);
        button = SDL_CONTROLLER_BUTTON_INVALID;
    }
};

inline int32_t BuilderState(const BuilderEditor* b) { return b ? int32_t(b->playerState[0]) : -1; }

// The wheel's or page's entry under the first player's cursor, -1 none.
inline int32_t BuilderCursorEntry(const BuilderEditor* b)
{
    const int32_t i = b ? b->pageCursor[0] : -1;
    return b && b->menuLayout[0] && i >= 0 && i < b->menuCount[0] ? b->menuLayout[0][3 * i] : -1;
}

} // namespace probe
