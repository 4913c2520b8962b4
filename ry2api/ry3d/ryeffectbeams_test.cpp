/*
 * Checks beam drawing at two levels: single records turned into quads under two simple matrices,
 * and the global record list filled by adding and emptied by drawing. The quad tests pass record,
 * style and matrix as arguments and read the result from a local array. The list test works on
 * shared globals, so it first clears the block and sets the generator state.
 */
#include "ry2api/ry3d/ryeffectbeams.h"

#include "ry2api/ry3d/ryprim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Keeps w at 1, so world coordinates are screen coordinates and no point comes near the cut at w =
// 0.5.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// w = z, so a point's depth decides which side of w = 0.5 it is on.
const float kDepthW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};

class EffectBeams : public ::testing::Test {};

// The two u and the two v values all differ, so a swapped texture edge shows up in the uv checks.
const RyBeamStyle kStyle = {nullptr, 1.0f, 0.25f, 0.0f, 0.75f};

// Fade and seed stay 0 from the empty initialiser, and a taper of 1 keeps the width constant;
// tests change just the fields they are about.
RyEffectInstance Beam(float x0, float y0, float z0, float x1, float y1, float z1, float segment)
{
    RyEffectInstance r{};
    r.start[0] = x0;
    r.start[1] = y0;
    r.start[2] = z0;
    r.end[0] = x1;
    r.end[1] = y1;
    r.end[2] = z1;
    r.width = 0.1f;
    r.segmentLength = segment;
    r.jitter = 0.0f;
    r.taper = 1.0f;
    r.taperDistance = 0.0f;
    r.colour = 0xFF804020;
    return r;
}

TEST_F(EffectBeams, RecordBehindTheCameraDrawsNothing)
{
    // Depths 0.2 and 0.3 both lie below 0.5, so no part of the beam is left to cut.
    RyEffectInstance r = Beam(0, 0, 0.2f, 0.5f, 0, 0.3f, 10.0f);
    RyBeamQuad quads[8];
    EXPECT_EQ(RyEffectBeamQuads(&r, &kStyle, kDepthW, 1.0f, quads, 8), 0);
}

TEST_F(EffectBeams, CrossingRecordIsCutAtHalfAndDimmedWithFade)
{
    // Depth 0.25 to 1.0: cut where w = 0.5, a third of the way along.
    RyEffectInstance r = Beam(0, 0, 0.25f, 0, 0.75f, 1.0f, 100.0f);
    r.fade = 1;
    RyBeamQuad quads[8];
    ASSERT_EQ(RyEffectBeamQuads(&r, &kStyle, kDepthW, 1.0f, quads, 8), 1);
    // Channels times (1.0 - 0.5) / (1.0 - 0.25) = 2/3, truncated.
    EXPECT_EQ(quads[0].colour[1], 0xAA152A55u);
    // Vertex 0 belongs to the far end.
    EXPECT_EQ(quads[0].colour[0] >> 24, 0u); // the far end fades out
    // The old edge sits on the cut point: world (0, 0.25, 0.5), projected to (0, 0.5).
    const float midY = 0.5f * (quads[0].position[1][1] + quads[0].position[3][1]);
    // Averaging the left and right vertices cancels the width offset and leaves the centre line.
    EXPECT_NEAR(midY, 0.5f, 1e-5f);

    r.fade = 0;
    ASSERT_EQ(RyEffectBeamQuads(&r, &kStyle, kDepthW, 1.0f, quads, 8), 1);
    // The record holds red in its low byte and the quad holds blue there, so 0xFF804020 becomes
    // 0xFF204080. Without fade the cut does not dim it.
    EXPECT_EQ(quads[0].colour[1], 0xFF204080u);
    EXPECT_EQ(quads[0].colour2[1] >> 24, 255u);
}

TEST_F(EffectBeams, ShortBeamIsOneQuadOverTheWholeTextureWithoutJitter)
{
    RyEffectInstance r = Beam(-0.5f, 0, 0, 0.5f, 0, 0, 5.0f);
    // Jitter and seed are both set, yet a beam of length 1 with segments of 5 has no inner joint
    // to move.
    r.jitter = 1.0f;
    r.seed = 0x1234;
    RyBeamQuad quads[8];
    ASSERT_EQ(RyEffectBeamQuads(&r, &kStyle, kIdentity, 1.0f, quads, 8), 1);
    const RyBeamQuad& q = quads[0];
    EXPECT_FLOAT_EQ(q.uv[0][0], 1.0f);
    EXPECT_FLOAT_EQ(q.uv[0][1], 0.25f);
    EXPECT_FLOAT_EQ(q.uv[1][0], 0.0f);
    EXPECT_FLOAT_EQ(q.uv[2][1], 0.75f);
    EXPECT_FLOAT_EQ(q.uv[3][0], 0.0f);
    // Horizontal beam: the sides are offset straight up and down by the width.
    EXPECT_FLOAT_EQ(q.position[0][0], 0.5f);
    EXPECT_FLOAT_EQ(q.position[2][0], 0.5f);
    // Each side lies one width, 0.1, from the centre line, so the sides are 0.2 apart.
    EXPECT_NEAR(std::fabs(q.position[0][1] - q.position[2][1]), 0.2f, 1e-6f);
    EXPECT_NEAR(q.position[0][1] + q.position[2][1], 0.0f, 1e-6f);
}

