// The switch rows: each names its row record; one routine reads the words
// and writes the bit.

#include "game/aiscript/AIGameSwitches.h"
#include "game/actions/ActionIds.h"

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

// These are game-wide values, not bits in a character. The kSwitchGame rows below store a whole 0
// or 1 in several of them.
int32_t gAIGameActionMusic = 0;
// Written by AIAct_DisableNarrowSocks rather than by a row.
int32_t gAIGameNarrowSocksDisabled = 0;
// Holds the opposite of the script's word: PartyCanBeUnderCover stores 0 here by default and 1 for
// "FALSE".
int32_t gAIGamePartyNotUnderCover = 0;
int32_t gAIGameNoFightingZone = 0;
int32_t gAIGameAllowFightingInMiniCut = 0;
int32_t gAIGameColdLevel = 0;

namespace {


} // namespace

// Turns a row's field number into the address of the flag word it stands for, so one bit writer
// serves every row. Null comes back for a null character or an unknown field, and AIGame_WriteBit
// takes that as nothing to do.
uint32_t* AIGame_SwitchWord(CharacterInstance* c, uint8_t field)
{
    if (!c)
        return nullptr;
    // Field numbers below kFieldState are used directly as indexes into behaviourFlags, so a new
    // field that isn't a behaviour word must be numbered from kFieldState up.
    if (field < kFieldState)
        return &c->behaviourFlags[field];
    switch (field) {
    case kFieldState: return &c->stateFlags;
    case kFieldDamageOptions: return &c->damageOptions;
    case kFieldMindControl: return &c->mindControlFlags;
    case kFieldAvoidance: return &c->avoidanceFlags;
    case kFieldVehicle: return &c->vehicleFlags;
    case kFieldCreatureFlags: return &c->ai.creature.flags;
    // This word isn't inside the character: it is found through the type id, and is null when the
    // type has no parameters.
    case kFieldDefinition: {
        CharacterParams* p = CharList_Params(c->typeId);
        return p ? &p->flags : nullptr;
    }
    case kFieldActionFlags: return &c->typeBlock.flags3804;
    case kFieldMovement: return &c->flags4536;
    case kFieldNoScriptChangeOnTag: return &c->noScriptChangeOnTag;
    default: return nullptr;
    }
}

// Takes a mask, not a bit number, and treats any nonzero value as set. With mask 0x20, a word of
// 0x21 becomes 0x01 for value 0 and stays 0x21 for value 1.
void AIGame_WriteBit(uint32_t* word, uint32_t bit, int32_t value)
{
    if (!word)
        return;
    if (value)
        *word |= bit;
    else
        *word &= ~bit;
}

// When a "character=" word is present, the lookup's result is used as it is. A name that isn't
// found doesn't fall back to the own character.
CharacterInstance* AIGame_OwnOrNamed(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    if (const char* name = AIGame_FindKeyValue(words, count, "character="))
        return GameHook_Call(system, name);
    return AIGame_CreatureCharacter(creature);
}

// Each "character=" word replaces the target in turn, so the last one decides, even if its lookup
// gives null. The words aren't tested for null, so a null list must come with a count of 0.
CharacterInstance* AIGame_LastNamedOrOwn(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; i < count; ++i)
        if (const char* n = After(words[i], "character="))
            target = GameHook_Call(system, n);
    return target;
}

// Looks up the first word that holds "character" and reports through given whether there was one.
// That lets a caller tell a missing word from a name that wasn't found, as both return null.
CharacterInstance* AIGame_ContainsCharacter(AISystem* system, char** words, int32_t count, bool* given)
{
    *given = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!Holds(w, "character"))
            continue;
        *given = true;
        // Ten is the length of "character=", counted from the start of the word, so the key has to
        // come first: "character=Bob" gives "Bob". A word of ten characters or fewer has no name
        // after the key but still counts as given.
        const char* name = std::strlen(w) > 10 ? w + 10 : "";
        return GameHook_Call(system, name);
    }
    return nullptr;
}

