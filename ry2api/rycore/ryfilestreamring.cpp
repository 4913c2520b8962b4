/*
 * Streams a file through a ring of blocks, with a read thread as producer and the caller of Read
 * as consumer. Two semaphores carry the blocks: freeBlocks lets the producer fill one,
 * filledBlocks lets the consumer take one. Seek and Close use request and acknowledge pairs, since
 * the thread must be parked or finished before the other side touches its positions or the file.
 * Start comes first, and the destructor stops the thread before it frees the buffer and
 * semaphores.
 */
#include "ry2api/rycore/ryfilestreamring.h"

#include "Pellum/Win32Sync.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <cstring>
#include <thread>

RyFileSysSync RyFileSysSyncObjects;

void RyFileStreamInitRing(RyFileStreamRing* ring, uint32_t blockSize, uint32_t blockCount)
{
    ring->blockSize = blockSize;
    ring->blockCount = blockCount;
    uint64_t ringSize = static_cast<uint64_t>(blockSize) * blockCount;
    // The product is taken in 64 bits so an overflow shows: 2^29 bytes times 8 blocks is 2^32,
    // which becomes 0 and leaves the ring without a buffer.
    ring->ringSize = ringSize > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(ringSize);
    ring->writePosition = 0;
    ring->file = nullptr;
    ring->filePosition = 0;
    ring->fileEnd = 0;
    ring->loop = 0;
    ring->end.store(0);
    ring->stopped = 0;
    ring->producerRunning = 0;
    ring->freeBlocks.emplace(0x100000);
    ring->filledBlocks.emplace(0x100000);
    ring->stopRequest.emplace(1);
    ring->stopAcknowledged.emplace(1);
    ring->pauseRequest.emplace(1);
    ring->pauseAcknowledged.emplace(1);
    ring->resume.emplace(1);
    ring->buffer = nullptr;
    if (ring->ringSize && blockSize && ring->ringSize <= RY_MEM_MAX_REQUEST)
        ring->buffer = static_cast<uint8_t*>(RyMemAlloc(0, ring->ringSize, 32, "RyFileStream"));
}

namespace {

// Reads up to n bytes of the file into the ring at the write position; the
// bytes read (a short or failed read is the end of the file).
uint32_t Fill(RyFileStreamRing* ring, uint32_t n)
{
    // Positions count total bytes and are reduced only to index the buffer: in a ring of 262144
    // bytes, position 294912 lands at 32768.
    uint32_t at = static_cast<uint32_t>(ring->writePosition % ring->ringSize);
    int32_t got = ring->file->Read(ring->buffer + at, static_cast<int32_t>(n));
    uint32_t count = got > 0 ? std::min(static_cast<uint32_t>(got), n) : 0;
    if (count) {
        ring->filePosition += count;
        ring->writePosition += count;
    }
    return count;
}

// Hands a filled block over. A short one marks the end of the readable data
// first, so the consumer it wakes sees the end; the first empty one still
// wakes a consumer that may be waiting for a block that will not come.
void HandOver(RyFileStreamRing* ring, uint32_t filled)
{
    bool signal = filled > 0;
    // A file of exactly two blocks signals twice, then once more for the empty third pass that
    // sets the end. Later empty passes signal nothing.
    if (filled < ring->blockSize && ring->end.exchange(1, std::memory_order_acq_rel) == 0) signal = true;
    if (signal) ring->filledBlocks->Signal();
}

} // namespace

void RyFileStreamReadPass(RyFileStreamRing* ring)
{
    if (!ring->buffer || !ring->file) return;
    for (;;) {
        // Requests are polled after a free block is taken, so whoever pauses or stops the thread
        // must also signal freeBlocks.
        ring->freeBlocks->Wait(INFINITE);
        if (ring->pauseRequest->Wait(0)) {
            ring->pauseAcknowledged->Signal();
            // Until resume, the consumer may change the ring and the file. The block taken above
            // stays with this thread and is filled after the pause.
            ring->resume->Wait(INFINITE);
        }
        if (ring->stopRequest->Wait(0)) {
            ring->stopped = 1;
            ring->stopAcknowledged->Signal();
            return;
        }
        uint32_t filled = 0;
        if (ring->filePosition < ring->fileEnd) {
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(ring->blockSize, ring->fileEnd - ring->filePosition));
            filled = Fill(ring, n);
        }
        // A looping file starts again until the block is full; one that
        // yields nothing from its start ends like any other instead of spinning.
        while (filled < ring->blockSize && ring->loop && ring->fileEnd > 0) {
            // A 10 KiB file fills a 32 KiB block as 10 + 10 + 10 + 2, and the next block goes on
            // from 2 KiB.
            ring->file->Seek(0, 0);
            ring->filePosition = 0;
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(ring->blockSize - filled, ring->fileEnd));
            uint32_t got = Fill(ring, n);
            if (got == 0) break;
            filled += got;
        }
        HandOver(ring, filled);
    }
}

