/*
 * Tests the scene-file loader from end to end. Helpers compose chunk streams byte by byte, the
 * fixture writes them to a file and loads them, and the checks read the resulting scene's fields,
 * pointers and counts. Loads go either into a heap arena (null position and limit) or into a
 * caller's bump region, and many tests compare the heap's used-block count and the arena slots
 * before and after. The chunk readers are one global table, so the fixture installs its doubles
 * before a test and restores the defaults after it. Later sections cover the set-up pass, and the
 * last one loads real textures on an emulated device and runs one scene update.
 */
#include "ry2api/ry3d/ryscenefile.h"

#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/ry3d/ryscenetextures.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/ry3d/ryscenestream.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <strings.h>
#include <string>
#include <vector>

using ry::test::Channel;
using ry::test::CurveSet;
using ry::test::Locator;
using ry::test::SceneFile;
using ry::test::Skeleton;
using ry::test::StreamBytes;
using ry::test::Tanb;

namespace {

// Recording doubles of the chunk readers other subsystems own: each reads a
// reference word and, for a new object, one payload word. The animation
// chunks are read by their own readers.
std::vector<uint32_t> gForeignPayloads;

// Follows the stream's reference rule: a zero word means no object, leaves the field as it was and
// still counts as success. Any other word is taken as a new object, since the tests never send
// these readers a back reference. False means that the arena ran out or the object table is full,
// and the load then fails.
template <typename T>
bool ForeignObject(RyGScene*, T** field, RySceneArchive* a)
{
    uint32_t r = RyArchiveReadU32(a);
    if (!r) return true;
    // An empty record of the owner's type: the scene's release may visit it.
    auto* object = static_cast<T*>(RySceneAlloc(a, sizeof(T), alignof(T)));
    if (!object) return false;
    // The arena's memory is zero-filled, which is not the same as a constructed record: an array
    // member, for instance, starts with a pointer to the default arena. Running the constructor
    // gives the release code the values it expects.
    new (object) T();
    // Registration comes before the payload, so the object takes the next index in the shared
    // table and the numbers of later objects in the stream stay right. Without this entry every
    // back reference after the chunk would name the wrong object.
    if (!RyArchiveAddObject(a, object, 0xFFFFFFF1u, 1)) return false;
    *field = object;
    gForeignPayloads.push_back(RyArchiveReadU32(a));
    return true;
}
// Replaces just the three readers whose chunks the doubles can stand for. The table's other
// entries keep their present values, so the animation, locator and skeleton chunks go through the
// real readers.
void InstallDoubles()
{
    rySceneChunkReaders.mesh = ForeignObject<RySceneMeshSet>;
    rySceneChunkReaders.weightedMesh = ForeignObject<RySceneWeightedMeshSet>;
    rySceneChunkReaders.lights = ForeignObject<RySceneLightSet>;
}

// One material in its stored form at chunk version v.
struct StoredMaterial {
    uint32_t header0 = 0x11, header1 = 0x22;
    uint8_t options[64] = {};
    uint8_t passFlags[27] = {};
    uint8_t render[29] = {};
    // Scenes made without texture headers have an empty texture table, so index 7 is out of range
    // and must come out as 0. The same holds for the full scene with its two table entries.
    uint32_t specularTID = 7;
    // Links are material indices, and set-up grows the material array until they fit. With linkB
    // at 6 a set read at version 18 or later ends with at least seven materials, however few were
    // stored.
    uint32_t linkA = 5, linkB = 6;
    uint32_t tail0 = 0x3F800000; // colour red 1.0
};

// Writes the fields in the exact order the reader takes them, with each version test deciding
// whether a field exists at all. Nothing in the output marks the version, so the caller must pass
// the same v to the enclosing chunk; otherwise every later field is read from the wrong place.
std::string Material(uint32_t v, const StoredMaterial& m = StoredMaterial())
{
    StreamBytes b;
    // Texture ids shrink from four bytes to two at version 20. Twelve ids go through this lambda
    // at versions 19 and 20 (nine, one and two), which explains the 24 bytes between the 738 of
    // version 19 and the 714 of version 20.
    auto tid = [&](uint32_t value) {
        if (v >= 20)
            b.u16(value);
        else
            b.u32(value);
    };
    if (v >= 3) b.u32(m.header0);
    b.u32(m.header1);
    for (int k = 0; k < 64; ++k) {
        // The last four option bytes arrived one after another: 60 at version 2, 61 at 5, 62 at 6
        // and 63 at 7. A version 5 material therefore stores 62 option bytes, and one from version
        // 7 on stores all 64.
        if ((k == 60 && v < 2) || (k == 61 && v < 5) || (k == 62 && v < 6) || (k == 63 && v < 7)) continue;
        b.u8(m.options[k]);
    }
    for (uint8_t p : m.passFlags) b.u8(p);
    b.words({1, 2, 3, 4});                  // diffuse texture indices
    b.zeros(64);                            // four vectors
    for (int l = 0; l < 4; ++l) b.u8(1).u8(2).zeros(16);
    b.zeros(28 * 4);                        // wordsE, wordsC
    b.u8(9).u8(9).u8(9).u8(0);              // bytesA
    // Version 19 adds a ninth id to this run. The first one is the specular id, the one the tests
    // look at; the others are zero.
    for (int i = 0; i < (v >= 19 ? 9 : 8); ++i) tid(i == 0 ? m.specularTID : 0);
    b.zeros(3 * 4 + 7 * 4 + 4 + 9 * 4 + 7 + 3 * 4 + 4);
    tid(0);                                 // diffuse environment map
    b.zeros(8);
    if (v < 8) b.u8(0);
    b.zeros(36);
    tid(0);
    tid(0);
    b.zeros(24);
    if (v >= 5) b.u32(0);
    if (v >= 10) b.u8(1).u8(1).u8(0);
    if (v >= 14) b.u8(1).u8(16);
    // Outer fields.
    b.u32(0xA).u32(0xB);
    if (v >= 11) b.u32(0xC).u32(0xD);
    if (v >= 12) b.u32(0xE);
    b.u16(1).u16(2);
    if (v >= 4) b.u16(3);
    b.u16(10).u16(11);
    if (v >= 4) b.u16(12).u16(13);
    if (v >= 2) b.u32(0x55);
    // These flag bytes become bits of stateA: 1, 0, 1 go to bits 0 to 2, and the later 1, 0 to
    // bits 4 and 5. Before version 12 one more byte lies between the two groups and must be passed
    // over.
    b.u8(1).u8(0).u8(1);
    if (v < 12) b.u8(0);
    b.u8(1).u8(0);
    b.u8(4);                                // layer
    if (v < 12) b.u16(0);
    for (int i = 0; i < (v >= 13 ? 29 : 28); ++i) b.u8(m.render[i]);
    b.u32(m.tail0).zeros(36);
    b.u8(0x21).u8(0x22).u16(0x2324);
    if (v < 8) b.u16(0).u16(0);
    // From version 16 the material carries two bytes and four words more, from 17 the first link
    // and from 18 the second. A material without a stored link reads back as -1 for it, which
    // set-up takes as no link.
    if (v >= 16) {
        b.u8(0x31).u8(0x32).words({1, 2, 3, 4});
        if (v >= 17) b.u32(m.linkA);
    }
    if (v >= 18) b.u32(m.linkB);
    return b.s;
}

// A material set chunk: materials, two block words with their arrays, programs.
std::string MaterialSet(uint32_t v, uint32_t declared, const std::vector<std::string>& materials,
                        const std::string& blocksA = StreamBytes().null().s,
                        const std::string& programs = StreamBytes().u32(0).s)
{
    // Object order matters to tests that use back references. The set takes one index, a non-empty
    // material array the next, then the block array and its blocks; a null array takes none. The
    // declared count is written on its own and may be larger or smaller than the number of
    // materials that follow.
    StreamBytes b;
    b.newObject().chunk("UMTL", v).u32(declared);
    if (materials.empty()) {
        b.null();
    } else {
        b.count(static_cast<uint32_t>(materials.size()));
        for (const std::string& m : materials) b.bytes(m);
    }
    // The two block words frame the first block array, so a check of blockWordA also shows that
    // the materials before it were read to their exact length. The second block array is null
    // here.
    b.u32(0xB1).bytes(blocksA).u32(0xB2).null().bytes(programs);
    return b.s;
}

class SceneFileTest : public testing::Test {
protected:
    void SetUp() override { InstallDoubles(); }
    // Puts back a default-built reader table, because the table is global and a test may have
    // replaced other entries too, such as the script lookup. The recorded payloads are cleared for
    // the same reason.
    void TearDown() override
    {
        rySceneChunkReaders = RySceneChunkReaders();
        gForeignPayloads.clear();
    }

    // Loads the bytes from a real file into a heap arena.
    RyGScene* Load(const std::string& bytes, const char* name = "scene_ruv.gsc", const char* open = nullptr)
    {
        // The file is written under one name and may be opened under another, which lets a test
        // ask for a different platform's name. Null position and limit choose the heap arena, so
        // the result has to go through Unload or the scene's destroy.
        root_.Write(name, bytes);
        return RySceneLoad(nullptr, nullptr, open ? open : name);
    }
    RyGScene* Load(const SceneFile& file) { return Load(file.Bytes()); }
    // Takes null, so a test may call it after a load that was expected to work. Releasing the
    // blocks does nothing for a scene in a bump region, whose block list is null; the slot has to
    // be given back in both cases.
    static void Unload(RyGScene* scene)
    {
        if (!scene) return;
        // The slot pointer is copied out first because the scene record itself lies in the blocks
        // that the next call frees. Reading scene->arenaSlot afterwards would touch freed memory.
        RyArena* slot = scene->arenaSlot;
        RySceneReleaseHeapBlocks(scene);
        RySceneArenaSlotRelease(slot);
    }
    // Counts the used blocks of the global heap through its validation pass. The number is only
    // useful as a difference: take it before and after a load, once the file layer has already
    // claimed the blocks it keeps.
    static uint32_t UsedBlocks()
    {
        RyMemHeapCheck check{};
        RyMemHeapValidate(RyMemGlobalHeap(), &check);
        return check.usedBlocks;
    }

