// The leave-level question in a running level: the page on the real menu
// stack with the game's own answers (the level table, the world, the save
// data), and the play frame taking the level change it starts.

#include "game/app/GameCoreTestSupport_test.h"

#include "game/front-end/GameMenus.h"
#include "game/front-end/HubMenuPages.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hub/CharSelect.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/GameTimers.h"
#include "game/app/PlayModes.h"
#include "game/front-end/LeavePage.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/PausePage.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/levels/LevelExit.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/progress/StoryYears.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/front-end/MenuInputStep.h"
#include "game/app/LevelFlow.h"
#include "game/app/GameModes.h"
#include "game/transitions/Fade.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/rypad.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same bit serves as the button the tests press and as the accept mask that Frame hands to the
// stack, so a frame given this value counts as an accept.
constexpr uint32_t kAccept = 64;
// These are places in levels_ and also the values expected in gCurrentLevelIndex; the two agree
// because SetUp writes each record's index from its place.
constexpr int32_t kTitles = 0, kPlayed = 1, kNext = 2;

// Points the level, area and world globals at a three-level table owned by the fixture, with the
// played and next levels in one area and the titles outside it. The globals copied in SetUp go
// back in TearDown, so a test may change them freely; other globals a test touches it has to put
// back itself.
class LeaveRunningLevelTest : public game_test::GameCoreTest {
protected:
    void SetUp() override
    {
        game_test::GameCoreTest::SetUp();
        savedSystem_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedInput_ = gMenuInput;
        savedPages_ = gMenuPages;
        savedHook_ = gLevelExitHook;
        savedPlay_ = gPlayState;
        gMenuInput = MenuInputState{};
        gMenuPages = MenuPagesState{};
        // The leave page gets the exit's level through this hook. With a null hook ExitHookLevel
        // yields -1, and leaving a finished level would start no level change.
        gLevelExitHook = LevelExit_DefaultLevel;

        const char* names[3] = {"titles", "played", "next"};
        for (int32_t i = 0; i < 3; ++i) {
            std::snprintf(levels_[i].name, sizeof levels_[i].name, "%s", names[i]);
            // LeavePage turns a record into a number by reading this field and then looks that
            // number up in gLevels, so a record whose index differs from its place would send the
            // player to another level.
            levels_[i].index = int16_t(i);
        }
        // No record carries kLevelHub, so HubLevel_Default scans the table without a match and
        // falls back to gTitlesLevel, index 0.
        levels_[kTitles].flags = kLevelTitles;
        // The order matters: once the played level is marked complete, the area's following entry
        // becomes the destination.
        area_.levels[0] = kPlayed;
        area_.levels[1] = kNext;
        area_.levelCount = 2;
        levels_[kPlayed].areaIndex = levels_[kNext].areaIndex = 0;
        gLevels = levels_;
        gLevelCount = 3;
        gAreas = &area_;
        gAreaCount = 1;
        gTitlesLevel = &levels_[kTitles];
        world_.level = &levels_[kPlayed];
        world_.area = &area_;
        gCurrentWorld = &world_;

        GameMenus_Register();
        Game_SetMode(&thing_, kModePlay);
    }
    void TearDown() override
    {
        gMenuSystem = *savedSystem_;
        gMenuInput = savedInput_;
        gMenuPages = savedPages_;
        gLevelExitHook = savedHook_;
        gEpisodeSpecial = EpisodeSpecialMenu{};
        gPlayState = savedPlay_;
        // area_ is a member of the fixture, so the global must not keep pointing at it after the
        // test ends.
        gAreas = nullptr;
        gAreaCount = 0;
        game_test::GameCoreTest::TearDown();
    }
    // One frame of the stack on pressed buttons; the menu draw turns input on first.
    static void Frame(uint32_t pressed)
    {
        gMenuInput.active = 1;
        MenuStack_UpdateInput(pressed, pressed, 0, 0, 1.0f / 60.0f, kAccept, 32, 2048, 256);
    }
    static int32_t TopPage()
    {
        // The stack stores a registration index, not a page id, so the id is looked up; an empty
        // stack or an index past the registered count gives -1.
        const MenuState* top = Menu_Top();
        return top && top->menuIndex < gMenuSystem.count ? int32_t(gMenuSystem.registrations[top->menuIndex].id) : -1;
    }
    // Accepts the page's item: the first frame of a fresh page takes no button.
    static void Choose(int32_t item)
    {
        Frame(0);
        // Setting the highlight directly spares the steps of moving to the item. A page must
        // already be on the stack, since the top is used without a check.
        Menu_Top()->items[1] = uint16_t(item);
        Frame(kAccept);
    }

