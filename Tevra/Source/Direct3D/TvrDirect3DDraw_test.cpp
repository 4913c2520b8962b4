/*
 * Checks drawing through the Direct3D device by rendering into a hidden 64x64 window and comparing
 * pixels read back from its back buffer. The fixture creates the window, the window lookup and the
 * device in that order, clears the target to opaque black, and takes everything down in reverse
 * dependence. The tests cover pre-transformed and buffered vertices, texture stages, refused or
 * skipped draws, and clip planes. A last test checks vertex counts and vertex sizes without any
 * device.
 */
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace {

using d3dtest::Direct3DTest;
using Tevra::IDirect3DDevice9;
using Tevra::IDirect3DSurface9;

constexpr DWORD kTriangleList = 4;

SDL_Window* g_drawWindow = nullptr;
// A made-up handle that is never dereferenced here; the lookup below is what ties it to the SDL
// window.
const HWND kDrawWindow = reinterpret_cast<HWND>(uintptr_t(0x5100));

SDL_Window* LookUpDrawWindow(HWND window)
{
    return window == kDrawWindow ? g_drawWindow : nullptr;
}

// Sixteen bytes of position and four of colour make 20, the size expected for vertex format 0x044.
// Field order matters, since the device reads the raw memory.
struct ColouredVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

struct LitVertex {
    float x, y, z;
    uint32_t colour;
};

// A 64x64 device whose back buffer the draw tests read back.
class DrawTest : public Direct3DTest {
protected:
    void SetUp() override
    {
        Direct3DTest::SetUp();
        // Frame counters and sampling are shared by the whole process, so they are reset to keep
        // one test from influencing the next.
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        COpenGLProfiler::Get().ResetForTesting();
        g_drawWindow = SDL_CreateWindow("draw", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(g_drawWindow, nullptr);
        // Installed before the device is created, because the device is given only the made-up
        // handle and needs the lookup to reach a window.
        Tevra::TvrSetWindowLookup(LookUpDrawWindow);
        d3d_ = Direct3DCreate9(32);
        ASSERT_NE(d3d_, nullptr);
        // The back buffer size is left at zero, so a windowed device takes it from the 64x64
        // window.
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.Windowed = TRUE;
        p.hDeviceWindow = kDrawWindow;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, kDrawWindow, 0, &p, &device_), D3D_OK);
        // Tests recognise untouched pixels by this opaque black, 0xFF000000.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        // With lighting off the vertex colours reach the target unchanged, so exact values can be
        // compared.
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, so either pointer may still be null. The device
        // goes before the window it draws to.
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        Tevra::TvrSetWindowLookup(nullptr);
        COpenGLProfiler::Get().ResetForTesting();
        Direct3DTest::TearDown();
        SDL_DestroyWindow(g_drawWindow);
        g_drawWindow = nullptr;
    }

    // Copies the back buffer to system memory and returns it as 4096 tightly packed pixels. On
    // failure the result is empty, so callers check the size before indexing. EXPECT is used since
    // ASSERT cannot return from a function with a result.
    std::vector<uint32_t> ReadBack()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device_->GetBackBuffer(0, 0, 0, &back), D3D_OK);
        IDirect3DSurface9* memory = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
                  D3D_OK);
        std::vector<uint32_t> pixels;
        if (back && memory && device_->GetRenderTargetData(back, memory) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (memory->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                // Rows are copied one at a time because the pitch, counted in bytes, may be larger
                // than the 256 bytes of pixels in a row.
                for (UINT y = 0; y < 64; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                        size_t(y) * size_t(locked.Pitch));
                    pixels.insert(pixels.end(), row, row + 64);
                }
                memory->UnlockRect();
            }
        }
        // Both surfaces came with a reference for the caller; keeping one would hold the device
        // beyond its release in TearDown.
        if (memory)
            memory->Release();
        if (back)
            back->Release();
        return pixels;
    }

    Tevra::IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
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
    // Vertex conversion works in place, so this shows that the device converted a copy and not the
    // caller's array.
    EXPECT_EQ(std::memcmp(vertices, kRedTriangle, sizeof(vertices)), 0);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Row 0 of the read-back is the top of the target; y grows downwards as the vertices say.
    struct Case {
        // The nearest samples, (30, 33) and (33, 30), stay three pixels off the diagonal, so edge
        // rounding cannot decide the outcome.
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
    // One read-back serves the calls above: pixel (2, 60) lies inside the red triangle and would
    // be red had any of them drawn it.
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFF000000u);
}

