/*
 * Breaks the game's levels, areas, characters, extras and shop entries into weighted units and
 * sums them into completion points and items. One walk, VisitUnits, serves two purposes:
 * Completion_ComputeMaxima runs it without achievements to get the totals, and
 * Completion_RecountCurrent runs it against the save data to get what the player has. Categories
 * whose data lies elsewhere are counted by Completion_CategoryUnits and tested by
 * Completion_UnitAchieved, which must agree on the order of units. Both walks read
 * gCompletionWeights, so the weights must not change between them if points and maximum are to be
 * comparable.
 */
#include "game/progress/Completion.h"

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/extras/Extras.h"
#include "game/app/KuboGame.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"

#include <algorithm>

// Completion_ComputeMaxima resets these to their defaults, so values set before that call are
// lost.
CompletionWeights gCompletionWeights;
CompletionSums gCompletionSums;

namespace {
using namespace SaveLayout;

// A mask of three bits, 0x40, 0x20 and 0x2; one of them is enough to keep an area out of the story
// areas.
constexpr uint32_t kAreaSpecial = 0x62;
constexpr uint32_t kAreaNotCounted = 0x2000;
constexpr uint32_t kAreaWeightB = 0x100;
constexpr uint32_t kAreaTimed = 0x4;
constexpr uint32_t kAreaNoItem = 0x800;
constexpr uint32_t kAreaTrueHero = 0x80000000u;
constexpr uint32_t kAreaExtras = 0x10;
constexpr uint32_t kCharOwned = 0x8;

// The cap keeps table indexes within the save data's fixed number of entries, as the index is used
// directly to compute an entry's offset. A missing table counts as empty.
int32_t AreaCount() { return gAreas ? std::min<int32_t>(gAreaCount, int32_t(SaveLayout::kAreaCapacity)) : 0; }
int32_t LevelCount() { return gLevels ? std::min<int32_t>(gLevelCount, int32_t(SaveLayout::kLevelCapacity)) : 0; }

// One counted unit: its weight, whether it adds an item, whether it is achieved.
using UnitVisitor = void (*)(int32_t category, uint32_t weight, bool item, bool achieved);

bool StoryArea(const AreaRecord& a) { return !(a.flags & kAreaSpecial) && !(a.flags & kAreaNotCounted); }

void VisitSourced(int32_t category, uint32_t weight, bool item, UnitVisitor visit, bool withAchieved)
{
    // Units are numbered 0 to n - 1 in the order the category counts them. When withAchieved is
    // false the && stops before the save data is consulted.
    const int32_t n = Completion_CategoryUnits(category);
    for (int32_t i = 0; i < n; ++i)
        visit(category, weight, item, withAchieved && Completion_UnitAchieved(category, i));
}

// Every unit of every category in the recount's order; withAchieved reads the save data.
void VisitUnits(UnitVisitor visit, bool withAchieved)
{
    const CompletionWeights& w = gCompletionWeights;
    const RyLoadedBlock& b = gSaveData.block;
    // The direct reads of b below depend on this flag, because they go through the block without
    // checking its data pointer.
    const bool read = withAchieved && b.data;

    // An owned character counts as achieved on every recount without looking at the save data, so
    // it earns its point even in a new game.
    for (int32_t c = 0; gCharList && c < gCharListCount; ++c)
        if (gCharList[c].kindFlags & kCharOwned)
            visit(kCompOwnedCharacters, 1, false, withAchieved);
    // A level is two units of 2 points, read from entry bytes 1 and 2. Only the first can add an
    // item, so a level gives up to 4 points and one item.
    for (int32_t l = 0; l < LevelCount(); ++l) {
        const uint32_t e = kLevels + kLevelEntryBytes * uint32_t(l);
        visit(kCompLevelPoints, 2, w.storyDoneItem != 0, read && b.U8(e + 1));
        visit(kCompLevelPoints, 2, false, read && b.U8(e + 2));
    }
    for (int32_t a = 0; a < AreaCount(); ++a) {
        const AreaRecord& area = gAreas[a];
        if (!StoryArea(area))
            continue;
        // The entry is found by the area's table index, which also counts the areas skipped above.
        const uint32_t e = kAreas + kAreaEntryBytes * uint32_t(a);
        const bool complete = read && (b.U8(e + 10) & 0x20);
        // The order of the tests matters: an area with both flags takes weight B and is not timed.
        // A timed area needs a nonzero trial time and a saved time strictly below it, so with a
        // limit of 100 a saved 99.5 counts and 100 does not.
        if (area.flags & kAreaWeightB)
            visit(kCompStoryAreas, w.areaB, w.areaBItem != 0, complete);
        else if (area.flags & kAreaTimed)
            visit(kCompStoryAreas, w.areaC, w.areaCItem != 0,
                  read && area.timeTrialTime && b.F32(e + 16) < float(area.timeTrialTime));
        else
            visit(kCompStoryAreas, w.areaComplete, w.areaCompleteItem && !(area.flags & kAreaNoItem), complete);
    }
    for (int32_t e = 0; e < gEpisodeCount; ++e)
        visit(kCompEpisodes, w.episode, w.episodeItem != 0, withAchieved && Completion_UnitAchieved(kCompEpisodes, e));
    // A separate pass without the story-area test, so areas left out above can still give these
    // units, and an area with both flags gives both kinds.
    for (int32_t a = 0; a < AreaCount(); ++a) {
        if (gAreas[a].flags & kAreaTrueHero)
            visit(kCompTrueHero, 4 * w.trueHero, w.trueHeroItem != 0,
                  withAchieved && Completion_UnitAchieved(kCompTrueHero, a));
        if (gAreas[a].flags & kAreaExtras) {
            // The two units of area a are numbered 2a and 2a + 1, which Completion_UnitAchieved
            // splits again: area 2 gives units 4 and 5.
            visit(kCompAreaExtras, w.extraD, w.extraDItem != 0,
                  withAchieved && Completion_UnitAchieved(kCompAreaExtras, 2 * a));
            visit(kCompAreaExtras, w.extraE, w.extraEItem != 0,
                  withAchieved && Completion_UnitAchieved(kCompAreaExtras, 2 * a + 1));
        }
    }
    VisitSourced(kCompUnlockRecords, 1, false, visit, withAchieved);
    VisitSourced(kCompFixedGroup, 1, true, visit, withAchieved);
    VisitSourced(kCompBonusLevels, 1, true, visit, withAchieved);
    VisitSourced(kCompCountedAreas, 1, w.countedAreaItem != 0, visit, withAchieved);
    VisitSourced(kCompLooseBonus, 1, w.looseBonusItem != 0, visit, withAchieved);
    VisitSourced(kCompVehicleLevels, 3, w.vehicleItem != 0, visit, withAchieved);
    VisitSourced(kCompShopCharacters, 2, w.shopItem != 0, visit, withAchieved);
    VisitSourced(kCompFixedQuartet, 1, w.quartetItem != 0, visit, withAchieved);
    // The game interface counts characters; each counts twice.
    const int32_t characters = 2 * Completion_CategoryUnits(kCompCharacters);
    // Two characters make four units, and i / 2 maps them to characters 0, 0, 1, 1. At weight 2 a
    // character is worth 4 points.
    for (int32_t i = 0; i < characters; ++i)
        visit(kCompCharacters, 2, false, withAchieved && Completion_UnitAchieved(kCompCharacters, i / 2));
}
} // namespace

