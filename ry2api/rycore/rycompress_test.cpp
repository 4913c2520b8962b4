/*
 * Checks the LZ2K and DEFLATE block code by packing generated data, unpacking it and comparing the
 * bytes. Random and Text make repeatable input from a seed, Compress and RawDeflate pack it, and
 * Tagged puts a DEFLATE header in front. Other tests feed hand-written or damaged streams to the
 * decoders, often with buffers filled with 0xEE so that a stray write shows. The compressor's work
 * areas are shared between tests: Compress asks for them on each call, and the work-area test
 * drops them and carves new ones from its own region.
 */
#include "ry2api/rycore/rycompress.h"

#include "ry2api/rycore/deflate/testdata/EngineDeflateForm.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform.
Bytes Random(size_t n, uint32_t seed)
{
    std::mt19937 r(seed);
    Bytes b(n);
    for (uint8_t& x : b)
        x = uint8_t(r());
    return b;
}

// The repeated words give the compressor matches to find. The loop can overshoot by part of a
// word, and the resize cuts the result back to exactly n bytes.
Bytes Text(size_t n, uint32_t seed)
{
    static const char* const words[] = {"level ", "door ", "texture ", "anim ", "\\stuff\\", "12345 ", "the "};
    std::mt19937 r(seed);
    Bytes b;
    while (b.size() < n) {
        // The 7 is the number of entries in words and has to change with it.
        const char* w = words[r() % 7];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

// Init comes first because the compressor returns 0 when it has no work areas; with null cursors
// they come from the heap. Calling it again while they exist is harmless.
Bytes Compress(const Bytes& in)
{
    RyLz2kInit(nullptr, nullptr, 1);
    Bytes out(in.size() + RY_LZ2K_HEADER);
    // The compressor returns the length of the whole block, header included, so the resize leaves
    // just the block.
    out.resize(RyLz2kCompress(in.data(), out.data(), uint32_t(in.size())));
    return out;
}

TEST(Lz2kTest, BlocksRoundTrip)
{
    Bytes runs;
    // The run lengths are 1 + (i * 37) % 700: 1, 38, 75 and so on up to 667 at i = 18, then back
    // to 4 at i = 19, so short and long runs are mixed.
    for (int i = 0; i < 40; ++i)
        runs.insert(runs.end(), size_t(1 + i * 37 % 700), uint8_t(i));
    Bytes periodic;
    // The pattern repeats every 251 bytes, a prime, so the repeats do not line up with buffer
    // sizes that are powers of two.
    for (int i = 0; i < 30000; ++i)
        periodic.push_back(uint8_t(i % 251));
    Bytes mixed = Text(150000, 3);
    const Bytes noise = Random(20000, 4);
    // The noise goes in at 70000, so a stretch that hardly packs lies between two that pack well.
    mixed.insert(mixed.begin() + 70000, noise.begin(), noise.end());
    Bytes all;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 256; ++i)
            all.push_back(uint8_t(i));
    struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"100 zero bytes", Bytes(100, 0)},
        {"one long run", Bytes(70000, 'a')},
        {"runs", runs},
        {"periodic past the window", periodic},
        {"text with noise in several blocks", mixed},
        {"every byte value", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes block = Compress(c.data);
        // A bare header would mean that nothing was packed, and the checks below would then say
        // nothing about the decoder, so the case stops here.
        ASSERT_GT(block.size(), RY_LZ2K_HEADER);
        ASSERT_LT(block.size(), c.data.size());
        EXPECT_EQ(std::memcmp(block.data(), "LZ2K", 4), 0);
        EXPECT_EQ(RyCompressedGetUnpackedSize(RY_COMPRESS_LZ2K, block.data(), uint32_t(block.size())),
                  c.data.size());
        // RyLz2kUnpack is given no capacity, so the spare bytes after the data show whether it
        // wrote too far.
        Bytes out(c.data.size() + 16, 0xEE);
        EXPECT_EQ(RyLz2kUnpack(block.data(), uint32_t(block.size()), out.data()), c.data.size());
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.begin()));
        EXPECT_EQ(out[c.data.size()], 0xEE);
        // RyDecompress does take a capacity, and one of exactly the unpacked size has to be
        // enough.
        Bytes again(c.data.size());
        int32_t size = 0;
        EXPECT_TRUE(RyDecompress(RY_COMPRESS_LZ2K, block.data(), uint32_t(block.size()), again.data(),
                                 uint32_t(again.size()), &size));
        EXPECT_EQ(size, int32_t(c.data.size()));
        EXPECT_TRUE(again == c.data);
    }
}

