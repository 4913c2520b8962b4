// The deferred light draws: spot frusta and their ring of meshes, and the
// programs, stencil marking, blending and sampler switches of the light and
// shadow draws, on a device that records its calls.

#include "ry2api/rymesh/rydeferredlight.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryscreenprograms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using rytest::RecordingDevice;

// The identity reads the same by rows and by columns, so tests that use it as a frame or camera
// matrix do not depend on the storage order. The order itself is checked where a frame turns or
// translates.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One expected corner; a table of eight is listed in the order P0 to P7.
struct Corner {
    float x, y, z;
};

// Compares position by position, so two swapped corners fail even when the set of points is right.
// The tolerance of 1e-3 leaves room for the rounding of the half-angle's tangent and of the matrix
// product.
void ExpectCorners(const float got[8][3], const Corner (&want)[8], const char* what)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(got[i][0], want[i].x, 1e-3f) << what << " P" << i;
        EXPECT_NEAR(got[i][1], want[i].y, 1e-3f) << what << " P" << i;
        EXPECT_NEAR(got[i][2], want[i].z, 1e-3f) << what << " P" << i;
    }
}

TEST(SpotVolume, CornersOfTheFrustumInLightAndWorldSpace)
{
    // At 90 degrees the half-angle's tangent is 1, so each half extent equals the distance: 10 at
    // the far plane, 1 at the near one.
    float corners[8][3];
    RySpotVolumeCorners(kIdentity, 90.0f, 1.0f, 10.0f, 1.0f, nullptr, corners);
    const Corner light[8] = {{-10, -10, 10}, {-10, 10, 10}, {10, 10, 10}, {10, -10, 10},
                             {-1, -1, 1},    {-1, 1, 1},    {1, 1, 1},    {1, -1, 1}};
    ExpectCorners(corners, light, "light space");

    // An aspect of 2 widens x only; the frame turns light z into world x and
    // moves the apex to (5, 0, 0).
    const float frame[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 0, 1};
    RySpotVolumeCorners(frame, 90.0f, 2.0f, 10.0f, 1.0f, nullptr, corners);
    // P0 traced through: in light space it is (-20, -10, 10), x doubled by the aspect. As a row
    // vector times the frame, x = -20 gives world z = 20, y stays -10, and z = 10 gives world x =
    // 10 + 5 = 15.
    const Corner world[8] = {{15, -10, 20}, {15, 10, 20}, {15, 10, -20}, {15, -10, -20},
                             {6, -1, 2},    {6, 1, 2},    {6, 1, -2},    {6, -1, -2}};
    ExpectCorners(corners, world, "world space");
}

TEST(SpotVolume, AClipPlaneMovesOnlyTheNearCornersBehindIt)
{
    float plain[8][3], clipped[8][3];
    RySpotVolumeCorners(kIdentity, 90.0f, 1.0f, 10.0f, 1.0f, nullptr, plain);

    // Every corner in front: nothing moves.
    const float front[4] = {0, 0, 1, 5};
    RySpotVolumeCorners(kIdentity, 90.0f, 1.0f, 10.0f, 1.0f, front, clipped);
    // The plane is z + 5, which is 15 at the far corners and 6 at the near ones. The comparison is
    // bytewise: a corner that is not clipped has to come out with the very same bits, not merely
    // close.
    EXPECT_EQ(std::memcmp(plain, clipped, sizeof plain), 0);

    // -x - y - 10: P0 (-10, -10, 10) in front, P4 (-1, -1, 1) behind, every
    // other edge wholly behind. P4 lands on the plane along P0-P4.
    const float crossing[4] = {-1, -1, 0, -10};
    RySpotVolumeCorners(kIdentity, 90.0f, 1.0f, 10.0f, 1.0f, crossing, clipped);
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            continue;
        EXPECT_EQ(std::memcmp(plain[i], clipped[i], sizeof plain[i]), 0) << "P" << i;
    }
    // The plane's value is 10 at P0 and -8 at P4, so the crossing lies 8 / 18 of the way from P4
    // to P0: x = -1 - 9 * 8 / 18 = -5 and z = 1 + 9 * 8 / 18 = 5. P5 to P7 are behind the plane
    // too but stay put, because their far corners are also behind and their edges have no
    // crossing.
    EXPECT_NEAR(clipped[4][0], -5.0f, 1e-4f);
    EXPECT_NEAR(clipped[4][1], -5.0f, 1e-4f);
    EXPECT_NEAR(clipped[4][2], 5.0f, 1e-4f);
}

