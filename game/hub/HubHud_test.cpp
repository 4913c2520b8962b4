/*
 * Checks the hub HUD by what reaches the printer, the bars and the icon draws. HubHudTest sets up
 * nine areas and two episodes, serves progress records from maps, neutralises the game's globals
 * and puts them back afterwards. A test sets a focus or calls a panel directly, draws, and
 * compares the recorded lines, bars and icons; Clear has to run between two draws that are judged
 * apart. HubHudCollection does the same over a loaded character collection. The recorders are
 * reached through file-level pointers that the fixtures set in SetUp.
 */
#include "game/hub/HubHud.h"

#include "game/app/KuboGameFramework.h"

#include "game/hub/AreaPurchase.h"
#include "game/hub/AreaPurchaseMenu.h"
#include "game/hub/HubPanels.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/hub/HubState.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hub/PanelBarsTestSupport_test.h"
#include "game/app/PlayModes.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/front-end/FrontEndView.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/levels/LevelHelpers.h"
#include "gameapi/framework/MenuStack.h"
#include "game/hud/GamePanel.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Printed {
    std::string text;
    float x, y, scale;
    uint8_t r, g, b, alpha;
};
struct Icon {
    int32_t icon;
    float x, y, scale;
};

hudtest::PanelPrints* gPrints = nullptr;
// Each snapshot has its own allocation, so references handed out by Lines() survive when this
// outer vector grows.
std::vector<std::unique_ptr<std::vector<Printed>>> gSnapshots;
// The hub's lines printed so far, read back from the real printer, each where it was asked for as a
// box of the line factor (the box's width: a line printed in a box of another width wraps or squeezes
// otherwise and comes back off its place). Each call reads afresh; what an earlier call gave stays
// valid for the test.
const std::vector<Printed>& Lines(float lineFactor = kHubLineFactor)
{
    auto lines = std::make_unique<std::vector<Printed>>();
    // Lines asked for with another line factor are not matched to their place here, so the mode
    // labels have to be read with a factor of 0.4.
    for (const hudtest::Printed& p : gPrints->Asked(0, true, lineFactor, 0))
        lines->push_back({p.text, p.x, p.y, p.horizontal, p.r, p.g, p.b, p.a});
    gSnapshots.push_back(std::move(lines));
    return *gSnapshots.back();
}
hubtest::DrawnIcons* gCharIconDraws = nullptr;
hubtest::DrawnBars* gBarDraws = nullptr;
std::vector<hubtest::DrawnBars::Bar> Bars() { return gBarDraws->Bars(); }
// The HUD icon objects drawn: of them only the gold brick is a loaded thing the panel draws.
std::vector<Icon> Icons()
{
    std::vector<Icon> out;
    // Other recorded objects are dropped, so an empty result means no gold brick, not that nothing
    // was drawn.
    for (const hubtest::DrawnBars::Object& o : gBarDraws->Others())
        if (o.object == kHubGoldBrickSpecial)
            out.push_back({kHubIconGoldBrick, o.x, o.y, o.scale});
    return out;
}
// The character icons drawn, through the real icon draw.
std::vector<hubtest::DrawnIcons::Icon>& CharIcons() { return gCharIconDraws->icons(); }
// Progress records and best times by area, served to the game code through kSaves. A missing entry
// means the area has no record, which the panels treat differently from a record full of zeros.
std::map<int32_t, std::vector<uint8_t>> gEntries;
std::map<int32_t, float> gBest;

// The pointer leads into the stored vector, so it is good until that area's entry is set again or
// the map is cleared.
const uint8_t* Entry(int32_t area)
{
    auto it = gEntries.find(area);
    return it == gEntries.end() ? nullptr : it->second.data();
}
// The count is asked first because operator[] would add an entry of 0 for an unknown area.
const AreaSaveSource kSaves = {Entry, [](int32_t a) { return gBest.count(a) ? gBest[a] : 0.0f; }};

// Six different positions, so a counter's x tells which slot drew it. Slot 4, the free-play
// rescue, is placed far off screen.
const float kLayout[6] = {-0.3f, 0.0f, 0.6f, -0.6f, -99.99f, 0.3f};

class HubHudTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;
    AreaRecord areas_[9];
    EpisodeRecord episodes_[2];

    void SetUp() override
    {
        // The labels the panels look up by key. "Free Play" and the other two-word texts are
        // quoted because they contain a space.
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                                            "HUB All \"\" Hub\nSTORY All \"\" Story\nFREEPLAY All \"\" \"Free Play\"\n"
                                            "BESTTIME All \"\" \"Best Time\"\nHIGHSCORE All \"\" \"High Score\"\n"
                                            "CHAPTER All \"\" Chapter\n");
        RyStringBankSetCurrent(0);
        // Stops the test here when no label was loaded, since the text comparisons later on would
        // fail for a less obvious reason.
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);

        const char* names[9] = {"Alpha", "Beta", "Trial", "Token", "Loose", "LooseTrial", "LooseChallenge",
                                "Vehicle", "Bought"};
        // In order: a peril challenge area, a plain one, a time trial, a token area of the first
        // set, then a plain area, a time trial and a challenge area for the loose group, a vehicle
        // time trial, and a plain area that one test marks as bought.
        const uint32_t flags[9] = {(1u << 31) | kAreaZorezir, 0, kAreaBonus, kAreaSuperBonus | 0x4000, 0,
                                   kAreaBonus, kAreaZorezir, kAreaBonus | kAreaVehicle, 0};
        for (int i = 0; i < 9; ++i) {
            areas_[i].nameText = names[i];
            areas_[i].flags = flags[i];
            areas_[i].index = uint8_t(i);
        }
        // Par times for the three time trials. Against 60, a best of 59 is beaten and 61.25 is
        // not.
        areas_[2].timeTrialTime = 60;
        areas_[5].timeTrialTime = 60;
        areas_[7].timeTrialTime = 30;
        areas_[3].zorezirChar = 7;
        gAreas = areas_;
        gAreaCount = 9;
        episodes_[0].nameText = "Y1";
        episodes_[0].descriptionText = "Year One";
        // The first episode gets two story areas, 0 and 1, and two time trials, 2 and 7. The
        // second gets area 3 below, which leaves 4, 5, 6 and 8 in no episode.
        episodes_[0].areas[0] = 0, episodes_[0].areas[1] = 1, episodes_[0].areas[2] = 2, episodes_[0].areas[3] = 7;
        episodes_[0].areaCount = 4;
        episodes_[0].index = 0;
        episodes_[1].nameText = "Y2";
        episodes_[1].areas[0] = 3;
        episodes_[1].areaCount = 1;
        episodes_[1].index = 1;
        gEpisodes = episodes_;
        gEpisodeCount = 2;
        AreaSaves_SetSource(&kSaves);
        memset(gEpisodeSummaryOptions, 0, sizeof gEpisodeSummaryOptions);
        // With the story option alone switched on, the completion count covers the story areas,
        // hence the 1/2 expected for the first episode.
        gEpisodeSummaryOptions[kOptStory] = 1;

        prints_.emplace();
        gPrints = &*prints_;
        savedFramework_ = gGameFramework;
        savedTotalTime_ = gKuboGameFramework.frame.totalTime;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.totalTime = 0.0f; // the panels' turns and pulses at their start
        savedSources_ = gHubHudSources;
        savedHub_ = gHub;
        // No gold bricks in the game, no save data's display option, no in-game panel.
        savedRewards_ = gGameRewards;
        gGameRewards.goldBrickCap = gGameRewards.goldBricks = 0;
        savedOptions_ = gSaveData.options;
        // The bytes start at 0, so Hub_Widescreen answers false until a test writes the display
        // byte.
        gSaveData.options = options_;
        std::copy(gGamePanels, gGamePanels + 2, savedPanels_);
        // Without an in-game panel the icon scale is taken as 1, so the expected sizes start from
        // the plain 0.8.
        gGamePanels[0] = gGamePanels[1] = nullptr;
        // The callbacks start as null, which switches the optional rules off; a test sets those it
        // needs.
        gHubHudSources = HubHudSources{};
        bars_.emplace();
        gBarDraws = &*bars_;
        charIcons_.emplace(16);
        gCharIconDraws = &*charIcons_;
        // Character 7 is the one area 3 offers. The shared list is changed in place, so the old
        // name is kept for TearDown.
        wanda_ = gCharList[7].displayName;
        gCharList[7].displayName = "Wanda"; // the token area's character
        gHub = HubState{};
        gHub.counterLayout = kLayout;
    }
    void TearDown() override
    {
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.totalTime = savedTotalTime_;
        gHubHudSources = savedSources_;
        // The pointer is cleared before its recorder is destroyed, and the same order is kept for
        // the icons and the prints.
        gBarDraws = nullptr;
        bars_.reset();
        gCharList[7].displayName = wanda_;
        gCharIconDraws = nullptr;
        charIcons_.reset();
        gGameRewards = savedRewards_;
        gSaveData.options = savedOptions_;
        std::copy(savedPanels_, savedPanels_ + 2, gGamePanels);
        gPlayState.challengeMode = 0;
        gHub = savedHub_;
        gHubCounterScale = 1.0f;
        gHubLockedCharacterShown = 0;
        gTrueHeroTwoSlots = 0;
        gAreaPurchase = AreaPurchaseState{};
        memset(gEpisodeSummaryOptions, 0, sizeof gEpisodeSummaryOptions);
        AreaSaves_SetSource(nullptr);
        gAreas = nullptr;
        gAreaCount = 0;
        gEpisodes = nullptr;
        gEpisodeCount = 0;
        gEntries.clear(), gBest.clear();
        gSnapshots.clear();
        gPrints = nullptr;
        prints_.reset();
        RyStringBankLoad("none", "LABEL", "ENGLISH");
    }

    // An area's progress entry: the rescue bytes, the collectable count and the flag word.
    static void SetEntry(int32_t area, uint8_t story, uint8_t freePlay, uint8_t collectables, uint32_t flags)
    {
        // The layout mirrors what the HUD reads: rescues at bytes 4 and 5, the count at 7 and the
        // flags from 8 to 11. The best time is not in here; it comes from gBest.
        std::vector<uint8_t> e(20, 0);
        e[4] = story, e[5] = freePlay, e[7] = collectables;
        memcpy(&e[8], &flags, sizeof flags);
        gEntries[area] = e;
    }
    // Returns the first match, which matters for texts printed several times such as the tick "$".
    // Null means the text was not printed with that line factor.
    static const Printed* Find(const std::string& text, float lineFactor = kHubLineFactor)
    {
        for (const Printed& p : Lines(lineFactor))
            if (p.text == text)
                return &p;
        return nullptr;
    }
    // Keeps the order of printing, and the comparisons against whole lists depend on it.
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const Printed& p : Lines())
            out.push_back(p.text);
        return out;
    }
    // Empties the recorders but leaves gSnapshots alone, so a Printed pointer found earlier can
    // still be read.
    static void Clear() { gPrints->Clear(), gBarDraws->Clear(), CharIcons().clear(); }

    std::optional<hudtest::PanelPrints> prints_; // what the real printer drew
    GameFramework* savedFramework_ = nullptr;
    float savedTotalTime_ = 0.0f;
    HubHudSources savedSources_;
    std::optional<hubtest::DrawnBars> bars_;
    std::optional<hubtest::DrawnIcons> charIcons_;
    const char* wanda_ = nullptr;
    game::test::PageStack pages_{kMenuAreaPurchase}; // the real menu stack, empty to begin with
    GameRewards savedRewards_;
    uint8_t options_[SaveLayout::kOptionsBytes] = {};
    uint8_t* savedOptions_ = nullptr;
    GamePanel* savedPanels_[2] = {};
    HubState savedHub_;
};

