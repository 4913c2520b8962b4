#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using d3dtest::DrawTest;

constexpr DWORD kTriangleList = 4;

struct ColouredVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// The lower-left half of the target, split along the diagonal from (0, 0) to (64, 64).
const ColouredVertex kRedTriangle[3] = {
    {0.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000u},
    {64.0f, 64.0f, 0.5f, 1.0f, 0xFFFF0000u},
    {0.0f, 64.0f, 0.5f, 1.0f, 0xFFFF0000u},
};

TEST_F(DrawTest, PreTransformedTriangleCoversItsHalfAndLeavesTheCallersVertices)
{
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3D_OK);
    EXPECT_EQ(std::memcmp(vertices, kRedTriangle, sizeof(vertices)), 0);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Row 0 of the read-back is the top of the target; y grows downwards as the vertices say.
    struct Case {
        int x, y;
        uint32_t colour;
    } const cases[] = {
        {2, 60, 0xFFFF0000u}, {10, 40, 0xFFFF0000u}, {30, 33, 0xFFFF0000u},
        {60, 2, 0xFF000000u}, {40, 10, 0xFF000000u}, {33, 30, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y) * 64 + size_t(c.x)], c.colour) << c.x << "," << c.y;
}

TEST_F(DrawTest, DrawCallsRefuseOrSkipWhatTheyCannotDraw)
{
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, nullptr, sizeof(ColouredVertex)),
              D3DERR_INVALIDCALL);
    // Stride 0 and unknown primitive types draw nothing.
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, kRedTriangle, 0), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(99, 1, kRedTriangle, sizeof(ColouredVertex)), D3D_OK);
    // No vertex buffer on stream 0.
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 0, 1), D3DERR_INVALIDCALL);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFF000000u);
}

struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Two triangles from a vertex buffer, FVF 0x142: the left half green through identity matrices.
TEST_F(DrawTest, DrawPrimitiveFromAVertexBufferDrawsSixVertices)
{
    const uint32_t green = 0xFF00FF00u;
    const TexturedVertex quad[6] = {
        {-1, -1, 0, green, 0, 1}, {-1, 1, 0, green, 0, 0}, {0, 1, 0, green, 1, 0},
        {-1, -1, 0, green, 0, 1}, {0, 1, 0, green, 1, 0},  {0, -1, 0, green, 1, 1},
    };
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex)), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    // A draw past the end of the buffer is skipped.
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 1, 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int y : {2, 31, 61}) {
        EXPECT_EQ(pixels[size_t(y) * 64 + 2], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 29], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 35], 0xFF000000u) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 62], 0xFF000000u) << y;
    }
    ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

struct TexturedScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// A yellow texture modulated by cyan vertices gives green; with the stage disabled the vertices show.
TEST_F(DrawTest, TexturedQuadModulatesTheVertexColour)
{
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFF00u;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Tevra::IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    if (bound)
        bound->Release();

    const uint32_t cyan = 0xFF00FFFFu;
    const TexturedScreenVertex quad[4] = {
        {0, 0, 0.5f, 1, cyan, 0, 0}, {64, 0, 0.5f, 1, cyan, 1, 0}, {0, 32, 0.5f, 1, cyan, 0, 1},
        {64, 32, 0.5f, 1, cyan, 1, 1}};
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, quad, sizeof(TexturedScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
    TexturedScreenVertex lower[4];
    std::memcpy(lower, quad, sizeof(quad));
    for (TexturedScreenVertex& v : lower)
        v.y += 32;
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, lower, sizeof(TexturedScreenVertex)), D3D_OK);

    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[10 * 64 + 10], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * 64 + 50], 0xFF00FF00u);
    EXPECT_EQ(pixels[50 * 64 + 10], cyan);

    EXPECT_EQ(device_->SetTexture(16, texture), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
}

