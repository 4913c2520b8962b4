/*
 * Hits each eligible character that stands in a kill zone and remembers the outcome in one word
 * per character. World_CheckHazardZones makes the pass over the pool, asking the service table who
 * may be killed and where the zones are, and Character_HazardFlags reads the stored word back. The
 * words are as old as the last pass, so a reader that wants the current state must run after it.
 * The query set-up comes before the first zone test of each pass.
 */
#include "game/support/HazardZones.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/support/SupportSteps.h"
#include "gameapi/kine/KillZones.h"

namespace {

// One hazard word per character of the pool, by its pool index.
uint32_t gHazardFlags[256];

// Bit of a character's controlFlags that spares it from kill zones, unless the forced service
// picks that character.
constexpr uint32_t kControlImmune = 0x40;

} // namespace

// Supplies the zone query's set-up and the kill-zone test only. Who may be killed and who is
// forced are the game's own answers and are not given here.
HazardZoneServices HazardZoneServices_Defaults()
{
    HazardZoneServices s;
    s.setupQuery = Framework_ZoneQuerySetup;
    s.inKillZone = Collision_InKillZone;
    return s;
}
// Set during the initialisation of globals, so code that replaces entries should do so once the
// program is running, or this assignment may overwrite them.
HazardZoneServices gHazardZoneServices = HazardZoneServices_Defaults();

// Gives the word left by the latest World_CheckHazardZones, or 0 for a null character. The word is
// found by the character's own index, which has to lie within the 256 words of the array.
uint32_t Character_HazardFlags(const CharacterInstance* character)
{
    return character ? gHazardFlags[character->index] : 0;
}

// One pass over the whole pool. A character has to get through the player, immunity and permission
// tests in turn before its position is compared with the zones, so the zone queries run only for
// those that can be killed.
void World_CheckHazardZones()
{
    const HazardZoneServices& s = gHazardZoneServices;
    // Done once per pass, ahead of the zone tests in the loop. An empty entry just skips the
    // set-up.
    if (s.setupQuery)
        s.setupQuery(kHazardQueryRange);
    // The pool pointer is part of the loop condition, so with no pool the pass ends at once,
    // whatever the count says.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        // A reference, so the changes below land in the stored word. It is picked by c->index and
        // not by i, because Character_HazardFlags looks it up the same way.
        uint32_t& hazard = gHazardFlags[c->index];
        // Cleared before any of the skips below. Otherwise a character that left a zone, or became
        // immune, would keep the mark of an earlier pass. The word's other bits are left as they
        // are.
        hazard &= ~kHazardInKillZone;
        // Without a forced service nobody is forced, and the ordinary tests decide.
        const bool forced = s.forced && s.forced(c);
        // A negative playerIndex takes the character out of the pass; forcing is the one way to
        // bring it back in.
        if (c->playerIndex < 0 && !forced)
            continue;
        // Forcing also overrides the immunity bit, but not the mayBeKilled test that follows.
        if (!forced && (c->controlFlags & kControlImmune))
            continue;
        // Both services must be present to go on: an empty mayBeKilled counts as a refusal, so the
        // pass then hits nobody. This test applies to forced characters too.
        if (!s.mayBeKilled || !s.mayBeKilled(c) || !s.inKillZone)
            continue;
        // The search stops at the first list that holds the position, so a character inside two
        // overlapping zones is still hit only once per pass.
        bool inZone = false;
        for (int32_t list = 0; list < kHazardZoneLists && !inZone; ++list)
            inZone = s.inKillZone(list, c->position) != 0;
        if (!inZone)
            continue;
        // The damage equals all the hit points left, with a minimum of 1: a character with 3 takes
        // 3, and one already at 0 still takes 1, so the hit never arrives with no damage.
        Character_TakeHit(nullptr, c, c->hitPoints > 0 ? c->hitPoints : 1, kHitKillZone, 0);
        // Set after the hit, so code run from within Character_TakeHit still reads the bit as
        // clear for this pass.
        hazard |= kHazardInKillZone;
    }
}
