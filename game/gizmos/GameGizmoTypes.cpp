/*
 * Expands the header's row list into a table closed by a null pair, and registers it with the
 * space between the permanent buffer's cursor and end.
 */
#include "game/gizmos/GameGizmoTypes.h"

#include "game/basics/PermBuffer.h"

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

