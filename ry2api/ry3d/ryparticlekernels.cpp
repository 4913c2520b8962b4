/*
 * Computes where a particle is at a given age and what colour a quad corner gets from three
 * lights. Both kernels work on four floats at a time and read their shared settings from
 * ryParticleKernels, so the wrap box and lights must be filled in before a call. They don't depend
 * on each other's results.
 */
#include "ry2api/ry3d/ryparticlekernels.h"

#include <emmintrin.h>

RyParticleKernelState ryParticleKernels;

namespace {

// Floor as truncation, less one where the truncation lies above the argument.
__m128 Floor(__m128 v)
{
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), _mm_set1_ps(1.0f)));
}

__m128 Splat(__m128 v, int lane)
{
    switch (lane) {
    case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

uint32_t Pack(float v)
{
    // Truncates, so 0.5 packs to 127. The negated test below also turns NaN into 0.
    if (v >= 1.0f)
        return 255;
    if (!(v > 0.0f))
        return 0;
    return static_cast<uint32_t>(v * 255.0f);
}

} // namespace

float* RyParticlePosition(float* out, const RyParticleState* particle, const RyParticleEmitterDef* def,
                          const float* age, const float* transform, int32_t kind)
{
    const float t = age[0];
    const float g = def->accel[0];
    const __m128 tv = _mm_set1_ps(t);
    __m128 p = _mm_add_ps(_mm_loadu_ps(particle->start), _mm_mul_ps(_mm_loadu_ps(particle->velocity), tv));
    // _mm_set_ps takes its lanes from w down to x, so the third argument lands in y.
    p = _mm_add_ps(p, _mm_set_ps(0.0f, 0.0f, g * t * t * 0.945f, 0.0f));
    __m128 r = _mm_mul_ps(Splat(p, 0), _mm_loadu_ps(transform));
    r = _mm_add_ps(r, _mm_mul_ps(Splat(p, 1), _mm_loadu_ps(transform + 4)));
    r = _mm_add_ps(r, _mm_mul_ps(Splat(p, 2), _mm_loadu_ps(transform + 8)));
    // The translation row is added whole; the w lane of p is not used.
    r = _mm_add_ps(r, _mm_loadu_ps(transform + 12));
    if (kind == RY_PARTICLE_WRAP_A || kind == RY_PARTICLE_WRAP_B) {
        const __m128 o = _mm_loadu_ps(ryParticleKernels.wrapOrigin);
        const __m128 s = _mm_loadu_ps(ryParticleKernels.wrapSize);
        const __m128 bias = _mm_set1_ps(65536.0f);
        // A zero size lane (the unused w) would divide by zero: keep that lane.
        const __m128 live = _mm_cmpneq_ps(s, _mm_setzero_ps());
        const __m128 u = _mm_div_ps(_mm_sub_ps(r, o), _mm_or_ps(_mm_and_ps(live, s), _mm_andnot_ps(live, _mm_set1_ps(1.0f))));
        // The bias lifts moderately negative box counts above zero before the floor. With origin 0
        // and size 10, -3 gives u -0.3 and f 65535, so one box is added and the result is 7.
        const __m128 f = Floor(_mm_add_ps(u, bias));
        const __m128 w = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(u, _mm_sub_ps(f, bias)), s), o);
        r = _mm_or_ps(_mm_and_ps(live, w), _mm_andnot_ps(live, r));
    }
    _mm_storeu_ps(out, r);
    return out;
}

void RyParticleLitColour(const RyParticleEmitterDef* def, const float* corner, const float* centre,
                         const float* colour, uint32_t* out)
{
    const RyParticleKernelState& k = ryParticleKernels;
    const __m128 d = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(corner), _mm_loadu_ps(centre)), _mm_loadu_ps(def->lightScale));
    __m128 n = _mm_mul_ps(Splat(d, 0), _mm_loadu_ps(k.lightRows[0]));
    n = _mm_add_ps(n, _mm_mul_ps(Splat(d, 1), _mm_loadu_ps(k.lightRows[1])));
    n = _mm_add_ps(n, _mm_mul_ps(Splat(d, 2), _mm_loadu_ps(k.lightRows[2])));
    alignas(16) float nv[4];
    _mm_store_ps(nv, n);
    __m128 c = _mm_setzero_ps();
    for (int i = 0; i < 3; ++i) {
        float dot = nv[0] * k.lightDir[i][0] + nv[1] * k.lightDir[i][1] + nv[2] * k.lightDir[i][2];
        // A light behind the surface adds nothing instead of darkening the others.
        if (!(dot > 0.0f))
            dot = 0.0f;
        c = _mm_add_ps(c, _mm_mul_ps(_mm_set1_ps(dot), _mm_loadu_ps(k.lightColour[i])));
    }
    const __m128 one = _mm_set1_ps(1.0f);
    // Moves each channel towards white by its blend factor: 0 keeps the light, 1 gives white
    // whatever the lights.
    c = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(one, c), _mm_loadu_ps(k.whiteBlend)));
    alignas(16) float cv[4];
    _mm_store_ps(cv, c);
    // Light must not change the alpha, so the output alpha comes from the colour alone.
    cv[3] = 1.0f;
    _mm_store_ps(cv, _mm_mul_ps(_mm_load_ps(cv), _mm_loadu_ps(colour)));
    *out = Pack(cv[3]) << 24 | Pack(cv[0]) << 16 | Pack(cv[1]) << 8 | Pack(cv[2]);
}
