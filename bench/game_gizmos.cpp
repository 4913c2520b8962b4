// The level gizmo file reader over a synthetic 10,000-gizmo file of eight
// types, beside a plain buffered read and a memcpy of the same bytes; and a
// by-name look-up over 5,000 gizmos of 40 types beside std::unordered_map
// look-ups of the same case-folded names; a 2,000-box flow's update pass
// beside a plain walk over the same flag bits, and its text's load beside the
// keyword parser reading the same text word by word.
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Measures gizmo file loading, look-up by name, and flow loading and updating, each beside a
// simpler loop over the same data. EnsureRegistry has to run first wherever a Level or the file
// bytes are made, because it registers the bench types and fills in their names. Level owns a
// gizmo system over a private arena; Population and FlowLevel build on it with named gizmos and a
// flow text. The synthetic file and the flow text are tied by name to the registered types.
constexpr int kTypes = 40;
constexpr int kLoadTypes = 8;

// A minimal gizmo whose only data is an integer and a float. Its fixed output of 1 gives flow
// boxes the same answer on each pass.
class BenchGizmo : public GizmoBase {
public:
    bool LoadData(WorldInfo*, int32_t) override
    {
        // These two reads must keep the order in which GizmoFileBytes writes the integer and the
        // float for a gizmo. Changing one side alone would shift the rest of the file.
        a = GizmoFile_ReadS32();
        b = GizmoFile_ReadFloat();
        return true;
    }
    uint32_t GetOutput(int32_t, int32_t) override { return 1; }
    int32_t a = 0;
    float b = 0;
};
class BenchManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new (std::nothrow) BenchGizmo(); }
};
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) BenchManager(); }

// Holds the type names for the whole run, because the descriptors store pointers into it. A name
// such as BenchType39 takes 12 bytes with its terminator.
char gNames[kTypes][16];
// Starts from the default descriptor, so only the name and the manager factory differ from it.
void Register(uint32_t index, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    std::snprintf(gNames[index], sizeof gNames[index], "BenchType%02u", index);
    d->name = gNames[index];
    d->hooks.createManager = MakeManager;
}

// Backing memory for the registry, kept global because the registry made from it is used again by
// later benchmarks.
std::vector<uint8_t> gPerm(1 << 20);
// This file's own registry, made once and made current again at each use
// (another benchmark may have left its own current).
void EnsureRegistry()
{
    static GizmoTypeRegistry* own = nullptr;
    // After the first call this only makes the registry current again, so the types are registered
    // once.
    if (own) {
        gGizmoTypes = own;
        return;
    }
    gGizmoTypes = nullptr;
    // One row more than there are types; the last row stays null after the forty filled ones.
    static GizmoTypeTableRow table[kTypes + 1] = {};
    for (int i = 0; i < kTypes; ++i)
        table[i] = {Register, nullptr};
    uint8_t* cursor = gPerm.data();
    uint8_t* end = gPerm.data() + gPerm.size();
    RegisterGizmoTypes(&cursor, &end, table, 1024);
    // RegisterGizmoTypes leaves its result in the global, which is why the pointer is picked up
    // from there.
    own = gGizmoTypes;
}

void Put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
void PutI32(std::string& out, int32_t v) { Put(out, &v, 4); }
// Writes a length byte that counts the terminator, then the characters and the terminator:
// gizmo_0_5 has 9 characters, so the byte is 10 and 10 bytes follow. The length has to fit one
// byte, which limits a string to 254 characters.
void PutString(std::string& out, const std::string& s)
{
    const uint8_t n = static_cast<uint8_t>(s.size() + 1);
    Put(out, &n, 1);
    Put(out, s.c_str(), s.size() + 1);
}

const std::string& GizmoFileBytes()
{
    // Built once and kept, using gNames as it stands at the first call. The registry must
    // therefore exist before that call, or the type names would be stored empty for the rest of
    // the run.
    static const std::string bytes = [] {
        std::string file;
        PutI32(file, 11);
        for (int t = 0; t < kLoadTypes; ++t) {
            // Each section is assembled on its own because its byte length is written ahead of it.
            std::string section;
            PutI32(section, 0);
            // Eight types share 10,000 gizmos, so each section announces and holds 1,250.
            PutI32(section, 10000 / kLoadTypes);
            for (int i = 0; i < 10000 / kLoadTypes; ++i) {
                PutI32(section, i);
                const float f = 0.5f * static_cast<float>(i);
                Put(section, &f, 4);
                // The name carries both type and index, so no two gizmos in the file share one.
                // With it, the record for gizmo_0_5 comes to 4 + 4 + 11 + 12 + 2 + 4 + 1 = 38
                // bytes.
                PutString(section, "gizmo_" + std::to_string(t) + "_" + std::to_string(i));
                const float p[3] = {f, 1.0f, -f};
                Put(section, p, 12);
                const uint8_t bytes3[2] = {1, 0};
                Put(section, bytes3, 2);
                PutI32(section, i * 3);
                const uint8_t noLink = 0;
                Put(section, &noLink, 1);
            }
            const std::string name = gNames[t][0] ? gNames[t] : "";
            PutI32(file, static_cast<int32_t>(name.size()));
            Put(file, name.data(), name.size());
            PutI32(file, static_cast<int32_t>(section.size()));
            file += section;
        }
        // This zero stands where the next section's name length would be.
        PutI32(file, 0);
        file.push_back('\0');
        return file;
    }();
    return bytes;
}

