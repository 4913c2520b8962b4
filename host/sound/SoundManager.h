#pragma once

// Sound channels in the manner of the system's sound manager: each channel
// plays sample blocks from its caller's memory at its own rate and gain, and
// all channels are summed into one SDL2 audio output.

#include "host/cf/MacTypes.h"

#include <cstddef>
#include <cstdint>

struct SndChannel;
typedef SndChannel* SndChannelPtr;

struct SndCommand {
    UInt16 cmd;
    SInt16 param1;
    intptr_t param2;
};

// A block of frames in the caller's memory.
struct ExtSoundHeader {
    const UInt8* samplePtr;
    UInt32 numChannels;   // 1 or 2
    UInt32 sampleRate;    // frames per second, 16.16 fixed point
    UInt32 loopStart;
    UInt32 loopEnd;
    UInt8 encode;         // extSH
    UInt8 baseFrequency;
    UInt32 numFrames;
    UInt16 sampleSize;    // 8 (unsigned) or 16 (signed, native order)
};

typedef void (*SndCallBackProcPtr)(SndChannelPtr channel, SndCommand* command);

enum : UInt16 {
    quietCmd = 3,
    flushCmd = 4,
    pauseCmd = 11,
    resumeCmd = 12,
    callBackCmd = 13,
    volumeCmd = 46,      // param2: (right << 16) | left, 256 = unity
    bufferCmd = 81,      // param2: the ExtSoundHeader
    rateMultiplierCmd = 86, // param2: 16.16 fixed-point multiplier
};
enum : SInt16 { sampledSynth = 5 };
enum : SInt32 { initStereo = 0x00C0, initNoInterp = 0x0004 };
enum : UInt8 { extSH = 0xFF };
enum : OSErr { badChannel = -205, notEnoughHardwareErr = -201, badParam = -50 };

constexpr UInt32 kSndMaxChannels = 2000;

// A new channel; userRoutine runs for callBackCmd on the output thread, with no
// lock of this layer held. notEnoughHardwareErr when all channels are taken.
OSErr SndNewChannel(SndChannelPtr* channel, SInt16 synth, SInt32 init, SndCallBackProcPtr userRoutine);
// Stops the channel and frees it; waits for a callback it is running.
OSErr SndDisposeChannel(SndChannelPtr channel, Boolean quietNow);
// Runs a command now, past the channel's queue. A bufferCmd starts its block
// at once (from a callback, within the same output period).
OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command);
// Appends a command to the channel's queue; queued commands run in order as
// soon as no block sounds.
OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean noWait);

// The sample memory stays where it is: nothing to hold.
inline OSErr HoldMemory(const void*, size_t) { return noErr; }
inline OSErr UnholdMemory(const void*, size_t) { return noErr; }

namespace host::sound {

// Sums every channel into `frames` interleaved stereo floats at the given
// output rate, running due callbacks in between. The SDL output calls it from
// its own thread; with manual output (below) the caller drives it.
void Render(float* out, size_t frames, UInt32 outputRate);

// Leaves the SDL output closed (and closes it when open): the caller renders
// with Render. Off opens the output again, now when channels exist, else at
// the next channel's creation.
void SetManualOutput(bool manual);
// Closes the SDL output after the last period it delivered (the disk driver's
// file is complete then).
void CloseOutput();
// The rate the SDL output runs at; 0 while it is closed.
UInt32 GetOutputRate();
// Channels in use.
UInt32 GetChannelCount();

// What a channel does now, for inspection.
struct ChannelState {
    float left;
    float right;
    UInt32 multiplier; // 16.16
    bool sounding;
    bool paused;
    size_t queued;     // commands waiting
    UInt32 numFrames;  // of the block sounding
};
bool GetChannelState(SndChannelPtr channel, ChannelState* out);

} // namespace host::sound
