#pragma once

// Hanging on ledges: the per-frame grab attempt of a jumping, falling, gliding
// or climbing character, the hang itself (shuffling along the chain of pieces,
// letting go, being thrown off a hot piece) and climbing up, with the Ledge
// action's movement. It runs over a LedgeHanger record; the character side
// fills one from its own record and writes it back.

#include "game/gizmos/GizmoLedgeGrab.h"

#include <cstdint>

struct WorldInfo;

// Type flags of the hanger.
constexpr uint32_t kLedgeTypeExtraToggle = 0x1;
constexpr uint32_t kLedgeTypeAlwaysCheckAnims = 0x2;
constexpr uint32_t kLedgeTypeAnimal = 0x4; // "animal", "critter" or "beast"

// actionFlags bits.
constexpr uint32_t kLedgeGrabAnimRunning = 0x200;
constexpr uint32_t kLedgeAtEndStop = 0x800000;
constexpr uint32_t kLedgeAtStartStop = 0x1000000;
// moveFlags bits.
constexpr uint32_t kLedgeRegrabBlocked = 0x20000000;
constexpr uint32_t kLedgeClimbedUp = 0x400000;

// The game's fixed ids; -1 until the game installs them.
struct LedgeHangIds {
    int32_t ledgeAction = -1;
    int32_t jumpAction = -1;
    int32_t climbAction = -1;
    int32_t glideAction = -1;
    int32_t hangAnim = -1;
    int32_t shuffleToStartAnim = -1;
    int32_t shuffleToEndAnim = -1;
    int32_t grabAnim = -1;
    int32_t grabClimbAnim = -1;
    int32_t jumpAnim = -1;
    uint32_t climbUpButton = 0x40;
    uint32_t dropButton = 0x20;
};
extern LedgeHangIds gLedgeHangIds;
// The ids the game gives them (the Ledge row 87, Jump 0, Climb 66, Glide 75 and
// the six ledge animations).
void LedgeHang_InstallIds();

struct LedgeHanger {
    LedgeGrabber grab; // position, facing, yaw, hang frame, action object, move mode and target
    void* owner = nullptr; // the character the services act on
    int8_t inputRequest = 0;
    bool onGround = false;
    const void* standBody = nullptr; // the physics body stood on, null none
    float velocity[3] = {};
    uint16_t yawCopy = 0;
    float scale = 1.0f;
    float bodyHeightLow = 0.0f;
    float bodyHeightHigh = 0.0f;
    float grabReach = 0.0f;
    float eyePoint[3] = {};
    uint32_t padButtons = 0; // pressed this frame
    float stickAmount = 0.0f;
    uint16_t controlYaw = 0; // the stick's heading in the world
    uint32_t moveFlags = 0;
    float moveVelocity[3] = {};
    int32_t actionId = -1;
    int32_t actionAnim = -1;
    float actionAnimTimer = 0.0f;
    float actionTime = 0.0f;
    uint32_t actionFlags = 0;
    float jumpStartHeight = 0.0f;
    float gravity = 0.0f; // negative
    uint32_t typeFlags = 0;
    // Set when this frame started the jump of a climb-up; the character side
    // starts the real jump before it writes the velocity back.
    bool startedJump = false;
};

// What hanging asks of the hanger's character; a hanger without a character
// gets the answers of an absent one (no animation, length 0, nothing hit).
bool LedgeHang_HasAnim(LedgeHanger* hanger, int32_t anim);
float LedgeHang_AnimZSpeed(LedgeHanger* hanger, int32_t anim);
// The length from a frame to the end; the Hit key frame of an animation.
float LedgeHang_AnimTimeFrom(LedgeHanger* hanger, int32_t anim, float frame);
float LedgeHang_AnimHitFrame(LedgeHanger* hanger, int32_t anim);
// Restarts the controller on an animation (-1: whatever the action asks), at a frame.
void LedgeHang_SetAnimNow(LedgeHanger* hanger, int32_t anim, float frame);
void LedgeHang_TakeHit(LedgeHanger* hanger);
// The grab's rumble and action sound.
void LedgeHang_GrabFeedback(LedgeHanger* hanger);
// The hanger's character: its grab animation's frame is gone; its breakout frame is reached
// (false for a hanger without a character).
bool LedgeHang_GrabAnimGone(LedgeHanger* hanger);
bool LedgeHang_BreakoutReached(LedgeHanger* hanger);

void Character_UpdateLedge(WorldInfo* level, LedgeHanger* hanger, float frameTime);
int32_t Character_GrabLedge(LedgeHanger* hanger, GizmoLedge* ledge, const float* grabPoint, uint16_t ledgeAngle);
// Pulls the body three quarters of the remaining way to the hang point; 3 (all three axes).
uint32_t LedgeAction_Move(LedgeHanger* hanger, float frameTime);
