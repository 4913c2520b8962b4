#pragma once

// The editor classes of the convex navigation graph: graphs, nodes, edges,
// links and dynamic links, with their keyed property references and the
// helpers that count, walk, create and destroy them.

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include <cstdint>

enum ConvexGraphKey : uint32_t {
    kGraphNodeCount = 0x80000001,
    kGraphPosition = 0x80000003,
};

enum ConvexNodeKey : uint32_t {
    kNodePosition = 0x80000002,
    kNodeEdgeCount = 0x80000003,
    kNodeIndex = 0x80000004,
    kNodeSaveIndex = 0x80000006,
    kNodeVertices = 0x80000007,
    kNodeVertexCount = 0x80000008,
    kNodeName = 0x80000009,
    kNodeGroupName = 0x8000000a,
};

enum ConvexEdgeKey : uint32_t {
    kEdgeMin = 0x80000001,
    kEdgeMax = 0x80000002,
    kEdgeCost = 0x80000003,
    kEdgeDestinationNodeId = 0x80000004,
    kEdgeDestinationSaveIndex = 0x80000005,
    kEdgeMinExtent = 0x80000006,
    kEdgeMaxExtent = 0x80000007,
    kEdgeMinWallKey = 0x80000008,
    kEdgeMaxWallKey = 0x80000009,
};

enum ConvexLinkKey : uint32_t {
    kLinkKeyPosition = 0x80000003,
    kLinkKeyRootPosition = 0x80000004,
    kLinkKeyDestPosition = 0x80000005,
};

enum ConvexDynamicLinkKey : uint32_t {
    kDynamicRootIsDynamic = 0x80000001,
};

// The position of a node in its area's node list from the head, -1 when it
// has no area or the list does not hold it.
int16_t ConvexNode_SaveIndex(const ConvexNode* node);

class EdRefConvexGraph : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void*, int32_t, const void*, int32_t) override { return 0; }
};

class EdRefConvexNode : public EdRef {
public:
    using EdRef::EdRef;
    // "Vertices": the count "Vertices Count" last read or wrote.
    int32_t GetCount() const override;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
    int32_t GetElement(void* object, int32_t typeId, int32_t index, void* destination) const override;
    int32_t SetElement(void* object, int32_t typeId, int32_t index, const void* source) override;
};

class EdRefConvexEdge : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefConvexLink : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefConvexDynamicLink : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class ConvexGraphHelper : public EdClassInterface {
public:
    // Every graph of every scene slot's AI data.
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks the graph from its slot's graph list (when listed) and deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // Deletes every graph of the slot's AI data whose node list is empty.
    static void DropEmptyGraphs(int32_t sceneSlot);
};

class ConvexNodeHelper : public EdClassInterface {
public:
    // The node count of the graph given.
    int32_t CountObjects(void* argument) override;
    // The nodes of the given graph, or of every graph without one.
    void* NextObject(void* current, void* argument) override;
    // A node in the graph being read (nothing without one).
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // The node's graph (the owner of its child list).
    void* GetParentObject(void* object) override;
};

// The helper of one edge kind: counts and walks the edges of that kind in a
// node's edge list.
class ConvexEdgeKindHelper : public EdClassInterface {
public:
    explicit ConvexEdgeKindHelper(uint32_t kind) : kind_(kind) {}
    int32_t CountObjects(void* argument) override;
    // With a node, its edges of the kind; without, those of every node.
    void* NextObject(void* current, void* argument) override;
    // An edge of the kind for the node being read (nothing without one).
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks the edge from its node's list and deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    void* GetParentObject(void* object) override;

private:
    uint32_t kind_;
};

ConvexGraphHelper* ConvexGraphHelper_Get();
ConvexNodeHelper* ConvexNodeHelper_Get();
ConvexEdgeKindHelper* ConvexEdgeHelper_Get();
ConvexEdgeKindHelper* ConvexLinkHelper_Get();
ConvexEdgeKindHelper* ConvexDynamicLinkHelper_Get();
// The helper of edge kind 0, 1 or 2 (null for any other).
ConvexEdgeKindHelper* ConvexEdge_HelperOfKind(uint32_t kind);
// An edge of the kind made in the owner's edge list through the kind's
// helper (`EdClass_CreateObject` with the flags and the creation parameters
// {1, scene slot, 0}); null when it cannot be made.
ConvexEdge* ConvexEdge_CreateThroughHelper(uint32_t kind, ConvexNode* owner, int32_t sceneSlot, uint32_t flags);
// A node made in the graph's node list through the node helper, in the same
// way; null when it cannot be made.
ConvexNode* ConvexNode_CreateThroughHelper(ConvexGraph* owner, int32_t sceneSlot, uint32_t flags);
