/*
 * Copies a placed object together with its scene node, its running animation and the objects
 * attached below it. Each level first lists the attached children, then makes the new node and the
 * copy, names and links them, and finally repeats this for every listed child with the new node as
 * parent. Children are reached only through scene nodes, so an object without one is copied alone.
 * Names take their number from one counter shared by all copies.
 */
#include "gameapi/scene/PlaceableInstance.h"

#include "gameapi/charsys/Animation.h"
#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/scene/SceneNodeAttach.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kNameBytes = 129; // 128 characters
// At this depth children are no longer collected, which ends the recursion even if the nodes form
// a loop.
constexpr int kMaxDepth = 64;

// Raised once per named copy and not reset here, so copies of the same source get different names,
// such as Door_INST0 and then Door_INST1.
int32_t gInstanceCounter = 0;

// The placeable part of an object: the embedded placeable holding the
// scene-slot member; null for classes without one.
Placeable* PlaceableOf(const EdClassRecord* record, void* object)
{
    if (!record || !object)
        return nullptr;
    EdFoundMember member{};
    if (!EdClass_FindFlaggedMember(record, &member, object, ED_REF_SCENE_SLOT, 1) || !member.object)
        return nullptr;
    return static_cast<Placeable*>(member.object);
}

void SetObjectName(const EdClassRecord* record, void* object, const char* text)
{
    EdFoundMember member{};
    if (EdClass_FindFlaggedMember(record, &member, object, ED_REF_NAME, 1) && member.object && member.property)
        member.property->SetValue(member.object, ED_TYPE_STRING, text, static_cast<int32_t>(std::strlen(text) + 1));
}

// A node made for a copy that did not come about goes with its notice.
void DestroyNode(SceneNode* node, const EdCreationContext* context)
{
    // Converted to Placeable first, because the helper receives objects as the address of that
    // part.
    void* object = static_cast<Placeable*>(node);
    if (gGameFramework) {
        EdCreationContext record = context ? *context : EdCreationContext{};
        gGameFramework->DestroyObject(SceneNodeHelper_Get(), object, &record, 0, 0, 0);
    } else {
        SceneNodeHelper_Get()->DestroyObject(object, 0, 0, 0);
    }
}

// The copy plays what the source plays, at the same frame.
void CopyAnimation(EdClassRegistry* registry, Placeable* source, void* from, void* copy,
                   const EdCreationContext* context)
{
    AnimationManager* manager = AnimationManager_ForSceneSlot(source->GetSceneSlot());
    if (!manager)
        return;
    AnimationInstance* playing = nullptr;
    // Stops at the first instance bound to the source object; any further ones are not copied.
    for (AnimationInstance* i = manager->instances.First(); i && !playing; i = CSListHeader<AnimationInstance>::Next(i))
        if (i->binding.object == from)
            playing = i;
    if (!playing)
        return;
    auto* instance = static_cast<AnimationInstance*>(
        EdClass_CreateObject(registry, AnimationInstanceHelper_Get(), playing, 4, 0, 0, 0, context));
    // The helper may return the instance it was given. Going on would bind the source's own
    // animation to the copy.
    if (!instance || instance == playing)
        return;
    // The binding and the frame state must be in place before the update below, which runs with a
    // time step of zero and so applies the pose without moving on.
    instance->binding.object = copy;
    instance->currentFrame = playing->currentFrame;
    instance->startFrame = playing->startFrame;
    instance->forward = playing->forward;
    instance->playing = playing->playing;
    instance->changed = 1;
    AnimationInstance_Update(instance, 0.0f);
}

