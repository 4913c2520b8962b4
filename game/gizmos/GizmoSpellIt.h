#pragma once

// Spell-its: a pile of loose pieces a character assembles into an object by
// holding the "SpellIt" spell on it. The pieces are the animated objects of
// the gizmo's animation set: each object's start frame shows the piece in
// the pile, its end frame shows it in its place in the finished object.

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "gameapi/framework/CSList.h"

#include <cstdint>
#include <vector>

struct GameAnimSet;
class KuboSpecial;
class GizmoSpellIt;

// The unit's options; the game's start-up and settings routines change some.
struct SpellItOptions {
    uint8_t enabled = 0;   // the manager's update glints only while set
    uint8_t altMode = 0;   // auto-building allowed for gizmos whose auto-build bit is set
    uint8_t altMode2 = 0;  // players use the alternative cast button and never auto-build
    float altScale = 1.0f; // the building time scale while auto-building
    float useLimit = 4.0f; // seconds a player aims at a piece before the targeting starts the cast
};
extern SpellItOptions gSpellItOptions;

// The float mode's sway amplitudes along x, y, z, and a fourth value.
constexpr int32_t kSpellItWobbleCount = 4;
extern const float SpellItWobble[kSpellItWobbleCount];

enum : uint32_t { kSpellItIdle = 0, kSpellItBuilding = 1, kSpellItSettling = 2, kSpellItFinished = 3 };

// Option bits.
constexpr uint16_t kSpellItHideWhenFinished = 0x0001;
constexpr uint16_t kSpellItSwirlAtEnd = 0x0002;
constexpr uint16_t kSpellItStartAtAverage = 0x0008;
constexpr uint16_t kSpellItEndAtAverage = 0x0010;
constexpr uint16_t kSpellItFloat = 0x0020;
constexpr uint16_t kSpellItRearmReward = 0x0200;

struct SpellItPiece : CSListLink<SpellItPiece> {
    float startMatrix[16];
    float endMatrix[16];
    float keyStartMatrix[16];
    float keyEndMatrix[16];
    float previousMatrix[16];
    float previousVelocity[4];
    float currentMatrix[16];
    float velocity[4];
    int32_t animObject = -1; // index in the animation set's object list
    float timeStamp = 0.0f;
    KuboSpecial* object = nullptr; // the spawned copy of the piece's scene object
    KuboSpecial* special = nullptr;
};

// The gizmo's own spawned copies of its scene pieces, one entry per animation object.
struct SpellItSpecialGroup {
    KuboSpecial** sources = nullptr;
    KuboSpecial** copies = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool spawned = false;
    uint32_t blocked = 0; // non-zero stops the per-frame update and the glints
};

class GizmoSpellIt : public GizmoBase {
public:
    GizmoSpellIt();
    ~GizmoSpellIt() override;
    int32_t GetNumOutputs() override { return 2; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    void OnLevelStarted(int32_t) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    GameAnimSet* GetAnimObject() override { return animSet; }
    bool IsOn() override { return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible); }
    virtual void SetDefaults(WorldInfo* level);

    void SetState(uint32_t newState);
    void Update(float frameTime);
    void UpdateState(float frameTime);
    void UpdatePieces(float frameTime);
    void BuildPieces();
    void StepDirect(float frameTime);
    void StepSwirl(float frameTime);
    void UpdateIdle(float frameTime);
    bool RespawnPiece(SpellItPiece* piece);
    void Collapse(int32_t scatter);
    void UpdateFloatFrame();
    void UpdateDrop();
    void ShowPieces();
    void LinkPieces();
    void UpdateBuildSounds(float frameTime);
    void EmitParticles(float frameTime);
    void FinishActions();
    bool AutoBuilding() const;
    int32_t PieceCount() const { return static_cast<int32_t>(pieces.count); }
    // The flight slot of piece i: its start and its length.
    void FlightSlot(int32_t i, float* start, float* length) const;

