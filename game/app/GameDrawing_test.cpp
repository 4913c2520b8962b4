/*
 * Calls the drawing helpers against a scene of three specials and checks the matrices and
 * opacities that reach the engine. The fixture makes that scene the current world's level scene,
 * so a null scene argument resolves to it, and the draws are then read back from the recorder.
 * Much of the input is global state: the current world, the frame's camera, the target markers,
 * the one-shot offsets and the engine settings. Matrices are 16 floats with the axes in elements
 * 0, 4 and 8 onwards and the translation in 12 to 14. The last tests cover attachment matrices and
 * the setup of shared materials.
 */
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// One recorded draw, its matrix copied by value so that it can be compared after later draws;
// special is null when the recorder gives a negative index.
struct Draw {
    const RySpecial* special;
    std::array<float, 16> matrix;
    float opacity;
};

// A scene of three specials the engine draws, read back, and the world over it.
class GameDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level scene is what a null scene argument falls back to, so it has to be set before
        // a test draws without naming a scene.
        world_.levelScene = &scene_;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        savedMarkers_ = gTargetMarkers;
    }
    void TearDown() override
    {
        // Both globals go back even after a failed assertion, since gtest still runs TearDown;
        // world_ dies with the fixture and must not stay current.
        gCurrentWorld = savedWorld_;
        gTargetMarkers = savedMarkers_;
    }
    // What the engine was handed since the test began.
    std::vector<Draw> Draws()
    {
        // The list is rebuilt from the recorder on each call and nothing is cleared, so the sizes
        // tests expect are running totals: an index seen once keeps meaning the same draw.
        std::vector<Draw> out;
        for (const game::test::SpecialDraw& d : drawn_.Draws()) {
            Draw w{d.special < 0 ? nullptr : drawn_.Special(d.special), {}, d.opacity};
            std::copy(d.matrix, d.matrix + 16, w.matrix.begin());
            out.push_back(w);
        }
        return out;
    }

    // Has to stay declared ahead of specials_ and scene_, whose initialisers read from it; members
    // are initialised in declaration order.
    game::test::SpecialDraws<3> drawn_;
    RySpecial* specials_ = drawn_.Special(0);
    RyGScene& scene_ = *drawn_.Scene();
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
    TargetMarkers savedMarkers_;
};

// Compares within 1e-5 because rotations leave rounding error in elements that would be exact on
// paper.
void ExpectMatrixNear(const std::array<float, 16>& got, const float* want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "element " << i;
}

TEST(MatrixRotateOrdered, EachOrderPostMultipliesItsAxesAndSkipsZeroAngles)
{
    // With 65536 units to a turn these are 22.5, 45 and 67.5 degrees. They are all different and
    // none is zero, so swapping two axes or skipping one changes the result.
    const int32_t x = 4096, y = 8192, z = 12288;
    struct Case {
        int32_t order;
        const char* axes;
    };
    const Case cases[] = {{0, "xyz"}, {1, "yxz"}, {2, "yzx"}, {3, "zxy"}};
    for (const Case& c : cases) {
        float got[16], want[16];
        RyMtxSetIdentity(got);
        RyMtxSetIdentity(want);
        Matrix_RotateOrdered(got, c.order, x, y, z);
        // Builds the expected matrix by applying one engine rotation per letter, left to right,
        // which is the same post-multiplication order the function promises.
        for (const char* a = c.axes; *a; ++a) {
            if (*a == 'x')
                RyMtxRotateX(want, x);
            else if (*a == 'y')
                RyMtxRotateY(want, y);
            else
                RyMtxRotateZ(want, z);
        }
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(got[i], want[i]) << c.order << " " << i;
    }
    // Another order and all-zero angles leave the matrix as it was.
    float m[16], identity[16];
    RyMtxSetIdentity(m);
    RyMtxSetIdentity(identity);
    // Order 4 is just past the last valid one and has non-zero angles, while the next call has a
    // valid order and only zero angles; sharing one matrix checks that neither touches it.
    Matrix_RotateOrdered(m, 4, x, y, z);
    Matrix_RotateOrdered(m, 2, 0, 0, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], identity[i]);
}

