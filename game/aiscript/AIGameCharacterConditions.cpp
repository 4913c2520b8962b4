// Conditions on one character's state: the creature's own, or the one a
// character-by-name setup found.

#include "game/aiscript/AIGameConditions.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterContacts.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/items/ItemSlots.h"
#include "game/characters/CharacterPredicates.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// Answers script conditions about one character as floats: 1 or 0 for a yes or no, otherwise a
// count, id, time or distance. Setup functions turn a script word into an integer, which the
// conditions receive as setup and read as a pointer, an index or a mask, so each condition must be
// paired with a setup of the matching kind. Most conditions first find their character, from setup
// or from the creature's address, and return a fixed fallback if there is none. Camera and alert
// data come from the shared world state. Two bolt conditions also clear what they read, so the
// order in which they are asked matters.
AIGameWorldState gAIGameWorld;

// Works back from the address of the embedded creature to its instance, without a search. Gives
// null for a null creature, a missing pool or a creature that lives elsewhere, which is how the
// conditions learn that there is no character.
CharacterInstance* AIGame_CreatureCharacter(AICreature* creature)
{
    if (!creature || !gCharacterInstances)
        return nullptr;
    // Only a record embedded in an instance of the level is a character's:
    // found from its address, since every condition asks it.
    const int32_t count = gCharacterCount < kCharacterPoolSize ? gCharacterCount : kCharacterPoolSize;
    // Measured from the creature inside instance 0, not from the start of the array, so the
    // member's offset cancels out and valid creatures lie whole instances apart.
    const uintptr_t first = reinterpret_cast<uintptr_t>(&gCharacterInstances[0].ai.creature);
    const uintptr_t at = reinterpret_cast<uintptr_t>(creature);
    // The subtraction below is unsigned; an address before the first creature would wrap to a huge
    // step.
    if (count <= 0 || at < first)
        return nullptr;
    const uintptr_t step = at - first;
    const uintptr_t index = step / sizeof(CharacterInstance);
    // A creature exactly two instance sizes along gives index 2. A remainder means the address is
    // not that of an embedded creature, and an index at or past the count is outside the live part
    // of the pool.
    if (step % sizeof(CharacterInstance) != 0 || index >= uintptr_t(count))
        return nullptr;
    return &gCharacterInstances[index];
}

// Any nonzero setup is cast straight to a character, so it must come from a setup that stores a
// character pointer. Zero, as for a row without a name, selects the creature's own.
CharacterInstance* AIGame_NamedOrOwn(AICreature* creature, uintptr_t setup)
{
    if (setup)
        return reinterpret_cast<CharacterInstance*>(setup);
    return AIGame_CreatureCharacter(creature);
}

uintptr_t AIGame_SetupCharacterByName(AISystem* system, const char* word)
{
    return word ? reinterpret_cast<uintptr_t>(GameHook_Call(system, word)) : 0;
}

// The result is an index into the action types, matched without regard to case, with the first
// match winning. Index 0 is a valid action, so a miss is reported as kAIGameActionIds instead.
uintptr_t AIGame_SetupActionByName(AISystem*, const char* word)
{
    if (!word || !gActionTypes)
        return kAIGameActionIds;
    // Capping the count keeps every found index below the value that stands for a miss.
    int32_t count = gActionTypeCount < kAIGameActionIds ? gActionTypeCount : kAIGameActionIds;
    for (int32_t i = 0; i < count; ++i)
        if (gActionTypes[i].name && RyStrICmp(gActionTypes[i].name, word) == 0)
            return uintptr_t(i);
    return kAIGameActionIds;
}

// Each side is a single bit, for example 8 for GOODY. A null or unknown word gives 0, which
// matches nobody when AICond_BeenHitBy masks with it.
uintptr_t AIGame_SetupSideMask(AISystem*, const char* word)
{
    struct Side {
        const char* name;
        uint32_t mask;
    };
    static const Side kSides[] = {{"PLAYER", 4}, {"AI", 2}, {"BADDY", 16}, {"GOODY", 8}, {"NEUTRAL", 32}};
    for (const Side& s : kSides)
        if (word && RyStrICmp(word, s.name) == 0)
            return s.mask;
    return 0;
}

