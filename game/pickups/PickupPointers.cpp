/*
 * Works out where a pickup pointer sits on the screen, which glyph it shows and how opaque it is,
 * and queues such pointers as world texts. The two functions that queue them only fill a request
 * and name Pickups_DrawPointer as its draw routine; clamping and fading happen there, from the
 * position the routine is given. The glyph table is therefore read twice: entry 0 when a text is
 * queued, entries 1 and 2 when it is laid out.
 */
#include "game/pickups/PickupPointers.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hud/StatusDisplay.h"
#include "game/hud/WorldText.h"
#include "game/pickups/PickupHooks.h"
#include "game/transitions/ScreenFade.h"

#include <cmath>

const char* gPickupPointerGlyphs[3] = {"?", "?", "?"};

namespace {
constexpr float kEdge = 0.825f;
constexpr uint32_t kEdgePointerFlag = 1u << 1; // user2 of a pointer text
}

PickupPointerLayout Pickups_PointerLayout(float x, float y, bool edgePointer)
{
    PickupPointerLayout l;
    if (edgePointer) {
        // Zero counts as the positive side, so a pointer at (0, 0) goes to the corner (0.825,
        // 0.825).
        x = x < 0.0f ? -kEdge : kEdge;
        y = y < 0.0f ? -kEdge : kEdge;
    }
    const float overX = std::fabs(x) - kEdge, overY = std::fabs(y) - kEdge;
    const char* glyphX = x >= kEdge ? ">" : x <= -kEdge ? "<" : nullptr;
    const char* glyphY = y >= kEdge ? gPickupPointerGlyphs[1] : y <= -kEdge ? gPickupPointerGlyphs[2] : nullptr;
    if (edgePointer)
        glyphY = nullptr; // a corner pointer always shows its side
    // At (-1.5, 0.9) the overflows are 0.675 and 0.075, so the sideways glyph wins; a tie goes to
    // it too.
    l.glyph = glyphX && glyphY ? (overX >= overY ? glyphX : glyphY) : glyphX ? glyphX : glyphY;
    l.x = std::fmax(-kEdge, std::fmin(kEdge, x));
    l.y = std::fmax(-kEdge, std::fmin(kEdge, y));
    l.clamped = l.glyph != nullptr;
    return l;
}

float Pickups_PointerOpacity(float t)
{
    if (t < 0.25f)
        return 128.0f;
    // Falls in a straight line from 128 at 0.25 to 64 at 0.75, meeting the constant stretches on
    // both sides without a jump.
    if (t < 0.75f)
        return ((t - 0.25f) * -2.0f + 1.0f) * 64.0f + 64.0f;
    return 64.0f;
}

void Pickups_ShowPointer(const float* position, uint8_t red, uint8_t green, uint8_t blue)
{
    // The pointer is queued only in the first half of each 0.2 of game time, which makes it blink.
    if (!position || !gWorldTextPool || ScreenFade_CurrentLevel() > 0.0f ||
        std::fmod(Pickups_GameTime(), 0.2f) >= 0.1f)
        return;
    WorldTextRequest q;
    q.text = gPickupPointerGlyphs[0];
    q.position = position;
    q.size = q.endSize = 0.6f;
    q.colour[0] = red, q.colour[1] = green, q.colour[2] = blue;
    q.flags = kWTWorldPosition | kWTOneFrame;
    q.draw = Pickups_DrawPointer;
    q.user1 = 4; // icon frame
    WorldText_Add(&q);
}

void Pickups_ShowVehiclePointers(const float* target)
{
    if (!target || !gWorldTextPool)
        return;
    WorldTextRequest q;
    q.text = gPickupPointerGlyphs[0];
    q.position = target;
    q.size = q.endSize = 1.0f;
    q.flags = kWTWorldPosition | kWTOneFrame;
    q.draw = Pickups_DrawPointer;
    q.user1 = 4; // icon frame
    if (gStatusDisplay.pointerViews <= 1) {
        WorldText_Add(&q);
        return;
    }
    // One request serves all players: the flag is set once and only the player number changes
    // between the calls. If no slot qualifies, nothing is queued.
    q.flags |= kWTPlayerOnly;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (!c || !(c->stateFlags & kCharPlayerControlled))
            continue;
        q.player = static_cast<uint8_t>(i);
        WorldText_Add(&q);
    }
}

void Pickups_DrawPointer(void*, WorldTextEntry* e, const float* position, float size)
{
    if (!e || !position)
        return;
    const PickupPointerLayout l = Pickups_PointerLayout(position[0], position[1], (e->user2 & kEdgePointerFlag) != 0);
    const float at[3] = {l.x, l.y, position[2]};
    // A range of zero or less becomes 1, so the division below has a usable divisor.
    const float range = gPickupGame.pointerRange > 0.0f ? gPickupGame.pointerRange : 1.0f;
    e->alpha = static_cast<uint8_t>(Pickups_PointerOpacity(position[2] / range)); // depth: the camera distance
    // A pointer on the screen is drawn a quarter larger than one held at the edge: size 0.6
    // becomes 0.75.
    WorldText_PrintEntry(e, l.glyph ? l.glyph : e->text, at, l.clamped ? size : 1.25f * size, 0);
}
