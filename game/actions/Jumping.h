#pragma once

// Leaving the ground and coming back to it: the Jump action's starts (jumps,
// falls, trampoline bounces, air attacks), the landing start, the Jump
// animation step, gliding, the vehicle jump actions and the big jump to a
// point.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// Jump modes (the action block's mode byte).
constexpr uint8_t kJumpModeOrdinary = 0;
constexpr uint8_t kJumpModeFlip = 1;
constexpr uint8_t kJumpModeCombo = 2;
constexpr uint8_t kJumpModeAirAttack = 3;
constexpr uint8_t kJumpModeSlam = 4;
constexpr uint8_t kJumpModeHover = 5;
constexpr uint8_t kJumpModeQuiet6 = 6;
constexpr uint8_t kJumpModeQuiet7 = 7;
constexpr uint8_t kJumpModeCombatRoll = 8;
constexpr uint8_t kJumpModeBounce = 9;

// Jump state bits (the action block's state bits while in Jump).
constexpr uint32_t kJumpStateHitDone = 0x40;
constexpr uint32_t kJumpStateAirJumpNoSlam = 0x1000;
constexpr uint32_t kJumpStateComboTurn = 0x2000;
constexpr uint32_t kJumpStateAirJumped = 0x4000;
constexpr uint32_t kJumpStateFalling = 0x8000;
constexpr uint32_t kJumpStateAttack = 0x10000;
constexpr uint32_t kJumpStateFromFall = 0x40000;
constexpr uint32_t kJumpStateNoLandingStart = 0x80000;
constexpr uint32_t kJumpStateHighBounce = 0x2000000;

// Jump controller option bits.
constexpr uint32_t kJumpOptChain = 0x1;
constexpr uint32_t kJumpOptFlip = 0x2;
constexpr uint32_t kJumpOptHover = 0x4;
constexpr uint32_t kJumpOptAirJump = 0x8;
constexpr uint32_t kJumpOptSlam = 0x10;
constexpr uint32_t kJumpOptFallAnim = 0x40;
constexpr uint32_t kJumpOptNever = 0x80;
constexpr uint32_t kJumpOptHighJump = 0x100;
constexpr uint32_t kJumpOptSecondHeight = 0x200;

// Movement flag word bits.
constexpr uint32_t kMoveJumpNotReleased = 0x800000;
constexpr uint32_t kMoveStickFlips = 0x1000000;
// Pad press bits.
constexpr uint32_t kPressLandingWanted = 1u << 20;
constexpr uint32_t kPressLandingKept = 1u << 21;
constexpr uint32_t kPressStickHeld = 0x200000;
constexpr uint32_t kPressJumpDisabled = 0x400000;
constexpr uint32_t kPressAirJumped = 0x2000000;
constexpr uint32_t kPressJumpCleared = 0x40000000;
// Player state word bits.
constexpr uint32_t kPlayerStateFlipAlways = 0x8000;
constexpr uint32_t kPlayerStateLanded = 0x40000;
// Status bits 2.
constexpr uint32_t kStatus2LeftByJump = 0x4;
constexpr uint32_t kStatus2NoAirMoves = 0x900000;
constexpr uint32_t kStatus2NoWhip = 0x40000000;
// Player kit flags.
constexpr uint32_t kKitBomb = 0x4;
constexpr uint32_t kKitSonar = 0x8;
constexpr uint32_t kKitHangOnly = 0x40;
constexpr uint32_t kKitAttract = 0x80;
constexpr uint32_t kKitBackpack = 0x100;
// The trampoline bit of a surface entry's flag word.
constexpr uint32_t kSurfaceTrampoline = 0x40000;
// No ground found.
constexpr float kNoGround = 2000000.0f;

// Animation ids of the action-name table.
namespace JumpAnim {
constexpr int32_t kFall = 5;
constexpr int32_t kJump2 = 9;
constexpr int32_t kLand2 = 10;
constexpr int32_t kComboJump = 19;
constexpr int32_t kComboLand = 20;
constexpr int32_t kHoverDown = 75;
constexpr int32_t kFallLand = 91;
constexpr int32_t kExtraLand2 = 128;
constexpr int32_t kBackpackFallLand = 200;
constexpr int32_t kCombatRollFall = 202;
constexpr int32_t kJumpTrampoline = 302;
constexpr int32_t kSonarFallLand = 470;
constexpr int32_t kBombFallLand = 478;
constexpr int32_t kAttractFallLand = 486;
} // namespace JumpAnim

