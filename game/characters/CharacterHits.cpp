/*
 * Decides what a hit does to a character. Character_TakeHit sends it through immunities, blocking,
 * the shield, the stun stage and protection, in that order, and a hit that gets past them meets
 * one chain of outcomes from deactivation to death or lost points. Stun, hit reaction, air death
 * and deactivation each reset the action state, then fill the shared action block with their own
 * action, animation and times. Extra options for a single hit arrive through gHitSideChannel,
 * which is copied and reset before the hit is worked out.
 */
#include "game/characters/CharacterHits.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/sound/GameSfx.h"
#include "game/chartypes/CharText.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPredicates.h"

#include "game/actions/ActionIds.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/Balloon.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/TakeOver.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterTint.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/pickups/GizmoPickup.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/pickups/PickupsInstall.h"
#include "game/pickups/StudValues.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/AnimationNames.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "game/app/PlayModes.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleRequests.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>

#include <cstdlib>

HitSideChannel gHitSideChannel;
HitSettings gHitSettings;
HitActionIds gHitActions;
int16_t gBasicBoltType = 0;

namespace {

constexpr int32_t kSoundHeavy = 117;
constexpr int32_t kSoundPunch = 113;
constexpr int32_t kSoundVehicleArea = 61;
constexpr int32_t kSoundShield = 89;
constexpr uint32_t kActionBlocks = 0x4000000; // first flag word: blocks blockable hits
constexpr uint32_t kWasHit = 0x2;             // +4532 bit 1
constexpr uint32_t kBoltHit = 0x8;            // +4532 bit 3
constexpr uint32_t kTakesOnePoint = 0x2000;   // +4565 bit 5 (bit 13 of +4564)
constexpr uint32_t kHurtsOnContact = 0x8000;  // +4557 bit 7
constexpr uint32_t kStateBit2 = 0x4;
constexpr uint32_t kRestoredType = 1u << 30;  // list entry: "beast"
constexpr uint32_t kBackToNormal = 1u << 10;  // flag word D: "deactivate_backtonormal"
constexpr uint32_t kDieTargetedMark = 0x40;   // +1492 bit 6

bool Is(const CharacterInstance* c, int16_t action)
{
    // An id of -1 is refused first, because a character in no action also holds -1 and would
    // otherwise match every action id that is not set.
    return c && action != -1 && c->typeBlock.action.id == action;
}

bool HasTrait(const CharacterInstance* c, uint32_t trait)
{
    return c && c->entry && c->entry->params && (c->entry->params->traits & trait);
}

bool IsPlayer(const CharacterInstance* c)
{
    return c && c->playerIndex >= 0;
}

int32_t Message(CharacterInstance* c, const char* state) { return AIGame_CharacterMessage(c, state); }

// A game sound at the point, for the player (-1: for no player).
void Sound(int32_t sound, const float* at, int32_t player)
{
    // The last argument is a mask with one bit per player: player 1 gives 2, and -1 gives 0. The
    // range check also keeps the shift below the width of the word.
    GameSfx_Play(sound, at, player >= 0 && player < 32 ? 1u << player : 0u);
}

void Rumble(CharacterInstance* c, float strength) { Character_RumbleStrength(c, strength); }

const CharDefinition* DefinitionOf(const CharacterInstance* c)
{
    return c && c->record ? c->record->definition : nullptr;
}

// The victim's model has the animation.
bool HasAnim(CharacterInstance* c, int32_t animation) { return CharDef_HasAnim(DefinitionOf(c), animation) != 0; }

// The animation's length in seconds, 0 without it.
float AnimLength(CharacterInstance* c, int32_t animation)
{
    CharAnimInfo info;
    return CharDef_GetAnimInfo(DefinitionOf(c), animation, &info) ? info.time : 0.0f;
}

int32_t AttackerPlayer(const CharacterInstance* attacker)
{
    // Only players 0 and 1 are reported; a higher index gives -1, the same as no attacker.
    return attacker && attacker->playerIndex >= 0 && attacker->playerIndex <= 1 ? attacker->playerIndex : -1;
}

// The action's block flag (first flag word bit 0x4000000).
bool ActionBlocks(const CharacterInstance* c)
{
    const ActionType* t = Character_ActionType(c);
    return (t && (t->flags & kActionBlocks)) || Is(c, gHitActions.block) || Is(c, gHitActions.hold);
}

int32_t AngleDifference(uint16_t a, uint16_t b)
{
    // Subtracting in 16 bits and reading the result as signed gives the shorter turn across the
    // wrap: 0x1000 minus 0xF000 is 0x2000, or 8192, not a large negative number.
    return static_cast<int16_t>(static_cast<uint16_t>(a - b));
}

// The victim lets go of the item in its hands.
void DropItem(CharacterInstance* c)
{
    if (ItemSlot* held = Character_GetHeldItem(c))
        Character_DropItem(c, held, 0, nullptr);
}

uint16_t Random16() { return static_cast<uint16_t>(Game_Random()); }

// A random value in lo..hi.
float RandomBetween(float lo, float hi)
{
    // Dividing by 65535, the largest draw, lets both ends of the range come up.
    return lo + (hi - lo) * static_cast<float>(Random16()) / 65535.0f;
}

// Throws a dying victim away from its attacker in place of the ordinary death. The reset comes
// before the new action is set, and the fields written after that belong to the flight.
void StartDieAir(CharacterInstance* attacker, CharacterInstance* victim)
{
    const int32_t animation = HasAnim(victim, 207) ? 207 : 5;
    Character_DetachFromGizmos(victim, 0);
    Character_ResetActionState(victim);
    Character_SetAction(&victim->typeBlock.action, gHitActions.dieAir);
    CharActionBlock& a = victim->typeBlock.action;
    a.animation = static_cast<int16_t>(animation);
    // The flight's clock runs up from 0 to its length, as the action's hit step reads them.
    a.timer = 0.0f;
    a.value = 2.0f;
    a.partner = static_cast<int8_t>(AttackerPlayer(attacker));
    // The victim keeps one point during the flight, so this is not yet its death.
    victim->hitPoints = 1;
    const float dx = victim->centre[0] - attacker->centre[0];
    const float dz = victim->centre[2] - attacker->centre[2];
    // The yaw leads from the attacker to the victim in units of 65536 to a full turn; 10430.378 is
    // 65536 divided by two pi. Equal dx and dz above zero give 8192, an eighth of a turn. Without
    // any dx the yaw is set directly to 0 or 32768.
    const int32_t yaw = dx == 0.0f ? (dz >= 0.0f ? 0 : 32768) : static_cast<int32_t>(std::atan2(dx, dz) * 10430.378f);
    float speed = gGameConfig.dieAirSpeed * RandomBetween(0.8f, 1.2f);
    // The chance is a percentage: a draw of 0 to 99 must fall below it, so 0 turns it off and 100
    // makes it certain.
    const bool noGravity = static_cast<int32_t>(Random16() % 100) < gGameConfig.dieAirNoGravityChance;
    if (noGravity) {
        a.flags |= 0x200u;
        victim->velocity[1] = gGameConfig.dieAirJumpSpeed * RandomBetween(0.2f, 0.5f);
        // A flight without gravity goes flatter and faster: 1.6 to 2.4 times the set speed
        // sideways, but only 0.2 to 0.5 of the jump speed upwards.
        speed *= 2.0f;
    } else {
        a.flags &= ~0x200u;
        victim->velocity[1] = gGameConfig.dieAirJumpSpeed * RandomBetween(0.8f, 1.2f);
    }
    a.velocityX = RySinAngle(yaw) * speed;
    a.velocityZ = RyCosAngle(yaw) * speed;
    // The body is turned half a turn from the flight, so the victim faces the attacker while
    // moving away.
    if (!(victim->sideFlags & kCharInert))
        victim->bodyYaw = static_cast<uint16_t>(yaw + 32768);
    CharAnim_SetNow(&victim->animation, animation);
    victim->protectionTimer = 0.4f;
    if (IsPlayer(attacker))
        Rumble(attacker, 1.0f);
}

// The stun animations: the heavy stun, the stun-and-fall ones, and the ten
// (stun, stunned) pairs; the name table's flags of a knock-down and of a held one.
constexpr int32_t kAnimHeavyStun = 588;
constexpr int32_t kStunAndFall[] = {209, 303, 304};
constexpr int32_t kStunPairs = 10;
constexpr uint32_t kAnimKnockDown = 0x20;
constexpr uint32_t kAnimHeld = 0x100;

// How long one half of a stun pair lasts: the stun time for a looping one.
float StunPartLength(CharacterInstance* c, int32_t animation, float stunTime)
{
    // A missing half counts as 0, so a pair with one animation is measured by that one alone.
    if (!HasAnim(c, animation))
        return 0.0f;
    return CharDef_GetAnimFlag17(c->record, animation) ? stunTime : AnimLength(c, animation);
}

// The character turns to face the point: its yaw, and its body unless that is held.
void FaceTowards(CharacterInstance* c, const float* point)
{
    const float dx = point[0] - c->centre[0], dz = point[2] - c->centre[2];
    const int32_t yaw = dx == 0.0f ? (dz >= 0.0f ? 0 : 32768) : static_cast<int32_t>(std::atan2(dx, dz) * 10430.378f);
    // All three yaws are set together so that the turn is immediate and no older target yaw
    // remains.
    c->yaw = c->facingYaw = c->targetYaw = static_cast<uint16_t>(yaw);
    if (!(c->sideFlags & kCharInert))
        c->bodyYaw = static_cast<uint16_t>(yaw);
}

bool Stunned(const CharacterInstance* c)
{
    return Is(c, gHitActions.stunned);
}

// One in three, drawn from the game random.
bool OneInThree()
{
    // Dividing by 65536 keeps the value below 1. Draws 0 to 21845 pass, which is 21846 of 65536.
    return static_cast<float>(Random16()) * (1.0f / 65536.0f) < 0.33333334f;
}

// A "beast" or "deactivate_backtonormal" character is restored instead of dying.
bool Restored(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return (c->entry && (c->entry->kindFlags & kRestoredType)) || (p && (p->flagWords[kFlagWordD] & kBackToNormal));
}

bool Deactivated34(const CharacterInstance* c)
{
    return FixedAction_Is(c->typeBlock.action.id, gFixedActions.deactivated) &&
           (c->typeBlock.action.subState == 3 || c->typeBlock.action.subState == 4);
}

// The immunities a victim's action gives.
bool ActionImmune(const CharacterInstance* attacker, const CharacterInstance* victim, int32_t damage, uint32_t flags)
{
    if (HasTrait(victim, kTypeGhost) || Is(victim, gHitActions.dieAir) || Is(victim, gHitActions.dieGround) ||
        Is(victim, gHitActions.grabThrow))
        return true;
    // A victim in these two deactivated stages cannot be hit by a player character that nobody is
    // controlling at the moment.
    if (Deactivated34(victim) && IsPlayer(attacker) && !(attacker->stateFlags & kCharPlayerControlled))
        return true;
    // A slam with damage -1 gets past the landing and jump immunities in this block; the tests
    // before and after it still apply.
    if (!(damage == -1 && (flags & kHitSlam))) {
        const CharActionBlock& a = victim->typeBlock.action;
        if (Is(victim, gHitActions.landLunge) || Is(victim, gHitActions.landSlam))
            return true;
        if (FixedAction_Is(a.id, gFixedActions.jump) && (a.subState == 3 || a.subState == 4))
            return true;
        if (Is(victim, gHitActions.landJump) && a.animation == 91 && HasTrait(victim, kTypeSuperStrength))
            return true;
    }
    if (IsPlayer(victim) && FixedAction_Is(victim->typeBlock.action.id, gFixedActions.specialMoveAttacker) &&
        victim->typeBlock.action.target)
        return true;
    // An action with this flag gives immunity, except when castingHitMode is 1 and the attacker is
    // a player whose type is marked "evil".
    const ActionType* t = Character_ActionType(victim);
    if (t && (t->flags2 & 0x4u))
        return !(gHitSettings.castingHitMode == 1 && IsPlayer(attacker) &&
                 CharText_HasFlag(attacker->entry, "evil"));
    return false;
}

void ReleaseForHit(CharacterInstance* attacker, CharacterInstance* victim, uint32_t flags)
{
    // A builder knocked off its work scatters its pile, bursting and keeping a quarter in place.
    if (Is(victim, gHitActions.buildIt) && !Character_IsFastBuildOrProtected(victim))
        if (auto* pile = dynamic_cast<GizmoBuildIt*>(static_cast<GizmoBase*>(victim->typeBlock.action.object)))
            GizmoBuildIt_Scatter(pile, true, true);
    const CharActionBlock& a = victim->typeBlock.action;
    if (Is(victim, gHitActions.magicPushed) && a.subState == 6)
        return;
    // A player in the middle of one of these actions keeps its gizmo and its spell, since
    // returning here skips both the detach and the spell's end below.
    if (IsPlayer(victim)) {
        if (Is(victim, gHitActions.punch) || Is(victim, gHitActions.combo) || Is(victim, gHitActions.gizItem) ||
            Is(victim, gHitActions.alterEgo))
            return;
        if (FixedAction_Is(a.id, gFixedActions.specialMoveAttacker) && attacker && a.target == attacker &&
            (flags & kHitSpecialPartner))
            return;
        const ActionType* t = Character_ActionType(victim);
        if (t && (t->flags2 & 0x2000u))
            return;
    }
    Character_DetachFromGizmos(victim, 0);
    // Its spell action ends (its sound and its held target).
    Character_EndSpellAction(SpellCharacter_Find(victim));
}

constexpr int64_t kCharacterStudsValue = 1250;

bool CoinArea()
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->area && (world->area->flags & kAreaBonus);
}

