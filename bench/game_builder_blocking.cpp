// The builder's blocking query over 1000 placed pieces in one gizmo type,
// beside a plain loop testing the same stud-cell boxes (the floor).
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct PlacedLevel {
    GizmoTypeRecord record{};
    GizmoTypeRegistry registry{1, 0, &record};
    GizmoSysSlot slot{};
    GizmoManager manager;
    GizmoSys sys{};
    WorldInfo world;
    BuilderPiece piece{};
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    std::vector<BuilderPlacement> boxes;

    PlacedLevel()
    {
        gGizmoTypes = &registry;
        slot.record = &record;
        slot.manager = &manager;
        sys.slots = &slot;
        world.gizmoSys = &sys;
        gCurrentWorld = &world;
        piece.mapSizeX = piece.mapSizeZ = 2;
        piece.baseMap = baseMap;
        piece.heightMap = heightMap;
        piece.studSnap = 1;
        piece.navMesh = 1;
        std::strcpy(piece.name, "Wall");
        world.builderPieces = &piece;
        const float S = Builder_StudSize();
        for (int i = 0; i < 1000; ++i) {
            auto* g = new GizmoBase();
            std::strcpy(g->name, piece.name);
            g->builderPiece = &piece;
            const float p[3] = {static_cast<float>(i % 40) * 3.0f * S, 0.0f, static_cast<float>(i / 40) * 3.0f * S};
            std::memcpy(g->position, p, sizeof p);
            manager.gizmos.Append(g);
            Builder_UpdatePlacement(nullptr, g, &world);
            boxes.push_back(*static_cast<BuilderPlacement*>(g->builderRecord));
        }
    }
};

PlacedLevel& Level()
{
    static PlacedLevel* level = new PlacedLevel(); // lives for the program
    return *level;
}

void BM_BlockAtPoint(benchmark::State& state)
{
    PlacedLevel& level = Level();
    const float S = Builder_StudSize();
    int32_t n = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(n % 120) * S, z = static_cast<float>((n / 120) % 75) * S;
        benchmark::DoNotOptimize(Builder_BlockAtPoint(x, z, 0.0f));
        ++n;
    }
    (void)level;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BlockAtPoint);

void BM_PlainBoxLoop(benchmark::State& state)
{
    PlacedLevel& level = Level();
    int32_t n = 0;
    for (auto _ : state) {
        const int32_t x = 160 + n % 120, z = 160 + (n / 120) % 75;
        int32_t result = 0;
        for (const BuilderPlacement& r : level.boxes)
            if (r.minX <= x && r.maxX >= x - 1 && r.minZ <= z && r.maxZ >= z - 1 && r.bottom <= 14) {
                result = 2;
                break;
            }
        benchmark::DoNotOptimize(result);
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainBoxLoop);

} // namespace
