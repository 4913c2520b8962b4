/*
 * Works out the current story year from the completed flags in the save's level records each time
 * it is asked, so no separate year value has to be kept in step. Story_BindRoles resolves level
 * and area names into gStory first; an unbound role then simply never matches. The year picks the
 * version of a level and the guide's hub, while the door, sound, Christmas and extras rules read
 * the same bindings, the current world or the save.
 */
#include "game/progress/StoryYears.h"

#include "game/levels/GameWorld.h"
#include "game/extras/Extras.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

StoryBindings gStory;
// While this is null a door has no target, so it counts as closed unless openLevels is set.
LevelRecord* (*gDoorTargetLevel)(const void* door) = nullptr;

namespace {

// Stays -1 for a null name or when the lookup stores no index, which later tests read as an absent
// role.
int32_t LevelSlot(const char* name)
{
    int32_t index = -1;
    if (name)
        Level_FindByName(name, &index);
    return index;
}

LevelRecord* LevelAt(int32_t slot)
{
    return gLevels && slot >= 0 && slot < gLevelCount ? &gLevels[slot] : nullptr;
}

bool Completed(const LevelRecord* level) { return (Level_ProgressFlags(level) & kLevelProgressCompleted) != 0; }

// Compares addresses, so the record must come from gLevels itself; a copy of it would not match.
bool IsLevel(const LevelRecord* level, int32_t slot) { return level && slot >= 0 && level == LevelAt(slot); }

bool StoryHub(const AreaRecord* area) { return area && (area->areaBits & 0x02) != 0; }

// "Y<year>" and the name past its first two characters; false when the
// name is too short to carry a year prefix or the result does not fit.
int32_t Variant(int32_t levelIndex, int32_t year)
{
    const LevelRecord* level = LevelAt(levelIndex);
    char candidate[32];
    if (!level || !Level_YearVariantName(candidate, year, level->name))
        return levelIndex;
    int32_t found = -1;
    const LevelRecord* match = Level_FindByName(candidate, &found);
    // A variant counts only if it exists and names a common file; otherwise the caller gets its
    // own index back.
    return match && match->commonFile[0] ? found : levelIndex;
}

// Either the level asked about or the level the world is in may supply the common file.
bool HasCommonFile(const WorldInfo* world, int32_t levelIndex)
{
    const LevelRecord* level = LevelAt(levelIndex);
    if (level && level->commonFile[0])
        return true;
    return world && world->level && world->level->commonFile[0];
}

} // namespace

bool Level_YearVariantName(char (&out)[32], int32_t year, const char* name)
{
    // The bounded length copes with a name that fills its field without a terminator.
    const size_t length = name ? strnlen(name, sizeof(LevelRecord::name)) : 0;
    if (length < 2)
        return false;
    // For "Y1CavernStory" and year 3, the last 11 of 13 characters are kept, giving
    // "Y3CavernStory".
    const int written = snprintf(out, sizeof out, "Y%d%.*s", static_cast<int>(year), static_cast<int>(length - 2),
                                 name + 2);
    // snprintf returns the length it wanted to write, so 32 or more means the name was cut off.
    return written > 0 && written < static_cast<int>(sizeof out);
}

void Story_BindRoles(const StoryRoleNames& names)
{
    for (int i = 0; i < 3; ++i) {
        gStory.closingLevel[i] = LevelSlot(names.closingLevel[i]);
        // Only the pointer is kept, so the area name strings must outlive the bindings; the levels
        // are resolved to slots here.
        gStory.closingAreaName[i] = names.closingArea[i];
    }
    for (int i = 0; i < 4; ++i)
        gStory.hubArea[i] = names.hubArea[i] ? Area_FindByName(names.hubArea[i], nullptr) : nullptr;
    gStory.lobbyLevelY4 = LevelSlot(names.lobbyLevelY4);
    gStory.owleryLevelY4 = LevelSlot(names.owleryLevelY4);
    gStory.shopLevelY2 = LevelSlot(names.shopLevelY2);
    gStory.flashbackLevelY2 = LevelSlot(names.flashbackLevelY2);
}

uint8_t Level_ProgressFlags(const LevelRecord* level)
{
    if (!level || !gSaveData.levels || level->index < 0 ||
        static_cast<uint32_t>(level->index) >= SaveLayout::kLevelCapacity)
        return 0;
    // Byte 3 is the top byte of the entry's first little-endian word, so bit 24 of that word is
    // bit 0 here.
    return gSaveData.levels[static_cast<uint32_t>(level->index) * SaveLayout::kLevelEntryBytes + 3];
}

int32_t Story_GetCurrentYear(WorldInfo*, void*)
{
    // Searches from the latest year down, so the highest completed closing level decides even if
    // an earlier one is unmarked: year 3's closing level gives 4. With none completed the year is
    // 1.
    for (int32_t year = 3; year >= 1; --year)
        if (Completed(LevelAt(gStory.closingLevel[year - 1])))
            return year + 1;
    return 1;
}

