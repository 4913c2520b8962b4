#pragma once

// The engine's globals that exist before the game's entry runs, built once
// by one explicit initialiser, and three small services kept beside them.

#include <cstdint>

constexpr int RY_TITLE_BYTES = 64;
constexpr int RY_DEBUG_COLOURS = 64;

// The irradiance snapshot's starting values embedded in the engine state.
struct RyIrradianceStart {
    uint8_t head;
    int32_t flags;
    float colourScale[4];
    float colourOffset[4];
    struct Entry {
        uint8_t flag;
        float vector[4];
    } entries[4];
};

struct RyDefaultCamera {
    float matrix[16];
    float fieldOfView, word, aspect, nearClip, farClip;
};

// The engine state block.
struct RyEngineStateBlock {
    char title[RY_TITLE_BYTES];
    uint8_t postEffectSwitches[13];
    RyIrradianceStart irradiance;
    int32_t renderQuality[7];
    float renderQualityScale;
    RyDefaultCamera camera;
    int32_t languageExtra[2]; // 5 and 2, after the language id and its secondary word
    uint32_t memorySize;
    float minusOne;
    int32_t minusOneWord;
    uint32_t debugColours[RY_DEBUG_COLOURS];
    uint8_t switches[3]; // the online-service switch among them; nothing sets them
};

extern RyEngineStateBlock RyEngineState;

// Entry i: red (i mod 4) * 64 + 63, green ((i / 4) mod 4) * 64 + 63,
// blue (i / 16) * 64 + 63, opaque.
void RyDebugColoursBuild(uint32_t* table);
// The one fixed shuffle of the table.
void RyDebugColoursShuffle(uint32_t* table);

// Render flags 0 to 15; other indices are ignored.
extern uint8_t RyRenderFlags[16];
void RySetRenderFlag(int index, uint8_t value);

// The restricted-route option: 0 from engine start; nothing in the game sets it.
extern uint8_t RyRestrictedRouteOption;

// A list of up to 8 ids; a ninth distinct id is not taken.
struct RyIdList {
    int32_t count;
    uint32_t ids[8];
};
void RyIdListAdd(RyIdList* list, uint32_t id);

void RyEmptyDestructor();

// Builds the globals in their fixed order. Works only for (1, 0xFFFF) and
// only the first time; returns 1 when it built them. The process runs it at
// load, before the game's entry.
int RyEngineGlobalsInit(int initialise, int priority);
extern uint8_t RyEngineGlobalsBuilt;
