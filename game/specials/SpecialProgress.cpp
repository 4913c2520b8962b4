/*
 * Keeps a snapshot of a level's specials and puts it back later. Each record holds one special's
 * state, and the special's useNumber is the index of its record, so a snapshot fits only a system
 * numbered the same way. A record is filled from the live object, from the special's start values
 * or from a stream, and its kind decides whether animation and matrix data belong to it. When
 * restoring, a record marked atStart is treated as if there were none.
 */
#include "game/specials/SpecialProgress.h"

#include "game/specials/KuboSpecial.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <new>

namespace {

uint16_t ToHalf(float value)
{
    // RyFloatToHalf takes the float's bit pattern, so the bits are copied; passing the value
    // itself would convert it to an integer first.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return uint16_t(RyFloatToHalf(bits));
}

// The stored 12 values: the first three rows' x, y, z, then the translation's.
void PackMatrix(const float* m, float* out)
{
    // Drops the fourth column, which UnpackMatrix rebuilds. The translation m[12] to m[14] lands
    // in out[9] to out[11].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = m[4 * r + c];
}

void UnpackMatrix(const float* in, float* m)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = in[3 * r + c];
        m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

void SetFlag(SceneObjectAnim* anim, uint32_t bit, bool on) { anim->flags = on ? anim->flags | bit : anim->flags & ~bit; }

// Bits 4 to 7 have the same meaning here as in Capture and CaptureStart. Does nothing if the
// special has no animation now, even if the record stores one.
void RestoreAnimFlags(KuboSpecialProgress* record, KuboSpecial* special)
{
    SceneObjectAnim* anim = special->Anim();
    if (!anim)
        return;
    SetFlag(anim, kAnimPlaying, record->bits[4]);
    SceneObjectAnim_SetActive(anim, 1);
    SetFlag(anim, kAnimLeadIn, record->bits[5]);
    SetFlag(anim, kAnimLoop, record->bits[6]);
    SetFlag(anim, kAnimHeldByPhysics, record->bits[7]);
    special->SetAnimTime(RyHalfToFloat(record->animTime));
    anim->speed = RyHalfToFloat(record->animSpeed);
}

// Bit 2 picks the same matrix that Capture read: the object's own with the body enabled, its base
// matrix otherwise. Change both together, or a saved matrix goes back to the wrong place.
void RestoreStoredMatrix(KuboSpecialProgress* record, KuboSpecial* special)
{
    float m[16];
    UnpackMatrix(record->matrix, m);
    if (record->bits[2])
        special->object->SetMatrix(m);
    else
        SceneObject_SetBaseMatrix(special->object, m);
}

} // namespace

// The first flag ends up highest. Without animation, flags 1, 0, 1, 1 pack to binary 1011, which
// is 11; with animation, flag 0 sits in bit 7 of the byte.
uint8_t KuboSpecialProgress::PackedState() const
{
    const int n = HasAnim() ? 8 : 4;
    uint8_t packed = 0;
    for (int i = 0; i < n; ++i)
        packed = uint8_t((packed << 1) | (bits[i] ? 1 : 0));
    return packed;
}

// Undoes PackedState, so HasAnim() must answer as it did when packing. With four flags, 11 gives
// 1, 0, 1, 1 and bits 4 to 7 keep their old values.
void KuboSpecialProgress::UnpackState(uint8_t packed)
{
    const int n = HasAnim() ? 8 : 4;
    for (int i = 0; i < n; ++i)
        bits[i] = (packed >> (n - 1 - i)) & 1;
}

// One routine for both directions, so the order of fields can't drift apart. The stream carries no
// kind or length: the reading record must already have the writer's kind. A record takes 3 bytes
// with neither animation nor matrix, and 55 with both.
void KuboSpecialProgress::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    const bool writing = stream->IsWriting();
    uint8_t packed = PackedState();
    if (writing)
        stream->Write(&packed, 1, 1);
    else if (stream->Read(&packed, 1, 1) == 1)
        UnpackState(packed);
    uint16_t* halves[3] = {&animTime, &animSpeed, &alpha};
    // Without animation the loop starts at alpha, the one half every record stores.
    for (int i = HasAnim() ? 0 : 2; i < 3; ++i) {
        if (writing)
            stream->Write(halves[i], 2, 1);
        else
            stream->Read(halves[i], 2, 1);
    }
    if (HasMatrix())
        for (float& value : matrix) {
            if (writing)
                stream->Write(&value, 4, 1);
            else
                stream->Read(&value, 4, 1);
        }
}

