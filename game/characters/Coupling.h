#pragma once

// Trailers coupled behind a main body, and balloon rides.

#include <cstdint>

struct CharacterInstance;

// Couples the trailer behind the body at the body's join locator and the
// trailer's couple point (-1 none); the caller writes the coupling flags.
// Nothing for a missing body or trailer, or a body coupled to itself.
void Character_Couple(CharacterInstance* body, CharacterInstance* trailer, int32_t joinLocator, int32_t couplePoint);
// Uncouples the pair; nothing when the trailer is not the body's.
void Character_Uncouple(CharacterInstance* body, CharacterInstance* trailer);

// The Ballooning action.
constexpr int16_t kActionBallooning = 89;
// Starts the balloon action.
void Character_StartBalloon(CharacterInstance* character, int32_t flag);
// Steers the balloon to a heading while the character is ballooning.
void Character_SetBalloonHeading(CharacterInstance* character, uint16_t heading);
