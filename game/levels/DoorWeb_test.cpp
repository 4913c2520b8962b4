/*
 * Checks the door web of GuideManager: how door text becomes lists per level, how doors are
 * linked, and how a route to a named door is planned. The fixture builds a small area whose level
 * indices, area positions and list numbers coincide, so one number serves for all three. Text goes
 * in through Read or through files on disk, LinkDoors then joins the doors, and Route turns the
 * planned chain into strings that can be compared. The later tests replace the fixture's levels to
 * reach the depth limit and the mapping of years.
 */
#include "game/levels/GuideManager.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/RulesTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A hub of rooms: Hall - Corridor - Library, Hall - Garden, Garden - Tower.
class DoorWebTest : public RulesWorld {
protected:
    // Hall, Corridor, Library, Garden and Tower take indices 0 to 4, in the same order as in the
    // area. Elsewhere is level 5 but is left out of the area, which gives the tests a known level
    // that has no door list.
    void SetUp() override
    {
        RulesWorld::SetUp();
        MakeLevels({{"Y1Hall", ""}, {"Y1Corridor", ""}, {"Y1Library", ""}, {"Y1Garden", ""}, {"Y1Tower", ""},
                    {"Elsewhere", ""}});
        area_ = MakeArea("Hub", {0, 1, 2, 3, 4});
        for (int16_t i = 0; i < 5; ++i)
            levels_[size_t(i)].positionInArea = uint8_t(i);
        world_.area = area_;
        world_.level = &levels_[0];
    }
    // Parses text as if it were the door file of fileLevel. The parser is given a pointer into
    // bytes, so the local copy has to stay alive until RyParClose.
    void Read(const std::string& text, int32_t fileLevel = 0)
    {
        std::string bytes = text;
        RyParser* parser = RyParOpenMem("doorweb.txt", bytes.data(), uint32_t(bytes.size()));
        guide_.ReadDoorWeb(parser, &levels_[size_t(fileLevel)]);
        RyParClose(parser);
    }
    // Gives each door of the route as name@levelSlot, because both sides of a passage share a name
    // and the slot tells them apart. A failed plan gives an empty list.
    std::vector<std::string> Route(const char* target)
    {
        DoorWebRoute route;
        std::vector<std::string> names;
        if (guide_.PlanRoute(&world_, target, &route))
            for (int32_t i = 0; i < route.count; ++i)
                names.push_back(std::string(route.doors[i]->name) + "@" + std::to_string(route.doors[i]->levelSlot));
        return names;
    }
    // Each passage is written twice, once from either room and under the same name, so linking can
    // pair the two sides. study and roof have no partner and serve as targets at the far ends of
    // the web.
    static constexpr const char* kHub = "Level:Y1Hall Door:toCorridor Dest:Y1Corridor Door:toGarden Dest:Y1Garden\n"
                                        "Level:Y1Corridor Door:toCorridor Dest:Y1Hall Door:toLibrary Dest:Y1Library\n"
                                        "Level:Y1Library Door:toLibrary Dest:Y1Corridor Door:study Dest:65535\n"
                                        "Level:Y1Garden Door:toGarden Dest:Y1Hall Door:toTower Dest:Y1Tower\n"
                                        "Level:Y1Tower Door:toTower Dest:Y1Garden Door:roof\n";
    AreaRecord* area_ = nullptr;
    GuideManager guide_;
};

TEST_F(DoorWebTest, FileWordsFillTheListsOfTheirLevels)
{
    // The counter is global and may already hold doors from other tests, so the difference is
    // compared and not the total.
    const uint32_t before = gDoorWebDoorsRead;
    Read("Door:ignored Dest:3 ; no level yet\n"
         "Level:Y1Hall Door:a_door_name_longer_than_thirty_one Dest:Y1Garden junk words\n"
         "level:y1corridor DOOR:b Dest:7 Door:c Dest:nowhere Door:d Dest:-4 Door:e Dest:70000 \"Door:f\"\n"
         "Level:Unknown Door:lost Level:Elsewhere Door:outside\n");
    ASSERT_EQ(guide_.Doors(0).size(), 1u);
    // The name is cut to 31 characters, which drops the final "one" but keeps the underscore
    // before it.
    EXPECT_STREQ(guide_.Doors(0)[0]->name, "a_door_name_longer_than_thirty_");
    EXPECT_EQ(guide_.Doors(0)[0]->destination, 3);
    ASSERT_EQ(guide_.Doors(1).size(), 5u);
    // Door b keeps the plain number 7 although the table has just six levels. The unknown word of
    // door c gives 0, which is also the hall's index, while -4, 70000 and a door with no Dest give
    // kDoorWebNone.
    const uint16_t destinations[] = {7, 0, kDoorWebNone, kDoorWebNone, kDoorWebNone};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(guide_.Doors(1)[i]->destination, destinations[i]) << guide_.Doors(1)[i]->name;
    EXPECT_STREQ(guide_.Doors(1)[4]->name, "f");
    EXPECT_TRUE(guide_.HasDoors(0));
    EXPECT_TRUE(guide_.HasDoors(1));
    EXPECT_FALSE(guide_.HasDoors(2));
    // One hall door and five corridor doors make six; ignored, lost and outside add nothing.
    EXPECT_EQ(gDoorWebDoorsRead - before, 6u) << "doors of unknown or unplaced levels are not read";
    guide_.ClearDoorWeb();
    EXPECT_TRUE(guide_.Doors(1).empty());
    EXPECT_FALSE(guide_.HasDoors(1));
}

