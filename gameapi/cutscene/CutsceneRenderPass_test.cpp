// The level editor's scene and late passes over a scene table and a
// published cutscene scene, drawing into recording doubles.
#include "gameapi/cutscene/CutsceneRenderPass.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> drawn;

class RenderPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawn.clear();
        CutsceneRenderServices& s = gCutsceneRenderServices;
        s.pushLights = [] { drawn.push_back("push"); };
        s.popLights = [] { drawn.push_back("pop"); };
        s.resourceListed = [](const SceneSlot*) { return true; };
        s.drawSlotScene = [](SceneSlot* slot) { drawn.push_back(std::string("scene ") + slot->name); };
        s.drawSlotInstance = [](SceneSlot* slot) { drawn.push_back(std::string("anim ") + slot->name); };
        s.hasLateObjects = [](const SceneAnimInstance*) { return true; };
        s.isLateObject = [](const SceneAnimInstance*, int32_t i) { return i == 1; };
        s.objectCount = [](const SceneAnimInstance*) { return 3; };
        cutSceneHooks.draw = [](int32_t i, CutScenePlayer*, float t, int32_t) {
            drawn.push_back("late " + std::to_string(i) + " " + std::to_string(static_cast<int>(t)));
        };
        editor_ = std::make_unique<LevelEditor>();
    }
    void TearDown() override
    {
        gCutsceneRenderServices = {};
        gPublishedCutsceneScene = nullptr;
        CutSceneHooks_Reset();
    }
    std::unique_ptr<LevelEditor> editor_;
};

TEST_F(RenderPassTest, TheScenePassDrawsOnlyDrawableSlots)
{
    RYSCENE* scene = reinterpret_cast<RYSCENE*>(&drawn); // any non-null scene
    for (int i = 0; i < 2; ++i) {
        SceneSlot& s = editor_->slots[i];
        s.state = 1;
        s.scene = scene;
        s.instance = reinterpret_cast<SceneInstance*>(&drawn);
        std::snprintf(s.name, sizeof s.name, "s%d", i);
    }
    editor_->slots[0].flags = kSceneSlotActive | kSceneSlotVisible;
    editor_->slots[1].flags = kSceneSlotActive; // not drawable
    const int32_t pass[] = {kRenderPassScene};
    ThingRenderData data;
    editor_->Render(&data, pass, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"push", "scene s0", "anim s0", "pop"}));
}

TEST_F(RenderPassTest, TheLatePassNeedsAPublishedSceneAndNoOverride)
{
    ThingRenderData data;
    const int32_t late[] = {kRenderPassLate};
    editor_->Render(&data, late, 0);
    EXPECT_TRUE(drawn.empty());
    SceneAnimInstance inst;
    std::memset(&inst, 0, sizeof inst);
    inst.frames = 40.0f;
    inst.evaluatedTime = 12.0f;
    gPublishedCutsceneScene = &inst;
    data.renderOverride = 1;
    editor_->Render(&data, late, 0);
    EXPECT_TRUE(drawn.empty());
    data.renderOverride = 0;
    editor_->Render(&data, late, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"push", "late 1 12", "pop"}));
    drawn.clear();
    inst.state |= kSceneAnimReverseEval;
    editor_->Render(&data, late, 0);
    EXPECT_EQ(drawn[1], "late 1 28");
}

} // namespace
