/*
 * Fires layer switches, sounds, visual effects, particles and attachments when playback crosses
 * the frame ranges of an animation's triggers. Types are registered by name first; resolving a
 * loaded set then links its triggers to those types and turns effect names into indices, so types
 * and name tables must be in place before that. During playback each state of an instance passes
 * its previous and current frame to the triggers of its entry. A trigger picks at most one range
 * per call and hands it to the handler of its type, with one bit kept per trigger between calls.
 */
#include "gameapi/charsys/CharAnimTriggers.h"

#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/charsys/CharTriggerSfx.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

CharAnimTriggerType* gCharTriggerLayers = nullptr;
CharAnimTriggerType* gCharTriggerSFX = nullptr;
CharAnimTriggerType* gCharTriggerVFX = nullptr;
CharAnimTriggerType* gCharTriggerParticle = nullptr;
CharAnimTriggerType* gCharTriggerAttachment = nullptr;

namespace {

// Owns the registered types; they live until CharAnimTriggers_DestroyAll deletes them.
CharInstList<CharAnimTriggerType> gTypes;
CharAnimTriggerConditionFn gConditionTest = nullptr;
const CharSysEffectNames kNoNames = {};
// This is never null, so lookups test only the function pointers inside. The table is kept by
// pointer and must outlive its use.
const CharSysEffectNames* gNames = &kNoNames;

// The cast is unchecked: the trigger's data must be of the class that its type's handler expects.
template <class T>
T* DataOf(const CharAnimTrigger* t)
{
    return static_cast<T*>(t->triggerData.object);
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---- built-in effects --------------------------------------------------------

void FireLayers(const CharAnimTriggerCBData* c)
{
    const auto* d = DataOf<CharTriggerLayersData>(c->trigger);
    if (!d)
        return;
    // Off is applied after on, so a layer named in both ends up off. With a mask of 1, layersOn 6
    // and layersOff 2, bit 1 is set and cleared again, bit 2 stays set, and the mask becomes 5.
    for (int n = 0; n < 32; ++n) {
        const uint32_t bit = 1u << n;
        if (d->layersOn & bit)
            c->instance->layerMask |= bit;
        if (d->layersOff & bit)
            c->instance->layerMask &= ~bit;
    }
}

void FireSfx(const CharAnimTriggerCBData* c)
{
    const auto* d = DataOf<CharTriggerSfxObject>(c->trigger);
    if (!d)
        return;
    const CharTriggerContext context{c->instance, d};
    CharTrigger_PlaySFX(&context);
}

// The effect matrix at the locator (-1: the instance itself), with the
// orientation dropped or the height moved to the floor as the flags ask.
void EffectMatrix(const CharInst* inst, int32_t locator, const float* offset, uint32_t flags, float* m)
{
    CharInst_LocatorMatrix(inst, locator, offset, inst->world, m);
    if (flags & CHAR_FX_NO_ROTATION) {
        // The position is saved first because the identity copy overwrites the whole matrix,
        // including elements 12 to 14 that hold it.
        float p[3] = {m[12], m[13], m[14]};
        std::memcpy(m, kIdentity, sizeof kIdentity);
        std::memcpy(m + 12, p, sizeof p);
    }
    // This comes last so that the floor height replaces the locator's height whether or not the
    // rotation was dropped.
    if (flags & CHAR_FX_AT_FLOOR)
        m[13] = inst->terrainHeight;
}

// Calls start with -1 for the root and then with each set bit in rising order: atRoot with
// locators 5 gives -1, 0 and 2. With neither, nothing starts.
template <class Start>
void AtLocators(const CharTriggerLocatorData& base, Start start)
{
    if (base.atRoot)
        start(-1);
    // The 1 must be widened before the shift, since a 32-bit shift cannot reach locators 32 to 63.
    for (int32_t n = 0; n < 64; ++n)
        if (base.locators & (uint64_t(1) << n))
            start(n);
}

void FireVfx(const CharAnimTriggerCBData* c)
{
    const auto* d = DataOf<CharTriggerVfxData>(c->trigger);
    // CharAnimEntry_Resolve stores -1 when the name is missing or there is no lookup, so such a
    // trigger does nothing.
    if (!d || d->effect < 0)
        return;
    CharInst* inst = c->instance;
    const auto& fx = CharSys_EffectServices();
    AtLocators(d->base, [&](int32_t locator) {
        float m[16];
        EffectMatrix(inst, locator, d->offset, d->flags, m);
        // Following effects are handed to the instance's tracking, which gets the locator as well
        // as the matrix. The others are started once in the effect set of the level container, so
        // an instance without a container starts none of these.
        if (d->flags & (CHAR_FX_FOLLOW | CHAR_FX_FOLLOW_POSITION)) {
            CharInst_StartTrackedVFX(inst, d->effect, locator, d->flags, m);
        } else if (fx.startEffectOnce && fx.effectSet && inst->levelContainer) {
            if (void* set = fx.effectSet(inst->levelContainer))
                fx.startEffectOnce(set, d->effect, m, d->flags);
        }
    });
}

void FireParticles(const CharAnimTriggerCBData* c)
{
    const auto* d = DataOf<CharTriggerPtlData>(c->trigger);
    if (!d || d->particleType < 0)
        return;
    CharInst* inst = c->instance;
    const auto& fx = CharSys_EffectServices();
    AtLocators(d->base, [&](int32_t locator) {
        float m[16];
        // Only the floor flag reaches the matrix, so particles keep the locator's orientation even
        // when CHAR_FX_NO_ROTATION is set. The full flags still go to the start calls.
        EffectMatrix(inst, locator, d->offset, d->flags & CHAR_FX_AT_FLOOR, m);
        if (d->flags & (CHAR_FX_FOLLOW | CHAR_FX_FOLLOW_POSITION))
            CharInst_StartTrackedPTL(inst, d->particleType, locator, d->flags, m);
        else if (fx.startParticles)
            fx.startParticles(d->particleType, m, d->flags, float(d->rate));
    });
}

void FireAttachment(const CharAnimTriggerCBData* c)
{
    const auto* d = DataOf<CharTriggerAttachmentData>(c->trigger);
    if (!d)
        return;
    CharInst* inst = c->instance;
    const int32_t point = d->attachment.index;
    // Modes 1 and 2 use the index to address a point directly and need this check; mode 0 passes
    // the whole definition on instead.
    const bool valid = point >= 0 && point < inst->attachmentSlotCount;
    switch (d->mode) {
    case 0:
        CharAttachmentInst_CreateFromDef(inst, &d->attachment);
        break;
    case 1:
    case 2:
        if (!valid)
            return;
        // Mode 1 stops after the detach. Mode 2 goes on to put back what the character's
        // definition lists for the point; if its table is too short, the point is still detached.
        CharInst_DetachPoint(inst, point);
        if (d->mode == 2 && inst->charDef && size_t(point) < inst->charDef->attachmentTable.size())
            CharAttachmentInst_CreateFromDef(inst, inst->charDef->attachmentTable[size_t(point)]);
        break;
    default:
        break;
    }
}

// ---- range modes ---------------------------------------------------------------

uint32_t SfxMode(const void* data, const CharInst* inst)
{
    // Returns 0 for a looping sound and 1 for a one-shot, which decides how CharAnimTrigger_Fire
    // repeats it. For a character-specific trigger the looping flag of the character's slot
    // replaces the trigger's own, provided the slot exists.
    const auto* d = static_cast<const CharTriggerSfxObject*>(data);
    uint8_t looping = d->looping;
    if (d->mode == kCharSfxCharacterSpecific && inst && inst->charDef && d->soundIndex >= 0 &&
        size_t(d->soundIndex) < inst->charDef->sfxTable.size() && inst->charDef->sfxTable[size_t(d->soundIndex)])
        looping = inst->charDef->sfxTable[size_t(d->soundIndex)]->looping;
    return looping ? 0u : 1u;
}
// A following effect gets mode 0 and is fired again on each update inside its range; a one-shot
// gets mode 1 and fires at most once per whole frame.
uint32_t VfxMode(const void* data, const CharInst*)
{
    return (static_cast<const CharTriggerVfxData*>(data)->flags & (CHAR_FX_FOLLOW | CHAR_FX_FOLLOW_POSITION)) ? 0u
                                                                                                              : 1u;
}
uint32_t PtlMode(const void* data, const CharInst*)
{
    return (static_cast<const CharTriggerPtlData*>(data)->flags & (CHAR_FX_FOLLOW | CHAR_FX_FOLLOW_POSITION)) ? 0u
                                                                                                              : 1u;
}
uint32_t AttachmentMode(const void*, const CharInst*) { return 1u; }

// A state still blending in needs blendingIn, and a state that is no longer the newest needs
// blendingOut. An older state in mid-blend needs both.
bool Allowed(CharAnimTrigger* t, CharInst* inst, CharAnimState* s)
{
    if (!(t->blendingIn || s->blendTime <= 0.0f))
        return false;
    if (!(t->blendingOut || s == inst->stateHead))
        return false;
    // With no condition test installed, the trigger's conditions are ignored and it is allowed.
    if (t->gameConditions.object && gConditionTest)
        return gConditionTest(&t->gameConditions, inst, s, t) != 0;
    return true;
}

// The first range whose end lies beyond p, among those starting before `limit`.
CharTriggerRange* Scan(CharAnimTrigger* t, float p, float limit)
{
    for (CharTriggerRange* r = t->ranges.first; r; r = r->next) {
        // Stopping here relies on the ranges being sorted by start frame. The limit is exclusive:
        // a range starting at 10 is not found for a window from 9 to 10, but is found for the next
        // one from 10 to 11.
        if (float(r->startFrame) >= limit)
            return nullptr;
        if (float(r->endFrame) > p)
            return r;
    }
    return nullptr;
}

} // namespace

// The name comes from strdup, so it is released with free.
CharAnimTriggerType::~CharAnimTriggerType() { std::free(name); }

void CharAnimTriggers_SetConditionTest(CharAnimTriggerConditionFn test) { gConditionTest = test; }
void CharSys_SetEffectNames(const CharSysEffectNames* names) { gNames = names ? names : &kNoNames; }

CharAnimTriggerType* CharAnimTriggerType_Register(const char* name, CharAnimTriggerFireFn fire,
                                                  EdClassRecord* dataClass, EdClassRecord* contextClass)
{
    auto* type = new (std::nothrow) CharAnimTriggerType;
    if (!type)
        return nullptr;
    // The name is copied, so the caller's string need not last. A type without a name can be
    // registered, but CharAnimTriggerType_Find skips it.
    type->name = name ? strdup(name) : nullptr;
    type->fire = fire;
    type->dataClass = dataClass;
    type->contextClass = contextClass;
    gTypes.Append(type);
    return type;
}

CharAnimTriggerType* CharAnimTriggerType_Find(const char* name)
{
    if (!name)
        return nullptr;
    for (CharAnimTriggerType* t = gTypes.first; t; t = t->next)
        if (t->name && std::strcmp(t->name, name) == 0)
            return t;
    return nullptr;
}

CharAnimTriggerType* CharAnimTriggerType_First() { return gTypes.first; }

void CharAnimTriggers_RegisterBuiltIn(EdClassRegistry* registry, EdClassRecord* contextClass)
{
    // Without a registry the types are still registered, with a null data class.
    auto find = [registry](const char* name) { return registry ? EdClassRegistry_FindClass(registry, name) : nullptr; };
    gCharTriggerLayers = CharAnimTriggerType_Register("Trigger Layers", FireLayers,
                                                      find("Animation Trigger Layers Data"), contextClass);
    gCharTriggerSFX = CharAnimTriggerType_Register("SFX", FireSfx, find("Animation Trigger SFX Data"), contextClass);
    gCharTriggerVFX = CharAnimTriggerType_Register("VFX", FireVfx, find("Animation Trigger VFX Data"), contextClass);
    gCharTriggerParticle =
        CharAnimTriggerType_Register("Particle", FireParticles, find("Animation Trigger PTL Data"), contextClass);
    gCharTriggerAttachment = CharAnimTriggerType_Register("Trigger Attachment", FireAttachment,
                                                          find("CharAnimTriggerAttachmentData"), nullptr);
    // Registration can fail for lack of memory, hence the checks. A type with no rangeMode
    // function is handled as mode 0.
    if (gCharTriggerSFX)
        gCharTriggerSFX->rangeMode = SfxMode;
    if (gCharTriggerVFX)
        gCharTriggerVFX->rangeMode = VfxMode;
    if (gCharTriggerParticle)
        gCharTriggerParticle->rangeMode = PtlMode;
    if (gCharTriggerAttachment)
        gCharTriggerAttachment->rangeMode = AttachmentMode;
}

void CharAnimTriggers_DestroyAll()
{
    while (CharAnimTriggerType* t = gTypes.first) {
        gTypes.Unlink(t);
        delete t;
    }
    // Triggers resolved earlier still point at the deleted types, so they must not be fired after
    // this.
    gCharTriggerLayers = gCharTriggerSFX = gCharTriggerVFX = gCharTriggerParticle = gCharTriggerAttachment = nullptr;
}

void CharInst_FireTriggers(CharInst* inst)
{
    if (!inst)
        return;
    // Walks from the newest state to the oldest, so triggers of the incoming animation fire before
    // those of the ones it replaces.
    for (CharAnimState* s = inst->stateHead; s; s = s->older)
        if (s->entry && !(s->frame == s->prevFrame)) // NaN in either counts as a change
            CharAnimEntry_FireTriggers(s->entry, inst, s, s->prevFrame, s->frame, s->looped, &s->triggerActive);
}

void CharAnimEntry_FireTriggers(CharAnimEntry* e, CharInst* inst, CharAnimState* s, float previous, float current,
                                uint8_t looped, uint32_t* active)
{
    if (!e || !inst || !s || !active)
        return;
    uint32_t i = 0;
    for (CharAnimTrigger* t = e->triggers.first; t; t = t->next, ++i) {
        // A trigger's bit follows from its position in the list, so the order must stay the same
        // while a state is playing. Positions 32 and up reuse the bits from 0.
        const uint32_t bit = 1u << (i % 32);
        uint8_t a = (*active & bit) ? 1 : 0;
        CharAnimTrigger_Fire(t, inst, s, previous, current, looped, &a);
        *active = a ? (*active | bit) : (*active & ~bit);
    }
}

void CharAnimTrigger_Fire(CharAnimTrigger* t, CharInst* inst, CharAnimState* s, float p, float f, uint8_t looped,
                          uint8_t* active)
{
    if (!t || !inst || !s || !active)
        return;
    CharAnimTriggerType* type = t->type;
    const uint32_t mode =
        t->triggerData.object && type && type->rangeMode ? type->rangeMode(t->triggerData.object, inst) : 0u;
    const bool allowed = Allowed(t, inst, s);
    CharTriggerRange* candidate = nullptr;
    bool continued = false;
    bool a = *active != 0;
    // A loop splits the step into two windows, from the previous frame to the exit frame and from
    // the entry frame to the current one. The second is scanned only if the first found nothing,
    // so one call fires at most once.
    if (looped && s->entry) {
        const float exit = CharAnimEntry_ExitFrame(s->entry);
        if (a) {
            // A one-shot that has already fired in this frame moves on to the next whole frame.
            // From 9.4 with an exit at 12 the scan starts at 10, so a range from 9 to 10 is not
            // repeated while one from 11 to 12 can still fire.
            if (mode == 1 && std::floor(p) != std::floor(exit))
                p = std::floor(p) + 1.0f;
            a = false;
        }
        if (allowed) {
            candidate = Scan(t, p, exit);
            continued = candidate && a;
        }
        p = CharAnimEntry_EntryFrame(s->entry);
    }
    if (!candidate) {
        bool scan = !a;
        if (a && !looped) {
            // Mode 0 scans again on every update, so the trigger keeps firing while inside a range
            // and goes inactive once outside.
            if (mode == 0) {
                a = false;
                scan = true;
            } else if (mode == 1 && std::floor(p) != std::floor(f)) {
                // Mode 1 waits for a new whole frame. From 10.2 to 10.6 nothing is scanned; from
                // 10.6 to 11.3 the scan starts at 11, so a range from 10 to 11 is over while one
                // from 10 to 15 fires again.
                p = std::floor(p) + 1.0f;
                a = false;
                scan = true;
            }
        }
        if (scan && allowed)
            candidate = Scan(t, p, f);
    }
    // A disabled type does not become active here, so its ranges are looked at again on later
    // updates.
    if (candidate && type && type->enabled && type->fire) {
        // The context lives on the stack, so a handler must not keep the pointer after it returns.
        CharAnimTriggerCBData context;
        context.instance = inst;
        context.state = s;
        context.trigger = t;
        context.range = candidate;
        context.flags = (s == inst->stateHead ? CHAR_TRIGGER_NEWEST : CHAR_TRIGGER_OLDER) |
                        (continued ? CHAR_TRIGGER_CONTINUED : 0u);
        type->fire(&context);
        a = true;
    }
    *active = a ? 1 : 0;
}

void CharAnimEntry_Resolve(CharAnimEntry* e)
{
    if (!e)
        return;
    int32_t action = -1;
    if (e->action && e->action[0] && gCharSysGlobals && gCharSysGlobals->actionLookup)
        action = gCharSysGlobals->actionLookup(e->action);
    // The number is stored in 16 bits with 0xFFFF meaning none, so 0 to 65534 are accepted; a
    // lookup result of 70000 is stored as none.
    e->actionNumber = action >= 0 && action < 0xFFFF ? uint16_t(action) : 0xFFFF;
    // A resolved name is kept as its number; it is freed only when the name
    // can be had back from the number, so a later save still writes it.
    if (e->actionNumber != 0xFFFF && gCharSysGlobals->actionName && gCharSysGlobals->actionName(action)) {
        // With the name gone, resolving the entry a second time would find no action and reset the
        // number to 0xFFFF, so this runs once per entry.
        RyMemFree(0, e->action);
        e->action = nullptr;
    }
    for (CharAnimTrigger* t = e->triggers.first; t; t = t->next) {
        t->type = CharAnimTriggerType_Find(t->triggerType);
        // A type nobody registered keeps its name but no data: it never
        // fires and is saved without any.
        if (!t->type)
            CharSys_DestroyClassObject(t->triggerData);
        if (!t->type || !t->triggerData.object)
            continue;
        if (t->type == gCharTriggerVFX) {
            auto* d = DataOf<CharTriggerVfxData>(t);
            // The index is fixed at this point: installing other name tables later does not change
            // triggers that are already resolved.
            d->effect = d->name && d->name[0] && gNames->effectIndex ? gNames->effectIndex(d->name) : -1;
        } else if (t->type == gCharTriggerParticle) {
            auto* d = DataOf<CharTriggerPtlData>(t);
            d->particleType = d->name && d->name[0] && gNames->particleType ? gNames->particleType(d->name) : -1;
        }
    }
    // The table is rebuilt with one place per attachment point, and points without an animation
    // stay null.
    e->attachmentAnimTable.assign(size_t(std::max(0, CharSys_AttachmentPointCount())), nullptr);
    for (CharAttachmentAnim* a = e->attachmentAnims.first; a; a = a->next) {
        // The animation's point: its name among the configured attachment points.
        if (a->attachmentName && gCharSysGlobals) {
            const auto& points = gCharSysGlobals->attachmentPoints;
            for (size_t i = 0; i < points.size(); ++i)
                if (strcasecmp(points[i].c_str(), a->attachmentName) == 0) {
                    a->first = int32_t(i);
                    break;
                }
        }
        // A name that matches no point leaves the index as it was loaded. An index outside the
        // table is skipped, and of two animations for one point the later in the list wins.
        if (a->first >= 0 && size_t(a->first) < e->attachmentAnimTable.size())
            e->attachmentAnimTable[size_t(a->first)] = a;
    }
}

void CharAnimSet_PostLoad(CharAnimSet* set, uint32_t flag)
{
    // A nonzero flag leaves the set as loaded, with no types linked and no names looked up.
    if (!set || flag)
        return;
    for (CharAnimEntry* e = set->entries.first; e; e = e->next)
        CharAnimEntry_Resolve(e);
}
