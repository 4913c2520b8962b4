// Conditions on the player characters: the two player globals, the eight
// player slots and the party-wide game words.

#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameServices.h"
#include "game/characters/StickWaggle.h"
#include "game/actions/RideSeats.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Each condition answers with a float: a truth value, a count, an index, a coordinate or a
// distance. The setup argument arrives as an integer and is read as a character pointer, a variant
// or an action number, depending on the condition, while word is the raw text. Players are reached
// through the two player globals or through the slots, and the two routes need not agree on who is
// first. Party-wide values come from gAIGameWorld, which is only read here. The macro may also
// stand in conditions that do use some of the arguments, since a cast to void has no effect.
#define UNUSED_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

// Null for a missing character, and the callers also handle a null record for an existing one.
const CharacterParams* Params(const CharacterInstance* c) { return c ? CharList_Params(c->typeId) : nullptr; }

bool IsVariant(const CharacterInstance* c, uintptr_t variant)
{
    const CharacterParams* p = Params(c);
    // A variant of 0 matches nobody, not even a character whose own variant is 0.
    return variant != 0 && p && p->variant == variant;
}

bool HasTypeFlag(const CharacterInstance* c, uint32_t mask)
{
    const CharListEntry* e = c ? CharList_Entry(c->typeId) : nullptr;
    // One shared bit is enough, and the whole mask need not be present.
    return e && (e->kindFlags & mask);
}

// The nearest in-use, alive player-slot character to a point; squared
// distances of 1.0e9 or more count as none.
float NearestParty(const float* point, bool horizontal)
{
    float best = kAIGameNoDistance;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* p = AIGame_Slot(i);
        if (!AIGame_InUseAlive(p))
            continue;
        // An offset of 3, 12 and 4 counts as 13 in full and as 5 when only the ground plane
        // matters.
        float dx = p->position[0] - point[0], dy = horizontal ? 0.0f : p->position[1] - point[1];
        float dz = p->position[2] - point[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best)
            best = d2;
    }
    // The root is taken only of a real result. Without a player the limit itself is returned, so a
    // test for being near fails.
    return best < kAIGameNoDistance ? std::sqrt(best) : kAIGameNoDistance;
}

bool InDeepWater(const CharacterInstance* p)
{
    // A missing parameter record does not rule swimming out. Only a record that carries the
    // no-swim ability does. Characters with player index -1 never qualify.
    const CharacterParams* params = Params(p);
    // The deep-water surface record is the water layer's (surface 1) with the character under it.
    return p && p->playerIndex != -1 && !(params && (params->namedAbilities & kTypeAbilityNoSwim)) &&
           AIGame_InAction(p, gAIGameWorld.swimAction) && p->surface == 1 && p->submerged;
}

} // namespace

