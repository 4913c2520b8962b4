#pragma once

// Scene nodes: level objects that place another level object (the target,
// found by name) in a hierarchy under a parent, keeping a local matrix
// relative to the parent. Each level container's manager owns a root node
// and every node below it and places the targets once per frame.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>

class LevelContainer;

struct SceneNodeTarget {
    EdClassRecord* classRecord = nullptr;
    void* object = nullptr; // a placeable of the class
    uint32_t key = 0;
};

// The placeable part carries the node's own name; the class-object part the
// name of the target it looks for (the target's scene-node word points at it).
class SceneNode : public Placeable, public EdClassObject {
public:
    explicit SceneNode(const EdCreationContext* context);
    ~SceneNode() override;

    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;

    static SceneNode* FromClassObject(EdClassObject* object)
    {
        return object ? static_cast<SceneNode*>(object) : nullptr;
    }
    const char* ObjectName() const;
    void SetObjectName(const char* text);
    Placeable* TargetPlaceable() const { return static_cast<Placeable*>(target.object); }
    bool IsBound() const { return target.classRecord && target.object; }

    float local[16];
    SceneNode* parent = nullptr;
    // The child list, and this node's link in its parent's.
    SceneNode* firstChild = nullptr;
    SceneNode* lastChild = nullptr;
    int32_t childCount = 0;
    SceneNode* nextSibling = nullptr;
    SceneNode* prevSibling = nullptr;
    SceneNodeTarget target;
    uint8_t mode = 0; // 1: binding keeps the target in place and recomputes the local matrix
    // The container of the manager that made the node: where a plain object
    // name is looked up when the node's scene slot names no level.
    LevelContainer* home = nullptr;
};

class SceneNodeManager : public EdClassManager {
public:
    explicit SceneNodeManager(LevelContainer* container);
    ~SceneNodeManager() override;
    const char* GetName() const override { return "SceneNodeManager"; }
    // Renames (0x8008) and destructions (0x8003) of targets; answers 0.
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    // The per-frame placement pass from the root.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    // A node under the root; the parameters are the "SceneNode Params" block
    // (the object name, 64 characters at most).
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // Children of the root.
    int32_t CountObjects(EdClassRecord*) override { return root ? root->childCount : 0; }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    // A node looking for the named object (null: mode 1, no target) under the
    // parent (the root for null).
    SceneNode* CreateNode(const char* objectName, SceneNode* parent, const EdCreationContext* context);
    // Unbinds, destroys the children and deletes the node.
    void Destroy(SceneNode* node);

    LevelContainer* container = nullptr;
    SceneNode* root = nullptr;
};

// The node whose target is the object id: the start node itself, else depth
// first through its subtree, then each later sibling with its subtree.
SceneNode* SceneNode_FindById(SceneNodeManager* manager, const void* id, SceneNode* start);

// The world matrix of a node: its target's matrix with the rotation rows
// normalised, the identity without a target.
void SceneNode_WorldMatrix(const SceneNode* node, float* out);
// Binds the node to the target its object name names ("Class#Object" or an
// object of the node's level container); true when bound.
bool SceneNode_Resolve(SceneNode* node);
// Moves the node to the end of the parent's children, out of its old parent's.
void SceneNode_MoveUnder(SceneNode* node, SceneNode* parent);
// Binds a node to a found target; mode 1 recomputes the local matrix.
bool SceneNode_Bind(SceneNode* node, EdClassRecord* classRecord, void* object);
void SceneNode_Unbind(SceneNode* node);
// Resolves every unbound node of the sibling chain and, depth first, of
// their descendants.
void SceneNode_ResolveTree(SceneNodeManager* manager, SceneNode* first);
// local = world(parent) x inverse(world(node)), for a node with a parent.
void SceneNode_UpdateLocal(SceneNode* node);
// Places every target of the sibling chain under its parent and drops the
// nodes whose target cannot be found.
void SceneNodeManager_PlaceTree(SceneNodeManager* manager, SceneNode* first);
// Destroys a node (its descendants first with recurse) and clears the reference.
void SceneNodeManager_DestroyNode(SceneNodeManager* manager, SceneNode** node, int destroy, int recurse);

// Destroys a target object (and, for a managed class, its node's children's
// targets first) through its class's helper, with the destroy event.
void SceneNode_DestroyTarget(void* object, SceneNodeTarget* target);

// The property reference of "ObjectName": the node's heap short string.
class SceneNodeEdStringRef : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class SceneNodeHelper : public EdPlaceableHelper {
public:
    static constexpr int32_t kParameterBytes = 64;
    SceneNodeHelper() : EdPlaceableHelper(kManagerSceneNode) {}
    // The node's parent; null under a root: a manager's root node (of any
    // container) is no level object.
    void* GetParentObject(void* object) override;
    // Copies the node's object name (empty without one) into the helper's
    // parameter block and returns its size.
    int32_t WriteAppData(void* object);

    char parameters[kParameterBytes] = {};
};
SceneNodeHelper* SceneNodeHelper_Get();
