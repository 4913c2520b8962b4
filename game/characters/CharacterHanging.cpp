/*
 * Steps two ways of hanging, from a ceiling and from a terrain ledge, as state machines on the
 * character's one action block. Each update first asks whether its own action is running: if not
 * it looks for something to grab, and if so it handles letting go, keeping the grip and the
 * animation. Both refill a 0.25 s grace in the block's remaining while the grip is found and count
 * it down by the frame time when it is not, ending the action at zero.
 */
#include "game/characters/CharacterHanging.h"
#include "game/characters/CharacterJumpStarts.h"

#include "game/actions/Hanging.h"
#include "game/actions/HangingReads.h"
#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace hang;

const HangServices& S() { return gHangServices; }

bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }

uint8_t FlagByte(int32_t s) { return InTable(s) ? Hang_SurfaceFlagByte(s) : 0; }

bool JumpPressed(const CharacterInstance* c)
{
    return c->typeBlock.control && (c->typeBlock.control->requested & S().jumpButton);
}

void SetAnim(CharacterInstance* c, int32_t animation) { Act(c).animation = static_cast<int16_t>(animation); }

// In no action, Climb, or Jump for at least 0.1 s.
bool MayGrabFrom(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    // A jump younger than 0.1 s cannot grab, while a character in no action can do so at once.
    return a.id == -1 || In(c, gFixedActions.climb) || (In(c, gFixedActions.jump) && a.timer >= 0.1f);
}

} // namespace

int32_t Character_CanHangOnSurface(const CharacterInstance* c, int32_t surface)
{
    if (!c || !InTable(surface))
        return 0;
    // These two abilities skip the surface's own flag but not the table check above, so an index
    // outside the table is refused even with them.
    const uint32_t ability = Abilities(c);
    if (ability & (0x8 | 0x10))
        return 1;
    if (!(FlagByte(surface) & kSurfaceHangable))
        return 0;
    // Surface 5 needs more than the hangable flag: ability bit 0x20, or else the answer of
    // Surface_SpecialGrabDefault.
    if (surface != 5)
        return 1;
    if (ability & 0x20)
        return 1;
    return Surface_SpecialGrabDefault(c);
}

void Character_UpdateHang(CharacterInstance* c)
{
    if (!c || gFixedActions.hang == -1)
        return;
    CharActionBlock& a = Act(c);
    if (!In(c, gFixedActions.hang)) {
        const int32_t surface = ContactSurface(c);
        if (c->onGround == 0 && Contact(c) && Character_CanHangOnSurface(c, surface) &&
            ContactNormal(c)[1] < -kHangSteepness && MayGrabFrom(c)) {
            Character_SetAction(&a, gFixedActions.hang);
            a.remaining = 0.25f;
            SetAnim(c, gHangAnims.hangIdle);
            // The surface is remembered because later frames compare the contact with it. The
            // table check in Character_CanHangOnSurface has already run on this value.
            a.byte1486 = static_cast<uint8_t>(surface);
            Copy3(Target(a), ContactNormal(c));
            // No nearest-moving-object query is built: a hanging character rides nothing.
        }
        return;
    }
    if (JumpPressed(c)) {
        Character_SetAction(&a, -1);
        // The drop starts from rest, whatever vertical speed the character still carried while
        // hanging.
        c->velocity[1] = 0.0f;
        return;
    }
    if (c->onGround) {
        Character_SetAction(&a, -1);
        return;
    }
    // The record keeps no overhead surface apart from the one hung on, and no use record carries the magnet flag:
    // the hang holds while its contacts last and a magnet plays the plain hang.
    const bool moving = PadSpeed(c) > 0.0f;
    SetAnim(c, moving && HasAnim(c, gHangAnims.hangMove) ? gHangAnims.hangMove : gHangAnims.hangIdle);
    // Touching a different surface counts as lost contact: a character that grabbed surface 7 and
    // now touches 3 keeps the hang only for what is left of the 0.25 s.
    if (Contact(c) && ContactSurface(c) == a.byte1486) {
        a.remaining = 0.25f;
        Copy3(Target(a), ContactNormal(c));
    } else {
        a.remaining -= Game_FrameTime;
        if (a.remaining <= 0.0f)
            Character_SetAction(&a, -1);
    }
}

namespace {

// Runs on the grab and on each later frame that finds a grip, so facing, target and grace are all
// renewed together.
void HoldGrip(CharacterInstance* c, const float* grip, uint16_t gripYaw)
{
    CharActionBlock& a = Act(c);
    // The grip's yaw points away from the wall, so half a turn is added to face it. The cast wraps
    // the sum at 16 bits: a grip yaw of 0x8000 gives a facing of 0.
    if (!c->facingLock)
        c->facingYaw = static_cast<uint16_t>(gripYaw + 0x8000);
    float* target = Target(a);
    // Only the height comes from the grip; x and z stay the character's own, and the full grip
    // point is kept apart in point.
    target[0] = c->position[0];
    target[1] = grip[1];
    target[2] = c->position[2];
    Copy3(a.point, grip);
    a.remaining = 0.25f;
}

} // namespace

