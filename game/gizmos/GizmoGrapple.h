#pragma once

// Grapple points: a bare hook or bar a character grips, or a hook with a
// hanging rope to climb and swing on; whip hooks are swung on with the
// character's own whip. The rope's six points chase a gently swaying line
// below the hook, or the lower holder's hand.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GameRope.h"

#include <cstdint>

class KuboSpecial;

constexpr uint32_t kGrappleDynamicMask = 0xFF;
constexpr uint32_t kGrappleHasRope = 1u << 16;
constexpr uint32_t kGrappleFixedPosition = 1u << 17;
constexpr uint32_t kGrappleGroundShadow = 1u << 18;
constexpr uint32_t kGrappleShowMarker = 1u << 19;
constexpr int32_t kGrappleShadeShift = 20;
constexpr uint8_t kGrappleWhipHook = 1;
constexpr uint8_t kGrappleAltHook = 2;
constexpr int32_t kGrappleRopeNodes = 6;
constexpr float kGrappleNoGround = 2000000.0f;
constexpr float kGrappleMinRope = 0.7f;
constexpr float kGrappleMaxRope = 6.0f;
constexpr float kGrappleMaxWhip = 1.5f;
extern const float kGrappleHookOffset[3];

// A rope node is a point as the rope renderer takes it.
using GrappleRopeNode = GameRopePoint;

class GizmoGrapple : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void LoadExtraData(WorldInfo* level, int32_t version) override;
    void SaveExtraData(WorldInfo* level) override;
    int32_t GetNumProperties() override { return 1; }
    int32_t GetActiveProperty() override { return 0; }
    bool GetPropertyPosition(int32_t index, float* out) override;
    float GetProperty(int32_t index) override { return index == 0 ? ropeLength : 0.0f; }
    void SetProperty(int32_t index, float value) override;
    bool StepProperty(int32_t index, float direction) override;
    KuboSpecial* GetSpecial() override { return attachedSpecial; }

    // One step of the rope length; down wins when both are asked for. True when it changed.
    bool Step(bool up, bool down);
    bool WhipHook() const { return (kindBits & kGrappleWhipHook) != 0; }
    bool HasRope() const { return (grappleFlags & kGrappleHasRope) != 0; }
    bool Dynamic() const { return (grappleFlags & kGrappleDynamicMask) != 0; }
    uint8_t RopeShade() const { return static_cast<uint8_t>(grappleFlags >> kGrappleShadeShift); }
    void SetFlagBit(uint32_t bit, bool on) { grappleFlags = on ? grappleFlags | bit : grappleFlags & ~bit; }

    uint32_t grappleFlags = 0;
    uint8_t kindBits = 0;
    uint8_t ropeType = 0;
    void* dynamicObject = nullptr;
    // x and z of the hook, y the ground height under it.
    float groundPoint[3] = {};
    float hookPoint[3] = {};
    float ropeTop[3] = {};
    uint16_t groundPitch = 0;
    uint16_t groundRoll = 0;
    float swingFactor = 0.0f;
    float ropeLength = 0.0f;
    float regrabDelay = 0.0f;
    GrappleRopeNode ropeNodes[kGrappleRopeNodes];
    float ropeTargets[kGrappleRopeNodes][3] = {};
    KuboSpecial* attachedSpecial = nullptr;
    char linkedName[32] = {};
    uint32_t resetWord = 0;
    uint32_t markerMatrixPending = 0;
    float markerMatrix[16] = {};
};

class GizmoGrappleManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override { LateUpdate(level, frameTime); }
    void Draw(WorldInfo* level, float arg) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 15; }
    // The AI graph's edge pass, then its link owners once it is built.
    void OnGraphBuilt(uint32_t graph) override;
    void OnGraphBuildDone(uint32_t graph) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
    void LateUpdate(WorldInfo* level, float dt);

    KuboSpecial* floatSpecial = nullptr;
    KuboSpecial* propSpecial = nullptr;
};

float GizmoGrapple_Clock();
// A ray straight down from the point by length over every layer: the hit's y offset (negative) and its normal.
bool GizmoGrapple_CastDown(const float* from, float length, float* hitOffsetY, float* normal);
// The ground shadow marker at the point, tilted by the two angles, faded.
void GizmoGrapple_DrawGroundShadow(const float* position, uint16_t pitch, uint16_t roll, float opacity);
void GizmoGrapple_DrawMarker(GizmoGrapple* grapple, const char* thing, const float* matrix);
// The marker faded by the opacity (0 to 1), for previews.
void GizmoGrapple_DrawMarkerFaded(GizmoGrapple* grapple, const char* thing, const float* matrix, float opacity);

// -1 until registration.
extern int32_t GizmoGrapple_TypeId;

void GizmoGrapple_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The type table's name for the same routine.
void Grapple_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoGrapple_ProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoGrappleManager* GizmoGrapple_Manager(WorldInfo* level);
// One grapple point drawn at a placement of the current level (complex-gizmo
// members and previews): the grapple-level objects, the marker faded by the
// top byte of alpha and, with bit 1 of flags and a rope, a straight rope of
// six points below the hook. 1 for a grapple point, else 0.
uint32_t GizmoGrappleManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                    uint16_t angleZ, float scale, uint32_t arg, uint32_t alpha, uint32_t flags);

// Hangs the hook at the position (plus the offset turned by the gizmo's angles)
// and probes the ground under it.
void GizmoGrapple_Place(GizmoGrapple* grapple, const float* position, int32_t ignored, const float* offset);
// 0 when null or off; 1 for a bare hook; a rope has room for two.
int32_t GizmoGrapple_HasRoom(GizmoGrapple* grapple);
// Characters on the grapple point (upper first, at most two).
int32_t GizmoGrapple_Occupants(GizmoGrapple* grapple, void** out);
void* GizmoGrapple_FindOtherOccupant(GizmoGrapple* grapple, void* character);
// The grapple point whose rope middle is nearest; null for none.
GizmoGrapple* GizmoGrapple_FindNearestRopeCentre(WorldInfo* level, const float* position);
// The nearest active dynamic grapple to a point (squared distance to its
// hook, the attach point), or null; onlyActive 0 takes inactive ones too.
GizmoGrapple* DynamicGrapple_FindNearest(WorldInfo* level, const float* point, int32_t onlyActive);
// A grapple without room for another character is in use.
inline bool DynamicGrapple_InUse(GizmoGrapple* grapple) { return !GizmoGrapple_HasRoom(grapple); }

// What the catch search needs of a character.
struct GrappleSeeker {
    void* character = nullptr;
    float eye[3] = {};
    float centreY = 0.0f;
    float hangDistance = 0.0f;
    float velocityY = 0.0f;
    float cameraYaw = 0.0f; // 16-bit units
    bool player = false;
    bool onGround = false;
    bool letGo = false;     // has let go of a grapple point; blocks catching until none is usable
    bool inAction = false;  // in an action other than the jump
    bool jumping = false;
    float jumpTime = 0.0f;
    bool canWhipSwing = false;
    bool whipBlocked = false;
};
// The grapple point a character can catch from the point, nearest sideways on
// screen within its reach; null for none.
GizmoGrapple* GizmoGrapple_FindForCharacter(GizmoGrappleManager* manager, const float* point, const GrappleSeeker& ch);