// Starts from the row's default and lets the last matching word decide. A spelling counts only if
// the row's options enable it: with default 1 and just kSwitchFalseWhole, "FALSE" gives 0 and
// "TRUE" is ignored. With both spellings enabled, "TRUE" followed by "FALSE" gives 0.
int32_t AIGame_SwitchValue(const AIGameSwitchRow& row, char** words, int32_t count)
{
    int32_t value = row.value;
    const uint16_t o = row.options;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // The off spellings are tested first, so a single word that matches both kinds reads as 0.
        if (((o & kSwitchFalseWhole) && Whole(w, "FALSE")) || ((o & kSwitchFalseAny) && Holds(w, "FALSE")) ||
            ((o & kSwitchOffWhole) && Whole(w, "Off")))
            value = 0;
        else if (((o & kSwitchTrueWhole) && Whole(w, "TRUE")) || ((o & kSwitchTrueAny) && Holds(w, "TRUE")) ||
                 ((o & kSwitchOnWhole) && Whole(w, "On")))
            value = 1;
    }
    return value;
}

// The shared body of the row handlers: work out the value, choose whom it applies to, then write
// the bit. Every path returns 1, so a switch row doesn't hold up its script, even when no target
// is found.
int32_t AIGame_RunSwitch(const AIGameSwitchRow& row, AISystem* system, AIScriptInstance* instance,
                         AICreature* creature, char** words, int32_t count, int32_t first)
{
    // Rows without kSwitchEvery act on the first call and ignore the rest.
    if (!(row.options & kSwitchEvery) && !first)
        return 1;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    // The own character is required here even if the words name another one to write to.
    if ((row.options & kSwitchNeedOwn) && !own)
        return 1;
    // A kSwitchWordsFirst row reads its words on the first call; later calls write the row's
    // default value instead.
    const bool readWords = first || !(row.options & kSwitchWordsFirst);
    int32_t value = readWords ? AIGame_SwitchValue(row, words, count) : row.value;
    // Inverting comes after the words are read, so it flips the default too. A row with default 0
    // writes 1 when no word matches and 0 after "TRUE".
    if (row.options & kSwitchInvert)
        value = !value;

    // Game rows leave before the target is chosen, so they work without any character and don't
    // use the row's field or bit.
    if (row.target == kSwitchGame) {
        if (row.global)
            *row.global = value;
        return 1;
    }
    CharacterInstance* target = own;
    switch (row.target) {
    case kSwitchOwnOrNamed:
    case kSwitchOwnNamedSet: target = AIGame_OwnOrNamed(system, creature, words, count); break;
    case kSwitchOwnOrContains: {
        bool given = false;
        CharacterInstance* named = AIGame_ContainsCharacter(system, words, count, &given);
        // A name that was given but not found leaves the target null, and nothing is written; the
        // own character is used only when no such word is there.
        if (given)
            target = named;
        break;
    }
    case kSwitchOwnElseName:
        // "name=" is looat only when the creature has no character of its own.
        if (!own)
            if (const char* name = AIGame_FindKeyValue(words, count, "name="))
                target = GameHook_Call(system, name);
        break;
    default: break;
    }
    if (row.target == kSwitchOwnNamedSet) {
        const int32_t set = AIGame_SetWord(instance, words, count);
        // A set takes the place of the single target. With no set, or before the character pool
        // exists, control falls through to the single write below.
        if (set && gCharacterInstances) {
            // Both limits matter: the count says how many entries to visit, and the pool size
            // keeps the index inside the array.
            for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i) {
                CharacterInstance& c = gCharacterInstances[i];
                // Entries not in use are passed over, as their spawn group isn't that of a live
                // character.
                if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                    AIGame_WriteBit(AIGame_SwitchWord(&c, row.field), row.bit, value);
            }
            return 1;
        }
    }
    AIGame_WriteBit(AIGame_SwitchWord(target, row.field), row.bit, value);
    return 1;
}

// ---- the rows ----------------------------------------------------------------