void RyFileStreamReadThread(uintptr_t argument)
{
    auto* stream = reinterpret_cast<RyFileStreamBase*>(argument);
    RyFileStreamRing* ring = &stream->m_ring;
    // Only a stream with a sync slot would take turns with others; none has one.
    RyFileStreamReadPass(ring);
    ring->stopped = 1;
    // The last touch of the stream: its owner may free it from here on.
    ring->producerRunning.store(0, std::memory_order_release);
}

RyFileStreamBase::RyFileStreamBase(uint32_t blockSize, uint32_t blockCount)
{
    RyFileStreamInitRing(&m_ring, blockSize, blockCount);
}

RyFileStreamBase::~RyFileStreamBase()
{
    Close();
    DestroySync();
}

int RyFileStreamBase::Start(RyFile* file, bool loop)
{
    // A stream that already holds a file refuses another.
    if (!m_ring.buffer || !file || m_ring.file) return 0;
    m_ring.file = file;
    m_ring.loop = loop ? 1 : 0;
    m_ring.fileEnd = static_cast<uint64_t>(std::max<int64_t>(0, file->GetSize()));
    m_ring.filePosition = 0;
    file->Seek(0, 0);
    // Gives the producer the whole ring to fill, 8 blocks by default.
    for (uint32_t i = 0; i < m_ring.ringSize / m_ring.blockSize; ++i) m_ring.freeBlocks->Signal();
    // Set before the thread exists, because the thread clears it on exit. Set afterwards, it could
    // overwrite that 0 and leave Close yielding forever.
    m_ring.producerRunning = 1;
    RyThreadDesc desc = {RyFileStreamReadThread, reinterpret_cast<uintptr_t>(this), 1, "RyFileStream", 0, 0, 5};
    m_thread = RyThreadCreate(&desc);
    if (!m_thread) {
        // No producer: the stream reads nothing.
        m_ring.producerRunning = 0;
        m_ring.stopped = 1;
        // The file stays with the caller, so a later Close will not close it.
        m_ring.file = nullptr;
        return 0;
    }
    return 1;
}

uint32_t RyFileStreamBase::Read(void* buffer, uint32_t size)
{
    if (!m_ring.buffer || !m_ring.file || m_ring.stopped) return 0;
    if (!m_ring.loop || m_ring.fileEnd == 0) {
        int64_t left = static_cast<int64_t>(m_ring.fileEnd) - m_position;
        // Reading exactly the last bytes already reports the end. A request for 64 KiB of a 40 KiB
        // file is cut to 40 KiB.
        if (static_cast<int64_t>(size) >= left) {
            size = static_cast<uint32_t>(std::max<int64_t>(0, left));
            m_endOfStream = 1;
        }
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < size) {
        uint32_t wanted = size - copied;
        // Once the reader has hit the end, only the bytes it wrote remain.
        if (m_ring.end.load(std::memory_order_acquire)) {
            uint64_t written = m_ring.writePosition > m_readPosition ? m_ring.writePosition - m_readPosition : 0;
            if (written == 0) {
                m_endOfStream = 1;
                break;
            }
            wanted = static_cast<uint32_t>(std::min<uint64_t>(wanted, written));
        }
        uint32_t at = static_cast<uint32_t>(m_readPosition % m_ring.ringSize);
        // A copy must not cross the end of the buffer: 1000 bytes before it, a request for 3000 is
        // copied as 1000 and then 2000.
        uint32_t chunk = std::min({m_ring.blockSize, m_ring.ringSize - at, wanted});
        // m_available counts bytes handed over but not yet copied. With 32 KiB blocks, taking
        // 30000 leaves 2768; taking 3000 more gives -232, so the loop waits for another block and
        // ends at 32536.
        m_available -= chunk;
        bool recheck = false;
        while (m_available < 0) {
            m_ring.filledBlocks->Wait(INFINITE);
            m_available += m_ring.blockSize;
            // A short last block is credited as a full one, so the chunk may reach past what was
            // written. It is given back and sized again with the end now known.
            if (m_ring.end.load(std::memory_order_acquire) && m_readPosition + chunk > m_ring.writePosition) {
                m_available += chunk;
                recheck = true;
                break;
            }
        }
        if (recheck) continue;
        std::memcpy(out + copied, m_ring.buffer + at, chunk);
        copied += chunk;
        m_readPosition += chunk;
        m_position += chunk;
        m_blockTaken += chunk;
        // A block is freed once its bytes are copied, and the rest counts towards the next: 30000
        // + 3000 frees one block and carries 232.
        if (m_blockTaken >= m_ring.blockSize) {
            m_ring.freeBlocks->Signal();
            m_blockTaken -= m_ring.blockSize;
        }
    }
    // Keeps the position inside a looping file: 12000 in a 10240-byte file becomes 1760.
    if (m_ring.loop && m_ring.fileEnd) m_position %= static_cast<int64_t>(m_ring.fileEnd);
    return copied;
}