    LevelRecord levels_[3];
    AreaRecord area_;
    WorldInfo world_;
    std::unique_ptr<MenuSystem> savedSystem_;
    MenuInputState savedInput_;
    MenuPagesState savedPages_;
    LevelRecord* (*savedHook_)(const LevelRecord*) = nullptr;
    PlayState savedPlay_{};
};

// Follows the last rule of LeaveDestination. The played level has no flags and no destination, so
// no earlier rule names a level, and HubLevel_Default returns the titles, index 0.
TEST_F(LeaveRunningLevelTest, YesLeavesAnUnfinishedLevelForTheFrontEndAndThePlayFrameChangesLevel)
{
    ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 0), 1);
    EXPECT_FALSE(LeavePage_HasDestination()) << "an unfinished level goes on nowhere";
    Choose(0);
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kTitles);
    EXPECT_EQ(Game_NextLevelHandle(), kTitles);

    // The page reads no more input while the change is on its way.
    gMenuPages.menuSound = -1;
    // LeavePage_Actions returns at once while Game_NextLevelHandle is 0 or more. It is 0 here, so
    // the accept plays no sound and the -1 written above survives.
    Frame(kAccept);
    EXPECT_EQ(gMenuPages.menuSound, -1);

    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelChange);
}

// The road there: the pause page's last line opens the question with "no"
// highlighted; "yes" leaves.
TEST_F(LeaveRunningLevelTest, ThePausePagesLeaveLineOpensTheQuestionAndYesLeaves)
{
    ASSERT_EQ(Menu_Push(kPagePause, 0), 1);
    // This limit is the index of the last item, so 3 stands for four lines.
    EXPECT_EQ(Menu_Top()->limits[3], 3) << "resume, options, extras, leave";
    Choose(3);
    ASSERT_EQ(TopPage(), kPageLeaveQuestion);
    EXPECT_EQ(int16_t(Menu_Top()->items[1]), 1) << "no destination: the question opens on no";
    Choose(0);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kTitles);
}

TEST_F(LeaveRunningLevelTest, ThePausePagesLeaveLineFollowsTheLevelAndTheArea)
{
    // Each row sets up the same level record afresh, and text is the id expected from the page. An
    // id is checked by its string: 38 must come back as "t38".
    const struct {
        uint32_t flags, flags2;
        uint8_t demo;
        int32_t freePlay;
        int32_t text;
    } cases[] = {
        {0x1000000, 0, 0, 0, 38}, {0, 0x40, 0, 0, 38}, {0, 0, 1, 0, 45}, {0, 0x200, 0, 1, 54},
        {0, 0, 0, 0, 54}, // an area without a door web in story play
        {0, 0, 0, 1, 40}, // free play
    };
    // The replacement table is made of local arrays, so the real table and count must return
    // before the test ends.
    const char** const savedTable = gKuboapiText.table;
    const int32_t savedCount = gKuboapiText.count;
    std::string names[60];
    const char* texts[60];
    // Each text points into its string in names, which therefore must not be changed or go away
    // while the table is in use. Sixty entries cover the highest id used, 54.
    for (int i = 0; i < 60; ++i)
        names[i] = "t" + std::to_string(i), texts[i] = names[i].c_str();
    gKuboapiText.table = texts;
    gKuboapiText.count = 60;
    for (const auto& c : cases) {
        levels_[kPlayed].flags = c.flags;
        levels_[kPlayed].flags2 = c.flags2;
        gLevelFlow.demoFlag = c.demo;
        gPlayState.freePlay = c.freePlay;
        EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), names[c.text].c_str())
            << std::hex << c.flags << " " << c.flags2 << " " << int(c.demo) << " " << c.freePlay;
    }
    // The fixture restores gPlayState but not this flag, so it is cleared here.
    gLevelFlow.demoFlag = 0;
    gKuboapiText.table = savedTable;
    gKuboapiText.count = savedCount;
}

