/*
 * Runs the terrain generators on small height patterns and checks the vertices they emit: counts,
 * positions, normals and weights. A test sets corner heights with Cell, in steps of 0.03048 m and
 * in corner order 0 to 3, starts a Capture, calls a generator and reads the result back by vertex
 * index. Those indices depend on the order in which the generators emit, so reordering their
 * triangles breaks the checks even if the shape stays the same. Resetting a capture separates the
 * output of one call from the next.
 */
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include <cmath>

using terraintest::Capture;
using terraintest::BuilderTerrainTest;

namespace {

// Alpha 7F reads back as weight 254 and alpha 00 as weight 0.
constexpr uint32_t kWall = 0x7F7F7F7F;
constexpr uint32_t kFade = 0x007F7F7F;

// Every generator of passes 1 to 4 over one row.
uint32_t WallVertices(BuilderTerrain* t, int32_t r)
{
    Capture capture;
    for (int32_t c = 0; c < t->gridSize; ++c) {
        for (int32_t flag = 0; flag < 2; ++flag) {
            BuilderTerrain_AddCol0EdgeWall(t, r, c, flag, kWall);
            BuilderTerrain_AddRow0EdgeWall(t, r, c, flag, kWall);
            BuilderTerrain_AddRowStepWall(t, r, c, flag, kWall);
            BuilderTerrain_AddCol0EdgeRockLayer(t, r, c, flag, kWall, kFade);
            BuilderTerrain_AddRow0EdgeRockLayer(t, r, c, flag, kWall, kFade);
            BuilderTerrain_AddRowRockLayer(t, r, c, flag, kWall, kFade);
            BuilderTerrain_AddColumnRockLayer(t, r, c, flag, kWall, kFade);
        }
        // This generator takes no flag, so it stands outside the flag loop; inside it, its
        // vertices would be counted twice.
        BuilderTerrain_AddColumnCrossingWall(t, r, c, kWall);
    }
    return capture.Count();
}

} // namespace

TEST_F(BuilderTerrainTest, TheMeshVertexIsThirtyTwoBytes)
{
    RyPrimInitFormats();
    const PrimVertexFormat& f = g_PrimVertexFormats[kTerrainVertexFormat];
    EXPECT_EQ(f.stride, 32);
    EXPECT_EQ(f.position, 0);
    // The normal has four bytes up to the colour at 16; the fourth holds the weight that Emit
    // writes.
    EXPECT_EQ(f.normal, 12);
    EXPECT_EQ(f.colour, 16);
    EXPECT_EQ(f.tangent, 20);
    EXPECT_EQ(f.texcoord, 24);
}

TEST_F(BuilderTerrainTest, AFlatRowIsOneStripOfTwoVerticesACell)
{
    // Row 0 brings in the edge walls at x = 0, and rows 72 and 73 lie past the 72 cells of the
    // grid. Level ground at height 0 must produce no walls in any of them.
    for (int32_t r : {0, 10, 72, 73}) {
        Capture capture;
        for (int32_t c = 0; c < terrain->gridSize; ++c)
            BuilderTerrain_AddSurfaceStrip(terrain.get(), r, c, kWall);
        EXPECT_EQ(capture.Count(), 2u * 72 + 2) << r;
        EXPECT_EQ(WallVertices(terrain.get(), r), 0u) << r;
    }
}

TEST_F(BuilderTerrainTest, StepsBetweenColumnsInTheStrip)
{
    Cell(5, 5, 10, 10, 10, 10);
    {
        Capture capture;
        BuilderTerrain_AddSurfaceStrip(terrain.get(), 5, 5, kWall);
        ASSERT_EQ(capture.Count(), 10u);
        // Vertices 0 to 3 are the cell top, so the wall of a step down occupies 4 to 9.
        for (uint32_t v = 4; v < 10; ++v) {
            EXPECT_EQ(capture.Normal(v)[2], 254) << v; // the wall faces +z
            EXPECT_EQ(capture.Colour(v), kWall);
            EXPECT_EQ(capture.Weight(v), 254);
        }
    }
    {
        Capture capture;
        BuilderTerrain_AddSurfaceStrip(terrain.get(), 5, 4, kWall); // the low side: a step up
        EXPECT_EQ(capture.Count(), 8u);
        // A step up adds four wall vertices after the four of the top. Number 7 is the last of
        // them, and a z byte of 0 means it faces -z.
        EXPECT_EQ(capture.Normal(7)[2], 0);
    }
    // Higher at one end, lower at the other: joins only, the wall is in pass 2.
    Cell(5, 5, 0, 0, 3, -3);
    Capture capture;
    BuilderTerrain_AddSurfaceStrip(terrain.get(), 5, 5, kWall);
    // Corner 2 is at 3 and corner 3 at -3 against a neighbour at 0, which is no straight step:
    // four vertices for the top and two for the join.
    EXPECT_EQ(capture.Count(), 6u);
    capture.Reset();
    BuilderTerrain_AddColumnCrossingWall(terrain.get(), 5, 5, kWall);
    // Two triangles, each with the crossing point as its last vertex, hence the look at vertex 2
    // below.
    ASSERT_EQ(capture.Count(), 6u);
    // The crossing point lies where both edges are at height 0: halfway.
    EXPECT_NEAR(capture.Position(2)[0], 5.5f * 0.3048f, 1e-5f);
    EXPECT_NEAR(capture.Position(2)[1], 0.0f, 1e-6f);
}

