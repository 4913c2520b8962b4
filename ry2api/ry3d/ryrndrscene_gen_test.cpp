/*
 * Builds small worlds by hand, runs the visibility walk and the scene draw on them, and checks
 * what they leave in shared globals and command lists. The visibility half fills a ZoneWorld, lets
 * Finish wire its pointers, runs RySceneVisibilityUpdate for the current camera and reads the
 * marked bits through Visible. The drawing half lays out one block of three instances and two
 * materials, draws it and compares the commands that reach each material. Camera, switches, view
 * table and pools are process-wide, so fixtures set them before each test, and pointers to a
 * test's locals are cleared before those locals go.
 */
#include "ry2api/ry3d/ryrndrscene_gen.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenerender.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

// A camera at the origin looking along +z with a 90-degree view.
void PlaceCamera(float x = 0.0f, float y = 0.0f, float z = 0.0f)
{
    // Writes straight into the global current camera, so a later call moves the camera for
    // whatever runs next. With aspect 1 the view reaches x = -d to d at depth d, which is what the
    // positions in the tests are measured against.
    RYCAMERA& c = ryFrameState.currentCamera;
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.world, RyMtxIdentity, sizeof c.world);
    c.world[12] = x, c.world[13] = y, c.world[14] = z;
    c.fov = 1.5707964f;
    c.aspect = 1.0f;
    c.nearDist = 0.1f;
    c.farDist = 1000.0f;
    // Comes last because it works on the position, angle and distances set above.
    RyCameraUpdate(&c, 0);
}

// Zones are boxes of the world; portals are quads of the given corners.
struct Box {
    // Opposite corners, with lo below hi on each axis; AddZone turns them into six planes.
    float lo[3], hi[3];
};

// Owns the storage that the zone, portal and geometry records point into. The records hold plain
// pointers to these vectors and to the members below, so a copy of a finished world would still
// point at the original.
struct ZoneWorld {
    std::vector<std::vector<float>> planes;   // 4 floats per plane
    std::vector<std::vector<int16_t>> instances;
    std::vector<std::vector<int16_t>> portalLists;
    std::vector<std::vector<float>> vertices; // 3 floats per vertex
    std::vector<RySceneZone> zones;
    std::vector<RyScenePortal> portals;
    std::vector<uint8_t> flags;
    std::vector<std::array<float, 8>> boxes;
    RySceneGeometry geometry = {};
    RySceneRecord record = {};

    // Returns the new zone's index, which AddPortal takes. The planes, instance list and portal
    // list are pushed together, so one index serves all of them.
    int AddZone(const Box& b, std::vector<int16_t> inst, uint8_t priority = 0)
    {
        // Normals point inward, so a point is inside when each plane gives zero or more. For lo x
        // = -10 the plane is (1, 0, 0, 10): x = -10 gives 0 and x = -11 gives -1, which is
        // outside.
        planes.push_back({1, 0, 0, -b.lo[0], -1, 0, 0, b.hi[0], 0, 1, 0, -b.lo[1],
                          0, -1, 0, b.hi[1], 0, 0, 1, -b.lo[2], 0, 0, -1, b.hi[2]});
        instances.push_back(std::move(inst));
        portalLists.emplace_back();
        RySceneZone z = {};
        z.priority = priority;
        zones.push_back(z);
        return int(zones.size()) - 1;
    }
    // The returned index is shared by the box and flag arrays and is what zone lists and
    // visibility bits refer to. An instance belongs to a zone through that zone's list, not
    // through its position.
    int AddInstance(float x, float y, float z, float half = 0.5f, uint8_t f = RY_INST_PRESENT)
    {
        // Centre in the first four floats, half extents in the next four.
        boxes.push_back({x, y, z, 0, half, half, half, 0});
        flags.push_back(f);
        return int(flags.size()) - 1;
    }
    // Zones a and b must exist already, since their portal lists are indexed here. Passing 0 for
    // open makes a closed portal, which the walk does not enter.
    void AddPortal(int a, int b, std::vector<float> quad, const float plane[4], uint8_t open = 1)
    {
        vertices.push_back(std::move(quad));
        RyScenePortal p = {};
        p.vertexCount = int16_t(vertices.back().size() / 3);
        std::memcpy(p.plane, plane, sizeof p.plane);
        p.firstZone = int16_t(a);
        p.secondZone = int16_t(b);
        p.flags = open;
        portals.push_back(p);
        // Both zones list the same portal, so the walk can cross it from either side.
        portalLists[a].push_back(int16_t(portals.size() - 1));
        portalLists[b].push_back(int16_t(portals.size() - 1));
    }
    // Call it once everything has been added: the pointers taken here come from vectors, and a
    // later push_back may move their storage. A test that grows a list afterwards has to set the
    // pointer and count again.
    RySceneRecord* Finish(uint32_t maxDepth = 15)
    {
        for (size_t i = 0; i < zones.size(); ++i) {
            RySceneZone& z = zones[i];
            z.planes = reinterpret_cast<const float(*)[4]>(planes[i].data());
            z.planeCount = uint8_t(planes[i].size() / 4);
            z.instances = instances[i].data();
            z.instanceCount = int16_t(instances[i].size());
            z.portals = portalLists[i].data();
            z.portalCount = uint8_t(portalLists[i].size());
        }
        for (size_t i = 0; i < portals.size(); ++i)
            portals[i].vertices = reinterpret_cast<const float(*)[3]>(vertices[i].data());
        geometry.instanceFlags = flags.data();
        geometry.instanceCount = int32_t(flags.size());
        geometry.boxes = reinterpret_cast<const float(*)[8]>(boxes.data());
        // Initialises the record first, so that the fields set below are not overwritten.
        RySceneRecordInit(&record);
        record.geometry = &geometry;
        record.portals = portals.data();
        record.portalCount = int32_t(portals.size());
        record.zones = zones.data();
        record.zoneCount = int32_t(zones.size());
        // Must be nonzero for the update to touch the bit array; the switch test sets it to 0 to
        // show the early return.
        record.visWord = 1;
        record.maxDepth = maxDepth;
        return &record;
    }
};