// The same bit as the HUD's kEntryStoryDone, which sits in an unnamed namespace and cannot be
// reached from here.
constexpr uint32_t kStoryDone = 0x200000;

TEST_F(HubHudTest, AnEpisodeDoorShowsItsNameUntilAStoryIsDoneThenItsCounters)
{
    gHub.focus[kHubFocusEpisode] = {0, 1.0f};
    HubHud_Draw(nullptr);
    // No area has a record yet, so no story is complete. The name goes on the detail line and the
    // description on the title line.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Y1", "Year One"}));
    EXPECT_NEAR(Lines()[0].y, kHubDetailLineY, 1e-4f);
    EXPECT_NEAR(Lines()[0].scale, 0.5f, 1e-4f);
    EXPECT_NEAR(Lines()[1].y, kHubTitleLineY, 1e-4f);
    EXPECT_NEAR(Lines()[1].scale, 0.6f, 1e-4f);
    EXPECT_EQ(Lines()[1].g, 191);
    EXPECT_EQ(Lines()[1].alpha, 128);

    // Area 0 (a peril challenge area) finished with its rescue, its special
    // item and 4 collectables; area 1 not.
    SetEntry(0, 1, 0, 4, kStoryDone | 0x1000);
    Clear();
    HubHud_Draw(nullptr);
    ASSERT_EQ(Find("Y1"), nullptr);
    // A counter with a total of 1 is printed as a tick "$" or a cross "X", not as 1/1 or 0/1.
    const Printed* rescue = Find("$");
    ASSERT_NE(rescue, nullptr);
    EXPECT_FLOAT_EQ(rescue->x, 0.0f) << "slot 1";
    EXPECT_NEAR(rescue->y, kHubDetailLineY, 1e-4f);
    ASSERT_NE(Find("X"), nullptr) << "the second collectable, not found";
    EXPECT_NEAR(Find("X")->x, 0.6f, 1e-4f);
    ASSERT_NE(Find("1/2"), nullptr) << "completion of the two story areas, whatever the gold-brick total";
    EXPECT_NEAR(Find("1/2")->x, -0.6f, 1e-4f);
    // Ten collectables for each of the two story areas make 20, of which area 0 holds 4.
    ASSERT_NE(Find("4/20"), nullptr) << "collectables, whatever the challenge mode";
    EXPECT_NEAR(Find("4/20")->x, 0.3f, 1e-4f);
    ASSERT_NE(Find("Year One"), nullptr);
    // The special item's tick is at slot 0.
    int ticks = 0;
    for (const Printed& p : Lines())
        ticks += p.text == "$" && (p.x == 0.0f || p.x == -0.3f);
    // One tick is the rescue at x 0, the other the special item at x -0.3.
    EXPECT_EQ(ticks, 2);
    // The full bar stands behind the rescue counter.
    ASSERT_EQ(Bars().size(), 1u);
    EXPECT_FLOAT_EQ(Bars()[0].x, 0.0f);
    EXPECT_FLOAT_EQ(Bars()[0].y, kHubDetailLineY + 0.13f);
    EXPECT_EQ(Bars()[0].value, 100u);
    // Of the counters' icons only the gold brick is a loaded thing; the others draw nothing.
    std::vector<int32_t> icons;
    for (const Icon& i : Icons())
        icons.push_back(i.icon);
    EXPECT_EQ(icons, (std::vector<int32_t>{kHubIconGoldBrick}));
    EXPECT_FLOAT_EQ(gHubCounterScale, 1.0f) << "the counter scale is put back";
}

