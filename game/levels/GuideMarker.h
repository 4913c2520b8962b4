#pragma once

// The guide's marker animation (its spin, pulse and fade, the sparkle's
// phases, the light's colour) and its debug page of tasks and doors.

#include <cstdint>

class DynamicLightObject;
class GuideManager;
struct CharacterInstance;
struct RyRenderTarget;
struct WorldInfo;

constexpr float kMarkerSpinRate = 2.5f;
constexpr float kMarkerPulseRate = 0.5f;
constexpr float kMarkerFreeRate = 1.0f;
constexpr float kMarkerHideAlpha = 0.1f;
constexpr float kMarkerLightAlpha = 0.66f;
constexpr int32_t kMarkerSparkleParticles = 80;
extern const float kMarkerSparkleRates[4];
extern const float kMarkerLightColour[3];

struct GuideMarker {
    float spin = 0.5f, pulse = 0.5f, free = 0.0f;
    float sparkle[4] = {};
    float alpha = 0.0f;
    uint8_t visible = 0;
    // The light: its colour this frame and whether it shows.
    float light[3] = {};
    uint8_t lightOn = 0;
    // The sparkle's picture, rendered each frame through its callback (null
    // until first drawn, or when the target pool is used up).
    RyRenderTarget* sparkleTarget = nullptr;
    // The light object that carries the light, in its scene slot's light
    // list (null until first shown).
    DynamicLightObject* lightObject = nullptr;
    int32_t lightSlot = -1;
};

// What the marker reaches outside itself (null: skipped).
struct GuideMarkerServices {
    // 80 sparkle particles at the marker.
    void (*emitSparkle)(int32_t count) = nullptr;
    // The marker model at a matrix, faded by alpha.
    void (*drawMarker)(const float* matrix, float alpha) = nullptr;
    // The sparkle model, under the sparkle camera, with the marker's phases.
    void (*drawSparkle)(const GuideMarker* marker) = nullptr;
};
extern GuideMarkerServices gGuideMarkerServices;
// The first player's newly pressed buttons and pad status, from the first pad
// slot's engine record; false without one.
bool GuideMarker_FirstPad(uint32_t* pressed, uint32_t* status);

// One frame: active while the marker has something to point at; shown while
// the guide character (or the guide door) is.
void GuideMarker_Animate(GuideMarker* marker, float dt, bool active, bool shown);
// The light follows the marker, pulsing once it is mostly faded in; it shows
// only while the task has a guide character.
void GuideMarker_UpdateLight(GuideMarker* marker, bool hasGuideCharacter);
// The light object at the point in the scene slot's light list while the
// light shows (made on first need), switched off otherwise.
constexpr float kMarkerLightRadius = 3.0f;
void GuideMarker_PlaceLight(GuideMarker* marker, int32_t sceneSlot, const float* at);

// The debug page's switch and its door columns' offset.
extern uint8_t gGuideDebugPage;
extern float gGuideDebugColumnOffset;
constexpr float kGuideDebugColumnStep = 75.0f;
// Button 0x1000 with status bit 2 toggles the page; 0x8000 and 0x2000 move
// the door columns left and right.
void GuideManager_DebugInput(uint32_t pressed, uint32_t status);
void GuideManager_DrawDebug(const GuideManager* guide, WorldInfo* world);

// The render-sparkle switch (on).
extern uint8_t gGuideRenderSparkle;
constexpr int32_t kMarkerSparkleSize = 128;
// The sparkle camera: identity matrix, aspect 0.75, near 0.15, far 10000.
constexpr float kMarkerSparkleAspect = 0.75f;
constexpr float kMarkerSparkleNear = 0.15f;
constexpr float kMarkerSparkleFar = 10000.0f;
// The marker's matrix: the guide character's turned half a circle about its
// up axis and on by the spin phase (one turn per unit).
void GuideMarker_Matrix(const float* characterMatrix, float spin, float out[16]);
// The marker and its sparkle at the guide character, while the marker shows.
void GuideMarker_Draw(GuideMarker* marker, const CharacterInstance* guide);
// The sparkle target's callback: the sparkle model under the sparkle camera.
void GuideMarker_RenderSparkle(void* marker);
// Gives the sparkle target and the light object back.
void GuideMarker_Release(GuideMarker* marker);
