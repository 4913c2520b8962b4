/*
 * Navigation graphs, their nodes and their edges are made available here to the editor and to
 * object streams. The EdRef classes turn keyed properties into reads and writes of an object's
 * fields, the helpers list, create and delete objects, and the DefineClass functions tie helpers
 * and properties to class records. File-wide variables carry what the call arguments do not: the
 * size of the vertex array that comes next, and the owner of a node or edge made by code. Classes
 * find each other by name while being defined, so the order must be ConvexEdge, ConvexLink,
 * ConvexDynamicLink, ConvexNode, ConvexGraph for the parts and child lists to be attached.
 */
#include "gameapi/ai/ConvexGraphClasses.h"

#include "gameapi/ai/AINavGroups.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Edges pass through void* as AStarItem pointers, not as ConvexEdge pointers. A void* must be cast
// back to the type it was made from, so code that hands out an edge converts it to AStarItem
// first.
AStarItem* AsItem(void* object)
{
    return static_cast<AStarItem*>(object);
}

// The count is in floats and the result in bytes, so 4 values return 16. The copy needs no aligned
// destination.
int32_t PutFloats(void* destination, const float* values, int32_t count)
{
    std::memcpy(destination, values, sizeof(float) * size_t(count));
    return int32_t(sizeof(float)) * count;
}

int32_t PutShort(void* destination, int16_t value)
{
    std::memcpy(destination, &value, sizeof value);
    return int32_t(sizeof value);
}

// A flag as the caller's type: one byte for Char, else as WriteInt does.
int32_t PutFlag(int32_t typeId, void* destination, bool on)
{
    // The destination of a Char may be a single byte (the wall flags are registered with size 1),
    // so writing a whole int there would run past it.
    if (typeId == ED_TYPE_CHAR) {
        *static_cast<uint8_t*>(destination) = on ? 1 : 0;
        return 1;
    }
    if (typeId == ED_TYPE_SHORT)
        return PutShort(destination, on ? 1 : 0);
    return EdRef::WriteInt(typeId, destination, on ? 1 : 0);
}

void SetBit(uint32_t* word, uint32_t bit, bool on)
{
    *word = on ? (*word | bit) : (*word & ~bit);
}

// Compares addresses along the list and never reads the object itself. The destroy functions use
// it so that an object is unlinked only from a list that really holds it.
template <class T>
bool Listed(const CSListHeader<T>& list, const T* object)
{
    for (T* o = list.First(); o; o = CSListHeader<T>::Next(o))
        if (o == object)
            return true;
    return false;
}

// The AI data of every slot in turn, from the one after `after` (the first
// for -1); -1 when there is no further one.
int32_t NextSlotWithData(int32_t after)
{
    // Slots without AI data are passed over. With data in slots 0 and 3 only, -1 gives 0, 0 gives
    // 3, and 3 gives -1.
    for (int32_t s = after + 1; s < kSceneSlotCount; ++s)
        if (AI_GetSlotData(s))
            return s;
    return -1;
}

// The slot must have AI data or be negative. A negative slot gives null at once, so a result of
// NextSlotWithData can be passed straight in. Slots with an empty graph list are skipped.
ConvexGraph* FirstGraphFrom(int32_t slot)
{
    for (int32_t s = slot; s >= 0; s = NextSlotWithData(s))
        if (ConvexGraph* g = AI_GetSlotData(s)->graphs.First())
            return g;
    return nullptr;
}

// Searches the graph lists instead of reading the graph's own sceneSlot, so a graph that was never
// linked gives -1 even if it names a slot.
int32_t SlotOfGraph(const ConvexGraph* graph)
{
    for (int32_t s = NextSlotWithData(-1); s >= 0; s = NextSlotWithData(s))
        if (Listed(AI_GetSlotData(s)->graphs, graph))
            return s;
    return -1;
}

// Null starts the walk at the first graph of the first slot that has one, and null comes back
// after the last.
ConvexGraph* NextGraph(ConvexGraph* graph)
{
    if (!graph)
        return FirstGraphFrom(NextSlotWithData(-1));
    if (ConvexGraph* next = CSListHeader<ConvexGraph>::Next(graph))
        return next;
    // The slot is looked up only at the end of a list, as the search goes through the graphs of
    // the slots. A graph in no list ends the walk here; otherwise -1 would start it again from the
    // first slot.
    const int32_t slot = SlotOfGraph(graph);
    return slot < 0 ? nullptr : FirstGraphFrom(NextSlotWithData(slot));
}

// The nodes of every graph in order.
ConvexNode* NextNodeAnywhere(ConvexNode* node)
{
    if (node) {
        if (ConvexNode* next = CSListHeader<ConvexNode>::Next(node))
            return next;
        // Graphs without nodes are passed over. A node without a graph must end the walk, because
        // NextGraph(nullptr) would begin again with the first graph and the caller would never
        // finish.
        for (ConvexGraph* g = node->graph ? NextGraph(node->graph) : nullptr; g; g = NextGraph(g))
            if (ConvexNode* first = g->nodes.First())
                return first;
        return nullptr;
    }
    for (ConvexGraph* g = NextGraph(nullptr); g; g = NextGraph(g))
        if (ConvexNode* first = g->nodes.First())
            return first;
    return nullptr;
}

