#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;
bool gTitleShown = false;

class FrontEndListenersTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        calls_.clear();
        gCalls = &calls_;
        gTitleShown = false;
        gGameFrontendHooks = GameFrontendHooks{};
        gGameFrontendHooks.skinningEnabled = [] { return true; };
        gGameFrontendHooks.frontEndFlag = [] { return true; };
        gGameFrontendHooks.titleShown = [] { return gTitleShown; };
        gGameFrontendHooks.showScenes = [](int32_t shown) {
            gTitleShown = shown != 0;
            gCalls->push_back("scenes " + std::to_string(shown));
        };
        gGameFrontendHooks.showGroup = [](int32_t show) { gCalls->push_back("group " + std::to_string(show)); };
        gGameFrontendHooks.placeCamera = [](const float* position, const float*, const float*, const float*,
                                            int32_t depth) {
            gCalls->push_back("camera " + std::to_string(int(position[0])) + " dof " + std::to_string(depth));
        };
        // Marker set n has its camera at x = 10 n.
        for (int n = 0; n < SaveGameUISkinning::kMarkerSets; ++n) {
            const float points[3][3] = {{0, 0, 0}, {1, 1, 1}, {10.0f * float(n), 0, 0}};
            SaveSkin_SetMarkers(&frontEnd_.skinning, n, points, 3);
        }
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, &frontEnd_);
        FrameworkListenerList_Remove(&framework->listeners, &frontEnd_.skinning);
        gGameFrontendHooks = GameFrontendHooks{};
        PlayEngine::Reset();
        FrameworkTest::TearDown();
    }
    void Enter(int32_t page)
    {
        FrameworkEventAPIMenuData data;
        data.value = page;
        frontEnd_.skinning.HandleEvent(kEventMenuStateEntered, &data);
    }
    GameFrontend frontEnd_;
    std::vector<std::string> calls_;
};

TEST_F(FrontEndListenersTest, PagesMoveTheSkinAndItsCamera)
{
    Enter(24); // title hidden: shown, set 2 without depth of field
    Enter(25); // set 3, now with it
    Enter(7);  // entry -2: nothing
    Enter(4);  // hidden again, the level scene back
    Enter(99); // outside the table: nothing
    EXPECT_EQ(calls_, (std::vector<std::string>{"scenes 1", "group 1", "camera 20 dof 0", "camera 30 dof 1",
                                                "scenes 0", "group 0"}));
    EXPECT_EQ(framework->apiMenuFlow.skinFlag, 1);
    EXPECT_EQ(frontEnd_.skinning.groupShown, 0);

    // Outside the front end the skin flag goes off and nothing moves; with
    // skinning disabled the event is ignored.
    calls_.clear();
    gGameFrontendHooks.frontEndFlag = [] { return false; };
    Enter(24);
    EXPECT_EQ(framework->apiMenuFlow.skinFlag, 0);
    gGameFrontendHooks.frontEndFlag = [] { return true; };
    gGameFrontendHooks.skinningEnabled = [] { return false; };
    Enter(24);
    gGameFrontendHooks.skinningEnabled = [] { return true; };
    framework->apiMenuFlow.saveOperation = 1; // the start-up save check: left alone
    Enter(24);
    framework->apiMenuFlow.saveOperation = 0;
    EXPECT_TRUE(calls_.empty());
}

TEST_F(FrontEndListenersTest, MarkerSetsFromTheirPoints)
{
    SaveGameUISkinning& s = frontEnd_.skinning;
    const float three[3][3] = {{2, 4, 6}, {0, 2, 4}, {7, 8, 9}};
    SaveSkin_SetMarkers(&s, 1, three, 3);
    EXPECT_FLOAT_EQ(s.cameraTargets[1][0], 1.0f); // the midpoint of points 0 and 1
    EXPECT_FLOAT_EQ(s.cameraTargets[1][1], 3.0f);
    EXPECT_FLOAT_EQ(s.cameraTargets[1][2], 5.0f);
    EXPECT_FLOAT_EQ(s.centres[1][1], 3.0f);
    EXPECT_FLOAT_EQ(s.cameraPositions[1][2], 9.0f);
    EXPECT_FLOAT_EQ(s.clipScales[1][0], 2.0f * 1.9f);
    EXPECT_FLOAT_EQ(s.clipScales[1][1], -2.0f * 2.575f);
    EXPECT_FLOAT_EQ(s.clipScales[1][2], 1.0f);
    const float four[4][3] = {{2, 4, 6}, {0, 2, 4}, {7, 8, 9}, {-1, -2, -3}};
    SaveSkin_SetMarkers(&s, 2, four, 4);
    EXPECT_FLOAT_EQ(s.cameraTargets[2][1], -2.0f);
    // Too few points or a set outside the five: nothing changes.
    SaveSkin_SetMarkers(&s, 2, three, 2);
    SaveSkin_SetMarkers(&s, 5, four, 4);
    EXPECT_FLOAT_EQ(s.cameraTargets[2][1], -2.0f);
}