void KuboSpecialProgress::Capture(KuboSpecial* special)
{
    if (!special)
        return;
    atStart = false;
    SceneObject* object = special->object;
    bits[0] = (special->flags & kSpecialWakeOnEnable) ? 1 : 0;
    bits[1] = object && object->IsVisible() ? 1 : 0;
    bits[2] = special->BodyEnabled() ? 1 : 0;
    bits[3] = special->IsRigid() && object ? (object->GetCollision() ? 1 : 0) : 1;
    alpha = ToHalf(special->GetAlpha());
    if (HasMatrix() && object) {
        float m[16];
        if (bits[2])
            object->GetMatrix(m);
        else
            SceneObject_GetBaseMatrix(object, m);
        PackMatrix(m, matrix);
    }
    if (HasAnim())
        if (SceneObjectAnim* anim = special->Anim()) {
            bits[4] = (anim->flags & kAnimPlaying) ? 1 : 0;
            bits[5] = (anim->flags & kAnimLeadIn) ? 1 : 0;
            bits[6] = (anim->flags & kAnimLoop) ? 1 : 0;
            bits[7] = (anim->flags & kAnimHeldByPhysics) ? 1 : 0;
            animTime = ToHalf(anim->time);
            animSpeed = ToHalf(anim->speed);
        }
}

// Uses the special's start values instead of its live state, so a later Restore returns it to how
// it began. Fields with no start value get fixed ones, such as held by physics being off.
void KuboSpecialProgress::CaptureStart(KuboSpecial* special)
{
    if (!special)
        return;
    atStart = false;
    bits[0] = 1;
    bits[1] = (special->flags & kSpecialStartVisible) ? 1 : 0;
    bits[2] = (special->flags & kSpecialStartEnabled) ? 1 : 0;
    alpha = ToHalf(special->startAlpha);
    if (HasMatrix())
        PackMatrix(special->startMatrix, matrix);
    if (HasAnim() && special->Anim()) {
        bits[4] = (special->flags & kSpecialStartPlaying) ? 1 : 0;
        bits[5] = (special->flags & kSpecialStartLeadIn) ? 1 : 0;
        bits[6] = (special->flags & kSpecialStartLooping) ? 1 : 0;
        bits[7] = 0;
        animTime = ToHalf(special->startAnimTime);
        animSpeed = ToHalf(special->startAnimSpeed);
    }
}

void KuboSpecialProgress::Restore(KuboSpecial* special)
{
    if (!special || !special->object)
        return;
    if (kind == kSpecialProgressAnimNoMatrix)
        RestoreAnimFlags(this, special);
    special->flags = bits[0] ? special->flags | kSpecialWakeOnEnable : special->flags & ~kSpecialWakeOnEnable;
    if (special->PartController())
        special->SetPartsVisible(bits[1]);
    else
        special->object->SetVisible(bits[1]);
    special->SetAlpha(RyHalfToFloat(alpha));
    // This kind stores no matrix, so the object's base goes back to the start matrix.
    if (kind == kSpecialProgressAnimNoMatrix)
        SceneObject_SetBaseMatrix(special->object, special->startMatrix);
    special->EnableObject(bits[2]);
    if (HasMatrix())
        RestoreStoredMatrix(this, special);
    if (kind == kSpecialProgressAnimMatrix) {
        // RestoreAnimFlags makes the animation active, so switching it off below has to come after
        // this call.
        RestoreAnimFlags(this, special);
        // With the body on, the physics alone moves the object.
        if (bits[2])
            SceneObjectAnim_SetActive(special->Anim(), 0);
    }
}

// Gives null when memory runs out; the slot then stays empty and the loops over records skip it.
KuboSpecialProgress* KuboSpecialProgress_Create(KuboSpecialProgressKind kind)
{
    return new (std::nothrow) KuboSpecialProgress(kind);
}

