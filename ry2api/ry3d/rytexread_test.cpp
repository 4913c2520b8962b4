/*
 * Tests the texture reader against recording operations instead of the real texture system. The
 * fixture points g_rec at its own Recorder and installs kOps; a test then builds a file as a
 * string, reads it, and compares the locks, the bytes written and the distance the source moved.
 * Buffers start as 0xEE, so the length of a copy can be measured afterwards. The later tests send
 * the same checks through real file handles and platform names.
 */
#include "ry2api/ry3d/rytexread.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RyTextureWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Recording texture operations: every lock hands out a fresh buffer that
// starts filled with 0xEE, so unread bytes show.
struct Recorder {
    // A deque, because the reader holds a pointer to a texture and growing must not move earlier
    // ones.
    std::deque<RyTexture> textures;
    std::vector<std::pair<uint32_t, uint32_t>> locks; // {face, level}
    std::deque<std::vector<uint8_t>> levels;          // bytes as written, per lock
    // Sized for the larger palette, 512 bytes, so a 32-byte read leaves fill behind it to check.
    std::vector<uint8_t> palette = std::vector<uint8_t>(512, 0xEE);
    std::vector<std::vector<uint32_t>> creates;
    std::vector<std::string> order;
    int unlocks = 0;
    int posts = 0;
    // The first texture of a fresh recorder gets id 40, which cannot be mistaken for the failure
    // results 0 and -1.
    int nextId = 40;
    uint32_t chosenLevels = 9; // the level count taken when the file asks for 0
    bool refuse = false;
    uint32_t levelBytes = 0;   // size of each lock's buffer (set per test)
};
// The operations are plain function pointers and carry no state, so they find the current recorder
// here.
Recorder* g_rec = nullptr;

RyTexture* Create(uint32_t format, uint32_t w, uint32_t h, uint32_t levels, uint32_t flags, uint32_t usage)
{
    // Recorded before the refusal, so an empty creates list proves that creation was never tried.
    g_rec->creates.push_back({format, w, h, levels, flags, usage});
    if (g_rec->refuse)
        return nullptr;
    RyTexture& t = g_rec->textures.emplace_back();
    t = RyTexture{};
    t.id = g_rec->nextId++;
    t.format = format;
    t.width = uint16_t(w);
    t.height = uint16_t(h);
    t.levels = uint8_t(levels ? levels : g_rec->chosenLevels);
    t.flags = flags;
    return &t;
}
void* Lock(RyTexture* t, uint32_t level, uint32_t face)
{
    (void)t;
    g_rec->locks.push_back({face, level});
    g_rec->order.push_back("level");
    // Must hold the largest level of a test, since the reader writes without knowing the buffer's
    // size. The largest here is 16384 bytes.
    return g_rec->levels.emplace_back(64 * 1024, 0xEE).data();
}
void Unlock(RyTexture* t)
{
    // Checks the order in the reader: the loading flag has to be set still when the levels are
    // unlocked. It needs at least one locked level to hold.
    EXPECT_NE(t->flags & RY_TEX_FLAG_LOADING, 0u);
    ++g_rec->unlocks;
}
void* Palette(RyTexture*)
{
    g_rec->order.push_back("palette");
    return g_rec->palette.data();
}
void Post(RyTexture*)
{
    ++g_rec->posts;
}
const RyTexReadOps kOps = {Create, Lock, Unlock, Palette, Post};

// Copies four bytes, so c must have four to read; "q\0\0\0" spells out its zeros for that reason.
uint32_t Code(const char* c)
{
    uint32_t v;
    std::memcpy(&v, c, 4);
    return v;
}

using ry::test::TextureHeader;

// Level bytes numbered so each level's content is recognisable.
std::string Body(const std::vector<uint32_t>& sizes)
{
    // Sizes {64, 16} give 64 bytes of value 1, then 16 of value 2. The values stay clear of 0xEE,
    // which Written takes as the end.
    std::string s;
    for (size_t i = 0; i < sizes.size(); ++i)
        s.append(sizes[i], char(i + 1));
    return s;
}