namespace {

// Short names for eight consecutive field numbers; W1 is the first behaviour word, so W3 reaches
// behaviourFlags[2] in the code further down.
constexpr uint8_t W1 = kFieldBehaviour1, W2 = W1 + 1, W3 = W1 + 2, W4 = W1 + 3, W5 = W1 + 4, W6 = W1 + 5,
                  W7 = W1 + 6, W8 = W1 + 7;
constexpr uint16_t E = kSwitchEvery, FW = kSwitchFalseWhole, FA = kSwitchFalseAny, TW = kSwitchTrueWhole,
                   NO = kSwitchNeedOwn;
// Makes a mask from a bit number of 0 to 31. The shift is unsigned so that bit 31 is well defined;
// B(11) is 0x800.
constexpr uint32_t B(int n) { return uint32_t{1} << n; }

// A plain switch of the own character (needs it), every call unless "first".
constexpr AIGameSwitchRow Plain(uint8_t field, int bit, uint16_t options)
{
    // The default of 1 and the whole-word "FALSE" are built in; options adds to them. Unless E is
    // passed, the row acts on the first call only.
    return {kSwitchOwn, field, 1, uint16_t(options | FW), B(bit), nullptr};
}
constexpr AIGameSwitchRow Row(uint8_t target, uint8_t field, uint8_t value, uint16_t options, uint32_t bit)
{
    return {target, field, value, options, bit, nullptr};
}
constexpr AIGameSwitchRow Game(int32_t* global, uint8_t value, uint16_t options)
{
    // Field and bit are filler here, because AIGame_RunSwitch stores the value through the pointer
    // and returns before using them.
    return {kSwitchGame, 0, value, options, 0, global};
}

} // namespace

// Defines one handler whose constant row is built once and handed to AIGame_RunSwitch. The row is
// taken as variadic arguments so that commas in its expression can't split it.
#define RY_SWITCH_ROW(name, ...)                                                                         \
    int32_t AIAct_##name(RY_AIACT_ARGS)                                                                  \
    {                                                                                                    \
        static const AIGameSwitchRow row = __VA_ARGS__;                                                  \
        return AIGame_RunSwitch(row, system, instance, creature, words, count, first);                   \
    }

// Behaviour switches.
RY_SWITCH_ROW(CanOpenDoors, Plain(W8, 0, TW))
RY_SWITCH_ROW(CanShootOffScreen, Plain(W8, 1, TW))
RY_SWITCH_ROW(OnlyActiveWhenTakenOver, Plain(W8, 3, 0))
RY_SWITCH_ROW(KeepWeaponOut, Row(kSwitchOwnOrNamed, W1, 1, FW, B(11)))
RY_SWITCH_ROW(PrefersPlayers, Plain(W2, 5, E))
RY_SWITCH_ROW(IgnorePlayers, Plain(W3, 3, E))
RY_SWITCH_ROW(IgnorePlayable, Plain(W3, 4, E))
RY_SWITCH_ROW(SetBoltsDontGetDeflectedBack, Plain(W2, 10, E))
RY_SWITCH_ROW(CanShootObstructions, Plain(W2, 3, E))
RY_SWITCH_ROW(UseBigJumpToJump, Plain(W4, 3, E))
RY_SWITCH_ROW(CatchUpForbidden, Row(kSwitchOwnOrNamed, W2, 1, FW, B(1)))
// A "tag_to=" word is accepted and not used.
RY_SWITCH_ROW(CannotDropIn, Row(kSwitchOwnOrNamed, W2, 1, FW, B(2)))
RY_SWITCH_ROW(CanAttack, Row(kSwitchOwnOrNamed, W1, 1, FW, B(16)))
RY_SWITCH_ROW(NotWithParty, Row(kSwitchOwnOrNamed, W3, 1, FW, B(0)))
RY_SWITCH_ROW(CanHitMagicObjects, Plain(W1, 13, E))
int32_t AIAct_CanHitForceObjects(RY_AIACT_ARGS)
{
    // Both names share one bit, so either row undoes or repeats what the other wrote.
    return AIAct_CanHitMagicObjects(system, instance, creature, words, count, first);
}
RY_SWITCH_ROW(AlwaysBackFlip, Plain(W1, 15, E))
RY_SWITCH_ROW(PlayerSkimmerHack, Plain(W4, 9, E))
RY_SWITCH_ROW(CanCauseDamage, Plain(W1, 8, 0))
RY_SWITCH_ROW(DontAimAt, Plain(W3, 8, 0))
RY_SWITCH_ROW(CanUseWeapon, Plain(W1, 10, 0))
RY_SWITCH_ROW(ForcePlayerRecoil, Row(kSwitchOwnOrNamed, W5, 1, E | FW | kSwitchWordsFirst, B(9)))
RY_SWITCH_ROW(UpdateSockPos, Plain(W1, 21, 0))
RY_SWITCH_ROW(DeflectPlayersPart, Plain(W2, 16, 0))
RY_SWITCH_ROW(SetDisableContextProcessing, Row(kSwitchOwnNamedSet, W2, 1, FW, B(11)))
RY_SWITCH_ROW(SetDontMove, Row(kSwitchOwnNamedSet, W2, 1, FW, B(12)))
RY_SWITCH_ROW(DontSetStoppedFlag, Row(kSwitchOwnOrNamed, W2, 1, FW, B(13)))
RY_SWITCH_ROW(CheckBasicAbilities, Row(kSwitchOwnOrNamed, W6, 1, FA, B(12)))
RY_SWITCH_ROW(SetVehicleArmour, Row(kSwitchOwnOrNamed, kFieldVehicle, 0, FW | TW, B(2)))
RY_SWITCH_ROW(SetVehicleNoJump, Row(kSwitchOwnOrNamed, kFieldVehicle, 0, FW | TW, B(1)))