// The given edge is tested too, so a caller that wants the one after it has to step on first, or
// it gets the same edge again.
ConvexEdge* NextOfKind(ConvexEdge* edge, uint32_t kind)
{
    for (; edge; edge = CSListHeader<ConvexEdge>::Next(edge))
        if (edge->Kind() == kind)
            return edge;
    return nullptr;
}

// A kind that is neither link type gives a plain edge. The result is null when memory runs out.
ConvexEdge* MakeEdge(uint32_t kind)
{
    switch (kind) {
    case kConvexLink:
        return new (std::nothrow) ConvexLink;
    case kConvexDynamicLink: {
        // A new dynamic link starts with its root marked as dynamic, so "Root Is Dynamic" reads 1
        // until it is set to 0.
        ConvexDynamicLink* link = new (std::nothrow) ConvexDynamicLink;
        if (link) {
            link->attributes = 0x10000000;
            link->flags |= kEdgeRootDynamic;
        }
        return link;
    }
    default:
        return new (std::nothrow) ConvexEdge;
    }
}


} // namespace

// The result is the node's place in its area's list counted from 0, so the third node gives 2, and
// -1 means no area or not in its list. It is worked out from the list at each call and not taken
// from node->saveIndex, so it changes when the list order changes.
int16_t ConvexNode_SaveIndex(const ConvexNode* node)
{
    if (!node || !node->area)
        return -1;
    int16_t i = 0;
    for (CMListNode* n = node->area->nodes.first; n; n = n->next, ++i)
        if (n->item == node)
            return i;
    return -1;
}

// ---- graphs ------------------------------------------------------------------

void* EdRefConvexGraph::GetDataPtr(void* object) const
{
    // A memberOffset with the top bit set is a key and not a distance into the object, so no
    // address can be formed from it. Null is returned, and the value has to go through GetValue.
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefConvexGraph::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    if (!object || !destination)
        return 0;
    const ConvexGraph* graph = static_cast<const ConvexGraph*>(object);
    switch (memberOffset) {
    case kGraphNodeCount:
        return WriteInt(typeId, destination, graph->NodeCount());
    case kGraphPosition: {
        // The position is the middle of the bounding box: bounds from (0, 0, 0) to (4, 2, 6) give
        // (2, 1, 3, 1).
        float p[4];
        for (int k = 0; k < 3; ++k)
            p[k] = 0.5f * (graph->boundsMin[k] + graph->boundsMax[k]);
        p[3] = 1.0f;
        return PutFloats(destination, p, 4);
    }
    default:
        return 0;
    }
}

// ---- nodes -------------------------------------------------------------------

namespace {

// The vertex count last read or written through "Vertices Count": the count
// of the "Vertices" array that follows it in every stream.
int32_t gNodeVertexCountSeen = 0;

} // namespace

// No object is passed in, so the length of "Vertices" cannot be read from the node. It is the
// count left by the last read or write of "Vertices Count", which must therefore be handled just
// before the array and for the same node. The variable is shared by all nodes, so work on two
// nodes must not be mixed.
int32_t EdRefConvexNode::GetCount() const
{
    return memberOffset == kNodeVertices ? gNodeVertexCountSeen : EdRef::GetCount();
}

void* EdRefConvexNode::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefConvexNode::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (memberOffset == kNodeVertices) {
        // The whole array: x, y, z of every vertex that fits.
        ConvexNode* node = static_cast<ConvexNode*>(object);
        if (!node || !destination)
            return 0;
        int32_t written = 0;
        // The limit is in bytes and a vertex takes 12; a limit of 0 or less means no limit. With
        // four vertices and a limit of 30, two are written and 24 is returned, as a third would
        // need 36.
        for (int32_t i = 0; i < node->vertexCount && (limit <= 0 || written + 12 <= limit); ++i)
            written += GetElement(object, typeId, i, static_cast<char*>(destination) + written);
        return written;
    }
    // The other properties are single values, for which GetElement does not look at the index.
    return GetElement(object, typeId, -1, destination);
}

