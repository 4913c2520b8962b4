#pragma once

// The physics controller of a vehicle: a rigid body of the physics library on
// up to eight wheels. The vehicle code steps it once per frame itself; it is
// never linked into the scene's controller list.

#include "game/vehicles/VehicleSetup.h"
#include "physics/Controller.h"
#include "physics/KineTypes.h"

#include <cstddef>

class RigidBody;
class ContactJoint;
struct KineBodyState;
struct KineScene;
struct poVehicle;

enum : uint32_t {
    WHEEL_PRESENT = 0x1,
    WHEEL_POWERED = 0x2,
    WHEEL_UNLOADED = 0x4,
};

struct VehicleWheel {
    KineMatrix matrix;
    KineVec4 mount;
    KineVec4 contactPoint;
    KineVec4 contactNormal;
    KineVec4 smoothedNormal;
    KineVec4 worldMount;
    KineVec4 tyreForce;
    KineVec4 centre;
    KineVec4 slip;
    float radius = 0.5f;
    float steering = 0.0f;
    float sideFriction = 2.0f;
    float forwardFriction = 1.75f;
    float steerAngle = 0.0f;
    float load = 0.0f;
    float smoothedLoad = 0.0f;
    float rotation = 0.0f;
    float spin = 0.0f;
    float unloadedTimer = 0.0f;
    float slipAmount = 0.0f;
    uint32_t surface = 0;
    poVehicle* owner = nullptr;
    ContactJoint* joint = nullptr;
    float travel = 0.5f;
    float compression = 0.0f;
    float previousCompression = 0.0f;
    float springRate = 0.3f;
    float reboundDamping = 0.5f;
    float compressionDamping = 0.25f;
    float suspensionLength = 0.0f;
    float minimumLength = 0.0f;
    uint32_t flags = 0;
};

// The controls of one step.
struct VehicleControls {
    KineVec4 target;
    KineVec4 lookAhead;
    float speedLimit = 0.0f;
    float throttleGain = 0.0f;
    float stopDistance = 0.0f;
    float powerScale = 1.0f;
    uint32_t aiFlags = 0;
    float steer = 0.0f;
    uint32_t flags = 0;
};

enum : uint32_t {
    VEHICLE_CONTROL_ACTIVE = 0x1,
    VEHICLE_CONTROL_ACCELERATE = 0x2,
    VEHICLE_CONTROL_BRAKE = 0x4,
    VEHICLE_CONTROL_HANDBRAKE = 0x8,
    VEHICLE_CONTROL_HOLD = 0x20,
    VEHICLE_CONTROL_AI = 0x40,
};

enum : uint32_t {
    POVEHICLE_SET_UP = 0x1,
    POVEHICLE_DRIVEN = 0x2,
    POVEHICLE_AI_RECOVERY = 0x10,
    POVEHICLE_WIPED_OUT = 0x20,
    POVEHICLE_SETUP_MARK = 0x40,
    POVEHICLE_NO_REVERSE = 0x80,
    POVEHICLE_STEPPED = 0x200,
    POVEHICLE_LOW_CONTACT_WAS = 0x800,
    POVEHICLE_LOW_CONTACT = 0x1000,
    POVEHICLE_IN_USE = 0x4000,
    POVEHICLE_PARKED = 0x8000,
};

// One wheel as drawing and effects see it, built once per handling step.
struct VehicleWheelScratch {
    KineMatrix display; // local x the snapshot matrix
    KineMatrix local;   // steering and rolling, at the wheel's mount
    KineVec4 contactPoint;
    KineVec4 tyreForce;
    float tyreForceLength = 0.0f;
    float compressionChange = 0.0f;
    uint32_t surface = 0;
    uint32_t spare = 0;
};

struct VehicleWheelSnapshot {
    KineMatrix matrix; // the body's world matrix
    uint32_t wheelCount = 0;
    VehicleWheelScratch wheels[VEHICLE_MAX_WHEELS];
};