// A dying non-player's value by the first rule that applies: its type's coin
// value in an area that drops coins, the character studs extra's value; -1
// when neither does.
int64_t DropValue(const CharacterInstance* victim)
{
    // A type without parameters is worth 0 here, not -1. The difference matters to DeathReward,
    // which makes up a value of its own only for a negative result.
    if (CoinArea())
        return victim->entry && victim->entry->params ? int64_t(victim->entry->params->coinValue) : 0;
    if (Extras_IsOn("CHEAT_CHARACTER_STUDS"))
        return kCharacterStudsValue;
    return -1;
}

// The value and hearts leave the victim's centre upwards, for no one in
// particular; a small value is split at random.
void SpawnValue(int64_t value, int32_t hearts, const float* at, int32_t randomSplit)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    // With neither value nor hearts nothing is spawned. A negative value is turned into 0 before
    // the unsigned cast, which would otherwise make it enormous.
    if (at && (value > 0 || hearts > 0))
        Pickups_SpawnValue(value > 0 ? static_cast<uint64_t>(value) : 0, hearts, 0, at, kUp, -1, 1.0f,
                           kPickupNoGround, nullptr, randomSplit, 0);
}

// What a dying non-player leaves: its value and whether a heart comes too.
struct DeathDrop {
    int64_t value = 0;
    int32_t heart = 0;
};

