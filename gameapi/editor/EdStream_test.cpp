/*
 * Pins down the byte layout and failure behaviour of the edit streams. Expected bytes are built by
 * hand with small helpers, then compared with what an output stream leaves in a file, or fed to an
 * input stream whose results, file position and failed flag are checked. Most cases run on an
 * in-memory file, and the last one goes through real files opened by name. Some tests change state
 * outside the streams (the recording flag for class objects, the special resolver, the editor's
 * scene table) and put it back before they end.
 */
#include "gameapi/editor/EdStream.h"

#include "gameapi/editor/ClassObjectRef.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using ed::test::DataRoot;
using ed::test::MemoryFile;
using ed::test::RegistryScope;

namespace ed::test {
// Shared log of the recording double. It outlives a single test, so a test that compares the whole
// log must clear it first.
extern std::vector<std::string> gClassObjectCalls;
extern int32_t gClassObjectValue;
extern bool gClassObjectRecording;
// Class objects go through the recording double while one lives.
struct ClassObjectRecording {
    // The flag is a plain bool and not a count, so with two of these alive the first to be
    // destroyed ends recording for both.
    ClassObjectRecording() { gClassObjectRecording = true; }
    ~ClassObjectRecording() { gClassObjectRecording = false; }
};
} // namespace ed::test

