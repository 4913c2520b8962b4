// The live bolts' frame over a real physics scene of 1,000 boxes, beside the
// same number of swept casts made alone; the bolt-type file of 64 types,
// beside the keyword parser walking the same text with no handlers.
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures flying bolts against the ray casts they need, and bolt-type reading against a parser
// walk of the same text. BoxField builds the physics scene, the bolt pool and a one-entry type
// table, and points the game's globals at them, which has to happen before FireAll can launch
// anything. The update benchmark flies those bolts and refires them, while the cast benchmark uses
// only the scene. The two reading benchmarks share the text made by TypeFile.
constexpr int32_t kBoxes = 1000;
// A look-ahead every 0.2 s at 60 frames a second: 12 frames give each bolt one cast.
constexpr int32_t kFramesPerCast = 12;

struct BoxField {
    KineScene* scene = nullptr;
    std::vector<RigidBody*> boxes;
    std::vector<Bolt> pool = std::vector<Bolt>(kBoltSlots);
    std::vector<BoltType> types = std::vector<BoltType>(1);
    // Holds the address of the types vector's storage, so types must be declared above it and must
    // not be resized afterwards.
    BoltTypeTable table{types.data(), nullptr, 1};
    BoxField()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(4096);
        // Boxes on a 40 x 25 grid around the bolts' paths, a few across them.
        for (int32_t i = 0; i < kBoxes; ++i) {
            // Box 41, for example, stands in column 1 of row 1, at x = -38, z = -23.
            const float x = float(i % 40) * 2.0f - 40.0f, z = float(i / 40) * 2.0f - 25.0f;
            KineMatrix m = KineIdentity();
            // Every seventh box is centred at y = 1, which makes 143 of the 1000; the rest are
            // centred at -1.5, well under the bolts' starting height of 0.5.
            m.row[3] = KineVec(x, (i % 7 == 0) ? 1.0f : -1.5f, z);
            RigidBody* b = kinetest::MakeBoxBody(KineVec(0.4f, 0.4f, 0.4f, 0), m, 0.0f);
            b->layer = 5;
            scene->AddEntity(b);
            boxes.push_back(b);
        }
        Collision_SetWorld(scene);
        // No object lives at this address. It only makes the pointer non-null, so code run by
        // these benchmarks must not follow it.
        types[0].model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
        types[0].speed = 6.0f;
        // Long enough that a bolt does not run out of time between two calls of FireAll.
        types[0].duration = 1.0e6f;
        // This global and gBolts borrow storage owned by this object, so bolts can be updated only
        // while it is alive.
        gBoltTypeTable = &table;
        gBolts = pool.data();
        Game_FrameTime = 1.0f / 60.0f;
    }
    ~BoxField()
    {
        // The global goes first so that no query can reach a scene being taken apart. Each body
        // then leaves the scene before it is deleted, and the scene itself goes last.
        Collision_SetWorld(nullptr);
        for (RigidBody* b : boxes) {
            scene->RemoveEntity(b);
            delete b;
        }
        delete scene;
    }
    void FireAll()
    {
        // Empties the pool first, so that there is a free slot for each bolt fired below.
        Bolts_Reset();
        for (int32_t i = 0; i < kBoltSlots; ++i) {
            float m[16];
            // Steps of 2048 divide the 65536 angle units into 32 directions; bolt 8 gets 16384, a
            // quarter turn.
            Bolt_PitchYawMatrix(m, 0, static_cast<uint16_t>(i * 2048));
            // Starts lie in rows of eight, one unit apart: bolt 9 starts at x = -3, z = -1.
            const float at[3] = {float(i % 8) - 4.0f, 0.5f, float(i / 8) - 2.0f};
            Bolt_Fire(nullptr, at, m, 0, 0, 0);
        }
    }
};

