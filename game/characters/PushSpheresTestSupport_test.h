#pragma once

// A level object as the gizmo managers register it, for the push-sphere list: a rigid scene object whose
// scene special is a cube of half size 1, placed by its matrix; with a body it has an engine object.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstring>

struct PushSphereObject {
    explicit PushSphereObject(float x = 0.0f, bool withBody = false, float sphereRadius = 1.0f)
    {
        for (int k = 0; k < 3; ++k) {
            record.extentA[k] = -1.0f;
            record.extentB[k] = 1.0f;
        }
        record.sphereRadius = sphereRadius;
        object.drawn.special = RyHSpecial{&scene, &record};
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        std::memcpy(object.matrix, m, sizeof m);
        if (withBody) {
            object.body = new RigidBody(MOTION_FIXED);
            object.body->SetGeom(new BoxGeom(KineVec(1.0f, 1.0f, 1.0f)));
        }
    }
    ~PushSphereObject()
    {
        special.object = nullptr;
        object.special = nullptr;
        object.drawn.special = RyHSpecial{};
    }
    PushSphereObject(const PushSphereObject&) = delete;
    PushSphereObject& operator=(const PushSphereObject&) = delete;
    void MoveTo(float x) { object.matrix[12] = x; }
    int32_t Id() { return LocomoteSpecial_EngineObject(&special); }

    EdCreationContext context{1, 0, 0};
    RyGScene scene{};
    RySpecial record{};
    RigidObject object{&context, RyHSpecial{}, 0};
    KuboSpecial special{&object};
};
