// The obstacle manager's update and late update over 1,000 presence-kind
// obstacles with 64 characters and a full 16-entry presence table, beside a
// plain loop doing the same squared-distance and box tests over the same
// points; and the obstacle reader over a 5,000-obstacle version-35 section in
// memory, beside memcpy of the same bytes.
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryangle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// Builds one obstacle scene on first use and hands it to both the manager benchmark and the plain
// loop, so the two test the same points. The manager run points the game's global hooks and
// character list at its own values and puts the old ones back at the end. For the reader, records
// are serialised field by field into one cached string, which LoadData parses through the buffered
// data file and the memcpy run copies whole. The writer's field order and widths have to agree
// with what LoadData reads.
constexpr int kObstacles = 1000;
constexpr int kCharacters = 64;
constexpr int kLoadObstacles = 5000;

struct Scene {
    std::unique_ptr<GizmoObstacleManager> manager;
    float characterPoints[kCharacters][3];
    float presencePoints[kObstacleMaxPresences][3];
    // The game's character list: the first eight players driven by their pads.
    std::unique_ptr<CharacterInstance[]> characters = std::make_unique<CharacterInstance[]>(kCharacters);
};

Scene* gScene = nullptr;

// The result lies in [0, size). 7919 is prime and shares no factor with the counts used here, so
// indexes 0 to n - 1 land on n different points in a scattered order: with n 1000 and size 200,
// index 1 gives 183.8 and index 2 gives 167.6.
float Spread(int i, int n, float size) { return size * static_cast<float>((i * 7919) % n) / static_cast<float>(n); }

Scene& BuildScene()
{
    static Scene scene;
    // The manager pointer marks the scene as built, so later callers get the same obstacles in the
    // state the earlier runs left them.
    if (scene.manager)
        return scene;
    scene.manager = std::make_unique<GizmoObstacleManager>();
    for (int i = 0; i < kObstacles; ++i) {
        const float at[3] = {Spread(i, kObstacles, 200.0f), 0.0f, Spread(i * 3 + 1, kObstacles, 200.0f)};
        auto* o = static_cast<GizmoObstacle*>(GizmoManager::CreateGizmo(scene.manager.get(), nullptr, at, 0, 0));
        o->kind = i % 2 ? 5 : 1;
        o->mode = 1;
        // The box reaches 1 from its point on each axis, so its far corner is about 1.73 away and
        // the sphere of radius 2 doesn't cut it off.
        o->triggerRadius = 2.0f;
        std::memcpy(o->triggerPoint, at, sizeof at);
        o->boxHalfSize[0] = o->boxHalfSize[1] = o->boxHalfSize[2] = 1.0f;
        // The cast wraps at 65536: obstacle 675 gets 65475 and obstacle 676 gets 36.
        o->boxAngle = static_cast<uint16_t>(i * 97);
        // A set of its own with no objects: it stands at its start, and playing only turns its state.
        o->animSetPtr = new GameAnimSet;
    }
    for (int i = 0; i < kCharacters; ++i) {
        scene.characterPoints[i][0] = Spread(i, kCharacters, 200.0f);
        scene.characterPoints[i][1] = 0.5f;
        scene.characterPoints[i][2] = Spread(i * 5 + 2, kCharacters, 200.0f);
        CharacterInstance& c = scene.characters[i];
        std::memcpy(c.centre, scene.characterPoints[i], sizeof c.centre);
        c.stateFlags = kCharStateMask | (i < 8 ? kCharPlayerControlled : 0u);
        c.playerIndex = i < 8 ? static_cast<int8_t>(i) : int8_t(-1);
    }
    for (int i = 0; i < kObstacleMaxPresences; ++i) {
        scene.presencePoints[i][0] = Spread(i, kObstacleMaxPresences, 200.0f);
        scene.presencePoints[i][1] = 0.25f;
        scene.presencePoints[i][2] = Spread(i * 3, kObstacleMaxPresences, 200.0f);
    }
    gScene = &scene;
    return scene;
}

void BM_ObstacleUpdate(benchmark::State& state)
{
    Scene& scene = BuildScene();
    const GizmoObstacleHooks saved = gGizmoObstacle;
    gGizmoObstacle = GizmoObstacleHooks{};
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    gCharacterInstances = scene.characters.get();
    gCharacterCount = kCharacters;
    for (auto _ : state) {
        for (int i = 0; i < kObstacleMaxPresences; ++i)
            GizmoObstacle_AddPresence(scene.presencePoints[i], 0, static_cast<std::uintptr_t>(i + 1));
        scene.manager->Update(nullptr, 1.0f / 60);
        scene.manager->PostUpdate(nullptr, 1.0f / 60);
    }
    gGizmoObstacle = saved;
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    state.SetItemsProcessed(state.iterations() * kObstacles);
}
BENCHMARK(BM_ObstacleUpdate)->Unit(benchmark::kMicrosecond);

