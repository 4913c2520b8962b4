// One build-mode frame of the builder on a level of 1000 pieces and 2000
// gizmos (the world update, both players' update and the capacity count),
// beside a plain loop over the same gizmo lists; and the two piece finders
// over 1000 pieces.
#include "game/builder/BuilderCapacity.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Times whole build-mode frames, a plain walk of the gizmo lists and two piece searches on one
// level assembled in memory. The constructor links gizmo types, pieces, gizmos, a split screen and
// two players, then publishes them through the game's globals. Level builds it on first use and
// hands the same object to all four benchmarks, so state changed by the frame updates stays for
// whatever runs next. The globals and lists point into this object, which is why it is never
// destroyed.
struct BuiltLevel {
    static constexpr int32_t kTypes = 2;
    GizmoTypeRecord records[kTypes] = {};
    GizmoTypeRegistry registry{kTypes, 0, records};
    GizmoSysSlot slots[kTypes] = {};
    GizmoManager managers[kTypes];
    GizmoSys sys{};
    WorldInfo world;
    LevelRecord record;
    BuilderEditor* builder = new BuilderEditor();
    BuilderPiece pieces[1000] = {};
    GizmoBase templates[1000];
    // One entry for each cell of a 2 by 2 piece. All 1000 pieces point at these two arrays, so a
    // change here alters every piece.
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    std::unique_ptr<CharacterInstance> players[2];
    // The players' definition gives the builder class.
    CharacterParams builderParams;
    CharListEntry builderEntry;
    VirtualSplitScreen split{};

    BuiltLevel()
    {
        gGizmoTypes = &registry;
        // Index t ties together one record, one slot and one manager; the gizmos below pick their
        // manager by the same index.
        for (int32_t t = 0; t < kTypes; ++t)
            slots[t] = GizmoSysSlot{&records[t], 0, 0, nullptr, 0, &managers[t]};
        sys.slots = slots;
        world.gizmoSys = &sys;
        record.flags = 0x2;
        world.level = &record;
        gCurrentWorld = &world;
        theBuilderEditor = builder;
        Builder_RegisterStartupClasses(builder);
        builder->levelRunning = 1;
        gBuilderMode = 1;
        const float S = Builder_StudSize();
        for (int32_t i = 0; i < 1000; ++i) {
            BuilderPiece& p = pieces[i];
            p.mapSizeX = p.mapSizeZ = 2;
            p.baseMap = baseMap;
            p.heightMap = heightMap;
            p.studSnap = 1;
            p.yShift = -1;
            p.character = p.coupleCharacter = -1;
            p.items = p.category = -1;
            char name[32];
            // The piece and its template get the same name. Each copy is cut to the size of its
            // own field and stays terminated.
            std::snprintf(name, sizeof name, "Piece%d", i);
            std::snprintf(p.name, sizeof p.name, "%s", name);
            p.templateGizmo = &templates[i];
            templates[i].manager = &managers[0];
            std::snprintf(templates[i].name, sizeof templates[i].name, "%s", name);
            // The last piece keeps the null next pointer from the zero fill, which ends the list.
            if (i + 1 < 1000)
                p.next = &pieces[i + 1];
        }
        world.builderPieces = pieces;
        // 1000 placed pieces and 1000 gizmos of no piece, spread over 40 x 50 cells.
        for (int32_t i = 0; i < 2000; ++i) {
            auto* g = new GizmoBase();
            // Gizmos alternate between the two types, so each list holds 1000 of them, 500 with a
            // piece. The manager set here must be the one whose list the gizmo joins below.
            g->manager = &managers[i % kTypes];
            if (i < 1000) {
                g->templateGizmo = &templates[i];
                // The same bits as the builderAbilities given to both players further down.
                g->builderClass = 0x1200;
                g->builderPiece = &pieces[i];
            }
            // Gizmos stand three studs apart: number 41 is at x = 3 S, z = 3 S. Those with a piece
            // fill rows 0 to 24 and the others rows 25 to 49.
            const float at[3] = {static_cast<float>(i % 40) * 3.0f * S, 0.0f, static_cast<float>(i / 40) * 3.0f * S};
            std::memcpy(g->position, at, sizeof at);
            managers[i % kTypes].gizmos.Append(g);
        }
        gBuilderPlayerServices = BuilderPlayerServices{};
        // Both players look straight down: screen x, y are world x, z at depth 1.
        VirtualSplitScreen_Init(&split);
        split.mode = 0;
        VirtualSplitScreen_AddPlayer(&split, 0, 0, 0);
        VirtualSplitScreen_AddPlayer(&split, 1, 1, 0);
        split.viewCount = 2;
        for (int32_t player = 0; player < 2; ++player) {
            const int32_t slot = VirtualSplitScreen_GetPlayerSlot(&split, player);
            split.slots[slot].view = static_cast<int8_t>(slot);
            if (SplitScreenView* v = VirtualSplitScreen_GetSlotView(&split, slot)) {
                float* m = v->projection;
                std::fill(m, m + 16, 0.0f);
                // Points are row vectors multiplied by this matrix, so the world point (2, 5, 7,
                // 1) becomes (2, 7, 1, 1): height drops out, and the divide by w = 1 changes
                // nothing.
                m[0 * 4 + 0] = m[2 * 4 + 1] = m[3 * 4 + 2] = m[3 * 4 + 3] = 1.0f;
            }
        }
        // The framework is handed the address of this member, so split has to stay in place while
        // the benchmarks run.
        Framework_SetSplitScreen(&split);
        for (int32_t i = 0; i < 2; ++i) {
            players[i] = std::make_unique<CharacterInstance>();
            players[i]->playerIndex = static_cast<int8_t>(i);
            players[i]->stateFlags = 0x202;
            players[i]->typeBlock.action.id = -1;
            // The players stand at x = 20 S and 40 S on the line of row 10, among the gizmos that
            // have pieces. The first is between the columns at 18 S and 21 S.
            players[i]->position[0] = 20.0f * S * static_cast<float>(i + 1);
            players[i]->position[2] = 30.0f * S;
            // Both players share this entry. Its params pointer is filled in just after the loop,
            // before any builder update runs.
            players[i]->entry = &builderEntry;
        }
        builderParams.builderAbilities = 0x1200;
        builderEntry.params = &builderParams;
        // PlayerSlots only borrows the characters; the unique_ptr array still owns them.
        PlayerSlots[0] = players[0].get();
        PlayerSlots[1] = players[1].get();
    }
};

