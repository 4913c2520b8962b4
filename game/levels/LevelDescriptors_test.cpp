/*
 * Reads small level and area texts into records, binds handler rows to them and checks which
 * records, callbacks and flags result. The callbacks only append their names to a shared log, so
 * the order of calls can be compared as one list. A separate test needs no loaded records: it
 * walks the game's own level handler table and checks that the scripts sit in the expected slots
 * and that the rows keep their rules.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/HeroPortrait.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/BossFights.h"
#include "game/levels/CounterMinigames.h"
#include "game/levels/Duel.h"
#include "game/levels/LevelTable.h"
#include "game/levels/YearOneScripts.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/levels/DovanHandlerTables.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The handlers are plain function pointers and cannot carry state of their own, so they log to
// this global. SetUp empties it, which keeps one test's calls out of the next.
std::vector<std::string> gCalls;
void AreaStart(WorldInfo*) { gCalls.push_back("area.start"); }
void LevelStart(WorldInfo*) { gCalls.push_back("level.start"); }
void LevelUpdate(WorldInfo*) { gCalls.push_back("level.update"); }
void AreaEarly(WorldInfo*) { gCalls.push_back("area.early"); }
void LevelEarly(WorldInfo*) { gCalls.push_back("level.early"); }

// Holds the texts and the arenas that the global level and area tables point into while a test
// runs. Levels are referred to by index: 0 is Tower, 1 is hall and 2 is other.
class LevelDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only hall carries dont_use_bank, so that a level of a bank area can be seen to stay
        // without the bank flag.
        levelText_ = "level_start\ndir d\nfile Tower\nlevel_end\n"
                     "level_start\ndir d\nfile hall\ndont_use_bank\nlevel_end\n"
                     "level_start\ndir d\nfile other\nlevel_end\n";
        RyParser* p = RyParOpenMem("levels.txt", levelText_.data(), static_cast<uint32_t>(levelText_.size()));
        // The reader is handed a cursor and the arena's end, and the global table points at the
        // result. The arena has room for one more record than the text defines.
        uint8_t* cursor = levelArena_.data();
        gLevels = LevelTable_Read(p, &cursor, levelArena_.data() + levelArena_.size(), 420, &gLevelCount, nullptr);
        RyParCloseFile(p);
        // The level hall is listed by both areas, so it meets the hub rule and the bank rule in
        // the same pass. The area names tower in lower case although the level's file is Tower.
        areaText_ = "area_start\ndir d\nfile Hub1\nhub_area\nlevel tower\nlevel hall\narea_end\n"
                    "area_start\ndir d\nfile Bank\nlevel other\nlevel hall\narea_end\n";
        p = RyParOpenMem("areas.txt", areaText_.data(), static_cast<uint32_t>(areaText_.size()));
        cursor = areaArena_.data();
        gAreas = AreaTable_Read(p, &cursor, areaArena_.data() + areaArena_.size(), 72, &gAreaCount);
        RyParCloseFile(p);
        // The tests index the records directly, so a short table has to stop the test here.
        ASSERT_EQ(gLevelCount, 3);
        ASSERT_EQ(gAreaCount, 2);
        // The area text gives no bank setting, so the flag is set by hand on the second area.
        gAreas[1].flags |= kAreaBank;
        gCalls.clear();
    }
    void TearDown() override
    {
        // The records lie in vectors that are destroyed with the fixture, so the global pointers
        // and counts must not outlive it.
        gLevels = nullptr;
        gLevelCount = 0;
        gTitlesLevel = nullptr;
        gAreas = nullptr;
        gAreaCount = 0;
    }
    std::string levelText_, areaText_;
    std::vector<uint8_t> levelArena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 4 + 16);
    std::vector<uint8_t> areaArena_ = std::vector<uint8_t>(sizeof(AreaRecord) * 3 + 16);
};

TEST_F(LevelDescriptorsTest, RowsBindByNameAndCallAreaFirst)
{
    // The rows store addresses of these pointers as void**. Being static, they keep their values
    // between runs in one process, so they are set again below before binding.
    static LevelRecord* tower = nullptr;
    static LevelRecord* missing = reinterpret_cast<LevelRecord*>(1);
    static LevelRecord* bound = nullptr;
    static AreaRecord* hub = nullptr;
    tower = nullptr;
    missing = nullptr;
    // This pointer is already set, and on purpose to a record other than the one its row names.
    // The row for hall would match record 1, but binding must leave both the pointer and that
    // record's callbacks alone.
    bound = &gLevels[2];
    hub = nullptr;
    // The rows cover a match that differs in case, a name with no record, a result that is already
    // bound and a row without a result pointer. The last is skipped whole, so the level other gets
    // no start callback even though its name matches.
    const LevelDescriptor levels[] = {
        {"TOWER", reinterpret_cast<void**>(&tower), {nullptr, LevelStart, nullptr, LevelUpdate, nullptr, nullptr, LevelEarly}},
        {"nowhere", reinterpret_cast<void**>(&missing), {LevelStart}},
        {"hall", reinterpret_cast<void**>(&bound), {nullptr, LevelStart}},
        {"other", nullptr, {nullptr, LevelStart}},
        {nullptr, nullptr, {}},
    };
    gLevels[0].callbacks[kSlotUpdate] = AreaStart; // replaced by the row
    gLevels[0].callbacks[kSlotExit] = AreaStart;   // kept: the row's slot is null
    LevelTable_BindDescriptors(levels);
    EXPECT_EQ(tower, &gLevels[0]);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(bound, &gLevels[2]); // already bound: skipped
    EXPECT_EQ(gLevels[1].callbacks[kSlotStart], nullptr);
    EXPECT_EQ(gLevels[2].callbacks[kSlotStart], nullptr);
    EXPECT_EQ(gLevels[0].callbacks[kSlotUpdate], LevelUpdate);
    EXPECT_EQ(gLevels[0].callbacks[kSlotExit], AreaStart);

    const LevelDescriptor areas[] = {
        {"hub1", reinterpret_cast<void**>(&hub), {nullptr, AreaStart, nullptr, nullptr, nullptr, nullptr, AreaEarly}},
        {nullptr, nullptr, {}},
    };
    // Only hub1 has a row here, yet the second area's bank flag still reaches its levels, because
    // the flag pass goes over the area records and not the rows. Levels 0 and 1 become hub levels
    // through Hub1, and level 2 a bank level through Bank.
    AreaTable_BindDescriptors(areas);
    EXPECT_EQ(hub, &gAreas[0]);
    EXPECT_TRUE(gLevels[0].flags & kLevelHub);
    EXPECT_TRUE(gLevels[1].flags & kLevelHub);
    EXPECT_FALSE(gLevels[2].flags & kLevelHub);
    EXPECT_TRUE(gLevels[2].flags2 & kLevel2UseBank);
    EXPECT_FALSE(gLevels[1].flags2 & kLevel2UseBank);

    WorldInfo world;
    world.level = &gLevels[0];
    world.area = &gAreas[0];
    // Start logs the area and then the level. The next two calls log nothing: BeginPlay is empty
    // in both records, and 99 is out of range.
    LevelDescriptors_Call(&world, kSlotStart);
    LevelDescriptors_Call(&world, kSlotBeginPlay);
    LevelDescriptors_Call(&world, 99);
    Area_CallHook6(&world);
    Level_CallHook6(&world);
    // Hook 4 is the play update slot, which the area's row leaves null, so this adds nothing to
    // the log.
    Area_CallHook4(&world);
    // Without an area the level's callback must still run, which gives the last level.start in the
    // list.
    world.area = nullptr;
    LevelDescriptors_Call(&world, kSlotStart);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"area.start", "level.start", "area.early", "level.early",
                                                 "level.start"}));
}

TEST_F(LevelDescriptorsTest, EmptyTablesAndTheBuiltInRow)
{
    static LevelRecord* tower = reinterpret_cast<LevelRecord*>(&gCalls);
    tower = nullptr;
    // Neither the built-in table nor a null one may touch any record. The built-in row has a name
    // but no result pointer, so it is skipped before any search.
    LevelTable_BindDescriptors(kBuiltInLevelDescriptors);
    LevelTable_BindDescriptors(nullptr);
    const LevelDescriptor rows[] = {{"tower", reinterpret_cast<void**>(&tower), {}}, {nullptr, nullptr, {}}};
    // With a count of 0 the row finds nothing and its result stays null. Null counts as not yet
    // bound, so the same row binds once the count is back to 3.
    gLevelCount = 0;
    LevelTable_BindDescriptors(rows);
    EXPECT_EQ(tower, nullptr);
    gLevelCount = 3;
    LevelTable_BindDescriptors(rows);
    EXPECT_EQ(tower, &gLevels[0]);
}

} // namespace

namespace {

// Compares names exactly, case included, unlike the binding itself. Returns null when no row has
// the name.
const GameHandlerEntry* LevelRow(const char* name)
{
    for (const GameHandlerEntry* r = kDovanLevelHandlers; r->name; ++r)
        if (std::string(r->name) == name)
            return r;
    return nullptr;
}

// The level scripts sit on their levels' rows, in their slots; the game's rows
// have distinct names, set no Init, and at most 40 of them carry callbacks.
TEST(LevelScriptRows, EachLevelsScriptSitsInItsSlotsOfItsRow)
{
    using Fn = void (*)(WorldInfo*);
    // One expected pairing: the row's name, the index into its handlers and the function that must
    // be there. Rows may share a function: both Y1Forest rows start the same way but have
    // different exits.
    struct Case {
        const char* row;
        int32_t slot;
        Fn fn;
    } cases[] = {
        {"Y1FlyingMatchA", kSlotStart, FlyingMatch_Start},
        {"Y1Forest_A", kSlotStart, ForestPortrait_Start},
        {"Y1Forest_A", kSlotDrawHud, ForestPortrait_DrawHud},
        {"Y1Forest_A", kSlotExit, ForestPortrait_ExitA},
        {"Y1Forest_B", kSlotStart, ForestPortrait_Start},
        {"Y1Forest_B", kSlotDrawHud, ForestPortrait_DrawHud},
        {"Y1Forest_B", kSlotExit, ForestPortrait_ExitB},
        {"Y1Corridor", kSlotBeginPlay, Corridor_BeginPlay},
        {"Y1Corridor", kSlotPlayUpdate, Corridor_PlayUpdate},
        {"Y1Corridor", kSlotExit, Corridor_Exit},
        {"Y1FirstBoss", kSlotBeginPlay, FirstBoss_BeginPlay},
        {"Y1FirstBoss", kSlotPlayUpdate, FirstBoss_PlayUpdate},
        {"Y1FirstBoss", kSlotExit, FirstBoss_Exit},
        {"Y2PixieLesson", kSlotBeginPlay, PixieLesson_BeginPlay},
        {"Y2PixieLesson", kSlotPlayUpdate, PixieLesson_PlayUpdate},
        {"Y2PixieLesson", kSlotDrawHud, PixieLesson_DrawHud},
        {"Y2Forest", kSlotBeginPlay, BroomForest_BeginPlay},
        {"Y2FamilyHouse", kSlotStart, FamilyHouse_Start},
        {"Y2FamilyHouse", kSlotPlayUpdate, FamilyHouse_PlayUpdate},
        {"Y2FamilyHouse", kSlotExit, FamilyHouse_Exit},
        {"Y2DarkShop", kSlotStart, DarkShop_Start},
        {"Y2DarkShop", kSlotBeginPlay, DarkShop_BeginPlay},
        {"Y2DarkShop", kSlotPlayUpdate, DarkShop_PlayUpdate},
        {"Y2WashroomB", kSlotBeginPlay, GhostGirl_BeginPlay},
        {"Y2WashroomB", kSlotPlayUpdate, GhostGirl_PlayUpdate},
        {"Y2WashroomB", kSlotExit, GhostGirl_Exit},
        {"Y2Forest", kSlotPlayUpdate, BroomForest_PlayUpdate},
        {"Y2Infirmary", kSlotBeginPlay, Infirmary_BeginPlay},
        {"Y2Infirmary", kSlotPlayUpdate, Infirmary_PlayUpdate},
        {"Y2Chase", kSlotStart, Chase_Start},
        {"Y2WashroomC", kSlotBeginPlay, Frog_BeginPlay},
        {"Y2WashroomC", kSlotPlayUpdate, Frog_PlayUpdate},
        {"Y2Chase", kSlotPlayUpdate, Chase_PlayUpdate},
        {"Y2SerpentBoss", kSlotStart, SerpentBoss_Start},
        {"Y2SerpentBoss", kSlotBeginPlay, SerpentBoss_BeginPlay},
        {"Y2SerpentBoss", kSlotPlayUpdate, SerpentBoss_PlayUpdate},
        {"Y3Train", kSlotStart, Train_Start},
        {"Y3Train", kSlotPlayUpdate, Train_PlayUpdate},
        {"Y3CorridorA", kSlotPlayUpdate, MapCorridor_PlayUpdate},
        {"Y3CorridorB", kSlotPlayUpdate, MapCorridor_PlayUpdate},
        {"Y3ShapeShifterRoom", kSlotPlayUpdate, MapCorridor_PlayUpdate},
        {"Y3CorridorA", kSlotDrawHud, MapCorridor_DrawHud},
        {"Y3CorridorB", kSlotDrawHud, MapCorridor_DrawHud},
        {"Y3ShapeShifterRoom", kSlotDrawHud, MapCorridor_DrawHud},
        {"Y3Inn", kSlotBeginPlay, SnowFight_BeginPlay},
        {"Y3Inn", kSlotPlayUpdate, SnowFight_PlayUpdate},
        {"Y3Inn", kSlotExit, SnowFight_Exit},
        {"Y3InnUpperFloor", kSlotBeginPlay, BiteBook_BeginPlay},
        {"Y3InnUpperFloor", kSlotPlayUpdate, BiteBook_PlayUpdate},
        {"Y3Lake", kSlotBeginPlay, Lake_BeginPlay},
        {"Y3Lake", kSlotDrawHud, Lake_DrawHud},
        {"Y3Rooftops", kSlotBeginPlay, RoofCreature_BeginPlay},
        {"Y3Rooftops", kSlotPlayUpdate, RoofCreature_PlayUpdate},
        {"Y4DefenceLesson", kSlotBeginPlay, DefenceLesson_BeginPlay},
        {"Y4DefenceLesson", kSlotPlayUpdate, DefenceLesson_PlayUpdate},
        {"Y4DefenceLesson", kSlotDrawHud, DefenceLesson_DrawHud},
        {"Y4Maze", kSlotBeginPlay, Maze_BeginPlay},
        {"Y4Maze", kSlotPlayUpdate, Maze_PlayUpdate},
        {"Y4GraveyardDuel", kSlotBeginPlay, Duel_BeginPlay},
        {"Y4GraveyardDuel", kSlotPlayUpdate, Duel_PlayUpdate},
        {"Y4GraveyardDuel", kSlotExit, Duel_Exit},
        {"Y4SportsCampA", kSlotBeginPlay, SportsCampA_BeginPlay},
        {"Y4SportsCampA", kSlotDrawHud, SportsCampA_DrawHud},
        {"Y4SportsCampB", kSlotPlayUpdate, SportsCampB_PlayUpdate},
        {"Y4SportsCampB", kSlotDrawHud, SportsCampB_DrawHud},
        {"Y4RooftopFight", kSlotBeginPlay, RoofDragon_BeginPlay},
        {"Y4RooftopFight", kSlotPlayUpdate, RoofDragon_PlayUpdate},
        {"Y4Underwater", kSlotBeginPlay, Underwater_BeginPlay},
        {"Y4Underwater", kSlotPlayUpdate, Underwater_PlayUpdate},
        {"Y4Cave", kSlotBeginPlay, Underwater_BeginPlay},
        {"Y4Cave", kSlotPlayUpdate, Cave_PlayUpdate},
        {"BonusFinalDuel", kSlotBeginPlay, BonusDuel_BeginPlay},
        {"BonusFinalDuel", kSlotPlayUpdate, BonusDuel_PlayUpdate},
    };
    for (const Case& c : cases) {
        const GameHandlerEntry* row = LevelRow(c.row);
        // The row is dereferenced next, so a missing name must end the test here, with the name in
        // the message.
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->handlers[c.slot], c.fn) << c.row << " slot " << c.slot;
    }
    // Empty slots are set (to nothing), others stay null.
    EXPECT_NE(LevelRow("Y1Corridor")->handlers[kSlotStart], nullptr);
    EXPECT_EQ(LevelRow("Y1Corridor")->handlers[kSlotDrawHud], nullptr);
    EXPECT_NE(LevelRow("Y1BankHall")->handlers[kSlotPlayUpdate], nullptr);
    EXPECT_EQ(LevelRow("Y1BankHall")->handlers[kSlotExit], nullptr);
    EXPECT_NE(LevelRow("Y2Lair")->handlers[kSlotExit], nullptr);
    EXPECT_EQ(LevelRow("Y2SerpentBoss")->handlers[kSlotExit], nullptr);

    std::set<std::string> names;
    int32_t withCallbacks = 0;
    for (const GameHandlerEntry* r = kDovanLevelHandlers; r->name; ++r) {
        // The insert reports false for a name already in the set, so a repeated row fails here
        // under its own name.
        EXPECT_TRUE(names.insert(r->name).second) << r->name;
        EXPECT_EQ(r->handlers[kSlotInit], nullptr) << r->name;
        bool any = false;
        for (Fn f : r->handlers)
            any = any || f;
        // Adds 1 for a row with at least one handler, however many it has. Slots set to do nothing
        // count too, since only null is tested.
        withCallbacks += any;
    }
    // Repeated names collapse in the set, so this equals the declared count only if the table has
    // that many distinct names before its end row.
    EXPECT_EQ(names.size(), size_t(kDovanLevelCount));
    EXPECT_LE(withCallbacks, 40);
}

} // namespace
