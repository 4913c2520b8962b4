#pragma once

// The search for the placed lights that reach a point: each candidate is
// weighed by distance, cone and flicker modifier and ranked into the small
// lists of a light result, with a key light for shadows and an accumulated
// specular direction.

#include "gameapi/lights/RTLLights.h"

#include <cstdint>

struct RTLLightResult {
    const RTLRecord* listA[3];
    float weightA[3];
    const RTLRecord* listB[3]; // Type 1
    float weightB[3];
    const RTLRecord* listC[3]; // Type 7, in the order found
    float weightC[3];
    int32_t countC;
    const RTLRecord* listD[5];
    float weightD[5];
    int32_t countD; // at most 5
    const RTLRecord* spot;     // the strongest Type 9
    float spotWeight;
    int32_t spotCount;
    const RTLRecord* keyLight; // the strongest light with Cast Shadows
    float keyDirection[3];
    float keyWeight;
    float unused[4];
    float keyChanged; // 1.0 when the key light changed in this search
    uint32_t keySerial; // low 16 bits
    // The lighting values the lighting step fills (the light data drawing
    // code reads): three directions towards the lights, their colours and
    // the ambient colour, then words of the later steps.
    float directions[3][3];
    float colours[3][3];
    float ambient[3];
    float values[50];
    float specularDirection[3];
    float specularWeight;
};

// Program-wide search state.
extern int32_t gRTLTooManyLights;
extern float gRTLModifiers[33];     // by Modifier Id, 1.0 as built
extern uint16_t gRTLLightClock;     // 65536 per turn
extern float gRTLWobbleAmplitude;

// The engine's own list of lights, searched when no block is given; null
// while the engine keeps none.
extern const RTLBlock* gRTLEngineLights;
// The program's switch for the engine-list search (on as built).
extern uint8_t gRTLSearchEngineLights;
// The lighting code a filled result is handed to; null: none.
using RTLApplyLights = void (*)(RTLLightResult* result, const float* objectPosition);
// RTL_ApplyLights as built.
extern RTLApplyLights gRTLApplyLights;

// Clears the lists, counts and value words and sets the three direction
// vectors and the specular direction to (1, 0, 0); the key light (with its
// serial and weight) is kept only while its serial still matches.
void RTL_PrepareResult(RTLLightResult* result);
// Prepares the result (a scratch one when null), searches the engine's list
// and then the block, and hands the result to the lighting code.
void RTL_LightObject(const float* objectPosition, RTLLightResult* result, const float* point, const RTLBlock* block,
                     const float* firstMatrix, const float* secondMatrix, int32_t selector, int32_t mode);
// Fills the result from the block's lights (the engine's list without a block). The
// matrices serve the coarse visibility test when no point is given.
void RTL_FindLights(const RTLBlock* block, RTLLightResult* result, const float* point, const float* firstMatrix,
                    const float* secondMatrix, int32_t selector, int32_t mode, int32_t pass);

// The lighting step: turns the ranked lists into three directional lights
// and an ambient colour. The strongest three of list A, the spot and list D
// (in that order) become the directional lights: a positional light's
// direction points from the object towards it, other lights keep their
// stored direction; each colour is the light's current colour times its
// multiplier and weight. The lights of list B (Type 1) add up to the ambient.
void RTL_ApplyLights(RTLLightResult* result, const float* objectPosition);

// The light data that drawing code reads is a light result: its lighting
// values hold the three directions, colours and the ambient colour.
using LightData = RTLLightResult;
// Resets a light data to no light (colours 0, directions the unit x axis).
inline void LightData_Init(LightData* data, int32_t) { RTL_PrepareResult(data); }
// The lights of the source that reach the position, lighting values filled
// (RTL_LightObject with the position as the object's place and the point);
// colours and ambient scaled by the brightness when it is not 1.0.
void RTL_SearchLights(const RTLBlock* source, LightData* out, const float* position, const float* matrix,
                      int32_t selector, float brightness, int32_t mode);

// A light set built for one drawn object: three directional slots, point and
// spot lists, occluders that shadow lights of their mask, and ambient terms.
constexpr int kLightSetDirectional = 3;
constexpr int kLightSetPoints = 8;
constexpr int kLightSetSpots = 4;
constexpr int kLightSetOccluders = 4;

struct LightSetSlot {
    const RTLRecord* light; // null: empty
    float weight;
    float colour[3];
    float direction[3];
};
struct LightSetPoint {
    const RTLRecord* light;
    float weight;
    float colour[3];
    float position[3];
    float range;
    float spotCosine;
    float direction[3]; // spots only
};
struct LightSetOccluder {
    uint16_t mask; // 0: shadows every light
    float amount;  // 0..1
};
struct LightSetRecord {
    LightSetSlot directional[kLightSetDirectional];
    int32_t pointCount;
    LightSetPoint points[kLightSetPoints];
    int32_t spotCount;
    LightSetPoint spots[kLightSetSpots];
    int32_t occluderCount;
    LightSetOccluder occluders[kLightSetOccluders];
    float ambient[3][3];
    float ambientSum[3];
    float fillDirection[3];
    // The current view's camera matrix, which turns lights directed by their
    // matrix; the caller fills it (identity when it has none).
    float cameraMatrix[16];
};

// Evaluates the set for an object matrix (null: no position), an optional
// view transform and a brightness.
void LightSet_Evaluate(const float* objectMatrix, const float* viewTransform, LightSetRecord* set, float brightness);
