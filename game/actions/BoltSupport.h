#pragma once

// The small questions every bolt unit asks through the service tables.

#include "game/actions/ActionAsks.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"

namespace bolt {

// A service's answer, or the neutral value when the entry is empty.
template <typename F, typename... A> auto Ask(F f, A... a) -> decltype(f(a...))
{
    return f ? f(a...) : decltype(f(a...))();
}

inline int32_t Present(const CharacterInstance* c)
{
    return c && (c->stateFlags & 3u) == 3u; // both presence bits
}
inline int32_t PlayerIndex(const CharacterInstance* c)
{
    return c ? c->playerIndex : -1;
}
inline int32_t PlayerControlled(const CharacterInstance* c)
{
    return Character_IsPlayerControlled(c) != 0;
}
inline void Rumble(CharacterInstance* c, float strength)
{
    if (c)
        ActionAsk_Rumble(c, strength);
}
// The sample of one of the game's own sounds (-1 none).
inline int32_t GameSample(int32_t id) { return id >= 0 && id < kGameSfxIdCount ? gGameSfx.samples[id] : -1; }
inline uint32_t Random16() { return Game_Random() & 0xFFFFu; }

} // namespace bolt
