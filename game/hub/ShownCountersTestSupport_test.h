#pragma once

// The HUD counters the hub shows, read back from the in-game panel's own
// elements: the fixture stands as the game's one panel (the panels there were
// come back when it goes) and marks its counters unshown; Shown() gives the
// show timer and the number of counters of the last show since the mark.

#include "game/hud/GamePanel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace hubtest {

class ShownCounters {
public:
    ShownCounters()
    {
        std::copy(gGamePanels, gGamePanels + 2, kept_);
        gGamePanels[0] = gGamePanels[1] = nullptr;
        panel_ = std::make_unique<GamePanel>();
        Mark();
    }
    ~ShownCounters()
    {
        panel_.reset();
        std::copy(kept_, kept_ + 2, gGamePanels);
    }
    ShownCounters(const ShownCounters&) = delete;
    ShownCounters& operator=(const ShownCounters&) = delete;

    void Mark()
    {
        for (int32_t i = 1; i < kHudElements; ++i)
            panel_->elements[i].showTimer = kUnshown;
    }
    // {seconds, count} of the counters shown since the mark; empty when none was.
    std::vector<std::pair<float, int32_t>> Shown() const
    {
        int32_t count = 0;
        while (count + 1 < kHudElements && panel_->elements[count + 1].showTimer != kUnshown)
            ++count;
        if (count == 0)
            return {};
        return {{panel_->elements[1].showTimer, count}};
    }

private:
    static constexpr float kUnshown = -1.0f;
    std::unique_ptr<GamePanel> panel_;
    GamePanel* kept_[2] = {};
};

} // namespace hubtest
