// The leave-level question's actions: the destination case's two items and
// the ten rules that choose where leaving a level goes.

#include "game/front-end/LeavePage.h"

#include "game/hud/KuboapiText.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct World {
    int32_t destination = -1;
    bool leaveBlocked = false;
    int32_t builderMode = 0;
    bool builderKeep = false;
    bool freePlay = false;
    bool attract = false;
    int32_t nextLevel = -1;
    int32_t current = 5;
    uint32_t flags[16] = {};
    uint32_t flags2[16] = {};
    int32_t resumeFlag = 0;
    bool boardHub = false;
    bool saveQuery = false;
    int32_t statusMode = 0;
    bool completed = false;
    int32_t special = -1;
    bool preset = false;
    int32_t presetLevel = -1;
    int32_t lastPlayed = -1;
    int32_t defaultHub = -1;
    int32_t kind7 = -1;
    int32_t hubOf = -1;
    int32_t hubReturn = -1;
    std::vector<std::string> calls;
    void Call(const std::string& c) { calls.push_back(c); }
};
World* gW = nullptr;

const char* const kNames[16] = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7",
                                "L8", "L9", "L10", "L11", "L12", "L13", "L14", "L15"};

class LeavePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLeave_ = gLeavePageServices;
        savedPages_ = gMenuPageServices;
        savedState_ = gMenuPages;
        gW = &w_;
        gMenuPages = MenuPagesState{};
        MenuPageServices p{};
        p.push = [](int32_t page, int32_t) { gW->Call("push " + std::to_string(page)); };
        p.pop = [] { gW->Call("pop"); };
        p.destinationLevel = [] { return gW->destination; };
        p.setNextLevel = [](int32_t l) { gW->Call("next " + std::to_string(l)); };
        p.coverWithTransition = [] { gW->Call("cover"); };
        gMenuPageServices = p;

        LeavePageServices s{};
        s.builderLeaveBlocked = [] { return gW->leaveBlocked; };
        s.builderMode = [] { return gW->builderMode; };
        s.builderKeep = [] { return gW->builderKeep; };
        s.freePlay = [] { return gW->freePlay; };
        s.attractOrKiosk = [] { return gW->attract; };
        s.nextLevelHandle = [] { return gW->nextLevel; };
        s.currentLevel = [] { return gW->current; };
        s.levelFlags = [](int32_t l) { return gW->flags[l & 15]; };
        s.levelFlags2 = [](int32_t l) { return gW->flags2[l & 15]; };
        s.levelName = [](int32_t l) { return kNames[l & 15]; };
        s.recordReturnPoint = [](bool push) { gW->Call(push ? "return point" : "return point, no arrival"); };
        s.savePersistent = [] { gW->Call("save block"); };
        s.detachPerLevelRecords = [] { gW->Call("detach"); };
        s.clearPerLevelWords = [] { gW->Call("clear words"); };
        s.resumeFlag = [] { return gW->resumeFlag; };
        s.clearResumeMarker = [] { gW->Call("clear resume"); };
        s.exitHookLevel = [](int32_t l) { return l + 100; };
        s.clearAreaBuilderByte = [] { gW->Call("clear builder byte"); };
        s.changeLevel = [](int32_t l) { gW->Call("change " + std::to_string(l)); };
        s.inBoardHubLevel = [] { return gW->boardHub; };
        s.saveQuery = [] { return gW->saveQuery; };
        s.statusMode = [] { return gW->statusMode; };
        s.prepareSave = [] { gW->Call("prepare"); };
        s.requestSave = [] { gW->Call("save"); };
        s.levelCompleted = [] { return gW->completed; };
        s.returnToArrivalName = [] { gW->Call("return to arrival"); };
        s.returnToLevelName = [](int32_t l) { gW->Call("return to " + std::to_string(l)); };
        s.firstSpecialLevel = [] { return gW->special; };
        s.presetCharacter = [] { return gW->preset; };
        s.setPresetLeave = [] { gW->Call("preset leave"); };
        s.presetLevel = [] { return gW->presetLevel; };
        s.applyVaultArrival = [] { gW->Call("vault arrival"); };
        s.lastPlayedLevel = [] { return gW->lastPlayed; };
        s.setDoorLevelName = [](const char* n) { gW->Call(std::string("door name ") + (n ? n : "-")); };
        s.defaultHubLevel = [] { return gW->defaultHub; };
        s.areaKind7Destination = [] { return gW->kind7; };
        s.hubOfLevel = [](int32_t) { return gW->hubOf; };
        s.recordArrivalCharacters = [] { gW->Call("arrival characters"); };
        s.hubReturnLevel = [] { return gW->hubReturn; };
        s.statusNameSlot = [] { return "slot"; };
        gLeavePageServices = s;
    }
    void TearDown() override
    {
        gLeavePageServices = savedLeave_;
        gMenuPageServices = savedPages_;
        gMenuPages = savedState_;
        gW = nullptr;
    }
    static MenuPageInput Accept(int32_t item)
    {
        MenuPageInput in;
        in.accept = true;
        in.item = item;
        return in;
    }
    // The level changes (or "next") a leave made.
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> out;
        for (const std::string& c : w_.calls)
            if (c.rfind("change", 0) == 0 || c.rfind("next", 0) == 0)
                out.push_back(c);
        return out;
    }
    World w_;
    LeavePageServices savedLeave_;
    MenuPageServices savedPages_;
    MenuPagesState savedState_;
};

