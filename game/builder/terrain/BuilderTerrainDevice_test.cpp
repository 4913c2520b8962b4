// The terrain's row meshes drawn through the render core on the emulated
// device: a raised cell changes the picture where it stands.
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kClear = 0xFF000000u;
RYMTL* gGrass = nullptr;
RYMTL* gRock = nullptr;

// The editor and the frame's camera are globals shared with other tests, so the fixture remembers
// both and puts them back once the terrain and the rig are gone.
class BuilderTerrainOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        // No builder: its changed flag would hold the settling.
        savedEditor_ = theBuilderEditor;
        theBuilderEditor = nullptr;
        savedCamera_ = ryFrameState.currentCamera;
    }
    void TearDown() override
    {
        // A test that stopped before making the terrain leaves this null. The release comes before
        // the rig stops, while the device the meshes were built on is still up.
        if (terrain)
            BuilderTerrain_Release(terrain.get());
        rig_.Stop();
        theBuilderEditor = savedEditor_;
        ryFrameState.currentCamera = savedCamera_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    // One frame from straight above cell (i, j); the picture's centre pixel.
    uint32_t Frame(int32_t i, int32_t j)
    {
        const float cs = terrain->cellSize;
        // Cells step along +x with i and along -z with j from the origin corner, so half a cell
        // more on both axes aims at the cell's middle.
        const float x = terrain->origin[0] + (float(i) + 0.5f) * cs, z = terrain->origin[2] - (float(j) + 0.5f) * cs;
        // Looking down: x across, the view's up along +z, the view axis along -y.
        const float eye[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, x, 1.5f, z, 1};
        EXPECT_TRUE(rig_.Frame(
            [&] {
                DeviceFrame_SetCamera(eye, 0.4f, 0.05f, 50.0f);
                RyGLContextSection section;
                BuilderTerrain_Draw(terrain.get());
            },
            true));
        return ry::test::PresentedAt(32, 32);
    }

    DeviceFrame rig_;
    // The fixture owns the memory; the release call in TearDown gives up what the terrain holds
    // but leaves the object itself to this pointer.
    std::unique_ptr<BuilderTerrain> terrain;

private:
    RYCAMERA savedCamera_;
    BuilderEditor* savedEditor_ = nullptr;
};

} // namespace

TEST_F(BuilderTerrainOnTheDevice, TheRaisedCellShowsInTheFrame)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    const RySettings saved = RyEngineSettings;
    // With shadows off, the terrain's rows are culled by the camera's view alone.
    RyEngineSettings.shadowsEnabled = 0;
    gGrass = RyMtlCreateDefault(1);
    gRock = RyMtlCreateDefault(1);
    ASSERT_NE(gGrass, nullptr);
    ASSERT_NE(gRock, nullptr);
    {
        RyGLContextSection section;
        RyMtlUpdate(gGrass);
        RyMtlUpdate(gRock);
    }
    terrain = std::make_unique<BuilderTerrain>();
    const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
    {
        RyGLContextSection section;
        BuilderTerrain_Init(terrain.get(), nullptr, 24, 4, origin);
        // The grass and rock a level's specials would give: the rows are built
        // with them and the brush draws after both.
        terrain->grassMaterial = gGrass;
        terrain->rockMaterial = gRock;
        BuilderTerrain_BuildRowMeshes(terrain.get(), 0, 0, kTerrainStore, kTerrainStore);
        terrain->cursorMaterial->order = uint16_t(std::max(gGrass->order, gRock->order) + 1);
        RyMtlUpdate(terrain->cursorMaterial);
    }
    ASSERT_EQ(terrain->initialised, 1u);
    ASSERT_NE(terrain->rowMeshes[5][0].built, nullptr);
    // 2 x 24 + 2 = 50, which fits a strip with two vertices on each of the 25 lines that bound 24
    // cells.
    EXPECT_EQ(terrain->rowMeshes[5][0].built->vertexCount, 2u * 24 + 2);

    const uint32_t flat = Frame(10, 12);
    EXPECT_NE(flat, kClear & 0xFFFFFFu) << "the ground is drawn";
    // Flat ground at 0 goes to min(0 + 40, 60) = 40. The step limit of 0 leaves the neighbours
    // alone, so just this one cell changes.
    BuilderTerrain_RaiseLowerArea(terrain.get(), 10, 12, 1, 1, 40, 0, -18, 60);
    {
        // The edit writes target heights; the settling is finished here so that the next frame
        // draws them at full height.
        RyGLContextSection section;
        BuilderTerrain_FinishSettle(terrain.get());
    }
    const uint32_t raised = Frame(10, 12);
    EXPECT_NE(raised, flat) << "the raised cell is lighter";
    EXPECT_GT(raised & 0xFF, flat & 0xFF) << std::hex << raised << " " << flat;
    EXPECT_EQ(Frame(2, 2), flat) << "the ground away from it is unchanged";

    // While editing, a player's brush lies over the cells around the cursor.
    AreaRecord area;
    area.flags = kAreaCanUseBuilder;
    WorldInfo world;
    // The brush is drawn while the editor counts as active for the terrain's world, so the test
    // supplies a world, an editor and a mode.
    world.area = &area;
    terrain->world = &world;
    auto builder = std::make_unique<BuilderEditor>();
    // This is the null that SetUp left. It must go back before the local editor is destroyed, and
    // no fatal assertion may stand in between, as it would skip the restoring.
    BuilderEditor* savedEditor = theBuilderEditor;
    theBuilderEditor = builder.get();
    const int32_t savedMode = gBuilderMode;
    gBuilderMode = 1;
    auto player = std::make_unique<CharacterInstance>();
    player->playerIndex = 0;
    CharacterInstance* keptSlots[kMaxPlayers];
    std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, keptSlots);
    // Emptying the slots leaves one player, hence one brush.
    std::fill(PlayerSlots, PlayerSlots + kMaxPlayers, nullptr);
    PlayerSlots[0] = player.get();
    // Radius 2 around cell 2 covers cells 1 to 3 both ways, so the camera looks at the brush's
    // middle cell, clear of its faded border.
    terrain->cursorI[0] = 2;
    terrain->cursorJ[0] = 2;
    terrain->brushRadius[0] = 2;
    const uint32_t brushed = Frame(2, 2);
    EXPECT_NE(brushed, flat) << "the brush is drawn";
    // The first draw snaps the stored corners to the ground and clears the flag. Without the snap
    // they would ease there over several frames and the next check would fail.
    EXPECT_EQ(terrain->cursorSnap[0], 0);
    EXPECT_FLOAT_EQ(terrain->cursorCorner[0][0].x, terrain->vertices[1][1][0].x);
    terrain->cursorI[0] = -1; // outside the active range: no brush
    EXPECT_EQ(Frame(2, 2), flat);
    gBuilderMode = savedMode;
    theBuilderEditor = savedEditor;
    std::copy(keptSlots, keptSlots + kMaxPlayers, PlayerSlots);
    // The world is a local of this test, while the terrain lives on until TearDown.
    terrain->world = nullptr;

    RyMtlRelease(gGrass);
    RyMtlRelease(gRock);
    RyEngineSettings = saved;
}
