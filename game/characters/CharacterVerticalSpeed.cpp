#include "game/characters/CharacterVerticalSpeed.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameMaths.h"
#include "game/characters/Water.h"
#include "game/vehicles/VehicleStunts.h"

#include <cmath>

namespace {

// Action ids of the fixed action table the vertical speed names.
enum : int16_t { kJump = 0, kMagicPushed = 27, kDropIn = 34, kDropOut = 35, kDoomed = 42, kLaunch = 43, kFloat = 72 };
constexpr float kNone = 2000000.0f;
constexpr uint8_t kHoverFinished = 3;
constexpr uint8_t kHoverHolding = 2;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Moves(const CharacterInstance* c, uint32_t bit) { return Character_TypeMoves(c, bit); }

} // namespace

void Character_UpdateVerticalSpeed(CharacterInstance* c, const float* presetGravity, float liftHeight,
                                   float blendRate, const float* targetHeight)
{
    if (!c)
        return;
    const CharacterParams* p = ParamsOf(c);
    CharActionBlock& a = c->typeBlock.action;
    float& vy = c->velocity[1];
    float g = p ? p->airGravity : -5.0f;

    // Tubes and glides move the character themselves; a launch is thrown.
    if ((ActionType_Get(a.id)->flags & 0x400u) || a.id == kLaunch)
        return;

    bool preset = false;
    bool swimCap = false;
    const bool swims = Character_CanDive(c) != 0;
    if (a.id == kFloat) {
        if (!swims)
            return;
        g = -1.0f;
        preset = true;
    } else if (c->waterTime > 0.0f && swims && !c->onGround && vy < 0.0f) {
        // A swimmer sinks no faster than one unit a second.
        g = -1.0f;
        preset = true;
        swimCap = true;
    }
    if (c->followPlayers) {
        vy = 0.0f;
        return;
    }
    if (a.id == kDropIn || a.id == kDropOut) {
        vy = 0.0f;
        return;
    }
    if (presetGravity) {
        g = *presetGravity;
        preset = true;
    }

    const bool hoverAlways = Moves(c, kMoveHoverAlways);
    if (!preset && liftHeight != 0.0f && a.id != kDoomed && (c->groundHeight != kNone || hoverAlways)) {
        // The lift: a pull towards a height above the ground (or the water over it).
        float base = targetHeight && *targetHeight != kNone ? *targetHeight : c->groundHeight;
        if (c->terrainHeight != kNone && c->terrainHeight > base && c->terrain != 5 && c->terrain != 7 &&
            c->terrain != 16)
            base = c->terrainHeight;
        // A vehicle's stunt raises both the lift's base and the lift by its height.
        const float stunt = Vehicle_StuntHeight(c);
        float target = c->position[1] - (base + stunt + liftHeight + stunt);
        target *= g;
        if (Game_FrameTime >= 0.016666668f)
            target /= Game_FrameTime * 180.0f;
        else
            target *= 0.333f;
        vy = Math_LerpFrameScaled(vy, target, blendRate);
        return;
    }

    bool hoverStart = false;
    if (!preset) {
        if (a.id == kJump && a.subState == 5) {
            // The hover jump: held, a finished hover falls slowly and a holding one stays.
            const GamePadState* pad = c->typeBlock.control;
            const bool held = pad && (pad->words[1] & gCharButtons.jump);
            if (held) {
                if (c->hoverPhase == kHoverFinished)
                    g = -1.0f;
                else if (c->hoverPhase == kHoverHolding) {
                    vy = 0.0f;
                    return;
                } else
                    hoverStart = true;
            } else if (c->hoverPhase == kHoverHolding) {
                c->hoverPhase = kHoverFinished;
                c->hoverTime = 0.0f;
            } else {
                c->hoverTime = 0.0f;
            }
        }
        if (a.id == kDoomed)
            g = a.subState == 3 ? -g : a.subState == 2 ? -0.25f : a.subState == 4 ? -2.0f : g;
    }

    const float before = vy;
    if (a.id != kMagicPushed)
        vy += g * Game_FrameTime;
    if (a.id == kDoomed)
        vy = a.subState == 3 ? std::fmax(vy, 0.1f) : std::fmin(vy, -0.1f);
    if (swimCap)
        vy = std::fmax(vy, -1.0f);
    if (hoverStart && before > 0.0f && vy <= 0.0f) {
        const uint8_t time = p ? p->hoverTime : 0;
        if (time == 0) {
            c->hoverPhase = kHoverFinished;
        } else {
            vy = 0.0f;
            c->hoverTime = time * (Character_IsPlayerControlled(c) ? 1.0f : 1.5f);
            c->hoverPhase = kHoverHolding;
        }
    }
}

bool Character_IsMovementLocked(const CharacterInstance* c) { return c && (c->flags4536 & kCharMovementLocked); }

void Character_EndMovementUpdate(CharacterInstance*) {}
