// The grapple hang a script keeps a character in: the character's grapple
// frame, in the grapple move mode, climbing as its climb byte asks.

#include "game/gizmos/GrappleHang.h"

#include "game/characters/CharacterGrapple.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"

void Grapple_UpdateHang(CharacterInstance* character)
{
    if (!character)
        return;
    const CharacterGrappleState* s = Character_GrappleState(character);
    const uint8_t climb = s ? s->climb : 0;
    const uint8_t request = climb == 1 ? 1 : climb == 2 ? 2 : 0;
    Character_GrappleStep(gCurrentWorld, character, request, true, Game_FrameTime);
}
