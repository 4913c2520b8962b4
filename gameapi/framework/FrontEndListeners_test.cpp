#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "ry2api/rycore/ryquat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;

class FrontEndListenersTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        calls_.clear();
        gCalls = &calls_;
        gGameFrontendHooks = GameFrontendHooks{};
        gGameFrontendHooks.skinningEnabled = [] { return true; };
        framework->movieEnded = 1; // the framework shows its front end
        gGameFrontendHooks.showScenes = [](int32_t shown) {
            gCalls->push_back("scenes " + std::to_string(shown));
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

// The skin on the real scene table, a real post-effect manager and a real GUI
// camera: "titles_tech" found at the set-up, shown and hidden by its slot's
// visible bit, the level scene through the game's hook, the title's
// "DepthOfField" switched off while the title shows, and the menu camera
// given a view from the marker set's camera toward its target.
class SaveSkinSceneTest : public FrontEndListenersTest {
protected:
    void SetUp() override
    {
        FrontEndListenersTest::SetUp();
        posts_ = std::make_unique<PostEffectManager>(&container_);
        ASSERT_TRUE(LevelContainer_SetManager(&container_, kManagerPostEffect, posts_.get()));
        SceneAddRequest other;
        other.name = other.path = "level_scene";
        other.flags = kSceneSlotVisible;
        levelSlot_ = SceneTable_AddScene(&gLevelEditor, &other);
        SceneAddRequest add;
        add.name = add.path = "TITLES_TECH";
        add.container = &container_;
        titleSlot_ = SceneTable_AddScene(&gLevelEditor, &add);
        ASSERT_GE(titleSlot_, 0);
        PostEffectRecord_Reset(&dofRecord_);
        dofRecord_.type = 1;
        dofRecord_.enabled = 0;
        dofRecord_.dof.fStop = 5.6f;
        const PostEffectSource named{"DepthOfField", &dofRecord_};
        dof_ = static_cast<Placeable*>(posts_->CreateObject(&named, kPostEffectSuppliedKind, 0, 0, nullptr));
        ASSERT_NE(dof_, nullptr);
        const PostEffectSource plain{"Bloom", &otherRecord_};
        other_ = static_cast<Placeable*>(posts_->CreateObject(&plain, kPostEffectSuppliedKind, 0, 0, nullptr));
        named_(camera_, "APIMenuCam");
        gLevelSceneSlot = levelSlot_;
        gGameFrontendHooks.showScenes = [](int32_t shown) {
            SceneTable_SetVisible(&gLevelEditor, gLevelSceneSlot, shown ? 0 : 1);
            gCalls->push_back("scenes " + std::to_string(shown));
        };
        savedCamera_ = ryFrameState.currentCamera;
        skin().menuCamera = &camera_;
        gSaveSkinTitleScene = -1;
    }
    void TearDown() override
    {
        ryFrameState.currentCamera = savedCamera_;
        posts_->DestroyObject(dof_, 0, 0, nullptr);
        posts_->DestroyObject(other_, 0, 0, nullptr);
        SceneTable_RemoveScene(&gLevelEditor, titleSlot_, nullptr);
        SceneTable_RemoveScene(&gLevelEditor, levelSlot_, nullptr);
        LevelContainer_SetManager(&container_, kManagerPostEffect, nullptr);
        posts_.reset();
        gSaveSkinTitleScene = -1;
        FrontEndListenersTest::TearDown();
    }
    static void named_(GUIDrawObject& object, const char* text)
    {
        GUIString_Assign(&object.name, text, uint32_t(std::strlen(text)));
    }
    SaveGameUISkinning& skin() { return frontEnd_.skinning; }
    bool Visible(int32_t slot) const { return (gLevelEditor.slots[slot].flags & kSceneSlotVisible) != 0; }

    static inline int32_t gLevelSceneSlot = -1;
    LevelContainer container_{"Title", nullptr};
    std::unique_ptr<PostEffectManager> posts_;
    PostEffectRecord dofRecord_{};
    PostEffectRecord otherRecord_{};
    Placeable* dof_ = nullptr;
    Placeable* other_ = nullptr;
    int32_t titleSlot_ = -1;
    int32_t levelSlot_ = -1;
    GUICamera camera_;
    RYCAMERA savedCamera_{};
};

TEST_F(SaveSkinSceneTest, TheSetUpFindsTheTitleTechSceneAndItsDepthOfField)
{
    SaveGameUISkinning_Setup(&skin(), nullptr);
    EXPECT_EQ(gSaveSkinTitleScene, titleSlot_) << "found by name, whatever its case";
    EXPECT_EQ(SaveSkin_FindDepthOfField(titleSlot_), &dofRecord_) << "the one named so, not the other";
    EXPECT_EQ(SaveSkin_FindDepthOfField(levelSlot_), nullptr) << "a slot of the global container has no manager";
    EXPECT_EQ(SaveSkin_FindDepthOfField(-1), nullptr);
    EXPECT_FALSE(SaveSkin_TitleShown());

    SaveSkin_ShowScenes(&skin(), 1);
    EXPECT_TRUE(Visible(titleSlot_));
    EXPECT_FALSE(Visible(levelSlot_));
    EXPECT_TRUE(SaveSkin_TitleShown());
    EXPECT_EQ(dofRecord_.enabled, 0) << "no depth of field over the title";
    EXPECT_EQ(skin().depthOfField, &dofRecord_);
    SaveSkin_ShowScenes(&skin(), 0);
    EXPECT_FALSE(Visible(titleSlot_));
    EXPECT_TRUE(Visible(levelSlot_));
    EXPECT_EQ(dofRecord_.enabled, 1);

    // Without the effect the scenes still switch.
    posts_->DestroyObject(dof_, 0, 0, nullptr);
    dof_ = nullptr;
    SaveSkin_ShowScenes(&skin(), 1);
    EXPECT_TRUE(Visible(titleSlot_));
    EXPECT_EQ(skin().depthOfField, nullptr);

    // A title scene table without "titles_tech": nothing to show, and the skin reads it as hidden.
    SceneTable_RemoveScene(&gLevelEditor, titleSlot_, nullptr);
    titleSlot_ = -1;
    SaveGameUISkinning_Setup(&skin(), nullptr);
    EXPECT_EQ(gSaveSkinTitleScene, -1);
    EXPECT_FALSE(SaveSkin_TitleShown());
}

TEST_F(SaveSkinSceneTest, PagesSwitchTheRealScenesAndHandTheCameraItsView)
{
    SaveGameUISkinning_Setup(&skin(), nullptr);
    skin().menuCamera = &camera_;
    GUIGroup group;
    skin().group = &group;
    // Set 2 looks from (0, 0, -10) at its clip's middle (0, 1, 0); set 3 from
    // (5, 0, 0) at its fourth point (5, 0, 10).
    const float two[3][3] = {{-1, 0, 0}, {1, 2, 0}, {0, 0, -10}};
    SaveSkin_SetMarkers(&skin(), 2, two, 3);
    const float three[4][3] = {{-2, 1, 3}, {2, -1, 3}, {5, 0, 0}, {5, 0, 10}};
    SaveSkin_SetMarkers(&skin(), 3, three, 4);
    ryFrameState.currentCamera.world[5] = 1.0f; // the current view stands upright

    Enter(24);
    EXPECT_TRUE(Visible(titleSlot_));
    EXPECT_FALSE(Visible(levelSlot_));
    EXPECT_EQ(dofRecord_.enabled, 0);
    EXPECT_FLOAT_EQ(group.position[1], 1.0f) << "the group at the clip's centre";
    EXPECT_FLOAT_EQ(group.scale[0], -2.0f * 1.9f);
    EXPECT_FLOAT_EQ(group.scale[1], 2.0f * 2.575f);
    const float* v = camera_.controller.viewMatrix;
    EXPECT_FLOAT_EQ(v[12], 0.0f);
    EXPECT_FLOAT_EQ(v[14], -10.0f) << "at the set's camera position";
    const float len = std::sqrt(1.0f + 100.0f);
    EXPECT_NEAR(v[9], 1.0f / len, 1e-6f) << "forward toward the target";
    EXPECT_NEAR(v[10], 10.0f / len, 1e-6f);
    EXPECT_NEAR(v[0], 1.0f, 1e-6f) << "right stays level";
    EXPECT_EQ(camera_.controller.hasDepthOfField, 0) << "entered while the title was hidden";

    Enter(25);
    EXPECT_FLOAT_EQ(v[12], 5.0f);
    EXPECT_NEAR(v[10], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(group.position[2], 3.0f);
    EXPECT_EQ(camera_.controller.hasDepthOfField, 1);
    EXPECT_FLOAT_EQ(camera_.controller.depthOfField.fStop, 5.6f) << "the title's parameters go with the view";

    // The frame step hands the camera the skin's view again.
    camera_.controller.viewMatrix[12] = 99.0f;
    SaveSkin_UpdateCamera(&skin());
    EXPECT_FLOAT_EQ(v[12], 5.0f);
    // With the menu scenes' drift armed the view passes through it: the
    // camera stands on the view, picks a point beside it and eases there.
    CameraDrift& drift = camera_.controller.drift;
    for (float& rate : drift.rates)
        rate = 0.5f;
    drift.extraAmplitude[0] = 1.0f;
    drift.minimumSpeed = 100.0f;
    RyMtxToQuat(v, drift.targetRotation); // no turning
    SaveSkin_UpdateCamera(&skin());
    EXPECT_FLOAT_EQ(v[12], 5.0f);
    ASSERT_EQ(drift.drifting, 1);
    const float aim = drift.target[0];
    EXPECT_NEAR(aim, 5.0f, 1.0f);
    SaveSkin_UpdateCamera(&skin());
    EXPECT_NEAR(v[12], 5.0f + (aim - 5.0f) * 0.5f, 1e-4f) << "half way in one frame";
    EXPECT_FLOAT_EQ(v[14], 0.0f);
    drift = CameraDrift{};
    SaveSkin_UpdateCamera(&skin());

    Enter(4);
    EXPECT_FALSE(Visible(titleSlot_));
    EXPECT_TRUE(Visible(levelSlot_));
    EXPECT_EQ(dofRecord_.enabled, 1);
    EXPECT_EQ(calls_, (std::vector<std::string>{"scenes 1", "scenes 0"}));
    Enter(4); // already hidden: the scenes are left alone
    EXPECT_EQ(calls_.size(), 2u);
    skin().group = nullptr;
}

// Each page's entry in the skin table moves the skin: the title shown with the
// page clip in its group and the menu camera at the entry's marker set (with
// the title's depth of field once the title was already up), or everything
// put back; entries without a skin and pages outside the table change nothing.
TEST_F(SaveSkinSceneTest, PagesMoveTheSkinAndItsCamera)
{
    SaveGameUISkinning_Setup(&skin(), nullptr);
    skin().menuCamera = &camera_;
    GUIGroup page, group;
    auto* clip = new GUIGroup();
    page.children.Adopt(clip);
    skin().page = &page;
    skin().pageClip = clip;
    skin().group = &group;
    const float* v = camera_.controller.viewMatrix;

    Enter(24); // title hidden: shown, set 2 without depth of field
    EXPECT_TRUE(Visible(titleSlot_));
    EXPECT_EQ(clip->parent, &group);
    EXPECT_EQ(skin().groupShown, 1);
    EXPECT_FLOAT_EQ(v[12], 20.0f);
    EXPECT_EQ(camera_.controller.hasDepthOfField, 0);
    Enter(25); // set 3, now with it
    EXPECT_FLOAT_EQ(v[12], 30.0f);
    EXPECT_EQ(camera_.controller.hasDepthOfField, 1);
    Enter(7); // entry -2: nothing
    EXPECT_FLOAT_EQ(v[12], 30.0f);
    EXPECT_EQ(clip->parent, &group);
    Enter(4);  // hidden again, the level scene back
    Enter(99); // outside the table: nothing
    EXPECT_EQ(calls_, (std::vector<std::string>{"scenes 1", "scenes 0"}));
    EXPECT_FALSE(Visible(titleSlot_));
    EXPECT_EQ(clip->parent, &page) << "the clip is back on its page";
    EXPECT_EQ(framework->apiMenuFlow.skinFlag, 1);
    EXPECT_EQ(skin().groupShown, 0);

    // Outside the front end the skin flag goes off and nothing moves; with
    // skinning disabled the event is ignored.
    calls_.clear();
    framework->movieEnded = 0;
    Enter(24);
    EXPECT_EQ(framework->apiMenuFlow.skinFlag, 0);
    framework->movieEnded = 1;
    gGameFrontendHooks.skinningEnabled = [] { return false; };
    Enter(24);
    gGameFrontendHooks.skinningEnabled = [] { return true; };
    framework->apiMenuFlow.saveOperation = 1; // the start-up save check: left alone
    Enter(24);
    framework->apiMenuFlow.saveOperation = 0;
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(Visible(titleSlot_));
    EXPECT_EQ(clip->parent, &page);
    EXPECT_EQ(skin().groupShown, 0);
    EXPECT_FLOAT_EQ(v[12], 30.0f);
    skin().group = nullptr;
    skin().pageClip = nullptr;
    skin().page = nullptr;
}

TEST(SaveSkinLook, TurnsTowardTheTargetKeepingAnUprightView)
{
    struct Case {
        float target[3];
        float forward[3];
    };
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 1}},
        {{3, 0, 0}, {1, 0, 0}},
        {{0, 4, 0}, {0, 1, 0}},   // along the old up: still a whole frame
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SaveSkin_LookMatrix(m, c.target);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[8 + i], c.forward[i], 1e-6f);
        const auto dot = [&](int a, int b) { return m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2]; };
        EXPECT_NEAR(dot(0, 0), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(4, 4), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(0, 4), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(0, 8), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(4, 8), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(m[15], 1.0f);
    }
    // At its own target the matrix keeps its turn.
    float m[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 2, 2, 1};
    const float here[3] = {2, 2, 2};
    SaveSkin_LookMatrix(m, here);
    EXPECT_FLOAT_EQ(m[2], 1.0f);
    EXPECT_FLOAT_EQ(m[8], -1.0f);
}

} // namespace
