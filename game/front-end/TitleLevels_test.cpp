#include "game/front-end/TitleLevels.h"

#include "game/characters/Players.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/Credits.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LangText.h"
#include "game/front-end/LevelEnd.h"
#include "game/hud/TitleLogo.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/transitions/ScreenFade.h"
#include "game/basics/GameMaths.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/MenuStack.h"
#include "game/app/KuboGameFramework.h"
#include "tools/testmain/TestSupport.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/rycore/rymaths.h"
#include "game/gizmos/LitDrawTestSupport_test.h"

#include "game/hub/HubLevels.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class TitleLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = gGameLanguage;
        savedFrame_ = Game_FrameTime;
        savedDemo_ = gLevelFlow.demoFlag;
        gLevelFlow.demoFlag = 0;
        keep_(gMenuSystem); // the title's start opens its menu on the real stack
        Menu_ResetStack();      // and no menu is open before it
    }
    void TearDown() override
    {
        gGameLanguage = savedLanguage_;
        Game_FrameTime = savedFrame_;
        gLevelFlow.demoFlag = savedDemo_;
        gFrontEndTitle = FrontEndTitleState{};
        gTitleLogo = TitleLogoState{};
        gCredits = CreditsState{};
        gSpecialRun = SpecialRunState{};
        LevelsTest_ClearCatalogues();
        gCurrentLevelIndex = -1;
        keep_.Restore();
    }
    ry::test::KeptGlobals keep_;
    uint32_t savedLanguage_ = 0;
    float savedFrame_ = 0.0f;
    uint8_t savedDemo_ = 0;
    // A scene file at a game path, stored under the platform's suffix.
    void WriteScene(std::string path, const std::string& bytes)
    {
        path.insert(path.size() - 4, "_ruv");
        files_.Write(path, bytes);
    }
    // The world's own memory region, which the title's scenes load into.
    void GiveRegion(WorldInfo& world)
    {
        region_.assign(1 << 20, 0);
        world.bufferStart = world.bufferCursor = region_.data();
        world.bufferEnd = region_.data() + region_.size();
    }
    // The scene loaded into the world's second slot holds the named object; the scene goes.
    static bool SecondSceneHolds(WorldInfo& world, const char* name)
    {
        RyHSpecial found;
        RySpecialClear(&found);
        const bool holds = world.screenScene && RySpecialFind(world.screenScene, &found, name);
        if (world.screenScene)
            RySceneRelease(world.screenScene);
        world.screenScene = nullptr;
        return holds;
    }
    ry::test::FileLayerRoot files_;
    std::vector<uint8_t> region_;
};

TEST_F(TitleLevelsTest, TitleSceneNamesByLanguage)
{
    struct Case {
        uint32_t language;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{7, "titles_italian", "titles2_italian"}, {3, "titles_us", "titles2_us"},
                          {17, "titles_russian", "titles2_russian"}, {0, "titles_uk", "titles2_uk"},
                          {8, "titles_uk", "titles2_uk"}, {999, "titles_uk", "titles2_uk"}};
    for (const Case& c : cases) {
        gGameLanguage = c.language;
        char a[32] = "x", b[32] = "y";
        Title_GetSceneNames(a, sizeof a, b, sizeof b);
        EXPECT_STREQ(a, c.first) << c.language;
        EXPECT_STREQ(b, c.second) << c.language;
        Title_GetSceneNames(a, sizeof a, nullptr, 0); // no second buffer: only the first
    }

    // The title level's scene, and the demo screen of a demo level, load from the
    // world's own region into its second scene; each file holds an object named after it.
    for (const char* scene : {"levels\\titles\\titles_italian.gsc", "stuff\\demoscreen\\demo_usfrench.gsc",
                              "stuff\\demoscreen\\demo_us.gsc", "stuff\\demoscreen\\demo_usspanish.gsc"}) {
        const std::string path = scene;
        const std::string file = path.substr(path.rfind('\\') + 1);
        WriteScene(path, ry::test::OneSpecialScene(file.substr(0, file.size() - 4)));
    }
    LevelRecord titles;
    titles.flags = kLevelTitles;
    gTitlesLevel = &titles;
    WorldInfo world;
    GiveRegion(world);
    world.level = &titles;
    gGameLanguage = 7;
    FrontEnd_LoadLevelScene(&world);
    EXPECT_TRUE(SecondSceneHolds(world, "titles_italian"));
    gLevelFlow.demoFlag = 1;
    LevelRecord status;
    status.flags = kLevelStatus;
    world.level = &status;
    const struct {
        uint32_t language;
        const char* screen;
    } demos[] = {{5, "demo_usfrench"}, {6, "demo_usspanish"}, {4, "demo_us"}};
    for (const auto& d : demos) {
        gGameLanguage = d.language;
        FrontEnd_LoadLevelScene(&world);
        EXPECT_TRUE(SecondSceneHolds(world, d.screen)) << d.language;
        char name[32];
        DemoScreen_GetName(name, sizeof name);
        EXPECT_STREQ(name, d.screen);
    }
    gLevelFlow.demoFlag = 0;
    uint8_t* const before = world.bufferCursor;
    FrontEnd_LoadLevelScene(&world); // not in demo mode: nothing
    EXPECT_EQ(world.screenScene, nullptr);
    EXPECT_EQ(world.bufferCursor, before);
    // Without a region the second scene stays empty.
    world.level = &titles;
    world.bufferCursor = world.bufferEnd = nullptr;
    FrontEnd_LoadLevelScene(&world);
    EXPECT_EQ(world.screenScene, nullptr);
}