int32_t EdRefConvexNode::GetElement(void* object, int32_t typeId, int32_t index, void* destination) const
{
    if (!object || !destination)
        return 0;
    ConvexNode* node = static_cast<ConvexNode*>(object);
    switch (memberOffset) {
    case kNodePosition: {
        float p[4] = {0, 0, 0, 1};
        node->GetPosition(p);
        // Set after the call, so that w is 1 whatever GetPosition left there.
        p[3] = 1.0f;
        return PutFloats(destination, p, 4);
    }
    case kNodeEdgeCount:
        return WriteInt(typeId, destination, int32_t(node->edges.count));
    case kNodeIndex:
        return PutShort(destination, node->index);
    case kNodeSaveIndex:
        // Reading this property also changes the node: the stored save index is brought up to date
        // with the area's list before it is written out.
        node->saveIndex = ConvexNode_SaveIndex(node);
        return PutShort(destination, node->saveIndex);
    case kNodeVertices:
        if (index < 0 || index >= node->vertexCount || !node->vertices)
            return 0;
        // Vertices are stored as four floats each but handed out as three, so vertex 2 starts at
        // float 8 and its fourth value is left out.
        return PutFloats(destination, &node->vertices[4 * index], 3);
    case kNodeVertexCount:
        // Remembered for the "Vertices" array that follows. Without a vertex array the remembered
        // count is 0, so GetCount reports no elements.
        gNodeVertexCountSeen = node->vertices ? node->vertexCount : 0;
        return PutShort(destination, node->vertexCount);
    case kNodeName: {
        // The name is made from the index at each read and is not stored: index 7 gives
        // "ConvexNode_0007". The longest int16_t value needs 18 bytes with its end mark, so the
        // buffer is large enough. SetElement has no case for the name and returns 0.
        char text[32];
        std::snprintf(text, sizeof text, "ConvexNode_%04d", int(node->index));
        return CopyText(text, destination, 0);
    }
    case kNodeGroupName:
        return CopyText(ShortString_Text(node->groupName), destination, 0);
    default:
        return 0;
    }
}

// The index -1 stands for the whole value. "Vertices" cannot be written this way, because
// SetElement refuses a negative index for it.
int32_t EdRefConvexNode::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    return SetElement(object, typeId, -1, source);
}

int32_t EdRefConvexNode::SetElement(void* object, int32_t typeId, int32_t index, const void* source)
{
    if (!object)
        return 0;
    ConvexNode* node = static_cast<ConvexNode*>(object);
    // Handled before the null check below, because a null source has a meaning here: it removes
    // the group name and counts as success. The old name is freed before the source is read, so
    // the source must not point into it.
    if (memberOffset == kNodeGroupName) {
        ShortString_Free(&node->groupName);
        node->groupName = source ? ShortString_Create(static_cast<const char*>(source)) : nullptr;
        return 1;
    }
    if (!source)
        return 0;
    switch (memberOffset) {
    case kNodeIndex:
        node->index = int16_t(ReadInt(typeId, source));
        return 1;
    case kNodeSaveIndex:
        // What the edges read with it name their destination by.
        node->saveIndex = int16_t(ReadInt(typeId, source));
        return 1;
    // Writing the count makes a new vertex array. A count of -1 is taken as 0 and leaves the node
    // without corners, while 300 is refused and the old corners stay.
    case kNodeVertexCount: {
        // The vertex array follows the count; a negative count is none.
        const int32_t count = std::max(0, int32_t(int16_t(ReadInt(typeId, source))));
        // A cell has at most 255 corners: a larger count is refused.
        if (count > 255)
            return 0;
        // Four floats per corner, all zero, so 4 corners take 16 floats. The new array is made
        // before the old one is deleted, so that when memory runs out the node is left unchanged.
        float* vertices = count ? new (std::nothrow) float[size_t(count) * 4]() : nullptr;
        if (count && !vertices)
            return 0;
        // The old corners are not copied over. Even when the count is the same as before, the
        // corners are zero until "Vertices" has been written again.
        delete[] node->vertices;
        node->vertices = vertices;
        node->vertexCount = int16_t(count);
        // A cached position belongs to the old corners, so the mark is cleared with them.
        node->flags &= ~kNodePositionCached;
        gNodeVertexCountSeen = count;
        return 1;
    }
    case kNodeVertices:
        // The array must have been sized through "Vertices Count" first, because an element
        // outside it is refused and does not make it grow.
        if (index < 0 || index >= node->vertexCount || !node->vertices)
            return 0;
        // The source holds only x, y and z. The fourth float is set to 1 here, which replaces the
        // zero from the allocation.
        std::memcpy(&node->vertices[4 * index], source, 3 * sizeof(float));
        node->vertices[4 * index + 3] = 1.0f;
        node->flags &= ~kNodePositionCached;
        return 1;
    default:
        return 0;
    }
}

// ---- edges -------------------------------------------------------------------

void* EdRefConvexEdge::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefConvexEdge::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    if (!object || !destination)
        return 0;
    const AStarItem* edge = AsItem(object);
    switch (memberOffset) {
    case kEdgeMin:
        return PutFloats(destination, edge->min, 3);
    case kEdgeMax:
        return PutFloats(destination, edge->max, 3);
    case kEdgeCost:
        return WriteFloat(destination, edge->GetCost());
    // An edge without a destination writes nothing and returns 0. The save index below differs: it
    // still writes a short, with the value -1.
    case kEdgeDestinationNodeId:
        return edge->destination ? WriteInt(typeId, destination, edge->destination->index) : 0;
    // Worked out from the node the edge points to now, not from the stored destinationSaveIndex.
    case kEdgeDestinationSaveIndex:
        return PutShort(destination, ConvexNode_SaveIndex(edge->destination));
    // The extents are the wall flags turned round: a wall reads as 0 and an open side as 1.
    case kEdgeMinExtent:
        return WriteFloat(destination, (edge->flags & kEdgeMinWall) ? 0.0f : 1.0f);
    case kEdgeMaxExtent:
        return WriteFloat(destination, (edge->flags & kEdgeMaxWall) ? 0.0f : 1.0f);
    case kEdgeMinWallKey:
        return PutFlag(typeId, destination, (edge->flags & kEdgeMinWall) != 0);
    case kEdgeMaxWallKey:
        return PutFlag(typeId, destination, (edge->flags & kEdgeMaxWall) != 0);
    default:
        return 0;
    }
}

