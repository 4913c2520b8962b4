// The counter minigames on the level's real message lists: the defence
// lesson's ticks and its completion delay, the sports camp's waves; the
// icons come from the level's character list and the rows are read back from
// what the panel draws.

#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/levels/CounterMinigames.h"

#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/FightGroups.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/basics/GameMaths.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/app/GameServices.h"
#include "game/chartypes/CharList.h"
#include "game/hud/Panel.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <optional>
#include <vector>

namespace {

using namespace gizmo_test;

// One pass of a drawn row. Rows() returns two of these: the first fills ids and scales, the second
// fills ticks, and the vectors a pass does not use stay empty.
struct Row {
    std::vector<uint16_t> ids;
    std::vector<uint8_t> ticks;
    std::vector<float> scales;
};

// The level's characters by list place; a name's type id is its place.
const char* const kListed[] = {"Mother",       "Father",       "Sister", "Student",    "DarkWizard",
                               "Brother",      "DovanJacket",  "StudentGirlA", "StudentGirlB", "Snake",
                               "StudentBoy",   "Pixie",        "LakeCreature"};
constexpr int32_t kListedCount = int32_t(sizeof kListed / sizeof kListed[0]);

// Points the game's globals at a small character list, a plain camera and draw recorders, so a
// test can run a level's functions and read the row back. SetUp saves the frame time, camera and
// character lists it replaces and TearDown restores them; the two draw recorders live only between
// those calls.
class CounterMinigames : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedFrame_ = Game_FrameTime;
        savedCamera_ = ryFrameState.currentCamera;
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedLevelList_ = gLevelCharacterList;
        hadLookups_ = AIGame_HasCharTypeLookups();
        // At 0.1 s a frame the two-second completion delay lasts about 20 frames, which the frame
        // counts in the tests build on.
        Game_FrameTime = 0.1f;
        // Name and type id share an index, so the ids the tests expect can be read off kListed:
        // "Student" is 3, "DarkWizard" 4 and "Snake" 9.
        for (int32_t i = 0; i < kListedCount; ++i) {
            std::snprintf(types_[i].name, sizeof types_[i].name, "%s", kListed[i]);
            level_[i].typeId = int16_t(i);
        }
        // The list is handed over without a count, so the extra last entry ends it with type id
        // -1.
        level_[kListedCount].typeId = int16_t(-1);
        gCharList = types_;
        gCharListCount = kListedCount;
        gLevelCharacterList = level_;
        // As the AI wiring gives them: type words name a place in the level's list.
        AIGame_SetCharTypeLookups([](AISystem*, const char* name) { return AIGame_FindLevelSlotByName(name); },
                                  [](AISystem*, int32_t place) { return AIGame_GetSlotTypeId(place); });
        tick_.emplace(); // the icon scene's tick object, its engine draws read back
        // An unturned camera at the origin: a screen object's matrix holds its screen place.
        RYCAMERA& camera = ryFrameState.currentCamera;
        camera = RYCAMERA{};
        // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix; with the rest zeroed above,
        // this makes it the identity.
        for (int32_t i = 0; i < 4; ++i)
            camera.world[i * 5] = 1.0f;
        camera.tangents[0] = camera.tangents[1] = 1.0f;
        drawn_.emplace(); // the listed types show their icons, read back as the real icon draw gives them
    }
    void TearDown() override
    {
        if (!hadLookups_)
            AIGame_SetCharTypeLookups(nullptr, nullptr);
        // The recorders go in the reverse of the order they were made, while the lists and camera
        // they were set up with are still in place.
        drawn_.reset();
        tick_.reset();
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gLevelCharacterList = savedLevelList_;
        ryFrameState.currentCamera = savedCamera_;
        Game_FrameTime = savedFrame_;
        GizmoFixture::TearDown();
    }
    // The tick object of the icon scene, for the minigame begun.
    void GiveTick() { gCounterMinigame.tick = tick_->Handle(0); }
    // The last drawing as the two passes of a row: the icons with their scales
    // (at a row scale of the given value), then a done flag per icon where a
    // tick lies on it.
    std::vector<Row> Rows(float rowScale = 1.0f) const
    {
        // With no icon drawn the result is empty rather than two blank passes, so a test can tell
        // "no row" from "a row without ticks".
        std::vector<Row> out;
        if (drawn_->icons().empty())
            return out;
        Row icons, ticks;
        for (const hubtest::DrawnIcons::Icon& p : drawn_->icons()) {
            icons.ids.push_back(uint16_t(p.type));
            // Dividing by the icon size and row scale leaves the icon's own scale. Rounding to
            // three decimals lets the tests compare it exactly with literals such as 0.3f.
            icons.scales.push_back(std::round(p.scale / (kPanelIconSize * rowScale) * 1000.0f) / 1000.0f);
            bool ticked = false;
            // A tick belongs to an icon when both lie at the same x and y, within 0.0001. This
            // works because the identity camera leaves screen places unchanged in the tick's
            // matrix.
            for (const game::test::SpecialDraw& t : tick_->Draws())
                ticked |= std::fabs(t.At()[0] - p.x) < 1e-4f && std::fabs(t.At()[1] - p.y) < 1e-4f;
            ticks.ticks.push_back(ticked ? 1 : 0);
        }
        // The order is fixed, icons then ticks, and both are returned even when no tick was drawn,
        // so a visible row has size 2.
        out.push_back(icons);
        out.push_back(ticks);
        return out;
    }
    // Both recorders add to their lists, so they are emptied together before a draw; otherwise old
    // ticks could match new icons.
    void Clear()
    {
        drawn_->icons().clear();
        tick_->Clear();
    }
    // A message tied to the test's world. Finding or creating it by name gives the test the same
    // message the level reads, so setting value here plays the part of the level's script.
    KUBOMessage* Level(const char* name)
    {
        return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), &world, name,
                                                   reinterpret_cast<uintptr_t>(&world), nullptr);
    }
    // The same for messages tied to no world, which the sports camps use.
    KUBOMessage* Global(const char* name)
    {
        return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
    }
    // Runs one frame of the defence lesson. Clearing between update and draw leaves only this
    // frame's row in rows_.
    void Frame()
    {
        DefenceLesson_PlayUpdate(&world);
        Clear();
        DefenceLesson_DrawHud(&world);
        rows_ = Rows();
    }

    // The saved members hold what SetUp found, for TearDown to put back.
    float savedFrame_ = 0.0f;
    RYCAMERA savedCamera_{};
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    const AIGameLevelCharEntry* savedLevelList_ = nullptr;
    bool hadLookups_ = false;
    // The global list pointers refer to these two arrays while a test runs, so they are members
    // rather than locals of SetUp.
    CharListEntry types_[kListedCount];
    AIGameLevelCharEntry level_[kListedCount + 1] = {};
    // Optional, so that construction can wait until SetUp has prepared the lists and camera.
    std::optional<hubtest::DrawnIcons> drawn_;
    std::optional<game::test::SpecialDraws<1>> tick_;
    std::vector<Row> rows_;
};