    ry::test::FileLayerRoot root_;
};

// The animated-locator set of the full scene: two locators on curve set 0,
// track 1 and "BSCB" group 1.
std::string FullLocators()
{
    StreamBytes b;
    b.newObject().chunk("ALA3", 2);
    // Both locators name group 1, which counts from 1 and so means the first group of the "BSCB"
    // chunk. The single track after them has a span of 40, and that becomes the locators' length
    // because neither the curve set nor the group gives a larger number.
    b.count(2).bytes(Locator(2, {1, 0, 1, 0, 1}, 1)).bytes(Locator(2, {0, 0, 0, 0, 0}, 1));
    b.count(1).u16(40).count(2).f32(1.0f).f32(5.0f).count(2).u8(1).u8(0);
    b.count(1).bytes(CurveSet({11}, StreamBytes().u32(0).u32(0).u32(0).u32(0).s, 1, {14, 14, 14, 14, 14, 14, 14, 14, 14}, {0}));
    return b.s;
}

// A scene with every chunk kind the reader knows, and the doubles' chunks.
SceneFile FullScene()
{
    SceneFile f;
    f.info = StreamBytes().chunk("INFO", 1).block("infoA").block("info-b").s;
    // The length is passed by hand because the text holds zero bytes. "alpha" starts at offset 0
    // and "beta" at 6 (five letters and a terminator), and these are the two name offsets used
    // throughout the scene; the block is 11 bytes long.
    f.names = StreamBytes().chunk("NTBL", 12).block(std::string("alpha\0beta\0", 11)).s;
    {
        StreamBytes b;
        b.newObject().chunk("TXGH", 4).wordArray({100, 200}).count(1);
        // The last four bytes are flags, and a flag byte is true for 1 to 127 only. So 1, 0, 0x7F,
        // 0x80 give bits 0 and 2, and the shared byte on the next line adds bit 4: 0x15 in all.
        b.bytes("0123456789abcdef").u32(64).u32(32).u32(0x77).u8(1).u8(0).u8(0x7F).u8(0x80);
        b.u32(21).u32(7).u32(5).u32(1).u8(1).u32(8);
        b.wordArray({9});
        f.texHeaders = b.s;
    }
    f.splines = StreamBytes().count(2).u32(0).count(1).f32(1).f32(2).f32(3).u32(6).null().s;
    f.shortList = StreamBytes().halfArray({0x1234, 0x5678}).s;
    f.bounds = StreamBytes().chunk("BNDS", 12).u32(0xA1).u32(0xA2).count(1).words({1, 2, 3, 4}).null().s;
    f.meshes = StreamBytes().newObject().u32(0x4D455348).s;
    {
        StreamBytes programs;
        // Two programs are announced, the second of them null. The loaded table has one entry more
        // than the announced count: entry 0 is null and the stored programs start at entry 1.
        programs.u32(2);
        // The lengths 2 and 1 together cover the three bytes "xyz", and the zero after them says
        // that no further pair of lengths and bytes follows. After the program's six words come
        // its nodes, a list that ends at a null reference.
        programs.newObject().u32(2).u32(1).bytes("xyz").u32(0);
        programs.words({10, 11, 12, 13, 15, 16});
        // Values wider than their bit fields test the packing. 0x1FF is cut to 8 bits (0xFF),
        // 0x7FF to 10 bits (0x3FF) and 0xF to 3 bits (7), while 2 and 5 fit as they are.
        programs.newObject().u16(0x42).u16(0).words({0x1FF, 2, 0x7FF, 0xF, 5});
        programs.newObject().u16(0x43).u16(0).words({1, 2, 3, 4, 5});
        programs.null();
        programs.null();
        StoredMaterial linked, unlinked;
        linked.linkA = 1;
        // All bits set is the index -1, which set-up turns into a null link instead of growing the
        // array. Both materials still have the default second link of 6, so the set ends with
        // seven materials.
        unlinked.linkA = 0xFFFFFFFF;
        f.materials = MaterialSet(20, 2, {Material(20, linked), Material(20, unlinked)},
                                  StreamBytes().count(1).block("data").s, programs.s);
    }
    f.lightmaps = StreamBytes().newObject().chunk("LMDT", 1).count(1).words({5, 1, 2, 3, 4, 0xFFFFFFFF, 0, 0, 0x3F800000, 0x3F800000}).s;
    f.cpus = StreamBytes()
                 .newObject()
                 .chunk("CPUS", 1)
                 .count(1)
                 .count(1)
                 .count(1)
                 .words({1, 2, 3})
                 .count(1)
                 .halfArray({4, 5})
                 .count(1)
                 .u8(6)
                 .count(1)
                 .u16(0)
                 .u16(1)
                 .u16(2)
                 .s;
    {
        StreamBytes d;
        d.chunk("DISP", 5).block(std::string("levels\\one.gsc\0", 15));
        // Each command is an opcode, the size 6 and a four-byte value. The value of the third one
        // is -1 as a signed number, a jump to the command just before it.
        d.count(3).u8(0x80).u8(6).u32(0).u8(0x83).u8(6).u32(0).u8(0x85).u8(6).u32(0xFFFFFFFF);
        d.count(1).u16(9).wordArray({0}).null();
        d.halfArray({1, 2});
        d.wordArray({1}).wordArray({2}).wordArray({3});
        d.count(1).words({0, 2});
        // The pair's value 7 is the sort key and 1 is the index of the command it refers to; 2 and
        // 3 are the two half-words.
        d.count(1).words({7, 1}).u16(2).u16(3);
        d.count(1).u32(6); // special named "beta"
        // Fills two matrices in one run. Numbers 0 to 15 make an identity with 5 at number 12,
        // which is row 3, column 0. The second matrix starts at 16, so the multiples of five fall
        // elsewhere: 20 is its element 4, hence the later check that matrix.m[1][0] is 1.
        for (int i = 0; i < 32; ++i) d.f32(i == 12 ? 5.0f : (i % 5 == 0 ? 1.0f : 0.0f));
        // The thirteen zero words are the twelve of the two extents and the sphere, then the first
        // level's index. Next come the flags, one level distance, instance 3, link 0 (the first
        // animated locator) and the two half-words.
        d.zeros(13 * 4).u32(0x202).wordArray({0x3F800000}).u32(3).u32(0).u16(1).u16(2);
        d.u8(1).u32(0xD0);
        d.null().null().null().wordArray({4});
        d.count(1);
        // From display version 2 a matrix is stored as four rows of three floats. The last row
        // here is 9, 10, 11, and the reader supplies the fourth column, with 1 in the bottom
        // corner.
        for (int i = 0; i < 12; ++i) d.f32(float(i));
        d.count(1).u32(1).u32(2).count(1).f32(1).f32(2).f32(3).words({4, 5, 6});
        f.display = d.s;
    }
    f.lights = StreamBytes().newObject().u32(0x44474C54).s;
    f.texAnimDescs = StreamBytes().count(1).u8(3).words({0, 0, 0, 1}).s;
    f.texAnimFrames = StreamBytes().halfArray({0}).s;
    f.tanb = Tanb(4, CurveSet({6}, StreamBytes().u32(0x01020304).s), Channel(5, 1), 1);
    f.tanbWord = StreamBytes().u32(0x7A).s;
    f.locators = FullLocators();
    f.portals = StreamBytes()
                    .chunk("PORT", 1)
                    .count(1)
                    .u32(0).u16(1).words({2, 3, 4, 5}).u16(6).u16(7).u8(8).u32(9)
                    .count(1)
                    .words({0, 0, 0}).u16(1).u8(4).u8(0).u8(1).u8(0x80).u8(0x7F).u8(3)
                    .halfArray({1})
                    .count(1).words({1, 2, 3, 4})
                    .count(1).words({5, 6, 7})
                    .null()
                    .s;
    f.bscb = StreamBytes().chunk("BSCB", 2).count(1).u32(0).u32(0).count(1).u32(6).count(2).u16(1).u16(2).u8(3).u16(4).u16(5).u8(6).s;
    {
        StreamBytes v;
        v.newObject().chunk("IVOL", 6);
        v.count(1).u32(1).zeros(128).f32(1).f32(2).f32(3).words({1, 1, 1}).count(1).words({1, 2, 3, 4, 5});
        v.count(1).u32(2).zeros(128).f32(1).f32(2).words({1, 1}).count(1).words({1, 2, 3, 4}).u8(9);
        v.count(1).u32(3).zeros(128).f32(1).f32(2).words({1, 2, 3, 4}).wordArray({8}).count(1).words({1, 2, 3, 4}).u8(7);
        f.volumes = v.s;
    }
    f.skeletons = StreamBytes().count(1).bytes(Skeleton(4, 2)).s;
    f.wmesh = StreamBytes().newObject().u32(0x574D5348).s;
    f.meta = StreamBytes().chunk("META", 12).count(2).block("m0").null().s;
    return f;
}

// Shared by the heap and the bump-region load, so it checks values and links between parts but not
// where the memory lies. A fatal check leaves just this helper; the calling test goes on, which is
// why the clean-up there must accept a null scene.
void ExpectFullScene(const RyGScene* s)
{
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->version, 12u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s->infoA.data), s->infoA.size), "infoA");
    EXPECT_EQ(s->infoB.size, 6u);
    EXPECT_EQ(s->names.size, 11u);
    ASSERT_NE(s->texHeaders, nullptr);
    EXPECT_EQ(s->texHeaders->textureTable.count, 2u);
    // After the texture section: entry 0's description makes no texture and
    // keeps its word; entry 1 has no description and names none.
    EXPECT_EQ(s->texHeaders->textureTable.data[0], 100u);
    EXPECT_EQ(s->texHeaders->textureTable.data[1], 0u);
    ASSERT_EQ(s->texHeaders->descs.count, 1u);
    const RyTexDesc& d = s->texHeaders->descs.data[0];
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.handleWord, 0x77u);
    EXPECT_EQ(d.flags, 0x1u | 0x4u | 0x10u); // bytes 1, 0, 0x7F, 0x80 and the shared byte 1
    EXPECT_EQ(d.type, 21u);
    EXPECT_EQ(d.descVersion, 5u);
    EXPECT_EQ(d.depth, 1u);
    EXPECT_EQ(d.flags2, 8u);
    EXPECT_EQ(s->texHeaders->extra.data[0], 9u);
    ASSERT_EQ(s->splines.count, 2u);
    EXPECT_EQ(s->splines.data[1].nameOffset, 6u);
    EXPECT_EQ(s->splines.data[0].points.data[0].z, 3.0f);
    EXPECT_EQ(s->shortList.data[1], 0x5678);
    EXPECT_EQ(s->boundsB, 0xA2u);
    EXPECT_EQ(s->boundsListA.data[0].w[3], 4u);
    EXPECT_NE(s->meshes, nullptr);
    ASSERT_NE(s->materials, nullptr);
    const RyMaterialSet& m = *s->materials;
    EXPECT_EQ(m.materials.count, 7u); // grown to hold material 0's second link, 6
    EXPECT_EQ(m.materials.data[0].linkB, &m.materials.data[6]);
    EXPECT_EQ(m.materials.data[1].owner, s->materials);
    EXPECT_EQ(m.materials.data[0].linkA, &m.materials.data[1]);
    EXPECT_EQ(m.materials.data[1].linkA, nullptr); // a link of -1 is none
    EXPECT_EQ(m.materials.data[0].desc.specularMapTID, 0); // index 7 is past the texture table
    EXPECT_EQ(m.blockWordA, 0xB1u);
    EXPECT_EQ(m.blockWordB, 0xB2u);
    ASSERT_EQ(m.blocksA.count, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.blocksA.data[0].data), 4), "data");
    EXPECT_EQ(m.blocksA.data[0].dataCopy, m.blocksA.data[0].data);
    ASSERT_EQ(m.programs.count, 3u);
    EXPECT_EQ(m.programs.data[0], nullptr);
    EXPECT_EQ(m.programs.data[2], nullptr);
    const RyMtlProgram* p = m.programs.data[1];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->loaded, 1);
    EXPECT_EQ(p->word6, 16u);
    ASSERT_NE(p->nodes, nullptr);
    EXPECT_EQ(p->nodes->id, 0x42);
    EXPECT_EQ(p->nodes->packed, 0xFFu | (2u << 8) | (0x3FFu << 16) | (7u << 26) | (5u << 29));
    ASSERT_NE(p->nodes->next, nullptr);
    // The stored half-word of the node is 0, yet the loaded node says 1: the flag is set when a
    // node is hung into a program's list and does not come from the file.
    EXPECT_EQ(p->nodes->next->chained, 1);
    EXPECT_EQ(p->nodes->next->next, nullptr);
    ASSERT_NE(s->lightmaps, nullptr);
    EXPECT_EQ(s->lightmaps->data[0].type, 5);
    ASSERT_NE(s->cpus, nullptr);
    const RyCpuMesh& cpu = s->cpus->data[0].data[0];
    EXPECT_EQ(cpu.vertices.data[0].w[2], 3u);
    EXPECT_EQ(cpu.groups.data[0].indices.data[1], 5);
    EXPECT_EQ(cpu.groups.data[0].bytes.data[0], 6);
    EXPECT_EQ(cpu.triangles.data[0].v[2], 2);
    const RyDisplayData& disp = s->display;
    ASSERT_EQ(disp.commands.count, 3u);
    EXPECT_EQ(disp.commands.data[2].opcode, 0x85);
    EXPECT_EQ(disp.commands.data[2].value, 0xFFFFFFFFu);
    EXPECT_EQ(disp.levels.data[0].id, 9);
    EXPECT_EQ(disp.halfTable.count, 2u);
    EXPECT_EQ(disp.commandRefs.data[0].b, 3);
    ASSERT_EQ(disp.specials.count, 1u);
    const RySpecial& sp = disp.specials.data[0];
    EXPECT_EQ(sp.name, 6u);
    EXPECT_EQ(sp.matrixA.m[3][0], 5.0f);
    EXPECT_EQ(sp.matrix.m[1][0], 1.0f);
    EXPECT_EQ(sp.flags, 0x202u); // version 5: as stored
    EXPECT_EQ(sp.levelDistances.data[0], 1.0f);
    EXPECT_EQ(sp.instance, 3);
    EXPECT_EQ(sp.u1, 2);
    EXPECT_TRUE(disp.flag);
    EXPECT_EQ(disp.word, 0xD0u);
    ASSERT_EQ(disp.matrices.count, 1u);
    EXPECT_EQ(disp.matrices.data[0].m[3][2], 11.0f);
    EXPECT_EQ(disp.matrices.data[0].m[3][3], 1.0f);
    EXPECT_EQ(disp.pointGroups.data[0].points.data[0].w[2], 6u);
    EXPECT_NE(s->lights, nullptr);
    EXPECT_EQ(s->texAnimDescs.data[0].flags, 3);
    EXPECT_EQ(s->texAnimDescs.data[0].frameCount, 1u);
    EXPECT_EQ(s->tanbWord, 0x7Au);
    ASSERT_EQ(s->texAnimBlockCount, 1u);
    EXPECT_EQ(s->texAnimBlocks[0].curveSet->streamSize, 4u);
    ASSERT_NE(s->locatorAnims, nullptr);
    ASSERT_EQ(s->locatorAnims->locators.count, 2u);
    EXPECT_EQ(s->locatorAnims->locators.data[0].flags & 0xFFFFu, 1u);
    EXPECT_EQ(s->locatorAnims->curveSets.count, 1u);
    EXPECT_EQ(sp.linkPtr, &s->locatorAnims->locators.data[0]);
    ASSERT_EQ(s->skeletonCount, 1u);
    EXPECT_EQ(s->skeletons[0].joints.count, 2u);
    EXPECT_EQ(s->skeletons[0].lodDistanceSq, 100.0f);
    ASSERT_EQ(s->portals.portals.count, 1u);
    EXPECT_EQ(s->portals.portals.data[0].w4, 9u);
    EXPECT_EQ(s->portals.portalCount, 1u);
    const RyZone& z = s->portals.zones.data[0];
    EXPECT_EQ(z.planeCount, 4);
    EXPECT_TRUE(z.f0);
    EXPECT_FALSE(z.f1); // 0x80
    EXPECT_TRUE(z.f2);
    EXPECT_EQ(z.priority, 3);
    EXPECT_EQ(s->portals.vertices.data[0].w[2], 7u);
    EXPECT_EQ(s->bscb.version, 2u);
    ASSERT_EQ(s->bscb.groups.data[0].sets.data[0].items.count, 2u);
    EXPECT_EQ(s->bscb.groups.data[0].sets.data[0].items.data[1].a, 4);
    EXPECT_EQ(s->bscb.groups.data[0].sets.data[0].items.data[1].c, 6);
    ASSERT_NE(s->volumes, nullptr);
    EXPECT_EQ(s->volumes->version, 6u);
    EXPECT_EQ(s->volumes->volumes3.data[0].samples.data[0].w[4], 5u);
    EXPECT_EQ(s->volumes->volumes2.data[0].samples.data[0].b, 9);
    EXPECT_EQ(s->volumes->volumesIndexed.data[0].word, 4u);
    EXPECT_EQ(s->volumes->volumesIndexed.data[0].indices.data[0], 8u);
    EXPECT_EQ(s->volumes->volumesIndexed.data[0].samples.data[0].b, 7);
    EXPECT_NE(s->wmesh, nullptr);
    EXPECT_EQ(s->meta.blockCount, 2u);
    EXPECT_EQ(s->meta.blocks.data[0].size, 2u);
    EXPECT_EQ(s->meta.blocks.data[1].data, nullptr);
    EXPECT_EQ(s->loadMark, 0u);
}