// Installs the recorder around each test and offers the two helpers the memory tests share.
class TexReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_rec = &rec;
        RyTexReadSetOps(&kOps);
    }
    void TearDown() override
    {
        // Puts the system's operations back before g_rec goes null, as the recording ones
        // dereference it.
        RyTexReadSetOps(nullptr);
        g_rec = nullptr;
    }
    // Reports how far the cursor moved on failure as well, so refused files can be checked for
    // overrunning.
    int ReadMemory(const std::string& file, size_t* consumed)
    {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(file.data());
        const uint8_t* cursor = start;
        int id = RyTexRead(&cursor, start + file.size(), 0, 0);
        *consumed = size_t(cursor - start);
        return id;
    }
    // The bytes of lock i that differ from the fill, counted from the start.
    size_t Written(size_t i) const
    {
        // Counts up to the first fill byte, so the content under test must not contain 0xEE
        // itself.
        const std::vector<uint8_t>& b = rec.levels[i];
        size_t n = 0;
        while (n < b.size() && b[n] != 0xEE)
            ++n;
        return n;
    }
    Recorder rec;
};

struct LevelCase {
    const char* what;
    uint32_t w, h, levels, pixelFlags;
    const char* code;
    uint32_t format;
    std::vector<uint32_t> sizes;
};

// The sizes follow from halving each side down to 1. DXT1 at 64x64 starts with 64 * 64 / 2 = 2048
// and stays at 8 from 4x4 on. The 256x16 case reaches height 1 at 16x1 with 64 bytes, after which
// only the width halves: 32, 16, 8, 4.
TEST_F(TexReadTest, LevelsReadInTheirSizesFromMemory)
{
    const LevelCase cases[] = {
        {"DXT1 64x64", 64, 64, 7, 0x4, "DXT1", 1, {2048, 512, 128, 32, 8, 8, 8}},
        {"direct 256x16", 256, 16, 9, 0x40, "\0\0\0\0", 7, {16384, 4096, 1024, 256, 64, 32, 16, 8, 4}},
        {"DXT5 8x8", 8, 8, 3, 0x4, "DXT5", 6, {64, 16, 16}},
        {"DXT3 takes DXT5 sizes", 8, 8, 2, 0x4, "DXT3", 4, {64, 16}},
        {"BANN 4x2", 4, 2, 2, 0x4, "BANN", 14, {16, 4}},
        {"64-bit float", 2, 2, 1, 0x4, "q\0\0\0", 8, {32}},
        {"128-bit float", 2, 2, 1, 0x4, "t\0\0\0", 9, {64}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so g_rec stays valid while the ids start at 40 again.
        rec = Recorder{};
        // The four bytes of "tail" belong to no level; the cursor must stop in front of them.
        std::string file = TextureHeader(c.w, c.h, c.levels, c.pixelFlags, Code(c.code)) + Body(c.sizes) + "tail";
        size_t consumed = 0;
        EXPECT_EQ(ReadMemory(file, &consumed), 40);
        ASSERT_EQ(rec.creates.size(), 1u);
        EXPECT_EQ(rec.creates[0], (std::vector<uint32_t>{c.format, c.w, c.h, c.levels, 0, 0}));
        ASSERT_EQ(rec.levels.size(), c.sizes.size());
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(Written(i), c.sizes[i]) << "level " << i;
            EXPECT_EQ(rec.levels[i][0], uint8_t(i + 1));
        }
        EXPECT_EQ(consumed, file.size() - 4);
        EXPECT_EQ(rec.unlocks, 1);
        EXPECT_EQ(rec.posts, 0);
        EXPECT_EQ(rec.textures[0].flags & RY_TEX_FLAG_LOADING, 0u);
    }
}

// The first cases set two flags, or a flag with a contradicting code: 0x40 beats 0x20, 0x20 beats
// 0x08, and DXT5 is ignored beside 0x08.
TEST_F(TexReadTest, FormatSelectionTestsFlagsBeforeTheCode)
{
    struct {
        uint32_t pixelFlags;
        const char* code;
        uint32_t format;
    } cases[] = {
        {0x40 | 0x20, "DXT1", 7}, {0x20 | 0x08, "DXT1", 12}, {0x08, "DXT5", 13}, {0x4, "DXT2", 3},
        {0x4, "DXT4", 5},         {0x4, "PAL4", 13},         {0x4, "PAL8", 12},
    };
    for (const auto& c : cases) {
        RyTexFileHeader h;
        std::string file = TextureHeader(4, 4, 1, c.pixelFlags, Code(c.code));
        ASSERT_TRUE(RyTexFileHeaderParse(reinterpret_cast<const uint8_t*>(file.data()), &h)) << c.code;
        EXPECT_EQ(h.format, c.format) << c.code << " " << c.pixelFlags;
    }
}

