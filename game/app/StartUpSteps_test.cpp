/*
 * Runs the level tables and start-up steps against the program's own globals and compares what
 * they leave there. Those globals outlive a test, so replaced values are saved first and put back
 * at the end, while the hub words are simply zeroed. The hub tests follow one path: table rows,
 * binding by area name, then the flag block the progress interface picks for an owner's area. The
 * remaining tests call one step each and look at the option byte, message system, special-thing
 * registry or ability bits.
 */
#include "game/app/StartUpSteps.h"

#include "game/characters/ControlSwap.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/extras/Extras.h"
#include "game/app/GameInstall.h"
#include "game/progress/GameProgress.h"
#include "game/app/KuboGame.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/LevelStart.h"
#include "game/progress/ProgressStore.h"
#include "game/progress/StoryYears.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryaccessors2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The handler tables bind their words by name: the hub rows give the year-hub
// words, a name the data lacks leaves its word null, and the game's progress
// interface then picks the year's flag word by the bound hub.
class DovanTables : public ::testing::Test {
protected:
    // Puts three areas in place of the loaded area table. Year 2's hub is absent, the lower-case
    // y3hub must still bind for year 3, and Elsewhere is an area that no hub word points at.
    void SetUp() override
    {
        savedAreas_ = gAreas;
        savedCount_ = gAreaCount;
        savedInterface_ = gProgressInterface;
        // A word left over from an earlier binding would otherwise pass for a result of this one.
        std::memset(gDovanAreaWords, 0, sizeof gDovanAreaWords);
        const char* names[] = {"Y1Hub", "y3hub", "Elsewhere"};
        for (int32_t i = 0; i < 3; ++i)
            std::strncpy(areas_[i].name, names[i], sizeof areas_[i].name - 1);
        gAreas = areas_;
        gAreaCount = 3;
    }
    // The words can point into areas_, which dies with the fixture, so they are cleared along with
    // the table pointer.
    void TearDown() override
    {
        std::memset(gDovanAreaWords, 0, sizeof gDovanAreaWords);
        gAreas = savedAreas_;
        gAreaCount = savedCount_;
        gProgressInterface = savedInterface_;
    }
    AreaRecord areas_[3];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedCount_ = 0;
    KuboProgressInterface* savedInterface_ = nullptr;
};

TEST_F(DovanTables, TheGameAnswersBothTablesWithOneWordARowAndDistinctNames)
{
    DovanGame game;
    ASSERT_EQ(game.GetAreaHandlers(), kDovanAreaHandlers);
    ASSERT_EQ(game.GetLevelHandlers(), kDovanLevelHandlers);
    struct Case {
        const GameHandlerEntry* table;
        int32_t rows;
        void** words;
    } cases[] = {{kDovanAreaHandlers, kDovanAreaCount, gDovanAreaWords},
                 {kDovanLevelHandlers, kDovanLevelCount, gDovanLevelWords}};
    // A null name ends a table. Row i must deliver into word i, so rows and words have to stay in
    // the same order; insert().second turns false on a repeated name.
    for (const Case& c : cases) {
        std::set<std::string> names;
        int32_t rows = 0;
        for (const GameHandlerEntry* row = c.table; row->name; ++row, ++rows) {
            EXPECT_EQ(row->result, &c.words[rows]) << row->name;
            EXPECT_TRUE(names.insert(row->name).second) << row->name;
        }
        EXPECT_EQ(rows, c.rows);
    }
    // Pins the step from row to year: one past kDovanHubArea is year 2.
    EXPECT_STREQ(kDovanAreaHandlers[kDovanHubArea + 1].name, "Y2Hub");
}

TEST_F(DovanTables, BindingFillsTheHubWordsTheProgressInterfaceReads)
{
    AreaTable_BindDescriptors(kDovanAreaHandlers);
    EXPECT_EQ(Dovan_YearHubArea(1), &areas_[0]);
    EXPECT_EQ(Dovan_YearHubArea(2), nullptr); // not in the data
    EXPECT_EQ(Dovan_YearHubArea(3), &areas_[1]);
    // Years without a hub, below and above the named ones, answer null instead of reading a
    // neighbouring word.
    EXPECT_EQ(Dovan_YearHubArea(0), nullptr);
    EXPECT_EQ(Dovan_YearHubArea(5), nullptr);

    // Cleared first, so the non-null check below proves that the call made the interface.
    gProgressInterface = nullptr;
    GameProgress_CreateInterface();
    ASSERT_NE(gProgressInterface, nullptr);
    uint8_t record[40] = {};
    WorldInfo owner;
    owner.areaIndex = -1;
    // Offsets are bytes into the record. Year 3's hub selects the block at 20; year 1's hub, an
    // area that is no hub and a null area all select the one at 4.
    struct Case {
        AreaRecord* area;
        int32_t offset;
    } cases[] = {{&areas_[1], 20}, {&areas_[0], 4}, {&areas_[2], 4}, {nullptr, 4}};
    for (const Case& c : cases) {
        owner.area = c.area;
        EXPECT_EQ(gProgressInterface->GetFlagBlock(&owner, record), record + c.offset);
    }
    EXPECT_EQ(gProgressInterface->GetFlagBlock(nullptr, record), record + 4);
    Progress_SetFlag(record, &owner, 3); // owner in no hub: the plain word
    // The owner still has the null area of the loop's last case, so the block starts at byte 4.
    // Flag 3 is bit 3 of that byte: 1 << 3 = 0x08.
    EXPECT_EQ(record[4], 0x08);
}

