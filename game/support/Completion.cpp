/*
 * Adds up the game's completion, both the most that can be reached and what the save data shows as
 * reached. Both totals come from one walk, VisitUnits, which calls a visitor for each counted
 * unit, so a unit added there enters the maximum and the recount alike. Levels and story areas are
 * read straight from the save block, while the other categories ask the replaceable
 * gCompletionSources. Completion_ComputeMaxima also resets the weights that a later recount uses.
 */
#include "game/support/Completion.h"

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/SaveData.h"
#include "game/support/SupportSteps.h"
#include "platform/foundation/system/Pending.h"

#include <algorithm>

CompletionWeights gCompletionWeights;
CompletionSums gCompletionSums;

namespace {
using namespace SaveLayout;

// With no units the loops in VisitSourced do not run, so a category left on this default adds
// nothing to either total.
int32_t PendingUnits(int32_t)
{
    PENDING("Completion_CategoryUnits");
    return 0;
}
int32_t PendingAchieved(int32_t, int32_t)
{
    PENDING("Completion_UnitAchieved");
    return 0;
}

// A mask of three bits; any one of them keeps an area out of the story areas.
constexpr uint32_t kAreaSpecial = 0x62;
constexpr uint32_t kAreaNotCounted = 0x2000;
constexpr uint32_t kAreaWeightB = 0x100;
constexpr uint32_t kAreaTimed = 0x4;
constexpr uint32_t kAreaNoItem = 0x800;
constexpr uint32_t kAreaTrueHero = 0x80000000u;
constexpr uint32_t kAreaExtras = 0x10;
constexpr uint32_t kCharOwned = 0x8;

// The count is cut to the capacity of the save layout, because the index becomes an offset into
// the save block. A null table counts as empty.
int32_t AreaCount() { return gAreas ? std::min<int32_t>(gAreaCount, int32_t(SaveLayout::kAreaCapacity)) : 0; }
int32_t LevelCount() { return gLevels ? std::min<int32_t>(gLevelCount, int32_t(SaveLayout::kLevelCapacity)) : 0; }

// One counted unit: its weight, whether it adds an item, whether it is achieved.
using UnitVisitor = void (*)(int32_t category, uint32_t weight, bool item, bool achieved);

bool StoryArea(const AreaRecord& a) { return !(a.flags & kAreaSpecial) && !(a.flags & kAreaNotCounted); }

// The unit count is asked for once, before the loop. The achieved hook is called only when
// withAchieved is set.
void VisitSourced(int32_t category, uint32_t weight, bool item, UnitVisitor visit, bool withAchieved)
{
    const int32_t n = gCompletionSources.units(category);
    for (int32_t i = 0; i < n; ++i)
        visit(category, weight, item, withAchieved && gCompletionSources.achieved(category, i));
}

// Every unit of every category in the recount's order; withAchieved reads the save data.
void VisitUnits(UnitVisitor visit, bool withAchieved)
{
    const CompletionWeights& w = gCompletionWeights;
    const RyLoadedBlock& b = gSaveData.block;
    // False without save data; the && tests below then skip the reads from the block.
    const bool read = withAchieved && b.data;

    // Owned characters need no lookup: in a recount they are achieved as soon as they are counted.
    for (int32_t c = 0; gCharList && c < gCharListCount; ++c)
        if (gCharList[c].kindFlags & kCharOwned)
            visit(kCompOwnedCharacters, 1, false, withAchieved);
    // A level has two flags in its entry, worth 2 points each, so it gives up to 4. Only the first
    // can add an item.
    for (int32_t l = 0; l < LevelCount(); ++l) {
        const uint32_t e = kLevels + kLevelEntryBytes * uint32_t(l);
        visit(kCompLevelPoints, 2, w.storyDoneItem != 0, read && b.U8(e + 1));
        visit(kCompLevelPoints, 2, false, read && b.U8(e + 2));
    }
    for (int32_t a = 0; a < AreaCount(); ++a) {
        const AreaRecord& area = gAreas[a];
        // Skipped areas still use up their index, so the offset below stays in step with the area
        // table.
        if (!StoryArea(area))
            continue;
        const uint32_t e = kAreas + kAreaEntryBytes * uint32_t(a);
        const bool complete = read && (b.U8(e + 10) & 0x20);
        // The first matching flag decides. A timed area needs a saved time strictly below its
        // timeTrialTime, and a trial time of 0 never counts as achieved.
        if (area.flags & kAreaWeightB)
            visit(kCompStoryAreas, w.areaB, w.areaBItem != 0, complete);
        else if (area.flags & kAreaTimed)
            visit(kCompStoryAreas, w.areaC, w.areaCItem != 0,
                  read && area.timeTrialTime && b.F32(e + 16) < float(area.timeTrialTime));
        else
            visit(kCompStoryAreas, w.areaComplete, w.areaCompleteItem && !(area.flags & kAreaNoItem), complete);
    }
    for (int32_t e = 0; e < gEpisodeCount; ++e)
        visit(kCompEpisodes, w.episode, w.episodeItem != 0, withAchieved && gCompletionSources.achieved(kCompEpisodes, e));
    for (int32_t a = 0; a < AreaCount(); ++a) {
        // One unit with four times the weight, so it is won or missed as a whole and adds at most
        // one item.
        if (gAreas[a].flags & kAreaTrueHero)
            visit(kCompTrueHero, 4 * w.trueHero, w.trueHeroItem != 0,
                  withAchieved && gCompletionSources.achieved(kCompTrueHero, a));
        if (gAreas[a].flags & kAreaExtras) {
            // An area's two extras are numbered 2a and 2a + 1: area 3 asks for units 6 and 7.
            visit(kCompAreaExtras, w.extraD, w.extraDItem != 0,
                  withAchieved && gCompletionSources.achieved(kCompAreaExtras, 2 * a));
            visit(kCompAreaExtras, w.extraE, w.extraEItem != 0,
                  withAchieved && gCompletionSources.achieved(kCompAreaExtras, 2 * a + 1));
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
    const int32_t characters = 2 * gCompletionSources.units(kCompCharacters);
    for (int32_t i = 0; i < characters; ++i)
        visit(kCompCharacters, 2, false, withAchieved && gCompletionSources.achieved(kCompCharacters, i / 2));
}
} // namespace

CompletionSources CompletionSources_Defaults() { return CompletionSources{PendingUnits, PendingAchieved}; }
CompletionSources gCompletionSources = CompletionSources_Defaults();

void Completion_ComputeMaxima()
{
    // The weights go back to their defaults on every call, so changes made to them before it are
    // lost.
    gCompletionWeights = CompletionWeights{};
    gCompletion.maximum = 0;
    gCompletion.itemTotal = 0;
    // Passing false leaves the save data unread, so the maximum does not depend on progress.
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
    // Cleared before the check for save data, so without a save the points and sums read zero
    // instead of keeping old values.
    gCompletion.runningPoints = 0;
    gCompletionSums = CompletionSums{};
    if (!b.data)
        return;
    // The stored completion is zeroed before the walk, which adds the achieved units again from
    // nothing.
    b.SetU16(kCompletion, 0);
    b.SetU8(kCompletion + 2, 0);
    b.SetU8(kCompletion + 3, 0);
    VisitUnits(
        [](int32_t category, uint32_t weight, bool item, bool achieved) {
            // Counted before the achieved test, so possible covers missed units as well and can be
            // compared with achieved by category.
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
