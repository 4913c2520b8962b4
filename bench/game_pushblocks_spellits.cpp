// The push-block manager's update over 200 blocks, 8 of them pushed each
// frame, probing the ground of a real collision room (a floor with a push
// layer over it), beside a plain loop over the same positions doing the same
// axis choice and corner probes; and the spell-it piece motion over 40
// building piles of 30 pieces, beside a plain loop interpolating the same
// matrices.
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/PushRoomTestSupport_test.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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

struct Blocks {
    gizmo_test::PushRoom room; // a plain floor at height 0, push ground throughout
    GizmoPushblockManager manager;
    std::deque<FakeSpecial> specials = std::deque<FakeSpecial>(kBlocks);
    CharacterInstance pushers[kPushers];
    std::vector<GizmoPushblock*> blocks;
    Blocks()
    {
        room.Ground(-50, -50, 110, 80, 0.0f);
        room.Layer(-50, -50, 110, 80, 0.0f, PushLayer());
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
    for (auto _ : state) {
        level.Push(frame++);
        level.manager.Update(&world, kFrame);
    }
    Game_FrameTime = savedFrame;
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
                GizmoPushblock_ProbeGround(corner, 0.05f, &h, &s, &m);
                moved += h;
            }
        }
        ++frame;
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_PushblockPlainLoop);

// The piles' pieces are objects of real level sets, animated level specials of ten frames each. The
// engine's animations carry no key tracks, so the turned and moved poses are set by hand.
void PiecePose(int32_t i, float t, float* m)
{
    const float fi = static_cast<float>(i);
    std::memset(m, 0, 16 * sizeof(float));
    const float a = t * 0.05f + fi * 0.2f;
    m[0] = std::cos(a);
    m[2] = -std::sin(a);
    m[5] = 1.0f;
    m[8] = std::sin(a);
    m[10] = std::cos(a);
    m[12] = t == 0.0f ? 0.1f * fi : fi * 0.3f;
    m[13] = t == 0.0f ? 0.0f : 1.0f + 0.1f * fi;
    m[15] = 1.0f;
}

struct Piles {
    static constexpr int32_t kSceneClass = 3;
    std::unique_ptr<WorldInfo> world = std::make_unique<WorldInfo>();
    SpecialSystem specials{};
    GameAnimSys animSys;
    std::vector<std::unique_ptr<GizmoSpellIt>> piles;
    const SpecialHooks keptHooks = gSpecialHooks;
    const int32_t keptClass = gSpecialSceneClass;
    Piles()
    {
        gSpecialSceneClass = kSceneClass;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        world->specialSystem = &specials;
        world->animSys = &animSys;
        for (int g = 0; g < kPiles; ++g) {
            auto s = std::make_unique<GizmoSpellIt>();
            s->animSet = GameAnimSet_Create(world.get(), 0);
            for (int i = 0; i < kPieces; ++i) {
                GizmoObjectRef ref;
                std::snprintf(ref.name, sizeof ref.name, "pile%d_%d", g, i);
                ref.a = 0.0f;
                ref.b = 10.0f;
                auto* object = new SceneObject(nullptr, RyHSpecial{}, kSceneClass);
                object->SetName(ref.name);
                object->anim = new SceneObjectAnim;
                object->anim->owner = object;
                object->anim->frameCount = 10;
                SpecialSystem_CreateSpecial(&specials, object, kSceneClass);
                GizmoSpellIt_AddSetObject(s->animSet, ref);
            }
            s->BuildPieces();
            int32_t i = 0;
            for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p), ++i) {
                PiecePose(i, 0.0f, p->keyStartMatrix);
                PiecePose(i, 10.0f, p->keyEndMatrix);
                std::memcpy(p->currentMatrix, p->keyStartMatrix, sizeof p->currentMatrix);
                std::memcpy(p->previousMatrix, p->keyStartMatrix, sizeof p->previousMatrix);
            }
            s->Reset(nullptr);
            s->state = kSpellItBuilding;
            s->timer = static_cast<float>(g) * 0.1f;
            piles.push_back(std::move(s));
        }
    }
    ~Piles()
    {
        piles.clear(); // each pile destroys its set
        world->animSys = nullptr;
        world->specialSystem = nullptr;
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = keptHooks;
        gSpecialSceneClass = keptClass;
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
