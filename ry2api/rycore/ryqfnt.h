#pragma once

// Quick fonts: the engine's bitmap fonts for on-screen text, read from font
// files (a font description chunk "NFNT" and the font's texture).

#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstdint>

struct RYMTL;
using RyMaterial = RYMTL; // the render core's material record
struct RyMemArena;

struct RyQFntGlyph {
    uint32_t words[3];
};
struct RyQFntCode {
    uint16_t values[2];
};
struct RyQFntPair {
    uint16_t values[2];
    uint32_t word;
};

// What a font file's archive registry entries hold; a reference to an earlier
// entry must name one of the kind it stands for.
enum RyQFntArchiveKind : uint32_t {
    RY_QFNT_ARCHIVE_DESCRIPTION = 1,
    RY_QFNT_ARCHIVE_GLYPHS = 2,
    RY_QFNT_ARCHIVE_CODES = 3,
    RY_QFNT_ARCHIVE_PAIRS = 4,
};

// A font description as read from its chunk.
struct RyQFntDescription {
    uint32_t header;
    uint16_t value16;
    uint32_t size;
    uint32_t glyphCount;
    uint32_t codeCount;
    uint32_t words[5];        // three copied to the font, a fourth copied too, one spare
    RyQFntGlyph* glyphs;
    uint32_t glyphsAllocated; // elements of the glyph array last allocated or referred to
    RyQFntCode* codes;
    uint32_t codesAllocated;
    RyQFntPair* pairs;
    uint32_t pairCount;
    uint8_t ownedArrays;      // bit per array allocated by the reader from a heap
};

struct RyQFntPairTable {
    uint32_t count;
    RyQFntPair* pairs;
};

// A font's text state, shared by its clones: colour, position, the matrix of
// text drawn in 3-D, horizontal factor and scale.
struct RyQFntTextState {
    uint32_t colour;
    float x, y, z;
    float matrix[16];
    float horizontalFactor;
    float scale;
};

// The quick-font record the text routines draw with (32-byte aligned).
struct RyQFnt {
    uint32_t header;
    uint16_t version;         // 1
    uint16_t value16;         // font flags; bit 0 set on every clone
    uint32_t size;            // the description's, plus 8 and 8 per pair
    uint32_t glyphCount;
    uint32_t codeCount;
    float cellHeight;         // texels
    float baseline;
    float spaceWidth;
    RyQFntPairTable* pairTable; // kerning
    float spacing;            // extra advance after every character
    uint32_t reserved;
    float* horizontalFactor;  // in the text state
    float* scale;             // in the text state
    RyQFntGlyph* glyphs;      // f32 x, y, width each
    RyQFntCode* codes;        // {code, glyph} sorted by code
    uint32_t cleared;
    RyMaterial* material;
    RyQFntTextState* textStateCopy;
    RyQFntTextState* textState;
};

// Reads a description chunk from an archive. 1, or 0 when the chunk is short
// or malformed (a reference to an array not registered, more elements than the
// input holds, no memory).
int RyQFntReadDescription(RyQFntDescription* description, RyArchive* archive);

// Reads a font from an open file; blocks come from the memory context (a
// cursor arena, or a heap arena). Null when the font cannot be read.
RyQFnt* RyQFntRead(uint32_t fileHandle, int64_t fileSize, RyMemArena* context);
// Completes the name (extension "ft2", platform tag "RUV"), opens and reads the
// font; with a cursor, blocks are cut from [*cursor, end). Null on failure.
RyQFnt* RyQFntLoadFile(const char* name, uint8_t** cursor, uint8_t* end);
RyQFnt* RyQFntLoad(const char* name, const char* name2, int kind, int flag, uint8_t** cursor, uint8_t** end);
