// A synthetic level read from the file system through the whole load
// sequence: its text (portal doors, surfaces and comments), its scene, a
// gizmo file of 16 flocks of 15 boids (the level record's byte holds at most
// 255 boids) and its lighting file. Each service step reports its time and the level-buffer bytes it took as counters
// ("<step>_us", "<step>_bytes"; "other" is what the load does itself),
// beside RyFileLoad of the same files alone (the I/O floor).
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Flocks.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "sample/writers/RySceneWriter.h"

#include "bench/BenchGameFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFlocks = 16;
constexpr int kBoids = 15;
constexpr int kSpecials = 64;
constexpr size_t kLevelBuffer = 16u << 20;

// Little-endian bytes, field by field.
struct Bytes {
    std::string out;
    void U8(uint8_t v) { out.push_back(char(v)); }
    void S16(int16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(uint16_t(v) >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        U32(b);
    }
    void Floats(int n, float v)
    {
        for (int i = 0; i < n; ++i)
            F32(v);
    }
    void Text(const std::string& s)
    {
        U8(uint8_t(s.size()));
        out += s;
    }
};

// One version-2 flock record: its names, boids, home, wobble, flight times,
// crowd, steering weights, spawn interval, one box trigger volume, no action.
void Flock(Bytes& b, int i)
{
    b.Text("flock" + std::to_string(i));
    b.Text("");
    b.S16(kBoids);
    b.U32(0);
    b.F32(float(i % 4) * 8.0f);
    b.F32(1.0f);
    b.F32(float(i / 4) * 8.0f);
    b.Floats(4, 0.5f);
    b.Floats(4, 2.0f);
    b.S16(8);
    b.Floats(5, 1.0f);
    b.F32(0.1f);
    b.Floats(5, 1.5f);
    b.F32(4.0f);
    b.Floats(3, 3.0f);
    b.F32(0.2f);
    b.Text("");
    b.Floats(4, 2.5f);
    b.S16(1);
    b.U8(1);
    b.U8(0);
    b.Text("volume" + std::to_string(i));
    b.Floats(3, 0.0f);
    b.Floats(3, 4.0f);
    b.U8(0);
    b.U8(0);
    b.Floats(3, 0.0f);
}

std::string GizmoFile()
{
    Bytes section;
    section.U32(2);
    section.U32(kFlocks);
    for (int i = 0; i < kFlocks; ++i)
        Flock(section, i);
    Bytes file;
    file.U32(uint32_t(kGizmoFileVersion));
    file.U32(8);
    file.out += "GizFlock";
    file.U32(uint32_t(section.out.size()));
    file.out += section.out;
    file.U32(0);
    file.U8(0); // no references
    return file.out;
}

std::string Scene()
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials(kSpecials);
    for (int i = 0; i < kSpecials; ++i)
        specials[size_t(i)].name = names.Add("door" + std::to_string(i));
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials(specials);
    return f.Bytes();
}

std::string Text()
{
    std::string t = "; the bench level\r\nfarclip 400\r\n";
    for (int i = 0; i < 48; ++i)
        t += "portaldoor door" + std::to_string(i) + " " + std::to_string(i % 4) + "\r\n";
    for (int i = 0; i < 200; ++i)
        t += "; filler line " + std::to_string(i) + " that the passes read past\r\n";
    t += "surface kill turn_off unsafe\r\n";
    return t;
}

// The level's lighting file: file information and no editors.
void WriteLighting(const char* path)
{
    const uint32_t handle = RyFileOpen(path, 1);
    if (!handle)
        return;
    {
        EdFileOutputStream out(handle);
        out.BeginChunk("FileInfo");
        uint32_t info = 1;
        out.Write(&info, 4, 1);
        out.EndChunk();
        out.BeginChunk("Editors");
        int32_t count = 0;
        out.Write(&count, 4, 1);
        out.EndChunk();
    }
    RyFileClose(handle);
}

constexpr GizmoTypeTableRow kTypes[] = {{GizFlock_Register, nullptr}, {nullptr, nullptr}};

