/*
 * Moves a character that is pushing, shuffling along a wall or waiting for a wall jump, and writes
 * these handlers into the action table. The handlers turn facing, stick and animation speed into
 * desiredVelocity; the shuffle also picks its animation and can end its own action. Each returns 0
 * without a character. Two of them read gWallServices. WallActions_Install finds rows by name, so
 * the table's names must be in place before it runs.
 */
#include "game/actions/WallContact.h"
#include "game/characters/PushAndWall.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/builder/BuilderWalls.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/levels/LevelPaths.h"

#include <cmath>
#include <cstdlib>

// A slideSpeed of 0 keeps the wall-jump wait from sliding, and a help weight of 0 turns off the
// pull in ActionHandler_PushObstHelp.
WallServices gWallServices;

namespace {

const WallServices& S() { return gWallServices; }
bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }
bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_HasAnim(c, animation) != 0;
}
// A character without a pad reads as a stick at rest, so the shuffle idles.
float PadSpeed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
// Yaw counts 65536 to the turn, and adding 0x4000 turns the sine into a cosine. Yaw 0 gives (0,
// 1), along +Z, and yaw 0x4000 gives (1, 0), along +X.
void Direction(uint16_t yaw, float* x, float* z)
{
    *x = Angle_Sin16(yaw);
    *z = Angle_Sin16(static_cast<uint32_t>(yaw) + 0x4000u);
}
// Sets a speed of one unit along the yaw and leaves the vertical part as it was.
void SetPlanar(CharacterInstance* c, uint16_t yaw)
{
    Direction(yaw, &c->desiredVelocity[0], &c->desiredVelocity[2]);
}

} // namespace

uint32_t ActionHandler_Push(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    SetPlanar(c, c->facingYaw);
    // The copy is made before the guide path's pull is added, so the pull reaches desiredVelocity
    // only.
    c->velocity[0] = c->desiredVelocity[0];
    c->velocity[2] = c->desiredVelocity[2];
    if (const RySceneSpline* path = Wall_PushGuidePath(c)) {
        float nearest[3] = {};
        Path_NearestPoint(path, c->centre, nearest, nullptr, nullptr, nullptr, nullptr, nullptr);
        float v[3];
        // The pull is ten times the offset per second: 0.2 away gives a speed of 2. The gap
        // cancels out of the test below, so the speed is cut only in frames longer than a tenth of
        // a second.
        for (int i = 0; i < 3; ++i)
            v[i] = (nearest[i] - c->centre[i]) * 10.0f;
        const float gap = std::sqrt((nearest[0] - c->centre[0]) * (nearest[0] - c->centre[0]) +
                                    (nearest[1] - c->centre[1]) * (nearest[1] - c->centre[1]) +
                                    (nearest[2] - c->centre[2]) * (nearest[2] - c->centre[2]));
        const float length = gap * 10.0f;
        // Never overshoot the path in one frame.
        if (length > 0.0f && gap < length * Game_FrameTime)
            for (float& x : v)
                x *= gap / length;
        for (int i = 0; i < 3; ++i)
            c->desiredVelocity[i] += v[i];
        // The path serves one frame and has to be set again before the next call for the pull to
        // go on.
        Wall_ClearGuidePath(c);
    }
    return 1;
}

uint32_t ActionHandler_PushObstHelp(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    // helpPoints has two rows, so other indices must not reach it.
    if (c->playerIndex == 0 || c->playerIndex == 1) {
        const float* help = S().helpPoints[c->playerIndex];
        // The weight only switches the pull on and does not scale it. A point 0.2 away in x gives
        // an x speed of 1; its height is not used.
        if (help[0] > 0.0f) {
            c->desiredVelocity[0] = (help[1] - c->position[0]) * 5.0f;
            c->desiredVelocity[2] = (help[3] - c->position[2]) * 5.0f;
        }
    }
    return 1;
}

