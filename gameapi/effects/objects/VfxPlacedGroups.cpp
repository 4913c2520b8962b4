/*
 * Ties each node of a placed-effect file to at most one instance in the set through the node's
 * instanceId, where -1 means none. Adding a group picks its id, links it into the set and reads
 * its file at once. Starting, culling and stopping then walk the nodes through the same two
 * helpers, which keep that id current. Culling acts only between a start and a stop, and removal
 * stops the instances before freeing the nodes that know their ids.
 */
#include "gameapi/effects/objects/VfxPlacedGroups.h"

#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <new>

namespace {

void StopNode(VfxThing* owner, VfxPlacedNode* node)
{
    // The instance may already be gone, for example after a reset of all slots, so it is looked up
    // first; the node's id is cleared either way.
    if (node->instanceId >= 0 && VfxInstance_Find(owner->set, node->instanceId))
        Vfx_Stop(owner, node->instanceId);
    node->instanceId = -1;
}

// Placed effects run owned and without a refresh limit of their own.
void StartNode(VfxThing* owner, VfxPlacedNode* node)
{
    // When no slot is free this stores -1, so the next cull that finds the node in range tries
    // again.
    node->instanceId = Vfx_Start(owner, node->script, node->matrix, -1, 0);
    if (VfxInstance* inst = VfxInstance_Find(owner->set, node->instanceId)) {
        for (int i = 0; i < 16; ++i)
            inst->matrix[i] = node->matrix[i];
        inst->state = (inst->state | kVfxOwned | kVfxMoved) & ~kVfxRefreshCountMask;
    }
}

bool IdUsed(VfxSet* set, int32_t id)
{
    for (VfxPlacedGroup* g = set->placedGroups.First(); g; g = CSListHeader<VfxPlacedGroup>::Next(g))
        if (g->id == id)
            return true;
    return false;
}

} // namespace

int32_t VfxSet_AddPlacedGroup(VfxThing* thing, const char* path)
{
    if (!thing || !thing->set)
        return -1;
    VfxSet* set = thing->set;
    auto* g = new (std::nothrow) VfxPlacedGroup;
    if (!g)
        return -1;
    g->owner = g->owner2 = thing;
    int32_t id = 0;
    // With groups 0 and 2 in the list the new one gets 1, so the id of a removed group can come
    // back.
    while (IdUsed(set, id))
        ++id;
    g->id = id;
    RyStrNCpy(g->path, path ? path : "", int32_t(sizeof g->path));
    set->placedGroups.Append(g);
    set->currentGroup = g;
    VfxPlacedGroup_Load(g);
    return id;
}

int32_t VfxPlacedGroup_Load(VfxPlacedGroup* g)
{
    RyParser* p = g && g->path[0] ? RyParOpenFile(g->path) : nullptr;
    if (!p)
        return 0;
    VfxSet* set = g->owner ? g->owner->set : nullptr;
    if (set)
        set->loadingGroup = g;
    EffectInstances_Read(p, &g->nodes);
    RyParCloseFile(p);
    if (set)
        set->loadingGroup = nullptr;
    return 1;
}

void VfxPlacedGroup_Start(VfxPlacedGroup* g)
{
    if (!g || !g->owner)
        return;
    for (VfxPlacedNode* n = g->nodes.first; n; n = n->next) {
        // Stopping first keeps a repeated start from leaving earlier instances running with no
        // node holding their ids.
        StopNode(g->owner, n);
        StartNode(g->owner, n);
    }
    g->running = 1;
}

void VfxPlacedGroup_Stop(VfxPlacedGroup* g)
{
    if (!g || !g->owner)
        return;
    for (VfxPlacedNode* n = g->nodes.first; n; n = n->next)
        StopNode(g->owner, n);
    g->running = 0;
}

void VfxPlacedGroup_Cull(VfxPlacedGroup* g, const float* centre)
{
    if (!g || g->running != 1 || !g->owner2 || !g->owner2->set || !centre)
        return;
    const float limit = g->owner2->set->cullDistanceSq;
    for (VfxPlacedNode* n = g->nodes.first; n; n = n->next) {
        const float dx = n->matrix[12] - centre[12], dy = n->matrix[13] - centre[13], dz = n->matrix[14] - centre[14];
        // Compares squares: at the default limit of 900, an offset of (18, 24, 0) gives 324 + 576
        // = 900 and stops the node.
        if (dx * dx + dy * dy + dz * dz >= limit)
            StopNode(g->owner2, n);
        else if (n->instanceId < 0)
            StartNode(g->owner2, n);
    }
}

VfxPlacedGroup* VfxSet_FindPlacedGroup(VfxThing* thing, int32_t id)
{
    if (!thing || !thing->set)
        return nullptr;
    for (VfxPlacedGroup* g = thing->set->placedGroups.First(); g; g = CSListHeader<VfxPlacedGroup>::Next(g))
        if (g->id == id)
            return g;
    return nullptr;
}

int32_t VfxSet_RemovePlacedGroup(VfxThing* thing, int32_t id)
{
    VfxPlacedGroup* g = VfxSet_FindPlacedGroup(thing, id);
    if (!g)
        return 0;
    VfxPlacedGroup_Stop(g);
    EffectInstances_Free(&g->nodes);
    VfxSet* set = thing->set;
    set->placedGroups.Unlink(g);
    if (set->currentGroup == g)
        set->currentGroup = nullptr;
    delete g;
    return 1;
}
