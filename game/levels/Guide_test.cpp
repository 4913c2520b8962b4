/*
 * Drives a GuideManager through a small built hub and checks what it picks, plans, spawns, draws
 * and lets go. The fixtures stack: the first holds level, area and story records, the next adds
 * real door gizmos, a door web, a player and the guide, and the last adds a navigation graph with
 * a trapdoor. A typical test adds tasks and guide entries, calls StartLevel and then Update,
 * because the route and the guide character come only with a frame. The fixtures save and put back
 * the globals they change; a test that swaps a further global restores it itself.
 */
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/levels/GuideManager.h"
#include "game/levels/DrawnLinesTestSupport_test.h"
#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "game/levels/LevelStart.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameServices.h"
#include "game/levels/EffectSlots.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideMarker.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AILocatorLinks.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/levels/LevelTable.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/GuideCharactersTestSupport_test.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"
#include "physics/testing/BoxBody.h"
#include "physics/Agent.h"
#include "physics/KineSolver.h"
#include "physics/KineScene.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/levels/GuideQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The level's gizmo system holds only doors.
constexpr GizmoTypeTableRow kGuideDoorTypes[] = {{Door_Register, nullptr}, {nullptr, nullptr}};

// The hub's records beside the guide's characters: the levels and areas by
// name, the story bindings and the world the guide plays in, given back afterwards.
class GuideHubOnTypes : public guidetest::GuideCharacters {
protected:
    void SetUp() override
    {
        // The Keep calls record the present values, so they come before the first assignment to
        // these globals. gCurrentWorld is kept here for the derived fixture, which points it at
        // world_.
        GuideCharacters::SetUp();
        Keep(gLevels);
        Keep(gLevelCount);
        Keep(gAreas);
        Keep(gAreaCount);
        Keep(gStory);
        Keep(gCurrentWorld);
        gStory = StoryBindings{};
        // MakeArea hands out pointers into this vector, and the derived fixture stores one in
        // area_, gStory and world_. Room for 16 areas keeps the vector from moving its records; a
        // seventeenth would leave those pointers dangling.
        areas_.reserve(16);
    }
    // Replaces the whole level table; each pair is a level's name and its commonFile. A level's
    // index is its place in the list, and tasks and areas refer to levels by that number. Call it
    // before taking pointers into levels_, since another call overwrites or moves the records.
    void MakeLevels(std::vector<std::pair<const char*, const char*>> named)
    {
        levels_.assign(named.size(), LevelRecord{});
        for (size_t i = 0; i < named.size(); ++i) {
            std::snprintf(levels_[i].name, sizeof levels_[i].name, "%s", named[i].first);
            std::snprintf(levels_[i].commonFile, sizeof levels_[i].commonFile, "%s", named[i].second);
            levels_[i].index = static_cast<int16_t>(i);
        }
        gLevels = levels_.data();
        gLevelCount = static_cast<int32_t>(levels_.size());
    }
    // Appends an area whose levels are given as indices into the level table, and returns a
    // pointer into areas_. gAreas and gAreaCount are set again at each call so that they keep
    // matching the vector. The list has to fit the record's levels array and its uint8_t count.
    AreaRecord* MakeArea(const char* name, std::vector<int16_t> levels)
    {
        areas_.emplace_back();
        AreaRecord& a = areas_.back();
        std::snprintf(a.name, sizeof a.name, "%s", name);
        for (size_t i = 0; i < levels.size(); ++i)
            a.levels[i] = levels[i];
        a.levelCount = static_cast<uint8_t>(levels.size());
        a.index = static_cast<uint8_t>(areas_.size() - 1);
        gAreas = areas_.data();
        gAreaCount = static_cast<int32_t>(areas_.size());
        return &a;
    }

    std::vector<LevelRecord> levels_;
    std::vector<AreaRecord> areas_;
    WorldInfo world_;
};

// A hub of three rooms (Hall - Corridor - Library) whose library leads to two
// lesson rooms; the tasks are done in those rooms. The level's doors are real
// doors of its gizmo system.
class GuideTest : public gizmo_test::GizmoFixtureOn<GuideHubOnTypes> {
protected:
    const GizmoTypeTableRow* Types() const override { return kGuideDoorTypes; }
    void SetUp() override
    {
        // Read before the base set-up, which registers the door type for this test's gizmo system
        // and may give it another id.
        savedDoorType_ = GizmoDoor_TypeId;
        GizmoFixtureOn::SetUp();
        savedGuide_ = gGuideManager;
        std::memcpy(savedBits_, gGuideYearTasks, sizeof savedBits_);
        std::memset(gGuideYearTasks, 0, sizeof gGuideYearTasks);
        // The order fixes the numbers used by the tests: 0 hall, 1 corridor, 2 library, 3 potions,
        // 4 charms. Only 0 to 2 go into the hub area, so the lesson rooms are led to from the hub
        // without being part of it.
        MakeLevels({{"Y1Hall", ""}, {"Y1Corridor", ""}, {"Y1Library", ""}, {"Y1Potions", ""}, {"Y1Charms", ""}});
        area_ = MakeArea("Hub", {0, 1, 2});
        for (int16_t i = 0; i < 3; ++i)
            levels_[size_t(i)].positionInArea = uint8_t(i);
        // Index 0 pairs with gGuideYearTasks[0], the word of done bits that the tests set for this
        // hub's tasks. The same area is also the world's, so a lookup through either finds the
        // same task records.
        gStory.hubArea[0] = area_;
        world_.area = area_;
        world_.level = &levels_[0];
        world_.gizmoSys = sys;
        gCurrentWorld = &world_;
        gGuideManager = &guide_;
        // The player is the first player slot's character.
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        // The other slots are cleared so that a character left there earlier cannot count as a
        // player.
        std::memset(PlayerSlots, 0, sizeof PlayerSlots);
        PlayerSlots[0] = &player_;
        // Each line names a room and then pairs of a door and the room it leads to. Both sides of
        // a passage use one door name, as toCorridor does between hall and corridor, so a door is
        // told apart only together with its room. From the hall to the potions room the web gives
        // toCorridor, toLibrary, potionsDoor.
        std::string web = "Level:Y1Hall Door:toCorridor Dest:Y1Corridor\n"
                          "Level:Y1Corridor Door:toCorridor Dest:Y1Hall Door:toLibrary Dest:Y1Library\n"
                          "Level:Y1Library Door:toLibrary Dest:Y1Corridor Door:potionsDoor Dest:Y1Potions "
                          "Door:charmsDoor Dest:Y1Charms\n";
        RyParser* parser = RyParOpenMem("doorweb.txt", web.data(), uint32_t(web.size()));
        guide_.ReadDoorWeb(parser, &levels_[0]);
        RyParClose(parser);
    }
    void TearDown() override
    {
        GuideMarker_Release(&guide_.marker);
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gGuideManager = savedGuide_;
        std::memcpy(gGuideYearTasks, savedBits_, sizeof savedBits_);
        // world_ outlives the gizmo system, so its pointer is dropped before the base tears that
        // system down.
        world_.gizmoSys = nullptr;
        GizmoFixtureOn::TearDown();
        // Put back last, so that the system being torn down still sees its own type id.
        GizmoDoor_TypeId = savedDoorType_;
    }
    // Appends a task to the hub area; the caller keeps within the area's task array. The level is
    // the room where the task is done, such as 3 for the potions room, and not the room its door
    // stands in, which comes from AddGuide.
    AreaTask* AddTask(const char* name, uint8_t priority, int16_t level)
    {
        AreaTask& t = area_->tasks[area_->taskCount++];
        std::snprintf(t.name, sizeof t.name, "%s", name);
        t.priority = priority;
        t.level = level;
        t.area = area_;
        return &t;
    }
    // The potions task with its guide, the level started and one frame run: the guide's character.
    CharacterInstance* GuideAtWork()
    {
        AreaTask* task = AddTask("Potions", 0, 3);
        AddGuide("Potions", "potionsDoor", "Y1Library", 1);
        // Level 2 is the library, the room potionsDoor stands in, so one frame is enough to place
        // the character. Started in the hall, the same frame would only plan the route and the
        // result would be null.
        StartLevel(2);
        guide_.Update(0.0f, &world_);
        return task->guideCharacter;
    }
    // Ties a guide entry to a task by the task's name. The room where the guide waits goes into
    // the field door2. The script name is built from the task, so Potions gives guide_Potions. An
    // activation of 0 makes a lesson, whose door stays open once the task is done; 1 makes a story
    // task, whose door closes again.
    void AddGuide(const char* task, const char* door, const char* doorLevel, uint8_t activation)
    {
        AreaGuide& g = area_->guides[area_->guideCount++];
        std::snprintf(g.task, sizeof g.task, "%s", task);
        std::snprintf(g.door, sizeof g.door, "%s", door);
        std::snprintf(g.door2, sizeof g.door2, "%s", doorLevel);
        std::snprintf(g.character, sizeof g.character, "Helper");
        std::snprintf(g.script, sizeof g.script, "guide_%s", task);
        g.activation = activation;
    }
    // The level's door of that name, placed in its gizmo system on first use.
    GizmoDoor* Door(const char* name)
    {
        // A new name gets a null entry, and storing through the reference fills it in. A second
        // call with the same name therefore returns the same door instead of adding another gizmo
        // to the level.
        GizmoDoor*& d = doors_[name];
        if (!d) {
            // The cast holds because the manager asked is the one registered under the door type's
            // id.
            d = static_cast<GizmoDoor*>(
                GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, GizmoDoor_TypeId), &world, nullptr, 0, 0));
            std::snprintf(d->name, sizeof d->name, "%s", name);
        }
        return d;
    }
    // Enters a level. The world's level pointer is moved first, since both calls on the guide
    // receive the world and work from it. Restart chooses the task and drops the old guide
    // character, while the route waits for the next Update. world_.levelIndex is left alone, so a
    // test that depends on it sets it.
    void StartLevel(int32_t level)
    {
        world_.level = &levels_[size_t(level)];
        guide_.OnLevelStarted(&world_);
        guide_.Restart(&world_);
    }
    // The planned doors in the order they are walked, the next one first; empty when there is no
    // route.
    std::vector<std::string> RouteNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < guide_.Route().count; ++i)
            names.push_back(guide_.Route().doors[i]->name);
        return names;
    }

    AreaRecord* area_ = nullptr;
    GuideManager guide_;
    CharacterInstance player_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::map<std::string, GizmoDoor*> doors_;
    int32_t savedDoorType_ = -1;
    GuideManager* savedGuide_ = nullptr;
    uint16_t savedBits_[4] = {};
};

