#pragma once

// The character frame's security door step over the game's character record.

struct CharacterInstance;
struct SecurityDoorCharacter;
struct WorldInfo;

// The game's action and animation ids the doors use, for those still unknown.
void SecurityDoorIds_Resolve();
// Fills the character's door view from its record, runs the door search and
// use, walks it onto the stand point while in "Security", and writes back.
void SecurityDoor_CharacterStep(WorldInfo* level, CharacterInstance* character, bool usePressed, float frameTime);
// The character carries the letter item in the "SuperCarry" action (not while putting it down or throwing it).
bool SecurityDoor_CarriesLetter(const CharacterInstance* character);
// The character carries the letter within reach of a usable letter door of the level, so the
// door takes the letter and the ground does not (false in a level without a letter door).
bool SecurityDoor_AtLetterDoor(WorldInfo* level, const CharacterInstance* character);
// The character's kept view, null before its first step.
SecurityDoorCharacter* SecurityDoor_CharacterView(const CharacterInstance* character);
// The character lets go of the door it uses (the release routines' security door step).
void SecurityDoor_ReleaseCharacter(CharacterInstance* character);
// Drops the view (releasing a door it still uses).
void SecurityDoor_ForgetCharacterView(const CharacterInstance* character);
