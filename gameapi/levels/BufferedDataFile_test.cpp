// The buffered data file over real files, memory blocks and a pak, and the
// level animation file read through it.
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/levels/LevelAnimFile.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypak.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// A pak of named entries held by the test.
struct RyPak {
    // The index a caller gets refers to the order list, which leads to the name and from there to
    // the bytes.
    std::map<std::string, std::vector<uint8_t>> entries;
    std::vector<std::string> order;
    int releases = 0;
};

int32_t RyPakFindFile(RyPak* pak, const char* name)
{
    // The comparison ignores case, so "level.dat" finds "LEVEL.DAT". A null pak holds nothing and
    // gives -1.
    for (size_t i = 0; pak && i < pak->order.size(); ++i)
        if (strcasecmp(pak->order[i].c_str(), name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

void* RyPakGetFileData(RyPak* pak, int32_t index, uint32_t* size)
{
    // The index must come from a successful find. The pointer returned is to the map's own bytes,
    // so the pak must outlive any file opened over them.
    auto& bytes = pak->entries[pak->order[static_cast<size_t>(index)]];
    *size = static_cast<uint32_t>(bytes.size());
    return bytes.data();
}

// Only counts: the pak belongs to the test, and the count shows how often the reference was
// dropped.
void RyPakRelease(RyPak* pak) { ++pak->releases; }

namespace {

// Writes with the standard library instead of the buffered file, so the input doesn't depend on
// the code being tested. An existing file is replaced.
void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class BufferedFileTest : public ::testing::Test {
protected:
    // The buffered file's state is global, so a test that stops early would leave its file open
    // for the next one. Close runs while the data root still exists.
    void TearDown() override
    {
        BufferedDataFile_Close();
        BufferedDataFile_SetPak(nullptr);
    }
    ed::test::DataRoot root;
};

TEST_F(BufferedFileTest, WritesGoOutInBlocksAndTheRestAtClose)
{
    // 5000 bytes are one full buffer of 4096 and a rest of 904, which takes both the flush in
    // Write and the one in Close.
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_EQ(BufferedDataFile_Open("out.bin", 1), 1);
    EXPECT_EQ(BufferedDataFile_Write(data.data(), 5000), 5000);
    EXPECT_EQ(std::filesystem::file_size(root.root() / "out.bin"), 4096u);
    EXPECT_EQ(BufferedDataFile_Close(), 1);
    EXPECT_EQ(std::filesystem::file_size(root.root() / "out.bin"), 5000u);
    const std::string back = root.Read("out.bin");
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), data);
    // The close reset the source: opening again needs a new one.
    EXPECT_EQ(BufferedDataFile_Open("out.bin", 0), 0);
    EXPECT_EQ(BufferedDataFile_Close(), 0);
}

TEST_F(BufferedFileTest, ReadsPastTheEndGiveZeroBytes)
{
    // The file is exactly one buffer long, so byte 4097 can only come from a refill that finds
    // nothing. The 0x55 filling shows that a zero was really written there.
    std::vector<uint8_t> data(4096, 0xAB);
    WriteHostFile(root.root() / "in.bin", data);
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_EQ(BufferedDataFile_Open("in.bin", 0), 1);
    std::vector<uint8_t> got(4097, 0x55);
    EXPECT_EQ(BufferedDataFile_Read(got.data(), 4097), 4097);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    EXPECT_EQ(got[4096], 0);
    // 4097 bytes were delivered from a file of 4096; the result stops at 0 and doesn't become -1.
    EXPECT_EQ(BufferedDataFile_BytesLeft(), 0);

    // Opening while a file is open fails and leaves it open.
    EXPECT_EQ(BufferedDataFile_Open("in.bin", 0), 0);
    EXPECT_TRUE(BufferedDataFile_IsOpen());
    EXPECT_EQ(BufferedDataFile_Close(), 1);
    EXPECT_EQ(BufferedDataFile_Read(got.data(), 10), 0); // nothing open: ends at once
}

TEST_F(BufferedFileTest, TypedValuesAreLittleEndian)
{
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_EQ(BufferedDataFile_Open("typed.bin", 1), 1);
    BufferedDataFile_WriteU8(0xFE);
    BufferedDataFile_WriteS8(-3);
    BufferedDataFile_WriteU16(0xBEEF);
    BufferedDataFile_WriteS16(-2);
    BufferedDataFile_WriteU32(0x01020304);
    BufferedDataFile_WriteS32(-5);
    BufferedDataFile_WriteF32(1.5f);
    ASSERT_EQ(BufferedDataFile_Close(), 1);
    const std::string bytes = root.Read("typed.bin");
    // 1 + 1 + 2 + 2 + 4 + 4 + 4 bytes with no padding. Byte 2 is the low byte of 0xBEEF, and byte
    // 6 the low byte of 0x01020304.
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0xEF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[6]), 0x04);

    // Closing a file cleared the source kind, so it is set again before reading back.
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_EQ(BufferedDataFile_Open("typed.bin", 0), 1);
    EXPECT_EQ(BufferedDataFile_ReadU8(), 0xFE);
    EXPECT_EQ(BufferedDataFile_ReadS8(), -3);
    EXPECT_EQ(BufferedDataFile_ReadU16(), 0xBEEF);
    EXPECT_EQ(BufferedDataFile_ReadS16(), -2);
    EXPECT_EQ(BufferedDataFile_ReadU32(), 0x01020304u);
    EXPECT_EQ(BufferedDataFile_ReadS32(), -5);
    EXPECT_FLOAT_EQ(BufferedDataFile_ReadF32(), 1.5f);
}

