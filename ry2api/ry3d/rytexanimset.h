// Owner: S2
#pragma once

// The animated-texture set a scene's "TANB" blocks become: entries of timed
// channels that sample one curve set each, read by the texture-animation
// players of the render core.

#include <cstdint>

struct RyAnimCurveSet;

struct RyTexAnimChannel {
    union {
        int32_t i;
        float f;
    } value;
    int16_t start;   // frames
    int16_t length;  // frames
    uint8_t active;
    uint8_t flags;   // bit 0 loop, bit 1 wrap times before the start
    uint8_t changed;
    int8_t type;     // below 11 an integer channel, else a float channel
};

struct RyTexAnimEntry {
    int16_t materials[4]; // a negative index ends the list
    uint16_t tag;
    uint16_t textureCount;
    int16_t channelCount;
    uint8_t dirty;
    uint8_t driven;
    RyTexAnimChannel* channels;
    RyAnimCurveSet* curveSet; // null when the block has none or its first word is 0
    uint16_t* textures;       // scene texture indices, texture handles after the load
    RyTexAnimEntry* paired;
    float time;
    // The rest of the stored block.
    uint32_t id;
    int16_t params[4]; // the block's slots 4 to 7
    uint16_t* frames;
    uint8_t bytesA[8];
    uint8_t bytesB[8];
    uint8_t held; // paused by a script: its time and channels stand still
};

constexpr uint16_t RY_TEX_ANIM_SET_VERSION = 4;

struct RYMTL;
struct RyTexAnimSet {
    uint16_t version; // below 4: ignored
    uint16_t count;
    RyTexAnimEntry* entries;
    RyTexAnimSet* listPrevious; // links of the global list of sets
    RyTexAnimSet* listNext;
    RYMTL** materials;          // the display record's material table
};