TEST_F(LeaveRunningLevelTest, WithoutAFrontEndLeavingGoesToTheNewGameLevel)
{
    // With neither a titles level nor a hub flag, HubLevel_Default returns -1, and
    // LeaveDestination ends at the exit hook, which answers with the new-game level, index 2.
    gTitlesLevel = nullptr;
    levels_[kTitles].flags = 0;
    LevelRecord* savedNewGame = gNewGameLevel;
    gNewGameLevel = &levels_[kNext];
    ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 0), 1);
    Choose(0);
    gNewGameLevel = savedNewGame;
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kNext);
}

TEST_F(LeaveRunningLevelTest, AFinishedLevelSavesAndGoesOnToItsAreasNextLevelBehindTheCover)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    // Sets the completed bit in byte 3 of the played level's entry and keeps the other bits. This
    // alone turns the page from the yes/no question into the one with a destination.
    gSaveData.levels[kPlayed * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
    ASSERT_EQ(World_DestinationLevel(&world_), &levels_[kNext]);

    ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 1), 1);
    EXPECT_TRUE(LeavePage_HasDestination());
    EXPECT_EQ(Menu_Top()->limits[3], 2) << "go on, save and go on, stay";
    // GoOn pushes the saving page because this is neither builder mode nor free play; outside free
    // play the destination's kLeaveLevelDirect flag makes no difference.
    Choose(1);
    EXPECT_EQ(TopPage(), kPageSaving);
    EXPECT_EQ(gLevelChangePending, 0) << "the save comes first";

    // No save runs: the saving page hands over to the go-to-level page, which
    // asks for the destination behind a covering transition.
    Frame(0);
    EXPECT_EQ(TopPage(), kPageGoToLevel);
    EXPECT_EQ(gMenuPages.leaveRequested, 1);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kNext);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 6);

    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModePlay) << "held back while the cover runs";
    // Completes the cover by hand, so the next play update may take the change that the previous
    // one held back.
    Transition_SetLevel(1.0f);
    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelChange);
}

TEST_F(LeaveRunningLevelTest, LeavingAFinishedLevelGoesToTheExitsLevelAndInAttractPlayThereIsNoDestination)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    gSaveData.levels[kPlayed * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
    ASSERT_EQ(Menu_Push(kPageLeaveQuestion, 0), 1);
    // With a destination, item 0 runs LeaveForExit, which asks the hook for a level: 0 for the
    // titles, although the destination is 2.
    Choose(0);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kTitles) << "the exit hook's level, not the destination";

    // The completed bit is still set, so the missing destination comes from attract play alone.
    gLevelFlow.demoFlag = 1;
    EXPECT_EQ(World_DestinationLevel(&world_), nullptr);
    EXPECT_FALSE(LeavePage_HasDestination());
}

TEST_F(LeaveRunningLevelTest, BackingOutOfTheEpisodeSpecialMenuReturnsToTheHubThroughACoveredScreen)
{
    // The level start has made the level-change transition current, uncovering.
    ScreenFade_StartKind(6, 1, 0.0f);
    // The travel system holds a pointer to this local door, so usedDoor is put back before the
    // test returns.
    GizmoDoor door;
    std::snprintf(door.name, sizeof door.name, "%s", "vault_door");
    DoorSystem& travel = theDoorSystem;
    GizmoDoor* savedDoor = travel.usedDoor;
    char savedArrival[sizeof travel.arrivalDoorName];
    std::memcpy(savedArrival, travel.arrivalDoorName, sizeof savedArrival);
    travel.usedDoor = &door;
    // A clock that is not zero beforehand makes the later check for 0 prove a reset.
    GameTimer_Set(&gGameTimers.levelClock, 12.0f);
    ASSERT_EQ(Menu_Push(kPagePause, 0), 1);

    HubMenuPad pads[2];
    pads[0].present = true;
    EpisodeSpecial_Enter();
    // Back is held for one update only. The six updates of 0.1 s that follow add up to the 0.6 s
    // closing time, and the level change is asked for only then.
    pads[0].back = true;
    EpisodeSpecial_Update(pads, 0.1f);
    pads[0].back = false;
    EXPECT_EQ(Level_IsNoChangePending(), 1) << "the menu closes 0.6 s later";
    for (int i = 0; i < 6; ++i)
        EpisodeSpecial_Update(pads, 0.1f);

    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gGameTimers.levelClock.time, 0.0f);
    EXPECT_STREQ(travel.arrivalDoorName, "vault_door");
    EXPECT_EQ(gPlayState.exitRequest, 1);
    EXPECT_EQ(gPlayState.exitCompanion, 1);
    EXPECT_EQ(gPlayState.returnToHub, 1);
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
    EXPECT_EQ(Level_IsNoChangePending(), 0);
    // The screen is already fully covered at 1.0, so a single play update takes the change, unlike
    // the finished-level case where the cover is still running.
    Game_PlayModeUpdate(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelChange);

    travel.usedDoor = savedDoor;
    std::memcpy(travel.arrivalDoorName, savedArrival, sizeof savedArrival);
}

