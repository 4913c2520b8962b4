#include "game/gizmos/GameGizmoTypes.h"

#include "game/support/PermBuffer.h"
#include "platform/foundation/system/Pending.h"

namespace {
constexpr GizmoTypeTableRow kGameGizmoTypes[] = {
#define GAME_GIZMO_ROW(routine, tableName) {routine, tableName},
    GAME_GIZMO_TYPES(GAME_GIZMO_ROW)
#undef GAME_GIZMO_ROW
    {nullptr, nullptr},
};
} // namespace

const GizmoTypeTableRow* GameGizmoTypes_Table() { return kGameGizmoTypes; }

void GameGizmoTypes_Register(uint32_t errorTextSize)
{
    RegisterGizmoTypes(PermBuffer_Cursor(), PermBuffer_End(), kGameGizmoTypes, errorTextSize);
}

// Types whose modules are not built yet keep the default descriptor, so every
// row keeps its index and table name.
void GizFlock_Register(uint32_t, GizmoTypeDescriptor* descriptor)
{
    PENDING("GizFlock_Register");
    *descriptor = kGizmoDefaultDescriptor;
}
