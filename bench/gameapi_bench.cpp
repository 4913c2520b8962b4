#include "gameapi/EdClassInterface.h"
#include "gameapi/EdClassManager.h"
#include "gameapi/EdObjectStream.h"
#include "gameapi/EdClassRegistry.h"
#include "gameapi/EdClassSearch.h"
#include "gameapi/EdRef.h"
#include "gameapi/EdStream.h"
#include "gameapi/FrameworkEngine.h"
#include "gameapi/GameFramework.h"
#include "gameapi/LevelContainer.h"
#include "gameapi/ResourceLoader.h"
#include "gameapi/ResourceLoaderInit.h"
#include "gameapi/ResourceRef.h"
#include "gameapi/Resources.h"
#include "gameapi/Support/Memory/MemoryManager.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

class Thing : public BaseThing {
public:
    const char* GetName() const override { return "BenchThing"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override
    {
        sum += data->frameTime + static_cast<float>(*registration + parameter);
    }
    float sum = 0.0f;
};

class Listener : public IFrameworkEventListener {
public:
    Listener() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)event;
        count += type & 1;
        return 1;
    }
    uint32_t count = 0;
};

// The engine's services as quiet stubs: the benchmarks measure the framework.
FrameworkEngine QuietEngine()
{
    FrameworkEngine e = FrameworkEngine_Defaults();
    e.setArguments = [](int32_t*, char***) {};
    e.addEventCallback = [](void (*)(uint32_t, RyApiEventData*)) {};
    e.frameBegun = [] { return true; };
    e.requestTimerReset = [] {};
    e.updateSystem = [] { return 1.0f / 60.0f; };
    e.beginFrame = [] { return 1; };
    e.updateDampingFactors = [](float) {};
    e.padUpdate = [](void**) {};
    e.serviceMemoryReports = [] {};
    e.levelFreeze = [] { return uint8_t(0); };
    e.levelStep = [] { return 0.0f; };
    e.visibilityOverride = [] { return uint8_t(0); };
    e.sceneUpdate = [](RYSCENE*, float) {};
    e.setSceneVisible = [](RYSCENE*, uint8_t) {};
    e.clearPlaceableFlags = [](LevelContainer*, uint32_t) {};
    e.renderFrame = [] {};
    e.quitIfRequested = [] {};
    e.setImposed = [](uint8_t) {};
    e.setLayerVisible = [](int32_t, uint8_t) {};
    return e;
}

struct Setup {
    Setup(int things, int listenerCount)
    {
        gFrameworkEngine = QuietEngine();
        framework = std::make_unique<GameFramework>();
        container = std::make_unique<LevelContainer>("Global", nullptr);
        framework->levelContainers.active.Append(container.get());
        thingStore = std::make_unique<Thing[]>(things);
        for (int i = 0; i < things; ++i) {
            LevelContainer::AddThing(container.get(), &thingStore[i]);
            thingStore[i].thingFlags = 0;
            const int32_t id = i % 97;
            framework->levelContainers.AddProcessThing(&thingStore[i], &id, 0);
        }
        listenerStore = std::make_unique<Listener[]>(listenerCount);
        for (int i = 0; i < listenerCount; ++i)
            CMListBase::PushBack(&framework->listeners, &listenerStore[i]);
    }
    ~Setup()
    {
        framework->levelContainers.active.Unlink(container.get());
        listenerStore.reset();
        framework.reset();
        gFrameworkEngine = FrameworkEngine_Defaults();
    }
    std::unique_ptr<GameFramework> framework;
    std::unique_ptr<LevelContainer> container;
    std::unique_ptr<Thing[]> thingStore;
    std::unique_ptr<Listener[]> listenerStore;
};

// One framework frame with 1000 things and 200 listeners (engine render a stub).
void BM_FrameworkFrame(benchmark::State& state)
{
    Setup setup(1000, 200);
    for (auto _ : state) {
        // The start-up notice makes the frame dispatch once to the listeners.
        gFrameworkThing.startupState.store(7);
        benchmark::DoNotOptimize(setup.framework->RunFrame());
    }
}
BENCHMARK(BM_FrameworkFrame)->Unit(benchmark::kMicrosecond);

