/*
 * Turns a player's stick into a highlighted sector and a selected command on an eight-way wheel.
 * An update filters the page's entries, finds the stick's sector and slows moves to near sectors,
 * then either moves the highlight or, with a list open, steps through that direction's commands.
 * Timers, highlight and cycle positions stay in b->radial[p] between frames.
 */
#include "game/builder/BuilderRadial.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPages.h"

#include <cmath>

namespace {

constexpr float kMoveInterval = 0.05f;
constexpr float kHoldOpen = 1.0f;

// The short way from a to b, in sectors (-4..3).
int32_t Steps(int32_t a, int32_t b)
{
    int32_t d = (b - a) & 7;
    // A difference of 7 becomes -1, while the exact opposite stays 4.
    return d > 4 ? d - 8 : d;
}

} // namespace

int32_t Builder_StickDirection(float x, float y)
{
    if (x * x + y * y <= 0.25f)
        return -1;
    // Passing x before y puts zero at up and makes the angle grow clockwise.
    float turns = std::atan2(x, y) / 6.28318530718f;
    if (turns < 0.0f)
        turns += 1.0f;
    // The mask wraps 65536, which a turn of 1.0 would give, back to 0.
    const auto angle = static_cast<uint32_t>(turns * 65536.0f) & 0xFFFF;
    // Adding half of a sector's 8192 centres each sector on its direction: 63000 gives 67096 /
    // 8192 = 8, which wraps to 0.
    return static_cast<int32_t>(((angle + 4096) / 8192) % 8);
}

int32_t Builder_RadialUpdate(BuilderEditor* b, int32_t p, float x, float y, bool accept, const uint8_t* entries,
                             int32_t count, const uint8_t* available, float dt)
{
    if (!b || p < 0 || p >= kBuilderPlayers)
        return 0;
    BuilderEditor::Radial& r = b->radial[p];
    uint8_t filtered[3 * kBuilderCommands];
    int32_t position = -1;
    if (count > kBuilderCommands)
        count = kBuilderCommands;
    const int32_t n = Builder_FilterWheel(b, p, entries, count, available, -1, filtered, &position);
    int32_t perDirection[8] = {};
    for (int32_t i = 0; i < n; ++i)
        if (filtered[3 * i + 1] < 8)
            ++perDirection[filtered[3 * i + 1]];
    if (r.highlighted < 0)
        r.selection = -1;

    int32_t d = Builder_StickDirection(x, y);
    bool held = false; // a near direction waits for the move timer
    if (d >= 0 && r.highlighted >= 0) {
        const int32_t steps = Steps(r.highlighted, d);
        if (steps != 0 && steps >= -2 && steps <= 2) {
            r.moveTimer += dt;
            if (r.moveTimer >= 0.0f) {
                r.moveTimer = -kMoveInterval;
                d = (r.highlighted + (steps > 0 ? 1 : -1)) & 7;
            } else {
                d = r.highlighted;
                held = true;
            }
        }
    }
    // Tested before the early returns so that accept also works with the stick centred.
    if (accept && r.highlighted >= 0 && (d == r.highlighted || d < 0) && perDirection[r.highlighted] >= 2)
        r.open = r.highlighted;
    if (d < 0) {
        r.lastStick = -1;
        r.moveTimer = -kMoveInterval;
        return 0;
    }
    // Leaving before lastStick is compared keeps the hold timer from running while a move waits.
    if (held)
        return 0;
    if (d == r.lastStick) {
        if (r.holdTimer >= 0.0f) {
            r.holdTimer += dt;
            if (r.holdTimer > kHoldOpen) {
                r.open = r.highlighted;
                r.holdTimer = -1.0f;
            }
        }
        return 0;
    }
    r.lastStick = static_cast<int8_t>(d);
    // The filtered entry of d's k-th command (1-based).
    auto entryOf = [&](int32_t k) {
        for (int32_t i = 0, seen = 0; i < n; ++i)
            if (filtered[3 * i + 1] == d && ++seen == k)
                return i;
        return -1;
    };
    if (r.open < 0) {
        const int32_t here = perDirection[d];
        if (here >= 2 && d == r.highlighted)
            r.holdTimer = 0.01f;
        // cycle is 1-based and remembered per direction; it restarts at 1 when filtering leaves
        // fewer commands than it names.
        if (r.cycle[d] < 1 || r.cycle[d] > here)
            r.cycle[d] = 1;
        r.highlighted = static_cast<int8_t>(d);
        r.selected = static_cast<int16_t>(here == 0 ? -1 : here == 1 ? entryOf(1) : entryOf(r.cycle[d]));
        r.selection = r.selected;
        return 1;
    }
    const int32_t h = r.highlighted, here = h >= 0 ? perDirection[h] : 0;
    if (h < 0 || here == 0)
        return 0;
    if (d == h) {
        r.cycle[h] = static_cast<uint8_t>(r.cycle[h] >= here ? 1 : r.cycle[h] + 1);
    } else if (((d - h) & 7) == 4) {
        r.cycle[h] = static_cast<uint8_t>(r.cycle[h] <= 1 ? here : r.cycle[h] - 1);
    } else {
        return 0;
    }
    // entryOf reads d by reference, so d must name the open direction again after an opposite
    // push.
    d = h;
    r.selected = static_cast<int16_t>(entryOf(r.cycle[h]));
    r.selection = r.selected;
    return 1;
}
