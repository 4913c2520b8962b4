#pragma once

// The game camera records: one per view, holding where the camera is and
// looks, the blend from a previous view, the jolt, shake and sway that
// disturb it, the stick-look offsets and the matrices handed to the engine.
// Every operation that takes a camera takes null for the default camera.
// Main thread only.

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/scene/Socks.h"

#include <cstdint>

// Stick-look block; angles in 16-bit units.
struct GameCamStickLook {
    float holdTime;
    float glancePitch, glanceYaw;
    float centreWeight; // 1.0 at rest
    float stickPitch, stickYaw;
    float smoothedPitch, smoothedYaw;
    float appliedPitch, appliedYaw;
};

// Plain data: a record is zero-filled when it is taken.
struct GameCamera {
    SockLocation sock;
    float look[16];   // smoothed angles plus stick look, at the eye
    float plain[16];  // the same without stick look
    float output[16]; // look after jolt, shake and sway; what the engine gets
    float axes[9];    // right, up, forward rows of the output matrix
    float eye[3];
    float target[3];
    float focus[3];
    float blendMovingEye[3];
    float blendMovingTarget[3];
    float desiredEye[3];
    float blendStartEye[3], blendEndEye[3];
    float blendStartTarget[3], blendEndTarget[3];
    float shakeOffset[3], shakeDirection[3], shakeGoal[3];
    float blendTimer, blendDuration, blendDelay;
    float joltAmplitude, joltInitial;
    float shakeAmplitude, shakeStrength, shakeTimeLeft, shakeSpeed;
    float eyeSeekRate, aimSeekRate;
    float nudgeA, nudgeASmoothed, nudgeB, nudgeBSmoothed;
    uint32_t pitch, yaw, roll; // 16-bit angles
    uint16_t pitchStart, pitchDesired, yawStart, yawDesired, rollStart, rollDesired;
    uint8_t joltSign;
    uint8_t joltAxis;     // 0 pitch (X), 1 yaw (Y), 2 roll (Z)
    uint8_t blendStarted;
    uint8_t blendMode;    // 1 positions, 2 positions and angles
    int8_t mode;          // -1 none
    int8_t previousMode;
    int8_t modeBeforeBlend;
    GameCamStickLook stick;
    int32_t swayPhase;
    float swayRate;       // cycles per second
    float swayAmplitude;  // degrees
    // The blend state a scripted cut sets: its factor, the target byte
    // (255 none), and the current value with the last one it had.
    float blendFactor;
    uint8_t blendTargetByte;
    float blendValue;
    float blendLastValue;
    uint32_t flags; // kCamFlagTopsyTurvy
    // 0 while the camera works normally; a special camera sequence sets it.
    int32_t specialMode;
};
// Set on player 1's camera and the two default records while a level turns
// the view upside down (the maze).
constexpr uint32_t kCamFlagTopsyTurvy = 0x1000000u;

constexpr int32_t kGameCamMainCount = 4;
constexpr int32_t kGameCamReferenceCount = 2;
constexpr int32_t kGameCamSplitCount = 2;

// Camera modes.
enum : int8_t {
    kCamModeNone = -1,
    kCamModePlain = 0,
    kCamModeSocks = 1,
    kCamModePath = 2,
    kCamModeFixed = 3,
    kCamModeDoor = 4,
    kCamModeFree = 5,
    kCamModeIdle = 6,
    kCamModeShop = 7,
    kCamModeNetwork = 12,
    kCamModeZones = 15,
};

// Transition states other code reads to hold back input.
enum : int32_t {
    kCamTransitionNone = 0,
    kCamTransitionBlendingIn = 1,
    kCamTransitionHolding = 2,
    kCamTransitionHoldingPath = 3,
    kCamTransitionBlendingOut = 4,
};

// The blocks (null until GameCam_InitializePerm).
extern GameCamera* gGameCamDefault;
extern GameCamera* gGameCamMain;
extern GameCamera* gGameCamReference;
extern GameCamera* gGameCamSplit;
extern GameCamera* GameCam_ScriptedCamera;
extern int32_t GameCam_TransitionState;
extern uint8_t gGameCamStickLookDisabled;

// The magic gizmo's camera block, cleared by every reset. The gizmo's own
// code gives its words meaning.
struct MagicCameraBlock {
    float words[16];
};
extern MagicCameraBlock* gMagicCameraBlock;