// The same 1200 virtual calls in a plain loop.
void BM_PlainVirtualCalls(benchmark::State& state)
{
    std::vector<std::unique_ptr<BaseThing>> things;
    for (int i = 0; i < 1000; ++i)
        things.push_back(std::make_unique<Thing>());
    std::vector<std::unique_ptr<IFrameworkEventListener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>());
    ThingProcessData data;
    const int32_t id = 1;
    for (auto _ : state) {
        for (auto& thing : things)
            thing->Update(&data, &id, 0);
        for (auto& listener : listeners)
            benchmark::DoNotOptimize(listener->HandleEvent(0x400B, &data));
    }
}
BENCHMARK(BM_PlainVirtualCalls)->Unit(benchmark::kMicrosecond);

// One event to 200 listeners.
void BM_Dispatch200(benchmark::State& state)
{
    Setup setup(0, 200);
    ThingEventData event;
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameworkListenerList_Dispatch(&setup.framework->listeners, 0x4001, &event));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatch200);

void BM_Plain200(benchmark::State& state)
{
    std::vector<std::unique_ptr<IFrameworkEventListener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>());
    ThingEventData event;
    for (auto _ : state) {
        int32_t result = 1;
        for (auto& listener : listeners)
            result &= listener->HandleEvent(0x4001, &event);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Plain200);

// A twelve-property class for the edit-stream benchmarks.
struct Record {
    int32_t ints[4];
    float floats[4];
    float position[3];
    float direction[3];
    char name[16];
    int16_t shorts[2];
};

struct Registry {
    EdClassRecord* record;
    Registry()
    {
        RyMemInit();
        EdClassRegistry_Free(&gEdClassRegistry);
        EdClassRegistry_Init(&gEdClassRegistry, 256, 32, 32, 16, 16);
        EdClassRegistry_AddBuiltinTypes(&gEdClassRegistry);
        EdClassRegistry* r = &gEdClassRegistry;
        Record probe{};
        record = EdClassRegistry_AddClass(r, "BenchRecord", nullptr, 0, nullptr, nullptr, 1);
        const char* intNames[] = {"A", "B", "C", "D"};
        const char* floatNames[] = {"E", "F", "G", "H"};
        for (int i = 0; i < 4; ++i) {
            EdClass_AddProperty(record, new EdRef(r, "Int", intNames[i], EdMemberOffset(probe, probe.ints[i]), 4, 0));
            EdClass_AddProperty(record,
                                new EdRef(r, "Float", floatNames[i], EdMemberOffset(probe, probe.floats[i]), 4, 0));
        }
        EdClass_AddProperty(record, new EdRef(r, "RyVec", "Position", EdMemberOffset(probe, probe.position), 12, 0));
        EdClass_AddProperty(record, new EdRef(r, "RyVec", "Direction", EdMemberOffset(probe, probe.direction), 12, 0));
        EdClass_AddProperty(record, new EdRef(r, "String", "Name", EdMemberOffset(probe, probe.name), 16, ED_REF_NAME));
        EdClass_AddProperty(record, new EdRef(r, "Short", "S", EdMemberOffset(probe, probe.shorts), 2, 0));
    }
    ~Registry()
    {
        // The registry does not own the properties its classes list.
        for (EdRef* p = record->firstProperty; p;) {
            EdRef* next = p->next;
            delete p;
            p = next;
        }
        EdClassRegistry_Free(&gEdClassRegistry);
    }

    // Every property of the object through its type's serialiser.
    void Move(Record* object, EdStream* stream) const
    {
        for (EdRef* p = record->firstProperty; p; p = p->next) {
            const EdFieldType& type = gEdClassRegistry.types[p->typeIndex];
            type.serialise(p->GetDataPtr(object), p->ElementSize(), 0, stream);
        }
    }
};

constexpr int kObjects = 10000;

std::vector<Record> MakeRecords()
{
    std::vector<Record> records(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        Record& r = records[static_cast<size_t>(i)];
        for (int k = 0; k < 4; ++k) {
            r.ints[k] = i * 4 + k;
            r.floats[k] = static_cast<float>(i) * 0.25f + static_cast<float>(k);
        }
        r.position[0] = r.direction[1] = static_cast<float>(i);
        std::snprintf(r.name, sizeof r.name, "obj%05d", i % 100000);
        r.shorts[0] = static_cast<int16_t>(i);
    }
    return records;
}

