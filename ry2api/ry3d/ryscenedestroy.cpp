#include "ry2api/ry3d/ryscenedestroy.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryscenerelease.h"

namespace {

template <typename T>
void Empty(RyArenaArray<T>& a)
{
    a.data = nullptr;
    a.count = 0;
    a.capacity = 0;
}

bool IsSceneBlock(const RyGScene* s, const void* p)
{
    for (uint32_t i = 0; i < s->heapBlockCount; ++i)
        if (s->heapBlocks[i] == p) return true;
    return false;
}

void ReleaseRenderMeshes(RyGScene* s, RyArena* slot)
{
    RySceneMeshSet* set = s->meshes;
    if (!set || !set->data) return;
    // The meshes' own storage came from the slot's arena; the set's array
    // is either the slot's or one of the scene's blocks (grown at set-up).
    for (uint32_t i = 0; i < set->count; ++i) RyRenderMeshRelease(&set->data[i], slot);
    if (!IsSceneBlock(s, set->data)) RyMeshArenaFree(set->arena, set->data);
    set->data = nullptr;
    set->count = set->capacity = 0;
}

} // namespace

void RySceneMeshSetsRelease(RyGScene* s, RyArena* slot)
{
    if (!s) return;
    // The console meshes and their buffers came from the slot's arena; the
    // block record is one of the scene's heap blocks.
    if (s->wmesh) RyWiiMeshBlockRelease(s->wmesh, slot);
    ReleaseRenderMeshes(s, slot);
}

void RyDisplayDataRelease(RyDisplayData* d)
{
    if (!d) return;
    for (uint32_t i = 0; d->pointGroups.data && i < d->pointGroups.count; ++i) Empty(d->pointGroups.data[i].points);
    Empty(d->pointGroups);
    Empty(d->matrices);
    Empty(d->wordTableD);
    Empty(d->pairTable);
    Empty(d->byteTableB);
    Empty(d->byteTableA);
    Empty(d->specials);
    Empty(d->commandRefs);
    Empty(d->commandPairs);
    Empty(d->wordTableC);
    Empty(d->wordTableB);
    Empty(d->wordTableA);
    Empty(d->halfTable);
    Empty(d->levels);
    Empty(d->commands);
}

void RyZoneSetRelease(RyZoneSet* p)
{
    if (!p) return;
    Empty(p->indexListB);
    Empty(p->vertices);
    Empty(p->planes);
    Empty(p->indexListA);
    Empty(p->zones);
    Empty(p->portals);
}

void RySceneArraysRelease(RyGScene* s)
{
    if (!s) return;
    Empty(s->meta.blocks);
    s->meta.blockCount = 0;
    for (uint32_t g = 0; s->bscb.groups.data && g < s->bscb.groups.count; ++g) {
        RyBscbGroup& group = s->bscb.groups.data[g];
        for (uint32_t k = 0; group.sets.data && k < group.sets.count; ++k) Empty(group.sets.data[k].items);
        Empty(group.sets);
    }
    Empty(s->bscb.groups);
    RyZoneSetRelease(&s->portals);
    Empty(s->texAnimFrames);
    Empty(s->texAnimDescs);
    RyDisplayDataRelease(&s->display);
    Empty(s->boundsListB);
    Empty(s->boundsListA);
    Empty(s->shortList);
    for (uint32_t i = 0; s->splines.data && i < s->splines.count; ++i) Empty(s->splines.data[i].points);
    Empty(s->splines);
}

void RySceneDestroy(RyGScene* s)
{
    if (!s) return;
    RyArena* slot = s->arenaSlot;

    // The animated-texture set, the texture-animation player and the
    // display table (and the engine-wide light lists) let go of the scene.
    RySceneUnregister(s);

    for (uint32_t i = 0; s->texHandles && i < s->texCount; ++i) {
        if (s->texHandles[i] == 0) continue;
        if (RyTexture* t = RyTexFromHandle(static_cast<int32_t>(s->texHandles[i]))) RyTexDestroy(t);
        s->texHandles[i] = 0;
    }

    if (RyMaterialSet* m = s->materials) {
        const uint32_t n = m->declaredCount < m->materials.count ? m->declaredCount : m->materials.count;
        for (uint32_t i = 0; m->materials.data && i < n; ++i) {
            const RYMTL& mtl = m->materials.data[i];
            for (int32_t id : {int32_t(mtl.shaderId), int32_t(mtl.shaderIdDepth), int32_t(mtl.shaderId2),
                               int32_t(mtl.shaderId3)})
                if (id > 0) RyShaderRelease(id);
        }
    }

    if (s->volumes) RyVolumeSceneRemove(s);

    RySceneReleaseData(s, slot);
    RySceneArenaSlotRelease(slot);
}

void RySceneReleaseData(RyGScene* s, RyMemArena* arena)
{
    if (!s) return;
    if (s->lights) {
        RySceneLightsRelease(s->lights);
        RySceneLightListDestroy(s->lights);
    }

    RySceneMeshSetsRelease(s, arena);
    RySceneArraysRelease(s);

    // Every other block of the scene (set-up records, skeleton chains,
    // display records, the record itself) is one of its heap blocks; a bump
    // region keeps them for its owner.
    if (s->heapBlocks) RySceneReleaseHeapBlocks(s);
}

void RySceneRelease(RyGScene* scene) { RySceneDestroy(scene); }
