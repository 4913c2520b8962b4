#pragma once

// The interactive display manager: the type registry, the permanent
// displays of the definition file, the level displays placed over scene
// objects, the players' display input, the draw hook and the camera hook.

#include "game/displays/InteractiveDisplay.h"

#include <cstdint>

struct RyParser;

constexpr int32_t kDisplayTypeCapacity = 8;
constexpr int32_t kLevelDisplayCapacity = 128;
constexpr int32_t kDisplayDrawWorldEvent = 4100;
constexpr int32_t kDisplayDrawOverlayEvent = 5300;
constexpr float kDisplayDeadZone = 0.3f;
extern const char* const kDisplayDefinitionPath; // "stuff\\interactivedisplay\\interactivedisplay.txt"

struct DisplayTypeRecord {
    char typeName[32] = {};
    char shortName[8] = {};
    InteractiveDisplayFactory factory = nullptr;
};

// The screen object's box (its render instance's min and max corners) and matrix; false without one.
bool Display_ObjectBox(KuboSpecial* object, float min[3], float max[3]);
bool Display_ObjectMatrix(KuboSpecial* object, float matrix[16]);

// One player's pad as the display input reads it.
struct DisplayPadInput {
    uint32_t pressed = 0;
    uint32_t held = 0;
    uint8_t stickX = 128;
    uint8_t stickY = 128;
};

class InteractiveDisplayManager {
public:
    void RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory);
    void InitializePerm(const char* path, uint8_t** cursor, uint8_t* const* end);
    void ReadDefinitions(RyParser* parser, uint8_t** cursor, uint8_t* const* end);
    void LevelLoad(WorldInfo* world);
    void LevelStarted(WorldInfo* world);
    void LevelUnload(WorldInfo* world);
    void Update(float dt);
    // The input step of Update over the given pads.
    void ReadInput(const DisplayPadInput* pads, int32_t count);
    void HandleDrawEvent(int32_t event);
    void UpdateCamera(float* eye, float* target);
    InteractiveDisplay* FindInTransition() const;
    InteractiveDisplay* FindByType(const char* typeName, int32_t n) const;
    InteractiveDisplay* FindEngaged(const char* typeName) const;
    const DisplayTypeRecord* FindType(const char* name) const;
    // Back to no types, no displays, no level and no caches (tests).
    void Reset();

    InteractiveDisplay** displays = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    float clock = 0.0f;
    float lastInputTime = 0.0f;
    float inputX = 0.0f;
    float inputY = 0.0f;
    uint32_t acceptPressed = 0;
    uint32_t secondaryPressed = 0;
    uint32_t pausedLastDraw = 0;
    DisplayTypeRecord types[kDisplayTypeCapacity];
    uint32_t typeCount = 0;
    // The current level's displays (kept for the world they were placed in).
    WorldInfo* levelWorld = nullptr;
    InteractiveDisplay** levelDisplays = nullptr;
    uint32_t levelCount = 0;
};
extern InteractiveDisplayManager theInteractiveDisplayManager;

// 1 while a permanent display is in its engage or disengage second (the
// pause request is refused then).
int32_t InteractiveDisplays_AnyOpen();