TEST_F(GameDrawingTest, TransformedDrawsScaleRotateThenPlaceAndRefuseZeroScale)
{
    const float position[3] = {1.0f, 2.0f, 3.0f};
    // The three refusals differ in their answer: index -1 counts as success, while a zero scale
    // and index 3, one past the last of the three specials, answer 0. None may reach the engine.
    EXPECT_EQ(Special_DrawTransformed(nullptr, -1, position, 0, 0, 0, 1, 1, 1, 0, 1.0f), 1);
    EXPECT_EQ(Special_DrawTransformed(nullptr, 1, position, 0, 0, 0, 0, 0, 0, 0, 1.0f), 0);
    EXPECT_EQ(Special_DrawTransformed(nullptr, 3, position, 0, 0, 0, 1, 1, 1, 0, 1.0f), 0);
    EXPECT_TRUE(Draws().empty());

    // A quarter turn about Y after a scale of 2 along X puts X onto -Z.
    ASSERT_EQ(Special_DrawTransformed(nullptr, 1, position, 0, 16384, 0, 2.0f, 1.0f, 1.0f, 0, 0.5f), 1);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].special, &specials_[1]);
    EXPECT_EQ(Draws()[0].opacity, 0.5f);
    float want[16];
    const float scale[3] = {2.0f, 1.0f, 1.0f};
    RyMtxSetScale(want, scale);
    RyMtxRotateY(want, 16384);
    RyMtxTranslate(want, position);
    ExpectMatrixNear(Draws()[0].matrix, want);
    // Elements 0 to 2 are where the X axis ends up, so the scale of 2 appears whole in the z
    // element; the absolute value leaves the sign to the matrix comparison above.
    EXPECT_NEAR(std::abs(Draws()[0].matrix[2]), 2.0f, 1e-5f);
    // The position is applied last, so the x of 1 is neither doubled by the scale nor turned.
    EXPECT_EQ(Draws()[0].matrix[12], 1.0f);

    // Without a world there is no scene to draw from; a given scene serves.
    gCurrentWorld = nullptr;
    // TearDown restores the world. Index -1 still answers 1 below, with no world at all, and adds
    // no draw, so only the draw from the given scene raises the total to 2.
    EXPECT_EQ(Scene_DrawSpecial(nullptr, 0, want), 0);
    EXPECT_EQ(Scene_DrawSpecial(&scene_, 2, want), 1);
    EXPECT_EQ(Scene_DrawSpecial(nullptr, -1, want), 1);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[1].special, &specials_[2]);
    EXPECT_EQ(Draws()[1].opacity, 1.0f) << "a plain draw";
}

TEST_F(GameDrawingTest, CameraObjectsFollowTheCameraAndTheDistanceFadeIsLinear)
{
    RYCAMERA& camera = ryFrameState.currentCamera;
    // An unturned camera at x 10 makes the expected result a plain shift: the object at (0, 0, 5)
    // in the camera's frame lands at (10, 0, 5) in the world.
    RyMtxSetIdentity(camera.world);
    camera.world[12] = 10.0f;
    RyHSpecial special{&scene_, &specials_[0]};
    float m[16];
    RyMtxSetIdentity(m);
    m[14] = 5.0f;
    Game_DrawCameraObject(&special, m);
    Game_DrawCameraObjectAlpha(&special, m, 0.0f);
    Game_DrawCameraObjectAlpha(&special, m, 0.25f);
    // Three calls but two draws, because the one at opacity 0 is dropped; the faded draw is
    // therefore entry 1.
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].matrix[12], 10.0f);
    EXPECT_EQ(Draws()[0].matrix[14], 5.0f);
    EXPECT_EQ(Draws()[1].opacity, 0.25f);

    // The camera still stands at x 10, so the points lie at distances 0, 3, 6 and 8. With near 4
    // and far 8, distance 6 is half way and gives 0.8 * (8 - 6) / (8 - 4) = 0.4, and distance 8
    // already gives 0.
    const float at[3] = {10.0f, 0.0f, 0.0f};
    const float near3[3] = {13.0f, 0.0f, 0.0f};
    const float mid[3] = {16.0f, 0.0f, 0.0f};
    const float far[3] = {18.0f, 0.0f, 0.0f};
    EXPECT_EQ(Game_DistanceFade(at, 4.0f, 8.0f, 0.8f), 0.8f);
    EXPECT_EQ(Game_DistanceFade(near3, 4.0f, 8.0f, 0.8f), 0.8f);
    EXPECT_FLOAT_EQ(Game_DistanceFade(mid, 4.0f, 8.0f, 0.8f), 0.4f);
    EXPECT_EQ(Game_DistanceFade(far, 4.0f, 8.0f, 0.8f), 0.0f);
    EXPECT_EQ(Game_DistanceFade(at, 4.0f, 8.0f, 0.0f), 0.0f);
}