TEST_F(BufferedFileTest, MemorySourceStaysInsideItsBlock)
{
    // The block is declared to the file as 12 bytes, which leaves the last four to show any write
    // past the length.
    uint8_t block[16] = {};
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(block, 12);
    ASSERT_EQ(BufferedDataFile_Open(nullptr, 1), 1);
    const char text[] = "0123456789";
    BufferedDataFile_Write(text, 10);
    EXPECT_EQ(block[0], 0); // not before Close
    EXPECT_EQ(BufferedDataFile_Close(), 1);
    EXPECT_EQ(std::memcmp(block, text, 10), 0);
    // The flush in Close moved the pointer by the 10 bytes written, so a caller can tell where the
    // data ends.
    EXPECT_EQ(BufferedDataFile_GetMemoryPointer(), block + 10);

    // Past the block's length writes are dropped and reads give zeros.
    BufferedDataFile_SetMemoryPointer(block, 12);
    ASSERT_EQ(BufferedDataFile_Open(nullptr, 1), 1);
    // Two writes of 10 make 20 bytes for a block of 12: the last 8 are dropped when Close flushes.
    // The source kind was not set again, since a memory source keeps it.
    BufferedDataFile_Write(text, 10);
    BufferedDataFile_Write(text, 10);
    EXPECT_EQ(BufferedDataFile_Close(), 1);
    EXPECT_EQ(BufferedDataFile_GetMemoryPointer(), block + 12);
    EXPECT_EQ(block[12], 0);

    BufferedDataFile_SetMemoryPointer(block, 4);
    ASSERT_EQ(BufferedDataFile_Open(nullptr, 0), 1);
    // The filling of 0x77 makes the zeros after the fourth byte visible as delivered, not left
    // over.
    uint8_t got[8];
    std::memset(got, 0x77, sizeof got);
    BufferedDataFile_Read(got, 8);
    EXPECT_EQ(std::memcmp(got, "0123", 4), 0);
    EXPECT_EQ(got[4], 0);
    EXPECT_EQ(BufferedDataFile_Close(), 1);

    // A memory source without a block can't be opened, and neither can a source kind that is not
    // file or memory.
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    EXPECT_EQ(BufferedDataFile_Open(nullptr, 0), 0);
    BufferedDataFile_SetSource(2);
    EXPECT_EQ(BufferedDataFile_Open("x", 0), 0);
}