namespace {
using namespace SaveLayout;

// A constant count that depends on no table. Completion_UnitAchieved answers 0 for these units and
// for the quartet, so together they add 16 to the maximum and nothing to the current points.
constexpr int32_t kFixedGroupUnits = 12;
constexpr int32_t kFixedQuartetUnits = 4;
constexpr uint32_t kLevelNoVehicleCount = 0x200;
constexpr uint32_t kLevel2Vehicle = 0x2;
constexpr uint32_t kAreaNoVehicleCount = 0x40u << 16; // bit 6 of the third flag byte
constexpr uint8_t kLevelBonusComplete = 0x40;         // entry byte 3

const AreaRecord* AreaOfLevel(const LevelRecord& l)
{
    // Null stands for a level whose area index lies at or past the table's end; the callers accept
    // it.
    return l.areaIndex < AreaCount() ? &gAreas[l.areaIndex] : nullptr;
}
bool CountedArea(const AreaRecord* a) { return Completion_AreaCounts(a); }
bool VehicleLevel(const LevelRecord& l)
{
    const AreaRecord* a = AreaOfLevel(l);
    // A level without an area passes the area test, since only an existing area can carry the
    // excluding flag.
    return (l.flags2 & kLevel2Vehicle) && !(l.flags & kLevelNoVehicleCount) && !(a && (a->flags & kAreaNoVehicleCount)) &&
           (LevelRecord_VehicleByte(l) & 1);
}
// Extras without a definition and those available from the start are not counted, as there is
// nothing to earn.
bool UnlockRecord(const ExtraRecord& r) { return r.definition && !(r.definition->effectMask & kExtraAlwaysAvailable); }

// The unit-th item of a category that matches, as an index into its table; -1 past the last.
template <class Pred>
int32_t NthLevel(int32_t unit, Pred match)
{
    // unit drops only on a match, because && evaluates it last. With matches at levels 0 and 2,
    // unit 1 becomes 0 at level 0 and the search returns 2.
    for (int32_t i = 0; i < LevelCount(); ++i)
        if (match(gLevels[i]) && unit-- == 0)
            return i;
    return -1;
}
int32_t NthCountedArea(int32_t unit)
{
    for (int32_t a = 0; a < AreaCount(); ++a)
        if (CountedArea(&gAreas[a]) && unit-- == 0)
            return a;
    return -1;
}
int32_t NthUnlockRecord(int32_t unit)
{
    // Must use the same test and order as the count in Completion_CategoryUnits. The result is a
    // row of the whole extras list, not the unit number.
    for (int32_t i = 0; i < gExtras.count && gExtras.list; ++i)
        if (UnlockRecord(gExtras.list[i]) && unit-- == 0)
            return i;
    return -1;
}
bool BonusLevel(const LevelRecord& l) { return Completion_IsBonusLevel(l); }
// A level with bits 0 and 1 both set can be a loose bonus and a bonus level at once, and then
// counts in both categories.
bool LooseBonusLevel(const LevelRecord& l) { return (LevelRecord_BonusFlags(l) & 1) && !CountedArea(AreaOfLevel(l)); }

// Missing save data or an index out of range reads as 0, which the callers take as not achieved.
uint8_t LevelByte(int32_t level, uint32_t offset)
{
    const RyLoadedBlock& b = gSaveData.block;
    return b.data && level >= 0 && level < int32_t(SaveLayout::kLevelCapacity) ? b.U8(kLevels + kLevelEntryBytes * uint32_t(level) + offset)
                                                                    : 0;
}
uint8_t AreaByte(int32_t area, uint32_t offset)
{
    const RyLoadedBlock& b = gSaveData.block;
    return b.data && area >= 0 && area < int32_t(SaveLayout::kAreaCapacity) ? b.U8(kAreas + kAreaEntryBytes * uint32_t(area) + offset)
                                                                  : 0;
}
} // namespace