struct BenchLevel {
    std::filesystem::path root;
    std::vector<std::string> files; // game paths of what the load reads
    size_t fileBytes = 0;
    std::vector<uint8_t> perm = std::vector<uint8_t>(1u << 20);
    std::vector<uint8_t> worldArena = std::vector<uint8_t>(2 * sizeof(WorldInfo) + 64);
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kLevelBuffer), std::vector<uint8_t>(kLevelBuffer)};
    LevelRecord level{};
    AreaRecord area{};
    char folder[8] = "Bench";
    std::unique_ptr<GameFramework> framework = std::make_unique<GameFramework>();
    WorldLoadServices saved = gWorldLoad;
    bool ok = false;

    void Write(const std::string& gamePath, const std::string& bytes)
    {
        Bench_WriteGameFile(root, gamePath, bytes);
        files.push_back(gamePath);
        fileBytes += bytes.size();
    }

    BenchLevel()
    {
        char pattern[] = "/tmp/level_load_bench_XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp/level_load_bench";
        RyMemInit();
        RyThreadInitMain();
        RyFileUseHostRoot(root.c_str());
        Write("levels\\Bench\\bench.txt", Text());
        Write("levels\\Bench\\bench_ruv.gsc", Scene()); // the running platform's name of "bench.gsc"
        Write("levels\\Bench\\bench.giz", GizmoFile());
        WriteLighting("levels\\Bench\\bench.led");
        files.push_back("levels\\Bench\\bench.led");
        fileBytes += size_t(std::filesystem::file_size(root / "levels/Bench/bench.led"));

        std::strcpy(level.name, "bench");
        level.folder = folder;
        level.flags = kLevelScene;
        level.areaIndex = 0;
        level.maxFlocks = kFlocks;
        level.maxFlockCreatures = uint8_t(kFlocks * kBoids);
        gLevels = &level;
        gLevelCount = 1;
        gAreas = &area;
        gAreaCount = 1;
        gCurrentAreaIndex = 0;

        uint8_t* cursor = perm.data();
        uint8_t* end = perm.data() + perm.size();
        gGizmoTypes = nullptr;
        RegisterGizmoTypes(&cursor, &end, kTypes, 256);
        uint8_t* worlds = worldArena.data();
        WorldInfo_InitOnceIn(&worlds, worldArena.data() + worldArena.size());
        // The load goes into the world not played, whichever that is.
        WorldInfo* worldsMade[2] = {WorldInfo_A(), WorldInfo_B()};
        for (int i = 0; i < 2; ++i) {
            worldsMade[i]->bufferStart = worldsMade[i]->bufferCursor = buffers[i].data();
            worldsMade[i]->bufferEnd = buffers[i].data() + buffers[i].size();
        }

        gGameFramework = framework.get();
        gLevelContainerManager = &framework->levelContainers;
        // The load reads its own files; an unload does not sleep between its looks at the background job.
        gWorldLoad = WorldLoadServices{};
        ok = true;
    }
    ~BenchLevel()
    {
        if (WorldInfo_A())
            WorldInfo_UnloadAll(1);
        gWorldLoad = saved;
        gGameFramework = nullptr;
        gLevelContainerManager = nullptr;
        gActiveWorld = gLoadingWorld = gCurrentWorld = nullptr;
        gLevels = nullptr;
        gLevelCount = 0;
        gAreas = nullptr;
        gAreaCount = 0;
        gGizmoTypes = nullptr;
        RyFileSetRootDir(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // One load; the bytes it took of its world's level buffer (-1: not loaded).
    int64_t Load()
    {
        gRequestedLevel = 0;
        Level_LoadJob();
        WorldInfo* world = gLoadingWorld;
        return world && world->loaded ? int64_t(world->bufferCursor - world->bufferStart) : -1;
    }
    // Unloaded and emptied, as the unload of both worlds does, so the same
    // level loads again.
    void Unload()
    {
        if (gLoadingWorld)
            WorldInfo_Prepare(gLoadingWorld, -1);
    }
};

BenchLevel& Level()
{
    static BenchLevel level;
    return level;
}

void BM_LevelLoad(benchmark::State& state)
{
    BenchLevel& l = Level();
    int64_t used = 0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        used = l.Load();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const WorldInfo* w = gLoadingWorld;
        const bool whole = w && w->levelScene && w->sceneSlots[2] != -1 && w->portalDoorCount > 0 && w->flocks &&
                           w->flocks->flockCount == kFlocks;
        l.Unload();
        state.ResumeTiming();
        if (used < 0 || !whole) {
            state.SkipWithError("the bench level did not load whole");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["load_us"] = total / n * 1e6;
    state.counters["buffer_bytes"] = double(used);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.fileBytes));
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);

// The floor: the same files read whole into memory, nothing made of them.
void BM_LevelLoadFilesOnly(benchmark::State& state)
{
    BenchLevel& l = Level();
    std::vector<uint8_t> into(kLevelBuffer);
    for (auto _ : state) {
        int64_t read = 0;
        for (const std::string& f : l.files)
            read += RyFileLoad(f.c_str(), into.data(), int32_t(into.size()));
        if (read != int64_t(l.fileBytes)) {
            state.SkipWithError("the bench files did not read whole");
            return;
        }
        benchmark::DoNotOptimize(into.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(l.fileBytes));
}
BENCHMARK(BM_LevelLoadFilesOnly)->Unit(benchmark::kMicrosecond);

} // namespace
