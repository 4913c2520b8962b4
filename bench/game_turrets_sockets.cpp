// The turrets' target search plus their post-update, 128 turrets against 64
// characters, beside a plain loop computing the same squared distances and
// atan2f angles; and the sockets' wiring pass over 2,000 sockets in chains,
// beside a plain loop over the same delay counters.
#include "bench/BenchGizmoLevel.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/basics/GameMaths.h"
#include "game/builder/BuilderPlacement.h"
#include "game/levels/LevelTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kTurrets = 128;
constexpr int kCharacters = 64;
constexpr int kSockets = 2000;

// Turrets and sockets; the turrets without objects, sounds or bolts: the
// search and the aim alone.
class Level : public benchgizmo::GizmoLevel {
public:
    Level()
    {
        static const GizmoTypeTableRow table[] = {{GizTurret_Register, nullptr}, {GizmoSocket_Register, nullptr}, {nullptr, nullptr}};
        Register(table, 1 << 20);
        Create();
    }
    ~Level() { Destroy(); }
};

std::vector<std::unique_ptr<CharacterInstance>> MakeCharacters()
{
    std::vector<std::unique_ptr<CharacterInstance>> out;
    for (int i = 0; i < kCharacters; ++i) {
        out.push_back(std::make_unique<CharacterInstance>());
        out.back()->position[0] = static_cast<float>((i * 37) % 41) - 20.0f;
        out.back()->position[2] = static_cast<float>((i * 53) % 43) - 21.0f;
        out.back()->playerIndex = -1;
    }
    return out;
}

void BM_TurretSearchAndUpdate(benchmark::State& state)
{
    Level level;
    GizmoManager* m = level.Manager(0);
    for (int i = 0; i < kTurrets; ++i) {
        const float at[3] = {static_cast<float>(i % 16) * 3.0f - 24.0f, 0.0f, static_cast<float>(i / 16) * 3.0f - 12.0f};
        auto* t = static_cast<GizmoTurret*>(GizmoManager::CreateGizmo(m, &level.world, at, 0, 0));
        t->range = 15.0f;
        t->Reset(&level.world);
    }
    auto owned = MakeCharacters();
    std::vector<CharacterInstance*> list;
    for (auto& c : owned)
        list.push_back(c.get());
    Game_FrameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        GizmoTurret_FindTarget(&level.world, kCharacters, list.data(), 0, nullptr);
        m->PostUpdate(&level.world, Game_FrameTime);
    }
    state.SetItemsProcessed(state.iterations() * kTurrets);
}
BENCHMARK(BM_TurretSearchAndUpdate)->Unit(benchmark::kMicrosecond);

// The same work by hand: one turret's search over the characters, then every turret's aim angle.
void BM_TurretPlainLoop(benchmark::State& state)
{
    struct Plain {
        float at[3];
        const CharacterInstance* target;
        float yaw;
    };
    std::vector<Plain> turrets(kTurrets);
    for (int i = 0; i < kTurrets; ++i)
        turrets[i] = {{static_cast<float>(i % 16) * 3.0f - 24.0f, 0.0f, static_cast<float>(i / 16) * 3.0f - 12.0f},
                      nullptr, 0.0f};
    auto owned = MakeCharacters();
    int served = -1;
    for (auto _ : state) {
        served = (served + 1) % kTurrets;
        Plain& s = turrets[served];
        float best = 1e9f;
        s.target = nullptr;
        for (auto& c : owned) {
            const float dx = c->position[0] - s.at[0], dy = c->position[1] - s.at[1], dz = c->position[2] - s.at[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < 225.0f && d2 < best) {
                best = d2;
                s.target = c.get();
            }
        }
        for (Plain& t : turrets)
            if (t.target)
                t.yaw = atan2f(-(t.target->position[0] - t.at[0]), -(t.target->position[2] - t.at[2]));
        benchmark::DoNotOptimize(turrets.data());
    }
    state.SetItemsProcessed(state.iterations() * kTurrets);
}
BENCHMARK(BM_TurretPlainLoop)->Unit(benchmark::kMicrosecond);

// Sockets in chains of four in a builder level: an out-socket and three
// in-sockets share a stud column.
void BM_SocketUpdateWiring(benchmark::State& state)
{
    LevelRecord record;
    record.flags2 = kLevel2BuiltByBuilder;
    Level level;
    level.world.level = &record;
    GizmoManager* m = level.Manager(1);
    for (int i = 0; i < kSockets; ++i) {
        auto* s = static_cast<GizmoSocket*>(GizmoManager::CreateGizmo(m, &level.world, nullptr, 0, 0));
        s->direction = (i % 4) ? 1 : 0;
        s->delay = 0.5f;
        s->linked = s; // a piece of its own
        // The socket owns its placement record, as the builder's own sockets do.
        auto* placed = static_cast<BuilderPlacement*>(std::calloc(1, sizeof(BuilderPlacement)));
        placed->studX = static_cast<int16_t>(i / 4);
        placed->studZ = 1;
        s->builderRecord = placed;
    }
    for (auto _ : state)
        GizmoSocket_UpdateWiring(&level.world);
    state.SetItemsProcessed(state.iterations() * kSockets);
    level.world.level = nullptr;
}
BENCHMARK(BM_SocketUpdateWiring)->Unit(benchmark::kMillisecond);

void BM_SocketPlainDelays(benchmark::State& state)
{
    struct Plain {
        float delay, charge;
        bool in, powered;
    };
    std::vector<Plain> sockets(kSockets);
    for (int i = 0; i < kSockets; ++i)
        sockets[i] = {0.5f, 0.0f, (i % 4) != 0, false};
    for (auto _ : state) {
        for (size_t i = 0; i < sockets.size(); i += 4) {
            bool all = true;
            for (size_t k = i + 1; k < i + 4 && k < sockets.size(); ++k) {
                Plain& in = sockets[k];
                in.charge = in.charge + 1.0f / 60.0f > in.delay ? in.delay : in.charge + 1.0f / 60.0f;
                all = all && in.charge >= in.delay;
            }
            Plain& out = sockets[i];
            out.charge = all ? (out.charge + 1.0f / 60.0f > out.delay ? out.delay : out.charge + 1.0f / 60.0f) : 0.0f;
            out.powered = out.charge >= out.delay;
        }
        benchmark::DoNotOptimize(sockets.data());
    }
    state.SetItemsProcessed(state.iterations() * kSockets);
}
BENCHMARK(BM_SocketPlainDelays)->Unit(benchmark::kMicrosecond);

} // namespace
