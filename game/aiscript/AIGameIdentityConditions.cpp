// Conditions on who a character is: its name, type, variant, side and house.

#include "game/aiscript/AIGameConditions.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/aiscript/AIGameServices.h"
#include "game/hub/HubState.h"
#include "game/chartypes/CharCollection.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Accepts null and passes it on as null, so callers can chain it onto a character lookup and test
// only the result.
const CharacterParams* Params(const CharacterInstance* c) { return c ? CharList_Params(c->typeId) : nullptr; }

// A goody has no mark of its own: it is a character with neither the baddie nor the neutral bit.
// The pointer is not checked here, so callers must have ruled out null.
bool IsGoody(const CharacterInstance* c) { return !(c->sideFlags & (kCharSideBaddie | kCharSideNeutral)); }

// The house names are the game's; matched by substring, first to fourth: bits 1, 8, 2, 4.
uint8_t HouseBit(const char* word)
{
    static const struct {
        const char* name;
        uint8_t bit;
    } kHouses[] = {{"Gryffindor", 1}, {"Slytherin", 8}, {"Hufflepuff", 2}, {"Ravenclaw", 4}};
    // Table order decides when a word contains two of the names: one holding both "Gryffindor" and
    // "Slytherin" gives 1.
    for (const auto& h : kHouses)
        if (word && RyStrIStr(word, h.name))
            return h.bit;
    // Zero has no bits in common with any houseBits, so an unknown or null word makes HouseOf
    // answer false.
    return 0;
}

float HouseOf(const CharacterInstance* c, const char* word)
{
    const CharacterParams* p = Params(c);
    return AIGame_Truth(p && (p->houseBits & HouseBit(word)));
}

} // namespace

float AICond_IAm(RY_AICOND_ARGS)
{
    (void)system, (void)instance;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0.0f;
    // A setup value that is another character does not settle the answer: the type name is still
    // compared with the word below.
    if (setup && reinterpret_cast<const CharacterInstance*>(setup) == c)
        return 1.0f;
    const char* name = AIGame_TypeName(c);
    return AIGame_Truth(word && name && RyStrICmp(name, word) == 0);
}

float AICond_IAmA(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The setup value is read as a signed type id. A negative one names no type and is refused
    // before the comparison.
    return AIGame_Truth(c && intptr_t(setup) >= 0 && c->typeId == intptr_t(setup));
}

// Forms the whole body of a condition on the caller's own character. The expression is evaluated
// only when c is not null, so it may dereference c freely; without a character the answer is 0.
#define OWN(expr)                                                                                                      \
    (void)system, (void)instance, (void)word, (void)setup;                                                             \
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);                                                   \
    return c ? AIGame_Truth(expr) : 0.0f

float AICond_IAmAGoody(RY_AICOND_ARGS) { OWN(IsGoody(c)); }
// Bit 0x10000, which AICond_IAmAGoodyBaddy tests alone, is enough to make this one true as well.
float AICond_IAmABaddy(RY_AICOND_ARGS) { OWN(c->sideFlags & 0x10001u); }
float AICond_IAmANeutral(RY_AICOND_ARGS) { OWN(c->sideFlags & kCharSideNeutral); }
float AICond_IAmAGoodyBaddy(RY_AICOND_ARGS) { OWN(c->sideFlags & 0x10000u); }
float AICond_ImAGirl(RY_AICOND_ARGS) { OWN(c->exclusionWord & 0x80000u); }
// Variant 0 means none: it never matches.
float AICond_IAmVarient(RY_AICOND_ARGS) { OWN(setup != 0 && Params(c) && Params(c)->variant == setup); }

float AICond_CharacterTypeExists(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (word && RyStrICmp(word, "RandomMap") == 0)
        return AIGame_Truth(RandomMap_PickCharacterType() < 0);
    if (intptr_t(setup) < 0 || !gCharacterInstances)
        return 0.0f;
    // Records that are not in use are passed over even if their typeId matches, so only characters
    // now in the pool count.
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if ((gCharacterInstances[i].stateFlags & kCharInUse) && gCharacterInstances[i].typeId == intptr_t(setup))
            return 1.0f;
    return 0.0f;
}

