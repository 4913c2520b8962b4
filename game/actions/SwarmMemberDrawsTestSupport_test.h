#pragma once

// Swarm members drawn for real: the member types' models are specials of a
// small loaded scene (one box mesh, one special per type name, as a level's
// scene names its models), and each member's draw goes through its type's
// model into the render core's material list, where the recorded matrices
// are read back. The render core's submission state, view, capture node and
// camera are put back when the object goes.

#include "game/actions/SwarmManager.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace swarmtest {

// A drawn member as the render core recorded it: its place, the direction
// it faces and its side axis.
struct DrawnMember {
    std::array<float, 3> at;
    std::array<float, 3> forward;
    std::array<float, 3> right;
};

class MemberDraws {
public:
    MemberDraws() { ryRndrSubmit = RyRndrSubmitState{}, ryCurrentView = 0, ryDListPrivateCurrent = nullptr; }
    ~MemberDraws()
    {
        ryRndrSubmit = submit_;
        ryRenderState = state_;
        ryCurrentView = view_;
        ryDListPrivateCurrent = capture_;
        ryFrameState.currentCamera = camera_;
        if (sCurrent == this)
            sCurrent = nullptr;
        if (scene)
            RySceneDestroy(scene);
    }
    MemberDraws(const MemberDraws&) = delete;
    MemberDraws& operator=(const MemberDraws&) = delete;

    // The models of the type names; false when the scene does not load.
    bool Load(const std::vector<std::string>& typeNames)
    {
        bytes_ = Bytes(typeNames);
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes_.data(), static_cast<uint32_t>(bytes_.size()), 0));
        if (!scene)
            return false;
        for (const std::string& n : typeNames) {
            RyHSpecial h{};
            if (!RySpecialFind(scene, &h, n.c_str()))
                return false;
            models[n] = h;
        }
        lists_ = RySceneDListSetOf(scene);
        if (!lists_ || lists_->materialCount != 1 || !lists_->materials[0]->dlistRecord)
            return false;
        sCurrent = this;
        return true;
    }
    // Every animation of a loaded type's model: ten frames, its id the
    // length of its name.
    static bool Found(const char* object, const char* anim, VadadazFoundAnim* out)
    {
        auto model = sCurrent ? sCurrent->models.find(object) : std::map<std::string, RyHSpecial>::iterator{};
        if (!sCurrent || model == sCurrent->models.end())
            return false;
        out->model = &model->second;
        out->frameCount = 10.0f;
        out->animationId = static_cast<int32_t>(std::strlen(anim));
        return true;
    }
    // The camera height units above (x, z), looking straight down, or
    // straight up (away from everything below it).
    void Camera(float x, float z, float height, bool down = true)
    {
        RYCAMERA camera{};
        const float s = down ? 1.0f : -1.0f;
        const float m[16] = {1, 0, 0, 0, 0, 0, s, 0, 0, -s, 0, 0, x, height, z, 1};
        std::memcpy(camera.world, m, sizeof m);
        camera.fov = 1.0f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 200.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
    }
    // One frame of the manager's render, read back from the render core in
    // draw order.
    std::vector<DrawnMember> Render(cVadadazManager* manager, ThingRenderData* data)
    {
        memory_.cursor = memory_.base;
        RyRenderStateEmitReset();
        RyDListResetSet(lists_, true);
        manager->Render(data, nullptr, 0);
        std::vector<DrawnMember> out;
        const RYMTL* material = lists_->materials[0];
        for (const RyDListCmd& c : ry::test::Commands(material->dlistRecord->dyn_list)) {
            if (c.opcode != RY_DL_MATRIX)
                continue;
            const float* b = RyDListOperandPtr<const float>(c.operand); // transposed
            out.push_back({{b[3], b[7], b[11]}, {b[2], b[6], b[10]}, {b[0], b[4], b[8]}});
        }
        return out;
    }

    RyGScene* scene = nullptr;
    std::map<std::string, RyHSpecial> models;

private:
    static std::string Bytes(const std::vector<std::string>& typeNames)
    {
        const float centre[3] = {0.0f, 0.25f, 0.0f}, half[3] = {0.2f, 0.25f, 0.3f};
        return ry::test::NamedBoxesScene(typeNames, centre, half, 0xFF603020u);
    }

    static inline MemberDraws* sCurrent = nullptr;
    RyRndrSubmitState submit_ = ryRndrSubmit;
    RyRenderState state_ = ryRenderState;
    int32_t view_ = ryCurrentView;
    RyDListPrivateNode* capture_ = ryDListPrivateCurrent;
    RYCAMERA camera_ = ryFrameState.currentCamera;
    ry::test::FrameMemory memory_;
    std::string bytes_;
    RYDLISTSET* lists_ = nullptr;
};

} // namespace swarmtest
