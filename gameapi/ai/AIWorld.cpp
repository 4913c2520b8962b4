/*
 * Builds a level's navigation data from its placed objects and tears it down again. A set-up
 * removes what code made the last time, lets event listeners add their own nodes and areas,
 * numbers the nodes, attaches locators and spawners, and turns locator links into edges. The order
 * matters: links need the cells under their locators, and the edge count and search numbering need
 * the final set of edges. Objects made by code carry kAIAutoCreated, and that mark is how a later
 * set-up finds them.
 */
#include "gameapi/ai/AIWorld.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AIPlaceablesOnGraph.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/scene/WanderSpline.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Takes the head afresh after each delete, so no pointer to a freed object is kept. Unlinking
// comes first, which leaves the list whole while the destructor runs.
template <class T>
void DeleteList(CSListHeader<T>& list)
{
    while (T* object = list.First()) {
        list.Unlink(object);
        delete object;
    }
}

// Gives -1 when there is no helper, no class record or no registry to look the record up in.
int32_t ClassNumberOf(const EdClassInterface* helper)
{
    const EdClassRecord* record = helper ? helper->classRecord : nullptr;
    return record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
}

// The framework's destroy road: the destroy event (with the owner, an
// edge's node), then the helper's destroy operation under the framework's
// destroying flag.
void DestroyThrough(EdClassInterface* helper, void* object, AIManager* manager, void* owner = nullptr)
{
    if (!helper || !object)
        return;
    FrameworkContextRecord context{1, manager ? manager->sceneIndex : -1, 0};
    if (gGameFramework) {
        gGameFramework->DestroyObject(helper, object, &context, 0, 0, 0, owner);
        return;
    }
    // Without a framework no event is sent, and the destroying flag has to be raised and dropped
    // here around the helper's call.
    gLevelEditor.destroying = 1;
    helper->DestroyObject(object, 0, 0, &context);
    gLevelEditor.destroying = 0;
}

// Code-made objects of one of the manager's lists, destroyed through their
// helper. They leave the list first: the helper looks for them in the lists
// of the scene slots, where a manager outside the scene table is not.
template <class T>
void DestroyMarked(CSListHeader<T>& list, EdClassInterface* helper, AIManager* manager)
{
    for (T* o = list.First(); o;) {
        // Read before the object may be destroyed, since its link goes with it.
        T* next = CSListHeader<T>::Next(o);
        if (o->attributes & kAIAutoCreated) {
            list.Unlink(o);
            DestroyThrough(helper, o, manager);
        }
        o = next;
    }
}

// Takes one edge out for good. Costs and groups are dealt with while the edge is still alive,
// because groups hold plain pointers to edges. A kind with a class helper goes the framework's way
// with its node as owner; any other kind is removed from the node and deleted here.
void DeleteEdge(ConvexNode* owner, ConvexEdge* edge, AIManager* manager)
{
    AIManager_RestoreEdgeCosts(manager, edge);
    AIManager_DropEdgeFromGroups(manager, edge);
    if (EdClassInterface* helper = ConvexEdge_HelperOfKind(edge->Kind())) {
        // The cast to the AStarItem base comes before the pointer turns into void*, as in the
        // create event for links further down. A base may sit at another address than the edge
        // itself, so both places must hand over the same one.
        DestroyThrough(helper, static_cast<AStarItem*>(edge), manager, owner);
        return;
    }
    owner->RemoveEdge(edge);
    delete edge;
}

} // namespace

int32_t AIManager_PostEvent(AIManager* manager, uint32_t code)
{
    if (!manager || !manager->container)
        return 1;
    AIEventData data;
    // The manager travels as an integer in the event's value, and a listener has to cast it back.
    data.value = reinterpret_cast<intptr_t>(manager);
    return FrameworkListenerList_Dispatch(&manager->container->listeners, code, &data);
}

// Only restores references between loaded objects: it posts no event and leaves setUp alone, so
// the full set-up still has to follow.
void ConvexGraph_PostLoad(AIManager* manager)
{
    if (!manager)
        return;
    AIManager_RelinkEdges(manager);
    for (AIConvexLocator* l = manager->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l))
        AIConvexLocator_SnapToGraph(manager, l);
    for (AIConvexCreature* s = manager->spawners.First(); s; s = CSListHeader<AIConvexCreature>::Next(s))
        AIConvexCreature_SnapGroup(manager, s);
}

