/*
 * Moves, fades and poses scene objects through null-tolerant free functions, and keeps each object
 * in step with the animation holder that may drive it. An object with a holder that has state
 * takes its placement from that state's base matrix: a new placement is stored there, then the
 * pose is sampled again and pushed to the object through its virtual matrix slot. Without such a
 * holder, the placement goes straight into the object's own world matrix. Bounds queries are
 * passed on to the engine special.
 */
#include "gameapi/scene/SpecialObject.h"

#include "gameapi/levels/ResourceRefAccessors.h"

#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryservices.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

namespace {

// Null means there is no clip to sample, and callers then fall back to the base matrix. The holder
// itself must not be null.
const RyAnimData* ClipOf(const AnimHolder* h)
{
    const AnimState* s = h->state;
    if (!s || !s->clipFlag || s->clipIndex == 0xFFFF || !h->clips || s->clipIndex >= h->clipCount)
        return nullptr;
    return h->clips[s->clipIndex];
}

} // namespace

void SpecialObject::SetMatrixSlot(const float* m)
{
    if (m)
        std::memcpy(worldMatrix, m, sizeof worldMatrix);
}

void SpecialObject::GetMatrixSlot(float* out)
{
    if (out)
        std::memcpy(out, worldMatrix, sizeof worldMatrix);
}

void SpecialObject::RefreshSlot(uint32_t) {}

float ClassObject_GetAlpha(const SpecialObject* o) { return o ? float(o->alpha) / 255.0f : 0.0f; }

// Clamps before the cast, since converting an out-of-range float to uint8_t is undefined. The
// fraction is dropped: 0.5 gives 127.5, is stored as 127 and reads back as about 0.498.
void ClassObject_SetAlpha(SpecialObject* o, float value)
{
    if (!o)
        return;
    float a = value * 255.0f;
    o->alpha = a >= 255.0f ? 255 : a > 0.0f ? uint8_t(a) : 0;
}

uint8_t ClassObject_GetDisplayByte(const SpecialObject* o) { return o ? o->displayByte : 0; }

void ClassObject_SetDisplayByte(SpecialObject* o, uint8_t value)
{
    if (o)
        o->displayByte = value;
}

// True is -1 here, whereas ClassObject_GetFlag22 returns 1, so compare with zero.
int32_t ClassObject_TestFlag12(const SpecialObject* o) { return o && (o->flags & SPECIAL_FLAG_12) ? -1 : 0; }

void ClassObject_SetFlag2(SpecialObject* o, int32_t on)
{
    if (o)
        o->flags = on ? o->flags | SPECIAL_FLAG_2 : o->flags & ~SPECIAL_FLAG_2;
}

int32_t ClassObject_GetFlag22(const SpecialObject* o) { return o && (o->flags & SPECIAL_FLAG_22) ? 1 : 0; }

void ClassObject_SetFlag22(SpecialObject* o, int32_t on)
{
    if (o)
        o->flags = on ? o->flags | SPECIAL_FLAG_22 : o->flags & ~SPECIAL_FLAG_22;
}

// Writes the separate matrix field, which ClassObject_GetMatrix does not read. A null matrix
// clears the own-matrix flag and restores identity.
void ClassObject_SetMatrix(SpecialObject* o, const float* m)
{
    if (!o)
        return;
    if (m) {
        o->flags |= SPECIAL_OWN_MATRIX;
        std::memcpy(o->matrix, m, sizeof o->matrix);
    } else {
        o->flags &= ~SPECIAL_OWN_MATRIX;
        std::memcpy(o->matrix, RyMtxIdentity, sizeof o->matrix);
    }
    // The centre is the midpoint of the bounds, so 2 and 6 on an axis give 4. Without a model it
    // starts from the origin.
    float mid[3] = {0, 0, 0};
    if (o->model)
        for (int a = 0; a < 3; ++a)
            mid[a] = 0.5f * (o->model->boundsMin[a] + o->model->boundsMax[a]);
    RyVecMtxMul(o->worldCentre, mid, o->matrix);
}

void ClassObject_GetMatrix(const SpecialObject* o, float* out)
{
    if (!o || !out)
        return;
    const float* m = o->holder && o->holder->state ? o->holder->state->baseMatrix : o->worldMatrix;
    std::memcpy(out, m, sizeof(float) * 16);
}

void ClassObject_SetWorldMatrix(SpecialObject* o, const float* m)
{
    if (!o || !m)
        return;
    AnimHolder* h = o->holder;
    if (!h || !h->state) {
        o->SetMatrixSlot(m);
        return;
    }
    std::memcpy(h->state->baseMatrix, m, sizeof h->state->baseMatrix);
    h->state->flags &= ~ANIM_TIME_SET;
    AnimHolder_SetActive(h, 1);
    // Must come before the goto: with the old time still set, -1.0 would resolve to that same time
    // and return early, leaving the new base matrix unapplied.
    h->state->currentTime = -1.0f;
    AnimHolder_GotoTime(h, -1.0f); // the start time

}

void ClassObject_SetRefreshWord(SpecialObject* o, uint32_t value)
{
    if (!o)
        return;
    o->refreshWord = value;
    // Every write of zero triggers the refresh, even if the word was already zero. The argument is
    // the masked bit, so 0 or 1 << 17, not 0 or 1.
    if (value == 0)
        o->RefreshSlot(o->flags & SPECIAL_FLAG_17);
}

