#pragma once

#include <cstdint>

// The engine's DEFLATE decoder. The bit stream is raw DEFLATE with two
// differences the engine's data rely on: block type 0 is dynamic Huffman,
// 1 fixed Huffman, 2 stored and 3 an error; a stored block carries LEN only
// (no NLEN). A whole stream in memory is decoded in one call.

// Canonical Huffman decoding table for up to 288 symbols, code lengths 1-15.
struct RyHuffman {
    uint16_t Fast[512];        // next 9 bits -> table position, 0xFFFF when no short code
    uint16_t FirstCode[16];    // by length 1-15
    uint32_t MaxCode[17];      // by length 1-16, one past the last code, left-aligned to 16 bits
    uint16_t FirstSymbol[16];  // by length 1-15, table position of its first symbol
    uint8_t Size[288];         // by table position
    uint16_t Value[288];
    uint16_t Count;            // table positions in use
};

// Decoder state; the caller sets the input and the output buffer.
struct RyDeflate {
    const uint8_t* pIn;
    const uint8_t* pInEnd;
    int32_t NumBits;
    uint32_t CodeBuffer;
    uint8_t* pOut;
    uint8_t* pOutBufferStart;
    uint8_t* pOutBufferEnd;
    RyHuffman Literal;
    RyHuffman Distance;
    uint32_t PadBytes;         // zero bytes supplied past pInEnd
};

enum {
    DEFLATEBLOCK_DYNAMIC = 0,
    DEFLATEBLOCK_FIXED = 1,
    DEFLATEBLOCK_STORED = 2,
    DEFLATEBLOCK_ERROR = 3,
};

// 1 when every block up to the final one decoded; 0 on short or corrupt data
// (reported, nothing written outside the output buffer). The decoded size is
// pOut - pOutBufferStart.
int RyInflate(RyDeflate* pDeflate);
int RyInflateStored(RyDeflate* pDeflate);
int RyInflateDynamicTables(RyDeflate* pDeflate);
int RyInflateCodes(RyDeflate* pDeflate);
// 1 when the lengths form a usable (possibly incomplete) code; 0 when they are
// over-subscribed or out of range.
int RyHuffmanBuild(RyHuffman* pHuffman, const uint8_t* pSizes, int NumSymbols);
