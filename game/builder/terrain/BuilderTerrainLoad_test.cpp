/*
 * Loads terrains from short level texts and checks the resulting grid, walls, shades, materials
 * and collision. The first fixture supplies a world, a level record and an arena, and shuts the
 * terrain down after each test; the second adds a physics scene, so that rays can measure the
 * ground while it settles, changes size and is unloaded. The material tests build their own scenes
 * and special lists and compare what the name lookup finds with the first part of the special
 * filed under that name.
 */
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include "game/builder/BuilderModes.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/levels/LevelSets.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "physics/Agent.h"
#include "physics/ComplexGeom.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/RySpecialScene_test.h"

#include <cstdio>
#include <string>

namespace {

// A builder level's world with an arena for the terrain record.
class BuilderTerrainLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No builder: its changed flag would hold the settling.
        savedEditor_ = theBuilderEditor;
        theBuilderEditor = nullptr;
        // 2 MB, which has to hold the terrain record and the row meshes that are made from the
        // same region.
        arena.resize(2u << 20);
        world.bufferStart = world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        level.flags2 = kLevel2BuiltByBuilder;
        world.level = &level;
    }
    // The terrain goes first, while the world it points to and the arena it lives in still exist.
    void TearDown() override
    {
        if (world.builderTerrain)
            BuilderTerrain_Shutdown(world.builderTerrain);
        theBuilderEditor = savedEditor_;
    }
    // The result is read from the world, so null means that the load made no terrain, and after a
    // refused second load it is the earlier one.
    BuilderTerrain* Load(const std::string& text)
    {
        BuilderTerrain_LevelLoad(&world, text.c_str());
        return world.builderTerrain;
    }

    std::vector<uint8_t> arena;
    WorldInfo world;
    LevelRecord level;

private:
    BuilderEditor* savedEditor_ = nullptr;
};

} // namespace

TEST_F(BuilderTerrainLoadTest, WithoutABlockTheDefaultGridAndWallsApply)
{
    // The text holds a comment and a word the terrain has no keyword for; neither stops the load.
    BuilderTerrain* t = Load("; a level without a terrain block\nfog_start 10\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->initialised, 1u);
    EXPECT_EQ(t->gridSize, 72);
    EXPECT_FLOAT_EQ(t->cellSize, 0.3048f);
    EXPECT_FLOAT_EQ(t->origin[0], -9.7536f);
    EXPECT_FLOAT_EQ(t->origin[1], -0.005f);
    EXPECT_FLOAT_EQ(t->origin[2], 9.7536f);
    // The grid is 72 * 0.3048 = 21.9456 wide. From the origin that gives -9.7536 + 21.9456 =
    // 12.192 in x and 9.7536 - 21.9456 = -12.192 in z.
    EXPECT_NEAR(t->bounds[3], 12.192f, 1e-4f);
    EXPECT_NEAR(t->bounds[2], -12.192f, 1e-4f);
    // The middle of the grid is x = 1.2192 and a plate measures 2.4384, so the side walls stand
    // 1.5 plates, or 3.6576, to each side. The back wall is two plates from the lowest z: -12.192
    // + 4.8768 = -7.3152.
    EXPECT_NEAR(t->wallLeftX, -2.4384f, 1e-4f);
    EXPECT_NEAR(t->wallRightX, 4.8768f, 1e-4f);
    EXPECT_NEAR(t->wallBackZ, -7.3152f, 1e-4f);
    EXPECT_NEAR(world.builderAreaCentre[0], (-2.4384f + 4.8768f) / 2, 1e-4f);
    EXPECT_EQ(t->activeRange[1], 72);
    // BuilderTerrain_Init does not set the brush and cursor fields; these values come from the
    // record's own initialisers.
    EXPECT_EQ(t->brushRadius[1], 3);
    EXPECT_EQ(t->cursorI[0], -1);
    EXPECT_EQ(t->cursorSnap[0], 1);
    EXPECT_EQ(level.farClip, 50);
    EXPECT_FLOAT_EQ(level.nearClip, 0.5f);
    ASSERT_NE(t->tileMap, nullptr);
    int16_t x = 0, z = 0;
    t->tileMap->GetGridSize(x, z);
    EXPECT_EQ(x, 72);
    // A second load keeps the terrain it has.
    BuilderTerrain_LevelLoad(&world, "grid_size 10\n");
    EXPECT_EQ(world.builderTerrain, t);
    EXPECT_EQ(t->gridSize, 72);
}

TEST_F(BuilderTerrainLoadTest, OnlyBuilderLevelsGetATerrain)
{
    level.flags2 = 0;
    EXPECT_EQ(Load("builderterrain_start\nbuilderterrain_end\n"), nullptr);
}

TEST_F(BuilderTerrainLoadTest, ABasePlateLevelPutsTheSideWallsAtTheGridEdges)
{
    // The flag is added to the builder flag, not put in its place, since without that one no
    // terrain would be made.
    level.flags2 |= kLevel2BaseplateBuilder;
    BuilderTerrain* t = Load("");
    // An empty text cannot be opened: the terrain stays uninitialised.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->initialised, 0u);
    // Needed before the next load, which would otherwise keep the uninitialised terrain.
    BuilderTerrain_Shutdown(t);
    EXPECT_EQ(world.builderTerrain, nullptr);
    // A single newline is enough for the parser to open, and then the defaults are used.
    t = Load("\n");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->wallLeftX, t->bounds[0]);
    EXPECT_FLOAT_EQ(t->wallRightX, t->bounds[3]);
}

