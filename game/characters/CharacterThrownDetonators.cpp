/*
 * Drives a character's detonator throws from button press to explosion.
 * Character_UpdateThrowDetonator either starts the throw action, advances a running one, or kills
 * the live detonator the character already owns. A running action throws once, through ThrowNow,
 * which picks the single throw or the spread. Both of these build a start matrix, work out a
 * velocity, let WallCorrection change the two, and then pass them to ThrownDetonator_Create. The
 * thrown bit and the timer in the action block carry the state from one update to the next.
 */
#include "game/characters/CharacterThrownDetonators.h"
#include "game/actions/ActionYaw.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharText.h"
#include "game/combat/ThrownDetonators.h"
#include "game/controls/GamePads.h"
#include "game/items/Ballistic.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kThrown = 0x40; // the action's state bit: thrown this time

// The type's game data has "use_special".
bool UseSpecial(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "use_special"); }

// The special button, pressed this frame.
bool ButtonPressed(const CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    return pad && (pad->requested & 0x20u) != 0;
}

bool HasAnim(const CharacterInstance* c, int32_t anim) { return ActionAsk_HasAnim(c, anim) != 0; }

// The level's walls, every group: 1 on a hit, with its point.
int32_t WallRay(const float from[3], const float to[3], float hit[3])
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, d, 0.0f, 0.0f, 0, 0xFF1Fu, 0xFFFFu))
        return 0;
    // After a hit, d is read as the part of the ray up to the wall, so the start plus d is the hit
    // point.
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + d[i];
    return 1;
}

// The start matrix: the throw locator with its axes normalised, or the centre.
void StartMatrix(const CharacterInstance* c, float m[16], bool* hasLocator)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
    *hasLocator = ThrownDetonator_ThrowLocator(c, m);
    if (*hasLocator) {
        for (int r = 0; r < 3; ++r) {
            const float l = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
            // A row of zero length stays as it is, since dividing by it would spoil the matrix.
            if (l > 0.0f)
                for (int k = 0; k < 3; ++k)
                    m[r * 4 + k] /= l;
        }
    } else {
        m[12] = c->centre[0];
        m[13] = c->centre[1];
        m[14] = c->centre[2];
    }
}

// The hand inside a wall: away from the wall at 2.0, from the centre's x and z.
void WallCorrection(const CharacterInstance* c, bool hasLocator, float m[16], float v[3])
{
    if (!hasLocator)
        return;
    // The ray leaves the body's middle at three quarters of the box height: a box from 0 to 2
    // starts it at 1.5. A hit before the hand means the hand is behind a wall.
    const float from[3] = {c->centre[0], c->boxMin[1] + 0.75f * (c->boxMax[1] - c->boxMin[1]), c->centre[2]};
    float hit[3];
    if (!WallRay(from, m + 12, hit))
        return;
    // The yaw points from the hit back to the centre. Only x and z of the velocity are replaced,
    // so the upward speed survives, and the start keeps the hand's height.
    const uint16_t h = Action_YawTowards(c->centre[0] - hit[0], c->centre[2] - hit[2]);
    v[0] = 2.0f * RySinAngle(h);
    v[2] = 2.0f * RyCosAngle(h);
    m[12] = c->centre[0];
    m[14] = c->centre[2];
}

bool InThrowAction(const CharacterInstance* c)
{
    return FixedAction_Is(c->typeBlock.action.id, gFixedActions.throwDetonator);
}

float KeyFrame(const CharacterInstance* c, int32_t anim, int32_t k)
{
    return c->record ? CharDef_GetAnimKeyFrame(c->record, anim, k) : 0.0f;
}

void Lob(const float from[3], const float to[3], float speed, float gravity, float out[3])
{
    Ballistic_Aim(out, from, to, nullptr, speed, gravity);
}

void Rumble(CharacterInstance* c, int32_t frames)
{
    if (c->typeBlock.control)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, frames);
}

bool BodyLoaded() { return Game_ThingObject(nullptr, kThrownDetonatorBody) != nullptr; }

// The throw of the action's moment: a player's character throws one; a
// creature the player does not steer attacks with a fan of three.
void ThrowNow(CharacterInstance* c)
{
    if (c->playerIndex < 0)
        Character_ThrowDetonatorSpread(c, 3, 6.0f, kThrownDetonatorBody);
    else
        Character_ThrowDetonator(c);
}

} // namespace

