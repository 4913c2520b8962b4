/*
 * Runs a character's wall climb: one update call per frame either tries to grab the wall ahead or
 * keeps, animates and ends a climb in progress. The action block carries the state between frames:
 * byte1486 holds the surface kind chosen at the grab, remaining the grace time left once the wall
 * is lost, and the contact normal and point are copied in while the wall is held. Climb_Move reads
 * the kind and animation left there and turns the stick into a desired velocity. Surface kind 5 is
 * the metal climb, with its own animations, sparks and rules for letting go.
 */
#include "game/characters/Climbing.h"

#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterBody.h"
#include "game/chartypes/CharText.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Hanging.h"
#include "game/characters/CharacterHanging.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include <cmath>
#include <cstdlib>

ClimbAnimIds gClimbAnims;
ClimbServices gClimbServices;

namespace {

const ClimbServices& S() { return gClimbServices; }
CharActionBlock& Act(CharacterInstance* c) { return c->typeBlock.action; }
bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }
bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    // Unknown animations are stored as -1, so negative ids are turned down before the lookup.
    return animation >= 0 && ActionAsk_HasAnim(c, animation) != 0;
}
// The type's climb flags.
uint32_t Bits(const CharacterInstance* c)
{
    uint32_t bits = 0;
    if (CharText_HasFlag(c->entry, "climb_anything"))
        bits |= kClimbAnything;
    if (CharText_HasFlag(c->entry, "magnet_climb_anything"))
        bits |= kClimbSpecial;
    return bits;
}
float PadSpeed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
bool Builder() { return Jump_InBuilderPlay(); }
// HoldWall writes three floats from this address, so the two members after velocityX must stay
// floats laid out right behind it.
float* Target(CharActionBlock& a) { return &a.velocityX; }
void Copy3(float* to, const float* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}
bool Barred(const CharacterInstance* c)
{
    const uint32_t bits = Bits(c);
    return (bits & kClimbForbidden) || ((bits & kClimbRestricted) && !HasAnim(c, gClimbAnims.idle));
}
// The forward probe from the character's height along its facing.
bool Probe(const CharacterInstance* c, int32_t* surface)
{
    // The ray starts at half the body height and reaches 0.05 past the radius: a radius of 0.25
    // looks 0.30 ahead. The surface is written only on a hit, so callers preset it.
    const float from[3] = {c->position[0], c->position[1] + c->bodyHeight * 0.5f, c->position[2]};
    const float reach = c->scaledRadius + 0.05f;
    const float to[3] = {from[0] + Angle_Sin16(c->facingYaw) * reach, from[1],
                         from[2] + Angle_Cos16(c->facingYaw) * reach};
    // The level's collision: a hit gives its surface.
    float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, along, 0.0f, 1.0f, 0, 0, 0xFFFF))
        return false;
    *surface = Collision_GetLastHitSurface();
    return true;
}
constexpr uint8_t kMagnetSurface = 5;
constexpr uint8_t kMetalClimbMode = 11;
constexpr int32_t kBodyLocators = 16;

// Sparks at each body locator the model has, while the locators are placed.
void MetalSparks(CharacterInstance* c)
{
    if (!(c->typeBlock.flags3804 & kCharLocatorsCached))
        return;
    const int32_t type = Particles_FindType("sparks");
    for (int32_t l = 0; l < kBodyLocators; ++l)
        if (type >= 0 && Character_HasLocator(c, l))
            Particles_EmitAt(type, &c->typeBlock.locators[l][12], 1, 0, 0);
}
constexpr uint32_t kPressOnMagnet = 0x800000;
constexpr int16_t kAnimIdle = 1;

// "magnet_walk_metal" ("walk" when missing) while the stick is pushed, else
// "magnet_idle" ("idle" when missing).
int16_t MagnetAnim(const CharacterInstance* c)
{
    // Both animations are chosen anew from the stick on each call; only the metal ones are checked
    // against the type, the plain ones are returned as they are.
    if (PadSpeed(c) > 0.0f)
        return HasAnim(c, gHangAnims.magnetWalk) ? gHangAnims.magnetWalk : gHangAnims.walk;
    return HasAnim(c, gHangAnims.magnetIdle) ? gHangAnims.magnetIdle : kAnimIdle;
}

