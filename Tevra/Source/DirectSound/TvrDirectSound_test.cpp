/*
 * Drives the DirectSound objects through their public interfaces and checks the results in the
 * mixer's channel state, in rendered samples and in signalled events. With output set to manual, a
 * test creates a buffer, locks and fills it, unlocks it, plays it, then pulls frames with Render,
 * so it decides how far playback gets. Timed notifications follow a clock that the test moves by
 * hand. The last test does without the fixture because it switches the output mode itself and
 * compares a manual render with what SDL writes to disk.
 */
#include "Tevra/Source/DirectSound/TvrDirectSound.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHObject.h"
#include "Pellum/CHSyncObject.h"
#include "Tevra/Source/DirectSound/TvrDirectSound3D.h"
#include "host/events/EventLoop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Tevra;

namespace {

// Time in seconds, shared by the whole program run. A test that installs FakeClock sets it first
// and then only adds to it before firing timers.
double g_clock = 1000.0;
double FakeClock()
{
    return g_clock;
}

struct DirectSoundTest : ::testing::Test {
    IDirectSound* sound = nullptr;

    void SetUp() override
    {
        host::sound::SetManualOutput(true);
        ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, and sound is then still null. The
        // expected count of 0 catches a test that leaves a device reference behind.
        if (sound) {
            EXPECT_EQ(sound->Release(), 0u);
        }
        // Done here and not in the test that installs the clock, so that an assertion leaving that
        // test early cannot leave FakeClock in place for the next one.
        host::events::SetEventClock(nullptr);
    }
    // The downcast holds only because sound comes from DirectSoundCreate, whose object is an
    // ImpDirectSound.
    TvrDirectSound* Device() const { return static_cast<ImpDirectSound*>(sound)->GetImplementation(); }
    CSoundMixer* Mixer() const { return Device()->GetMixer(); }

