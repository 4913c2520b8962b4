#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptSplines.h"
#include "gameapi/ai/AIScriptRunner.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGroup.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AILocatorConditions.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPlaceablesOnGraph.h"
#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AIHookOrigin AIHook_GetOrigin = nullptr;
AIHookCharacter AIHook_FindCharacter = nullptr;
AIScriptInstance* gAIStateChangeTarget = nullptr;

namespace {

constexpr float kFloatMax = 3.4028235e38f;

bool Is(const char* a, const char* b)
{
    return a && b && RyStrICmp(a, b) == 0;
}

bool AnyFalse(char** args, int32_t count)
{
    for (int32_t i = 0; args && i < count; ++i)
        if (Is(args[i], "false"))
            return true;
    return false;
}

uintptr_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

AIConvexLocator* FindLocator(AILevelData* data, const char* name)
{
    if (!data || !name)
        return nullptr;
    for (AIConvexLocator* l = data->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l)) {
        const char* own = l->GetName();
        if (own && RyStrICmp(own, name) == 0)
            return l;
    }
    return nullptr;
}

// n of "param" and digits (0 to 3) or of a parameter's name; -1 otherwise.
int32_t ParamOf(const AIScriptInstance* instance, const char* word)
{
    if (!word)
        return -1;
    if (const char* at = RyStrIStr(word, "param")) {
        at += 5;
        if (*at >= '0' && *at <= '9') {
            int32_t n = 0;
            for (; *at >= '0' && *at <= '9' && n < 1000; ++at)
                n = n * 10 + (*at - '0');
            if (n < kAIScriptParams)
                return n;
        }
    }
    const AIScript* script = instance ? instance->script : nullptr;
    for (int32_t i = 0; script && i < kAIScriptParams; ++i)
        if (script->params[i].name && RyStrICmp(script->params[i].name, word) == 0)
            return i;
    return -1;
}

// ---- evaluators the table gives here without a name of their own

float AlwaysTrue(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t prepared)
{
    float f;
    const uint32_t bits = uint32_t(prepared);
    std::memcpy(&f, &bits, 4);
    return f;
}

float GotLocator(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t)
{
    return i && i->locator ? 1.0f : 0.0f;
}

float GotLocatorSet(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t)
{
    return i && i->locatorSet ? 1.0f : 0.0f;
}

float CurrentLocatorIs(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t prepared)
{
    return prepared && i && reinterpret_cast<AIConvexLocator*>(prepared) == i->locator ? 1.0f : 0.0f;
}

float NearestPlayerYRange(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    if (!c || !c->ai || !s || !s->nearestPlayer || !s->nearestPlayer->character)
        return kFloatMax;
    return s->nearestPlayer->character->position[1] - c->ai->position[1];
}