// Loads the same bytes both ways. The heap load must return every block on release. The bump load
// must leave nothing on the heap at all, keep the scene inside the used part of the region and
// move the caller's position forward.
TEST_F(SceneFileTest, EveryChunkReadsBackIntoTheHeapArenaAndABumpRegion)
{
    const std::string bytes = FullScene().Bytes();
    Unload(Load(SceneFile().Bytes())); // the file layer's first use takes its pools
    const uint32_t before = UsedBlocks();
    RyGScene* heap = Load(bytes);
    ExpectFullScene(heap);
    // The payloads arrive in stream order, mesh, lights, weighted mesh. That shows each double was
    // called once and at its proper place in the chunk sequence.
    EXPECT_EQ(gForeignPayloads,
              (std::vector<uint32_t>{0x4D455348, 0x44474C54, 0x574D5348}));
    Unload(heap);
    EXPECT_EQ(UsedBlocks(), before);

    std::vector<uint8_t> region(1 << 20);
    // Starts three bytes into the region, so the arena has to align its first allocation by
    // itself. The check on the scene's address modulo its alignment depends on this offset.
    uint8_t* position = region.data() + 3;
    RyGScene* bump = RySceneLoad(&position, region.data() + region.size(), "scene_ruv.gsc");
    ExpectFullScene(bump);
    EXPECT_GT(position, region.data() + 3);
    EXPECT_GE(reinterpret_cast<uint8_t*>(bump), region.data());
    EXPECT_LT(reinterpret_cast<uint8_t*>(bump), position);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bump) % alignof(RyGScene), 0u);
    EXPECT_EQ(UsedBlocks(), before); // a bump-region load leaves nothing on the heap
    Unload(bump);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
}

// Cuts the stream at the chunk boundaries and at 40 further places from a generator with a fixed
// seed, so a failing position can be repeated. Each cut is tried with a length word that matches
// the bytes and with one that promises the full stream, since the two can run dry at different
// points of the loader.
TEST_F(SceneFileTest, AStreamCutShortAnywhereFailsAndLeaksNothing)
{
    const SceneFile full = FullScene();
    std::vector<size_t> boundaries;
    const std::string stream = full.Stream(&boundaries);
    std::mt19937 random(51);
    std::vector<size_t> cuts = boundaries;
    for (int i = 0; i < 40; ++i) cuts.push_back(random() % stream.size());
    Unload(Load(SceneFile().Bytes()));
    const uint32_t before = UsedBlocks();
    for (size_t cut : cuts) {
        // The counted stream itself is short: the length word tells the truth.
        std::string shortStream = stream.substr(0, cut);
        std::string bytes = StreamBytes().u32(uint32_t(shortStream.size())).bytes(shortStream).s;
        EXPECT_EQ(Load(bytes), nullptr) << "cut at " << cut;
        // The length word promises more than the file holds.
        bytes = StreamBytes().u32(uint32_t(stream.size())).bytes(shortStream).s;
        EXPECT_EQ(Load(bytes), nullptr) << "cut at " << cut;
        std::vector<uint8_t> region(1 << 20);
        uint8_t* position = region.data();
        root_.Write("cut_ruv.gsc", bytes);
        EXPECT_EQ(RySceneLoad(&position, region.data() + region.size(), "cut_ruv.gsc"), nullptr);
        // A failed load must hand the region back exactly as it was, so the caller can go on using
        // the same position for its next load.
        EXPECT_EQ(position, region.data()) << "cut at " << cut;
    }
    EXPECT_EQ(UsedBlocks(), before);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

// Version 12 widens a spline's name offset from two bytes to four and adds the "META" chunk;
// version 11 adds the weighted meshes. Both late chunks are set for each version, so the loaded
// fields show which root version takes them. The stored offset differs by version because
// 0x12345678 would not fit the older field.
TEST_F(SceneFileTest, RootVersionsDecideSplineNamesAndTheLateChunks)
{
    struct Case {
        uint32_t version;
        bool wmesh, meta;
    };
    for (const Case& c : {Case{10, false, false}, Case{11, true, false}, Case{12, true, true}}) {
        SCOPED_TRACE(c.version);
        SceneFile f;
        f.version = c.version;
        StreamBytes spline;
        spline.count(1);
        if (c.version < 12)
            spline.u16(0x1234);
        else
            spline.u32(0x12345678);
        f.splines = spline.null().s;
        f.wmesh = StreamBytes().newObject().u32(1).s;
        f.meta = StreamBytes().chunk("META", 12).count(1).block("m").s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->splines.data[0].nameOffset, c.version < 12 ? 0x1234u : 0x12345678u);
        EXPECT_EQ(s->wmesh != nullptr, c.wmesh);
        EXPECT_EQ(s->meta.blockCount, c.meta ? 1u : 0u);
        EXPECT_EQ(s->meta.blocks.data != nullptr, c.meta);
        Unload(s);
    }
    // An old scene's extra word after the stream is not part of it.
    SceneFile old;
    old.version = 6;
    RyGScene* s = Load(old);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->version, 6u);
    Unload(s);
}

// Object numbers are counted by the reader and stand nowhere in the file, so one index too many
// for a null reference would shift all later references. The test also covers the three tag forms
// of a back reference, with and without a trailing word. A shared array receives the data pointer
// alone; its count remains 0.
TEST_F(SceneFileTest, NullReferencesTakeNoIndexAndBackReferencesShareStorage)
{
    SceneFile f;
    StreamBytes d;
    d.chunk("DISP", 5).null().null().null().null();
    // Object 0 is the scene; nothing before the first word table took an index.
    d.wordArray({1, 2, 3});          // object 1
    d.backRef(1, 2);                 // top bits 10: nothing follows
    d.backRef(1, 1, 0xFFFF);         // top bits 01: one ignored word
    d.null().null().null();
    d.u8(0).u32(0).null().null().null();
    d.backRef(1, 3, 99);             // word table D, top bits 11
    d.null().null();
    f.display = d.s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr);
    const RyDisplayData& disp = s->display;
    EXPECT_EQ(disp.wordTableA.count, 3u);
    EXPECT_EQ(disp.wordTableB.data, disp.wordTableA.data);
    EXPECT_EQ(disp.wordTableC.data, disp.wordTableA.data);
    EXPECT_EQ(disp.wordTableD.data, disp.wordTableA.data);
    EXPECT_EQ(disp.wordTableB.count, 0u); // keeps its own count
    EXPECT_EQ(disp.wordTableD.count, 0u);
    Unload(s);
}

// Each case breaks one rule of the stream, and the scene around it is otherwise whole, so the load
// has to fail for that rule. Used blocks and slots are compared once after all cases, so anything
// kept by a failed load shows up there.
TEST_F(SceneFileTest, MalformedStreamsFailTheLoad)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Puts the given bytes where the first word table belongs. The five nulls after it stand for
    // the other two word tables, the pairs, the references and the specials; the six at the end
    // for the byte tables, the pair table, the last word table, the matrices and the point groups.
    auto withDisplayTables = [](const std::string& tables) {
        SceneFile f;
        f.display = StreamBytes()
                        .chunk("DISP", 5)
                        .null().null().null().null()
                        .bytes(tables)
                        .null().null().null().null().null()
                        .u8(0).u32(0)
                        .null().null().null().null().null().null()
                        .s;
        return f.Bytes();
    };
    auto withShortList = [](const std::string& list) {
        SceneFile f;
        f.shortList = list;
        return f.Bytes();
    };
    SceneFile v13;
    v13.version = 13;
    SceneFile noScene;
    // A stream of four bytes whose root reference is zero. The next line's stream is eight bytes
    // long, because a back reference of that form is followed by one more word.
    std::string rootNull = StreamBytes().u32(4).u32(0).s;
    std::string rootBack = StreamBytes().u32(8).backRef(0, 1, 0).s;
    std::vector<Case> cases = {
        {"a count far past the stream", withShortList(StreamBytes().count(0x3FFFFFFF).u16(1).s)},
        {"a block far past the stream",
         [] {
             SceneFile f;
             f.info = StreamBytes().chunk("INFO", 1).count(0x3FFFFFFF).s;
             return f.Bytes();
         }()},
        {"a back reference to a later object", withDisplayTables(StreamBytes().backRef(5).s)},
        {"a back reference to the scene as an array", withDisplayTables(StreamBytes().backRef(0).s)},
        {"a back reference to a block as an array",
         [] {
             SceneFile f;
             f.info = StreamBytes().chunk("INFO", 1).block("x").null().s;
             f.shortList = StreamBytes().backRef(1).s;
             return f.Bytes();
         }()},
        {"a back reference to a word array as a short list",
         [] {
             SceneFile f;
             f.bounds = StreamBytes().chunk("BNDS", 12).u32(0).u32(0).count(1).words({1, 2, 3, 4}).null().s;
             f.texAnimFrames = StreamBytes().backRef(1).s;
             return f.Bytes();
         }()},
        {"a version above the reader's", v13.Bytes()},
        {"a null root", rootNull},
        {"a back-referenced root", rootBack},
        {"an empty file", std::string()},
        {"a length word alone", StreamBytes().u32(0).s},
    };
    // From here on the default table is in force, and it applies to every case since they are
    // loaded in the loop below. The light chunk then has no reader, and the mesh chunk goes to the
    // mesh layer's own reader, which must check its count.
    rySceneChunkReaders = RySceneChunkReaders(); // and a chunk nobody reads
    SceneFile unread;
    unread.lights = StreamBytes().newObject().u32(1).s;
    cases.push_back({"a light chunk with no reader", unread.Bytes()});
    SceneFile badMesh;
    badMesh.meshes = StreamBytes().newObject().chunk("MESH", 3).count(0x7FFFFFF).s;
    cases.push_back({"a mesh block with a forged count", badMesh.Bytes()});
    Unload(Load(SceneFile().Bytes()));
    const uint32_t before = UsedBlocks();
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
    EXPECT_EQ(UsedBlocks(), before);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
}

