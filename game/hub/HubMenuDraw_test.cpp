// The hub menus' drawing: lines, colours, fades, icons and prompts, over a
// string bank read from a file and real area and episode tables.
#include "game/hub/HubMenuDraw.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "game/hub/PanelBarsTestSupport_test.h"
#include "game/hub/HubHud.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuInput.h"
#include "ry2api/rycore/rypad.h"
#include "game/hub/HubMenus.h"
#include "game/app/PlayModes.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/app/EngineSteps.h"
#include "game/front-end/GameMenus.h"
#include "game/levels/Episodes.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/progress/StoryYears.h"
#include "gameapi/framework/MenuStack.h"
#include "game/hub/CollectionGrid.h"

#include "game/controls/GamePadsTestSupport_test.h"
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <string>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Printed {
    std::string text;
    float x, y, scale;
    uint8_t r, g, b, alpha;
};

// A covering transition: the screen fade's level, as the menus' own query reads it too.
void SetCovered(bool covered)
{
    ScreenFade_SetLevel(&gScreenFadeTable, covered ? 1.0f : 0.0f);
}
int32_t gTutorialStep = 0;

const uint8_t kNormal[3] = {0, 127, 255};
const uint8_t kHighlightB[3] = {127, 0, 255};

class HubMenuDrawTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;
    AreaRecord areas_[4];
    EpisodeRecord episode_;

    void SetUp() override
    {
        ry::test::TestFileWrite("text.txt",
                                "LABEL PLATFORM TYPE ENGLISH\n"
                                "REPLAY_STORY All \"\" \"Replay Story\"\nSTORY All \"\" Story\n"
                                "FREEPLAY All \"\" \"Free Play\"\nCHALLENGE All \"\" Challenge\n"
                                "PLAY_BONUS All \"\" Play\nREPLAY_BONUS All \"\" Replay\n"
                                "BUILDLEVEL All \"\" Build\nBUILDTUTORIAL All \"\" \"Tutorial %d\"\n"
                                "SUPERSTORY All \"\" Superstory\nCHARACTER_BONUS All \"\" \"Character Bonus\"\n"
                                "VEHICLE_BONUS All \"\" \"Vehicle Bonus\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
        const char* texts[4] = {"Alpha", nullptr, "Trial", "Wheels"};
        const char* names[4] = {"alpha", "beta", "trial", "wheels"};
        const uint32_t flags[4] = {0, 0, kAreaBonus, kAreaBonus | 0x1};
        for (int i = 0; i < 4; ++i) {
            areas_[i].nameText = texts[i];
            std::snprintf(areas_[i].name, sizeof areas_[i].name, "%s", names[i]);
            areas_[i].flags = flags[i];
            areas_[i].index = uint8_t(i);
        }
        gAreas = areas_;
        gAreaCount = 4;
        episode_.areas[0] = 0, episode_.areas[1] = 1, episode_.areas[2] = 2, episode_.areas[3] = 3;
        episode_.areaCount = 4;
        episode_.nameText = "Year";
        gEpisodes = &episode_;
        gEpisodeCount = 1;

        savedTextTable_ = gKuboapiText.table, savedTextCount_ = gKuboapiText.count;
        promptTexts_[kPromptBack] = "Back", promptTexts_[kPromptSelect] = "Select";
        promptTexts_[kPromptSelecting] = "Selecting";
        gKuboapiText.table = promptTexts_, gKuboapiText.count = 28;
        savedMenus_ = gHubMenuServices;
        savedGrids_ = gCharGrids;
        savedHud_ = gHubHudSources;
        savedHub_ = gHub;
        savedText_ = gMenuText.blend;
        savedFade_ = gScreenFadeTable;
        savedFreeze_ = gFreezeFade;
        savedInput_ = gMenuInput;
        savedSlots_[0] = PlayerSlots[0], savedSlots_[1] = PlayerSlots[1];
        savedLevels_ = gLevels, savedLevelCount_ = gLevelCount;
        prompts_.Clear();
        // The level-change transition is the current fade; its level says whether it covers.
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        SetCovered(false);
        gTutorialStep = 0;
        gFreezeFade = 0.0f;
        gMenuInput.fade = 1.0f;
        // The players' slots hold characters of types 11 and 12; the first one's reads a pad, so
        // only that player is present.
        slotCharacters_[0].typeId = 11, slotCharacters_[1].typeId = 12;
        PlayerSlots[0] = &slotCharacters_[0], PlayerSlots[1] = &slotCharacters_[1];
        Present(0);
        // The door's two destinations.
        std::snprintf(doorLevels_[0].name, sizeof doorLevels_[0].name, "%s", "First Door");
        std::snprintf(doorLevels_[1].name, sizeof doorLevels_[1].name, "%s", "Second Door");
        doorLevels_[0].index = 0, doorLevels_[1].index = 1;
        gLevels = doorLevels_, gLevelCount = 2;
        ASSERT_TRUE(save_.allocated());
        savedMenuSystem_ = std::make_unique<MenuSystem>(gMenuSystem);

        // The builder tutorial series is the one part nothing builds: the test gives it.
        HubMenuServices m{};
        m.firstTutorialStepSet = [] { return gTutorialStep > 1; };
        m.tutorialOffered = [] { return gTutorialStep > 0; };
        m.firstClearTutorialStep = [] { return gTutorialStep; };
        gHubMenuServices = m;
        // The vehicle grid's characters the players can use: none unless a test adds them.
        vehicleGrid_[0].type = 77, vehicleGrid_[1].type = 78;
        gCharGrids.vehicle.records = vehicleGrid_;
        gCharGrids.vehicle.count = 0;
        gHubHudSources = HubHudSources{};
        gHubMenuOptions = HubMenuOptions{};
        gHubMenuOptions.optionFade = 1.0f;
        gEpisodeSpecial = EpisodeSpecialMenu{};
        gEpisodeMenuEntry = 0;
        gHub.openEpisode = 0;
        gHub.mapHubArea = 0;
        gHub.selectedLevel = 0;
        gHub.secondDestination = 1;
    }
    void TearDown() override
    {
        gKuboapiText.table = savedTextTable_, gKuboapiText.count = savedTextCount_;
        gHubMenuServices = savedMenus_;
        gCharGrids = savedGrids_;
        StateRecordTable_Reset();
        gMenuSystem = *savedMenuSystem_;
        AreaSaves_SetSource(nullptr);
        gHubHudSources = savedHud_;
        gHub = savedHub_;
        gMenuText.blend = savedText_;
        gMenuText.hideText = 0;
        ScreenFade_ClearCurrent();
        gScreenFadeTable = savedFade_;
        gFreezeFade = savedFreeze_;
        gMenuInput = savedInput_;
        PlayerSlots[0] = savedSlots_[0], PlayerSlots[1] = savedSlots_[1];
        gLevels = savedLevels_, gLevelCount = savedLevelCount_;
        gHubMenuOptions = HubMenuOptions{};
        gEpisodeSpecial = EpisodeSpecialMenu{};
        gAreas = nullptr, gAreaCount = 0, gEpisodes = nullptr, gEpisodeCount = 0;
        RyStringBankLoad("none", "LABEL", "ENGLISH");
    }
    bool IsPrompt(const hudtest::Printed& p) const
    {
        for (const char* t : promptTexts_)
            if (t && p.text.rfind(t, 0) == 0 && p.text.find_first_not_of(' ', std::strlen(t)) == std::string::npos)
                return true;
        return false;
    }
    // The hub's lines printed so far (every run but the prompt column's words and glyphs), each where
    // it was asked for as a box of the menus' line factor. Each call reads afresh; what an earlier call
    // gave stays valid for the test.
    const std::vector<Printed>& Lines()
    {
        auto lines = std::make_unique<std::vector<Printed>>();
        for (const hudtest::Printed& p : prompts_.Boxes()) {
            if (IsPrompt(p) || p.text.rfind("[[", 0) == 0)
                continue; // the prompt column's words and glyphs
            const hudtest::PanelPrints::Given g = hudtest::PanelPrints::PlaceBox(p, 0, kHubMenuLineFactor, 0);
            lines->push_back({p.text, g.x, g.y, g.scale, p.r, p.g, p.b, p.a});
        }
        snapshots_.push_back(std::move(lines));
        return *snapshots_.back();
    }
    const Printed* Find(const std::string& text)
    {
        for (const Printed& p : Lines())
            if (p.text == text)
                return &p;
        return nullptr;
    }
    // The words of the pad prompts printed on one side of the screen (the first player's on the
    // left), in the order printed; the button glyphs between them are left out.
    std::vector<std::string> PromptWords(bool right)
    {
        std::vector<std::string> out;
        for (const hudtest::Printed& r : prompts_.All()) {
            if ((r.x > 0.0f) != right || !IsPrompt(r))
                continue;
            std::string word = r.text;
            while (!word.empty() && word.back() == ' ')
                word.pop_back();
            out.push_back(word);
        }
        return out;
    }
    static bool Colour(const Printed* p, const uint8_t c[3])
    {
        return p && p->r == c[0] && p->g == c[1] && p->b == c[2];
    }

    // The hub's lines and the pad prompts, read back from the real printer.
    hudtest::PanelPrints prompts_;
    std::vector<std::unique_ptr<std::vector<Printed>>> snapshots_;
    const char* promptTexts_[28] = {};
    const char** savedTextTable_ = nullptr;
    int32_t savedTextCount_ = 0;
    // The page under the level options is the episode menu, on the real menu stack.
    void OverTheEpisodeMenu()
    {
        const HubMenuOptions options = gHubMenuOptions;
        GameMenus_Register();
        StateRecordTable_Reset();
        ASSERT_EQ(Menu_Push(kMenuEpisodeList, -1), 1);
        ASSERT_EQ(Menu_Push(kMenuLevelOptions, -1), 1);
        ASSERT_EQ(HubMenus_MenuBelow(), kMenuEpisodeList);
        gHubMenuOptions = options; // as the test left them, not as the page's entry set them
    }
    // The selected level is in the first area, with these flags; its story done or not.
    void InTheFirstArea(uint32_t flags, bool storyDone)
    {
        static uint8_t entry[20];
        entry[10] = storyDone ? 0x20 : 0; // bit 21 of the entry's third word
        static const AreaSaveSource kSaves = {
            [](int32_t area) -> const uint8_t* { return area == 0 ? entry : nullptr; }, nullptr};
        AreaSaves_SetSource(&kSaves);
        doorLevels_[0].areaIndex = 0;
        areas_[0].flags = flags;
    }
    // The selected level marked done in the save.
    void LevelDone() { gSaveData.levels[3] = kLevelProgressCompleted; }

    HubMenuServices savedMenus_;
    std::unique_ptr<MenuSystem> savedMenuSystem_;
    ScopedSaveData save_;
    CharGrids savedGrids_;
    CollectionRecord vehicleGrid_[2];
    chartypes::test::CollectedTypes collected_{77, 78};
    hubtest::DrawnIcons icons_{16};
    hubtest::DrawnBars bars_; // the door's bar, read back from the panel's segments // the players' icons, read back as the real icon draw gives them
    HubHudSources savedHud_;
    HubState savedHub_;
    float savedText_ = 0.0f;
    ScreenFadeTable savedFade_;
    float savedFreeze_ = 0.0f;
    MenuInputState savedInput_;
    CharacterInstance slotCharacters_[2];
    PlayerPadFor pads_[2];
    void Present(int32_t player) { pads_[player].Give(&slotCharacters_[player]); }
    CharacterInstance* savedSlots_[2] = {};
    LevelRecord doorLevels_[2];
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
};

