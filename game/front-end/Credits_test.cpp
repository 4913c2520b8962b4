#include "game/front-end/Credits.h"

#include "game/hud/KuboapiText.h"
#include "ry2api/rycore/rystringbank.h"

#include "game/app/KuboGameFramework.h"

#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LangText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/WorldLoad.h"
#include "game/sound/AudioOptions.h"
#include "game/transitions/ScreenFade.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameMusic.h"
#include "game/controls/GamePads.h"
#include "game/progress/SaveData.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The credits print through the real text printer (the level's own font is
// the printer's second font) and play their sounds and set the music volume
// on the framework's real sound thing.
struct CreditsTest : ::testing::Test {
    game::test::PrintedText printed;
    game::test::GameSounds sounds{274, 64};
    WorldInfo world;
    WorldInfo* savedWorld = gCurrentWorld;
    CreditsState savedState = gCredits;
    uint32_t savedLanguage = gGameLanguage;
    float savedFrame = Game_FrameTime;
    uint8_t savedCutscene = 0;
    ScreenFadeTable savedFade;
    decltype(gPadMasks) savedMasks = gPadMasks;
    MenuState menu{}; // the menu level the credits page runs on
    std::vector<uint8_t> region = std::vector<uint8_t>(sizeof(CreditLine) * kCreditLineCapacity + 16384);

    void SetUp() override
    {
        ASSERT_TRUE(sounds.ok());
        CreditStyles_Reset();
        gCredits = CreditsState{};
        world.secondaryFont = printed.Second();
        gCurrentWorld = &world;
        // No cutscene plays and no transition covers the screen unless a test says so.
        savedCutscene = gCutscenePlaying;
        gCutscenePlaying = 0;
        savedFade = gScreenFadeTable;
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld;
        gCutscenePlaying = savedCutscene;
        gScreenFadeTable = savedFade;
        gPadMasks = savedMasks;
        gCredits = savedState;
        CreditStyles_Reset();
        gGameLanguage = savedLanguage;
        Game_FrameTime = savedFrame;
    }
    std::vector<game::test::PrintedText::Run>& Drawn() { return printed.runs(); }
    bool Secondary(const game::test::PrintedText::Run& run) { return run.font == printed.Second(); }
    // The run of a box printed straight through the printer, in its box width, not kept.
    game::test::PrintedText::Run Reference(const char* text, float x, float y, float scale, uint32_t flags,
                                          float width)
    {
        const size_t before = Drawn().size();
        GUIText_PrintBox(text, x, y, 1.0f, scale, scale, scale, flags, 255, 255, 255, width, 1, nullptr, false, 128,
                         false);
        const game::test::PrintedText::Run run = Drawn().at(before);
        Drawn().resize(before);
        return run;
    }
    // The volumes of the voices of a game sound playing now.
    static std::vector<float> Volumes(int32_t id)
    {
        std::vector<float> out;
        for (const SfxVoiceSlot& slot : gSoundSystem->voices)
            if (slot.object && slot.object->sampleAsked == gGameSfx.samples[id])
                out.push_back(slot.object->volumeFactor);
        return out;
    }
    static float MusicVolume() { return gSoundSystem->music.kindVolumes[0]; }
    int32_t Load(std::string text)
    {
        uint8_t* cursor = region.data();
        RyParser* p = RyParOpenMem("credits.txt", text.data(), static_cast<uint32_t>(text.size()));
        const int32_t ok = Credits_Read(p, &cursor, region.data() + region.size());
        if (p)
            RyParCloseFile(p);
        return ok;
    }
    const CreditLine& Line(int32_t i) const { return gCredits.lines[i]; }
    void Frames(float seconds, float dt = 0.05f)
    {
        Game_FrameTime = dt;
        for (long n = std::lround(seconds / dt); n > 0; --n)
            Credits_Update(&menu);
    }
};

TEST_F(CreditsTest, TitleAndNameShareARow)
{
    ASSERT_EQ(Load("title \"Producer\"\nname \"A. Person\"\n"), 1);
    ASSERT_EQ(gCredits.lineCount, 2);
    EXPECT_FLOAT_EQ(Line(0).y, Line(1).y);
    EXPECT_FLOAT_EQ(Line(0).x, -0.015f);
    EXPECT_EQ(Line(0).alignment, 9);
    EXPECT_FLOAT_EQ(Line(1).x, 0.015f);
    EXPECT_EQ(Line(1).alignment, 3);
    EXPECT_STREQ(Line(1).text, "A. Person");
    // P moved by one name step (0.2 x 0.45 / 0.6).
    EXPECT_NEAR(gCredits.rollLength, 0.15f + 2.2f, 1e-5f);
}