// Copies the stored contact into the action and renews the grace time. Called at the grab and on
// each later frame that still has the wall, so remaining starts to run down only when contact is
// lost.
void HoldWall(CharacterInstance* c)
{
    CharActionBlock& a = Act(c);
    const float* n = c->storedContact.normal;
    Copy3(Target(a), n);
    Copy3(a.point, c->storedContact.point);
    a.angles[0] = Action_YawTowards(n[0], n[2]);
    const float flat = std::sqrt(n[0] * n[0] + n[2] * n[2]);
    // The pitch of the normal above the horizontal; an upright wall gives 0. The cast goes through
    // int32_t because a negative float cannot be cast straight to an unsigned type: -100 wraps to
    // 65436.
    a.angles[1] = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(n[1], flat) * kAngleUnitsPerRadian));
    a.remaining = 0.25f;
}
uint16_t YawToContact(const CharacterInstance* c)
{
    return Action_YawTowards(c->storedContact.point[0] - c->position[0], c->storedContact.point[2] - c->position[2]);
}
// Sends the character backwards from its facing: at yaw 0 and speed 1 the z velocity becomes -1.
// The vertical velocity is left alone.
void PushOff(CharacterInstance* c)
{
    c->padPressBits |= kPressJumpDisabled;
    c->velocity[0] = -Angle_Sin16(c->facingYaw) * S().pushOffSpeed;
    c->velocity[2] = -Angle_Cos16(c->facingYaw) * S().pushOffSpeed;
}

} // namespace

// Tells whether the current action may be interrupted by a climb. No action, the wall shuffle and
// the light-up action always allow it; floating, jumping and gliding have their own conditions.
// The wall itself is checked by Character_UpdateClimb.
int32_t Character_CanStartClimb(const CharacterInstance* c)
{
    if (!c || Builder() || Barred(c))
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    if (a.id == -1 || In(c, gFixedActions.wallShuffle) || In(c, gFixedActions.lightUp))
        return 1;
    // A floating character needs known ground at least 0.05 below it.
    if (In(c, gFixedActions.floatAction))
        return c->groundHeight != kNoGround && c->position[1] - c->groundHeight >= 0.05f ? 1 : 0;
    // A jump may grab after a full second, or from 0.1 seconds once it no longer rises. At 0.5
    // seconds a vertical speed of 1 refuses and -0.1 allows.
    if (In(c, gFixedActions.jump))
        return a.timer >= 1.0f || (a.timer >= 0.1f && c->velocity[1] <= 0.0f) ? 1 : 0;
    const int32_t glide = ActionType_FindByName("Glide");
    // The id is checked against -1 first, since an unknown Glide would otherwise equal an idle
    // action. A glide that has an object does not grab.
    return glide != -1 && a.id == glide && !a.object ? 1 : 0;
}

