/*
 * Translates a stream block by block, reading with BitReader and writing with BitWriter. Stored
 * blocks are copied by value. Compressed blocks are decoded only to find their end: BuildCode
 * makes the tables, SkipCodes runs to the end symbol, and the bits passed over are then copied
 * unchanged. Reader and writer keep separate bit positions, which can differ once an NLEN is
 * dropped. Reading past the end or meeting an unassigned code throws std::runtime_error.
 */
#pragma once

// Test and benchmark helper: bit writer and a rewrite of raw RFC 1951 streams
// (as zlib makes them) into the engine's DEFLATE form.

#include "ry2api/rycore/deflate/inflate.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace ry::test {

using Bytes = std::vector<uint8_t>;

// Bits fill each byte from the lowest upwards; acc holds the 0 to 7 bits not yet pushed to out.
// Put(1, 1) and then Put(2, 2) leave acc at binary 101, or 5.
struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int count = 0;
    void Put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    // Huffman codes go most significant bit first.
    void PutCode(uint32_t code, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
    }
    void Align()
    {
        // Without the test, an aligned writer would gain a whole zero byte.
        if (count) Put(0, 8 - count);
    }
    Bytes Finish()
    {
        Align();
        return out;
    }
};

// Keeps a reference, so the bytes must outlive the reader. The absolute bit position lets
// ToEngineForm round it up to a byte or copy a range again.
struct BitReader {
    const Bytes& in;
    size_t pos = 0; // in bits
    uint32_t Bit()
    {
        if (pos / 8 >= in.size()) throw std::runtime_error("past end");
        uint32_t b = (in[pos / 8] >> (pos % 8)) & 1u;
        ++pos;
        return b;
    }
    uint32_t Bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= Bit() << i;
        return v;
    }
};

// Canonical code: how many symbols each length has, and the symbols ordered by length, then by
// value.
struct Code {
    int count[16] = {};
    int symbol[320] = {};
};

// Lengths must be below 16, and 0 marks an unused symbol. Lengths {2, 1, 0, 2} give offsets 0 for
// length 1 and 1 for length 2, so symbol becomes {1, 0, 3}.
inline void BuildCode(Code& c, const uint8_t* lengths, int n)
{
    c = Code{};
    for (int i = 0; i < n; ++i) ++c.count[lengths[i]];
    int offs[16] = {};
    for (int len = 2; len < 16; ++len) offs[len] = offs[len - 1] + c.count[len - 1];
    for (int i = 0; i < n; ++i)
        if (lengths[i]) c.symbol[offs[lengths[i]]++] = i;
}

// Extends the code bit by bit; first is the lowest code of the current length and index the table
// position of its symbol. With the table {1, 0, 3}, bits 1, 1 miss at length 1, then give code 3,
// first 2, index 1, so symbol[1 + 1] = 3.
inline int DecodeBits(BitReader& r, const Code& c)
{
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
        code |= static_cast<int>(r.Bit());
        int count = c.count[len];
        if (code - count < first) return c.symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    throw std::runtime_error("bad code");
}

inline const uint8_t kExtraLen[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline const uint8_t kExtraDist[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Discards the values it reads; the useful result is the reader's position just after symbol 256.
inline void SkipCodes(BitReader& r, const Code& lit, const Code& dist)
{
    for (;;) {
        int s = DecodeBits(r, lit);
        if (s == 256) return;
        if (s > 256) {
            r.Bits(kExtraLen[s - 257]);
            r.Bits(kExtraDist[DecodeBits(r, dist)]);
        }
    }
}

// Rewrites a raw RFC 1951 stream into the engine's form: block types
// renumbered (stored 2, fixed 1, dynamic 0) and NLEN removed.
inline Bytes ToEngineForm(const Bytes& rfc)
{
    BitReader r{rfc};
    BitWriter w;
    for (;;) {
        uint32_t final = r.Bit();
        uint32_t type = r.Bits(2);
        w.Put(final, 1);
        if (type == 0) {
            w.Put(DEFLATEBLOCK_STORED, 2);
            // Rounds up to a byte boundary: 3 becomes 8, and 8 stays 8.
            r.pos = (r.pos + 7) / 8 * 8;
            uint32_t len = r.Bits(16);
            r.Bits(16);
            w.Align();
            w.Put(len, 16);
            for (uint32_t i = 0; i < len; ++i) w.Put(r.Bits(8), 8);
        } else {
            w.Put(type == 1 ? DEFLATEBLOCK_FIXED : DEFLATEBLOCK_DYNAMIC, 2);
            // Taken before the code lengths are read, so a dynamic block's tables are copied along
            // with its data.
            size_t begin = r.pos;
            Code lit, dist;
            if (type == 1) {
                uint8_t l[288];
                for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
                BuildCode(lit, l, 288);
                uint8_t d[30];
                std::memset(d, 5, 30);
                BuildCode(dist, d, 30);
            } else {
                static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
                int nlen = static_cast<int>(r.Bits(5)) + 257, ndist = static_cast<int>(r.Bits(5)) + 1;
                int ncode = static_cast<int>(r.Bits(4)) + 4;
                uint8_t cl[19] = {};
                for (int i = 0; i < ncode; ++i) cl[order[i]] = static_cast<uint8_t>(r.Bits(3));
                Code clc;
                BuildCode(clc, cl, 19);
                // Literal and distance lengths form one sequence, since a repeat may run from the
                // first set into the second; 288 + 32 is the most the header can declare.
                uint8_t lengths[320] = {};
                int n = 0;
                while (n < nlen + ndist) {
                    int s = DecodeBits(r, clc);
                    if (s < 16) {
                        lengths[n++] = static_cast<uint8_t>(s);
                    } else {
                        int rep = s == 16 ? 3 + static_cast<int>(r.Bits(2)) : s == 17 ? 3 + static_cast<int>(r.Bits(3))
                                                                                   : 11 + static_cast<int>(r.Bits(7));
                        uint8_t v = s == 16 ? lengths[n - 1] : 0;
                        while (rep--) lengths[n++] = v;
                    }
                }
                BuildCode(lit, lengths, nlen);
                BuildCode(dist, lengths + nlen, ndist);
            }
            SkipCodes(r, lit, dist);
            for (size_t p = begin; p < r.pos; ++p) w.Put((rfc[p / 8] >> (p % 8)) & 1u, 1);
        }
        if (final) break;
    }
    return w.Finish();
}

} // namespace ry::test
