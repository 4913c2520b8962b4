/*
 * Builds the level's lighting as an editor stream in memory: a lamp, a fill light and then
 * whatever objects the caller passes. The class registry object first saves the shared helpers'
 * state, defines the classes in a registry of its own and puts the helpers back when destroyed.
 * The stream functions all end in StreamWith, which needs that registry and its light class alive
 * until the objects are written. Failures come back as false, with the output string left as it
 * was.
 */
#include "sample/SampleLighting.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/lights/RTLLights.h"
#include "gameapi/scene/WanderSpline.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstring>
#include <vector>

namespace sample {
namespace {

// A light that keeps one colour: both flicker colours the same.
RTLRecord SteadyLight(uint8_t type, const float position[3], float inner, float outer, float colour)
{
    // Zeroed first, so that fields not set below hold zero instead of stack garbage.
    RTLRecord r{};
    r.type = type;
    std::memcpy(r.position, position, sizeof r.position);
    // Identity axes with the position in the last row: the place is stored here and in r.position,
    // and the two must agree.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    std::memcpy(r.matrix, matrix, sizeof matrix);
    r.direction[2] = 1.0f;
    for (int i = 0; i < 3; ++i)
        r.hiCol[i] = r.loCol[i] = colour;
    r.inner = inner;
    r.outer = outer;
    // These times are not zero, but a change between the high and low colour cannot show, as both
    // are equal.
    r.highTime = r.highRand = r.lowTime = r.lowRand = 0.1f;
    r.multiplier = 1.0f;
    r.chainPrev = r.chainNext = kRTLChainNone;
    r.spotCosine = 0.5f;
    return r;
}

// Empties a class's property list; a null record is allowed and does nothing.
void DeleteProperties(EdClassRecord* record)
{
    for (EdRef* ref = record ? record->firstProperty : nullptr; ref;) {
        // Read before the delete, since ref's own link is gone after it.
        EdRef* next = ref->next;
        delete ref;
        ref = next;
    }
    if (record) {
        // Head, tail and count are cleared together, so that nothing later walks into the deleted
        // properties.
        record->firstProperty = record->lastProperty = nullptr;
        record->propertyCount = 0;
    }
}

} // namespace

SampleLightClasses::SampleLightClasses(bool ai)
{
    // Without a light helper the registry is not even set up. When ok_ stays false, nothing is
    // saved, Light() stays null and the destructor has nothing to put back.
    ok_ = RTLHelper_Get() && EdClassRegistry_Init(&registry_, 16, 32, 5, 16, 4);
    if (!ok_)
        return;
    // Defining a class points its helper at this registry: each is put back after.
    std::vector<EdClassInterface*> helpers = {RTLHelper_Get()};
    if (ai)
        helpers.insert(helpers.end(), {ConvexEdgeHelper_Get(), ConvexLinkHelper_Get(), ConvexNodeHelper_Get(),
                                       ConvexGraphHelper_Get(), AIConvexCreatureHelper_Get(), AISplinePointHelper_Get(),
                                       AISplineHelper_Get()});
    // Must come before the first definition below, or the values saved would already be those of
    // this registry.
    for (EdClassInterface* h : helpers)
        saved_.push_back({h, h->classRecord, h->placeableNumber});
    EdClassRegistry_AddBuiltinTypes(&registry_);
    Placeable_DefineClass(&registry_);
    RTLLight_DefineClass(&registry_);
    // Can only be found once the light class is defined above; StreamWith refuses to write if it
    // is null.
    light_ = EdClassRegistry_FindClass(&registry_, "Light");
    if (ai) {
        ConvexEdge_DefineClass(&registry_);
        ConvexLink_DefineClass(&registry_);
        ConvexNode_DefineClass(&registry_);
        ConvexGraph_DefineClass(&registry_);
        CreatureAI_DefineClass(&registry_);
        AISplinePoint_DefineClass(&registry_);
        Wander_DefineClass(&registry_);
    }
}

bool SampleLightClasses::Define(EdClassInterface* helper, void (*define)(EdClassRegistry*))
{
    if (!ok_ || !helper || !define)
        return false;
    // Saved before define runs, for the same reason as in the constructor.
    saved_.push_back({helper, helper->classRecord, helper->placeableNumber});
    define(&registry_);
    return true;
}

SampleLightClasses::~SampleLightClasses()
{
    if (!ok_)
        return;
    // The properties go first, while the registry's class table that leads to them still exists.
    for (int32_t c = 0; c < registry_.classCount; ++c)
        DeleteProperties(&registry_.classes[c]);
    EdClassRegistry_Free(&registry_);
    // From here no saved helper points at a record of the registry just freed.
    for (const SavedHelper& s : saved_) {
        s.helper->classRecord = s.record;
        s.helper->placeableNumber = s.placeableNumber;
    }
}

bool SampleLighting_Stream(std::string* out)
{
    // Lives until the stream is written; its destructor then puts the helpers back, on failure
    // too.
    SampleLightClasses classes;
    return SampleLighting_StreamWith(&classes, {}, out);
}

namespace {
bool StreamWith(SampleLightClasses* classes, const std::vector<EdFoundObject>& objects, const float* above,
                std::string* out);
} // namespace

bool SampleLighting_StreamWith(SampleLightClasses* classes, const std::vector<EdFoundObject>& objects, std::string* out)
{
    // A white point light high above the floor's middle whose inner range
    // holds the whole floor and the camera.
    const float above[3] = {0.0f, 8.0f, 0.0f};
    return StreamWith(classes, objects, above, out);
}

bool SampleLighting_StreamWithLampAt(const float* lamp, std::string* out)
{
    SampleLightClasses classes;
    // A null lamp gives false before StreamWith can read a position through it.
    return lamp && StreamWith(&classes, {}, lamp, out);
}

namespace {
// The lamp at the point given and a soft fill over the level, then the objects.
bool StreamWith(SampleLightClasses* classes, const std::vector<EdFoundObject>& objects, const float* above,
                std::string* out)
{
    if (!out || !classes || !classes->Light())
        return false;
    const float middle[3] = {0.0f, 0.0f, 0.0f};
    RTLRecord lamp = SteadyLight(2, above, 40.0f, 60.0f, 0.9f);
    RTLRecord fill = SteadyLight(1, middle, 40.0f, 60.0f, 0.3f);
    // The list below holds pointers to these local containers, so the writing has to finish before
    // this function returns.
    RTL_CONTAINER lampObject(0, &lamp);
    RTL_CONTAINER fillObject(0, &fill);
    ClassObjectList list;
    for (RTL_CONTAINER* object : {&lampObject, &fillObject}) {
        const EdFoundObject item{classes->Light(), static_cast<Placeable*>(object), 0};
        if (!ClassObjectList_Add(&list, &item))
            return false;
    }
    // Added after the two lights, so the lights come first in the list whatever the caller passes.
    for (const EdFoundObject& item : objects)
        if (!ClassObjectList_Add(&list, &item))
            return false;

    // A fixed 65536 bytes for the whole stream; it is not grown here.
    std::vector<uint8_t> memory(1 << 16);
    const uint32_t handle = RyFileMemOpen(memory.data(), static_cast<uint32_t>(memory.size()), 1);
    if (!handle)
        return false;
    // Stays -1 unless every write succeeds, so a failure still passes through the close below
    // before returning false.
    int64_t size = -1;
    {
        // The inner scope destroys the stream before its file handle is closed.
        EdFileOutputStream stream(handle);
        const uint32_t fileInfo = 0;
        // The count matches the single "Class Editor" chunk written inside "Editors".
        const int32_t editors = 1;
        stream.BeginChunk("FileInfo");
        stream.Write(&fileInfo, 4, 1);
        stream.EndChunk();
        stream.BeginChunk("Editors");
        stream.Write(&editors, 4, 1);
        stream.BeginChunk("Class Editor");
        EdSerialiseContext context;
        context.stream = &stream;
        const EdStreamOwner owner{};
        const bool written = EdObjectStream_Write(classes->Registry(), &list, &owner, &context);
        // The first call closes "Class Editor", the second the "Editors" chunk around it.
        stream.EndChunk();
        stream.EndChunk();
        // Taken after both chunks are closed, so the position is the full length of the stream.
        if (written && !stream.Failed())
            size = RyFileGetPos(handle);
    }
    RyFileClose(handle);
    if (size <= 0)
        return false;
    // Copies only the bytes written, not the rest of the 65536.
    out->assign(reinterpret_cast<const char*>(memory.data()), static_cast<size_t>(size));
    return true;
}
} // namespace

} // namespace sample
