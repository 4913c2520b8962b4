/*
 * Steps the clocks of scene animations and evaluates actors, camera, nodes and animated textures
 * at the resulting time. Instances sit in one linked list; those created during a step wait in a
 * second one until they are committed. A frame's step stamps each instance, advances its time and
 * applies the rules for its ends, which may restart it, turn it round, hold it, chain to another
 * or stop it. Finishing and rewinding share one path that evaluates a last time and then resets
 * the effects. Playable time runs from 1 to frames - 1.
 */
#include "gameapi/cutscene/SceneAnimInstance.h"

#include "gameapi/cutscene/SceneAnimEffects.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryview.h"

#include <cmath>

namespace {

// The slot never draws the instance again, even when no framework is there
// to hear the removal. A slot that no longer holds the instance is another
// owner's now (the instance's was removed before): it stays.
void ReleaseSceneSlot(int32_t slot, const SceneAnimInstance* p)
{
    SceneSlot* s = SceneTable_GetSlotState(&gLevelEditor, slot);
    if (!s || s->state == kSceneSlotFree || s->animation != p)
        return;
    s->animation = nullptr;
    SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
}

} // namespace

SceneAnimOutputs gSceneAnimOutputs{};
uint32_t gSceneAnimFrameStamp = 1;
uint8_t gCutsceneJointOutputActive = 0;