TEST_F(GameDrawingTest, ScreenObjectsStandAtTheirViewPlaceAndTurnWithTheCamera)
{
    RYCAMERA& camera = ryFrameState.currentCamera;
    RyMtxSetIdentity(camera.world);
    camera.world[12] = 10.0f;
    // Half extents of the view at depth 1, horizontal then vertical; screen coordinates are
    // multiplied by them.
    camera.tangents[0] = 2.0f, camera.tangents[1] = 1.5f;
    RyHSpecial special{&scene_, &specials_[0]};
    Game_DrawScreenObject(0.5f, -0.5f, 1.0f, 0.3f, 0.3f, 0.3f, 0, 0, 0, &special, 2);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[12], 11.0f); // half the view's half extent of 2 to the right
    // -0.5 times the vertical half extent of 1.5, with no camera height to add.
    EXPECT_FLOAT_EQ(Draws()[0].matrix[13], -0.75f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[14], 1.0f);
    EXPECT_FLOAT_EQ(Draws()[0].matrix[0], 0.3f);
    EXPECT_EQ(Draws()[0].opacity, 1.0f) << "a plain draw";

    // The one-shot roll moves the next plain draw along its own z, once.
    gScreenObjectRoll = 0.5f;
    Game_DrawScreenObject(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, &special, 2);
    Game_DrawScreenObject(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, &special, 2);
    ASSERT_EQ(Draws().size(), 3u);
    // Depth 1 plus the pending 0.5; the following draw is back at 1 because the first one reset
    // the offset to 0.
    EXPECT_FLOAT_EQ(Draws()[1].matrix[14], 1.5f);
    EXPECT_FLOAT_EQ(Draws()[2].matrix[14], 1.0f);
    EXPECT_EQ(gScreenObjectRoll, 0.0f);

    // Nothing for a zero scale, a missing special or no opacity.
    RyHSpecial none{};
    Game_DrawScreenObject(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, &special, 2);
    Game_DrawScreenObject(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, &none, 2);
    Game_DrawScreenObjectAlpha(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, &special, 2, 0.0f);
    EXPECT_EQ(Draws().size(), 3u);

    // A camera turned a quarter about y (looking along +x) carries the
    // object with it; the alpha form draws faded.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    // This camera's X axis points along world -z and its Z axis along world +x. The object's place
    // in the view is (0.5 * 2, 0, 1), so it lands at x 10 + 1 = 11 and z -1.
    std::copy(turned, turned + 16, camera.world);
    Game_DrawScreenObjectAlpha(0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0, &special, 2, 0.25f);
    ASSERT_EQ(Draws().size(), 4u);
    EXPECT_NEAR(Draws()[3].matrix[12], 11.0f, 1e-5f);
    EXPECT_NEAR(Draws()[3].matrix[14], -1.0f, 1e-5f);
    EXPECT_NEAR(Draws()[3].matrix[8], 1.0f, 1e-5f) << "its forward axis is the camera's";
    EXPECT_EQ(Draws()[3].opacity, 0.25f);
}

TEST_F(GameDrawingTest, CameraAspectFollowsTheEngineAspectSetting)
{
    // The setting is global to the engine and the fixture does not save it, so the test puts it
    // back itself.
    const int32_t saved = RyEngineSettings.aspectRatio;
    struct Case {
        int32_t setting;
        float aspect;
    };
    // Setting 7 stands for values outside the known ones, which fall back to 0.75. Setting 3 has
    // no row because its aspect is measured from the display.
    const Case cases[] = {{0, 0.75f}, {1, 0.5625f}, {2, 0.625f}, {7, 0.75f}};
    for (const Case& c : cases) {
        RyEngineSettings.aspectRatio = c.setting;
        Camera_SetAspect();
        EXPECT_EQ(ryFrameState.currentCamera.aspect, c.aspect) << c.setting;
    }
    RyEngineSettings.aspectRatio = saved;
}

