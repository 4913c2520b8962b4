// Conditions on the take-over relation: a character that controls another
// through its take-over link, and the one taken over (in "BeenTakenOver").

#include "game/aiscript/AIGameConditions.h"
#include "game/actions/TakeOver.h"

#include "ry2api/rycore/rystring.h"

#include <initializer_list>

namespace {

// Answers script conditions about the take-over link, typeBlock.controller, as truth values,
// except for the range row, which gives a distance. A row picks its character from the setup, the
// word, the creature or the player slots, then tests the link together with action 58. The link
// alone does not tell the two sides apart: a linked character in action 58 counts as the one taken
// over, a linked one outside it as the one in control.
#define TO_ARGS (void)system, (void)instance, (void)word, (void)setup

constexpr int32_t kActBeenTakenOver = 58;

// Null gives false, so the player rows can pass a missing player straight in and read 0.
bool Controls(const CharacterInstance* c) { return c && c->typeBlock.controller && !AIGame_InAction(c, kActBeenTakenOver); }
bool TakenOverOne(const CharacterInstance* c) { return c && c->typeBlock.controller && AIGame_InAction(c, kActBeenTakenOver); }

// The setup's character; else "Opponent" (the current target) or
// "TakeoverTarget"; no word: the creature's own; any other word: none.
const CharacterInstance* Chosen(AICreature* creature, const char* word, uintptr_t setup)
{
    // The cast is unchecked: in the rows that come through here a non-zero setup has to be a
    // character pointer, unlike in AICond_TakeOverContext, where it is an action id.
    if (setup)
        return reinterpret_cast<const CharacterInstance*>(setup);
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!word || !word[0])
        return c;
    if (RyStrICmp(word, "Opponent") == 0)
        return c ? c->ai.target : nullptr;
    if (RyStrICmp(word, "TakeoverTarget") == 0)
        return c ? c->takeOverTarget : nullptr;
    // There is no fall-back to the creature, so a row given a misspelt word reads 0.
    return nullptr;
}

bool NameIs(const CharacterInstance* c, const char* word)
{
    // A type without a name, or a row without a word, matches nothing; case does not matter.
    const char* name = AIGame_TypeName(c);
    return name && word && RyStrICmp(name, word) == 0;
}

} // namespace

