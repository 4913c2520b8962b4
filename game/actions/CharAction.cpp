#include "game/actions/CharAction.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameAngles.h"
#include "game/support/GameMaths.h"

#include <cmath>

namespace {

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

void SetForward(CharacterInstance* c, uint16_t yaw, float speed)
{
    c->desiredVelocity[0] = Angle_Sin16(yaw) * speed;
    c->desiredVelocity[2] = Angle_Cos16(yaw) * speed;
}

bool In(const CharacterInstance* c, int16_t id) { return id >= 0 && c->typeBlock.action.id == id; }

// Runs the action's handler; true when its desired velocity stands.
bool RunHandler(CharacterInstance* c, const ActionType* type, float stickAmount, float rates[3], bool* allAxes,
                bool* ratesFixed)
{
    const uint32_t r = type->handler(c, c->controlYaw, c->typeBlock.control, stickAmount, rates);
    if (!(r & kActionHandled))
        return false;
    *allAxes = (r & kActionAllAxes) != 0;
    *ratesFixed = (r & kActionRatesFixed) != 0;
    return true;
}

} // namespace

uint32_t CharAction_JumpUpdate(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    CharActionBlock& a = c->typeBlock.action;
    const CharacterParams* p = ParamsOf(c);
    switch (a.subState) {
    case kJumpInAir:
        SetForward(c, c->targetYaw, a.speed);
        return kActionHandled;
    case kJumpLanding:
        // The Jump row lacks flag 0x10, so a landing stands still.
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        return kActionHandled;
    case kJumpTakeOff: {
        const float run = Character_RunSpeed(c);
        SetForward(c, c->targetYaw, (a.flags & kJumpBackwards) ? -run : run);
        return kActionHandled;
    }
    case 6:
    case 7:
    case 9:
        if (a.flags & kJumpForced)
            return 0;
        if (a.subState == 6 && p && a.timer >= p->jumpTime) {
            c->velocity[0] = c->velocity[2] = 0.0f;
            SetForward(c, c->targetYaw, 0.0f);
        } else {
            SetForward(c, c->targetYaw, c->jumpRunSpeed);
        }
        return kActionHandled;
    default:
        return 0;
    }
}

uint32_t CharAction_RollUpdate(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!Character_IsPlayerControlled(c))
        return 0;
    SetForward(c, c->targetYaw, Character_RunSpeed(c));
    return kActionHandled;
}

CharActionServices gCharActionServices;

namespace {

int32_t Ask(int32_t (*service)()) { return service ? service() : 0; }

void UpdateTaps(CharacterInstance* c)
{
    uint32_t& marks = c->actionMarks;
    if (Ask(gCharActionServices.screenFadeLevel)) {
        // A control held through the fade counts only from a fresh press.
        for (int32_t i = 0; i < 3; ++i) {
            c->tapTimers[i] = 0.0f;
            marks = (marks & ~kTapMarks[i]) | kTapWaitMarks[i];
        }
        return;
    }
    const GamePadState* pad = c->typeBlock.control;
    const uint32_t held = pad ? pad->words[1] : 0;
    const uint32_t pressed = pad ? pad->requested : 0;
    const float thirdLimit = Ask(gCharActionServices.builderLevelInPlay) ? 0.75f : 0.35f;
    for (int32_t i = 0; i < 3; ++i) {
        float& timer = c->tapTimers[i];
        marks &= ~kTapMarks[i];
        if (marks & kTapWaitMarks[i]) {
            timer = 0.0f;
            if (!(pressed & kTapControls[i]))
                continue;
            marks &= ~kTapWaitMarks[i];
        }
        if (held & kTapControls[i]) {
            timer += Game_FrameTime;
            continue;
        }
        const float limit = i == 2 ? thirdLimit : 0.25f;
        if (timer > 0.0f && timer < limit)
            marks |= kTapMarks[i];
        timer = 0.0f;
    }
}

} // namespace

void CharAction_BeginFrame(CharacterInstance* c)
{
    if (!c)
        return;
    c->actionMarks &= ~0x14007C0u;
    if (In(c, gFixedActions.slide))
        c->slideGrace = 0.0f;
    else if (c->onGround)
        c->slideGrace = 0.2f;
    else if (c->slideGrace > 0.0f)
        c->slideGrace = c->slideGrace > Game_FrameTime ? c->slideGrace - Game_FrameTime : 0.0f;
    UpdateTaps(c);
    c->actionMarks &= ~0x2800000u;
}

float CharAction_CatchUpTarget(float f)
{
    if (f > 1.0f)
        f = 2.0f - f;
    if (f < 0.7f)
        return 5.0f;
    if (f < 0.8f)
        return 4.0f;
    if (f < 0.9f)
        return 3.0f;
    if (f < 1.0f)
        return 2.0f - 10.0f * (f - 0.9f);
    return 1.0f;
}

float CharAction_StepCatchUp(float multiplier, float f)
{
    return Math_Approach(multiplier, CharAction_CatchUpTarget(f), 5.0f * Game_FrameTime);
}

void CharAction_Update(CharacterInstance* c)
{
    if (!c)
        return;
    const CharacterParams* p = ParamsOf(c);
    GamePadState* pad = c->typeBlock.control;
    const float stickAmount = pad ? pad->stickMagnitude : 0.0f;
    const bool stickPushed = stickAmount > 0.0f;
    if (pad && stickPushed)
        c->controlYaw = pad->stickAngle;

    const float acceleration = p ? p->acceleration : 0.0f;
    float rates[3] = {acceleration, acceleration, acceleration};
    bool allAxes = false;
    bool ratesFixed = false;
    bool handled = false;

    const ActionType* type = ActionType_Get(c->typeBlock.action.id);
    const bool late = (type->flags2 & 0x800u) != 0 || In(c, gFixedActions.combo);
    if (type->handler && !late)
        handled = RunHandler(c, type, stickAmount, rates, &allAxes, &ratesFixed);
    if (!handled && type->handler && late)
        handled = RunHandler(c, type, stickAmount, rates, &allAxes, &ratesFixed);
    if (!handled) {
        if (type->flags & 0x2u) {
            c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        } else if (stickPushed) {
            const bool gradual = (type->flags2 & 0x2u) != 0;
            SetForward(c, gradual ? c->facingYaw : c->controlYaw, stickAmount);
        } else {
            c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        }
    }

    // Y follows the type unless every axis blends at the handler's rates; Z
    // always takes the X rate.
    rates[1] = allAxes ? rates[0] : acceleration;
    rates[2] = rates[0];

    // A sinking character slows to a stop over the first half of its timer.
    if (In(c, gFixedActions.doomed)) {
        const float t = c->typeBlock.action.timer;
        float k = t >= 0.5f ? 0.0f : 1.0f - 2.0f * t;
        const uint8_t state = c->typeBlock.action.subState;
        if (t < 0.5f && (state == 2 || state == 4))
            k *= 0.25f;
        c->desiredVelocity[0] *= k;
        c->desiredVelocity[2] *= k;
    }

    if (In(c, gFixedActions.punch)) {
        c->velocity[0] = c->desiredVelocity[0];
        c->velocity[2] = c->desiredVelocity[2];
    } else if (!c->facingLock) {
        c->velocity[0] = Math_LerpFrameScaled(c->velocity[0], c->desiredVelocity[0], rates[0]);
        c->velocity[2] = Math_LerpFrameScaled(c->velocity[2], c->desiredVelocity[2], rates[2]);
    }
    if (allAxes)
        c->velocity[1] = Math_LerpFrameScaled(c->velocity[1], c->desiredVelocity[1], rates[1]);
}