// The title scene hands its marker point lists to the front end's skinning
// when skinning is on; the demo screen never does.
TEST_F(TitleLevelsTest, TheTitleSceneGivesTheSkinningItsMarkers)
{
    ry::test::SceneFile scene;
    ry::test::SceneNames names;
    ry::test::ScenePath marker;
    marker.name = names.Add("SaveCameraMarkers0");
    marker.points = {{2, 4, 6}, {0, 2, 4}, {7, 8, 9}};
    scene.names = names.Chunk();
    scene.splines = ry::test::SplineList({marker});
    WriteScene("levels\\titles\\titles_uk.gsc", scene.Bytes());
    gGameLanguage = 0;
    GameFrontend frontEnd;
    GameFrontend* const savedFrontEnd = gGameFrontend;
    const GameFrontendHooks savedHooks = gGameFrontendHooks;
    gGameFrontend = &frontEnd;
    static bool enabled = false;
    gGameFrontendHooks.skinningEnabled = [] { return enabled; };

    LevelRecord titles;
    titles.flags = kLevelTitles;
    gTitlesLevel = &titles;
    WorldInfo world;
    GiveRegion(world);
    world.level = &titles;
    FrontEnd_LoadLevelScene(&world);
    ASSERT_NE(world.screenScene, nullptr);
    EXPECT_FLOAT_EQ(frontEnd.skinning.cameraPositions[0][2], 0.0f) << "skinning off: no markers";
    RySceneRelease(world.screenScene);
    enabled = true;
    FrontEnd_LoadLevelScene(&world);
    ASSERT_NE(world.screenScene, nullptr);
    EXPECT_FLOAT_EQ(frontEnd.skinning.cameraPositions[0][2], 9.0f);
    EXPECT_FLOAT_EQ(frontEnd.skinning.cameraTargets[0][0], 1.0f);
    RySceneRelease(world.screenScene);

    gGameFrontend = savedFrontEnd;
    gGameFrontendHooks = savedHooks;
    gTitlesLevel = nullptr;
}

TEST_F(TitleLevelsTest, PictureWindows)
{
    // Four pictures listed three times: twelve windows over D = 14, each 2 s long
    // (1 s in, 1 s out), each starting 1 s after the one before, the first at 1 s.
    const int32_t n = 12;
    const float d = 14.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float start = 1.0f + static_cast<float>(i);
        float t = -1.0f;
        EXPECT_EQ(CreditsPictures_Weight(i, n, d, start, &t), 0.0f) << i;
        EXPECT_NEAR(CreditsPictures_Weight(i, n, d, start + 0.5f, &t), 0.5f, 1e-5f) << i;
        EXPECT_NEAR(t, 0.25f, 1e-5f);
        EXPECT_NEAR(CreditsPictures_Weight(i, n, d, start + 1.0f, &t), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(CreditsPictures_Weight(i, n, d, start + 1.5f, &t), 0.5f, 1e-5f) << i;
        EXPECT_EQ(CreditsPictures_Weight(i, n, d, start + 2.0f, &t), 0.0f) << i;
    }
    EXPECT_EQ(CreditsPictures_Weight(0, 0, d, 5.0f, nullptr), 0.0f);

    // The credits' title time: toward 1 while the roll runs, out at twice the
    // frame time once it has finished.
    Game_FrameTime = 0.1f;
    Credits_Update(static_cast<WorldInfo*>(nullptr));
    EXPECT_NEAR(gTitleLogo.titleTime, 0.2f, 1e-6f);
    gCredits.phase = 1;
    Credits_Update(static_cast<WorldInfo*>(nullptr));
    EXPECT_NEAR(gTitleLogo.titleTime, 0.0f, 1e-6f);

    // The pictures are drawn faded through the engine, read back from its display list: one
    // picture over the whole roll, in its window from 2 s to 13 s.
    gizmo_test::LitDrawScene scene;
    gFrontEndTitle.pictures[0] = scene.Piece()->object->drawn.special;
    gFrontEndTitle.pictureCount = 1;
    std::memcpy(gFrontEndTitle.pictureMatrix, RyMtxIdentity, sizeof gFrontEndTitle.pictureMatrix);
    gCredits.duration = 14.0f;
    gCredits.elapsed = 2.5f;
    CreditsPictures_Draw(); // title time 0: nothing
    EXPECT_TRUE(scene.Draws().empty());
    gCredits.phase = 0;
    gTitleLogo.titleTime = 1.0f;
    CreditsPictures_Draw();
    const std::vector<gizmo_test::LitDraw> draws = scene.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].opacity, 0.5f) << "half the title time, at the window's full weight";
    const float t = 1.5f / 13.0f;
    EXPECT_NEAR(draws[0].at[1], 0.15f * t - 0.075f, 1e-5f) << "rising through its window";
    EXPECT_NEAR(draws[0].scale, 1.1f + 0.2f * t, 1e-5f) << "growing through its window";
    scene.Clear();
    gCredits.phase = 1; // the roll has finished
    CreditsPictures_Draw();
    EXPECT_TRUE(scene.Draws().empty());
}

