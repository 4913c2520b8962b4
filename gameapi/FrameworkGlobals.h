#pragma once

// The framework's global objects that exist before the game's entry
// function: the enumeration tables editor properties use, the effects and
// cut-scene things, shared tables and view records. The framework unit builds
// them in one initialiser, in a fixed order, and destroys them in reverse
// order at exit.

#include "gameapi/BaseThing.h"
#include "gameapi/FrameworkEvent.h"

#include <cstdint>

// An enumeration entry: RyStrHash of the name, the value, the name. A list
// ends with an entry whose name is null.
struct EdEnumEntry {
    uint32_t hash;
    int32_t value;
    const char* name;
};

// Finds a name in a list (case-insensitive); the end entry when it is not there.
const EdEnumEntry* EdEnum_Find(const EdEnumEntry* list, const char* name);

// The effects thing: its particles-under-pages byte is read by the process pass.
class GlobalEffects : public BaseThing {
public:
    const char* GetName() const override { return "GlobalEffects"; }
    uint8_t particlesUnderPages = 0;
    uint8_t bytes[3] = {};
    uint32_t lastEngineFrame = 0;
};

class CutSceneThing : public BaseThing {
public:
    const char* GetName() const override { return "CutSceneThing"; }
    int32_t words[2] = {};
};

// A view record: camera matrix, then the view values.
struct FrameworkViewRecord {
    float camera[16];
    float fov = 0.75f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float nearPlane = 0.15f;
    float farPlane = 10000.0f;
    int32_t cleared[3] = {};
    FrameworkViewRecord();
};

struct AIBoundingBox {
    float colour[4];
    float halfSize[3] = {0.5f, 0.5f, 0.5f};
    float w = 1.0f;
};

struct AITuning {
    float values[7] = {0.999994f, 0.005f, 0.7f, -0.7f, 0.98f, 0.998f, 0.02f};
    float more[4] = {0.07f, 0.4f, 0.75f, 0.05f};
    float step = 0.1f;
    uint8_t flag = 1;
    float range = 10.0f;
    float cosNear = 0.9848f; // cos 10 degrees
    float angle = 55.0f;
    float cosFar = 0.5736f; // cos 55 degrees
    int32_t cleared = 0;
    int16_t cleared16 = 0;
    float gravity[4] = {0.0f, -5.0f, 0.0f, 1.0f};
};

struct SizeEntry {
    int32_t first;
    int32_t second;
    int32_t third;
};

struct FrameworkTextRecord {
    void* list = nullptr;
    char text[256] = {};
    int32_t words[3] = {5, 0, 0};
    float scales[3] = {1.0f, 1.0f, 1.0f};
    uint8_t byte = 0;
    char text2[256] = {};
};

struct ShapeRecord {
    uint16_t words[2] = {};
    uint8_t rest[236] = {};
};

// The framework unit's globals, in the order they are built.
struct FrameworkGlobals {
    AIBoundingBox aiBoundingBox;
    AITuning aiTuning;
    EdEnumEntry lightFalloff[3];
    EdEnumEntry keyframeRepeat[5];
    uint32_t debugColours[9] = {0xFFFF0000, 0xFF000000, 0xFF32CD32, 0xFF808080, 0xFF90EE90, 0xFFFFFF00, 0, 0, 0};
    int32_t sizes[3] = {10, 32, 64};
    SizeEntry sizeEntries[4] = {{2, 0, 0}, {8, 0, 0}, {32, 0, 0}, {64, 0, 0}};
    CutSceneThing cutSceneThing;
    FrameworkViewRecord view;
    FrameworkTextRecord text;
    uint16_t pairs[4][2] = {};
    float constants[5] = {2.0f, 5.4f, 4.0f, 16.0f, -0.6f};
    GlobalEffects globalEffects;
    EdEnumEntry defaultAnimSets[7];
    float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ShapeRecord shapes[40];
    uint8_t cleared32[32] = {};
    FrameworkEventData menuEvent;
    int32_t cleared17[17] = {};
    float colours[3][4] = {{0.28f, 0.28f, 0.0f, 1.0f}, {0.49f, 0.49f, 0.0f, 1.0f}, {0.32f, 0.32f, 0.0f, 1.0f}};
    float corners[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    float directions[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    float centre[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    float defaultColour[4];
    FrameworkViewRecord views[3];
    float viewColours[2][4];
    FrameworkViewRecord lastView;
    int32_t word = 0;
};

// The engine's default colour that several records start from.
extern const float kEngineDefaultColour[4];

// Builds the globals (only with flag 1 and priority 0xFFFF); a second call
// does nothing. Runs before the entry function; tests may call it again
// after FrameworkGlobals_Destroy.
void FrameworkGlobals_Initialise(int32_t flag, int32_t priority);
// Destroys them in reverse order (registered to run at exit).
void FrameworkGlobals_Destroy();
// Null before initialisation and after destruction.
FrameworkGlobals* FrameworkGlobals_Get();