TEST_F(DoorWebTest, RoutesAreTheShortestChainToTheTargetDoor)
{
    Read(kHub);
    guide_.LinkDoors(&world_);
    // The hall's toCorridor is paired with the corridor's door of the same name.
    EXPECT_EQ(guide_.Doors(0)[0]->next, guide_.Doors(1)[0].get());
    EXPECT_EQ(guide_.Doors(4)[1]->next, nullptr) << "no destination, no far side";

    EXPECT_EQ(Route("toCorridor"), (std::vector<std::string>{"toCorridor@0"})) << "a door of this level";
    EXPECT_EQ(Route("study"), (std::vector<std::string>{"toCorridor@0", "toLibrary@1", "study@2"}));
    EXPECT_EQ(Route("roof"), (std::vector<std::string>{"toGarden@0", "toTower@3", "roof@4"}));
    EXPECT_TRUE(Route("cellar").empty());

    // Only the start level changes; the web is neither read nor linked again. The route now runs
    // back through the hall, so it takes five doors where the hall itself needed three.
    world_.level = &levels_[2];
    EXPECT_EQ(Route("roof"), (std::vector<std::string>{"toLibrary@2", "toCorridor@1", "toGarden@0", "toTower@3",
                                                       "roof@4"}));
    EXPECT_GT(gDoorWebTraceCount, 0);
}

// viaCorridor, up, bell and viaGarden, up, bell are both three doors long. The test fails if a
// later find of equal length replaces the earlier one.
TEST_F(DoorWebTest, OfTwoEqualRoutesTheFirstFoundIsKept)
{
    // Two doors of the hall both reach the tower through one room each.
    Read("Level:Y1Hall Door:viaCorridor Dest:Y1Corridor Door:viaGarden Dest:Y1Garden\n"
         "Level:Y1Corridor Door:viaCorridor Dest:Y1Hall Door:up Dest:Y1Tower\n"
         "Level:Y1Garden Door:viaGarden Dest:Y1Hall Door:up Dest:Y1Tower\n"
         "Level:Y1Tower Door:up Dest:Y1Corridor Door:bell\n");
    guide_.LinkDoors(&world_);
    EXPECT_EQ(Route("bell"), (std::vector<std::string>{"viaCorridor@0", "up@1", "bell@4"}));
}

// The corridor's gate comes before the garden's in the text, so a search by name alone could stop
// at list 1. The destination, level 3, has to decide.
TEST_F(DoorWebTest, LinkingTakesTheLiveDoorsDestinationAndTheNamesakeInThatLevelOnly)
{
    // "gate" exists in the corridor and the garden; the hall's gate leads to the garden.
    Read("Level:Y1Hall Door:gate Dest:Y1Garden\nLevel:Y1Corridor Door:gate Dest:Y1Hall\n"
         "Level:Y1Garden Door:gate Dest:Y1Hall\n");
    guide_.LinkDoors(&world_);
    EXPECT_EQ(guide_.Doors(0)[0]->next, guide_.Doors(3)[0].get());
    EXPECT_EQ(guide_.Doors(0)[0]->gizmo, nullptr) << "the test level has no door gizmos";
    for (int32_t list : {0, 1, 3})
        EXPECT_EQ(guide_.Doors(list)[0]->levelSlot, list);
}

