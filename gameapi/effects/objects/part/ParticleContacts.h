#pragma once

// Contacts of harmful particles with the sphere around a character: point
// particles of an emitter's inline list and expanding rings, the per-frame
// lists of the emitters that touch, and the lookups over them.

#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <cstdint>
#include <vector>

struct ParticleContact {
    int16_t handle;
    uint8_t contactClass;
};

struct ParticleContactLists {
    std::vector<ParticleContact> points; // list 1
    std::vector<ParticleContact> rings;  // list 2
};
extern ParticleContactLists particleContacts;

// The curve at u; false before the first key or after the last.
bool ParticleCurve_Evaluate(const ParticleCurve& curve, float u, float* value);

int32_t Particles_PointsTouchSphere(int16_t handle, const float* centre, float radius, float verticalScale,
                                    uint8_t classMask);
int32_t Particles_RingTouchesSphere(int16_t handle, const float* centre, float radius, float verticalScale,
                                    uint8_t classMask);
int32_t Particles_CollectContacts(const float* centre, float radius);
int16_t Particles_FindPointContact(const float* centre, float radius, float verticalScale);
int16_t Particles_FindRingContact(const float* centre, float radius, float verticalScale);
