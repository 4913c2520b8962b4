/*
 * Reads a scene's lights from its archive, keeps the loaded light lists on one engine-wide doubly
 * linked list, and switches off global dynamic lights that a scene's lights match by name. Reading
 * runs from the hook to the chunk to the single light, and the chunk version picks the field
 * layout. Field reads are not checked one by one; the archive's failure state is tested when a
 * light or the chunk is finished. A list has to be initialised before it is read into or linked,
 * and destroying it unlinks it first.
 */
#include "ry2api/ry3d/ryscenelights.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryscenestream.h"

#include <cstring>

RySceneLightLists rySceneLightLists = {};

void RySceneLightListInit(RySceneLightSet* list)
{
    list->lights = RyArenaArray<RyLight>();
    list->next = list->prev = nullptr;
    list->linked = 0;
}

void RySceneLightListLink(RySceneLightSet* list)
{
    // Linking twice would corrupt the chain, since a list already at the tail would become its own
    // neighbour; the flag makes a repeat call do nothing.
    if (!list || list->linked) return;
    RySceneLightLists& g = rySceneLightLists;
    list->prev = g.tail;
    list->next = nullptr;
    if (g.tail) g.tail->next = list;
    else g.head = list;
    g.tail = list;
    ++g.count;
    list->linked = 1;
}

void RySceneLightListUnlink(RySceneLightSet* list)
{
    if (list && list->linked) {
        RySceneLightLists& g = rySceneLightLists;
        // A missing neighbour means the list sits at that end, so head or tail moves instead.
        // Removing the only entry leaves both null.
        if (list->prev) list->prev->next = list->next;
        else g.head = list->next;
        if (list->next) list->next->prev = list->prev;
        else g.tail = list->prev;
        --g.count;
        list->linked = 0;
        // With flag and links cleared, a second unlink does nothing and the list can be linked
        // again.
        list->next = list->prev = nullptr;
    }
}

void RySceneLightListDestroy(RySceneLightSet* list)
{
    if (!list) return;
    RySceneLightListUnlink(list);
    for (uint32_t i = 0; i < list->lights.count && list->lights.data; ++i) {
        RyLight& light = list->lights.data[i];
        light.name.data = nullptr; // the scene's blocks own the bytes
        light.~RyLight();
    }
    // The array storage is let go here, not freed. The zero count also makes a second destroy find
    // no lights.
    list->lights.data = nullptr;
    list->lights.count = 0;
    list->lights.capacity = 0;
}

namespace {

void ReadName(RyLight* light, RySceneArchive* a)
{
    RyArenaArray<uint8_t> bytes;
    RySceneU8ArrayRead(&bytes, a);
    light->name.arena = bytes.arena;
    light->name.data = bytes.data;
    // A count without data is turned into 0, so a nonzero name count means there are bytes to
    // read.
    light->name.count = bytes.data ? bytes.count : 0;
    light->name.capacity = bytes.data ? bytes.capacity : 0;
}

void ReadFloats(float* out, int n, RySceneArchive* a)
{
    for (int i = 0; i < n; ++i) out[i] = RyArchiveReadF32(a);
}

// Smallest stream size of one light, by layout.
constexpr uint32_t kNewLayoutBytes = 182;
// Both sums take an empty name as one 4-byte word. Old: 4 type + 4 name + 36 vectors + 20 floats +
// 4 + 12 colour + 12 intensities + 4 shadow + 12 words = 108. The new figure is for version 3, the
// shortest of the newer layouts.
constexpr uint32_t kOldLayoutBytes = 108;

} // namespace

