/*
 * Feeds short texts held in memory to the parser of the sound keywords and checks the records that
 * come out. The first test calls SoundParams_Read on a single line; the others go through command
 * tables, so the keyword dispatch is exercised too. SoundConfigTest works on the global
 * gSoundConfig, which has to be emptied again after each test. The level-settings test fills its
 * own SoundLevelManager instead, which reaches the handlers as the parser's argument.
 */
#include "gameapi/sound/SoundParams.h"

#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rypow10.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads one line of parameter words into a fresh record.
SoundOverride Read(std::string line)
{
    // Zeroed, so a field that no word has set compares equal to 0 in the table below.
    SoundOverride r{};
    RyParser* p = RyParOpenMem("params.txt", line.data(), uint32_t(line.size()));
    EXPECT_NE(p, nullptr);
    if (!p) return r;
    // The parser has to be moved onto the line first; the parameter words then start at once, with
    // no keyword in front of them.
    EXPECT_NE(RyParNextLine(p), 0);
    EXPECT_EQ(SoundParams_Read(&r, p), 0);
    RyParCloseFile(p);
    return r;
}

// Limits are not handled alike: volume 20000 is clamped to 16383 and sets its bit, while volume 0
// and -4 set none. A positive newvolume is a factor (0.5 * 16383 = 8191.5, cut to 8191); a
// negative one is in decibels, so -6 gives 10^(-6/20) = 0.501 of full volume, and -200 stores 0
// with the bit set.
TEST(SoundParams, WordsStoreClampedValuesAndTheirMaskBits)
{
    struct Case {
        const char* line;
        uint32_t mask;
        uint16_t volume;
        float nearDist;
        int8_t priority;
    } cases[] = {
        {"volume 20000", kOverrideVolume, 16383, 0.0f, 0},
        {"volume 0", 0, 0, 0.0f, 0},
        {"volume -4", 0, 0, 0.0f, 0},
        {"newvolume 0.5", kOverrideVolume, 8191, 0.0f, 0},
        {"newvolume -6", kOverrideVolume, uint16_t(16383.0f * RyPow10(-0.3f)), 0.0f, 0},
        {"newvolume -200", kOverrideVolume, 0, 0.0f, 0},
        {"near 300", kOverrideFalloff, 0, 250.0f, 0},
        {"NEAR -5", kOverrideFalloff, 0, 0.0f, 0},
        {"pri 400", kOverridePriority, 0, 0.0f, 127},
        {"pri -400", kOverridePriority, 0, 0.0f, -128},
        {"unknown 12 words", 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const SoundOverride r = Read(c.line);
        EXPECT_EQ(r.mask, c.mask) << c.line;
        EXPECT_EQ(r.volume, c.volume) << c.line;
        EXPECT_EQ(r.falloff.nearDist, c.nearDist) << c.line;
        EXPECT_EQ(r.priority, c.priority) << c.line;
    }
    EXPECT_NEAR(16383.0f * RyPow10(-0.3f), 8210.0f, 1.0f);

    const SoundOverride all =
        Read("pitch 22050 loop pitch_rnd 3 volume_rnd 0.5 invx2 far 12 duck_music 0.25 duck_attack 2 duck_decay 3");
    EXPECT_EQ(all.sampleRate, 22050);
    EXPECT_EQ(all.loop, 1);
    EXPECT_EQ(all.pitchVariation, 1.0f);
    EXPECT_EQ(all.volumeVariation, 0.0f);
    EXPECT_EQ(all.falloff.mode, kSfxFalloffInverseSquare);
    EXPECT_EQ(all.falloff.farDist, 12.0f);
    EXPECT_EQ(all.falloff.priority, kSfxFalloffGiven);
    EXPECT_EQ(all.duckMusic, 1);
    EXPECT_EQ(all.duckLevel, 0.25f);
    EXPECT_EQ(all.duckDecay, 3.0f);
    // Nine words give nine bits, though not one each: duck_music sets both the ducking bit and the
    // level bit, while invx2 and far share the falloff bit.
    EXPECT_EQ(all.mask, kOverrideSampleRate | kOverrideLoop | kOverridePitchVariation | kOverrideVolumeVariation |
                            kOverrideFalloff | kOverrideDuckMusic | kOverrideDuckLevel | kOverrideDuckAttack |
                            kOverrideDuckDecay);
    // A level of 1.5 is refused outright, not clamped as a volume of 20000 is.
    EXPECT_EQ(Read("duck_music 1.5").mask, 0u);
    EXPECT_EQ(Read("linear").falloff.mode, kSfxFalloffLinear);
    EXPECT_EQ(Read("inv_xsqr").falloff.mode, kSfxFalloffInverseSquare);
}

class SoundConfigTest : public ry::test::SoundThingTest {
protected:
    void SetUp() override
    {
        SoundThingTest::SetUp();
        Load("Sample name a fname a.wav\n"
             "Sample name b fname b.wav\n"
             "Sample name c fname c.wav\n"
             "Sample name lone fname lone.wav\n"
             "Group a b c\n");
        ASSERT_EQ(sound_->sampleCount, 4);
        gSoundConfig.sound = sound_.get();
    }
    void TearDown() override
    {
        // The nodes have to be freed before the record is overwritten, since the assignment drops
        // the list pointers. Both steps come before the base teardown, so the global no longer
        // refers to sound_ when that runs.
        SoundConfig_Clear(&gSoundConfig);
        gSoundConfig = SoundConfigRecord{};
        SoundThingTest::TearDown();
    }
    void Run(std::string text)
    {
        static const RyParCommand commands[] = {
            {"GroupOverride", &Config_GroupOverrideCommand},
            {"SampleDisable", &Config_SampleDisableCommand},
            {nullptr, nullptr},
        };
        RyParser* p = RyParOpenMem("game.cfg", text.data(), uint32_t(text.size()));
        ASSERT_NE(p, nullptr);
        RyParPushCommands(p, commands);
        while (RyParNextLine(p)) {
            // The keyword has to be the current word before the dispatch; the handler then reads
            // the rest of the line itself.
            RyParNextWord(p);
            RyParDoCommand(p);
        }
        RyParPopCommands(p);
        RyParCloseFile(p);
    }
    const SoundOverride& Override(int i)
    {
        const SoundBlockNode* n = gSoundConfig.overrides.first;
        for (int k = 0; k < i && n; ++k) n = n->next;
        // Past the end of the list a zeroed record stands in, so a short list fails an expectation
        // instead of dereferencing null. It is static because a reference to it is returned.
        static SoundOverride none{};
        return n ? *static_cast<const SoundOverride*>(n->block) : none;
    }
};

TEST_F(SoundConfigTest, GroupOverrideMakesOneRecordPerMember)
{
    Run("GroupOverride a volume 100 far 20 loop\n");
    ASSERT_EQ(gSoundConfig.overrides.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Override(i).sampleIndex, Sfx_FindSampleIndex(sound_.get(), i == 0 ? "a" : i == 1 ? "b" : "c"));
        EXPECT_EQ(Override(i).volume, 100) << i;
        EXPECT_EQ(Override(i).loop, 1) << i;
        EXPECT_EQ(Override(i).falloff.farDist, 20.0f) << i;
        EXPECT_EQ(Override(i).mask, kOverrideVolume | kOverrideFalloff | kOverrideLoop) << i;
    }

    // The list still holds the three records of the first run, and only lone adds one: the unknown
    // name and the bare keyword change nothing.
    Run("GroupOverride lone pri 3\n" // in no group: itself
        "GroupOverride nobody volume 5\n"
        "GroupOverride\n");
    ASSERT_EQ(gSoundConfig.overrides.count, 4);
    EXPECT_EQ(Override(3).priority, 3);
    EXPECT_EQ(Override(3).falloff.priority, 0); // no distance word: none copied
}