// A dying player spills its studs; a non-player's drop is decided here and
// spawned only once it is sure to die.
DeathDrop DeathReward(CharacterInstance* victim)
{
    DeathDrop drop;
    if (IsPlayer(victim)) {
        if (!gHitSettings.studLossLock)
            Pickups_SpillStuds(victim, 1);
        return drop;
    }
    drop.value = DropValue(victim);
    // When no rule gave a value, a frozen victim, or one with this flag, leaves 50, 60, 70 or 80,
    // and others leave nothing.
    if (drop.value < 0)
        drop.value = FixedAction_Is(victim->typeBlock.action.id, gFixedActions.frozen) || (victim->flags4544 & 0x80000u)
                         ? 50 + 10 * static_cast<int64_t>(Random16() % 4)
                         : 0;
    drop.heart = Pickups_RollHeartDrop();
    return drop;
}

// The flourish of a random split only for small values outside coin areas.
void SpawnDeathDrop(const DeathDrop& drop, const CharacterInstance* victim)
{
    // A value of 1250 outside a coin area is split at random; 2500 or more is not. A player's drop
    // is empty, so nothing is spawned for it here.
    if (drop.value || drop.heart)
        SpawnValue(drop.value, drop.heart, victim->centre, drop.value < 2500 && !CoinArea() ? 1 : 0);
}

// A creature's carried studs are spilled as pickups before its container goes.
void SpillCarriedStuds(CharacterInstance* victim)
{
    StudContainer* box = victim->studContainer;
    if (IsPlayer(victim) || !box || box->studs <= 0 || gHitSettings.keepCarriedStuds)
        return;
    SpawnValue(box->studs, 0, victim->centre, 0);
    // Emptied after the spill, so that a later call finds nothing left to spawn again.
    box->studs = 0;
}

// Hit points taken by a hit: a driven vehicle left without any drops a pickup for a player's hit.
void LoseHitPointsTo(CharacterInstance* attacker, CharacterInstance* victim, int32_t points)
{
    Character_LoseHitPoints(victim, points);
    Vehicles_OnHitWithoutHitPoints(attacker, victim);
}

} // namespace

int32_t Character_CanBeStunned(const CharacterInstance* c, int32_t, const HitBolt* bolt, uint32_t flags)
{
    // The second argument plays no part in the answer. Frozen victims and the two flagged kinds
    // are refused whatever the hit is.
    if (!c || (c->flags4548 & 0x4000000u) || FixedAction_Is(c->typeBlock.action.id, gFixedActions.frozen) ||
        (c->flags4544 & 0x80000u))
        return 0;
    // The bolt's own flags are joined to the hit's, so either of them can forbid the stun.
    if ((flags | (bolt ? bolt->flags69 : 0)) & kHitNeverStun)
        return 0;
    if (IsPlayer(c) && !(flags & kHitStunsPlayers))
        return 0;
    return 1;
}

int32_t Character_StunTest(const CharacterInstance* c, int32_t ignored, const HitBolt* bolt, uint32_t flags)
{
    return Character_CanBeStunned(c, ignored, bolt, flags);
}