// Walks the choice through the done bits: 0 picks Potions, 1 picks Charms, and 3, with both done,
// leaves no task. Finale then shows that the priority byte is compared as signed: 255 counts as
// -1, which sorts below 0. While it is undone it yields no current task, although Potions is
// undone again too.
TEST_F(GuideTest, TheLowestUndoneTaskIsChosenAndAnUndonePriority255HoldsTheGuideBack)
{
    AreaTask* first = AddTask("Potions", 0, 3);
    AddTask("Charms", 1, 4);
    guide_.ChooseTask(&world_);
    EXPECT_EQ(guide_.CurrentTask(), first);
    gGuideYearTasks[0] = 1; // priority 0 done
    guide_.ChooseTask(&world_);
    EXPECT_STREQ(guide_.CurrentTask()->name, "Charms");
    gGuideYearTasks[0] = 3;
    guide_.ChooseTask(&world_);
    EXPECT_EQ(guide_.CurrentTask(), nullptr) << "every task done";
    AddTask("Finale", 255, 3);
    gGuideYearTasks[0] = 0;
    guide_.ChooseTask(&world_);
    EXPECT_EQ(guide_.CurrentTask(), nullptr) << "the undone 255 task is the smallest signed priority";
}

// The level start's door-guide step is the guide's restart: a task done meanwhile hands over
// to the next; with no guide the step does nothing.
TEST_F(GuideTest, TheLevelStartsGuideStepChoosesTheTaskAgain)
{
    AddTask("Potions", 0, 3);
    AddTask("Charms", 1, 4);
    guide_.ChooseTask(&world_);
    ASSERT_STREQ(guide_.CurrentTask()->name, "Potions");
    // Writing the bit directly, unlike CompleteTask, cannot choose another task, so the change to
    // Charms below comes from the reset.
    gGuideYearTasks[0] = 1;
    DoorGuide_LevelReset(&world_);
    ASSERT_NE(guide_.CurrentTask(), nullptr);
    EXPECT_STREQ(guide_.CurrentTask()->name, "Charms");
    gGuideManager = nullptr;
    // No expectation follows, as with a null manager the call only has to return.
    DoorGuide_LevelReset(&world_);
}

// Two tasks share priority 2, so the choice between them is random and 24 seeds are tried. Later,
// at priority 5, may not appear, and the final count of 2 shows that both tied tasks came up at
// least once.
TEST_F(GuideTest, OfTwoLowestTasksEitherIsChosenAndKeptForTheLevel)
{
    AddTask("Potions", 2, 3);
    AddTask("Charms", 2, 4);
    AddTask("Later", 5, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    AddGuide("Charms", "charmsDoor", "Y1Library", 1);
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        // Seeded before the level start, because the draw is made when the start chooses the task.
        // Fixed seeds make the run repeatable.
        RyRandSeed(seed);
        StartLevel(0);
        ASSERT_NE(guide_.CurrentTask(), nullptr);
        const std::string chosen = guide_.CurrentTask()->name;
        EXPECT_NE(chosen, "Later");
        seen.insert(chosen);
        for (int frame = 0; frame < 5; ++frame)
            guide_.Update(1.0f / 60.0f, &world_);
        EXPECT_EQ(guide_.CurrentTask()->name, chosen) << "the frames keep the level's task";
    }
    EXPECT_EQ(seen.size(), 2u);
}

// The same task is seen from two rooms. The hall is two rooms away from the potions door, so the
// route has three doors and no guide appears; in the library only the last door is left and the
// guide stands there.
TEST_F(GuideTest, TheRouteIsPlannedAtPlayAndTheGuideWaitsInTheTasksDoorRoom)
{
    AreaTask* task = AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(0);
    EXPECT_TRUE(RouteNames().empty()) << "nothing before the first frame";
    // A frame time of 0 is enough, since planning and spawning wait for a frame to run and not for
    // time to pass.
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(RouteNames(), (std::vector<std::string>{"toCorridor", "toLibrary", "potionsDoor"}));
    EXPECT_TRUE(task->guideFlags & kTaskRoutePlanned);
    EXPECT_EQ(task->guideCharacter, nullptr) << "the door is not in this room";

    // The player now starts in the room named by the guide entry. The character is placed even
    // though this test makes no potionsDoor gizmo, so the guide does not depend on one being
    // there.
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(RouteNames(), (std::vector<std::string>{"potionsDoor"}));
    ASSERT_NE(task->guideCharacter, nullptr);
    EXPECT_TRUE(IsLiveGuide(task->guideCharacter)) << "a real character of the helper's type";
    EXPECT_EQ(task->guideCharacter->entry, &gCharList[kHelperType]);
    EXPECT_EQ(ScriptOf(task->guideCharacter), "guide_Potions") << "the entry's script names it";
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(LiveGuides(), (std::vector<CharacterInstance*>{task->guideCharacter})) << "one guide per task";

    StartLevel(2);
    EXPECT_EQ(task->guideCharacter, nullptr) << "the level start forgets the last level's guide";
}

// The start of play removes the task's guide character by the character's own
// death; the next frame puts a new one at the door.
TEST_F(GuideTest, ThePlayStartRemovesTheTasksGuideCharacter)
{
    CharacterInstance* helper = GuideAtWork();
    ASSERT_TRUE(IsLiveGuide(helper));
    AreaTask* task = &area_->tasks[0];
    // Restart is called without OnLevelStarted, so the removal seen below is its own work.
    guide_.Restart(&world_);
    EXPECT_EQ(task->guideCharacter, nullptr);
    EXPECT_EQ(helper->hitPoints, 0) << "removed, not merely forgotten";
    EXPECT_TRUE(LiveGuides().empty());
    guide_.Update(0.0f, &world_);
    ASSERT_NE(task->guideCharacter, nullptr);
    // The old record can still be read, with its hit points at 0, and the new guide is a different
    // one.
    EXPECT_NE(task->guideCharacter, helper);
    EXPECT_EQ(LiveGuides(), (std::vector<CharacterInstance*>{task->guideCharacter}));
}

