/*
 * Exercises the three accumulation routines in two ways: through RyLightSetSample over a set whose
 * list points at real entries, and by direct calls for malformed or unaligned ones. Builder
 * functions make zero-filled entries with a few chosen fields. The fixture keeps one vector per
 * kind, and every sample points the list at their present contents, so a test only fills or clears
 * vectors between samples. Expected values come from simple geometry, from the ratio of two
 * samples, or from adding up samples of single entries.
 */
#include "ry2api/ry3d/rylightaccumulate.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

RyLightEntryDirectional Directional(float r, float g, float b, float share, float dx, float dy, float dz)
{
    RyLightEntryDirectional e{};
    const float c[4] = {r, g, b, 1.0f};
    std::memcpy(e.colour, c, sizeof c);
    e.ambientShare = share;
    e.direction[0] = dx, e.direction[1] = dy, e.direction[2] = dz;
    return e;
}

RyLightEntryPoint Point(float x, float y, float z, float inner, float outer, float share = 0.0f)
{
    RyLightEntryPoint e{};
    const float c[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    std::memcpy(e.colour, c, sizeof c);
    e.ambientShare = share;
    e.position[0] = x, e.position[1] = y, e.position[2] = z;
    e.innerRadius = inner;
    e.outerRadius = outer;
    return e;
}

// A spot light above the origin pointing straight down, with a 60° outer cone.
RyLightEntrySpot Spot(float height, float inner, float outer)
{
    RyLightEntrySpot e{};
    const float c[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    std::memcpy(e.colour, c, sizeof c);
    e.position[1] = height;
    e.innerRadius = inner;
    e.outerRadius = outer;
    e.direction[1] = -1.0f;
    // A cosine of 0.9 is a half-angle of about 26°, so the cone fades between there and 60°.
    e.cosInner = 0.9f;
    e.cosOuter = 0.5f;
    return e;
}

// Light sets over real entries, sampled without shaping, so the record holds
// the accumulated colours times the colour scale.
struct LightEntries : ::testing::Test {
    RyLightSetSystem system;
    std::vector<RyLightEntryDirectional> directional;
    std::vector<RyLightEntryPoint> points;
    std::vector<RyLightEntrySpot> spots;
    RyLightList list{};
    void SetUp() override
    {
        system.enabled = 1;
        system.hasSets = 1;
        system.noShaping = 1;
        system.lastSet = 0;
        // The set holds the address of the fixture's own list, so what Sample writes there needs
        // no second registration.
        system.sets[0] = {1, &list};
    }
    uint8_t Sample(float x, float y, float z, RyObjectLighting* r)
    {
        // Pointers and counts are refreshed on each call because assigning to a vector may move
        // its storage; an emptied vector simply gives a count of zero.
        list.entries[0] = reinterpret_cast<const uint8_t*>(directional.data());
        list.entries[1] = reinterpret_cast<const uint8_t*>(points.data());
        list.entries[2] = reinterpret_cast<const uint8_t*>(spots.data());
        list.counts[0] = int32_t(directional.size());
        list.counts[1] = int32_t(points.size());
        list.counts[2] = int32_t(spots.size());
        const float p[3] = {x, y, z};
        return RyLightSetSample(&system, p, r, 0, 0);
    }
    // Contributions are never negative, so a total of zero means that no lane of any colour
    // received light.
    static float Sum(const RyObjectLighting& r)
    {
        float s = 0.0f;
        for (const auto& c : r.colours)
            for (float v : c) s += v;
        for (float v : r.ambient) s += v;
        return s;
    }
};

TEST_F(LightEntries, EachKindLightsAPointInsideItsReachAndNotOneOutside)
{
    RyObjectLighting r;
    // From below, a directional light without an ambient share reaches no basis direction.
    directional = {Directional(1, 1, 1, 0.0f, 0, 1, 0)};
    // Light travelling up comes from (0, -1, 0), whose dot product with each basis direction is
    // about -0.577, so all three are skipped.
    EXPECT_EQ(Sample(0, 0, 0, &r), 0);
    directional = {Directional(1, 1, 1, 0.0f, 0, -1, 0)};
    // The odd position shows that a directional entry does not depend on the point.
    EXPECT_EQ(Sample(100, -50, 3, &r), 1);
    directional.clear();

    points = {Point(0, 10, 0, 2, 5)};
    // The fall-off here is (5 - 4) / (5 - 2), a third of full strength.
    EXPECT_EQ(Sample(0, 6, 0, &r), 1);     // 4 away: inside the outer radius
    EXPECT_EQ(Sample(0, 4.5f, 0, &r), 0);  // 5.5 away
    EXPECT_EQ(Sample(0, 5, 0, &r), 0);     // on the outer radius: nothing left
    points.clear();

    spots = {Spot(10, 2, 20)};
    EXPECT_EQ(Sample(0, 0, 0, &r), 1);      // on the axis
    // The cosine is 10 / sqrt(181), about 0.74, so the cone factor is about 0.61. The light leans
    // far enough to face away from basis direction 0, and only the other two receive it.
    EXPECT_EQ(Sample(9, 0, 0, &r), 1);      // 42° off the axis, inside the outer cone
    EXPECT_EQ(Sample(20, 0, 0, &r), 0);     // 63° off the axis
    // The distance is 25 against an outer radius of 20, so Falloff ends it before the cone is
    // looked at.
    EXPECT_EQ(Sample(0, -15, 0, &r), 0);    // on the axis but past the outer radius
}

TEST_F(LightEntries, APointLightsFallOffLinearlyBetweenItsRadii)
{
    RyObjectLighting r;
    // Both samples lie straight below the light, so the direction is the same and their ratio
    // shows the fall-off alone.
    points = {Point(0, 10, 0, 2, 6)};
    ASSERT_EQ(Sample(0, 9, 0, &r), 1); // inside the inner radius
    const float full = r.colours[0][0];
    // Without this, two black samples would satisfy the half-strength check as 0 = 0.
    ASSERT_GT(full, 0.0f);
    ASSERT_EQ(Sample(0, 6, 0, &r), 1); // half way from inner to outer
    EXPECT_NEAR(r.colours[0][0], full * 0.5f, 1e-6f);
}

TEST_F(LightEntries, ALightStraightAboveSharesItsColourEquallyOverTheBasis)
{
    RyObjectLighting r;
    directional = {Directional(0.5f, 0.25f, 1.0f, 0.0f, 0, -1, 0)};
    ASSERT_EQ(Sample(0, 0, 0, &r), 1);
    // Lane 3 is included because the routines accumulate all four lanes alike.
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_FLOAT_EQ(r.colours[0][lane], r.colours[1][lane]);
        EXPECT_FLOAT_EQ(r.colours[0][lane], r.colours[2][lane]);
    }
    // Each rises at 1/sqrt(3); the colour scale is 2.
    EXPECT_NEAR(r.colours[0][0], 0.5f * 0.57735026f * 2.0f, 1e-6f);
    // Exact equality holds because a share of zero skips the ambient addition altogether.
    for (float a : r.ambient) EXPECT_EQ(a, 0.0f);
    // Rows 1 and 2 of the basis differ only in the sign of this component, so it tells them apart.
    EXPECT_FLOAT_EQ(r.directions[1][2], -0.70710677f);

    // The same holds for a point light right above.
    directional.clear();
    // At distance 3 the point is within the inner radius of 5, so nothing is lost to fall-off and
    // the ambient red is 1 × 0.25 × 2 = 0.5.
    points = {Point(0, 3, 0, 5, 10, 0.25f)};
    ASSERT_EQ(Sample(0, 0, 0, &r), 1);
    EXPECT_FLOAT_EQ(r.colours[0][1], r.colours[2][1]);
    EXPECT_NEAR(r.ambient[0], 1.0f * 0.25f * 2.0f, 1e-6f);
}

TEST_F(LightEntries, SetsThatContributeNothingLeaveTheBasisAndZeroColours)
{
    RyObjectLighting r;
    // Both lights are 100 units away with an outer radius of 2, so well-formed entries are
    // rejected by distance alone.
    points = {Point(0, 100, 0, 1, 2)};
    spots = {Spot(-100, 1, 2)};
    EXPECT_EQ(Sample(0, 0, 0, &r), 0);
    for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 4; ++l) EXPECT_EQ(r.directions[i][l], RY_LIGHT_BASIS[i][l]);
    EXPECT_EQ(Sum(r), 0.0f);
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(RyLightSetApplyAt(&system, p), 0);
}

