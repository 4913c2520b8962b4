/*
 * Unit tests for the game's small helpers: random draws, 16-bit angles, frame-scaled maths,
 * geometry, matrices, the grid cursor, the bump allocator and the stud counter. Several of these
 * read process-wide globals, so the tests set the frame time, the seed or the extras first and put
 * them back afterwards. Expected values are mostly exact, because the inputs are chosen to be
 * exact in float; tolerances appear where sines, roots or quaternions are involved.
 */
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PermBuffer.h"
#include "game/pickups/Studs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Holds the global frame time at a chosen value for one scope. The destructor restores it, also
// when a failed ASSERT returns early from the test.
class FrameTimeScope {
public:
    // saved_ is initialised before the body overwrites the global, so it keeps the old value.
    explicit FrameTimeScope(float t) : saved_(Game_FrameTime) { Game_FrameTime = t; }
    ~FrameTimeScope() { Game_FrameTime = saved_; }

private:
    float saved_;
};

TEST(GameRandom, SequenceFromTheStartSeedStaysBelow65536)
{
    // The seed is shared by the whole process; it is kept here and stored back at the end.
    const uint32_t saved = Game_GetRandomSeed();
    Game_ResetRandom();
    // 12345 * 9421 + 1 = 116302246, whose low 16 bits are 41382.
    EXPECT_EQ(Game_Random(), 41382u);
    EXPECT_EQ(Game_GetRandomSeed(), 41382u);
    for (int i = 0; i < 100000; ++i)
        ASSERT_LT(Game_Random(), 65536u);
    // A caller's stored seed gives a repeatable draw.
    Game_SetRandomSeed(7);
    const uint32_t first = Game_Random();
    Game_SetRandomSeed(7);
    EXPECT_EQ(Game_Random(), first);
    // 7 * 9421 + 1 = 65948, which wraps to 412.
    EXPECT_EQ(first, (7u * 9421u + 1u) & 0xFFFFu);
    Game_SetRandomSeed(saved);
}

TEST(GameAngles, DifferenceRange)
{
    struct Case {
        uint32_t a, b;
        int32_t d;
    };
    // The first two cases pin both ends of the range, and the last lies one unit past half a turn,
    // where the sign flips: 32769 - 65536 = -32767.
    const Case cases[] = {{0, 32768, 32768}, {32768, 0, -32768}, {1, 65535, -2},
                          {65535, 1, 2},     {100, 100, 0},      {0, 32769, -32767}};
    for (const Case& c : cases)
        EXPECT_EQ(Angle_Diff16(c.a, c.b), c.d) << c.a << " " << c.b;
}

TEST(GameAngles, ApproachAndLerp)
{
    // With half a second per frame, a speed of 1000 gives a step of 500 and a rate of 2 gives a
    // factor of 1.
    FrameTimeScope t(0.5f);
    int32_t diff = 12345;
    // A step that would overshoot lands on the target.
    EXPECT_EQ(Angle_Approach16(100, 200, 1000, &diff), 200u);
    EXPECT_EQ(diff, 100);
    // Along the shorter way across zero.
    EXPECT_EQ(Angle_Approach16(10, 65000, 100, &diff), 65496u);
    // 64990 - 65536 = -546, so the step of 50 goes down: 10 - 50 = -40, which is 65496.
    EXPECT_EQ(diff, -546);
    // A speed that truncates to no step never moves and writes nothing.
    diff = 777;
    // 1 * 0.5 truncates to a step of 0.
    EXPECT_EQ(Angle_Approach16(10, 500, 1, &diff), 10u);
    EXPECT_EQ(diff, 777);

    EXPECT_EQ(Angle_LerpFrameScaled(10, 65526, 2.0f), 65526u); // k clamped to 1
    EXPECT_EQ(Angle_LerpFrameScaled(0, 1000, 1.0f), 500u);
    // A negative rate moves away from the target.
    EXPECT_EQ(Angle_LerpFrameScaled(0, 1000, -1.0f), 65036u);

    // 636 units upward across zero, less than the step of 1000, so it lands on the target.
    EXPECT_EQ(Angle_TurnPositive16(65000, 100, 2000), 100u);
    EXPECT_EQ(Angle_TurnPositive16(100, 50, 200), 200u); // only upward, the long way
    EXPECT_EQ(Angle_TurnNegative16(100, 65000, 2000), 65000u);
    // 50 - 100 = -50 wraps to 65486; the target 50 units above is reached only by the long way
    // down.
    EXPECT_EQ(Angle_TurnNegative16(50, 100, 200), 65486u);
}

