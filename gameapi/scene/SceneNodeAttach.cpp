/*
 * Binds a scene node to the object a SceneNodeTarget describes and builds the node's name from
 * that object and its parents. The link has two ends, node->target and the scene node held by the
 * object's embedded placeable. SceneNode_Attach drops the old link, checks the new object, then
 * writes the placeable's end before the node's own. SceneNode_UpdateName attaches first, walks the
 * parents through the class helpers, and then reports the node to the framework's listeners.
 */
#include "gameapi/scene/SceneNodeAttach.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneNodeNames.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kNameBytes = 129; // 128 characters
// Bounds the parent walk, so helpers whose answers form a loop still let it end; with the target
// that makes at most 65 names.
constexpr int kMaxParents = 64;

// The placeable part a class offers for attachment: its embedded placeable
// with the scene-slot member; null when the class does not allow attaching.
Placeable* AttachmentPoint(const EdClassRecord* record, void* object)
{
    if (!record || !object || !(record->classFlags & 1u))
        return nullptr;
    EdFoundMember member{};
    if (!EdClass_FindFlaggedMember(record, &member, object, ED_REF_SCENE_SLOT, 1) || !member.object)
        return nullptr;
    return static_cast<Placeable*>(member.object);
}

LevelContainer* ContainerOfSlot(int32_t slot)
{
    // A slot outside the table gives null, and SceneNode_Attach compares null like any other
    // container.
    return slot >= 0 && slot < kSceneSlotCount ? gLevelEditor.slots[slot].container : nullptr;
}

void Detach(SceneNode* node)
{
    // The object's end is cleared only while it still names this node, so a link that another node
    // holds survives.
    if (node->target.object)
        if (Placeable* point = AttachmentPoint(node->target.classRecord, node->target.object))
            if (point->GetSceneNode() == node)
                point->SetSceneNode(nullptr);
    node->target = SceneNodeTarget{};
}

std::string NameOf(const EdClassRecord* record, void* object)
{
    char name[kNameBytes] = {};
    EdClass_GetObjectName(record, object, name, sizeof name);
    return name;
}

} // namespace

int32_t SceneNode_Attach(SceneNode* node, const SceneNodeTarget* attachment)
{
    if (!node)
        return 0;
    // Copied before Detach resets node->target, because the caller may pass a pointer to that very
    // field.
    const SceneNodeTarget wanted = attachment ? *attachment : SceneNodeTarget{};
    if (node->target.object && node->target.object == wanted.object && node->target.key == wanted.key)
        return 1;
    // The old link goes before the new object is checked, so each refusal below leaves the node
    // unbound.
    Detach(node);
    if (!wanted.classRecord || !wanted.object)
        return 1;
    Placeable* point = AttachmentPoint(wanted.classRecord, wanted.object);
    if (point)
        if (SceneNode* other = SceneNode::FromClassObject(point->GetSceneNode()); other && other != node)
            Detach(other);
    if (wanted.classRecord == SceneNodeHelper_Get()->classRecord || !point)
        return 0;
    const LevelContainer* mine = ContainerOfSlot(node->GetSceneSlot());
    const LevelContainer* theirs = ContainerOfSlot(point->GetSceneSlot());
    if (mine != theirs)
        return 0;
    point->SetSceneNode(node);
    // Reads the pointer back: a placeable that did not keep the node counts as a refusal, and
    // node->target stays empty.
    if (point->GetSceneNode() != node)
        return 0;
    node->target = wanted;
    return 1;
}

int32_t SceneNode_UpdateName(SceneNode* node, const SceneNodeTarget* attachment)
{
    if (!node)
        return 0;
    // An unnamed target is refused before the attach, so the node keeps whatever link it had.
    if (attachment && attachment->object) {
        const std::string name = NameOf(attachment->classRecord, attachment->object);
        if (name.empty() || name == "No_Name")
            return 0;
    }
    if (!SceneNode_Attach(node, attachment))
        return 0;
    if (node->IsBound()) {
        // The target first, then each parent outwards.
        std::vector<std::string> names{NameOf(node->target.classRecord, node->target.object)};
        const EdClassRecord* record = node->target.classRecord;
        void* object = node->target.object;
        // Each step asks the helper of the current class for the parent, then goes on with the
        // class that helper reports.
        for (int depth = 0; depth < kMaxParents && record && record->helper; ++depth) {
            void* parent = record->helper->GetParentObject(object);
            const EdClassRecord* parentClass = record->helper->GetOwnerClass();
            if (!parent || !parentClass)
                break;
            names.push_back(NameOf(parentClass, parent));
            record = parentClass;
            object = parent;
        }
        std::vector<const char*> texts;
        for (const std::string& n : names)
            texts.push_back(n.c_str());
        // Holds 515 characters and the terminator; a longer chain of names is cut there.
        char own[kNameBytes * 4];
        if (SceneNode_BuildName(texts.data(), int32_t(texts.size()), own, sizeof own))
            node->Placeable::SetName(own);
    } else {
        node->Placeable::SetName(nullptr);
    }
    if (gGameFramework) {
        const EdClassRecord* nodeClass = SceneNodeHelper_Get()->classRecord;
        FrameworkEventObjectClassData named;
        named.classNumber = nodeClass && nodeClass->registry ? EdClassRegistry_IndexOf(nodeClass->registry, nodeClass) : -1;
        // Listeners get an untyped pointer, so it has to be the Placeable address that they cast
        // back from.
        named.object = static_cast<Placeable*>(node);
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventObjectNamed, &named);
    }
    return 1;
}
