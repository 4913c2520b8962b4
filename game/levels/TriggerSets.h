#pragma once

// The level's trigger sets: groups of up to eight trigger gizmos (switches,
// magic targets, grapples, technos) with the point to stand at for each, and
// which set and trigger each character has been given to help with.

#include <cstdint>

struct GizmoHead;
struct CharacterInstance;

constexpr int32_t kTriggerSets = 32;        // set numbers 1 to 32
constexpr int32_t kTriggersPerSet = 8;
constexpr uint32_t kTriggerSetInUse = 0x4;  // the set's flags word

struct TriggerSet {
    GizmoHead* triggers[kTriggersPerSet] = {};
    float standPoints[kTriggersPerSet][4] = {};
    uint8_t count = 0;
    uint32_t flags = 0;
};

struct TriggerSetRecord {
    TriggerSet sets[kTriggerSets];
    // By character index: the set (0-31) and the trigger in it, -1 none.
    int8_t characterSet[64];
    int8_t characterTrigger[64];
    TriggerSetRecord();
};
extern TriggerSetRecord gTriggerSets;

// Empties every set and every character's assignment.
void TriggerSets_Reset();
// Set number n (1 to 32), null outside.
TriggerSet* TriggerSets_Get(int32_t number);
// The trigger the character is given (its set and trigger index), false when none or out of range.
bool TriggerSets_Assigned(const CharacterInstance* character, int32_t* set, int32_t* trigger);
// Gives the character set number n to help with (its trigger is chosen later); false outside 1-32.
bool TriggerSets_Use(const CharacterInstance* character, int32_t number);
