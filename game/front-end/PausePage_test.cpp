#include "game/front-end/PausePage.h"

#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/hud/KuboapiText.h"
#include "game/app/KuboGame.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/Pause.h"
#include "game/app/PlayModes.h"
#include "game/front-end/AreaLoading.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct World {
    bool attract = false, plays = false, builds = false, busy = false, refuses = false, redirect = false;
    bool dropBlocked = false, leaveBlocked = false;
    int32_t players = 1;
    int32_t destination = 3;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> pushed;
};
World* gW = nullptr;

class PausePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPause_ = gPausePageServices;
        savedPages_ = gMenuPageServices;
        savedState_ = gMenuPages;
        gW = &w_;
        PausePageServices s{};
        s.attractOrKiosk = [] { return gW->attract; };
        s.builderPlaysHere = [] { return gW->plays; };
        s.builderBuildsHere = [] { return gW->builds; };
        s.builderBusy = [] { return gW->busy; };
        s.builderRefuses = [] { return gW->refuses; };
        s.levelRedirect = [] { return gW->redirect; };
        s.playerControlled = [] { return gW->players; };
        s.dropOutBlocked = [] { return gW->dropBlocked; };
        s.leaveBlocked = [] { return gW->leaveBlocked; };
        s.resume = [] { gW->calls.push_back("resume"); };
        s.builderPlay = [] { gW->calls.push_back("builderPlay"); };
        s.dropOutPausingPlayer = [] { gW->calls.push_back("dropOut"); };
        s.builderTakeBack = [] { gW->calls.push_back("takeBack"); };
        gPausePageServices = s;
        gMenuPageServices = MenuPageServices{};
        gMenuPageServices.push = [](int32_t page, int32_t item) { gW->pushed.push_back({page, item}); };
        gMenuPageServices.destinationLevel = [] { return gW->destination; };
        gMenuPages.menuSound = -1;
    }
    void TearDown() override
    {
        gPausePageServices = savedPause_;
        gMenuPageServices = savedPages_;
        gMenuPages = savedState_;
    }
    static MenuPageInput Accept(int32_t item)
    {
        MenuPageInput in;
        in.accept = true;
        in.item = item;
        return in;
    }
    std::vector<PauseItem> Items()
    {
        PauseItem items[5];
        const int32_t n = PausePage_Items(items);
        return std::vector<PauseItem>(items, items + n);
    }

    World w_;
    PausePageServices savedPause_{};
    MenuPageServices savedPages_{};
    MenuPagesState savedState_{};
};

TEST_F(PausePageTest, TheItemsFollowTheAttractModeTheBuilderAndThePlayers)
{
    using P = PauseItem;
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::Leave}));
    w_.attract = true;
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Leave})) << "attract mode hides the third item";
    w_.plays = true;
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::Leave})) << "unless the builder is here";
    w_ = World{};
    w_.players = 2;
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::DropOut, P::Leave}));
    w_.dropBlocked = true;
    EXPECT_EQ(Items().size(), 4u);
}

TEST_F(PausePageTest, AcceptingAnItemRunsItsActionWithTheAcceptSound)
{
    MenuPageInput idle;
    idle.item = 0;
    PausePage_Actions(idle);
    EXPECT_TRUE(w_.calls.empty()) << "only on accept";
    EXPECT_EQ(gMenuPages.menuSound, -1);

    PausePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"resume"}));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    PausePage_Actions(Accept(1));
    PausePage_Actions(Accept(2));
    EXPECT_EQ(w_.pushed, (std::vector<std::pair<int32_t, int32_t>>{{kPageOptions, 0}, {kPageExtras, 0}}));

    w_.redirect = true;
    PausePage_Actions(Accept(2));
    EXPECT_EQ(gMenuPages.menuSound, kSoundRefused) << "no extras during a redirect or a timed challenge";
    w_.redirect = false;
    w_.plays = true;
    w_.busy = true;
    PausePage_Actions(Accept(2));
    EXPECT_EQ(gMenuPages.menuSound, kSoundRefused) << "the builder is busy";
    w_.busy = false;
    PausePage_Actions(Accept(2));
    EXPECT_EQ(w_.calls.back(), "builderPlay");
    EXPECT_EQ(w_.pushed.size(), 2u);

    w_ = World{};
    w_.players = 2;
    PausePage_Actions(Accept(3));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"dropOut"}));
    PausePage_Actions(Accept(7)); // past the last item
    EXPECT_EQ(w_.calls.size(), 1u);
}