// Both headers store 0 levels. Only the second sets 0x20000, so the first becomes 1 and the second
// stays 0 for the texture system to settle.
TEST_F(TexReadTest, LevelCountZeroFollowsTheHeaderFlag)
{
    RyTexFileHeader h;
    std::string plain = TextureHeader(4, 4, 0, 0x40, 0);
    ASSERT_TRUE(RyTexFileHeaderParse(reinterpret_cast<const uint8_t*>(plain.data()), &h));
    EXPECT_EQ(h.levels, 1u);
    std::string valid = TextureHeader(4, 4, 0, 0x40, 0, 0x20000);
    ASSERT_TRUE(RyTexFileHeaderParse(reinterpret_cast<const uint8_t*>(valid.data()), &h));
    EXPECT_EQ(h.levels, 0u);
}

// Format 12 takes one byte per pixel, so each face is 16 bytes for 4x4 and 4 for 2x2. Lower-case
// letters mark the first level, upper-case the second, and the 512-byte palette comes once after
// the sixth face.
TEST_F(TexReadTest, CubeMapReadsSixFacesBeforeThePalette)
{
    const uint32_t allFaces = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
    std::string body;
    for (int face = 0; face < 6; ++face)
        body += std::string(16, char('a' + face)) + std::string(4, char('A' + face));
    std::string pal(512, 'p');
    std::string file = TextureHeader(4, 4, 2, 0x20, 0, 0, 0x8, allFaces) + body + pal;
    size_t consumed = 0;
    EXPECT_EQ(ReadMemory(file, &consumed), 40);
    EXPECT_EQ(rec.creates[0][4], RY_TEX_FLAG_CUBE);
    ASSERT_EQ(rec.locks.size(), 12u);
    for (uint32_t i = 0; i < 12; ++i) {
        // Faces are the outer loop: lock 7 must be face 3, level 1.
        EXPECT_EQ(rec.locks[i], std::make_pair(i / 2, i % 2));
        EXPECT_EQ(Written(i), i % 2 ? 4u : 16u);
        EXPECT_EQ(rec.levels[i][0], uint8_t(i % 2 ? 'A' + i / 2 : 'a' + i / 2));
    }
    EXPECT_EQ(rec.order.back(), "palette");
    EXPECT_EQ(std::string(rec.palette.begin(), rec.palette.end()), pal);
    EXPECT_EQ(consumed, file.size());

    // Without the complex-surface bit, or with a face missing, it is one face.
    for (auto [caps, caps2] : {std::pair<uint32_t, uint32_t>{0, allFaces}, {0x8, allFaces & ~0x4000u}}) {
        RyTexFileHeader h;
        std::string other = TextureHeader(4, 4, 1, 0x40, 0, 0, caps, caps2);
        ASSERT_TRUE(RyTexFileHeaderParse(reinterpret_cast<const uint8_t*>(other.data()), &h));
        EXPECT_FALSE(h.cube);
    }
}

// Format 13 packs two pixels into a byte: 4 * 4 / 2 = 8 bytes of level, then 32 of palette. Index
// 31 is the last byte written and 32 still shows the fill.
TEST_F(TexReadTest, FourBitPaletteIs32Bytes)
{
    std::string file = TextureHeader(4, 4, 1, 0x08, 0) + std::string(8, 'x') + std::string(32, 'p') + "more";
    size_t consumed = 0;
    EXPECT_EQ(ReadMemory(file, &consumed), 40);
    EXPECT_EQ(consumed, file.size() - 4);
    EXPECT_EQ(rec.palette[31], 'p');
    EXPECT_EQ(rec.palette[32], 0xEE);
}

// The header leaves the count open and the recorder picks 3, so the reader must loop over the
// texture's count, not the header's 0. The levels are 16 * 16 * 4 = 1024, then 256 and 64.
TEST_F(TexReadTest, TheCreatedTextureDecidesLevelsAndSize)
{
    rec.chosenLevels = 3;
    std::string file = TextureHeader(16, 16, 0, 0x40, 0, 0x20000) + Body({1024, 256, 64});
    size_t consumed = 0;
    EXPECT_EQ(ReadMemory(file, &consumed), 40);
    EXPECT_EQ(rec.creates[0][3], 0u);
    EXPECT_EQ(rec.levels.size(), 3u);
    EXPECT_EQ(consumed, file.size());
}

