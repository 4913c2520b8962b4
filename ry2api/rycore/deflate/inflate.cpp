#include "ry2api/rycore/deflate/inflate.h"

#include "ry2api/rycore/rycheck.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

namespace {

const char kPath[] = "rycore/deflate/inflate";

// A stream that keeps asking for bits this far past its end is abandoned: the
// bit buffer only ever looks four bytes ahead of the data it needs.
constexpr uint32_t kMaxPadBytes = 32;

const uint16_t kLengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0};
const uint16_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,  33,
                                49,   65,   97,   129,  193,  257,   385,   513,   769, 1025, 1537,
                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0};
const uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6, 6,
                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 0, 0};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct FixedTables {
    RyHuffman literal;
    RyHuffman distance;
};
FixedTables g_fixed;
std::once_flag g_fixedOnce;

const FixedTables& Fixed()
{
    std::call_once(g_fixedOnce, [] {
        uint8_t lengths[288];
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < 288; ++i) lengths[i] = 8;
        RyHuffmanBuild(&g_fixed.literal, lengths, 288);
        std::memset(lengths, 5, 32);
        RyHuffmanBuild(&g_fixed.distance, lengths, 32);
    });
    return g_fixed;
}

inline uint32_t Reverse(uint32_t code, int bits)
{
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

struct ReverseTable {
    uint8_t bytes[256];
    ReverseTable()
    {
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(Reverse(static_cast<uint32_t>(i), 8));
    }
};
const ReverseTable kReverse;

inline uint32_t Reverse16(uint32_t v)
{
    return (static_cast<uint32_t>(kReverse.bytes[v & 0xFF]) << 8) | kReverse.bytes[(v >> 8) & 0xFF];
}

inline int Fail(unsigned line, const char* condition)
{
    RyReportCheck(kPath, line, condition);
    return 0;
}

// Adds whole bytes until at least 25 bits are buffered; zeros past the end.
template <typename D>
inline void Refill(D* d)
{
    if (d->pInEnd - d->pIn >= 4) {
        uint32_t word = static_cast<uint32_t>(d->pIn[0]) | (static_cast<uint32_t>(d->pIn[1]) << 8) |
                        (static_cast<uint32_t>(d->pIn[2]) << 16) | (static_cast<uint32_t>(d->pIn[3]) << 24);
        int bytes = (32 - d->NumBits) >> 3;
        d->CodeBuffer |= word << d->NumBits;
        d->pIn += bytes;
        d->NumBits += bytes * 8;
        return;
    }
    while (d->NumBits < 25) {
        uint32_t byte = 0;
        if (d->pIn < d->pInEnd)
            byte = *d->pIn++;
        else
            ++d->PadBytes;
        d->CodeBuffer |= byte << d->NumBits;
        d->NumBits += 8;
    }
}

template <typename D>
inline uint32_t TakeBits(D* d, int n)
{
    if (d->NumBits < n) Refill(d);
    uint32_t v = d->CodeBuffer & ((1u << n) - 1u);
    d->CodeBuffer >>= n;
    d->NumBits -= n;
    return v;
}

template <typename D>
inline bool InputExhausted(const D* d)
{
    return d->PadBytes > kMaxPadBytes;
}

// The next symbol, or -1 for an invalid code (reported).
template <typename D>
inline int DecodeSymbol(D* d, const RyHuffman* h)
{
    if (d->NumBits < 16) Refill(d);
    uint32_t e = h->Fast[d->CodeBuffer & 511];
    if (e != 0xFFFF) {
        int s = h->Size[e];
        d->CodeBuffer >>= s;
        d->NumBits -= s;
        return h->Value[e];
    }
    uint32_t k = Reverse16(d->CodeBuffer & 0xFFFF);
    int s = 10;
    while (s < 16 && k >= h->MaxCode[s]) ++s;
    if (s == 16) {
        Fail(265, "s != 16");
        return -1;
    }
    uint32_t b = (k >> (16 - s)) - h->FirstCode[s] + h->FirstSymbol[s];
    if (b >= h->Count || h->Size[b] != s) {
        Fail(269, "pHuffman->Size[b] == s");
        return -1;
    }
    d->CodeBuffer >>= s;
    d->NumBits -= s;
    return h->Value[b];
}

} // namespace

