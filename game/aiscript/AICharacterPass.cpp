// One frame of the game's character AI, run by the per-character update
// after throttling and before anything moves.

#include "game/aiscript/AICharacterPass.h"

#include "game/actions/ActionTypes.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharSlotTable.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIScriptRunner.h"

#include <cstring>

// Runs the character AI as fixed stages that pass their results along in gAIPass, gCharacterSight
// and the characters' own fields. Timers and the truce come first, then the party lists, then one
// loop that updates each brain, applies the movement rules and files characters into the lists.
// Sight, hostility, turrets and the attack order run last because they read the finished lists.
// The counts start from zero in each pass, so the lists hold one frame's characters and stay
// readable until the next pass.
AIPassState gAIPass;

namespace {

// Stands for "no distance" or "no time limit". It is compared with ==, so code that means either
// must assign this exact constant.
constexpr float kFar = 1.0e9f;
// A character with this bit does not count for the truce, gets no party delay, and its attack is
// not a party attack.
constexpr uint32_t kSchedExcluded = 0x1;       // scheduling bit 0
constexpr uint32_t kSchedSign = 0x80000000u;
constexpr uint32_t kKindUntargetable = 1u << 19;
constexpr uint32_t kKindCanFire = 1u << 28;
constexpr uint32_t kFlagCHoverWings = 1u << 8;

bool Alive(const CharacterInstance& c) { return CharAI_Alive(c); }
// A dead character still passes while its deadTime is above zero, so it can stay in the lists for
// that time.
bool AliveOrLingering(const CharacterInstance& c) { return Alive(c) || c.deadTime > 0.0f; }
bool ActiveAlive(const CharacterInstance& c) { return (c.stateFlags & kCharActive) && Alive(c); }
bool PlayerControlled(const CharacterInstance& c) { return c.stateFlags & kCharPlayerControlled; }
bool InAction(const CharacterInstance& c, int16_t id) { return CharAI_InAction(c, id); }
uint32_t Traits(const CharacterInstance& c) { return CharAI_Traits(c); }
bool Party(const CharacterInstance& c) { return c.playerIndex >= 0 && c.playerIndex < kMaxPlayers; }

// Pointers and distances are reset together, since AvoidanceEntry reads a target at kFar as no
// target.
void ClearTargeting(CharacterInstance& c)
{
    CharacterAIBlock& ai = c.ai;
    ai.previousNearest = ai.nearest = ai.target = ai.nextTarget = nullptr;
    ai.previousNearestDistance = ai.nearestDistance = ai.targetDistance = ai.nextTargetDistance = kFar;
    ai.aiFlags &= ~kAIFlagTargetChanging;
}

// Sets the bits in both pad words, so the two stay in step. Without a control block the request is
// simply lost.
void Request(CharacterInstance& c, uint32_t bits)
{
    if (GamePadState* pad = c.typeBlock.control) {
        pad->requested |= bits;
        pad->words[1] |= bits;
    }
}

// The party's follow state and distance are the level's path control system's.
bool PartyFollows() { return gCurrentWorld && AIPathControlSys_IsFollowing(gCurrentWorld->pathControl); }
// Returns 0 without a world or path control. Callers test for more than 0, so that result turns
// off both the off-screen rule and the catch-up with the leader.
float FollowDistance()
{
    const AIPathControlSys* paths = gCurrentWorld ? gCurrentWorld->pathControl : nullptr;
    return paths ? paths->followDistance : 0.0f;
}

// Inactive and dead characters are passed over, so their countdowns stand still instead of running
// out.
void Timers()
{
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!ActiveAlive(c))
            continue;
        c.flags4536 &= ~(1u << 23);
        c.sched &= ~(0x7u << 22);
        c.typeBlock.flags3800 &= ~(1u << 13);
        // The sub mode counts passes and the control value counts time, one after the other. With
        // a sub mode of 3, three passes only lower it, and the value first falls on the fourth. A
        // value of kFar never runs down.
        if (c.controlSubMode) {
            --c.controlSubMode;
        } else if (c.controlValue > 0.0f && c.controlValue != kFar) {
            c.controlValue -= Game_FrameTime;
            if (c.controlValue <= 0.0f) {
                c.controlModeTarget = nullptr;
                c.controlModeGizmo = nullptr;
                c.controlMode = 0;
            }
        }
        // Read ahead of this pass's hostility step, so the flag is the one left from before this
        // frame.
        c.extraReach = (c.ai.aiFlags & kAIFlagSomeoneHostile) ? gAIPass.extraReach : 0.0f;
        // The game cameras keep no pad-limit mode: a pad-limited character's requests stay whole.
        if (c.alertedBy) {
            c.alertTime -= Game_FrameTime;
            if (c.alertTime <= 0.0f)
                c.alertedBy = nullptr;
        }
    }
}