float AICond_TakeOverContext(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The setup is an action id here. It is compared with the table size before it is narrowed to
    // int32_t, and Controls comes first because it proves both c and its link non-null for the
    // last test, which looks at the linked character's action.
    return AIGame_Truth(Controls(c) && setup < kAIGameActionIds && AIGame_InAction(c->typeBlock.controller, int32_t(setup)));
}
float AICond_TakenOver(RY_AICOND_ARGS) { TO_ARGS; return AIGame_Truth(Controls(Chosen(creature, word, setup))); }
float AICond_HasCoupledObject(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = Chosen(creature, word, setup);
    return AIGame_Truth(Controls(c) && c->coupledObject);
}
float AICond_HasCoupledObjectTakenOver(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = Chosen(creature, word, setup);
    return AIGame_Truth(c && c->coupledObject && c->coupledObject->typeBlock.controller &&
                        !AIGame_InAction(c, kActBeenTakenOver));
}
float AICond_PlayerTakenOver(RY_AICOND_ARGS) { TO_ARGS; (void)creature; return AIGame_Truth(Controls(AIGame_Player1())); }
float AICond_Player2TakenOver(RY_AICOND_ARGS) { TO_ARGS; (void)creature; return AIGame_Truth(Controls(AIGame_Player2())); }
float AICond_HelpWithCoupledTakeOver(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* p = AIGame_Player1();
    const CharacterInstance* coupled = p ? p->coupledObject : nullptr;
    // A coupled object with no link gives 1 for whichever creature asks. Once it has a link, only
    // the creature that is itself that object still gets 1. Without player one or a coupled object
    // the answer is 0.
    return AIGame_Truth(coupled && (!coupled->typeBlock.controller || coupled == AIGame_CreatureCharacter(creature)));
}
float AICond_EitherPlayerTakenOver(RY_AICOND_ARGS)
{
    TO_ARGS;
    (void)creature;
    const CharacterInstance* players[2] = {AIGame_Player1(), AIGame_Player2()};
    bool named = word && word[0];
    // A word has to pass the hook first; when that answers zero, the players are not looked at.
    if (named && !GameHook_Call(system, word))
        return 0.0f;
    // With a word, the player in control must also have that type name; without one, either player
    // in control is enough.
    for (const CharacterInstance* p : players)
        if (Controls(p) && (!named || NameIs(p, word)))
            return 1.0f;
    return 0.0f;
}
float AICond_BeenTakenOver(RY_AICOND_ARGS)
{
    TO_ARGS;
    // Only the setup can name another character here; the word is not read.
    return AIGame_Truth(TakenOverOne(AIGame_NamedOrOwn(creature, setup)));
}
float AICond_EmptyTakeOver(RY_AICOND_ARGS)
{
    TO_ARGS;
    (void)creature;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* c = &gCharacterInstances[i];
        // The word is required in effect: NameIs fails on a null one, so the row then ends at 0.
        if (!AIGame_InUseAlive(c) || !TakeOver_CanBeTakenOver(c) || !NameIs(c, word))
            continue;
        // A candidate counts as occupied only if it has a target, has a link, and the linked
        // character is in action 58. One candidate failing any of these is enough: with two of the
        // named type, one occupied and one unlinked, the row gives 1.
        if (!c->takeOverTarget || !c->typeBlock.controller || !AIGame_InAction(c->typeBlock.controller, kActBeenTakenOver))
            return 1.0f;
    }
    return 0.0f;
}
// The setup is not used: the creature's own target is tested.
float AICond_HasTakeOverTarget(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return AIGame_Truth(c && c->takeOverTarget);
}
float AICond_HasTakeOverObject(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    return AIGame_Truth(c && c->typeBlock.controller);
}
float AICond_TakeOverRange(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A missing target must not read as distance 0, which would look like standing on it.
    if (!c || !c->takeOverTarget)
        return kAIGameNoDistance;
    return AIGame_Distance(c->position, c->takeOverTarget->position);
}
float AICond_TakeOverTargetInTriggerArea(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return AIGame_Truth(c && AIGame_HasAreaBit(c->takeOverTarget, AIGame_AreaBitOrCurrent(system, instance, setup)));
}
float AICond_CheckCoupled(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_NamedNowOrOwn(system, creature, word);
    return AIGame_Truth(c && c->coupledObject);
}
float AICond_TakenOverObj(RY_AICOND_ARGS)
{
    TO_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // Follows the link twice, so both steps are checked before the name of the character at the
    // far end is compared.
    if (!c || !c->typeBlock.controller || !c->typeBlock.controller->typeBlock.controller || !word || RyStrICmp(word, "anything") == 0)
        return 0.0f;
    return AIGame_Truth(NameIs(c->typeBlock.controller->typeBlock.controller, word));
}
float AICond_PlayerTakenOverObj(RY_AICOND_ARGS)
{
    TO_ARGS;
    (void)creature;
    // Player two is the fall-back whether or not anyone steers it, so p may still be null below.
    const CharacterInstance* p = AIGame_PlayerControlled(AIGame_Player1()) ? AIGame_Player1() : AIGame_Player2();
    return AIGame_Truth(p && p->typeBlock.controller && NameIs(p, word));
}
float AICond_EitherPlayerTakenOverObj(RY_AICOND_ARGS)
{
    TO_ARGS;
    (void)creature;
    // Each player has to be steered here, player two included, and it is the player's own type
    // name that is compared with the word.
    for (const CharacterInstance* p : {AIGame_Player1(), AIGame_Player2()})
        if (AIGame_PlayerControlled(p) && p->typeBlock.controller && NameIs(p, word))
            return 1.0f;
    return 0.0f;
}
