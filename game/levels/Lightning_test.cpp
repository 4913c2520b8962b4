#include "game/levels/Lightning.h"

#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/GameMaths.h"
#include "game/levels/RippleDefs.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "game/cutscenes/LevelCutscene.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/characters/DrawnPolysTestSupport_test.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The storm, the engine's generator (seeded), the text parser, the sound
// system's samples, the level scene's bolts, the world's cutscenes and the
// engine's screen rectangles are real.
struct LightningRecord {
    std::vector<uint32_t> colours;
};
LightningRecord* gRec = nullptr;

// The flash's white and the dim's grey (0x3C3C3C) as the engine stores them
// for the storm's untextured materials: halved.
constexpr uint32_t kFlash = 0x7F7F7Fu;
constexpr uint32_t kDim = 0x1E1E1Eu;

// The level scene: its bolts, each shown until the storm finds it.
const char* const kBolts[] = {"bolt1", "bolt_cut", "bolt_a", "bolt_c", "bolt_1"};
constexpr int32_t kBoltCount = int32_t(sizeof kBolts / sizeof kBolts[0]);

class LightningTest : public ry::test::PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        // The engine's material pool, for the storm's flash and dim materials.
        savedPool_ = ryMtlPool;
        RyMtlPoolSet(materials_, kMaterials);
        gRec = &rec_;
        buffer_.assign(64 * 1024, 0);
        world_ = std::make_unique<WorldInfo>();
        world_->bufferStart = world_->bufferCursor = buffer_.data();
        world_->bufferEnd = buffer_.data() + buffer_.size();
        for (int32_t i = 0; i < kBoltCount; ++i) {
            specials_[i].namePtr = kBolts[i];
            specials_[i].flags = RY_SPECIAL_VISIBLE;
        }
        display_.specialCount = kBoltCount;
        display_.specials = specials_;
        scene_.displayRecord = &display_;
        world_->levelScene = &scene_;
        // One cutscene of the world, not playing.
        cutscene_.instance = &player_;
        cutsceneList_[0] = &cutscene_;
        cutscenes_.objects = cutsceneList_;
        cutscenes_.count = 1;
        world_->cutscenes = &cutscenes_;
    }
    void TearDown() override
    {
        if (world_->lightning)
            Lightning_Release(world_->lightning);
        ryMtlPool = savedPool_;
        gRec = nullptr;
        PrimBatchTest::TearDown();
    }
    // The colours of the screen rectangles drawn so far (six vertices each),
    // as the caller gave them: the engine halves an untextured material's
    // colour and stores its alpha apart. The vertex buffer is emptied for the
    // next frames.
    std::vector<uint32_t>& Colours()
    {
        const std::vector<RyPolyVertex> v = chartest::DrawnPolyVertices();
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            rec_.colours.push_back(v[i].colour);
        ryDynamicVertexBuffer.used = 0;
        return rec_.colours;
    }
    LightningStorm* Load(const std::string& text)
    {
        Lightning_LoadDefinitions(world_.get(), text.c_str());
        return world_->lightning;
    }
    // Frames at 1/60 s; the colours drawn each frame.
    void Run(LightningStorm* s, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            Lightning_Update(s, 1.0f / 60.0f);
            Lightning_DrawFlash(s);
            Colours();
        }
    }
    // Whether the named bolt of the level scene shows.
    bool Visible(const char* name) const
    {
        for (int32_t i = 0; i < kBoltCount; ++i)
            if (std::string(kBolts[i]) == name)
                return (specials_[i].flags & RY_SPECIAL_VISIBLE) != 0;
        return false;
    }
    // The world's cutscene plays at that frame, or stops.
    void Cutscene(bool playing, float frame)
    {
        player_.state = playing ? kSceneAnimAnimating : 0u;
        player_.time = frame;
    }

    // The game's sound system with the storms' samples resident.
    ry::test::SoundScope sound_{{"sfxnone", "thunder1", "boom", "thunder"}};
    ry::test::EngineRandomKept random_{7};
    static constexpr int32_t kMaterials = 4;
    RYMTL materials_[kMaterials]{};
    RyMtlPool savedPool_;
    LightningRecord rec_;
    RySpecial specials_[kBoltCount] = {};
    RySceneDisplay display_{};
    RyGScene scene_;
    SceneAnimInstance player_{};
    LevelCutscene cutscene_;
    LevelCutscene* cutsceneList_[1] = {};
    LevelCutsceneSet cutscenes_;
    std::vector<uint8_t> buffer_;
    std::unique_ptr<WorldInfo> world_;
};

