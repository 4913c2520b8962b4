#pragma once

// Levitated objects: a physics body pulled towards an anchor point that
// bounces, wobbles and is steered by the casting player inside an allowed box;
// the pull, damping and upright forces the object code applies each frame.

#include <cstdint>

class RigidBody;
struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// State bits.
constexpr uint32_t kHoverNoBounce = 0x1;
constexpr uint32_t kHoverNeverIdle = 0x2;
constexpr uint32_t kHoverNoPullBelow = 0x8;
constexpr uint32_t kHoverIdle = 0x10000;
constexpr uint32_t kHoverSteered = 0x20000;
constexpr uint32_t kHoverWasSteered = 0x40000;
constexpr uint32_t kHoverWobbleHeld = 0x80000;
constexpr uint32_t kHoverPullMode = 0x100000;
constexpr uint32_t kHoverPullDrive = 0x200000;
constexpr uint32_t kHoverFast = 0x400000;
// Object setting flags.
constexpr uint32_t kHoverHardBox = 0x1;
constexpr uint32_t kHoverObjectFrame = 0x2;
constexpr uint32_t kHoverBoxLimits = 0x4;
constexpr uint32_t kHoverSoftBox = 0x8;

constexpr float kHoverNear = 0.06f;
constexpr float kHoverFar = 0.27f;
constexpr float kHoverLeash = 0.55f;
constexpr int32_t kHoverHumSound = 234;
constexpr int32_t kHoverSound = 235;

struct HoverState {
    uint32_t humHandle = 0;
    float secondPosition[3] = {};
    float secondVelocity[3] = {};
    float anchor[4] = {0, 0, 0, 1};
    float bounce[4] = {0, 0, 0, 1};
    float wobble[4] = {};
    float pullTarget[3] = {};
    float bouncePhase = 0.0f, secondPhase = 0.0f;
    float velocity[4] = {0, 0, 0, 1};
    float input[4] = {0, 0, 0, 1};
    float axisFactors[4] = {1, 1, 1, 1};
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float nearDistance = kHoverNear, farDistance = kHoverFar, thirdDistance = kHoverLeash;
    float hoverTime = 0.0f;
    float bounceAmplitude = 0.0f;
    float pullStrength = 0.0f;
    float slowLimit = 0.9f, fastLimit = 3.6f;
    float gain = 0.18f;
    float fourth = 3.6f;
    float wobbleAmount = 0.0f;
    float humLevel = 0.0f;
    uint32_t bits = 0;
};

struct HoverSettings {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // rows; translation in the fourth
    float halfWidth = 1.0f, halfDepth = 1.0f, height = 1.0f;
    float softX = 0.0f, softZ = 0.0f, softY = 0.0f;
    float leash = 0.0f;
    uint32_t flags = 0;
    int32_t mode = 0; // 0 horizontal plane, 1 vertical plane, 2 around the character, 3 around the origin
};

struct HoverBody {
    uint16_t yaw = 0;
    float mass = 1.0f;
    RigidBody* body = nullptr;
    const float* matrix = nullptr;
    uint32_t flags = 0; // bit 0: steered this frame
};

void Hover_Reset(HoverState* h, const float* worldPoint, const float* objectMatrix);
void Hover_SetAnchorOffset(HoverState* h, const float* offset);
void Hover_GetWorldAnchor(const HoverState* h, float* out);
void Hover_Update(HoverState* h, float dt, const HoverSettings* s);
void Hover_Steer(HoverState* h, CharacterInstance* c, HoverBody* b, const HoverSettings* s, const float* impulse,
                 float speedFactor);
int32_t Hover_GravityForce(const HoverBody* b, float* force, const WorldInfo* world);
void Hover_PullForce(HoverState* h, const HoverBody* b, const float* objectMatrix, float* force, float* rawForce,
                     const WorldInfo* world);
void Hover_Damp(HoverState* h, HoverBody* b);
// The torque that turns the body upright at its yaw from its current
// orientation (quaternion x, y, z, w), scaled by the time factor.
void Hover_UprightTorque(HoverState* h, const HoverBody* b, float* torque, float timeFactor, const float* orientation);
// The upright spring: 250, raised to 400 for good once the fast-magic extra is seen on.
extern float gHoverUprightStrength;
constexpr uint64_t kExtraFastMagic = 0x800000;
int32_t Hover_MatchOrientation(HoverState* h, HoverBody* b);
int32_t Hover_IsMovingTowards(const HoverState* h, const float* point, const float* matrix, const HoverBody* b);
void Hover_UpdateHum(HoverState* h);
void Hover_ScaleToBox(const float* v, float* out, const HoverSettings* s);
// Debug lines: an arrow from a point along a vector (with its head), a head
// of eight lines at 45 degrees and size 0.3 about the tip, a horizontal
// circle of 32 segments.
void DebugDraw_Arrow(const float* from, const float* vector, uint32_t colour);
void DebugDraw_ArrowHead(const float* tip, const float* direction, uint32_t colour);
void DebugDraw_Circle(const float* centre, float radius, uint32_t colour);
// The body's position: its rigid body, else its matrix, else the origin.
void Hover_BodyPosition(const HoverBody* b, float* out);

