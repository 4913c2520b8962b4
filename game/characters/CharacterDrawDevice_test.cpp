// The characters' draw on the emulated device (Mesa), end to end through the
// render core: two characters over a lit floor, their models drawn through
// the character system at the draw state's matrices, the blob shadow under the one with a shadow locator
// drawn by the billboard pass with the shadow material, a character that is
// not visible leaving its pixels alone, and the near pass handing the camera
// back.
#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterDrawSteps.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "ry2api/rymesh/RyTestMeshes_test.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "game/gizmos/GizmoUse.h"
#include "game/characters/UseTargets.h"
#include "game/levels/GameWorld.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kClear = 0xFF000000u;
// Caller vertex colours are 0xAABBGGRR; the picture reads 0x00RRGGBB.
constexpr uint32_t kFloorVertex = 0xFFFFFFFFu;
// Untextured batches halve their vertex colours and the shader doubles them
// back (0x80 is full): white draws as 254.
constexpr uint32_t kFloorPixel = 0xFEFEFEu;

// Camera: eight units above the origin looking straight down, x across the
// picture and +z up it.
constexpr float kEyeHeight = 8.0f;
constexpr float kFov = 1.0f;


void DrawFloor()
{
    RyPolyVertex v[4] = {};
    const float corners[4][2] = {{-6, -6}, {6, -6}, {-6, 6}, {6, 6}};
    for (int k = 0; k < 4; ++k) {
        v[k].position[0] = corners[k][0];
        v[k].position[2] = corners[k][1];
        v[k].colour = kFloorVertex;
    }
    RyPrimDrawPoly(v, 4, RyMtxIdentity, ryPrimDefaultMaterial3D);
}

// The pixel a point of the ground plane (height y) lands on.
void PixelOf(float x, float y, float z, int* px, int* py)
{
    const float half = (kEyeHeight - y) * std::tan(kFov / 2.0f);
    *px = static_cast<int>(std::floor(32.0f + x / half * 32.0f));
    *py = static_cast<int>(std::floor(32.0f - z / half * 32.0f));
}

uint32_t PixelAt(float x, float y, float z)
{
    int px = 0, py = 0;
    PixelOf(x, y, z, &px, &py);
    return ry::test::PresentedAt(px, py) & 0xFFFFFFu;
}