// Character flags.
RY_SWITCH_ROW(CannotBeSeen, Row(kSwitchOwn, W2, 1, FW, 0x100))
RY_SWITCH_ROW(CanTurn, Row(kSwitchOwn, W3, 1, FW, 0x40))
RY_SWITCH_ROW(IgnoreShoveSystem, Row(kSwitchOwn, W2, 1, FW, 0x80))
RY_SWITCH_ROW(ConveyorOverride, Row(kSwitchOwn, W4, 1, FW, 0x80000000u))
RY_SWITCH_ROW(CannotBeForcedBack, Row(kSwitchOwnOrNamed, W3, 1, FW, 0x20))
RY_SWITCH_ROW(NoIdleSpeed, Row(kSwitchOwnOrNamed, W4, 1, FW, 0x1))
RY_SWITCH_ROW(ImmuneToKillTerrain, Row(kSwitchOwnOrNamed, W1, 1, FW, 0x2000000))
RY_SWITCH_ROW(CanBeTargettedByCable, Row(kSwitchOwnOrNamed, W4, 1, FW, 0x20000))
RY_SWITCH_ROW(IgnoreSlideTerrain, Row(kSwitchOwnOrNamed, W3, 1, FW, 0x40000))
RY_SWITCH_ROW(SplineFollowTerrain, Row(kSwitchOwnOrNamed, W3, 1, FW, 0x100000))
RY_SWITCH_ROW(SetUseOneAtOnce, Row(kSwitchOwnOrContains, W3, 1, FW, 0x200000))
// The type's record: every character of the type becomes unpushable.
RY_SWITCH_ROW(CannotBePushed, Row(kSwitchOwnOrNamed, kFieldDefinition, 1, FW, 0x200000))
// The bit is the opposite of the last truth word: "TRUE" clears it.
RY_SWITCH_ROW(UseTimeBasedUpdates, Row(kSwitchOwn, W3, 0, FW | TW | kSwitchInvert, 0x2000))

