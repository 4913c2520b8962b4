// Conditions on the level's mechanisms: an obstacle's playing set, active
// frames, locks and opener, the obstacle a character stands near, magic
// platforms, locomote constructions in use, proximity triggers, levers,
// dynamic grapples, picked-up items, the level flow's boxes and the door a
// character heads into.

#include "game/aiscript/AIGameConditions.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/locomote/LocomoteCharacter.h"

#include <cmath>
#include <initializer_list>

namespace {

#define MC_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

constexpr int32_t kActGrapple = 68;
constexpr int32_t kActGrappleCatch = 99;

WorldInfo* Level() { return GizmoWorld_CurrentLevel(); }

// The setup's gizmo when it is of the type; null otherwise.
template <class T>
T* Of(uintptr_t setup, int32_t type)
{
    GizmoHandle h = reinterpret_cast<GizmoHandle>(setup);
    if (!h || type < 0 || h->typeIndex != type)
        return nullptr;
    return static_cast<T*>(Gizmo_AsBase(h));
}

GizmoObstacle* Obstacle(uintptr_t setup) { return Of<GizmoObstacle>(setup, GizmoObstacle_TypeId); }

bool OpenedBy(uintptr_t setup, std::initializer_list<const CharacterInstance*> players)
{
    const GizmoObstacle* o = Obstacle(setup);
    if (!o || !o->opener)
        return false;
    for (const CharacterInstance* p : players)
        if (p && o->opener == p)
            return true;
    return false;
}

// Standing on one of the platform's objects: on the ground or an object with
// an id, and not below that object's top.
bool OnPlatform(const CharacterInstance* c, uintptr_t setup)
{
    const GizmoMagic* g = Of<GizmoMagic>(setup, GizmoMagic_TypeId);
    if (!c || !g || !c->onGround || c->groundObjectId == -1 || !g->animSet)
        return false;
    const int32_t n = GizmoMagic_SetObjectCount(g->animSet);
    for (int32_t i = 0; i < n; ++i) {
        // The ground id is the 32-bit word of the body stood on, as every stand test names it.
        const intptr_t body = GizmoMagic_EngineObject(g->animSet, i);
        if (body == -1 || Gizmo_BodyWord(reinterpret_cast<const Entity*>(body)) != c->groundObjectId)
            continue;
        float lo[3], hi[3];
        if (GizmoMagic_ObjectBox(g->animSet, i, lo, hi) && c->position[1] >= hi[1])
            return true;
    }
    return false;
}

// The locomote side's view of the character: its action and the piece it carries.
bool UsesLocomote(const CharacterInstance* c, uintptr_t setup)
{
    GizmoLocomote* g = Of<GizmoLocomote>(setup, gGizmoLocomoteType);
    auto* manager = g ? dynamic_cast<GizmoLocomoteManager*>(g->manager) : nullptr;
    if (!c || !manager)
        return false;
    LocomoteCaster view;
    view.character = const_cast<CharacterInstance*>(c);
    view.actionId = c->typeBlock.action.id;
    view.carried = static_cast<LocomotePiece*>(c->typeBlock.action.object);
    return Character_IsUsingLocomote(manager, &view, g) != 0;
}

// Item kinds by their type's abilities: bits 25-27 mark the super-carry and
// other special kinds, bit 25 alone the super-carry ones.
constexpr uint64_t kSpecialItemKinds = 7ull << 25;

// Whether an item of the level's item manager that passes the filter lies in the area's box.
template <class Filter>
bool ItemInArea(AISystem* system, const AIScriptInstance* instance, uintptr_t setup, Filter&& filter)
{
    const AIConvexArea* area = reinterpret_cast<const AIConvexArea*>(setup);
    WorldInfo* level = Level();
    GizmoSys* gizmos = GizmoWorld_GizmoSys(level);
    GizmoManager* items = gizmos && gGizItemType >= 0 ? GizmoSys_GetManager(gizmos, gGizItemType) : nullptr;
    (void)system, (void)instance;
    if (!area || !items)
        return false;
    for (GizmoBase* g = items->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        const GizItem* item = static_cast<const GizItem*>(g);
        if ((item->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive) && item->type &&
            filter(*item) && AIGame_InAreaBox(area, item->position))
            return true;
    }
    return false;
}

} // namespace

