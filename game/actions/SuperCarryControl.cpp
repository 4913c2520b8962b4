/*
 * Runs the carry as a state machine on the character's action block. SuperCarry_Update either
 * looks for an item to lift or hands the current phase to its routine, which counts a timer,
 * watches key frames and picks the next phase. SuperCarry_Move turns the same phase into a wanted
 * velocity, and SuperCarry_ProbeObject checks the space around the held item. The phases share the
 * timer, the scratch slots and the kCarryInHands bit, whose meaning changes with the phase, so
 * whoever enters a phase must set them up for it.
 */
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"

#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/actions/SuperCarryInternal.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterPredicates.h"

using namespace supercarry;

namespace {

constexpr uint32_t kNoJump = 0x1, kSuperStrength = 0x2, kBeast = 0x4;

// An unknown action id of -1 is never asked about; it reads as not waiting, with state 0.
bool Waiting(const CharacterInstance* c, int16_t action, int32_t* state)
{
    int32_t s = 0;
    const bool w = action >= 0 && SuperCarry_WaitingFor(c, action, &s);
    if (state)
        *state = s;
    return w;
}

UseLinkRecord* Use(CharacterInstance* c) { return Character_UseLink(c); }

uint32_t TypeFlags(const CharacterInstance* c) { return SuperCarry_TypeFlags(c); }

// The current use target when it is an item offered for the pick-up.
void* UsedPickup(CharacterInstance* c)
{
    UseLinkRecord* r = Use(c);
    if (!r || !r->currentObject || UseInfo_Kind(r->currentInfo) != GLOW_PICKUP_ITEM)
        return nullptr;
    return r->currentObject;
}

// A negative frame counter means there is no frame to compare, so the key has not come. Keys below
// 1 are raised to 1, which keeps an event from firing on frame 0.
bool KeyFrameCome(const CharacterInstance* c, int32_t which)
{
    const float frame = FrameCounter(c);
    if (frame < 0.0f)
        return false;
    int32_t key = KeyFrame(c, A(c).animation, which);
    if (key < 1)
        key = 1;
    return frame >= static_cast<float>(key);
}

// Leaves the timer to the caller, because its direction depends on the phase: it counts down in
// pick-up, put-down, throw, bash and landing, and up while standing, walking and jumping.
void SetPhase(CharacterInstance* c, uint8_t phase, int32_t anim)
{
    A(c).subState = phase;
    A(c).animation = static_cast<int16_t>(anim);
}

int32_t StandAnim(const CharacterInstance* c) { return SwimZone(c) ? gSuperCarryIds.swimIdle : gSuperCarryIds.idle; }
int32_t WalkAnim(const CharacterInstance* c) { return SwimZone(c) ? gSuperCarryIds.swim : gSuperCarryIds.walk; }

// Lifting takes two steps: the found item is first offered through the use link, then read back
// from it, so another use target that wins the link blocks the lift. A character waiting for an
// item in state 8 skips the search and the button and takes whatever the link already offers.
void TakeUp(void* world, CharacterInstance* c)
{
    int32_t state = 0;
    const bool waitsForItem = Waiting(c, gSuperCarryIds.gizItem, &state);
    const bool automatic = waitsForItem && state == 8;
    // The game's may-carry hook is not given: every carrier may carry.
    if (!automatic) {
        const bool inLightUp = gFixedActions.lightUp >= 0 && A(c).id == gFixedActions.lightUp && Phase(c) == 1;
        const bool canUse = (SwimZone(c) || c->onGround) && Character_ActionAllowsUse(c);
        // A character waiting in any other state is held back here, as are characters without
        // player control.
        if (waitsForItem || !PlayerControlled(c) || gSuperCarry.builderMode == 1 || !(canUse || inLightUp))
            return;
        if (!Character_NotUsingGizmo(c))
            return;
        void* found = SuperCarry_FindObject(world, c, nullptr);
        if (!found)
            return;
        Character_CheckUseReach(c, GLOW_PICKUP_ITEM, found, 0, -1);
        void* offered = UsedPickup(c);
        const bool go = offered && Held(c, gSuperCarry.specialButton) && SuperCarry_FreeHands(c, offered);
        // The button is tested as held, not freshly pressed, so the lift can start on the frame
        // the item comes into reach. Until then an offered item with the carry type flag only
        // raises the prompt.
        if (!go) {
            const GizItem* v = Item(offered);
            if (v && (CarryTypeFlags(v) & kCarryTypeFlag))
                gSuperCarry.pickupPrompt = 1;
            return;
        }
    }
    void* target = UsedPickup(c);
    const GizItem* v = Item(target);
    // Passing the target as the candidate asks the finder to confirm that very item; if it does
    // not, the prompt is raised instead of starting the lift.
    if (v && SuperCarry_FindObject(world, c, target) == target) {
        Character_BeginSuperCarry(c, target, nullptr, 0);
        if (PlayerControlled(c) && (CarryTypeFlags(v) & kCarryTypeFlag)) {
            Hint(gSuperCarryIds.pickupHint);
            if (TypeFlags(c) & kBeast)
                Hint(gSuperCarryIds.beastHint);
        }
        return;
    }
    if (PlayerControlled(c) && v && (CarryTypeFlags(v) & kCarryTypeFlag))
        gSuperCarry.pickupPrompt = 1;
}

// With the newer animations this runs in two steps, grab at scratch 3 and done at scratch 4, both
// in seconds from the start. With the older ones the first key frame does both at once, through
// the block at the end.
void PickUp(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    GizItem* v = Item(a.object);
    bool done = (a.flags2 & kCarryPickupDone) != 0;
    // The timer counts down from the length in scratch 5, so the difference is the time played: a
    // length of 1.5 with 1.1 left gives 0.4.
    const float elapsed = Scratch(c, 5) - a.timer;
    if (!done && !(a.flags & kCarryInHands)) {
        if (v)
            FaceTo(c, Action_YawTowards(v->current[0] - c->centre[0], v->current[2] - c->centre[2]));
        if (!NewAnims()) {
            if (KeyFrameCome(c, 0))
                done = true;
        } else if (elapsed >= Scratch(c, 3)) {
            a.flags |= kCarryInHands;
            SuperCarry_GrabObject(c);
        }
    } else if (!done) {
        if (NewAnims() ? elapsed >= Scratch(c, 4) : KeyFrameCome(c, 1))
            done = true;
    }
    a.timer -= Game_FrameTime;
    // Running out of time also counts as done, so a key frame that never came still leaves the
    // item grabbed before the stand phase goes on.
    if (a.timer <= 0.0f) {
        SetPhase(c, kCarryStand, StandAnim(c));
        done = true;
    }
    if (done && !(a.flags2 & kCarryPickupDone)) {
        a.flags |= kCarryInHands;
        a.flags2 |= kCarryPickupDone;
        // Grabbed once: a second grab would restart its sound and rumble.
        if (v && !(State(v) & kCarryItemInHands))
            SuperCarry_GrabObject(c);
    }
}

// A ground height of 2000000 or more stands for no ground below. Otherwise the feet must be less
// than 0.1 above it.
bool OnGroundForPutDown(const CharacterInstance* c)
{
    return c->groundHeight < 2000000.0f && c->position[1] - c->groundHeight < 0.1f;
}

// Straight into a socket, or released in front when there is none in reach.
void PlugOrDrop(CharacterInstance* c)
{
    float anchor[3];
    SuperCarry_GetAnchor(c, anchor, 0.1f);
    void* item = A(c).object;
    // The cast wraps the sum into the yaw range: 60000 + 16384 becomes 10848.
    const uint16_t yaw = static_cast<uint16_t>(c->facingYaw + CarryTurn(c));
    if (!SuperCarry_PlugObject(c, item, anchor, yaw, 1, anchor))
        SuperCarry_ReleaseObject(c, kReleaseDrop);
    else
        A(c).object = nullptr;
}

// Decides in a fixed order: bash, throw, put down, jump, then plain standing or walking. Each of
// the first four returns once taken, so one press cannot start two of them.
void StandOrWalk(WorldInfo* world, CharacterInstance* c, bool waitsForCarry)
{
    CharActionBlock& a = A(c);
    a.timer += Game_FrameTime;
    const bool swim = SwimZone(c);
    const bool grounded = c->onGround || swim;
    void* socket = nullptr;
    bool putDown = false, throwPress = false, checked = false;
    if (grounded) {
        if (Character_NotUsingGizmo(c)) {
            float d2 = 0.0f, reach = 0.0f, at[3];
            const GizItem* v = Item(a.object);
            void* s = SuperCarry_FindSocket(c->centre, v ? GizItem::GetItemFlags(v) : 0, &d2, &reach, at);
            // The finder gives a squared distance, so the reach is squared too: at reach 2 a
            // socket at squared distance 3 is in range.
            if (s && d2 < reach * reach) {
                socket = s;
                Character_CheckUseReach(c, GLOW_PLUG_SUPERCARRY_ITEM, s, 0, -1);
            }
        }
        const GameConfigValues& g = gGameConfig;
        // With one button, the stick decides: moving asks for a throw, standing still for a
        // put-down, or for both if always-throw is set. With a separate action button, that one
        // throws and the special button puts down. A request for a throw may still become a bash
        // below.
        if (!g.superCarryUseActionButton) {
            if (Pressed(c, gSuperCarry.specialButton)) {
                if (!g.superCarryBash && !g.superCarryThrow) {
                    putDown = true;
                } else {
                    checked = true;
                    if (Stick(c) > 0.0f) {
                        throwPress = true;
                    } else {
                        putDown = true;
                        throwPress = g.superCarryAlwaysThrow != 0;
                    }
                }
            }
        } else if (Pressed(c, gSuperCarry.actionButton)) {
            throwPress = checked = true;
        } else if (Pressed(c, gSuperCarry.specialButton)) {
            putDown = true;
        }
        if (checked && g.superCarryBash && HasAnim(c, gSuperCarryIds.bash)) {
            // The game's attack search: in front first, then around.
            const float gap = gFightSettings.punchGapCharacters;
            CharacterInstance* t = Character_FindAttackTarget(c, 1.0f, gap, 1, 0, 0);
            if (!t)
                t = Character_FindAttackTarget(c, 1.0f, gap, 2, 0, 0);
            if (t) {
                SetPhase(c, kCarryBash, gSuperCarryIds.bash);
                a.target = t;
                // In the bash, throw and put-down phases a clear bit means the strike or release
                // is still to come; the phase routine sets it when that moment is reached.
                a.flags &= ~kCarryInHands;
                a.timer = PlayTime(c, gSuperCarryIds.bash);
                return;
            }
        }
        if (throwPress && g.superCarryThrow) {
            // Without an animation there is no key frame to wait for, so the item leaves the hands
            // and the action ends in the same frame.
            if (!HasAnim(c, gSuperCarryIds.throwAnim)) {
                SuperCarry_ReleaseObject(c, kReleaseThrow);
                EndAction(c);
                Rumble(c, 0.6f, 1);
            } else {
                SetPhase(c, kCarryThrow, gSuperCarryIds.throwAnim);
                a.flags &= ~kCarryInHands;
                a.timer = PlayTime(c, gSuperCarryIds.throwAnim);
            }
            return;
        }
    }
    // A character waiting for the carry action puts the item down without a press, even if not
    // grounded by its contact flag, as long as the height test below accepts it.
    if ((putDown && grounded) || waitsForCarry) {
        const bool standing = OnGroundForPutDown(c) || swim;
        // At the letter door the press is the door's: the letter stays in the hands for the delivery.
        if (!gGameConfig.superCarryAlwaysThrow && standing && !SecurityDoor_AtLetterDoor(world, c)) {
            // The put-down animation is only played when no socket is in reach; otherwise the item
            // is plugged or dropped at once.
            if (!socket && HasAnim(c, gSuperCarryIds.putDown)) {
                SetPhase(c, kCarryPutDown, gSuperCarryIds.putDown);
                a.flags &= ~kCarryInHands;
                a.timer = PlayTime(c, gSuperCarryIds.putDown);
                float o[3];
                TurnY(o, FirstOffset(c), c->yaw);
                // Stores the spot on the ground where the item will land, which SuperCarry_Move
                // reads to push others away. The pick-up phase keeps its times in these same
                // slots, but it is over by now.
                SetScratch(c, 3, c->position[0] + o[0]);
                SetScratch(c, 4, c->groundHeight);
                SetScratch(c, 5, c->position[2] + o[2]);
            } else {
                PlugOrDrop(c);
                SuperCarry_DetachFromGizmos(c);
                EndAction(c);
            }
            return;
        }
    }
    if (!grounded)
        ; // in the air only the put-down of a waiting character is decided
    else if (gGameConfig.superCarryJump && gSuperCarryIds.jump != -1 && !(TypeFlags(c) & kNoJump) &&
             Pressed(c, gSuperCarry.jumpButton) && c->onGround) {
        const int32_t anim = HasAnim(c, gSuperCarryIds.jump) ? gSuperCarryIds.jump : WalkAnim(c);
        SetPhase(c, kCarryJump, anim);
        a.timer = 0.0f;
        c->velocity[1] = 1.4f;
        float length;
        if (HasAnim(c, anim)) {
            length = AnimTime(c, anim, true);
        } else {
            // Time to rise and fall back to the starting height: gravity -2.8 gives 2 * 0.5 = 1
            // second. Zero gravity gives no length, which avoids the division.
            const float gravity = AirGravity(c);
            length = gravity != 0.0f ? 2.0f * (-1.4f / gravity) : 0.0f;
        }
        // Past this time in the air the jump counts as long, which changes the landing.
        a.remaining = length + gGameConfig.jumpEndTime;
        c->onGround = 0;
        c->contactsFlag = 0;
        a.height = c->position[1];
        a.flags &= ~kCarryLongJump;
        SuperCarry_ResetAnim(c);
        SuperCarry_CharacterSfx(c, 2);
        return;
    }
    if (Stick(c) > 0.0f)
        SetPhase(c, kCarryWalk, WalkAnim(c));
    else
        SetPhase(c, kCarryStand, StandAnim(c));
    // Must follow the phase choice above, which writes the animation as well. The phase stays
    // stand or walk, so landing needs no transition of its own.
    if (!swim && !c->onGround && c->groundContactTimer <= 0.0f && c->heightAboveGround > 0.2f &&
        HasAnim(c, gSuperCarryIds.fall))
        a.animation = gSuperCarryIds.fall;
}

// Releases the item at the key frame, at the end of the timer, or at once when there is no frame
// counter. The bit set first makes this happen a single time, while the action itself lasts until
// the timer ends.
void PutDown(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    a.timer -= Game_FrameTime;
    if (!(a.flags & kCarryReleased) && !(a.flags & kCarryInHands)) {
        const bool noCounter = FrameCounter(c) < 0.0f;
        if (noCounter || KeyFrameCome(c, 0) || a.timer <= 0.0f) {
            a.flags |= kCarryInHands;
            if (a.object) {
                Rumble(c, 1.0f, 1);
                PlugOrDrop(c);
            }
        }
    }
    if (a.timer <= 0.0f)
        EndAction(c);
}

void ThrowOrBash(CharacterInstance* c, bool bash)
{
    CharActionBlock& a = A(c);
    a.timer -= Game_FrameTime;
    // The timer test catches an animation whose key frame never comes, so the event has fired by
    // the time the action may end.
    if (!(a.flags & kCarryInHands) && (KeyFrameCome(c, 0) || a.timer <= 0.0f)) {
        a.flags |= kCarryInHands;
        if (!bash) {
            // A throw is only requested here, by a bit in the carrier's movement flags; this
            // routine does not let go of the item itself.
            c->flags4536 |= kCarryThrowRelease;
            Rumble(c, 0.6f, 1);
        } else {
            CharacterInstance* t = a.target;
            // Both radii plus the punch gap: 0.5 + 0.6 + 0.3 lets the blow land up to 1.4 away.
            // Without a target nothing is hit and the bash just runs out.
            const float range = t ? c->scaledRadius + t->scaledRadius + gFightSettings.punchGapCharacters : 0.0f;
            if (t && SuperCarry_InReach(c, t, range)) {
                SuperCarry_TakeHit(c, t, 1, 0x2000);
                Rumble(c, 0.6f, 2);
            } else if (a.timer > 0.0f) {
                a.flags &= ~kCarryInHands; // tried again next frame
            }
        }
    }
    if ((a.flags & kCarryInHands) && a.timer <= 0.0f)
        EndAction(c);
}

void Jump(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    a.timer += Game_FrameTime;
    if (a.timer >= a.remaining)
        a.flags |= kCarryLongJump;
    // Ground contact in the first tenth of a second is ignored, so the take-off is not taken for a
    // landing.
    if (a.timer < 0.1f)
        return;
    const bool longJump = (a.flags & kCarryLongJump) != 0;
    if (c->onGround) {
        // A short jump with the stick held runs straight on into the walk; a long one, or one
        // without stick input, plays a landing first.
        if (longJump || Stick(c) <= 0.0f) {
            const SuperCarryIds& id = gSuperCarryIds;
            int32_t anim;
            // The carrying landings come before the plain ones, and the fall landings are
            // considered only after a long jump. If none can be played, the character goes
            // directly to walking or standing.
            if (longJump && HasAnim(c, id.fallLand))
                anim = id.fallLand;
            else if (HasAnim(c, id.land))
                anim = id.land;
            else if (longJump && HasAnim(c, id.plainFallLand))
                anim = id.plainFallLand;
            else
                anim = id.plainLand;
            if (HasAnim(c, anim)) {
                SetPhase(c, kCarryLand, anim);
                a.timer = PlayTime(c, anim);
                SuperCarry_ResetAnim(c);
                c->velocity[0] = c->velocity[2] = 0.0f;
                Rumble(c, 1.0f, anim == id.fallLand ? 2 : 1);
                SuperCarry_CharacterSfx(c, 1);
            } else if (Stick(c) > 0.0f) {
                SetPhase(c, kCarryWalk, WalkAnim(c));
            } else {
                SetPhase(c, kCarryStand, StandAnim(c));
            }
        } else {
            SetPhase(c, kCarryWalk, WalkAnim(c));
        }
        if (PlayerControlled(c) && (TypeFlags(c) & kSuperStrength)) {
            SuperCarry_Jolt(0.15f, 0, c->position);
            Rumble(c, 0.3f, 1);
        }
        return;
    }
    // Still in the air 0.1 seconds after the jump should have ended, so the fall animation takes
    // over while the phase remains a jump.
    if (longJump && a.timer >= a.remaining + 0.1f && HasAnim(c, gSuperCarryIds.fall))
        a.animation = gSuperCarryIds.fall;
}

// The stick can cut the landing of a short jump, but a long jump's landing has to play out.
void Land(CharacterInstance* c)
{
    CharActionBlock& a = A(c);
    a.timer -= Game_FrameTime;
    const bool shortJump = !(a.flags & kCarryLongJump);
    if (a.timer <= 0.0f)
        Stick(c) > 0.0f ? SetPhase(c, kCarryWalk, WalkAnim(c)) : SetPhase(c, kCarryStand, StandAnim(c));
    else if (shortJump && Stick(c) > 0.0f)
        SetPhase(c, kCarryWalk, WalkAnim(c));
}

} // namespace

