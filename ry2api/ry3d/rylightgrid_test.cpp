#include "ry2api/ry3d/rylightgrid.h"

#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Colour of a cell from its index: four distinct bytes.
uint32_t Packed(uint32_t i, uint32_t k)
{
    const uint32_t r = (i * 7 + k) & 0xFF, g = (i * 13 + 2 * k) & 0xFF, b = (i * 29 + 3 * k) & 0xFF, a = (255 - i) & 0xFF;
    return r | g << 8 | b << 16 | a << 24;
}

float Component(uint32_t c, int lane) { return float((c >> (8 * lane)) & 0xFF) / 255.0f; }

// A grid whose cells are 2 world units, starting at (10, 0, 20).
struct Grid {
    std::vector<RyLightGridCell> cells;
    RyLightGrid grid{};
    Grid(float ex, float ey, float ez, int32_t step, uint32_t count)
    {
        cells.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < 4; ++k)
                cells[i].colour[k] = Packed(i, k);
        RyMtxSetIdentity(grid.worldToGrid);
        grid.worldToGrid[0] = grid.worldToGrid[5] = grid.worldToGrid[10] = 0.5f;
        grid.worldToGrid[12] = -5.0f;
        grid.worldToGrid[14] = -10.0f;
        grid.extent[0] = ex;
        grid.extent[1] = ey;
        grid.extent[2] = ez;
        grid.step = step;
        grid.cells = cells.data();
        grid.cellCount = count;
    }
};

// World point of grid coordinates.
void World(float* p, float gx, float gy, float gz)
{
    p[0] = gx * 2 + 10;
    p[1] = gy * 2;
    p[2] = gz * 2 + 20;
    p[3] = 1;
}

using Sampler = int32_t (*)(const RyLightGrid*, const float*, float*, float*, float*, float*);

} // namespace

TEST(RyLightGridSample, CellCentresEdgesAndRejection)
{
    // Flat grids of 4 x 3 cells: XZ indexes by the third extent, XZ2 by the second.
    Grid xz(4, 99, 3, 3, 12);
    Grid xz2(4, 3, 99, 3, 12);
    for (auto [grid, sample] : {std::pair<Grid*, Sampler>{&xz, RyLightGridSampleXZ}, {&xz2, RyLightGridSampleXZ2}}) {
        alignas(16) float p[4], a[4], b[4], c[4], d[4];
        // The centre of a cell returns its colours exactly (not in the last row: the 1.01 margin).
        World(p, 1.5f, 0, 1.5f);
        ASSERT_EQ(sample(&grid->grid, p, a, b, c, d), 1);
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_FLOAT_EQ(a[lane], Component(Packed(1 * 3 + 1, 0), lane));
            EXPECT_FLOAT_EQ(d[lane], Component(Packed(1 * 3 + 1, 3), lane));
        }
        // Far outside in y still counts for a flat grid.
        World(p, 0.5f, -1000, 0.5f);
        ASSERT_EQ(sample(&grid->grid, p, a, b, c, d), 1);
        EXPECT_FLOAT_EQ(b[2], Component(Packed(0, 1), 2));
        // On the far x face: cells x = 2 and 3 blend with t close to 1 (the 1.01 margin).
        World(p, 4.0f, 0, 0.5f);
        ASSERT_EQ(sample(&grid->grid, p, a, b, c, d), 1);
        const float t = 0.99f;
        EXPECT_NEAR(c[0], (1 - t) * Component(Packed(6, 2), 0) + t * Component(Packed(9, 2), 0), 1e-5f);
        // Outside in x or z: 0 and the outputs untouched.
        for (auto [gx, gz] : {std::pair{-0.01f, 1.0f}, {4.01f, 1.0f}, {1.0f, -0.5f}, {1.0f, 3.2f}}) {
            World(p, gx, 0, gz);
            a[0] = 42;
            EXPECT_EQ(sample(&grid->grid, p, a, b, c, d), 0) << gx << "," << gz;
            EXPECT_EQ(a[0], 42);
        }
    }
}

TEST(RyLightGridSample, PackedBytesReadAsFractionsOf255)
{
    Grid g(2, 1, 2, 2, 4);
    for (auto& cell : g.cells)
        cell.colour[0] = 255u | 0u << 8 | 128u << 16 | 64u << 24;
    alignas(16) float p[4], a[4], b[4], c[4], d[4];
    World(p, 1.0f, 0, 1.0f);
    ASSERT_EQ(RyLightGridSampleXZ(&g.grid, p, a, b, c, d), 1);
    EXPECT_NEAR(a[0], 1.0f, 1e-6f);
    EXPECT_NEAR(a[1], 0.0f, 1e-6f);
    EXPECT_NEAR(a[2], 0.50196f, 1e-5f);
    EXPECT_NEAR(a[3], 0.25098f, 1e-5f);
}

TEST(RyLightGridSample, VolumeBlendAgainstAReference)
{
    // 3 x 4 x 5 cells.
    Grid g(3, 4, 5, 0, 60);
    g.grid.cellsY = 4;
    g.grid.cellsZ = 5;
    alignas(16) float p[4], a[4], b[4], c[4], d[4];
    const float gp[3] = {1.2f, 2.7f, 0.9f};
    World(p, gp[0], gp[1], gp[2]);
    ASSERT_EQ(RyLightGridSampleXYZ(&g.grid, p, a, b, c, d), 1);
    const int f[3] = {0, 2, 0};
    const float t[3] = {0.7f, 0.2f, 0.4f};
    for (int lane = 0; lane < 4; ++lane) {
        double expect = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) {
                    const uint32_t index = ((f[0] + i) * 4 + f[1] + j) * 5 + f[2] + k;
                    const double w = (i ? t[0] : 1 - t[0]) * (j ? t[1] : 1 - t[1]) * (k ? t[2] : 1 - t[2]);
                    expect += w * Component(Packed(index, 1), lane);
                }
        EXPECT_NEAR(b[lane], expect, 1e-5) << lane;
    }
    // The volume kind tests y too.
    World(p, 1, 4.5f, 1);
    EXPECT_EQ(RyLightGridSampleXYZ(&g.grid, p, a, b, c, d), 0);
}

TEST(RyLightGridSample, BlendsReachingPastTheCellsReject)
{
    // A record claiming 4 x 4 cells with only 10 stored; and a null grid.
    Grid g(4, 1, 4, 4, 10);
    alignas(16) float p[4], a[4] = {42}, b[4], c[4], d[4];
    World(p, 3.5f, 0, 3.5f);
    EXPECT_EQ(RyLightGridSampleXZ(&g.grid, p, a, b, c, d), 0);
    EXPECT_EQ(a[0], 42);
    World(p, 0.5f, 0, 0.5f);
    EXPECT_EQ(RyLightGridSampleXZ(&g.grid, p, a, b, c, d), 1);
    EXPECT_EQ(RyLightGridSampleXZ(nullptr, p, a, b, c, d), 0);
}
