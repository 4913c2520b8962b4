#pragma once

// The archive decoder: two engine threads that read and unpack one compressed
// archive member ahead of its reader. A compressed member is a sequence of
// chunks, each a u32 little-endian length and one compressed block ("LZ2K"
// or "Deflate_v1.0", told apart by the tag) that unpacks to at most 32,768
// bytes; the chunks follow one another until the member's full size is
// unpacked. "m_readThread" puts one chunk into each input block,
// "m_decodeThread" unpacks it into the next numbered output block.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class RyFile;

constexpr uint32_t RY_DECODE_INPUT_BLOCKS = 16;
constexpr uint32_t RY_DECODE_OUTPUT_BLOCKS = 17;
constexpr uint32_t RY_DECODE_OUTPUT_SIZE = 32768;
constexpr uint32_t RY_DECODE_INPUT_SIZE = RY_DECODE_OUTPUT_SIZE + 4096;

struct RyDatInputBlock {
    int32_t id;       // sequence number, -1 when free
    uint32_t length;
    uint8_t data[RY_DECODE_INPUT_SIZE];
};

struct RyDatOutputBlock {
    int32_t sequence;
    uint32_t length;
    uint32_t cursor;  // bytes already taken by the reader
    uint8_t data[RY_DECODE_OUTPUT_SIZE];
};

struct RyDatDecoder {
    uint32_t readThread;
    uint32_t decodeThread;

    std::mutex lock;
    std::condition_variable changed;

    RyDatInputBlock inputs[RY_DECODE_INPUT_BLOCKS];
    RyDatOutputBlock outputs[RY_DECODE_OUTPUT_BLOCKS];
    std::deque<RyDatInputBlock*> freeInputs;
    std::deque<RyDatInputBlock*> filledInputs;   // in sequence order
    std::deque<RyDatOutputBlock*> freeOutputs;
    std::deque<RyDatOutputBlock*> decodedOutputs; // in sequence order

    // The member being served.
    const void* owner;        // the open file it serves, null when idle
    uint32_t generation;      // advances at every start and stop
    RyFile* host;
    int64_t readPosition;     // archive position of the next chunk
    uint64_t storedLeft;      // stored bytes not yet read
    uint64_t fullSize;
    uint64_t produced;        // bytes unpacked so far
    uint64_t delivered;       // bytes handed to the reader
    int32_t nextSequence;
    bool readEnded;           // no more chunks will be read
    bool failed;              // the member's data ended early
    bool readerBusy;
    bool decoderBusy;
    bool quit;
};

// Builds the decoder and starts its two threads; null when it cannot be made.
RyDatDecoder* RyFileDecodeInit();
// The file system's decoder (made by RyFileSystemInit), or null.
extern RyDatDecoder* RyFileDecoder;

// The two threads' loops; they return only when the decoder is told to quit.
void RyDatReadLoop(uintptr_t decoder);
void RyDatDecodeLoop(uintptr_t decoder);

// Serves the member of owner stored at start on host (stored bytes of chunks,
// fullSize bytes unpacked) from the beginning; whatever it served before is dropped.
void RyDatDecoderStart(RyDatDecoder* decoder, const void* owner, RyFile* host, int64_t start,
                       uint32_t storedSize, uint32_t fullSize);
// Up to n unpacked bytes into buffer (null skips them); 0 at the end of the
// member's data or when the decoder serves another owner.
int32_t RyDatDecoderRead(RyDatDecoder* decoder, const void* owner, void* buffer, int32_t n);
// Stops serving owner's member (nothing when it serves another).
void RyDatDecoderStop(RyDatDecoder* decoder, const void* owner);
// True while the decoder serves owner.
bool RyDatDecoderServes(RyDatDecoder* decoder, const void* owner);
// Stops both threads and frees the decoder (tests and shutdown).
void RyFileDecodeDestroy(RyDatDecoder* decoder);
