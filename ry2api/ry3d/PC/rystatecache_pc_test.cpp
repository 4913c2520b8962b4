/*
 * Checks the device-state cache by running its setters and draws against a recording device, then
 * counting or reading the calls that came through. A repeated cached value must add no call, while
 * a changed value, a slot outside the cache or a disabled cache must add one. The shader, buffer
 * and texture pointers are made-up addresses, which works because the cache code only compares
 * them and passes them on.
 */
#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a zeroed cache, a preset id that is not -1 and no shared index buffer.
// TearDown takes ryDevice back to null because it points at a member that goes with the fixture.
class StateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ryStateCacheEnabled;
        ryDevice = &device_;
        RyStateCacheReset();
        ryBlendPresetId = 7;
        rySharedIndexBuffer = nullptr;
    }
    void TearDown() override
    {
        ryDevice = nullptr;
        ryStateCacheEnabled = saved_;
        RyStateCacheReset();
        rySharedIndexBuffer = nullptr;
    }
    rytest::RecordingDevice device_;
    uint8_t saved_ = 1;
};

TEST_F(StateCacheTest, CachedStateReachesTheDeviceOnceOnlyWithTheCacheOn)
{
    struct Case {
        uint8_t cache;
        size_t calls;
    } cases[] = {{1, 1}, {0, 2}};
    // The value 1 differs from the 0 of a reset cache, so the first call goes out in both cases;
    // the second is held back only with the cache on.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cache));
        RyStateCacheReset();
        device_.Clear();
        ryStateCacheEnabled = c.cache;
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZENABLE, 1);
        EXPECT_EQ(device_.Count("SetRenderState", D3DRS_ZENABLE), c.calls);
    }
}

TEST_F(StateCacheTest, UncachedStateAlwaysReachesTheDeviceAndInvalidatesTheBlendPreset)
{
    RySetRenderState(D3DRS_FOGENABLE, 1);
    EXPECT_EQ(ryBlendPresetId, -1);
    // Set again by hand, so that the second call has a preset to drop even though the state value
    // is the same.
    ryBlendPresetId = 3;
    RySetRenderState(D3DRS_FOGENABLE, 1);
    EXPECT_EQ(ryBlendPresetId, -1);
    EXPECT_EQ(device_.Count("SetRenderState", D3DRS_FOGENABLE), 2u);
    // A cached state set again to its value changes nothing, the preset included.
    RySetRenderState(D3DRS_CULLMODE, 2);
    ryBlendPresetId = 4;
    RySetRenderState(D3DRS_CULLMODE, 2);
    EXPECT_EQ(ryBlendPresetId, 4);
}

TEST_F(StateCacheTest, EveryCachedSlotIsItsOwn)
{
    // The Direct3D values are written as plain numbers in slot order, so a reordered or changed
    // table fails here at that slot.
    const DWORD states[] = {168, 190, 191, 192, 7, 14, 23, 22, 15, 27, 19, 20,
                            171, 206, 52, 185, 56, 55, 53, 54, 57, 58, 59};
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(RyRenderStateSlot(states[i]), i);
    EXPECT_EQ(RyRenderStateSlot(D3DRS_FOGENABLE), -1);
    EXPECT_EQ(RyRenderStateSlot(D3DRS_LIGHTING), -1);
}

TEST_F(StateCacheTest, PrimitiveTypesMapToDirect3DTypesAndCounts)
{
    struct Case {
        uint32_t type, n;
        uint64_t d3dType, count;
    } cases[] = {{1, 10, 5, 8}, {0, 10, 4, 3}, {2, 7, 2, 3}, {3, 7, 3, 6}};
    // Ten vertices give 8 strip triangles, or 3 list triangles with one vertex over; seven give 3
    // separate lines or 6 joined ones.
    for (const Case& c : cases) {
        device_.Clear();
        RyDrawPrimitive(c.type, c.n);
        ASSERT_EQ(device_.calls.size(), 1u);
        EXPECT_EQ(device_.calls[0].args[0].u, c.d3dType);
        EXPECT_EQ(device_.calls[0].args[1].u, 0u);
        EXPECT_EQ(device_.calls[0].args[2].u, c.count);
    }
    device_.Clear();
    // Type 4 is past the last engine type, so no call reaches the device.
    RyDrawPrimitive(4, 10);
    EXPECT_TRUE(device_.calls.empty());
}

TEST_F(StateCacheTest, IndexedDrawWithoutABufferStartsFurtherIntoTheSharedBuffer)
{
    auto* shared = reinterpret_cast<Tevra::IDirect3DIndexBuffer9*>(uintptr_t(0x1000));
    rySharedIndexBuffer = shared;
    RyIndexSource source{64, 0, nullptr};
    RyDrawIndexed(&source, 0, 6, 2, 9, 20);
    // The second draw finds the buffer in the cache and sends only the draw itself.
    RyDrawIndexed(&source, 0, 6, 2, 9, 20);
    EXPECT_EQ(device_.Count("SetIndices"), 1u);
    EXPECT_EQ(device_.calls[0].args[0].u, uint64_t(uintptr_t(shared)));
    auto draws = device_.Named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0].u, 4u);        // triangle list
    EXPECT_EQ(int32_t(draws[0].args[1].u), 2); // base vertex
    EXPECT_EQ(draws[0].args[2].u, 0u);
    EXPECT_EQ(draws[0].args[3].u, 20u);
    EXPECT_EQ(draws[0].args[4].u, 38u); // 6 + 64 / 2
    EXPECT_EQ(draws[0].args[5].u, 3u);

    // A buffer of its own keeps the start index.
    auto* own = reinterpret_cast<Tevra::IDirect3DIndexBuffer9*>(uintptr_t(0x2000));
    RyIndexSource ownSource{64, 0, own};
    RyDrawIndexed(&ownSource, 1, 6, 0, 9, 20);
    EXPECT_EQ(device_.Named("DrawIndexedPrimitive").back().args[4].u, 6u);
    EXPECT_EQ(device_.Named("SetIndices").back().args[0].u, uint64_t(uintptr_t(own)));
}

