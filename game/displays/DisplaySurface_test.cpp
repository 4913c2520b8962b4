// The display surface over a screen-object double: its frames from the box,
// lifted points, the camera swoop, the primitives' clipping and walks on the
// real primitive batches, wrapped text and the shared material cache.
#include "game/displays/DisplaySurface.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/PointerDisplay.h"
#include "game/displays/ScreenObjectTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Minimum and maximum corner of the box. It has no thickness in z, so z is the thin axis and the
// surface lies in the xy plane, two units by one.
const float kBox[2][3] = {{-1.0f, -0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};

// Shared set-up for the tests that need a real surface. The display reads its frame from the
// screen object and the global camera, so both are in place before ComputeSurface runs, and a test
// that changes an input afterwards has to call ComputeSurface again to see the effect.
class DisplaySurfaceTest : public ry::test::PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        // The camera is global frame state, so it is kept here and put back in TearDown; otherwise
        // later tests would inherit this one.
        savedCamera_ = ryFrameState.currentCamera;
        // Five units before the surface, looking down +z with a quarter-turn field of view.
        RYCAMERA camera{};
        // Three axis rows, then the position: elements 12 to 14 put the eye at (0, 0, -5), facing
        // the surface at z = 0.
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
        std::memcpy(camera.world, eye, sizeof eye);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 200.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
        display.screenObject = screen_; // a screen object two units wide, one high, at the origin
        display.Init("", nullptr, nullptr);
        display.ComputeSurface();
    }
    void TearDown() override
    {
        display.FreeHotspots();
        ryFrameState.currentCamera = savedCamera_;
        DisplayCaches_Reset();
        PrimBatchTest::TearDown();
    }
    // Projects one world point through the current camera. Two points on the same line of sight
    // give the same out[0] and out[1], which the lifted-point test relies on.
    static void Project(const float p[3], float out[3])
    {
        RyViewProjectPoints(&ryFrameState.currentCamera, out, p, nullptr, 1);
    }

    PointerDisplay display;
    // The display holds a pointer to this object, so it is a member and lasts for the whole test.
    displaytest::ScreenObject screen_{kBox[0], kBox[1]};
    RYCAMERA savedCamera_{};
};

