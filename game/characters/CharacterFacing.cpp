/*
 * Keeps a character's heading in three 16-bit yaws, where 65536 is a full turn and sums wrap. The
 * path and side-view steering choose targetYaw, the turns move facingYaw towards a goal, and yaw
 * follows facingYaw at once or eased. Writes to targetYaw respect the character's yaw lock, while
 * facingYaw and yaw can still change under it. The steering also keeps state between frames: a
 * mark for being aligned with a path, and the side last chosen in side view.
 */
#include "game/characters/CharacterFacing.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/Flattening.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Action ids of the fixed action table the side-view steering names.
enum : int16_t { kSuperCarry = 84, kSideViewTurn = 112 };
// The base animation slot of the side-view turn.
constexpr int32_t kTurnAnimSlot = 12;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
int16_t ActionOf(const CharacterInstance* c) { return c->typeBlock.action.id; }

// Takes 32 bits so that callers can add half a turn freely; the cast wraps the sum, so 0xC000 +
// 0x8000 is stored as 0x4000.
void SetTarget(CharacterInstance* c, uint32_t yaw)
{
    if (!Character_YawLocked(c))
        c->targetYaw = static_cast<uint16_t>(yaw);
}

} // namespace

void Character_TurnFacing(CharacterInstance* c, float rate, int32_t increasingOnly)
{
    if (increasingOnly) {
        const int32_t pace = static_cast<int32_t>(kSideViewTurnPace * Game_FrameTime);
        // The mask gives the distance the positive way round, even across zero: from 60000 to 1000
        // it is 6536. At 60 frames a second the pace is 1638, so three steps reach 64914 and the
        // fourth, with 1622 left, lands on the target instead of passing it.
        const int32_t ahead = (c->targetYaw - c->facingYaw) & 0xFFFF;
        c->facingYaw = static_cast<uint16_t>(ahead <= 32768 && ahead <= pace ? c->targetYaw : c->facingYaw + pace);
    } else {
        c->facingYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->facingYaw, c->targetYaw, rate));
    }
    c->yaw = c->facingYaw;
}

void Character_ApproachFacing(CharacterInstance* c, uint16_t targetYaw, float speed)
{
    c->facingYaw =
        static_cast<uint16_t>(Angle_Approach16(c->facingYaw, targetYaw, static_cast<int32_t>(speed * 16384.0f), nullptr));
    c->yaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->yaw, c->facingYaw, 10.0f));
    // The target follows the facing, so a later Character_TurnFacing has no old target to turn
    // back to.
    SetTarget(c, c->facingYaw);
}

bool Character_TypeMoves(const CharacterInstance* c, uint32_t bit)
{
    const CharacterParams* p = ParamsOf(c);
    return p && (p->moveBits & bit);
}

bool Character_IsFallAnim(int32_t a) { return a == 5 || a == 41 || a == 77 || a == 78 || a == 121; }

bool Character_AnimSpeeds(const CharacterInstance* c, int32_t anim, float* x, float* z)
{
    if (anim < 0)
        return false;
    return ActionAsk_AnimSpeeds(c, anim, x, z) != 0;
}

bool Character_YawLocked(const CharacterInstance* c) { return c->facingLock != 0; }

bool Character_ModelHasAnim(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_HasAnim(c, animation) != 0;
}

uint16_t Character_GetControlYaw(const CharacterInstance* c, const GamePadState* pad)
{
    const uint16_t camera = CharAction_CameraYaw(c);
    // Without a pad the stick counts as angle 0, which leaves the camera's yaw.
    return static_cast<uint16_t>((pad ? pad->stickAngle : 0) + camera);
}

bool Character_PathTest(CharacterInstance* c, float* a, float* b)
{
    if (!c)
        return false;
    RySceneSpline* first = nullptr;
    RySceneSpline* second = nullptr;
    Character_GetPaths(gCurrentWorld, c, &first, &second);
    return Spline_NearestPoint(c->centre, second, a, b, 0) || Spline_NearestPoint(c->centre, first, a, b, 1);
}

