/*
 * Runs the vehicles' stunts as a small state machine on the character's action block, and turns
 * their progress into extra height. Vehicle_StuntUpdate first advances a running roll or loop, and
 * only with no action set does it consider joining or starting one. The action's value keeps the
 * whole duration while its timer counts down, so the height functions can work out the progress
 * without state of their own. Vehicle_HoverHeight adds that height to the ground or water level.
 */
#include "game/vehicles/VehicleStunts.h"

#include "game/characters/ActionBlock.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/characters/CharacterFacing.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPathTurn.h"
#include "game/characters/Players.h"
#include "game/sound/GameSfx.h"

#include <cmath>
#include <cstdlib>

namespace {

enum : int16_t { kTurn = 41, kLoop = 53, kBarrelRoll = 57, kFloat = 72 };
constexpr float kNone = 2000000.0f;
constexpr float kLoopTime = 1.5f;
constexpr float kBarrelRollTime = 0.75f;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// The character moves along a two-way path section.
bool TwoWay(const CharacterInstance* c) { return c->pathMode != 0; }

// The type's low, falling hop.
bool ShortHop(const CharacterInstance* c) { return Character_TypeMoves(c, kMoveShortHop); }

uint8_t StuntHeight(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    return p ? p->loopHeight : 0;
}

void StartStunt(CharacterInstance* c, int16_t action, float time, uint8_t phase)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, action);
    a.animation = c->animation.next;
    // The value stays at the full time as the divisor for progress; only the timer is counted down
    // by Vehicle_StuntUpdate.
    a.timer = a.remaining = a.value = time;
    a.subState = phase;
    if (action == kLoop && Game_Random() > 0x7FFFu)
        a.flags |= 0x200u; // the loop's direction
    Stunt_Started(c, action);
}

bool Turning(const CharActionBlock& a) { return a.id == kTurn || (a.id == kFloat && a.subState == 2); }

} // namespace

CharacterInstance* Stunt_OtherPlayer(const CharacterInstance* c)
{
    return c == PlayerFocus1 ? PlayerFocus2 : c == PlayerFocus2 ? PlayerFocus1 : nullptr;
}

void Stunt_Started(CharacterInstance* c, int32_t action)
{
    if (c && action == kLoop)
        GameSfx_Play(kStuntLoopSound, c->centre, 0);
}