TEST_F(BuilderTerrainLoadTest, TheBlocksKeywordsAndWhereTheyStand)
{
    // pos_x stands before the start word and still counts, while pos_y after the end word is not
    // read and keeps -0.005. The text also covers a keyword in capitals, a comment behind a value
    // and a keyword without one.
    BuilderTerrain* t = Load("pos_x 1.5\n"
                             "builderterrain_start\n"
                             "  GRID_SIZE 40 ; in capitals\n"
                             "  tile_width\n"
                             "  pos_z -2\n"
                             "  safety\n"
                             "builderterrain_end\n"
                             "pos_y 7\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gridSize, 40);
    EXPECT_EQ(t->tileWidth, 4); // a keyword without a value changes nothing
    EXPECT_FLOAT_EQ(t->origin[0], 1.5f);
    EXPECT_FLOAT_EQ(t->origin[1], -0.005f);
    EXPECT_FLOAT_EQ(t->origin[2], -2.0f);
    EXPECT_NEAR(t->uvPerMetre, 10.0f / 40.0f / 0.3048f, 1e-5f);
}

TEST_F(BuilderTerrainLoadTest, OutOfRangeBlockValuesKeepTheDefaults)
{
    // Each text breaks the size, the width and one coordinate at once, from below the range and
    // then from above or at its edge, with nan and inf for the two position axes.
    for (const char* text : {"grid_size 0\ntile_width -3\npos_x nan\n", "grid_size 75\ntile_width 0\npos_z inf\n"}) {
        BuilderTerrain* t = Load(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->gridSize, 72) << text;
        EXPECT_EQ(t->tileWidth, 4) << text;
        EXPECT_FLOAT_EQ(t->origin[0], -9.7536f);
        EXPECT_FLOAT_EQ(t->origin[2], 9.7536f);
        BuilderTerrain_Shutdown(t);
        world.builderTerrain = nullptr;
    }
}

TEST(BuilderTerrainShades, GreysRunFromTheLowestToTheHighestCorner)
{
    BuilderTerrain_BuildShadeTable();
    // Covers both slopes and the turn at height 0. Height -17 gives 0.6167 * 127 = 78.3, so 78. At
    // 12 the summed factor falls just short of 1, so the cut gives 126 rather than 127, and 13
    // then goes to 128.
    struct Case {
        int height, grey;
    } cases[] = {{-18, 76}, {-17, 78}, {-2, 110}, {-1, 112}, {0, 114}, {12, 126}, {13, 128}, {60, 177}};
    for (const Case& c : cases) {
        // The table starts at the lowest corner height, hence the offset of 18.
        const uint8_t* e = gTerrainShadeTable[c.height + 18];
        EXPECT_EQ(e[0], c.grey) << c.height;
        EXPECT_EQ(e[1], c.grey);
        EXPECT_EQ(e[2], c.grey);
        EXPECT_EQ(e[3], 127);
    }
}

namespace {

// A pose without rotation: the last row of the matrix carries the position.
KineMatrix Pose(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

// A builder level loaded into a real physics scene.
class BuilderTerrainLevelTest : public BuilderTerrainLoadTest {
protected:
    // The scene has to be on the world before a test calls Load, because BuilderTerrain_Init adds
    // the body only to a scene that is already there.
    void SetUp() override
    {
        BuilderTerrainLoadTest::SetUp();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        world.physicsScene = scene;
    }
    // The order matters: the terrain's body leaves the scene first, then the test's own bodies,
    // and the scene is deleted once it is empty of both.
    void TearDown() override
    {
        BuilderTerrainLoadTest::TearDown();
        for (RigidBody* b : bodies) {
            scene->RemoveEntity(b);
            delete b;
        }
        delete scene;
    }
    // The height a ray straight down at (x, z) lands on; none: below -10.
    float GroundAt(float x, float z)
    {
        // The ray runs from y = 5 down to y = -10. A fraction of 1/3 means ground at 5 - 15 / 3 =
        // 0. A miss, or a first hit on something other than the terrain, gives -11, which no
        // ground on the ray can give.
        KineRay ray;
        ray.origin = KineVec(x, 5.0f, z);
        ray.displacement = KineVec(0.0f, -15.0f, 0.0f);
        FirstPointCollector hit;
        if (!scene->CastRay(ray, hit) || hit.entity != world.builderTerrain->body)
            return -11.0f;
        return 5.0f - 15.0f * hit.GetFraction();
    }

    KineScene* scene = nullptr;
    std::vector<RigidBody*> bodies;
};

} // namespace

TEST_F(BuilderTerrainLevelTest, EditedGroundSettlesIntoThePhysicsScene)
{
    // 24 cells of 0.3048 are 7.3152 wide, so an origin at half of that, 3.6576, centres the grid
    // on the world's zero point.
    BuilderTerrain* t = Load("; the level text\n"
                             "builderterrain_start\n"
                             "grid_size 24\n"
                             "pos_x -3.6576\n"
                             "pos_z 3.6576\n"
                             "builderterrain_end\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->body->scene, scene);
    const float cs = t->cellSize;
    // A point in cell (10, 12), close to its high x edge; one cell size further on in x it falls
    // into the unedited cell (11, 12).
    const float x = t->origin[0] + 10.9f * cs, z = t->origin[2] - 12.5f * cs;
    EXPECT_NEAR(GroundAt(x, z), 0.0f, 1e-4f);

    // A crate resting on the cell is refreshed when the ground under it moves.
    bodies.push_back(kinetest::MakeBoxBody(KineVec(0.05f, 0.05f, 0.05f, 0), Pose(x - 0.6f * cs, 0.05f, z), 1.0f));
    scene->AddEntity(bodies.back());

    // The step limit of 0 keeps the neighbours flat, which the check at x + cs relies on.
    BuilderTerrain_RaiseLowerArea(t, 10, 12, 1, 1, 6, 0, -18, 60);
    int frames = 0;
    for (; t->dirty && frames < 100; ++frames) {
        BuilderTerrain_UpdateSettle(t);
        // The settle has already run three times when frames is 2, so the ground stands three
        // steps high. Collision follows during the settling, not just at its end.
        if (frames == 2) {
            EXPECT_NEAR(GroundAt(x, z), 3 * 0.03048f, 1e-4f);
        }
    }
    // Six calls move the ground by one step each, and a seventh finds nothing to do and clears
    // dirty. The limit of 100 merely keeps a settle that never ends from hanging the test.
    EXPECT_EQ(frames, 7);
    EXPECT_NEAR(GroundAt(x, z), 6 * 0.03048f, 1e-4f);
    EXPECT_NEAR(GroundAt(x + cs, z), 0.0f, 1e-4f);

    // A saved section of another size resizes the collision with it.
    std::vector<uint8_t> image(kTerrainSectionBytes, 0);
    // The low bytes of the two big-endian header words: version 1 and a grid size of 12.
    image[3] = 1;
    image[7] = 12;
    // Cell (3, 4) starts at byte 8 + (3 * 74 + 4) * 4 = 912. The rows are 74 cells long even
    // though the grid is 12, because the section stores the full square.
    image[8 + (3 * 74 + 4) * 4 + 0] = image[8 + (3 * 74 + 4) * 4 + 1] = 10;
    image[8 + (3 * 74 + 4) * 4 + 2] = image[8 + (3 * 74 + 4) * 4 + 3] = 10;
    const uint8_t* cursor = image.data();
    ASSERT_EQ(BuilderTerrain_ReadSection(t, &cursor), 1);
    EXPECT_EQ(t->gridSize, 12);
    // Read at the middle of cell (3, 4) without any settle call, since a loaded section is shown
    // at once.
    EXPECT_NEAR(GroundAt(t->origin[0] + 3.5f * cs, t->origin[2] - 4.5f * cs), 10 * 0.03048f, 1e-4f);
    // In x the point at 10.9 cells would still be inside the 12; in z, at 12.5 cells, it is
    // outside.
    EXPECT_EQ(GroundAt(x, z), -11.0f); // beyond the smaller grid

    // The level's unload takes the terrain out of the scene and off the world.
    RigidBody* body = t->body;
    // The unload runs with empty services, so it can't call into anything installed elsewhere, and
    // the saved ones return right after.
    const WorldLoadServices savedLoad = gWorldLoad;
    gWorldLoad = WorldLoadServices{};
    world.inUse = 1;
    WorldInfo_Unload(&world);
    gWorldLoad = savedLoad;
    EXPECT_EQ(world.builderTerrain, nullptr);
    // The record can still be read here, because it lies in the fixture's own arena. The kept body
    // pointer is compared by address only, as the body itself has been deleted.
    EXPECT_EQ(t->body, nullptr);
    KineList<Entity> all;
    // Room for 64 entries is lent to the list, far more than the one crate left in the scene
    // needs.
    Entity* storage[64];
    all.array = storage;
    all.capacity = 64;
    scene->GetBodies(all);
    for (int32_t i = 0; i < all.count; ++i)
        EXPECT_NE(all.array[i], body);
    // A new load of the same world makes a new terrain.
    EXPECT_NE(Load("\n"), nullptr);
}

// The grass and rock come from the level's specials of those names: the first
// part's material of each; a level without them draws no ground.
TEST(BuilderTerrainMaterials, TheLevelsNamedSpecialsGiveTheirFirstPartsMaterial)
{
    ry::test::SpecialScene scene;
    scene.specials[1].namePtr = "grassTest";
    scene.specials[3].namePtr = "rockTest";
    WorldInfo world;
    // Ties the list of specials to this world, so that names filed in it are found through the
    // world.
    gizmo_test::LevelSpecialList list(world);
    gizmo_test::NamedSpecial grass(RyHSpecial{&scene.scene, &scene.specials[1]});
    gizmo_test::NamedSpecial rock(RyHSpecial{&scene.scene, &scene.specials[3]});
    grass.File(list, "grassTest");
    rock.File(list, "rockTest");
    const RyHSpecial grassHandle{&scene.scene, &scene.specials[1]};
    const RyHSpecial rockHandle{&scene.scene, &scene.specials[3]};
    RYMTL* const grassPart = RySpecialGetPart(&grassHandle, 0);
    RYMTL* const rockPart = RySpecialGetPart(&rockHandle, 0);
    ASSERT_NE(grassPart, nullptr);
    ASSERT_NE(rockPart, nullptr);
    // If both specials shared one material, a lookup that mixed up the names would still pass.
    ASSERT_NE(grassPart, rockPart);
    EXPECT_EQ(BuilderTerrain_FindMaterial(&world, "grassTest"), grassPart);
    EXPECT_EQ(BuilderTerrain_FindMaterial(&world, "rockTest"), rockPart);
    EXPECT_EQ(BuilderTerrain_FindMaterial(&world, "sandTest"), nullptr);
    // Without a world the world's own specials are not searched, and the result is null.
    EXPECT_EQ(BuilderTerrain_FindMaterial(nullptr, "grassTest"), nullptr);

    BuilderTerrain terrain;
    BuilderTerrain_FindMaterials(&terrain, &world);
    EXPECT_EQ(terrain.grassMaterial, grassPart);
    EXPECT_EQ(terrain.rockMaterial, rockPart);
    // The terrain still holds both materials from the previous call, so this shows that a failed
    // search clears them.
    WorldInfo bare;
    BuilderTerrain_FindMaterials(&terrain, &bare);
    EXPECT_EQ(terrain.grassMaterial, nullptr);
    EXPECT_EQ(terrain.rockMaterial, nullptr);
}

// A builder level keeps no grass or rock of its own: the builder's game-wide
// set (its default set) gives them; the level's own object of a name wins.
TEST(BuilderTerrainMaterials, TheBuildersGameWideSetGivesThemWhenTheLevelHasNone)
{
    ry::test::SpecialScene scene;
    scene.specials[1].namePtr = "grassTest";
    scene.specials[3].namePtr = "rockTest";
    const RyHSpecial grassHandle{&scene.scene, &scene.specials[1]};
    const RyHSpecial rockHandle{&scene.scene, &scene.specials[3]};
    SpecialSystem setSpecials;
    SpecialSystem_Init(&setSpecials);
    LevelSet set;
    // The set goes by the name of the builder's default set, the one the lookup falls back on.
    std::snprintf(set.name, sizeof set.name, "BuilderDefault");
    set.specials = &setSpecials;
    // One node serves as both head and tail, which makes a list of a single set.
    LevelSetNode node{nullptr, nullptr, &set};
    LevelSetList list;
    list.head = list.tail = &node;
    list.count = 1;
    // Puts the global back when the test leaves, also when an ASSERT returns early. Declared after
    // the list, it is destroyed before it, so the global never points at a list that is gone.
    struct Installed {
        LevelSetList* const kept = gBuilderSetList;
        explicit Installed(LevelSetList* l) { gBuilderSetList = l; }
        ~Installed() { gBuilderSetList = kept; }
    } installed(&list);
    gizmo_test::NamedSpecial grass(grassHandle);
    gizmo_test::NamedSpecial rock(rockHandle);
    grass.File(&setSpecials, "grassTest");
    rock.File(&setSpecials, "rockTest");

    // This world has no specials of its own, so both materials can come only from the installed
    // set.
    WorldInfo world;
    BuilderTerrain terrain;
    BuilderTerrain_FindMaterials(&terrain, &world);
    EXPECT_EQ(terrain.grassMaterial, RySpecialGetPart(&grassHandle, 0));
    EXPECT_EQ(terrain.rockMaterial, RySpecialGetPart(&rockHandle, 0));
    ASSERT_NE(terrain.grassMaterial, nullptr);

    // A second scene gives the level a grass of its own, while the set's grass stays filed under
    // the same name.
    ry::test::SpecialScene level;
    level.specials[1].namePtr = "grassTest";
    const RyHSpecial ownHandle{&level.scene, &level.specials[1]};
    // The two grasses must differ, or the last check could not tell which of them was found.
    ASSERT_NE(RySpecialGetPart(&ownHandle, 0), terrain.grassMaterial);
    gizmo_test::LevelSpecialList own(world);
    gizmo_test::NamedSpecial ownGrass(ownHandle);
    ownGrass.File(own, "grassTest");
    EXPECT_EQ(BuilderTerrain_FindMaterial(&world, "grassTest"), RySpecialGetPart(&ownHandle, 0));
}
