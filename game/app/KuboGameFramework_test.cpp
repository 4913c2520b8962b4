/*
 * Exercises the framework object's scene drawing, player queries and start-up steps, together with
 * the lighting modifier's update. The tests steer the code through game-wide variables such as the
 * current world, the cutscene flag and the alternate front-end switch, and then read back the
 * answers or the fields that changed. Several of those globals are pointed at local objects, so
 * the drawing test puts them back before its locals go away. The start-up test also restores what
 * the start-up itself replaces.
 */
#include "game/app/GameCoreTestSupport_test.h"

#include "game/builder/BuilderEditor.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelSets.h"
#include "game/levels/WorldLoad.h"
#include "game/progress/GameData.h"
#include "game/levels/KuboIrradianceModifier.h"
#include "game/progress/SaveData.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rycore/rypad.h"

#include <cstring>

namespace {

using game_test::GameCoreTest;

// Walks up the order of sources: the defaults first, then the level's lighting once a world is
// current, then the cutscene's value while one plays.
TEST_F(GameCoreTest, IrradianceFromTheLevelTheCutsceneOrTheDefaults)
{
    KuboIrradianceModifier modifier(2, 1);
    KuboIrradianceModifier_Update(&modifier);
    EXPECT_EQ(modifier.ambient[3], 1.0f);
    EXPECT_EQ(modifier.tint[0], 0.65f);
    EXPECT_EQ(modifier.tint[3], 0.0f);

    LevelRecord level;
    // The first lighting value feeds the ambient colour and the second the tint, so different
    // numbers show which went where.
    level.lighting[0] = 0.4f;
    level.lighting[1] = 0.2f;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    KuboIrradianceModifier_Update(&modifier);
    EXPECT_EQ(modifier.ambient[0], 0.4f);
    EXPECT_EQ(modifier.tint[2], 0.2f);
    // The cutscene replaces the ambient value alone: it goes from 0.4 to 0.9, while the tint keeps
    // the level's 0.2.
    gCutscenePlaying = 1;
    gCutsceneLighting = 0.9f;
    KuboIrradianceModifier_Update(&modifier);
    EXPECT_EQ(modifier.ambient[1], 0.9f);
    EXPECT_EQ(modifier.tint[1], 0.2f);

    // The world and the cutscene are still set, so an enabled modifier would take the tint 0.2
    // here; zero shows that nothing was written.
    KuboIrradianceModifier off(2, 0);
    KuboIrradianceModifier_Update(&off);
    EXPECT_EQ(off.tint[0], 0.0f); // a disabled modifier is left alone
}

// Drawing the slot that shows the loaded world's level scene steps the texture animations of the world's sets and
// of the builder's, by the frame's time; another slot, or a world not yet loaded, steps nothing.
TEST_F(GameCoreTest, DrawingTheLevelsSceneSlotStepsTheSetsTextureAnimations)
{
    // One level set with a single texture animation, complete in itself. Its node, set, scene and
    // animation set point at one another inside the same object, so it must not be copied or moved
    // once built.
    struct Animated {
        RyTexAnimEntry entry = {};
        RyTexAnimSet anims = {};
        RyGScene scene;
        LevelSet set;
        LevelSetNode node{nullptr, nullptr, &set};
        Animated()
        {
            anims.version = RY_TEX_ANIM_SET_VERSION;
            anims.count = 1;
            anims.entries = &entry;
            scene.animTexSet = &anims;
            set.scene = &scene;
            set.flags = kLevelSetTexAnims;
        }
        // The animation set is a member here and not the scene's own, so the scene lets go of it
        // before its destructor runs.
        ~Animated() { scene.animTexSet = nullptr; }
    };
    const float keptRate = ryGlobalSceneRate;
    LevelSetList* const keptBuilderSets = gBuilderSetList;
    constexpr int32_t kLevelSlot = 5, kOtherSlot = 6;
    RYSCENE* const keptScenes[2] = {gLevelEditor.slots[kLevelSlot].scene, gLevelEditor.slots[kOtherSlot].scene};
    // A rate other than 1 shows that the step is scaled: a frame of 0.1 moves an animation by 0.1
    // * 0.5 = 0.05.
    ryGlobalSceneRate = 0.5f;

    Animated own, builders;
    LevelSetList worldSets, builderSets;
    // A list of one node has the same head and tail. The world's set and the builder's set sit in
    // separate lists, so each must be stepped on its own account.
    worldSets.head = worldSets.tail = &own.node;
    worldSets.count = 1;
    builderSets.head = builderSets.tail = &builders.node;
    builderSets.count = 1;
    gBuilderSetList = &builderSets;
    RyGScene levelScene, otherScene;
    WorldInfo world;
    world.levelScene = &levelScene;
    world.setList = &worldSets;
    gCurrentWorld = &world;
    // The editor's slots hold the engine's scene type, and DrawSceneSlot casts back before
    // comparing addresses, so only the identity of the scene matters.
    gLevelEditor.slots[kLevelSlot].scene = reinterpret_cast<RYSCENE*>(&levelScene);
    gLevelEditor.slots[kOtherSlot].scene = reinterpret_cast<RYSCENE*>(&otherScene);

    // The slot already matches, but the loaded flag is still zero, so the draw returns before any
    // set is stepped.
    gKuboGameFramework.DrawSceneSlot(kLevelSlot, 0.1f);
    EXPECT_EQ(own.entry.time, 0.0f) << "the world is not loaded yet";
    world.loaded = 1;
    // Now the world is loaded, but slot 6 shows a scene that is not the world's level scene.
    gKuboGameFramework.DrawSceneSlot(kOtherSlot, 0.1f);
    EXPECT_EQ(own.entry.time, 0.0f) << "another scene's slot";
    gKuboGameFramework.DrawSceneSlot(kLevelSlot, 0.1f);
    EXPECT_FLOAT_EQ(own.entry.time, 0.05f);
    EXPECT_FLOAT_EQ(builders.entry.time, 0.05f);
    // The second step adds 0.2 * 0.5 = 0.1 to the earlier 0.05. A set stepped twice in one draw
    // would miss 0.15.
    gKuboGameFramework.DrawSceneSlot(kLevelSlot, 0.2f);
    EXPECT_FLOAT_EQ(own.entry.time, 0.15f) << "once a draw, by the frame's time";

    // The slots, the builder list and the current world all point at locals of this test, so they
    // are put back before it returns.
    gLevelEditor.slots[kLevelSlot].scene = keptScenes[0];
    gLevelEditor.slots[kOtherSlot].scene = keptScenes[1];
    gBuilderSetList = keptBuilderSets;
    ryGlobalSceneRate = keptRate;
    gCurrentWorld = nullptr;
}

// Follows the order of the checks in CanPlayerJoin, where the first refusal decides. Conditions
// are left standing from step to step, so the order of the lines below matters.
TEST_F(GameCoreTest, DropInRules)
{
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 1);
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoinByte(), 1);
    gDropInBlocked = 1;
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 0);
    gDropInBlocked = 0;
    // No world is current yet, so this does not count as the titles level and the cutscene alone
    // refuses the join.
    gCutscenePlaying = 1;
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 0);
    LevelRecord titles;
    titles.titlesLevel = 1;
    WorldInfo world;
    world.level = &titles;
    gCurrentWorld = &world;
    EXPECT_EQ(gKuboGameFramework.IsTitlesLevel(), 1);
    // The cutscene no longer refuses, because the titles level is exempt from that check; the
    // answer is still 0 because of the missing joined player.
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 0); // no joined player yet
    world.joinedPlayer = 1;
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 1); // a cutscene on the titles level allows it
    // A forbidden area counts only when it is not negative and equals the current area. It refuses
    // even here, where the titles level and a joined player had just allowed the join.
    gDropInForbiddenArea = 4;
    gCurrentAreaIndex = 4;
    EXPECT_EQ(gKuboGameFramework.CanPlayerJoin(), 0);
}

