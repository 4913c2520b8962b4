// Owner: S2
#pragma once

// Animated locators of a scene's "ALA3" set and their visibility tracks, the
// fields the scene update and the special handle use.

#include "ry2api/ry3d/ryscenefile.h"

#include <cstdint>

struct RyAnimLocator {
    RyMatrix44 world;  // written by the scene update
    RyMatrix44 local;  // written by the joint sampling
    float speed;
    float startDelay;
    float holdFrames;
    float time;
    uint32_t word0;
    float lastPosedTime;
    uint32_t word1;
    int32_t frameCount;
    uint32_t visibilityTrack; // 1-based, 0 = none
    uint16_t playerIndex;     // 0xFFFF = none
    uint16_t specialIndex;    // 0xFFFF = none
    uint32_t flags;           // bit 24 playing, 25 reverse, 26 start delay pending, 27 loop, 29 follow; bits 16-23 cursor
};

constexpr uint32_t RY_LOCATOR_PLAYING = 1u << 24;
constexpr uint32_t RY_LOCATOR_REVERSE = 1u << 25;
constexpr uint32_t RY_LOCATOR_DELAY = 1u << 26;
constexpr uint32_t RY_LOCATOR_LOOP = 1u << 27;
constexpr uint32_t RY_LOCATOR_FOLLOW = 1u << 29;

struct RyVisibilityTrack {
    uint16_t word;
    RyArenaArray<float> times;    // ascending
    RyArenaArray<uint8_t> values; // 0 hidden, else visible; one per key
};

struct RyAnimCurveSet;

// The animated-locator set a scene's locatorAnims points to.
struct RyLocatorAnimSet {
    RyArenaArray<RyAnimLocator> locators;
    RyArenaArray<RyVisibilityTrack> tracks;
    RyArenaArray<RyAnimCurveSet> curveSets;
};

// Steps a track to time t from *cursor: the last key at or before t (key 0
// when t precedes every key). 1 when its value differs from the old key's.
int RyAnimTrackStep(const RyVisibilityTrack* track, uint8_t* cursor, uint8_t* value, float t);