// Tests the exact edge of the table of 32768 objects: 32766 levels and the two entries before them
// fill it, and one level more must fail. Each level adds one entry through its part-index array;
// its second array is null and adds none.
TEST_F(SceneFileTest, MoreObjectsThanTheTableHoldsFailTheLoad)
{
    auto levels = [](uint32_t n) {
        SceneFile f;
        StreamBytes d;
        d.chunk("DISP", 5).null().null().count(n);
        for (uint32_t i = 0; i < n; ++i) d.u16(i).wordArray({i}).null();
        // The 20 bytes left out are the eight-byte chunk head and three null references of four
        // bytes each: source path, commands and levels. The test has already written its own
        // versions of these, so just the remaining empty tables are wanted.
        d.s += ry::test::EmptyDisplay().substr(20); // the rest of an empty display after the levels
        f.display = d.s;
        return f.Bytes();
    };
    // The scene and the level array take two entries; each level one more.
    RyGScene* s = Load(levels(32766));
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    EXPECT_EQ(s->display.levels.count, 32766u);
    Unload(s);
    EXPECT_EQ(Load(levels(32767)), nullptr);
}

// Covers the name rule: a known platform suffix is replaced whatever its case, a scene name
// without one gains it, and the extension comes out in lower case. Names without a scene extension
// stay as they are. The load at the end shows that the loader applies the rule, since the file
// exists solely under the swapped name.
TEST_F(SceneFileTest, OtherPlatformsNamesOpenWithTheRunningPlatformsSuffix)
{
    struct Case {
        const char* asked;
        const char* opened;
    };
    const Case cases[] = {
        {"levels\\town_wii.gsc", "levels\\town_ruv.gsc"},
        {"levels\\TOWN_PSP.GHG", "levels\\TOWN_ruv.ghg"},
        {"town.gsc", "town_ruv.gsc"},
        {"levels\\town_ruv.gsc", "levels\\town_ruv.gsc"},
        {"x", "x"},
        {"readme.txt", "readme.txt"},
    };
    for (const Case& c : cases) {
        char out[1024];
        RyScenePlatformName(out, sizeof out, c.asked);
        EXPECT_STREQ(out, c.opened) << c.asked;
    }
    RyGScene* s = Load(SceneFile().Bytes(), "town_ruv.gsc", "town_wii.gsc");
    EXPECT_NE(s, nullptr);
    Unload(s);
    EXPECT_EQ(RySceneLoad(nullptr, nullptr, "missing.gsc"), nullptr);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
}

// The handle belongs to the loader once it is passed in, on success and on failure. The second
// input is a lone length word that promises eight bytes that do not follow, so its load fails. The
// scene lives in the local region, and therefore the slot is all there is to release.
TEST_F(SceneFileTest, LoadFileClosesTheCallersHandleWhetherOrNotTheLoadWorks)
{
    std::vector<uint8_t> region(1 << 16);
    for (const std::string& bytes : {SceneFile().Bytes(), std::string("\0\0\0\x08", 4)}) {
        root_.Write("given.gsc", bytes);
        uint32_t handle = RyFileOpen("given.gsc", 0);
        ASSERT_NE(handle, 0u);
        uint8_t* position = region.data();
        RyGScene* s = RySceneLoadFile(&position, region.data() + region.size(), handle);
        EXPECT_EQ(RyFileFromHandle(handle), nullptr);
        if (s) RySceneArenaSlotRelease(s->arenaSlot);
    }
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(SceneFileTest, FiveHundredAndTwelveScenesFillEverySlot)
{
    root_.Write("small_ruv.gsc", SceneFile().Bytes());
    // Gives each slot 4096 bytes. The refused load must not use any of it, and 513 scenes in total
    // have to fit in 2,097,216 bytes, about 4,088 each. If the empty scene's records grow past
    // that, this buffer must grow too.
    std::vector<uint8_t> region(RY_SCENE_SLOTS * 4096 + 64);
    uint8_t* position = region.data();
    uint8_t* limit = region.data() + region.size();
    std::vector<RyGScene*> scenes;
    for (uint32_t i = 0; i < RY_SCENE_SLOTS; ++i) {
        scenes.push_back(RySceneLoad(&position, limit, "small_ruv.gsc"));
        ASSERT_NE(scenes.back(), nullptr) << i;
    }
    EXPECT_EQ(RySceneArenaSlotsInUse(), RY_SCENE_SLOTS);
    // This refusal comes from the full slot table and not from the region, since the load that
    // follows the release of one slot still finds room.
    EXPECT_EQ(RySceneLoad(&position, limit, "small_ruv.gsc"), nullptr);
    RySceneArenaSlotRelease(scenes[17]->arenaSlot);
    RyGScene* again = RySceneLoad(&position, limit, "small_ruv.gsc");
    ASSERT_NE(again, nullptr);
    // Slot 17 is the one free entry, so the new scene must receive it. The old record at index 17
    // can still be read here: its slot was given back, but its bytes in the region are untouched.
    EXPECT_EQ(again->arenaSlot, scenes[17]->arenaSlot);
    scenes[17] = again;
    for (RyGScene* s : scenes) RySceneArenaSlotRelease(s->arenaSlot);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
}

// At most 253 bytes are usable, far too few for the scene's records, so the arena runs out early
// in the load. The position must then be reset even though it began unaligned.
TEST_F(SceneFileTest, ABumpRegionThatRunsOutFailsTheLoad)
{
    const std::string bytes = FullScene().Bytes();
    root_.Write("full_ruv.gsc", bytes);
    std::vector<uint8_t> region(256);
    uint8_t* position = region.data() + 3;
    EXPECT_EQ(RySceneLoad(&position, region.data() + region.size(), "full_ruv.gsc"), nullptr);
    EXPECT_EQ(position, region.data() + 3); // the region is the caller's again
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);
}

// ---------------------------------------------------------------------------
// The display chunk

TEST_F(SceneFileTest, DisplayVersionFourCarriesTwoLegacyArrays)
{
    auto display = [](uint32_t version) {
        StreamBytes d;
        d.chunk("DISP", version).null().null().null().halfArray({5});
        if (version < 5) d.halfArray({1, 2}).wordArray({3});
        d.wordArray({1}).null().null().null().null().null().u8(0).u32(0).null().null().null().null().null().null();
        return d.s;
    };
    SceneFile v4, v5;
    v4.display = display(4);
    v5.display = display(5);
    RyGScene* a = Load(v4);
    RyGScene* b = Load(v5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->display.halfTable.data[0], 5);
    EXPECT_EQ(a->display.wordTableA.count, b->display.wordTableA.count);
    EXPECT_EQ(a->display.wordTableA.data[0], b->display.wordTableA.data[0]);
    Unload(a);
    Unload(b);
}

// Bit 31 has three sources. At version 2 it is set regardless of the file, at version 3 it comes
// from a byte after the special and overrides the stored bit, and from version 4 the stored flags
// count as they are. The byte 0x80 gives a clear bit, because flag bytes above 127 read as false.
// The word 0x5A after the special shows that the extra byte was consumed.
TEST_F(SceneFileTest, SpecialFlagBitThirtyOneFollowsTheChunkVersion)
{
    struct Case {
        uint32_t version;
        uint32_t storedFlags;
        int extraByte; // -1: none in the file
        uint32_t expected;
    };
    const Case cases[] = {
        {2, 0x1, -1, 0x80000001u},    {3, 0x80000001u, 0x00, 0x1u}, {3, 0x1, 0x01, 0x80000001u},
        {3, 0x1, 0x80, 0x1u},         {4, 0x1, -1, 0x1u},           {5, 0x80000002u, -1, 0x80000002u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " byte " << c.extraByte);
        StreamBytes d;
        d.chunk("DISP", c.version).null().null().null().null();
        if (c.version < 5) d.null().null();
        d.null().null().null().null().null();
        d.count(1).u32(0).zeros(32 * 4 + 13 * 4).u32(c.storedFlags).null().u32(0).u32(0).u16(0).u16(0);
        if (c.extraByte >= 0) d.u8(c.extraByte);
        d.u8(0).u32(0x5A).null().null().null().null().null().null();
        SceneFile f;
        f.display = d.s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->display.specials.data[0].flags, c.expected);
        EXPECT_EQ(s->display.word, 0x5Au);
        Unload(s);
    }
}

// The source path decides whether the matrices are kept, and letter case does not matter, as
// "Levels\\Town.GHG" shows. Dropped matrices must still be read past: the half-word 0xABCD, stored
// after the display chunk, comes out wrong if they are not. The last case adds the old form.
TEST_F(SceneFileTest, SourcePathsOfSomeSceneKindsDropTheirMatrices)
{
    struct Case {
        const char* path; // null: no path
        uint32_t version;
        bool kept;
    };
    const Case cases[] = {
        {"stuff\\icons\\icons_all.gsc", 5, false}, {"stuff\\vehicle_things.gsc", 5, true},
        {nullptr, 5, true},                        {"Levels\\Town.GHG", 5, false},
        {"builderdefault\\BuilderDefault.gsc", 5, false}, {"levels\\town.gsc", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        StreamBytes d;
        d.chunk("DISP", c.version);
        if (c.path)
            d.block(std::string(c.path) + '\0');
        else
            d.null();
        d.null().null().null();
        if (c.version < 5) d.null().null();
        d.null().null().null().null().null().null().u8(0).u32(0).null().null().null().null();
        d.count(1);
        // Version 1 stores all sixteen floats of a matrix, later versions twelve. With values
        // counting from 1, the fourth float 4 lands in m[0][3] in the full form, but in m[1][0] in
        // the packed one.
        const int words = c.version < 2 ? 16 : 12;
        for (int i = 0; i < words; ++i) d.f32(float(i + 1));
        d.null();
        SceneFile f;
        f.display = d.s;
        f.texAnimFrames = StreamBytes().halfArray({0xABCD}).s; // read after the display chunk
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->texAnimFrames.data[0], 0xABCD);
        if (!c.kept) {
            EXPECT_EQ(s->display.matrices.count, 0u);
            EXPECT_EQ(s->display.matrices.data, nullptr);
        } else {
            ASSERT_EQ(s->display.matrices.count, 1u);
            const RyMatrix44& m = s->display.matrices.data[0];
            if (c.version < 2) {
                EXPECT_EQ(m.m[0][3], 4.0f);
                EXPECT_EQ(m.m[3][3], 16.0f);
            } else {
                EXPECT_EQ(m.m[0][2], 3.0f);
                EXPECT_EQ(m.m[1][0], 4.0f);
                EXPECT_EQ(m.m[0][3], 0.0f);
                EXPECT_EQ(m.m[1][3], 0.0f);
                EXPECT_EQ(m.m[2][3], 0.0f);
                EXPECT_EQ(m.m[3][3], 1.0f);
            }
        }
        Unload(s);
    }
}

// ---------------------------------------------------------------------------
// Materials

TEST_F(SceneFileTest, StoredMaterialsTakeTheirVersionsSize)
{
    EXPECT_EQ(Material(20).size(), 714u);
    EXPECT_EQ(Material(19).size(), 738u);
    for (uint32_t v : {1u, 3u, 5u, 7u, 8u, 11u, 12u, 13u, 16u, 17u, 18u, 19u, 20u}) {
        SCOPED_TRACE(v);
        SceneFile f;
        f.materials = MaterialSet(v, 1, {Material(v)});
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        const RyMaterialSet& set = *s->materials;
        EXPECT_EQ(set.blockWordA, 0xB1u); // the field after the array lands where it should
        const RYMTL& m = set.materials.data[0];
        EXPECT_EQ(m.desc.specularMapTID, 0); // stored 7: past the scene's texture table
        EXPECT_EQ(m.desc.word0, v >= 3 ? 0x11u : 0u);
        EXPECT_EQ(m.desc.word1, 0x22u);
        // The links have defaults of -1 when the version does not store them. Version 17 stores
        // the first and version 18 the second, and the loaded numbers stay readable next to the
        // pointers that set-up makes from them.
        EXPECT_EQ(m.valueA, v >= 17 ? 5 : -1);
        EXPECT_EQ(m.valueB, v >= 18 ? 6 : -1);
        EXPECT_EQ(m.layer, 4);
        EXPECT_EQ(m.colour[0], 1.0f);
        EXPECT_EQ(m.order, 0x2324);
        // The mask 0x37 picks bits 0 to 2, 4 and 5, the places of the five flag bytes 1, 0, 1, 1,
        // 0. Bit 3 is left out of the comparison.
        EXPECT_EQ(m.stateA & 0x37u, 0x1u | 0x4u | 0x10u);
        EXPECT_EQ(m.owner, s->materials);
        Unload(s);
    }
}

