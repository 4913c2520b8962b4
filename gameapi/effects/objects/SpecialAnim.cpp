// The per-frame playback of an animated special: the locator's time rule,
// the joint pose laid on the base matrix, the event track, the effect link.

#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/SpecialAnimators.h"

#include "gameapi/scene/SpecialObject.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cmath>

// A global rate of 0 leaves the choice to the scene's rate. The three hooks may be null, as
// SpecialAnim_Update tests each before calling it.
SpecialAnimServices gSpecialAnim = {0.0f, SpecialAnimators_SceneRate, SpecialAnimators_Animation,
                                     SpecialAnimators_RunEventTrack};

// The ends of the list change only if the animator really is the first or last, so removing one
// that is not linked does nothing.
void SpecialAnimatorList_Remove(SpecialAnimatorList* list, SpecialAnimator* a)
{
    if (!list || !a)
        return;
    if (a->prev)
        a->prev->next = a->next;
    else if (list->first == a)
        list->first = a->next;
    if (a->next)
        a->next->prev = a->prev;
    else if (list->last == a)
        list->last = a->prev;
    a->next = a->prev = nullptr;
}

// The animator must not be linked already, since its old neighbours would keep pointing at it;
// MakeInactive therefore removes it first.
void SpecialAnimatorList_Append(SpecialAnimatorList* list, SpecialAnimator* a)
{
    if (!list || !a)
        return;
    a->prev = list->last;
    a->next = nullptr;
    if (list->last)
        list->last->next = a;
    else
        list->first = a;
    list->last = a;
}

namespace {

// Moves the animator to the end of its owner's list, but only on the change from active, so later
// updates keep the order.
void MakeInactive(SpecialAnimator* a)
{
    if (!a->active)
        return;
    a->active = 0;
    if (a->owner) {
        SpecialAnimatorList_Remove(a->owner, a);
        SpecialAnimatorList_Append(a->owner, a);
    }
}

} // namespace

void SpecialAnim_Update(SpecialAnimator* a, float dt)
{
    if (!a || !a->state)
        return;
    SpecialAnimState* s = a->state;
    SpecialAnimObject* o = a->object;
    a->previousTime = s->time;
    const float rate = gSpecialAnim.globalRate != 0.0f ? gSpecialAnim.globalRate
                       : gSpecialAnim.sceneRate       ? gSpecialAnim.sceneRate(a->scene)
                                                      : 0.0f;
    const float frames = rate * dt;

    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const bool present = o && o->IsPresent();
    if (o)
        o->GetMatrix(m);
    // Runs before the time advances, so the effects see the state of the previous frame. A result
    // of -1 drops the link for good.
    if (a->linkIndex != -1 &&
        ObjectEffects_UpdateForObject(a->linkIndex, a->special, present ? m : nullptr, s, dt) == -1)
        a->linkIndex = -1;

    const RyAnimData* anim = s->frameCount != 0 && a->animIndex != 0xFFFF && gSpecialAnim.animation
                                 ? gSpecialAnim.animation(a->scene, a->animIndex)
                                 : nullptr;
    if (a->special && (a->special->flags & SPECIAL_DISABLED)) {
        MakeInactive(a);
        return;
    }
    const float v = SpecialAnim_Advance(s, frames);
    // The event track and pose run only for a time not yet posed.
    if (v != s->lastPosedTime) {
        s->flags |= SPECIAL_ANIM_CHANGED;
        s->lastPosedTime = v;
        // The track works on a copy, so trackState changes only when it reports a new state.
        uint8_t state = a->trackState;
        if (a->eventTrack && gSpecialAnim.runEventTrack && gSpecialAnim.runEventTrack(a->eventTrack, v, &state)) {
            a->trackState = state;
            if (o)
                o->SetStateByte(state);
        }
        if (anim && o) {
            float placed[16], alpha = 1.0f;
            AnimPose_OnBase(anim, v, a->baseMatrix, placed, &alpha);
            // The clamp keeps the conversion to a byte in range; an alpha of 0.5 gives 127, as the
            // fraction is cut.
            const float clamped = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
            o->SetAlpha(static_cast<uint8_t>(clamped * 255.0f));
            o->PlaceAt(placed, dt, 0);
        }
    }
    // Tested after the advance, which can itself end the playback. The object is then placed where
    // it already stands, with a time step of 0.
    if (s->flags & SPECIAL_ANIM_PLAYING)
        return;
    MakeInactive(a);
    if (o) {
        o->GetMatrix(m);
        o->PlaceAt(m, 0.0f, 0);
    }
}
