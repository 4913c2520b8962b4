/*
 * Checks the LED lookups and the flow commands over them against a hand-built level and a loaded
 * GUI project. The fixture links world, container, animation manager and instances, the path the
 * lookups follow from gCurrentWorld, and its tests compare the results or the instances' playing,
 * direction and frame values. The GUI test instead loads a small project file and follows one
 * object's shown flag.
 */
#include "game/displays/LedDisplays.h"

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/GUIBlockWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Just an identity to compare with: no object is set up at this address, so it must not be
// dereferenced.
SceneObject* const kDoorA = reinterpret_cast<SceneObject*>(uintptr_t{0x4000});

// The level's keyframe animations: "doors" (ten frames) played by two
// instances, one on each door (the second the level special "doorB"), and
// "lamp" with none.
class LedDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        specials_.emplace(world_);
        doorB_ = specials_->Add("doorB");
        manager_ = std::make_unique<AnimationManager>(&container_);
        // Gui_LevelDisplayAnims reaches the manager through the world's container, so it has to be
        // entered there.
        ASSERT_TRUE(LevelContainer_SetManager(&container_, kManagerAnimation, manager_.get()));
        doors_ = new Animation(nullptr);
        // The capital makes the searches for doors depend on a comparison without case.
        doors_->SetName("Doors");
        doors_->EndFrame = 10.0f;
        manager_->animations.Append(doors_);
        auto* lamp = new Animation(nullptr);
        lamp->SetName("lamp");
        manager_->animations.Append(lamp);
        // The order of appending fixes which instance counts as first: the one on kDoorA, then the
        // one on doorB.
        for (SceneObject* door : {kDoorA, doorB_->object}) {
            AnimationInstance* i = AnimationInstance_New();
            ASSERT_NE(i, nullptr);
            i->animation = doors_;
            i->binding.object = door;
            // Frame 4 is neither the start nor the end, so a play that jumps to 0 or 10 shows.
            i->currentFrame = 4.0f;
            manager_->instances.Append(i);
        }
        first_ = manager_->instances.First();
        second_ = CSListHeader<AnimationInstance>::Next(first_);
        world_.container = &container_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        specials_.reset();
        gCurrentWorld = savedWorld_;
        // The container must let go of the manager before the manager is destroyed, or it would
        // keep a dangling pointer.
        LevelContainer_SetManager(&container_, kManagerAnimation, nullptr);
        manager_.reset();
    }

    LevelContainer container_{"levels\\leds", nullptr};
    std::unique_ptr<AnimationManager> manager_;
    Animation* doors_ = nullptr;
    AnimationInstance* first_ = nullptr;
    AnimationInstance* second_ = nullptr;
    WorldInfo world_;
    std::optional<gizmo_test::LevelSpecials> specials_;
    KuboSpecial* doorB_ = nullptr;

private:
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(LedDisplaysTest, TheLookUpsFindTheLevelsAnimationsAndTheirInstances)
{
    LedAnimSet* set = Gui_LevelDisplayAnims();
    ASSERT_EQ(set, manager_.get());
    EXPECT_EQ(Display_PlayByName(set, "doors", 1, 0), 0) << "every name goes to the animation search";
    EXPECT_EQ(Display_FindAnim(set, "DOORS"), doors_) << "names compare without case";
    EXPECT_EQ(Display_FindAnim(set, "gate"), nullptr);
    EXPECT_EQ(Display_FindAnimInstance(set, doors_, 0), first_);
    EXPECT_EQ(Display_FindAnimInstanceByName(set, "doors"), first_);
    EXPECT_EQ(Display_FindAnimInstanceByName(set, "lamp"), nullptr) << "an animation nothing plays";
    // The search has to pass over first_, which plays the same animation on the other door.
    EXPECT_EQ(Display_FindModelAnimInstance(set, doorB_, "doors"), second_) << "the instance on the model";
    EXPECT_EQ(Display_FindModelAnimInstance(set, doorB_, "lamp"), nullptr);
    EXPECT_EQ(Display_FindModelAnimInstance(set, nullptr, "doors"), nullptr);
    EXPECT_EQ(Display_FindAnim(nullptr, "doors"), nullptr);

    gCurrentWorld = nullptr;
    EXPECT_EQ(Gui_LevelDisplayAnims(), nullptr) << "no level, no animations";
}

