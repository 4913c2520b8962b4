#pragma once

// A best-time table of one level, of the test's own: a recorded time is the
// time now when the level has none better. Everything comes back when it goes.

#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"

namespace game::test {

class LevelBestTimeScope {
public:
    explicit LevelBestTimeScope(float now)
        : keptSelection_(gLevelSelection), keptTimes_(gLevelBestTimes), keptCount_(gLevelBestTimeCount)
    {
        level.index = 0;
        gLevelSelection.builderMode = 0;
        gLevelSelection.bestTimeBlocked = 0;
        gLevelSelection.currentTime = now;
        gLevelBestTimes = times;
        gLevelBestTimeCount = 1;
    }
    ~LevelBestTimeScope()
    {
        gLevelSelection = keptSelection_;
        gLevelBestTimes = keptTimes_;
        gLevelBestTimeCount = keptCount_;
    }
    LevelBestTimeScope(const LevelBestTimeScope&) = delete;
    LevelBestTimeScope& operator=(const LevelBestTimeScope&) = delete;

    float Best() const { return times[0].bestTime; }

    LevelRecord level;
    LevelBestTime times[1];

private:
    LevelSelectionState keptSelection_;
    LevelBestTime* keptTimes_;
    int32_t keptCount_;
};

} // namespace game::test
