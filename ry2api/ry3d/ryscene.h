#pragma once

// What the render core's services read of loaded scenes, their specials and
// the model records of the level-of-detail chains.

#include <cstdint>

struct RySceneAnimTable;

struct RyScene {
    RySceneAnimTable* animTable = nullptr; // null: the scene has no animations
};

// A scene special, the fields the services read.
struct RySpecialRecord {
    float matrix[16];
    float boxMin[3];
    float boxMax[3];
    float sphereCentre[3];
    float sphereRadius;
    uint32_t flags;
    int32_t instanceIndex;
    // The override-matrix block (its first word the length), used when neither 0 nor -1.
    intptr_t overrideLink;
};

// Two-word handle of a special: its scene and its record (ryscenefile.h).
struct RyGScene;
struct RySpecial;
struct RyHSpecial {
    RyGScene* scene;
    RySpecial* special;
};

struct RyModelGeometryHeader {
    float boxMin[3];
    float boxMax[3];
    float switchDistance; // squared camera distance beyond which the next level is used
};

struct RyModelRecord {
    RyModelRecord* nextLevel; // null for the last level of detail
    RyModelGeometryHeader* geometry;
};