BuiltLevel& Level()
{
    static BuiltLevel* level = new BuiltLevel(); // lives for the program
    return *level;
}

void BM_BuildModeFrame(benchmark::State& state)
{
    BuiltLevel& l = Level();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        // The order is one frame's: the editor, then the world, then each player. Nothing is reset
        // between iterations, so each frame continues from the state the last one left.
        Builder_FrameUpdate(l.builder, &l.world, dt);
        Builder_WorldUpdate(l.builder, &l.world, dt);
        Builder_UpdatePlayer(l.builder, l.players[0].get(), dt);
        Builder_UpdatePlayer(l.builder, l.players[1].get(), dt);
        benchmark::DoNotOptimize(l.builder->capacity);
    }
}
BENCHMARK(BM_BuildModeFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainGizmoLoop(benchmark::State& state)
{
    BuiltLevel& l = Level();
    for (auto _ : state) {
        int32_t n = 0;
        // Visits both lists link by link, the least work any pass over all 2000 gizmos must do. On
        // the level as built the sum is 1000 * 2 + 1000 * 1 = 3000.
        for (GizmoManager& m : l.managers)
            for (GizmoBase* g = m.gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                n += g->builderPiece ? 2 : 1;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainGizmoLoop)->Unit(benchmark::kMicrosecond);

void BM_FindNearestPiece(benchmark::State& state)
{
    BuiltLevel& l = Level();
    // The search is made for the first player, who stands among the placed pieces.
    CharacterInstance* c = l.players[0].get();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Builder_FindNearestPiece(l.builder, c, 0.49f, 0, 1, 0xFFFFFFFFu, nullptr, nullptr, -1, -1));
}
BENCHMARK(BM_FindNearestPiece)->Unit(benchmark::kMicrosecond);

void BM_PickPieceOnScreen(benchmark::State& state)
{
    BuiltLevel& l = Level();
    // World x and z serve directly as a screen point because of the straight-down projection set
    // up in the constructor. The point is read once, before timing, from where the player stands
    // at that moment.
    const float point[2] = {l.players[0]->position[0], l.players[0]->position[2]};
    for (auto _ : state)
        benchmark::DoNotOptimize(Builder_PickPieceOnScreen(l.builder, &l.world, l.players[0].get(), point));
}
BENCHMARK(BM_PickPieceOnScreen)->Unit(benchmark::kMicrosecond);

} // namespace
