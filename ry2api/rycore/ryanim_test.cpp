#include "ry2api/rycore/ryanim.h"

#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes fields in either byte order; offsets are given as stored.
struct Blob {
    std::vector<uint8_t> d;
    bool big;
    Blob(size_t size, bool bigEndian) : d(size, 0), big(bigEndian) {}
    void U8(size_t at, uint8_t v) { d.at(at) = v; }
    void U16(size_t at, uint16_t v)
    {
        d.at(at + (big ? 1 : 0)) = static_cast<uint8_t>(v);
        d.at(at + (big ? 0 : 1)) = static_cast<uint8_t>(v >> 8);
    }
    void U32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) d.at(at + static_cast<size_t>(big ? 3 - i : i)) = static_cast<uint8_t>(v >> (8 * i));
    }
    RyLoadedBlock View() { return {d.data(), static_cast<uint32_t>(d.size())}; }
};

const uint32_t kAni6 = 0x414E4936, kAni8 = 0x414E4938;

// A block of one node with one channel code, its tables relative to itself:
// channel codes at +72, key values (two words) at +76.
void OneChannelBlock(Blob& b, size_t at, uint32_t magic, uint16_t frames, uint16_t code, uint32_t key0, uint32_t key1)
{
    b.U32(at, magic);
    b.U16(at + 4, 1);
    b.U16(at + 6, frames);
    b.U16(at + 12, 1);
    b.U32(at + 44, 72);
    b.U32(at + 48, 76);
    b.U16(at + 72, code);
    b.U32(at + 76, key0);
    b.U32(at + 80, key1);
}

// A version-8 block at 0 with key values, a part table (itself and a part at
// 400), a texture animation at 228 driven by a version-6 block at 500.
Blob Version8(bool big)
{
    Blob b(600, big);
    b.U32(0, kAni8);
    b.U16(4, 2);
    b.U16(6, 5);
    b.U16(8, 0x0102);
    b.U16(10, 10);
    b.U16(12, 2);
    b.U16(14, 20);
    b.U8(19, 0x20);
    b.U16(22, 0x2233);
    b.U32(28, 0x11112222);
    b.U32(32, 0x33334444);
    b.U32(36, 88);  // records
    b.U32(40, 72);  // index table
    b.U32(44, 80);  // channel codes
    b.U32(48, 104); // key values
    b.U32(60, 212); // part table
    b.U32(64, 228); // texture animation
    for (int i = 0; i < 4; ++i) b.U16(72 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(0x100 + i));
    const uint16_t codes[4] = {6, 7 | 0x8000, 9, 11};
    for (int i = 0; i < 4; ++i) b.U16(80 + 2 * static_cast<size_t>(i), codes[i]);
    for (int i = 0; i < 4; ++i) b.U32(88 + 4 * static_cast<size_t>(i), 0xA0000000u + static_cast<uint32_t>(i));
    size_t at = 104;
    for (int row = 0; row < 3; ++row) {
        b.U32(at, 0x06000000u + static_cast<uint32_t>(row));
        at += 4;
        for (int k = 0; k < 4; ++k, at += 2) b.U16(at, static_cast<uint16_t>(0x0700 + row * 16 + k));
        for (int k = 0; k < 4; ++k, at += 2) b.U16(at, static_cast<uint16_t>(0x0900 + row * 16 + k));
        for (int k = 0; k < 4; ++k, at += 4) b.U32(at, 0x0B000000u + static_cast<uint32_t>(row * 16 + k));
    }
    // Part table: count 2, array at 220: {the block itself (0), the part at 400}.
    b.U16(212, 2);
    b.U32(216, 220);
    b.U32(220, 0);
    b.U32(224, 400);
    // Texture animation: one record at 248 (offsets relative to 228).
    b.U16(228, 4);
    b.U16(230, 1);
    b.U32(232, 20);
    const size_t r = 248;
    b.U32(r, 0xAABBCCDD);
    const int16_t targets[8] = {0, 1, -1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) b.U16(r + 4 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(targets[i]));
    b.U16(r + 20, 0x0505);
    b.U16(r + 22, 6);
    b.U16(r + 24, 2);
    b.U32(r + 28, 320 - 228);
    b.U32(r + 32, 500 - 228);
    b.U32(r + 36, 344 - 228);
    b.U32(r + 44, 356 - 228);
    b.U16(320 + 4, 0x0102);
    b.U16(320 + 6, 0x0304);
    b.U8(320 + 11, 2);
    b.U16(332 + 4, 0x0506);
    b.U8(332 + 11, 12);
    const int16_t frames[6] = {10, 11, 12, 13, -5, 15};
    for (int i = 0; i < 6; ++i) b.U16(344 + 2 * static_cast<size_t>(i), static_cast<uint16_t>(frames[i]));
    b.U16(356 + 2 * 2, 4); // four frames for channel type 2
    // The part and the driving block: one node, one channel, two key words.
    OneChannelBlock(b, 400, kAni8, 1, 6, 0x12345678, 0x9ABCDEF0);
    OneChannelBlock(b, 500, kAni6, 2, 8, 0x01020304, 0x05060708);
    return b;
}

} // namespace