// The distance from the creature to the player's character (3-D, or across
// the ground), the largest float without either.
float PlayerDistance(const AIPlayer* player, const AICreature* c, bool acrossGround)
{
    if (!c || !player || !player->character)
        return kFloatMax;
    const float* p = player->character->position;
    const float dx = p[0] - c->position[0], dy = acrossGround ? 0.0f : p[1] - c->position[1], dz = p[2] - c->position[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float NearestPlayerDistance(const AISystem* s, const AICreature* c, bool acrossGround)
{
    if (!s)
        return kFloatMax;
    return std::min(PlayerDistance(s->firstPlayer, c, acrossGround), PlayerDistance(s->secondPlayer, c, acrossGround));
}

float Zero(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t)
{
    return 0.0f;
}

float FarAway(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t)
{
    return kFloatMax;
}

uintptr_t PrepareZero(AISystem*, const char*)
{
    return 0;
}

float GotTriggerArea(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t)
{
    return i && i->triggerArea ? 1.0f : 0.0f;
}

float BaddyInTriggerArea(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t prepared)
{
    const AITriggerArea* area = prepared ? reinterpret_cast<const AITriggerArea*>(prepared)
                                         : i ? i->triggerArea : nullptr;
    return area && (area->flags & 4) ? 1.0f : 0.0f;
}

// The creature's opponent inside the condition's trigger area (or the script's).
float OpponentInTriggerArea(AISystem* s, AIScriptInstance* i, AICreature* c, const char* word, uintptr_t prepared)
{
    return c && c->opponent ? AICondition_InTriggerArea(s, i, c->opponent, word, prepared) : 0.0f;
}

float GotOpponent(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->opponent ? 1.0f : 0.0f;
}

float OpponentIsAThreat(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->opponent && (c->flags & kAICreatureThreat) ? 1.0f : 0.0f;
}

float OpponentRange(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->opponent ? c->opponentDistance : kFloatMax;
}

float NearestOpponentRange(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->nearestOpponent ? c->nearestOpponentDistance : kFloatMax;
}

float OpponentBelow(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->opponent && c->ai && c->opponent->position[1] < c->ai->position[1] - 0.1f ? 1.0f : 0.0f;
}

float OnPath(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c ? 1.0f : 0.0f;
}

float PlayerOnPath(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && s && s->nearestPlayer ? 1.0f : 0.0f;
}

float OpponentOnPath(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->opponent && c->opponent->path ? 1.0f : 0.0f;
}

float PathBlocked(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && (c->flags & kAICreaturePathBlocked) ? 1.0f : 0.0f;
}

float InterruptID(AISystem*, AIScriptInstance* i, AICreature*, const char*, uintptr_t)
{
    return i ? float(i->interruptId) : -1.0f;
}

float StuckTime(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return c && c->ai ? c->ai->stuckTime : 0.0f;
}

// ---- flag actions

template <uint32_t Bit>
int32_t BehaviourFlag(AISystem*, AIScriptInstance*, AICreature* c, char** args, int32_t count, int32_t run)
{
    if (!run || !c || !c->ai)
        return 1;
    c->ai->behaviour |= Bit;
    if (AnyFalse(args, count))
        c->ai->behaviour &= ~Bit;
    return 1;
}

int32_t SetFullPathSearch(AISystem*, AIScriptInstance*, AICreature* c, char** args, int32_t count, int32_t run)
{
    if (!run || !c || !c->ai)
        return 1;
    c->ai->behaviour &= ~kAIBehaveNoFullPathSearch;
    if (AnyFalse(args, count))
        c->ai->behaviour |= kAIBehaveNoFullPathSearch;
    return 1;
}

template <uint32_t Bit>
int32_t CreatureFlag(AISystem*, AIScriptInstance*, AICreature* c, char** args, int32_t count, int32_t run)
{
    if (!run || !c)
        return 1;
    c->flags |= Bit;
    if (AnyFalse(args, count))
        c->flags &= ~Bit;
    if (Bit == kAICreatureCheckWallSplines && (c->flags & kAICreatureCheckWallSplines))
        c->flags |= kAICreatureIgnoreWallSplines;
    return 1;
}

// The script actions' own "SetReturnToState" in the table's handler form.
int32_t SetReturnToState(AISystem* s, AIScriptInstance* i, AICreature* c, char** args, int32_t count, int32_t run)
{
    return AIAction_SetReturnToState(s, i, c, args, count, run);
}

using E = AIConditionEntry;

} // namespace

// ---- the tables ------------------------------------------------------------

const AIConditionEntry gAIBuiltInConditions[kAIBuiltInConditions + 1] = {
    E{"PreviousResult", nullptr, nullptr},
    E{"AlwaysTrue", AlwaysTrue, AIPrepare_FloatOrOne},
    E{"LocatorRange", nullptr, AIPrepare_FindLocator},
    E{"LocatorRangeXZ", AICondition_LocatorRangeXZ, AIPrepare_FindLocator},
    E{"LocatorRangeY", AICondition_LocatorRangeY, AIPrepare_FindLocator},
    E{"Timer", AICondition_Timer, nullptr},
    E{"Random", AICondition_Random, nullptr},
    E{"GotLocator", GotLocator, nullptr},
    E{"GotLocatorSet", GotLocatorSet, nullptr},
    E{"CurrentLocatorIs", CurrentLocatorIs, AIPrepare_FindLocator},
    E{"InTriggerArea", AICondition_InTriggerArea, nullptr},
    E{"PlayerRange", AICondition_PlayerRange, nullptr},
    E{"Player2Range", AICondition_Player2Range, nullptr},
    E{"NearestPlayerRange", AICondition_NearestPlayerRange, nullptr},
    E{"NearestPlayerXZRange", AICondition_NearestPlayerXZRange, nullptr},
    E{"NearestPlayerYRange", NearestPlayerYRange, nullptr},
    E{"InLevelNode", Zero, PrepareZero},
    E{"PlayerInLevelNode", Zero, PrepareZero},
    E{"EitherPlayerInLevelNode", Zero, PrepareZero},
    E{"NodeRange", FarAway, PrepareZero},
    E{"GotTriggerArea", GotTriggerArea, nullptr},
    E{"PlayerInTriggerArea", nullptr, nullptr},
    E{"Player2InTriggerArea", nullptr, nullptr},
    E{"EitherPlayerInTriggerArea", nullptr, nullptr},
    E{"BaddyInTriggerArea", BaddyInTriggerArea, nullptr},
    E{"GoodyInTriggerArea", nullptr, nullptr},
    E{"OpponentInTriggerArea", OpponentInTriggerArea, nullptr},
    E{"GotOpponent", GotOpponent, nullptr},
    E{"OpponentIsAThreat", OpponentIsAThreat, nullptr},
    E{"OpponentOnSamePath", GotOpponent, nullptr},
    E{"OpponentRange", OpponentRange, nullptr},
    E{"NearestOpponentRange", NearestOpponentRange, nullptr},
    E{"YawToOpponent", AICondition_YawToOpponent, nullptr},
    E{"OpponentBelow", OpponentBelow, nullptr},
    E{"OriginRange", nullptr, nullptr},
    E{"OriginRangeXZ", nullptr, nullptr},
    E{"OpponentToOrigin", AICondition_OpponentToOrigin, nullptr},
    E{"PlayerToOrigin", AIScript_PlayerToOrigin, nullptr},
    E{"OpponentToLocator", nullptr, AIPrepare_FindLocator},
    E{"OpponentToLocatorXZ", AICondition_OpponentToLocatorXZ, AIPrepare_FindLocator},
    E{"OpponentToLocatorY", AICondition_OpponentToLocatorY, AIPrepare_FindLocator},
    E{"PlayerToLocator", AICondition_PlayerToLocator, AIPrepare_FindLocator},
    E{"NearestPlayerToLocator", AICondition_NearestPlayerToLocator, AIPrepare_FindLocator},
    E{"OnPath", OnPath, nullptr},
    E{"PlayerOnPath", PlayerOnPath, nullptr},
    E{"OpponentOnPath", OpponentOnPath, nullptr},
    E{"TimeOffPath", nullptr, nullptr},
    E{"PathBlocked", PathBlocked, nullptr},
    E{"InterruptID", InterruptID, nullptr},
    E{"IAm", nullptr, AIPrepare_FindPlayer},
    E{"PlayerIs", AICondition_PlayerIs, AIPrepare_FindPlayer},
    E{"StuckTime", StuckTime, nullptr},
    E{"Param", AICondition_Param, nullptr},
    E{"PlatformWii", Zero, nullptr},
    E{"APIMenuOnScreen", AICondition_APIMenuOnScreen, nullptr},
    E{"PlayerIsOnNodeGroup", AIScript_PlayerIsOnNodeGroup, nullptr},
    E{"PlayerOnPathHACKHACKHACK", nullptr, nullptr},
    E{nullptr, nullptr, nullptr},
};

namespace {
using A = AIScriptCommand;
A Act(const char* name, AIScriptHandler handler = nullptr)
{
    return A{name, handler, 0, 0, 0};
}
} // namespace

// The entries without a handler here are the AI system's behaviour: its own
// table, registered later, is searched first.
AIScriptCommand gAIBuiltInActions[kAIBuiltInActions + 1] = {
    Act("Idle", AIAction_Idle),
    Act("SetState", AIAction_SetState),
    Act("ResetTimer", AIAction_ResetTimer),
    Act("RetreatFromNearestOpponent", AIAction_RetreatFromNearestOpponent),
    Act("RetreatFromOpponent", AIAction_RetreatFromOpponent),
    Act("MoveAwayFromPlayer", AIAction_MoveAwayFromPlayer),
    Act("MoveAwayFromPlayer2", AIAction_MoveAwayFromPlayer2),
    Act("SetCircleDirection", AIAction_SetCircleDirection),
    Act("Circle", AIAction_Circle),
    Act("CircleOpponent", AIAction_CircleOpponent),
    Act("CirclePlayer", AIAction_CirclePlayer),
    Act("FollowPlayer", AIAction_FollowPlayer),
    Act("MoveAwayFromOpponent", AIAction_MoveAwayFromOpponent),
    Act("FollowOpponent", AIAction_FollowOpponent),
    Act("FacePlayer", AIAction_FacePlayer),
    Act("FaceOpponent", AIAction_FaceOpponent),
    Act("FaceLocator", AIAction_FaceLocator),
    Act("IgnoreWallSplines", CreatureFlag<kAICreatureIgnoreWallSplines>),
    Act("CheckWallSplines", CreatureFlag<kAICreatureCheckWallSplines>),
    Act("NoTerrain", BehaviourFlag<kAIBehaveNoTerrain>),
    Act("FlatTerrain", BehaviourFlag<kAIBehaveFlatTerrain>),
    Act("ShadowTerrain", BehaviourFlag<kAIBehaveShadowTerrain>),
    Act("DontUseShadowTerrain", BehaviourFlag<kAIBehaveDontUseShadowTerrain>),
    Act("DontPush", BehaviourFlag<kAIBehaveDontPush>),
    Act("CanSeeBehind", BehaviourFlag<kAIBehaveCanSeeBehind>),
    Act("RequiresLOS", CreatureFlag<kAICreatureRequiresLOS>),
    Act("SetFullPathSearch", SetFullPathSearch),
    Act("SetViewDistance", AIAction_SetViewDistance),
    Act("SetMaxViewHeight", AIAction_SetMaxViewHeight),
    Act("SetMinViewHeight", AIAction_SetMinViewHeight),
    Act("SetHearDistance", AIAction_SetHearDistance),
    Act("SetMoveRadius", AIAction_SetMoveRadius),
    Act("GoToOrigin", AIAction_GoToOrigin),
    Act("GoToLocator", AIAction_GoToLocator),
    Act("SetLocator", AIAction_SetLocator),
    Act("SetRespawnLocator", AIAction_SetRespawnLocator),
    Act("FollowPath", AIAction_FollowPath),
    Act("NoLosCheck", BehaviourFlag<kAIBehaveNoLosCheck>),
    Act("ResetToOrigin", AIAction_ResetToOrigin),
    Act("SetInterrupt", AIAction_SetInterrupt),
    Act("ClearInterrupt", AIAction_ClearInterrupt),
    Act("SetIgnoreAntinodes"),
    Act("NoShadows", AIAction_NoShadows),
    Act("SetParam", AIAction_SetParam),
    Act("SetReturnToState", SetReturnToState),
    Act("ReturnToState", AIAction_ReturnToState),
    Act("NotifyStateChange", AIAction_NotifyStateChange),
    Act("If", AIAction_If),
    Act("Else", AIAction_Else),
    Act("ElseIf", AIAction_ElseIf),
    Act("AndIf", AIAction_AndIf),
    Act("OrIf", AIAction_OrIf),
    Act("EndIf", AIAction_EndIf),
    Act("Label", AIAction_Label),
    Act("GotoLabel", AIScript_GotoLabel),
    Act("EdgeGroupFlags", AIAction_EdgeGroupFlags),
    Act("SetZoneAbility", AIAction_SetZoneAbility),
    Act("SetGraphID"),
    Act("NodeGroup", AIAction_NodeGroup),
    Act("FollowSpline", AIAction_FollowSpline),
    Act("Wander", AIAction_FollowSpline),
    Act("Meander", AIAction_FollowPath),
    Act("AddEvaluator", AIAction_AddEvaluator),
    Act("Evaluator", AIAction_Evaluator),
    Act("JoinGroup", AIAction_JoinGroup),
    Act("LeaveGroup", AIAction_LeaveGroup),
    Act("DisbandGroup", AIAction_DisbandGroup),
    Act("SetGroupLeader", AIAction_SetGroupLeader),
    Act("FollowGroupFormation", AIAction_FollowGroupFormation),
    Act("SetGroupFormation", AIAction_SetGroupFormation),
    Act("SetExtraAICastLength", AIAction_SetExtraAICastLength),
    A{nullptr, nullptr, 0, 0, 0},
};

AIScriptCommand* const gAIDefaultActionTable = gAIBuiltInActions;
const AIConditionEntry* const gAIDefaultConditionTable = gAIBuiltInConditions;

const ZoneRecord gAIZones[kAIZones] = {
    {"Base", "Base", '0', 0},    {"Zone A", "A", 'A', 1}, {"Zone B", "B", 'B', 2},
    {"Zone C", "C", 'C', 3},     {"Zone D", "D", 'D', 4}, {"Zone E", "E", 'E', 5},
    {"Zone F", "F", 'F', 6},     {"Zone G", "G", 'G', 7}, {"Zone H", "H", 'H', 8},
    {"Recovery Zone", "Recovery", '!', 9},                {"NULL ZONE", "NULL", 'X', 0},
};

// ---- evaluators and preparers ---------------------------------------------

float AICondition_Timer(AISystem*, AIScriptInstance* instance, AICreature*, const char*, uintptr_t)
{
    return instance ? instance->stateTimer : 0.0f;
}

float AICondition_Random(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t)
{
    return RyRandFloat();
}

float AICondition_PlayerRange(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return s ? PlayerDistance(s->firstPlayer, c, false) : kFloatMax;
}

float AICondition_NearestPlayerRange(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return NearestPlayerDistance(s, c, false);
}

float AICondition_NearestPlayerXZRange(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    return NearestPlayerDistance(s, c, true);
}

float AICondition_Player2Range(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    if (!c || !c->ai || !s || !s->secondPlayer || !s->secondPlayer->character)
        return kFloatMax;
    return RyVecDist(s->secondPlayer->character->position, c->position, nullptr);
}

float AICondition_PlayerIs(AISystem* s, AIScriptInstance*, AICreature*, const char* argument, uintptr_t prepared)
{
    if (!s || !s->firstPlayer || !s->firstPlayer->character)
        return 0.0f;
    const AICharacter* character = s->firstPlayer->character;
    if (prepared && reinterpret_cast<const AICharacter*>(prepared) == character)
        return 1.0f;
    return argument && character->name && RyStrICmp(character->name, argument) == 0 ? 1.0f : 0.0f;
}

namespace {

// The position of the creature's origin node (walked from the nearer end of
// the node list); null for no origin or one beyond the list.
const float* OriginNodePosition(const AISystem* s, const AICreature* c)
{
    if (!s || c->origin == 255 || c->origin >= s->nodeCount)
        return nullptr;
    const AIGraphNode* node = nullptr;
    if (c->origin <= s->nodeCount / 2) {
        node = s->nodeHead;
        for (int32_t i = 0; node && i < c->origin; ++i)
            node = node->next;
    } else {
        node = s->nodeTail;
        for (int32_t i = s->nodeCount - 1; node && i > c->origin; --i)
            node = node->prev;
    }
    return node ? node->position : nullptr;
}

} // namespace

AICharacterAccess gAICharacterAccess;

float AICondition_OpponentToOrigin(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    if (!c || !c->opponent)
        return kFloatMax;
    const float* origin = AIHook_GetOrigin ? AIHook_GetOrigin(s, c) : nullptr;
    if (!origin)
        origin = OriginNodePosition(s, c);
    if (!origin)
        return kFloatMax;
    return RyVecDist(c->opponent->position, origin, nullptr);
}

float AIScript_PlayerToOrigin(AISystem* s, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    const AICharacter* player = s && s->firstPlayer ? s->firstPlayer->character : nullptr;
    if (!c || !player)
        return kFloatMax;
    if (const float* origin = AIHook_GetOrigin ? AIHook_GetOrigin(s, c) : nullptr)
        return RyVecDist(player->position, origin, nullptr);
    return AIManager_SpawnerDistance(AISystem_Manager(s), c->origin, player->position);
}

float AIScript_PlayerIsOnNodeGroup(AISystem* s, AIScriptInstance*, AICreature*, const char* name, uintptr_t)
{
    const AICharacter* player = s && s->firstPlayer ? s->firstPlayer->character : nullptr;
    const Brain* brain = player ? player->brain : nullptr;
    const ConvexNode* cell = brain ? brain->currentNode : nullptr;
    const NodeGroup* group = cell && name ? AIManager_FindNodeGroup(AISystem_Manager(s), name) : nullptr;
    if (!group)
        return 0.0f;
    return std::find(group->nodes.begin(), group->nodes.end(), cell) != group->nodes.end() ? 1.0f : 0.0f;
}

int32_t AIAction_ResetToOrigin(AISystem* s, AIScriptInstance*, AICreature* c, char**, int32_t, int32_t)
{
    const AICharacterAccess& a = gAICharacterAccess;
    if (!c || !a.setPosition)
        return 1;
    if (const float* origin = AIHook_GetOrigin ? AIHook_GetOrigin(s, c) : nullptr) {
        a.setPosition(c, origin);
        return 1;
    }
    if (!a.aiControlled || !a.aiControlled(c))
        return 1;
    if (const float* origin = OriginNodePosition(s, c))
        a.setPosition(c, origin);
    return 1;
}

float AICondition_YawToOpponent(AISystem*, AIScriptInstance*, AICreature* c, const char*, uintptr_t)
{
    if (!c || !c->opponent)
        return -180.0f;
    const float dx = c->opponent->position[0] - c->position[0];
    const float dz = c->opponent->position[2] - c->position[2];
    const uint16_t yaw = gAICharacterAccess.yaw ? gAICharacterAccess.yaw(c) : 0;
    // Turn the vector by minus the heading.
    const double turn = -double(yaw) * 6.283185307179586 / 65536.0;
    const double x = dx * std::cos(turn) + dz * std::sin(turn);
    const double z = -dx * std::sin(turn) + dz * std::cos(turn);
    const int32_t units = int32_t(std::atan2(x, z) * 65536.0 / 6.283185307179586);
    return float(units) * 360.0f / 65536.0f;
}

float AICondition_InTriggerArea(AISystem*, AIScriptInstance* i, AICreature* c, const char*, uintptr_t prepared)
{
    const AICharacterAccess& a = gAICharacterAccess;
    if (!c || !a.hasCharacter || !a.hasCharacter(c))
        return 0.0f;
    const AITriggerArea* area =
        prepared ? reinterpret_cast<const AITriggerArea*>(prepared) : i ? i->triggerArea : nullptr;
    if (!area || !a.areaIndex || !a.areaMask)
        return 0.0f;
    const int32_t index = a.areaIndex(area);
    // The mask has 64 bits: an area further down the list is never inside.
    if (index < 0 || index >= 64)
        return 0.0f;
    return (a.areaMask(c) >> index) & 1 ? 1.0f : 0.0f;
}

uintptr_t AIPrepare_FloatOrOne(AISystem*, const char* argument)
{
    return FloatBits(argument && argument[0] ? RyStrToFloat(argument) : 1.0f);
}

uintptr_t AIPrepare_FindLocator(AISystem* system, const char* argument)
{
    if (!system || !argument)
        return 0;
    return reinterpret_cast<uintptr_t>(FindLocator(system->levelData, argument));
}

uintptr_t AIPrepare_FindPlayer(AISystem* system, const char* argument)
{
    auto lookup = reinterpret_cast<AIHookPlayerLookup>(gAIHooks.slots[45]);
    return argument && lookup ? lookup(system, argument) : 0;
}

// ---- actions ----------------------------------------------------------------

int32_t AIAction_SetCircleDirection(AISystem*, AIScriptInstance*, AICreature* c, char** args, int32_t count,
                                    int32_t run)
{
    if (!run || !c || !c->ai || count < 1 || !args)
        return 1;
    uint32_t& d = c->ai->direction;
    for (int32_t i = 0; i < count; ++i) {
        if (Is(args[i], "Clockwise"))
            d |= kAICircleClockwise;
        else if (Is(args[i], "AntiClockwise"))
            d &= ~kAICircleClockwise;
        else if (Is(args[i], "Reverse"))
            d ^= kAICircleClockwise;
        else if (Is(args[i], "Random"))
            d = RyRandFloat() > 0.5f ? d | kAICircleClockwise : d & ~kAICircleClockwise;
    }
    return 1;
}

int32_t AIAction_ClearInterrupt(AISystem*, AIScriptInstance* instance, AICreature* c, char** args, int32_t count,
                                int32_t run)
{
    if (!run || !c || count < 1 || !args || !instance)
        return 1;
    const char* name = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* at = args[i] ? RyStrIStr(args[i], "state") : nullptr;
        // "state=name": a word that ends before the name names nothing.
        if (at && std::strlen(at) >= 6)
            name = at + 6;
    }
    const char* armed = instance->interruptState ? instance->interruptState->name
                        : instance->interrupt                  ? instance->interrupt->name
                                                               : nullptr;
    if (!name || !armed || RyStrCmp(armed, name) != 0)
        return 1;
    instance->interruptBytes[0] = instance->interruptBytes[1] = 0;
    instance->interruptWord = 0;
    instance->interrupt = nullptr;
    instance->interruptState = nullptr;
    instance->interruptTimer = 0.0f;
    return 1;
}

