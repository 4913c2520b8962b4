// The level editor's scene and late passes over a scene table and a
// published cutscene scene, drawing through the game's draw hook.
#include "gameapi/cutscene/CutsceneRenderPass.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kept at file level because the draw hooks below capture nothing and still need somewhere to
// record their calls.
std::vector<std::string> drawn;

// The passes over a scene table and a published cutscene scene whose three
// actors (the second drawn late) reach the game's draw hook, which records
// each with its time and the light stack's depth.
class RenderPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawn.clear();
        cutSceneHooks.draw = [](int32_t i, CutScenePlayer*, float t, int32_t) {
            drawn.push_back("actor " + std::to_string(i) + " " + std::to_string(static_cast<int>(t)) + " lights " +
                            std::to_string(GUILightStack_Depth()));
        };
        // Zeroed records leave the late flag clear, so after the next line only actor 1 is late.
        std::memset(records_, 0, sizeof records_);
        records_[1][88] = CU2_ACTOR_LATE;
        for (int i = 0; i < 3; ++i)
            actors_[i].record = records_[i];
        data_.actors = actors_;
        data_.actorCount = 3;
        // The instance is cleared as raw memory, so this has to come before SceneAnim_Create and
        // the fields set after it.
        std::memset(static_cast<void*>(&inst_), 0, sizeof inst_);
        SceneAnim_Create(&inst_, 40.0f, 30.0f);
        inst_.base = inst_.current = &data_;
        inst_.objectStates = states_;
        inst_.evaluatedTime = 12.0f;
        // The scene pass draws nothing from an instance that is not animating, so the state bits
        // are set here by hand.
        inst_.state |= kSceneAnimAnimating | kSceneAnimInView;
        editor_ = std::make_unique<LevelEditor>();
    }
    // The instance and its data belong to the fixture, so the published pointer and the hook are
    // cleared before they go away.
    void TearDown() override
    {
        SceneAnim_ClearAll();
        gPublishedCutsceneScene = nullptr;
        CutSceneHooks_Reset();
    }
    std::unique_ptr<LevelEditor> editor_;
    uint8_t records_[3][CU2_ACTOR_BYTES];
    CutSceneActor actors_[3]{};
    CutSceneData data_{};
    CutSceneActorInstance states_[3]{};
    SceneAnimInstance inst_;
};

TEST_F(RenderPassTest, TheScenePassDrawsOnlyDrawableSlots)
{
    // The address only has to be non-null; nothing may read a scene through it.
    RYSCENE* scene = reinterpret_cast<RYSCENE*>(&drawn); // any non-null scene
    for (int i = 0; i < 2; ++i) {
        SceneSlot& s = editor_->slots[i];
        s.state = 1;
        s.scene = scene;
        s.animation = &inst_;
        std::snprintf(s.name, sizeof s.name, "s%d", i);
    }
    // Both slots share one instance, so if the second were drawn too, each actor would be recorded
    // twice.
    editor_->slots[0].flags = kSceneSlotActive | kSceneSlotVisible;
    editor_->slots[1].flags = kSceneSlotActive; // not drawable
    const int32_t pass[] = {kRenderPassScene};
    ThingRenderData data;
    // Depths are compared with the value found here, so the test does not depend on an empty light
    // stack at the start.
    const int32_t depth = GUILightStack_Depth();
    editor_->Render(&data, pass, 0);
    // The static scene is the engine's to draw (the frame hands it the slot's visibility); the
    // visible slot's animation draws its actors that are not late, inside the GUI lights.
    const std::string lit = " lights " + std::to_string(depth + 1);
    // Actor 1 is missing because it is late, and the depth is one higher because the pass pushes
    // the lights once around all slots.
    EXPECT_EQ(drawn, (std::vector<std::string>{"actor 0 12" + lit, "actor 2 12" + lit}));
    EXPECT_EQ(GUILightStack_Depth(), depth) << "the lights are popped again";
}

