#include "game/levels/GamePart.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/items/ThrownItems.h"
#include "gameapi/effects/objects/part/Parts.h"

int32_t Part_IsShown(const EffectPart* part)
{
    if (!part)
        return 0;
    if (part->lifeLeft <= 0.0f || Game_EngineFrame() % 6u < 3u)
        return 1;
    if ((part->ownerFlags & kPartNoBlink) && !(part->collisionMask & PART_KEEP))
        return 1;
    const float shown = (part->ownerFlags & kPartBlinkLate) ? 1.0f : (part->ownerFlags & kPartBlinkEarly) ? 4.0f : 2.0f;
    return part->lifeLeft >= shown ? 1 : 0;
}

namespace {

bool Live(const CharacterInstance* c) { return (c->stateFlags & 0x3u) == 0x3u && (c->stateFlags >> 24) == 0; }

bool Touches(const EffectPart* part, const CharacterInstance* c)
{
    return Math_EllipsoidsOverlap(c->centre, c->scaledRadius, c->halfHeight, part->position, part->radius,
                                  part->radius) != 0;
}

// The routine at the part's position, live or just ended there.
int32_t HitCharactersAt(EffectPart* part, int32_t hurts)
{
    if (!part || !gCharacterInstances)
        return 0;
    const auto* owner = reinterpret_cast<const CharacterInstance*>(part->owner);
    const bool item = ThrownItem_Flight(part) != nullptr;
    int32_t touched = 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (c == owner || !Live(c) || !Touches(part, c))
            continue;
        ++touched;
        if (item) {
            // The item's own rule decides; once it is finished with the contact
            // (sent home, passed through) nobody else is touched this time.
            if (ThrownItem_HitCharacter(part, c))
                break;
            if (!ThrownItem_Flight(part) || !(part->flags & PART_FLAG_ACTIVE))
                break;
        } else if (hurts) {
            Character_TakeHit(reinterpret_cast<CharacterInstance*>(part->owner), c, 1, 0, 0);
        }
    }
    return touched;
}

} // namespace

int32_t GamePart_HitCharacters(EffectPart* part, int32_t hurts)
{
    return part && (part->flags & PART_FLAG_ACTIVE) ? HitCharactersAt(part, hurts) : 0;
}

// A part that ends at its hit has already left the live set when this runs.
void Parts_GameHitCallback(EffectPart* part) { HitCharactersAt(part, 1); }