// The guide stands a third of a unit out from its base point where the level
// has walkable ground there, on that ground; without ground, at the base.
TEST_F(GuideTest, TheGuideStandsOnTheWalkableGroundJustOutFromItsBase)
{
    AreaTask* task = AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    GizmoDoor* door = Door("potionsDoor");
    door->position[0] = 2.0f;
    door->position[1] = 0.5f;
    door->position[2] = 1.0f;
    KineScene* const savedPhysics = Collision_GetWorld();
    // The first run has no collision world, so there is no ground to find and the guide stands at
    // its base. That position is what the later distance is measured from.
    Collision_SetWorld(nullptr);
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    ASSERT_NE(task->guideCharacter, nullptr);
    float base[3];
    std::memcpy(base, task->guideCharacter->position, sizeof base);

    // A walkable floor whose top lies at y = 0.
    KineAgentTable_Fill();
    KineSolver::Create();
    auto floorScene = std::make_unique<KineScene>(64);
    KineMatrix at = KineIdentity();
    // The box reaches 1 unit above and below its centre, so a centre at y = -1 puts its top at -1
    // + 1 = 0. That is half a unit below the door, which makes a guide left at the door's height
    // easy to tell from one on the floor.
    at.row[3] = KineVec(0, -1, 0);
    std::unique_ptr<RigidBody> floor(kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), at, 0.0f));
    // The material is the index into gTerrain, so the body counts as walkable through the flags of
    // entry 5. The table is shared, which is why that entry is copied first and put back at the
    // end.
    floor->geom->material = 5;
    const TerrainEntry savedTerrain = gTerrain[5];
    gTerrain[5].flags = 0x2; // walkable
    floorScene->AddEntity(floor.get());
    Collision_SetWorld(floorScene.get());
    // A new start drops the guide that stands at the base, so the next frame places one with the
    // floor present.
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    ASSERT_NE(task->guideCharacter, nullptr);
    const float* p = task->guideCharacter->position;
    EXPECT_NEAR(p[1], 0.0f, 1e-3f) << "on the floor";
    // Only x and z enter the distance, because the height now comes from the floor and no longer
    // from the base.
    EXPECT_NEAR(std::hypot(p[0] - base[0], p[2] - base[2]), 1.0f / 3.0f, 1e-4f);

    // The old world goes back first, so that collision queries no longer lead to floorScene. The
    // body is then taken out by hand: it is declared after the scene and so destroyed before it,
    // and would otherwise leave the scene with a dangling pointer.
    Collision_SetWorld(savedPhysics);
    floorScene->RemoveEntity(floor.get());
    gTerrain[5] = savedTerrain;
}

// The task is done in level 2, where the player already is. The frame sets kTaskLevelReached
// instead of planning, although the door named by the entry is in this very room and would
// otherwise bring a guide.
TEST_F(GuideTest, ATaskWhoseLevelThePlayerIsInGetsNoRouteAndNoGuide)
{
    AreaTask* task = AddTask("Potions", 0, 2);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    EXPECT_TRUE(task->guideFlags & kTaskLevelReached);
    EXPECT_TRUE(RouteNames().empty());
    EXPECT_EQ(task->guideCharacter, nullptr);
    EXPECT_TRUE(LiveGuides().empty());
}

// Three entries that cannot be carried out, one after another. With an unknown character the route
// is still planned but nobody is spawned. With an unknown door level there is no route and no
// search. With an unknown door a search is made and finds nothing. The last two both leave the
// route empty, and only the 2u state flag tells them apart.
TEST_F(GuideTest, AnUnknownGuideCharacterOrAMissingDoorLevelSpawnsNothing)
{
    AreaTask* task = AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    std::snprintf(area_->guides[0].character, sizeof area_->guides[0].character, "Nobody");
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(RouteNames().size(), 1u);
    EXPECT_EQ(task->guideCharacter, nullptr);
    std::snprintf(area_->guides[0].door2, sizeof area_->guides[0].door2, "NoSuchLevel");
    StartLevel(0);
    guide_.Update(0.0f, &world_);
    EXPECT_TRUE(RouteNames().empty());
    EXPECT_FALSE(guide_.StateFlags() & 2u) << "nothing is searched for a door level that does not exist";
    std::snprintf(area_->guides[0].door2, sizeof area_->guides[0].door2, "Y1Library");
    std::snprintf(area_->guides[0].door, sizeof area_->guides[0].door, "noSuchDoor");
    gGuideDebugForce = 1;
    StartLevel(0);
    guide_.Update(0.0f, &world_);
    EXPECT_FALSE(guide_.StateFlags() & 2u) << "the debug switch keeps searching";
    // Clearing the switch lets the next fruitless search raise the flag, and also keeps this
    // global from reaching later tests.
    gGuideDebugForce = 0;
    guide_.Update(0.0f, &world_);
    EXPECT_TRUE(guide_.StateFlags() & 2u) << "a search that finds nothing is not repeated";
    EXPECT_TRUE(RouteNames().empty());
}

// The guide uses the door first, which records it as the guide's door. The player then counts as
// following by taking that same door, however far away, hence the 50 units. Once that has happened
// the recorded door is dropped.
TEST_F(GuideTest, ThePlayerTakingTheDoorTheGuideWentThroughFollowsIt)
{
    CharacterInstance* helper = GuideAtWork();
    ASSERT_NE(helper, nullptr);
    // Any door other than potionsDoor, the task's own, is a wrong one here; the guide going
    // through it makes its entry the followed one.
    GizmoDoor* wrong = Door("toLibrary");
    guide_.OnDoorUsed(wrong, helper);
    EXPECT_EQ(guide_.GuideDoor(), wrong);
    EXPECT_STREQ(guide_.GuideDoorName(), "toLibrary");
    EXPECT_EQ(guide_.FollowedEntry(), guide_.CurrentEntry());
    EXPECT_TRUE(helper->stateFlags & 1u) << "the guide went through a door";

    player_.position[0] = 50.0f; // far from the guide
    guide_.OnDoorUsed(wrong, &player_);
    EXPECT_TRUE(guide_.PlayerFollowed());
    EXPECT_EQ(guide_.GuideDoor(), nullptr);

    // The guide through the task's own door is no wrong door.
    guide_.OnDoorUsed(Door("potionsDoor"), helper);
    EXPECT_EQ(guide_.FollowedEntry(), nullptr);
    // With no guide door the name is this fixed text and not null, so a caller can print it as it
    // is.
    EXPECT_STREQ(guide_.GuideDoorName(), "NO DOOR");
}

// Entering a door tells the game's guide: the guide through a wrong door is
// followed by the player who takes the same door.
TEST_F(GuideTest, EnteringADoorTellsTheGuide)
{
    // Entering a door can change the door system and the placements, which are global, so both are
    // copied before the first entry and put back at the end.
    const DoorSystem keptDoors = theDoorSystem;
    DoorPlacement keptPlacements[8];
    std::copy(gDoorPlacements, gDoorPlacements + 8, keptPlacements);
    CharacterInstance* helper = GuideAtWork();
    ASSERT_NE(helper, nullptr);
    GizmoDoor* wrong = Door("toLibrary");
    // StartLevel moves only world_.level, so the index is set by hand to agree with the door's
    // level.
    world_.levelIndex = 2;
    wrong->level = 2; // a door within the level: no level change
    wrong->otherLevel = wrong->level;
    GizmoDoor_Enter(wrong, &world_, helper, 0, 1, 0);
    EXPECT_EQ(guide_.GuideDoor(), wrong);
    EXPECT_STREQ(guide_.GuideDoorName(), "toLibrary");
    player_.position[0] = 50.0f; // far from the guide
    GizmoDoor_Enter(wrong, &world_, &player_, 0, 1, 0);
    EXPECT_TRUE(guide_.PlayerFollowed());
    EXPECT_EQ(guide_.GuideDoor(), nullptr);
    std::copy(keptPlacements, keptPlacements + 8, gDoorPlacements);
    theDoorSystem = keptDoors;
}

// Here the guide has not gone through a door, so the player has to be near it to count as
// following: 2.5 units away is too far and 2 units is near enough. The task's own door does not
// count as following even when near; it marks the player as passed instead.
TEST_F(GuideTest, ThePlayerBesideTheGuideFollowsItThroughAnyDoorButTheTasksOwn)
{
    CharacterInstance* helper = GuideAtWork();
    ASSERT_NE(helper, nullptr);
    std::memcpy(player_.position, helper->position, sizeof player_.position);
    player_.position[0] += 2.5f;
    guide_.OnDoorUsed(Door("toLibrary"), &player_);
    EXPECT_FALSE(guide_.PlayerFollowed()) << "2.5 units away";
    // 2.5 - 0.5 = 2.0, which is near enough. Distance can therefore not be the reason why
    // potionsDoor fails to count on the next line.
    player_.position[0] -= 0.5f;
    guide_.OnDoorUsed(Door("potionsDoor"), &player_);
    EXPECT_FALSE(guide_.PlayerFollowed()) << "the task's door";
    EXPECT_TRUE(guide_.PlayerPassed());
    guide_.OnDoorUsed(Door("toLibrary"), &player_);
    EXPECT_TRUE(guide_.PlayerFollowed()) << "2 units away";
}

