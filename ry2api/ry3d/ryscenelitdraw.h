#pragma once

// The lit draw of one special of a scene by a game object: culled by its
// bounds and draw distance, tested against the current zone scene, lit at its
// position by the light provider (the choice is cached while the object does
// not move), tinted, faded by the object's opacity and drawn with the matrix
// of its previous position. Runs on the thread that issues the frame's draws.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RyAnimLocator;

// The object's animation source: its second word names a locator-like
// record whose time replaces the special's locator time during the draw.
struct RySceneInstanceAnimSource {
    void* first;
    RyAnimLocator* timing;
};

// The drawn-object record the game layer owns.
struct RySceneInstance {
    RyHSpecial special;
    uint8_t opacity;            // 255 opaque
    uint8_t drawDistance;       // 0: the special's own
    RySceneInstanceAnimSource* animSource;
    float cachedPosition[3];    // (0, 0, 0): none
    uint32_t cachedLight;       // r, g, b, a from the low byte up; 0: none
    uint32_t tint;              // r, g, b from the low byte up
    uint32_t zoneWord;          // low 16 bits the cached zone (-1 unknown); bits 20-22 tint add, tint multiply, no zone test
};

constexpr uint32_t RY_INSTANCE_TINT_ADD = 1u << 20;
constexpr uint32_t RY_INSTANCE_TINT_MULTIPLY = 1u << 21;
constexpr uint32_t RY_INSTANCE_NO_ZONE_TEST = 1u << 22;
// flags of SceneInstance_DrawLit.
constexpr uint32_t RY_DRAWLIT_NO_PREVIOUS = 1u << 0;
constexpr uint32_t RY_DRAWLIT_KEEP_LIGHTS = 1u << 2;

// The level scene whose zones and portals draws are tested against; null: none.
extern RyGScene* ryCurrentZoneScene;
// The draw-visibility word the special draw reads: 0 culled, 1 or 2 seen,
// -1 outside a lit draw.
extern int32_t ryDrawVisibility;

struct RyObjectLighting;
void RyLightDataAddColour(RyObjectLighting* data, const float colour[3]);
void RyLightDataMulColour(RyObjectLighting* data, const float colour[3]);

int SceneInstance_DrawLit(RySceneInstance* object, const float* matrix, uint32_t flags, uint32_t* colourOut,
                          float* zoneOut);
