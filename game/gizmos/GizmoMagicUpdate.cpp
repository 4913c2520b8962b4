// The frame's move of the magic targets: casting and release, holds, returns,
// the stacks of each group, the finishing actions, sounds and sparkles.
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/Sparkles.h"

#include "game/gizmos/GizmoWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/pickups/StudValues.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "game/spells/MagicCasting.h"
#include "game/spells/MagicCharacter.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Read by each target's step and play calls, so a change takes effect for all targets at their
// next step.
GizmoMagicSettings gGizmoMagicSettings;

namespace {
// Number of targets that could sparkle in the last LateUpdate. The current count isn't known until
// all targets have stepped, so the random pick works from this one.
int32_t gLastEligible = 0;

constexpr uint32_t kSetMoving = 0x10000 | 0x40000;
constexpr uint32_t kSetPlaying = 0x20000;
constexpr int32_t kHoldGameSound = 84;
constexpr int32_t kStartGameSound = 231;
constexpr float kEaseRate = 5.0f;
constexpr float kBoostSpeed = 3.0f;
// The effect slots of the sparkles: the purple ones and, for dark targets, the evil ones.
constexpr int32_t kSlotPurple = 33;
constexpr int32_t kSlotEvil = 34;

// Gives 0 to 65535. Dividing by 65536 therefore yields a fraction below 1.
uint32_t Random16() { return Game_Random() & 0xFFFF; }
// Ranges from -0.025 up to just below 0.025, centred on 0.
float Jitter() { return static_cast<float>(Random16()) / 65536.0f * 0.05f - 0.025f; }

// A target without a set reads as 0, the same value as one resting at its start.
int32_t State(const GizmoMagic* t) { return t->animSet ? GizmoMagic_SetState(t->animSet) : 0; }
uint32_t FlagWord(const GizmoMagic* t) { return t->animSet ? GizmoMagic_SetFlagWord(t->animSet) : 0; }

float Height(const GizmoMagic* t)
{
    if (!t || !t->animSet)
        return 0.0f;
    return GizmoMagic_ObjectsHeight(t->animSet);
}

// Height to add for a stacked target. It grows with the course, so the object rises smoothly from
// its place: half played with a stackHeight of 4 gives 2.
float Lift(const GizmoMagic* t)
{
    if (!(t->magicState & kMagicStacked) || !t->group)
        return 0.0f;
    const float played = t->animSet ? GameAnimSet_GetProgress(t->animSet) : 0.0f;
    return played * t->group->stackHeight;
}

void Offset(GizmoMagic* t, float x, float y, float z)
{
    const float offset[3] = {x, y, z};
    if (t->animSet)
        GizmoMagic_SetOffset(t->animSet, offset);
}

void ShowObjects(GizmoMagic* t, int32_t on)
{
    if (t->animSet)
        GameAnimSet_ForEachObjectCall(t->animSet, on);
}

// The target's own sample wins over the game sound. A negative fallback means silence when no
// sample is set.
void Sound(uint16_t sample, const float* at, int32_t fallback)
{
    if (sample != kMagicNoSound)
        GizmoMagic_PlaySample(sample, at);
    else if (fallback >= 0)
        GizmoMagic_PlayGameSound(fallback, at);
}

bool Repeats(uint16_t sample) { return sample != kMagicNoSound && GizmoMagic_SampleRepeats(sample); }

// A point at a random distance below r/2 from the centre along a random direction.
void RandomPoint(const float* centre, float r, float* out)
{
    const float d = static_cast<float>(Random16()) / 65536.0f * r * 0.5f;
    const float az = static_cast<float>(Random16()) * (6.2831853f / 65536.0f);
    const float ay = static_cast<float>(Random16()) * (6.2831853f / 65536.0f);
    // (0, d, 0) turned about z, then about y.
    const float x = -d * std::sin(az), y = d * std::cos(az);
    // The turn about y keeps the length, so the point stays at distance d from the centre.
    out[0] = centre[0] + x * std::cos(ay);
    out[1] = centre[1] + y;
    out[2] = centre[2] - x * std::sin(ay);
}

void Sparkle(GizmoMagic* t, const float* centre, float radius)
{
    // The particle count is this radius cut to a whole number. Radius 1 at scale 1 gives 1.2 and
    // one particle; radius 0.5 gives 0.6 and none.
    const float r = 1.2f * t->effectScale * radius;
    float at[3];
    RandomPoint(centre, r, at);
    // The game keeps no sparkle density setting: one particle per unit of radius.
    GizmoMagic_EmitSparkles((t->magicFlags & kMagicDark) ? 1 : 0, at, static_cast<int32_t>(r));
}

int32_t ObjectCount(const GizmoMagic* t) { return t->animSet ? GizmoMagic_SetObjectCount(t->animSet) : 0; }

// The finishing actions of one arming: the blow-up, the reward.
void Finish(GizmoMagic* t, WorldInfo* level)
{
    // The reference id holds the gizmo's address as an integer. It is turned into a pointer only
    // when the name was resolved.
    auto* destroyable = t->blowUpRef && !(t->magicState & kMagicUnresolved)
                            ? reinterpret_cast<GizmoBase*>(t->blowUpRef->id)
                            : nullptr;
    if (destroyable) {
        // A bolt-destroyed target breaks the destroyable once at each object that has a position;
        // other targets break it once at their centre.
        if (t->magicFlags & kMagicBoltDestroys) {
            for (int32_t i = 0; i < ObjectCount(t); ++i) {
                float at[3];
                if (GizmoMagic_ObjectPosition(t->animSet, i, at))
                    BlowUp_BreakAt(level, destroyable, at);
            }
        } else {
            BlowUp_BreakAt(level, destroyable, t->centre);
        }
        ShowObjects(t, 0);
        // From now on Step returns early for this target, so the break can't repeat while the bit
        // is set.
        t->magicState |= kMagicDestroyed;
    }
    // Latched apart from kMagicFinished, because each cast step clears that bit and would
    // otherwise let the reward drop again. A negative count drops nothing but still sets the
    // latch.
    if (t->rewardCount != 0 && !(t->magicState & kMagicRewardDropped)) {
        // The studs leave the centre, turned by the reward's angles.
        if (t->rewardCount > 0)
            Gizmo_SpawnValueAt(t, uint64_t(t->rewardCount), Pickups_RollHeartDrop(), t->centre, t->rewardOffset,
                               uint16_t(t->rewardAngleY), uint16_t(t->rewardAngleZ));
        t->magicState |= kMagicRewardDropped;
    }
    t->magicState |= kMagicFinished;
}
} // namespace