TEST_F(PausePageTest, LeavingAsksTheQuestionWithTheItemTheDestinationAndTheBuilderChoose)
{
    PausePage_Actions(Accept(3));
    w_.destination = -1;
    PausePage_Actions(Accept(3));
    w_.destination = 3;
    w_.leaveBlocked = true;
    PausePage_Actions(Accept(3));
    EXPECT_EQ(w_.pushed, (std::vector<std::pair<int32_t, int32_t>>{
                             {kPageLeaveQuestion, 2}, {kPageLeaveQuestion, 1}, {kPageLeaveQuestion, 1}}));

    w_ = World{};
    w_.builds = true;
    PausePage_Actions(Accept(3));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"takeBack"})) << "the builder takes the character back";
    w_.busy = true;
    PausePage_Actions(Accept(3));
    EXPECT_EQ(w_.pushed.back().first, kPageLeaveQuestion) << "a busy builder leaves through the question";
}

// With the game's own entries the resume item asks the game thing to resume
// the paused framework.
TEST(PausePageDefaults, TheResumeItemAsksTheGameThingToResume)
{
    const PausePageServices saved = gPausePageServices;
    const MenuPagesState savedState = gMenuPages;
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPaused = gKuboGameFramework.frame.paused;
    const bool built = !KuboGameThing_Instance();
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 1;
    MenuPageInput in;
    in.accept = true;
    in.item = 0;
    PausePage_Actions(in);
    ASSERT_NE(thing->pauseRequest, nullptr);
    EXPECT_EQ(thing->pauseRequest->kind, 0);
    EXPECT_EQ(thing->pauseRequest->flags, 3);
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    gKuboGameFramework.frame.paused = savedPaused;
    gGameFramework = savedFramework;
    if (built)
        GameThingGlobals_Destroy();
    gMenuPages = savedState;
    gPausePageServices = saved;
}

// With the game's own entries the third line follows the world: in a plain
// area it opens the extras; a challenge under way refuses them; in a builder
// area whose builder plays (mode 1) with a player busy it is refused.
TEST(PausePageDefaults, TheThirdLineFollowsTheAreaTheBuilderAndTheChallenge)
{
    const PausePageServices saved = gPausePageServices;
    const MenuPageServices savedPages = gMenuPageServices;
    const MenuPagesState savedState = gMenuPages;
    WorldInfo* const savedWorld = gCurrentWorld;
    BuilderEditor* const savedEditor = theBuilderEditor;
    const int32_t savedMode = gBuilderMode, savedChallenge = gPlayState.challengeMode;
    static std::vector<int32_t> pushed;
    gMenuPageServices = MenuPageServices{};
    gMenuPageServices.push = [](int32_t page, int32_t) { pushed.push_back(page); };
    AreaRecord area{};
    WorldInfo world;
    world.area = &area;
    gCurrentWorld = &world;
    auto editor = std::make_unique<BuilderEditor>();
    theBuilderEditor = editor.get();
    const struct {
        const char* what;
        uint32_t areaFlags;
        int32_t builderMode, challenge;
        uint8_t builderState;
        int32_t sound;
        std::vector<int32_t> pages;
    } cases[] = {
        {"a plain area", 0, 0, 0, kBuilderRoaming, kSoundAccept, {kPageExtras}},
        {"a challenge under way", 0, 0, 2, kBuilderRoaming, kSoundRefused, {}},
        {"the builder playing, a player busy", kAreaFlagBuilder, 1, 0, 5, kSoundRefused, {}},
    };
    for (const auto& c : cases) {
        area.flags = c.areaFlags;
        gBuilderMode = c.builderMode;
        gPlayState.challengeMode = c.challenge;
        editor->playerState[0] = c.builderState;
        pushed.clear();
        gMenuPages.menuSound = -1;
        PauseItem items[5];
        ASSERT_GE(PausePage_Items(items), 3) << c.what;
        ASSERT_EQ(items[2], PauseItem::Third) << c.what;
        MenuPageInput in;
        in.accept = true;
        in.item = 2;
        PausePage_Actions(in);
        EXPECT_EQ(gMenuPages.menuSound, c.sound) << c.what;
        EXPECT_EQ(pushed, c.pages) << c.what;
    }
    gPlayState.challengeMode = savedChallenge;
    gBuilderMode = savedMode;
    theBuilderEditor = savedEditor;
    gCurrentWorld = savedWorld;
    gMenuPages = savedState;
    gMenuPageServices = savedPages;
    gPausePageServices = saved;
}

} // namespace