// Character options.
RY_SWITCH_ROW(CanHelpWithTriggers, Row(kSwitchOwn, W3, 1, FW, B(25)))
RY_SWITCH_ROW(CanCollideWithObjects, Row(kSwitchOwn, W3, 0, TW, B(26)))
RY_SWITCH_ROW(SetShootOpponents, Row(kSwitchOwn, W1, 1, FW, B(14)))
// "FALSE" raises the not-under-cover switch.
RY_SWITCH_ROW(PartyCanBeUnderCover, Game(&gAIGamePartyNotUnderCover, 1, FW | kSwitchInvert))
RY_SWITCH_ROW(IgnoreTurnAroundSpline, Row(kSwitchOwn, W4, 1, E | FW, B(4)))
RY_SWITCH_ROW(CanMoveWhenDeactivated, Row(kSwitchOwn, W4, 1, E | FW, B(5)))
RY_SWITCH_ROW(ProcessScriptWhenDeactivated, Row(kSwitchOwnOrNamed, W4, 1, E | FW, B(6)))
RY_SWITCH_ROW(DontAttack, Row(kSwitchOwn, W4, 1, E | FW, B(7)))
RY_SWITCH_ROW(CanPullLevers, Row(kSwitchOwn, W2, 1, E | FW, B(31)))
RY_SWITCH_ROW(DontTargetOthersOpponent, Row(kSwitchOwnOrContains, W4, 1, FW | NO, B(10)))
RY_SWITCH_ROW(SetDeflectBolts, Row(kSwitchOwnOrContains, W4, 1, FW, B(18)))
RY_SWITCH_ROW(SetCanBeMindControlled, Row(kSwitchOwn, kFieldMindControl, 1, TW | FA, B(18)))
RY_SWITCH_ROW(IgnoreLOSWhenShootTarget, Row(kSwitchOwnOrNamed, W4, 1, E | FW, B(13)))
RY_SWITCH_ROW(IgnoreLOSWhenThrowTarget, Row(kSwitchOwnOrNamed, W4, 1, E | FW, B(14)))
RY_SWITCH_ROW(IgnoreTerrainWhenShootTarget, Row(kSwitchOwnOrNamed, W4, 1, E | FW, B(15)))
RY_SWITCH_ROW(IgnoreTerrainWhenThrowTarget, Row(kSwitchOwnOrNamed, W4, 1, E | FW, B(16)))
RY_SWITCH_ROW(CanDoMagicOnTeacher, Row(kSwitchOwnOrNamed, W7, 1, E | FW, B(6)))
RY_SWITCH_ROW(BlockLikeTeacher, Row(kSwitchOwnOrNamed, W7, 1, E | FW, B(7)))
RY_SWITCH_ROW(InAnotherDimension, Row(kSwitchOwnOrNamed, W7, 1, E | FW, B(8)))
RY_SWITCH_ROW(NoFightingZone, Game(&gAIGameNoFightingZone, 1, FW))
RY_SWITCH_ROW(AllowFightingInMiniCut, Game(&gAIGameAllowFightingInMiniCut, 1, FW))
RY_SWITCH_ROW(SetDontTargetPlayer, Row(kSwitchOwn, W5, 1, FW, B(15)))
RY_SWITCH_ROW(SetAlwaysBurnGlow, Row(kSwitchOwn, W1, 1, FA, B(7)))
RY_SWITCH_ROW(SetNoWhipDeactivation, Row(kSwitchOwn, W5, 1, FA, B(23)))
RY_SWITCH_ROW(SetNoScriptChangeOnTag, Row(kSwitchOwn, kFieldNoScriptChangeOnTag, 1, FA, 1))
RY_SWITCH_ROW(CanBeDisarmed, Row(kSwitchOwnElseName, W6, 0, kSwitchOnWhole | kSwitchOffWhole, B(2)))
RY_SWITCH_ROW(NoWandPush, Row(kSwitchOwnElseName, W7, 1, kSwitchOffWhole | FW, B(11)))
RY_SWITCH_ROW(CantBeTransfigured, Row(kSwitchOwnElseName, W6, 0, kSwitchOnWhole | kSwitchOffWhole, B(3)))
RY_SWITCH_ROW(CanAlwaysDie, Row(kSwitchOwnElseName, kFieldDamageOptions, 1, kSwitchOffWhole, B(12)))
RY_SWITCH_ROW(SetTakeNoDamage, Row(kSwitchOwnOrNamed, kFieldState, 1, FW, B(21)))
RY_SWITCH_ROW(SetNoStun, Row(kSwitchOwnOrNamed, W5, 1, FW, B(26)))
RY_SWITCH_ROW(SetAlwaysAllowWhipTarget, Row(kSwitchOwnOrNamed, W4, 1, FW, B(12)))
RY_SWITCH_ROW(SetImmuneToImpacts, Row(kSwitchOwn, kFieldDamageOptions, 1, E | FW | kSwitchWordsFirst, B(15)))
RY_SWITCH_ROW(SetWhipTetherWithoutLOS, Row(kSwitchOwnOrNamed, W6, 1, FW, B(13)))
RY_SWITCH_ROW(PreventKill, Row(kSwitchOwnOrNamed, W6, 1, FW, B(14)))
RY_SWITCH_ROW(AlwaysSonar, Row(kSwitchOwn, W5, 1, E | FW, B(13)))
RY_SWITCH_ROW(AlwaysDodge, Row(kSwitchOwn, W5, 1, E | FW, B(14)))
RY_SWITCH_ROW(CollideDamage, Row(kSwitchOwnOrNamed, W6, 1, E | FW, B(15)))
RY_SWITCH_ROW(IgnoreAsTarget, Row(kSwitchOwnOrNamed, W6, 1, E | FW | NO, B(23)))
// The same words and bit as the row above.
RY_SWITCH_ROW(AlwaysTarget, Row(kSwitchOwnOrNamed, W6, 1, E | FW | NO, B(23)))
RY_SWITCH_ROW(ColdLevel, Game(&gAIGameColdLevel, 1, E | FA))
RY_SWITCH_ROW(NobodyAvoidCharacter, Row(kSwitchOwnOrNamed, kFieldAvoidance, 1, FW, B(29)))
RY_SWITCH_ROW(NoShadows, Row(kSwitchOwnOrNamed, W3, 1, FW, B(2)))