int Brightness(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

class CharactersOnTheDevice : public chartest::CharacterLevelTest {
protected:
    struct Device : ry::test::DeviceCreateTest {
        void TestBody() override {}
        using DeviceCreateTest::Create;
        using DeviceCreateTest::SetUp;
        using DeviceCreateTest::TearDown;
    };

    void SetUp() override
    {
        device_.SetUp();
        CharacterLevelTest::SetUp();
        Keep(gCurrentWorld);
        Keep(gVehicleAreaFlag);
        Keep(gShadowMaterial);
        Keep(ryRendererMode);
        savedCamera_ = ryFrameState.currentCamera;
        // The model's one locator, 0, is its shadow locator.
        GiveLocators(1);
        gVehicleAreaFlag = 0;
        ryRendererMode = 0;
        world_.level = &level_;
        level_.blobShadowAlpha = 255;
        gCurrentWorld = &world_;
        MakeScene(); // the physics floor the shadow rays meet, at height 0
        Collision_SetWorld(scene);
        RyBillboardsInit();
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            pool->instances[i].animation.instance = nullptr;
        model_.reset();
        if (mesh_.material)
            charsys::test::CharacterFrame::ReleaseDeviceData(&mesh_.mesh);
        rig_.Stop();
        CharSys_SetRenderServices(previousRender_);
        RyFrameCounter = frame_;
        Collision_SetWorld(nullptr);
        ryFrameState.currentCamera = savedCamera_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        CharacterLevelTest::TearDown();
        device_.TearDown();
    }

    CharacterInstance* Place(int32_t type, float x, float z)
    {
        CharacterInstance* c = Take();
        c->entry = &entries[type];
        c->typeId = static_cast<int16_t>(type);
        c->stateFlags |= kCharInUse | kCharActive;
        c->position[0] = x;
        c->position[2] = z;
        c->scale = 1.0f;
        c->placementByte = 2;
        c->typeBlock.action.id = -1;
        c->groundHeight = kNoCoordinate;
        c->reflectionPlane = kNoCoordinate;
        c->bodyHeight = 1.0f;
        c->halfHeight = 0.5f;
        c->distanceFade = 1.0f;
        if (!MakeModel())
            return c;
        c->animation.instance = model_->NewInstance(kModelLayers);
        c->layerMask = kModelLayers; // the part's layer shown
        return c;
    }

    void SetCamera()
    {
        const float eye[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, kEyeHeight, 0, 1};
        DeviceFrame_SetCamera(eye, kFov, 0.5f, 50.0f);
    }

    // One game frame's drawing: the floor, the draw state, the shadows
    // queued, and the play frame's character step.
    bool Frame(bool floor, float* farAfter)
    {
        drawnAt_.clear();
        ++RyFrameCounter; // instances made before it pose their shown layers afresh
        return rig_.Frame(
            [&] {
                SetCamera();
                RyGLContextSection section;
                if (floor)
                    DrawFloor();
                Characters_UpdateDrawState();
                Characters_PrepareShadows();
                Characters_QueueShadows();
                Characters_Draw(); // the play frame's step: the near pass, then the shadow queue
                *farAfter = ryFrameState.currentCamera.farDist;
                // Read before the frame's end hands the lists to the device.
                ReadDraws();
            },
            true);
    }

    // Where the models were drawn in the last frame, in order.
    std::vector<std::array<float, 3>> DrawnAt() const { return drawnAt_; }
    std::vector<std::array<float, 3>> drawnAt_;

    Device device_;
    DeviceFrame rig_;
    WorldInfo world_;
    LevelRecord level_;
    // The characters' model: a written character scene of one joint whose part, shown by layer 1, is
    // a mesh in clip space past the far plane: the model reaches the device
    // and covers no pixel, so the picture shows the floor, the shadows and the
    // rings, and where each model went is read from its draws. Made once the
    // rig has its material pool.
    static constexpr uint32_t kModelLayers = 0x3;
    bool MakeModel()
    {
        if (model_)
            return model_->ok;
        {
            RyGLContextSection section;
            if (!ry::test::LeftHalfMesh(&mesh_.vb, &mesh_.mesh, 2.0f, 0xFFFFFFFFu))
                return false;
        }
        mesh_.material = RyMtlCreate(1, 1, 1, 0);
        if (!mesh_.material)
            return false;
        RyMtlUpdate(mesh_.material);
        model_ = std::make_unique<charsys::test::OneJointCharacter>(mesh_);
        return model_->ok;
    }
    // The model's draws in the material's list, read before the frame's end
    // hands the list to the device: each part's matrix record, transposed.
    void ReadDraws()
    {
        if (!mesh_.material || !mesh_.material->dlistRecord)
            return;
        const std::vector<RyDListCmd> cmds = ry::test::Commands(mesh_.material->dlistRecord->dyn_list);
        for (size_t i = 1; i < cmds.size(); ++i)
            if (cmds[i].opcode == RY_DL_GEOMETRY && cmds[i - 1].opcode == RY_DL_MATRIX &&
                cmds[i].operand == RyDListOperand(&mesh_.mesh)) {
                const float* r = RyDListOperandPtr<const float>(cmds[i - 1].operand);
                drawnAt_.push_back({r[3], r[7], r[11]});
            }
    }
    charsys::test::HalfTargetMesh mesh_;
    std::unique_ptr<charsys::test::OneJointCharacter> model_;
    const CharSysRenderServices* previousRender_ = CharSys_SetRenderServices(CharSysEngine_RenderServices());
    uint32_t frame_ = RyFrameCounter;

private:
    RYCAMERA savedCamera_;
};

TEST_F(CharactersOnTheDevice, TwoCharactersOverALitFloorWithTheBlobUnderTheOneWithAShadowLocator)
{
    ASSERT_TRUE(device_.Create());
    ASSERT_TRUE(rig_.Start(kClear));
    {
        RyGLContextSection section;
        ShadowMaterial_Create(nullptr);
    }
    ASSERT_NE(gShadowMaterial, nullptr);

    // A player of type 0, whose locator 0 casts a blob 1.2 across, and an AI
    // character of type 1 without shadow locators.
    params[0].shadowLocators = 0x1;
    params[0].blobShadowSize = 0.6f;
    params[0].blobShadowAlpha = 64; // half cover
    CharacterInstance* player = Place(0, -2.0f, 0.0f);
    player->playerIndex = 0;
    CharacterInstance* ai = Place(1, 2.0f, 1.0f);
    // The pose pass's cached locator: the player's locator 0 half a unit up.
    std::memcpy(player->typeBlock.locators[0], RyMtxIdentity, sizeof player->typeBlock.locators[0]);
    player->typeBlock.locators[0][12] = -2.0f;
    player->typeBlock.locators[0][13] = 0.5f;

    float farAfter = 0.0f;
    ASSERT_TRUE(Frame(true, &farAfter));
    ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    EXPECT_FLOAT_EQ(farAfter, 50.0f) << "the near pass gives the camera its own far distance back";
    EXPECT_EQ(ryRenderQueues.billboardCount, 0) << "the step empties the shadow queue it drew";

    // Each model where its draw state's matrix puts it.
    EXPECT_EQ(DrawnAt(), (std::vector<std::array<float, 3>>{{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 1.0f}}));
    EXPECT_EQ(PixelAt(0.0f, 0.0f, -3.0f), kFloorPixel) << "the lit floor";
    // The blob shows on the floor around the player's feet (the model, nearer
    // the camera, lies further out in the picture), darker than the floor, and
    // ends with its size; nothing darkens the floor around the AI character.
    for (const auto& [x, z] : {std::pair{-1.55f, 0.0f}, std::pair{-2.0f, 0.5f}, std::pair{-2.0f, -0.5f}}) {
        const uint32_t blob = PixelAt(x, 0.0f, z);
        EXPECT_LT(Brightness(blob), Brightness(kFloorPixel)) << std::hex << blob << " at " << x << "," << z;
        EXPECT_GT(Brightness(blob), 0) << "the blob is blended, not black";
    }
    for (const auto& [x, z] : {std::pair{-2.0f, 1.2f}, std::pair{-0.9f, 0.0f}, std::pair{1.55f, 1.0f},
                               std::pair{2.0f, 0.5f}, std::pair{2.0f, 1.7f}})
        EXPECT_EQ(PixelAt(x, 0.0f, z), kFloorPixel) << "no blob at " << x << "," << z;

    // Without its active state the AI character gets bit 11: its pixels stay
    // the clear colour (no floor this frame), while the player is drawn.
    ai->stateFlags &= ~kCharActive;
    ASSERT_TRUE(Frame(false, &farAfter));
    EXPECT_NE(ai->sideFlags & kCharNotVisible, 0u);
    EXPECT_EQ(player->sideFlags & kCharNotVisible, 0u);
    EXPECT_EQ(PixelAt(2.0f, 1.0f, 1.0f), kClear & 0xFFFFFFu);
    EXPECT_EQ(DrawnAt(), (std::vector<std::array<float, 3>>{{-2.0f, 0.0f, 0.0f}})) << "the player alone";
    EXPECT_FLOAT_EQ(farAfter, 50.0f);

    {
        RyGLContextSection section;
        RyMtlRelease(gShadowMaterial);
    }
    gShadowMaterial = nullptr;
}

// The rings on the floor around a character, drawn by its extras through the
// render core: a full ring all round, and a half-filled progress ring on the
// side its sweep has reached only.
TEST_F(CharactersOnTheDevice, TheFullRingGoesAllRoundAndAHalfProgressRingCoversOneSide)
{
    Keep(gProgressRingColour);
    ASSERT_TRUE(device_.Create());
    ASSERT_TRUE(rig_.Start(kClear));
    CharacterInstance* c = Place(1, 0.0f, 0.0f);
    c->halfHeight = 2.0f; // a ring 3.5 across the middle of its band at 3.3
    c->sched |= 0x4;       // no blob
    c->flags4556 |= 0x10;  // the full ring
    float farAfter = 0.0f;
    ASSERT_TRUE(Frame(false, &farAfter));
    constexpr uint32_t kYellowPixel = 0xFEFE00u; // the full ring's colour
    for (const auto& [x, z] : {std::pair{3.3f, 0.0f}, std::pair{-3.3f, 0.0f}, std::pair{0.0f, 3.3f},
                               std::pair{0.0f, -3.3f}})
        EXPECT_EQ(PixelAt(x, 0.0f, z), kYellowPixel) << std::hex << PixelAt(x, 0.0f, z) << " at " << x << "," << z;
    for (const auto& [x, z] : {std::pair{2.0f, 0.0f}, std::pair{4.2f, 0.0f}, std::pair{0.0f, 2.0f}})
        EXPECT_EQ(PixelAt(x, 0.0f, z), kClear & 0xFFFFFFu) << "inside or outside the band at " << x << "," << z;

    // Half way through a use: a green ring from +z round through +x.
    UseLinkRecord& link = c->typeBlock.useLink;
    link = UseLinkRecord{};
    link.glowLevel = 1.0f;
    UseRecord_SetGlowTarget(&link, 2.0f);
    const float radius = 3.5f;
    std::memcpy(&link.words[0], &radius, sizeof radius);
    gProgressRingColour = 0xFF00FF00u;
    c->flags4556 &= ~0x10u;
    ASSERT_TRUE(Frame(false, &farAfter));
    EXPECT_EQ(PixelAt(3.3f, 0.0f, 0.0f), 0x00FE00u) << std::hex << PixelAt(3.3f, 0.0f, 0.0f);
    EXPECT_EQ(PixelAt(2.3f, 0.0f, 2.3f), 0x00FE00u);
    EXPECT_EQ(PixelAt(-3.3f, 0.0f, 0.0f), kClear & 0xFFFFFFu) << "the sweep has not reached -x";
    EXPECT_EQ(PixelAt(-2.3f, 0.0f, -2.3f), kClear & 0xFFFFFFu);
}

// Without a shadow material the step still empties the queue, so a later
// frame's shadows are not refused by a full one.
TEST_F(CharactersOnTheDevice, TheCharacterStepEmptiesTheShadowQueueWithoutAMaterial)
{
    gShadowMaterial = nullptr;
    ryRenderQueues.billboardCount = RY_BILLBOARD_MAX;
    Characters_Draw();
    EXPECT_EQ(ryRenderQueues.billboardCount, 0);
}

} // namespace
