// A level's specials: the look-up by name over 5,000 specials, beside a hash
// map of the same case-folded names; and making and writing the progress of
// 5,000 specials of the four record kinds, beside copying as many bytes.
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialProgress.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
constexpr int kSpecials = 5000;

// Writes into a byte vector kept between iterations.
class ByteSink : public EdStream {
public:
    // Opened for output, so Serialise writes into this stream; Read supplies nothing and returns
    // 0.
    ByteSink() : EdStream(ED_STREAM_OUTPUT) {}
    int32_t Write(const void* data, int32_t size, int32_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size * count);
        // The result is a byte count, not the number of items.
        return size * count;
    }
    int32_t Read(void*, int32_t, int32_t) override { return 0; }
    std::vector<uint8_t> bytes;
};

// The number keeps the names distinct even when case is ignored: 0 gives brick_0 and 1 gives
// Crate_1.
std::string Name(int i)
{
    // Mixed case, as level files spell them.
    return (i % 2 ? "Crate_" : "brick_") + std::to_string(i);
}

struct Level {
    SpecialSystem system;
    std::vector<std::string> names;
    // Builds four kinds of special by i % 4: 0 is plain, 1 saves its matrix, 2 is animated, and 3
    // is animated and saves its matrix. Name, visibility and animation are set on the object
    // before the special is created from it.
    Level()
    {
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&system);
        for (int i = 0; i < kSpecials; ++i) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            names.push_back(Name(i));
            object->SetName(names.back().c_str());
            object->SetVisible(1);
            if (i % 4 >= 2) {
                object->anim = new SceneObjectAnim;
                object->anim->owner = object;
                object->anim->frameCount = 30;
                // The remainder keeps the time within the 30 frames: special 34 starts at 4.
                object->anim->time = float(i % 30);
                object->anim->speed = 1.0f;
            }
            KuboSpecial* s = SpecialSystem_CreateSpecial(&system, object, 3);
            if (i % 4 >= 2)
                s->flags |= kSpecialAnimated;
            if (i % 2)
                s->flags |= kSpecialSaveMatrix;
        }
    }
};

// One level serves all four benchmarks. It is built on the first call, which each of them makes
// before its timed loop, and changes made by one benchmark stay for the next.
Level& TheLevel()
{
    static Level level;
    return level;
}

std::string Folded(const std::string& name)
{
    std::string out = name;
    // tolower needs a value in the range of unsigned char, and a plain char may be negative, hence
    // the cast.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void BM_SpecialSystemFindSpecial(benchmark::State& state)
{
    Level& level = TheLevel();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpecialSystem_FindSpecial(&level.system, level.names[next].c_str(), 0));
        // 7 shares no factor with 5,000, so each name is looked up once before any repeats: after
        // 4,998 comes 5,005 % 5,000 = 5.
        next = (next + 7) % level.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpecialSystemFindSpecial);

void BM_UnorderedMapFindFolded(benchmark::State& state)
{
    Level& level = TheLevel();
    std::unordered_map<std::string, KuboSpecial*> map;
    // The map is filled before the timed loop, with keys folded the same way as the look-up keys;
    // a key left in mixed case would not be found.
    for (KuboSpecial* s = level.system.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
        map.emplace(Folded(s->Name()), s);
    size_t next = 0;
    for (auto _ : state) {
        // The key is folded per look-up, as the special search folds per compare.
        auto it = map.find(Folded(level.names[next]));
        benchmark::DoNotOptimize(it);
        next = (next + 7) % level.names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFindFolded);

// Both progress benchmarks call this themselves, so their data does not depend on which benchmarks
// ran earlier.
void NumberAll(Level& level)
{
    // Every special looked up once gets its use number.
    for (const std::string& name : level.names)
        SpecialSystem_FindSpecial(&level.system, name.c_str(), 0);
}

void BM_SpecialProgressCreateAndWrite(benchmark::State& state)
{
    Level& level = TheLevel();
    NumberAll(level);
    ByteSink sink;
    for (auto _ : state) {
        // Clearing the vector leaves its capacity in place, so later rounds of the same size need
        // not grow it again.
        sink.bytes.clear();
        SpecialSystemProgress* progress = SpecialSystem_CreateProgress(&level.system);
        progress->Serialise(&sink);
        benchmark::DoNotOptimize(sink.bytes.data());
        // The caller owns the progress object. Creating and deleting it are both part of the
        // measured time.
        delete progress;
    }
    // The size left by the last round stands for every round.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sink.bytes.size()));
    state.counters["bytes"] = double(sink.bytes.size());
}
BENCHMARK(BM_SpecialProgressCreateAndWrite);

void BM_MemcpySameBytes(benchmark::State& state)
{
    Level& level = TheLevel();
    NumberAll(level);
    ByteSink sink;
    // One untimed pass fills the sink, so the copy below moves as many bytes as one round of
    // serialising writes.
    SpecialSystemProgress* progress = SpecialSystem_CreateProgress(&level.system);
    progress->Serialise(&sink);
    delete progress;
    std::vector<uint8_t> to(sink.bytes.size());
    for (auto _ : state) {
        std::memcpy(to.data(), sink.bytes.data(), sink.bytes.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat memory as read, so the repeated copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sink.bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes);

} // namespace