int32_t GizmoMagic_LastEligibleCount() { return gLastEligible; }
// With a count of 0 the next LateUpdate picks no target for the callback sparkles.
void GizmoMagic_ResetEligibleCount() { gLastEligible = 0; }

// True while the end pose doesn't count as done: the target releases at once, its hold time hasn't
// been served, or its swap is still due. It doesn't look at the pose, so callers test AtEnd or the
// state themselves.
bool GizmoMagic::Holding() const
{
    return (magicFlags & kMagicReleaseAtOnce) || (holdTime > 0.0f && !(magicState & kMagicHoldReached)) ||
           ((magicFlags & kMagicSwap) && !(magicState & kMagicSwapped));
}

namespace {
// The sign of s is the direction and also selects the speed factor: s = -1 with backwardSpeed 2
// plays at -2. The boost needs the caller's consent, the target's bit and the speedUp setting
// together.
void PlaySigned(GizmoMagic* t, float s, bool boosted)
{
    if (boosted && (t->magicState & kMagicSpeedBoost) && gGizmoMagicSettings.speedUp)
        s *= gGizmoMagicSettings.speedMultiplier;
    s *= s > 0.0f ? t->forwardSpeed : t->backwardSpeed;
    if (!t->animSet)
        return;
    GameAnimSet_SetObjectsMode(t->animSet, 0);
    GameAnimSet_Play(t->animSet, s, 0, 0);
}
} // namespace

void GizmoMagic::PlayToEnd()
{
    // For a flipped target the end is the start pose, so the sign turns round.
    const bool flipped = (magicState & kMagicFlipped) != 0;
    PlaySigned(this, flipped ? -playSpeed : playSpeed, true);
}