// 10,000 objects written and read back through the edit streams over a memory file.
void BM_EditStreamRoundTrip(benchmark::State& state)
{
    Registry registry;
    std::vector<Record> records = MakeRecords();
    std::vector<Record> back(kObjects);
    std::vector<uint8_t> block(kObjects * 128);
    int64_t bytes = 0;
    for (auto _ : state) {
        uint32_t out = RyFileMemOpen(block.data(), static_cast<uint32_t>(block.size()), 1);
        {
            EdFileOutputStream stream(out, false);
            for (Record& r : records) registry.Move(&r, &stream);
        }
        bytes = RyFileGetPos(out);
        RyFileClose(out);
        uint32_t in = RyFileMemOpen(block.data(), static_cast<uint32_t>(bytes), 0);
        {
            EdFileInputStream stream(in, false);
            for (Record& r : back) registry.Move(&r, &stream);
        }
        RyFileClose(in);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}
BENCHMARK(BM_EditStreamRoundTrip)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes copied out and back with memcpy.
void BM_EditStreamMemcpy(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    const size_t bytes = sizeof(Record) * records.size();
    std::vector<uint8_t> block(bytes);
    std::vector<Record> back(kObjects);
    for (auto _ : state) {
        std::memcpy(block.data(), records.data(), bytes);
        std::memcpy(back.data(), block.data(), bytes);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(BM_EditStreamMemcpy)->Unit(benchmark::kMillisecond);

// A container's class manager over 5,000 named objects of one class.
class NamedManager : public EdClassManager {
public:
    EdClassRecord* record = nullptr;
    std::vector<Record>* objects = nullptr;
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t) override { return record; }
    void* NextObject(EdClassRecord*, void* current) override
    {
        if (!current) return objects->empty() ? nullptr : objects->data();
        Record* next = static_cast<Record*>(current) + 1;
        return next < objects->data() + objects->size() ? next : nullptr;
    }
};

void BM_FindNamedObject(benchmark::State& state)
{
    Registry registry;
    std::vector<Record> records = MakeRecords();
    records.resize(5000);
    LevelContainer* container = LevelContainer_Create("Bench", nullptr);
    NamedManager manager;
    manager.record = registry.record;
    manager.objects = &records;
    LevelContainer_SetManager(container, 0, &manager);
    int i = 0;
    for (auto _ : state) {
        EdFoundObject found{};
        EdContainer_FindNamedObject(&found, container, records[static_cast<size_t>(i)].name, nullptr);
        benchmark::DoNotOptimize(found.object);
        i = (i + 997) % 5000;
    }
    LevelContainer_SetManager(container, 0, nullptr);
    delete container;
}
BENCHMARK(BM_FindNamedObject)->Unit(benchmark::kMicrosecond);

// The anchor: a hash look-up of the same names.
void BM_FindNamedUnorderedMap(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    records.resize(5000);
    std::unordered_map<std::string, Record*> names;
    for (Record& r : records) names.emplace(r.name, &r);
    int i = 0;
    for (auto _ : state) {
        auto found = names.find(records[static_cast<size_t>(i)].name);
        benchmark::DoNotOptimize(found);
        i = (i + 997) % 5000;
    }
}
BENCHMARK(BM_FindNamedUnorderedMap)->Unit(benchmark::kMicrosecond);

// ---- object streams, the framework memory manager, resource lookups ----

// A helper that keeps the objects the stream creates.
class ItemPool : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        objects.push_back(Record{});
        return &objects.back();
    }
    void* NextObject(void* current, void*) override
    {
        if (!current)
            return objects.empty() ? nullptr : &objects.front();
        const size_t i = size_t(static_cast<Record*>(current) - &objects.front()) + 1;
        return i < objects.size() ? &objects[i] : nullptr;
    }
    std::vector<Record> objects;
};