int32_t AIAction_NoShadows(AISystem*, AIScriptInstance*, AICreature* c, char** args, int32_t count, int32_t run)
{
    if (!run || !c || !c->ai)
        return 1;
    if (AnyFalse(args, count))
        c->ai->flags &= ~kAINoShadows;
    else
        c->ai->flags |= kAINoShadows;
    return 1;
}

int32_t AIAction_NotifyStateChange(AISystem*, AIScriptInstance* instance, AICreature*, char** args, int32_t count,
                                   int32_t)
{
    gAIStateChangeTarget = AnyFalse(args, count) ? nullptr : instance;
    return 1;
}

int32_t AIAction_NodeGroup(AISystem* s, AIScriptInstance*, AICreature*, char** args, int32_t count, int32_t run)
{
    return run ? NodeGroup_Command(AISystem_Manager(s), args, count) : 1;
}

int32_t AIAction_AddEvaluator(AISystem* s, AIScriptInstance* instance, AICreature*, char** args, int32_t count,
                              int32_t run)
{
    if (!run)
        return 1;
    // Values may name the running script's parameters.
    const char* names[kAIScriptParams] = {};
    const AIScript* script = instance ? instance->script : nullptr;
    for (int32_t i = 0; script && i < kAIScriptParams; ++i)
        names[i] = script->params[i].name;
    return AIScript_AddEvaluator(AISystem_Manager(s), instance, args, count, instance ? instance->params : nullptr,
                                 script ? names : nullptr);
}