TEST_F(GameDrawingTest, TargetMarkersSpinPulseAndTakeTheScenesEntries)
{
    gTargetMarkers.markers[0].special = {&scene_, &specials_[0]};
    gTargetMarkers.markers[0].spin = 16384;
    // With its own special cleared, the second marker can only draw through a scene index.
    gTargetMarkers.markers[1].special = {};
    gTargetMarkers.pulsePeriod = 1.0f;
    gTargetMarkers.pulseTimer = 0.25f; // sine 1: full brightness
    const float position[3] = {1.0f, 2.0f, 3.0f};
    // The marker value in y is what makes this a position of no height; x and z play no part.
    const float nowhere[3] = {0.0f, kNoCoordinate, 0.0f};
    TargetMarkers_Draw(nullptr, nowhere, 0, 0, 1.0f, 1.0f, -1, -1);
    TargetMarkers_Draw(nullptr, position, 0, 0, 1.0f, 0.0f, -1, -1);
    EXPECT_TRUE(Draws().empty());

    // The second marker has no special of its own; its scene entry draws.
    TargetMarkers_Draw(nullptr, position, 0, 0, 0.5f, 2.0f, -1, 2);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].special, &specials_[0]);
    EXPECT_EQ(Draws()[1].special, &specials_[2]);
    // The passed opacity of 0.5 times a pulse at full brightness.
    EXPECT_NEAR(Draws()[0].opacity, 0.5f, 1e-5f);
    float want[16];
    RyMtxSetIdentity(want);
    // The spin comes first and the translation last, so the position is not affected by the scale
    // of 2.
    RyMtxRotateY(want, 16384);
    const float two[3] = {2.0f, 2.0f, 2.0f};
    RyMtxScaleAxes(want, two);
    RyMtxTranslate(want, position);
    ExpectMatrixNear(Draws()[0].matrix, want);
}

TEST_F(GameDrawingTest, AttachmentsFollowTheirLocatorsAndTheOneShotOffset)
{
    // The loaded model has locators 0 and 1, not 2 (the engine's render
    // services answer for the model).
    CharSysRenderServices render{};
    render.hasLocator = [](const ResourceRef*, int32_t locator) { return locator < 2; };
    // The services live on this function's stack, so the previous ones are kept and have to be put
    // back before it ends.
    const CharSysRenderServices* keptRender = CharSys_SetRenderServices(&render);
    CharDefinition definition;
    CharRecord record;
    float matrices[3][16];
    for (auto& m : matrices)
        RyMtxSetIdentity(m);
    RyMtxRotateY(matrices[0], 16384);
    const float scale2[3] = {2.0f, 2.0f, 2.0f};
    RyMtxScale(matrices[0], scale2);
    // Written directly after the turn and the scale, so the translation stays exactly 2 and is not
    // doubled.
    matrices[0][12] = 2.0f;
    matrices[1][12] = 4.0f;
    matrices[1][13] = 2.0f;
    float out[16];
    for (float& f : out)
        f = -9.0f;
    EXPECT_FALSE(Attach_ComputeMatrix(&record, 1, 0, 0, -1, 0, -1, matrices[0], nullptr, nullptr, 1.0f, 0, out))
        << "without a definition there is no model to ask";
    record.definition = &definition;
    EXPECT_FALSE(Attach_ComputeMatrix(&record, 0, 0, 0, -1, 2, -1, matrices[0], nullptr, nullptr, 1.0f, 0, out));
    // The fill value of -9 is still there, so neither refusal wrote to the output.
    EXPECT_EQ(out[0], -9.0f);

    // Translation only: the locator's axes are dropped.
    ASSERT_TRUE(Attach_ComputeMatrix(&record, 1, 0, 0, -1, 0, -1, matrices[0], nullptr, nullptr, 1.0f, 0, out));
    // The locator's axes have length 2 and are turned, so a 1 here shows they were replaced by
    // unit axes.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[12], 2.0f);
    // Normalised: unit axes, the locator's turn kept.
    ASSERT_TRUE(Attach_ComputeMatrix(&record, 0, 1, 0, -1, 0, -1, matrices[0], nullptr, nullptr, 1.0f, 0, out));
    EXPECT_NEAR(RyVecLength(out), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(out[2]), 1.0f, 1e-5f);
    // Two locators: half way round and the midpoint.
    ASSERT_TRUE(Attach_ComputeMatrix(&record, 0, 1, 0, -1, 0, 1, matrices[0], nullptr, nullptr, 1.0f, 0, out));
    // Midpoint of (2, 0, 0) and (4, 2, 0).
    EXPECT_NEAR(out[12], 3.0f, 1e-6f);
    EXPECT_NEAR(out[13], 1.0f, 1e-6f);
    // Half of the quarter turn is 45 degrees, so the x axis has a z part of sqrt(0.5), about
    // 0.707, once normalised.
    EXPECT_NEAR(std::abs(out[2]), std::sqrt(0.5f), 1e-3f);

    // The one-shot offset moves the object of its id in its own axes; a
    // uniform scale comes last.
    gAttachOneShot.object = 5;
    gAttachOneShot.offset[0] = 1.0f;
    // Object 4 does not match the pending id 5, so x stays at locator 1's 4 and the offset remains
    // for the next call. The scale of 3 changes the axes but not the translation.
    ASSERT_TRUE(Attach_ComputeMatrix(&record, 1, 0, 0, 4, 1, -1, matrices[0], nullptr, nullptr, 3.0f, 0, out));
    EXPECT_EQ(out[12], 4.0f);
    EXPECT_EQ(out[0], 3.0f);
    ASSERT_TRUE(Attach_ComputeMatrix(&record, 1, 0, 0, 5, 1, -1, matrices[0], nullptr, nullptr, 1.0f, 0, out));
    // Locator 1's x of 4 plus the offset of 1 along an unturned axis.
    EXPECT_EQ(out[12], 5.0f);
    gAttachOneShot = AttachOneShot{};
    CharSys_SetRenderServices(keptRender);
}

