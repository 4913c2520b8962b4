// What the arena walk reads of the spell bolts: the bolt a character has in
// flight, and where a frame read back draws it.
#pragma once

#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"

#include <array>
#include <string>
#include <vector>

namespace probe {

// The live bolt the character fired (the first slot's), null when none flies.
const Bolt* LiveBoltOf(const CharacterInstance* owner);

// Whether the camera the frame is drawn from sees the point past the arena's
// wall: the line from its eye to the point, widened by the bolt's size,
// misses the wall's box.
bool SightClearsWall(const float* point);

// The spell bolt's orange, lit or in shade.
bool BoltOrange(uint32_t rgb);

// Of the bolt's recent positions (the frame read back drew one of them), the
// one the shot's player view puts nearest an orange pixel: its pixel, the
// colour there, how far the nearest orange pixel lies and how many of the 49
// x 49 pixels about it are orange.
std::string BoltInShot(const std::vector<std::array<float, 3>>& recent);

} // namespace probe
