/*
 * Runs a display manager of its own through definition reading, level load, pad input, draw events
 * and timed updates, and checks the state each leaves behind. Most displays come from a recording
 * factory that counts the manager's draw calls, so nothing has to be rendered. A type must be
 * registered before the text or scene that names it is read. The fixture swaps the global world,
 * framework and pause flag for its own and puts them back after each test.
 */
#include "game/displays/InteractiveDisplayManager.h"

#include "game/displays/LevelSelectMap.h"
#include "game/displays/ScreenObjectTestSupport_test.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"
#include "game/controls/GamePads.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A display that records what the manager does to it.
class RecordingDisplay : public InteractiveDisplay {
public:
    const char* GetTypeName() const override { return "LevelSelectMap"; }
    void Init(const char* configName, uint8_t** cursor, uint8_t* const* end) override
    {
        InteractiveDisplay::Init(configName, cursor, end);
        std::strncpy(config, configName, sizeof config - 1);
        inited = true;
    }
    bool IsEngaged() const override { return engaged; }
    bool DrawWhenPaused() const override { return drawsPaused; }
    void DrawWorld() override { ++worldDraws; }
    void DrawOverlay() override { ++overlayDraws; }
    char config[64] = {};
    bool inited = false;
    bool engaged = false;
    bool drawsPaused = false;
    int worldDraws = 0;
    int overlayDraws = 0;
};

// Builds the display in place inside the region the cursor walks, so it goes away with the region
// and is not deleted on its own. A null block gives a null display instead of a construction at
// address zero.
InteractiveDisplay* MakeRecording(uint8_t** cursor, uint8_t* const* end)
{
    void* at = Game_BumpAlloc(cursor, end, sizeof(RecordingDisplay));
    return at ? new (at) RecordingDisplay : nullptr;
}
InteractiveDisplay* MakeNothing(uint8_t**, uint8_t* const*) { return nullptr; }

const float kScreenBox[2][3] = {{-1.0f, -0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}};

class DisplayManagerTest : public ::testing::Test {
protected:
    // The old pause value has to be saved before SetPaused(0) overwrites it. The level buffer's
    // cursor starts at the region's first byte, which leaves the full 256 KB to the level load.
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedFramework_ = gGameFramework;
        savedPaused_ = gKuboGameFramework.frame.paused;
        gGameFramework = &gKuboGameFramework;
        SetPaused(0);
        std::strcpy(world.levelPath, "levels\\hub");
        world.bufferStart = world.bufferCursor = levelRegion.data();
        world.bufferEnd = levelRegion.data() + levelRegion.size();
        gCurrentWorld = &world;
    }
    // scene_ is declared after world and is therefore destroyed first; clearing the pointer here
    // keeps world from naming a freed scene in between.
    void TearDown() override
    {
        world.levelScene = nullptr;
        gKuboGameFramework.frame.paused = savedPaused_;
        gGameFramework = savedFramework_;
        gCurrentWorld = savedWorld_;
    }
    // The level scene's objects, by name.
    void SceneObjects(std::vector<std::string> names)
    {
        scene_ = std::make_unique<ry::test::MemoryScene>(std::move(names));
        world.levelScene = &scene_->scene;
    }
    // Parses the text as an in-memory definition file. The cursor starts at the front of
    // permRegion on each call, so a second Read in one test would build over the displays of the
    // first.
    void Read(const std::string& text)
    {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        RyParser* p = RyParOpenMem("interactivedisplay.txt", bytes.data(), static_cast<uint32_t>(bytes.size()));
        uint8_t* cursor = permRegion.data();
        uint8_t* end = permRegion.data() + permRegion.size();
        manager.ReadDefinitions(p, &cursor, &end);
        RyParCloseFile(p);
    }
    // The framework's pause of the frame.
    static void SetPaused(int32_t on) { gKuboGameFramework.frame.paused = on; }
    RecordingDisplay* Perm(uint32_t i) { return static_cast<RecordingDisplay*>(manager.displays[i]); }
    // Makes a permanent display live and visible in the world.
    void MakeVisible(InteractiveDisplay* d)
    {
        // The path differs from the fixture's only in case, so the display belongs to the world
        // only if the comparison ignores case.
        std::strcpy(d->ownerWorld, "LEVELS\\HUB");
        d->screenObject = screen_;
        d->facesCamera = 1;
        const float a[4] = {-0.5f, -0.5f, 0.5f, 1.0f}, b[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        std::memcpy(d->projectedOrigin, a, sizeof a);
        std::memcpy(d->projectedCorner, b, sizeof b);
    }

    InteractiveDisplayManager manager;
    WorldInfo world;
    gizmo_test::LevelSpecialList specials_{world};
    displaytest::ScreenObject screen_{kScreenBox[0], kScreenBox[1]};
    std::unique_ptr<ry::test::MemoryScene> scene_;
    alignas(16) std::vector<uint8_t> permRegion = std::vector<uint8_t>(16 * 1024);
    std::vector<uint8_t> levelRegion = std::vector<uint8_t>(256 * 1024);

private:
    GameFramework* savedFramework_ = nullptr;
    decltype(gKuboGameFramework.frame.paused) savedPaused_{};
    WorldInfo* savedWorld_ = nullptr;
};