TEST(BuilderTerrainColours, HalfIntensityHalvesAllButAlpha)
{
    const uint8_t wall[4] = {127, 127, 127, 127}, fade[4] = {127, 127, 127, 0};
    // 127 >> 1 is 63, or 3F, in the three colour channels, while alpha keeps 7F.
    EXPECT_EQ(BuilderTerrain_ConvertColour(wall, 1), 0x7F3F3F3Fu);
    EXPECT_EQ(BuilderTerrain_ConvertColour(fade, 1), 0x003F3F3Fu);
    EXPECT_EQ(BuilderTerrain_ConvertColour(wall, 0), 0x7F7F7F7Fu);
    EXPECT_EQ(BuilderTerrain_ConvertColour(fade, 0), 0x007F7F7Fu);
}

TEST_F(BuilderTerrainTest, ColumnZeroEdgeWalls)
{
    // pass1 and pass2 are the vertex counts expected for flag 0 and flag 1. A corner at exactly 0
    // counts as not below ground, so 0 and -3 give a single triangle, and 0 and 4 give nothing.
    struct Case {
        int8_t a, b;
        uint32_t pass1, pass2;
    } cases[] = {{-5, -3, 6, 0}, {-5, 2, 0, 3}, {0, -3, 0, 3}, {0, 4, 0, 0}};
    for (const Case& k : cases) {
        Cell(7, 0, k.a, k.b, 0, 0);
        for (int32_t flag = 0; flag < 2; ++flag) {
            Capture capture;
            BuilderTerrain_AddCol0EdgeWall(terrain.get(), 7, 0, flag, kWall);
            EXPECT_EQ(capture.Count(), flag ? k.pass2 : k.pass1) << int(k.a) << " " << int(k.b);
            for (uint32_t v = 0; v < capture.Count(); ++v) {
                EXPECT_EQ(capture.Position(v)[2], 0.0f);
                EXPECT_LE(capture.Position(v)[1], 0.0f);
            }
        }
    }
    // 0 and -3: the ground point is corner A.
    Cell(7, 0, 0, -3, 0, 0);
    Capture capture;
    BuilderTerrain_AddCol0EdgeWall(terrain.get(), 7, 0, 1, kWall);
    // The interpolation factor is 0 / 3 = 0, so P keeps the x of row 7.
    EXPECT_FLOAT_EQ(capture.Position(2)[0], 7 * 0.3048f);
}

TEST_F(BuilderTerrainTest, StepsBetweenRowsAndTheirRockLayer)
{
    // Four steps are 0.12192 m and fade over half of that, 0.06096. Nine steps, 0.27432 m, are
    // past the 0.24384 limit, so 9 and 12 share the fixed band.
    struct Case {
        int8_t steps;
        float band;
    } cases[] = {{4, 0.06096f}, {6, 0.09144f}, {9, 0.12192f}, {12, 0.12192f}};
    const float wallX = 6 * 0.3048f;
    for (const Case& k : cases) {
        // Corners 1 and 3 are the far side in x, so the raised edge meets the level row 6 at
        // wallX.
        Cell(5, 5, 0, k.steps, 0, k.steps);
        Capture capture;
        BuilderTerrain_AddRowStepWall(terrain.get(), 5, 5, 0, kWall);
        ASSERT_EQ(capture.Count(), 6u);
        EXPECT_EQ(capture.Normal(0)[0], 254); // this cell is higher: faces +x
        BuilderTerrain_AddRowStepWall(terrain.get(), 5, 5, 1, kWall);
        // The count stays at 6 because flag 1 ignores a straight step.
        EXPECT_EQ(capture.Count(), 6u);
        capture.Reset();
        BuilderTerrain_AddRowRockLayer(terrain.get(), 5, 5, 0, kWall, kFade);
        ASSERT_EQ(capture.Count(), 12u);
        float lowestFull = 1e9f;
        for (uint32_t v = 0; v < 12; ++v) {
            EXPECT_NEAR(capture.Position(v)[0], wallX + 0.005f, 1e-6f) << v;
            // The foot of the step is at height 0, so the lowest vertex at full weight is the band
            // point and its height equals the band.
            if (capture.Weight(v) == 254)
                lowestFull = std::min(lowestFull, capture.Position(v)[1]);
            else
                EXPECT_EQ(capture.Position(v)[1], 0.0f) << v; // weight 0 only at the foot
        }
        EXPECT_NEAR(lowestFull, k.band, 1e-5f) << int(k.steps);
    }
    // The mirrored step gives the same count, weight 0 at the lower side.
    Cell(5, 5, 0, 0, 0, 0);
    // Corners 0 and 2 of row 6 lie on the line shared with row 5, so now the neighbour is higher.
    // The facing turns to -x, and the layer's offset changes sign with it.
    Cell(6, 5, 6, 0, 6, 0);
    Capture capture;
    BuilderTerrain_AddRowRockLayer(terrain.get(), 5, 5, 0, kWall, kFade);
    ASSERT_EQ(capture.Count(), 12u);
    for (uint32_t v = 0; v < 12; ++v) {
        EXPECT_NEAR(capture.Position(v)[0], wallX - 0.005f, 1e-6f);
        if (capture.Weight(v) == 0) {
            EXPECT_EQ(capture.Position(v)[1], 0.0f);
        }
    }
}

