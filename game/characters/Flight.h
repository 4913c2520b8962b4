#pragma once

// The velocity a character flies with in its flying actions (the scripted
// flight to an AI position), kept apart from its walking velocity.

struct CharacterInstance;

// The character's flight velocity (zero for one never set); null without a character.
float* Character_FlightVelocity(const CharacterInstance* character);