// One frame of climbing. Outside the climb it tests the grab conditions and sets the action up;
// inside it checks for letting go, then for a lost wall, and only then picks the animation.
void Character_UpdateClimb(CharacterInstance* c)
{
    const int16_t climb = gFixedActions.climb;
    if (!c || climb == -1)
        return;
    CharActionBlock& a = Act(c);
    const bool anything = (Bits(c) & kClimbAnything) != 0;
    if (!In(c, climb)) {
        // The stick must be pushed and a contact present, so standing still against a wall never
        // starts a climb.
        if (S().gameMode == 1 || !Character_CanStartClimb(c) || !(PadSpeed(c) > 0.0f) || !c->contactsFlag)
            return;
        const int32_t surface = c->storedContact.surface;
        const float* n = c->storedContact.normal;
        // A type that climbs anything skips the hangable test, yet still needs a steep enough wall
        // and a surface number below 32.
        if (!(std::fabs(n[1]) < kHangSteepness) || surface >= 32 ||
            (!anything && !Character_CanHangOnSurface(c, surface)))
            return;
        // Dot product of the facing and the way to the contact. Facing 0x4000 with the contact
        // straight along z gives 0, which is refused: the contact must lie ahead, not beside.
        const float toward = Angle_Sin16(c->facingYaw) * (c->storedContact.point[0] - c->position[0]) +
                             Angle_Cos16(c->facingYaw) * (c->storedContact.point[2] - c->position[2]);
        if (!(toward > 0.0f))
            return;
        int32_t hit = -1;
        // The probe must meet the same surface as the stored contact, so a contact with one wall
        // cannot start a climb on a different one ahead.
        if (!Probe(c, &hit) || (!anything && hit != surface))
            return;
        if (!c->facingLock)
            c->facingYaw = YawToContact(c);
        c->velocity[1] = 0.0f;
        Character_SetAction(&a, climb);
        // A magnet type stores 5 whatever it touches: on surface 9 the byte is still 5. The later
        // branches go by this byte, not by the contact.
        a.byte1486 = static_cast<uint8_t>((Bits(c) & kClimbSpecial) ? 5 : surface);
        a.animation = a.byte1486 == kMagnetSurface ? MagnetAnim(c) : gClimbAnims.idle;
        HoldWall(c);
        c->velocity[0] = c->velocity[2] = 0.0f;
        // No nearest-moving-object query is built: a climbing character rides nothing.
        return;
    }
    const bool player = (c->stateFlags & kCharPlayerControlled) != 0;
    if (a.byte1486 == kMagnetSurface) {
        // The metal climb: a computer character keeps it only while asked to (mode 11 or a
        // request naming a source); a player's camera is asked for its metal-climb mode.
        if (!player && c->controlMode != kMetalClimbMode && !c->controlModeTarget && !c->controlModeGizmo) {
            Character_SetAction(&a, -1);
            return;
        }
        if (player)
            Character_SetSpecialRequest(c, nullptr, kMetalClimbMode, 0, 1.0f);
    }
    int32_t hit = -1;
    const bool probe = Probe(c, &hit);
    // A character without a control block never counts as pressing jump.
    const bool jump = c->typeBlock.control && (c->typeBlock.control->requested & gHangServices.jumpButton);
    // A computer character lets go of a normal wall at once; on the metal it holds while asked to.
    if (jump || anything || (!player && a.byte1486 != kMagnetSurface) || !probe) {
        // Let go; without the wall ahead any more, over the top first.
        Character_StartFall(c);
        // Over the top the character is raised before the push: at height 2 with a body of 1 it
        // goes to 3.2. The flag marks this ending for whoever reads the action afterwards.
        if (!probe) {
            // Up by the character's height and the extra.
            const float to[3] = {c->position[0], c->position[1] + c->bodyHeight + 0.2f, c->position[2]};
            Character_Teleport(c, to);
            a.flags |= kClimbOverTop;
        }
        PushOff(c);
        // Ends the climb here if the fall left the climb action in place.
        if (In(c, climb))
            Character_SetAction(&a, -1);
        return;
    }
    a.timer += Game_FrameTime;
    // Twisted out of both windows about the quarter turns for a while counts as losing the wall.
    const int32_t twist = c->bodyTwist[0];
    // The windows reach 1820 units, about 10 degrees, to each side of 16384 and 49152. A twist of
    // 0 is outside both, so the wall counts as lost from 0.35 seconds on and the grace time then
    // runs out.
    const bool twisted = std::abs(twist - 16384) > 1820 && std::abs(twist - 49152) > 1820 && a.timer >= 0.35f &&
                         a.byte1486 == 5;
    // The metal climb keeps its surface type 5 whatever the contact's type.
    const bool changed = a.byte1486 != kMagnetSurface && c->storedContact.surface != a.byte1486;
    const bool lost = twisted || !c->contactsFlag || changed;
    if (lost) {
        // Loss must last the whole 0.25 seconds; one good frame in between refills it through
        // HoldWall.
        a.remaining -= Game_FrameTime;
        if (a.remaining <= 0.0f) {
            // Away means the stick points more than a quarter turn from the facing. Such a
            // character leaves turned round: facing 0 becomes 0x8000, and 0xC000 wraps to 0x4000.
            const bool away = PadSpeed(c) > 0.0f && Angle_CosDiff16(c->controlYaw, c->facingYaw) < 0.0f;
            Character_SetAction(&a, -1);
            if (away) {
                c->yaw = static_cast<uint16_t>(c->yaw + 0x8000);
                if (!c->facingLock)
                    c->facingYaw = static_cast<uint16_t>(c->facingYaw + 0x8000);
            }
            return;
        }
    } else {
        if (!c->facingLock)
            c->facingYaw = YawToContact(c);
        HoldWall(c);
    }
    if (a.byte1486 == kMagnetSurface) {
        // Walking on the metal: sparks now and then at the body's locators, its own
        // animations, the pad knows it, and a player's body turns to where the stick walks.
        const float chance = Game_FrameTime / (1.0f / 60.0f) * 0.1f;
        if (static_cast<float>(Game_Random()) / 65536.0f < chance)
            MetalSparks(c);
        a.animation = MagnetAnim(c);
        c->padPressBits |= kPressOnMagnet;
        if (player && PadSpeed(c) > 0.0f)
            c->bodyYaw = static_cast<uint16_t>(
                Angle_LerpFrameScaled(c->bodyYaw, static_cast<uint16_t>(c->controlYaw - c->facingYaw), 9.0f));
        return;
    }
    int32_t anim = gClimbAnims.idle;
    // Exactly a quarter turn still counts as up, so a sideways stick plays the up animation.
    if (PadSpeed(c) > 0.0f)
        anim = std::abs(Angle_Diff16(c->controlYaw, c->facingYaw)) <= 0x4000 ? gClimbAnims.up : gClimbAnims.down;
    if (!HasAnim(c, anim))
        anim = gClimbAnims.idle;
    a.animation = static_cast<int16_t>(anim);
}