TEST_F(DisplaySurfaceTest, TheThinAxisPicksTheFaceAndTheFrontFacesTheCamera)
{
    EXPECT_FLOAT_EQ(display.extentU, 2.0f);
    EXPECT_FLOAT_EQ(display.extentV, 1.0f);
    EXPECT_FLOAT_EQ(display.GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(display.origin[0], -1.0f) << "u starts on the left";
    EXPECT_FLOAT_EQ(display.origin[1], 0.5f) << "v starts at the top";
    EXPECT_FLOAT_EQ(display.normal[2], -1.0f);
    EXPECT_EQ(display.facesCamera, 1u);
    EXPECT_FLOAT_EQ(display.centrePoint[0], 0.0f);
    EXPECT_FLOAT_EQ(display.centrePoint[1], 0.0f);
    float q[2];
    const float right[3] = {1.0f, -0.5f, 0.0f};
    // The corner lies (2, -1) from the origin at (-1, 0.5). Measured along the edges, which are 2
    // to the right and 1 down, that is (1, 1).
    display.WorldToDisplay(right, q);
    EXPECT_FLOAT_EQ(q[0], 1.0f);
    EXPECT_FLOAT_EQ(q[1], 1.0f);

    // The text matrix is a rotation (no mirror): x along U, y up the surface.
    const float* t = display.textMatrix;
    // Determinant of the upper 3x3 part of a 4x4 matrix, hence the indices that skip 3 and 7. It
    // is +1 for a rotation and -1 for a mirror, which would draw the letters backwards.
    const float det = t[0] * (t[5] * t[10] - t[6] * t[9]) - t[1] * (t[4] * t[10] - t[6] * t[8]) +
                      t[2] * (t[4] * t[9] - t[5] * t[8]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(t[0], 1.0f);
    EXPECT_FLOAT_EQ(t[5], 1.0f);

    // The flag takes effect when the surface is computed, so ComputeSurface has to follow.
    display.mirrored = 1;
    display.ComputeSurface();
    EXPECT_FLOAT_EQ(display.origin[0], 1.0f) << "mirrored: left and right swap";
    EXPECT_EQ(display.facesCamera, 0u) << "and the front turns away";
    // t points into the display and is no copy, so this reads the recomputed matrix.
    const float mirroredDet = t[0] * (t[5] * t[10] - t[6] * t[9]) - t[1] * (t[4] * t[10] - t[6] * t[8]) +
                              t[2] * (t[4] * t[9] - t[5] * t[8]);
    EXPECT_NEAR(mirroredDet, 1.0f, 1e-5f) << "still a rotation";
}

TEST_F(DisplaySurfaceTest, LiftedPointsSitTheirLayerInFrontAndProjectWhereThePointOnThePlaneDoes)
{
    const float u = 0.25f, v = 0.75f;
    // edgeV points down, so its y is negative: the point is (-1 + 0.25 * 2, 0.5 - 0.75 * 1) =
    // (-0.5, -0.25).
    const float onPlane[3] = {display.origin[0] + u * display.edgeU[0], display.origin[1] + v * display.edgeV[1], 0.0f};
    float flat[3];
    Project(onPlane, flat);
    struct Case {
        float layer, distance;
    };
    // The distances fit 0.05 * (layer + 1): layer 0 is already off the plane, and layer 2 gives
    // 0.15.
    for (const Case c : {Case{0.0f, 0.05f}, Case{2.0f, 0.15f}}) {
        SCOPED_TRACE(c.layer);
        float p[3], local[3], seen[3];
        display.DisplayToWorld(u, v, c.layer, p);
        EXPECT_NEAR(-p[2], c.distance, 1e-5f) << "in front of the plane along the normal";
        // Lifting straight along the normal would shift the point on screen, so it has to slide
        // towards the eye instead. At 0.05 in front, the eye is 4.95 away rather than 5, so (-0.5,
        // -0.25) becomes (-0.495, -0.2475).
        Project(p, seen);
        EXPECT_NEAR(seen[0], flat[0], 1e-5f);
        EXPECT_NEAR(seen[1], flat[1], 1e-5f);
        display.DisplayToLocal(u, v, c.layer, local); // the identity matrix: the same point
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(local[i], p[i], 1e-5f);
    }
    // A degenerate surface draws at its centre.
    display.extentV = 0.0f;
    float p[3];
    display.DisplayToWorld(u, v, 0.0f, p);
    // With its full extent the surface would put this point near (-0.495, -0.2475), so a missing
    // degenerate case would show here.
    EXPECT_FLOAT_EQ(p[0], display.centrePoint[0]);
    EXPECT_FLOAT_EQ(p[1], display.centrePoint[1]);
}

TEST_F(DisplaySurfaceTest, TheCameraSwoopsInWhileEngagingAndSitsAtTheSurfaceOnceSettled)
{
    float wantEye[3], wantTarget[3];
    display.GetCameraView(wantEye, wantTarget);
    EXPECT_NEAR(wantEye[2], -0.5f, 1e-5f) << "the V edge fills the view: 1 / (2 tan 45)";
    EXPECT_FLOAT_EQ(wantTarget[0], 0.0f);

    const float start[3] = {3.0f, 1.0f, -6.0f}, look[3] = {0.0f, 0.0f, 0.0f};
    // BlendCamera takes the game's eye and target and overwrites them in place, so each call
    // starts again from the same pair. Setting stateTime directly picks a moment of the swoop
    // without running frames.
    auto blend = [&](float time, float eye[3], float target[3]) {
        std::memcpy(eye, start, sizeof start);
        std::memcpy(target, look, sizeof look);
        display.stateTime = time;
        display.BlendCamera(eye, target);
    };
    display.SetEngaged(true);
    display.lastEngaged = 1;
    float eye[3], target[3];
    blend(2.0f, eye, target);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(eye[i], wantEye[i]) << "settled";
    blend(0.0f, eye, target);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(eye[i], start[i]) << "the swoop starts at the game's eye";
    blend(0.5f, eye, target);
    // The eye's x runs from 3 at the start to 0 at the surface, so strictly between the two means
    // really under way.
    EXPECT_GT(eye[0], 0.0f);
    EXPECT_LT(eye[0], start[0]) << "half way along";
    display.SetEngaged(false);
    blend(0.25f, eye, target);
    float later[3];
    blend(0.75f, later, target);
    // Compares distances from the game's eye in x: later in the release the eye must be nearer to
    // it than earlier.
    EXPECT_LT(std::fabs(later[0] - start[0]), std::fabs(eye[0] - start[0])) << "released: back out";

    display.screenObject = nullptr; // no surface: the camera is left alone
    blend(0.5f, eye, target);
    EXPECT_FLOAT_EQ(eye[0], start[0]);
}

// Each effect is a one-shot particle emitter of its type at the point; type -1 starts none.
TEST_F(DisplaySurfaceTest, AnEffectStartsAParticleEmitterOfItsTypeEachTime)
{
    ry::test::FileLayerRoot root;
    ParticleSystemScope particles;
    WorldInfo world; // the level the emitters run in counts as loaded
    // Kept so that the global can be put back at the end, because world is a local and dies with
    // the test body.
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    // Types are numbered in list order, so "spark" is type 1, the one started below.
    ASSERT_GE(ptltest::LoadPlainTypes(root.root(), "stuff\\display.ptl", {"dust", "spark"}), 0);
    const float at[2] = {0.5f, 0.5f};
    display.StartEffectAt(at, 1);
    display.StartEffectAt(at, 1);
    display.StartEffectAt(at, -1);
    int32_t sparks = 0, others = 0;
    // The emitter table can hold empty or unused slots, so both are skipped before the type is
    // read.
    for (int32_t i = 0; i < particleModule.emitterCount; ++i)
        if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse)
            ++(e->type == 1 ? sparks : others);
    EXPECT_EQ(sparks, 2);
    EXPECT_EQ(others, 0);
    gCurrentWorld = keptWorld;
}

TEST_F(DisplaySurfaceTest, QuadsAreClippedToTheSquareWithTheirTextureCoordinates)
{
    struct Case {
        DisplayPoint lo, hi, wantLo, wantHi;
    };
    // In the first case u runs from -0.5 to 0.5 and is cut at 0, half way, so s starts at 0.5
    // while v and t stay. The second is cut at v = 0 and at u = 1, again half way, giving t = 0.5
    // and s = 0.5. The third already fills the square and must not change.
    const Case cases[] = {
        {{-0.5f, 0.25f, 0.0f, 0.0f}, {0.5f, 0.75f, 1.0f, 1.0f}, {0.0f, 0.25f, 0.5f, 0.0f}, {0.5f, 0.75f, 1.0f, 1.0f}},
        {{0.5f, -1.0f, 0.0f, 0.0f}, {1.5f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 0.5f, 1.0f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // Clipping edits both corners in place, so it works on copies.
        DisplayPoint lo = c.lo, hi = c.hi;
        ASSERT_TRUE(Display_ClipQuad(&lo, &hi));
        const float got[8] = {lo.u, lo.v, lo.s, lo.t, hi.u, hi.v, hi.s, hi.t};
        const float want[8] = {c.wantLo.u, c.wantLo.v, c.wantLo.s, c.wantLo.t,
                               c.wantHi.u, c.wantHi.v, c.wantHi.s, c.wantHi.t};
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    }
    DisplayPoint lo{1.5f, 0.0f, 0, 0}, hi{2.0f, 1.0f, 1, 1};
    EXPECT_FALSE(Display_ClipQuad(&lo, &hi));
    EXPECT_FALSE(display.DrawQuad(DisplayPoint{-2, -2, 0, 0}, DisplayPoint{-1, -1, 1, 1}, 0xFFFFFFFFu, nullptr, 0, 0));
    // Only the last argument differs from the call above. Turning a quad moves its corners, so
    // their unturned positions cannot decide whether it is outside.
    EXPECT_TRUE(display.DrawQuad(DisplayPoint{-2, -2, 0, 0}, DisplayPoint{-1, -1, 1, 1}, 0xFFFFFFFFu, nullptr, 0, 0x2000))
        << "rotated quads are not clipped";
}

TEST_F(DisplaySurfaceTest, DiscsTakeAtLeastThreeSegmentsAndWalkTheWholeTurn)
{
    const float c[2] = {0.5f, 0.5f};
    struct Case {
        int32_t segments, wedges;
    };
    // Two segments are raised to three and so give the same count as three. The returned wedge
    // count may be one above the request (3 gives 4, 100 gives 101) or equal to it (64), so
    // callers should not take the two as the same.
    for (const Case k : {Case{2, 4}, Case{3, 4}, Case{64, 64}, Case{100, 101}}) {
        SCOPED_TRACE(k.segments);
        EXPECT_EQ(display.DrawDisc(c, 0.25f, k.segments, nullptr, 0xFFFFFFFFu), k.wedges);
    }
}

TEST_F(DisplaySurfaceTest, SegmentsAreRejectedOrCutAtTheFirstEdgeCrossed)
{
    struct Case {
        float a[3], b[3];
        int32_t result;
        float wantB[3];
    };
    // In the third case v falls from 0.5 to -0.5 and meets 0 half way, so w is cut from 2 to 1 as
    // well. In the second case both ends lie beyond x = 1, and the rejected segment keeps its
    // coordinates.
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, {0.5f, 0.9f, 0}, 0, {0.5f, 0.9f, 0}},
        {{1.2f, 0.5f, 0}, {1.5f, 0.2f, 0}, 1, {1.5f, 0.2f, 0}},
        {{0.5f, 0.5f, 0}, {0.5f, -0.5f, 2}, 2, {0.5f, 0.0f, 1}},
        {{0.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, 2, {1.0f, 1.0f, 0}}, // y = 1 comes before x = 1
    };
    for (const Case& c : cases) {
        float a[3], b[3];
        std::memcpy(a, c.a, sizeof a);
        std::memcpy(b, c.b, sizeof b);
        EXPECT_EQ(Display_ClipSegment(a, b), c.result);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(b[i], c.wantB[i]);
        EXPECT_FLOAT_EQ(a[0], c.a[0]) << "the inside end stays";
    }
}

TEST_F(DisplaySurfaceTest, WrappedTextBreaksAfterTheLastSpaceAndMeasuringDrawsNothing)
{
    const char* text = "abc def ghijk"; // 13 characters
    EXPECT_EQ(Display_WrapLine(text, 13, 8), 8) << "the first eight end with the second space";
    EXPECT_EQ(Display_WrapLine(text + 8, 5, 8), 5);
    EXPECT_EQ(Display_WrapLine("abcdefghij", 10, 4), 4) << "no space to break at: cut at the width";
    // The first six characters are "abc de"; the last space among them is the fourth, and it stays
    // with the line, so the length is 4.
    EXPECT_EQ(Display_WrapLine("abc defghij", 11, 6), 4);
    const float at[2] = {0.1f, 0.1f};
    const uint32_t before = g_PrimContext[0].vertexCount;
    // The final true asks for measuring only, and the result is the number of lines: 8 characters,
    // then the remaining 5.
    EXPECT_EQ(display.DrawText(text, at, 0.1f, 0, 255, 255, 255, 128, 8, true), 2);
    EXPECT_EQ(display.DrawText(text, at, 0.1f, 0, 255, 255, 255, 128, 0, true), 1) << "unwrapped: one line";
    EXPECT_EQ(g_PrimContext[0].vertexCount, before);
    std::string longText(600, 'x');
    // The width of 1000 is cut to 223, so 600 characters split into 223 + 223 + 154.
    EXPECT_EQ(display.DrawText(longText.c_str(), at, 0.1f, 0, 255, 255, 255, 128, 1000, true), 3)
        << "lines are at most 223 characters";
}

// Gives the cache a private material pool. With 64 records against 32 cache slots, a refusal comes
// from the full cache and not from an exhausted pool.
class DisplayMaterialCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyMtlPoolSet(records_.data(), int32_t(records_.size()));
        DisplayCaches_Init();
        ASSERT_NE(gDisplayMaterials, nullptr);
    }
    void TearDown() override
    {
        // The cache is forgotten before its pool is taken away, and the pool pointer is cleared
        // before records_ is freed.
        DisplayCaches_Reset();
        RyMtlPoolSet(nullptr, 0);
    }
    std::vector<RYMTL> records_ = std::vector<RYMTL>(64);
};