void GizmoMagic::PlayToStart()
{
    const bool flipped = (magicState & kMagicFlipped) != 0;
    // Boosted only when flipped, since this course then runs forward.
    PlaySigned(this, flipped ? playSpeed : -playSpeed, flipped);
}

// Moves one target by a frame: takes the caster, finds the views, picks the direction of play,
// then settles stack, finish and sparkles. The order matters because later parts compare the set's
// state after the course with wasPlaying from before it. pick and eligible are shared by all
// targets of one LateUpdate.
void GizmoMagic::Step(WorldInfo* level, float dt, int32_t* pick, int32_t* eligible, int32_t lastCount)
{
    const GizmoMagicSettings& settings = gGizmoMagicSettings;
    flags &= ~kGizmoWake;
    // Cleared before the early return, so a switched-off or destroyed target counts as unseen and
    // the manager takes it off the visible list.
    viewMask = 0;

    // A second caster in a group whose stack is moving is sent away.
    CharacterInstance* caster = user;
    // kMagicGroupMoved is set by a stacked target that moved earlier in this same LateUpdate, so
    // targets stepped before it aren't affected. Members already on the stack keep their caster.
    if (caster && group && !(magicState & kMagicStacked) && (group->flags & kMagicGroupMoved) &&
        GizmoMagic_UserInMagic(caster)) {
        GizmoMagic_DropUser(caster);
        caster = nullptr;
    }
    magicState = caster ? (magicState | kMagicHadCaster) : (magicState & ~kMagicHadCaster);
    // The caster has to be set again before each update; a frame without one counts as a release.
    user = nullptr;

    // Must be read before the course starts a new play, or the frame of starting and the frame of
    // coming to rest couldn't be told apart below.
    const bool wasPlaying = (FlagWord(this) & kSetPlaying) != 0;
    // Takes off the last random offset once the hold has ended, leaving just the stack lift.
    if ((magicState & kMagicJiggled) && holdTimer == 0.0f) {
        Offset(this, 0.0f, Lift(this), 0.0f);
        magicState &= ~kMagicJiggled;
    }
    if (!(flags & kGizmoVisible) || !(flags & kGizmoActive) || !animSet ||
        (magicState & (kMagicDisabled | kMagicDestroyed)))
        return;
    if (objectLink && (objectLink->linkFlags & kObjectLinkMoved))
        OnPlacementChanged();

    // The views that see it: the camera while the screen is whole, else each player's view.
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    if (!split || !VirtualSplitScreen_IsSplit(split)) {
        viewMask = RyViewCullSphere(&ryFrameState.currentCamera, centre, radius, nullptr) ? 0 : 0xFF;
    } else {
        // One bit for each view that sees the sphere: views 0 and 2 give 0x05.
        for (int32_t v = 0; v < 8; ++v)
            if (!VirtualSplitScreen_IsSphereOffScreen(split, v, centre, radius, nullptr))
                viewMask |= static_cast<uint8_t>(1u << v);
    }

    // The course.
    const float played = GameAnimSet_GetPlayedFrames(animSet);
    // Without a caster, a target outside any group finishes by itself once it is past
    // autoCompleteFrames. With a value of 10, letting go at frame 12 carries on to the end, while
    // letting go at frame 8 plays back.
    const bool runsAlone = ((magicState & kMagicSpeedBoost) && settings.speedUp) ||
                           (!caster && autoCompleteFrames > 1.0f && !(magicFlags & kMagicReleaseAtOnce) && !group &&
                            played > autoCompleteFrames && !AtEnd());
    // Past a fifth of its course the target is driven back, and from then on the caster is
    // ignored.
    if ((magicState & kMagicSpringBack) && GameAnimSet_GetProgress(animSet) > 0.2f)
        magicState |= kMagicForcedBack;
    const bool forced = (magicState & kMagicForcedBack) != 0;
    bool cast = false;
    if (forced) {
        playSpeed = Math_LerpFrameScaled(playSpeed, 1.0f, kEaseRate);
    } else if (caster) {
        const bool boost = GizmoMagic_BoostExtra() || caster->boostTimer > 0.0f;
        // Eases instead of jumping: at 0.1 s a frame, a speed of 1 under boost goes to 2 and then
        // 2.5.
        playSpeed = Math_LerpFrameScaled(playSpeed, boost ? kBoostSpeed : 1.0f, kEaseRate);
        cast = true;
    } else {
        playSpeed = Math_LerpFrameScaled(playSpeed, 1.0f, kEaseRate);
        cast = runsAlone;
    }

    bool towardEnd = false;
    bool holdStarted = false;
    // One frame of moving toward the end, used for a caster, for running alone and for a
    // completion begun by a bolt.
    auto castStep = [&] {
        magicState &= ~kMagicFinished;
        PlayToEnd();
        if (!(magicState & kMagicFlipped)) {
            // Reloaded on each cast frame, so the delay counts from the last one.
            returnTimer = returnDelay;
            // The hold counts only while resting at the end. With holdTime 0.5 and dt 0.25 the
            // first frame sets holdStarted and the second reaches the hold and zeroes the timer,
            // which also stops the jiggle.
            if (holdTime > 0.0f && !(magicState & kMagicHoldReached) && State(this) == 2) {
                holdStarted = holdTimer == 0.0f;
                holdTimer += dt;
                if (holdTimer >= holdTime) {
                    magicState |= kMagicHoldReached;
                    holdTimer = 0.0f;
                }
            } else {
                holdTimer = 0.0f;
            }
            // Tested after the hold, so a hold reached in this frame can swap in the same frame.
            if ((magicFlags & kMagicSwap) && !(magicState & kMagicSwapped) && AtEnd() &&
                (holdTime == 0.0f || (magicState & kMagicHoldReached))) {
                ShowObjects(this, 0);
                magicState |= kMagicSwapped;
            }
        } else {
            returnTimer = 0.0f;
            holdTimer = 0.0f;
        }
        towardEnd = true;
    };
    if (cast || (!forced && (magicState & kMagicCompleting))) {
        castStep();
    } else {
        // Letting go loses any partly served hold.
        holdTimer = 0.0f;
        if (!AtEnd() || forced) {
            PlayToStart();
        } else if (!(magicState & kMagicStacked) && (returnTimer > 0.0f || (magicFlags & kMagicReleaseAtOnce))) {
            // A release-at-once target can arrive with the timer at 0; it goes below 0 here and
            // returns in the same frame. Without that flag or a running delay, the target stays at
            // its end.
            returnTimer -= dt;
            if (returnTimer <= 0.0f) {
                returnTimer = 0.0f;
                if ((magicFlags & kMagicSwap) && (magicState & kMagicSwapped)) {
                    ShowObjects(this, 1);
                    magicState &= ~kMagicSwapped;
                }
                PlayToStart();
                // The next cast has to serve the hold again.
                magicState &= ~kMagicHoldReached;
            }
        }
    }

    // The jiggle under a hold, and its sound.
    if (holdTimer > 0.0f) {
        Offset(this, Jitter(), Lift(this) + Jitter(), Jitter());
        magicState |= kMagicJiggled;
        // A looped sample is asked for on each frame of the hold, a one-shot sample or the
        // fallback only on the first.
        if (holdStarted || Repeats(holdSound))
            Sound(holdSound, centre, kHoldGameSound);
    }

    const uint32_t word = FlagWord(this);
    // wasPlaying adds the frame in which the set came to rest, so arrival is still handled below.
    const bool moving = (word & kSetMoving) || wasPlaying;
    if (moving) {
        // Joins the stack as soon as it moves. The height of the old top is added before this
        // target takes its slot: three objects of height 2 give stackHeight 0, 2 and then 4. A
        // full stack takes no more.
        if (group && !(magicState & kMagicStacked) && group->count < kMagicStackSize) {
            if (group->count > 0)
                group->stackHeight += Height(group->members[group->count - 1]);
            group->members[group->count++] = this;
            magicState |= kMagicStacked;
        }
        if ((magicState & kMagicStacked) && group) {
            // This is what makes targets stepped later in the frame drop their casters.
            group->flags |= kMagicGroupMoved;
            Offset(this, 0.0f, Lift(this), 0.0f);
        }
        Rebound();
        if (!wasPlaying) {
            if ((word & kSetMoving) && holdTimer == 0.0f && towardEnd && (State(this) == 0 || Repeats(holdSound)))
                Sound(holdSound, centre, kStartGameSound);
        } else if (AtEnd()) {
            if ((magicFlags & kMagicReleaseAtOnce) || settings.speedUp)
                magicState &= ~kMagicSpeedBoost;
            Sound(arriveSound, centre, -1);
        } else if (State(this) != 4) {
            magicState &= ~kMagicSpeedBoost;
            Sound(returnSound, centre, -1);
        }
        if (!(magicFlags & kMagicKeepBounds))
            GizmoMagic_RefreshBounds(animSet);
    }

    const int32_t state = State(this);
    if (state == 2 && !forced) {
        const bool holdDone = holdTime == 0.0f || (magicState & kMagicHoldReached);
        const bool swapPending = (magicFlags & kMagicSwap) && !(magicState & kMagicSwapped);
        // Stacked targets don't finish here; they take the branch below, and their result is
        // reported through the group's flags.
        if (!(magicState & kMagicStacked) && holdDone && !swapPending &&
            ((word & 0xFF00) || holdTime > 0.0f || (magicFlags & kMagicSwap))) {
            if (!(magicState & kMagicFinished))
                Finish(this, level);
            if (magicFlags & kMagicRearmAtOnce) {
                // SetActive on a target that is already active leaves the objects where they
                // stand, so they are moved to the start first. The return skips the rest of the
                // step for this frame.
                GameAnimSet_JumpToStart(animSet);
                SetActive(1);
                return;
            }
        } else if ((magicState & kMagicStacked) && !Holding() && !(magicState & kMagicFlipped) && !caster) {
            // Once released at rest on the stack, its two ends change places, so the next cast
            // lowers it. Waiting for the caster to leave keeps one long cast from lifting it and
            // bringing it straight down.
            magicState |= kMagicFlipped;
        }
    }
    if (state == 0 && !moving && (magicState & kMagicStacked) && group) {
        // Only the top may leave. This undoes the join: the height of the new top is subtracted,
        // so 4 goes back to 2 when the third of three objects of height 2 comes off.
        if (group->count > 0 && group->members[group->count - 1] == this) {
            group->members[--group->count] = nullptr;
            if (group->count > 0)
                group->stackHeight -= Height(group->members[group->count - 1]);
            magicState &= ~kMagicStacked;
            GizmoMagic_RemoveOffset(animSet);
        }
        magicState &= ~kMagicFlipped;
    }

    if (group) {
        if (state == 2) {
            // Judged on the frame a member comes to rest, when the whole group is stacked.
            if (wasPlaying && group->count == group->total) {
                group->flags |= kMagicGroupComplete | kMagicGroupInOrder;
                for (int32_t i = 0; i < group->count; ++i) {
                    const GizmoMagic* m = group->members[i];
                    // Bit i allows position i and a mask of 0 allows any. A mask of 0x4 on the
                    // second member is tested against 0x2 and fails, so the group isn't in order.
                    if (m && m->stackOrderMask && !(static_cast<uint8_t>(m->stackOrderMask) & (1u << i)))
                        group->flags &= ~kMagicGroupInOrder;
                }
            }
        } else {
            // A single member away from its end state withdraws both results.
            group->flags &= ~(kMagicGroupComplete | kMagicGroupInOrder);
        }
    }
    if (AtEnd() && !Holding())
        magicState &= ~kMagicCompleting;
    if (!(magicState & kMagicDestroyed) && (magicFlags & (kMagicBoltCompletes | kMagicBoltDestroys)))
        flags |= kGizmoWake;

    // Sparkles where it can be cast at.
    if (viewMask && (Holding() || !AtEnd()) && settings.sparkles) {
        if (settings.callbackMode) {
            // eligible serves as the running index of targets that may sparkle, so at most one per
            // frame matches. If fewer are eligible than last frame, the pick may match none.
            if (*pick >= 0 && *pick == *eligible) {
                if (!(GizmoMagic_PlayerUsing(this))) {
                    float at[3] = {centre[0], centre[1], centre[2]};
                    float r = radius;
                    const int32_t n = ObjectCount(this);
                    // The divisor keeps the index below n: for 3 objects it is 21846, and 65535 /
                    // 21846 gives 2.
                    if ((magicFlags & kMagicPerObject) && n > 0)
                        GizmoMagic_ObjectSphere(animSet, static_cast<int32_t>(Random16() / (65535 / n + 1)), at, &r);
                    Sparkles_MagicTargetGizmo(this, at, r * effectScale, static_cast<float>(lastCount));
                }
                *pick = -1;
            }
            ++*eligible;
        } else if (!(magicFlags & kMagicPerObject)) {
            if (!(magicState & kMagicFrameScratch))
                Sparkle(this, centre, radius);
        } else {
            for (int32_t i = 0; i < ObjectCount(this); ++i) {
                float at[3], r = 0.0f;
                if (GizmoMagic_ObjectHidden(animSet, i))
                    continue;
                if (GizmoMagic_ObjectSphere(animSet, i, at, &r))
                    Sparkle(this, at, r);
            }
        }
    }
    // Holds back the sparkles for one step at most, then has to be set again.
    magicState &= ~kMagicFrameScratch;
    if (magicFlags & kMagicPerObject)
        GizmoMagic_ClearObjectMarks(animSet);
}

