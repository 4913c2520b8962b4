#pragma once

// The parts of a character instance and of its animation triggers that the
// trigger handlers read: the model's locators, the pose, the world matrix,
// the terrain height, the sound definitions and the tracked looping sounds.

#include "gameapi/levels/ResourceRef.h"

#include <cstdint>

struct RyJointLocator;

// Model kinds.
constexpr int32_t kCharModelSkinned = 2;

struct CharModel {
    int32_t kind = 0;
    uint32_t locatorCount = 0;
    const RyJointLocator* locators = nullptr;
};

// A sound the character can be asked for by index; its resource gives the sample.
struct CharSFXDef {
    ResourceRef sample;
};

// A looping trigger sound the character keeps alive while its trigger fires.
class CharInstTrackingSFX {
public:
    virtual ~CharInstTrackingSFX() = default;
    CharInstTrackingSFX* next = nullptr;
    CharInstTrackingSFX* prev = nullptr;
    int32_t sample = -1;
    int32_t locator = -1;
    float position[3] = {};
    uint32_t age = 0;
    uint32_t handle = 0;
};

struct CharInstTrackedList {
    CharInstTrackingSFX* first = nullptr;
    CharInstTrackingSFX* last = nullptr;
    int32_t count = 0;
};

struct CharInst {
    const CharModel* model = nullptr;
    const CharModel* const* alternateModels = nullptr;
    int32_t alternateModel = -1; // -1 none
    const float* pose = nullptr; // joint matrices, 16 floats each
    uint32_t jointCount = 0;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float terrainHeight = 0.0f;
    CharSFXDef* sfxDefs = nullptr;
    int32_t sfxDefCount = 0;
    CharInstTrackedList trackedSfx;
};

// Frees the character's tracked sound entries.
void CharInst_ClearTrackedSFX(CharInst* character);

// "Animation Trigger SFX Data" with its locator base.
enum CharTriggerSfxMode : int32_t {
    kCharSfxGlobal = 0,
    kCharSfxCharacterSpecific = 1,
};
enum CharTriggerSfxFlags : uint32_t {
    kCharSfxMonitor = 1,
    kCharSfxController = 2,
    kCharSfxAtTerrainHeight = 4,
};

struct CharTriggerSfxData {
    uint64_t locatorMask = 0;
    int32_t atRoot = 0;
    int32_t mode = kCharSfxGlobal;
    int32_t soundIndex = 0;
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ResourceRef sample;
    float chance = 100.0f;
    uint32_t flags = 0;
    float volume = 100.0f;
};

struct CharTriggerContext {
    CharInst* character = nullptr;
    const CharTriggerSfxData* trigger = nullptr;
};
