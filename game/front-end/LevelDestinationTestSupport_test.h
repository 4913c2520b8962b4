#pragma once

// A destination level as the game's own rule gives it to the menu pages: the
// world's level finished in the save data and the destination the next level
// of its home area. A world without a level, or whose level the level table
// does not hold, is given a level of the fixture's own table. Everything it
// changes comes back when it goes.

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/progress/StoryYears.h"

#include <memory>
#include <vector>

namespace game::test {

class LevelDestination {
public:
    explicit LevelDestination(WorldInfo* world)
        : world_(world), savedLevel_(world ? world->level : nullptr), savedAreas_(gAreas),
          savedAreaCount_(gAreaCount), savedLevels_(gLevels), savedLevelCount_(gLevelCount)
    {
    }
    ~LevelDestination()
    {
        Unmark();
        gAreas = savedAreas_, gAreaCount = savedAreaCount_;
        gLevels = savedLevels_, gLevelCount = savedLevelCount_;
        if (world_)
            world_->level = savedLevel_;
    }
    LevelDestination(const LevelDestination&) = delete;
    LevelDestination& operator=(const LevelDestination&) = delete;

    // The world's level goes on to level `destination` (-1: to none); true when the
    // game's rule now gives it (attract play gives none).
    bool Set(int32_t destination)
    {
        Unmark();
        gAreas = savedAreas_, gAreaCount = savedAreaCount_;
        if (destination < 0 || !world_)
            return World_DestinationLevel(world_) == nullptr;
        if (!HeldByTable(world_->level) || !LevelTable_GetRecord(destination) || world_->level->index == destination)
            OwnTable(destination);
        const int32_t current = world_->level->index;
        home_ = AreaRecord{};
        home_.levels[0] = int16_t(current);
        home_.levels[1] = int16_t(destination);
        home_.levelCount = 2;
        gAreas = &home_, gAreaCount = 1;
        if (!gSaveData.levels)
            save_ = std::make_unique<ScopedSaveData>();
        marked_ = &gSaveData.levels[uint32_t(current) * SaveLayout::kLevelEntryBytes + 3];
        *marked_ |= kLevelProgressCompleted;
        const LevelRecord* given = World_DestinationLevel(world_);
        return given && given->index == destination;
    }

private:
    static bool HeldByTable(const LevelRecord* level)
    {
        return level && gLevels && level >= gLevels && level < gLevels + gLevelCount;
    }
    // A table holding the destination and, past it, the world's level.
    void OwnTable(int32_t destination)
    {
        own_.assign(size_t(destination) + 2, LevelRecord{});
        for (size_t i = 0; i < own_.size(); ++i)
            own_[i].index = int16_t(i);
        gLevels = own_.data();
        gLevelCount = int32_t(own_.size());
        world_->level = &own_.back();
    }
    // Only while the save data marked is the one in place (a test's own may have gone).
    void Unmark()
    {
        const uint8_t* levels = gSaveData.levels;
        const uint8_t* end = levels ? levels + SaveLayout::kLevelCapacity * SaveLayout::kLevelEntryBytes : nullptr;
        if (marked_ && levels && marked_ >= levels && marked_ < end)
            *marked_ &= uint8_t(~kLevelProgressCompleted);
        marked_ = nullptr;
    }

    WorldInfo* world_;
    LevelRecord* savedLevel_;
    AreaRecord* savedAreas_;
    int32_t savedAreaCount_;
    LevelRecord* savedLevels_;
    int32_t savedLevelCount_;
    AreaRecord home_;
    std::vector<LevelRecord> own_;
    std::unique_ptr<ScopedSaveData> save_;
    uint8_t* marked_ = nullptr;
};

} // namespace game::test
