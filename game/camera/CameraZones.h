#pragma once

// The level's camera zones as the character code asks about them: which
// zone holds a character and how fast a zone moves its characters along.

struct WorldInfo;
struct CharacterInstance;

// Finds the camera zone that holds the character and stores its index in it.
void GameCam_FindZone(WorldInfo* world, CharacterInstance* character);
// The speed of the character's current camera zone; false when it has none.
bool GameCam_ZoneSpeed(WorldInfo* world, const CharacterInstance* character, float* speed);
