/*
 * Checks the debug drawing without a renderer by installing a table of recording functions and a
 * fixed random generator. The fixture installs both before each test and restores the defaults
 * afterwards, while the recorder counts calls and keeps the colours and positions of the vertices.
 * The drawing state itself is shared by all the tests, so a test that changes a filter has to put
 * it back.
 */
#include "physics/ComplexGeom.h"
#include "physics/GeomDebugDraw.h"
#include "physics/testing/KdTreeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kinetest;

namespace {

// Records the render-core calls of the debug drawing.
struct PrimRecorder {
    // The members are static because the table holds plain function pointers, which carry no
    // object to record into.
    static inline RyMaterial material;
    static inline int creates = 0, updates = 0, begins = 0, ends = 0, reserves = 0;
    // Every how many reservations the batch reports itself full; 0 means never.
    static inline int fullEvery = 0;
    static inline int32_t lastType = 0, lastFormat = 0;
    static inline std::vector<uint32_t> colours;
    static inline std::vector<float> positions;

    static RyMaterial* Create(int32_t)
    {
        ++creates;
        material = RyMaterial{};
        // Starts with the bits of 0x00300000 set, so a test can tell that the drawing cleared
        // them.
        material.stateA = 0xFFFFF0FFu;
        return &material;
    }
    static void Update(RyMaterial*) { ++updates; }
    static void Begin(int32_t type, int32_t format, RyMaterial*, const float*, int32_t, int32_t,
                      int32_t, int32_t)
    {
        ++begins;
        lastType = type;
        lastFormat = format;
    }
    static void End(int32_t) { ++ends; }
    static int32_t Reserve(int32_t, int32_t)
    {
        ++reserves;
        return fullEvery && reserves % fullEvery == 0 ? 1 : 0;
    }
    static void Vertex(int32_t, const float* p, uint32_t colour)
    {
        // Three floats per vertex, so the y values sit at indices 1, 4, 7 and so on.
        positions.insert(positions.end(), {p[0], p[1], p[2]});
        colours.push_back(colour);
    }
    static void Install()
    {
        creates = updates = begins = ends = reserves = fullEvery = 0;
        colours.clear();
        positions.clear();
        // Static because KineDebugSetPrims keeps the pointer; the entries must follow the field
        // order of KineDebugPrims.
        static const KineDebugPrims prims = {Create, Update, Begin, End, Reserve, Vertex};
        KineDebugSetPrims(&prims);
    }
};

// A fixed generator so the colour table repeats on every platform.
unsigned g_state = 0;
void Seed(unsigned s) { g_state = s; }
int Next()
{
    g_state = g_state * 1103515245u + 12345u;
    // Keeps 15 bits, so the result is never negative and the remainders taken from it are valid
    // channel values and cases.
    return (int)((g_state >> 16) & 0x7FFF);
}

struct DebugDrawTest : ::testing::Test {
    void SetUp() override
    {
        // Installing the table also drops the cached material, so each test sees the creation
        // happen anew.
        PrimRecorder::Install();
        KineDebugSetRandom(Seed, Next);
    }
    void TearDown() override
    {
        KineDebugSetPrims(nullptr);
        KineDebugSetRandom(nullptr, nullptr);
    }
};

TEST_F(DebugDrawTest, MaterialIsMadeOnceWithItsBlendField)
{
    BoxGeom box(KineVec(1, 1, 1));
    box.DebugDraw(KineIdentity());
    box.DebugDraw(KineIdentity());
    // Two draws but one creation: the second finds the cached material.
    EXPECT_EQ(PrimRecorder::creates, 1);
    EXPECT_EQ(PrimRecorder::updates, 1);
    EXPECT_EQ(RyMtlAlphaMode(PrimRecorder::material), 1u);
    EXPECT_EQ(PrimRecorder::material.stateA & 0x00300000u, 0u);
    EXPECT_EQ(PrimRecorder::material.stateA & 1u, 1u);
    EXPECT_EQ(PrimRecorder::begins, 0);  // the box draws nothing
    SphereGeom ball(1.0f);
    ball.DebugDraw(KineIdentity());
    EXPECT_TRUE(PrimRecorder::colours.empty());
}

TEST_F(DebugDrawTest, CapsuleIsShadedTriangles)
{
    CapsuleGeom cap(0.5f, 1.0f);
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(0, 5, 0, 1);
    cap.DebugDraw(m);
    EXPECT_EQ(PrimRecorder::begins, 1);
    EXPECT_EQ(PrimRecorder::ends, 1);
    EXPECT_EQ(PrimRecorder::lastFormat, RY_VERTEX_FORMAT_PC);
    EXPECT_EQ(PrimRecorder::lastType, RY_PRIM_TRIANGLELIST);
    ASSERT_FALSE(PrimRecorder::colours.empty());
    EXPECT_EQ(PrimRecorder::colours.size() % 3, 0u);
    for (uint32_t c : PrimRecorder::colours) {
        EXPECT_EQ(c >> 24, 255u);
        EXPECT_EQ((c >> 16) & 0xFF, 0u);  // no red
    }
    // The body stands at y = 5, yet the recorded heights stay within 1.5, half height 1 plus
    // radius 0.5, because the matrix goes to the batch and not into the vertices.
    for (size_t i = 1; i < PrimRecorder::positions.size(); i += 3)
        EXPECT_LE(std::fabs(PrimRecorder::positions[i]), 1.5f + 1e-5f);  // local frame
}

TEST_F(DebugDrawTest, FullBuffersAreFlushedAndRestarted)
{
    PrimRecorder::fullEvery = 10;
    CapsuleGeom cap(0.5f, 1.0f);
    cap.DebugDraw(KineIdentity());
    // The capsule reserves once for each of its 216 triangles, so with every tenth refused there
    // are 21 restarts and 22 begins and ends.
    int restarts = PrimRecorder::reserves / 10;
    EXPECT_EQ(PrimRecorder::begins, 1 + restarts);
    EXPECT_EQ(PrimRecorder::ends, 1 + restarts);
}

TEST_F(DebugDrawTest, ShadeFollowsTheLight)
{
    KineDebugState& s = KineDebugGetState();
    // A null matrix means identity, so the origin lies straight below the light at height 10.
    DebugBegin(1, nullptr);
    s.colour = 0x80FF8040u;
    // A face below the light facing it: full intensity 0.8.
    uint32_t lit = DebugShade(KineVec(0, 1, 0), KineVec(0, 0, 0));
    EXPECT_EQ(lit >> 24, 0x80u);
    EXPECT_EQ((lit >> 16) & 0xFF, (uint32_t)(255 * 0.8f));
    // Turned away from the light, the face keeps only the constant 0.1, so 255 becomes 25.
    uint32_t dark = DebugShade(KineVec(0, -1, 0), KineVec(0, 0, 0));
    EXPECT_EQ((dark >> 16) & 0xFF, (uint32_t)(255 * 0.1f));
    DebugEnd();
}

TEST_F(DebugDrawTest, TerrainColoursRepeatAndFilter)
{
    KdTestMesh mesh = KdTestHeightField(3, 3, 1.0f, [](float, float) { return 0.0f; }, true, 2);
    mesh.surfaces.push_back({0, 5, 4});
    mesh.faceSurfaces[0] = 1;
    // Face 0 now has a surface of its own, whose group bits do not meet the mask of 1 used further
    // down.
    KdTerrain kd(mesh.Desc());
    kd.DebugDraw(KineIdentity());
    std::vector<uint32_t> first = PrimRecorder::colours;
    EXPECT_EQ(first.size(), 9u * 2 * 3);  // quads draw both triangles
    PrimRecorder::colours.clear();
    kd.DebugDraw(KineIdentity());
    EXPECT_EQ(PrimRecorder::colours, first);
    MakeDebugColours();
    const uint32_t* table = KineDebugGetState().colours;
    uint32_t again[256];
    std::copy(table, table + 256, again);
    MakeDebugColours();
    EXPECT_TRUE(std::equal(again, again + 256, KineDebugGetState().colours));
    for (uint32_t c : again)
        EXPECT_EQ(c >> 24, 0xFFu);

    // Faces whose group bits miss the filter mask are left out.
    KineDebugGetState().filterMask = 1;
    PrimRecorder::colours.clear();
    kd.DebugDraw(KineIdentity());
    // Face 0 drops out. The other eight carry no group bits, so the filter leaves them alone.
    EXPECT_EQ(PrimRecorder::colours.size(), 8u * 2 * 3);
    KineDebugGetState().filterSense = 1;
    PrimRecorder::colours.clear();
    kd.DebugDraw(KineIdentity());
    // The reversed sense hides faces that share a bit with the mask; none does, so all nine
    // return.
    EXPECT_EQ(PrimRecorder::colours.size(), 9u * 2 * 3);
    // Later tests see the same state object, so the default filter is restored.
    KineDebugGetState().filterMask = 0xFFFF;
    KineDebugGetState().filterSense = 0;
}

TEST_F(DebugDrawTest, CompoundSplineAndTransformDelegate)
{
    CompoundGeom c(2);
    TransformGeom* t = new TransformGeom(new CapsuleGeom(0.5f, 1.0f));
    c.AddChild(t);
    c.AddChild(new CapsuleGeom(0.5f, 0.0f));
    c.DebugDraw(KineIdentity());
    // One batch for each capsule; the compound and the transform open none themselves.
    EXPECT_EQ(PrimRecorder::begins, 2);

    const float path[] = {0, 0, 0, 4, 0, 0, 4, 0, 4};
    SplineGeom wall({path, 3, 1});
    PrimRecorder::colours.clear();
    wall.DebugDraw(KineIdentity());
    // Three points make two segments, each a wall of two triangles.
    EXPECT_EQ(PrimRecorder::colours.size(), 2u * 2 * 3);
}

}  // namespace
