/*
 * Finds particle types by name and withdraws what a type has in play. A release runs in two steps:
 * live emitters first give up their blocks through Particles_ReleaseEmitter, then, under the
 * module's lock, the draw records still naming the type are unlinked and cleared. A record no
 * longer tied to an emitter also has its first block's events replaced by a single one due at
 * once.
 */
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include <strings.h>

namespace {

ParticleModule& M = particleModule;

// Layers 4 and 5 run on clock 1, the others on clock 0. The same number picks both the time stamp
// and the event queue.
int32_t ClockOf(const ParticleType* type)
{
    return type->layer == 4 || type->layer == 5 ? 1 : 0;
}

} // namespace

void Particles_DropBlockEvents(const RyPartBlock* block)
{
    for (ParticleEvent*& head : M.queues) {
        // The link is the pointer that leads to the node, so removing the head needs no special
        // case. After a removal it already leads to the next node and must not be advanced.
        ParticleEvent** link = &head;
        while (*link) {
            ParticleEvent* node = *link;
            if (node->block != block) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            node->next = nullptr;
            node->block = nullptr;
            // nodesInUse doubles as the stack position: with 3 in use, the node goes to slot 2 and
            // 2 remain.
            if (M.nodesInUse > 0)
                M.freeNodes[size_t(--M.nodesInUse)] = node;
        }
    }
}

int32_t Particles_FindType(const char* name)
{
    if (!name || !name[0] || M.types.size() < 2)
        return -1;
    for (size_t i = 1; i < M.types.size(); ++i) {
        const ParticleType* t = M.types[i];
        // The field's size bounds the comparison, so a name that fills it without a terminator is
        // not read past.
        if (t && strncasecmp(t->name, name, sizeof t->name) == 0)
            return int32_t(i);
    }
    return -1;
}

void ParticleType_ReleaseEmitters(const ParticleType* type)
{
    if (!type)
        return;
    // A live emitter still holds its blocks: its own release queues each of
    // them, so no block goes back to a pool while an emitter points at it.
    if (M.emitters) {
        for (int32_t i = 0; i < M.emitterCount; ++i) {
            ParticleEmitter& e = M.emitters[i];
            if (!e.inUse || e.type >= M.types.size() || M.types[e.type] != type)
                continue;
            int16_t handle = int16_t(i);
            Particles_ReleaseEmitter(&handle);
        }
    }

    Particles_Lock();
    const int32_t clock = ClockOf(type);
    for (ParticleDrawEntry& r : M.drawRecords) {
        if (!r.firstBlock || r.type != type)
            continue;
        // An emitter whose release found no free node keeps its blocks; its
        // record alone goes.
        if (!r.emitter) {
            // Dropping the old events first returns their nodes, so the request that follows can
            // reuse one.
            Particles_DropBlockEvents(r.firstBlock);
            if (ParticleEvent* node = Particles_TakeNode()) {
                node->block = r.firstBlock;
                node->kind = type->kind == PARTICLE_KIND_SMALL ? PARTICLE_EVENT_UNCHAIN_SMALL : PARTICLE_EVENT_UNCHAIN;
                node->emitter = nullptr;
                node->time = M.clocks[clock];
                Particles_QueueEvent(clock, node);
            }
        }
        Particles_UnlinkDrawRecord(&r);
        r.prev = r.next = nullptr;
        r.firstBlock = nullptr;
        r.type = nullptr;
        r.emitter = nullptr;
    }
    Particles_Unlock();
}