// Follows one lesson and one story task through their states. Potions, the lesson, is open while
// current and stays open when done. Charms, the story task, is closed before its turn, open while
// current and closed again when done.
TEST_F(GuideTest, StoryDoorsOpenWhileCurrentAndLessonDoorsAlsoOnceDone)
{
    AddTask("Potions", 0, 3);
    AddTask("Charms", 1, 4);
    AddGuide("Potions", "potionsDoor", "Y1Library", 0); // a lesson
    AddGuide("Charms", "charmsDoor", "Y1Library", 1);   // a story task
    Door("potionsDoor");
    Door("charmsDoor");
    // A door is open while it is active.
    auto open = [this](const char* name) { return (Door(name)->flags & kGizmoActive) != 0; };
    // The level is set without StartLevel, so the door states come from UpdateTaskDoors alone. It
    // has to be the library, the room both guide entries name.
    world_.level = &levels_[2];
    guide_.ChooseTask(&world_);
    guide_.UpdateTaskDoors(&world_);
    EXPECT_TRUE(open("potionsDoor"));
    EXPECT_FALSE(open("charmsDoor"));
    // CompleteTask returns 1 only for the call that makes the task done. It also chooses the next
    // task and updates the doors, which is why the checks below need no further call.
    EXPECT_EQ(guide_.CompleteTask(&area_->tasks[0]), 1);
    EXPECT_STREQ(guide_.CurrentTask()->name, "Charms");
    EXPECT_TRUE(open("potionsDoor")) << "a done lesson stays open";
    EXPECT_TRUE(open("charmsDoor"));
    EXPECT_EQ(guide_.CompleteTask(&area_->tasks[0]), 0) << "already done";
    EXPECT_EQ(guide_.CompleteTask(&area_->tasks[1]), 1);
    EXPECT_EQ(guide_.CurrentTask(), nullptr);
    EXPECT_FALSE(open("charmsDoor")) << "a done story task closes";
    EXPECT_TRUE(open("potionsDoor"));
    world_.level = &levels_[0];
    // Closed by hand first. A done lesson's door would be opened again if the update, now run from
    // the hall, still reached the library's doors.
    Door("potionsDoor")->SetActive(0);
    guide_.UpdateTaskDoors(&world_);
    EXPECT_FALSE(open("potionsDoor")) << "the doors of other rooms are left alone";
}

TEST_F(GuideTest, ScriptConditionsAndTheLevelEndReadTheGuide)
{
    AddTask("Potions", 0, 3);
    AddTask("Charms", 1, 4);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(0);
    // The pointer leads to a snapshot that the next GuideManager_Get overwrites, so the later
    // check asks again instead of reading through it.
    const GuideState* state = GuideManager_Get();
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state->currentTask, "Potions");
    // Task names match whatever their case: POTIONS is found here and charms on the next line.
    EXPECT_EQ(Task_IsCurrentGuideTask(&guide_, "POTIONS"), 1);
    EXPECT_EQ(Task_FindInWorldArea(&world_, "charms"), &area_->tasks[1]);
    EXPECT_EQ(Task_FindInWorldArea(&world_, "nothing"), nullptr);
    EXPECT_EQ(GuideManager_IsTaskComplete("Potions"), 0);
    // Level 3 is the level of the Potions task. Ending there marks the task done, which sets bit 0
    // of the year's word, and Charms takes its place.
    world_.level = &levels_[3]; // the potions lesson ends
    DoorGuide_TakeDoorWebEntry();
    EXPECT_EQ(GuideManager_IsTaskComplete("Potions"), 1);
    EXPECT_EQ(gGuideYearTasks[0], 1);
    EXPECT_STREQ(GuideManager_Get()->currentTask, "Charms");
    gGuideManager = nullptr;
    EXPECT_EQ(GuideManager_Get(), nullptr);
}

// Runs two script rows against one planned route. A row returns 0 while there is still way to go
// and 1 when it is finished, and with nothing to walk to it finishes at once.
TEST_F(GuideTest, TheGuideRowsWalkToTheRoutesFirstDoorAndDropCoinsOnTheWay)
{
    AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    ASSERT_EQ(guide_.Route().count, 1);
    EXPECT_EQ(guide_.CurrentDoor(), nullptr) << "the level has no door gizmo of that name";
    // With the door in the level, the next start links the route's door to it.
    GizmoDoor* door = Door("potionsDoor");
    // Only x is moved, so at yaw 0 the waypoint is expected at x = 4.0 and z = 0 + 0.1.
    door->position[0] = 4.0f;
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    ASSERT_EQ(guide_.Route().count, 1);
    ASSERT_EQ(guide_.CurrentDoor(), door);
    float waypoint[3];
    ASSERT_EQ(GuideManager_GetCurrentWaypoint(&guide_, waypoint, 0), 1);
    EXPECT_FLOAT_EQ(waypoint[0], 4.0f);
    EXPECT_FLOAT_EQ(waypoint[2], 0.1f) << "just in front of the door along its yaw";

    const EffectRef keptEffect = gEffectSlots[156];
    gEffectSlots[156] = {kEffectNone, 0};
    AIGameTestCharacterPool characters;
    ASSERT_NE(characters.pool, nullptr);
    CharacterInstance& guide = *characters.Add("guide", kCharInUse | kCharActive);
    // OrloGgotoDoor takes a character without self as not set up and finishes at once, as the last
    // check shows, so self is filled in before the first run.
    guide.self = &guide;
    AIScriptInstance line{};
    AICreature& me = guide.ai.creature;
    // The task's waypoint: walk on until within the goal range, then done.
    EXPECT_EQ(AIGameTest_RunRowAs("GoToCurrentTaskWaypoint", {"walk", "goalrange=0.5"}, &line, &guide), 0);
    EXPECT_EQ(me.gait, 1) << "walk";
    // The waypoint is at x 4.0 and z 0.1, so this position is 0.2 away, inside the goal range of
    // 0.5, and the row reports that it is done.
    me.position[0] = 3.8f, me.position[2] = 0.1f;
    EXPECT_EQ(AIGameTest_RunRowAs("GoToCurrentTaskWaypoint", {"goalrange=0.5"}, &line, &guide, 0), 1);

    // The door: coins fall every coin-drop range walked; arrival within the goal range is done.
    me.position[0] = 0.0f, me.position[2] = 0.0f;
    me.gait = 0;
    EXPECT_EQ(AIGameTest_RunRowAs("OrloGgotoDoor", {"goalrange=0.5", "CoinDropRange=1"}, &line, &guide), 0);
    EXPECT_EQ(guide_.GuideDoor(), door) << "the door becomes the guide's";
    EXPECT_EQ(me.gait, 1);
    EXPECT_TRUE(guide.behaviourFlags[1] & 0x40);
    EXPECT_FLOAT_EQ(line.scratchValues[0], 0.0f) << "4 from the first drop point (the door): a coin, and the point moves";
    // The door is at x = 4.0, so 0.4 is left, inside the goal range of 0.5 given to the first run;
    // the run below passes no arguments of its own.
    me.position[0] = 3.6f;
    EXPECT_EQ(AIGameTest_RunRowAs("OrloGgotoDoor", {}, &line, &guide, 0), 1);

    // Without a door to go to there is nothing to do.
    gGuideManager = nullptr;
    EXPECT_EQ(AIGameTest_RunRowAs("OrloGgotoDoor", {}, &line, &guide), 1);
    EXPECT_EQ(AIGameTest_RunRowAs("GoToCurrentTaskWaypoint", {}, &line, &guide), 1);
    guide.self = nullptr;
    gGuideManager = &guide_;
    EXPECT_EQ(AIGameTest_RunRowAs("OrloGgotoDoor", {}, &line, &guide), 1) << "not set up";
    gEffectSlots[156] = keptEffect;
}

// A task named by a script is refused for two different reasons: because it is done, and because a
// guide entry is already current. Potions, which is neither done nor blocked, is accepted in
// between.
TEST_F(GuideTest, AScriptedTaskBecomesCurrentUnlessDoneOrAGuideIsOut)
{
    AreaTask* potions = AddTask("Potions", 0, 3);
    AreaTask* charms = AddTask("Charms", 1, 4);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    AddGuide("Charms", "charmsDoor", "Y1Library", 1);
    world_.level = &levels_[1];
    // Bit 1, value 2, is the done bit of Charms. The refused call then leaves no current task at
    // all; it does not fall back to Potions, which is still undone.
    gGuideYearTasks[0] = 2; // charms done
    guide_.SetScriptedTask(&world_, charms, nullptr, false, false, nullptr);
    EXPECT_EQ(guide_.CurrentTask(), nullptr);
    guide_.SetScriptedTask(&world_, potions, nullptr, false, false, nullptr);
    EXPECT_EQ(guide_.CurrentTask(), potions);
    guide_.SetScriptedTask(&world_, charms, nullptr, false, true, nullptr);
    EXPECT_EQ(guide_.CurrentTask(), potions) << "a guide entry is already current";
}

