#pragma once

// Placed detonators: one fixed table of objects characters put down (timed
// bombs, walking bombs, decoys and doubles of their owner), the type registry,
// lookups by owner, drawing with the blinking lamp, the control routine that
// places, picks up and sets them off with one button, and the per-frame
// update that runs their fuses and moves what they carry.

#include "game/basics/PathGeometry.h"
#include "ry2api/rycore/ryspline.h"

#include <cstdint>

struct CharacterInstance;
struct PlacedDetonator;
struct RySceneSpline;
struct GamePadState;

constexpr int32_t kDetonatorTypes = 5;
constexpr int32_t kDetonatorNameChars = 16;
constexpr float kDetonatorTapTime = 0.3f;
constexpr float kDetonatorFuseDelay = 0.7f;
constexpr float kDetonatorLift = 0.0775f;
constexpr float kDetonatorSpacing = 0.155f;
constexpr int32_t kSoundDetonatorRefused = 71;
extern float gDetonateHoldTime; // 0.7 + the tap time

enum : uint16_t {
    kDetCarriesCharacter = 0x01,
    kDetDrives = 0x02,
    kDetRootMotion = 0x04,
    kDetFollowsPath = 0x08,
    kDetNoFuse = 0x10,
    kDetCopiesOwner = 0x20,
    kDetNoBlast = 0x80,
    kDetFacesOwner = 0x100,
};

enum : uint32_t {
    kDetInUse = 0x100,
    kDetDrawn = 0x200,
    kDetOnPath = 0x400,
    kDetBackwards = 0x800,
    kDetJoinedPath = 0x1000,
};

// The carried character's path bit (its second status word) while a walking bomb walks a path.
constexpr uint32_t kStatus2OnPath = 0x400000;

struct DetonatorType {
    float fuse = 0.0f;
    float spare = 0.0f; // the walking speed of walking bombs
    uint16_t flags = 0;
    int16_t placedObject = -1;
    int16_t litObject = -1;
    int16_t unlitObject = -1;
    float drawOffset[3] = {};
    int16_t placeSound = -1;
    int16_t tickSound = -1;
    int16_t beepSound = -1;
    int16_t armedTickSound = -1;
    int16_t explodeSound = -1;
    int16_t characterType = -1;
    int16_t startAnimation = -1;
    char name[kDetonatorNameChars] = {};
    void (*placeHook)(PlacedDetonator* record) = nullptr;
};

struct PlacedDetonator {
    float base[3];
    float world[3];
    float screen[3];
    CharacterInstance* owner;
    uint32_t flags; // low byte the type
    uint16_t angles[3]; // pitch, yaw, roll
    float age;
    CharacterInstance* carried;
    const RySceneSpline* path; // the walking path it follows, or null
    RySpline pathView;         // that path's points as the walker reads them
    PathFollower walker;       // point index, loop and finished flags, distances, position, fraction
    float pathStartFraction;
    uint8_t playerIndex;
};

struct DetonatorName {
    uint16_t id;
    const char* name;
};

struct DetonatorTable {
    PlacedDetonator* records;
    DetonatorType types[kDetonatorTypes];
    uint8_t recordCount;
    uint8_t typeCount;
    int16_t effects[3];
    int16_t timedEffect;
    void (*explodeHook)(PlacedDetonator* record, float* radius);
    const DetonatorName* names;
};

// The pad button and the two animations the detonator control uses.
struct DetonatorServices {
    // The pad's detonator button (the character's pad record, words 1 and 2, against this mask).
    uint32_t button = 0x20; // the special button of the default layout
    int32_t putdownAnim = 146, pickupAnim = 107;
};
extern DetonatorServices gDetonatorServices;
DetonatorServices DetonatorServices_Defaults();

// The table (null until set up).
DetonatorTable* Detonators_Table();
void Detonators_Init(int32_t recordCount, int16_t effect1, int16_t effect2, int16_t effect3, int16_t timedEffect,
                     uint8_t** bumpCursor, int32_t ignored, const DetonatorName* names);
// Forgets the table (the permanent region that held it is gone).
void Detonators_Release();
void Detonators_SetExplodeHook(void (*hook)(PlacedDetonator* record, float* radius));
int32_t Detonators_RegisterType(const DetonatorType* definition);
int16_t Detonators_GetLitObject(int32_t type);
PlacedDetonator* Detonators_FindFirstOwnedBy(const CharacterInstance* character);
int32_t Detonators_OwnerHasType(const CharacterInstance* character, int32_t type);
PlacedDetonator* Thing_FindOwnedBy(const CharacterInstance* owner, float range);
void Detonators_Clear();
int32_t Detonators_TypeIdByName(const char* name);
void Detonators_Draw();
// The game's four types, registered at start-up.
void Detonators_RegisterGameTypes(const char* walkingBombName);

// Armed: the fuse has burnt to its time, or the owner holds the button long enough.
bool Detonator_IsArmed(const PlacedDetonator* record);
// The character's "detonator_type": -1 for a character without detonators.
int32_t Detonator_CharacterType(const CharacterInstance* character);
int32_t Detonators_AllowedFor(const CharacterInstance* character, int32_t type);
void Character_DetonatorControl(void* world, CharacterInstance* character);
PlacedDetonator* Detonator_Place(void* world, CharacterInstance* character);
// Turns a new object with a carried character towards a walking-bomb path within 20 degrees ahead.
void Detonator_AlignToPath(void* world, PlacedDetonator* record);
void Detonators_Explode(void* world, PlacedDetonator* record, int32_t keepCarried);
// The PickUpDetonator row's handler: walks the character to the stand point behind the object.
uint32_t PickUpDetonator_Move(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                              float stickAmount, float blendRates[3]);
void Detonators_Update(void* world);