TEST(GameAngles, SineIsThePolynomialAndCosDiffTheHeadingCosine)
{
    EXPECT_NEAR(Angle_Sin16(16384), 1.0f, 1e-6f);
    EXPECT_NEAR(Angle_Cos16(0), 1.0f, 1e-6f);
    EXPECT_NEAR(Angle_Sin16(49152), -1.0f, 1e-6f);
    // 97 does not divide 65536, so the samples fall at varied places within the quarter turns.
    for (uint32_t a = 0; a < 65536; a += 97)
        ASSERT_NEAR(Angle_Sin16(a), std::sin(a * 6.2831853 / 65536.0), 2e-6) << a;
    EXPECT_NEAR(Angle_CosDiff16(0, 16384), 0.0f, 1e-5f);
    // Headings half a turn apart point in opposite directions, hence -1.
    EXPECT_NEAR(Angle_CosDiff16(1000, 1000 + 32768), -1.0f, 1e-5f);
}

TEST(GameAngles, DirectionsAndNormalsToSixteenBitAngles)
{
    // Covers the four axes, the zero vector, which must give 0, and the diagonal (1, 1) at an
    // eighth of a turn, 0x2000.
    struct Case {
        float x, z;
        uint16_t angle;
    } cases[] = {{0, 1, 0}, {1, 0, 0x4000}, {0, -1, 0x8000}, {-1, 0, 0xC000}, {0, 0, 0}, {1, 1, 0x2000}};
    for (const Case& k : cases)
        EXPECT_EQ(Angle_FromVector(k.x, k.z), k.angle) << k.x << " " << k.z;

    struct Tilt {
        float n[3];
        uint16_t pitch, roll;
    } tilts[] = {{{0, 1, 0}, 0, 0}, {{0, 0, 1}, 0x4000, 0}, {{-1, 0, 0}, 0, 0x4000}, {{1, 0, 0}, 0, 0xC000}};
    for (const Tilt& k : tilts) {
        // Starting at 1, which no case expects, makes an output that is left unwritten fail.
        uint16_t pitch = 1, roll = 1;
        Math_VecToAngles16Pitch(k.n, &pitch, &roll);
        EXPECT_EQ(pitch, k.pitch) << k.n[0] << " " << k.n[1] << " " << k.n[2];
        EXPECT_EQ(roll, k.roll) << k.n[0] << " " << k.n[1] << " " << k.n[2];
    }
}