    SpellItSpecialGroup group;
    CSListHeader<SpellItPiece> pieces;
    GameAnimSet* animSet = nullptr;
    int32_t targetPiece = -1;
    int32_t effectIds[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t reservedWord = 0;
    uint32_t state = kSpellItIdle;
    float firstPoint[4] = {};
    float startPosition[4] = {};
    float endPosition[4] = {};
    float swirlCentre[4] = {};
    float floatPivot[4] = {};
    float floatFrame[16] = {};
    float timer = 0.0f;
    float settleTime = 0.0f;
    float reservedFraction = 1.0f;
    float swirlTop = 1.3f;
    float swirlBottom = 0.7f;
    float swirlOuter = 0.5f;
    float swirlInner = 0.01f;
    float pileRadius = 0.7f;
    float reservedFactor = 1.0f;
    float buildTime = 5.0f;
    float releaseShare = 0.4f;
    float releaseRate = 0.8f;
    float secondReserved = 0.0f;
    float cameraDistanceScale = 1.0f;
    uint16_t rewardValue = 1000;
    uint16_t rewardTilt = 0;
    uint16_t rewardHeading = 0;
    float rewardOffset[3] = {};
    float reservedDistance = 1.75f;
    uint8_t placedCount = 0;
    uint8_t reservedByte = 100;
    uint16_t options = 0x00F8;
    uint8_t rewardGiven = 0;
    uint16_t releasedCount = 0;
    int32_t swirlMode = 1;
    float spread = 0.0f;
    uint8_t landed = 0;
    uint8_t landingSound = 1;
    float averageStart[4] = {};
    float averageEnd[4] = {};
    int32_t soundPhase = 0;
    int32_t soundCount = 0;
    float soundTimer = 0.0f;
    float humVolume = 0.0f;
    uint32_t humHandle = 0;
    uint16_t pulseHandle = 0;
    float hopTimer = 1.0f;
    uint8_t autoBuild = 0; // set by the cast start; cleared by the character update, reset and collapse
    std::vector<GizmoObjectRef> objects; // the file's reference block, written back as read
};

class GizmoSpellItManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 4; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
    // The ghost: the set moved from the gizmo's position to the placement, faded to the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;

    static bool Contains(GizmoSpellItManager* manager, GizmoBase* gizmo);
    static GizmoSpellIt* FindByName(GizmoSpellItManager* manager, const char* name);

    uint32_t oldFormatLoaded = 0;
};

// One object of an animation set: its special and its start and end frames.
struct SpellItAnimObject {
    KuboSpecial* special;
    float startFrame;
    float endFrame;
};

// The pieces are the objects of a level set of the game's animation system.
int32_t GizmoSpellIt_SetObjectCount(GameAnimSet* set);
// Object n of the set in list order, with its start and end frames; false past its end.
bool GizmoSpellIt_SetObject(GameAnimSet* set, int32_t n, SpellItAnimObject* out);
// Adds an object the file's reference block names (missing ones reported for "GizSpellIt").
void GizmoSpellIt_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref);
// The finish: flag B cleared, jump to the end, objects synced and shown, engine field 0.
void GizmoSpellIt_FinishSet(GameAnimSet* set);
// A part's render bounding sphere, in the world; false without its scene object.
bool GizmoSpellIt_PartSphere(KuboSpecial* special, float* centre, float* radius);
// The game clock: the framework's total frame time.
float GizmoSpellIt_Clock();
// A piece's spawned object lies still: its body sleeps and its special's state query agrees.
bool GizmoSpellIt_PieceResting(KuboSpecial* object);
// The particle type an entry of the game's effect table names; -1 for a placed effect, an empty entry
// or one outside the table.
int32_t GizmoSpellIt_EffectParticle(int32_t entry);
bool GizmoSpellIt_Targeted(GizmoSpellIt* gizmo);
bool GizmoSpellIt_PlayerUsingPart(GizmoSpellIt* gizmo, int32_t part);
void GizmoSpellIt_PushCharactersOut(const float* centre, float radius);
void GizmoSpellIt_HintSeen(const char* name);
void GizmoSpellIt_HintDone(const char* name);
// The level record's flag bit 0 (a wider reserved distance).
bool GizmoSpellIt_WideSpread(WorldInfo* level);
extern int32_t gGizmoSpellItType;

void GizSpellIt_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
inline void GizmoSpellIt_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizSpellIt_Register(typeIndex, descriptor);
}
GizmoManager* GizmoSpellItManager_Create(WorldInfo* level);
void GizmoSpellIt_ResetProgress(WorldInfo* level, GizmoProgress* progress);
// The glint count carried from frame to frame (and level to level); tests reset it.
int32_t GizmoSpellIt_GlintCount();
void GizmoSpellIt_ResetGlintCount();
// Rotation by quaternion slerp, translation by linear interpolation.
void SpellIt_InterpolateMatrix(float* out, const float* from, const float* to, float t);

