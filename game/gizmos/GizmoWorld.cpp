#include "game/gizmos/GizmoWorld.h"

#include <cassert>
#include <thread>

GizmoWorldHooks gGizmoWorld = {};

void Gizmo_AssertGameThread()
{
    static const std::thread::id gameThread = std::this_thread::get_id();
    assert(std::this_thread::get_id() == gameThread);
    (void)gameThread;
}