int32_t AIAction_Evaluator(AISystem* s, AIScriptInstance* instance, AICreature*, char** args, int32_t count,
                           int32_t run)
{
    return run ? AIScript_Evaluator(AISystem_Manager(s), instance, args, count) : 1;
}

int32_t AIAction_EdgeGroupFlags(AISystem* s, AIScriptInstance*, AICreature* c, char** args, int32_t count,
                                int32_t run)
{
    if (!run || !c || count < 1 || !args || !s)
        return 1;
    // The level's own edge groups: each change refreshes the edge's costs
    // and drops the routes searched with the old flags.
    AIManager* manager = AISystem_Manager(s);
    EdgeGroup* group = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (!args[i])
            continue;
        if (const char* at = RyStrIStr(args[i], "name="))
            group = AIManager_FindEdgeGroup(manager, at + 5);
        else if (Is(args[i], "clear") && group)
            EdgeGroup_ChangeEdgeFlags(group, 0, ~0u);
    }
    if (!group)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a || (a[0] != '+' && a[0] != '-'))
            continue;
        for (int32_t f = 0; f < gAILinkFlags.count && f < kAILinkFlags; ++f) {
            const AILinkFlag& flag = gAILinkFlags.records[f];
            if (RyStrICmp(flag.shortName, a + 1) != 0)
                continue;
            if (a[0] == '+')
                EdgeGroup_ChangeEdgeFlags(group, flag.value, 0);
            else
                EdgeGroup_ChangeEdgeFlags(group, 0, flag.value);
            break;
        }
    }
    return 1;
}

