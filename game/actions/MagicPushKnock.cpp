/*
 * Decides whether a magic push drives one of two characters into the other. The test runs in both
 * directions, since either argument may be the pushed one, and each direction looks up the pusher
 * in the character array.
 */
#include "game/actions/MagicPushKnock.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharText.h"

namespace {

constexpr uint32_t kPusherHeld = 0x380u;      // +3800 bits 7-9
constexpr uint32_t kKnockable = 0x2000u;      // +4565 bit 5

// The character in MagicPush whose push holds the pushed one, or null.
CharacterInstance* PusherOf(const CharacterInstance* pushed)
{
    // An unknown action name gives a negative id, which skips the whole search, so it can't match
    // a character's own negative action id.
    const int32_t push = ActionType_FindByName("MagicPush");
    for (int32_t i = 0; push >= 0 && gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* p = &gCharacterInstances[i];
        if (p->magicPushTarget == pushed && p->typeBlock.action.id == push)
            return p;
    }
    return nullptr;
}

bool PushedInto(const CharacterInstance* pushed, const CharacterInstance* other)
{
    if (gHitActions.magicPushed < 0 || pushed->typeBlock.action.id != gHitActions.magicPushed ||
        pushed->typeBlock.action.subState != 0)
        return false;
    const CharacterInstance* pusher = PusherOf(pushed);
    // Without a pusher still in its push action, or with any of the pusher's bits 7-9 set, nothing
    // is knocked.
    if (!pusher || (pusher->typeBlock.flags3800 & kPusherHeld))
        return false;
    // Both low state bits must be set and the top state byte zero; the pusher itself never counts
    // as hit.
    return (other->stateFlags & 3u) == 3u && (other->stateFlags >> 24) == 0 && other != pushed && other != pusher &&
           other->playerIndex < 0 && !Character_TestExemptFlag(other) && (other->flags4564 & kKnockable) &&
           !CharText_HasFlag(other->entry, "can_take_over") && !CharText_HasFlag(other->entry, "immune_to_magicpush");
}

} // namespace

int32_t Magic_IsPushKnock(CharacterInstance* a, CharacterInstance* b)
{
    if (!a || !b)
        return 0;
    return PushedInto(a, b) || PushedInto(b, a) ? 1 : 0;
}
