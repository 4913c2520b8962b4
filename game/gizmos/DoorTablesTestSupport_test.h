#pragma once

// The game's level table, its best-time records and the character table for
// door tests: records named at the indexes a test gives (the others unnamed,
// in no area, with no progress), put in place for the scope's life; the
// tables the game held come back after.

#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace gizmo_test {

using NamedIndexes = std::initializer_list<std::pair<int32_t, const char*>>;

class DoorTablesScope {
public:
    explicit DoorTablesScope(NamedIndexes levels, NamedIndexes characters = {})
    {
        for (const auto& [i, name] : levels) {
            levels_.resize(std::max(levels_.size(), size_t(i) + 1));
            RyStrNCpy(levels_[size_t(i)].name, name, int32_t(sizeof levels_[size_t(i)].name));
        }
        for (const auto& [i, name] : characters) {
            characters_.resize(std::max(characters_.size(), size_t(i) + 1));
            RyStrNCpy(characters_[size_t(i)].name, name, int32_t(sizeof characters_[size_t(i)].name));
        }
        for (size_t i = 0; i < levels_.size(); ++i)
            levels_[i].index = int16_t(i);
        bestTimes_.resize(levels_.size());
        gLevels = levels_.empty() ? nullptr : levels_.data();
        gLevelCount = int32_t(levels_.size());
        gLevelBestTimes = bestTimes_.empty() ? nullptr : bestTimes_.data();
        gLevelBestTimeCount = int32_t(bestTimes_.size());
        gCharList = characters_.empty() ? nullptr : characters_.data();
        gCharListCount = int32_t(characters_.size());
    }
    ~DoorTablesScope()
    {
        gLevels = keptLevels_;
        gLevelCount = keptLevelCount_;
        gLevelBestTimes = keptBestTimes_;
        gLevelBestTimeCount = keptBestTimeCount_;
        gCharList = keptCharacters_;
        gCharListCount = keptCharacterCount_;
    }
    DoorTablesScope(const DoorTablesScope&) = delete;
    DoorTablesScope& operator=(const DoorTablesScope&) = delete;

    LevelRecord& Level(int32_t i) { return levels_.at(size_t(i)); }
    // The level's progress byte: the top byte of its best-time record's flags.
    void SetProgress(int32_t i, uint8_t progress) { bestTimes_.at(size_t(i)).flags = uint32_t(progress) << 24; }

private:
    LevelRecord* const keptLevels_ = gLevels;
    const int32_t keptLevelCount_ = gLevelCount;
    CharListEntry* const keptCharacters_ = gCharList;
    const int32_t keptCharacterCount_ = gCharListCount;
    LevelBestTime* const keptBestTimes_ = gLevelBestTimes;
    const int32_t keptBestTimeCount_ = gLevelBestTimeCount;
    std::vector<LevelRecord> levels_;
    std::vector<CharListEntry> characters_;
    std::vector<LevelBestTime> bestTimes_;
};

} // namespace gizmo_test
