#include "gameapi/effects/objects/CharTriggerPtl.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

uint8_t gCharTriggerParticles = 1;

namespace {

CharInstTrackingPTL gTracked[kCharTrackedPtl];

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The locator's matrix in the character's pose; identity without a
// skeleton, a pose or such a locator.
void LocatorMatrix(const CharInst* c, int32_t locator, float out[16])
{
    std::memcpy(out, kIdentity, sizeof kIdentity);
    const CharModel* model = c->model;
    if (c->alternateModel >= 0 && c->alternateModels)
        model = c->alternateModels[c->alternateModel];
    if (model && model->kind == kCharModelSkinned && locator >= 0 && uint32_t(locator) < model->locatorCount &&
        model->locators && c->pose)
        RyLocatorGetMatrix(model->locators, model->locatorCount, uint8_t(locator), c->pose, c->jointCount, out);
}

} // namespace

void CharAnimTriggerPTL_Fire(CharInst* character, const CharTriggerPtlData* t)
{
    if (!character || !t)
        return;
    const auto flags = t->flags;
    if (t->base.atRoot)
        CharInst_StartTriggerPTL(character, t->particleType, -1, t->offset, flags, t->rate);
    for (int32_t b = 0; b < 64; ++b)
        if (t->base.locators & (uint64_t(1) << b))
            CharInst_StartTriggerPTL(character, t->particleType, b, t->offset, flags, t->rate);
}

void CharInst_StartTriggerPTL(CharInst* c, int32_t type, int32_t locator, const float* offset, uint32_t flags,
                              int32_t rate)
{
    if (!gCharTriggerParticles || !c)
        return;
    float L[16], OL[16], M[16];
    LocatorMatrix(c, locator, L);
    RyMtxMul(OL, offset ? offset : kIdentity, L);
    RyMtxMul(M, OL, c->world);
    if (flags & kCharPtlAtFloor)
        M[13] = c->terrainHeight;
    if (flags & (kCharPtlTrackMatrix | kCharPtlTrackPosition)) {
        CharInst_StartTrackedPTL(c, type, locator, flags, M);
        return;
    }
    if (!(flags & kCharPtlEmitFrame)) {
        int16_t handle = -1; // a one-burst emitter, left to itself
        Particles_StartEmitter(&handle, type, &M[12], nullptr, nullptr, 1);
        return;
    }
    const ParticleType* t = type >= 0 ? Particles_TypeAt(type) : nullptr;
    if (!t)
        return;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    Particles_Emit(type, &M[12], zero, nullptr, rate, Particles_FrameStep(), kIdentity, nullptr,
                   Particles_EmitDrawOrder(t), 0);
}

void CharInst_StartTrackedPTL(CharInst* c, int32_t type, int32_t locator, uint32_t flags, const float* matrix)
{
    CharInstTrackingPTL* entry = nullptr;
    CharInstTrackingPTL* free = nullptr;
    for (CharInstTrackingPTL& e : gTracked) {
        if (e.character == c && e.type == type && e.locator == locator) {
            entry = &e;
            break;
        }
        if (!e.character && !free)
            free = &e;
    }
    if (!entry) {
        if (!free)
            return;
        *free = {c, type, locator, -1};
        entry = free;
    }
    if (entry->emitter == -1) {
        Particles_StartEmitterAt(&entry->emitter, type, &matrix[12], 0);
        return;
    }
    if (flags & kCharPtlTrackMatrix)
        Particles_SetEmitterMatrix(entry->emitter, matrix);
    Particles_SetEmitterPos(entry->emitter, matrix[12], matrix[13], matrix[14]);
}

void CharInst_ClearTrackedPTL(const CharInst* c)
{
    for (CharInstTrackingPTL& e : gTracked) {
        if (e.character != c)
            continue;
        Particles_ReleaseEmitter(&e.emitter);
        e = {nullptr, 0, 0, -1};
    }
}

const CharInstTrackingPTL* CharInst_FindTrackedPTL(const CharInst* c, int32_t type, int32_t locator)
{
    for (const CharInstTrackingPTL& e : gTracked)
        if (e.character == c && e.type == type && e.locator == locator)
            return &e;
    return nullptr;
}
