#pragma once

// Movement orders and the script commands that give them: the standing
// order of a script instance (with the formation places it turns into), the
// goal handed to the character every frame, the framework's movement,
// facing and waiting commands, the perception settings, and the locator
// route commands.

#include "gameapi/ai/AIScriptRunner.h"

#include <cstdint>

class AIConvexLocator;

// ---- formations --------------------------------------------------------------

constexpr int32_t kAIFormations = 16;
constexpr int32_t kAIFormationPoints = 4;
constexpr uint32_t kAIFormationReverse = 0x4;
constexpr uint32_t kAIFormationActive = 0x8;
constexpr uint32_t kAIFormationVisitedFlag = 0x10;
constexpr uint8_t kAIFormationCentre = 0x1;
constexpr uint32_t kAIFormationMove = 0x8; // the move bit of the type value, kept clear

struct AIFormationPoint {
    float position[3];
    uint32_t angle; // a 16-bit angle
    uint8_t enabled;
    uint8_t flag;   // bit 1 marks the formation when visited
};

// One formation record under both of its names: the AI's formation (members
// across, spacings, type) and the game's (commander, points, flags).
struct AIFormation {
    uint8_t inUse;
    int32_t across;
    float xSpacing;
    float zSpacing;
    uint32_t type;
    AIScriptInstance* commander;
    uint8_t pointCount;
    uint8_t mode;  // kAIFormationCentre
    uint32_t flags; // kAIFormation* bits
    AIFormationPoint points[kAIFormationPoints];
    float sideSpacing;
};
using GameFormation = AIFormation;

// A free record of the sixteen, or null for 0 across or none free.
AIFormation* AIFormation_Create(int32_t across, float xSpacing, float zSpacing, uint32_t type);
void AIFormation_Free(AIFormation* formation);
// Puts the member on its formation point: a follow order to its place.
void Formation_PlaceMember(AIScriptInstance* instance);

// ---- orders and goals --------------------------------------------------------------

// Puts a path to the locator on the brain, reporting its task state to
// *completion; without queue the brain's earlier tasks go first. 0 when no
// task was made.
int32_t AIScript_BrainPathToLocator(Brain* brain, AIConvexLocator* locator, uint32_t* completion, int32_t queue);

// The standing order: target point (null keeps the last), a = speed or
// radius, mode (0-7 as the brain's modes, 8 the group formation), b = goal
// range, c = a target record, d = a navigation node.
void AIScriptInstance_SetOrder(AIScriptInstance* instance, const float* target, float a, uint32_t mode, float b,
                               void* c, uintptr_t d);
// The same order given through the character: its goal for this frame.
void AICharacter_SetGoal(AICreature* character, const float* target, float targetRadius, uint32_t mode,
                         float goalRadius, void* targetCharacter, ConvexNode* node);

// A follow request: a follow order to the followed character (at its move
// radius, 0 with flag 2 "ignore radius") or else to the point, at the
// distance. Flag 1 ("can go off path") is kept by the caller, read by no step.
constexpr uint32_t kAIFollowOffPath = 1;
constexpr uint32_t kAIFollowIgnoreRadius = 2;
void AICharacter_Follow(AICreature* character, const float* point, AICreature* followed, uint32_t flags,
                        float distance);

// The game's gait words ("RUN" 0, "WALK" 1, "TIPTOE" 2); 16 when the word is
// not one. Null: no gait words.
using AIHookGaitWord = int32_t (*)(const char* word);
extern AIHookGaitWord AIHook_GaitFromWord;
// A perception default the game knows for the character (the spawner's,
// else its type's); 0 when it has none.
using AIHookPerceptionDefault = int32_t (*)(AICreature* character, int32_t which, float* value);
extern AIHookPerceptionDefault AIHook_PerceptionDefault;
// The game's answer to "must_reach_destination" when the path is blocked.
using AIHookReachDestination = int32_t (*)(AICreature* character, AIConvexLocator* locator);
extern AIHookReachDestination AIHook_ReachDestination;

// The name a locator is looked up by: "indexed" appends _index, "personal"
// _name, "random=N" _0 to _N-1 (the first that applies). out holds 128.
void AIScript_LocatorName(char* out, const char* name, AICreature* character, int32_t indexed, int32_t personal,
                          int32_t randomCount);
// "randomangle=A" in units of 256 angle units, 0 to 128.
int32_t AIScript_RandomAngleUnits(const char* value);

// ---- commands ------------------------------------------------------------------------

int32_t AIAction_Circle(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_CircleOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_CirclePlayer(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FollowPlayer(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FollowOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_RetreatFromOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_RetreatFromNearestOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_MoveAwayFromPlayer(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// Keeps away from player 2 (a wandering brain keeps the goal radius away).
int32_t AIAction_MoveAwayFromPlayer2(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_MoveAwayFromOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FacePlayer(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FaceOpponent(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetMoveRadius(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetViewDistance(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetHearDistance(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetMaxViewHeight(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetMinViewHeight(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetLocator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_GoToLocator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// Walks the character back to its spawn origin, then waits.
int32_t AIAction_GoToOrigin(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// "FollowPath" and "Meander": hands the brain a wander task; never finishes.
int32_t AIAction_FollowPath(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// Applies a gait word through the game's hook; 0 when the word is none.
int32_t AIScript_TakeGaitWord(AICreature* character, const char* word);
