/*
 * Turns a tile map into a navigation graph. AIGraph_Generate splits the tiles into cells, gives
 * the cells states, has them gathered into rectangles with convex nodes, then joins these by edges
 * and links before the graph is set up. The steps share one Generation on the stack and depend on
 * their order: edges and links look nodes up through an index that is filled once the rectangles
 * exist. AIGraph_Regenerate clears the manager's old graphs first, then reaches the same generator
 * through the scene's tile map.
 */
#include "gameapi/ai/AIGraphGenerate.h"

#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIProperties.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/TileGraph.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <cmath>
#include <cstring>

namespace {

// Cell states, stored in grid.regionIds. Neither region pass in AIGraph_Generate asks for
// kExcluded or kClassNoNode cells.
constexpr uint32_t kOpen = 0;
constexpr uint32_t kExcluded = 1;
constexpr uint32_t kClassNoNode = 2;
constexpr uint32_t kClassOwnNode = 3;
constexpr uint32_t kCovered = 4;
// Temporary mark of the first region pass, turned back into kClassOwnNode before the second.
constexpr uint32_t kCovering = 0xFFFFFFFFu;
// Each tile is split into 1 << 1 = 2 cells a side, so a 10 by 8 map gives a 20 by 16 grid.
// Shifting a cell coordinate right by this gives its tile.
constexpr uint32_t kShift = 1;
constexpr uint32_t kGenerated = 0x10000000u; // the auto-created mark generated objects lose

bool Walkable(uint32_t state)
{
    return state == kOpen || state == kCovered;
}

// Working state of one AIGraph_Generate call; manager and geom are borrowed. The builder's shift
// and world must be set before Corners or Centre is used, and IndexRectangles must run before
// NodeAt.
struct Generation {
    AIManager* manager;
    TileMapGeom* geom;
    TileGraphBuilder builder;
    TileGraphGrid grid;
    int32_t jumpFlags;

    // Height of the whole tile, so its four cells share one value: cells (4, 6) and (5, 7) both
    // read tile (2, 3). A missing tile reads as 0.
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
    // The rectangle of every cell, -1 for none (rectangles never overlap, so
    // this is the first in list order).
    std::vector<int32_t> rectOf;
    void IndexRectangles()
    {
        rectOf.assign(size_t(grid.width) * size_t(grid.height), -1);
        for (size_t i = 0; i < grid.rectangles.size(); ++i) {
            const TileRect& r = grid.rectangles[i];
            for (int32_t z = r.z; z < r.z + r.h && z < grid.height; ++z)
                for (int32_t x = r.x; x < r.x + r.w && x < grid.width; ++x)
                    rectOf[size_t(z) * size_t(grid.width) + size_t(x)] = int32_t(i);
        }
    }
    ConvexNode* NodeAt(int32_t x, int32_t z)
    {
        // Callers may ask for neighbours past the grid's edge and get null.
        if (x < 0 || z < 0 || x >= grid.width || z >= grid.height)
            return nullptr;
        const int32_t i = rectOf[size_t(z) * size_t(grid.width) + size_t(x)];
        return i < 0 ? nullptr : grid.rectangles[size_t(i)].node;
    }
    bool Inside(int32_t x, int32_t z) const { return x >= 0 && z >= 0 && x < grid.width && z < grid.height; }
};

ConvexLink* PersistentLink(Generation& g, ConvexNode* from, ConvexNode* to, const float* a, const float* b)
{
    ConvexLink* l = ConvexLink_Create(g.manager, from, to, a, b, 0.05f, 0.05f, 0, 0, uint32_t(g.jumpFlags), 0.0f, 0);
    if (l)
        l->attributes &= ~kGenerated; // generated links persist
    return l;
}

// One side of a rectangle: own border cells (x, z) stepping by (sx, sz),
// neighbours across at (dx, dz); `first` and `last` pick the corners of the
// first and last run cells that bound the shared border.
struct Side {
    int32_t x, z, sx, sz, count, dx, dz, first, last;
};

void CloseRun(Generation& g, ConvexNode* node, ConvexNode* to, const Side& s, int32_t start, int32_t length)
{
    // Callers close runs without checking first: before the first run there is no neighbour, and
    // after too high a step the length is 0.
    if (!node || !to || length <= 0)
        return;
    float a[4][4], b[4][4];
    g.Corners(s.x + s.sx * start, s.z + s.sz * start, a);
    g.Corners(s.x + s.sx * (start + length - 1), s.z + s.sz * (start + length - 1), b);
    // The shared border of the run, turned so the cell lies on its left.
    ConvexNode_CreateEdge(node, b[s.last], a[s.first], to, 0.0f, 0, 100.0f, 100.0f);
}

// Walks one side cell by cell and makes one edge for each unbroken run with the same neighbour. If
// six cells face A, A, A, B, B and nothing, A gets a run of 3 from cell 0 and B a run of 2 from
// cell 3.
void ConnectSide(Generation& g, ConvexNode* node, const Side& s)
{
    const float step = gAIProperties.maxStepUpHeight, jump = gAIProperties.maxJumpUpHeight;
    ConvexNode* previous = nullptr;
    int32_t runStart = 0, runLength = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        const int32_t x = s.x + s.sx * i, z = s.z + s.sz * i;
        const int32_t nx = x + s.dx, nz = z + s.dz;
        // Plain edges and jump links join open cells only: class-3 cells are
        // reached by drop links alone.
        ConvexNode* other = nullptr;
        if (g.Inside(nx, nz) && Walkable(g.grid.Id(x, z)) && Walkable(g.grid.Id(nx, nz)))
            other = g.NodeAt(nx, nz);
        if (!other) {
            CloseRun(g, node, previous, s, runStart, runLength);
            runLength = 0;
            previous = nullptr;
            continue;
        }
        const float d = g.TileMean(nx, nz) - g.TileMean(x, z);
        // A drop gives a negative d and passes at any depth; only a rise above step breaks the
        // run. The neighbour handles the opposite direction when its own sides are walked.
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
                    PersistentLink(g, node, other, from, to);
                }
                // The raised cell belongs to no edge. With length 0, the next cell starts a new
                // run even if it faces the same neighbour.
                runLength = 0;
            }
        }
        previous = other;
    }
    CloseRun(g, node, previous, s, runStart, runLength);
}