TEST_F(CreditsTest, ThanksFillThreeColumnsThenANewRow)
{
    Load("thanks a\nthanks b\nthanks c\nthanks d\n");
    ASSERT_EQ(gCredits.lineCount, 4);
    EXPECT_FLOAT_EQ(Line(0).x, -0.6f);
    EXPECT_FLOAT_EQ(Line(1).x, 0.0f);
    EXPECT_FLOAT_EQ(Line(2).x, 0.6f);
    EXPECT_FLOAT_EQ(Line(3).x, -0.6f);
    EXPECT_FLOAT_EQ(Line(0).y, Line(2).y);
    EXPECT_NEAR(Line(3).y - Line(0).y, 0.1f, 1e-6f);
}

TEST_F(CreditsTest, GapsBetweenHeadingsCompaniesAndCredits)
{
    Load("company \"Studio\"\nheading \"Design\"\ncredit \"someone\"\ncompany \"Other\"\n");
    ASSERT_EQ(gCredits.lineCount, 4);
    EXPECT_FLOAT_EQ(Line(0).y, 0.0f);
    EXPECT_EQ(Line(0).flags & kCreditLineCompany, kCreditLineCompany);
    // No gap before a heading after a company line.
    EXPECT_NEAR(Line(1).y, 0.2f, 1e-6f);
    const float creditY = Line(2).y;
    EXPECT_NEAR(creditY, 0.2f + 0.2f * 0.4f / 0.6f, 1e-6f);
    // A company line after a credit line: one credit step, then a 0.2 gap.
    EXPECT_NEAR(Line(3).y, creditY + 0.15f + 0.2f, 1e-5f);
    // A heading not after a company line has its gap.
    Load("credit x\nheading y\n");
    EXPECT_NEAR(Line(1).y, 0.15f + 0.2f * 0.4f / 0.6f, 1e-5f);
}

TEST_F(CreditsTest, DurationScaleColourAndFilters)
{
    Load("duration 0\nduration 60\nduration 90\n");
    EXPECT_FLOAT_EQ(gCredits.duration, 60.0f);
    Load("duration 0\n");
    EXPECT_FLOAT_EQ(gCredits.duration, 120.0f);

    Load("credit scale -0.5\ncredit colour 2, 0.5, -1, 0.5\ncredit \"tinted\"\ncredit colour 0\n");
    EXPECT_FLOAT_EQ(gCreditStyles[kCreditCredit].size, 0.5f);
    ASSERT_EQ(gCredits.lineCount, 1);
    EXPECT_EQ(Line(0).red, 255);
    EXPECT_EQ(Line(0).green, 127);
    EXPECT_EQ(Line(0).blue, 0);
    EXPECT_EQ(Line(0).alpha, 64);
    EXPECT_FLOAT_EQ(Line(0).size, 0.5f);
    // A later load keeps the size and starts again from the default colours.
    Load("credit again\n");
    EXPECT_FLOAT_EQ(Line(0).size, 0.5f);
    EXPECT_EQ(Line(0).green, 255);

    const char* filtered = "french_only credit \"fr\"\n360_only credit \"console\"\npc_only credit \"pc\"\n"
                           "bink\nunknown credit x\ncredit\ncredit_only credit y\n";
    gGameLanguage = 5;
    Load(filtered);
    ASSERT_EQ(gCredits.lineCount, 2);
    EXPECT_STREQ(Line(0).text, "fr");
    EXPECT_STREQ(Line(1).text, "pc");
    gGameLanguage = 2;
    Load(filtered);
    ASSERT_EQ(gCredits.lineCount, 1);
    EXPECT_STREQ(Line(0).text, "pc");
}