// Follows the row through its whole life: all undone, four of five done, the delay after the
// fifth, and the fade of icons and ticks.
TEST_F(CounterMinigames, TheDefenceRowStaysTwoSecondsAfterTheLastStudentThenEasesAway)
{
    DefenceLesson_BeginPlay(&world);
    GiveTick();
    Frame();
    ASSERT_EQ(rows_.size(), 2u) << "the icons, then the ticks";
    EXPECT_EQ(rows_[0].ids, std::vector<uint16_t>(5, 3));
    EXPECT_EQ(rows_[1].ticks, std::vector<uint8_t>(5, 0));
    for (int32_t i = 1; i <= 4; ++i)
        Level(("kidsafe" + std::to_string(i)).c_str())->value = 1.0f;
    // Thirty frames are 3 seconds, longer than the delay, so an untouched timer shows that four
    // students do not start it.
    for (int32_t f = 0; f < 30; ++f)
        Frame();
    EXPECT_EQ(gCounterMinigame.timer, kMinigameCompleteDelay) << "four of five: no countdown";
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    EXPECT_NEAR(gCounterMinigame.tickScale[0], 0.7f, 0.01f);
    EXPECT_NEAR(gCounterMinigame.iconScale[4], 0.7f, 0.05f);

    Level("kidsafe5")->value = 1.0f;
    // Nineteen frames use up about 1.9 of the 2 seconds, so the timer is still just above 0.
    for (int32_t f = 0; f < 19; ++f)
        Frame();
    EXPECT_GT(gCounterMinigame.timer, 0.0f);
    EXPECT_GT(gCounterMinigame.iconScale[0], 0.25f) << "still shown inside the two seconds";
    // Two more frames bring the total to 2.1 seconds. Twenty float steps of 0.1 need not add up to
    // exactly 2.0, so the second frame makes sure the end is passed, and the exact 0 then needs a
    // clamp.
    Frame();
    Frame();
    EXPECT_EQ(gCounterMinigame.timer, 0.0f) << "never below 0";
    // The scales approach 0 gradually, so 8 seconds are allowed before they are checked against
    // 0.01.
    for (int32_t f = 0; f < 80; ++f)
        Frame();
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_LT(gCounterMinigame.iconScale[i], 0.01f);
        EXPECT_LT(gCounterMinigame.tickScale[i], 0.01f);
    }
}

TEST_F(CounterMinigames, TheDefenceRowNeedsTheLessonMessage)
{
    DefenceLesson_BeginPlay(&world);
    GiveTick();
    // Taken away after BeginPlay, so the missing message is the one difference from a lesson that
    // draws its row.
    gCounterMinigame.complete = nullptr;
    Frame();
    EXPECT_TRUE(rows_.empty());
}