// Midpoints of the segment joints of a horizontal beam, and whether any leaves the line.
bool JointsLeaveTheLine(uint32_t seed)
{
    RyEffectInstance r = Beam(-0.9f, 0, 0, 0.9f, 0, 0, 0.1f);
    r.jitter = 0.01f;
    r.seed = seed;
    RyBeamQuad quads[64];
    const int32_t n = RyEffectBeamQuads(&r, &kStyle, kIdentity, 1.0f, quads, 64);
    // Length 1.8 in segments of 0.1.
    EXPECT_EQ(n, 18);
    // Left and right y sum to twice the joint's midpoint, which is 0 for a joint on the line.
    bool off = false;
    for (int32_t i = 0; i < n; ++i)
        off |= std::fabs(quads[i].position[0][1] + quads[i].position[2][1]) > 1e-5f;
    return off;
}

TEST_F(EffectBeams, SeedZeroDrawsAStraightStripAndASeedJittersIt)
{
    EXPECT_FALSE(JointsLeaveTheLine(0));
    EXPECT_TRUE(JointsLeaveTheLine(0x4321));
}

TEST_F(EffectBeams, ZeroSegmentLengthDrawsOneSegment)
{
    RyEffectInstance r = Beam(-0.5f, 0, 0, 0.5f, 0, 0, 0.0f);
    RyBeamQuad quads[8];
    EXPECT_EQ(RyEffectBeamQuads(&r, &kStyle, kIdentity, 1.0f, quads, 8), 1);
}

TEST_F(EffectBeams, InstanceAddFillsTheListAndDrawingEmptiesIt)
{
    std::memset(&ryEffectBeams, 0, sizeof(ryEffectBeams));
    ryEffectJitterState = 1;
    const float start[3] = {1, 2, 3};
    const float offset[3] = {1, 0, 0};
    RyEffectInstanceAdd(2, 0.5f, 1.0f, 0.1f, start, offset, 0xFFFFFFFF, 0.25f, 3.0f);
    ASSERT_EQ(ryEffectBeams.count, 1);
    const RyEffectInstance& r = ryEffectBeams.records[0];
    EXPECT_EQ(r.end[0], 2.0f);
    EXPECT_EQ(r.taper, 0.5f);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.seed, (1u * 9421u + 1u) & 0xFFFFu);
    // These are 68 more calls after the first; 63 fit and the last five are ignored.
    for (int i = 1; i < RY_EFFECT_INSTANCES + 5; ++i)
        RyEffectInstanceAdd(0, 1, 1, 0, start, offset, 0, 1, 0);
    EXPECT_EQ(ryEffectBeams.count, RY_EFFECT_INSTANCES);

    // Drawing must not advance the generator, or later records would get other seeds.
    const uint16_t jitter = ryEffectJitterState;
    RyEffectBeamsDraw(0);
    EXPECT_EQ(ryEffectBeams.count, 0);
    EXPECT_EQ(ryEffectBeams.savedCount, RY_EFFECT_INSTANCES);
    RyEffectBeamsDraw(0); // finds the list empty
    EXPECT_EQ(ryEffectBeams.savedCount, 0);
    RyEffectBeamsDraw(1);
    EXPECT_EQ(ryEffectBeams.savedCount, 0);
    EXPECT_EQ(ryEffectJitterState, jitter);

    // The records are still in their slots, so setting the count is enough to queue three again.
    ryEffectBeams.count = 3;
    RyEffectBeamsDraw(0);
    ryEffectBeams.count = 0;
    RyEffectBeamsDraw(1); // the last list again
    EXPECT_EQ(ryEffectBeams.savedCount, 3);

    const uint32_t frames = ryEffectBeams.frameCounter;
    // The normal and the repeated draw together step the counter once.
    RyEffectBeams2Draw(0);
    RyEffectBeams2Draw(1);
    EXPECT_EQ(ryEffectBeams.frameCounter, frames + 1);
}

} // namespace
