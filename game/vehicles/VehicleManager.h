#pragma once

// What all vehicles share: the vehicle scenes, the setup table, sixteen
// vehicle instances with their active and free lists, and the effect pool.

#include "game/characters/CharacterVehicleKinds.h"
#include "game/vehicles/VehicleInstance.h"
#include "game/vehicles/VehicleSetup.h"
#include "gameapi/framework/BaseThing.h"

#include <cstddef>
#include <cstdint>

struct KineSceneFile;

enum : uint32_t {
    VEHICLE_MANAGER_LOADED = 1u << 8,
    VEHICLE_MANAGER_BIT9 = 1u << 9,
    VEHICLE_MANAGER_BIT10 = 1u << 10,
    VEHICLE_MANAGER_EFFECTS_RESOLVED = 1u << 11,
    VEHICLE_MANAGER_NIGHT = 1u << 12,
};

constexpr int32_t VEHICLE_INSTANCES = 16;
constexpr int32_t VEHICLE_EMITTER_POOL = 64;
constexpr int32_t VEHICLE_EFFECT_NAMES = 55;

// The vehicle effect names, by the index other vehicle code names them with.
extern const char* const VehicleEffectNames[VEHICLE_EFFECT_NAMES + 1];

struct VehicleEmitter {
    uint32_t kind = 55; // 55: no effect
    int32_t handle = -1;
    uintptr_t ownerKey = 0;
    uintptr_t effectKey = 0; // the address of the effect word that started it
    uint16_t framesLeft = 0;
};

