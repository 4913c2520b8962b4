// Script rows on how characters avoid and greet: the gizmos they steer
// around, their steering record's avoidance bits, walking to the greeter,
// and the wish to chat.

#include "game/aiscript/AIGameActionWords.h"
#include "game/actions/TakeOver.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoAvoid.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/chartypes/CharList.h"
#include "game/characters/SocialActions.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>

namespace {

// Bits of the steering record's movement word.
constexpr uint32_t kAvoidObstacles = 0x2;
constexpr uint32_t kNoJumpToAvoid = 0x4;

// Only a word that is exactly "FALSE", in whatever case, counts, so "name=false" does not. Null
// entries are skipped and a null list gives false.
bool HasFalse(char** words, int32_t count)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrICmp(words[i], "FALSE") == 0)
            return true;
    return false;
}

// The steering record of the caller's character, or of the one "name=" names (none when unknown).
AIMoveObject* NamedSteering(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    // The caller's own character is the default. A "name=" word replaces it even when the lookup
    // finds nobody, so a misspelt name changes no record instead of falling back to the caller.
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (const char* name = AIGame_FindKeyValue(words, count, "name="))
        c = GameHook_Call(system, name);
    // A character may have no AI attached, and firstObject may itself be null, so callers test the
    // result before touching the flags.
    return c && c->ai.creature.ai ? c->ai.creature.ai->firstObject : nullptr;
}

// Changes the given bit and keeps the rest of the word. For example, clearing 0x2 in 0x7 leaves
// 0x5, and setting it again gives 0x7.
void SetBit(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// The avoid switch over the managers of the types: "ALL" switches every
// gizmo of each, else the first of each that has the "name=" name.
void SwitchAvoid(const int32_t* types, int32_t typeCount, char** words, int32_t count, bool matchCase)
{
    // With no world loaded, or a world without a gizmo system, there is nothing to switch and the
    // row quietly does nothing.
    GizmoSys* sys = gCurrentWorld ? GizmoWorld_GizmoSys(gCurrentWorld) : nullptr;
    if (!sys)
        return;
    // Both switches are gathered before anything is changed, so "ALL" and "FALSE" work in either
    // order. Without "FALSE" avoidance is turned on.
    bool all = false, on = true;
    for (int32_t i = 0; words && i < count; ++i) {
        if (words[i] && RyStrICmp(words[i], "ALL") == 0)
            all = true;
        else if (words[i] && RyStrICmp(words[i], "FALSE") == 0)
            on = false;
    }
    // One of "ALL" and "name=" must be given. When both are, "ALL" wins and the name is not used.
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    if (!all && !name)
        return;
    for (int32_t t = 0; t < typeCount; ++t) {
        // A negative type id is not looked up; the manager is then null for that type.
        GizmoManager* manager = types[t] >= 0 ? GizmoSys_GetManager(sys, types[t]) : nullptr;
        if (all)
            GizmoManager_SetAvoidAll(manager, on);
        else
            Gizmo_SetAvoid(GizmoManager_FindNamed(manager, name, matchCase), on);
    }
}

} // namespace

// Obstacle avoidance is switched on unless "FALSE" is among the words. The first-call flag is
// ignored, so the bit is written again on each call, and the row is done at once even when no
// steering record is found.
int32_t AIAct_SetCharacterObstacleAvoid(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    if (AIMoveObject* steering = NamedSteering(system, creature, words, count))
        SetBit(steering->flags, kAvoidObstacles, !HasFalse(words, count));
    return 1;
}

int32_t AIAct_StopCharacterJumpingToAvoid(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    if (AIMoveObject* steering = NamedSteering(system, creature, words, count))
        SetBit(steering->flags, kNoJumpToAvoid, HasFalse(words, count));
    return 1;
}

// Acts on each call, and without a "value=" word it stores 0.
int32_t AIAct_SetWantChat(RY_AIACT_ARGS)
{
    (void)system, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    const char* value = AIGame_FindKeyValue(words, count, "value=");
    // The mask keeps the low two bits, so the stored wish lies between 0 and 3: a value of 2 stays
    // 2, while 5 becomes 1.
    c->chatByte = uint8_t(AIGame_ToInt(value ? AIScript_WordValue(instance, value) : 0.0f) & 3);
    return 1;
}