TEST_F(LightningTest, TheFirstBlockIsReadAndTheRestIgnored)
{
    LightningStorm* s = Load("add_sfx before\n"
                             "lightning_start\n"
                             "  set_automate   ; bursts of their own\n"
                             "  add_special bolt1\n"
                             "  add_special missing\n"
                             "  unknown_word 1 2 3\n"
                             "  add_sfx thunder1\n"
                             "  add_cutscene_strike \"frame 12\" \"special bolt_cut\"\n"
                             "  add_cutscene_strike \"frame 30\"\n"
                             "  add_cutscene_strike \"special bolt_none\"\n"
                             "lightning_end\n"
                             "add_sfx after\n"
                             "lightning_start\n"
                             "add_sfx second\n");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags & kLightningAutomatic);
    EXPECT_TRUE(s->flags & kLightningArmed);
    EXPECT_EQ(s->specialCount, 2) << "a name not found still counts";
    ASSERT_NE(s->specials[0].special, nullptr);
    EXPECT_STREQ(s->specials[0].special->namePtr, "bolt1");
    EXPECT_EQ(s->specials[1].special, nullptr);
    ASSERT_EQ(s->soundCount, 1);
    EXPECT_EQ(s->sounds[0], uint32_t(sound_.Index("thunder1")));
    ASSERT_EQ(s->cutsceneStrikeCount, 2) << "a line without a frame word adds nothing";
    EXPECT_EQ(s->cutsceneStrikes[0].frame, 12);
    ASSERT_NE(s->cutsceneStrikes[0].special.special, nullptr);
    EXPECT_STREQ(s->cutsceneStrikes[0].special.special->namePtr, "bolt_cut");
    EXPECT_EQ(s->cutsceneStrikes[1].frame, 30);
    EXPECT_EQ(s->cutsceneStrikes[1].special.special, nullptr);
    // Found bolts start hidden; the others keep showing.
    EXPECT_FALSE(Visible("bolt1"));
    EXPECT_FALSE(Visible("bolt_cut"));
    EXPECT_TRUE(Visible("bolt_a"));

    // A second load for the same world does nothing.
    uint8_t* cursor = world_->bufferCursor;
    Load("lightning_start\nadd_sfx other\nlightning_end\n");
    EXPECT_EQ(world_->lightning, s);
    EXPECT_EQ(world_->bufferCursor, cursor);
    EXPECT_EQ(s->soundCount, 1);

    RYMTL* const flash = s->flashMaterial;
    RYMTL* const dim = s->dimMaterial;
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(dim, nullptr);
    EXPECT_NE(flash, dim);
    EXPECT_EQ(RyMtlAlphaMode(*flash), 6u) << "blend mode 6";
    EXPECT_EQ(RyMtlAlphaMode(*dim), 3u) << "blend mode 3";
    EXPECT_TRUE(flash->stateA & RY_MTL_A_INUSE);
    EXPECT_TRUE(dim->stateA & RY_MTL_A_INUSE);
    Lightning_Release(s);
    EXPECT_FALSE(flash->stateA & RY_MTL_A_INUSE) << "both handed back to the engine";
    EXPECT_FALSE(dim->stateA & RY_MTL_A_INUSE);
    EXPECT_EQ(s->flashMaterial, nullptr);
    EXPECT_EQ(s->dimMaterial, nullptr);
    Lightning_Release(s); // a second release has nothing left to hand back
}

TEST_F(LightningTest, MissingBlocksEndsAndLimits)
{
    EXPECT_EQ(Load("add_sfx a\nlightning_end\nlightning_start\nadd_sfx b\n"), nullptr)
        << "reading stops at the end word";
    EXPECT_EQ(Load(""), nullptr);
    Lightning_LoadDefinitions(nullptr, "lightning_start\n");
    Lightning_LoadDefinitions(world_.get(), nullptr);

    std::string text = "lightning_start\n";
    for (int32_t i = 0; i < 20; ++i)
        text += "add_sfx s" + std::to_string(i) + "\nadd_special bolt" + std::to_string(i) + "\n";
    for (int32_t i = 0; i < 40; ++i)
        text += "add_cutscene_strike \"frame " + std::to_string(i) + "\"\n";
    LightningStorm* s = Load(text); // no end word: the block ends with the text
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->soundCount, kLightningSounds);
    EXPECT_EQ(s->specialCount, kLightningSpecials);
    EXPECT_EQ(s->cutsceneStrikeCount, kLightningCutsceneStrikes);

    // A full buffer: no storm.
    world_->lightning = nullptr;
    Lightning_Release(s);
    world_->bufferCursor = world_->bufferEnd;
    EXPECT_EQ(Load("lightning_start\n"), nullptr);
}

