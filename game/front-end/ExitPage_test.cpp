#include "game/front-end/ExitPage.h"

#include "game/levels/GameWorld.h"
#include "game/sound/AudioOptions.h"
#include "game/basics/GameMaths.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/WorldLoad.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameMusic.h"
#include "game/sound/GameSfx.h"
#include "game/app/PlayModes.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page on the game's real state: the stored settings (music 10, master
// 8: 0.8), the music state, the sounds on the real sound thing and the
// game's level change over two levels.
class ExitPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sounds_.ok());
        for (int32_t id : {64, 70})
            keep_(gGameSfx.samples[id], int16_t(sounds_.Index(("sfx" + std::to_string(id)).c_str())));
        keep_(gExitPage);
        keep_(Game_FrameTime, 0.05f);
        options_[kAudioOptionsOffset + 1] = 10; // music
        options_[kAudioOptionsOffset + 2] = 8;  // master
        keep_(gSaveData.options, options_);
        world_.level = &levels_[0];
        keep_(gCurrentWorld, &world_);
        keep_(gGameMusic);
        levels_[0].index = 0;
        levels_[1].index = 1;
        keep_(gLevels, levels_);
        keep_(gLevelCount, 2);
        keep_(gLevelChangePending, uint8_t(0));
        keep_(gCurrentLevelIndex, 0);
        keep_.Later([] { Game_SetLoading(0); });
        // No cutscene plays and no transition covers the screen unless a test says so.
        keep_(gCutscenePlaying, uint8_t(0));
        keep_(gScreenFadeTable, ScreenFadeTable{});
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
        gExitPage.threshold = 100.0f;
        ExitPage_Reset(nullptr);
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
    static float MusicVolume() { return gSoundSystem->music.kindVolumes[0]; }
    int32_t Voices(const char* name) const { return sounds_.Voices(name); }
    // Frames until the page asks for a level change (at most limit).
    static bool RunUntilLevelChange(int32_t limit)
    {
        for (int32_t i = 0; i < limit && !gLevelChangePending; ++i)
            ExitPage_Update(nullptr);
        return gLevelChangePending != 0;
    }

    ry::test::SoundScope sounds_{{"sfxnone", "sfx64", "sfx70"}};
    ry::test::KeptGlobals keep_;
    uint8_t options_[32] = {};
    LevelRecord levels_[2];
    WorldInfo world_;
};

TEST_F(ExitPage, APressFadesOutStopsTheSoundsHoldsAndMovesToTheDefaultLevel)
{
    for (int32_t i = 0; i < 10; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gExitPage.state, kExitWaiting) << "no press, below the threshold";
    EXPECT_FLOAT_EQ(MusicVolume(), 0.8f);
    MenuState accepted{}; // the menu stack's accept press of the frame
    accepted.outputs[12] = 1;
    ExitPage_Update(&accepted);
    // 1.1 s of the second timer, in 0.05 s frames.
    EXPECT_NEAR(RunUntil(kExitFading), 22, 1);
    GameSfx_Play(70, nullptr, 0); // a sound of the level, still playing
    gGameMusic.cutsceneMusic = 5;
    ASSERT_EQ(Voices("sfx70"), 1);
    EXPECT_EQ(Voices("sfx64"), 0);
    EXPECT_NEAR(RunUntil(kExitHolding), 20, 1);
    EXPECT_EQ(gGameMusic.cutsceneMusic, -1) << "the music was reset";
    EXPECT_EQ(Voices("sfx70"), 0) << "the level's sounds destroyed";
    EXPECT_EQ(Voices("sfx64"), 1) << "the hold sound";
    EXPECT_FLOAT_EQ(MusicVolume(), 0.0f);
    float threshold = 0.0f, fade = 0.0f;
    int32_t state = -1;
    ExitPage_GetState(&threshold, &state, &fade);
    EXPECT_EQ(state, kExitHolding);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    EXPECT_FLOAT_EQ(threshold, 100.0f);
    ExitPage_GetState(nullptr, nullptr, nullptr);
    // The hold lasts 3 s.
    EXPECT_EQ(RunUntil(kExitMovingOn, 55), -1);
    EXPECT_GT(RunUntil(kExitMovingOn, 10), 0);
    EXPECT_FALSE(gLevelChangePending);
    ASSERT_TRUE(RunUntilLevelChange(30));
    EXPECT_EQ(gCurrentLevelIndex, -1) << "no stored target: the default level";
    gCurrentLevelIndex = 0;
    for (int32_t i = 0; i < 30; ++i)
        ExitPage_Update(nullptr);
    EXPECT_EQ(gCurrentLevelIndex, 0) << "once";
    EXPECT_FLOAT_EQ(gExitPage.fade, 0.0f);
}

TEST_F(ExitPage, TheThresholdTimeMovesOnWithoutAPressToTheStoredTarget)
{
    gExitPage.threshold = 0.5f;
    ExitPage_Reset(&levels_[1]);
    EXPECT_GT(RunUntil(kExitFading), 0);
    RunUntil(kExitMovingOn);
    ASSERT_TRUE(RunUntilLevelChange(30));
    EXPECT_EQ(gCurrentLevelIndex, 1);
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
    options_[kAudioOptionsOffset + 1] = 5; // music
    options_[kAudioOptionsOffset + 2] = 8; // master
    ExitPage_Update(nullptr);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.4f);
    gSaveData.options = nullptr;
    ExitPage_Update(nullptr);
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f) << "no stored settings: full volume";
}

} // namespace