// Drops the greeter that AIAct_GoToGreeter and AIAct_Greet read. After this, the walking row stays
// unfinished until a greeter is set again, and the greeting row has nobody to start on unless it
// names the opponent.
int32_t AIAct_ClearGreeter(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (c && c->self)
        c->greeter = nullptr;
    return 1;
}

// Returns 0 while the walk goes on. The range is parsed on the first call and kept in the
// instance; the greeter and its position are read afresh on each call, so a moving or replaced
// greeter is still followed.
int32_t AIAct_GoToGreeter(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !c->self || !instance)
        return 1;
    if (first) {
        // Cleared first, so that a range left in the instance by earlier use does not survive when
        // this row gives none.
        instance->offset = 0.0f;
        // The key has nine letters and one separator follows it: in "goalrange=2" at[9] is '=' and
        // the value starts at at + 10. When the word ends right after the key, at + 9 is its
        // terminator, so an empty string is evaluated and nothing past the end is read.
        for (int32_t i = 0; words && i < count; ++i)
            if (const char* at = words[i] ? RyStrIStr(words[i], "goalrange") : nullptr)
                instance->offset = AIGame_Evaluate(instance, at[9] ? at + 10 : at + 9);
        instance->waitTime = 0.01f;
    }
    CharacterInstance* greeter = c->greeter;
    // Having no greeter is not a failure: the row waits here until one is set.
    if (!greeter)
        return 0;
    AIGame_MoveTo(creature, greeter->position, 1, 0.0f, instance->offset);
    instance->lookAt = greeter->position;
    // The arrival test uses the same range as the move above. If the two differed, the character
    // could stop short and never count as arrived.
    if (!AIGame_Arrived(creature, c, greeter->position, instance->offset, true))
        return 0;
    return AIGame_HoldAtTarget(instance, creature);
}

// Works on the character named by "character=" and never falls back to the caller. A missing or
// unknown name ends the row without a request.
int32_t AIAct_CanUseLightUp(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    if (!words || count <= 0)
        return 1;
    const char* name = AIGame_FindKeyValue(words, count, "character=");
    CharacterInstance* target = name ? GameHook_Call(system, name) : nullptr;
    if (!target)
        return 1;
    // The word "false" may stand anywhere in the list and is compared whole, ignoring case.
    bool off = false;
    for (int32_t i = 0; i < count; ++i)
        off |= words[i] && RyStrICmp(words[i], "false") == 0;
    // Light-up is special request kind 15 at level 50; "false" leaves kind 0.
    Character_SetSpecialRequest(target, nullptr, off ? 0 : 15, 0, 50.0f);
    return 1;
}

// Makes the caller join the character coupled to the one in the first player slot. Apart from a
// caller without a character, it returns 0 even after starting the take-over, so the row itself
// never reports that it is finished.
int32_t AIAct_HelpWithCoupledTakeOver(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    constexpr int16_t kGetInAction = 59;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 1;
    CharacterInstance* lead = PlayerSlots[0];
    CharacterInstance* coupled = lead ? lead->coupledObject : nullptr;
    // Nothing is started while the caller is in the get-in action or its action timer still runs.
    // The coupled character must be player controlled and have no controller yet. If it has an
    // entry, the entry may carry no kind bit other than 0x40: 0x40 passes, 0x41 does not.
    if (c->typeBlock.action.id == kGetInAction || c->typeBlock.action.timer > 0.0f || !coupled ||
        !(coupled->stateFlags & kCharPlayerControlled) || coupled->typeBlock.controller ||
        (coupled->entry && (coupled->entry->kindFlags & ~0x40u)))
        return 0;
    // A caller tied to a different controller is released first. The call ends there, so following
    // starts on a later call.
    if (c->typeBlock.controller && c->typeBlock.controller != coupled) {
        TakeOver_Release(c, nullptr);
        return 0;
    }
    // Close enough to join: within both bodies' reach and between their heights.
    const float join = 2.0f * std::max(lead->scaledRadius, coupled->scaledRadius) + c->scaledRadius + 0.1f;
    AIGame_Follow(c, coupled, 0, 0.0f);
    // Distance is measured on the ground plane and compared squared, which avoids a square root.
    // With radii 0.5 for the lead, 0.4 for the coupled one and 0.3 for the caller, join is 2 * 0.5
    // + 0.3 + 0.1 = 1.4, so the squared distance must be below 1.96.
    const float dx = c->position[0] - coupled->position[0], dz = c->position[2] - coupled->position[2];
    const float low = std::min(lead->position[1], coupled->position[1]);
    const float high = std::max(lead->position[1], coupled->position[1]);
    if (dx * dx + dz * dz < join * join && c->position[1] >= low && c->position[1] <= high)
        TakeOver_Begin(c, coupled, 1, 0);
    return 0;
}