// Turns the side word into the code AICond_Side switches on, so the two must change together. For
// example "baddie" becomes -1, stored as an unsigned value and cast back to -1 there. A null or
// unknown word gives 0.
uintptr_t AIGame_SetupSide(AISystem*, const char* word)
{
    if (word && (RyStrICmp(word, "baddy") == 0 || RyStrICmp(word, "baddie") == 0))
        return uintptr_t(intptr_t(-1));
    if (word && (RyStrICmp(word, "goody") == 0 || RyStrICmp(word, "goodie") == 0))
        return 1;
    if (word && (RyStrICmp(word, "goodybaddy") == 0 || RyStrICmp(word, "goodiebaddie") == 0))
        return 2;
    return 0;
}

float AICond_Side(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0.0f;
    switch (intptr_t(setup)) {
    case -1: return AIGame_Truth(c->sideFlags & kCharSideBaddie);
    case 1: return AIGame_Truth(IsGoody(c));
    case 2: return AIGame_Truth(c->sideFlags & 0x10000u);
    // Code 0 lands here, so a word that AIGame_SetupSide does not know asks whether the character
    // is neutral.
    default: return AIGame_Truth(c->sideFlags & kCharSideNeutral);
    }
}

float AICond_HasAbility(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)setup;
    const CharacterParams* p = Params(AIGame_CreatureCharacter(creature));
    if (!p || !word)
        return 0.0f;
    static const struct {
        const char* name;
        uint8_t bit;
    } kAbilities[] = {{"Hazard", kTypeAbilityHazard},
                      {"Security", kTypeAbilitySecurity},
                      {"HighJump", kTypeAbilityHighJump},
                      {"Glide", kTypeAbilityGlide}};
    // The whole word has to equal an ability name, unlike the house words, which match as
    // substrings. An unknown word ends in 0.
    for (const auto& a : kAbilities)
        if (RyStrICmp(word, a.name) == 0)
            return AIGame_Truth(p->namedAbilities & a.bit);
    return 0.0f;
}

// Compares two characters' houses. With a word, they are the character it names and that
// character's ai.target; with none, the caller's own character and its creature's opponent.
float AICond_CompareHouse(RY_AICOND_ARGS)
{
    (void)instance, (void)setup;
    const CharacterInstance* a = nullptr;
    const CharacterInstance* b = nullptr;
    if (word && word[0]) {
        a = GameHook_Call(system, word);
        b = a ? a->ai.target : nullptr;
    } else {
        a = AIGame_CreatureCharacter(creature);
        b = creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
    }
    const CharacterParams* pa = Params(a);
    const CharacterParams* pb = Params(b);
    // A missing character or missing type parameters counts as a match, so a script row that must
    // have two real characters needs its own test for that.
    if (!a || !b || !pa || !pb)
        return 1.0f;
    // One shared bit is enough: 1 against 9 gives 1 and is true, while 1 against 8 gives 0 and is
    // false. A type with no house bits matches nobody, not even its own kind.
    return AIGame_Truth(pa->houseBits & pb->houseBits);
}

float AICond_CharacterPurchased(RY_AICOND_ARGS)
{
    (void)instance, (void)setup;
    const CharacterInstance* c = AIGame_NamedNowOrOwn(system, creature, word);
    if (!c)
        return 0.0f;
    // Ids outside 1 to gCharListCount - 1, and ids that IdTable28_Find does not know, count as
    // purchased without asking CharType_IsAvailable.
    if (c->typeId < 1 || c->typeId >= gCharListCount || IdTable28_Find(c->typeId) == -1)
        return 1.0f;
    return AIGame_Truth(CharType_IsAvailable(c->typeId, -1, 0) != 0);
}

float AICond_Player1House(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)setup;
    // A missing player needs no test here: Params passes the null on and HouseOf answers 0.
    return HouseOf(AIGame_Player1(), word);
}
float AICond_Player2House(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)setup;
    return HouseOf(AIGame_Player2(), word);
}
float AICond_MyHouse(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)setup;
    return HouseOf(AIGame_CreatureCharacter(creature), word);
}
