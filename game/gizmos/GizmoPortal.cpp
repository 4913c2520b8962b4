/*
 * Opens and closes the visibility portals of a level's scene through bit 0 of each portal record's
 * flags word. EndLoad makes the gizmos and points each at its record, so the open state lives in
 * the record and GetOutput sees changes made by other code. Progress holds one bit per portal
 * gizmo, numbered by list order, so a save and its load must walk the same list.
 */
#include "game/gizmos/GizmoPortal.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/levels/GameWorld.h"
#include "game/levels/PortalDoors.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstdio>
#include <new>

int32_t GizmoPortal_TypeId = -1;

namespace {
constexpr uint32_t kPortalOpen = 1;

template <typename F>
void ForEachPortal(GizmoManager* manager, F&& f)
{
    // The index advances only for gizmos that pass the cast, so portal gizmos are numbered from 0
    // without gaps. CreateProgress sizes the bits by this walk, and save and load use the index as
    // the bit number.
    int32_t i = 0;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* p = dynamic_cast<GizmoPortal*>(g))
            f(p, i++);
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoPortalManager(); }

RyGScene* SceneOf(WorldInfo* level) { return level ? level->levelScene : nullptr; }

bool HasBits(const GizmoProgress* p) { return p && p->count >= 1 && p->items[0]; }
} // namespace

bool GizmoPortal::Open() const { return portal && (portal->w4 & kPortalOpen); }

void GizmoPortal::SetOpen(bool open)
{
    if (!portal)
        return;
    // Opening keeps the other flags, closing drops them: 0x4 opens to 0x5, closes to 0, and opens
    // again to 1.
    if (open)
        portal->w4 |= kPortalOpen;
    else
        portal->w4 = 0;
}

uint32_t GizmoPortal::GetOutput(int32_t, int32_t) { return Open() ? 1 : 0; }

const char* GizmoPortal::GetOutputName(int32_t index) { return index == 0 ? "Active" : nullptr; }

void GizmoPortal::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    SetOpen(on != 0);
}

uint32_t GizmoPortal::Switch(int32_t value, int32_t mode)
{
    // Bit 0 of mode asks without changing the portal.
    if (mode & 1)
        return value == 0 ? 1 : (Open() && value == 1 ? 1 : 0);
    SetOpen(value == 0);
    return 1;
}

GizmoProgress* GizmoPortalManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachPortal(this, [&](GizmoPortal*, int32_t) { ++n; });
    if (n <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(1);
    if (progress && progress->items[0])
        progress->items[0]->AllocBits(n);
    return progress;
}

void GizmoPortalManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!HasBits(progress))
        return;
    progress->items[0]->SetAll(1);
    ForEachPortal(this, [&](GizmoPortal* p, int32_t i) {
        // The record may have changed since the last SetActive, so saving also brings the gizmo's
        // active flag into line with it.
        p->SetFlag(kGizmoActive, p->Open());
        progress->items[0]->SetBit(i, p->Open());
    });
}

void GizmoPortalManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!SceneOf(level))
        return;
    Level_ResetDoorPortalLinks(level);
    const bool have = HasBits(progress);
    ForEachPortal(this, [&](GizmoPortal* p, int32_t i) {
        // Active is the default when there is no usable progress; a saved bit replaces it before
        // SetOpen writes the record.
        p->flags |= kGizmoActive;
        if (have)
            p->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
        p->SetOpen((p->flags & kGizmoActive) != 0);
    });
}

void GizmoPortalManager::EndLoad(WorldInfo* level)
{
    RyGScene* scene = SceneOf(level);
    if (!scene)
        return;
    RyArenaArray<RyPortal>& table = scene->portals.portals;
    for (uint32_t i = 0; table.data && i < table.count; ++i) {
        RyPortal& record = table.data[i];
        if (record.b0 == 0)
            continue;
        auto* g = dynamic_cast<GizmoPortal*>(CreateGizmo(this, level, nullptr, 0, 1));
        if (!g)
            continue;
        // The gizmo borrows the record inside the scene's table, so the table must stay in place
        // while the gizmo is used.
        g->portal = &record;
        std::snprintf(g->name, sizeof g->name, "%s%d", "portal_", static_cast<int>(record.b0));
    }
}

GizmoBase* GizmoPortalManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoPortal(); }

void GizmoPortal_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    // With every bit set, a later load opens all portals.
    if (HasBits(progress))
        progress->items[0]->SetAll(1);
}

void Portal_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Portal", "portal_", MakeManager);
    descriptor->hooks.resetProgress = GizmoPortal_SetProgressDefaults;
    descriptor->hooks.flags = 0;
    GizmoPortal_TypeId = static_cast<int32_t>(typeIndex);
}