TEST(GameMaterials, PlainAndSkyMaterialsTakeTheirStateAndTheRopeNeedsItsTexture)
{
    std::vector<RYMTL> records(8);
    // The pool works on this vector's storage, so it must be detached before the vector goes away.
    RyMtlPoolSet(records.data(), int32_t(records.size()));
    RyDListGlobalInit(16);

    Game_InitPlainMaterials();
    ASSERT_NE(gPlainMaterialA, nullptr);
    ASSERT_NE(gPlainMaterialB, nullptr);
    for (RYMTL* m : {gPlainMaterialA, gPlainMaterialB}) {
        // Checks bits 22 and 23 clear, bits 8 to 11 clear and bit 26 set, leaving the rest of the
        // word unchecked.
        EXPECT_EQ(m->stateA & (3u << 22), 0u);
        EXPECT_EQ(m->stateA & (15u << 8), 0u);
        EXPECT_NE(m->stateA & (1u << 26), 0u);
    }

    SkyEffects_InitAdditiveMaterial();
    ASSERT_NE(gSkyAdditiveMaterial, nullptr);
    EXPECT_EQ(ryEngineWords2.skyMaterial, gSkyAdditiveMaterial);
    EXPECT_EQ(ryEngineWords2.skyFactors[2], 0.25f);
    EXPECT_EQ(ryEngineWords2.skyFactors[3], 0.5625f);
    EXPECT_EQ(gSkyAdditiveMaterial->colour[0], 1.0f);
    // The top byte of the packed colour is 254, not 255.
    EXPECT_EQ(gSkyAdditiveMaterial->desc.diffuseColour >> 24, 254u);

    // A rope texture that is not there leaves the material null.
    uint8_t block[64];
    uint8_t* cursor = block + 1;
    uint8_t* end = block + sizeof block;
    Rope_InitMaterial("no_such_rope", &cursor, &end);
    EXPECT_EQ(gRopeMaterial, nullptr);
    Rope_InitMaterial(nullptr, &cursor, &end);
    EXPECT_EQ(gRopeMaterial, nullptr);

    // These globals point at materials from the pool, so they and the engine's sky material are
    // cleared before the pool is taken away.
    gPlainMaterialA = gPlainMaterialB = gSkyAdditiveMaterial = nullptr;
    RySetSkyMaterial(nullptr, 0, 0, 0, 0);
    RyDListGlobalInit(0);
    RyMtlPoolSet(nullptr, 0);
}

} // namespace
