// The framework sound thing's level events, its music duck and its hooks in
// the engine's sound layer.
#include "gameapi/sound/SoundInterface.h"

#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundCallbacks.h"
#include "ry2api/rysound3/rysoundlayer.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using SoundThingFrameTest = ry::test::SoundPlayerTest;

// Takes one settings object through start, unload and end. The test makes and deletes it, as the
// events only attach, clear and detach it.
TEST_F(SoundThingFrameTest, LevelEventsAttachDetachAndClearTheLevelsSoundSettings)
{
    auto* settings = new SoundLevelManager;
    settings->volumeScale = 0.5f;
    container_->soundManager = settings;
    ThingEventData event;
    event.levelContainer = container_;
    EXPECT_EQ(sound_->HandleEvent(kEventLevelStarted, &event), 1);
    EXPECT_EQ(sound_->levelManager, settings);
    // The unload comes while the level is still attached; volumeScale going from 0.5 back to 1.0
    // shows that the settings were reset.
    EXPECT_EQ(sound_->HandleEvent(kEventContainerUnloading, &event), 1);
    EXPECT_EQ(settings->volumeScale, 1.0f);
    EXPECT_EQ(sound_->HandleEvent(kEventLevelEnding, &event), 1);
    EXPECT_EQ(sound_->levelManager, nullptr);
    // A level without sound settings leaves none attached.
    container_->soundManager = nullptr;
    sound_->HandleEvent(kEventLevelStarted, &event);
    EXPECT_EQ(sound_->levelManager, nullptr);
    EXPECT_EQ(sound_->HandleEvent(kEventInGameFrame, &event), 1);
    delete settings;
}

TEST_F(SoundThingFrameTest, EverySoundUpdateRefreshesTheEnvironmentTheLayerReads)
{
    const RySoundLayerHooks& hooks = RySoundLayerGet();
    EXPECT_EQ(hooks.allocate, &SoundCb_Realloc);
    EXPECT_EQ(hooks.release, &SoundCb_Free);
    ASSERT_EQ(rySoundEnvironment, &sound_->environmentState);

    // Sample memory goes through the sound thing's pair.
    void* block = RySoundLayerAlloc(100);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 100);
    RySoundLayerFree(block);

    int environment = 0;
    auto* settings = new SoundLevelManager;
    settings->environment = nullptr;
    container_->soundManager = settings;
    ThingEventData event;
    event.levelContainer = container_;
    sound_->HandleEvent(kEventLevelStarted, &event);
    const uint32_t before = rySoundEnvironment->updates;
    // Set directly on the attached manager, so only the refresh inside RySoundUpdate can carry it
    // to the layer.
    sound_->levelManager->environment = &environment;
    RySoundUpdate();
    EXPECT_EQ(rySoundEnvironment->levelEnvironment, &environment);
    EXPECT_EQ(rySoundEnvironment->updates, before + 1);
    // The address is that of a local variable, so it must be taken out before the manager's
    // destructor would free it as a heap block.
    sound_->levelManager->environment = nullptr;
    sound_->HandleEvent(kEventLevelEnding, &event);
    RySoundUpdate();
    EXPECT_EQ(rySoundEnvironment->levelEnvironment, nullptr);
    delete settings;
}

TEST(SoundLayer, WithoutHooksSampleMemoryComesFromTheGlobalHeapAndNothingRunsPerUpdate)
{
    const RySoundLayerHooks saved = RySoundLayerGet();
    RySoundLayerInstall(RySoundLayerHooks{});
    void* block = RySoundLayerAlloc(64);
    ASSERT_NE(block, nullptr);
    RySoundLayerFree(block);
    EXPECT_EQ(RySoundLayerAlloc(0), nullptr);
    RySoundLayerFree(nullptr);
    RySoundLayerUpdate();
    // Static because a lambda without captures cannot use an ordinary local.
    static int calls = 0;
    RySoundLayerHooks counting;
    counting.update = [] { ++calls; };
    RySoundLayerInstall(counting);
    RySoundLayerUpdate();
    EXPECT_EQ(calls, 1);
    RySoundLayerInstall(saved);
}

// Sets the duck request by hand over a voice that is really playing, since Update drops the
// request once that voice stops.
TEST_F(SoundThingFrameTest, TheMusicDucksWhileTheDuckingSoundPlaysAndComesBackAfter)
{
    uint32_t handle = 0;
    Play("loop", nullptr, &handle);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    ASSERT_GE(object->voice, 0);
    SfxDuckRequest& duck = sound_->duck;
    duck.requested = 1;
    duck.voice = object->voice;
    duck.target = 0.25f;
    duck.attack = 0.1f;
    duck.decay = 0.5f;
    // Seven steps of 0.1 bring the level from 1.0 to about 0.3; the eighth would pass 0.25 and is
    // held there, so the level can be compared exactly.
    for (int frame = 1; frame <= 8; ++frame) {
        sound_->Update();
        if (frame < 8) {
            EXPECT_GT(duck.level, 0.25f) << frame;
        }
    }
    EXPECT_EQ(duck.level, 0.25f);
    EXPECT_EQ(sound_->musicOutput, 0.25f);
    EXPECT_EQ(sound_->frameCounter, 8u);

    // Weaker with the listener's distance: at 2 units a quarter of the duck.
    Listen();
    duck.positionValid = 1;
    duck.position[0] = 2.0f;
    // The level is already at its target, so only the distance weight of 1/4 changes the output:
    // 0.0625 + 0.75 = 0.8125.
    sound_->Update();
    EXPECT_FLOAT_EQ(sound_->musicOutput, 0.25f * 0.25f + 0.75f);

    // The sound ends: back to full at the decay rate.
    RyVoiceStop(object->voice);
    // The duck keeps the old voice number; Update learns of the end by asking the engine.
    object->voice = -1;
    sound_->Update();
    EXPECT_EQ(duck.requested, 0);
    EXPECT_EQ(duck.positionValid, 0);
    EXPECT_FLOAT_EQ(duck.level, 0.75f);
    // 0.75 + 0.5 would be 1.25 and is capped at full level.
    sound_->Update();
    EXPECT_EQ(duck.level, 1.0f);
}

} // namespace

namespace {

// Music comes in with the sample table: two track lines under one album give the counts below, and
// the player becomes the registered one.
TEST_F(SoundThingFrameTest, LoadingTheSampleTableLoadsTheMusicIntoTheSoundThingsPlayer)
{
    root_.Write("audio/music.cfg", "STRICT\nALBUM Hub\nACTION fight.ogg\nQUIET calm.ogg\n");
    SoundInterface_LoadSampleTable(sound_.get());
    EXPECT_EQ(RyMusicCurrent, &sound_->music);
    EXPECT_EQ(sound_->music.albumCount, 1u);
    EXPECT_EQ(sound_->music.trackCount, 2u);
    sound_->Update();
    // The player goes with the sound thing.
    sound_.reset();
    EXPECT_EQ(RyMusicCurrent, nullptr);
    // The new object sets up again the hooks and globals the destructor had withdrawn.
    sound_ = std::make_unique<SoundInterface>();
}

} // namespace
