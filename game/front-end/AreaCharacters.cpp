/*
 * Builds the list of characters an area loads and the table of characters the players use.
 * AreaCharacters_Build empties both, adds the players' characters, the area's two lists, the
 * collection characters and then the dependants, and last sorts the list by class. Entries go in
 * through AreaCharacters_Add, where the first request for an id sets its source, so the order of
 * these steps matters. gSlotOf gives an id's position and has to be renewed whenever entries move.
 */
#include "game/front-end/AreaCharacters.h"

#include "game/characters/PlayerSlotType.h"
#include "game/chartypes/CharCollection.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cstring>

AreaCharacterList gAreaCharacters;
int16_t gPlayerCharacterTable[kPlayerTableCapacity + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
AreaCharacterServices gAreaCharacterServices = {};

namespace {

AreaCharacterServices& S() { return gAreaCharacterServices; }

constexpr uint32_t kHubBits = kAreaVehicle | kAreaBonus; // bits 0 and 2
constexpr int32_t kCollectionBits = 57;
constexpr int32_t kDependentCapacity = 16;
constexpr int32_t kPlayerTableFromList = 7;

// Where each id was last listed (the list changes only through Add and the
// reorder); a slot counts only while the entry there still holds the id, so
// the table is never cleared.
uint8_t gSlotOf[32768];

// The id must not be negative, as it indexes gSlotOf directly. After the list is emptied a stale
// slot fails the count test; after a rebuild it fails the id comparison.
int32_t Find(int16_t id)
{
    const int32_t at = gSlotOf[id];
    return at < gAreaCharacters.count && gAreaCharacters.entries[at].id == id ? at : -1;
}

struct PlayerTable {
    int32_t count = 0;
    void Put(int16_t id)
    {
        if (count < kPlayerTableCapacity)
            gPlayerCharacterTable[count++] = id;
    }
    bool Has(int16_t id) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (gPlayerCharacterTable[i] == id)
                return true;
        return false;
    }
};

bool FreePlayable(int16_t id)
{
    if (id < 0)
        return false;
    // An id outside the character list, or a missing list, skips the flag test and rests on
    // availability alone.
    if (id < gCharListCount && gCharList && (gCharList[id].kindFlags & 0x20u))
        return false;
    return CharType_IsAvailable(id, -1, 0) != 0;
}

bool HubPlayable(int16_t id)
{
    if (id < 0)
        return false;
    // Without the recordByte service no character passes, so player 2 falls back to player 1's
    // character in a hub.
    if (!S().recordByte || !(S().recordByte(id) & 4u))
        return false;
    return CharType_IsAvailable(id, -1, 0) != 0;
}

void AddList(const CharIdEntry* list, bool second, PlayerTable& table)
{
    for (const CharIdEntry* e = list; e && e->character != kCharIdEnd; ++e) {
        const auto id = static_cast<int16_t>(e->character);
        const bool negative = static_cast<int8_t>(e->flags) < 0;
        // In the second list a character whose record byte has 0x80 is skipped unless its entry's
        // own flags have 0x80 too. The first list takes such characters without this test.
        if (second && !negative && S().recordByte && (S().recordByte(id) & 0x80u))
            continue;
        if (AreaCharacters_Add(id, 1, e->flags))
            ++gAreaCharacters.areaEntries;
        // Entries with 0x80 also join the player table, but only up to seven, while the players
        // and the unlocked characters may fill all eight places.
        if (second && negative && !table.Has(id) && table.count < kPlayerTableFromList)
            table.Put(id);
    }
}

// The stable reorder by class: top, players and dependants, collection (with
// story characters that carry models), story, low priority, then the rest.
int32_t ClassOf(const AreaCharacterEntry& e)
{
    if (e.source & kCharSourceTop)
        return 0;
    // Bit 4 is tested as a bit, so it counts in combination with others, while the sources below
    // must match exactly. A source of 0x80 therefore matches none of them and sorts last.
    if ((e.source & 4u) || e.source == kCharSourceDependent)
        return 1;
    if (e.source == kCharSourceCollection)
        return 2;
    if (e.source == kCharSourceStory)
        return S().hasModelWords && S().hasModelWords(e.id) ? 2 : 3;
    if (e.source == kCharSourceLowPriority)
        return 4;
    return 5;
}

void Reorder()
{
    AreaCharacterList& l = gAreaCharacters;
    AreaCharacterEntry sorted[kAreaCharacterCapacity];
    int32_t n = 0;
    for (int32_t c = 0; c <= 5; ++c)
        for (int32_t i = 0; i < l.count; ++i)
            if (ClassOf(l.entries[i]) == c) {
                sorted[n] = l.entries[i];
                // Story characters with model words take on the collection source here, so later
                // readers of the list can't tell the two apart.
                if (c == 2)
                    sorted[n].source = kCharSourceCollection;
                ++n;
            }
    // Each entry has exactly one class, so n equals the count and the -1 entry behind the list
    // stays in place.
    memcpy(l.entries, sorted, sizeof(AreaCharacterEntry) * size_t(n));
    for (int32_t i = 0; i < n; ++i)
        gSlotOf[l.entries[i].id] = static_cast<uint8_t>(i);
}

} // namespace