// Puts meshes of its own into the global ring, so that a test can tell by address which entry a
// build took. The meshes have no stream of their own; the test that reads positions back attaches
// one.
class SpotRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are saved before either is changed. The index then starts at 0, so the
        // first build fills meshes_[0].
        saved_ = ryPostFilterMeshes;
        savedIndex_ = rySpotVolumeRingIndex;
        rySpotVolumeRingIndex = 0;
        for (int i = 0; i < RY_POST_BOX_MESHES; ++i)
            ryPostFilterMeshes.boxes[i] = &meshes_[i];
    }
    void TearDown() override
    {
        // The ring holds pointers to this fixture's members, so it has to be put back before they
        // are destroyed.
        ryPostFilterMeshes = saved_;
        rySpotVolumeRingIndex = savedIndex_;
    }
    RyRenderMesh meshes_[RY_POST_BOX_MESHES] = {};
    RyPostFilterMeshes saved_ = {};
    int32_t savedIndex_ = 0;
};

TEST_F(SpotRing, BuildsTakeTheRingInTurnAndReuseHandsBackTheLastOne)
{
    // A build returns the entry at the index and then advances it, so the mesh built last is one
    // behind the index. Asking for reuse after each build checks that step back for each position
    // of the ring.
    for (int i = 0; i < RY_POST_BOX_MESHES; ++i) {
        EXPECT_EQ(RySpotVolumeBuild(kIdentity, 60.0f, 1.0f, 10.0f, 1.0f, false, nullptr), &meshes_[i]);
        EXPECT_EQ(RySpotVolumeBuild(kIdentity, 60.0f, 1.0f, 10.0f, 1.0f, true, nullptr), &meshes_[i]);
    }
    // The 32nd build wraps the index to 0. Reuse then has to step back across the wrap to entry
    // 31, not to -1.
    EXPECT_EQ(rySpotVolumeRingIndex, 0);
    EXPECT_EQ(RySpotVolumeBuild(kIdentity, 60.0f, 1.0f, 10.0f, 1.0f, true, nullptr), &meshes_[31]);
    // Reuse left the index alone, so the next real build takes entry 0 and overwrites the oldest
    // mesh.
    EXPECT_EQ(rySpotVolumeRingIndex, 0);
    EXPECT_EQ(RySpotVolumeBuild(kIdentity, 60.0f, 1.0f, 10.0f, 1.0f, false, nullptr), &meshes_[0]);
}

TEST_F(SpotRing, ABuildWritesTheEightCornersIntoTheMeshsPositions)
{
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    RyVertexBuffer vb;
    // System memory lets the test read the written bytes directly, without a device or a lock.
    ASSERT_TRUE(RyVertexBufferCreate(&vb, RYVB_SYSTEM, 8, desc));
    RyRenderMeshBufferEntry stream = {&vb, 0};
    meshes_[0].buffers = &stream;
    meshes_[0].bufferCount = 1;

    // A pure translation by (2, 3, 4), held in the last row. Corners written without the frame
    // would miss the expected values by exactly that offset.
    const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    ASSERT_EQ(RySpotVolumeBuild(frame, 90.0f, 1.0f, 10.0f, 1.0f, false, nullptr), &meshes_[0]);
    float expected[8][3];
    RySpotVolumeCorners(frame, 90.0f, 1.0f, 10.0f, 1.0f, nullptr, expected);
    ASSERT_NE(vb.block.system, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::memcmp(vb.block.system + size_t(i) * vb.stride, expected[i], sizeof expected[i]), 0) << i;
    EXPECT_EQ(vb.data, nullptr);
    // The buffer and its stream entry are locals that no mesh releases, so the storage is given
    // back by hand.
    RyVertexBufferReleaseStorage(&vb);
}

