// Grapple hang records, one per character-pool place; a record left by an
// earlier character of the place is cleared when another asks for it.

#include "game/characters/CharacterGrapple.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

namespace {

CharacterGrappleState gGrappleStates[kCharacterPoolSize];

} // namespace

CharacterGrappleState* Character_GrappleState(const CharacterInstance* character)
{
    if (!character || character->index >= kCharacterPoolSize)
        return nullptr;
    CharacterGrappleState& r = gGrappleStates[character->index];
    if (r.owner != character) {
        r = CharacterGrappleState{};
        r.owner = character;
    }
    return &r;
}
