#pragma once

// Light beams: lamps throw a beam, receivers catch it and pass it on
// (reflected, or along their own direction) or stop it, and a hand mirror is
// held and turned by a character with the light ability. A lit receiver
// raises "Got Beam". The beam is traced through at most ten segments, grows
// over time, hurts characters that stand in it and burns burnable obstacles.
// Rays go to the physics world's collision queries; the characters a beam
// meets are the player slots' records (LightBeamCharacter.h).

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;
struct RYMTL;
class GizmoLightBeam;

// Kinds (flag bits 0-1) and option bits.
constexpr uint32_t kLightKindMask = 0x3;
constexpr uint32_t kLightLamp = 0;
constexpr uint32_t kLightReceiver = 1;
constexpr uint32_t kLightMirror = 2;
constexpr uint32_t kLightPassive = 3;
constexpr uint32_t kLightHideModels = 1u << 2;
constexpr uint32_t kLightTerminal = 1u << 3;
constexpr uint32_t kLightSourceOff = 1u << 4;
constexpr uint32_t kLightFadeOff = 1u << 7;
constexpr uint32_t kLightGoal = 1u << 8;
constexpr uint32_t kLightRedirect = 1u << 10;
constexpr uint32_t kLightHolderBlocks = 1u << 11;
constexpr uint32_t kLightRearFacing = 1u << 12;
constexpr uint32_t kLightMoonBeam = 1u << 13;
constexpr uint32_t kLightLit = 1u << 14;
constexpr uint32_t kLightReachesGoal = 1u << 15;
constexpr uint32_t kLightScorching = 1u << 16;

constexpr int32_t kLightMaxSegments = 10;
constexpr float kLightReach = 20.0f;

// Segment flags: bit 0 re-trace, bits 1-3 hit kind, bits 4-6 state, bit 7 the
// chain ends with this segment (a Terminal, a loop or the tenth segment).
enum LightHit : uint32_t { kLightHitNone = 0, kLightHitReceiver = 1, kLightHitCharacter = 2, kLightHitObstacle = 3 };
enum LightState : uint32_t { kLightOff = 0, kLightWaiting = 1, kLightGrowing = 2, kLightFull = 3 };

struct LightSegment {
    float aim[3] = {};
    float hitDir[3] = {};
    float length = 0.0f;
    float tailLength = 0.0f;
    GizmoLightBeam* source = nullptr;
    GizmoLightBeam* owner = nullptr;
    uint32_t flags = 0;
    float value = 0.0f;
    void* hit = nullptr;

    bool Retrace() const { return (flags & 1) != 0; }
    void SetRetrace(bool on) { flags = on ? (flags | 1) : (flags & ~1u); }
    uint32_t HitKind() const { return (flags >> 1) & 7; }
    void SetHitKind(uint32_t kind) { flags = (flags & ~0xEu) | ((kind & 7) << 1); }
    uint32_t State() const { return (flags >> 4) & 7; }
    void SetState(uint32_t state) { flags = (flags & ~0x70u) | ((state & 7) << 4); }
    bool ChainEnd() const { return (flags & 0x80) != 0; }
    void SetChainEnd(bool on) { flags = on ? (flags | 0x80) : (flags & ~0x80u); }
};

class GizmoLightBeam : public GizmoBase {
public:
    ~GizmoLightBeam() override;
    int32_t GetNumOutputs() override { return Kind() == kLightLamp ? 0 : 1; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;

    // Without the query: active := !value, 1. With it: whether the value would change the active bit.
    uint32_t SetDisabled(int32_t value, int32_t query);
    uint32_t Kind() const { return lightFlags & kLightKindMask; }
    bool Has(uint32_t bit) const { return (lightFlags & bit) != 0; }
    void SetBit(uint32_t bit, bool on) { lightFlags = on ? (lightFlags | bit) : (lightFlags & ~bit); }
    // Re-placed by kind (lamp, receiver, mirror on the ground).
    void Place();

    float aimDir[3] = {};
    float origin[3] = {};
    float handlePoint[3] = {};
    float startDelay = 0.0f;
    float growSpeed = 0.0f;
    float beamWidth = 0.0f;
    float mirrorSize = 1.0f;
    float fadeTimer = 0.0f;
    uint16_t beamPitch = 0;
    uint16_t beamYaw = 0;
    uint16_t tiltX = 0;
    uint16_t tiltY = 0;
    float glow = 0.0f;
    uint32_t lightFlags = 0;
    LightSegment segment;
    GizmoLightBeam* sourceLink = nullptr;
    uint32_t soundHandle[2] = {};
    KuboSpecial* baseModel = nullptr;
    KuboSpecial* receiverModel = nullptr;
    // The path test's frame counter (6 bits) and alternation bit.
    uint8_t pathCounter = 0;
    uint8_t pathAlternate = 0;
    // Set when the receiver was lit the first time (its sound played).
    uint8_t litOnce = 0;
};

class GizmoLightBeamManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 14; }
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    // Segments, links and holders that pointed at the removed gizmo let it go.
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    // The beam materials "LightBeam1", "LightBeam2" and "MoonBeam".
    RYMTL* materials[3] = {};
};

