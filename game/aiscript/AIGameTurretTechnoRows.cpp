// Script rows on turrets and techno mechanisms: whether a turret stands,
// manning a turret, sending a character to work a techno, marking a techno
// complete and pointing it at another target.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameGizmoUse.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterTechno.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/gizmos/GizmoGround.h"

#include <cstring>

namespace {

// Finds turrets and technos by name or by operator and changes them, or sends a character to them,
// on behalf of script rows. UseTechno is the one row that runs over many calls: its first call
// stores the techno and a stand point in the script instance, and later calls walk there, ask for
// the techno action and end once it has begun. The other actions do their work in a single call.
// An action returns 1 when it is finished and 0 to be called again.
constexpr uint8_t kRequestTechno = 2;
constexpr float kNoGround = 2000000.0f;

template <class T>
T* Named(int32_t type, const char* name)
{
    if (type < 0 || !name)
        return nullptr;
    // The cast gives null both for an unknown name and for a gizmo of another class, so callers
    // need just one null test.
    return dynamic_cast<T*>(Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), type, name)));
}

// The techno a character operates, or null.
GizmoTechno* OperatedBy(const CharacterInstance* c)
{
    GizmoTechno* found = nullptr;
    GizmoManager* m = gGizmoTechnoType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(gCurrentWorld), gGizmoTechnoType)
                                            : nullptr;
    GizmoManager_ForEachOf<GizmoTechno>(m, [&](GizmoTechno* t) {
        // Without the test on c, a null character would match a techno that nobody operates. The
        // first match is kept although the walk goes on.
        if (c && t->operatorCharacter == c && !found)
            found = t;
    });
    return found;
}

bool Complete(const GizmoTechno* t) { return (t->stateWord & kTechnoTargetFlag) != 0; }

bool Usable(const GizmoTechno* t)
{
    // Both flags have to be set, and a completed techno can no longer be worked.
    return (t->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive) && !Complete(t);
}

// Whether the character may work the techno: types that need an ability ask the character side.
bool CanUse(CharacterInstance* c, GizmoTechno* t)
{
    TechnoUser u;
    u.character = c;
    u.hasAbility = Character_HasTechnoAbility(c);
    return GizmoTechno_CanCharacterUse(&u, t);
}

// The stand point fills the first three scratch values and the press timer uses index 4, so the
// two must not be moved onto each other while UseTechno runs.
float* Stand(AIScriptInstance* i) { return i->scratchValues; }
float& PressTimer(AIScriptInstance* i) { return i->scratchValues[4]; }

} // namespace

// The game's techno radius: how near the stand point a character starts working a techno.
float gAIGameTechnoRadius = 0.1f;

float AICond_TurretAlive(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature;
    // A setup handle saves the search by name; the cast below still turns away anything that is
    // not a turret.
    GizmoHandle h = setup ? reinterpret_cast<GizmoHandle>(setup) : AIGame_FindGizmoOfType(gGizTurretType, word);
    auto* t = dynamic_cast<GizmoTurret*>(Gizmo_AsBase(h));
    return t && !(t->state & (kTurretDestroyedKept | kTurretWrecked)) ? 1.0f : 0.0f;
}

int32_t AIAct_LinkTurretToController(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    auto* t = Named<GizmoTurret>(gGizTurretType, AIGame_FindKeyValue(words, count, "turret="));
    const char* name = AIGame_FindKeyValue(words, count, "controller=");
    auto* c = name ? reinterpret_cast<CharacterInstance*>(AIGame_SetupCharacterByName(system, name)) : nullptr;
    // No "controller=" word, or a name nobody has, passes null and so unlinks the turret.
    GizmoTurret_SetController(t, c);
    return 1;
}

int32_t AIAct_UseTechno(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        PressTimer(instance) = 0.0f;
        auto* t = Named<GizmoTechno>(gGizmoTechnoType, AIGame_FindKeyValue(words, count, "name="));
        // Stored even when null, so that a later call cannot pick up a pointer left by another
        // row.
        instance->scratchPointer = t;
        if (!t || !Usable(t))
            return 1;
        std::memcpy(Stand(instance), t->position, sizeof t->position);
        float normal[3] = {0.0f, 1.0f, 0.0f};
        const float ground =
            Gizmo_GroundBelow(t->position, 0.2f, normal);
        // With no ground below, the stand point keeps the techno's own height.
        if (ground != kNoGround)
            Stand(instance)[1] = ground;
    }
    auto* t = static_cast<GizmoTechno*>(instance->scratchPointer);
    // Tested again on each call, because the techno may be completed or switched off during the
    // walk; the row then ends.
    if (!t || !Usable(t))
        return 1;
    // The action alone is not enough: the character might be working a different techno.
    if (AIGame_InAction(c, gTechnoUser.technoAction) && c->actionGizmo == Gizmo_Handle(t))
        return 1;
    AIGame_MoveTo(creature, Stand(instance), 1, 0.0f, 0.0f);
    // Height is left out of the distance. With the radius at 0.1, an offset of 0.05 gives 0.0025,
    // below 0.01, and the request is made.
    const float dx = creature->position[0] - Stand(instance)[0], dz = creature->position[2] - Stand(instance)[2];
    if (CanUse(c, t) && dx * dx + dz * dz < gAIGameTechnoRadius * gAIGameTechnoRadius) {
        instance->lookAt = t->position;
        Character_SetSpecialRequest(c, nullptr, kRequestTechno, 1, 0.0f);
    } else {
        // Also reached at the stand point itself when CanUse refuses the character.
        AIGame_AbilityPresses(c, &PressTimer(instance));
    }
    return 0;
}

int32_t AIAct_SetTechnoComplete(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)first;
    GizmoTechno* t = nullptr;
    // The key is searched without its "=", so for "techno=lock" v points at "=lock" and v + 1 at
    // the name. The test on *v keeps a bare "techno" from being read past its end.
    if (const char* v = AIGame_FindKeyValue(words, count, "techno"); v && *v)
        t = Named<GizmoTechno>(gGizmoTechnoType, v + 1);
    else if (const char* n = AIGame_FindKeyValue(words, count, "controlling"); n && *n)
        t = OperatedBy(reinterpret_cast<CharacterInstance*>(AIGame_SetupCharacterByName(system, n + 1)));
    else
        t = OperatedBy(AIGame_CreatureCharacter(creature));
    if (!t)
        return 1;
    bool off = false;
    for (int32_t i = 0; words && i < count; ++i)
        off = off || aigame::Whole(words[i], "FALSE");
    // The same bit that Usable tests: setting it makes a running UseTechno on this techno end at
    // its next call, and FALSE opens the techno again.
    t->stateWord = off ? t->stateWord & ~kTechnoTargetFlag : t->stateWord | kTechnoTargetFlag;
    return 1;
}

int32_t AIAct_ChangeTechnoTgt(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    // A result of 0 makes the script try again, so the row waits until both the words and the
    // techno are there.
    if (!AIGame_TechnoRetargetWords(words, count))
        return 0;
    auto* t = Named<GizmoTechno>(gGizmoTechnoType, AIGame_FindKeyValue(words, count, "techno="));
    if (!t)
        return 0;
    AIGame_RetargetTechno(t, words, count);
    return 1;
}