// 10,000 objects of a twelve-member class saved and loaded back as an object
// stream (class list, object list, per-object chunks).
void BM_ObjectStreamRoundTrip(benchmark::State& state)
{
    Registry registry;
    ItemPool pool;
    registry.record->helper = &pool;
    pool.classRecord = registry.record;
    const std::vector<Record> records = MakeRecords();
    std::vector<uint8_t> block(kObjects * 256);
    int64_t bytes = 0;
    for (auto _ : state) {
        pool.objects = records;
        const uint32_t out = RyFileMemOpen(block.data(), static_cast<uint32_t>(block.size()), 1);
        {
            EdFileOutputStream stream(out);
            EdSerialiseContext context;
            context.stream = &stream;
            ClassEditor_SerialiseAll(&gEdClassRegistry, &context);
        }
        bytes = RyFileGetPos(out);
        RyFileClose(out);
        pool.objects.clear();
        pool.objects.reserve(kObjects);
        const uint32_t in = RyFileMemOpen(block.data(), static_cast<uint32_t>(bytes), 0);
        {
            EdFileInputStream stream(in);
            EdSerialiseContext context;
            context.stream = &stream;
            ClassEditor_SerialiseAll(&gEdClassRegistry, &context);
        }
        RyFileClose(in);
        if (pool.objects.size() != size_t(kObjects))
            state.SkipWithError("objects lost");
    }
    registry.record->helper = nullptr;
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}
BENCHMARK(BM_ObjectStreamRoundTrip)->Unit(benchmark::kMillisecond);

// The anchor: the stream's bytes copied out and back with memcpy.
void BM_ObjectStreamMemcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kObjects) * 200; // about the stream's size
    std::vector<uint8_t> source(bytes, 7), block(bytes), back(bytes);
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), bytes);
        std::memcpy(back.data(), block.data(), bytes);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}
BENCHMARK(BM_ObjectStreamMemcpy)->Unit(benchmark::kMillisecond);

// Mixed small sizes, allocated and given back in a sliding window.
std::vector<uint32_t> MixedSizes()
{
    std::vector<uint32_t> sizes(4096);
    uint32_t x = 12345;
    for (uint32_t& s : sizes) {
        x = x * 1103515245u + 12345u;
        s = 4 + (x >> 16) % 2000;
    }
    return sizes;
}

void BM_MemoryManagerMixed(benchmark::State& state)
{
    RyMemInit();
    std::vector<uint8_t> buffer(64u << 20);
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    MemoryManager manager("bench");
    MemoryManager_SetRange(&manager, &cursor, &end);
    const std::vector<uint32_t> sizes = MixedSizes();
    std::vector<void*> live(256, nullptr);
    std::vector<uint32_t> liveSize(256, 0);
    size_t i = 0;
    for (auto _ : state) {
        const size_t slot = i % live.size();
        if (live[slot])
            MemoryManager_Free(&manager, live[slot], liveSize[slot]);
        liveSize[slot] = sizes[i % sizes.size()];
        live[slot] = MemoryManager_Alloc(&manager, liveSize[slot], 4);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (size_t k = 0; k < live.size(); ++k)
        if (live[k])
            MemoryManager_Free(&manager, live[k], liveSize[k]);
}
BENCHMARK(BM_MemoryManagerMixed);

// The anchor: the process allocator (tcmalloc in optimised builds).
void BM_MallocMixed(benchmark::State& state)
{
    const std::vector<uint32_t> sizes = MixedSizes();
    std::vector<void*> live(256, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const size_t slot = i % live.size();
        std::free(live[slot]);
        live[slot] = std::malloc(sizes[i % sizes.size()]);
        benchmark::DoNotOptimize(live[slot]);
        ++i;
    }
    for (void* p : live)
        std::free(p);
}
BENCHMARK(BM_MallocMixed);

std::vector<std::string> ResourcePaths()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 8000; ++i)
        paths.push_back("sfx\\group" + std::to_string(i % 40) + "\\sample" + std::to_string(i));
    return paths;
}

// Lookups among 8,000 loaded resources of one context.
void BM_ResourceLookup(benchmark::State& state)
{
    RyMemInit();
    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8200);
    const std::vector<std::string> paths = ResourcePaths();
    std::vector<std::unique_ptr<ResourceRef>> held;
    std::vector<std::unique_ptr<SFXResourceInfo>> infos;
    for (const std::string& p : paths) {
        infos.emplace_back(new SFXResourceInfo(p.c_str()));
        held.emplace_back(new ResourceRef);
        ResourceLoader_Request(held.back().get(), loader, infos.back().get(), nullptr, 0);
    }
    size_t i = 0;
    for (auto _ : state) {
        ResourceRef found;
        ResourceLoader_Find(&found, loader->current, infos[i].get(), 0);
        benchmark::DoNotOptimize(found.resource);
        found.Release();
        i = (i + 7) % infos.size();
    }
    for (auto& h : held)
        h->Release();
    ResLoader_Destroy();
}
BENCHMARK(BM_ResourceLookup);

