#pragma once

// Level pieces that draw through the engine. Each piece is a special over a
// scene object of one hand-built scene block whose pieces share one material:
// a draw of a piece leaves its matrix record and its geometry item in that
// material's own display list, and Draws() reads them back in order (which
// piece, where, how opaque). The scene's display record lists the pieces, so
// a named one is found in the scene by its name. The pieces are lit by the engine's light sets,
// whose hook runs inside each draw and notes the render fade then in force.

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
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
};

class LitDrawScene {
public:
    static constexpr int32_t kMaxPieces = 16;

    LitDrawScene()
    {
        RyRenderStateEmitReset();
        ryRenderState.serial = 1;
        RyDListFrameReset();
        material_ = RyMtlCreate(1, 0, 1, 0);
        RyMtlUpdate(material_);
        materials_[0] = material_;
        RyDListProcessQueues();
        for (int32_t i = 0; i < kMaxPieces; ++i) {
            items_[2 * i] = {RY_DL_MATRIX, 3, 0, 0, 0};
            items_[2 * i + 1] = {179, 3, 0, uint32_t(i), RyDListOperand(geometry_[i])};
            itemIndices_[i] = static_cast<uint32_t>(2 * i + 1);
            levels_[i] = {1, 0, &materialIndex_, &itemIndices_[i]};
            levels_[i].id = 1; // lit by the light sets
        }
        block_.items = items_;
        block_.itemCount = 2 * kMaxPieces;
        block_.levels = levels_;
        block_.levelCount = kMaxPieces;
        block_.instanceFlags = instanceFlags_;
        block_.instanceCount = 1;
        block_.materials = materials_;
        block_.materialCount = 1;
        RySceneRecordInit(&record_);
        record_.geometry = &block_;
        block_.scene = &record_;
        display_.specials = engines_;
        scene_.displayRecord = &display_;
        RySceneRecordBind(&scene_, &record_);
        ryRndrSubmit = RyRndrSubmitState{};
        ryRndrSubmit.clipOverride = 1; // every draw is in view
        ryCurrentView = 0;
        ryViewTable[0] = RYVIEW{};
        std::memset(ryViewLightMasks, 0, sizeof ryViewLightMasks);
        RyEngineSettings.shadowsEnabled = 0;
        RyEngineSettings.shadowMethod = 0;
        std::memset(&ryFrameState.currentCamera, 0, sizeof ryFrameState.currentCamera);
        ryLightSets = RyLightSetSystem{};
        ryLightSets.enabled = 1;
        ryLightSets.hasSets = 1;
        spy_.scene = this;
        ryLightSets.override = &spy_;
        keptFlag_ = RyRenderSetFlagByte(1);
        ryRenderOptions = {0, 0, 1.0f, {0, 0, 0}, 0};
        ryDListPrivateCurrent = nullptr;
    }
    ~LitDrawScene()
    {
        pieces_.clear();
        RyRenderSetFlagByte(keptFlag_);
        ryLightSets = RyLightSetSystem{};
        RySceneRecordBind(&scene_, nullptr);
        ryRndrSubmit = RyRndrSubmitState{};
        ryDListPrivateCurrent = nullptr;
        ryDListPrivateChain = nullptr;
        ryViewTable[0] = RYVIEW{};
    }
    LitDrawScene(const LitDrawScene&) = delete;
    LitDrawScene& operator=(const LitDrawScene&) = delete;

    // The next piece, its bounding sphere of the radius; filed in the list
    // under the name when both are given.
    KuboSpecial* Piece(SpecialSystem* list = nullptr, const char* name = nullptr, float radius = 1.0f)
    {
        const int32_t index = static_cast<int32_t>(pieces_.size());
        Piece_& p = pieces_.emplace_back();
        RySpecial& engine = engines_[index];
        std::memcpy(&engine.matrix, RyMtxIdentity, sizeof engine.matrix);
        for (int j = 0; j < 3; ++j)
            engine.extentA[j] = -1.0f, engine.extentB[j] = 1.0f;
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.levelPtr = &levels_[index];
        engine.levelDistances.data = thresholds_;
        engine.levelDistances.count = 1;
        engine.levelDistances.capacity = 2;
        engine.instance = 0;
        engine.sphereRadius = radius;
        if (name) {
            p.name = name;
            engine.namePtr = p.name.c_str();
        }
        display_.specialCount = static_cast<uint32_t>(index + 1);
        p.special = std::make_unique<NamedSpecial>(RyHSpecial{&scene_, &engine});
        if (list && name)
            p.special->File(list, name);
        return p.special.get();
    }
    // The scene the pieces belong to.
    RyGScene* Scene() { return &scene_; }
    // A piece's engine special (its box, its sphere).
    static RySpecial* EngineOf(KuboSpecial* piece) { return piece->object->drawn.special.special; }
    // The draws of the pieces since the scene was made or last cleared, in order.
    std::vector<LitDraw> Draws() const
    {
        std::vector<LitDraw> all = AllDraws();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cleared_));
        return all;
    }
    // Forgets the draws so far.
    void Clear() { cleared_ = AllDraws().size(); }

