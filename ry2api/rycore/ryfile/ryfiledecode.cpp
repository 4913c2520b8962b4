/*
 * Serves one compressed archive member at a time to a caller who reads it in order. The read
 * thread copies chunks from the host file into input blocks, the decode thread unpacks them into
 * output blocks, and RyDatDecoderRead drains those and gives them back for reuse. Fixed pools of
 * blocks circulate between free and filled queues, so a slow stage holds up the one before it. One
 * mutex and one condition variable guard all of this state. Starting or stopping a member advances
 * the generation and waits for both threads to be idle before the queues are reset.
 */
#include "ry2api/rycore/ryfile/ryfiledecode.h"

#include "ry2api/rycore/rycompress.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <new>

RyDatDecoder* RyFileDecoder = nullptr;

namespace {

// Both threads idle: the member's blocks can be taken back.
void WaitIdle(RyDatDecoder* d, std::unique_lock<std::mutex>& held)
{
    // wait returns with the lock held again, so neither thread can pick up a new block until the
    // caller lets go of it.
    d->changed.wait(held, [d] { return !d->readerBusy && !d->decoderBusy; });
}

// The caller must hold the lock with both threads idle, because a block being worked on is in
// neither queue and would be missed here.
void TakeBackBlocks(RyDatDecoder* d)
{
    for (RyDatInputBlock* b : d->filledInputs) {
        b->id = -1;
        d->freeInputs.push_back(b);
    }
    d->filledInputs.clear();
    for (RyDatOutputBlock* b : d->decodedOutputs)
        d->freeOutputs.push_back(b);
    d->decodedOutputs.clear();
}

// Leaves the queues, busy flags and generation alone. The generation has to keep counting across
// members, or stale work could pass for current.
void ResetMember(RyDatDecoder* d)
{
    d->owner = nullptr;
    d->host = nullptr;
    d->readPosition = 0;
    d->storedLeft = 0;
    d->fullSize = 0;
    d->produced = 0;
    d->delivered = 0;
    d->nextSequence = 0;
    // With no member set, this keeps the read thread asleep even though free blocks are waiting.
    d->readEnded = true;
    d->failed = false;
}

uint32_t Word(const uint8_t* p)
{
    // The lowest byte comes first: 10 27 00 00 gives 0x2710, which is 10000.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

RyDatDecoder* RyFileDecodeInit()
{
    RyDatDecoder* d = new (std::nothrow) RyDatDecoder();
    if (!d)
        return nullptr;
    d->readThread = d->decodeThread = 0;
    // The queues hold pointers into the decoder's own arrays, so the object must stay at one
    // address for its whole life.
    for (RyDatInputBlock& b : d->inputs) {
        b.id = -1;
        d->freeInputs.push_back(&b);
    }
    for (RyDatOutputBlock& b : d->outputs)
        d->freeOutputs.push_back(&b);
    d->generation = 0;
    ResetMember(d);
    d->readerBusy = d->decoderBusy = d->quit = false;

    const RyThreadDesc read = {RyDatReadLoop, reinterpret_cast<uintptr_t>(d), 1, "m_readThread", 0, 0, 5};
    const RyThreadDesc decode = {RyDatDecodeLoop, reinterpret_cast<uintptr_t>(d), -1, "m_decodeThread", 0, 0, 5};
    d->readThread = RyThreadCreate(&read);
    if (d->readThread)
        d->decodeThread = RyThreadCreate(&decode);
    // Destroy also handles a half-started decoder: a thread that was not created has a zero word,
    // which already counts as gone.
    if (!d->readThread || !d->decodeThread) {
        RyFileDecodeDestroy(d);
        return nullptr;
    }
    return d;
}

void RyFileDecodeDestroy(RyDatDecoder* d)
{
    if (!d)
        return;
    {
        std::lock_guard<std::mutex> held(d->lock);
        d->quit = true;
    }
    d->changed.notify_all();
    // The loops mark themselves gone by clearing their thread word.
    std::unique_lock<std::mutex> held(d->lock);
    d->changed.wait(held, [d] { return !d->readThread && !d->decodeThread; });
    held.unlock();
    delete d;
}

void RyDatReadLoop(uintptr_t argument)
{
    RyDatDecoder* d = reinterpret_cast<RyDatDecoder*>(argument);
    std::unique_lock<std::mutex> held(d->lock);
    for (;;) {
        // Sleeps while every input block is in use, which limits how far reading runs ahead of
        // unpacking.
        d->changed.wait(held, [d] { return d->quit || (!d->readEnded && !d->freeInputs.empty()); });
        if (d->quit)
            break;
        RyDatInputBlock* block = d->freeInputs.front();
        d->freeInputs.pop_front();
        const uint32_t generation = d->generation;
        RyFile* host = d->host;
        const int64_t position = d->readPosition;
        const uint64_t left = d->storedLeft;
        // Set before the lock is released, so that Start and Stop wait for the file access below
        // instead of dropping the host under it.
        d->readerBusy = true;
        held.unlock();

        // One chunk: its length, then the block, all inside the member.
        bool ok = left >= 4 && host->Seek(position, 0) == position;
        uint8_t lengthBytes[4];
        uint32_t length = 0;
        if (ok)
            ok = host->ReadAll(lengthBytes, 4);
        if (ok) {
            length = Word(lengthBytes);
            // The subtraction cannot wrap, since left is at least 4 here. With 100 stored bytes
            // left, a length of 97 is refused because only 96 follow the length word. The size
            // limit keeps the read within block->data.
            ok = length > 0 && length <= RY_DECODE_INPUT_SIZE && length <= left - 4 &&
                 host->ReadAll(block->data, length);
        }

        held.lock();
        d->readerBusy = false;
        if (generation != d->generation || d->failed) {
            // Another member now, or the decoder refused an earlier chunk
            // while this one was being read: it is not delivered.
            d->freeInputs.push_back(block);
        } else if (!ok) {
            d->freeInputs.push_back(block);
            // Chunks queued earlier are still unpacked and delivered; the failure only stops
            // further reading.
            d->readEnded = true;
            d->failed = true;
        } else {
            block->length = length;
            block->id = d->nextSequence++;
            d->filledInputs.push_back(block);
            // With 1000 bytes left, a 600-byte chunk moves the position on by 604 and leaves 396.
            d->readPosition = position + 4 + length;
            d->storedLeft = left - 4 - length;
            if (d->storedLeft == 0)
                d->readEnded = true;
        }
        d->changed.notify_all();
    }
    d->readThread = 0;
    d->changed.notify_all();
}

void RyDatDecodeLoop(uintptr_t argument)
{
    RyDatDecoder* d = reinterpret_cast<RyDatDecoder*>(argument);
    std::unique_lock<std::mutex> held(d->lock);
    for (;;) {
        // Needs both a chunk and somewhere to unpack it, so a caller who stops reading eventually
        // halts this thread too.
        d->changed.wait(held, [d] { return d->quit || (!d->filledInputs.empty() && !d->freeOutputs.empty()); });
        if (d->quit)
            break;
        RyDatInputBlock* in = d->filledInputs.front();
        d->filledInputs.pop_front();
        RyDatOutputBlock* out = d->freeOutputs.front();
        d->freeOutputs.pop_front();
        const uint32_t generation = d->generation;
        // Stays valid after the lock is released, because only this thread adds to produced while
        // a member is served.
        const uint64_t room = d->fullSize - d->produced;
        d->decoderBusy = true;
        held.unlock();

        int32_t produced = 0;
        const int kind = RyCompressedKind(in->data, in->length);
        bool ok = RyDecompress(kind, in->data, in->length, out->data, RY_DECODE_OUTPUT_SIZE, &produced);
        // An empty result, or one that would exceed the member's full size, counts as a failure.
        ok = ok && produced > 0 && uint64_t(produced) <= room;

        held.lock();
        d->decoderBusy = false;
        // Taken before the input block is marked free, as the output block carries the same
        // number.
        const int32_t sequence = in->id;
        in->id = -1;
        d->freeInputs.push_back(in);
        if (generation != d->generation) {
            d->freeOutputs.push_back(out);
        } else if (!ok) {
            d->freeOutputs.push_back(out);
            d->failed = true;
            d->readEnded = true;
            // Later chunks are not delivered; what was decoded before stays.
            for (RyDatInputBlock* b : d->filledInputs) {
                b->id = -1;
                d->freeInputs.push_back(b);
            }
            d->filledInputs.clear();
        } else {
            out->sequence = sequence;
            out->length = uint32_t(produced);
            out->cursor = 0;
            d->produced += uint32_t(produced);
            d->decodedOutputs.push_back(out);
        }
        d->changed.notify_all();
    }
    d->decodeThread = 0;
    d->changed.notify_all();
}

void RyDatDecoderStart(RyDatDecoder* d, const void* owner, RyFile* host, int64_t start, uint32_t storedSize,
                       uint32_t fullSize)
{
    if (!d)
        return;
    std::unique_lock<std::mutex> held(d->lock);
    // Advanced before waiting, so a block in flight for the old member is discarded when its
    // thread takes the lock again.
    ++d->generation;
    WaitIdle(d, held);
    TakeBackBlocks(d);
    ResetMember(d);
    d->owner = owner;
    d->host = host;
    d->readPosition = start;
    d->storedLeft = storedSize;
    d->fullSize = fullSize;
    // With nothing to read, the read thread stays asleep and RyDatDecoderRead returns 0 at once.
    d->readEnded = !host || storedSize == 0 || fullSize == 0;
    held.unlock();
    d->changed.notify_all();
}

int32_t RyDatDecoderRead(RyDatDecoder* d, const void* owner, void* buffer, int32_t n)
{
    if (!d || n <= 0)
        return 0;
    std::unique_lock<std::mutex> held(d->lock);
    if (d->owner != owner || !owner)
        return 0;
    int32_t done = 0;
    while (done < n && d->delivered < d->fullSize) {
        // An empty queue alone does not mean the end: a chunk may still be queued or in either
        // thread's hands.
        d->changed.wait(held, [d] {
            return !d->decodedOutputs.empty() ||
                   (d->readEnded && d->filledInputs.empty() && !d->readerBusy && !d->decoderBusy);
        });
        if (d->decodedOutputs.empty())
            break; // the member's data ended
        RyDatOutputBlock* block = d->decodedOutputs.front();
        // A block can serve several calls. Reading 50000 bytes from two full blocks takes 32768
        // from the first and 17232 from the second, whose cursor keeps the place for the next
        // call.
        uint32_t take = block->length - block->cursor;
        if (uint32_t(n - done) < take)
            take = uint32_t(n - done);
        if (buffer)
            std::copy(block->data + block->cursor, block->data + block->cursor + take,
                      static_cast<uint8_t*>(buffer) + done);
        block->cursor += take;
        done += int32_t(take);
        d->delivered += take;
        if (block->cursor == block->length) {
            d->decodedOutputs.pop_front();
            d->freeOutputs.push_back(block);
            // Wakes the decode thread, which may be waiting for a free output block.
            d->changed.notify_all();
        }
    }
    return done;
}

void RyDatDecoderStop(RyDatDecoder* d, const void* owner)
{
    if (!d)
        return;
    std::unique_lock<std::mutex> held(d->lock);
    if (d->owner != owner)
        return;
    ++d->generation;
    // Once this returns, the read thread is no longer using the host file, and the reset keeps it
    // from starting again.
    WaitIdle(d, held);
    TakeBackBlocks(d);
    ResetMember(d);
    held.unlock();
    d->changed.notify_all();
}

bool RyDatDecoderServes(RyDatDecoder* d, const void* owner)
{
    if (!d)
        return false;
    std::lock_guard<std::mutex> held(d->lock);
    // An idle decoder has a null owner, so a null argument must be ruled out separately.
    return owner && d->owner == owner;
}
