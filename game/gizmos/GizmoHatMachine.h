#pragma once

// Hat machines (wardrobes): a cabinet with two doors that a character steps
// into; while it is inside the cabinet plays its animation, and it comes out
// wearing another hat, none, or shrugs when its type cannot wear one. The
// machine's own wardrobe object and the two shared door objects are reached
// through hooks that the specials and drawing code install.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;

constexpr uint32_t kHatMachineInUse = 0x100;
constexpr uint32_t kHatMachineFinished = 0x200;
constexpr uint32_t kHatMachineNoShadow = 0x800;

enum HatMachineUse : uint8_t { kHatIdle = 0, kHatEntering = 1, kHatInside = 2, kHatLeaving = 3 };

// The four wardrobe sounds, in the order of soundPlayed.
enum HatMachineSound : int32_t { kWardrobeEnter = 0, kWardrobeUse = 1, kWardrobeClose = 2, kWardrobeExit = 3 };
extern const char* const kHatMachineSoundNames[4];

// Hats a machine gives: none, the type's own special hat, the five muffs (the
// shared things list's entries 334 to 338).
constexpr int32_t kHatNone = 0;
constexpr int32_t kHatSpecial = 11;
constexpr int32_t kHatMuffsFirst = 334;

class GizmoHatMachine : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Finished" : nullptr; }
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    KuboSpecial* GetSpecial() override { return wardrobeObject; }

    // Ends the use: state, timer, in-use bit and the sounds played.
    void ClearUse();

    int8_t machineKind = 12;
    int8_t resolvedKind = 12;
    uint8_t useState = kHatIdle;
    uint8_t oldByte = 0x72;
    uint32_t machineFlags = 0;
    float exitPoint[3] = {};
    float shadowOffset[3] = {0.0f, 0.0f, -0.38f};
    uint16_t groundPitch = 0;
    uint16_t groundRoll = 0;
    float useRadiusScale = 1.0f;
    float useTime = 0.0f;
    float shadowScale = 0.0f;
    uint8_t soundPlayed[4] = {};
    KuboSpecial* wardrobeObject = nullptr;
    void* door1 = nullptr;
    void* door2 = nullptr;
    // The shadow's world point (shadowOffset turned by the y angle, on the ground).
    float shadowPoint[3] = {};
    // The level zone of a machine made at run time (-1 none).
    int16_t zone = -1;
};

class GizmoHatMachineManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 8; }
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

// What machines ask of the ground, sound and the game's random numbers.
// Ground height below a point (2000000 for none), with the ground's pitch and roll when asked.
float GizmoHatMachine_GroundHeight(WorldInfo* level, const float* point, uint16_t* pitch, uint16_t* roll);
// A game sample by name at a point.
void GizmoHatMachine_PlaySample(const char* name, const float* position);
// Adds a sample name to the level's sound list (the list keeps each name once).
void GizmoHatMachine_AddNamedSound(WorldInfo* level, const char* name);
uint32_t GizmoHatMachine_Random(); // 0..65535
// The machine's own instance of the level's "Wardrobe" object at the matrix; null without it.
KuboSpecial* GizmoHatMachine_InstanceWardrobe(WorldInfo* level, const float* matrix);
// The door objects "RobeDoor1" and "RobeDoor2"; null without them.
void* GizmoHatMachine_FindDoor(WorldInfo* level, const char* name);
void GizmoHatMachine_PlaceWardrobe(KuboSpecial* wardrobe, const float* matrix);
void GizmoHatMachine_ShowWardrobe(KuboSpecial* wardrobe, int32_t on);
// Restarts the wardrobe's animation from frame 0 (atEnd 0) or poses it at its last frame.
void GizmoHatMachine_PoseWardrobe(KuboSpecial* wardrobe, int32_t atEnd);
// The animation's current time in seconds and its speed.
float GizmoHatMachine_WardrobeTime(KuboSpecial* wardrobe);
float GizmoHatMachine_WardrobeSpeed(KuboSpecial* wardrobe);
int32_t GizmoHatMachine_ZoneOf(WorldInfo* level, const float* position);
bool GizmoHatMachine_ShadowSwitch();
bool GizmoHatMachine_BuilderPlaying();
float GizmoHatMachine_Clock(); // the game clock in seconds
void GizmoHatMachine_DrawShadow(const float* point, uint16_t pitch, uint16_t roll, float turn, float size, float opacity);
// A door at a matrix, posed at a frame of its own animation.
void GizmoHatMachine_DrawDoor(void* door, const float* matrix, float frame);
void GizmoHatMachine_DrawWardrobe(KuboSpecial* wardrobe, const float* matrix);

