#pragma once

// The per-character AI update: the first "Initialise" run, the brain placed
// on the graph, the script, the frame's goal handed to the brain, the
// brain's update with its obstacle steering, and the move point and gait the
// locomotion reads.

#include "gameapi/ai/AISystem.h"

#include <cstdint>

class AIManager;
class Brain;

// What the update reads of the game's character record.
struct AICharacterState {
    Brain* brain;
    float position[3];
    uint16_t yaw;      // 65536 a turn
    float radius;
    float speed;
    uint8_t onGround;
    uint32_t flags;    // bits 9-10: 1 and 0 while the AI is suspended
};

// The game's access to its characters, installed by the game because the
// framework never links it (each may be null).
struct AICharacterHooks {
    // Fills the state; 0 when the record is not a character.
    int32_t (*read)(void* character, AICharacterState* state) = nullptr;
    // The frame's reset of the character: its special handle cleared and
    // its frame bit (bit 19) cleared.
    void (*frameReset)(void* character) = nullptr;
};
extern AICharacterHooks gAICharacterHooks;

// The script runner the update calls (AIScript_Update unless a test puts a
// recorder in its place), and the state lookup "Initialise" needs.
using AIScriptRunFn = void (*)(AISystem*, void*, AICreature*, AIScriptInstance*, float, int32_t);
extern AIScriptRunFn gAIScriptRun;
// Enters the state of that name of the instance's current script (1), or
// leaves the instance alone (0); the current state goes to previous. By
// default through the script system's lookup and state entry.
using AIScriptEnterNamedFn = int32_t (*)(AIScriptInstance* instance, const char* name, void** previous);
using AIScriptReenterFn = void (*)(AIScriptInstance* instance, void* state);
extern AIScriptEnterNamedFn gAIScriptEnterNamed;
extern AIScriptReenterFn gAIScriptReenter;

// Goal-mode bits and the other bits of the creature's AI flags word.
constexpr uint32_t kAIGoalModeMask = 0xF;
constexpr uint32_t kAIInitialised = 1u << 14;
constexpr uint32_t kAIPathBlocked = 1u << 18;
constexpr uint32_t kAICountdownShift = 21;
constexpr uint32_t kAICountdownMask = 0xFu << kAICountdownShift;

// One frame of the character's AI.
void AICharacter_Update(AISystem* system, void* character, AICreature* creature, uint32_t unused, float frameTime,
                        int32_t aiActive);
// The brain's frame; speed level and desired direction are the result.
void Brain_Update(Brain* brain, const float* frameTime);
// The obstacle pass on demand (made on first use).
void Brain_UpdateSteering(Brain* brain, const float* frameTime);
// The physics scene the steering of a manager's brains queries (the
// container's; tests set one).
struct KineScene;
extern KineScene* (*gAIPhysicsSceneOf)(AIManager* manager);
