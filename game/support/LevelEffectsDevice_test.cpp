// The level's storm and ripple blocks read at level load through the engine's
// parser, then frames at 1/60 s drawn through the render core on the emulated
// device: the storm's flash washes the frame, a ripple and a streak show
// where they stand in front of the camera.
#include "game/gizmos/RippleEffects.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/support/GameMaths.h"
#include "game/support/Lightning.h"
#include "game/support/RippleDefs.h"
#include "game/support/Ripples.h"
#include "game/support/Streaks.h"
#include "game/support/SupportSteps.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include "gameapi/effects/objects/part/EffectsDeviceTest_test.h"
#include "ry2api/ry3d/rymaterial.h"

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
        savedLightning_ = gLightningHooks;
        savedRipples_ = gRippleDraw;
        savedMaker_ = gRippleDefsLoadMaterial;
        savedWorld_ = gCurrentWorld;
        savedFrame_ = Game_FrameTime;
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
        gLightningHooks = savedLightning_;
        gRippleDraw = savedRipples_;
        gRippleDefsLoadMaterial = savedMaker_;
        gCurrentWorld = savedWorld_;
        Game_FrameTime = savedFrame_;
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
    LightningHooks savedLightning_;
    RippleDrawHooks savedRipples_;
    void (*savedMaker_)(const char*, RYMTL**, uint8_t**, int32_t) = nullptr;
    WorldInfo* savedWorld_ = nullptr;
    float savedFrame_ = 0.0f;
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
    gLightningHooks.random = [] { return 0.0f; };
    // The thunder is looked up in the sound system's sample table.
    RyMemInit();
    auto sound = ry::test::SampleTableOf({"rain", "wind", "thunder"});
    SoundInterface* const savedSound = gSoundSystem;
    gSoundSystem = sound.get();
    gLightningHooks.findSample = nullptr;
    gLightningHooks.playSample = [](uint32_t sample) { gPlayed.push_back(sample); };
    const std::string text = "lightning_start\nset_automate\nadd_sfx thunder\nlightning_end\n"
                             "rippleeffects_start\ntexture_name water\neffect_type watereffect\nrippleeffects_end\n"
                             "rippleeffects_start\ntexture_name field\neffect_type forcefield\nrippleeffects_end\n";
    ASSERT_NE(gWorldLoad.textBlocks, nullptr);
    {
        RyGLContextSection section;
        gWorldLoad.textBlocks(&world_, text.c_str());
    }
    ASSERT_NE(world_.lightning, nullptr);
    ASSERT_EQ(world_.rippleDefCount, 2);
    ASSERT_NE(world_.rippleDefs[0].material, nullptr);

    // Frames at 1/60 s until the strike is at its brightest, then one drawn.
    gCurrentWorld = &world_;
    Game_FrameTime = 1.0f / 60.0f;
    LightningStorm* s = world_.lightning;
    int32_t frames = 0;
    while (frames < 60 * 20 && !(s->flashTimer > 0.0f && s->strikeDelay <= 0.0f &&
                                 s->flashTimer <= 0.6f * s->flashDuration && s->flashTimer >= 0.3f * s->flashDuration)) {
        Lightning_Step();
        ++frames;
    }
    ASSERT_LT(frames, 60 * 20) << "a strike within twenty seconds";
    EXPECT_EQ(gPlayed, std::vector<uint32_t>{2}) << "the thunder, by its sample index";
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

    // A ripple of the water kind in front of the camera.
    std::vector<uint8_t> region(64 * 1024);
    uint8_t* cursor = region.data();
    RipplePool* pool = nullptr;
    ASSERT_TRUE(Ripples_InitPool(&pool, &cursor, region.data() + region.size(), 8));
    gRippleDraw.renderDetail = [] { return 3; };
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
    const uint8_t white[4] = {255, 255, 255, 255};
    Ripple_Add(pool, at, 1.5f, 1.5f, 10.0f, 0.0f, white, white, 0, world_.rippleDefs[0].material, nullptr);
    Ripples_UpdatePool(pool, 1.0f / 60.0f);
    Frame3D([&] { Ripples_DrawPool(pool); });
    EXPECT_GT(Brightest(), 0x60u) << "the ripple shows";

    // A streak of two points across the view.
    std::vector<uint8_t> streakRegion(256 * 1024);
    cursor = streakRegion.data();
    const StreakSystem savedStreaks = gStreaks;
    ASSERT_TRUE(Streaks_Init(&cursor, streakRegion.data() + streakRegion.size(), nullptr));
    gStreaks.materials[0] = world_.rippleDefs[1].material;
    StreakTrail* handle = nullptr;
    const float first[6] = {-1.5f, -1.0f, 4.0f, -1.5f, 1.0f, 4.0f};
    const float second[6] = {1.5f, -1.0f, 4.0f, 1.5f, 1.0f, 4.0f};
    Streak_AddPoint(first, 5.0f, 0xFFFFFFFFu, &handle, 0, 1);
    Streak_AddPoint(second, 5.0f, 0xFFFFFFFFu, &handle, 0, 1);
    ASSERT_NE(handle, nullptr);
    Frame3D([&] { Streaks_Draw(); });
    EXPECT_GT(Brightest(), 0x60u) << "the streak shows";
    gStreaks = savedStreaks;
    RyEngineSettings = saved;
    gSoundSystem = savedSound;
}

} // namespace
