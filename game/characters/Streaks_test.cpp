/*
 * Checks ribbon trails from pool set-up to the vertices that reach the engine's batches. The
 * fixture builds the pools in a private arena and plugs in its own materials; its Add helper feeds
 * upright ribbon edges through Streak_AddPoint, and the tests then age, draw, or read the lists in
 * gStreaks directly. Game_FrameTime decides how many curve samples fill a gap, so it has to be set
 * before the points are added; changing it just before drawing has no effect. Add uses one shared
 * handle and key unless told otherwise, so repeated calls lengthen the same trail.
 */
#include "game/characters/Streaks.h"

#include "game/basics/GameMaths.h"

#include "game/characters/DrawnPolysTestSupport_test.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using chartest::DrawnPolyVertices;
using chartest::LastPolyMaterial;

// Pools in an arena of their own with two materials of their own, drawn into
// the engine's real batches; the game's streak state and frame time are given
// back.
class StreakTest : public ry::test::PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        saved_ = gStreaks;
        savedFrame_ = Game_FrameTime;
        // Two spare records of each kind leave room for alignment padding, and the 0xEE fill keeps
        // the pools from starting out zeroed by luck.
        arena_.assign(sizeof(StreakPoint) * 130 + sizeof(StreakTrail) * 34, 0xEE);
        // One byte off, so that Streaks_Init has to round the start up.
        uint8_t* cursor = arena_.data() + 1;
        ASSERT_TRUE(Streaks_Init(&cursor, arena_.data() + arena_.size(), nullptr));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(gStreaks.points) % alignof(StreakPoint), 0u);
        EXPECT_EQ(gStreaks.materials[0], nullptr);
        first_.kind = second_.kind = 168; // colours drawn whole
        gStreaks.materials[0] = &first_;
        gStreaks.materials[1] = &second_;
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // gStreaks points into arena_, which dies with the fixture, so the saved state has to go
        // back before that.
        gStreaks = saved_;
        Game_FrameTime = savedFrame_;
        PrimBatchTest::TearDown();
    }
    // A new frame's batches: nothing drawn yet.
    static void NewFrame() { ryDynamicVertexBuffer.used = 0; }
    void Add(float x, float life = 1.0f, uint32_t colour = 0xFF102030, uint8_t material = 0, uint32_t key = 7,
             StreakTrail** handle = nullptr)
    {
        const float edges[6] = {x, 0, 0, x, 1, 0};
        Streak_AddPoint(edges, life, colour, handle ? handle : &handle_, material, key);
    }
    static int32_t Count(const StreakPoint* p)
    {
        int32_t n = 0;
        for (; p; p = p->next)
            ++n;
        return n;
    }
    StreakSystem saved_{};
    float savedFrame_ = 0.0f;
    std::vector<uint8_t> arena_;
    RYMTL first_{}, second_{};
    StreakTrail* handle_ = nullptr;
};