void SuperCarry_Update(void* world, CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!c || CarryId() < 0)
        return;
    const bool waitsForCarry = Waiting(c, CarryId(), nullptr);
    if (!InCarry(c)) {
        if (!waitsForCarry)
            TakeUp(world, c);
        return;
    }
    if (!PlayerControlled(c)) {
        // Players are put into control mode 8 on each update; a carrier without player control
        // that is in another mode gives up the item.
        if (c->controlMode != 8) {
            Character_DropCarriedItem(c);
            return;
        }
    } else {
        SuperCarry_SetControlMode(c, 8, 0.5f);
    }
    CharActionBlock& a = A(c);
    // Holds the phase, timer included, until the animation has a frame counter. A missing
    // animation or a waiting character passes, which are the cases where the phase routines meet a
    // negative counter.
    if (HasAnim(c, a.animation) && FrameCounter(c) < 0.0f && !waitsForCarry)
        return;
    switch (Phase(c)) {
    case kCarryPickUp: PickUp(c); break;
    case kCarryStand:
    case kCarryWalk: StandOrWalk(static_cast<WorldInfo*>(world), c, waitsForCarry); break;
    case kCarryPutDown: PutDown(c); break;
    case kCarryThrow: ThrowOrBash(c, false); break;
    case kCarryBash: ThrowOrBash(c, true); break;
    case kCarryJump: Jump(c); break;
    case kCarryLand: Land(c); break;
    default: break;
    }
}