TEST(AnimFixup, BigEndianBlocksConvertToTheLittleEndianResult)
{
    Blob little = Version8(false);
    Blob big = Version8(true);
    ASSERT_EQ(RyAnimFixup(little.View(), 0, 0, 0, 0), 1);
    ASSERT_EQ(RyAnimFixup(big.View(), 0, 0, 0, 1), 1);
    ASSERT_EQ(RyAnimSwapBytes(big.View(), 0), 1);
    for (size_t i = 0; i < little.d.size(); ++i) ASSERT_EQ(big.d[i], little.d[i]) << "byte " << i;

    RyLoadedBlock v = little.View();
    EXPECT_EQ(v.U8(18), 1);
    EXPECT_EQ(v.U8(400 + 18), 1);
    EXPECT_EQ(v.U32(400 + 44), 472u); // relative to the part
    EXPECT_EQ(v.U32(248 + 28), 320u); // relative to the texture animation
    EXPECT_EQ(v.U32(500 + 48), 576u); // the driver, relative to itself
    EXPECT_EQ(RyAnimGetPart(v, 0, 1), 400u);
    EXPECT_EQ(RyAnimGetPart(v, 0, 2), 0u); // beyond the part count: the block
    EXPECT_EQ(RyAnimGetNodeCount(v, 0), 2);
    EXPECT_EQ(RyAnimGetDuration(v, 0), 30.0f);
}

TEST(AnimFixup, ChainedVersion6Blocks)
{
    Blob b(400, false);
    b.U32(0, kAni6);
    b.U32(36, 100); // relative to the first block
    b.U32(60, 200); // next block, relative to this one
    b.U32(200, kAni6);
    b.U32(200 + 36, 80); // relative to the second block
    RyLoadedBlock v = b.View();
    ASSERT_EQ(RyAnimFixup(v, 0, 0, 0, 0), 1);
    EXPECT_EQ(v.U32(36), 100u);
    EXPECT_EQ(v.U32(236), 280u);
    EXPECT_EQ(RyAnimGetPart(v, 0, 1), 200u);
    EXPECT_EQ(RyAnimGetPart(v, 0, 2), 0u);
    EXPECT_EQ(RyAnimGetPart(v, 0, 0), 0u);
    // A second fix-up changes nothing.
    std::vector<uint8_t> once = b.d;
    ASSERT_EQ(RyAnimFixup(v, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.d, once);
}

TEST(AnimFixup, PartListingTheBlockItselfIsRelocatedOnce)
{
    Blob b(600, false);
    b.U32(16, kAni8);
    b.U32(16 + 36, 116); // relative to base 0
    b.U32(16 + 60, 300);
    b.U16(300, 3);
    b.U32(304, 312);
    b.U32(312, 16);
    b.U32(316, 400);
    b.U32(320, 400);
    b.U32(400, kAni8);
    b.U32(400 + 36, 100); // relative to the part
    RyLoadedBlock v = b.View();
    ASSERT_EQ(RyAnimFixup(v, 16, 0, 0, 0), 1);
    EXPECT_EQ(v.U32(16 + 36), 116u);
    EXPECT_EQ(v.U32(400 + 36), 500u);
    EXPECT_EQ(RyAnimGetPart(v, 16, 1), 400u);
    EXPECT_EQ(RyAnimGetPart(v, 16, 2), 400u);
    EXPECT_EQ(RyAnimGetPart(v, 16, 3), 16u);
}

TEST(AnimFixup, OffsetsOutsideTheBufferAreRejected)
{
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"table", 36, 5000},           {"part table", 60, 599},     {"part", 224, 590},
        {"texture animation", 64, 590}, {"records", 232, 400},      {"driver", 248 + 32, 1000},
        {"chain of the driver", 500 + 60, 0}, // not an error: ends the chain
    };
    for (const Case& c : cases) {
        Blob b = Version8(false);
        b.U32(c.at, c.value);
        int expected = c.value == 0 ? 1 : 0;
        EXPECT_EQ(RyAnimFixup(b.View(), 0, 0, 0, 0), expected) << c.name;
    }
    Blob b = Version8(true);
    ASSERT_EQ(RyAnimFixup(b.View(), 0, 0, 0, 1), 1);
    b.U16(80, 0x0B00); // a channel code making the key values run past the end
    b.U16(6, 0x4000);
    EXPECT_EQ(RyAnimSwapBytes(b.View(), 0), 0);
}