TEST_F(BuilderTerrainTest, EdgeRockLayersStandInFrontOfTheirWalls)
{
    Cell(0, 0, -2, -10, -4, 0);
    Capture capture;
    BuilderTerrain_AddCol0EdgeRockLayer(terrain.get(), 0, 0, 0, kWall, kFade);
    ASSERT_EQ(capture.Count(), 12u);
    for (uint32_t v = 0; v < 12; ++v)
        EXPECT_FLOAT_EQ(capture.Position(v)[2], 0.005f);
    // Band points 1 and 6 steps above the corners' -2 and -10.
    EXPECT_NEAR(capture.Position(2)[1], -0.03048f, 1e-5f);
    // Ten steps down is deep enough for the fixed band of 0.12192, which is four steps, so this
    // point lies at -6 steps.
    EXPECT_NEAR(capture.Position(4)[1], -10 * 0.03048f + 0.12192f, 1e-5f);
    EXPECT_EQ(capture.Weight(2), 254);
    EXPECT_EQ(capture.Weight(8), 0);
    capture.Reset();
    // This side uses corners 0 and 2, at -2 and -4: both are below 0, so flag 0 again gives the
    // two bands.
    BuilderTerrain_AddRow0EdgeRockLayer(terrain.get(), 0, 0, 0, kWall, kFade);
    ASSERT_EQ(capture.Count(), 12u);
    for (uint32_t v = 0; v < 12; ++v)
        EXPECT_FLOAT_EQ(capture.Position(v)[0], 0.005f);
    capture.Reset();
    // Corner 0 at -2 and corner 1 at 3 have the ground line between them, so flag 1 applies and P
    // is the second vertex of the first triangle.
    Cell(0, 0, -2, 3, 3, 0);
    BuilderTerrain_AddCol0EdgeRockLayer(terrain.get(), 0, 0, 1, kWall, kFade);
    EXPECT_EQ(capture.Count(), 6u);
    EXPECT_EQ(capture.Weight(1), 0); // the ground point P lies on the wall, faded
    EXPECT_FLOAT_EQ(capture.Position(1)[2], 0.0f);
}

TEST_F(BuilderTerrainTest, NormalsSmoothOnlyAcrossCornersAtTheSameHeight)
{
    // On level ground the smoothed normals must come out exactly upright, which is {127, 254, 127}
    // in bytes.
    BuilderTerrain_SmoothNormals(terrain.get(), 0, 0, 74, 74);
    for (int32_t r = 0; r < 74; r += 7)
        for (int32_t c = 0; c < 74; c += 5)
            for (int32_t k = 0; k < 4; ++k) {
                const uint8_t* n = terrain->vertices[r][c][k].normal;
                ASSERT_EQ(n[0], 127);
                ASSERT_EQ(n[1], 254);
                ASSERT_EQ(n[2], 127);
            }
    // A ramp: rows 20.. rise along x; its low edge meets the flat cell before it.
    Cell(20, 10, 0, 3, 0, 3);
    // These three cells lie on the border of the smoothed area, at column 0, column 73 and row 73.
    // Their normals are expected to stay upright although the cells slope.
    Cell(40, 0, 0, 5, 0, 5);
    Cell(41, 73, 0, 5, 0, 5);
    Cell(73, 30, 0, 5, 0, 5);
    BuilderTerrain_SmoothNormals(terrain.get(), 0, 0, 74, 74);
    const uint8_t* ramp = terrain->vertices[20][10][0].normal;
    const uint8_t* flat = terrain->vertices[19][10][1].normal;
    EXPECT_LT(ramp[0], 127); // bent toward -x on both sides
    // Corner 0 of row 20 and corner 1 of row 19 are the same point at the same height, so both
    // sides must end up with one shared normal.
    EXPECT_EQ(ramp[0], flat[0]);
    EXPECT_EQ(ramp[1], flat[1]);
    const uint8_t* high = terrain->vertices[20][10][1].normal; // only the ramp's own normal there
    // The raised corner meets no other cell at its height, so its normal leans further than the
    // one averaged with level ground.
    EXPECT_LT(high[0], ramp[0]);
    for (const uint8_t* n : {terrain->vertices[40][0][1].normal, terrain->vertices[41][73][1].normal,
                             terrain->vertices[73][30][1].normal}) {
        EXPECT_EQ(n[0], 127);
        EXPECT_EQ(n[1], 254);
        EXPECT_EQ(n[2], 127);
    }
}
