/*
 * Chooses the animation a character plays next and writes it to animation.next. The cannon routine
 * picks between the action's own animation and the base idle. The vehicle routine tries the
 * action's animation first, then a seven-animation set for the types in gBroomTypes, then a
 * wheeled choice made from stick, path mode and turn rate. That wheeled choice also hands back a
 * yaw rate, which feeds the squeal sound once the animation is settled.
 */
#include "game/actions/CharControl.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharFacing.h"
#include "game/characters/ControlSwap.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/vehicles/VehicleRequests.h"

#include <algorithm>
#include <cmath>

// An entry of -1 is unused. CharAnimRoutine_Vehicle tests typeId >= 0 first, so a character whose
// type is -1 cannot match an empty entry.
int16_t gBroomTypes[2] = {-1, -1};

namespace {

constexpr int16_t kAnimWalk = 0, kAnimIdle = 1, kAnimRun = 3, kAnimLeft = 39, kAnimUp = 43, kAnimDown = 44,
                  kAnimRight = 81, kAnimWheelie = 323, kAnimRide33 = 354;
// Within the area's special control mode: the wide-turn variant.
constexpr uint32_t kAreaWideTurn = 1u << 20;
constexpr int32_t kSoundSqueal = 205;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Has(const CharacterInstance* c, int32_t anim) { return anim >= 0 && Character_ModelHasAnim(c, anim); }
bool Flag(const CharacterInstance* c, const char* keyword) { return c->entry && CharText_HasFlag(c->entry, keyword); }

uint32_t AreaFlags()
{
    const WorldInfo* w = gCurrentWorld;
    return w && w->area ? w->area->flags : 0;
}
bool SpecialControlMode() { return (AreaFlags() & kAreaVehicle) != 0; }

// A negative table entry means the action is not given. With no params at all, the left-turn slot
// gives kAnimLeft, 39.
int16_t ActionOr(const CharacterParams* p, int32_t slot, int16_t fallback)
{
    return p && p->actions[slot] >= 0 ? p->actions[slot] : fallback;
}

float HorizontalSpeed(const CharacterInstance* c) { return std::hypot(c->velocity[0], c->velocity[2]); }

// The pad the routine reads: a techno operator's, else a host's when the rider reads it.
const GamePadState* PadOf(CharacterInstance* c)
{
    if (GamePadState* op = CharControl_OperatorPad(c))
        return op;
    if ((c->attachment.flags & 0x2u) && c->attachment.partner)
        return c->attachment.partner->typeBlock.control;
    return c->typeBlock.control;
}

// The broom branch: its seven animations, the rider's pilot-skill ones taking over.
int16_t Broom(CharacterInstance* c, const GamePadState* pad, float s)
{
    const CharacterParams* p = ParamsOf(c);
    int16_t idle = ActionOr(p, kParamsActionIdle, kAnimIdle), up = ActionOr(p, kParamsActionUp, kAnimUp),
            down = ActionOr(p, kParamsActionDown, kAnimDown), walk = ActionOr(p, kParamsActionWalk, kAnimWalk),
            run = ActionOr(p, kParamsActionRun, kAnimRun), special1 = ActionOr(p, kParamsActionSpecial1, kAnimIdle),
            special2 = ActionOr(p, kParamsActionSpecial2, kAnimIdle);
    const bool pilot = Flag(c, "use_pilot_skill");
    const CharacterInstance* rider = TakeOver_Partner(c);
    // Each rider action falls back to the value found just above, so a rider that gives only some
    // pilot actions gets a mix of both sets.
    if (pilot && rider) {
        const CharacterParams* rp = ParamsOf(rider);
        idle = ActionOr(rp, kParamsActionPilotIdle, idle);
        up = ActionOr(rp, kParamsActionPilotUp, up);
        down = ActionOr(rp, kParamsActionPilotDown, down);
        walk = ActionOr(rp, kParamsActionPilotWalk, walk);
        run = ActionOr(rp, kParamsActionPilotRun, run);
        special1 = ActionOr(rp, kParamsActionPilotSpecial1, special1);
        special2 = ActionOr(rp, kParamsActionPilotSpecial2, special2);
    }
    const float runSpeed = p ? p->runSpeed : 0.0f;
    const float vy = c->velocity[1];
    // Here a nearly level-still character idles even while it climbs or sinks; vertical speed
    // counts only once it also drifts sideways.
    if (s < 0.0f) {
        if (std::fabs(c->velocity[0]) <= 0.15f && std::fabs(c->velocity[2]) <= 0.15f)
            return idle;
        return vy > 0.5f ? up : vy < -0.5f ? down : idle;
    }
    if (vy > 0.5f)
        return up;
    bool fast;
    if (pilot) {
        // The rider's pilot percentage scales the fast threshold (not given: the full one).
        const CharacterParams* rp = rider ? ParamsOf(rider) : nullptr;
        // With a run speed of 4 and a pilot value of 50, the share is 0.5 and the fast threshold
        // 0.75 * 4 * 0.5 = 1.5.
        const float share = rp && rp->pilotSkill[0] != 255 ? static_cast<int8_t>(rp->pilotSkill[0]) / 100.0f : 1.0f;
        // Without a rider this is never fast. The test for a zero s matters when the run speed is
        // 0, because the threshold is then 0 as well.
        fast = s != 0.0f && rider && s >= 0.75f * runSpeed * share;
    } else {
        fast = s >= 0.75f * runSpeed;
    }
    if (!fast) {
        if (vy < -0.5f)
            return down;
        return s >= 0.15f * runSpeed ? walk : idle;
    }
    const int16_t current = c->animation.current;
    int16_t r = current;
    // A special keeps playing until the animation reports an event. Otherwise idle leads to run,
    // run drops to walk on event bits 0 or 1, walk stays, and anything else, such as up or down,
    // goes to walk.
    if (!((current == special1 || current == special2) && c->animation.events == 0)) {
        if (current == idle)
            r = run;
        else if (current == run)
            r = (c->animation.events & 0x3u) ? walk : run;
        else if (current != walk)
            r = walk;
    }
    // Comes last so that a press replaces whatever was chosen, even a special still playing.
    if (pad && (pad->requested & gCharButtons.action))
        r = (Game_Random() & 1u) ? special2 : special1;
    return r;
}

int16_t Wheeled(CharacterInstance* c, const GamePadState* pad, float* yawRate)
{
    const CharacterParams* p = ParamsOf(c);
    const CharActionBlock& a = c->typeBlock.action;
    const float stick = pad ? pad->stickMagnitude : 0.0f;
    const bool pushed = stick > 0.0f;
    const int16_t idleAnim = c->baseIdle, runAnim = c->defaultActions[2];
    // Returns before the yaw rate is written, so the caller's 0 stands. The second choice is
    // returned without asking the model and may be -1.
    if (!(p && (p->animFlags & kAnimatesByWheels)) && !SpecialControlMode()) {
        const int16_t wanted = pushed ? runAnim : idleAnim, other = pushed ? idleAnim : runAnim;
        return wanted != -1 && Has(c, wanted) ? wanted : other;
    }
    const FixedActionIds& f = gFixedActions;
    // These actions keep the animation already queued, and they too leave the yaw rate at 0.
    if (FixedAction_Is(a.id, f.vehicleJump) || FixedAction_Is(a.id, f.vehicleLand) ||
        FixedAction_Is(a.id, f.vehicleFall) || FixedAction_Is(a.id, f.specialMoveVictim))
        return c->animation.next;
    int16_t left = ActionOr(p, kParamsActionLeft, kAnimLeft), right = ActionOr(p, kParamsActionRight, kAnimRight);
    int16_t r = runAnim != -1 && Has(c, runAnim) ? runAnim : idleAnim;
    // A zero frame time would divide by zero, so the rate then keeps its old value. It is in
    // 16-bit angle units per second: a difference of 100 over 0.02 seconds gives 5000.
    if (Game_FrameTime > 0.0f)
        *yawRate = Angle_Diff16(c->previousYaw, c->yaw) / Game_FrameTime;
    const float boost = gVehicleLocomoteSettings.pathBoost;
    if (c->pathMode && boost > 0.0f) {
        if (pad && (pad->words[1] & gCharButtons.jump)) {
            CharActionBlock& act = c->typeBlock.action;
            // The timer is loaded with the wheelie's length and counted down below. Once it has
            // run out, the run animation returns and the second left and right pair is used where
            // given.
            if (c->throttle < 1.0f && Has(c, kAnimWheelie) && !CharAnim_GetFramePtr(&c->animation, kAnimWheelie, 1, 1))
                act.timer = CharDef_GetAnimTime(c->typeId, kAnimWheelie, 0.0f, 0.0f, 1);
            if (act.timer > 0.0f) {
                act.timer -= Game_FrameTime;
                r = kAnimWheelie;
            } else {
                r = runAnim;
                left = ActionOr(p, kParamsActionLeft2, left);
                right = ActionOr(p, kParamsActionRight2, right);
            }
        } else {
            r = idleAnim;
        }
        if (pushed) {
            const uint16_t yaw = pad->stickAngle;
            // With 65536 units to a turn, these windows lie just inside 45 to 135 and 225 to 315
            // degrees. A sideways stick overrides even the wheelie.
            if (yaw >= 8193 && yaw <= 24575)
                r = left;
            else if (yaw >= 40961 && yaw <= 57343)
                r = right;
        }
        return r;
    }
    const bool turnmul = Flag(c, "use_turnmul");
    if (pushed || turnmul) {
        const float tiptoe = p ? p->tiptoeSpeed : 0.0f, run = p ? p->runSpeed : 0.0f;
        const float speed = HorizontalSpeed(c);
        // With tiptoe 1, run 5 and speed 3 the fraction is 0.5. It is not clamped, so a speed
        // above run goes past the second rate. Equal tiptoe and run speeds would divide by zero,
        // hence the other two forms.
        const float fraction = run != tiptoe ? (speed - tiptoe) / (run - tiptoe) : run > 0.0f ? speed / run : 1.0f;
        const float rate1 = p ? p->turnRate : 0.0f, rate2 = p && p->turnRate2 != 0.0f ? p->turnRate2 : rate1;
        const float m = rate1 + (rate2 - rate1) * fraction;
        const bool wide = (AreaFlags() & kAreaWideTurn) || (turnmul && !pushed);
        // Rates 1 and 2 at fraction 0.5 give m = 1.5, so the limit is 24576 units per second, or
        // 49152 when wide.
        const float limit = std::trunc(m * (wide ? 32768.0f : 16384.0f));
        const float turn = std::trunc(*yawRate);
        if (turn < -limit && Has(c, left))
            r = left;
        else if (turn > limit && Has(c, right))
            r = right;
    }
    // The idle's key-frame bit 19 has no record here: a still vehicle idles.
    if (!pushed && Has(c, idleAnim))
        r = idleAnim;
    // Tested last, so reversing wins over the turn, run and idle choices.
    if (Vehicles_IsReversing(c) && Has(c, kAnimRide33))
        r = kAnimRide33;
    return r;
}

} // namespace