// Greets the greeter (on the first call the AI opponent with "Opponent"): done
// after two greetings start; with no one to greet, once the greeting in hand
// leaves its first phase.
int32_t AIAct_Greet(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    CharacterInstance* target = c->greeter;
    if (first) {
        // The count of started greetings lives in the instance because it must last from call to
        // call; the first call resets it.
        instance->scratchBytes[0] = 0;
        for (int32_t i = 0; words && i < count; ++i)
            if (aigame::Holds(words[i], "Opponent"))
                if (CharacterInstance* o = AIGame_CreatureCharacter(creature->opponent))
                    target = o;
    }
    if (target) {
        // The counter moves only when a greeting really starts, since a failed start
        // short-circuits the increment. The second success ends the row.
        if (Character_StartGreet(c, target) && ++instance->scratchBytes[0] >= 2)
            return 1;
        return 0;
    }
    // An id of -1 means there is no greeting action, and testing for it keeps a character whose
    // action id is also -1 from counting as greeting. Sub-state 1 is the phase to wait out.
    if (gSocialActions.greet != -1 && c->typeBlock.action.id == gSocialActions.greet)
        return c->typeBlock.action.subState != 1 ? 1 : 0;
    return 1;
}

// Starts the congratulation every call; "NEGATIVE" on the first call makes it
// the commiserating form for the line.
int32_t AIAct_Congratulate(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The form is chosen once and kept in byte 1, as later calls do not read the words again. Byte
    // 0 belongs to the greeting count in AIAct_Greet.
    if (first) {
        instance->scratchBytes[1] = 0;
        for (int32_t i = 0; words && i < count; ++i)
            if (aigame::Whole(words[i], "NEGATIVE"))
                instance->scratchBytes[1] = 1;
    }
    Character_StartCongratulate(c, instance->scratchBytes[1]);
    return 1;
}

// Covers obstacles and dig spots together, so one "name=" word can switch a gizmo of each type.
// Names are matched without regard to case.
int32_t AIAct_SetObstacleAvoid(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const int32_t types[] = {GizmoObstacle_TypeId, GizmoDig_TypeId};
    if (first)
        SwitchAvoid(types, 2, words, count, false);
    return 1;
}

// Unlike the obstacle row, the name must match in case here.
int32_t AIAct_SetBlowUpAvoid(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const int32_t types[] = {gBlowUpTypeId};
    if (first)
        SwitchAvoid(types, 1, words, count, true);
    return 1;
}

// Takes no type list and has no "ALL" form: without "name=" nothing changes.
int32_t AIAct_SetGizmoAvoid(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    GizmoSys* sys = gCurrentWorld ? GizmoWorld_GizmoSys(gCurrentWorld) : nullptr;
    if (!first || !sys || !words || count < 1)
        return 1;
    if (const char* name = AIGame_FindKeyValue(words, count, "name="))
        Gizmo_SetAvoid(GizmoSys_FindManagedGizmo(sys, -1, name), !HasFalse(words, count));
    return 1;
}
