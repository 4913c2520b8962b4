#pragma once

// The game's own keywords of the level blocks: per-level object limits,
// slide speeds and the level's sound settings. Start-up hands the table to
// the level table reader.

#include "game/levels/LevelTable.h"

struct RyParser;

// Null-terminated, in the order the game reads them.
extern const LevelExtraKeyword LevelExtraKeywords[];

// The sound settings' own readers (their subsystem installs them); a null
// entry leaves the rest of the line unread.
struct LevelSoundReaders {
    void (*fallOff)(RyParser* parser, LevelRecord* level, int32_t mode);
    void (*sampleOverride)(RyParser* parser, LevelRecord* level);
    void (*groupOverride)(RyParser* parser, LevelRecord* level);
    void (*sampleUngroup)(RyParser* parser, LevelRecord* level);
    void (*sampleDisable)(RyParser* parser, LevelRecord* level);
};
extern LevelSoundReaders gLevelSoundReaders;

// Installs the table in the level table reader.
void LevelExtraKeywords_Install();
