/*
 * Times the game framework's main services, from frames, events and streams to sound, particles,
 * lights and physics, and sets many of them beside a plain counterpart such as memcpy, malloc or a
 * hash map. Small fixtures build the data first, and only the loop over the benchmark state is
 * timed. Several fixtures work through globals, among them the engine table, the class registry,
 * the current level container, the particle module and the collision world, so two fixtures using
 * the same global must not be alive together. Objects that live on a benchmark's stack are
 * detached from containers and globals before they go. Paired benchmarks share their generators or
 * sizes, so a change to one side has to be made on the other.
 */
#include "bench/FrameworkEngineQuiet.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/scene/SceneNode.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/memory/MemoryManager.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframe.h"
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
        // The sum gives each call a visible effect. The registration pointer is read without a
        // check, so a caller must pass a real id: id 5 with parameter 0 adds the frame time plus
        // 5.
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
        // Odd event types count and even ones do not; 0x400B and 0x4001, the types sent directly
        // here, each add 1. The return value stays 1, so it cannot clear an ANDed result.
        count += type & 1;
        return 1;
    }
    uint32_t count = 0;
};

// The engine's services as quiet stubs: the benchmarks measure the framework.
FrameworkEngine QuietEngine()
{
    return FrameworkEngine_Quiet();
}

// Swaps the global engine table and frame count for the lifetime of the object. The engine goes in
// before the framework is built. The framework's lists hold plain pointers to the container,
// things and listeners, while the unique_ptr members own them.
struct Setup {
    Setup(int things, int listenerCount)
    {
        gFrameworkEngine = QuietEngine();
        // An engine frame stands begun: the stubbed update never closes it.
        savedInFrame = RyInFrameCount;
        RyInFrameCount = 1;
        framework = std::make_unique<GameFramework>();
        container = std::make_unique<LevelContainer>("Global", nullptr);
        framework->levelContainers.active.Append(container.get());
        thingStore = std::make_unique<Thing[]>(things);
        for (int i = 0; i < things; ++i) {
            LevelContainer::AddThing(container.get(), &thingStore[i]);
            // Cleared after the add, so the flags start from zero whatever AddThing stored in
            // them.
            thingStore[i].thingFlags = 0;
            // Ids repeat from 0 to 96, so several things share each one: with 1000 things, ids 0
            // to 29 have 11 things and the others 10.
            const int32_t id = i % 97;
            framework->levelContainers.AddProcessThing(&thingStore[i], &id, 0);
        }
        listenerStore = std::make_unique<Listener[]>(listenerCount);
        for (int i = 0; i < listenerCount; ++i)
            CMListBase::PushBack(&framework->listeners, &listenerStore[i]);
    }
    ~Setup()
    {
        // The active list is part of the framework, so the container is unlinked while the
        // framework still exists. After this body the remaining members go in reverse order of
        // declaration, things before their container. The frame count returns to its saved value,
        // whereas the engine table returns to the defaults.
        framework->levelContainers.active.Unlink(container.get());
        listenerStore.reset();
        framework.reset();
        RyInFrameCount = savedInFrame;
        gFrameworkEngine = FrameworkEngine_Defaults();
    }
    int32_t savedInFrame = 0;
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
    // Base-class pointers to separately allocated objects keep these calls virtual, as they are in
    // the framework.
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
    // One item is one event, not one listener call, so the rate is in dispatches per second.
    // BM_Plain200 counts in the same way.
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
        // Results are ANDed from 1, so a single 0 from a listener would turn the whole result to
        // 0.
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
    // The members pack into 76 bytes without padding: 16 for the ints, 16 for the floats, 12 for
    // each vector, 16 for the name and 4 for the shorts. The memcpy anchor copies this size per
    // object.
    int32_t ints[4];
    float floats[4];
    float position[3];
    float direction[3];
    char name[16];
    int16_t shorts[2];
};