TEST_F(HubMenuDrawTest, TheLevelOptionsListIsCentredWithTheOptionHighlightedAndFreePlayDimmedUntilTheStory)
{
    gHubMenuOptions.option = 1;
    LevelOptions_Draw(false);
    const Printed* story = Find("Story");
    const Printed* free = Find("Free Play");
    ASSERT_NE(story, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_NEAR(story->y, 0.1f, 1e-4f);
    EXPECT_NEAR(free->y, -0.1f, 1e-4f);
    EXPECT_NEAR(story->scale, 0.7f, 1e-4f);
    EXPECT_TRUE(Colour(story, kNormal));
    EXPECT_TRUE(Colour(free, kHighlightB)) << "the option in the menu's highlight colour";
    EXPECT_EQ(story->alpha, 128);
    EXPECT_EQ(free->alpha, 0x20) << "free play dimmed while the story is not done";
    EXPECT_NE(Find("Alpha"), nullptr) << "the hub area's summary above";
    EXPECT_EQ(PromptWords(false), (std::vector<std::string>{"Select", "Back", "Selecting"}));
    EXPECT_TRUE(PromptWords(true).empty()) << "only the present player's strip";

    // A finished story replays; in challenge mode a challenge area adds a third line.
    prompts_.Clear();
    InTheFirstArea(kAreaChallenge, true);
    const PlayState keptPlay = gPlayState;
    gPlayState.challengeMode = 1;
    gMenuText.blend = 0.25f;
    LevelOptions_Draw(false);
    ASSERT_NE(Find("Replay Story"), nullptr);
    ASSERT_NE(Find("Challenge"), nullptr);
    EXPECT_NEAR(Find("Replay Story")->y, 0.2f, 1e-4f);
    EXPECT_NEAR(Find("Challenge")->y, -0.2f, 1e-4f);
    EXPECT_EQ(Find("Free Play")->alpha, 128);
    const uint8_t blended[3] = {uint8_t(127 * 0.75f), uint8_t(255 * 0.25f), 255};
    EXPECT_TRUE(Colour(Find("Free Play"), blended)) << "the two highlight colours blended";
    gPlayState = keptPlay;
}

TEST_F(HubMenuDrawTest, ClosingMenusFadeOutAndDrawNothingHiddenCoveredOrLate)
{
    struct Case {
        int32_t state;
        float timer;
        bool covered, hidden;
        int32_t alpha; // of the story line; -1 nothing drawn
    };
    const float f = 1.0f - std::sin(3.14159265f / 4.0f);
    const Case cases[] = {
        {kHubMenuChoosing, 0.0f, false, false, 128},
        {kHubMenuClosing, 0.3f, false, false, int32_t(128.0f * f)},
        {kHubMenuClosing, 0.5f, false, false, -1}, // from 0.5 s on
        {kHubMenuStoryPending, 0.1f, true, false, -1},
        {kHubMenuChoosing, 0.0f, true, false, 128}, // only a pending state hides under a transition
        {kHubMenuChoosing, 0.0f, false, true, -1},
    };
    for (const Case& c : cases) {
        prompts_.Clear();
        gHubMenuOptions.state = c.state;
        gHubMenuOptions.timer = c.timer;
        gHubMenuOptions.delay = kHubMenuCloseDelay;
        SetCovered(c.covered);
        gMenuText.hideText = c.hidden ? 1 : 0;
        LevelOptions_Draw(false);
        const Printed* story = Find("Story");
        if (c.alpha < 0) {
            EXPECT_EQ(story, nullptr) << c.state << " " << c.timer;
            continue;
        }
        ASSERT_NE(story, nullptr) << c.state << " " << c.timer;
        EXPECT_NEAR(story->alpha, c.alpha, 1) << c.state << " " << c.timer;
        EXPECT_EQ(PromptWords(false).empty(), c.state != kHubMenuChoosing || c.covered)
            << "prompts only while choosing, and not under a transition";
    }

    // Over the episode menu the list fades in with the menu's title fade.
    prompts_.Clear();
    SetCovered(false);
    gMenuText.hideText = 0;
    gHubMenuOptions.state = kHubMenuChoosing;
    OverTheEpisodeMenu();
    gMenuInput.fade = 0.5f;
    LevelOptions_Draw(false);
    ASSERT_NE(Find("Story"), nullptr);
    EXPECT_EQ(Find("Story")->alpha, 64);
}

TEST_F(HubMenuDrawTest, TheDoorOptionsNameTheDestinationOfTheOptionAndBarItsProgress)
{
    gHubMenuOptions.optionFade = 0.5f;
    LevelOptions_Draw(true);
    const Printed* first = Find("First Door");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->y, -0.745f, 1e-4f);
    EXPECT_NEAR(first->scale, 0.75f, 1e-4f);
    EXPECT_TRUE(Colour(first, kNormal));
    EXPECT_EQ(first->alpha, 64) << "fade times the option fade";
    EXPECT_EQ(Find("Alpha"), nullptr) << "no area panel for a door";
    ASSERT_EQ(bars_.Bars().size(), 1u);
    EXPECT_EQ(bars_.Bars()[0].value, 0u);
    EXPECT_FLOAT_EQ(bars_.Bars()[0].y, -0.62f);

    prompts_.Clear(), bars_.Clear();
    gHubMenuOptions.option = 1;
    LevelDone();
    LevelOptions_Draw(true);
    const uint8_t pink[3] = {255, 0, 191};
    EXPECT_TRUE(Colour(Find("Second Door"), pink));
    EXPECT_EQ(Find("First Door"), nullptr);
    ASSERT_EQ(bars_.Bars().size(), 1u);
    EXPECT_EQ(bars_.Bars()[0].value, 100u);
    EXPECT_EQ(Find("Free Play")->alpha, 128) << "a door level marked done offers free play";
}

