// Script rows that share out the locators of a set among characters: giving
// a character one entry (by index, the first, walking the set, at random, the
// nearest or the furthest), marking an entry held, reserved or free, and
// taking a character's current locator away. All act on their first call only.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameMotion.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameRandom.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Each row turns its words into a target character, a locator or set and a way of choosing. Two
// records are involved: the locator in the character's AI script, and the mark on the set's entry,
// which holds an owner's index, the free value or the reserved value. They change separately:
// taking an entry writes both, releasing clears only the script's locator, and assigning writes
// only the mark. Walking ties them together, since it finds its place by the script's locator and
// frees that entry's mark before moving on. The rows return 1 on every path, so none of them holds
// the script up.
constexpr uint16_t kLocatorReservedByScript = 0x0080;

using aigame::Whole;

// The text after the key and one separator; null when the word lacks the key.
const char* AfterKey(const char* word, const char* key)
{
    // The key is looked for anywhere in the word, not just at its start, so the order in which a
    // caller tries its keys matters.
    const char* at = word ? RyStrIStr(word, key) : nullptr;
    if (!at)
        return nullptr;
    at += std::strlen(key);
    // One character after the key is skipped, whatever it is: "locator=door" gives "door", while a
    // bare "locator" gives an empty text rather than null.
    return *at ? at + 1 : at;
}

constexpr uint32_t kWalkBackwards = 1u; // movement flags bit 0

// The target must not be null. One without a script still gets the entry marked with its index,
// but has nowhere to keep the locator. Only this entry's mark changes here; WalkSet frees the old
// one itself.
void TakeEntry(AIConvexLocatorSet::Member& m, CharacterInstance* target)
{
    if (AIScriptInstance* own = AIGame_CharacterScript(target))
        own->locator = m.locator;
    m.mark = target->index;
}

struct WalkWords {
    bool looping = false;
    // Tested only when the walk runs off the upper end; at the lower end it loops or turns as
    // usual.
    bool finishAtEnd = false;
    bool respectOwners = false;
};

// Steps along the set from the target's current entry, bouncing at the ends
// unless it loops; coming back to the start the second time takes the start.
void WalkSet(AIConvexLocatorSet* set, CharacterInstance* target, const WalkWords& w)
{
    const int32_t n = int32_t(set->members.size());
    // A bounce lands on n - 2 or on 1, and both are outside a set of one entry.
    if (n < 2)
        return;
    if (w.respectOwners)
        AILocatorSet_ReleaseStale(nullptr, set);
    AIScriptInstance* own = AIGame_CharacterScript(target);
    int32_t step = (target->flags4536 & kWalkBackwards) ? -1 : 1;
    int32_t start = -1;
    for (int32_t i = 0; own && i < n && start < 0; ++i)
        if (set->members[size_t(i)].locator == own->locator)
            start = i;
    // The current entry is given up before the search, so from here on the target must take an
    // entry or have its locator cleared.
    if (start >= 0)
        set->members[size_t(start)].mark = kAILocatorFree;
    else
        start = int32_t(Game_Random() / (0xFFFFu / uint32_t(n) + 1u));
    bool backAtStart = false;
    int32_t i = start;
    // Every entry is passed at most twice each way before the start comes round again.
    for (int32_t guard = 0; guard < 4 * n + 4; ++guard) {
        i += step;
        if (i >= n) {
            if (w.finishAtEnd) {
                // The mark was freed above, so clearing the locator leaves the target without an
                // entry of this set.
                if (own)
                    own->locator = nullptr;
                return;
            }
            if (w.looping) {
                i = 0;
            } else {
                // The end entry is not visited twice: with n = 3, stepping up from 2 gives 3,
                // which becomes 1 with the direction reversed.
                i = n - 2, step = -1;
                target->flags4536 |= kWalkBackwards;
            }
        } else if (i < 0) {
            if (w.looping) {
                i = n - 1;
            } else {
                i = 1, step = 1;
                target->flags4536 &= ~kWalkBackwards;
            }
        }
        AIConvexLocatorSet::Member& m = set->members[size_t(i)];
        // The start is taken without a look at its mark. With n = 3, start 1 and both others held,
        // a bouncing walk sees 2, passes 1 once, sees 0 and takes 1 on the second return. A
        // looping walk has seen every other entry by the first return.
        if (i == start) {
            if (w.looping || backAtStart) {
                TakeEntry(m, target);
                return;
            }
            backAtStart = true;
            continue;
        }
        // Respecting owners, only free entries, as the picks take them:
        // two walkers never share an entry.
        if (!w.respectOwners || m.mark == kAILocatorFree) {
            TakeEntry(m, target);
            return;
        }
    }
}

} // namespace