// Three of the seven add lines make a display: the plain LSM, the one with Year2 and the notconfig
// one. The unknown type, the failing factory and the bare line use up no slot, and Late comes when
// 3 of 3 are taken.
TEST_F(DisplayManagerTest, DefinitionLinesCreateRegisteredTypesWithTheirConfigUpToTheCapacity)
{
    manager.RegisterType("LevelSelectMap", "LSM", MakeRecording);
    manager.RegisterType("Broken", "BRK", MakeNothing);
    Read("; permanent displays\n"
         "MaxDisplays 3\n"
         "AddDisplayOfType LSM\n"
         "AddDisplayOfType levelselectmap config Year2\n"
         "AddDisplayOfType ShopComputer config x\n" // not registered
         "AddDisplayOfType BRK\n"                   // no display made
         "AddDisplayOfType\n"
         "SomethingElse 4\n"
         "AddDisplayOfType LSM notconfig Word\n"
         "AddDisplayOfType LSM config Late\n"); // past the capacity
    EXPECT_EQ(manager.capacity, 3u);
    ASSERT_EQ(manager.count, 3u);
    EXPECT_TRUE(Perm(0)->inited);
    EXPECT_STREQ(Perm(0)->config, "");
    EXPECT_STREQ(Perm(1)->config, "Year2");
    // notconfig is not the keyword, so Word is not taken as a configuration name and the display
    // gets an empty one.
    EXPECT_STREQ(Perm(2)->config, "");
    // A new display starts far beyond the one-second transition, so it does not count as changing
    // state.
    EXPECT_FLOAT_EQ(Perm(0)->stateTime, 1000.0f);
    EXPECT_EQ(manager.FindByType("levelselectmap", 1), manager.displays[1]);
    EXPECT_EQ(manager.FindByType("LevelSelectMap", 3), nullptr);
    EXPECT_EQ(manager.FindByType("ShopComputer", 0), nullptr);
}

TEST_F(DisplayManagerTest, TheRegistryHoldsEightTypesAndAMissingFileMakesNoDisplays)
{
    for (int i = 0; i < 10; ++i)
        manager.RegisterType(("Type" + std::to_string(i)).c_str(), "T", MakeRecording);
    EXPECT_EQ(manager.typeCount, 8u);
    EXPECT_NE(manager.FindType("type7"), nullptr);
    EXPECT_EQ(manager.FindType("Type8"), nullptr);
    // Nothing is written under the root yet, so the first read meets a missing file and must leave
    // both the count and the cursor alone.
    ry::test::FileLayerRoot root;
    uint8_t* cursor = permRegion.data();
    uint8_t* end = permRegion.data() + permRegion.size();
    manager.InitializePerm(kDisplayDefinitionPath, &cursor, &end);
    EXPECT_EQ(manager.count, 0u);
    EXPECT_EQ(cursor, permRegion.data());

    root.Write(kDisplayDefinitionPath, "MaxDisplays 2\nAddDisplayOfType type3 config A\n");
    manager.InitializePerm(kDisplayDefinitionPath, &cursor, &end);
    ASSERT_EQ(manager.count, 1u);
    EXPECT_STREQ(Perm(0)->config, "A");
}

