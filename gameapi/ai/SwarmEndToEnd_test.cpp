// A corridor swarm from set-up to drawing: a two-point spline through the
// swarm's set-up, members walking its corridor under the pack step for many
// frames, and their draw matrices, every one inside the corridor.
#include "gameapi/ai/SwarmPaths.h"
#include "gameapi/ai/VadadazPacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The matrix is held by value because the one passed to Draw is a local of the drawing loop and is
// gone after the call.
struct Drawn {
    int id;
    float m[16];
};
std::vector<Drawn>* gDrawn = nullptr;

// A member walking the swarm's corridor; done past its end.
class Runner : public KreepyKrawlyMovable<Runner> {
public:
    Runner(int id, SwarmSegment* first, float speed) : id(id) { walker = SwarmWalker{first, speed, 0.0f}; }
    Runner(Runner&& o) noexcept : KreepyKrawlyMovable<Runner>(std::move(o)), id(o.id), walker(o.walker) {}
    bool Update(VadadazPack*, float) override
    {
        float m[16];
        // The step may move the walker on to another segment or to none, so the segment the place
        // was taken from is kept for its heading.
        SwarmSegment* on = walker.segment;
        SwarmWalker_Step(&walker, m);
        // Without a segment the step leaves m unwritten, so the member must finish before m is
        // read.
        if (!on)
            return true;
        std::memcpy(position, &m[12], sizeof position);
        // The direction table starts at -32768, hence the half-turn offset: heading 0 becomes
        // entry 128 and heading 16384 entry 192.
        direction = static_cast<uint8_t>((on->heading + 32768u) >> 8 & 0xFF);
        return walker.segment == nullptr;
    }
    void Draw(const float* m) override
    {
        Drawn d{id, {}};
        std::memcpy(d.m, m, sizeof d.m);
        gDrawn->push_back(d);
    }
    int id;
    SwarmWalker walker;
};

class Spline : public SwarmSpline {
public:
    const char* Name() const override { return "corridor"; }
    int32_t PointCount() const override { return 2; }
    void PointMatrix(int32_t i, float* m) const override
    {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, i == 0 ? 0.0f : 20.0f, 1};
        std::memcpy(m, rows, sizeof rows);
    }
    // The width reaches to each side of the point, so the corridor is 3 units across and x stays
    // within 1.5 of zero.
    float PointWidth(int32_t) const override { return 1.5f; }
};

struct Owner : SwarmOwner {
    void* FindResource(const char*) override { return nullptr; }
};

TEST(SwarmEndToEnd, MembersWalkTheCorridorInsideItsWidthUntilEachLeavesItsEnd)
{
    auto savedFloor = gSwarmSampleFloor;
    // An empty sampler lets the grid be made without a collision world.
    gSwarmSampleFloor = [](SwarmGrid*, float) {};
    Spline spline;
    SwarmMemberFactory factory;
    SwarmSettings settings;
    settings.factory = &factory;
    settings.spline = &spline;
    settings.cellSize = 4.0f;
    settings.boxMin[0] = -2.0f, settings.boxMax[0] = 2.0f, settings.boxMax[2] = 20.0f;
    Owner owner;
    Swarm swarm;
    Swarm_Init(&swarm, &owner, &settings);
    ASSERT_NE(swarm.path, nullptr);
    ASSERT_EQ(swarm.path->count, 1);
    ASSERT_EQ(swarm.drawMembers, 1);

    constexpr int kCount = 40;
    std::vector<uint8_t> storage(sizeof(Runner) * kCount);
    VadadazMemberChain chain;
    for (int i = 0; i < kCount; ++i) {
        // Speeds run from 0.05 to 0.11, so crossing 20 units takes about 182 to 400 steps. That
        // keeps every member above the 100 draws asked for below and the whole run under the
        // 1000-frame limit.
        Runner* r = new (storage.data() + i * sizeof(Runner)) Runner(i, swarm.path->head, 0.05f + 0.01f * float(i % 7));
        r->owner = &chain;
        // Each member is pushed at the front of the chain, which has to be empty again once all
        // have left.
        r->chainNext = chain.firstMember;
        chain.firstMember = r;
    }
    VadadazTiming timing;
    timing.enabled = 1;
    VadadazPack pack{nullptr, nullptr, storage.data(), int32_t(sizeof(Runner)), kCount, 1, 0, &timing};
    VadadazPackList packs{&pack};
    // The swarm draws straight from the pack's storage. Both must use the same stride, or the
    // drawing loop would land inside a member.
    swarm.members = storage.data();
    swarm.memberStride = int32_t(sizeof(Runner));

    std::vector<Drawn> drawn;
    gDrawn = &drawn;
    std::vector<int> draws(kCount, 0);
    int frames = 0;
    for (; frames < 1000 && pack.memberCount > 0; ++frames) {
        VadadazPacks_Update(&packs, 1.0f / 60.0f);
        // The pack's count falls as members finish, so it is copied after each update and before
        // drawing; a stale count would draw members that have gone.
        swarm.memberCount = pack.memberCount;
        drawn.clear();
        Swarm_DrawMembers(&swarm);
        // Each live member draws exactly once a frame.
        ASSERT_EQ(int(drawn.size()), pack.memberCount);
        for (const Drawn& d : drawn) {
            ++draws[size_t(d.id)];
            EXPECT_LE(std::fabs(d.m[12]), 1.5f + 1e-4f) << "member " << d.id << " at frame " << frames;
            EXPECT_GE(d.m[14], 0.0f);
            EXPECT_LE(d.m[14], 20.0f);
            EXPECT_NEAR(d.m[10], 1.0f, 1e-5) << "facing along the corridor";
            EXPECT_NEAR(d.m[0], 1.0f, 1e-5);
        }
    }
    EXPECT_EQ(pack.memberCount, 0) << "every member left the corridor's end";
    EXPECT_EQ(chain.firstMember, nullptr);
    EXPECT_GT(frames, 100);
    for (int i = 0; i < kCount; ++i)
        EXPECT_GT(draws[size_t(i)], 100) << i;
    // The sampler is a global that other tests rely on, so the saved one is put back.
    gSwarmSampleFloor = savedFloor;
    gDrawn = nullptr;
}

} // namespace
