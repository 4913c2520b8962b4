/*
 * Drives the pause page through its item list, actions and leave text, then reads the results from
 * the menu stack, the menu sound, the player flags and the game thing's resume request. The
 * fixture turns a small World description into real game globals through Apply, and Reset starts a
 * new case from the defaults. The plain tests further down set up and restore the globals they
 * need by themselves. Items are chosen by their position in the current list, so the same number
 * can mean different items as players or modes change.
 */
#include "game/front-end/PausePage.h"
#include "game/front-end/LevelDestinationTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"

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
#include "game/app/LevelFlow.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a case sets up; Apply() puts it into the game's own state.
struct World {
    // With nothing changed a case is a plain area with no challenge, one player and a level to go
    // on to. A test names just what differs from that.
    bool attract = false, plays = false, builds = false, busy = false, redirect = false;
    int32_t players = 1;
    // A value of 0 or more makes the leave question open on row 2; -1 stands for no destination
    // and gives row 1.
    int32_t destination = 3;
};

// The page on the world's area, the builder, the play state, the players'
// slots and pads and the game thing; the pages it opens are seen on the real menu stack.
class PausePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are copied before anything below writes to them; Apply changes the slots,
        // the builder mode, the play state and more, so it has to come last.
        savedState_ = gMenuPages;
        savedWorld_ = gCurrentWorld;
        savedEditor_ = theBuilderEditor;
        savedMode_ = gBuilderMode;
        savedPlay_ = gPlayState;
        savedFlow_ = gLevelFlow;
        savedSlots_[0] = PlayerSlots[0], savedSlots_[1] = PlayerSlots[1];
        savedPads_ = gGamePads;
        savedPause_ = gPause.pad;
        savedFramework_ = gGameFramework;
        savedPaused_ = gKuboGameFramework.frame.paused;
        // The game thing may already exist from elsewhere. Remembering who built it lets TearDown
        // destroy it only when this fixture made it.
        builtThing_ = !KuboGameThing_Instance();
        if (builtThing_)
            GameThingGlobals_Initialise(1, 0xFFFF);
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.paused = 1;
        world_.area = &area_;
        gCurrentWorld = &world_;
        theBuilderEditor = &editor_;
        gGamePads = pads_;
        // The drop-out finds its player by pointer arithmetic on the pad array, so the control
        // pointers must point into the same array as gGamePads.
        first_.typeBlock.control = &pads_[0];
        second_.typeBlock.control = &pads_[1];
        Apply();
    }
    void TearDown() override
    {
        // This goes through the game thing's instance, so it has to run before the thing may be
        // destroyed below.
        ClearResume();
        gMenuPages = savedState_;
        gCurrentWorld = savedWorld_;
        theBuilderEditor = savedEditor_;
        gBuilderMode = savedMode_;
        gPlayState = savedPlay_;
        gLevelFlow = savedFlow_;
        PlayerSlots[0] = savedSlots_[0], PlayerSlots[1] = savedSlots_[1];
        gGamePads = savedPads_;
        gPause.pad = savedPause_;
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.paused = savedPaused_;
        if (builtThing_)
            GameThingGlobals_Destroy();
    }
    // The pages opened over the pause page, with their rows.
    std::vector<std::pair<int32_t, int32_t>> Pushed() const
    {
        std::vector<std::pair<int32_t, int32_t>> open = pages_.PagesAndRows();
        // Apply leaves the pause page at the bottom, and it is dropped here so that tests compare
        // just what the actions opened. The check is needed because erasing from an empty vector
        // is undefined.
        if (!open.empty())
            open.erase(open.begin());
        return open;
    }
    // Writes the whole description every time, including the values that are off, so nothing from
    // an earlier case stays behind. A pending resume request is not touched here; tests clear it
    // with ClearResume.
    void Apply()
    {
        Menu_ResetStack();
        pages_.Open({kPagePause});
        gLevelFlow.demoFlag = w_.attract ? 1 : 0;
        // The page looks for the builder by area flag and mode together, so both are set: mode 1
        // for playing, 2 for building. If a case asks for both, playing wins.
        area_.flags = w_.plays || w_.builds ? kAreaFlagBuilder : 0u;
        gBuilderMode = w_.plays ? 1 : w_.builds ? 2 : 0;
        editor_.playerState[0] = w_.busy ? 5 : kBuilderRoaming;
        // Any value other than 0 makes the page refuse the extras.
        gPlayState.challengeMode = w_.redirect ? 2 : 0;
        // Both flags are set again because a drop-out case takes one away from its character.
        Character_SetPlayerFlag(&first_, 1);
        Character_SetPlayerFlag(&second_, 1);
        PlayerSlots[0] = &first_;
        // An empty second slot keeps the count at one, which removes the drop-out item even though
        // second_ still carries its player flag.
        PlayerSlots[1] = w_.players > 1 ? &second_ : nullptr;
        // Pad 1 belongs to second_, so a drop-out must take the second player. Taking the first
        // filled slot by mistake would show up.
        gPause.pad = 1;
        // Neither sound the tests expect is -1, so this value shows that an action set no sound.
        gMenuPages.menuSound = -1;
        destination_.Set(w_.destination);
    }
    void Reset(const std::function<void(World&)>& set)
    {
        // Starting from a fresh World keeps one case's settings out of the next.
        w_ = World{};
        set(w_);
        Apply();
    }
    // The item is a position in the current list, not a PauseItem value. With one player in a
    // plain area 3 is Leave; with two players 3 is DropOut and Leave moves to 4.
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
        // Entries from n on were never written, so the copy stops there.
        return std::vector<PauseItem>(items, items + n);
    }
    static KuboGameThingPauseRequest* Resumed() { return KuboGameThing_Instance()->pauseRequest; }
    static void ClearResume()
    {
        delete KuboGameThing_Instance()->pauseRequest;
        KuboGameThing_Instance()->pauseRequest = nullptr;
    }

    World w_;
    // Lists the pause page and the pages its actions can push. As a member it replaces the menu
    // system before SetUp runs and puts it back after TearDown.
    game::test::PageStack pages_{kPagePause, kPageOptions, kPageExtras, kPageLeaveQuestion};
    AreaRecord area_{};
    WorldInfo world_;
    // Declared after world_, so the world is built before its address is handed over and is
    // destroyed after this object.
    game::test::LevelDestination destination_{&world_};
    BuilderEditor editor_;
    // Full size, because the page accepts pad pointers up to gGamePads + kGamePadSlots.
    GamePadState pads_[kGamePadSlots] = {};
    CharacterInstance first_, second_;
    MenuPagesState savedState_{};
    WorldInfo* savedWorld_ = nullptr;
    BuilderEditor* savedEditor_ = nullptr;
    int32_t savedMode_ = 0;
    PlayState savedPlay_{};
    LevelFlowState savedFlow_{};
    CharacterInstance* savedSlots_[2] = {};
    GamePadState* savedPads_ = nullptr;
    int32_t savedPause_ = 0;
    GameFramework* savedFramework_ = nullptr;
    int32_t savedPaused_ = 0;
    bool builtThing_ = false;
};