// The row's arguments are passed as writable char buffers because the handler takes an array of
// char pointers. The same call is made without and with force_spawn, so that the word alone
// accounts for the difference.
TEST_F(GuideTest, TheSpawnGuideRowNamesTheTaskAndTheForceSwitch)
{
    AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    gGuideYearTasks[0] = 1; // done: only a forced spawn takes it
    char task[] = "task=Potions", next[] = "at_next_door", force[] = "force_spawn";
    std::vector<char*> words = {task, next};
    // The row returns 1 although the done task was refused, so the result does not tell whether a
    // task was taken. The 0 comes in the last call, when there is no current world.
    EXPECT_EQ(AIAct_SpawnGuide(nullptr, nullptr, nullptr, words.data(), int32_t(words.size()), 1), 1);
    EXPECT_EQ(guide_.CurrentTask(), nullptr);
    words.push_back(force);
    EXPECT_EQ(AIAct_SpawnGuide(nullptr, nullptr, nullptr, words.data(), int32_t(words.size()), 1), 1);
    EXPECT_STREQ(guide_.CurrentTask()->name, "Potions");
    gCurrentWorld = nullptr;
    EXPECT_EQ(AIAct_SpawnGuide(nullptr, nullptr, nullptr, words.data(), int32_t(words.size()), 1), 0);
}

// Checks the life of the guide made for a run: creating it twice gives the same object, it is
// listed with the framework while it exists, and destroying it clears the global and takes it off
// the list.
TEST_F(GuideTest, TheRunsGuideIsCreatedOnceAndLeavesTheFrameworksListWhenDestroyed)
{
    GameFramework* const savedFramework = gGameFramework;
    gGameFramework = &gKuboGameFramework;
    // Walks the framework's linked list and compares addresses. The pointer passed in is not
    // followed, which matters because the last call comes after the guide has been destroyed.
    auto listed = [](const IFrameworkEventListener* l) {
        for (CMListNode* node = gGameFramework->listeners.first; node; node = node->next)
            if (node->item == l)
                return true;
        return false;
    };
    // Create hands back a guide that already exists, so the fixture's own one is taken out of the
    // global first. The tear-down puts back the pointer from before the set-up.
    gGuideManager = nullptr;
    GuideManager* made = GuideManager_Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GuideManager_Create(), made);
    EXPECT_TRUE(listed(made)) << "it hears the framework's events";
    GuideManager_Destroy();
    EXPECT_EQ(gGuideManager, nullptr);
    EXPECT_FALSE(listed(made));
    gGameFramework = savedFramework;
}

// An event the guide does not act on is answered with 1 as well, so the return value cannot tell
// the two cases apart. The current task does: it stays null until the reset event chooses one.
TEST_F(GuideTest, TheResetEventChoosesAgainAndOtherEventsAreIgnored)
{
    AddTask("Potions", 0, 3);
    EXPECT_EQ(guide_.HandleEvent(0x8001, nullptr), 1);
    EXPECT_EQ(guide_.CurrentTask(), nullptr);
    EXPECT_EQ(guide_.HandleEvent(kGuideEventReset, nullptr), 1);
    EXPECT_STREQ(guide_.CurrentTask()->name, "Potions");
}

// One text run read back from the page. The scale is already doubled to the value the page asked
// for, and the top byte of the colour word is the part a line shares with its shadow.
struct PageLine {
    float x, y, scale;
    uint32_t colour;
    std::string text;
};

TEST_F(GuideTest, TheDebugPageListsTheTasksAndEachRoomsDoors)
{
    AddTask("Potions", 0, 3);
    AddTask("Charms", 1, 4);
    AddTask("Finale", 2, 4);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    gGuideYearTasks[0] = 2; // Charms done
    // Started in the corridor, so the route still has two doors and the page has a first one,
    // toLibrary, to mark.
    StartLevel(1);
    guide_.Update(0.0f, &world_);
    ASSERT_EQ(RouteNames(), (std::vector<std::string>{"toLibrary", "potionsDoor"}));
    std::vector<PageLine> page;
    const RyQFntState savedQFnt = ryQFntState;
    {
        // The page in the engine's default quick font, read back from what it drew.
        gui::test::TestFont font(16.0f);
        gui::test::DrawnText drawn;
        drawn.Watch(font);
        ryQFntState.defaultFont = &font.font;
        // With this offset the columns of the three rooms come out at 25, 100 and 175.
        gGuideDebugColumnOffset = -75.0f;
        GuideManager_DrawDebug(&guide_, &world_);
        gGuideDebugColumnOffset = 0.0f;
        ryQFntState = savedQFnt;
        // A 2-D text scale is half the one given.
        for (const gui::test::DrawnText::Run& r : drawn.Runs())
            page.push_back({r.x, r.y, 2.0f * r.scale, r.colour, r.text});
    }

    // Every line comes twice: its shadow one unit down and right, then itself.
    ASSERT_EQ(page.size() % 2, 0u);
    std::vector<PageLine> lines;
    for (size_t i = 0; i < page.size(); i += 2) {
        EXPECT_EQ(page[i].text, page[i + 1].text);
        EXPECT_EQ(page[i].x, page[i + 1].x + 1.0f);
        // The shadow keeps only the top byte of the text's colour and has zero in the others:
        // 0xFF007FFF gives 0xFF000000.
        EXPECT_EQ(page[i].colour, page[i + 1].colour & 0xFF000000u);
        lines.push_back(page[i + 1]);
    }
    std::vector<std::string> texts;
    for (const PageLine& l : lines)
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"---------------Tasks-------------", "Potions", "Charms", "Finale",
                                               "---------------Doors-------------", "Y1Hall", "toCorridor",
                                               "Y1Corridor", "toCorridor", "toLibrary", "Y1Library", "toLibrary",
                                               "potionsDoor", "charmsDoor"}));
    // Lines are 14 units apart: the header at 40, the three tasks at 54, 68 and 82, and the doors'
    // header at 96.
    EXPECT_EQ(lines[0].y, 40.0f);
    EXPECT_EQ(lines[1].y, 54.0f);
    EXPECT_EQ(lines[3].y, 82.0f);
    EXPECT_EQ(lines[4].y, 96.0f) << "the doors' header one line below the last task";
    EXPECT_EQ(lines[1].colour, 0xFF007FFFu) << "current, its level not reached";
    EXPECT_EQ(lines[2].colour, 0xFF00FF00u) << "done";
    // Finale is neither current nor done, so it takes the third colour.
    EXPECT_EQ(lines[3].colour, 0xFF0000FFu);
    // Columns 75 apart from the offset; level names at 0.8, doors at 0.65.
    EXPECT_EQ(lines[5].x, 25.0f);
    EXPECT_EQ(lines[7].x, 100.0f);
    EXPECT_EQ(lines[10].x, 175.0f);
    EXPECT_NEAR(lines[5].scale, 0.8f, 1e-4f);
    EXPECT_NEAR(lines[6].scale, 0.65f, 1e-4f);
    // Entry 9 is toLibrary as listed under the corridor. The same name at entry 11 is the
    // library's side of that passage and not the door the route takes.
    EXPECT_EQ(lines[9].colour, 0xFF007FFFu) << "the route's first door";
    EXPECT_EQ(lines[12].colour, 0xFF00FF00u) << "a door of another room has no gizmo";

    // With a linked first door, lines go from the first player to it and to its marker point.
    GizmoDoor* door = Door("toLibrary");
    door->position[0] = 4.0f;
    door->position[2] = 2.0f;
    // The route was planned before this gizmo existed, so its door has none linked. The pointer is
    // set by hand and the old value kept to put back.
    GizmoDoor* const linked = guide_.Route().doors[0]->gizmo;
    guide_.Route().doors[0]->gizmo = door;
    CharacterInstance hero;
    // Moved off the origin so that the start of the line can be told from a point that was left at
    // zero.
    hero.position[0] = 1.0f;
    CharacterInstance* const savedFirst = PlayerSlots[0];
    PlayerSlots[0] = &hero;
    ryQFntState.defaultFont = nullptr; // the lines alone
    {
        level_test::DrawnLines drawn;
        GuideManager_DrawDebug(&guide_, &world_);
        float marker[4];
        ASSERT_TRUE(guide_.GetDoorMarkerPosition(marker, false));
        const std::vector<level_test::DrawnLines::Line> lines = drawn.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].from, (std::array<float, 3>{1, 0, 0}));
        EXPECT_EQ(lines[0].to, (std::array<float, 3>{4, 0, 2}));
        EXPECT_EQ(lines[1].to, (std::array<float, 3>{marker[0], marker[1], marker[2]}));
        EXPECT_NE(lines[0].colour, lines[1].colour);
    }

    // Without a first player nothing is drawn.
    PlayerSlots[0] = nullptr;
    {
        level_test::DrawnLines drawn;
        GuideManager_DrawDebug(&guide_, &world_);
        EXPECT_TRUE(drawn.Lines().empty());
    }
    PlayerSlots[0] = savedFirst;
    guide_.Route().doors[0]->gizmo = linked;
    ryQFntState = savedQFnt;
}

