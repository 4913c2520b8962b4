/*
 * Measures the path from a material description to a usable shader, and the dispatch of a display
 * list that draws with such shaders. A material goes through a ShaderMtlDescFilter into either a
 * hashed key or generated vertex and pixel text, and the text goes through the compiler into code
 * and constant tables. Setup such as parsing the source or building the list stays outside the
 * timed loops. The benchmarks share process globals (ryShaderLevel, ryShaderManager,
 * ryShaderTable, ryDevice, ryUniformTable), so a fixture has to set them before use and two
 * managers must not be alive together.
 */
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A textured, lit material with a second layer.
RYMTL TexturedMaterial()
{
    RYMTL m{};
    m.stateA = 1u << 28;
    m.desc.diffuseMapTID[0] = 1;
    m.desc.diffuseMapTID[1] = 2;
    m.desc.bytes6[2] = 2;
    RyMtlSetFlag(m.desc, 6, true); // layer 1 present
    m.desc.bytes4[0] = 1;
    return m;
}

struct Builder {
    // The body runs after the in-class initialisers, so both string buffers are zeroed before they
    // are created. The embedded source is parsed here once and not in each timed iteration.
    Builder() : builder(std::make_unique<HLSLShaderBuilder>(0, 1))
    {
        builder->Parse(RyEmbeddedShaderSource, RyEmbeddedShaderSourceLength);
        builder->SetShaderModel(6, 8, 2);
        builder->AddUniformArrayLimit("skinMatrix", 24);
        StringBufferCreate(&vertex, 71680);
        StringBufferCreate(&pixel, 71680);
    }
    ~Builder()
    {
        // Frees the text memory explicitly; the builder itself goes afterwards with its
        // unique_ptr.
        StringBufferDestroy(&vertex);
        StringBufferDestroy(&pixel);
    }
    std::unique_ptr<HLSLShaderBuilder> builder;
    StringBuffer vertex{};
    StringBuffer pixel{};
};

// One vertex and pixel text pair from the embedded source: the preamble,
// three silent runs and two output runs.
void BM_ShaderGeneratePair(benchmark::State& state)
{
    ryShaderLevel = 6;
    Builder b;
    const RYMTL m = TexturedMaterial();
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    for (auto _ : state) {
        // The same builder, filter and buffers serve each iteration, so neither parsing nor buffer
        // allocation by the fixture enters the time.
        ShaderBuilderGen::Generate(b.builder.get(), &filter, &b.vertex, &b.pixel);
        benchmark::DoNotOptimize(b.vertex.buffer);
    }
    // The lengths are read once after the loop, so the byte rate takes the last pair's size as the
    // size of every pair.
    state.SetBytesProcessed(state.iterations() * (b.vertex.length + b.pixel.length));
}
BENCHMARK(BM_ShaderGeneratePair);

