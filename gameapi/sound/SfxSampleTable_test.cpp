// The sample table read from a real "audio\audio.cfg" in a temporary data
// root, through the engine's file layer and text parser, with the engine's
// sample registry and bank underneath.
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundInterface.h"

#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using SampleTableTest = ry::test::SoundThingTest;
using ry::test::Wav;
using ry::test::warnings;

// The first two literals are fixed results, so a change in bit order, start value or final XOR
// shows up here, although lookups would still agree with themselves.
TEST(SampleHash, IsTheUnreflectedCrcOfTheUpperCasedName)
{
    EXPECT_EQ(Sfx_HashName("123456789"), 0x89A1897Fu);
    EXPECT_EQ(Sfx_HashName("name"), 0xE09535B3u);
    EXPECT_EQ(Sfx_HashName("NAME"), Sfx_HashName("name"));
    // With a start value of 0 and no final XOR, a name without characters leaves the 0 unchanged.
    EXPECT_EQ(Sfx_HashName(""), 0u);
}

TEST_F(SampleTableTest, KeywordsStoreTheirClampedValues)
{
    // The escaped backslash puts a single one in the file, so the base path reads as sfx followed
    // by a backslash. None of the named wav files is written in this test: the records come from
    // the text alone.
    Load("BasePath sfx\\\n"
         "Sample name plain fname plain.wav volume 0\n"
         "Sample name loud fname a.wav volume 20000 pri 300 pitch_rnd 2 volume_rnd -3\n"
         "Sample name decibels fname b.wav newvolume -6\n"
         "Sample name silent fname c.wav newvolume -200\n"
         "Sample name gain fname d.wav newvolume 0.5 duck_music 1.5\n"
         "Sample name ducked fname e.wav duck_music 0.25 duck_attack 3 duck_decay -1\n"
         "Sample name far fname f.wav near 300 far -1 invx2\n"
         "Sample name rumble fname g.wav rumble 9 -3 2 7 loop global force2d no_diff NoReverb\n"
         "Sample name quiet fname h.wav pri -300 samplerate 11025 pitch 1.5\n");
    ASSERT_EQ(sound_->sampleCount, 9);
    EXPECT_TRUE(warnings().empty());

    // A written volume of 0 comes out as full volume, 16383. Silence is reached through newvolume
    // instead, as the silent sample shows.
    EXPECT_EQ(Sample("plain").volume, 16383);
    EXPECT_EQ(Sample("loud").volume, 16383);
    EXPECT_EQ(Sample("loud").priority, 127);
    EXPECT_EQ(Sample("loud").pitchVariation, 1.0f);
    EXPECT_EQ(Sample("loud").volumeVariation, -1.0f);
    // -6 decibels is a gain of 10 to the power -6/20, about 0.50119. Times 16383 that is about
    // 8210.95, and the cast drops the fraction, giving 8210; rounding would give 8211.
    EXPECT_EQ(Sample("decibels").volume, uint16_t(std::pow(10.0, -0.3) * 16383.0));
    EXPECT_EQ(Sample("decibels").volume, 8210);
    // -200 is raised to the floor of -96 decibels, a gain of about 0.000016. Times 16383 that is
    // about 0.26, which truncates to 0.
    EXPECT_EQ(Sample("silent").volume, 0);
    // 0.5 is not below 0, so it is a linear gain: 0.5 * 16383 = 8191.5, cut to 8191.
    EXPECT_EQ(Sample("gain").volume, 8191);
    // A duck_music of 1.5 leaves the flag clear and the level at 0.5, while the 0.25 of the next
    // sample sets the flag and is stored as written.
    EXPECT_EQ(Sample("gain").flags & kSfxDuckMusic, 0u);
    EXPECT_EQ(Sample("gain").duckLevel, 0.5f);
    EXPECT_NE(Sample("ducked").flags & kSfxDuckMusic, 0u);
    EXPECT_EQ(Sample("ducked").duckLevel, 0.25f);
    EXPECT_EQ(Sample("ducked").duckAttack, 3.0f);
    EXPECT_EQ(Sample("ducked").duckDecay, -1.0f);
    const SfxSample& far = Sample("far");
    // Near is limited to 250 and far -1 is raised to 0. The two are limited separately, so near
    // may end up greater than far.
    EXPECT_EQ(far.falloff.nearDist, 250.0f);
    EXPECT_EQ(far.falloff.farDist, 0.0f);
    EXPECT_EQ(far.falloff.mode, kSfxFalloffInverseSquare);
    EXPECT_EQ(far.falloff.priority, kSfxFalloffGiven);
    const SfxSample& rumble = Sample("rumble");
    // The four rumble numbers 9 -3 2 7 are limited one by one: 9 to 5, -3 to 0, 2 kept, 7 to 5.
    EXPECT_EQ(rumble.rumbleStrength, 5.0f);
    EXPECT_EQ(rumble.rumbleCount, 0);
    EXPECT_EQ(rumble.rumble2, 2.0f);
    EXPECT_EQ(rumble.rumble3, 5.0f);
    // The low 15 bits hold the engine handle, which depends on registration, so they are masked
    // off before the flags are compared.
    EXPECT_EQ(rumble.flags & ~kSfxHandleMask, kSfxLoop | kSfxGlobal | kSfxForce2D | kSfxNoDiff | kSfxNoReverb);
    EXPECT_EQ(Sample("quiet").priority, -128);
    EXPECT_EQ(Sample("quiet").sampleRate, 11025);
    EXPECT_EQ(Sample("quiet").pitch, 1.5f);
    // Every record carries the handle its file was registered under.
    const int32_t plain = Sfx_FindSampleIndex(sound_.get(), "plain");
    EXPECT_NE(RySoundNames.records[sound_->samples[plain].Handle()].name, nullptr);
    EXPECT_EQ(sound_->loaded, 1);
}