// Steps a marker by hand through fading in, hiding and resting. The expected numbers follow from
// rate times frame time, so a change to a rate in the marker's code has to be carried over here.
TEST(GuideMarkerAnimation, TheMarkerFadesInWhileShownAndSpinsWhileActive)
{
    GuideMarker m;
    int32_t emitted = 0;
    // The lambda captures nothing, so it reaches the local count through this static pointer,
    // which is set again on each run.
    static int32_t* sEmitted = nullptr;
    sEmitted = &emitted;
    const GuideMarkerServices saved = gGuideMarkerServices;
    gGuideMarkerServices.emitSparkle = [](int32_t n) { *sEmitted += n; };
    // Active and shown: the spin runs at 2.5 turns a second, the sparkle at its rates.
    GuideMarker_Animate(&m, 0.1f, true, true);
    // 2.5 turns a second for 0.1 s adds 0.25, which takes a fresh marker from 0.5 to 0.75. The
    // next step of 0.2 s adds 0.5 and reaches 1.25, which wraps to 0.25.
    EXPECT_NEAR(m.spin, 0.75f, 1e-5f);
    EXPECT_NEAR(m.free, 0.1f, 1e-5f);
    EXPECT_NEAR(m.sparkle[0], 0.16666666f, 1e-5f);
    EXPECT_NEAR(m.sparkle[1], 0.05555556f, 1e-5f);
    EXPECT_EQ(emitted, kMarkerSparkleParticles);
    EXPECT_GT(m.alpha, 0.0f);
    GuideMarker_Animate(&m, 0.2f, true, true);
    EXPECT_NEAR(m.spin, 0.25f, 1e-5f) << "wrapped into [0, 1)";
    // 40 steps of 0.05 s are 2 s, enough for the alpha to come within a thousandth of 1.
    for (int32_t i = 0; i < 40; ++i)
        GuideMarker_Animate(&m, 0.05f, true, true);
    EXPECT_NEAR(m.alpha, 1.0f, 1e-3f);
    EXPECT_EQ(m.visible, 1);
    // The light pulses once mostly faded in, and shows only with a guide character.
    GuideMarker_UpdateLight(&m, false);
    EXPECT_EQ(m.lightOn, 0);
    GuideMarker_UpdateLight(&m, true);
    EXPECT_EQ(m.lightOn, 1);
    EXPECT_GT(m.light[1], m.light[0]);
    EXPECT_LE(m.light[1], 0.95f * 1.0f + 1e-6f);

    // Hidden: the alpha drops by twice the frame time, the marker hiding below 0.1.
    emitted = 0;
    GuideMarker_Animate(&m, 0.2f, true, false);
    // 1.0 - 2 x 0.2 = 0.6, and the next step leaves 0.2, still shown. The step of 0.06 s takes off
    // 0.12 and leaves 0.08, below 0.1, so the marker is hidden before its alpha reaches zero.
    EXPECT_NEAR(m.alpha, 0.6f, 1e-3f);
    EXPECT_EQ(emitted, 0);
    GuideMarker_Animate(&m, 0.2f, true, false);
    EXPECT_NEAR(m.alpha, 0.2f, 1e-3f);
    EXPECT_EQ(m.visible, 1);
    GuideMarker_Animate(&m, 0.06f, true, false);
    EXPECT_EQ(m.visible, 0);
    GuideMarker_UpdateLight(&m, true);
    // The alpha is 0.08 here, so the light's second component is expected at 0.95 x 0.08 = 0.076.
    EXPECT_NEAR(m.light[1], 0.95f * m.alpha, 1e-5f) << "below the light's threshold it follows the alpha";
    // This step would take off 2.0, far more than is left, so it shows that the alpha stops at 0
    // and does not go negative.
    GuideMarker_Animate(&m, 1.0f, true, false);
    EXPECT_EQ(m.alpha, 0.0f);
    EXPECT_NEAR(m.sparkle[0], 0.0f, 0.2f) << "the sparkle eases back";

    // Inactive: the spin settles on 0.5 and the pulse runs at half a turn a second.
    m = GuideMarker{};
    m.spin = 0.9f;
    for (int32_t i = 0; i < 100; ++i)
        GuideMarker_Animate(&m, 0.05f, false, true);
    // 0.5 is also where a fresh marker starts. At that spin GuideMarker_Matrix gives back the
    // base's own orientation, so an inactive marker comes to rest in line with what it stands on.
    EXPECT_NEAR(m.spin, 0.5f, 1e-3f);
    EXPECT_EQ(m.alpha, 0.0f) << "an inactive marker never shows";
    GuideMarker m2;
    GuideMarker_Animate(&m2, 0.5f, false, false);
    // Half a turn a second for 0.5 s adds 0.25, taking a fresh pulse from 0.5 to 0.75.
    EXPECT_NEAR(m2.pulse, 0.75f, 1e-5f);
    gGuideMarkerServices = saved;
}

TEST_F(GuideTest, TheFrameAnimatesTheMarkerAndThePadTogglesTheDebugPage)
{
    AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(2);
    const GuideMarkerServices saved = gGuideMarkerServices;
    // The debug page's lines, read back from the engine's default quick font.
    gui::test::TestFont font(16.0f);
    gui::test::DrawnText drawn;
    drawn.Watch(font);
    const RyQFntState savedQFnt = ryQFntState;
    ryQFntState.defaultFont = &font.font;
    // The first pad slot reads the engine's pad record, the debug page's input.
    GamePadState pads[kGamePadSlots]{};
    // Puts gGamePads back on every way out, including an early return from a failed ASSERT, since
    // pads is a local array and the global must not point at it afterwards.
    struct PadsBack {
        GamePadState* kept;
        ~PadsBack() { gGamePads = kept; }
    } padsBack{gGamePads};
    RyPadRecord record{};
    // This flag marks the pad as active; without it a press is ignored.
    record.flags = 0x4;
    pads[0].engineRecord = &record;
    gGamePads = pads;
    // Presses the buttons for exactly one frame. The record is cleared afterwards, because a press
    // left standing would toggle the page again in the next Update.
    const auto press = [&](uint32_t buttons) {
        record.pressed = buttons;
        guide_.Update(0.05f, &world_);
        record.pressed = 0;
    };
    // 30 frames of 0.05 s are 1.5 s, time for the marker to fade in at the guide.
    for (int32_t i = 0; i < 30; ++i)
        guide_.Update(0.05f, &world_);
    ASSERT_NE(guide_.CurrentTask()->guideCharacter, nullptr);
    EXPECT_EQ(guide_.marker.visible, 1) << "the guide waits at the route's door";
    EXPECT_EQ(guide_.marker.lightOn, 1);
    guide_.Draw(&world_);
    EXPECT_EQ(drawn.Runs().size(), 0u) << "the debug page is off";
    // 0x1000 is the button that toggles the page. Pressed together with 0x2000 it opens the page
    // and the columns move from 0 to 75; the later press with 0x8000 closes it and they are back
    // at 0.
    press(0x1000 | 0x2000);
    EXPECT_EQ(gGuideDebugPage, 1);
    EXPECT_EQ(gGuideDebugColumnOffset, 75.0f);
    guide_.Draw(&world_);
    EXPECT_GT(drawn.Runs().size(), 0u);
    press(0x1000 | 0x8000);
    EXPECT_EQ(gGuideDebugPage, 0);
    EXPECT_EQ(gGuideDebugColumnOffset, 0.0f);
    StartLevel(2);
    EXPECT_EQ(guide_.marker.visible, 0) << "a level start hides the marker";
    gGuideMarkerServices = saved;
    ryQFntState = savedQFnt;
}

