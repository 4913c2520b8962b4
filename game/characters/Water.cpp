/*
 * Runs a character's time in water as a Float action with three phases: bobbing, a swim attack and
 * a return to shore. Character_UpdateWater is the centre: outside Float it decides on entry,
 * inside it decides on leaving, then runs the phase and picks the animation. Depth is the water
 * height less the body's bottom, compared with fractions of body height. Phase, timers and dive
 * depth live in the character's action block. A swimmer that is neither diver nor frozen stays out
 * of Float and is handled in the entry branch. Timers advance by Game_FrameTime, so the update
 * belongs once in a frame.
 */
#include "game/characters/Water.h"

#include "game/actions/SurfaceWater.h"
#include "game/characters/CharacterSplash.h"

#include "game/actions/ActionTypes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/spells/SpellCharacters.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelPaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/CharacterSplash.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/Flattening.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/actions/JumpingInternal.h"

#include <algorithm>
#include <cmath>

WaterAnimIds gWaterAnims;

namespace {

// The nearest point of the character's shore paths, the first path's before the second's.
bool ShorePoint(CharacterInstance* c, float* out)
{
    // Both start null, so a path that the lookup leaves unset is skipped in the loop.
    RySceneSpline* first = nullptr;
    RySceneSpline* second = nullptr;
    Character_GetShorePaths(gCurrentWorld, c, &second, &first);
    for (const RySceneSpline* path : {first, second})
        if (path && Spline_NearestPoint(c->position, path, out, nullptr, 0))
            return true;
    return false;
}

} // namespace

// The game's own answers: no float animation of its own, no jump-out mark, no float steering.
int32_t Water_FloatAnimHook(CharacterInstance*) { return -1; }

int32_t Water_JumpOutHook(CharacterInstance*) { return 0; }

int32_t Water_SteeringInput(const CharacterInstance*, float* out)
{
    // Only x and z are written; out[1] keeps what the caller put there.
    out[0] = out[2] = 0.0f;
    return 0;
}

uint32_t Water_LevelFlags() { return gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->flags : 0u; }

float Water_PlayTime() { return gGameTimers.play.time; }

bool Water_FurtherPaddling(const CharacterInstance* c)
{
    return c->entry && c->entry->params && (c->entry->params->flagWords[kFlagWordE] & 0x1000u);
}

void Water_Effect(const char* name, const float* point)
{
    const int32_t slot = EffectSlot_FindByKey(name);
    // An index outside the slot table, below or above, spawns nothing.
    if (slot >= 0 && slot < kEffectSlots)
        Effect_SpawnRef(gEffectSlots[slot], point, 1);
}

void Water_EndSpellAction(CharacterInstance* c)
{
    if (SpellCharacter* spell = SpellCharacter_Find(c))
        Character_EndSpellAction(spell);
}

void Water_RumbleHit(CharacterInstance* c) { Character_RumbleHit(c); }

WaterServices gWaterServices;

