// Conditions on level gizmos: obstacle, special and blow-up outputs, any
// gizmo's outputs by name, the gizmo a character's action uses and the one it
// found nearby, and the items it holds.

#include "game/aiscript/AIGameConditions.h"

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <initializer_list>

namespace {

// Answers script questions in two steps. A setup function turns the row's word into a gizmo handle
// or item type, carried as an integer where zero means none was found, and the condition later
// receives that integer as setup. Output conditions query the handle directly; action conditions
// compare it, or the word itself, with the gizmo a character is using. Name lookups meet in
// FindGizmo, which reads the current level's gizmo system. Yes-or-no results pass through
// AIGame_Truth or are given as 0 and 1, while outputs and ranges return plain numbers.
#define GZ_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

constexpr int32_t kActGrapple = 68;
constexpr int32_t kActGrappleCatch = 99;
constexpr int32_t kActTechno = 77;
constexpr int32_t kActGizSwitch = 126;

GizmoSys* LevelGizmos()
{
    WorldInfo* level = GizmoWorld_CurrentLevel();
    return GizmoWorld_GizmoSys(level);
}

// A name holding a dot is a child inside the complex gizmo named before it.
GizmoHandle FindGizmo(int32_t type, const char* name)
{
    GizmoSys* gizmos = LevelGizmos();
    // Without a gizmo system or a word there is nothing to search, and the null handle becomes a
    // setup of zero.
    if (!gizmos || !name)
        return nullptr;
    char parent[kAIGameWordMax + 1];
    // The copy is cut to kAIGameWordMax characters, and the buffer has one more for the
    // terminator. A copy is needed because the split below overwrites the dot.
    size_t n = strnlen(name, kAIGameWordMax);
    std::memcpy(parent, name, n);
    parent[n] = '\0';
    if (char* dot = std::strchr(parent, '.')) {
        *dot = '\0';
        // The split is at the first dot, so "a.b.c" looks for child "b.c" inside "a". The type
        // plays no part on this path, so a dotted name can yield a gizmo of another type.
        return ComplexGizmo_FindChild(gizmos, parent, dot + 1);
    }
    if (type >= 0)
        return GizmoSys_FindGizmo(gizmos, type, parent);
    // A negative type searches the types in index order, so if two types hold the same name, the
    // lower index wins.
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t)
        if (GizmoHandle g = GizmoSys_FindGizmo(gizmos, t, parent))
            return g;
    return nullptr;
}

GizmoHandle Setup(uintptr_t setup) { return reinterpret_cast<GizmoHandle>(setup); }

// At the start means output 1 is zero, and at the end means output 0 is not. They are separate
// outputs, so both can hold at once, or neither. A zero setup fails both tests, so a missing gizmo
// is not reported as being at its start.
float AtStart(uintptr_t setup) { return AIGame_Truth(setup && Gizmo_GetOutput(Setup(setup), 1, 1) == 0); }
float AtEnd(uintptr_t setup) { return AIGame_Truth(setup && Gizmo_GetOutput(Setup(setup), 0, 1) != 0); }

bool UsesNamed(const CharacterInstance* c, int32_t action, const char* word)
{
    // The action id alone is not enough: until the character has an action gizmo, the answer is
    // false even for an empty word.
    if (!AIGame_InAction(c, action) || !c->actionGizmo)
        return false;
    if (!word || !word[0])
        return true;
    const char* name = Gizmo_GetName(c->actionGizmo);
    // The comparison ignores case, so the word "LEVER" matches a gizmo named "lever".
    return name && RyStrICmp(name, word) == 0;
}

bool OnLedge(const CharacterInstance* c, uintptr_t setup)
{
    // A zero setup accepts whatever gizmo the ledge action is using; otherwise the handles must be
    // the same.
    return AIGame_IsAlive(c) && AIGame_InAction(c, gAIGameWorld.ledgeAction) && c->actionGizmo &&
           (!setup || Setup(setup) == c->actionGizmo);
}

} // namespace

