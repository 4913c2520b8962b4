// The creature-swarm frame: the pack step and the members' draw matrices for
// 10,000 members, against a plain loop writing the same matrices.
#include "gameapi/ai/SwarmPaths.h"
#include "gameapi/ai/VadadazPacks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kMembers = 10000;

// Where the members' draws go: one matrix slot per member.
float* gSink = nullptr;

// The cheapest useful member: its update changes one coordinate and the heading, and its draw is
// one copy, so the pack and swarm loops make up much of the measured time.
class Walker : public KreepyKrawlyMovable<Walker> {
public:
    explicit Walker(int32_t i) : slot(i) {}
    // The move hands over only the base part, so o.slot is still intact when it is read
    // afterwards.
    Walker(Walker&& o) noexcept : KreepyKrawlyMovable<Walker>(std::move(o)), slot(o.slot) {}
    bool Update(VadadazPack* pack, float) override
    {
        position[0] += pack->timing->distanceA;
        // The cast wraps 255 to 0, so a member keeps turning through the direction table.
        direction = static_cast<uint8_t>(direction + 1);
        return false;
    }
    // Slot 3 writes floats 48 to 63, so no two members share any part of the sink.
    void Draw(const float* m) override { std::memcpy(gSink + 16 * slot, m, 16 * sizeof(float)); }
    int32_t slot;
};

// The pack and the swarm view the same raw storage: one steps the members, the other draws them.
// The pack, list and swarm hold pointers to sibling fields, so a Crowd must not be copied or
// moved.
struct Crowd {
    Crowd() : storage(sizeof(Walker) * kMembers), sink(16 * kMembers)
    {
        gSink = sink.data();
        for (int32_t i = 0; i < kMembers; ++i) {
            // Built in place at a fixed stride. The storage must never grow after this, because
            // the chain keeps raw addresses into it.
            Walker* w = new (storage.data() + i * sizeof(Walker)) Walker(i);
            w->owner = &chain;
            // Each member is pushed at the head, so the chain runs from member 9999 down to 0
            // while the storage runs upwards.
            w->chainNext = chain.firstMember;
            chain.firstMember = w;
            w->direction = static_cast<uint8_t>(i);
        }
        timing.enabled = 1;
        timing.speedA = 1.0f;
        pack = VadadazPack{nullptr, nullptr, storage.data(), int32_t(sizeof(Walker)), kMembers, 1, 0, &timing};
        list.first = &pack;
        Swarm_FillDirections(swarm.directions);
        settings.factory = &factory;
        swarm.settings = &settings;
        swarm.drawMembers = 1;
        swarm.members = storage.data();
        swarm.memberStride = int32_t(sizeof(Walker));
        swarm.memberCount = kMembers;
    }
    ~Crowd()
    {
        // The vector frees only bytes, so the destructors are called by hand. The bound is the
        // count the pack holds now, not kMembers.
        for (int32_t i = 0; i < pack.memberCount; ++i)
            reinterpret_cast<Walker*>(storage.data() + i * sizeof(Walker))->~Walker();
    }
    std::vector<uint8_t> storage;
    std::vector<float> sink;
    VadadazMemberChain chain;
    VadadazTiming timing;
    VadadazPack pack;
    VadadazPackList list;
    SwarmMemberFactory factory;
    SwarmSettings settings;
    Swarm swarm;
};

// Items and the time per member of one benchmark run.
void CountMembers(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kMembers);
    // The rate is members per second and kInvert turns it into seconds per member: 1 ms for one
    // pass over 10,000 members gives 1e-7, which is 100 ns.
    state.counters["ns_per_member"] =
        benchmark::Counter(double(state.iterations()) * kMembers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PackStepAndDraw(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state) {
        VadadazPacks_Update(&crowd.list, 1.0f / 60.0f);
        Swarm_DrawMembers(&crowd.swarm);
        benchmark::DoNotOptimize(crowd.sink.data());
        benchmark::ClobberMemory();
    }
    CountMembers(state);
}
BENCHMARK(BM_PackStepAndDraw)->Unit(benchmark::kMicrosecond);

// The floor: the same matrices from the same positions and headings.
void BM_PlainMatrixLoop(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state) {
        // Nothing is stepped here, so positions and headings stay as the constructor left them,
        // and the matrices go straight into the sink without a virtual call.
        for (int32_t i = 0; i < kMembers; ++i) {
            Walker* w = reinterpret_cast<Walker*>(crowd.storage.data() + i * sizeof(Walker));
            Swarm_MemberMatrix(crowd.swarm.directions[w->direction], w->position, crowd.sink.data() + 16 * i);
        }
        benchmark::DoNotOptimize(crowd.sink.data());
        benchmark::ClobberMemory();
    }
    CountMembers(state);
}
BENCHMARK(BM_PlainMatrixLoop)->Unit(benchmark::kMicrosecond);

} // namespace
