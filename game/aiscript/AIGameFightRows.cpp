// Fight settings rows: ammunition, weapons, brawler classes, capabilities,
// who a character steers round, and freezing by script.

#include "game/aiscript/AIGameActionWords.h"
#include "game/characters/BrawlerClasses.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/Freezing.h"
#include "game/characters/CharacterFreezing.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "ry2api/rycore/rystring.h"

using aigame::After;
using aigame::Holds;
using aigame::Whole;

// ---- brawler classes -------------------------------------------------------

int32_t AIAct_SetBrawlerClass(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    // Only the first word is looked at. With {"other", "class=super"} the name stays null, and the
    // class becomes 0 instead of the super class.
    const char* name = words && count > 0 ? After(words[0], "class=") : nullptr;
    Character_SetBrawlerClass(c, BrawlerClass_ByName(name));
    return 1;
}

// ---- ammunition and weapons ------------------------------------------------

int32_t AIAct_SetAmmo(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The ammunition is chosen on the line's first call only. Later calls return 1 without
    // touching it, so a change made in between is kept.
    if (!first || !c)
        return 1;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    const int32_t id = name ? BoltType_FindByName(name) : -1;
    // 0xFFFF marks no ammunition. A missing or unknown name (-1) ends there, and so does an id too
    // large for the field: without the upper check, 0x10000 would be cut to 0 and select the first
    // bolt type.
    c->ammoType = id < 0 || id >= 0xFFFF ? uint16_t(0xFFFF) : uint16_t(id);
    return 1;
}

int32_t AIAct_UseWeapon(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    constexpr uint32_t kUsesWeapon = 0x10; // behaviour flags word 2
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // There is no test of first here: a character that gets its weapon after the first call still
    // receives the bit on a later one. Setting it again changes nothing.
    if (c && c->weapon)
        c->behaviourFlags[1] |= kUsesWeapon;
    return 1;
}

// Weapons are drawn and put away by the character's own actions; the row is kept for old scripts.
int32_t AIAct_SetWeaponOut(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return 1;
}

// Kept for old scripts: it holds its line for good.
int32_t AIAct_EngageBlowup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return 0;
}

// ---- capabilities ----------------------------------------------------------

int32_t AIAct_SetCapability(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    if (!words || count <= 0)
        return 1;
    // The script's own character is the target until a "character=" word replaces it. A name that
    // finds nobody makes the target null, and then nothing is written, not even to the own
    // character.
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    uint32_t mask = 0;
    bool clear = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = After(words[i], "character=")) {
            target = GameHook_Call(system, name);
            continue;
        }
        bool named = false;
        // The table ends at an entry with a null name, and there may be no table at all. Entries
        // with a mask of 0 can't be matched.
        for (const AICapabilityName* c = AI_CapabilityTable(); c && c->name && !named; ++c)
            if (c->mask && Whole(words[i], c->name)) {
                mask |= c->mask;
                named = true;
            }
        // FALSE is only noted here and applied after the loop, so it covers all the masks of the
        // line wherever it stands among the words.
        if (!named && Whole(words[i], "FALSE"))
            clear = true;
    }
    if (target && mask) {
        // This name hides the creature parameter: the change goes to the target, which may be
        // another character. With a capability of 0x14, a mask of 0x10 and FALSE leave 0x4;
        // without FALSE the mask is added to what is there.
        AICreature& creature = target->ai.creature;
        AICreature_SetCapability(creature, clear ? creature.capability & ~mask : creature.capability | mask);
    }
    return 1;
}

// ---- avoidance -------------------------------------------------------------

int32_t AIAct_SetAvoidPlayerRadius(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The word is evaluated with the script instance, which is why the row gives up without one.
    // No words at all give a radius of 0.
    float radius = words && count > 0 ? AIGame_Evaluate(instance, words[0]) : 0.0f;
    // Written as a negated test so that a NaN, which compares false with everything, becomes 0
    // along with the negative values.
    if (!(radius > 0.0f))
        radius = 0.0f;
    c->avoidPlayerRadius[0] = c->avoidPlayerRadius[1] = radius;
    return 1;
}

int32_t AIAct_DontAvoidCharacter(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    CharacterInstance* target = own;
    CharacterInstance* avoided = nullptr;
    bool avoidSelf = false, off = false;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* name = After(words[i], "character="))
            target = Whole(name, "myself") ? own : GameHook_Call(system, name);
        else if (const char* other = After(words[i], "dont_avoid=")) {
            // "myself" is only remembered here, because a "character=" word may still follow and
            // change the target it refers to.
            avoidSelf = Whole(other, "myself");
            avoided = avoidSelf ? nullptr : GameHook_Call(system, other);
        } else if (Holds(words[i], "FALSE"))
            off = true;
    }
    if (!target)
        return 1;
    // Here "myself" means the target, not the script's character: {"character=thief",
    // "dont_avoid=myself"} makes the thief point at itself.
    if (avoidSelf)
        avoided = target;
    // FALSE wins over a "dont_avoid=" on the same line. Without FALSE, a name that found nobody
    // leaves the earlier pointer in place.
    if (off)
        target->dontAvoid = nullptr;
    else if (avoided)
        target->dontAvoid = avoided;
    return 1;
}

// ---- freezing --------------------------------------------------------------

int32_t AIAct_Freeze(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    bool off = false;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* name = After(words[i], "character="))
            target = GameHook_Call(system, name);
        else if (Holds(words[i], "FALSE"))
            off = true;
    }
    const float duration = gFreezeTime; // the game's freeze time
    // A set takes over the whole row: the named target and FALSE no longer count. A result of 0
    // means no set, and the row goes on with the single target.
    if (const int32_t set = AIGame_SetWord(instance, words, count)) {
        for (int32_t i = 0; i < aigame::PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            // Free slots of the pool are passed over, so that only characters in use are frozen.
            if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                Character_Freeze(&c, duration, nullptr);
        }
        return 1;
    }
    if (!target)
        return 1;
    // The present state decides: only a thawed target is frozen and only a frozen one is thawed,
    // so repeating the row on a frozen character doesn't freeze it anew.
    const bool frozen = (target->statusBits2 & kStatus2Frozen) != 0;
    if (!frozen && !off)
        Character_Freeze(target, duration, nullptr);
    else if (frozen && off)
        target->typeBlock.action.value = 0.0f; // the thaw follows on its next update
    return 1;
}

// ---- magic forces ----------------------------------------------------------

// Set on the type's definition, so every character of that type shares it.
int32_t AIAct_SetForceType(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The force type lives in the params behind the character's entry, so both pointers must be
    // there before the write.
    if (!first || !c || !c->entry || !c->entry->params)
        return 1;
    uint8_t type = 0;
    // Each word overwrites the result of the one before, so the last word decides. XYZ gives 0
    // because the words are compared whole, and so does a line without words.
    for (int32_t i = 0; words && i < count; ++i) {
        if (Whole(words[i], "XY"))
            type = 1;
        else if (Whole(words[i], "Y_only") || Whole(words[i], "Y"))
            type = 2;
        else
            type = 0;
    }
    c->entry->params->forceType = type;
    return 1;
}
