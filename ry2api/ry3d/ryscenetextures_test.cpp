/*
 * Drives RySceneTexturesCreate and RySceneLightmapsCombine against a test texture device and a
 * file held in memory. Desc and Block build matching descriptions and stored blocks, SceneFixture
 * hangs them on a scene record, and Open gives the section its file. The tests then follow the
 * handles in the scene's table back to textures and compare their pixels with the bytes that went
 * in. The file position and the pixels of a later entry show how much of the file an earlier entry
 * consumed. The loading flag, the placeholder switch and the settings are globals, so the fixture
 * resets them for each test.
 */
#include "ry2api/ry3d/ryscenetextures.h"

#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The identity is sixteen rising bytes starting at idByte, so descriptions with different idBytes
// differ in identity and those with the same one match. An idByte of 0 leaves the identity all
// zero.
RyTexDesc Desc(uint32_t type, int32_t w, int32_t h, uint32_t levels, uint8_t idByte, uint32_t flags = 0)
{
    RyTexDesc d{};
    if (idByte)
        for (int i = 0; i < 16; ++i)
            d.identity[i] = uint8_t(idByte + i);
    d.width = w;
    d.height = h;
    d.type = type;
    d.levels = levels;
    d.descVersion = 6;
    d.flags = flags;
    return d;
}

// Gives the size functions the texture as the file stores it, before levels are dropped. Bit 0 of
// the description's flags marks a cube, which changes the block's size.
RyTexture AsStored(const RyTexDesc& d)
{
    RyTexture t{};
    t.format = d.type;
    t.width = uint16_t(d.width);
    t.height = uint16_t(d.height);
    t.levels = uint8_t(d.levels);
    t.flags = (d.flags & 1) ? RY_TEX_FLAG_CUBE : 0;
    return t;
}

// The stored block of a description, each byte telling its place.
std::string Block(const RyTexDesc& d, uint8_t seed)
{
    const RyTexture s = AsStored(d);
    std::string b(RY_TEX_BLOCK_HEADER, char(0xAB));
    // This count includes the header, so the loop starts behind the header and the string ends up
    // exactly this long.
    const uint64_t bytes = RyTexBlockBytes(&s);
    // The term i * 7 alone repeats after 256 bytes; adding i >> 8 shifts each following page by
    // one, so data read from a wrong offset does not compare equal by accident.
    for (uint64_t i = RY_TEX_BLOCK_HEADER; i < bytes; ++i)
        b.push_back(char(seed + i * 7 + (i >> 8)));
    return b;
}

// A scene record holding only what the texture section reads.
struct SceneFixture {
    RyGScene scene;
    RyTexHeaderSet headers;
    std::vector<RyTexDesc> descs;
    std::vector<uint32_t> table;
    std::vector<RyLightmapRecord> lightmaps;
    RyArenaArray<RyLightmapRecord> lightmapArray;

    // The pointers are taken after the vectors have their final size. Growing descs or table later
    // could move them and leave the scene with stale pointers.
    void Set(const std::vector<RyTexDesc>& d)
    {
        descs = d;
        table.assign(d.size(), 0);
        headers.descs.data = descs.data();
        headers.descs.count = uint32_t(descs.size());
        scene.texHeaders = &headers;
        scene.texHandles = table.data();
        scene.texCount = uint32_t(table.size());
    }
    // The records are copied, so the combine step changes the fixture's list and the caller's own
    // records keep their values.
    void SetLightmaps(const std::vector<RyLightmapRecord>& l)
    {
        lightmaps = l;
        lightmapArray.data = lightmaps.data();
        lightmapArray.count = uint32_t(lightmaps.size());
        scene.lightmaps = &lightmapArray;
    }
};

