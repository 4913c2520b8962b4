#pragma once

// Climbing ladders: a character next to a ladder takes hold when it faces it,
// climbs with the stick (or on an AI request), makes way for another climber
// on the same ladder, and leaves over the top, off the bottom, by jumping or
// by letting go. It runs over a LadderClimber record; the character side fills
// one from its own record and writes it back.

#include <cstdint>

class GizmoLadder;
class GizmoManager;
struct WorldInfo;

// actionFlags bits.
constexpr uint32_t kLadderJumpedOn = 0x200;
constexpr uint32_t kLadderClimbingUp = 0x2000000;
constexpr uint32_t kLadderClimbingDown = 0x4000000;
constexpr uint32_t kLadderOffTheTop = 0x40000;
// ladderFlags bit 0: no taking hold again without fresh input.
constexpr uint32_t kLadderRegrabBlocked = 0x1;
// moveFlags: left by a jump.
constexpr uint32_t kLadderLeftByJump = 0x400000;
constexpr int32_t kLadderMoveMode = 14;

struct LadderClimbIds {
    int32_t ladderAction = -1;
    int32_t jumpAction = -1;
    int32_t idleAnim = -1;
    int32_t climbUpAnim = -1;
    int32_t climbDownAnim = -1;
    uint32_t climbUpButton = 0x40;
    uint32_t dropButton = 0x20;
};
extern LadderClimbIds gLadderClimbIds;
// The game's ids: the Ladder row 115, Jump 0, animations 140, 230 and 231.
void LadderClimb_InstallIds();

struct LadderClimber {
    void* owner = nullptr;
    bool playerControlled = false;
    bool enabled = true; // in use and active, not dying
    bool turningCircle = false;
    int8_t inputRequest = 0;
    bool lockFacing = false;
    uint16_t facing = 0;
    uint16_t yaw = 0;
    uint16_t yawCopy = 0;
    float position[3] = {};
    float centrePoint[3] = {};
    float velocity[3] = {};
    float scale = 1.0f;
    float bodyHeightLow = 0.0f;
    float bodyHeightHigh = 0.0f;
    float hangDistance = 0.0f;
    float grabReach = 0.0f;
    float gravity = 0.0f; // negative
    uint32_t padButtons = 0; // pressed this frame
    float stickAmount = 0.0f;
    uint16_t stickAngle = 0; // relative to the character's camera
    int32_t moveMode = 0;
    GizmoLadder* moveTarget = nullptr;
    float moveVelocity[3] = {};
    uint32_t moveFlags = 0;
    uint32_t ladderFlags = 0;
    uint8_t aiClimbInput = 0; // bit 0 up, bit 1 down
    uint32_t stateBits = 0;
    void* surfaceLink = nullptr;
    int32_t actionId = -1;
    GizmoLadder* actionObject = nullptr;
    int32_t actionAnim = -1;
    float actionTimer = 0.0f;
    float actionTime = 0.0f;
    uint32_t actionFlags = 0;
    // Set when this frame started a jump; the character side starts the real
    // jump before it writes the velocity back.
    bool startedJump = false;
};

// The nearest ladder to a point, in list order (the earlier one keeps a tie).
// With a climber only ladders its reach lies on count, measured from the spot
// in front where a climber stands; outPoint gets the ladder's axis at the
// point's height clamped to the ladder.
GizmoLadder* GizmoLadder_FindNearest(GizmoManager* manager, const float* point, const LadderClimber* climber,
                                     float* outDistSq, float* outPoint, bool usableOnly);
void Character_UpdateLadder(WorldInfo* level, LadderClimber* climber, float frameTime);
// Pulls the climber onto the ladder and moves it up or down; 7.
uint32_t LadderAction_Move(LadderClimber* climber, float* outLimits);
