/*
 * Builds a single FrameworkGlobals object in static storage while the program's statics are
 * initialised, and hands out pointers to it and to two of its members. s_globals alone tells
 * whether the object exists: initialising sets it, destroying clears it, and the accessors return
 * null in between. Build fills in what the header's member initialisers leave open, chiefly the
 * enumeration tables and the default colours.
 */
#include "gameapi/FrameworkGlobals.h"

#include "gameapi/EdClassDefinitions.h"

#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <cstdlib>
#include <cstring>
#include <new>

const float kEngineDefaultColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

FrameworkViewRecord::FrameworkViewRecord() { std::memcpy(camera, RyMtxIdentity, sizeof camera); }

namespace {

// Raw bytes, so the object's lifetime is set by the placement new and the explicit destructor call
// below, not by the language. The alignment is needed because a byte array guarantees none that
// would suit the object.
alignas(FrameworkGlobals) unsigned char s_storage[sizeof(FrameworkGlobals)];
FrameworkGlobals* s_globals = nullptr;
// Not reset on destruction, so building the globals again doesn't register the exit handler twice.
bool s_exitRegistered = false;

// A null name makes the end entry: its hash is 0 and RyStrHash is not called.
EdEnumEntry Entry(int32_t value, const char* name) { return {name ? RyStrHash(name) : 0, value, name}; }

void Build(FrameworkGlobals* g)
{
    std::memcpy(g->aiBoundingBox.colour, kEngineDefaultColour, sizeof g->aiBoundingBox.colour);
    // "Linear" comes first although its value is the larger.
    g->lightFalloff[0] = Entry(1, "Linear");
    g->lightFalloff[1] = Entry(0, "InvX2");
    g->lightFalloff[2] = Entry(0, nullptr);
    g->keyframeRepeat[0] = Entry(0, "NOREPEAT");
    g->keyframeRepeat[1] = Entry(1, "SOMEREPEAT");
    g->keyframeRepeat[2] = Entry(2, "LINEAR");
    g->keyframeRepeat[3] = Entry(3, "PINGPONG");
    g->keyframeRepeat[4] = Entry(0, nullptr);
    g->globalEffects.lastEngineFrame = RyFrameCounter.load();
    static const char* const kSets[6] = {"DefaultUnarmedSmall", "DefaultUnarmedMed", "DefaultUnarmedLarge",
                                         "DefaultWeapSmall",    "DefaultWeapMed",    "DefaultWeapLarge"};
    for (int i = 0; i < 6; ++i)
        g->defaultAnimSets[i] = Entry(i, kSets[i]);
    // This list ends with value -1, while the two lists above end with 0, which is also the value
    // of "InvX2" and "NOREPEAT". A failed lookup is therefore recognised by its null name, not by
    // its value.
    g->defaultAnimSets[6] = Entry(-1, nullptr);
    std::memcpy(g->defaultColour, kEngineDefaultColour, sizeof g->defaultColour);
    std::memcpy(g->viewColours[0], kEngineDefaultColour, sizeof g->viewColours[0]);
    std::memcpy(g->viewColours[1], kEngineDefaultColour, sizeof g->viewColours[1]);
}

// Runs the framework unit's initialiser before the entry function.
struct StaticInitialiser {
    StaticInitialiser() { FrameworkGlobals_Initialise(1, 0xFFFF); }
} s_initialiser;

} // namespace

const EdEnumEntry* EdEnum_Find(const EdEnumEntry* list, const char* name)
{
    if (!list)
        return nullptr;
    const EdEnumEntry* e = list;
    // A null name matches nothing and runs on to the end entry, so a non-null list always gives a
    // non-null result. The list must have its end entry or the loop leaves the array.
    for (; e->name; ++e)
        if (name && RyStrICmp(e->name, name) == 0)
            return e;
    return e;
}

void FrameworkGlobals_Initialise(int32_t flag, int32_t priority)
{
    // The s_globals test keeps a repeated call from constructing over a live object.
    if (flag != 1 || priority != 0xFFFF || s_globals)
        return;
    s_globals = new (s_storage) FrameworkGlobals();
    Build(s_globals);
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        std::atexit(FrameworkGlobals_Destroy);
    }
}

void FrameworkGlobals_Destroy()
{
    if (!s_globals)
        return;
    // Members go in the reverse of the order they were built.
    s_globals->~FrameworkGlobals();
    s_globals = nullptr;
}

FrameworkGlobals* FrameworkGlobals_Get() { return s_globals; }

BaseThing* GlobalEffects_Instance() { return s_globals ? &s_globals->globalEffects : nullptr; }

BaseThing* CutSceneThing_Instance() { return s_globals ? &s_globals->cutSceneThing : nullptr; }