namespace {

SceneAnimInstance* gList = nullptr;
SceneAnimInstance* gPending = nullptr;
SceneAnimInstance* gCurrent = nullptr;
bool gStepping = false;

void Link(SceneAnimInstance*& head, SceneAnimInstance* p)
{
    p->prev = nullptr;
    p->next = head;
    if (head)
        head->prev = p;
    head = p;
}

// Membership is checked first because the links do not tell which list p is in. For a pending
// instance with no prev, the code below would otherwise overwrite the head of the main list.
bool Unlink(SceneAnimInstance*& head, SceneAnimInstance* p)
{
    bool found = false;
    for (SceneAnimInstance* i = head; i && !found; i = i->next)
        found = i == p;
    if (!found)
        return false;
    if (p->prev)
        p->prev->next = p->next;
    else
        head = p->next;
    if (p->next)
        p->next->prev = p->prev;
    p->next = p->prev = nullptr;
    return true;
}

// The mirror maps the playable range onto itself: with 11 frames, time 1 is evaluated at 10 and
// time 10 at 1.
float EvalTime(const SceneAnimInstance* p) { return (p->state & kSceneAnimReverseEval) ? p->frames - p->time : p->time; }

// The actors' joint output, their visibility from their show tracks, and
// the first camera's place and lens.
void EvaluateActors(SceneAnimInstance* p, float t)
{
    if (p->jointOutput)
        SceneObj_SampleJoints(p, t);
    const CutSceneData* d = p->base;
    if (d && d->cameras && d->cameraCount)
        SceneObj_SampleCamera(&d->cameras[0], t, &p->cameraLens);
    if (!d || !d->actors || !p->actors)
        return;
    for (uint32_t i = 0; i < d->actorCount; ++i) {
        // Actors without tracks keep the visibility they have; for the others bit 0 alone is
        // rewritten.
        if (!d->actors[i].tracks)
            continue;
        SceneObjActorValues v;
        SceneObj_SampleActor(&d->actors[i], t, &v);
        p->actors[i].flag = v.show ? p->actors[i].flag | 1u : p->actors[i].flag & ~1u;
    }
}

void Evaluate(SceneAnimInstance* p, int32_t frozen)
{
    p->evaluatedTime = p->time;
    EvaluateActors(p, EvalTime(p));
    SceneAnim_EvalNodes(p, frozen, 0, EvalTime(p));
    // Animated textures run with the clock, backwards under reverse evaluation.
    if (p->texAnims) {
        // The advance is the distance from the last evaluated time, so 4.0 to 4.5 gives 0.5, or
        // -0.5 in reverse. previousTime must therefore be updated after this. A restart sets it to
        // 1, so a loop moves the textures by the time since frame 1 and not backwards by the whole
        // length.
        float advance = p->time - p->previousTime;
        if (p->state & kSceneAnimReverseEval)
            advance = -advance;
        RyTexAnimUpdate(p->texAnims, nullptr, advance, false);
        gSceneAnimOutputs.lastTexAnimAdvance = advance;
    }
    p->previousTime = p->time;
}

// The time past the last playable frame, carried into a restart.
float Overshoot(const SceneAnimInstance* p)
{
    // With 11 frames the last playable one is 10: time 10.4 carries 0.4 into the restart, while
    // 11.5 is past the full length and carries nothing.
    return p->time > p->frames ? 0.0f : p->time - (p->frames - 1.0f);
}

void Restart(SceneAnimInstance* p, float overshoot)
{
    SceneAnim_Start(p, 1.0f);
    p->time += overshoot;
    // Marks the first step as done, so the next update advances at once. It also keeps the start
    // delay from running again on a loop.
    p->state |= kSceneAnimStarted;
}

void End(SceneAnimInstance* p, int32_t reverseStart, float delta)
{
    SceneAnimInstance* chained = p->chained;
    if (!chained) {
        SceneAnim_Rewind(p);
        return;
    }
    // Must be read before the finish, which sets the time to frames.
    const float overshoot = Overshoot(p);
    SceneAnim_Finish(p);
    // A chain is used up when taken; to chain again the link has to be set again.
    p->chained = nullptr;
    SceneAnim_Start(chained, 1.0f);
    chained->time += overshoot;
    chained->state |= kSceneAnimInView;
    SceneAnim_TestInView(chained);
    // Steps the chained instance in the same frame, so there is no frame without a picture between
    // the two. This also stamps it, and the walk in SceneAnim_UpdateAll then passes over it if it
    // comes later in the list.
    SceneAnim_Update(chained, 0, reverseStart, delta);
}

void Finalise(SceneAnimInstance* p, float time, bool animating, bool ended)
{
    SceneAnim_FreeBlendSlot(p);
    p->time = p->evaluatedTime = time;
    p->state = animating ? p->state | kSceneAnimAnimating : p->state & ~kSceneAnimAnimating;
    p->state = ended ? p->state | kSceneAnimEnded : p->state & ~kSceneAnimEnded;
    // The marker and the hold bits last for one run and must be set again for the next.
    p->marker1 = -1.0f;
    p->mode &= ~(kSceneAnimHoldAtEnd | kSceneAnimEndAtMarker);
    EvaluateActors(p, EvalTime(p));
    SceneAnim_EvalNodes(p, 0, 1, EvalTime(p));
    SceneAnim_ApplyNodeVisibility(p);
    // Live characters that play actors stay where the animation leaves them.
    const CutSceneData* d = p->base;
    if (p->objectStates && d && d->actors)
        if (const CutsceneObjectEndHook placed = cutSceneHooks.objectEnd.load())
            for (uint32_t i = 0; i < d->actorCount; ++i)
                if (d->actors[i].record && !(d->actors[i].record[88] & CU2_ACTOR_KEEP_STATE))
                    placed(p, static_cast<int32_t>(i), EvalTime(p));
    // Has to follow the node evaluation, which can itself run effects. In the other order an
    // emitter or effect set started there would stay behind.
    SceneAnim_ResetEffectStates(p);
    p->previousTime = p->time;
}

} // namespace

// Fills in the fields below and leaves the others, speed and state among them, as the caller set
// them. The instance must not be in a list already, because linking overwrites its prev and next.
void SceneAnim_Create(SceneAnimInstance* p, float frames, float fps)
{
    if (!p)
        return;
    p->frames = frames;
    p->fps = fps;
    p->time = p->previousTime = p->evaluatedTime = 1.0f;
    p->drawnTime = -1.0f;
    p->marker1 = -1.0f;
    p->alpha = 1.0f;
    p->sceneSlot = -1;
    p->blendSlot = 255;
    p->blendSource = nullptr;
    p->cameraLens = SceneAnimCameraLens{};
    p->cameraLens.dofIndex = -1;
    Link(gStepping ? gPending : gList, p);
}