void Character_UpdateLedgeTerrain(CharacterInstance* c)
{
    const int16_t ledge = gFixedActions.ledgeTerrain;
    if (!c || !S().ledgeSwitch || ledge == -1)
        return;
    CharActionBlock& a = Act(c);
    float grip[3];
    uint16_t gripYaw = 0;
    if (!In(c, ledge)) {
        const bool controlled = (c->stateFlags & kCharPlayerControlled) || c->ai.aiState == 6;
        // The character must not be rising, and the stick must be pushed. The grab searches along
        // the stick's direction, while a running hang searches along the facing.
        if (c->onGround == 0 && c->velocity[1] <= 0.0f && controlled && PadSpeed(c) > 0.0f && MayGrabFrom(c) &&
            LedgeTerrain_FindGrip(c, c->controlYaw, grip, &gripYaw)) {
            Character_SetAction(&a, ledge);
            a.timer = 0.0f;
            a.subState = 0;
            if (HasAnim(c, gHangAnims.ledgeGrab)) {
                SetAnim(c, gHangAnims.ledgeGrab);
                // Here value is how long subState 0 lasts. Sideways movement waits until timer
                // reaches it; without a grab animation that takes 0.1 s.
                a.value = CharDef_GetAnimTime(c->typeId, gHangAnims.ledgeGrab, 0.0f, 0.0f, 1);
            } else {
                SetAnim(c, gHangAnims.ledgeIdle);
                Jump_SetAnimNow(c, gHangAnims.ledgeIdle);
                a.value = 0.1f;
            }
            HoldGrip(c, grip, gripYaw);
        }
        return;
    }
    if (JumpPressed(c)) {
        // Both heights are copied before Character_StartFall, so the jump does not depend on what
        // that call leaves in the action block.
        const float targetY = Target(a)[1], reference = a.height;
        Character_StartFall(c);
        if (targetY > reference) {
            // This is the launch speed that reaches 0.1 above the target, the square root of 2gh
            // with gravity negative. With gravity -10 and a target 0.4 above the reference, h is
            // 0.5, the square is 10 and the speed about 3.16.
            const float square = -2.0f * Character_AirGravity(c) *
                                 (0.1f + targetY - reference);
            c->velocity[1] = square > 0.0f ? std::sqrt(square) : 0.0f;
        }
        return;
    }
    a.timer += Game_FrameTime;
    if (a.timer >= a.value)
        a.subState = 1;
    if (LedgeTerrain_FindGrip(c, c->facingYaw, grip, &gripYaw)) {
        HoldGrip(c, grip, gripYaw);
    } else {
        a.remaining -= Game_FrameTime;
        if (a.remaining <= 0.0f) {
            Character_SetAction(&a, -1);
            return;
        }
    }
    if (a.subState != 1)
        return;
    const uint16_t wallYaw = static_cast<uint16_t>(c->facingYaw + 0x8000);
    // The cosine between the stick and the direction a quarter turn from wallYaw. Facing 0 gives
    // wallYaw 0x8000 and side direction 0xC000; a stick at 0xC000 gives 1 and moves right. The
    // limits near 0.5 accept a stick within about 60 degrees of either side.
    const float side = PadSpeed(c) > 0.0f ? Angle_CosDiff16(c->controlYaw, wallYaw + 0x4000u) : 0.0f;
    if (side > 0.5000553f || side < -0.5000553f) {
        const int32_t anim = side > 0.0f ? gHangAnims.ledgeRight : gHangAnims.ledgeLeft;
        SetAnim(c, anim);
        float speed = HasAnim(c, anim) ? CharDef_GetAnimZSpeed(c->record, anim) : 0.0f;
        if (speed == 0.0f)
            speed = 0.5f;
        const float step = (side > 0.0f ? speed : -speed) * Game_FrameTime;
        const float dx = Angle_Sin16(wallYaw + 0x4000u) * step, dz = Angle_Cos16(wallYaw + 0x4000u) * step;
        float* target = Target(a);
        // The step shifts target and point alike and leaves position alone. When the next frame
        // finds a grip, HoldGrip writes both afresh.
        target[0] += dx;
        target[2] += dz;
        a.point[0] += dx;
        a.point[2] += dz;
    } else {
        SetAnim(c, gHangAnims.ledgeIdle);
    }
}

// The body turns only on a magnet of a used object, and no use record carries that flag here: nothing turns.
void Character_HangTwist(CharacterInstance*) {}
