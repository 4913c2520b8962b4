#pragma once

// A collectable lying in a level: a "GizmoPickup" gizmo placed from the
// level's .giz file, or a runtime pickup made while playing (a stud that came
// to rest), owned by the level's pickup manager.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct CharacterInstance;

// stateBits.
constexpr uint16_t kPickupLive = 0x0001;
constexpr uint16_t kPickupCollected = 0x0002;
constexpr uint16_t kPickupDrawn = 0x0004;
constexpr uint16_t kPickupShown = 0x0008;
constexpr uint16_t kPickupAppeared = 0x0010;
constexpr uint16_t kPickupOwnedZorezir = 0x0020;
constexpr uint16_t kPickupOwnedRedBrick = 0x0040;
constexpr uint16_t kPickupOwnedGoldBrick = 0x0080;
constexpr uint16_t kPickupOwnedCrest = 0x0100;
constexpr uint16_t kPickupOwnedToken = 0x0200;
constexpr uint16_t kPickupOwnedBits = 0x03E0;
constexpr uint16_t kPickupRefused = 0x0400;
constexpr uint16_t kPickupRuntime = 0x0800;
// options.
constexpr uint8_t kPickupStartsHidden = 0x01;
constexpr uint8_t kPickupAnywhere = 0x04;
constexpr uint8_t kPickupNoShadow = 0x08;

constexpr float kPickupNoGround = 2000000.0f;
constexpr int32_t kPickupSectionVersion = 11;

class GizmoPickupManager;

class GizmoPickup : public GizmoBase {
public:
    ~GizmoPickup() override;
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Collected" : nullptr; }
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t query) override { return Gizmo_DisableSwitch(this, value, query); }
    void SetVisible(int32_t on) override { SetFlag(kGizmoVisible, on); }
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t version) override;
    bool SaveData(WorldInfo* level) override;

    bool Has(uint16_t bits) const { return (stateBits & bits) != 0; }
    void SetState(uint16_t bits, bool on)
    {
        stateBits = static_cast<uint16_t>(on ? (stateBits | bits) : (stateBits & ~bits));
    }

    uint8_t kindCode = 's';
    uint8_t options = 0;
    uint8_t variant = 0;
    uint8_t group = 0;
    uint16_t stateBits = 0;
    int16_t tag = -1;
    float drawFade = 1.0f;
    // An animated character drawn in place of an unloaded kind model: made
    // with new by whoever gives it, animated, drawn, released and freed here.
    struct CharInst* displayCharacter = nullptr;
    float groundHeight = kPickupNoGround;
    uint16_t groundAngleA = 0, groundAngleB = 0;
    uint8_t zone = 255;
    uint8_t kind = 0;
    uint16_t spin = 0;
    float lifetime = 0.0f;
    float respawnTimer = 0.0f;
    float respawnTime = 0.0f;
    float idleTimer = 0.0f;
    int16_t characterId = -1;
    uint16_t loopVoice[2] = {};
};

// The manager's two lists hold only pickups (its NewGizmo and CloneGizmo
// make nothing else), so their links need no checked cast.
inline GizmoPickup* Pickup_InList(GizmoBase* g) { return static_cast<GizmoPickup*>(g); }

// A dynamic light of an active zorezir-like pickup.
struct PickupDisplayLight {
    uint32_t on = 1;
    class DynamicLightObject* light = nullptr; // null without a light manager
    GizmoPickup* pickup = nullptr;
    float fade = 0.0f;
    PickupDisplayLight* next = nullptr;
    int32_t lightList = -1; // the scene slot the light was made in
};

class GizmoPickupManager : public KuboGizmoManager {
public:
    ~GizmoPickupManager() override;
    const char* GetName() const override { return "GizmoPickupManager"; }
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kPickupSectionVersion; }
    bool Load(WorldInfo* level, int32_t fileVersion) override;
    void LoadSectionHeader(WorldInfo* level) override;
    void EndLoad(WorldInfo* level) override;
    void SaveSectionHeader(WorldInfo* level, int32_t fileVersion) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t ownerId) override;
    // The builder's ghost: one pickup at a position with three angles; 0 for none.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ, float,
                         int32_t, int32_t, int32_t) override;

    // The editor's view: placed and runtime pickups counted, placed ones
    // walked, runtime ones made and deleted.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override;
    int32_t CountObjects(EdClassRecord* record) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    // Linked through the gizmo's own list link; never in the gizmo list.
    CSListHeader<GizmoBase> runtimePickups;
    int32_t headerWord = 0;
    float drawDistance = 10.0f;
    float pickupScale = 1.0f;
    float pickupGravity = -6.0f;
    float clock = 0.0f;
    PickupDisplayLight* displayLights = nullptr;
    uint32_t displayLightCount = 0;
    // The frame whose first draw cleared the drawn bits (views after it keep them).
    uint32_t drawnFrame = 0xFFFFFFFFu;
};

// The type index the registration stored (the framework's pickup type).
void GizmoPickup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoPickups_CreateManager(WorldInfo* level);
void GizmoPickups_DefaultProgress(WorldInfo* level, GizmoProgress* progress);

// The level's pickup manager, null without one.
GizmoPickupManager* Pickups_GetManager(WorldInfo* level);
// The current level's pickup scale and gravity, read by all pickup code.
extern float gPickupScale;
extern float gPickupGravity;
// Scale and gravity of the level's area by the per-level table.
void Pickups_AreaSettings(const WorldInfo* level, float* scale, float* gravity);
void Pickups_ApplyLevelSettings(WorldInfo* level);

GizmoPickup* Pickups_FindByName(WorldInfo* level, const char* name);
void Pickups_SetShown(GizmoPickup* pickup, int32_t on);
int32_t Pickups_HasAppeared(const GizmoPickup* pickup);
int32_t Pickups_CountMatching(WorldInfo* level, int32_t kind, uint8_t letter);
GizmoPickup* Pickups_CreateRuntime(GizmoPickupManager* manager);
// A runtime pickup made live and shown at once (the editor's and the rested
// studs' form), lifetime 5 s.
GizmoPickup* Pickups_CreateForEditor(GizmoPickupManager* manager);
// Unlinks a runtime pickup from its list and deletes it.
void Pickups_DeleteRuntime(GizmoPickupManager* manager, GizmoPickup* pickup);
// Set just before a runtime pickup is activated: no appear sample or effect.
extern int32_t gPickupSuppressAppear;
// Respawn of collected placed pickups (part of the manager's post-update).
void Pickups_UpdateRespawn(GizmoPickupManager* manager, float frameTime);
// Display lights.
PickupDisplayLight* Pickups_CreateDisplayLight(GizmoPickupManager* manager, WorldInfo* level, GizmoPickup* pickup);
void Pickups_FreeDisplayLight(GizmoPickupManager* manager, PickupDisplayLight* record);
PickupDisplayLight* Pickups_FindDisplayLight(GizmoPickupManager* manager, const GizmoPickup* pickup);
// Hands every record's colour, position and shown state to its light.
void Pickups_ApplyDisplayLights(GizmoPickupManager* manager);
// Every runtime pickup goes (they are never saved), with its display light.
void Pickups_DeleteAllRuntime(GizmoPickupManager* manager);
// What a level change lets go of: the runtime pickups and every display light.
void Pickups_ReleaseLevelObjects(GizmoPickupManager* manager);
