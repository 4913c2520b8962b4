#pragma once

// The level's camera zones as the character code asks about them: which
// zone holds a character and how fast a zone moves its characters along.
// The camera zones are the world's camera socks: a zone index is a sock
// number, the zone word the first point of the segment the character is in.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;

// The camera zone that holds the character (the zone it had, and its segment,
// tried first): its index (255 none) and segment word (0xFFFF none). Without
// a world or camera zones: none.
void CameraZone_FindForCharacter(const WorldInfo* world, const CharacterInstance* character, uint8_t* zone,
                                 uint16_t* word);
// Finds the camera zone that holds the character and stores its index and
// segment word in the character's zone record.
void GameCam_FindZone(WorldInfo* world, CharacterInstance* character);
// The speed of the character's current camera zone ("current_speed"); false
// when it has no zone or the zone's speed is 0.
bool GameCam_ZoneSpeed(WorldInfo* world, const CharacterInstance* character, float* speed);