// Lists the marked instances among the first n in ascending order, so results compare directly
// with a sorted vector. Marks at n or above do not show up.
std::vector<int> Visible(int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (RyVisibleInstance(ryVisibleInstances, i)) out.push_back(i);
    return out;
}

// The plane z = 10 as normal and offset: z = 15 gives 5, on the side of the zone beyond, and z = 5
// gives -5.
const float kPortalZ10[4] = {0, 0, 1, -10};

// Corners run around the rectangle rather than zigzag, so neighbouring vertices form its edges.
std::vector<float> Quad(float x0, float x1, float y0, float y1, float z)
{
    return {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
}

// Starts each visibility test from default switches, an empty region pool and a cleared bit array,
// since all three are globals that an earlier test may have changed.
struct VisibilityTest : ::testing::Test {
    ZoneWorld w;
    void SetUp() override
    {
        PlaceCamera(0, 0, 1);
        ryRndrScene = RyRndrSceneSwitches{};
        // The update empties the pool by itself only when the frame number has moved on, and these
        // tests do not advance it.
        RyPortalRegionPoolReset();
        std::memset(ryVisibleInstances, 0, sizeof ryVisibleInstances);
    }
    void TearDown() override { ryRndrScene = RyRndrSceneSwitches{}; }
};

TEST_F(VisibilityTest, TheCameraZoneWithoutPortalsMarksExactlyItsOwnInstances)
{
    // Instance b sits at z = -4, behind the camera at z = 1, yet inside the first zone. Instance c
    // belongs to the second zone, which no portal joins to the camera's.
    const int a = w.AddInstance(0, 0, 5), b = w.AddInstance(0, 0, -4), c = w.AddInstance(0, 0, 15);
    w.AddZone({{-10, -10, -5}, {10, 10, 10}}, {int16_t(a), int16_t(b)});
    w.AddZone({{-10, -10, 10}, {10, 10, 20}}, {int16_t(c)});
    w.AddZone({{-10, -10, 20}, {10, 10, 30}}, {});
    w.AddPortal(1, 2, Quad(-1, 1, -1, 1, 20), kPortalZ10); // the scene has portals, the camera zone none
    RySceneRecord* s = w.Finish();
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(s->cameraZone, 0);
    EXPECT_EQ(ryCameraZone, 0);
    EXPECT_EQ(s->visible, ryVisibleInstances);
    EXPECT_EQ(Visible(8), (std::vector<int>{a, b})) << "the camera zone marks even what lies behind the camera";
}

TEST_F(VisibilityTest, PortalsNarrowTheRegionAndPortalsOutsideItAreNotEntered)
{
    // The portal is 9 units ahead and reaches 1 to each side, so at z = 15, 14 units ahead, the
    // opening spans about 1.56 to each side. The box at x = 8 starts at 7.5 and falls outside,
    // while the one at x = 0 is seen.
    const int near = w.AddInstance(0, 0, 5);
    const int through = w.AddInstance(0, 0, 15);  // seen through the portal
    const int beside = w.AddInstance(8, 0, 15);   // in the zone but outside the portal's view
    const int far = w.AddInstance(60, 0, 15);     // in a zone whose portal lies outside the view
    w.AddZone({{-100, -10, -5}, {100, 10, 10}}, {int16_t(near)});
    w.AddZone({{-10, -10, 10}, {10, 10, 20}}, {int16_t(through), int16_t(beside)});
    w.AddZone({{50, -10, 10}, {70, 10, 20}}, {int16_t(far)});
    w.AddPortal(0, 1, Quad(-1, 1, -1, 1, 10), kPortalZ10);
    // At 9 units ahead the view reaches only x = 9, so a portal starting at x = 50 is out of sight
    // and its zone is not visited.
    w.AddPortal(0, 2, Quad(50, 52, -1, 1, 10), kPortalZ10);
    RySceneRecord* s = w.Finish();
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(Visible(8), (std::vector<int>{near, through}));
    EXPECT_EQ(w.zones[1].visited, 1);
    EXPECT_EQ(w.zones[2].visited, 0);
    // One region for the camera's zone and one for the portal that was entered; the rejected
    // portal adds none.
    EXPECT_EQ(s->regionCount, 2);

    // A closed portal is not entered either.
    w.portals[0].flags = 0;
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(Visible(8), (std::vector<int>{near}));
}

TEST_F(VisibilityTest, APortalAcrossTheCameraPlanePassesTheRegionOn)
{
    // Seen from the origin, x = 3 at depth 6 is within the view, while z = -5 is behind it. Zones
    // beyond the camera's own test their instances against the region, so only the first is
    // marked.
    const int ahead = w.AddInstance(3, 0, 6);
    const int behind = w.AddInstance(0, 0, -5);
    w.AddZone({{-10, -10, -10}, {0.5f, 10, 10}}, {});
    w.AddZone({{0.5f, -10, -10}, {10, 10, 10}}, {int16_t(ahead), int16_t(behind)});
    const float plane[4] = {1, 0, 0, -0.5f};
    // The quad runs from z = -1 to z = 3 with the camera at z = 0. Part of it lies behind the
    // camera, so it gives no usable screen rectangle and the walk hands on the current region
    // instead of a narrower one.
    w.AddPortal(0, 1, {0.5f, -1, -1, 0.5f, -1, 3, 0.5f, 1, 3, 0.5f, 1, -1}, plane);
    RySceneRecord* s = w.Finish();
    PlaceCamera(0, 0, 0);
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(s->cameraZone, 0);
    EXPECT_EQ(Visible(4), (std::vector<int>{ahead}));
    ASSERT_EQ(s->regionCount, 2);
    // Same plane count and same bytes in the first four planes show that the region was passed on
    // unchanged; only its zone differs.
    EXPECT_EQ(s->regions[1]->planeCount, s->regions[0]->planeCount);
    EXPECT_EQ(s->regions[1]->zone, 1);
    EXPECT_EQ(std::memcmp(s->regions[1]->planes, s->regions[0]->planes, 4 * 16), 0);
}

// Zones chained along x, each joined to the next by a portal that straddles
// the camera plane, so every portal passes the region on.
void Chain(ZoneWorld& w, int zones)
{
    for (int i = 0; i < zones; ++i) {
        // At depth 25 the view reaches x = 25, so even the twentieth instance, at x = 19, is in
        // view. What is left unmarked is then due to the depth limit and not to clipping.
        const int inst = w.AddInstance(float(i), 0, 25, 0.1f);
        w.AddZone({{float(i) - 0.5f, -10, -10}, {float(i) + 0.5f, 10, 10}}, {int16_t(inst)});
    }
    for (int i = 0; i + 1 < zones; ++i) {
        const float x = float(i) + 0.5f;
        const float plane[4] = {1, 0, 0, -x};
        w.AddPortal(i, i + 1, {x, -1, -1, x, -1, 30, x, 1, 30, x, 1, -1}, plane);
    }
}

TEST_F(VisibilityTest, TheWalkStopsAtTheScenesDepthAndAtFifteenLevels)
{
    Chain(w, 6);
    // A depth of 3 allows three steps beyond the camera's zone, so zones 0 to 3 are marked and
    // zones 4 and 5 are not.
    RySceneRecord* s = w.Finish(3);
    PlaceCamera(0, 0, 0);
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(Visible(8), (std::vector<int>{0, 1, 2, 3}));

    ZoneWorld deep;
    Chain(deep, 20);
    // The scene asks for 100 levels, but the walk has its own cap of fifteen, so 16 of the 20
    // zones are reached.
    RySceneRecord* d = deep.Finish(100);
    EXPECT_EQ(RySceneVisibilityUpdate(d), 1);
    EXPECT_EQ(Visible(24).size(), 16u) << "the camera zone and fifteen levels beyond it";
    EXPECT_LE(d->regionCount, RY_SCENE_REGIONS);
}

TEST_F(VisibilityTest, ZonesOnThePathAreNotEnteredAgain)
{
    // Three zones around the camera, each joined to the other two.
    for (int i = 0; i < 3; ++i) {
        const int inst = w.AddInstance(0, 0, 3, 0.1f);
        // The boxes are identical, so the camera is inside all three and priority decides: zone 0
        // gets 2, the highest, and becomes the camera zone.
        w.AddZone({{-10, -10, -10}, {10, 10, 10}}, {int16_t(inst)}, uint8_t(2 - i));
    }
    const float plane[4] = {1, 0, 0, 0};
    const std::vector<float> quad = {0, -1, -1, 0, -1, 3, 0, 1, 3, 0, 1, -1};
    w.AddPortal(0, 1, quad, plane);
    w.AddPortal(1, 2, quad, plane);
    w.AddPortal(2, 0, quad, plane);
    // With a depth of 100 the scene's own limit cannot end the loop; the refusal to re-enter a
    // zone on the current path does.
    RySceneRecord* s = w.Finish(100);
    PlaceCamera(0, 0, 0);
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_EQ(s->cameraZone, 0);
    EXPECT_EQ(Visible(4), (std::vector<int>{0, 1, 2}));
    // Root, 0-1, 1-2, 2-0 (stopped), 0-2, 2-1, 1-0 (stopped).
    EXPECT_EQ(s->regionCount, 7);
}

TEST_F(VisibilityTest, SwitchesAndACameraOutsideEveryZone)
{
    w.AddInstance(0, 0, 5);
    w.AddZone({{-10, -10, -5}, {10, 10, 10}}, {0});
    w.AddZone({{-10, -10, 10}, {10, 10, 20}}, {});
    w.AddPortal(0, 1, Quad(-1, 1, -1, 1, 10), kPortalZ10);
    RySceneRecord* s = w.Finish();

    // With portal visibility off the update returns 0 and sets every bit, so filtering by the
    // array hides nothing.
    ryRndrScene.portalVisibility = 0;
    EXPECT_EQ(RySceneVisibilityUpdate(s), 0);
    for (uint8_t b : ryVisibleInstances) ASSERT_EQ(b, 0xFF);
    ryRndrScene.portalVisibility = 1;

    // No zone holds z = 500. The result is again 0, but here the array is all clear, so the return
    // value alone does not tell whether everything or nothing is marked.
    PlaceCamera(0, 0, 500);
    EXPECT_EQ(RySceneVisibilityUpdate(s), 0);
    EXPECT_EQ(s->cameraZone, -1);
    for (uint8_t b : ryVisibleInstances) ASSERT_EQ(b, 0);

    // A zero third visibility word leaves the array as it was.
    std::memset(ryVisibleInstances, 0x5A, sizeof ryVisibleInstances);
    s->visWord = 0;
    PlaceCamera(0, 0, 1);
    EXPECT_EQ(RySceneVisibilityUpdate(s), 0);
    EXPECT_EQ(ryVisibleInstances[0], 0x5A);
}

TEST_F(VisibilityTest, DebugDrawingShowsTheWalkWithoutChangingIt)
{
    const int near = w.AddInstance(0, 0, 5), through = w.AddInstance(0, 0, 15);
    w.AddZone({{-10, -10, -5}, {10, 10, 10}}, {int16_t(near)});
    w.AddZone({{-10, -10, 10}, {10, 10, 20}}, {int16_t(through)});
    w.AddPortal(0, 1, Quad(-1, 1, -1, 1, 10), kPortalZ10);
    RySceneRecord* s = w.Finish();
    // The debug lines go through the primitive code, which needs formats, a mesh arena, default
    // materials and a vertex buffer. The test supplies small ones of its own.
    FrameMemory memory;
    RyPrimInitFormats();
    std::vector<uint8_t> arenaBytes(1 << 16);
    uint8_t* cursor = arenaBytes.data();
    RyMemArena arena{&cursor, arenaBytes.data() + arenaBytes.size()};
    ryFrameMeshArena = &arena;
    RYMTL plain{};
    ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = &plain;
    // The frame pool an earlier test set up goes before this test's own replaces it.
    std::free(ryDynamicVertexBuffer.base);
    ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
    ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 16, 1));
    ryDynamicVertexBuffer.capacity = 1 << 16;
    for (auto& c : g_PrimContext) c = RyPrimContext{};

    // On for this one update only, so the vertex count below comes from a single walk.
    ryRndrScene.debugDraw = 1;
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    ryRndrScene.debugDraw = 0;
    EXPECT_EQ(Visible(4), (std::vector<int>{near, through}));
    // Root: four rays and four edges; the portal: four edges and four exit rays; two vertices each.
    EXPECT_EQ(ryDynamicVertexBuffer.used, 16u * 2u * g_PrimVertexFormats[5].stride);

    // The arena and material are locals of this test, so the globals must let go of them before it
    // returns. Resetting the buffer after the free keeps the next test's free from releasing the
    // same memory twice.
    ryFrameMeshArena = nullptr;
    std::free(ryDynamicVertexBuffer.base);
    ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
    ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = nullptr;
}

