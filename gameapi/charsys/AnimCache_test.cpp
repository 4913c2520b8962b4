/*
 * Checks the animation cache through its public functions and its visible fields, with blocks
 * built in memory. Prepared makes the raw animation, the test support functions compress it, and
 * the fixture's Get requests it from a 4096-byte arena that some tests replace with a tighter one.
 * A frame counter owned by the tests decides which entries are stale, so eviction can be set up
 * exactly.
 */
#include "gameapi/charsys/AnimCache.h"

#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

uint32_t gFrame = 100;
uint32_t TestFrame() { return gFrame; }

// A prepared animation: its size word, the tag "ANI" and a version byte, then
// `payload` bytes of a repeating pattern (so they compress).
std::string Prepared(uint32_t payload, bool bigEndian = false, char salt = 'a')
{
    std::string s;
    // The size word counts the tag, the version byte and the payload but not itself: a payload of
    // 64 gives a size of 68 in 72 bytes.
    const uint32_t size = payload + 4;
    if (bigEndian) {
        for (int i = 3; i >= 0; --i)
            s.push_back(char(size >> (8 * i)));
        s += "ANI";
        s.push_back('\x03');
    } else {
        ry::test::PutU32(s, size);
        s.push_back('\x03');
        // With the version byte pushed first, this is the big-endian tag word reversed, which the
        // cache reads as a little-endian animation.
        s += "INA";
    }
    for (uint32_t i = 0; i < payload; ++i)
        s.push_back(char(salt + i % 7));
    return s;
}

// The frame source is shared by the whole process, so TearDown puts the engine's back; otherwise
// later tests would go on reading gFrame.
struct CacheFixture : ::testing::Test {
    std::unique_ptr<AnimCache, void (*)(AnimCache*)> cache{AnimCache_Create(1), AnimCache_Destroy};
    void SetUp() override
    {
        gFrame = 100;
        AnimCache_SetFrameSource(TestFrame);
        ASSERT_TRUE(AnimCache_Setup(cache.get(), 4096));
    }
    void TearDown() override { AnimCache_SetFrameSource(nullptr); }
    const uint8_t* Get(const std::string& block, int32_t method = ANIMCACHE_DEFLATE)
    {
        // The 0 leaves the unpacked size to the block's own header.
        return AnimCache_Get(cache.get(), method, block.data(), int32_t(block.size()), 0);
    }
};

TEST_F(CacheFixture, UnpacksBothMethodsAndServesAHitWithoutDecodingAgain)
{
    const std::string raw = Prepared(200);
    const std::string deflate = ry::test::DeflateBlock(raw);
    const std::string lz2k = ry::test::Lz2kBlock(Prepared(300, true, 'k'));
    const uint8_t* a = Get(deflate);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::memcmp(a, raw.data(), raw.size()), 0);
    // The same pointer and an unchanged decode count together show that the second request came
    // from the table.
    EXPECT_EQ(Get(deflate), a);
    EXPECT_EQ(cache->decodeCount, 1u);
    const uint8_t* b = Get(lz2k, ANIMCACHE_LZ2K);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(b + 4, "ANI", 3), 0);
    EXPECT_EQ(cache->entryCount, 2);
    EXPECT_EQ(cache->decodeCount, 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4, 0u);
}

TEST_F(CacheFixture, StoredBlocksComeBackAsGivenWithoutAnEntry)
{
    const std::string raw = Prepared(16);
    EXPECT_EQ(Get(raw, ANIMCACHE_STORED), reinterpret_cast<const uint8_t*>(raw.data()));
    EXPECT_EQ(cache->entryCount, 0);
}

// The cases fail at different points: block header, method, room in the arena, or the check of the
// decoded bytes. The cache is empty throughout, so the top must still be at the start of the arena
// after each one.
TEST_F(CacheFixture, RefusesBadBlocksAndLeavesTheArenaAsItWas)
{
    const std::string good = ry::test::DeflateBlock(Prepared(64));
    std::string noTag = good;
    noTag[0] = 'X';
    // The four bytes of the unpacked size start at offset 32, so 35 bytes cut that field short.
    const std::string shortBlock = good.substr(0, 35);
    std::string lzNoMagic = ry::test::Lz2kBlock(Prepared(64));
    lzNoMagic[1] = 'Q';
    std::string notAnim = Prepared(64);
    notAnim[5] = 'Z';
    notAnim[6] = 'Z';
    std::string oversized = Prepared(64);
    // The low byte goes from 68 to 127, while 72 bytes are decoded.
    oversized[0] = char(0x7f); // size word beyond the decoded bytes
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {noTag, ANIMCACHE_DEFLATE},
        {shortBlock, ANIMCACHE_DEFLATE},
        {lzNoMagic, ANIMCACHE_LZ2K},
        {ry::test::DeflateBlock(notAnim), ANIMCACHE_DEFLATE},
        {ry::test::DeflateBlock(oversized), ANIMCACHE_DEFLATE},
        {ry::test::DeflateBlock(Prepared(5000)), ANIMCACHE_DEFLATE}, // larger than the arena
        {good, 7},
    };
    for (const auto& [block, method] : cases) {
        EXPECT_EQ(Get(block, method), nullptr) << block.size();
        EXPECT_EQ(cache->top, cache->arena);
        EXPECT_EQ(cache->entryCount, 0);
    }
    EXPECT_EQ(AnimCache_Get(cache.get(), ANIMCACHE_DEFLATE, nullptr, 100, 0), nullptr);
    EXPECT_EQ(AnimCache_Get(cache.get(), ANIMCACHE_DEFLATE, good.data(), 0, 0), nullptr);
}

