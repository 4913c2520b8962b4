#pragma once

// The game's ground-shadow marker (the first target marker, a special of a
// drawn scene of its own) for a test built on another fixture: each engine
// draw of it is read back with its place and the opacity it was asked for
// (the marker's pulse held at its middle brightness, 0.8 of it). The markers
// come back when it goes.

#include "game/app/PermResources.h"
#include "game/app/SpecialDrawsTestSupport_test.h"

#include <vector>

namespace gizmo_test {

struct GroundShadow {
    float at[3];
    float opacity;
};

class GroundShadows {
public:
    GroundShadows() : keptMarkers_(gTargetMarkers)
    {
        gTargetMarkers.markers[0].special = marker_.Handle(0);
        gTargetMarkers.markers[0].spin = 0;
        gTargetMarkers.markers[1].special = {};
        gTargetMarkers.pulsePeriod = 0.0f;
    }
    ~GroundShadows() { gTargetMarkers = keptMarkers_; }
    GroundShadows(const GroundShadows&) = delete;
    GroundShadows& operator=(const GroundShadows&) = delete;

    // The shadows drawn since the fixture was made or last cleared.
    std::vector<GroundShadow> Drawn() const
    {
        std::vector<GroundShadow> out;
        for (const game::test::SpecialDraw& d : marker_.Draws())
            out.push_back({{d.At()[0], d.At()[1], d.At()[2]}, d.opacity / kBrightness});
        return out;
    }
    void Clear() { marker_.Clear(); }
    // The shadows drawn of this opacity.
    int32_t Count(float opacity) const
    {
        int32_t n = 0;
        for (const GroundShadow& s : Drawn())
            n += s.opacity > opacity - 1e-4f && s.opacity < opacity + 1e-4f;
        return n;
    }

private:
    static constexpr float kBrightness = 0.8f;
    TargetMarkers keptMarkers_;
    game::test::SpecialDraws<1> marker_;
};

} // namespace gizmo_test