// Going through the signed type first extends the sign, so a negative selector comes back
// unchanged when setup is cast to signed again.
uintptr_t AIGame_SetupPlayerSelector(AISystem*, const char* word)
{
    return static_cast<uintptr_t>(static_cast<intptr_t>(AIGame_PlayerSelector(word)));
}

// A character made of parts is judged by its parts alone: one is enough if it has all the bits of
// kCharStateMask and nothing in bit 24 or above. Without a part group the ordinary alive test
// decides.
float AICond_IsAlive(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    if (!c)
        return 0.0f;
    if (const CharPartGroup* parts = c->partGroup) {
        // A group without a flags array ends the loop at once and counts as not alive.
        for (int32_t i = 0; parts->partFlags && i < parts->count; ++i)
            if ((parts->partFlags[i] & kCharStateMask) == kCharStateMask && (parts->partFlags[i] >> 24) == 0)
                return 1.0f;
        return 0.0f;
    }
    return AIGame_Truth(AIGame_IsAlive(c));
}

float AICond_HitPoints(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    return c ? float(c->hitPoints) : 0.0f;
}

// Returns -1 without a character, because 0 is a usable action id.
float AICond_Context(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return c ? float(c->typeBlock.action.id) : -1.0f;
}

// The range check makes an action name that was not found match nothing. It also covers a negative
// current id, which turns into a huge value when cast and can't equal a setup below the limit.
float AICond_InContext(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return c && setup < kAIGameActionIds && uintptr_t(c->typeBlock.action.id) == setup ? 1.0f : 0.0f;
}

namespace {

// The creature's own character, for rows without a name.
#define OWN_OR(none)                                                                                                   \
    (void)system, (void)instance, (void)word, (void)setup;                                                             \
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);                                                   \
    if (!c)                                                                                                            \
    return none

// Expands to several statements and ends in an unfinished return that the caller's semicolon
// completes, so it belongs at the top of a function body and never under a bare if. It declares c
// for the rest of the body.
#define NAMED_OR(none)                                                                                                 \
    (void)system, (void)instance, (void)word;                                                                          \
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);                                                   \
    if (!c)                                                                                                            \
    return none

constexpr int32_t kActDeactivated = 22;
constexpr int32_t kActMagicPush = 26;
constexpr int32_t kActBigJump = 30;
constexpr int32_t kActSpecialMoveVictim = 47;
constexpr int32_t kActSpecialMoveAttacker = 105;

// Takes a bit number, not a mask: 3 tests the value 8.
bool HitFlag(const CharacterInstance* c, int32_t bit) { return c && ((c->flags4532 >> bit) & 1u); }

} // namespace

// Has no test of its own; a change to AICond_DrelnTest changes this answer too.
float AICond_IAmBugPitSafe(RY_AICOND_ARGS) { return AICond_DrelnTest(system, instance, creature, word, setup); }
float AICond_OnSkimmerBike(RY_AICOND_ARGS) { return AICond_Debug(system, instance, creature, word, setup); }