class SceneTextures : public ry::test::TexDeviceTest {
protected:
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        RySetLoadingFlag(0);
        RyMissingTexturePlaceholder = 0;
        RyEngineSettings.useHires = 0;
    }
    void TearDown() override
    {
        // Closed here, while data_ still exists, because the memory file was opened on its bytes.
        if (file_)
            RyFileClose(file_);
        RySetLoadingFlag(0);
        RyMissingTexturePlaceholder = 0;
        TexDeviceTest::TearDown();
    }
    // The bytes are kept in data_ so the pointer handed to the file outlives this call. Only the
    // last handle is remembered: a test that opens a second file closes the first one itself.
    uint32_t Open(const std::string& bytes)
    {
        data_ = bytes;
        file_ = RyFileMemOpen(data_.data(), uint32_t(data_.size()), 0);
        return file_;
    }
    std::string data_;
    uint32_t file_ = 0;
};

TEST_F(SceneTextures, LoadingFlagMakesSharedPlaceholdersAndReadsNothing)
{
    SceneFixture f;
    std::vector<RyTexDesc> d;
    // Ten different identities, so sharing cannot come from equal descriptions but only from the
    // placeholder.
    for (int i = 0; i < 10; ++i)
        d.push_back(Desc(7, 16, 16, 1, uint8_t(i + 1)));
    f.Set(d);
    const uint32_t file = Open(Block(d[0], 1));
    RySetLoadingFlag(1);
    EXPECT_EQ(RySceneTexturesCreate(file, &f.scene, 0), 1);
    RyTexHardware* hw = nullptr;
    for (uint32_t h : f.table) {
        RyTexture* t = RyTexFromHandle(int32_t(h));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, 1u);
        EXPECT_EQ(t->width, 64);
        // The first entry's hardware record becomes the one that the other nine are compared with.
        if (!hw)
            hw = t->hardwareRecord;
        EXPECT_EQ(t->hardwareRecord, hw);
    }
    ASSERT_NE(hw, nullptr);
    // One reference for each of the ten entries and none beyond them.
    EXPECT_EQ(hw->referenceCount, 10);
    // The file holds a block for the first entry, yet the position has not moved.
    EXPECT_EQ(RyFileGetPos(file), 0);
}

TEST_F(SceneTextures, LevelDropAppliesOnlyToLargeFlatChains)
{
    // Only the first case drops levels: 256 is larger than 128 and 9 levels are enough, so 2 go,
    // leaving width 256 >> 2 = 64 and 9 - 2 = 7 levels. The others keep their size: a drop of 0, a
    // width of exactly 128, a chain of 4 levels, and a cube with 2.
    struct Case {
        RyTexDesc d;
        uint32_t drop;
        uint16_t width;
        uint8_t levels;
    } cases[] = {
        {Desc(1, 256, 256, 9, 1), 2, 64, 7},
        {Desc(1, 256, 256, 9, 2), 0, 256, 9},
        {Desc(1, 128, 128, 8, 3), 2, 128, 8},
        {Desc(7, 256, 256, 4, 4), 2, 256, 4},
        {Desc(7, 256, 256, 2, 5, 1), 2, 256, 2},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        // The small second texture is there to show where reading went on after the first block.
        f.Set({c.d, Desc(7, 4, 4, 1, 0x70)});
        const std::string first = Block(c.d, 9), second = Block(f.descs[1], 3);
        const uint32_t file = Open(first + second);
        RySceneTexturesCreate(file, &f.scene, c.drop);
        RyTexture* t = RyTexFromHandle(int32_t(f.table[0]));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->levels, c.levels);
        // The pixels of the first created level are the stored level the drop leaves.
        const RyTexture s = AsStored(c.d);
        const uint32_t n = c.d.levels - c.levels;
        // With two DXT1 levels dropped from 256 x 256, the offset grows by 32768 and 8192 bytes
        // behind the header, and the 64 x 64 level found there takes 2048.
        uint64_t at = RY_TEX_BLOCK_HEADER;
        for (uint32_t l = 0; l < n; ++l)
            at += RyTexLevelSize(s.format, s.width, s.height, l);
        const uint64_t size = RyTexLevelSize(s.format, s.width, s.height, n);
        EXPECT_EQ(ReadLevel(t, 0, 0, size_t(size)), first.substr(size_t(at), size_t(size)));
        // The next block was read from its own start.
        RyTexture* u = RyTexFromHandle(int32_t(f.table[1]));
        ASSERT_NE(u, nullptr);
        // This fails if the dropped levels were left unread, since the second block would then
        // start inside the first. 4 x 4 pixels of 4 bytes make the 64.
        EXPECT_EQ(ReadLevel(u, 0, 0, 64), second.substr(RY_TEX_BLOCK_HEADER, 64));
        // Each case opens its own file, so this one is closed first; the zero keeps TearDown from
        // closing it again.
        RyFileClose(file_);
        file_ = 0;
        for (uint32_t h : f.table)
            RyTexDestroy(RyTexFromHandle(int32_t(h)));
    }
}

