/*
 * Keeps the table of extras, which of them are switched on, and where their bricks are found.
 * Extras_Init installs a list and clears its run-time state; bricks are linked to areas and levels
 * after that, because a new Init wipes the links. Switching a row rebuilds one combined effect
 * mask in gExtras, which the flag and score queries read. Unlocked rows and found bricks are kept
 * as bits in the save data instead, so they do not depend on the on/off state.
 */
#include "game/extras/Extras.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/characters/Players.h"
#include "game/hud/KuboapiText.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/rystringbank.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>

uint8_t Extras_Suspended = 0;
ExtrasState gExtras;
uint64_t Extras_BaseMultiplier = 0;

namespace {

// Not const: start-up resolves the display texts.
ExtraDefinition gDefinitions[] = {
    {"CHEAT_SILHOUETTES", nullptr, 0x1},
    {"CHEAT_ICERINK", nullptr, 0x40000000},
    {"CHEAT_DISGUISES", nullptr, 0},
    {"CHEAT_CARROTWANDS", nullptr, 0},
    {"CHEAT_BEANWANDS", nullptr, 0},
    {"CHEAT_CHARTOKEN_DETECTOR", nullptr, 0x8000000000ull},
    {"CHEAT_DOOMEDRECOVERY", nullptr, 0},
    {"CHEAT_CHARACTER_STUDS", nullptr, 0x400000},
    {"CHEAT_SCOREX2", nullptr, 0x460004},
    {"CHEAT_SCOREX4", nullptr, 0x400010},
    {"CHEAT_SCOREX6", nullptr, 0x400020},
    {"CHEAT_SCOREX8", nullptr, 0x400040},
    {"CHEAT_SCOREX10", nullptr, 0x400080},
    {"CHEAT_STUD_MAGNET", nullptr, 0x470000},
    {"CHEAT_REGENERATE_HEARTS", nullptr, 0x66000},
    {"CHEAT_EXTRAHEARTS", nullptr, 0},
    {"CHEAT_INVINCIBILITY", nullptr, 0x64100},
    {"CHEAT_POWERBRICK_DETECTOR", nullptr, 0x80000},
    {"CHEAT_HAPPYTOKEN_DETECTOR", nullptr, 0x1000000000ull},
    {"CHEAT_GOLDBRICK_DETECTOR", nullptr, 0x2000000000ull},
    {"CHEAT_CHRISTMAS", nullptr, 0},
    {"CHEAT_COLLECTGHOSTSTUDS", nullptr, 0},
    {"CHEAT_FASTMAGIC", nullptr, 0x824000},
    {"CHEAT_FASTDIG", nullptr, 0x10024000},
};
// Matched to gDefinitions by position: entry 8, 200000, belongs to CHEAT_SCOREX2. The assert below
// checks the number of entries, not their order, so insert or move rows in both tables together.
constexpr uint32_t kPrices[] = {1250,   2500,   5000,   10000,  75000,   250000, 125000, 75000,
                                200000, 400000, 600000, 800000, 1000000, 250000, 50000,  75000,
                                500000, 250000, 250000, 250000, 80000,   99000,  75000,  60000};
constexpr int32_t kRows = sizeof gDefinitions / sizeof gDefinitions[0];
static_assert(sizeof kPrices / sizeof kPrices[0] == kRows, "one price per row");

// The extra record keeps a null definition, which is where Extras_Init stops counting.
ExtraRecord gGameList[kRows + 1];

} // namespace

// Every call rebuilds the records from scratch, so on states and brick links held in this list are
// lost.
ExtraRecord* Extras_GameList()
{
    for (int32_t i = 0; i < kRows; ++i) {
        gGameList[i] = ExtraRecord{};
        gGameList[i].definition = &gDefinitions[i];
        gGameList[i].price = kPrices[i];
    }
    gGameList[kRows] = ExtraRecord{};
    return gGameList;
}