// Fake programs: the pixel shader's address names the table entry.
Tevra::IDirect3DPixelShader9* PixelOf(int32_t entry)
{
    // The base 0x10000 keeps entry 0 apart from a null shader, and BoundEntry undoes the step of
    // 16: entry 42 becomes 0x102A0, and 0x2A0 / 16 is 42 again. The value serves as an identity
    // and points to no object.
    return reinterpret_cast<Tevra::IDirect3DPixelShader9*>(uintptr_t(0x10000 + 16 * entry));
}

// Points the global device, device record and program table at its own objects, so a draw leaves
// its traces in device_.calls. The helpers below read that list backwards in effect, keeping the
// last matching call, so a test clears it between cases.
class LightDraws : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCache_ = ryStateCacheEnabled;
        std::memcpy(savedPrograms_, RyDeferredLightPrograms, sizeof savedPrograms_);
        savedMeshes_ = ryPostFilterMeshes;
        ryPostFilterMeshes = RyPostFilterMeshes{};
        ryDevice = &device_;
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = &device_;
        ryDeviceRecord.backBufferWidth = 64;
        ryDeviceRecord.backBufferHeight = 64;
        RyStateCacheReset();
        // With the cache on, a state equal to the remembered one need not reach the device, and
        // the helpers that read recorded calls would miss it.
        ryStateCacheEnabled = 0;
        ryPassMode = 4;
        // The whole table is filled, each entry with its own pixel shader, so a wrong choice shows
        // up as the number of the entry that was taken instead.
        for (int32_t i = 0; i < RY_DEFERRED_PROGRAMS; ++i) {
            programs_[i] = {nullptr, PixelOf(i)};
            RyDeferredLightPrograms[i] = &programs_[i];
        }
        // A spot light's frame is the inverse of its light-space matrix, so a zeroed record would
        // not do; the identity can be inverted.
        std::memcpy(light_.cameraView, kIdentity, sizeof kIdentity);
        std::memcpy(light_.cameraProjection, kIdentity, sizeof kIdentity);
        std::memcpy(light_.lightSpaceMatrix, kIdentity, sizeof kIdentity);
    }
    void TearDown() override
    {
        std::memcpy(RyDeferredLightPrograms, savedPrograms_, sizeof savedPrograms_);
        ryPostFilterMeshes = savedMeshes_;
        // device_ is a member and dies with the fixture, so no global may keep its address.
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        RyStateCacheReset();
        ryStateCacheEnabled = savedCache_;
        ryPassMode = 0;
    }
    // The last pixel shader bound, as a table entry; -1 for none.
    int32_t BoundEntry() const
    {
        // Null binds are skipped, so a draw that unbinds its program at the end still reports the
        // one it used.
        int32_t entry = -1;
        for (const rytest::Call& c : device_.calls)
            if (c.name == "SetPixelShader" && c.args[0].u != 0)
                entry = int32_t((c.args[0].u - 0x10000) / 16);
        return entry;
    }
    // The third argument of Clear holds the flags; each comparison adds 0 or 1 to the count.
    size_t StencilClears() const
    {
        size_t n = 0;
        for (const rytest::Call& c : device_.calls)
            n += c.name == "Clear" && (c.args[2].u & D3DCLEAR_STENCIL) != 0;
        return n;
    }
    // The value of the last SetRenderState of a state; -1 when never set.
    int64_t LastState(DWORD state) const
    {
        // A draw may set a state and later restore it, so the last call is what remains in force.
        // The signed 64-bit result holds any state value and keeps -1 free for a state that was
        // not touched.
        int64_t value = -1;
        for (const rytest::Call& c : device_.calls)
            if (c.name == "SetRenderState" && c.args[0].u == state)
                value = int64_t(c.args[1].u);
        return value;
    }
    RecordingDevice device_;
    RyDeferredFilter filter_;
    RyLightRenderRecord light_ = {};
    RyShaderProgram programs_[RY_DEFERRED_PROGRAMS] = {};
    RyShaderProgram* savedPrograms_[RY_DEFERRED_PROGRAMS] = {};
    RyPostFilterMeshes savedMeshes_ = {};
    uint8_t savedCache_ = 1;
};

