// The push-block manager's update over 200 blocks, 8 of them pushed each
// frame, with ground probes through a recording stand-in of the physics,
// beside a plain loop over the same positions doing the same axis choice
// and corner probes; and the spell-it piece motion over 40 building piles of
// 30 pieces, beside a plain loop interpolating the same matrices.
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {
constexpr int kBlocks = 200;
constexpr int kPushers = 8;
constexpr int kPiles = 40;
constexpr int kPieces = 30;
constexpr float kFrame = 1.0f / 60.0f;

// A block's special: a shown scene object of its own over a unit cube of an engine special, with the
// translation the physics would give it.
struct OwnObject {
    OwnObject()
    {
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.instance = -1;
        for (int r = 0; r < 4; ++r)
            engine.matrix.m[r][r] = 1.0f;
        for (int k = 0; k < 3; ++k) {
            engine.extentA[k] = -0.5f;
            engine.extentB[k] = 0.5f;
        }
        display.specialCount = 1;
        display.specials = &engine;
        scene.displayRecord = &display;
        own = std::make_unique<SceneObject>(nullptr, RyHSpecial{&scene, &engine}, 3);
    }
    RySpecial engine{};
    RySceneDisplay display{};
    RyGScene scene;
    std::unique_ptr<SceneObject> own;
};
struct FakeSpecial : private OwnObject, KuboSpecial {
    FakeSpecial() : KuboSpecial(own.get()) { SetVisible(1); }
    ~FakeSpecial()
    {
        object = nullptr;
        own->special = nullptr;
    }
    FakeSpecial(const FakeSpecial&) = delete;
    FakeSpecial& operator=(const FakeSpecial&) = delete;
    float* const translation = own->matrix + 12; // its scene object's own
};
int64_t gProbes = 0;

// The level table's "push" collision material, looked up once.
uint8_t PushLayer()
{
    static const uint8_t layer = [] {
        for (int32_t i = 0; i < kLayerCount; ++i)
            if (std::strcmp(gLayers[i].name, "push") == 0)
                return static_cast<uint8_t>(i);
        return uint8_t{0xFF};
    }();
    return layer;
}

bool Probe(const float*, float, float* height, int32_t* surface, uint8_t* material)
{
    ++gProbes;
    *height = 0.0f;
    *surface = 0;
    *material = PushLayer();
    return true;
}

struct Blocks {
    GizmoPushblockManager manager;
    std::deque<FakeSpecial> specials = std::deque<FakeSpecial>(kBlocks);
    CharacterInstance pushers[kPushers];
    std::vector<GizmoPushblock*> blocks;
    GizmoPushblockHooks saved = gGizmoPushblock;
    Blocks()
    {
        gGizmoPushblock = GizmoPushblockHooks{};
        gGizmoPushblock.groundProbe = Probe;
        for (int i = 0; i < kBlocks; ++i) {
            float* t = specials[static_cast<size_t>(i)].translation;
            t[0] = static_cast<float>(i % 20) * 3.0f;
            t[1] = 0.5f;
            t[2] = static_cast<float>(i / 20) * 3.0f;
            auto* b = static_cast<GizmoPushblock*>(manager.NewGizmo(nullptr, nullptr, 0));
            b->special = &specials[static_cast<size_t>(i)];
            b->Reset(nullptr);
            manager.gizmos.Append(b);
            blocks.push_back(b);
        }
        for (int k = 0; k < kPushers; ++k) {
            pushers[k].velocity[0] = k % 2 ? 1.0f : 0.0f;
            pushers[k].velocity[2] = k % 2 ? 0.0f : -1.0f;
        }
    }
    ~Blocks()
    {
        while (GizmoBase* g = manager.gizmos.First()) {
            manager.gizmos.Unlink(g);
            delete g;
        }
        gGizmoPushblock = saved;
    }
    void Push(int frame)
    {
        for (int k = 0; k < kPushers; ++k) {
            GizmoPushblock* b = blocks[static_cast<size_t>((frame * 7 + k * 25) % kBlocks)];
            b->state |= kPushPushed;
            b->pushingCharacter = &pushers[k];
        }
    }
};

void BM_PushblockManagerUpdate(benchmark::State& state)
{
    Blocks level;
    WorldInfo world;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = kFrame;
    int frame = 0;
    gProbes = 0;
    for (auto _ : state) {
        level.Push(frame++);
        level.manager.Update(&world, kFrame);
    }
    Game_FrameTime = savedFrame;
    state.counters["probes/frame"] = static_cast<double>(gProbes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PushblockManagerUpdate);

// The same positions: the axis choice of each pushed block and its four corner probes.
void BM_PushblockPlainLoop(benchmark::State& state)
{
    Blocks level;
    int frame = 0;
    for (auto _ : state) {
        float moved = 0.0f;
        for (int k = 0; k < kPushers; ++k) {
            GizmoPushblock* b = level.blocks[static_cast<size_t>((frame * 7 + k * 25) % kBlocks)];
            const float* v = level.pushers[k].velocity;
            const float* p = b->placement;
            moved += GizmoPushblock_PushAlongX(v[0], v[2]) ? v[0] * kFrame : v[2] * kFrame;
            for (int c = 0; c < 4; ++c) {
                const float corner[3] = {p[0] + (c == 1 || c == 2 ? 0.494f : -0.494f), p[1] - 0.474f,
                                         p[2] + (c >= 2 ? 0.494f : -0.494f)};
                float h;
                int32_t s;
                uint8_t m;
                Probe(corner, 0.05f, &h, &s, &m);
                moved += h;
            }
        }
        ++frame;
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_PushblockPlainLoop);

struct FakeSet {
    int32_t objects = kPieces;
};
struct FakePiece {
    int32_t index;
};

struct Piles {
    std::vector<std::unique_ptr<GizmoSpellIt>> piles;
    std::vector<FakeSet> sets = std::vector<FakeSet>(kPiles);
    std::vector<FakePiece> pieces = std::vector<FakePiece>(kPieces);
    GizmoSpellItHooks saved = gGizmoSpellIt;
    Piles()
    {
        gGizmoSpellIt = GizmoSpellItHooks{};
        gGizmoSpellIt.objectCount = [](GameAnimSet* s) { return reinterpret_cast<FakeSet*>(s)->objects; };
        gGizmoSpellIt.object = [](GameAnimSet*, int32_t i, SpellItAnimObject* out) {
            out->special = reinterpret_cast<KuboSpecial*>(static_cast<intptr_t>(i + 1) * 16);
            out->startFrame = 0.0f;
            out->endFrame = 10.0f;
            return true;
        };
        gGizmoSpellIt.hasAnimation = [](KuboSpecial*) { return true; };
        gGizmoSpellIt.matrixAtTime = [](KuboSpecial* s, float t, float* m) {
            const float i = static_cast<float>(reinterpret_cast<intptr_t>(s) / 16);
            std::memset(m, 0, 16 * sizeof(float));
            const float a = t * 0.05f + i * 0.2f;
            m[0] = std::cos(a);
            m[2] = -std::sin(a);
            m[5] = 1.0f;
            m[8] = std::sin(a);
            m[10] = std::cos(a);
            m[12] = t == 0.0f ? 0.1f * i : i * 0.3f;
            m[13] = t == 0.0f ? 0.0f : 1.0f + 0.1f * i;
            m[15] = 1.0f;
        };
        for (int g = 0; g < kPiles; ++g) {
            auto s = std::make_unique<GizmoSpellIt>();
            s->animSet = reinterpret_cast<GameAnimSet*>(&sets[static_cast<size_t>(g)]);
            s->BuildPieces();
            s->Reset(nullptr);
            s->state = kSpellItBuilding;
            s->timer = static_cast<float>(g) * 0.1f;
            piles.push_back(std::move(s));
        }
    }
    ~Piles()
    {
        for (auto& s : piles)
            s->animSet = nullptr;
        piles.clear();
        gGizmoSpellIt = saved;
    }
};

void BM_SpellItPieceMotion(benchmark::State& state)
{
    Piles level;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = kFrame;
    for (auto _ : state) {
        for (auto& s : level.piles) {
            // Keep every pile building: wrap before the last piece is placed.
            s->timer += kFrame;
            if (s->timer > s->buildTime * 0.95f) {
                s->timer = 0.0f;
                s->placedCount = 0;
            }
            s->UpdatePieces(kFrame);
        }
    }
    Game_FrameTime = savedFrame;
}
BENCHMARK(BM_SpellItPieceMotion);

void BM_SpellItPlainInterpolation(benchmark::State& state)
{
    Piles level;
    float u = 0.0f;
    for (auto _ : state) {
        u = u > 1.0f ? 0.0f : u + 0.01f;
        for (auto& s : level.piles)
            for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p))
                SpellIt_InterpolateMatrix(p->currentMatrix, p->startMatrix, p->endMatrix, u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpellItPlainInterpolation);
} // namespace
