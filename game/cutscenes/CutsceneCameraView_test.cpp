// A playing cutscene's camera track gives the game camera its view: the
// eye and aim of the track at the instance's time, the lens's field of view,
// and the game's own view back once the cutscene stops.
#include "game/cutscenes/CutsceneCameraView.h"

#include "game/app/PlayFrame.h"
#include "game/camera/CameraTestSupport_test.h"
#include "game/cutscenes/CutscenePlay.h"
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneObjSample.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/ry3d/ryframestate.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Pans from x 0 to x 10 over frames 1..11, looking down +z, zooming from 35 to 70 mm.
void AddPan(cu2test::Cu2& image)
{
    image.Cameras({"shot"});
    // An eight-byte header, whose first word is the key count, comes before the keys, which is why
    // the writes below start at offset 8.
    const uint32_t block = image.Add(8 + 2 * kCameraTrackKeyBytes);
    image.U32(block, 2);
    // Each key is its frame, the eye, the point looked at and the focal length. The first key's 0
    // mm stands for the default lens, which the tests expect to be 35 mm.
    const float keys[2][8] = {{1, 0, 2, -10, 0, 2, 0, 0}, {11, 10, 2, -10, 10, 2, 0, 70}};
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t w = 0; w < 8; ++w)
            image.F32(block + 8 + k * kCameraTrackKeyBytes + 4 * w, keys[k][w]);
    // Two bytes of each offset are enough here because the test image is far smaller than 64 KB.
    const uint32_t table = image.bytes[CU2_CAMERA_TABLE] | image.bytes[CU2_CAMERA_TABLE + 1] << 8;
    const uint32_t entries = image.bytes[table] | image.bytes[table + 1] << 8;
    image.U32(entries + kCameraTrackField, image.Rel(block));
}

// Puts its own view camera in slot 0 and plays a two-key pan on a zeroed instance, so a test
// chooses only the time, the current camera and the state bits.
class CutsceneCameraViewTest : public camera_test::CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        AddPlayer(0, 0, 0, 0);
        savedView_ = gGameFrameworkStartUpState.cameras[0];
        gGameFrameworkStartUpState.cameras[0] = &view_;
        // The game's own field of view, which the tests expect back. It differs clearly from the
        // lens's values, about 0.66 at 35 mm and 0.34 at 70 mm, so a missed restore shows.
        view_.fov = 1.0f;
        cu2test::Cu2 image(12);
        AddPan(image);
        // The fixture keeps the bytes, so they stay in place until TearDown has released the data
        // made from them.
        image_ = image.bytes;
        data_ = CutScene_FromImage(image_.data(), uint32_t(image_.size()), nullptr, nullptr, 1);
        ASSERT_NE(data_, nullptr);
        std::memset(static_cast<void*>(&inst_), 0, sizeof inst_);
        std::memcpy(inst_.origin, RyMtxIdentity, sizeof inst_.origin);
        SceneAnim_Create(&inst_, 30.0f, 30.0f);
        inst_.base = inst_.current = data_;
        SceneAnim_Start(&inst_, 1.0f);
        inst_.speed = 1.0f;
    }
    void TearDown() override
    {
        // With no current camera the call below takes the stop path. It has to run while view_ is
        // still in slot 0, and it also clears the driving state, which is static and would
        // otherwise reach the next test.
        gCutscenes.currentCamera = nullptr;
        gCutscenes.cameraPositionValid = 0;
        Cutscene_CameraView(nullptr); // the game's field of view back
        gGameFrameworkStartUpState.cameras[0] = savedView_;
        SceneAnim_Destroy(&inst_);
        SceneAnim_ClearAll();
        CutScene_ReleaseData(data_);
        CameraTest::TearDown();
    }
    // Makes at least one update, then goes on until the time reaches the target. The cap of 100
    // ends the loop if the instance stalls, and the exact comparison then reports it.
    void StepTo(float time)
    {
        // The first step evaluates frame 1 and keeps it.
        int i = 0;
        do
            SceneAnim_Update(&inst_, 0, 0, 1.0f);
        while (++i < 100 && inst_.time < time);
        ASSERT_FLOAT_EQ(inst_.time, time);
    }
    std::vector<uint8_t> image_;
    CutSceneData* data_ = nullptr;
    SceneAnimInstance inst_;
    RYCAMERA view_{};
    RYCAMERA* savedView_ = nullptr;
};

