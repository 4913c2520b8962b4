// The sound configuration: the music list in the current language, its
// tracks and end marker in the sound table before the samples, the no-sound
// and no-music switches, and an effect script naming the samples read.
#include "gameapi/framework/GameFrameworkOptions.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The current language and the engine flags are process-wide, so the fixture puts both back before
// the base class takes the sound system down.
class MusicConfigTest : public ry::test::SoundThingTest {
protected:
    void TearDown() override
    {
        RyLangSetCurrent(language_);
        gFrameworkEngineFlags = flags_;
        SoundThingTest::TearDown();
    }
    const char* Record(int i) { return RySoundNames.records[i].name; }
    // False for a null name, which is how an end marker or an unused record reads, so a check on
    // the wrong record fails instead of passing null to the search.
    bool Holds(int i, const char* text)
    {
        const char* name = Record(i);
        return name && RyStrIStr(name, text);
    }
    // Both values are taken when the fixture is constructed, before a test body can change them.
    int32_t language_ = RyLangGetCurrent();
    FrameworkEngineFlags flags_ = gFrameworkEngineFlags;
};

TEST_F(MusicConfigTest, TheLanguageChoosesTheSuffix)
{
    // Languages 3 and 5 share one suffix, and a language without its own gets an empty string
    // rather than null.
    EXPECT_STREQ(Sound_MusicLanguageSuffix(3), "FRE");
    EXPECT_STREQ(Sound_MusicLanguageSuffix(5), "FRE");
    EXPECT_STREQ(Sound_MusicLanguageSuffix(4), "GER");
    EXPECT_STREQ(Sound_MusicLanguageSuffix(17), "RUS");
    EXPECT_STREQ(Sound_MusicLanguageSuffix(1), "");
    EXPECT_STREQ(Sound_MusicLanguageSuffix(9), "");
    // The suffix replaces $lang inside the file name: language 3 gives fightFRE.ogg and language 1
    // gives fight.ogg.
    root_.Write("audio/music.cfg", "ALBUM Hub\nACTION fight$lang.ogg\n");
    for (int32_t language : {3, 1}) {
        SCOPED_TRACE(language);
        // The name table starts afresh for each language; otherwise the second track would not be
        // found in record 0.
        RySoundRegistryInit(false);
        RyLangSetCurrent(language);
        SoundInterface_InitMusic(sound_.get());
        ASSERT_EQ(sound_->music.trackCount, 1u);
        const std::string path = sound_->music.tracks[0].path0;
        // Comparing the two conditions checks both directions: the suffix must be there for
        // language 3 and must be absent for language 1.
        EXPECT_EQ(path.find("fightFRE") != std::string::npos, language == 3) << path;
        EXPECT_NE(path.find("fight"), std::string::npos);
        EXPECT_TRUE(Holds(0, language == 3 ? "fightFRE" : "fight.ogg"));
        EXPECT_EQ(Record(1), nullptr); // the music end marker
        EXPECT_EQ(sound_->musicLoaded, 1);
    }
}

TEST_F(MusicConfigTest, TracksThenMarkerThenSamplesThenMarker)
{
    root_.Write("audio/music.cfg", "ALBUM Hub\nACTION fight.ogg\nQUIET calm.ogg\n");
    root_.Write("audio/audio.cfg", "Sample name bang fname bang.wav\nSample name hum fname hum.wav\n");
    RyLangSetCurrent(1);
    Sound_LoadConfig(sound_.get());
    EXPECT_TRUE(Holds(0, "fight"));
    EXPECT_TRUE(Holds(1, "calm"));
    // The null name closes the music block. Two tracks and this marker make the firstCount of 3,
    // which is also the record where the samples begin.
    EXPECT_EQ(Record(2), nullptr);
    EXPECT_TRUE(Holds(3, "bang"));
    EXPECT_TRUE(Holds(4, "hum"));
    EXPECT_EQ(Record(5), nullptr);
    EXPECT_EQ(RySoundNames.firstCount, 3u);
    EXPECT_EQ(sound_->music.tracks[0].sample0, 0);
    EXPECT_EQ(sound_->musicLoaded, 1);
    EXPECT_EQ(sound_->loaded, 1);

    // An effect script read next finds the samples by name.
    EffectScript_Init(false);
    // BANG is written in capitals to show that the lookup ignores case, and none is a name that no
    // sample has.
    std::string text = "Begin Hit\nSFX hum 1\nSFX BANG 1\nSFX none 1\nEnd\n";
    EffectScriptTest_LoadText(text);
    ASSERT_EQ(gEffectScripts->scriptCount, 1);
    const EffectScript& hit = gEffectScripts->scripts[0];
    EXPECT_EQ(hit.commands[0].reference, Sfx_FindSampleIndex(sound_.get(), "hum"));
    EXPECT_GE(hit.commands[0].reference, 0);
    EXPECT_EQ(hit.commands[1].reference, Sfx_FindSampleIndex(sound_.get(), "bang"));
    // An unknown sample keeps its command in the script, with -1 as the reference.
    EXPECT_EQ(hit.commands[2].reference, -1);
    EffectScript_Release();
}

TEST_F(MusicConfigTest, ARefusedTrackStopsTheMusicButNotTheSamples)
{
    // A name of 200 characters is too long for a track and gets refused. Reading the music stops
    // there, so the valid late.ogg after it is not added either.
    const std::string longName(200, 'x');
    root_.Write("audio/music.cfg", "ALBUM Hub\nACTION fight.ogg\nQUIET " + longName + ".ogg\nACTION late.ogg\n");
    root_.Write("audio/audio.cfg", "Sample name bang fname bang.wav\n");
    Sound_LoadConfig(sound_.get());
    EXPECT_TRUE(Holds(0, "fight"));
    // The sample directly follows the one accepted track.
    EXPECT_TRUE(Holds(1, "bang")); // no end marker, no later track
    EXPECT_EQ(RySoundNames.firstCount, 1u);
    EXPECT_EQ(sound_->musicLoaded, 0);
    EXPECT_EQ(sound_->sampleCount, 1);
    EXPECT_EQ(sound_->loaded, 1);
}

TEST_F(MusicConfigTest, TheSwitchesSkipTheFiles)
{
    root_.Write("audio/music.cfg", "ALBUM Hub\nACTION fight.ogg\n");
    root_.Write("audio/audio.cfg", "Sample name bang fname bang.wav\n");
    gFrameworkEngineFlags.noSound = 1;
    // With noSound neither file is read, so the tables stay empty and loaded stays 0.
    Sound_LoadConfig(sound_.get());
    EXPECT_EQ(sound_->music.trackCount, 0u);
    EXPECT_EQ(sound_->sampleCount, 0);
    EXPECT_EQ(sound_->loaded, 0);
    EXPECT_EQ(Record(0), nullptr);

    gFrameworkEngineFlags.noSound = 0;
    gFrameworkEngineFlags.noMusic = 1;
    // The same sound object can be loaded again here because the first call filled nothing.
    Sound_LoadConfig(sound_.get());
    EXPECT_EQ(sound_->music.trackCount, 0u);
    EXPECT_EQ(sound_->musicLoaded, 0);
    EXPECT_EQ(sound_->sampleCount, 1);
    // Without music there is no marker either, and the samples begin at record 0.
    EXPECT_TRUE(Holds(0, "bang"));
}

} // namespace