void Extras_Init(ExtraRecord* list)
{
    gExtras = ExtrasState{};
    gExtras.list = list;
    // A key the string bank lacks comes back as the placeholder: show the key.
    const char* placeholder = GameText_Get(kExtrasTextPlaceholder);
    // Texts are resolved for the whole table, even when the list is null and the count stays at
    // zero.
    for (ExtraDefinition& d : gDefinitions) {
        const char* text = RyStringBankFind(d.key);
        const bool missing = !text || text == RyStringBankMissing || (placeholder && RyStrCmp(text, placeholder) == 0);
        d.displayText = missing ? d.key : text;
    }
    for (ExtraRecord* r = list; r && r->definition; ++r) {
        r->on = 0;
        r->area = -1;
        r->level = -1;
        // 255 marks an extra without a linked brick; Extras_BrickNumber skips such rows.
        r->brickNumber = 255;
        ++gExtras.count;
    }
}

// Rebuilt from all rows because they share bits: CHEAT_SCOREX4 and CHEAT_CHARACTER_STUDS both
// carry 0x400000, so clearing one row's bits could cut off the other. Rows with a mask of 0 leave
// no trace here and can be queried only through Extras_IsOn. Code that changes a row's on value
// must call this afterwards.
void Extras_RecomputeMask()
{
    gExtras.mask = 0;
    for (int32_t i = 0; i < gExtras.count; ++i)
        if (gExtras.list[i].on)
            gExtras.mask |= gExtras.list[i].definition->effectMask;
}

// Finds the row by the definition's address, not its key, and returns its index, or -1 for a null
// or unlisted definition.
int32_t Extras_SetOn(const ExtraDefinition* definition, int32_t on)
{
    for (int32_t i = 0; definition && i < gExtras.count; ++i) {
        if (gExtras.list[i].definition == definition) {
            gExtras.list[i].on = on != 0;
            Extras_RecomputeMask();
            return i;
        }
    }
    return -1;
}

int32_t Extras_IsOn(const ExtraDefinition* definition)
{
    for (int32_t i = 0; definition && i < gExtras.count; ++i)
        if (gExtras.list[i].definition == definition)
            return gExtras.list[i].on ? 1 : 0;
    return 0;
}

int32_t Extras_IsOn(const char* name)
{
    const int32_t row = Extras_FindByName(name);
    return row >= 0 && gExtras.list[row].on ? 1 : 0;
}

// With a nonzero argument, only rows whose mask meets 0x4400000 go off: CHEAT_SCOREX2 (0x460004)
// does, CHEAT_INVINCIBILITY (0x64100) stays on.
void Extras_SwitchOff(int32_t onlyRestricted)
{
    for (int32_t i = 0; i < gExtras.count; ++i)
        if (!onlyRestricted || (gExtras.list[i].definition->effectMask & 0x4400000u))
            gExtras.list[i].on = 0;
    Extras_RecomputeMask();
}

// The halves join into one 64-bit mask: a maskHigh of 0x80 tests 0x8000000000, the bit of
// CHEAT_CHARTOKEN_DETECTOR.
uint64_t Extras_MaskFlags(uint32_t maskLow, uint32_t maskHigh)
{
    return gExtras.mask & ((uint64_t(maskHigh) << 32) | maskLow);
}

// Active factors multiply rather than add: with the 2 and 4 extras on, a value of 10 becomes 80. A
// base multiplier of 0 means none is set and leaves the value as it is.
uint64_t Extras_ScoreMultiplier(uint64_t value)
{
    if (Extras_BaseMultiplier)
        value *= Extras_BaseMultiplier;
    static const struct {
        uint64_t bit, factor;
    } kFactors[] = {{0x4, 2}, {0x8, 3}, {0x10, 4}, {0x20, 6}, {0x40, 8}, {0x80, 10}};
    for (const auto& f : kFactors)
        if (gExtras.mask & f.bit)
            value *= f.factor;
    return value;
}

int32_t Extras_FindByName(const char* name)
{
    for (int32_t i = 0; name && i < gExtras.count; ++i)
        if (RyStrICmp(gExtras.list[i].definition->key, name) == 0)
            return i;
    return -1;
}

