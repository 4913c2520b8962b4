// The game's service tables pointed at the AI system: the per-character
// update, the script runner, its orders and the level scripts.

#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/LevelScripts.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/LinkTraversal.h"
#include "game/chartypes/CharRecords.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AIScriptSplines.h"
#include "gameapi/splitview/SplitViewRoutines.h"
#include "physics/Entity.h"
#include "physics/KineTypes.h"

#include <cstring>

AISystem* gLevelAISystem = nullptr;

void AIGame_MoveTo(AICreature* creature, const float* point, int32_t mode, float radius, float goalRange)
{
    if (creature && creature->scriptInstance)
        AIScriptInstance_SetOrder(creature->scriptInstance, point, radius, uint32_t(mode), goalRange, nullptr, 0);
    else if (creature)
        AICharacter_SetGoal(creature, point, radius, uint32_t(mode), goalRange, nullptr, nullptr);
}

void AIGame_Follow(CharacterInstance* c, CharacterInstance* followed, uint32_t flags, float distance)
{
    if (c && followed)
        AICharacter_Follow(&c->ai.creature, nullptr, &followed->ai.creature, flags, distance);
}

namespace {

// The started level's AI system: its AI data and what the AI pass keeps.
AISystem gLevelSystemRecord{};

AICreature* CreatureOf(CharacterInstance* c)
{
    return c ? &c->ai.creature : nullptr;
}

// The AI system's players: views of the camera targets, refreshed by each pass.
struct PlayerView {
    AICharacter view{};
    CharacterInstance* character = nullptr;
};
PlayerView gPlayerViews[2];

// The pool record a reference names: the record itself, the AI creature
// inside it (a goal's target character is handed over as its creature) or a
// player's view.
CharacterInstance* PoolCharacter(void* reference)
{
    for (PlayerView& p : gPlayerViews)
        if (reference && reference == &p.view)
            reference = p.character;
    for (int32_t i = 0; reference && gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & kCharInUse) && (reference == &c || reference == &c.ai.creature))
            return &c;
    }
    return nullptr;
}

// What the per-character AI update reads of a character.
int32_t ReadAICharacter(void* reference, AICharacterState* s)
{
    const CharacterInstance* c = PoolCharacter(reference);
    if (!c)
        return 0;
    s->brain = c->brain;
    for (int32_t i = 0; i < 3; ++i)
        s->position[i] = c->position[i];
    s->yaw = c->yaw;
    s->radius = c->scaledRadius;
    s->speed = c->speed;
    s->onGround = c->onGround;
    s->flags = c->stateFlags;
    return 1;
}

// The frame bit the script run starts clear.
constexpr uint32_t kCharAIFrameBit = 1u << 19;

void ResetAIFrame(void* reference)
{
    if (CharacterInstance* c = PoolCharacter(reference))
        c->stateFlags &= ~kCharAIFrameBit;
}

AISystem* CurrentSystem()
{
    return gLevelAISystem;
}

AILevelData* LevelData(AISystem* system)
{
    return system ? system->levelData : nullptr;
}

void UpdateCharacterInLevel(AISystem* system, CharacterInstance* c, int32_t canNavigate, float updateTime,
                            int32_t updated)
{
    // The brain joins the level's manager before it first steers: the manager
    // lets go of its brains when the level goes.
    if (c && c->brain && !c->brain->brainList)
        Brain_Register(c->brain, AISystem_Manager(system));
    AICreature* creature = CreatureOf(c);
    // The creature record's place is its character's, as its conditions measure it.
    if (c && creature)
        std::memcpy(creature->position, c->position, sizeof creature->position);
    // The move point steps by the move radius, so a creature without one would never
    // leave its place: before its first update it takes the default of "SetMoveRadius",
    // which its "Initialise" state may still change.
    if (c && creature && !(creature->aiFlags & kAIInitialised) && creature->moveRadius <= 0.0f)
        creature->moveRadius = 2.0f * c->scaledRadius;
    // The opponent its script fights is the target the game's sight and hostility pass picked.
    if (c && creature) {
        CharacterInstance* target = c->ai.target;
        creature->opponent = target ? &target->ai.creature : nullptr;
        creature->opponentDistance = target ? c->ai.targetDistance : 0.0f;
    }
    AICharacter_Update(system, c, creature, uint32_t(canNavigate), updateTime, updated);
    // The locomotion steers a computer-driven character to the move point the update left.
    if (c && creature && (c->sideFlags & kCharAIControlled))
        std::memcpy(c->ai.aiTarget, creature->movePoint, sizeof c->ai.aiTarget);
    // What its script's actions told it to look at this frame it turns to face
    // (the pad's look-at point); the next frame's actions say it anew.
    if (c && creature && (c->sideFlags & kCharAIControlled) && c->typeBlock.control) {
        AIScriptInstance* run = creature->scriptOverride ? creature->scriptOverride : creature->scriptInstance;
        c->typeBlock.control->lookAtPoint = run ? run->lookAt : nullptr;
        if (run)
            run->lookAt = nullptr;
    }
}