TEST_F(BufferedFileTest, ThePakComesBeforeTheDisc)
{
    // Both versions are four bytes long and differ only in content, so what is read tells where it
    // came from. The pak's name is in capitals to include the case-blind search.
    WriteHostFile(root.root() / "level.dat", {'d', 'i', 's', 'c'});
    RyPak pak;
    pak.order = {"LEVEL.DAT"};
    pak.entries["LEVEL.DAT"] = {'p', 'a', 'k', '!'};
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    BufferedDataFile_SetPak(&pak);
    ASSERT_EQ(BufferedDataFile_Open("level.dat", 0), 1);
    char got[4];
    BufferedDataFile_Read(got, 4);
    EXPECT_EQ(std::string(got, 4), "pak!");
    EXPECT_EQ(BufferedDataFile_Close(), 1);
    // Close also forgot the pak, which is why the next Open goes to the disc without a call to
    // clear it.
    EXPECT_EQ(pak.releases, 1);
    // Without the pak the disc's file is read.
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_EQ(BufferedDataFile_Open("level.dat", 0), 1);
    BufferedDataFile_Read(got, 4);
    EXPECT_EQ(std::string(got, 4), "disc");
}

// ---- level animation files --------------------------------------------------------

// A scene file with the named specials, loaded by the engine.
struct Scene {
    void Load(const std::vector<std::string>& specials)
    {
        ry::test::SceneFile f;
        ry::test::SceneNames names;
        std::vector<ry::test::SceneSpecial> list;
        for (const std::string& n : specials) {
            ry::test::SceneSpecial sp;
            sp.name = names.Add(n);
            list.push_back(sp);
        }
        // The name chunk is taken only after every name has been added, because the specials refer
        // to names by what Add returned.
        f.names = names.Chunk();
        f.display = ry::test::DisplayWithSpecials(list);
        bytes = f.Bytes();
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    }
    ~Scene()
    {
        if (scene)
            RySceneDestroy(scene);
    }
    // The scene file's bytes are held beside the scene so that they last as long as it does.
    std::string bytes;
    RyGScene* scene = nullptr;
};

// Builds an animation file in memory in the host's byte order, which is the little-endian order
// the reader expects.
struct AnimWriter {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) { Raw(&v, 4); }
    void S16(int16_t v) { Raw(&v, 2); }
    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Name(const char* name, size_t width)
    {
        // The field is zero-filled and at most width - 1 characters are copied, so it always ends
        // in a zero. In 20 bytes "Crane_Arm_Long_Name_Y" keeps its first 19 characters and loses
        // "_Y".
        std::vector<char> field(width, 0);
        std::strncpy(field.data(), name, width - 1);
        Raw(field.data(), width);
    }
    // One entry with first keys of the given times and one second key.
    void Entry(uint32_t version, const char* name, const std::vector<int32_t>& times)
    {
        // The layout grows with the version: 2 adds the second key count and the second key, 3
        // adds two 16-bit values to each first key, 4 adds three words at the end. The values
        // written are small and distinct, so a field read out of step shows up as a wrong number.
        Name(name, 20);
        U32(static_cast<uint32_t>(times.size()));
        if (version >= 2)
            U32(1);
        for (uint32_t v = 0; v < 4; ++v)
            U32(v);
        for (int32_t t : times) {
            Name("key", 16);
            U32(static_cast<uint32_t>(t));
            for (uint32_t v = 0; v < 4; ++v)
                U32(v);
            if (version >= 3) {
                S16(1);
                S16(2);
            }
        }
        if (version >= 2) {
            Name("second", 16);
            // Writes 10 to 14, so the last value of the second key is expected as 14; the closing
            // words 20 to 22 work the same way.
            for (uint32_t v = 0; v < 5; ++v)
                U32(v + 10);
        }
        if (version >= 4)
            for (uint32_t v = 0; v < 3; ++v)
                U32(v + 20);
    }
};

// The animation table is global, so it is reset before and after each test. The first scene holds
// "Door" and "Lift", the second only the crane, which lets a test see which scene a name was found
// in.
class LevelAnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LevelAnimFile_Reset();
        first.Load({"Door", "Lift"});
        second.Load({"Crane_Arm_Long_Name_X"});
        ASSERT_NE(first.scene, nullptr);
        ASSERT_NE(second.scene, nullptr);
    }
    void TearDown() override { LevelAnimFile_Reset(); }
    int32_t Load(const AnimWriter& w)
    {
        WriteHostFile(root.root() / "level.anm", w.bytes);
        return LevelAnimFile_Load("level.anm", first.scene, second.scene, 77);
    }
    ed::test::DataRoot root;
    Scene first;
    Scene second;
};