namespace {

using Bytes = std::vector<uint8_t>;

// Shifts pick the bytes out, so the result is little-endian whatever the host order: 0xCAFE gives
// FE CA 00 00.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The stored length counts the terminator, so "abc" gives length 4 and 8 bytes in all, and an
// empty string gives length 1 and 5 bytes.
Bytes Str(const std::string& s)
{
    Bytes out = Le32(static_cast<uint32_t>(s.size() + 1));
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return out;
}

// A chunk as the writer lays it out.
Bytes Chunk(const std::string& tag, const Bytes& payload)
{
    const Bytes name = Str(tag);
    // The size field counts itself, the length-prefixed tag and the payload. For "PRM" with one
    // 32-bit value that is 4 + 8 + 4 = 16.
    return Cat({Le32(static_cast<uint32_t>(4 + name.size() + payload.size())), name, payload});
}

TEST(EdStreamLayout, StringsAndChunksAreByteExact)
{
    {
        MemoryFile file(64);
        EdFileOutputStream out(file.handle(), false);
        out.WriteString("abc");
        EXPECT_EQ(file.Written(), (Bytes{0x04, 0, 0, 0, 'a', 'b', 'c', 0}));
        // Four bytes of length and four of text: the counter covers the prefix as well as the
        // characters.
        EXPECT_EQ(out.bytesWritten, 8u);
    }
    {
        MemoryFile file(64);
        EdFileOutputStream out(file.handle(), false);
        out.WriteString(nullptr);
        EXPECT_EQ(file.Written(), Str("(NULL)"));
    }
    {
        MemoryFile file(64);
        EdFileOutputStream out(file.handle(), false);
        ASSERT_STREQ(out.BeginChunk("PRM"), "PRM");
        out.EndChunk();
        // An empty chunk still has a size of 12: 4 for the size field, 4 for the tag length and 4
        // for "PRM" with its terminator.
        EXPECT_EQ(file.Written(), (Bytes{12, 0, 0, 0, 4, 0, 0, 0, 'P', 'R', 'M', 0}));
    }
    {
        // Nested chunks and the stream header.
        MemoryFile file(256);
        // Without the second argument the constructor itself writes the "StreamInfo" chunk, so
        // those bytes come before anything the test writes.
        EdFileOutputStream out(file.handle());
        out.BeginChunk("MOBJ");
        out.BeginChunk("PRM");
        const uint32_t v = 7;
        out.Write(&v, 4, 1);
        out.EndChunk();
        out.EndChunk();
        // An outer size takes in the whole inner chunk: PRM is 16 bytes, so MOBJ is 4 + 9 + 16 =
        // 29. The MOBJ size is therefore not known until its inner chunk has been closed.
        const Bytes expected =
            Cat({Chunk("StreamInfo", Le32(20)), Chunk("MOBJ", Chunk("PRM", Le32(7)))});
        EXPECT_EQ(file.Written(), expected);
    }
}

TEST(EdStreamLayout, ReaderFindsTheVersionOrDefaultsToZero)
{
    {
        // The string after the header shows that the constructor leaves the position just past the
        // "StreamInfo" chunk, ready for the first value.
        MemoryFile file(Cat({Chunk("StreamInfo", Le32(4)), Str("x")}));
        EdFileInputStream in(file.handle());
        EXPECT_EQ(in.version, 4);
        char buffer[8];
        EXPECT_EQ(in.ReadString(buffer, sizeof buffer), 2);
        EXPECT_STREQ(buffer, "x");
    }
    {
        // The constructor's search for "StreamInfo" meets the string's length, 2, where a chunk
        // size would be. That must count as an absent header and not as a failure, with the
        // position put back so the string can still be read.
        MemoryFile file(Str("x"));
        EdFileInputStream in(file.handle());
        EXPECT_EQ(in.version, 0);
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(RyFileGetPos(file.handle()), 0);
    }
}

TEST(EdStreamChunks, ExpectedTagsAndEnclosingEnds)
{
    // The trailing value lies outside OUTER. It shows whether closing the chunk lands exactly on
    // its end, and whether a search inside OUTER strays past it.
    const Bytes data = Cat({Chunk("OUTER", Chunk("MOBJ", Le32(1))), Le32(0xDEADBEEF)});
    MemoryFile file(data);
    EdFileInputStream in(file.handle(), false);
    // Tags match without regard to case, and the returned text is the stored spelling, not the one
    // asked for.
    ASSERT_STREQ(in.BeginChunk("outer"), "OUTER");
    const int64_t inside = RyFileGetPos(file.handle());
    // A tag that does not match costs nothing: the position stays put, so a reader can try one
    // optional tag after another at the same place.
    EXPECT_EQ(in.BeginChunk("OLST"), nullptr);
    EXPECT_EQ(RyFileGetPos(file.handle()), inside);
    ASSERT_STREQ(in.BeginChunk(nullptr), "MOBJ");
    // EndChunk skips what was not read.
    in.EndChunk();
    const int64_t end = RyFileGetPos(file.handle());
    // Bytes remain in the file, but OUTER is used up, so there is no next chunk. Without that
    // bound 0xDEADBEEF would be taken for a chunk size.
    EXPECT_EQ(in.BeginChunk(nullptr), nullptr);
    EXPECT_EQ(RyFileGetPos(file.handle()), end);
    in.EndChunk();
    uint32_t after = 0;
    in.Read(&after, 4, 1);
    EXPECT_EQ(after, 0xDEADBEEFu);
    // Neither the mismatched tag nor the exhausted chunk marks the stream failed; a null tag alone
    // is an ordinary answer.
    EXPECT_FALSE(in.Failed());
}

TEST(EdStreamChunks, MalformedChunksAreRefusedAndThePositionKept)
{
    struct Case {
        const char* what;
        Bytes data;
    };
    // Each row breaks one step of reading a header. With the tag "ABC" a header takes 4 + 4 + 4 =
    // 12 bytes, so a size of 6 cannot hold it and 400 runs past the 12 bytes present. The third
    // row promises a 30-byte tag with one byte left, and the last has too few bytes for the size
    // field itself.
    const std::vector<Case> cases = {
        {"size below its header", Cat({Le32(6), Le32(4), Bytes{'A', 'B', 'C', 0}})},
        {"size past the file", Cat({Le32(400), Le32(4), Bytes{'A', 'B', 'C', 0}})},
        {"tag past the file", Cat({Le32(40), Le32(30), Bytes{'A'}})},
        {"header cut short", Bytes{12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile file(c.data);
        EdFileInputStream in(file.handle(), false);
        EXPECT_EQ(in.BeginChunk(nullptr), nullptr);
        EXPECT_EQ(RyFileGetPos(file.handle()), 0);
        // A refused chunk is not pushed, so the caller must not call EndChunk for it.
        EXPECT_EQ(in.depth, 0);
    }

    // A stored tag longer than a tag may be keeps its first 32 bytes, and
    // the payload is read from after the whole tag.
    {
        const std::string longTag(40, 'T');
        MemoryFile file(Chunk(longTag, Le32(0x5150)));
        EdFileInputStream in(file.handle(), false);
        const char* tag = in.BeginChunk(nullptr);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(std::string(tag), std::string(32, 'T'));
        uint32_t payload = 0;
        in.Read(&payload, 4, 1);
        EXPECT_EQ(payload, 0x5150u);
    }

    // A chunk that runs past its enclosing chunk.
    const Bytes inner = Cat({Le32(200), Str("IN")});
    // The 10 is the stored tag "OUTER": 4 bytes of length and 6 of text. The inner header adds 11,
    // so the outer size is 25, far below the 200 the inner chunk claims.
    const Bytes outer = Cat({Le32(static_cast<uint32_t>(4 + 10 + inner.size())), Str("OUTER"), inner});
    Bytes padded = outer;
    // The padding makes the file long enough for the inner chunk's 200 bytes, so the end of the
    // file cannot be the reason for the refusal; the end of OUTER has to be.
    padded.resize(400, 0);
    MemoryFile file(padded);
    EdFileInputStream in(file.handle(), false);
    ASSERT_NE(in.BeginChunk("OUTER"), nullptr);
    const int64_t inside = RyFileGetPos(file.handle());
    EXPECT_EQ(in.BeginChunk(nullptr), nullptr);
    EXPECT_EQ(RyFileGetPos(file.handle()), inside);
}

TEST(EdStreamChunks, NestingStopsAtThirtyTwo)
{
    MemoryFile file(4096);
    {
        EdFileOutputStream out(file.handle(), false);
        // Fills every level the stream can record. Each empty "N" chunk adds 10 bytes, so once
        // closed the sizes run from 320 for the outermost down to 10 for the innermost.
        for (int i = 0; i < ED_STREAM_MAX_DEPTH; ++i)
            ASSERT_NE(out.BeginChunk("N"), nullptr) << i;
        EXPECT_EQ(out.BeginChunk("N"), nullptr);
        EXPECT_TRUE(out.Failed());
        // Only the 32 chunks that opened are closed; the refused one has no matching EndChunk.
        for (int i = 0; i < ED_STREAM_MAX_DEPTH; ++i)
            out.EndChunk();
        EXPECT_EQ(out.BeginChunk("a tag of more than thirty-one chars"), nullptr);
    }
    const Bytes written = file.Written();
    MemoryFile again(written);
    EdFileInputStream in(again.handle(), false);
    // The reader allows the same depth as the writer, so the deepest file that can be written can
    // also be opened to its innermost chunk.
    for (int i = 0; i < ED_STREAM_MAX_DEPTH; ++i)
        ASSERT_STREQ(in.BeginChunk("N"), "N") << i;
    EXPECT_EQ(in.depth, ED_STREAM_MAX_DEPTH);
}

TEST(EdStreamStrings, CutLongAndHostileLengths)
{
    {
        MemoryFile file(Cat({Str("abcdef"), Le32(0x11223344)}));
        EdFileInputStream in(file.handle(), false);
        char buffer[4];
        // The stored string takes 7 bytes and the buffer holds 4: three characters and a
        // terminator. The rest must still be consumed, or the next value would start inside "def".
        EXPECT_EQ(in.ReadString(buffer, sizeof buffer), 4);
        EXPECT_STREQ(buffer, "abc");
        uint32_t next = 0;
        in.Read(&next, 4, 1);
        EXPECT_EQ(next, 0x11223344u);
    }
    {
        // A length far beyond the bytes left: nothing allocated, the stream fails.
        MemoryFile file(Cat({Le32(0x7FFFFFF0), Bytes{'a', 'b'}}));
        EdFileInputStream in(file.handle(), false);
        char* text = nullptr;
        EXPECT_EQ(in.ReadStringAlloc(&text), 0);
        EXPECT_EQ(text, nullptr);
        EXPECT_TRUE(in.Failed());
    }
    {
        MemoryFile file(Cat({Str("hello"), Str("x")}));
        EdFileInputStream in(file.handle(), false);
        char* text = nullptr;
        // The count includes the terminator: five letters and one zero byte.
        EXPECT_EQ(in.ReadStringAlloc(&text), 6);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "hello");
        char fixed[4] = "zz";
        // A field that already points at a buffer is filled in place, so the pointer must come
        // back unchanged and there is nothing to free for it.
        char* field = fixed;
        in.ReadStringInto(&field, sizeof fixed);
        EXPECT_EQ(field, fixed);
        EXPECT_STREQ(fixed, "x");
        // The block made by ReadStringAlloc belongs to the caller, who gives it back through the
        // engine's allocator.
        RyMemFree(0, text);
    }
    {
        // Reading past the end leaves zeros and marks the stream failed.
        MemoryFile file(Bytes{1, 2});
        EdFileInputStream in(file.handle(), false);
        // Starts with all bits set so that the zeros can be seen: the two bytes present land in
        // the low half, and the missing two are cleared and not left as FF.
        uint32_t v = 0xFFFFFFFF;
        in.Read(&v, 4, 1);
        EXPECT_EQ(v, 0x0201u);
        EXPECT_TRUE(in.Failed());
    }
}

TEST(EdStreamBits, PackedValuesRoundTripMostSignificantFirst)
{
    MemoryFile file(16);
    EdFileOutputStream out(file.handle(), false);
    const uint8_t three = 0x5; // 101
    const uint16_t ten = 0x2AB; // 1010101011
    out.WriteBits(&three, 3);
    out.WriteBits(&ten, 10);
    // 101 10101 | 01011 000: the final partial byte is not emitted.
    EXPECT_EQ(file.Written(), (Bytes{0xB5}));
    // Of the 13 bits, 8 have gone out as a byte and 5 wait in the accumulator.
    EXPECT_EQ(out.bitPosition, 13);
    // Nothing flushes the last bits, so the caller has to. The 5 waiting bits 01011 are shifted up
    // by 8 - 5 = 3 to give 01011000, which puts them where the reader, taking the top bit first,
    // expects them.
    out.PutByte(static_cast<uint8_t>(out.bitAccumulator << 3));

    MemoryFile back(file.Written());
    EdFileInputStream in(back.handle(), false);
    uint8_t a = 0;
    uint16_t b = 0;
    // The widths are not stored, so reads must repeat the writer's widths in the same order. The
    // second value spans both bytes: 5 bits from the first and 5 from the next.
    in.ReadBits(&a, 1, 3);
    in.ReadBits(&b, 2, 10);
    EXPECT_EQ(a, 0x5);
    EXPECT_EQ(b, 0x2AB);
}

TEST(EdStreamValues, EncodingsOfTheSelectors)
{
    RegistryScope registry;
    struct FloatCase {
        int32_t selector;
        float value;
        Bytes stored;
        float read;
    };
    // Selector 7 clamps to 0..1 and scales to a byte, cutting the fraction: 0.5 x 255 = 127.5 is
    // stored as 127 and reads back as about 0.498. Selector 6 does the same for -1..1, so -1 is
    // byte 0 and 2 clamps to 255. Selector 0 stores the float whole, 5 stores a 16-bit half, and 9
    // writes no bytes.
    const std::vector<FloatCase> floats = {
        {7, 1.5f, {255}, 1.0f},
        {7, -0.5f, {0}, 0.0f},
        {7, 0.5f, {127}, 127.0f / 255.0f},
        {7, NAN, {0}, 0.0f},
        {6, -1.0f, {0}, -1.0f},
        {6, 1.0f, {255}, 1.0f},
        {6, 2.0f, {255}, 1.0f},
        {0, 1.5f, {0, 0, 0xC0, 0x3F}, 1.5f},
        {5, 1.0f, {0x00, 0x3C}, 1.0f},
        {9, 3.0f, {}, 0.0f},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " value " << c.value);
        MemoryFile file(16);
        EdFileOutputStream out(file.handle(), false);
        float v = c.value;
        EdSerialise_Float(&v, 4, c.selector, &out);
        EXPECT_EQ(file.Written(), c.stored);
        // Reads from the expected bytes, not from what was just written, so an error shared by
        // writer and reader cannot cancel itself out.
        MemoryFile back(c.stored);
        EdFileInputStream in(back.handle(), false);
        float r = 0.0f;
        EdSerialise_Float(&r, 4, c.selector, &in);
        EXPECT_FLOAT_EQ(r, c.read);
    }

    // Short: 4 bytes in streams of version 4 and lower.
    {
        MemoryFile file(Bytes{0x34, 0x12, 0xFF, 0xFF});
        EdFileInputStream in(file.handle(), false);
        // The version is set by hand because this stream was opened without reading a header. It
        // makes the reader take four bytes and keep the low two: 34 12 gives 0x1234 and FF FF is
        // dropped.
        in.version = 4;
        uint16_t s = 0;
        EdSerialise_Short(&s, 2, 0, &in);
        EXPECT_EQ(s, 0x1234);
        EXPECT_EQ(RyFileGetPos(file.handle()), 4);
    }
    {
        MemoryFile file(16);
        EdFileOutputStream out(file.handle(), false);
        int16_t s = -2;
        EdSerialise_Short(&s, 2, 0, &out);
        // A new output stream carries version 20, so the short takes two bytes; -2 is 0xFFFE, low
        // byte first.
        EXPECT_EQ(file.Written(), (Bytes{0xFE, 0xFF}));
    }
}

TEST(EdStreamValues, Vec3SelectorsRoundTrip)
{
    struct Case {
        int32_t selector;
        float v[3];
        size_t bytes;
        float tolerance;
    };
    // The samples suit their encodings: selector 3 gets components within -1..1, and selector 4 a
    // unit vector (0.36 + 0.64 = 1). Selector 0 keeps whole floats and must match exactly, while
    // the smaller forms are allowed a rounding error.
    const std::vector<Case> cases = {
        {0, {1.25f, -2.5f, 3.0f}, 12, 0.0f},
        {1, {3.0f, -4.0f, 12.0f}, 10, 0.01f},
        {2, {0.5f, -0.25f, 2.0f}, 6, 0.001f},
        {3, {0.5f, -0.5f, 1.0f}, 3, 0.01f},
        {4, {0.6f, 0.0f, -0.8f}, 3, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector);
        MemoryFile file(32);
        EdFileOutputStream out(file.handle(), false);
        float v[3] = {c.v[0], c.v[1], c.v[2]};
        ASSERT_TRUE(EdSerialise_Vec3(v, 12, c.selector, &out));
        const Bytes stored = file.Written();
        EXPECT_EQ(stored.size(), c.bytes);
        MemoryFile back(stored);
        EdFileInputStream in(back.handle(), false);
        float r[3] = {};
        ASSERT_TRUE(EdSerialise_Vec3(r, 12, c.selector, &in));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], c.v[i], c.tolerance) << i;
    }
}

