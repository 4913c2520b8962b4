/*
 * Lets a player-controlled vehicle draw in airborne characters that hold no player slot, and runs
 * the dazed struggle they fall into. The beam update hits those it touches and pulls those in
 * range, refreshing their disorientation on each update. That action runs the struggle, counts its
 * own time and finally hands over to a turn. The point struggled towards lives in the victim's
 * action block, whereas the random turn bits are shared by all struggling characters.
 */
#include "game/characters/TractorBeam.h"

#include "game/levels/EffectSlots.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxPlayer.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>

int32_t gTractorBeamEffect = -1;

namespace {

enum : int16_t { kTurn = 41, kDisorientate = 63 };
constexpr uint32_t kKindPullable = 1u << 2;
constexpr uint32_t kKindVehicle = 1u << 13;
constexpr int32_t kBeamSound = 195;
constexpr int32_t kBeamParticles = 90;


// The struggle's turn bits and the whole second they were drawn in.
uint8_t gWiggleBits = 0;
int32_t gWiggleSecond = -1;
int32_t gWiggleSeed = 1;

// The current area's beam flag.
bool AreaAllows()
{
    return gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & kAreaVehicle);
}

float DistSqr(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// Held back: its held-back bit or its protected state.
bool HeldBack(const CharacterInstance* c) { return (c->stateFlags & kCharNoPush) || c->protectionTimer > 0.0f; }

} // namespace

float TractorBeam_PullStrength(float d2, float r2)
{
    if (r2 <= 0.0f || d2 >= r2)
        return 0.0f;
    // The angle runs from three quarters of a turn at the rim (sine -1, strength 0) to a full turn
    // at the centre (sine 0, strength 1). At half the range d2 / r2 is 0.25, so t is 0.75, the
    // angle 61440 and the strength about 0.62.
    const float t = 1.0f - d2 / r2;
    // 1 - cos(t quarter turns), through the 16-bit sine.
    return Angle_Sin16(uint32_t(int32_t(49152.0f + t * 16384.0f))) + 1.0f;
}

void Character_TractorBeamUpdate(CharacterInstance* c)
{
    if (!c || !AreaAllows() || !Character_IsPlayerControlled(c))
        return;
    if (!(Extras_IsOn("CHEAT_TRACTORBEAM") || c->powerUpTimer > 0.0f))
        return;
    if (!c->entry || !(c->entry->kindFlags & kKindVehicle))
        return;
    const float range = 10.0f * c->scaledRadius;
    const float r2 = range * range;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* b = &gCharacterInstances[i];
        if (b == c || (b->stateFlags & kCharStateMask) != kCharStateMask || !b->entry ||
            !(b->entry->kindFlags & kKindPullable) || HeldBack(b) || b->playerIndex >= 0 || b->onGround)
            continue;
        const float d2 = DistSqr(c->centre, b->centre);
        const float touch = c->scaledRadius + b->scaledRadius;
        // Touching bodies take a hit instead of a pull, so the strength and angles below are never
        // worked out for them.
        if (d2 <= touch * touch) {
            Character_TakeHit(nullptr, b, -1, 0, 0);
            if (RyPadRecord* pad = c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr) {
                GamePad_RumbleStrength(pad, 0.5f);
                GamePad_RumbleSeconds(pad, 0.1f);
            }
            continue;
        }
        if (d2 >= r2)
            continue;
        const float dx = b->centre[0] - c->centre[0], dy = b->centre[1] - c->centre[1], dz = b->centre[2] - c->centre[2];
        const int16_t yaw = int16_t(Angle_YawOfXZ(dx, dz));
        const int16_t pitch = int16_t(int32_t(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * kAngleUnitsPerRadian));
        Effect_EmitAngled(gTractorBeamEffect, c->position, kBeamParticles, yaw, pitch);
        const float s = TractorBeam_PullStrength(d2, r2);
        // The wanted velocity is the offset to the beam's owner plus the owner's own velocity, so
        // a victim also follows a moving vehicle.
        const float goal[3] = {c->centre[0] - b->centre[0] + c->velocity[0], c->centre[1] - b->centre[1] + c->velocity[1],
                               c->centre[2] - b->centre[2] + c->velocity[2]};
        Vec3_LerpFrameScaled(b->velocity, b->velocity, goal, 25.0f * s);
        const float far[3] = {kBeamFarPoint, kBeamFarPoint, kBeamFarPoint};
        Character_Disorientate(b, far, r2);
    }
    // The loop sounds at the first player slot's character, not at c, and plays even when nothing
    // was caught.
    const CharacterInstance* first = PlayerSlots[0];
    Sfx_PlayNamed("env_tractorbeam_lp", first ? first->centre : nullptr);
}

