#pragma once

// The three configuration passes over a level's configuration text (before
// the load, mid-load and after the load), and the reading of that text.

#include <cstdint>

struct LevelRecord;
struct RyParCommand;
class RYPAKFILE;
struct WorldInfo;

constexpr uint32_t kLevelConfigTextBytes = 65536;
// The passes' parser limit (one byte of the buffer kept for the terminator).
constexpr uint32_t kLevelConfigParseBytes = 65535;

// The level record and world the running pass configures.
extern LevelRecord* gConfigLevel;
extern WorldInfo* gConfigWorld;

// Each runs the text (NUL-terminated, at most 65535 bytes read) with its own
// table before the caller's two (either may be null). Nothing happens, the
// closing rules included, when the text is empty.
void Level_RunBeforeLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                               const RyParCommand* second);
void Level_RunMidLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                            const RyParCommand* second);
void Level_RunAfterLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                              const RyParCommand* second);

// The level configuration and mid-load command tables.
extern const RyParCommand kLevelConfigCommands[];
extern const RyParCommand kLevelMidLoadCommands[];

// Reads the world's level text (its common path with the alternative flag)
// + ".txt" from the pak (when given and not patched) or the file, loaded in
// the free part of the world's buffer, and copies it without comments into
// out (kLevelConfigTextBytes bytes, always terminated). The copy's length,
// or -1 when there is no text.
int32_t Level_LoadConfigText(WorldInfo* world, char* out, int32_t alternative, RYPAKFILE* pak);
// Copies text without its ';' comments (a ';' inside double quotes is kept),
// tabs and NULs read as blanks; at most size - 1 bytes, terminated. Its length.
uint32_t LevelText_StripComments(char* out, uint32_t size, const char* text, uint32_t length);

// Whether the level is held and loaded by one of the two worlds.
int32_t Level_IsLoaded(const LevelRecord* level);
