// The builder's support pass at its per-frame budget of 1000 pieces over a
// settled level of 1000 placed pieces (every piece on the ground, so each
// step is the fit test of one piece and nothing moves).
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderSupport.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

struct SettledLevel {
    GizmoTypeRecord record{};
    GizmoTypeRegistry registry{1, 0, &record};
    GizmoSysSlot slot{};
    GizmoManager manager;
    GizmoSys sys{};
    WorldInfo world;
    BuilderPiece piece{};
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    BuilderEditor* builder = new BuilderEditor();

    SettledLevel()
    {
        gGizmoTypes = &registry;
        slot.record = &record;
        slot.manager = &manager;
        sys.slots = &slot;
        world.gizmoSys = &sys;
        gCurrentWorld = &world;
        theBuilderEditor = builder;
        gBuilderMode = 1;
        piece.mapSizeX = piece.mapSizeZ = 2;
        piece.baseMap = baseMap;
        piece.heightMap = heightMap;
        piece.studSnap = 1;
        piece.yShift = -1;
        piece.character = piece.coupleCharacter = -1;
        std::strcpy(piece.name, "Brick");
        world.builderPieces = &piece;
        const float S = Builder_StudSize();
        for (int i = 0; i < 1000; ++i) {
            auto* g = new GizmoBase();
            std::strcpy(g->name, piece.name);
            g->builderPiece = &piece;
            g->builderClass = 0x1200;
            const float p[3] = {(static_cast<float>(i % 40) * 3.0f + 0.5f) * S, 0.0f,
                                (static_cast<float>(i / 40) * 3.0f + 0.5f) * S};
            std::memcpy(g->position, p, sizeof p);
            manager.gizmos.Append(g);
            Builder_UpdatePlacement(builder, g, &world);
        }
    }
};

SettledLevel& Level()
{
    static SettledLevel* level = new SettledLevel(); // lives for the program
    return *level;
}

void BM_SupportPassBudget1000(benchmark::State& state)
{
    SettledLevel& l = Level();
    for (auto _ : state) {
        l.builder->changed = 1;
        l.builder->supportRestart = 1;
        Builder_SupportPass(l.builder, &l.world, 1000, nullptr);
        benchmark::DoNotOptimize(l.builder->supportMoved);
    }
    state.counters["pieces"] = static_cast<double>(l.builder->pendingList.count);
}
BENCHMARK(BM_SupportPassBudget1000)->Unit(benchmark::kMicrosecond);

} // namespace
