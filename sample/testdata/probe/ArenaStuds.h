// What the prowler leaves when the walker kills it in the arena, whose area
// drops coins: its type's studs fly out from its centre and come to rest as
// pickups, a frame read back shows them where they lie, and the walker walks
// over them and takes them, its stud count rising by their worth.
#pragma once

#include <cstdint>

struct CharacterInstance;

namespace probe {

// Each frame of the fight: notes the prowler's centre and the first frame
// the studs are out (the prowler may be gone by then).
void ArenaStudsWatch(const CharacterInstance* walker, const CharacterInstance* prowler);
// Each frame once the prowler is dying, `at` frames into its death: a frame
// of the studs read back, then the walker steered over each in turn. True
// when over: all taken and counted, or stopped by the frame bound.
bool ArenaStudsCollect(uint32_t at, CharacterInstance* walker);
// Prints the drop, its picture and the taking.
void ArenaStudsReport();

} // namespace probe
