#pragma once

// Mixing cauldrons: characters throw ingredient items in to brew the potion
// of one recipe, and drink it once it is mixed. The filling shows through
// eight specials, steam rises by the remaining count, the missing
// ingredients circle the rim; outputs "Filled", "Mixed" and "Active".

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct PotionRecord;

constexpr int32_t kMixerSpecials = 8;
constexpr int32_t kMixerTemplates = 25;
constexpr int32_t kMixerSectionVersion = 7;
// The ring characters stand on, as a squared radius (0.2518 squared).
constexpr float kMixerRingRadius = 0.2518f;
constexpr float kMixerRingMeasure = 0.0634032f;
constexpr int32_t kMixerUseKind = 40;

// Slots of a cauldron's specials.
enum MixerSpecialSlot : int32_t {
    kMixerEmpty, kMixerLid, kMixerLow, kMixerLowColour, kMixerHigh, kMixerHighColour, kMixerBoil, kMixerBoilColour,
};

// mixerFlags bits.
constexpr uint16_t kMixerComplete = 0x1;
constexpr uint16_t kMixerInUse = 0x4;
constexpr uint16_t kMixerNotUsable = 0x80;

struct MixerIngredientSlot {
    uint16_t itemTypeId = 0;
    uint8_t added = 0;
};

class GizmoMixer : public GizmoBase {
public:
    ~GizmoMixer() override;
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    void SetCollisionLayer(int32_t layer) override;

    // T, R and A of the recipe (0 without a potion; R is 0 when pre-filled).
    int32_t Total() const;
    int32_t Remaining() const;
    int32_t UsedSlots() const;
    // The rotation about y by the y angle, then the position.
    void PlacedMatrix(float* out) const;
    void UpdateSpecials();
    void RefreshRecipeKnown();

    float cauldronMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MixerIngredientSlot ingredients[4];
    KuboSpecial* specials[kMixerSpecials] = {};
    int32_t steamEffect = 0;
    int32_t fullEffect = 0;
    int32_t splashEffect = 0;
    float effectTime = 0.0f;
    float storedB = 0.0f;
    float splashTimer = 0.0f;
    uint16_t lastIngredient = 0;
    int32_t levelObjectId = 0;
    int32_t preFilled = 0;
    PotionRecord* potion = nullptr;
    int32_t state = 0;
    int16_t zoneIndex = -1;
    uint16_t mixerFlags = 0;
    float settleA = 0.5f;
    float settleB = 0.5f;
    float disturbTimer = 0.0f;
    bool recipeKnown = false;
};

class GizmoMixerManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kMixerSectionVersion; }
    void BeginLoad(WorldInfo* level) override;
    void EndLoad(WorldInfo* level) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    // The template specials in table order, null when the level has none of the name.
    KuboSpecial* templates[kMixerTemplates] = {};
};

// The effect table's entry spawned once (Effect_SpawnRef) and emitted as particles (Particles_EmitVel).
void GizmoMixer_SpawnEffect(int32_t entry, const float* position, int32_t parameter);
int32_t GizmoMixer_FindZone(WorldInfo* level, const float* position); // -1 without a scene
bool GizmoMixer_ZoneVisible(WorldInfo* level, int32_t zone);
// The world's things table holds a loaded "Cauldron" entry.
bool GizmoMixer_CauldronThingLoaded(WorldInfo* level);
void GizmoMixer_DrawItemModel(int32_t itemTypeId, const float* matrix, float opacity);
void GizmoMixer_ChangeEffect(const float* position);
void GizmoMixer_DrawLit(KuboSpecial* special, const float* matrix);
// The game clock and the second clock in seconds; the camera's rotation (4 x 4), null for identity.
float GizmoMixer_Clock();
float GizmoMixer_SecondClock();
const float* GizmoMixer_CameraRotation();
uint32_t GizmoMixer_Random();

// -1 until registration. The level-object kind (4 once the game sets it, -1 none).
extern int32_t GizmoMixer_TypeId;
extern int32_t gMixerLevelObjectKind;
// The potion-name word that marks the transformation potion.
extern const char* gMixerTransformKeyword;

extern const char* const kMixerTemplateNames[kMixerTemplates];

void Mixer_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoMixer_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoMixerManager* GizmoMixer_Manager(WorldInfo* level);
void GizmoMixerManager_CreateLevelObjects(GizmoMixerManager* manager);
// The empty cauldron at the placement; 1.
uint32_t GizmoMixerManager_DrawAt(GizmoMixerManager* manager, GizmoBase* gizmo, const float* position,
                                  uint16_t angleY);

