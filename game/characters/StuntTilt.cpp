/*
 * Turns a model matrix by an angle worked out from the running stunt, and moves and spins the
 * characters that roll. Both routines read the character's action block, where the id picks the
 * case. The tilt goes into the caller's matrix and leaves the character as it was, while rolling
 * writes velocity, model matrix and angles back to it. Angles count 65536 units to a full turn.
 */
#include "game/characters/StuntTilt.h"

#include "game/actions/StuntMotion.h"
#include "game/actions/ActionAsks.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/ry3d/ryanimjoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : int16_t { kTurn = 41, kDoomed = 42, kLoop = 53, kBarrelRoll = 57, kFloat = 72 };

constexpr float kFullTurn = 6.2831855f;

bool Has(const CharacterInstance* c, const char* keyword) { return c->entry && CharText_HasFlag(c->entry, keyword); }

int32_t Units(float v) { return int32_t(v); }

// The loop's and the float's direction bit.
bool DirectionBit(const CharacterInstance* c) { return (c->typeBlock.action.flags & 0x1u) != 0; }

} // namespace

void Character_ApplyStuntTilt(CharacterInstance* c, float* m)
{
    if (!c || !m)
        return;
    const CharActionBlock& a = c->typeBlock.action;
    const float dur = a.value;
    // Progress from 0 to 1 as the timer runs down from its duration. An action without a duration
    // counts as finished, which also avoids a division by zero.
    const float p = dur > 0.0f ? 1.0f - a.timer / dur : 1.0f;
    if (a.id == kTurn) {
        if (c->hoverHeight > 0.0f && !Has(c, "flat_turn")) {
            // Set ahead of the early return, so both values are written even during the first
            // twentieth of the turn, when the matrix is left alone.
            gStuntRenderWord = 200;
            gStuntRenderAngle = 20;
            if (dur <= 0.0f || a.timer >= 0.95f * dur)
                return;
            if (a.timer < 0.25f * dur) {
                // Nose down over the last quarter, 20 degrees at the end.
                const float q = 1.0f - a.timer / (0.25f * dur);
                RyMtxPreRotateX(m, Units((Angle_Sin16(uint32_t(Units(49152.0f + 16384.0f * q))) + 1.0f) * -3640.0f));
            }
            RyMtxPreRotateZ(m, Units(Stunt_Ease(1.0f - a.timer / (0.95f * dur)) * 32768.0f));
        } else {
            RyMtxPreRotateY(m, Units(Stunt_Ease(p) * 32768.0f));
        }
    } else if (a.id == kLoop) {
        if (Has(c, "helicopter")) {
            const float s = DirectionBit(c) ? -16384.0f : 16384.0f;
            // Leans out and comes back: the cosine term is 0 at both ends and 2 half way, so the
            // peak is 16384 units, a quarter turn.
            RyMtxPreRotateZ(m, Units(s * (1.0f - std::cos(kFullTurn * Stunt_Ease(p))) * 0.5f));
        }
    } else if (a.id == kBarrelRoll) {
        float roll = Has(c, "helicopter") ? (1.0f - std::cos(kFullTurn * p)) * 0.5f * 16384.0f : Stunt_Ease(p) * 65536.0f;
        if (a.subState != 0)
            roll = -roll;
        RyMtxPreRotateZ(m, Units(roll));
    } else if (FixedAction_Is(a.id, gFixedActions.wallShuffle)) {
        RyMtxPreRotateY(m, int32_t(a.angles[0]));
    } else if (a.id == kFloat && a.subState == 2) {
        const float q = 1.0f - a.speed;
        // Half way, q = 0.5 gives 32768, where the sine is 0 and the lean reaches its full 5461
        // units, about 30 degrees. At q = 0 and q = 1 the sine is 1 or -1 and the lean vanishes.
        const float angle = q > 1.0f ? 49152.0f : q < 0.0f ? 16384.0f : 16384.0f + 32768.0f * q;
        const float eased = Stunt_Ease(std::clamp(q, 0.0f, 1.0f));
        const float lean = 1.0f - std::fabs(Angle_Sin16(uint32_t(Units(angle))));
        const float sign = DirectionBit(c) ? -1.0f : 1.0f;
        RyMtxPreRotateY(m, Units(sign * eased * 32768.0f));
        RyMtxPreRotateZ(m, Units(sign * lean * 5461.0f));
    }
    // A hanging character would turn half round by its ability record's hang-back flag; the
    // characters carry no ability record, so every one hangs facing forward.
}

void Character_RollLocomote(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    c->driveBits &= ~kDriveVelocitySet;
    c->desiredVelocity[0] = c->desiredVelocity[1] = c->desiredVelocity[2] = 0.0f;
    if (TubeCharacter_InTube(c))
        c->desiredVelocity[1] = 1.25f;
    if (a.id == kDoomed && a.subState == 2) {
        // Sinks without particles: the game's sinking particle is not given.
        ActionAsk_Rumble(c, float(Game_Random() & 0xFFFFu) / 65536.0f * 0.5f);
    }
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    const float accel = p ? p->acceleration : 0.0f;
    // Capped at 1 so that a long frame lands on the wanted velocity instead of overshooting it.
    // Without parameters it is 0 and the velocity stays.
    const float k = std::min(accel * Game_FrameTime, 1.0f);
    c->velocity[0] += (c->desiredVelocity[0] - c->velocity[0]) * k;
    c->velocity[2] += (c->desiredVelocity[2] - c->velocity[2]) * k;
    c->lookMode = 0;

    // Rolls about the axis across its travel by the distance over its radius.
    const float vx = c->velocity[0], vz = c->velocity[2];
    const float forward = std::sqrt(vx * vx + vz * vz);
    if (forward > 0.0f && c->scaledRadius > 0.0f) {
        const int32_t h = Angle_YawOfXZ(vx, vz);
        float m[16];
        std::memcpy(m, c->model, sizeof m);
        // The -h and +h turns cancel out, leaving a roll about the axis at right angles to h.
        // Speed 1, radius 0.5 and a frame of 0.1 s give 0.2 radians, about 2086 units.
        RyMtxPreRotateY(m, -h);
        RyMtxPreRotateX(m, Units(forward * Game_FrameTime / c->scaledRadius * kAngleUnitsPerRadian));
        RyMtxPreRotateY(m, h);
        std::memcpy(c->model, m, sizeof m);
        int32_t x = 0, y = 0, z = 0;
        RyMtxGetEulerAngles(m, &x, &y, &z);
        // Keeps the stored angles in step with the matrix; the casts wrap negative values, so -1
        // becomes 65535.
        c->pitch = uint16_t(x), c->yaw = uint16_t(y), c->roll = uint16_t(z);
    }
    // Which characters break objects by touch is not given: a rolling one breaks nothing.
}