TEST_F(DoorWebTest, AChainLongerThanTheSearchDepthIsNotFound)
{
    // 30 rooms in a row, each door leading to the next.
    std::vector<std::pair<const char*, const char*>> named;
    // The vector gets its full size up front because named keeps c_str pointers into it; growing
    // it later could move the strings and leave those pointers dangling.
    std::vector<std::string> names(30);
    std::vector<int16_t> list;
    for (int i = 0; i < 30; ++i) {
        names[size_t(i)] = "Room" + std::to_string(i);
        named.push_back({names[size_t(i)].c_str(), ""});
        list.push_back(int16_t(i));
    }
    MakeLevels(named);
    areas_.clear();
    area_ = MakeArea("Row", list);
    std::string text;
    for (int i = 0; i < 30; ++i) {
        levels_[size_t(i)].positionInArea = uint8_t(i);
        // The last room leads to itself, so its Dest still names a real level. No door has a
        // namesake in the next room, yet d24 is reached, so a route does not depend on a matching
        // door on the far side.
        text += "Level:Room" + std::to_string(i) + " Door:d" + std::to_string(i) + " Dest:Room" +
                std::to_string(i + 1 < 30 ? i + 1 : i) + "\n";
    }
    // The levels and the area were rebuilt above, so both world pointers from SetUp have to be set
    // again.
    world_.area = area_;
    world_.level = &levels_[0];
    Read(text);
    guide_.LinkDoors(&world_);
    // Doors d0 to d24 make 25, the longest chain found; d25 would need one more.
    EXPECT_EQ(Route("d24").size(), 25u);
    EXPECT_TRUE(Route("d25").empty()) << "26 doors";
}

TEST_F(DoorWebTest, SharedHubRoomsReadTheCurrentYearsLevels)
{
    MakeLevels({{"Y1Hall", ""}, {"Y1Corridor", ""}, {"Y2Hall", ""}, {"Y1End", ""}});
    levels_[0].positionInArea = 0;
    levels_[1].positionInArea = 1;
    levels_[2].positionInArea = 2;
    StoryRoleNames roles;
    // Y1End is level 3, so completing that level below closes the first year.
    roles.closingLevel[0] = "Y1End";
    Story_BindRoles(roles);
    Complete(3); // the second year
    char common[] = "HallCommon";
    levels_[0].commonFolder = common;
    Read("Level:Y1Hall Door:a Dest:Y1Hall Door:b Dest:Y1Corridor\n");
    // The pointer refers to a local array, so it is cleared before the test ends and the fixture
    // is left without it.
    levels_[0].commonFolder = nullptr;
    ASSERT_EQ(guide_.Doors(2).size(), 2u) << "the year-2 hall takes the doors";
    EXPECT_EQ(guide_.Doors(2)[0]->destination, 2);
    EXPECT_EQ(guide_.Doors(2)[1]->destination, 1) << "no year-2 corridor: the year-1 level stays";
    EXPECT_EQ(GuideManager::YearLevelIndex(nullptr, 1), 1);
    EXPECT_EQ(GuideManager::YearLevelIndex(nullptr, 0), 2);
}

TEST_F(DoorWebTest, LoadingReadsEachLevelsFileFromItsFolder)
{
    ry::test::FileLayerRoot root;
    char hall[] = "hall", corridor[] = "corridor", shared[] = "sharedrooms";
    levels_[0].folder = hall;
    levels_[1].folder = corridor;
    levels_[2].folder = corridor;
    levels_[2].commonFolder = shared; // its common folder wins (the year mapping keeps year 1 here)
    root.Write("levels\\hall\\doorweb.txt", "Level:Y1Hall Door:toCorridor Dest:Y1Corridor\n");
    root.Write("levels\\corridor\\doorweb.txt", "Level:Y1Corridor Door:toCorridor Dest:Y1Hall\n");
    root.Write("levels\\sharedrooms\\doorweb.txt", "Level:Y1Library Door:shelf\n");
    // This door comes from memory and has no file behind it, so it can vanish only if loading
    // clears the old web.
    Read("Level:Y1Garden Door:stale\n");
    EXPECT_EQ(guide_.LoadDoorWeb(area_), 1);
    levels_[0].folder = levels_[1].folder = levels_[2].folder = nullptr;
    levels_[2].commonFolder = nullptr;
    EXPECT_EQ(guide_.Doors(0).size(), 1u);
    // The library names the corridor folder too; had that file been read again for it, this list
    // would hold two doors.
    EXPECT_EQ(guide_.Doors(1).size(), 1u) << "the corridor's own file, read once";
    EXPECT_EQ(guide_.Doors(2).size(), 1u) << "the library's doors come from the common folder";
    EXPECT_TRUE(guide_.Doors(3).empty()) << "the door web was cleared first; the garden has no file";
}

} // namespace