TEST_F(HubMenuDrawTest, TheBuilderDoorNumbersItsTutorialAndGivesThePlayerTwoNoBackPrompt)
{
    BuilderDoor_Draw();
    ASSERT_EQ(Lines().size(), 1u) << "no progress: only the play line";
    EXPECT_EQ(Lines()[0].text, "Play");
    EXPECT_NEAR(Lines()[0].y, 0.0f, 1e-4f);
    ASSERT_EQ(icons_.icons().size(), 2u);
    EXPECT_EQ(icons_.icons()[0].type, 11) << "the players' slot characters";
    EXPECT_FLOAT_EQ(icons_.icons()[0].x, -0.775f);
    EXPECT_FLOAT_EQ(icons_.icons()[1].x, 0.775f);
    EXPECT_FLOAT_EQ(icons_.icons()[0].y, 0.745f);
    EXPECT_FLOAT_EQ(icons_.icons()[0].scale, 0.16f);
    EXPECT_FLOAT_EQ(icons_.icons()[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(icons_.icons()[1].alpha, 0.5f) << "an absent player's icon at half alpha";
    EXPECT_EQ(PromptWords(false), (std::vector<std::string>{"Select", "Back", "Selecting"}));
    // With the second player present, the second strip has no back prompt.
    prompts_.Clear();
    Present(1);
    BuilderDoor_Draw();
    EXPECT_EQ(PromptWords(false), (std::vector<std::string>{"Select", "Back", "Selecting"}));
    EXPECT_EQ(PromptWords(true), (std::vector<std::string>{"Select", "Selecting"}));

    prompts_.Clear();
    LevelDone();
    gTutorialStep = 3;
    BuilderDoor_Draw();
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[0].text, "Replay");
    EXPECT_EQ(Lines()[1].text, "Build");
    EXPECT_EQ(Lines()[2].text, "Tutorial 3");

    // The frame before it closes, under a covering transition: nothing.
    prompts_.Clear(), icons_.icons().clear();
    gHubMenuOptions.state = kHubMenuClosing;
    SetCovered(true);
    BuilderDoor_Draw();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(icons_.icons().empty());
}

TEST_F(HubMenuDrawTest, TheEpisodeMenuListsItsAreasByNameTextOrName)
{
    gEpisodeMenuEntry = 1;
    EXPECT_EQ(EpisodeMenu_EntryCount(), 4) << "the open episode's four areas";
    EpisodeMenu_Draw();
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[0].text, "Alpha");
    EXPECT_EQ(Lines()[1].text, "beta") << "the name when the text is missing";
    EXPECT_TRUE(Colour(&Lines()[1], kHighlightB));
    EXPECT_EQ(Lines()[0].alpha, 128);
    ASSERT_EQ(icons_.icons().size(), 2u);
    EXPECT_EQ(icons_.icons()[0].type, 11) << "the player's slot character";
    EXPECT_EQ(PromptWords(false), (std::vector<std::string>{"Select", "Back", "Selecting"}));
}

