/*
 * Turns a finished level into status flags, results and awards, writing progress into the save
 * block as it goes. StatusRules_Results first copies the play mode and area facts into the state,
 * then takes one of two paths: TimedArea for a timed area with a save entry, or NormalEnd for a
 * plain finish. Both paths share the save block, the reward counters and the state's flags, which
 * later steps read, so the order of the steps matters. The gold brick comparison comes last
 * because either path may grant rewards.
 */
#include "game/hud/StatusRules.h"

#include "game/hud/GameTimers.h"
#include "game/hud/StatusPages.h"
#include "game/hud/StatusScreen.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/ProgressCounters.h"
#include "game/app/PermData.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <cstring>

namespace {

// The save entries of an area and a level of the tables, 0 when there is none.
uint32_t AreaEntry(int32_t area)
{
    // The smaller of the loaded table and the save's capacity bounds the index; without an area
    // table the count is 0 and no index passes.
    const int32_t count = std::min<int32_t>(gAreas ? gAreaCount : 0, SaveLayout::kAreaCapacity);
    return gSaveData.block.data && area >= 0 && area < count
               ? SaveLayout::kAreas + SaveLayout::kAreaEntryBytes * uint32_t(area)
               : 0;
}
uint32_t LevelEntry(const LevelRecord* level)
{
    // A null level becomes index -1, which fails the range check below, so callers may pass null
    // and test the result for 0.
    const int32_t index = level ? level->index : -1;
    return gSaveData.block.data && index >= 0 && index < int32_t(SaveLayout::kLevelCapacity) && index < gLevelCount
               ? SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * uint32_t(index)
               : 0;
}
// Reads before writing so that the word's other bits survive.
void OrWord(uint32_t at, uint32_t bits) { gSaveData.block.SetU32(at, gSaveData.block.U32(at) | bits); }
float BestTime(uint32_t entry) { return gSaveData.block.F32(entry + 16); }

// Stops at the largest value instead of wrapping: with a = UINT64_MAX - 10 and b = 100, b exceeds
// the 10 left, so the maximum is returned.
uint64_t Add(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

void TimedArea(StatusState* s, StatusResults* out, uint32_t entry)
{
    out->timedArea = true;
    const float target = float(s->areaRecord->timeTrialTime);
    s->oldBest = BestTime(entry);
    s->newTime = gGameTimers.areaChallenge.time;
    // A best of 0 or less, or a stored value that is no number, is none yet.
    const bool beats = !(s->oldBest > 0.0f) || s->newTime < s->oldBest;
    // The reward needs an old best still at or above the target. With a target of 60, going from
    // 60 to 45 is rewarded, but 45 to 40 is not. A missing best of 0 fails the last test as well.
    if (beats && target > 0.0f && s->oldBest >= target) {
        out->newBest = true;
        Reward_Grant(kRewardBestTime);
    }
    // The area's record keeps the faster time (the level code's rule, also kept out while building).
    gLevelSelection.currentTime = s->newTime;
    // The call is given just the area record, so the new time must already be in gLevelSelection.
    // The old best was read earlier, since this call may replace it.
    Area_RecordBestTime(s->areaRecord);
    if ((s->flags & kStatusSourceBit8) && !(gSaveData.block.U32(entry + 8) & kAreaStoryCompleted)) {
        OrWord(entry + 8, kAreaStoryCompleted);
        Reward_Grant(kRewardAreaComplete);
        s->firstCompletion = 1;
        out->areaCompletes = true;
    }
}

// The level that follows (the level's continue level, else the next of its area) names the
// next name slot; its area opening another chapter raises the new-chapter flag.
void NameNext(const LevelRecord* level, StatusState* s)
{
    if (!level || level->index < 0)
        return;
    const int32_t next = level->continueLevel >= 0 ? level->continueLevel : Level_GetNextInArea(level->index);
    // A next level equal to the finished one counts as no next level.
    const LevelRecord* record = next != level->index ? LevelTable_GetRecord(next) : nullptr;
    if (!record)
        return;
    s->nextLevel = static_cast<int16_t>(next);
    StatusScreen_SetNextName(record->nameText ? record->nameText : record->name);
    if (!gAreas || record->areaIndex >= gAreaCount)
        return;
    s->nextArea = record->areaIndex;
    s->nextChapter = gAreas[record->areaIndex].episodeNumber;
    // Chapter 255 stands for no chapter here. Moving from an area of chapter 1 to one of chapter 2
    // raises the flag; a move within chapter 1 does not.
    if (s->areaRecord && s->nextArea != s->area && s->nextChapter != 255 && s->chapter != 255 &&
        s->nextChapter != s->chapter)
        s->flags |= kStatusNewChapter;
}

void NormalEnd(const LevelRecord* level, StatusState* s, StatusResults* out, uint32_t areaEntry)
{
    s->levelTimer = level && (level->flags & kLevelFlagLevelClock) ? gGameTimers.levelClock.time : 0.0f;
    if (areaEntry && !(s->flags & kStatusFreePlay))
        s->newTime = s->levelTimer;
    // Each player's pending studs move into the screen, which banks them into the total.
    uint64_t collected = 0;
    for (int32_t p = 0; p < 2; ++p) {
        s->studWords[p] = gPlayerStudRecords[p].studs;
        // Zeroing the record keeps the same studs from being counted again at the next finish.
        gPlayerStudRecords[p].studs = 0;
        collected = Add(collected, s->studWords[p]);
    }
    // Bonus studs join the total but not the count that is held against the target: 120 and 30
    // pending with 50 bonus give a count of 150 and a total of 200.
    const uint64_t total = Add(collected, gPickupGame.bonusStuds);
    s->studTotal = total == UINT64_MAX ? 9.223372e18f : float(total);
    out->studCount = float(collected);
    s->studTarget = float(gPickupGame.studTarget);

    // Must run before the completion step below, which reads the new-chapter flag this call may
    // raise.
    NameNext(level, s);

    const uint32_t levelEntry = LevelEntry(level);
    // An area already completed gets no further marks, so a replay skips this whole block.
    if (areaEntry && levelEntry && !(gSaveData.block.U32(areaEntry + 8) & kAreaStoryCompleted) &&
        !(level->flags & kLevelNoCompletion) && !(s->flags & kStatusSecondFreePlay)) {
        if (s->flags & kStatusFreePlay) {
            OrWord(levelEntry, kLevelSecondMark);
        } else {
            s->firstCompletion = 1;
            out->firstCompletion = true;
            OrWord(areaEntry + 8, kAreaStoryCompleted);
            OrWord(levelEntry, kLevelFirstMark);
            Reward_Grant(kRewardFirstCompletion);
            if (s->flags & kStatusNewChapter) {
                out->chapterChanges = true;
                out->nextChapter = s->nextChapter;
            }
            // The pages' level hook is empty: the finished level is told nothing.
        }
    }
    if (level && (level->flags2 & kLevel2StoryLevel)) {
        out->storyLevel = true;
        const uint32_t byte = (s->flags & kStatusFreePlay) ? kLevelFreePlayTargetByte : kLevelStoryTargetByte;
        // A target of 0 is never rewarded. The byte set below makes the reward a single one per
        // level, with story and free play each keeping their own byte.
        if (levelEntry && s->studTarget > 0.0f && out->studCount >= s->studTarget &&
            !gSaveData.block.U8(levelEntry + byte)) {
            gSaveData.block.SetU8(levelEntry + byte, 1);
            out->targetRewarded = true;
            Reward_Grant(kRewardStudTarget);
        }
    }
    // The rescue of a peril area counts once its flight has reached the counter.
    if (gPickupGame.perilState == kPerilRescued) {
        out->perilRescued = true;
        Reward_Grant(kRewardRescue);
    }
}

} // namespace

// Flags are only added here, never cleared, so the caller passes a fresh state, with
// goldBricksAtBegin already filled in for the last comparison.
void StatusRules_Results(const void* finished, StatusState* s, StatusResults* out)
{
    const WorldInfo* world = static_cast<const WorldInfo*>(finished);
    if (!s || !out)
        return;
    const LevelRecord* level = world ? world->level : nullptr;
    const int32_t areaIndex = world && gAreas && world->areaIndex >= 0 && world->areaIndex < gAreaCount
                                  ? world->areaIndex
                                  : -1;
    if (gPlayState.freePlay)
        s->flags |= kStatusFreePlay;
    if (gPlayState.freePlay2)
        s->flags |= kStatusSecondFreePlay;
    if (gPlayState.superstoryMode)
        s->flags |= kStatusFlag12;
    s->mode = static_cast<uint8_t>(std::clamp(gPlayState.challengeMode, 0, 2));
    out->engineMode = gEngineDemo != 0;
    s->area = static_cast<int16_t>(areaIndex);
    if (areaIndex >= 0) {
        s->areaRecord = &gAreas[areaIndex];
        const int32_t episode = Episode_FindByArea(areaIndex, nullptr);
        s->chapterRecord = episode >= 0 ? &gEpisodes[episode] : nullptr;
        s->chapter = s->areaRecord->episodeNumber;
        // For an area within an episode the level's flags decide, otherwise the area's own. A
        // source of 0x104 raises kStatusTimedArea and kStatusSourceBit8.
        const uint32_t source = episode >= 0 && level ? level->flags : s->areaRecord->flags;
        s->flags |= (source & 1u ? kStatusSourceBit0 : 0) | (source & 4u ? kStatusTimedArea : 0) |
                    (source & 0x100u ? kStatusSourceBit8 : 0);
    }
    // Copied before either path runs, so a new chapter found later is reported through
    // chapterChanges instead.
    out->flags = s->flags;
    const uint32_t areaEntry = AreaEntry(areaIndex);
    // A timed finish leaves the players' pending studs untouched, because NormalEnd is what
    // collects them.
    if ((s->flags & kStatusTimedArea) && areaEntry)
        TimedArea(s, out, areaEntry);
    else if (s->mode == 0 && out->argument == 255)
        NormalEnd(level, s, out, areaEntry);
    out->goldBrickGained = gGameRewards.goldBricks > s->goldBricksAtBegin;
}