int RyHuffmanBuild(RyHuffman* h, const uint8_t* sizes, int n)
{
    if (n < 0 || n > 288) return Fail(110, "NumSymbols <= 288");
    std::memset(h->Fast, 0xFF, sizeof h->Fast);
    int count[17] = {};
    for (int i = 0; i < n; ++i) {
        if (sizes[i] > 15) return Fail(115, "Sizes[i] <= 15");
        ++count[sizes[i]];
    }
    count[0] = 0;
    // Kraft sum: an incomplete code is accepted, an over-subscribed one is not.
    int left = 1;
    for (int i = 1; i <= 15; ++i) {
        left <<= 1;
        left -= count[i];
        if (left < 0) return Fail(119, "Sizes[i] <= (1 << i)");
    }
    uint32_t code = 0;
    int position = 0;
    uint32_t nextCode[16];
    for (int i = 1; i <= 15; ++i) {
        h->FirstCode[i] = static_cast<uint16_t>(code);
        h->FirstSymbol[i] = static_cast<uint16_t>(position);
        h->MaxCode[i] = (code + count[i]) << (16 - i);
        nextCode[i] = code;
        code = (code + count[i]) * 2;
        position += count[i];
    }
    h->FirstCode[0] = 0;
    h->FirstSymbol[0] = 0;
    h->MaxCode[0] = 0;
    h->MaxCode[16] = 0x10000;
    h->Count = static_cast<uint16_t>(position);
    for (int sym = 0; sym < n; ++sym) {
        int len = sizes[sym];
        if (len == 0) continue;
        uint32_t c = nextCode[len]++;
        uint32_t p = h->FirstSymbol[len] + (c - h->FirstCode[len]);
        h->Size[p] = static_cast<uint8_t>(len);
        h->Value[p] = static_cast<uint16_t>(sym);
        if (len <= 9) {
            for (uint32_t r = Reverse(c, len); r < 512; r += 1u << len) h->Fast[r] = static_cast<uint16_t>(p);
        }
    }
    return 1;
}

int RyInflateStored(RyDeflate* d)
{
    int drop = d->NumBits & 7;
    d->CodeBuffer >>= drop;
    d->NumBits -= drop;
    uint8_t header[8];
    int moved = 0;
    while (d->NumBits > 0) {
        header[moved++] = static_cast<uint8_t>(d->CodeBuffer & 0xFF);
        d->CodeBuffer >>= 8;
        d->NumBits -= 8;
    }
    if (d->NumBits != 0) return Fail(456, "pDeflate->NumBits == 0");
    while (moved < 2) header[moved++] = d->pIn < d->pInEnd ? *d->pIn++ : 0;
    uint32_t length = header[0] + 256u * header[1];
    if (length > static_cast<size_t>(d->pOutBufferEnd - d->pOut))
        return Fail(480, "pDeflate->pOut + BlockLength <= pDeflate->pOutBufferEnd");
    // Bytes already buffered belong to this block's data, up to its length;
    // any beyond it (after a short block) start the next block.
    uint32_t buffered = static_cast<uint32_t>(moved - 2);
    uint32_t taken = buffered < length ? buffered : length;
    if (taken) std::memcpy(d->pOut, header + 2, taken); // an empty output may have no buffer at all
    d->pOut += taken;
    for (uint32_t i = buffered; i > taken; --i) {
        d->CodeBuffer = (d->CodeBuffer << 8) | header[2 + i - 1];
        d->NumBits += 8;
    }
    length -= taken;
    if (static_cast<size_t>(d->pInEnd - d->pIn) < length) return Fail(476, "pDeflate->pIn + BlockLength <= pDeflate->pInEnd");
    if (length) std::memcpy(d->pOut, d->pIn, length);
    d->pOut += length;
    d->pIn += length;
    return 1;
}

