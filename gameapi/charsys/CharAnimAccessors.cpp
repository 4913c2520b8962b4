/*
 * Reads animation records and trigger sounds through getters that accept null and answer with a
 * neutral value: 0 for frames and blends, the shared default record for overrides, -1 for sounds.
 * The three override getters share one resolving step, and the blend getters share one test for a
 * blend being set.
 */
#include "gameapi/charsys/CharAnimAccessors.h"

#include "gameapi/charsys/CharInst.h"
#include "gameapi/levels/ResourceRefAccessors.h"

CharAnimOverride charAnimDefaultOverride{};

namespace {

CharAnimOverride* Resolve(CharAnimOverride* o)
{
    if (!o)
        return &charAnimDefaultOverride;
    // Only one level is followed: an inner record of the inner record is not looked at.
    return o->inner ? o->inner : o;
}

const CharSubAnim* SetBlend(const CharAnimation* a)
{
    return a && a->sub && a->sub->set ? a->sub : nullptr;
}

} // namespace

float CharAnim_GetStartFrame(const CharAnimRecord* r) { return r ? float(r->startFrame) : 0.0f; }

float CharAnim_GetFrameSpan(const CharAnimRecord* r)
{
    // The subtraction is signed, so a record running from 40 to 10 gives -30 and does not wrap.
    return r ? float(int32_t(r->endFrame) - int32_t(r->startFrame)) : 0.0f;
}

float CharAnim_GetBlendValue(const CharAnimation* a)
{
    const CharSubAnim* s = SetBlend(a);
    return s ? s->blendValue : 0.0f;
}

float CharAnim_GetBlendRate(const CharAnimation* a)
{
    const CharSubAnim* s = SetBlend(a);
    return s ? s->blendRate : 0.0f;
}

int32_t CharAnim_IsBlending(const CharAnimation* a) { return CharAnim_GetBlendValue(a) > 0.0f ? 1 : 0; }

CharAnimOverride* CharAnim_GetOverride(const CharAnimation* a) { return Resolve(a ? a->override : nullptr); }
CharAnimOverride* CharAnim_GetOverrideSet(const CharAnimation* a) { return Resolve(a ? a->overrideSet : nullptr); }
CharAnimOverride* CharAnim_GetActiveOverride(const CharAnimation* a)
{
    return Resolve(a ? a->activeOverride : nullptr);
}

int32_t CharAnim_GetSoundId(const CharTriggerSfxData* trigger, const CharInst* character)
{
    if (!trigger)
        return -1;
    // Only the character-specific mode needs the character, and it does not fall back to the
    // trigger's own sample.
    if (trigger->mode != kCharSfxCharacterSpecific)
        return SoundRef_GetSampleId(&trigger->sample);
    const ResourceRef* own = CharInst_SoundSample(character, trigger->soundIndex);
    return own ? SoundRef_GetSampleId(own) : -1;
}
