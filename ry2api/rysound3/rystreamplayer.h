#pragma once

// The streamed sound player: a looping sound buffer of a few seconds kept
// filled from a stream decoder by the player's own thread, which the owner
// steers through a 32-entry command ring.

#include "Pellum/CriticalSection.h"
#include "Pellum/WinTypes.h"
#include "Tevra/Source/DirectSound/IDirectSoundBuffer.h"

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

// The stream decoder the player reads from.
class RyStreamDecoder {
public:
    virtual ~RyStreamDecoder() = default;
    // Negative on failure; fills the stream's format.
    virtual int32_t Open(int32_t zero, const char* name, WAVEFORMATEX* format, int32_t zero2) = 0;
    virtual void Close() = 0;
    virtual void Rewind() = 0;
    virtual int32_t Seek(int32_t position) = 0;
};

struct RyStreamPlayer {
    int32_t openState = -1; // -1 no stream, 1 open
    int32_t playState = RY_STREAM_STOPPED;
    int32_t playingFlag = 0;
    int32_t requestedVolume = 0;
    int32_t appliedVolume = 0;
    WAVEFORMATEX bufferFormat = {};
    DSBUFFERDESC bufferDescription = {};
    Tevra::IDirectSoundBuffer* buffer = nullptr;
    int32_t bufferSeconds = 3;
    HANDLE wakeEvent = nullptr;
    UINT timer = 0; // 0 when none
    int32_t quitWord = 1;
    CRITICAL_SECTION queueLock = {};
    CRITICAL_SECTION stateLock = {};
    CRITICAL_SECTION volumeLock = {};
    CRITICAL_SECTION wakeLock = {};
    uint32_t wakeFlags = 0;
    uint32_t commands[RY_STREAM_RING] = {};
    uint32_t arguments[RY_STREAM_RING] = {};
    int32_t queuedCount = 0;
    int32_t readIndex = 0;
    int32_t streamPosition = 0;
    int32_t refillWord = 0;
    uint32_t playArgument = 0;
    int32_t endWord = 0; // set by the refill when the stream has ended
    RyStreamDecoder* decoder = nullptr;
    char requestedName[RY_STREAM_NAME_BYTES] = {};
    char currentName[RY_STREAM_NAME_BYTES] = {};
    int32_t requestedStart = 0;
    int32_t currentStart = 0;
};

// Fills bytes of the buffer from the decoder (mode bits: 1 silence, 2 no
// play-position limit); 1 when it wrote. Acts only while starting or playing.
int32_t RyStreamPlayerRefill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode);
// Rebuilds the buffer for a stream of another rate or channel count.
void RyStreamPlayerReformat(RyStreamPlayer* player, const WAVEFORMATEX* format);
// Other names of the same routines.
inline int32_t RyStreamFill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode)
{
    return RyStreamPlayerRefill(player, bytes, mode);
}