TEST_F(TitleLevelsTest, TitleStartAndUpdate)
{
    gSpecialRun.active = 1;
    gSpecialRun.index = 3;
    gLevelFlow.demoFlag = 2; // the demo's play: the title waits again
    WorldInfo world;
    Title_OnLevelStarted(&world);
    EXPECT_EQ(gLevelFlow.demoFlag, 1);
    EXPECT_EQ(gSpecialRun.active, 0);
    EXPECT_EQ(gSpecialRun.index, -1);
    EXPECT_EQ(gTitleLogo.logo, nullptr); // not found: null, nothing drawn
    EXPECT_EQ(gTitleLogo.introTime, 1.0f);
    EXPECT_EQ(gTitleLogo.logoFade, 1.0f);

    // The title shows while the menu stack's top menu is the first one and the framework's clock has
    // run four seconds.
    static const MenuRegistration menus[] = {{0, nullptr, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
                                             {3, nullptr, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0}};
    Menu_Register(menus, 2, 0, 0, 0);
    ASSERT_EQ(Menu_Push(0, 0), 1);
    GameFramework* const keptFramework = gGameFramework;
    const float keptClock = gKuboGameFramework.frame.totalTime;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.totalTime = 3.9f;
    Game_FrameTime = 0.1f;
    Title_Update(&world);
    EXPECT_EQ(gFrontEndTitle.titleTarget, 0.0f);
    gKuboGameFramework.frame.totalTime = 4.0f;
    Title_Update(&world);
    EXPECT_EQ(gFrontEndTitle.titleTarget, 1.0f);
    EXPECT_NEAR(gTitleLogo.titleTime, 0.2f, 1e-6f);
    ASSERT_EQ(Menu_Push(3, 0), 1);
    Title_Update(&world);
    EXPECT_EQ(gFrontEndTitle.titleTarget, 0.0f);
    gGameFramework = keptFramework;
    gKuboGameFramework.frame.totalTime = keptClock;

    gCurrentLevelIndex = 2;
    Credits_OnFrame(&world);
    EXPECT_EQ(gFrontEndTitle.pendingRequest, 4);
}

// Outside demo mode the title start gives each player the character the
// player character table holds for them, which the players' slots then load.
TEST_F(TitleLevelsTest, TitleStartGivesThePlayersTheTableCharacters)
{
    const PlayerTable savedTable = gPlayerTable;
    int16_t savedCharacters[kPlayerTableCapacity + 1];
    std::memcpy(savedCharacters, gPlayerCharacterTable, sizeof savedCharacters);
    PlayerInfo records[2];
    gPlayerTable.count = 2;
    gPlayerTable.records = records;
    const int16_t table[] = {4, 9, -1};
    std::memcpy(gPlayerCharacterTable, table, sizeof table);

    gLevelFlow.demoFlag = 2;
    Title_OnLevelStarted(nullptr);
    EXPECT_EQ(records[0].currentType, -1) << "demo mode: the players keep their characters";
    gLevelFlow.demoFlag = 0;
    Title_OnLevelStarted(nullptr);
    EXPECT_EQ(records[0].currentType, 4);
    EXPECT_EQ(records[1].currentType, 9);

    gPlayerTable = savedTable;
    std::memcpy(gPlayerCharacterTable, savedCharacters, sizeof savedCharacters);
}

TEST_F(TitleLevelsTest, HookInstallation)
{
    LevelRecord levels[5];
    const char* names[] = {"status", "credits", "front", "hubfront", "start"};
    for (int i = 0; i < 5; ++i) {
        levels[i].index = static_cast<int16_t>(i);
        strcpy(levels[i].name, names[i]);
    }
    levels[2].flags = kLevelTitles;
    levels[3].flags = kLevelTitles | kLevelHub;
    levels[4].flags = 1u << 29;
    gLevels = levels;
    gLevelCount = 5;
    FrontEnd_InstallLevelHooks();
    EXPECT_EQ(gCurrentLevelIndex, 4);
    // Bits 24 and 30: only the hub's hooks (none of the title's).
    EXPECT_EQ(levels[3].callbacks[kSlotStart], Hub_OnLevelStarted);
    EXPECT_EQ(levels[3].callbacks[kSlotPlayUpdate], Hub_Update);
    EXPECT_EQ(levels[3].callbacks[kSlotLateUpdate], nullptr);
    for (LevelCallback cb : levels[3].callbacks)
        EXPECT_TRUE(cb != Title_OnLevelStarted && cb != Title_Update);
    EXPECT_EQ(levels[2].callbacks[kSlotStart], Title_OnLevelStarted);
    EXPECT_EQ(levels[2].callbacks[kSlotLateUpdate], Title_Update);
    EXPECT_EQ(levels[0].callbacks[kSlotBeginPlay], DemoScreen_OnWorldReset);
    EXPECT_EQ(levels[1].callbacks[kSlotStart], Credits_OnLevelStarted);
    EXPECT_EQ(levels[1].callbacks[kSlotExit], Credits_OnFrame);
    EXPECT_NE(levels[1].callbacks[kSlotEarlyUpdate], nullptr);
    gStatusLevel = nullptr;
    gCreditsLevel = nullptr;
}

TEST_F(TitleLevelsTest, CreditsPictureSets)
{
    // Each of the six areas has its picture set; a later area (even with a file
    // for it) and a level of no area have none.
    for (int32_t set = 1; set <= 7; ++set) {
        const std::string name = "pictures_" + std::to_string(set);
        WriteScene("levels\\credits\\pictures\\" + name + ".gsc", ry::test::OneSpecialScene(name));
    }
    struct Case {
        uint8_t area;
        int32_t set;
    };
    const Case cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, -1}, {8, -1}, {255, -1}};
    LevelRecord level;
    level.index = 0;
    gLevels = &level;
    gLevelCount = 1;
    gCurrentLevelIndex = 0;
    for (const Case& c : cases) {
        level.areaIndex = c.area;
        WorldInfo world;
        GiveRegion(world);
        CreditsPictures_Load(&world);
        EXPECT_EQ(gFrontEndTitle.pictureSet, c.set) << int(c.area);
        if (c.set < 0) {
            EXPECT_EQ(world.screenScene, nullptr) << int(c.area);
            continue;
        }
        const std::string name = "pictures_" + std::to_string(c.set + 1);
        EXPECT_TRUE(SecondSceneHolds(world, name.c_str())) << int(c.area);
    }
}

} // namespace

