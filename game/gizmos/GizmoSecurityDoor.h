#pragma once

// Security doors: a guarded doorway of a type from the type table, with its
// stand point, its flow outputs, three progress bits per door and the state
// machine of hatch, guard and doors run each frame by the manager.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

constexpr uint32_t kSecDoorGranted = 0x1;
constexpr uint32_t kSecDoorRewardDue = 0x4;
constexpr uint32_t kSecDoorRewardGiven = 0x8;
constexpr uint32_t kSecDoorCharacterHere = 0x20;
constexpr uint32_t kSecDoorCharacterAccess = 0x40;
constexpr uint32_t kSecDoorUserPlayer = 0x80;
constexpr uint32_t kSecDoorGuardOpenAnims = 0x200;
constexpr uint32_t kSecDoorGuardShown = 0x4000;

enum SecurityDoorState : uint16_t {
    kSecClosed = 0,
    kSecHatchOpening = 1,
    kSecHatchOpen = 2,
    kSecEntryGranted = 3,
    kSecEntryFailed = 4,
    kSecDoorsOpening = 5,
    kSecGuardLeaving = 6,
    kSecHatchClosing = 7,
    kSecFinished = 8,
    kSecSecondPhase = 9,
    kSecFadeOut = 11,
};

class GizmoSecurityDoor : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    void* user = nullptr; // not owned
    uint32_t doorFlags = 0;
    uint16_t state = kSecClosed;
    float standPoint[3] = {};
    float partTime = 1.0f;
    int16_t guardCharacterId = -1;
    int8_t typeIndex = 0;
    float guardAlpha = 0.0f;
    char linkedName[32] = {};
};

class GizmoSecurityDoorManager : public GizmoManager {
public:
    // Clears every door's at-the-door and access bits before the characters set them again.
    void Update(WorldInfo* level, float frameTime) override;
    // The state machine (a door without a guard or frame special; sounds through the hooks).
    void PostUpdate(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 6; }
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;

    WorldInfo* world = nullptr;
    uint8_t openSoundLatch = 1;
};

// What security doors ask of the sounds and the characters; a missing hook answers as absent.
struct SecurityDoorHooks {
    void (*playSound)(int32_t sample, const float* position);
    void (*entryHook)(GizmoSecurityDoor* door);
};
extern SecurityDoorHooks gSecurityDoor;
extern int32_t GizmoSecurityDoor_TypeId;

// The part of a character the access test reads: its type parameters' access
// mask and all-access bit, and those of its second type record when it has one.
struct SecurityDoorAccessView {
    uint16_t accessMask = 0;
    bool allAccess = false;
    bool hasAlt = false;
    uint16_t altAccessMask = 0;
    // The door type's mobj names the letter item.
    bool mobjIsLetter = false;
};
bool SecurityDoor_HasAccess(const SecurityDoorAccessView& character, const GizmoSecurityDoor* door);

void SecurityDoor_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoSecurityDoor_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoSecurityDoorManager_Create(WorldInfo* level);
