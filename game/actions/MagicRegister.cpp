// The game's gizmo table registers magic targets under this name.

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"

void Magic_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoMagic_Register(typeIndex, descriptor);
}