// The one thing that owns every vehicle, in the permanent level container:
// its framework-code handler loads the vehicle data on code 0x4001; the
// framework neither updates nor renders it (Vehicles_Update runs it).
struct VehicleManager : public BaseThing {
    VehicleManager() = default;
    ~VehicleManager() override;
    const char* GetName() const override { return "cKuboVehicleManager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    // From the engine heap, 16-aligned; null when it is full (nothing is thrown).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    uint32_t flags = 0;
    void* scene = nullptr;           // "Stuff\\Vehicles\\Vehicles2.gsc"
    KineSceneFile* physicsFile = nullptr; // "Stuff\\Vehicles\\KineVehicles"
    uint8_t* workStart = nullptr;
    uint8_t* workEnd = nullptr;
    uint8_t* workCursor = nullptr;
    uint8_t* workSaved = nullptr;
    float clock = 0.0f;
    uint8_t inputEnabled = 1; // 0: the players' driving input is ignored
    CharacterInstance* focus = nullptr;
    int32_t activeCount = 0;
    int32_t freeCount = 0;
    VehicleInstance* active[VEHICLE_INSTANCES] = {};
    VehicleInstance* free[VEHICLE_INSTANCES] = {};
    VehicleInstance instances[VEHICLE_INSTANCES];
    VehicleSetupTable setups{};
    int32_t emitterCount = 0;
    VehicleEmitter emitters[VEHICLE_EMITTER_POOL];
    // Per effect name: low 16 bits its index (0xFFFF none), bit 16 a timed effect.
    uint32_t effectIds[VEHICLE_EFFECT_NAMES] = {};
};

using cKuboVehicleManager = VehicleManager;

// The manager the game's permanent data made (null before).
extern VehicleManager* gVehicleManager;

void Vehicles_LoadPerm(VehicleManager* manager);
// The framework-code handler: code 0x4001 loads the permanent data; always 1.
int32_t VehicleManager_OnFrameworkCode(VehicleManager* manager, uint32_t code);
void VehicleManager_ResetState(VehicleManager* manager);
void VehicleTimedEmitters_Init(VehicleManager* manager);
void VehicleEmitterDef_Reset(VehicleEmitterDef* def);
// Switches off the vehicle layer pairs of the current world's physics scene.
void Vehicles_ConfigureCollisionLayers();
void VehicleInstance_StopSounds(VehicleInstance* vi);
void VehicleInstance_Release(VehicleInstance* vi);
void Vehicles_ReleaseAll(VehicleManager* manager);
// The cached setup of that name through the global manager; null without one.
VehicleSetup* VehicleSetup_LoadByName(const char* name);
void Vehicles_SetNightEffects(uint8_t on);
// The active instance of a character, or null.
VehicleInstance* Vehicles_FindByCharacter(VehicleManager* manager, const CharacterInstance* character);
// The collision layer of a new vehicle: 26 with the definition's vehicle flag
// 0x1000, else 11 with 0x4000, else 27; amphibious vehicles always 27.
uint16_t Vehicle_CollisionLayer(uint32_t type, uint32_t definitionVehicleFlags);

struct CharListEntry;
// A character-list entry whose definition makes it a vehicle: definition flag
// bit 14 or 12, or class flag bit 13 together with bits 21 and 20.
uint32_t CharListEntry_IsVehicle(const CharListEntry* entry);
// Asks for the setups of a level's vehicle characters: the ids of the level's
// character list (low 16 bits), then those of two further lists of
// {id, value} pairs ended by an id of 65535 or more (either may be null).
// Whether a player may drive the character's vehicle: the definition's
// vehicle flags mark a flying or a water vehicle, or its kind flags a
// driven car (the vehicle bit with both car bits).
bool Vehicle_PlayerMayDrive(const CharacterInstance* character, uint32_t definitionVehicleFlags);
void Vehicles_PreloadLevelSetups(const uint32_t* ids, int32_t count, const uint16_t* const* extraLists);
// A released character model's setups go: every cached setup of its
// list entry's name, when that entry is a vehicle.
void Vehicles_ReleaseSetupForCharacter(int16_t characterId);
void VehicleSetups_ReleaseForCharacter(VehicleManager* manager, int16_t characterId);

// The manager's frame: clock, effect names, the emitter pool, every active
// vehicle, releases, and the marker.
void Vehicles_UpdateManager(VehicleManager* manager);
// One vehicle's wheels, axles and shock absorbers (the chassis is its character).
void Vehicle_Draw(VehicleInstance* vi);
// With vehicles enabled, draws every active vehicle in list order.
void Vehicles_DrawManager(VehicleManager* manager, void (*draw)(VehicleInstance*) = Vehicle_Draw);
// 1 and the matrix the vehicle's character stands by, else 0 (see the rule
// in the source).
int32_t Vehicle_FollowMatrix(CharacterInstance* character, float* out16);
// The same for the character's draw and pose matrix, replaced in place when
// the vehicle gives one (an aircraft takes its own matrices from it instead).
int32_t Vehicle_ApplyRiderMatrix(CharacterInstance* character, float* matrix16);
// Marks the vehicle sounds wanted this frame.
void Vehicles_MarkSoundsUsed();
// The keep-alive of a continuous emitter of the effect word (low 16 bits the
// particle effect, negative as 16 bits none) for an owner (0: a one-shot
// burst, no record). dir may be null.
void VehicleEmitter_Refresh(VehicleManager* manager, const uint32_t* effectWord, const float* position,
                            const float* dir, uintptr_t ownerKey);
// Resolves the effect names into effectIds.
void Vehicles_ResolveEffects(VehicleManager* manager);
// One vehicle's frame (the manager's pass).
void Vehicle_Update(VehicleInstance* vi);
// The player test of the frame: bit 13 set for a player's driving, bit 14
// keeping last frame's bit 13; true while a player drives.
bool Vehicle_UpdateDriver(VehicleInstance* vi, const CharacterInstance* c);
// The chassis body's kinematic flag (no collision response), its broad-phase
// entry refreshed when it changes.
void Vehicle_SetBodyKinematic(class RigidBody* body, bool on);
// The world seat points from the local ones, about the character's reference
// point under the given vehicle matrix.
void Vehicle_UpdateSeatPoints(VehicleInstance* vi, const CharacterInstance* c, KineMatrix m);
