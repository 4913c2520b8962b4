/*
 * Checks, on a test device, the screen programs and helper meshes that RyPostFilterGeometryCreate
 * builds. The fixture's Create sets the global shader level and then builds, so a test can compare
 * what different levels produce in ryScreenPrograms and ryPostFilterMeshes. Mesh contents are read
 * back through buffer locks and checked as plain vectors. TearDown undoes the global state in a
 * fixed order: programs, pools and declarations go first, while the device still exists, and the
 * base fixture comes last.
 */
#include "ry2api/rymesh/ryscreenprograms.h"

#include "ry2api/ry3d/PC/RyPostTestSupport_test.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "ry2api/rymesh/ryscreenprograms_programs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Vec = std::array<float, 3>;

// Takes the first twelve bytes of every vertex in stream 0, so the position must lie at offset 0.
// The count is the buffer's own, which can exceed the mesh's. A failed lock gives an empty vector.
std::vector<Vec> Positions(RyRenderMesh* mesh)
{
    std::vector<Vec> out;
    RyVertexBuffer* vb = mesh->buffers[0].buffer;
    if (const uint8_t* at = RyVertexBufferLock(vb)) {
        for (uint32_t i = 0; i < vb->vertexCount; ++i) {
            Vec v;
            std::memcpy(v.data(), at + size_t(i) * vb->stride, sizeof v);
            out.push_back(v);
        }
        RyVertexBufferUnlock(vb);
    }
    return out;
}

// The vector is sized before the lock, so a failed lock gives zeros at the full length rather than
// an empty list. Indices are read as 16-bit values.
std::vector<uint16_t> Indices(RyRenderMesh* mesh)
{
    std::vector<uint16_t> out(mesh->indexCount);
    if (const uint8_t* at = RyIndexBufferLock(mesh->indexBuffer)) {
        std::memcpy(out.data(), at, out.size() * sizeof(uint16_t));
        RyIndexBufferUnlock(mesh->indexBuffer);
    }
    return out;
}

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class PostFilterGeometry : public ry::test::TexDeviceTest {
protected:
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        // Create overwrites the global level, so the old one is kept here for TearDown to put
        // back.
        level_ = ryShaderLevel;
        RyShaderProgramsReset();
        RyMeshInit();
    }
    void TearDown() override
    {
        {
            // The inner scope closes this context section before the base TearDown runs.
            RyGLContextSection section;
            ry::test::ReleasePrograms();
            // The device goes with the test: so do the pools' buffers and the declarations.
            RyFramePoolsReleaseDevice();
            for (RyMeshVertexFormat& format : ryVertexFormatCache) {
                if (format.positionDecl)
                    format.positionDecl->Release();
                // Both fields may hold the same declaration, which must then be released only
                // once.
                if (format.fullDecl && format.fullDecl != format.positionDecl)
                    format.fullDecl->Release();
            }
            RyVertexFormatCacheReset();
            RyMeshDrawStateReset();
        }
        ryShaderLevel = level_;
        ryScreenPrograms = RyScreenPrograms{};
        TexDeviceTest::TearDown();
    }
    // The level has to be set before the build, since it decides which programs come out non-zero.
    void Create(int32_t level)
    {
        ryShaderLevel = level;
        RyGLContextSection section;
        RyPostFilterGeometryCreate();
    }
    int32_t level_ = 0;
};

TEST_F(PostFilterGeometry, TheProgramsOfEachShaderLevel)
{
    Create(1);
    // A reference to the global, so the checks after the second Create see the new handles.
    const RyScreenPrograms& p = ryScreenPrograms;
    EXPECT_NE(p.copy, 0);
    EXPECT_NE(p.flatColour, 0);
    EXPECT_EQ(p.boxAverage13, 0);
    EXPECT_EQ(p.symmetric7, 0);
    EXPECT_EQ(p.guardClear, 0);
    for (int32_t t : p.tinted)
        EXPECT_NE(t, 0);
    EXPECT_NE(p.alphaWeighted5, 0);
    EXPECT_NE(p.guardClear2, 0);
    // At level 1 both entries hold one handle, and its program reuses the flat colour pixel
    // shader. At level 6 the pixel shaders differ, as checked further down.
    EXPECT_EQ(p.volumeFlatColour[0], p.volumeFlatColour[1]);
    ASSERT_NE(p.volumeFlatColour[0], 0);
    const RyShaderProgram* model11 = RyShaderProgramGet(p.volumeFlatColour[0]);
    const RyShaderProgram* flat = RyShaderProgramGet(p.flatColour);
    EXPECT_EQ(model11->pixelShader, flat->pixelShader); // the flat colour pixel program
    EXPECT_EQ(p.depthLinear, 0);
    EXPECT_EQ(p.packedDepthLinear, 0);
    for (int32_t c : p.cleared)
        EXPECT_EQ(c, 0);

    {
        RyGLContextSection section;
        ry::test::ReleasePrograms();
    }
    Create(6);
    EXPECT_NE(p.boxAverage13, 0);
    EXPECT_NE(p.symmetric7, 0);
    EXPECT_NE(p.guardClear, 0);
    EXPECT_NE(p.depthLinear, 0);
    EXPECT_NE(p.packedDepthLinear, 0);
    ASSERT_NE(p.volumeFlatColour[0], 0);
    EXPECT_NE(RyShaderProgramGet(p.volumeFlatColour[0])->pixelShader, RyShaderProgramGet(p.flatColour)->pixelShader);
    // Rows that share a program share its device shaders.
    EXPECT_EQ(RyShaderProgramGet(p.tinted[4])->vertexShader, RyShaderProgramGet(p.alphaWeighted5)->vertexShader);
}

