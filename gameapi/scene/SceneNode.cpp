/*
 * Keeps level objects placed relative to one another through a tree of nodes, each bound to a
 * target object. Binding links node and target both ways; a node's world matrix is read from its
 * target, while its own matrix holds the relation to the parent. Each update walks the tree from
 * the root, moves bound targets after their parents, retries names that have no target yet and
 * destroys nodes that stay unbound. Rename and destroy events keep the tree in step with the
 * objects. Destruction runs through the manager, which unbinds and unlinks a node before deleting
 * it.
 */
#include "gameapi/scene/SceneNode.h"

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kPlacementStep = 0.0333333f;

// Objects travel through the class system as untyped pointers to their placeable part. A node has
// two base classes, so both conversions go through that part; casting straight between the node
// and an untyped pointer would not be guaranteed to give the same address.
SceneNode* AsNode(void* object) { return static_cast<SceneNode*>(static_cast<Placeable*>(object)); }
void* AsObject(SceneNode* node) { return node ? static_cast<Placeable*>(node) : nullptr; }

// Row vectors: out = a x b.
void Multiply(const float* a, const float* b, float* out)
{
    // The result is built in a local array, so the output may be the same matrix as either input.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// The inverse of a rotation and translation: transposed rotation, -t times it.
void RigidInverse(const float* m, float* out)
{
    float r[16];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[4 * i + j] = m[4 * j + i];
        r[4 * i + 3] = 0.0f;
    }
    // Uses the rotation already transposed above. For an unrotated matrix with translation (3, 0,
    // 0) this gives (-3, 0, 0). It holds only for rows of unit length at right angles, which is
    // why world matrices are normalised before they get here.
    for (int j = 0; j < 3; ++j)
        r[12 + j] = -(m[12] * r[j] + m[13] * r[4 + j] + m[14] * r[8 + j]);
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

void ForceFourthColumn(float* m)
{
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

// Prefers the registry that holds the scene-node class itself and falls back to the global one
// while the class has no record or registry.
EdClassRegistry* Registry()
{
    const EdClassRecord* record = SceneNodeHelper_Get()->classRecord;
    return record && record->registry ? record->registry : &gEdClassRegistry;
}

// Gives -1 for a class without a registry, so events can still be sent for it.
int32_t ClassNumber(const EdClassRecord* record)
{
    return record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
}

LevelContainer* LookupContainer(const SceneNode* node)
{
    // A valid scene slot decides alone: its container is returned even when it is null, and the
    // home container is used only for a slot number outside the table.
    const int32_t slot = const_cast<SceneNode*>(node)->GetSceneSlot();
    if (slot >= 0 && slot < kSceneSlotCount)
        return gLevelEditor.slots[slot].container;
    return node->home;
}

// A class answers to its own name or to an alias of it, without regard to case.
bool ClassAnswers(EdClassRegistry* registry, const EdClassRecord* record, const char* name)
{
    if (!record->name)
        return false;
    if (RyStrICmp(record->name, name) == 0)
        return true;
    const char* resolved = EdClassRegistry_ResolveAlias(registry, name);
    return resolved && RyStrICmp(record->name, resolved) == 0;
}

// The object of the class with that name among the container's objects.
void* FindInClass(LevelContainer* container, EdClassRecord* record, const char* name)
{
    if (!container || !record->helper)
        return nullptr;
    EdClassManager* manager = LevelContainer_GetManager(container, record->helper->managedSlot);
    if (!manager)
        return nullptr;
    char buffer[256];
    // Walks the class's objects in the manager's order, so among objects of the same name the
    // first one wins. Objects whose name cannot be read are skipped.
    for (void* o = manager->NextObject(record, nullptr); o; o = manager->NextObject(record, o))
        if (EdClass_GetObjectName(record, o, buffer, sizeof buffer) && RyStrICmp(buffer, name) == 0)
            return o;
    return nullptr;
}

void Unlink(SceneNode* node)
{
    // A node without a parent is in no child list, so unlinking it a second time does nothing.
    SceneNode* parent = node->parent;
    if (!parent)
        return;
    (node->prevSibling ? node->prevSibling->nextSibling : parent->firstChild) = node->nextSibling;
    (node->nextSibling ? node->nextSibling->prevSibling : parent->lastChild) = node->prevSibling;
    node->nextSibling = node->prevSibling = nullptr;
    node->parent = nullptr;
    --parent->childCount;
}

// Overwrites the node's links without looking at them, so the node must already be out of its
// former list.
void Append(SceneNode* parent, SceneNode* node)
{
    node->parent = parent;
    node->prevSibling = parent->lastChild;
    node->nextSibling = nullptr;
    (parent->lastChild ? parent->lastChild->nextSibling : parent->firstChild) = node;
    parent->lastChild = node;
    ++parent->childCount;
}

// Sends the destroy event and destroys the object through its class's helper.
void DestroyThroughHelper(EdClassRecord* record, void* object, int32_t sceneSlot)
{
    if (!record || !record->helper || !object)
        return;
    // The event goes out before the helper runs, while listeners can still read the object. The
    // editor's destroying mark is raised only around the helper's call.
    FrameworkContextRecord context{1, sceneSlot, 0};
    if (gGameFramework)
        gGameFramework->SendDestroyEvent(object, ClassNumber(record), 0, 0, 0, &context);
    gLevelEditor.destroying = 1;
    record->helper->DestroyObject(object, 0, 0, 0);
    gLevelEditor.destroying = 0;
}

} // namespace

// ---- the node

SceneNode::SceneNode(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    EdClassObject::name = nullptr;
    spareByte = 0xFF;
    std::memcpy(local, kIdentity, sizeof local);
}

// Frees just the target's name. Links to the parent, siblings and target must be undone
// beforehand, as the manager's Destroy does.
SceneNode::~SceneNode()
{
    ShortString_Free(&(this->EdClassObject::name));
}

// Hands out the matrix relative to the parent, not a position in the level; that comes from the
// target.
void SceneNode::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, local, sizeof local);
}