TEST_F(PausePageTest, TheItemsFollowTheAttractModeTheBuilderAndThePlayers)
{
    using P = PauseItem;
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::Leave}));
    Reset([](World& w) { w.attract = true; });
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Leave})) << "attract mode hides the third item";
    // Attract mode alone removes the third item, but a builder that plays or builds in the area
    // brings it back.
    Reset([](World& w) { w.attract = true; w.plays = true; });
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::Leave})) << "unless the builder is here";
    Reset([](World& w) { w.players = 2; });
    EXPECT_EQ(Items(), (std::vector<P>{P::Resume, P::Options, P::Third, P::DropOut, P::Leave}));
}

TEST_F(PausePageTest, AcceptingAnItemRunsItsActionWithTheAcceptSound)
{
    // The item is valid but accept is not set, so the page must return before it touches the
    // sound.
    MenuPageInput idle;
    idle.item = 0;
    PausePage_Actions(idle);
    EXPECT_EQ(Resumed(), nullptr) << "only on accept";
    EXPECT_EQ(gMenuPages.menuSound, -1);

    PausePage_Actions(Accept(0));
    ASSERT_NE(Resumed(), nullptr) << "the game thing is asked to resume";
    EXPECT_EQ(Resumed()->flags, 3);
    // Cleared here so that the null check after the drop-out further down means something; Reset
    // would not do it.
    ClearResume();
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    PausePage_Actions(Accept(1));
    // The options page from the line before is still open, so the extras land above it and both
    // appear in the list.
    PausePage_Actions(Accept(2));
    EXPECT_EQ(Pushed(), (std::vector<std::pair<int32_t, int32_t>>{{kPageOptions, 0}, {kPageExtras, 0}}));

    Reset([](World& w) { w.redirect = true; });
    PausePage_Actions(Accept(2));
    // The accept sound is set before the item is looked at, so reading the refused sound proves
    // the refusing branch replaced it.
    EXPECT_EQ(gMenuPages.menuSound, kSoundRefused) << "no extras during a timed challenge";
    Reset([](World& w) { w.plays = true; w.busy = true; });
    PausePage_Actions(Accept(2));
    EXPECT_EQ(gMenuPages.menuSound, kSoundRefused) << "the builder is busy";
    Reset([](World& w) { w.plays = true; });
    PausePage_Actions(Accept(2));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept) << "the builder's play action is not built: nothing else";
    EXPECT_TRUE(Pushed().empty());

    // The second player's pad paused: that player drops out.
    Reset([](World& w) { w.players = 2; });
    // Two players make the list resume, options, third, drop out, leave, so position 3 is the
    // drop-out. The paused pad is &pads_[1], and its offset from gGamePads is 1, which matches
    // gPause.pad.
    PausePage_Actions(Accept(3));
    EXPECT_TRUE(Character_IsPlayerControlled(&first_));
    EXPECT_FALSE(Character_IsPlayerControlled(&second_));
    EXPECT_EQ(Resumed(), nullptr);
    // The list never holds more than 5 items, so 7 is turned away by the range check.
    PausePage_Actions(Accept(7)); // past the last item
    EXPECT_TRUE(Pushed().empty());
}