TEST_F(DisplayMaterialCacheTest, ASlotServesTwoWorldsAndAFullCacheRefuses)
{
    // One FNV-1a step: the start value xor the byte, times the prime, wrapping at 32 bits.
    EXPECT_EQ(Display_HashName("a"), (2166136261u ^ 'a') * 16777619u);
    RYMTL* a = Display_GetCachedMaterial("screen", "levels\\one", 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer, 1);
    // Together the two checks here mean that stateA masked with 0x3F00 is 0x2100.
    EXPECT_EQ((a->stateA >> 8) & 15u, 1u);
    EXPECT_EQ((a->stateA >> 12) & 3u, 2u);
    EXPECT_EQ(a->stateA & (3u << 22), 0u);
    // The texture name serves to find the slot; asking for a material leaves its texture id at 0.
    EXPECT_EQ(a->textureId, 0);
    EXPECT_TRUE(Display_IsCachedMaterial(a));
    EXPECT_FALSE(Display_IsCachedMaterial(nullptr));
    EXPECT_EQ(Display_GetCachedMaterial("screen", "levels\\one", 1), a) << "the same user";
    EXPECT_NE(Display_GetCachedMaterial("screen", "levels\\one", 4), a) << "another kind";
    // Sharing needs the same kind but neither the same texture nor the same world: this pair takes
    // the second user place beside ("screen", "levels\\one").
    EXPECT_EQ(Display_GetCachedMaterial("board", "levels\\two", 1), a) << "a second world shares the slot";
    EXPECT_EQ(Display_GetCachedMaterial("board", "levels\\two", 1), a) << "and finds it again";
    RYMTL* third = Display_GetCachedMaterial("board", "levels\\three", 1);
    EXPECT_NE(third, a) << "a slot has two users at most";
    RYMTL* plain = Display_GetCachedMaterial(nullptr, "levels\\one", 1);
    EXPECT_NE(plain, a);
    EXPECT_EQ(Display_GetCachedMaterial(nullptr, "levels\\two", 1), plain) << "no names: one shared material";

    // Fill the rest with materials of other kinds: the 33rd is refused.
    int32_t made = 0;
    // Each pass asks for a new kind, so no slot can be shared. The bound of 64 ends the loop even
    // if the cache never refuses.
    for (int32_t i = 0; i < 64 && Display_GetCachedMaterial("x", "w", uint8_t(10 + i)); ++i)
        ++made;
    // Four slots are already taken: a, the kind 4 material, third and plain. That leaves 28, so
    // kinds 10 to 37 succeed and 38 is refused.
    EXPECT_EQ(made, kDisplayMaterialSlots - 4);
    EXPECT_EQ(Display_GetCachedMaterial("y", "w", 200), nullptr);

    // A new material pool: the old pool's materials are no longer the cache's.
    std::vector<RYMTL> fresh(64);
    RyMtlPoolSet(fresh.data(), int32_t(fresh.size()));
    EXPECT_FALSE(Display_IsCachedMaterial(a));
    // The cache was full a moment ago, so getting a material shows that the old entries were
    // dropped with their pool.
    RYMTL* renewed = Display_GetCachedMaterial("screen", "levels\\one", 1);
    ASSERT_NE(renewed, nullptr);
    EXPECT_GE(renewed, fresh.data());
    EXPECT_LT(renewed, fresh.data() + fresh.size());
    // fresh is a local and is freed before TearDown runs, so the pool must let go of it here.
    RyMtlPoolSet(nullptr, 0);
}

TEST(DisplayCaches, WithoutACacheThereAreNoMaterialsAndTheDisplayStillInitialises)
{
    // No fixture runs here, so the reset makes sure that no cache is left from an earlier test.
    DisplayCaches_Reset();
    EXPECT_EQ(Display_GetCachedMaterial("a", "b", 1), nullptr);
    EXPECT_EQ(Display_GetCachedTexture(nullptr, nullptr), 0);
    EXPECT_EQ(Display_GetCachedTexture("", nullptr), 0);
    PointerDisplay d;
    // Init has to cope with a missing cache: both materials stay null and the state time still
    // gets its idle value.
    d.Init("", nullptr, nullptr);
    EXPECT_EQ(d.screenMaterial, nullptr);
    EXPECT_EQ(d.pointerMaterial, nullptr);
    EXPECT_FLOAT_EQ(d.stateTime, kDisplayIdleStateTime);
}

} // namespace
