/*
 * Registers the "Placeable" editor class and carries its property values to and from live objects.
 * Name and matrix have special location codes instead of member offsets, and EdRefPlaceable turns
 * these into calls on the object, so overrides in derived classes take effect. The remaining
 * properties are plain references to member offsets. The factory makes stub objects for this
 * class.
 */
#include "gameapi/scene/PlaceableClass.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/scene/SceneNode.h"
#include "gameapi/framework/ShortString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The pointer must address the placeable part itself, not the start of a larger object that embeds
// one. Nothing here can check that.
Placeable* AsPlaceable(void* object)
{
    return static_cast<Placeable*>(static_cast<PlaceableBase*>(object));
}

// Compares the squared length, which needs no root. A row containing a NaN also fails the
// comparison and counts as having no length.
bool RowHasLength(const float* row)
{
    return row[0] * row[0] + row[1] * row[1] + row[2] * row[2] > 0.0f;
}

// Objects of a class without a loaded definition are plain placeables.
class PlaceableStubFactory : public EdObjectFactory {
public:
    // Without a creation context the slot is -1. The stub is converted to Placeable before it
    // becomes a void pointer, the form in which the property code expects it. Null is returned
    // when memory runs out.
    void* CreateObject(void* argument) override
    {
        const auto* context = static_cast<const EdCreationContext*>(argument);
        return static_cast<Placeable*>(new (std::nothrow) PlaceableStub(context ? context->sceneSlot : -1));
    }
};

} // namespace

// A location with the top bit set, such as 0x80000004 for the name, is a code and not an offset.
// Returning null keeps it from being added to the object's address.
void* EdRefPlaceable::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefPlaceable::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    Placeable* p = AsPlaceable(object);
    switch (memberOffset) {
    case kPlaceableName:
        // The object's own answer: a scene object names its special.
        return CopyText(p->GetName(), destination, limit);
    // The limit is not consulted here; the destination must have room for all 16 floats, 64 bytes.
    case kPlaceableMatrix:
        p->GetMatrix(static_cast<float*>(destination));
        return 64;
    case kPlaceableAttributes:
        std::memcpy(destination, &p->spareWord, sizeof p->spareWord);
        return 4;
    case kPlaceableSceneSlot: {
        const int16_t slot = int16_t(p->GetSceneSlot());
        std::memcpy(destination, &slot, sizeof slot);
        return 2;
    }
    case kPlaceableRadius: {
        const float radius = p->GetRadius();
        std::memcpy(destination, &radius, sizeof radius);
        return 4;
    }
    default:
        return 0;
    }
}

int32_t EdRefPlaceable::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    Placeable* p = AsPlaceable(object);
    switch (memberOffset) {
    case kPlaceableName: {
        const char* text = static_cast<const char*>(source);
        // An empty text is passed on as null, which removes the name, and GetName then answers
        // "No_Name".
        p->SetName(text[0] ? text : nullptr);
        return 1;
    }
    case kPlaceableMatrix: {
        float m[16];
        // Works on a local copy, so replacing a bad matrix leaves the caller's data alone.
        std::memcpy(m, source, sizeof m);
        // One bad row replaces the whole matrix, position included. Rows 1 0 0, 0 0 0 and 0 0 1
        // with position 5 6 7 end up as the identity at 0 0 0.
        if (!RowHasLength(m) || !RowHasLength(m + 4) || !RowHasLength(m + 8)) {
            static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(m, kIdentity, sizeof m);
        }
        // The two extra words are floats 16 and 17, so the source must have at least 18 x 4 = 72
        // bytes. A shorter value of this kind is set as a plain matrix.
        if (typeId == 3 && limit >= int32_t(18 * sizeof(float))) {
            float words[2];
            std::memcpy(words, static_cast<const float*>(source) + 16, sizeof words);
            p->SetMatrixTimed(m, words[0], words[1]);
        } else {
            p->SetMatrix(m);
        }
        // A node placing the object keeps it where it was put.
        if (SceneNode* node = SceneNode::FromClassObject(p->GetSceneNode())) {
            // This runs after the matrix is set, since the node works from the new placement. It
            // applies only to a node with a parent, in a valid slot that has a container.
            const int32_t slot = node->GetSceneSlot();
            if (slot >= 0 && slot < kSceneSlotCount && gLevelEditor.slots[slot].container && node->parent)
                SceneNode_UpdateLocal(node);
        }
        return 1;
    }
    case kPlaceableAttributes:
        std::memcpy(&p->spareWord, source, sizeof p->spareWord);
        return 1;
    case kPlaceableSceneSlot: {
        int16_t slot;
        std::memcpy(&slot, source, sizeof slot);
        p->SetSceneSlot(slot);
        return 1;
    }
    default:
        return 0;
    }
}

void Placeable_DefineClass(EdClassRegistry* registry)
{
    // The record keeps the factory's address, so the factory has to outlive this call.
    static PlaceableStubFactory factory;
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Placeable", nullptr, 0, nullptr, "Level Editor.Placeable", 1.0f);
    if (!record)
        return;
    record->factory = &factory;
    // Needed only to measure member offsets; no property refers to this object afterwards.
    const PlaceableStub probe;
    // The platform is an enum without named choices.
    static const EdWidgetEntry kNoChoices[] = {{nullptr, 0, 0}};
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Attributes", EdMemberOffset(probe, probe.spareWord), 4, 0x1,
                                          EdWidgetStub_Int()));
    EdClass_AddProperty(record, new EdRefPlaceable(registry, "String", "Name", kPlaceableName, 253, 0x2));
    // This property is the one-byte scene slot, accessed directly at its member offset and not
    // through the slot's location code.
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", EdMemberOffset(probe, probe.sceneSlot), 1,
                                          0x11000100, EdWidgetStub_Char()));
    EdClass_AddProperty(record, new EdRef(registry, "Char", "Platform", EdMemberOffset(probe, probe.spareByte), 1,
                                          0x200, EdWidgetStub_CharEnum(kNoChoices)));
    EdClass_AddProperty(record, new EdRefPlaceable(registry, "VuMtx", "Mtx", kPlaceableMatrix, 64, 0x38,
                                                   EdWidgetStub_Matrix()));
}
