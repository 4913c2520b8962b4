#pragma once

// Security doors: a guarded doorway of a type from the type table, with its
// stand point, its flow outputs, three progress bits per door and the state
// machine of hatch, guard and doors run each frame by the manager.

#include "game/chartypes/CharRecords.h"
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
constexpr uint32_t kSecDoorGuardIdle = 0x100;
constexpr uint32_t kSecDoorGuardOpenAnims = 0x200;
constexpr uint32_t kSecDoorGuardAccessNo = 0x400;
constexpr uint32_t kSecDoorGuardIdle2 = 0x800;
constexpr uint32_t kSecDoorGuardIn = 0x1000;
constexpr uint32_t kSecDoorGuardOut = 0x2000;
constexpr uint32_t kSecDoorGuardAnimFlags = 0x3F00;
constexpr uint32_t kSecDoorGuardShown = 0x4000;
// Set by the scripts: the door's button is worked by a hack.
constexpr uint32_t kSecDoorButtonHack = 0x10000;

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

struct SecurityDoorCharacter;
struct KuboSpecial;

class GizmoSecurityDoor : public GizmoBase {
public:
    ~GizmoSecurityDoor() override;
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void SetVisible(int32_t on) override;

    // World matrices: the frame, then the left and right hatch and the left and right door.
    float frameMatrix[16];
    float partMatrices[4][16];
    SecurityDoorCharacter* user = nullptr; // not owned
    // The first is the frame special's engine object; -1 until the frame special is found.
    int32_t engineObjects[5] = {-1, -1, -1, -1, -1};
    uint32_t doorFlags = 0;
    uint16_t state = kSecClosed;
    float standPoint[3] = {};
    uint16_t groundTilt[2] = {};
    float partTime = 1.0f;
    // The guard's animations; its engine instance is the door's own (null without a guard definition).
    CharAnimController guard;
    int16_t guardCharacterId = -1;
    int8_t typeIndex = 0;
    float guardAlpha = 0.0f;
    char linkedName[32] = {};
    KuboSpecial* linkedSpecial = nullptr; // not owned
    KuboSpecial* frameSpecial = nullptr;  // owned
};

enum SecurityDoorPart { kSecPartLeftHatch, kSecPartRightHatch, kSecPartLeftDoor, kSecPartRightDoor };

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
    // Releases the door's guard instance.
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    // The parts, the guard, the floor marker and the prompt of every visible door.
    void Draw(WorldInfo* level, float frameTime) override;
    // The builder's preview: the frame special at the placement, faded by the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    // The level's sounds: each door's open and close sounds, and the knock for the "Enemy" type.
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t, uint16_t angleY,
                          uint16_t, int32_t owner) override;

    WorldInfo* world = nullptr;
    uint8_t openSoundLatch = 1;
    float clock = 0.0f; // seconds of drawing: the prompt's wobble
};

// What security doors ask of the sounds and the characters; a missing hook answers as absent.
struct SecurityDoorCharacter;
// What a door asks of the game: its sounds and the level's sound list, the
// doorway push, reward studs, the letter menu, the fade, and the character's
// action and animations through its record.
void SecurityDoor_PlaySound(int32_t sample, const float* position);
// Every character but the excluded user within the radius is pushed out.
void SecurityDoor_PushOut(const float* centre, float radius, SecurityDoorCharacter* excluded, float strength);
int32_t SecurityDoor_SampleIndex(const char* name); // -1 when unknown
void SecurityDoor_AddSound(int32_t sample);         // to the level's sound list
void SecurityDoor_SetCharacterAction(SecurityDoorCharacter* c, int32_t action);
bool SecurityDoor_CharacterHasAnim(SecurityDoorCharacter* c, int32_t anim);
float SecurityDoor_CharacterAnimTime(SecurityDoorCharacter* c, int32_t anim);
void SecurityDoor_Refuse(SecurityDoorCharacter* c);
void SecurityDoor_ResetCharacterAnim(SecurityDoorCharacter* c);
// The delivered letter leaves its carrier's hands and the level.
void SecurityDoor_HideCarriedItem(void* item);
// The floor marker (thing -1: the game's default) at the point with the ground tilt.
void SecurityDoor_DrawFloorMarker(WorldInfo* level, int32_t thing, const float* point, const uint16_t* tilt,
                                  float alpha);
// Some player carries the letter item.
bool SecurityDoor_PlayerCarriesLetter();

// A level thing's own animated matrix at the frame; false when it has no animation.
bool SecurityDoor_ThingAnimMatrix(WorldInfo* level, int32_t thing, float frame, float* matrix);

// Studs of the current reward value thrown from the point; false when no reward value is set.
bool SecurityDoor_SpawnRewardStuds(const float* position, const float* direction, float speed);
extern int32_t GizmoSecurityDoor_TypeId;

// The part of a character the access test reads: its type parameters' access
// mask and all-access bit, and those of its second type record when it has one.
struct SecurityDoorAccessView {
    uint16_t accessMask = 0;
    bool allAccess = false;
    bool hasAlt = false;
    uint16_t altAccessMask = 0;
};
// The item a letter door takes.
constexpr const char* kSecurityLetterItem = "redOwl_Letter";
bool SecurityDoor_HasAccess(const SecurityDoorAccessView& character, const GizmoSecurityDoor* door);
// The door's type record; null without a table or for an index outside it.
struct SecurityDoorType;
const SecurityDoorType* SecurityDoor_TypeOf(const GizmoSecurityDoor* door);

