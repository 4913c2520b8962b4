#pragma once

// A level's small pool of frame lights: every frame the pool is emptied, each
// caller that wants a short-lived point light takes the next entry, and the
// light objects are made on demand and kept until the game destroys them all.
// Also the debug cross that marks a point with three axis lines.

#include <cstdint>

class DynamicLightObject;

constexpr uint8_t kLevelLightPoolCapacity = 8;

struct LevelLightPool {
    DynamicLightObject** lights = nullptr; // entries 0 .. created-1 are valid
    uint8_t capacity = 0;
    uint8_t created = 0;
    uint8_t used = 0;                      // handed out this frame
    int32_t lightList = -1;                // the scene slot the objects are made in
};

// The pool and its pointer array from the bump region (zero-filled); null when
// an argument is null or zero or the region is too small.
LevelLightPool* DynamicLights_Create(uint8_t** cursor, uint8_t** end, uint8_t capacity);
// Switches every created light off and empties the frame's entries.
void DynamicLights_BeginFrame(LevelLightPool* pool);
// The next entry for this frame at position with radius and colour word
// (bits 0-7 red, 8-15 green, 16-23 blue). Nothing once the pool is spent, or
// when the light's box lies outside the view.
void DynamicLights_Add(LevelLightPool* pool, const float* position, float radius, uint32_t colour);
// Destroys every light object; the next add starts again at entry 0.
void DynamicLights_DestroyAll(LevelLightPool* pool);

// One dynamic light object in a scene slot's light list (null when the slot
// has no light manager), and its destruction: an object the slot's manager no
// longer lists (its scene went first) is only forgotten.
DynamicLightObject* DynamicLights_CreateObject(int32_t sceneSlot);
void DynamicLights_DestroyObject(int32_t sceneSlot, DynamicLightObject* object);
// A point light object in the slot's light list, as the frame lights make
// theirs (null when the slot has no light manager), and its placement: on,
// at position with radius and colour (0 to 1 each), falling off from half
// the radius.
DynamicLightObject* DynamicLights_CreatePointLight(int32_t sceneSlot);
void DynamicLights_PlacePointLight(DynamicLightObject* object, const float* position, float radius,
                                   const float* colour);

// Three debug lines of half size h through the point (colour 0xAARRGGBB).
void Debug_DrawCross(const float* point, float h, uint32_t colour);
// The debug line routine the cross draws through (the engine's line by default).
extern void (*gDebugLineHook)(const float* a, const float* b, uint32_t colour);