// Drop links from cell (x, z) of node: across a gap or down a drop, to the
// first ground a ray of up to 12 cells meets that rises more than 0.3 above
// the floor it passed, when a plain jump reaches it.
void DropLinks(Generation& g, ConvexNode* node, int32_t x, int32_t z)
{
    static const int32_t kDirections[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const int32_t rayCells = 6 << kShift;
    for (const auto& dir : kDirections) {
        const int32_t ax = x + dir[0], az = z + dir[1];
        if (!g.Inside(ax, az))
            continue;
        const uint32_t adjacentState = g.grid.Id(ax, az);
        const bool classThree = adjacentState == kClassOwnNode;
        ConvexNode* n2 = g.NodeAt(ax, az);
        // The test against node turns away a rectangle's inner cells, so the caller can pass in
        // every cell without picking out the borders.
        if (!(Walkable(adjacentState) || classThree) || !n2 || n2 == node)
            continue;
        float c[4], a[4];
        g.Centre(x, z, c);
        g.Centre(ax, az, a);
        // Plain ground must lie more than 0.3 below this cell; class-3 ground only has to be less
        // than 0.05 above it.
        if (!(a[1] - c[1] < -0.3f || (classThree && a[1] - c[1] < 0.05f)))
            continue;
        float h = c[1];
        // With this cell at height 1 and the next ones at 0, 0, 1, i = 1 finds no rise and sets h
        // to 0, if that floor is within reach; i = 2 then rises by 1 and is the landing.
        for (int32_t i = 1; i < rayCells; ++i) {
            const int32_t qx = ax + dir[0] * i, qz = az + dir[1] * i;
            if (!g.Inside(qx, qz))
                break;
            float q[4];
            g.Centre(qx, qz, q);
            if (classThree && g.grid.Id(qx, qz) == kClassOwnNode) {
                h = q[1];
                continue;
            }
            float flat[2] = {q[0] - c[0], q[2] - c[2]};
            const float len = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1]);
            // Centres that coincide in plan would otherwise divide by zero.
            if (len > 0.0f)
                flat[0] /= len, flat[1] /= len;
            // 0.15 / 2 = 0.075 at each end, so the tested jump is 0.15 shorter than the distance
            // between the centres.
            const float inset = 0.15f / float(1 << kShift);
            float from[3] = {c[0] + flat[0] * inset, c[1], c[2] + flat[1] * inset};
            float to[3] = {q[0] - flat[0] * inset, q[1], q[2] - flat[1] * inset};
            const float speed = 1.5f, up = 2.0f;
            bool reaches = Jump_CanReachWith(from, to, &speed, &up);
            if (classThree) {
                // Over class-3 ground the test is repeated with 0.4 less to climb, and this result
                // replaces the first. The link's own end points keep their real heights.
                from[1] += 0.2f;
                to[1] -= 0.2f;
                reaches = Jump_CanReachWith(from, to, &speed, &up);
            }
            // After class-3 ground, the first cell of another state ends the ray whatever its
            // height, with or without a link.
            if (q[1] - h > 0.3f || classThree) {
                ConvexNode* n3 = g.NodeAt(qx, qz);
                if (reaches && Walkable(g.grid.Id(qx, qz)) && n3 && n3 != node) {
                    // The link starts 0.075 behind the centre, on the side away from the landing.
                    const float start[3] = {c[0] - flat[0] * inset, c[1], c[2] - flat[1] * inset};
                    PersistentLink(g, node, n3, start, q);
                }
                break;
            }
            if (!reaches)
                break;
            h = q[1];
        }
    }
}

} // namespace

