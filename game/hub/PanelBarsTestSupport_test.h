#pragma once

// The in-game panel's bars, read back from the panel objects the real bar
// draw hands on: a bar is ten segment objects in a row; a full bar's ten are
// all different (its shine runs along them). Other panel objects drawn
// meanwhile are kept apart. Everything it changes comes back when it goes.

#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"

#include <cstdint>
#include <vector>

namespace hubtest {

class DrawnBars {
public:
    struct Bar {
        float x, y;     // the middle of the bar
        uint64_t value; // of 100: 100 full, else ten per full segment
    };
    struct Object {
        int32_t object;
        float x, y, scale, alpha;
    };

    DrawnBars() : saved_(gPanelServices), outer_(sCurrent)
    {
        gPanelServices.drawSpecial = Record;
        sCurrent = this;
    }
    ~DrawnBars()
    {
        gPanelServices = saved_;
        sCurrent = outer_;
    }
    DrawnBars(const DrawnBars&) = delete;
    DrawnBars& operator=(const DrawnBars&) = delete;

    std::vector<Bar> Bars() const
    {
        std::vector<Bar> out;
        for (size_t at = 0; at + 10 <= segments_.size(); at += 10) {
            uint64_t full = 0;
            uint32_t seen = 0;
            for (size_t i = at; i < at + 10; ++i) {
                full += segments_[i].object == kBarSegmentFull;
                seen |= 1u << (segments_[i].object - kBarSegmentEmpty);
            }
            out.push_back({0.5f * (segments_[at].x + segments_[at + 9].x), segments_[at].y,
                           seen == 0x3FFu ? 100 : 10 * full});
        }
        return out;
    }
    // The panel objects drawn that are no bar segment.
    const std::vector<Object>& Others() const { return others_; }
    void Clear()
    {
        segments_.clear();
        others_.clear();
    }

private:
    static void Record(int32_t object, float x, float y, float, float scale, float alpha)
    {
        const bool segment = object >= kBarSegmentEmpty && object <= kBarSegmentFull;
        (segment ? sCurrent->segments_ : sCurrent->others_).push_back({object, x, y, scale, alpha});
    }

    static inline DrawnBars* sCurrent = nullptr;
    std::vector<Object> segments_;
    std::vector<Object> others_;
    PanelServices saved_;
    DrawnBars* outer_;
};

} // namespace hubtest