TEST_F(CacheFixture, ABlockLargerThanTheArenaGivesNullAfterDroppingEveryEntry)
{
    // The cache knows a block by its address: each stays alive, so no later
    // block takes a freed one's address and reads as cached.
    std::vector<std::string> held;
    // One block comes before the loop and two in each of its two passes. Room for five keeps the
    // vector from reallocating, so the reference to the last block stays good.
    held.reserve(5);
    held.push_back(ry::test::DeflateBlock(Prepared(64)));
    ASSERT_NE(Get(held.back()), nullptr);
    for (uint32_t size : {5000u, 0xFFFFFFFEu}) { // the second would wrap a 32-bit alignment to 0
        // This entry is used in the current frame, so Evict leaves it alone and the loop that
        // drops entries from the end has to remove it.
        held.push_back(ry::test::DeflateBlock(Prepared(64, false, 'q')));
        ASSERT_NE(Get(held.back()), nullptr);
        std::string& huge = held.emplace_back(ry::test::DeflateBlock(Prepared(64)));
        for (int i = 0; i < 4; ++i)
            huge[size_t(32 + i)] = char(size >> (8 * i));
        EXPECT_EQ(Get(huge), nullptr) << size;
        EXPECT_EQ(cache->entryCount, 0) << size;
        EXPECT_EQ(cache->top, cache->arena);
    }
}

TEST_F(CacheFixture, CompactAllCutsAtTheFirstStaleEntryAndMovesFreshOnesDown)
{
    // Each entry takes 108 bytes, so twelve use 1296 of 1344 and the 48 left cannot hold a
    // thirteenth.
    ASSERT_TRUE(AnimCache_Setup(cache.get(), 12 * 112));
    std::vector<std::string> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(ry::test::DeflateBlock(Prepared(100, false, char('a' + i))));
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(Get(blocks[i]), nullptr) << i;
    // Two frames later only 3 and 10 were not used again.
    gFrame += 2;
    for (int i = 0; i < 12; ++i) {
        if (i != 3 && i != 10) {
            ASSERT_NE(Get(blocks[i]), nullptr);
        }
    }
    const std::string extra = ry::test::DeflateBlock(Prepared(100, false, 'z'));
    const uint8_t* added = Get(extra);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(cache->entryCount, 11);
    const std::vector<int> order = {0, 1, 2, 4, 5, 6, 7, 8, 9, 11};
    // Walking the expected start forward by each size proves that no hole is left between entries.
    uint8_t* at = cache->arena;
    for (size_t k = 0; k < order.size(); ++k) {
        const AnimCacheEntry& e = cache->entries[k];
        EXPECT_EQ(e.key, blocks[order[k]].data()) << k;
        EXPECT_EQ(e.start, at);
        // Byte 8 is the first of the payload, which differs from block to block, so this shows
        // that the bytes moved along with the entry.
        EXPECT_EQ(e.data[8], char('a' + order[k]));
        at += e.size;
    }
    EXPECT_EQ(cache->entries[10].key, extra.data());
    EXPECT_EQ(cache->entries[10].data, added);
}

TEST_F(CacheFixture, WithoutCompactAllOnlyTheStaleEntriesNeededFromTheEndGo)
{
    cache->compactAll = 0;
    // Four entries of 108 bytes use 432 of 448, so a fifth needs one of them gone.
    ASSERT_TRUE(AnimCache_Setup(cache.get(), 4 * 112));
    std::vector<std::string> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(ry::test::DeflateBlock(Prepared(100, false, char('a' + i))));
    for (const auto& b : blocks)
        ASSERT_NE(Get(b), nullptr);
    gFrame += 2;
    ASSERT_NE(Get(blocks[0]), nullptr); // 1, 2 and 3 stale; 3 is enough
    ASSERT_NE(Get(ry::test::DeflateBlock(Prepared(100, false, 'z'))), nullptr);
    // Entry 3 went and the new block took its slot. With compactAll set, the cut would fall at
    // entry 1 and leave two entries.
    ASSERT_EQ(cache->entryCount, 4);
    EXPECT_EQ(cache->entries[1].key, blocks[1].data());
    EXPECT_EQ(cache->entries[2].key, blocks[2].data());
}

TEST_F(CacheFixture, AFullTableUsedThisFrameDropsTheNewestUntilTheBlockFits)
{
    ASSERT_TRUE(AnimCache_Setup(cache.get(), 200 * 16 + 64));
    std::vector<std::string> blocks;
    // Contents repeat after 90 blocks, but each string has its own address and so gets its own
    // entry of 16 bytes.
    for (int i = 0; i < kAnimCacheEntries; ++i)
        blocks.push_back(ry::test::DeflateBlock(Prepared(8, false, char(' ' + i % 90))));
    for (const auto& b : blocks)
        ASSERT_NE(Get(b), nullptr);
    ASSERT_EQ(cache->entryCount, kAnimCacheEntries);
    // 200 bytes: the 64 spare plus nine 16-byte entries must go.
    const uint8_t* big = Get(ry::test::DeflateBlock(Prepared(192)));
    ASSERT_NE(big, nullptr);
    // Eight entries would free 128 bytes, 192 with the spare ones, which is too little; nine make
    // 208. That leaves 191 entries and the new one.
    EXPECT_EQ(cache->entryCount, kAnimCacheEntries - 9 + 1);
    EXPECT_EQ(cache->entries[kAnimCacheEntries - 10].key, blocks[kAnimCacheEntries - 10].data());
    EXPECT_LE(cache->top, cache->arenaEnd);
}

} // namespace