uintptr_t AIGame_SetupObstacle(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(FindGizmo(GizmoObstacle_TypeId, word));
}
uintptr_t AIGame_SetupSpecial(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(FindGizmo(gGizmoSpecialType, word));
}
uintptr_t AIGame_SetupBlowUp(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(FindGizmo(gBlowUpTypeId, word));
}
uintptr_t AIGame_SetupMagic(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(FindGizmo(GizmoMagic_TypeId, word));
}
uintptr_t AIGame_SetupAnyGizmo(AISystem*, const char* word) { return reinterpret_cast<uintptr_t>(FindGizmo(-1, word)); }
// A negative type gives null here, because FindGizmo would take it as a request to search all
// types.
GizmoHandle AIGame_FindGizmoOfType(int32_t type, const char* name) { return type < 0 ? nullptr : FindGizmo(type, name); }

float AICond_ObstacleAtStart(RY_AICOND_ARGS) { GZ_ARGS; return AtStart(setup); }
float AICond_ObstacleAtEnd(RY_AICOND_ARGS) { GZ_ARGS; return AtEnd(setup); }
float AICond_SpecialAtStart(RY_AICOND_ARGS) { GZ_ARGS; return AtStart(setup); }
float AICond_SpecialAtEnd(RY_AICOND_ARGS) { GZ_ARGS; return AtEnd(setup); }
float AICond_BlowupBlownup(RY_AICOND_ARGS) { GZ_ARGS; return AtEnd(setup); }

// Generates one condition per output number. The output is converted to float as it is, not
// reduced to 0 or 1, and an unresolved gizmo reads as 0.
#define GIZMO_OUTPUT(n)                                                                                                \
    float AICond_GizmoOutput##n(RY_AICOND_ARGS)                                                                        \
    {                                                                                                                  \
        GZ_ARGS;                                                                                                       \
        return setup ? float(Gizmo_GetOutput(Setup(setup), n, 1)) : 0.0f;                                             \
    }
GIZMO_OUTPUT(0)
GIZMO_OUTPUT(1)
GIZMO_OUTPUT(2)
GIZMO_OUTPUT(3)
GIZMO_OUTPUT(4)

float AICond_EitherPlayerPushingSpinner(RY_AICOND_ARGS)
{
    GZ_ARGS;
    // No spinner is ever named by the row's setup.
    return 0.0f;
}
float AICond_OnGrapple(RY_AICOND_ARGS)
{
    GZ_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !(AIGame_InAction(c, kActGrapple) || AIGame_InAction(c, kActGrappleCatch)) || !c->actionGizmo)
        return 0.0f;
    // A setup of zero accepts the gizmo in use, whichever it is; a resolved one must be that same
    // gizmo.
    return AIGame_Truth(!setup || Setup(setup) == c->actionGizmo);
}
float AICond_EitherPlayerPullingLever(RY_AICOND_ARGS)
{
    GZ_ARGS;
    // The word is compared with the gizmo's name on each evaluation, so the setup value is not
    // used.
    return AIGame_Truth(UsesNamed(AIGame_Player1(), kActGizSwitch, word) ||
                        UsesNamed(AIGame_Player2(), kActGizSwitch, word));
}
float AICond_EitherPlayerUsingTechno(RY_AICOND_ARGS)
{
    GZ_ARGS;
    return AIGame_Truth(UsesNamed(AIGame_Player1(), kActTechno, word) || UsesNamed(AIGame_Player2(), kActTechno, word));
}
float AICond_CharacterOnLedge(RY_AICOND_ARGS) { GZ_ARGS; return AIGame_Truth(OnLedge(AIGame_CreatureCharacter(creature), setup)); }
float AICond_EitherPlayerOnLedge(RY_AICOND_ARGS)
{
    GZ_ARGS;
    // The calling creature must have a character, although only the player slots are examined
    // afterwards.
    if (!AIGame_CreatureCharacter(creature))
        return 0.0f;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (OnLedge(AIGame_Slot(i), setup))
            return 1.0f;
    return 0.0f;
}
float AICond_HasValidMyGizmo(RY_AICOND_ARGS)
{
    GZ_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // Reads myGizmo from the owner link, whereas the range conditions read the character's own
    // myGizmo, so one can be set while the other is empty.
    return AIGame_Truth(c && c->ownerLink && c->ownerLink->myGizmo);
}
float AICond_MyGizmoIsObstacle(RY_AICOND_ARGS)
{
    GZ_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const GizmoHead* g = c && c->ownerLink ? c->ownerLink->myGizmo : nullptr;
    return AIGame_Truth(g && GizmoObstacle_TypeId >= 0 && g->typeIndex == GizmoObstacle_TypeId);
}
float AICond_MyGizmoRange(RY_AICOND_ARGS)
{
    GZ_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const float* at = c && c->myGizmo ? Gizmo_GetPositionPtr(c->myGizmo) : nullptr;
    // With no gizmo or no position the result is the large kAIGameNoDistance, so a "closer than"
    // test fails instead of seeing a distance of 0.
    return at ? AIGame_Distance(creature->position, at) : kAIGameNoDistance;
}
float AICond_MyGizmoRangeXZ(RY_AICOND_ARGS)
{
    GZ_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const float* at = c && c->myGizmo ? Gizmo_GetPositionPtr(c->myGizmo) : nullptr;
    return at ? AIGame_DistanceXZ(creature->position, at) : kAIGameNoDistance;
}
float AICond_HitByMyLightBeam(RY_AICOND_ARGS) { GZ_ARGS; return instance ? instance->lightBeamHit : 0.0f; }
float AICond_HasCurrentPlayerItem(RY_AICOND_ARGS)
{
    GZ_ARGS;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return AIGame_Truth(c && Character_GetHeldItem(c));
}