TEST_F(DisplayManagerTest, TheRealLevelSelectMapTypeIsFoundByItsName)
{
    manager.RegisterType("LevelSelectMap", "LSM", LevelSelectMap_CreateDisplay);
    Read("MaxDisplays 1\nAddDisplayOfType lsm\n");
    ASSERT_EQ(manager.count, 1u);
    EXPECT_NE(dynamic_cast<LevelSelectMap*>(manager.FindByType("LevelSelectMap", 0)), nullptr);
}

// Three of the six names pass. The type may be the short or the long name, base is matched without
// case and may be followed by more, and the word between may be empty, as in LSM__base. lsm_year2
// has no base part, LSM_year3_screen has another word there and door is no registered type.
TEST_F(DisplayManagerTest, SceneObjectsNamedTypeWordBaseBecomeLevelDisplaysUpTo128)
{
    manager.RegisterType("LevelSelectMap", "LSM", MakeRecording);
    SceneObjects({"LSM_year1_base", "lsm_year2", "LSM_year3_screen", "LevelSelectMap_x_BASE_extra", "door_a_base",
                  "LSM__base"});
    screen_.File(specials_, "LSM_year1_base"); // the first display's screen object among the level's specials
    manager.LevelLoad(&world);
    ASSERT_EQ(manager.levelCount, 3u);
    EXPECT_STREQ(manager.levelDisplays[0]->screenObjectName, "LSM_year1_base");
    EXPECT_STREQ(manager.levelDisplays[1]->screenObjectName, "LevelSelectMap_x_BASE_extra");
    EXPECT_STREQ(manager.levelDisplays[0]->ownerWorld, "levels\\hub");
    EXPECT_EQ(manager.levelDisplays[0]->screenObject, screen_.get());
    EXPECT_EQ(manager.levelDisplays[1]->screenObject, nullptr) << "no special of its name";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(manager.levelDisplays) % 16, 0u);
    manager.LevelUnload(&world);
    EXPECT_EQ(manager.levelCount, 0u);

    // 130 matching objects are two more than a level can hold. Rewinding the cursor lets the
    // second load reuse the buffer, which is possible because LevelUnload has dropped the displays
    // placed there.
    SceneObjects(std::vector<std::string>(130, "LSM_many_base"));
    world.bufferCursor = world.bufferStart;
    manager.LevelLoad(&world);
    EXPECT_EQ(manager.levelCount, 128u);
}

TEST_F(DisplayManagerTest, PadInputSumsPlayersWithTheStickDeadZone)
{
    // One pad presses and the other holds, so accept and the x input each come from a different
    // player and both must reach the sums.
    DisplayPadInput pads[2];
    pads[0].pressed = gPadMasks[19];
    pads[1].held = gPadMasks[11];
    manager.clock = 7.0f;
    manager.ReadInput(pads, 2);
    EXPECT_EQ(manager.acceptPressed, 1u);
    EXPECT_FLOAT_EQ(manager.inputX, 1.0f);
    EXPECT_FLOAT_EQ(manager.inputY, 0.0f);
    EXPECT_FLOAT_EQ(manager.lastInputTime, 7.0f);

    // A stick axis is its distance from 128 divided by 128: 168 gives 40 / 128 = 0.3125, beyond
    // the 0.3 limit and passed on without rescaling, while 165 gives 37 / 128 = 0.289 and reads as
    // 0.
    struct Case {
        uint8_t x, y;
        float wantX, wantY;
    } cases[] = {
        {165, 128, 0.0f, 0.0f},       // 0.289: inside the dead zone
        {168, 128, 0.3125f, 0.0f},    // 0.3125 counts as it is
        {128, 88, 0.0f, 0.3125f},     // the stick's y grows downwards
        {91, 165, 0.0f, 0.0f},
        {88, 168, -0.3125f, -0.3125f},
    };
    for (const Case& c : cases) {
        DisplayPadInput stick;
        stick.stickX = c.x;
        stick.stickY = c.y;
        manager.clock = 9.0f;
        // Cleared for each case, so a 9 afterwards proves that this case's stick counted as input.
        manager.lastInputTime = 0.0f;
        manager.ReadInput(&stick, 1);
        EXPECT_FLOAT_EQ(manager.inputX, c.wantX) << int(c.x);
        EXPECT_FLOAT_EQ(manager.inputY, c.wantY) << int(c.y);
        // The press of the first call must not carry over; the count is made afresh on each read.
        EXPECT_EQ(manager.acceptPressed, 0u);
        EXPECT_FLOAT_EQ(manager.lastInputTime, c.wantX != 0.0f || c.wantY != 0.0f ? 9.0f : 0.0f);
    }
}

