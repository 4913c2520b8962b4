#pragma once

// Specials the game draws through the engine, read back: each is a special of
// the engine's drawn test scene, listed in its display record, shown and in
// view, so a draw of one (plain or faded, at a world matrix or fixed on the
// screen) leaves its record in the scene's material list. Draws() gives them
// back in order: which special, the matrix it was drawn with, how opaque.

#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace game::test {

struct SpecialDraw {
    int32_t special; // the index of the drawn special, -1 for none of these
    float matrix[16];
    float opacity; // the fade of a faded draw, 1 for a plain one
    uint32_t overridden; // drawn inside the render override
    const float* At() const { return matrix + 12; }
};

template <int32_t Count = 4>
class SpecialDraws {
public:
    SpecialDraws()
    {
        for (int32_t i = 0; i < Count; ++i)
            drawn_.Add().flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    }
    // The engine's scene sets the camera, shadows and render options of a test draw; they come back.
    ~SpecialDraws()
    {
        ryFrameState.currentCamera = keptCamera_;
        RyEngineSettings.shadowsEnabled = keptShadowsOn_;
        RyEngineSettings.shadowMethod = keptShadowMethod_;
        ryRenderOptions = keptOptions_;
    }
    SpecialDraws(const SpecialDraws&) = delete;
    SpecialDraws& operator=(const SpecialDraws&) = delete;

    RyHSpecial Handle(int32_t i) { return drawn_.Handle(i); }
    RySpecial* Special(int32_t i) { return &drawn_.Special(i); }
    RyGScene* Scene() { return drawn_.Scene(); }
    // Which special a pointer is, -1 for none of these.
    int32_t IndexOf(const RySpecial* special)
    {
        for (int32_t i = 0; i < Count; ++i)
            if (special == &drawn_.Special(i))
                return i;
        return -1;
    }

    std::vector<SpecialDraw> Draws() const
    {
        std::vector<SpecialDraw> out;
        for (const ry::test::SceneDraw& d : drawn_.Draws()) {
            SpecialDraw s{};
            s.special = d.special;
            std::memcpy(s.matrix, d.matrix, sizeof s.matrix);
            s.opacity = d.opacity;
            s.overridden = d.overridden;
            out.push_back(s);
        }
        return out;
    }
    // The indices drawn, in order.
    std::vector<int32_t> Drawn() const
    {
        std::vector<int32_t> out;
        for (const SpecialDraw& d : Draws())
            out.push_back(d.special);
        return out;
    }
    void Clear() { drawn_.Clear(); }

private:
    RYCAMERA keptCamera_ = ryFrameState.currentCamera;
    decltype(RyEngineSettings.shadowsEnabled) keptShadowsOn_ = RyEngineSettings.shadowsEnabled;
    decltype(RyEngineSettings.shadowMethod) keptShadowMethod_ = RyEngineSettings.shadowMethod;
    decltype(ryRenderOptions) keptOptions_ = ryRenderOptions;
    ry::test::DrawnScene<Count> drawn_;
};

} // namespace game::test