void ScriptStep(AISystem* system, CharacterInstance* c, float frameTime)
{
    AICreature* creature = CreatureOf(c);
    AIScript_Update(system, c, creature, creature->scriptInstance, frameTime, 1);
}

int32_t CharacterGotoState(CharacterInstance* c, const char* state)
{
    AICreature* creature = CreatureOf(c);
    if (!creature || !creature->scriptInstance)
        return 0;
    return AIScript_GotoState(CurrentSystem(), c, creature, creature->scriptInstance, state);
}

// ---- what the AI reads and moves of a creature's character --------------------

CharacterInstance* CharacterOf(AICreature* creature) { return PoolCharacter(creature); }

// The character whose physics body this is (null: no character's).
AICreature* BodyOwner(Entity* body)
{
    for (int32_t i = 0; body && gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & kCharInUse) && c.body == body)
            return &c.ai.creature;
    }
    return nullptr;
}

// Other characters steer round this one unless it is marked as avoided by
// nobody (avoidance word bit 29) or is the one character self ignores.
int32_t AvoidCharacter(AICreature* self, AICreature* other)
{
    const CharacterInstance* o = CharacterOf(other);
    if (!o || (o->avoidanceFlags & (1u << 29)))
        return 0;
    const CharacterInstance* s = CharacterOf(self);
    return s && s->dontAvoid == o ? 0 : 1;
}

// A character in a link move: the AI does not steer it, and its ground probe reaches further.
int32_t InLinkMove(AICreature* creature)
{
    const CharacterInstance* c = CharacterOf(creature);
    const LinkTraversalState* t = c ? LinkTraversal_State(c) : nullptr;
    return t && t->active ? 1 : 0;
}

// A low obstacle in the way: the character jumps it, unless already jumping.
// Nor while it heads for a link or crosses one: the crossing presses its own
// jump, and a hop begun on the ground at the take-off would pass for that jump
// and end the crossing where it stands.
void JumpLowObstacle(AICreature* creature)
{
    CharacterInstance* c = CharacterOf(creature);
    const int16_t jump = gFixedActions.jump;
    if (!c || jump < 0 || FixedAction_Is(c->typeBlock.action.id, jump) ||
        FixedAction_Is(c->typeBlock.action.id, gFixedActions.bigJump))
        return;
    if (const LinkTraversalState* t = LinkTraversal_State(c); t && (t->active || t->jumpApproach != 0))
        return;
    Character_SetAction(&c->typeBlock.action, jump);
}

// Whether the live character of that pool index has that locator as its current one.
int32_t HoldsLocator(uint16_t index, AIConvexLocator* locator)
{
    if (!gCharacterInstances || index >= gCharacterCount)
        return 0;
    const CharacterInstance& c = gCharacterInstances[index];
    const uint32_t death = c.stateFlags >> 24;
    if (!(c.stateFlags & kCharInUse) || (death != 0 && death != 3))
        return 0;
    const AIScriptInstance* i = c.ai.creature.scriptInstance;
    return i && i->locator == locator ? 1 : 0;
}

} // namespace

void AIGame_InstallCharacterAccess()
{
    AICharacterAccess& a = gAICharacterAccess;
    a.hasCharacter = [](AICreature* cr) { return CharacterOf(cr) ? 1 : 0; };
    a.yaw = [](AICreature* cr) -> uint16_t {
        const CharacterInstance* c = CharacterOf(cr);
        return c ? c->yaw : 0;
    };
    a.areaMask = [](AICreature* cr) -> uint64_t {
        const CharacterInstance* c = CharacterOf(cr);
        return c ? c->areaMask : 0;
    };
    a.aiControlled = [](AICreature* cr) {
        const CharacterInstance* c = CharacterOf(cr);
        return c && (c->sideFlags & kCharAIControlled) ? 1 : 0;
    };
    a.setPosition = [](AICreature* cr, const float* at) {
        if (CharacterInstance* c = CharacterOf(cr))
            Character_SetPosition(c, at);
    };
    // A script's trigger area is one of the level's AI areas: found by identity only.
    a.areaIndex = [](const AITriggerArea* area) {
        return AILevelData_GetAreaIndex(LevelData(CurrentSystem()), reinterpret_cast<const AIConvexArea*>(area));
    };
    a.radius = [](AICreature* cr) {
        const CharacterInstance* c = CharacterOf(cr);
        return c ? c->scaledRadius : 0.0f;
    };
    a.speed = [](AICreature* cr) {
        const CharacterInstance* c = CharacterOf(cr);
        return c ? c->speed : 0.0f;
    };
    a.index = [](AICreature* cr) -> uint8_t {
        const CharacterInstance* c = CharacterOf(cr);
        return c ? c->index : 255;
    };
    a.playerIndex = [](AICreature* cr) -> uint8_t {
        const CharacterInstance* c = CharacterOf(cr);
        return c && c->playerIndex >= 0 ? uint8_t(c->playerIndex) : 255;
    };
    a.personalName = [](AICreature* cr) -> const char* {
        const CharacterInstance* c = CharacterOf(cr);
        return c && c->record ? AIGame_GetTypeName(c->record->id) : nullptr;
    };
    a.onGround = [](AICreature* cr) {
        const CharacterInstance* c = CharacterOf(cr);
        return c && c->onGround ? 1 : 0;
    };
    a.perception = [](AICreature* cr, int32_t which) -> float* {
        CharacterInstance* c = CharacterOf(cr);
        if (!c)
            return nullptr;
        switch (which) {
        case 0: return &c->viewRange;
        case 1: return &c->hearDistance;
        case 2: return &c->maxViewHeight;
        case 3: return &c->minViewHeight;
        default: return nullptr;
        }
    };
}