namespace {

const WaterServices& S() { return gWaterServices; }
using jumping::Act;
using jumping::Has;
using jumping::HasAnim;
using jumping::In;
using jumping::Player;
bool Vehicle(const CharacterInstance* c) { return Has(c, "vehicle"); }
float MinY(const CharacterInstance* c) { return Character_TypeMinY(c); }
float MaxY(const CharacterInstance* c) { return c->entry ? c->entry->top : 0.0f; }
// Without a control record the pad readers give zero, so such a character never counts as pressing
// a button or pushing the stick.
uint32_t Held(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->words[1] : 0; }
uint32_t Pressed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->requested : 0; }
float PadSpeed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
float RunSpeed(const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f; }
// The range test comes first, so Surface_IsWater only sees types 0 to 16. Type 6, mud, is tested
// separately in Character_UpdateWater.
bool RealWater(int32_t type) { return type >= 0 && type < 17 && Surface_IsWater(type); }
bool Frozen(const CharacterInstance* c)
{
    return In(c, gFixedActions.frozen) || (c->statusBits2 & 0x80000u);
}
void Splash(CharacterInstance* c, int32_t out)
{
    Character_WaterSplashAtCentre(c, out, -1);
}
void Rumble(CharacterInstance* c)
{
    if (!Player(c))
        return;
    // Strength grows with vertical speed relative to run speed: at run speed 4 and a fall of 8 it
    // is 8 / 4 * 0.15 + 0.25 = 0.55. A run speed of zero gives the base 0.25, and the result is
    // capped at 1.
    const float run = RunSpeed(c);
    const float strength = std::min(1.0f, (run > 0.0f ? std::fabs(c->velocity[1]) / run * 0.15f : 0.0f) + 0.25f);
    Jump_Rumble(c, strength);
    Jump_RumbleFrames(c, 1);
}
void Sound(int32_t sound, const float* at)
{
    GameSfx_Play(sound, at, 0);
}
// Id -1 means no action; Character_UpdateWater tests for it after the exits to see whether Float
// has ended.
void EndAction(CharacterInstance* c) { Character_SetAction(&Act(c), -1); }
// The float state borrows general fields of the action block. The dive timer counts seconds left,
// and above zero means a dive is under way. These return references, so an assignment to the call
// writes into the block.
float& DiveTimer(CharacterInstance* c) { return Act(c).floats[0]; }
float& DiveDepth(CharacterInstance* c) { return Act(c).floats[1]; }
float& AttackTimer(CharacterInstance* c) { return Act(c).keptScale; }
bool NeedsPaddling(const CharacterInstance* c)
{
    return Has(c, "needs_paddling") || (Water_FurtherPaddling(c));
}
void JumpOut(CharacterInstance* c)
{
    Character_StartModeAction(c, 0, 101);
    // Set after the action starts so that this speed is the one that stands. A value of zero or
    // less leaves the vertical speed as the action start left it.
    if (S().jumpOutSpeed > 0.0f)
        c->velocity[1] = S().jumpOutSpeed;
    c->padPressBits |= kPressJumpDisabled;
}

} // namespace

float Character_GetFloatFraction(const CharacterInstance* c)
{
    return c && (Vehicle(c) || Has(c, "float_high")) ? 0.2f : 0.625f;
}

// Swimmers and divers both answer 1, but Character_UpdateWater treats them differently: a diver
// enters Float and dives there on a timer, while a swimmer enters it only when frozen.
int32_t Character_CanDive(const CharacterInstance* c)
{
    if (!c)
        return 0;
    // The character keeps no ride record whose dive flag would count here.
    if (Has(c, "swimmer"))
        return 1;
    return Has(c, "diver") ? 1 : 0;
}

int32_t Character_Wades(const CharacterInstance* c)
{
    if (!c || !c->onGround || c->typeBlock.action.id != -1 || !c->wading)
        return 0;
    // A box without height never wades, which also keeps the half-height test meaningful.
    const float height = c->boxMax[1] - c->boxMin[1];
    return height > 0.0f && c->terrainHeight - c->boxMin[1] > 0.5f * height ? 1 : 0;
}

float Character_GetSwimSpeed(const CharacterInstance* c)
{
    // The swim animation's own forward speed wins when it is above zero. Otherwise two thirds of
    // run speed is used, so 3.0 gives 2.0.
    const float z = c && HasAnim(c, gWaterAnims.swim) ? CharDef_GetAnimZSpeed(c->record, gWaterAnims.swim) : 0.0f;
    return z > 0.0f ? z : RunSpeed(c) * 0.6666667f;
}

int32_t Character_IsFloating(const CharacterInstance* c)
{
    return c && In(c, gFixedActions.floatAction) && c->typeBlock.action.subState == kFloatBobbing ? 1 : 0;
}

int32_t Character_IsOutOfDepth(const CharacterInstance* c)
{
    if (!c || Vehicle(c) || !c->onGround || c->typeBlock.action.id != -1)
        return 0;
    // Without the deep water mark, only surface type 4 standing above the box's bottom counts.
    if (!c->deepWater && !(c->waterSurfaceType == 4 && c->waterHeight > c->boxMin[1]))
        return 0;
    const float bottom = c->position[1] + MinY(c) * c->scale;
    const bool builder = Jump_InBuilderPlay();
    return c->waterHeight - bottom > c->bodyHeight * 0.5f && !builder ? 1 : 0;
}

int32_t Character_GetMoveInput(const CharacterInstance* c, float* out)
{
    if (!c || !out)
        return 0;
    // The output is filled in even when the answer is 0 for no movement; only a null argument
    // leaves it untouched.
    out[0] = c->desiredVelocity[0];
    out[1] = 0.0f;
    out[2] = c->desiredVelocity[2];
    return out[0] != 0.0f || out[2] != 0.0f ? 1 : 0;
}

