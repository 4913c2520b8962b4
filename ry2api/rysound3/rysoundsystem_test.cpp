/*
 * Checks the sound system against an emulated DirectSound device: sample bank, voices, listeners,
 * stereo streams, loader thread and, at the end, the PCM that reaches the output. The fixture
 * writes small sound files, registers them, starts the system and tears it down around each of its
 * tests, because the code under test keeps its state in globals. Streams and samples change on
 * other threads, so tests queue work and then poll for the result while the event loop runs. Two
 * tests do without the fixture and set up just the part they need. The last fixture reuses the
 * first with SDL writing its output to a disk file.
 */
#include "ry2api/rysound3/rysoundsystem.h"

#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rysound3/RySoundDoubles_test.h"
#include "ry2api/rysound3/SoundTestSupport_test.h"
#include "ry2api/rysound3/rysoundreader.h"
#include "ry2api/rysound3/rystreamthread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using ry::test::MakeOgg;
using ry::test::MakeWav;
using ry::test::WavSpec;

namespace {

// Polls a condition, giving the event loop a turn of up to 0.01 s between looks. A plain sleep
// would not do, since stream refills run from a timer on that loop. The condition is looked at
// once more after the last turn, so a change made during that turn still counts.
bool WaitFor(const std::function<bool()>& done, int tries = 500)
{
    for (int i = 0; i < tries; ++i) {
        if (done()) return true;
        host::events::LoopEvent event;
        host::events::ReceiveNextEvent(nullptr, 0, 0.01, &event);
    }
    return done();
}

// Gives 0 for a file that does not exist yet, so a wait on the output size can begin before the
// first write.
size_t FileBytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

// A square wave of 16-bit mono samples with a period of 40 frames. Its level of 9000 stays well
// above the threshold of 2000 used on the recorded output, even after 3 dB of headroom.
std::string Tone(size_t frames)
{
    std::string s(frames * 2, '\0');
    for (size_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t((i % 40) < 20 ? 9000 : -9000);
        // Low byte first, as WAV data requires on any host: 9000 is 0x2328 and becomes 0x28, 0x23.
        s[2 * i] = char(v & 0xFF);
        s[2 * i + 1] = char((v >> 8) & 0xFF);
    }
    return s;
}

// The sound system over the DirectSound emulation with a sample table of a
// stream track ("music\theme", index 0), a sample ("sfx\hit", index 1) and a
// missing sample (index 2).
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::sound::SetManualOutput(true);
        WavSpec hit;
        hit.channels = 1;
        hit.blockAlign = 2;
        hit.data = Tone(2205);
        data_.Write("sfx/hit.wav", MakeWav(hit));
        data_.Write("music/theme.ogg", MakeOgg(2, 44100, 44100));
        // Indices follow the order of registration and serve as sample numbers in every test of
        // this fixture. The registry has to be filled before RySoundInit, which builds the bank
        // from it.
        RySoundRegistryInit(false);
        ASSERT_EQ(RySoundRegisterFile("music\\theme", 1, 0), 0);
        ASSERT_EQ(RySoundRegisterFile("sfx\\hit.wav", 0, 0), 1);
        ASSERT_EQ(RySoundRegisterFile("sfx\\gone.wav", 0, 0), 2);
        // A null name closes the table and takes no index: the bank count below is 3, not 4.
        RySoundRegisterFile(nullptr, 0, 0);
        // First argument 3, then option 1 with value 1 and option 2 with value 48. The final 0
        // ends the variadic list and must not be left out.
        RySoundInit(3, 1, 1, 2, 48, 0);
        ASSERT_EQ(rySoundInitialised, 1);
        ASSERT_NE(rySoundSystem.directSound, nullptr);
        ASSERT_EQ(rySoundVoices.bankCount, 3u);
    }
    void TearDown() override
    {
        RySoundVoicesStopAll();
        // LoadHit may have pointed the voice table at the fixture's recorder, which dies with the
        // fixture, so the global gets the real device back before the system is destroyed.
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        EXPECT_EQ(rySoundInitialised, 0);
        EXPECT_EQ(ryStreams[0], nullptr);
        RySoundRegistryFree();
        rySound.masterVolume = RY_SOUND_MASTER_UNCHANGED;
        // Tests point listeners at their own local arrays. Clearing the pointers makes the
        // listeners inactive again for the next test.
        for (RySoundListener& l : rySoundListeners) l = {nullptr, 0, 0, 1};
    }
    // The sample loaded through the emulation; its voices recorded.
    bool LoadHit()
    {
        // The load comes before the switch to the recorder, and its result is kept so that the
        // switch happens even when the load fails.
        const bool ok = RySoundLoadSample(&rySoundSystem, &RySoundNames.records[1], 1) == 1;
        rySoundVoices.directSound = &recorder_;
        return ok;
    }
    LONG Volume(int slot)
    {
        // 1 lies outside DirectSound's range of -10000 to 0, so a GetVolume that writes nothing
        // cannot pass for an expected volume.
        LONG v = 1;
        rySoundVoices.voices[slot].buffer->GetVolume(&v);
        return v;
    }
    bool Playing(Tevra::IDirectSoundBuffer* b)
    {
        DWORD status = 0;
        b->GetStatus(&status);
        return status & DSBSTATUS_PLAYING;
    }

    ry::test::SoundDataRoot data_;
    RecordingDirectSound recorder_;
};