TEST_F(CreditsTest, RollPlacesLinesAndStopsAtAnEmptyText)
{
    Load("credit a\ncredit \"\"\ncredit c\n");
    ASSERT_EQ(gCredits.lineCount, 3);
    EXPECT_EQ(Line(1).text, nullptr);
    gCredits.elapsed = 1.0f;
    gCredits.duration = 1.0f; // R = roll length
    Credits_Draw();
    ASSERT_EQ(Drawn().size(), 0u) << "R past every line's window";
    gCredits.elapsed = 0.0f;
    Credits_Draw();
    ASSERT_EQ(Drawn().size(), 1u) << "drawing stops at the line without text";
    EXPECT_EQ(Drawn()[0].text, "a");
    EXPECT_FLOAT_EQ(Drawn()[0].y,
                    Reference("a", Line(0).x, -1.0f, Line(0).size, Line(0).alignment, gCreditStyles[Line(0).kind].boxWidth).y);

    gCredits.duration = 60.0f;
    gCredits.rollLength = 12.2f;
    gCredits.elapsed = 30.0f;
    EXPECT_NEAR(Credits_RollPosition(), 6.1f, 1e-5f);

    // Company lines are drawn in the level's font, white, at 0.75 of their size.
    Drawn().clear();
    Load("credit colour 1 0 0 1\ncompany Studio\n");
    gCredits.elapsed = 0.0f;
    gCredits.duration = 60.0f;
    gCredits.fade = 0.5f;
    Credits_Draw();
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].text, "Studio");
    EXPECT_TRUE(Secondary(Drawn()[0]));
    // Read back from the glyphs' corners, the scale is good to a few parts in ten million.
    EXPECT_NEAR(Drawn()[0].scale, Reference("Studio", 0.0f, 0.0f, 0.45f, 0, 1.7f).scale, 1e-6f) << "0.75 of 0.6";
    EXPECT_GT(Drawn()[0].Red(), 0);
    EXPECT_EQ(Drawn()[0].Green(), Drawn()[0].Red()) << "white, whatever the line's colour";
    EXPECT_EQ(Drawn()[0].Blue(), Drawn()[0].Red());
    EXPECT_EQ(Drawn()[0].Alpha(), 64);
    EXPECT_EQ(GUIText_CurrentFont(), printed.Main()) << "the level's font only for the line";
}

TEST_F(CreditsTest, LineTableHoldsAThousandLinesAndNeedsItsRegion)
{
    std::string text;
    for (int i = 0; i < 1005; ++i)
        text += "credit n" + std::to_string(i) + "\n";
    text += "duration 30\n";
    Load(text);
    EXPECT_EQ(gCredits.lineCount, kCreditLineCapacity);
    EXPECT_FLOAT_EQ(gCredits.duration, 30.0f);
    // A region too small for the table reads nothing.
    std::vector<uint8_t> small(64);
    uint8_t* cursor = small.data();
    std::string one = "credit a\n";
    RyParser* p = RyParOpenMem("c.txt", one.data(), static_cast<uint32_t>(one.size()));
    EXPECT_EQ(Credits_Read(p, &cursor, small.data() + small.size()), 0);
    RyParCloseFile(p);
    EXPECT_EQ(gCredits.lineCount, 0);
    EXPECT_EQ(gCredits.lines, nullptr);
    Credits_Draw();
    EXPECT_TRUE(Drawn().empty() || Drawn().back().text != "a");
}

