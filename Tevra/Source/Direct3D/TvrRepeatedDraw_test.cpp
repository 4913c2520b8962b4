#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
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

// Two triangles over the left or the right half of the target.
std::vector<Vertex> Half(bool right, uint32_t colour)
{
    const float x0 = right ? 0.0f : -1.0f, x1 = x0 + 1.0f;
    const Vertex a{x0, -1, 0.5f, colour, 0, 0}, b{x0, 1, 0.5f, colour, 0, 1};
    const Vertex c{x1, 1, 0.5f, colour, 1, 1}, d{x1, -1, 0.5f, colour, 1, 0};
    return {a, b, c, a, c, d};
}

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class RepeatedDraw : public d3dtest::SettingsDrawTest, public testing::WithParamInterface<DWORD> {
protected:
    Tevra::IDirect3DVertexBuffer9* MakeBuffer(const std::vector<Vertex>& vertices)
    {
        const UINT bytes = UINT(vertices.size() * sizeof(Vertex));
        Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        if (buffer && buffer->Lock(0, 0, &data, 0) == D3D_OK) {
            std::memcpy(data, vertices.data(), bytes);
            buffer->Unlock();
        }
        return buffer;
    }
    void Clear() { ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK); }
    // The middle pixels of the left and the right half.
    std::pair<uint32_t, uint32_t> Halves()
    {
        const std::vector<uint32_t> pixels = ReadBack();
        if (pixels.size() != 64u * 64u)
            return {~0u, ~0u};
        return {pixels[32 * 64 + 16] & 0xFFFFFFu, pixels[32 * 64 + 48] & 0xFFFFFFu};
    }
};

} // namespace

// A draw from a vertex buffer draws the vertices its stream names, whatever
// the draw before it left in the arrays: another buffer, an offset, a start
// vertex, a draw from memory, a buffer made in place of a released one.
TEST_P(RepeatedDraw, EachDrawReadsTheVerticesItsStreamNames)
{
    CreateWith({{"UseVBO", GetParam()}});
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    constexpr UINT kStride = sizeof(Vertex);
    std::vector<Vertex> leftThenRight = Half(false, kRed);
    for (const Vertex& v : Half(true, kGreen))
        leftThenRight.push_back(v);
    Tevra::IDirect3DVertexBuffer9* right = MakeBuffer(Half(true, kBlue));
    Tevra::IDirect3DVertexBuffer9* both = MakeBuffer(leftThenRight);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(both, nullptr);
    Tevra::IDirect3DVertexBuffer9* left = nullptr;

    struct Case {
        const char* name;
        std::function<void()> between;
        UINT start;
        uint32_t left, right;
    };
    const std::vector<Vertex> blueRight = Half(true, kBlue);
    const Case cases[] = {
        {"another buffer", [&] { device_->SetStreamSource(0, right, 0, kStride); }, 0, 0, 0x0000FFu},
        {"an offset into a buffer", [&] { device_->SetStreamSource(0, both, 6 * kStride, kStride); }, 0, 0,
         0x00FF00u},
        {"a start vertex", [&] { device_->SetStreamSource(0, both, 0, kStride); }, 6, 0, 0x00FF00u},
        {"a draw from memory",
         [&] {
             device_->DrawPrimitiveUP(kTriangleList, 2, blueRight.data(), kStride);
             Clear();
         },
         0, 0xFF0000u, 0},
        {"a new buffer for a released one",
         [&] {
             device_->SetStreamSource(0, nullptr, 0, 0);
             left->Release();
             left = MakeBuffer(blueRight);
             device_->SetStreamSource(0, left, 0, kStride);
         },
         0, 0, 0x0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left = MakeBuffer(Half(false, kRed));
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(device_->SetStreamSource(0, left, 0, kStride), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
        EXPECT_EQ(Halves(), std::make_pair(0xFF0000u, 0u));
        Clear();
        c.between();
        ASSERT_EQ(device_->DrawPrimitive(kTriangleList, c.start, 2), D3D_OK);
        EXPECT_EQ(Halves(), std::make_pair(c.left, c.right));
        Clear();
        ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
        left->Release();
    }
    right->Release();
    both->Release();
}

// A textured draw turns its coordinate arrays off when done and leaves its
// vertex and colour arrays on for the next draw, which makes no call for them;
// coordinate generation goes off after the draws that turned it on, and only
// those turn it off.
TEST_P(RepeatedDraw, TexturedDrawsLeaveTheirArraysOn)
{
    CreateWith({{"UseVBO", GetParam()}});
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &kGreen, 4);
    texture->UnlockRect(0);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    const std::vector<Vertex> quad = Half(false, 0xFFFFFFFFu);
    auto draw = [&] { return device_->DrawPrimitiveUP(kTriangleList, 2, quad.data(), sizeof(Vertex)); };
    ASSERT_EQ(draw(), D3D_OK);
    ASSERT_EQ(draw(), D3D_OK);
    std::vector<std::string> calls;
    {
        d3dtest::GLCallRecorder recorder;
        ASSERT_EQ(draw(), D3D_OK);
        EXPECT_EQ(recorder.Count("EnableClientState " + std::to_string(GL_VERTEX_ARRAY)), 0);
        EXPECT_EQ(recorder.Count("EnableClientState " + std::to_string(GL_COLOR_ARRAY)), 0);
        EXPECT_EQ(recorder.Count("EnableClientState " + std::to_string(GL_TEXTURE_COORD_ARRAY)), 1);
        EXPECT_EQ(recorder.Count("DisableClientState"), 1) << "only the coordinates";
        EXPECT_EQ(recorder.Count("Disable " + std::to_string(GL_TEXTURE_GEN_S)), 0);
        calls = recorder.Calls();
    }
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY)) << Joined(calls);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(Halves(), std::make_pair(0x00FF00u, 0u));

    // Camera-space positions as coordinates.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0x20000), D3D_OK);
    ASSERT_EQ(draw(), D3D_OK);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// The stage's texture reaches every draw: written between two draws, or
