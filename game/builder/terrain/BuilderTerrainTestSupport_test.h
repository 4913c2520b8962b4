#pragma once

// A terrain initialised without a level, recording doubles for everything it
// reaches outside itself, and a capture of the mesh batch the generators fill.

#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderEditor.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryprim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace terraintest {

// What the doubles answer and record.
struct Doubles {
    std::set<std::pair<int32_t, int32_t>> plates; // terrain cells under a base plate
    const BuilderTerrain* terrain = nullptr;
    uint32_t pad[2] = {};
    int32_t flattenHeld[2] = {};
    int32_t ability = 1;
    int32_t pushState = 0;
    float walls[3][3] = {};
    bool wallPresent[3] = {};
    int32_t moves = 0;
    int32_t supportPasses = 0;
    int32_t snapshots = 0;
    int32_t meshDraws = 0;
};
inline Doubles* gDoubles = nullptr;

inline BuilderTerrainServices Recording()
{
    BuilderTerrainServices s = gBuilderTerrainServices;
    s.hasBasePlateAt = [](const float* p) {
        int32_t i = 0, j = 0;
        if (!gDoubles->terrain || !BuilderTerrain_WorldToCell(gDoubles->terrain, p, &i, &j))
            return 0;
        return gDoubles->plates.count({i, j}) ? 1 : 0;
    };
    s.supportPass = [](int32_t, const int32_t*) { ++gDoubles->supportPasses; };
    s.settleArea = [](int32_t, int32_t, int32_t, int32_t) {};
    s.takeSnapshot = [] { ++gDoubles->snapshots; };
    s.padWord = [](int32_t p) { return gDoubles->pad[p]; };
    s.flattenHeld = [](int32_t p) { return gDoubles->flattenHeld[p]; };
    s.hasTerrainAbility = [](CharacterInstance*) { return gDoubles->ability; };
    s.wallPushState = [] { return gDoubles->pushState; };
    s.wallPosition = [](WorldInfo*, int32_t w, float* out) {
        if (!gDoubles->wallPresent[w])
            return 0;
        std::memcpy(out, gDoubles->walls[w], sizeof(float) * 3);
        return 1;
    };
    s.moveWall = [](WorldInfo*, const float*, const float* to, int32_t w, int32_t) {
        std::memcpy(gDoubles->walls[w], to, sizeof(float) * 3);
        ++gDoubles->moves;
    };
    s.wandTip = nullptr;
    s.findMaterial = [](WorldInfo*, const char*) -> RYMTL* { return nullptr; };
    s.drawRowMesh = [](RYMTL*, const float*, RyRenderMesh*) { ++gDoubles->meshDraws; };
    return s;
}

class BuilderTerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults = gBuilderTerrainServices;
        savedEditor_ = theBuilderEditor;
        theBuilderEditor = nullptr;
        gDoubles = &doubles;
        gBuilderTerrainServices = Recording();
        terrain = std::make_unique<BuilderTerrain>();
        doubles.terrain = terrain.get();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(terrain.get(), nullptr, kTerrainDefaultGrid, 4, origin);
    }
    void TearDown() override
    {
        BuilderTerrain_Release(terrain.get());
        terrain.reset();
        gBuilderTerrainServices = defaults;
        theBuilderEditor = savedEditor_;
        gDoubles = nullptr;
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

    Doubles doubles;
    std::unique_ptr<BuilderTerrain> terrain;
    BuilderTerrainServices defaults{}; // what the terrain reaches without the doubles

private:
    BuilderEditor* savedEditor_ = nullptr;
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
