#pragma once

// Tubes: invisible columns (or lying cylinders) that characters ride up, or
// hover in; a suction tube takes nobody in but draws characters toward its
// axis. This is the gizmo with its riders' entry, exit and lift.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;
class GizmoTube;

// Tube flag bits.
constexpr uint32_t kTubeSuction = 0x1;
constexpr uint32_t kTubeSwitchedOff = 0x2;
constexpr uint32_t kTubeOverrideOnly = 0x4;
constexpr uint32_t kTubeHorizontal = 0x8;
constexpr uint32_t kTubeLifts = 0x10;
constexpr uint32_t kTubeHovering = 0x20;
constexpr uint32_t kTubeRiderBit = 0x40;

constexpr uint32_t kTubeSectionVersion = 13;
constexpr uint32_t kRiderInTube = 0x10; // the in-tube bit of a rider's move flags

class GizmoTube : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t) override { return "Active"; }
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override { SetActive(on); }
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    KuboSpecial* special = nullptr;
    float height = 0.0f;
    float radius = 0.0f;
    float hoverFraction = 0.0f;
    float speed = 1.25f;
    float topY = 0.0f;
    float radiusSq = 0.0f;
    float soundCooldown = 0.0f;
    uint32_t tubeFlags = 0;
    uint64_t caughtMask = 0;
    int32_t aiIndex = -1;
};

class GizmoTubeManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo*, float) override {}
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t g, int32_t skip) override;
    uint32_t GetSectionVersion() override { return kTubeSectionVersion; }
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphEvent103(uint32_t graph) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
};

// What the tube code reads and writes of a character; the character code fills it.
struct TubeRider {
    void* character = nullptr;
    int32_t listIndex = 0; // in the game's character list (the catch mask's bit)
    uint32_t charFlags = 0;
    uint32_t touchFlags = 0;
    bool playerControlled = false;
    bool noTubeType = false;    // its type parameters refuse tubes
    bool suctionAbility = false; // its type may be drawn in (and its type entry allows it)
    bool onGround = false;
    float position[3] = {};
    float centre[3] = {};
    float bboxMinY = 0.0f, bboxMaxY = 0.0f, bodyRadius = 0.0f;
    float moveDirection[3] = {};
    int32_t action = -1;
    GizmoTube* actionObject = nullptr;
    uint32_t actionRowFlags = 0;
    int32_t targetKind = 0;
    bool hasTarget = false;
    uint32_t moveFlags = 0;
    uint8_t rideMode = 0;
    float velocity[3] = {};
    float moveVelocity[3] = {};
    float suctionDirection[3] = {};
    float suctionPoint[3] = {};
};

// The game's tube actions (-1 unset) and the AI graph's link flags, bound at start-up.
struct GizmoTubeHooks {
    int32_t tubeAction = -1;
    int32_t tubeExitAction = -1;
    int32_t noTubeAction = -1;
    uint32_t tubeLinkFlags; // the ring's links back to the top
};
extern GizmoTubeHooks gGizmoTube;
uint32_t GizmoTube_PlayerMask(TubeRider* rider);
// A suction tube's pull on one rider inside it: drawn toward the axis, and caught
// (heard, once per update) walking straight away from it.
void GizmoTube_Suck(GizmoTube* tube, TubeRider* rider);
// The AI graph: a tube's node group switched; the top spline; nodes below points and links.
void GizmoTube_EnableNodeGroup(WorldInfo* level, const char* name, bool on);
float GizmoTube_Clock();
extern int32_t gGizmoTubeType;
// The game's tube switch: while 0, override-only tubes are not entered.
extern uint16_t gTubeSwitch;

void Tube_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
inline void GizmoTube_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { Tube_Register(typeIndex, descriptor); }
GizmoManager* GizmoTubeManager_Create(WorldInfo* level);
void GizmoTube_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoTube* GizmoTube_FindByName(GizmoManager* manager, const char* name);
bool GizmoTube_Contains(const TubeRider* rider, GizmoTube* tube, float* outDistanceSq, bool ignoreHeight);
void GizmoTube_UpdateCharacter(TubeRider* rider, WorldInfo* level);
int32_t GizmoTube_TubeActionUpdate(TubeRider* rider);
bool Character_IsInTube(const TubeRider* rider);
