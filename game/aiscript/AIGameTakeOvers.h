#pragma once

// What the take-over rows keep of the cut-scene block; they call the take-over
// code's routines directly.

#include "gameapi/ai/AISystem.h"

#include <cstdint>

struct CharacterInstance;

// Type flags (the character list entry's class flags).
constexpr uint32_t kTypeMayNotTakeOver = 0x10;
constexpr uint32_t kTypeTakeOverObjectA = 0x2000;
constexpr uint32_t kTypeTakeOverObjectB = 0x20000000;
constexpr uint32_t kTypeTakeOverWaits = 0x40000000;
// The untaggable bit of the action flags word.
constexpr uint32_t kCharUntaggable = 0x200;

struct AIGameTakeOverServices {
    // The cut-scene take-over block word (non-zero: no take-over begins); null none.
    int32_t* cutSceneBlock = nullptr;
};
extern AIGameTakeOverServices gAIGameTakeOvers;
// Player control passes from one character to that other one (a live one no
// player steers; no other party member stands in); 0 when it did not.
int32_t AIGame_TagTo(CharacterInstance* from, CharacterInstance* to);
// The same routine under the take-over system's name; the mode is always 0.
inline int32_t TakeOver_TagTo(CharacterInstance* from, CharacterInstance* to, int32_t /*mode*/)
{
    return AIGame_TagTo(from, to);
}
// The entries backed by the take-over code.
AIGameTakeOverServices AIGameTakeOvers_Defaults();
