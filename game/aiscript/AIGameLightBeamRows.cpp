// Script rows that work light beams: sweeping a beam about a target and
// turning the hand mirror a character holds.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

using aigame::After;
using aigame::Whole;

namespace {

constexpr uint8_t kRequestLightBeam = 9;
constexpr float kDegreesToAngle = 182.04445f;
constexpr float kAngleToRadians = 6.28318531f / 65536.0f;
// The caught pose: the override pair while the beam rests on a character, and otherwise.
constexpr int16_t kBeamOverrideFrom = 810;
constexpr int16_t kBeamCaught = 236;
constexpr int16_t kBeamFree = 21;

// A player character's record in the beams' list, or null.
LightBeamCharacter* BeamCharacterOf(const CharacterInstance* c) { return LightBeam_CharacterOf(c); }

GizmoManager* BeamManager()
{
    return gCurrentWorld && GizmoLightBeam_TypeId >= 0
               ? GizmoSys_GetManager(GizmoWorld_GizmoSys(gCurrentWorld), GizmoLightBeam_TypeId)
               : nullptr;
}

// The nearest light of the manager that is (or is not) a receiver.
GizmoLightBeam* NearestLight(GizmoManager* m, const float* point, bool receiver)
{
    GizmoLightBeam* best = nullptr;
    float bestD = 0.0f;
    GizmoManager_ForEachOf<GizmoLightBeam>(m, [&](GizmoLightBeam* l) {
        if ((l->Kind() == kLightReceiver) != receiver)
            return;
        const float d = aigame::DistanceSq(l->position, point);
        if (!best || d < bestD) {
            best = l;
            bestD = d;
        }
    });
    return best;
}

uint16_t YawTowards(const float* from, const float* to)
{
    return uint16_t(int32_t(std::atan2(to[0] - from[0], to[2] - from[2]) / kAngleToRadians));
}

void AimBeam(GizmoLightBeam* beam, uint16_t yaw)
{
    const float a = float(yaw) * kAngleToRadians;
    beam->aimDir[0] = std::sin(a);
    beam->aimDir[1] = 0.0f;
    beam->aimDir[2] = std::cos(a);
    beam->segment.SetRetrace(true);
}

// A beam the character holds is turned through the character's own turn, which
// its beam action keeps aiming by every frame; any other beam is aimed itself.
void Aim(LightBeamCharacter* own, GizmoLightBeam* beam, uint16_t yaw)
{
    if (own && own->inLightBeam && own->actionObject == beam)
        Character_SetLightBeamTurn(own, 0, static_cast<int16_t>(static_cast<uint16_t>(yaw - own->baseYaw)));
    else
        AimBeam(beam, yaw);
}

// The sweep's fields: the timer, the half arc, the sweep and track speeds (16-bit
// angle units per second), the sweep offset, the centre yaw and the sweep direction.
float& SweepTimer(AIScriptInstance* i) { return i->scratchValues[0]; }
float& HalfArc(AIScriptInstance* i) { return i->scratchValues[1]; }
float& SweepSpeed(AIScriptInstance* i) { return i->scratchValues[2]; }
float& TrackSpeed(AIScriptInstance* i) { return i->scratchValues[3]; }
float& Sweep(AIScriptInstance* i) { return i->scratchValues[4]; }
float& Centre(AIScriptInstance* i) { return i->scratchValues[5]; }
float& SweepSign(AIScriptInstance* i) { return i->scratchValues[6]; }

} // namespace

