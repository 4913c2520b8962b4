/*
 * Drives the device's draw calls and checks the results, for the larger part by drawing into a 64
 * by 64 target, reading it back and comparing a few chosen pixels with known colours. A return
 * code cannot tell a skipped draw from a real one, as both may give D3D_OK, so the pixels decide.
 * A middle group calls PrepareVertices directly and inspects what a draw would receive: rebased
 * indices, the usage mask, and vertices either in place or copied. Parameterised groups repeat
 * their draws on devices created with different settings. The capability table, the log outputs
 * and the buffer object switch are shared beyond one device, so code that changes them sets them
 * again afterwards.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrShadowVolumeTestSupport.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using d3dtest::DrawTest;

// Primitive types are passed as plain Direct3D numbers. Here 4 is a triangle list taking three
// vertices per primitive, and the literal 5 used further down is a triangle strip, where 2
// primitives take 4 vertices.
constexpr DWORD kTriangleList = 4;

// Must match FVF 0x044 byte for byte: four position floats and one ARGB colour make 16 + 4 = 20
// bytes. The struct's size is passed as the stride, so a new field would need another FVF.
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

// Works on a copy of the constant triangle so that the same bytes can be compared after the draw.
TEST_F(DrawTest, PreTransformedTriangleCoversItsHalfAndLeavesTheCallersVertices)
{
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3D_OK);
    // Pre-transformed positions and colours are converted before they reach OpenGL. This
    // comparison fails if that conversion ever runs on the caller's memory instead of on a copy.
    EXPECT_EQ(std::memcmp(vertices, kRedTriangle, sizeof(vertices)), 0);
    const std::vector<uint32_t> pixels = ReadBack();
    // The size is asserted, not merely expected, because the indexing below would run past the
    // vector if the read-back came up short.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Row 0 of the read-back is the top of the target; y grows downwards as the vertices say.
    struct Case {
        int x, y;
        uint32_t colour;
    } const cases[] = {
        {2, 60, 0xFFFF0000u}, {10, 40, 0xFFFF0000u}, {30, 33, 0xFFFF0000u},
        {60, 2, 0xFF000000u}, {40, 10, 0xFF000000u}, {33, 30, 0xFF000000u},
    };
    // A pixel sits at y * 64 + x. Points with x below y are red and the mirrored ones keep the
    // black background. The closest pair, (30, 33) and (33, 30), stays three pixels off the
    // diagonal, so the rasteriser's edge rule does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y) * 64 + size_t(c.x)], c.colour) << c.x << "," << c.y;
}

// Separates two kinds of failure: a missing pointer or buffer is an invalid call, while an unknown
// primitive type returns D3D_OK and leaves the target alone. The last draw shows that the device
// still works after the refusals.
TEST_F(DrawTest, DrawCallsRefuseOrSkipWhatTheyCannotDraw)
{
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, nullptr, sizeof(ColouredVertex)),
              D3DERR_INVALIDCALL);
    // No vertex buffer on stream 0, no index buffer.
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 0, 1), D3DERR_INVALIDCALL);
    // The arguments are type, base vertex, minimum index, vertex count, start index and primitive
    // count. The numbers themselves are plausible, so the refusal comes from the missing buffers.
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    // Unknown primitive types draw nothing.
    EXPECT_EQ(device_->DrawPrimitiveUP(99, 1, kRedTriangle, sizeof(ColouredVertex)), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Column 2 of row 60 lies well inside the red triangle, so black here proves that type 99 drew
    // nothing although it returned D3D_OK.
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFF000000u);
    // A stride of 0 stands for the FVF's vertex size.
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    // For FVF 0x044 the size works out at 20 bytes, the same as sizeof(ColouredVertex), so this
    // draw must match one with the stride spelled out.
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, 0), D3D_OK);
    pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFFFF0000u);
}

// Layout of FVF 0x142: position, diffuse colour and one texture coordinate pair, 12 + 4 + 8 = 24
// bytes. There is no rhw, so these vertices go through the matrices.
struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Two triangles from a vertex buffer, FVF 0x142: the left half green through identity matrices.
TEST_F(DrawTest, DrawPrimitiveFromAVertexBufferDrawsSixVertices)
{
    const uint32_t green = 0xFF00FF00u;
    // With identity matrices, x from -1 to 0 covers columns 0 to 31 of the target and y from -1 to
    // 1 covers the full height.
    const TexturedVertex quad[6] = {
        {-1, -1, 0, green, 0, 1}, {-1, 1, 0, green, 0, 0}, {0, 1, 0, green, 1, 0},
        {-1, -1, 0, green, 0, 1}, {0, 1, 0, green, 1, 0},  {0, -1, 0, green, 1, 1},
    };
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0x142, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    // An offset and size of 0 lock the whole buffer. The data has to be unlocked again before the
    // buffer is drawn from.
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex)), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    // A draw past the end of the buffer is skipped.
    ASSERT_EQ(device_->DrawPrimitive(kTriangleList, 1, 2), D3D_OK);
    // The second draw asked for vertices 1 to 6 of a buffer holding 0 to 5. Had it gone ahead with
    // the five that exist, the first triangle would have been built from the wrong corners.
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Columns 29 and 35 stand on either side of the edge at column 32, and the rows near the top,
    // middle and bottom catch a quad that is shifted or flipped.
    for (int y : {2, 31, 61}) {
        EXPECT_EQ(pixels[size_t(y) * 64 + 2], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 29], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 35], 0xFF000000u) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 62], 0xFF000000u) << y;
    }
    // The stream is cleared before the test gives up its reference, so the device no longer names
    // the buffer when it is released.
    ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// Layout of FVF 0x144: a pre-transformed position, a diffuse colour and one texture coordinate
// pair, 16 + 4 + 8 = 28 bytes.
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
    // Rows are stepped by the pitch the lock returned and not by 2 * 4 bytes, because a locked row
    // may be longer than its texels.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xFFFFFF00u;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Tevra::IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    // GetTexture hands the caller a reference of its own. Without this release the texture would
    // outlive the final Release at the end of the test.
    if (bound)
        bound->Release();

    const uint32_t cyan = 0xFF00FFFFu;
    // Strip order is top left, top right, bottom left, bottom right. The two triangles share the
    // middle pair and fill rows 0 to 31.
    const TexturedScreenVertex quad[4] = {
        {0, 0, 0.5f, 1, cyan, 0, 0}, {64, 0, 0.5f, 1, cyan, 1, 0}, {0, 32, 0.5f, 1, cyan, 0, 1},
        {64, 32, 0.5f, 1, cyan, 1, 1}};
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, quad, sizeof(TexturedScreenVertex)), D3D_OK);
    // Operation 1 disables the stage. The texture stays bound, so the lower quad shows that the
    // stage state alone switches texturing off.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 1), D3D_OK);
    TexturedScreenVertex lower[4];
    std::memcpy(lower, quad, sizeof(quad));
    for (TexturedScreenVertex& v : lower)
        v.y += 32;
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, lower, sizeof(TexturedScreenVertex)), D3D_OK);

    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Modulation multiplies channel by channel: yellow (1, 1, 0) times cyan (0, 1, 1) gives (0, 1,
    // 0), which is green. Neither input alone has that colour, so both must have taken part.
    EXPECT_EQ(pixels[10 * 64 + 10], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * 64 + 50], 0xFF00FF00u);
    EXPECT_EQ(pixels[50 * 64 + 10], cyan);

    // Stage 16 is refused and stage 0 keeps its texture until the next line clears it. The test
    // releases its reference after the device has confirmed that nothing is bound.
    EXPECT_EQ(device_->SetTexture(16, texture), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    texture->Release();
}

// Indexed client-memory draws honour both index sizes and the minimum index;
// an index past the vertices skips the draw.
TEST_F(DrawTest, IndexedDrawsFromClientMemory)
{
    const uint32_t blue = 0xFF0000FFu;
    // The top half of the target; vertex 0 is never referenced.
    const TexturedScreenVertex vertices[5] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                              {0, 0, 0.5f, 1, blue, 0, 0},
                                              {64, 0, 0.5f, 1, blue, 0, 0},
                                              {0, 32, 0.5f, 1, blue, 0, 0},
                                              {64, 32, 0.5f, 1, blue, 0, 0}};
    // The draws below pass a minimum index of 1 and 4 vertices, so indices 1 to 4 are allowed.
    // These two arrays use exactly that range, in both widths.
    const uint16_t shortIndices[6] = {1, 2, 3, 3, 2, 4};
    const uint32_t longIndices[6] = {1, 2, 3, 3, 2, 4};
    // Index 5 is one past the allowed range and stands in the second triangle alone, so the test
    // can tell whether the first triangle is still drawn.
    const uint16_t badIndices[6] = {1, 2, 3, 3, 2, 5};
    // The low 16 bits of 0x10001 are 1, a valid index. Code that narrowed the list to 16 bits
    // would draw here instead of skipping.
    const uint32_t badLongIndices[6] = {1, 2, 3, 3, 2, 0x10001};
    // Vertex 0 exists in memory but lies below the stated minimum of 1, so it counts as outside
    // the range and the draw is skipped.
    const uint16_t belowMinimum[6] = {0, 2, 3, 3, 2, 4};
    // Client indices need not be aligned to their size.
    alignas(4) uint8_t unaligned[1 + sizeof(longIndices)];
    alignas(4) uint8_t unalignedLong[1 + sizeof(longIndices)];
    // The arrays are aligned to 4, so one byte in is certain to be misaligned for both 2-byte and
    // 4-byte indices. The extra byte in their size makes room for the shift.
    std::memcpy(unaligned + 1, shortIndices, sizeof(shortIndices));
    std::memcpy(unalignedLong + 1, longIndices, sizeof(longIndices));
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    struct Case {
        const void* indices;
        D3DFORMAT format;
        uint32_t colour;
    } const cases[] = {{shortIndices, D3DFMT_INDEX16, blue},         {longIndices, D3DFMT_INDEX32, blue},
                       {badIndices, D3DFMT_INDEX16, 0xFF000000u},     {badLongIndices, D3DFMT_INDEX32, 0xFF000000u},
                       {belowMinimum, D3DFMT_INDEX16, 0xFF000000u},  {unaligned + 1, D3DFMT_INDEX16, blue},
                       {unalignedLong + 1, D3DFMT_INDEX32, blue}};
    for (const Case& c : cases) {
        // Each case starts from black. Otherwise the blue of an earlier case would hide a draw
        // that did nothing, or fail one that was rightly skipped.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, c.indices, c.format, vertices,
                                                  sizeof(TexturedScreenVertex)),
                  D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        // The reference points into the array, so subtracting its start gives the case number for
        // the failure message.
        const size_t n = size_t(&c - cases);
        // Pixel (10, 10) is in the first triangle and (60, 20) in the second. Both must be black
        // for a bad index, which shows that the whole draw is dropped and not just the triangle
        // that uses it.
        EXPECT_EQ(pixels[10 * 64 + 10], c.colour) << n;
        EXPECT_EQ(pixels[20 * 64 + 60], c.colour) << n;
        EXPECT_EQ(pixels[50 * 64 + 10], 0xFF000000u) << n;
    }
    // A bad index skips the draw with D3D_OK, but a format that is not an index format, or a null
    // index list, is an invalid call.
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, shortIndices, D3DFMT_A8R8G8B8, vertices,
                                              sizeof(TexturedScreenVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 1, 4, 2, nullptr, D3DFMT_INDEX16, vertices,
                                              sizeof(TexturedScreenVertex)),
              D3DERR_INVALIDCALL);
}

// Instancing words need GL_ARB_instanced_arrays; plain frequencies never do.
TEST_F(DrawTest, StreamFrequenciesFollowTheInstancingCapability)
{
    // The entry is saved first because the loop overwrites it, and later tests must see the value
    // that was there before.
    const uint8_t saved = GLCapsGet(45);
    // Bit 30 marks a stream of indexed data drawn several times, as in 4 instances, and bit 31
    // marks per-instance data. A plain 3 is accepted without the capability, and stream 8 is
    // refused even with it.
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

// A vertex layout the fixed-function arrays cannot take (blend weights) is
// refused, not dropped, and said once.
TEST_F(DrawTest, AnUndrawableVertexTypeIsRefusedAndLoggedOnce)
{
    // FVF 0x048 announces blend weights that this struct does not have. That does no harm, as the
    // layout is refused before the vertices could be drawn.
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    ASSERT_EQ(device_->SetFVF(0x048), D3D_OK);
    // Console logging is turned on just for the two draws, so that their messages land in the
    // captured stderr, and is switched off again once the text has been collected.
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3DERR_INVALIDCALL);
    const std::string log = testing::internal::GetCapturedStderr();
    CDebugLog::GetInstance()->SetOutputs(0);
    // The second search starts one character after the first hit, so it can find nothing but a
    // second message. Two refused draws must leave one line between them.
    const size_t first = log.find("Unsupported vertex type 0x48");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Unsupported vertex type", first + 1), std::string::npos) << log;
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[60 * 64 + 2], 0xFF000000u);
}

// The engine's stencil shadow pass over a box: the position-only volume
// marks the stencil where the floor lies inside it, and the shade strip
// darkens exactly those pixels.
TEST_F(DrawTest, AStencilShadowVolumeDarkensWhatLiesBehindTheBox)
{
    // A white floor at depth 0.5 over the whole target.
    const ColouredVertex floor[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu}, {64, 0, 0.5f, 1, 0xFFFFFFFFu},
                                     {0, 64, 0.5f, 1, 0xFFFFFFFFu}, {64, 64, 0.5f, 1, 0xFFFFFFFFu}};
    // Depth and stencil are cleared along with the colour: the floor is depth-tested against 1.0,
    // and the shadow count has to start from 0.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, floor, sizeof(ColouredVertex)), D3D_OK);
    // The box's volume spans depths 0.3 to 0.9 over the middle of the target
    // (pixels 16 to 48): the floor (a pre-transformed 0.5 lands at depth
    // 0.75) lies inside it there.
    std::vector<float> volume;
    d3dtest::AppendBoxVolume(volume, 0.0f, 0.0f, 0.5f, 0.3f, 0.9f);
    Tevra::IDirect3DVertexBuffer9* buffer = d3dtest::MakeVolumeBuffer(device_, volume);
    ASSERT_NE(buffer, nullptr);
    // The volume holds bare positions, three floats to a vertex, so a third of its size is the
    // vertex count. The last two arguments are the target's width and height.
    EXPECT_TRUE(d3dtest::DrawStencilShadowPass(device_, buffer, UINT(volume.size() / 3), 64, 64));
    buffer->Release();
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // 40 % black over white: 255 * 0.6 = 153.
    for (int at : {32 * 64 + 32, 20 * 64 + 20, 44 * 64 + 44}) {
        // The floor and the shade have no hue, so the red channel is enough. A tolerance of 2
        // allows for rounding in the blend.
        const uint32_t red = (pixels[size_t(at)] >> 16) & 0xFF;
        EXPECT_NEAR(int(red), 153, 2) << at << " " << std::hex << pixels[size_t(at)];
    }
    // These points, (2, 2), (4, 32) and (32, 60), lie outside the square from 16 to 48. They are
    // compared exactly, since no blend may have touched them.
    for (int at : {2 * 64 + 2, 32 * 64 + 4, 60 * 64 + 32})
        EXPECT_EQ(pixels[size_t(at)], 0xFFFFFFFFu) << at;
}

// Planes are given in world space and reach OpenGL through the view matrix.
TEST_F(DrawTest, ClipPlanesGoThroughTheViewMatrix)
{
    // An identity matrix with 2 in its fourth row, which moves points by +2 along x because
    // Direct3D multiplies row vectors from the left. Transform number 2 is the view matrix.
    D3DMATRIX view{};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    view.m[3][0] = 2.0f;
    ASSERT_EQ(device_->SetTransform(2, &view), D3D_OK);
    // The plane keeps world points with x - 0.5 >= 0. In view space x has grown by 2, so the same
    // plane reads x - 2.5 >= 0, which is the -2.5 expected in the last term.
    const float plane[4] = {1.0f, 0.0f, 0.0f, -0.5f};
    ASSERT_EQ(device_->SetClipPlane(1, plane), D3D_OK);
    GLdouble equation[4] = {};
    glGetClipPlane(GL_CLIP_PLANE0 + 1, equation);
    EXPECT_DOUBLE_EQ(equation[0], 1.0);
    EXPECT_DOUBLE_EQ(equation[3], -2.5);
    // OpenGL numbers its planes from 0, so the limit itself is one too many. The device accepts
    // the call but must not pass it on, because glClipPlane would then leave an error for
    // glGetError to report.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &limit);
    EXPECT_EQ(device_->SetClipPlane(DWORD(limit), plane), D3D_OK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(device_->SetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetVertexDeclaration(nullptr), D3DERR_INVALIDCALL);
}

// The declaration set is the one handed back, with a reference for the
// caller; once it is gone the device answers null.
TEST_F(DrawTest, GetVertexDeclarationHandsBackTheOneSet)
{
    // Starts as a non-null pattern so that a call which merely left the output alone would not
    // pass for one that stored null. The pointer is never followed.
    Tevra::IDirect3DVertexDeclaration9* none = reinterpret_cast<Tevra::IDirect3DVertexDeclaration9*>(1);
    ASSERT_EQ(device_->GetVertexDeclaration(&none), D3D_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(device_->GetVertexDeclaration(nullptr), D3DERR_INVALIDCALL);
    // The first element is a three-float position at offset 0 of stream 0. The second, with stream
    // 0xFF and type 17, is the end marker that closes an element list.
    const D3DVERTEXELEMENT9 elements[2] = {{0, 0, 2, 0, 0, 0}, {0xFF, 0, 17, 0, 0, 0}};
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    Tevra::IDirect3DVertexDeclaration9* got = nullptr;
    ASSERT_EQ(device_->GetVertexDeclaration(&got), D3D_OK);
    EXPECT_EQ(got, declaration);
    // The count goes to 1 on creation and 2 in GetVertexDeclaration, so 1 after this release means
    // that setting the declaration added no reference.
    EXPECT_EQ(got->Release(), 1u);
    // This destroys the declaration while it is still set. The device has to forget it at that
    // moment, or the next query would hand out a dangling pointer.
    EXPECT_EQ(declaration->Release(), 0u);
    ASSERT_EQ(device_->GetVertexDeclaration(&got), D3D_OK);
    EXPECT_EQ(got, nullptr);
}

// Layout of FVF 0x1C4: 16 bytes of position, two colours of 4 bytes and a texture coordinate pair
// of 8, together 32 bytes.
struct SpecularScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// A specular colour is added to the diffuse one through the secondary colour,
// which is switched off again after the draw.
TEST_F(DrawTest, SpecularColoursAreAddedAndTheColourSumUndone)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_COLORVERTEX, TRUE), D3D_OK);
    const uint32_t black = 0xFF000000u, green = 0xFF00FF00u;
    // The diffuse colour is black and the specular green, so any green in the result can only have
    // come from the specular colour.
    const SpecularScreenVertex strip[4] = {{0, 0, 0.5f, 1, black, green, 0, 0},
                                           {64, 0, 0.5f, 1, black, green, 0, 0},
                                           {0, 32, 0.5f, 1, black, green, 0, 0},
                                           {64, 32, 0.5f, 1, black, green, 0, 0}};
    ASSERT_EQ(device_->SetFVF(0x1C4), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(5, 2, strip, sizeof(SpecularScreenVertex)), D3D_OK);
    // OpenGL state outlives the draw. An array or colour sum left enabled would reach into the
    // next draw, whose vertices may have no specular colour and whose memory may be gone.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_SUM));
    EXPECT_FALSE(glIsEnabled(GL_SECONDARY_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint control = 0;
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    EXPECT_EQ(control, GL_SINGLE_COLOR);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[10 * 64 + 10], green);
    EXPECT_EQ(pixels[50 * 64 + 10], black);
}

using d3dtest::SettingsDrawTest;

// What one preparation hands back.
struct Prepared {
    bool ok = false;
    // In and out values: they hold what the caller passed, then whatever the preparation changed.
    // A copy, for instance, comes back with start 0.
    uint32_t stride = 0, count = 0, start = 0;
    // One byte for each vertex, 1 where an index names it. Null means that no mask was made and
    // the vertices are to be treated as used.
    const uint8_t* used = nullptr;
    // Leads to the caller's vertices or to the device's copy of them, which the tests tell apart
    // by comparing addresses.
    uint8_t* data = nullptr;
    const uint16_t* indices = nullptr;
};

// Runs one preparation in conversion buffer 0. The arguments go in through the result because
// PrepareVertices takes them by reference and rewrites them. The type must come back as 16-bit,
// since the result reads the list that way, so draws that need wider indices call the device
// directly.
Prepared Prepare(Tevra::TvrDirect3DDevice9* device, uint8_t* data, uint32_t stride, uint32_t count, uint32_t start,
                 uint32_t indexCount, uint32_t minIndex, const uint16_t* indices, DWORD fvf = 0x044)
{
    Prepared p;
    p.stride = stride;
    p.count = count;
    p.start = start;
    p.data = data;
    const void* list = indices;
    GLenum type = GL_UNSIGNED_SHORT;
    p.ok = device->PrepareVertices(0, fvf, p.stride, p.used, p.count, p.start, p.data, indexCount, minIndex, list,
                                   type);
    p.indices = static_cast<const uint16_t*>(list);
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_SHORT));
    return p;
}

// Vertices numbered in their first word, eight bytes apart.
std::vector<uint32_t> NumberedVertices(uint32_t count)
{
    // Two words per vertex give a stride of 8 bytes. Vertex i starts with 100 + i, so reading one
    // word of a copy tells which source vertex landed there.
    std::vector<uint32_t> words(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i)
        words[size_t(i) * 2] = 100 + i;
    return words;
}

// Runs its tests on a device that prepares draws on a copy. The base SetUp has to come first, and
// CreateWith then makes the device with the setting in place.
class PrepareCopying : public SettingsDrawTest {
protected:
    void SetUp() override
    {
        SettingsDrawTest::SetUp();
        CreateWith({{"PreserveVertexState", 1}});
    }
};

// The counterpart with the setting off, where a draw may read the caller's memory directly.
class PrepareInPlace : public SettingsDrawTest {
protected:
    void SetUp() override
    {
        SettingsDrawTest::SetUp();
        CreateWith({{"PreserveVertexState", 0}});
    }
};

// Start vertex 10 with minimum index 2: index i names vertex i - 8. Vertices
// past the last referenced one are not copied.
TEST_F(PrepareCopying, CopiesTheReferencedVerticesAndRebasesTheIndices)
{
    std::vector<uint32_t> words = NumberedVertices(20);
    const uint16_t indices[4] = {12, 14, 13, 12};
    // In order: stride 8, 8 vertices supplied, start vertex 10, 4 indices and minimum index 2.
    const Prepared p = Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 8, 10, 4, 2, indices);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.start, 0u);
    // The highest rebased index is 6, so vertices 0 to 6 are kept and the eighth one supplied is
    // dropped.
    EXPECT_EQ(p.count, 7u);
    ASSERT_NE(p.indices, indices);
    // An index is rebased by taking off the start vertex and adding the minimum index: 12 - 10 + 2
    // = 4. The caller's array is const and stays as it was, so the result must be a different
    // list.
    const uint16_t expected[4] = {4, 6, 5, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.indices[i], expected[i]) << i;
    ASSERT_NE(p.used, nullptr);
    // Vertices 0 to 3 are copied, because the rebased indices count from the start of the block,
    // but they are marked as unused.
    const uint8_t marks[7] = {0, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.used[i], marks[i]) << i;
    // The copy begins at source vertex 10, numbered 110. Its vertex 4, at byte 4 * 8 = 32, is
    // therefore source vertex 14, numbered 114.
    uint32_t number = 0;
    std::memcpy(&number, p.data, 4);
    EXPECT_EQ(number, 110u);
    std::memcpy(&number, p.data + 4 * 8, 4);
    EXPECT_EQ(number, 114u);
    EXPECT_NE(p.data, reinterpret_cast<uint8_t*>(words.data()));
    // Four indices name three different vertices, as 12 occurs twice. The supplied figure is the 8
    // handed over, not the 7 that were kept.
    uint32_t referenced = 0, supplied = 0;
    Tevra::TvrDirect3DDevice::GetVertexUsageCounters(&referenced, &supplied);
    EXPECT_EQ(referenced, 3u);
    EXPECT_EQ(supplied, 8u);
}

// The range check must not depend on building the usage mask, so the same three lists run with
// sampling on and off.
TEST_F(PrepareCopying, AnIndexOutsideTheVerticesFailsWhetherOrNotTheMaskIsSampled)
{
    std::vector<uint32_t> words = NumberedVertices(8);
    for (bool sampling : {true, false}) {
        Tevra::TvrDirect3DDevice::SetVertexUsageSamplingForTesting(sampling);
        // Four vertices from start 0 allow indices 0 to 3, so 4 is the first one out of range.
        const uint16_t beyond[3] = {0, 1, 4};
        EXPECT_FALSE(Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 4, 0, 3, 0, beyond).ok)
            << sampling;
        // Index 1 with minimum index 0 and start vertex 2 lies before the first vertex.
        const uint16_t before[3] = {2, 3, 1};
        EXPECT_FALSE(Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 4, 2, 3, 0, before).ok)
            << sampling;
        // With start vertex 2 and 4 vertices the valid indices are 2 to 5. This list touches both
        // ends, which guards against a check that is one too strict.
        const uint16_t inside[3] = {2, 3, 5};
        EXPECT_TRUE(Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 4, 2, 3, 0, inside).ok)
            << sampling;
    }
    // There are eight conversion buffers.
    uint32_t stride = 8, count = 1, start = 0;
    const uint8_t* used = nullptr;
    uint8_t* data = reinterpret_cast<uint8_t*>(words.data());
    const void* none = nullptr;
    GLenum type = GL_UNSIGNED_SHORT;
    EXPECT_FALSE(Device()->PrepareVertices(8, 0x044, stride, used, count, start, data, 0, 0, none, type));
}

// 32-bit indices keep their width through the checks, the mask and the
// rebasing, past the 16-bit range; generated indices widen when they must.
TEST_F(PrepareCopying, ThirtyTwoBitIndicesKeepTheirWidth)
{
    std::vector<uint32_t> words = NumberedVertices(70010);
    auto* base = reinterpret_cast<uint8_t*>(words.data());
    // From start vertex 2 the 70008 vertices span indices 2 to 70009. The list holds the last
    // valid one, one beyond 16 bits and a small one, and taking off 2 gives 70003, 1 and 70007.
    const uint32_t wide[3] = {70005, 3, 70009};
    uint32_t stride = 8, count = 70008, start = 2;
    const uint8_t* used = nullptr;
    uint8_t* data = base;
    const void* list = wide;
    GLenum type = GL_UNSIGNED_INT;
    ASSERT_TRUE(Device()->PrepareVertices(0, 0x044, stride, used, count, start, data, 3, 0, list, type));
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_INT));
    ASSERT_NE(list, static_cast<const void*>(wide));
    const auto* rebased = static_cast<const uint32_t*>(list);
    EXPECT_EQ(rebased[0], 70003u);
    EXPECT_EQ(rebased[1], 1u);
    EXPECT_EQ(rebased[2], 70007u);

    // One past the vertices handed over skips the draw.
    const uint32_t past[1] = {70010};
    // The arguments are set again because the call before rewrote them. Index 70010 less the start
    // of 2 is 70008, equal to the count and so one past the last vertex.
    count = 70008, start = 2, data = base, list = past, type = GL_UNSIGNED_INT;
    EXPECT_FALSE(Device()->PrepareVertices(0, 0x044, stride, used, count, start, data, 1, 0, list, type));

    // Sequential indices for more vertices than 16 bits can name.
    count = 70000, start = 0, data = base, list = nullptr, type = GL_UNSIGNED_SHORT;
    // The list was asked for as 16-bit, but its last index is 69999 and 16 bits end at 65535, so
    // the type must come back as 32-bit.
    ASSERT_TRUE(Device()->PrepareVertices(0, 0x044, stride, used, count, start, data, 70000, 0, list, type));
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_INT));
    EXPECT_EQ(static_cast<const uint32_t*>(list)[69999], 69999u);
}

// The mask is left out when sampling is off or every vertex is referenced.
TEST_F(PrepareCopying, TheMaskIsNullWhenItWouldMarkEverything)
{
    std::vector<uint32_t> words = NumberedVertices(4);
    // The six indices name all four vertices, so a mask would hold nothing but ones and null says
    // the same.
    const uint16_t all[6] = {0, 1, 2, 2, 1, 3};
    const Prepared every = Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 4, 0, 6, 0, all);
    ASSERT_TRUE(every.ok);
    EXPECT_EQ(every.used, nullptr);
    EXPECT_EQ(every.count, 4u);
    // Start and minimum index 0: the caller's indices serve unchanged.
    EXPECT_EQ(every.indices, all);
    Tevra::TvrDirect3DDevice::SetVertexUsageSamplingForTesting(false);
    // Vertex 3 is not referenced, yet without sampling nobody finds that out: the mask is null and
    // the count stays at 4 instead of being cut to 3.
    const uint16_t some[3] = {0, 2, 1};
    const Prepared unsampled = Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 8, 4, 0, 3, 0, some);
    ASSERT_TRUE(unsampled.ok);
    EXPECT_EQ(unsampled.used, nullptr);
    EXPECT_EQ(unsampled.count, 4u);
}

// Without indices, sequential ones are made; a stride of 0 takes the FVF's size.
TEST_F(PrepareCopying, GeneratesSequentialIndicesForACopy)
{
    // Forty words are eight vertices of five words, the 20 bytes of FVF 0x044, because the call
    // below passes a stride of 0.
    std::vector<uint32_t> words(40);
    for (uint32_t i = 0; i < 8; ++i)
        words[size_t(i) * 5] = 100 + i;
    const Prepared p = Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 0, 3, 5, 3, 0, nullptr);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.stride, 20u);
    EXPECT_EQ(p.start, 0u);
    EXPECT_EQ(p.used, nullptr);
    ASSERT_NE(p.indices, nullptr);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(p.indices[i], i);
    // Start vertex 5 comes first in the copy, so it holds source vertices 105 to 107. The third
    // begins at byte 2 * 20 = 40.
    uint32_t first = 0;
    std::memcpy(&first, p.data, 4);
    EXPECT_EQ(first, 105u);
    std::memcpy(&first, p.data + 40, 4);
    EXPECT_EQ(first, 107u);
}

// With a stride shorter than the vertex layout the copy still has room for
// the whole last vertex, so the draw and its conversions stay inside the copy
// and off the indices after it.
TEST_F(PrepareCopying, TheCopyHoldsTheWholeLastVertexOfAShortStride)
{
    // Three 20-byte vertices 16 bytes apart: the draw reads 52 bytes of the 48 given.
    std::vector<uint32_t> words(12);
    // The last vertex starts at byte 2 * 16 = 32 and needs 20 bytes, which gives the 52. The words
    // count up from 1000, so none of them can be mistaken for the zero padding.
    for (uint32_t i = 0; i < 12; ++i)
        words[i] = 1000 + i;
    const Prepared p = Prepare(Device(), reinterpret_cast<uint8_t*>(words.data()), 16, 3, 0, 3, 0, nullptr);
    ASSERT_TRUE(p.ok);
    ASSERT_NE(p.data, reinterpret_cast<uint8_t*>(words.data()));
    EXPECT_EQ(std::memcmp(p.data, words.data(), 48), 0);
    // Starts at 1 so that reading 0 proves something: the four bytes after the 48 supplied are
    // zeroed in the copy and not taken from beyond the caller's array.
    uint32_t beyond = 1;
    std::memcpy(&beyond, p.data + 48, 4);
    EXPECT_EQ(beyond, 0u);
    // The generated indices must begin at byte 52 or later. If they followed the 48 supplied bytes
    // directly, converting the last vertex would overwrite them.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(p.indices), p.data + 52);
    ASSERT_NE(p.indices, nullptr);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(p.indices[i], i);
}

// Without PreserveVertexState a draw that converts nothing reads the
// caller's vertices in place; one that converts (pre-transformed) copies them.
TEST_F(PrepareInPlace, LeavesTheVerticesWhereTheyAre)
{
    std::vector<uint32_t> words = NumberedVertices(8);
    uint8_t* base = reinterpret_cast<uint8_t*>(words.data());
    const uint16_t indices[3] = {3, 5, 4};
    // FVF 0x044 is pre-transformed and has to be converted, so a copy is made even though the
    // setting does not ask for one.
    const Prepared converted = Prepare(Device(), base, 8, 4, 2, 3, 0, indices, 0x044);
    ASSERT_TRUE(converted.ok);
    EXPECT_NE(converted.data, base);
    // FVF 0x002 is a bare position with nothing to convert. The data pointer and start vertex 2
    // stay, while the indices are rebased to the start: 3 - 2 = 1, and 2 + 1 is vertex 3 again.
    const Prepared indexed = Prepare(Device(), base, 8, 4, 2, 3, 0, indices, 0x002);
    ASSERT_TRUE(indexed.ok);
    EXPECT_EQ(indexed.data, base);
    EXPECT_EQ(indexed.start, 2u);
    EXPECT_EQ(indexed.count, 4u);
    const uint16_t rebased[3] = {1, 3, 2};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(indexed.indices[i], rebased[i]) << i;
    // Sequential indices: the data moves to the start vertex.
    const Prepared sequential = Prepare(Device(), base, 8, 3, 5, 3, 0, nullptr, 0x002);
    ASSERT_TRUE(sequential.ok);
    // Start vertex 5 times a stride of 8 is 40 bytes. Once the pointer has moved, start must be 0,
    // or the offset would be applied twice.
    EXPECT_EQ(sequential.data, base + 40);
    EXPECT_EQ(sequential.start, 0u);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(sequential.indices[i], i);
}

// What the device logs while `draw` runs.
template <typename Draw>
std::string LoggedBy(Draw draw)
{
    // Logging is switched on before the draw and off after it. GoogleTest allows one stderr
    // capture at a time, so calls to this helper must not be nested.
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    draw();
    const std::string log = testing::internal::GetCapturedStderr();
    CDebugLog::GetInstance()->SetOutputs(0);
    return log;
}

// Every dispatcher draws every primitive type from any layout with an XYZ,
// XYZW or XYZRHW position; blend weights and a missing position are refused.
TEST(DrawSupport, EveryPositionedVertexTypeDrawsAsEveryPrimitive)
{
    // The accepted positions are 0x002, 0x004 and 0x4002, mixed with normals, point sizes, colours
    // and up to eight texture coordinate sets to show that the extras do not matter.
    const DWORD drawable[] = {0x002, 0x042, 0x142, 0x044, 0x144, 0x1C4, 0x8C4, 0x1003D2, 0x4002, 0x4042, 0x0B2};
    // 0x000 and 0x040 have no position at all. The others carry blend weights, values 0x006 to
    // 0x00E in the position bits, with or without further fields.
    const DWORD refused[] = {0x000, 0x040, 0x006, 0x008, 0x00A, 0x00C, 0x00E, 0x048, 0x1046};
    for (unsigned kind = 0; kind < 3; ++kind)
        for (DWORD type = 1; type <= 6; ++type) {
            for (DWORD fvf : drawable)
                EXPECT_TRUE(Tevra::TvrFixedFunctionAccepts(kind, type, fvf)) << kind << " " << type << " " << std::hex << fvf;
            for (DWORD fvf : refused)
                EXPECT_FALSE(Tevra::TvrFixedFunctionAccepts(kind, type, fvf)) << kind << " " << type << " " << std::hex << fvf;
        }
    // Every other argument here is one that was accepted above, so the refusal can only come from
    // the one value out of range: dispatcher 3, or primitive type 7 or 0.
    EXPECT_FALSE(Tevra::TvrFixedFunctionAccepts(3, 4, 0x142));
    EXPECT_FALSE(Tevra::TvrFixedFunctionAccepts(0, 7, 0x142));
    EXPECT_FALSE(Tevra::TvrFixedFunctionAccepts(0, 0, 0x142));
}

// Has the shape of FVF 0x142, 24 bytes, which is the type set before the points are drawn.
struct ColouredTexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Position-only triangles and indexed point lists draw whatever
// WarnOnUnimplemented says, without a word; a refusal is logged either way.
class WarningDrawTest : public SettingsDrawTest, public testing::WithParamInterface<DWORD> {};

TEST_P(WarningDrawTest, FormerlyDroppedDrawsDrawAndRefusalsAreLogged)
{
    CreateWith({{"WarnOnUnimplemented", GetParam()}});
    // Depth testing is off so that the quad's depth has no say in whether its pixels appear.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    // A position-only vertex brings no colour. Stage 0 is therefore told to output the texture
    // factor, so green pixels show both that the draw happened and that the stage was applied.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00u), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, 2 /* SELECTARG1 */), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, 3 /* TFACTOR */), D3D_OK);
    // A position-only triangle list over the whole target.
    const float quad[6][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    ASSERT_EQ(device_->SetFVF(0x002), D3D_OK);
    std::string log = LoggedBy([&] {
        EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad, sizeof(quad[0])), D3D_OK);
    });
    EXPECT_EQ(log.find("Unsupported"), std::string::npos) << log;
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFF00FF00u);
    EXPECT_EQ(pixels[60 * 64 + 3], 0xFF00FF00u);

    const uint16_t indices[2] = {0, 1};
    // Both points are zero throughout. Nothing is read back for them: the test looks at the return
    // value and the log.
    const ColouredTexturedVertex points[2] = {};
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    log = LoggedBy([&] {
        EXPECT_EQ(device_->DrawIndexedPrimitiveUP(1, 0, 2, 2, indices, D3DFMT_INDEX16, points,
                                                  sizeof(ColouredTexturedVertex)),
                  D3D_OK);
    });
    EXPECT_EQ(log.find("not implemented"), std::string::npos) << log;

    ASSERT_EQ(device_->SetFVF(0x00A), D3D_OK);
    log = LoggedBy([&] {
        // FVF 0x00A is a position with three blend weights, 24 bytes. Three such vertices take 72
        // bytes, exactly the size of the quad array, so the call names no memory outside it.
        EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, quad, 24), D3DERR_INVALIDCALL);
    });
    EXPECT_NE(log.find("Unsupported vertex type 0xA"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(WarnOnUnimplemented, WarningDrawTest, testing::Values(0u, 1u));

// Vertex colours and reciprocal W are converted on a copy, with
// PreserveVertexState or without it: the caller's vertices keep what was
// written, so a second draw of them gives the same pixels.
struct ConversionCase {
    // The two settings the device is created with. The pixel is the RGB value that an opaque red
    // vertex should then produce, without alpha.
    DWORD preserve, format;
    uint32_t pixel;
};

class ConversionDrawTest : public SettingsDrawTest, public testing::WithParamInterface<ConversionCase> {};

// Draws the same vertices twice. If a conversion were written back to the caller, the second frame
// would convert converted data: swapping red and blue twice, for example, would restore the
// original order.
TEST_P(ConversionDrawTest, ColoursAndPositionsAsTheSettingsSay)
{
    const ConversionCase& c = GetParam();
    CreateWith({{"PreserveVertexState", c.preserve}, {"DrawPrimitiveColourFormat", c.format}});
    // With rhw 2 the fixed-up vertices still land on their screen positions.
    ColouredVertex vertices[3];
    std::memcpy(vertices, kRedTriangle, sizeof(vertices));
    for (ColouredVertex& v : vertices)
        v.rhw = 2.0f;
    ColouredVertex before[3];
    std::memcpy(before, vertices, sizeof(before));
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleList, 1, vertices, sizeof(ColouredVertex)), D3D_OK);
        EXPECT_EQ(std::memcmp(vertices, before, sizeof(before)), 0) << frame;
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        // Alpha is masked off because the expected value has none. The pixel outside the triangle
        // is compared in full, as it must still be the cleared black.
        EXPECT_EQ(pixels[60 * 64 + 2] & 0x00FFFFFFu, c.pixel) << frame;
        EXPECT_EQ(pixels[2 * 64 + 60], 0xFF000000u) << frame;
        EXPECT_EQ(pixels[40 * 64 + 10] & 0x00FFFFFFu, c.pixel) << frame;
    }
}