TEST_F(LevelAnimTest, TimesKeysAndScenesByVersion)
{
    AnimWriter w;
    w.U32(4);
    w.U32(3);
    // In version 4 a time of 3 becomes 180, 60 times as much, while -2 becomes 30, here 60 divided
    // by 2, and 0 stays 0. The lower-case name must still find "Door".
    w.Entry(4, "door", {-2, 3, 0});
    // Nine keys are one more than an entry keeps.
    w.Entry(4, "Crane_Arm_Long_Name_Y", {1, 2, 3, 4, 5, 6, 7, 8, 9}); // 19 characters match
    w.Entry(4, "Lift", {5});
    ASSERT_EQ(Load(w), 0);
    const LevelAnimTable& t = gLevelAnimTable;
    EXPECT_EQ(t.loadedCount, 3);
    const LevelAnimEntry& door = t.entries[0];
    EXPECT_EQ(door.specialIndex, 0);
    EXPECT_EQ(door.scene, 1);
    EXPECT_EQ(door.firstKeys[0].time, 30);
    EXPECT_EQ(door.firstKeys[1].time, 180);
    EXPECT_EQ(door.firstKeys[2].time, 0);
    EXPECT_EQ(door.firstKeys[0].extra[1], 2);
    EXPECT_FLOAT_EQ(door.damping, 0.99f);
    EXPECT_EQ(door.physicsObject, -1); // the scene's specials carry no physics reference
    EXPECT_EQ(door.extra[2], 22u);
    const LevelAnimEntry& crane = t.entries[1];
    EXPECT_EQ(crane.scene, 2);
    EXPECT_EQ(crane.firstKeyCount, 8u); // the ninth was read and dropped
    EXPECT_EQ(crane.firstKeys[7].time, 8 * 60);
    EXPECT_EQ(crane.secondKeys[0].values[4], 14u);
    const LevelAnimEntry& lift = t.entries[2];
    EXPECT_EQ(lift.specialIndex, 1); // read after the dropped key, in step
    EXPECT_EQ(lift.firstKeys[0].time, 300);
    EXPECT_EQ(t.slots[0].userWord, 77u);
    EXPECT_EQ(t.slots[0].firstScene, first.scene);
    EXPECT_EQ(t.currentEntry, -1);

    // A name neither scene holds keeps its place, bound to no special.
    LevelAnimFile_Reset();
    AnimWriter none;
    none.U32(6);
    none.U32(1);
    none.Entry(6, "Gate", {1});
    ASSERT_EQ(Load(none), 0);
    EXPECT_EQ(gLevelAnimTable.loadedCount, 1);
    // An unbound entry has special -1 and scene 0, but it still carries its load slot, which ties
    // it to the file it came from.
    EXPECT_EQ(gLevelAnimTable.entries[0].specialIndex, -1);
    EXPECT_EQ(gLevelAnimTable.entries[0].scene, 0);
    EXPECT_EQ(gLevelAnimTable.entries[0].loadSlot, 0);

    struct TimeCase {
        uint32_t version;
        uint32_t stored;
        int32_t time;
    };
    // Version 5 stores the time as a float, and 42.9 loses its fraction to become 42. Version 6
    // stores an integer that is used as it is, so even -7 stays -7.
    float f = 42.9f;
    uint32_t fbits;
    std::memcpy(&fbits, &f, 4);
    for (const TimeCase c : {TimeCase{5, fbits, 42}, TimeCase{6, static_cast<uint32_t>(-7), -7}}) {
        LevelAnimFile_Reset();
        AnimWriter v;
        v.U32(c.version);
        v.U32(1);
        v.Entry(c.version, "Door", {0});
        // Patch the key's time word: after name 20, counts 8, values 16, key name 16.
        std::memcpy(&v.bytes[8 + 20 + 8 + 16 + 16], &c.stored, 4);
        ASSERT_EQ(Load(v), 0) << c.version;
        EXPECT_EQ(gLevelAnimTable.entries[0].firstKeys[0].time, c.time) << c.version;
    }
}

