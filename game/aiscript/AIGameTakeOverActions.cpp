// The take-over rows: who takes over what, and when.

#include "game/aiscript/AIGameTakeOvers.h"
#include "game/actions/ActionIds.h"

#include "game/characters/ControlSwap.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/TakeOver.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

// The take-over code's own routines.
int32_t AIGame_TagTo(CharacterInstance* from, CharacterInstance* to)
{
    // The masked flags are compared with the whole mask, so a character with only some of those
    // bits set is refused, as is one a player already controls. Refusal returns 0 without
    // attempting the swap.
    if (!to || (to->stateFlags & kCharStateMask) != kCharStateMask || (to->stateFlags & kCharPlayerControlled))
        return 0;
    return Character_SwapControl(from, to, 0, 1, 0);
}

AIGameTakeOverServices AIGameTakeOvers_Defaults() { return AIGameTakeOverServices{}; }
// A mutable global, so its services can be replaced at run time; the helpers below read it through
// S() at each use and see the current set.
AIGameTakeOverServices gAIGameTakeOvers = AIGameTakeOvers_Defaults();

namespace {

constexpr float kFar = 1000000000.0f;

const AIGameTakeOverServices& S() { return gAIGameTakeOvers; }

// A missing character or a character without a type entry counts as having no flags, so callers
// may test the result without checking for null first.
uint32_t TypeFlags(const CharacterInstance* c) { return c && c->entry ? c->entry->kindFlags : 0; }
bool InUseAlive(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask; }
// Tests the active bit alone and accepts null, whereas InUseAlive asks for every bit of the state
// mask.
bool Alive(const CharacterInstance* c) { return c && (c->stateFlags & kCharActive); }
bool CanBeTakenOver(const CharacterInstance* c) { return TakeOver_CanBeTakenOver(c); }
bool TakeOverObject(const CharacterInstance& c)
{
    return (TypeFlags(&c) & (kTypeTakeOverObjectA | kTypeTakeOverObjectB)) != 0;
}
// Paired with nobody or with x, and not held in a take-over (or the held side of one).
bool FreeFor(const CharacterInstance& c, const CharacterInstance* x)
{
    // Being already paired with x does not rule an object out, so x can find its own target again
    // on a later search.
    if (c.takeOverTarget && c.takeOverTarget != x)
        return false;
    // A controller is acceptable only when c is in the been-taken-over action and its controller
    // is not, which tells the held side of a pair from the holding side.
    return !c.typeBlock.controller || (c.typeBlock.action.id == kActionBeenTakenOver &&
                               c.typeBlock.controller->typeBlock.action.id != kActionBeenTakenOver);
}

void Release(CharacterInstance* c)
{
    TakeOver_Release(c, nullptr);
}

// The cut-scene block holds back only other take-overs: this one goes ahead.
void BeginPastTheBlock(CharacterInstance* taker, CharacterInstance* target, int32_t instant)
{
    // The pointer may be null, in which case the take-over starts with nothing to lift. Otherwise
    // the flag is zeroed for the duration of the call and then put back, so a block of 1 reads 0
    // inside TakeOver_Begin and 1 again afterwards.
    int32_t* block = S().cutSceneBlock;
    const int32_t kept = block ? *block : 0;
    if (block)
        *block = 0;
    TakeOver_Begin(taker, target, 1, instant);
    if (block)
        *block = kept;
}

} // namespace

int32_t AIAct_TakeOver(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* taker = AIGame_CreatureCharacter(creature);
    // The default target comes from the creature's own character before the words are read. Naming
    // another taker with "character=" therefore does not switch the target to that character's
    // pairing.
    CharacterInstance* target = taker ? taker->takeOverTarget : nullptr;
    bool release = false, instant = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character="))
            taker = GameHook_Call(system, n);
        if (const char* v = After(w, "characterVariant=")) {
            taker = Player_FindByVariant(system, v);
        } else if (const char* p = After(w, "player=")) {
            const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, p));
            // Player numbers in scripts start at 1, slots at 0: "player=2" selects PlayerSlots[1].
            // A number outside the current player count or the slot array leaves the taker as it
            // was.
            if (n >= 1 && n <= gPlayerCount && n <= kMaxPlayers)
                taker = PlayerSlots[n - 1];
        } else if (const char* t = After(w, "target=")) {
            target = GameHook_Call(system, t);
        } else if (Holds(w, "last")) {
            // Uses the taker known at this point, so a word naming the taker has to stand before
            // "last" to have an effect on it.
            target = taker ? taker->lastTakeOverObject : nullptr;
        } else if (Holds(w, "Opponent")) {
            if (creature && creature->opponent)
                target = AIGame_CreatureCharacter(creature->opponent);
        } else if (Holds(w, "release")) {
            release = true;
        } else if (Holds(w, "instant")) {
            instant = true;
        }
    }
    if (!taker)
        return 1;
    if (release) {
        // Handled before the target is checked, because a release needs only the taker.
        Release(taker);
        return 1;
    }
    if (!target)
        return 1;
    const int16_t action = target->typeBlock.action.id;
    // Types with the waiting flag answer 0 while deactivated or bucking, ahead of the refusals
    // below, which answer 1.
    if ((TypeFlags(target) & kTypeTakeOverWaits) && (action == kActionDeactivated || action == kActionBuck))
        return 0;
    // These refusals end the row quietly: the target already has a controller, cannot be taken
    // over, or the taker's type is barred from taking over.
    if (target->typeBlock.controller || !CanBeTakenOver(target) || (TypeFlags(taker) & kTypeMayNotTakeOver))
        return 1;
    if (!Alive(target))
        return 0;
    BeginPastTheBlock(taker, target, instant);
    return 1;
}

