#pragma once

// Level pieces that draw through the engine: each piece is a game special
// over one special of the engine's drawn test scene, so a draw of a piece is
// read back from the scene's material list (which piece, where, how opaque).
// The scene's display record lists the pieces, so a named one is found in the
// scene by its name.

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"

#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace gizmo_test {

struct LitDraw {
    int32_t piece; // the order the piece was made in
    float at[3];   // the matrix's translation
    // The fade of a faded draw (PlaceableInstance_Draw); a lit draw's own
    // opacity applies after the engine samples its light, so it reads 1.
    float opacity;
    float scale;  // the length of the matrix's first row
    float scaleY; // the length of its second row
    float matrix[16]; // the whole matrix, column-major
};

class LitDrawScene {
public:
    static constexpr int32_t kMaxPieces = 16;

    LitDrawScene() = default;
    ~LitDrawScene() { pieces_.clear(); }
    LitDrawScene(const LitDrawScene&) = delete;
    LitDrawScene& operator=(const LitDrawScene&) = delete;

    // The next piece, its bounding sphere of the radius; filed in the list
    // under the name when both are given.
    KuboSpecial* Piece(SpecialSystem* list = nullptr, const char* name = nullptr, float radius = 1.0f)
    {
        const int32_t index = static_cast<int32_t>(pieces_.size());
        Piece_& p = pieces_.emplace_back();
        RySpecial& engine = drawn_.Add();
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.sphereRadius = radius;
        if (name) {
            p.name = name;
            engine.namePtr = p.name.c_str();
        }
        p.special = std::make_unique<NamedSpecial>(drawn_.Handle(index));
        if (list && name)
            p.special->File(list, name);
        return p.special.get();
    }
    // The scene the pieces belong to.
    RyGScene* Scene() { return drawn_.Scene(); }
    // A piece's engine special (its box, its sphere).
    static RySpecial* EngineOf(KuboSpecial* piece) { return piece->object->drawn.special.special; }
    // The draws of the pieces since the scene was made or last cleared, in order.
    std::vector<LitDraw> Draws() const
    {
        std::vector<LitDraw> out;
        for (const ry::test::SceneDraw& d : drawn_.Draws()) {
            out.push_back({d.special, {d.at[0], d.at[1], d.at[2]}, d.opacity, d.scale, d.scaleY, {}});
            std::memcpy(out.back().matrix, d.matrix, sizeof d.matrix);
        }
        return out;
    }
    // Forgets the draws so far.
    void Clear() { drawn_.Clear(); }

private:
    struct Piece_ {
        std::string name;
        std::unique_ptr<NamedSpecial> special;
    };

    ry::test::DrawnScene<kMaxPieces> drawn_;
    std::deque<Piece_> pieces_;
};

} // namespace gizmo_test