int32_t AIAction_SetZoneAbility(AISystem* s, AIScriptInstance*, AICreature* c, char** args, int32_t count,
                                int32_t run)
{
    if (!run || !c || count < 1 || !args)
        return 1;
    AICreatureAI* target = c->ai;
    for (int32_t i = 0; i < count && AIHook_FindCharacter; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        const char* name = RyStrNICmp(a, "character=", 10) == 0 ? a + 10
                         : RyStrNICmp(a, "name=", 5) == 0       ? a + 5
                                                                : nullptr;
        if (!name)
            continue;
        if (AICreatureAI** found = AIHook_FindCharacter(s, name); found && *found)
            target = *found;
    }
    if (!target)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        if (Is(a, "clear")) {
            target->zoneAbility = 0;
        } else if (Is(a, "default")) {
            target->zoneAbility = 1;
        } else if (Is(a, "all")) {
            target->zoneAbility |= 0x1FF;
        } else if (a[0] == '+' || a[0] == '-') {
            for (const ZoneRecord& z : gAIZones) {
                const char code[2] = {char(z.code), 0};
                if (RyStrICmp(code, a + 1) != 0 && RyStrICmp(z.shortName, a + 1) != 0)
                    continue;
                if (a[0] == '+')
                    target->zoneAbility |= 1u << z.bit;
                else
                    target->zoneAbility &= ~(1u << z.bit);
                break;
            }
        }
    }
    return 1;
}