// Covers both ends of the size limits, a code without a format, and sources shorter than a header.
// With 127 bytes the cursor still moves before the read fails, hence the check for at most the
// file's size.
TEST_F(TexReadTest, BadHeadersAreRefusedBeforeAnyTextureIsMade)
{
    struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"zero width", TextureHeader(0, 4, 1, 0x40, 0)},
        {"zero height", TextureHeader(4, 0, 1, 0x40, 0)},
        {"oversized width", TextureHeader(RY_TEX_FILE_MAX_SIZE + 1, 4, 1, 0x40, 0)},
        {"huge height", TextureHeader(4, 0xFFFFFFFF, 1, 0x40, 0)},
        {"too many levels", TextureHeader(4, 4, RY_TEX_FILE_MAX_LEVELS + 1, 0x40, 0)},
        {"unknown format", TextureHeader(4, 4, 1, 0x4, Code("ABCD"))},
        {"short header", TextureHeader(4, 4, 1, 0x40, 0).substr(0, 127)},
        {"empty", std::string()},
    };
    for (const auto& c : cases) {
        size_t consumed = 0;
        EXPECT_EQ(ReadMemory(c.file, &consumed), -1) << c.what;
        EXPECT_LE(consumed, c.file.size());
    }
    EXPECT_TRUE(rec.creates.empty());

    const uint8_t* null = nullptr;
    // No memory behind the cursor, then neither cursor nor handle: both fail before a header is
    // read.
    EXPECT_EQ(RyTexRead(&null, null, 0, 0), -1);
    EXPECT_EQ(RyTexRead(nullptr, nullptr, 0, 0), -1);
    EXPECT_TRUE(rec.creates.empty());
}

// The header is good, so creation is tried; after the refusal no level may be locked.
TEST_F(TexReadTest, RefusedCreationFails)
{
    rec.refuse = true;
    std::string file = TextureHeader(4, 4, 1, 0x40, 0) + std::string(64, 'x');
    size_t consumed = 0;
    EXPECT_EQ(ReadMemory(file, &consumed), -1);
    EXPECT_EQ(rec.locks.size(), 0u);
}

// The first level needs 8 * 8 * 4 = 256 bytes but only 100 are left after the header. The copy
// ends there, yet the levels are unlocked and the id is returned.
TEST_F(TexReadTest, ShortMemoryStopsAtItsEndAndKeepsTheTexture)
{
    std::string full = TextureHeader(8, 8, 2, 0x40, 0) + Body({256, 64});
    std::string file = full.substr(0, 128 + 100);
    // The bytes after the entry must not be read: the read stops at end.
    std::string buffer = file + std::string(300, 'Z');
    const uint8_t* start = reinterpret_cast<const uint8_t*>(buffer.data());
    const uint8_t* cursor = start;
    EXPECT_EQ(RyTexRead(&cursor, start + file.size(), 0, 0), 40);
    EXPECT_EQ(cursor, start + file.size());
    ASSERT_EQ(rec.levels.size(), 1u); // the second level is never locked
    EXPECT_EQ(Written(0), 100u);
    EXPECT_EQ(rec.unlocks, 1);
}

// A 1x1 level of format 7 is four bytes, the smallest whole file for this format. The other reads
// pass 0 and expect no post.
TEST_F(TexReadTest, PostFlagPostsTheTexture)
{
    std::string file = TextureHeader(1, 1, 1, 0x40, 0) + "abcd";
    const uint8_t* start = reinterpret_cast<const uint8_t*>(file.data());
    const uint8_t* cursor = start;
    EXPECT_EQ(RyTexRead(&cursor, start + file.size(), 0, 1), 40);
    EXPECT_EQ(rec.posts, 1);
}

// Level sizes are 8 * 8 / 2 = 32 and 4 * 4 / 2 = 8, so the image pointer must end exactly at the
// end of the file.
TEST_F(TexReadTest, DdsImageFromMemory)
{
    std::string file = TextureHeader(8, 8, 2, 0x4, Code("DXT1")) + Body({32, 8});
    const uint8_t* image = reinterpret_cast<const uint8_t*>(file.data());
    EXPECT_EQ(RyTexLoadDDS(&image, file.size(), nullptr, 0), 40);
    EXPECT_EQ(image, reinterpret_cast<const uint8_t*>(file.data()) + file.size());
    EXPECT_EQ(rec.creates[0][0], 1u);
    const uint8_t* none = nullptr;
    EXPECT_EQ(RyTexLoadDDS(&none, 10, nullptr, 0), -1);
}