    // A secondary buffer of the format, `bytes` long.
    IDirectSoundBuffer* Buffer(DWORD bytes, WORD bits = 16, WORD channels = 1, DWORD rate = 1000, DWORD flags = 0)
    {
        // The byte rate and block size are derived from the other arguments: 44100 Hz, 2 channels
        // and 16 bits give 176400 bytes a second and 4 bytes a frame.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * channels * bits / 8,
                            static_cast<WORD>(channels * bits / 8), bits, 0};
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        // A fatal assertion cannot be used in a function that returns a value, so after a failure
        // the test goes on and the caller gets whatever b holds, null at the start.
        EXPECT_EQ(sound->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        return b;
    }
};

// Fills the whole buffer with the 16-bit samples of f(i) and unlocks it.
template <typename F>
void Fill16(IDirectSoundBuffer* b, DWORD offset, DWORD bytes, F f)
{
    void* p1;
    DWORD n1;
    // No second region is asked for, so the range must not run past the end of the buffer. Only
    // the n1 bytes of the first region are filled and unlocked.
    ASSERT_EQ(b->Lock(offset, bytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    auto* s = static_cast<int16_t*>(p1);
    // f gets the sample's index in the buffer, not in the locked range: at offset 50 the first
    // call is f(25), so a later fill continues the ramp of an earlier one.
    for (DWORD i = 0; i < n1 / 2; ++i) s[i] = f(offset / 2 + i);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
}

std::vector<float> Render(size_t frames, uint32_t rate = 1000)
{
    // Frames are interleaved stereo: the left sample is at 2 * f and the right one at 2 * f + 1.
    std::vector<float> out(frames * 2);
    host::sound::Render(out.data(), frames, rate);
    return out;
}

// Frames of the left channel that sound (are not zero).
size_t Sounding(const std::vector<float>& out)
{
    size_t n = 0;
    // A sample whose value is zero counts as silence, so the tests that count frames fill their
    // buffers with values from 1000 up.
    for (size_t i = 0; i < out.size(); i += 2) n += out[i] != 0.0f ? 1 : 0;
    return n;
}

bool Signalled(HANDLE event)
{
    // The zero timeout polls without blocking. The tests create auto-reset events, so a true
    // result also consumes the signal, and a second true needs a new one.
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

DWORD Status(IDirectSoundBuffer* b)
{
    // The start value differs from 0, so a GetStatus that writes nothing is not taken for a
    // stopped buffer.
    DWORD s = 0xFF;
    b->GetStatus(&s);
    return s;
}

} // namespace

TEST_F(DirectSoundTest, DeviceObjectCapsSpeakersAndThePrimaryBuffer)
{
    EXPECT_NE(Device()->GetSlot(0), nullptr); // the device's own primary buffer
    // The primary buffer in slot 0 is the one slot already taken. The caps below agree: 1999 of
    // 2000 mixing buffers are free.
    EXPECT_EQ(Device()->FreeSlots(), kDirectSoundSlots - 1);
    EXPECT_FLOAT_EQ(Mixer()->GetVolume(0), 0.5f);
    EXPECT_EQ(Mixer()->GetChannelCount(), 2000u);

    DSCAPS caps;
    // The pattern makes any write visible. A size of 95, one byte short of the structure, must be
    // refused before a field is touched.
    std::memset(&caps, 0xAB, sizeof caps);
    caps.dwSize = 95;
    EXPECT_EQ(sound->GetCaps(&caps), DSERR_E_INVALIDARG);
    EXPECT_EQ(caps.dwFlags, 0xABABABABu); // nothing written
    caps.dwSize = 96;
    ASSERT_EQ(sound->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwFlags, 0xF4Fu);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 44100u);
    EXPECT_EQ(caps.dwPrimaryBuffers, 1u);
    EXPECT_EQ(caps.dwMaxHw3DAllBuffers, 2000u);
    EXPECT_EQ(caps.dwFreeHwMixingAllBuffers, 1999u);
    EXPECT_EQ(caps.dwTotalHwMemBytes, 0x800000u);
    DWORD speakers = 0;
    EXPECT_EQ(sound->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_STEREO);
    void* out = this;
    EXPECT_EQ(sound->QueryInterface(IID_IDirectSound, &out), DSERR_E_NOTIMPL);
    EXPECT_EQ(out, this); // left alone
}

TEST_F(DirectSoundTest, VolumesInHundredthsOfADecibel)
{
    struct Case {
        LONG volume;
        float linear;
        LONG back;
    };
    // Entry i of the table is trunc(log10(i / 100) x 3500).
    const Case cases[] = {{-10000, 0.0f, -10000}, {0, 1.0f, 0}, {100, 1.0f, 0}, {-2000, 0.27f, -1990}};
    IDirectSoundBuffer* b = Buffer(100);
    // Setting a volume picks a table entry, and reading it gives that entry's value, not the
    // number passed in. For -2000 the entry is 27: log10(0.27) x 3500 is about -1990.2, cut to
    // -1990. Entry 26 would give -2047. Values above 0 are held at full volume.
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        // Channel 1, because the device's primary buffer has slot 0 and this is the first buffer
        // made after it.
        EXPECT_NEAR(Mixer()->GetVolume(1), c.linear, 1e-6) << c.volume;
        LONG back = 1;
        ASSERT_EQ(b->GetVolume(&back), DS_OK);
        EXPECT_EQ(back, c.back) << c.volume;
    }
    b->Release();
}

TEST_F(DirectSoundTest, InterfacesEachBufferKindHandsOut)
{
    IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(sound->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    IDirectSoundBuffer* secondary = Buffer(100);
    struct Case {
        IDirectSoundBuffer* buffer;
        const GUID* iid;
        bool offered;
    };
    const Case cases[] = {
        {primary, &IID_IDirectSound3DListener, true},   {primary, &IID_IDirectSound3DBuffer, false},
        {primary, &IID_IDirectSoundNotify, false},      {primary, &IID_IDirectSoundBuffer8, false},
        {secondary, &IID_IDirectSound3DBuffer, true},   {secondary, &IID_IDirectSoundNotify, true},
        {secondary, &IID_IDirectSoundBuffer8, true},    {secondary, &IID_IDirectSound3DListener, false},
        {secondary, &IID_IDirectSound, false},
    };
    for (const Case& c : cases) {
        // Starts non-null, so the check below proves that a buffer clears the pointer when it
        // refuses an interface. The device's own QueryInterface leaves it alone instead.
        void* out = this;
        const HRESULT r = c.buffer->QueryInterface(*c.iid, &out);
        EXPECT_EQ(r == DS_OK, c.offered);
        EXPECT_EQ(out != nullptr, c.offered);
        if (out) {
            // The buffer keeps a reference to its notification object.
            const ULONG left = c.iid == &IID_IDirectSoundNotify ? 1u : 0u;
            EXPECT_EQ(static_cast<Pellum::IUnknown*>(out)->Release(), left);
        }
    }
    // Operations a primary buffer does not offer.
    void* p;
    DWORD n;
    EXPECT_EQ(primary->Lock(0, 1, &p, &n, nullptr, nullptr, 0), DSERR_E_NOTIMPL);
    EXPECT_EQ(secondary->SetFormat(nullptr), DSERR_CONTROLUNAVAIL);
    DSBCAPS caps{};
    // One byte below the 20 that the five 4-byte fields take, so the size check is tested at its
    // edge.
    caps.dwSize = 19;
    EXPECT_EQ(secondary->GetCaps(&caps), DSERR_E_INVALIDARG);
    caps.dwSize = 20;
    EXPECT_EQ(secondary->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 100u);
    EXPECT_EQ(caps.dwUnlockTransferRate, 0xFFFFFFFFu);
    primary->Release();
    secondary->Release();
}

TEST_F(DirectSoundTest, ABufferInAFreedSlotKeepsItsChannelValues)
{
    IDirectSoundBuffer* first = Buffer(100, 16, 1, 1000, DSBCAPS_CTRL3D);
    first->SetVolume(-1000);
    void* out;
    ASSERT_EQ(first->QueryInterface(IID_IDirectSound3DBuffer, &out), DS_OK);
    auto* three = static_cast<IDirectSound3DBuffer*>(out);
    three->SetMinDistance(4.0f, DS3D_IMMEDIATE);
    three->Release();
    // Read while the first buffer still exists, to compare with what the second one finds in the
    // same channel.
    const float volume = Mixer()->GetVolume(1);
    first->Release();
    IDirectSoundBuffer* second = Buffer(100); // no 3-D: only the mode bit changes, at the first play
    EXPECT_EQ(Device()->GetSlot(1), second);
    EXPECT_FLOAT_EQ(Mixer()->GetVolume(1), volume);
    EXPECT_FLOAT_EQ(Mixer()->GetChannelValues(1)->minDistance, 4.0f);
    // Creating the buffer without DSBCAPS_CTRL3D leaves bit 0 of the channel's mode set. Play is
    // what brings the mode in line with the buffer's flags.
    EXPECT_EQ(Mixer()->GetMode(1) & 1, 1u);
    second->Play(0, 0, 0);
    EXPECT_EQ(Mixer()->GetMode(1) & 1, 0u);
    second->Release();
}

TEST_F(DirectSoundTest, SegmentsFollowTheWriteMarkAndTheLoopingFlag)
{
    // 1000 frames a second, 16-bit mono: 100 bytes are 50 frames; each segment
    // plays one frame less than it holds.
    IDirectSoundBuffer* b = Buffer(100);
    Fill16(b, 0, 100, [](DWORD i) { return int16_t(1000 + i); });
    DWORD play = 1, write = 1;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(write, 0u); // filled completely: the mark wraps
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    // 80 frames are more than the buffer holds, so the count shows where playback ended and not
    // where rendering did.
    EXPECT_EQ(Sounding(Render(80)), 49u);
    EXPECT_EQ(Status(b), 0u); // once to its end, then stopped

    // Unlocked to the half: stops there ...
    IDirectSoundBuffer* half = Buffer(100);
    // 50 bytes are 25 frames, of which 24 sound. Playback ends at the write mark although the
    // buffer is twice as long.
    Fill16(half, 0, 50, [](DWORD i) { return int16_t(1000 + i); });
    half->Play(0, 0, 0);
    EXPECT_EQ(Sounding(Render(80)), 24u);
    EXPECT_EQ(Status(half), 0u);
    // ... unless more is unlocked before it gets there.
    IDirectSoundBuffer* more = Buffer(100);
    Fill16(more, 0, 50, [](DWORD i) { return int16_t(1000 + i); });
    more->Play(0, 0, 0);
    Render(10);
    Fill16(more, 50, 26, [](DWORD i) { return int16_t(1000 + i); });
    // Ten of the first segment's 24 frames were already pulled, which leaves 14. The added 26
    // bytes are 13 frames and play 12.
    EXPECT_EQ(Sounding(Render(80)), 14u + 12u);

    // Play on a playing buffer only changes its looping flag.
    IDirectSoundBuffer* loop = Buffer(100);
    Fill16(loop, 0, 100, [](DWORD i) { return int16_t(1000 + i); });
    loop->Play(0, 0, 0);
    Render(10);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Laps follow each other in the same period: a ramp that starts again.
    std::vector<float> out = Render(39 + 49 * 2);
    for (size_t f = 1; f < out.size() / 2; ++f) {
        const float now = out[2 * f], before = out[2 * (f - 1)];
        EXPECT_NE(now, 0.0f) << f; // no gap
        // Each lap begins with the sample 1000, which renders as 1000 / 32768 at full volume. That
        // is the one value allowed to be lower than the frame before it.
        EXPECT_TRUE(now > before || now == 1000 / 32768.0f) << f; // rises, or starts a lap
    }
    EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    loop->Stop();
    EXPECT_EQ(Status(loop), 0u);
    // Stop takes effect at once: nothing of the interrupted lap is heard.
    EXPECT_EQ(Sounding(Render(10)), 0u);
    for (IDirectSoundBuffer* x : {b, half, more, loop}) x->Release();
}

TEST_F(DirectSoundTest, NotificationsAtPlayByTimersAndAtStop)
{
    // Set before the clock is installed, so that the timers made by Play count from a known time.
    g_clock = 1000.0;
    host::events::SetEventClock(&FakeClock);
    // One second of 16-bit stereo at 44100 Hz: 176400 bytes a second.
    IDirectSoundBuffer* b = Buffer(176400, 16, 2, 44100);
    Fill16(b, 0, 176400, [](DWORD) { return int16_t(100); });
    void* out;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, &out), DS_OK);
    auto* notify = static_cast<IDirectSoundNotify*>(out);
    HANDLE atZero = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE atHalf = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE soon = CreateEventA(nullptr, FALSE, FALSE, nullptr);   // 15 ms ahead
    HANDLE later = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // 25 ms ahead
    HANDLE atStop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Offsets are in bytes and need not be sorted. At 176400 bytes a second, 2648 is about 15 ms,
    // 4412 about 25 ms and 88200 is 500 ms.
    const DSBPOSITIONNOTIFY positions[] = {
        {88200, atHalf}, {0, atZero}, {2648, soon}, {4412, later}, {DSBPN_OFFSETSTOP, atStop}};
    ASSERT_EQ(notify->SetNotificationPositions(5, positions), DS_OK);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(Signalled(atZero));
    // A position only 15 ms ahead is signalled by Play itself. Those further off get a timer that
    // runs out 10 ms early: 15 ms for the one at 25 ms, 490 ms for the one at 500 ms.
    EXPECT_TRUE(Signalled(soon));
    EXPECT_FALSE(Signalled(later));
    EXPECT_FALSE(Signalled(atHalf));
    g_clock += 0.016; // a 15 ms timer
    host::events::FireDueTimers();
    EXPECT_TRUE(Signalled(later));
    // The clock is now 476 ms past Play, still short of 490.
    g_clock += 0.460;
    host::events::FireDueTimers();
    EXPECT_FALSE(Signalled(atHalf));
    g_clock += 0.020; // the 490 ms timer
    host::events::FireDueTimers();
    EXPECT_TRUE(Signalled(atHalf));

