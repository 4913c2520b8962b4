/*
 * Turns the names kept by effect elements into indices and back, and derives each definition's
 * duration from what those indices point at. VfxData_Rebind drives the first direction: it
 * resolves elements, recomputes durations, then binds the beams. VfxElement_GetName goes the other
 * way, partly through the game hooks that VfxData_SetCallback stores. They share the store in
 * gEffectScripts; without one, rebinding and hook registration do nothing.
 */
#include "gameapi/keyword-files/EffectScript.h"

#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

// An unresolved particle or part with no value above 0 lasts 0 seconds, so it can extend a
// duration only by its start time.
float VfxElement_Life(const VfxElement& c)
{
    switch (c.kind) {
    case kEffectPart:
        return c.value > 0.0f ? c.value : (c.reference >= 0 ? EffectScript_PartLength(c.reference) : 0.0f);
    case kEffectSpecial:
        return c.value;
    case kEffectParticle:
        return c.value > 0.0f ? c.value
                              : (c.reference >= 0 ? EffectScript_ParticleLength(c.reference) : 0.0f);
    default:
        return 0.1f;
    }
}

// Elements need not be in time order, since the largest end wins: starts 0 and 2 with lives 3 and
// 0.5 end at 3 and 2.5, giving 3.
void VfxDef_ComputeDuration(VfxDef* d)
{
    if (!d)
        return;
    float duration = 0.0f;
    for (int32_t i = 0; d->commands && i < d->commandCount; ++i) {
        const float end = d->commands[i].startTime + VfxElement_Life(d->commands[i]);
        if (end > duration)
            duration = end;
    }
    d->time = duration;
}

void VfxElement_Resolve(VfxElement* e)
{
    if (!e || !e->name)
        return;
    const char* name = e->name;
    switch (e->kind) {
    case kEffectParticle:
        // The reference is overwritten even when the lookup fails, so a name that has gone leaves
        // -1 and not an index from an earlier load.
        e->reference = name[0] ? Particles_FindType(name) : -1;
        break;
    case kEffectPart:
        e->reference = name[0] ? EffectScript_Part(name) : -1;
        break;
    case kEffectSound:
        e->reference = name[0] ? EffectScript_Sample(name) : -1;
        break;
    case kEffectScript:
        e->reference = EffectScript_Find(name);
        break;
    default:
        // Specials, parameters and callbacks are not looked up here and keep the reference they
        // have.
        return;
    }
    if (e->reference < 0)
        e->reference = -1;
}

const VfxDef* VfxData_Definition(int32_t index)
{
    const VfxData* d = gEffectScripts;
    return d && d->scripts && index >= 0 && index < d->scriptCount ? &d->scripts[index] : nullptr;
}

void VfxData_Rebind()
{
    VfxData* s = gEffectScripts;
    if (!s)
        return;
    for (int16_t i = 0; s->scripts && i < s->scriptCount; ++i) {
        VfxDef& d = s->scripts[i];
        for (int32_t k = 0; d.commands && k < d.commandCount; ++k)
            VfxElement_Resolve(&d.commands[k]);
    }
    // Runs after the resolving, because the life of a particle or part may come from the target
    // its reference now names.
    for (int16_t i = 0; s->scripts && i < s->scriptCount; ++i)
        VfxDef_ComputeDuration(&s->scripts[i]);
    for (EffectBeamType* b = s->beams ? s->beams->first : nullptr; b; b = b->next)
        VfxBeamDef_Bind(b);
}

namespace {

// The game's name of a parameter or callback by its value.
template <typename Value>
const char* NamedBy(int32_t (*count)(), void (*get)(int32_t, const char**, Value*), Value wanted)
{
    // Without both hooks the count is 0, so null comes back and VfxElement_GetName falls back on
    // the kept name.
    for (int32_t i = 0, n = count && get ? count() : 0; i < n; ++i) {
        const char* name = nullptr;
        Value value{};
        get(i, &name, &value);
        if (value == wanted)
            return name;
    }
    return nullptr;
}

} // namespace

const char* VfxElement_GetName(const VfxElement* e)
{
    if (!e)
        return nullptr;
    const VfxData* s = gEffectScripts;
    const char* name = nullptr;
    switch (e->kind) {
    case kEffectParticle:
        name = e->reference >= 0 ? EffectScript_ParticleName(e->reference) : nullptr;
        break;
    case kEffectPart:
        name = e->reference >= 0 ? EffectScript_PartName(e->reference) : nullptr;
        break;
    case kEffectSound:
        name = e->reference >= 0 ? EffectScript_SampleName(e->reference) : nullptr;
        break;
    case kEffectScript:
        if (s && s->scripts && e->reference >= 0 && e->reference < s->scriptCount)
            name = s->scripts[e->reference].name;
        break;
    case kEffectSpecial:
        if (e->reference >= 0 && e->reference < vfxSpecialRefs.handleCount)
            name = RySpecialGetName(&vfxSpecialRefs.handles[e->reference]);
        break;
    case kEffectParam:
        if (s)
            name = NamedBy(s->hooks.paramCount, s->hooks.paramGet, e->reference);
        break;
    case kEffectCallback:
        if (s && e->callback)
            name = NamedBy(s->hooks.callbackCount, s->hooks.callbackGet, e->callback);
        break;
    default:
        break;
    }
    return name ? name : e->name;
}

void VfxData_SetCallback(int32_t index, void (*function)())
{
    VfxData* s = gEffectScripts;
    if (!s)
        return;
    EffectScriptHooks& h = s->hooks;
    // The function must really have its slot's signature: the cast only stores it, and later calls
    // go through the slot's type.
    switch (index) {
    case 0: h.paramCount = reinterpret_cast<int32_t (*)()>(function); break;
    case 1: h.paramGet = reinterpret_cast<void (*)(int32_t, const char**, int32_t*)>(function); break;
    case 2: h.callbackCount = reinterpret_cast<int32_t (*)()>(function); break;
    case 3: h.callbackGet = reinterpret_cast<void (*)(int32_t, const char**, EffectCallbackFn*)>(function); break;
    case 4:
    case 5: h.reserved[index - 4] = function; break;
    default: break;
    }
}

VfxBeamDef* VfxBeamDef_Find(const char* name, bool exact)
{
    EffectBeamTypeList* list = gEffectScripts && gEffectScripts->beams ? gEffectScripts->beams : &beamDefinitions;
    // A null name skips the search and goes straight to the fallback, which is itself null when
    // the list is empty.
    for (EffectBeamType* b = list->first; name && b; b = b->next)
        if (RyStrICmp(b->name ? b->name : "None", name) == 0)
            return b;
    return exact ? nullptr : list->first;
}