#undef RY_SWITCH_ROW

// ---- the switch rows with a step of their own ----------------------------------

namespace {

// Leaves its gizmos first when getting into something or riding.
void LeaveGizmos(CharacterInstance* c)
{
    // The null test comes first, so the action and controller are read only from a real character.
    if (c && (c->typeBlock.action.id == kActionGetIn || c->typeBlock.controller))
        Character_DetachFromGizmos(c, 1);
}

// Does the work of a kSwitchOwnOrNamed row by hand, because the target must be known before the
// write in order to detach it.
int32_t LeavingSwitch(uint32_t bit, AISystem* system, AICreature* creature, char** words, int32_t count,
                      int32_t first)
{
    if (!first)
        return 1;
    // Of this row only the default and the word options are read; the target and the flag word are
    // picked directly below.
    const AIGameSwitchRow row = Row(kSwitchOwnOrNamed, W3, 1, FW, bit);
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!target)
        return 1;
    // The detach comes before the write, so it runs with the bit still at its old value. It
    // happens for "FALSE" as well as for setting.
    LeaveGizmos(target);
    AIGame_WriteBit(&target->behaviourFlags[2], bit, AIGame_SwitchValue(row, words, count));
    return 1;
}

} // namespace

int32_t AIAct_CanBeCarried(RY_AIACT_ARGS)
{
    (void)instance;
    // The mask is bit 9 of the third behaviour word, set unless a "FALSE" word clears it. The next
    // two handlers differ from this one in the mask alone.
    return LeavingSwitch(0x200, system, creature, words, count, first);
}
int32_t AIAct_IgnoreLastSafePathPos(RY_AIACT_ARGS)
{
    (void)instance;
    return LeavingSwitch(0x80000000u, system, creature, words, count, first);
}
int32_t AIAct_AwkwardShapeOverride(RY_AIACT_ARGS)
{
    (void)instance;
    return LeavingSwitch(0x8000, system, creature, words, count, first);
}

int32_t AIAct_ImmuneToBolts(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!target)
        return 1;
    // The row's mask is 0 because just the value is wanted from it.
    const int32_t value = AIGame_SwitchValue(Row(kSwitchOwnOrNamed, W1, 1, FW, 0), words, count);
    AIGame_WriteBit(&target->behaviourFlags[0], 0x4000000, value);
    // "ProperlyImmune" copies the same value to a second bit, in the sixth behaviour word. "FALSE"
    // with it clears both bits, while "FALSE" alone leaves the second as it was.
    for (int32_t i = 0; i < count; ++i)
        if (Holds(words[i], "ProperlyImmune"))
            AIGame_WriteBit(&target->behaviourFlags[5], 0x4000000, value);
    return 1;
}

int32_t AIAct_SetZeroAcceleration(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i) {
        // "player2" must be tested before "player", which it also contains; the other way round,
        // it would select the first player. If several words name a player, the last one wins.
        if (Holds(words[i], "player2"))
            target = PlayerFocus2;
        else if (Holds(words[i], "player1") || Holds(words[i], "player"))
            target = PlayerFocus1;
        if (Holds(words[i], "FALSE"))
            value = 0;
    }
    // Either player focus may be unset, so the target is tested after the words have been read.
    if (target)
        AIGame_WriteBit(&target->ai.creature.flags, 0x10000, value);
    return 1;
}