int32_t EdRefConvexEdge::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    AStarItem* edge = AsItem(object);
    switch (memberOffset) {
    case kEdgeMin:
        std::memcpy(edge->min, source, sizeof edge->min);
        return 1;
    case kEdgeMax:
        std::memcpy(edge->max, source, sizeof edge->max);
        return 1;
    case kEdgeCost: {
        // The cost byte saturates; NaN gives 0.
        const int32_t cost = std::clamp(EdFloatToInt32(ReadFloat(typeId, source)), 0, 255);
        // A cost of 300 is stored as 255 and one of -4 as 0. The call returns 1 in both cases, so
        // the caller is not told of the change.
        edge->SetCost(uint32_t(cost));
        return 1;
    }
    // Only the number is stored and edge->destination stays as it was. Until that pointer is set,
    // reading the property back gives the index of the old destination, or -1 without one, and not
    // the number just written.
    case kEdgeDestinationSaveIndex:
        edge->destinationSaveIndex = int16_t(ReadInt(typeId, source));
        return 1;
    // A value below 0.1 makes the side a wall: 0.05 sets the flag, while 0.1 and 1 clear it. NaN
    // fails the comparison and so clears it too.
    case kEdgeMinExtent:
        SetBit(&edge->flags, kEdgeMinWall, ReadFloat(typeId, source) < 0.1f);
        return 1;
    case kEdgeMaxExtent:
        SetBit(&edge->flags, kEdgeMaxWall, ReadFloat(typeId, source) < 0.1f);
        return 1;
    // Only the lowest bit counts, so 3 sets the wall and 2 clears it.
    case kEdgeMinWallKey:
        SetBit(&edge->flags, kEdgeMinWall, (ReadInt(typeId, source) & 1) != 0);
        return 1;
    case kEdgeMaxWallKey:
        SetBit(&edge->flags, kEdgeMaxWall, (ReadInt(typeId, source) & 1) != 0);
        return 1;
    default:
        return 0;
    }
}

// ---- links -------------------------------------------------------------------

void* EdRefConvexLink::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefConvexLink::GetValue(void* object, int32_t, void* destination, int32_t) const
{
    // The object may be an edge that is not a link. The checked cast then gives null and the call
    // returns 0 without reading link fields that are not there.
    ConvexLink* link = object ? dynamic_cast<ConvexLink*>(AsItem(object)) : nullptr;
    if (!link || !destination)
        return 0;
    switch (memberOffset) {
    case kLinkKeyPosition:
        return PutFloats(destination, link->linkPosition, 4);
    case kLinkKeyRootPosition:
        return PutFloats(destination, link->rootPosition, 4);
    case kLinkKeyDestPosition:
        return PutFloats(destination, link->destPosition, 4);
    default:
        return 0;
    }
}

int32_t EdRefConvexLink::SetValue(void* object, int32_t, const void* source, int32_t)
{
    ConvexLink* link = object ? dynamic_cast<ConvexLink*>(AsItem(object)) : nullptr;
    if (!link || !source)
        return 0;
    // A key that names none of the three positions gives null, and nothing is written.
    float* target = memberOffset == kLinkKeyPosition       ? link->linkPosition
                    : memberOffset == kLinkKeyRootPosition ? link->rootPosition
                    : memberOffset == kLinkKeyDestPosition ? link->destPosition
                                                           : nullptr;
    if (!target)
        return 0;
    // Four floats are read from the source. Writing (1, 0, 2, 1) as the root position also puts 1,
    // 0, 2 into min, and the destination position does the same with max. The link's own position
    // has no second copy.
    std::memcpy(target, source, 4 * sizeof(float));
    // The portal ends are the link's ends: the search and the routes read them.
    if (target == link->rootPosition)
        std::memcpy(link->min, source, sizeof link->min);
    else if (target == link->destPosition)
        std::memcpy(link->max, source, sizeof link->max);
    return 1;
}

void* EdRefConvexDynamicLink::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefConvexDynamicLink::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    if (!object || !destination || memberOffset != kDynamicRootIsDynamic)
        return 0;
    // Either of the two flag bits counts as a dynamic root, so the reader tests both.
    const uint32_t flags = AsItem(object)->flags;
    return WriteInt(typeId, destination, (flags & (kEdgeRootDynamic | kEdgeRootDynamic2)) ? 1 : 0);
}