// A big-endian block whose relocated byte is already set in the file: its
// offsets are taken as they stand, so they must still be checked, and the swap
// ranges between them may not wrap at 32 bits.
TEST(AnimFixup, BlocksMarkedRelocatedInTheFileAreStillChecked)
{
    struct Case {
        const char* name;
        uint32_t records;
        uint32_t table52;
        uint32_t index;
        uint32_t codes;
    };
    const Case cases[] = {
        {"records outside", 5000, 0, 0, 0},
        {"records running to the end of the address space", 80, 0xFFFFFFFFu, 0, 0},
        {"index table past the end", 0, 0, 80, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        Blob b(150, false);
        b.U32(0, __builtin_bswap32(0x414E4937)); // version 7, big-endian
        b.U8(18, 1);                              // "relocated"
        b.U32(36, c.records);
        b.U32(40, c.index);
        b.U32(44, c.codes);
        b.U32(52, c.table52);
        RyAnimLoaded loaded;
        EXPECT_EQ(RyAnimLoad(b.View(), 7, &loaded), 0) << c.name;
    }
    // The byte swap alone bounds its ranges by the buffer too.
    Blob b(150, false);
    b.U32(0, __builtin_bswap32(0x414E4937));
    b.U32(36, 80);
    b.U32(52, 0xFFFFFFFFu);
    EXPECT_EQ(RyAnimSwapBytes(b.View(), 0), 0);
}

TEST(AnimFixup, UnknownOrMarkedMagicIsLeftAlone)
{
    for (uint32_t magic : {0x12345678u, kAni6 | 1u}) {
        Blob b(100, false);
        b.U32(0, magic);
        b.U32(36, 50);
        ASSERT_EQ(RyAnimFixup(b.View(), 0, 10, 0, 0), 1);
        EXPECT_EQ(b.View().U32(36), 50u);
    }
}

namespace {

// A key set at 0 with six channels (types 1, 2, 0, 5, 6, 4), frame count 2.
Blob KeySet(bool big)
{
    Blob b(700, big);
    const uint32_t one = 0x3F800000;
    b.U32(0, one);
    b.U16(4, 3);
    b.U16(6, 2);
    b.U16(8, 2);
    b.U32(12, 24); // channel pointers (6)
    b.U32(16, 48); // types
    b.U32(20, 56);
    const uint8_t types[6] = {1, 2, 0, 5, 6, 4};
    for (int i = 0; i < 6; ++i) b.U8(48 + static_cast<size_t>(i), types[i]);
    size_t rec = 100;
    for (int c = 0; c < 6; ++c) {
        if (!types[c]) {
            b.U32(24 + 4 * static_cast<size_t>(c), 0);
            continue;
        }
        b.U32(24 + 4 * static_cast<size_t>(c), static_cast<uint32_t>(rec));
        size_t masks = rec + 12, bases = masks + 8, data = bases + 4;
        b.U32(rec, static_cast<uint32_t>(masks));
        b.U32(rec + 4, static_cast<uint32_t>(bases));
        b.U32(rec + 8, static_cast<uint32_t>(data));
        b.U32(masks, 0x3);     // frame 0: two keys
        b.U32(masks + 4, 0x1); // frame 1: one key  -> K = 3
        if (types[c] != 4) {   // type 4 keeps only its mask words
            b.U16(bases, 1);   // s = 1 + 1 = 2
            b.U16(bases + 2, 3);
        }
        // Key data at the layout's start for s = 2.
        switch (types[c]) {
        case 1:
            for (int k = 0; k < 12; ++k) b.U32(data + 16 + 4 * static_cast<size_t>(k), 0x10000000u + static_cast<uint32_t>(k));
            break;
        case 2:
            b.U32(data, 0x21);
            b.U32(data + 4, 0x22);
            for (int k = 0; k < 3; ++k) {
                b.U16(data + 8 + 4 + 4 * static_cast<size_t>(k), static_cast<uint16_t>(0x2200 + k));
                b.U8(data + 8 + 4 + 4 * static_cast<size_t>(k) + 2, 0x77);
            }
            break;
        case 5:
            for (int w = 0; w < 3; ++w) b.U32(data + 4 * static_cast<size_t>(w), 0x50 + static_cast<uint32_t>(w));
            for (int k = 0; k < 3; ++k) {
                size_t e = data + 12 + 12 + 6 * static_cast<size_t>(k);
                b.U16(e, static_cast<uint16_t>(0x5500 + k));
                b.U8(e + 2, 0x66);
                b.U16(e + 4, static_cast<uint16_t>(0x5600 + k));
            }
            break;
        case 6:
            for (int w : {0, 1, 2, 4}) b.U32(data + 4 * static_cast<size_t>(w), 0x60 + static_cast<uint32_t>(w));
            b.d[data + 12] = 0xEE; // word 3 is kept as stored
            for (int k = 0; k < 3; ++k) b.U16(data + 12 + 8 + 4 * static_cast<size_t>(k), static_cast<uint16_t>(0x6600 + k));
            break;
        default:
            break;
        }
        rec += 100;
    }
    return b;
}

} // namespace

TEST(KeySet, BigEndianKeySetConvertsToTheLittleEndianResult)
{
    Blob little = KeySet(false);
    Blob big = KeySet(true);
    ASSERT_EQ(RyKeySetRelocate(little.View(), 0, 0, 0, 0), 0u); // root at offset 0 is "none"
    little = KeySet(false);
    // Place both at a base so the root is not at offset 0.
    Blob l2(800, false), b2(800, true);
    std::memcpy(l2.d.data() + 100, little.d.data(), 700);
    std::memcpy(b2.d.data() + 100, big.d.data(), 700);
    ASSERT_EQ(RyKeySetRelocate(l2.View(), 0, 100, 1, 0), 100u);
    ASSERT_EQ(RyKeySetSwapRelocate(b2.View(), 0, 100), 100u);
    for (size_t i = 0; i < l2.d.size(); ++i) ASSERT_EQ(b2.d[i], l2.d[i]) << "byte " << i;
    RyLoadedBlock v = l2.View();
    EXPECT_EQ(v.U32(100 + 12), 124u);
    EXPECT_EQ(RyAnimGetNodeCount(v, 100), 3);
    EXPECT_EQ(RyAnimGetDuration(v, 100), 1.0f);
    EXPECT_FALSE(RyAnimIsBlock(v, 100));
}

TEST(KeySet, RelocateDispatchesToAnimationBlocksAndRejectsOutsideOffsets)
{
    Blob b(300, false);
    b.U32(100, kAni6);
    b.U32(100 + 36, 50); // relative to the block (no base flag)
    EXPECT_EQ(RyKeySetRelocate(b.View(), 100, 0, 0, 0), 100u);
    EXPECT_EQ(b.View().U32(136), 150u);

    Blob k = KeySet(false);
    Blob shifted(800, false);
    std::memcpy(shifted.d.data() + 100, k.d.data(), 700);
    shifted.U32(100 + 24, 5000); // first channel pointer outside
    EXPECT_EQ(RyKeySetRelocate(shifted.View(), 0, 100, 1, 0), 0u);
    EXPECT_EQ(RyKeySetRelocate(shifted.View(), 790, 0, 1, 0), 0u);
}

TEST(RelocatePair, SecondAndThirdWords)
{
    Blob b(64, false);
    b.U32(20, 0xFFFF);
    b.U32(24, 8);
    b.U32(28, 0);
    RyLoadedBlock v = b.View();
    EXPECT_EQ(RyRelocatePair(v, 0, 0), 0u);
    EXPECT_EQ(RyRelocatePair(v, 4, 16), 20u);
    EXPECT_EQ(v.U32(20), 0xFFFFu);
    EXPECT_EQ(v.U32(24), 24u);
    EXPECT_EQ(v.U32(28), 0u);
    EXPECT_EQ(RyRelocatePair(v, 60, 0), 0u);
}

TEST(AnimRelocatePacked, AllOffsetsAgainstOneBase)
{
    Blob b(700, false);
    // Version 8 at 16: part table at 200 {2, array 208: 16, 300}; texture animation at 400.
    b.U32(16, kAni8);
    b.U32(16 + 36, 90);
    b.U32(16 + 60, 200);
    b.U32(16 + 64, 400);
    b.U16(200, 2);
    b.U32(204, 208);
    b.U32(208, 16);
    b.U32(212, 300);
    b.U32(300, kAni8);
    b.U32(300 + 36, 95);
    b.U16(400, 4);
    b.U16(402, 1);
    b.U32(404, 440); // records
    b.U32(408, 520); // aux 1: one offset at its fourth word
    b.U32(412, 540); // aux 2: one offset at its third word
    b.U32(520 + 12, 11);
    b.U32(540 + 8, 12);
    b.U16(440 + 24, 1);
    b.U32(440 + 28, 560);
    b.U32(440 + 32, 600);
    b.U32(440 + 36, 580);
    b.U32(440 + 44, 590);
    b.U32(600, kAni6);
    b.U32(600 + 36, 97);
    RyLoadedBlock v = b.View();
    ASSERT_EQ(RyAnimRelocatePacked(v, 16, 0), 1);
    EXPECT_EQ(v.U32(16 + 36), 90u);
    EXPECT_EQ(v.U32(300 + 36), 95u);
    EXPECT_EQ(v.U32(520 + 12), 11u);
    EXPECT_EQ(v.U32(600 + 36), 97u);
    EXPECT_EQ(v.U8(600 + 18), 1);
    EXPECT_EQ(RyAnimGetPart(v, 16, 1), 300u);

    Blob c(300, false);
    c.U32(0, kAni6);
    c.U32(36, 5000);
    EXPECT_EQ(RyAnimRelocatePacked(c.View(), 0, 0), 0);
}

namespace {

// Packed key: base a, fractions f1..f4.
void PutKey(Blob& b, size_t at, uint16_t a, uint16_t f1, uint16_t f2, uint16_t f3, uint16_t f4)
{
    b.U16(at, a);
    b.U16(at + 2, static_cast<uint16_t>(f1 | ((f4 & 0xF) << 12)));
    b.U16(at + 4, static_cast<uint16_t>(f2 | (((f4 >> 4) & 0xF) << 12)));
    b.U16(at + 6, static_cast<uint16_t>(f3 | (((f4 >> 8) & 0xF) << 12)));
}

} // namespace

TEST(AnimKeySample, QuartersOfPackedKeys)
{
    Blob b(64, false);
    PutKey(b, 8, 100, 0, 4095, 0, 4095);
    PutKey(b, 24, 200, 2048, 0, 0, 0);
    PutKey(b, 40, 300, 0, 0, 0, 0);
    RyLoadedBlock v = b.View();
    const float unit[2] = {1.0f, 0.0f};
    EXPECT_FLOAT_EQ(RyAnimKeySample(v, 8, 0, 16, 0.5f, unit), 150.0f);
    EXPECT_FLOAT_EQ(RyAnimKeySample(v, 8, 1, 16, 0.0f, unit), 200.0f);
    EXPECT_FLOAT_EQ(RyAnimKeySample(v, 8, 2, 16, 1.0f, unit), 200.0f);
    // Quarter 3 runs from f4 of this interval to the next interval's f1.
    float next = (300.0f - 200.0f) * 2048.0f / 4095.0f + 200.0f;
    EXPECT_FLOAT_EQ(RyAnimKeySample(v, 8, 3, 16, 0.5f, unit), (200.0f + next) / 2.0f);
    const float scaled[2] = {2.0f, 1.0f};
    EXPECT_FLOAT_EQ(RyAnimKeySample(v, 8, 0, 16, 0.5f, scaled), 301.0f);
    EXPECT_EQ(RyAnimKeySample(v, 8, 4, 16, 0.5f, unit), 0.0f);
    EXPECT_EQ(RyAnimKeySample(v, 56, 0, 16, 0.5f, unit), 0.0f); // next key outside

    float a = -1, c = -1;
    RyAnimKeySamplePair(v, 8, 0, 16, unit, &a, &c);
    EXPECT_FLOAT_EQ(a, 100.0f);
    EXPECT_FLOAT_EQ(c, 200.0f);
    RyAnimKeySamplePair(v, 8, 3, 16, unit, &a, &c);
    EXPECT_FLOAT_EQ(a, 200.0f);
    EXPECT_FLOAT_EQ(c, next);
    a = c = -1;
    RyAnimKeySamplePair(v, 8, 7, 16, unit, &a, &c);
    EXPECT_EQ(a, -1.0f);
}

TEST(TexAnimApply, ChannelsWriteTheirMaterials)
{
    Blob b = Version8(false);
    RyLoadedBlock v = b.View();
    ASSERT_EQ(RyAnimFixup(v, 0, 0, 0, 0), 1);
    const uint32_t ta = v.U32(64);
    const uint32_t rec = v.U32(ta + 4);
    const uint32_t ch = v.U32(rec + 28);
    v.SetU32(ch, 7); // type 2, value 7, four frames: frame 3 -> id 13
    v.SetU8(ch + 10, 1);
    v.SetU32(ch + 12, 0x40000000); // type 12: second layer's first value, 2.0
    v.SetU8(ch + 12 + 10, 1);
    v.SetU8(rec + 26, 1);

    RyMaterial m0{}, m1{};
    RyMaterial* table[2] = {&m0, &m1};
    RyTexAnimRuntime runtime;
    RyTexAnimApply(v, ta, &runtime); // no material table: nothing
    EXPECT_EQ(v.U8(rec + 26), 1);
    runtime.materials = table;
    runtime.materialCount = 2;
    RyTexAnimApply(v, ta, &runtime);
    EXPECT_EQ(m0.desc.diffuseMapTID[1], 13);
    EXPECT_EQ(m1.desc.diffuseMapTID[1], 13);
    EXPECT_EQ(m0.desc.layers[1].amplitudeU, 2.0f);
    EXPECT_EQ(v.U8(rec + 26), 0);
    EXPECT_EQ(v.U8(ch + 10), 0);

    // Types 5 and 10 write the same parameter; the later channel wins. A
    // negative frame-index entry gives 0.
    v.SetU8(ch + 11, 5);
    v.SetU32(ch, 0);
    v.SetU8(ch + 10, 1);
    v.SetU8(ch + 12 + 11, 10);
    v.SetU32(ch + 12, 2);
    v.SetU8(ch + 12 + 10, 1);
    const uint32_t counts = v.U32(rec + 44);
    v.SetU16(counts + 2 * 5, 1);  // type 5: one frame (entry 0 -> 10)
    v.SetU16(counts + 2 * 10, 5); // type 10: five frames after it: base 1 + frame 2 -> entry 3 = 13
    v.SetU8(rec + 26, 1);
    RyTexAnimApply(v, ta, &runtime);
    EXPECT_EQ(*RyMtlAnimParam(m0, 0), 13);
    v.SetU16(counts + 2 * 10, 5);
    v.SetU32(ch + 12, 3); // entry 4 = -5 -> 0
    v.SetU8(ch + 12 + 10, 1);
    v.SetU8(rec + 26, 1);
    RyTexAnimApply(v, ta, &runtime);
    EXPECT_EQ(*RyMtlAnimParam(m0, 0), 0);

    // An override record's channels are applied once instead.
    v.SetU8(ch + 12 + 10, 0);
    v.SetU8(ch + 10, 0);
    v.SetU8(rec + 26, 1);
    RyTexAnimSetOverride(&runtime, 0, rec);
    RyTexAnimApply(v, ta, &runtime);
    EXPECT_EQ(runtime.overrides[0], 0u);

    // Version 3 blocks are not applied.
    v.SetU16(ta, 3);
    v.SetU8(rec + 26, 1);
    RyTexAnimApply(v, ta, &runtime);
    EXPECT_EQ(v.U8(rec + 26), 1);
}

TEST(AnimWorkspace, PushAndPopRestoreTheStack)
{
    alignas(16) static uint8_t stack[4096];
    RyAnimWorkspaceStackSet(stack + 1, stack + sizeof stack);
    RyAnimWorkspace a, b;
    ASSERT_EQ(RyAnimWorkspacePush(&a, 5), 1);
    EXPECT_EQ(a.nodeCount, 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.area) % 16, 0u);
    EXPECT_GE(reinterpret_cast<uint8_t*>(a.flags), a.area + 18 * 16);
    uint8_t* afterA = RyAnimWorkspaceStackTop();
    ASSERT_EQ(RyAnimWorkspacePush(&b, 2), 1);
    EXPECT_GE(b.area, afterA);
    RyAnimWorkspacePop(&b);
    EXPECT_EQ(RyAnimWorkspaceStackTop(), afterA);
    EXPECT_EQ(b.area, nullptr);
    RyAnimWorkspacePop(&a);
    EXPECT_EQ(RyAnimWorkspaceStackTop(), stack + 1);
    RyAnimWorkspace big;
    EXPECT_EQ(RyAnimWorkspacePush(&big, 1000), 0); // no room
    EXPECT_EQ(big.area, nullptr);
    RyAnimWorkspaceStackSet(nullptr, nullptr);
}