uint32_t ActionHandler_WallShuffle(CharacterInstance* c, uint16_t stickYaw, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    CharActionBlock& a = c->typeBlock.action;
    SetPlanar(c, c->facingYaw);
    // The limits are cosines of about 60 and 30 degrees, so the ranges meet. A stick 40 degrees to
    // the side gives side 0.64 and shuffles, one 10 degrees off facing gives ahead 0.98 and runs
    // the timer, and one pointing backwards idles.
    const float side = Angle_CosDiff16(stickYaw, static_cast<uint32_t>(c->facingYaw) + 0x4000u);
    const float ahead = Angle_CosDiff16(stickYaw, c->facingYaw);
    float speed = 0.0f;
    auto zSpeed = [&](int32_t anim) { return Wall_AnimZSpeed(c, anim); };
    if (!(PadSpeed(c) > 0.0f)) {
        a.animation = kAnimWallShuffleIdle;
        a.remaining = 0.0f;
    } else if (side > 0.5000553f) {
        if (HasAnim(c, kAnimWallShuffleRight)) {
            a.animation = kAnimWallShuffleRight;
            speed = zSpeed(kAnimWallShuffleRight);
        } else {
            speed = 0.5f;
        }
        a.remaining = 0.0f;
    } else if (side < -0.5000553f) {
        if (HasAnim(c, kAnimWallShuffleLeft)) {
            a.animation = kAnimWallShuffleLeft;
            speed = -zSpeed(kAnimWallShuffleLeft);
        } else {
            speed = -0.5f;
        }
        a.remaining = 0.0f;
    } else if (ahead < 0.8660415f) {
        a.animation = kAnimWallShuffleIdle;
        a.remaining = 0.0f;
    } else {
        a.animation = kAnimWallShuffleIdle;
        a.remaining += Game_FrameTime;
        // At 60 frames a second the fifth frame in a row passes this limit (0.083), so a brief
        // forward flick does not leave the wall.
        if (a.remaining > 0.075f) {
            Character_TurnAbout(c);
            Character_SetAction(&a, -1);
            a.remaining = 0.0f;
            return 0;
        }
    }
    // Losing the wall ends the action without returning, so a sideways step is still added this
    // frame.
    if (In(c, gFixedActions.wallShuffle) && !c->wallContact) {
        Character_TurnAbout(c);
        Character_SetAction(&a, -1);
    }
    if (speed != 0.0f) {
        float x, z;
        Direction(static_cast<uint16_t>(c->facingYaw + 0x4000), &x, &z);
        c->desiredVelocity[0] += x * speed;
        c->desiredVelocity[2] += z * speed;
    }
    return 1;
}

uint32_t ActionHandler_WallJumpWait(CharacterInstance* c, uint16_t, GamePadState*, float, float rates[3])
{
    if (!c)
        return 0;
    SetPlanar(c, c->facingYaw);
    float y = 0.0f;
    if (S().slideSpeed != 0.0f) {
        // The size of the clip's speed is used, so a clip speed of -1.5 gives 1.5; a clip that
        // does not move falls back to slideSpeed.
        const float z = std::fabs(Wall_AnimZSpeed(c, c->typeBlock.action.animation));
        y = z != 0.0f ? z : S().slideSpeed;
    }
    c->desiredVelocity[1] = y;
    if (rates)
        rates[0] = rates[1] = rates[2] = 10.0f;
    return 7;
}

void WallActions_Install()
{
    struct Row {
        const char* name;
        ActionHandler handler;
        uint32_t flags;
        uint32_t flags2;
    };
    // The flag words replace what the rows held. PushObstHelp is the one row here without
    // kActionEndsWithPush.
    static const Row kRows[] = {
        {"Push", ActionHandler_Push, 0x2030, 0},
        {"PushSpinner", ActionHandler_Push, 0x3010, 0},
        {"PushObstacle", ActionHandler_Push, 0x3010, 0},
        {"PushObstHelp", ActionHandler_PushObstHelp, 0x1033, 0},
        {"WallShuffle", ActionHandler_WallShuffle, 0x3031, 0x480},
        {"WallJumpWait", ActionHandler_WallJumpWait, 0x2431, 0x40000},
    };
    for (const Row& row : kRows) {
        const int32_t id = ActionType_FindByName(row.name);
        if (id < 0)
            continue;
        ActionType& type = gActionTypes[id];
        type.handler = row.handler;
        type.flags = row.flags;
        type.flags2 = row.flags2;
    }
    // The builder's own handler moves its walls; the row only needs its flags.
    const int32_t builderWall = ActionType_FindByName("BuilderPushWall");
    if (builderWall >= 0)
        gActionTypes[builderWall].flags = 0x3010;
}