// The anchor: copying as many bytes as one generated pair holds.
void BM_MemcpyGeneratedSize(benchmark::State& state)
{
    ryShaderLevel = 6;
    Builder b;
    const RYMTL m = TexturedMaterial();
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    // One untimed generation supplies the byte count, which keeps the copy the same size as the
    // pair from BM_ShaderGeneratePair. Material, filter arguments and level must therefore match
    // that benchmark.
    ShaderBuilderGen::Generate(b.builder.get(), &filter, &b.vertex, &b.pixel);
    const size_t bytes = static_cast<size_t>(b.vertex.length + b.pixel.length);
    // Both vectors are written when constructed, so their memory is already touched before the
    // timed copies begin.
    std::vector<char> from(bytes, 'x'), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the copied bytes are read, so that it cannot drop the memcpy
        // or merge repeated copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyGeneratedSize);

// What every shader fetch pays: the filter and the key with its hash.
void BM_ShaderKeyPerFetch(benchmark::State& state)
{
    ryShaderLevel = 6;
    const RYMTL m = TexturedMaterial();
    for (auto _ : state) {
        // Filter and key are built inside the loop because their construction is part of the cost
        // being measured. The hash is handed to DoNotOptimize below, otherwise the whole
        // computation could be removed.
        const ShaderMtlDescFilter filter(&m.desc, &m, 0x04, 0);
        ShaderObjectKey key;
        uint32_t hash = 0;
        key.Compute(&hash, filter, 0);
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_ShaderKeyPerFetch);

} // namespace

// ---------------------------------------------------------------------------
// Shader objects: a fetch that finds its object, a cache file's load and the
// compile it saves, and the device calls of display-list execution with the
// state caches on and off.

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/shaderbuilder/d3d/rymaterialdraw_pc.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace objects_bench {

// A small stand-alone material source: the vertex program transforms the position by world and
// then viewProj, and the pixel program returns layer0_diffuse. It keeps parsing and compiling
// short next to the embedded source that feature_table_bench uses.
const char kFlatMaterial[] = "#define UBERSHADER\n"
                             "#if defined(_SHADERBUILDER_DEBUG)\n"
                             "#pragma ry2_anchorPoint(uniform)\n"
                             "#pragma ry2_anchorPoint(attribute)\n"
                             "#pragma ry2_anchorPoint(varying)\n"
                             "#endif\n"
                             "#pragma ry2_declare(attribute, float4, position, semantic_position)\n"
                             "#pragma ry2_declare(varying, float4, hpos, semantic_position)\n"
                             "VertexOutput vertexProgram(VertexInput vin)\n"
                             "{\n"
                             "    VertexOutput vout;\n"
                             "#pragma ry2_use(attribute, position)\n"
                             "#pragma ry2_use(varying, hpos)\n"
                             "#pragma ry2_use(uniform, world)\n"
                             "#pragma ry2_use(uniform, viewProj)\n"
                             "    hpos = mul(mul(vin.position, world), viewProj);\n"
                             "    return vout;\n"
                             "}\n"
                             "float4 fragmentProgram(VertexOutput vout) : COLOR0\n"
                             "{\n"
                             "#pragma ry2_use(uniform, layer0_diffuse)\n"
                             "    return layer0_diffuse;\n"
                             "}\n";

// The user folders in a temporary home, so no cache file lands in the real one.
void TemporaryHome()
{
    // The static initialiser runs once per process, so both Manager fixtures can call this
    // function and later calls do nothing. It has to run before a manager is created, so that the
    // folders are redirected by then.
    static const bool set = [] {
        // The process id in the name keeps two benchmark runs at the same time out of each other's
        // folder.
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / ("ry-shaderbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home / "config");
        std::filesystem::create_directories(home / "data");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        // The exit handler must be a lambda without captures, so the path is held in a static. It
        // is constructed before atexit registers the handler, which means it is destroyed only
        // after the handler has run.
        static const std::filesystem::path made = home;
        std::atexit([] {
            // Selects the overload of remove_all that reports through an error code, so that a
            // failed removal does not throw during process exit.
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return true;
    }();
    (void)set;
}

// Owns the memory the shader manager is created in, together with one flat-coloured material. The
// destructor ends the manager by an explicit destructor call rather than delete, because the
// storage belongs to block, which is freed after the destructor body.
struct Manager {
    Manager() : block(RY_SHADER_MANAGER_BYTES, 0)
    {
        TemporaryHome();
        ryShaderLevel = 6;
        // The length leaves out the terminating zero that sizeof counts.
        RyShaderManagerCreate(block.data(), kFlatMaterial, uint32_t(sizeof kFlatMaterial - 1));
        // Clears the padding bytes as well as the fields, so the material has the same bytes each
        // time before the few fields below are set.
        std::memset(static_cast<void*>(&material), 0, sizeof material);
        material.stateA = 1u << 28;
        material.desc.word0 = 2;
        material.desc.diffuseColour = 0xFF3366CCu;
    }
    ~Manager() { ryShaderManager->~RyShaderManagerPC(); }
    std::vector<uint8_t> block;
    RYMTL material;
};

// Holds one reference to each compiled result, with index 0 for the vertex program and index 1 for
// the pixel program. Null entries are skipped on release, so a pair that was only half compiled
// still cleans up. It is passed by pointer, since a copy would release the same objects twice.
struct Pair {
    Tevra::ID3DXBuffer* code[2] = {};
    Tevra::ID3DXConstantTable* table[2] = {};
    ~Pair()
    {
        for (auto* c : code)
            if (c)
                c->Release();
        for (auto* t : table)
            if (t)
                t->Release();
    }
};

// Returns true only if generation and both compiles succeed. The vertex program is compiled first,
// and if it fails the pixel compile is not tried. The pair must come in empty because its pointers
// are overwritten; after a failure it may hold the vertex half, which its destructor releases.
bool Compile(RyShaderManagerPC* manager, const RYMTL& m, Pair* out)
{
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    RyShaderSources sources{};
    if (!RyShaderGenerateSources(manager, filter, 0, &sources))
        return false;
    Tevra::ID3DXBuffer* errors = nullptr;
    return RyCompileShaderCg(sources.vertexText, 0, nullptr, nullptr, "vertexProgram", "vs_3_0", 0x200, &out->code[0],
                             &errors, &out->table[0]) == 0 &&
           RyCompileShaderCg(sources.pixelText, 0, nullptr, nullptr, "fragmentProgram", "ps_3_0", 0x200,
                             &out->code[1], &errors, &out->table[1]) == 0;
}

// Seconds of one compile of the pair, measured once for the ratios.
double CompileSeconds(RyShaderManagerPC* manager, const RYMTL& m)
{
    // Measured on the first call only; later calls return the same number whatever manager and
    // material they pass. The callers here all pass the material of objects_bench::Manager, so one
    // value fits them.
    static double seconds = [&] {
        const auto start = std::chrono::steady_clock::now();
        constexpr int kRuns = 3;
        for (int i = 0; i < kRuns; ++i) {
            // Declared inside the loop, so each run starts with an empty pair and its release
            // counts towards the time. Three runs taking 30 ms together give 0.010 seconds.
            Pair p;
            Compile(manager, m, &p);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
    }();
    return seconds;
}

// The fetch that finds its object: level adjustment, filter, key and the scan.
void BM_GetShaderHit(benchmark::State& state)
{
    Manager m;
    // The first fetch is made before the loop, so the work of producing the object is not timed.
    // The filler hashes written below end in a set bit and so are never zero: slot 2 gets
    // 0x3C6EF372 | 1 = 0x3C6EF373.
    RyShaderObjectPC* first = GetShader(ryShaderManager, &m.material.desc, &m.material, 0, 0, 0, nullptr, nullptr);
    // The scan runs over a full table: the object sits in the last slot of 2000 hashes.
    for (int32_t i = 1; i < RY_SHADER_OBJECTS; ++i)
        if (&ryShaderTable.entries[i] != first)
            ryShaderTable.entries[i].keyHash = 0x9E3779B9u * uint32_t(i) | 1u;
    for (auto _ : state) {
        RyShaderObjectPC* o = GetShader(ryShaderManager, &m.material.desc, &m.material, 0, 0, 0, nullptr, nullptr);
        // Takes back one count for each fetch, so refCount does not climb with the number of
        // iterations.
        --o->refCount;
        benchmark::DoNotOptimize(o);
    }
    // An iteration-invariant rate multiplies the value by the iterations and divides by the
    // elapsed time, which gives compile time over time per fetch. With a compile of 0.01 s and a
    // fetch of 1 microsecond the counter shows 10000. CompileSeconds is called after the loop, so
    // its compiles are not in the fetch time.
    state.counters["compile_time_ratio"] =
        benchmark::Counter(CompileSeconds(ryShaderManager, m.material), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GetShaderHit);

// A cache file's load without the device: its bytes parsed and the constant
// tables read from both programs.
void BM_ShaderCacheLoad(benchmark::State& state)
{
    Manager m;
    Pair p;
    if (!Compile(ryShaderManager, m.material, &p)) {
        state.SkipWithError("the pair did not compile");
        return;
    }
    RyShaderObjectPC object{};
    // The slots are reset before BindConstants fills them from the two constant tables, and only
    // then is the object serialised.
    RyShaderObjectResetSlots(&object);
    RyShaderObjectPC::BindConstants(&object, p.table[0], p.table[1]);
    // The file image is built once in memory, so the loop measures parsing without any disk
    // access.
    const std::vector<uint8_t> file = RyShaderCacheSerialise(
        &object, static_cast<const uint8_t*>(p.code[0]->GetBufferPointer()), p.code[0]->GetBufferSize(),
        static_cast<const uint8_t*>(p.code[1]->GetBufferPointer()), p.code[1]->GetBufferSize());
    for (auto _ : state) {
        std::vector<uint8_t> vertex, pixel;
        RyShaderObjectPC loaded;
        // The key is put in place before the parse, so the object handed over already carries the
        // key the image was written with.
        std::memcpy(loaded.key, object.key, sizeof loaded.key);
        RyShaderCacheParse(file.data(), file.size(), &loaded, &vertex, &pixel);
        for (const std::vector<uint8_t>* code : {&vertex, &pixel}) {
            Tevra::ID3DXConstantTable* table = nullptr;
            // Each call hands out a table that the caller must release; without the release below,
            // every iteration would leave two tables behind.
            Tevra::D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(code->data()), &table);
            if (table)
                table->Release();
        }
        benchmark::DoNotOptimize(loaded.usedUniforms);
    }
    state.counters["compile_time_ratio"] =
        benchmark::Counter(CompileSeconds(ryShaderManager, m.material), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShaderCacheLoad);

// What the cache saves: generating and compiling the same pair.
void BM_ShaderGenerateAndCompile(benchmark::State& state)
{
    Manager m;
    for (auto _ : state) {
        // A new pair per iteration, so the previous code and tables are released and that release
        // is part of the measured time.
        Pair p;
        benchmark::DoNotOptimize(Compile(ryShaderManager, m.material, &p));
    }
}
BENCHMARK(BM_ShaderGenerateAndCompile)->Unit(benchmark::kMillisecond);

// 2000 objects over 200 materials per frame: the material states, the
// material command and a world matrix per object, counted at the device.
void DisplayListFrame(benchmark::State& state, uint8_t caches)
{
    rytest::RecordingDevice device;
    // Points the global at a local object, so it must be cleared again before this function
    // returns.
    ryDevice = &device;
    RyShaderManagerPC manager;
    manager.objects = ryShaderTable.entries;
    // The manager here is a local that borrows the shared object table. The previous pointer is
    // kept so it can be put back at the end.
    RyShaderManagerPC* previous = ryShaderManager;
    ryShaderManager = &manager;
    // Clears every record first, so that only the three ids filled in below have registers.
    std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    for (uint32_t id : {0u, 18u, 65u}) {
        RyUniformRecord& u = ryUniformTable[id];
        u.scope = RY_UNIFORM_SCOPE_VERTEX;
        u.vertexRegister = int32_t(id);
        u.pixelRegister = -1;
        // Each record starts at the register equal to its id. Id 18 covers registers 18 to 21, as
        // a 4x4 matrix needs, while 0 and 65 take one each, so the ranges do not overlap. A pixel
        // register of -1 leaves the record without a place in the pixel stage.
        u.registerCount = id == 18 ? 4 : 1;
        u.registersPerElement = id == 18 ? 4 : 1;
    }
    // Sized once and not resized afterwards, because the display list stores the addresses of
    // these elements.
    std::vector<RYMTL> materials(200);
    for (size_t i = 0; i < materials.size(); ++i) {
        RYMTL& m = materials[i];
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        // The ids run from 1 to 8 and leave slot 0 alone: i = 7 gives 8 and i = 8 gives 1 again.
        // Neighbouring materials therefore always differ in shader, and a state cache cannot skip
        // that change between them.
        m.shaderId = int16_t(1 + i % 8); // eight shader objects
        // Mixes three fields with periods 4, 3 and 2, so the combination repeats every 12
        // materials. For i = 7 the parts are 1 << 22, 1 << 20 and 2 << 28, together 0x20500000.
        m.stateA = (uint32_t(i % 4 == 3) << 22) | (uint32_t(i % 3) << 20) | (uint32_t(1 + i % 2) << 28);
        m.stateB = 40;
        m.desc.diffuseColour = uint32_t(i % 5);
    }
    // Fills the eight slots that the shader ids above refer to, so the range here must follow that
    // of shaderId.
    for (int id = 1; id <= 8; ++id) {
        RyShaderObjectPC& o = ryShaderTable.entries[id];
        RyShaderObjectReset(&o);
        o.flags = RY_SHADER_FLAG_AMBIENT;
        // The recording device only compares shader pointers.
        o.vertexShader = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(uintptr_t(0x1000 * id));
        // Made-up addresses that are unique per stage and object: object 3 gets 0x3000 for the
        // vertex shader and 0x3008 for the pixel shader. They must not be dereferenced or
        // released.
        o.pixelShader = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(uintptr_t(0x1000 * id + 8));
    }
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // One display list: each material, then its ten objects' world commands
    // (a full one, then nine that keep it), run by the render core's table.
    std::vector<RyDListCmd> list;
    // Stores only the address of the operand. Materials and matrix must therefore stay alive and
    // in place until the last dispatch.
    const auto command = [&list](uint8_t opcode, const void* operand) {
        RyDListCmd c{};
        c.opcode = opcode;
        c.kind = 3;
        c.operand = uint64_t(reinterpret_cast<uintptr_t>(operand));
        list.push_back(c);
    };
    // Has to iterate by reference; with a copy, each command would hold the address of a loop
    // variable that is gone by the time the list runs.
    for (const RYMTL& m : materials) {
        command(0x80, &m);
        for (int k = 0; k < 10; ++k)
            command(k > 0 ? 0xB2 : 0x83, world);
    }
    RyDListCmd end{};
    // Dispatch receives just a pointer to the first command and no count, so the list has to carry
    // its own end. With it the list holds 200 * 11 + 1 = 2201 commands.
    end.opcode = 0x84;
    end.kind = 4;
    list.push_back(end);
    ryStateCacheEnabled = caches;
    // Reset after the switch is set, so the first frame does not start from state remembered from
    // an earlier benchmark. It is not repeated in the loop: later frames begin with whatever the
    // previous frame left in the caches.
    RyStateCacheReset();
    size_t calls = 0;
    for (auto _ : state) {
        // Drops the calls recorded for the previous frame, so the size read below counts a single
        // frame. The counter reports the last frame run.
        device.Clear();
        RyRenderEventPush(RY_RENDER_EVENT_LAYER);
        RyRenderDispatchList(list.data());
        RyRenderEventPop();
        calls = device.calls.size();
    }
    state.counters["device_calls_per_frame"] = double(calls);
    // The table outlives this function, so the made-up addresses are removed before other code can
    // take them for real shaders.
    for (int id = 1; id <= 8; ++id)
        ryShaderTable.entries[id].vertexShader = nullptr, ryShaderTable.entries[id].pixelShader = nullptr;
    ryShaderManager = previous;
    ryCurrentMaterial = nullptr;
    ryDevice = nullptr;
    ryStateCacheEnabled = 0;
    // Leaves no register records behind, since later benchmarks use the same table.
    std::memset(ryUniformTable, 0, sizeof ryUniformTable);
}
void BM_DisplayListCachesOn(benchmark::State& state) { DisplayListFrame(state, 1); }
void BM_DisplayListCachesOff(benchmark::State& state) { DisplayListFrame(state, 0); }
BENCHMARK(BM_DisplayListCachesOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayListCachesOff)->Unit(benchmark::kMillisecond);

} // namespace objects_bench

#include "host/cg/ArbProgramLoader_test.h"

#include <string>

namespace feature_table_bench {

// Feature word B bit n (n >= 8), word D bit n, the environment flags bit n.
void B(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, n - 8, true); }
// The three helpers map their words onto one run of flags: B starts at flag 0 with bit 8, D at
// flag 24 and Env at flag 56. So B(m, 20) sets flag 12, D(m, 2) flag 26 and Env(m, 5) flag 61.
void D(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, 24 + n, true); }
void Env(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, 56 + n, true); }

// The common base of the table: an opaque material with one diffuse map and no feature flags set.
RYMTL Opaque()
{
    RYMTL m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.stateA = 1u << 28;
    m.desc.word0 = 2;
    m.desc.diffuseColour = 0xFF6699CCu;
    m.desc.diffuseMapTID[0] = 1;
    return m;
}

// One description per main feature value of the material shader.
std::vector<RYMTL> FeatureTable()
{
    std::vector<RYMTL> table;
    // Each entry starts from a new Opaque() material, so features do not carry over from one entry
    // to the next. The parameter is auto because every lambda has its own type.
    auto add = [&](auto describe) {
        RYMTL m = Opaque();
        describe(m);
        table.push_back(m);
    };
    add([](RYMTL&) {});                                              // Lambert
    add([](RYMTL& m) { B(m, 20); });                                 // unlit
    add([](RYMTL& m) { B(m, 11); });                                 // Phong
    add([](RYMTL& m) { B(m, 12); });                                 // anisotropic
    add([](RYMTL& m) { B(m, 25); });                                 // BRDF
    add([](RYMTL& m) { Env(m, 5); });                                // skin
    add([](RYMTL& m) { Env(m, 6); });                                // emissive
    add([](RYMTL& m) { B(m, 8); m.desc.bytes6[0] = 1; });            // normal map
    add([](RYMTL& m) { B(m, 9); m.desc.bytes6[0] = 1; });            // parallax map
    add([](RYMTL& m) { B(m, 13); B(m, 10); m.desc.shading[3] = 0.5f; }); // cube map with fresnel
    add([](RYMTL& m) { D(m, 2); m.desc.layerCount = 2; });          // lightmap
    add([](RYMTL& m) { Env(m, 4); });                                // vertex fog
    add([](RYMTL& m) { B(m, 27); D(m, 11); D(m, 12); D(m, 14); });   // diffuse environment
    add([](RYMTL& m) { D(m, 6); });                                  // lacquer
    add([](RYMTL& m) { B(m, 17); B(m, 18); m.desc.bitsA |= 1u << 24; }); // water
    add([](RYMTL& m) { m.desc.bitsA |= 1u << 28; });                 // fast blend
    add([](RYMTL& m) { m.desc.bitsA |= 1u << 19; });                 // vertex groups
    add([](RYMTL& m) {                                               // a layer on set 7
        // Bit 14 becomes flag 6, the same layer flag that TexturedMaterial sets directly. The flag
        // goes together with the second map and its set number in bytes6[2].
        B(m, 14);
        m.desc.bytes4[0] = 1;
        m.desc.diffuseMapTID[1] = 2;
        m.desc.bytes6[2] = 7;
    });
    return table;
}

// The entries at one index come from the same description, as both vectors are appended to
// together.
struct Texts {
    std::vector<std::string> vertex, pixel;
};

// The shader manager over the embedded material source, at level 6.
struct Manager {
    Manager() : block(RY_SHADER_MANAGER_BYTES, 0)
    {
        objects_bench::TemporaryHome();
        ryShaderLevel = 6;
        RyShaderManagerCreate(block.data(), RyEmbeddedShaderSource, uint32_t(RyEmbeddedShaderSourceLength));
    }
    ~Manager() { ryShaderManager->~RyShaderManagerPC(); }
    std::vector<uint8_t> block;
};

// Generation and compile of every description's pair.
bool GenerateAndCompile(Manager& manager, const std::vector<RYMTL>& table, Texts* out)
{
    // Stops at the first description that fails, so out may then hold the texts of the earlier
    // ones only. Compile works through the global ryShaderManager; the manager parameter is there
    // so that a caller must have one alive.
    for (const RYMTL& m : table) {
        objects_bench::Pair p;
        if (!objects_bench::Compile(ryShaderManager, m, &p))
            return false;
        if (out) {
            // The compiled code is read as zero-terminated text and copied into the string, which
            // has to happen before the pair releases its buffers at the end of this pass.
            out->vertex.push_back(static_cast<const char*>(p.code[0]->GetBufferPointer()));
            out->pixel.push_back(static_cast<const char*>(p.code[1]->GetBufferPointer()));
        }
    }
    (void)manager;
    return true;
}

void BM_FeatureTableGenerateAndCompile(benchmark::State& state)
{
    Manager manager;
    const std::vector<RYMTL> table = FeatureTable();
    for (auto _ : state)
        if (!GenerateAndCompile(manager, table, nullptr)) {
            state.SkipWithError("a description did not compile");
            return;
        }
    state.counters["pairs"] = double(table.size());
    // The inverted rate turns pairs per second into seconds per pair. The table has 18 entries, so
    // a pass of 9 seconds shows 0.5.
    state.counters["per pair"] =
        benchmark::Counter(double(table.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// One iteration already covers the whole table, so the count is fixed at one instead of being
// raised by the library.
BENCHMARK(BM_FeatureTableGenerateAndCompile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Mesa's own load of the same texts.
void BM_FeatureTableMesaLoad(benchmark::State& state)
{
    // The final 0 keeps a video driver that is already set in the environment. It must come before
    // the loader is fetched, which is where the OpenGL context is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Manager manager;
    Texts texts;
    // The texts are generated and compiled before the loop, so only the driver's loading of them
    // is timed.
    if (!GenerateAndCompile(manager, FeatureTable(), &texts)) {
        state.SkipWithError("a description did not compile");
        return;
    }
    host::cg::test::ArbProgramLoader* loader = host::cg::test::ArbProgramLoader::Get();
    if (!loader) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // One iteration loads every vertex and pixel text, 36 programs for the 18 descriptions. A
    // refused program ends the benchmark with an error, so no timing is reported for a partly
    // loaded table.
    for (auto _ : state)
        for (size_t i = 0; i < texts.vertex.size(); ++i)
            if (!loader->Load(texts.vertex[i]).accepted || !loader->Load(texts.pixel[i]).accepted) {
                state.SkipWithError("Mesa refused a program");
                return;
            }
    state.counters["pairs"] = double(texts.vertex.size());
    state.counters["per pair"] = benchmark::Counter(double(texts.vertex.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_FeatureTableMesaLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace feature_table_bench
