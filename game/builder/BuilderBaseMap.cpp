/*
 * Reads a piece's map settings from a text file into a BuilderPiece: footprint size and offset,
 * snapping and flattening options, and up to two cell grids. Builder_ReadBaseMap fills in
 * defaults, opens the text and passes it to Builder_ParseBaseMap, then settles options that depend
 * on each other. The grids are carved out of the world's buffer between bufferCursor and
 * bufferEnd, so they belong to that buffer and are not freed one by one. Sizes must come before
 * the grid they describe, because a grid is reserved with the size known at that moment.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFiles.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Rounds up to a multiple of 4: an address ending in 0x1 moves to 0x4, one ending in 0x4 stays.
uint8_t* AlignUp(uint8_t* p) { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t{3}); }

int32_t LeadingInt(const char* word)
{
    // Leading digits only: a word without them counts as 0.
    return static_cast<int32_t>(std::strtol(word, nullptr, 10));
}

// Keeps the low byte as a signed number and turns zero or negative into 1, so a size is 1 to 127:
// 200 becomes -56 and then 1, while 258 becomes 2.
int8_t MapSize(int32_t value)
{
    const auto size = static_cast<int8_t>(value & 0xFF);
    return size <= 0 ? int8_t{1} : size;
}

// One open map block: its grid and the next cell to fill.
struct Block {
    // Null while no block is open; cell words are then skipped.
    uint8_t* grid = nullptr;
    int32_t x = 0;
    int32_t z = 0;
};

} // namespace

// Packs a cell word into one byte: plain numbers give 0 to 120, a leading t gives 128 to 248, and
// x gives 255. "t5" becomes 133 and "t500" is held at 248.
uint8_t Builder_MapCellValue(const char* word)
{
    if (!word || !word[0])
        return 0;
    if (word[0] == 'x' || word[0] == 'X')
        return 255;
    if (word[0] == 't' || word[0] == 'T') {
        const int32_t n = LeadingInt(word + 1);
        return static_cast<uint8_t>(128 + (n < 0 ? 0 : n > 120 ? 120 : n));
    }
    const int32_t n = LeadingInt(word);
    // -1 is tested before the clamp, which would otherwise turn it into 0 instead of the top value
    // 120.
    if (n == -1)
        return 120;
    return static_cast<uint8_t>(n < 0 ? 0 : n > 120 ? 120 : n);
}

void Builder_ParseBaseMap(WorldInfo* world, RyParser* parser, BuilderPiece* piece)
{
    if (!world || !parser || !piece)
        return;
    Block block;
    // The cursor moves past the grid only when its block closes, so a block must be closed before
    // the next one opens and once more after the last line.
    auto closeBlock = [&] {
        if (block.grid)
            world->bufferCursor = block.grid + piece->mapSizeX * piece->mapSizeZ;
        block = Block{};
    };
    // If the space runs out, the field keeps its old pointer and no block is open, so the cells
    // that follow are dropped.
    auto openBlock = [&](uint8_t** field, uint8_t fill) {
        closeBlock();
        const size_t bytes = static_cast<size_t>(piece->mapSizeX) * static_cast<size_t>(piece->mapSizeZ);
        uint8_t* grid = AlignUp(world->bufferCursor);
        // A block that does not fit the arena's free space is not read.
        if (!world->bufferCursor || grid > world->bufferEnd || bytes > static_cast<size_t>(world->bufferEnd - grid))
            return;
        world->bufferCursor = grid;
        std::memset(grid, fill, bytes);
        *field = grid;
        block.grid = grid;
        block.x = 0;
        // Rows are filled from the highest z down to 0, so the first row of the text is the last z
        // of the grid.
        block.z = piece->mapSizeZ - 1;
    };
    char word[256];
    char arg[256];
    auto argument = [&] { return RyParReadWord(parser, arg, sizeof arg); };
    auto is = [&](const char* k) { return strcasecmp(word, k) == 0; };
    while (RyParNextLine(parser) > 0) {
        while (RyParReadWord(parser, word, sizeof word)) {
            if (is("mapx") || is("mapz")) {
                int8_t& size = is("mapx") ? piece->mapSizeX : piece->mapSizeZ;
                // Without a value the size stays as it is, unless it is not positive yet; then it
                // becomes 1.
                if (argument())
                    size = MapSize(RyParParseInt(arg));
                else if (size <= 0)
                    size = 1;
            } else if (is("mapoffx") || is("mapoffz")) {
                if (argument())
                    (is("mapoffx") ? piece->mapOffsetX : piece->mapOffsetZ) =
                        static_cast<int8_t>(RyParParseInt(arg) & 0xFF);
            } else if (is("ignoretiles")) {
                piece->ignoreTiles = 1;
            } else if (is("studsnap")) {
                if (argument())
                    piece->studSnap = static_cast<uint8_t>(RyParParseInt(arg));
            } else if (is("heightsnap")) {
                if (argument()) {
                    if (strcasecmp(arg, "top") == 0)
                        piece->heightSnap = 1;
                    else if (strcasecmp(arg, "bottom") == 0)
                        piece->heightSnap = 2;
                }
            } else if (is("flatten")) {
                piece->flatten = 1;
            } else if (is("embed")) {
                if (argument())
                    piece->embed = static_cast<uint8_t>(RyParParseInt(arg));
            } else if (is("nowtontop")) {
                piece->notOnTop = 1;
            } else if (is("tyoffset") || is("ty_offset")) {
                if (argument()) {
                    const int32_t v = RyParParseInt(arg);
                    // Zero and negative values leave the field untouched; larger ones stop at 255,
                    // the most a byte holds.
                    if (v > 0)
                        piece->tyOffset = static_cast<uint8_t>(v > 255 ? 255 : v);
                }
            } else if (Builder_ReadOffsetKeyword(parser, word, piece->carry, piece->global)) {
                // the offset keyword took its values
            } else if (is("basemap")) {
                openBlock(&piece->baseMap, 0);
            } else if (is("heightmap")) {
                openBlock(&piece->heightMap, 3);
            } else if (is("renderscale")) {
                if (argument())
                    piece->renderScale = RyStrToFloat(arg);
            } else if (block.grid && block.z >= 0) {
                // Cells are stored column by column. With mapx 2 and mapz 3 the first word goes to
                // index 2, the second to 5 and the third to 1. Only the word count ends a row, not
                // the line break, and words beyond the last row are ignored.
                block.grid[block.z + piece->mapSizeZ * block.x] = Builder_MapCellValue(word);
                if (++block.x >= piece->mapSizeX) {
                    block.x = 0;
                    --block.z;
                }
            }
        }
    }
    closeBlock();
}

void Builder_ReadBaseMap(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, const char* name,
                         BuilderPiece* piece)
{
    if (!piece)
        return;
    // Defaults go in only while the piece has no base map, so a later call keeps what an earlier
    // one read and changes just the settings its text names.
    if (!piece->baseMap) {
        piece->mapSizeX = piece->mapSizeZ = 2;
        piece->mapOffsetX = piece->mapOffsetZ = 1;
        BuilderEditor* b = builder ? builder : theBuilderEditor;
        piece->baseMap = b ? b->defaultBaseMap : nullptr;
        piece->heightMap = b ? b->defaultHeightMap : nullptr;
        piece->ignoreTiles = 0;
        piece->studSnap = 1;
        piece->heightSnap = 0;
        piece->flatten = 0;
        piece->embed = 0;
        piece->notOnTop = 0;
        piece->renderScale = 1.0f;
    }
    if (name && name[0] && world) {
        char path[320];
        const int n = std::snprintf(path, sizeof path, "levels\\Builder\\BuilderBaseMap\\%s.txt", name);
        BuilderTextFile file;
        // A path cut short by the buffer is not opened, and the piece then keeps the settings it
        // has.
        if (n > 0 && static_cast<size_t>(n) < sizeof path && BuilderTextFile_Open(&file, world, pak, path)) {
            Builder_ParseBaseMap(world, file.parser, piece);
            BuilderTextFile_Close(&file, world);
        }
    }
    // Done after parsing so that the order of keywords does not matter: embed switches flatten on,
    // and either of them switches ignoreTiles off.
    if (piece->embed) {
        piece->flatten = 1;
        piece->ignoreTiles = 0;
    } else if (piece->flatten) {
        piece->ignoreTiles = 0;
    }
}
