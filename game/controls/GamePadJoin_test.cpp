/*
 * Checks when GamePads_CanPlayerJoin lets a second player in, by comparing its 1 or 0 under
 * different global game states. The fixture links its own world, level and area records into the
 * game's globals, and a table of small changes runs against that plain setup, one after another.
 * SetUp and TearDown have to run as a pair, since SetUp saves the globals it replaces and TearDown
 * writes the saved values back.
 */
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameHooks.h"
#include "game/app/PlayModes.h"
#include "game/app/NeighbourSteps.h"

#include <gtest/gtest.h>

namespace {

// The drop-in test over a plain level in a plain area; each case changes one
// thing and says whether a second player may still join.
class DropIn : public ::testing::Test {
public:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedTitles_ = gTitlesLevel;
        savedPending_ = gLevelChangePending;
        // The play state and the hook state are saved but not reset, so a case starts from the
        // values they had before the fixture ran.
        savedPlay_ = gPlayState;
        savedHookState_ = gGameHookState;
        savedCutscene_ = gCutscenes.current;
        world_.level = &level_;
        world_.area = &area_;
        gCurrentWorld = &world_;
        gTitlesLevel = &titles_;
        gLevelChangePending = 0;
        gCutscenes.current = nullptr;
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gTitlesLevel = savedTitles_;
        gLevelChangePending = savedPending_;
        gPlayState = savedPlay_;
        gGameHookState = savedHookState_;
        gCutscenes.current = savedCutscene_;
    }
    WorldInfo world_;
    LevelRecord level_, titles_, special_;
    AreaRecord area_;
    LevelCutscene cutscene_;
    WorldInfo* savedWorld_ = nullptr;
    LevelRecord* savedTitles_ = nullptr;
    uint8_t savedPending_ = 0;
    PlayState savedPlay_;
    GameHookState savedHookState_;
    LevelCutscene* savedCutscene_ = nullptr;
};

TEST_F(DropIn, EachRuleThatKeepsASecondPlayerOut)
{
    EXPECT_EQ(GamePads_CanPlayerJoin(nullptr), 1);
    EXPECT_EQ(GamePads_CanPlayerJoin(&world_), 1);

    struct Case {
        const char* what;
        void (*change)(DropIn* t);
        int32_t expected;
    } cases[] = {
        {"level change pending", [](DropIn*) { gLevelChangePending = 1; }, 0},
        {"special level with its switch",
         [](DropIn* t) {
             // The cutscene case further down names the same level without setting the switch and
             // expects 1.
             gGameHookState.specialLevelA = &t->level_;
             gGameHookState.specialLevelSwitch = 1;
         },
         0},
        {"play state 1", [](DropIn*) { gPlayState.playStateWord = 1; }, 0},
        {"play state 3", [](DropIn*) { gPlayState.playStateWord = 3; }, 1},
        {"level flag 0x20", [](DropIn* t) { t->level_.flags = 0x20; }, 0},
        {"level flag 0x10", [](DropIn* t) { t->level_.flags = 0x10; }, 1},
        {"titles level with 0x80", [](DropIn* t) { t->titles_.flags = 0x80; t->world_.level = &t->titles_; }, 1},
        {"area value-2 bit", [](DropIn* t) { t->area_.areaBits = 0x02; }, 0},
        {"area other bits", [](DropIn* t) { t->area_.areaBits = 0x05; }, 1},
        {"cutscene outside the special level", [](DropIn* t) { gCutscenes.current = &t->cutscene_; }, 0},
        {"cutscene in the special level",
         [](DropIn* t) {
             gCutscenes.current = &t->cutscene_;
             t->cutscene_.flags = 0;
             gGameHookState.specialLevelA = &t->level_;
         },
         1},
        {"cutscene with bit 14 in the special level",
         [](DropIn* t) {
             gCutscenes.current = &t->cutscene_;
             t->cutscene_.flags = kCutsceneSuperWidescreen;
             gGameHookState.specialLevelA = &t->level_;
         },
         0},
    };
    for (const Case& c : cases) {
        // Pairs with the SetUp before it, so a global changed by one case, such as the pending
        // flag, is back at its old value before the next case starts.
        TearDown();
        SetUp();
        // SetUp links the records without clearing them, so a flag left by an earlier case, like
        // 0x20 on the level, has to be wiped here.
        level_ = LevelRecord{};
        titles_ = LevelRecord{};
        area_ = AreaRecord{};
        cutscene_.flags = 0;
        c.change(this);
        EXPECT_EQ(GamePads_CanPlayerJoin(nullptr), c.expected) << c.what;
    }
}

TEST_F(DropIn, NoWorldOnlyAsksTheGameWideRules)
{
    // With no world to fall back on, level and area have no say, and the pending flag alone turns
    // 1 into 0.
    gCurrentWorld = nullptr;
    EXPECT_EQ(GamePads_CanPlayerJoin(nullptr), 1);
    gLevelChangePending = 1;
    EXPECT_EQ(GamePads_CanPlayerJoin(nullptr), 0);
}

} // namespace