uintptr_t AIGame_SetupLever(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(AIGame_FindGizmoOfType(gGizSwitchType, word));
}
uintptr_t AIGame_SetupItem(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(AIGame_FindGizmoOfType(gGizItemType, word));
}
uintptr_t AIGame_SetupFlowBox(AISystem*, const char* word)
{
    WorldInfo* level = Level();
    GIZFLOW* flow = level ? GizmoWorld_LevelFlow(level) : nullptr;
    return reinterpret_cast<uintptr_t>(flow && word ? GIZFLOW_FindBoxByName(flow, word) : nullptr);
}

float AICond_ObstaclePlaying(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizmoObstacle* o = Obstacle(setup);
    if (!o || (o->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) || !o->animSetPtr)
        return 0.0f;
    return AIGame_Truth(GizmoObstacle_SetState(o->animSetPtr) & kObstacleSetPlaying);
}

float AICond_ObstacleWithinActiveFrames(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizmoObstacle* o = Obstacle(setup);
    if (!o || !o->animSetPtr)
        return 0.0f;
    const float frame = GameAnimSet_GetPlayedFrames(o->animSetPtr);
    return AIGame_Truth(frame >= float(o->activeFrameStart) && frame <= float(o->activeFrameEnd));
}

// The nearest live obstacle to the character's feet, taken when it is done and
// the feet lie inside its trigger radius; it becomes the character's own gizmo.
float AICond_WithinProxOfGizObstacleOnGround(RY_AICOND_ARGS)
{
    MC_ARGS;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    WorldInfo* level = Level();
    if (!c || !level)
        return 0.0f;
    float squared = 0.0f;
    GizmoObstacle* o = GizmoObstacle_FindNearest(level, c->position, false, &squared, -1);
    if (!o || !(o->stateFlags & 2u) || squared >= o->triggerRadius * o->triggerRadius)
        return 0.0f;
    c->myGizmo = Gizmo_Handle(o);
    return 1.0f;
}

float AICond_LeverActive(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizSwitch* sw = Of<GizSwitch>(setup, gGizSwitchType);
    return AIGame_Truth(sw && (sw->switchFlags & kSwitchDown));
}

float AICond_OnDynamicGrapple(RY_AICOND_ARGS)
{
    MC_ARGS;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    if (!c || !(AIGame_InAction(c, kActGrapple) || AIGame_InAction(c, kActGrappleCatch)))
        return 0.0f;
    const GizmoGrapple* g = Of<GizmoGrapple>(reinterpret_cast<uintptr_t>(c->actionGizmo), GizmoGrapple_TypeId);
    return AIGame_Truth(g && g->Dynamic());
}

float AICond_PlayerItemBeenPickedUp(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizItem* item = Of<GizItem>(setup, gGizItemType);
    return AIGame_Truth(item && (item->flags2 & kGizItemPickedUp));
}

float AICond_FlowBoxComplete(RY_AICOND_ARGS)
{
    MC_ARGS;
    const FLOWBOX* box = reinterpret_cast<const FLOWBOX*>(setup);
    return AIGame_Truth(box && (box->flags & kFlowOutput));
}

float AICond_PlayerItemInTriggerArea(RY_AICOND_ARGS)
{
    (void)creature, (void)word;
    return AIGame_Truth(ItemInArea(system, instance, setup, [](const GizItem& item) {
        return (item.itemFlags & kGizItemCarried) && !(item.itemFlags & kGizItemInMechanism) && item.owner &&
               !(item.type->abilities & kSpecialItemKinds);
    }));
}

float AICond_SuperCarryInTriggerArea(RY_AICOND_ARGS)
{
    (void)creature, (void)word;
    return AIGame_Truth(ItemInArea(system, instance, setup, [](const GizItem& item) {
        return !(item.itemFlags & (kGizItemCarried | kGizItemInMechanism)) && (item.itemFlags & kGizItemInCarry) &&
               (item.type->abilities & kItemAbilitySupercarry);
    }));
}

