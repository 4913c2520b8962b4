#pragma once

// The icon shown over a character's head: a world-text entry drawn with the
// crests' overhead object.

#include <cstdint>

struct WorldTextEntry;

WorldTextEntry* Character_ShowOverheadIcon(const float position[3], int32_t object);