void SceneNode::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(local, in, sizeof local);
}

const char* SceneNode::ObjectName() const
{
    return EdClassObject::name ? ShortString_Text(EdClassObject::name) : "";
}

void SceneNode::SetObjectName(const char* text)
{
    // The old name goes before the new one is made, so the text must not point into the current
    // name. Changing the name leaves an existing binding as it is.
    ShortString_Free(&(this->EdClassObject::name));
    if (text)
        EdClassObject::name = ShortString_Create(text);
}

SceneNode* SceneNode_FindById(SceneNodeManager* manager, const void* id, SceneNode* start)
{
    // The id must not be null: an unbound node has a null target object and would match it.
    for (SceneNode* node = start; node; node = node->nextSibling) {
        if (node->target.object == id)
            return node;
        if (SceneNode* found = SceneNode_FindById(manager, id, node->firstChild))
            return found;
    }
    return nullptr;
}

void SceneNode_WorldMatrix(const SceneNode* node, float* out)
{
    if (!node || !node->IsBound()) {
        std::memcpy(out, kIdentity, sizeof kIdentity);
        return;
    }
    node->TargetPlaceable()->GetMatrix(out);
    // Removes the target's scale, since the rigid inverse is only right for unit rows: a row (0,
    // 2, 0) becomes (0, 1, 0). A zero row is left alone to avoid dividing by zero.
    for (int row = 0; row < 3; ++row) {
        float* r = out + 4 * row;
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (length > 0.0f)
            for (int k = 0; k < 3; ++k)
                r[k] /= length;
    }
    ForceFourthColumn(out);
}

void SceneNode_UpdateLocal(SceneNode* node)
{
    if (!node || !node->parent)
        return;
    // Example without rotation: a parent at x = 10 and a target at x = 13 store x = -3. The matrix
    // thus leads from the node to its parent, and placement inverts it again.
    float p[16], n[16], inverse[16];
    SceneNode_WorldMatrix(node->parent, p);
    SceneNode_WorldMatrix(node, n);
    RigidInverse(n, inverse);
    Multiply(p, inverse, node->local);
    ForceFourthColumn(node->local);
}