TEST_F(VisibilityTest, BadIndicesInTheZoneDataAreSkipped)
{
    const int a = w.AddInstance(0, 0, 5);
    // Values on both sides of the range: -3 and 5000 are just outside or beyond it, and 4999 is
    // the last one that fits. The geometry has a single instance, so the limit shown here is the
    // size of the bit array and not the instance count.
    w.AddZone({{-10, -10, -5}, {10, 10, 10}}, {int16_t(a), -3, 4999, 5000, 32000});
    w.AddZone({{-10, -10, 10}, {10, 10, 20}}, {int16_t(a), 7000});
    w.AddPortal(0, 1, Quad(-1, 1, -1, 1, 10), kPortalZ10);
    RySceneRecord* s = w.Finish();
    w.portalLists[0].push_back(40);         // no such portal
    // The push_back may have moved the list, so the zone's pointer is taken again along with the
    // larger count.
    w.zones[0].portals = w.portalLists[0].data();
    w.zones[0].portalCount = 2;
    w.portals[0].secondZone = 9;            // no such zone
    EXPECT_EQ(RySceneVisibilityUpdate(s), 1);
    EXPECT_TRUE(RyVisibleInstance(ryVisibleInstances, a));
    EXPECT_TRUE(RyVisibleInstance(ryVisibleInstances, 4999)) << "the camera zone marks what the array holds";
    EXPECT_FALSE(RyVisibleInstance(ryVisibleInstances, 5000));
}

