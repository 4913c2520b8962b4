// The level's per-frame sound triggers and its nearest-path query, each
// beside a plain loop over the same data: the triggers over 500 bound
// animated objects of four entries each, the path query over 200 paths of
// 50 points.
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelPaths.h"
#include "game/sound/SpecialSfx.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times two pieces of level work against hand-written loops of the same size. The trigger pair
// steps an animation time through 0 to 99 and looks for entry frames being crossed; the path pair
// moves a query point over a grid of curves and looks for the closest one. The fixtures fill flat
// vectors and wire raw pointers between them into a local WorldInfo, so those vectors must keep
// their size while a fixture lives. Both sides of a pair report the same item count, bindings or
// paths.
constexpr int kBindings = 500;
constexpr int kEntries = 4;

struct TriggerFixture {
    RyGScene scene;
    std::vector<RySpecial> specials = std::vector<RySpecial>(kBindings);
    std::vector<SpecialSfxGroup> groups = std::vector<SpecialSfxGroup>(kBindings);
    std::vector<SpecialSfxEntry> entries = std::vector<SpecialSfxEntry>(kBindings * kEntries);
    std::vector<SpecialSfxBinding> bindings = std::vector<SpecialSfxBinding>(kBindings);
    std::vector<float> lastTimes = std::vector<float>(kBindings * kEntries, 0.0f);
    std::vector<uint32_t> voices = std::vector<uint32_t>(kBindings * kEntries, 0);
    std::vector<SceneObject*> objects; // each owned by its special, which destroys it
    std::vector<std::unique_ptr<KuboSpecial>> kubos;
    WorldInfo world;
    // Read by the member initializer before the constructor body clears the global, so the
    // destructor can put the earlier sound system back.
    SoundInterface* savedSound = gSoundSystem;

    TriggerFixture()
    {
        // No sound system: the plays return at once and the triggers alone are measured.
        gSoundSystem = nullptr;
        for (int b = 0; b < kBindings; ++b) {
            auto object = std::make_unique<SceneObject>(nullptr, RyHSpecial{}, 3);
            object->drawn.special = RyHSpecial{&scene, &specials[size_t(b)]};
            object->SetVisible(1);
            object->anim = new SceneObjectAnim;
            object->anim->frameCount = 100;
            object->anim->speed = 1.0f;
            object->anim->flags |= kAnimPlaying;
            SpecialSfxGroup& g = groups[size_t(b)];
            g.special = object->drawn.special;
            g.entryCount = kEntries;
            for (int e = 0; e < kEntries; ++e) {
                SpecialSfxEntry& entry = entries[size_t(b * kEntries + e)];
                entry.flags = uint8_t(kSfxEntryForwards | (e == 3 ? kSfxEntrySustained : 0));
                // The four entries start at frames 10, 30, 50 and 70, with windows ending at 20,
                // 40, 60 and 80; only the last one is sustained.
                entry.frame = float(10 + 20 * e);
                entry.windowEnd = entry.frame + 10.0f;
                entry.sample = uint16_t(e);
                // Entries form one list per binding, ended by null at the fourth, so a walk cannot
                // run on into the next binding's entries.
                entry.next = e + 1 < kEntries ? &entries[size_t(b * kEntries + e + 1)] : nullptr;
            }
            g.firstEntry = &entries[size_t(b * kEntries)];
            kubos.push_back(std::make_unique<KuboSpecial>(object.get()));
            SpecialSfxBinding& binding = bindings[size_t(b)];
            binding.next = b + 1 < kBindings ? &bindings[size_t(b + 1)] : nullptr;
            binding.previous = b ? &bindings[size_t(b - 1)] : nullptr;
            // Times and voices are flat arrays with four slots per binding: binding 2 owns slots 8
            // to 11, in the order of its entries.
            binding.lastTimes = &lastTimes[size_t(b * kEntries)];
            binding.voices = &voices[size_t(b * kEntries)];
            binding.group = &g;
            binding.object = kubos.back().get();
            // Ownership has passed to the KuboSpecial made above, so the unique_ptr must let go
            // here or the object would be destroyed twice. The raw pointer is kept just for
            // SetTime.
            objects.push_back(object.release());
        }
        world.sfxFirst = &bindings.front();
        world.sfxLast = &bindings.back();
        world.sfxBindingCount = kBindings;
    }
    ~TriggerFixture()
    {
        world.sfxFirst = world.sfxLast = nullptr;
        world.sfxBindingCount = 0;
        kubos.clear(); // each special with its object and the object's animation
        objects.clear();
        gSoundSystem = savedSound;
    }
    void SetTime(float t)
    {
        for (auto& o : objects)
            o->anim->time = t;
    }
};

// One frame of every binding, the animation time moving through the frames.
void BM_SpecialSfxUpdate(benchmark::State& state)
{
    TriggerFixture f;
    float t = 0.0f;
    for (auto _ : state) {
        // The time takes the values 1 to 99, then 0, and repeats: 100 steps, matching the
        // animation's frame count.
        t = t >= 99.0f ? 0.0f : t + 1.0f;
        // Setting the times is inside the timed loop, so its pass over 500 objects is part of the
        // measured cost.
        f.SetTime(t);
        SpecialSfx_Update(&f.world);
    }
    benchmark::DoNotOptimize(f.voices.data());
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_SpecialSfxUpdate);

