#include "game/front-end/LevelEnd.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/KuboGame.h"
#include "game/levels/LevelExit.h"
#include "game/app/PlayModes.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

LevelProgressRecord gLevelProgressRecords[kLevelCapacity];
LevelCounters gLevelCounters;
SpecialRunState gSpecialRun;
LevelEndState gLevelEnd;
namespace {
// The named cutscene of the world's set joins the play queue.
bool StartCutscene(const CutsceneDef* def)
{
    return def && def->name && gCurrentWorld && Cutscene_Queue(nullptr, gCurrentWorld->cutscenes, def->name);
}
} // namespace

const LevelNamePair* gSpecialRunPairs = nullptr;
int32_t gSpecialRunPairCount = 0;
const char* const kDefaultFirstLevelName = "titles";

namespace {

constexpr uint32_t kPlainFinished = 1u << 24;
constexpr uint32_t kOtherFinished = 1u << 25;
constexpr uint32_t kSpecialFinished = 1u << 27;
constexpr uint32_t kReturnHubBit = 1u << 6; // second flag word

LevelBestTime* EntryOf(int32_t index)
{
    return gLevelBestTimes && index >= 0 && index < gLevelBestTimeCount ? &gLevelBestTimes[index] : nullptr;
}

int32_t WorldLevelIndex()
{
    if (gCurrentWorld && gCurrentWorld->level)
        return gCurrentWorld->level->index;
    return gCurrentWorld ? gCurrentWorld->levelIndex : -1;
}

void StorePlayers(LevelBestTime* entry)
{
    if (!entry)
        return;
    // The game keeps no alternate character, so a type that would store one stores its own id.
    for (int32_t p = 0; p < 2; ++p)
        if (const CharacterInstance* c = PlayerSlots[p])
            entry->freePlayChars[p] = c->typeId;
}

void FinishPairs(const LevelRecord* level)
{
    for (int32_t i = 0; i < gSpecialRunPairCount && gSpecialRunPairs; ++i) {
        const LevelNamePair& pair = gSpecialRunPairs[i];
        if (!pair.first || !pair.second || strcmp(level->name, pair.first) != 0)
            continue;
        const LevelRecord* second = Level_FindByName(pair.second, nullptr);
        if (LevelBestTime* e = second ? EntryOf(second->index) : nullptr)
            e->flags |= kSpecialFinished;
    }
}

void LeaveUnfinished(const char* cutscene, LevelRecord* target)
{
    const bool freePlay = gPlayState.freePlay != 0;
    if (!freePlay && cutscene && StartCutscene(Cutscene_FindByName(cutscene)))
        return;
    if (!freePlay && target) {
        LevelHandle_Set(&gCurrentLevelIndex, target->index);
        return;
    }
    gLevelEnd.leaving = 1;
    Level_MarkFinishedAndChooseNext();
}

} // namespace

void Level_Exit(const char* cutscene, LevelRecord* target, int32_t completed)
{
    gLevelEnd.exitFlag = 1;
    if (!completed) {
        LeaveUnfinished(cutscene, target);
        return;
    }
    bool firstTime = false;
    if (gLevelBestTimes && gPlayState.freePlay) {
        if (LevelBestTime* e = EntryOf(WorldLevelIndex()))
            e->flags |= kOtherFinished;
    } else if (gLevelBestTimes) {
        LevelRecord* level = Level_FindByIndex(WorldLevelIndex());
        LevelBestTime* entry = level ? EntryOf(level->index) : nullptr;
        if (entry) {
            LevelRecord* current = LevelTable_GetRecord(gCurrentLevelIndex);
            // the level table has no pairing rule: a level has no partner.
            LevelRecord* partner = nullptr;
            firstTime = !(entry->flags & kPlainFinished);
            entry->flags |= kPlainFinished;
            if (!gSpecialRun.active) {
                StorePlayers(entry);
                if (partner)
                    StorePlayers(EntryOf(partner->index));
            } else {
                if (!gSpecialRun.subFlag)
                    FinishPairs(level);
                entry->flags |= kSpecialFinished;
                // No special-run finishing step is built: the run's flags alone mark it.
                gSpecialRun.completed = 1;
            }
            gLevelSelection.currentTime = Level_FinishingTime(level);
            Level_RecordBestTime(level, current);
        }
    }
    // the door network's travel after a completion is not built: only the completion is kept.
    if (firstTime)
        gLevelEnd.exitFlag = 0;
}

LevelProgressRecord* LevelProgress_Record(int32_t levelIndex)
{
    return levelIndex >= 0 && levelIndex < gLevelCount && levelIndex < kLevelCapacity
               ? &gLevelProgressRecords[levelIndex]
               : nullptr;
}

