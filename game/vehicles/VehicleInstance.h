#pragma once

// The game-side record of one live vehicle: the character that is the
// vehicle, its controller, its driving state and its contacts this frame.

#include "game/vehicles/VehicleSetup.h"
#include "game/vehicles/poVehicle.h"
#include "physics/KineTypes.h"

#include <cstdint>

struct CharacterInstance;
struct VehicleManager;
class Entity;

enum : uint32_t {
    VEHICLE_READY = 0x100,
    VEHICLE_WAS_READY = 0x200,
    VEHICLE_NOT_DRIVABLE = 0x400,
    VEHICLE_PLACEHOLDER = 0x500,
    VEHICLE_PLAYER_CHARACTER = 0x800,
    VEHICLE_PLAYER_DRIVEN = 0x2000,
    VEHICLE_WAS_PLAYER_DRIVEN = 0x4000,
    VEHICLE_WRECKED = 0x8000,
    VEHICLE_CREATED = 0x20000,
    VEHICLE_LOW_CONTACT_WAS = 0x40000,
    VEHICLE_LOW_CONTACT = 0x80000,
    VEHICLE_SAVED_FORCED = 0x100000,
    VEHICLE_ON_WATER = 0x200000,
    VEHICLE_KINEMATIC_WAS = 0x2000000,
    VEHICLE_WIPED_OUT = 0x20000000,
    VEHICLE_TURNING_BACK = 0x10000000,
    VEHICLE_ARMOUR_OFF = 0x40000000,
    VEHICLE_LANDING_DUE = 0x80000000u,
};

// One physics contact of the vehicle's body this frame.
struct VehicleContact {
    KineVec4 point;
    KineVec4 normal;
    KineVec4 relativeVelocity;
    KineVec4 firstPosition;
    KineVec4 secondPosition;
    Entity* first = nullptr;
    Entity* second = nullptr;
    float impactSpeed = 0.0f;
    uint32_t value = 0;
    uint8_t firstSide = 0;
    uint8_t secondSide = 0;
};

constexpr int32_t VEHICLE_CONTACTS = 8;

// One model part shown at a wheel: wheel, axle or shock absorber.
struct VehicleVisual {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float a = 0.0f;
    float b = 1.0f;
    void* special = nullptr; // the model part in the vehicle scene
    uint32_t flags = 0;      // bit 0 the part exists (wheels) or is named (axles, shocks)
};