int32_t AIAct_Respawnable(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    uint32_t& w = c->behaviourFlags[0];
    // Starts from a known state, with bit 27 set and bit 28 clear, so nothing is left from an
    // earlier use. "origin" then ends with both bits set, "false" with neither, and both words
    // together with bit 28 alone.
    w = (w | 0x8000000u) & ~0x10000000u;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "origin"))
            w |= 0x10000000u;
        else if (Whole(words[i], "false"))
            w &= ~0x8000000u;
    }
    return 1;
}

// Reads the words once, then applies the value to the widest group they name: type words win over
// a set, and a set over the single character.
int32_t AIAct_DontPush(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    TypeList types;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i) {
        // The order of the tests matters: "character=" and "set=" words are taken out before the
        // type reader sees them, and "FALSE" counts only if that reader didn't accept it.
        const char* w = words[i];
        if (Holds(w, "character=")) {
            // The name begins ten characters after the place where the key is found, so text in
            // front of the key is skipped.
            target = GameHook_Call(system, RyStrIStr(w, "character=") + 10);
        } else if (Holds(w, "set=")) {
            // read below
        } else if (types.Read(system, w)) {
            // a type word
        } else if (Whole(w, "FALSE")) {
            value = 0;
        }
    }
    // The set is read from the whole word list, which is why the loop above just steps over its
    // word.
    const int32_t set = AIGame_SetWord(instance, words, count);
    const int32_t n = PoolCount();
    if (types.count) {
        // Only the characters of those types, spawned by the AI.
        for (int32_t i = 0; i < n; ++i) {
            // The whole kCharStateMask must be set, a stricter test than the in-use bit the set
            // branch asks for. A spawner slot of 255 excludes the character.
            CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharStateMask) == kCharStateMask && c.ai.spawnerSlot != 255 && types.Has(c.typeId))
                AIGame_WriteBit(&c.stateFlags, kCharNoPush, value);
        }
        return 1;
    }
    // The set branch returns even if no character belongs to it, so the single target isn't
    // touched when a set is named.
    if (set) {
        for (int32_t i = 0; i < n; ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                AIGame_WriteBit(&c.stateFlags, kCharNoPush, value);
        }
        return 1;
    }
    if (target)
        AIGame_WriteBit(&target->stateFlags, kCharNoPush, value);
    return 1;
}

int32_t AIAct_DisableNarrowSocks(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    // Only the first word is read, and the count test guards that access. No words, or any other
    // first word, means disabled; the value is stored on every call.
    gAIGameNarrowSocksDisabled = count > 0 && Whole(words[0], "FALSE") ? 0 : 1;
    return 1;
}

int32_t AIAct_MakeMeAGhost(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    // Finishes at once and changes nothing.
    return 1;
}

int32_t AIAct_ProbeMekkin(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    // Holds the script here for as long as the creature has a character, and lets it go on without
    // one.
    return AIGame_CreatureCharacter(creature) ? 0 : 1;
}

int32_t AIAct_SetCanBeBlackSleeped(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // The same bit and word options as the SetCanBeMindControlled row, so whichever of the two
    // runs last decides.
    AIGame_WriteBit(&c->mindControlFlags, B(18),
                    AIGame_SwitchValue(Row(kSwitchOwn, kFieldMindControl, 1, TW | FA, 0), words, count));
    // Without "maxtime=" the character keeps the limit it had.
    if (const char* t = AIGame_FindKeyValue(words, count, "maxtime="))
        c->blackSleepMaxTime = AIScript_WordValue(instance, t);
    return 1;
}

// A target but no truth word writes nothing; no target never finishes.
int32_t AIAct_SetWoozy(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    bool given = false;
    CharacterInstance* target = AIGame_ContainsCharacter(system, words, count, &given);
    if (!target)
        return 0;
    // Searching from the end makes the last truth word decide. A word that holds both spellings
    // counts as true.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (Holds(words[i], "true") || Holds(words[i], "false")) {
            AIGame_WriteBit(&target->behaviourFlags[3], B(23), Holds(words[i], "true") ? 1 : 0);
            break;
        }
    }
    return 1;
}

