#pragma once

// Small word and pool helpers the action rows share.

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace aigame {

// The word equals the literal, case-insensitively.
inline bool Whole(const char* w, const char* literal) { return w && RyStrICmp(w, literal) == 0; }
// The word holds the literal anywhere, case-insensitively.
inline bool Holds(const char* w, const char* literal) { return w && RyStrIStr(w, literal) != nullptr; }
// The text after the key inside the word, or null.
inline const char* After(const char* w, const char* key)
{
    const char* at = w ? RyStrIStr(w, key) : nullptr;
    return at ? at + std::strlen(key) : nullptr;
}
// The text one separator after the key inside the word ("speed=4" gives "4"),
// or null when the key is missing or ends the word.
inline const char* ValueAfter(const char* w, const char* key)
{
    const char* at = After(w, key);
    return at && *at ? at + 1 : nullptr;
}
// Some word equals the literal / holds it anywhere, case-insensitively.
inline bool AnyWhole(char** words, int32_t count, const char* literal)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], literal))
            return true;
    return false;
}
inline bool AnyHolds(char** words, int32_t count, const char* literal)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Holds(words[i], literal))
            return true;
    return false;
}
// The live part of the character pool.
inline int32_t PoolCount()
{
    return gCharacterInstances ? (gCharacterCount < kCharacterPoolSize ? gCharacterCount : kCharacterPoolSize) : 0;
}
inline float DistanceSq(const float* a, const float* b)
{
    float d = 0.0f;
    for (int k = 0; k < 3; ++k)
        d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

} // namespace aigame

struct AISystem;
int32_t AIGame_TypeIdByName(AISystem* system, const char* name); // AIGameSwitches.h

namespace aigame {

// Character types named by "type" words (the name after "type" and one
// separator): at most 10; a name that gives no type is skipped.
struct TypeList {
    static constexpr int32_t kMax = 10;
    int32_t ids[kMax] = {};
    int32_t count = 0;
    // True when the word is a type word (whether or not it gave a type).
    bool Read(AISystem* system, const char* w)
    {
        const char* at = w ? RyStrIStr(w, "type") : nullptr;
        if (!at)
            return false;
        const int32_t id = std::strlen(at) > 5 ? AIGame_TypeIdByName(system, at + 5) : -1;
        if (id >= 0 && count < kMax)
            ids[count++] = id;
        return true;
    }
    bool Has(int32_t id) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (ids[i] == id)
                return true;
        return false;
    }
};

} // namespace aigame
