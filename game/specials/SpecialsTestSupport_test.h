#pragma once

// Level objects for special tests: a rigid box of its own, and a level being
// loaded whose objects become specials of a given system.

#include "game/levels/GameWorld.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"

namespace specialtest {

// A dynamic box body of mass 2 and half-size 0.5, visible and kept in the
// scene; the body is freed with its object.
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

// A level being loaded: its container holds scene slot 0 and its special
// system is the one given, so objects made with its load information (kind
// 2, slot 0) become specials there.
struct LoadingLevel {
    explicit LoadingLevel(SpecialSystem* specials)
    {
        world.container = &container;
        world.specialSystem = specials;
        gLoadingWorld = &world;
        gLevelEditor.slots[0].container = &container;
    }
    ~LoadingLevel()
    {
        gLoadingWorld = keptWorld;
        gLevelEditor.slots[0].container = keptContainer;
    }
    LoadingLevel(const LoadingLevel&) = delete;
    LoadingLevel& operator=(const LoadingLevel&) = delete;

    WorldInfo* const keptWorld = gLoadingWorld;
    LevelContainer* const keptContainer = gLevelEditor.slots[0].container;
    LevelContainer container{"level", nullptr};
    WorldInfo world;
    EdCreationContext load{2, 0, 0};
};

} // namespace specialtest
