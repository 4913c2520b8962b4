#pragma once

// The character on a grapple point: catching it, hanging from a bare hook,
// climbing up and sliding down a rope, swinging on it and letting go or
// jumping off. It runs over a GrappleHanger record; the character side fills
// one from its own record and writes it back.

#include "game/gizmos/GizmoGrapple.h"

#include <cstdint>

struct WorldInfo;

// actionFlags bits.
constexpr uint32_t kGrappleSwingFacing = 0x40;
constexpr uint32_t kGrappleFacingHook = 0x200;
constexpr uint32_t kGrappleSideFlipped = 0x200000;
constexpr uint32_t kGrappleJustCaught = 0x400000;
constexpr uint32_t kGrapplePhaseForwards = 0x800000;
constexpr uint32_t kGrappleClimbSound = 0x2000000;
constexpr uint32_t kGrappleSideView = 0x10000000;
// moveFlags bits.
constexpr uint32_t kGrappleAtBottom = 0x20000;
constexpr uint32_t kGrappleLeftByJump = 0x400000;
constexpr uint32_t kGrappleLetGo = 0x40000000;
constexpr int32_t kGrappleMoveMode = 1;

// The game's ids; -1 until installed.
struct GrappleHangIds {
    int32_t grappleAction = -1;
    int32_t grappleCatchAction = -1;
    int32_t jumpAction = -1;
    int32_t glideAction = -1;
    // Animations by name: "grapple_idle", "grapple_up", "grapple_down", "grapple_hang",
    // "ledge_idle", "grapple_swing", "grapple_grab", "glide".
    int32_t idleAnim = -1;
    int32_t upAnim = -1;
    int32_t downAnim = -1;
    int32_t hangAnim = -1;
    int32_t ledgeIdleAnim = -1;
    int32_t swingAnim = -1;
    int32_t grabAnim = -1;
    int32_t glideAnim = -1;
    int32_t gunoutAnim = -1; // "grapple_gunout": caught from the ground, drawn in first
    uint32_t climbUpButton = 0x40;
    uint32_t dropButton = 0x20;
};
extern GrappleHangIds gGrappleHangIds;

// Game sounds.
constexpr int32_t kSoundGrappleAttach = 95;
constexpr int32_t kSoundGrappleUp = 96;
constexpr int32_t kSoundGrappleDown = 97;
constexpr int32_t kSoundGrappleSwing = 98;
constexpr int32_t kSoundGrappleDetach = 99;
constexpr int32_t kSoundSlide = 159;

struct GrappleHanger {
    void* owner = nullptr;
    bool playerControlled = false;
    bool onGround = false;
    bool lockFacing = false;
    bool canWhipSwing = false;
    bool whipBlocked = false;
    bool actionAllowsUse = false;
    uint16_t yaw = 0;
    uint16_t facing = 0;
    uint16_t yawCopy = 0;
    float position[3] = {};
    float previousPosition[3] = {};
    float centrePoint[3] = {};
    float eyePoint[3] = {};
    float footPoint[3] = {};
    float velocity[3] = {};
    float height = 0.0f; // bboxMaxY - bboxMinY
    float hangDistance = 0.0f;
    float maxRunSpeed = 0.0f;
    float gravity = 0.0f; // negative
    uint32_t padButtons = 0; // pressed this frame
    uint16_t stickAngle = 0; // relative to the camera
    float stickAmount = 0.0f;
    uint16_t cameraYaw = 0;
    float cameraPosition[3] = {};
    uint32_t moveFlags = 0;
    int32_t moveMode = 0;
    GizmoGrapple* moveTarget = nullptr;
    float moveVelocity[3] = {};
    // The movement's collision mode byte: 2 while the rope, not the ground, holds the body.
    uint8_t collisionMode = 0;
    uint8_t grappleClimbRequest = 0; // bit 0 up, bit 1 down
    float swingJumpFactor = 0.0f;
    int32_t actionId = -1;
    GizmoGrapple* actionObject = nullptr;
    int32_t actionAnim = -1;
    uint8_t actionPhase = 0; // 0 on the rope, 1 hanging at the top, 2 grabbing the top
    uint32_t actionFlags = 0;
    float actionTime = 0.0f;
    float grappleHangPoint[3] = {};
    float grappleRopeDistance = 0.0f;
    float grappleTimer = 0.0f;
    float grappleSoundTimer = 0.0f;
    float grappleTurnDelay = 0.0f;
    uint16_t grappleSwingYaw = 0;
    uint16_t grappleSwingPhase = 0;
    uint8_t grappleSwingStrength = 0;
    // Set when this frame started the jump off; the character side starts the real jump.
    bool startedJump = false;
};

