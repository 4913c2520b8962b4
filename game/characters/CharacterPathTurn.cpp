/*
 * Turns a path character round through a timed action kept in its action block. Each update either
 * advances a running turn and returns, or decides whether to start one from the path mark, a
 * request or the stick, in that order. A floating character uses the float's own return instead.
 * The facing flips only when the turn ends off the path.
 */
#include "game/characters/CharacterPathTurn.h"

#include "game/characters/ActionBlock.h"
#include "game/actions/ActionHandlers.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterPool.h"
#include "game/sound/GameSfx.h"
#include "game/characters/Water.h"

#include <cstdlib>

int32_t gPathTurningEnabled = 1;

namespace {

enum : int16_t { kTurn = 41, kFloat = 72 };
constexpr float kTurnTime = 1.0f;
constexpr int32_t kTurnSound = 195;

// The character moves along a two-way path section.
bool TwoWay(const CharacterInstance* c) { return c->pathMode != 0; }

} // namespace

// The second flag counts only while bit 1 of subState is set: subState 2 or 3 is busy, 1 is not.
int32_t Character_IsBusyAction(const CharacterInstance* c)
{
    if (!c)
        return 0;
    const uint32_t flags = ActionType_Get(c->typeBlock.action.id)->flags;
    if (flags & kActionBusy)
        return 1;
    return (flags & kActionBusyWhileHeld) && (c->typeBlock.action.subState & 0x2u) ? 1 : 0;
}

void Character_StartPathTurn(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kTurn);
    a.animation = c->animation.next;
    // value keeps the full length while timer runs down, so the update can measure progress
    // against it.
    a.timer = a.remaining = a.value = kTurnTime;
    GameSfx_Play(kTurnSound, c->centre, 0);
    if (Character_IsPlayerControlled(c))
        Character_RumbleHit(c);
}

void Character_PathTurnUpdate(CharacterInstance* c, int32_t request, GamePadState* pad)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kTurn) {
        const float half = a.value * 0.5f, quarter = half * 0.5f;
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            if (Character_PathTest(c, nullptr, nullptr)) {
                // One frame's time is left, so the next call reaches zero and tests the path
                // again.
                a.timer = Game_FrameTime; // on until it leaves the path
            } else {
                Character_SetAction(&a, -1);
                // Half a turn, wrapped to 16 bits: 0xC000 becomes 0x4000.
                c->facingYaw = c->yaw = static_cast<uint16_t>(c->facingYaw + 0x8000);
                if (!Character_YawLocked(c))
                    c->targetYaw = c->facingYaw;
                return;
            }
        }
        // With a length of 1, the pitch rises linearly to 16384 as the timer falls from 1 to 0.75,
        // then eases on from there until 0.5.
        if (c->hoverHeight > 0.0f && quarter > 0.0f) {
            if (a.timer >= half + quarter)
                c->leanPitch = static_cast<uint16_t>((1.0f - (a.timer - (half + quarter)) / quarter) * 16384.0f);
            else if (a.timer >= half)
                c->leanPitch = static_cast<uint16_t>(
                    Angle_SinQuarter(1.0f - (a.timer - half) / quarter) * 20024.0f + 16384.0f);
        }
        return;
    }
    if (a.id != -1 && !(a.id == kFloat && a.subState == 0))
        return;
    const bool floating = a.id == kFloat;
    // Freshly aligned with a path: a Turn at once, a float by its own turn.
    if (c->actionMarks & kMarkPathYawSet) {
        if (floating)
            Character_FloatBeginReturn(c);
        else
            Character_StartPathTurn(c);
        return;
    }
    if (request && a.id == -1) {
        Character_StartPathTurn(c);
        return;
    }
    if (!Character_IsPlayerControlled(c) || !pad || pad->stickMagnitude <= 0.0f)
        return;
    const bool pulledBack = std::abs(Angle_Diff16(c->yaw, c->controlYaw)) >= kPathTurnAngle;
    bool turn = pulledBack;
    if (!turn && TwoWay(c) && c->turnDelay <= 0.0f) {
        // Along a two-way path the stick need only point back along it.
        const uint16_t path = CharAction_SideViewYaw(c);
        const bool along = std::abs(Angle_Diff16(path, c->targetYaw)) <= 0x4000;
        const int32_t off = std::abs(Angle_Diff16(path, c->controlYaw));
        // Facing along the path needs a stick more than 135 degrees off it; facing against it, one
        // less than 45 degrees off.
        turn = along ? off >= 0x6001 : off <= 0x1FFF;
    }
    if (turn && gPathTurningEnabled) {
        if (floating)
            Character_FloatBeginReturn(c);
        else
            Character_StartPathTurn(c);
    }
}