TEST_F(SampleTableTest, NamesMatchWithoutCaseOnTheirFirst32Characters)
{
    const std::string longName(40, 'x');
    Load("Sample name Door_Open fname a.wav\n"
         "Sample name " + longName + " fname b.wav\n");
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), "DOOR_OPEN"), 0);
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), "door_open"), 0);
    // The comparison stops after 32 characters: another long name with the
    // same beginning that falls into the same bucket finds the record.
    std::string other;
    // The hash covers the whole name, so equal first 32 characters do not by themselves lead to
    // the same bucket. The loop varies the number at the end until the low byte, which picks one
    // of the 256 buckets, agrees; about 256 tries are expected on average.
    for (int i = 0; other.empty() && i < 100000; ++i) {
        const std::string candidate = std::string(32, 'X') + std::to_string(i);
        if ((Sfx_HashName(candidate.c_str()) & 0xFF) == (Sfx_HashName(longName.c_str()) & 0xFF))
            other = candidate;
    }
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), other.c_str()), 1);
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), "door"), -1);
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), nullptr), -1);
}

TEST_F(SampleTableTest, DefaultsAndPlatformBlocks)
{
    // A block is read when one of its listed platforms is WINPC. In the second block the semicolon
    // keeps WINPC out of the list, so console is skipped. The unmatched EndIfPlatform and the
    // Audio line do not stop the reading: VolScale3D after them still takes effect.
    Load("Default near 4 far 40 falloff invx2\n"
         "Sample name first fname a.wav\n"
         "IfPlatform PS2 WINPC\n"
         "Sample name both fname b.wav far 9\n"
         "EndIfPlatform\n"
         "IfPlatform PS2 ; WINPC\n"
         "Sample name console fname c.wav\n"
         "EndIfPlatform\n"
         "Sample name after fname d.wav\n"
         "EndIfPlatform\n"
         "Audio whatever\n"
         "VolScale3D 0.75\n");
    EXPECT_EQ(sound_->sampleCount, 3);
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), "console"), -1);
    const SfxSample& first = Sample("first");
    EXPECT_EQ(first.falloff.nearDist, 4.0f);
    EXPECT_EQ(first.falloff.farDist, 40.0f);
    EXPECT_EQ(first.falloff.mode, kSfxFalloffInverseSquare);
    EXPECT_EQ(first.falloff.priority, kSfxFalloffFromDefaults);
    EXPECT_EQ(Sample("both").falloff.farDist, 9.0f);
    EXPECT_EQ(Sample("both").falloff.priority, kSfxFalloffGiven);
    EXPECT_GE(Sfx_FindSampleIndex(sound_.get(), "after"), 0);
    EXPECT_EQ(sound_->volumeScale3D, 0.75f);
}