// The mode just before play must answer 0: the query compares for equality with kModePlay and does
// not accept neighbouring modes.
TEST_F(GameCoreTest, PlayModeQueryAnswersOnlyInModeTwelve)
{
    KuboGameThing* thing = KuboGameThing_Instance();
    Game_SetMode(thing, kModePlayEntering);
    EXPECT_EQ(gKuboGameFramework.IsInPlayMode(), 0);
    Game_SetMode(thing, kModePlay);
    EXPECT_EQ(gKuboGameFramework.IsInPlayMode(), 1);
}

TEST_F(GameCoreTest, AlternateFrontEndBringsUpPadZeroAndWideSizeWords)
{
    KuboGameFramework& f = gKuboGameFramework;
    const RyPadPort savedPort = RyPadPorts[0];
    const uint32_t savedMultiPort = RyPadMultiPort;
    const uint32_t savedSizes[2] = {f.sizeWords[0], f.sizeWords[1]};
    const float savedStep = gGameFixedTimeStep;
    const SaveData savedData = gSaveData; // the start-up takes the save data block
    const GameDataTimes savedTimes = gGameDataTimes;
    // The start-up builds the builder's object in the permanent buffer and
    // hooks it into the game; the hooks go back after each start-up.
    BuilderEditor* const savedBuilder = theBuilderEditor;
    const WorldLoadServices savedWorldLoad = gWorldLoad;
    // Takes the new builder off the framework's listeners before the old pointer comes back, since
    // afterwards this test would have no handle on it. The removal is skipped when the start-up
    // left the builder unchanged or no framework exists.
    auto restoreBuilder = [&] {
        if (theBuilderEditor != savedBuilder && gGameFramework)
            CMListBase::RemoveItem(&gGameFramework->listeners,
                                   static_cast<IFrameworkEventListener*>(theBuilderEditor));
        theBuilderEditor = savedBuilder;
        gWorldLoad = savedWorldLoad;
    };

    // Port 0 starts inactive, so the same field can show both that the normal mode does nothing
    // and that the alternate mode activates it.
    RyPadPorts[0].active = 0;
    KuboGameFramework_StartAlternateFrontEnd(&f); // the normal mode leaves the pads alone
    EXPECT_EQ(RyPadPorts[0].active, 0);
    KuboGameFramework_PlatformStartUp(&f);
    restoreBuilder();
    // The platform start-up writes the size words in the alternate mode alone, so the normal run
    // must leave them as they were.
    EXPECT_EQ(f.sizeWords[0], savedSizes[0]);
    EXPECT_FLOAT_EQ(gGameFixedTimeStep, 1.0f / 60.0f);

    gAlternateFrontEnd = 1;
    KuboGameFramework_StartAlternateFrontEnd(&f);
    EXPECT_NE(RyPadPorts[0].active, 0);
    KuboGameFramework_PlatformStartUp(&f);
    restoreBuilder();
    EXPECT_EQ(f.sizeWords[0], 1024u);
    EXPECT_EQ(f.sizeWords[1], 512u);

    // The start-up does not return the size words to their earlier values when the mode is
    // switched off, so they are restored by hand with the pad, save and timing state.
    gAlternateFrontEnd = 0;
    gSaveData = savedData;
    gGameDataTimes = savedTimes;
    f.sizeWords[0] = savedSizes[0];
    f.sizeWords[1] = savedSizes[1];
    RyPadPorts[0] = savedPort;
    RyPadMultiPort = savedMultiPort;
    gGameFixedTimeStep = savedStep;
    RyPadResetBuiltInDescriptions(); // the start-up gave the keyboards the game's layouts
}

} // namespace