void* SceneAnim_ActorBinding(const SceneAnimInstance* p, uint32_t object)
{
    CutSceneData* d = p ? p->base : nullptr;
    if (!d || !d->actors || object >= d->actorCount)
        return nullptr;
    const CutsceneActorRedirectHook redirect = cutSceneHooks.actorRedirect.load();
    if (!redirect)
        return d->actors[object].character;
    // Starts as null so that a hook that writes nothing yields no binding.
    void* binding = nullptr;
    redirect(&d->actors[object], &binding);
    return binding;
}

// Taking from the front and linking at the front turns the order round: instances created as A, B,
// C wait as C, B, A and end up in the list as A, B, C.
void SceneAnim_CommitPending()
{
    while (SceneAnimInstance* p = gPending) {
        Unlink(gPending, p);
        Link(gList, p);
    }
}

SceneAnimInstance* SceneAnim_First() { return gList; }

void SceneAnim_Start(SceneAnimInstance* p, float frame)
{
    if (!p)
        return;
    // The way back of a ping-pong leaves the speed negative; the absolute value makes every start
    // run forwards.
    CutScene_Start(p, std::fabs(p->speed));
    SceneAnim_ResetEffectStates(p);
    p->time = p->evaluatedTime = p->previousTime = frame;
    p->state &= ~(kSceneAnimEnded | kSceneAnimStarted);
    if (p->startDelayEnable && p->passIndex == 0) {
        p->state |= kSceneAnimDelayElapsed;
        // Loads the countdown in the low four bits. The next ten updates each take one off and
        // hold the time, and the eleventh performs the first step.
        p->mode = (p->mode & ~kSceneAnimDelayMask) | 10u;
    }
}

void SceneAnim_Reset(SceneAnimInstance* p)
{
    if (!p)
        return;
    CutScene_Reset(p);
    SceneAnim_ResetEffectStates(p);
    SceneAnim_StartEffects(p);
}

// Leaves the time and the effects as they are, unlike a finish or a rewind. With the started bit
// still set, an auto-start instance does not start again.
void SceneAnim_Stop(SceneAnimInstance* p)
{
    if (p)
        p->state &= ~kSceneAnimAnimating;
}

uint32_t SceneAnim_RepeatsLeft(const SceneAnimInstance* p) { return (p->state >> kSceneAnimRepeatsShift) & 31u; }

// The field has five bits, so counts from 0 to 31 fit and 32 is stored as 0.
void SceneAnim_SetRepeats(SceneAnimInstance* p, uint32_t repeats)
{
    p->state = (p->state & ~(31u << kSceneAnimRepeatsShift)) | ((repeats & 31u) << kSceneAnimRepeatsShift);
}

void SceneAnim_FreeBlendSlot(SceneAnimInstance* p)
{
    if (!p)
        return;
    // The source is tested too, so a second call, which finds it null, does not free a slot that
    // may by then belong to another blend.
    if (p->blendSource && p->blendSlot < 8)
        CutScene_FreeBlendSlot(p->blendSlot);
    p->blendSlot = 255;
    p->blendSource = nullptr;
}