// The frame's drawing: the target door highlighted at its matrix, the marker at the guide
// character turned half a circle and on by its spin, faded by its alpha.
TEST_F(GuideTest, TheDrawHighlightsTheTargetAndPutsTheMarkerOnTheGuideCharacter)
{
    struct Seen {
        std::vector<std::vector<float>> markers;
        std::vector<float> alphas;
    };
    // The drawMarker lambda captures nothing and so writes to a static, which is emptied at each
    // run.
    static Seen seen;
    seen = Seen{};
    // The members copy the present values when restore is constructed, so it has to stand before
    // the first assignment below. Its destructor puts them back even when an ASSERT leaves the
    // test early.
    struct Restore {
        GuideMarkerServices marker = gGuideMarkerServices;
        TargetMarkers markers = gTargetMarkers;
        uint8_t sparkle = gGuideRenderSparkle;
        ~Restore()
        {
            gGuideRenderSparkle = sparkle;
            gTargetMarkers = markers;
            gGuideMarkerServices = marker;
        }
    } restore;
    gGuideRenderSparkle = 0; // the sparkle's target is the device test's
    gGuideMarkerServices = GuideMarkerServices{};
    gGuideMarkerServices.drawMarker = [](const float* m, float alpha) {
        seen.markers.emplace_back(m, m + 16);
        seen.alphas.push_back(alpha);
    };
    // The highlight is the game's target marker, its engine draws read back.
    game::test::SpecialDraws<1> highlight;
    gTargetMarkers.markers[0].special = highlight.Handle(0);
    // The second marker has no special, so the draws counted below belong to the first.
    gTargetMarkers.markers[1].special = {};
    GizmoDoor* door = Door("potionsDoor");
    door->position[0] = 3.0f;
    door->position[2] = 4.0f;
    AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(2);
    guide_.Update(0.0f, &world_);
    ASSERT_EQ(guide_.Route().count, 1);
    ASSERT_EQ(guide_.CurrentDoor(), door) << "the level's door of that name";
    guide_.Draw(&world_);
    EXPECT_TRUE(seen.markers.empty()) << "the marker has not faded in";
    EXPECT_EQ(highlight.Draws().size(), 1u) << "the door is the target from the first frame";
    highlight.Clear();
    for (int32_t i = 0; i < 30; ++i)
        guide_.Update(0.05f, &world_);
    ASSERT_EQ(guide_.Target(), door);
    CharacterInstance* helper = guide_.CurrentTask()->guideCharacter;
    ASSERT_NE(helper, nullptr);
    // The helper faces +x, standing at (1, 2, 3).
    const float model[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    std::memcpy(helper->model, model, sizeof model);
    // Set after the last Update, which would move it on. A quarter turn of spin and the fixed half
    // turn make the three quarters checked below.
    guide_.marker.spin = 0.25f;

    guide_.Draw(&world_);
    ASSERT_EQ(highlight.Draws().size(), 1u);
    EXPECT_FLOAT_EQ(highlight.Draws()[0].At()[0], 3.0f);
    EXPECT_FLOAT_EQ(highlight.Draws()[0].At()[2], 4.0f);
    ASSERT_EQ(seen.markers.size(), 1u);
    const std::vector<float>& m = seen.markers[0];
    EXPECT_FLOAT_EQ(seen.alphas[0], guide_.marker.alpha);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    // Three quarters of a turn on the helper's own: the marker's x axis is the helper's z axis.
    const float x[3] = {1, 0, 0};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(m[size_t(k)], x[k], 1e-5f) << k;
        EXPECT_NEAR(m[4 + size_t(k)], model[4 + k], 1e-5f) << k;
    }
    EXPECT_EQ(guide_.marker.sparkleTarget, nullptr) << "the sparkle switch is off";

    // A hidden target has no highlight; a level's end takes the target and the route.
    door->flags &= ~kGizmoVisible;
    // Hiding the door takes away only the highlight. The marker is still drawn, so the totals
    // become one highlight and two markers.
    guide_.Draw(&world_);
    EXPECT_EQ(highlight.Draws().size(), 1u);
    EXPECT_EQ(seen.markers.size(), 2u);
    guide_.OnLevelEnding(&world_);
    guide_.enabled = 0;
    guide_.Draw(&world_);
    EXPECT_EQ(seen.markers.size(), 2u) << "a disabled guide draws nothing";
    guide_.enabled = 1;
}

// The marker's light is a real light object of the level's light list, at the guide
// character in the light's colour; it goes off without one and the level's end destroys it.
TEST_F(GuideTest, TheMarkersLightIsALightObjectAtTheGuideUntilTheLevelEnds)
{
    constexpr int32_t kSlot = 9;
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
    // The light is reached in steps: the world's light pool names an editor slot, the slot holds
    // this container, and the container hands out its dynamic light manager. If one link is absent
    // there is no list to make the light in.
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
    gLevelEditor.slots[kSlot].container = &container;
    LevelLightPool pool;
    pool.lightList = kSlot;
    world_.lightPool = &pool;
    AddTask("Potions", 0, 3);
    AddGuide("Potions", "potionsDoor", "Y1Library", 1);
    StartLevel(2);
    guide_.Update(0.05f, &world_);
    CharacterInstance* helper = guide_.CurrentTask()->guideCharacter;
    ASSERT_NE(helper, nullptr);
    // The first frame spawned the helper, and it is moved only now. The light's position below
    // therefore shows that it follows the character and does not stay where it was made.
    helper->position[0] = 2.0f;
    helper->position[2] = -1.0f;
    for (int32_t i = 0; i < 30; ++i)
        guide_.Update(0.05f, &world_);
    // One object after 31 frames: the light is made once and then updated.
    ASSERT_EQ(manager.objects.count, 1u);
    ASSERT_NE(guide_.marker.lightObject, nullptr);
    const RyDynamicLight& l = guide_.marker.lightObject->light;
    EXPECT_EQ(l.enabled, 1);
    EXPECT_FLOAT_EQ(l.position[0], 2.0f);
    EXPECT_FLOAT_EQ(l.position[2], -1.0f);
    EXPECT_FLOAT_EQ(l.range, kMarkerLightRadius);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(l.colour[k], guide_.marker.light[k]) << k;
    EXPECT_GT(l.colour[1], 0.0f);

    // Without a guide character it goes off (kept for the next).
    guide_.CurrentTask()->guideCharacter = nullptr;
    // Called directly, since an Update would find the task without a character and spawn a new
    // one.
    GuideMarker_UpdateLight(&guide_.marker, false);
    GuideMarker_PlaceLight(&guide_.marker, kSlot, nullptr);
    EXPECT_EQ(guide_.marker.lightObject->light.enabled, 0);
    EXPECT_EQ(manager.objects.count, 1u);

    guide_.OnLevelEnding(&world_);
    EXPECT_EQ(guide_.marker.lightObject, nullptr);
    EXPECT_EQ(manager.objects.count, 0u);
    // The pool, the container and the manager are locals, so the world and the global editor slot
    // let go of them before the test returns.
    world_.lightPool = nullptr;
    gLevelEditor.slots[kSlot].container = nullptr;
}

TEST(GuideMarkerMatrix, HalfATurnAtRestAndOneTurnPerUnitOfSpin)
{
    float base[16];
    std::memcpy(base, RyMtxIdentity, sizeof base);
    // The base is moved along x so that the check on m[12] means something: a turn about the
    // world's origin would change it, while a turn about the base's own point leaves it at 5.
    base[12] = 5.0f;
    // x0 and x2 are the x and z parts of the expected x axis, which are -cos and sin of the spin
    // counted in turns. A spin of 0.25 gives (0, 1) and a spin of 0.5 gives (1, 0), the base's own
    // axis.
    struct Case {
        float spin, x0, x2;
    } cases[] = {{0.0f, -1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.25f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        float m[16];
        GuideMarker_Matrix(base, c.spin, m);
        EXPECT_NEAR(m[0], c.x0, 1e-5f) << c.spin;
        EXPECT_NEAR(m[2], c.x2, 1e-5f) << c.spin;
        EXPECT_NEAR(m[5], 1.0f, 1e-5f) << c.spin;
        EXPECT_FLOAT_EQ(m[12], 5.0f);
    }
}

TEST_F(GuideTest, ByDefaultTheFirstPlayersEnginePadTogglesThePage)
{
    GamePadState* const savedPads = gGamePads;
    GamePadState pads[1];
    RyPadRecord record{};
    pads[0].engineRecord = &record;
    gGamePads = pads;
    const uint8_t savedPage = gGuideDebugPage;
    gGuideDebugPage = 0;
    // The press is left standing over both frames. The first ignores it because the flag 0x4 is
    // absent, and the second toggles the page on the same press once the flag is set.
    record.pressed = 0x1000;
    guide_.Update(0.05f, &world_);
    EXPECT_EQ(gGuideDebugPage, 0) << "the pad is not active";
    record.flags = 0x4;
    guide_.Update(0.05f, &world_);
    EXPECT_EQ(gGuideDebugPage, 1);
    // With no quick font loaded the page draws nothing, safely.
    guide_.Draw(&world_);
    gGuideDebugPage = savedPage;
    gGamePads = savedPads;
}

} // namespace