TEST_F(SoundSystemTest, TheBankMarksStreamTracksLoadedUnderTheirStreamName)
{
    const RySoundBankEntry* bank = rySoundVoices.bank;
    EXPECT_EQ(bank[0].loaded, 1);
    EXPECT_STREQ(bank[0].path, "music\\theme.ogg");
    EXPECT_EQ(bank[1].loaded, 0);
    EXPECT_EQ(ryStreams[0]->created, 1);
    EXPECT_EQ(ryStreams[1]->created, 1);
    // 176400 bytes are one second of 44100 Hz, 16-bit stereo, so a stream buffer holds four
    // seconds.
    EXPECT_EQ(ryStreams[0]->bufferDescription.dwBufferBytes, 4u * 176400u);
    EXPECT_NE(ryStreams[0]->streamId, ryStreams[1]->streamId);
    EXPECT_NE(rySoundListener, nullptr);
}

// The mark is matched in either case and names are lowered: "Rain_L" becomes "rain.ogg". "_l" is
// exactly as long as the mark, so it is kept rather than leaving an empty name.
TEST_F(SoundSystemTest, TrackNamesLoseATrailingLoopMarkOnlyWhenLongerThanIt)
{
    RySoundRegistryInit(false);
    RySoundRegisterFile("Music\\Rain_L", 1, 0);
    RySoundRegisterFile("_l", 1, 0);
    RySoundRegisterFile(nullptr, 1, 0);
    // Rebuilds the bank from the new registry; until then it still describes the fixture's three
    // entries.
    RySfxInit(nullptr);
    ASSERT_EQ(rySoundVoices.bankCount, 2u);
    EXPECT_STREQ(rySoundVoices.bank[0].path, "music\\rain.ogg");
    EXPECT_STREQ(rySoundVoices.bank[1].path, "_l.ogg");
}

// The headroom of 300 (3 dB, in hundredths) comes off before the clamp: 500 gives 200 and is cut
// to 0, while clamping first would give -300. -299.9 gives -599, the fraction being dropped toward
// zero.
TEST_F(SoundSystemTest, VoiceVolumesKeepTheirHeadroomWithinTheDirectSoundRange)
{
    ASSERT_TRUE(LoadHit());
    EXPECT_EQ(rySoundVoices.bank[1].sampleRate, 22050u);
    const int slot = RySfxPlay(&rySoundVoices, 1, false);
    ASSERT_EQ(slot, 0);
    const struct {
        float given;
        LONG set;
    } cases[] = {{500.0f, 0}, {-20000.0f, -10000}, {100.0f, -200}, {-299.9f, -599}};
    for (const auto& c : cases) {
        RySfxStart(&rySoundVoices, slot, 0, c.given, 22050);
        EXPECT_EQ(Volume(slot), c.set) << c.given;
    }
    EXPECT_TRUE(Playing(rySoundVoices.voices[slot].buffer));
}

