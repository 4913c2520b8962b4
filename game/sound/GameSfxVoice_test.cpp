// Game sounds on the real sound player: fire-and-forget plays share the
// engine's shared handle, and a play that sets its voice's values.
#include "game/sound/GameSfxVoice.h"

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class GameSfxVoices : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        GameSfx_InitTable();
        gGameSfx.samples[40] = int16_t(Index("hit"));
        gGameSfx.samples[41] = int16_t(Index("far"));
    }
    void TearDown() override
    {
        GameSfx_InitTable();
        gSoundSystem = savedSystem_;
        SoundPlayerTest::TearDown();
    }
    // The sound object playing the sample, or null.
    SoundObject* Playing(const char* name) const
    {
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object && slot.object->sampleAsked == Sfx_FindSampleIndex(sound_.get(), name))
                return slot.object;
        return nullptr;
    }
    SoundInterface* savedSystem_ = nullptr;
};

TEST_F(GameSfxVoices, EachPlayWithoutAHandleStartsItsOwnVoice)
{
    const float at[3] = {1.0f, 0.0f, 2.0f};
    GameSfx_Play(40, at, 0);
    GameSfx_Play(41, at, 0);
    EXPECT_EQ(Busy(), 2);
    ASSERT_NE(Playing("far"), nullptr);
    GameSfx_Play(40, nullptr, 0);
    GameSfx_PlaySoundDefault(Index("far"), nullptr, 0);
    EXPECT_EQ(Busy(), 4);

    // A caller's own handle still refreshes its live voice.
    uint32_t mine = 0;
    GameSfx_PlayEx(41, at, &mine, 0);
    GameSfx_PlayEx(41, at, &mine, 0);
    EXPECT_EQ(Busy(), 5);
}

TEST_F(GameSfxVoices, ThePlayThatSetsItsVoiceStoresTheValuesInTheVoiceItStarted)
{
    const float at[3] = {0.0f, 1.0f, 0.0f};
    GameSfx_PlayAndSetVoice("far", -1, 0.5f, 2.0f, -3.0f, at);
    SoundObject* far = Playing("far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->voiceParams[0], 0.5f);
    EXPECT_EQ(far->voiceParams[1], 2.0f);
    EXPECT_EQ(far->voiceParams[2], -3.0f);

    // By index the name is not looked at; the earlier voice keeps its values.
    GameSfx_PlayAndSetVoice("nothing", Index("hit"), 7.0f, 8.0f, 9.0f, nullptr);
    SoundObject* hit = Playing("hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->voiceParams[2], 9.0f);
    EXPECT_EQ(far->voiceParams[2], -3.0f);

    // An unknown name or no sample plays nothing and sets nothing.
    GameSfx_PlayAndSetVoice("nothing", -1, 1.0f, 1.0f, 1.0f, nullptr);
    GameSfx_PlayAndSetVoice(nullptr, -1, 1.0f, 1.0f, 1.0f, nullptr);
    EXPECT_EQ(Busy(), 2);
    EXPECT_EQ(hit->voiceParams[0], 7.0f);
}

TEST_F(GameSfxVoices, AHandleWhoseVoiceIsGoneIsClearedInsteadOfSet)
{
    uint32_t handle = 0;
    Play("hit", nullptr, &handle);
    ASSERT_NE(handle, 0u);
    const uint32_t live = handle;
    SfxVoice_SetParams(sound_.get(), &handle, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(handle, live);
    EXPECT_EQ(Playing("hit")->voiceParams[1], 2.0f);

    // Another generation in the same slot, a slot past the table, no handle
    // or no sound thing.
    handle = SfxHandle_Make(SfxHandle_Slot(live), SfxHandle_Generation(live) + 1);
    SfxVoice_SetParams(sound_.get(), &handle, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Playing("hit")->voiceParams[1], 2.0f);
    handle = SfxHandle_Make(500, SfxHandle_Generation(live));
    SfxVoice_SetParams(sound_.get(), &handle, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(handle, 0u);
    SfxVoice_SetParams(sound_.get(), nullptr, 4.0f, 4.0f, 4.0f);
    handle = live;
    SfxVoice_SetParams(nullptr, &handle, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(handle, 0u);

    // The voice destroyed: its handle no longer names it.
    handle = live;
    manager_->DestroyObject(Playing("hit"), 0, 0, nullptr);
    SfxVoice_SetParams(sound_.get(), &handle, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(handle, 0u);
    // Handle 0 names no voice, even in an unused slot of generation 0.
    SfxVoice_SetParams(sound_.get(), &handle, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(handle, 0u);
}

} // namespace