namespace {

// The drop-out line with the game's own answer: the player whose pad paused
// leaves, the other stays in.
TEST(PausePageDropOut, ThePlayerWhosePadPausedDropsOut)
{
    GamePadState pads[kGamePadSlots] = {};
    CharacterInstance first, second;
    first.typeBlock.control = &pads[0];
    second.typeBlock.control = &pads[1];
    Character_SetPlayerFlag(&first, 1);
    Character_SetPlayerFlag(&second, 1);
    CharacterInstance* savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    GamePadState* const savedPads = gGamePads;
    const int32_t savedPause = gPause.pad;
    PlayerSlots[0] = &first;
    PlayerSlots[1] = &second;
    gGamePads = pads;
    gPause.pad = 1;

    const PausePageServices defaults = gPausePageServices;
    ASSERT_NE(defaults.playerControlled, nullptr);
    EXPECT_EQ(defaults.playerControlled(), 2);
    ASSERT_NE(defaults.dropOutPausingPlayer, nullptr);
    defaults.dropOutPausingPlayer();
    EXPECT_TRUE(Character_IsPlayerControlled(&first));
    EXPECT_FALSE(Character_IsPlayerControlled(&second));

    PlayerSlots[0] = savedSlots[0];
    PlayerSlots[1] = savedSlots[1];
    gGamePads = savedPads;
    gPause.pad = savedPause;
}

} // namespace

namespace {

// The leave line with the game's own answers: the game object's text for the
// world's area (the first prologue names its own) and the preset flag first.
TEST(PausePageDefaults, TheLeaveLineTakesTheGamesAreaTextAndThePresetFlagFirst)
{
    const PausePageServices saved = gPausePageServices;
    WorldInfo* const savedWorld = gCurrentWorld;
    IKuboGame* const savedGame = gKuboGame;
    void* const savedPrologue = gDovanAreaWords[kDovanPrologueArea];
    const PlayState savedPlay = gPlayState;
    const char** const savedTable = gKuboapiText.table;
    const int32_t savedCount = gKuboapiText.count;
    static const char* texts[100] = {};
    for (int32_t id : {38, 40, 54, 80})
        texts[id] = id == 38 ? "t38" : id == 40 ? "t40" : id == 54 ? "t54" : "t80";
    gKuboapiText.table = texts;
    gKuboapiText.count = 100;
    DovanGame dovan;
    gKuboGame = &dovan;
    AreaRecord prologue{}, other{};
    prologue.index = 0;
    other.index = 1;
    other.flags = kAreaFlagDoorWeb;
    gDovanAreaWords[kDovanPrologueArea] = &prologue;
    WorldInfo world;
    gCurrentWorld = &world;
    gPlayState.freePlay = 1;

    world.area = &other;
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t40");
    world.area = &prologue;
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t38");
    gPlayState.presetCharacter = 1;
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t80");

    gPlayState = savedPlay;
    gKuboapiText.table = savedTable;
    gKuboapiText.count = savedCount;
    gDovanAreaWords[kDovanPrologueArea] = savedPrologue;
    gKuboGame = savedGame;
    gCurrentWorld = savedWorld;
    gPausePageServices = saved;
}

} // namespace