// Red vertices stay red with format 1, turn cyan with format 2 and blue with format 0. Blue is
// what the colour's bytes in memory, 00 00 FF FF, give when read as red, green, blue, alpha.
// Format 1 runs with both values of PreserveVertexState and must not differ.
INSTANTIATE_TEST_SUITE_P(PreserveVertexStateAndColourFormat, ConversionDrawTest,
                         testing::Values(ConversionCase{1, 1, 0xFF0000u}, ConversionCase{0, 1, 0xFF0000u},
                                         ConversionCase{0, 2, 0x00FFFFu}, ConversionCase{0, 0, 0x0000FFu}));

// DrawIndexedPrimitive from a vertex and an index buffer, through buffer
// objects or from locked memory, with 16- or 32-bit indices.
struct BufferCase {
    DWORD useVBO;
    D3DFORMAT indexFormat;
};

class BufferDrawTest : public SettingsDrawTest, public testing::WithParamInterface<BufferCase> {
protected:
    // The order matters: the device lets go of the buffers first, then the fixture releases them,
    // then the base class cleans up. The buffer object switch is static, so it is turned back on
    // for the tests that follow.
    void TearDown() override
    {
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
        }
        // Null when a test stopped at a failed assertion before it created the buffer, or when it
        // never needed one.
        if (vertices_)
            vertices_->Release();
        if (indices_)
            indices_->Release();
        SettingsDrawTest::TearDown();
        COpenGLBufferObject::SetUseBufferObjects(true);
    }

    // Copies into the whole locked buffer, so the byte count must not exceed the size it was
    // created with. A failed assertion leaves this helper but not the test that called it.
    void Fill(const void* data, size_t bytes, bool vertexBuffer)
    {
        void* target = nullptr;
        if (vertexBuffer) {
            ASSERT_EQ(vertices_->Lock(0, 0, &target, 0), D3D_OK);
            std::memcpy(target, data, bytes);
            ASSERT_EQ(vertices_->Unlock(), D3D_OK);
        } else {
            ASSERT_EQ(indices_->Lock(0, 0, &target, 0), D3D_OK);
            std::memcpy(target, data, bytes);
            ASSERT_EQ(indices_->Unlock(), D3D_OK);
        }
    }

    // Indices 0-2 are not drawn; from index 3 the top half.
    void FillIndices(const uint32_t (&values)[9])
    {
        // Writes the nine values in the width the buffer was created with. The 16-bit path narrows
        // them, so callers must keep them below 65536.
        if (GetParam().indexFormat == D3DFMT_INDEX32) {
            Fill(values, sizeof(values), false);
        } else {
            uint16_t narrow[9];
            for (int i = 0; i < 9; ++i)
                narrow[i] = uint16_t(values[i]);
            Fill(narrow, sizeof(narrow), false);
        }
    }

    // Both pointers are owned by the fixture and released in TearDown, so tests must not release
    // them.
    Tevra::IDirect3DVertexBuffer9* vertices_ = nullptr;
    Tevra::IDirect3DIndexBuffer9* indices_ = nullptr;
};