int32_t AIAct_ReleaseTakeOver(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_LastNamedOrOwn(system, creature, words, count);
    // Without a controller there is no take-over to end, so the row does nothing.
    if (target && target->typeBlock.controller)
        Release(target);
    return 1;
}

int32_t AIAct_DeactivateTakeOverObj(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    for (int32_t i = 0; i < PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (InUseAlive(c) && TakeOverObject(c)) {
            Character_Deactivate(&c);
            // Stops after the first match, so one run deactivates at most one object: the one with
            // the lowest pool index.
            break;
        }
    }
    return 1;
}

int32_t AIAct_TakeOverNearest(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    CharacterInstance* x = AIGame_CreatureCharacter(creature);
    if (!x)
        return 1;
    CharacterInstance* choice = nullptr;
    float best = kFar;
    for (int32_t i = 0; i < PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (&c == x || !InUseAlive(c) || !TakeOverObject(c) || !FreeFor(c, x))
            continue;
        const float d = DistanceSq(x->centre, c.centre);
        // Both limits are squared distances: 50 is a reach of about 7.07 units, and the arrival
        // test of 0.2 below is about 0.45. The strict comparison with best keeps the earlier pool
        // entry when two are equally near.
        if (d < 50.0f && d < best) {
            best = d;
            choice = &c;
        }
    }
    if (!choice)
        return 1;
    if (best > 0.2f) {
        // Returning 0 keeps the row going while the creature walks. The search is repeated on each
        // call, so the choice can change on the way if another object becomes nearer or this one
        // stops being free.
        AIGame_MoveTo(creature, choice->position, 1, 0.0f, 0.0f);
        return 0;
    }
    if (Alive(choice))
        TakeOver_Begin(x, choice, 1, 0);
    return 0;
}

int32_t AIAct_RegisterTakeOverObject(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_LastNamedOrOwn(system, creature, words, count);
    if (target)
        KeptTakeOvers_Add(target);
    return 1;
}

int32_t AIAct_SetTakeOverTarget(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* x = AIGame_CreatureCharacter(creature);
    const char* typeName = nullptr;
    CharacterInstance* candidate = nullptr;
    // With no "maxrange=" word the search is practically unlimited.
    float limit = kFar;
    bool check = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* t = After(w, "type="))
            typeName = t;
        else if (const char* o = After(w, "opponent="))
            candidate = GameHook_Call(system, o);
        else if (const char* r = After(w, "maxrange=")) {
            const float v = AIScript_WordValue(instance, r);
            // Squared to match DistanceSq: "maxrange=5" gives 25, and the strict test below then
            // excludes an object exactly 5 units away.
            limit = v * v;
        } else if (Whole(w, "ifCanTakeover"))
            check = true;
    }
    if ((!typeName && !candidate) || !x)
        return 1;
    // An unknown or absent type name leaves -1, a value that is no index into the character list.
    int32_t type = -1;
    for (int32_t i = 0; typeName && gCharList && i < gCharListCount; ++i)
        if (RyStrICmp(gCharList[i].name, typeName) == 0) {
            type = i;
            break;
        }
    float best = limit;
    // The nearest free character of the type replaces one named by "opponent=", which stays only
    // as the fallback when the search finds nothing. The range limit applies to this search, not
    // to the named character.
    for (int32_t i = 0; i < PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // Never itself: a character of the type would otherwise pair with itself at distance 0.
        if (&c == x || !InUseAlive(c) || c.typeId != type || !FreeFor(c, x))
            continue;
        const float d = DistanceSq(x->centre, c.centre);
        if (d < best) {
            best = d;
            candidate = &c;
        }
    }
    if (!candidate) {
        // Finding no candidate drops x's current target, whereas a candidate refused by
        // "ifCanTakeover" below leaves the current pairing untouched.
        x->takeOverTarget = nullptr;
        return 1;
    }
    if (check && (candidate->typeBlock.controller || !CanBeTakenOver(candidate) || (TypeFlags(x) & kTypeMayNotTakeOver)))
        return 1;
    // The old partner is unlinked only if it still points back at x, so a pairing it has since
    // made with someone else survives. If the old partner is also the new candidate, its link is
    // cleared here and set again below.
    if (x->takeOverTarget && x->takeOverTarget->takeOverTarget == x)
        x->takeOverTarget->takeOverTarget = nullptr;
    x->takeOverTarget = candidate;
    candidate->takeOverTarget = x;
    return 1;
}

