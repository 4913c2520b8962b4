// The ballistic sweep of an effect part, over a recording sphere cast.
#include "gameapi/effects/objects/part/PartSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one call of the sweep asked for; the start point is not recorded.
struct Cast {
    float displacement[3];
    float radius;
    uint32_t mask;
};
std::vector<Cast> casts;
std::vector<PartSweepHit> answers; // one per cast; fraction < 0: no hit

// Logs the request first, then answers with the entry of the same index, so the first cast gets
// answers[0]. Casts beyond the list miss, which keeps an extra cast from reading past its end;
// castCount is what exposes it.
bool RecordingCast(const float*, const float* d, float radius, uint32_t mask, PartSweepHit* hit)
{
    casts.push_back({{d[0], d[1], d[2]}, radius, mask});
    size_t i = casts.size() - 1;
    if (i >= answers.size() || answers[i].fraction < 0.0f)
        return false;
    *hit = answers[i];
    return true;
}

const PartSweepHit kMiss{-1.0f, 0, -1, {0, 0, 0}};

struct SweepCase {
    const char* name;
    float velocity[3];
    float gravity;
    uint32_t flags;
    float frameTime;
    std::vector<PartSweepHit> answers;
    // Expected.
    size_t castCount;
    std::vector<float> radii;
    int32_t surface;
    bool contact;
    intptr_t object;
    float stepTime;
    uint32_t flagsAfter; // of the growing bits
};

// Swaps in the recording cast for each case and puts the whole settings struct back afterwards,
// since partSweep is global and the change would reach other tests.
class PartSweepTest : public ::testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override
    {
        saved = partSweep;
        partSweep.cast = RecordingCast;
        // With 2 s to full size, a growing part of age 0.5 s is at half its limit by the end of a
        // 0.5 s frame.
        partSweep.growthTime = 2.0f;
        casts.clear();
    }
    void TearDown() override { partSweep = saved; }
    PartSweepSettings saved;
};

TEST_P(PartSweepTest, Sweeps)
{
    const SweepCase& c = GetParam();
    answers = c.answers;
    EffectPart p{};
    p.position[0] = 1.0f;
    for (int a = 0; a < 3; ++a)
        p.velocity[a] = c.velocity[a];
    p.gravity = c.gravity;
    // Both result bits start out set, so a case that expects one clear passes only if the sweep
    // clears it.
    p.flags = c.flags | PART_FLAG_CONTACT | PART_FLAG_HIT_OBJECT;
    p.radiusA = 4.0f;
    p.radiusB = 0.25f;
    p.age = 0.5f;
    p.collisionMask = 0x30;
    p.hitObject = 5;
    Part_SweepStep(&p, c.frameTime);
    ASSERT_EQ(casts.size(), c.castCount);
    // A case with an empty radii list checks neither radius nor mask.
    for (size_t i = 0; i < c.radii.size() && i < casts.size(); ++i) {
        EXPECT_FLOAT_EQ(casts[i].radius, c.radii[i]) << i;
        EXPECT_EQ(casts[i].mask, 0x30u);
    }
    EXPECT_EQ(p.contactSurface, c.surface);
    EXPECT_EQ((p.flags & PART_FLAG_CONTACT) != 0, c.contact);
    EXPECT_FLOAT_EQ(p.stepTime, c.stepTime);
    EXPECT_EQ(p.flags & (PART_FLAG_GROWING | PART_FLAG_GROWN), c.flagsAfter);
    // The object column counts only on contact; the -1 in the other rows is not compared.
    if (c.contact) {
        EXPECT_EQ(p.hitObject, c.object);
        EXPECT_EQ((p.flags & PART_FLAG_HIT_OBJECT) != 0, c.object != -1);
        // The last answer is the hit that was kept: growing_ends casts twice and takes its contact
        // from the second.
        const PartSweepHit& h = c.answers.back();
        // The part starts at x = 1, so the floor case expects 1 + 0.5 x 2 = 2.
        EXPECT_FLOAT_EQ(p.contactPoint[0], 1.0f + h.fraction * casts.back().displacement[0]);
        EXPECT_FLOAT_EQ(p.contactNormal[1], h.normal[1]);
    }
}