TEST_F(CounterMinigames, TheCampRebuildsItsIconsPerWaveAndTicksByKind)
{
    SportsCampB_BeginPlay(&world);
    GiveTick();
    KUBOMessage* wave = Global("WaveNumber");
    KUBOMessage* setup = Global("SetupIcons");
    // Wave 5 has no icon set, yet setup still becomes 1.0, which keeps the update from trying
    // again every frame.
    wave->value = 5.0f;
    SportsCampB_PlayUpdate(&world);
    EXPECT_EQ(setup->value, 1.0f) << "another wave only marks the icons set up";
    EXPECT_EQ(gCounterMinigame.iconCount, 0);

    // Back to 0 asks for a rebuild; while it stays 1.0 a changed wave number alone would leave the
    // icons as they are.
    setup->value = 0.0f;
    wave->value = 2.0f;
    SportsCampB_PlayUpdate(&world);
    EXPECT_EQ(setup->value, 1.0f);
    // Wave 2 has eight enemies and three snakes, 11 in all, which fills the kMinigameIcons places
    // exactly.
    ASSERT_EQ(gCounterMinigame.iconCount, 11);
    // Kills are counted per kind: two enemies tick places 0 and 1, while one snake ticks place 8,
    // the first of the snakes, and not place 2.
    Global(kCampEnemyKills)->value = 2.0f;
    Global("SnakesKilled")->value = 1.0f;
    Clear();
    SportsCampB_DrawHud(&world);
    rows_ = Rows(0.9f);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[0].ids, (std::vector<uint16_t>{4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9}));
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}));

    wave->value = 0.0f;
    Clear();
    SportsCampB_DrawHud(&world);
    EXPECT_TRUE(Rows().empty()) << "nothing before the first wave";
}

// The fifth icon, the hero, stays unticked, so the countdown must start from the four family
// messages alone.
TEST_F(CounterMinigames, TheCampsHeroNeverTicksAndItsFamilyStartsTheDelay)
{
    SportsCampA_BeginPlay(&world);
    GiveTick();
    SportsCampA_PlayUpdate(&world);
    for (const char* member : kCampFamily)
        Global((std::string("Collect") + member).c_str())->value = 1.0f;
    SportsCampA_PlayUpdate(&world);
    EXPECT_LT(gCounterMinigame.timer, kMinigameCompleteDelay);
    Clear();
    SportsCampA_DrawHud(&world);
    rows_ = Rows();
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    // These messages belong to no world, so their values are set back to 0 by hand.
    for (const char* member : kCampFamily)
        Global((std::string("Collect") + member).c_str())->value = 0.0f;
}

// Needs no fixture, as it reads a handler table only. The name is checked first, so the slot
// checks are known to look at the charm lesson's row.
TEST(CounterMinigameRows, TheCharmLessonsRowCarriesItsCounter)
{
    const GameHandlerEntry& row = kDovanLevelHandlers[kDovanStoryLevel];
    ASSERT_STREQ(row.name, "Y1Charms");
    EXPECT_EQ(row.handlers[kSlotBeginPlay], CharmLesson_BeginPlay);
    EXPECT_EQ(row.handlers[kSlotPlayUpdate], CharmLesson_PlayUpdate);
    EXPECT_EQ(row.handlers[kSlotDrawHud], CharmLesson_DrawHud);
    EXPECT_NE(row.handlers[kSlotExit], nullptr) << "an empty exit";
}

// The pixies are the live characters of group byte 2.
TEST_F(CounterMinigames, PixiesTickAsTheirFightGroupLosesMembers)
{
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    CharacterInstance pixies[5];
    for (CharacterInstance& p : pixies)
        p.ai.spawnGroup = 2;
    // The globals point into this test's stack from here until they are put back at its end.
    gCharacterInstances = pixies;
    gCharacterCount = 5;
    PixieLesson_BeginPlay(&world);
    GiveTick();
    PixieLesson_PlayUpdate(&world);
    Clear();
    PixieLesson_DrawHud(&world);
    EXPECT_TRUE(Rows().empty()) << "drawn only while its message is 1.0";
    Level("draw_pixie_icons")->value = 1.0f;
    // Three of five pixies become live, so two count as lost and two ticks show. The ticks fill
    // from the left, although the pixies without flags are the last two. No PlayUpdate follows, so
    // the count is taken while drawing.
    for (int32_t i = 0; i < 3; ++i)
        pixies[i].stateFlags = kCharInUse | kCharActive;
    PixieLesson_DrawHud(&world);
    rows_ = Rows();
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[1].ticks, (std::vector<uint8_t>{1, 1, 0, 0, 0}));
    // Icons with a tick shrink to 0.3, the others stay at full size.
    EXPECT_EQ(rows_[0].scales, (std::vector<float>{0.3f, 0.3f, 1.0f, 1.0f, 1.0f}));
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

} // namespace