void SceneAnim_Update(SceneAnimInstance* p, int32_t frozen, int32_t reverseStart, float delta)
{
    if (!p)
        return;
    // Stamped before the disabled test, so a disabled instance also counts as stepped this frame.
    p->state = (p->state & ~(255u << kSceneAnimStampShift)) | (gSceneAnimFrameStamp << kSceneAnimStampShift);
    p->mode &= ~kSceneAnimStepMark;
    if (p->state & kSceneAnimDisabled)
        return;
    p->lastDelta = delta;

    if (SceneAnimInstance* src = p->blendSource) {
        src->previousTime = src->time;
        src->time += delta * src->speed;
        if (src->time >= src->frames)
            src->time = p->blendFlag && src->frames > 0.0f ? std::fmod(src->time, src->frames) : src->frames;
        const float per = src->speed * src->fps;
        // The weight of the source falls with this instance's own time. At speed 1, 30 frames a
        // second and a blendRate of 2, time 8.5 gives 1 - 7.5 x 2 / 30 = 0.5, and time 16 gives 0,
        // which ends the blend. A zero divisor ends it at once.
        p->blendWeight = per != 0.0f ? 1.0f - (p->time - 1.0f) * p->blendRate / per : 0.0f;
        if (p->blendWeight <= 0.0f) {
            p->blendWeight = 0.0f;
            SceneAnim_Stop(src);
            SceneAnim_FreeBlendSlot(p);
        }
    }

    bool delayed = false;
    if (p->startDelayEnable && !(p->state & kSceneAnimStarted) && (p->mode & kSceneAnimDelayMask) > 0) {
        // The test above ensures that the low bits are not zero, so the subtraction cannot borrow
        // from the other bits of mode.
        p->mode -= 1;
        p->state |= kSceneAnimDelayElapsed;
        delayed = true;
    }
    if (!(p->state & kSceneAnimAnimating)) {
        if (!(p->state & kSceneAnimAutoStart) || (p->state & kSceneAnimStarted))
            return;
        SceneAnim_Start(p, 1.0f);
    }
    // Out of view the time stands still, and the animation goes on from there when it is seen
    // again. The blend and the delay countdown above have already moved on.
    if (!SceneAnim_TestInView(p))
        return;
    const bool still = frozen || (p->state & kSceneAnimPaused) || delayed;

    if (p->mode & kSceneAnimFromEnd) {
        if (reverseStart) {
            // One step short of the last playable frame, so that the advance below lands on it:
            // with 11 frames and a step of 0.5, the time is 9.5 and then 10.
            p->time = (p->frames - 1.0f) - delta * p->speed;
            gSceneAnimOutputs.startFromEndApplied = p;
        } else {
            gSceneAnimOutputs.startFromEndRequested = p;
        }
    }
    if (!(p->state & kSceneAnimStarted)) {
        // The first step after a start shows frame 1 as it is.
        if (!still)
            p->state |= kSceneAnimStarted;
    } else if (!still) {
        p->time += delta * p->speed;
    }

    const bool pingPong = p->state & kSceneAnimPingPong;
    if (p->time < 1.0f) {
        if (!pingPong) {
            if (p->state & kSceneAnimClampStart) {
                p->time = 1.0f;
            } else {
                SceneAnim_Rewind(p);
                return;
            }
        } else if (p->state & kSceneAnimRepeat) {
            p->speed = std::fabs(p->speed);
            // Reflects the time at frame 1, so 0.7 becomes 1.3 and no part of the step is lost.
            p->time = 2.0f - p->time;
        } else {
            // The repeats count the forward-and-back runs: the last one ends.
            const uint32_t left = SceneAnim_RepeatsLeft(p);
            // Counts of 0 and 1 both mean a single run. From 3 the count goes to 2, then 1, and
            // the third return ends it.
            if (left <= 1) {
                SceneAnim_SetRepeats(p, 0);
                End(p, reverseStart, delta);
                return;
            }
            SceneAnim_SetRepeats(p, left - 1);
            const float old = p->time;
            SceneAnim_Start(p, 1.0f);
            p->time += 1.0f - old;
            p->state |= kSceneAnimStarted;
        }
    } else {
        const bool atMarker =
            (p->mode & (kSceneAnimHoldAtEnd | kSceneAnimEndAtMarker)) == (kSceneAnimHoldAtEnd | kSceneAnimEndAtMarker);
        const float end = atMarker ? p->marker1 : p->frames - 1.0f;
        if (p->time >= end) {
            if (pingPong) {
                // Reflects at the upper end: with the end at 10, time 10.4 becomes 9.6.
                p->time = end - (p->time - end);
                p->speed = -std::fabs(p->speed);
            } else if (!(p->mode & kSceneAnimHoldAtEnd)) {
                if (void (*callback)(CutScenePlayer*) = p->endCallback) {
                    // Cleared before the call, so the callback fires once and may install a new
                    // one that is not lost.
                    p->endCallback = nullptr;
                    callback(p);
                }
                const uint32_t left = SceneAnim_RepeatsLeft(p);
                // Remaining repeats come before a chain, and a chain before the endless repeat. A
                // count of 2 gives three runs: two restarts and then the end.
                if (left == 0) {
                    if (p->chained) {
                        End(p, reverseStart, delta);
                        return;
                    }
                    if (!(p->state & kSceneAnimRepeat)) {
                        SceneAnim_Finish(p);
                        return;
                    }
                    Restart(p, Overshoot(p));
                } else {
                    SceneAnim_SetRepeats(p, left - 1);
                    Restart(p, Overshoot(p));
                }
            } else {
                if (p->mode & kSceneAnimEndAtMarker) {
                    p->time = p->marker1;
                    p->state |= kSceneAnimPaused;
                } else {
                    // The instance stays animating, so each later step runs past the end again and
                    // is put back to this frame.
                    p->time = p->frames - 1.0f;
                }
                p->state |= kSceneAnimEnded;
            }
        }
    }
    // A paused, frozen or delayed instance is still evaluated, with the frozen flag passed to the
    // nodes.
    Evaluate(p, still ? 1 : 0);
}

