/*
 * Creates, counts, walks and destroys wander splines and their points for the editor, and
 * registers the Wander class with its properties. Splines live in the list of a scene slot's AI
 * data, and points in the list of their spline. Spline pointers cross the helper interface as void
 * pointers to the PlaceableBase part, and AsSpline turns them back. A new point finds its spline
 * through the creation owner or the stream being read. AISplinePoint has to be registered before
 * Wander_DefineClass runs to become its child class.
 */
#include "gameapi/scene/WanderSpline.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Borrowed, not owned. It stays in force for each new point until replaced, cleared, or its spline
// is destroyed through the helper.
AISpline* gCreationOwner = nullptr;

// AISpline has two bases, so the void pointer must first become the PlaceableBase it was made
// from. Nothing checks the type: the result may be used only once the object is known to be a
// wander spline.
AISpline* AsSpline(void* object)
{
    return object ? static_cast<AISpline*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

// Compares addresses without reading the spline, so it can be asked about a pointer of uncertain
// kind. Null data holds nothing.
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
    // The stream's owner may be an object of another class, so the pointer is only compared until
    // some slot's list is found to contain it.
    AISpline* spline = AsSpline(EdObjectStream_CurrentOwner());
    if (!spline)
        return nullptr;
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot)
        if (Holds(AI_GetSlotData(slot), spline))
            return spline;
    return nullptr;
}

// Every scene slot's AI data once, in slot order (slots of one container share theirs).
std::vector<AIManager*> SlotData()
{
    std::vector<AIManager*> out;
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot)
        if (AIManager* data = AI_GetSlotData(slot); data && std::find(out.begin(), out.end(), data) == out.end())
            out.push_back(data);
    return out;
}

// The size includes the terminator, 7 bytes for "wander". A failed allocation gives null, which
// GetName reports as an empty string. The copy comes from RyMemAlloc and so must be released with
// RyMemFree.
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

// Each point is unlinked before it is deleted, so First gives the next one. The spline's own place
// in the AI data's list is not touched here; DestroyObject takes it out beforehand.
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
    // Remembered so that DestroyObject unlinks from the same list the spline is appended to.
    spline->data = data;
    spline->SetSceneIndex(context->sceneSlot);
    data->splines.Append(spline);
    return static_cast<PlaceableBase*>(spline);
}

int32_t AISplineHelper::CountObjects(void* argument)
{
    // The argument is an AIManager here, while the point helper takes a spline.
    if (argument)
        return int32_t(static_cast<AIManager*>(argument)->splines.count);
    int32_t n = 0;
    for (AIManager* data : SlotData())
        n += int32_t(data->splines.count);
    return n;
}

// Searches from the start on each call and returns the entry after the current one, crossing into
// the next AI data when a list ends. With lists A, B and C, B is followed by C and C by null. A
// current spline that is no longer listed also gives null, so fetch the next before destroying
// one.
void* AISplineHelper::NextObject(void* current, void*)
{
    const AISpline* after = AsSpline(current);
    bool found = after == nullptr;
    for (AIManager* data : SlotData())
        for (AISpline* s = data->splines.First(); s; s = CSListHeader<AISpline>::Next(s)) {
            if (found)
                return static_cast<PlaceableBase*>(s);
            found = s == after;
        }
    return nullptr;
}

void AISplineHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    AISpline* spline = AsSpline(object);
    if (!spline)
        return;
    if (Holds(spline->data, spline))
        spline->data->splines.Unlink(spline);
    // Otherwise the next point would be appended to a deleted spline.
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

int32_t AISplinePointHelper::CountObjects(void* argument)
{
    const AISpline* spline = AsSpline(argument);
    return spline ? int32_t(spline->points.count) : 0;
}

void* AISplinePointHelper::NextObject(void* current, void* argument)
{
    bool found = current == nullptr;
    // The found flag is shared between walks: when the current point is the last of its spline,
    // the next spline's first point is returned. Empty splines are passed over.
    auto walk = [&](AISpline* spline) -> AISplinePoint* {
        for (AISplinePoint* p = spline->points.First(); p; p = CSListHeader<AISplinePoint>::Next(p)) {
            if (found)
                return p;
            found = p == current;
        }
        return nullptr;
    };
    if (AISpline* spline = AsSpline(argument))
        return walk(spline);
    for (AIManager* data : SlotData())
        for (AISpline* s = data->splines.First(); s; s = CSListHeader<AISpline>::Next(s))
            if (AISplinePoint* p = walk(s))
                return p;
    return nullptr;
}

// The parameters are ignored; a new point starts with its default values at the end of the owner's
// list.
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
                // The walk must stop here, as the point's links no longer belong to the list.
                break;
            }
    delete point;
}

// Returns the PlaceableBase pointer, the same form the spline helper hands out.
void* AISplinePointHelper::GetParentObject(void* object)
{
    AISpline* owner = object ? static_cast<AISplinePoint*>(object)->owner : nullptr;
    return owner ? static_cast<PlaceableBase*>(owner) : nullptr;
}

EdClassRecord* AISplinePointHelper::GetOwnerClass() { return AISplineHelper_Get()->classRecord; }

void Wander_DefineClass(EdClassRegistry* registry)
{
    AISplineHelper* helper = AISplineHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Wander", helper, 0, nullptr, "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // A real object to measure member offsets on. It joins no list and is gone when the function
    // returns.
    const AISpline probe(-1);
    // Offsets from the placeable part, the object pointer the helpers hand out.
    const PlaceableBase& base = probe;
    auto field = [&](const auto& member) { return EdMemberOffset(base, member); };
    EdClass_AddProperty(record, new EdStringRef(registry, "Name", field(probe.name), 0x2));
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", field(probe.sceneSlot), 1, 0x100));
    if (EdClassRecord* points = EdClassRegistry_FindClass(registry, "AISplinePoint"))
        EdClassRegistry_AddChildClass(record, points, "Points", 0);
}
