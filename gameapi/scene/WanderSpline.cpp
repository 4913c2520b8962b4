#include "gameapi/scene/WanderSpline.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

namespace {

AISpline* gCreationOwner = nullptr;

AISpline* AsSpline(void* object)
{
    return object ? static_cast<AISpline*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

bool Holds(const AIManager* data, const AISpline* spline)
{
    for (AISpline* s = data ? data->splines.First() : nullptr; s; s = CSListHeader<AISpline>::Next(s))
        if (s == spline)
            return true;
    return false;
}

// The spline a new point belongs to: the one given, else the one a level
// stream is reading, when it is a live wander spline.
AISpline* PointOwner()
{
    if (gCreationOwner)
        return gCreationOwner;
    AISpline* spline = AsSpline(EdObjectStream_CurrentOwner());
    if (!spline)
        return nullptr;
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot)
        if (Holds(AI_GetSlotData(slot), spline))
            return spline;
    return nullptr;
}

char* Copy(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "AISpline"));
    if (out)
        std::memcpy(out, text, n);
    return out;
}

} // namespace

AISpline::AISpline(int32_t slot) : name(Copy("wander")), sceneSlot(slot) {}

AISpline::~AISpline()
{
    while (AISplinePoint* p = points.First()) {
        points.Unlink(p);
        delete p;
    }
    RyMemFree(0, name);
}

AISpline* AISpline_FromObject(void* object) { return AsSpline(object); }

AISplineHelper* AISplineHelper_Get()
{
    static AISplineHelper helper;
    return &helper;
}

void* AISplineHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    if (!context)
        return nullptr;
    AIManager* data = AI_GetSlotData(context->sceneSlot);
    if (!data)
        return nullptr;
    AISpline* spline = new (std::nothrow) AISpline(context->sceneSlot);
    if (!spline)
        return nullptr;
    spline->data = data;
    spline->SetSceneIndex(context->sceneSlot);
    data->splines.Append(spline);
    return static_cast<PlaceableBase*>(spline);
}

void AISplineHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    AISpline* spline = AsSpline(object);
    if (!spline)
        return;
    if (Holds(spline->data, spline))
        spline->data->splines.Unlink(spline);
    if (gCreationOwner == spline)
        gCreationOwner = nullptr;
    delete spline;
}

AISplinePointHelper* AISplinePointHelper_Get()
{
    static AISplinePointHelper helper;
    return &helper;
}

void AISplinePoint_SetCreationOwner(AISpline* owner) { gCreationOwner = owner; }

void* AISplinePointHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    AISpline* owner = PointOwner();
    if (!owner)
        return nullptr;
    auto* point = new (std::nothrow) AISplinePoint;
    if (!point)
        return nullptr;
    point->owner = owner;
    owner->points.Append(point);
    return point;
}

void AISplinePointHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto* point = static_cast<AISplinePoint*>(object);
    if (!point)
        return;
    if (AISpline* owner = point->owner)
        for (AISplinePoint* p = owner->points.First(); p; p = CSListHeader<AISplinePoint>::Next(p))
            if (p == point) {
                owner->points.Unlink(point);
                break;
            }
    delete point;
}

void* AISplinePointHelper::GetParentObject(void* object)
{
    AISpline* owner = object ? static_cast<AISplinePoint*>(object)->owner : nullptr;
    return owner ? static_cast<PlaceableBase*>(owner) : nullptr;
}

EdClassRecord* AISplinePointHelper::GetOwnerClass() { return AISplineHelper_Get()->classRecord; }

void AISplinePoint_DefineClass(EdClassRegistry* registry)
{
    AISplinePointHelper* helper = AISplinePointHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "AISplinePoint", helper, 0, nullptr, nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AISplinePoint probe;
    EdClass_AddProperty(record, new EdRef(registry, "Vec3", "Pos", EdMemberOffset(probe, probe.position), 12, 0x8));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Float", "Radius", EdMemberOffset(probe, probe.radius), 4, 0x40));
}

void Wander_DefineClass(EdClassRegistry* registry)
{
    AISplineHelper* helper = AISplineHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Wander", helper, 0, nullptr, "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AISpline probe(-1);
    // Offsets from the placeable part, the object pointer the helpers hand out.
    const PlaceableBase& base = probe;
    auto field = [&](const auto& member) { return EdMemberOffset(base, member); };
    EdClass_AddProperty(record, new EdStringRef(registry, "Name", field(probe.name), 0x2));
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", field(probe.sceneSlot), 1, 0x100));
    if (EdClassRecord* points = EdClassRegistry_FindClass(registry, "AISplinePoint"))
        EdClassRegistry_AddChildClass(record, points, "Points", 0);
}