// with its unit's binding or enable changed by someone else in between.
TEST_P(RepeatedDraw, TheStageTextureReachesEachDraw)
{
    CreateWith({{"UseVBO", GetParam()}});
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    auto fill = [&](uint32_t colour) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &colour, 4);
        texture->UnlockRect(0);
    };
    fill(kRed);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 2), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, 2), D3D_OK);
    const std::vector<Vertex> quad = Half(false, 0xFFFFFFFFu);
    auto draw = [&] { return device_->DrawPrimitiveUP(kTriangleList, 2, quad.data(), sizeof(Vertex)); };
    ASSERT_EQ(draw(), D3D_OK);
    ASSERT_EQ(draw(), D3D_OK);
    EXPECT_EQ(Halves().first, 0xFF0000u);

    COpenGLStateCache* cache = GLGetStateCache();
    ASSERT_NE(cache, nullptr);
    const struct {
        const char* name;
        std::function<void()> between;
        uint32_t colour;
    } cases[] = {
        {"written", [&] { fill(kBlue); }, 0x0000FFu},
        {"unbound", [&] { cache->BindTexture(GL_TEXTURE_2D, 0, 0); }, 0x0000FFu},
        {"disabled", [&] { cache->DisableTexture(0); }, 0x0000FFu},
        {"written again", [&] { fill(kGreen); }, 0x00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.between();
        ASSERT_EQ(draw(), D3D_OK);
        EXPECT_EQ(Halves().first, c.colour);
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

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
        // The pointers and the draw; pointers into a buffer object that the
        // arrays already hold are not made again; a buffer drawn from its
        // memory is mapped for it and the buffer binding put back around it.
        const size_t expected = !fromBuffer ? 3 : GetParam() ? 1 : 9;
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