float AICond_PlayerOnGround(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_Player1() && AIGame_Player1()->onGround); }
// Without a player the three coordinates read 0, which a script cannot tell from a player standing
// at 0.
float AICond_PlayerXPos(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Player1() ? AIGame_Player1()->centre[0] : 0.0f; }
float AICond_PlayerYPos(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Player1() ? AIGame_Player1()->centre[1] : 0.0f; }
float AICond_PlayerZPos(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Player1() ? AIGame_Player1()->centre[2] : 0.0f; }
float AICond_NearestPartyRangeToOrigin(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // No creature gives the same large value as no player in range.
    if (!creature)
        return kAIGameNoDistance;
    // Prefers the position held by the creature's ai record, whereas AICond_NearestPartyRange
    // measures from the character itself.
    return NearestParty(creature->ai ? creature->ai->position : creature->position, false);
}
float AICond_PartyUnderCover(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(gAIGameWorld.partyUnderCover != 0); }
float AICond_NumBaddiesThatCanSeePlayers(RY_AICOND_ARGS) { UNUSED_ARGS; return float(gAIGameWorld.baddiesSeeingPlayers); }
float AICond_PlayerCelebrating(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* p = AIGame_Player1();
    // A negative action number means there is none to compare with, so it must not match an
    // animation id.
    return AIGame_Truth(p && gAIGameWorld.celebrateAction >= 0 && p->animation.current == gAIGameWorld.celebrateAction);
}
float AICond_PlayerDeflectingPart(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(AIGame_Player1() && AIGame_Player1()->typeBlock.shield > 0.0f);
}
float AICond_IAmAPartyCharacter(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // Index -1 marks a character that holds no player place.
    return AIGame_Truth(c && c->playerIndex != -1);
}
float AICond_EitherPlayerIs(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = reinterpret_cast<const CharacterInstance*>(setup);
    // Compares pointers, so it asks for the very same character and not one of the same type.
    // Testing c first keeps a missing character from matching a missing player, as both are null.
    return AIGame_Truth(system && c && (c == AIGame_Player1() || c == AIGame_Player2()));
}
float AICond_Player1Is(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(system && setup && reinterpret_cast<const CharacterInstance*>(setup) == AIGame_Player1());
}
float AICond_Player2Is(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(system && setup && reinterpret_cast<const CharacterInstance*>(setup) == AIGame_Player2());
}
float AICond_Player1Variant(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && IsVariant(AIGame_Player1(), setup)); }
float AICond_Player2Variant(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && IsVariant(AIGame_Player2(), setup)); }
float AICond_PlayerModelIs(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const char* name = AIGame_TypeName(AIGame_Player1());
    // Compares type names without regard to case, so any character of that type matches.
    return AIGame_Truth(system && name && word && RyStrICmp(name, word) == 0);
}
// Here setup holds an action number, not a pointer.
float AICond_Player1InContext(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_InAction(AIGame_Player1(), int32_t(setup))); }
float AICond_Player2InContext(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_InAction(AIGame_Player2(), int32_t(setup))); }
float AICond_EitherPlayerInContext(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(AIGame_InAction(AIGame_Player1(), int32_t(setup)) ||
                        AIGame_InAction(AIGame_Player2(), int32_t(setup)));
}
float AICond_AnyPartyMemberInContext(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // Covers all the slots and skips characters that are not alive, a test the two player versions
    // above do not make themselves.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (AIGame_IsAlive(AIGame_Slot(i)) && AIGame_InAction(AIGame_Slot(i), int32_t(setup)))
            return 1.0f;
    return 0.0f;
}
float AICond_Player2Active(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_Player2() != nullptr); }
float AICond_Have2Players(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_Player1() && AIGame_Player2()); }
float AICond_NumBaddies(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    int32_t n = 0;
    // Walks the whole character pool at each call, counting entries that are in use, alive and
    // flagged as baddies. A pool that does not exist gives 0.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (AIGame_InUseAlive(&gCharacterInstances[i]) && (gCharacterInstances[i].sideFlags & kCharSideBaddie))
            ++n;
    return float(n);
}
float AICond_DropBackInTimer(RY_AICOND_ARGS) { UNUSED_ARGS; return gAIGameWorld.dropBackInTimer; }
float AICond_HelpWithCarry(RY_AICOND_ARGS) { UNUSED_ARGS; return 0.0f; }
float AICond_PartyContainsMekkins(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* p = AIGame_Slot(i);
        // Bit 0 of the exclusion word takes a character out of the search even when its type has
        // the flag.
        if (AIGame_InUseAlive(p) && !(p->exclusionWord & 1u) && HasTypeFlag(p, 0x10u))
            return 1.0f;
    }
    return 0.0f;
}
float AICond_UnderPlayerControl(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(AIGame_PlayerControlled(reinterpret_cast<const CharacterInstance*>(setup)));
}
float AICond_PlayerIdIs(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // A missing character gives -1, the same answer as a character that holds no player place.
    return setup ? float(reinterpret_cast<const CharacterInstance*>(setup)->playerIndex) : -1.0f;
}
// The name has already been turned into setup, so a nonzero value is the whole answer.
float AICond_CharacterExists(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(setup != 0); }
float AICond_ChooserIndex(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // A missing character gives 0, which reads the same as chooser index 0.
    return setup ? float(reinterpret_cast<const CharacterInstance*>(setup)->chooserIndex) : 0.0f;
}
float AICond_IAmPlayer2(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !AIGame_Player1())
        return 0.0f;
    // Player 1 may sit in slot 0 or slot 1, and player 2 is whoever holds the other of the two. If
    // player 1 is in neither, the answer is no. The player 2 global is not consulted.
    if (AIGame_Slot(0) == AIGame_Player1())
        return AIGame_Truth(AIGame_Slot(1) == c);
    return AIGame_Truth(AIGame_Slot(1) == AIGame_Player1() && AIGame_Slot(0) == c);
}
float AICond_NearestPartyRange(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return c && system ? NearestParty(c->position, false) : kAIGameNoDistance;
}
float AICond_NearestPartyXZRange(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // Passing true drops the height, so a player directly above or below counts as being at range
    // 0.
    return c && system ? NearestParty(c->position, true) : kAIGameNoDistance;
}
float AICond_AnyPartyOnRideObject(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (AIGame_Slot(i) && Character_FindRideRecord(AIGame_Slot(i)))
            return 1.0f;
    return 0.0f;
}
float AICond_OnRideObject(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return AIGame_Truth(c && Character_FindRideRecord(c));
}
float AICond_GoopVehicle(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth((AIGame_Player1() && (AIGame_Player1()->vehicleFlags & kCharVehicleArmoured)) ||
                        (AIGame_Player2() && (AIGame_Player2()->vehicleFlags & kCharVehicleArmoured)));
}
float AICond_PlayerInRatform(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* p = AIGame_Player1();
    // Needs an alter ego of kind 16 with a form set. The cast to 16 bits lets a form id of -1 also
    // compare equal to 0xFFFF, the value for no form.
    if (!p || !p->alterEgo || p->alterEgo->kind != 16 || uint16_t(p->alterEgo->formId) == 0xFFFF)
        return 0.0f;
    // Without a word any such form will do. With one, the word must also resolve to a character
    // and equal the player's type name.
    if (!word || !word[0])
        return 1.0f;
    const char* name = AIGame_TypeName(p);
    return AIGame_Truth(GameHook_Call(system, word) && name && RyStrICmp(name, word) == 0);
}
float AICond_ExtraPartyMember(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0.0f;
    // Without "maxParty=" this stays 0, so only the character in slot 0 gets a yes.
    int32_t n = 0;
    // The key search takes a list of words, so the single word is wrapped in one. The count passed
    // is 0 when the word is null.
    char* words[1] = {const_cast<char*>(word)};
    // A party of 3 with "maxParty=2" gives 1, and slots 0 and 1 are then checked, as the loop
    // includes n. A party below the maximum gives a negative number and a plain no.
    if (const char* max = AIGame_FindKeyValue(words, word ? 1 : 0, "maxParty="))
        n = gAIGameWorld.partyCount - AIGame_ToInt(AIScript_WordValue(instance, max));
    if (n < 0)
        return 0.0f;
    for (int32_t i = 0; i <= n && i < kMaxPlayers; ++i)
        if (AIGame_Slot(i) == c)
            return 1.0f;
    return 0.0f;
}
float AICond_Player1InDeepWater(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(InDeepWater(AIGame_Player1())); }
float AICond_Player2InDeepWater(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(InDeepWater(AIGame_Player2())); }
float AICond_Player1isInvisible(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && AIGame_Invisible(AIGame_Player1())); }
float AICond_Player2isInvisible(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && AIGame_Invisible(AIGame_Player2())); }
float AICond_Player1MadeInvisible(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // Tests bit 8 of the field. The cloaked conditions further down test bit 4 of the same field,
    // so the two can differ for one character.
    return AIGame_Truth(AIGame_Player1() && (AIGame_Player1()->madeInvisible & 8u));
}
float AICond_Player2MadeInvisible(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(AIGame_Player2() && (AIGame_Player2()->madeInvisible & 8u));
}
float AICond_AllPartyInvisible(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // Remembers whether an active character was seen at all, so that an empty party does not count
    // as invisible.
    bool any = false;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* p = AIGame_Slot(i);
        if (!p || !(p->stateFlags & kCharActive))
            continue;
        // One visible active member settles the answer at once, while inactive ones are passed
        // over.
        if (!AIGame_Invisible(p))
            return 0.0f;
        any = true;
    }
    return AIGame_Truth(any);
}
float AICond_EitherPlayerInAlterEgo(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    return AIGame_Truth(system && word &&
                        (AIGame_AlterEgoMatches(AIGame_Player1(), word) || AIGame_AlterEgoMatches(AIGame_Player2(), word)));
}
float AICond_Player1InAlterEgo(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && AIGame_AlterEgoMatches(AIGame_Player1(), word)); }
float AICond_Player2InAlterEgo(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(system && AIGame_AlterEgoMatches(AIGame_Player2(), word)); }
float AICond_StickWaggleCount(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    CharacterInstance* p = AIGame_Slot(0);
    if (!p)
        return 0.0f;
    // The update runs before the count is read, so asking this condition also changes the
    // character's waggle state. That is why p is not const.
    Character_UpdateStickWaggle(p);
    return float(p->stickWaggleCount);
}
float AICond_Player1Cloaked(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_Slot(0) && (AIGame_Slot(0)->madeInvisible & 4u)); }
float AICond_Player2Cloaked(RY_AICOND_ARGS) { UNUSED_ARGS; return AIGame_Truth(AIGame_Slot(1) && (AIGame_Slot(1)->madeInvisible & 4u)); }
float AICond_NearestPlayerCloaked(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !system)
        return 0.0f;
    const CharacterInstance* nearest = nullptr;
    float best = kAIGameNoDistance;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* p = AIGame_Slot(i);
        // All three bits of 0x203 must be set, and characters with exclusion bit 0 are passed
        // over.
        if (!p || (p->stateFlags & 0x203u) != 0x203u || (p->exclusionWord & 1u))
            continue;
        float d = AIGame_Distance(p->centre, c->centre);
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    // Only the nearest candidate decides. A cloaked player farther away does not make this true.
    return AIGame_Truth(nearest && (nearest->madeInvisible & 4u));
}
float AICond_PlayerMovingTowards(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The velocity is taken from slot 0 and the position from the player 1 global, so both must
    // exist.
    const CharacterInstance* s0 = AIGame_Slot(0);
    const CharacterInstance* p = AIGame_Player1();
    if (!c || !s0 || !p || !system)
        return 0.0f;
    float vx = s0->velocity[0], vz = s0->velocity[2];
    float speed = std::sqrt(vx * vx + vz * vz);
    float dx = c->position[0] - p->position[0], dz = c->position[2] - p->position[2];
    float length = std::sqrt(dx * dx + dz * dz);
    // Below a speed of 0.1 the direction means little, and at zero length there is none. Leaving
    // here also keeps the division below away from zero.
    if (speed < 0.1f || length <= 0.0f)
        return 0.0f;
    // This is the cosine of the angle between movement and direction, and 0.707 corresponds to
    // about 45 degrees either side. Moving along x towards a character one unit off in both x and
    // z gives 0.7071 and just passes. Height is ignored throughout.
    return AIGame_Truth((vx * dx + vz * dz) / (speed * length) >= 0.707f);
}
float AICond_BeingJumpedOnByEitherPlayer(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0.0f;
    // Slot 1 is considered only when slot 0 does not touch the character, so if both touch, slot 0
    // alone decides.
    const CharacterInstance* p = AIGame_Touches(c, AIGame_Slot(0)) ? AIGame_Slot(0)
                                 : AIGame_Touches(c, AIGame_Slot(1)) ? AIGame_Slot(1)
                                                                      : nullptr;
    if (!p)
        return 0.0f;
    // The stored contact points must agree within 0.1 on x and z. Their heights are not compared.
    return AIGame_Truth(std::fabs(p->storedContact.point[0] - c->storedContact.point[0]) < 0.1f &&
                        std::fabs(p->storedContact.point[2] - c->storedContact.point[2]) < 0.1f);
}
float AICond_HelpWithTriggers(RY_AICOND_ARGS)
{
    UNUSED_ARGS;
    // The level's co-operation help record is not kept here yet: no help is asked for.
    return 0.0f;
}