// The local matrix is not recomputed, so at the next placement the target takes up the same offset
// from its new parent. The new parent must lie outside the node's own subtree, or the tree would
// become a loop.
void SceneNode_MoveUnder(SceneNode* node, SceneNode* parent)
{
    if (!node || !parent)
        return;
    Unlink(node);
    Append(parent, node);
}

bool SceneNode_Bind(SceneNode* node, EdClassRecord* classRecord, void* object)
{
    // A node may not be its own target, as placing it would then depend on itself.
    if (!node || !classRecord || !object || object == AsObject(node))
        return false;
    // The target has to be set before the local matrix is computed, because the node's world
    // matrix is read from it.
    node->target = SceneNodeTarget{classRecord, object, 0};
    node->TargetPlaceable()->SetSceneNode(node);
    if (node->mode == 1)
        SceneNode_UpdateLocal(node);
    return true;
}

void SceneNode_Unbind(SceneNode* node)
{
    if (!node)
        return;
    // The target may have been bound to another node since; its link back is cleared only while it
    // still names this one.
    if (node->target.object && node->TargetPlaceable()->GetSceneNode() == node)
        node->TargetPlaceable()->SetSceneNode(nullptr);
    node->target = SceneNodeTarget{};
}

bool SceneNode_Resolve(SceneNode* node)
{
    if (!node)
        return false;
    char text[256];
    // Works on a copy because the split below writes a terminator into the text; names longer than
    // 255 characters are cut.
    std::snprintf(text, sizeof text, "%s", node->ObjectName());
    LevelContainer* container = LookupContainer(node);
    if (char* hash = std::strchr(text, '#')) {
        *hash = '\0';
        // "Door#Door_3" looks for the object "Door_3" in classes that answer to "Door". Only the
        // first # splits, so later ones belong to the object's name.
        const char* objectName = hash + 1;
        EdClassRegistry* registry = Registry();
        for (int32_t i = 0; i < registry->classCount; ++i) {
            EdClassRecord* record = &registry->classes[i];
            if (!(record->classFlags & ED_CLASS_LIST_A) || !record->helper || !ClassAnswers(registry, record, text))
                continue;
            // A class that answers to the name but has no such object does not end the search, as
            // another class may answer to the same name or alias.
            void* object = FindInClass(container, record, objectName);
            if (object && SceneNode_Bind(node, record, object))
                return true;
        }
        return false;
    }
    if (!text[0] || std::strcmp(text, "No_Name") == 0) {
        node->target = SceneNodeTarget{};
        return false;
    }
    // A hit that is itself a scene node is passed back in as the point to continue from, until
    // another kind of object or nothing is found.
    EdFoundObject found{};
    EdContainer_FindNamedObject(&found, container, text, nullptr);
    // A node never places itself or another node.
    while (found.object && found.classRecord == SceneNodeHelper_Get()->classRecord)
        EdContainer_FindNamedObject(&found, container, text, &found);
    return found.object && SceneNode_Bind(node, found.classRecord, found.object);
}

void SceneNode_ResolveTree(SceneNodeManager* manager, SceneNode* first)
{
    for (SceneNode* node = first; node; node = node->nextSibling) {
        // Nodes already bound are not looked up again, but their children are still visited.
        if (!node->IsBound())
            SceneNode_Resolve(node);
        SceneNode_ResolveTree(manager, node->firstChild);
    }
}