TEST_F(SoundSystemTest, PlainAndPositionalVoicesHaveTheirOwnHalves)
{
    ASSERT_TRUE(LoadHit());
    for (int i = 0; i < RY_SOUND_FIRST_POSITIONAL; ++i) {
        ASSERT_EQ(RySfxPlay(&rySoundVoices, 1, false), i);
        RySfxStart(&rySoundVoices, i, 1, 0.0f, 22050);
    }
    // A full plain half refuses the request instead of spilling into the positional half, which
    // still has room on the next line.
    EXPECT_EQ(RySfxPlay(&rySoundVoices, 1, false), -1);
    EXPECT_EQ(RySfxPlay(&rySoundVoices, 1, true), RY_SOUND_FIRST_POSITIONAL);
    EXPECT_EQ(rySoundVoices.activeVoices, RY_SOUND_FIRST_POSITIONAL + 1);
    // Stream tracks and unloaded samples take no voice.
    EXPECT_EQ(RySfxPlay(&rySoundVoices, 0, true), -1);
    EXPECT_EQ(RySfxPlay(&rySoundVoices, 2, true), -1);
    RySoundVoicesStopAll();
    EXPECT_EQ(rySoundVoices.activeVoices, 0);
}

// A start volume of 300 less the headroom is 0. At a fade rate of 0.5 each update takes off 1750,
// and the fifth, which would reach -8750, releases the voice instead.
TEST_F(SoundSystemTest, ALongPositionalLoopFadesByTheRateAndIsReleasedBelowTheFloor)
{
    ASSERT_TRUE(LoadHit());
    const int slot = RySfxPlay(&rySoundVoices, 1, true);
    ASSERT_GE(slot, RY_SOUND_FIRST_POSITIONAL);
    rySound.voiceLifetime = 0;
    rySound.fadeRate = 0.5f;
    RySfxStart(&rySoundVoices, slot, 1, 300.0f, 22050);
    ASSERT_EQ(Volume(slot), 0);
    // Makes the voice older than the lifetime of 0 at once, so the test need not wait for it to
    // expire.
    rySoundVoices.voices[slot].startTime -= 10;
    const LONG expected[] = {-1750, -3500, -5250, -7000};
    for (LONG v : expected) {
        RySfxUpdate();
        ASSERT_NE(rySoundVoices.voices[slot].buffer, nullptr) << v;
        EXPECT_EQ(Volume(slot), v);
        EXPECT_EQ(rySoundVoices.voices[slot].expired, 1);
    }
    RySfxUpdate();
    EXPECT_EQ(rySoundVoices.voices[slot].buffer, nullptr);
    EXPECT_EQ(rySoundVoices.activeVoices, 0);
    // The fade rate is global and TearDown does not reset it.
    rySound.fadeRate = 1.0f;
}

TEST_F(SoundSystemTest, AFinishedPlainVoiceIsReleasedByTheUpdate)
{
    ASSERT_TRUE(LoadHit());
    const int slot = RySfxPlay(&rySoundVoices, 1, false);
    RySfxStart(&rySoundVoices, slot, 0, 0.0f, 22050);
    RySfxUpdate();
    EXPECT_NE(rySoundVoices.voices[slot].buffer, nullptr);
    // Stopping the buffer by hand stands for a sound that has run out; the update before it shows
    // that a playing voice is left alone.
    rySoundVoices.voices[slot].buffer->Stop();
    RySfxUpdate();
    EXPECT_EQ(rySoundVoices.voices[slot].buffer, nullptr);
    EXPECT_EQ(rySoundVoices.plainSeen, 1u);
}

TEST_F(SoundSystemTest, ASecondInitAllocatesTheWorkBlocksAndNothingElse)
{
    const float data[6] = {0, 0, 1, 5, 0, 0};
    rySoundListeners[0].data = data;
    RyStreamPlayer* stream = ryStreams[0];
    // No options, just the closing 0. The listener pointer set above would be lost if this call
    // went through the whole set-up again.
    RySoundInit(3, 0);
    for (void* block : rySoundWorkBlocks) EXPECT_NE(block, nullptr);
    EXPECT_EQ(rySoundListeners[0].data, data);
    EXPECT_EQ(ryStreams[0], stream);
    EXPECT_EQ(rySoundVoices.bankCount, 3u);
}