// The areas' bricks are linked before the levels', so brick numbers run
// through the areas first, in area order, then the levels.
void Extras_SetFoundInLevel(int32_t extra, int32_t level)
{
    // The upper limit on level keeps the cast to int16_t below from changing the number.
    if (extra < 0 || extra >= gExtras.count || level < 0 || level >= gLevelCount || level > INT16_MAX)
        return;
    gExtras.list[extra].level = static_cast<int16_t>(level);
    // The counter is shared with Extras_SetFoundInArea, so the order of calls decides the numbers,
    // and linking the same extra again gives it a new one.
    gExtras.list[extra].brickNumber = static_cast<uint8_t>(gExtras.linkCounter++ & 0xFF);
}

void Extras_SetFoundInArea(int32_t extra, int32_t area)
{
    if (extra < 0 || extra >= gExtras.count || area < 0 || area >= gAreaCount || area > INT8_MAX)
        return;
    gExtras.list[extra].area = static_cast<int8_t>(area);
    gExtras.list[extra].brickNumber = static_cast<uint8_t>(gExtras.linkCounter++ & 0xFF);
}


namespace {
constexpr uint32_t kAreaBrickFound = 0x200;        // third word of an area's progress record
constexpr uint32_t kLevelBrickFound = 0x10000000;  // first word of a level's progress record

bool ValidRow(int32_t row) { return row >= 0 && row < gExtras.count; }
// The save-data offset of a word of an area's / level's progress record; 0 when there is none.
uint32_t AreaWordOffset(int32_t area)
{
    // Bounded by both the loaded table and the room in the save data; without an area table the
    // count is 0.
    const int32_t count = std::min<int32_t>(gAreas ? gAreaCount : 0, SaveLayout::kAreaCapacity);
    if (!gSaveData.block.data || area < 0 || area >= count)
        return 0;
    // Words are 4 bytes, so the third one starts at byte 8.
    return SaveLayout::kAreas + SaveLayout::kAreaEntryBytes * uint32_t(area) + 8;
}
uint32_t LevelWordOffset(int32_t level)
{
    if (!gSaveData.block.data || !gLevels || level < 0 || level >= gLevelCount)
        return 0;
    // Save records are placed by the level's own index field, not by its position in gLevels.
    const int32_t slot = gLevels[level].index;
    if (slot < 0 || uint32_t(slot) >= SaveLayout::kLevelCapacity)
        return 0;
    return SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * uint32_t(slot);
}
bool BitSet(uint32_t offset, uint32_t bit) { return offset && (gSaveData.block.U32(offset) & bit); }
// Offset 0 stands for no record, so the write is dropped; BitSet reads the same case as not set.
void SetBit(uint32_t offset, uint32_t bit)
{
    if (offset)
        gSaveData.block.SetU32(offset, gSaveData.block.U32(offset) | bit);
}
bool HasUnlockedBits(int32_t row)
{
    return gSaveData.block.data && row >= 0 && uint32_t(row) < SaveLayout::kExtrasUnlockedRows;
}
// Each word holds 32 rows: row 37 would use the second word, 4 bytes on, and bit 5.
uint32_t UnlockedWord(int32_t row) { return SaveLayout::kExtrasUnlocked + 4 * (uint32_t(row) / 32); }
} // namespace

int32_t Extras_IsUnlocked(int32_t row)
{
    if (!ValidRow(row) || !HasUnlockedBits(row))
        return 0;
    return gSaveData.block.U32(UnlockedWord(row)) >> (row % 32) & 1;
}

// Sets the unlocked bit and, if markBrick is nonzero, the found bit of each place the extra is
// linked to. It does not switch the extra on. Without save data nothing is recorded.
void Extras_Unlock(int32_t row, int32_t markBrick)
{
    if (!ValidRow(row))
        return;
    const ExtraRecord& r = gExtras.list[row];
    if (markBrick) {
        if (r.area >= 0)
            SetBit(AreaWordOffset(r.area), kAreaBrickFound);
        if (r.level >= 0)
            SetBit(LevelWordOffset(r.level), kLevelBrickFound);
    }
    if (HasUnlockedBits(row))
        SetBit(UnlockedWord(row), 1u << (row % 32));
}