// Indexed client-memory draws honour both index sizes; an index past the vertices skips the draw.
TEST_F(DrawTest, IndexedDrawsFromClientMemory)
{
    const uint32_t blue = 0xFF0000FFu;
    // The top half of the target; vertex 0 is never referenced.
    const ColouredVertex vertices[5] = {
        {0, 0, 0.5f, 1, 0xFFFFFFFFu}, {0, 0, 0.5f, 1, blue}, {64, 0, 0.5f, 1, blue}, {0, 32, 0.5f, 1, blue},
        {64, 32, 0.5f, 1, blue}};
    const uint16_t shortIndices[6] = {1, 2, 3, 3, 2, 4};
    const uint32_t longIndices[6] = {1, 2, 3, 3, 2, 4};
    const uint16_t badIndices[6] = {1, 2, 3, 3, 2, 5};
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    struct Case {
        const void* indices;
        D3DFORMAT format;
        uint32_t colour;
    } const cases[] = {{shortIndices, D3DFMT_INDEX16, blue}, {longIndices, D3DFMT_INDEX32, blue},
                       {badIndices, D3DFMT_INDEX16, 0xFF000000u}};
    for (const Case& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, c.indices, c.format, vertices,
                                                  sizeof(ColouredVertex)),
                  D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        EXPECT_EQ(pixels[10 * 64 + 10], c.colour) << c.format;
        EXPECT_EQ(pixels[20 * 64 + 60], c.colour) << c.format;
        EXPECT_EQ(pixels[50 * 64 + 10], 0xFF000000u) << c.format;
    }
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, shortIndices, D3DFMT_A8R8G8B8, vertices,
                                              sizeof(ColouredVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, nullptr, D3DFMT_INDEX16, vertices,
                                              sizeof(ColouredVertex)),
              D3DERR_INVALIDCALL);
}

// Instancing words need GL_ARB_instanced_arrays; plain frequencies never do.
TEST_F(DrawTest, StreamFrequenciesFollowTheInstancingCapability)
{
    const uint8_t saved = GLCapsGet(45);
    struct Case {
        uint8_t capability;
        UINT stream, setting;
        HRESULT result;
    } const cases[] = {
        {0, 0, 1, D3D_OK},           {0, 0, 3, D3D_OK},           {0, 0, (1u << 30) | 4, D3DERR_INVALIDCALL},
        {0, 1, (1u << 31) | 1, D3DERR_INVALIDCALL}, {1, 0, (1u << 30) | 4, D3D_OK}, {1, 1, (1u << 31) | 1, D3D_OK},
        {1, 8, 1, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        GLCapsSet(45, c.capability);
        EXPECT_EQ(device_->SetStreamSourceFreq(c.stream, c.setting), c.result) << c.stream << " " << c.setting;
    }
    GLCapsSet(45, saved);
}

// A vertex layout the fixed-function path has no arrays for draws nothing and says so.
TEST_F(DrawTest, AnUnsupportedVertexTypeDrawsNothingAndWarns)
{
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    ASSERT_EQ(device_->SetFVF(0x048), D3D_OK);
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    testing::internal::CaptureStdout();
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3D_OK);
    const std::string log = testing::internal::GetCapturedStdout();
    CDebugLog::GetInstance()->SetOutputs(0);
    EXPECT_NE(log.find("Unsupported vertex type"), std::string::npos) << log;
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFF000000u);
}

// Planes are given in world space and reach OpenGL through the view matrix.
TEST_F(DrawTest, ClipPlanesGoThroughTheViewMatrix)
{
    D3DMATRIX view{};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    view.m[3][0] = 2.0f;
    ASSERT_EQ(device_->SetTransform(2, &view), D3D_OK);
    const float plane[4] = {1.0f, 0.0f, 0.0f, -0.5f};
    ASSERT_EQ(device_->SetClipPlane(1, plane), D3D_OK);
    GLdouble equation[4] = {};
    glGetClipPlane(GL_CLIP_PLANE0 + 1, equation);
    EXPECT_DOUBLE_EQ(equation[0], 1.0);
    EXPECT_DOUBLE_EQ(equation[3], -2.5);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &limit);
    EXPECT_EQ(device_->SetClipPlane(DWORD(limit), plane), D3D_OK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(device_->SetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetVertexDeclaration(nullptr), D3DERR_INVALIDCALL);
}

TEST(DrawSupport, VertexCountsAndSizes)
{
    struct Case {
        DWORD type;
        uint32_t primitives, vertices;
    } const counts[] = {{1, 5, 5}, {2, 5, 10}, {3, 5, 6}, {4, 2, 6}, {5, 2, 4}, {6, 2, 4}, {0, 2, 0}, {7, 2, 0}};
    for (const Case& c : counts)
        EXPECT_EQ(Tevra::TvrVertexCountForPrimitives(c.type, c.primitives), c.vertices) << c.type;
    struct Size {
        DWORD fvf;
        uint32_t bytes;
    } const sizes[] = {{0x044, 20}, {0x142, 24}, {0x152, 36}, {0x1C4, 32}, {0x202, 28}, {0x000, 0}};
    for (const Size& s : sizes)
        EXPECT_EQ(Tevra::TvrFVFVertexSize(s.fvf), s.bytes) << s.fvf;
}

} // namespace
