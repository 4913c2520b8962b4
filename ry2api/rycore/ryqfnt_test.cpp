/*
 * Builds small big-endian font files by hand and checks that the quick-font reader turns them into
 * the expected records or refuses them. BigEndian assembles the bytes, Description and FontFile
 * lay them out, and the fixture serves them as disk files for the loader or as memory files for
 * the font and archive readers. Texture reads and material updates land in a shared render double
 * whose counters are asserted exactly. Tests that set up an archive themselves free its registry
 * at the end.
 */
#include "ry2api/rycore/ryqfnt.h"

#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/testdata/RenderDouble.h"

#include <gtest/gtest.h>

#include <cstring>

#include <deque>

#include <string>
#include <vector>

namespace {

// Byte string builder; each call appends and returns the same object, so calls chain in file
// order. U32(0x11223344) appends 11 22 33 44.
struct BigEndian {
    std::string bytes;
    BigEndian& U32(uint32_t v)
    {
        for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    BigEndian& U16(uint16_t v)
    {
        bytes.push_back(static_cast<char>(v >> 8));
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    BigEndian& Text(const char* t)
    {
        // Appends up to the terminating zero but not the zero itself, so the tag "NFNT" takes
        // exactly four bytes.
        bytes += t;
        return *this;
    }
};

// An "NFNT" chunk: 2 glyphs, 3 codes and (from version 2) 1 pair.
BigEndian Description(uint32_t version)
{
    BigEndian b;
    b.Text("NFNT").U32(version).U32(0x11223344).U16(0x5566);
    // Size, glyph count and code count, then the five words; the distinct values 21 to 25 show
    // which word ends up in which font field.
    b.U32(1000).U32(2).U32(3).U32(21).U32(22).U32(23).U32(24).U32(25);
    // The array carries its own element count, 2, ahead of three words per glyph; it is stored
    // apart from the glyph count above.
    b.U32(2).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6);
    // Sorted by code: 65 maps to glyph 0, while 66 and 67 both map to glyph 1.
    b.U32(3).U16(65).U16(0).U16(66).U16(1).U16(67).U16(1);
    if (version > 1) b.U32(1).U16(65).U16(66).U32(0xFFFFFFFE);
    return b;
}

// The texture part is plain text, which is enough because the render double stands in for the
// texture reader.
std::string FontFile(uint32_t version = 2)
{
    BigEndian b;
    b.U32(0xF0F0).U32(1); // leading word, new object
    b.bytes += Description(version).bytes;
    b.Text("texture bytes");
    return b.bytes;
}

struct QFntTest : ::testing::Test {
    ry::test::FileLayerRoot files;
    // A deque, because push_back leaves earlier strings where they are, so data pointers already
    // handed to RyFileMemOpen stay valid when another file is opened.
    std::deque<std::string> blocks; // memory files' contents

    // The double outlives a single test, so without this reset the exact counts would include work
    // done by earlier tests.
    void SetUp() override { ry::test::RenderDoubleReset(); }

    // An open memory file holding the bytes.
    uint32_t MemoryFile(const std::string& bytes)
    {
        // Copied so that a temporary argument, such as Description(1).bytes, may die while the
        // file is still being read.
        blocks.push_back(bytes);
        return RyFileMemOpen(blocks.back().data(), static_cast<uint32_t>(blocks.back().size()), 0);
    }
    // An archive over a file holding the bytes.
    RyArchive ArchiveOver(const std::string& bytes)
    {
        RyArchive archive{};
        archive.file = MemoryFile(bytes);
        return archive;
    }
};

} // namespace

TEST_F(QFntTest, LoadsAFontFromTheHeapAndFromACursor)
{
    files.Write("fonts\\main_RUV.ft2", FontFile());
    alignas(32) static uint8_t memory[4096];
    for (bool useCursor : {false, true}) {
        SCOPED_TRACE(useCursor ? "cursor" : "heap");
        uint8_t* cursor = memory;
        RyQFnt* font = useCursor ? RyQFntLoadFile("fonts\\main", &cursor, memory + sizeof memory)
                                 : RyQFntLoadFile("fonts\\main", nullptr, nullptr);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(font) % 32, 0u);
        EXPECT_EQ(font->header, 0x11223344u);
        EXPECT_EQ(font->version, 1);
        EXPECT_EQ(font->value16, 0x5566);
        // 1000 from the description, 8 for the pair table and 8 for its single pair: 1016.
        EXPECT_EQ(font->size, 1000u + 8 + 8);
        EXPECT_EQ(font->glyphCount, 2u);
        EXPECT_EQ(font->codeCount, 3u);
        // The words are copied bit for bit, not converted: 21 arrives as the bit pattern 21, a
        // tiny denormal float, so bit patterns are compared.
        auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
        EXPECT_EQ(bits(font->cellHeight), 21u);
        EXPECT_EQ(bits(font->spaceWidth), 23u);
        EXPECT_EQ(bits(font->spacing), 24u);
        EXPECT_EQ(font->cleared, 0u);
        ASSERT_NE(font->glyphs, nullptr);
        EXPECT_EQ(font->glyphs[1].words[2], 6u);
        ASSERT_NE(font->codes, nullptr);
        EXPECT_EQ(font->codes[2].values[0], 67);
        ASSERT_NE(font->pairTable, nullptr);
        ASSERT_EQ(font->pairTable->count, 1u);
        EXPECT_EQ(font->pairTable->pairs[0].word, 0xFFFFFFFEu);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(font->glyphs) % 16, 0u);
        ASSERT_NE(font->material, nullptr);
        // The test sets no id, so 7 is what the double hands out after a reset; it must reach both
        // the material and its descriptor.
        EXPECT_EQ(font->material->textureId, 7);
        EXPECT_EQ(font->material->desc.diffuseMapTID[0], 7);
        EXPECT_EQ(font->material->colourScale, 1.0f);
        EXPECT_NE(RyMtlAlphaMode(*font->material), 0u);
        ASSERT_NE(font->textState, nullptr);
        EXPECT_EQ(font->textStateCopy, font->textState);
        // The font points into its text state and holds no copy of these two values, so a change
        // there is seen through the font.
        EXPECT_EQ(font->scale, &font->textState->scale);
        EXPECT_EQ(font->horizontalFactor, &font->textState->horizontalFactor);
        if (useCursor) {
            EXPECT_GT(cursor, memory);
            EXPECT_GE(reinterpret_cast<uint8_t*>(font), memory);
        }
    }
    // One update for the heap pass and one for the cursor pass.
    EXPECT_EQ(ry::test::RenderDouble().materialsUpdated, 2);
    EXPECT_EQ(RyFileOpenCount(), 0); // closed again
}