void BM_ResourceUnorderedMap(benchmark::State& state)
{
    const std::vector<std::string> paths = ResourcePaths();
    std::unordered_map<std::string, int> map;
    for (size_t k = 0; k < paths.size(); ++k)
        map.emplace(paths[k], int(k));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(paths[i]));
        i = (i + 7) % paths.size();
    }
}
BENCHMARK(BM_ResourceUnorderedMap);

} // namespace

// ---- The sound-effect sample table and player

#include "gameapi/SfxPlayer.h"
#include "gameapi/SfxSampleTable.h"
#include "gameapi/SoundInterface.h"
#include "gameapi/SoundObject.h"

#include <zlib.h>

namespace {

std::vector<std::string> SampleNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kSfxMaxSamples; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sfx_Sample_%04d", i);
        names.push_back(name);
    }
    return names;
}

// A full table of 1,750 named samples.
struct FullTable {
    FullTable()
    {
        SoundInterface_Setup(&sound);
        for (const std::string& name : names) {
            SfxSample record = SfxSample_Defaults();
            record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(name.size() + 1), 1, "bench"));
            std::memcpy(record.name, name.c_str(), name.size() + 1);
            record.flags = (record.flags & ~kSfxHandleMask) | 1;
            Sfx_AddSample(&sound, record);
        }
    }
    std::vector<std::string> names = SampleNames();
    SoundInterface sound;
};

// A different name each turn, through the name hash.
void BM_SfxFindSampleIndex(benchmark::State& state)
{
    FullTable table;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sfx_FindSampleIndex(&table.sound, table.names[i].c_str()));
        i = i + 1 == table.names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SfxFindSampleIndex);

// zlib's CRC-32 over the same names: the hashing alone.
void BM_ZlibCrc32SampleNames(benchmark::State& state)
{
    const std::vector<std::string> names = SampleNames();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& n = names[i];
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(n.data()), uInt(n.size())));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZlibCrc32SampleNames);