// Reads the creature itself, so it also works for one that has no character. Only the value 2
// counts as active.
float AICond_Active(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    return AIGame_Truth(creature && creature->activation == 2);
}
float AICond_SpawnCount(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    return creature ? float(creature->spawnCount) : 0.0f;
}
float AICond_Deactivated(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(AIGame_InAction(c, kActDeactivated)); }
// Ability bit 0 is enough alone. Bit 36 counts only while the item list is empty and no item is
// current, so the mask has to stay 64 bits wide.
float AICond_GotGun(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    uint64_t abilities = Character_GetAbilityMask(const_cast<CharacterInstance*>(c));
    bool noItems = !c->typeBlock.items.itemList.first && !c->typeBlock.items.current;
    return AIGame_Truth((abilities & 1u) || (((abilities >> 36) & 1u) && noItems));
}
// False only when flag 0x80 is set without 0x80000000. A type with no list entry has flags 0 and
// therefore prefers brawling.
float AICond_PrefersBrawling(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    const CharListEntry* e = CharList_Entry(c->typeId);
    uint32_t flags = e ? e->kindFlags : 0;
    return AIGame_Truth(!(flags & 0x80u) || (flags & 0x80000000u));
}
float AICond_IsOnScreen(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->onScreen); }
float AICond_OffScreenTimer(RY_AICOND_ARGS) { NAMED_OR(0.0f); return c->offScreenTime; }
float AICond_OnGround(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->onGround); }
float AICond_InMud(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->surface == 6); }
float AICond_InSwamp(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->surface == 9); }
// The general form of the mud and swamp tests above, with the surface number taken from setup.
float AICond_InLayer(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(uintptr_t(c->surface) == setup); }
float AICond_BeenAlerted(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->alertWord != 0); }
// Projects the offset from the camera onto its forward direction. With the camera at the origin
// facing (0, 0, 1), a centre at (5, 0, -2) gives -2 and is behind. Only the sign counts, and a
// centre level with the camera is not behind.
float AICond_BehindCamera(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    const AIGameWorldState& w = gAIGameWorld;
    float dot = 0.0f;
    for (int i = 0; i < 3; ++i)
        dot += (c->centre[i] - w.cameraPosition[i]) * w.cameraForward[i];
    return AIGame_Truth(dot < 0.0f);
}
float AICond_Blocking(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(Character_IsActionBlocked(c) != 0);
}
// Stays true for as long as the flicker lasts, even once the hit bit is clear; the next condition
// tests the bit alone.
float AICond_BeenHit(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->flickerTime > 0.0f || HitFlag(c, 1)); }
float AICond_BeenHitNoFlicker(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(HitFlag(c, 1)); }
float AICond_Flickering(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->flickerTime > 0.0f); }
float AICond_BeenHitByWhip(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(HitFlag(c, 2)); }
float AICond_BeenHitByParticles(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(HitFlag(c, 5)); }
float AICond_BeenHitByThrownItem(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(HitFlag(c, 6)); }
float AICond_BeenHitByBolt(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(HitFlag(c, 3)); }
// Accepts just two words, in any case, and maps them to the action names used for the lookup. Any
// other word gives 0 even if such an animation exists.
float AICond_HasAnim(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    if (!word || (RyStrICmp(word, "BACKFLIP") != 0 && RyStrICmp(word, "GLIDE") != 0))
        return 0.0f;
    int32_t action = CharAnim_FindActionByName(RyStrICmp(word, "BACKFLIP") == 0 ? "BackFlip" : "Glide");
    return AIGame_Truth(action >= 0 && c->record && c->record->definition &&
                        CharDef_HasAnim(c->record->definition, action));
}
float AICond_HoverPhase(RY_AICOND_ARGS) { OWN_OR(0.0f); return float(c->hoverPhase); }
float AICond_Colliding(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->contactMask != 0); }
// Tries the word as Player, then as a PlayerTakenOver= pair, and last as a character name. The
// name is looked up on every call, not once at setup.
float AICond_CollidingWithObject(RY_AICOND_ARGS)
{
    (void)instance, (void)setup;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !word)
        return 0.0f;
    if (RyStrICmp(word, "Player") == 0)
        return AIGame_Truth(AIGame_Touches(c, AIGame_Player1()) || AIGame_Touches(c, AIGame_Player2()));
    char* words[1] = {const_cast<char*>(word)};
    if (const char* type = AIGame_FindKeyValue(words, 1, "PlayerTakenOver=")) {
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            const CharacterInstance* p = AIGame_Slot(i);
            const char* name = AIGame_TypeName(p);
            if (p && AIGame_PlayerControlled(p) && name && RyStrICmp(name, type) == 0 && AIGame_Touches(c, p))
                return 1.0f;
        }
        // Ends here so that a pair which matched no player is not then looked up as a character's
        // name.
        return 0.0f;
    }
    return AIGame_Truth(AIGame_Touches(c, GameHook_Call(system, word)));
}
// The hit bit must be set as well: a remembered attacker alone does not count as a hit. Any side
// bit shared with the mask is enough.
float AICond_BeenHitBy(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(HitFlag(c, 1) && c->lastAttacker && (Character_GetTargetFlags(c->lastAttacker) & setup));
}
float AICond_BeenHitByNamedObj(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    // Without the test for a nonzero setup, a name that gave zero would equal an empty attacker
    // and report a hit.
    return AIGame_Truth(HitFlag(c, 1) && setup && reinterpret_cast<uintptr_t>(c->lastAttacker) == setup);
}
float AICond_BeenHitByObjType(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    const char* name = AIGame_TypeName(c->lastAttacker);
    return AIGame_Truth(HitFlag(c, 1) && name && word && RyStrICmp(name, word) == 0);
}
float AICond_AIOverrideControl(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->stateFlags & 0x400u); }
float AICond_BoltsDontGetDeflectedBack(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->boltFlags & 4u); }
// The fallback is 1, so a creature without a character counts as having finished its jump.
float AICond_BigJumpComplete(RY_AICOND_ARGS) { OWN_OR(1.0f); return AIGame_Truth(!AIGame_InAction(c, kActBigJump)); }
float AICond_BeenSpawned(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    // The creature needs no null check here, since a null one has no character and has already
    // returned.
    return AIGame_Truth(c->playerIndex == -1 && creature->spawnerIndex == 255);
}
// Having no attacker gives the no-distance value, because 0 would read as an attacker at the same
// spot.
float AICond_LastAttackerRange(RY_AICOND_ARGS)
{
    OWN_OR(kAIGameNoDistance);
    return c->lastAttacker ? AIGame_Distance(c->position, c->lastAttacker->position) : kAIGameNoDistance;
}
float AICond_LastAttackerIsActivePlayer(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(AIGame_PlayerControlled(c->lastAttacker));
}
float AICond_GotVictim(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->victimByte & 4u); }
float AICond_HeadTurnRestricted(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->headTurnByte & 1u); }
float AICond_AnimSpeedMul(RY_AICOND_ARGS) { OWN_OR(1.0f); return c->animSpeedMul; }
float AICond_BeingTowed(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(c->attachedTo && (c->attachedTo->towByte & 2u));
}
// The action's timer decides, not the animation: finished means it is at zero or below.
float AICond_IsContextAnimationFinished(RY_AICOND_ARGS)
{
    NAMED_OR(0.0f);
    return AIGame_Truth(!(c->typeBlock.action.timer > 0.0f));
}
float AICond_ContextAnimationFrame(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    const CharAnimController& a = c->animation;
    if (a.current < 0 && a.target < 0)
        return 0.0f;
    // While blending the frame counter is the blend target's.
    return (a.state & 0x10u) ? a.targetFrame : a.frame;
}
// The sign check is needed because a setup of -1 would otherwise equal a current animation of -1,
// meaning none, and report it as playing.
float AICond_AnimationPlaying(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(intptr_t(setup) >= 0 && c->animation.current == intptr_t(setup) &&
                        !(c->animation.state & 1u));
}
float AICond_IAmWoozy(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->statusByte & 0x80u); }
float AICond_IAmUnderMimicbrew(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->disguiseIndex != -1); }
// One shared bit is enough: capability 6 passes a setup of 4.
float AICond_GotCnxCapability(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    return AIGame_Truth(creature && (creature->capability & setup));
}
// The alert position counts only while the alert time is above zero; after that the answer is no
// distance, whatever position is still stored.
float AICond_AlertRange(RY_AICOND_ARGS)
{
    OWN_OR(kAIGameNoDistance);
    if (!system || !(gAIGameWorld.alertTime > 0.0f))
        return kAIGameNoDistance;
    return AIGame_Distance(c->position, gAIGameWorld.alertPosition);
}
// Looks the name up from the word on each call and ignores setup, unlike the conditions built on
// NAMED_OR.
float AICond_MindControlled(RY_AICOND_ARGS)
{
    (void)instance, (void)setup;
    const CharacterInstance* c = AIGame_NamedNowOrOwn(system, creature, word);
    return AIGame_Truth(c && (c->mindControl & 1u));
}
float AICond_NotTaggableSet(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->tagByte & 2u); }
float AICond_IAmInAlterEgo(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(word && AIGame_AlterEgoMatches(c, word));
}
float AICond_IAmInSpecialMove(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(AIGame_InAction(c, kActSpecialMoveVictim) || AIGame_InAction(c, kActSpecialMoveAttacker));
}
// This action id is read from gContactActions at the time of the call, not from a constant as with
// the other actions.
float AICond_InBarrel(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(AIGame_InAction(c, gContactActions.inBarrel)); }
// The bit is read from the linked owner's status byte, not the character's own, so without an
// owner the answer is 0.
float AICond_InPot(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->ownerLink && (c->ownerLink->statusByte & 4u)); }
float AICond_PhobiaTriggered(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return AIGame_Truth(c->ownerLink && (c->ownerLink->statusByte & 0x10u));
}
// Answers yes once per hit. A match clears the stored type, while a mismatch leaves it, so several
// rows can ask about different bolts in turn.
float AICond_BeenHitByBolttypeId(RY_AICOND_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = setup ? reinterpret_cast<CharacterInstance*>(setup) : AIGame_CreatureCharacter(creature);
    if (!c || c->lastBoltType == -1)
        return 0.0f;
    char* words[1] = {const_cast<char*>(word)};
    const char* name = AIGame_FindKeyValue(words, word ? 1 : 0, "name=");
    int32_t id = name ? BoltType_FindByName(name) : -1;
    if (id < 0 || c->lastBoltType != int16_t(id))
        return 0.0f;
    c->lastBoltType = -1; // consumed: 0xFFFF
    return 1.0f;
}
// Clears the stored type whatever it was. Asked before AICond_BeenHitByBolttypeId, it uses up the
// hit and that condition then gives 0.
float AICond_BolttypeId(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return -1.0f;
    int16_t id = c->lastBoltType;
    c->lastBoltType = -1;
    return float(id);
}
float AICond_MagicPushing(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(AIGame_InAction(c, kActMagicPush)); }
float AICond_JumpedFromFlyingMachine(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->flyingMachine & 2u); }
float AICond_IAmAFearwisp(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->flyingMachine & 1u); }
float AICond_IAmInvisible(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(AIGame_Invisible(c)); }
float AICond_BurnDamage(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->burnValue > 0.0f); }
// Measures between centres, where the attacker and alert distances use positions.
float AICond_IAmBeingGreetedDist(RY_AICOND_ARGS)
{
    OWN_OR(kAIGameNoDistance);
    return c->greeter ? AIGame_Distance(c->centre, c->greeter->centre) : kAIGameNoDistance;
}
float AICond_IAmBeingGreeted(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->greetingPartner != 0); }
float AICond_StoredPosRange(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Distance(c->position, c->storedPosition); }
float AICond_VehicleHasArmour(RY_AICOND_ARGS) { OWN_OR(0.0f); return AIGame_Truth(c->vehicleFlags & kCharVehicleArmoured); }
float AICond_IsCloaked(RY_AICOND_ARGS) { NAMED_OR(0.0f); return AIGame_Truth(c->madeInvisible & 4u); }
// A number from 0 to 3 taken from the low two bits, not a yes or no; a byte of 7 gives 3.
float AICond_WantChat(RY_AICOND_ARGS) { OWN_OR(0.0f); return float(c->chatByte & 3u); }
// Reads the same two bits from the creature's target. No target gives 0, the same as a target
// whose bits are clear.
float AICond_OpponentWantChat(RY_AICOND_ARGS)
{
    OWN_OR(0.0f);
    return c->ai.target ? float(c->ai.target->chatByte & 3u) : 0.0f;
}
float AICond_CharacterRadius(RY_AICOND_ARGS) { OWN_OR(0.0f); return c->scaledRadius; }