// Runs in full only while setUp is not 1, so a caller who wants a rebuild must clear that flag
// first. The result is 1 on every path, also for a null manager, and says nothing about whether
// work was done.
int32_t AIWorld_SetUpGraph(AIManager* manager)
{
    if (!manager || manager->setUp == 1)
        return 1;
    ConvexGraph_SimplifyPolygons(manager);
    AIManager_PostEvent(manager, kEventAIRespawn);
    // Has to come before the graphs are set up: listeners may file nodes into groups during the
    // reset event posted in there, and a later delete would take those groups away too.
    AIManager_DeleteNodeGroups(manager);
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g)) {
        g->manager = manager;
        ConvexGraph_SetUp(g);
    }
    // After the gizmos' own groups (made at 0x103), the cells' named groups.
    AIManager_GroupNamedNodes(manager);
    for (AIConvexCreature* s = manager->spawners.First(); s; s = CSListHeader<AIConvexCreature>::Next(s))
        AIConvexCreature_AttachToGraph(manager, s);
    for (AIConvexLocatorSet* set = manager->locatorSets.First(); set;
         set = CSListHeader<AIConvexLocatorSet>::Next(set))
        if (set->name && strcasecmp(ShortString_Text(set->name), "VecRespawn") == 0) {
            LocatorGrid* grid = new LocatorGrid;
            LocatorGrid_Create(grid, set);
            // When several sets carry the name, the last one in the list provides the grid and the
            // earlier grids are freed here.
            delete manager->locatorGrid;
            manager->locatorGrid = grid;
        }
    manager->setUp = 1;
    return 1;
}

// Does nothing for a null graph, or when neither the graph nor its scene slot yields a manager.
// The steps depend on one another, as noted at each.
void ConvexGraph_SetUp(ConvexGraph* graph)
{
    AIManager* manager = !graph ? nullptr : graph->manager ? graph->manager : AI_GetSlotData(graph->sceneSlot);
    if (!manager)
        return;
    AIManager_DeleteEdgeGroups(manager);
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->Kind() == kConvexEdge) {
                // The block bit is worked out anew at every set-up, from the locator links and the
                // blocking groupers. Clearing it first lets an edge open again once the link or
                // box that closed it is gone. Each change of the bit is followed by a restore of
                // the edge's costs.
                e->required &= ~kEdgeFlagPermBlock;
                AIManager_RestoreEdgeCosts(manager, e);
            }
    AIWorld_RebuildAutoNodes(manager);
    int16_t index = 0;
    // Nodes made by code are in the list by now, so they get an index and a place in the grid like
    // the placed ones. The indices follow the list order from 0.
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        n->index = index++;
    ConvexGraph_RebuildGrid(graph);
    for (AIConvexLocator* l = manager->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l))
        AIConvexLocator_AttachToGraph(manager, l);
    for (AIConvexCreature* s = manager->spawners.First(); s; s = CSListHeader<AIConvexCreature>::Next(s)) {
        // The removal of made nodes clears the locators' cell pointers but not the spawners', so
        // an old pointer here could lead to a deleted node.
        s->node = nullptr;
        AIConvexCreature_AttachToGraph(manager, s);
    }
    // Follows the attaching of the locators, because a link with an end that stands on no cell
    // makes no edge.
    AIWorld_BuildLocatorLinks(manager);
    // Groupers that block close the plain borders running through them.
    for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
        for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            if (e->Kind() != kConvexEdge)
                continue;
            for (Grouper* g = manager->groupers.First(); g; g = CSListHeader<Grouper>::Next(g))
                if ((g->rules & kGrouperBlocksEdges) && Grouper_HitsSegment(g, e->min, e->max)) {
                    // This pass has to come after the links: a link without its closing bit clears
                    // the block on the direct edges beside it, and would reopen a border that a
                    // grouper closes.
                    e->required |= kEdgeFlagPermBlock;
                    AIManager_RestoreEdgeCosts(manager, e);
                }
        }
    // Comes last, since the groups keep pointers to edges and the link step both deletes and adds
    // some.
    AIWorld_BuildGrouperEdgeGroups(manager);
}

void AIWorld_RebuildAutoNodes(AIManager* manager)
{
    // Last round's nodes go before listeners are asked for new ones; otherwise every set-up would
    // leave one more copy of each.
    AIWorld_RemoveAutoCreated(manager, 4);
    AIManager_PostEvent(manager, kEventAIReset);
    // Listeners append during the dispatch, so the list is read only after
    // it. The locator cells made next stay out of the joining.
    const std::vector<ConvexNode*> made = manager->codeMadeNodes;
    for (ConvexNode* n : made)
        ConvexNode_ConnectToArea(n, manager);
    ConvexGraph_CreateLocatorNodes(manager);
}

