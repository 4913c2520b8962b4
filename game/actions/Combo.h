#pragma once

// The weapon combo: a chain of up to three hits with a melee item, its timing
// window and combo jump.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;

constexpr int kMaxItemComboAnims = 15;

// Combo action bits.
constexpr uint32_t kComboEnded = 0x2;      // the action ends this frame
constexpr uint32_t kComboBetweenHits = 0x4; // the hit animation finished
constexpr uint32_t kComboStopPassed = 0x18; // bits 3 and 4
constexpr uint32_t kComboStopBit4 = 0x10;
constexpr uint32_t kComboHitDone = 0x40;
// Second mark word bits.
constexpr uint32_t kMarkGoodTiming = 1u << 6;
constexpr uint32_t kMarkPressWelcome = 1u << 22;
constexpr uint32_t kMarkJumpHeld = 1u << 23;
constexpr uint32_t kMarkTurnToStick = 1u << 24;

// The combo's neighbours, called directly.
float Combo_BlendOutTime(const CharacterInstance* c);
void Combo_RestartAnim(CharacterInstance* c);
int32_t Combo_BreakoutState(const CharacterInstance* c);
int32_t Combo_YawLocked(const CharacterInstance* c);
void Combo_ClashSound(CharacterInstance* c);
void Combo_JumpSound(CharacterInstance* c);
void* Combo_FindObject(CharacterInstance* c, float range, float* distSq);
float Combo_Radius(const CharacterInstance* c);
int32_t Combo_StunnedIdle(const CharacterInstance* c);
// The controller plays anim as current, with no blend; it reached the exit;
// the frame of the action's animation (-1 while another plays); the
// animation's key frames (hit, stop, -, breakout); the time left to the exit.
int32_t Combo_Playing(const CharacterInstance* c, int16_t anim);
int32_t Combo_AnimFinished(const CharacterInstance* c);
float Combo_AnimFrame(const CharacterInstance* c);
void Combo_KeyFrames(const CharacterInstance* c, int16_t anim, float out[4]);
float Combo_TimeToExit(const CharacterInstance* c);
// The model's loaded animation and its time from frame 0 to the exit frame.
int32_t Combo_HasAnim(const CharacterInstance* c, int16_t anim);
float Combo_AnimTime(const CharacterInstance* c, int16_t anim);
// The stick is pushed, and the way it points (the camera's yaw added).
int32_t Combo_StickPushed(const CharacterInstance* c);
uint16_t Combo_StickYaw(const CharacterInstance* c);
// The strike with the combat settings' melee reach.
void Combo_MeleeStrike(CharacterInstance* c, CharacterInstance* target);
// The item-combo animations (up to 15), leaving out `exclude` (-1 none).
int32_t Combo_ListAnims(CharacterInstance* c, int16_t* out, int32_t exclude);
// The combo weapon each frame; 1 when the item timer rule ends the combo.
int32_t Combo_PrepareWeapon(CharacterInstance* c);

bool CharAction_StartCombo(CharacterInstance* character);
void CharAction_ComboUpdate(CharacterInstance* character, int32_t attackPressed, int32_t attackHeld,
                            int32_t jumpPressed, int32_t actionPressed);
// A random one of the listed attack animations, leaving out `exclude`; -1 none.
int16_t CharAction_PickComboAnim(CharacterInstance* character, int16_t exclude);
// The jump out of a combo or a block; false without "combojump".
bool CharAction_ComboJump(CharacterInstance* character);
