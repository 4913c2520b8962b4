// The pickup update and draw pass over 2000 placed pickups with two players
// per frame, beside a plain walk over the same records; and a value of
// 512000 spilled as flying studs simulated to rest, beside the same number of
// bare part creations.
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupDraw.h"
#include "game/levels/SpecialNames.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/pickups/StudValues.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Every row of the game's things list loaded into the world's table as one
// special of a scene with no geometry, so the draws submit nothing.
struct LoadedThings {
    std::vector<uint8_t> names = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    std::vector<SpecialHandle> handles;
    RyGScene scene{};
    RySpecial special{};
    WorldInfo* keptWorld = gCurrentWorld;
    bool madeNames = false;

    explicit LoadedThings(WorldInfo& world)
    {
        // The names are built here only when the table is still empty. Their storage is this
        // object's own vector, so the destructor has to reset them in just that case.
        if (SpecialNames_Count() == 0) {
            uint8_t* cursor = names.data();
            SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                              kSpecialNamePoolBytes);
            madeNames = true;
        }
        handles.resize(size_t(SpecialNames_Count()));
        for (SpecialHandle& h : handles) {
            h.special = RyHSpecial{&scene, &special};
            h.resolved = 1;
        }
        // The world borrows the vector's storage, so the vector must not be resized from here on.
        world.specialHandles = handles.data();
        gCurrentWorld = &world;
    }
    // The other benchmarks of the program find the current world and the names as they were.
    ~LoadedThings()
    {
        gCurrentWorld = keptWorld;
        if (madeNames)
            SpecialNames_Reset();
    }
    // A copy would restore the globals a second time, and its handles would still point at the
    // first object's scene and special.
    LoadedThings(const LoadedThings&) = delete;
    LoadedThings& operator=(const LoadedThings&) = delete;
};

void InstallHooks()
{
    Pickups_InstallKinds(1);
    // The drawn camera stands in the middle of the field.
    float* camera = ryFrameState.currentCamera.world;
    camera[12] = 50.0f, camera[13] = 0.0f, camera[14] = 50.0f;
}

// Member order is part of the setup: the world exists before the things that are loaded into it,
// and destruction runs the other way round.
struct Field {
    WorldInfo world;
    LoadedThings things{world};
    CharacterInstance players[2]; // outlive the manager: its teardown asks them for their gizmos
    GizmoPickupManager manager;
    std::vector<GizmoPickup*> placed;

    Field()
    {
        InstallHooks();
        static const char kCodes[] = "sgbphmrG";
        for (int i = 0; i < 2000; ++i) {
            // A grid of 50 by 40, covering x 0 to 98 and z 0 to 97.5: pickup 1234 is in column 34,
            // row 24, at x 68, z 60.
            const float at[3] = {static_cast<float>(i % 50) * 2.0f, 0.5f, static_cast<float>(i / 50) * 2.5f};
            auto* p = static_cast<GizmoPickup*>(GizmoManager::CreateGizmo(&manager, &world, at, 0, 0));
            // The eight codes take turns, 250 pickups each. The code is set before Reset, so that
            // Reset sees the pickup's final kind.
            p->kindCode = static_cast<uint8_t>(kCodes[i % 8]);
            p->Reset(&world);
            placed.push_back(p);
        }
        for (int i = 0; i < 2; ++i) {
            CharacterInstance& c = players[i];
            c.stateFlags = 3;
            c.scaledRadius = 0.3f;
            c.halfHeight = 0.5f;
            for (int k = 0; k < 3; ++k) {
                // x and z get the same value, 40.3 for the first player and 47.3 for the second;
                // the first stands about 0.42 from the pickup at x 40, z 40.
                c.centre[k] = k == 1 ? 0.5f : 40.0f + 7.0f * i + 0.3f;
                c.boxMin[k] = c.centre[k] - 0.3f;
                c.boxMax[k] = c.centre[k] + 0.3f;
            }
        }
    }
};

void BM_PickupFrame(benchmark::State& state)
{
    Field f;
    for (auto _ : state) {
        Pickups_UpdateKindAvailability(&f.world);
        f.manager.Draw(&f.world, 1.0f / 60.0f);
        for (CharacterInstance& c : f.players) {
            // Each player runs the search with both values of the last argument, four searches a
            // frame. The results are thrown away; this loop collects nothing itself.
            benchmark::DoNotOptimize(Pickups_FindTouched(&f.manager, &c, 0));
            benchmark::DoNotOptimize(Pickups_FindTouched(&f.manager, &c, 1));
        }
        f.manager.PostUpdate(&f.world, 1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PickupFrame);

void BM_PickupPlainWalk(benchmark::State& state)
{
    Field f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (GizmoBase* g = f.manager.gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
            auto* p = static_cast<GizmoPickup*>(g);
            // The 16-bit spin wraps: from 0, 240 passes reach 65520 and the next gives 257.
            p->spin = static_cast<uint16_t>(p->spin + 273);
            sum += p->position[0] + p->position[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PickupPlainWalk);

struct Pool {
    // The parts are placed in this vector, so the object has to stay alive for as long as they are
    // created or updated.
    std::vector<uint8_t> memory = std::vector<uint8_t>(sizeof(EffectPart) * PART_POOL_SIZE + 16);
    Pool()
    {
        uint8_t* bump = memory.data();
        Parts_Init(PART_POOL_SIZE, &bump, memory.data() + memory.size(), 0);
    }
};

int32_t LiveMoving()
{
    int32_t n = 0;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        const EffectPart& p = effectParts.parts[i];
        n += (p.flags & PART_STATE_LIVE) && !(p.flags & PART_STATE_REST) ? 1 : 0;
    }
    return n;
}

void BM_SpawnValueToRest(benchmark::State& state)
{
    InstallHooks();
    Pool pool;
    gPickupGravity = 0.0f;
    WorldInfo world;
    LoadedThings things(world);
    const float at[3] = {0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        // Emptying the pool on each pass keeps parts left at rest by the last one from piling up
        // in it.
        Parts_Reset();
        Pickups_SpawnValue(512000, 0, 0, at, nullptr, -1, 1.0f, kPickupNoGround, nullptr, 0, 0);
        int frames = 0;
        // Stops once no live part is moving, or after 400 steps of 1/60, about 6.7 seconds of game
        // time, so that a part that never settles can't hang the run.
        while (LiveMoving() && frames < 400) {
            Parts_Update(1.0f / 60.0f);
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * 53);
}
BENCHMARK(BM_SpawnValueToRest)->Unit(benchmark::kMicrosecond);

void BM_BarePartCreate(benchmark::State& state)
{
    Pool pool;
    static RySpecial special{};
    static RyHSpecial handle{nullptr, &special};
    const float at[3] = {0.0f, 1.0f, 0.0f};
    const float v[3] = {0.0f, 3.0f, 0.0f};
    // A copy, so the module's defaults stay as they are. It is given the addresses of at, v and
    // handle, so all three have to live until the last Part_Create.
    PartDesc d = partModule.defaults;
    d.position = at;
    d.velocity = v;
    d.special = &handle;
    for (auto _ : state) {
        Parts_Reset();
        // The count matches the spawn benchmark's items per pass, which makes the two rates
        // comparable; change both together.
        for (int i = 0; i < 53; ++i)
            benchmark::DoNotOptimize(Part_Create(&d, 0));
    }
    state.SetItemsProcessed(state.iterations() * 53);
}
BENCHMARK(BM_BarePartCreate)->Unit(benchmark::kMicrosecond);

} // namespace