void CharAnimRoutine_Cannon(CharacterInstance* c)
{
    if (!c)
        return;
    const CharActionBlock& a = c->typeBlock.action;
    c->animation.next = (ActionType_Get(a.id)->flags & 0x10u) ? a.animation : c->baseIdle;
}

void CharAnimRoutine_Vehicle(CharacterInstance* c)
{
    if (!c)
        return;
    const GamePadState* pad = PadOf(c);
    const CharActionBlock& a = c->typeBlock.action;
    float yawRate = 0.0f;
    int16_t r;
    // Unlike the cannon's, this action animation must exist in the model; otherwise the choice
    // falls through to the type's own.
    if ((ActionType_Get(a.id)->flags & 0x10u) && Has(c, a.animation))
        r = a.animation;
    else if (c->typeId >= 0 && (c->typeId == gBroomTypes[0] || c->typeId == gBroomTypes[1]))
        r = Broom(c, pad, pad ? pad->stickMagnitude : 0.0f);
    else
        r = Wheeled(c, pad, &yawRate);
    c->animation.next = r;
    const float squeal = Vehicle_SquealLevel(c, yawRate);
    // A negative level means silence, while a level of 0 still starts the sound.
    if (squeal >= 0.0f)
        GameSfx_PlayVolume(kSoundSqueal, c->centre, squeal);
}