TEST_F(LevelAnimTest, FreeingASlotGivesItsEntriesBackAndHalfReadEntriesKeepNoPlace)
{
    AnimWriter two;
    two.U32(6);
    two.U32(2);
    two.Entry(6, "Door", {1});
    two.Entry(6, "Lift", {2});
    ASSERT_EQ(Load(two), 0);
    // The second file stops inside its entry: only its first entry stays.
    AnimWriter cut;
    // An entry of this version ends with three 4-byte words, so cutting 6 bytes stops the file
    // inside the second of them.
    cut.bytes.assign(two.bytes.begin(), two.bytes.end() - 6);
    ASSERT_EQ(Load(cut), 1);
    // Two entries from the first file and one from the second; the half-read "Lift" is not
    // counted.
    EXPECT_EQ(gLevelAnimTable.loadedCount, 3);
    LevelAnimFile_Free(0);
    EXPECT_EQ(gLevelAnimTable.loadedCount, 1);
    EXPECT_FALSE(gLevelAnimTable.slots[0].used);
    LevelAnimFile_Free(0); // already free
    // One past the last slot: freeing it must change nothing.
    LevelAnimFile_Free(LEVEL_ANIM_SLOTS);
    LevelAnimFile_Free(1);
    EXPECT_EQ(gLevelAnimTable.loadedCount, 0);
    // Every entry of the table, used or not, must be back at -1 for both its special and its slot.
    for (const LevelAnimEntry& e : gLevelAnimTable.entries) {
        EXPECT_EQ(e.specialIndex, -1);
        EXPECT_EQ(e.loadSlot, -1);
    }
    // Both slots load again.
    EXPECT_EQ(Load(two), 0);
    // The lowest free slot is given out first, so the same file gets 0 and then 1.
    EXPECT_EQ(Load(two), 1);
}

TEST_F(LevelAnimTest, RefusedAndShortFiles)
{
    AnimWriter newer;
    // The other tests load up to version 6; 7 is refused even though the entry behind it is well
    // formed.
    newer.U32(7);
    newer.U32(1);
    newer.Entry(6, "Door", {1});
    EXPECT_EQ(Load(newer), -1);
    // The refusal must close the file as well, since a later load couldn't open another while this
    // one was open.
    EXPECT_FALSE(BufferedDataFile_IsOpen());
    EXPECT_EQ(LevelAnimFile_Load("level.anm", nullptr, second.scene, 0), -1);
    EXPECT_EQ(LevelAnimFile_Load("missing.anm", first.scene, second.scene, 0), -1);

    // A huge key count ends the entry; the file still loads what it had.
    AnimWriter hostile;
    hostile.U32(6);
    // The count claims a million entries, but only "Door" is complete. "Lift" then claims
    // 0x7FFFFFFF keys and the file ends right after its header values.
    hostile.U32(1000000);
    hostile.Entry(6, "Door", {1});
    hostile.Name("Lift", 20);
    hostile.U32(0x7FFFFFFF);
    hostile.U32(0);
    for (int i = 0; i < 4; ++i)
        hostile.U32(0);
    ASSERT_EQ(Load(hostile), 0);
    EXPECT_EQ(gLevelAnimTable.loadedCount, 1);

    // Every cut of a valid file loads without reading past it.
    AnimWriter good;
    good.U32(6);
    good.U32(2);
    good.Entry(6, "Door", {1, 2});
    good.Entry(6, "Lift", {3});
    // Steps of 5 put the cuts at many different places in the header, names and keys. The reset
    // keeps slot 0 free, so each load gives either that slot or -1 for a file too short to accept.
    for (size_t cut = 0; cut < good.bytes.size(); cut += 5) {
        LevelAnimFile_Reset();
        AnimWriter part;
        part.bytes.assign(good.bytes.begin(), good.bytes.begin() + static_cast<long>(cut));
        const int32_t slot = Load(part);
        EXPECT_TRUE(slot == -1 || slot == 0) << cut;
        EXPECT_LE(gLevelAnimTable.loadedCount, 2) << cut;
    }

    // Eight loads fill the slots; the table never holds more than 64 entries.
    LevelAnimFile_Reset();
    AnimWriter many;
    many.U32(6);
    // Eight files of 20 entries ask for 160 places. Three loads take 60, the fourth finds room for
    // 4 more, and the later ones still get a slot although the table is full.
    many.U32(20);
    for (int i = 0; i < 20; ++i)
        many.Entry(6, "Door", {1});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Load(many), i);
    // The ninth load fails because all eight slots are taken.
    EXPECT_EQ(Load(many), -1);
    EXPECT_EQ(gLevelAnimTable.loadedCount, 64);
}

} // namespace
