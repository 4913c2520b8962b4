// The mini cut-scene gizmo's entry in the game's gizmo table.

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMiniCut.h"

#include <new>

namespace {
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoMiniCutManager(); }
} // namespace

void MiniCut_Register(uint32_t, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "MiniCut", "", MakeManager);
    descriptor->hooks.flags = 0x80;
}