// Begins with the truce on and lets a counted party member end it, either by its own state or
// because the party attacked. If every counted member is untargetable the truce holds after all,
// even against a party attack. With nobody counted it also stays on.
void Truce()
{
    CharacterSightState& s = gCharacterSight;
    // The lock keeps the current value only against this function. PartyLists can still end the
    // truce afterwards.
    if (s.truceLock)
        return;
    s.truce = 1;
    bool counted = false, allUntargetable = true;
    const CharacterInstance* attacker = s.eventA.character;
    const bool partyAttack = attacker && Party(*attacker) && !(attacker->sched & kSchedExcluded);
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || !(p->stateFlags & kCharActive) || !AliveOrLingering(*p) || (p->sched & kSchedExcluded))
            continue;
        counted = true;
        if (!(p->entry && (p->entry->kindFlags & kKindUntargetable)))
            allUntargetable = false;
        if (Character_BreaksTruce(p) || partyAttack)
            s.truce = 0;
    }
    if (counted && allUntargetable)
        s.truce = 1;
}

// Bit 16 puts a character on both sides. Otherwise baddie is tested before neutral, and a
// character with neither bit is a goodie. A full list drops the newcomer. Baddies stop at 64 here
// although their array holds 128, which leaves room for the neutrals added later.
void AddSide(CharacterInstance* c)
{
    AIPassState& p = gAIPass;
    if (c->sideFlags & (1u << 16)) {
        if (p.baddieCount < kAIPassListSize)
            p.baddies[p.baddieCount++] = c;
        if (p.goodieCount < kAIPassListSize)
            p.goodies[p.goodieCount++] = c;
    } else if (c->sideFlags & kCharSideBaddie) {
        if (p.baddieCount < kAIPassListSize)
            p.baddies[p.baddieCount++] = c;
    } else if (c->sideFlags & kCharSideNeutral) {
        if (p.neutralCount < kAIPassListSize)
            p.neutrals[p.neutralCount++] = c;
    } else if (p.goodieCount < kAIPassListSize) {
        p.goodies[p.goodieCount++] = c;
    }
}

// Does two jobs per slot: files the party member on its side, and hands out staggered delays to
// the members no player controls.
void PartyLists()
{
    AIPassState& p = gAIPass;
    const float follow = FollowDistance();
    float nextDelay = 0.0f;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        if (i < gPlayerTable.count && PlayerSlots[1] && PlayerSlots[1] == PlayerFocus1)
            c = PlayerSlots[i == 0 ? 1 : 0];
        if (c && (c->stateFlags & kCharActive) && AliveOrLingering(*c) && !InAction(*c, gFixedActions.deactivated) &&
            !InAction(*c, gHitActions.stunned)) {
            // A member that something is hostile to ends the truce, so this must run after Truce
            // has made its choice.
            if (gCharacterSight.truce && (c->ai.aiFlags & kAIFlagSomeoneHostile))
                gCharacterSight.truce = 0;
            const float* sp = c->typeBlock.screenPoint;
            // Either axis beyond 0.85 counts as off screen: 0.9 is outside, 0.8 is inside. Such a
            // member is left out only when a follow distance is set and bit 2 of byte1501 is
            // clear, and it loses its targets too.
            const bool offScreen = sp[0] < -0.85f || sp[0] > 0.85f || sp[1] < -0.85f || sp[1] > 0.85f;
            if (offScreen && !(c->typeBlock.byte1501 & 2) && follow > 0.0f) {
                ClearTargeting(*c);
                c->ai.aiFlags &= ~kAIFlagTargetChanging;
            } else {
                AddSide(c);
            }
        }
        CharacterInstance* own = PlayerSlots[i];
        if (own && (own->stateFlags & kCharActive) && AliveOrLingering(*own) && !PlayerControlled(*own) &&
            !(own->sched & kSchedExcluded) && Party(*own)) {
            // Delays run 0, 0.2, 0.4 in slot order but are stored under the member's playerIndex.
            // Entries not written here keep the 0.5 set before this call.
            p.partyDelays[own->playerIndex] = nextDelay;
            nextDelay += 0.2f;
        }
    }
}

