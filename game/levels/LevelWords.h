#pragma once

// Word helpers shared by the level, area and episode file readers.

#include <cstddef>
#include <cstdint>

struct RyParser;

// Copies the word when it fits the field (size - 1 characters); a longer
// word is ignored and the field kept.
void LevelWords_CopyIfFits(char* field, size_t size, const char* word);
// Copies at most size - 1 characters of the word.
void LevelWords_CopyCut(char* field, size_t size, const char* word);
// The optional on/off word after a keyword: no word, or any word but "off",
// means on. The word read (if any) is left in buffer.
bool LevelWords_OnOff(RyParser* parser, char* buffer, int32_t size);
// The engine parser over a file, and its close.
RyParser* LevelWords_Open(const char* path);
void LevelWords_Close(RyParser* parser);

// Rounds the base up to the alignment (at least 4, never past the end) and
// returns the capacity cut to the whole records that fit before the end.
int32_t LevelWords_ArenaCapacity(uint8_t** base, uint8_t* end, size_t alignment, size_t recordSize,
                                 int32_t capacity);

// Opens the file and runs the reader over it; a file that cannot be opened
// gives null and count 0.
template <typename Record>
Record* LevelWords_LoadFile(const char* path, uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t* outCount,
                            Record* (*read)(RyParser*, uint8_t**, uint8_t*, int32_t, int32_t*))
{
    RyParser* p = LevelWords_Open(path);
    if (!p) {
        if (outCount)
            *outCount = 0;
        return nullptr;
    }
    Record* first = read(p, cursor, end, capacity, outCount);
    LevelWords_Close(p);
    return first;
}

class RYPAKFILE;
// A level text file's bytes: from the pak when one is given and the path is
// not patched (looked up without its leading "levels\"), else loaded into a
// block at the top of [cursor, end) of at most maximum bytes (a file larger
// than that, or empty, gives null). The block is the caller's to give back.
const char* LevelWords_FetchText(const char* path, RYPAKFILE* pak, uint8_t* cursor, uint8_t* end, uint32_t maximum,
                                 uint32_t* outSize);
// "levels\" + folder + "\" + name + extension into out (false when it does
// not fit or a part is missing).
bool LevelWords_TextPath(char* out, size_t size, const char* folder, const char* name, const char* extension);
