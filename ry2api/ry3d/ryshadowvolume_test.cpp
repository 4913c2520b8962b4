#include "ry2api/ry3d/ryshadowvolume.h"

#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ShadowVolumes : testing::Test {
    std::vector<float> buffer = std::vector<float>(3 * 60000, -999.0f);
    float identity[16];
    void SetUp() override
    {
        RyMtxSetIdentity(identity);
        ryShadowBuild.extrusion = 5.0f;
        RyShadowVolumeBegin(buffer.data(), 60000);
    }
    void TearDown() override { RyShadowVolumeBegin(nullptr, 0); }
    const float* V(uint32_t i) const { return buffer.data() + 3 * i; }
};

void ExpectNear3(const float* a, const float* b, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " lane " << i;
}

// A unit square face, in the plane y = 0, with the given normal, and its vertices.
struct SquareMesh {
    RyShadowFace faces[3];
    float vertices[12][4];
    RyShadowMeshVertices block{};
    SquareMesh(const float (*normals)[3], int count)
    {
        const float square[4][4] = {{0, 0, 0, 7}, {1, 0, 0, 7}, {1, 0, 1, 7}, {0, 0, 1, 7}};
        for (int f = 0; f < count; ++f) {
            faces[f] = {{normals[f][0], normals[f][1], normals[f][2]}, 4};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    vertices[f * 4 + j][i] = square[j][i] + (i == 1 ? float(f) : 0.0f);
        }
        block.faceCount = count;
        block.vertices = &vertices[0][0];
        block.vertexCount = uint32_t(count) * 4;
    }
};

} // namespace