// -1 until registration.
extern int32_t GizmoHatMachine_TypeId;

void GizmoHatMachine_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The game table's name for the same routine.
void HatMachine_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoHatMachine_ProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoHatMachineManager_Create(WorldInfo* level);
// The door handles of the level, for every machine.
void GizmoHatMachine_InitLevel(WorldInfo* level);
// Nearest by squared distance to the position (no character) or, for a
// character, to the shadow point among machines that are on, not in use or
// finished, and whose exit has ground; null for none.
GizmoHatMachine* GizmoHatMachine_FindNearest(GizmoManager* manager, WorldInfo* level, const float* point,
                                             bool forCharacter, float* outDistance);
// The builder preview: the wardrobe and both doors at the placement; 1.
uint32_t GizmoHatMachineManager_DrawAt(GizmoHatMachineManager* manager, GizmoBase* gizmo, const float* position,
                                       uint16_t angleY);

// ---- the character side --------------------------------------------------

// What the machine use reads and writes of one character; the character code
// fills it each frame and applies what the step changed.
struct HatMachineCharacter {
    void* character = nullptr;
    bool hasInAnim = true;   // "hatmachine_in"
    bool hasOutAnim = true;  // "hatmachine_out"
    bool hasFailAnim = true; // "hatmachine_fail"
    bool hasShrugAnim = true;
    bool onGround = true;
    bool actionAllowsUse = true; // Character_ActionAllowsUse, or in "LightUp"
    bool useFree = true;         // its gizmo use is free
    bool autoUse = false;        // the action block's automatic state word 2 with its companion
    bool hatSupport = true;      // false: the type has no hats (or a blocking type flag)
    bool canTakeHat = true;      // false: the type's hat bit for its slot is clear and the slot is not the default
    bool hasSpecialHat = false;  // the type has hat 11
    bool shiftMuffs = false;     // the second type flag: the random muffs choice moves up by one
    bool carriesItem = false;
    bool lockFacing = false;
    bool animRunning = false;    // the current action animation still plays
    float centre[3] = {};
    float position[3] = {};
    float hangDistance = 0.0f;
    uint16_t yaw = 0;
    uint16_t yawCopy = 0;
    int32_t action = -1;
    int32_t actionAnim = -1;
    float actionTime = 0.0f;
    float actionTimer2 = 0.0f;
    float actionAnimTimer = 0.0f;
    GizmoHatMachine* actionObject = nullptr;
    GizmoHatMachine* useCandidate = nullptr; // use kind 43
    bool inMachine = false;
    int32_t hat = kHatNone;
    bool putAwayItems = false;   // set when the step asked the items code to put them away
    float moveVelocity[3] = {};
};

// Action and animation ids of the game's tables (fixed at start-up, -1 unset).
struct HatMachineIds {
    int32_t actionHatMachine = 114;
    int32_t actionShrug = -1;
    int32_t actionNone = -1; // the character's no-action
    int32_t animIn = -1;
    int32_t animOut = -1;
    int32_t animFail = -1;
    int32_t animShrug = -1;
};
extern HatMachineIds gHatMachineIds;

// The character's animation length in seconds (0 for none or no character).
float HatMachineCharacter_AnimLength(HatMachineCharacter* character, int32_t animation);
// The machine offered through the use links (Character_CheckUseReach of kind 43), and taken as the candidate.
void HatMachineCharacter_Offer(HatMachineCharacter* character, GizmoHatMachine* machine);

void Character_UpdateHatMachine(WorldInfo* level, HatMachineCharacter* character, bool request, float frameTime);
void Character_ReleaseHatMachine(HatMachineCharacter* character);
int32_t HatMachineAction_Move(HatMachineCharacter* character);
// -2 when the character wears a machine hat and bit 0 of the flags is set.
int32_t HatMachine_HatFlagsHook(int32_t hat, int32_t flags);