int32_t (*gAIGraphCellClassHook)(float* x, float* z, float* y) = nullptr; // optional: the game's classification

ConvexGraph* AIGraph_Generate(AIManager* manager, TileMapGeom* geom, const AIGraphGenerateParams& params)
{
    if (!manager || !geom)
        return nullptr;
    const float savedMerge = gAIProperties.polyMergeNormalCos;
    // No cosine reaches 1.01, so a test that needs at least this much fails. The setting is
    // global: any return added below must restore it first.
    gAIProperties.polyMergeNormalCos = 1.01f;

    // Filled by position, so the order of Generation's fields matters here.
    Generation g{manager, geom, {}, {}, params.jumpLinkFlags, {}};
    g.builder.subdivisionShift = kShift;
    std::memcpy(g.builder.world, params.world, sizeof g.builder.world);
    int16_t w = 0, h = 0;
    geom->GetGridSize(w, h);
    const int32_t W = int32_t(w > 0 ? w : 0) << kShift, H = int32_t(h > 0 ? h : 0) << kShift;
    g.grid.Resize(W, H);
    // Four zeros mean no limit. Otherwise the order is lowest x, lowest z, highest x, highest z.
    const bool bounded = params.bounds[0] != 0.0f || params.bounds[1] != 0.0f || params.bounds[2] != 0.0f ||
                         params.bounds[3] != 0.0f;
    for (int32_t x = 0; x < W; ++x)
        for (int32_t z = 0; z < H; ++z) {
            uint8_t walls = 0;
            // A side is walled unless a neighbour exists and is joined to this cell. The border
            // test comes first, so TileGraph_TilesJoined is not asked about cells off the grid.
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
            // Cells outside the bounds are not shown to the hook, so it cannot bring them back in.
            if (bounded && (c[0] < params.bounds[0] || c[0] > params.bounds[2] || c[2] < params.bounds[1] ||
                            c[2] > params.bounds[3])) {
                g.grid.Id(x, z) = kExcluded;
            } else if (gAIGraphCellClassHook) {
                switch (gAIGraphCellClassHook(&c[0], &c[2], &c[1])) {
                case 1:
                case 2: g.grid.Id(x, z) = kClassNoNode; break;
                case 3: g.grid.Id(x, z) = kClassOwnNode; break;
                case 4: g.grid.Id(x, z) = kExcluded; break;
                default: break;
                }
            }
        }

    auto* graph = new ConvexGraph;
    graph->manager = manager;
    // From here the manager's list holds the graph, and AIGraph_Regenerate deletes what is in that
    // list, so the returned pointer does not outlive the next regeneration.
    manager->graphs.Append(graph);
    // Class-3 cells get cells of their own, never merged with open ones.
    const uint32_t classThree = kClassOwnNode, covering = kCovering, open = kOpen, covered = kCovered;
    TileGraph_MakeRegionCells(&g.builder, &g.grid, geom, graph, &classThree, &covering);
    // DropLinks recognises these cells by kClassOwnNode. Leaving them as kCovered would make them
    // Walkable, and ConnectSide would join them with plain edges.
    for (uint32_t& id : g.grid.regionIds)
        if (id == kCovering)
            id = kClassOwnNode;
    TileGraph_MakeRegionCells(&g.builder, &g.grid, geom, graph, &open, &covered);
    g.IndexRectangles();
    // Generated cells persist through later set-ups.
    for (const TileRect& r : g.grid.rectangles)
        if (r.node)
            r.node->attributes &= ~kGenerated;
    for (const TileRect& r : g.grid.rectangles) {
        if (!r.node)
            continue;
        // The far corner is inclusive: x = 2 with w = 3 gives x0 = 2 and x1 = 4.
        const int32_t x0 = r.x, z0 = r.z, x1 = r.x + r.w - 1, z1 = r.z + r.h - 1;
        // Corners in tile order: 0 (x0, z0), 1 (x0, z1), 2 (x1, z1), 3 (x1, z0).
        ConnectSide(g, r.node, Side{x0, z1, 1, 0, r.w, 0, 1, 1, 2});
        ConnectSide(g, r.node, Side{x0, z0, 1, 0, r.w, 0, -1, 0, 3});
        ConnectSide(g, r.node, Side{x1, z0, 0, 1, r.h, 1, 0, 3, 2});
        ConnectSide(g, r.node, Side{x0, z0, 0, 1, r.h, -1, 0, 0, 1});
    }
    // A jumpFlags of -1 turns off drop links here and jump links in ConnectSide; plain edges are
    // still made.
    if (g.jumpFlags != -1)
        for (int32_t z = 0; z < H; ++z)
            for (int32_t x = 0; x < W; ++x)
                if (ConvexNode* node = g.NodeAt(x, z))
                    DropLinks(g, node, x, z);
    // Runs after the last edge and link are in place, and before the merge setting is restored.
    ConvexGraph_SetUp(graph);
    gAIProperties.polyMergeNormalCos = savedMerge;
    return graph;
}

