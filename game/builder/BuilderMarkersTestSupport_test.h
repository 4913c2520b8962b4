#pragma once

// The builder's stud markers over specials of the engine's drawn test scene:
// a footprint the builder draws is read back from the scene, one draw per
// marker (green or red, three or four studs), in order.

#include "game/builder/BuilderMarkers.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"

#include <vector>

namespace buildertest {

class StudMarkersDrawn {
public:
    StudMarkersDrawn() : kept_(gBuilderStudMarkers)
    {
        for (int32_t i = 0; i < 4; ++i)
            drawn_.Add().flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        gBuilderStudMarkers.green[2] = drawn_.Handle(kMarkerGreen3);
        gBuilderStudMarkers.green[3] = drawn_.Handle(kMarkerGreen4);
        gBuilderStudMarkers.red[2] = drawn_.Handle(kMarkerRed3);
        gBuilderStudMarkers.red[3] = drawn_.Handle(kMarkerRed4);
    }
    ~StudMarkersDrawn() { gBuilderStudMarkers = kept_; }
    StudMarkersDrawn(const StudMarkersDrawn&) = delete;
    StudMarkersDrawn& operator=(const StudMarkersDrawn&) = delete;

    // The markers drawn so far; special is the marker's kind (BuilderMarkerKind).
    std::vector<ry::test::SceneDraw> Draws() const { return drawn_.Draws(); }

private:
    BuilderStudMarkers kept_;
    ry::test::DrawnScene<4> drawn_;
};

} // namespace buildertest