// Collects the stun animations the victim's model has, picks one at random and starts the stunned
// action with it. In kind, bit 8 offers the heavy stun, bit 2 the roll for stun-and-fall and bit 4
// the plain hit animation. Returns 0 when the victim cannot be stunned or has no suitable
// animation, 2 for a knock-down and 1 for other stuns.
int32_t Character_Stun(CharacterInstance* victim, CharacterInstance* attacker, float stunTime, uint32_t flags,
                       uint32_t kind, int32_t forced, float minimum)
{
    if (!Character_CanBeStunned(victim, 0, nullptr, flags))
        return 0;
    const bool isForced = forced >= 0 && HasAnim(victim, forced);
    int32_t candidates[16];
    int32_t count = 0;
    const auto add = [&](int32_t animation) {
        if (count < 16 && HasAnim(victim, animation))
            candidates[count++] = animation;
    };
    if (isForced) {
        candidates[count++] = forced;
    } else {
        if ((kind & 8) && (flags & kHitHeavy))
            add(kAnimHeavyStun);
        bool chosen = false;
        if ((kind & 2) && IsPlayer(attacker) && !(flags & kHitSlam)) {
            const CharacterParams* p = victim->entry ? victim->entry->params : nullptr;
            // The type's chance is stored in 128ths: 64 gives 0.5. If the roll succeeds but the
            // model has none of these animations, chosen stays false and the ordinary pairs are
            // used.
            const float chance = p ? float(p->stunDieChance) / 128.0f : 0.0f;
            if (RyRandFloat() < chance) {
                const int32_t before = count;
                for (int32_t animation : kStunAndFall)
                    add(animation);
                chosen = count > before;
            }
        }
        if (!chosen) {
            // With a minimum of 2 s and a shortest pair of 2.5 s, the first pass finds nothing,
            // the second allows up to 3 s and accepts it. A minimum of 0 skips this search.
            const int32_t before = count;
            // Pairs short enough for the minimum, which grows once when none is.
            for (int32_t pass = 0; minimum > 0.0f && pass < 2 && count == before; ++pass, minimum += 1.0f)
                for (int32_t pair = 0; pair < kStunPairs; ++pair) {
                    const int32_t start = kAnimStun + pair, loop = kAnimStunned + pair;
                    const bool hasStart = HasAnim(victim, start), hasLoop = HasAnim(victim, loop);
                    if ((hasStart || hasLoop) &&
                        StunPartLength(victim, start, stunTime) + StunPartLength(victim, loop, stunTime) < minimum)
                        add(hasStart ? start : loop);
                }
            // With no pair short enough, or no minimum given, every pair the model has is offered;
            // add drops the ones it lacks.
            if (count == before)
                for (int32_t pair = 0; pair < kStunPairs; ++pair)
                    add(HasAnim(victim, kAnimStun + pair) ? kAnimStun + pair : kAnimStunned + pair);
            if ((kind & 4) && !(flags & kHitSlam))
                add(kAnimTakeHit);
        }
    }
    if (!count)
        return 0;
    int32_t pick = 0;
    if (count > 1) {
        const uint32_t r = Random16();
        // Splits the 16-bit draw into equal steps without reaching count. For three candidates the
        // step is 65535 / 3 + 1 = 21846, and the largest draw, 65535, gives index 2.
        pick = static_cast<int32_t>(r / (65535u / static_cast<uint32_t>(count) + 1u));
    }
    const int32_t animation = candidates[pick];
    Character_DetachFromGizmos(victim, 0);
    Character_ResetActionState(victim);
    // Saved across the reset and written back at the end, because Character_HitReaction chooses by
    // this byte and a stun must not change it.
    const uint8_t kept = victim->typeBlock.byte3815;
    Character_SetAction(&victim->typeBlock.action, gHitActions.stunned);
    CharActionBlock& a = victim->typeBlock.action;
    if (kind)
        a.flags2 |= 0x200;
    a.partner = static_cast<int8_t>(AttackerPlayer(attacker));
    a.animation = static_cast<int16_t>(animation);
    // A forced animation is only recorded in the action block; it is not started here.
    if (!isForced)
        CharAnim_SetNow(&victim->animation, animation);
    // The slide: the animation's own speed, brisk at least unless it knocks down.
    const uint32_t nameFlags = AnimationNames_Flags(animation);
    const bool knockDown = (nameFlags & kAnimKnockDown) != 0;
    float slide = CharDef_GetAnimZSpeed(victim->record, animation);
    // A speed of 0 or less becomes 1, 0.3 is raised to 0.8, and 2 stays 2. Knock-downs and the
    // plain hit animation keep their own speed, even 0.
    if (!knockDown && animation != kAnimTakeHit)
        slide = slide <= 0.0f ? 1.0f : std::max(slide, 0.8f);
    a.velocityZ = slide;
    a.value = stunTime;
    // The length, counted down by the action's hit step; a held stun skips the slide.
    const bool loops = CharDef_GetAnimFlag17(victim->record, animation) != 0;
    const float length = AnimLength(victim, animation);
    // A forced stun lasts the fight settings' stun time, not the stunTime argument, and does not
    // slide.
    if (isForced) {
        a.subState = 1;
        a.timer = gFightSettings.stunTime;
        a.velocityZ = 0.0f;
    } else if (nameFlags & kAnimHeld) {
        a.subState = 1;
        a.timer = loops ? stunTime : length;
    } else {
        a.subState = 0;
        if (attacker && attacker != victim)
            FaceTowards(victim, attacker->centre);
        // A looping animation has no end of its own, so it runs for the stun time, or for a random
        // 1 to 1.5 s when none is given. A single-run animation lasts its own length, or 0.6 s if
        // that is unknown.
        if (loops)
            a.timer = stunTime > 0.0f ? stunTime : RandomBetween(1.0f, 1.5f);
        else
            a.timer = length > 0.0f ? length : 0.6f;
    }
    victim->typeBlock.byte3815 = kept;
    return knockDown ? 2 : 1;
}

int32_t Character_TakeHitEx(CharacterInstance* victim, CharacterInstance* attacker, float stunTime, uint32_t flags,
                            uint32_t kind, int32_t forced, float minimum)
{
    return Character_Stun(victim, attacker, stunTime, flags, kind, forced, minimum);
}