// The framework's view of a split-screen camera.
class SplitScreenGameCameraAdaptor : public SplitScreenCameraAdaptor {
public:
    explicit SplitScreenGameCameraAdaptor(GameCamera* camera) : camera_(camera) {}
    int32_t HasCamera() override { return camera_ != nullptr; }
    void GetPosition(float* out) override; // the eye
    void GetTarget(float* out) override;
    void GetMatrix(float* out) override;   // the output matrix
    void GetFocus(float* out);
    GameCamera* Camera() const { return camera_; }

private:
    GameCamera* camera_;
};
extern SplitScreenGameCameraAdaptor* gGameCamSplitAdaptors[kGameCamSplitCount];

// Takes the blocks from the bump region (cursor advanced; nothing when the
// region is too small), creates the adaptors and the magic camera block.
void GameCam_InitializePerm(uint8_t** cursor, uint8_t* end);
// Gives back the adaptors and forgets the blocks (the region is the caller's).
void GameCam_ReleasePerm();

GameCamera* GameCam_Get(int32_t index); // index taken as 8 bits
GameCamera* GameCam_Resolve(GameCamera* camera);

void GameCam_Reset(GameCamera* camera);
void GameCam_StartBlend(GameCamera* camera, float duration, float delay, int32_t angles);
// A scripted cut's blend state (null: the default camera): the factor, and
// the snap that keeps the current value as the last and clears the target.
void GameCam_SetBlendFactor(GameCamera* camera, float factor);
void GameCam_SnapBlend(GameCamera* camera);
void GameCam_Jolt(GameCamera* camera, float amplitude, int32_t axis, const float* source);
void GameCam_JoltMedium(GameCamera* camera);
void GameCam_JoltSmall(GameCamera* camera);
void GameCam_SetShake(GameCamera* camera, float strength, float time, float speed, int32_t restart);

// Per-frame steps, in this order after eye, target and angles are settled.
void GameCam_DecayJolt(GameCamera* camera);
void GameCam_ApplyJolt(GameCamera* camera);
void GameCam_UpdateShake(GameCamera* camera, float baseAmplitude);
void GameCam_UpdateSway(GameCamera* camera);
void GameCam_CopyAxes(GameCamera* camera);
void GameCam_UpdateFocusPoint(GameCamera* camera);

// ---- blending, angles and matrices ------------------------------------------

struct GameCamBlendFactors {
    float f; // positions
    float g; // angles, reaching 1 at half the blend
};
GameCamBlendFactors GameCam_AdvanceBlend(GameCamera* camera, int32_t previousMode, const SockLocation* saved,
                                         const float* desiredEye, const float* desiredTarget, float blendTime);
// The shared eye step; snap for the snapping mode.
void GameCam_StepEye(GameCamera* camera, int32_t previousMode, const GameCamBlendFactors& b, const float* desiredEye,
                     const float* desiredTarget, int32_t snap);
// Overrides are -1 for none; rollSource may be null.
void GameCam_UpdateAngles(GameCamera* camera, int32_t previousMode, float g, float rollRate, int32_t pitchOverride,
                          int32_t yawOverride, int32_t rollOverride, const uint16_t* rollSource, int32_t snapRoll);
void GameCam_BuildMatrices(GameCamera* camera);
void GameCam_SetLookAt(GameCamera* camera, const float* eye, const float* target);
// Pitch and yaw that look from eye at target.
void GameCam_AnglesTowards(const float* eye, const float* target, uint16_t* pitch, uint16_t* yaw);
bool GameCam_BlendRunning(const GameCamera* camera);

// Six planes (centre, unit normal), rebuilt from the default camera each frame.
struct GameCamPlane {
    float centre[3];
    float normal[3];
};
extern GameCamPlane gGameCamViewVolume[6];
// Half-extents at unit depth of the engine view (0.75 and 0.5625 until set).
extern float gGameCamViewExtent[2];
void GameCam_BuildViewVolume(GameCamera* camera);

// ---- stick look --------------------------------------------------------------

void GameCam_ResetStickLook(GameCamera* camera);
void GameCam_SetStickLookEnabled(int32_t enabled);
// player: a player slot, or -1 for all players.
void GameCam_UpdateStickLook(GameCamera* camera, int32_t player, float weight);
// The split cameras' stick-look weight for an overall split weight.
float GameCam_SplitStickLookWeight(float overallSplitWeight);

// ---- angles from floats --------------------------------------------------

// A float angle truncated through a 64-bit integer and wrapped to 16 bits;
// out-of-range values and NaN never reach a narrowing conversion.
int32_t GameCam_TruncAngle(float units);
// The default game camera's eye; 0 without a camera.
int32_t GameCam_DefaultEye(float* out);
