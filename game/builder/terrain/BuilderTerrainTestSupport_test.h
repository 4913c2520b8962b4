#pragma once

// A terrain initialised without a level and without a builder, the real
// neighbours it reads set up around it (a builder's base plates, the level's
// walls), and a capture of the mesh batch the generators fill.

#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderWalls.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryprim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace terraintest {

class BuilderTerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEditor_ = theBuilderEditor;
        theBuilderEditor = nullptr;
        terrain = std::make_unique<BuilderTerrain>();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(terrain.get(), nullptr, kTerrainDefaultGrid, 4, origin);
    }
    void TearDown() override
    {
        BuilderTerrain_Release(terrain.get());
        terrain.reset();
        theBuilderEditor = savedEditor_;
    }
    // Shown and target heights of a cell, and the vertices rebuilt from them.
    void Cell(int32_t i, int32_t j, int8_t c0, int8_t c1, int8_t c2, int8_t c3)
    {
        const int8_t h[4] = {c0, c1, c2, c3};
        std::memcpy(terrain->target[i][j], h, 4);
        std::memcpy(terrain->shown[i][j], h, 4);
        BuilderTerrain_UpdateVertices(terrain.get(), i, j, 1, 1, 1.0f);
    }
    const int8_t* T(int32_t i, int32_t j) const { return terrain->target[i][j]; }
    // The centre of terrain cell (i, j) in the world.
    void Centre(int32_t i, int32_t j, float* out) const
    {
        out[0] = terrain->origin[0] + (float(i) + 0.5f) * terrain->cellSize;
        out[1] = 0.0f;
        out[2] = terrain->origin[2] - (float(j) + 0.5f) * terrain->cellSize;
    }
    // The current builder lays a base plate over the plate cell holding terrain cell (i, j).
    void PlateOver(int32_t i, int32_t j) const
    {
        float at[3];
        Centre(i, j, at);
        const float B = Builder_BasePlateSize();
        const int32_t x = Builder_GridCell(at[0], B) + kBuilderPlateOrigin;
        const int32_t z = Builder_GridCell(at[2], B) + kBuilderPlateOrigin;
        ASSERT_TRUE(theBuilderEditor && x >= 0 && x < 16 && z >= 0 && z < 16);
        theBuilderEditor->plateRows[z] = uint16_t(theBuilderEditor->plateRows[z] | (1u << x));
    }

    std::unique_ptr<BuilderTerrain> terrain;

private:
    BuilderEditor* savedEditor_ = nullptr;
};

// The level's three walls, each carrying its segments, in place of whatever
// wall set was there; put back on leaving.
struct LevelWalls {
    LevelWalls()
    {
        savedWalls_ = gBuilderWalls;
        gBuilderWalls = BuilderWallSet{};
        for (int32_t w = 0; w < 3; ++w) {
            gBuilderWalls.walls[w] = &walls[w];
            for (int32_t k = 0; k < 18; ++k)
                gBuilderWalls.rows[w][k] = &segments[w][k];
        }
    }
    ~LevelWalls()
    {
        gBuilderWalls = savedWalls_;
    }
    LevelWalls(const LevelWalls&) = delete;
    LevelWalls& operator=(const LevelWalls&) = delete;

    BuilderWallPiece walls[3];
    BuilderWallPiece segments[3][18];

private:
    BuilderWallSet savedWalls_;
};

// Binds the generators' batch to a buffer of the mesh vertex format.
struct Capture {
    explicit Capture(uint32_t capacity = 4096, uint32_t halve = 0) : bytes(size_t(capacity) * 32)
    {
        RyPrimInitFormats();
        RyPrimContext& c = g_PrimContext[1];
        saved = c;
        c = RyPrimContext{};
        c.format = &g_PrimVertexFormats[kTerrainVertexFormat];
        c.write = bytes.data();
        c.reservedCount = capacity;
        c.halveColours = halve;
    }
    ~Capture() { g_PrimContext[1] = saved; }
    uint32_t Count() const { return g_PrimContext[1].vertexCount; }
    void Reset()
    {
        g_PrimContext[1].write = bytes.data();
        g_PrimContext[1].vertexCount = 0;
    }
    const float* Position(uint32_t i) const { return reinterpret_cast<const float*>(&bytes[i * 32]); }
    const uint8_t* Normal(uint32_t i) const { return &bytes[i * 32 + 12]; }
    uint8_t Weight(uint32_t i) const { return bytes[i * 32 + 15]; }
    uint32_t Colour(uint32_t i) const
    {
        uint32_t c = 0;
        std::memcpy(&c, &bytes[i * 32 + 16], 4);
        return c;
    }

    std::vector<uint8_t> bytes;
    RyPrimContext saved;
};

} // namespace terraintest
