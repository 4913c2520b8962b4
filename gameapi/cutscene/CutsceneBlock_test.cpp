// Cut-scene animation blocks: the tables checked at load, binding to a
// scene and the game's tables, copies between buffers, and the next part
// read from a real file.
#include "gameapi/cutscene/CutsceneBlock.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes a block from the entry sizes: header, tables, then the names.
class BlockWriter {
public:
    // The header comes first as zeros, so a table that is never added keeps offset 0 and count 0.
    explicit BlockWriter(uint32_t version) : bytes(kCutsceneHeaderBytes, 0) { Put(0, version); }

    // Grows the block when the word lies past its end. The value is copied in the host's byte
    // order, which matches the block layout on a little-endian machine.
    void Put(uint32_t at, uint32_t value)
    {
        if (bytes.size() < at + 4)
            bytes.resize(at + 4, 0);
        std::memcpy(&bytes[at], &value, 4);
    }
    // Appends a zeroed table at the current end and records its offset and, four bytes on, its
    // count in the header. Two 100-byte objects added right after the 56-byte header sit at 56, so
    // the next table starts at 256.
    uint32_t Table(uint32_t header, uint32_t count, uint32_t entryBytes)
    {
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.resize(at + count * entryBytes, 0);
        Put(header, at);
        Put(header + 4, count);
        return at;
    }
    // Copies the text with its terminator and returns its offset; an offset stays valid when the
    // vector grows, a pointer would not.
    uint32_t Name(const char* text)
    {
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return at;
    }
    std::vector<uint8_t> bytes;
};

// Two objects, two entries (one a child of object 1), two references, one
// sound and one set-up record.
std::vector<uint8_t> SampleBlock(uint32_t version = 5)
{
    // All tables are added before the first name, so their offsets stay multiples of 4 and the
    // terminator of the last name is the last byte of the block.
    BlockWriter w(version);
    const uint32_t objects = w.Table(4, 2, kCutsceneObjectBytes);
    const uint32_t entries = w.Table(12, 2, kCutsceneEntryBytes);
    const uint32_t refs = w.Table(28, 3, kCutsceneNameRefBytes);
    const uint32_t setups = w.Table(36, 1, kCutsceneSetupBytes);
    const uint32_t sounds = w.Table(44, 2, 4);
    // The name is appended before Put runs, so the vector cannot move while the word is being
    // written.
    w.Put(objects, w.Name("crate"));
    w.Put(objects + kCutsceneObjectBytes, w.Name("door"));
    w.Put(entries, w.Name("lamp"));
    w.Put(entries + 12, kCutsceneEntryHasParent);
    // Index 1 is the second object, "door".
    w.bytes[entries + 16] = 1;
    w.Put(entries + kCutsceneEntryBytes, w.Name("missing"));
    w.Put(entries + kCutsceneEntryBytes + 12, kCutsceneEntryHasParent);
    // 255 stands for no parent even with the parent bit set, so the load has to accept it although
    // the block has two objects.
    w.bytes[entries + kCutsceneEntryBytes + 16] = 255;
    w.Put(refs, w.Name("sparks"));
    // Each reference has another kind: 1 is looked up among the particle types, 16 through
    // findCharacter, and 4 stays unresolved in these tests.
    w.Put(refs + 4, 1);
    w.Put(refs + kCutsceneNameRefBytes, w.Name("Guard_12"));
    w.Put(refs + kCutsceneNameRefBytes + 4, 16);
    w.Put(refs + 2 * kCutsceneNameRefBytes, w.Name("hooked"));
    w.Put(refs + 2 * kCutsceneNameRefBytes + 4, 4);
    w.Put(setups, 0xABCD);
    w.Put(sounds, w.Name("DOOR_OPEN"));
    w.Put(sounds + 4, w.Name("nothing"));
    return w.bytes;
}