// Twelve bytes of position, four of colour and eight of texture coordinates make the 24 bytes of
// format 0x142. No texture is bound in the test, so the coordinates have no visible effect.
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Two triangles from a vertex buffer, FVF 0x142: the left half green through identity matrices.
TEST_F(DrawTest, DrawPrimitiveFromAVertexBufferDrawsSixVertices)
{
    const uint32_t green = 0xFF00FF00u;
    // x runs from -1 to 0 and y from -1 to 1, which under identity matrices is the left half of
    // clip space, or columns 0 to 31 of the target.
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
    // Two triangles use vertices 0 to 5, exactly the buffer's content. Starting at 1, as below,
    // would need vertex 6, which does not exist.
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    // A draw past the end of the buffer is skipped.
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 1, 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Columns 2 and 29 fall in the green half, 35 and 62 in the black one, with a margin around
    // the edge at 32. The three rows show that the full height is covered.
    for (int y : {2, 31, 61}) {
        EXPECT_EQ(pixels[size_t(y) * 64 + 2], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 29], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 35], 0xFF000000u) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 62], 0xFF000000u) << y;
    }
    // Unbinding makes the stream drop its hold before the test gives up its own reference.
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
    // The pitch is in bytes, so the row is stepped on a byte pointer before the cast. All four
    // texels are equal, which makes the result independent of filtering.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFF00u;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Tevra::IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // GetTexture hands out a reference of its own, which has to be returned.
    if (bound)
        bound->Release();

    const uint32_t cyan = 0xFF00FFFFu;
    // Corners in strip order, top left, top right, bottom left, bottom right; primitive type 5
    // makes two triangles of these four vertices.
    const TexturedScreenVertex quad[4] = {
        {0, 0, 0.5f, 1, cyan, 0, 0}, {64, 0, 0.5f, 1, cyan, 1, 0}, {0, 32, 0.5f, 1, cyan, 0, 1},
        {64, 32, 0.5f, 1, cyan, 1, 1}};
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, quad, sizeof(TexturedScreenVertex)), D3D_OK);
    // Operation 1 disables the stage, so the second quad shows the plain vertex colour.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
    TexturedScreenVertex lower[4];
    std::memcpy(lower, quad, sizeof(quad));
    // Moves the copy down to rows 32 to 63, clear of the first quad, so one read-back shows both
    // results.
    for (TexturedScreenVertex& v : lower)
        v.y += 32;
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, lower, sizeof(TexturedScreenVertex)), D3D_OK);

    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Channel by channel, yellow times cyan leaves red at 0 x 1, green at 1 x 1 and blue at 1 x 0.
    EXPECT_EQ(pixels[10 * 64 + 10], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * 64 + 50], 0xFF00FF00u);
    EXPECT_EQ(pixels[50 * 64 + 10], cyan);

    EXPECT_EQ(device_->SetTexture(16, texture), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    // bound still has the earlier pointer here, so finding null proves that the call writes its
    // output even when no texture is set.
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
}

// Planes are given in world space and reach OpenGL through the view matrix.
TEST_F(DrawTest, ClipPlanesGoThroughTheViewMatrix)
{
    D3DMATRIX view{};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    // Direct3D uses row vectors, so the translation sits in the last row: view x is world x plus
    // 2.
    view.m[3][0] = 2.0f;
    ASSERT_EQ(device_->SetTransform(2, &view), D3D_OK);
    const float plane[4] = {1.0f, 0.0f, 0.0f, -0.5f};
    ASSERT_EQ(device_->SetClipPlane(1, plane), D3D_OK);
    GLdouble equation[4] = {};
    // OpenGL returns the plane in eye space. World x - 0.5 becomes (x - 2) - 0.5 there, which
    // gives the constant -2.5.
    glGetClipPlane(GL_CLIP_PLANE0 + 1, equation);
    EXPECT_DOUBLE_EQ(equation[0], 1.0);
    EXPECT_DOUBLE_EQ(equation[3], -2.5);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &limit);
    // The limit is one past the last plane OpenGL has. The device accepts the call but must not
    // pass it on, which the error check confirms.
    EXPECT_EQ(device_->SetClipPlane(DWORD(limit), plane), D3D_OK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(device_->SetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetVertexDeclaration(nullptr), D3DERR_INVALIDCALL);
}

// Needs no fixture, as both functions work from their arguments alone.
TEST(DrawSupport, VertexCountsAndSizes)
{
    struct Case {
        DWORD type;
        uint32_t primitives, vertices;
    } const counts[] = {{1, 5, 5}, {2, 5, 10}, {3, 5, 6}, {4, 2, 6}, {5, 2, 4}, {6, 2, 4}, {0, 2, 0}, {7, 2, 0}};
    for (const Case& c : counts)
        EXPECT_EQ(Tevra::TvrVertexCountForPrimitives(c.type, c.primitives), c.vertices) << c.type;
    // Sizes add up by component: 0x152 is position 12, normal 12, colour 4 and one coordinate pair
    // 8, together 36. 0x202 is position 12 and two pairs, together 28. An empty format has size 0.
    struct Size {
        DWORD fvf;
        uint32_t bytes;
    } const sizes[] = {{0x044, 20}, {0x142, 24}, {0x152, 36}, {0x1C4, 32}, {0x202, 28}, {0x000, 0}};
    for (const Size& s : sizes)
        EXPECT_EQ(Tevra::TvrFVFVertexSize(s.fvf), s.bytes) << s.fvf;
}

} // namespace
