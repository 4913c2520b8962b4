#pragma once

// The game's own keywords of the level blocks: per-level object limits,
// slide speeds and the level's sound settings. Start-up hands the table to
// the level table reader.

#include "game/levels/LevelTable.h"

struct RyParser;

// Null-terminated, in the order the game reads them.
extern const LevelExtraKeyword LevelExtraKeywords[];

// Installs the table in the level table reader.
void LevelExtraKeywords_Install();
