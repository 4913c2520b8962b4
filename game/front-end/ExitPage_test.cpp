#include "game/front-end/ExitPage.h"

#include "game/levels/GameWorld.h"
#include "game/sound/AudioOptions.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
std::vector<float> gVolumes;
bool gLoadingWork = false;
LevelRecord* gChangedTo = reinterpret_cast<LevelRecord*>(1);
int32_t gChanges = 0;

class ExitPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gExitPage;
        savedServices_ = gExitPageServices;
        gExitPageServices = ExitPageServices{};
        auto& s = gExitPageServices;
        savedFrameTime_ = Game_FrameTime;
        Game_FrameTime = 0.05f;
        s.settingsMusicVolume = [] { return 0.8f; };
        s.setMusicVolume = [](float v) { gVolumes.push_back(v); };
        s.resetMusic = [] { gCalls.push_back("music reset"); };
        s.destroySounds = [] { gCalls.push_back("sounds destroyed"); };
        s.releaseSoundBank = [] { gCalls.push_back("bank released"); };
        s.playSound = [](int32_t id) { gCalls.push_back("sound " + std::to_string(id)); };
        s.loadingWork = [] { return gLoadingWork; };
        s.changeLevel = [](LevelRecord* level) {
            gChangedTo = level;
            ++gChanges;
        };
        gCalls.clear();
        gVolumes.clear();
        gLoadingWork = false;
        // No cutscene plays and no transition covers the screen unless a test says so.
        savedCutscene_ = gCutscenePlaying;
        gCutscenePlaying = 0;
        savedFade_ = gScreenFadeTable;
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
        gChanges = 0;
        gExitPage.threshold = 100.0f;
        ExitPage_Reset(nullptr);
    }
    void TearDown() override
    {
        gExitPage = saved_;
        gExitPageServices = savedServices_;
        Game_FrameTime = savedFrameTime_;
        gCutscenePlaying = savedCutscene_;
        gScreenFadeTable = savedFade_;
    }
    // Frames until the page reaches the state (at most limit frames); the frames run.
    int32_t RunUntil(int32_t state, int32_t limit = 400)
    {
        for (int32_t i = 1; i <= limit; ++i) {
            ExitPage_Update(nullptr);
            if (gExitPage.state == state)
                return i;
        }
        return -1;
    }
    ExitPageState saved_;
    ExitPageServices savedServices_;
    float savedFrameTime_ = 0.0f;
    uint8_t savedCutscene_ = 0;
    ScreenFadeTable savedFade_;
};

TEST_F(ExitPage, APressFadesOutStopsTheSoundsHoldsAndMovesToTheDefaultLevel)
{
    for (int32_t i = 0; i < 10; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gExitPage.state, kExitWaiting) << "no press, below the threshold";
    EXPECT_FLOAT_EQ(gVolumes.back(), 0.8f);
    MenuState accepted{}; // the menu stack's accept press of the frame
    accepted.outputs[12] = 1;
    ExitPage_Update(&accepted);
    // 1.1 s of the second timer, in 0.05 s frames.
    EXPECT_NEAR(RunUntil(kExitFading), 22, 1);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_NEAR(RunUntil(kExitHolding), 20, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"music reset", "sounds destroyed", "bank released", "sound 64"}));
    EXPECT_FLOAT_EQ(gVolumes.back(), 0.0f);
    float threshold = 0.0f, fade = 0.0f;
    int32_t state = -1;
    ExitPage_GetState(&threshold, &state, &fade);
    EXPECT_EQ(state, kExitHolding);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    EXPECT_FLOAT_EQ(threshold, 100.0f);
    ExitPage_GetState(nullptr, nullptr, nullptr);
    // The hold waits for the level container's loading work.
    gLoadingWork = true;
    EXPECT_EQ(RunUntil(kExitMovingOn, 100), -1);
    gLoadingWork = false;
    EXPECT_EQ(RunUntil(kExitMovingOn), 1);
    for (int32_t i = 0; i < 30 && gChanges == 0; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gChanges, 1);
    EXPECT_EQ(gChangedTo, nullptr) << "no stored target: the default level";
    for (int32_t i = 0; i < 30; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gChanges, 1) << "once";
    EXPECT_FLOAT_EQ(gExitPage.fade, 0.0f);
}

TEST_F(ExitPage, TheThresholdTimeMovesOnWithoutAPressToTheStoredTarget)
{
    LevelRecord* target = reinterpret_cast<LevelRecord*>(0x1000);
    gExitPage.threshold = 0.5f;
    ExitPage_Reset(target);
    EXPECT_GT(RunUntil(kExitFading), 0);
    RunUntil(kExitMovingOn);
    for (int32_t i = 0; i < 30; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gChangedTo, target);
    EXPECT_EQ(gExitPage.target, nullptr) << "the target is used once";
}

TEST_F(ExitPage, ACoveredScreenOrACutsceneHoldsTheWait)
{
    gExitPage.threshold = 0.5f;
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
    EXPECT_EQ(RunUntil(kExitFading, 100), -1);
    ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
    // The level's cutscene flag.
    gCutscenePlaying = 1;
    EXPECT_EQ(RunUntil(kExitFading, 100), -1);
    gCutscenePlaying = 0;
    EXPECT_GT(RunUntil(kExitFading), 0);
}


// The waiting page holds the music at the stored settings' volume (master x music) times its fade.
TEST_F(ExitPage, TheWaitingPageHoldsTheMusicAtTheStoredSettingsVolume)
{
    gExitPageServices.settingsMusicVolume = ExitPageServices_Defaults().settingsMusicVolume;
    uint8_t* const savedOptions = gSaveData.options;
    WorldInfo* const savedWorld = gCurrentWorld;
    uint8_t options[24] = {};
    options[kAudioOptionsOffset + 1] = 5; // music
    options[kAudioOptionsOffset + 2] = 8; // master
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    gSaveData.options = options;
    gCurrentWorld = &world;
    ExitPage_Update(nullptr);
    ASSERT_FALSE(gVolumes.empty());
    EXPECT_FLOAT_EQ(gVolumes.back(), 0.4f);
    gSaveData.options = nullptr;
    ExitPage_Update(nullptr);
    EXPECT_FLOAT_EQ(gVolumes.back(), 1.0f) << "no stored settings: full volume";
    gSaveData.options = savedOptions;
    gCurrentWorld = savedWorld;
}

} // namespace