// The horizontal velocity is cleared first, so only walking and jumping with the stick pushed move
// the carrier; in all other phases it gets no drive. While the item is being put down, others are
// pushed off the stored spot until it is released.
int32_t SuperCarry_Move(CharacterInstance* character, uint16_t inputYaw, int32_t, float stick)
{
    CharacterInstance* c = character;
    if (!c)
        return 1;
    c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    const uint8_t p = Phase(c);
    if (p == kCarryPutDown) {
        const GizItem* v = Item(A(c).object);
        if (v && !(A(c).flags & kCarryReleased)) {
            const float at[3] = {Scratch(c, 3), Scratch(c, 4), Scratch(c, 5)};
            SuperCarry_ShoveAround(at, c, v->radius);
        }
    } else if ((p == kCarryWalk || p == kCarryJump) && stick > 0.0f) {
        const int32_t anim = A(c).animation;
        float speed = 0.0f;
        // The speed comes from the animation's own forward motion, so the feet match the ground. A
        // jump without an animation borrows the walk's, and a result of zero or less falls back to
        // half the run speed.
        if (HasAnim(c, anim))
            speed = ActionAsk_AnimZSpeed(c, anim);
        else if (p == kCarryJump && HasAnim(c, gSuperCarryIds.walk))
            speed = ActionAsk_AnimZSpeed(c, gSuperCarryIds.walk);
        if (speed <= 0.0f)
            speed = RunSpeed(c) * 0.5f;
        c->desiredVelocity[0] = Angle_Sin16(inputYaw) * speed;
        c->desiredVelocity[2] = Angle_Cos16(inputYaw) * speed;
    }
    return 1;
}