// The credits bank every player's pending studs into the total when they start.
TEST_F(TitleLevelsTest, TheCreditsBankThePendingStudsAndUncoverTheirSceneSlots)
{
    const PlayerStudRecord saved[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
    const uint64_t savedTotal = gPickupGame.sharedStuds;
    gPlayerStudRecords[0].studs = 30;
    gPlayerStudRecords[1].studs = 12;
    gPickupGame.sharedStuds = 100;
    Credits_OnLevelStarted(nullptr);
    EXPECT_EQ(gPickupGame.sharedStuds, 142u);
    EXPECT_EQ(gPlayerStudRecords[0].studs, 0u);
    EXPECT_EQ(gPlayerStudRecords[1].studs, 0u);

    // While a transition uncovers the screen the credits' scene slots lose their two flags;
    // a slot outside the table is passed over.
    struct UncoveringFade : FadeBase {
        int32_t GetType() const override { return 0; }
    } fade;
    fade.direction = 1;
    FadeBase* const savedFade = gScreenFadeCurrent;
    const FrontEndTitleState savedTitle = gFrontEndTitle;
    const uint32_t savedSlotFlags = gLevelEditor.slots[3].flags;
    gScreenFadeCurrent = &fade;
    gFrontEndTitle.creditsSceneSlots[0] = 3;
    gFrontEndTitle.creditsSceneSlots[1] = kSceneSlotCount;
    for (const auto& c : {std::pair{0.0f, 0xFu}, std::pair{0.5f, 0x6u}}) {
        fade.level = c.first;
        gLevelEditor.slots[3].flags = 0xF;
        Credits_Update(static_cast<WorldInfo*>(nullptr));
        EXPECT_EQ(gLevelEditor.slots[3].flags, c.second) << c.first;
    }
    gLevelEditor.slots[3].flags = savedSlotFlags;
    gFrontEndTitle = savedTitle;
    gScreenFadeCurrent = savedFade;

    gPlayerStudRecords[0] = saved[0];
    gPlayerStudRecords[1] = saved[1];
    gPickupGame.sharedStuds = savedTotal;
}