bool SceneAnim_TestInView(SceneAnimInstance* p)
{
    if (!p)
        return false;
    p->state |= kSceneAnimInView;
    bool out = false;
    if (p->state & kSceneAnimCullDistance) {
        const float* eye = &ryFrameState.currentCamera.world[12];
        const float dx = p->centre[0] - eye[0], dy = p->centre[1] - eye[1], dz = p->centre[2] - eye[2];
        out = std::sqrt(dx * dx + dy * dy + dz * dz) > p->cullDistance;
    }
    // The box test is skipped when the distance has already ruled the instance out.
    if (!out && (p->state & kSceneAnimCullView)) {
        const float min[4] = {p->box[0], p->box[1], p->box[2], 0.0f};
        const float max[4] = {p->box[3], p->box[4], p->box[5], 0.0f};
        out = RyViewCullBox(min, max, (p->state & kSceneAnimPlaced) ? p->origin : nullptr, 0.0f) == 0;
    }
    if (out)
        p->state &= ~kSceneAnimInView;
    return !out;
}

void SceneAnim_UpdateAll(int32_t frozen, int32_t reverseStart, float delta)
{
    // Runs from 1 to 255 and back to 1. It skips 0, so a zeroed state word never looks as if it
    // had been stepped already.
    gSceneAnimFrameStamp = gSceneAnimFrameStamp >= 255 ? 1 : gSceneAnimFrameStamp + 1;
    gSceneAnimOutputs = {};
    // While this is set, new instances go to the pending list and the walk below does not meet
    // them. They stay there until SceneAnim_CommitPending is called.
    gStepping = true;
    for (SceneAnimInstance* p = gList; p;) {
        SceneAnimInstance* next = p->next;
        if (((p->state >> kSceneAnimStampShift) & 255u) != gSceneAnimFrameStamp)
            SceneAnim_Update(p, frozen, frozen ? 0 : reverseStart, delta);
        p = next;
    }
    gStepping = false;
}

void SceneAnim_Finish(SceneAnimInstance* p)
{
    if (p)
        Finalise(p, p->frames, false, true);
}

void SceneAnim_Rewind(SceneAnimInstance* p)
{
    if (p)
        Finalise(p, 1.0f, false, false);
}

void SceneAnim_Destroy(SceneAnimInstance* p)
{
    if (!p)
        return;
    if (p->sceneSlot != -1)
        ReleaseSceneSlot(p->sceneSlot, p);
    p->sceneSlot = -1;
    SceneAnim_FreeBlendSlot(p);
    p->current = p->base;
    // Finishing evaluates the scene once more, so the instance's data must still be there when it
    // is destroyed. The record itself is not freed here.
    if (p->state & kSceneAnimAnimating)
        SceneAnim_Finish(p);
    // An instance created during a step may still be pending, so the second list is tried when the
    // first does not hold it.
    if (!Unlink(gList, p))
        Unlink(gPending, p);
    if (gCurrent == p)
        gCurrent = nullptr;
}

void SceneAnim_SetCurrent(SceneAnimInstance* p, int32_t mode)
{
    gCurrent = p;
    if (gGameFramework && gGameFramework->streamMode >= 11 && gGameFramework->streamMode <= 13)
        gGameFramework->streamMode = mode == 13 ? 13 : 11;
}
void SceneAnim_ClearCurrent() { gCurrent = nullptr; }
SceneAnimInstance* SceneAnim_GetCurrent() { return gCurrent; }

void SceneAnim_ClearAll()
{
    // Drops the lists without touching the instances, which keep their old links and states.
    gList = gPending = gCurrent = nullptr;
    gSceneAnimFrameStamp = 1;
    gSceneAnimOutputs = {};
}