TEST_F(CreditsTest, CompletionAndTitleCard)
{
    char text[16];
    // The save record holds 350 of the game's 400 completion points.
    const CompletionTotals savedTotals = gCompletion;
    {
        ScopedSaveData save;
        ASSERT_TRUE(save.allocated());
        gCompletion.maximum = 400;
        Completion_AddPoints(350);
        Credits_CompletionText(text, sizeof text);
        EXPECT_STREQ(text, "87.5%");
    }
    Credits_CompletionText(text, sizeof text);
    EXPECT_STREQ(text, "0.0%") << "no save record: no points";
    gCompletion = savedTotals;

    // The card's first two lines are the game texts 133 and 134, in the bank's
    // language; the option screens' words are texts of their own.
    ry::test::FileLayerRoot root;
    root.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\nCREDITS_HEADING All KuboAPI \"Line one\"\n"
                           "CREDITS_TITLE All KuboAPI \"Line two\"\n"
                           "WIDESCREEN All KuboAPI \"Widescreen\"\nVIBRATION All KuboAPI \"Vibration\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    const KuboapiText savedText = gKuboapiText;
    std::vector<uint8_t> textRegion(1 << 16);
    uint8_t* cursor = textRegion.data();
    uint8_t* const end = textRegion.data() + textRegion.size();
    gKuboapiText.InitWithCount(kKuboTextCount, &cursor, &end);
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = nullptr; // no level: no chapter title
    gCredits.titleCardTimer = 0.0f;
    Credits_DrawTitleCard(nullptr);
    gCurrentWorld = savedWorld;
    gKuboapiText = savedText;
    RyStringBankLoad("none", "LABEL", "ENGLISH");
    EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"Line one", "Line two", "Testers of the Big Game"}));
    ASSERT_FALSE(Drawn().empty());
    EXPECT_EQ(Drawn()[0].Alpha(), 0);
    EXPECT_TRUE(sounds.Playing().empty());
    // The sounds play once each, in order, as their lines first show.
    struct Step {
        float t;
        std::vector<float> volumes; // of the card's sound playing afterwards
    };
    const Step steps[] = {{0.6f, {0.4f}}, {0.7f, {0.4f}}, {2.5f, {0.4f, 0.15f}}, {3.5f, {0.4f, 0.15f, 0.35f}},
                          {4.0f, {0.4f, 0.15f, 0.35f}}};
    for (const Step& step : steps) {
        gCredits.titleCardTimer = step.t;
        Credits_DrawTitleCard(nullptr);
        EXPECT_EQ(Volumes(274), step.volumes) << step.t;
    }
    EXPECT_EQ(gCredits.titleCardSounds, 3);
    EXPECT_EQ(Drawn().back().Alpha(), 255);
}

TEST_F(CreditsTest, TheChapterTitleIsTheLevelsAreaNameForChaptersZeroToFive)
{
    const auto title = Credits_ChapterTitle;
    WorldInfo* savedWorld = gCurrentWorld;
    AreaRecord* savedAreas = gAreas;
    const int32_t savedCount = gAreaCount;
    std::vector<AreaRecord> areas(7);
    const char* names[7] = {"Chapter A", "Chapter B", "Chapter C", "Chapter D", "Chapter E", "Chapter F", "Extra"};
    for (int i = 0; i < 7; ++i)
        areas[i].nameText = names[i];
    gAreas = areas.data();
    gAreaCount = 7;
    WorldInfo world;
    LevelRecord level;
    std::strcpy(level.name, "lvl");
    level.nameText = "Level Own Name";
    world.level = &level;

    gCurrentWorld = nullptr;
    EXPECT_EQ(title(), nullptr); // the card then shows its fallback line
    gCurrentWorld = &world;
    struct Case {
        uint8_t index;
        const char* expected;
    } cases[] = {{0, "Chapter A"}, {5, "Chapter F"}, {6, "Level Own Name"}, {255, "Level Own Name"},
                 {200, "Level Own Name"}};
    for (const Case& k : cases) {
        level.areaIndex = k.index;
        EXPECT_STREQ(title(), k.expected) << int(k.index);
    }
    // A chapter past the loaded table, or one without a name, keeps the level's text.
    level.areaIndex = 3;
    gAreaCount = 3;
    EXPECT_STREQ(title(), "Level Own Name");
    gAreaCount = 7;
    areas[3].nameText = nullptr;
    level.nameText = nullptr;
    EXPECT_STREQ(title(), "lvl");

    gCurrentWorld = savedWorld;
    gAreas = savedAreas;
    gAreaCount = savedCount;
}