uint16_t Character_PathYaw(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    // An edge with no Z extent is answered here, without the angle call; two equal points also
    // give 0x8000.
    if (dz == 0.0f)
        return dx > 0.0f ? 0 : 0x8000;
    return Angle_YawOfXZ(-dz, dx);
}

void Character_PathSteer(CharacterInstance* c)
{
    if (!c)
        return;
    if (c->pathTimer > 0.0f)
        c->pathTimer = std::max(0.0f, c->pathTimer - Game_FrameTime);
    float a[3], b[3];
    if (!Character_PathTest(c, a, b)) {
        c->actionMarks &= ~kMarkPathYawSet; // off the path: the next time aligns it again
        return;
    }
    const uint16_t y = Character_PathYaw(a, b);
    // A locked yaw still uses up the alignment: the mark is set and the target stays until the
    // character leaves the path and returns. With steering forbidden the mark stays clear, so
    // alignment happens once the flag drops.
    if (!(c->flags4536 & kMoveStateNoPathSteering) && !(c->actionMarks & kMarkPathYawSet)) {
        if (!Character_YawLocked(c))
            c->targetYaw = y;
        c->pathTimer = kPathSteerTime;
        c->actionMarks |= kMarkPathYawSet;
    }
    uint32_t& flags = c->typeBlock.action.flags;
    // Must precede the write to facingYaw, since afterwards the two are equal. The comparison is
    // of plain unsigned values, without wrapping.
    flags = y > c->facingYaw ? (flags | kActionPathReversed) : (flags & ~kActionPathReversed);
    c->facingYaw = y;
}

int32_t Character_SideViewSteer(CharacterInstance* c, GamePadState* pad)
{
    const auto stillTurning = [c] { return std::abs(Angle_Diff16(c->facingYaw, c->targetYaw)) > 10922 ? 1 : 0; };
    // While the turn's action or animation runs, the stick is not read, so side and target hold
    // until it ends.
    if (ActionOf(c) == kSideViewTurn)
        return stillTurning();
    const int16_t turnAnim = c->defaultActions[kTurnAnimSlot];
    if (turnAnim >= 0 && c->animation.current == turnAnim)
        return stillTurning();
    const uint16_t pathYaw = CharAction_SideViewYaw(c);
    const uint8_t wasLeft = c->sideViewLeft;
    if (pad && pad->stickMagnitude > 0.0f) {
        const int32_t stick = static_cast<int16_t>(pad->stickAngle);
        int32_t left = -1;
        // The signed angle splits into a sector from 30 to 150 degrees and its mirror image.
        // Between them the stick is nearly in line with zero or a half turn, and the previous side
        // stays.
        if (stick >= 5462 && stick < 27306)
            left = 0;
        else if (stick >= -27306 && stick < -5462)
            left = 1;
        // Seen from behind the path, the stick's sides swap.
        const uint16_t camera = CharAction_CameraYaw(c);
        if (left >= 0 && std::abs(Angle_Diff16(pathYaw, camera)) > 0x4000)
            left ^= 1;
        if (left >= 0)
            c->sideViewLeft = static_cast<uint8_t>(left);
    }
    SetTarget(c, pathYaw + (c->sideViewLeft ? 0x8000u : 0u));
    if (ActionOf(c) != kSuperCarry && c->sideViewLeft != wasLeft && turnAnim >= 0 &&
        Character_ModelHasAnim(c, turnAnim)) {
        Character_SetAction(&c->typeBlock.action, kSideViewTurn);
        // The facing jumps to the target at once and the animation shows the turn, so the result
        // below is 0 on this frame.
        c->yaw = c->facingYaw = c->targetYaw;
        c->leanPitch = static_cast<uint16_t>(-c->leanPitch);
        c->typeBlock.action.animation = turnAnim;
        c->typeBlock.action.timer = ActionAsk_AnimLength(c, turnAnim);
    }
    return stillTurning();
}