// An extra with no place, or whose place has no save record, counts as found, since there is
// nothing left to look for. The area is checked first and settles the answer alone, even if a
// level is linked too.
int32_t Extras_IsBrickFound(int32_t row)
{
    if (!ValidRow(row))
        return 0;
    const ExtraRecord& r = gExtras.list[row];
    if (r.area >= 0) {
        const uint32_t offset = AreaWordOffset(r.area);
        return !offset || BitSet(offset, kAreaBrickFound) ? 1 : 0;
    }
    if (r.level < 0)
        return 1;
    const uint32_t offset = LevelWordOffset(r.level);
    if (!offset || BitSet(offset, kLevelBrickFound))
        return 1;
    // Another level may hold a brick that stands for this extra.
    for (int32_t l = 0; gLevels && l < gLevelCount; ++l)
        if (l != r.level && gLevels[l].refExtra == row && BitSet(LevelWordOffset(l), kLevelBrickFound))
            return 1;
    return 0;
}

// Unlike Extras_IsBrickFound, a missing save record reads as not found here and in the level query
// below.
int32_t Extras_AreaBrickFound(int32_t area) { return BitSet(AreaWordOffset(area), kAreaBrickFound) ? 1 : 0; }

int32_t Extras_LevelBrickFound(int32_t level) { return BitSet(LevelWordOffset(level), kLevelBrickFound) ? 1 : 0; }

// The bonus flag blocks whatever the area number is; otherwise an unknown area blocks nothing. The
// last case needs both of its bits, which sit in different fields.
int32_t Extras_ScoreExtrasBlocked(int32_t area)
{
    if (gBonusAreaFlag)
        return 1;
    if (!gAreas || area < 0 || area >= gAreaCount)
        return 0;
    const AreaRecord& a = gAreas[area];
    constexpr uint32_t kBonusBuilderArea = 1u << 29, kPickupsToPanel = 1u << 21;
    constexpr uint8_t kDontLoseCoins = 1u << 2;
    if (a.flags & kBonusBuilderArea)
        return 1;
    return (a.flags & kPickupsToPanel) && (a.areaBits & kDontLoseCoins) ? 1 : 0;
}

int32_t Extras_LevelExtra(const WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    if (!level)
        return -1;
    // Bits 8 to 15 hold the row: flags3 of 0x1205FF gives 5. The value 255 means none and falls
    // through to refExtra.
    const uint32_t brick = (level->flags3 >> 8) & 0xFF;
    if (brick < 255)
        return int32_t(brick);
    return level->refExtra < 255 ? int32_t(level->refExtra) : -1;
}

// Turns a stored brick number into a display position by counting the shown bricks of the group
// that come before it in list order. If the rows hold 4, 0 and 2, asking for 2 gives 2, or 1 when
// the first row is hidden. A number no row holds comes back unchanged.
int32_t Extras_BrickNumber(int32_t n, int32_t group)
{
    int32_t counted = 0;
    for (int32_t i = 0; i < gExtras.count; ++i) {
        const ExtraRecord& r = gExtras.list[i];
        if (r.brickNumber == 255)
            continue;
        if (r.brickNumber == n)
            return counted;
        const uint64_t mask = r.definition->effectMask;
        const bool shown = group ? (mask & kExtraHiddenGroup) && !(mask & kExtraHidden)
                                 : !(mask & (kExtraHidden | kExtraHiddenGroup));
        if (shown)
            ++counted;
    }
    return n;
}

// Counts extras linked to an area or level. One without a save record adds to both counts, so it
// cannot keep found below total. Either output may be null.
void Extras_CountBricks(int32_t* found, int32_t* total)
{
    int32_t f = 0, t = 0;
    for (int32_t i = 0; i < gExtras.count; ++i) {
        const ExtraRecord& r = gExtras.list[i];
        if (r.area < 0 && r.level < 0)
            continue;
        ++t;
        const uint32_t offset = r.area >= 0 ? AreaWordOffset(r.area) : LevelWordOffset(r.level);
        if (!offset || BitSet(offset, r.area >= 0 ? kAreaBrickFound : kLevelBrickFound))
            ++f;
    }
    if (found)
        *found = f;
    if (total)
        *total = t;
}

// Only this game's identity has a list; the others' lists are no part of it.
void Extras_LoadTableForGame(int32_t gameId) { Extras_Init(gameId == 1 ? Extras_GameList() : nullptr); }