struct poVehicle : public Controller {
    poVehicle();
    ~poVehicle() override;
    // Controllers live in the engine heap.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    void AddToScene(KineScene* scene) override;
    void RemoveFromScene(KineScene* scene) override;
    void GetMatrix(KineMatrix& out) override;
    int32_t GetType() override { return 6; }
    const char* GetName() override { return "poVehicle"; }
    // The physics step callback: forces for a vehicle stepped with wheels.
    void PreStep(KineScene* scene, float dt) override;
    bool GetUserFlag() override { return (flags & POVEHICLE_IN_USE) != 0; }
    void SetUserFlag(bool flag) override;
    void GetHalfExtents(KineVec4& out) const { out = halfExtents; }

    void* ownerCharacter = nullptr;
    KineMatrix bodyMatrix;
    KineMatrix defaultPlacement;
    KineVec4 firstExtent;
    KineVec4 secondExtent;
    KineVec4 restExtent;
    KineVec4 velocity;
    KineVec4 stuckPoint;
    KineVec4 scales;
    KineVec4 halfExtents;
    float timeStep = 1.0f / 30.0f;
    float mass = 100.0f;
    float inverseMass = 0.01f;
    float wheelbase = 4.0f;
    float track = 2.0f;
    float spare0 = 1.0f;
    float enginePower = 1000.0f;
    float brakePower = 500.0f;
    float driveScales[2] = {1.0f, 1.0f};
    float frontalArea = 1.5f;
    float dragCoefficient = 0.5f;
    float downforce = 0.25f;
    float aiSteerAngle = 0.0f;
    float steerSmoothing = 45.0f; // the low-speed steering limit
    float steerAngle = 0.0f;
    float steerRate = 1.0f;
    float throttle = 0.0f;
    float speed = 0.0f;
    float absForwardSpeed = 0.0f;
    float forwardSpeed = 0.0f;
    float speedLimit = 0.0f;
    float speedFraction = 0.0f;
    float comOffset = 0.0f;
    float spawnOffset = 0.0f;
    float flightControl = 1.0f;
    float smoothedAirborne = 0.0f;
    float airborne = 0.0f;
    float lowContactTimer = 0.0f;
    float meanTyreForce = 0.0f;
    float liftOffTimer = 0.0f;
    float drivePowerScale = 1.0f;
    float aiTargetSpeed = 0.0f;
    float aiStuckTime = 0.0f;
    float aiStuckRearm = 0.0f;
    float obstacleMeasure = 0.0f;
    float obstacleSide = 0.0f;
    float aiRecoveryFade = 0.0f;
    float maxTyreForce = 0.0f;
    float idleSuspension = 0.0f;
    float steerOutput = 0.0f;
    float rollingResistance = 10.0f;
    float lowContactTime = 0.0f;
    // Steering state of the steering routine.
    float forcedSteer = 0.0f;
    float smoothedSteer = 0.0f;
    float steerInput = 0.0f;
    uint16_t wheelCount = 0;
    int16_t aiReverseDirection = 0;
    int16_t aiStuckSteer = 0;
    VehicleWheel* wheels[VEHICLE_MAX_WHEELS] = {};
    KineBodyState* bodyState = nullptr;
    poVehicle* trailer = nullptr;
    VehicleControls* controls = nullptr;
    KineScene* scene = nullptr;
    RigidBody* body = nullptr;
    uint32_t driveKind = 0; // 0 car, 1 bike, 2 boat or amphibious, 3 aircraft
    // Twelve floats a wheel: the data its contact joint reads.
    float* wheelScratch = nullptr;
    uint8_t stepMarker = 0; // set once this step's wheel snapshot exists
    VehicleWheelSnapshot snapshot;
    uint16_t collisionLayer = 11;
    uint32_t flags = POVEHICLE_IN_USE;
};

