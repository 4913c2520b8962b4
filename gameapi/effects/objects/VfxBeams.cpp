/*
 * Keeps the beams of an effect set running from start to release. Vfx_StartBeam finds the beam of
 * the caller's id or makes one, then sets its end points and life again; VfxBeams_Update steps the
 * running beams and hands the ended ones to VfxBeam_Release. A record lives either in the set's
 * list or in the thing's pool, and goes back to the heap only in VfxBeams_FreeAll. The set's
 * lastBeam and the chainNext links tie beams started one after another into a chain.
 */
#include "gameapi/effects/objects/VfxBeams.h"

#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"

#include <climits>
#include <cstring>

int32_t gVfxNextBeamId = 0;

namespace {

// The cast relies on the link being the first member of Beam.
Beam* BeamOf(RyListNode* link) { return reinterpret_cast<Beam*>(link); }

// Leaves the link, the node list and the owning point pool as they are, so a caller can still
// release the points afterwards.
void Reset(Beam* b)
{
    b->id = -1;
    b->life = 0.01f;
    b->age = 0.0f;
    b->definition = nullptr;
    b->smoothedAlpha = 0.0f;
    b->curved = 0;
    b->driftTimer = 0.0f;
    b->restarted = 0;
    b->chainNext = nullptr;
    b->waveAmplitude = 0.0f;
    const float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(b->reference, point, sizeof point);
    std::memcpy(b->offset, point, sizeof point);
    b->alphaSeek = 1.0f;
    b->targetAlpha = 1.0f;
    b->startFraction = 0.0f;
    b->endFraction = 1.0f;
    b->texturePhase = 0.0f;
    b->drawn = 0;
    b->hasFirstQuad = b->hasLastQuad = 0;
    b->capFlags = 1;
}

} // namespace

Beam* VfxBeam_Alloc(VfxThing* thing)
{
    if (!thing)
        return nullptr;
    // A pooled record was reset when it was released, so only its link needs clearing here.
    if (RyListNode* l = thing->beamPool.first) {
        RyListRemove(&thing->beamPool, l);
        *l = RyListNode{};
        return BeamOf(l);
    }
    auto* b = static_cast<Beam*>(RyMemAlloc(0, sizeof(Beam), 16, "beam"));
    if (!b)
        return nullptr;
    b->system = &thing->pointPool;
    RyListInit(&b->nodes);
    Reset(b);
    return b;
}

void VfxBeam_Release(VfxThing* thing, Beam* beam)
{
    if (!thing || !beam || !thing->set)
        return;
    RyList& beams = thing->set->beams;
    // A link left in place would lead the chain walk into a pooled record.
    for (RyListNode* l = beams.first; l; l = l->next)
        if (BeamOf(l)->chainNext == beam)
            BeamOf(l)->chainNext = nullptr;
    if (RyListContains(&beams, &beam->link))
        RyListRemove(&beams, &beam->link);
    if (thing->set->lastBeam == beam)
        thing->set->lastBeam = nullptr;
    Reset(beam);
    Beam_ReleaseNodes(beam);
    RyListInsertAfter(&thing->beamPool, &beam->link, nullptr);
}

Beam* Vfx_StartBeam(VfxThing* thing, int32_t* id, const float* start, const float* end,
                    const EffectBeamType* definition, int32_t chain)
{
    if (!gEffectScripts || !thing || !thing->set || !id || !start || !end || !definition)
        return nullptr;
    VfxSet* set = thing->set;
    Beam* beam = nullptr;
    // A negative id asks for a new beam. An id whose beam has ended matches nothing below and is
    // replaced by a new one too.
    if (*id >= 0) {
        for (RyListNode* l = set->beams.first; l && !beam; l = l->next)
            if (BeamOf(l)->id == *id)
                beam = BeamOf(l);
        // A beam keeps one definition for its whole run; another definition under the same id ends
        // it and starts afresh.
        if (beam && beam->definition != definition) {
            VfxBeam_Release(thing, beam);
            beam = nullptr;
        }
    }
    if (!beam) {
        beam = VfxBeam_Alloc(thing);
        if (!beam)
            return nullptr;
        *id = beam->id = gVfxNextBeamId;
        // Ids wrap to 0 and so never turn negative, which would read as no beam.
        gVfxNextBeamId = gVfxNextBeamId == INT32_MAX ? 0 : gVfxNextBeamId + 1;
        beam->definition = definition;
        if (definition->driftTimeMax > 0.0f)
            beam->driftTimer = 0.0001f;
        if (definition->type == 3)
            beam->texturePhase = RyRandFloat();
        RyListInsertAfter(&set->beams, &beam->link, nullptr);
    }
    std::memcpy(beam->start, start, sizeof beam->start);
    std::memcpy(beam->end, end, sizeof beam->end);
    beam->life = definition->fadeOut;
    beam->curved = 0;
    // A beam never continues into itself.
    if (chain && set->lastBeam && set->lastBeam != beam) {
        // The new beam takes over the alpha of the one before, so the brightness does not jump
        // where they meet.
        Beam* last = set->lastBeam;
        last->chainNext = beam;
        beam->alphaSeek = beam->targetAlpha = 1.0f;
        beam->outputAlpha = beam->smoothedAlpha = last->outputAlpha;
        beam->driftTimer = last->driftTimer;
        beam->restarted = 1;
    }
    set->lastBeam = beam;
    return beam;
}

void VfxBeams_Update(VfxThing* thing, float dt)
{
    VfxSet* set = thing ? thing->set : nullptr;
    if (!set)
        return;
    for (RyListNode* l = set->beams.first; l;) {
        // Read before the step, since a release moves this link into the pool's list.
        RyListNode* next = l->next;
        if (!VfxBeam_Update(BeamOf(l), dt))
            VfxBeam_Release(thing, BeamOf(l));
        l = next;
    }
}

void VfxBeams_ReleaseAll(VfxThing* thing)
{
    VfxSet* set = thing ? thing->set : nullptr;
    while (set && set->beams.first)
        VfxBeam_Release(thing, BeamOf(set->beams.first));
}

void VfxBeams_FreeAll(VfxThing* thing)
{
    if (!thing)
        return;
    if (VfxSet* set = thing->set) {
        while (RyListNode* l = set->beams.first) {
            RyListRemove(&set->beams, l);
            Beam_ReleaseNodes(BeamOf(l));
            RyMemFree(0, BeamOf(l));
        }
        set->lastBeam = nullptr;
    }
    while (RyListNode* l = thing->beamPool.first) {
        RyListRemove(&thing->beamPool, l);
        Beam_ReleaseNodes(BeamOf(l));
        RyMemFree(0, BeamOf(l));
    }
    // Goes last, because Beam_ReleaseNodes above hands the points back to this pool.
    BeamSystem_FreeNodes(&thing->pointPool);
}