TEST_F(LightDraws, EachLightDrawsWithItsTableEntry)
{
    // The unshadowed point light takes entry 4 with diffuse light alone and entry 5 when both
    // factors are 0. The cascaded directional light moves from 37 to 38 once its shadow is
    // resolved, whereas the point light of kind 2 expects 42 both soft and resolved.
    struct Case {
        const char* what;
        int32_t type, kind;
        uint8_t soft;
        float diffuse, specular;
        bool shadowed, resolved;
        int32_t entry;
    } cases[] = {
        {"unshadowed point, diffuse only", 1, 0, 0, 5.0f, 0.0f, false, false, 4},
        {"unshadowed point, both factors 0", 1, 0, 0, 0.0f, 0.0f, false, false, 5},
        {"unshadowed directional, diffuse 0.5", 0, 0, 0, 0.5f, 0.0f, false, false, 1},
        {"unshadowed spot with specular", 2, 0, 0, 1.0f, 1.0f, false, false, 6},
        {"point of kind 2, soft", 1, 2, 1, 1.0f, 1.0f, true, false, 42},
        {"point of kind 2, resolved", 1, 2, 0, 1.0f, 1.0f, true, true, 42},
        {"cascaded directional, soft", 0, 1, 1, 1.0f, 1.0f, true, false, 37},
        {"cascaded directional, resolved", 0, 1, 1, 1.0f, 1.0f, true, true, 38},
        {"cube point, hard", 1, 3, 0, 1.0f, 1.0f, true, false, 46},
    };
    for (const Case& c : cases) {
        light_.type = c.type;
        light_.shadowKind = c.kind;
        light_.softShadows = c.soft;
        light_.intensities[1] = c.diffuse;
        light_.intensities[2] = c.specular;
        // Without clearing, a draw that bound nothing would report the previous case's entry; now
        // it reports -1.
        device_.Clear();
        RyDeferredLightDraw(&filter_, &light_, c.shadowed, c.resolved);
        EXPECT_EQ(BoundEntry(), c.entry) << c.what;
    }
}

TEST_F(LightDraws, EachShadowTermDrawsWithItsTableEntry)
{
    // For a directional light of kind 0 the sub-kind separates 12 from 15, while kind 5 leads to
    // 18. A record of type 2 normally takes 26; with its face flag set it stands for one frustum
    // of a point light and takes 20.
    struct Case {
        const char* what;
        int32_t type, kind, subKind;
        uint8_t soft;
        int32_t faceFlag;
        int32_t entry;
    } cases[] = {
        {"split directional", 0, 0, 0, 0, 0, 12},
        {"light-space perspective, soft", 0, 0, 2, 1, 0, 15},
        {"tiles", 0, 5, 0, 0, 0, 18},
        {"cube point", 1, 3, 0, 1, 0, 25},
        {"dual paraboloid point", 1, 4, 0, 0, 0, 22},
        {"spot", 2, 0, 0, 0, 0, 26},
        {"point-light frustum", 2, 0, 0, 0, 1, 20},
    };
    for (const Case& c : cases) {
        // The record is shared by all cases, so each field that a case varies is written anew,
        // zeros included.
        light_.type = c.type;
        light_.shadowKind = c.kind;
        light_.shadowSubKind = c.subKind;
        light_.softShadows = c.soft;
        light_.faceFlag = c.faceFlag;
        device_.Clear();
        RyDeferredShadowResolve(&filter_, &light_, true);
        EXPECT_EQ(BoundEntry(), c.entry) << c.what;
    }
}

TEST_F(LightDraws, VolumeLightsMarkTheStencilAndDirectionalLightsDoNot)
{
    struct Case {
        int32_t type;
        size_t stencilClears;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const Case& c : cases) {
        light_.type = c.type;
        device_.Clear();
        RyDeferredLightDraw(&filter_, &light_, false, false);
        EXPECT_EQ(StencilClears(), c.stencilClears) << c.type;
        // Additive, colour writes back on, and no stencil test left behind.
        EXPECT_EQ(LastState(D3DRS_DESTBLEND), int64_t(2) /* one */) << c.type;
        // Marking the stencil must not draw colour, so a volume light turns the writes off and
        // then back to 15, all four channels. A directional light has no marking step and leaves
        // the state untouched, hence -1.
        EXPECT_EQ(LastState(D3DRS_COLORWRITEENABLE), c.stencilClears ? 15 : -1) << c.type;
        EXPECT_EQ(LastState(D3DRS_STENCILENABLE), 0) << c.type;
    }
}