// A class-object reference that names a class the program no longer has:
// the value reads empty and the next value still reads right.
TEST(EdStreamValues, ClassObjectRefOfAMissingClass)
{
    RegistryScope registry;
    const Bytes data = Cat({Bytes{1}, Str("GoneClass"), Str("Thing"), Le32(0xCAFE)});
    MemoryFile file(data);
    EdFileInputStream in(file.handle(), false);
    // The fields start as arbitrary non-null pointers that are not meant to be followed, so the
    // null checks below prove that the read cleared them.
    ClassObjectRef ref{reinterpret_cast<EdClassRecord*>(&in), &in, nullptr};
    ASSERT_TRUE(EdSerialise_ClassObjectRef(&ref, 12, 0, &in));
    EXPECT_EQ(ref.classRecord, nullptr);
    EXPECT_EQ(ref.object, nullptr);
    // Both names have to be consumed although the class is unknown; stopping after "GoneClass"
    // would make this read start at the length of "Thing".
    uint32_t next = 0;
    in.Read(&next, 4, 1);
    EXPECT_EQ(next, 0xCAFEu);

    MemoryFile out(16);
    EdFileOutputStream writer(out.handle(), false);
    EdClassRecord* record = EdClassRegistry_AddClass(registry.get(), "Named", nullptr, 0, nullptr, nullptr, 1.0f);
    // A class without an object counts as empty and is written as a single zero byte, with neither
    // name after it.
    ClassObjectRef half{record, nullptr, nullptr};
    EdSerialise_ClassObjectRef(&half, 12, 0, &writer);
    EXPECT_EQ(out.Written(), (Bytes{0}));
}