bool RyLightRead(RyLight* l, RySceneArchive* a)
{
    const uint32_t v = RyArchiveVersion(a);
    // Versions below 3 put the type before the name and carry no enabled flag, so fields that are
    // not read here keep the values the light was built with.
    if (v < 3) {
        l->type = static_cast<int32_t>(RyArchiveReadU32(a));
        ReadName(l, a);
        ReadFloats(l->position, 3, a);
        ReadFloats(l->direction, 3, a);
        ReadFloats(l->up, 3, a);
        l->attenuationStart = RyArchiveReadF32(a);
        l->range = RyArchiveReadF32(a);
        // The cone angle comes before the near distance here, while the newer layout stores them
        // the other way round.
        l->coneAngle = RyArchiveReadF32(a);
        l->nearDistance = RyArchiveReadF32(a);
        l->aspect = RyArchiveReadF32(a);
        l->floatsH[0] = RyArchiveReadU32(a);
        ReadFloats(l->colour, 3, a);
        l->ambientIntensity = RyArchiveReadF32(a);
        l->diffuseIntensity = RyArchiveReadF32(a);
        l->specularIntensity = RyArchiveReadF32(a);
        // The word is compared as signed and reduced to a flag: 7 gives 1, while 0xFFFFFFFD is -3
        // and gives 0.
        l->shadowMode = static_cast<int32_t>(RyArchiveReadU32(a)) > 0 ? 1 : 0;
        for (int i = 1; i < 4; ++i) l->floatsH[i] = RyArchiveReadU32(a);
        return !RySceneFailed(a);
    }
    ReadName(l, a);
    l->enabled = RyArchiveReadFlag(a) ? 1 : 0;
    if (v >= 5) l->wordA = RyArchiveReadU32(a);
    l->type = static_cast<int32_t>(RyArchiveReadU32(a));
    l->shadowMode = static_cast<int32_t>(RyArchiveReadU32(a));
    ReadFloats(l->position, 3, a);
    ReadFloats(l->direction, 3, a);
    ReadFloats(l->up, 3, a);
    l->floatC = RyArchiveReadF32(a);
    ReadFloats(l->colour, 3, a);
    l->ambientIntensity = RyArchiveReadF32(a);
    l->diffuseIntensity = RyArchiveReadF32(a);
    l->specularIntensity = RyArchiveReadF32(a);
    // Versions 4 and 5 have only this strength. From version 6 a second one follows further down
    // and overwrites it, but this one must still be consumed to keep the stream aligned.
    if (v >= 4) l->shadowStrength = RyArchiveReadF32(a);
    l->wordE = static_cast<int32_t>(RyArchiveReadU32(a));
    l->attenuationStart = RyArchiveReadF32(a);
    l->range = RyArchiveReadF32(a);
    l->nearDistance = RyArchiveReadF32(a);
    l->coneAngle = RyArchiveReadF32(a);
    l->innerConeAngle = RyArchiveReadF32(a);
    l->aspect = RyArchiveReadF32(a);
    for (uint32_t& w : l->floatsH) w = RyArchiveReadU32(a);
    l->wordI = static_cast<int32_t>(RyArchiveReadU32(a));
    l->viewClass = static_cast<int32_t>(RyArchiveReadU32(a));
    l->shadowKind = static_cast<int32_t>(RyArchiveReadU32(a));
    l->orientationMode = static_cast<int32_t>(RyArchiveReadU32(a));
    ReadFloats(l->splitSizes, 5, a);
    l->scaleSplits = RyArchiveReadFlag(a) ? 1 : 0;
    l->scaleNear = RyArchiveReadF32(a);
    l->scaleFar = RyArchiveReadF32(a);
    l->scaleMax = RyArchiveReadF32(a);
    l->distanceJ = RyArchiveReadF32(a);
    l->shadowDistance = RyArchiveReadF32(a);
    l->depthBias = RyArchiveReadF32(a);
    if (v >= 6) {
        l->shadowStrength = RyArchiveReadF32(a);
        l->softShadows = RyArchiveReadFlag(a) ? 1 : 0;
        l->blockerRadius = RyArchiveReadF32(a);
        l->spreadRatio = RyArchiveReadF32(a);
        l->sampleCount = static_cast<int32_t>(RyArchiveReadU32(a));
        l->noise = RyArchiveReadFlag(a) ? 1 : 0;
        l->noiseScale = RyArchiveReadF32(a);
        l->noiseIntensity = RyArchiveReadF32(a);
    }
    if (v >= 7) l->marginSize = RyArchiveReadF32(a);
    if (v >= 8) l->wordB = static_cast<int32_t>(RyArchiveReadU32(a));
    return !RySceneFailed(a);
}

bool RyLightSetRead(RySceneLightSet* list, RySceneArchive* a)
{
    const uint32_t v = RyArchiveChunkBegin(a);
    // The version means nothing after a failed chunk start, so it is tested before a layout is
    // chosen.
    if (RySceneFailed(a)) return false;
    // Version 1 has one extra word ahead of the array; it is read only to step over it.
    if (v < 2) RyArchiveReadU32(a);
    // The result of each light is dropped in the callback because the failure stays with the
    // archive and is picked up by the final test.
    RySceneArrayRead(&list->lights, a, v < 3 ? kOldLayoutBytes : kNewLayoutBytes,
                     [a](RyLight* light) { RyLightRead(light, a); });
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

bool RySceneLightSetReadHook(RyGScene*, RySceneLightSet** set, RySceneArchive* a)
{
    return RySceneObjectRead(set, a, [a](RySceneLightSet* list) {
        // Initialising comes first, so a read that fails early still leaves an empty, unlinked
        // list.
        RySceneLightListInit(list);
        return RyLightSetRead(list, a);
    });
}

namespace {

unsigned char Fold(unsigned char c)
{
    // Lower-case ASCII and bytes from 0xE0 up drop by 0x20, so 'a' matches 'A' and 0xE9 matches
    // 0xC9.
    if ((c >= 'a' && c <= 'z') || c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Both names end at their first zero byte; `a` also at `aCount` bytes.
bool SameName(const uint8_t* a, uint32_t aCount, const char* b)
{
    uint32_t i = 0;
    for (;; ++i) {
        const unsigned char ca = i < aCount ? a[i] : 0;
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (Fold(ca) != Fold(cb)) return false;
        // Equal bytes that are zero end both names together. If only one name ends, the folded
        // bytes differ and the test above has already returned.
        if (ca == 0) return true;
    }
}

} // namespace

void RySceneLightsRelease(RySceneLightSet* set)
{
    if (!set || !set->lights.data) return;
    for (uint32_t i = 0; i < set->lights.count; ++i) {
        const RyLight& light = set->lights.data[i];
        // A light qualifies when either of these two words is 2; it is passed over only if both
        // differ.
        if (light.floatsH[1] != 2 && light.floatsH[3] != 2) continue;
        if (!light.name.count || !light.name.data) continue;
        for (int s = 0; s < RY_GLOBAL_LIGHT_SLOTS; ++s) {
            RyDynamicLight* g = ryGlobalLights[s];
            // Lights not created from a scene keep their slot even when the name matches.
            if (!g || !g->createdFromScene) continue;
            const char* name = g->GetName();
            if (!name || !SameName(light.name.data, light.name.count, name)) continue;
            ryGlobalLights[s] = nullptr;
            // The object itself is not deleted. Anyone still holding a pointer to it sees a
            // disabled light with no intensity or shadow.
            g->enabled = 0;
            g->shadowMode = 0;
            g->ambientIntensity = 0;
            g->diffuseIntensity = 0;
            g->specularIntensity = 0;
            g->shadowStrength = 0;
            // One scene light releases at most one slot, the lowest that matches.
            break;
        }
    }
}