TEST_F(SampleTableTest, LinesWithoutAFileOrAPathThatDoesNotFitDefineNothing)
{
    // 300 characters exceed the 256 bytes a path may take.
    const std::string longPath(300, 'p');
    Load("Sample name nofile volume 3\n"
         "Sample name toolong fname " + longPath + "\n"
         "Sample fname nameless.wav\n"
         "Sample name good fname good.wav\n");
    EXPECT_EQ(sound_->sampleCount, 1);
    // The rejected lines use up no index, so the one good sample sits at 0.
    EXPECT_EQ(Sfx_FindSampleIndex(sound_.get(), "good"), 0);
}

TEST_F(SampleTableTest, AMissingFileLeavesTheTableEmptyAndWarns)
{
    // The loader is called directly, since Load would write the file first.
    SoundInterface_LoadSampleTable(sound_.get());
    EXPECT_EQ(sound_->sampleCount, 0);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Cannot find audio.cfg, is your path setup correctly?"});
    EXPECT_EQ(sound_->loaded, 1);
}

TEST_F(SampleTableTest, TheTableHoldsNoMoreThanItsRecords)
{
    std::string text;
    for (int i = 0; i < kSfxMaxSamples + 5; ++i)
        text += "Sample name s" + std::to_string(i) + " fname s" + std::to_string(i) + ".wav\n";
    Load(text);
    // The registry of engine samples fills first (one record is its end marker).
    EXPECT_LE(sound_->sampleCount, kSfxMaxSamples);
    // The exact count depends on how many names the registry takes, so the test gives a range:
    // above 1700 and at most 1750, from 1755 lines.
    EXPECT_GT(sound_->sampleCount, 1700);
    EXPECT_EQ(sound_->loadFailed, 1);
}

TEST_F(SampleTableTest, GroupsTakeKnownMembersAndTheirMode)
{
    Load("Sample name a fname a.wav\n"
         "Sample name b fname b.wav\n"
         "Sample name c fname c.wav\n"
         "Group nobody a b\n"
         "Group a b unknown seq LINEAR\n"
         "Group c seq someRepeat\n"
         "Group b a seq PINGPONG\n"
         "Group c seq whatever\n");
    // Five Group lines give four groups, because the line led by the unknown name nobody opens
    // none.
    ASSERT_EQ(sound_->groupCount, 4);
    const SfxGroup& linear = sound_->groups[0];
    EXPECT_EQ(linear.first, 0);
    // The leader counts as the first member: a and b make 2, and the unknown name is dropped.
    EXPECT_EQ(linear.count, 2);
    EXPECT_EQ(linear.pick, &SfxGroup_PickLinear);
    EXPECT_EQ(sound_->members[0], 0);
    EXPECT_EQ(sound_->members[1], 1);
    EXPECT_EQ(sound_->groups[1].pick, &SfxGroup_PickSomeRepeat);
    EXPECT_EQ(sound_->groups[2].pick, &SfxGroup_PickPingPong);
    EXPECT_EQ(sound_->groups[2].direction, 1);
    // An unrecognised mode falls back to no-repeat.
    EXPECT_EQ(sound_->groups[3].pick, &SfxGroup_PickNoRepeat);
    // The last group a sample joined is its group.
    EXPECT_EQ(Sample("a").group, 2);
    EXPECT_EQ(Sample("c").group, 3);
    // A some-repeat group plays record 0.
    EXPECT_EQ(SfxGroup_PickSomeRepeat(1), 0);
}

TEST_F(SampleTableTest, The241stGroupLineOpensNoGroup)
{
    std::string text = "Sample name a fname a.wav\nSample name b fname b.wav\n";
    for (int g = 0; g < 240; ++g)
        text += "Group a\n";
    text += "Group b a\n";
    Load(text);
    EXPECT_EQ(sound_->groupCount, 240);
    // Each of the 240 groups holds just its leader. The refused line adds no members either, so a
    // keeps group 239.
    EXPECT_EQ(sound_->memberCount, 240);
    EXPECT_EQ(Sample("a").group, 239);
    EXPECT_EQ(Sample("b").group, 65535); // no group number given
}