TEST_F(HubMenuDrawTest, TheSpecialMenuNamesItsBonusAreasDimsTheVehicleLineAndFadesWithTheFreeze)
{
    gEpisodeSpecial.episode = 0;
    gEpisodeSpecial.area = 0;
    gEpisodeSpecial.option = 1;
    EpisodeSpecial_Draw();
    const Printed* super = Find("Superstory");
    const Printed* bonus = Find("Character Bonus (Trial)");
    const Printed* vehicle = Find("Vehicle Bonus (Wheels)");
    ASSERT_NE(super, nullptr);
    ASSERT_NE(bonus, nullptr);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_NEAR(super->y, 0.325f, 1e-4f);
    EXPECT_NEAR(bonus->y, 0.125f, 1e-4f);
    EXPECT_NEAR(vehicle->y, -0.075f, 1e-4f);
    EXPECT_TRUE(Colour(bonus, kHighlightB));
    EXPECT_EQ(vehicle->alpha, 32) << "no vehicle character: a quarter";
    EXPECT_EQ(PromptWords(false), (std::vector<std::string>{"Select", "Back"})) << "no fifth prompt";

    // Freezing: the list loses its highlight and fades; at 1 it is gone.
    prompts_.Clear();
    gCharGrids.vehicle.count = 2;
    gFreezeFade = 0.5f;
    EpisodeSpecial_Draw();
    ASSERT_NE(Find("Vehicle Bonus (Wheels)"), nullptr);
    EXPECT_NEAR(Find("Superstory")->alpha, 128.0f * (1.0f - std::sin(3.14159265f / 4.0f)), 1.0f);
    EXPECT_TRUE(Colour(Find("Character Bonus (Trial)"), kNormal));
    EXPECT_TRUE(PromptWords(false).empty());
    prompts_.Clear();
    gFreezeFade = 1.0f;
    EpisodeSpecial_Draw();
    EXPECT_EQ(Find("Superstory"), nullptr);

    // Without an episode: one line, the area's name text, higher up.
    prompts_.Clear();
    gFreezeFade = 0.0f;
    gEpisodeSpecial.episode = -1;
    gEpisodeSpecial.area = 2;
    EpisodeSpecial_DrawList(true, 1.0f);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].text, "Trial");
    EXPECT_NEAR(Lines()[0].y, 0.125f, 1e-4f);
}

