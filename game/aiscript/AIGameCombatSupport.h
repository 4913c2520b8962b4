#pragma once

// What the fighting, magic and effect rows share: pad presses, the in-play
// test, the game's random fraction and the "key at the Nth character" words.

#include "game/aiscript/AIGameActionWords.h"
#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace aigame {

// The game-wide button masks: action, special, tag and magic.
inline uint32_t ActionButton() { return gPadMasks[3]; }
inline uint32_t SpecialButton() { return gPadMasks[4]; }
inline uint32_t MagicButton() { return gPadMasks[7]; }

// Presses (this update) and holds buttons, and forces input bits; nothing without a pad.
inline void Press(CharacterInstance* c, uint32_t buttons)
{
    if (c && c->typeBlock.control)
        c->typeBlock.control->requested |= buttons;
}
inline void Hold(CharacterInstance* c, uint32_t buttons)
{
    if (c && c->typeBlock.control)
        c->typeBlock.control->words[1] |= buttons;
}
inline void Force(CharacterInstance* c, uint32_t bits, bool on = true)
{
    if (c && c->typeBlock.control)
        c->typeBlock.control->flags = on ? c->typeBlock.control->flags | bits : c->typeBlock.control->flags & ~bits;
}
inline bool Pressed(const CharacterInstance* c, uint32_t buttons)
{
    return c && c->typeBlock.control && (c->typeBlock.control->requested & buttons);
}

// Alive (death state 0) or still shielded by its hit-immunity timer.
inline bool InPlay(const CharacterInstance* c) { return c && ((c->stateFlags >> 24) == 0 || c->protectionTimer > 0.0f); }
inline bool ActiveInWorld(const CharacterInstance* c) { return c && (c->stateFlags & kCharActive); }
inline bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

// The game's generator as a fraction in [0, 1).
inline float Random01() { return float(Game_Random() & 0xFFFF) / 65536.0f; }

// The value text of a word holding key, read from the Nth character of the
// key (N - 1 characters after the key's start); null when the word does not
// hold the key, "" when it ends before.
inline const char* FromNth(const char* w, const char* key, size_t nth)
{
    const char* at = w ? RyStrIStr(w, key) : nullptr;
    if (!at)
        return nullptr;
    return std::strlen(at) >= nth - 1 ? at + nth - 1 : "";
}

} // namespace aigame
