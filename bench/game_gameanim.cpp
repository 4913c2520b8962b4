// GameAnimSys_Update over 256 playing sets of 8 looping objects each, the
// objects' times moved on a frame first as the scene does, beside a plain
// loop advancing, wrapping and clamping the same 2,048 times.
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Times the update of many looping animation sets against the bare arithmetic on flat arrays.
// Scene() builds one static world on first use: it creates the sets, gives each its objects and
// specials, starts them, and collects the animation pointers. The timed loop moves the times
// itself and then lets GameAnimSys_Update handle the looping. The plain loop derives the same
// starts, ends, times and speeds from the index alone.
constexpr int kSets = 256;
constexpr int kObjects = 8;

struct AnimScene {
    SpecialSystem specials;
    std::unique_ptr<GameAnimSys> sys;
    WorldInfo level;
    std::vector<SceneObjectAnim*> anims;
};

AnimScene& Scene()
{
    static AnimScene scene;
    if (scene.sys)
        return scene;
    // The class number is set before the special system starts and matches the 3 given to the
    // scene objects and specials below.
    gSpecialSceneClass = 3;
    SpecialSystem_Init(&scene.specials);
    scene.sys = std::make_unique<GameAnimSys>(&scene.specials);
    scene.level.animSys = scene.sys.get();
    char name[32];
    for (int s = 0; s < kSets; ++s) {
        GameAnimSet* set = GameAnimSet_Create(&scene.level, 0);
        for (int o = 0; o < kObjects; ++o) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            std::snprintf(name, sizeof name, "obj%d_%d", s, o);
            object->SetName(name);
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = 120;
            KuboSpecial* special = SpecialSystem_CreateSpecial(&scene.specials, object, 3);
            GameAnimObj_Create(set, special, 1.0f + float(o), 100.0f + float(o), 1, 1);
            // Start times are staggered by set but stay inside the range: object 2 of set 95
            // begins at 1 + 2 + 5 = 8, within 3 to 102.
            special->SetAnimTime(1.0f + float(o) + float(s % 90));
            scene.anims.push_back(object->anim);
        }
        GameAnimSet_Play(set, 1.0f + 0.01f * float(s % 7), 0, 1);
    }
    return scene;
}

void BM_GameAnimSysUpdate(benchmark::State& state)
{
    AnimScene& scene = Scene();
    for (auto _ : state) {
        for (SceneObjectAnim* a : scene.anims)
            a->time += a->speed;
        GameAnimSys_Update(scene.sys.get());
    }
    benchmark::DoNotOptimize(scene.sys->updating.count);
}
BENCHMARK(BM_GameAnimSysUpdate);

void BM_PlainTimeLoop(benchmark::State& state)
{
    std::vector<float> time(kSets * kObjects), speed(time.size()), start(time.size()), end(time.size());
    // Index i stands for set i / 8 and object i % 8. Entry 762 is object 2 of set 95, with start
    // 3, end 102, time 8 and speed 1.04.
    for (size_t i = 0; i < time.size(); ++i) {
        start[i] = 1.0f + float(i % kObjects);
        end[i] = start[i] + 99.0f;
        time[i] = start[i] + float((i / kObjects) % 90);
        speed[i] = 1.0f + 0.01f * float((i / kObjects) % 7);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < time.size(); ++i) {
            float t = time[i] + speed[i];
            // Wrapping keeps the overshoot: 101.5 + 1.04 = 102.54 becomes 102.54 - 102 + 3 = 3.54.
            if (t >= end[i])
                t = t - end[i] + start[i];
            time[i] = t < start[i] ? start[i] : t;
        }
        benchmark::DoNotOptimize(time.data());
    }
}
BENCHMARK(BM_PlainTimeLoop);
} // namespace