    // A lap: both signalled again, the stop position not.
    Render(44100, 44100);
    g_clock += 0.1;
    host::events::FireDueTimers();
    EXPECT_TRUE(Signalled(atZero));
    EXPECT_FALSE(Signalled(atStop));
    // 700 ms after the lap in all, past the 490 ms at which the half is due again.
    g_clock += 0.6;
    host::events::FireDueTimers();
    EXPECT_TRUE(Signalled(atHalf));

    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_TRUE(Signalled(atStop));
    // Released by the game and the buffer: the stop position once more.
    EXPECT_EQ(notify->Release(), 1u);
    b->Release();
    EXPECT_TRUE(Signalled(atStop));
    for (HANDLE h : {atZero, atHalf, soon, later, atStop}) CloseHandle(h);
}

TEST_F(DirectSoundTest, ThreeDModesAndDeferredSettings)
{
    IDirectSoundBuffer* b = Buffer(100, 16, 1, 1000, DSBCAPS_CTRL3D);
    b->Play(0, 0, 0); // applies the 3-D bit
    b->Stop();
    void* out;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &out), DS_OK);
    auto* three = static_cast<IDirectSound3DBuffer*>(out);
    EXPECT_EQ(Mixer()->GetMode(1) & 1, 1u);
    three->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE);
    // Bit 0 of the mode stands for positioning in the world, so head-relative mode clears it and
    // normal mode sets it again, both at once without a commit.
    EXPECT_EQ(Mixer()->GetMode(1) & 1, 0u);
    three->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
    EXPECT_EQ(Mixer()->GetMode(1) & 1, 1u);

    three->SetMinDistance(1.0f, DS3D_IMMEDIATE);
    three->SetMaxDistance(100.0f, DS3D_IMMEDIATE);
    // Taken at the starting position, before any move, as the reference for the deferred and the
    // committed state.
    const uint32_t near = Mixer()->ComputeGain(1);
    three->SetPosition(50, 0, 0, DS3D_DEFERRED);
    EXPECT_EQ(Mixer()->ComputeGain(1), near); // nothing changes yet
    IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(sound->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, &out), DS_OK);
    auto* listener = static_cast<IDirectSound3DListener*>(out);
    listener->SetRolloffFactor(2.0f, DS3D_DEFERRED);
    // One commit on the listener applies its own deferred rolloff and also the position deferred
    // on the buffer.
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    EXPECT_FLOAT_EQ(Mixer()->GetChannelValues(1)->position.x, 50.0f);
    EXPECT_FLOAT_EQ(Mixer()->GetChannelValues(1)->rolloff, 2.0f);
    const uint32_t far = Mixer()->ComputeGain(1);
    EXPECT_LT(far >> 16, near >> 16);
    // The upper 16 bits hold the distance gain in 256ths. With minimum distance 1 and rolloff 2, a
    // distance of 50 gives 1 / (49 x 2 + 1) = 1 / 99, and 256 / 99 is cut to 2.
    EXPECT_EQ(far >> 16, static_cast<uint32_t>(1.0f / ((50.0f - 1.0f) * 2.0f + 1.0f) * 256.0f));
    listener->SetPosition(1, 2, 3, DS3D_IMMEDIATE);
    D3DVECTOR at{};
    listener->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    three->Release();
    listener->Release();
    primary->Release();
    b->Release();
}