TEST_F(PausePageTest, LeavingAsksTheQuestionWithTheItemTheDestinationAndTheBuilderChoose)
{
    // With one player position 3 is Leave, and the default destination 3 opens the question on row
    // 2.
    PausePage_Actions(Accept(3));
    w_.destination = -1;
    // Set directly instead of through Apply, which would reset the stack and lose the first
    // question that the comparison below expects.
    destination_.Set(w_.destination);
    PausePage_Actions(Accept(3));
    EXPECT_EQ(Pushed(),
              (std::vector<std::pair<int32_t, int32_t>>{{kPageLeaveQuestion, 2}, {kPageLeaveQuestion, 1}}));

    // The building builder keeps the players: its take-back is not built, so nothing is asked.
    Reset([](World& w) { w.builds = true; });
    // The builder builds and is not busy, so the leave branch pushes nothing; the accept sound was
    // already set before that choice.
    PausePage_Actions(Accept(3));
    EXPECT_TRUE(Pushed().empty());
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
}

// With the game's own entries the resume item asks the game thing to resume
// the paused framework.
TEST(PausePageDefaults, TheResumeItemAsksTheGameThingToResume)
{
    const MenuPagesState savedState = gMenuPages;
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPaused = gKuboGameFramework.frame.paused;
    const bool built = !KuboGameThing_Instance();
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    // Any request already waiting is removed first, so the one found later must come from this
    // press.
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
    // The request is freed while the game thing still exists, since the thing may be destroyed a
    // few lines below.
    delete thing->pauseRequest;
    thing->pauseRequest = nullptr;
    gKuboGameFramework.frame.paused = savedPaused;
    gGameFramework = savedFramework;
    if (built)
        GameThingGlobals_Destroy();
    gMenuPages = savedState;
}