// Without activeOnly the smallest squared distance; with it the ring measure
// |d^2 - 0.2518^2| over cauldrons that are on. The first of equal measures wins.
GizmoMixer* GizmoMixer_FindNearest(GizmoMixerManager* manager, const float* point, bool activeOnly,
                                   float* outDistance);
void GizmoMixer_GetMouth(const GizmoMixer* cauldron, float* out);

// A build-it pile assembling out of a cauldron, as the brick pile code shows it.
struct MixerBuildItPile {
    bool assembling = false;
    bool finished = false;
    int32_t brickCount = 0;
    float flightTimer = 0.0f;
    float flightTime = 0.0f;
    float position[3] = {};
    // The brick in flight: its start and end matrices (4 x 4) and its special.
    const float* startMatrix = nullptr;
    const float* endMatrix = nullptr;
    KuboSpecial* brick = nullptr;
};
// The brick in flight from the nearest cauldron's mouth, with its streak; nothing at a flight fraction of 0
// or below (the flight has no pose there).
void GizmoMixer_DrawBuildIt(GizmoMixerManager* manager, const MixerBuildItPile* pile);
int32_t GizmoMixer_NeedsIngredient(GizmoMixer* cauldron, const void* item);
void GizmoMixer_AddIngredient(GizmoMixer* cauldron, const void* item);
void GizmoMixer_RejectIngredient(GizmoMixer* cauldron, const void* item);

// ---- the character side --------------------------------------------------

// What the cauldron use reads and writes of one character; the character
// code fills it each frame and applies what the step changed.
struct MixerCharacter {
    void* identity = nullptr;
    struct CharacterInstance* character = nullptr; // the drinker a potion's start routine gets, null none
    bool pendingTransform = false; // a temporary change of kind 16
    bool playerControlled = false;
    uint8_t inputRequest = 0;
    bool actionAllowsUse = false;
    bool actionPressed = false;
    bool hasUseCandidate = false; // Character_NotUsingGizmo (40) is false
    bool canDrinkAbility39 = true; // false for types with flag 0x4000000
    bool carriesIngredient = false; // the ingredient ability in the item-ability mask
    bool hasDepositAnim = false;
    bool hasDrinkAnim = false;
    bool actionAnimCurrent = false;
    bool lockFacing = false;
    bool holdingItem = false;
    bool potionCupLoaded = false;
    float position[3] = {};
    float searchPoint[3] = {};
    float hangDistance = 0.0f;
    uint32_t contactFlags = 0;
    uint16_t facing = 0;
    GizmoMixer* usedMixer = nullptr; // Character_GetUsedMixer
    int32_t action = -1;
    int32_t actionAnim = -1;
    int32_t actionPhase = 0;
    float actionTime = 0.0f;
    float actionTimer = 0.0f;
    float poseBlend = 0.0f;
    void* actionObject = nullptr;
    void* actionSecondObject = nullptr;
    float actionPoint[3] = {};
    float moveVelocity[3] = {};
};

constexpr uint32_t kContactAtCauldron = 1u << 28;

// The character's best ingredient: taken out (takeOut) or only looked for; its item slot or null.
void* GizmoMixerCharacter_BestIngredient(MixerCharacter* character, bool takeOut, int32_t mode);
// The cauldron offered to the character as its use candidate.
void GizmoMixerCharacter_Offer(MixerCharacter* character, GizmoMixer* cauldron);
float GizmoMixerCharacter_AnimTime(MixerCharacter* character, int32_t animation);
bool GizmoMixerCharacter_BuilderPlaying();
void GizmoMixerCharacter_MarkHint(const char* hint);
void GizmoMixerCharacter_PutAwayItems(MixerCharacter* character);
void GizmoMixerCharacter_Rumble(MixerCharacter* character, int32_t frames);
void GizmoMixerCharacter_PlaySound(int32_t sound, MixerCharacter* character);
// The marker text "£" at a point with an opacity byte.
void GizmoMixerCharacter_WorldText(const char* text, const float* position, uint8_t opacity);

void GizmoMixer_UpdateCharacter(GizmoMixerManager* manager, MixerCharacter* character, float frameTime);
int32_t GizmoMixer_ActionMove(MixerCharacter* character);