TEST_F(LightDraws, TheFirstShadowTermOverwritesAndLaterOnesKeepTheMaximum)
{
    // The draw ends with blending off again; what counts is whether it was on.
    auto blendingTurnedOn = [this] {
        for (const rytest::Call& c : device_.calls)
            if (c.name == "SetRenderState" && c.args[0].u == D3DRS_ALPHABLENDENABLE && c.args[1].u == 1)
                return true;
        return false;
    };
    light_.type = 0;
    RyDeferredShadowResolve(&filter_, &light_, true);
    EXPECT_FALSE(blendingTurnedOn());
    device_.Clear();
    RyDeferredShadowResolve(&filter_, &light_, false);
    EXPECT_TRUE(blendingTurnedOn());
    EXPECT_EQ(LastState(D3DRS_BLENDOP), int64_t(5) /* maximum */);
    EXPECT_EQ(LastState(D3DRS_ALPHABLENDENABLE), 0);
}

TEST_F(LightDraws, TheFourSampleFetchIsSwitchedOnForTheShadowMapAndOffAfterwards)
{
    // The vendor stays the same for both halves of the test; the filter mode alone decides whether
    // the switch is sent.
    ryDeviceRecord.gpuVendorId = RY_GPU_VENDOR_ATI;
    ryDeviceRecord.shadowFilterMode = 1;
    light_.type = 0;
    RyDeferredLightDraw(&filter_, &light_, true, false);
    // This vendor's four-sample fetch is turned on by a character code written as the mipmap bias
    // of the sampler, here number 4. The whole sequence is compared, because a missing second code
    // would leave the sampler fetching four samples for whatever uses it next.
    std::vector<uint64_t> values;
    for (const rytest::Call& c : device_.Named("SetSamplerState"))
        if (c.args[0].u == 4 && c.args[1].u == D3DSAMP_MIPMAPLODBIAS)
            values.push_back(c.args[2].u);
    EXPECT_EQ(values, (std::vector<uint64_t>{0x34544547u, 0x31544547u})); // "GET4", then "GET1"

    // Without the switch the sampler state is left alone.
    ryDeviceRecord.shadowFilterMode = 0;
    device_.Clear();
    RyDeferredLightDraw(&filter_, &light_, true, false);
    for (const rytest::Call& c : device_.Named("SetSamplerState"))
        EXPECT_NE(c.args[1].u, uint64_t(D3DSAMP_MIPMAPLODBIAS));
}

TEST_F(LightDraws, APointLightsSphereIsScaledByItsRangeAtItsPosition)
{
    light_.type = 1;
    light_.attenuationEnd = 4.0f;
    light_.position[0] = 1.0f;
    light_.position[1] = 2.0f;
    light_.position[2] = 3.0f;
    RyDeferredLightDraw(&filter_, &light_, false, false);
    const rytest::Call* world = nullptr;
    // Keeps the last upload that starts at register 39. The pointer leads into the recorded list,
    // so no device call may come between this loop and the checks.
    for (const rytest::Call& c : device_.calls)
        if (c.name == "SetVertexShaderConstantF" && c.args[0].u == 39)
            world = &c;
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->floats.size(), 16u);
    // Registers are the matrix's columns: x' = 4x + 1, y' = 4y + 2, z' = 4z + 3.
    const float expected[16] = {4, 0, 0, 1, 0, 4, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1};
    // Exact comparison works here: the products and sums are small whole numbers, which a float
    // holds without rounding.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world->floats[size_t(i)], expected[i]) << i;
}

TEST_F(LightDraws, NoFilterOrNoLightDrawsNothing)
{
    // A null argument has to be caught before the first device call, so even a state change made
    // ahead of the check would fail the test.
    RyDeferredLightDraw(nullptr, &light_, false, false);
    RyDeferredLightDraw(&filter_, nullptr, false, false);
    RyDeferredShadowResolve(nullptr, &light_, true);
    RyDeferredShadowResolve(&filter_, nullptr, true);
    EXPECT_TRUE(device_.calls.empty());
}

} // namespace