TEST(AnimLoad, BlocksAndContainersInEitherByteOrder)
{
    for (bool big : {false, true}) {
        Blob b = Version8(big);
        RyAnimLoaded loaded;
        ASSERT_EQ(RyAnimLoad(b.View(), 0x77, &loaded), 1);
        EXPECT_EQ(loaded.root, 0u);
        EXPECT_EQ(b.View().U32(68), 0x77u);
        EXPECT_EQ(b.View().U32(0), kAni8);
        EXPECT_EQ(loaded.hasContainer, 0);
    }
    for (bool big : {false, true}) {
        // Container {2, written at 0x10000, root at 0x10000 + 100}; the key set's
        // offsets are addresses of the writer.
        Blob k = KeySet(big);
        Blob c(800, big);
        for (size_t i = 0; i < 700; ++i) c.d[100 + i] = k.d[i];
        c.U32(0, 2);
        c.U32(4, 0x10000);
        c.U32(8, 0x10000 + 100);
        RyLoadedBlock v = c.View();
        // Offsets inside were written relative to the key set: shift them to addresses.
        for (size_t field : {100 + 12, 100 + 16, 100 + 20}) {
            uint32_t value = big ? __builtin_bswap32(v.U32(field)) : v.U32(field);
            c.U32(field, value + 0x10000 + 100);
        }
        for (int ch = 0; ch < 6; ++ch) {
            size_t field = 100 + 24 + 4 * static_cast<size_t>(ch);
            uint32_t rec = big ? __builtin_bswap32(v.U32(field)) : v.U32(field);
            if (!rec) continue;
            c.U32(field, rec + 0x10000 + 100);
            for (size_t w = 0; w < 3; ++w) {
                size_t f = 100 + rec + 4 * w;
                uint32_t value = big ? __builtin_bswap32(v.U32(f)) : v.U32(f);
                c.U32(f, value + 0x10000 + 100);
            }
        }
        RyAnimLoaded loaded;
        ASSERT_EQ(RyAnimLoad(v, 0x55, &loaded), 1) << big;
        EXPECT_EQ(loaded.root, 100u);
        EXPECT_EQ(loaded.hasContainer, 1);
        EXPECT_EQ(v.U32(100 + 12), 124u);
        EXPECT_EQ(v.U16(100 + 10), 0x55);
        EXPECT_EQ(RyAnimGetNodeCount(v, loaded.root), 3);
    }
}