// Scratch pointer: the beam.
int32_t AIAct_TurnLightBeam(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    GizmoManager* m = BeamManager();
    if (first) {
        SweepTimer(instance) = 8.0f;
        HalfArc(instance) = SweepSpeed(instance) = TrackSpeed(instance) = Sweep(instance) = 0.0f;
        SweepSign(instance) = 1.0f;
        instance->lightBeamHit = 0.0f;
        if (!m)
            return 1;
        GizmoLightBeam* target = nullptr;
        LightBeamCharacter* own = BeamCharacterOf(c);
        GizmoLightBeam* beam = own ? own->heldMirror : nullptr;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if ((v = AIGame_FindKeyValue(&words[i], 1, "name=")))
                target = static_cast<GizmoLightBeam*>(
                    Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), GizmoLightBeam_TypeId, v)));
            else if (Whole(w, "nearest"))
                target = NearestLight(m, c->position, true);
            else if (Whole(w, "BeamNearest"))
                beam = NearestLight(m, c->position, false);
            else if ((v = After(w, "arcangle")) && *v)
                HalfArc(instance) = AIScript_WordValue(instance, v + 1) * kDegreesToAngle;
            else if ((v = After(w, "trackspeed")) && *v)
                TrackSpeed(instance) = AIScript_WordValue(instance, v + 1) * kDegreesToAngle;
            else if ((v = AIGame_FindKeyValue(&words[i], 1, "speed=")))
                SweepSpeed(instance) = AIScript_WordValue(instance, v) * kDegreesToAngle;
        }
        if (!target || !beam)
            return 1;
        instance->scratchPointer = beam;
        Centre(instance) = float(YawTowards(beam->position, target->position));
        if (own)
            Character_StartLightBeamAction(gCurrentWorld, own, beam);
        Aim(own, beam, uint16_t(int32_t(Centre(instance))));
        return 0;
    }
    auto* beam = static_cast<GizmoLightBeam*>(instance->scratchPointer);
    if (!beam)
        return 1;
    const float dt = AIGame_FrameTime();
    // Back and forth within the arc.
    Sweep(instance) += SweepSign(instance) * SweepSpeed(instance) * dt;
    if (Sweep(instance) > HalfArc(instance)) {
        Sweep(instance) = HalfArc(instance);
        SweepSign(instance) = -1.0f;
    } else if (Sweep(instance) < -HalfArc(instance)) {
        Sweep(instance) = -HalfArc(instance);
        SweepSign(instance) = 1.0f;
    }
    if (LightBeam_FollowHitChain(&beam->segment)) {
        c->ai.animRequests[0] = kBeamOverrideFrom;
        c->ai.animRequests[1] = kBeamCaught;
        instance->lightBeamHit += dt;
    } else {
        c->ai.animRequests[0] = kBeamOverrideFrom;
        c->ai.animRequests[1] = kBeamFree;
        instance->lightBeamHit = 0.0f;
    }
    SweepTimer(instance) -= dt;
    const CharacterInstance* tracked = PlayerSlots[0];
    if (SweepTimer(instance) <= 0.0f && tracked) {
        // Re-aimed at the player, at most the track speed's turn for the time, within the arc.
        const int32_t toPlayer = int16_t(uint16_t(YawTowards(beam->position, tracked->position) -
                                                  uint16_t(int32_t(Centre(instance)))));
        const float limit = TrackSpeed(instance) > 0.0f ? TrackSpeed(instance) * 10.0f : 32768.0f;
        float turn = float(toPlayer);
        turn = turn > limit ? limit : (turn < -limit ? -limit : turn);
        turn = turn > HalfArc(instance) ? HalfArc(instance) : (turn < -HalfArc(instance) ? -HalfArc(instance) : turn);
        Sweep(instance) = turn;
        SweepTimer(instance) = 10.0f;
    }
    Aim(BeamCharacterOf(c), beam, uint16_t(int32_t(Centre(instance) + Sweep(instance))));
    return 0;
}

// Scratch: the turn direction (byte 0: 1 left) and the angle (the scratch word, signed).
int32_t AIAct_UseLightBeam(RY_AIACT_ARGS)
{
    constexpr int16_t kStep = 100, kLimit = 30000;
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    if (first) {
        instance->scratchBytes[0] = 0;
        instance->scratchWord = 0;
        for (int32_t i = 0; words && i < count; ++i)
            if (Whole(words[i], "left"))
                instance->scratchBytes[0] = 1;
    }
    Character_SetSpecialRequest(c, nullptr, kRequestLightBeam, 2, 0.0f);
    LightBeamCharacter* own = BeamCharacterOf(c);
    GizmoLightBeam* held = own && own->holdsMirror ? own->heldMirror : nullptr;
    if (!held || held->segment.State() == kLightOff) {
        if (own)
            own->actionAnim = gLightBeamIds.animPose;
        return 0;
    }
    int32_t angle = int16_t(instance->scratchWord);
    if (instance->scratchBytes[0]) {
        angle -= kStep;
        if (angle <= -kLimit)
            instance->scratchBytes[0] = 0; // back to the right
    } else {
        angle += kStep;
        if (angle >= kLimit)
            instance->scratchBytes[0] = 1;
    }
    instance->scratchWord = uint16_t(int16_t(angle));
    const float a = float(angle) * kAngleToRadians;
    const float direction[3] = {std::sin(a), 0.0f, std::cos(a)};
    Character_AimLightBeam(own, direction);
    return 0;
}
