#pragma once

// A push block's special as a level has it: a rigid object with a dynamic box
// body of its own, over an engine special whose box is a cube of the given
// half side about its origin and whose bounding sphere has the given radius,
// shown, filed under a name when the test files it. It may carry an animation
// of some frames, based where the special stands.

#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"

#include <cstring>
#include <memory>

namespace gizmo_test {

// The object and its body, made before the special wraps them (the body goes with the object).
struct PushSpecialObject {
    PushSpecialObject(const RyHSpecial& drawn, float halfSide) : own(std::make_unique<RigidObject>(nullptr, drawn, 3))
    {
        auto* body = new RigidBody(int32_t(MOTION_DYNAMIC));
        body->state->SetBoxMass(2.0f, KineVec(halfSide, halfSide, halfSide, 0.0f));
        body->matrix = KineIdentity();
        body->user = static_cast<Placeable*>(own.get());
        own->body = body;
        own->keepInScene = 1;
    }
    std::unique_ptr<RigidObject> own;
};

class PushSpecial : private EngineSpecialScene, private PushSpecialObject, public KuboSpecial {
public:
    explicit PushSpecial(float halfSide = 0.5f, float radius = 0.8f)
        : EngineSpecialScene(CubeBox(halfSide), radius), PushSpecialObject(Handle(), halfSide), KuboSpecial(own.get())
    {
    }
    ~PushSpecial() override
    {
        // The object is the record's own: the special does not destroy it.
        object->special = nullptr;
        object = nullptr;
    }
    PushSpecial(const PushSpecial&) = delete;
    PushSpecial& operator=(const PushSpecial&) = delete;
    void File(SpecialSystem* list, const char* name)
    {
        own->SetName(name);
        system = list;
        list->specials.Append(this);
    }
    // An animation of the frames (0: none), based at the special's matrix; a
    // block's translation is then its animation's.
    void Animate(int32_t frames)
    {
        delete own->anim;
        own->anim = nullptr;
        if (frames <= 0)
            return;
        own->anim = new SceneObjectAnim;
        own->anim->owner = own.get();
        own->anim->frameCount = frames;
        std::memcpy(own->anim->matrix, own->matrix, sizeof own->anim->matrix);
    }
    // Its world translation: its scene object's own.
    float* const translation = object->matrix + 12;
};

} // namespace gizmo_test