// ---------------------------------------------------------------------------
// Scene drawing

struct SceneDrawTest : ::testing::Test {
    // Shared set-up for the drawing tests: three instances side by side at z = 10, each with a
    // matrix item and a geometry item. Instances 0 and 2 use material 0 and instance 1 uses
    // material 1.
    FrameMemory memory;
    MaterialPool pool;
    RYMTL* mtl[2] = {};
    RYMTL* materials[2] = {};
    float matrixRecords[3][32] = {};
    uint8_t geometry[3][16] = {};
    RyDListCmd items[6] = {};
    // Material index and item index for each level. The item index names the geometry item, and
    // the matrix item is the one just before it: index 3 means items 2 and 3.
    uint32_t mi0[1] = {0}, ii0[1] = {1};
    uint32_t mi1[1] = {1}, ii1[1] = {3};
    uint32_t mi2[1] = {0}, ii2[1] = {5};
    RySceneLevel levels[3] = {};
    float thresholds[3] = {0, 0, 0};
    float boxes[3][8] = {{0, 0, 10, 0, 1, 1, 1, 0}, {2, 0, 10, 0, 1, 1, 1, 0}, {-2, 0, 10, 0, 1, 1, 1, 0}};
    uint8_t flags[3] = {RY_INST_PRESENT, RY_INST_PRESENT, RY_INST_PRESENT};
    float fades[3][2] = {};
    // One bit per material; the draw sets it when the material is used.
    uint32_t used[1] = {0};
    RySceneGeometry block = {};

