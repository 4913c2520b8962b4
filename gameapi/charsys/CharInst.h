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

// The character's sound definitions are its definition's "SFX" objects.
struct CharSFX;
using CharSFXDef = CharSFX;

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

// An intrusive list of nodes with next and prev links.
template <class T>
struct CharInstList {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;

    void Append(T* node)
    {
        node->next = nullptr;
        node->prev = last;
        (last ? last->next : first) = node;
        last = node;
        ++count;
    }
    // The node must be on this list.
    void Unlink(T* node)
    {
        (node->prev ? node->prev->next : first) = node->next;
        (node->next ? node->next->prev : last) = node->prev;
        node->next = node->prev = nullptr;
        --count;
    }
};
using CharInstTrackedList = CharInstList<CharInstTrackingSFX>;

struct CharTerrainParams {
    float radius = 0.3f;
    float yScale = 1.0f;
    float offset[3] = {};
};

struct CharDefinition;
struct CharAnimEntry;
class CharAnimState;
class CharAttachmentInst;
struct CharInst;

// A tracked visual effect: one per (effect, locator) pair while its trigger fires.
class CharInstTrackingVFX {
public:
    virtual ~CharInstTrackingVFX() = default;
    CharInstTrackingVFX* next = nullptr;
    CharInstTrackingVFX* prev = nullptr;
    CharInst* owner = nullptr;
    int32_t effect = -1;
    int32_t locator = -1;
    int32_t handle = -1; // instance id in the level's effect set, -1 until started
    uint32_t age = 0;
};

// A tracked particle emitter.
class CharInstTrackingPTL {
public:
    virtual ~CharInstTrackingPTL() = default;
    CharInstTrackingPTL* next = nullptr;
    CharInstTrackingPTL* prev = nullptr;
    int32_t particleType = -1;
    int32_t locator = -1;
    int32_t emitter = -1; // -1 until created
    uint32_t age = 0;
};

// A per-joint or blend-shape hook for the next evaluation; deleted after it.
class CharInstModifier {
public:
    virtual ~CharInstModifier() = default;
    void* callback = nullptr;
    uintptr_t arguments[2] = {};
};

constexpr int32_t kCharInstModifiers = 32;
constexpr int32_t kCharInstViews = 3;

struct CharInst {
    // What the trigger handlers read: the model's locators (an alternate
    // model when one is chosen), the pose of the last evaluation, the world
    // matrix and the floor height (the sound definitions are the definition's).
    const CharModel* model = nullptr;
    const CharModel* const* alternateModels = nullptr;
    int32_t alternateModel = -1; // -1 none
    const float* pose = nullptr; // joint matrices, 16 floats each (jointMatrices once evaluated)
    uint32_t jointCount = 0;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // the instance's world matrix
    float terrainHeight = 0.0f; // the floor height trigger effects may be placed at
    CharInstTrackedList trackedSfx;

    CharDefinition* charDef = nullptr;
    void* levelContainer = nullptr;
    float prevWorldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float* prevJointMatrices = nullptr;
    uint8_t prevValid = 0;
    uint8_t noBlurOnce = 0;
    uint32_t prevHadMatrix = 0;
    int32_t prevLod = -1;
    uint32_t viewStamps[kCharInstViews] = {};
    uint32_t evalStamp = 0;
    int32_t layerCount = 0;
    uint16_t layerIds[32] = {};
    float* jointMatrices = nullptr;
    float** blendShapeBuffers = nullptr;
    uint8_t evaluated = 0;
    uint8_t snapOnce = 0;
    int32_t forcedLod = -1;
    int32_t maxLod = 0x7fffffff;
    int32_t minLod = -1;
    int32_t lod = 0;
    float alpha = 1.0f;
    CharTerrainParams terrainParams;
    float frameTime = 0.0f;
    CharAnimState* stateHead = nullptr; // the newest
    CharAnimState* stateTail = nullptr; // the oldest
    int32_t stateCount = 0;
    uint32_t nextStateSerial = 1;
    CharAnimState* oneShotState = nullptr;
    uint8_t highlightOn = 0;
    int32_t highlightJoint = 0;
    uint32_t layerMask = 1;
    CharInstModifier* jointModifiers[kCharInstModifiers] = {};
    int32_t jointModifierJoints[kCharInstModifiers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t jointModifierCount = 0;
    CharInstModifier* blendShapeModifiers[kCharInstModifiers] = {};
    int32_t blendShapeModifierCount = 0;
    uint8_t noShadow = 0;
    uint8_t noZoneCull = 0;
    CharInstList<CharInstTrackingVFX> trackedVfx;
    CharInstList<CharInstTrackingPTL> trackedPtl;
    void* owner = nullptr;
    CharInstList<CharAttachmentInst> attachments;
    CharAttachmentInst** attachmentSlots = nullptr;
    int32_t attachmentSlotCount = 0;
    void* materialTable = nullptr;
    int32_t materialCount = 0;
    void* materialTable2 = nullptr;
    int32_t materialCount2 = 0;
    uint8_t materialOverride = 0;
    // Links of the global list and of the definition's list of instances.
    CharInst* globalNext = nullptr;
    CharInst* globalPrev = nullptr;
    CharInst* defNext = nullptr;
    CharInst* defPrev = nullptr;
    int32_t poseFlag = 0; // the game's flag of its last posing
};

// The sample of the character's sound number `index` (its definition's sound
// definition of that number); null when the number is out of range or has none.
const ResourceRef* CharInst_SoundSample(const CharInst* character, int32_t index);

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
