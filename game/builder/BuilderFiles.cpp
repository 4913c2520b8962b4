/*
 * Opens builder text files for parsing and reads offset keywords from them. While a file fetched
 * into the level arena is open, the arena's end is lowered to the file's first byte, and closing
 * restores it. Each successful open therefore needs a close, and files open together must be
 * closed in reverse order.
 */
#include "game/builder/BuilderFiles.h"

#include "game/builder/BuilderModes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelWords.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstring>

bool BuilderTextFile_Open(BuilderTextFile* file, WorldInfo* world, RYPAKFILE* pak, const char* path)
{
    if (!file || !world || !path)
        return false;
    *file = BuilderTextFile{};
    uint32_t size = 0;
    const char* data =
        LevelWords_FetchText(path, pak, world->bufferCursor, world->bufferEnd, UINT32_MAX, &size);
    if (!data || !size)
        return false;
    uint8_t* const savedEnd = world->bufferEnd;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // A file read from disk sits at the arena's top: nothing may take it.
    if (world->bufferCursor && bytes >= world->bufferCursor && bytes < world->bufferEnd)
        world->bufferEnd = const_cast<uint8_t*>(bytes);
    // The parser reads the bytes in place and never writes them.
    RyParser* parser = RyParOpenMem(path, const_cast<char*>(data), size);
    // The caller's file holds nothing yet, so the arena's end has to be put back here; a later
    // close could not do it.
    if (!parser) {
        world->bufferEnd = savedEnd;
        return false;
    }
    file->parser = parser;
    file->savedEnd = savedEnd;
    return true;
}

void BuilderTextFile_Close(BuilderTextFile* file, WorldInfo* world)
{
    if (!file)
        return;
    if (file->parser)
        RyParClose(file->parser);
    // The saved end is set only by a successful open, so closing an unopened or already closed
    // file leaves the arena alone.
    if (world && file->savedEnd)
        world->bufferEnd = file->savedEnd;
    *file = BuilderTextFile{};
}

bool Builder_ContainsNoCase(const char* text, const char* part)
{
    if (!text || !part)
        return false;
    const size_t n = std::strlen(part);
    for (; *text; ++text) {
        size_t i = 0;
        while (i < n && text[i] &&
               std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(part[i])))
            ++i;
        if (i == n)
            return true;
    }
    // Reached with an empty part only when the text is empty too; a non-empty text has already
    // matched at its first character.
    return n == 0;
}

bool Builder_ReadOffsetKeyword(RyParser* parser, const char* word, float carry[3], float global[3])
{
    float* out = nullptr;
    // Only the start of the word is compared here; the tail decides later, so "carry_x" is
    // accepted and "carryall" refused.
    if (!strncasecmp(word, "carry", 5))
        out = carry;
    else if (!strncasecmp(word, "global", 6))
        out = global;
    if (!out)
        return false;
    const char* rest = word + (out == carry ? 5 : 6);
    const float stud = Builder_Stud();
    const float unit[3] = {stud, Builder_Plate(), stud};
    char arg[256];
    auto value = [&](int32_t axis, float* v) {
        if (!RyParReadWord(parser, arg, sizeof arg))
            return false;
        *v = RyStrToFloat(arg) * unit[axis];
        return true;
    };
    if (!rest[0]) {
        float v[3];
        // All three values are read before any is stored, so a short line leaves the old offset
        // whole. The keyword still counts as recognised.
        if (value(0, &v[0]) && value(1, &v[1]) && value(2, &v[2]))
            std::memcpy(out, v, sizeof v);
        return true;
    }
    if (rest[0] != '_' || !rest[1] || rest[2])
        return false;
    const char axis = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[1])));
    if (axis < 'x' || axis > 'z')
        return false;
    // With "_y" and the value 3, only out[1] changes, to three plates; a missing value leaves it
    // as it was.
    value(axis - 'x', &out[axis - 'x']);
    return true;
}
