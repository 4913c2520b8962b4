// A character model's visibility against a real camera: its bounding box
// under the draw, mirror and ground matrices.
#include "game/chartypes/CharRecordVisibility.h"

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class CharRecordVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At the origin looking along +z, 90 degrees, near 1, far 100.
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& cam = ryFrameState.currentCamera;
        ry::test::LookAlongZ(cam);
        services_.scene = [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
            if (!loaded)
                return false;
            out->boundsMin[0] = out->boundsMin[2] = -0.5f;
            out->boundsMax[0] = out->boundsMax[2] = 0.5f;
            out->boundsMin[1] = 0.0f;
            out->boundsMax[1] = 2.0f;
            return true;
        };
        loaded = true;
        previous_ = CharSys_SetRenderServices(&services_);
        record.definition = &definition_;
    }
    void TearDown() override
    {
        CharSys_SetRenderServices(previous_);
        ryFrameState.currentCamera = savedCamera_;
    }
    static void At(float* m, float z)
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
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
    At(far, 150.0f);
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
    loaded = false;
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, behind, nullptr, nullptr), 1);
    loaded = true;
    EXPECT_EQ(CharRecord_TestVisible(&record, 50.0f, behind, nullptr, nullptr), 0);
}

} // namespace