// The animation ids the controller looks up by name; -1 while unknown.
struct JumpAnimIds {
    int16_t backflip = -1;
    int16_t flip = -1;
    int16_t jump3 = -1;
    int16_t slam = -1;
    int16_t combatRollJump = -1;
    int16_t swimJump = -1;
    int16_t land3 = -1;
    int16_t flipLand = -1;
    int16_t slamLand = -1;
    int16_t combatRollLand = -1;
    int16_t combatRollFire = -1;
    int16_t glide = -1;
};
extern JumpAnimIds gJumpAnims;
// Fills the movement routines' animation ids from the action-name table
// (once it is installed); a name the table lacks reads -1.
void MovementAnims_FindByName();

// The tuning values of the jump routines (the configuration's values when read).
struct JumpTuning {
    float highBounce = 1.0f;
    float lowBounce = 0.3f;
    float airAttackPhase = 1.5f; // "lunge" "speed"
    float fallDelay = 0.1f;      // "jump_endtime"
    float highJumpHeight = 1.14f;
    uint8_t slam = 0;            // "doublejump" "slam"
    uint8_t alwaysReach = 0;     // "doublejump" "alwaysreachjump2height"
    float glideHeadingSwitch = 0.1f;
    uint32_t jumpButton = 0x40;
    uint32_t actionButton = 0x80;
    uint32_t specialButton = 0x20;
};
extern JumpTuning gJumpTuning;

// Whether builder play is on (the builder's play-active hook answers).
bool Jump_InBuilderPlay();
float Jump_AnimKeyFrame(const CharacterInstance*, int32_t animation, int32_t key);
float Jump_AnimFrame(CharacterInstance*, int32_t animation);
bool Jump_IsFallLanding(int32_t animation);
void Jump_SetAnimNow(CharacterInstance*, int32_t animation);
int32_t Jump_BreakoutState(CharacterInstance*);
void Jump_Rumble(CharacterInstance*, float strength);
void Jump_RumbleFrames(CharacterInstance*, int32_t frames);
void Jump_RumbleAllPlayers(float strength);
void Jump_WaterSplash(CharacterInstance*);
void Jump_CameraJolt(float amount, const float* point);
void Jump_CameraBlend(float seconds);
uint32_t Jump_GroundSurfaceFlags(const CharacterInstance*);
int32_t Jump_GroundSurfaceRow(const CharacterInstance*);
uint32_t Jump_LevelFlags();
void Jump_StopLightBeam(CharacterInstance*);
void Jump_DetachFromGizmos(CharacterInstance*);
void Jump_ReleaseTechno(CharacterInstance*);
void Jump_FindAttackTarget(CharacterInstance*, uint32_t searchFlags);
void Jump_MeleeContact(CharacterInstance*, CharacterInstance* target, float a, float b);
void Jump_EmitDust(int32_t type, const float* point, int32_t count);
void Jump_UpdateSafeGround(CharacterInstance*);
uint32_t Jump_AltAbilityMask(const CharacterInstance*);
bool Jump_BackpackTest(const CharacterInstance*);

// Starts.
int32_t Jump_ChooseSecondJumpAnim(const CharacterInstance* character);
int32_t Jump_ChooseLandingAnim(const CharacterInstance* character);
// The vertical speed that lifts the body bottom to reference + height; 0 when already there.
float Jump_SpeedToReach(const CharacterInstance* character, float height, float reference);

// The Jump animation step and gliding. The step puts
// the Jump's requested animation (the take-off, then its fall) into the
// controller's request; the default animation routine asks for the same.
int16_t Jump_RequestedAnimation(const CharacterInstance* character);
void Jump_UpdateAnimation(CharacterInstance* character);
uint32_t Glide_Move(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float amount, float rates[3]);

// The big jump to a point.
int32_t Character_StartMoveTo(CharacterInstance* character, float* point, int32_t protect, float arc, float timeScale,
                              uint8_t abortOnWall, int32_t follow);
void Character_UpdateBigJump(CharacterInstance* character);
