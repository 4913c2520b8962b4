// The "SceneObject" editor class: the placeable base, the special handle,
// visibility, collision, radius and the placeable values read through the
// placeable reference.
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/scene/PlaceableClass.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

namespace {

// The void pointer must hold a Placeable address. Going through Placeable lets the second cast
// apply the base class's offset, which a direct cast from void to SceneObject would skip.
SceneObject* AsSceneObject(void* object)
{
    return static_cast<SceneObject*>(static_cast<Placeable*>(object));
}

} // namespace

// Answers the number of bytes for the handle, the radius and the animation flag, and WriteInt's
// own result for the two integers. A null pointer or a member without a case answers 0 and writes
// nothing.
int32_t EdRefSceneObject::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    SceneObject* o = AsSceneObject(object);
    switch (memberOffset) {
    case kSceneObjectSpecial:
        // A limit of 0 or less means no limit. A positive limit smaller than the handle is
        // refused, so half a handle is never written.
        if (limit > 0 && limit < int32_t(sizeof(RyHSpecial)))
            return 0;
        std::memcpy(destination, &o->drawn.special, sizeof(RyHSpecial));
        return int32_t(sizeof(RyHSpecial));
    case kSceneObjectVisibleKey:
        return WriteInt(ED_TYPE_INT, destination, RySpecialIsVisible(&o->drawn.special));
    case kSceneObjectCollision:
        return WriteInt(ED_TYPE_INT, destination, o->GetCollision());
    case kSceneObjectRadius: {
        const float radius = o->GetRadius();
        std::memcpy(destination, &radius, sizeof radius);
        return 4;
    }
    case kSceneObjectHasAnimation: {
        // An object without an instance record counts as not animated, and so does one whose
        // locator has player index 0xFFFF. The answer is a single byte, matching the "Char" type
        // the property is defined with.
        const auto* locator = o->instance ? static_cast<const RyAnimLocator*>(o->instance->link) : nullptr;
        *static_cast<uint8_t*>(destination) = locator && locator->playerIndex != 0xFFFF ? 1 : 0;
        return 1;
    }
    default:
        return 0;
    }
}

// Visibility and collision are the two members that can be written here; the rest answer 0.
// Success answers 1, not a byte count.
int32_t EdRefSceneObject::SetValue(void* object, int32_t, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    SceneObject* o = AsSceneObject(object);
    int32_t value = 0;
    switch (memberOffset) {
    case kSceneObjectVisibleKey:
        std::memcpy(&value, source, sizeof value);
        RySpecialSetVisible(&o->drawn.special, value, 0);
        return 1;
    case kSceneObjectCollision:
        std::memcpy(&value, source, sizeof value);
        o->SetCollision(value);
        return 1;
    default:
        return 0;
    }
}

void SceneObject_DefineClass(EdClassRegistry* registry)
{
    SceneObjectHelper* helper = SceneObjectHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "SceneObject", helper, 0, nullptr, "Level Editor.Placeable", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
    // Placeable has to be defined in the registry before this class. Otherwise the base reference
    // is left out and the remaining properties are still added.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    EdClass_AddProperty(record, new EdRefSceneObject(registry, "Ptr", "Mesh", kSceneObjectMesh, 0, 0x10000400));
    EdClass_AddProperty(record, new EdRefSceneObject(registry, "RyHSpecial", "Object", kSceneObjectSpecial, 0, 0));
    EdClass_AddProperty(record, new EdRefSceneObject(registry, "Int", "Visible", kSceneObjectVisibleKey, 0, 0));
    EdClass_AddProperty(record, new EdRefSceneObject(registry, "Int", "Collision", kSceneObjectCollision, 0, 0));
    EdClass_AddProperty(record,
                        new EdRefSceneObject(registry, "Float", "Radius", kSceneObjectRadius, 0, 0x20000040));
    // These four go through EdRefPlaceable because their offsets are Placeable members, which the
    // switches above do not handle.
    EdClass_AddProperty(record,
                        new EdRefPlaceable(registry, "Int", "Attributes", kPlaceableAttributes, 0, ED_REF_NOT_SAVED));
    EdClass_AddProperty(record,
                        new EdRefPlaceable(registry, "Short", "LEDFile", kPlaceableSceneSlot, 0, ED_REF_NOT_SAVED));
    EdClass_AddProperty(record,
                        new EdRefPlaceable(registry, "String", "Name", kPlaceableName, 253, ED_REF_NOT_SAVED));
    EdClass_AddProperty(record,
                        new EdRefPlaceable(registry, "VuMtx", "Pos", kPlaceableMatrix, 64, ED_REF_NOT_SAVED));
    EdClass_AddProperty(
        record, new EdRefSceneObject(registry, "Char", "Has Animation", kSceneObjectHasAnimation, 0, 0x10800000));
}
