#pragma once

// The character system's side of the character spells: each character that
// takes part in a lift, a push-back or a link has a spell record, refreshed
// from the character before a spell routine reads it; the movement of the
// actions "ForcedBack" and "MagicPushed" runs the spell routines and hands
// their velocity to the action update.

#include "game/spells/SpellCharacters.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The character's spell record (made on first use), refreshed from the
// character: place, facing, player, visibility and action.
SpellCharacter* SpellCharacter_For(CharacterInstance* character);
// The character's record refreshed as above, or null when it never took part in a spell.
SpellCharacter* SpellCharacter_Find(CharacterInstance* character);
// Forgets every record (a level ends).
void SpellCharacter_ForgetAll();

// One frame of the character spells for a character: the force points'
// catch and count-down, and a mind-control link it is part of. Characters
// with no record make none while no force point is active.
void SpellCharacter_Step(CharacterInstance* character, float frameTime);

// A caster's lift for a frame of its control: in "MagicPush" the hold is
// steered from the pad (the cast button held, the stick); otherwise a caster
// that may lift offers the nearest liftable character in front of it to the
// use prompt (kind 5) and, pressing while its offer stands, lifts it. True
// when the frame was the lift's (casting looks for no target then).
bool SpellCharacter_MagicPushStep(CharacterInstance* character, bool pressed, bool held, float frameTime);

// A player-driven character in neither role of a link that may mind control
// offers the nearest character it can take over (within 3.0) to the use
// prompt (kind 2) and, pressing while its offer stands, begins the link.
// True when it offered.
bool SpellCharacter_MindControlStep(CharacterInstance* character, bool pressed);

// The movement handlers of "ForcedBack" and "MagicPushed".
uint32_t SpellAction_ForcedBackMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                    float stickAmount, float* rates);
uint32_t SpellAction_MagicPushedMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                     float stickAmount, float* rates);

// The two handlers on their action rows; handlers another owner installed
// are kept.
void SpellCharacter_InstallHooks();