void SceneNodeManager_PlaceTree(SceneNodeManager* manager, SceneNode* first)
{
    SceneNode* next = nullptr;
    for (SceneNode* node = first; node; node = next) {
        // Read first, because the node may be deleted before the loop moves on.
        next = node->nextSibling;
        // Children of the root are not moved, since the root has no target to follow; they are the
        // fixed points for the nodes below them.
        if (node->parent && node->parent != manager->root && node->IsBound() && node->parent->IsBound()) {
            float parentWorld[16], inverse[16], world[16];
            SceneNode_WorldMatrix(node->parent, parentWorld);
            // Undoes the stored relation: with x = -3 stored and the parent now at x = 20, the
            // inverse gives 3 and the target goes to x = 23. The parent was handled earlier in
            // this pass, so its new position is already in effect.
            RigidInverse(node->local, inverse);
            Multiply(inverse, parentWorld, world);
            ForceFourthColumn(world);
            Placeable* target = node->TargetPlaceable();
            target->SetVisible(node->parent->TargetPlaceable()->IsVisible());
            target->SetMatrixEx(world, kPlacementStep, 0.0f);
        }
        if (!node->IsBound() && node != manager->root) {
            // The first unbound node with a name has its later siblings, and the subtrees of bound
            // ones, resolved along with it. A node bound here is itself placed from the next pass
            // on, as its placement step has already gone by.
            if (node->ObjectName()[0])
                for (SceneNode* n = node; n; n = n->nextSibling) {
                    if (!n->IsBound())
                        SceneNode_Resolve(n);
                    else if (n->firstChild)
                        SceneNode_ResolveTree(manager, n->firstChild);
                }
            // A node made without a name cannot be resolved, so it must be bound by hand before
            // the next pass or it is destroyed here with all its descendants.
            if (!node->IsBound()) {
                SceneNode* doomed = node;
                SceneNodeManager_DestroyNode(manager, &doomed, 1, 1);
                continue;
            }
        }
        SceneNodeManager_PlaceTree(manager, node->firstChild);
    }
}

void SceneNodeManager_DestroyNode(SceneNodeManager* manager, SceneNode** reference, int destroy, int recurse)
{
    if (!manager || !reference || !*reference)
        return;
    SceneNode* node = *reference;
    // Each destroyed child unlinks itself, so the first child changes every time round and the
    // loop ends when the list is empty.
    if (recurse)
        while (SceneNode* child = node->firstChild)
            SceneNodeManager_DestroyNode(manager, &child, 1, 1);
    // With recurse but not destroy, the node loses its descendants and stays, and the caller's
    // reference is kept.
    if (!destroy)
        return;
    // The slot is read now because the node no longer exists after the call to the manager.
    FrameworkContextRecord context{1, node->GetSceneSlot(), 0};
    bool inTable = false;
    // Only a container found in an occupied scene slot gets the destroy event and the destroying
    // mark; nodes of other containers go without either.
    for (int32_t slot = 0; slot < kSceneSlotCount && !inTable; ++slot)
        inTable = gLevelEditor.slots[slot].state != kSceneSlotFree && gLevelEditor.slots[slot].container &&
                  gLevelEditor.slots[slot].container == manager->container;
    if (inTable && gGameFramework)
        gGameFramework->SendDestroyEvent(AsObject(node), ClassNumber(SceneNodeHelper_Get()->classRecord), 0, 0, 0,
                                         &context);
    gLevelEditor.destroying = inTable ? 1 : gLevelEditor.destroying;
    manager->Destroy(node);
    if (inTable)
        gLevelEditor.destroying = 0;
    *reference = nullptr;
}

void SceneNode_DestroyTarget(void*, SceneNodeTarget* target)
{
    if (!target || !target->classRecord || !target->object)
        return;
    // Keeps a copy because the caller's record is cleared before the object is destroyed.
    const SceneNodeTarget doomed = *target;
    *target = SceneNodeTarget{};
    auto* object = static_cast<Placeable*>(doomed.object);
    if (doomed.classRecord->classFlags & 0x80000u)
        if (SceneNode* node = SceneNode::FromClassObject(object->GetSceneNode()))
            for (SceneNode* child = node->firstChild; child; child = child->nextSibling) {
                // The child's target is copied and unbound before it is destroyed, so the child
                // does not keep a pointer to a dead object. The child node itself is not deleted
                // here.
                SceneNodeTarget childTarget = child->target;
                SceneNode_Unbind(child);
                SceneNode_DestroyTarget(childTarget.object, &childTarget);
            }
    if (SceneNode* node = SceneNode::FromClassObject(object->GetSceneNode()))
        if (node->target.object == doomed.object)
            SceneNode_Unbind(node);
    DestroyThroughHelper(doomed.classRecord, doomed.object, object->GetSceneSlot());
}