TEST_F(SoundSystemTest, TheNearestActiveEnabledListenerHears)
{
    const float a[6] = {0, 0, 1, 0, 0, 0};
    const float b[6] = {0, 0, 1, 10, 0, 0};
    const float c[6] = {0, 0, 1, 100, 0, 0};
    const float point[3] = {1, 0, 0};
    // Starts out non-null, so the check below proves that the call itself clears it when no
    // listener is active.
    RySoundListener* out = &rySoundListeners[3];
    EXPECT_EQ(RySoundNearestListener(&out, point, 0.0f), 0);
    EXPECT_EQ(out, nullptr);

    rySoundListeners[2].data = c;
    ASSERT_EQ(RySoundNearestListener(&out, point, 0.0f), 1);
    EXPECT_EQ(out, &rySoundListeners[2]);

    // Positions are the last three floats, so from x = 1 the listeners a, b and c are 1, 9 and 99
    // away.
    rySoundListeners[0].data = a;
    rySoundListeners[0].enabled = 0;
    rySoundListeners[1].data = b;
    ASSERT_EQ(RySoundNearestListener(&out, point, 0.0f), 1);
    EXPECT_EQ(out, &rySoundListeners[1]); // listener 0 is nearer but disabled

    rySoundListeners[1].enabled = 0;
    rySoundListeners[2].enabled = 0;
    ASSERT_EQ(RySoundNearestListener(&out, point, 0.0f), 1);
    EXPECT_EQ(out, &rySoundListeners[0]); // none enabled: the default choice
}

TEST_F(SoundSystemTest, ALookAheadListenerMeasuresFromAReferenceDrawnBack)
{
    // Looking along +z from the origin: the reference is 3 ahead.
    const float data[6] = {0, 0, 2, 0, 0, 0};
    RySoundListener l = {data, 1, 0, 1};
    const float ahead[3] = {0, 0, 7};
    // The direction is normalised, so its length of 2 does not matter: the reference sits at z =
    // 3, and 7 - 3 = 4.
    EXPECT_FLOAT_EQ(RySoundListenerDistance(&l, ahead, 0.0f), 4.0f);
    // 2 behind the listener: dot = -5 x 2, reference moved by 3 x (-10 / 3).
    const float behind[3] = {0, 0, -2};
    EXPECT_FLOAT_EQ(RySoundListenerDistance(&l, behind, 0.0f), 5.0f);
    l.mode = 0;
    EXPECT_FLOAT_EQ(RySoundListenerDistance(&l, behind, 0.0f), 2.0f);
}

TEST_F(SoundSystemTest, PlayAtTakesAVoiceOnlyForALoadedSampleAndScalesByTheMaster)
{
    EXPECT_EQ(RySoundPlayAt(nullptr, 1, 8000, 0, 0), -1); // not loaded yet
    EXPECT_EQ(RySoundPlayAt(nullptr, 9, 8000, 0, 0), -1);
    EXPECT_EQ(rySoundVoices.activeVoices, 0);
    ASSERT_TRUE(LoadHit());
    // 16384 is full master volume: 8000 x 8192 / 16384 = 4000. The scaled linear value then
    // indexes the decibel table, and the headroom comes off last.
    for (auto [master, volume] : {std::pair{16384, 8000}, std::pair{8192, 4000}}) {
        rySound.masterVolume = master;
        const int slot = RySoundPlayAt(nullptr, 1, 8000, 0, 0);
        ASSERT_GE(slot, 0);
        EXPECT_LT(slot, RY_SOUND_FIRST_POSITIONAL);
        EXPECT_EQ(Volume(slot), LONG(rySound.decibels[volume]) - 300) << master;
    }
    // The listener's own position is no place for a sound.
    EXPECT_EQ(RySoundPlayAt(rySound.positionSlots[0], 1, 8000, 0, 1), -1);
}

// Only the synchronisation objects are made, so no thread drains the ring and it stays full. A
// refused command returns 0 and leaves the count as it was.
TEST(StreamCommands, TheRingRefusesThe33rdCommandBeforeTheThreadRuns)
{
    RyStreamPlayer p;
    ASSERT_TRUE(RyStreamPlayerInitSync(&p));
    for (int i = 0; i < RY_STREAM_RING; ++i) EXPECT_EQ(RyStreamCommand(&p, RY_STREAM_CMD_PAUSE, 0), 1);
    EXPECT_EQ(RyStreamCommand(&p, RY_STREAM_CMD_STOP, 0), 0);
    EXPECT_EQ(p.queuedCount, RY_STREAM_RING);
    RyStreamPlayerFreeSync(&p);
}