TEST_F(PostFilterGeometry, TheShapesAndPassMeshes)
{
    Create(3);
    const RyPostFilterMeshes& m = ryPostFilterMeshes;
    EXPECT_EQ(m.screenGrid, ryScreenGrid);
    ASSERT_NE(m.cube, nullptr);
    EXPECT_EQ(m.cube->vertexCount, 8u);
    EXPECT_EQ(m.cube->indexCount, 36u);
    EXPECT_EQ(Positions(m.cube)[6], (Vec{0.5f, 0.5f, 0.5f}));

    // The cone's cap lies in z = 1 and fans out from its centre.
    ASSERT_NE(m.cone, nullptr);
    const std::vector<Vec> cone = Positions(m.cone);
    const std::vector<uint16_t> coneIndices = Indices(m.cone);
    // 36 rim points plus two centres make 38 vertices. Two triangles for each of the 36 segments
    // make 36 * 6 = 216 indices.
    ASSERT_EQ(cone.size(), 38u);
    ASSERT_EQ(coneIndices.size(), 216u);
    EXPECT_EQ(cone[36], (Vec{0, 0, 0}));
    EXPECT_EQ(cone[37], (Vec{0, 0, 1}));
    for (size_t t = 0; t < 36; ++t) {
        // In each group of six indices the last three are the cap triangle, so t = 1 reads indices
        // 9 to 11.
        const uint16_t* cap = &coneIndices[6 * t + 3];
        EXPECT_EQ(cap[0], 37);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(cone[cap[k]][2], 1.0f);
    }

    // The sphere: one strip whose joins are degenerate and whose other
    // triangles all face outwards the same way.
    ASSERT_NE(m.sphere, nullptr);
    const std::vector<Vec> sphere = Positions(m.sphere);
    const std::vector<uint16_t> strip = Indices(m.sphere);
    ASSERT_EQ(sphere.size(), 2112u);
    // A strip over 2112 vertices has 2110 triangles, written out here as a list: 2110 * 3 = 6330.
    ASSERT_EQ(strip.size(), 6330u);
    // Returns the length of the cross product, which is twice the area, and the normal's dot
    // product with the triangle's centre. Its sign tells whether the face looks away from the
    // origin or towards it.
    auto area = [&](size_t t) {
        const Vec& a = sphere[strip[3 * t]];
        const Vec& b = sphere[strip[3 * t + 1]];
        const Vec& c = sphere[strip[3 * t + 2]];
        const Vec n = Cross(Sub(b, a), Sub(c, a));
        const Vec centre{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
        return std::pair<float, float>{std::sqrt(Dot(n, n)), Dot(n, centre)};
    };
    EXPECT_LT(area(65).first, 1e-6f); // band 0 joined to band 1
    int outward = 0, inward = 0;
    for (size_t t = 0; t < 2110; ++t) {
        const auto [size, facing] = area(t);
        // Degenerate joins have no usable normal, so they are left out of the count.
        if (size < 1e-6f)
            continue;
        (facing > 0 ? outward : inward)++;
    }
    // Without this lower bound a sphere of nothing but degenerate triangles would pass the next
    // check with both counts at zero.
    EXPECT_GT(outward + inward, 1900);
    // Either winding is accepted, as long as all counted triangles agree.
    EXPECT_TRUE(outward == 0 || inward == 0) << outward << " " << inward;

    // The boxes share one index list; the view polygon pairs take 9 vertices a draw.
    for (RyRenderMesh* box : m.boxes) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->indexBuffer, m.boxes[0]->indexBuffer);
        EXPECT_EQ(box->indexCount, 36u);
    }
    // One reference per box, so the shared list is freed only with the last of them.
    EXPECT_EQ(m.boxes[0]->indexBuffer->refCount, RY_POST_BOX_MESHES);
    for (auto& pair : ryViewPolygonMeshes) {
        ASSERT_NE(pair[0], nullptr);
        EXPECT_EQ(pair[0]->vertexCount, 9u);
        // 117 = 13 * 9, room for thirteen draws of nine vertices in one buffer.
        EXPECT_EQ(pair[0]->buffers[0].buffer->vertexCount, 117u);
        EXPECT_EQ(pair[0]->buffers[0].buffer->stride, 20u);
        ASSERT_NE(pair[1], nullptr);
        EXPECT_EQ(pair[1]->vertexCount, 9u);
        EXPECT_EQ(pair[1]->indexBuffer, nullptr);
    }

    // A device made again keeps the geometry and makes the programs anew.
    RyRenderMesh* cube = m.cube;
    {
        RyGLContextSection section;
        ry::test::ReleasePrograms();
    }
    Create(3);
    // m refers to the global struct, so only the pointer copied before the second Create can show
    // that the cube was not rebuilt.
    EXPECT_EQ(m.cube, cube);
    EXPECT_NE(ryScreenPrograms.copy, 0);
}

} // namespace
