#pragma once

// The dynamic light pool: small lights carried by characters, spells, parts
// and level objects, addressed by their index in one pool of fixed entries;
// level light sets of 12 definitions; and the flicker of placed lights.

#include <cstdint>

struct RyFixedPool;

constexpr uint8_t DYNAMIC_LIGHT_OFF = 0x1;

struct DynamicLight {
    float position[3];
    float direction[3];
    float colour[3];
    float colour2[3];
    float innerRange;
    float outerRange; // never below the inner range
    float extra[4];
    uint8_t type;     // 1..9
    uint8_t flags;
    uint16_t serial;
};

struct DynamicLightPool {
    RyFixedPool* pool = nullptr;
    int32_t capacity = 0;
    int32_t inUse = 0;
    uint16_t serial = 0; // the last serial given, 1..65535
};
extern DynamicLightPool dynamicLights;

int32_t DynamicLights_CreatePool(uint8_t* buffer, uint32_t bufferSize, int32_t count);
// The same from a bump region: the cursor moves past what the pool took.
int32_t DynamicLights_CreatePoolAt(uint8_t** cursor, uint8_t* end, int32_t count);
int32_t DynamicLights_FreeAll();
// Takes an entry with the creation defaults; its index, or -1 when full.
int32_t DynamicLight_Create();
DynamicLight* DynamicLight_Get(int32_t index);
int32_t DynamicLight_SetEnabled(int32_t index, int32_t on);
int32_t DynamicLight_SetColours(int32_t index, const float* colour, const float* colour2);
int32_t DynamicLight_SetRange(int32_t index, float inner, float outer);
int32_t DynamicLight_SetPosition(int32_t index, const float* position);
int32_t DynamicLight_SetType(int32_t index, int32_t type);
void DynamicLight_Free(int32_t index);

constexpr int LIGHT_SET_DEFINITIONS = 12;

struct LightDefinition {
    int32_t inUse;
    uint32_t key;
    DynamicLight light;
};

struct LightSet {
    uint8_t header[28];
    LightDefinition definitions[LIGHT_SET_DEFINITIONS];
};

int32_t LightSet_FindByKey(const LightSet* set, uint32_t key);
int32_t LightSet_GetDefinition(LightSet* set, int32_t index, LightDefinition** out);

// A placed light that flickers (types 3 and 8) and blends toward its target.
struct FlickerLight {
    DynamicLight* entry;
    float target[4];     // direction and intensity
    float blendStart[4];
    float blend;         // 0..1
    float current[4];
};

struct FlickerSettings {
    float amplitude[3] = {};
    float blendRate = 1.0f;
    float frameTime = 0.0f;
};
extern FlickerSettings flickerSettings;

void DynamicLight_UpdateFlicker(FlickerLight* light);