TEST_F(DisplayManagerTest, WhilePausedAndOnTheFirstDrawAfterOnlyPausedDisplaysDraw)
{
    manager.RegisterType("LevelSelectMap", "LSM", MakeRecording);
    Read("MaxDisplays 2\nAddDisplayOfType LSM\nAddDisplayOfType LSM\n");
    ASSERT_EQ(manager.count, 2u);
    MakeVisible(Perm(0));
    MakeVisible(Perm(1));
    Perm(1)->drawsPaused = true;
    const auto draws = [&] { return std::make_pair(Perm(0)->worldDraws, Perm(1)->worldDraws); };

    manager.HandleDrawEvent(kDisplayDrawWorldEvent);
    EXPECT_EQ(draws(), std::make_pair(1, 1));
    SetPaused(1);
    manager.HandleDrawEvent(kDisplayDrawWorldEvent);
    EXPECT_EQ(draws(), std::make_pair(1, 2));
    SetPaused(0);
    manager.HandleDrawEvent(kDisplayDrawWorldEvent); // first draw after the pause
    EXPECT_EQ(draws(), std::make_pair(1, 3));
    manager.HandleDrawEvent(kDisplayDrawWorldEvent);
    EXPECT_EQ(draws(), std::make_pair(2, 4));
    manager.HandleDrawEvent(kDisplayDrawOverlayEvent);
    manager.HandleDrawEvent(1234);
    EXPECT_EQ(Perm(0)->overlayDraws, 1);
    EXPECT_EQ(draws(), std::make_pair(2, 4));

    // Each display now fails one condition: the first one's box lies beyond the right edge, and
    // the second faces away from the camera.
    Perm(0)->projectedOrigin[0] = Perm(0)->projectedCorner[0] = 1.5f; // wholly right of the view
    Perm(1)->facesCamera = 0;
    manager.HandleDrawEvent(kDisplayDrawWorldEvent);
    EXPECT_EQ(draws(), std::make_pair(2, 4));
}

TEST_F(DisplayManagerTest, ADisplayIsInTransitionForOneSecondAfterEngagingOrDisengaging)
{
    manager.RegisterType("LevelSelectMap", "LSM", MakeRecording);
    Read("MaxDisplays 1\nAddDisplayOfType LSM\n");
    RecordingDisplay* d = Perm(0);
    MakeVisible(d);
    EXPECT_EQ(manager.FindInTransition(), nullptr);
    // The flag alone starts nothing; the next Update notices it and begins the transition.
    d->engaged = true;
    manager.Update(0.1f);
    EXPECT_EQ(manager.FindInTransition(), d);
    EXPECT_EQ(manager.FindEngaged(nullptr), d);
    EXPECT_EQ(manager.FindEngaged("ShopComputer"), nullptr);
    // The Update that saw the change put the state time at 0, so nine steps of 0.1 bring it to 0.9
    // and the 0.15 that follows to 1.05.
    for (int i = 0; i < 9; ++i)
        manager.Update(0.1f);
    EXPECT_EQ(manager.FindInTransition(), d); // 0.9 s since the change
    manager.Update(0.15f);
    EXPECT_EQ(manager.FindInTransition(), nullptr);
    EXPECT_TRUE(d->WantsCamera()); // engaged
    d->engaged = false;
    manager.Update(0.1f);
    EXPECT_EQ(manager.FindInTransition(), d);
    EXPECT_TRUE(d->WantsCamera()); // blending back out
    // The state time goes from 0 to exactly 1.0, which already counts as over.
    manager.Update(1.0f);
    EXPECT_EQ(manager.FindInTransition(), nullptr);
    EXPECT_FALSE(d->WantsCamera());

    SetPaused(1); // a paused frame neither advances the clock nor the display
    d->engaged = true;
    manager.Update(0.5f);
    EXPECT_EQ(manager.FindInTransition(), nullptr);
}

} // namespace