TEST_F(ShadowVolumes, DirectionIsRebuiltAndTheCircleIsPerpendicular)
{
    const float dirs[][3] = {{0, -1, 0}, {0.3f, -2, 0.4f}, {1, 0, 0}, {-0.2f, 0.5f, -3}};
    for (const auto& d0 : dirs) {
        float d[3] = {d0[0], d0[1], d0[2]};
        RyShadowSetDirection(d);
        const float len0 = std::sqrt(d0[0] * d0[0] + d0[1] * d0[1] + d0[2] * d0[2]);
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_NEAR(len, len0, 1e-3f * len0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(d[i] / len, d0[i] / len0, 1e-3f); // within the 16-bit angle step
        for (int k = 0; k < 8; ++k) {
            const float* c = ryShadowBuild.circle[k];
            EXPECT_NEAR(c[0] * c[0] + c[1] * c[1] + c[2] * c[2], 1.0f, 1e-4f);
            EXPECT_NEAR((c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / len, 0.0f, 1e-4f);
            const float* n = ryShadowBuild.circle[(k + 2) & 7]; // a quarter turn on
            EXPECT_NEAR(c[0] * n[0] + c[1] * n[1] + c[2] * n[2], 0.0f, 1e-4f);
        }
    }
}

TEST_F(ShadowVolumes, MeshFacesFacingTheLightAreSkipped)
{
    const float d[3] = {0, -1, 0};
    // Facing away from the light (extruded), perpendicular to it (extruded), slightly lit (skipped).
    const float normals[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, -0.001f, 1}};
    SquareMesh mesh(normals, 3);
    float m[16];
    RyMtxSetIdentity(m);
    m[12] = 10; // moved 10 along x
    RyShadowVolumeMesh(m, mesh.faces, &mesh.block, d);
    ASSERT_EQ(ryShadowBuild.batchCount, 2u);
    EXPECT_EQ(ryShadowBuild.batchFirst[0], 0u);
    EXPECT_EQ(ryShadowBuild.batchEdges[0], 4u);
    EXPECT_EQ(ryShadowBuild.batchFirst[1], 24u);
    EXPECT_EQ(ryShadowBuild.vertexIndex, 48u);
    // First edge of the first face: a = (10, 0, 0), b = (11, 0, 0) extruded 5 down.
    const float a[3] = {10, 0, 0}, a2[3] = {10, -5, 0}, b[3] = {11, 0, 0}, b2[3] = {11, -5, 0};
    ExpectNear3(V(0), a, "a");
    ExpectNear3(V(1), a2, "a'");
    ExpectNear3(V(2), b2, "b'");
    ExpectNear3(V(3), a, "a");
    ExpectNear3(V(4), b2, "b'");
    ExpectNear3(V(5), b, "b");
    // The last edge closes the loop back to the first vertex; the second face sits one higher.
    const float last[3] = {10, 0, 1}, back[3] = {10, 0, 0}, second[3] = {10, 1, 0};
    ExpectNear3(V(18), last, "last a");
    ExpectNear3(V(23), back, "last b");
    ExpectNear3(V(24), second, "second face");
    EXPECT_EQ(buffer[3 * 48], -999.0f);
}

TEST_F(ShadowVolumes, FacesRunningPastTheVerticesStop)
{
    const float d[3] = {0, -1, 0};
    const float normals[2][3] = {{0, 1, 0}, {0, 1, 0}};
    SquareMesh mesh(normals, 2);
    mesh.block.vertexCount = 6; // the second face claims vertices 4-7
    RyShadowVolumeMesh(identity, mesh.faces, &mesh.block, d);
    EXPECT_EQ(ryShadowBuild.batchCount, 1u);
    EXPECT_EQ(ryShadowBuild.vertexIndex, 24u);
}

TEST_F(ShadowVolumes, BatchListStopsAt2000ButQuadsGoOn)
{
    const float d[3] = {0, -1, 0};
    RyShadowCapsule cyl = {0, {}, {0, 0, 0}, {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0};
    for (int i = 0; i < 2001; ++i)
        RyShadowVolumeCapsule(&cyl, identity, d);
    EXPECT_EQ(ryShadowBuild.batchCount, 2000u);
    EXPECT_EQ(ryShadowBuild.batchFirst[1999], 1999u * 24);
    EXPECT_EQ(ryShadowBuild.batchEdges[1999], 4u);
    EXPECT_EQ(ryShadowBuild.vertexIndex, 2001u * 24);
    const float corner[3] = {3, 0, -1};
    ExpectNear3(V(2000 * 24), corner, "the 2001st shape's quads");
}

TEST_F(ShadowVolumes, ShapesThatDoNotFitTheBufferAreLeftOut)
{
    float d[3] = {0, -1, 0};
    RyShadowSetDirection(d);
    RyShadowVolumeBegin(buffer.data(), 100); // room for two ellipsoids (48 vertices each)
    RyShadowEllipsoid e = {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        RyShadowVolumeEllipsoid(&e, identity, d);
    EXPECT_EQ(ryShadowBuild.vertexIndex, 96u);
    EXPECT_EQ(ryShadowBuild.batchCount, 2u);
    EXPECT_EQ(buffer[3 * 96], -999.0f);
}

TEST_F(ShadowVolumes, EllipsoidOutlineIsTheCircleThroughItsAxes)
{
    float d[3] = {0, -1, 0};
    RyShadowSetDirection(d);
    // A sphere of radius 2 at (1, 2, 3): the outline points lie on it, perpendicular to the light.
    RyShadowEllipsoid e = {{1, 2, 3}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
    RyShadowVolumeEllipsoid(&e, identity, d);
    ASSERT_EQ(ryShadowBuild.vertexIndex, 48u);
    for (int k = 0; k < 8; ++k) {
        const float* p = V(6 * k);
        const float r[3] = {p[0] - 1, p[1] - 2, p[2] - 3};
        EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 4.0f, 1e-3f);
        EXPECT_NEAR(r[0] * d[0] + r[1] * d[1] + r[2] * d[2], 0.0f, 1e-3f);
        ExpectNear3(V(6 * k + 5), V(6 * ((k + 1) & 7)), "closing edge");
    }
    // It turns about the light as the cylinder's outline does (clockwise as
    // the light sees it), so the walls of both face the same way.
    const float* p0 = V(0);
    const float* p1 = V(6);
    const float a[3] = {p0[0] - 1, p0[1] - 2, p0[2] - 3}, b[3] = {p1[0] - 1, p1[1] - 2, p1[2] - 3};
    const float turn = (a[1] * b[2] - a[2] * b[1]) * d[0] + (a[2] * b[0] - a[0] * b[2]) * d[1] +
                       (a[0] * b[1] - a[1] * b[0]) * d[2];
    EXPECT_LT(turn, 0.0f);
}

TEST_F(ShadowVolumes, CylinderAndCapsuleOutlines)
{
    const float d[3] = {0, -1, 0};
    // Long axis along x (half length 3), radius 1; light from above: the outline spans x and z.
    RyShadowCapsule cyl = {0, {}, {0, 0, 0}, {{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0};
    RyShadowVolumeCapsule(&cyl, identity, d);
    ASSERT_EQ(ryShadowBuild.batchCount, 1u);
    EXPECT_EQ(ryShadowBuild.batchEdges[0], 4u);
    // s = A x d normalised = (0, 0, -1); r = 1. Clockwise as the light sees
    // it: (corner 0 x corner 1) . d < 0.
    const float corners[4][3] = {{3, 0, -1}, {-3, 0, -1}, {-3, 0, 1}, {3, 0, 1}};
    for (int k = 0; k < 4; ++k)
        ExpectNear3(V(6 * k), corners[k], "cylinder corner");

    RyShadowCapsule cap = cyl;
    cap.flags = RY_SHADOW_CAPSULE;
    RyShadowVolumeCapsule(&cap, identity, d);
    ASSERT_EQ(ryShadowBuild.batchCount, 2u);
    EXPECT_EQ(ryShadowBuild.batchEdges[1], 10u);
    EXPECT_EQ(ryShadowBuild.vertexIndex, 24u + 60u);
    // U = A r / |A| = (1, 0, 0): the cap's tip beyond -A and +A.
    const float tipBack[3] = {-4, 0, 0}, tipFront[3] = {4, 0, 0};
    ExpectNear3(V(24 + 6 * 3), tipBack, "capsule back tip");
    ExpectNear3(V(24 + 6 * 8), tipFront, "capsule front tip");

    // An axis along the light: s = 0 and the outline degenerates to A and -A.
    RyShadowCapsule along = {0, {}, {0, 0, 0}, {{0, 2, 0}, {1, 0, 0}, {0, 0, 1}}, 0};
    RyShadowVolumeBegin(buffer.data(), 60000);
    RyShadowVolumeCapsule(&along, identity, d);
    const float up[3] = {0, 2, 0}, down[3] = {0, -2, 0};
    ExpectNear3(V(0), up, "A + S");
    ExpectNear3(V(6), down, "S - A");
    ExpectNear3(V(12), down, "-A - S");
    ExpectNear3(V(18), up, "A - S");
}