// Returns the geometry of the first tile map body, still held by its entity, and copies that
// body's matrix to world. If none is found, the result is null and world is left as it was.
TileMapGeom* AIGraph_FindTileMap(KineScene* scene, float* world)
{
    if (!scene)
        return nullptr;
    // Room for 2048 entries is kept off the stack.
    auto* bodies = new KineLocalList<Entity, 2048>;
    scene->GetEntitiesByMotion(*bodies, 3);
    TileMapGeom* found = nullptr;
    for (int32_t i = 0; i < bodies->count && !found; ++i) {
        Entity* e = bodies->array[i];
        if (e && e->geom && e->geom->kind == GEOM_TILEMAP) {
            if (world)
                std::memcpy(world, e->matrix.Data(), 16 * sizeof(float));
            found = static_cast<TileMapGeom*>(e->geom);
        }
    }
    delete bodies;
    return found;
}

ConvexGraph* AIGraph_GenerateFromScene(AIManager* manager, const AIGraphGenerateParams& params)
{
    if (!manager)
        return nullptr;
    // The copy keeps the caller's params unchanged; its world matrix is replaced by that of the
    // body found.
    AIGraphGenerateParams placed = params;
    TileMapGeom* geom = AIGraph_FindTileMap(gAIPhysicsSceneOf ? gAIPhysicsSceneOf(manager) : nullptr, placed.world);
    return geom ? AIGraph_Generate(manager, geom, placed) : nullptr;
}

ConvexGraph* AIGraph_Regenerate(AIManager* manager, const AIGraphGenerateParams& params)
{
    if (!manager)
        return nullptr;
    const float savedMerge = gAIProperties.polyMergeNormalCos;
    // Set here as well so that it covers the teardown. AIGraph_Generate then saves and restores
    // 1.01, and the real value returns only at the end of this function.
    gAIProperties.polyMergeNormalCos = 1.01f;
    // Routes, groups and brains point at the cells and edges about to go.
    AIManager_DeleteGroups(manager);
    Brain_ResetList(&manager->brains);
    AIManager_ReleaseRouteCache(manager);
    while (ConvexGraph* graph = manager->graphs.First()) {
        // Unlinking moves First() on to the next graph, which lets the loop end.
        manager->graphs.Unlink(graph);
        delete graph;
    }
    // The old graphs are already gone, so if no tile map is found this returns null and the
    // manager has no graphs.
    ConvexGraph* graph = AIGraph_GenerateFromScene(manager, params);
    gAIProperties.polyMergeNormalCos = savedMerge;
    return graph;
}
