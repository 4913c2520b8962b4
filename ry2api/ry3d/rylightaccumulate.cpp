// Owner: CV
#include "ry2api/ry3d/rylightaccumulate.h"

#include <cmath>
#include <cstring>

namespace {

bool ValidColour(const float colour[4], float share)
{
    // Both tests are needed: the negated >= turns away negatives and NaN, as any comparison with
    // NaN is false, while infinity passes it and is caught by isfinite.
    for (int i = 0; i < 4; ++i)
        if (!(colour[i] >= 0.0f) || !std::isfinite(colour[i])) return false;
    return share >= 0.0f && std::isfinite(share);
}

bool Finite3(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The unit vector of v; false for a zero or non-finite one.
bool Unit(const float v[3], float out[3])
{
    if (!Finite3(v)) return false;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Finite components can still give an unusable length: 1e30 squared overflows to infinity, and
    // very small values can square to zero.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) out[i] = v[i] / length;
    return true;
}

// The distance fall-off of a point light; lightDir is the unit vector towards
// the light (straight up for a point at the light itself).
float Falloff(const float position[3], float inner, float outer, const float point[4], float lightDir[3])
{
    const float d[3] = {position[0] - point[0], position[1] - point[1], position[2] - point[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // This return leaves lightDir unwritten, so a caller must see a result above zero before
    // reading it.
    if (!std::isfinite(distance) || distance >= outer) return 0.0f;
    if (distance > 0.0f) {
        for (int i = 0; i < 3; ++i) lightDir[i] = d[i] / distance;
    } else {
        lightDir[0] = lightDir[2] = 0.0f;
        lightDir[1] = 1.0f;
    }
    // With radii 2 and 6, a distance of 4 gives (6 - 4) / (6 - 2) = 0.5. ValidRadii has to pass
    // first, as it keeps the divisor above zero.
    return distance <= inner ? 1.0f : (outer - distance) / (outer - inner);
}

bool ValidRadii(float inner, float outer)
{
    return std::isfinite(inner) && std::isfinite(outer) && inner >= 0.0f && outer > inner;
}

// Adds onto whatever the four accumulators already hold, so the caller clears them before the
// first entry of a set.
int Add(const float colour[4], float share, float attenuation, const float lightDir[3], float* c0, float* c1,
        float* c2, float* ambient)
{
    // Has to come before any use of lightDir, which Falloff leaves unset when it returns zero.
    if (!(attenuation > 0.0f)) return 0;
    float* colours[3] = {c0, c1, c2};
    bool added = false;
    // An all-zero colour changes no sum, so it must not make the entry count as a contribution.
    const bool lit = colour[0] > 0.0f || colour[1] > 0.0f || colour[2] > 0.0f || colour[3] > 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float* b = RY_LIGHT_BASIS[i];
        const float facing = b[0] * lightDir[0] + b[1] * lightDir[1] + b[2] * lightDir[2];
        if (!(facing > 0.0f)) continue;
        const float k = attenuation * facing;
        for (int l = 0; l < 4; ++l) colours[i][l] += colour[l] * k;
        added = added || lit;
    }
    // The ambient part ignores direction: an entry with a share still counts when the light faces
    // none of the basis directions.
    if (share > 0.0f) {
        const float k = attenuation * share;
        for (int l = 0; l < 4; ++l) ambient[l] += colour[l] * k;
        added = added || lit;
    }
    return added ? 1 : 0;
}

// Entries sit at any byte offset of their list: copied out, never cast.
template <typename T>
T Load(const void* entry)
{
    T e;
    std::memcpy(&e, entry, sizeof e);
    return e;
}

} // namespace

int RyLightAccumulateFirst(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient)
{
    if (!entry || !point) return 0;
    const auto e = Load<RyLightEntryDirectional>(entry);
    float travel[3];
    if (!ValidColour(e.colour, e.ambientShare) || !Unit(e.direction, travel)) return 0;
    // The entry stores the way the light travels, whereas Add wants the way back to the light,
    // hence the sign change.
    const float towards[3] = {-travel[0], -travel[1], -travel[2]};
    return Add(e.colour, e.ambientShare, 1.0f, towards, colour0, colour1, colour2, ambient);
}

int RyLightAccumulateSecond(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                            float* ambient)
{
    if (!entry || !point) return 0;
    const auto e = Load<RyLightEntryPoint>(entry);
    if (!ValidColour(e.colour, e.ambientShare) || !Finite3(e.position) || !ValidRadii(e.innerRadius, e.outerRadius))
        return 0;
    float towards[3];
    const float a = Falloff(e.position, e.innerRadius, e.outerRadius, point, towards);
    return Add(e.colour, e.ambientShare, a, towards, colour0, colour1, colour2, ambient);
}

int RyLightAccumulateThird(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient)
{
    if (!entry || !point) return 0;
    const auto e = Load<RyLightEntrySpot>(entry);
    float aim[3];
    // The cosine tests are negated so that a NaN fails them; the strict inner-above-outer rule
    // also keeps the cone's divisor below from being zero.
    if (!ValidColour(e.colour, e.ambientShare) || !Finite3(e.position) || !ValidRadii(e.innerRadius, e.outerRadius) ||
        !Unit(e.direction, aim) || !(e.cosInner <= 1.0f) || !(e.cosOuter >= -1.0f) || !(e.cosInner > e.cosOuter))
        return 0;
    float towards[3];
    float a = Falloff(e.position, e.innerRadius, e.outerRadius, point, towards);
    if (!(a > 0.0f)) return 0;
    // The cone is measured from the light: the way from it to the point.
    const float along = -(aim[0] * towards[0] + aim[1] * towards[1] + aim[2] * towards[2]);
    if (along <= e.cosOuter) return 0;
    // With cosines 0.9 and 0.5, a point at 0.7 gets (0.7 - 0.5) / (0.9 - 0.5) = 0.5 of the
    // distance fall-off.
    if (along < e.cosInner) a *= (along - e.cosOuter) / (e.cosInner - e.cosOuter);
    return Add(e.colour, e.ambientShare, a, towards, colour0, colour1, colour2, ambient);
}
