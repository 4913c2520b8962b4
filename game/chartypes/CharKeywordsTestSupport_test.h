#pragma once

// A type's flag keywords set as its text file would set them: the bits of the
// keyword's row in the list entry or its params (and the row's second field),
// so the game's own keyword test reads them back. A keyword that clears bits
// is on while they are clear.

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace chartypes::test {

inline void ChangeFieldBits(CharListEntry& entry, uint8_t target, uint16_t offset, uint8_t size, uint32_t mask,
                            bool set)
{
    uint8_t* base = target == 1 ? reinterpret_cast<uint8_t*>(entry.params) : reinterpret_cast<uint8_t*>(&entry);
    ASSERT_NE(base, nullptr) << "a params keyword needs the entry's params";
    uint32_t bits = 0;
    std::memcpy(&bits, base + offset, size);
    bits = set ? bits | mask : bits & ~mask;
    std::memcpy(base + offset, &bits, size);
}

// Turns the flag keyword on (or off) for the type of the entry.
inline void SetKeyword(CharListEntry& entry, const char* keyword, bool on = true)
{
    for (uint32_t i = 0; i < kCharTextKeywordCount; ++i) {
        const CharTextKeyword& k = kCharTextKeywords[i];
        if (RyStrICmp(k.name, keyword) != 0)
            continue;
        ASSERT_LE(k.kind, kCharKwFlagClear) << keyword << " is not a flag";
        const bool set = k.kind == kCharKwFlagClear ? !on : on;
        ChangeFieldBits(entry, k.target, k.offset, k.size, k.mask, set);
        if (k.offset2 != 0xFFFF)
            ChangeFieldBits(entry, k.target2, k.offset2, k.size2, k.mask2, set);
        return;
    }
    FAIL() << "no keyword " << keyword;
}

inline void SetKeywords(CharListEntry& entry, std::initializer_list<const char*> keywords)
{
    for (const char* k : keywords)
        SetKeyword(entry, k);
}

} // namespace chartypes::test