TEST(EdStreamValues, EmbeddedClassObjectsAndSpecials)
{
    ed::test::ClassObjectRecording recording;
    RegistryScope registry;
    EdClassInterface helper;
    EdClassRecord* record = EdClassRegistry_AddClass(registry.get(), "Knot", &helper, 0, nullptr, nullptr, 1.0f);
    // Lets data stored under the old name resolve to the present class.
    EdClassRegistry_AddAlias(registry.get(), "OldKnot", "Knot");
    int32_t member = 0x01020304;
    ed::test::gClassObjectCalls.clear();

    MemoryFile file(64);
    EdFileOutputStream out(file.handle(), false);
    EdClassObjectValue value{record, &member, nullptr};
    ASSERT_TRUE(EdSerialise_ClassObject(&value, 12, 0, &out));
    EXPECT_EQ(record->written, 1);
    EdClassObjectValue none{record, nullptr, nullptr};
    EdSerialise_ClassObject(&none, 12, 0, &out);
    // The first value is a flag byte of 1, the class name and then the object's own data. The
    // second has a class but no object, so it shrinks to a flag byte of 0.
    EXPECT_EQ(file.Written(), Cat({Bytes{1}, Str("Knot"), Le32(0x01020304), Bytes{0}}));

    // A stored name that is an alias of the class, and one of a class that is gone.
    const Bytes stored = Cat({Bytes{1}, Str("OldKnot"), Le32(77), Bytes{1}, Str("Gone"), Bytes{0}});
    MemoryFile back(stored);
    EdFileInputStream in(back.handle(), false);
    EdClassObjectValue read{};
    ASSERT_TRUE(EdSerialise_ClassObject(&read, 12, 0, &in));
    EXPECT_EQ(read.classRecord, record);
    // The object's address comes from the double, which supplies its own integer; the caller did
    // not provide storage.
    EXPECT_EQ(read.object, &ed::test::gClassObjectValue);
    EXPECT_EQ(ed::test::gClassObjectValue, 77);
    ASSERT_TRUE(EdSerialise_ClassObject(&read, 12, 0, &in));
    EXPECT_EQ(read.classRecord, nullptr);
    EXPECT_EQ(read.object, nullptr);
    // Each stored name is mapped before anything is read, so "Gone" has a map entry but no read.
    // The write with a null object leaves no entry at all.
    EXPECT_EQ(ed::test::gClassObjectCalls,
              (std::vector<std::string>{"write Knot", "map OldKnot", "read Knot", "map Gone"}));

}