int RyInflateDynamicTables(RyDeflate* d)
{
    int numLiteral = static_cast<int>(TakeBits(d, 5)) + 257;
    int numDistances = static_cast<int>(TakeBits(d, 5)) + 1;
    int numCodeLengths = static_cast<int>(TakeBits(d, 4)) + 4;
    uint8_t codeLengthSizes[19] = {};
    for (int i = 0; i < numCodeLengths; ++i) codeLengthSizes[kCodeLengthOrder[i]] = static_cast<uint8_t>(TakeBits(d, 3));
    // Per call, so that several threads may decode at once.
    RyHuffman codeLengths;
    if (!RyHuffmanBuild(&codeLengths, codeLengthSizes, 19)) return 0;

    uint8_t sizes[288 + 32];
    const int total = numLiteral + numDistances;
    int n = 0;
    while (n < total) {
        if (InputExhausted(d)) return Fail(385, "pDeflate->pIn < pDeflate->pInEnd");
        int c = DecodeSymbol(d, &codeLengths);
        if (c < 0) return 0;
        if (c >= 19) return Fail(387, "c >= 0 && c < 19");
        if (c < 16) {
            sizes[n++] = static_cast<uint8_t>(c);
            continue;
        }
        int repeat;
        uint8_t value = 0;
        if (c == 16) {
            if (n == 0) return Fail(396, "n > 0");
            repeat = 3 + static_cast<int>(TakeBits(d, 2));
            value = sizes[n - 1];
        } else if (c == 17) {
            repeat = 3 + static_cast<int>(TakeBits(d, 3));
        } else {
            repeat = 11 + static_cast<int>(TakeBits(d, 7));
        }
        if (n + repeat > total) return Fail(414, "n == ( NumLiteral + NumDistances )");
        std::memset(sizes + n, value, static_cast<size_t>(repeat));
        n += repeat;
    }
    if (!RyHuffmanBuild(&d->Literal, sizes, numLiteral)) return 0;
    if (!RyHuffmanBuild(&d->Distance, sizes + numLiteral, numDistances)) return 0;
    return 1;
}

namespace {

// The symbol pass decodes through tables of its own, built per block from
// the state's Huffman tables: one lookup of the next kTableBits bits gives a
// symbol's code length together with its literal, or its length or distance
// base and extra-bit count. Codes longer than that (rare) take the state
// table's long-code search. The bits come from a 64-bit buffer topped up to
// at least 56 bits before every symbol, enough for a whole match.
constexpr int kLiteralTableBits = 11;
constexpr int kDistanceTableBits = 10;

// Entry: bits 0-5 code length plus extra bits, 6-7 kind, 8-11 code length,
// bit 12 set while extra bits are still to be added, 16-31 value. A symbol
// and its extra bits leave the buffer in one shift; where both fit in the
// table, the entry holds the sum already.
enum : uint32_t {
    kKindLiteral = 0,
    kKindLength = 1,      // also a usable distance
    kKindEnd = 2,         // in the distance table: a distance code of 30 or 31
    kKindLong = 3,        // a code longer than the table reaches
};
constexpr uint32_t kKindMask = 3u << 6;
constexpr uint32_t kLongEntry = kKindLong << 6;
constexpr uint32_t kExtraPending = 1u << 12;

inline uint32_t Entry(uint32_t length, uint32_t kind, uint32_t extra, uint32_t value)
{
    return (length + extra) | (kind << 6) | (length << 8) | (extra ? kExtraPending : 0) | (value << 16);
}

inline uint32_t Kind(uint32_t entry)
{
    return (entry >> 6) & 3;
}

uint32_t LiteralEntry(uint32_t length, uint32_t symbol)
{
    if (symbol < 256)
        return Entry(length, kKindLiteral, 0, symbol);
    if (symbol == 256)
        return Entry(length, kKindEnd, 0, 0);
    // 286 and 287 never occur in a valid stream: an end entry with a value
    // marks them, so the end-of-block branch alone tells them apart.
    if (symbol >= 286)
        return Entry(length, kKindEnd, 0, 1);
    return Entry(length, kKindLength, kLengthExtra[symbol - 257], kLengthBase[symbol - 257]);
}

uint32_t DistanceEntry(uint32_t length, uint32_t symbol)
{
    if (symbol >= 30)
        return Entry(length, kKindEnd, 0, 0);
    return Entry(length, kKindLength, kDistExtra[symbol], kDistBase[symbol]);
}

// Fills the table for every code of the state table no longer than `bits`;
// entries no such code reaches send the decode to the long-code search.
template <typename Make>
void BuildEntries(const RyHuffman* h, uint32_t* table, int bits, Make make)
{
    // Codes no longer than `bits` that cover every entry leave none to clear.
    uint32_t covered = 0;
    for (int length = 1; length <= bits; ++length)
        covered += ((h->MaxCode[length] >> (16 - length)) - h->FirstCode[length]) << (bits - length);
    if (covered != (1u << bits))
        std::fill(table, table + (size_t{1} << bits), kLongEntry);
    for (int length = 1; length <= bits; ++length) {
        uint32_t first = h->FirstCode[length];
        uint32_t count = (h->MaxCode[length] >> (16 - length)) - first;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t position = h->FirstSymbol[length] + i;
            if (position >= h->Count || h->Size[position] != length)
                continue;
            uint32_t entry = make(static_cast<uint32_t>(length), h->Value[position]);
            uint32_t reversed = Reverse(first + i, length);
            uint32_t extra = (entry & 63) - static_cast<uint32_t>(length);
            if (extra && length + extra <= static_cast<uint32_t>(bits)) {
                // One entry for each value of the extra bits.
                uint32_t total = entry & 63;
                uint32_t kind = (entry >> 6) & 3;
                for (uint32_t x = 0; x < (1u << extra); ++x) {
                    uint32_t resolved = Entry(total, kind, 0, (entry >> 16) + x);
                    for (uint32_t r = reversed | (x << length); r < (1u << bits); r += 1u << total)
                        table[r] = resolved;
                }
                continue;
            }
            for (uint32_t r = reversed; r < (1u << bits); r += 1u << length)
                table[r] = entry;
        }
    }
}