// Picks a flinch animation from the last bolt, the attacker and the victim's flags, then starts
// the hit action with it. If nothing fits, it leaves the action, the protection time and the
// facing untouched.
void Character_HitReaction(CharacterInstance* victim, CharacterInstance* attacker, int32_t setProtection,
                           int32_t turnToAttacker)
{
    if (!victim)
        return;
    // The last bolt's record in the game's bolt types and its bound hit animation.
    const BoltType* bolt = victim->lastBoltType >= 0 ? BoltType_Get(victim->lastBoltType) : nullptr;
    const int32_t boltExists = bolt ? 1 : 0;
    const int32_t boltAnimation = bolt ? bolt->animation : -1;
    // A player flinches only from an attacker with this flag, or from a known bolt type whose
    // animation is not 0.
    if (IsPlayer(victim) && !(attacker && (attacker->flags4548 & 0x200u)) && !(boltExists && boltAnimation != 0))
        return;
    // The tests below run in order of priority, and each asks whether the model has the animation,
    // so a missing one leaves the choice to what follows.
    int32_t animation = -1;
    if (victim->typeBlock.byte3815 == 1 && HasAnim(victim, 64))
        animation = 64;
    else if (boltAnimation >= 0 && boltExists && HasAnim(victim, boltAnimation))
        animation = boltAnimation;
    else if (attacker && (attacker->flags4548 & 0x200u) && HasAnim(victim, 450))
        animation = 450;
    else if (victim->lastBoltType == gBasicBoltType && victim->typeBlock.byte3815 != 1 &&
             !(attacker && Is(attacker, gHitActions.punch))) {
        static const int32_t kHurt[] = {63, 64, 445, 446, 447, 204};
        int32_t have[6];
        int32_t n = 0;
        for (int32_t h : kHurt)
            if (HasAnim(victim, h))
                have[n++] = h;
        if (n) {
            const uint32_t r = Random16();
            // The same even split as in Character_Stun: with all six animations the step is 10923,
            // and the largest draw gives index 5.
            animation = have[r / (65535u / static_cast<uint32_t>(n) + 1u)];
        }
    } else if ((victim->flags4532 & kBoltHit) && HasAnim(victim, 63)) {
        animation = 63;
    }
    if (animation < 0)
        return;
    const uint8_t kept = victim->typeBlock.byte3815;
    Character_ResetActionState(victim);
    Character_SetAction(&victim->typeBlock.action, gHitActions.takeHit);
    victim->typeBlock.action.animation = static_cast<int16_t>(animation);
    const float length = AnimLength(victim, animation);
    victim->typeBlock.action.timer = length > 0.0f ? length : 1.0f; // counted down by the action's hit step
    victim->typeBlock.action.partner = static_cast<int8_t>(AttackerPlayer(attacker));
    CharAnim_SetNow(&victim->animation, animation);
    victim->typeBlock.byte3815 = kept;
    // Reached only when a reaction really starts, so a victim without a fitting animation gets no
    // protection from here.
    if (setProtection)
        victim->protectionTimer = 0.4f;
    if (turnToAttacker && attacker && attacker != victim && (victim->sched & kCharTurnsToAttackers))
        FaceTowards(victim, attacker->centre);
}

// Lets the shield take a hit in place of the victim's hit points. The sound and the player's
// rumble come first, so they happen even when the shield loses nothing.
void Character_ShieldHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t damage)
{
    if (attacker && (attacker->stateFlags & kCharStateMask) == 0)
        attacker = nullptr;
    // Both are references into the victim's block, so the assignments below change the shield
    // itself.
    float& strength = victim->typeBlock.shield;
    float& cooldown = victim->typeBlock.sparkle;
    // While its cooldown runs, a full shield loses nothing to attackers that are not players,
    // unless the attacker is being eaten. A player's hit still counts.
    if (strength == 1.0f && cooldown > 0.0f && attacker && !IsPlayer(attacker) &&
        !FixedAction_Is(attacker->typeBlock.action.id, gFixedActions.eaten))
        damage = 0;
    Sound(kSoundShield, victim->centre, AttackerPlayer(attacker));
    if (IsPlayer(victim))
        Rumble(victim, 0.75f);
    if (gHitSettings.playerProtection && IsPlayer(victim))
        return;
    uint8_t& points = victim->typeBlock.shieldHitPoints;
    if (points && damage >= 1) {
        // Compared before subtracting, because the count is an unsigned byte: 5 damage against 3
        // points gives 0 instead of wrapping to 254.
        points = static_cast<uint8_t>(damage >= points ? 0 : points - damage);
        if (points == 0) {
            cooldown = 0.5f;
            // A strength of 0 fails the shield test in Character_TakeHit, so the next hit goes
            // past the shield.
            strength = 0.0f;
            Rumble(attacker, 0.8f);
        } else {
            cooldown = gHitSettings.shieldCooldown;
            Rumble(attacker, 0.5f);
        }
        return;
    }
    // Reached when the shield had no points left to lose or the damage was below 1.
    Rumble(attacker, 0.1f);
}