TEST_P(BufferDrawTest, IndexedDrawsReadTheBuffersInsideTheirBounds)
{
    const BufferCase& c = GetParam();
    // The static switch and the device setting are given the same value, and both before any
    // buffer is created.
    COpenGLBufferObject::SetUseBufferObjects(c.useVBO != 0);
    CreateWith({{"UseVBO", c.useVBO}});
    const uint32_t blue = 0xFF0000FFu;
    // Vertex 0 lies outside the draw; BaseVertexIndex 1 starts at vertex 1.
    const TexturedScreenVertex vertices[5] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                              {0, 0, 0.5f, 1, blue, 0, 0},
                                              {64, 0, 0.5f, 1, blue, 0, 0},
                                              {0, 32, 0.5f, 1, blue, 0, 0},
                                              {64, 32, 0.5f, 1, blue, 0, 0}};
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(vertices), 0, 0x144, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    const UINT indexSize = c.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    ASSERT_EQ(device_->CreateIndexBuffer(9 * indexSize, 0, c.indexFormat, D3DPOOL_MANAGED, &indices_, nullptr),
              D3D_OK);
    Fill(vertices, sizeof(vertices), true);
    // The three leading sevens would name vertex 1 + 7 = 8 of a five-vertex buffer. The draw
    // succeeds only if it starts reading at index 3 and leaves them out of its range check.
    const uint32_t good[9] = {7, 7, 7, 0, 1, 2, 2, 1, 3};
    FillIndices(good);
    ASSERT_EQ(device_->SetStreamSource(0, vertices_, 0, sizeof(TexturedScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices_), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    // Base vertex 1, minimum index 0, 4 vertices, start index 3, 2 triangles. Indices 0 to 3 thus
    // become vertices 1 to 4, the blue ones.
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 1, 0, 4, 3, 2), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[10 * 64 + 10], blue);
    EXPECT_EQ(pixels[20 * 64 + 60], blue);
    EXPECT_EQ(pixels[50 * 64 + 10], 0xFF000000u);

    // Index 4 from base 1 is vertex 5, past the buffer: nothing is drawn.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    const uint32_t beyond[9] = {7, 7, 7, 0, 1, 2, 2, 1, 4};
    FillIndices(beyond);
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 1, 0, 4, 3, 2), D3D_OK);
    // Indices past the end of the index buffer are not read either.
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 1, 0, 4, 4, 2), D3D_OK);
    // The second call started at index 4 and needed six, ending at 10 in a buffer of nine. Both
    // draws returned D3D_OK, so black pixels are the evidence that they were skipped.
    pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[10 * 64 + 10], 0xFF000000u);

    // Client-memory draws still draw beside buffer objects, the indexed one too.
    TexturedScreenVertex lower[4];
    std::memcpy(lower, vertices + 1, sizeof(lower));
    for (TexturedScreenVertex& v : lower)
        v.y += 32;
    // The vertex and index buffers are still set on the device at this point, so the draw must
    // take the pointer it was given and not the bound stream.
    EXPECT_EQ(device_->DrawPrimitiveUP(5, 2, lower, sizeof(TexturedScreenVertex)), D3D_OK);
    // Despite its name this is a triangle list of six indices. They count from the top pointer,
    // which already skips the white vertex 0.
    const uint16_t strip[6] = {0, 1, 2, 2, 1, 3};
    const TexturedScreenVertex* top = vertices + 1;
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(kTriangleList, 0, 4, 2, strip, D3DFMT_INDEX16, top,
                                              sizeof(TexturedScreenVertex)),
              D3D_OK);
    pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // The lower half comes from the plain draw and the upper half from the indexed one, so a
    // failure tells which of the two went wrong.
    EXPECT_EQ(pixels[50 * 64 + 10], blue);
    EXPECT_EQ(pixels[10 * 64 + 10], blue);
}

