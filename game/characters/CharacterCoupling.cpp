// Coupling records, one per character-pool place; a record left by an
// earlier character of the place is cleared when another asks for it.

#include "game/characters/CharacterCoupling.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

namespace {

CharacterCoupling gCouplings[kCharacterPoolSize];

} // namespace

CharacterCoupling* Character_Coupling(const CharacterInstance* character)
{
    // The index is used directly to pick the record, so an index equal to kCharacterPoolSize is
    // already past the end.
    if (!character || character->index >= kCharacterPoolSize)
        return nullptr;
    CharacterCoupling& r = gCouplings[character->index];
    if (r.owner != character) {
        r = CharacterCoupling{};
        r.owner = character;
    }
    return &r;
}

bool Character_Couple(CharacterInstance* body, CharacterInstance* trailer, int32_t joinLocator, int32_t couplePoint)
{
    // The record is fetched before either side is written, so a failure here cannot leave the body
    // pointing at a trailer that has no link back.
    CharacterCoupling* r = body && body != trailer ? Character_Coupling(trailer) : nullptr;
    if (!r)
        return false;
    body->coupledObject = trailer;
    r->body = body;
    r->joinLocator = joinLocator;
    r->couplePoint = couplePoint;
    return true;
}

void Character_Uncouple(CharacterInstance* body, CharacterInstance* trailer)
{
    // Once the body has taken another trailer, a late call for the old one stops here and the
    // newer link survives.
    if (!body || !trailer || body->coupledObject != trailer)
        return;
    body->coupledObject = nullptr;
    // Only the link and the two locators go back to their defaults; owner and flags stay in the
    // record.
    if (CharacterCoupling* r = Character_Coupling(trailer)) {
        r->body = nullptr;
        r->joinLocator = r->couplePoint = -1;
    }
}
