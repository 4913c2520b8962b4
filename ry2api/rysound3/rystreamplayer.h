#pragma once

// The streamed sound player: a looping sound buffer of a few seconds kept
// filled from a stream decoder by the player's own thread, which the owner
// steers through a 32-entry command ring.

#include "Pellum/CriticalSection.h"
#include "Pellum/WinTypes.h"
#include "Tevra/Source/DirectSound/IDirectSound.h"

#include <cstdint>

constexpr int RY_STREAM_RING = 32;
constexpr int RY_STREAM_NAME_BYTES = 1024;

enum : int32_t {
    RY_STREAM_STOPPED = 0,
    RY_STREAM_STARTING = 1,
    RY_STREAM_PLAYING = 2,
    RY_STREAM_PAUSED = 3,
};

enum : uint32_t {
    RY_STREAM_CMD_OPEN = 1,
    RY_STREAM_CMD_PLAY = 2,
    RY_STREAM_CMD_STOP = 3,
    RY_STREAM_CMD_PAUSE = 4,
    RY_STREAM_CMD_RESUME = 5,
    RY_STREAM_CMD_QUIT = 6,
};

constexpr uint32_t RY_STREAM_WAKE_TICK = 1u << 0;
constexpr uint32_t RY_STREAM_WAKE_COMMANDS = 1u << 1;

class WavReader;

// Both system streams use preset 6 (stereo, 44100 Hz, 16 bits, 4 seconds).
constexpr int32_t RY_STREAM_PRESET_SYSTEM = 6;

// The stream record: the looping buffer, its thread's synchronisation, the
// command ring and the fill state.
struct RyStreamPlayer {
    int32_t created = 0;    // 1 once the thread runs
    int32_t openState = -1; // -1 no stream, 1 open
    int32_t playState = RY_STREAM_STOPPED;
    int32_t playingFlag = 0;
    int32_t requestedVolume = 0;
    int32_t appliedVolume = 0;
    int32_t preset = 0;
    WAVEFORMATEX bufferFormat = {};
    DSBUFFERDESC bufferDescription = {};
    Tevra::IDirectSoundBuffer* buffer = nullptr;
    int32_t bufferSeconds = 3;
    HANDLE wakeEvent = nullptr;
    HANDLE secondEvent = nullptr;
    UINT timer = 0; // 0 when none
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    int32_t quitWord = 1; // cleared by the thread when it quits
    CRITICAL_SECTION queueLock = {};
    CRITICAL_SECTION stateLock = {};
    CRITICAL_SECTION volumeLock = {};
    CRITICAL_SECTION wakeLock = {};
    uint32_t wakeFlags = 0;
    uint32_t commands[RY_STREAM_RING] = {};
    uint32_t arguments[RY_STREAM_RING] = {};
    int32_t queuedCount = 0;
    int32_t readIndex = 0;
    int32_t streamPosition = 0; // bytes taken from the reader
    int32_t refillWord = 0;     // the write offset in the buffer
    uint32_t playArgument = 0;  // play flags: bit 0 loop
    int32_t endWord = 0;        // raised each time a whole buffer of silence was written
    int32_t silenceLeft = 0;    // silence bytes still to write before endWord rises
    WavReader* decoder = nullptr; // owned once the stream is created
    char requestedName[RY_STREAM_NAME_BYTES + 1] = {};
    char currentName[RY_STREAM_NAME_BYTES + 1] = {};
    float requestedStart = 0.0f; // seconds
    float currentStart = 0.0f;
    int32_t pausedByFocus = 0;
    int32_t streamId = 0;
    Tevra::IDirectSound* directSound = nullptr;
};

// Fills bytes of the buffer from the decoder behind the play cursor (mode
// bits: 1 silence, 2 no play-position limit); 1 when it wrote. Acts only
// while starting or playing.
int32_t RyStreamPlayerRefill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode);
// Rebuilds the buffer (4 seconds) for a stream of another rate or channel
// count, under the buffer lock; 0, or the creation's failure.
int32_t RyStreamPlayerReformat(RyStreamPlayer* player, const WAVEFORMATEX* format);
// Other names of the same routines.
inline int32_t RyStreamFill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode)
{
    return RyStreamPlayerRefill(player, bytes, mode);
}
inline int32_t RySoundStreamRefill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode)
{
    return RyStreamPlayerRefill(player, bytes, mode);
}
inline int32_t RySoundStreamBufferCreate(RyStreamPlayer* player, const WAVEFORMATEX* format)
{
    return RyStreamPlayerReformat(player, format);
}