void Vehicle_StuntUpdate(CharacterInstance* c, int32_t request, int32_t, GamePadState* pad, int32_t allowTurn)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kBarrelRoll) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            Character_SetAction(&a, -1);
        return;
    }
    if (a.id == kLoop) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            Character_SetAction(&a, -1);
            c->leanPitch = 0;
            // Holds off the next requested stunt, though joining the other player's loop is tested
            // before this delay and ignores it.
            c->turnDelay = 0.3f;
            return;
        }
        // A full pitch circle over the loop.
        const float p = a.value > 0.0f ? 1.0f - a.timer / a.value : 1.0f;
        // The sine runs from its peak to its trough, so the pitch starts and ends slowly: a third
        // of the way through it is 16384, a quarter circle, and at half time 32768. At the end
        // 65536 wraps to 0, level again.
        const float wave = (Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(p * 32768.0f) + 0x4000)) + 1.0f) * 0.5f;
        const uint16_t pitch = static_cast<uint16_t>(static_cast<int32_t>((1.0f - wave) * 65536.0f) & 0xFFFF);
        // For the first tenth of a second a short hopper eases towards the pitch instead of taking
        // it at once.
        if (ShortHop(c) && a.value - a.timer < 0.1f)
            c->leanPitch = static_cast<uint16_t>(Angle_LerpFrameScaled(c->leanPitch, pitch, 15.0f));
        else
            c->leanPitch = pitch;
        return;
    }
    if (a.id != -1 || StuntHeight(c) == 0)
        return;
    const bool twoWay = TwoWay(c);
    CharacterInstance* other = Stunt_OtherPlayer(c);
    // With the same character in both focus slots the lookup returns c itself, which must not
    // count as a partner.
    if (other == c)
        other = nullptr;
    // Joining the other player's loop, facing the same way along the path.
    if (allowTurn && twoWay && other && TwoWay(other)) {
        const CharActionBlock& o = other->typeBlock.action;
        // A 1.5 second loop can be joined from 0.2 seconds after its start until 0.3 seconds
        // before its end, and only with less than a quarter circle between the headings. No start
        // request is needed.
        if (o.id == kLoop && o.timer > 0.3f && o.timer < o.value - 0.2f &&
            std::abs(Angle_Diff16(c->yaw, other->yaw)) < 0x4000) {
            StartStunt(c, kLoop, kLoopTime, 0);
            return;
        }
    }
    if (c->turnDelay > 0.0f)
        return;
    int16_t choice = kLoop;
    uint8_t phase = 0;
    if (pad && pad->stickMagnitude > 0.0f) { // no lock-on reference is given: a stunt follows the stick
        const int32_t d = Angle_Diff16(c->yaw, c->controlYaw);
        // 0x71D is about 10 degrees and 0x5FFF just under 135. A stick between them rolls to its
        // side, a smaller angle loops, and a larger one turns.
        if (d >= -0x5FFF && d <= -0x71D)
            choice = kBarrelRoll, phase = 1;
        else if (d >= 0x71D && d <= 0x5FFF)
            choice = kBarrelRoll, phase = 0;
        else if (std::abs(d) < 0x4000)
            choice = kLoop;
        else
            choice = kTurn;
    }
    if ((choice == kLoop || choice == kTurn) && !allowTurn)
        return;
    if (!request)
        return;
    if (twoWay && other) {
        const CharActionBlock& o = other->typeBlock.action;
        const bool stunting = o.id == kLoop || o.id == kBarrelRoll;
        // On a shared two-way path a roll may run beside the other's roll, but a turn or loop may
        // not start beside either stunt.
        if (choice == kTurn && (Turning(o) || stunting))
            return;
        if (choice == kBarrelRoll && (o.id == kTurn || o.id == kLoop))
            return;
        if (choice == kLoop && (o.id == kTurn || stunting))
            return;
    }
    if (choice == kTurn)
        Character_StartPathTurn(c);
    else if (choice == kBarrelRoll)
        StartStunt(c, kBarrelRoll, kBarrelRollTime, phase);
    else
        StartStunt(c, kLoop, kLoopTime, 0);
}

float Vehicle_StuntHeight(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    if ((a.id != kTurn && a.id != kLoop) || a.value <= 0.0f)
        return 0.0f;
    const float h = StuntHeight(c);
    const float p = 1.0f - a.timer / a.value;
    // A short hopper starts its turn at half the height and only falls: with a height of 2 it goes
    // 1, 0.71 at half time, 0.
    if (a.id == kTurn && ShortHop(c))
        return h * Angle_CosQuarter(p) / 2.0f;
    // Four quarter circles make one full cosine wave, so the lift is 0 at both ends and greatest
    // at half time. With a height of 2 a turn peaks at 1 and a loop at 2.
    const float wave = 1.0f - Angle_CosQuarter(4.0f * p);
    return a.id == kTurn ? h * wave / 4.0f : h * wave / 2.0f;
}

float Vehicle_HoverHeight(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    const bool vehicle = (c->entry && (c->entry->kindFlags & 0x2000u)) || (p && (p->traits & kTypeVehicle));
    if (!vehicle) // no level flag forbids hovering: every vehicle hovers
        return kNone;
    const float extra = Vehicle_StuntHeight(c);
    // On these two terrain kinds the vehicle rides at the terrain height itself, without its hover
    // height and even where there is no ground.
    if (c->terrain == 7 || c->terrain == 16)
        return c->terrainHeight + extra;
    if (c->groundHeight == kNone)
        return kNone;
    // The no-height value is a huge number, so it has to be sorted out before the maximum or it
    // would win. Ground 2, terrain 3 and hover 0.5 give 3.5.
    const float base = c->terrainHeight == kNone ? c->groundHeight : std::fmax(c->groundHeight, c->terrainHeight);
    return base + c->hoverHeight + extra;
}
