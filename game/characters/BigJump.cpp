/*
 * Carries a character along an arc to a fixed or followed point, then plays a landing and ends the
 * action. Character_StartMoveTo stores the start, the landing point, the flight time and the arc
 * scale in the action block; Character_UpdateBigJump reads them back on each call, first while
 * flying and then while landing. As the flight lives in that block, switching to another action
 * drops it.
 */
#include "game/actions/JumpingInternal.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/CharacterRelease.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/combat/Blasts.h"
#include "game/basics/GameAngles.h"
#include "game/characters/GroundProbe.h"

using namespace jumping;

// The block's fields in BigJump: the target point is the flight's start (then
// the landing position), the second point the landing position, the phase
// length the arc scale, the carried item the followed point.
namespace {

constexpr uint8_t kFlying = 1;
constexpr uint8_t kLanding = 2;
constexpr uint32_t kFallCheck = 0x200;

// The start takes three floats from velocityX on, so those fields hold no velocity during this
// action.
float* Start(CharActionBlock& a) { return &a.velocityX; }
uint8_t& AbortOnWall(CharActionBlock& a) { return a.bytes[4]; }

// Shifts the point by the type's scaled lowest extent so that the feet, not the origin, end on it:
// with a lowest extent of -0.5 and scale 2, a point at y = 1 gives y = 2.
void LandingPoint(const CharacterInstance* c, const float* p, float* out)
{
    const float minY = Character_TypeMinY(c);
    out[0] = p[0];
    out[1] = p[1] - minY * c->scale;
    out[2] = p[2];
}

} // namespace

int32_t Character_StartMoveTo(CharacterInstance* c, float* p, int32_t protect, float arc, float timeScale,
                              uint8_t abortOnWall, int32_t follow)
{
    if (!c || !p || !Valid(gFixedActions.bigJump) || Has(c, "cannotbigjump"))
        return 0;
    Jump_DetachFromGizmos(c);
    Character_ResetActionState(c);
    CharActionBlock& a = Act(c);
    Character_SetAction(&a, gFixedActions.bigJump);
    AbortOnWall(a) = abortOnWall;
    a.subState = kFlying;
    a.animation = static_cast<int16_t>(Jump_ChooseSecondJumpAnim(c));
    float time = BigJumpTime(c);
    if (time != 0.0f) {
        SetNow(c, -1);
    } else {
        // With no jump time to go by, the flight lasts one second before scaling and uses the fall
        // animation, which also makes the update skip the landing.
        time = 1.0f;
        a.animation = JumpAnim::kFall;
    }
    a.remaining = time * timeScale;
    a.timer = 0.0f;
    float* start = Start(a);
    start[0] = c->position[0];
    start[1] = c->position[1];
    start[2] = c->position[2];
    LandingPoint(c, p, a.point);
    // When following, the caller's pointer is kept and read on each update, so the point must
    // outlive the whole action.
    a.object = follow ? p : nullptr;
    const uint16_t yaw = Action_YawTowards(p[0] - c->position[0], p[2] - c->position[2]);
    // A locked facing is kept, and the two yaws below copy it, so a locked character flies without
    // turning.
    if (!c->facingLock)
        c->facingYaw = yaw;
    c->targetYaw = c->facingYaw;
    c->yaw = c->facingYaw;
    c->protectionBits = (c->protectionBits & ~(1u << 21)) | (static_cast<uint32_t>(protect & 1) << 21);
    JumpSfx(c, 2);
    c->jumpReset[0] = 0;
    // A negative arc becomes 0, which makes the path a straight line.
    a.value = arc >= 0.0f ? arc : 0.0f;
    a.flags &= ~kFallCheck;
    return 1;
}

