/*
 * Parses char_start to char_end blocks into an array built straight in the caller's arena,
 * optionally followed by one parameter block per entry. CharList_Load opens the file and hands the
 * parser to CharList_Read, which moves the arena cursor only on success. The name lookups search
 * gCharList, not the list just read, so a loaded list and its count must be stored in the globals
 * before its names can be found.
 */
#include "game/chartypes/CharList.h"

#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSecurity.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

CharListEntry* gCharList = nullptr;
int32_t gCharListCount = 0;
float gCharSysMaxBlendShapeDistance = 10.0f;
// Set when an entry is dropped for lack of room. The reader never clears it, so it stays set
// across later reads.
bool gCharListOverflow = false;

void CharList_CopyLower(char* out, size_t size, const char* in)
{
    if (!out || size == 0)
        return;
    size_t n = 0;
    for (; in && in[n] && n + 1 < size; ++n) {
        // Plain char may be signed, and bytes from 0xC0 up would then be negative and miss the
        // range test.
        const auto c = static_cast<unsigned char>(in[n]);
        out[n] = static_cast<char>((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) ? c + 0x20 : c);
    }
    out[n] = 0;
}

namespace {

// The alignment must be a power of two for the mask to work: 0x1009 aligned to 16 gives 0x1010.
uint8_t* AlignUp(uint8_t* p, uintptr_t to)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + to - 1) & ~(to - 1));
}

} // namespace

CharListEntry* CharList_Read(RyParser* p, uint8_t** arena, uint8_t* arenaEnd, int32_t maxCount,
                             int32_t* outCount, int32_t paramsSize, uint8_t** outParamsBase)
{
    if (outCount)
        *outCount = 0;
    if (outParamsBase)
        *outParamsBase = nullptr;
    if (!p || !arena || !*arena || !arenaEnd)
        return nullptr;
    uint8_t* start = AlignUp(*arena, 16);
    if (start >= arenaEnd)
        return nullptr;
    // The room bounds the entries as the maximum does: an entry past it overflows too.
    const auto room = static_cast<int32_t>((arenaEnd - start) / static_cast<ptrdiff_t>(sizeof(CharListEntry)));
    const int32_t limit = maxCount < room ? maxCount : room;
    auto* entries = reinterpret_cast<CharListEntry*>(start);
    int32_t count = 0;
    CharListEntry* open = nullptr;
    bool skipping = false; // inside an entry past the limit
    while (RyParNextLine(p)) {
        while (RyParNextWord(p)) {
            const char* w = p->wordPtr;
            if (!open && !skipping) {
                if (RyStrICmp(w, "char_start") != 0)
                    continue;
                if (count >= limit) {
                    gCharListOverflow = true;
                    // The words of a dropped entry are skipped up to its char_end, as there is no
                    // open entry to write them to.
                    skipping = true;
                    continue;
                }
                open = new (&entries[count]) CharListEntry{};
                open->id = static_cast<uint16_t>(count);
            } else if (RyStrICmp(w, "char_end") == 0) {
                // Counted only when closed, so an entry still open at the end of the text is left
                // out.
                if (open)
                    ++count;
                open = nullptr;
                skipping = false;
            } else if (skipping) {
                continue;
            } else if (RyStrICmp(w, "dir") == 0) {
                if (RyParNextWord(p))
                    CharList_CopyLower(open->folder, sizeof open->folder, p->wordPtr);
            } else if (RyStrICmp(w, "file") == 0) {
                if (RyParNextWord(p))
                    CharList_CopyLower(open->name, sizeof open->name, p->wordPtr);
            } else if (RyStrICmp(w, "super_char") == 0) {
                open->listFlags |= kListSuperChar;
            } else if (RyStrICmp(w, "face_char") == 0) {
                open->listFlags |= kListFaceChar;
            }
        }
    }
    if (count == 0)
        return nullptr;
    uint8_t* cursor = AlignUp(start + size_t(count) * sizeof(CharListEntry), 4);
    if (paramsSize > 0) {
        // A block smaller than the record could not hold it.
        constexpr size_t kAlign = alignof(CharacterParams);
        // Rounding the size up keeps each following record aligned; 0 marks a size that is too
        // small.
        const size_t block =
            size_t(paramsSize) < sizeof(CharacterParams) ? 0 : (size_t(paramsSize) + kAlign - 1) & ~(kAlign - 1);
        uint8_t* base = AlignUp(cursor, 16);
        // The order matters: a zero block must not reach the division, and a base past the end
        // would make the difference negative, which turns huge as size_t. Dividing the room also
        // avoids overflow in count times block.
        if (block == 0 || base > arenaEnd || size_t(arenaEnd - base) / block < size_t(count)) {
            std::fprintf(stderr, "chars: no room for %d parameter blocks; the list is refused\n", int(count));
            return nullptr;
        }
        // The step is the block size, which may exceed the record; each record starts as a copy of
        // the template.
        for (int32_t i = 0; i < count; ++i)
            entries[i].params = new (base + size_t(i) * block) CharacterParams(gCharacterParamsTemplate);
        if (outParamsBase)
            *outParamsBase = base;
        cursor = AlignUp(base + size_t(count) * block, 4);
    }
    *arena = cursor;
    if (outCount)
        *outCount = count;
    return entries;
}

CharListEntry* CharList_Load(const char* path, uint8_t** arena, uint8_t* arenaEnd, int32_t maxCount,
                             int32_t* outCount, int32_t paramsSize, uint8_t** outParamsBase)
{
    if (outCount)
        *outCount = 0;
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return nullptr;
    CharListEntry* list = CharList_Read(p, arena, arenaEnd, maxCount, outCount, paramsSize, outParamsBase);
    RyParCloseFile(p);
    return list;
}

// Ignores case and returns the index of the first match, or -1.
int32_t CharList_FindByName(const char* name)
{
    if (!name || !gCharList)
        return -1;
    for (int32_t i = 0; i < gCharListCount; ++i)
        if (RyStrICmp(gCharList[i].name, name) == 0)
            return i;
    return -1;
}

// Tries the full name first, then the name without its last character, so "guard2" can find
// "guard".
int32_t CharList_FindByNameLoose(const char* name)
{
    const int32_t id = CharList_FindByName(name);
    if (id >= 0 || !name)
        return id;
    char shorter[60];
    RyStrNCpy(shorter, name, sizeof shorter);
    const size_t n = std::strlen(shorter);
    // A single letter would be cut to an empty string, which could match an entry that had no file
    // word.
    if (n < 2) // an empty name is no name
        return -1;
    shorter[n - 1] = 0;
    return CharList_FindByName(shorter);
}

// Accepts a whole decimal word from -1 to 15 and writes the result only on success: "12" passes,
// "12a" and "16" fail.
bool CharFile_ReadLocator(RyParser* parser, int32_t* locator)
{
    char word[32];
    if (!RyParReadWord(parser, word, sizeof word) || !word[0])
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never resets it, so an old error would reject a good
    // number.
    errno = 0;
    const long v = std::strtol(word, &end, 10);
    if (errno || end == word || *end || v < -1 || v > 15)
        return false;
    *locator = static_cast<int32_t>(v);
    return true;
}

// A null character gives 0.
int32_t CharDef_AllowsTrailer(const CharacterInstance* character)
{
    return character && CharText_HasFlag(character->entry, "can_be_towed") ? 1 : 0;
}