TEST_F(CreditsTest, PhasesFromSkipToTheNextLevel)
{
    // The level after the credits is the pending one.
    std::vector<LevelRecord> levels(2);
    levels[0].index = 0, levels[1].index = 1;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    LevelRecord* const savedPending = gPendingLevel;
    const int32_t savedIndex = gCurrentLevelIndex;
    const uint8_t savedChange = gLevelChangePending;
    gLevels = levels.data();
    gLevelCount = 2;
    gPendingLevel = &levels[1];
    gCurrentLevelIndex = -1;
    gLevelChangePending = 0;
    Credits_Reset();
    gCredits.duration = 120.0f;
    // The title card runs while the cut-scene plays, and only uncovered.
    gCutscenePlaying = 1;
    Frames(0.5f);
    EXPECT_NEAR(gCredits.titleCardTimer, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(gCredits.elapsed, 0.0f);
    gCutscenePlaying = 0;

    Frames(1.0f);
    EXPECT_NEAR(gCredits.elapsed, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gCredits.exitTimer, 0.0f);
    // The menu level's presses hold the skip mask for a frame.
    gPadMasks[12] = 0x800;
    menu.outputs[4] = 0x800;
    Frames(0.05f);
    EXPECT_GT(gCredits.exitTimer, 0.0f);
    menu.outputs[4] = 0;
    Frames(1.0f);
    EXPECT_EQ(gCredits.phase, 0);
    EXPECT_LT(gCredits.fade, 0.1f);
    EXPECT_NEAR(MusicVolume(), gCredits.fade, 1e-6f);
    Frames(0.1f); // the exit timer reaches 1.1 on the second frame
    ASSERT_EQ(gCredits.phase, 1) << "1.1 s after the skip";
    EXPECT_FLOAT_EQ(gCredits.fade, 0.0f);

    const GameMusicState savedMusic = gGameMusic;
    gGameMusic.cutsceneMusic = 5;
    Frames(0.5f);
    EXPECT_EQ(gGameMusic.cutsceneMusic, -1) << "the music was stopped";
    gGameMusic = savedMusic;
    EXPECT_NEAR(gCredits.fade, std::sin(0.5f * 3.14159265f / 2.0f), 2e-3f);
    Frames(0.5f);
    ASSERT_EQ(gCredits.phase, 2);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{64});
    // Phase 3 waits for 3 s and for the system menu to close.
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPage = gKuboGameFramework.apiMenuFlow.currentPage;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.apiMenuFlow.currentPage = 20; // a system menu page is up
    Frames(3.5f);
    EXPECT_EQ(gCredits.phase, 2);
    gKuboGameFramework.apiMenuFlow.currentPage = 0;
    Frames(0.05f);
    gKuboGameFramework.apiMenuFlow.currentPage = savedPage;
    gGameFramework = savedFramework;
    ASSERT_EQ(gCredits.phase, 3);
    Frames(1.05f);
    EXPECT_EQ(gLevelChangePending, 0);
    Frames(0.1f);
    EXPECT_EQ(gLevelChangePending, 1) << "the credits ask for the level after them";
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_EQ(gPendingLevel, nullptr);
    EXPECT_FLOAT_EQ(gCredits.fade, 0.0f) << gCredits.elapsed;

    float duration = 0.0f, fade = -1.0f;
    int32_t phase = -1;
    Credits_GetState(&duration, &phase, &fade);
    EXPECT_EQ(phase, 3);
    EXPECT_FLOAT_EQ(duration, 120.0f);
    EXPECT_FLOAT_EQ(fade, 0.0f);
    Game_SetLoading(0);
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gPendingLevel = savedPending;
    gCurrentLevelIndex = savedIndex;
    gLevelChangePending = savedChange;
}

TEST_F(CreditsTest, FilesOfTheGameLanguageOrEnglishThroughTheFileLayer)
{
    ry::test::FileLayerRoot root;
    char path[64];
    Credits_MakeFilePath(path, sizeof path, 5);
    EXPECT_STREQ(path, "stuff\\text\\french_credits.txt");
    Credits_MakeFilePath(path, 0, 5);
    root.Write("stuff\\text\\english_credits.txt", "credit \"In English\"\n");
    root.Write("stuff\\text\\german_credits.txt", "credit \"Auf Deutsch\"\n");
    uint8_t* cursor = region.data();
    gGameLanguage = 4;
    Credits_Load(nullptr, &cursor, region.data() + region.size());
    ASSERT_EQ(gCredits.lineCount, 1);
    EXPECT_STREQ(Line(0).text, "Auf Deutsch");
    // No French file: the English lines.
    cursor = region.data();
    gGameLanguage = 5;
    Credits_Load(nullptr, &cursor, region.data() + region.size());
    ASSERT_EQ(gCredits.lineCount, 1);
    EXPECT_STREQ(Line(0).text, "In English");
    // Neither file: nothing, the default duration.
    root.Clear();
    cursor = region.data();
    Credits_Load(nullptr, &cursor, region.data() + region.size());
    EXPECT_EQ(gCredits.lineCount, 0);
    EXPECT_FLOAT_EQ(gCredits.duration, 120.0f);
}

} // namespace

