/*
 * Lends out short-lived point lights each frame from a fixed array of light object pointers, and
 * draws a debug cross. Beginning a frame turns the lights off and rewinds the used count; each add
 * then culls, reuses the object at that index or creates one, and fills it in. The used count
 * stays at or below the created count, so an object is made only when a frame needs more lights
 * than already exist. Creation and destruction go through the editor class system, with a scene
 * slot leading to the manager that lists the objects.
 */
#include "game/levels/LevelLightPool.h"

#include "game/basics/PermBuffer.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryviewquad.h"
#include "gameapi/levels/LevelContainer.h"

namespace {

// The light-object fields a frame light writes (the dynamic-light class owns
// their meaning): on and type words, the light mode, the two falloffs, the
// inner and range values.
constexpr uint32_t kLightOn = 1;
constexpr int32_t kLightTypeWord = 2;
constexpr int32_t kLightMode = 3;
constexpr float kInnerValue = 1.2f;
constexpr float kRangeValue = 0.8f;

void EngineLine(const float* a, const float* b, uint32_t colour)
{
    // Zeroing the vertices means that any field besides position and colour reaches the engine as
    // 0.
    RyLineVertex v[2] = {};
    for (int i = 0; i < 3; ++i) {
        v[0].position[i] = a[i];
        v[1].position[i] = b[i];
    }
    v[0].colour = v[1].colour = colour;
    RyPrimDrawLine(v, nullptr, nullptr);
}

} // namespace

DynamicLightObject* DynamicLights_CreateObject(int32_t sceneSlot)
{
    const EdCreationContext context{1, sceneSlot, 0};
    // The result is taken as a Placeable before it is narrowed to the light class, so the address
    // is adjusted if that base does not sit at the start of the object.
    return static_cast<DynamicLightObject*>(static_cast<Placeable*>(
        EdClass_CreateObject(&gEdClassRegistry, RyDynamicLightEditor_Get(), nullptr, 0, 0, 0, 0, &context)));
}

void DynamicLights_DestroyObject(int32_t sceneSlot, DynamicLightObject* object)
{
    auto* manager = static_cast<DynamicLightManager*>(
        LevelContainer_GetManager(EdContainer_ForSceneSlot(sceneSlot), kManagerDynamicLight));
    if (!object || !manager)
        return;
    // The pointer is only compared until the list shows that the object still exists, because it
    // may already have been destroyed with its scene.
    for (DynamicLightObject* o = manager->objects.First(); o; o = CSListHeader<DynamicLightObject>::Next(o))
        if (o == object) {
            EdCreationContext context{1, sceneSlot, 0};
            manager->DestroyObject(static_cast<Placeable*>(object), 0, 0, &context);
            return;
        }
}

// Can be replaced at run time; a null hook turns the cross off.
void (*gDebugLineHook)(const float* a, const float* b, uint32_t colour) = EngineLine;

LevelLightPool* DynamicLights_Create(uint8_t** cursor, uint8_t** end, uint8_t capacity)
{
    if (!cursor || !end || !*cursor || !*end || capacity == 0)
        return nullptr;
    // Both blocks or neither: a failed second take gives the first back.
    uint8_t* const start = *cursor;
    auto* pool = static_cast<LevelLightPool*>(Game_BumpAlloc(cursor, end, sizeof(LevelLightPool)));
    auto* lights = pool ? static_cast<DynamicLightObject**>(
                              Game_BumpAlloc(cursor, end, sizeof(DynamicLightObject*) * capacity))
                        : nullptr;
    if (!lights) {
        *cursor = start;
        return nullptr;
    }
    // Placement new sets the member defaults, above all lightList to -1, where zero-filled memory
    // would read as slot 0. The caller has to set the real slot before adding lights.
    pool = new (pool) LevelLightPool{};
    pool->lights = lights;
    pool->capacity = capacity;
    return pool;
}

void DynamicLights_BeginFrame(LevelLightPool* pool)
{
    if (!pool)
        return;
    for (uint8_t i = 0; i < pool->created; ++i)
        if (pool->lights[i])
            pool->lights[i]->light.enabled = 0;
    pool->used = 0;
}

void DynamicLights_Add(LevelLightPool* pool, const float* position, float radius, uint32_t colour)
{
    if (!pool || !position || pool->used >= pool->capacity)
        return;
    // The box is the cube around the light's sphere: radius 2 at (3.5, 0, 10) gives corners (1.5,
    // -2, 8) and (5.5, 2, 12). It is culled before an entry is taken, so an unseen light costs
    // neither an entry nor an object.
    const float min[4] = {position[0] - radius, position[1] - radius, position[2] - radius, 1.0f};
    const float max[4] = {position[0] + radius, position[1] + radius, position[2] + radius, 1.0f};
    if (!RyViewCullBox(min, max, nullptr, 0.0f))
        return;
    // Equal counts mean this frame has used up the existing objects. If creation fails, both
    // counts stay as they were and a later add tries the same index again.
    if (pool->used == pool->created) {
        DynamicLightObject* object = DynamicLights_CreatePointLight(pool->lightList);
        if (!object)
            return;
        pool->lights[pool->created++] = object;
    }
    // The top byte is ignored: 0x12000080 gives red 128 / 255 with green and blue 0.
    const float rgb[3] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
    DynamicLights_PlacePointLight(pool->lights[pool->used], position, radius, rgb);
    pool->used++;
}

DynamicLightObject* DynamicLights_CreatePointLight(int32_t sceneSlot)
{
    DynamicLightObject* object = DynamicLights_CreateObject(sceneSlot);
    if (!object)
        return nullptr;
    object->light.shadowMode = kLightMode;
    // An object whose wordA is already on keeps the wordE it came with.
    if (object->light.wordA != kLightOn) {
        object->light.wordA = kLightOn;
        object->light.wordE = kLightTypeWord;
    }
    return object;
}

void DynamicLights_PlacePointLight(DynamicLightObject* object, const float* position, float radius,
                                   const float* colour)
{
    if (!object || !position || !colour)
        return;
    RyDynamicLight& light = object->light;
    light.enabled = 1;
    light.attenuationStart = radius * 0.5f;
    light.range = radius;
    for (int32_t i = 0; i < 3; ++i) {
        light.position[i] = position[i];
        light.colour[i] = colour[i];
    }
    light.diffuseIntensity = kInnerValue;
    light.nearDistance = kRangeValue;
}

void DynamicLights_DestroyAll(LevelLightPool* pool)
{
    if (!pool)
        return;
    // Entries are filled in order from 0 and never with null, so a null entry can only mark the
    // end.
    for (uint8_t i = 0; i < pool->created && pool->lights[i]; ++i) {
        DynamicLights_DestroyObject(pool->lightList, pool->lights[i]);
        pool->lights[i] = nullptr;
    }
    pool->created = 0;
    pool->used = 0;
}

void Debug_DrawCross(const float* point, float h, uint32_t colour)
{
    if (!point || !gDebugLineHook)
        return;
    const float x = point[0], y = point[1], z = point[2];
    // Point (1, 2, 3) with h 0.5 gives an x line from 0.5 to 1.5, a y line from 1.5 to 2.5 and a z
    // line from 2.5 to 3.5, the other two coordinates held each time.
    const float ends[3][2][3] = {{{x - h, y, z}, {x + h, y, z}},
                                 {{x, y - h, z}, {x, y + h, z}},
                                 {{x, y, z - h}, {x, y, z + h}}};
    for (const auto& e : ends)
        gDebugLineHook(e[0], e[1], colour);
}
