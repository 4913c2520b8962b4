/*
 * Copies holder settings and drives the holders once per frame. Each manager acts only in its own
 * pass and while not paused: parts holders emit new parts at their rate, and particle holders move
 * emitters they already have. Copies find their effect or type again by name instead of trusting
 * the source's index.
 */
#include "gameapi/effects/objects/HolderManagers.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/HolderClasses.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kPartsPass = 19;
constexpr int32_t kParticlesPass = 18;

} // namespace

// ---- parts

void PartsManager::CopyFrom(PartsHolder* holder, const PartsHolder* source)
{
    holder->stateAtInit = source->stateAtInit;
    holder->state = source->state;
    std::memcpy(holder->typeName, source->typeName, sizeof holder->typeName);
    // Guards the lookup on the next line, which reads the name as text, against a source without a
    // terminator.
    holder->typeName[EFFECT_HOLDER_TYPE_NAME - 1] = '\0';
    // The source's own index is ignored, so a copy is right even when that index is stale.
    holder->definition = TimedEffect_FindDefinitionByName(holder->typeName);
    holder->partsPerSecond = source->partsPerSecond;
    holder->scale = source->scale;
    std::memcpy(holder->matrix, source->matrix, sizeof holder->matrix);
}

EdClassRecord* PartsManager::GetClass(int32_t index) { return index == 0 ? PartsHelper_Get()->classRecord : nullptr; }

void PartsManager::Update(ThingProcessData* data, const int32_t* registration, int32_t)
{
    if (!data || !registration || *registration != kPartsPass || data->paused)
        return;
    EmitFrame(data->frameTime);
}

void PartsManager::EmitFrame(float frameTime)
{
    for (PartsHolder* h = holders.First(); h; h = CSListHeader<PartsHolder>::Next(h)) {
        // Definition 0 is valid and only negative ones are skipped; a state other than 1 counts as
        // inactive.
        if (h->state != 1 || h->definition < 0 || h->partsPerSecond == 0)
            continue;
        float m[16];
        std::memcpy(m, h->matrix, sizeof m);
        const int32_t d = TimedFx_GetScaledDef(h->definition, h->scale);
        // Elements 12 to 14 of the matrix hold the position, passed here apart from the full
        // matrix.
        if (d != -1)
            TimedFx_EmitAtRate(d, &m[12], float(h->partsPerSecond), frameTime, m);
    }
}

// ---- particles

void ParticlesManager::CopyFrom(ParticlesHolder* holder, const ParticlesHolder* source)
{
    holder->stateAtInit = source->stateAtInit;
    // Goes from index to name and back to index. A source type of 0 or an empty slot yields no
    // record, so the copy gets -1.
    const ParticleType* t = source->type > 0 ? Particles_TypeAt(source->type) : nullptr;
    holder->type = t ? Particles_FindType(t->name) : -1;
    holder->particlesPerSecond = source->particlesPerSecond;
    holder->state = source->state;
    holder->fixedEffect = source->fixedEffect;
    // The emitter is not copied: two holders sharing one handle would both detach it.
    std::memcpy(holder->matrix, source->matrix, sizeof holder->matrix);
}

EdClassRecord* ParticlesManager::GetClass(int32_t index)
{
    return index == 0 ? ParticlesHelper_Get()->classRecord : nullptr;
}

void ParticlesManager::Update(ThingProcessData* data, const int32_t* registration, int32_t)
{
    if (!data || !registration || *registration != kParticlesPass || data->paused)
        return;
    FollowHolders();
}

void ParticlesManager::FollowHolders()
{
    for (ParticlesHolder* h = holders.First(); h; h = CSListHeader<ParticlesHolder>::Next(h)) {
        // Type 0 counts as no type here, unlike definition 0 for parts.
        if (h->state != 1 || h->type <= 0 || !h->fixedEffect || h->emitter == -1)
            continue;
        Particles_SetEmitterPos(h->emitter, h->matrix[12], h->matrix[13], h->matrix[14]);
        Particles_SetEmitterMatrix(h->emitter, h->matrix);
    }
}

EdClassManager* ParticlesManager_Create(LevelContainer* container)
{
    return new (std::nothrow) ParticlesManager(container);
}

EdClassManager* PartsManager_Create(LevelContainer* container)
{
    return new (std::nothrow) PartsManager(container);
}