// While the level is being left the menus take no input.
TEST_F(LeaveRunningLevelTest, TheMenusTakeNoInputWhileTheLevelExitRequestIsPending)
{
    game::test::GameSounds sounds{kSoundAccept};
    ASSERT_TRUE(sounds.ok());
    ASSERT_EQ(Menu_Push(kPagePause, 0), 1);
    // Uses up the fresh page's first frame, which takes no button; otherwise the silence checked
    // below could come from that and not from the exit request.
    Frame(0);
    RyPadRecord pad{};
    pad.pressed = kAccept;
    gPlayState.exitRequest = 1;
    gMenuInput.active = 1;
    MenuInput_Update(&pad, 0);
    EXPECT_TRUE(sounds.Playing().empty());
    gPlayState.exitRequest = 0;
    // Input is switched on again so that both updates start alike and differ only in exitRequest.
    gMenuInput.active = 1;
    MenuInput_Update(&pad, 0);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{kSoundAccept}) << "resume chosen";
}

// The episode special menu's starts and the selection's free play, in the
// running game: the flags of the run, then the selected level behind a
// covered screen.
TEST_F(LeaveRunningLevelTest, TheSuperstoryAndTheBonusRunsStartTheSelectedLevelBehindTheCover)
{
    ScreenFade_StartKind(6, 1, 0.0f);
    levels_[kPlayed].firstArea = 0;
    const int32_t savedSelected = gHub.selectedLevel;
    Hub_SetSelectedLevel(&levels_[kPlayed]);
    // Both flags start at 1 so that the zeros checked below show the superstory start clearing
    // them.
    gPlayState.freePlay = gPlayState.freePlay2 = 1;
    EpisodeSpecial_StartSuperstory(3);
    EXPECT_EQ(gPlayState.superstoryMode, 1);
    EXPECT_EQ(gPlayState.superstoryEpisode, 3);
    EXPECT_EQ(gPlayState.freePlay, 0);
    EXPECT_EQ(gPlayState.freePlay2, 0);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kPlayed);
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);

    // Undoes the first start's request, level and cover, so the same checks after the bonus start
    // can pass only through its own work.
    gLevelChangePending = 0;
    gCurrentLevelIndex = -1;
    ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    const int16_t characters[2] = {7, 7};
    EpisodeSpecial_StartVehicleBonus(characters);
    EXPECT_EQ(gPlayState.startMode, 2);
    EXPECT_EQ(gPlayState.freePlay, 1);
    EXPECT_EQ(gPlayState.freePlay2, 1);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, kPlayed);
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);

    // Cleared again because the bonus start left both at 1, which would hide whether the free-play
    // start sets them.
    gPlayState.freePlay = gPlayState.freePlay2 = 0;
    HubMenus_StartFreePlay(); // the selection's free-play start
    EXPECT_EQ(gPlayState.startMode, 1);
    EXPECT_EQ(gPlayState.freePlay, 1);
    EXPECT_EQ(gPlayState.freePlay2, 1);
    gHub.selectedLevel = savedSelected;
}

} // namespace
