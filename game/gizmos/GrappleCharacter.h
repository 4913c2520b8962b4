#pragma once

// A character on grapple points: the per-frame grapple logic and the grapple
// actions' movement over the hang record each character keeps between frames.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct GrappleHanger;
struct WorldInfo;

// The character's hang record (created empty on first use); null without a character.
GrappleHanger* Character_GrappleHanger(CharacterInstance* character);
// One frame of the character's grapple logic. climbRequest: bit 0 up, bit 1 down
// (an AI script's wish); aiHold keeps an AI character in the grapple move mode.
void Character_GrappleStep(WorldInfo* level, CharacterInstance* character, uint8_t climbRequest, bool aiHold,
                           float frameTime);
// The movement handler of the Grapple and GrappleCatch rows.
uint32_t GrappleAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                     float stickAmount, float blendRates[3]);
// Drops every character's hang record (level end).
void GrappleCharacter_Clear();
// The ids, the animation services and the grapple points' occupant hooks, where still empty.
void GrappleCharacter_InstallHooks();