// Goes through the conditions of the late pass one at a time: nothing published, an override set,
// then both in order, reversed time, and no late actor left.
TEST_F(RenderPassTest, TheLatePassNeedsAPublishedSceneAndNoOverride)
{
    ThingRenderData data;
    const int32_t late[] = {kRenderPassLate};
    editor_->Render(&data, late, 0);
    EXPECT_TRUE(drawn.empty());
    gPublishedCutsceneScene = &inst_;
    // The instance is published by now, so the override alone keeps the pass from drawing.
    data.renderOverride = 1;
    editor_->Render(&data, late, 0);
    EXPECT_TRUE(drawn.empty());
    data.renderOverride = 0;
    const int32_t depth = GUILightStack_Depth();
    editor_->Render(&data, late, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"actor 1 12 lights " + std::to_string(depth + 1)}));
    EXPECT_EQ(GUILightStack_Depth(), depth);
    drawn.clear();
    // Reversed, the time becomes 40 - 12 = 28 frames.
    inst_.state |= kSceneAnimReverseEval;
    editor_->Render(&data, late, 0);
    ASSERT_EQ(drawn.size(), 1u);
    // The first ten characters hold the actor and its time; the light depth behind them was
    // checked above.
    EXPECT_EQ(drawn[0].substr(0, 10), "actor 1 28");
    // Without late actors the late pass draws nothing and lights nothing.
    records_[1][88] = 0;
    drawn.clear();
    editor_->Render(&data, late, 0);
    EXPECT_TRUE(drawn.empty());
}

} // namespace

