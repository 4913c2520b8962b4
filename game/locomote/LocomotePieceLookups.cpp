/*
 * Maps between pieces and the contraptions that own them. Two lookups walk a contraption's linked
 * piece nodes by index, and a third searches a manager's gizmos for the one holding a given
 * object. They reach the nodes through a dynamic_cast, so null or another kind of gizmo simply
 * finds nothing.
 */
#include "game/locomote/GizmoLocomote.h"

namespace {
// Only contraptions built from pieces hand a piece record out.
const GizmoPieceRecord* RecordOf(GizmoBase* gizmo)
{
    auto* locomote = dynamic_cast<GizmoLocomote*>(gizmo);
    return locomote ? locomote->GetPieceRecord() : nullptr;
}
} // namespace

void* GizmoLocomote_GetPieceObject(GizmoBase* gizmo, int32_t index)
{
    const GizmoPieceRecord* record = RecordOf(gizmo);
    if (index < 0 || !record || index >= record->count)
        return nullptr;
    const GizmoPieceNode* node = record->first;
    for (; node && index > 0; --index)
        node = node->next;
    return node ? node->object : nullptr;
}

// A negative index yields the first node here, where GizmoLocomote_GetPieceObject answers null.
// With three nodes, index 3 stops on the last one with 1 step left over, so the result is null.
GizmoPieceNode* GizmoLocomote_GetPieceNode(GizmoBase* gizmo, int32_t index)
{
    const GizmoPieceRecord* record = RecordOf(gizmo);
    if (!record || !record->first)
        return nullptr;
    GizmoPieceNode* node = record->first;
    for (; index > 0 && node->next; --index)
        node = node->next;
    return index <= 0 ? node : nullptr;
}

GizmoBase* GizmoLocomote_FindByPieceObject(GizmoManager* manager, const void* object)
{
    if (!manager || !object)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        const GizmoPieceRecord* record = RecordOf(g);
        for (const GizmoPieceNode* node = record ? record->first : nullptr; node; node = node->next)
            if (node->object == object)
                return g;
    }
    return nullptr;
}
