#pragma once

// Walking into walls: the wall services and the movement handlers of the push,
// shuffle and wall-jump actions.

#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct RySceneSpline;

// Surface flag bits read here.
constexpr uint32_t kSurfaceClimb = 0x10000;
constexpr uint32_t kSurfaceNoWallShuffle = 0x800000;
// The push-family flag of an action row: the action ends as soon as pushing stops.
constexpr uint32_t kActionEndsWithPush = 0x2000;
// The steepest contact normal that still counts as a wall (|y| below it).
constexpr float kWallNormalLimit = 0.17370063f;

uint32_t ActionHandler_Push(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float amount,
                            float rates[3]);
uint32_t ActionHandler_PushObstHelp(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad,
                                    float amount, float rates[3]);
uint32_t ActionHandler_WallShuffle(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad,
                                   float amount, float rates[3]);
uint32_t ActionHandler_WallJumpWait(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad,
                                    float amount, float rates[3]);

// Surface flags the push step reads.
constexpr uint32_t kSurfaceInstantPush = 0x2000;
constexpr uint32_t kSurfacePush = 0x20000;
constexpr uint32_t kSurfaceWallJump = 0x200000;
constexpr uint32_t kSurfaceNoWallJump = 0x810581;
constexpr int32_t kSurfaceSpinForwards = 30;
constexpr int32_t kSurfaceSpinBackwards = 31;

// Puts the handlers and flag words into the push-family rows of the action table.
void WallActions_Install();

// A spinner object being pushed (the code that starts PushSpinner gives it).
struct PushSpinnerObject {
    uint32_t flags = 0; // 0x1 side, 0x40 angled push, 0x80 release blend
};
constexpr uint32_t kSpinnerSide = 0x1;
constexpr uint32_t kSpinnerAngled = 0x40;
constexpr uint32_t kSpinnerReleaseBlend = 0x80;

// 1 when a pushblock of the current level took the push over.
bool Wall_PushblockTryStart(CharacterInstance*);

// The wall routines' game-wide settings.
struct WallServices {
    float slideSpeed = 0.0f; // "slidespeed"
    int32_t checkSurfaceType = 1; // "checksurfacetype"
    // The per-player help points (weight, x, y, z); nothing sets them in this game.
    float helpPoints[2][4] = {};
};
extern WallServices gWallServices;
// Its former entries, called directly.
void Wall_ClearGuidePath(CharacterInstance*);
bool Wall_WorldFrozen();
int32_t Wall_BuilderMode();
void Wall_SetControlMode(CharacterInstance*, uint8_t mode);
bool Wall_CanWallJump(const CharacterInstance*);
void Wall_TeamSide(CharacterInstance*);
float Wall_AnimTime(const CharacterInstance*, int32_t animation, int32_t mode);
float Wall_AnimKeyFrame(const CharacterInstance*, int32_t animation, int32_t key);
bool Wall_AnimPlaying(CharacterInstance*, int32_t animation);
void Wall_SetAnimNow(CharacterInstance*, int32_t animation);
// The surface table's flag word (0 outside it).
uint32_t Wall_SurfaceFlags(int32_t surface);
// The type's keep-facing bit ("wall_shuffle_face_wall").
bool Wall_KeepsFacing(const CharacterInstance*);
// The guide path when it is of the push-obstacle kind, else null.
const RySceneSpline* Wall_PushGuidePath(const CharacterInstance*);
// The nearest push-obstacle path within 0.2 of the centre becomes the guide path; none clears it.
bool Wall_FindPushGuidePath(CharacterInstance*);
float Wall_AnimZSpeed(const CharacterInstance*, int32_t animation);
// Ground within the tolerance below the feet.
bool Wall_IsGrounded(CharacterInstance*, float tolerance);
// A pushed obstacle's shake of the default game camera.
void Wall_CameraShake(float strength, float time, float speed);