float AICond_ObstacleDone(RY_AICOND_ARGS)
{
    GZ_ARGS;
    // If setup resolved nothing, the name is looked up again now, so an obstacle created after
    // setup can still be found.
    GizmoHandle h = setup ? Setup(setup) : FindGizmo(GizmoObstacle_TypeId, word);
    GizmoBase* g = Gizmo_AsBase(h);
    // The type must be checked before the downcast, because a dotted name can resolve to a gizmo
    // that is not an obstacle.
    if (!g || GizmoObstacle_TypeId < 0 || h->typeIndex != GizmoObstacle_TypeId)
        return 0.0f;
    return AIGame_Truth(static_cast<GizmoObstacle*>(g)->stateFlags & 2u);
}

float AICond_GizmoVisibility(RY_AICOND_ARGS)
{
    GZ_ARGS;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    return AIGame_Truth(setup && Gizmo_IsVisible(level, Setup(setup)));
}

namespace {

// An entry of the character's item-slot list of the kind (any but "away"
// when kind is -1) holding an item of the type (any when type is null).
bool HasItem(const CharacterInstance* c, int32_t kind, const ItemType* type)
{
    if (!c)
        return false;
    for (const ItemSlot* s = c->typeBlock.items.itemList.first; s; s = s->next) {
        // With kind -1 a slot in any state but kSlotAway counts; with kSlotHeld the state must be
        // exactly that.
        bool kindMatches = kind < 0 ? s->state != kSlotAway : s->state == kind;
        // Without a type the slot's state alone decides, even if its item pointer is null; with
        // one, the slot must hold an item of that type.
        if (kindMatches && (!type || (s->item && s->item->type == type)))
            return true;
    }
    return false;
}

} // namespace

uintptr_t AIGame_SetupItemType(AISystem*, const char* word)
{
    WorldInfo* level = GizmoWorld_CurrentLevel();
    // Zero stands both for an empty word and for an unknown name. The carrying and holding
    // conditions tell them apart by looking at the word again.
    return word && word[0] ? reinterpret_cast<uintptr_t>(ItemType_FindByName(level, word)) : 0;
}

float AICond_IsCarryingPlayerItem(RY_AICOND_ARGS)
{
    GZ_ARGS;
    if (word && word[0] && !setup)
        return 0.0f; // a type that does not exist is carried by nobody
    // An empty word leaves setup at zero, which HasItem reads as an item of whatever type.
    return AIGame_Truth(HasItem(AIGame_CreatureCharacter(creature), -1, reinterpret_cast<const ItemType*>(setup)));
}
float AICond_IsHoldingPlayerItem(RY_AICOND_ARGS)
{
    GZ_ARGS;
    if (word && word[0] && !setup)
        return 0.0f;
    return AIGame_Truth(
        HasItem(AIGame_CreatureCharacter(creature), kSlotHeld, reinterpret_cast<const ItemType*>(setup)));
}
float AICond_EitherPlayerIsCarryingItem(RY_AICOND_ARGS)
{
    GZ_ARGS;
    // Unlike the two conditions above, this one has no "whatever item" form: without a resolved
    // type the answer is 0.
    if (!setup)
        return 0.0f;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (AIGame_InUseAlive(AIGame_Slot(i)) && HasItem(AIGame_Slot(i), -1, reinterpret_cast<const ItemType*>(setup)))
            return 1.0f;
    return 0.0f;
}
