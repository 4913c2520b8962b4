#pragma once

// Studs: values split into stud pickups or awarded straight to the counter,
// coins counted with the multiplier, studs lost on hits, heart drops, and
// the per-frame stud record of each player.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct WorldTextEntry;

// A player's stud record; the character's stud-record pointer addresses its
// first field.
struct PlayerStudRecord {
    uint64_t studs = 0;
    float pulse = 1.0f;
    uint16_t lastStudModel = 0;
    uint8_t multiplier = 1;
    float multiplierTime = 0.0f;
};
extern PlayerStudRecord gPlayerStudRecords[2];

constexpr uint64_t kStudValueCap = 512000;

// The record behind the character's stud-record pointer; null without one.
PlayerStudRecord* Pickups_StudRecordOf(const CharacterInstance* c);
// Points a player's character at its record.
void Pickups_AttachStudRecord(CharacterInstance* c, int32_t player);
// 1 while the character is in play (both side bits, no death state).
bool Pickups_InPlay(const CharacterInstance* c);

// Counts per stud kind (ascending) of a value: greedy from the top, or drawn
// at random with Pickups_RandomStudKind.
void Pickups_SplitValue(uint64_t value, int32_t randomSplit, int32_t counts[4]);
int32_t Pickups_SpawnValue(uint64_t value, int32_t hearts, int32_t torpedoes, const float* position,
                           const float* launch, int32_t player, float scale, float floorHeight,
                           CharacterInstance* heartCollector, int32_t randomSplit, int32_t direct);
int32_t Pickups_SpawnValueWithHeart(const float* position, int32_t player, uint64_t value, int32_t torpedoes,
                                    int32_t randomSplit);
void Pickups_AwardValue(uint64_t value, const float* position, int32_t player, int32_t randomSplit);
void Pickups_CollectCoin(WorldInfo* level, const float* position, int32_t kind, int32_t variant,
                         CharacterInstance* collector);
// Move routine of a hub-like stud icon: its target follows the player's
// counter icon.
void Pickups_HubIconTarget(WorldTextEntry* icon);
// End routine of a flying stud icon.
void Pickups_CountStud(WorldTextEntry* icon);
uint64_t Character_GetStudLoss(CharacterInstance* c, int32_t severity);
// The studs a character loses to a blow of that kind (3: coins dropped).
inline uint64_t Character_GetCoinLoss(CharacterInstance* c, int32_t kind) { return Character_GetStudLoss(c, kind); }

// The game's pickup-value table: stud values with one entry current (-1 none).
struct PickupValueTable {
    const uint64_t* values = nullptr;
    int32_t count = 0;
    int32_t current = -1;
};
extern PickupValueTable gPickupValues;
// The current entry's stud value; false without a current entry.
bool PickupValues_Current(uint64_t* out);
// The chance (16.16) of a heart drop.
uint32_t Pickups_HeartDropChance();
int32_t Pickups_RollHeartDrop();
// A stud counter of the status display: the value centred at y with the two
// players' icons beside it; storePositions keeps the icons' x for hub flights.
void Pickups_DrawStudCounter(uint64_t value, float y, float scale, int32_t storePositions, float fade, uint8_t red,
                             uint8_t green, uint8_t blue);
// The printed width of a text at a scale (the stud counter's default measure).
float Pickups_MeasureText(const char* text, float scale);
// "x<multiplier>" thrown off the victim when the attacker's multiplier is above 1.
void Pickups_ShowMultiplier(const CharacterInstance* attacker, const CharacterInstance* victim);
void Pickups_StepMultiplier(CharacterInstance* c, int32_t step, int32_t maximum, float time);
// The same two under the names the fighting code gives them.
inline void Character_RaiseMultiplier(CharacterInstance* c, int32_t add, int32_t cap, float time)
{
    Pickups_StepMultiplier(c, add, cap, time);
}
inline void Character_ShowMultiplierText(const CharacterInstance* attacker, const CharacterInstance* victim)
{
    Pickups_ShowMultiplier(attacker, victim);
}
void Pickups_ResetStudRecord(PlayerStudRecord* record);
void Pickups_UpdateStudRecord(PlayerStudRecord* record, int32_t inPlay, int32_t player);
void Pickups_SetStudTarget(WorldInfo* level);
int32_t Pickups_AwardsDirectly(const WorldInfo* level);
int32_t Pickups_IsSharedCounterArea(const WorldInfo* level);
