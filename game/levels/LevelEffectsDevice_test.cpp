// The level's storm and ripple blocks read at level load through the engine's
// parser, then world updates at 1/60 s: the thunder plays through the sound
// system's voices, and frames drawn through the render core on the emulated
// device show the storm's flash over the whole frame and a ripple and a
// streak where they stand in front of the camera.
#include "game/actions/Freezing.h"
#include "game/gizmos/RippleEffects.h"
#include "game/levels/GameWorld.h"
#include "game/app/PlayFrame.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/GameMaths.h"
#include "game/levels/Lightning.h"
#include "game/levels/RippleDefs.h"
#include "game/levels/Ripples.h"
#include "game/characters/Streaks.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include "gameapi/effects/objects/part/EffectsDeviceTest_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0xFF202020u;
std::vector<uint32_t> gPlayed;

uint32_t Brightest()
{
    uint32_t most = 0;
    for (uint32_t c : ry::test::g_presented)
        for (uint32_t channel : {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu})
            most = channel > most ? channel : most;
    return most;
}

class LevelEffectsOnTheDevice : public EffectsDeviceTest {
protected:
    void SetUp() override
    {
        EffectsDeviceTest::SetUp();
        savedMaker_ = gRippleDefsLoadMaterial;
        savedWorld_ = gCurrentWorld;
        savedFrame_ = Game_FrameTime;
        savedIceShells_ = gFreezeServices.pool;
        buffer_.assign(1 << 20, 0);
        world_.bufferCursor = buffer_.data();
        world_.bufferEnd = buffer_.data() + buffer_.size();
        gPlayed.clear();
    }
    void TearDown() override
    {
        Lightning_Release(world_.lightning);
        world_.lightning = nullptr;
        RippleDefs_Release(&world_);
        gRippleDefsLoadMaterial = savedMaker_;
        gCurrentWorld = savedWorld_;
        Game_FrameTime = savedFrame_;
        // The level texts place the ice-shell pool in this test's buffer.
        gFreezeServices.pool = savedIceShells_;
        EffectsDeviceTest::TearDown();
    }
    // One frame from just behind the origin looking along +z.
    void Frame3D(const std::function<void()>& draw)
    {
        RYCAMERA camera = CameraBehind(0.5f);
        DrawFrame(camera, draw);
    }

    WorldInfo world_;
    std::vector<uint8_t> buffer_;

private:
    void (*savedMaker_)(const char*, RYMTL**, uint8_t**, int32_t) = nullptr;
    WorldInfo* savedWorld_ = nullptr;
    float savedFrame_ = 0.0f;
    IceShellPool* savedIceShells_ = nullptr;
};

