// The level's trigger-set record.

#include "game/levels/TriggerSets.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

#include <cstring>

// Keeps, for each character pool index, the trigger set that character helps with and the trigger
// within it. Callers pass set numbers from 1, while the record stores them from 0.
static_assert(kCharacterPoolSize == 64, "one assignment per pool place");

TriggerSetRecord gTriggerSets;

TriggerSetRecord::TriggerSetRecord()
{
    // Filling with 0xFF bytes makes each int8_t entry read as -1, meaning none.
    std::memset(characterSet, -1, sizeof characterSet);
    std::memset(characterTrigger, -1, sizeof characterTrigger);
}

void TriggerSets_Reset() { gTriggerSets = TriggerSetRecord{}; }

TriggerSet* TriggerSets_Get(int32_t number)
{
    return number >= 1 && number <= kTriggerSets ? &gTriggerSets.sets[number - 1] : nullptr;
}

bool TriggerSets_Assigned(const CharacterInstance* character, int32_t* set, int32_t* trigger)
{
    if (!character || character->index >= kCharacterPoolSize)
        return false;
    const int32_t s = gTriggerSets.characterSet[character->index];
    const int32_t t = gTriggerSets.characterTrigger[character->index];
    // The set's count is read on each query, so a stored trigger stops counting if the set
    // shrinks: with count 3, trigger 2 passes and 3 fails. On failure the outputs stay untouched.
    if (s < 0 || s >= kTriggerSets || t < 0 || t >= gTriggerSets.sets[s].count || t >= kTriggersPerSet)
        return false;
    *set = s;
    *trigger = t;
    return true;
}

bool TriggerSets_Use(const CharacterInstance* character, int32_t number)
{
    TriggerSet* set = TriggerSets_Get(number);
    if (!set || !character || character->index >= kCharacterPoolSize)
        return false;
    int8_t& current = gTriggerSets.characterSet[character->index];
    // A new set drops the trigger chosen in the old one.
    if (current != number - 1)
        gTriggerSets.characterTrigger[character->index] = -1;
    // Set 32 is stored as 31.
    current = int8_t(number - 1);
    set->flags |= kTriggerSetInUse;
    return true;
}