TEST_F(LeavePageTest, WithADestinationGoingOnSavesFirstUnlessFreePlayGoesStraightThere)
{
    w_.destination = 9;
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"return point", "push 9"}));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);

    w_.calls.clear();
    w_.builderMode = 1;
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(w_.calls.back(), "push 8");

    w_.calls.clear();
    w_.builderMode = 0;
    w_.freePlay = true; // free play: no return point, and 0x400 goes at once
    w_.flags[9] = kLeaveLevelDirect;
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"next 9", "cover"}));
    EXPECT_EQ(gMenuPages.leaveRequested, 1);
    w_.calls.clear();
    w_.flags[9] = 0;
    LeavePage_Actions(Accept(1));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"push 9"}));
}

TEST_F(LeavePageTest, WithADestinationLeavingGoesToTheExitsLevelOrInTheBuilderToTheDestination)
{
    w_.destination = 9;
    w_.resumeFlag = 1;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"return point, no arrival", "save block", "detach", "clear resume",
                                                  "change 105"}));
    w_.calls.clear();
    w_.builderMode = 2;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls.back(), "change 9");
    EXPECT_EQ(w_.calls[w_.calls.size() - 2], "clear builder byte");
    w_.calls.clear();
    w_.builderKeep = true;
    LeavePage_Actions(Accept(0));
    for (const std::string& c : w_.calls)
        EXPECT_NE(c, "clear builder byte");
}

TEST_F(LeavePageTest, BackOrAnUnhandledItemClosesAndNothingIsReadWhileALevelChangeIsPending)
{
    MenuPageInput back;
    back.back = true;
    LeavePage_Actions(back);
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"pop"}));
    EXPECT_EQ(gMenuPages.menuSound, kSoundBack);
    w_.calls.clear();
    LeavePage_Actions(Accept(1)); // without a destination only "yes" acts
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"pop"}));
    w_.calls.clear();
    w_.nextLevel = 3;
    LeavePage_Actions(Accept(0));
    LeavePage_Actions(back);
    EXPECT_TRUE(w_.calls.empty());
}

TEST_F(LeavePageTest, LeavingAnUnfinishedLevelClearsItsWordsAndFromTheBoardSavesInstead)
{
    w_.defaultHub = 2;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"return point", "save block", "clear words", "return to arrival",
                                                  "change 2"}));
    w_.calls.clear();
    w_.completed = true;
    w_.boardHub = true;
    w_.saveQuery = true;
    w_.statusMode = 1;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"prepare", "save", "save block", "return to arrival", "change 2"}));
}

