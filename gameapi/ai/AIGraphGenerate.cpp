#include "gameapi/ai/AIGraphGenerate.h"

#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AINavSettings.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/TileGraph.h"
#include "physics/ComplexGeom.h"

#include <cstring>

namespace {

constexpr uint32_t kOpen = 0;
constexpr uint32_t kExcluded = 1;
constexpr uint32_t kCovered = 4;
constexpr uint32_t kShift = 1;

struct Generation {
    AIManager* manager;
    TileMapGeom* geom;
    TileGraphBuilder builder;
    TileGraphGrid grid;
    int32_t jumpFlags;

    float TileMean(int32_t x, int32_t z)
    {
        const KineTileCell* c = geom->GetCell(x >> kShift, z >> kShift);
        return c ? 0.25f * (c->h[0] + c->h[1] + c->h[2] + c->h[3]) : 0.0f;
    }
    void Corners(int32_t x, int32_t z, float c[4][4])
    {
        TileGraph_CellCorners(&builder, geom, x, z, c[0], c[1], c[2], c[3]);
    }
    void Centre(int32_t x, int32_t z, float* out)
    {
        float c[4][4];
        Corners(x, z, c);
        for (int k = 0; k < 3; ++k)
            out[k] = 0.25f * (c[0][k] + c[1][k] + c[2][k] + c[3][k]);
        out[3] = 1.0f;
    }
    ConvexNode* NodeAt(int32_t x, int32_t z)
    {
        for (const TileRect& r : grid.rectangles)
            if (x >= r.x && x < r.x + r.w && z >= r.z && z < r.z + r.h)
                return r.node;
        return nullptr;
    }
};

// One side of a rectangle: own border cells (x, z) stepping by (sx, sz),
// neighbours across at (dx, dz); `first` and `last` pick the corners of the
// first and last run cells that bound the shared border.
struct Side {
    int32_t x, z, sx, sz, count, dx, dz, first, last;
};

void CloseRun(Generation& g, ConvexNode* node, ConvexNode* to, const Side& s, int32_t start, int32_t length)
{
    if (!node || !to || length <= 0)
        return;
    float a[4][4], b[4][4];
    g.Corners(s.x + s.sx * start, s.z + s.sz * start, a);
    g.Corners(s.x + s.sx * (start + length - 1), s.z + s.sz * (start + length - 1), b);
    auto* e = new ConvexEdge;
    std::memcpy(e->min, a[s.first], sizeof e->min);
    std::memcpy(e->max, b[s.last], sizeof e->max);
    e->destination = to;
    node->AddEdge(e);
}

void ConnectSide(Generation& g, ConvexNode* node, const Side& s)
{
    const float step = gAINavSettings.maxStepUpHeight, jump = gAINavSettings.maxJumpUpHeight;
    ConvexNode* previous = nullptr;
    int32_t runStart = 0, runLength = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        const int32_t x = s.x + s.sx * i, z = s.z + s.sz * i;
        const int32_t nx = x + s.dx, nz = z + s.dz;
        const uint32_t own = g.grid.Id(x, z);
        ConvexNode* other = nullptr;
        if (nx >= 0 && nz >= 0 && nx < g.grid.width && nz < g.grid.height && (own == kOpen || own == kCovered))
            other = g.NodeAt(nx, nz);
        if (!other) {
            CloseRun(g, node, previous, s, runStart, runLength);
            runLength = 0;
            previous = nullptr;
            continue;
        }
        const float d = g.TileMean(nx, nz) - g.TileMean(x, z);
        if (d <= step && other == previous && runLength > 0) {
            ++runLength;
        } else {
            CloseRun(g, node, previous, s, runStart, runLength);
            runStart = i;
            runLength = 1;
            if (d > step) {
                if (d <= jump && g.jumpFlags != -1) {
                    float from[4], to[4];
                    g.Centre(x, z, from);
                    g.Centre(nx, nz, to);
                    if (ConvexLink* l = ConvexLink_Create(g.manager, node, other, from, to, 0.05f, 0.05f, 0, 0,
                                                          uint32_t(g.jumpFlags), 0.0f, 0))
                        l->attributes &= ~0x10000000u; // generated links persist
                }
                runLength = 0;
            }
        }
        previous = other;
    }
    CloseRun(g, node, previous, s, runStart, runLength);
}

} // namespace