// Positions with rhw 2 are fixed up for every vertex the indices name, from
// MinVertexIndex on, in the buffer or in its copy.
TEST_P(BufferDrawTest, PreTransformedVerticesFromTheMinimumIndexAreFixedUp)
{
    const BufferCase& c = GetParam();
    COpenGLBufferObject::SetUseBufferObjects(c.useVBO != 0);
    CreateWith({{"UseVBO", c.useVBO}});
    const uint32_t blue = 0xFF0000FFu;
    // The top half with rhw 2, which lands on the screen position once fixed up; vertex 0 is not drawn.
    const TexturedScreenVertex vertices[5] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                              {0, 0, 0.5f, 2, blue, 0, 0},
                                              {64, 0, 0.5f, 2, blue, 0, 0},
                                              {0, 32, 0.5f, 2, blue, 0, 0},
                                              {64, 32, 0.5f, 2, blue, 0, 0}};
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(vertices), 0, 0x144, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    const UINT indexSize = c.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    ASSERT_EQ(device_->CreateIndexBuffer(9 * indexSize, 0, c.indexFormat, D3DPOOL_MANAGED, &indices_, nullptr),
              D3D_OK);
    Fill(vertices, sizeof(vertices), true);
    // The first six indices use vertices 1 to 4. The trailing zeros fill the buffer and are not
    // part of the draw.
    const uint32_t values[9] = {1, 2, 3, 3, 2, 4, 0, 0, 0};
    FillIndices(values);
    ASSERT_EQ(device_->SetStreamSource(0, vertices_, 0, sizeof(TexturedScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices_), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x144), D3D_OK);
    // Minimum index 1 with 4 vertices covers vertices 1 to 4. A fix-up that ran over 0 to 3
    // instead would leave vertex 4 unconverted and pull the lower right corner out of place.
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 0, 1, 4, 0, 2), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // The first two samples sit next to vertices 1 and 4, the ends of the range, and the third
    // lies inside the second triangle.
    EXPECT_EQ(pixels[2 * 64 + 2], blue);
    EXPECT_EQ(pixels[30 * 64 + 61], blue);
    EXPECT_EQ(pixels[20 * 64 + 40], blue);
    EXPECT_EQ(pixels[40 * 64 + 10], 0xFF000000u);
}

