// Character_ApplyPushSpheres for 64 characters against a full sphere list
// (32 registrations, of which the list keeps its 16), beside a plain loop of
// the same near-test and box-against-cube test over the same pairs.
#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheres.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kCharacters = 64;
constexpr int kRegistrations = 32;

const float kCube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
const uint16_t kFaces[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                           3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};

struct Object {
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t id = -1;
};

struct PushScene {
    std::vector<Object> objects = std::vector<Object>(kRegistrations);
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    PushScene()
    {
        PushSphereServices& s = gPushSphereServices;
        s.sphere = [](KuboSpecial*, float c[3], float* r) {
            c[0] = c[1] = c[2] = 0.0f;
            *r = 1.5f;
            return true;
        };
        s.matrix = [](KuboSpecial* k, float out[16]) {
            std::memcpy(out, reinterpret_cast<Object*>(k)->matrix, 16 * sizeof(float));
            return true;
        };
        s.engineObject = [](KuboSpecial* k) { return reinterpret_cast<Object*>(k)->id; };
        s.geometry = [](KuboSpecial*, CollisionGeometry* g) {
            *g = CollisionGeometry{kCube, 8, kFaces, 12};
            return true;
        };
        for (int i = 0; i < kRegistrations; ++i) {
            objects[i].matrix[12] = static_cast<float>(i % 8) * 3.0f;
            objects[i].matrix[14] = static_cast<float>(i / 8) * 3.0f;
            objects[i].id = i;
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CharacterInstance>();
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
        for (Object& o : objects)
            PushSpheres_AddSpecial(reinterpret_cast<KuboSpecial*>(&o));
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
                const float margin = e.radius + 0.4f;
                if (std::fabs(c->centre[0] - e.centre[0]) >= margin || std::fabs(c->centre[2] - e.centre[2]) >= margin)
                    continue;
                float hit[3];
                const Object* o = reinterpret_cast<const Object*>(e.special);
                const CollisionGeometry g{kCube, 8, kFaces, 12};
                if (!Collision_TestBoxAgainstGeometry(c->boxMin, c->boxMax, &g, o->matrix, 0.4f, hit))
                    continue;
                const float dx = hit[0] + o->matrix[12] - e.centre[0], dz = hit[2] + o->matrix[14] - e.centre[2];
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