// A hit halfway: a 1 s frame is cut to a stepTime of 0.5, a 0.5 s frame to 0.25.
const PartSweepHit kFloor{0.5f, 3, 7, {0, 1, 0}};
const PartSweepHit kFloorNoObject{0.5f, 3, -1, {0, 1, 0}};
// The two start hits share fraction 0 and differ in the normal: with y 0.3 the surface is reported
// without a contact, with y 0.9 there is a contact and a step of 0.
const PartSweepHit kStartWall{0.0f, 4, 7, {1, 0.3f, 0}};
const PartSweepHit kStartFloor{0.0f, 4, 7, {0, 0.9f, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PartSweepTest,
    ::testing::Values(
        SweepCase{"miss", {1, 0, 0}, 0, 0, 1.0f, {kMiss}, 1, {0.25f}, -1, false, -1, 1.0f, 0},
        SweepCase{"floor", {2, 0, 0}, 0, 0, 1.0f, {kFloor}, 1, {0.25f}, 3, true, 7, 0.5f, 0},
        SweepCase{"floor_no_object", {2, 0, 0}, 0, 0, 1.0f, {kFloorNoObject}, 1, {}, 3, true, -1, 0.5f, 0},
        SweepCase{"start_in_wall", {2, 0, 0}, 0, 0, 1.0f, {kStartWall}, 1, {}, 4, false, -1, 1.0f, 0},
        SweepCase{"start_on_floor", {2, 0, 0}, 0, 0, 1.0f, {kStartFloor}, 1, {}, 4, true, 7, 0.0f, 0},
        SweepCase{"too_short", {0.0001f, 0, 0}, 0, 0, 1.0f, {kFloor}, 0, {}, -1, false, -1, 1.0f, 0},
        SweepCase{"too_long", {20000, 0, 0}, 0, 0, 1.0f, {kFloor}, 0, {}, -1, false, -1, 1.0f, 0},
        // Rising vy 10 under -10 for 3 s ends below the start: the step stops at the apex, 1 s.
        SweepCase{"apex", {0, 10, 0}, -10, 0, 3.0f, {kMiss}, 1, {}, -1, false, -1, 1.0f, 0},
        // (0.5 + 0.5) / 2 x 4 = 2.
        SweepCase{"growing_miss", {2, 0, 0}, 0, PART_FLAG_GROWING, 0.5f, {kMiss, kFloor}, 1, {2.0f}, -1, false, -1,
                  0.5f, PART_FLAG_GROWING},
        SweepCase{"growing_hit", {2, 0, 0}, 0, PART_FLAG_GROWING, 0.5f, {kFloor}, 1, {2.0f}, 3, true, 7, 0.25f,
                  PART_FLAG_GROWING},
        SweepCase{"growing_ends", {2, 0, 0}, 0, PART_FLAG_GROWING, 0.5f, {kStartWall, kFloor}, 2, {2.0f, 0.25f}, 3,
                  true, 7, 0.25f, 0},
        SweepCase{"grown_is_outside_the_mode", {2, 0, 0}, 0, PART_FLAG_GROWING | PART_FLAG_GROWN, 0.5f, {kFloor}, 1,
                  {0.25f}, 3, true, 7, 0.25f, PART_FLAG_GROWING | PART_FLAG_GROWN}),
    [](const auto& info) { return std::string(info.param.name); });

// Velocity 10 under -10 peaks after 1 s at 10 - 10 / 2 = 5, while the full 3 s would give 30 - 45
// = -15. The fixture is not used here, so the test swaps the cast itself.
TEST(PartSweep, TheApexDisplacementIsTheRiseAlone)
{
    PartSweepSettings saved = partSweep;
    partSweep.cast = RecordingCast;
    casts.clear();
    answers = {kMiss};
    EffectPart p{};
    p.velocity[1] = 10.0f;
    p.gravity = -10.0f;
    p.radiusB = 1.0f;
    Part_SweepStep(&p, 3.0f);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_FLOAT_EQ(casts[0].displacement[1], 5.0f);
    partSweep = saved;
}

} // namespace