TEST_F(SampleTableTest, NeededSamplesFollowGroupsAndTheLevelsExclusions)
{
    Load("Sample name a fname a.wav\n"
         "Sample name b fname b.wav\n"
         "Sample name c fname c.wav\n"
         "Sample name d fname d.wav\n"
         "Group a b c\n");
    auto handle = [&](const char* name) { return Sample(name).Handle(); };
    // The bits are packed 16 to a word: handle 37 is bit 5 of word 2.
    auto needed = [&](uint32_t h) { return (sound_->needed[h >> 4] >> (h & 15)) & 1; };
    // Index 0 is a, whose group brings in b and c; index 3 is d, and -1 ends the list before the
    // count does.
    const int32_t list[] = {0, 3, -1, 2};
    Sfx_MarkSamplesNeeded(sound_.get(), list, 4);
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(needed(handle(name)), 1) << name;

    // Marking only sets bits, so the earlier result must be cleared first.
    std::fill(std::begin(sound_->needed), std::end(sound_->needed), uint16_t(0));
    SoundLevelManager level;
    // The exclusion lists hold engine handles, not sample table indices.
    const uint16_t first[] = {uint16_t(handle("c"))};
    const uint16_t second[] = {uint16_t(handle("a"))};
    level.excluded[0] = first;
    level.excludedCount[0] = 1;
    level.excluded[1] = second;
    level.excludedCount[1] = 1;
    sound_->levelManager = &level;
    Sfx_MarkSamplesNeeded(sound_.get(), list, 1);
    // The manager is a local of this test, while sound_ lives on until TearDown, so the pointer
    // must not stay behind.
    sound_->levelManager = nullptr;
    // The leader itself is marked; as the group's first member it is skipped
    // by the second list, and c by the first.
    EXPECT_EQ(needed(handle("a")), 1);
    EXPECT_EQ(needed(handle("b")), 1);
    EXPECT_EQ(needed(handle("c")), 0);
    EXPECT_EQ(needed(handle("d")), 0);
}

// Picks over members whose samples are resident in the real bank.
TEST_F(SampleTableTest, GroupPicksWalkTheResidentMembers)
{
    // No file is written for gone, so it is a group member whose sample cannot become resident.
    for (const char* name : {"a", "b", "c"})
        root_.Write(std::string("sfx/") + name + ".wav", Wav(std::string(400, '\x10')));
    Load("BasePath sfx\\\n"
         "Sample name a fname a.wav\n"
         "Sample name b fname b.wav\n"
         "Sample name c fname c.wav\n"
         "Sample name gone fname gone.wav\n"
         "Group a b c gone seq LINEAR\n"
         "Group b c seq PINGPONG\n"
         "Group c a b seq NOREPEAT\n");
    for (const char* name : {"a", "b", "c"}) {
        const uint32_t h = Sample(name).Handle();
        ASSERT_EQ(RySoundLoadSample(&rySoundSystem, &RySoundNames.records[h], h), 1) << name;
    }
    std::vector<int32_t> linear;
    for (int i = 0; i < 5; ++i)
        linear.push_back(SfxGroup_PickLinear(0));
    // The walk passes over gone and wraps from c, index 2, back to a, index 0.
    EXPECT_EQ(linear, (std::vector<int32_t>{0, 1, 2, 0, 1}));

    std::vector<int32_t> noRepeat;
    for (int i = 0; i < 40; ++i)
        noRepeat.push_back(SfxGroup_PickNoRepeat(2));
    // The order is random, so the test checks the rule between neighbours rather than a fixed
    // sequence.
    for (size_t i = 1; i < noRepeat.size(); ++i)
        EXPECT_NE(noRepeat[i], noRepeat[i - 1]) << i;
    for (int32_t pick : noRepeat)
        EXPECT_TRUE(pick == 0 || pick == 1 || pick == 2);

    for (int i = 0; i < 6; ++i) {
        const int32_t pick = SfxGroup_PickPingPong(1);
        // Picks are sample table indices, not positions in the group: b and c are 1 and 2.
        EXPECT_TRUE(pick == 1 || pick == 2) << pick;
    }
}

} // namespace