TEST_F(LightEntries, ASetThatAllContributeGivesTheSumOfSingleContributionsTimesTheScale)
{
    const std::vector<RyLightEntryDirectional> d = {Directional(0.2f, 0.3f, 0.4f, 0.5f, 0.3f, -1, 0.2f)};
    const std::vector<RyLightEntryPoint> p = {Point(1, 4, -1, 1, 8, 0.1f), Point(-2, 2, 0, 3, 6)};
    const std::vector<RyLightEntrySpot> s = {Spot(6, 1, 12)};
    RyObjectLighting single;
    float colours[3][4] = {};
    float ambient[4] = {};
    // ASSERT_EQ needs a function returning void, and a failure leaves only this lambda, not the
    // whole test.
    const auto add = [&] {
        ASSERT_EQ(Sample(0.5f, 0, 0.5f, &single), 1);
        // Each single sample is already scaled; with shaping off the scale is a plain factor, so
        // these sums can be compared directly with the sample of the full set.
        for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 4; ++l) colours[i][l] += single.colours[i][l];
        for (int l = 0; l < 4; ++l) ambient[l] += single.ambient[l];
    };
    // The comma chain puts one entry in the list, samples it and clears the vector again, so no
    // sample sees two entries.
    for (const auto& e : d) directional = {e}, add(), directional.clear();
    for (const auto& e : p) points = {e}, add(), points.clear();
    for (const auto& e : s) spots = {e}, add(), spots.clear();

    directional = d, points = p, spots = s;
    RyObjectLighting all;
    ASSERT_EQ(Sample(0.5f, 0, 0.5f, &all), 1);
    for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 4; ++l) EXPECT_NEAR(all.colours[i][l], colours[i][l], 1e-5f) << i << " " << l;
    for (int l = 0; l < 4; ++l) EXPECT_NEAR(all.ambient[l], ambient[l], 1e-5f) << l;

    // Applied, the record becomes the current lighting.
    const float at[3] = {0.5f, 0, 0.5f};
    // The same point is used as for the full sample, so the ambient sums gathered above also serve
    // as the expected render state.
    EXPECT_EQ(RyLightSetApplyAt(&system, at), 1);
    EXPECT_NEAR(ryRenderState.ambient[0], ambient[0], 1e-5f);
}