struct VehicleInstance {
    float steerInput = 0.0f;
    float throttleInput = 0.0f;
    uint32_t controlBits = 0; // 0x8 reverse request; the turn-back clears 0x8 and sets 0x10
    VehicleControls controls;
    int32_t type = 0;
    KineMatrix displayMatrix;
    KineVec4 effectPosition;
    KineVec4 boostPosition;
    KineVec4 throwFwd;
    KineVec4 throwRwd;
    KineVec4 waterlinePoint;
    KineVec4 waterNormal;
    KineVec4 startPosition;
    poVehicle* controller = nullptr;
    VehicleManager* manager = nullptr;
    CharacterInstance* character = nullptr;
    char name[VEHICLE_NAME_BYTES] = {};
    float chassisOffset = 0.0f;
    float topSpeed = 0.0f;
    float baseTopSpeed = 0.0f;
    float waterHandling[3] = {};
    float landHandling[3] = {};
    float jumpPower = 0.0f;
    float resetTimer = 0.0f;
    float steeringAngle = 0.0f;
    float yawAssist = 0.0f;
    float speedFraction = 0.0f;
    float collisionCooldown = 0.0f;
    float turnRates[3] = {};
    float forwardSpeed = 0.0f;
    float waterline = 0.0f;
    float waterlineRise = 0.0f;
    float paddleFatigue = 0.0f;
    float buoyancyDepth = 1.0f;
    float fluidDrag[2] = {};
    float bikeLean[4] = {};
    float settle = 0.0f;
    float impactPending = 0.0f;
    float crashJoltRest = 0.0f; // after the driver's camera jolted at a crash
    float turnTimer = 0.0f;
    float turnRearm = 0.0f;
    uint32_t turnStartYaw = 0;
    int32_t turnYaw = 0;
    float turnRate = 0.0f;
    float impactAbsorb = 1.0f;
    float impactPunch = 1.0f;
    int32_t damageClass = 0;
    uint16_t groundSurface = 0;
    float accelerate = 0.0f;
    float skidScale = 1.0f;
    float bumpTimers[3] = {};
    float waterFraction = 0.0f;
    int32_t knockCount = 0;
    uint16_t layers[4] = {};
    uint16_t damageStageShown = 0;
    uint16_t damageStage = 0;
    uint32_t voices[16] = {};
    VehicleVisual wheelVisuals[VEHICLE_MAX_WHEELS];
    VehicleVisual shockVisuals[VEHICLE_MAX_WHEELS];
    VehicleVisual axleVisuals[VEHICLE_MAX_WHEELS];
    uint32_t sphereCount = 0;
    VehicleDamageSphere spheres[VEHICLE_DAMAGE_SPHERES] = {};
    uint32_t sphereFlags[VEHICLE_DAMAGE_SPHERES] = {};
    uint32_t emitterCount = 0;
    VehicleEmitterDef emitters[VEHICLE_EMITTER_DEFS] = {};
    uint16_t contactCount = 0;
    uint16_t strongestContact = 0;
    VehicleContact contacts[VEHICLE_CONTACTS];
    uint32_t flags = 0;       // low byte the bike lean rate
    uint32_t secondFlags = 0; // 0x40 placeholder
    // The contact services' timers.
    float stuckTimer = 0.0f;
    float bumpCooldown = 0.0f;
    float backOffTimer = 0.0f;
    float clearanceTimer = 0.0f;
    uint8_t bumpMarker = 0;
    // The attachment's saved character values and the damage pose.
    float savedSize = 0.0f;
    uint32_t savedLayerWord = 0;
    uint16_t damagePose = 0;
    uint16_t previousDamagePose = 0;
    float markerFade = 0.0f;
    // The per-frame update's state.
    float boostSpeed = 0.0f;
    float boostTimer = 0.0f;
    float speedScale = 1.0f;
    float upsideDownTimer = 0.0f;
    float upsideDownSlowTimer = 0.0f;
    float skidAmount = 0.0f;
    float driverPresence = 0.0f;
    float aiReverseTimer = 0.0f;
    float wheelSkid = 0.0f;
    float stoppedTimer = 0.0f;
    float aiStuckTimer = 0.0f;
    uint16_t surfaceKind = 0;
    uint16_t previousSurfaceKind = 0;
    struct RySceneSpline* pathSpline = nullptr; // a path boat's spline
    // The chassis matrix a kinematic drive holds the body to.
    KineMatrix kinematicSnapshot;
    // The seat points: the damage spheres, local and in the world.
    uint32_t seatCount = 0;
    KineVec4 seatWorld[VEHICLE_DAMAGE_SPHERES];
    // The reset hop and the jump.
    float jumpCooldown = 0.0f;
    KineMatrix resetStart;
    KineVec4 resetTarget;
    // The sounds.
    float engineFraction = 0.0f;
    float engineVolume = 1.0f;
    float impactCooldown = 0.0f; // the impact sound's
    float lastImpact = 0.0f;
    float hornTimer = 0.0f;  // the own horn's fade
    float hornCooldown = 0.0f; // the game horn's
    // The impact debris's own cooldown: the sound's runs down in the update
    // before the drawing pass looks, so one shared timer would never let the
    // debris of a first impact through.
    float impactEffectCooldown = 0.0f;
    float bikeSpeed = 0.0f;
    float bikeWipeOutTimer = 0.0f;
    float weaponCooldown = 0.0f;
    // Lean and pitch on two wheels and on water (degrees).
    float lean = 0.0f;
    float pitch = 0.0f;
    float wheelieBlend = 0.0f;
    float wheelieTimer = 0.0f;
    // Water propulsion: the driver's target and the ramped speed value.
    float waterTargetSpeed = 0.0f;
    float waterSpeed = 0.0f;
    // The character's physics body's own float, given back by the release.
    float savedPhysicsValue = 0.0f;
    // The character's body's contact-group word, cleared while it rides and given back by the release.
    uint32_t savedContactGroup = 0xFFFFFFFFu;
};

// Every field its initial value.
void VehicleInstance_Reset(VehicleInstance* vi);
// The vehicle's matrix by the vehicle matrix rule; false when it has none.
bool Vehicle_GetMatrix(const VehicleInstance* vi, KineMatrix& out);
// The class record of the vehicle.
const DamageClass& Vehicle_Class(const VehicleInstance* vi);