// A vehicle passes even in the air. Others need the ground, an action with flag 0x40, or the climb
// action with byte1486 at 5.
bool CanNavigate(const CharacterInstance& c)
{
    if (c.onGround || (Traits(c) & kTypeVehicle))
        return true;
    if (const ActionType* a = Character_ActionType(&c); a && (a->flags2 & 0x40))
        return true;
    return InAction(c, gFixedActions.climb) && c.typeBlock.action.byte1486 == 5;
}

// Acts on a character that has stood still for more than 1.5. With the jump ability and byte3815
// at 0 it asks for a jump, otherwise it raises the stuck flag. A non-zero stopByte turns the rule
// off.
void StuckRule(CharacterInstance& c)
{
    if (c.ai.stopByte != 0)
        return;
    if (!(c.stillTime > 1.5f))
        return;
    if ((c.ai.navAbilities & kNavJump) && c.typeBlock.byte3815 == 0) {
        Request(c, kRequestJump);
        // Restarts the wait, so the next jump needs the full time again instead of coming on every
        // pass.
        c.stillTime = 0.0f;
    } else {
        c.ai.aiFlags |= kAIFlagStuck;
    }
}

constexpr uint32_t kSchedDrawnLastFrame = 1u << 16;

// A party member that neither a player nor the AI drives and that fell out of
// view catches up with the leader: it is put down at the leader's respawn point.
void FollowLeader(CharacterInstance& c)
{
    CharacterInstance* leader = PlayerFocus1;
    if (!leader || &c == leader || !Party(c) || (c.sideFlags & kCharAIControlled) || PlayerControlled(c) ||
        !gCharacterSight.gameModeFlag)
        return;
    // Needs the party to be following with a distance above zero, outside a vehicle area.
    if (!PartyFollows() || gVehicleAreaFlag || !(FollowDistance() > 0.0f))
        return;
    if ((c.sched & kSchedDrawnLastFrame) || (c.typeBlock.byte1501 & 2))
        return;
    float at[3] = {leader->typeBlock.respawnPoint[0], leader->typeBlock.respawnPoint[1], leader->typeBlock.respawnPoint[2]};
    if (at[0] == leader->position[0] && at[1] == leader->position[1] && at[2] == leader->position[2])
        at[2] += 0.01f; // never onto the leader itself
    // The position goes first because the grounding and centre point calls work from it. Velocity
    // and still time are cleared so that the old motion does not carry on and StuckRule does not
    // act on the old wait in the next pass.
    Character_SetPosition(&c, at);
    c.yaw = leader->yaw;
    c.velocity[0] = c.velocity[1] = c.velocity[2] = 0.0f;
    Character_ResetIdle(&c);
    c.stillTime = 0.0f;
    Character_AlignToGround(&c);
    Character_PlaceOnGround(&c, 0, 1);
    Character_UpdateCentrePoint(&c);
    Character_SpawnChangeEffect(&c, nullptr);
}

