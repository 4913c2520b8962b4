#pragma once

// Movie files: the search for a movie's file, the full-screen movie request
// with its movie-mode frames, the two movie buffers and the movie stream
// contexts. No movie decoder is attached to the engine layer: a full-screen
// request checks its file and returns, and a movie texture stream never starts.

#include <cstdint>

constexpr int RY_FMV_NAME_BYTES = 1024;

// The engine's rating setting (2 ESRB, 3 PEGI) and video standard (3: 30 fps).
extern int32_t ryFmvRatingSetting;
extern int32_t ryFmvVideoStandard;
extern float ryFmvFrameRate;
extern const char* ryFmvRatingSuffix;

// 1 with the name rewritten to the path found (at most RY_FMV_NAME_BYTES);
// 0 with the extension removed.
int32_t RyFmvFindFile(char* name);

// (code, value, ..., 1): 2 name, 4 mode (4, 5, 6 skip the movie), 14 no wait
// for the sound streams; the other codes are read and ignored. Returns 0.
int32_t RyFmvPlay(int32_t code, ...);

// A reference-counted movie heap over a caller's block.
class RyFmvRefCountedObject {
public:
    virtual ~RyFmvRefCountedObject() = default;
    uint8_t referenced = 0;
    int32_t references = 0;
};

class RyFmvBuffer : public RyFmvRefCountedObject {
public:
    ~RyFmvBuffer() override;
    // The heap's header at start (aligned to 4), its memory the rest; 1.
    virtual int32_t Init(uint8_t* start, uint8_t* end);
    // Drops a reference; a buffer that is not referenced is a usage error.
    virtual void Release();

    void* heap = nullptr; // the "fmv_stream" heap at the block's start
    int lock = 0;         // that heap's critical section
};
extern RyFmvBuffer ryFmvBuffers[2];
// The first buffer not referenced (marked referenced), or null.
RyFmvBuffer* RyFmvTakeBuffer();

// The movie player a stream context drives (none on this platform).
class RyFmvPlayer {
public:
    virtual ~RyFmvPlayer() = default;
    virtual void Stop() = 0;
    virtual int32_t GetState() = 0; // 4: stopped
    virtual void Close() = 0;
    uint8_t referenced = 0;
};

struct RyFmvTarget {
    float textureScale[2];
};

struct RyFmvStreamContext {
    RyFmvTarget* target;
    uint8_t referenced;
    RyFmvBuffer* buffer;
    RyFmvPlayer* player;
};
// Two groups of two alternatives.
extern RyFmvStreamContext ryFmvContexts[2][2];

RyFmvStreamContext* RyFmvStreamStart(const char* name, uint8_t* start, uint8_t* end, int32_t group, int32_t loop);
int32_t RyFmvStreamOpen(RyFmvStreamContext* context, const char* name, int32_t loop);
// Stops the context's player, waits for it to stop, closes it and drops the
// references the context holds.
void RyFmvStreamClose(RyFmvStreamContext* context);
