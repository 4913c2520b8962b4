/*
 * Runs packs of scripted members and checks the timing values, the switching by controller, and
 * the removal of members during an update. Fill builds Bug objects in a raw byte array and links
 * them into one chain; the shared log then records runs, relocations and destructions by id. Each
 * Bug also stores its own address, which exposes a member that runs after a move without having
 * been relocated.
 */
#include "gameapi/ai/VadadazPacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <vector>

namespace {

// A member that runs a script of answers and records every run and move.
struct Log {
    std::map<int, int> runs;      // id -> runs this test
    std::set<int> doneAt;         // ids that answer done
    std::vector<int> destroyed;   // ids destroyed while still members
    int relocations = 0;
};

class Bug : public KreepyKrawlyMovable<Bug> {
public:
    Bug(Log* log, int id) : log(log), id(id), self(this) {}
    // After the move, self still names the old address until Relocate corrects it; an Update in
    // between would fail its check.
    Bug(Bug&& other) noexcept : KreepyKrawlyMovable<Bug>(static_cast<KreepyKrawlyMovable<Bug>&&>(other)), log(other.log), id(other.id), self(other.self)
    {
        // Id -1 keeps the destructor of a moved-from record out of the log.
        other.id = -1;
    }
    ~Bug() override
    {
        if (id >= 0)
            log->destroyed.push_back(id);
    }
    void Relocate(KreepyKrawlyComplexBase* old) override
    {
        EXPECT_EQ(self, old);
        self = this;
        ++log->relocations;
    }
    bool Update(VadadazPack*, float) override
    {
        EXPECT_EQ(self, this) << "a moved member runs only after its relocation";
        ++log->runs[id];
        return log->doneAt.count(id) != 0;
    }
    Log* log;
    int id;
    Bug* self; // an address the member keeps of itself
};

struct Controller : VadadazPackOwner {
    float value = 0.0f;
    float ControllerValue(int32_t) override { return value; }
};

struct Packs : ::testing::Test {
    // Call this once per test, since assign overwrites the bytes without running destructors. Each
    // Bug is pushed at the chain's head, so the chain starts at the highest id and ends at 0.
    void Fill(int count)
    {
        raw.assign(count * sizeof(Bug) + 16, 0);
        pack.members = raw.data();
        pack.memberSize = sizeof(Bug);
        pack.memberCount = count;
        pack.active = 1;
        pack.timing = &timing;
        timing.enabled = 1;
        for (int i = 0; i < count; ++i) {
            Bug* b = new (At(i)) Bug(&log, i);
            b->owner = &chain;
            b->chainNext = chain.firstMember;
            chain.firstMember = b;
        }
    }
    Bug* At(int i) { return reinterpret_cast<Bug*>(raw.data() + i * sizeof(Bug)); }
    std::vector<int> Chain()
    {
        std::vector<int> ids;
        for (KreepyKrawlyComplexBase* m = chain.firstMember; m; m = m->chainNext)
            ids.push_back(static_cast<Bug*>(m)->id);
        // Sorting makes the comparison one of membership, independent of the order of the links.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void TearDown() override
    {
        // The byte vector runs no Bug destructors, so the members still counted are destroyed by
        // hand.
        for (int i = 0; i < pack.memberCount; ++i)
            At(i)->~Bug();
    }
    std::vector<uint8_t> raw;
    Log log;
    VadadazMemberChain chain;
    VadadazTiming timing;
    VadadazPack pack;
};

TEST_F(Packs, HundredthsAverageTheFrameTimeAndTheCarryKeepsTheFraction)
{
    VadadazTiming t;
    int total = 0;
    for (int frame = 0; frame < 500; ++frame) {
        VadadazTiming_Step(&t, 0.016f);
        EXPECT_TRUE(t.hundredths == 1 || t.hundredths == 2) << frame;
        EXPECT_GE(t.hundredthsCarry, 0.0f);
        EXPECT_LT(t.hundredthsCarry, 1.0f);
        total += t.hundredths;
    }
    // 500 frames at 1.6 hundredths make about 800; without the carry each frame would give 1 and
    // the average would be 1.0.
    EXPECT_NEAR(total / 500.0, 1.6, 0.01);
}

TEST_F(Packs, StepValuesAnglesAndCotangents)
{
    VadadazTiming t;
    t.speedA = 2.0f, t.speedB = 3.0f, t.speedC = 4.0f, t.rate = 8192.0f;
    // With no time passed the angles are 0, their sine is 0, and the cotangents take the fallback
    // value.
    VadadazTiming_Step(&t, 0.0f);
    EXPECT_EQ(t.turnAngle, 0);
    EXPECT_EQ(t.rateAngle, 0);
    EXPECT_EQ(t.twelfthAngle, 0);
    EXPECT_EQ(t.turnCot, 10000.0f);
    EXPECT_EQ(t.rateCot, 10000.0f);
    EXPECT_EQ(t.twelfthCot, 10000.0f);

    VadadazTiming_Step(&t, 0.5f);
    EXPECT_FLOAT_EQ(t.turnStep, 32768.0f);
    EXPECT_EQ(t.turnAngle, 32768);
    EXPECT_EQ(t.rateAngle, 4096);
    // Halves are cut off, not rounded: 21845 * 0.5 is 10922.5 and 5461 * 0.5 is 2730.5.
    EXPECT_EQ(t.thirdAngle, 10922);
    EXPECT_EQ(t.twelfthAngle, 2730);
    EXPECT_NEAR(t.rateCot, 1.0f / std::tan(3.14159265 / 8), 1e-3); // 22.5 degrees
    EXPECT_FLOAT_EQ(t.distanceA, 1.0f);
    EXPECT_FLOAT_EQ(t.distanceB, 1.5f);
    EXPECT_FLOAT_EQ(t.distanceC, 2.0f);
}

TEST_F(Packs, ADisabledPackIsNotSteppedAtAll)
{
    Fill(3);
    // Fill left the pack active with three members, so the timing switch alone has to stop the
    // update.
    timing.enabled = 0;
    VadadazPack_Update(&pack, 0.016f);
    EXPECT_TRUE(log.runs.empty());
    EXPECT_EQ(timing.hundredths, 0);
    EXPECT_EQ(timing.turnStep, 0.0f);
}

TEST_F(Packs, TheControllerDecidesActivityAboveOneHalf)
{
    Fill(2);
    Controller c;
    pack.owner = &c;
    pack.controllerId = 7;
    const struct {
        float value;
        int active;
    } cases[] = {{0.5f, 0}, {0.51f, 1}, {0.0f, 0}, {1.0f, 1}};
    // The count runs on across the cases: 0, 1, 1, 2.
    int expectedRuns = 0;
    for (const auto& k : cases) {
        c.value = k.value;
        VadadazPack_Update(&pack, 0.016f);
        EXPECT_EQ(pack.active, k.active) << k.value;
        expectedRuns += k.active;
        EXPECT_EQ(log.runs[0], expectedRuns) << k.value;
    }
    // Without a controller the pack keeps its own word.
    pack.controllerId = 0;
    pack.active = 1;
    // Were the controller still asked, this value would switch the pack off.
    c.value = 0.0f;
    VadadazPack_Update(&pack, 0.016f);
    EXPECT_EQ(pack.active, 1);
}

TEST_F(Packs, EveryMemberDoneInOneFrameEmptiesThePack)
{
    Fill(5);
    for (int i = 0; i < 5; ++i)
        log.doneAt.insert(i);
    // Bug 0 goes first; then 4, 3, 2 and 1 in turn move into place 0, run there and are removed.
    VadadazPack_Update(&pack, 0.016f);
    EXPECT_EQ(pack.memberCount, 0);
    EXPECT_EQ(chain.firstMember, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log.runs[i], 1) << i;
    // Five entries mean one for each Bug, with none added by the moves.
    EXPECT_EQ(log.destroyed.size(), 5u);
}

TEST_F(Packs, SurvivorsRunOncePerFrameAlsoAfterBeingMovedIntoAFreedPlace)
{
    Fill(6);
    log.doneAt = {0, 2, 3};
    // Bug 0 leaves and 5 takes place 0 and runs; 1 stays; 2 leaves and 4 takes place 2 and runs; 3
    // leaves as the last record, so nothing moves. The array ends as 5, 1, 4.
    VadadazPack_Update(&pack, 0.016f);
    EXPECT_EQ(pack.memberCount, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(log.runs[i], 1) << i;
    EXPECT_EQ(Chain(), (std::vector<int>{1, 4, 5}));
    std::set<int> live;
    for (int i = 0; i < pack.memberCount; ++i) {
        EXPECT_EQ(At(i)->self, At(i));
        EXPECT_EQ(At(i)->owner, &chain);
        live.insert(At(i)->id);
    }
    EXPECT_EQ(live, (std::set<int>{1, 4, 5}));
    EXPECT_GT(log.relocations, 0);

    log.doneAt.clear();
    VadadazPack_Update(&pack, 0.016f);
    for (int id : {1, 4, 5})
        EXPECT_EQ(log.runs[id], 2) << id;
}

TEST_F(Packs, ThePackListIsSteppedInOrder)
{
    VadadazTiming a, b;
    a.enabled = b.enabled = 1;
    // Both packs are inactive and have no members, yet their timing must advance, because it is
    // stepped before the active test.
    VadadazPack second{nullptr, nullptr, nullptr, 0, 0, 0, 0, &b};
    VadadazPack first{&second, nullptr, nullptr, 0, 0, 0, 0, &a};
    VadadazPackList list{&first};
    VadadazPacks_Update(&list, 0.03f);
    EXPECT_EQ(a.hundredths, 3);
    EXPECT_EQ(b.hundredths, 3);
    VadadazPacks_Update(nullptr, 0.03f);
}

} // namespace
