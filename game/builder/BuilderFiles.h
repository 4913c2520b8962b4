#pragma once

// The builder's game-data text files: taken from the level's pak in place,
// or loaded at the top of the level arena for as long as they are read.

#include <cstdint>

struct WorldInfo;
struct RyParser;
class RYPAKFILE;

struct BuilderTextFile {
    RyParser* parser = nullptr;
    uint8_t* savedEnd = nullptr; // the arena's high end before the file was taken
};

// Opens a parser on the file; false (nothing held) when it is missing,
// empty, does not fit the arena or cannot be parsed.
bool BuilderTextFile_Open(BuilderTextFile* file, WorldInfo* world, RYPAKFILE* pak, const char* path);
// Closes the parser and gives the file's bytes back to the arena.
void BuilderTextFile_Close(BuilderTextFile* file, WorldInfo* world);

bool Builder_ContainsNoCase(const char* text, const char* part);

// The "carry" and "global" keywords and their one-axis forms (x, z in studs,
// y in plates); false when the word is none of them. A missing value
// changes nothing.
bool Builder_ReadOffsetKeyword(RyParser* parser, const char* word, float carry[3], float global[3]);