namespace {

// A slot's scene animation drawn through the default services: its actors
// reach the draw hook from the scene pass, the late ones from the late pass.
class SlotAnimationTest : public ::testing::Test {
protected:
    // Much like the fixture above but with two actors, the second one late, and without the light
    // depth in the recorded text.
    void SetUp() override
    {
        drawn.clear();
        cutSceneHooks.draw = [](int32_t i, CutScenePlayer*, float t, int32_t) {
            drawn.push_back("actor " + std::to_string(i) + " " + std::to_string(static_cast<int>(t)));
        };
        std::memset(records_, 0, sizeof records_);
        records_[1][88] = CU2_ACTOR_LATE;
        for (int i = 0; i < 2; ++i)
            actors_[i].record = records_[i];
        data_.actors = actors_;
        data_.actorCount = 2;
        std::memset(static_cast<void*>(&inst_), 0, sizeof inst_);
        SceneAnim_Create(&inst_, 40.0f, 30.0f);
        inst_.base = inst_.current = &data_;
        inst_.objectStates = &states_;
        inst_.evaluatedTime = 7.0f;
        inst_.state |= kSceneAnimAnimating | kSceneAnimInView;
    }
    void TearDown() override
    {
        SceneAnim_ClearAll();
        gPublishedCutsceneScene = nullptr;
        CutSceneHooks_Reset();
        // These tests use the global editor, so the slot they added is found by name and emptied;
        // otherwise it would keep pointing at this fixture's instance in later tests.
        for (SceneSlot& s : gLevelEditor.slots)
            if (std::strcmp(s.name, "introCUT") == 0) {
                s.state = kSceneSlotFree;
                s.name[0] = 0;
                s.animation = nullptr;
                s.flags = 0;
            }
    }
    // Runs one pass with fresh render data through the global editor, the one the slots are added
    // to.
    void Pass(int32_t code)
    {
        const int32_t pass[] = {code};
        ThingRenderData data;
        gLevelEditor.Render(&data, pass, 0);
    }
    uint8_t records_[2][CU2_ACTOR_BYTES];
    CutSceneActor actors_[2]{};
    CutSceneData data_{};
    // The address makes objectStates non-null, which drawing requires; the hook here never reads
    // the states.
    int states_ = 0;
    SceneAnimInstance inst_;
};

TEST_F(SlotAnimationTest, TheScenePassDrawsTheSlotsAnimationAndTheLatePassItsLateActors)
{
    SceneAddRequest add;
    add.name = "introCUT";
    add.path = "cut\\intro\\intro.cu2";
    add.animation = &inst_;
    add.flags = kSceneSlotActive | kSceneSlotVisible;
    // The slot index is stored in the instance as well, so slot and instance refer to each other.
    inst_.sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    ASSERT_GE(inst_.sceneSlot, 0);
    EXPECT_EQ(gLevelEditor.slots[inst_.sceneSlot].animation, &inst_);

    Pass(kRenderPassScene);
    EXPECT_EQ(drawn, (std::vector<std::string>{"actor 0 7"}));
    drawn.clear();
    Pass(kRenderPassLate);
    EXPECT_TRUE(drawn.empty()) << "no published scene";
    gPublishedCutsceneScene = &inst_;
    Pass(kRenderPassLate);
    EXPECT_EQ(drawn, (std::vector<std::string>{"actor 1 7"}));

    drawn.clear();
    inst_.objectStates = nullptr; // actors without states are not drawn
    Pass(kRenderPassScene);
    Pass(kRenderPassLate);
    EXPECT_TRUE(drawn.empty());
    inst_.objectStates = &states_;
    // Just the scene pass is run here, as the late pass does not test this bit itself.
    inst_.state &= ~kSceneAnimAnimating;
    Pass(kRenderPassScene);
    EXPECT_TRUE(drawn.empty()) << "a stopped animation draws nothing";
}

TEST_F(SlotAnimationTest, DestroyingTheInstanceTakesItOutOfItsSlot)
{
    SceneAddRequest add;
    add.name = "introCUT";
    add.path = "cut\\intro\\intro.cu2";
    add.animation = &inst_;
    add.flags = kSceneSlotActive | kSceneSlotVisible;
    // SceneAnim_Destroy uses the index kept in the instance to find its slot. The local copy is
    // needed because the instance's own index is -1 afterwards.
    const int32_t slot = inst_.sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    ASSERT_GE(slot, 0);
    SceneAnim_Destroy(&inst_);
    EXPECT_EQ(inst_.sceneSlot, -1);
    EXPECT_EQ(gLevelEditor.slots[slot].animation, nullptr);
    Pass(kRenderPassScene);
    EXPECT_TRUE(drawn.empty()) << "the slot no longer reaches the destroyed instance";
}

// Takes a slot through the life of its resource entry: drawn while the slot holds a reference,
// skipped once the entry is freed although the slot still points at it.
TEST_F(SlotAnimationTest, TheScenePassSkipsASlotWhoseResourceEntryIsGone)
{
    RyThreadInitMain();
    std::vector<uint8_t> arena(64 * 1024);
    // The loader is given the addresses of these two pointers, which mark out the arena, so they
    // and the arena stay in place until ResLoader_Destroy.
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader =
        ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
    ASSERT_NE(loader, nullptr);
    // The builder's default scene loads without a file.
    SceneResourceInfo info("Levels/Builder/BuilderDefault/BuilderDefault.gsc");
    ResourceRef scene;
    ResourceLoader_Request(&scene, loader, &info, nullptr, 0);
    ASSERT_NE(scene.resource, nullptr);

    SceneAddRequest add;
    add.name = "introCUT";
    add.path = "cut\\intro\\intro.cu2";
    add.animation = &inst_;
    add.flags = kSceneSlotActive | kSceneSlotVisible;
    // The slot takes a reference of its own, so the entry outlives the release of the local one
    // below.
    add.resource = &scene;
    const int32_t slot = inst_.sceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
    ASSERT_GE(slot, 0);
    scene.Release(); // the slot holds the last reference
    SceneSlot& s = gLevelEditor.slots[slot];
    ASSERT_NE(s.resource.resource, nullptr);
    Pass(kRenderPassScene);
    EXPECT_EQ(drawn, (std::vector<std::string>{"actor 0 7"}));

    // The entry freed while the slot still names it: the slot is skipped.
    void* stale = s.resource.resource;
    // Releasing clears the slot's pointer too, so the old value is saved first and put back to
    // make the slot name a freed entry. With a null pointer the slot would count as having no
    // resource and would be drawn.
    ResourceRef_ReleaseAndClearEntry(&s.resource);
    s.resource.resource = stale;
    drawn.clear();
    Pass(kRenderPassScene);
    EXPECT_TRUE(drawn.empty());
    // Cleared so that nothing later follows the stale pointer, least of all once the loader is
    // destroyed.
    s.resource.resource = nullptr;
    ResLoader_Destroy();
}

} // namespace