    // Also called by hand inside one test to start each case afresh. It does not restore instance
    // flags or fade pairs, so a test that changes them within a loop has to write them again.
    void SetUp() override
    {
        RyRenderStateEmitReset(); // the frame memory is handed out again
        ryRenderState.serial = 1;  // a render state that has seen changes
        RyDListFrameReset();
        for (int i = 0; i < 2; ++i) {
            mtl[i] = RyMtlCreate(1, 0, 1, uint16_t(i));
            RyMtlUpdate(mtl[i]);
            materials[i] = mtl[i];
        }
        RyDListProcessQueues();
        for (int i = 0; i < 3; ++i) {
            items[2 * i] = {RY_DL_MATRIX, 3, 0, 0, RyDListOperand(matrixRecords[i])};
            items[2 * i + 1] = {179, 3, 0, 0, RyDListOperand(geometry[i])};
            // A marker that no draw in these tests writes. Still finding 7 afterwards means the
            // instance was skipped before its opacity was stored.
            matrixRecords[i][15] = 7.0f;
        }
        levels[0] = {1, 0, mi0, ii0};
        levels[1] = {1, 0, mi1, ii1};
        levels[2] = {1, 0, mi2, ii2};
        block.items = items;
        block.itemCount = 6;
        block.levels = levels;
        block.levelCount = 3;
        block.thresholds = thresholds;
        block.boxes = boxes;
        block.instanceFlags = flags;
        block.instanceCount = 3;
        block.materials = materials;
        block.materialCount = 2;
        block.usedMaterials = used;
        block.flags = 0;
        used[0] = 0;
        PlaceCamera();
        ryRndrScene = RyRndrSceneSwitches{};
        ryRndrSubmit = RyRndrSubmitState{};
        ryCurrentView = 0;
        ryViewTable[0] = RYVIEW{};
        std::memset(ryViewLightMasks, 0, sizeof ryViewLightMasks);
        RyEngineSettings.shadowsEnabled = 0;
    }
    void TearDown() override
    {
        ryRndrScene = RyRndrSceneSwitches{};
        ryRndrSubmit = RyRndrSubmitState{};
    }
    // Reads the stream of static geometry; specials go to the material's dyn_list instead.
    // Commands pile up across draws until the list is reset.
    std::vector<RyDListCmd> Scene(int i) const { return Commands(mtl[i]->dlistRecord->st_list); }
};