// Builds the global class registry with one class describing Record, and tears it down again.
// Since the registry is global, only one of these may be alive at a time, and Move works only
// during that life.
struct Registry {
    EdClassRecord* record;
    Registry()
    {
        RyMemInit();
        // The global registry may still hold an earlier set-up, so it is freed before it is
        // initialised. The built-in types follow at once because the properties below refer to
        // them by name.
        EdClassRegistry_Free(&gEdClassRegistry);
        EdClassRegistry_Init(&gEdClassRegistry, 256, 32, 32, 16, 16);
        EdClassRegistry_AddBuiltinTypes(&gEdClassRegistry);
        EdClassRegistry* r = &gEdClassRegistry;
        // The probe holds no useful data; it only gives addresses to measure member offsets from.
        // ints[2] comes out at 8, floats[1] at 20, position at 32, direction at 44, name at 56 and
        // shorts at 72.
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
        // The size of 2 covers only the first of the two shorts, which is also the only one
        // MakeRecords fills.
        EdClass_AddProperty(record, new EdRef(r, "Short", "S", EdMemberOffset(probe, probe.shorts), 2, 0));
    }
    ~Registry()
    {
        // The registry does not own the properties its classes list.
        for (EdRef* p = record->firstProperty; p;) {
            // The link is read before the delete, since it lives inside the property being
            // deleted.
            EdRef* next = p->next;
            delete p;
            p = next;
        }
        // This comes last because the class record, whose list the loop above walks, was handed
        // out by the registry.
        EdClassRegistry_Free(&gEdClassRegistry);
    }

    // Every property of the object through its type's serialiser.
    void Move(Record* object, EdStream* stream) const
    {
        // The stream decides the direction: an output stream reads the object's members and an
        // input stream overwrites them. One walk serves both, so the order of properties is the
        // same for writing and reading.
        for (EdRef* p = record->firstProperty; p; p = p->next) {
            const EdFieldType& type = gEdClassRegistry.types[p->typeIndex];
            type.serialise(p->GetDataPtr(object), p->ElementSize(), 0, stream);
        }
    }
};

constexpr int kObjects = 10000;

