#pragma once

// A character casting at magic targets: its record copied into the caster
// record the casting code works on, and what the cast changed copied back.
// The character's control frame runs the step with the use button's presses.

#include "game/spells/MagicCasting.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

// The character's casting state as the casting code reads it: position,
// centre, heading and facing, player slot, action (id, animation, time left,
// flags), chosen target and line-of-sight block.
void MagicCaster_Read(CharacterInstance* character, MagicCaster* out);
// Back into the character: a changed action is entered (the action block is
// wiped), then its animation, time and flags; the facing unless locked; the
// chosen target.
void MagicCaster_Write(const MagicCaster& caster, CharacterInstance* character);
// The player slot's character as a caster record of this frame, null for an empty slot.
MagicCaster* MagicCaster_OfPlayerSlot(int32_t slot);

// One frame of casting for the character: the search, the start on a press,
// keeping the cast while held, the end. held: the use button is down;
// pressed: it went down this frame.
void MagicCharacter_Step(WorldInfo* level, CharacterInstance* character, bool pressed, bool held);
// Forgets the object of a per-object target the character had chosen.
void MagicCharacter_ForgetTargetObject(const CharacterInstance* character);

// The casting hooks on the character system: the action ids by name, the
// animations through the character's animation table, the action change on
// the action block, the frame counter and the collision ray. Hooks another
// owner installed are kept.
void MagicCharacter_InstallHooks();
