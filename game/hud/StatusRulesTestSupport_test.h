#pragma once

// The game rules' neighbours for a finished level, for the status screen's
// tests: a real save data block, two areas (0 a story area, 1 a timed bonus
// area), three levels (0 a story level, 1 a plain one, 2 an intro), the
// pickup code's stud counters and target, and the rewards. Everything it
// changes comes back when it goes.

#include "game/hud/GameTimers.h"
#include "game/hud/StatusRules.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/ProgressCounters.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "tools/testmain/TestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

class StatusRulesWorld {
public:
    StatusRulesWorld()
    {
        keep_(gSaveData);
        region_.assign(kSaveDataBytes + 32, 0);
        uint8_t* cursor = region_.data();
        allocated_ = SaveData_Allocate(&cursor, region_.data() + region_.size());
        areas_.resize(2);
        areas_[0].index = 0;
        areas_[1].index = 1;
        areas_[1].flags = kAreaBonus;
        areas_[1].timeTrialTime = 60;
        keep_(gAreas, areas_.data());
        keep_(gAreaCount, 2);
        levels_.resize(3);
        for (int16_t i = 0; i < 3; ++i)
            levels_[i].index = i;
        levels_[0].flags2 = kLevel2StoryLevel;
        levels_[2].flags = kLevelIntro;
        keep_(gLevels, levels_.data());
        keep_(gLevelCount, 3);
        keep_(gEpisodes, nullptr);
        keep_(gEpisodeCount, 0);
        keep_(gPlayState, PlayState{});
        keep_(gPickupGame, PickupGameState{});
        keep_(gPlayerStudRecords[0], PlayerStudRecord{});
        keep_(gPlayerStudRecords[1], PlayerStudRecord{});
        keep_(gGameRewards, GameRewards{});
        keep_(gGameTimers);
    }
    StatusRulesWorld(const StatusRulesWorld&) = delete;
    StatusRulesWorld& operator=(const StatusRulesWorld&) = delete;

    bool allocated() const { return allocated_; }
    std::vector<AreaRecord>& areas() { return areas_; }
    std::vector<LevelRecord>& levels() { return levels_; }
    // A finish of the level in the area with the first player's pending studs
    // and the level's stud target: the world the level end hands the screen.
    // A completed area grants no first completion; the level's target rewards
    // start unclaimed.
    const WorldInfo* Finishing(int32_t level, int32_t area, uint64_t studs, uint64_t target, bool areaCompleted)
    {
        const uint32_t areaFlags = SaveLayout::kAreas + SaveLayout::kAreaEntryBytes * uint32_t(area) + 8;
        gSaveData.block.SetU32(areaFlags, areaCompleted ? kAreaStoryCompleted : 0);
        for (uint32_t i = 0; i < SaveLayout::kLevelEntryBytes; ++i)
            gSaveData.block.SetU8(SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * uint32_t(level) + i, 0);
        gPlayerStudRecords[0].studs = studs;
        gPlayerStudRecords[1].studs = 0;
        gPickupGame.studTarget = target;
        world_ = std::make_unique<WorldInfo>();
        world_->level = &levels_[level];
        world_->levelIndex = level;
        world_->areaIndex = area;
        world_->area = &areas_[area];
        return world_.get();
    }

private:
    ry::test::KeptGlobals keep_;
    std::vector<uint8_t> region_;
    bool allocated_ = false;
    std::vector<AreaRecord> areas_;
    std::vector<LevelRecord> levels_;
    std::unique_ptr<WorldInfo> world_;
};