void GizmoMagicManager::PostUpdate(WorldInfo* level, float frameTime) { LateUpdate(level, frameTime); }

void GizmoMagicManager::LateUpdate(WorldInfo* level, float frameTime)
{
    // Has to precede the steps, or a move from the last frame would still send casters away.
    for (GizmoMagicGroup& g : groups)
        g.flags &= ~kMagicGroupMoved;
    const int32_t last = gLastEligible;
    // Scales the random number to 0 up to last - 1; -1 matches no target.
    int32_t pick = last > 0 ? static_cast<int32_t>(Random16() / (65535 / last + 1)) : -1;
    int32_t eligible = 0;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoMagic*>(g))
            t->Step(level, frameTime, &pick, &eligible, last);
    gLastEligible = eligible;
    UpdateActiveList(this);
    // Runs after all steps, when each viewMask is final. kMagicListed mirrors membership in
    // visible, so a target isn't added twice.
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* t = dynamic_cast<GizmoMagic*>(g);
        if (!t)
            continue;
        if (t->viewMask && !(t->magicState & kMagicListed)) {
            visible.push_back(t);
            t->magicState |= kMagicListed;
        } else if (!t->viewMask && (t->magicState & kMagicListed)) {
            Unlist(t);
        }
    }
}

bool GizmoMagic_UserInMagic(CharacterInstance* c)
{
    // A negative magicAction has to be ruled out first, since a character without an action has
    // the id -1 and would match it.
    return c && gMagicCast.magicAction >= 0 && c->typeBlock.action.id == gMagicCast.magicAction;
}