TEST_F(LeavePageTest, TheFirstRuleThatAppliesChoosesWhereLeavingGoes)
{
    struct Case {
        const char* name;
        std::function<void(World&)> set;
        std::vector<std::string> moves;
    };
    const std::vector<Case> cases = {
        {"attract: the special level", [](World& w) { w.attract = true; w.special = 11; }, {"change 11"}},
        {"preset level", [](World& w) { w.preset = true; w.presetLevel = 12; }, {"change 12"}},
        {"the world's destination, blocked for the builder",
         [](World& w) { w.destination = 9; w.leaveBlocked = true; }, {"next 9"}},
        {"builder level: the special level", [](World& w) { w.flags[5] = kLeaveLevelBuilder; w.special = 11; },
         {"change 11"}},
        {"builder level without a special: the hook",
         [](World& w) { w.flags2[5] = kLeaveLevelAttractWord2; }, {"change 105"}},
        {"vault: the last level played", [](World& w) { w.flags2[5] = kLeaveLevelVaultWord2; w.lastPlayed = 4; },
         {"change 4"}},
        {"the default hub: the special level", [](World& w) { w.defaultHub = 5; w.special = 11; }, {"change 11"}},
        {"the area's kind-7 destination", [](World& w) { w.kind7 = 7; w.defaultHub = 2; }, {"change 7"}},
        {"a hub-word level: its hub", [](World& w) { w.flags2[5] = kLeaveLevelHubWord2; w.hubOf = 3; },
         {"change 3"}},
        {"a hub-word level without a hub: the hook", [](World& w) { w.flags2[5] = kLeaveLevelHubWord2; },
         {"change 105"}},
        {"the stored hub return", [](World& w) { w.hubReturn = 6; w.defaultHub = 2; }, {"change 6"}},
        {"the hub return is not used in free play",
         [](World& w) { w.hubReturn = 6; w.defaultHub = 2; w.freePlay = true; }, {"change 2"}},
        {"otherwise the default hub", [](World& w) { w.defaultHub = 2; }, {"change 2"}},
        {"otherwise the hook", [](World&) {}, {"change 105"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_ = World{};
        c.set(w_);
        LeavePage_Actions(Accept(0));
        EXPECT_EQ(Moves(), c.moves);
        EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
    }
}

TEST_F(LeavePageTest, TheRulesSideWordsNameTheDoorAndTheReturn)
{
    w_.flags2[5] = kLeaveLevelVaultWord2;
    w_.lastPlayed = 4;
    LeavePage_Actions(Accept(0));
    // A vault level records no return point; its name becomes the door's level name.
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"save block", "clear words", "return to arrival",
                                                  "door name L5", "change 4"}));

    w_ = World{};
    w_.flags2[5] = kLeaveLevelHubWord2;
    w_.hubOf = 3;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"return point", "save block", "clear words", "return to arrival",
                                                  "return to 5", "door name L5", "arrival characters", "change 3"}));

    w_ = World{};
    w_.preset = true;
    w_.presetLevel = 12;
    w_.flags2[5] = kLeaveLevelVaultWord2;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"save block", "clear words", "return to arrival", "preset leave",
                                                  "vault arrival", "change 12"}));

    w_ = World{};
    w_.hubReturn = 6;
    LeavePage_Actions(Accept(0));
    EXPECT_EQ(w_.calls.back(), "change 6");
    EXPECT_EQ(w_.calls[w_.calls.size() - 2], "door name slot");
}

// The page's texts by id: "t<id>".
class LeavePageDrawTest : public LeavePageTest {
protected:
    struct Line {
        std::string text;
        float y;
        uint8_t r, g, b, alpha;
    };
    void SetUp() override
    {
        LeavePageTest::SetUp();
        savedTable_ = gKuboapiText.table;
        savedCount_ = gKuboapiText.count;
        for (int i = 0; i < 60; ++i)
            names_[i] = "t" + std::to_string(i), texts_[i] = names_[i].c_str();
        gKuboapiText.table = texts_;
        gKuboapiText.count = 60;
        savedPrinter_ = gMenuText.printer;
        savedInput_ = gMenuInput;
        gLines = &lines_;
        gMenuText.printer.printBox = [](const char* t, float, float y, float, float, float, float, uint32_t,
                                        uint8_t r, uint8_t g, uint8_t b, float, int32_t, GUITextBoxMetrics*, bool,
                                        uint8_t a, int32_t, char, bool) { gLines->push_back({t, y, r, g, b, a}); };
        gMenuInput.brightness = 128;
        gMenuPageServices.saveDeviceReady = [] { return gW->saveQuery; };
        gLeavePageServices.attractMode = [] { return gW->attract; };
        gLeavePageServices.areaTypeText = [](int32_t kind) { return kind == 7 && gW->kind7 >= 0 ? "kind7" : nullptr; };
        gLeavePageServices.inHubArea = [] { return gW->boardHub; };
        gLeavePageServices.builderQuitTitle = [] { return "quit"; };
        gLeavePageServices.builderQuitMessage = [] { return "sure?"; };
        gLeavePageServices.clock = [] { return 0.375f; }; // the pulse at its first colour
    }
    void TearDown() override
    {
        gKuboapiText.table = savedTable_;
        gKuboapiText.count = savedCount_;
        gMenuText.printer = savedPrinter_;
        gMenuText.hideText = 0;
        gMenuText.counting = 0;
        gMenuInput = savedInput_;
        gLines = nullptr;
        LeavePageTest::TearDown();
    }
    static std::string Str(const char* t) { return t ? t : "-"; }
    static MenuState Page(int32_t item)
    {
        MenuState state{};
        state.items[1] = uint16_t(item);
        state.limits[3] = 2;
        state.pen[2] = 0.1f;
        return state;
    }
    static inline std::vector<Line>* gLines = nullptr;
    std::vector<Line> lines_;
    std::string names_[60];
    const char* texts_[60] = {};
    const char** savedTable_ = nullptr;
    int32_t savedCount_ = 0;
    MenuTextPrinter savedPrinter_;
    MenuInputState savedInput_;
};