TEST_F(HubHudTest, AllEpisodesSumEveryEpisodeAndCountRescuesPerMode)
{
    // Like kLayout, except that slot 4 now stands at 0.9, which brings the free-play counter into
    // view.
    const float layout[6] = {-0.3f, 0.0f, 0.6f, -0.6f, 0.9f, 0.3f};
    gHub.counterLayout = layout;
    gHub.pulseAlpha = 80;
    gTrueHeroTwoSlots = 1;
    gHubHudSources.rescuesPerMode = [] { return true; };
    SetEntry(0, 1, 0, 2, kStoryDone);
    // The second episode's area is finished as well, yet the collectables total further down is
    // 20, so this token area adds nothing to it.
    SetEntry(3, 0, 0, 0, kStoryDone);
    gHub.focus[kHubFocusEpisode] = {kHubEpisodeAll, 0.5f};
    HubHud_Draw(nullptr);
    // Their box is 0.4 wide: "Free Play" wraps in it.
    const Printed* story = Find("Story", 0.4f);
    const Printed* freePlay = Find("Free Play", 0.4f);
    ASSERT_NE(story, nullptr);
    ASSERT_NE(freePlay, nullptr);
    EXPECT_NEAR(story->x, 0.0f, 1e-4f);
    EXPECT_NEAR(freePlay->x, 0.9f, 1e-4f);
    EXPECT_NEAR(story->y, kHubTitleLineY + 0.235f, 1e-4f);
    EXPECT_NEAR(story->scale, 0.45f, 1e-4f);
    EXPECT_EQ(story->alpha, 40) << "pulse 80 times fade 0.5";
    // One peril area: its story rescue done, its free-play rescue not.
    bool storyTick = false, freeCross = false;
    for (const Printed& p : Lines()) {
        storyTick |= p.text == "$" && std::fabs(p.x) < 1e-4f;
        freeCross |= p.text == "X" && std::fabs(p.x - 0.9f) < 1e-4f;
    }
    EXPECT_TRUE(storyTick);
    EXPECT_TRUE(freeCross);
    // One backing bar for each of the two rescue slots.
    EXPECT_EQ(Bars().size(), 2u);
    // No gold-brick total and no challenge mode: neither counter.
    EXPECT_EQ(Find("2/20"), nullptr);
    EXPECT_TRUE(Icons().empty());

    // A gold-brick total above 0 and challenge mode are the two conditions that kept these
    // counters away above.
    gGameRewards.goldBrickCap = 40;
    gGameRewards.goldBricks = 3;
    gPlayState.challengeMode = 1;
    Clear();
    HubHud_Draw(nullptr);
    ASSERT_NE(Find("3/40"), nullptr);
    EXPECT_NEAR(Find("3/40")->x, -0.6f, 1e-4f);
    EXPECT_NE(Find("2/20"), nullptr) << "collectables of both episodes' story areas";
}

// The game's own sources: the all-episodes counter counts the bricks held
// against the game's gold-brick total, and the area panel's character icons
// take the in-game panel's icon scale.
TEST_F(HubHudTest, TheGamesGoldBrickTotalAndThePanelsIconScaleReachTheHud)
{
    gGameRewards.goldBrickCap = 40;
    gGameRewards.goldBricks = 3;
    const float layout[6] = {-0.3f, 0.0f, 0.6f, -0.6f, 0.9f, 0.3f};
    gHub.counterLayout = layout;
    gHub.focus[kHubFocusEpisode] = {kHubEpisodeAll, 0.5f};
    SetEntry(0, 1, 0, 2, kStoryDone);
    HubHud_Draw(nullptr);
    EXPECT_NE(Find("3/40"), nullptr);

    GamePanel* const keptPanels[2] = {gGamePanels[0], gGamePanels[1]};
    // The slots are emptied so that the local panel, which enters itself when constructed, is the
    // one the HUD finds. The inner scope ends its life before the kept pointers go back.
    gGamePanels[0] = gGamePanels[1] = nullptr;
    {
        GamePanel panel;
        panel.iconScale = 0.5f;
        areas_[0].charTokens[0] = 4;
        Clear();
        HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
        ASSERT_EQ(CharIcons().size(), 1u);
        // The clock stands at 0, so the pulse is 1 and the icon scale is 0.8 times the panel's
        // 0.5, or 0.4.
        EXPECT_NEAR(CharIcons()[0].scale, 0.8f * 0.5f, 1e-5f);
    }
    gGamePanels[0] = keptPanels[0];
    gGamePanels[1] = keptPanels[1];
}

