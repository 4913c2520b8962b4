#pragma once

// The per-frame handlers of the action-type table for the small actions, and
// the action-type bits the busy test reads.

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