int32_t AIAction_LeaveGroup(AISystem*, AIScriptInstance*, AICreature* c, char**, int32_t, int32_t run)
{
    if (run)
        AIGroup_RemoveMember(c);
    return 1;
}

int32_t AIAction_SetExtraAICastLength(AISystem*, AIScriptInstance* instance, AICreature* c, char** args,
                                      int32_t count, int32_t)
{
    if (!c || !c->ai)
        return 1;
    float value = 0.0f;
    if (count >= 1 && args && args[0]) {
        const int32_t n = ParamOf(instance, args[0]);
        value = n >= 0 ? instance->params[n] : RyStrToFloat(args[0]);
    }
    c->ai->extraCastLength = value;
    return 1;
}

int32_t AIAction_SetRespawnLocator(AISystem*, AIScriptInstance* instance, AICreature* c, char** args,
                                   int32_t count, int32_t run)
{
    if (!run || !c || !c->ai || !c->ai->levelData)
        return 1;
    c->respawnLocator = instance ? instance->locator : nullptr;
    AIConvexLocator* found[32];
    int32_t foundCount = 0, named = 0;
    for (int32_t i = 0; args && i < count; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        if (Is(a, "clear")) {
            c->respawnLocator = nullptr;
            return 1;
        }
        const char* at = RyStrIStr(a, "locator");
        if (!at || std::strlen(at) < 8 || named >= 32)
            continue;
        ++named;
        if (AIConvexLocator* l = FindLocator(c->ai->levelData, at + 8))
            found[foundCount++] = l;
    }
    if (foundCount > 0)
        c->respawnLocator = found[RyRand() % uint32_t(foundCount)];
    return 1;
}