// Option bytes 56 and 57 change their sense with the version: at 1, 3 and 5 a stored 0 means set
// and a stored 1 means clear, and at 8 the byte counts as it stands. Bit 60 is not stored at
// version 1 and is then set; later versions take the stored 0. A render-state bit is derived as
// its opposite, so the two must change together.
TEST_F(SceneFileTest, MaterialOptionAndRenderBitsFollowTheirRules)
{
    struct Case {
        uint32_t version;
        uint8_t byte56;
        bool bit56, bit60;
    };
    const Case cases[] = {
        {1, 0, true, true}, {3, 0, true, false}, {5, 1, false, false}, {8, 1, true, false}, {8, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        StoredMaterial stored;
        stored.options[56] = c.byte56;
        stored.options[57] = c.byte56;
        stored.options[28] = 1;
        // Pass-flag bytes are cut to the width of their field. 0xFF fills a two-bit field with 3,
        // and 0x02 in a one-bit field leaves 0.
        stored.passFlags[9] = 0xFF; // the two-bit field of bits 9-10
        stored.passFlags[0] = 0x02; // a one-bit field takes bit 0 only
        SceneFile f;
        f.materials = MaterialSet(c.version, 1, {Material(c.version, stored)});
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        const RYMTL& m = s->materials->materials.data[0];
        EXPECT_EQ(RyMtlFlag(m.desc, 56), c.bit56);
        EXPECT_EQ(RyMtlFlag(m.desc, 57), c.bit56);
        EXPECT_EQ(RyMtlFlag(m.desc, 60), c.bit60);
        if (c.version == 1) {
            EXPECT_EQ(m.desc.word0, 0u);
        }
        EXPECT_EQ((m.desc.bitsA >> 9) & 3u, 3u);
        EXPECT_EQ(m.desc.bitsA & 1u, 0u);
        EXPECT_EQ((m.stateA >> 12) & 3u, 3u);            // render byte 0 bits 4-5 always set
        EXPECT_EQ((m.stateC >> 6) & 1u, c.bit60 ? 0u : 1u); // byte 7 bit 6: options bit 60 clear
        EXPECT_EQ((m.stateC >> 7) & 1u, 1u);               // byte 7 bit 7: options bit 28
        Unload(s);
    }
}

// Three materials are declared and two stored, so the third must exist in its initial state and
// still name the set as its owner. The count stays at 3 because versions 6 and 7 store no links
// that could make set-up grow the array.
TEST_F(SceneFileTest, MaterialSetsDeclareTheirCountAndCarryBlocksAndPrograms)
{
    // Version 6 blocks take no object entry, version 7 blocks do: the back
    // reference after them names the block array's data either way only when
    // the numbering is right.
    for (uint32_t v : {6u, 7u}) {
        SCOPED_TRACE(v);
        StreamBytes blocks;
        blocks.count(1);
        if (v < 7)
            blocks.u32(3).bytes("abc");
        else
            blocks.block("abc");
        SceneFile f;
        f.materials = MaterialSet(v, 3, {Material(v), Material(v)}, blocks.s);
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr);
        const RyMaterialSet& set = *s->materials;
        EXPECT_EQ(set.declaredCount, 3u);
        ASSERT_EQ(set.materials.count, 3u);
        EXPECT_EQ(set.materials.data[2].desc.word0, 2u); // initial state
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(set.materials.data[i].owner, s->materials);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(set.blocksA.data[0].data), 3), "abc");
        ASSERT_EQ(set.programs.count, 1u); // programCount 0: one null entry
        EXPECT_EQ(set.programs.data[0], nullptr);
        Unload(s);

        // A block back reference resolves only when blocks were registered.
        StreamBytes blockRef;
        blockRef.count(2);
        if (v < 7)
            blockRef.u32(3).bytes("abc").u32(0);
        else
            blockRef.block("abc").backRef(4, 1, 3);
        // Object 4 is the first block: the scene is 0, the set 1, the material array 2 and the
        // block array 3. For a block the word after the reference is its size, here 3, so the
        // second entry shares the bytes and reports their length. Version 6 registers no blocks,
        // and its second entry is simply an empty one.
        f.materials = MaterialSet(v, 0, {Material(v)}, blockRef.s);
        s = Load(f);
        ASSERT_NE(s, nullptr);
        const RyMaterialSet& again = *s->materials;
        if (v >= 7) {
            EXPECT_EQ(again.blocksA.data[1].data, again.blocksA.data[0].data);
            EXPECT_EQ(again.blocksA.data[1].size, 3u);
        } else {
            EXPECT_EQ(again.blocksA.data[1].data, nullptr);
        }
        Unload(s);
    }
}

// With the material and block arrays null, the scene is object 0, the set 1 and the first program
// 2, which is the number the back reference uses. A repeated program yields the same pointer in
// both table entries, and no nodes follow the reference in the stream.
TEST_F(SceneFileTest, ProgramNodeListsAreChainedAndShared)
{
    StreamBytes programs;
    programs.u32(2);
    programs.newObject().u32(0).u32(0).u32(1).u32(1).u32(2).bytes("abc"); // extra 1: two more blobs
    programs.words({1, 2, 3, 4, 5, 6});
    for (int i = 0; i < 3; ++i) programs.newObject().u16(i).u16(0).words({1, 2, 3, 4, 5});
    programs.null();
    programs.backRef(2); // the first program again
    SceneFile f;
    f.materials = MaterialSet(20, 0, {}, StreamBytes().null().s, programs.s);
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr);
    const RyMaterialSet& set = *s->materials;
    ASSERT_EQ(set.programs.count, 3u);
    const RyMtlProgram* p = set.programs.data[1];
    EXPECT_EQ(set.programs.data[2], p);
    EXPECT_EQ(p->extra, 1u);
    int nodes = 0;
    for (const RyMtlProgramNode* n = p->nodes; n; n = n->next, ++nodes) EXPECT_EQ(n->chained, 1);
    EXPECT_EQ(nodes, 3);
    Unload(s);
}

} // namespace

namespace {

// Writes the seeds of the scene fuzz target into $RY_SCENE_SEED_DIR.
TEST(SceneFuzzSeeds, WrittenOnRequest)
{
    const char* dir = std::getenv("RY_SCENE_SEED_DIR");
    if (!dir) GTEST_SKIP() << "RY_SCENE_SEED_DIR not set";
    // Takes the bytes by value, because the memory file reads from this copy while the scene
    // loads. A fatal check returns from the lambda only, so the seeds after a failing one are
    // still written.
    auto write = [dir](const std::string& name, std::string bytes) {
        FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Every seed loads with the fuzz target's readers.
        RyGScene* s = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
        ASSERT_NE(s, nullptr) << name << ": " << rySceneLoadError;
        RyArena* slot = s->arenaSlot;
        RySceneReleaseHeapBlocks(s);
        RySceneArenaSlotRelease(slot);
    };
    SceneFile full = FullScene();
    // The fuzz target has no readers for other subsystems' chunks.
    full.lights = StreamBytes().null().s;
    full.meshes = StreamBytes().newObject().chunk("MESH", 3).null().s;
    full.wmesh = StreamBytes().newObject().chunk("WMSH", 2).u32(0).s;
    write("full-v12", full.Bytes());
    write("empty-v12", SceneFile().Bytes());
    SceneFile v10;
    v10.version = 10;
    write("empty-v10", v10.Bytes());
    SceneFile v6;
    v6.version = 6;
    v6.display = ry::test::EmptyDisplay(4);
    write("old-v6", v6.Bytes());
    for (uint32_t v : {1u, 8u, 19u, 20u}) {
        SceneFile m;
        m.materials = MaterialSet(v, 2, {Material(v)});
        write("material-v" + std::to_string(v), m.Bytes());
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// The set-up pass

RyTexAnimScript gScript;
// Knows a single script and compares without case, so the stored name "alpha" finds it. "beta"
// gives null, which must leave an instance without a program and not fail the load.
const RyTexAnimScript* FindScript(const char* name) { return strcasecmp(name, "ALPHA") == 0 ? &gScript : nullptr; }

TEST_F(SceneFileTest, TextureAnimationEntriesAreLinkedToTheirMaterialsFramesAndScripts)
{
    rySceneChunkReaders.findTexAnimScript = FindScript;
    SceneFile f = FullScene();
    // Three entries: material 0 with script "alpha", material 4 (past the set)
    // with script "beta", and frames past the list.
    f.texAnimDescs = StreamBytes().count(3).u8(1).words({0, 0, 0, 2}).u8(2).words({4, 6, 1, 1}).u8(3).words({1, 0, 2, 5}).s;
    f.texAnimFrames = StreamBytes().halfArray({10, 11, 12}).s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    ASSERT_EQ(s->texAnimCount, 3u);
    const RySceneTexAnim* e = s->texAnims;
    const RyArenaArray<RYMTL>& materials = s->materials->materials;
    EXPECT_EQ(materials.count, 7u); // grown to hold material 4 and the second link, 6
    EXPECT_EQ(e[0].prev, nullptr);
    EXPECT_EQ(e[0].next, &e[1]);
    EXPECT_EQ(e[2].prev, &e[1]);
    EXPECT_EQ(e[2].next, nullptr);
    EXPECT_EQ(e[0].material, &materials.data[0]);
    EXPECT_EQ(e[1].material, &materials.data[4]);
    EXPECT_EQ(e[1].flags, 2);
    EXPECT_EQ(e[0].frames, s->texAnimFrameList);
    EXPECT_EQ(e[1].frames, s->texAnimFrameList + 1);
    EXPECT_EQ(e[2].frames, nullptr);
    ASSERT_NE(e[0].instance, nullptr);
    EXPECT_EQ(e[0].instance->program, &gScript);
    EXPECT_EQ(e[1].instance->program, nullptr);
    EXPECT_EQ(e[1].instance->material, e[1].material);
    EXPECT_EQ(e[0].instance->frameCount, 2);
    // Frames hold scene texture indices that become handles in the player instance. The first
    // entry's second frame is 11, but the scene has two textures, so the handle is 0.
    EXPECT_EQ(e[0].instance->frames[1], 0); // scene texture 11 is past the table
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e[2].instance) % 16, 0u);
    // Pointers taken before the materials moved follow them.
    EXPECT_EQ(materials.data[0].linkA, &materials.data[1]);
    EXPECT_EQ(materials.data[0].owner, s->materials);
    EXPECT_EQ(s->displayRecord->materials[1], &materials.data[1]);
    Unload(s);
}

// Replaces the display chunk by one whose commands, pair, reference and specials each use a
// different kind of index, then compares every resulting pointer with the address it should name.
// The remaining chunks come from the full scene, which provides the materials, lightmap, locators,
// portals and names they refer to.
TEST_F(SceneFileTest, SetUpTurnsIndicesIntoPointers)
{
    SceneFile f = FullScene(); // two locators
    // Commands: material 1, matrix 0, jump back one, lightmap 0, point group 0, a zeroed opcode.
    StreamBytes d;
    d.chunk("DISP", 5).null();
    d.count(6).u8(0x80).u8(6).u32(1).u8(0x83).u8(6).u32(0).u8(0x85).u8(6).u32(0xFFFFFFFF);
    d.u8(0xB0).u8(6).u32(0).u8(0xB5).u8(6).u32(0).u8(0x84).u8(6).u32(77);
    d.count(1).u16(9).wordArray({0}).wordArray({1, 2});
    d.null().null().null().null();
    d.count(1).words({0, 2});            // a pair: end 0, start 2
    d.count(1).words({7, 1}).u16(2).u16(3);
    d.count(2);
    for (uint32_t link : {1u, 2u}) {     // link 2 equals the locator count
        // The second u32 after the null array is the locator index, counted from 0. Link 1 is the
        // last of the two locators and resolves; link 2 is one past the end and must give null
        // without growing the locator array.
        d.u32(6).zeros(32 * 4 + 12 * 4).u32(0).u32(0).null().u32(0).u32(link).u16(0).u16(0);
    }
    d.u8(0).u32(0xD0).null().halfArray({}).null().null();
    d.count(1);
    for (int i = 0; i < 12; ++i) d.f32(float(i));
    d.count(1).u32(1).u32(2).null();
    f.display = d.s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    const RySceneDisplay* r = s->displayRecord;
    ASSERT_NE(r, nullptr);
    const RyDisplayCommand* c = s->display.commands.data;
    ASSERT_EQ(r->commandCount, 6u);
    EXPECT_EQ(c[0].operand, reinterpret_cast<uintptr_t>(&s->materials->materials.data[1]));
    EXPECT_EQ(c[1].operand, reinterpret_cast<uintptr_t>(&s->display.matrices.data[0]));
    EXPECT_EQ(c[2].operand, reinterpret_cast<uintptr_t>(&c[1])); // -1: the command before
    EXPECT_EQ(c[3].operand, reinterpret_cast<uintptr_t>(&s->lightmaps->data[0]));
    EXPECT_EQ(c[4].operand, reinterpret_cast<uintptr_t>(&s->display.pointGroups.data[0]));
    EXPECT_EQ(c[5].operand, 0u);
    EXPECT_EQ(c[5].value, 77u); // the stored form stays readable
    ASSERT_EQ(r->levelCount, 1u);
    EXPECT_EQ(r->levels[0].secondCount, 2);
    EXPECT_EQ(r->levels[0].id, 9);
    ASSERT_EQ(r->pairCount, 1u);
    EXPECT_EQ(r->pairRecords[0]->start, &c[2]);
    EXPECT_EQ(r->pairRecords[0]->end, &c[0]);
    EXPECT_EQ(r->pairRecords[0]->owner, r);
    EXPECT_EQ(r->refs[0].command, &c[1]);
    EXPECT_EQ(r->refs[0].b, 3);
    ASSERT_EQ(r->specialCount, 2u);
    EXPECT_STREQ(r->specials[0].namePtr, "beta");
    EXPECT_EQ(r->specials[0].levelPtr, &r->levels[0]);
    EXPECT_EQ(r->specials[0].linkPtr, &s->locatorAnims->locators.data[1]);
    EXPECT_EQ(r->specials[1].linkPtr, nullptr);
    EXPECT_EQ(r->materials[0], &s->materials->materials.data[0]);
    EXPECT_EQ(r->secondary->display, r);
    EXPECT_EQ(r->scene, s);
    EXPECT_EQ(r->boundsA, 0xA1u);
    // Name offset 0 is a real name for a spline and for a texture animation. Skeleton records
    // differ: there offset 0 stands for no name.
    EXPECT_STREQ(s->splines.data[0].name, "alpha");
    EXPECT_EQ(s->splines.data[0].pointCount, 1);
    EXPECT_EQ(s->texCount, 2u);
    EXPECT_EQ(s->texHandles, s->texHeaders->textureTable.data);
    ASSERT_EQ(s->texAnimCount, 1u);
    EXPECT_EQ(s->texAnims[0].frameCount, 1);
    EXPECT_STREQ(s->texAnims[0].scriptName, "alpha");
    EXPECT_EQ(s->portalSet, &s->portals);
    EXPECT_EQ(s->portals.portals.data[0].firstVertexPtr, &s->portals.vertices.data[0]);
    EXPECT_EQ(s->portals.zones.data[0].firstPlanePtr, &s->portals.planes.data[0]);
    Unload(s);
}

TEST_F(SceneFileTest, SetUpBuildsTheAnimatedTextureSetViewsAndLocatorLengths)
{
    // Without "TANB" blocks there is no set.
    RyGScene* plain = Load(SceneFile());
    ASSERT_NE(plain, nullptr) << rySceneLoadError;
    EXPECT_EQ(plain->animTexSet, nullptr);
    EXPECT_EQ(plain->curveSetCount, 0);
    Unload(plain);

    SceneFile f = FullScene();
    {
        // Three blocks: the second without a curve set, the third with one whose first word is 0.
        StreamBytes b;
        b.chunk("TANB", 4).count(3);
        // The number k shifts the id, the tag and the sixteen bytes, so entries cannot be
        // confused: bytesB starts at the ninth byte, which is 8 for the first block and 10 for the
        // third. The half-words 0xFFFF must come out as -1.
        for (uint32_t k = 0; k < 3; ++k) {
            b.u32(0x100 + k).u16(7 + k);
            for (uint32_t i = 0; i < 8; ++i) b.u16(i < 2 ? i : 0xFFFF);
            for (uint32_t i = 0; i < 16; ++i) b.u8(i + k);
            b.halfArray({1, 0}).halfArray({3});
            if (k == 0) b.count(2).bytes(Channel(0x40400000, 1)).bytes(Channel(9, 0x80));
            else b.null();
            if (k == 0) b.newObject().bytes(CurveSet({6}, StreamBytes().u32(0).s));
            else if (k == 1) b.null();
            else b.newObject().bytes(StreamBytes().u32(0).bytes(CurveSet({}, "").substr(4)).s);
        }
        f.tanb = b.s;
    }
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    const auto* set = static_cast<const RyTexAnimSet*>(s->animTexSet);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->version, 4);
    ASSERT_EQ(set->count, 3);
    const RyTexAnimEntry& e = set->entries[0];
    EXPECT_EQ(e.id, 0x100u);
    EXPECT_EQ(e.tag, 7);
    EXPECT_EQ(e.materials[0], 0);
    EXPECT_EQ(e.materials[1], 1);
    EXPECT_EQ(e.materials[2], -1);
    EXPECT_EQ(e.params[3], -1);
    EXPECT_EQ(e.bytesA[7], 7);
    EXPECT_EQ(e.bytesB[0], 8);
    EXPECT_EQ(set->entries[2].bytesB[0], 10);
    ASSERT_EQ(e.textureCount, 2);
    // The stored list is {1, 0}, so the two handles appear in swapped order. The conversion
    // happens in place, in the block's own array, to which the entry points.
    EXPECT_EQ(e.textures, s->texAnimBlocks[0].textures.data);
    // After the texture section the indices are the textures' handles.
    EXPECT_EQ(e.textures[0], uint16_t(s->texHandles[1]));
    EXPECT_EQ(e.textures[1], uint16_t(s->texHandles[0]));
    EXPECT_EQ(e.frames, s->texAnimBlocks[0].frames.data);
    ASSERT_EQ(e.channelCount, 2);
    EXPECT_EQ(e.channels[0].value.f, 3.0f);
    EXPECT_EQ(e.channels[0].flags, 1); // loop; the wrap byte 0x80 is not set
    EXPECT_EQ(e.channels[1].flags, 0);
    EXPECT_EQ(e.channels[0].start, 3);
    EXPECT_EQ(e.channels[0].length, 10);
    EXPECT_EQ(e.channels[0].type, 11);
    EXPECT_EQ(e.curveSet, s->texAnimBlocks[0].curveSet);
    EXPECT_EQ(set->entries[1].curveSet, nullptr);
    EXPECT_EQ(set->entries[1].channels, nullptr);
    EXPECT_EQ(set->entries[2].curveSet, nullptr); // first word 0
    // The set is listed with the display record's material table.
    EXPECT_EQ(set->materials, s->displayRecord->materials);