TEST(StreamCommands, LinearVolumesBecomeDirectSoundVolumesWithHeadroom)
{
    // Builds the decibel table the conversion reads; there is no fixture here to do it.
    RySoundGlobalsInit();
    const struct {
        // Full scale is 0 dB less 300. A linear 1 is about -84.28 dB, so -8428 - 300 = -8728.
        // Values outside 0..16383 give silence rather than being clamped to the nearest end.
        int32_t linear, volume;
    } cases[] = {{16383, -300}, {1, -8728}, {0, -10000}, {20000, -10000}, {-5, -10000}};
    for (const auto& c : cases) EXPECT_EQ(RyStreamVolumeOf(c.linear), c.volume) << c.linear;
}

TEST_F(SoundSystemTest, PlayAfterAFailedOpenLeavesTheStreamStopped)
{
    RyStreamPlayer* s = ryStreams[0];
    // The name has to be in place before the open command is queued, as the stream thread may take
    // the command at once.
    std::strcpy(s->requestedName, "music\\missing.ogg");
    RyStreamCommand(s, RY_STREAM_CMD_OPEN, 0);
    RyStreamCommand(s, RY_STREAM_CMD_PLAY, 0);
    ASSERT_TRUE(WaitFor([&] { return RyStreamStatus(0) != 2; }));
    EXPECT_EQ(RyStreamStatus(0), 0);
    EXPECT_EQ(s->openState, -1);
    EXPECT_EQ(s->playState, RY_STREAM_STOPPED);
}

TEST_F(SoundSystemTest, AStereoTrackPlaysAndFocusLossStopsAndRestartsItsBuffer)
{
    const RyStereoRequest play = {0, 0, 0.0f, 16383, 1};
    RySoundPlayStereo(&play);
    RyStreamPlayer* s = ryStreams[0];
    // The stream thread may open the track before the first look; either way it ends playing.
    const int32_t first = RyStreamStatus(0);
    EXPECT_TRUE(first == 2 || first == 1) << first;
    ASSERT_TRUE(WaitFor([&] { return RyStreamStatus(0) == 1; }));
    EXPECT_STREQ(s->currentName, "music\\theme.ogg");
    EXPECT_EQ(s->playArgument & 1, 1u); // not play-once: loops
    EXPECT_EQ(s->requestedVolume, -300);
    EXPECT_TRUE(Playing(s->buffer));

    RySoundPauseAll();
    EXPECT_FALSE(Playing(s->buffer));
    EXPECT_EQ(s->pausedByFocus, 1);
    // Pauses do not nest: the single resume below undoes both.
    RySoundPauseAll(); // a second pause changes nothing
    RySoundResumeAll();
    EXPECT_EQ(s->pausedByFocus, 0);
    DWORD status = 0;
    s->buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    // The stream thread is free again.
    RyStreamPause(0);
    ASSERT_TRUE(WaitFor([&] { return s->playState == RY_STREAM_PAUSED; }));
    // With wait set the stop has finished on return, so the status can be checked without polling.
    RySoundStopStereo(1);
    EXPECT_EQ(RyStreamStatus(0), 0);
}

TEST_F(SoundSystemTest, ACuedTrackWaitsPausedUntilResumed)
{
    const RyStereoDescriptor cue = {0, 1, 0.0f, 8000.0f, 0, 0};
    EXPECT_EQ(RySoundPlayStereoDesc(&cue), 0);
    RyStreamPlayer* s = ryStreams[1];
    // Waits on the play state because a paused stream reports status 0, the same as a stopped one.
    ASSERT_TRUE(WaitFor([&] { return s->playState == RY_STREAM_PAUSED; }));
    EXPECT_EQ(RyStreamStatus(1), 0);
    EXPECT_FALSE(Playing(s->buffer));
    RyStreamResume(1);
    ASSERT_TRUE(WaitFor([&] { return RyStreamStatus(1) == 1; }));
    rySoundOff = 1;
    EXPECT_EQ(RySoundPlayStereoDesc(&cue), 1);
    rySoundOff = 0;
}

