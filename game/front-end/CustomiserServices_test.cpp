#include "game/front-end/CustomiserServices.h"

#include "game/hud/GameTimers.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The installed table reaching the real neighbours; the table and the
// globals it reads are given back afterwards.
class InstalledServices : public ::testing::Test {
protected:
    InstalledServices() : saved(gCustomiserServices), timers(gGameTimers), view(ryCurrentView)
    {
        std::memcpy(views, ryViewTable, sizeof views);
        Customiser_InstallGameServices();
    }
    ~InstalledServices() override
    {
        gCustomiserServices = saved;
        gGameTimers = timers;
        ryCurrentView = view;
        std::memcpy(ryViewTable, views, sizeof views);
    }
    CustomiserServices saved;
    GameTimerSet timers;
    int32_t view;
    RYVIEW views[RY_VIEW_COUNT];
};

TEST_F(InstalledServices, DefinitionAttachmentsMaskAndModelRefresh)
{
    charsys::test::CharWorld w;
    CharDefinition& def = w.definition;
    CharAttachment hat;
    hat.type = CHAR_ATTACH_MODEL;
    CharAttachment_SetModel(&hat, "hats\\cap", nullptr, CHAR_ATTACH_MODEL);
    def.attachmentTable = {nullptr, nullptr, &hat};
    def.contextLayers.assign(2, 1);
    CharInst* a = w.NewInstance();
    CharInst* b = w.NewInstance();
    const CustomiserServices& s = gCustomiserServices;

    EXPECT_STREQ(s.getAttachment(&def, 2), "hats\\cap");
    EXPECT_EQ(s.getAttachment(&def, 1), nullptr); // empty point
    EXPECT_EQ(s.getAttachment(&def, 9), nullptr); // out of the table
    s.setAttachment(&def, 2, "hats\\crown_red", "crown");
    EXPECT_STREQ(hat.resourceFile, "hats\\crown_red");
    EXPECT_STREQ(hat.objectName, "crown");
    EXPECT_EQ(hat.type, CHAR_ATTACH_SCENE); // a base name makes it a scene
    s.setAttachment(&def, 2, "hats\\cap", nullptr);
    EXPECT_EQ(hat.objectName, nullptr);
    EXPECT_EQ(hat.type, CHAR_ATTACH_MODEL);
    s.setAttachment(&def, 5, "nowhere", nullptr); // no attachment at the point: nothing

    s.setMask(&def, 0x25u);
    EXPECT_EQ(s.getMask(&def), 0x25u);
    EXPECT_EQ(def.contextLayers[0], 0x25);
    EXPECT_EQ(def.contextLayers[1], 0x25);
    CharInst* later = w.NewInstance(); // new instances start from the definition's mask
    EXPECT_EQ(later->layerMask, 0x25u);

    s.refreshModels(&def, 0x41u);
    for (CharInst* i : {a, b, later})
        EXPECT_EQ(i->layerMask, 0x41u);

    def.attachmentTable.clear();
    CharAttachment_SetModel(&hat, nullptr, nullptr, CHAR_ATTACH_SCENE);
}

TEST_F(InstalledServices, ClocksAndTheDrawnCamera)
{
    gGameTimers.play.time = 12.5f;
    gGameTimers.free.time = 40.25f;
    EXPECT_FLOAT_EQ(gCustomiserServices.clock(), 12.5f);
    EXPECT_FLOAT_EQ(gCustomiserServices.timer(), 40.25f);

    ryCurrentView = 1;
    RYVIEW& v = ryViewTable[1];
    v.eye[0] = 3.0f;
    v.eye[1] = 4.0f;
    v.eye[2] = -5.0f;
    // A camera turned a quarter about y, standing at the eye: the view
    // matrix takes world points into the camera's frame.
    const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, -5, 1};
    RyMtxInvertRigid(v.view, camera);
    EXPECT_EQ(gCustomiserServices.drawnView(), 1);
    float eye[3];
    gCustomiserServices.cameraPosition(eye);
    EXPECT_FLOAT_EQ(eye[0], 3.0f);
    EXPECT_FLOAT_EQ(eye[2], -5.0f);
    float m[16];
    gCustomiserServices.cameraRotation(m);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m[i], camera[i], 1e-5f) << i;
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

} // namespace