TEST(DirectSoundOutput, TheDiskDriverHearsWhatTheMixRenders)
{
    // The same two buffers rendered by hand and through the disk driver.
    auto play = [](IDirectSound* sound, std::vector<IDirectSoundBuffer*>& held) {
        auto make = [&](WORD bits, DWORD bytes, LONG volume, auto fill) {
            WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 44100u * bits / 8, static_cast<WORD>(bits / 8), bits, 0};
            DSBUFFERDESC d{};
            d.dwSize = sizeof d;
            d.dwBufferBytes = bytes;
            d.lpwfxFormat = &format;
            IDirectSoundBuffer* b = nullptr;
            sound->CreateSoundBuffer(&d, &b, nullptr);
            void* p;
            DWORD n;
            b->Lock(0, bytes, &p, &n, nullptr, nullptr, 0);
            fill(static_cast<uint8_t*>(p), n);
            b->Unlock(p, n, nullptr, 0);
            b->SetVolume(volume);
            b->Play(0, 0, 0);
            held.push_back(b);
        };
        // A rising ramp from 0 to 9900, repeated every 100 samples. 8820 bytes are 4410 frames, or
        // 100 ms.
        make(16, 8820, 0, [](uint8_t* p, DWORD n) {
            for (DWORD i = 0; i < n / 2; ++i) reinterpret_cast<int16_t*>(p)[i] = int16_t((i % 100) * 100);
        });
        // Eight-bit PCM is unsigned with silence at 128, so 64 and 192 lie equally far below and
        // above it. This square wave lasts 50 ms, and it makes the first mixed frame non-zero
        // although the ramp starts at 0.
        make(8, 2205, -1000, [](uint8_t* p, DWORD n) {
            for (DWORD i = 0; i < n; ++i) p[i] = (i / 10) % 2 ? 192 : 64;
        });
    };
    auto wait = [](std::vector<IDirectSoundBuffer*>& held) {
        // Gives up after 300 rounds of 10 ms, about 3 seconds, so a buffer that never stops makes
        // a later check fail and does not hang the test.
        for (int i = 0; i < 300; ++i) {
            bool busy = false;
            for (IDirectSoundBuffer* b : held) busy = busy || Status(b) != 0;
            if (!busy) break;
            SDL_Delay(10);
        }
    };

    host::sound::SetManualOutput(true);
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    std::vector<IDirectSoundBuffer*> held;
    play(sound, held);
    std::vector<float> pulled(44100 * 2);
    host::sound::Render(pulled.data(), 44100, 44100);
    wait(held);
    for (IDirectSoundBuffer* b : held) b->Release();
    // The list is filled again by the second play, so the released pointers must not stay in it.
    held.clear();

    const std::string file = ::testing::TempDir() + "directsound_output.raw";
    // These must be set before SDL opens its audio device, since it picks the driver and the file
    // then. The delay of 0 keeps the disk driver from pausing between writes.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    play(sound, held); // queued while the output is still manual, so both start together
    host::sound::SetManualOutput(false);
    wait(held);
    // Closed before the file is read, so that the driver is no longer writing to it.
    host::sound::CloseOutput();
    for (IDirectSoundBuffer* b : held) b->Release();
    sound->Release();
    host::sound::SetManualOutput(true);

    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> written(44100 * 2);
    const size_t got = std::fread(written.data(), 2, written.size(), f);
    std::fclose(f);
    std::remove(file.c_str());
    // The device may write silence before the buffers start (how much depends on when its first
    // callback runs): the mix is compared from each stream's first sound.
    size_t first = 0, pulledFirst = 0;
    while (first < got && written[first] == 0) ++first;
    while (pulledFirst < pulled.size() && pulled[pulledFirst] == 0.0f) ++pulledFirst;
    // Without a sound in both streams there is nothing to align, and the comparison would have no
    // valid start.
    ASSERT_LT(first, got);
    ASSERT_LT(pulledFirst, pulled.size());
    size_t compared = 0;
    for (size_t i = 0; i + first < got && i + pulledFirst < pulled.size() && i < 8000; ++i) {
        const float value = pulled[pulledFirst + i];
        // Clamped before scaling, so that a loud mix cannot overflow 16 bits. The tolerance of 1
        // allows for a different rounding in the device's conversion.
        const int16_t expected = static_cast<int16_t>(std::min(1.0f, std::max(-1.0f, value)) * 32767.0f);
        ASSERT_NEAR(written[first + i], expected, 1) << i;
        ++compared;
    }
    // Guards against a file that ends early: the loop would then compare few samples, or none, and
    // still pass.
    EXPECT_GT(compared, 4000u);
}