// DrawPrimitive from the stream-0 buffer honours the stream offset and stays
// inside the buffer.
TEST_P(BufferDrawTest, DrawPrimitiveReadsTheStreamFromItsOffset)
{
    const BufferCase& c = GetParam();
    COpenGLBufferObject::SetUseBufferObjects(c.useVBO != 0);
    CreateWith({{"UseVBO", c.useVBO}});
    const uint32_t green = 0xFF00FF00u;
    // A white decoy, then the left half through identity matrices.
    const TexturedVertex quad[7] = {
        {1, 1, 0, 0xFFFFFFFFu, 0, 0}, {-1, -1, 0, green, 0, 1}, {-1, 1, 0, green, 0, 0}, {0, 1, 0, green, 1, 0},
        {-1, -1, 0, green, 0, 1},      {0, 1, 0, green, 1, 0},   {0, -1, 0, green, 1, 1},
    };
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0x142, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    Fill(quad, sizeof(quad), true);
    // The offset of one vertex, 24 bytes, makes the stream begin after the white decoy. Were it
    // ignored, the decoy at (1, 1) would stretch the first triangle across column 35, which must
    // stay black.
    ASSERT_EQ(device_->SetStreamSource(0, vertices_, sizeof(TexturedVertex), sizeof(TexturedVertex)), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    // One vertex further would end past the buffer.
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 1, 2), D3D_OK);
    // The second draw needed six vertices from vertex 1 of a stream that has six after its offset,
    // so it fell short by one and was skipped.
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    for (int y : {2, 31, 61}) {
        EXPECT_EQ(pixels[size_t(y) * 64 + 2], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 29], green) << y;
        EXPECT_EQ(pixels[size_t(y) * 64 + 35], 0xFF000000u) << y;
    }
}