void ObjectGroup_SetFlag22(ObjectGroup* group, int32_t on)
{
    if (!group)
        return;
    group->flag22 = on ? 1 : 0;
    // A member with a null object is harmless, because the setter ignores it.
    for (ObjectGroupMember* m = group->members; m; m = m->next)
        ClassObject_SetFlag22(m->object, on);
}

namespace {

const RyHSpecial* HandleOf(const SpecialObject* o) { return o && o->special.special ? &o->special : nullptr; }

} // namespace

// Without an engine special the outputs are left untouched, so callers should initialise them.
void PlaceableInstance_GetBoundingSphere(const SpecialObject* o, float* centre, float* radius)
{
    if (const RyHSpecial* h = HandleOf(o))
        RySpecialGetSphere(h, centre, radius);
}

void PlaceableInstance_GetBoundingBox(const SpecialObject* o, float* min, float* max)
{
    if (const RyHSpecial* h = HandleOf(o))
        RySpecialGetExtents(h, min, max);
}

float PlaceableInstance_GetRadius(const SpecialObject* o)
{
    const RyHSpecial* h = HandleOf(o);
    return h ? RySpecialGetRadius(h) : 0.0f;
}

RySpecial* PlaceableInstance_GetSpecial(const SpecialObject* o) { return o ? o->special.special : nullptr; }

// out must not be the same array as base, whose translation is read again after out has been
// written.
void AnimPose_OnBase(const RyAnimData* clip, float time, const float* base, float* out, float* visibility)
{
    float sampled[16];
    RyAnimGetJointMatrix(clip, 0, time, sampled, visibility);
    float turn[16];
    std::memcpy(turn, base, sizeof turn);
    // Cleared so that the product only rotates; the base's translation is added once afterwards.
    turn[12] = turn[13] = turn[14] = 0.0f;
    RyMtxMul(out, sampled, turn);
    out[12] += base[12];
    out[13] += base[13];
    out[14] += base[14];
}

void AnimHolder_SetActive(AnimHolder* h, int32_t active)
{
    if (!h)
        return;
    uint8_t want = active ? 1 : 0;
    if (h->active == want)
        return;
    h->active = want;
    if (!h->owner)
        return;
    RyList* list = &h->owner->holders;
    // Unlinking first keeps the node from being in the list twice when it is inserted at its new
    // end.
    if (RyListContains(list, &h->link))
        RyListRemove(list, &h->link);
    if (want)
        RyListInsertBefore(list, &h->link, nullptr);
    else
        RyListInsertAfter(list, &h->link, nullptr);
}

void AnimHolder_GotoTime(AnimHolder* h, float time)
{
    if (!h || !h->state)
        return;
    AnimState* s = h->state;
    // -1.0 asks for the current time, or the start time if none is set. With currentTime -1.0 and
    // startTime 3.0 it goes to 3.0; with currentTime 12.0 it resolves to 12.0 and the next check
    // returns.
    if (time == -1.0f)
        time = s->currentTime != -1.0f ? s->currentTime : s->startTime;
    if (time == s->currentTime)
        return;
    SpecialObject* o = h->object;
    if (const RyAnimData* clip = ClipOf(h)) {
        float visibility = 1.0f;
        float out[16];
        AnimPose_OnBase(clip, time, s->baseMatrix, out, &visibility);
        if (o) {
            // The clip's visibility replaces any alpha set earlier. Without a clip, alpha is left
            // alone.
            ClassObject_SetAlpha(o, visibility);
            o->SetMatrixSlot(out);
        }
    } else if (o) {
        o->SetMatrixSlot(s->baseMatrix);
    }
    s->currentTime = time;
    s->flags |= ANIM_TIME_SET;
}

// Samples a pose without changing the holder's time or its object. With a clip, the base matrix is
// not applied; it is used only when there is no clip.
void AnimHolder_GetMatrixAtTime(AnimHolder* h, float time, float* out, const float* offset, int32_t applyOffset,
                                int32_t keepOffsetRotation)
{
    if (!h || !out)
        return;
    const float* off = applyOffset ? offset : nullptr;
    if (!h->state) {
        if (off && h->object)
            h->object->GetMatrixSlot(out);
        else
            std::memcpy(out, RyMtxIdentity, sizeof(float) * 16);
        return;
    }
    if (const RyAnimData* clip = ClipOf(h)) {
        float visibility = 1.0f;
        RyAnimGetJointMatrix(clip, 0, time, out, &visibility);
    } else {
        std::memcpy(out, h->state->baseMatrix, sizeof(float) * 16);
    }
    if (!off)
        return;
    // A nonzero keepOffsetRotation skips the offset's rotation, so only its translation is added.
    if (!keepOffsetRotation) {
        float rotation[16];
        std::memcpy(rotation, off, sizeof rotation);
        rotation[12] = rotation[13] = rotation[14] = 0.0f;
        RyMtxMul(out, out, rotation);
    }
    out[12] += off[12];
    out[13] += off[13];
    out[14] += off[14];
}

// -1 marks a missing holder or state, distinct from a count of zero.
int32_t AnimHolder_GetFrameCount(const AnimHolder* h) { return h && h->state ? h->state->frameCount : -1; }

void* Thing_GetModelInstance(const ModelThing* thing)
{
    if (!thing)
        return nullptr;
    void* instance = ModelRef_GetInstance(&thing->model);
    if (!instance || thing->subInstance < 0)
        return instance;
    int ended = 0;
    RyGScene* sub = RyChainGetNth(static_cast<RyGScene*>(instance), thing->subInstance, &ended);
    // An index beyond the end of the chain falls back to the whole model instance rather than
    // null.
    return sub && !ended ? sub : instance;
}