int32_t AreaCharacters_Add(int16_t id, uint8_t load, uint8_t source)
{
    if (id < 0)
        return 0;
    AreaCharacterList& l = gAreaCharacters;
    const int32_t at = Find(id);
    if (at >= 0) {
        // Only flag 2 changes a listed entry; its source stays that of the first request.
        if (load == 2)
            l.entries[at].load = 2;
        return 0;
    }
    if (l.count >= kAreaCharacterCapacity)
        return 0;
    gSlotOf[id] = static_cast<uint8_t>(l.count);
    l.entries[l.count++] = {id, load, source};
    // The array has one entry more than the capacity, so the end mark fits even behind entry 150.
    l.entries[l.count].id = -1;
    return 1;
}

void AreaCharacters_Build(int16_t player1, int16_t player2, int32_t areaIndex)
{
    AreaCharacterList& l = gAreaCharacters;
    l.count = l.areaEntries = l.extraEntries = 0;
    l.entries[0] = AreaCharacterEntry{};
    for (int16_t& id : gPlayerCharacterTable)
        id = -1;
    const AreaRecord* area = gAreas && areaIndex >= 0 && areaIndex < gAreaCount ? &gAreas[areaIndex] : nullptr;
    const uint32_t flags = area ? area->flags : 0;
    // Player 2's request counts only along with one for player 1: with (-1, 9) the 9 is ignored
    // and both players are looked up in their slots.
    const int16_t requested[2] = {player1, player1 >= 0 ? player2 : static_cast<int16_t>(-1)};
    PlayerTable table;

    if ((flags & kHubBits) == kHubBits) {
        for (int16_t id : requested)
            if (id >= 0) {
                AreaCharacters_Add(id, 1, kCharSourcePlayer);
                table.Put(id);
            }
        if (S().freePlayUnlocked) {
            int16_t unlocked[kAreaCharacterCapacity];
            const int32_t n = S().freePlayUnlocked(unlocked, kAreaCharacterCapacity);
            for (int32_t i = 0; i < n && i < kAreaCharacterCapacity; ++i) {
                if (AreaCharacters_Add(unlocked[i], 1, kCharSourceStory))
                    ++l.extraEntries;
                if (!table.Has(unlocked[i]))
                    table.Put(unlocked[i]);
            }
        }
    } else {
        for (int32_t p = 0; p < 2; ++p) {
            int16_t id = requested[p];
            if (id < 0)
                id = Player_SlotCharacterType(p);
            if (id < 0)
                continue;
            AreaCharacters_Add(id, 1, kCharSourcePlayer);
            table.Put(id);
        }
    }
    // A lone player's character fills both places, so entry 1 is set for player 2 as well.
    if (table.count == 1)
        table.Put(gPlayerCharacterTable[0]);
    gPlayerCharacterTable[table.count < kPlayerTableCapacity ? table.count : kPlayerTableCapacity] = -1;

    if (area) {
        AddList(area->charLists[0], false, table);
        AddList(area->charLists[1], true, table);
        gPlayerCharacterTable[table.count] = -1;
    }

    if (!(flags & kAreaVehicle)) {
        uint32_t bits[2] = {};
        if (S().collectionBits)
            S().collectionBits(bits);
        for (int32_t b = 0; b < kCollectionBits; ++b) {
            if (!(bits[b >> 5] & (1u << (b & 31))))
                continue;
            bool satisfied = false;
            // The list grows during the loop, so a character added for one bit can satisfy a later
            // one. Bit 56, for example, is bit 24 of the second word.
            for (int32_t i = 0; i < l.count && S().satisfiesBit && !satisfied; ++i)
                satisfied = S().satisfiesBit(l.entries[i].id, b);
            const int16_t id = S().collectionCharacter ? S().collectionCharacter(b) : int16_t(-1);
            // Without a collectionCharacter service the id is -1, which AreaCharacters_Add turns
            // down.
            if (!satisfied && AreaCharacters_Add(id, 1, kCharSourceCollection))
                ++l.extraEntries;
        }
    } else if (!(flags & kAreaBonus)) {
        if (!FreePlayable(gPlayerCharacterTable[1]))
            gPlayerCharacterTable[1] = gPlayerCharacterTable[0];
        // Areas carry no free-play list: the default characters are used.
    } else if (!HubPlayable(gPlayerCharacterTable[1])) {
        gPlayerCharacterTable[1] = gPlayerCharacterTable[0];
    }

    if (l.count > 0) {
        CharIdItem listed[kAreaCharacterCapacity];
        const int32_t n = std::min(l.count, kAreaCharacterCapacity);
        for (int32_t i = 0; i < n; ++i)
            listed[i] = {l.entries[i].id, l.entries[i].load, l.entries[i].source};
        CharIdItem deps[kDependentCapacity] = {};
        CharList_CollectDependentIds(listed, n, gExtraModelRules, deps, kDependentCapacity, 0);
        for (int32_t i = 0; i < kDependentCapacity && deps[i].id != kCharIdListEnd; ++i)
            if (AreaCharacters_Add(deps[i].id, 1, kCharSourceDependent))
                ++l.extraEntries;
    }
    // Sorting comes last because dependants belong in class 1, next to the players, although they
    // are added at the end.
    Reorder();
}