TEST_F(HubHudTest, TheLooseAreasSummaryCountsWhatIsLeftOutsideTheEpisodes)
{
    // Four areas lie outside the episodes: 4, 5, 6 and 8. The challenge area 6 and the bought area
    // 8 drop out, which leaves a total of 2.
    SetEntry(4, 0, 0, 0, kStoryDone);
    gBest[5] = 50.0f; // under the par of 60
    SetEntry(5, 0, 0, 0, 0);
    SetEntry(6, 0, 0, 0, kStoryDone); // a challenge area: not counted
    SetEntry(8, 0, 0, 0, 0x2000);     // bought: not counted
    gHubHudSources.looseAreasText = [] { return "Elsewhere"; };
    gHub.focus[kHubFocusEpisode] = {kHubEpisodeLoose, 1.0f};
    HubHud_Draw(nullptr);
    ASSERT_NE(Find("2/2"), nullptr);
    EXPECT_NEAR(Find("2/2")->x, 0.0f, 1e-4f);
    EXPECT_NEAR(Find("2/2")->y, kHubDetailLineY, 1e-4f);
    ASSERT_NE(Find("Elsewhere"), nullptr);
    EXPECT_NEAR(Find("Elsewhere")->y, kHubTitleLineY, 1e-4f);

    gBest[5] = 0.0f; // no time yet is no beaten par
    Clear();
    HubHud_Draw(nullptr);
    // Area 4 still counts by its story bit; area 5 stays in the total but is no longer beaten.
    EXPECT_NE(Find("1/2"), nullptr);
}

TEST_F(HubHudTest, AreaDoorsOffersAndTokenAreas)
{
    // An unfinished challenge area with a chapter names the chapter.
    gHub.focus[kHubFocusArea] = {0, 1.0f};
    HubHud_Draw(nullptr);
    // Area 0 is the first of its episode, so chapter index 0 is shown as 1. With its story
    // unfinished no counter appears.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Alpha", "Chapter 1"}));

    // A time-trial door shows the episode's records panel (mode -1): the
    // episode's two special areas, one beaten.
    gBest[2] = 59.0f;
    SetEntry(2, 0, 0, 0, 0);
    gHub.focus[kHubFocusArea] = {2, 1.0f};
    Clear();
    HubHud_Draw(nullptr);
    // Area 2 has 59 against a par of 60, while area 7 has no time at all, so one of the two is
    // beaten.
    EXPECT_EQ(Texts(), (std::vector<std::string>{GameText_Get(1), "1/2"}));
    gHubHudSources.episodeChallengesCount = [] { return true; };
    ScopedSaveData save; // the first episode's challenge done
    gSaveData.block.SetU8(SaveLayout::kBestResults + 16, 1);
    Clear();
    HubHud_Draw(nullptr);
    // The episode challenge raises the total to 3, and its byte at offset 16 of the first results
    // entry raises the count to 2.
    EXPECT_NE(Find("2/3"), nullptr);

    // Offers: the collectable count of ten, then the area's character.
    gHub.focus[kHubFocusArea] = {-1, 0.0f};
    gHub.focus[kHubFocusPurchase] = {1, 1.0f};
    Clear();
    HubHud_Draw(nullptr);
    // Area 1 has no record, which reads as no collectables and takes the 0/10 case.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0/10", "Beta"}));
    SetEntry(1, 0, 0, 3, 0);
    Clear();
    HubHud_Draw(nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"3/10", "Beta"}));

    // A token area on the purchase menu: nothing at 0 tokens, the count with
    // its bar below 15, the character offer from 15.
    uint32_t tokens = 0;
    // The callback is a plain function pointer, so its lambda cannot capture. The local count is
    // reached through this static pointer instead.
    static uint32_t* sTokens;
    sTokens = &tokens;
    // The other set answers 99, so asking for the wrong set would show the character offer at
    // once.
    gHubHudSources.tokenCount = [](int32_t set) { return set == 0 ? *sTokens : 99u; };
    pages_.Open({kMenuAreaPurchase});
    gAreaPurchase.area = 3;
    Clear();
    HubHud_Draw(nullptr);
    // Beta is still in the purchase focus here, so the empty list also shows that the open menu
    // suppresses the focus offer.
    EXPECT_TRUE(Lines().empty());
    tokens = 14;
    Clear();
    HubHud_Draw(nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"14/15", "Token"}));
    EXPECT_EQ(Bars().size(), 1u);
    tokens = 15;
    Clear();
    HubHud_Draw(nullptr);
    // 15 is the first count that switches to the offer. The character's name takes the detail
    // line, and the area's name moves into brackets at the smaller scale.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Wanda", "(Token)"}));
    EXPECT_NEAR(Find("(Token)")->scale, 0.5f, 1e-4f);
}

