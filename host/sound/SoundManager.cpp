/*
 * Mixes the live channels into stereo output and runs their commands as it goes. Channels sit in a
 * slot table inside one process-wide state, guarded by one lock that the entry points and the
 * mixer share. Immediate commands change a channel at once, while queued ones wait until the mixer
 * finds no block sounding. Audio is pulled either by the SDL device thread or by a caller using
 * Render, and both go through RenderLocked. Callbacks run with the lock released, and a
 * per-channel count keeps the channel alive meanwhile.
 */
#include "host/sound/SoundManager.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <vector>

struct SndChannel {
    UInt32 slot = 0;
    SndCallBackProcPtr callback = nullptr;
    // A copy of the caller's header; the sample memory it points to is still the caller's and is
    // read while the block sounds.
    ExtSoundHeader header{};
    bool sounding = false;
    double position = 0; // frames into the block
    UInt32 multiplier = 0x10000;
    float left = 1.0f;
    float right = 1.0f;
    bool paused = false;
    std::deque<SndCommand> queue;
    // Above zero while a callback runs unlocked; SndDisposeChannel frees the channel only once
    // this is back to zero.
    int callbacksRunning = 0;
};

namespace {

struct Output {
    std::mutex lock;
    std::condition_variable callbackDone;
    // A null entry is a free slot, and each channel remembers its own index.
    std::array<SndChannel*, kSndMaxChannels> slots{};
    UInt32 used = 0;     // slots below this may be taken
    UInt32 channels = 0;
    SDL_AudioDeviceID device = 0;
    UInt32 rate = 0;       // 0 while no device is open
    UInt32 deviceRate = 0; // the device's own, read by its thread
    bool manual = false;
    std::vector<float> mix; // the device period, before conversion
    // Lets a handle be checked by its address alone, so a disposed channel is refused without
    // reading its memory.
    std::unordered_set<const SndChannel*> live;
};

// Lives as long as the process: the device's thread may still call back
// while static objects are destroyed at exit.
Output& State()
{
    static Output* output = new Output;
    return *output;
}

// Runs one command on the channel; the output lock is held.
void Apply(SndChannel* c, const SndCommand& command)
{
    switch (command.cmd) {
    case bufferCmd: {
        const auto* header = reinterpret_cast<const ExtSoundHeader*>(command.param2);
        // A header that cannot be played stops the current block instead of leaving the old one
        // running.
        if (!header || !header->samplePtr || header->numFrames == 0 ||
            (header->sampleSize != 8 && header->sampleSize != 16) ||
            (header->numChannels != 1 && header->numChannels != 2)) {
            c->sounding = false;
            break;
        }
        // The header is read when the command runs, so for a queued bufferCmd it must stay valid
        // until then.
        c->header = *header;
        c->position = 0;
        c->sounding = true;
        break;
    }
    case volumeCmd:
        // The low half is left and the high half right, in steps of 1/256: 0x00800100 gives left
        // 1.0 and right 0.5.
        c->left = static_cast<float>(command.param2 & 0xFFFF) / 256.0f;
        c->right = static_cast<float>((command.param2 >> 16) & 0xFFFF) / 256.0f;
        break;
    case rateMultiplierCmd:
        c->multiplier = static_cast<UInt32>(command.param2);
        break;
    case quietCmd:
        c->sounding = false;
        break;
    case flushCmd:
        c->queue.clear();
        break;
    case pauseCmd:
        c->paused = true;
        break;
    // The mixer takes nothing from a paused channel's queue, so a resume works only through
    // SndDoImmediate.
    case resumeCmd:
        c->paused = false;
        break;
    default:
        break;
    }
}

inline float Sample(const ExtSoundHeader& h, UInt32 frame, UInt32 channel)
{
    // Samples of a frame lie side by side: frame 3, channel 1 of a stereo block is index 7.
    const UInt32 index = frame * h.numChannels + channel;
    if (h.sampleSize == 8) return (static_cast<float>(h.samplePtr[index]) - 128.0f) / 128.0f;
    int16_t v;
    // Copied bytewise because samplePtr is a byte pointer and need not be aligned for 16-bit
    // reads.
    std::memcpy(&v, h.samplePtr + 2 * size_t(index), 2);
    return static_cast<float>(v) / 32768.0f;
}

// Adds the channel into out from frame `from`; returns the frame where it
// stopped sounding (frames when it sounds to the end of the period).
size_t MixBlock(SndChannel* c, float* out, size_t from, size_t frames, UInt32 outputRate)
{
    const ExtSoundHeader& h = c->header;
    // Source frames to advance per output frame. A 22050 Hz block at a 44100 Hz output with
    // multiplier 0x10000 steps 0.5, so each frame is heard twice; 0x20000 makes the step 1.0.
    const double step = (static_cast<double>(h.sampleRate) / 65536.0) / outputRate * (c->multiplier / 65536.0);
    size_t f = from;
    for (; f < frames; ++f) {
        const double at = c->position;
        if (!(at < h.numFrames)) {
            c->sounding = false;
            return f;
        }
        // The fraction is dropped and the nearest earlier frame is used, without interpolation;
        // position keeps the fraction, so the pitch holds across periods.
        const UInt32 frame = static_cast<UInt32>(at);
        const float l = Sample(h, frame, 0);
        const float r = h.numChannels == 2 ? Sample(h, frame, 1) : l;
        out[2 * f] += l * c->left;
        out[2 * f + 1] += r * c->right;
        c->position = at + step;
    }
    // A block that ends exactly with the period is marked stopped now, though its queued commands
    // wait for the next period.
    if (!(c->position < h.numFrames)) c->sounding = false;
    return f;
}

// Enters and leaves with the lock held but releases it around callbacks, so channel state may
// change during the call. For each slot it alternates between mixing the sounding block and
// running queued commands until the period is full, the queue is empty or the channel is paused.
void RenderLocked(std::unique_lock<std::mutex>& held, float* out, size_t frames, UInt32 outputRate)
{
    Output& s = State();
    for (UInt32 i = 0; i < s.used; ++i) {
        SndChannel* c = s.slots[i];
        size_t f = 0;
        while (c && f < frames && !c->paused) {
            if (c->sounding) {
                // MixBlock returns where the block ended, so a block started by a queued command
                // goes on at that very frame.
                f = MixBlock(c, out, f, frames, outputRate);
                continue;
            }
            if (c->queue.empty()) break; // idle: costs nothing
            // Taken by value and removed first, because the callback gets a pointer to it and may
            // itself change the queue.
            SndCommand command = c->queue.front();
            c->queue.pop_front();
            if (command.cmd != callBackCmd) {
                Apply(c, command);
                continue;
            }
            // The callback may queue the next block at once; it runs unlocked.
            ++c->callbacksRunning;
            // The mutex is not recursive, so a callback that calls SndDoImmediate or SndDoCommand
            // would deadlock if it were still held.
            held.unlock();
            if (c->callback) c->callback(c, &command);
            held.lock();
            --c->callbacksRunning;
            s.callbackDone.notify_all();
        }
    }
}

void DeviceCallback(void*, Uint8* stream, int length)
{
    Output& s = State();
    // Two 16-bit samples make a frame of 4 bytes, so 2048 bytes are 512 frames.
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(int16_t));
    // Only this thread uses the period buffer, and the rate stays fixed while
    // the device is open.
    std::vector<float>& mix = s.mix;
    mix.assign(frames * 2, 0.0f);
    {
        std::unique_lock<std::mutex> held(s.lock);
        RenderLocked(held, mix.data(), frames, s.deviceRate);
    }
    auto* samples = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < frames * 2; ++i) {
        // Summed channels can exceed full scale; clamping keeps the conversion within 16 bits. The
        // cast truncates, so 0.5 becomes 16383.
        const float v = std::clamp(mix[i], -1.0f, 1.0f);
        samples[i] = static_cast<int16_t>(v * 32767.0f);
    }
}

