#pragma once

// The halo of a lying item drawn through the engine: the permanent scene's
// glow object is one piece of a lit draw scene, and each draw of it leaves its
// matrix in the piece material's display list, read back here in order.

#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/items/ItemGlow.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/rymaterial.h"

#include <memory>
#include <vector>

namespace item_test {

struct HaloDraw {
    float cos, sin; // the matrix's first row in x and y: the halo's turn
    float at[3];
};

class HaloScene {
public:
    HaloScene()
    {
        keptScene_ = gPermanentScenes[0];
        keptObject_ = gItemGlow.glowObject;
        scene_ = std::make_unique<gizmo_test::LitDrawScene>();
        scene_->Piece();
        gPermanentScenes[0] = scene_->Scene();
        gItemGlow.glowObject = 0;
    }
    ~HaloScene()
    {
        gPermanentScenes[0] = keptScene_;
        gItemGlow.glowObject = keptObject_;
    }
    HaloScene(const HaloScene&) = delete;
    HaloScene& operator=(const HaloScene&) = delete;

    // The halo's draws since the scene was made, in order.
    std::vector<HaloDraw> Draws() const
    {
        std::vector<HaloDraw> out;
        const RySceneRecord* record = RySceneRecordOf(scene_->Scene());
        const RYMTL* material = record->geometry->materials[0];
        const std::vector<RyDListCmd> cmds = ry::test::Commands(material->dlistRecord->dyn_list);
        for (size_t i = 1; i < cmds.size(); ++i) {
            if (cmds[i].opcode != 179 || cmds[i - 1].opcode != RY_DL_MATRIX)
                continue;
            // The record holds the matrix by columns: its translation ends each row.
            const float* m = RyDListOperandPtr<const float>(cmds[i - 1].operand);
            out.push_back({m[0], m[4], {m[3], m[7], m[11]}});
        }
        return out;
    }

private:
    std::unique_ptr<gizmo_test::LitDrawScene> scene_;
    RyGScene* keptScene_ = nullptr;
    int32_t keptObject_ = -1;
};

} // namespace item_test