// Writes the desired velocity for the frame. A push along the facing is always there, which keeps
// the character pressed to the wall; other kinds than 5 add the stick's sideways and upward parts.
uint32_t Climb_Move(CharacterInstance* c, uint16_t stickYaw, GamePadState*, float, float rates[3])
{
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    const bool special = a.byte1486 == 5;
    float speed = special ? 0.75f : 0.5f;
    const int16_t moves[] = {gClimbAnims.up, gClimbAnims.down, gClimbAnims.left, gClimbAnims.right, gHangAnims.magnetWalk};
    // The animation's own z speed replaces the default when it is not 0. The idle is not in the
    // list, so it moves at 0.5, or 0.75 on kind 5.
    for (int16_t m : moves)
        if (m != -1 && a.animation == m && HasAnim(c, m)) {
            const float z = std::fabs(CharDef_GetAnimZSpeed(c->record, m));
            if (z != 0.0f)
                speed = z;
        }
    const uint16_t yaw = c->facingYaw;
    c->desiredVelocity[0] = Angle_Sin16(yaw) * speed;
    c->desiredVelocity[1] = 0.0f;
    c->desiredVelocity[2] = Angle_Cos16(yaw) * speed;
    if (PadSpeed(c) > 0.0f && !special) {
        // With facing 0 and speed 0.5, a stick at 0 gives no side and 0.5 upwards, while 0x4000
        // gives 0.5 sideways and none upwards.
        const float side = Angle_CosDiff16(stickYaw, yaw + 0x4000u) * speed;
        c->desiredVelocity[0] += Angle_Sin16(yaw + 0x4000u) * side;
        c->desiredVelocity[2] += Angle_Cos16(yaw + 0x4000u) * side;
        c->desiredVelocity[1] = Angle_CosDiff16(stickYaw, yaw) * speed;
    }
    // The caller may pass no rates; on kind 5 they are left as they came.
    if (rates && !special)
        rates[0] = rates[1] = rates[2] = 10.0f;
    return 7;
}

// The body turns only on a magnet of a used object, and no use record carries that flag here: nothing turns.
void Character_ClimbTwist(CharacterInstance*) {}