ConvexGraph* AIGraph_Generate(AIManager* manager, TileMapGeom* geom, const AIGraphGenerateParams& params)
{
    if (!manager || !geom)
        return nullptr;
    const float savedMerge = gAINavSettings.polyMergeNormalCos;
    gAINavSettings.polyMergeNormalCos = 1.01f;

    Generation g{manager, geom, {}, {}, params.jumpLinkFlags};
    g.builder.subdivisionShift = kShift;
    std::memcpy(g.builder.world, params.world, sizeof g.builder.world);
    int16_t w = 0, h = 0;
    geom->GetGridSize(w, h);
    const int32_t W = int32_t(w > 0 ? w : 0) << kShift, H = int32_t(h > 0 ? h : 0) << kShift;
    g.grid.Resize(W, H);
    const bool bounded = params.bounds[0] != 0.0f || params.bounds[1] != 0.0f || params.bounds[2] != 0.0f ||
                         params.bounds[3] != 0.0f;
    for (int32_t x = 0; x < W; ++x)
        for (int32_t z = 0; z < H; ++z) {
            uint8_t walls = 0;
            if (!(x < W - 1 && TileGraph_TilesJoined(&g.builder, geom, x, z, 1, 0)))
                walls |= kTileWallPosX;
            if (!(x > 0 && TileGraph_TilesJoined(&g.builder, geom, x, z, 0xFFFF, 0)))
                walls |= kTileWallNegX;
            if (!(z < H - 1 && TileGraph_TilesJoined(&g.builder, geom, x, z, 0, 1)))
                walls |= kTileWallPosZ;
            if (!(z > 0 && TileGraph_TilesJoined(&g.builder, geom, x, z, 0, 0xFFFF)))
                walls |= kTileWallNegZ;
            g.grid.SetWalls(x, z, walls);
            float c[4];
            g.Centre(x, z, c);
            if (bounded && (c[0] < params.bounds[0] || c[0] > params.bounds[2] || c[2] < params.bounds[1] ||
                            c[2] > params.bounds[3]))
                g.grid.Id(x, z) = kExcluded;
        }

    auto* graph = new ConvexGraph;
    graph->manager = manager;
    manager->graphs.Append(graph);
    const uint32_t open = kOpen, covered = kCovered;
    TileGraph_MakeRegionCells(&g.builder, &g.grid, geom, graph, &open, &covered);
    // Generated cells persist through later set-ups.
    for (const TileRect& r : g.grid.rectangles)
        if (r.node)
            r.node->attributes &= ~0x10000000u;
    for (const TileRect& r : g.grid.rectangles) {
        if (!r.node)
            continue;
        const int32_t x0 = r.x, z0 = r.z, x1 = r.x + r.w - 1, z1 = r.z + r.h - 1;
        // Corners in tile order: 0 (x0, z0), 1 (x0, z1), 2 (x1, z1), 3 (x1, z0).
        ConnectSide(g, r.node, Side{x0, z1, 1, 0, r.w, 0, 1, 1, 2});
        ConnectSide(g, r.node, Side{x0, z0, 1, 0, r.w, 0, -1, 0, 3});
        ConnectSide(g, r.node, Side{x1, z0, 0, 1, r.h, 1, 0, 3, 2});
        ConnectSide(g, r.node, Side{x0, z0, 0, 1, r.h, -1, 0, 0, 1});
    }
    ConvexGraph_SetUp(graph);
    gAINavSettings.polyMergeNormalCos = savedMerge;
    return graph;
}