TEST_F(SoundSystemTest, TheLoaderLoadsWantedSamplesAndUnloadsUnwantedOnes)
{
    // Bit n of the mask asks for sample n. Sample 2 has no file, so it must end as a failed load.
    int16_t live[1] = {0b110}; // samples 1 and 2
    RySoundSetParamTable(live, 1);
    RySoundUpdate();
    ASSERT_TRUE(WaitFor([&] { return rySoundVoices.bank[1].loaded == 1 && rySoundVoices.bank[2].loadFailed == 1; }));
    EXPECT_NE(rySoundVoices.bank[1].source, nullptr);
    EXPECT_EQ(rySoundVoices.bank[2].loaded, 0);
    // The table keeps a pointer to this array, so the next update sees the change without another
    // RySoundSetParamTable.
    live[0] = 0;
    RySoundUpdate();
    ASSERT_TRUE(WaitFor([&] { return rySoundVoices.bank[1].loaded == 0; }));
    EXPECT_EQ(rySoundVoices.bank[1].source, nullptr);
    EXPECT_EQ(rySoundVoices.bank[0].loaded, 1); // stream tracks stay
}

} // namespace

namespace {

// The whole road to the speakers: SDL2's disk driver writes what the mixer
// sends it.
class DiskOutputTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        file_ = ::testing::TempDir() + "rysound_output.raw";
        // A file left from an earlier run would count towards the size the test waits for.
        std::remove(file_.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        // The disk driver writes at the device's own pace, so the refills on the
        // event loop keep up however loaded the machine is.
        unsetenv("SDL_DISKAUDIODELAY");
        // The SDL variables must be set before this, as SDL reads them when its audio output is
        // opened.
        SoundSystemTest::SetUp();
    }
    void TearDown() override
    {
        SoundSystemTest::TearDown();
        host::sound::SetManualOutput(true);
        // The environment belongs to the whole process, so later tests would otherwise go on
        // writing to disk.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::remove(file_.c_str());
    }
    std::string file_;
};

TEST_F(DiskOutputTest, ASampleAndAStreamedTrackReachTheOutputAndShutdownEndsTheThreads)
{
    ASSERT_TRUE(RySoundLoadSample(&rySoundSystem, &RySoundNames.records[1], 1) == 1);
    host::sound::SetManualOutput(false);
    ASSERT_GE(RySoundPlayAt(nullptr, 1, 16383, 0, 0), 0);
    const RyStereoRequest track = {0, 0, 0.0f, 16383, 1};
    RySoundPlayStereo(&track);
    ASSERT_TRUE(WaitFor([&] { return RyStreamStatus(0) == 1; }));
    // Let both sound until the output holds six seconds, the refill timer ticking on
    // the event loop.
    std::vector<int16_t> pcm(44100 * 2 * 6);
    // Six seconds of stereo are 529200 values, or 1058400 bytes. The high number of tries allows
    // for a slow machine.
    ASSERT_TRUE(WaitFor([&] { return FileBytes(file_) >= pcm.size() * 2; }, 60000));
    // TearDown still calls RySoundDestroy after this, so that call has to cope with a system
    // already shut down.
    RySoundShutdown();
    EXPECT_EQ(ryStreams[0], nullptr);
    EXPECT_EQ(ryStreams[1], nullptr);
    EXPECT_EQ(rySoundInitialised, 0);
    // Closed before reading, so that the file is complete and no longer being written.
    host::sound::CloseOutput();

    FILE* f = std::fopen(file_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const size_t got = std::fread(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
    ASSERT_GT(got, 44100u);
    // Non-silent PCM, and still sounding late on: the track kept being refilled.
    size_t loud = 0;
    for (size_t i = 0; i < got; ++i) loud += std::abs(pcm[i]) > 2000;
    // The short sample alone cannot pass: 2205 frames at 22050 Hz fill 0.1 s, about 8820 stereo
    // values at 44100 Hz, fewer than the 11025 needed here.
    EXPECT_GT(loud, 44100u / 4);
    size_t lateLoud = 0;
    // With a full read the second half begins three seconds in, long after the short sample has
    // ended, so what is loud there comes from the track.
    for (size_t i = got / 2; i < got; ++i) lateLoud += std::abs(pcm[i]) > 2000;
    EXPECT_GT(lateLoud, 0u);
}

} // namespace