int32_t EdRefConvexDynamicLink::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source || memberOffset != kDynamicRootIsDynamic)
        return 0;
    uint32_t& flags = AsItem(object)->flags;
    // The first bit takes the new value and the second is always cleared. If the second stayed
    // set, the property would still read 1 after a 0 had been written.
    SetBit(&flags, kEdgeRootDynamic, ReadInt(typeId, source) != 0);
    flags &= ~kEdgeRootDynamic2;
    return 1;
}

// ---- helpers -----------------------------------------------------------------

ConvexGraphHelper* ConvexGraphHelper_Get()
{
    // There is one helper for the whole program, made on the first call. ConvexGraph_DefineClass
    // stores the class record in it, so later callers must get this same object.
    static ConvexGraphHelper helper;
    return &helper;
}

// Graphs have no parent object, so the second argument is not used. The walk reads the current
// graph's link, so the next graph has to be fetched before the current one is deleted.
void* ConvexGraphHelper::NextObject(void* current, void*)
{
    return NextGraph(static_cast<ConvexGraph*>(current));
}

// Returns null only when memory runs out. A graph that could not be linked to a manager is still
// returned, without a name and in no list.
void* ConvexGraphHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    ConvexGraph* graph = new (std::nothrow) ConvexGraph;
    if (!graph)
        return nullptr;
    // Without a context the slot is -1, which fails the range check below, so the graph is
    // returned unlinked.
    graph->sceneSlot = context ? context->sceneSlot : -1;
    // Only a slot of the scene table has a manager; a graph elsewhere stays unlinked.
    if (graph->sceneSlot < 0 || graph->sceneSlot >= kSceneSlotCount)
        return graph;
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, graph->sceneSlot);
    // Both the slot and its container must exist before a manager can be attached. The graph gets
    // its manager pointer, its place in the list and its name together or not at all.
    if (AIManager* data = slot && slot->container ? AIManager_Attach(slot->container) : nullptr) {
        graph->manager = data;
        data->graphs.Append(graph);
        graph->name = ShortString_Create("Graph_000");
    }
    return graph;
}

void ConvexGraphHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    ConvexGraph* graph = static_cast<ConvexGraph*>(object);
    // The slot is found by searching the lists, so a graph that was never linked is just deleted.
    // A linked one has to leave its list first, or the list would keep a pointer to freed memory.
    const int32_t slot = SlotOfGraph(graph);
    if (slot >= 0)
        AI_GetSlotData(slot)->graphs.Unlink(graph);
    delete graph;
}

void ConvexGraphHelper::DropEmptyGraphs(int32_t sceneSlot)
{
    AIManager* data = AI_GetSlotData(sceneSlot);
    if (!data)
        return;
    for (ConvexGraph* g = data->graphs.First(); g;) {
        // Read before the graph may be deleted, because the link to the next one is stored in the
        // graph itself.
        ConvexGraph* next = CSListHeader<ConvexGraph>::Next(g);
        if (g->nodes.count == 0) {
            data->graphs.Unlink(g);
            delete g;
        }
        g = next;
    }
}

ConvexNodeHelper* ConvexNodeHelper_Get()
{
    static ConvexNodeHelper helper;
    return &helper;
}

// Without a graph the count is 0, although NextObject without a graph goes through the nodes of
// every slot.
int32_t ConvexNodeHelper::CountObjects(void* argument)
{
    return argument ? static_cast<ConvexGraph*>(argument)->NodeCount() : 0;
}

void* ConvexNodeHelper::NextObject(void* current, void* argument)
{
    ConvexNode* node = static_cast<ConvexNode*>(current);
    // With a graph the walk stays in that graph's list and ends with it. Without one it goes on
    // through the graphs of all slots.
    if (argument)
        return node ? CSListHeader<ConvexNode>::Next(node) : static_cast<ConvexGraph*>(argument)->nodes.First();
    return NextNodeAnywhere(node);
}

namespace {
// The graph of a node made by code (the stream's owner otherwise).
ConvexGraph* gMadeNodeOwner = nullptr;
} // namespace

void* ConvexNodeHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    // An owner set by ConvexNode_CreateThroughHelper comes before the stream's current owner. The
    // stream's owner is cast without a check, so it must be a ConvexGraph when a node is read.
    // With neither owner no node is made.
    ConvexGraph* graph = gMadeNodeOwner ? gMadeNodeOwner : static_cast<ConvexGraph*>(EdObjectStream_CurrentOwner());
    if (!graph)
        return nullptr;
    ConvexNode* node = new (std::nothrow) ConvexNode;
    if (node)
        graph->AddNode(node);
    return node;
}

void ConvexNodeHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    ConvexNode* node = static_cast<ConvexNode*>(object);
    // A node may name a graph whose list does not hold it, so the list is searched before the node
    // is unlinked.
    if (node->graph && Listed(node->graph->nodes, node))
        node->graph->nodes.Unlink(node);
    delete node;
}