TEST_F(StateCacheTest, NullShaderPairAlwaysReachesTheDevice)
{
    ryShaderPairFlag = 5;
    RySetShaderPair(nullptr);
    RySetShaderPair(nullptr);
    EXPECT_EQ(ryShaderPairFlag, 0u);
    EXPECT_EQ(device_.Count("SetVertexShader"), 2u);
    EXPECT_EQ(device_.Count("SetPixelShader"), 2u);

    auto* vs = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(uintptr_t(0x10));
    auto* ps = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(uintptr_t(0x20));
    RyShaderPair pair{vs, ps};
    device_.Clear();
    // The null pair left both cached halves null, so the first bind of real shaders sends both and
    // the second sends none.
    RySetShaderPair(&pair);
    RySetShaderPair(&pair);
    EXPECT_EQ(device_.Count("SetVertexShader"), 1u);
    EXPECT_EQ(device_.Count("SetPixelShader"), 1u);
    EXPECT_EQ(ryCurrentVertexShader, vs);
    EXPECT_EQ(ryCurrentPixelShader, ps);
    // Only the half that changed is bound.
    RyShaderPair second{vs, nullptr};
    RySetShaderPair(&second);
    EXPECT_EQ(device_.Count("SetVertexShader"), 1u);
    EXPECT_EQ(device_.Count("SetPixelShader"), 2u);
    // After forgetting, both halves are bound again.
    RyShaderPairForget();
    RySetShaderPair(&second);
    EXPECT_EQ(device_.Count("SetVertexShader"), 2u);
}

TEST_F(StateCacheTest, StreamSourceComparesBufferStrideAndOffset)
{
    auto* vb = reinterpret_cast<Tevra::IDirect3DVertexBuffer9*>(uintptr_t(0x30));
    RySetStreamSource(0, vb, 0, 12);
    RySetStreamSource(0, vb, 0, 12);
    // Stride and then offset change alone, so with the first call three go out; the exact repeat
    // does not.
    RySetStreamSource(0, vb, 0, 72);
    RySetStreamSource(0, vb, 4, 72);
    EXPECT_EQ(device_.Count("SetStreamSource"), 3u);
    // Streams beyond the cached four always reach the device.
    RySetStreamSource(5, vb, 0, 12);
    RySetStreamSource(5, vb, 0, 12);
    EXPECT_EQ(device_.Count("SetStreamSource"), 5u);
}

TEST_F(StateCacheTest, TexturesAndSamplersFollowTheCacheRules)
{
    auto* t = reinterpret_cast<Tevra::IDirect3DBaseTexture9*>(uintptr_t(0x40));
    RySetTexture(0, t);
    RySetTexture(0, t);
    // Stage 7 is past the six cached textures, so both calls go out and make 3 with the one from
    // stage 0.
    RySetTexture(7, t);
    RySetTexture(7, t);
    EXPECT_EQ(device_.Count("SetTexture"), 3u);
    RySetSamplerState(0, D3DSAMP_ADDRESSU, 3);
    RySetSamplerState(0, D3DSAMP_ADDRESSU, 3);
    RySetSamplerState(9, D3DSAMP_ADDRESSU, 3);
    RySetSamplerState(9, D3DSAMP_ADDRESSU, 3);
    EXPECT_EQ(device_.Count("SetSamplerState"), 3u);
    ryStateCacheEnabled = 0;
    // The cache still holds this texture at stage 0, yet the call goes out because the cache is
    // off.
    RySetTexture(0, t);
    EXPECT_EQ(device_.Count("SetTexture"), 4u);
}

TEST_F(StateCacheTest, BufferedPolysDrawTheListThenEachFan)
{
    auto* vb = reinterpret_cast<Tevra::IDirect3DVertexBuffer9*>(uintptr_t(0x50));
    ryBufferedPolys = {};
    // Without a vertex buffer nothing is sent, not even the declaration.
    RyDrawBufferedPolys();
    EXPECT_TRUE(device_.calls.empty());
    ryBufferedPolys.vertexBuffer = vb;
    ryBufferedPolys.listVertexCount = 9;
    ryBufferedPolys.fanCount = 2;
    // The starts 12 and 36 are in 12-byte units and become vertices 2 and 6 of 72 bytes. The fan
    // sizes 4 and 5 give 2 and 3 triangles, and the 9 list vertices give 3.
    ryBufferedPolys.fanStart[0] = 12;
    ryBufferedPolys.fanSize[0] = 4;
    ryBufferedPolys.fanStart[1] = 36;
    ryBufferedPolys.fanSize[1] = 5;
    RyDrawBufferedPolys();
    auto streams = device_.Named("SetStreamSource");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].args[3].u, 12u);
    EXPECT_EQ(streams[1].args[3].u, 72u);
    auto draws = device_.Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[0].u, 4u);
    EXPECT_EQ(draws[0].args[2].u, 3u);
    EXPECT_EQ(draws[1].args[0].u, 6u);
    EXPECT_EQ(draws[1].args[1].u, 2u);
    EXPECT_EQ(draws[1].args[2].u, 2u);
    EXPECT_EQ(draws[2].args[1].u, 6u);
    EXPECT_EQ(draws[2].args[2].u, 3u);
    // Emptied here because TearDown does not touch this global, which would otherwise keep the
    // made-up buffer address.
    ryBufferedPolys = {};
}

} // namespace