namespace {

void InstallCharacterAccess()
{
    AIGame_InstallCharacterAccess();

    AIBrainHooks& b = gAIBrainHooks;
    b.specialMovement = InLinkMove;
    b.height = [](AICreature* owner, float* height) {
        const CharacterInstance* c = CharacterOf(owner);
        if (!c)
            return 0;
        *height = AIGame_GetHeight(c);
        return 1;
    };
    b.lowObstacle = JumpLowObstacle;
    b.bodyOwner = BodyOwner;
    b.avoidCharacter = AvoidCharacter;

    AICreatureNameHooks& n = gAICreatureNameHooks;
    n.characterName = AIGame_CharacterName;
    n.nameToAIType = AIGame_AITypeFromName;
    n.aiTypeToCharacter = AIGame_CharacterFromAIType;
    n.nameToCharacter = AIGame_CharacterFromName;

    gAILocatorSetHooks.holds = HoldsLocator;
}

} // namespace

void AIGame_InstallAIServices()
{
    InstallCharacterAccess();
    if (!AIHook_SplinePointFlags)
        AIHook_SplinePointFlags = AISpline_ViewFlags;
    gAICharacterHooks.read = ReadAICharacter;
    gAICharacterHooks.frameReset = ResetAIFrame;

    // Type words name a place in the level's character list.
    AIGame_SetCharTypeLookups([](AISystem*, const char* name) { return AIGame_FindLevelSlotByName(name); },
                              [](AISystem*, int32_t place) { return AIGame_GetSlotTypeId(place); });
}

void AIWorld_RemoveCharacter(WorldInfo*, CharacterInstance* c)
{
    AISystem* system = gLevelAISystem;
    if (AIManager* manager = c ? AISystem_Manager(system) : nullptr)
        Character_UnregisterBrain(&c->ai.creature, manager);
}

void AIGame_SetPlayers(AISystem* system, CharacterInstance* first, CharacterInstance* second)
{
    CharacterInstance* players[2] = {first, second};
    AICharacter* views[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        PlayerView& p = gPlayerViews[i];
        p.character = players[i];
        if (!p.character)
            continue;
        p.view.name = p.character->typeName;
        for (int32_t k = 0; k < 3; ++k)
            p.view.position[k] = p.character->position[k];
        p.view.brain = p.character->brain;
        views[i] = &p.view;
    }
    AISystem_SetPlayers(system, views[0], views[1]);
}

int32_t AIGame_CharacterGotoState(CharacterInstance* c, const char* state)
{
    return CharacterGotoState(c, state);
}

int32_t AIGame_CharacterMessage(CharacterInstance* c, const char* state)
{
    if (!CharacterGotoState(c, state))
        return 0;
    ScriptStep(CurrentSystem(), c, Game_FrameTime);
    return 1;
}

void AIGame_RunCharacterScript(CharacterInstance* c)
{
    if (c && c->ai.creature.scriptInstance)
        ScriptStep(CurrentSystem(), c, Game_FrameTime);
}

void AIGame_LevelStart(WorldInfo* world)
{
    AILevelData* data = world ? world->aiData : nullptr;
    if (data) {
        gLevelSystemRecord = AISystem{};
        gLevelSystemRecord.levelData = data;
        gLevelAISystem = &gLevelSystemRecord;
        AIScript_BindAll(data);
    } else {
        gLevelAISystem = nullptr;
    }
    LevelScripts_Setup(gLevelAISystem);
    // The level's characters exist now: the platforms find their carriers.
    CharPlatforms_Bind(world ? world->charPlatforms : nullptr);
}

void AIGame_ForgetLevelData(AILevelData* data)
{
    if (!data || !gLevelAISystem || gLevelAISystem->levelData != data)
        return;
    // The level scripts run the level's own scripts, which go with it.
    gLevelScripts.count = 0;
    gLevelAISystem = nullptr;
}

void AIGame_LevelScriptsStep()
{
    if (gLevelAISystem)
        LevelScripts_Update(gLevelAISystem);
}

void AIGame_UpdateCharacter(AISystem* system, CharacterInstance* c, int32_t canNavigate, float updateTime,
                            int32_t updated)
{
    UpdateCharacterInLevel(system, c, canNavigate, updateTime, updated);
}