TEST_F(SceneDrawTest, StaticInstancesCopyTheirItemPairsOncePerFrame)
{
    RySceneDraw(&block);
    const std::vector<RyDListCmd> a = Scene(0);
    // Two commands for each of instances 0 and 2, in instance order, while material 1 gets the
    // single pair of instance 1.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].opcode, RY_DL_MATRIX);
    EXPECT_EQ(a[0].operand, items[0].operand);
    EXPECT_EQ(a[1].opcode, 179);
    EXPECT_EQ(a[1].kind, 3);
    EXPECT_EQ(a[3].operand, items[5].operand);
    EXPECT_EQ(Scene(1).size(), 2u);
    // Bits 0 and 1, so both materials were used.
    EXPECT_EQ(used[0], 3u);
    EXPECT_FLOAT_EQ(matrixRecords[0][15], 1.0f) << "the scene's matrix record carries the opacity";
    EXPECT_TRUE(block.flags & RY_BLOCK_DRAWN);

    RySceneDraw(&block);
    EXPECT_EQ(Scene(0).size(), 4u) << "drawn once between resets";
    // Cleared so that the drawing switch is what stops the next draw, not the mark left by the
    // first one.
    block.flags &= ~RY_BLOCK_DRAWN;
    ryRndrScene.sceneDrawing = 0;
    RySceneDraw(&block);
    EXPECT_EQ(Scene(0).size(), 4u);
}

// The views cut from a split screen each draw the scene once in a frame;
// other views share one drawing.
TEST_F(SceneDrawTest, ARecordDrawsOncePerSplitViewInAFrame)
{
    RySceneRecord record;
    RySceneRecordInit(&record);
    record.geometry = &block;
    block.scene = &record;
    // The view table outlives the test, so both counts are kept and put back at the end.
    const int32_t saved[2] = {ryViewTable[1].points.count, ryViewTable[2].points.count};
    ryCurrentView = 1;
    RySceneDrawRecord(&record);
    ASSERT_EQ(Scene(0).size(), 4u);
    ryCurrentView = 2;
    RySceneDrawRecord(&record);
    EXPECT_EQ(Scene(0).size(), 4u) << "whole views draw it once";
    // Starts a new frame, which lets the record draw again. Nothing resets the stream, so the
    // counts rise by 4 with each real drawing: 4, then 8, then 12.
    ryFrameNumber += 1;
    ryViewTable[1].points.count = ryViewTable[2].points.count = 4;
    ryCurrentView = 1;
    RySceneDrawRecord(&record);
    ASSERT_EQ(Scene(0).size(), 8u);
    RySceneDrawRecord(&record);
    EXPECT_EQ(Scene(0).size(), 8u) << "once in the view";
    ryCurrentView = 2;
    RySceneDrawRecord(&record);
    EXPECT_EQ(Scene(0).size(), 12u) << "again in the other split view";
    ryViewTable[1].points.count = saved[0];
    ryViewTable[2].points.count = saved[1];
    ryCurrentView = 0;
    block.scene = nullptr;
}

TEST_F(SceneDrawTest, AHiddenSceneEntryIsSkippedUntilItIsVisibleAgain)
{
    RyGScene scene;
    RySceneDisplay display{};
    display.scene = &scene;
    scene.displayRecord = &display;
    RySceneRecord record;
    RySceneRecordInit(&record);
    record.file = &scene;
    record.geometry = &block;
    block.scene = &record;

    // Not in the table: nothing changes, and the scene draws.
    RySetSceneVisible(nullptr, &scene, 0);
    // The field is 0 although the scene counts as shown, so an unregistered display does not hide
    // its scene. Registering it sets the field to 1.
    EXPECT_EQ(display.visible, 0);
    EXPECT_TRUE(RySceneShown(&scene));
    RySetSceneVisible(nullptr, nullptr, 0);

    RySceneDisplayRegister(&display);
    EXPECT_EQ(display.visible, 1);
    RySetSceneVisible(nullptr, &scene, 0);
    RySceneDrawRecord(&record);
    EXPECT_TRUE(Scene(0).empty());
    // A hidden record must not be marked as drawn, or showing it again within the same frame would
    // draw nothing.
    EXPECT_FALSE(block.flags & RY_BLOCK_DRAWN);

    RySetSceneVisible(nullptr, &scene, 1);
    RySceneDrawRecord(&record);
    EXPECT_EQ(Scene(0).size(), 4u);
    EXPECT_TRUE(block.flags & RY_BLOCK_DRAWN);

    // Takes the display out of the table before this local goes out of scope.
    RySceneDisplayUnregister(&display);
    block.scene = nullptr;
    RySceneRecordFree(&record);
}