void* ConvexNodeHelper::GetParentObject(void* object)
{
    // The graph whose "Nodes" list holds the node: streams write and read
    // nodes inside it (an area holds nodes of several graphs).
    return object ? static_cast<ConvexNode*>(object)->graph : nullptr;
}

int32_t ConvexEdgeKindHelper::CountObjects(void* argument)
{
    if (!argument)
        return 0;
    // Counts with the same filter as NextObject, so for a given node the number matches the edges
    // that NextObject returns.
    int32_t n = 0;
    for (ConvexEdge* e = NextOfKind(static_cast<ConvexNode*>(argument)->edges.First(), kind_); e;
         e = NextOfKind(CSListHeader<ConvexEdge>::Next(e), kind_))
        ++n;
    return n;
}

void* ConvexEdgeKindHelper::NextObject(void* current, void* argument)
{
    ConvexEdge* edge = current ? static_cast<ConvexEdge*>(AsItem(current)) : nullptr;
    // With a node given, only its own edges are searched. The walk starts after the current edge
    // or, without one, at the first.
    if (argument) {
        ConvexEdge* next = edge ? CSListHeader<ConvexEdge>::Next(edge)
                                : static_cast<ConvexNode*>(argument)->edges.First();
        return static_cast<AStarItem*>(NextOfKind(next, kind_));
    }
    // Without a node the walk covers all nodes: first the rest of the current edge's source, then
    // the nodes after it. An edge without a source ends the walk at once.
    ConvexNode* node = edge ? edge->source : NextNodeAnywhere(nullptr);
    ConvexEdge* next = edge ? CSListHeader<ConvexEdge>::Next(edge) : (node ? node->edges.First() : nullptr);
    while (node) {
        if (ConvexEdge* found = NextOfKind(next, kind_))
            return static_cast<AStarItem*>(found);
        // Nodes with no edge of this kind are passed over, so null is returned only after the last
        // node.
        node = NextNodeAnywhere(node);
        next = node ? node->edges.First() : nullptr;
    }
    return nullptr;
}

namespace {
// The owner node of an edge made by code (the stream's owner otherwise).
ConvexNode* gMadeEdgeOwner = nullptr;
} // namespace

void* ConvexEdgeKindHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    // The owner set by code comes first, then the stream's current owner, which must be a
    // ConvexNode here. The new edge is added to that node before it is returned.
    ConvexNode* node = gMadeEdgeOwner ? gMadeEdgeOwner : static_cast<ConvexNode*>(EdObjectStream_CurrentOwner());
    if (!node)
        return nullptr;
    ConvexEdge* edge = MakeEdge(kind_);
    if (edge)
        node->AddEdge(edge);
    // Converted to AStarItem because the void* is later turned back with AsItem.
    return edge ? static_cast<AStarItem*>(edge) : nullptr;
}

void ConvexEdgeKindHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    ConvexEdge* edge = static_cast<ConvexEdge*>(AsItem(object));
    // Cost raises and groups must not keep the edge past its deletion.
    ConvexGraph* graph = edge->source ? edge->source->graph : nullptr;
    // The graph's own manager is preferred, and the AI data of its slot stands in when it has
    // none. An edge without a source or a graph has no manager to tell, and is only unlinked and
    // deleted.
    if (AIManager* manager = !graph ? nullptr : graph->manager ? graph->manager : AI_GetSlotData(graph->sceneSlot)) {
        AIManager_RestoreEdgeCosts(manager, edge);
        AIManager_DropEdgeFromGroups(manager, edge);
    }
    if (edge->source && Listed(edge->source->edges, edge))
        edge->source->RemoveEdge(edge);
    delete edge;
}

void* ConvexEdgeKindHelper::GetParentObject(void* object)
{
    return object ? static_cast<ConvexEdge*>(AsItem(object))->source : nullptr;
}

// The three edge kinds share one helper class but have an object each, because the object holds
// both the kind it filters by and its own class record.
ConvexEdgeKindHelper* ConvexEdgeHelper_Get()
{
    static ConvexEdgeKindHelper helper(kConvexEdge);
    return &helper;
}

ConvexEdgeKindHelper* ConvexLinkHelper_Get()
{
    static ConvexEdgeKindHelper helper(kConvexLink);
    return &helper;
}

ConvexEdgeKindHelper* ConvexDynamicLinkHelper_Get()
{
    static ConvexEdgeKindHelper helper(kConvexDynamicLink);
    return &helper;
}

ConvexEdgeKindHelper* ConvexEdge_HelperOfKind(uint32_t kind)
{
    switch (kind) {
    case kConvexEdge:
        return ConvexEdgeHelper_Get();
    case kConvexLink:
        return ConvexLinkHelper_Get();
    case kConvexDynamicLink:
        return ConvexDynamicLinkHelper_Get();
    default:
        return nullptr;
    }
}