int32_t AIAction_FaceLocator(AISystem*, AIScriptInstance* instance, AICreature* c, char** args, int32_t count,
                             int32_t run)
{
    if (!c || !c->ai || !c->ai->levelData || !instance)
        return 1;
    if (run)
        instance->facingLocator = instance->locator;
    auto speed = reinterpret_cast<AIHookSpeedKeyword>(gAIHooks.slots[14]);
    for (int32_t i = 0; args && i < count; ++i) {
        const char* a = args[i];
        if (!a)
            continue;
        uint8_t mode = 0;
        if (speed && speed(a, &mode)) {
            if (c->ai->firstObject)
                c->ai->firstObject->mode = 7;
            continue;
        }
        const char* at = RyStrIStr(a, "name");
        if (!at)
            continue;
        instance->facingLocator = std::strlen(at) >= 5 ? FindLocator(c->ai->levelData, at + 5) : nullptr;
        ++i;
    }
    if (instance->facingLocator)
        instance->facingLocator->GetPosition(c->facingTarget);
    return instance->facingLocator ? 1 : 0;
}

int32_t AIAction_ReturnToState(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t)
{
    if (!instance || !instance->returnState)
        return 1;
    instance->pendingState = instance->returnState;
    instance->returnState = nullptr;
    return 0;
}

int32_t AIAction_Else(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t)
{
    if (!instance)
        return 1;
    const uint32_t open = instance->flags & 0x300;
    instance->flags &= ~0x300u;
    if (open == 0 || open == 0x200)
        instance->flags |= 0x200;
    return 1;
}

int32_t AIAction_EndIf(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t)
{
    if (instance)
        instance->flags &= ~0x300u;
    return 1;
}

int32_t AIAction_Label(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t)
{
    if (!instance || instance->label == 0xFF)
        return 1;
    instance->label = 0xFF;
    return 0;
}