TEST(GameMaths, ApproachLerpAndByteFraction)
{
    EXPECT_EQ(Math_Approach(5.0f, 5.0f, 1.0f), 5.0f);
    EXPECT_EQ(Math_Approach(4.5f, 5.0f, 1.0f), 5.0f);
    EXPECT_EQ(Math_Approach(9.0f, 5.0f, 1.0f), 8.0f);
    // A frame time of 0.25 with rate 2 gives a factor of 0.5, so the blends below end half way.
    FrameTimeScope t(0.25f);
    EXPECT_EQ(Math_LerpFrameScaled(0.0f, 8.0f, 2.0f), 4.0f);
    float v[3] = {0.0f, 4.0f, 8.0f};
    const float b[3] = {8.0f, 4.0f, 0.0f};
    Vec3_LerpFrameScaled(v, v, b, 2.0f); // out may be an input
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(v[2], 4.0f);

    EXPECT_EQ(Unit_ToByte128(1.0f), 128);
    // Without the upper clamp 1.01 * 128 would truncate to 129.
    EXPECT_EQ(Unit_ToByte128(1.01f), 128);
    EXPECT_EQ(Unit_ToByte128(-0.1f), 0);
    EXPECT_EQ(Unit_ToByte128(0.5f), 64);
    // NaN fails both range comparisons, so this result comes from the integer conversion.
    EXPECT_EQ(Unit_ToByte128(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Byte128_ToUnit(64), 0.5f);
}

TEST(GameMaths, GeometricTests)
{
    const float o[3] = {0, 0, 0};
    const float p[3] = {3, 0, 4};
    // The centres are 5 apart (3-4-5), so radii 2 and 3 just touch, which counts as overlap; 4.9
    // squared is 24.01, short of 25.
    EXPECT_EQ(Math_SpheresOverlap(o, 2.0f, p, 3.0f), 1);
    EXPECT_EQ(Math_SpheresOverlap(o, 2.0f, p, 2.9f), 0);
    const float up[3] = {0, 3, 0};
    // Tall thin ellipsoids reach further up than spheres of their radius.
    EXPECT_EQ(Math_EllipsoidsOverlap(o, 1.0f, 2.0f, up, 1.0f, 2.0f), 1);
    EXPECT_EQ(Math_SpheresOverlap(o, 1.0f, up, 1.0f), 0);
    // With the line along +x, the point at y = 1 gives -1 and so 0; the one at y = -1 gives 1.
    EXPECT_EQ(Math_PointSide2D(0, 1, 0, 0, 1, 0), 0);
    EXPECT_EQ(Math_PointSide2D(0, -1, 0, 0, 1, 0), 1);
    const float dir[3] = {1, 0, 0};
    const float q[3] = {5, 1, 0};
    float s = -1.0f;
    // The offset (5, 1, 0) reaches 5 along the ray, leaving 26 - 25 = 1 as the squared distance.
    EXPECT_EQ(Math_PointNearRay(o, dir, q, 1.5f, &s), 1);
    EXPECT_NEAR(s, 1.0f, 1e-5f);
    const float behind[3] = {-5, 0, 0};
    // A point behind the origin is refused however large the limit is, and a null output is
    // accepted.
    EXPECT_EQ(Math_PointNearRay(o, dir, behind, 100.0f, nullptr), 0);
    const float high[3] = {5, 100, 0.5f};
    // The height of 100 plays no part; the squared distance in the plane is 25.25 - 25 = 0.25.
    EXPECT_EQ(Math_PointNearRayXZ(o, dir, high, 0.3f), 1);
}

TEST(GameMaths, MirrorAxis)
{
    // The translation sits in elements 12 to 14, here (2, 3, 4).
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    float out[16] = {};
    // kNoCoordinate as the alternative makes the coordinate 1 apply.
    EXPECT_EQ(Matrix_MirrorAxis(m, 2, 1.0f, kNoCoordinate, out), 1);
    EXPECT_EQ(out[5], -1.0f);
    EXPECT_EQ(out[13], -1.0f); // 1 - (3 - 1)
    EXPECT_EQ(Matrix_MirrorY(m, 1.0f, 0.0f, out), 1);
    EXPECT_EQ(out[13], -3.0f); // the alternative coordinate 0 applies
    float untouched[16] = {9};
    // Axis 4 does not exist, so the call must return 0 and leave the destination as it was.
    EXPECT_EQ(Matrix_MirrorAxis(m, 4, 0.0f, 0.0f, untouched), 0);
    EXPECT_EQ(untouched[0], 9.0f);
}

TEST(GameMaths, GridCursor)
{
    struct Case {
        int32_t from;
        int up, down, left, right;
        int32_t to;
        int32_t moved;
    };
    // Seven items in a 3 x 3 grid leave only item 6 in the last row. Down from 5 would hit the
    // empty cell 8 and goes on to 2; up from 1 would wrap to the empty 7 and settles on 4. Item 6
    // is alone in its row, so left and right do not move it.
    const Case cases[] = {
        {5, 0, 1, 0, 0, 2, 1}, {4, 0, 1, 0, 0, 1, 1}, {6, 0, 0, 0, 1, 6, 0}, {1, 1, 0, 0, 0, 4, 1},
        {0, 0, 0, 1, 0, 2, 1}, {6, 0, 0, 1, 0, 6, 0}, {2, 0, 0, 0, 1, 0, 1}, {3, 0, 0, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        int32_t index = c.from;
        EXPECT_EQ(Grid_MoveCursor(&index, 7, 3, 3, c.up, c.down, c.left, c.right), c.moved) << c.from;
        EXPECT_EQ(index, c.to) << c.from;
    }
}

TEST(GameMaths, SlerpBlendTurnsHalfWayAtOneHalf)
{
    // A quarter turn about Y, standing at (2, 0, 4).
    const float kTarget[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 4, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    Matrix_SlerpBlend(identity, kTarget, 0.5f, m);
    // An eighth of a turn about Y: the x row at 45 degrees, y untouched.
    EXPECT_NEAR(m[0], std::sqrt(0.5f), 1e-5f);
    // Only the size is checked, so the sense of the turn is left open.
    EXPECT_NEAR(std::fabs(m[2]), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m[14], 2.0f, 1e-6f);
}

TEST(PermBuffer, BumpAllocAlignsZeroFillsAndStopsBeforeTheEnd)
{
    // The strong alignment makes offsets such as 0x10 within the region true 16-byte boundaries.
    alignas(4096) static uint8_t region[0x40];
    std::memset(region, 0xAB, sizeof region);
    uint8_t* cursor = region + 1;
    uint8_t* end = region + 0x20;
    // From offset 1 the block is raised to 0x10, and 15 bytes end at 0x1F, one short of the end. A
    // request for 16 would end exactly on it and is refused further down.
    uint8_t* block = static_cast<uint8_t*>(Game_BumpAlloc(&cursor, &end, 15));
    EXPECT_EQ(block, region + 0x10);
    EXPECT_EQ(cursor, region + 0x1F);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(block[i], 0);
    EXPECT_EQ(region[0x1F], 0xAB);
    cursor = region + 1;
    EXPECT_EQ(Game_BumpAlloc(&cursor, &end, 16), nullptr);
    // A refused request leaves the cursor where it was.
    EXPECT_EQ(cursor, region + 1);
    EXPECT_EQ(Game_BumpAlloc(nullptr, &end, 1), nullptr);
    EXPECT_EQ(Game_BumpAlloc(&cursor, nullptr, 1), nullptr);
    // A huge size never wraps the address.
    EXPECT_EQ(Game_BumpAlloc(&cursor, &end, SIZE_MAX - 4), nullptr);
    Game_AlignCursor(&cursor, &end, 16);
    EXPECT_EQ(cursor, region + 0x10);
}

// Keeps a copy of the global extras around each test and clears the suspension afterwards, so one
// test's mask cannot reach the next.
class StudsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gExtras;
    }
    void TearDown() override
    {
        gExtras = saved_;
        Extras_Suspended = 0;
    }
    // The effect bits of the extras switched on.
    static void On(uint64_t bits) { gExtras.mask = bits; }
    ExtrasState saved_{};
};

TEST_F(StudsTest, ExtrasMultiplyAndTheCounterSaturates)
{
    On(0xFC);
    int64_t counter = 0;
    // With mask 0xFC one stud counts as 11520. While the extras are suspended the same call adds
    // just 1.
    Studs_AddScaled(&counter, 1, 1, 0);
    EXPECT_EQ(counter, 11520);
    Extras_Suspended = 1;
    Studs_AddScaled(&counter, 1, 1, 0);
    EXPECT_EQ(counter, 11521);
    Extras_Suspended = 0;
    On(0x8);
    Studs_AddScaled(&counter, 10, 0, 0); // extras not asked for
    EXPECT_EQ(counter, 11531);
    // Adding nothing with the last argument set rounds 11531 down to 11530.
    Studs_AddScaled(&counter, 0, 0, 1);
    EXPECT_EQ(counter, 11530);

    const int64_t top = std::numeric_limits<int64_t>::max();
    counter = top - 5;
    Studs_AddScaled(&counter, 100, 1, 0);
    EXPECT_EQ(counter, top);
    counter = top - 5;
    Studs_AddScaled(&counter, 100, 0, 1);
    // The sum saturates first and is then rounded down to a multiple of ten: the maximum ends in
    // 7, so 7 is taken off.
    EXPECT_EQ(counter, top - top % 10);
    On(0xFC);
    counter = 0;
    Studs_AddScaled(&counter, top / 2, 1, 0); // the multiply itself saturates
    EXPECT_EQ(counter, top);
    // A null counter must be accepted without a crash.
    Studs_AddScaled(nullptr, 5, 1, 1);
}

} // namespace
