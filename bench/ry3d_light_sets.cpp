// Lighting at a point over a light set of 16 entries of each kind, at
// 10,000 points, beside a plain loop doing the same per-entry dot products
// and attenuations over the same entries (the walk's floor).
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rylightaccumulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The sample points form a 100 by 100 grid, built from i % 100 and i / 100 in Scene, so changing
// this count alters the grid's depth in z as well as the run time.
constexpr int kPoints = 10000;
constexpr int kPerKind = 16;

// Don't copy or move a Scene: system points at its own list member, and list points into the three
// vectors' storage. Both benchmarks therefore build one in place and leave it unchanged.
struct Scene {
    std::vector<RyLightEntryDirectional> directional;
    std::vector<RyLightEntryPoint> points;
    std::vector<RyLightEntrySpot> spots;
    std::vector<float> where; // x, y, z per point
    RyLightList list{};
    RyLightSetSystem system;

    Scene()
    {
        for (int i = 0; i < kPerKind; ++i) {
            // Sixteen steps of 0.39 radians end at 5.85, just short of a full turn of about 6.28,
            // so the lights ring the origin without two coinciding.
            const float a = float(i) * 0.39f;
            RyLightEntryDirectional d{};
            const float c[4] = {0.2f, 0.3f, 0.4f, 1.0f};
            std::memcpy(d.colour, c, sizeof c);
            d.ambientShare = 0.1f;
            // This vector has length sqrt(2), not 1, so a reader has to normalise it before taking
            // dot products.
            d.direction[0] = std::cos(a), d.direction[1] = -1.0f, d.direction[2] = std::sin(a);
            directional.push_back(d);
            RyLightEntryPoint p{};
            std::memcpy(p.colour, c, sizeof c);
            p.ambientShare = 0.05f;
            // The ring's radius of 20 exceeds outerRadius 18, so points near the grid's centre get
            // nothing from these lights while those near the ring do.
            p.position[0] = 20.0f * std::cos(a), p.position[1] = 5.0f, p.position[2] = 20.0f * std::sin(a);
            p.innerRadius = 4.0f;
            p.outerRadius = 18.0f;
            points.push_back(p);
            RyLightEntrySpot s{};
            std::memcpy(s.colour, c, sizeof c);
            s.position[0] = 15.0f * std::sin(a), s.position[1] = 12.0f, s.position[2] = 15.0f * std::cos(a);
            s.innerRadius = 5.0f;
            s.outerRadius = 30.0f;
            // Only y is set, and the plain loop's cone test depends on that; tilting the spots
            // means extending the test too.
            s.direction[1] = -1.0f;
            s.cosInner = 0.9f;
            s.cosOuter = 0.6f;
            spots.push_back(s);
        }
        // Point 250 gives x = 50 * 0.4 - 20 = 0, y = 5 * 0.5 = 2.5 and z = 2 * 0.4 - 20 = -19.2.
        for (int i = 0; i < kPoints; ++i) {
            where.push_back(float(i % 100) * 0.4f - 20.0f);
            where.push_back(float(i % 7) * 0.5f);
            where.push_back(float(i / 100) * 0.4f - 20.0f);
        }
        // Taken only after the vectors are full, since a later push_back could reallocate and
        // leave these pointers dangling.
        list.entries[0] = reinterpret_cast<const uint8_t*>(directional.data());
        list.entries[1] = reinterpret_cast<const uint8_t*>(points.data());
        list.entries[2] = reinterpret_cast<const uint8_t*>(spots.data());
        list.counts[0] = list.counts[1] = list.counts[2] = kPerKind;
        system.enabled = 1;
        system.hasSets = 1;
        system.lastSet = 0;
        system.sets[0] = {1, &list};
    }
};

void BM_LightSetSample(benchmark::State& state)
{
    // Built before the timed loop, so setup cost stays out of the measurement.
    Scene scene;
    RyObjectLighting record;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            benchmark::DoNotOptimize(RyLightSetSample(&scene.system, &scene.where[size_t(i) * 3], &record, 0, 1));
            benchmark::ClobberMemory();
        }
    }
    // An item is one lit point, not one light, in both benchmarks, so their rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LightSetSample)->Unit(benchmark::kMillisecond);

// The same entries read in place, one basis dot product per direction and
// the same attenuations, with no validation or set walk.
void BM_LightPlainLoop(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            const float* p = &scene.where[size_t(i) * 3];
            float out[3][4] = {}, ambient[4] = {};
            // Clamping at zero drops a light lying behind a basis direction. The ambient part
            // ignores direction: colour 0.2 at full attenuation with share 0.1 adds 0.02.
            auto add = [&](const float* colour, float share, float att, const float l[3]) {
                for (int b = 0; b < 3; ++b) {
                    const float k = att * std::fmax(0.0f, RY_LIGHT_BASIS[b][0] * l[0] + RY_LIGHT_BASIS[b][1] * l[1] +
                                                              RY_LIGHT_BASIS[b][2] * l[2]);
                    for (int c = 0; c < 4; ++c) out[b][c] += colour[c] * k;
                }
                for (int c = 0; c < 4; ++c) ambient[c] += colour[c] * att * share;
            };
            for (const RyLightEntryDirectional& d : scene.directional) {
                const float n = 1.0f / std::sqrt(d.direction[0] * d.direction[0] + d.direction[1] * d.direction[1] +
                                                 d.direction[2] * d.direction[2]);
                // Negated because the entry stores the way the light travels, while add wants the
                // direction towards the light.
                const float l[3] = {-d.direction[0] * n, -d.direction[1] * n, -d.direction[2] * n};
                add(d.colour, d.ambientShare, 1.0f, l);
            }
            auto towards = [&](const float* position, float inner, float outer, float l[3]) {
                const float v[3] = {position[0] - p[0], position[1] - p[1], position[2] - p[2]};
                const float dist = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // The zero test also prevents a division by zero when the point sits on the light.
                if (dist >= outer || dist <= 0.0f) return 0.0f;
                for (int k = 0; k < 3; ++k) l[k] = v[k] / dist;
                // Linear falloff between the radii: with 4 and 18, a distance of 11 gives 7 / 14 =
                // 0.5.
                return dist <= inner ? 1.0f : (outer - dist) / (outer - inner);
            };
            for (const RyLightEntryPoint& e : scene.points) {
                float l[3];
                const float att = towards(e.position, e.innerRadius, e.outerRadius, l);
                if (att > 0.0f) add(e.colour, e.ambientShare, att, l);
            }
            for (const RyLightEntrySpot& e : scene.spots) {
                float l[3];
                float att = towards(e.position, e.innerRadius, e.outerRadius, l);
                const float along = -(e.direction[1] * l[1]);
                if (att <= 0.0f || along <= e.cosOuter) continue;
                // Fades between the cone's edges: with cosines 0.9 and 0.6, along = 0.75 halves
                // att.
                if (along < e.cosInner) att *= (along - e.cosOuter) / (e.cosInner - e.cosOuter);
                add(e.colour, e.ambientShare, att, l);
            }
            // Nothing else reads the sums, so without these calls the compiler could discard the
            // work being timed.
            benchmark::DoNotOptimize(out);
            benchmark::DoNotOptimize(ambient);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LightPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