int32_t Story_IsYearUnlocked(int32_t year)
{
    if (year == 1)
        return 1;
    if (year < 2 || year > 4)
        return 0;
    // A year depends on the closing area of the year before it: year 2 reads entry 0, year 4 entry
    // 2.
    const char* name = gStory.closingAreaName[year - 2];
    const AreaRecord* area = name ? Area_FindByName(name, nullptr) : nullptr;
    if (!area)
        return 0;
    // One completed level of that area is enough, whereas the current year advances only on the
    // bound closing level, so the two answers can differ.
    for (int32_t i = 0; i < area->levelCount && i < kAreaMaxLevels; ++i)
        if (Completed(LevelAt(area->levels[i])))
            return 1;
    return 0;
}

int32_t Level_ResolveYearVariant(WorldInfo* world, int32_t levelIndex)
{
    if (levelIndex < 0)
        return levelIndex;
    const int32_t year = Story_GetCurrentYear(world, nullptr);
    // In year 1 the index is returned untouched, without a name lookup.
    if (year == 1 || !HasCommonFile(world, levelIndex))
        return levelIndex;
    return Variant(levelIndex, year);
}

int32_t Level_ResolveFirstYearVariant(WorldInfo* world, int32_t levelIndex)
{
    if (levelIndex < 0 || !HasCommonFile(world, levelIndex))
        return levelIndex;
    if (Story_GetCurrentYear(world, nullptr) == 1)
        return levelIndex;
    return Variant(levelIndex, 1);
}

AreaRecord* Guide_GetYearHubArea(WorldInfo* world)
{
    const int32_t year = Story_GetCurrentYear(world, nullptr);
    if (year < 0)
        return nullptr;
    // The hub is used only if it contains the world's level; otherwise the guide stays with the
    // world's own area.
    if (year >= 1 && year <= 4) {
        AreaRecord* hub = gStory.hubArea[year - 1];
        if (hub && world && Area_HasEnabledLevel(hub, world->level))
            return hub;
    }
    return world ? world->area : nullptr;
}

int32_t Door_IsTargetOpen(const void* door, WorldInfo* world)
{
    const LevelRecord* target = gDoorTargetLevel ? gDoorTargetLevel(door) : nullptr;
    // Tested before the target, so the switch opens even a door that leads nowhere.
    if (gStory.openLevels)
        return 1;
    if (!target || !world)
        return 0;
    if (world->yearIndex == target->year)
        return 1;
    if (Area_HasEnabledLevel(world->area, target))
        return 1;
    // The reverse of the test above: the door also opens when the target's area contains the level
    // the world is in.
    const AreaRecord* own = gAreas && target->areaIndex < gAreaCount ? &gAreas[target->areaIndex] : nullptr;
    return Area_HasEnabledLevel(own, world->level);
}

float Door_GetTimeScale(WorldInfo* world, const void* door)
{
    // The check for a null door matters because guideTargetDoor is null when the guide has no
    // target, and two nulls would compare equal.
    if (world && StoryHub(world->area) && door && door == gStory.guideTargetDoor)
        return 0.35f;
    return 1.0f;
}

int32_t Area_IsChristmas(int32_t areaIndex)
{
    // The cheat applies to any index, even an invalid one; without it, only a story hub during the
    // library task qualifies.
    if (Extras_IsOn("CHEAT_CHRISTMAS"))
        return 1;
    if (areaIndex < 0 || !gAreas || areaIndex >= gAreaCount || !StoryHub(&gAreas[areaIndex]))
        return 0;
    return gStory.guideTaskName && RyStrICmp(gStory.guideTaskName, "LibraryStory") == 0 ? 1 : 0;
}

void Extras_CountFound(int32_t* outFound, int32_t* outTotal)
{
    int32_t total = 0;
    for (int32_t i = 0; gExtras.list && i < gExtras.count; ++i)
        if (static_cast<uint16_t>(gExtras.list[i].level) != 0xFFFF)
            ++total;
    int32_t found = 0;
    // Counts flagged levels, not list entries, and stops at the total, so 12 flagged levels
    // against a total of 10 report 10.
    if (gSaveData.levels && gLevels && gLevelCount > 0 && total > 0)
        for (int32_t i = 0; i < gLevelCount && found < total; ++i)
            if (Level_ProgressFlags(&gLevels[i]) & kLevelProgressExtraFound)
                ++found;
    if (outFound)
        *outFound = found;
    if (outTotal)
        *outTotal = total;
}

int32_t Extras_AllowedInLevel(uint32_t maskLow, uint32_t maskHigh)
{
    // Only a mask with bit 23 and nothing else is restricted; one further bit in either half
    // allows it everywhere.
    if (maskLow != 0x800000 || maskHigh != 0 || !gCurrentWorld || !gCurrentWorld->level)
        return 1;
    const LevelRecord* level = gCurrentWorld->level;
    return IsLevel(level, gStory.shopLevelY2) || IsLevel(level, gStory.flashbackLevelY2) ? 0 : 1;
}

int32_t Level_AllowAmbientSound(WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    // The two levels take opposite camera modes: the lobby allows sound in 1 and 2, the owlery
    // only in 0.
    if (IsLevel(level, gStory.lobbyLevelY4))
        return gStory.cameraMode == 1 || gStory.cameraMode == 2 ? 1 : 0;
    if (IsLevel(level, gStory.owleryLevelY4))
        return gStory.cameraMode == 0 ? 1 : 0;
    return 1;
}
