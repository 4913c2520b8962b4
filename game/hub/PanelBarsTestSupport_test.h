#pragma once

// The in-game panel's bars, read back from the engine's draws of the panel
// things the real bar draw hands on: a bar is ten segment things in a row; a
// full bar's ten are all different (its shine runs along them). The world's
// other panel things drawn meanwhile (the gold brick) are kept apart. The
// things are loaded into the current world (or one of its own) while it lives.

#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hub/HubPanels.h"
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

    explicit DrawnBars(WorldInfo* world = nullptr)
        : things_({166, 167, 168, 169, 170, 171, 172, 173, 174, 175, kHubGoldBrickSpecial}, world)
    {
    }
    DrawnBars(const DrawnBars&) = delete;
    DrawnBars& operator=(const DrawnBars&) = delete;

    std::vector<Bar> Bars() const
    {
        const std::vector<Object> segments = Split(true);
        std::vector<Bar> out;
        for (size_t at = 0; at + 10 <= segments.size(); at += 10) {
            uint64_t full = 0;
            uint32_t seen = 0;
            for (size_t i = at; i < at + 10; ++i) {
                full += segments[i].object == kBarSegmentFull;
                seen |= 1u << (segments[i].object - kBarSegmentEmpty);
            }
            out.push_back({0.5f * (segments[at].x + segments[at + 9].x), segments[at].y,
                           seen == 0x3FFu ? 100 : 10 * full});
        }
        return out;
    }
    // The panel things drawn that are no bar segment.
    std::vector<Object> Others() const { return Split(false); }
    void Clear() { things_.Clear(); }

private:
    std::vector<Object> Split(bool segments) const
    {
        std::vector<Object> out;
        for (const game::test::ThingDraw& d : things_.Draws()) {
            const bool segment = d.thing >= kBarSegmentEmpty && d.thing <= kBarSegmentFull;
            if (segment == segments)
                out.push_back({d.thing, d.x, d.y, d.scale, d.alpha});
        }
        return out;
    }

    game::test::LoadedThings<11> things_;
};

} // namespace hubtest
