/*
 * Builds a level-select map in memory of its own and installs it as the global manager's single
 * display until the scope ends. The manager then points into this object, so it cannot be copied
 * and has to outlive that use of the manager. Check ok() first, since map() is null when creation
 * failed.
 */
#pragma once

// A level-select board standing as the level's one interactive display; the
// display manager is emptied again when the scope ends.

#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"

#include <cstdint>
#include <vector>

class LevelSelectBoard {
public:
    LevelSelectBoard()
    {
        theInteractiveDisplayManager.Reset();
        uint8_t* cursor = arena_.data();
        uint8_t* const end = arena_.data() + arena_.size();
        board_ = LevelSelectMap_CreateDisplay(&cursor, &end);
        if (!board_)
            return;
        displays_[0] = board_;
        theInteractiveDisplayManager.displays = displays_;
        theInteractiveDisplayManager.count = theInteractiveDisplayManager.capacity = 1;
    }
    ~LevelSelectBoard()
    {
        // The map was built in place in arena_, so its destructor is called by hand, before the
        // arena is freed.
        if (board_)
            board_->~InteractiveDisplay();
        theInteractiveDisplayManager.Reset();
    }
    LevelSelectBoard(const LevelSelectBoard&) = delete;
    LevelSelectBoard& operator=(const LevelSelectBoard&) = delete;

    bool ok() const { return board_ != nullptr; }
    LevelSelectMap* map() const { return static_cast<LevelSelectMap*>(board_); }

private:
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(1 << 14);
    InteractiveDisplay* board_ = nullptr;
    InteractiveDisplay* displays_[1] = {};
};