// Opens the SDL output once, unless the caller renders by hand (main thread).
void OpenOutput()
{
    Output& s = State();
    if (s.manual || s.device) return;
    // Failing to start audio or open a device is not reported: channels still work, and the output
    // rate stays 0.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = DeviceCallback;
    SDL_AudioSpec have{};
    s.deviceRate = 44100;
    // Allowing no format changes makes SDL convert where needed, so the callback can rely on
    // 16-bit stereo at 44100 Hz. The device opens paused, and no period is asked for until it is
    // unpaused below.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return;
    std::lock_guard<std::mutex> held(s.lock);
    s.device = device;
    s.rate = s.deviceRate;
    SDL_PauseAudioDevice(device, 0);
}

// The channel when it is one of ours and not disposed (never dereferenced before).
SndChannel* Checked(SndChannelPtr channel)
{
    Output& s = State();
    return channel && s.live.count(channel) ? channel : nullptr;
}

} // namespace

OSErr SndNewChannel(SndChannelPtr* channel, SInt16 synth, SInt32, SndCallBackProcPtr userRoutine)
{
    if (!channel || synth != sampledSynth) return badParam;
    *channel = nullptr;
    Output& s = State();
    {
        std::lock_guard<std::mutex> held(s.lock);
        // Takes the lowest free slot: with 0 to 2 in use and 1 disposed, the next channel gets 1.
        auto free = std::find(s.slots.begin(), s.slots.end(), nullptr);
        if (free == s.slots.end()) return notEnoughHardwareErr;
        auto* c = new SndChannel;
        c->slot = static_cast<UInt32>(free - s.slots.begin());
        c->callback = userRoutine;
        *free = c;
        s.live.insert(c);
        // Only ever grows; slots emptied below it are skipped as null by the mixer.
        s.used = std::max(s.used, c->slot + 1);
        ++s.channels;
        *channel = c;
    }
    // Opening the device starts its thread, which takes the lock itself.
    OpenOutput();
    return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr channel, Boolean)
{
    Output& s = State();
    std::unique_lock<std::mutex> held(s.lock);
    SndChannel* c = Checked(channel);
    if (!c) return badChannel;
    // Waiting releases the lock, which the running callback's thread needs to lower the count. The
    // slot is cleared only afterwards, as the mixer still uses its channel pointer when the
    // callback returns.
    s.callbackDone.wait(held, [c] { return c->callbacksRunning == 0; });
    s.slots[c->slot] = nullptr;
    s.live.erase(c);
    --s.channels;
    delete c;
    return noErr;
}

OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command)
{
    if (!command) return badParam;
    Output& s = State();
    std::unique_lock<std::mutex> held(s.lock);
    SndChannel* c = Checked(channel);
    if (!c) return badChannel;
    // Runs the callback on the calling thread, also unlocked and counted, and hands it a copy
    // because it takes a non-const command.
    if (command->cmd == callBackCmd) {
        SndCommand copy = *command;
        ++c->callbacksRunning;
        held.unlock();
        if (c->callback) c->callback(c, &copy);
        held.lock();
        --c->callbacksRunning;
        s.callbackDone.notify_all();
        return noErr;
    }
    Apply(c, *command);
    return noErr;
}

OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean)
{
    if (!command) return badParam;
    Output& s = State();
    std::lock_guard<std::mutex> held(s.lock);
    SndChannel* c = Checked(channel);
    if (!c) return badChannel;
    // Nothing runs here, even on an idle channel; the command waits for the next rendering pass.
    c->queue.push_back(*command);
    return noErr;
}

namespace host::sound {

void Render(float* out, size_t frames, UInt32 outputRate)
{
    std::fill(out, out + frames * 2, 0.0f);
    // The rate is a divisor in the mixer's step, so zero yields silence and leaves the queues
    // alone.
    if (outputRate == 0) return;
    Output& s = State();
    std::unique_lock<std::mutex> held(s.lock);
    RenderLocked(held, out, frames, outputRate);
}

void SetManualOutput(bool manual)
{
    Output& s = State();
    {
        // The lock is dropped before the calls below, since each of them takes it again.
        std::lock_guard<std::mutex> held(s.lock);
        s.manual = manual;
    }
    if (manual)
        CloseOutput();
    else if (GetChannelCount() > 0)
        OpenOutput();
}

void CloseOutput()
{
    Output& s = State();
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> held(s.lock);
        // Taking the device out of the state under the lock means a second call finds 0 and closes
        // nothing.
        device = s.device;
        s.device = 0;
        s.rate = 0;
    }
    // Waits for a period in progress, which takes the lock.
    if (device) SDL_CloseAudioDevice(device);
}

UInt32 GetOutputRate()
{
    std::lock_guard<std::mutex> held(State().lock);
    return State().rate;
}

UInt32 GetChannelCount()
{
    std::lock_guard<std::mutex> held(State().lock);
    return State().channels;
}

bool GetChannelState(SndChannelPtr channel, ChannelState* out)
{
    std::lock_guard<std::mutex> held(State().lock);
    const SndChannel* c = Checked(channel);
    if (!c || !out) return false;
    *out = ChannelState{c->left, c->right, c->multiplier, c->sounding, c->paused, c->queue.size(),
                        c->sounding ? c->header.numFrames : 0};
    return true;
}

} // namespace host::sound