// What casting reads and writes of a character; the character code fills it
// and takes back what changed.
struct SpellItCaster {
    void* character = nullptr;
    int32_t actionId = -1;
    GizmoSpellIt* actionTarget = nullptr;
    int32_t actionAnim = -1;
    float castTimer = 0.0f;
    uint16_t actionWord = 0;
    uint32_t flags = 0;          // bit 0x20000 cleared at the start of a cast
    bool castByAiming = false;
    bool usingWithSpellIt = false; // using an object with the SpellIt action (its used object below)
    GizmoBase* usedObject = nullptr;
    int32_t useType = 0;         // of the gizmo-use record; 32 = a spell-it part
    uint32_t buttonsHeld = 0;
    uint32_t buttonsPressed = 0;
    float centre[3] = {};
    float position[3] = {};
    uint16_t yaw = 0;
    uint8_t enabled = 1;
    uint32_t gameDataFlags = 0x8;
    bool playerDriven = false;
    bool blockedAction = false; // "Shrug", "InBarrel", "SuperCarry", "SpecialMoveAttacker", "ShootTargetting", "Doomed"
    float velocity[3] = {};
};

constexpr uint32_t kSpellItCastButton = 32;
constexpr uint32_t kSpellItAltCastButton = 128;
constexpr uint32_t kSpellItStopButton = 64;
constexpr int32_t kSpellItUseType = 32;

// The ids casting names: the action's from the action table, the animations'
// from the character files' names on first use.
struct SpellItCasterHooks {
    int32_t spellItAction = -1; // the action table's "SpellIt"; -1 without one
    int32_t spellitAnim = -1;   // "spellit"
    int32_t swimAnim = -1;      // "Swim_Spellit"
    uint8_t altCastFlag = 1;    // the game's alternative-cast flag
};
extern SpellItCasterHooks gSpellItCaster;

int32_t Character_CanSpellIt(SpellItCaster* c);
void GizmoSpellIt_StartCast(SpellItCaster* c, GizmoSpellIt* gizmo, int32_t autoBuild, int32_t mark);
void GizmoSpellIt_StopCast(SpellItCaster* c, int32_t slow);
void Character_UpdateSpellIt(WorldInfo* level, SpellItCaster* c, float frameTime);
GizmoSpellIt* GizmoSpellIt_FindNearestPiece(GizmoSpellItManager* manager, SpellItCaster* c, int32_t* part,
                                            float* distance);
GizmoSpellIt* GizmoSpellIt_FindScreenTarget(GizmoSpellItManager* manager, SpellItCaster* c, float aimX, float aimY,
                                            float maxDx, float maxDy, float* distance, int32_t* part, int32_t* nearOut);
// Object n of the animation set (every object counted); false past its end.
bool GizmoSpellIt_GetPartNode(GizmoSpellIt* gizmo, int32_t n, SpellItAnimObject* out);
bool GizmoSpellIt_GetPartPosition(GizmoSpellIt* gizmo, float* out, int32_t part);
int32_t GizmoSpellIt_HasPart(GizmoSpellIt* gizmo, const void* a, const void* b, const void* c, intptr_t body);
void GizmoSpellIt_GetNextPieceTarget(SpellItCaster* c, float* out);
void GizmoSpellIt_GetCameraFocus(GizmoSpellIt* gizmo, float* point, float* scale);
// Hint 8 ("SPELLIT_POS") or 9 ("SPELLIT_NEG").
int32_t GizmoSpellIt_HintCondition(WorldInfo* level, int32_t hintId);
// The AI command: the named spell-it auto-builds and the character casts at it.
void GizmoSpellIt_UseByName(WorldInfo* level, SpellItCaster* c, const char* name);
// Whether a player-slot character casts at the gizmo (and the first that does).
SpellItCaster* GizmoSpellIt_PlayerCaster(GizmoSpellIt* gizmo);
// A caster holding the spell on the gizmo: a player-slot character in the "SpellIt" action at it.
bool GizmoSpellIt_CasterPresent(GizmoSpellIt* gizmo);
