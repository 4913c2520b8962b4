/*
 * Collects the characters named on a text's "character" lines into two arena lists, one for
 * "player" and "resident" lines and one for "cutscene" lines. Names become indices through
 * CharList_FindByName, so the character list has to be in place first. Matches gather in vectors
 * because a list's length is known only at the end of the text; Store then copies them out, loads
 * first, each list moving the shared cursor on.
 */
#include "game/chartypes/CharListPreScan.h"

#include "game/chartypes/CharList.h"
#include "game/levels/AreaText.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Add(std::vector<CharIdEntry>& list, int32_t character, uint8_t kind)
{
    // The first mention wins: a later line for the same character changes nothing, even with
    // another kind.
    for (const CharIdEntry& e : list)
        if (e.character == character)
            return;
    CharIdEntry e;
    e.character = static_cast<uint16_t>(character);
    e.kind = kind;
    e.flags = kCharIdPreScanned;
    list.push_back(e);
}

// The list at the arena's cursor, 4-aligned, with its end entry.
CharIdEntry* Store(const std::vector<CharIdEntry>& list, uint8_t** cursor, uint8_t* end)
{
    if (list.empty() || !cursor || !*cursor)
        return nullptr;
    // Adding 3 and clearing the low two bits rounds up: 0x1001 gives 0x1004, and 0x1004 stays.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 3) & ~uintptr_t(3);
    const size_t bytes = (list.size() + 1) * sizeof(CharIdEntry);
    // Testing the start first keeps the subtraction from wrapping when alignment passes the end. A
    // refusal leaves the cursor alone, so a shorter second list may still fit.
    if (at > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - at < bytes)
        return nullptr;
    auto* out = reinterpret_cast<CharIdEntry*>(at);
    for (size_t i = 0; i < list.size(); ++i)
        out[i] = list[i];
    out[list.size()] = CharIdEntry{};
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return out;
}

} // namespace

void CharLists_PreScan(const char* name, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                       CharIdEntry** outs, int32_t outCount)
{
    for (int32_t i = 0; outs && i < outCount; ++i)
        outs[i] = nullptr;
    if (!text || !size || !outs || outCount <= 0)
        return;
    // The parser reads a copy: the text may sit in the arena the lists go into.
    std::vector<char> copy(text, text + size);
    RyParser* p = RyParOpenMem(name ? name : "", copy.data(), size);
    if (!p)
        return;
    // Duplicates are looked for within one list only, so a character can stand in both.
    std::vector<CharIdEntry> loads, cutscenes;
    char word[RY_PAR_BUFFER_BYTES] = {};
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word) || RyStrICmp(word, "character") != 0)
            continue;
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        const int32_t character = CharList_FindByName(word);
        if (character < 0 || !RyParReadWord(p, word, sizeof word))
            continue;
        if (RyStrICmp(word, "player") == 0 || RyStrICmp(word, "resident") == 0)
            Add(loads, character, 1);
        else if (RyStrICmp(word, "cutscene") == 0)
            Add(cutscenes, character, 0);
    }
    RyParClose(p);
    outs[0] = Store(loads, cursor, end);
    if (outCount > 1)
        outs[1] = Store(cutscenes, cursor, end);
}
