#pragma once

// A rigid level object for special tests: a dynamic box body of mass 2 and
// half-size 0.5, visible and kept in the scene; the body is freed with it.

#include "gameapi/kine/KineObjects.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"

namespace specialtest {

inline RigidObject* NewRigidObject(const char* name)
{
    auto* object = new RigidObject(nullptr, RyHSpecial{}, 1);
    object->SetName(name);
    auto* body = new RigidBody(int32_t(MOTION_DYNAMIC));
    body->state->SetBoxMass(2.0f, KineVec(0.5f, 0.5f, 0.5f, 0.0f));
    body->user = static_cast<Placeable*>(object);
    object->body = body;
    object->keepInScene = 1;
    object->SetVisible(1);
    return object;
}

} // namespace specialtest
