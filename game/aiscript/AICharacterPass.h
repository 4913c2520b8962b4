#pragma once

// The game's half of character AI for one frame: timers, the truce, the
// goodie, baddie and neutral lists, the slot table, the AI system's update
// of every active character with the game's own rules (unstuck, hover), the
// avoidance list, then sight, steering, hostility, turrets and the attack order.

#include <cstdint>

struct AISystem;
struct CharacterInstance;
struct WorldInfo;

constexpr int32_t kAIPassListSize = 64;

struct AIPassState {
    float partyDelays[8] = {};
    float crowdPressure = 0.0f;
    int32_t loopIndex = 0;
    int32_t visibleCount = 0;   // the AI-visible characters' counter, cleared each frame
    // Lists of the last frame: goodies (A), baddies then neutrals (B), neutrals (C), avoidance.
    CharacterInstance* goodies[kAIPassListSize] = {};
    CharacterInstance* baddies[kAIPassListSize * 2] = {};
    CharacterInstance* neutrals[kAIPassListSize] = {};
    CharacterInstance* avoid[kAIPassListSize] = {};
    int32_t goodieCount = 0, baddieCount = 0, neutralCount = 0, avoidCount = 0;
    uint64_t hostileUnion = 0;
    // The level's values the pass reads.
    uint8_t sightStep = 0;      // the line-of-sight step length (level byte 278)
    uint32_t levelFlags84 = 0;  // bit 1: neutral avoidance priority counts down
    float extraReach = 2.0f;    // the game setting for characters something is hostile to
};
extern AIPassState gAIPass;

// One character's AI update in the level's AI system: its brain joins the level's manager, its
// creature record takes its place and opponent, the scripts and brains run and a computer-driven
// character steers to the move point they leave. The AI runs on the frames the character is
// updated, in the air too (a jump across a link is steered all the way); can-navigate goes
// along as the word the AI update passes by.
void AIGame_UpdateCharacter(AISystem* system, CharacterInstance* c, int32_t canNavigate, float updateTime,
                            int32_t updated);

// The AI system's two players: the camera targets (null: absent), seen by the
// AI scripts through views that the next call refreshes.
// A removed character's brain leaves the level's AI manager (nothing without one).
void AIWorld_RemoveCharacter(WorldInfo* world, CharacterInstance* character);
void AIGame_SetPlayers(AISystem* system, CharacterInstance* first, CharacterInstance* second);
// The level's AI system the default pass reads, set by the level's AI data load.
extern AISystem* gLevelAISystem;
// Level start: the system over the world's AI data (none without), the
// scripts bound to it, then the level scripts set up.
void AIGame_LevelStart(WorldInfo* world);
// The level's AI data is about to go: a system over it is dropped with the
// level scripts that run its scripts.
void AIGame_ForgetLevelData(struct AILevelData* data);
// The world update's level-script step (nothing without a system).
void AIGame_LevelScriptsStep();
// The character's script switched to the named state; 0 when it has none.
int32_t AIGame_CharacterGotoState(CharacterInstance* c, const char* state);
// A message to the character: its script switched to the named state and run
// once at once with the frame time; 0 (the script left alone) without the state.
int32_t AIGame_CharacterMessage(CharacterInstance* c, const char* state);
// The character's script run for one frame.
void AIGame_RunCharacterScript(CharacterInstance* c);

constexpr uint32_t kNavJump = 0x1;         // the "Jump" navigation ability
constexpr uint32_t kAIFlagStuck = 1u << 18;
constexpr uint32_t kAIFlagInAvoidList = 1u << 11;
constexpr uint32_t kRequestJump = 64;
// State bit 10: the character is limited to one input while the cameras limit pads (they never do here).
constexpr uint32_t kCharPadLimited = 1u << 10;

void AIGame_CharacterPass(WorldInfo* world);