TEST(CutsceneBlock, LoadsTheTablesOfAGoodBlock)
{
    // Declared before the block because the names in the side records point into these bytes.
    std::vector<uint8_t> bytes = SampleBlock();
    CutsceneBlock block;
    ASSERT_TRUE(CutsceneBlock_Load(&block, bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(block.version, 5);
    ASSERT_EQ(block.objects.size(), 2u);
    EXPECT_STREQ(block.objects[1].names[0], "door");
    ASSERT_EQ(block.entries.size(), 2u);
    EXPECT_STREQ(block.entries[0].names[0], "lamp");
    EXPECT_EQ(block.nameRefs.size(), 3u);
    EXPECT_EQ(block.setups.size(), 1u);
    EXPECT_EQ(block.setups[0].id, 0xABCDu);
    EXPECT_STREQ(block.soundNames[0], "DOOR_OPEN");
}

// Each case spoils one field in a fresh copy of the good block, so a refusal can be put down to
// that field. A refused block must also end up empty, with no pointer left to the bytes.
TEST(CutsceneBlock, MalformedBlocksAreRefusedWhole)
{
    struct Case {
        const char* what;
        uint32_t at;   // header or entry word to spoil (with the value)
        uint32_t value;
        bool byte;     // a byte rather than a word
    };
    std::vector<uint8_t> good = SampleBlock();
    // The table offsets are read back from the header because some cases spoil fields inside the
    // first object or the first entry.
    uint32_t entries;
    std::memcpy(&entries, &good[12], 4);
    uint32_t objects;
    std::memcpy(&objects, &good[4], 4);
    // The sample is 617 bytes long, so 200 bytes of objects starting at 607 run over the end.
    // 0x15555556 references of 12 bytes make 4294967304, which is 8 in 32 bits and would seem to
    // fit. Data at 617 is already one past the last byte, and parent 2 is refused because the
    // objects are 0 and 1.
    const Case cases[] = {
        {"object table past the end", 4, uint32_t(good.size()) - 10, false},
        {"entry count beyond the block", 16, 0x0FFFFFFF, false},
        {"count times size wraps", 32, 0x15555556, false},
        {"table offset 0 with entries", 28, 0, false},
        {"name past the end", objects, uint32_t(good.size()) + 4, false},
        {"entry data past the end", entries + 88, uint32_t(good.size()), false},
        {"parent index past the object table", entries + 16, 2, true},
        {"hook table past the end", 52, 0xFFFFFFF0u, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // The parent index is a single byte; a whole word written there would also change the
        // index byte and bytes A and C behind it.
        if (c.byte)
            bytes[c.at] = uint8_t(c.value);
        else
            std::memcpy(&bytes[c.at], &c.value, 4);
        CutsceneBlock block;
        EXPECT_FALSE(CutsceneBlock_Load(&block, bytes.data(), uint32_t(bytes.size()))) << c.what;
        EXPECT_TRUE(block.objects.empty() && block.entries.empty() && block.nameRefs.empty()) << c.what;
        EXPECT_EQ(block.block.data, nullptr) << c.what;
    }
    // A name without its terminator at the very end.
    std::vector<uint8_t> bytes = good;
    // This byte ended the text "nothing", so that name now reaches the end of the block without a
    // zero.
    bytes.back() = 'x';
    CutsceneBlock block;
    EXPECT_FALSE(CutsceneBlock_Load(&block, bytes.data(), uint32_t(bytes.size())));
    // A header that does not fit.
    EXPECT_FALSE(CutsceneBlock_Load(&block, good.data(), 20));
    // Older blocks have no extra or set-up tables: their header words are not read.
    std::vector<uint8_t> old = SampleBlock(2);
    // Version 2 is below both limits, 3 for set-up records and 4 for extras. The set-up count is
    // still 1, so a load that used this offset could not succeed.
    const uint32_t junk = 0xFFFFFFF0u;
    std::memcpy(&old[36], &junk, 4);
    std::memcpy(&old[20], &junk, 4);
    EXPECT_TRUE(CutsceneBlock_Load(&block, old.data(), uint32_t(old.size())));
    EXPECT_TRUE(block.setups.empty());
}

std::string gCharacterAsked;
// Answers 7 for any name. The particle list has four types, so an index of 7 can only have come
// from here.
int32_t FindCharacter(const char* name)
{
    gCharacterAsked = name;
    return 7;
}

// A scene whose one special is "lamp" and the loaded particle types, "sparks" the fourth; the game's
// lookups are the test's.
class CutsceneBinding : public ::testing::Test {
protected:
    // The global tables are pointed at members of this fixture, so TearDown has to put the old
    // ones back before the members are gone.
    void SetUp() override
    {
        saved = gCutsceneBindServices;
        savedTypes = particleModule.types;
        std::strcpy(sparks.name, "sparks");
        // "sparks" is at position 3, the index its reference must receive.
        particleModule.types = {&others[0], &others[1], &others[2], &sparks};
        specials[0].namePtr = lampName;
        display.specials = specials;
        display.specialCount = 1;
        scene.displayRecord = &display;
        gCutsceneBindServices.findCharacter = FindCharacter;
    }
    void TearDown() override
    {
        gCutsceneBindServices = saved;
        particleModule.types = savedTypes;
    }
    CutsceneBindServices saved;
    std::vector<const ParticleType*> savedTypes;
    ParticleType others[3] = {}, sparks{};
    char lampName[8] = "lamp";
    RySpecial specials[1] = {};
    RySceneDisplay display{};
    RyGScene scene;
};

TEST_F(CutsceneBinding, BindResolvesNamesParentsAndSounds)
{
    std::vector<uint8_t> bytes = SampleBlock();
    const std::vector<uint8_t> before = bytes;
    CutsceneBlock block;
    ASSERT_TRUE(CutsceneBlock_Load(&block, bytes.data(), uint32_t(bytes.size())));
    // The block spells the first sound DOOR_OPEN, which must match index 1 whatever the case. Its
    // second sound, "nothing", has no match and gets 65535.
    const char* sounds[] = {"other", "door_open"};
    CutsceneBlock_Bind(&block, &scene, sounds, 2);
    EXPECT_TRUE(block.entries[0].flags & kCutsceneEntryBound);
    EXPECT_EQ(block.entries[0].special.special, &specials[0]) << "the scene's lamp";
    EXPECT_FALSE(block.entries[1].flags & kCutsceneEntryBound);
    EXPECT_EQ(block.entries[0].parentIndex, 1);
    // The second object starts at 56 + 100 = 156, and the parent offset is that position in the
    // block.
    EXPECT_EQ(block.entries[0].parentOffset, block.objects[1].offset);
    EXPECT_EQ(block.entries[1].parentIndex, 255);
    EXPECT_EQ(block.nameRefs[0].index, 3);
    EXPECT_EQ(block.nameRefs[1].index, 7);
    // The block says "Guard_12": the underscore and the number are dropped before the game is
    // asked.
    EXPECT_EQ(gCharacterAsked, "Guard");
    EXPECT_EQ(block.nameRefs[2].index, -1) << "the game resolves no kind-4 reference";
    EXPECT_FALSE(block.flags & 4);
    EXPECT_EQ(block.soundIndices[0], 1);
    EXPECT_EQ(block.soundIndices[1], 65535);
    EXPECT_EQ(block.setups[0].sceneRecord, nullptr) << "scenes carry no setup records";
    EXPECT_EQ(bytes, before) << "binding writes nothing into the block";

    // This block is loaded but never bound, so its bound bit, parent offset and character index
    // can only come from the copy. The parent offset fits because both blocks have the same
    // layout.
    CutsceneBlock other;
    std::vector<uint8_t> copyBytes = SampleBlock();
    ASSERT_TRUE(CutsceneBlock_Load(&other, copyBytes.data(), uint32_t(copyBytes.size())));
    Cutscene_CopyInstanceData(&block, &other);
    EXPECT_TRUE(other.entries[0].flags & kCutsceneEntryBound);
    EXPECT_EQ(other.entries[0].parentOffset, other.objects[1].offset);
    EXPECT_EQ(other.nameRefs[1].index, 7);
}

// Without a game lookup installed, a particle name reference is found among
// the loaded particle types; the game's own tables stay unasked.
TEST(CutsceneBindingDefaults, AParticleReferenceFindsTheLoadedType)
{
    const CutsceneBindServices saved = gCutsceneBindServices;
    gCutsceneBindServices = CutsceneBindServices{};
    ParticleType none{}, sparks{};
    std::strcpy(sparks.name, "Sparks");
    const std::vector<const ParticleType*> savedTypes = particleModule.types;
    // The type named "Sparks" is at position 1 and must match the block's "sparks", so case is
    // ignored here too.
    particleModule.types = {&none, &sparks};
    std::vector<uint8_t> bytes = SampleBlock();
    CutsceneBlock block;
    ASSERT_TRUE(CutsceneBlock_Load(&block, bytes.data(), uint32_t(bytes.size())));
    // Binding accepts a null scene and an empty sound list and still resolves the references.
    CutsceneBlock_Bind(&block, nullptr, nullptr, 0);
    EXPECT_EQ(block.nameRefs[0].index, 1);
    EXPECT_EQ(block.nameRefs[1].index, -1); // the character: no game table installed
    // The list points at local types, so it is restored before they go out of scope.
    particleModule.types = savedTypes;
    gCutsceneBindServices = saved;
}

TEST(CutsceneStreaming, TheNextPartLoadsIntoTheOtherBuffer)
{
    ed::test::DataRoot root;
    const std::vector<uint8_t> part = SampleBlock();
    // With the part counter at 0 the next part is number 1, which turns "intro.cut" into
    // "intro1.cut".
    std::ofstream(root.root() / "intro1.cut", std::ios::binary)
        .write(reinterpret_cast<const char*>(part.data()), std::streamsize(part.size()));
    std::vector<uint8_t> first = SampleBlock();
    // The loaded block keeps pointing into this memory, so it has to live as long as
    // stream.buffers[1] is used.
    std::vector<uint8_t> buffer(4096);
    CutsceneStream stream;
    stream.dataName = "intro.cut";
    stream.swap = 1;
    stream.partCount = 3;
    stream.current = 0;
    ASSERT_TRUE(CutsceneBlock_Load(&stream.buffers[0], first.data(), uint32_t(first.size())));
    // Set by hand, as nothing is bound here. The entry in the file carries just the parent flag,
    // so this bit in buffer 1 shows that the copy took place.
    stream.buffers[0].entries[0].flags |= kCutsceneEntryBound;
    // The refusal must leave the stream fit for another try, because the same stream loads its
    // part below.
    EXPECT_FALSE(Cutscene_LoadNextPart(&stream)) << "no load buffer";
    stream.loadBuffer = buffer.data();
    stream.loadBufferSize = uint32_t(buffer.size());
    gCutscenePendingLoad = 1;
    // Success takes the load buffer out of the stream, moves from buffer 0 to buffer 1, counts the
    // part and clears the swap, loading and pending-load words.
    ASSERT_TRUE(Cutscene_LoadNextPart(&stream));
    EXPECT_EQ(stream.loadBuffer, nullptr);
    EXPECT_EQ(stream.current, 1);
    EXPECT_EQ(stream.partCounter, 1);
    EXPECT_EQ(stream.swap, 0);
    EXPECT_TRUE(stream.selector & 2);
    EXPECT_EQ(stream.loading, 0);
    EXPECT_EQ(gCutscenePendingLoad, 0u);
    ASSERT_EQ(stream.buffers[1].entries.size(), 2u);
    EXPECT_TRUE(stream.buffers[1].entries[0].flags & kCutsceneEntryBound) << "the resolved data came along";

    // A part that does not exist hands the buffer back.
    stream.loadBuffer = buffer.data();
    EXPECT_FALSE(Cutscene_LoadNextPart(&stream));
    EXPECT_EQ(stream.loadBuffer, buffer.data());
    EXPECT_EQ(stream.loading, 0);
    // Counters past two digits load nothing.
    stream.partCounter = 99;
    EXPECT_FALSE(Cutscene_LoadNextPart(&stream));
}

} // namespace