// ---- the manager

SceneNodeManager::SceneNodeManager(LevelContainer* owner) : container(owner)
{
    thingFlags = 6;
    thingFlags = 1;
    const EdCreationContext context{1, -1, 0};
    // Slot -1 names no level, so anything looked up for the root uses its home container. The
    // allocation can fail, which is why the other methods test the root for null.
    root = new (std::nothrow) SceneNode(&context);
    if (root) {
        root->home = owner;
        root->SetMatrix(kIdentity);
    }
}

SceneNodeManager::~SceneNodeManager()
{
    if (!root)
        return;
    // Children go through the normal destroy path while the root still exists, since each one
    // unlinks itself from it.
    while (SceneNode* child = root->firstChild)
        SceneNodeManager_DestroyNode(this, &child, 1, 1);
    delete root;
}

EdClassRecord* SceneNodeManager::GetClass(int32_t index)
{
    return index == 0 ? SceneNodeHelper_Get()->classRecord : nullptr;
}

void* SceneNodeManager::NextObject(EdClassRecord*, void* current)
{
    // Enumerates only direct children of the root, matching the object count; deeper nodes are
    // reached through their parents.
    if (!root)
        return nullptr;
    if (!current)
        return AsObject(root->firstChild);
    return AsObject(AsNode(current)->nextSibling);
}

SceneNode* SceneNodeManager::CreateNode(const char* objectName, SceneNode* parent, const EdCreationContext* context)
{
    auto* node = new (std::nothrow) SceneNode(context);
    if (!node)
        return nullptr;
    node->home = container;
    if (objectName) {
        node->SetObjectName(objectName);
        // A failed lookup still returns the node: the target may be created later, and the next
        // placement pass tries again. Named nodes keep mode 0 and an identity local matrix, so by
        // default their target is placed exactly on the parent's.
        SceneNode_Resolve(node);
    } else {
        node->mode = 1;
    }
    SceneNode* under = parent ? parent : root;
    if (under)
        Append(under, node);
    return node;
}

void* SceneNodeManager::CreateObject(const void* parameters, int32_t parameterSize, uint32_t, uint32_t,
                                     const EdCreationContext* context)
{
    // One byte more than the longest name and zeroed, so the text ends properly even if the block
    // has no terminator. A size of 100 is limited to 64; "Door" in a 10-byte block copies 4
    // characters.
    char name[65] = {};
    const char* objectName = nullptr;
    if (parameters && parameterSize > 0) {
        const size_t limit = size_t(parameterSize < 64 ? parameterSize : 64);
        const char* text = static_cast<const char*>(parameters);
        std::memcpy(name, text, strnlen(text, limit));
        objectName = name;
    }
    return AsObject(CreateNode(objectName, nullptr, context));
}

void SceneNodeManager::Destroy(SceneNode* node)
{
    if (!node)
        return;
    // Unbinding and unlinking come first, so neither the target nor the siblings can lead to the
    // node while its children are destroyed.
    SceneNode_Unbind(node);
    Unlink(node);
    // Children are destroyed even if the caller did not ask for recursion, so no node is left
    // pointing at a deleted parent.
    while (SceneNode* child = node->firstChild)
        SceneNodeManager_DestroyNode(this, &child, 1, 1);
    SceneNode_Unbind(node);
    if (node == root)
        root = nullptr;
    delete node;
}

void SceneNodeManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (object)
        Destroy(AsNode(object));
}

void SceneNodeManager::Update(ThingProcessData*, const int32_t*, int32_t)
{
    // The pass starts at the root itself, which is neither placed nor dropped, and so reaches the
    // whole tree.
    if (root)
        SceneNodeManager_PlaceTree(this, root);
}

