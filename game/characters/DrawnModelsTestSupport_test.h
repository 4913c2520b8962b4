#pragma once

// Character models whose draws are read back from the engine. The model is a
// written character scene of one joint whose rigid part, shown by skeleton
// layer 1, is one geometry item of one material; every instance of it drawn
// through the character system leaves a matrix record and that item in the
// material's display list, and Draws() reads them back in order (where, how
// opaque). The render fade in force at each draw is the one the engine's
// character services last set (a see-through instance's passes), noted as
// they set it. The character system's engine services and globals, the
// material pool, the submit state and the frame counter are the test's while
// it lives.

#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstateemit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace chartest {

class DrawnModels {
public:
    struct Draw {
        float matrix[16]; // the world matrix the part was drawn at
        float opacity;    // the record's opacity times the fade in force
        // The camera the list carried for the draw: its eye and near plane
        // (the origin and 0 when the list carried none).
        float eye[3];
        float nearPlane;
        bool overridden; // drawn inside the render override
    };

    DrawnModels()
    {
        services_ = *CharSysEngine_RenderServices();
        services_.setRenderParams = NoteFade;
        outer_ = current_;
        current_ = this;
        previous_ = CharSys_SetRenderServices(&services_);
        RyRenderStateEmitReset();
        ryRenderState.serial = 1;
        RyDListFrameReset();
        mesh_.material = RyMtlCreate(1, 0, 1, 0);
        RyMtlUpdate(mesh_.material);
        RyDListProcessQueues();
        ry::test::ResetSubmitState();
        model_ = std::make_unique<charsys::test::OneJointCharacter>(mesh_);
    }
    ~DrawnModels()
    {
        RyFrameCounter = frame_;
        model_.reset();
        ry::test::ClearSubmitState();
        CharSys_SetRenderServices(previous_);
        current_ = outer_;
    }
    DrawnModels(const DrawnModels&) = delete;
    DrawnModels& operator=(const DrawnModels&) = delete;

    bool Ok() const { return model_ && model_->ok && mesh_.material; }
    // The model's definition, for a record to hold.
    CharDefinition* Definition() { return &model_->world.definition; }
    // The model's one action entry (action 1, frames 0 to 100, looping).
    CharAnimEntry* Action() { return model_->entry; }
    // A new instance of the model showing its part (layers 0 and 1).
    CharInst* NewInstance() { return model_->NewInstance(kLayers); }
    static constexpr uint32_t kLayers = 0x3;
    // The next frame: instances made before it pose their shown layers afresh.
    void NextFrame() { ++RyFrameCounter; }

    // The part's draws since the fixture was made or last cleared, in order.
    std::vector<Draw> Draws() const
    {
        std::vector<Draw> out;
        const std::vector<RyDListCmd> cmds = ry::test::Commands(mesh_.material->dlistRecord->dyn_list);
        const RyRsViewBlock* view = nullptr;
        bool overridden = false;
        for (size_t i = 1; i < cmds.size(); ++i) {
            if (cmds[i - 1].opcode == RY_RS_OP_VIEW)
                view = RyDListOperandPtr<const RyRsViewBlock>(cmds[i - 1].operand);
            // The override's command is the first of the two 165s its change
            // writes; the fade's follows it.
            if (cmds[i - 1].opcode == RY_RS_OP_OVERRIDE && cmds[i].opcode == RY_RS_OP_FADE)
                overridden = RyDListOperandPtr<const float>(cmds[i - 1].operand)[0] != 0.0f;
            if (cmds[i].opcode != RY_DL_GEOMETRY || cmds[i - 1].opcode != RY_DL_MATRIX ||
                cmds[i].operand != RyDListOperand(&mesh_.mesh))
                continue;
            // The record holds the matrix transposed, its opacity in the last word.
            const float* r = RyDListOperandPtr<const float>(cmds[i - 1].operand);
            Draw d{};
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                    d.matrix[row * 4 + col] = r[col * 4 + row];
            d.matrix[15] = 1.0f;
            float fade = 1.0f;
            for (const FadeMark& mark : fades_)
                if (mark.count <= i)
                    fade = mark.alpha;
            d.opacity = r[15] * fade;
            d.overridden = overridden;
            if (view) {
                std::memcpy(d.eye, view->position, sizeof d.eye);
                d.nearPlane = view->projectionParams[0];
            }
            out.push_back(d);
        }
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(cleared_, out.size())));
        return out;
    }
    void Clear() { cleared_ += Draws().size(); }

private:
    // The engine's own fade setting, noted with how many commands the list held then.
    struct FadeMark {
        size_t count;
        float alpha;
    };
    static void NoteFade(int32_t mode, float value)
    {
        CharSysEngine_RenderServices()->setRenderParams(mode, value);
        if (current_)
            current_->fades_.push_back(
                {current_->CommandCount(), ryRenderStateFade.active ? ryRenderStateFade.alpha : 1.0f});
    }
    size_t CommandCount() const { return ry::test::Commands(mesh_.material->dlistRecord->dyn_list).size(); }

    ry::test::FrameMemory memory_;
    ry::test::MaterialTables pool_{8, 16};
    charsys::test::HalfTargetMesh mesh_; // its mesh only names the item: nothing reaches a device
    std::unique_ptr<charsys::test::OneJointCharacter> model_;
    CharSysRenderServices services_{};
    std::vector<FadeMark> fades_;
    DrawnModels* outer_ = nullptr;
    static inline DrawnModels* current_ = nullptr;
    const CharSysRenderServices* previous_ = nullptr;
    size_t cleared_ = 0;
    uint32_t frame_ = RyFrameCounter;
};

// The engine's render services, with a note made at each model draw the
// engine is given (what is current then, which pass); the engine still draws.
// Made after any other fixture that installs the engine's services.
class DrawMoment {
public:
    explicit DrawMoment(void (*note)(const CharSysModelDraw*))
    {
        Note() = note;
        services_.drawModel = [](const CharSysModelDraw* d) {
            Note()(d);
            return CharSysEngine_RenderServices()->drawModel(d);
        };
        previous_ = CharSys_SetRenderServices(&services_);
    }
    ~DrawMoment() { CharSys_SetRenderServices(previous_); }
    DrawMoment(const DrawMoment&) = delete;
    DrawMoment& operator=(const DrawMoment&) = delete;

private:
    static void (*&Note())(const CharSysModelDraw*)
    {
        static void (*note)(const CharSysModelDraw*) = nullptr;
        return note;
    }
    CharSysRenderServices services_ = *CharSysEngine_RenderServices();
    const CharSysRenderServices* previous_ = nullptr;
};

} // namespace chartest