TEST_F(SceneDrawTest, AbsentHiddenAndFadedInstances)
{
    struct Case {
        uint8_t flags;
        float nearD, farD;
        size_t commands;  // in material 0's scene stream (instances 0 and 2)
        float opacity;    // left in instance 0's matrix record
    };
    // Instance 2 always contributes 2 commands, and instance 0 adds 2 more when drawn. At distance
    // 10, a fade from 5 to 15 gives (15 - 10) / (15 - 5) = 0.5, while a fade ending at 8 is
    // already over.
    const Case cases[] = {
        {RY_INST_PRESENT, 0, 0, 4, 1.0f},
        {0, 0, 0, 2, 7.0f},
        {RY_INST_PRESENT | RY_INST_HIDDEN, 0, 0, 2, 7.0f},
        {RY_INST_PRESENT | RY_INST_FADE, 5, 15, 4, 0.5f},   // distance 10
        {RY_INST_PRESENT | RY_INST_FADE, 2, 8, 2, 7.0f},    // beyond: skipped, record untouched
    };
    for (const Case& c : cases) {
        SetUp();
        flags[0] = c.flags;
        fades[0][0] = c.nearD, fades[0][1] = c.farD;
        block.fadePairs = (c.flags & RY_INST_FADE) ? fades : nullptr;
        RySceneDraw(&block);
        EXPECT_EQ(Scene(0).size(), c.commands) << int(c.flags);
        EXPECT_FLOAT_EQ(matrixRecords[0][15], c.opacity) << int(c.flags);
    }
}

TEST_F(SceneDrawTest, ZoneFilteringHidesWhatTheWalkDidNotMark)
{
    RySceneRecord record;
    RySceneRecordInit(&record);
    record.zoneSet = 1;
    record.geometry = &block;
    block.scene = &record;
    // No portals: the update leaves the array alone, which we fill by hand.
    std::memset(ryVisibleInstances, 0, sizeof ryVisibleInstances);
    // Instance 1 has no bit and is dropped. Instance 2 has none either but is exempt from
    // filtering, so material 0 still gets two pairs.
    ryVisibleInstances[0] = 0x1; // only instance 0
    record.visible = ryVisibleInstances;
    flags[2] = RY_INST_PRESENT | RY_INST_NO_BOX_TEST; // not filtered
    RySceneDraw(&block);
    EXPECT_EQ(Scene(0).size(), 4u);
    EXPECT_TRUE(Scene(1).empty());

    // Flag bit 0 of the record: no static instance at all.
    block.flags = 0;
    // Emptied so that the next count covers the second draw alone.
    for (RYMTL* m : mtl) m->dlistRecord->st_list.Reset();
    record.visFlags = 1;
    // The update clears bits 0, 2 and 4; set them again through the zone source.
    RySceneDraw(&block);
    EXPECT_EQ(Scene(0).size(), 4u) << "bit 0 is cleared before the walk";
}

TEST_F(SceneDrawTest, HiddenInstancesStillCastIntoTheSplitsOfSceneCastingLights)
{
    RyDynamicLight light;
    RyShadowCascade split = {};
    const float planes[2][4] = {{1, 0, 0, 5}, {-1, 0, 0, 5}}; // x in [-5, 5]
    // The three boxes lie between x = -3 and x = 3, well inside the split, so being left out of
    // the caster list is due to flags and not to position.
    split.planes = planes;
    split.outerPlaneCount = 2;
    light.type = 2;
    light.shadowMode = 1;
    light.cascades[0] = &split;
    light.cascadeCounts[0] = 1;
    light.cascadeListCounts[0] = 1;
    // Gives -1 at any point, so this plane treats all instances alike wherever they stand.
    const float noPlane[4] = {0, 0, 0, -1};
    std::memcpy(light.depthPlanes[0], noPlane, sizeof noPlane);
    ryViewTable[0].lights[0] = &light;
    ryViewTable[0].lightCountCopy = 1;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 2;
    // Hidden but present: skipped by the scene stream, yet still able to cast. Without the present
    // bit, as for instance 1, neither happens.
    flags[0] = RY_INST_PRESENT | RY_INST_HIDDEN;
    flags[1] = RY_INST_HIDDEN; // not present: casts nothing either

    light.terrainShadows = 0;
    RySceneDraw(&block);
    EXPECT_TRUE(Commands(split.casters[RyMtlShadowClass(mtl[0])]).empty()) << "the light's scene cast switch is off";
    EXPECT_EQ(Scene(0).size(), 2u) << "the hidden instance is not drawn; instance 2 is";

    block.flags = 0;
    light.terrainShadows = 1;
    RySceneDraw(&block);
    const std::vector<RyDListCmd> casters = Commands(split.casters[RyMtlShadowClass(mtl[0])]);
    ASSERT_EQ(casters.size(), 3u) << "instance 0 only (instance 2 is no caster): material, matrix item, geometry";
    EXPECT_EQ(casters[0].opcode, RY_DL_MATERIAL);
    EXPECT_EQ(casters[2].operand, items[1].operand);
    // Caster lists are kept per shadow class, not per material. If both materials share a class
    // this is the list checked above, so it may hold commands.
    EXPECT_TRUE(Commands(split.casters[RyMtlShadowClass(mtl[1])]).empty() ||
                RyMtlShadowClass(mtl[1]) == RyMtlShadowClass(mtl[0]));

    // The split is declared after the light and is therefore destroyed first, so the light drops
    // its pointer here. SetUp resets the shadow switch but not the shadow method, which is why the
    // test does that itself.
    light.cascades[0] = nullptr;
    ryViewTable[0] = RYVIEW{};
    RyEngineSettings.shadowsEnabled = 0;
    RyEngineSettings.shadowMethod = 0;
}