void Character_UpdateBigJump(CharacterInstance* c)
{
    if (!c || !In(c, gFixedActions.bigJump))
        return;
    CharActionBlock& a = Act(c);
    if (a.object)
        LandingPoint(c, static_cast<const float*>(a.object), a.point);
    a.words[0] = 0; // the arc word
    // Tested before the sub-state, so wall contact ends the action in flight and during the
    // landing alike.
    if (AbortOnWall(a) && c->wallContact) {
        Character_SetAction(&a, -1);
        return;
    }
    const float dt = Dt();
    if (a.subState == kLanding) {
        a.timer += dt;
        if (a.timer >= a.remaining)
            Character_SetAction(&a, -1); // the game's landing-end hook is empty
        return;
    }
    a.timer += dt;
    float* start = Start(a);
    if (a.timer < a.remaining) {
        const float t = a.timer / a.remaining;
        float at[3];
        for (int i = 0; i < 3; ++i)
            at[i] = start[i] + (a.point[i] - start[i]) * t;
        // Maps the flight onto half a turn of a 16-bit angle. Halfway, 0.5 gives 16384, where the
        // sine peaks and the rise is twice the jump height times the arc scale; at both ends it is
        // zero.
        const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(t * 32768.0f));
        at[1] += 2.0f * Angle_Sin16(angle) * BigJumpHeight(c) * a.value;
        Character_SetPosition(c, at);
        // Velocity is taken from the distance really moved since the previous position. A zero
        // time step leaves it unchanged and avoids dividing by zero.
        if (dt > 0.0f)
            for (int i = 0; i < 3; ++i)
                c->velocity[i] = (c->position[i] - c->previousPosition[i]) / dt;
        return;
    }
    if (a.animation == JumpAnim::kFall) {
        Character_SetAction(&a, -1);
        c->statusBits2 &= ~0x10u;
        return;
    }
    if (a.animation == JumpAnim::kComboJump) {
        // Subtracting 0x8000 turns the yaw by half a circle, and the 16-bit cast wraps it.
        c->targetYaw = static_cast<uint16_t>(c->targetYaw - 0x8000);
        if (!c->facingLock)
            c->facingYaw = static_cast<uint16_t>(c->facingYaw - 0x8000);
        c->yaw = static_cast<uint16_t>(c->yaw - 0x8000);
        SetNow(c, -1);
    }
    // Ground at least 0.1 below the landing point starts a fall instead of a landing. If no ground
    // is found, the character still lands.
    if ((a.flags & kFallCheck) && !c->onGround) {
        const float ground = Character_GetGroundHeight(c, a.point, 0.2f, 0xFF);
        if (ground != kNoGround && a.point[1] - ground >= 0.1f) {
            Character_StartFall(c);
            return;
        }
    }
    SetNow(c, -1);
    a.subState = kLanding;
    a.animation = static_cast<int16_t>(Jump_ChooseLandingAnim(c));
    const float length = AnimTime(c, a.animation);
    // A landing animation without a length still gets one second, after which the action ends.
    a.remaining = length != 0.0f ? length : 1.0f;
    a.timer = 0.0f;
    if (!(c->knockDownGuard & 0x20) && !(c->landingShock & 0x20)) {
        if (Player(c)) {
            Jolt(-0.2f, c->centre);
            MoveSfx(c, 3);
        } else {
            MoveSfx(c, 0);
        }
    } else {
        Jolt(-0.25f, c->centre);
        MoveSfx(c, 3);
        Jump_RumbleAllPlayers(0.6f);
    }
    const float landing[3] = {a.point[0], a.point[1], a.point[2]};
    // The last flying step stops short of the end, so the character is set exactly on the landing
    // point here.
    Character_SetPosition(c, landing);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    start[0] = c->position[0];
    start[1] = c->position[1];
    start[2] = c->position[2];
    // Only landingShock adds the blast; the knockDownGuard bit alone gives just the heavier jolt,
    // sound and rumble.
    if (c->landingShock & 0x20) {
        float point[3];
        Character_GetGroundPoints(c, point, nullptr);
        point[1] = c->groundHeight;
        Blast_Add(point, 2.0f, 0.4f, c, c->landingSpark, 0x19, -1);
    }
}
