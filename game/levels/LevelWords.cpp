/*
 * Small text and buffer helpers for readers of level files: bounded word copies, an on/off word,
 * parser open and close, sizing a record array and fetching a whole text. The buffer helpers take
 * the free range as a cursor and an end; sizing moves only the cursor, while fetching moves
 * neither and writes just below the end.
 */
#include "game/levels/LevelWords.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include <cstdio>

#include <cstring>

void LevelWords_CopyIfFits(char* field, size_t size, const char* word)
{
    const size_t n = strlen(word);
    // The terminator counts too: an 8-byte field takes 7 characters, and a word of 8 leaves it
    // untouched.
    if (n + 1 <= size)
        memcpy(field, word, n + 1);
}

void LevelWords_CopyCut(char* field, size_t size, const char* word)
{
    // With a size of 0, size - 1 would wrap to a huge limit and no byte could hold the terminator.
    if (!size)
        return;
    size_t n = strlen(word);
    if (n > size - 1)
        n = size - 1;
    memcpy(field, word, n);
    field[n] = 0;
}

bool LevelWords_OnOff(RyParser* parser, char* buffer, int32_t size)
{
    // The buffer is compared only after a successful read, so a missing word counts as on.
    return !RyParReadWord(parser, buffer, size) || RyStrICmp(buffer, "off") != 0;
}

RyParser* LevelWords_Open(const char* path) { return RyParOpenFile(path); }
void LevelWords_Close(RyParser* parser) { RyParCloseFile(parser); }

int32_t LevelWords_ArenaCapacity(uint8_t** base, uint8_t* end, size_t alignment, size_t recordSize,
                                 int32_t capacity)
{
    Game_AlignCursor(base, &end, alignment > 4 ? alignment : 4);
    const size_t room = end && end > *base ? size_t(end - *base) / recordSize : 0;
    // With 100 bytes left, 24-byte records and a capacity of 10, the result is 4. A negative
    // capacity turns into a huge unsigned value and is also cut to the room.
    return static_cast<size_t>(capacity) > room ? static_cast<int32_t>(room) : capacity;
}

const char* LevelWords_FetchText(const char* path, RYPAKFILE* pak, uint8_t* cursor, uint8_t* end, uint32_t maximum,
                                 uint32_t* outSize)
{
    *outSize = 0;
    if (!path)
        return nullptr;
    // Once the pak is chosen, a name it lacks gives null; the disk is not tried as a second
    // source.
    if (pak && !RyDatIsPatched(path)) {
        const char* inPak = RyStrNICmp(path, "levels\\", 7) == 0 ? path + 7 : path;
        const void* data = nullptr;
        uint32_t size = 0;
        const uint32_t index = RyPakFindFile(&pak, inPak);
        if (index != RY_PAK_NOT_FOUND && RyPakGetFileData(&pak, index, &data, &size) && data && size) {
            *outSize = size;
            return static_cast<const char*>(data);
        }
        return nullptr;
    }
    const int64_t size = RyFilePathSize(path);
    if (size <= 0 || !cursor || !end || end <= cursor || size > int64_t(maximum) || size > end - cursor)
        return nullptr;
    // Loading against the end keeps the text clear of records that grow upwards from the cursor.
    uint8_t* block = end - size;
    const int32_t read = RyFileLoad(path, block, static_cast<int32_t>(size));
    if (read <= 0)
        return nullptr;
    *outSize = static_cast<uint32_t>(read);
    return reinterpret_cast<const char*>(block);
}

bool LevelWords_TextPath(char* out, size_t size, const char* folder, const char* name, const char* extension)
{
    if (!out || !size || !folder || !name || !folder[0] || !name[0])
        return false;
    const int n = snprintf(out, size, "levels\\%s\\%s%s", folder, name, extension ? extension : "");
    // snprintf returns the length it wanted to write, so a result equal to size already means a
    // cut path.
    return n > 0 && size_t(n) < size;
}