namespace {

// A flat square cell at height y.
ConvexNode* NavCell(float x0, float z0, float side, float y)
{
    const float v[16] = {x0, y, z0, 1, x0, y, z0 + side, 1, x0 + side, y, z0 + side, 1, x0 + side, y, z0, 1};
    auto* n = new ConvexNode;
    n->SetVertices(v, 4);
    return n;
}

// The library's navigation graph: the player's floor and, down a trapdoor,
// the cellar where the task's door stands; only the trapdoor's "Door" link
// joins them.
class GuideNavigationTest : public GuideTest {
protected:
    static constexpr int32_t kSlot = 6;
    void SetUp() override
    {
        GuideTest::SetUp();
        savedFlags_ = gAILinkFlags;
        // The link flags are a global registry. It is emptied and filled with just these two
        // kinds, so that 256, the value the trapdoor's link is made with, is known to mean Door.
        AINavLinkFlags_Reset();
        AINavLinkFlags_Register("Jump", "Jump", 1);
        AINavLinkFlags_Register("Door", "Door", 256);
        container_ = LevelContainer_Create("Library", nullptr);
        ai_ = AIManager_Attach(container_);
        // The container is found by slot number, so the editor's slot and the manager's sceneIndex
        // have to use the same one.
        gLevelEditor.slots[kSlot].container = container_;
        ai_->sceneIndex = kSlot;
        auto* graph = new ConvexGraph;
        ai_->graphs.Append(graph);
        // The floor covers 0 to 4 in x and z at height 0, and the cellar covers x 10 to 14 at
        // height -3. They share no edge, so a path from one to the other has to use the link.
        graph->AddNode(floor_ = NavCell(0.0f, 0.0f, 4.0f, 0.0f));
        graph->AddNode(cellar_ = NavCell(10.0f, 0.0f, 4.0f, -3.0f));
        trapdoor_ = Door("trapdoor");
        trapdoor_->flags |= kGizmoVisible;
        // Each point lies inside its cell at the cell's height, the first on the floor and the
        // second in the cellar, so that the locators fall on the two nodes to be joined.
        const float top[3] = {2.0f, 0.0f, 2.0f}, bottom[3] = {12.0f, -3.0f, 2.0f};
        AIConvexLocatorHelper* locators = AIConvexLocatorHelper_Get();
        AIConvexLocator* a = locators->CreateLocator(ai_, top, 0.1f, 0.0f, 0, "trapdoor_0_a", nullptr);
        AIConvexLocator* b = locators->CreateLocator(ai_, bottom, 0.25f, 0.0f, 0, "trapdoor_0_b", nullptr);
        link_ = AILocatorLink_Ensure(ai_, a, b, 0, 256, 0.0f);
        link_->attributes &= ~kAIAutoCreated; // placed with the level, so the set-up keeps it
        // The owner id leads from a link on the path back to the trapdoor's gizmo, which is how
        // that door can become the guide's target.
        link_->data = GizmoAIGraph_OwnerId(trapdoor_);
        // Cleared so that the set-up runs for the cells and the link just added. It gives the link
        // its madeEdge, which the path is compared with later.
        ai_->setUp = 0;
        AIWorld_SetUpGraph(ai_);
        self2 = this;
        world_.container = container_; // the level's navigation data
        // The player stands over the floor cell, half a unit above it, so a search has a node to
        // start from.
        player_.position[0] = 1.0f;
        player_.position[1] = 0.5f;
        player_.position[2] = 1.0f;
        player_.ai.creature.capability = 0x20000000u;
    }
    void TearDown() override
    {
        // The query goes first, while the AI manager whose queue it was put in still exists. The
        // slot and world_ then drop the container before it is detached and deleted.
        guide_.ReleaseNavQuery();
        gLevelEditor.slots[kSlot].container = nullptr;
        world_.container = nullptr;
        AIManager_Detach(container_);
        delete container_;
        gAILinkFlags = savedFlags_;
        GuideTest::TearDown();
    }
    // The route to the potions room's door, which the level's door manager links in the cellar.
    GizmoDoor* PlanToTheCellarDoor()
    {
        AddTask("Potions", 0, 3);
        AddGuide("Potions", "potionsDoor", "Y1Library", 1);
        GizmoDoor* door = Door("potionsDoor");
        door->flags |= kGizmoVisible;
        // x 13 and z 3 lie within the cellar cell, and -2.5 is half a unit above its floor, so
        // this door can be reached only through the trapdoor.
        door->position[0] = 13.0f;
        door->position[1] = -2.5f;
        door->position[2] = 3.0f;
        // The door is made and placed before the start, because the route's door is linked to its
        // gizmo when the route is planned.
        StartLevel(2);
        guide_.Update(0.0f, &world_);
        EXPECT_EQ(guide_.Route().count, 1);
        return door;
    }

public:
    static GuideNavigationTest* self2;
    LevelContainer* container_ = nullptr;
    AIManager* ai_ = nullptr;
    ConvexNode* floor_ = nullptr;
    ConvexNode* cellar_ = nullptr;
    GizmoDoor* trapdoor_ = nullptr;
    AIConvexLocatorLink* link_ = nullptr;
    AILinkFlagRegistry savedFlags_{};
};
GuideNavigationTest* GuideNavigationTest::self2 = nullptr;

// Without a query the guide asks again every 2 s; the search runs in the AI's
// queue, and its path's trapdoor (a shown door on the way) becomes the target
// in place of the task's door. Hidden, it gives way to the task's door; the
// debug page draws the path; the level's end lets the query and path go.
TEST_F(GuideNavigationTest, TheQueryFindsTheTrapdoorOnTheWayAndTheMarkerPointsThereWhileItIsShown)
{
    // Checks the fixture first: without this edge a search would fail for a reason that has
    // nothing to do with the guide.
    ASSERT_NE(link_->madeEdge, nullptr);
    ASSERT_EQ(link_->madeEdge->destination, cellar_);
    GizmoDoor* door = PlanToTheCellarDoor();
    ASSERT_EQ(guide_.CurrentDoor(), door);
    ASSERT_NE(guide_.NavQuery(), nullptr) << "asked as soon as the route to the level's door is planned";
    EXPECT_EQ(guide_.PickTarget(&world_), door) << "no path yet: the route's first door";
    guide_.ReleaseNavQuery(); // without a query the guide asks again every 2 s

    // 1.5 s is too short, and the next 0.5 s completes the 2 s, so the waiting time adds up over
    // frames.
    guide_.Update(1.5f, &world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr);
    guide_.Update(0.5f, &world_);
    ASSERT_NE(guide_.NavQuery(), nullptr) << "asked again after 2 s";
    // The guide only puts its query in the queue. Here the queue has to be run by hand before the
    // next Update can find a result and take the path over.
    QueryList_Run(ai_, 1000.0f);
    ASSERT_EQ(guide_.NavQuery()->state, kQueryFinished);
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr) << "a finished query is released";
    ASSERT_EQ(guide_.PathLinks().size(), 1u);
    EXPECT_EQ(guide_.PathLinks()[0], static_cast<AStarItem*>(link_->madeEdge));
    EXPECT_EQ(guide_.Target(), trapdoor_);

    trapdoor_->flags &= ~kGizmoVisible;
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(guide_.Target(), door) << "a hidden door on the way is passed over";
    trapdoor_->flags |= kGizmoVisible;

    // The debug page draws each path link end to end.
    const GuideMarkerServices savedMarker = gGuideMarkerServices;
    const RyQFntState savedQFnt = ryQFntState;
    CharacterInstance* const savedFirst = PlayerSlots[0];
    // With no first player the lines to the door and the marker are not drawn, which leaves the
    // single line of the path.
    PlayerSlots[0] = nullptr;
    ryQFntState.defaultFont = nullptr; // the lines alone
    std::vector<level_test::DrawnLines::Line> lines;
    {
        level_test::DrawnLines drawn;
        GuideManager_DrawDebug(&guide_, &world_);
        lines = drawn.Lines();
    }
    gGuideMarkerServices = savedMarker;
    ryQFntState = savedQFnt;
    PlayerSlots[0] = savedFirst;
    ASSERT_EQ(lines.size(), 1u);
    // The edge's min and max serve as the two ends of the line.
    const float* const from = link_->madeEdge->min;
    const float* const to = link_->madeEdge->max;
    EXPECT_EQ(lines[0].from, (std::array<float, 3>{from[0], from[1], from[2]}));
    EXPECT_EQ(lines[0].to, (std::array<float, 3>{to[0], to[1], to[2]}));

    // A player standing off the graph: the search fails and the path stays as it was.
    player_.position[0] = 50.0f;
    guide_.RefreshNavQuery(&world_);
    ASSERT_NE(guide_.NavQuery(), nullptr);
    QueryList_Run(ai_, 1000.0f);
    guide_.Update(0.0f, &world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr) << "a failed query is released";
    EXPECT_EQ(guide_.PathLinks().size(), 1u);

    // A new query is made and not run, so the level ends while it is still waiting, and an
    // unfinished query has to be let go as well.
    guide_.RefreshNavQuery(&world_);
    guide_.OnLevelEnding(&world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr);
    EXPECT_TRUE(guide_.PathLinks().empty());
    EXPECT_EQ(guide_.PickTarget(&world_), nullptr) << "no route";
}

// Without navigation data or a first player no query is made.
TEST_F(GuideNavigationTest, NoNavigationDataOrNoPlayerMakesNoQuery)
{
    // Planning already left a query behind. The null after the refresh therefore shows that the
    // old query is dropped even when no new one can be made.
    PlanToTheCellarDoor();
    world_.container = nullptr;
    guide_.RefreshNavQuery(&world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr);
    // The navigation data is given back, so the missing player is the one reason left for having
    // no query.
    world_.container = container_;
    PlayerSlots[0] = nullptr;
    guide_.RefreshNavQuery(&world_);
    EXPECT_EQ(guide_.NavQuery(), nullptr);
}

} // namespace