// Specials go by name: written from the handle's special, read back from the
// global lookup first, then from the scenes of the scene table.
TEST(EdStreamSpecials, GoByNameThroughTheGlobalsThenTheSceneTable)
{
    RegistryScope registry;
    // Static because the resolver below is a lambda turned into a plain function pointer: it
    // cannot capture, so it can reach only objects of static duration.
    static ry::test::MemoryScene globals({"Lamp"});
    // "Lamp" is in both scenes on purpose, so the scene of the returned handle tells which lookup
    // answered.
    ry::test::MemoryScene level({"Door", "Lamp"});
    SceneAddRequest add;
    add.name = "specials_test_level";
    add.path = "levels\\test\\test.gsc";
    add.scene = reinterpret_cast<RYSCENE*>(&level.scene);
    const int32_t slot = SceneTable_AddScene(&gLevelEditor, &add);
    ASSERT_GE(slot, 0);

    const EdFieldType* type = EdClassRegistry_GetType(&gEdClassRegistry, ED_TYPE_RYHSPECIAL);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->size, int32_t(sizeof(RyHSpecial))) << "the whole {scene, special} moves";

    auto write = [](const RyHSpecial& h) {
        MemoryFile file(64);
        EdFileOutputStream out(file.handle(), false);
        RyHSpecial copy = h;
        EXPECT_TRUE(EdSerialise_Special(&copy, sizeof copy, 0, &out));
        return file.Written();
    };
    auto read = [](const char* name) {
        MemoryFile file(Str(name));
        EdFileInputStream in(file.handle(), false);
        // Starts with a non-null scene that must not be followed, so a name that is not found has
        // to clear the handle to pass.
        RyHSpecial h{reinterpret_cast<RyGScene*>(1), nullptr};
        EXPECT_TRUE(EdSerialise_Special(&h, sizeof h, 0, &in));
        return h;
    };
    RyHSpecial door{};
    ASSERT_TRUE(RySpecialFind(&level.scene, &door, "Door"));
    EXPECT_EQ(write(door), Str("Door"));
    EXPECT_EQ(write(RyHSpecial{}), Str(""));

    // Without the game's lookup the scene table answers.
    const EdSpecialResolver kept = gSpecialResolver;
    EdStream_SetSpecialResolver(nullptr);
    // The stored name is lower case and the special is "Door", so the scene lookup ignores case.
    RyHSpecial got = read("door");
    EXPECT_EQ(got.scene, &level.scene);
    EXPECT_EQ(got.special, door.special);
    EXPECT_EQ(read("Lamp").special, level.Special("Lamp"));

    // The global specials come first.
    static const EdSpecialResolver resolver = {
        [](const char* name, RyHSpecial* out) { return RySpecialFind(&globals.scene, out, name) != 0; },
    };
    EdStream_SetSpecialResolver(&resolver);
    got = read("Lamp");
    EXPECT_EQ(got.scene, &globals.scene);
    EXPECT_EQ(got.special, globals.Special("Lamp"));
    // The global lookup is installed but does not know "Door", so the search must go on to the
    // scene table.
    EXPECT_EQ(read("Door").scene, &level.scene);
    // A name nobody holds, and an empty one, read as a cleared handle.
    got = read("Gone");
    EXPECT_EQ(got.scene, nullptr);
    EXPECT_EQ(got.special, nullptr);
    EXPECT_EQ(read("").special, nullptr);
    // The resolver is global, so the saved one goes back for the tests that follow.
    gSpecialResolver = kept;

    // The table was given a pointer to a local scene, so the slot has to be released before that
    // scene goes out of scope.
    SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
    EXPECT_EQ(read("Door").special, nullptr) << "a removed scene is not searched";
}

