#pragma once

// Build-it piles: a heap of loose bricks that assembles, one brick after the
// other, into a finished object while its assembling flag is raised; the
// finish bumps the bricks, jolts the camera and pays out the reward once.
// Bricks fly from their start to their end placements (the type moves them
// itself). The type is in the framework's default table only: in this game
// no pile exists and every look-up gives null or 0.

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

struct CharacterInstance;
struct GameAnimSet;
class KuboSpecial;

constexpr uint16_t kBuildItSideBump = 0x0001;
constexpr uint16_t kBuildItHideFinished = 0x0002;
constexpr uint16_t kBuildItPushNearest = 0x0010;
constexpr uint16_t kBuildItPushOthers = 0x0020;
constexpr uint16_t kBuildItCauldron = 0x0040;
constexpr uint16_t kBuildItHurtsOnRelease = 0x0080;
constexpr uint16_t kBuildItMirrored = 0x0100;
constexpr uint16_t kBuildItRearmReward = 0x0200;
constexpr uint32_t kBuildItRewardGiven = 0x20;

constexpr float kBuildItFlight = 0.3f;
constexpr float kBuildItFinish = 0.6f;
constexpr int32_t kBuildItWobbleAngle = 3640;

// One brick: its object, the animation record's end time, and its placements.
struct GizBuildItItem {
    KuboSpecial* object = nullptr;
    float startTime = 0.0f;
    float endTime = 1.0f;
    bool hasRecord = false;
    float startMatrix[16] = {};
    float endMatrix[16] = {};
    float currentMatrix[16] = {};
    float wobbleTimer = 0.0f;
    uint8_t wobbleAxis = 0;
};

class GizmoBuildIt;
struct GizBuildItArray {
    uint16_t options = 0; // bit 0: the bricks are the scene objects, moved by their matrices
    std::vector<GizBuildItItem> entries;
    GizmoBase* owner = nullptr;
};

class GizmoBuildIt : public GizmoBase {
public:
    ~GizmoBuildIt() override;
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Finished" : nullptr; }
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    bool GetPosition(float* out) override;
    GameAnimSet* GetAnimObject() override { return animSet; }

    int32_t Count() const { return pieces ? static_cast<int32_t>(pieces->entries.size()) : 0; }
    // The brick list from the donor, or this pile's own set.
    bool HasBuildPieces() override { return true; }
    GizBuildItArray* BuildPieces(WorldInfo* level, GizBuildItArray* existing, int32_t mode = 0) override;

    GameAnimSet* animSet = nullptr;
    GizmoBase* donor = nullptr;
    char donorName[32] = {};
    GizBuildItArray* pieces = nullptr;
    float startCentre[3] = {};
    float endCentre[3] = {};
    float radius = 0.7071068f;
    float timer = 0.0f;
    float pieceTime = 0.0f;
    float hopScale = 1.0f;
    float arcScale = 1.0f;
    float reflectHeight = 0.0f;
    float spareScale = 1.0f;
    int16_t bumpAngle = 0;
    int16_t studValue = 1000;
    int16_t rewardPitch = 0;
    int16_t rewardYaw = 0;
    float rewardOffset[3] = {};
    float spareRange = 1.75f;
    uint8_t state = 0;
    uint8_t assembling = 0;
    uint8_t placedCount = 0;
    uint8_t groupSize = 1;
    uint8_t sparePercent = 100;
    uint16_t buildFlags = 0x24;
    int16_t zone = -1;
    int16_t legacyWord = -1;
    uint32_t stateBits = 0;
    std::vector<GizmoObjectRef> objects;
};

class GizmoBuildItManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 14; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

// The builder: what the pile reads and writes of a character performing the
// BuildIt action; the character code keeps the eight player slots.
struct BuildItCharacter {
    bool playerControlled = true; // charFlags 0x200
    int32_t action = -1;
    GizmoBuildIt* actionObject = nullptr;
    bool dropPressed = false;     // DropButton in the pressed-buttons word
    bool lockFacing = false;
    bool heatProof = false;       // abilityRecord bit 0
    bool fastBuild = false;
    uint8_t buildSpeedCount = 0;
    uint8_t buildBeat = 0;
    float position[3] = {};
    float centrePoint[3] = {};
    float bodyRadius = 0.3f;
    float moveVelocity[3] = {};
    int32_t hitsTaken = 0;
    CharacterInstance* character = nullptr; // the game's character behind the view, left out of its own push
};
extern BuildItCharacter* gBuildItPlayers[8];