TEST(BezierTest, EndsAndControlPoints)
{
    const float p1[3] = {0, 0, 0}, p2[3] = {3, 0, 0}, t1[3] = {1, 1, 0}, t2[3] = {1, -1, 0};
    float out[3];
    Bezier_Evaluate(out, p1, p2, t1, t2, 0, 1, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    Bezier_Evaluate(out, p1, p2, t1, t2, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    // c1 = (1, 1), c2 = p2 - t2 = (2, 1): the middle is (1.5, 0.75).
    Bezier_Evaluate(out, p1, p2, t1, t2, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    // Both negated: c1 = (-1, -1), c2 = (4, -1).
    Bezier_Evaluate(out, p1, p2, t1, t2, 1, 0, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 0.375f * -1.0f + 0.375f * 4.0f + 0.125f * 3.0f);
    EXPECT_FLOAT_EQ(out[1], -0.75f);
}

TEST_F(StreakTest, ResetLinksEveryTrailAndPointFree)
{
    ASSERT_NE(gStreaks.freeTrails, nullptr);
    int32_t trails = 0;
    for (StreakTrail* t = gStreaks.freeTrails; t; t = t->next, ++trails)
        EXPECT_EQ(t->index, trails) << "index order";
    EXPECT_EQ(trails, kStreakTrails);
    EXPECT_EQ(Count(gStreaks.freePoints), kStreakPoints);
    EXPECT_EQ(gStreaks.freePoints, gStreaks.points);
    EXPECT_EQ(gStreaks.active, nullptr);

    // No room: nothing taken.
    std::vector<uint8_t> small(256);
    // 256 bytes cannot hold 128 points, and the size check comes before anything is written, the
    // cursor included.
    uint8_t* cursor = small.data();
    EXPECT_FALSE(Streaks_Init(&cursor, small.data() + small.size(), nullptr));
    EXPECT_EQ(cursor, small.data());
}

TEST_F(StreakTest, OnePointIsNotDrawnTwoPointsDrawAStrip)
{
    Game_FrameTime = 1.0f / 120.0f; // one segment: no samples
    Add(0.0f);
    ASSERT_EQ(handle_, gStreaks.active);
    Streaks_Draw();
    EXPECT_TRUE(DrawnPolyVertices().empty());
    Add(1.0f);
    Streaks_Draw();
    const std::vector<RyPolyVertex> v = DrawnPolyVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(LastPolyMaterial(), &first_);
    EXPECT_FLOAT_EQ(v[0].position[0], 1.0f) << "newest first";
    EXPECT_FLOAT_EQ(v[1].position[1], 1.0f) << "edge B";
    EXPECT_FLOAT_EQ(v[0].uv[0], 0.01f);
    EXPECT_FLOAT_EQ(v[1].uv[0], 0.99f);
    // Four vertices make two pairs, at 0 and 0.495 along the strip.
    EXPECT_FLOAT_EQ(v[2].uv[1], 2.0f / 4.0f * 0.99f);
    EXPECT_FLOAT_EQ(v[3].uv[1], v[2].uv[1]);
    EXPECT_EQ(v[0].colour, 0xFF102030u);
}

TEST_F(StreakTest, SamplesPerGapFollowTheFrameTime)
{
    // Segments are 120 times the frame time, held to 1..8, and samples are one fewer: 1/30 s gives
    // 4 and 3, while 0.5 s gives 60, held to 8 and so 7.
    const struct {
        float frameTime;
        int32_t samples;
    } cases[] = {{1.0f / 60.0f, 1}, {1.0f / 30.0f, 3}, {1.0f / 15.0f, 7}, {0.5f, 7}};
    for (const auto& c : cases) {
        Streaks_Reset();
        handle_ = nullptr;
        NewFrame();
        Game_FrameTime = c.frameTime;
        Add(0.0f);
        Add(3.0f);
        ASSERT_EQ(gStreaks.active->points->next->segments, c.samples + 1) << c.frameTime;
        Streaks_Draw();
        const std::vector<RyPolyVertex> v = DrawnPolyVertices();
        // Two pairs for the points plus one per sample: 3 samples make 10 vertices, at x = 3,
        // 2.25, 1.5, 0.75 and 0.
        ASSERT_EQ(v.size(), size_t(4 + 2 * c.samples)) << c.frameTime;
        // The samples lie on the straight line between the points, in order from the newer one.
        for (int32_t j = 1; j <= c.samples; ++j) {
            EXPECT_NEAR(v[2 * j].position[0], 3.0f - 3.0f * float(j) / float(c.samples + 1), 1e-4f);
            EXPECT_FLOAT_EQ(v[2 * j].uv[0], 0.01f);
            EXPECT_FLOAT_EQ(v[2 * j + 1].uv[0], 1.01f);
        }
    }
}

TEST_F(StreakTest, AThirdPointReshapesTheMiddleGap)
{
    Add(0.0f);
    Add(1.0f);
    // Here the older point, at x = 0. Its samples fill the gap to its newer neighbour, so they are
    // what a third point reshapes.
    const StreakPoint* first = gStreaks.active->points->next;
    const float before = first->samplesA[0][1];
    // A bend: the new point turns off the line, the older gap's curve follows.
    const float edges[6] = {1, 0, 5, 1, 1, 5};
    Streak_AddPoint(edges, 1.0f, 0xFF000000, &handle_, 0, 7);
    const StreakPoint* middle = gStreaks.active->points->next;
    EXPECT_FLOAT_EQ(middle->tangentA[2], (-5.0f + 0.5f * 0.0f) / 3.0f);
    EXPECT_FLOAT_EQ(first->samplesA[0][1], before);
    // At the gap's single sample, t = 0.5, z is 0.375 * -5/3 = -0.625.
    EXPECT_NE(first->samplesA[0][2], 0.0f) << "the older gap now bends";
}

TEST_F(StreakTest, AlphaFadesInTheLastHalfSecond)
{
    Game_FrameTime = 1.0f / 120.0f;
    // Twice the life times 255, cut off at 255: 0.25 gives 127.5 and so 127, 2.0 gives 1020 and so
    // 255. A negative life counts as zero, yet the strip is still drawn.
    const struct {
        float life;
        uint32_t alpha;
    } cases[] = {{0.5f, 255}, {2.0f, 255}, {0.25f, 127}, {-1.0f, 0}};
    for (const auto& c : cases) {
        Streaks_Reset();
        handle_ = nullptr;
        NewFrame();
        Add(0.0f, c.life, 0xFF0000FF, 1);
        Add(1.0f, c.life, 0xFF0000FF, 1);
        Streaks_Draw();
        const std::vector<RyPolyVertex> v = DrawnPolyVertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(LastPolyMaterial(), &second_);
        EXPECT_EQ(v[0].colour, (c.alpha << 24) | 0xFFu) << c.life;
    }
}

TEST_F(StreakTest, AgeingReleasesTheHandleAndThenThePoints)
{
    Add(0.0f, 0.1f);
    Add(1.0f, 0.3f);
    StreakTrail* trail = handle_;
    Streaks_Age(0.0f);
    EXPECT_FLOAT_EQ(trail->points->life, 0.3f) << "a zero frame ages nothing";

    Streaks_Age(0.05f); // touched: the handle stays
    EXPECT_EQ(handle_, trail);
    // Lives go from 0.05 and 0.25 to 0 and 0.2; reaching exactly zero is enough to expire.
    Streaks_Age(0.05f); // nothing added since: handle lost, the oldest point expires
    EXPECT_EQ(handle_, nullptr);
    EXPECT_EQ(Count(trail->points), 1);
    EXPECT_EQ(gStreaks.active, trail) << "the trail keeps ageing";
    // 0.2 minus 0.25 expires the last point, and the emptied trail goes to the head of the free
    // list.
    Streaks_Age(0.25f);
    EXPECT_EQ(gStreaks.active, nullptr);
    EXPECT_EQ(Count(gStreaks.freePoints), kStreakPoints);
    EXPECT_EQ(gStreaks.freeTrails, trail);
}

TEST_F(StreakTest, OneExpiredPointPerTrailPerPass)
{
    Add(0.0f, 0.1f);
    Add(1.0f, 0.1f);
    Add(2.0f, 0.1f);
    // All three lives fall to -0.9, but a pass takes only the oldest point.
    Streaks_Age(1.0f);
    EXPECT_EQ(Count(handle_->points), 2);
    Streaks_Age(1.0f);
    // The second pass found the trail untouched and cleared handle_, so the trail is reached
    // through the active list.
    EXPECT_EQ(Count(gStreaks.active->points), 1);
}

TEST_F(StreakTest, AnotherKeyOnTheSameHandleTakesANewTrail)
{
    Add(0.0f, 1.0f, 0xFF000000, 0, 1);
    StreakTrail* firstTrail = handle_;
    Add(0.0f, 1.0f, 0xFF000000, 0, 2);
    ASSERT_NE(handle_, nullptr);
    EXPECT_NE(handle_, firstTrail);
    EXPECT_EQ(handle_->key, 2u);
    // The first trail no longer owns the word: its release leaves it alone.
    Streaks_Age(0.01f);
    // This pass finds both trails untouched. The newer one, first in the list, clears handle_; the
    // older finds that the word no longer names it.
    Streaks_Age(0.01f);
    EXPECT_EQ(handle_, nullptr) << "the second trail was not touched either";
}

TEST_F(StreakTest, FullPoolsAddNothingOrOverwriteTheNewest)
{
    // Sized once, because each trail keeps the address of its element and a reallocation would
    // leave it dangling.
    std::vector<StreakTrail*> handles(kStreakTrails + 1, nullptr);
    for (int32_t i = 0; i <= kStreakTrails; ++i)
        Add(0.0f, 1.0f, 0xFF000000, 0, uint32_t(i), &handles[i]);
    EXPECT_EQ(handles[kStreakTrails], nullptr) << "no free trail";

    // 32 points are in use already, one per trail, so 96 of these are linked and the remaining 32
    // overwrite the newest: 97 points in this trail.
    for (int32_t i = 0; i < kStreakPoints; ++i)
        Add(float(i), 1.0f, 0xFF000000, 0, 0, &handles[0]);
    EXPECT_EQ(gStreaks.freePoints, nullptr);
    const int32_t points = Count(handles[0]->points);
    Add(500.0f, 2.0f, 0xFF000000, 0, 0, &handles[0]);
    EXPECT_EQ(Count(handles[0]->points), points);
    EXPECT_FLOAT_EQ(handles[0]->points->edgeA[0], 500.0f);
    EXPECT_FLOAT_EQ(handles[0]->points->life, 2.0f);
    // A trail without a point when none is free gets nothing.
    StreakTrail* late = nullptr;
    Streaks_Age(0.01f); // every trail was touched: handles and points stay
    Add(0.0f, 1.0f, 0xFF000000, 0, 99, &late);
    EXPECT_EQ(late, nullptr) << "every trail is still active";
}

TEST_F(StreakTest, ATrailLongerThanAStripEndsThePass)
{
    Game_FrameTime = 0.5f; // seven samples a gap: 16 vertices per point
    StreakTrail* shortTrail = nullptr;
    Add(0.0f, 1.0f, 0xFF000000, 0, 1, &shortTrail);
    Add(1.0f, 1.0f, 0xFF000000, 0, 1, &shortTrail);
    // Twenty points need 19 * 16 + 2 = 306 vertices; the limit of 256 is reached after sixteen,
    // and the draw returns before this trail is submitted.
    for (int32_t i = 0; i < 20; ++i)
        Add(float(i), 1.0f, 0xFF000000, 0, 2);
    ASSERT_EQ(gStreaks.active, handle_) << "the long trail is drawn first";
    Streaks_Draw();
    EXPECT_TRUE(DrawnPolyVertices().empty()) << "the long trail and those after it wait";
}

TEST_F(StreakTest, NoMaterialNoDraw)
{
    gStreaks.materials[0] = nullptr;
    Add(0.0f);
    Add(1.0f);
    Streaks_Draw();
    EXPECT_TRUE(DrawnPolyVertices().empty());
}

} // namespace