// Returns null for an unknown kind, without an owner or when the creation fails. On success the
// edge is already in the owner's list, because CreateObject adds it there.
ConvexEdge* ConvexEdge_CreateThroughHelper(uint32_t kind, ConvexNode* owner, int32_t sceneSlot, uint32_t flags)
{
    ConvexEdgeKindHelper* helper = ConvexEdge_HelperOfKind(kind);
    if (!helper || !owner)
        return nullptr;
    const EdCreationContext parameters{1, sceneSlot, 0};
    // The class record is set by the DefineClass functions, so before the class is defined the
    // registry passed on is null.
    EdClassRegistry* registry = helper->classRecord ? helper->classRecord->registry : nullptr;
    ConvexNode* previous = gMadeEdgeOwner;
    // CreateObject has no argument for the owner, so it is handed over in this variable. The
    // earlier value is put back afterwards, so a creation nested in another keeps its own owner,
    // and later stream reads do not attach their edges to this node.
    gMadeEdgeOwner = owner;
    void* made = EdClass_CreateObject(registry, helper, &parameters, int32_t(sizeof parameters), 0, flags, 0,
                                      &parameters);
    gMadeEdgeOwner = previous;
    // The pointer that comes back is an AStarItem, so it goes through AsItem before the cast down
    // to ConvexEdge.
    return made ? static_cast<ConvexEdge*>(AsItem(made)) : nullptr;
}

ConvexNode* ConvexNode_CreateThroughHelper(ConvexGraph* owner, int32_t sceneSlot, uint32_t flags)
{
    ConvexNodeHelper* helper = ConvexNodeHelper_Get();
    if (!owner)
        return nullptr;
    const EdCreationContext parameters{1, sceneSlot, 0};
    EdClassRegistry* registry = helper->classRecord ? helper->classRecord->registry : nullptr;
    ConvexGraph* previous = gMadeNodeOwner;
    // Handed to CreateObject and put back afterwards, as for edges. A graph left here would take
    // in nodes that a stream reads for another graph.
    gMadeNodeOwner = owner;
    void* made = EdClass_CreateObject(registry, helper, &parameters, int32_t(sizeof parameters), 0, flags, 0,
                                      &parameters);
    gMadeNodeOwner = previous;
    // Nodes pass through void* as ConvexNode pointers, so they need no step through AStarItem as
    // edges do.
    return static_cast<ConvexNode*>(made);
}

// ---- class definitions ---------------------------------------------------------

void ConvexGraph_DefineClass(EdClassRegistry* registry)
{
    ConvexGraphHelper* helper = ConvexGraphHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "ConvexGraph", helper, 0, "ai_graph", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // This object is used only to measure member offsets and is gone when the function returns.
    const ConvexGraph probe;
    EdClass_AddProperty(record, new EdRefConvexGraph(registry, "Int", "NodeCount", kGraphNodeCount, 4, 0x10000000));
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", EdMemberOffset(probe, probe.ledFile), 1, 0x11000100));
    EdClass_AddProperty(record, new EdRefConvexGraph(registry, "Vec4", "Position", kGraphPosition, 16, 0x10000008));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "UniqueID", EdMemberOffset(probe, probe.uniqueId), 4, 0));
    // The "Nodes" list is added only if ConvexNode is already in the registry. If the graph class
    // is defined first, it stays without that list and no error is given.
    if (EdClassRecord* node = EdClassRegistry_FindClass(registry, "ConvexNode"))
        EdClassRegistry_AddChildClass(record, node, "Nodes", 0);
}

void ConvexNode_DefineClass(EdClassRegistry* registry)
{
    ConvexNodeHelper* helper = ConvexNodeHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "ConvexNode", helper, 0, "ai_graph", nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const ConvexNode probe;
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefConvexNode(registry, type, name, key, size, flags));
    };
    // Must stand before "Vertices": writing the count allocates the array and sets the length that
    // GetCount reports for it.
    keyed("Short", "Vertices Count", kNodeVertexCount, 2, 0);
    // The size is 0 because the length differs from node to node; GetCount supplies the number of
    // elements.
    keyed("Vec3", "Vertices", kNodeVertices, 0, ED_REF_ARRAY);
    keyed("Vec4", "Position", kNodePosition, 16, 0x10000008);
    keyed("Short", "Index", kNodeIndex, 2, 0);
    keyed("Int", "Edge Count", kNodeEdgeCount, 4, 0x10000000);
    // The first "Zones" is for display only; the second is saved.
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Zones", EdMemberOffset(probe, probe.zones), 4, 0x10000000));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Zones", EdMemberOffset(probe, probe.zones), 4, 0x20000000));
    // Saved: edges name their destination by it.
    keyed("Short", "Save Index", kNodeSaveIndex, 2, 0x20000000);
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x1));
    keyed("String", "Name", kNodeName, 32, 0x10000002);
    keyed("String", "NodeGroupName", kNodeGroupName, 253, 0);
    // Each edge class gets its own child list, named after the class. Classes that are not
    // registered yet are left out, so they have to be defined before ConvexNode.
    for (const char* child : {"ConvexEdge", "ConvexLink", "ConvexDynamicLink"})
        if (EdClassRecord* edges = EdClassRegistry_FindClass(registry, child))
            EdClassRegistry_AddChildClass(record, edges, child, 0);
}

