/*
 * Hands out lights from one global fixed pool by index, searches level light sets, and advances
 * the flicker and blend of placed lights. A pool has to be created before lights can be; without
 * one, lookups give null and setters return 0. Setters and DynamicLight_Free reach an entry
 * through DynamicLight_Get, which holds the range checks. Light sets carry their own definitions
 * outside the pool, and a flicker update reads only the type of the light it points to.
 */
#include "gameapi/lights/DynamicLights.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

DynamicLightPool dynamicLights;
FlickerSettings flickerSettings;

namespace {

// The stride of a pool element, larger than the 76 bytes DynamicLight needs with 4-byte floats;
// the static_assert below stops the struct from outgrowing it.
constexpr uint32_t kEntryBytes = 208;

// Scales only the first three floats, so an intensity in the fourth is kept. A zero vector is left
// as it is instead of being divided by zero.
void Normalise(float* v)
{
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int a = 0; a < 3; ++a)
            v[a] /= l;
}

} // namespace

int32_t DynamicLights_CreatePool(uint8_t* buffer, uint32_t bufferSize, int32_t count)
{
    uint8_t* cursor = buffer;
    return DynamicLights_CreatePoolAt(&cursor, buffer ? buffer + bufferSize : nullptr, count);
}

int32_t DynamicLights_CreatePoolAt(uint8_t** cursor, uint8_t* end, int32_t count)
{
    static_assert(sizeof(DynamicLight) <= kEntryBytes, "a light entry fits its pool element");
    // Resetting first means a failed creation leaves no pool at all, not the previous one.
    dynamicLights = DynamicLightPool{};
    if (!cursor || !*cursor || count <= 0)
        return 0;
    dynamicLights.pool = RyFixedPoolCreate(uint32_t(count), kEntryBytes, cursor, end, 16);
    if (!dynamicLights.pool)
        return 0;
    dynamicLights.capacity = count;
    return count;
}

int32_t DynamicLights_FreeAll()
{
    RyFixedPool* pool = dynamicLights.pool;
    // The search restarts from null each time because the entry just given back is no longer in
    // use. The serial counter is kept, so later lights continue the numbering.
    while (void* entry = RyFixedPoolNextUsed(pool, nullptr))
        RyFixedPoolGive(entry);
    dynamicLights.inUse = 0;
    return dynamicLights.capacity;
}

DynamicLight* DynamicLight_Get(int32_t index)
{
    if (!dynamicLights.pool || index < 0 || index >= dynamicLights.capacity)
        return nullptr;
    return static_cast<DynamicLight*>(RyBlockGetEntry(dynamicLights.pool, uint32_t(index)));
}

int32_t DynamicLight_Create()
{
    void* payload = RyFixedPoolTake(dynamicLights.pool);
    if (!payload)
        return -1;
    // The pool returns an address, so the index is found by comparing entries, at a cost that
    // grows with the capacity.
    int32_t index = -1;
    for (int32_t i = 0; i < dynamicLights.capacity && index < 0; ++i)
        if (RyBlockGetEntry(dynamicLights.pool, uint32_t(i)) == payload)
            index = i;
    // Value initialisation clears what an earlier user left in the entry; flags of 0 mean the
    // light starts enabled.
    auto* l = new (payload) DynamicLight{};
    l->direction[2] = 1.0f;
    for (int a = 0; a < 3; ++a) {
        l->colour[a] = 1.0f;
        l->colour2[a] = 0.5f;
    }
    l->innerRange = 1.0f;
    l->outerRange = 2.0f;
    for (float& f : l->extra)
        f = 0.1f;
    l->type = 2;
    // Serial 0 is skipped: 0xFFFF is followed by 1.
    dynamicLights.serial = uint16_t(dynamicLights.serial == 0xFFFF ? 1 : dynamicLights.serial + 1);
    l->serial = dynamicLights.serial;
    ++dynamicLights.inUse;
    return index;
}