TEST_F(HubHudTest, TheEpisodeRecordsComeFromTheSaveDatasResults)
{
    SetEntry(2, 0, 0, 0, kStoryDone);
    // Allocation points gSaveData into the local region, so the old value has to be put back
    // before that memory goes away.
    const SaveData savedSave = gSaveData;
    std::vector<uint8_t> region(kSaveDataBytes + 32, 0);
    uint8_t* cursor = region.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, region.data() + region.size()));
    const uint32_t at = SaveLayout::kBestResults + SaveLayout::kBestResultBytes; // episode 1
    const float best = 75.5f;
    uint32_t bits = 0;
    // The block is written in 32-bit words, so the float's bits are copied into one unchanged.
    memcpy(&bits, &best, sizeof bits);
    gSaveData.block.SetU32(at, bits);
    gSaveData.block.SetU32(at + 4, 0x540BE400u); // 10,000,000,000: high word 2
    gSaveData.block.SetU32(at + 8, 2u);
    HubPanel_DrawEpisodeRecords(-1, 1, 0, 1.0f);
    char score[kGroupedNumberBytes], time[32];
    // The expected texts come from the same formatters and arguments the panel uses. The test
    // therefore checks which values are shown, not how they are written.
    FormatNumberGrouped(10000000000ull, score);
    FormatTime(75.5f, 0, 1, 1, time, sizeof time);
    EXPECT_NE(Find(score), nullptr);
    EXPECT_NE(Find(time), nullptr);
    EXPECT_FALSE(Hub_EpisodeChallengeDone(1));
    gSaveData.block.SetU8(at + 16, 1);
    EXPECT_TRUE(Hub_EpisodeChallengeDone(1));
    // The count is one past the last valid index, so the reader has to answer 0 without reading
    // the block.
    EXPECT_EQ(Hub_EpisodeHighScore(int32_t(SaveLayout::kBestResultCount)), 0u) << "past the entries";
    gSaveData = savedSave;
}

TEST_F(HubHudTest, RecordPanelsAndBonusAreas)
{
    // Over the par of 60 on purpose: modes 1 and 2 print the time as it is and do not compare it.
    gBest[2] = 61.25f;
    SetEntry(2, 0, 0, 0, kStoryDone);
    // The first episode's results in the save data.
    ScopedSaveData save;
    const float best = 75.5f;
    uint32_t bits = 0;
    memcpy(&bits, &best, sizeof bits);
    gSaveData.block.SetU32(SaveLayout::kBestResults, bits);
    // The high word stays 0, so the whole score is 1,234,567.
    gSaveData.block.SetU32(SaveLayout::kBestResults + 4, 1234567u);
    HubPanel_DrawEpisodeRecords(-1, 0, 0, 1.0f);
    char score[kGroupedNumberBytes], time[32], special[32];
    FormatNumberGrouped(1234567, score);
    FormatTime(75.5f, 0, 1, 1, time, sizeof time);
    FormatTime(61.25f, 0, 1, 1, special, sizeof special);
    EXPECT_EQ(Texts(), (std::vector<std::string>{GameText_Get(1), "High Score", score, "Best Time", time}));
    EXPECT_NEAR(Find("High Score")->x, 0.4f, 1e-4f);
    EXPECT_NEAR(Find("High Score")->y, kHubDetailLineY + 0.125f, 1e-4f);
    EXPECT_FLOAT_EQ(Find(time)->x, -0.4f);
    EXPECT_EQ(Find("Best Time")->r, 191);

    Clear();
    HubPanel_DrawEpisodeRecords(2, -1, 1, 1.0f); // the first special area's time, centred
    // Area 2 leads to episode 0, and mode 1 takes the first of its two special areas, which is
    // area 2 itself.
    EXPECT_EQ(Texts(), (std::vector<std::string>{GameText_Get(1), "Best Time", special}));
    EXPECT_FLOAT_EQ(Find(special)->x, 0.0f);
    Clear();
    HubPanel_DrawEpisodeRecords(-1, -1, 0, 1.0f);
    // With neither an area nor an episode the panel returns before printing its title.
    EXPECT_TRUE(Lines().empty());

    Clear();
    HubPanel_DrawBonusArea(nullptr, 1.0f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"?"}));
    Clear();
    HubPanel_DrawBonusArea(&areas_[1], 1.0f); // story not done: the name only
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Beta"}));
    gHubHudSources.bonusAreasCount = [] { return true; };
    Clear();
    HubPanel_DrawBonusArea(&areas_[2], 1.0f);
    // Area 2 has its story bit and a best time, so the time follows the name, and the bonus
    // setting adds the gold brick.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Trial", "Best Time", special}));
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].icon, kHubIconGoldBrick);
}