// Sfx_Play with 120 of the 128 voice slots busy: a new start (destroyed again
// so the slots stay as they were) and a refresh through a live handle.
void BM_SfxPlayWith120Busy(benchmark::State& state)
{
    FullTable table;
    LevelContainer* container = LevelContainer_Create("Bench", nullptr);
    auto* manager = new SoundObjectManager(container);
    LevelContainer_SetManager(container, kManagerSoundObject, manager);
    LevelContainer* saved = gCurrentLevelContainer;
    gCurrentLevelContainer = container;
    for (int i = 0; i < 120; ++i) {
        uint32_t handle = 0;
        Sfx_Play(&table.sound, i, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    }
    table.sound.samples[200].flags |= kSfxLoop;
    uint32_t loop = 0;
    Sfx_Play(&table.sound, 200, nullptr, &loop, 1.0f, 1.0f, -1, 0, 8);
    const bool refresh = state.range(0) == 1;
    int32_t sample = 300;
    for (auto _ : state) {
        if (refresh) {
            Sfx_Play(&table.sound, 200, nullptr, &loop, 0.5f, 1.0f, -1, 0, 8);
        } else {
            uint32_t handle = 0;
            Sfx_Play(&table.sound, sample, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
            manager->DestroyObject(table.sound.voices[SfxHandle_Slot(handle)].object, 0, 0, 0);
            sample = sample == 1000 ? 300 : sample + 1;
        }
    }
    state.SetLabel(refresh ? "refresh" : "start");
    gCurrentLevelContainer = saved;
    LevelContainer_SetManager(container, kManagerSoundObject, nullptr);
    delete manager;
    delete container;
}
BENCHMARK(BM_SfxPlayWith120Busy)->Arg(0)->Arg(1);

} // namespace

// ---- particle blocks: takes and returns under the module's spin-lock word,
// beside the same operations on a mutex-guarded vector.

#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <mutex>

namespace {

struct ParticleBench {
    ParticleBench()
    {
        Particles_Configure(256, 0, 0);
        arena.assign(Particles_BufferBytes() + 16, 0);
        uint8_t* cursor = arena.data();
        Particles_InitBuffers(&cursor);
        type.lifetime = -1.0f; // released blocks are due at once
        particleModule.types = {&type};
        particleModule.clocks[0] = 1.0f;
        emitter.handles[0] = emitter.handles[1] = PARTICLE_NO_HANDLE;
    }
    std::vector<uint8_t> arena;
    ParticleType type{};
    ParticleEmitter emitter{};
};

} // namespace

// One emitter takes 4 blocks and releases them; the event pass returns them.
static void BM_ParticleBlocksSpinLock(benchmark::State& state)
{
    ParticleBench b;
    for (auto _ : state) {
        b.emitter.wantedBlocks = 4;
        Particles_ResizeEmitterBlocks(&b.emitter);
        b.emitter.wantedBlocks = 0;
        Particles_ResizeEmitterBlocks(&b.emitter);
        Particles_ProcessEvents(0);
        benchmark::DoNotOptimize(particleModule.normal.used);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ParticleBlocksSpinLock);

static void BM_ParticleBlocksMutexVector(benchmark::State& state)
{
    std::vector<RyPartBlock> blocks(256);
    std::vector<RyPartBlock*> free;
    for (RyPartBlock& block : blocks)
        free.push_back(&block);
    std::mutex lock;
    RyPartBlock* taken[4];
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (RyPartBlock*& t : taken) {
                t = free.back();
                free.pop_back();
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        for (RyPartBlock* t : taken)
            free.push_back(t);
        benchmark::DoNotOptimize(free.data());
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ParticleBlocksMutexVector);

// Ground probes: the framework's all-hits vertical probe with its two ground
// searches beside the physics library's own all-hits cast of the same ray.
#include "gameapi/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"

namespace {

struct ProbeScene {
    KineScene scene{256};
    std::vector<RigidBody*> bodies;
    ProbeScene()
    {
        // A floor, a ceiling, and stacked ledges under the probe.
        const float heights[] = {-3.0f, 2.0f, -1.0f, -5.0f, 4.0f, -8.0f};
        for (float y : heights) {
            RigidBody* b = new RigidBody(MOTION_FIXED);
            b->SetGeom(new BoxGeom(KineVec(20, 0.25f, 20)));
            b->SetPosition(KineVec(0, y, 0));
            scene.AddEntity(b);
            bodies.push_back(b);
        }
        for (int i = 0; i < 64; ++i) { // clutter off the probe's line
            RigidBody* b = new RigidBody(MOTION_FIXED);
            b->SetGeom(new BoxGeom(KineVec(0.5f, 0.5f, 0.5f)));
            b->SetPosition(KineVec(float(i % 8) * 3.0f + 3.0f, 0.0f, float(i / 8) * 3.0f + 3.0f));
            scene.AddEntity(b);
            bodies.push_back(b);
        }
    }
    ~ProbeScene()
    {
        for (RigidBody* b : bodies) {
            scene.RemoveEntity(b);
            delete b;
        }
    }
};

void BM_CollisionFindGround(benchmark::State& state)
{
    ProbeScene s;
    Collision_SetWorld(&s.scene);
    const float p[3] = {0.5f, 0.0f, 0.5f};
    for (auto _ : state)
        benchmark::DoNotOptimize(Collision_FindGround(p, 0, 5.0f, 5.0f, 0xFF));
    Collision_SetWorld(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollisionFindGround);

void BM_KineSceneAllHitsRay(benchmark::State& state)
{
    ProbeScene s;
    KineRay ray;
    ray.origin = KineVec(0.5f, 50.0f, 0.5f);
    ray.displacement = KineVec(0.0f, -100.0f, 0.0f);
    ray.flags = CAST_NORMAL | CAST_POINT | CAST_EXIT;
    ray.layerMask = 1;
    for (auto _ : state) {
        AllPointCollector all;
        s.scene.CastRay(ray, all);
        benchmark::DoNotOptimize(all.hits);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KineSceneAllHitsRay);

} // namespace