// The character's side of a security door: the fields of the character record
// that the door search, entry and movement read and write.
struct SecurityDoorCharacter {
    void* character = nullptr;    // the game's character record the view was made of, null none
    bool enabled = true;
    bool playerControlled = false;
    bool hasPlayerSlot = false;
    bool actionAllowsUse = false; // Character_ActionAllowsUse
    bool carriesLetter = false;   // Character_IsCarryingItem of the letter
    bool cannotUseSecurityDoors = false; // the type parameters' and record's refusal bits
    bool lockFacing = false;
    bool statusBit0 = false;      // charStatusBits bit 0
    uint8_t actionSubState = 0;
    int32_t action = -1;
    int32_t pendingAction = -1;   // Character_IsUsingObject: waiting to begin this action
    void* actionObject = nullptr;
    int32_t actionAnim = -1;
    uint8_t actionPhase = 0;
    uint32_t actionFlags = 0;
    float actionTime = 0.0f;
    float actionAnimLength = 1.0f;
    bool animPlayingActionAnim = false;
    int16_t charTypeId = 0;
    uint16_t facing = 0, yaw = 0, yawCopy = 0;
    uint32_t stateBits = 0;
    uint32_t moveFlags = 0;
    uint8_t promptTypeIndex = 0;
    float hangDistance = 0.0f;
    float position[3] = {};
    float searchPoint[3] = {};
    float moveVelocity[3] = {};
    uint32_t padButtons = 0;
    SecurityDoorAccessView access;
};

// The game's ids, installed at start-up; -1 when the game has none.
struct SecurityDoorIds {
    int32_t actionSecurity = -1, actionWaiting = -1, actionLightUp = -1, actionSuperCarry = -1;
    int32_t animAccessNo = -1, animSecurity3 = -1, animSwimAccessWave = -1, animIdle = -1, animSecurity = -1;
    uint32_t useButton = 0x20;
    bool builderPlaying = false;
    bool alwaysShowMarkers = false; // the game's always-show switch
    const char* promptGlyph = "\xC2\xA3"; // the sparkle glyph of the world-text font
    uint64_t rewardValue = 0;       // the studs of the current reward row; 0 when it is not valid
};
extern SecurityDoorIds gSecurityDoorIds;
extern void* redbrickCarriedObject;
extern int32_t securityDoorKnockSound;

constexpr uint32_t kMoveUsePrompt = 0x200;
constexpr uint32_t kMovePromptAccess = 0x400;

void Character_UpdateSecurityDoor(WorldInfo* level, GizmoManager* manager, SecurityDoorCharacter* c, float dt);
void SecurityDoor_TryEnter(SecurityDoorCharacter* c, GizmoSecurityDoor* door);
bool SecurityDoor_ChooseEntryAnims(SecurityDoorCharacter* c, GizmoSecurityDoor* door, int32_t* characterAnim,
                                   int32_t* guardAnim, bool needGuard);
bool SecurityAction_Move(SecurityDoorCharacter* c);
void Character_ReleaseSecurityDoor(SecurityDoorCharacter* c);
bool SecurityDoor_LetterDoorInReach(GizmoManager* manager, SecurityDoorCharacter* c);
// The prompt's closeness of the nearest player: 1 at the stand point, 0 at 2 units or more.
float SecurityDoor_PromptCloseness(const GizmoSecurityDoor* door, const float* playerPosition);

// The guard's animations, by the names its character's animation set gives them.
enum SecurityGuardAnim {
    kSecGuardAccessYes, kSecGuardAccessOpen, kSecGuardAccessOpenIdle, kSecGuardAccessClose, kSecGuardAccessNo,
    kSecGuardIdle, kSecGuardIdle2, kSecGuardIn, kSecGuardOut, kSecGuardSecurity3, kSecGuardAnimCount
};
// The action id of the name (-1 when the game has none).
int32_t SecurityDoor_GuardAnim(SecurityGuardAnim which);
// The guard's loaded character record, null without a guard.
const CharRecord* SecurityDoor_GuardRecord(const GizmoSecurityDoor* door);
// The guard search's callback: 1 when the character guards the door's type and became its guard.
int SecurityDoor_SetupGuard(CharRecord* record, CharListEntry* entry, void* door);
// The guard's animation has reached its exit frame (always, for a door without a guard).
bool SecurityDoor_GuardFinished(const GizmoSecurityDoor* door);
void SecurityDoor_SetGuardNext(GizmoSecurityDoor* door, int32_t action);
// "access_yes", or "in" / "idle" for an "always_draw_character" type, at its exit frame.
void SecurityDoor_SetGuardResting(GizmoSecurityDoor* door);
void SecurityDoor_ReleaseGuard(GizmoSecurityDoor* door);

// The frame's placement: the linked special's when there is one, else the door's.
void SecurityDoor_GetFramePlacement(const GizmoSecurityDoor* door, float* position, uint16_t* angleY);
// The frame and the four parts' world matrices at the hatch and door frames.
void SecurityDoor_PlaceParts(GizmoSecurityDoor* door, WorldInfo* level, float hatchFrame, float doorFrame);
extern int32_t securityDoorPromptMaterial;
void SecurityDoor_SetPromptMaterial(int32_t value);
// The scale of the security doors' world-text label; 2.25 at start-up.
constexpr float kSecurityDoorLabelScale = 2.25f;
extern float securityDoorLabelScale;
void SecurityDoor_SetLabelScale(float value);

void SecurityDoor_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoSecurityDoor_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoSecurityDoorManager_Create(WorldInfo* level);