private:
    std::vector<LitDraw> AllDraws() const
    {
        std::vector<LitDraw> out;
        const std::vector<RyDListCmd> cmds = ry::test::Commands(material_->dlistRecord->dyn_list);
        for (size_t i = 1; i < cmds.size(); ++i) {
            if (cmds[i].opcode != 179 || cmds[i - 1].opcode != RY_DL_MATRIX)
                continue;
            LitDraw d{};
            d.piece = -1;
            for (int32_t k = 0; k < kMaxPieces; ++k)
                if (cmds[i].operand == RyDListOperand(geometry_[k]))
                    d.piece = k;
            const float* record = RyDListOperandPtr<const float>(cmds[i - 1].operand);
            d.at[0] = record[3];
            d.at[1] = record[7];
            d.at[2] = record[11];
            d.scale = std::sqrt(record[0] * record[0] + record[4] * record[4] + record[8] * record[8]);
            d.scaleY = std::sqrt(record[1] * record[1] + record[5] * record[5] + record[9] * record[9]);
            float fade = 1.0f;
            for (const auto& [count, alpha] : spy_.marks)
                if (count <= i)
                    fade = alpha;
            d.opacity = record[15] * fade;
            out.push_back(d);
        }
        return out;
    }

private:
    struct Piece_ {
        std::string name;
        std::unique_ptr<NamedSpecial> special;
    };

    // A material pool and the display list's tables (the engine's shader manager stays in place).
    struct MaterialPool {
        std::vector<RYMTL> records = std::vector<RYMTL>(8);
        MaterialPool()
        {
            RyMtlPoolSet(records.data(), static_cast<int32_t>(records.size()));
            RyDListGlobalInit(16);
            std::memset(&ryRenderState, 0, sizeof ryRenderState);
            ryMtlVariantCache.invalid = 1;
            ryDepthVariantSwitch = 0;
            ryMtlDefaultLayer = 0;
        }
        ~MaterialPool()
        {
            RyDListGlobalInit(0);
            RyMtlPoolSet(nullptr, 0);
        }
    };

    // Notes, at each lighting of a draw, how many commands the list held and the fade in force.
    struct FadeSpy : RyLightSetParams {
        const LitDrawScene* scene = nullptr;
        std::vector<std::pair<size_t, float>> marks;
        void Hook(const float*, RyObjectLighting*) override
        {
            marks.push_back({scene->CommandCount(), ryRenderStateFade.active ? ryRenderStateFade.alpha : 1.0f});
        }
    };
    size_t CommandCount() const { return ry::test::Commands(material_->dlistRecord->dyn_list).size(); }

    ry::test::FrameMemory memory_;
    MaterialPool pool_;
    RYMTL* material_ = nullptr;
    RYMTL* materials_[1] = {};
    uint32_t materialIndex_ = 0;
    RyDListCmd items_[2 * kMaxPieces] = {};
    uint8_t geometry_[kMaxPieces][16] = {};
    uint32_t itemIndices_[kMaxPieces] = {};
    RySceneLevel levels_[kMaxPieces] = {};
    uint8_t instanceFlags_[1] = {RY_INST_PRESENT};
    RySceneGeometry block_ = {};
    RySceneRecord record_ = {};
    RySpecial engines_[kMaxPieces] = {};
    RySceneDisplay display_{};
    RyGScene scene_;
    float thresholds_[2] = {0, 0};
    std::deque<Piece_> pieces_;
    size_t cleared_ = 0;
    FadeSpy spy_;
    uint8_t keptFlag_ = 0;
};

} // namespace gizmo_test
