#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTriangleList = 4;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Two triangles over the middle of the target, kept by the default culling.
constexpr Vertex kQuad[6] = {
    {-0.5f, -0.5f, 0.5f, 0xFFFF0000u, 0, 0}, {-0.5f, 0.5f, 0.5f, 0xFFFF0000u, 0, 1},
    {0.5f, 0.5f, 0.5f, 0xFFFF0000u, 1, 1},   {-0.5f, -0.5f, 0.5f, 0xFFFF0000u, 0, 0},
    {0.5f, 0.5f, 0.5f, 0xFFFF0000u, 1, 1},   {0.5f, -0.5f, 0.5f, 0xFFFF0000u, 1, 0},
};

std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += call + "\n";
    return text;
}

class RepeatedDraw : public d3dtest::SettingsDrawTest, public testing::WithParamInterface<DWORD> {};

} // namespace

// A draw repeated with nothing changed between makes only the calls the draw
// itself needs; the picture is the one the first draw made.
TEST_P(RepeatedDraw, UnchangedStateMakesOnlyTheDrawsOwnCalls)
{
    CreateWith({{"UseVBO", GetParam()}});
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof kQuad, 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, kQuad, sizeof kQuad);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);

    for (bool fromBuffer : {false, true}) {
        SCOPED_TRACE(fromBuffer ? "vertex buffer" : "client memory");
        auto draw = [&] {
            if (fromBuffer)
                return device_->DrawPrimitive(kTriangleList, 0, 2);
            return device_->DrawPrimitiveUP(kTriangleList, 2, kQuad, sizeof(Vertex));
        };
        ASSERT_EQ(device_->SetStreamSource(0, fromBuffer ? buffer : nullptr, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(draw(), D3D_OK);
        ASSERT_EQ(draw(), D3D_OK);
        std::vector<std::string> calls;
        {
            d3dtest::GLCallRecorder recorder;
            ASSERT_EQ(draw(), D3D_OK);
            calls = recorder.Calls();
        }
        // The pointers and the draw; a buffer drawn from its memory is
        // mapped for it and the buffer binding put back around it.
        const size_t expected = fromBuffer && !GetParam() ? 9 : 3;
        EXPECT_EQ(calls.size(), expected) << Joined(calls);
        for (const std::string& call : calls)
            EXPECT_EQ(call.find("ClientState"), std::string::npos) << Joined(calls);
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        EXPECT_EQ(pixels[32 * 64 + 32] & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(pixels[2 * 64 + 2] & 0xFFFFFFu, 0u);
    }
    ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// Arrays a fixed-function draw leaves on go off as soon as anything else sets
// up client or attribute arrays, so no other draw reads the last draw's
// pointers.
TEST_P(RepeatedDraw, ArraysLeftOnGoOffForOtherArrayUsers)
{
    CreateWith({{"UseVBO", GetParam()}});
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, kQuad, sizeof(Vertex)), D3D_OK);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    COpenGLStateCache* cache = GLGetStateCache();
    ASSERT_NE(cache, nullptr);
    cache->SetClientState(GL_TEXTURE_COORD_ARRAY, true);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    cache->SetClientState(GL_TEXTURE_COORD_ARRAY, false);

    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, kQuad, sizeof(Vertex)), D3D_OK);
    cache->SetVertexAttribArray(1, true);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    cache->SetVertexAttribArray(1, false);
}

INSTANTIATE_TEST_SUITE_P(Settings, RepeatedDraw, testing::Values(DWORD(0), DWORD(1)));
