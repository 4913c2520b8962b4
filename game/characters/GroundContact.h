#pragma once

// What lies under a character (ground, a water-like layer, a roof) as the
// last probe found it, and the rules that place the character on its ground
// and let the terrain act on its movement. The record is what a character
// instance embeds; the character code hands in its other values.

#include <cstdint>

constexpr float kNoHeight = 2000000.0f; // every height here: none

// One ground probe's results (the collision system's answer).
struct GroundProbe {
    float groundHeight = kNoHeight;
    int32_t terrain = 0;
    float normal[3] = {0.0f, 1.0f, 0.0f};
    float layerHeight = kNoHeight;
    int32_t layer = 255;
    float layerNormal[3] = {0.0f, 1.0f, 0.0f};
    float roofHeight = kNoHeight;
    int32_t roofTerrain = 255;
    int32_t hitObject = -1;
};

struct GroundContact {
    float groundHeight = kNoHeight;
    uint8_t groundTerrain = 255;
    uint8_t terrain = 0; // of the last probe
    float groundNormal[3] = {0.0f, 1.0f, 0.0f};
    float reflectionHeight = kNoHeight;
    float layerHeight = kNoHeight;
    uint8_t layerIndex = 255;
    uint8_t previousLayerIndex = 255;
    float layerNormal[3] = {0.0f, 1.0f, 0.0f};
    float roofHeight = kNoHeight;
    uint8_t roofTerrain = 255;
    int32_t lastHitObject = -1;
    uint8_t probeState = 0; // 0 no ground, 2 ground
};

struct GroundProbeOptions {
    bool storeTerrain = true;
    bool refusesReflections = false;
    bool hoverIsNoLayer = false; // both game switches on: layers 7 and 16 count as none
};

void Character_ApplyGroundProbe(GroundContact* contact, const GroundProbe& probe, const GroundProbeOptions& options);

struct GroundPlacing {
    int32_t mode = 0; // 0, 1 or 2
    bool snap = false;
    float footOffset = 0.0f;
    float boxBottom = 0.0f;
    bool inSpace = false; // the level's "in_space" flag
    bool builderFloor = false; // builder level, its play mode on, the definition's floor flag
    float builderFloorHeight = 0.0f;
    float floorLift = 0.0f;
};

// Places the position on the probed ground: 1 when placed (teleported there,
// resting heights and vertical speed -1.0 set), 0 when not.
int32_t Character_PlaceOnGround(const GroundContact& contact, const GroundPlacing& placing, float position[3],
                                float restingHeights[2], float* verticalSpeed);

bool Character_IsWading(const GroundContact& contact, float restingHeight);
bool Character_IsLayerAcrossBody(const GroundContact& contact, float boxBottom, float boxTop);
bool Character_IsInMud(const GroundContact& contact, float y);

// The point moved along the unit normal onto the plane normal.x = c (c by mode
// and the frame time).
void Plane_ProjectPoint(const float normal[3], const float point[3], float out[3], int32_t mode);

// The vertical speed under the character's roof (or the level's when it has none),
// its head at y + headOffset; gravity is the type's, as a downward speed.
float Character_ApplyRoofLimit(const GroundContact& contact, float levelRoof, float y, float headOffset,
                               float gravity, float verticalSpeed);

// The game sound of a landing: 104 to 107 by the flag and wading.
int32_t Character_LandingSound(const GroundContact& contact, float height, int32_t flag);

struct CharacterInstance;

// Takes the last ground probe (one with the layer mask 0x3F) into the
// character's ground state: its terrain layer and that layer's surface height
// (ground slot 2), its contact surface, ground normal and ground object
// (slot 0), and its reflection plane (axis Y at the ground height) on
// reflect-flagged ground. found: the probe found ground at height.
void Character_SetGroundState(CharacterInstance* character, int32_t found, float height);

// True when the character's terrain surface lies above its ground by less
// than two thirds of its wade depth (its collision height).
bool Character_IsInShallows(const CharacterInstance* character);
// The landing sound of the character's terrain at its centre (sinking into
// mud, or a protected character's jump out of it): 104, 105 with big set,
// and 106 or 107 in the shallows.
void Character_PlayMudSound(CharacterInstance* character, int32_t big);
