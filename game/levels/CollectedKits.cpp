/*
 * Keeps the list of collected kit pieces with a running count for the loaded level. EnterLevel
 * rebuilds that count from the list, and Add keeps it in step afterwards, so it has to change
 * wherever entries for the loaded level do.
 */
#include "game/levels/CollectedKits.h"

#include <cstring>

CollectedKitList gCollectedKits;
LevelKitCount gLevelKits;
BonusKitCounter gBonusKits;

int32_t CollectedKits_OfLevel(int16_t levelId)
{
    const CollectedKitList& l = gCollectedKits;
    int32_t n = 0;
    for (int32_t i = 0; i < l.count && i < kCollectedKitEntries; ++i)
        n += l.entries[i].levelId == levelId ? 1 : 0;
    return n;
}

bool CollectedKits_Has(const char* name, int16_t levelId)
{
    const CollectedKitList& l = gCollectedKits;
    for (int32_t i = 0; name && i < l.count && i < kCollectedKitEntries; ++i)
        if (l.entries[i].levelId == levelId && std::strcmp(l.entries[i].name, name) == 0)
            return true;
    return false;
}

bool CollectedKits_Add(const char* name, int16_t levelId)
{
    CollectedKitList& l = gCollectedKits;
    // The loaded level uses its running count; another level's entries are counted by a scan.
    const int32_t pieces = levelId == l.levelId ? l.levelPieces : CollectedKits_OfLevel(levelId);
    // Refused before anything is written, so a failed call leaves list and counters alone.
    if (pieces >= kLevelKitPieces || l.count < 0 || l.count >= kCollectedKitEntries)
        return false;
    CollectedKit& e = l.entries[l.count++];
    e = CollectedKit{};
    // The buffer holds 34 characters, so a name of 32 fits with its terminator.
    if (name && std::strlen(name) <= static_cast<size_t>(kCollectedKitNameMax))
        std::strcpy(e.name, name);
    e.levelId = levelId;
    if (levelId == l.levelId)
        ++l.levelPieces;
    return true;
}

void CollectedKits_EnterLevel(int16_t levelId, int32_t total)
{
    gCollectedKits.levelId = levelId;
    gCollectedKits.levelPieces = CollectedKits_OfLevel(levelId);
    gLevelKits = LevelKitCount{};
    gLevelKits.total = total;
}

void CollectedKits_Reset()
{
    // Old entries stay in the array, but the scans stop at the count.
    gCollectedKits.count = 0;
    gCollectedKits.levelId = -1;
    gCollectedKits.levelPieces = 0;
    gLevelKits = LevelKitCount{};
    gBonusKits = BonusKitCounter{};
}
