// Fixed-function draws whose vertices are described by a vertex declaration
// alone (no FVF set, buffers made with FVF 0), as the engine's meshes draw.

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLBufferObject.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kTriangleList = 4;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

// One way of supplying the same picture: vertex data in buffer objects or in plain memory,
// positions of three or four floats, with or without indices.
struct DeclarationCase {
    const char* name;
    DWORD useVBO;
    BYTE positionType; // D3DDECLTYPE_FLOAT3 or FLOAT4
    bool indexed;
};

// Keeps the created objects until the end of the test and undoes the switch for buffer objects,
// which is shared by the whole process.
class DeclarationDrawTest : public d3dtest::SettingsDrawTest, public testing::WithParamInterface<DeclarationCase> {
protected:
    void TearDown() override
    {
        // The device lets go of the buffers first, then the test's references are released while
        // the device still exists, and the base class ends last. device_ may be null if its
        // creation failed.
        if (device_) {
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
        }
        for (Pellum::IUnknown* object : objects_)
            object->Release();
        objects_.clear();
        SettingsDrawTest::TearDown();
        // Cases with useVBO 0 turn this off, so it is set back for the tests that follow.
        COpenGLBufferObject::SetUseBufferObjects(true);
    }
    // Each object is added right after its creation, so a later failed ASSERT, which leaves the
    // test at once, still gets it released.
    std::vector<Pellum::IUnknown*> objects_;
};

// The left half of the target in green from four untransformed corners
// (identity transforms: clip space), the colour after the position.
TEST_P(DeclarationDrawTest, DrawsTheLeftHalfInTheDeclaredColour)
{
    const DeclarationCase& c = GetParam();
    // The switch is set before the device and its buffers are made, to agree with the UseVBO
    // setting given to the device.
    COpenGLBufferObject::SetUseBufferObjects(c.useVBO != 0);
    CreateWith({{"UseVBO", c.useVBO}});
    const bool wide = c.positionType == D3DDECLTYPE_FLOAT4;
    // The colour follows the position directly: offset 12 and stride 16 for three floats, offset
    // 16 and stride 20 for four.
    const WORD colourOffset = wide ? 16 : 12;
    const UINT stride = colourOffset + 4u;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, c.positionType, 0, D3DDECLUSAGE_POSITION, 0},
        {0, colourOffset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    objects_.push_back(declaration);

    const float corners[4][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    // Two triangles share the diagonal from corner 1 to corner 2. Both run clockwise with y
    // upwards, so culling treats them alike.
    const uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    // Without indices the shared corners are written out twice: vertex 3 takes order[3] = 2, the
    // corner at 0,-1.
    const int vertexCount = c.indexed ? 4 : 6;
    std::vector<uint8_t> bytes(size_t(vertexCount) * stride);
    for (int v = 0; v < vertexCount; ++v) {
        const float* corner = corners[c.indexed ? v : order[v]];
        const float position[4] = {corner[0], corner[1], 0.5f, 1.0f};
        uint8_t* at = bytes.data() + size_t(v) * stride;
        // With three floats the copy stops before w, and the pipeline takes w as 1, the value that
        // the four float form stores. Both forms should therefore draw the same picture.
        std::memcpy(at, position, wide ? 16 : 12);
        std::memcpy(at + colourOffset, &kGreen, 4);
    }
    Tevra::IDirect3DVertexBuffer9* vertices = nullptr;
    // Usage and FVF are both 0, so the buffer itself says nothing about its layout and the draw
    // has to rely on the declaration.
    ASSERT_EQ(device_->CreateVertexBuffer(UINT(bytes.size()), 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    objects_.push_back(vertices);
    void* target = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &target, 0), D3D_OK);
    std::memcpy(target, bytes.data(), bytes.size());
    ASSERT_EQ(vertices->Unlock(), D3D_OK);

    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vertices, 0, stride), D3D_OK);
    if (c.indexed) {
        Tevra::IDirect3DIndexBuffer9* indices = nullptr;
        ASSERT_EQ(device_->CreateIndexBuffer(sizeof(quadIndices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                             nullptr),
                  D3D_OK);
        objects_.push_back(indices);
        ASSERT_EQ(indices->Lock(0, 0, &target, 0), D3D_OK);
        std::memcpy(target, quadIndices, sizeof(quadIndices));
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
        // Base vertex and lowest index are 0, 4 vertices are in use, and 2 triangles are read from
        // index 0.
        EXPECT_EQ(device_->DrawIndexedPrimitive(kTriangleList, 0, 0, 4, 0, 2), D3D_OK);
    } else {
        EXPECT_EQ(device_->DrawPrimitive(kTriangleList, 0, 2), D3D_OK);
    }

    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    struct Probe {
        int x, y;
        // Clip x from -1 to 0 covers columns 0 to 31 of the 64. The probes at 28 and 36 stand on
        // either side of that edge, and the black ones show the background left alone.
        uint32_t colour;
    } const probes[] = {{4, 4, kGreen}, {28, 60, kGreen}, {16, 32, kGreen}, {36, 4, kBlack}, {60, 60, kBlack}};
    for (const Probe& p : probes)
        EXPECT_EQ(pixels[size_t(p.y) * 64 + size_t(p.x)], p.colour) << p.x << "," << p.y;
}

// A vertex code set after a declaration describes the next draw's vertices.
TEST_F(DeclarationDrawTest, AVertexCodeSetAfterADeclarationTakesItsPlace)
{
    CreateWith({{"UseVBO", 1}});
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    objects_.push_back(declaration);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x044), D3D_OK); // XYZRHW | DIFFUSE
    // Positions are in pixels and the colour sits at offset 16. Read through the earlier
    // declaration, the colour would come from offset 12, where rhw is, and 32 and 64 would be clip
    // coordinates, so the picture could not match.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    } const quad[6] = {{0, 0, 0.5f, 1, kGreen},  {32, 0, 0.5f, 1, kGreen},  {0, 64, 0.5f, 1, kGreen},
                       {32, 0, 0.5f, 1, kGreen}, {32, 64, 0.5f, 1, kGreen}, {0, 64, 0.5f, 1, kGreen}};
    EXPECT_EQ(device_->DrawPrimitiveUP(kTriangleList, 2, quad, sizeof(Vertex)), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Row 32, columns 8 and 48: one inside the rectangle of 32 x 64 pixels and one to its right.
    EXPECT_EQ(pixels[32 * 64 + 8], kGreen);
    EXPECT_EQ(pixels[32 * 64 + 48], kBlack);
}

// In the names, Objects stands for useVBO 1 and Memory for 0. The last argument turns them into
// test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    BuffersAndPositions, DeclarationDrawTest,
    testing::Values(DeclarationCase{"IndexedFloat3Objects", 1, D3DDECLTYPE_FLOAT3, true},
                    DeclarationCase{"IndexedFloat3Memory", 0, D3DDECLTYPE_FLOAT3, true},
                    DeclarationCase{"IndexedFloat4Objects", 1, D3DDECLTYPE_FLOAT4, true},
                    DeclarationCase{"IndexedFloat4Memory", 0, D3DDECLTYPE_FLOAT4, true},
                    DeclarationCase{"PlainFloat3Objects", 1, D3DDECLTYPE_FLOAT3, false},
                    DeclarationCase{"PlainFloat4Objects", 1, D3DDECLTYPE_FLOAT4, false},
                    DeclarationCase{"PlainFloat4Memory", 0, D3DDECLTYPE_FLOAT4, false}),
    [](const testing::TestParamInfo<DeclarationCase>& info) { return std::string(info.param.name); });

} // namespace
