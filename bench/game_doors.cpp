// Character_CheckDoors for 8 players against 300 doors of mixed shapes, a
// third of them in a network, beside a plain loop doing the same plane-side
// and rectangle tests over the same points.
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Tests eight players against a grid of doors, once through Character_CheckDoors and once with a
// hand-written crossing test. Scene() builds the doors and players on the first call and returns
// the same static scene afterwards, so both benchmarks see identical geometry. The plain version
// copies each door's plane and rectangle out of the finished gizmos into a flat array before
// timing. The real check can change players and doors, so its loop resets the state it touches on
// every pass.
constexpr int kDoors = 300;
constexpr int kPlayers = 8;

struct DoorScene {
    std::unique_ptr<GizmoDoorManager> manager;
    DoorNetwork network;
    DoorCrosser players[kPlayers];
};

DoorScene& Scene()
{
    static DoorScene scene;
    // The manager doubles as the mark that the scene is already built.
    if (scene.manager)
        return scene;
    scene.manager = std::make_unique<GizmoDoorManager>();
    for (int i = 0; i < kDoors; ++i) {
        // Twenty doors to a row, 5 units apart, in fifteen rows: door 45 stands at x = 25, z = 10.
        const float at[3] = {static_cast<float>(i % 20) * 5.0f, 0.0f, static_cast<float>(i / 20) * 5.0f};
        // The cast wraps the product to 16 bits, which scatters the values: door 81 gives 65691 -
        // 65536 = 155.
        auto* d = static_cast<GizmoDoor*>(
            GizmoManager::CreateGizmo(scene.manager.get(), nullptr, at, static_cast<uint16_t>(i * 811), 0));
        d->shape = static_cast<uint8_t>(i % 2);
        d->size = 2.0f;
        d->width = 1.5f;
        d->height = 2.5f;
        // Setup comes after the shape and sizes are set, since the normal and corners read later
        // have to describe this door and not the defaults.
        GizmoDoor_Setup(d);
        if (i % 3 == 0)
            d->network = &scene.network;
    }
    for (int p = 0; p < kPlayers; ++p) {
        DoorCrosser& c = scene.players[p];
        c.playerControlled = true;
        c.hasPlayerSlot = true;
        c.inputRequest = p % 2 == 0;
        // Near doors but not crossing them: both points on one side.
        c.position[0] = c.lastPosition[0] = 2.5f + 11.0f * p;
        c.position[2] = c.lastPosition[2] = 2.5f + 7.0f * p;
        c.lastPosition[0] -= 0.05f;
    }
    return scene;
}

void BM_CharacterCheckDoors(benchmark::State& state)
{
    DoorScene& scene = Scene();
    // The hooks are global, so the run uses default ones and puts the saved set back at the end.
    const GizmoDoorHooks saved = gGizmoDoor;
    gGizmoDoor = GizmoDoorHooks{};
    for (auto _ : state) {
        for (DoorCrosser& c : scene.players) {
            c.putBack = false;
            Character_CheckDoors(scene.manager.get(), &c);
        }
        // Touch bits are cleared only after the eight players have been checked, so they can
        // gather within a pass but do not carry into the next.
        for (GizmoBase* g = scene.manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            static_cast<GizmoDoor*>(g)->networkTouchBits = 0;
    }
    gGizmoDoor = saved;
    state.SetItemsProcessed(state.iterations() * kDoors * kPlayers);
}
BENCHMARK(BM_CharacterCheckDoors)->Unit(benchmark::kMicrosecond);

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void BM_PlainDoorTests(benchmark::State& state)
{
    DoorScene& scene = Scene();
    struct Plain {
        float position[3], normal[3], corner[3], up[3], across[3];
    };
    std::vector<Plain> doors;
    for (GizmoBase* g = scene.manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* d = static_cast<GizmoDoor*>(g);
        Plain p{};
        for (int k = 0; k < 3; ++k) {
            p.position[k] = d->position[k];
            p.normal[k] = d->normal[k];
            p.corner[k] = d->corners[0][k];
            // Corners 1 and 3 are the neighbours of corner 0, so these two differences are the
            // rectangle's edges, measured from one origin.
            p.up[k] = d->corners[1][k] - d->corners[0][k];
            p.across[k] = d->corners[3][k] - d->corners[0][k];
        }
        doors.push_back(p);
    }
    for (auto _ : state) {
        int hits = 0;
        for (const DoorCrosser& c : scene.players)
            for (const Plain& p : doors) {
                float r1[3], r2[3];
                for (int k = 0; k < 3; ++k) {
                    r1[k] = c.lastPosition[k] - p.position[k];
                    r2[k] = c.position[k] - p.position[k];
                }
                const float d1 = Dot(r1, p.normal), d2 = Dot(r2, p.normal);
                // Both points on one side means no crossing. Past this test exactly one distance
                // is negative, so the sum dividing t below cannot be zero. With d1 = -1 and d2 =
                // 3, t is 0.25, a quarter of the way along the move.
                if ((d1 < 0.0f) == (d2 < 0.0f))
                    continue;
                const float t = std::fabs(d1) / (std::fabs(d1) + std::fabs(d2));
                float q[3];
                for (int k = 0; k < 3; ++k)
                    q[k] = c.lastPosition[k] + (c.position[k] - c.lastPosition[k]) * t - p.corner[k];
                const float u = Dot(q, p.up), v = Dot(q, p.across);
                // Comparing with the squared edge length avoids normalising: on an edge 2.5 long,
                // a point halfway up gives 1.25 * 2.5 = 3.125, within 0 to 6.25.
                hits += u >= 0.0f && u <= Dot(p.up, p.up) && v >= 0.0f && v <= Dot(p.across, p.across);
            }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kDoors * kPlayers);
}
BENCHMARK(BM_PlainDoorTests)->Unit(benchmark::kMicrosecond);
} // namespace
