/*
 * Tests whether a sphere touches the particles or the ring of an emitter, and keeps lists of the
 * emitters that do. Both tests turn a handle into an emitter and its type, work out the shape from
 * its age on clock 0 and the type's curves, and compare squared distances. The collecting pass
 * refills the shared lists; the lookups then retest just the listed emitters with their own
 * sphere, so they depend on an earlier pass.
 */
#include "gameapi/effects/objects/part/ParticleContacts.h"

#include <cmath>

ParticleContactLists particleContacts;

namespace {

ParticleEmitter* EmitterOf(int16_t handle)
{
    ParticleModule& m = particleModule;
    if (handle < 0 || handle >= m.emitterCount || !m.emitters)
        return nullptr;
    return &m.emitters[handle];
}

// Null stands for no emitter, no type or an index beyond the table; callers need only test this
// result before they use the emitter too.
const ParticleType* TypeOf(const ParticleEmitter* e)
{
    ParticleModule& m = particleModule;
    if (!e || e->type == PARTICLE_NO_HANDLE || e->type >= m.types.size())
        return nullptr;
    return m.types[e->type];
}

float CurveOrZero(const ParticleCurve& curve, float u)
{
    float v = 0.0f;
    return ParticleCurve_Evaluate(curve, u, &v) ? v : 0.0f;
}

} // namespace

bool ParticleCurve_Evaluate(const ParticleCurve& curve, float u, float* value)
{
    for (int i = 0; i + 1 < PARTICLE_CURVE_KEYS; ++i) {
        float t0 = curve.key[i][0], t1 = curve.key[i + 1][0];
        if (t0 <= u && u <= t1) {
            // Two keys at the same u would divide by zero, so the first one's value is taken.
            // Between (0.2, 0) and (0.6, 4), u = 0.4 gives 4 x 0.2 / 0.4 = 2.
            float v0 = curve.key[i][1], v1 = curve.key[i + 1][1];
            *value = t1 > t0 ? v0 + (v1 - v0) * (u - t0) / (t1 - t0) : v0;
            return true;
        }
    }
    return false;
}

int32_t Particles_PointsTouchSphere(int16_t handle, const float* centre, float radius, float verticalScale,
                                    uint8_t classMask)
{
    const ParticleEmitter* e = EmitterOf(handle);
    const ParticleType* type = TypeOf(e);
    if (!type || !centre || !(type->contactClass & classMask) || type->inlineCount < 1 || !e->inlineParticles)
        return 0;
    float clock = particleModule.clocks[0];
    int32_t count = type->inlineCount < e->inlineCapacity ? type->inlineCount : e->inlineCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const ParticleInline& p = e->inlineParticles[i];
        float t = clock - p.birthTime;
        // The negated range also skips a NaN age. A particle exactly at its lifetime still counts,
        // and a lifetime of 0 never reaches the division below.
        if (!(t >= 0.0f && t <= type->lifetime) || type->lifetime <= 0.0f)
            continue;
        float pos[3];
        for (int a = 0; a < 3; ++a)
            pos[a] = p.start[a] + p.velocity[a] * t;
        pos[1] += type->gravity * t * t;
        float size = 0.0f;
        if (!ParticleCurve_Evaluate(type->size, t / type->lifetime, &size) || size <= 0.0f)
            continue;
        float r = radius + size;
        float dx = centre[0] - pos[0], dy = centre[1] - pos[1], dz = centre[2] - pos[2];
        // Scales the height difference so that the vertical reach becomes size + radius x
        // verticalScale while the sideways reach stays r.
        if (verticalScale != 1.0f)
            dy *= r / (size + radius * verticalScale);
        if (r * r > dx * dx + dy * dy + dz * dz)
            return 1;
    }
    return 0;
}