TEST_F(HubMenuDrawTest, ANumberGoesIntoTheFirstNumberFieldAndTheTextIsNeverAFormat)
{
    struct Case {
        const char* text;
        int32_t size;
        const char* out;
    };
    const Case cases[] = {
        {"Tutorial %d", 64, "Tutorial 4"},
        {"%i of four", 64, "4 of four"},
        {"%d and %d", 64, "4 and %d"},
        {"%s %n %x", 64, "%s %n %x"}, // kept as it stands, never read as a format
        {"100%", 64, "100%"},
        {"Tutorial %d", 6, "Tutor"},
        {"", 64, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        HubMenus_FormatNumber(c.text, 4, out, c.size);
        EXPECT_STREQ(out, c.out) << c.text;
    }
    char out[4] = "xyz";
    HubMenus_FormatNumber(nullptr, 1, out, 4);
    EXPECT_STREQ(out, "");
}

// The game's own door names: the selected level for the first option, the
// second destination for the others; a level without a name text shows its name.
TEST(HubMenuDrawDoor, TheDoorOptionsNameTheSelectedAndTheSecondDestination)
{
    LevelRecord* const keptLevels = gLevels;
    const int32_t keptCount = gLevelCount;
    const HubState keptHub = gHub;
    LevelRecord levels[2];
    std::strcpy(levels[0].name, "Street");
    std::strcpy(levels[1].name, "Tower");
    gLevels = levels;
    gLevelCount = 2;
    gHub.selectedLevel = 1;
    gHub.secondDestination = 0;
    EXPECT_STREQ(HubMenus_DoorDestination(false), "Tower");
    EXPECT_STREQ(HubMenus_DoorDestination(true), "Street");
    gHub.secondDestination = -1;
    EXPECT_EQ(HubMenus_DoorDestination(true), nullptr) << "no second destination";
    gHub.selectedLevel = 5;
    EXPECT_EQ(HubMenus_DoorDestination(false), nullptr) << "outside the table";
    gHub = keptHub;
    gLevels = keptLevels;
    gLevelCount = keptCount;
}

} // namespace
