// Character_ApplyPushSpheres for 64 characters against a full sphere list
// (32 registrations, of which the list keeps its 16), beside a plain loop of
// the same near-test and box-against-cube test over the same pairs.
#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheres.h"
#include "game/characters/PushSpheresTestSupport_test.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lays out moving objects and characters on overlapping grids and times a frame in which the
// sphere list is refilled and then applied to each character. The plain loop refills the list the
// same way and repeats the tests by hand, so both rates include the registration. Each benchmark
// keeps a scene of its own, built once outside the timed loop, while the sphere list is a global
// that both clear before filling.
constexpr int kCharacters = 64;
constexpr int kRegistrations = 32;

struct PushScene {
    // Held by pointer so that the address of each object, and of the special handed to
    // PushSpheres_AddSpecial, stays the same while the vector grows.
    std::vector<std::unique_ptr<PushSphereObject>> objects;
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    PushScene()
    {
        for (int i = 0; i < kRegistrations; ++i) {
            // A moving object: with a body, its sphere radius 1.5.
            auto o = std::make_unique<PushSphereObject>(0.0f, true, 1.5f);
            o->object.matrix[12] = static_cast<float>(i % 8) * 3.0f;
            o->object.matrix[14] = static_cast<float>(i / 8) * 3.0f;
            objects.push_back(std::move(o));
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CharacterInstance>();
            // Rows of characters run 0.3 off the rows of objects: the first character is at x 0.7,
            // z 0.3, about 0.76 from the object at the origin.
            const float x = static_cast<float>(i % 16) * 1.5f + 0.7f, z = static_cast<float>(i / 16) * 3.0f + 0.3f;
            const float centre[3] = {x, 0.5f, z};
            std::memcpy(c->centre, centre, sizeof centre);
            for (int k = 0; k < 3; ++k) {
                c->boxMin[k] = centre[k] - 0.3f;
                c->boxMax[k] = centre[k] + 0.3f;
            }
            c->scaledRadius = 0.3f;
            characters.push_back(std::move(c));
        }
    }
    void Register()
    {
        PushSpheres_Clear();
        for (auto& o : objects)
            PushSpheres_AddSpecial(&o->special);
    }
};

void BM_ApplyPushSpheres(benchmark::State& state)
{
    static PushScene scene;
    for (auto _ : state) {
        scene.Register();
        for (auto& c : scene.characters)
            Character_ApplyPushSpheres(c.get());
        benchmark::DoNotOptimize(scene.characters.back()->pushOutVelocity[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_ApplyPushSpheres);

void BM_PlainSphereLoop(benchmark::State& state)
{
    static PushScene scene;
    for (auto _ : state) {
        scene.Register();
        for (auto& c : scene.characters) {
            float best = 0.0f;
            for (int32_t i = 0; i < gPushSpheres.count; ++i) {
                const PushSphere& e = gPushSpheres.entries[i];
                // With radius 1.5 the margin is 1.9. The test is a square on x and z that ignores
                // height, and its edge counts as outside.
                const float margin = e.radius + 0.4f;
                if (std::fabs(c->centre[0] - e.centre[0]) >= margin || std::fabs(c->centre[2] - e.centre[2]) >= margin)
                    continue;
                float hit[3], corners[24], m[16];
                CollisionGeometry g;
                if (!PushSpheres_SpecialGeometry(e.special, corners, &g) || !LocomoteSpecial_Matrix(e.special, m) ||
                    !Collision_TestBoxAgainstGeometry(c->boxMin, c->boxMax, &g, m, 0.4f, hit))
                    continue;
                // The hit is relative to the object's translation, so that is added back before
                // the sphere's centre is taken off.
                const float dx = hit[0] + m[12] - e.centre[0], dz = hit[2] + m[14] - e.centre[2];
                // Depth is measured from 0.1 outside the sphere: with radius 1.5, a hit 1.0 from
                // the centre gives 0.6, and one at 1.6 or beyond can't beat the starting 0.
                const float depth = e.radius + 0.1f - std::sqrt(dx * dx + dz * dz);
                if (depth > best)
                    best = depth;
            }
            benchmark::DoNotOptimize(best);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainSphereLoop);

} // namespace