int32_t Particles_RingTouchesSphere(int16_t handle, const float* centre, float radius, float verticalScale,
                                    uint8_t classMask)
{
    const ParticleEmitter* e = EmitterOf(handle);
    const ParticleType* type = TypeOf(e);
    if (!type || !centre || !(type->contactClass & classMask) || type->ringDuration == 0.0f)
        return 0;
    float clock = particleModule.clocks[0];
    // A start still ahead must not hide the running ring: with starts 0 and 5, clock 4.9 gives age
    // 4.9 from the first, and clock 5.5 gives 0.5 from the second.
    float later = e->ringStart[0] > e->ringStart[1] ? e->ringStart[0] : e->ringStart[1];
    float earlier = e->ringStart[0] > e->ringStart[1] ? e->ringStart[1] : e->ringStart[0];
    float age = clock > later ? clock - later : clock - earlier;
    if (!(age > 0.0f && age < type->ringDuration))
        return 0;
    float u = age / type->ringDuration;
    float R = CurveOrZero(type->ringRadius, u) * type->ringRadiusScale;
    float a = CurveOrZero(type->ringThickness[0], u) * type->ringThicknessScale;
    float b = CurveOrZero(type->ringThickness[1], u) * type->ringThicknessScale;

    float hx = centre[0] - e->ringCentre[0], hz = centre[2] - e->ringCentre[2];
    float h = std::sqrt(hx * hx + hz * hz);
    float point[3] = {e->ringCentre[0], e->ringCentre[1], e->ringCentre[2]};
    // Moves from the ring's centre to the point of the circle nearest the sphere in the horizontal
    // plane; h = 0 would divide by zero.
    if (h > 0.0f) {
        point[0] += R * hx / h;
        point[2] += R * hz / h;
    }
    float dx = centre[0] - point[0], dy = centre[1] - point[1], dz = centre[2] - point[2];
    float r = a + radius;
    // Thickness a counts sideways and b vertically; when they agree and the scale is 1, the factor
    // would be 1 anyway.
    if (!(verticalScale == 1.0f && a == b)) {
        float below = radius * verticalScale + b;
        dy = below != 0.0f ? dy * r / below : dy;
    }
    return r * r > dx * dx + dy * dy + dz * dz ? 1 : 0;
}

int32_t Particles_CollectContacts(const float* centre, float radius)
{
    particleContacts.points.clear();
    particleContacts.rings.clear();
    ParticleModule& m = particleModule;
    for (int32_t i = 0; i < m.emitterCount && m.emitters && centre; ++i) {
        ParticleEmitter& e = m.emitters[i];
        if (!e.inUse)
            continue;
        int16_t handle = int16_t(i);
        const ParticleType* type = TypeOf(&e);
        // Comes before the collide test, so an emitter without a valid type is released even when
        // it takes no part in contacts.
        if (!type) {
            Particles_ReleaseEmitter(&handle);
            continue;
        }
        if (!e.collide)
            continue;
        if (Particles_PointsTouchSphere(handle, centre, radius, 1.0f, 3))
            particleContacts.points.push_back({handle, type->contactClass});
        if (Particles_RingTouchesSphere(handle, centre, radius, 1.0f, 3))
            particleContacts.rings.push_back({handle, type->contactClass});
    }
    return int32_t(particleContacts.points.size() + particleContacts.rings.size());
}

// The list was made with the collecting pass's sphere at vertical scale 1, so entries are tested
// again with this one. The first hit in emitter order wins, and -1 means none.
int16_t Particles_FindPointContact(const float* centre, float radius, float verticalScale)
{
    for (const ParticleContact& c : particleContacts.points)
        if ((c.contactClass & 3) && Particles_PointsTouchSphere(c.handle, centre, radius, verticalScale, 3))
            return c.handle;
    return -1;
}

int16_t Particles_FindRingContact(const float* centre, float radius, float verticalScale)
{
    for (const ParticleContact& c : particleContacts.rings)
        if ((c.contactClass & 3) && Particles_RingTouchesSphere(c.handle, centre, radius, verticalScale, 3))
            return c.handle;
    return -1;
}