TEST(StartUpSteps, TheOptionByteGetsItsLowBitsAndPassesBitsOneAndTwo)
{
    const uint8_t saved = gKuboGameFramework.gameOptionByte;
    const GameOptionSwitches savedSwitches = gGameOptionSwitches;
    // The starts 0, 0x80 and 0x05 become 0x07, 0x87 and 0x07: higher bits survive. Both switches
    // are copied after the bits are set, so they read 1 whatever the start was.
    for (uint8_t start : {uint8_t(0), uint8_t(0x80), uint8_t(0x05)}) {
        gKuboGameFramework.gameOptionByte = start;
        // Without this reset the ones from the previous round would satisfy the checks.
        gGameOptionSwitches = {};
        GameOptions_SetLowBits();
        EXPECT_EQ(gKuboGameFramework.gameOptionByte, uint8_t(start | 7));
        EXPECT_EQ(gGameOptionSwitches.engine, 1);
        EXPECT_EQ(gGameOptionSwitches.framework, 1);
    }
    gKuboGameFramework.gameOptionByte = saved;
    gGameOptionSwitches = savedSwitches;
}

TEST(StartUpSteps, TheMessageSystemIsMadeOnceAndKept)
{
    MessageSystem_Create();
    KUBOMessageSys* first = KUBOMessageSys::Get();
    ASSERT_NE(first, nullptr);
    MessageSystem_Create();
    EXPECT_EQ(KUBOMessageSys::Get(), first);
}

// The installation's four records, in order, with the detonator's callback.
TEST(StartUpSteps, TheSpecialThingsAreRegisteredInOrder)
{
    const SpecialThingRegistry saved = gSpecialThings;
    gSpecialThings = {};
    Game_RegisterSpecialThings();
    ASSERT_EQ(gSpecialThings.count, 4);
    const SpecialThingRecord* r = gSpecialThings.records;
    EXPECT_EQ(r[0].name, nullptr);
    EXPECT_FLOAT_EQ(r[0].radius, 10.0f);
    EXPECT_STREQ(r[1].name, "Detonator");
    EXPECT_FLOAT_EQ(r[1].radius, 15.0f);
    EXPECT_NE(r[1].callback, nullptr);
    EXPECT_EQ(r[2].name, nullptr);
    EXPECT_STREQ(r[3].name, "AlterEgo");
    // The result is the address of the record inside the registry, not a copy, and the lookup
    // ignores case.
    EXPECT_EQ(SpecialThing_Find("alterego"), &r[3]);
    EXPECT_EQ(SpecialThing_Find("Nothing"), nullptr);
    // Records 0 and 2 have null names, yet a null lookup does not match them.
    EXPECT_EQ(SpecialThing_Find(nullptr), nullptr);

    // A full registry drops what comes after.
    for (int32_t i = gSpecialThings.count; i < kSpecialThingMax + 3; ++i)
        SpecialThing_Register("More", 1.0f, nullptr);
    // The loop makes 15 calls, for i from 4 to 18. Twelve fill the table up to 16 and the last
    // three leave the count alone.
    EXPECT_EQ(gSpecialThings.count, kSpecialThingMax);
    gSpecialThings = saved;
}

} // namespace

#include "game/characters/AbilityRules.h"

namespace {

// This game's door lookups mark the ability bits 0-56 in use, keeping the rest.
TEST(StartUpSteps, TheDoorLookupsAreTheAbilityRulesDoorPass)
{
    const uint64_t saved = gAbilityBitsInUse;
    int32_t savedDoors[9];
    std::memcpy(savedDoors, gSecurityDoorIndex, sizeof savedDoors);
    // Bit 60 lies outside the range the door pass sets, so it shows that the pass adds bits
    // instead of overwriting the word. (1 << 57) - 1 is bits 0 to 56.
    gAbilityBitsInUse = uint64_t{1} << 60;
    DoorAbilities_Lookup();
    EXPECT_EQ(gAbilityBitsInUse, (uint64_t{1} << 60) | ((uint64_t{1} << 57) - 1));
    gAbilityBitsInUse = saved;
    std::memcpy(gSecurityDoorIndex, savedDoors, sizeof savedDoors);
}

} // namespace