int32_t SceneNodeManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    if (!event || !root)
        return 0;
    if (type == kEventObjectNamed) {
        void* object = static_cast<FrameworkEventObjectClassData*>(event)->object;
        SceneNode* node = object ? SceneNode_FindById(this, object, root->firstChild) : nullptr;
        if (!node)
            return 0;
        char name[129] = {};
        EdClass_GetObjectName(node->target.classRecord, object, name, sizeof name);
        // The plain new name replaces whatever was stored, so a node set up as "Door#Door_3"
        // carries no class part after a rename.
        node->SetObjectName(name);
        char own[160];
        // The node's own name follows its target's: "Door_3" gives "SceneNode.Door_3". The longest
        // result, 10 + 128 characters and a terminator, fits the buffer.
        std::snprintf(own, sizeof own, "SceneNode.%s", name);
        node->Placeable::SetName(own);
        if (gGameFramework) {
            FrameworkEventObjectClassData named;
            // The node has been renamed too, so listeners are told. This manager gets no further
            // with that event unless another node has this one as its target.
            named.classNumber = ClassNumber(SceneNodeHelper_Get()->classRecord);
            named.object = AsObject(node);
            FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventObjectNamed, &named);
        }
        return 0;
    }
    if (type == kEventObjectDestroying) {
        auto* destroyed = static_cast<FrameworkEventDestroyData*>(event);
        // The event carries a class number, which is turned back into a record to check the flags
        // before the object is treated as a placeable.
        const EdClassRecord* record = EdClassRegistry_GetClass(Registry(), destroyed->classNumber);
        if (!record || !(record->classFlags & (0x80000u | 0x1u)) || !destroyed->object)
            return 0;
        auto* object = static_cast<Placeable*>(destroyed->object);
        SceneNode* node = SceneNode::FromClassObject(object->GetSceneNode());
        if (!node)
            return 0;
        // Destroying an object takes its children's targets with it. Unbound children have no
        // target to destroy, but their nodes still go below.
        for (SceneNode* child = node->firstChild; child; child = child->nextSibling) {
            if (!child->IsBound())
                continue;
            const SceneNodeTarget target = child->target;
            // The target goes: forget it before its node is destroyed.
            SceneNode_Unbind(child);
            DestroyThroughHelper(target.classRecord, target.object, static_cast<Placeable*>(target.object)->GetSceneSlot());
        }
        // The object itself is about to go as well.
        if (node->target.object == destroyed->object)
            SceneNode_Unbind(node);
        // Removes the child nodes but keeps the node itself, now unbound. The next placement pass
        // looks for its name again and drops it if nothing is found.
        SceneNodeManager_DestroyNode(this, &node, 0, 1);
        return 0;
    }
    return 0;
}

SceneNodeHelper* SceneNodeHelper_Get()
{
    // One helper serves the whole process and is built on the first call, so the class record and
    // parameter block are shared by all managers.
    static SceneNodeHelper helper;
    return &helper;
}

void* SceneNodeHelper::GetParentObject(void* object)
{
    if (!object)
        return nullptr;
    SceneNode* node = static_cast<SceneNode*>(static_cast<Placeable*>(object));
    // Only a manager's root node has no parent.
    SceneNode* parent = node->parent;
    // A direct child of the root gives null, while a node one level deeper gives its parent.
    return parent && parent->parent ? static_cast<Placeable*>(parent) : nullptr;
}

int32_t SceneNodeHelper::WriteAppData(void* object)
{
    // Clearing the whole block and copying at most 63 characters keeps it terminated and free of
    // an earlier node's name. The next call overwrites it, so the contents must be used or copied
    // before then.
    std::memset(parameters, 0, sizeof parameters);
    if (object) {
        const char* name = static_cast<SceneNode*>(static_cast<Placeable*>(object))->ObjectName();
        std::memcpy(parameters, name, strnlen(name, sizeof parameters - 1));
    }
    return kParameterBytes;
}

EdClassManager* SceneNodeManager_Create(LevelContainer* container)
{
    // Returns null when the manager cannot be allocated.
    return new (std::nothrow) SceneNodeManager(container);
}