// A stream written bit by bit from the format's description: one literal 'a'
// and a match of 256 bytes (length symbol 509) at distance 1 (position symbol 0).
// The work areas carved from a caller's region: upwards from the low cursor
// or downwards from the high one, inside the region, and usable.
TEST(Lz2kTest, WorkAreasComeFromTheCallersCursors)
{
    const Bytes text = Text(60000, 9);
    // The same text has to pack to these same bytes wherever the work areas lie.
    Bytes reference = Compress(text);
    ASSERT_GT(reference.size(), RY_LZ2K_HEADER);
    for (int upwards : {1, 0}) {
        SCOPED_TRACE(upwards);
        // Compress has left work areas in place, and an Init that finds some takes nothing from
        // the cursors, so they have to go first.
        RyLz2kDrop();
        std::vector<uint8_t> region(RY_LZ2K_WORK_BYTES + 64, 0xEE);
        // The offsets of 3 and 5 leave a few bytes of the region outside both cursors, which the
        // loops below check for stray writes.
        uint8_t* low = region.data() + 3;
        uint8_t* high = region.data() + region.size() - 5;
        uint8_t* const low0 = low;
        uint8_t* const high0 = high;
        ASSERT_EQ(RyLz2kInit(&low, &high, upwards), 1);
        ASSERT_TRUE(RyLz2kReady());
        if (upwards) {
            // Only the cursor on the chosen side moves; the other has to come back unchanged.
            EXPECT_EQ(high, high0);
            EXPECT_GE(size_t(low - low0), size_t(163840));
            EXPECT_LE(low, low0 + RY_LZ2K_WORK_BYTES + 16);
        } else {
            EXPECT_EQ(low, low0);
            EXPECT_GE(size_t(high0 - high), size_t(163840));
            EXPECT_GE(high, high0 - RY_LZ2K_WORK_BYTES - 16);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(high) % 16, 0u);
        }
        // A second call takes nothing more.
        uint8_t* const lowAfter = low;
        uint8_t* const highAfter = high;
        EXPECT_EQ(RyLz2kInit(&low, &high, upwards), 1);
        EXPECT_EQ(low, lowAfter);
        EXPECT_EQ(high, highAfter);
        Bytes out(text.size() + RY_LZ2K_HEADER);
        out.resize(RyLz2kCompress(text.data(), out.data(), uint32_t(text.size())));
        EXPECT_EQ(out, reference);
        // Nothing outside the carved range was touched.
        for (uint8_t* p = region.data(); p < (upwards ? low0 : high); ++p)
            ASSERT_EQ(*p, 0xEE);
        // The carved range runs from low0 to low upwards and from high to high0 downwards, so the
        // two loops together cover the rest of the region.
        for (uint8_t* p = upwards ? low : high0; p < region.data() + region.size(); ++p)
            ASSERT_EQ(*p, 0xEE);
        // The work areas lie in region, which is freed at the end of this pass, so they must be
        // given up before that.
        RyLz2kDrop();
    }
    // With the work areas dropped, compressing returns 0 and not even a header.
    EXPECT_FALSE(RyLz2kReady());
    Bytes none(100);
    EXPECT_EQ(RyLz2kCompress(text.data(), none.data(), 50), 0u);
    EXPECT_EQ(Compress(text), reference); // back on the heap
}