// What a beam sees of a player character; the character code keeps the list.
struct LightBeamCharacter {
    float position[3] = {};
    float centreHeight = 0.5f; // the body centre above the position, also the body sphere's radius
    float bodyRadius = 0.3f;
    bool holdsMirror = false;  // in the hand-mirror action
    GizmoLightBeam* heldMirror = nullptr;
    bool lockFacing = false;
    bool hasAction = false;
    bool inBarrel = false;
    uint16_t yaw = 0;
    LightBeamCharacter* linkedPartner = nullptr; // the other of a linked pair
    // The hand-mirror action.
    bool player = true;
    bool hasPoseAnim = true;
    bool inputRequest = false;
    bool actionAllowsUse = true;
    bool notUsingGizmo = true;
    bool lightAbility = false;
    bool dropPressed = false;   // DropButton in the pad's buttons word
    bool dropHeld = false;      // DropButton or ClimbUpButton in the held word
    bool cutscene = false;
    bool behindBoundary = false; // its centre, moved by its body radius, lies behind the boundary plane
    bool suppressWandGlow = false;
    bool stickInput = false;
    uint16_t controlYaw = 0;
    float centrePoint[3] = {};
    bool inLightBeam = false;
    GizmoLightBeam* actionObject = nullptr;
    GizmoLightBeam* useCandidate = nullptr; // use kind 44
    float actionTimer = 0.0f;
    float actionPoint[3] = {};
    int16_t turn = 0;
    uint16_t baseYaw = 0;
    int32_t actionAnim = -1;
    float moveVelocity[3] = {};
};

// Beams test these player characters (null slots are skipped).
constexpr int32_t kLightCharacters = 8;
extern LightBeamCharacter* gLightBeamCharacters[kLightCharacters];

// A camera-facing quad between two points (the beam drawing).
void GizmoLightBeam_DrawQuad(const float* from, const float* to, float width, uint32_t colour, RYMTL* material);
// A burst of count particles of the first or second (effect 0, 1) beam-end (or moon-beam-end)
// effect where a beam stops on something.
void GizmoLightBeam_BeamEnd(const float* position, int32_t effect, int32_t count, bool moon);
RYMTL* GizmoLightBeam_FindMaterial(WorldInfo* level, const char* name);
float GizmoLightBeam_GroundHeight(WorldInfo* level, const float* point, uint16_t* pitch, uint16_t* roll);
float GizmoLightBeam_Clock();
// The models: the use marker at a hand mirror's handle, a lamp's head, the mirror's highlight.
void GizmoLightBeam_DrawUseMarker(const float* point, uint16_t tiltX, uint16_t tiltY, float scale);

constexpr int32_t kLightSoundHum = 260;
constexpr int32_t kLightSoundLit = 261;
constexpr int32_t kLightSoundHurt = 262;
constexpr uint32_t kLightDamage = 0x2000000;
constexpr uint32_t kLightScorchDamage = 0x10000000;

// -1 until registration.
extern int32_t GizmoLightBeam_TypeId;

void LightBeam_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoLightBeam_ResetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoLightBeamManager_Create(WorldInfo* level);
void GizmoLightBeam_ResolveModels(GizmoLightBeam* gizmo, WorldInfo* level);
void GizmoLightBeam_Trace(GizmoLightBeamManager* manager, WorldInfo* level, GizmoLightBeam* gizmo);
int32_t GizmoLightBeam_PathChanged(GizmoLightBeamManager* manager, GizmoLightBeam* gizmo);
void GizmoLightBeam_UpdateSegments(GizmoLightBeamManager* manager, GizmoLightBeam* gizmo, float frameTime);
void GizmoLightBeam_DrawBeam(GizmoLightBeamManager* manager, GizmoLightBeam* gizmo);
// A camera-facing quad from one point to another with a width at each end, u 0 and 1 across and v
// from vStart to vEnd along it, the colour's alpha doubled (at most 255).
void GizmoLightBeam_DrawBeamQuad(const float* from, const float* to, float startWidth, float endWidth,
                                 uint32_t colour, float vStart, float vEnd, RYMTL* material);
void GizmoLightBeam_RetraceAll(WorldInfo* level);
GizmoLightBeam* GizmoLightBeam_FindNearest(GizmoManager* manager, const float* point, bool onOnly,
                                           float* outSquaredDistance);
// The segment after this one in the chain (the lit receiver's), or null.
LightSegment* GizmoLightBeam_NextSegment(const LightSegment* segment);
// Where a beam's hit chain ends: through every receiver that passes the beam
// on, the character the last segment hits; null when it ends on anything else.
void* LightBeam_FollowHitChain(const LightSegment* segment);

// The hand-mirror action (row "LightBeam").
struct LightBeamIds {
    int32_t actionLightBeam = 125;
    int32_t actionNone = -1;
    int32_t animPose = -1;
    int32_t animTurnLeft = -1;
    int32_t animTurnRight = -1;
};
extern LightBeamIds gLightBeamIds;

void Character_LightBeamUpdate(WorldInfo* level, LightBeamCharacter* character, float frameTime);
void Character_StartLightBeamAction(WorldInfo* level, LightBeamCharacter* character, GizmoLightBeam* mirror);
void Character_StopLightBeamAction(LightBeamCharacter* character);
int32_t Character_LightBeamMove(LightBeamCharacter* character);
// Script commands: aim along a direction; set the turn directly.
void Character_AimLightBeam(LightBeamCharacter* character, const float* direction);
void Character_SetLightBeamTurn(LightBeamCharacter* character, int16_t pitch, int16_t turn);
// The drawing of the mirror-holder's glowing wand and of the beam owner.
void LightBeam_DrawCharacter(LightBeamCharacter* character);
// The beams' record of a player's character (by its player slot), null for
// any other character.
struct CharacterInstance;
LightBeamCharacter* LightBeam_CharacterOf(const CharacterInstance* character);
void Character_GlowLightBeamWand(LightBeamCharacter* character);