void BM_ObstaclePlainTests(benchmark::State& state)
{
    Scene& scene = BuildScene();
    // A flat copy with the radius already squared, so the timed loop walks contiguous memory and
    // leaves the manager's list alone.
    struct Plain {
        float point[3];
        float r2;
        float half[3];
        uint16_t angle;
        bool box;
    };
    std::vector<Plain> plain;
    for (GizmoBase* g = scene.manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* o = static_cast<GizmoObstacle*>(g);
        plain.push_back({{o->triggerPoint[0], o->triggerPoint[1], o->triggerPoint[2]},
                         o->triggerRadius * o->triggerRadius,
                         {o->boxHalfSize[0], o->boxHalfSize[1], o->boxHalfSize[2]},
                         o->boxAngle,
                         o->BoxKind()});
    }
    for (auto _ : state) {
        int hits = 0;
        for (const Plain& p : plain) {
            auto test = [&](const float* q) {
                const float v[3] = {q[0] - p.point[0], q[1] - p.point[1], q[2] - p.point[2]};
                // Squares are compared to save the root; a point exactly on the sphere counts as
                // outside.
                if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] >= p.r2)
                    return false;
                if (!p.box)
                    return true;
                float t[3];
                // Turning the offset by the negative angle brings it into the box's own axes,
                // where the box test is three range checks.
                RyVecRotateY(t, v, -static_cast<int32_t>(p.angle));
                // The box stands on its point instead of being centred on it vertically: heights
                // from 0.02 below to half[1] above pass. With half sizes of 1, a turned offset of
                // (0.9, 0.5, -0.9) is a hit and (0.9, -0.1, 0) is not.
                return std::fabs(t[0]) <= p.half[0] && t[1] >= -0.02f && t[1] <= p.half[1] &&
                       std::fabs(t[2]) <= p.half[2];
            };
            for (int i = 0; i < kObstacleMaxPresences; ++i)
                hits += test(scene.presencePoints[i]);
            for (int i = 0; i < kCharacters; ++i)
                hits += test(scene.characterPoints[i]);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObstacles);
}
BENCHMARK(BM_ObstaclePlainTests)->Unit(benchmark::kMicrosecond);

// ---- the reader ------------------------------------------------------------

struct Bytes {
    std::string s;
    Bytes& raw(const void* p, size_t n)
    {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
    template <typename T>
    Bytes& put(T v)
    {
        // The value's own bytes go out in the machine's order, so T has to be a plain type, and
        // its size sets the field's width.
        return raw(&v, sizeof v);
    }
    Bytes& f(float v) { return put(v); }
    Bytes& str(const std::string& t)
    {
        if (t.empty())
            return put<uint8_t>(0);
        // The length byte counts the terminator too: "creak" becomes a 6 and six bytes. Text is
        // therefore limited to 254 characters, and an empty string is a single zero byte.
        put<uint8_t>(static_cast<uint8_t>(t.size() + 1));
        return raw(t.c_str(), t.size() + 1);
    }
};

// One version-35 obstacle record with two objects.
void PutObstacle(Bytes& b, int i)
{
    // Only the first float here and the last byte of the next line change with i, so every record
    // is 188 bytes long and the section is 940,000 bytes.
    b.f(1.0f * i).f(0).f(2).f(1.5f).f(0.75f).f(0.3f).f(0.4f).f(1.2f).put<int16_t>(0x100);
    b.put<int32_t>(0x80).put<int32_t>(0x11).put<int8_t>(1).put<int8_t>(static_cast<int8_t>(i % 14));
    b.f(2.5f).f(7.0f).f(0.2f).f(1.0f).f(0.5f).put<int8_t>(-1);
    b.put<uint8_t>(3).put<uint8_t>(2).str("door_left").f(0).f(30).put<uint16_t>(0).put<int16_t>(0x4);
    b.str("door_right").f(0).f(30).put<uint16_t>(1).put<int16_t>(0x2);
    b.f(1.0f).f(1.0f).f(0.0f).put<int8_t>(0);
    b.put<int32_t>(500).put<int16_t>(1).put<int16_t>(2).f(0).f(1).f(0).f(1.75f).put<int16_t>(12);
    b.str("creak").str("").str("hero").put<int16_t>(1).put<int16_t>(9).str("lever");
    b.put<int8_t>(2).put<int8_t>(0).put<int8_t>(0).str("crate");
}

std::string& SectionBytes()
{
    static std::string bytes;
    if (bytes.empty()) {
        Bytes b;
        for (int i = 0; i < kLoadObstacles; ++i)
            PutObstacle(b, i);
        bytes = b.s;
    }
    return bytes;
}

void BM_ObstacleLoadData(benchmark::State& state)
{
    std::string& bytes = SectionBytes();
    std::vector<std::unique_ptr<GizmoObstacle>> obstacles;
    for (int i = 0; i < kLoadObstacles; ++i)
        obstacles.emplace_back(new GizmoObstacle());
    for (auto _ : state) {
        // Setting the pointer and opening again on each pass makes the reader start from the first
        // record.
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        BufferedDataFile_Open("bench", 0);
        // The section holds no record count, so this loop has to read as many records as
        // SectionBytes wrote.
        for (auto& o : obstacles)
            o->LoadData(nullptr, kObstacleSectionVersion);
        BufferedDataFile_Close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ObstacleLoadData)->Unit(benchmark::kMillisecond);

void BM_ObstacleSectionMemcpy(benchmark::State& state)
{
    const std::string& bytes = SectionBytes();
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat memory as read here, so the copy can't be dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ObstacleSectionMemcpy)->Unit(benchmark::kMillisecond);
} // namespace