int32_t Character_FloatSteer(CharacterInstance* c)
{
    if (!c || !Player(c) || !In(c, gFixedActions.floatAction) || !RealWater(c->waterSurfaceType))
        return 0;
    float d[3] = {};
    if (!Water_SteeringInput(c, d))
        return 0;
    const uint16_t yaw = Action_YawTowards(d[0], d[2]);
    const float m = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // steerVelocity has the two horizontal parts side by side, so index 1 takes the cosine part
    // and is not height. Both are added to what is already there.
    c->steerVelocity[0] += Angle_Sin16(yaw) * m * RunSpeed(c);
    c->steerVelocity[1] += Angle_Cos16(yaw) * m * RunSpeed(c);
    return 1;
}

void Character_FloatBeginReturn(CharacterInstance* c)
{
    if (!c)
        return;
    Act(c).subState = kFloatReturning;
    // One second, counted down by the returning phase in Character_UpdateWater before it looks for
    // a shore.
    Act(c).value = 1.0f;
    Sound(195, c->centre);
    Water_RumbleHit(c);
}

void Character_ChooseFloatAnim(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = Act(c);
    int32_t anim;
    // A dive overrides the held choice, and clearing the hold time forces a fresh choice on the
    // first call after the dive.
    if (DiveTimer(c) > 0.0f) {
        a.remaining = 0.0f;
        anim = HasAnim(c, gWaterAnims.dive) ? gWaterAnims.dive : HasAnim(c, gWaterAnims.swim) ? gWaterAnims.swim : gWaterAnims.floatAnim;
    } else if (!(a.remaining > 0.0f)) {
        // A choice is held for 0.3 s when swimming and 0.2 s when floating, so a flickering stick
        // does not swap animations each frame.
        if (PadSpeed(c) > 0.0f && HasAnim(c, gWaterAnims.swim)) {
            anim = gWaterAnims.swim;
            a.remaining = 0.3f;
        } else {
            anim = gWaterAnims.floatAnim;
            a.remaining = 0.2f;
        }
    } else {
        anim = a.animation;
        // The hold only runs down while the chosen animation is really the one playing.
        if (c->animation.current == a.animation)
            a.remaining -= Game_FrameTime;
    }
    // An animation the character lacks falls back in steps: the hook's answer, then the fall
    // animation, then animation 1.
    if (!HasAnim(c, anim))
        anim = Water_FloatAnimHook(c);
    if (!HasAnim(c, anim))
        anim = HasAnim(c, JumpAnim::kFall) ? JumpAnim::kFall : 1;
    a.animation = static_cast<int16_t>(anim);
}