TEST_F(LeavePageDrawTest, TheTitleFollowsTheDestinationTheBuilderTheLevelAndTheArea)
{
    const std::string exit = Str(GameText_GetByKey("EXIT_TO_HUB"));
    struct Case {
        const char* what;
        std::function<void(World&)> set;
        std::string title, subtitle;
    };
    const Case cases[] = {
        {"destination", [](World& w) { w.destination = 3; }, exit, "t53"},
        {"destination in the builder", [](World& w) { w.destination = 3, w.builderMode = 2; }, "quit", "sure?"},
        {"destination from a builder level", [](World& w) { w.destination = 3, w.flags[5] = 0x4000000; }, "t42", "-"},
        {"blocked destination", [](World& w) { w.destination = 3, w.leaveBlocked = true; }, exit, "t53"},
        {"attract", [](World& w) { w.attract = true; }, "t45", "t53"},
        {"built level", [](World& w) { w.flags[5] = kLeaveLevelBuilder; }, "t42", "-"},
        {"kind 7 area", [](World& w) { w.kind7 = 4; }, "kind7", "-"},
        {"kind 7 hub area", [](World& w) { w.kind7 = 4, w.boardHub = true; }, "kind7", "t53"},
        {"kind 7 hub area in free play", [](World& w) { w.kind7 = 4, w.boardHub = w.freePlay = true; }, "kind7", "-"},
        {"otherwise", [](World&) {}, exit, "t53"},
    };
    for (const Case& c : cases) {
        w_ = World{};
        c.set(w_);
        const LeavePageTitle t = LeavePage_Title();
        EXPECT_EQ(Str(t.title), c.title) << c.what;
        EXPECT_EQ(Str(t.subtitle), c.subtitle) << c.what;
        EXPECT_FLOAT_EQ(t.linesAbove, LeavePage_HasDestination() ? 2.0f : 1.5f) << c.what;
    }
}

TEST_F(LeavePageDrawTest, TheItemsAreCountedByTheDrawAndTheTitleStandsAboveThem)
{
    w_.destination = 3;
    w_.saveQuery = true;
    MenuState page = Page(1);
    gMenuText.counting = 1;
    LeavePage_Draw(&page);
    gMenuText.counting = 0;
    EXPECT_TRUE(lines_.empty()) << "the counting pass prints nothing";
    EXPECT_EQ(page.entry, 3) << "go on, save and go on, stay";

    page = Page(1);
    LeavePage_Draw(&page);
    ASSERT_EQ(lines_.size(), 5u);
    const float line = gMenuText.lineSpacing;
    EXPECT_FLOAT_EQ(lines_[0].y, 0.1f - 2.0f * line) << "the title two lines above";
    EXPECT_FLOAT_EQ(lines_[1].y, 0.1f - line) << "the subtitle under it";
    EXPECT_EQ(lines_[1].r, gMenuText.normal[0]) << "no pulse away from the first item";
    EXPECT_EQ(lines_[2].text, "t50");
    EXPECT_EQ(lines_[3].text, "t48") << "the save device answers";
    EXPECT_EQ(lines_[4].text, "t9");
    EXPECT_EQ(lines_[3].b, gMenuText.highlightB[2]) << "the current item";

    // Without a destination: yes and no, the title one and a half lines up;
    // on the first item the subtitle pulses; hidden text leaves only the items.
    lines_.clear();
    w_ = World{};
    page = Page(0);
    LeavePage_Draw(&page);
    ASSERT_EQ(lines_.size(), 4u);
    EXPECT_FLOAT_EQ(lines_[0].y, 0.1f - 1.5f * line);
    EXPECT_EQ(lines_[1].g, gMenuText.highlightA[1]) << "the pulse at its first colour";
    EXPECT_EQ(lines_[2].text, "t10");
    EXPECT_EQ(lines_[3].text, "t11");
    lines_.clear();
    gMenuText.hideText = 1;
    page = Page(0);
    LeavePage_Draw(&page);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].text, "t10");
}

} // namespace
