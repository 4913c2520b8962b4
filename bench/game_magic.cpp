// The magic manager's frame over 500 targets in eight groups, a third of
// them cast at each frame, over the level's own animation sets of one level
// object each, beside a plain loop reading and writing the same state words
// and set times; and
// the target search of 8 characters over 500 visible targets, beside a plain
// loop computing the same squared distances and facing tests.
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/spells/MagicCasting.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/GizmoMagicInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr int kTargets = 500;
constexpr int kCasters = 8;
constexpr float kFrame = 1.0f / 60.0f;

// The plain loop's course of a set: the share played, the signed speed, its flag word.
struct PlainSet {
    float pos = 0.0f;
    float speed = 0.0f;
    uint32_t word = 0;
    void Advance()
    {
        const float before = pos;
        pos = std::fmin(1.0f, std::fmax(0.0f, pos + speed * kFrame));
        word = pos != before ? 0x30000u : 0u;
    }
    int32_t State() const { return pos <= 0.0f ? 0 : pos >= 1.0f ? 2 : 4; }
};

class Yes : public GizmoMagicInterface {
public:
    int32_t CanUseMagic(CharacterInstance*) override { return 1; }
};

// Each target plays a level object of 30 frames in half a second.
struct Level {
    WorldInfo world;
    gizmo_test::LevelAnimSets anims{world};
    GizmoMagicManager manager;
    std::vector<PlainSet> sets = std::vector<PlainSet>(kTargets);
    std::vector<GizmoMagic*> targets;
    Level()
    {
        anims.frameRate = 60.0f;
        for (int i = 0; i < kTargets; ++i) {
            auto* t = static_cast<GizmoMagic*>(manager.NewGizmo(&world, nullptr, 0));
            t->position[0] = static_cast<float>(i % 25) * 2.0f - 25.0f;
            t->position[2] = static_cast<float>(i / 25) * 2.0f - 20.0f;
            const std::string name = "target" + std::to_string(i);
            anims.Add(name.c_str(), 30, t->position[0], 0.0f, t->position[2])->GotoAnimTime(1.0f);
            gizmo_test::AddMagicSetObject(t->animSet, name, 30.0f);
            t->groupIndex = static_cast<int8_t>(i < 64 ? i % 8 : -1);
            t->returnDelay = 0.5f;
            t->Rebound();
            manager.gizmos.Append(t);
            targets.push_back(t);
        }
        manager.LoadProgress(nullptr, nullptr);
    }
    ~Level()
    {
        while (GizmoBase* g = manager.gizmos.First()) { // the targets let go of their sets
            manager.gizmos.Unlink(g);
            delete g;
        }
    }
};

// The caster: a character without a boost.
CharacterInstance gUser{};
CharacterInstance* const kUser = &gUser;

void BM_MagicLateUpdate(benchmark::State& state)
{
    Level level;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = kFrame;
    int frame = 0;
    for (auto _ : state) {
        for (int i = frame % 3; i < kTargets; i += 3)
            level.targets[static_cast<size_t>(i)]->user = kUser;
        level.manager.LateUpdate(&level.world, kFrame);
        level.anims.Frame();
        ++frame;
    }
    Game_FrameTime = savedFrame;
}
BENCHMARK(BM_MagicLateUpdate);

// The same words: each target's state and timers, its set's course and speed.
void BM_MagicPlainLoop(benchmark::State& state)
{
    Level level;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTargets; ++i) {
            GizmoMagic* t = level.targets[static_cast<size_t>(i)];
            PlainSet& s = level.sets[static_cast<size_t>(i)];
            const bool cast = i % 3 == frame % 3;
            t->magicState = cast ? (t->magicState | kMagicHadCaster) : (t->magicState & ~kMagicHadCaster);
            t->playSpeed += (1.0f - t->playSpeed) * 5.0f * kFrame;
            if (cast)
                t->returnTimer = t->returnDelay;
            else if (s.State() == 2)
                t->returnTimer -= kFrame;
            s.speed = cast || t->returnTimer > 0.0f ? t->playSpeed : -t->playSpeed;
            t->viewMask = 0xFF;
        }
        for (PlainSet& s : level.sets)
            s.Advance();
        ++frame;
        benchmark::DoNotOptimize(level.targets.data());
    }
}
BENCHMARK(BM_MagicPlainLoop);

struct Search {
    Level level;
    std::vector<MagicCaster> casters = std::vector<MagicCaster>(kCasters);
    Yes yes;
    GizmoMagicInterface* savedAnswers = gGizmoMagicInterface;
    Search()
    {
        gGizmoMagicInterface = &yes;
        for (GizmoMagic* t : level.targets) {
            t->viewMask = 0xFF;
            t->targetRange = 6.0f;
            level.manager.visible.push_back(t);
        }
        for (int k = 0; k < kCasters; ++k) {
            casters[static_cast<size_t>(k)].centre[0] = static_cast<float>(k) * 5.0f - 20.0f;
            casters[static_cast<size_t>(k)].yaw = static_cast<uint16_t>(k * 8192);
        }
    }
    ~Search() { gGizmoMagicInterface = savedAnswers; }
};

void BM_FindMagicTarget(benchmark::State& state)
{
    Search s;
    int64_t found = 0;
    for (auto _ : state) {
        for (MagicCaster& c : s.casters) {
            Character_FindMagicTargetIn(&s.level.manager, &c);
            found += c.magicTarget ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FindMagicTarget);

void BM_FindMagicTargetPlainLoop(benchmark::State& state)
{
    Search s;
    for (auto _ : state) {
        for (MagicCaster& c : s.casters) {
            const float a = static_cast<float>(c.yaw) * (3.14159265f / 32768.0f);
            const float sy = std::sin(a), cy = std::cos(a);
            GizmoMagic* best = nullptr;
            float bestD = 0.0f;
            for (GizmoMagic* t : s.level.manager.visible) {
                const float dx = t->centre[0] - c.centre[0], dy = t->centre[1] - c.centre[1],
                            dz = t->centre[2] - c.centre[2];
                const float d = dx * dx + dy * dy + dz * dz;
                if (d > t->targetRange * t->targetRange || sy * dx + cy * dz < 0.0f)
                    continue;
                if (!best || d < bestD) {
                    best = t;
                    bestD = d;
                }
            }
            c.magicTarget = best;
        }
        benchmark::DoNotOptimize(s.casters.data());
    }
}
BENCHMARK(BM_FindMagicTargetPlainLoop);
} // namespace