// The distance to the nearest door while the character moves at it (within
// 45 degrees, at 0.1 or more); far otherwise.
float AICond_HeadingIntoDoor(RY_AICOND_ARGS)
{
    MC_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    WorldInfo* level = Level();
    const GizmoDoor* door = c && level ? GizmoDoor_FindNearest(0, level, c->position) : nullptr;
    if (!door)
        return kAIGameNoDistance;
    const float vx = c->velocity[0], vz = c->velocity[2];
    const float dx = door->position[0] - c->position[0], dz = door->position[2] - c->position[2];
    const float speed = std::sqrt(vx * vx + vz * vz);
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (speed < 0.1f || distance <= 0.0f || (vx * dx + vz * dz) < 0.707f * speed * distance)
        return kAIGameNoDistance;
    return distance;
}

float AICond_ObstacleLockedOpen(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizmoObstacle* o = Obstacle(setup);
    return AIGame_Truth(o && (o->lockFlags & kObstacleLockedOpen));
}
float AICond_ObstacleLockedShut(RY_AICOND_ARGS)
{
    MC_ARGS;
    const GizmoObstacle* o = Obstacle(setup);
    return AIGame_Truth(o && (o->lockFlags & kObstacleLockedShut));
}
float AICond_ObstacleOpenedByPlayer(RY_AICOND_ARGS) { MC_ARGS; return AIGame_Truth(OpenedBy(setup, {AIGame_Player1()})); }
float AICond_ObstacleOpenedByEitherPlayer(RY_AICOND_ARGS)
{
    MC_ARGS;
    return AIGame_Truth(OpenedBy(setup, {AIGame_Player1(), AIGame_Player2()}));
}

// A magic target only counts as a platform when its platform bit is set.
uintptr_t AIGame_SetupMagicPlatform(AISystem* system, const char* word)
{
    const uintptr_t found = AIGame_SetupMagic(system, word);
    const GizmoMagic* g = Of<GizmoMagic>(found, GizmoMagic_TypeId);
    return g && (g->magicFlags & kMagicPlatform) ? found : 0;
}
float AICond_OnForcePlatform(RY_AICOND_ARGS) { MC_ARGS; return AIGame_Truth(OnPlatform(AIGame_CreatureCharacter(creature), setup)); }
float AICond_PlayerOnForcePlatform(RY_AICOND_ARGS) { MC_ARGS; return AIGame_Truth(OnPlatform(AIGame_Player1(), setup)); }
float AICond_EitherPlayerOnForcePlatform(RY_AICOND_ARGS)
{
    MC_ARGS;
    return AIGame_Truth(OnPlatform(AIGame_Player1(), setup) || OnPlatform(AIGame_Player2(), setup));
}

uintptr_t AIGame_SetupLocomote(AISystem*, const char* word)
{
    return reinterpret_cast<uintptr_t>(AIGame_FindGizmoOfType(gGizmoLocomoteType, word));
}
float AICond_EitherPlayerUsingLocomote(RY_AICOND_ARGS)
{
    MC_ARGS;
    return AIGame_Truth(UsesLocomote(AIGame_Player1(), setup) || UsesLocomote(AIGame_Player2(), setup));
}
float AICond_Player1UsingLocomote(RY_AICOND_ARGS) { MC_ARGS; return AIGame_Truth(UsesLocomote(AIGame_Player1(), setup)); }
float AICond_Player2UsingLocomote(RY_AICOND_ARGS) { MC_ARGS; return AIGame_Truth(UsesLocomote(AIGame_Player2(), setup)); }

// The managed gizmo of the name, of any type, looked up at each evaluation;
// the obstacles are the gizmos that keep a proximity trigger.
float AICond_ProximityTriggered(RY_AICOND_ARGS)
{
    MC_ARGS;
    WorldInfo* level = Level();
    GizmoSys* gizmos = GizmoWorld_GizmoSys(level);
    GizmoBase* g = gizmos && word && word[0] ? GizmoSys_FindManagedGizmo(gizmos, -1, word) : nullptr;
    const GizmoObstacle* o = g ? Obstacle(reinterpret_cast<uintptr_t>(Gizmo_Handle(g))) : nullptr;
    return AIGame_Truth(o && (o->proximityTrigger & 0x80u) && o->proximityCharacter);
}