struct Level {
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 16);
    LevelRecord record;
    WorldInfo world;
    GizmoSys* sys = nullptr;
    Level()
    {
        // The world gets its level record before the gizmo system is created from it, and the
        // finished system is stored back in the world afterwards.
        world.level = &record;
        uint8_t* cursor = arena.data();
        uint8_t* end = arena.data() + arena.size();
        sys = CreateGizmoSys(&world, &cursor, &end);
        world.gizmoSys = sys;
    }
    // The destructor body runs before the members are destroyed, so the system goes while its
    // world and arena still exist.
    ~Level() { GizmoSys_Destroy(sys); }
};

void BM_GizmoFileLoad(benchmark::State& state)
{
    EnsureRegistry();
    std::string bytes = GizmoFileBytes();
    for (auto _ : state) {
        // A fresh level for each pass keeps gizmos from piling up. Creating and destroying it
        // falls inside the timed loop, so the figure covers more than the reading.
        Level level;
        // Source and memory pointer are set before each open, so each pass reads the file from its
        // beginning.
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        BufferedDataFile_Open("bench.giz", 0);
        benchmark::DoNotOptimize(LoadGizmoSysOpen(level.sys, &level.world));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GizmoFileLoad)->Unit(benchmark::kMillisecond);

void BM_GizmoFilePlainRead(benchmark::State& state)
{
    EnsureRegistry();
    std::string bytes = GizmoFileBytes();
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        BufferedDataFile_Open("bench.giz", 0);
        // Takes the whole file in one call, giving the cost of the buffered layer without any
        // parsing.
        benchmark::DoNotOptimize(BufferedDataFile_Read(out.data(), static_cast<int32_t>(out.size())));
        BufferedDataFile_Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GizmoFilePlainRead)->Unit(benchmark::kMillisecond);

void BM_GizmoFileMemcpy(benchmark::State& state)
{
    // Needed even for a plain copy: if this benchmark runs alone, GizmoFileBytes is first called
    // here and takes the type names from the registry's setup.
    EnsureRegistry();
    const std::string& bytes = GizmoFileBytes();
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GizmoFileMemcpy)->Unit(benchmark::kMillisecond);

// 5,000 gizmos spread over the 40 types; the names asked for, in a fixed scattered order.
struct Population {
    Level level;
    std::vector<std::string> asked;
    Population()
    {
        for (int i = 0; i < 5000; ++i) {
            // Gizmos are dealt out in turn, so each type holds 125 and gizmo 83 belongs to type 3.
            GizmoManager* m = GizmoSys_GetManager(level.sys, i % kTypes);
            GizmoBase* g = GizmoManager::CreateGizmo(m, &level.world, nullptr, 0, 0);
            std::snprintf(g->name, sizeof g->name, "Gizmo_%d", i);
        }
        // The unsigned product wraps at 32 bits before the modulo, which scatters the order: i = 1
        // asks for gizmo_761 and i = 2 for gizmo_4226. The results stay below 5,000, so each name
        // exists. The lower-case g differs from the stored Gizmo_ names, so a look-up has to
        // ignore case.
        for (int i = 0; i < 1000; ++i)
            asked.push_back("gizmo_" + std::to_string((i * 2654435761u) % 5000));
    }
};

void BM_GizmoSysFindGizmo(benchmark::State& state)
{
    EnsureRegistry();
    Population population;
    // Type -1 is no manager's index, so the search is not tied to one type.
    for (auto _ : state)
        for (const std::string& name : population.asked)
            benchmark::DoNotOptimize(GizmoSys_FindGizmo(population.level.sys, -1, name.c_str()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_GizmoSysFindGizmo)->Unit(benchmark::kMicrosecond);

std::string Fold(const std::string& s)
{
    std::string out = s;
    // The cast to unsigned char is required, because toupper is undefined for negative values
    // other than EOF.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    EnsureRegistry();
    Population population;
    std::unordered_map<std::string, GizmoBase*> byName;
    for (int t = 0; t < kTypes; ++t) {
        GizmoManager* m = GizmoSys_GetManager(population.level.sys, t);
        // The keys are folded once while the map is built, outside the timed loop.
        for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            byName.emplace(Fold(g->name), g);
    }
    for (auto _ : state)
        for (const std::string& name : population.asked) {
            // The asked name is folded inside the timed loop, so the map pays for ignoring case
            // just as the gizmo search must.
            auto it = byName.find(Fold(name));
            benchmark::DoNotOptimize(it);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);

// 400 chains of four reversing gizmo boxes, each chain closed by an All
// condition that feeds the next chain: 2,000 boxes over 1,600 gizmos.
constexpr int kChains = 400;
std::string FlowText()
{
    std::string text;
    for (int c = 0; c < kChains; ++c) {
        // Boxes are numbered by their place in the text, five to a chain. Chain 1 has gizmo boxes
        // 5 to 8 and closing box 9; box 5 names closing box 4 as its parent, and box 8 names 9 as
        // its child.
        const int base = c * 5;
        for (int k = 0; k < 4; ++k) {
            const int id = base + k;
            text += "FlowBox {\n";
            if (k > 0)
                text += "\tParent " + std::to_string(id - 1) + " 0\n";
            else if (c > 0)
                text += "\tParent " + std::to_string(base - 1) + " 0\n";
            text += "\tChild " + std::to_string(id + 1) + "\n\tName \"box" + std::to_string(id) + "\"\n";
            // Gizmo numbers skip the closing boxes, so chain 1 uses g4 to g7. They must match the
            // names and the type that FlowLevel places.
            text += "\tGizmo {\n\t\tType \"BenchType00\"\n\t\tName \"g" + std::to_string(c * 4 + k) +
                    "\"\n\t\tReverse\n\t}\n}\n";
        }
        text += "FlowBox {\n\tParent " + std::to_string(base + 3) + " 0\n";
        // The last closing box has no chain after it and so gets no child.
        if (c + 1 < kChains)
            text += "\tChild " + std::to_string(base + 5) + "\n";
        text += "\tCondition {\n\t\tType All\n\t}\n}\n";
    }
    return text;
}

struct FlowLevel {
    Level level;
    std::string text = FlowText();
    GIZFLOW* flow = nullptr;
    explicit FlowLevel(bool placeGizmos = true)
    {
        GizmoManager* m = GizmoSys_GetManager(level.sys, 0);
        // With placeGizmos false the loop ends at once and the flow text names gizmos that do not
        // exist.
        for (int i = 0; placeGizmos && i < kChains * 4; ++i) {
            GizmoBase* g = GizmoManager::CreateGizmo(m, &level.world, nullptr, 0, 0);
            std::snprintf(g->name, sizeof g->name, "g%d", i);
        }
    }
    // Returns a new flow that the caller must delete; it is not stored in the flow member.
    GIZFLOW* Load()
    {
        return GIZFLOW_Load(nullptr, level.sys, nullptr, 0, 0, text.data(), static_cast<uint32_t>(text.size()));
    }
    // Loaded, reset and run until every chain has fired.
    void Settle()
    {
        // Call this once per object: it overwrites the flow pointer that the destructor deletes.
        flow = Load();
        GIZFLOW_Reset(flow, nullptr, 0);
        for (int i = 0; i < 8; ++i)
            GIZFLOW_Update(flow);
    }
    // Deleting the flow here, before the members are destroyed, means the gizmo system it was
    // loaded against still exists.
    ~FlowLevel() { delete flow; }
};

void BM_FlowUpdate(benchmark::State& state)
{
    EnsureRegistry();
    FlowLevel f;
    // Settling happens before timing, so the loop measures the steady state and not the first
    // firing of the chains.
    f.Settle();
    for (auto _ : state)
        GIZFLOW_Update(f.flow);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.flow->boxes.count));
}
BENCHMARK(BM_FlowUpdate)->Unit(benchmark::kMicrosecond);

// The same boxes in the same order, reading each box's state bits and its parents' output bits.
void BM_FlowPlainWalk(benchmark::State& state)
{
    EnsureRegistry();
    FlowLevel f;
    f.Settle();
    for (auto _ : state) {
        uint32_t on = 0;
        for (FLOWBOX* b = f.flow->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b)) {
            b->updateMark = static_cast<uint8_t>(b->updateMark + 1);
            // Boxes with neither flag skip the walk over their parents. A link without a box adds
            // nothing to the count.
            if (b->flags & (kFlowPending | kFlowReverseArmed))
                for (FLOWLINK* l = b->parents.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
                    on += l->box && (l->box->flags & kFlowOutput);
        }
        benchmark::DoNotOptimize(on);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.flow->boxes.count));
}
BENCHMARK(BM_FlowPlainWalk)->Unit(benchmark::kMicrosecond);

void FlowLoad(benchmark::State& state, bool placeGizmos)
{
    EnsureRegistry();
    FlowLevel f(placeGizmos);
    for (auto _ : state)
        delete f.Load();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}
void BM_FlowLoad(benchmark::State& state) { FlowLoad(state, true); }
BENCHMARK(BM_FlowLoad)->Unit(benchmark::kMillisecond);
// Without gizmos to bind: the reading alone.
void BM_FlowLoadUnbound(benchmark::State& state) { FlowLoad(state, false); }
BENCHMARK(BM_FlowLoadUnbound)->Unit(benchmark::kMillisecond);

void BM_FlowTextParserWords(benchmark::State& state)
{
    std::string text = FlowText();
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("bench", text.data(), static_cast<uint32_t>(text.size()));
        char word[64];
        int32_t words = 0;
        // The outer loop moves on until no line is left, the inner one until the line has no more
        // words, so the whole text is split without acting on a keyword.
        while (RyParNextLine(p) > 0)
            while (RyParReadWord(p, word, sizeof word))
                ++words;
        RyParCloseFile(p);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FlowTextParserWords)->Unit(benchmark::kMillisecond);
} // namespace