int32_t AIWorld_BuildLocatorLinks(AIManager* manager)
{
    // Takes away the edges, links and areas made by code. It precedes the event, so that what
    // listeners add in answer to it survives.
    AIWorld_RemoveAutoCreated(manager, 3);
    AIManager_PostEvent(manager, kEventAILinksBuilding);
    for (AIConvexLocatorLink* link = manager->links.First(); link; link = CSListHeader<AIConvexLocatorLink>::Next(link)) {
        // The edge it pointed to was deleted by the removal above. A link that is skipped below
        // keeps null here.
        link->madeEdge = nullptr;
        AIConvexLocator* root = link->root;
        AIConvexLocator* dest = link->destination;
        if (!root || !dest || !root->node || !dest->node)
            continue;
        float from[3], to[3];
        root->GetPosition(from);
        dest->GetPosition(to);
        // Made through the edge classes' helpers, without their own create
        // event (flags 6); the link announces itself once it is filled in.
        const int32_t slot = manager->sceneIndex;
        ConvexEdge* edge = nullptr;
        if (link->editorFlags & 0x02) {
            // A border across the link direction, as wide as the link, centred on the root.
            edge = ConvexEdge_CreateThroughHelper(kConvexEdge, root->node, slot, 6);
            if (!edge)
                continue;
            const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            // Example: root (3.5, 0, 0.5), destination (0.5, 0, 0.5), width 2. The direction is
            // (-3, 0, 0), the side (0, 0, -3) with length 3, the scale 1/3. The border then runs
            // from z -0.5 to z 1.5 at x 3.5.
            float side[3] = {-d[2], 0.0f, d[0]}; // d x (0, 1, 0)
            const float len = std::sqrt(side[0] * side[0] + side[2] * side[2]);
            // Locators at the same spot, or one straight above the other, give no side direction.
            // The scale of 0 then avoids a division by zero and puts both ends on the root.
            const float scale = len > 0.0f ? 0.5f * link->width / len : 0.0f;
            for (int k = 0; k < 3; ++k) {
                edge->min[k] = from[k] + side[k] * scale;
                edge->max[k] = from[k] - side[k] * scale;
            }
        } else {
            edge = ConvexEdge_CreateThroughHelper(kConvexLink, root->node, slot, 6);
            if (!edge)
                continue;
            ConvexLink* made = static_cast<ConvexLink*>(edge);
            std::memcpy(made->min, from, sizeof from);
            std::memcpy(made->max, to, sizeof to);
            std::memcpy(made->rootPosition, from, sizeof from);
            std::memcpy(made->destPosition, to, sizeof to);
            made->rootRadius = root->GetRadius();
            made->rootHeight = root->height;
            made->destRadius = dest->GetRadius();
            made->destHeight = dest->height;
            // The link also rules the plain edges that already lead from the root's cell to the
            // destination's: bit 0 closes them, its absence opens them. Edges the other way are
            // left alone.
            for (ConvexEdge* e = root->node->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                if (e->Kind() == kConvexEdge && e->destination == dest->node) {
                    if (link->editorFlags & 0x01)
                        e->required |= kEdgeFlagPermBlock;
                    else
                        e->required &= ~kEdgeFlagPermBlock;
                    AIManager_RestoreEdgeCosts(manager, e);
                }
        }
        // Without this mark the next set-up would not find the edge and would add a second one
        // beside it.
        edge->attributes |= kAIAutoCreated;
        edge->destination = dest->node;
        edge->required |= link->capabilityFlags;
        AIManager_RestoreEdgeCosts(manager, edge);
        const float cost = link->cost;
        // The cost is cut to a whole number from 0 to 255: 7.9 gives 7, 300 gives 255, and a
        // negative cost or NaN gives 0. The tests come before the cast because a float outside the
        // range of uint32_t has no defined conversion.
        edge->SetCost(cost >= 255.0f ? 255u : cost > 0.0f ? uint32_t(cost) : 0u);
        edge->data = link->data;
        link->madeEdge = edge;
        // Only links made here announce themselves; a border from the 0x02 bit sends no create
        // event.
        if (edge->Kind() == kConvexLink && gGameFramework) {
            FrameworkContextRecord context{1, slot, 0};
            const int32_t classNumber = ClassNumberOf(ConvexLinkHelper_Get());
            gGameFramework->SendCreateEvent(static_cast<AStarItem*>(edge), classNumber, &context, int32_t(sizeof context),
                                            0, 4, 0, &context);
        }
    }
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (ConvexEdge* e = n->edges.First(); e;) {
                ConvexEdge* next = CSListHeader<ConvexEdge>::Next(e);
                // An edge whose saved target id matched no node ends up here too. Such edges must
                // go before the count and the numbering below.
                if (!e->destination)
                    DeleteEdge(n, e, manager);
                e = next;
            }
    manager->edgeCount = 0;
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
            for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                ++manager->edgeCount;
    // Searches run per area: every area's items are numbered afresh, which
    // also answers any pending rebuild request.
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        ConvexGraph_RebuildSearcher(g);
    for (AIConvexArea* a = manager->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a))
        a->NumberItems();
    return AIManager_PostEvent(manager, kEventAILinksBuilt);
}