TEST_F(SceneTextures, EqualIdentitiesReadOneBlockAndConsumeTheOther)
{
    SceneFixture f;
    // a and b have the same identity, but their blocks get different seeds, which tells whose
    // pixels the shared texture received.
    RyTexDesc a = Desc(7, 8, 8, 2, 0x20), b = a, cube = Desc(7, 4, 4, 1, 0x40, 1), last = Desc(7, 4, 4, 1, 0x50);
    f.Set({a, b, cube, last});
    const std::string blockA = Block(a, 1), blockB = Block(b, 2), blockCube = Block(cube, 3), blockLast = Block(last, 4);
    const uint32_t file = Open(blockA + blockB + blockCube + blockLast);
    RySceneTexturesCreate(file, &f.scene, 0);
    RyTexture* ta = RyTexFromHandle(int32_t(f.table[0]));
    RyTexture* tb = RyTexFromHandle(int32_t(f.table[1]));
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(ta->hardwareRecord, tb->hardwareRecord);
    EXPECT_EQ(ta->hardwareRecord->referenceCount, 2);
    // Both entries show the first block's pixels; the block of b is passed over.
    EXPECT_EQ(ReadLevel(tb, 0, 0, 256), blockA.substr(RY_TEX_BLOCK_HEADER, 256));
    RyTexture* tc = RyTexFromHandle(int32_t(f.table[2]));
    ASSERT_NE(tc, nullptr);
    // The six faces of the cube lie one after another behind a single header, 64 bytes each.
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(ReadLevel(tc, 0, face, 64), blockCube.substr(RY_TEX_BLOCK_HEADER + 64 * face, 64)) << face;
    EXPECT_EQ(ReadLevel(RyTexFromHandle(int32_t(f.table[3])), 0, 0, 64), blockLast.substr(RY_TEX_BLOCK_HEADER, 64));
    // The position at the very end shows that all four blocks were consumed, including the one
    // that was not used.
    EXPECT_EQ(RyFileGetPos(file), int64_t(data_.size()));
}

