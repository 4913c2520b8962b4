// A character model's visibility against a real camera: its bounding box
// under the draw, mirror and ground matrices.
#include "game/chartypes/CharRecordVisibility.h"

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a record whose model has a fixed box, one unit wide and deep and two high,
// standing on its origin. The global camera and render services are replaced in SetUp and put back
// in TearDown, as other tests share them.
class CharRecordVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At the origin looking along +z, 90 degrees, near 1, far 100.
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& cam = ryFrameState.currentCamera;
        ry::test::LookAlongZ(cam);
        // The lambda has no capture, so the flag it reads has to be static.
        services_.scene = [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
            if (!loaded)
                return false;
            out->boundsMin[0] = out->boundsMin[2] = -0.5f;
            out->boundsMax[0] = out->boundsMax[2] = 0.5f;
            out->boundsMin[1] = 0.0f;
            out->boundsMax[1] = 2.0f;
            return true;
        };
        // Being static, the flag outlives a test that cleared it and must be set again for each
        // one.
        loaded = true;
        previous_ = CharSys_SetRenderServices(&services_);
        record.definition = &definition_;
    }
    void TearDown() override
    {
        CharSys_SetRenderServices(previous_);
        ryFrameState.currentCamera = savedCamera_;
    }
    // Fills an identity matrix, whose diagonal is at 0, 5, 10 and 15, then puts the position into
    // the last row at 12 to 14.
    static void At(float* m, float z, float x = 0.0f)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        m[12] = x;
        m[14] = z;
    }

    static inline bool loaded = true;
    CharRecord record;

private:
    CharDefinition definition_;
    CharSysRenderServices services_{};
    const CharSysRenderServices* previous_ = nullptr;
    RYCAMERA savedCamera_{};
};

TEST_F(CharRecordVisibilityTest, TheBoxIsSeenUnderTheFirstMatrixTheViewsShow)
{
    float ahead[16], behind[16], far[16];
    At(ahead, 10.0f);
    At(behind, -10.0f);
    // Past the camera's far plane at 100. The far distance of 50 passed below plays no part in the
    // result.
    At(far, 150.0f);
    // A later matrix matters only when those before it show nothing: in the fifth case the draw
    // and mirror boxes are behind and the ground one at 10 ahead decides.
    const struct {
        const char* what;
        const float *draw, *mirror, *ground;
        int32_t seen;
    } cases[] = {
        {"ahead", ahead, nullptr, nullptr, 1},
        {"behind", behind, nullptr, nullptr, 0},
        {"beyond the far plane", far, nullptr, nullptr, 0},
        {"behind, its mirror ahead", behind, ahead, nullptr, 1},
        {"behind, its ground image ahead", behind, behind, ahead, 1},
        {"all behind", behind, behind, behind, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, k.draw, k.mirror, k.ground), k.seen) << k.what;
}

TEST_F(CharRecordVisibilityTest, WithoutARecordDefinitionOrLoadedModelItCountsAsSeen)
{
    float behind[16];
    At(behind, -10.0f);
    EXPECT_EQ(CharRecord_TestVisible(nullptr, 50.0f, behind, nullptr, nullptr), 1);
    CharRecord bare;
    EXPECT_EQ(CharRecord_TestVisible(&bare, 50.0f, behind, nullptr, nullptr), 1);
    // The scene service now fails, so there is no box to test and the model counts as seen though
    // it is behind.
    loaded = false;
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, behind, nullptr, nullptr), 1);
    loaded = true;
    // The same record and matrix with the model loaded give 0, which shows that the 1 above came
    // from the missing model.
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, behind, nullptr, nullptr), 0);
}

// Split, each player's view draws the characters through its own camera:
// a character either view camera shows is seen, one only the current camera
// shows is not; with the split weights back at 0 the current camera decides.
TEST_F(CharRecordVisibilityTest, WhileSplitTheViewsOwnCamerasDecide)
{
    auto split = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(split.get());
    split->mode = 2;
    split->activeSlots = 2;
    split->viewCount = 2;
    for (int k = 0; k < 2; ++k) {
        split->slots[k].player = uint8_t(k);
        split->slots[k].view = int8_t(k);
        split->views[k].splitWeight = 1.0f;
    }
    // The two cameras stand 80 apart, so that a box 10 ahead of one is outside the view of the
    // other, and a box at x 0 is outside both.
    split->views[0].camera = ry::test::CameraAt(-40.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    split->views[1].camera = ry::test::CameraAt(40.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    VirtualSplitScreen* kept = Framework_GetSplitScreen();
    Framework_SetSplitScreen(split.get());
    // Checked first, because without a split the test would fall back to the current camera and
    // the results below would mean something else.
    ASSERT_EQ(VirtualSplitScreen_IsSplit(split.get()), 1);

    float first[16], second[16], middle[16];
    At(first, 10.0f, -40.0f);
    At(second, 10.0f, 40.0f);
    At(middle, 10.0f);
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, first, nullptr, nullptr), 1) << "before the first view";
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, second, nullptr, nullptr), 1) << "before the second view";
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, middle, nullptr, nullptr), 0)
        << "before the current camera alone";
    // Neither view shows the draw matrix, so the mirror is tried and the second view, at x 40,
    // shows it.
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, middle, second, nullptr), 1) << "its mirror before a view";

    // With both weights at 0 the screen no longer counts as split. The answers for the first and
    // middle boxes swap, although no box or camera has moved.
    for (SplitScreenView& v : split->views)
        v.splitWeight = 0.0f;
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, first, nullptr, nullptr), 0) << "whole: the current camera";
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, middle, nullptr, nullptr), 1) << "whole: the current camera";
    // Put back while the split screen still exists; it is freed on leaving the test, and the
    // global would otherwise point at freed memory.
    Framework_SetSplitScreen(kept);
}

} // namespace
