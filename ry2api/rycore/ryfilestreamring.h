#pragma once

// File-stream block rings: a stream reads a file ahead of its consumer on a
// thread of its own and hands the data over through a ring of fixed-size
// blocks, signalled with engine semaphores. Also the file system's shared sync
// objects.

#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <cstdint>
#include <optional>

class RyFile;

constexpr uint32_t RY_FILE_STREAM_BLOCK_BYTES = 32 * 1024;
constexpr uint32_t RY_FILE_STREAM_BLOCKS = 8;

struct RyFileStreamRing {
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t ringSize;
    uint8_t* buffer;          // null when it could not be had
    uint64_t writePosition;
    RyFile* file;
    uint64_t filePosition;
    uint64_t fileEnd;
    uint8_t loop;
    std::atomic<uint8_t> end; // the reader hit the end of the readable data
    std::atomic<uint8_t> stopped;
    std::optional<RyThreadSemaphore> freeBlocks;
    std::optional<RyThreadSemaphore> filledBlocks;
    std::optional<RyThreadSemaphore> stopRequest;
    std::optional<RyThreadSemaphore> stopAcknowledged;
    std::optional<RyThreadSemaphore> pauseRequest;
    std::optional<RyThreadSemaphore> pauseAcknowledged;
    std::optional<RyThreadSemaphore> resume;
    std::atomic<uint8_t> producerRunning; // the read thread has not yet let go of the ring
};

// Stores the sizes, clears positions and flags, builds the seven semaphores and
// takes the zeroed buffer from heap 0 (32-byte aligned).
void RyFileStreamInitRing(RyFileStreamRing* ring, uint32_t blockSize, uint32_t blockCount);
// The producer: fills blocks until told to stop.
void RyFileStreamReadPass(RyFileStreamRing* ring);
// Entry of a stream's read thread; the argument is the RyFileStreamBase.
void RyFileStreamReadThread(uintptr_t stream);

// The ring with the consumer side of a stream, as the file layer's stream
// objects use it.
class RyFileStreamBase {
public:
    RyFileStreamRing m_ring;
    uint64_t m_readPosition = 0;
    uint32_t m_blockTaken = 0;
    int64_t m_available = 0;
    int64_t m_position = 0;   // logical file position
    uint8_t m_endOfStream = 0;
    int32_t m_syncSlot = -1;
    uint32_t m_thread = 0;    // engine id of the read thread

    RyFileStreamBase(uint32_t blockSize = RY_FILE_STREAM_BLOCK_BYTES, uint32_t blockCount = RY_FILE_STREAM_BLOCKS);
    ~RyFileStreamBase();
    RyFileStreamBase(const RyFileStreamBase&) = delete;
    RyFileStreamBase& operator=(const RyFileStreamBase&) = delete;

    // Starts reading the file (its size is the end) on the read thread. 0 when
    // the ring has no buffer or no thread can be had: the stream then reads
    // nothing and leaves the file alone.
    int Start(RyFile* file, bool loop);
    // The consumer's Read, Seek (origin 0 start, 1 current, 2 end) and Close.
    uint32_t Read(void* buffer, uint32_t size);
    int64_t Seek(int64_t offset, int origin);
    // Stops the read thread and closes the file through the open-file table.
    void Close();
    // Returns the buffer to heap 0 and destroys the semaphores in reverse order.
    void DestroySync();
};

// The file system's lock and sync objects: its critical section (created while
// its id is -1) and four {request, grant} semaphore pairs with their
// registered-stream words, made anew on every call. Returns 1.
struct RyFileSysSync {
    int32_t criticalSection = -1;
    std::optional<RyThreadSemaphore> request[4];
    std::optional<RyThreadSemaphore> grant[4];
    uint32_t registeredStream[4] = {};
};
extern RyFileSysSync RyFileSysSyncObjects;
int RyThreadInitFileSync();