// A start vertex and stride whose product passes 64 bits must not wrap
// around to a position inside the buffer.
TEST_P(BufferDrawTest, AStartAndStrideWhoseProductOverflowsDrawNothing)
{
    const BufferCase& c = GetParam();
    COpenGLBufferObject::SetUseBufferObjects(c.useVBO != 0);
    CreateWith({{"UseVBO", c.useVBO}});
    // (2^32 + 65536) whole strides of 2^32 - 65535 bytes are 2^64 + 65536 bytes.
    constexpr UINT kStride = 0xFFFF0001u;
    // The last of the 65538 vertices has number 2^32 - 1 + 65537 = 2^32 + 65536, which already
    // exceeds 32 bits before it is multiplied by the stride.
    constexpr UINT kStart = 0xFFFFFFFFu;
    constexpr UINT kTriangles = 21846; // 65538 vertices
    // Cut to 64 bits, the last vertex would seem to begin at byte 65536 and, at 24 bytes, end
    // exactly at the end of this buffer. A bounds check that wraps would therefore let the draw
    // through.
    const UINT bytes = 65536 + sizeof(TexturedVertex);
    ASSERT_EQ(device_->CreateVertexBuffer(bytes, 0, 0x142, D3DPOOL_MANAGED, &vertices_, nullptr), D3D_OK);
    std::vector<uint8_t> zeros(bytes, 0);
    Fill(zeros.data(), zeros.size(), true);
    const UINT indexSize = c.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    ASSERT_EQ(device_->CreateIndexBuffer(3 * kTriangles * indexSize, 0, c.indexFormat, D3DPOOL_MANAGED, &indices_,
                                         nullptr),
              D3D_OK);
    std::vector<uint8_t> noIndices(3 * kTriangles * indexSize, 0);
    Fill(noIndices.data(), noIndices.size(), false);
    ASSERT_EQ(device_->SetStreamSource(0, vertices_, 0, kStride), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices_), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x142), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitive(kTriangleList, kStart, kTriangles), D3D_OK);
    // Here the huge start arrives as the minimum index and not as a start vertex, with the same
    // vertex count, so the indexed path has to survive the same product.
    EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 0, kStart, 3 * kTriangles, 0, kTriangles), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFF000000u);
}