// A player's type says whether it may fire; a non-player with hover wings
// flaps (a jump request) when its stick stays slow while hovering, or fast
// while walking.
void FireAndHover(CharacterInstance& c)
{
    const CharacterParams* params = c.entry ? c.entry->params : nullptr;
    // The always-in-reach bit is rewritten on every call: copied from the type for a player,
    // cleared for anyone else.
    if (PlayerControlled(c) && !(c.sideFlags & kCharAIControlled)) {
        const bool canFire = c.entry && (c.entry->kindFlags & kKindCanFire);
        c.stateFlags = canFire ? c.stateFlags | kCharAlwaysInReach : c.stateFlags & ~kCharAlwaysInReach;
        c.flags4536 &= ~(1u << 9);
    } else {
        c.stateFlags &= ~kCharAlwaysInReach;
    }
    if (PlayerControlled(c) || !params || !(params->flagWords[kFlagWordC] & kFlagCHoverWings) || !c.typeBlock.control) {
        c.typeBlock.hoverInput = 0.0f;
        return;
    }
    // The timer grows while the stick is at or below this speed in hover, or above it on foot.
    // With a walk speed of 1 the threshold is 0.99, and a hovering character with a still stick
    // flaps once more than 0.1 s has built up. On foot it takes more than 1 s. Leaving the
    // condition resets the timer.
    const float v = params->walkSpeed - 0.01f, stick = c.typeBlock.control->stickMagnitude;
    const bool hovering = c.typeBlock.byte3815 == 1;
    const float limit = hovering ? 0.1f : 1.0f;
    if (hovering ? stick <= v : stick > v) {
        c.typeBlock.hoverInput += Game_FrameTime;
        if (c.typeBlock.hoverInput > limit) {
            Request(c, kRequestJump);
            c.typeBlock.hoverInput = 0.0f;
        }
    } else {
        c.typeBlock.hoverInput = 0.0f;
    }
}

// Adds the character to the avoidance list with its priority and drops targets that no longer
// hold. Inactive characters, those with a death callback and living ghosts are left out.
void AvoidanceEntry(CharacterInstance& c)
{
    AIPassState& p = gAIPass;
    if (!(c.stateFlags & kCharActive) || !AliveOrLingering(c) || c.deathCallback)
        return;
    if ((Traits(c) & kTypeGhost) && Alive(c))
        return;
    // The base is 15 for a player, 10 for another party member and 5 for the rest, with
    // priorityBonus added below.
    const uint16_t base = PlayerControlled(c) ? 15 : Party(c) ? 10 : 5;
    const ActionType* a = Character_ActionType(&c);
    const bool apart = (c.sideFlags & kCharSideNeutral) || (c.sched & kSchedSign) || (a && (a->flags2 & 0x100));
    if (apart) {
        // Apart characters sit at 32768, or count down from it when bit 1 of levelFlags84 is set.
        // A neutral with base 5 and bonus 3 then gets 32768 - 8 = 32760.
        const uint16_t own = uint16_t(base + c.priorityBonus);
        c.avoidPriority = (p.levelFlags84 & 2) ? uint16_t(32768 - own) : 32768;
    } else {
        c.avoidPriority = uint16_t(base + c.priorityBonus);
    }
    if (p.avoidCount < kAIPassListSize)
        p.avoid[p.avoidCount++] = &c;
    c.ai.aiFlags |= kAIFlagInAvoidList;
    // A forced target whose record was given up would otherwise be committed as the target.
    if (c.forcedTarget && !(c.forcedTarget->stateFlags & kCharInUse))
        c.forcedTarget = nullptr;
    if (c.ai.target && c.ai.targetDistance == kFar)
        c.ai.target = nullptr;
}

} // namespace