    // One view for the one curve set that asks for it; the locators' lengths
    // are the longest of curve set (0 frames), track span (40) and the last
    // item of "BSCB" group 0 (1).
    ASSERT_EQ(s->curveSetCount, 1);
    ASSERT_NE(s->curveSetViews[0], nullptr);
    EXPECT_EQ(s->curveSetViews[0]->data.tag, 0x414E4937u);
    EXPECT_EQ(s->locatorAnims->locators.data[0].frameCount, 40);
    EXPECT_EQ(RySceneBscbLastItem(s, 0, 0), 1);
    EXPECT_EQ(RySceneBscbLastItem(s, 0, 1), -1);
    EXPECT_EQ(RySceneBscbLastItem(s, 1, 0), -1);
    Unload(s);

    // Each row leaves one source of the locator's length in charge. A curve set without an
    // explicit length gives frameCount - 2 + startFrame, so 1 frame from 0 gives -1 and a track
    // span of 5 wins; when every source is negative or zero the length is 0.
    struct Case {
        uint16_t length, frameCount, startFrame;
        uint16_t trackSpan;
        uint32_t group; // 1-based "BSCB" group
        int32_t want;
    } cases[] = {
        {0, 30, 2, 0, 0, 30},       // frameCount - 2 + startFrame
        {12, 30, 2, 0, 0, 12},      // an explicit length
        {0, 1, 0, 5, 0, 5},         // -1 from the curve set, the track's span
        {0, 0, 0, 0, 0, 0},         // negative becomes 0
        {0, 0, 0, 0, 3, 0},         // a grown group has no items: -1, so 0
        {0, 0, 0, 0, 1, 1},         // group 0 set 0 has two items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        SceneFile g = FullScene();
        StreamBytes b;
        b.newObject().chunk("ALA3", 2);
        b.count(1).bytes(Locator(2, {0, 0, 0, 0, 0}, c.group));
        b.count(1).u16(c.trackSpan).null().null();
        b.count(1).u32(0x414E4937).u16(1).u16(2).u16(28).u16(c.frameCount).u16(0).u16(c.startFrame);
        b.u8(0).u8(0).u8(1).u8(0).u16(c.length).f32(0.0f).f32(1.0f);
        b.null().null().null().null().null().null();
        g.locators = b.s;
        RyGScene* t = Load(g);
        ASSERT_NE(t, nullptr) << rySceneLoadError;
        EXPECT_EQ(t->locatorAnims->locators.data[0].frameCount, c.want);
        // A group the locator names exists after set-up.
        if (c.group) {
            EXPECT_EQ(RySceneBscbLastItem(t, c.group - 1, 0), c.group == 1 ? 1 : -1);
            // Naming group 3 makes set-up grow the one stored group to three. The added groups
            // have no sets with items, so the last-item query still answers -1 for them.
            EXPECT_EQ(t->bscb.groups.count, std::max<uint32_t>(c.group, 1));
        }
        EXPECT_EQ(t->curveSetViews[0], nullptr); // the curve set's view flag is 0
        Unload(t);
    }
}

// The loaded scene stands for the first skeleton, and each later one gets a scene record of its
// own, chained through nextSkeleton. These records share the display record, textures, names,
// splines and locators by pointer, while the material set stays with the owner. Unloading the
// first scene therefore releases all of them, and the others must not be unloaded separately.
TEST_F(SceneFileTest, EachFurtherSkeletonGetsAChainedSceneRecord)
{
    SceneFile f = FullScene();
    // Blend 0 named "beta" with specials {0, -1}, 0 and 5 (past the one
    // special); blend 1 named but with no specials at all.
    StreamBytes blends;
    blends.count(2);
    blends.u32(6).count(2).u32(0).u32(0xFFFFFFFF).u32(0).null().u32(5);
    blends.u32(1).null().u32(0xFFFFFFFF).null().u32(0xFFFFFFFF);
    std::string first = Skeleton(4, 2, false, blends.s);
    f.skeletons = StreamBytes().count(3).bytes(first).bytes(Skeleton(4, 3)).bytes(Skeleton(2, 1)).s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    ASSERT_EQ(s->skeletonCount, 3u);
    EXPECT_EQ(s->skeletonEntry, &s->skeletons[0]);
    EXPECT_EQ(s->ownerScene, nullptr);
    RyGScene* second = s->nextSkeleton;
    ASSERT_NE(second, nullptr);
    RyGScene* third = second->nextSkeleton;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->nextSkeleton, nullptr);
    EXPECT_EQ(second->skeletonEntry, &s->skeletons[1]);
    EXPECT_EQ(third->skeletonEntry, &s->skeletons[2]);
    for (RyGScene* r : {second, third}) {
        EXPECT_EQ(r->ownerScene, s);
        EXPECT_EQ(r->displayRecord, s->displayRecord);
        EXPECT_EQ(r->texHandles, s->texHandles);
        EXPECT_EQ(r->texCount, s->texCount);
        EXPECT_EQ(r->names.data, s->names.data);
        EXPECT_EQ(r->splines.data, s->splines.data);
        EXPECT_EQ(r->locatorAnims, s->locatorAnims);
        EXPECT_EQ(r->boundsA, s->boundsA);
        EXPECT_EQ(r->materials, nullptr); // not shared
    }
    EXPECT_EQ(s->skeleton.jointCount, 2u);
    EXPECT_EQ(second->skeleton.jointCount, 3u);
    EXPECT_EQ(third->skeleton.jointCount, 1u);
    ASSERT_NE(second->skeleton.joints, nullptr);
    EXPECT_EQ(second->skeleton.joints[2].parent, 1);
    EXPECT_EQ(second->skeleton.joints[0].parent, 255);
    EXPECT_EQ(second->skeleton.joints[1].matrix.m[1][1], 1.0f);
    EXPECT_EQ(second->skeleton.joints[0].name, nullptr);
    EXPECT_EQ(second->skeleton.jointMapCount, 4u);
    EXPECT_EQ(second->skeleton.jointMap, s->skeletons[1].jointMap.data);
    EXPECT_EQ(second->skeleton.bytesBCount, 2u);
    EXPECT_EQ(third->skeleton.bytesB, nullptr); // version 2 has none

    ASSERT_EQ(s->skeleton.blendCount, 2u);
    const RySkeletonBlendRef& b = s->skeleton.blends[0];
    EXPECT_STREQ(b.name, "beta");
    ASSERT_EQ(b.listACount, 2u);
    ASSERT_NE(b.listA[0], nullptr);
    EXPECT_EQ(b.listA[0]->scene, s);
    EXPECT_EQ(b.listA[0]->special, &s->displayRecord->specials[0]);
    EXPECT_EQ(b.listA[1], nullptr);
    ASSERT_NE(b.specialA, nullptr);
    EXPECT_EQ(b.specialA->special, &s->displayRecord->specials[0]);
    EXPECT_EQ(b.listB, nullptr);
    EXPECT_EQ(b.specialB, nullptr); // past the specials
    const RySkeletonBlendRef& none = s->skeleton.blends[1];
    // Offset 1 lies within the name table, yet the name is null: a blend record without any
    // special is left empty as a whole.
    EXPECT_EQ(none.name, nullptr);
    EXPECT_EQ(none.specialA, nullptr);
    // The second skeleton's default blend: named at 0x77, past the name table.
    EXPECT_EQ(second->skeleton.blends[0].name, nullptr);
    Unload(s);
}