uint32_t SuperCarry_ActionMove(CharacterInstance* character, uint16_t controlYaw, GamePadState*, float stick,
                               float*)
{
    return static_cast<uint32_t>(SuperCarry_Move(character, controlYaw, 0, stick));
}

void SuperCarry_ShoveAround(const float* point, CharacterInstance* character, float radius)
{
    if (!point || !character)
        return;
    // The nearest character standing (or in a light beam) by the point would be shoved aside first, but the
    // characters' standing state is not given: only the push at the point runs, sparing the carrier.
    CharacterInstance* exclude[1] = {character};
    Characters_ApplyAreaEffect(point, radius * 0.6f, nullptr, nullptr, nullptr, exclude, 1, 3.0f, 1);
}

// Tests one of three points around the item per call, two at the sides and one ahead, to spread
// the cost of the rays. The counter is shared by all carriers, so their calls advance the same
// sequence.
void SuperCarry_ProbeObject(CharacterInstance* character)
{
    CharacterInstance* c = character;
    if (!InCarry(c) || Phase(c) == kCarryPickUp)
        return;
    void* item = A(c).object;
    GizItem* v = Item(item);
    if (!v)
        return;
    float first[3], second[3];
    SuperCarry_GetHoldPoints(c, first, second);
    float mn[3], mx[3];
    Box(v, mn, mx);
    const uint16_t turn = CarryTurn(c);
    // A quarter turn swaps the x and z extents and reverses the order on one axis; exchanging the
    // two z values makes mn[2] the smaller again.
    if (turn != 0 && turn != 32768) {
        TurnY(mn, mn, 16384);
        TurnY(mx, mx, 16384);
        std::swap(mn[2], mx[2]);
    }
    // The side points lie 65 percent of the way forward: a depth from -1 to 1 gives 0.3.
    const float z = mn[2] + (mx[2] - mn[2]) * 0.65f;
    float probe[3];
    switch (++gSuperCarry.probeCounter % 3) {
    case 1: probe[0] = mx[0], probe[1] = mn[1], probe[2] = z; break;
    case 0: probe[0] = mn[0], probe[1] = mn[1], probe[2] = z; break;
    default: probe[0] = (mn[0] + mx[0]) * 0.5f, probe[1] = mn[1], probe[2] = 1.2f * mx[2]; break;
    }
    if (NewAnims()) {
        TurnY(probe, probe, c->yaw);
    } else {
        TurnY(probe, probe, static_cast<uint16_t>(-static_cast<int32_t>(turn)));
        float m[16];
        Matrix(v, m);
        Rotate(probe, probe, m); // the object's orientation; the hold point places it
    }
    for (int k = 0; k < 3; ++k)
        probe[k] += first[k];
    if (PlayerControlled(c)) {
        intptr_t hit = -1;
        uint32_t flags = 0;
        if (SuperCarry_CastRay(c->centre, probe, gSuperCarry.collisionMask | 0xFF1F, &hit, &flags)) {
            // Touching a surface with one of these bits sends the item home and ends the carry.
            // The return matters, since the pushes below are meant for an item still in the hands.
            if (flags & 0x1011) {
                v->owner = nullptr;
                SuperCarry_PlayTypeEffects(item, second);
                GizItem::ReturnHome(v);
                EndAction(c);
                Rumble(c, 0.6f, 1);
                return;
            }
            Characters_ApplyAreaEffect(probe, 10.0f, nullptr, nullptr, c, nullptr, 0, 10.0f, 1);
        }
    }
    SuperCarry_ShoveAround(second, c, v->radius);
}