// With the game's own entries the third line follows the world: in a plain
// area it opens the extras; a challenge under way refuses them; in a builder
// area whose builder plays (mode 1) with a player busy it is refused.
TEST(PausePageDefaults, TheThirdLineFollowsTheAreaTheBuilderAndTheChallenge)
{
    const MenuPagesState savedState = gMenuPages;
    WorldInfo* const savedWorld = gCurrentWorld;
    BuilderEditor* const savedEditor = theBuilderEditor;
    // Of the play state only challengeMode is changed here, so it is the one field saved.
    const int32_t savedMode = gBuilderMode, savedChallenge = gPlayState.challengeMode;
    game::test::PageStack stack{kPagePause, kPageExtras};
    AreaRecord area{};
    WorldInfo world;
    world.area = &area;
    gCurrentWorld = &world;
    auto editor = std::make_unique<BuilderEditor>();
    theBuilderEditor = editor.get();
    // Each row gives the inputs and then the sound and the pages expected above the pause page. In
    // the last row the challenge is 0, so the refusal can come from the busy builder alone.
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
        // Pages from the row before would otherwise stay on the stack and be counted again.
        Menu_ResetStack();
        stack.Open({kPagePause});
        gMenuPages.menuSound = -1;
        PauseItem items[5];
        // Position 2 may be read only when at least three items were written, so this check stops
        // the test before the next line.
        ASSERT_GE(PausePage_Items(items), 3) << c.what;
        ASSERT_EQ(items[2], PauseItem::Third) << c.what;
        MenuPageInput in;
        in.accept = true;
        in.item = 2;
        PausePage_Actions(in);
        EXPECT_EQ(gMenuPages.menuSound, c.sound) << c.what;
        std::vector<int32_t> pushed = stack.Pages();
        // Takes off the pause page opened at the top of the loop, which is why the vector cannot
        // be empty here.
        pushed.erase(pushed.begin());
        EXPECT_EQ(pushed, c.pages) << c.what;
    }
    // The globals let go of the local world and editor before these are destroyed at the end of
    // the test.
    gPlayState.challengeMode = savedChallenge;
    gBuilderMode = savedMode;
    theBuilderEditor = savedEditor;
    gCurrentWorld = savedWorld;
    gMenuPages = savedState;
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
    // Must be the array that the control pointers above point into, or no slot would match and
    // nobody would drop out.
    gGamePads = pads;
    gPause.pad = 1;

    // Position 3 is the drop-out only with more than one player in; with one player it would be
    // the leave item.
    EXPECT_EQ(Players_CountFlag200(), 2);
    const MenuPagesState savedState = gMenuPages;
    MenuPageInput in;
    in.accept = true;
    in.item = 3; // resume, options, extras, drop out
    PausePage_Actions(in);
    // Put back at once, because accepting the item changed the menu sound.
    gMenuPages = savedState;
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
    WorldInfo* const savedWorld = gCurrentWorld;
    IKuboGame* const savedGame = gKuboGame;
    void* const savedPrologue = gDovanAreaWords[kDovanPrologueArea];
    const PlayState savedPlay = gPlayState;
    const char** const savedTable = gKuboapiText.table;
    const int32_t savedCount = gKuboapiText.count;
    // All entries start null and just the four ids this test may meet get a text. Each text spells
    // its own id, so a wrong rule shows by name in a failure.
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
    // With this flag, or with free play, the story text 54 is skipped. The world has no level, so
    // both level flag words are 0, the hub rules do not apply either, and the line ends at the
    // last text, 40.
    other.flags = kAreaFlagDoorWeb;
    gDovanAreaWords[kDovanPrologueArea] = &prologue;
    WorldInfo world;
    gCurrentWorld = &world;
    gPlayState.freePlay = 1;

    world.area = &other;
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t40");
    world.area = &prologue;
    // Text 38 is also the special-level text, but without a level that rule cannot apply, so this
    // one comes from the game object's text for the area.
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t38");
    gPlayState.presetCharacter = 1;
    // The area is still the prologue, so getting 80 instead of 38 shows that the preset rule is
    // tried first.
    EXPECT_STREQ(PausePage_ItemText(PauseItem::Leave), "t80");

    gPlayState = savedPlay;
    gKuboapiText.table = savedTable;
    gKuboapiText.count = savedCount;
    gDovanAreaWords[kDovanPrologueArea] = savedPrologue;
    // The game object is a local of this test, so the global pointer goes back before that object
    // is destroyed.
    gKuboGame = savedGame;
    gCurrentWorld = savedWorld;
}

} // namespace