void Character_StruggleWiggle(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    const int32_t second = int32_t(a.timer);
    // New turns are drawn once in each even second, so a draw normally holds for two seconds.
    if (second % 2 == 0 && second != gWiggleSecond) {
        gWiggleSecond = second;
        do {
            gWiggleBits = 0;
            for (int32_t bit = 0; bit < 3; ++bit)
                if (RyRandFloatSeeded(&gWiggleSeed) < 0.5f)
                    gWiggleBits |= uint8_t(1u << bit);
        } while (!(gWiggleBits & 0x5));
    }
    if (gWiggleBits & 1)
        c->lookYaw = uint16_t(Angle_LerpFrameScaled(c->lookYaw, uint16_t(c->lookYaw + 0x4000), 3.0f));
    if (gWiggleBits & 2)
        c->yaw = uint16_t(Angle_LerpFrameScaled(c->yaw, uint16_t(c->yaw + 0x4000), 3.0f));
    if (gWiggleBits & 4)
        c->lookPitch = uint16_t(Angle_LerpFrameScaled(c->lookPitch, uint16_t(c->lookPitch + 0x4000), 3.0f));
    // The action's velocityX, targetY and velocityZ hold a world position here, stored by
    // Character_Disorientate.
    const float dx = a.velocityX - c->centre[0], dz = a.velocityZ - c->centre[2];
    const float dy = a.targetY - c->centre[1];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The pull fades with distance: 75 at the point itself, 37.5 at 6 units, 25 at 12.
    const float f = 75.0f / (d / 6.0f + 1.0f);
    const float r = (dx + 0.01f) / (dz + 0.01f);
    const float pullX = std::min(std::fabs((1.0f - 1.0f / r) * f), 100.0f);
    const float pullZ = std::min(std::fabs(f / r), 100.0f);
    // Both magnitudes are absolute and capped at 100, so the direction comes back from the signs
    // of dx and dz.
    c->desiredVelocity[0] = std::copysign(pullX, dx);
    c->desiredVelocity[1] = 0.0f;
    c->desiredVelocity[2] = std::copysign(pullZ, dz);
}

// With a point this starts or refreshes the action; with null it only advances one already
// running. Each call is one frame's step.
void Character_Disorientate(CharacterInstance* c, const float* point, float rangeSq)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (point) {
        // A refresh keeps the elapsed time. Starting from zero on each beam update would keep the
        // minimum duration from ever being reached.
        const float kept = a.id == kDisorientate ? a.timer : 0.0f;
        Character_SetAction(&a, kDisorientate);
        a.timer = kept;
        a.velocityX = point[0], a.targetY = point[1], a.velocityZ = point[2];
    }
    if (a.id != kDisorientate)
        return;
    Character_StruggleWiggle(c);
    a.timer += Game_FrameTime;
    const float target[3] = {a.velocityX, a.targetY, a.velocityZ};
    // The limit compares squares, so 1.5 is about 1.22 times the range: with a range of 10 the
    // victim must be over 12.2 units from the point, and the minimum time must have passed as
    // well.
    if (DistSqr(c->centre, target) > 1.5f * rangeSq && a.timer > kDisorientateMinimum) {
        Character_SetAction(&a, -1);
        Character_SetAction(&a, kTurn);
        a.animation = c->defaultActions[12]; // the turn slot
        a.timer = a.value = a.remaining = kBeamTurnTime;
        GameSfx_Play(kBeamSound, c->centre, 0);
        Character_RumbleHit(c);
    }
}