// A second caster of a moving stack is sent away: no action, no target.
void GizmoMagic_DropUser(CharacterInstance* c)
{
    if (!c)
        return;
    Character_SetAction(&c->typeBlock.action, -1);
    c->magicTarget = nullptr;
    MagicCharacter_ForgetTargetObject(c);
}

void GizmoMagic_EmitSparkles(int32_t dark, const float* at, int32_t count)
{
    const EffectRef ref = gEffectSlots[dark ? kSlotEvil : kSlotPurple];
    // A placed-effect entry has no particles to emit.
    if (at && count > 0 && ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Effect_EmitBurst(ref.index, at, count, nullptr);
}

uint16_t GizmoMagic_FindSample(const char* name)
{
    // An index that is negative or reaches the kMagicNoSound marker can't be stored as a sample,
    // so it counts as not found.
    const int32_t i = GameSfx_FindSample(name);
    return i >= 0 && i < kMagicNoSound ? uint16_t(i) : kMagicNoSound;
}

const char* GizmoMagic_SampleName(uint16_t sample)
{
    return gSoundSystem && sample != kMagicNoSound ? Sfx_GetSampleName(gSoundSystem, sample) : nullptr;
}

bool GizmoMagic_SampleRepeats(uint16_t sample)
{
    return gSoundSystem && sample != kMagicNoSound && Sfx_IsSampleLooped(gSoundSystem, sample) != 0;
}