// Returns the copy, or null when the source is incomplete, its class has no helper, or no new
// object came about. Failures further down do not change the result.
void* CreateInstance(const EdFoundObject* root, const EdFoundObject* source, const EdCreationContext* context,
                     uint32_t owner, SceneNode* parent, const void* templateParameters, int depth)
{
    if (!source || !source->classRecord || !source->object || !source->classRecord->helper)
        return nullptr;
    EdClassRecord* record = source->classRecord;
    EdClassRegistry* registry = record->registry;
    Placeable* original = PlaceableOf(record, source->object);
    SceneNode* sourceNode = original ? SceneNode::FromClassObject(original->GetSceneNode()) : nullptr;

    // The attached children as they are before anything is made: the new
    // nodes may land among them.
    std::vector<EdFoundObject> children;
    if (sourceNode && (record->classFlags & kClassHierarchical) && depth < kMaxDepth)
        for (SceneNode* child = sourceNode->firstChild; child; child = child->nextSibling)
            if (child->IsBound())
                children.push_back(EdFoundObject{child->target.classRecord, child->target.object, 0});

    SceneNode* node = nullptr;
    // A source without a scene node gets a copy without one, and then no children are copied
    // either.
    if (sourceNode) {
        SceneNodeHelper* nodes = SceneNodeHelper_Get();
        void* made = EdClass_CreateObject(nodes->classRecord ? nodes->classRecord->registry : registry, nodes,
                                          nullptr, 0, 0, 8, 0, context);
        node = made ? static_cast<SceneNode*>(static_cast<Placeable*>(made)) : nullptr;
    }

    // Template parameters replace the source as the input for the new object. They apply to the
    // top object only: children are called with null here and are cloned from their own sources.
    void* copy = templateParameters
                     ? EdClass_CreateObject(registry, record->helper, templateParameters, 0, 0, 0, 0, context)
                     : EdClass_CreateObject(registry, record->helper, source->object, 0, 0, 4, 0, context);
    // A class that cannot clone may hand back what it was given.
    if (copy == source->object)
        copy = nullptr;
    Placeable* placed = PlaceableOf(record, copy);
    // A copy without a placeable part is still returned, but it gets no name, owner or node and
    // uses up no number.
    if (!copy || !placed) {
        if (node)
            DestroyNode(node, context);
        return copy;
    }
    placed->spareWord2 = owner;

    char sourceName[kNameBytes] = {};
    EdClass_GetObjectName(record, source->object, sourceName, sizeof sourceName);
    // The longest result fits: 128 characters of source name, 5 for "_INST", up to 10 digits and
    // the terminator make 144 of the 145 bytes.
    char name[kNameBytes + 16];
    std::snprintf(name, sizeof name, "%s_INST%d", sourceName, static_cast<int>(gInstanceCounter++));
    SetObjectName(record, copy, name);

    if (node) {
        node->SetObjectName(name);
        // The node is pointed at the new object but takes over the key of the source node's
        // target.
        const SceneNodeTarget target{record, copy, sourceNode->target.key};
        SceneNode_UpdateName(node, &target);
        if (parent) {
            if (parent != node)
                SceneNode_MoveUnder(node, parent);
            // Copied after the move, so the source's local matrix is what remains. A child
            // therefore sits relative to its new parent as the original does to the old one. The
            // top copy has no parent when made through Placeable_Instance and skips this.
            std::memcpy(node->local, sourceNode->local, sizeof node->local);
        }
    }

    CopyAnimation(registry, original, source->object, copy, context);

    // Uses the list taken at the start, not the live child chain, which may by now contain nodes
    // made during this call. A child that fails is skipped and the rest still follow.
    if (node)
        for (const EdFoundObject& attached : children)
            CreateInstance(root, &attached, context, owner, node, nullptr, depth + 1);
    return copy;
}

} // namespace

void* Placeable_CreateInstance(const EdFoundObject* root, const EdFoundObject* source,
                               const EdCreationContext* context, uint32_t owner, SceneNode* parent,
                               const void* templateParameters)
{
    return CreateInstance(root, source, context, owner, parent, templateParameters, 0);
}

// The source serves as its own root, and the copy's node is not placed under any parent.
void* Placeable_Instance(const EdFoundObject* source, const EdCreationContext* context, uint32_t owner,
                         const void* templateParameters)
{
    return Placeable_CreateInstance(source, source, context, owner, nullptr, templateParameters);
}
