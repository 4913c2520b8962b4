/*
 * Wraps the character, animation and pad services in short inline helpers, so move code can test
 * actions, buttons and partners in one call. Several accept a null character or a negative id and
 * answer false or do nothing, which lets callers chain them.
 */
#pragma once

// The small questions every special-move unit asks through its service table.

#include "game/actions/ActionAsks.h"
#include "game/actions/BoltSupport.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"

namespace smove {

// The game's jump, attack and action button masks.
inline uint32_t JumpButton() { return gPadMasks[2]; }
// Read from the mask table on each call, so a changed table takes effect at once.
inline uint32_t AttackButton() { return gPadMasks[3]; }
inline uint32_t ActionButton() { return gPadMasks[4]; }

inline const SpecialMoveActionIds& A() { return gSpecialMoveActions; }

using bolt::Ask;

// Negative ids never match. Without that check an unset action id of -1 would match an idle
// character, whose id is also -1.
inline bool In(const CharacterInstance* c, int16_t action) { return c && action >= 0 && c->typeBlock.action.id == action; }
inline bool Player(const CharacterInstance* c) { return Character_IsPlayerControlled(c) != 0; }
inline bool HasAnim(const CharacterInstance* c, int32_t action) { return action >= 0 && ActionAsk_HasAnim(c, action) != 0; }
inline bool Loops(const CharacterInstance* c, int32_t action) { return action >= 0 && c && CharDef_GetAnimFlag17(c->record, action) != 0; }
inline bool YawLocked(const CharacterInstance* c) { return ActionAsk_YawLocked(c) != 0; }
inline uint32_t Random16() { return Game_Random() & 0xFFFFu; }
inline void Rumble(CharacterInstance* c, float s)
{
    if (c)
        ActionAsk_Rumble(c, s);
}
inline void Jolt(CharacterInstance* c)
{
    if (c)
        SpecialMove_CameraJolt(c);
}
// This is only the action's target. It does not show that the target points back, so callers check
// that themselves.
inline CharacterInstance* Partner(const CharacterInstance* c) { return c ? c->typeBlock.action.target : nullptr; }
inline float AnimFrame(const CharacterInstance* c, bool* playing)
{
    float f = 0.0f;
    *playing = SpecialMove_AnimFrame(c, &f) != 0;
    // Stays 0 if the query writes no frame, so callers look at playing first.
    return f;
}

} // namespace smove