// The game's own services on the real state: the skip mask, the save record's
// music setting and completion, the status level and the next level request.
TEST_F(CreditsTest, TheGameServicesReadThePlayStateAndMoveOnOnce)
{
    const auto savedMasks = gPadMasks;
    uint8_t* savedOptions = gSaveData.options;
    const uint8_t savedCutscene = gCutscenePlaying;
    WorldInfo* savedWorld = gCurrentWorld;
    LevelRecord* savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    LevelRecord* savedStatus = gStatusLevel;
    LevelRecord* savedPending = gPendingLevel;
    LevelRecord* savedTitles = gTitlesLevel;
    const int32_t savedIndex = gCurrentLevelIndex;
    const uint8_t savedChange = gLevelChangePending;
    const LevelSelectionState savedSelection = gLevelSelection;

    gPadMasks[12] = 0x840;
    MenuState state{};
    struct Press {
        int32_t pressed, skip;
    } presses[] = {{0, 0}, {0x800, 1}, {0x40, 1}, {0x10, 0}, {0x850, 1}};
    for (const Press& p : presses) {
        state.outputs[4] = p.pressed;
        EXPECT_EQ(Credits_SkipPressed(&state), p.skip) << p.pressed;
    }
    EXPECT_EQ(Credits_SkipPressed(nullptr), 0);

    gSaveData.options = nullptr;
    EXPECT_FLOAT_EQ(Credits_MusicSetting(), 1.0f);
    uint8_t options[16] = {};
    auto* audio = reinterpret_cast<AudioOptions*>(options + kAudioOptionsOffset);
    audio->music = 8;
    audio->master = 5;
    gSaveData.options = options;
    EXPECT_FLOAT_EQ(Credits_MusicSetting(), 0.4f);
    audio->master = 10;
    EXPECT_FLOAT_EQ(Credits_MusicSetting(), 0.8f);

    // The fade-out's stop resets the music state (the sound layer is absent here).
    const GameMusicState savedMusic = gGameMusic;
    gGameMusic.cutsceneMusic = 5;
    gGameMusic.holdTimer = 2.0f;
    Credits_StopMusic();
    EXPECT_EQ(gGameMusic.cutsceneMusic, -1);
    EXPECT_FLOAT_EQ(gGameMusic.holdTimer, 0.0f);
    gGameMusic = savedMusic;

    std::vector<LevelRecord> levels(3);
    for (int32_t i = 0; i < 3; ++i)
        levels[i].index = static_cast<int16_t>(i);
    levels[1].flags |= kLevelHub;
    gLevels = levels.data();
    gLevelCount = 3;
    WorldInfo world;
    world.level = &levels[2];
    gCurrentWorld = &world;
    gStatusLevel = &levels[2];
    EXPECT_TRUE(Credits_CurrentLevelIsStatus());
    gStatusLevel = &levels[0];
    EXPECT_FALSE(Credits_CurrentLevelIsStatus());

    // A pending level is taken once and cleared; the repeats of the following
    // frames leave the change as asked.
    gLevelChangePending = 0;
    gCurrentLevelIndex = -1;
    gPendingLevel = &levels[2];
    Credits_RequestNextLevel();
    EXPECT_EQ(gPendingLevel, nullptr);
    EXPECT_EQ(gCurrentLevelIndex, 2);
    EXPECT_EQ(gLevelChangePending, 1);
    Credits_RequestNextLevel();
    EXPECT_EQ(gCurrentLevelIndex, 2);
    // Without one the game goes to the hub level.
    gLevelChangePending = 0;
    Credits_RequestNextLevel();
    EXPECT_EQ(gCurrentLevelIndex, 1);
    Game_SetLoading(0);

    gPadMasks = savedMasks;
    gSaveData.options = savedOptions;
    gCutscenePlaying = savedCutscene;
    gCurrentWorld = savedWorld;
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gStatusLevel = savedStatus;
    gPendingLevel = savedPending;
    gTitlesLevel = savedTitles;
    gCurrentLevelIndex = savedIndex;
    gLevelChangePending = savedChange;
    gLevelSelection = savedSelection;
}