TEST_F(FrontEndListenersTest, TheMarkersComeFromTheTitleScenesPointListsUpToTheFirstMissing)
{
    SaveGameUISkinning& s = frontEnd_.skinning;
    RyPoint3 first[4] = {{2, 4, 6}, {0, 2, 4}, {7, 8, 9}, {-1, -2, -3}};
    RyPoint3 second[3] = {{4, 0, 0}, {0, 2, 0}, {1, 1, 1}};
    RyPoint3 fourth[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    RySceneSpline splines[4];
    const char* names[4] = {"SaveCameraMarkers1", "other", "SaveCameraMarkers0", "SaveCameraMarkers3"};
    RyPoint3* points[4] = {second, first, first, fourth};
    const uint32_t counts[4] = {3, 4, 4, 3};
    for (int i = 0; i < 4; ++i) {
        splines[i].name = names[i];
        splines[i].points.data = points[i];
        splines[i].points.count = counts[i];
        splines[i].pointCount = int16_t(counts[i]);
    }
    RyGScene scene;
    scene.splines.data = splines;
    scene.splines.count = 4;
    s.cameraPositions[3][0] = 42.0f;

    EXPECT_EQ(SaveSkin_ReadMarkers(&s, &scene), 2) << "set 2 is missing: set 3 is not read";
    EXPECT_FLOAT_EQ(s.cameraTargets[0][1], -2.0f) << "set 0's fourth point is its target";
    EXPECT_FLOAT_EQ(s.cameraTargets[1][0], 2.0f) << "set 1 looks at its clip's middle";
    EXPECT_FLOAT_EQ(s.clipScales[1][0], 4.0f * 1.9f);
    EXPECT_FLOAT_EQ(s.cameraPositions[1][2], 1.0f);
    EXPECT_FLOAT_EQ(s.cameraPositions[3][0], 42.0f) << "sets not read keep their values";

    splines[2].points.count = 2; // set 0 with too few points ends the reading at once
    EXPECT_EQ(SaveSkin_ReadMarkers(&s, &scene), 0);
    EXPECT_EQ(SaveSkin_ReadMarkers(&s, nullptr), 0);
    EXPECT_EQ(SaveSkin_ReadMarkers(nullptr, &scene), 0);
    scene.splines.data = nullptr; // the scene owns none of these
    scene.splines.count = 0;
}

// The group made on the system menu's current page: the clip moves into it
// and back as the skin shows and hides, and a second set-up reuses it.
TEST_F(FrontEndListenersTest, TheSetUpMakesTheGroupOnTheCurrentPageAndTheSkinMovesTheClip)
{
    gGameFrontendHooks.showGroup = nullptr;
    const auto named = [](GUIDrawObject* object, const char* text) {
        GUIString_Assign(&object->name, text, uint32_t(std::strlen(text)));
        return object;
    };
    GUIGroup page;
    named(&page, "SavePage");
    auto* clip = named(new GUIGroup(), "PageClip");
    auto* camera = named(new GUIGroup(), "APIMenuCam");
    page.children.Adopt(clip);
    page.children.Adopt(camera);
    GUIPageHandler handler("SavePage");
    handler.page = &page;
    FrameworkAPIMenu::APIMenuFlow* const savedFlow = gAPIMenuFlow;
    auto& flow = framework->apiMenuFlow;
    gAPIMenuFlow = &flow;
    GUIPageHandler* const savedHandler = flow.pages[3];
    const int32_t savedPage = flow.currentPage;
    flow.pages[3] = &handler;
    flow.currentPage = 3;

    SaveGameUISkinning& s = frontEnd_.skinning;
    SaveGameUISkinning_Setup(&s, nullptr);
    ASSERT_NE(s.group, nullptr);
    EXPECT_EQ(s.group->parent, camera) << "the group hangs under the page's camera";
    EXPECT_EQ(clip->parent, s.group) << "the clip is moved into it";
    EXPECT_EQ(s.page, &page);

    SaveSkin_SetCamera(&s, -1, 0);
    EXPECT_EQ(clip->parent, &page) << "hiding puts the clip back on its page";
    SaveSkin_SetCamera(&s, 2, 0);
    EXPECT_EQ(clip->parent, s.group);
    EXPECT_EQ(SaveSkin_ShowGroup(&s, 1), 1) << "already in the group";

    GUIDrawObject* const first = s.group;
    SaveGameUISkinning_Setup(&s, nullptr);
    EXPECT_EQ(s.group, first) << "a second set-up finds the same group";
    EXPECT_EQ(GUIDrawObject_FindByName(camera, "group"), first);

    // Skinning off, or a page without a clip: nothing is made.
    SaveGameUISkinning other;
    gGameFrontendHooks.skinningEnabled = [] { return false; };
    SaveGameUISkinning_Setup(&other, nullptr);
    EXPECT_EQ(other.group, nullptr);
    gGameFrontendHooks.skinningEnabled = [] { return true; };
    GUIGroup bare;
    handler.page = &bare;
    EXPECT_FALSE(SaveSkin_CreateGroup(&other));
    EXPECT_EQ(SaveSkin_ShowGroup(&other, 1), 0);

    flow.pages[3] = savedHandler;
    flow.currentPage = savedPage;
    gAPIMenuFlow = savedFlow;
}

TEST_F(FrontEndListenersTest, TheFrontEndHearsTheRealMenuFlow)
{
    GameFrontend_Register(&frontEnd_);
    ASSERT_EQ(framework->listeners.count, 2u);
    static std::vector<int32_t> prompts;
    prompts.clear();
    gGameFrontendHooks.openControllerPrompt = [](int32_t a, int32_t, int32_t, int32_t) { prompts.push_back(a); };

    frontEnd_.menuFlag = 1;
    auto& flow = framework->apiMenuFlow;
    flow.SetSelection(4);
    flow.ApplySelection(); // the flow announces page 4 to every listener
    EXPECT_EQ(flow.currentPage, 4);
    EXPECT_EQ(frontEnd_.menuFlag, 0);

    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 1);
    EXPECT_EQ(frontEnd_.controlsMenuOpen, 1);
    EXPECT_EQ(prompts, std::vector<int32_t>{2});
    FrameworkAPIMenu::SetControlsMenuOpen(nullptr, 0);
    EXPECT_EQ(frontEnd_.controlsMenuOpen, 0);
    flow.currentPage = -1;
}

} // namespace