TEST_F(LevelEffectsOnTheDevice, TheLevelTextsStormFlashesAndItsRipplesAndAStreakDraw)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBackground));
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.shadowsEnabled = 0;

    gRippleDefsLoadMaterial = [](const char*, RYMTL** out, uint8_t**, int32_t) {
        *out = RyMtlCreateDefault(1);
        RyGLContextSection section;
        RyMtlUpdate(*out);
    };
    // The thunder is a resident sample of the real sound system: a strike
    // takes one of its voices.
    RyMemInit();
    ry::test::FileLayerRoot root;
    host::sound::SetManualOutput(true);
    RySoundRegistryInit(false);
    RySoundInit(3, 1, 1, 2, 48, 0);
    ASSERT_EQ(rySoundInitialised, 1);
    auto sound = std::make_unique<SoundInterface>();
    SoundInterface_Setup(sound.get());
    root.Write("sfx/thunder.wav", ry::test::Wav(std::string(4000, '\x20')));
    root.Write("audio/audio.cfg", "BasePath sfx\\\nSample name rain fname rain.wav\n"
                                  "Sample name wind fname wind.wav\nSample name thunder fname thunder.wav\n");
    SoundInterface_LoadSampleTable(sound.get());
    const int32_t thunder = Sfx_FindSampleIndex(sound.get(), "thunder");
    ASSERT_EQ(thunder, 2);
    const uint32_t handle = sound->samples[thunder].Handle();
    ASSERT_EQ(RySoundLoadSample(&rySoundSystem, &RySoundNames.records[handle], handle), 1);
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    ASSERT_NE(container, nullptr);
    auto* objects = new SoundObjectManager(container);
    ASSERT_TRUE(LevelContainer_SetManager(container, kManagerSoundObject, objects));
    LevelContainer* const savedContainer = gCurrentLevelContainer;
    gCurrentLevelContainer = container;
    SoundInterface* const savedSound = gSoundSystem;
    gSoundSystem = sound.get();
    auto voices = [&] {
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound->voices)
            n += slot.object != nullptr;
        return n;
    };
    const std::string text = "lightning_start\nset_automate\nadd_sfx thunder\nlightning_end\n"
                             "rippleeffects_start\ntexture_name water\neffect_type watereffect\nrippleeffects_end\n"
                             "rippleeffects_start\ntexture_name field\neffect_type forcefield\nrippleeffects_end\n";
    {
        RyGLContextSection section;
        Level_LoadTextBlocks(&world_, text.c_str());
    }
    ASSERT_NE(world_.lightning, nullptr);
    ASSERT_EQ(world_.rippleDefCount, 2);
    ASSERT_NE(world_.rippleDefs[0].material, nullptr);

    // A ripple of the water kind in front of the camera and a streak of two
    // points across the view, both aged by the world update and living longer
    // than the storm's first burst may take to come (15 s at most).
    std::vector<uint8_t> region(64 * 1024);
    uint8_t* cursor = region.data();
    RipplePool* pool = nullptr;
    ASSERT_TRUE(Ripples_InitPool(&pool, &cursor, region.data() + region.size(), 8));
    RipplePool* const savedPool = gRipplePool;
    gRipplePool = pool;
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
    const uint8_t white[4] = {255, 255, 255, 255};
    Ripple_Add(pool, at, 1.5f, 1.5f, 30.0f, 0.0f, white, white, 0, world_.rippleDefs[0].material, nullptr);
    std::vector<uint8_t> streakRegion(256 * 1024);
    cursor = streakRegion.data();
    const StreakSystem savedStreaks = gStreaks;
    ASSERT_TRUE(Streaks_Init(&cursor, streakRegion.data() + streakRegion.size(), nullptr));
    gStreaks.materials[0] = world_.rippleDefs[1].material;
    StreakTrail* handle2 = nullptr;
    const float first[6] = {-1.5f, -1.0f, 4.0f, -1.5f, 1.0f, 4.0f};
    const float second[6] = {1.5f, -1.0f, 4.0f, 1.5f, 1.0f, 4.0f};
    Streak_AddPoint(first, 60.0f, 0xFFFFFFFFu, &handle2, 0, 1);
    Streak_AddPoint(second, 60.0f, 0xFFFFFFFFu, &handle2, 0, 1);
    ASSERT_NE(handle2, nullptr);

    ry::test::EngineRandomKept random(1); // the storm's draws, put back after
    // World updates at 1/60 s until the strike is at its brightest.
    gCurrentWorld = &world_;
    Game_FrameTime = 1.0f / 60.0f;
    LightningStorm* s = world_.lightning;
    int32_t frames = 0;
    EXPECT_EQ(voices(), 0);
    while (frames < 60 * 20 && !(s->flashTimer > 0.0f && s->strikeDelay <= 0.0f &&
                                 s->flashTimer <= 0.6f * s->flashDuration && s->flashTimer >= 0.3f * s->flashDuration)) {
        World_Update(&world_, nullptr);
        Game_FrameTime = 1.0f / 60.0f;
        ++frames;
    }
    ASSERT_LT(frames, 60 * 20) << "a strike within twenty seconds";
    EXPECT_EQ(voices(), 1) << "the thunder plays on a voice";
    EXPECT_GT(pool->activeHead ? pool->activeHead->elapsed : 0.0f, 0.0f) << "the world update ages the ripple";
    ASSERT_TRUE(gStreaks.active && gStreaks.active->points);
    EXPECT_LT(gStreaks.active->points->life, 60.0f) << "and the streak";
    ASSERT_TRUE(rig_.Frame(
        [&] {
            RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
            Ry2DCameraSet();
            Lightning_Draw();
        },
        true));
    const uint32_t flash = Brightest();
    EXPECT_GT(s->flashAlpha, 0);
    ASSERT_TRUE(rig_.Frame([&] {}, true));
    // The whole screen is washed by the strike's rectangle (the render core
    // blends the flash material's mode 6 at its 0.25 colour darker here).
    EXPECT_NE(flash, Brightest()) << "the flash changes the whole frame";

    Frame3D([&] { Ripples_Draw(); });
    EXPECT_GT(Brightest(), 0x60u) << "the ripple shows";
    Frame3D([&] { Streaks_Draw(); });
    EXPECT_GT(Brightest(), 0x60u) << "the streak shows";
    gStreaks = savedStreaks;
    gRipplePool = savedPool;
    RyEngineSettings = saved;
    gSoundSystem = savedSound;
    gCurrentLevelContainer = savedContainer;
    sound.reset();
    LevelContainer_SetManager(container, kManagerSoundObject, nullptr);
    delete objects;
    delete container;
    RySoundVoicesStopAll();
    rySoundVoices.directSound = rySoundSystem.directSound;
    RySoundDestroy(&rySoundSystem);
    RySoundRegistryFree();
}

} // namespace