TEST_F(SceneTextures, SharedTexturesFoundPlaceholderOrNone)
{
    // A loaded texture that a scene names by identity.
    RyTexDesc loaded = Desc(7, 16, 16, 1, 0x60);
    RyTexture* original = RyTexCreate(7, 16, 16, 0, 1, false, false, 0, loaded.identity, nullptr);
    ASSERT_NE(original, nullptr);

    SceneFixture f;
    RyTexDesc found = loaded;
    found.type = 1; // the loaded texture's own values win
    // Value 16 in flags marks a shared texture, which is looked up by identity and has no block in
    // the file.
    found.flags = 16;
    RyTexDesc missing = Desc(7, 16, 16, 1, 0x61, 16);
    // Type 0 cannot be made into a texture, which separates the placeholder path from the path
    // that uses the description.
    RyTexDesc failing = Desc(0, 16, 16, 1, 0x62, 16);
    RyTexDesc skipped = Desc(7, 8, 8, 1, 0x63);
    skipped.flags2 = 8;
    RyTexDesc after = Desc(7, 4, 4, 1, 0x64);
    f.Set({found, missing, failing, skipped, after});
    // A value that no creation put there: finding it again proves that the skipped entry is not
    // written at all, not even with 0.
    f.table[3] = 77;
    // The file holds one block for five entries. If any of the first four tried to read, the last
    // would not get its pixels.
    const std::string last = Block(after, 5);
    const uint32_t file = Open(last);

    RyMissingTexturePlaceholder = 1;
    RySceneTexturesCreate(file, &f.scene, 0);
    RyTexture* t0 = RyTexFromHandle(int32_t(f.table[0]));
    ASSERT_NE(t0, nullptr);
    // The found texture is a second texture on the original's hardware record, not a new load.
    EXPECT_EQ(t0->hardwareRecord, original->hardwareRecord);
    EXPECT_EQ(t0->format, 7u);
    EXPECT_NE(t0->flags & RY_TEX_FLAG_SHARED_SCENE, 0u);
    RyTexture* t1 = RyTexFromHandle(int32_t(f.table[1]));
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->format, 1u);
    EXPECT_EQ(t1->width, 32);
    EXPECT_EQ(t1->height, 32);
    EXPECT_EQ(t1->levels, 1);
    EXPECT_NE(f.table[2], 0u);   // a placeholder whatever the description said
    EXPECT_EQ(f.table[3], 77u);  // no texture for this entry
    EXPECT_EQ(ReadLevel(RyTexFromHandle(int32_t(f.table[4])), 0, 0, 64), last.substr(RY_TEX_BLOCK_HEADER, 64));

    // Without the placeholder switch a missing shared texture keeps its own
    // description, and one that cannot be made leaves 0; neither has a block.
    RyMissingTexturePlaceholder = 0;
    // (Fresh identities: the placeholders above keep theirs and would be found.)
    SceneFixture g;
    g.Set({Desc(7, 16, 16, 1, 0x71, 16), Desc(0, 16, 16, 1, 0x72, 16), after});
    // The first run read the file to its end, so the same bytes are opened again from the start.
    RyFileClose(file_);
    const uint32_t again = Open(last);
    RySceneTexturesCreate(again, &g.scene, 0);
    RyTexture* own = RyTexFromHandle(int32_t(g.table[0]));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->format, 7u);
    EXPECT_EQ(own->width, 16);
    EXPECT_EQ(g.table[1], 0u);
    EXPECT_EQ(ReadLevel(RyTexFromHandle(int32_t(g.table[2])), 0, 0, 64), last.substr(RY_TEX_BLOCK_HEADER, 64));
}

TEST_F(SceneTextures, ABlockThatEndsEarlyEndsTheSection)
{
    SceneFixture f;
    RyTexDesc a = Desc(7, 8, 8, 1, 0x11), b = Desc(7, 8, 8, 1, 0x12), c = Desc(7, 4, 4, 1, 0x13);
    f.Set({a, b, c});
    std::string bytes = Block(a, 1) + Block(b, 2);
    // Cutting 10 bytes leaves the second block's pixels incomplete and no bytes at all for the
    // third.
    bytes.resize(bytes.size() - 10);
    const uint32_t file = Open(bytes);
    RySceneTexturesCreate(file, &f.scene, 0);
    EXPECT_NE(f.table[0], 0u);
    EXPECT_EQ(f.table[2], 0u);
    EXPECT_LE(RyFileGetPos(file), int64_t(bytes.size()));
}