// Covers both ways of storing the data with both index widths, four runs of each test.
INSTANTIATE_TEST_SUITE_P(UseVBOAndIndexSize, BufferDrawTest,
                         testing::Values(BufferCase{0, D3DFMT_INDEX16}, BufferCase{0, D3DFMT_INDEX32},
                                         BufferCase{1, D3DFMT_INDEX16}, BufferCase{1, D3DFMT_INDEX32}));

TEST(DrawSupport, VertexCountsAndSizes)
{
    // For n primitives: points take n vertices, line lists 2n, line strips n + 1, triangle lists
    // 3n, strips and fans n + 2. Types 0 and 7 are not primitives and give 0, which makes a draw
    // of them empty.
    struct Case {
        DWORD type;
        uint32_t primitives, vertices;
    } const counts[] = {{1, 5, 5}, {2, 5, 10}, {3, 5, 6}, {4, 2, 6}, {5, 2, 4}, {6, 2, 4}, {0, 2, 0}, {7, 2, 0}};
    for (const Case& c : counts)
        EXPECT_EQ(Tevra::TvrVertexCountForPrimitives(c.type, c.primitives), c.vertices) << c.type;
    // The two sizes differ once texture coordinate sets are not pairs. 0x1003D2 has 32 bytes
    // before its sets of 2, 2 and 3 floats, so the layout is 32 + 28 = 60, while the size used for
    // stride 0 takes 8 bytes a set, 32 + 24 = 56. 0x30312 has a one-float set: 24 + 20 = 44
    // against 48. An empty FVF has no layout but still gives 32 for stride 0.
    struct Size {
        DWORD fvf;
        uint32_t layout, strideZero;
    } const sizes[] = {{0x044, 20, 20},  {0x142, 24, 24}, {0x152, 36, 36},    {0x1C4, 32, 32},
                       {0x202, 28, 28},  {0x000, 0, 32},  {0x1003D2, 60, 56}, {0x30312, 44, 48}};
    for (const Size& s : sizes) {
        EXPECT_EQ(Tevra::TvrFVFLayoutSize(s.fvf), s.layout) << std::hex << s.fvf;
        EXPECT_EQ(Tevra::TvrFVFVertexSize(s.fvf), s.strideZero) << std::hex << s.fvf;
    }
}

} // namespace
