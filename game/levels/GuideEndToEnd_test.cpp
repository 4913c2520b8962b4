// A hub of three rooms read from a data folder in start-up order (levels,
// areas with their tasks and guides, each room's door web), then the guide
// through a level start and the play start in the first room and in the
// room of the task's door.
#include "game/characters/CharacterInstance.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/GameInstall.h"
#include "game/basics/PermBuffer.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/levels/GuideCharactersTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using GuideEndToEnd = guidetest::GuideCharacters;

TEST_F(GuideEndToEnd, AHubFromItsFilesGuidesThroughTwoDoorsToTheTasksRoom)
{
    // The files are written first because the Configure calls and LoadDoorWeb below read them from
    // this root.
    ry::test::FileLayerRoot root;
    root.Write("levels\\levels.txt", "level_start\ndir hall\nfile Y1Hall\nlevel_end\n"
                                     "level_start\ndir corridor\nfile Y1Corridor\nlevel_end\n"
                                     "level_start\ndir library\nfile Y1Library\nlevel_end\n"
                                     "level_start\ndir potions\nfile Y1Potions\nlevel_end\n");
    // The hub lists hall, corridor and library, but the task's level Y1Potions belongs to the
    // second area. The task's door is potionsDoor in Y1Library, so the route has to cross the
    // whole hub.
    root.Write("levels\\areas.txt", "area_start\ndir hub\nfile Hub\nhub_area\nlevel y1hall\nlevel y1corridor\n"
                                    "level y1library\ntasks_start\nTask name=Potions priority=0 level=Y1Potions\n"
                                    "tasks_end\nguides_start\nguide task=Potions door=potionsDoor,Y1Library "
                                    "Character=Helper Script=guide_potions activation=story\nguides_end\narea_end\n"
                                    "area_start\ndir potions\nfile Lessons\nlevel y1potions\narea_end\n");
    root.Write("levels\\hall\\doorweb.txt", "Level:Y1Hall Door:toCorridor Dest:Y1Corridor\n");
    // The door name toCorridor occurs in the hall and in the corridor, so a door is told apart by
    // its level as well as its name.
    root.Write("levels\\corridor\\doorweb.txt",
               "Level:Y1Corridor Door:toCorridor Dest:Y1Hall Door:toLibrary Dest:Y1Library\n");
    root.Write("levels\\library\\doorweb.txt",
               "Level:Y1Library Door:toLibrary Dest:Y1Corridor Door:potionsDoor Dest:Y1Potions\n");

    std::vector<uint8_t> perm(1 << 20);
    // The catalogues are built in this test's own buffer, so the cursor and end are kept and put
    // back at the end.
    uint8_t* const savedCursor = *PermBuffer_Cursor();
    uint8_t* const savedEnd = *PermBuffer_End();
    *PermBuffer_Cursor() = perm.data();
    *PermBuffer_End() = perm.data() + perm.size();
    GuideManager* const savedGuide = gGuideManager;
    WorldInfo* const savedWorld = gCurrentWorld;
    const StoryBindings savedStory = gStory;
    uint16_t savedBits[4];
    std::memcpy(savedBits, gGuideYearTasks, sizeof savedBits);
    // The task has priority 0 and so uses bit 0; it must start clear or the guide would have
    // nothing to lead to.
    std::memset(gGuideYearTasks, 0, sizeof gGuideYearTasks);

    // Levels come before areas, because the area file refers to levels by name.
    Levels_ConfigureList();
    Areas_ConfigureList();
    ASSERT_EQ(gLevelCount, 4);
    ASSERT_EQ(gAreaCount, 2);
    GameInstall_LinkLevels();
    AreaRecord* hub = &gAreas[0];
    ASSERT_EQ(hub->taskCount, 1);
    ASSERT_EQ(hub->guideCount, 1);
    // The library is third in the hub's list, counted from 0.
    EXPECT_EQ(gLevels[2].positionInArea, 2);

    GuideManager guide;
    gGuideManager = &guide;
    gStory = StoryBindings{};
    // Makes the hub year 1's, so its progress is kept in gGuideYearTasks[0].
    gStory.hubArea[0] = hub;
    Scripts({"guide_potions"});
    EXPECT_EQ(guide.LoadDoorWeb(hub), 1);

    WorldInfo world;
    world.area = hub;
    world.level = &gLevels[0];
    gCurrentWorld = &world;
    // The start alone holds planning back and Restart releases it, so the route is looked at after
    // the step that follows both.
    guide.OnLevelStarted(&world);
    guide.Restart(&world);
    ASSERT_NE(guide.CurrentTask(), nullptr);
    EXPECT_STREQ(guide.CurrentTask()->name, "Potions");
    DoorWeb_Step();
    std::vector<std::string> route;
    for (int32_t i = 0; i < guide.Route().count; ++i)
        route.push_back(guide.Route().doors[i]->name);
    EXPECT_EQ(route, (std::vector<std::string>{"toCorridor", "toLibrary", "potionsDoor"}));
    // Three doors remain, and a guide character is created only when one does.
    EXPECT_TRUE(LiveGuides().empty());

    // Through the corridor into the library: the guide waits at the task's door.
    guide.OnLevelEnding(&world);
    // The level is switched straight to the library; the route depends on the room the player is
    // in, not on the rooms passed.
    world.level = &gLevels[2];
    guide.OnLevelStarted(&world);
    guide.Restart(&world);
    DoorWeb_Step();
    ASSERT_EQ(guide.Route().count, 1);
    EXPECT_STREQ(guide.Route().doors[0]->name, "potionsDoor");
    CharacterInstance* const helper = guide.CurrentTask()->guideCharacter;
    // Exactly one live guide, and it is the one the task holds.
    EXPECT_EQ(LiveGuides(), (std::vector<CharacterInstance*>{helper}));
    EXPECT_EQ(ScriptOf(helper), "guide_potions");

    // The lesson done, nothing is left to guide to.
    world.level = &gLevels[3];
    // The world now stands in the task's own level, index 3, which is how the task to complete is
    // found.
    DoorGuide_TakeDoorWebEntry();
    // Priority 0 sets bit 0, so the word goes from 0 to 1.
    EXPECT_EQ(gGuideYearTasks[0], 1);
    EXPECT_EQ(guide.CurrentTask(), nullptr);

    std::memcpy(gGuideYearTasks, savedBits, sizeof savedBits);
    gStory = savedStory;
    gCurrentWorld = savedWorld;
    // The global pointed at the local guide, so it is put back before that object goes out of
    // scope.
    gGuideManager = savedGuide;
    *PermBuffer_Cursor() = savedCursor;
    *PermBuffer_End() = savedEnd;
    LevelsTest_ClearCatalogues();
}

} // namespace