// All words are read before anything is done, so their order matters only where two of them set
// the same value. If several ways of choosing are given, the first of index, first, next, random
// and furthest wins, and nearest is the default. The range and off-screen radius reach only the
// random, furthest and nearest picks.
int32_t AIAct_GetLocatorFromSet(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    AIConvexLocatorSet* set = instance ? static_cast<AIConvexLocatorSet*>(instance->locatorSet) : nullptr;
    float range = 0.0f, offScreen = 0.0f;
    int32_t index = -1, respect = -1;
    bool fromPlayers = false, fromOpponent = false, eitherPlayer = false;
    bool random = false, next = false, previous = false, firstEntry = false, furthest = false;
    WalkWords walk;
    for (int32_t k = 0; words && k < count; ++k) {
        const char* w = words[k];
        if (!w)
            continue;
        // The key search gets a list of one word, so a match belongs to this word and not to a
        // later one.
        char** one = &words[k];
        const char* v = nullptr;
        if ((v = AIGame_FindKeyValue(one, 1, "character="))) {
            target = GameHook_Call(system, v);
        } else if ((v = AIGame_FindKeyValue(one, 1, "max_range="))) {
            range = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_FindKeyValue(one, 1, "max_player_range="))) {
            range = AIScript_WordValue(instance, v), fromPlayers = true;
        } else if ((v = AIGame_FindKeyValue(one, 1, "max_opponent_range="))) {
            range = AIScript_WordValue(instance, v), fromOpponent = true;
        } else if ((v = AIGame_FindKeyValue(one, 1, "off_screen_radius="))) {
            offScreen = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_FindKeyValue(one, 1, "name="))) {
            set = AIGame_FindLocatorSet(system, v);
        } else if ((v = AIGame_FindKeyValue(one, 1, "index="))) {
            index = AIGame_ToInt(AIScript_WordValue(instance, v));
        } else if (Whole(w, "random")) {
            random = true;
        } else if (Whole(w, "next")) {
            next = true;
        } else if (Whole(w, "previous")) {
            previous = true;
        } else if (Whole(w, "first")) {
            firstEntry = true;
        } else if (Whole(w, "looping")) {
            walk.looping = true;
        } else if (Whole(w, "finish_at_end")) {
            walk.finishAtEnd = true;
        } else if (Whole(w, "ignore_assigned=TRUE")) {
            respect = 1;
        } else if (Whole(w, "ignore_assigned=FALSE")) {
            respect = 0;
        } else if (Whole(w, "furthest_from_opponent")) {
            furthest = fromOpponent = true;
        } else if (Whole(w, "furthest_from_either_player")) {
            furthest = fromPlayers = eitherPlayer = true;
        } else if (Whole(w, "nearest_either_player")) {
            fromPlayers = eitherPlayer = true;
        }
    }
    // Without an ignore_assigned word, owners are respected except when walking with "next".
    walk.respectOwners = respect < 0 ? !next : respect != 0;
    if (!target)
        return 1;
    // The direction is written afresh on each run, so a walk starts forwards unless "previous" is
    // given, whatever an earlier bounce left in the flag.
    if (previous)
        target->flags4536 |= kWalkBackwards;
    else
        target->flags4536 &= ~kWalkBackwards;
    if (!set)
        return 1;

    // Distances are measured from the target itself unless a word names another origin. Players
    // come before the opponent, and if the chosen one does not exist the target's own position
    // stays.
    const float* a = target->position;
    if (fromPlayers && PlayerSlots[0])
        a = PlayerSlots[0]->position;
    else if (fromOpponent)
        if (CharacterInstance* o = AIGame_OpponentCharacter(&target->ai.creature))
            a = o->position;
    // The second origin stays null unless an either-player word was given and the second slot is
    // filled.
    const float* b = eitherPlayer && PlayerSlots[1] ? PlayerSlots[1]->position : nullptr;

    const int32_t n = int32_t(set->members.size());
    // The picks act for the target's creature, which a "character=" word may have made a different
    // one from the caller.
    AICreature* who = &target->ai.creature;
    if (index >= 0) {
        // An index past the end does nothing: index=5 in a set of 3 takes no entry and does not
        // fall back to another way of choosing. A negative index counts as not given.
        if (index < n)
            TakeEntry(set->members[size_t(index)], target);
    } else if (firstEntry) {
        if (n > 0)
            TakeEntry(set->members[0], target);
    } else if (next) {
        WalkSet(set, target, walk);
    } else if (random) {
        AILocatorSet_PickRandom(system, set, who, range, a, offScreen, walk.respectOwners);
    } else if (furthest) {
        AILocatorSet_PickFurthest(system, set, who, range, a, b, offScreen, walk.respectOwners);
    } else {
        AILocatorSet_PickNearest(system, set, who, range, a, b, offScreen, walk.respectOwners);
    }
    return 1;
}