TEST_F(SceneTextures, LightmapTriplesCombineOnceIntoTheAverage)
{
    // Three 8 x 8 DXT1 sources made by libsquish from flat colours.
    auto dxt = [](uint8_t r, uint8_t g, uint8_t b) {
        std::string level(32, 0);
        uint8_t rgba[64];
        for (int i = 0; i < 16; ++i) {
            // Red rises and blue falls by one per pixel, so a block is not a single colour. The
            // starting values leave room for the 15 steps without wrapping.
            rgba[4 * i] = uint8_t(r + i);
            rgba[4 * i + 1] = g;
            rgba[4 * i + 2] = uint8_t(b - i);
            rgba[4 * i + 3] = 255;
        }
        // An 8 x 8 DXT1 level is four blocks of 8 bytes; all four are the same here.
        for (int k = 0; k < 4; ++k)
            squish::Compress(rgba, &level[8 * k], squish::kDxt1);
        return level;
    };
    const std::string la = dxt(200, 10, 90), lb = dxt(20, 120, 200), lc = dxt(90, 250, 30);
    SceneFixture f;
    RyTexDesc a = Desc(1, 8, 8, 1, 0x30), b = Desc(1, 8, 8, 1, 0x31), c = Desc(1, 8, 8, 1, 0x32),
              single = Desc(1, 8, 8, 1, 0x33);
    f.Set({a, b, c, single});
    const std::string header(RY_TEX_BLOCK_HEADER, 0);
    const uint32_t file = Open(header + la + header + lb + header + lc + header + la);
    RySceneTexturesCreate(file, &f.scene, 0);
    const uint32_t ha = f.table[0], hb = f.table[1], hc = f.table[2], hs = f.table[3];
    ASSERT_TRUE(ha && hb && hc && hs);

    RyLightmapRecord triple{};
    // Type 6 is a record with three sources in threeIds; after combining it is type 5 with one
    // handle in oneId.
    triple.type = 6;
    triple.threeIds[0] = int32_t(ha);
    triple.threeIds[1] = int32_t(hb);
    triple.threeIds[2] = int32_t(hc);
    RyLightmapRecord same{};
    same.type = 6;
    // Three equal handles need no averaging: the record should simply take that handle.
    same.threeIds[0] = same.threeIds[1] = same.threeIds[2] = int32_t(hs);
    RyLightmapRecord broken{};
    broken.type = 6;
    broken.threeIds[0] = int32_t(hs);
    broken.threeIds[1] = 999;
    broken.threeIds[2] = int32_t(hs);
    // The triple appears twice, with another record between, to check that the second finds the
    // texture made for the first.
    f.SetLightmaps({triple, same, triple, broken});
    RySceneLightmapsCombine(&f.scene, &f.scene);

    const RyLightmapRecord* r = f.lightmaps.data();
    EXPECT_EQ(r[0].type, 5);
    EXPECT_EQ(r[2].type, 5);
    EXPECT_EQ(r[0].oneId, r[2].oneId);
    EXPECT_EQ(r[0].threeIds[0], 0);
    EXPECT_EQ(r[1].type, 5);
    EXPECT_EQ(r[1].oneId, int32_t(hs));
    EXPECT_EQ(r[3].type, 6); // sources not all live: left as it was
    // The combined texture takes the table place of the first source, and the places of the other
    // two become 0.
    EXPECT_EQ(f.table[0], uint32_t(r[0].oneId));
    EXPECT_EQ(f.table[1], 0u);
    EXPECT_EQ(f.table[2], 0u);
    EXPECT_EQ(RyTexFromHandle(int32_t(hb)), nullptr);

    std::string want(32, 0);
    for (int k = 0; k < 4; ++k) {
        uint8_t ta[64], tb[64], tc[64], avg[64];
        squish::Decompress(ta, &la[8 * k], squish::kDxt1);
        squish::Decompress(tb, &lb[8 * k], squish::kDxt1);
        squish::Decompress(tc, &lc[8 * k], squish::kDxt1);
        // The same average as the combine step: each byte of the decoded pixels on its own,
        // divided as integers. Bytes 200, 20 and 90 give 310 / 3 = 103, and an alpha of 255 stays
        // 255.
        for (int i = 0; i < 64; ++i)
            avg[i] = uint8_t((ta[i] + tb[i] + tc[i]) / 3);
        squish::Compress(avg, &want[8 * k], squish::kDxt1);
    }
    EXPECT_EQ(ReadLevel(RyTexFromHandle(r[0].oneId), 0, 0, 32), want);

    // With the high-resolution setting nothing is combined.
    RyLightmapRecord again = triple;
    // The local triple still has type 6, because the earlier call changed only the fixture's copy.
    f.SetLightmaps({again});
    RyEngineSettings.useHires = 1;
    RySceneLightmapsCombine(&f.scene, &f.scene);
    EXPECT_EQ(f.lightmaps[0].type, 6);
    RyEngineSettings.useHires = 0;
}

} // namespace
