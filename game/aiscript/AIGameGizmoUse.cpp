// Script rows that send the caller's character to a level gizmo and use it:
// levers and dynamic grapples.

#include "game/aiscript/AIGameGizmoUse.h"

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GamePads.h"
#include "gameapi/ai/AIScriptMoves.h"

#include <cstring>

float gAIGameInteractionRadius = 0.1f;

namespace {

constexpr uint32_t kSpecialButton = 0x20;
constexpr uint32_t kCanPullLevers = 0x80000000u; // behaviour flags word 2
constexpr uint8_t kRequestSwitch = 10;

// The line's fields: the lever, the stand point, the radius and the press timer.
float* Stand(AIScriptInstance* i) { return i->scratchValues; }
float& Radius(AIScriptInstance* i) { return i->scratchValues[3]; }
float& PressTimer(AIScriptInstance* i) { return i->scratchValues[4]; }

float FlatDistanceSq(const float* a, const float* b)
{
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}

} // namespace

int32_t AIAct_PullLever(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        GizSwitch* lever = nullptr;
        bool instant = false;
        Radius(instance) = gAIGameInteractionRadius;
        PressTimer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* v = nullptr;
            if ((v = AIGame_FindKeyValue(&words[i], 1, "lever=")))
                lever = dynamic_cast<GizSwitch*>(
                    Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), gGizSwitchType, v)));
            else if (aigame::Whole(words[i], "instant"))
                instant = true;
            else if ((v = AIGame_FindKeyValue(&words[i], 1, "radius=")))
                Radius(instance) = AIScript_WordValue(instance, v);
        }
        instance->scratchPointer = lever;
        // A lever already down has nothing left to pull.
        if (!lever || (lever->switchFlags & kSwitchDown))
            return 1;
        std::memcpy(Stand(instance), lever->usePoint, sizeof lever->usePoint);
        float normal[3] = {0.0f, 1.0f, 0.0f};
        const float ground = gGizSwitch.groundHeight ? gGizSwitch.groundHeight(lever->usePoint, 0.2f, normal)
                                                     : kSwitchNoGround;
        if (ground != kSwitchNoGround)
            Stand(instance)[1] = ground;
        if (instant) {
            GizSwitch_PullHit(lever);
            return 1;
        }
    }
    auto* lever = static_cast<GizSwitch*>(instance->scratchPointer);
    if (!lever)
        return 1;
    if (AIGame_InAction(c, gSwitchUser.switchAction) && c->actionGizmo == Gizmo_Handle(lever))
        return 1;
    if (gAIGameMotion.moveTo)
        gAIGameMotion.moveTo(creature, Stand(instance), 1, 0.0f, 0.0f);
    if (!(c->behaviourFlags[1] & kCanPullLevers)) {
        AIGame_AbilityPresses(c, &PressTimer(instance));
        return 0;
    }
    const float r = Radius(instance);
    if (FlatDistanceSq(creature->position, Stand(instance)) < r * r && !(lever->switchFlags & kSwitchHeld)) {
        instance->lookAt = lever->position;
        AIGame_HoldButtons(c, kSpecialButton);
        Character_SetSpecialRequest(c, nullptr, kRequestSwitch, 2, 0.0f);
    }
    return 0;
}

// Scratch: the follow flags (byte 0) and the climb mode (byte 1: 1 up, 2 down).
int32_t AIAct_AttachToDynamicGrapple(RY_AIACT_ARGS)
{
    constexpr uint8_t kRequestGrapple = 1;
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        instance->scratchBytes[0] = 0;
        instance->scratchBytes[1] = 0;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (AIGame_ApplySpeedWord(creature, w))
                continue;
            if (aigame::Whole(w, "ignore_radius"))
                instance->scratchBytes[0] |= uint8_t(kAIFollowIgnoreRadius);
            else if (aigame::Whole(w, "up"))
                instance->scratchBytes[1] = 1;
            else if (aigame::Whole(w, "down"))
                instance->scratchBytes[1] = 2;
        }
    }
    const uint8_t mode = instance->scratchBytes[1];
    GizmoGrapple* g = DynamicGrapple_FindNearest(gCurrentWorld, c->centre, 1);
    const bool onIt = AIGame_InAction(c, gFixedActions.grapple) || AIGame_InAction(c, gFixedActions.grappleCatch);
    if (!g || DynamicGrapple_InUse(g) || (onIt && !mode))
        return 1;
    AICharacter_Follow(creature, g->hookPoint, nullptr, instance->scratchBytes[0], 0.1f);
    if (FlatDistanceSq(c->centre, g->hookPoint) < 1.0f) {
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, 0, 1.0f);
        if (c->typeBlock.control)
            c->typeBlock.control->requested |= gPadMasks[3];
    }
    c->grappleDirection = mode;
    return 0;
}