TEST_F(LedDisplaysTest, FlowCommandsPlayReverseAndStopTheInstances)
{
    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimation", {"name=doors"}));
    EXPECT_EQ(first_->playing, 1);
    EXPECT_EQ(first_->forward, 1);
    EXPECT_FLOAT_EQ(first_->currentFrame, 0.0f) << "from its start";
    EXPECT_EQ(second_->playing, 0) << "only the first instance of the animation";

    first_->currentFrame = 6.0f;
    // FALSE stops the instance, and frame 6 would read 0 if the stop also rewound it.
    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimation", {"name=doors", "FALSE"}));
    EXPECT_EQ(first_->playing, 0);
    EXPECT_FLOAT_EQ(first_->currentFrame, 6.0f) << "a stop keeps where it is";

    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimationInstance", {"name=doors", "special=doorB", "REVERSE"}));
    EXPECT_EQ(second_->playing, 1);
    EXPECT_EQ(second_->forward, 0);
    EXPECT_FLOAT_EQ(second_->currentFrame, 10.0f) << "a reversed play starts at the end";
    // Stopped by the second command, and left so because the special picks out the other instance.
    EXPECT_EQ(first_->playing, 0);

    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimationInstance", {"name=doors"}));
    EXPECT_EQ(first_->playing, 1) << "without a special: the instance by name";

    // Passes when it returns: a null instance is ignored.
    LedAnimInstance_Play(nullptr, true, true);
}

// A GUI project with a page holding the display object "lamp", loaded by the
// real GUI thing.
TEST(LedDisplayObjects, TheNamedGuiObjectIsShownAndHiddenByTheFlowCommand)
{
    // The engine is reset through a static call, before the load and again at the end, so that
    // this test's GUI state does not meet another's.
    PlayEngine::Reset();
    ry::test::FileLayerRoot files;
    // The blocks are built from the inside out: the lamp group in a page, the page in a
    // collection, the collection in the gui block.
    const std::string page = GUIBlock("page", {{"Name", "board"}},
                                      "begin\nobjects\n" + GUIBlock("group", {{"Name", "lamp"}}) + "end\n");
    const std::string collection = GUIBlock("collection", {{"Name", "leds"}}, "begin\nPages\n" + page + "end\n");
    files.Write("GUI\\leds.gix",
                "FileVersion 40\nbegin\ngui\nbegin\nPageCollections\n" + collection + "end\nend\n");
    auto gui = std::make_unique<GameGUIThing>();
    ASSERT_NE(gui->LoadGUIFile("GUI\\leds.gix", false, false), nullptr);
    GUIDrawObject* lamp = gui->FindDrawObject("lamp");
    ASSERT_NE(lamp, nullptr);

    LedObject* found = Gui_FindNamedObject("LAMP");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object, lamp);
    // A miss also writes null into the shared record, so found->object no longer names the lamp
    // and the checks below use lamp itself.
    EXPECT_EQ(Gui_FindNamedObject("nothing"), nullptr);
    EXPECT_EQ(Gui_FindNamedObject(nullptr), nullptr);

    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetLEDObjectVisible", {"name=lamp", "FALSE"}));
    EXPECT_EQ(lamp->flags & GUIFlags::kShown, 0u);
    EXPECT_FALSE(lamp->IsVisible());
    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetLEDObjectVisible", {"name=lamp"}));
    EXPECT_NE(lamp->flags & GUIFlags::kShown, 0u);
    gui.reset();
    EXPECT_EQ(Gui_FindNamedObject("lamp"), nullptr) << "no GUI thing, no objects";
    PlayEngine::Reset();
}

// A missing name is no failure: each command still reports true, here without the fixture's level.
TEST(LedDisplays, CommandsWithoutANameDoNothing)
{
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetLEDObjectVisible", {"FALSE"}));
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimation", {"REVERSE"}));
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayLEDAnimationInstance", {"special=panel"}));
}

} // namespace