TEST(LightEntryChecks, MalformedEntriesContributeNothingAndLeaveTheColoursClean)
{
    const float point[4] = {0, 0, 0, 1};
    // Every run starts from zeroed accumulators, so even a partial write by a rejected entry shows
    // up, and a NaN fails the comparison with zero too.
    auto run = [&](int kind, const void* entry) {
        float c[3][4] = {}, a[4] = {};
        const int answer = kind == 0   ? RyLightAccumulateFirst(entry, point, c[0], c[1], c[2], a)
                           : kind == 1 ? RyLightAccumulateSecond(entry, point, c[0], c[1], c[2], a)
                                       : RyLightAccumulateThird(entry, point, c[0], c[1], c[2], a);
        for (const auto& row : c)
            for (float v : row) EXPECT_EQ(v, 0.0f);
        for (float v : a) EXPECT_EQ(v, 0.0f);
        return answer;
    };
    // Each entry has a single bad field and is otherwise one that would contribute, so a zero
    // answer is due to that field.
    std::vector<RyLightEntryDirectional> dirs = {Directional(kNaN, 1, 1, 0.5f, 0, -1, 0),
                                                 Directional(-1, 1, 1, 0.5f, 0, -1, 0),
                                                 Directional(1, 1, 1, kNaN, 0, -1, 0),
                                                 Directional(1, 1, 1, 0.5f, 0, 0, 0),
                                                 Directional(1, 1, 1, 0.5f, kNaN, -1, 0)};
    for (size_t i = 0; i < dirs.size(); ++i) EXPECT_EQ(run(0, &dirs[i]), 0) << i;

    // A NaN position, equal radii, radii in the wrong order and a negative inner radius; equal
    // radii fail because outer must be strictly above inner.
    std::vector<RyLightEntryPoint> pts = {Point(kNaN, 1, 0, 1, 4), Point(0, 1, 0, 4, 4), Point(0, 1, 0, 5, 4),
                                          Point(0, 1, 0, -1, 4)};
    pts.push_back(Point(0, 1, 0, 1, 4));
    pts.back().colour[2] = -0.5f;
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(run(1, &pts[i]), 0) << i;

    // Unaltered, this spot lights the origin from 2 units above with a fall-off of (4 - 2) / (4 -
    // 1), so each change below is what stops it.
    std::vector<RyLightEntrySpot> spots(4, Spot(2, 1, 4));
    spots[0].cosInner = 0.4f; // inner cone wider than the outer one
    spots[1].cosOuter = kNaN;
    spots[2].direction[1] = 0.0f;
    spots[3].position[0] = kNaN;
    for (size_t i = 0; i < spots.size(); ++i) EXPECT_EQ(run(2, &spots[i]), 0) << i;

    // The well-formed ones do contribute, from any byte offset of a list.
    alignas(4) uint8_t bytes[1 + sizeof(RyLightEntrySpot)];
    const RyLightEntrySpot good = Spot(2, 1, 4);
    std::memcpy(bytes + 1, &good, sizeof good);
    float c[3][4] = {}, a[4] = {};
    EXPECT_EQ(RyLightAccumulateThird(bytes + 1, point, c[0], c[1], c[2], a), 1);
}

} // namespace