// Accepting null lets the result of AreaOfLevel be passed in directly.
bool Completion_AreaCounts(const AreaRecord* area) { return area && (AreaRecord_CompletionByte(*area) & 1); }
bool Completion_IsBonusLevel(const LevelRecord& level) { return LevelRecord_BonusFlags(level) & 2; }

// Categories that VisitUnits walks itself, such as episodes and level points, fall to the default
// and give 0.
int32_t Completion_CategoryUnits(int32_t category)
{
    int32_t n = 0;
    switch (category) {
    case kCompUnlockRecords:
        for (int32_t i = 0; i < gExtras.count && gExtras.list; ++i)
            n += UnlockRecord(gExtras.list[i]);
        return n;
    case kCompFixedGroup: return kFixedGroupUnits;
    case kCompFixedQuartet: return kFixedQuartetUnits;
    case kCompBonusLevels:
        for (int32_t i = 0; i < LevelCount(); ++i)
            n += BonusLevel(gLevels[i]);
        return n;
    case kCompLooseBonus:
        for (int32_t i = 0; i < LevelCount(); ++i)
            n += LooseBonusLevel(gLevels[i]);
        return n;
    case kCompVehicleLevels:
        for (int32_t i = 0; i < LevelCount(); ++i)
            n += VehicleLevel(gLevels[i]);
        return n;
    case kCompCountedAreas:
        for (int32_t a = 0; a < AreaCount(); ++a)
            n += CountedArea(&gAreas[a]);
        return n;
    case kCompShopCharacters:
        for (int32_t i = 0; i < kShopCharacterEntries; ++i)
            n += ShopCharacters_IsEnabled(i) ? 1 : 0;
        return n;
    // A negative result from the counter is raised to 0, so loops over the count stay empty.
    case kCompCharacters: return std::max(GameInterface_CountCharacters(), 0);
    default: return 0;
    }
}