void Character_UpdateWater(CharacterInstance* c)
{
    const int16_t floatId = gFixedActions.floatAction;
    if (!c || S().waterOff || floatId == -1 || (Water_LevelFlags() & 0x80000000u))
        return;
    CharActionBlock& a = Act(c);
    const float dt = Game_FrameTime;
    const bool high = Vehicle(c) || Has(c, "float_high");
    const float ta = high ? 0.15f : 0.25f, tb = high ? 0.9f : 0.875f, tc = high ? 0.5f : 0.625f;
    const float f = Character_GetFloatFraction(c);
    const float bottom = c->position[1] + MinY(c) * c->scale;
    const float bodyHeight = (MaxY(c) - MinY(c)) * c->scale;
    const bool proof = Has(c, "hazard_protection") || Vehicle(c);
    const bool water = RealWater(c->waterSurfaceType);
    const bool mud = c->waterSurfaceType == 6;
    const float wh = c->waterHeight;
    // The splash of crossing the surface downwards.
    if (water || mud) {
        // The last bottom is compared with the present water height, so the test holds for one
        // crossing: last frame at or above the surface, now below it. Any crossing rumbles, but
        // the splash needs a fall faster than 1.0.
        const float lastBottom = c->previousPosition[1] + MinY(c) * c->scale;
        if (bottom < wh && !(wh > lastBottom)) {
            if (c->velocity[1] < -1.0f)
                Character_WaterSplashAtCentre(c, 0, -1);
            Rumble(c);
        }
    }
    if (!In(c, floatId)) {
        const bool builder = Jump_InBuilderPlay();
        // The character keeps no removal byte that would keep it here too.
        const bool stays = builder || In(c, gFixedActions.doomed) ||
                           !(water || (mud && !proof)) || wh <= bottom + ta * bodyHeight ||
                           wh - bottom <= f * bodyHeight + kFloatOffset || (c->onGround && wh < bottom + tc * bodyHeight) ||
                           (In(c, gFixedActions.jump) && c->velocity[1] > 0.0f) || In(c, gFixedActions.ledge) ||
                           In(c, gFixedActions.bigJump) || In(c, S().ladder) || In(c, gFixedActions.getIn) ||
                           (In(c, gFixedActions.climb) && wh <= c->boxMax[1] - 0.025f);
        if (stays) {
            c->waterTime = 0.0f;
            // A swimmer or diver that was in the water last frame and no longer meets the
            // conditions leaves with a jump, and the effect is placed at the surface above its
            // centre.
            if (c->inWaterLastFrame && Character_CanDive(c) && !In(c, gFixedActions.getIn)) {
                JumpOut(c);
                const float at[3] = {c->centre[0], wh, c->centre[2]};
                if (water)
                    Water_Effect("Splash", at);
                else if (mud && !proof)
                    Water_Effect("Splash_Mud", at);
            }
            return;
        }
        c->waterTime += dt;
        if (!Character_CanDive(c) || Frozen(c) || Has(c, "diver")) {
            Jump_DetachFromGizmos(c);
            // The action is set first because the animation chosen next is stored in its block.
            Character_SetAction(&a, floatId);
            Character_ChooseFloatAnim(c);
            Water_EndSpellAction(c);
            // In the first 0.1 s of play the entry is silent, so a character that starts in water
            // makes no splash.
            if (!(Water_PlayTime() < 0.1f)) {
                Rumble(c);
                if (S().splashSwitch) {
                    Sound(100, c->centre);
                    Character_WaterSplashAtCentre(c, 0, kEffectSlotSplashBig);
                }
            }
            return;
        }
        if (!c->inWaterLastFrame)
            Rumble(c);
        // From here on the character is a swimmer outside Float; a jump that brought it in ends so
        // that it can act in the water.
        if (In(c, gFixedActions.jump))
            EndAction(c);
        if (a.id == -1 && c->waterTime >= 0.3f && (Pressed(c) & gJumpTuning.jumpButton) && !Has(c, "diver")) {
            // Each frame with jump requested moves the vertical speed towards 0.6 by at most 3.0 *
            // dt, which is 0.05 at 60 frames a second. From 0.58 it gains just the missing 0.02,
            // and a faster rise is slowed towards 0.6.
            const float step = 3.0f * dt;
            c->velocity[1] += std::clamp(0.6f - c->velocity[1], -step, step);
        }
        Sound(190, c->centre);
        return;
    }
    // Floating.
    c->waterTime = 0.0f;
    // Jumping out needs 0.6 s on this timer, so a button still held from the fall into the water
    // does not throw the character straight out again.
    a.timer += dt;
    if ((mud && !proof) || !(water || mud)) {
        EndAction(c);
    } else if (!Vehicle(c) && a.subState != kFloatReturning && a.timer >= 0.6f && !Has(c, "no_jump") &&
               (Held(c) & gJumpTuning.jumpButton) && wh < bottom + tb * bodyHeight) {
        JumpOut(c);
        Splash(c, 1);
        // The mark is set after JumpOut, so it goes on the action that is current then.
        if (Water_JumpOutHook(c))
            Act(c).flags |= 0x40000u;
    } else if (!c->onGround || wh >= bottom + tc * bodyHeight) {
        // Off the ground, a normal body 1.0 high stays afloat down to a depth of 0.25 although
        // entry needs over 0.6375. The gap stops it switching in and out as the surface or body
        // bobs.
        if (wh < bottom + ta * bodyHeight && !NeedsPaddling(c)) {
            EndAction(c);
            Splash(c, 1);
        }
    } else if (!(wh - bottom > f * bodyHeight + kFloatOffset)) {
        if (NeedsPaddling(c)) {
            // A character that needs paddling stays in Float in shallow water: it is pushed down
            // and marked as off the ground instead of having its action ended.
            c->velocity[1] = -10.0f;
            c->onGround = 0;
        } else {
            EndAction(c);
        }
    }
    if (a.id == -1) {
        Rumble(c);
        return;
    }
    // A jump out has replaced Float by now, and the phases below must not write into another
    // action's block.
    if (!In(c, floatId))
        return;
    bool chooseAnim = true;
    if (a.subState == kFloatReturning) {
        a.value -= dt;
        if (!(a.value > 0.0f)) {
            float point[3];
            // Only the answer matters here; the point itself is not used. With no shore point the
            // character turns back and bobs again.
            if (!ShorePoint(c, point)) {
                a.subState = kFloatBobbing;
                Character_TurnBack(c);
            } else {
                // Keeps the time in Float near zero while waiting. The value goes on falling below
                // zero, so the move to the safe position starts about 6 s after the return began:
                // 1 s of delay and 5 s more.
                a.timer = dt;
                if (a.value <= -5.0f)
                    Character_StartMoveTo(c, c->safePosition, 0, 1.0f, 1.0f, 0, 0);
            }
        }
    } else if (a.subState == kFloatSwimAttack) {
        DiveTimer(c) = 0.0f;
        const float hit = Jump_AnimKeyFrame(c, a.animation, 0);
        const float frame = Jump_AnimFrame(c, a.animation);
        const bool done = (a.flags & 0x40u) != 0;
        // The blow lands once, on the first update at or past the animation's key frame; a key
        // frame below 1 counts as none.
        const bool hitNow = !done && frame >= 0.0f && hit >= 1.0f && hit <= frame;
        AttackTimer(c) -= dt;
        const bool over = !(AttackTimer(c) > 0.0f);
        if (over)
            a.subState = kFloatBobbing;
        // If the attack time runs out before a key frame was reached, the blow lands now, so each
        // attack makes one contact. Flag 0x40 records it and is cleared when an attack starts.
        if ((over && !done) || hitNow) {
            a.flags |= 0x40u;
            Jump_MeleeContact(c, a.target, 0.5f, 0.5f);
        }
    } else {
        if ((Held(c) & gJumpTuning.actionButton) && DiveDepth(c) == 0.0f && HasAnim(c, gWaterAnims.swimAttack) &&
            c->animation.current != gWaterAnims.swimAttack) {
            DiveTimer(c) = 0.0f;
            a.subState = kFloatSwimAttack;
            a.animation = gWaterAnims.swimAttack;
            a.flags &= ~0x40u;
            AttackTimer(c) = CharDef_GetAnimTime(c->typeId, gWaterAnims.swimAttack, 0.0f, 0.0f, 1);
            Jump_FindAttackTarget(c, 0x11);
            chooseAnim = false;
        } else {
            // The room to sink, measured from floating depth to just above the ground and capped
            // at 1.0. With water at 0, a normal body 1.0 high and ground at -5 it is 0 - 0.625 +
            // 4.95 = 4.325, so 1.0.
            const float limit =
                std::min(1.0f, wh - f * (c->boxMax[1] - c->boxMin[1]) - (c->groundHeight + 0.05f));
            float& timer = DiveTimer(c);
            if (!(timer > 0.0f)) {
                if ((Held(c) & gJumpTuning.jumpButton) && Has(c, "diver")) {
                    // If the water proves too shallow the timer stays at zero, and the end of this
                    // function clears the depth again.
                    DiveDepth(c) = limit;
                    c->flags4548 &= ~kStateDiveJump;
                    if (c->bodyHeight < limit) {
                        timer = 3.0f;
                        Sound(197, c->centre);
                        chooseAnim = false;
                    }
                }
            } else {
                if (Held(c) & gJumpTuning.jumpButton)
                    c->flags4548 |= kStateDiveJump;
                // Starting a dive needs room for more than the full body height, but keeping one
                // up needs just three quarters, so a small rise in the ground does not end it.
                if (limit >= 0.75f * c->bodyHeight) {
                    // The share of the depth reached: the timer running from 3.0 to 2.5 sinks from
                    // 0 to 1, down to 0.5 stays at 1, and then rises back to 0. At 2.75 and at
                    // 0.25 it is 0.5.
                    const float k = timer > 2.5f ? (timer - 2.5f) * -2.0f + 1.0f : timer > 0.5f ? 1.0f : 2.0f * timer;
                    DiveDepth(c) = limit * k;
                    // Jump during the sinking or level part skips to the last half second, the
                    // rise.
                    if ((c->flags4548 & kStateDiveJump) && k < 2.0f * timer)
                        timer = 0.5f;
                    // A diver stays down at the end of its dive until jump is pressed.
                    if (!(Has(c, "diver") && k == 2.0f * timer && !(c->flags4548 & kStateDiveJump)))
                        timer -= dt;
                } else {
                    timer = 0.0f;
                }
            }
        }
    }
    // The frame that starts a dive or an attack skips this choice.
    if (chooseAnim && a.subState != kFloatSwimAttack)
        Character_ChooseFloatAnim(c);
    if (!(DiveTimer(c) > 0.0f))
        DiveDepth(c) = 0.0f;
}