int32_t Character_UpdateThrowDetonator(CharacterInstance* c, int32_t strict)
{
    if (!c || gFixedActions.throwDetonator == -1)
        return 0;
    CharActionBlock& a = c->typeBlock.action;
    if (InThrowAction(c)) {
        const bool has = HasAnim(c, a.animation);
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            // Read before Character_SetAction, because the bit lives in the action block handed to
            // that call.
            const bool thrown = (a.flags & kThrown) != 0;
            Character_SetAction(&a, -1);
            if (!thrown)
                c->typeBlock.flags3804 |= 0x1000000u; // it may act again
            return 0;
        }
        // The bit limits an action to one throw, however many updates follow the key frame.
        if (!(a.flags & kThrown)) {
            if (has) {
                const float key = KeyFrame(c, a.animation, 2);
                // KeyFrame gives 0 without a record, so the test above zero keeps the throw from
                // happening on frame 0.
                if (c->animation.frame > 0.0f && c->animation.frame >= key) {
                    a.flags |= kThrown;
                    ThrowNow(c);
                }
            } else if (a.timer < 1.5f) {
                // Without the animation the timer starts at 1.0, already under 1.5, so the throw
                // comes on the first update that does not end the action.
                a.flags |= kThrown;
                ThrowNow(c);
            }
        }
        return 0;
    }
    // An action id of 1 or more blocks both a new throw and setting off an old one; ids 0 and -1
    // let them through.
    if (!BodyLoaded() || !UseSpecial(c) || a.id >= 1)
        return 0;
    // The character's address is the owner key. While an owned detonator lives, this function
    // starts no new throw.
    EffectPart* live = Parts_FindOwned(kThrownDetonatorKind, reinterpret_cast<uintptr_t>(c));
    if (live) {
        if (!ButtonPressed(c))
            return 0;
        const bool rest = (live->flags & kThrownAtRest) != 0;
        // Strict needs rest and more than 20 left; otherwise rest or more than 15 is enough. At
        // rest with 18 left, a strict call refuses and a loose one sets it off.
        const bool off = strict ? (rest && live->lifeLeft > 20.0f) : (rest || live->lifeLeft > 15.0f);
        if (!off)
            return 0;
        Part_Kill(live, 0);
        return 1;
    }
    if (!ButtonPressed(c))
        return 0;
    int32_t anim = c->groundMode == 1 ? kAnimThrow3 : (c->flags4536 & 0x200000u) ? kAnimThrow2 : kAnimThrow;
    // A type lacking the variant falls back to the plain throw, which may be missing too; the
    // timer below covers that case.
    if (!HasAnim(c, anim))
        anim = kAnimThrow;
    Character_SetAction(&a, gFixedActions.throwDetonator);
    a.animation = static_cast<int16_t>(anim);
    const bool has = HasAnim(c, anim);
    if (has && c->animation.current == anim)
        ActionAsk_PlayAnim(c, anim);
    a.timer = has ? ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0) : 1.0f;
    return 0;
}

EffectPart* Character_ThrowDetonator(CharacterInstance* c)
{
    if (!c || gFixedActions.throwDetonator == -1 || !BodyLoaded())
        return nullptr;
    float m[16];
    bool hasLocator = false;
    StartMatrix(c, m, &hasLocator);
    // The character's own motion is added in x and z, but the upward speed is a flat 2.0. Standing
    // still at yaw 0 gives (0, 2, 2).
    float v[3] = {c->velocity[0] + 2.0f * RySinAngle(c->yaw), 2.0f, c->velocity[2] + 2.0f * RyCosAngle(c->yaw)};
    const CharActionBlock& a = c->typeBlock.action;
    // The lob replaces the whole velocity, and its gravity of -5.0 must match the one given to
    // ThrownDetonator_Create or the arc misses the target.
    if (c->playerIndex < 0 && InThrowAction(c) && a.target)
        Lob(m + 12, a.target->centre, 2.0f, -5.0f, v);
    WallCorrection(c, hasLocator, m, v);
    uint32_t options = 0x292;
    if (InThrowAction(c)) {
        const uint8_t b = a.bytes2[2];
        // This bit picks the base value and the next adds to it: both set give 0x8000393. Outside
        // the throw action the high bit is added regardless.
        if (b & 0x2)
            options = 0x393;
        if (b & 0x1)
            options |= 0x8000000;
    } else {
        options |= 0x8000000;
    }
    EffectPart* p = ThrownDetonator_Create(c, m, v, -5.0f, options);
    if (p)
        Rumble(c, 2);
    return p;
}

int32_t Character_ThrowDetonatorSpread(CharacterInstance* c, int32_t mode, float spacing, int32_t)
{
    if (!c || !BodyLoaded())
        return 0;
    // The range is half open. Mode 3 with spacing 6 runs from -6 to below 12, giving -6, 0 and 6;
    // other modes give the single step 0.
    const float first = mode == 3 ? -spacing : 0.0f;
    const float last = mode == 3 ? 2.0f * spacing : spacing;
    const float speed = mode == 3 ? 4.5f : 1.5f;
    // A spacing of zero or less would keep the loop below from ever reaching its end.
    if (!(first < last) || spacing <= 0.0f) {
        Rumble(c, 2);
        return 0;
    }
    float m[16];
    bool hasLocator = false;
    StartMatrix(c, m, &hasLocator);
    const CharActionBlock& a = c->typeBlock.action;
    const bool recompute = c->playerIndex < 0 && InThrowAction(c);
    const float* vc = c->velocity;
    const float sa = RySinAngle(c->yaw), ca = RyCosAngle(c->yaw);
    // Declared outside the loop on purpose: with a target, the later steps of mode 3 set only x
    // and z and keep the upward speed the first step's lob left here.
    float v[3] = {vc[0], 2.0f, vc[2]};
    int32_t thrown = 0;
    for (float s = first; s < last; s += spacing) {
        float mm[16];
        // Each step starts from a fresh copy, since WallCorrection may move the start.
        std::memcpy(mm, m, sizeof mm);
        if (recompute && !a.target) {
            v[0] = vc[0] * s + 4.5f * sa * s;
            v[1] = 5.4f;
            v[2] = (s == 0.0f ? 1.0f : -1.0f) * (vc[2] + 3.0f * ca);
        } else if (recompute) {
            if (s < 0.0f || (s == 0.0f && mode == 1)) {
                Lob(mm + 12, a.target->centre, speed, -7.5f, v);
            } else if (s == 0.0f) {
                v[0] = -2.0f * (vc[0] + 4.5f * sa);
                v[2] = -(vc[2] + 3.0f * ca);
            } else {
                v[0] = vc[0] + 4.5f * sa;
                v[2] = -(vc[2] + 3.0f * ca);
            }
        }
        // The correction works on a copy too, so one piece's wall does not bend the velocity of
        // the next.
        float vv[3] = {v[0], v[1], v[2]};
        WallCorrection(c, hasLocator, mm, vv);
        if (ThrownDetonator_Create(c, mm, vv, -7.5f, 0x390))
            ++thrown;
    }
    Rumble(c, 2);
    return thrown;
}