int32_t DynamicLight_SetEnabled(int32_t index, int32_t on)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l)
        return 0;
    // The flag marks the off state, so it is inverted here. A returned 0 means either already off
    // or no such light.
    int32_t wasOn = (l->flags & DYNAMIC_LIGHT_OFF) ? 0 : 1;
    if (on)
        l->flags &= uint8_t(~DYNAMIC_LIGHT_OFF);
    else
        l->flags |= DYNAMIC_LIGHT_OFF;
    return wasOn;
}

int32_t DynamicLight_SetColours(int32_t index, const float* colour, const float* colour2)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l || (!colour && !colour2))
        return 0;
    if (colour)
        std::memcpy(l->colour, colour, sizeof l->colour);
    if (colour2)
        std::memcpy(l->colour2, colour2, sizeof l->colour2);
    return 1;
}

int32_t DynamicLight_SetRange(int32_t index, float inner, float outer)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l)
        return 0;
    l->innerRange = inner;
    // An inner range of 5 with an outer of 3 is stored as 5 and 5.
    l->outerRange = outer > inner ? outer : inner;
    return 1;
}

int32_t DynamicLight_SetPosition(int32_t index, const float* position)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l || !position)
        return 0;
    std::memcpy(l->position, position, sizeof l->position);
    return 1;
}

int32_t DynamicLight_SetType(int32_t index, int32_t type)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l || type < 1 || type > 9)
        return 0;
    l->type = uint8_t(type);
    return 1;
}

void DynamicLight_Free(int32_t index)
{
    DynamicLight* l = DynamicLight_Get(index);
    if (!l)
        return;
    RyFixedPoolGive(l);
    if (dynamicLights.inUse > 0)
        --dynamicLights.inUse;
}

int32_t LightSet_FindByKey(const LightSet* set, uint32_t key)
{
    if (!set)
        return -1;
    // Entries not in use are passed over even when their key matches; among duplicates the lowest
    // index wins.
    for (int32_t i = 0; i < LIGHT_SET_DEFINITIONS; ++i)
        if (set->definitions[i].inUse && set->definitions[i].key == key)
            return i;
    return -1;
}

int32_t LightSet_GetDefinition(LightSet* set, int32_t index, LightDefinition** out)
{
    if (!set || !out || index < 0 || index >= LIGHT_SET_DEFINITIONS)
        return 0;
    *out = &set->definitions[index];
    return 1;
}

void DynamicLight_UpdateFlicker(FlickerLight* light)
{
    if (!light)
        return;
    const FlickerSettings& s = flickerSettings;
    // The offsets are added to the target itself, so they accumulate over calls and are not scaled
    // by the frame time.
    if (light->entry && s.frameTime != 0.0f && (light->entry->type == 3 || light->entry->type == 8))
        for (int a = 0; a < 3; ++a)
            light->target[a] += (RyRandFloat() - 0.5f) * s.amplitude[a];
    if (light->target[3] != 0.0f)
        Normalise(light->target);
    if (light->blend == 0.0f) {
        std::memcpy(light->current, light->target, sizeof light->current);
        return;
    }
    // A blend of exactly 1 is the start signal: the current values are captured once, and 0.999
    // keeps the next call from capturing again.
    if (light->blend == 1.0f) {
        std::memcpy(light->blendStart, light->current, sizeof light->blendStart);
        light->blend = 0.999f;
    }
    float f = light->blend;
    const float* b = light->blendStart;
    // A zero start direction cannot be blended from, so the target's direction applies at once
    // while the intensity below still blends.
    if (b[0] == 0.0f && b[1] == 0.0f && b[2] == 0.0f) {
        for (int a = 0; a < 3; ++a)
            light->current[a] = light->target[a];
    } else {
        for (int a = 0; a < 3; ++a)
            light->current[a] = f * b[a] + (1.0f - f) * light->target[a];
        Normalise(light->current);
    }
    light->current[3] = f * b[3] + (1.0f - f) * light->target[3];
    // The weights above used the old blend. Clamping at 0 makes later calls take the plain copy
    // branch.
    float next = f - s.frameTime * s.blendRate;
    light->blend = next > 0.0f ? next : 0.0f;
}