TEST_F(CutsceneCameraViewTest, TheCameraTrackDrivesTheGameCameraWhileTheCutscenePlays)
{
    gCutscenes.currentCamera = &inst_;
    for (float frame : {1.0f, 6.0f, 11.0f}) {
        SCOPED_TRACE(frame);
        StepTo(frame);
        GameCam_Update(0);
        // The pan covers ten units in ten frames, so frame 6 gives x 5 and, below, a focal length
        // of 52.5 mm.
        const float x = frame - 1.0f;
        const float* m = gGameCamDefault->output;
        EXPECT_NEAR(m[12], x, 1e-4f);
        EXPECT_NEAR(m[13], 2.0f, 1e-4f);
        EXPECT_NEAR(m[14], -10.0f, 1e-4f);
        EXPECT_NEAR(m[8], 0.0f, 1e-5f) << "it looks at its target, straight down +z";
        EXPECT_NEAR(m[10], 1.0f, 1e-5f);
        EXPECT_NEAR(m[5], 1.0f, 1e-5f) << "upright";
        EXPECT_NEAR(view_.world[12], x, 1e-4f) << "the view the level is drawn through";
        EXPECT_EQ(gCutscenes.cameraPositionValid, 1);
        EXPECT_NEAR(gCutscenes.cameraPosition[0], x, 1e-4f);
        const float focal = 35.0f + 3.5f * x;
        // 12.7 is half an inch in millimetres, so the film's half height is about 12 mm, and 35 mm
        // gives 2 * atan(0.343), about 0.66 radians.
        EXPECT_NEAR(view_.fov, 2.0f * std::atan(12.7f * 0.945f / focal), 1e-4f) << "the lens's field of view";
        EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, view_.fov) << "the engine camera projects through the same lens";
    }

    // Placed, the view moves with the placement.
    inst_.state |= kSceneAnimPlaced;
    // Element 13 is the y translation: the track's height of 2 plus 100 gives the 102 expected
    // below.
    inst_.origin[13] = 100.0f;
    GameCam_Update(0);
    EXPECT_NEAR(gGameCamDefault->output[13], 102.0f, 1e-4f);
    inst_.state &= ~kSceneAnimPlaced;

    // Stopped, the game camera takes its own view and field of view again.
    SceneAnim_Stop(&inst_);
    GameCam_Update(0);
    EXPECT_FLOAT_EQ(view_.fov, 1.0f);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 1.0f);
    EXPECT_GT(std::fabs(gGameCamDefault->output[14] + 10.0f), 1e-3f) << "the players' view, not the cutscene's";
}

TEST_F(CutsceneCameraViewTest, NoCurrentCameraOrNoTrackLeavesTheGameCameraItsOwn)
{
    float m[16];
    EXPECT_EQ(Cutscene_CameraView(m), 0) << "no current cutscene camera";
    gCutscenes.currentCamera = &inst_;
    // Cleared by hand; the update inside StepTo lets the track set it again, after which the same
    // call succeeds.
    inst_.cameraLens.tracked = 0;
    EXPECT_EQ(Cutscene_CameraView(m), 0) << "never placed by a track";
    StepTo(2.0f);
    EXPECT_EQ(Cutscene_CameraView(m), 1);
    // A null matrix takes the stop path even though the camera is still playing, so the field of
    // view is back at 1.0 on the next line.
    EXPECT_EQ(Cutscene_CameraView(nullptr), 0);
    EXPECT_FLOAT_EQ(view_.fov, 1.0f);
}

// The main pass leaves out the world's own draws (the players' characters
// among them, whose lights the level's scenery would take) exactly while the
// track's camera drives the view.
TEST_F(CutsceneCameraViewTest, TheMainPassKnowsTheCutscenesCameraShowsTheSceneOnlyWhileItDrives)
{
    GameCam_Update(0);
    EXPECT_EQ(gPlayFrame.cutsceneOwnsCamera, 0) << "no cutscene camera";
    gCutscenes.currentCamera = &inst_;
    inst_.cameraLens.tracked = 0;
    GameCam_Update(0);
    EXPECT_EQ(gPlayFrame.cutsceneOwnsCamera, 0) << "never placed by a track";
    StepTo(2.0f);
    GameCam_Update(0);
    EXPECT_EQ(gPlayFrame.cutsceneOwnsCamera, 1);
    // The current camera still points at the instance, so it is the stopped state alone that has
    // to clear the flag.
    SceneAnim_Stop(&inst_);
    GameCam_Update(0);
    EXPECT_EQ(gPlayFrame.cutsceneOwnsCamera, 0) << "stopped, the world is drawn again";
}

TEST_F(CutsceneCameraViewTest, AMalformedCameraTrackIsRefusedAtLoad)
{
    cu2test::Cu2 image(12);
    AddPan(image);
    // The second key before the first.
    const uint32_t table = image.bytes[CU2_CAMERA_TABLE] | image.bytes[CU2_CAMERA_TABLE + 1] << 8;
    const uint32_t entries = image.bytes[table] | image.bytes[table + 1] << 8;
    const uint32_t block = image.bytes[entries + kCameraTrackField] | image.bytes[entries + kCameraTrackField + 1] << 8;
    // The first float of the second key is its frame: 0 after the first key's 1 breaks the rising
    // order.
    image.F32(block + 8 + kCameraTrackKeyBytes, 0.0f);
    std::vector<uint8_t> bytes = image.bytes;
    EXPECT_EQ(CutScene_FromImage(bytes.data(), uint32_t(bytes.size()), nullptr, nullptr, 1), nullptr);
    // The frame goes back to 11 so that the NaN, in the first key's eye x, is the only reason left
    // to refuse the image.
    image.F32(block + 8 + kCameraTrackKeyBytes, 11.0f);
    image.F32(block + 8 + 4, NAN);
    bytes = image.bytes;
    EXPECT_EQ(CutScene_FromImage(bytes.data(), uint32_t(bytes.size()), nullptr, nullptr, 1), nullptr);
}

} // namespace