// The same crossing tests over plain floats, without objects or hooks.
void BM_TriggerFloatLoop(benchmark::State& state)
{
    std::vector<float> frames(kBindings * kEntries), last(kBindings * kEntries, 0.0f);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(10 + 20 * (i % kEntries));
    float t = 0.0f;
    int64_t fired = 0;
    for (auto _ : state) {
        t = t >= 99.0f ? 0.0f : t + 1.0f;
        for (size_t i = 0; i < frames.size(); ++i) {
            // An entry fires when its frame plus one lies after the last time and not after the
            // current one. For frame 10 the bound is 11: the step from 10 to 11 fires, the step
            // from 11 to 12 does not. On the wrap to 0 nothing fires, but the last time drops to
            // 0, so the entry can fire again in the next cycle.
            const float f = frames[i] + 1.0f;
            fired += last[i] < f && f <= t;
            last[i] = t;
        }
        benchmark::DoNotOptimize(fired);
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_TriggerFloatLoop);

constexpr int kPaths = 200;
constexpr int kPoints = 50;

struct PathFixture {
    RyGScene scene;
    std::vector<RyPoint3> points = std::vector<RyPoint3>(kPaths * kPoints);
    std::vector<RySceneSpline> splines = std::vector<RySceneSpline>(kPaths);
    std::vector<PathRecord> records = std::vector<PathRecord>(kPaths);
    WorldInfo world;

    PathFixture()
    {
        for (int p = 0; p < kPaths; ++p) {
            for (int i = 0; i < kPoints; ++i) {
                // Each path is a rising coil of radius 4. Its 49 steps of 0.13 radians make 6.37,
                // slightly more than a full turn, and the path number shifts the starting angle.
                // Centres lie on a grid of 20 columns and 10 rows, 10 apart: path 45 is centred on
                // x 50, z 20.
                const float a = float(i) * 0.13f + float(p);
                points[size_t(p * kPoints + i)] = {float(p % 20) * 10.0f + std::cos(a) * 4.0f, float(i) * 0.1f,
                                                   float(p / 20) * 10.0f + std::sin(a) * 4.0f};
            }
            RySceneSpline& s = splines[size_t(p)];
            s.points.data = &points[size_t(p * kPoints)];
            s.points.count = s.points.capacity = kPoints;
            s.pointCount = kPoints;
            records[size_t(p)] = PathRecord{&s, nullptr, nullptr, 1, 0};
        }
        world.levelScene = &scene;
        world.paths = records.data();
        world.pathCount = kPaths;
    }
    ~PathFixture()
    {
        // The points belong to the fixture's vector, so the splines drop their borrowed pointers
        // before they are destroyed.
        for (RySceneSpline& s : splines)
            s.points.data = nullptr, s.points.count = s.points.capacity = 0;
        world.paths = nullptr;
        world.pathCount = 0;
        world.levelScene = nullptr;
    }
};

// The query point walks over the paths' area, frame by frame.
void Wander(float* point)
{
    // x returns to 0 after passing 190 and z after passing 90, which takes 53 and 71 steps. The
    // two cycles drift against each other, so the point covers the area instead of retracing one
    // line. The height stays at its starting value.
    point[0] = point[0] > 190.0f ? 0.0f : point[0] + 3.7f;
    point[2] = point[2] > 90.0f ? 0.0f : point[2] + 1.3f;
}

void BM_PathFindNearest(benchmark::State& state)
{
    PathFixture f;
    float point[3] = {0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        Wander(point);
        float d = 0.0f, at[3];
        benchmark::DoNotOptimize(Path_FindNearest(&f.world, point, &d, at, 1, nullptr));
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_PathFindNearest);

// The nearest-segment search over the same points as one flat loop.
void BM_NearestSegmentLoop(benchmark::State& state)
{
    PathFixture f;
    float point[3] = {0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        Wander(point);
        float best = 1.0e9f;
        for (int p = 0; p < kPaths; ++p)
            for (int i = 1; i < kPoints; ++i) {
                const RyPoint3& a = f.points[size_t(p * kPoints + i - 1)];
                const RyPoint3& b = f.points[size_t(p * kPoints + i)];
                const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const float l = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // Projects the point onto the segment as a fraction of its length; a segment of
                // zero length uses its start point. With a at the origin, b at x 2 and the point
                // at (3, 1, 0), t is 6 / 4 = 1.5, clamped to 1, and the squared distance is 2.
                float t = l > 0.0f ? ((point[0] - a.x) * d[0] + (point[1] - a.y) * d[1] + (point[2] - a.z) * d[2]) / l
                                   : 0.0f;
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                const float e[3] = {point[0] - a.x - d[0] * t, point[1] - a.y - d[1] * t, point[2] - a.z - d[2] * t};
                const float q = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
                // Comparing squared distances gives the same nearest segment without a square
                // root.
                best = q < best ? q : best;
            }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_NearestSegmentLoop);

} // namespace