// Zeros past the end decode as any other bits; a pass that has used up more
// than this many of them is abandoned.
constexpr uint32_t kMaxPadBits = (kMaxPadBytes - 4) * 8;

// The long-code search of the state table, as DecodeSymbol does it, over the
// low 16 bits of `bits`: the symbol and its code length, or -1 (reported).
int DecodeLong(uint64_t bits, const RyHuffman* h, uint32_t* length)
{
    uint32_t k = Reverse16(static_cast<uint32_t>(bits & 0xFFFF));
    int s = 10;
    while (s < 16 && k >= h->MaxCode[s]) ++s;
    if (s == 16) {
        Fail(265, "s != 16");
        return -1;
    }
    uint32_t p = (k >> (16 - s)) - h->FirstCode[s] + h->FirstSymbol[s];
    if (p >= h->Count || h->Size[p] != s) {
        Fail(269, "pHuffman->Size[b] == s");
        return -1;
    }
    *length = static_cast<uint32_t>(s);
    return h->Value[p];
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

static_assert(std::endian::native == std::endian::little, "the bit buffer takes bytes in address order");

// Copies a match of `length` bytes from `distance` back; the caller has
// checked both against the buffer. Overlapping copies repeat the most
// recent bytes, as a byte-by-byte copy does.
inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length)
{
    const uint8_t* from = out - distance;
    if (distance >= length) {
        if (length >= 8 && length <= 32) [[likely]] {
            // Four 8-byte chunks at 0, a, length - 8 - a and length - 8
            // leave no gap for any length of 8 to 32, with no branch on the
            // length: all are read before any is written.
            const uint32_t a = std::min<uint32_t>(8, (length - 8) >> 1);
            const uint32_t b = length - 8 - a;
            const uint32_t c = length - 8;
            uint64_t w0, w1, w2, w3;
            std::memcpy(&w0, from, 8);
            std::memcpy(&w1, from + a, 8);
            std::memcpy(&w2, from + b, 8);
            std::memcpy(&w3, from + c, 8);
            std::memcpy(out, &w0, 8);
            std::memcpy(out + a, &w1, 8);
            std::memcpy(out + b, &w2, 8);
            std::memcpy(out + c, &w3, 8);
            return;
        }
        // Two copies of a power-of-two size that meet or overlap cover the
        // match exactly, whatever its length within the class.
        if (length <= 4) {
            if (length >= 2) {
                uint16_t head, tail;
                std::memcpy(&head, from, 2);
                std::memcpy(&tail, from + length - 2, 2);
                std::memcpy(out, &head, 2);
                std::memcpy(out + length - 2, &tail, 2);
            } else if (length) {
                *out = *from;
            }
        } else if (length < 8) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + length - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + length - 4, &tail, 4);
        } else {
            // The source lies wholly before the destination, so 16-byte
            // chunks in any order, the last one ending at the match's end.
            uint32_t i = 0;
            for (; i + 16 < length; i += 16) {
                uint8_t chunk[16];
                std::memcpy(chunk, from + i, 16);
                std::memcpy(out + i, chunk, 16);
            }
            uint8_t chunk[16];
            std::memcpy(chunk, from + length - 16, 16);
            std::memcpy(out + length - 16, chunk, 16);
        }
        return;
    }
    if (distance == 1) {
        std::memset(out, *from, length);
        return;
    }
    // The bytes repeat with the period `distance`, so also with a multiple
    // of it of at least 16: once that many are written byte by byte, each
    // 8-byte chunk reads only bytes written at least a chunk before it.
    uint32_t period = distance;
    while (period < 16) period += distance;
    uint32_t i = 0;
    for (; i < length && i < period; ++i) out[i] = from[i];
    for (; i + 8 <= length; i += 8)
        std::memcpy(out + i, out + i - period, 8);
    for (; i < length; ++i) out[i] = out[i - period];
}

} // namespace

