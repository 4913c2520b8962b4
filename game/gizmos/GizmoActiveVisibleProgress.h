#pragma once

// The progress record of gizmo types that keep two bits per gizmo in list
// order: item 0 its active flag, item 1 its visible flag.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoProgress.h"

#include <new>

// A record for n gizmos; null for none.
inline GizmoProgress* GizmoProgress_CreateActiveVisible(int32_t gizmos)
{
    if (gizmos <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(2);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 2; ++i)
        if (progress->items[i])
            progress->items[i]->AllocBits(gizmos);
    return progress;
}

// The same with a third item of one byte per gizmo; null for none.
inline GizmoProgress* GizmoProgress_CreateActiveVisibleBytes(int32_t gizmos)
{
    if (gizmos <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(3);
    if (!progress)
        return nullptr;
    for (int32_t i = 0; i < 2; ++i)
        if (progress->items[i])
            progress->items[i]->AllocBits(gizmos);
    if (progress->items[2])
        progress->items[2]->AllocBytes(gizmos);
    return progress;
}

// Defaults of such a record: both bit items set, the bytes 0.
inline void GizmoProgress_DefaultActiveVisibleBytes(GizmoProgress* progress)
{
    if (!progress)
        return;
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

inline bool GizmoProgress_IsActiveVisible(const GizmoProgress* progress)
{
    return progress && progress->count >= 2 && progress->items[0] && progress->items[1];
}

// forEach(f) calls f on each gizmo of the type, in list order.
template <class ForEach>
void GizmoProgress_SaveActiveVisible(GizmoProgress* progress, ForEach&& forEach)
{
    if (!GizmoProgress_IsActiveVisible(progress))
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    int32_t i = 0;
    forEach([&](GizmoBase* g) {
        progress->items[0]->SetBit(i, (g->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (g->flags & kGizmoVisible) != 0);
        ++i;
    });
}

// Resets each gizmo for the level, then gives it its saved bits when the
// record has them.
template <class ForEach>
void GizmoProgress_LoadActiveVisible(GizmoProgress* progress, WorldInfo* level, ForEach&& forEach)
{
    const bool have = GizmoProgress_IsActiveVisible(progress);
    int32_t i = 0;
    forEach([&](GizmoBase* g) {
        g->Reset(level);
        if (have) {
            g->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            g->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
        }
        ++i;
    });
}