TEST(Lz2kTest, HandWrittenStreamDecodes)
{
    std::vector<bool> bits;
    // Appends the low n bits of v, highest bit first: put(3, 1) adds 0, 0, 1.
    auto put = [&](int n, uint32_t v) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1);
    };
    put(16, 2);                 // two symbols in the block
    put(5, 4);                  // code-length code: 4 lengths
    put(3, 0), put(3, 0), put(3, 1); // symbols 0, 1 unused; symbol 2 one bit
    put(2, 0);                  // no extra zero lengths after the third
    put(3, 1);                  // symbol 3 one bit (code 1; symbol 2 is code 0)
    put(9, 510);                // literal/length lengths
    // The bit 0 is code-length symbol 2, a run of zero lengths whose 9-bit count starts at 20, so
    // 77 stands for 97. The run covers symbols 0 to 96, which makes 'a' (97) the next one. In all,
    // 97 + 1 + 411 + 1 gives the 510 lengths announced above.
    put(1, 0), put(9, 97 - 20); // 97 zero lengths
    put(1, 1);                  // 'a' has length 1
    put(1, 0), put(9, 411 - 20); // 411 zero lengths up to symbol 508
    put(1, 1);                  // symbol 509 has length 1
    put(4, 0), put(4, 0);       // position code: every code is symbol 0
    put(1, 0);                  // 'a'
    put(1, 1);                  // length symbol 509; position symbol 0 takes no bits
    // Bits fill each byte from the top down: bit 0 sets 0x80 of the first byte and bit 9 sets 0x40
    // of the second. Unused bits of the last byte stay 0.
    Bytes stream((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            stream[i / 8] |= uint8_t(0x80 >> (i % 8));
    Bytes out(257, 0);
    // One literal and a match of 256 make 257 bytes. At distance 1 the match reads bytes it has
    // just written itself, which repeats the 'a'.
    EXPECT_EQ(RyLz2kDecode(stream.data(), out.data(), uint32_t(stream.size()), 257, nullptr), 257u);
    EXPECT_EQ(out, Bytes(257, 'a'));

    // Asked for one byte more: the next block header reads as zero bits and
    // ends the decode; nothing is written past what was produced.
    Bytes more(300, 0xEE);
    EXPECT_EQ(RyLz2kDecode(stream.data(), more.data(), uint32_t(stream.size()), 258, nullptr), 257u);
    EXPECT_EQ(more[257], 0xEE);

    // The match first, before any byte it could copy: refused at once.
    bits.resize(bits.size() - 2);
    // Only the two data bits change places; the tables before them stay valid, so the refusal can
    // come only from the match having nothing to copy.
    put(1, 1);
    put(1, 0);
    Bytes first((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            first[i / 8] |= uint8_t(0x80 >> (i % 8));
    Bytes none(257, 0xEE);
    EXPECT_EQ(RyLz2kDecode(first.data(), none.data(), uint32_t(first.size()), 257, nullptr), 0u);
    EXPECT_EQ(none, Bytes(257, 0xEE));
}

// Random bytes offer next to nothing to match, so packing cannot shrink them and the result is the
// bare header, for 100 bytes as for 50000.
TEST(Lz2kTest, IncompressibleDataGivesTheHeaderOnly)
{
    const Bytes noise = Random(100, 1);
    EXPECT_EQ(Compress(noise).size(), RY_LZ2K_HEADER);
    const Bytes big = Random(50000, 2);
    EXPECT_EQ(Compress(big).size(), RY_LZ2K_HEADER);
}

TEST(Lz2kTest, CapacityAndSizeChecks)
{
    const Bytes data = Text(5000, 9);
    Bytes block = Compress(data);
    // One byte too small, 4999 for 5000: the call has to refuse on the header's size alone and
    // leave out untouched.
    Bytes out(data.size() - 1, 0xEE);
    // Starts at 5 so that the 0 expected below can only have been written by the call.
    int32_t size = 5;
    EXPECT_FALSE(RyDecompress(RY_COMPRESS_LZ2K, block.data(), uint32_t(block.size()), out.data(),
                              uint32_t(out.size()), &size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out, Bytes(data.size() - 1, 0xEE));

    Bytes zero = block;
    // Bytes 4 to 7 hold the unpacked size. With 0 there, both ways of unpacking have to refuse the
    // block.
    std::memset(zero.data() + 4, 0, 4);
    EXPECT_FALSE(RyDecompress(RY_COMPRESS_LZ2K, zero.data(), uint32_t(zero.size()), out.data(), 10, &size));
    EXPECT_EQ(RyLz2kUnpack(zero.data(), uint32_t(zero.size()), out.data()), 0u);
    // Kinds 0 and 3 lie just outside the two known values; a valid LZ2K block does not make them
    // acceptable.
    EXPECT_FALSE(RyDecompress(0, block.data(), uint32_t(block.size()), out.data(), 10, &size));
    EXPECT_FALSE(RyDecompress(3, block.data(), uint32_t(block.size()), out.data(), 10, &size));
    Bytes untagged = block;
    untagged[0] = 'X';
    EXPECT_EQ(RyLz2kUnpack(untagged.data(), uint32_t(untagged.size()), out.data()), 0u);
}

// A damaged stream may still decode to some bytes, so the result of RyDecompress is ignored and
// only the reported size is held to the buffer's length.
TEST(Lz2kTest, DamagedStreamsStayInsideTheirBuffers)
{
    const Bytes data = Text(40000, 11);
    const Bytes block = Compress(data);
    std::mt19937 r(5);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes bad = block;
        if (trial % 2) {
            // The remainder is smaller than the payload, so at least one byte is lost while the
            // header stays whole; a payload of no bytes can come up too.
            bad.resize(RY_LZ2K_HEADER + r() % (block.size() - RY_LZ2K_HEADER)); // cut short
        } else {
            // The header is spared so that the damage reaches the decoder. XOR with 1 to 255
            // changes the byte it hits, though two hits on the same byte can cancel out.
            for (int k = 0; k < 4; ++k)
                bad[RY_LZ2K_HEADER + r() % (bad.size() - RY_LZ2K_HEADER)] ^= uint8_t(1 + r() % 255);
        }
        Bytes out(data.size());
        int32_t size = 0;
        RyDecompress(RY_COMPRESS_LZ2K, bad.data(), uint32_t(bad.size()), out.data(), uint32_t(out.size()), &size);
        EXPECT_LE(size, int32_t(out.size()));
    }
    // Bad table headers: a code-length count above its alphabet, a literal
    // count above 510.
    struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"20 code-length codes", {0x00, 0x10, 0xA0, 0x00, 0x00, 0x00}}, // blocksize 16, n = 20
        {"all zero", Bytes(16, 0)},
        {"all ones", Bytes(16, 0xFF)},
    };
    // How many bytes come out is left open; the decoder only has to stop short of the 64 it was
    // asked for.
    for (const auto& c : cases) {
        Bytes out(64, 0xEE);
        EXPECT_LT(RyLz2kDecode(c.stream.data(), out.data(), uint32_t(c.stream.size()), 64, nullptr), 64u) << c.what;
    }
}

Bytes RawDeflate(const Bytes& in)
{
    z_stream z{};
    // Negative window bits make zlib write bare DEFLATE data, without its own header and checksum;
    // ToEngineForm then converts that for the engine's decoder.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound allows for the worst case, so a single call with Z_FINISH can complete the
    // stream.
    Bytes out(deflateBound(&z, uLong(in.size())) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return ry::test::ToEngineForm(out);
}

// Builds the 36-byte header: the tag without its ending zero, zeros up to 32, then the size in
// little-endian order, so 30000 is stored as 30 75 00 00.
Bytes Tagged(const Bytes& payload, uint32_t size, const char* tag = "Deflate_v1.0")
{
    Bytes b(36, 0);
    std::memcpy(b.data(), tag, std::strlen(tag));
    for (int i = 0; i < 4; ++i)
        b[32 + size_t(i)] = uint8_t(size >> (8 * i));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

TEST(DeflateBlockTest, TaggedAndRawBlocks)
{
    const Bytes data = Text(30000, 21);
    const Bytes payload = RawDeflate(data);
    Bytes out(data.size());
    int32_t size = 0;
    // The tag is compared without regard to case, so both spellings have to work.
    for (const char* tag : {"Deflate_v1.0", "DEFLATE_V1.0"}) {
        const Bytes block = Tagged(payload, uint32_t(data.size()), tag);
        EXPECT_EQ(RyCompressedGetUnpackedSize(RY_COMPRESS_DEFLATE, block.data(), uint32_t(block.size())),
                  data.size());
        EXPECT_TRUE(RyDecompress(RY_COMPRESS_DEFLATE, block.data(), uint32_t(block.size()), out.data(),
                                 uint32_t(out.size()), &size));
        EXPECT_EQ(size, int32_t(data.size()));
        EXPECT_TRUE(out == data);
        // One byte less than the header's size is refused before any decoding.
        EXPECT_FALSE(RyDecompress(RY_COMPRESS_DEFLATE, block.data(), uint32_t(block.size()), out.data(),
                                  uint32_t(out.size() - 1), &size));
    }
    const Bytes header = Tagged({}, 99);
    // The tag is whole but the header is one byte short, so the size must not be read.
    const Bytes short35(header.begin(), header.begin() + 35);
    EXPECT_EQ(RyCompressedGetUnpackedSize(RY_COMPRESS_DEFLATE, short35.data(), 35), 0u);
    EXPECT_EQ(RyCompressedGetUnpackedSize(RY_COMPRESS_LZ2K, short35.data(), 35), 0u);

    // Without the header the whole buffer is raw data, up to the capacity.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_TRUE(RyDecompress(RY_COMPRESS_DEFLATE, payload.data(), uint32_t(payload.size()), out.data(),
                             uint32_t(out.size()), &size));
    EXPECT_EQ(size, int32_t(data.size()));
    EXPECT_TRUE(out == data);

    Bytes corrupt = payload;
    corrupt[0] = 0xFF; // final block of type 3
    EXPECT_FALSE(RyDecompress(RY_COMPRESS_DEFLATE, corrupt.data(), uint32_t(corrupt.size()), out.data(),
                              uint32_t(out.size()), &size));
    // -1 marks a failure inside the decoder; refusals before it leave 0.
    EXPECT_EQ(size, -1);
    // Twelve bytes are enough to tell the kind. The temporary vector lives until the call has
    // returned, so its pointer stays valid.
    EXPECT_EQ(RyCompressedKind(Compress(data).data(), 12), RY_COMPRESS_LZ2K);
    EXPECT_EQ(RyCompressedKind(payload.data(), uint32_t(payload.size())), RY_COMPRESS_DEFLATE);
}

} // namespace
