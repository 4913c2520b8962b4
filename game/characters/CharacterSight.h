#pragma once

// Sight, hostility and targets: the pool's sight masks (range, height window,
// line of sight), the hostility pass that turns sight, attack noises and the
// truce into hostility masks and targets, the attack events and the reset.
// Masks are 64-bit, bit j for pool index j.

#include <cstdint>

struct AISystem;
struct CharacterInstance;
struct CharacterPool;

// AI flag bits (+520) the passes keep.
constexpr uint32_t kAIFlagTargetChanged = 1u << 9;      // last cycle
constexpr uint32_t kAIFlagTargetChanging = 1u << 10;    // this cycle
constexpr uint32_t kAIFlagSomeoneHostile = 1u << 12;
constexpr uint32_t kAIFlagNeedsSight = 1u << 15;
// State bits (+4): always within reach, no line-of-sight test, sees all cycle, jumping.
constexpr uint32_t kCharAlwaysInReach = 1u << 11;
constexpr uint32_t kCharNoSightTest = 1u << 12;
constexpr uint32_t kCharSeesAll = 1u << 13;
constexpr uint32_t kCharJumping = 1u << 15;
// Flags +4532 bit 18: a moving player that can be heard.
constexpr uint32_t kCharHeardMoving = 1u << 18;
// Flags +4564 bit 13: exempt from the truce.
constexpr uint32_t kCharTruceExempt = 1u << 13;

struct AttackEvent {
    CharacterInstance* character;
    float position[3];
    float timeToLive;
};

struct CharacterSightState {
    int32_t truce = 1;        // 1: nobody newly becomes hostile to the party
    int32_t truceLock = 0;    // while non-zero the AI pass leaves the truce alone
    AttackEvent eventA = {};
    AttackEvent eventB = {};
    float eventLifetimeA = 10.0f;
    float eventLifetimeB = 2.0f;
    int32_t passCursor = 0;   // where the hostility pass resumes
    int32_t cycleDirty = 0;   // a next target changed during the cycle: run another first
    int32_t cycleComplete = 0;
    int32_t engaged[3] = {};  // with the party, with the first camera target, with the second
    uint32_t levelFlags84 = 0; // bit 1: already-hostile characters are only alerted
    // What the truce rules read of the game, the level and the area.
    int32_t gameModeFlag = 0;  // the first game-wide mode flag
    uint32_t levelFlags80 = 0; // bit 24: the party may keep the truce
    int32_t areaBit6 = 1;      // the area has bit 6 of its byte 145, or there is no area
    // The pass's working state between frames.
    int32_t baddieCursor = 0;
    CharacterInstance* bestAttacker = nullptr;
    float bestWeight = 1.0e9f;
    float bestDistance = 1.0e9f;
    int32_t pairTests = 0; // pairs tested this frame
};
extern CharacterSightState gCharacterSight;

// The game's exemption hook: whether the character is exempt in that kind.
extern int32_t (*gCharacterExemption)(const CharacterInstance* c, int32_t kind);
// Whether a character's scene zone is in view (null: always).
extern int32_t (*gCharacterZoneInView)(const CharacterInstance* c);

// The level's line-of-sight table (the sight pass's): whether a sees b.
bool Character_Sees(const CharacterInstance* a, const CharacterInstance* b);
void CharacterPool_UpdateSight(CharacterPool* pool, int32_t budget, int32_t goodieCount, CharacterInstance** goodies,
                               int32_t baddieCount, CharacterInstance** baddies, float stepLength);
// The baddie list holds the baddies followed by the neutrals.
void AIGame_UpdateHostility(AISystem* system, int32_t avoidCount, CharacterInstance** avoid, int32_t goodieCount,
                            CharacterInstance** goodies, int32_t baddieCount, CharacterInstance** baddies,
                            uint64_t* hostileUnion);
void Character_NoteAttackEvent(CharacterInstance* c, const float* position, int32_t alsoB);
void AIGame_ResetHostility(int32_t keepWhenFighting);
// While set, the level start set-up clears the hostility left from before
// (AIGame_ResetHostility with 0); on unless the game turns it off.
extern int32_t gResetHostilityAtLevelStart;

// Whether a party character breaks the truce by its type (without the
// attack-event rule).
bool Character_BreaksTruce(const CharacterInstance* c);
