/*
 * Plugs the particle system into the character system's triggers through a table of function
 * pointers. CharTriggerPtl_InstallServices fills in the particle entries; tracked triggers then
 * create, move and end emitters by handle, while untracked ones go through CharTriggerPtl_Start.
 * gCharTriggerParticles gates both ways of starting particles, but not the moving or ending of
 * emitters that already exist.
 */
#include "gameapi/effects/objects/CharTriggerPtl.h"

#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include <cstring>

uint8_t gCharTriggerParticles = 1;

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int32_t CreateEmitter(int32_t type, const float* position)
{
    if (!gCharTriggerParticles)
        return -1;
    // Stays -1 if the start fills in no handle, the same result as with particles switched off.
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, position, 0);
    return handle;
}

void SetEmitterMatrix(int32_t emitter, const float* rotation, const float* position)
{
    // Elements 12 to 14 of the rotation matrix are replaced, so a translation held in it has no
    // effect.
    float m[16];
    std::memcpy(m, rotation, sizeof m);
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
    Particles_SetEmitterMatrix(emitter, m);
    Particles_SetEmitterPos(emitter, position[0], position[1], position[2]);
}

void SetEmitterPosition(int32_t emitter, const float* position)
{
    Particles_SetEmitterPos(emitter, position[0], position[1], position[2]);
}

// A tracked emitter no longer refreshed: its particles live out their time.
void EndEmitter(int32_t emitter)
{
    int16_t handle = static_cast<int16_t>(emitter);
    Particles_ReleaseEmitter(&handle);
}

} // namespace

void CharTriggerPtl_Start(int32_t type, const float* M, uint32_t flags, float rate)
{
    if (!gCharTriggerParticles || !M)
        return;
    if (!(flags & kCharPtlEmitFrame)) {
        int16_t handle = -1; // a one-burst emitter, left to itself
        Particles_StartEmitter(&handle, type, &M[12], nullptr, nullptr, 1);
        return;
    }
    const ParticleType* t = type >= 0 ? Particles_TypeAt(type) : nullptr;
    if (!t)
        return;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The rate is cut to a whole number: 2.9 asks for 2 and 0.9 for 0.
    Particles_Emit(type, &M[12], zero, nullptr, static_cast<int32_t>(rate), Particles_FrameStep(), kIdentity, nullptr,
                   Particles_EmitDrawOrder(t), 0);
}

void CharTriggerPtl_InstallServices()
{
    static CharSysEffectServices services;
    // The copy must come before the assignments, which it would otherwise overwrite. Static
    // storage keeps the table's address valid after the return.
    services = CharSys_EffectServices();
    services.createEmitter = CreateEmitter;
    services.setEmitterMatrix = SetEmitterMatrix;
    services.setEmitterPosition = SetEmitterPosition;
    services.detachEmitter = EndEmitter;
    services.startParticles = CharTriggerPtl_Start;
    CharSys_SetEffectServices(&services);
}
