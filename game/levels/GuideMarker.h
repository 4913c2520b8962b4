#pragma once

// The guide's marker animation (its spin, pulse and fade, the sparkle's
// phases, the light's colour) and its debug page of tasks and doors.

#include <cstdint>

class GuideManager;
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
};

// What the marker reaches outside itself (null: skipped).
struct GuideMarkerServices {
    // 80 sparkle particles at the marker.
    void (*emitSparkle)(int32_t count) = nullptr;
    // One line of the debug page in 640 x 224 screen units, colour 0xAARRGGBB.
    void (*print)(float x, float y, float scale, uint32_t colour, const char* text) = nullptr;
    // The first player's newly pressed buttons and pad status; false without a pad.
    bool (*pad)(uint32_t* pressed, uint32_t* status) = nullptr;
};
extern GuideMarkerServices gGuideMarkerServices;

// One frame: active while the marker has something to point at; shown while
// the guide character (or the guide door) is.
void GuideMarker_Animate(GuideMarker* marker, float dt, bool active, bool shown);
// The light follows the marker, pulsing once it is mostly faded in; it shows
// only while the task has a guide character.
void GuideMarker_UpdateLight(GuideMarker* marker, bool hasGuideCharacter);

// The debug page's switch and its door columns' offset.
extern uint8_t gGuideDebugPage;
extern float gGuideDebugColumnOffset;
constexpr float kGuideDebugColumnStep = 75.0f;
// Button 0x1000 with status bit 2 toggles the page; 0x8000 and 0x2000 move
// the door columns left and right.
void GuideManager_DebugInput(uint32_t pressed, uint32_t status);
void GuideManager_DrawDebug(const GuideManager* guide, WorldInfo* world);