namespace {

void AddEdgeProperties(EdClassRegistry* registry, EdClassRecord* record)
{
    const ConvexEdge probe;
    // A plain EdRef applies its offset to the pointer it is given, and for edges that is the
    // AStarItem pointer. An offset measured from the ConvexEdge would be wrong wherever the two
    // addresses differ.
    const AStarItem& base = probe; // offsets from the searchable item part
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefConvexEdge(registry, type, name, key, size, flags));
    };
    keyed("Vec3", "Min", kEdgeMin, 12, 0);
    keyed("Vec3", "Max", kEdgeMax, 12, 0);
    keyed("Float", "Cost", kEdgeCost, 4, 0);
    // The save index is the place in the area's list and can be written. The node ID below is the
    // destination's index, and SetValue has no case for it.
    keyed("Short", "Destination Save Index", kEdgeDestinationSaveIndex, 2, 0);
    keyed("Int", "Destination Node ID", kEdgeDestinationNodeId, 4, 0x10000000);
    // The edge-flag word; the packed cost, kind and wall word is not the editor's.
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Flags", EdMemberOffset(base, probe.required), 4, 0));
    // The two extents show the same flag bits as "Min Wall" and "Max Wall" below, with the meaning
    // turned round.
    keyed("Float", "Min Extent", kEdgeMinExtent, 4, 0x10000000);
    keyed("Float", "Max Extent", kEdgeMaxExtent, 4, 0x10000000);
    // The side flags are saved through these two.
    keyed("Char", "Min Wall", kEdgeMinWallKey, 1, 0);
    keyed("Char", "Max Wall", kEdgeMaxWallKey, 1, 0);
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Attributes", EdMemberOffset(base, probe.attributes), 4, 0x1));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Data", EdMemberOffset(base, probe.data), 4, 0));
}

} // namespace

void ConvexEdge_DefineClass(EdClassRegistry* registry)
{
    ConvexEdgeKindHelper* helper = ConvexEdgeHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "ConvexEdge", helper, 0, "ai_graph", nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    AddEdgeProperties(registry, record);
}

void ConvexLink_DefineClass(EdClassRegistry* registry)
{
    ConvexEdgeKindHelper* helper = ConvexLinkHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "ConvexLink", helper, 0, "ai_graph", nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const ConvexLink probe;
    const AStarItem& base = probe; // offsets from the searchable item part
    // The edge properties are taken in as one part at offset 0, since the same object pointer
    // serves the link and its edge part. This needs ConvexEdge to be registered first, or the link
    // would lack cost, destination and walls.
    if (EdClassRegistry_FindClassIndex(registry, "ConvexEdge") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "ConvexEdge", "Convex Edge", 0, 0, 0));
    auto keyed = [&](const char* name, uint32_t key) {
        EdClass_AddProperty(record, new EdRefConvexLink(registry, "Vec4", name, key, 16, 0));
    };
    // The positions go through keys and not plain offsets, because writing either end must also
    // update min or max.
    keyed("Root Position", kLinkKeyRootPosition);
    keyed("Dest Position", kLinkKeyDestPosition);
    keyed("Position", kLinkKeyPosition);
    // Nothing else has to change along with the radii and heights, so plain offsets are enough.
    EdClass_AddProperty(record, new EdRef(registry, "Float", "Root Radius", EdMemberOffset(base, probe.rootRadius), 4, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Float", "Dest Radius", EdMemberOffset(base, probe.destRadius), 4, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Float", "Root Height", EdMemberOffset(base, probe.rootHeight), 4, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Float", "Dest Height", EdMemberOffset(base, probe.destHeight), 4, 0));
}

void ConvexDynamicLink_DefineClass(EdClassRegistry* registry)
{
    ConvexEdgeKindHelper* helper = ConvexDynamicLinkHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "ConvexDynamicLink", helper, 0, "ai_graph", nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const ConvexDynamicLink probe;
    const AStarItem& base = probe; // offsets from the searchable item part
    // The ConvexLink part brings the edge part with it, so only the fields that a dynamic link
    // adds are listed below. ConvexLink must be registered before this runs.
    if (EdClassRegistry_FindClassIndex(registry, "ConvexLink") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "ConvexLink", "Convex Link", 0, 0, 0));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Vec4", "From Position(Dyanmic)", EdMemberOffset(base, probe.fromPosition), 16, 0));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Vec4", "To Position(Dyanmic)", EdMemberOffset(base, probe.toPosition), 16, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Vec4", "Offset", EdMemberOffset(base, probe.offset), 16, 0));
    // Keyed because the value is made from two bits of the flag word. A plain offset would show
    // and overwrite the whole word.
    EdClass_AddProperty(record,
                        new EdRefConvexDynamicLink(registry, "Int", "Root Is Dynamic", kDynamicRootIsDynamic, 4, 0));
}
