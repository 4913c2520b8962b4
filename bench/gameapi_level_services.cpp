// Name lookups over 1000 level sets beside a hash map, and cut-scene images
// checked and resolved at load beside a plain copy of the file.
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/framework/FrameworkListOps.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNames = 1000;

std::vector<std::string> SetNames()
{
    std::vector<std::string> names;
    // 7919 shares no factor with 100000, so the 1000 names are all different, and their numbers
    // are out of order: i = 13 gives 102947 % 100000 = 2947.
    for (int i = 0; i < kNames; ++i)
        names.push_back("LevelSet_" + std::to_string(i * 7919 % 100000));
    return names;
}

void BM_LevelSetsFindByName(benchmark::State& state)
{
    const std::vector<std::string> names = SetNames();
    // Full size from the start, because the records link to each other by address. They also
    // borrow the characters of names, which must stay unchanged while the list is in use.
    std::vector<LevelSetRecord> sets(kNames);
    for (int i = 0; i < kNames; ++i)
        sets[size_t(i)] = {i + 1 < kNames ? &sets[size_t(i) + 1] : nullptr, names[size_t(i)].c_str()};
    LevelSets_SetList(sets.data());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LevelSets_FindByName(names[size_t(i)].c_str(), 1));
        i = (i + 389) % kNames; // a different name each turn, all over the list
    }
    // The global list points into this function's vector, so it is taken down before the vector
    // goes.
    LevelSets_SetList(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelSetsFindByName);

void BM_LevelSetsUnorderedMap(benchmark::State& state)
{
    const std::vector<std::string> names = SetNames();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kNames; ++i)
        map.emplace(names[size_t(i)], i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[size_t(i)]));
        // 389 and 1000 share no factor, so the steps 0, 389, 778, 167 and on reach every name once
        // before any repeats.
        i = (i + 389) % kNames;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelSetsUnorderedMap);

// An image of 400 actors, 200 cameras and 200 events.
std::vector<uint8_t> MakeImage()
{
    std::vector<uint8_t> b(CU2_HEADER_BYTES, 0);
    // Takes the address afresh on each call, since adding a block may move the vector's storage.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // Pads to a multiple of four, appends n zero bytes and returns their offset. Offsets stay
    // right when the vector grows, where pointers would not.
    auto add = [&](size_t n) {
        while (b.size() % 4)
            b.push_back(0);
        const size_t at = b.size();
        b.resize(at + n, 0);
        return uint32_t(at);
    };
    auto str = [&](const std::string& s) {
        const uint32_t at = add(s.size() + 1);
        std::memcpy(&b[at], s.c_str(), s.size() + 1);
        return at;
    };
    put32(CU2_VERSION, 12);
    const uint32_t actors = add(8), actorEntries = add(400 * CU2_ACTOR_BYTES);
    const uint32_t cameras = add(8), cameraEntries = add(200 * CU2_CAMERA_BYTES);
    const uint32_t events = add(12), eventEntries = add(200 * CU2_EVENT_BYTES), types = add(4 * CU2_EVENT_TYPE_BYTES);
    // The name is appended while the arguments are evaluated, before put32 takes its address, so a
    // move of the storage does no harm.
    for (uint32_t i = 0; i < 400; ++i)
        put32(actorEntries + i * CU2_ACTOR_BYTES + 64, str("Actor" + std::to_string(i)));
    for (uint32_t i = 0; i < 200; ++i) {
        put32(cameraEntries + i * CU2_CAMERA_BYTES + 64, str("Camera" + std::to_string(i)));
        // Cycles through 0 to 3, matching the four type entries set aside above.
        b[eventEntries + i * CU2_EVENT_BYTES + 89] = uint8_t(i % 4);
    }
    b[types + CU2_EVENT_TYPE_BYTES + 4] = CU2_EVENT_ANIMATION;
    const uint32_t sound = add(CU2_SOUND_BYTES);
    b[sound + 4] = 10;
    put32(sound + 32, 1);
    put32(actors, actorEntries);
    // The count goes in low byte first: 400 is 144 + 1 * 256. The counts of 200 below fit in one
    // byte and leave the next at zero.
    b[actors + 4] = 400 & 0xFF;
    b[actors + 5] = 400 >> 8;
    put32(cameras, cameraEntries);
    b[cameras + 4] = 200;
    put32(events, eventEntries);
    put32(events + 4, types);
    b[events + 8] = 200;
    put32(CU2_ACTOR_TABLE, actors);
    put32(CU2_CAMERA_TABLE, cameras);
    put32(CU2_EVENT_TABLE, events);
    put32(CU2_SOUND_TABLE, sound);
    return b;
}

void BM_CutSceneLoadImage(benchmark::State& state)
{
    const std::vector<uint8_t> file = MakeImage();
    // The extra 4096 bytes give the loader space beyond the image; it receives the cursor and the
    // arena's end.
    std::vector<uint8_t> arena(file.size() + 4096);
    for (auto _ : state) {
        std::memcpy(arena.data(), file.data(), file.size()); // the read into the arena
        // The loader gets the cursor by address, so it is set back to the arena's start every
        // turn.
        uint8_t* cursor = arena.data();
        // Const, so DoNotOptimize only reads it: in a sanitized build GCC 12 stores the
        // read-write form's result in a copy, and the release would get a stale pointer.
        CutSceneData* const d =
            CutScene_FromImage(arena.data(), uint32_t(file.size()), &cursor, arena.data() + arena.size(), 0);
        benchmark::DoNotOptimize(d);
        // A null result means there is nothing to release, so the run stops here.
        if (!d) {
            state.SkipWithError("the image was refused");
            break;
        }
        CutScene_ReleaseData(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CutSceneLoadImage);

// The anchor: the copy of the file alone.
void BM_CutSceneMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> file = MakeImage();
    std::vector<uint8_t> arena(file.size() + 4096);
    for (auto _ : state) {
        std::memcpy(arena.data(), file.data(), file.size());
        benchmark::DoNotOptimize(arena.data());
        // Keeps the copy from being dropped as a write that nothing reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CutSceneMemcpy);

} // namespace