// The bits can be combined: set-up calls this with 4 before nodes are made and with 3 before links
// are. Bits 0 and 1 each take all marked edges along, so neither can be used to remove links or
// areas alone.
void AIWorld_RemoveAutoCreated(AIManager* manager, uint32_t mask)
{
    if (!manager)
        return;
    if (mask & 3)
        for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
            for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
                for (ConvexEdge* e = n->edges.First(); e;) {
                    ConvexEdge* next = CSListHeader<ConvexEdge>::Next(e);
                    if (e->attributes & kAIAutoCreated)
                        DeleteEdge(n, e, manager);
                    e = next;
                }
    if (mask & 1)
        DestroyMarked(manager->links, AIConvexLocatorLinkHelper_Get(), manager);
    if (mask & 2)
        DestroyMarked(manager->areas, AIConvexAreaHelper_Get(), manager);
    if (mask & 4) {
        // A made node that never joined a graph is in no node list, so it is deleted here. Those
        // in a graph are found by their mark in the loop below, and the list is emptied before it
        // would point at deleted nodes.
        for (ConvexNode* n : manager->codeMadeNodes)
            if (!n->graph)
                delete n;
        manager->codeMadeNodes.clear();
        for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
            for (ConvexNode* n = g->nodes.First(); n;) {
                ConvexNode* next = CSListHeader<ConvexNode>::Next(n);
                if (n->attributes & kAIAutoCreated) {
                    // Edges into the going node go with it.
                    for (ConvexNode* m = g->nodes.First(); m; m = CSListHeader<ConvexNode>::Next(m))
                        for (ConvexEdge* e = m->edges.First(); e;) {
                            ConvexEdge* after = CSListHeader<ConvexEdge>::Next(e);
                            if (e->destination == n)
                                DeleteEdge(m, e, manager);
                            e = after;
                        }
                    // The lookup grid holds plain node pointers, so the node must leave every grid
                    // cell before it is destroyed.
                    for (auto& cell : g->cells)
                        std::erase(cell, n);
                    for (AIConvexLocator* l = manager->locators.First(); l;
                         l = CSListHeader<AIConvexLocator>::Next(l)) {
                        if (l->node == n)
                            l->node = nullptr;
                        if (l->dataCell == n)
                            l->dataCell = nullptr;
                    }
                    // A dynamic node goes without a notice; any other
                    // through its class helper with its destroy event.
                    if (n->isDynamic) {
                        g->nodes.Unlink(n);
                        delete n;
                    } else {
                        DestroyThrough(ConvexNodeHelper_Get(), n, manager);
                    }
                }
                n = next;
            }
    }
}

// Pointers into the graph are dropped before the graph itself is deleted. It can be called again
// on an already emptied manager.
void AIWorld_ClearGraph(AIManager* manager, int32_t postEvent)
{
    if (!manager)
        return;
    // Goes out while all the lists are still filled, so listeners can still reach the old objects.
    if (postEvent)
        AIManager_PostEvent(manager, kEventAIRespawn);
    // Groups point at edges and cells about to go; so do the brains'
    // routes, nodes and behaviours.
    AIManager_DeleteGroups(manager);
    Brain_ResetList(&manager->brains);
    manager->clock = 0.0f;
    delete manager->savedEdges;
    manager->savedEdges = nullptr;
    manager->current = nullptr;
    // Queued queries belong to their requesters: unlink, never delete.
    for (QueryList& list : manager->queries)
        while (SearchQuery* q = list.First())
            list.Unlink(q);
    AIManager_ReleaseRouteCache(manager);
    // Nodes outside a graph would be missed by the deletion of the graphs below.
    for (ConvexNode* n : manager->codeMadeNodes)
        if (!n->graph)
            delete n;
    manager->codeMadeNodes.clear();
    AIManager_RestoreEdgeCosts(manager, nullptr);
    DeleteList(manager->graphs);
    DeleteList(manager->locators);
    DeleteList(manager->links);
    DeleteList(manager->locatorSets);
    DeleteList(manager->spawners);
    DeleteList(manager->groupers);
    DeleteList(manager->areas);
    while (AIBehaviour* b = manager->behaviours.First()) {
        manager->behaviours.Unlink(b);
        delete b;
    }
    delete manager->locatorGrid;
    // Set to null so that a second clear has nothing to free twice.
    manager->locatorGrid = nullptr;
    DeleteList(manager->splines);
    manager->edgeCount = 0;
}