// Gives each record different values that can be traced back to its index: record 5 has ints 20 to
// 23, floats 1.25 to 4.25 and the name "obj00005". Members not set here stay zero.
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
        // With 10,000 records the modulo changes nothing, so the names are unique, as the name
        // searches need. Eight characters and the terminator fit the 16 bytes.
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
    // Allows 128 bytes per object where a Record takes 76, which leaves room for what the streams
    // add. The block is allocated once, outside the timing.
    std::vector<uint8_t> block(kObjects * 128);
    int64_t bytes = 0;
    for (auto _ : state) {
        uint32_t out = RyFileMemOpen(block.data(), static_cast<uint32_t>(block.size()), 1);
        {
            EdFileOutputStream stream(out, false);
            for (Record& r : records) registry.Move(&r, &stream);
        }
        // Read after the output stream's scope has ended and before the file is closed. The
        // position is the length written, and the read below opens the block at exactly that
        // length.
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
    // Doubled because each iteration moves the bytes twice, out and back. The last iteration's
    // length stands for all of them, as the same records are written each time.
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}
BENCHMARK(BM_EditStreamRoundTrip)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes copied out and back with memcpy.
void BM_EditStreamMemcpy(benchmark::State& state)
{
    std::vector<Record> records = MakeRecords();
    // For 10,000 records this is 760,000 bytes each way, without the bytes the streams may add of
    // their own.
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
    // Both pointers are borrowed and must be set before the container is searched. The manager
    // reports one class, so the class arguments below are ignored.
    EdClassRecord* record = nullptr;
    std::vector<Record>* objects = nullptr;
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t) override { return record; }
    void* NextObject(EdClassRecord*, void* current) override
    {
        // Null asks for the first object; otherwise the next is one Record further on. After the
        // last of 5,000 the pointer equals data() + 5000 and the walk ends with null. The vector
        // must not grow during a walk, or the current pointer would go stale.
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
        // 997 shares no factor with 5000, so all the names are visited before one repeats, in
        // jumps: 0, 997, 1994, 2991, 3988, 4985, 982. This keeps the result from depending on one
        // lucky position.
        i = (i + 997) % 5000;
    }
    // The manager lives on this stack, so the container is made to forget it before it is deleted.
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
        // The name is a char array, so each look-up also builds a std::string key, and that cost
        // is part of the time.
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
        // The returned address points into the vector and holds only until the vector has to grow.
        // The benchmark therefore reserves space for all the objects before it loads.
        objects.push_back(Record{});
        return &objects.back();
    }
    void* NextObject(void* current, void*) override
    {
        if (!current)
            return objects.empty() ? nullptr : &objects.front();
        // Turns the pointer back into an index, so current must be an address inside this vector.
        // Null starts the walk, and null also ends it.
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
    // The class and its helper are linked both ways: the record leads to the pool for creating and
    // walking objects, and the pool knows which class it serves.
    registry.record->helper = &pool;
    pool.classRecord = registry.record;
    const std::vector<Record> records = MakeRecords();
    // Twice the room per object of the edit-stream benchmark, because this stream also carries the
    // class list, the object list and a chunk for each object.
    std::vector<uint8_t> block(kObjects * 256);
    int64_t bytes = 0;
    for (auto _ : state) {
        // The read half empties and refills the pool, so each turn starts again from the master
        // records. This copy is inside the timed loop.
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
        // Loading adds objects one at a time through CreateObject. With the space reserved, the
        // addresses already handed out stay valid during the load.
        pool.objects.reserve(kObjects);
        const uint32_t in = RyFileMemOpen(block.data(), static_cast<uint32_t>(bytes), 0);
        {
            EdFileInputStream stream(in);
            EdSerialiseContext context;
            context.stream = &stream;
            ClassEditor_SerialiseAll(&gEdClassRegistry, &context);
        }
        RyFileClose(in);
        // Catches a load that created too few or too many objects, which would otherwise show up
        // only as a misleading time.
        if (pool.objects.size() != size_t(kObjects))
            state.SkipWithError("objects lost");
    }
    // Locals are destroyed in reverse order, so the pool goes before the registry. Clearing the
    // link keeps the registry's teardown from reaching a dead helper.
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
    // The fixed seed gives both allocator benchmarks the same sequence of sizes on each run.
    uint32_t x = 12345;
    for (uint32_t& s : sizes) {
        x = x * 1103515245u + 12345u;
        // Takes the high bits, because the low bits of such a generator repeat after short
        // periods. The remainder is 0 to 1999, so the sizes run from 4 to 2003 bytes.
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
    // A window of 256 blocks: turn i frees what turn i - 256 allocated in the same slot. At most
    // 256 * 2003 bytes, about half a megabyte, is live at once, far below the 64 MiB range.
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
    // A run shorter than 256 turns leaves some slots null, hence the check. The blocks are given
    // back while the manager and its buffer still exist.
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
        // free accepts null, so the first pass over the window needs no check.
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
    // The sample number makes each path unique while the group repeats every 40: index 41 gives
    // "sfx\group1\sample41". The long common beginnings make comparing paths more costly than
    // comparing short names.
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
    // These references are kept until the timing is over, so the look-ups run against resources
    // that are still held.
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
        // A new reference is filled on each turn and released again, so the time covers that
        // release as well as the search.
        ResourceLoader_Find(&found, loader->current, infos[i].get(), 0);
        benchmark::DoNotOptimize(found.resource);
        found.Release();
        // 7 shares no factor with 8000, so all the paths are visited before one repeats. The map
        // benchmark uses the same step.
        i = (i + 7) % infos.size();
    }
    // The references are given up before the loader they came from is destroyed.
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

#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"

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
    // Member initialisers run before the constructor body, so names is already filled when the
    // loop reads it, although it is declared further down.
    FullTable()
    {
        SoundInterface_Setup(&sound);
        for (const std::string& name : names) {
            SfxSample record = SfxSample_Defaults();
            // Each record gets its own copy of the name, with one byte more than size() for the
            // terminator.
            record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(name.size() + 1), 1, "bench"));
            std::memcpy(record.name, name.c_str(), name.size() + 1);
            // Clears the bits under kSfxHandleMask, then sets bit 0, and leaves the other default
            // flags alone.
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
        // Goes through the names in order and wraps after the last, with a comparison in place of
        // a division inside the timed loop.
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
        // The length leaves out the terminator, and nothing is looked up or compared afterwards.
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
    // Sfx_Play is not given a container, so the benchmark makes its own the current one and puts
    // the old one back at the end.
    gCurrentLevelContainer = container;
    for (int i = 0; i < 120; ++i) {
        uint32_t handle = 0;
        Sfx_Play(&table.sound, i, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    }
    // The loop flag is set before the sample starts. This voice comes on top of the 120 above, and
    // its handle is kept so the refresh case can pass it again on each turn.
    table.sound.samples[200].flags |= kSfxLoop;
    uint32_t loop = 0;
    Sfx_Play(&table.sound, 200, nullptr, &loop, 1.0f, 1.0f, -1, 0, 8);
    const bool refresh = state.range(0) == 1;
    int32_t sample = 300;
    for (auto _ : state) {
        if (refresh) {
            Sfx_Play(&table.sound, 200, nullptr, &loop, 0.5f, 1.0f, -1, 0, 8);
        } else {
            // A handle of zero asks for a new start; the refresh case instead passes the handle it
            // got before the loop.
            uint32_t handle = 0;
            Sfx_Play(&table.sound, sample, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
            // The slot taken from the new handle leads to the voice's object. Without destroying
            // it the free slots would run out after a few turns, and later starts would measure a
            // full table.
            manager->DestroyObject(table.sound.voices[SfxHandle_Slot(handle)].object, 0, 0, 0);
            // Cycles through samples 300 to 1000, 701 in all, which keeps clear of samples 0 to
            // 119 and 200 that are already playing.
            sample = sample == 1000 ? 300 : sample + 1;
        }
    }
    state.SetLabel(refresh ? "refresh" : "start");
    gCurrentLevelContainer = saved;
    // The slot is emptied before the manager is deleted, so the container does not keep a pointer
    // to freed memory when it is deleted in turn.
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

// Sets up the global particle module with memory and a type that belong to this object. The module
// keeps their addresses, so the object must stay where it is and outlive the calls that use the
// module.
struct ParticleBench {
    ParticleBench()
    {
        Particles_Configure(256, 0, 0);
        // The size is asked for only after Particles_Configure has set the counts it depends on.
        // Sixteen bytes are added on top of what the module requests.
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
        // Setting the wanted count to 0 only releases the blocks. Running the pass inside the loop
        // lets each turn begin with the same free blocks.
        Particles_ProcessEvents(0);
        benchmark::DoNotOptimize(particleModule.normal.used);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ParticleBlocksSpinLock);

static void BM_ParticleBlocksMutexVector(benchmark::State& state)
{
    std::vector<RyPartBlock> blocks(256);
    // The free list works as a stack, so the four blocks returned last are the next ones taken. It
    // starts full with 256 entries and never exceeds that, so push_back does not allocate in the
    // timed loop.
    std::vector<RyPartBlock*> free;
    for (RyPartBlock& block : blocks)
        free.push_back(&block);
    std::mutex lock;
    RyPartBlock* taken[4];
    for (auto _ : state) {
        {
            // The inner braces end this guard before the second one is made. Without them the same
            // thread would lock a std::mutex it already holds.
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
#include "gameapi/kine/CollisionQueries.h"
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
        // Six wide slabs at mixed heights all cross the probe's line. The list is not sorted, so
        // the search cannot rely on the order in which bodies were added.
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
            // The clutter fills an 8 by 8 grid from (3, 3) to (24, 24) in x and z, while the
            // probes go down at (0.5, 0.5). These 64 boxes therefore cost search time without
            // giving hits.
            b->SetPosition(KineVec(float(i % 8) * 3.0f + 3.0f, 0.0f, float(i / 8) * 3.0f + 3.0f));
            scene.AddEntity(b);
            bodies.push_back(b);
        }
    }
    ~ProbeScene()
    {
        // Each body leaves the scene before it is deleted. The scene itself is a member and is
        // destroyed after this body has run.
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
    // The world pointer is global and the scene is local, so it is cleared before the scene goes
    // out of scope.
    Collision_SetWorld(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollisionFindGround);

void BM_KineSceneAllHitsRay(benchmark::State& state)
{
    ProbeScene s;
    KineRay ray;
    ray.origin = KineVec(0.5f, 50.0f, 0.5f);
    // This is the whole path and not a unit direction: the ray runs from y = 50 to y = -50 and so
    // passes all six slabs, which lie between -8 and 4.
    ray.displacement = KineVec(0.0f, -100.0f, 0.0f);
    ray.flags = CAST_NORMAL | CAST_POINT | CAST_EXIT;
    ray.layerMask = 1;
    for (auto _ : state) {
        // A new collector on each turn keeps hits from piling up between casts; making it is part
        // of the time.
        AllPointCollector all;
        s.scene.CastRay(ray, all);
        benchmark::DoNotOptimize(all.hits);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KineSceneAllHitsRay);

} // namespace

// ---- light search and light-set evaluation

#include "gameapi/lights/RTLSearch.h"

#include <array>

namespace {

// Twelve lights of mixed types over a 40 x 40 area, and a 4 x 4 grid whose
// cells list the lights that reach them.
struct LightBlockFixture {
    // The grid points to cells, and cells points into cellLists, so a copied fixture would still
    // refer to the original. Use it in place.
    RTLBlock block{};
    std::vector<std::vector<int8_t>> cellLists;
    std::vector<const int8_t*> cells;
    RTLGrid grid{};
    std::vector<std::array<float, 3>> points;

    LightBlockFixture()
    {
        static const uint8_t kTypes[kRTLRecordCount] = {5, 1, 2, 2, 3, 4, 9, 9, 2, 6, 8, 7};
        for (int i = 0; i < kRTLRecordCount; ++i) {
            RTLRecord& r = block.records[i];
            r.type = kTypes[i];
            // Places the lights in three rows of four: x is 5, 15, 25 or 35 and z is 5, 18 or 31.
            // Light 6 stands at x = 25, z = 18.
            r.position[0] = float(i % 4) * 10.0f + 5.0f;
            r.position[2] = float(i / 4) * 13.0f + 5.0f;
            r.direction[1] = -1.0f;
            r.colour[0] = r.colour[1] = r.colour[2] = 1.0f;
            r.inner = 2.0f;
            r.outer = 12.0f;
            r.spotCosine = 0.5f;
            r.multiplier = 1.0f;
            r.chainPrev = r.chainNext = kRTLChainNone;
            r.flags = (i % 3 == 0) ? (kRTLFlagCastShadows | kRTLFlagSpecular) : 0;
        }
        grid = RTLGrid{4, 4, 0.1f, 0.0f, 0.0f, nullptr};
        cellLists.resize(16);
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x) {
                std::vector<int8_t>& list = cellLists[size_t(z * 4 + x)];
                // Holds the place of the count, which is written once the list is complete; the
                // light indices follow it.
                list.push_back(0);
                const float cx = float(x) * 10.0f + 5.0f, cz = float(z) * 10.0f + 5.0f;
                for (int i = 0; i < kRTLRecordCount; ++i) {
                    const float dx = block.records[i].position[0] - cx, dz = block.records[i].position[2] - cz;
                    // Compares squared distances, so the limit is 361. For cell 0, centred on (5,
                    // 5), light 1 is 10 away and is listed, while light 2 is 20 away (400) and is
                    // not. The finished list is 4, 0, 1, 4, 5: the count and then four lights.
                    if (dx * dx + dz * dz < 19.0f * 19.0f)
                        list.push_back(int8_t(i));
                }
                list[0] = int8_t(list.size() - 1);
            }
        // The raw pointers are taken only now, because a push_back could have moved a list's
        // storage.
        for (const std::vector<int8_t>& list : cellLists)
            cells.push_back(list.data());
        grid.cells = cells.data();
        uint32_t seed = 12345;
        for (int i = 0; i < 1000; ++i) {
            std::array<float, 3> p{};
            for (float& v : p) {
                seed = seed * 1664525u + 1013904223u;
                // Keeps the upper 24 bits, which a float holds exactly, and scales them to 0 up to
                // but not including 40. The height is then cut to a tenth, below 4.
                v = float(seed >> 8) / float(1u << 24) * 40.0f;
            }
            p[1] = p[1] * 0.1f;
            points.push_back(p);
        }
    }
};

// RTL_FindLights for 1,000 object positions against a full block; argument 1
// searches through the spatial grid.
void BM_RTLFindLights1000(benchmark::State& state)
{
    LightBlockFixture f;
    // Null makes argument 0 the search without a grid; the lights and points are the same in both
    // cases.
    f.block.grid = state.range(0) ? &f.grid : nullptr;
    RTLLightResult result{};
    for (auto _ : state) {
        for (const std::array<float, 3>& p : f.points) {
            // The result is reused for all the points, so it is prepared again before each search
            // to keep one point's lights out of the next.
            RTL_PrepareResult(&result);
            RTL_FindLights(&f.block, &result, p.data(), nullptr, nullptr, -1, 1, 0);
        }
        benchmark::DoNotOptimize(result.countD);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.points.size()));
}
BENCHMARK(BM_RTLFindLights1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// LightSet_Evaluate with three directional, eight point and four spot lights.
void BM_LightSetEvaluate(benchmark::State& state)
{
    std::vector<RTLRecord> lights(15);
    for (size_t i = 0; i < lights.size(); ++i) {
        RTLRecord& r = lights[i];
        // The index ranges must match the slots filled below: lights 0 to 2 are directional, 3 to
        // 10 are points and 11 to 14 are spots.
        r.type = i < 3 ? 4 : i < 11 ? 2 : 9;
        r.colour[0] = 0.5f + float(i) * 0.03f;
        r.colour[1] = r.colour[2] = 0.5f;
        r.position[0] = float(i);
        r.direction[2] = 1.0f;
        r.inner = 1.0f;
        r.outer = 8.0f;
        r.spotCosine = 0.7f;
        r.multiplier = 1.0f;
    }
    // The slots hold plain pointers into lights, so that vector must not be resized from here on.
    LightSetRecord set{};
    for (int i = 0; i < 3; ++i)
        set.directional[i] = LightSetSlot{&lights[size_t(i)], 1.0f, {}, {}};
    set.pointCount = 8;
    for (int i = 0; i < 8; ++i) {
        set.points[i] = LightSetPoint{};
        set.points[i].light = &lights[size_t(3 + i)];
        set.points[i].weight = 0.8f;
    }
    set.spotCount = 4;
    for (int i = 0; i < 4; ++i) {
        set.spots[i] = LightSetPoint{};
        set.spots[i].light = &lights[size_t(11 + i)];
        set.spots[i].weight = 0.6f;
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(set.cameraMatrix, identity, sizeof identity);
    // The translation stands in elements 12 to 14, which puts the object at (2, 0, 3).
    const float objectMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 3, 1};
    for (auto _ : state) {
        LightSet_Evaluate(objectMatrix, nullptr, &set, 1.0f);
        benchmark::DoNotOptimize(set.ambientSum[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LightSetEvaluate);

// A level of 300 dynamic crates in a 15 x 10 grid of stacks two high over a
// fixed floor, either as rigid objects of a physics manager (step and
// write-back) or as bare bodies of a scene (step only).
constexpr int kCrates = 300;

RigidBody* Floor()
{
    KineMatrix pose = KineIdentity();
    // The last row of the pose is the position. The floor's centre lies one unit below zero, and
    // the crates are placed upwards from there.
    pose.row[3] = KineVec(0, -1, 0, 1);
    return kinetest::MakeBoxBody(KineVec(40, 1, 40, 1), pose, 0.0f);
}

RigidBody* Crate(int i)
{
    KineMatrix pose = KineIdentity();
    // Column, layer and row come from one index: crate 200 gets x = 5 * 1.5 = 7.5, y = 1.51 and z
    // = 3 * 1.5 = 4.5. That is straight above crate 50, since crates i and i + 150 share a column
    // and row.
    pose.row[3] = KineVec(float(i % 15) * 1.5f, 0.5f + float(i / 150) * 1.01f, float((i / 15) % 10) * 1.5f, 1);
    return kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 1), pose, 1.0f);
}

void BM_KineManagerUpdate(benchmark::State& state)
{
    Kine_StartUp();
    LevelContainer container{"Bench", nullptr};
    KineManager manager(&container, 0);
    RigidBody* floor = Floor();
    // The floor goes into the scene directly and never becomes an object of the manager, so it is
    // removed and deleted by hand at the end.
    manager.scene->AddEntity(floor);
    EdCreationContext context{1, -1, 0};
    RyHSpecial none{};
    for (int i = 0; i < kCrates; ++i) {
        auto* object = new RigidObject(&context, none, 0);
        object->AttachBody(Crate(i));
        manager.scene->AddEntity(object->body);
        manager.AddObject(object);
    }
    // Resting stacks fall asleep; both benchmarks keep every crate awake.
    for (auto _ : state) {
        // Only the manager's rigid objects are woken; the cost of this walk is timed here, as is
        // the matching loop in the bare benchmark.
        for (EntityObject* o = manager.rigids.first; o; o = o->nextEntity)
            static_cast<RigidObject*>(o)->Body()->Wake();
        manager.Step(1.0f / 60.0f, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCrates);
    // Unlinks each object before deleting it and reads the head of the list again each time, so no
    // link is followed out of a deleted object.
    while (EntityObject* o = manager.rigids.first) {
        manager.rigids.Unlink(o);
        delete o;
    }
    manager.scene->RemoveEntity(floor);
    delete floor;
}
BENCHMARK(BM_KineManagerUpdate)->Unit(benchmark::kMicrosecond);

void BM_KineSceneStepBare(benchmark::State& state)
{
    Kine_StartUp();
    auto* scene = new KineScene(1280);
    // The floor is put in first, which is why the waking loop starts at index 1.
    std::vector<RigidBody*> bodies{Floor()};
    for (int i = 0; i < kCrates; ++i)
        bodies.push_back(Crate(i));
    for (RigidBody* b : bodies)
        scene->AddEntity(b);
    KineLocalList<Entity, 2048> moved;
    for (auto _ : state) {
        for (size_t i = 1; i < bodies.size(); ++i)
            bodies[i]->Wake();
        // Empties the list before each step, so results do not build up over the run. Its 2048
        // places are ample for 301 bodies.
        moved.count = 0;
        scene->Step(1.0f / 60.0f, moved);
    }
    state.SetItemsProcessed(state.iterations() * kCrates);
    for (RigidBody* b : bodies) {
        scene->RemoveEntity(b);
        delete b;
    }
    delete scene;
}
BENCHMARK(BM_KineSceneStepBare)->Unit(benchmark::kMicrosecond);

// One placement pass over 5,000 bound nodes: 100 under the root, each with
// 49 children, every node placing a plain placeable.
void BM_SceneNodePlaceTree(benchmark::State& state)
{
    LevelContainer container{"Bench", nullptr};
    SceneNodeManager manager(&container);
    EdClassRecord record{};
    // The nodes are bound to plain pointers, so each target is allocated on its own; its address
    // then stays fixed while this vector grows.
    std::vector<std::unique_ptr<PlaceableStub>> targets;
    EdCreationContext context{1, -1, 0};
    auto bind = [&](SceneNode* node, float x) {
        targets.push_back(std::make_unique<PlaceableStub>(-1));
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        targets.back()->SetMatrix(m);
        SceneNode_Bind(node, &record, static_cast<Placeable*>(targets.back().get()));
    };
    for (int i = 0; i < 100; ++i) {
        SceneNode* top = manager.CreateNode("Top", nullptr, &context);
        bind(top, float(i));
        // 100 top nodes and 100 * 49 children make the 5,000 nodes counted as items below; change
        // that literal together with these loops.
        for (int k = 0; k < 49; ++k)
            bind(manager.CreateNode("Child", top, &context), float(i) + 0.01f * float(k));
    }
    for (auto _ : state)
        SceneNodeManager_PlaceTree(&manager, manager.root);
    state.SetItemsProcessed(state.iterations() * 5000);
    // Reads the root's first child again on each pass, so the loop ends only because Destroy takes
    // the node out of that list. The targets are still alive while their nodes are destroyed.
    while (SceneNode* n = manager.root->firstChild)
        manager.Destroy(n);
}
BENCHMARK(BM_SceneNodePlaceTree)->Unit(benchmark::kMicrosecond);

} // namespace
