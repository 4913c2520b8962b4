/*
 * Implements the editor's cameras: the object with its engine camera record, the properties that
 * expose the record, and the helper that owns the cameras. Camera_DefineClass registers the class
 * and gives each property a key; reads and writes then go through that key to a float in the
 * record instead of through a byte offset. The helper keeps its cameras in a doubly linked list
 * threaded through the objects, and hands them out as Placeable pointers in void form. Every
 * function that takes such a pointer back must convert it through Placeable first.
 */
#include "gameapi/editor/EdCameraObject.h"

#include "gameapi/editor/EdClassDefinitions.h"

#include <cstring>
#include <new>

namespace {

// Elements 12 to 15 are the translation row, which the position methods read and write.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The void pointer was made from a Placeable pointer, so it must become one again before the
// downcast; a direct cast to the camera type would be wrong if the base did not start at the
// object's own address.
EdCameraObject* AsCamera(void* object) { return static_cast<EdCameraObject*>(static_cast<Placeable*>(object)); }

// The record value of a key; null for keys without one. The clipping
// ratios are the record's view tangents.
float* Field(EdCameraObject& o, uint32_t key)
{
    RYCAMERA& c = o.camera;
    switch (key) {
    case kCameraFov:
        return &c.fov;
    case kCameraAspect:
        return &c.aspect;
    case kCameraNearClip:
        return &c.nearDist;
    case kCameraFarClip:
        return &c.farDist;
    case kCameraViewNearClip:
        return &c.nearOverride;
    case kCameraViewFarClip:
        return &c.farOverride;
    case kCameraClippingRatioX:
        return &c.tangents[0];
    case kCameraClippingRatioY:
        return &c.tangents[1];
    // Two keys share one float, so writing either property changes both: 12 written as Ortho_Width
    // reads back as 12 from Portal_Near_Clip.
    case kCameraPortalNearClip:
    case kCameraOrthoWidth:
        return &c.orthoWidth;
    case kCameraScissoringRatioX:
        return &o.scissoring[0];
    case kCameraScissoringRatioY:
        return &o.scissoring[1];
    default:
        // The mesh and radius keys end here. GetValue handles the radius itself before asking; the
        // mesh has no value, so reading or writing it returns 0.
        return nullptr;
    }
}

// The radius is computed by the object and has no field to write. The clipping ratios do have
// fields, but they may only be read through the properties.
bool ReadOnly(uint32_t key)
{
    return key == kCameraRadius || key == kCameraClippingRatioX || key == kCameraClippingRatioY;
}

} // namespace

// Without a context the camera belongs to no given scene slot and passes -1 on.
EdCameraObject::EdCameraObject(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    // A placeholder until CreateObject stores the helper's placeable number.
    classId = 0xFF;
    std::memcpy(camera.world, kIdentity, sizeof kIdentity);
    camera.fov = 0.75f;
    camera.orthoWidth = 0.0f;
    camera.aspect = 0.0f;
    camera.nearDist = 0.15f;
    camera.farDist = 10000.0f;
}

void EdCameraObject::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, camera.world, sizeof camera.world);
}

void EdCameraObject::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(camera.world, in, sizeof camera.world);
}

void EdCameraObject::GetPosition(float* position)
{
    // Four floats are copied, so the caller's array needs room for four, not three.
    if (position)
        std::memcpy(position, &camera.world[12], 4 * sizeof(float));
}

void EdCameraObject::SetPosition(const float* position)
{
    if (position)
        std::memcpy(&camera.world[12], position, 4 * sizeof(float));
}

EdRefCamera::EdRefCamera(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key,
                         uint32_t flags)
    : EdRef(registry, typeName, name, 0, 4, flags)
{
    // The key is what selects the value. The offset given to the base is a plain 0 and GetDataPtr
    // returns null, so callers have to use GetValue and SetValue.
    extra = key;
}

int32_t EdRefCamera::GetValue(void* object, int32_t, void* destination, int32_t) const
{
    // The type and limit arguments are not consulted: the destination always receives one raw
    // float, and the result is its size, 4, or 0 when there is nothing to read.
    if (!object || !destination)
        return 0;
    EdCameraObject* o = AsCamera(object);
    float value;
    if (extra == kCameraRadius) {
        value = o->GetRadius();
    } else if (const float* field = Field(*o, extra)) {
        value = *field;
    } else {
        return 0;
    }
    std::memcpy(destination, &value, sizeof value);
    return 4;
}