int RyInflateCodes(RyDeflate* state)
{
    uint32_t literalTable[1u << kLiteralTableBits];
    uint32_t distanceTable[1u << kDistanceTableBits];
    const RyHuffman* literal = &state->Literal;
    const RyHuffman* distance = &state->Distance;
    BuildEntries(literal, literalTable, kLiteralTableBits, LiteralEntry);
    BuildEntries(distance, distanceTable, kDistanceTableBits, DistanceEntry);

    // The bit input in locals, so that it stays in registers: bits above
    // `count` in `buffer` may hold copies of bytes not yet taken.
    const uint8_t* in = state->pIn;
    const uint8_t* const inEnd = state->pInEnd;
    uint64_t buffer = state->CodeBuffer;
    uint32_t count = static_cast<uint32_t>(state->NumBits);
    uint32_t pad = state->PadBytes;
    // At least 56 bits afterwards.
    auto refill = [&]() __attribute__((always_inline)) {
        if (inEnd - in >= 8) [[likely]] {
            buffer |= Load64(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56) {
            uint64_t byte = 0;
            if (in < inEnd)
                byte = *in++;
            else
                ++pad;
            buffer |= byte << count;
            count += 8;
        }
    };
    // Drops the entry's code and extra bits; returns its value plus the extra bits.
    // Drops the entry's code and extra bits; returns its value plus the extra bits.
    auto take = [&](uint32_t entry) __attribute__((always_inline)) {
        uint32_t bits = entry & 63;
        if (!(entry & kExtraPending)) {
            buffer >>= bits;
            count -= bits;
            return entry >> 16;
        }
        uint64_t taken = buffer & ((uint64_t{1} << bits) - 1);
        buffer >>= bits;
        count -= bits;
        return (entry >> 16) + static_cast<uint32_t>(taken >> ((entry >> 8) & 15));
    };
    // A literal has no extra bits.
    auto literalByte = [&](uint32_t entry) __attribute__((always_inline)) {
        uint32_t bits = entry & 63;
        buffer >>= bits;
        count -= bits;
        return static_cast<uint8_t>(entry >> 16);
    };
    constexpr uint32_t kLiteralMask = (1u << kLiteralTableBits) - 1;
    constexpr uint32_t kDistanceMask = (1u << kDistanceTableBits) - 1;

    uint8_t* out = state->pOut;
    uint8_t* const start = state->pOutBufferStart;
    uint8_t* const end = state->pOutBufferEnd;
    int result = 1;
    uint32_t entry;
    for (;;) {
        if (pad && pad * 8 > count + kMaxPadBits) [[unlikely]] {
            result = Fail(300, "pDeflate->pIn < pDeflate->pInEnd");
            break;
        }
        refill();
        entry = literalTable[buffer & kLiteralMask];
    looked_up:
        if ((entry & kKindMask) == 0) {
            // Up to three literals from one refill (each code takes at most
            // 15 of the 56 bits); padding in use stops after each symbol so
            // that the check above stays exact. A refill keeps the low bits,
            // so an entry looked up before it still holds.
            if (out >= end) [[unlikely]] {
                result = Fail(311, "pDeflate->pOut < pDeflate->pOutBufferEnd");
                break;
            }
            *out++ = literalByte(entry);
            entry = literalTable[buffer & kLiteralMask];
            if (((entry & kKindMask) | pad) == 0) {
                if (out >= end) [[unlikely]] {
                    result = Fail(311, "pDeflate->pOut < pDeflate->pOutBufferEnd");
                    break;
                }
                *out++ = literalByte(entry);
                entry = literalTable[buffer & kLiteralMask];
                if (((entry & kKindMask) | pad) == 0) {
                    if (out >= end) [[unlikely]] {
                        result = Fail(311, "pDeflate->pOut < pDeflate->pOutBufferEnd");
                        break;
                    }
                    *out++ = literalByte(entry);
                    continue;
                }
            }
            if (pad || (entry & kKindMask) == 0)
                continue;
            refill();
        }
        // A long code or the end of the block: one test keeps both off the
        // way of a length.
        if ((entry & kKindMask) >= (kKindEnd << 6)) [[unlikely]] {
            if ((entry & kKindMask) == kLongEntry) {
                uint32_t codeLength = 0;
                int symbol = DecodeLong(buffer, literal, &codeLength);
                if (symbol < 0) {
                    result = 0;
                    break;
                }
                entry = LiteralEntry(codeLength, static_cast<uint32_t>(symbol));
                if (Kind(entry) == kKindLiteral) {
                    if (out >= end) {
                        result = Fail(311, "pDeflate->pOut < pDeflate->pOutBufferEnd");
                        break;
                    }
                    *out++ = literalByte(entry);
                    continue;
                }
            }
            if (Kind(entry) == kKindEnd) {
                if (entry >> 16) {
                    result = Fail(317, "LengthSymbol < 286");
                    break;
                }
                take(entry);
                break;
            }
        }
        uint32_t length = take(entry);
        entry = distanceTable[buffer & kDistanceMask];
        if (Kind(entry) != kKindLength) [[unlikely]] {
            if (Kind(entry) == kKindLong) {
                uint32_t codeLength = 0;
                int symbol = DecodeLong(buffer, distance, &codeLength);
                if (symbol < 0) {
                    result = 0;
                    break;
                }
                entry = DistanceEntry(codeLength, static_cast<uint32_t>(symbol));
            }
            if (Kind(entry) == kKindEnd) {
                result = Fail(322, "DistanceSymbol < 30");
                break;
            }
        }
        uint32_t dist = take(entry);
        if (static_cast<size_t>(out - start) < dist) [[unlikely]] {
            result = Fail(329, "(pDeflate->pOut - pDeflate->pOutBufferStart) >= Distance");
            break;
        }
        if (static_cast<size_t>(end - out) < length) [[unlikely]] {
            result = Fail(330, "(pDeflate->pOut + Length) <= pDeflate->pOutBufferEnd");
            break;
        }
        if ((pad == 0) & (inEnd - in >= 8)) [[likely]] {
            // What the loop's head would do next (no padding, a whole word
            // to read), done before the copy so that the lookup overlaps it.
            refill();
            entry = literalTable[buffer & kLiteralMask];
            CopyMatch(out, dist, length);
            out += length;
            goto looked_up;
        }
        CopyMatch(out, dist, length);
        out += length;
    }
    // Whole bytes beyond what the 32-bit state holds go back to the input
    // (padding first: it was read last).
    while (count > 32) {
        count -= 8;
        if (pad)
            --pad;
        else
            --in;
    }
    state->pOut = out;
    state->pIn = in;
    state->NumBits = static_cast<int32_t>(count);
    state->CodeBuffer = static_cast<uint32_t>(buffer & ((uint64_t{1} << count) - 1));
    state->PadBytes = pad;
    return result;
}

int RyInflate(RyDeflate* d)
{
    d->NumBits = 0;
    d->CodeBuffer = 0;
    d->PadBytes = 0;
    for (;;) {
        if (InputExhausted(d)) return Fail(525, "pDeflate->pIn < pDeflate->pInEnd");
        uint32_t final = TakeBits(d, 1);
        uint32_t type = TakeBits(d, 2);
        switch (type) {
        case DEFLATEBLOCK_ERROR:
            return Fail(532, "BlockType != DEFLATEBLOCK_ERROR");
        case DEFLATEBLOCK_STORED:
            if (!RyInflateStored(d)) return 0;
            break;
        case DEFLATEBLOCK_FIXED: {
            const FixedTables& fixed = Fixed();
            d->Literal = fixed.literal;
            d->Distance = fixed.distance;
            if (!RyInflateCodes(d)) return 0;
            break;
        }
        default:
            if (!RyInflateDynamicTables(d)) return 0;
            if (!RyInflateCodes(d)) return 0;
            break;
        }
        if (final) return 1;
    }
}