TEST_F(HubHudTest, TheHubTitleFadesInAndOutBetweenTwoAndEightSeconds)
{
    struct Case {
        float at;
        int alpha; // -1 not drawn
    };
    // Both ramps are sampled at their middle, where a fade of 0.5 gives 64. The first and last
    // cases lie outside the window.
    const Case cases[] = {{1.9f, -1}, {2.25f, 64}, {5.0f, 128}, {7.75f, 64}, {8.5f, -1}};
    for (const Case& c : cases) {
        Hub_StartTitle();
        // A single step from 0 jumps straight to the wanted time, so one case does not depend on
        // another.
        Hub_TitleStep(c.at);
        Clear();
        HubHud_Draw(nullptr);
        const Printed* title = Find("Hub");
        if (c.alpha < 0) {
            EXPECT_EQ(title, nullptr) << c.at;
            continue;
        }
        ASSERT_NE(title, nullptr) << c.at;
        EXPECT_NEAR(title->alpha, c.alpha, 1) << c.at;
        EXPECT_NEAR(title->y, -0.67f, 1e-4f);
        EXPECT_NEAR(title->scale, 0.8f, 1e-4f);
    }
    // The last case stepped to 8.5, past the end at 8, which is what clears the flag.
    EXPECT_EQ(gHub.titleRunning, 0) << "the timer stops after the title";
}

TEST_F(HubHudTest, TheMapsAreaPanelListsTheAreasCharacters)
{
    // The entries after these three stay -1 and end the list.
    areas_[0].charTokens[0] = 4, areas_[0].charTokens[1] = 5, areas_[0].charTokens[2] = 6;
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    EXPECT_TRUE(Lines().empty()) << "no progress entry: nothing";

    SetEntry(0, 1, 0, 0, 0);
    const chartypes::test::CollectedTypes collected{4, 6}; // 5 is not in the collection
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(Lines()[0].r, 255);
    ASSERT_EQ(Bars().size(), 1u);
    EXPECT_EQ(Bars()[0].value, 100u) << "the rescue field is set";
    ASSERT_EQ(CharIcons().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CharIcons()[i].type, 4 + i);
        // Three icons spaced 0.12 apart start at (1 - 3) * 0.12 / 2 = -0.12.
        EXPECT_NEAR(CharIcons()[i].x, -0.12f + 0.12f * float(i), 1e-5f);
        EXPECT_NEAR(CharIcons()[i].y, 1.255f - 0.51f, 1e-5f);
        EXPECT_NEAR(CharIcons()[i].scale, 0.8f, 1e-5f);
    }
    EXPECT_TRUE(Icons().empty()) << "the backing behind the icons is no loaded thing: nothing drawn";
    EXPECT_EQ(gHubLockedCharacterShown, 1);
    {
        const chartypes::test::CollectedTypes all{4, 5, 6};
        // Cleared by hand because the panel raises the flag and does not lower it.
        gHubLockedCharacterShown = 0;
        HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
        EXPECT_EQ(gHubLockedCharacterShown, 0) << "every character available";
    }

    const PanelLayout saved = gPanelLayout;
    gPanelLayout.aspectSetting = 1;
    options_[kOptionsDisplayByte] = 1; // the widescreen display setting
    Clear();
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    gPanelLayout = saved;
    ASSERT_EQ(CharIcons().size(), 3u);
    // Display mode 1 has the factor 0.75, so the first icon moves in to -0.09. The icon size takes
    // its own factor of 0.875 and becomes 0.7.
    EXPECT_NEAR(CharIcons()[0].x, -0.12f * 0.75f, 1e-5f);
    EXPECT_NEAR(CharIcons()[0].scale, 0.8f * 0.875f, 1e-5f);
    EXPECT_FLOAT_EQ(Hub_DisplayFactor(3, 1.3333f * 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(Hub_DisplayFactor(0, 2.0f), 1.0f);
}

TEST_F(HubHudTest, BrickDisplaysAndThePanelCounters)
{
    // Static so that the captureless lambda below can read it.
    static int32_t sBricks;
    sBricks = 5;
    gGameRewards.goldBricks = 12;
    gHubHudSources.buildItBricks = [](int32_t) { return sBricks; };
    gHub.focus[kHubFocusBricks] = {kHubFountainDisplay, 1.0f};
    HubHud_Draw(nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"10/10"})) << "the fountain needs twice its bricks; held is capped";
    EXPECT_NEAR(Lines()[0].y, kHubTitleLineY, 1e-4f);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].icon, kHubIconGoldBrick);
    gHub.focus[kHubFocusBricks] = {3, 1.0f};
    gGameRewards.goldBricks = 3;
    Clear();
    HubHud_Draw(nullptr);
    // An ordinary display needs its plain count of 5, and 3 held is below that, so nothing is
    // capped.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"3/5"}));

    GamePanel panel;
    for (HudElement& e : panel.elements)
        e.showTimer = 1.0f;
    Hub_HidePanelCounters();
    // Element 0 and those from 5 up keep their 1, which shows that hiding touches the first four
    // counters and not the entry before them.
    for (int i = 0; i < kHudElements; ++i)
        EXPECT_EQ(panel.elements[i].showTimer, i >= 1 && i <= 4 ? 0.0f : 1.0f) << i;
    Hub_ShowPanelCounters(0.5f, 6);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(panel.elements[i].showTimer, 0.5f) << i;
}

} // namespace

