// The script row that shoots at a gizmo: aim at it, count a fire timer down
// and press the fire button when it runs out.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using aigame::After;
using aigame::Holds;

// The game-wide defaults of the engage rows.
float gAIGameEngageGoalRange = 1.5f;
float gAIGameEngageFireInterval = 1.5f;

namespace {

// Behaviour flags word 1: aim, aim at the point, engage, predictive aim.
constexpr uint32_t kAim = 1u << 12;
constexpr uint32_t kAimAtPoint = 1u << 22;
constexpr uint32_t kEngage = 1u << 23;
constexpr uint32_t kAimPredictive = 1u << 24;
// Behaviour flags word 6: aims at a gizmo.
constexpr uint32_t kAimAtGizmo = 1u << 27;

constexpr uint16_t kPredictive = 0x1;
constexpr uint16_t kReturnAfterShot = 0x2;
constexpr uint16_t kTorpedo = 0x4;

// The working fields: the fire interval and the timer, the flags in the scratch word.
float& Interval(AIScriptInstance* i) { return i->scratchValues[0]; }
float& Timer(AIScriptInstance* i) { return i->scratchValues[1]; }

// The action button is the fire button of the shooting characters.
void PressFire(CharacterInstance* c)
{
    if (c->typeBlock.control)
        c->typeBlock.control->requested |= gPadMasks[3];
}

// "fireinterval" (after its key and one separator), "predictive", "ReturnAfterShot", "torpedo".
uint16_t ReadWords(AIScriptInstance* instance, char** words, int32_t count)
{
    uint16_t flags = 0;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (const char* v = After(w, "fireinterval"))
            Interval(instance) = *v ? AIScript_WordValue(instance, v + 1) : Interval(instance);
        else if (Holds(w, "predictive"))
            flags |= kPredictive;
        else if (Holds(w, "ReturnAfterShot"))
            flags |= kReturnAfterShot;
        else if (Holds(w, "torpedo"))
            flags |= kTorpedo;
    }
    return flags;
}

void Start(AIScriptInstance* instance, AICreature* creature)
{
    if (creature)
        creature->goalRadius = gAIGameEngageGoalRange;
    Interval(instance) = gAIGameEngageFireInterval;
}

// The first sight of the target: engage, and a random first shot.
void Engage(AIScriptInstance* instance, CharacterInstance* c)
{
    c->behaviourFlags[0] |= kEngage;
    c->shootTimer = RyRandFloat() * Interval(instance);
}

// One frame of aiming at the point; true on the frame the shot is fired.
bool AimAndFire(AIScriptInstance* instance, CharacterInstance* c, const float* at)
{
    std::memcpy(instance->smoothed, at, sizeof(float) * 3);
    instance->lookAt = instance->smoothed;
    std::memcpy(c->aimPoint, at, sizeof c->aimPoint);
    c->behaviourFlags[0] |= kAim | kAimAtPoint;
    Timer(instance) -= AIGame_FrameTime();
    if (Timer(instance) > 0.0f)
        return false;
    AIGame_WriteBit(&c->behaviourFlags[0], kAimPredictive, (instance->scratchWord & kPredictive) ? 1 : 0);
    Timer(instance) = Interval(instance) * (0.5f + RyRandFloat());
    PressFire(c);
    return true;
}

} // namespace

// Scratch: the gizmo.
int32_t AIAct_EngageGizObstacle(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    if (first) {
        Start(instance, creature);
        instance->scratchWord = ReadWords(instance, words, count);
        Timer(instance) = Interval(instance) * RyRandFloat();
        const char* name = AIGame_FindKeyValue(words, count, "name=");
        GizmoHandle g = name && gCurrentWorld ? GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, name)
                                              : nullptr;
        const GizmoBase* b = Gizmo_AsBase(g);
        if (b && !(b->flags & kGizmoActive))
            g = nullptr;
        instance->scratchPointer = g;
        if (g)
            Engage(instance, c);
    }
    auto* g = static_cast<GizmoHandle>(instance->scratchPointer);
    const float* at = g ? Gizmo_GetPositionPtr(g) : nullptr;
    if (!at)
        return 0; // never finishes without its gizmo
    c->behaviourFlags[5] |= kAimAtGizmo;
    if (!AimAndFire(instance, c, at))
        return 0;
    if (instance->scratchWord & kTorpedo) {
        c->targetRecord.object = g;
        std::memcpy(c->targetRecord.position, at, sizeof c->targetRecord.position);
    }
    return (instance->scratchWord & kReturnAfterShot) ? 1 : 0;
}