// A negative damage means all the victim's points. Returns 2 when the victim is killed in the
// final chain, 1 for a stun in the stun stage or a plain loss of points, and 0 otherwise,
// including the outcomes that spare a dying victim.
int32_t Character_TakeHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t damage, uint32_t flags,
                          int32_t noSpecialDeath)
{
    // No hit lands on an inactive, dying or dead victim, nor while hits are off.
    if (!victim || (victim->stateFlags & kCharStateMask) != kCharStateMask || (victim->stateFlags >> 24) != 0 ||
        victim->deadTime > 0.0f || gHitSettings.hitsDisabled)
        return 0;
    // The side channel applies to this call only.
    const HitSideChannel side = gHitSideChannel;
    // Reset before anything below can cause another hit, so a nested call does not inherit these
    // options.
    gHitSideChannel = HitSideChannel{};
    // Drawn before the remaining refusals, although only the later roll for deactivation reads it,
    // so the game random advances the same way whether or not that roll is reached.
    const uint16_t random = Random16();
    // A held victim only notes the hit.
    if (victim->pairingRole == 2 && victim->pairPartner) {
        victim->flags4532 |= kWasHit;
        return 0;
    }
    // Self-hits and the default flags.
    if (attacker == victim && (flags & kHitBolt) && !(side.bolt && (side.bolt->flags23 & 0x1000)))
        return 0;
    // A hit given without flags gets a default set by who attacks. Without an attacker the flags
    // stay 0, and the tests on them below fail.
    if (flags == 0 && attacker)
        flags = IsPlayer(attacker) ? 0x804u : 0x2u;
    // Immunities.
    if (!HasTrait(victim, kTypeAlwaysTargetable) && ActionImmune(attacker, victim, damage, flags))
        return 0;
    // Finishing and launching hits.
    if (flags & kHitFinishing) {
        if (victim->protectionTimer > 0.0f)
            return 0;
        // The mark is left even when the stun clock is below 4.5 and the hit is refused. From 4.5
        // on, the damage is raised to all the victim's points and the clock starts again.
        victim->flags4564 |= 0x10u;
        if (!(victim->stunClock >= 4.5f))
            return 0;
        damage = victim->hitPoints;
        victim->stunClock = 0.0f;
    }
    // A launch hit ends in this block whatever the clocks say, so it does no damage.
    if (flags & kHitLaunch) {
        victim->flags4564 |= 0x20u;
        if (!(victim->flags4544 & 0x80000u) && victim->launchClock >= 3.0f && !(victim->protectionTimer > 0.0f)) {
            victim->noFrozenBlock = 1;
            victim->launchClock = 0.0f;
            // no launch routine is built: the victim stays where it stands.
        }
        return 0;
    }
    // The victim notes the hit, and a bolt's type and attacker.
    if (attacker && (attacker->stateFlags & kCharStateMask) == 0)
        attacker = nullptr;
    // The damage is dropped, but the hit goes on, so the marks and messages below still follow.
    if (side.bolt && (side.bolt->flags68 & 0x2000))
        damage = 0;
    // Marked before blocking and the shield are looked at, so a hit they stop still counts as
    // received.
    victim->flags4532 |= kWasHit;
    if (flags & kHitBolt) {
        victim->flags4532 |= kBoltHit;
        if (side.bolt) {
            victim->lastAttacker = attacker;
            victim->lastBoltType = side.bolt->type;
        }
    }
    // A player in the hold action only rumbles.
    if (IsPlayer(victim) && Is(victim, gHitActions.hold)) {
        Rumble(victim, 0.75f);
        return 0;
    }
    // A block stops only a hit from in front.
    if ((flags & kHitBlockable) && attacker && ActionBlocks(victim) &&
        std::abs(AngleDifference(victim->bodyYaw, attacker->bodyYaw)) > 16384) {
        // The bodies point more than a quarter turn (16384) apart here. Face to face the
        // difference is 32768 and the block holds; struck from behind, with both facing the same
        // way, it is 0 and the hit goes on.
        if (IsPlayer(victim))
            Rumble(victim, 0.75f);
        return 0;
    }
    const bool stunOnly = (flags & kHitStunOnly) != 0;
    // A raised shield takes the hit.
    if (!stunOnly && victim->typeBlock.shield >= 1.0f) {
        // A hit that cannot be blocked reaches the shield with damage 0: it sounds and rumbles but
        // takes no shield points. The victim is spared either way.
        Character_ShieldHit(attacker, victim, (flags & kHitBlockable) ? damage : 0);
        return 0;
    }
    // A victim that takes one point at a time.
    const bool onePoint = (victim->flags4564 & kTakesOnePoint) != 0;
    // Both -1 and 5 become 1, while 0 stays 0, so a kill-outright hit also costs such a victim a
    // single point.
    if (onePoint && (damage < 0 || damage > 1))
        damage = 1;
    // The stun stage.
    if (!HasTrait(victim, kTypeCritter) &&
        ((gFightSettings.alwaysStun && (flags & (kHitPunch | kHitHeavy))) || stunOnly)) {
        const float stunTime = gFightSettings.stunTime;
        // Kind 13 is bits 8, 4 and 1. Bit 2 is left out, so this stage does not roll for
        // stun-and-fall. If the stun fails, a stun-only hit ends with 0 and any other goes on as
        // ordinary damage.
        if (Character_Stun(victim, attacker, stunTime, flags, 13, -1, 0.0f)) {
            victim->protectionTimer = 0.4f;
            if (IsPlayer(attacker))
                Rumble(attacker, 0.3f);
            if (!side.noHurtVoice)
                Character_PlayHurtSfx(victim);
            if (flags & kHitStunCosts) {
                // Damage -1 takes everything the victim has. This is the only way the stun stage
                // can kill.
                LoseHitPointsTo(attacker, victim, damage < 0 ? victim->hitPoints : damage);
                if (victim->hitPoints <= 0)
                    Character_Killed(victim, 3, attacker, 1, 0, side.piecesLaunch ? 1.0f : 0.0f, 0);
            }
            if (flags & kHitHeavy)
                Sound(kSoundHeavy, victim->centre, AttackerPlayer(attacker));
            if (!IsPlayer(victim))
                DropItem(victim);
            Message(victim, "JustBeenStunned");
            return 1;
        }
        if (stunOnly)
            return 0;
    }
    // Hits that do no damage, though they still send messages and sounds;
    // and the chance that a lethal hit only stuns.
    bool stunBeforeDeath = false;
    if (!(flags & kHitThroughProtection)) {
        const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
        const bool anyoneHurts = level && (level->flags & (1u << 24));
        bool harmless = (flags & kHitBolt) && (victim->flags4532 & 0x4000000u);
        // No game registration list is kept, so no victim counts as listed: in a level where not
        // everyone hurts everyone, a non-player's blow hurts a non-player only through a contact hurt.
        if ((flags & kHitFromNonPlayer) && !IsPlayer(victim) && !anyoneHurts) {
            if (!onePoint && !(flags & kHitNeverStun) && IsPlayer(attacker) && !(victim->stateFlags & kStateBit2) &&
                !Stunned(victim)) {
                // A bolt is certain to stun before it kills; another blow has one chance in three.
                stunBeforeDeath = (flags & kHitBolt) || OneInThree();
            } else if (attacker && (attacker->flags4556 & kHurtsOnContact)) {
                if (Is(attacker, kActionDieTargeted))
                    attacker->typeBlock.action.flags |= kDieTargetedMark;
            } else {
                harmless = true;
            }
        }
        // Any one of these five conditions makes the hit harmless. The mask in the first picks out
        // bits 0x1, 0x4, 0x400 and 0x10000 and asks that 0x400 alone be set.
        if (((flags & kHitFromPlayer) && !gHitSettings.playerHitSwitch && (victim->sideFlags & 0x10405u) == 0x400u &&
             !anyoneHurts && !victim->typeBlock.controller) ||
            ((flags & kHitSideGoodie) && !(flags & kHitFromPlayer) && IsPlayer(victim) && !anyoneHurts) ||
            (IsPlayer(victim) && gHitSettings.playerProtection) ||
            (gHitSettings.detachedPad && victim->typeBlock.control == gHitSettings.detachedPad) ||
            ((victim->flags4760 & 0x8u) && !victim->typeBlock.controller))
            harmless = true;
        if (harmless)
            damage = 0;
    }
    // Gives a player's blow on a non-player one chance in three to stun in place of killing. If an
    // earlier roll already succeeded, no second draw is made; a hit that goes through both rolls
    // has a chance of 1/3 + 2/3 x 1/3 = 5/9.
    if ((flags & kHitFromPlayer) && !IsPlayer(victim) && attacker && !HasTrait(attacker, kTypeSuperStrength) &&
        !(flags & kHitNeverStun) && !((victim->stateFlags & kStateBit2) && !(flags & kHitHeavy)) && !Stunned(victim))
        stunBeforeDeath = stunBeforeDeath || OneInThree();
    // Comes after both rolls so that the caller's wish overrides them.
    if (side.noStunBeforeDeath)
        stunBeforeDeath = false;
    if (attacker)
        victim->lastAttacker = attacker;
    // A player busy attacking takes nothing.
    if (IsPlayer(victim) && damage > 0 && !(flags & (kHitBolt | kHitNoActionImmunity))) {
        // Only damage above 0 is tested, so a hit of -1 gets through even while the player is
        // attacking.
        if (Is(victim, gHitActions.punch) || Is(victim, gHitActions.combo) || Is(victim, gHitActions.gizItem))
            damage = 0;
        else if (FixedAction_Is(victim->typeBlock.action.id, gFixedActions.specialMoveAttacker) && attacker &&
                 victim->typeBlock.action.target == attacker && (flags & kHitSpecialPartner))
            damage = 0;
    }
    // The victim's scripts hear of the hit.
    if (!(IsPlayer(attacker) && Message(victim, "TakenHitFromPlayer")))
        Message(victim, "TakenHit");
    // The stun stage has already returned for other victims, so only a critter brings a stun-only
    // hit this far. It gets the message and nothing more.
    if (stunOnly)
        return 0;
    // The hit's sound.
    if (!side.noHitSound && !side.bolt) {
        // One sound at most is played, the heavy one first. Hits with a bolt record make none
        // here.
        if (flags & kHitHeavy)
            Sound(kSoundHeavy, victim->centre, AttackerPlayer(attacker));
        else if (gVehicleAreaFlag)
            Sound(kSoundVehicleArea, victim->centre, AttackerPlayer(attacker));
        else if (attacker)
            Sound(kSoundPunch, victim->centre, AttackerPlayer(attacker));
    }
    int32_t result = 0;
    bool voice = true;
    // A protected victim turns the hit away; a one-point victim in its hit action becomes protected.
    if (Is(victim, gHitActions.takeHit) && onePoint) {
        // Much longer than the 0.4 s given elsewhere: a one-point victim hit again during its hit
        // action loses nothing and is covered for 2.5 s.
        victim->protectionTimer = 2.5f;
        voice = false;
    } else if (!(flags & kHitThroughProtection) && victim->protectionTimer > 0.0f) {
        // With this flag a protected victim still flinches. If a reaction starts, it sets the
        // protection time to 0.4 s again.
        if (victim->flags4536 & 0x100000u)
            Character_HitReaction(victim, attacker, 1, 1);
        voice = false;
    } else if (victim->entry && (victim->entry->kindFlags & 0x10u) && victim->hitPoints <= 0 &&
               (flags & kHitPunch) && static_cast<float>(random) / 65536.0f > 0.75f) {
        // A punched victim of this kind with no points left has one chance in four of getting
        // here, as the draw must lie above 0.75. It is then switched off for 5 s.
        Character_StartDeactivated(victim, 5.0f);
        voice = false;
    } else if (victim->hurtCooldown > 0.0f && damage >= 0 && !IsPlayer(attacker)) {
        // The hurt cooldown lets only player hits and kills through.
        voice = false;
    } else {
        // A hit interrupts building, gizmo work and spells, and knocks a vehicle's armour off.
        ReleaseForHit(attacker, victim, flags);
        Vehicles_OnCharacterHit(gVehicleManager, victim);
        if (victim->hitPoints <= 0 || (IsPlayer(victim) && Character_IsInvulnerable(victim))) {
            // Nothing left to lose: a reaction only.
            Character_HitReaction(victim, attacker, damage != 0, damage != 0);
            if (IsPlayer(victim))
                Rumble(victim, 0.5f);
        } else {
            // The branches below are tried from the top and the first match decides. Damage -1
            // gives 0, which is lethal; 1 from 4 points leaves 3; 6 from 4 gives -2, lethal too.
            const int32_t remaining = damage < 0 ? 0 : victim->hitPoints - damage;
            const bool deactivated = FixedAction_Is(victim->typeBlock.action.id, gFixedActions.deactivated);
            if (remaining <= 0 && (victim->flags4760 & 0x8u)) {
                // Switched off until restored instead of dying.
                Character_StartDeactivated(victim, 1.0e9f);
                // The points are refilled although the victim is switched off, unless its state
                // bit 20 is set, which leaves it at 0.
                victim->hitPoints = Character_TestStateBit20(victim) ? 0 : static_cast<int8_t>(victim->maxHitPoints);
                victim->protectionTimer = 0.4f;
            } else if (Restored(victim) && (remaining <= 0 || deactivated) && !(flags & kHitRestoresNot)) {
                // Back to full strength instead of dying.
                if (IsPlayer(victim))
                    Pickups_SpillStuds(victim, 1);
                // A victim that was already deactivated gets its points back without the short
                // protection.
                if (!deactivated)
                    victim->protectionTimer = 0.4f;
                Character_DetachFromGizmos(victim, 0);
                victim->hitPoints = static_cast<int8_t>(victim->maxHitPoints);
            } else if (remaining <= 0 && !onePoint && !noSpecialDeath && Is(victim, gHitActions.ballooning)) {
                // A balloon is lost in place of the life.
                Character_LetGoOfBalloon(victim);
                victim->hitPoints = 1;
            } else if (remaining <= 0 && !onePoint && !noSpecialDeath && gGameConfig.dieAirMode != 0 &&
                       Character_RollDieAir(static_cast<uint8_t>(flags), victim, attacker)) {
                StartDieAir(attacker, victim);
                voice = false;
            } else if (remaining <= 0 && !onePoint && victim->typeBlock.controller) {
                // A character taking over another is thrown out of it.
                TakeOver_Release(victim, nullptr);
            } else if (remaining <= 0 && !onePoint && stunBeforeDeath &&
                       Character_Stun(victim, attacker, 0.0f, flags, 15, -1, 0.0f)) {
                // The stun was tried in the condition itself, so a victim without a stun animation
                // falls through to the death branch. The stun time of 0 gives a looping animation
                // its random length, and kind 15 includes the roll for stun-and-fall.
                victim->hitPoints = 1;
                victim->protectionTimer = 0.4f;
            } else if (remaining <= 0 && !onePoint) {
                // Death, and its reward.
                LoseHitPointsTo(attacker, victim, victim->hitPoints);
                // Decided after the points are gone. A player's studs spill right here, while a
                // non-player's drop waits for the test below.
                const DeathDrop drop = DeathReward(victim);
                // With this flag the points are lost, but there is no drop, no breaking apart and
                // no kill, and the result stays 0.
                if (!(victim->flags4556 & 0x4000u)) {
                    // Both drops read the victim's centre and its stud container, so they come
                    // before it is broken up and killed.
                    SpawnDeathDrop(drop, victim);
                    SpillCarriedStuds(victim);
                    Character_BreakIntoPieces(victim, -1, -1, 0, side.piecesLaunch ? 1.0f : 0.0f, 0, nullptr, 0.0f);
                    Character_Killed(victim, 3, attacker, 0, 0, 0.0f, 0);
                    if (IsPlayer(victim))
                        GameCam_Jolt(gGameCamDefault, 0.2f, 0, nullptr);
                    if (IsPlayer(attacker) && (flags & kHitFromPlayer) && (victim->sideFlags & 0x1u) &&
                        !CharText_HasFlag(victim->entry, "untargetable"))
                        Difficulty_AddStep(gGameConfig.playerKillDifficultyStep);
                    else if (IsPlayer(victim) && (flags & kHitFromNonPlayer))
                        Difficulty_AddStep(gGameConfig.playerKilledDifficultyStep);
                    result = 2;
                    voice = false;
                }
            } else {
                // Points lost without death.
                if (IsPlayer(victim))
                    Rumble(victim, 0.5f);
                // A one-point victim comes here even when this takes its last point, since the
                // death branches exclude it. Damage 0 comes here too and gives a reaction without
                // protection or turning.
                LoseHitPointsTo(attacker, victim, damage);
                if (damage != 0) {
                    Message(victim, "LostHitPoints");
                    victim->protectionTimer = 0.4f;
                    Character_StartHitFlash(victim);
                    Character_HitReaction(victim, attacker, 1, 1);
                    if (!IsPlayer(victim) && damage > 0)
                        DropItem(victim);
                } else {
                    Character_HitReaction(victim, attacker, 0, 0);
                }
                result = 1;
            }
        }
    }
    // The hurt voice and the attacker's rumble.
    if (voice && !side.noHurtVoice && !FixedAction_Is(victim->typeBlock.action.id, gFixedActions.deactivated))
        Character_PlayHurtSfx(victim);
    // A kill gives the full rumble. The weaker one also comes when protection turned the hit away.
    if (IsPlayer(attacker) && !side.noAttackerRumble)
        Rumble(attacker, result == 2 ? 1.0f : 0.5f);
    return result;
}