// Without an AI system it returns before clearing anything, so the previous lists stay. A null
// world skips the slot table, and the follow state still comes from gCurrentWorld.
void AIGame_CharacterPass(WorldInfo* world)
{
    AISystem* system = gLevelAISystem;
    if (!system)
        return;
    AIPassState& p = gAIPass;
    p.visibleCount = 0;
    // Only the counts are reset. Entries past a count are leftovers from earlier frames, so
    // readers must stop at the count.
    p.goodieCount = p.baddieCount = p.neutralCount = p.avoidCount = 0;
    p.hostileUnion = 0;
    AIGame_SetPlayers(system, PlayerFocus1, PlayerFocus2);

    Timers();
    Truce();
    for (float& d : p.partyDelays)
        d = 0.5f;
    if (PlayerFocus1 && world)
        CharSlots_Refresh(world->charSlots);
    PartyLists();

    for (int32_t i = 0; i < gCharacterCount; ++i) {
        p.loopIndex = i;
        CharacterInstance& c = gCharacterInstances[i];
        c.slotRecord = 255;
        if (!ActiveAlive(c) || InAction(c, gFixedActions.beenTakenOver) || InAction(c, gFixedActions.mindControl))
            continue;
        const bool navigate = CanNavigate(c);
        // A pad without an engine record is driven by the AI. Last frame's input must go before
        // the brain and the rules below write new requests, while a real pad keeps its input.
        if (GamePadState* pad = c.typeBlock.control; pad && !pad->engineRecord) {
            pad->requested = 0;
            pad->words[1] = 0;
            pad->stickMagnitude = 0.0f;
        }
        // A deactivated character still thinks with bit 6 of +4544 or in its phase 3 (+1488).
        const bool deactivated =
            InAction(c, gFixedActions.deactivated) && !(c.flags4544 & 0x40) && c.typeBlock.action.bytes2[0] != 3;
        // This skip comes after the pad reset, so a frozen or deactivated character does not go on
        // acting on old input.
        if (deactivated || InAction(c, gFixedActions.frozen) || (c.flags4544 & (1u << 19)))
            continue;
        if (c.sideFlags & kCharAIControlled)
            AddSide(&c);
        // An inert character gets no brain update and no movement rules, but it can still be
        // listed on a side and in the avoidance list.
        if (!(c.sideFlags & kCharInert)) {
            p.hostileUnion |= c.hostilityMask;
            // Ability 0x10 is hidden from the update while a player is not grappling, then put
            // back, so the character's own setting survives.
            uint32_t saved = c.ai.navAbilities;
            if (PlayerControlled(c) && !InAction(c, gFixedActions.grapple) && !InAction(c, gFixedActions.grappleCatch))
                c.ai.navAbilities &= ~0x10u;
            AIGame_UpdateCharacter(system, &c, navigate, c.updateTime, (c.sched & kCharUpdatedThisFrame) ? 1 : 0);
            if (PlayerControlled(c))
                c.ai.navAbilities = saved;
            // Must come before StuckRule, which lets a character jump only while this byte is 0.
            if (!PlayerControlled(c) && Party(c))
                c.typeBlock.byte3815 = 0;
            if (!PlayerControlled(c))
                StuckRule(c);
            else if (c.flags4544 & (1u << 21))
                AIScript_Update(system, &c, &c.ai.creature, c.ai.creature.scriptInstance, Game_FrameTime, 1);
            FollowLeader(c);
            FireAndHover(c);
        }
        AvoidanceEntry(c);
        // A player moving faster than tiptoeing can be heard.
        const CharacterParams* params = c.entry ? c.entry->params : nullptr;
        if (PlayerControlled(c) && c.onGround && params && c.typeBlock.control &&
            c.typeBlock.control->stickMagnitude > params->tiptoeSpeed)
            c.flags4532 |= kCharHeardMoving;
        // A character that never entered the avoidance list and is not lingering after death must
        // not keep a target.
        if (!(c.ai.aiFlags & kAIFlagInAvoidList) && !(c.deadTime > 0.0f)) {
            c.ai.previousNearest = nullptr;
            c.ai.target = nullptr;
        }
    }
    // Neutrals go behind the baddies before the sight step, so goodies are matched against both.
    // The crowd count below therefore includes them.
    for (int32_t i = 0; i < p.neutralCount && p.baddieCount < kAIPassListSize * 2; ++i)
        p.baddies[p.baddieCount++] = p.neutrals[i];
    const float crowd = float(p.baddieCount);
    // Grows with the square of the count: 10 characters at 1/60 s give 100 / 60 * 0.5, about 0.83.
    p.crowdPressure = crowd * crowd * Game_FrameTime * 0.5f;

    CharacterPool_UpdateSight(gCharacterLevel.pool, 2, p.goodieCount, p.goodies, p.baddieCount, p.baddies,
                              float(p.sightStep));
    // No steering over the avoidance list is given: each brain steers itself.
    if (gCharacterSight.truce)
        for (CharacterInstance* c : PlayerSlots)
            if (c)
                c->ai.aiFlags &= ~kAIFlagSomeoneHostile;
    // Runs after sight and after a truce has cleared the party's hostile flags. The union holds
    // the masks of the characters whose brains ran in this pass.
    AIGame_UpdateHostility(system, p.avoidCount, p.avoid, p.goodieCount, p.goodies, p.baddieCount, p.baddies,
                           &p.hostileUnion);
    GizmoTurret_FindTarget(world, p.goodieCount, p.goodies, p.baddieCount, p.baddies);
    AISpawners_UpdateStagger(system, Game_FrameTime);
    AttackOrder_Update();
}
