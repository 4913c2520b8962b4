#pragma once

// A hand-built scene whose draws are read back. Each special of the scene has
// one level that gives it one geometry item of one shared material, lit by the
// engine's light sets: a draw of a special leaves its matrix record and its
// item in that material's own display list, and Draws() reads them back in
// order (which special, where, how opaque). The light sets' hook runs inside
// each draw and notes the render fade then in force, since a lit draw's own
// record keeps the opacity it had before the fade applied.
//
// Scenes alive at once share the engine's state and read back their own draws.
//
// Also the pieces such a scene is made of, for tests that build their own:
// a geometry block over tables, a special over a level, and the submit state
// with every draw in view, no shadows and no lights.

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace ry::test {

// Fills a geometry block with its tables, whole, and ties it to its scene record.
template <size_t Items, size_t Levels, size_t Instances, size_t Materials>
void SetSceneBlock(RySceneGeometry& block, RySceneRecord& record, RyDListCmd (&items)[Items],
                   RySceneLevel (&levels)[Levels], uint8_t (&instanceFlags)[Instances], RYMTL* (&materials)[Materials])
{
    block.items = items;
    block.itemCount = static_cast<int32_t>(Items);
    block.levels = levels;
    block.levelCount = static_cast<int32_t>(Levels);
    block.instanceFlags = instanceFlags;
    block.instanceCount = static_cast<int32_t>(Instances);
    block.materials = materials;
    block.materialCount = static_cast<int32_t>(Materials);
    RySceneRecordInit(&record);
    record.geometry = &block;
    block.scene = &record;
}

// A special of instance 0 at the identity, a box of half-size 1, drawn at its
// first level from any distance (the thresholds hold two floats).
inline void SetSpecialAtLevel(RySpecial& special, RySceneLevel* level, float* thresholds)
{
    std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
    for (int j = 0; j < 3; ++j)
        special.extentA[j] = -1.0f, special.extentB[j] = 1.0f;
    special.levelPtr = level;
    special.levelDistances.data = thresholds;
    special.levelDistances.count = 1;
    special.levelDistances.capacity = 2;
    special.instance = 0;
}

// The submit state of a test draw: every draw in view of view 0, a camera at
// the origin, no shadows, the light sets off and no private list open.
inline void ResetSubmitState()
{
    ryRndrSubmit = RyRndrSubmitState{};
    ryRndrSubmit.clipOverride = 1;
    ryCurrentView = 0;
    ryViewTable[0] = RYVIEW{};
    std::memset(ryViewLightMasks, 0, sizeof ryViewLightMasks);
    RyEngineSettings.shadowsEnabled = 0;
    RyEngineSettings.shadowMethod = 0;
    std::memset(&ryFrameState.currentCamera, 0, sizeof ryFrameState.currentCamera);
    ryLightSets = RyLightSetSystem{};
    ryRenderOptions = {0, 0, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
    ryDListPrivateCurrent = nullptr;
}
// What a test draw leaves behind in the submit state, put back.
inline void ClearSubmitState()
{
    ryRndrSubmit = RyRndrSubmitState{};
    ryDListPrivateCurrent = nullptr;
    ryDListPrivateChain = nullptr;
    ryViewTable[0] = RYVIEW{};
}

// What the drawn scenes alive at once share: one frame memory and material pool, the submit state and the
// light sets' hook. The first scene sets them up and the last one puts them back, so a scene made while
// another lives (a fixture's beside a test's own) leaves the other's draws readable.
struct DrawnSceneEngine {
    FrameMemory memory;
    MaterialTables pool{8, 16}; // the shader manager in place serves the materials
    uint8_t keptFlag = 0;
    DrawnSceneEngine()
    {
        RyRenderStateEmitReset();
        ryRenderState.serial = 1;
        RyDListFrameReset();
    }
    DrawnSceneEngine(const DrawnSceneEngine&) = delete;
    DrawnSceneEngine& operator=(const DrawnSceneEngine&) = delete;
    // The engine of the scenes alive, made when there is none; fresh says which.
    static std::shared_ptr<DrawnSceneEngine> Share(bool* fresh)
    {
        std::shared_ptr<DrawnSceneEngine> live = sLive.lock();
        *fresh = !live;
        if (!live) {
            live = std::make_shared<DrawnSceneEngine>();
            sLive = live;
        }
        return live;
    }
    // The light sets' hook of each scene alive: each passes the lighting on to the one made before it.
    struct Spy : RyLightSetParams {
        RyLightSetParams* next = nullptr;
        void Pass(const float* at, RyObjectLighting* lighting)
        {
            if (next)
                next->Hook(at, lighting);
        }
    };
    static void Chain(Spy* spy)
    {
        spy->next = ryLightSets.override;
        ryLightSets.override = spy;
        sSpies.push_back(spy);
    }
    // Takes a scene's hook out of the chain, whichever order the scenes go in.
    static void Unchain(Spy* spy)
    {
        if (ryLightSets.override == spy)
            ryLightSets.override = spy->next;
        for (Spy* s : sSpies)
            if (s->next == spy)
                s->next = spy->next;
        sSpies.erase(std::remove(sSpies.begin(), sSpies.end(), spy), sSpies.end());
    }
    static inline std::weak_ptr<DrawnSceneEngine> sLive;
    static inline std::vector<Spy*> sSpies;
};

// One draw read back from the material's list.
struct SceneDraw {
    int32_t special;      // which of the scene's specials, -1 for an item of none
    float at[3];          // the matrix's translation
    float previousAt[3];  // the previous-frame matrix's translation (when the render mode keeps one)
    // The record's opacity times the fade in force when the draw was lit.
    float opacity;
    float scale;          // the length of the matrix's first row
    float scaleY;         // the length of its second row
    float matrix[16];     // the whole matrix, column-major as it was handed to the draw
    uint32_t overridden;  // lit inside the render override
    float yAxisY;         // the y of its second row (below 0: turned over)
};

template <int32_t Count>
class DrawnScene {
public:
    static constexpr int32_t kSpecials = Count;

    DrawnScene()
    {
        bool fresh = false;
        engine_ = DrawnSceneEngine::Share(&fresh);
        material_ = RyMtlCreate(1, 0, 1, 0);
        RyMtlUpdate(material_);
        materials_[0] = material_;
        RyDListProcessQueues();
        for (int32_t i = 0; i < Count; ++i) {
            items_[2 * i] = {RY_DL_MATRIX, 3, 0, 0, 0};
            items_[2 * i + 1] = {179, 3, 0, uint32_t(i), RyDListOperand(&geometry_[i])};
            itemIndices_[i] = static_cast<uint32_t>(2 * i + 1);
            levels_[i] = {1, 0, &materialIndex_, &itemIndices_[i]};
            levels_[i].id = 1; // lit by the light sets
            SetSpecialAtLevel(specials_[i], &levels_[i], thresholds_);
            specials_[i].sphereRadius = 1.0f;
        }
        SetSceneBlock(block_, record_, items_, levels_, instanceFlags_, materials_);
        display_.specials = specials_;
        scene_.displayRecord = &display_;
        RySceneRecordBind(&scene_, &record_);
        if (fresh) {
            ResetSubmitState();
            engine_->keptFlag = RyRenderSetFlagByte(1);
        }
        // The scene's draws are lit by the light sets, whatever a fixture made since the first scene reset.
        ryLightSets.enabled = 1;
        ryLightSets.hasSets = 1;
        spy_.scene = this;
        DrawnSceneEngine::Chain(&spy_);
    }
    ~DrawnScene()
    {
        DrawnSceneEngine::Unchain(&spy_);
        RySceneRecordBind(&scene_, nullptr);
        if (engine_.use_count() == 1) {
            RyRenderSetFlagByte(engine_->keptFlag);
            ryLightSets = RyLightSetSystem{};
            ClearSubmitState();
        }
    }
    DrawnScene(const DrawnScene&) = delete;
    DrawnScene& operator=(const DrawnScene&) = delete;

    // The next special, listed in the scene's display record from now on
    // (hidden until shown, radius 1).
    RySpecial& Add()
    {
        // Past the tables a special would overwrite the scene's other members unseen.
        if (display_.specialCount >= static_cast<uint32_t>(Count)) {
            std::fprintf(stderr, "the drawn scene holds %d specials\n", int(Count));
            std::abort();
        }
        RySpecial& special = specials_[display_.specialCount];
        display_.specialCount += 1;
        return special;
    }
    RySpecial& Special(int32_t i) { return specials_[i]; }
    RyGScene* Scene() { return &scene_; }
    RyHSpecial Handle(int32_t i) { return {&scene_, &specials_[i]}; }

    // The draws since the scene was made or last cleared, in order.
    std::vector<SceneDraw> Draws() const
    {
        std::vector<SceneDraw> all = AllDraws();
        // A frame that rendered the lists has emptied them since.
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(cleared_, all.size())));
        return all;
    }
    // Forgets the draws so far.
    void Clear() { cleared_ = AllDraws().size(); }

private:
    std::vector<SceneDraw> AllDraws() const
    {
        std::vector<SceneDraw> out;
        const std::vector<RyDListCmd> cmds = Commands(material_->dlistRecord->dyn_list);
        for (size_t i = 1; i < cmds.size(); ++i) {
            if (cmds[i].opcode != 179 || cmds[i - 1].opcode != RY_DL_MATRIX)
                continue;
            SceneDraw d{};
            d.special = -1;
            for (int32_t k = 0; k < Count; ++k)
                if (cmds[i].operand == RyDListOperand(&geometry_[k]))
                    d.special = k;
            const float* record = RyDListOperandPtr<const float>(cmds[i - 1].operand);
            for (int j = 0; j < 3; ++j) {
                d.at[j] = record[3 + 4 * j];
                d.previousAt[j] = record[16 + 3 + 4 * j];
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    d.matrix[4 * c + r] = record[4 * r + c];
            d.matrix[15] = 1.0f;
            d.scale = std::sqrt(record[0] * record[0] + record[4] * record[4] + record[8] * record[8]);
            d.scaleY = std::sqrt(record[1] * record[1] + record[5] * record[5] + record[9] * record[9]);
            d.yAxisY = record[5];
            float fade = 1.0f;
            for (const auto& mark : spy_.marks)
                if (mark.count <= i) {
                    fade = mark.alpha;
                    d.overridden = mark.overridden;
                }
            d.opacity = record[15] * fade;
            out.push_back(d);
        }
        return out;
    }

    // Notes, at each lighting of a draw, how many commands the list held, the fade in force and
    // whether the render override was on.
    struct FadeSpy : DrawnSceneEngine::Spy {
        struct Mark {
            size_t count;
            float alpha;
            uint32_t overridden;
        };
        const DrawnScene* scene = nullptr;
        std::vector<Mark> marks;
        void Hook(const float* at, RyObjectLighting* lighting) override
        {
            marks.push_back({scene->CommandCount(), ryRenderStateFade.active ? ryRenderStateFade.alpha : 1.0f,
                             ryRndrOverrideFlag});
            Pass(at, lighting);
        }
    };
    size_t CommandCount() const { return Commands(material_->dlistRecord->dyn_list).size(); }

    std::shared_ptr<DrawnSceneEngine> engine_;
    RYMTL* material_ = nullptr;
    RYMTL* materials_[1] = {};
    uint32_t materialIndex_ = 0;
    RyDListCmd items_[2 * Count] = {};
    // Empty meshes: a frame that renders the lists (on a device) draws nothing of them.
    RyRenderMesh geometry_[Count] = {};
    uint32_t itemIndices_[Count] = {};
    RySceneLevel levels_[Count] = {};
    uint8_t instanceFlags_[1] = {RY_INST_PRESENT};
    RySceneGeometry block_ = {};
    RySceneRecord record_ = {};
    RySpecial specials_[Count] = {};
    RySceneDisplay display_{};
    RyGScene scene_;
    float thresholds_[2] = {0, 0};
    size_t cleared_ = 0;
    FadeSpy spy_;
};

} // namespace ry::test
