#include "game/gizmos/GizmoWorld.h"

#include "game/levels/GameWorld.h"

#include <cassert>
#include <thread>

namespace {
GizmoWorldHooks DefaultHooks()
{
    GizmoWorldHooks hooks{};
    hooks.currentLevel = [] { return gCurrentWorld; };
    return hooks;
}
} // namespace

// The level layer, the characters and the builder install the rest.
GizmoWorldHooks gGizmoWorld = DefaultHooks();
int32_t gBuilderPaused = 0;

void Gizmo_AssertGameThread()
{
    static const std::thread::id gameThread = std::this_thread::get_id();
    assert(std::this_thread::get_id() == gameThread);
    (void)gameThread;
}
