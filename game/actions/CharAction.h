#pragma once

// The per-character action update: the Jump and Roll handlers, the velocity
// phases of the frame and the catch-up multiplier.

#include "game/actions/ActionAsks.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// Jump action states (the action block's sub-state).
constexpr uint8_t kJumpTakeOff = 2;
constexpr uint8_t kJumpInAir = 3;
constexpr uint8_t kJumpLanding = 4;
// Jump action bits (the action block's flags).
constexpr uint32_t kJumpBackwards = 0x2000;
constexpr uint32_t kJumpForced = 0x8000;

uint32_t CharAction_JumpUpdate(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                               float stickAmount, float blendRates[3]);
uint32_t CharAction_RollUpdate(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                               float stickAmount, float blendRates[3]);

// The catch-up multiplier's target for f, the speed fraction |velocity| /
// |desired| (folded about 1); a zero desired velocity is f < 0.
float CharAction_CatchUpTarget(float f);
// One frame of the multiplier towards the target of f, at most 5 per second.
float CharAction_StepCatchUp(float multiplier, float f);

// Tap and wait marks of the three tap controls, in the first action mark word.
constexpr uint32_t kTapMarks[3] = {0x800, 0x2000, 0x8000};
constexpr uint32_t kTapWaitMarks[3] = {0x1000, 0x4000, 0x10000};
// The pad bits the tap controls watch.
constexpr uint32_t kTapControls[3] = {0x80, 0x20, 0x10};

// The heading of the side-view sock's path where the player's camera found it (0 off a sock).
uint16_t CharAction_SideViewYaw(const CharacterInstance* character);
// The yaw of the character's player camera, which the stick is relative to (0 without one).
uint16_t CharAction_CameraYaw(const CharacterInstance* character);

// After the turn of a character whose yaw is locked: the special-move victim
// step, the tagging update, the locomotion hook and, for a player, the tractor beam.
void CharAction_PostTurnServices(CharacterInstance* character);

// The frame start's marks, slide grace and control taps.
void CharAction_BeginFrame(CharacterInstance* character);

// One frame of a character's action: the stick, follow mode, facing and
// turning, the desired velocity and its blend, the leans.
void CharAction_Update(CharacterInstance* character);

// The stick amount a pad asks of the character: its stick speed scaled from
// the operator's type to the character's.
float CharAction_StickAmount(const CharacterInstance* character, const CharacterInstance* operatorCharacter,
                             const GamePadState* pad);
