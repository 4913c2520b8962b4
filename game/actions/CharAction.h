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

// What the frame start asks of its neighbours; a null entry answers 0.
struct CharActionServices {
    int32_t (*screenFadeLevel)() = nullptr;    // non-zero while the screen fades
    int32_t (*builderLevelInPlay)() = nullptr; // a builder level being played
    // The camera and its zones: a side-view zone holds the character, the yaw
    // of that zone's path, the camera's own yaw.
    int32_t (*inSideViewZone)(const CharacterInstance* character) = nullptr;
    uint16_t (*sideViewYaw)(const CharacterInstance* character) = nullptr;
    uint16_t (*cameraYaw)(const CharacterInstance* character) = nullptr;
    // The level builder holds the character's player in one of its editing states.
    int32_t (*builderEditing)(const CharacterInstance* character) = nullptr;
    // The services of the yaw-locked characters after the turn.
    void (*postTurnServices)(CharacterInstance* character) = nullptr;
    // The model has the animation.
    int32_t (*hasAnim)(const CharacterInstance* character, int32_t animation) = ActionAsk_HasAnim;
    // An animation's full length in seconds.
    float (*animLength)(const CharacterInstance* character, int32_t animation) = ActionAsk_AnimLength;
    // The flag word of an animation of the game's animation-name table.
    uint32_t (*animTableFlags)(int32_t animation) = nullptr;
    // The recorded X and Z speeds of an animation of the character.
    int32_t (*animSpeeds)(const CharacterInstance* character, int32_t animation, float* x, float* z) =
        ActionAsk_AnimSpeeds;
    // The obstacle and slope shaping of the desired velocity.
    void (*adjustDesiredVelocity)(CharacterInstance* character) = nullptr;
    // A steep edge lies ahead of the character's feet (the ground probe's answer).
    int32_t (*edgeAhead)(const CharacterInstance* character) = nullptr;
    // The destroyable objects' contact and its application.
    void (*destroyables)(CharacterInstance* character, int32_t apply) = nullptr;
};
extern CharActionServices gCharActionServices;
// The entries of the game's own routines: the table's start-up state.
CharActionServices CharAction_GameServices();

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