// Growth is bounded by the resulting size: index 65535 needs 65536 elements and is the last one
// allowed, 65536 is refused. The second command uses index 0 after the first has made the array
// grow, so it shows that operands point into the storage as it finally stands.
TEST_F(SceneFileTest, SetUpGrowsArraysForIndicesWithinTheLimitOnly)
{
    struct Case {
        uint32_t matrixIndex;
        bool loads;
    };
    for (const Case& c : {Case{3, true}, Case{65535, true}, Case{65536, false}, Case{0xFFFFFFF0u, false}}) {
        SCOPED_TRACE(c.matrixIndex);
        StreamBytes d;
        d.chunk("DISP", 5).null().count(2).u8(0x83).u8(6).u32(c.matrixIndex).u8(0x83).u8(6).u32(0);
        d.null().null().null().null().null().null().null().null().u8(0).u32(0).null().null().null().null();
        d.count(1).zeros(48).null();
        SceneFile f;
        f.display = d.s;
        RyGScene* s = Load(f);
        EXPECT_EQ(s != nullptr, c.loads) << (s ? "" : rySceneLoadError);
        if (!s) continue;
        const RyDisplayCommand* cmd = s->display.commands.data;
        EXPECT_EQ(s->display.matrices.count, c.matrixIndex + 1);
        EXPECT_EQ(cmd[0].operand, reinterpret_cast<uintptr_t>(&s->display.matrices.data[c.matrixIndex]));
        EXPECT_EQ(cmd[1].operand, reinterpret_cast<uintptr_t>(&s->display.matrices.data[0]));
        Unload(s);
    }
    // Without matrices a matrix command points nowhere.
    StreamBytes d;
    d.chunk("DISP", 5).null().count(1).u8(0x83).u8(6).u32(5);
    d.null().null().null().null().null().null().null().null().u8(0).u32(0).null().null().null().null().null().null();
    SceneFile f;
    f.display = d.s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->display.commands.data[0].operand, 0u);
    EXPECT_EQ(s->portalSet, nullptr); // no portals
    Unload(s);
}

// A mesh set of three meshes, each marked by its first index.
bool ThreeMeshes(RyGScene*, RySceneMeshSet** field, RySceneArchive* a)
{
    // Reads the reference word and nothing more, so the stream for this double has no payload. The
    // set and its meshes come from the scene's arena, which the set also keeps, so that set-up can
    // grow it and the release frees everything together.
    if (!RyArchiveReadU32(a)) return true;
    auto* set = static_cast<RySceneMeshSet*>(RySceneAlloc(a, sizeof(RySceneMeshSet), 16));
    auto* meshes = static_cast<RyRenderMesh*>(RySceneAlloc(a, 3 * sizeof(RyRenderMesh), 16));
    if (!set || !meshes || !RyArchiveAddObject(a, set, 0xFFFFFFF1u, 1)) return false;
    new (set) RySceneMeshSet();
    for (uint32_t i = 0; i < 3; ++i) {
        RyRenderMeshInit(&meshes[i]);
        meshes[i].firstIndex = 100 + i;
    }
    *set = {a->arena, meshes, 3, 3};
    *field = set;
    return true;
}

// The same growth rule as for matrices, applied to a set owned by the mesh layer. Index 2 fits the
// three meshes and changes nothing; index 7 gives eight. The marks 100 to 102 show that the old
// meshes were carried over, and a new mesh starts with a first index of 0.
TEST_F(SceneFileTest, MeshCommandsGrowTheMeshSetWithinTheLimit)
{
    rySceneChunkReaders.mesh = ThreeMeshes;
    struct Case {
        uint32_t index;
        bool loads;
        uint32_t count;
    };
    for (const Case& c : {Case{2, true, 3}, Case{7, true, 8}, Case{65535, true, 65536}, Case{65536, false, 0}}) {
        SCOPED_TRACE(c.index);
        StreamBytes d;
        d.chunk("DISP", 5).null().count(2).u8(0xB3).u8(6).u32(c.index).u8(0xB3).u8(6).u32(1);
        d.null().null().null().null().null().null().null().null().u8(0).u32(0).null().null().null().null().null().null();
        SceneFile f;
        f.meshes = StreamBytes().newObject().s;
        f.display = d.s;
        RyGScene* s = Load(f);
        EXPECT_EQ(s != nullptr, c.loads) << (s ? "" : rySceneLoadError);
        if (!s) continue;
        ASSERT_EQ(s->meshes->count, c.count);
        const RyDisplayCommand* cmd = s->display.commands.data;
        EXPECT_EQ(cmd[0].operand, reinterpret_cast<uintptr_t>(&s->meshes->data[c.index]));
        EXPECT_EQ(cmd[1].operand, reinterpret_cast<uintptr_t>(&s->meshes->data[1]));
        EXPECT_EQ(s->meshes->data[1].firstIndex, 101u); // carried over
        EXPECT_EQ(s->meshes->data[c.index].firstIndex, c.index < 3 ? 100 + c.index : 0u);
        Unload(s);
    }
}

// The chunk stores the flag bytes 1 and 0. With the option on, 0x20 is added to each, giving 0x21
// and 0x20, so the stored bits must survive the marking.
TEST_F(SceneFileTest, LevelLoadsMarkEverySpecialWhenAsked)
{
    StreamBytes d;
    d.chunk("DISP", 5).null().null().null().null().null().null().null().null().null().null();
    d.u8(0).u32(0).null().count(2).u8(1).u8(0).null().null().null().null();
    SceneFile f;
    f.display = d.s;
    root_.Write("level_ruv.gsc", f.Bytes());
    for (int on : {0, 1}) {
        int previous = RySceneSetSpecialMarking(on);
        RyGScene* s = RySceneLoadLevel("level_ruv.gsc", nullptr, nullptr);
        // The option is global, so the old value is put back right after the load and before any
        // check can leave the test.
        RySceneSetSpecialMarking(previous);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->displayRecord->specialFlags[0], on ? 0x21 : 0x01);
        EXPECT_EQ(s->displayRecord->specialFlags[1], on ? 0x20 : 0x00);
        Unload(s);
    }
}

} // namespace

namespace {

// Versions below 4 have 17 more bytes per description, written here as 0xDD so that a misplaced
// read is easy to see: 53 + 17 = 70 at version 3. Version 2 lacks the last word (66), and version
// 1 the shared byte as well (65), which leaves its flags at 0x5. The second of two descriptions is
// checked, since it lands right only if the first had its exact size.
TEST_F(SceneFileTest, TextureDescriptionsFollowTheirChunkVersion)
{
    struct Case {
        uint32_t version;
        size_t bytes;    // one description in the stream
        uint32_t flags;  // bits 0-4 after reading
        uint32_t flags2;
    };
    for (const Case& c : {Case{1, 65, 0x5, 0}, Case{2, 66, 0x15, 0}, Case{3, 70, 0x15, 9}, Case{4, 53, 0x15, 9}}) {
        SCOPED_TRACE(c.version);
        StreamBytes desc;
        desc.bytes("0123456789abcdef").u32(64).u32(32);
        if (c.version < 4) desc.u32(0xDD);
        desc.u32(0x77);
        if (c.version < 4) desc.u32(0xDD).u8(0xDD);
        desc.u8(0x01).u8(0x00).u8(0x7F).u8(0x80).u32(21).u32(7);
        if (c.version < 4) desc.u32(0xDD).u32(0xDD);
        desc.u32(5).u32(1);
        if (c.version >= 2) desc.u8(0x01);
        if (c.version >= 3) desc.u32(9);
        EXPECT_EQ(desc.s.size(), c.bytes);
        SceneFile f;
        f.texHeaders = StreamBytes().newObject().chunk("TXGH", c.version).null().count(2).bytes(desc.s).bytes(desc.s).wordArray({3}).s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr) << rySceneLoadError;
        ASSERT_EQ(s->texHeaders->descs.count, 2u);
        const RyTexDesc& d = s->texHeaders->descs.data[1];
        EXPECT_EQ(d.handleWord, 0x77u);
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(d.flags2, c.flags2);
        EXPECT_EQ(d.levels, 7u);
        EXPECT_EQ(d.depth, 1u);
        EXPECT_EQ(s->texHeaders->extra.data[0], 3u);
        Unload(s);
    }
}

} // namespace