KuboSpecialProgressKind KuboSpecialProgress_KindOf(const KuboSpecial* special)
{
    const bool anim = (special->flags & kSpecialAnimated) != 0;
    const bool matrix = (special->flags & kSpecialSaveMatrix) != 0;
    return anim ? (matrix ? kSpecialProgressAnimMatrix : kSpecialProgressAnimNoMatrix)
                : (matrix ? kSpecialProgressNoAnimMatrix : kSpecialProgressNoAnimNoMatrix);
}

SpecialSystemProgress::~SpecialSystemProgress()
{
    if (records)
        for (int32_t i = 0; i < recordCount; ++i)
            delete records[i];
    delete[] records;
}

// The count goes first, and a mismatch on reading stops before any record is touched. Empty slots
// take no bytes, so both sides need the same slots filled.
bool SpecialSystemProgress::Serialise(EdStream* stream)
{
    if (!stream)
        return false;
    int32_t count = recordCount;
    if (stream->IsWriting())
        stream->Write(&count, 4, 1);
    else if (stream->Read(&count, 4, 1) != 4 || count != recordCount)
        return false;
    const bool reading = !stream->IsWriting();
    for (int32_t i = 0; i < recordCount && records; ++i)
        if (records[i]) {
            records[i]->Serialise(stream);
            if (stream->Failed()) {
                // The failing record may be half read and the later ones not read at all, so
                // they're marked to be ignored. If record 6 of 10 slots fails, 6 to 9 are marked
                // and the earlier ones keep what they read.
                if (reading)
                    for (int32_t j = i; j < recordCount; ++j)
                        if (records[j])
                            records[j]->atStart = true;
                return false;
            }
        }
    return true;
}

namespace {
template <class Step>
void EachRecorded(SpecialSystem* system, SpecialSystemProgress* progress, Step step)
{
    if (!system || !progress || !progress->records)
        return;
    for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
        if (s->useNumber < progress->recordCount && progress->records[s->useNumber])
            step(progress->records[s->useNumber], s);
}
} // namespace

SpecialSystemProgress* SpecialSystem_CreateProgress(SpecialSystem* system)
{
    if (!system || !system->specials.first)
        return nullptr;
    auto* progress = new (std::nothrow) SpecialSystemProgress;
    if (!progress)
        return nullptr;
    // Slot 0 is never filled, so a counter of 1 needs no array. A counter of 5 gives slots 0 to 4,
    // with records for numbers 1 to 4.
    if (system->useCounter > 1) {
        // The trailing parentheses zero the slots; the fill loop and the destructor both rely on
        // empty ones being null.
        progress->records = new (std::nothrow) KuboSpecialProgress*[system->useCounter]();
        if (!progress->records)
            return progress;
        progress->recordCount = system->useCounter;
        for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            if (s->useNumber > 0 && s->useNumber < system->useCounter && !progress->records[s->useNumber])
                progress->records[s->useNumber] = KuboSpecialProgress_Create(KuboSpecialProgress_KindOf(s));
    }
    SpecialSystem_SaveProgress(system, progress);
    return progress;
}

void SpecialSystem_SaveProgress(SpecialSystem* system, SpecialSystemProgress* progress)
{
    EachRecorded(system, progress, [](KuboSpecialProgress* r, KuboSpecial* s) { r->Capture(s); });
}

void SpecialSystem_CaptureStart(SpecialSystem* system, SpecialSystemProgress* progress)
{
    EachRecorded(system, progress, [](KuboSpecialProgress* r, KuboSpecial* s) { r->CaptureStart(s); });
}

// Calls Restore on every special, passing null where there is no usable record, so progress itself
// may be null.
void SpecialSystem_RestoreAll(SpecialSystem* system, SpecialSystemProgress* progress)
{
    if (!system)
        return;
    for (KuboSpecial* s = system->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s)) {
        KuboSpecialProgress* record = nullptr;
        if (progress && progress->records && s->useNumber < progress->recordCount)
            record = progress->records[s->useNumber];
        s->Restore(record && !record->atStart ? record : nullptr);
    }
}