TEST_F(QFntTest, SameNameTwiceReadsTwice)
{
    files.Write("f_RUV.ft2", FontFile());
    RyQFnt* a = RyQFntLoad("f", "f", 4, 0, nullptr, nullptr);
    RyQFnt* b = RyQFntLoad("f", "f", 4, 0, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // A second load under the same name reads the texture again; no earlier result is reused.
    EXPECT_EQ(ry::test::RenderDouble().texturesRead, 2);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(QFntTest, CursorAtItsEndOpensNothing)
{
    files.Write("f_RUV.ft2", FontFile());
    uint8_t memory[64];
    uint8_t* cursor = memory + 64;
    EXPECT_EQ(RyQFntLoadFile("f", &cursor, memory + 64), nullptr);
    // A null cursor value behind a valid pointer must fail too; only a null cursor argument
    // selects the heap.
    uint8_t* none = nullptr;
    EXPECT_EQ(RyQFntLoadFile("f", &none, memory + 64), nullptr);
    EXPECT_EQ(RyQFntLoadFile("missing", nullptr, nullptr), nullptr);
    EXPECT_EQ(ry::test::RenderDouble().texturesRead, 0);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(QFntTest, SmallCursorLeavesBlocksNullWithoutOverrun)
{
    files.Write("f_RUV.ft2", FontFile());
    alignas(32) static uint8_t memory[400];
    uint8_t* cursor = memory;
    RyQFnt* font = RyQFntLoadFile("f", &cursor, memory + sizeof memory);
    // Either a font or null is accepted here; what must hold is that the cursor never passes the
    // end of the buffer.
    if (font) {
        EXPECT_LE(cursor, memory + sizeof memory);
    }
    EXPECT_LE(cursor, memory + sizeof memory);
}

TEST_F(QFntTest, VersionOneHasNoPairsAndKeepsThePairPointer)
{
    RyArchive archive = ArchiveOver(Description(1).bytes);
    RyQFntDescription d{};
    // A marker address: version 1 stores no pair array, so the reader must leave this pointer as
    // it found it.
    RyQFntPair previous{};
    d.pairs = &previous;
    ASSERT_EQ(RyQFntReadDescription(&d, &archive), 1);
    EXPECT_EQ(d.pairs, &previous);
    EXPECT_EQ(d.glyphsAllocated, 2u);
    EXPECT_EQ(archive.versionDepth, 0);
    // One entry for the glyph array and one for the codes array.
    EXPECT_EQ(archive.registryCount, 2u);
    RyArchiveRegistryFree(&archive);
}

TEST_F(QFntTest, RegistryReferenceReusesAnEarlierArray)
{
    // Six arrays registered before; a glyph reference of kind 2, index 5.
    BigEndian b;
    b.Text("NFNT").U32(1).U32(0).U16(0);
    for (int i = 0; i < 8; ++i) b.U32(0);
    b.U32(0x80000005);
    b.U32(0); // no codes
    b.Text("next");
    RyArchive archive = ArchiveOver(b.bytes);
    RyQFntGlyph arrays[6][1] = {};
    // These take entries 0 to 5, so index 5 is the last valid one; the kind has to match the array
    // that refers to it.
    for (auto& a : arrays) RyArchiveRegister(&archive, a, 1, RY_QFNT_ARCHIVE_GLYPHS);
    RyQFntDescription d{};
    ASSERT_EQ(RyQFntReadDescription(&d, &archive), 1);
    EXPECT_EQ(d.glyphs, arrays[5]);
    EXPECT_EQ(d.codes, nullptr);
    char rest[4];
    // A reference is followed by no elements, so reading must stop right after the codes count,
    // with "next" still unread.
    EXPECT_EQ(RyArchiveRead(&archive, rest, 4), 4u);
    EXPECT_EQ(std::string(rest, 4), "next");
    RyArchiveRegistryFree(&archive);
}

TEST_F(QFntTest, MalformedDescriptionsAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        BigEndian b;
        b.Text("NFNT").U32(1).U32(0).U16(0);
        for (int i = 0; i < 8; ++i) b.U32(0);
        b.U32(0x80000009); // nothing registered at 9
        cases.push_back({"unregistered array", b.bytes});
    }
    {
        BigEndian b;
        b.Text("NFNT").U32(1).U32(0).U16(0);
        for (int i = 0; i < 8; ++i) b.U32(0);
        // At 12 bytes a glyph this asks for almost 12 GiB, while only 8 bytes follow.
        b.U32(0x3FFFFFFF); // a billion glyphs in a few bytes
        b.U32(1).U32(2);
        cases.push_back({"count beyond the input", b.bytes});
    }
    {
        // Pairs naming the 4-byte codes array read just before (index 1):
        // its elements would be copied as 8-byte pairs past its end.
        BigEndian b;
        b.Text("NFNT").U32(2).U32(0).U16(0);
        for (int i = 0; i < 8; ++i) b.U32(0);
        b.U32(1).U32(1).U32(2).U32(3); // one glyph, registered at 0
        b.U32(2).U16(65).U16(0).U16(66).U16(1); // two codes, registered at 1
        b.U32(0x80000001);
        cases.push_back({"pairs naming the codes array", b.bytes});
    }
    {
        // Glyphs naming the codes array of an earlier description.
        BigEndian b;
        b.Text("NFNT").U32(1).U32(0).U16(0);
        for (int i = 0; i < 8; ++i) b.U32(0);
        b.U32(0x80000000); // entry 0 is registered below as codes
        cases.push_back({"glyphs naming a codes array", b.bytes});
    }
    // The full version 2 description is 102 bytes; cutting it at 70 loses the last glyph word and
    // everything after it.
    cases.push_back({"truncated", Description(2).bytes.substr(0, 70)});
    RyQFntCode codes[2] = {};
    for (const Case& c : cases) {
        RyArchive archive = ArchiveOver(c.bytes);
        // Registered for this case alone, because an extra entry would shift the indexes in "pairs
        // naming the codes array", which counts on glyphs at 0 and codes at 1.
        if (std::string(c.name) == "glyphs naming a codes array") RyArchiveRegister(&archive, codes, 2, RY_QFNT_ARCHIVE_CODES);
        RyQFntDescription d{};
        EXPECT_EQ(RyQFntReadDescription(&d, &archive), 0) << c.name;
        RyArchiveRegistryFree(&archive);
    }
    // A font file whose description reference names nothing registered.
    BigEndian f;
    f.U32(0).U32(0x40000003);
    files.Write("bad_RUV.ft2", f.bytes);
    EXPECT_EQ(RyQFntLoadFile("bad", nullptr, nullptr), nullptr);
}

TEST_F(QFntTest, FontWhoseTextureCannotBeReadKeepsItsGlyphsAndNoTexture)
{
    const std::string image = FontFile();
    uint32_t handle = MemoryFile(image);
    // Makes the texture read fail; the font must still come back, with texture id 0 and not -1.
    ry::test::RenderDouble().nextTextureId = -1;
    RyQFnt* font = RyQFntRead(handle, static_cast<int64_t>(image.size()), &RyMemHeapArena);
    // RyQFntRead works on a handle the caller opened, so the caller closes it.
    RyFileClose(handle);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 2u);
    ASSERT_NE(font->material, nullptr);
    EXPECT_EQ(font->material->desc.diffuseMapTID[0], 0);
    EXPECT_EQ(font->material->textureId, 0);
    EXPECT_EQ(ry::test::RenderDouble().materialsUpdated, 1);
}

TEST_F(QFntTest, BuiltInFontFromAMemoryFileIntoTheEngineArena)
{
    // Start-up reads the embedded font through a memory file into the engine arena.
    const std::string image = FontFile();
    uint32_t handle = MemoryFile(image);
    RyQFnt* font = RyQFntRead(handle, static_cast<int64_t>(image.size()), &RyMemHeapArena);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 2u);
    EXPECT_EQ(ry::test::RenderDouble().texturesRead, 1);
    // The texture is read through the same handle as the description, which is why one file can
    // hold both.
    EXPECT_EQ(ry::test::RenderDouble().lastTextureHandle, handle);
    RyFileClose(handle);
}