namespace {

// Removes the doubles, so both mesh chunks are read by the mesh layer itself. Empty sets are
// enough to show that the readers are connected and stop at the right byte, which the half-word
// 0x4242 behind the mesh set confirms.
TEST_F(SceneFileTest, MeshSetsGoThroughTheMeshLayersReaders)
{
    rySceneChunkReaders = RySceneChunkReaders();
    SceneFile f;
    f.meshes = StreamBytes().newObject().chunk("MESH", 3).null().s;
    f.wmesh = StreamBytes().newObject().chunk("WMSH", 2).u32(0).s;
    f.texAnimFrames = StreamBytes().halfArray({0x4242}).s; // read after the mesh set
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    ASSERT_NE(s->meshes, nullptr);
    EXPECT_EQ(s->meshes->count, 0u);
    ASSERT_NE(s->wmesh, nullptr);
    EXPECT_EQ(s->wmesh->count, 0u);
    EXPECT_EQ(s->texAnimFrames.data[0], 0x4242);
    Unload(s);
}

// Uses the full scene destroy instead of the fixture's Unload, since that is what has to give back
// the blocks of the weighted meshes along with the slot. The comparison with the earlier block
// count covers buffers the scene's own block list might not hold.
TEST_F(SceneFileTest, DestroyGivesBackTheConsoleMeshesAndTheirBuffers)
{
    rySceneChunkReaders = RySceneChunkReaders();
    Unload(Load(SceneFile().Bytes()));
    const uint32_t before = UsedBlocks();
    SceneFile f;
    StreamBytes w;
    w.newObject().chunk("WMSH", 2).count(2);
    for (int m = 0; m < 2; ++m) {
        w.newObject().u32(1).u8(2).u8(3).u8(4).u8(5).u16(6); // word 0, bytes, half-word
        w.newObject().u32(64).zeros(64);                     // buffer 0: 64 data bytes, not kept
        w.null().null();                                     // buffers 1 and 2
        w.count(0).count(0).count(0);                        // group, byte and index tables
        w.u16(7).count(3).u8(1).u8(2).u8(3);                 // half-word, byte list
        w.u32(1).u32(2).u32(3);                              // vector
        w.count(1).newObject().u32(16).zeros(16);            // list 1: one buffer of its own
        w.count(0);                                          // list 2
    }
    f.wmesh = w.s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    ASSERT_NE(s->wmesh, nullptr);
    ASSERT_EQ(s->wmesh->count, 2u);
    EXPECT_GT(UsedBlocks(), before);
    RySceneDestroy(s);
    EXPECT_EQ(UsedBlocks(), before);
    EXPECT_EQ(RySceneArenaSlotsInUse(), 0u);

    // Cut anywhere inside the console meshes, the load fails and keeps nothing.
    std::vector<size_t> boundaries;
    const std::string stream = f.Stream(&boundaries);
    const size_t at = boundaries[boundaries.size() - 2]; // the console-mesh block
    // Steps through the weighted-mesh block in strides of seven bytes, so the cuts fall on
    // different fields and in the middle of some. The used-block count is compared after each cut,
    // so a failure names the position that kept memory.
    for (size_t cut = at + 1; cut < at + f.wmesh.size(); cut += 7) {
        const std::string part = stream.substr(0, cut);
        EXPECT_EQ(Load(StreamBytes().u32(uint32_t(part.size())).bytes(part).s), nullptr) << cut;
        EXPECT_EQ(UsedBlocks(), before) << cut;
    }
}


// A scene with a texture section, loaded on the emulated device.
class SceneTexturesEndToEnd : public SceneFileTest {
protected:
    // The base set-up comes first and installs the reader doubles; the device must be open before
    // any scene with textures loads. The two globals are set to zero so that the outcome does not
    // depend on what an earlier test left in them.
    void SetUp() override
    {
        SceneFileTest::SetUp();
        ASSERT_TRUE(device_.Open());
        RySetLoadingFlag(0);
        RyMissingTexturePlaceholder = 0;
    }
    // Undoes the set-up in reverse order: the device closes first, then the base class restores
    // the reader table.
    void TearDown() override
    {
        device_.Close();
        SceneFileTest::TearDown();
    }
    ry::test::TexDevice device_;
};

struct E2EDesc {
    uint8_t id;
    uint32_t w, h, type, levels;
    bool cube, shared;
};

// The identity is sixteen bytes counting up from id. The test's ids lie 0x10 apart, so no two
// descriptions share one. The handle word is 0, and the handles seen later come from the texture
// section.
std::string DescBytes(const E2EDesc& d)
{
    StreamBytes b;
    for (int i = 0; i < 16; ++i) b.u8(uint32_t(d.id + i));
    b.u32(d.w).u32(d.h).u32(0);
    b.u8(d.cube ? 1 : 0).u8(0).u8(0).u8(0);
    b.u32(d.type).u32(d.levels).u32(6).u32(0).u8(d.shared ? 1 : 0).u32(0);
    return b.s;
}

// A stored block whose level bytes tell their place; the levels of face f at level l.
std::string LevelOf(const E2EDesc& d, uint32_t face, uint32_t level)
{
    std::string out;
    const size_t size = size_t(RyTexLevelSize(d.type, d.w, d.h, level));
    // Every byte depends on texture, face, level and offset, so data placed in the wrong spot does
    // not match. For id 0x20, face 0, level 1 and offset 2 the sum is 96 + 17 + 22 = 135; larger
    // sums wrap to one byte.
    for (size_t i = 0; i < size; ++i) out.push_back(char(d.id * 3 + face * 50 + level * 17 + i * 11));
    return out;
}

// Builds one compressed 4 by 4 block and repeats it four times, which makes the 32 bytes of an 8
// by 8 level. The colours run across the block and may wrap: red starting at 250 passes 255 at the
// third texel and ends at 39. The expected average is computed from the same blocks, so the wrap
// does no harm.
std::string DxtLevel(uint8_t r, uint8_t g, uint8_t b)
{
    std::string level(32, 0);
    uint8_t rgba[64];
    for (int i = 0; i < 16; ++i) {
        rgba[4 * i] = uint8_t(r + 3 * i);
        rgba[4 * i + 1] = g;
        rgba[4 * i + 2] = uint8_t(b - 2 * i);
        rgba[4 * i + 3] = 255;
    }
    for (int k = 0; k < 4; ++k) squish::Compress(rgba, &level[8 * k], squish::kDxt1);
    return level;
}

// A compressed curve set of one item of `channels` channels whose first one
// is keyed by code 11 with keys 0, 10, 20, ... (clamped at the last key).
std::string KeyedCurveSet(uint16_t keys, uint16_t channels, std::initializer_list<uint32_t> codes, uint8_t mask)
{
    // Four keys make a group, and two more groups are added. Eight keys give 4 groups with 16
    // floats, four keys give 3 groups with 12. The floats past the last key repeat its value, 70
    // or 30.
    const uint16_t groups = uint16_t((keys + 3) / 4 + 2);
    StreamBytes b;
    b.u32(0x414E4937).u16(1).u16(keys).u16(16).u16(keys).u16(channels).u16(0);
    b.u8(0).u8(0).u8(1).u8(0x20).u16(0).f32(0.0f).f32(1.0f);
    b.count(groups);
    for (uint16_t g = 0; g < groups; ++g) b.u16(11);
    b.null().halfArray(codes).null().null().count(1).u8(mask);
    for (uint32_t k = 0; k < 4u * groups; ++k) b.f32(10.0f * float(std::min<uint32_t>(k, keys - 1u)));
    return b.s;
}

// Follows one scene through everything after the stream: texture levels, a shared texture, a
// merged lightmap triple, material handles, a special found by name and one update. The order
// counts, because the update's expected positions include the translation set through the
// special's handle before it.
TEST_F(SceneTexturesEndToEnd, TexturesLevelsMaterialsLightmapsAndSpecials)
{
    const E2EDesc descs[7] = {{0x10, 16, 16, 1, 3, false, false}, {0x20, 8, 8, 7, 2, false, false},
                              {0x30, 4, 4, 7, 1, true, false},   {0x40, 8, 8, 7, 1, false, true},
                              {0x50, 8, 8, 1, 1, false, false},  {0x60, 8, 8, 1, 1, false, false},
                              {0x70, 8, 8, 1, 1, false, false}};
    // The shared texture is loaded already.
    uint8_t sharedId[16];
    for (int i = 0; i < 16; ++i) sharedId[i] = uint8_t(0x40 + i);
    // Created before the load with the same identity as the fourth description. The scene must
    // then use this texture's hardware record, and the texture section contains no block for it.
    RyTexture* loaded = RyTexCreate(7, 8, 8, 0, 1, false, false, 0, sharedId, nullptr);
    ASSERT_NE(loaded, nullptr);

    SceneFile f = FullScene();
    {
        StreamBytes b;
        b.newObject().chunk("TXGH", 4).wordArray({0, 1, 2, 3, 4, 5, 6}).count(7);
        for (const E2EDesc& d : descs) b.bytes(DescBytes(d));
        b.null();
        f.texHeaders = b.s;
    }
    {
        StreamBytes programs;
        programs.u32(0);
        StoredMaterial linked, unlinked;
        linked.linkA = 1;
        linked.specularTID = 1;
        unlinked.linkA = 0xFFFFFFFF;
        // The value 0x4002 must resolve to the handle of scene texture 2, so the bit 0x4000 takes
        // no part in the index.
        unlinked.specularTID = 0x4002;
        f.materials = MaterialSet(20, 2, {Material(20, linked), Material(20, unlinked)},
                                  StreamBytes().null().s, programs.s);
    }
    // A record of type 6 names three textures, here 4, 5 and 6. Loading averages them into one,
    // turns the record into type 5 and keeps the result in the first of the three table places;
    // the other two become 0.
    f.lightmaps = StreamBytes().newObject().chunk("LMDT", 1).count(1).words({6, 1, 4, 5, 6, 0xFFFFFFFF, 0, 0,
                                                                             0x3F800000, 0x3F800000}).s;
    const std::string lightmaps[3] = {DxtLevel(250, 0, 90), DxtLevel(10, 200, 30), DxtLevel(120, 60, 240)};
    std::string section;
    // Each stored texture begins with a header of this fixed size. Its filler bytes are there to
    // be skipped, so a reader that took them for level data would fail the comparison.
    const std::string header(RY_TEX_BLOCK_HEADER, char(0xEE));
    for (int i = 0; i < 7; ++i) {
        const E2EDesc& d = descs[i];
        // A shared texture has no bytes in the section, and writing some here would shift all
        // textures after it.
        if (d.shared) continue;
        section += header;
        if (i >= 4) {
            section += lightmaps[i - 4];
            continue;
        }
        for (uint32_t face = 0; face < (d.cube ? 6u : 1u); ++face)
            for (uint32_t l = 0; l < d.levels; ++l) section += LevelOf(d, face, l);
    }
    f.textureSection = section;
    // A playing locator of special 0 on an 8-key translation, and a texture
    // animation whose float channel samples a 4-key curve; the update runs at
    // the global rate.
    {
        StreamBytes b;
        b.newObject().chunk("ALA3", 2).count(1);
        for (int i = 0; i < 16; ++i) b.f32(i % 5 == 0 ? 1.0f : 0.0f);
        b.f32(1.0f).f32(0.0f).f32(0.0f).f32(4.0f); // speed, delay, hold, time
        b.u8(1).u8(0).u8(0).u8(0).u8(0);           // playing
        b.u32(0).f32(-1.0f).u16(0).u32(0).u16(0).u16(0);
        b.null();
        b.count(1).bytes(KeyedCurveSet(8, 9, {11, 14, 14, 14, 14, 14, 15, 15, 15}, RY_ANIM_MASK_TRANSLATION));
        f.locators = b.s;
    }
    f.tanb = Tanb(4, KeyedCurveSet(4, 1, {11}, RY_ANIM_MASK_TRANSLATION), Channel(0, 1), 1);
    f.tanbWord = StreamBytes().u32(0).s;

    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    ASSERT_EQ(s->texCount, 7u);
    for (int i = 0; i < 3; ++i) {
        RyTexture* t = RyTexFromHandle(int32_t(s->texHandles[i]));
        ASSERT_NE(t, nullptr) << i;
        const E2EDesc& d = descs[i];
        for (uint32_t face = 0; face < (d.cube ? 6u : 1u); ++face)
            for (uint32_t l = 0; l < d.levels; ++l) {
                const std::string want = LevelOf(d, face, l);
                EXPECT_EQ(ry::test::TexDevice::ReadLevel(t, l, face, want.size()), want) << i << " " << face << " " << l;
            }
    }
    RyTexture* shared = RyTexFromHandle(int32_t(s->texHandles[3]));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->hardwareRecord, loaded->hardwareRecord);

    // The triple became one texture of the per-byte average.
    ASSERT_NE(s->lightmaps, nullptr);
    const RyLightmapRecord& r = s->lightmaps->data[0];
    EXPECT_EQ(r.type, 5);
    EXPECT_EQ(s->texHandles[4], uint32_t(r.oneId));
    EXPECT_EQ(s->texHandles[5], 0u);
    EXPECT_EQ(s->texHandles[6], 0u);
    std::string want(32, 0);
    for (int k = 0; k < 4; ++k) {
        uint8_t a[64], b[64], c[64], avg[64];
        squish::Decompress(a, &lightmaps[0][8 * k], squish::kDxt1);
        squish::Decompress(b, &lightmaps[1][8 * k], squish::kDxt1);
        squish::Decompress(c, &lightmaps[2][8 * k], squish::kDxt1);
        // Averages the decompressed colours byte by byte with whole-number division, so a sum of
        // 380 gives 126. Rounding differently here or in the loader would change the recompressed
        // blocks, which are compared exactly.
        for (int i = 0; i < 64; ++i) avg[i] = uint8_t((a[i] + b[i] + c[i]) / 3);
        squish::Compress(avg, &want[8 * k], squish::kDxt1);
    }
    EXPECT_EQ(ry::test::TexDevice::ReadLevel(RyTexFromHandle(r.oneId), 0, 0, 32), want);

    // Materials name the textures by handle.
    const RyArenaArray<RYMTL>& m = s->materials->materials;
    EXPECT_EQ(m.data[0].desc.specularMapTID, int16_t(s->texHandles[1]));
    EXPECT_EQ(m.data[1].desc.specularMapTID, int16_t(s->texHandles[2]));

    // Specials by name, moved through their handles.
    RyHSpecial h{};
    ASSERT_EQ(RySpecialFind(s, &h, "BETA"), 1);
    // Element 12 of the flat matrix is row 3, column 0, the x translation. Writing through the
    // returned pointer must change the special itself, which the next line checks in the display
    // data.
    RySpecialGetBaseMatrix(&h)[12] = 42.0f;
    EXPECT_EQ(s->display.specials.data[0].matrix.m[3][0], 42.0f);
    RySpecialSetVisible(&h, 1, 0);
    EXPECT_EQ(RySpecialIsVisible(&h), 1);

    // One update: the locator (6 frames long) steps from 4 to 5 and is posed
    // at key 4 plus the special's translation; the channel (start 3) samples
    // the curve at 2.
    RyAnimLocator& l = s->locatorAnims->locators.data[0];
    EXPECT_EQ(l.frameCount, 6);
    auto* set = static_cast<RyTexAnimSet*>(s->animTexSet);
    ASSERT_NE(set, nullptr);
    RyTexAnimEntry& e = set->entries[0];
    ASSERT_EQ(e.channelCount, 1);
    // One step of 5 drives both animations. The texture channel starts at 3, so at time 5 it
    // samples its curve at 2 and gets the third key, 20.
    RySceneUpdate(s, 5.0f);
    EXPECT_FLOAT_EQ(e.time, 5.0f);
    EXPECT_FLOAT_EQ(e.channels[0].value.f, 20.0f);
    EXPECT_EQ(e.channels[0].changed, 1);
    EXPECT_EQ(e.dirty, 1);
    // The locator stepped by 5 from 4 to 9, past its 6 frames: it stops at 6.
    EXPECT_FLOAT_EQ(l.time, 6.0f);
    EXPECT_FALSE(l.flags & RY_LOCATOR_PLAYING);
    EXPECT_FLOAT_EQ(l.lastPosedTime, 6.0f);
    EXPECT_FLOAT_EQ(l.local.m[3][0], 50.0f);
    // The world position adds the special's translation to the locator's own: 50 + 42 = 92.
    EXPECT_FLOAT_EQ(l.world.m[3][0], 92.0f);
    EXPECT_FLOAT_EQ(l.world.m[3][2], s->display.specials.data[0].matrix.m[3][2]);
    // The special follows its locator.
    EXPECT_EQ(RySpecialGetPos(&h), &l.world.m[3][0]);
    Unload(s);
}

} // namespace