void BM_BoltsUpdate32Over1000Boxes(benchmark::State& state)
{
    BoxField field;
    field.FireAll();
    int32_t rounds = 0;
    for (auto _ : state) {
        for (int32_t f = 0; f < kFramesPerCast; ++f)
            Bolts_Update(nullptr);
        // Back to the start every second of flight, so the bolts stay among the boxes.
        int32_t live = 0;
        for (const Bolt& b : field.pool)
            live += (b.state & kBoltLive) != 0;
        // Five iterations of 12 frames make 60 frames, one second of flight. Losing a single bolt
        // also forces a refire, so each iteration starts with a full pool, and the refire itself
        // is not timed.
        if (++rounds == 5 || live < kBoltSlots) {
            rounds = 0;
            state.PauseTiming();
            field.FireAll();
            state.ResumeTiming();
        }
    }
    // A rate gives frames per second and the invert flag turns it over, so the counter shows
    // seconds per frame.
    state.counters["frames"] = benchmark::Counter(double(state.iterations() * kFramesPerCast),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoltsUpdate32Over1000Boxes);

void BM_CastRay32Over1000Boxes(benchmark::State& state)
{
    // FireAll is not called here, so no bolts fly and the casts are timed alone.
    BoxField field;
    for (auto _ : state) {
        int32_t hits = 0;
        for (int32_t i = 0; i < kBoltSlots; ++i) {
            const float at[3] = {float(i % 8) - 4.0f, 0.5f, float(i / 8) - 2.0f};
            // 1.2 is the distance covered at speed 6 in 0.2 s. The sideways part runs from -0.72
            // to 0.72: bolt 0 gets -0.72, bolt 1 gets 0 and bolt 2 gets 0.72.
            float d[3] = {1.2f * float((i * 7) % 5 - 2) * 0.3f, 0.0f, 1.2f};
            hits += Collision_CastRay(at, d, 0.125f / 3.0f, 1.0f, 0, 0xFF1F, uint32_t(-5)) != 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CastRay32Over1000Boxes);

std::string TypeFile()
{
    std::string text = "; 64 bolt types\n";
    for (int32_t i = 0; i < 64; ++i)
        text += "bolttype_start\n name type" + std::to_string(i) +
                "\n speed 12.5\n duration 0.8\n radius 0.2\n scaletime 0.1\n flags no_steal orientate single\n"
                " TargetDist_Near 2\n TargetDeg_Mid 45\n sfx_hit none\n damage 2\n debris_hit spark\n"
                "bolttype_end\n";
    return text;
}

void BM_BoltTypesRead64(benchmark::State& state)
{
    const std::string text = TypeFile();
    std::vector<uint8_t> region(64 * sizeof(BoltType) + 64);
    BoltTypeTable table;
    // The effect-name list the debris keyword looks "spark" up in.
    static EffectDefinition spark{"spark", {}};
    static EffectDefinition* names[2] = {nullptr, &spark};
    const EffectNameList savedNames = effectNames;
    effectNames = EffectNameList{names, 2};
    for (auto _ : state) {
        // Each parser is given a writable buffer of its own, fresh in each iteration. Both copies
        // are part of the measured time.
        std::string a = text, b = text;
        RyParser* counting = RyParOpenMem("BoltTypes.txt", a.data(), uint32_t(a.size()));
        RyParser* reading = RyParOpenMem("BoltTypes.txt", b.data(), uint32_t(b.size()));
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        gBoltTypeTable = &table;
        benchmark::DoNotOptimize(BoltTypes_Read(counting, reading, &table, nullptr, &cursor, &end));
        // The parsers are closed while a and b, the strings they were opened on, still exist.
        RyParClose(reading);
        RyParClose(counting);
    }
    effectNames = savedNames;
}
BENCHMARK(BM_BoltTypesRead64);

void BM_ParserWalk64TypesNoHandlers(benchmark::State& state)
{
    const std::string text = TypeFile();
    // The table holds nothing but its null end entry, so no keyword finds a handler.
    static const RyParCommand kNone[] = {{nullptr, nullptr}};
    for (auto _ : state) {
        // One copy and one parser, against two of each in BM_BoltTypesRead64, so the gap between
        // the two times is not handler work alone.
        std::string a = text;
        RyParser* p = RyParOpenMem("BoltTypes.txt", a.data(), uint32_t(a.size()));
        RyParRunCommands(p, kNone);
        RyParClose(p);
    }
}
BENCHMARK(BM_ParserWalk64TypesNoHandlers);

} // namespace