int64_t RyFileStreamBase::Seek(int64_t offset, int origin)
{
    int64_t target = origin == 1 ? m_position + offset : origin == 2 ? static_cast<int64_t>(m_ring.fileEnd) + offset : offset;
    target = std::clamp<int64_t>(target, 0, static_cast<int64_t>(m_ring.fileEnd));
    if (!m_ring.buffer || !m_ring.file || m_ring.stopped) return m_position;
    // Must come before the freeBlocks signal. Otherwise the thread could use up that wake-up, miss
    // the request and sleep again while this call waits for its answer.
    m_ring.pauseRequest->Signal();
    m_ring.freeBlocks->Signal(); // wakes a read thread waiting for a free block
    m_ring.pauseAcknowledged->Wait(INFINITE);
    m_readPosition = 0;
    m_blockTaken = 0;
    m_available = 0;
    m_endOfStream = 0;
    m_ring.writePosition = 0;
    m_ring.end.store(0);
    // Leftover signals describe data from before the seek, so both counts are drained before new
    // blocks are granted.
    while (m_ring.filledBlocks->Wait(0)) {
    }
    while (m_ring.freeBlocks->Wait(0)) {
    }
    // Starts at 1 because the paused thread already holds one block: 7 signals for 8 blocks.
    for (uint32_t i = 1; i < m_ring.blockCount; ++i) m_ring.freeBlocks->Signal();
    m_position = target;
    m_ring.file->Seek(target, 0);
    m_ring.filePosition = static_cast<uint64_t>(target);
    m_ring.resume->Signal();
    return target;
}

void RyFileStreamBase::Close()
{
    if (m_ring.file && !m_ring.stopped) {
        m_ring.stopped = 1;
        m_ring.stopRequest->Signal();
        // Wakes a thread waiting on a full ring so that it polls the stop request.
        m_ring.freeBlocks->Signal();
        m_ring.stopAcknowledged->Wait(INFINITE);
    }
    while (m_ring.producerRunning.load(std::memory_order_acquire)) std::this_thread::yield();
    if (m_ring.file) {
        RyFileClose(m_ring.file->m_handle);
        m_ring.file = nullptr;
    }
    m_thread = 0;
}

void RyFileStreamBase::DestroySync()
{
    // freeBlocks is reset last, so an empty one means the teardown has already run and a second
    // call does no harm.
    if (m_ring.freeBlocks) Close();
    if (m_ring.buffer) RyMemFree(0, m_ring.buffer);
    m_ring.buffer = nullptr;
    m_ring.resume.reset();
    m_ring.pauseAcknowledged.reset();
    m_ring.pauseRequest.reset();
    m_ring.stopAcknowledged.reset();
    m_ring.stopRequest.reset();
    m_ring.filledBlocks.reset();
    m_ring.freeBlocks.reset();
}

int RyThreadInitFileSync()
{
    RyFileSysSync& s = RyFileSysSyncObjects;
    if (s.criticalSection == -1) s.criticalSection = RyCriticalSectionCreate();
    for (int i = 0; i < 4; ++i) {
        // Replacing a semaphore destroys the old one, so no thread may be waiting on it when this
        // is called again.
        s.request[i].emplace(1);
        s.grant[i].emplace(1);
        s.registeredStream[i] = 0;
    }
    return 1;
}