TEST_F(LightningTest, AnAutomaticStormWithNothingToShowStillFlashesAndDims)
{
    LightningStorm* s = Load("lightning_start\nset_automate\nlightning_end\n");
    ASSERT_NE(s, nullptr);
    // One frame at 1/60 s: whether it drew the flash, and its dim's alpha (-1: no dim).
    struct Frame {
        bool flash = false;
        int32_t dim = -1;
    };
    const auto step = [&] {
        Colours().clear();
        Lightning_Update(s, 1.0f / 60.0f);
        Lightning_DrawFlash(s);
        Frame f;
        for (uint32_t c : Colours()) {
            f.flash |= (c & 0xFFFFFF) == kFlash;
            if ((c & 0xFFFFFF) == kDim)
                f.dim = int32_t(c >> 24);
        }
        return f;
    };
    // The first burst comes 5 to 15 s in.
    int32_t frame = 0;
    while (frame < 60 * 16 && !step().flash)
        ++frame;
    EXPECT_GE(frame, 60 * 5 - 1);
    EXPECT_LE(frame, 60 * 15 + 1);
    // Three to five strikes, each a flash of 0.1 to 0.183 s at a brightness of 50 to 176, apart by at most 0.4 s.
    int32_t strikes = 1, flashFrames = 1, frames = 0;
    bool lit = true;
    const auto strikeInRange = [&] {
        EXPECT_GE(s->flashDuration, 0.1f);
        EXPECT_LT(s->flashDuration, 0.1f + 1.0f / 12.0f + 1e-6f);
        EXPECT_GE(s->flashBrightness, 50.0f);
        EXPECT_LE(s->flashBrightness, 176.0f);
        EXPECT_LE(s->delayLength, 0.4f);
    };
    strikeInRange();
    while (frames++ < 60 * 5 && (s->strikesLeft || s->flashTimer > 0.0f)) {
        const Frame f = step();
        strikes += f.flash && !lit;
        flashFrames += f.flash;
        if (f.flash && !lit)
            strikeInRange();
        lit = f.flash;
    }
    EXPECT_GE(strikes, 3);
    EXPECT_LE(strikes, 5);
    EXPECT_GE(flashFrames, 6 * strikes);
    EXPECT_LE(flashFrames, 12 * strikes);
    // Then the grey fades out over 2 to 3 s.
    std::vector<int32_t> fade;
    for (int32_t i = 0; i < 60 * 4; ++i) {
        const Frame f = step();
        if (!(s->flags & kLightningFading) || f.dim < 0)
            break;
        fade.push_back(f.dim);
    }
    EXPECT_GE(s->delayLength, 2.0f);
    EXPECT_LT(s->delayLength, 3.0f + 1e-6f);
    EXPECT_NEAR(float(fade.size()) / 60.0f, s->delayLength, 0.05f);
    for (size_t i = 1; i < fade.size(); ++i)
        EXPECT_LE(fade[i], fade[i - 1]);
    for (const char* sample : {"thunder1", "boom", "thunder"})
        EXPECT_EQ(sound_.Voices(sample), 0) << sample << ": the storm has no sound of its own";
    for (const char* bolt : kBolts)
        EXPECT_TRUE(Visible(bolt)) << bolt << ": no bolt of the storm's";
}

// The storm draws on the engine's generator: the same seed gives the same
// storm, another seed another.
TEST_F(LightningTest, TheSameSeedGivesTheSameStorm)
{
    const auto storm = [&](uint32_t seed) {
        if (world_->lightning)
            Lightning_Release(world_->lightning);
        world_->lightning = nullptr;
        world_->bufferCursor = buffer_.data();
        LightningStorm* s = Load("lightning_start\nset_automate\nlightning_end\n");
        RyRandSeed(seed);
        Colours().clear();
        Run(s, 60 * 20);
        return Colours();
    };
    const std::vector<uint32_t> first = storm(11);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(storm(11), first);
    EXPECT_NE(storm(12), first);
}