// B matches b without regard to case and is not listed again, so five lines leave two entries, in
// the order read.
TEST_F(SoundConfigTest, SampleDisableAddsEachSampleOnce)
{
    Run("SampleDisable b\n"
        "SampleDisable B\n"
        "SampleDisable nobody\n"
        "SampleDisable\n"
        "SampleDisable c\n");
    ASSERT_EQ(gSoundConfig.disabled.count, 2);
    const auto* first = static_cast<const DisabledSample*>(gSoundConfig.disabled.first->block);
    EXPECT_EQ(first->sample, Sample("b").Handle());
}

TEST_F(SoundConfigTest, NothingHappensWithoutASampleTable)
{
    gSoundConfig.sound = nullptr;
    Run("GroupOverride a volume 100\nSampleDisable a\n");
    EXPECT_EQ(gSoundConfig.overrides.count, 0);
    EXPECT_EQ(gSoundConfig.disabled.count, 0);
}

// The level settings' sample keywords, run with the level's manager.
void RunLevelSettings(const std::string& text, SoundLevelManager* manager)
{
    std::string copy = text;
    RyParser* p = RyParOpenMem("level.txt", copy.data(), uint32_t(copy.size()));
    ASSERT_NE(p, nullptr);
    RyParPushCommandsEx(p, kLevelSettingsSoundCommands);
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        RyParDoCommandEx(p, manager);
    }
    RyParPopCommands(p);
    RyParCloseFile(p);
}

TEST_F(SoundConfigTest, LevelSettingsOverrideAndUngroupKnownSamplesOnce)
{
    SoundLevelManager level;
    RunLevelSettings("SampleOverride nobody volume 50\n"
                     "SampleUngroup b\n"
                     "SampleUngroup B\n"
                     "SampleUngroup nobody\n"
                     "SampleOverride lone volume 50 loop\n",
                     &level);
    ASSERT_EQ(level.overrides.count, 1); // the unknown name changed nothing
    const SoundLevelOverride* o = level.FindOverride(Sfx_FindSampleIndex(sound_.get(), "lone"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->volume, 50);
    EXPECT_EQ(o->mask, kOverrideVolume | kOverrideLoop);
    ASSERT_EQ(level.ungrouped.count, 1);
    // Ungrouped entries hold the engine's handle cut to 16 bits, whereas an override is looked up
    // by the sample's index in the table.
    EXPECT_EQ(static_cast<const UngroupedSample*>(level.ungrouped.first->block)->sample,
              uint16_t(Sample("b").Handle()));
    SoundLevelManager_UngroupSample(&level, nullptr);
    SoundLevelManager_UngroupSample(nullptr, "b");
    EXPECT_EQ(level.ungrouped.count, 1);
    level.Reset();
    EXPECT_EQ(level.ungrouped.count, 0);
}

} // namespace