// Every built-in type under every selector, the property descriptor and the
// type list, through real files in a temporary data root.
TEST(EdStreamFiles, EverythingRoundTripsThroughRealFiles)
{
    RegistryScope registry;
    DataRoot root;

    struct Value {
        int32_t type;
        int32_t selector;
        Bytes bytes;
    };
    auto floatBytes = [](std::initializer_list<float> fs) {
        Bytes out;
        for (float f : fs) {
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            out.insert(out.end(), b, b + 4);
        }
        return out;
    };
    // The result is compared byte by byte, so each sample must survive its encoding without loss.
    // The halves 0.5 and -2.0 do, for instance.
    std::vector<Value> values = {
        {ED_TYPE_CHAR, 0, {0x9C}},
        {ED_TYPE_SHORT, 0, {0x34, 0x12}},
        {ED_TYPE_INT, 0, Le32(0x89ABCDEF)},
        {ED_TYPE_INT64, 0, Cat({Le32(1), Le32(0x80000000)})},
        {ED_TYPE_HALF, 0, {0x00, 0x3C}},
        {ED_TYPE_COLOUR3, 0, floatBytes({0.25f, 0.5f, 1.0f})},
        {ED_TYPE_VEC4, 0, floatBytes({1, 2, 3, 4})},
        {ED_TYPE_MTX, 0, floatBytes({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
        {ED_TYPE_DATA, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {ED_TYPE_DATA, 5, floatBytes({0.5f, -2.0f})},
    };
    // The byte encodings get the ends of their ranges, which are exact: -1 is stored as 0 and 1 as
    // 255. With selector 7, 0.75 would become 191 and read back as about 0.749.
    for (int32_t s : {0, 5, 6, 7})
        values.push_back({ED_TYPE_FLOAT, s, floatBytes({s == 6 ? -1.0f : s == 7 ? 1.0f : 0.75f})});
    for (int32_t s : {0, 2})
        values.push_back({ED_TYPE_VEC3, s, floatBytes({0.5f, 1.0f, -0.25f})});
    // All 16 bytes are compared, not just the text. The buffer read into starts zeroed too, so the
    // bytes after the terminator agree.
    Bytes text(16, 0);
    std::memcpy(text.data(), "level_one", 9);
    values.push_back({ED_TYPE_STRING, 0, text});

    // The array and pointer marks in the type string end up as flags beside the given 0x8, which
    // leaves plain Vec3 as the type read back below.
    EdRef descriptor(registry.get(), "Vec3[]*", "Points", 24, 16, 0x8, nullptr, 0);
    {
        const uint32_t handle = RyFileOpen("values.bin", 1);
        ASSERT_NE(handle, 0u);
        EdFileOutputStream out(handle);
        ASSERT_TRUE(EdClassRegistry_WriteTypeList(registry.get(), &out));
        ASSERT_TRUE(EdRef_WriteDescriptor(&descriptor, &out, nullptr, 0));
        EXPECT_EQ(descriptor.descriptorWritten, 1);
        // The values go out back to back without type, size or selector, so the reading loop has
        // to walk the same list in the same order.
        for (Value& v : values) {
            const EdFieldType* type = EdClassRegistry_GetType(registry.get(), v.type);
            ASSERT_NE(type, nullptr);
            ASSERT_TRUE(type->serialise(v.bytes.data(), static_cast<int32_t>(v.bytes.size()), v.selector, &out));
        }
        EXPECT_FALSE(out.Failed());
        // Closed before the file is opened again for reading, as closing is what guarantees that
        // the data has reached it.
        RyFileClose(handle);
    }
    EXPECT_FALSE(root.Read("values.bin").empty());
    {
        const uint32_t handle = RyFileOpen("values.bin", 0);
        ASSERT_NE(handle, 0u);
        EdFileInputStream in(handle);
        EXPECT_EQ(in.version, ED_STREAM_VERSION);
        EdTypeListEntry types[32];
        ASSERT_EQ(EdClassRegistry_ReadTypeList(&in, types, 32), ED_TYPE_BUILTIN_COUNT);
        EXPECT_STREQ(types[0].name, "Char");
        EXPECT_EQ(types[10].size, 64);
        EXPECT_STREQ(types[15].name, "Data");
        // Data has no fixed size of its own; the caller's size argument decides, which is 8 bytes
        // for the samples above.
        EXPECT_EQ(types[15].size, -1);
        EdRefDescriptor d{};
        ASSERT_TRUE(EdRef_ReadDescriptor(&d, &in));
        EXPECT_EQ(d.typeIndex, ED_TYPE_VEC3);
        EXPECT_STREQ(d.name, "Points");
        EXPECT_EQ(d.memberOffset, 24u);
        EXPECT_EQ(d.size, 16);
        EXPECT_EQ(d.flags, 0x8u | ED_REF_ARRAY | ED_REF_POINTER);
        for (const Value& v : values) {
            SCOPED_TRACE(testing::Message() << "type " << v.type << " selector " << v.selector);
            const EdFieldType* type = EdClassRegistry_GetType(registry.get(), v.type);
            // The serialiser is told how many bytes to fill and does not size the buffer, so it
            // must have the full length beforehand.
            Bytes back(v.bytes.size(), 0);
            ASSERT_TRUE(type->serialise(back.data(), static_cast<int32_t>(back.size()), v.selector, &in));
            EXPECT_EQ(back, v.bytes);
        }
        RyFileClose(handle);
    }
}

} // namespace
