#pragma once

// The per-frame handlers of the action-type table for the small actions, the
// busy test, the path turn-around and the vehicles' stunt and hover heights.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

uint32_t ActionHandler_Stop(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stickAmount,
                            float blendRates[3]);
uint32_t ActionHandler_CombatRoll(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                  float stickAmount, float blendRates[3]);
uint32_t ActionHandler_AnimSpeed(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                 float stickAmount, float blendRates[3]);
uint32_t ActionHandler_Landing(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                               float stickAmount, float blendRates[3]);
uint32_t ActionHandler_Combo(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stickAmount,
                             float blendRates[3]);
uint32_t CharAction_SwipeVelocity(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                  float stickAmount, float blendRates[3]);
uint32_t CharAction_RecoilVelocity(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                   float stickAmount, float blendRates[3]);

// The combo's lunge speed: a hit animation with no sideways speed moves forward
// at least this fast (0: its recorded speed).
extern float gComboLungeSpeed;

// Puts the handlers above into the game's action-type rows.
void ActionHandlers_Install();

// The action-type bits of the busy test.
constexpr uint32_t kActionBusy = 1u << 26;
constexpr uint32_t kActionBusyWhileHeld = 1u << 27;
// 1 while the current action refuses interruptions.
int32_t Character_IsBusyAction(const CharacterInstance* character);

// The 160-degree pull-back that turns a path character round.
constexpr int32_t kPathTurnAngle = 0x71C7;
// The path turn-around: a running Turn's timer and pitch, or the start of one.
void Character_PathTurnUpdate(CharacterInstance* character, int32_t request, GamePadState* pad);
// The extra height of a running Turn or Loop of a type with a stunt height.
float Vehicle_StuntHeight(const CharacterInstance* character);
// A running BarrelRoll or Loop counts down (a Loop pitches through a full circle); with no
// action and a stunt height, the stick starts a Loop, a BarrelRoll to one side or a Turn
// on the start request (Loop and Turn only when turns are allowed), or joins the other
// player's Loop along a two-way path section.
void Vehicle_StuntUpdate(CharacterInstance* character, int32_t request, int32_t held, GamePadState* pad,
                         int32_t allowTurn);
// The height a vehicle-type character hovers at; 2000000.0 for none.
float Vehicle_HoverHeight(const CharacterInstance* character);

// The stunts' other current player character: the second focus of the first and the
// first of the second (null for any other character).
CharacterInstance* Stunt_OtherPlayer(const CharacterInstance* character);
// The start of a BarrelRoll or Loop: a loop plays its game sound.
void Stunt_Started(CharacterInstance* character, int32_t action);
constexpr int32_t kStuntLoopSound = 195;
// The game's turning switch: path characters may turn round (on from the start).
extern int32_t gPathTurningEnabled;