int32_t LevelProgress_SetSwitch(LevelProgressRecord* record, int32_t n, int32_t clear)
{
    if (!record || n < 0 || n >= kLevelSwitches)
        return 0;
    const uint32_t bit = 1u << (n & 31);
    if (clear == 0)
        record->switches[n >> 5] |= bit;
    else
        record->switches[n >> 5] &= ~bit;
    return 1;
}

void Switches_Apply(const LevelProgressRecord* record)
{
    static_assert(kAIGameEffectSwitches == kLevelSwitches, "one effect switch per mask bit");
    for (int32_t n = 0; n < kLevelSwitches; ++n)
        gAIGameEffectSwitch[n] = !record || !(record->switches[n >> 5] & (1u << (n & 31))) ? 1 : 0;
}

void LevelProgress_Select(WorldInfo* world, int32_t index)
{
    (void)world;
    LevelProgressRecord* record = LevelProgress_Record(index);
    if (!record) {
        gLevelEnd.worldProgress = nullptr;
        gLevelEnd.tableProgress = nullptr;
    } else {
        LevelProgressRecord* before = gLevelEnd.worldProgress;
        gLevelEnd.worldProgress = record;
        gLevelEnd.tableProgress = record;
        if (before && before != record) {
            memcpy(record->held, before->held, sizeof record->held);
            memcpy(record->switches, before->switches, sizeof record->switches);
        }
        gLevelEnd.worldFlags = (gLevelEnd.worldFlags & ~1u) | ((record->flags >> 1) & 1u);
        if (index == 0)
            record->flags |= 1u;
    }
    // the game progress keeps no per-level entry to refresh.
}

void LevelProgress_ReleaseHeld(LevelProgressRecord* record)
{
    // the item manager's release of a held item is not built: the references stay as they are.
    (void)record;
}

void Scoring_ResetForLevel()
{
    LevelCounters& c = gLevelCounters;
    memset(c.counts, 0, sizeof c.counts);
    memset(c.playerWords, 0, sizeof c.playerWords);
    c.flags &= ~0x1Fu;
    for (uint16_t& id : c.ids)
        id = 0xFFFF;
    // the game progress keeps no area progress byte: the paired words start at 0.
    c.paired[0] = c.paired[1] = 0;
    DoorDest_Set(&theDoorSystem, nullptr);
    memset(c.gameWords, 0, sizeof c.gameWords);
}

void Items_ResetForArea(int32_t area, int32_t flag)
{
    // The item manager keeps no slots of its own to reset here.
    if (flag && area != -1)
        gLevelCounters.paired[1] = 0;
}

void Level_FindReturnHub()
{
    const LevelRecord* level = LevelTable_GetRecord(gCurrentLevelIndex);
    const AreaRecord* area = level && level->areaIndex != 255 && gAreas && level->areaIndex < gAreaCount
                                 ? &gAreas[level->areaIndex]
                                 : nullptr;
    if (!area) {
        gLevelEnd.returnHub = gTitlesLevel;
        return;
    }
    for (int32_t i = 0; i < area->levelCount && i < gAreaMaxLevels; ++i) {
        LevelRecord* candidate = Level_FindByIndex(area->levels[i]);
        if (candidate && (candidate->flags2 & kReturnHubBit)) {
            gLevelEnd.returnHub = candidate;
            return;
        }
    }
}

void Area_ReleaseBeforeChange()
{
    // the characters' own releases before an area change are not built.
    const int32_t next = FrontEnd_NextArea();
    const bool sameArea = !gSpecialRun.active && next >= 0 && next == gCurrentAreaIndex;
    // Of the area-bound systems only the area's scenes hold anything here; the load of the next area resets the
    // take-overs, the door web and the area's brick sets itself.
    if (!sameArea)
        Area_ReleaseScenes();
    // No physics query state is kept, and the framework keeps no per-area resource list to release. Nothing
    // sets the game-wide hold flag: only a same-area re-entry keeps the context.
    if (sameArea)
        return;
    // Only the context the area's load pushed is popped: without one (the
    // background setting on) a pop would take the level's or the game's.
    if (gAreaLoad.contextsPushed <= 0)
        return;
    RyMemPopContext();
    --gAreaLoad.contextsPushed;
    ++gLevelEnd.memoryContextsPopped;
}

uint32_t Game_GetFirstMemorySize()
{
    if (!gKuboGame)
        return 0;
    MemoryBudgets first, second;
    gKuboGame->GetMemoryBudgets(&first, &second);
    return second.words[0];
}

void Areas_SetFirstLevelName()
{
    // Neither game object names a first level of its own: the loader takes the built-in one.
    gAreaLoad.firstLevelName = kDefaultFirstLevelName;
}
