#pragma once

// The stick waggle count: how often the stick turns more than 45 degrees.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct RyParser;

// Counts one stick waggle (the stick deflected and turned more than 45
// degrees since the last frame) into the character's stick-waggle count.
void Character_UpdateStickWaggle(CharacterInstance* c);