// Set only, and the script stays on this line for good.
int32_t AIAct_MakeTargetableByTorps(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    // The creature needs a character of its own even when "name=" points to another; without one
    // the row finishes at once.
    if (!target)
        return 1;
    if (first) {
        if (const char* name = AIGame_FindKeyValue(words, count, "name="))
            target = GameHook_Call(system, name);
        for (int32_t i = 0; i < count; ++i)
            if (Holds(words[i], "FALSE"))
                return 0;
    }
    // The named character may not have been found, so the target is tested again before the write.
    if (target)
        target->damageOptions |= B(4);
    return 0;
}

int32_t AIAct_CanBeMagicPushed(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c || count == 0)
        return 1;
    // There is no default here: the bit changes only for "On" or "Off", and the last of them stays
    // in force.
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "On"))
            c->behaviourFlags[5] |= B(0);
        else if (Whole(words[i], "Off"))
            c->behaviourFlags[5] &= ~B(0);
    }
    return 1;
}

// Only the first word counts; without words the row never finishes.
int32_t AIAct_ExplodeOnImpact(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A creature without a character, or a call after the first, returns 0 as well.
    if (!first || !c || count == 0)
        return 0;
    // A first word that is neither "On" nor "Off" leaves the bit alone, but the row still
    // finishes.
    if (Whole(words[0], "On"))
        c->behaviourFlags[5] |= B(1);
    else if (Whole(words[0], "Off"))
        c->behaviourFlags[5] &= ~B(1);
    return 1;
}

// Finds its own target and value instead of using AIGame_RunSwitch, because the layer masks must
// change on the same character along with the bit.
int32_t AIAct_SetAged(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // Supplies the default of 1 and the "Off" and "FALSE" spellings; the character is looked up by
    // hand below.
    const AIGameSwitchRow row = Row(kSwitchOwnElseName, W4, 1, kSwitchOffWhole | FW, B(20));
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        if (const char* name = AIGame_FindKeyValue(words, count, "name="))
            c = GameHook_Call(system, name);
    (void)instance;
    if (!c)
        return 1;
    const int32_t aged = AIGame_SwitchValue(row, words, count);
    AIGame_WriteBit(&c->behaviourFlags[3], B(20), aged);
    constexpr uint32_t kAgedLayer = B(10);
    if (aged) {
        // The mask on the opposite side is emptied whole, not just its aged bit. With addedLayers
        // at 0x3, ageing gives 0x403 and clears removedLayers; turning it off then leaves
        // addedLayers at 0 and removedLayers at 0x400, so the 0x3 doesn't come back.
        c->removedLayers = 0;
        c->addedLayers |= kAgedLayer;
    } else {
        c->addedLayers = 0;
        c->removedLayers |= kAgedLayer;
    }
    return 1;
}

int32_t AIAct_SetNoCharacterCollision(RY_AIACT_ARGS)
{
    // The row is a temporary that lives until the call returns. The bit is set by default and
    // cleared by a word that contains "FALSE".
    return AIGame_RunSwitch(Row(kSwitchOwn, W5, 1, FA, B(0)), system, instance, creature, words, count, first);
}

// ---- character-type words -------------------------------------------------------

namespace {
// Both lookups start null and are supplied through AIGame_SetCharTypeLookups; until then names
// resolve to -1.
AIGameFindCharTypeIndex gFindCharTypeIndex = nullptr;
AIGameGetCharTypeId gGetCharTypeId = nullptr;
} // namespace

// Replaces both functions together. Passing null for either one turns name lookups off.
void AIGame_SetCharTypeLookups(AIGameFindCharTypeIndex findIndex, AIGameGetCharTypeId getId)
{
    gFindCharTypeIndex = findIndex;
    gGetCharTypeId = getId;
}

bool AIGame_HasCharTypeLookups() { return gFindCharTypeIndex && gGetCharTypeId; }

// Resolves in two steps, from name to place and from place to type id. A place of 0 is valid; a
// negative one returns -1 without calling the second function, and so do a null name and missing
// lookups.
int32_t AIGame_TypeIdByName(AISystem* system, const char* name)
{
    if (!name || !gFindCharTypeIndex || !gGetCharTypeId)
        return -1;
    const int32_t place = gFindCharTypeIndex(system, name);
    return place < 0 ? -1 : gGetCharTypeId(system, place);
}