int32_t AIAct_CanTakeOver(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    int32_t allow = 1;
    bool release = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // The match includes the key, so five characters are skipped to get past "name=":
        // "name=Bob" looks up "Bob". A match of five characters or fewer has no name after it and
        // looks up an empty string, avoiding a read past its end.
        if (const char* n = RyStrIStr(w, "name"))
            target = GameHook_Call(system, std::strlen(n) > 5 ? n + 5 : "");
        else if (Whole(w, "TRUE"))
            allow = 1;
        else if (Whole(w, "FALSE"))
            allow = 0;
        else if (Whole(w, "Disable"))
            release = true;
    }
    if (!target)
        return 1;
    // Comes before the flag change and does not depend on it: "Disable" ends a running take-over,
    // while TRUE or FALSE alone decides whether new ones are allowed. With neither word the
    // character becomes allowed.
    if (release && target->typeBlock.controller)
        Release(target);
    if (allow)
        target->typeBlock.flags3804 &= ~kCharUntaggable;
    else
        target->typeBlock.flags3804 |= kCharUntaggable;
    return 1;
}

int32_t AIAct_ClearTakeOverTarget(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count;
    CharacterInstance* x = AIGame_CreatureCharacter(creature);
    if (!first || !x || !x->takeOverTarget)
        return 1;
    // The partner is reached through x's own link, so its side has to be cleared before x's.
    x->takeOverTarget->takeOverTarget = nullptr;
    x->takeOverTarget = nullptr;
    return 1;
}

// ---- tagging -----------------------------------------------------------------------

int32_t AIAct_SetTaggable(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_LastNamedOrOwn(system, creature, words, count);
    CharacterInstance* tagTo = nullptr;
    bool untaggable = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* t = After(words[i], "tag_to="))
            tagTo = GameHook_Call(system, t);
        else if (Whole(words[i], "FALSE"))
            untaggable = true;
    }
    if (!target)
        return 1;
    if (!untaggable) {
        target->typeBlock.flags3804 &= ~kCharUntaggable;
        return 1;
    }
    // Stays true when the character is not player controlled or is let go by a release; only a
    // failed tag makes it false.
    bool moved = true;
    if (target->stateFlags & kCharPlayerControlled) {
        // Control moves off the character before it becomes untaggable.
        if (!target->typeBlock.controller)
            moved = TakeOver_TagTo(target, tagTo, 0) != 0;
        else
            Release(target);
        Players_UpdateMainCharacters();
    }
    // If the tag did not happen, the player is still on this character, and marking it untaggable
    // would go against the order kept above, so the flag is left alone.
    if (moved)
        target->typeBlock.flags3804 |= kCharUntaggable;
    return 1;
}

int32_t AIAct_TagCharacter(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    // The creature's own character is the source unless a word replaces it. When several words
    // name a source or a destination, the last one read counts.
    CharacterInstance* source = AIGame_CreatureCharacter(creature);
    CharacterInstance* destination = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* v = After(w, "characterVariant="))
            source = Player_FindByVariant(system, v);
        else if (const char* n = After(w, "character="))
            source = GameHook_Call(system, n);
        else if (const char* tv = After(w, "tag_to_variant="))
            destination = Player_FindByVariant(system, tv);
        else if (const char* t = After(w, "tag_to="))
            destination = GameHook_Call(system, t);
    }
    TakeOver_TagTo(source, destination, 0);
    // Refreshed after the tag, since control may now lie with a different character.
    Players_UpdateMainCharacters();
    return 1;
}