struct GizmoBuildItHooks {
    void (*takeHit)(BuildItCharacter* character);
    // A shine part at a brick's end placement, with the object's texture, for the given seconds.
    void (*shine)(const float* matrix, KuboSpecial* object, float seconds);
};
extern GizmoBuildItHooks gGizmoBuildIt;
// The editor placement records of the two gizmos the level builder's players hold (null for none).
void Gizmo_BuilderHeld(void** first, void** second);

// -1 until registered (never in this game's table).
extern int32_t GizmoBuildIt_TypeId;
// The BuildIt action id (-1: the action does not exist).
extern int32_t gBuildItActionId;
constexpr int32_t kBuildItActionNone = -1;

// The registration for a framework default table (the game's table lists no pile).
void GizBuildit_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoBuildIt_ResetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoBuildItManager_Create(WorldInfo* level);
// The game's version string, compared with the build tag that makes array 0 a bit array.
void GizmoBuildIt_SetVersionString(const char* version);
extern const char kBuildItBuildTag[31];

int32_t GizmoBuildIt_GetPlacedCount(GizmoBuildIt* pile);
GizmoBuildIt* GizmoBuildIt_FindByName(WorldInfo* level, const char* name);
int32_t GizmoBuildIt_SumStudValues(WorldInfo* level);
// The next flight time after a placement.
float GizmoBuildIt_NextFlightTime(const GizmoBuildIt* pile, const BuildItCharacter* builder);
void GizmoBuildIt_PoseFlyingBrick(GizmoBuildIt* pile, bool drawMirror, int32_t axis, float coordinate);
void GizmoBuildIt_FlyFromCauldron(GizmoBuildIt* pile, GizBuildItItem* brick);
void GizmoBuildIt_Wobble(GizmoBuildIt* pile, float frameTime, bool noObjectMatrices);
// The rocking angle of a wobble about the pose's row for the axis at fraction f (1 at its start).
float GizmoBuildIt_WobbleAngle(const float* pose, uint8_t axis, float f);
void GizmoBuildIt_BuilderPlayUpdate(GizmoManager* manager, WorldInfo* level, float dt);
void GizmoBuildIt_Scatter(GizmoBuildIt* pile, bool bursts, bool keepQuarters);
void GizmoBuildIt_SpawnShine(GizmoBuildIt* pile);
void GizmoBuildIt_BuilderDrawBricks(GizmoManager* manager);
// Others are pushed out of the pile (or, with flags bit 4, out of the brick nearest the builder).
void GizmoBuildIt_PushCharactersAway(BuildItCharacter* builder, GizmoBuildIt* pile);
void GizmoBuildIt_GetStandPoint(BuildItCharacter* character, float* stand, float* face);
// The same, as the pile's use point.
void GizmoBuildIt_GetUsePoint(BuildItCharacter* character, float* stand, float* face);
int32_t Character_BuildItMove(BuildItCharacter* character);
float GizmoBuildIt_GetBuildAnimSpeed(const BuildItCharacter* character);
void Character_StopBuildItAction(BuildItCharacter* character, bool finished);
void Character_DrawBuildItBrick(BuildItCharacter* character, bool drawMirror, int32_t axis, float coordinate);
// The builder effects of a player's character in the BuildIt action (its
// flying brick), mirrored in the character's reflection plane when asked.
struct CharacterInstance;
void BuildIt_DrawEffects(CharacterInstance* character, int32_t mirror);
// The hit of a builder: its pile scatters (bursts, kept quarters) unless it builds fast.
void Character_BuildItHit(BuildItCharacter* character);
// Releases the pile's brick list.
void BuildIt_ReleasePieces(GizmoBuildIt* pile);