// Switches a character off for a time, or lengthens a running deactivation. Returns 0 and changes
// nothing when it is refused or the model has neither animation.
int32_t Character_StartDeactivated(CharacterInstance* c, float seconds)
{
    if (!c)
        return 0;
    if (IsPlayer(c) && (c->hurtCooldown > 0.0f || c->protectionTimer > 0.0f || (c->flags4536 & 0x40000000u)))
        return 0;
    const bool deactivated = FixedAction_Is(c->typeBlock.action.id, gFixedActions.deactivated);
    if (deactivated) {
        // Only a longer time restarts it: with 3 s left, a request for 5 s is taken and one for 2
        // s is refused.
        if (!(seconds > c->typeBlock.action.remaining))
            return 0;
    } else if (const ActionType* t = Character_ActionType(c)) {
        // An action with this flag cannot be interrupted by a deactivation.
        if (t->flags & 0x10000000u)
            return 0;
    }
    const int32_t animation = HasAnim(c, 134) ? 134 : HasAnim(c, 67) ? 67 : -1;
    if (animation < 0)
        return 0;
    // Saved across the action reset and put back, so being switched off does not cost the
    // character its shield.
    const float shield = c->typeBlock.shield;
    Character_DetachFromGizmos(c, 0);
    Character_ResetActionState(c);
    Character_SetAction(&c->typeBlock.action, gFixedActions.deactivated);
    c->typeBlock.shield = shield;
    // Sent once the action is set, so scripts that respond see the character already deactivated.
    Message(c, "BeenDeactivated");
    CharActionBlock& a = c->typeBlock.action;
    a.animation = static_cast<int16_t>(animation);
    a.remaining = seconds;
    a.value = 0.0f;
    a.subState = 0;
    CharAnim_SetNow(&c->animation, animation);
    Rumble(c, 0.1f);
    return 1;
}

int32_t Character_Disable(CharacterInstance* c, float seconds)
{
    return Character_StartDeactivated(c, seconds);
}

void Character_EndDeactivated(CharacterInstance* c)
{
    if (!c)
        return;
    const bool deactivated = FixedAction_Is(c->typeBlock.action.id, gFixedActions.deactivated);
    // Read now, because the new action set below takes over the block. 255 stands for a character
    // that was not deactivated.
    const uint8_t subState = deactivated ? c->typeBlock.action.subState : 255;
    if (deactivated && subState == 3)
        Message(c, "FreeWhipTied");
    // Without the waking animation the character goes straight to no action.
    if (!HasAnim(c, 133)) {
        Character_SetAction(&c->typeBlock.action, -1);
        return;
    }
    Character_SetAction(&c->typeBlock.action, gHitActions.activate);
    CharActionBlock& a = c->typeBlock.action;
    a.animation = 133;
    // The waking action is given the length of its animation, and the old sub-state is handed on
    // to it below.
    a.remaining = AnimLength(c, 133);
    a.value = 0.0f;
    a.subState = subState;
    CharAnim_SetNow(&c->animation, 133);
}

void Character_Enable(CharacterInstance* c)
{
    Character_EndDeactivated(c);
}