TEST_F(SceneDrawTest, SpecialsDrawWithTheirFadeAndLinkedMatrix)
{
    RySpecial specials[2] = {};
    RySceneLevel specialLevel = {1, 0, mi1, ii1};
    float t[2] = {0, 0};
    for (RySpecial& s : specials) {
        std::memcpy(&s.matrix, RyMtxIdentity, sizeof s.matrix);
        // Moves the special to z = 10, in front of the camera; the check on the matrix record
        // looks for this value.
        s.matrix.m[3][2] = 10.0f;
        for (int j = 0; j < 3; ++j) s.extentA[j] = -1, s.extentB[j] = 1;
        s.levelPtr = &specialLevel;
        s.levelDistances.data = t;
        s.levelDistances.count = 1;
        s.levelDistances.capacity = 2;
        s.instance = 1;
        s.flags = 2;
    }
    // Bit 16 turns the fade on and the bits from 17 up hold its strength, so 128 becomes 128 /
    // 255, about 0.5. The second special has no fade.
    specials[0].flags |= (1u << 16) | (128u << 17);
    specials[1].linkPtr = reinterpret_cast<void*>(intptr_t(-1));
    block.specials = specials;
    block.specialCount = 2;
    block.levels = nullptr; // specials only
    block.levelCount = 0;

    // The light-set hook runs inside each special's draw and sees the fade.
    struct Spy : RyLightSetParams {
        std::vector<float> alphas;
        void Hook(const float*, RyObjectLighting*) override
        {
            // Stores -1 when no fade is active, a value a real alpha cannot have, so both cases
            // fit in one list.
            alphas.push_back(ryRenderStateFade.active ? ryRenderStateFade.alpha : -1.0f);
        }
    } spy;
    ryLightSets = RyLightSetSystem{};
    ryLightSets.enabled = ryLightSets.hasSets = 1;
    ryLightSets.override = &spy;
    specialLevel.id = 1;
    const uint8_t savedFlag = RyRenderSetFlagByte(1);
    RySceneDraw(&block);
    RyRenderSetFlagByte(savedFlag);
    // Drops the pointer to the local spy before it goes out of scope, and turns the hook off for
    // later tests.
    ryLightSets = RyLightSetSystem{};
    ASSERT_EQ(spy.alphas.size(), 2u);
    EXPECT_FLOAT_EQ(spy.alphas[0], 128.0f / 255.0f);
    EXPECT_EQ(spy.alphas[1], -1.0f) << "the next special draws without the fade";
    // Options set while drawing a special must not stay on for whatever is drawn next.
    EXPECT_EQ(ryRenderOptions.active, 0u);

    const std::vector<RyDListCmd> own = Commands(mtl[1]->dlistRecord->dyn_list);
    std::vector<const float*> records;
    // Picks out the matrix commands, one per special in drawing order, so the second record
    // belongs to the linked special. Its z translation is at index 11 of the record, against row
    // 3, column 2 in the special's matrix.
    for (const RyDListCmd& c : own)
        if (c.opcode == RY_DL_MATRIX) records.push_back(RyDListOperandPtr<const float>(c.operand));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FLOAT_EQ(records[1][11], 10.0f) << "an all-ones link draws at the special's own matrix";

    // Invisible specials and switched-off layers are skipped.
    block.flags = 0;
    // Each special is ruled out in its own way: the first loses its visible bit, and the second is
    // put on layer 1, which is then switched off.
    specials[0].flags &= ~2u;
    specials[1].flags |= 1u << 26;
    ryRndrScene.drawLayers[1] = 0;
    mtl[1]->dlistRecord->dyn_list.Reset();
    RySceneDraw(&block);
    EXPECT_TRUE(Commands(mtl[1]->dlistRecord->dyn_list).empty());
}

} // namespace