// Of the hanger's character (nothing, false or 0 without one): whether its model has an
// animation, the animation's length, Z speed and exit frame (0 without one); its current
// animation put at a frame; a game sound for its player; the other character's record on the
// same grapple point (null none); whether its current animation is the one asked for; its
// animation restarted on what the action asks; its action sound (the catch and the climb); the
// grapple hint marked seen.
bool GrappleHang_HasAnim(GrappleHanger* hanger, int32_t anim);
float GrappleHang_AnimLength(GrappleHanger* hanger, int32_t anim);
float GrappleHang_AnimZSpeed(GrappleHanger* hanger, int32_t anim);
float GrappleHang_AnimExitFrame(GrappleHanger* hanger, int32_t anim);
void GrappleHang_SetAnimFrame(GrappleHanger* hanger, float frame);
void GrappleHang_Sound(GrappleHanger* hanger, int32_t sound, const float* at);
GrappleHanger* GrappleHang_Partner(GrappleHanger* hanger);
bool GrappleHang_AnimRunning(GrappleHanger* hanger, int32_t anim);
void GrappleHang_RestartAnim(GrappleHanger* hanger);
void GrappleHang_ActionSfx(GrappleHanger* hanger);
void GrappleHang_MarkHintSeen(GrappleHanger* hanger);

// The lowest rope distance allowed to a character on the grapple point.
float Grapple_LowestDistance(const GrappleHanger* hanger, const GizmoGrapple* grapple);
void Character_UpdateGrapple(WorldInfo* level, GrappleHanger* hanger, float frameTime);
void Character_StartGrapple(GrappleHanger* hanger, GizmoGrapple* grapple, float frameTime);
void Character_LeaveGrapple(GrappleHanger* hanger, float frameTime);
// Where the character's eye belongs on the rope, in the world.
void Character_GetRopePoint(const GrappleHanger* hanger, float* out);
void Character_GrappleSwingInput(const GrappleHanger* hanger, uint16_t stickAngle, float stickAmount, bool* up,
                                 bool* down, bool* left, bool* right);
void Character_GrappleClimbSpeeds(GrappleHanger* hanger, float* up, float* down);
// The movement of both grapple actions: 1 (x and z set) or 3 (all three).
uint32_t GrappleAction_Move(GrappleHanger* hanger);
// The swing animation's frame for the swing phase, over frames 1 to the exit frame.
float Grapple_SwingFrame(const GrappleHanger* hanger, float exitFrame);

// What the character code asks of a character on a grapple point.
// The point the rope hangs from: the upper holder's eye for the lower of two
// on a rope, else the hook.
void Character_GetGrappleAnchor(const GrappleHanger* hanger, float* out);
// The hook lowered by the rope distance.
void Character_GetGrapplePoint(const GrappleHanger* hanger, float* out);
// Where the camera looks: below the hang point while hanging at the top, else the body.
void Character_GetGrappleViewPoint(const GrappleHanger* hanger, float* out);
// Death and the action hook need nothing of a grapple: both answer 0.
int32_t Character_GrappleOnKilled(GrappleHanger* hanger);
int32_t Character_GrappleActionHook(GrappleHanger* hanger);