// Only the script's locator is cleared. The mark in the set stays as it is, so the entry is not
// freed by this row.
int32_t AIAct_ReleaseLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], "character="))
            target = GameHook_Call(system, AIGame_FindKeyValue(&words[i], 1, "character="));
    if (AIScriptInstance* own = AIGame_CharacterScript(target))
        own->locator = nullptr;
    return 1;
}

// Words take effect in order, and a later one overwrites the mark value of an earlier one:
// "character=x reserve" writes the reserved value, "reserve character=x" writes x's index. No
// script's locator is changed, only the entry's mark.
int32_t AIAct_AssignLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* holder = AIGame_CreatureCharacter(creature);
    uint16_t value = holder && holder->self ? holder->self->index : kAILocatorFree;
    AIConvexLocator* locator = nullptr;
    AIConvexLocatorSet* set = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        // This must come before the general locator key, which would look up a locator called
        // "mylocator". It reads the holder as known so far, so a "character=" word counts only if
        // it stands earlier.
        if (Whole(w, "locator=mylocator")) {
            AIScriptInstance* own = AIGame_CharacterScript(holder);
            locator = own ? own->locator : nullptr;
        } else if ((v = AfterKey(w, "locator"))) {
            locator = AIGame_FindLocator(system, v);
        } else if ((v = AfterKey(w, "character"))) {
            // An unknown name leaves the holder and the value as they were.
            if (CharacterInstance* named = GameHook_Call(system, v))
                holder = named, value = named->index;
        } else if ((v = AfterKey(w, "set"))) {
            set = AIGame_FindLocatorSet(system, v);
        } else if (Whole(w, "reserve")) {
            value = kLocatorReservedByScript;
        } else if (Whole(w, "unreserve")) {
            value = kAILocatorFree;
        }
    }
    // Both a set and a locator are needed, and a locator that is not in the set changes nothing.
    if (!set || !locator)
        return 1;
    for (AIConvexLocatorSet::Member& m : set->members)
        if (m.locator == locator) {
            m.mark = value;
            break;
        }
    return 1;
}