TEST_F(LightningTest, StrikesShowABoltPlayThunderAndFadeOut)
{
    LightningStorm* s = Load("lightning_start\nadd_special bolt_a\nadd_sfx boom\nlightning_end\n");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Visible("bolt_a"));
    // A burst as the automatic step starts it, by hand.
    s->strikesLeft = 3;
    s->flags |= kLightningFirstStrike;
    Lightning_Update(s, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(s->strikeDelay, 0.0f) << "the first strike comes at once";
    EXPECT_FLOAT_EQ(s->flashTimer, s->flashDuration);
    EXPECT_GE(s->flashDuration, 0.1f);
    EXPECT_LT(s->flashDuration, 0.1f + 1.0f / 12.0f + 1e-6f);
    EXPECT_GE(s->flashBrightness, 50.0f);
    EXPECT_LE(s->flashBrightness, 176.0f);
    EXPECT_EQ(s->flashBrightness, float(int32_t(s->flashBrightness))) << "a whole brightness";
    Lightning_Update(s, 1.0f / 60.0f);
    EXPECT_EQ(sound_.Voices("boom"), 1) << "the strike's thunder";
    EXPECT_TRUE(Visible("bolt_a"));
    Lightning_DrawFlash(s);
    ASSERT_EQ(Colours().size(), 2u) << "the flash is drawn twice";
    EXPECT_EQ(Colours()[0] & 0xFFFFFFu, kFlash);
    EXPECT_GT(Colours()[0] >> 24, 0u);

    // Run to the end of the burst: three thunders, then the grey fade of
    // 2 to 3 s from alpha 40 to 0.
    while (s->strikesLeft || s->flashTimer > 0.0f)
        Lightning_Update(s, 1.0f / 60.0f);
    EXPECT_EQ(s->strikesLeft, 0);
    EXPECT_EQ(sound_.Voices("boom"), 1) << "each strike's thunder on the storm's one voice";
    EXPECT_FALSE(Visible("bolt_a")) << "the bolt goes out with its flash";
    Colours().clear();
    Run(s, 60 * 4);
    ASSERT_FALSE(Colours().empty());
    EXPECT_TRUE(s->flags & kLightningFading);
    std::vector<uint32_t> alphas;
    for (uint32_t c : Colours()) {
        EXPECT_EQ(c & 0xFFFFFFu, kDim);
        alphas.push_back(c >> 24);
    }
    EXPECT_GE(alphas.front(), 39u);
    EXPECT_LE(alphas.back(), 1u);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1]);
    EXPECT_GE(s->delayLength, 2.0f);
    EXPECT_LT(s->delayLength, 3.0f + 1e-6f);
    EXPECT_NEAR(float(alphas.size()) / 60.0f, s->delayLength, 0.05f);
}

TEST_F(LightningTest, CutsceneStrikesFireOnceAtTheirFrame)
{
    LightningStorm* s = Load("lightning_start\n"
                             "add_cutscene_strike \"frame 10\" \"special bolt_c\"\n"
                             "add_cutscene_strike \"frame 20\"\n"
                             "lightning_end\n");
    ASSERT_NE(s, nullptr);
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = world_.get();
    Cutscene(false, 50.0f);
    Lightning_Update(s, 1.0f / 60.0f);
    EXPECT_FALSE(s->cutsceneStrikes[0].fired) << "no cutscene plays";
    EXPECT_FALSE(Visible("bolt_c"));
    Cutscene(true, 10.0f);
    Lightning_Update(s, 1.0f / 60.0f);
    EXPECT_TRUE(s->cutsceneStrikes[0].fired);
    EXPECT_FALSE(s->cutsceneStrikes[1].fired);
    EXPECT_TRUE(Visible("bolt_c"));
    Colours().clear();
    Lightning_DrawFlash(s);
    EXPECT_EQ(Colours().size(), 2u);

    // Reset: fired marks cleared, bolts hidden.
    Lightning_Reset(s);
    EXPECT_FALSE(s->cutsceneStrikes[0].fired);
    EXPECT_FALSE(Visible("bolt_c"));
    gCurrentWorld = savedWorld;
}

TEST_F(LightningTest, TheLevelTextStepReadsTheStormAndTheRipplesAndTheFrameRunsIt)
{
    auto* savedMaker = gRippleDefsLoadMaterial;
    gRippleDefsLoadMaterial = [](const char*, RYMTL** out, uint8_t**, int32_t) {
        *out = reinterpret_cast<RYMTL*>(0x40);
    };
    const std::string text = "lightning_start\nset_automate\nadd_special bolt_1\nadd_sfx thunder\nlightning_end\n"
                             "rippleeffects_start\ntexture_name water\neffect_type watereffect\nrippleeffects_end\n"
                             "rippleeffects_start\ntexture_name field\neffect_type forcefield\nrippleeffects_end\n";
    Level_LoadTextBlocks(world_.get(), text.c_str());
    ASSERT_NE(world_->lightning, nullptr);
    EXPECT_EQ(world_->rippleDefCount, 2);
    EXPECT_EQ(world_->rippleForceFieldIndex, 1);

    WorldInfo* savedWorld = gCurrentWorld;
    const float savedFrame = Game_FrameTime;
    gCurrentWorld = world_.get();
    Game_FrameTime = 1.0f / 60.0f;
    // The first burst comes within 15 s.
    for (int32_t i = 0; i < 60 * 20 && sound_.Voices("thunder") == 0; ++i) {
        Lightning_Step();
        Lightning_Draw();
        Colours();
    }
    EXPECT_EQ(sound_.Voices("thunder"), 1) << "thunder";
    EXPECT_FALSE(Colours().empty()) << "flash";
    gCurrentWorld = savedWorld;
    Game_FrameTime = savedFrame;
    for (int32_t i = 0; i < world_->rippleDefCount; ++i)
        world_->rippleDefs[i].material = nullptr;
    Level_ReleaseEffects(world_.get()); // the step's pools lie in the test's buffer
    gRippleDefsLoadMaterial = savedMaker;
}

} // namespace
