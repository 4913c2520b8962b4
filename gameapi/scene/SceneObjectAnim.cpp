/*
 * Keeps the play time of an object's keyframe animation and hands its matrix to the owner. Advance
 * moves only the time; GotoTime pushes the matrix through the owner's setter and remembers the
 * time, so that a repeat costs nothing. SetBaseMatrix replaces the matrix and forgets that time,
 * which lets the next GotoTime apply it.
 */
#include "gameapi/scene/SceneObjectAnim.h"

#include "gameapi/scene/SceneObject.h"

#include <cstring>

int32_t SceneObjectAnim_GetFrameCount(const SceneObjectAnim* anim) { return anim ? anim->frameCount : -1; }

void SceneObjectAnim_SetActive(SceneObjectAnim* anim, int32_t on)
{
    if (anim)
        anim->active = on ? 1 : 0;
}

void SceneObjectAnim_Advance(SceneObjectAnim* anim, float frameTime)
{
    if (!anim || !(anim->flags & kAnimPlaying))
        return;
    const float last = float(anim->frameCount);
    anim->time += frameTime * anim->speed;
    if (anim->time > last) {
        // With 30 frames, 30.3 wraps to 1.3. A clip of one frame or fewer has no range to wrap in
        // and stops instead.
        if ((anim->flags & kAnimLoop) && last > 1.0f)
            anim->time = 1.0f + (anim->time - last);
        else {
            // Frames count from 1, so an empty clip rests at 1, not 0.
            anim->time = last < 1.0f ? 1.0f : last;
            anim->flags &= ~kAnimPlaying;
        }
    } else if (anim->time < 1.0f) {
        // Reached with a negative speed: with 30 frames, 0.5 wraps to 29.5.
        if ((anim->flags & kAnimLoop) && last > 1.0f)
            anim->time = last - (1.0f - anim->time);
        else {
            anim->time = 1.0f;
            anim->flags &= ~kAnimPlaying;
        }
    }
}

void SceneObjectAnim_GotoTime(SceneObjectAnim* anim, float time)
{
    if (!anim)
        return;
    // After an earlier apply, -1.0 resolves to that same time and the next test returns; it does
    // work only when no applied time is remembered.
    if (time == -1.0f)
        time = anim->lastAppliedTime != -1.0f ? anim->lastAppliedTime : anim->time;
    if (time == anim->lastAppliedTime)
        return;
    anim->time = time;
    if (anim->owner)
        anim->owner->SetMatrix(anim->matrix);
    anim->lastAppliedTime = time;
    anim->flags |= kAnimPoseStale;
}

void SceneObjectAnim_SampleMatrix(const SceneObjectAnim* anim, float, float* out, const float* relative,
                                  int32_t wantRelative, int32_t keepTranslation)
{
    if (!anim || !out)
        return;
    // The pose is the key tracks' matrix over the base (the animation's own
    // matrix); a relative matrix stands in for the base. Without key tracks
    // the tracks add nothing: the base itself, or the relative matrix.
    if (!relative || !wantRelative) {
        std::memcpy(out, anim->matrix, sizeof anim->matrix);
        return;
    }
    const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Built in a local, so out may be the same array as relative.
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += pose[4 * r + k] * relative[4 * k + c];
            // Only the translation row picks up the relative translation; the other rows have 0 in
            // the fourth column.
            result[4 * r + c] = sum + (r == 3 ? relative[12 + c] : 0.0f);
        }
    if (!keepTranslation)
        for (int c = 0; c < 3; ++c)
            result[12 + c] = pose[12 + c] + relative[12 + c];
    result[3] = result[7] = result[11] = 0.0f;
    result[15] = 1.0f;
    std::memcpy(out, result, sizeof result);
}

void SceneObject_GetBaseMatrix(SceneObject* object, float* out)
{
    if (!object || !out)
        return;
    if (object->anim)
        std::memcpy(out, object->anim->matrix, sizeof object->anim->matrix);
    else
        object->GetMatrix(out);
}

void SceneObject_SetBaseMatrix(SceneObject* object, const float* matrix)
{
    if (!object || !matrix)
        return;
    if (SceneObjectAnim* anim = object->anim) {
        std::memcpy(anim->matrix, matrix, sizeof anim->matrix);
        anim->flags &= ~kAnimPoseStale;
        anim->active = 1;
        // Without this reset, GotoTime at the remembered time would return early and the owner
        // would keep its old matrix.
        anim->lastAppliedTime = -1.0f;
    } else {
        object->SetMatrix(matrix);
    }
}