int32_t EdRefCamera::SetValue(void* object, int32_t, const void* source, int32_t)
{
    if (!object || !source || ReadOnly(extra))
        return 0;
    float* field = Field(*AsCamera(object), extra);
    if (!field)
        return 0;
    // The source is taken as a raw float whatever type was named. Success is reported as 1 here,
    // not as a byte count as in GetValue.
    std::memcpy(field, source, sizeof *field);
    return 1;
}

EdCameraHelper::~EdCameraHelper() { Clear(); }

void* EdCameraHelper::NextObject(void* current, void*)
{
    // A null current starts the walk at the first camera. The link is read from the current
    // camera, so it must not be destroyed before its successor has been fetched.
    EdCameraObject* next = current ? AsCamera(current)->next : first;
    return next ? static_cast<Placeable*>(next) : nullptr;
}

void* EdCameraHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    auto* camera = new (std::nothrow) EdCameraObject(context);
    if (!camera)
        return nullptr;
    camera->classId = uint8_t(placeableNumber);
    // Appends at the tail, so the walk follows creation order. In an empty list last is null and
    // the camera becomes first as well; its own next is already null from its initialiser.
    camera->prev = last;
    (last ? last->next : first) = camera;
    last = camera;
    ++count;
    return static_cast<Placeable*>(camera);
}

void EdCameraHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    // The list is searched before anything is freed, so a null pointer or an object of another
    // helper changes nothing. The comparison is made as Placeable pointers because that is the
    // form handed out.
    for (EdCameraObject* o = first; o; o = o->next) {
        if (static_cast<Placeable*>(o) != object)
            continue;
        (o->prev ? o->prev->next : first) = o->next;
        (o->next ? o->next->prev : last) = o->prev;
        --count;
        delete o;
        return;
    }
}

void EdCameraHelper::Clear()
{
    // Each pass removes the head, which the search in DestroyObject finds at once, so the loop
    // ends with first, last and count all reset.
    while (first)
        DestroyObject(static_cast<Placeable*>(first), 0, 0, 0);
}

EdCameraHelper* EdCameraHelper_Get()
{
    // Built on the first call and shared by every registry. Its destructor frees any cameras still
    // listed at program exit.
    static EdCameraHelper helper;
    return &helper;
}

void Camera_DefineClass(EdClassRegistry* registry)
{
    EdCameraHelper* helper = EdCameraHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Camera", helper, 0x28080001, nullptr, "Level Editor.Placeable", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // The inherited Placeable part is added only when that class is already registered, so
    // Placeable has to be defined before Camera.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    struct Row {
        const char* type;
        const char* name;
        uint32_t key;
        uint32_t flags;
    };
    // The key links a row to its value, while the name is what lookups use; the camera tests find
    // properties by these exact strings.
    static const Row kRows[] = {
        {"Ptr", "Mesh", kCameraMesh, 0x10000400},
        {"Float", "Radius", kCameraRadius, 0x20000040},
        {"Float", "FOV", kCameraFov, 0},
        {"Float", "Aspect", kCameraAspect, 0},
        {"Float", "C_Near_Clip", kCameraNearClip, 0},
        {"Float", "C_Far_Clip", kCameraFarClip, 0},
        {"Float", "Near_Clip", kCameraViewNearClip, 0},
        {"Float", "Far_Clip", kCameraViewFarClip, 0},
        {"Float", "Clipping_Ratio_X", kCameraClippingRatioX, 0},
        {"Float", "Clippping_Ration_Y", kCameraClippingRatioY, 0},
        {"Float", "Portal_Near_Clip", kCameraPortalNearClip, 0},
        {"Float", "Scissoring_Ratio_X", kCameraScissoringRatioX, 0},
        {"Float", "SCissoring_Ratio_Y", kCameraScissoringRatioY, 0},
        {"Float", "Ortho_Width", kCameraOrthoWidth, 0},
    };
    for (const Row& row : kRows)
        EdClass_AddProperty(record, new EdRefCamera(registry, row.type, row.name, row.key, row.flags));
}