// The meaning of unit depends on the category: a table index for episodes and true hero, area and
// award combined for area extras, and otherwise the position among the units that
// Completion_CategoryUnits counts.
int32_t Completion_UnitAchieved(int32_t category, int32_t unit)
{
    const RyLoadedBlock& b = gSaveData.block;
    if (!b.data || unit < 0)
        return 0;
    switch (category) {
    case kCompEpisodes:
        // The bound is tested before the read, so episodes past the best-result records count as
        // not achieved.
        return unit < int32_t(kBestResultCount) && b.U8(kBestResults + 16 + kBestResultBytes * uint32_t(unit)) ? 1 : 0;
    case kCompTrueHero: return AreaByte(unit, 4) || AreaByte(unit, 5) ? 1 : 0; // either mode's award
    // Unit 5 is area 2 with entry byte 5. True hero reads the same two bytes, but either one is
    // enough for its single unit.
    case kCompAreaExtras: return AreaByte(unit / 2, 4 + uint32_t(unit % 2)) ? 1 : 0;
    case kCompUnlockRecords: {
        const int32_t i = NthUnlockRecord(unit);
        return i >= 0 && Extras_IsUnlocked(i) ? 1 : 0;
    }
    case kCompBonusLevels:
    case kCompLooseBonus: {
        const int32_t l = category == kCompBonusLevels ? NthLevel(unit, BonusLevel) : NthLevel(unit, LooseBonusLevel);
        return l >= 0 && (LevelByte(l, 3) & kLevelBonusComplete) ? 1 : 0;
    }
    case kCompVehicleLevels: {
        const int32_t l = NthLevel(unit, VehicleLevel);
        // This is the byte that also decides a level's first level-points unit, so one finished
        // vehicle level earns in both categories.
        return l >= 0 && LevelByte(l, 1) ? 1 : 0;
    }
    case kCompCountedAreas: {
        const int32_t a = NthCountedArea(unit);
        // The same completion bit as for story areas: a finished area that is both earns 6 and 1
        // points at the default weights.
        return a >= 0 && (AreaByte(a, 10) & 0x20) ? 1 : 0;
    }
    case kCompShopCharacters: {
        // left counts down over the enabled entries only. With entries 0 and 2 enabled, unit 1 is
        // entry 2.
        for (int32_t i = 0, left = unit; i < kShopCharacterEntries; ++i)
            if (ShopCharacters_IsEnabled(i) && left-- == 0)
                return ShopCharacters_IsBought(i) ? 1 : 0;
        return 0;
    }
    case kCompCharacters: return GameInterface_CharacterUnlocked(unit) ? 1 : 0;
    // The fixed units name no record that marks them.
    default: return 0;
    }
}


void Completion_ComputeMaxima()
{
    // The weights come first because the walk below reads them, and the totals are zeroed because
    // it adds to them.
    gCompletionWeights = CompletionWeights{};
    gCompletion.maximum = 0;
    gCompletion.itemTotal = 0;
    // UnitVisitor is a plain function pointer, so the lambda cannot capture and has to add into
    // the global totals.
    VisitUnits(
        [](int32_t, uint32_t weight, bool item, bool) {
            gCompletion.maximum += weight;
            if (item)
                ++gCompletion.itemTotal;
        },
        false);
}

void Completion_RecountCurrent()
{
    const RyLoadedBlock& b = gSaveData.block;
    // Cleared before the check for save data, so that without a save the running points and sums
    // read 0 rather than the last recount's values.
    gCompletion.runningPoints = 0;
    gCompletionSums = CompletionSums{};
    if (!b.data)
        return;
    // The stored totals must be zero before the walk adds to them, or a second recount would pile
    // onto the first.
    b.SetU16(kCompletion, 0);
    b.SetU8(kCompletion + 2, 0);
    b.SetU8(kCompletion + 3, 0);
    VisitUnits(
        [](int32_t category, uint32_t weight, bool item, bool achieved) {
            // The possible sum grows before the early return, so it includes units not yet earned.
            // A story-done level gives 2 of its 4 points here.
            gCompletionSums.possible[category] += weight;
            if (!achieved)
                return;
            gCompletionSums.achieved[category] += weight;
            Completion_AddPoints(weight);
            if (item)
                Completion_AddItem();
        },
        true);
}

void Completion_Recount() { Completion_RecountCurrent(); }
