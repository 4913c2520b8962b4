#pragma once

// The game's ground-shadow marker (the first target marker, a special of a
// scene of its own) drawn through the game's special draw, for a test built
// on another fixture: each draw is noted with its place and the opacity it
// was asked for (the marker's pulse held at its middle brightness, 0.8 of it).
// The markers and the special draw come back when it goes.

#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <vector>

namespace gizmo_test {

struct GroundShadow {
    float at[3];
    float opacity;
};

class GroundShadows {
public:
    GroundShadows() : keptMarkers_(gTargetMarkers), keptDraw_(gGameServices.drawSpecial)
    {
        current_ = this;
        display_.specialCount = 1;
        display_.specials = &special_;
        scene_.displayRecord = &display_;
        gTargetMarkers.markers[0].special = {&scene_, &special_};
        gTargetMarkers.markers[0].spin = 0;
        gTargetMarkers.markers[1].special = {};
        gTargetMarkers.pulsePeriod = 0.0f;
        gGameServices.drawSpecial = [](const RyHSpecial*, const float* m, float opacity, int32_t) {
            current_->drawn.push_back({{m[12], m[13], m[14]}, opacity / kBrightness});
        };
    }
    ~GroundShadows()
    {
        gGameServices.drawSpecial = keptDraw_;
        gTargetMarkers = keptMarkers_;
        current_ = nullptr;
    }
    GroundShadows(const GroundShadows&) = delete;
    GroundShadows& operator=(const GroundShadows&) = delete;

    // The shadows drawn of this opacity.
    int32_t Count(float opacity) const
    {
        int32_t n = 0;
        for (const GroundShadow& s : drawn)
            n += s.opacity > opacity - 1e-4f && s.opacity < opacity + 1e-4f;
        return n;
    }

    std::vector<GroundShadow> drawn;

private:
    static constexpr float kBrightness = 0.8f;
    TargetMarkers keptMarkers_;
    decltype(GameServices::drawSpecial) keptDraw_;
    RySpecial special_{};
    RySceneDisplay display_{};
    RyGScene scene_;
    static inline GroundShadows* current_ = nullptr;
};

} // namespace gizmo_test