// The purchase panel follows the game's menu stack: with the area purchase
// menu on top the chosen area's offer is drawn, with no menu it is not.
TEST_F(HubHudTest, TheAreaPurchaseMenuOnTheMenuStackShowsTheAreasOffer)
{
    // 14 tokens is one short of the offer, so the panel under test shows the count and the area's
    // name.
    gHubHudSources.tokenCount = [](int32_t set) { return set == 0 ? 14u : 99u; };
    gAreaPurchase.area = 3;
    GameMenus_Register();
    Menu_ResetStack();
    HubHud_Draw(nullptr);
    // The chosen area is already set, but with no menu on the stack and nothing in focus there is
    // no offer to draw.
    EXPECT_TRUE(Lines().empty());
    // Goes through the real menu stack, since DrawPurchase decides by the id that is on top.
    ASSERT_EQ(Menu_Push(uint32_t(kMenuAreaPurchase), -1), 1);
    ASSERT_EQ(Menu_GetCurrentId(), kMenuAreaPurchase);
    Clear();
    HubHud_Draw(nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"14/15", "Token"}));
    // Leaves the shared stack empty for the tests that follow.
    Menu_ResetStack();
}

// The hub's panels over a loaded collection: one area, with a progress entry,
// whose characters' icons, names and locks the panels draw.
class HubHudCollection : public CollectionFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the collection is there for as
        // long as this class uses it.
        CollectionFixture::SetUp();
        area_.nameText = "Camp";
        gAreas = &area_;
        gAreaCount = 1;
        // A record of zeros is enough for the area panel to draw; without one it would return at
        // once.
        gEntries[0] = std::vector<uint8_t>(20, 0);
        AreaSaves_SetSource(&kSaves);
        prints_.emplace();
        gPrints = &*prints_;
        icons_.emplace(); // the collection's list shows the icons
        gHubLockedCharacterShown = 0;
    }
    void TearDown() override
    {
        icons_.reset();
        gSnapshots.clear();
        gPrints = nullptr;
        prints_.reset();
        AreaSaves_SetSource(nullptr);
        gAreas = nullptr;
        gAreaCount = 0;
        gEntries.clear();
        gHubLockedCharacterShown = 0;
        CollectionFixture::TearDown();
    }
    AreaRecord area_;
    std::optional<hudtest::PanelPrints> prints_; // what the real printer drew
    std::optional<hubtest::DrawnIcons> icons_;
};

TEST_F(HubHudCollection, TheAreaPanelAsksTheCollectionWhichCharactersAreAvailable)
{
    Load("collect hero story\ncollect mage\n");
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    area_.charTokens[0] = 1;
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    // Being listed in the collection does not make the hero available; that takes the unlock
    // below.
    EXPECT_EQ(gHubLockedCharacterShown, 1) << "the hero is not yet unlocked";
    ASSERT_EQ(icons_->Types(), (std::vector<int32_t>{1}));
    CharType_Unlock(1);
    // Reset before the second draw, or the flag from the first would still be standing.
    gHubLockedCharacterShown = 0;
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    EXPECT_EQ(gHubLockedCharacterShown, 0) << "unlocked";
    // The hero is unlocked by now, so it is the mage alone that can raise the flag.
    area_.charTokens[1] = 2;
    HubPanel_DrawAreaInfo(nullptr, 0, 1.0f);
    EXPECT_EQ(gHubLockedCharacterShown, 1) << "the mage is still locked";
}

// A token area's offer names its character by the character's display name, and
// leaves the name out for a character without one.
TEST_F(HubHudCollection, AnAreasCharacterIsNamedByItsDisplayName)
{
    list_[3].displayName = "Troll King";
    const uint32_t token = 0x100; // the area's entry marks it a token area
    // Byte 8 is where the HUD reads the flag word. With this bit set, HubPanel_DrawAreaOffer takes
    // the character case before it looks at collectables or the conveyor.
    std::memcpy(&gEntries[0][8], &token, sizeof token);
    struct Case {
        int16_t character;
        std::vector<std::string> texts;
    } const cases[] = {
        {3, {"Troll King", "(Camp)"}},
        {4, {"(Camp)"}},
        {-1, {"(Camp)"}},
        {99, {"(Camp)"}},
    };
    // The cases are a named character, one without a display name, no character at all, and an id
    // of 99. The last three must still print the area's name in brackets.
    for (const Case& c : cases) {
        area_.zorezirChar = c.character;
        gPrints->Clear();
        HubPanel_DrawAreaOffer(0, 1.0f);
        std::vector<std::string> texts;
        for (const Printed& p : Lines())
            texts.push_back(p.text);
        EXPECT_EQ(texts, c.texts) << c.character;
    }
}
