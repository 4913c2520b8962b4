#pragma once

// What both halves of the hanging action read of a character: its action
// block, animations, abilities, stick and stored contact.

#include "game/actions/ActionAsks.h"
#include "game/actions/Hanging.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"

namespace hang {

inline CharActionBlock& Act(CharacterInstance* c) { return c->typeBlock.action; }
inline bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 && ActionAsk_HasAnim(c, animation) != 0;
}
inline bool InTable(int32_t surface) { return surface >= 0 && surface < 32; }
inline uint32_t Abilities(const CharacterInstance* c) { return Hang_AbilityFlags(c); }
inline float PadSpeed(const CharacterInstance* c)
{
    return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f;
}
inline bool Contact(const CharacterInstance* c) { return c->contactsFlag != 0; }
inline int32_t ContactSurface(const CharacterInstance* c) { return c->storedContact.surface; }
inline const float* ContactNormal(const CharacterInstance* c) { return c->storedContact.normal; }
inline void Copy3(float* to, const float* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}
// The action's target point, kept in its velocity words.
inline float* Target(CharActionBlock& a) { return &a.velocityX; }

} // namespace hang