// Adds files to read from; the textures are still the recorder's.
class TexFileTest : public TexReadTest {
protected:
    ry::test::FileLayerRoot root;
};

// The platform tag and extension are added when missing, not doubled when present, and matched
// without regard to case. The recorder is not reset, so the three loads give 40, 41 and 42.
TEST_F(TexFileTest, LoadsByPlatformName)
{
    std::string file = TextureHeader(4, 4, 2, 0x40, 0) + Body({64, 16}) + "tail";
    root.Write("stuff\\gradient_RUV.tex", file);
    EXPECT_EQ(RyTexLoadFile("stuff\\gradient"), 40);
    ASSERT_EQ(rec.levels.size(), 2u);
    EXPECT_EQ(Written(0), 64u);
    EXPECT_EQ(Written(1), 16u);
    EXPECT_EQ(RyTexLoadFile("stuff\\gradient_RUV.tex"), 41);
    EXPECT_EQ(RyTexLoadFileGame("STUFF\\GRADIENT_ruv.TEX"), 42);
    // Shows that the loader leaves no file open behind it.
    EXPECT_EQ(RyFileOpenCount(), 0);

    EXPECT_EQ(RyTexLoadFile("stuff\\"), 0);
    EXPECT_EQ(RyTexLoadFile("stuff\\missing"), 0);
    EXPECT_EQ(RyTexLoadFile(nullptr), 0);
    // The failed names above must not have reached creation.
    EXPECT_EQ(rec.creates.size(), 3u);
}

TEST_F(TexFileTest, OpenHandleReadsAndStopsAtTheEndOfAShortFile)
{
    std::string file = TextureHeader(8, 8, 2, 0x40, 0) + Body({256, 64}) + std::string(512, 'n');
    // Ends 10 bytes into the second level. The first was complete, so the second is locked here,
    // unlike in the short memory test.
    root.Write("t.tex", file.substr(0, 128 + 256 + 10));
    const uint32_t handle = RyFileOpen("t.tex", 0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(RyTexReadFile(nullptr, handle, 0), 40);
    EXPECT_EQ(Written(0), 256u);
    EXPECT_EQ(Written(1), 10u);
    EXPECT_EQ(rec.unlocks, 1);
    RyFileClose(handle);

    // Two textures back to back in one file: the second starts where the first ends.
    std::string two = TextureHeader(2, 2, 1, 0x40, 0) + Body({16}) + TextureHeader(1, 1, 1, 0x40, 0) + "wxyz";
    root.Write("two.tex", two);
    const uint32_t h2 = RyFileOpen("two.tex", 0);
    ASSERT_NE(h2, 0u);
    EXPECT_EQ(RyTexReadFile(nullptr, h2, 0), 41);
    // The handle keeps its position between calls: the first texture ends at 128 + 16 = 144, where
    // this read finds the next header.
    EXPECT_EQ(RyTexReadFile(nullptr, h2, 0), 42);
    EXPECT_EQ(rec.levels.back()[0], 'w');
    RyFileClose(h2);
}

TEST_F(TexFileTest, LevelThatCannotBeLockedIsSkipped)
{
    // A lock that gives no memory still consumes the level's bytes.
    static const RyTexReadOps kNoLock = {
        Create, [](RyTexture*, uint32_t, uint32_t) -> void* { return nullptr; }, Unlock, Palette, Post};
    // TearDown puts the usual operations back, so the fixture needs no extra cleaning up.
    RyTexReadSetOps(&kNoLock);
    std::string file = TextureHeader(4, 4, 1, 0x40, 0) + Body({64}) + "next";
    root.Write("s.tex", file);
    const uint32_t handle = RyFileOpen("s.tex", 0);
    EXPECT_EQ(RyTexReadFile(nullptr, handle, 0), 40);
    // Header plus one 4x4 level of 64 bytes: the skipped level moved the file on as if it had been
    // stored.
    EXPECT_EQ(RyFileGetPos(handle), 128 + 64);
    RyFileClose(handle);
}

} // namespace