// Defaults before every set-up.
void poVehicle_SetDefaults(poVehicle* pv);
// One-time set-up over a body of the scene; the placement matrix may be null.
void poVehicle_Setup(poVehicle* pv, KineScene* scene, RigidBody* body, const VehicleSetup* setup,
                     const KineMatrix* placement);
void poVehicle_Teardown(poVehicle* pv);
void poVehicle_Place(poVehicle* pv, const KineMatrix& m);
// A ground-aligned copy of a matrix (the input unchanged when a wheel finds no ground).
void Vehicle_SnapToGround(poVehicle* pv, KineMatrix& out, const KineMatrix& in);
void poVehicle_ComputeHalfExtents(poVehicle* pv);
// The wheels of this handling step for drawing and effects, built on the
// first call after a step and reused until the next (null when not set up).
const VehicleWheelSnapshot* poVehicle_BuildWheelSnapshot(poVehicle* pv);
void Wheel_ResetHanging(VehicleWheel* w);

void poVehicle_CreateWheelJoints(poVehicle* pv);
void poVehicle_ApplyAirSteering(poVehicle* pv);
// Keeps a flying vehicle's nose along its travel and its wings level.
void poVehicle_AlignInAir(poVehicle* pv);

// Cars: the wheel pairs (0, 1), (2, 3), ... move their spins towards each other.
void poVehicle_ShareAxleSpin(poVehicle* pv, float dt);
void poVehicle_Step(poVehicle* pv, float dt, VehicleControls* controls);
void poVehicle_ApplyForces(poVehicle* pv);
void poVehicle_UpdateSteering(poVehicle* pv);
void poVehicle_UpdateWheelSlip(poVehicle* pv);
// Candidates: the bodies one broad-phase query gathered for the vehicle this
// step; null sweeps the whole scene.
void Wheel_UpdateDrive(VehicleWheel* w, const KineList<Entity>* candidates = nullptr);
// The wheel's mount raised by its centre's height above the contact point
// along the body's up axis (body space).
void Wheel_GetLocalCentre(const VehicleWheel* w, KineVec4& out);
// A compound body's wheel shapes (its transform children after the first)
// follow the wheels: spheres at the wheel centres, capsules and boxes
// stretched from the mount down to the wheel.
void poVehicle_UpdateWheelShapes(poVehicle* pv);
void Wheel_UpdateSuspension(VehicleWheel* w, const KineList<Entity>* candidates = nullptr);
void Wheel_UpdateContactJoint(VehicleWheel* w);
void Wheel_ApplyTyreForce(VehicleWheel* w);
// 1 when the slip passed the static limit.
uint32_t Wheel_TyreGripLimit(VehicleWheel* w, const KineVec4& rolling, const KineVec4& slip, float loadOverMass,
                             KineVec4& out);

// Frame-rate independent smoothing factors: entry k is 1 - 2^(-dt / half-life k).
enum VehicleSmoothingIndex : int32_t {
    VS_NONE, VS_0_03, VS_0_05, VS_0_075, VS_0_1, VS_0_1125, VS_0_125, VS_0_2, VS_0_25, VS_0_3,
    VS_0_4, VS_0_5, VS_0_75, VS_1, VS_1_5, VS_2, VS_3, VS_4, VS_COUNT
};
extern float gVehicleSmoothing[VS_COUNT];
void Vehicle_BuildFrameFactors(float dt);

// The suspension curves, by compression x 10 (entry 11 a 0 sentinel).
extern float gVehicleSpringCurve[12];
extern float gVehicleDamperCurve[12];
float VehicleCurve_Sample(const float* curve, float t);
// Rebuilds entries 0-9 of a curve when its exponent changed.
void VehicleCurves_Build();

// sign(s) x |s|^3 x 1.05, clamped to -1..1.
float Vehicle_ShapeSteer(float s);
// The dead zone: |s| below 0.1 is 0, the rest spread to 0..1.
float Vehicle_SteerDeadZone(float s);
