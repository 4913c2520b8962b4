#pragma once

// A turret's level object as a loaded level has it: a special over a rigid
// object that draws an engine special (the bounding sphere the turret
// measures) and, when asked, owns a body (the id the collision queries name
// when a bolt meets it).

#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"

#include <cstdint>
#include <memory>

namespace gizmo_test {

struct TurretPartObject : EngineSpecialScene {
    TurretPartObject(float radius, bool withBody) : EngineSpecialScene({}, radius)
    {
        own = std::make_unique<RigidObject>(nullptr, Handle(), 1);
        if (withBody) {
            auto* body = new RigidBody(int32_t(MOTION_DYNAMIC));
            body->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f, 0.0f));
            body->user = static_cast<Placeable*>(own.get());
            own->body = body;
            own->keepInScene = 1;
        }
    }
    std::unique_ptr<RigidObject> own;
};

class TurretPart : private TurretPartObject, public KuboSpecial {
public:
    explicit TurretPart(bool withBody = false, float radius = 0.5f)
        : TurretPartObject(radius, withBody), KuboSpecial(own.get())
    {
    }
    ~TurretPart() override
    {
        // The object is the record's own: the special does not destroy it.
        object->special = nullptr;
        object = nullptr;
    }
    TurretPart(const TurretPart&) = delete;
    TurretPart& operator=(const TurretPart&) = delete;
    // Filed under a name, the game's look-up by name finds it.
    void File(SpecialSystem* list, const char* name)
    {
        own->SetName(name);
        system = list;
        list->specials.Append(this);
    }
    // What a bolt that met the body carries as its hit object.
    intptr_t HitId() const { return reinterpret_cast<intptr_t>(static_cast<Entity*>(own->body)); }
    bool Visible() { return object->IsVisible() != 0; }
};

} // namespace gizmo_test
