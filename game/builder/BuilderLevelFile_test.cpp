#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderAdjust.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSaveRequestsTestSupport_test.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "game/builder/BuilderSoundsTestSupport_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/chartypes/CharList.h"
#include "game/progress/SaveData.h"
#include "game/progress/BuilderSlotRecords.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/Players.h"
#include "game/builder/BuilderLevelStart.h"
#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderUndo.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameMaths.h"
#include "game/progress/LevelProgress.h"
#include "game/sound/SpecialSfx.h"
#include "game/sound/SoundTriggerFileTestSupport_test.h"
#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rylz2kcodec.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Section bytes in the buffered data file's order (little-endian).
struct Section {
    std::vector<uint8_t> bytes;
    Section& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Section& s16(int16_t v) { return raw(&v, 2); }
    Section& s32(int32_t v) { return raw(&v, 4); }
    Section& f32(float v) { return raw(&v, 4); }
    Section& raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    Section& field(const std::string& text, int32_t n)
    {
        std::vector<char> f(size_t(n), 0);
        std::memcpy(f.data(), text.data(), std::min<size_t>(text.size(), size_t(n)));
        return raw(f.data(), size_t(n));
    }
    Section& name(const std::string& text)
    {
        if (text.empty())
            return u8(0);
        u8(uint8_t(text.size() + 1));
        raw(text.data(), text.size());
        return u8(0);
    }
    // Version, the two name fields and the version's own fields, then the walls.
    static Section Head(int32_t version, const std::string& first = "first", const std::string& level = "LEVEL")
    {
        Section s;
        s.s32(version).s32(int32_t(first.size() + 1)).field(first, int32_t(first.size() + 1));
        s.s32(21).field(level, 21);
        if (version == 4)
            s.u8(0).u8(2).u8(5).u8(7).u8(3).field("Hero", 32).field("Pal", 32);
        else if (version == 3)
            s.u8(1).u8(2).u8(3).field("Hero", 32).field("Pal", 32);
        else
            s.u8(1).u8(2).u8(3).s16(4).s16(5);
        s.f32(-1.5f).f32(2.5f).f32(3.5f).s16(-7).u8(1).u8(4);
        return s;
    }
};

// A character list whose tenth entry is "Hero", in place while the test runs.
struct HeroCharacterList {
    CharListEntry entries[10];
    CharListEntry* keptList = gCharList;
    int32_t keptCount = gCharListCount;
    void Install()
    {
        std::strcpy(entries[9].name, "Hero");
        gCharList = entries;
        gCharListCount = 10;
    }
    ~HeroCharacterList()
    {
        gCharList = keptList;
        gCharListCount = keptCount;
    }
};

int32_t ReadFrom(std::vector<uint8_t>& bytes, BuilderLevelRecord* r)
{
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
    const int32_t result = Builder_ReadLevelHeader(nullptr, r, nullptr);
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    return result;
}

std::vector<uint8_t> WriteToMemory(BuilderEditor* builder, const BuilderLevelRecord& r)
{
    std::vector<uint8_t> out(4096, 0xEE);
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(out.data(), uint32_t(out.size()));
    EXPECT_EQ(Builder_WriteLevelHeader(builder, &r, nullptr), 1);
    out.resize(size_t(static_cast<uint8_t*>(BufferedDataFile_GetMemoryPointer()) - out.data()));
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    return out;
}

class LevelHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        heroes_.Install();
        builder = std::make_unique<BuilderEditor>();
    }
    HeroCharacterList heroes_;
    std::unique_ptr<BuilderEditor> builder;
};

TEST_F(LevelHeaderTest, OnlyNonEmptyGroupsAreStoredAndLandFromGroupZero)
{
    gizmo_test::TestGizmo gates[3];
    const char* names[3] = {"GateA", "GateB", "GateC"};
    for (int32_t i = 0; i < 3; ++i) {
        std::strcpy(gates[i].name, names[i]);
        builder->obstacleGroups[1].gates[i] = &gates[i];
    }
    builder->obstacleGroups[1].gateCount = 3;
    BuilderLevelRecord r;
    std::strcpy(r.firstName, std::string(31, 'f').c_str());
    std::strcpy(r.levelName, "CASTLE RUN");
    std::strcpy(r.player1Name, "Hero");
    r.setTheme = 3;
    r.sceneTheme = 9;
    r.saveSlot = 6;
    r.wallLeftX = -4.0f;
    r.flags = kBuilderCustomWalls;
    r.sessionOption = 3;
    std::vector<uint8_t> bytes = WriteToMemory(builder.get(), r);

    BuilderLevelRecord back;
    back.groups[2].count = 5; // stale: replaced by what the section holds
    ASSERT_EQ(ReadFrom(bytes, &back), 1);
    EXPECT_EQ(back.groupCount, 1);
    EXPECT_EQ(back.groups[0].count, 3);
    EXPECT_STREQ(back.groups[0].names[2], "GateC");
    EXPECT_EQ(back.groups[2].count, 0);
    EXPECT_EQ(std::string(back.firstName), std::string(31, 'f'));
    EXPECT_STREQ(back.levelName, "CASTLE RUN");
    EXPECT_EQ(back.setTheme, 3);
    EXPECT_EQ(back.sceneTheme, 9);
    EXPECT_EQ(back.saveSlot, 6);
    EXPECT_EQ(back.player1Character, 9);
    EXPECT_EQ(back.player2Character, -1);
    EXPECT_EQ(back.wallLeftX, -4.0f);
    EXPECT_EQ(back.flags & kBuilderCustomWalls, kBuilderCustomWalls);
    EXPECT_EQ(back.sessionOption, 0);
}

TEST_F(LevelHeaderTest, OlderVersionsKeepSceneSlotAndGroups)
{
    for (int32_t version : {3, 2}) {
        SCOPED_TRACE(version);
        BuilderLevelRecord r;
        r.sceneTheme = 11;
        r.saveSlot = 4;
        r.groupCount = 2;
        r.groups[1].count = 7;
        std::vector<uint8_t> bytes = Section::Head(version).bytes;
        ASSERT_EQ(ReadFrom(bytes, &r), 1);
        EXPECT_EQ(r.sceneTheme, 11);
        EXPECT_EQ(r.saveSlot, 4);
        EXPECT_EQ(r.groupCount, 2);
        EXPECT_EQ(r.groups[1].count, 7);
        EXPECT_EQ(r.state, 1);
        EXPECT_EQ(r.levelOption, 3);
        EXPECT_EQ(r.player1Character, version == 3 ? 9 : 4);
        EXPECT_EQ(r.keptValue, -7);
        EXPECT_EQ(r.wallBackZ, 3.5f);
        EXPECT_EQ(r.sessionOption, 0);
    }
}

TEST_F(LevelHeaderTest, LongNamesAreCutAndCorruptSectionsLeaveTheRecord)
{
    BuilderLevelRecord r;
    std::vector<uint8_t> bytes = Section::Head(4, std::string(40, 'n'), std::string(21, 'L')).u8(0).bytes;
    ASSERT_EQ(ReadFrom(bytes, &r), 1);
    EXPECT_EQ(std::string(r.firstName), std::string(31, 'n'));
    EXPECT_EQ(std::string(r.levelName), std::string(20, 'L'));

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(Section::Head(5).bytes);
    bad.push_back(Section::Head(1).bytes);
    Section longField;
    longField.s32(4).s32(300).field("x", 300);
    bad.push_back(longField.bytes);
    bad.push_back(Section::Head(4).u8(4).bytes);                // four groups
    bad.push_back(Section::Head(4).u8(1).u8(11).bytes);         // eleven names
    bad.push_back(Section::Head(4).u8(1).u8(1).name(std::string(40, 'g')).bytes); // 40 characters
    bad.push_back(Section::Head(4).u8(1).u8(2).name("a").bytes); // cut short in a group
    std::vector<uint8_t> cut = Section::Head(3).bytes;
    cut.resize(cut.size() - 3);
    bad.push_back(cut);
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        BuilderLevelRecord before;
        std::strcpy(before.levelName, "KEEP");
        before.sessionOption = 2;
        BuilderLevelRecord after = before;
        EXPECT_EQ(ReadFrom(bad[i], &after), 0);
        EXPECT_STREQ(after.levelName, "KEEP");
        EXPECT_EQ(after.sessionOption, 0);
        after.sessionOption = before.sessionOption;
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    }
}

TEST_F(LevelHeaderTest, NamedFileIsWrittenWholeAndReadBack)
{
    ry::test::TempDir dir;
    const std::string base = (dir.path() / "mine").string();
    BuilderLevelRecord r;
    std::strcpy(r.levelName, "TOWER");
    ASSERT_EQ(Builder_WriteLevelHeader(nullptr, &r, base.c_str()), 1);
    BuilderLevelRecord back;
    ASSERT_EQ(Builder_ReadLevelHeader(nullptr, &back, base.c_str()), 1);
    EXPECT_STREQ(back.levelName, "TOWER");
    // A folder that does not exist: the write fails and says so.
    EXPECT_EQ(Builder_WriteLevelHeader(nullptr, &r, (dir.path() / "none" / "x").string().c_str()), 0);
    EXPECT_EQ(Builder_ReadLevelHeader(nullptr, &back, (dir.path() / "absent").string().c_str()), 0);
}

// A level of record, terrain and gizmos of two test types, packed and read back.
// The progress data the builder's slot records live in: real save data in a
// region of the test's own, put back on leaving.
struct SaveDataSlots {
    SaveDataSlots()
    {
        uint8_t* cursor = region.data() + 1;
        ok = SaveData_Allocate(&cursor, region.data() + region.size());
    }
    ~SaveDataSlots() { gSaveData = kept; }
    SaveDataSlots(const SaveDataSlots&) = delete;
    SaveDataSlots& operator=(const SaveDataSlots&) = delete;
    // What slot n holds now (an empty record outside the slots).
    static BuilderLevelRecord Read(int32_t n)
    {
        const BuilderLevelRecord* r = LevelProgress_BuilderRecord(n);
        return r ? *r : BuilderLevelRecord{};
    }
    const SaveData kept = gSaveData;
    std::vector<uint8_t> region = std::vector<uint8_t>(kSaveDataBytes + 64, 0);
    bool ok = false;
};

class LevelBlockTest : public gizmo_test::GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // The framework's save object takes the builder's requests for slot 0.
        saveRequests.ChooseSlot();
        savedMode_ = gBuilderMode;
        heroes_.Install();
        // No walls stand in the level: a rebuild leaves the walls as they are.
        savedWalls_ = gBuilderWalls;
        gBuilderWalls = BuilderWallSet{};
        // The level's obstacles are its gizmos of type B: the groups' gates are found among them.
        savedObstacleType_ = GizmoObstacle_TypeId;
        GizmoObstacle_TypeId = gizmo_test::kTypeB;
        terrain = std::make_unique<BuilderTerrain>();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(terrain.get(), nullptr, kTerrainDefaultGrid, 4, origin);
        world.builderTerrain = terrain.get();
        world.builderRecord = &record;
        world.gizmoSys = sys;
        builder = std::make_unique<BuilderEditor>();
        block.assign(kBuilderBlockBytes, 0);
        image.assign(kBuilderImageBytes, 0);
    }
    void TearDown() override
    {
        BuilderTerrain_Release(terrain.get());
        delete world.flow; // the last graph a rebuild made
        world.flow = nullptr;
        gBuilderWalls = savedWalls_;
        GizmoObstacle_TypeId = savedObstacleType_;
        gBuilderMode = savedMode_;
        LevelProgress_Free(&world);
        GizmoFixture::TearDown();
    }
    void MakeLevel()
    {
        std::strcpy(record.levelName, "HILLS");
        std::strcpy(record.player1Name, "Hero");
        record.setTheme = 2;
        record.wallRightX = 6.0f;
        terrain->target[3][4][1] = 5;
        terrain->shown[3][4][1] = 5;
        Place(gizmo_test::kTypeA, "crate", 12);
        GizmoBase* gate = Place(gizmo_test::kTypeB, "gate1", 3);
        builder->obstacleGroups[2].gates[0] = gate;
        builder->obstacleGroups[2].gateCount = 1;
    }
    // Starts the level over: a fresh gizmo system, a flat terrain, a blank record and groups.
    void Forget()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        world.gizmoSys = sys;
        BuilderTerrain_Clear(terrain.get());
        record = BuilderLevelRecord{};
        for (BuilderObstacleGroup& g : builder->obstacleGroups)
            g = BuilderObstacleGroup{};
    }
    void Restamp(std::vector<uint8_t>& b)
    {
        const uint32_t length = Builder_GetBE32(b.data() + kBlockLength);
        Builder_PutBE32(b.data() + length, Builder_Checksum(b.data(), length / 4));
    }

    BuilderLevelRecord record;
    std::unique_ptr<BuilderTerrain> terrain;
    std::unique_ptr<BuilderEditor> builder;
    std::vector<uint8_t> block, image;
    buildertest::SaveRequests saveRequests;

private:
    BuilderWallSet savedWalls_;
    int32_t savedObstacleType_ = -1;
    HeroCharacterList heroes_;
    int32_t savedMode_ = 0;
};

// A level played from its block (no builder session) gets progress records
// made for the gizmos the block brought; a session's rebuild keeps them.
TEST_F(LevelBlockTest, APlayedRebuildMakesTheProgressRecordsForTheNewGizmos)
{
    MakeLevel();
    ASSERT_GT(Builder_PackLevel(builder.get(), &world, block.data(), image.data()), 0u);
    KuboProgressAllocateProgress(&world, 0, 0);
    LevelProgress* loaded = LevelProgress_Get(&world, 0);
    ASSERT_NE(loaded, nullptr);

    gBuilderMode = 1;
    ASSERT_EQ(Builder_BuildLevelFromBlock(builder.get(), &world, block.data(), image.data()), 1);
    EXPECT_EQ(LevelProgress_Get(&world, 0), loaded) << "building or testing keeps the record";

    gBuilderMode = 0;
    ASSERT_EQ(Builder_BuildLevelFromBlock(builder.get(), &world, block.data(), image.data()), 1);
    LevelProgress* rebuilt = LevelProgress_Get(&world, 0);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, loaded);
    EXPECT_EQ(rebuilt->world, &world);
    EXPECT_EQ(rebuilt->gizmoCount, GizmoTypes_Count());
    EXPECT_EQ(LevelProgress_Get(&world, 1), nullptr) << "the spare slot is not touched";
}

TEST_F(LevelBlockTest, CompressedBlockRebuildsTheLevelAndRepacksUnchanged)
{
    MakeLevel();
    const uint32_t length = Builder_PackLevel(builder.get(), &world, block.data(), image.data());
    ASSERT_GT(length, kBuilderBlockHeader);
    EXPECT_EQ(Builder_GetBE32(block.data()), 3u);
    EXPECT_EQ(Builder_GetBE32(block.data() + kBlockFlow), 0u);
    EXPECT_EQ(length % 4, 0u);
    const uint32_t dataLength = builder->packedDataLength, checksum = builder->packedDataChecksum;
    EXPECT_EQ(builder->packedBlockLength, length + 4);

    Forget();
    delete world.flow;
    world.flow = nullptr;
    ASSERT_EQ(Builder_UnpackLevelBlock(builder.get(), &world, block.data(), kBuilderBlockBytes, image.data()),
              BuilderBlockFault::None);
    EXPECT_STREQ(record.levelName, "HILLS");
    EXPECT_EQ(record.player1Character, 9);
    EXPECT_EQ(record.wallRightX, 6.0f);
    EXPECT_EQ(terrain->target[3][4][1], 5);
    auto* crate = static_cast<gizmo_test::TestGizmo*>(GizmoSys_FindManagedGizmo(sys, gizmo_test::kTypeA, "crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->value, 12);
    // The one stored group lands in group 0, bound to the rebuilt gate.
    ASSERT_EQ(builder->obstacleGroups[0].gateCount, 1);
    EXPECT_EQ(builder->obstacleGroups[0].gates[0], GizmoSys_FindManagedGizmo(sys, gizmo_test::kTypeB, "gate1"));
    ASSERT_NE(world.flow, nullptr) << "the flow graph is made anew from the level's gizmos";
    EXPECT_EQ(world.flow->gizmoSys, sys);
    EXPECT_EQ(builder->packedDataLength, dataLength);
    EXPECT_EQ(builder->packedDataChecksum, checksum);

    std::vector<uint8_t> again(kBuilderBlockBytes);
    ASSERT_GT(Builder_PackLevel(builder.get(), &world, again.data(), image.data()), 0u);
    EXPECT_EQ(builder->packedDataLength, dataLength);
    EXPECT_EQ(builder->packedDataChecksum, checksum);
}

TEST_F(LevelBlockTest, StoredBlockRepacksWithTheSameDataAndVersionOneReadsItsFixedHeader)
{
    MakeLevel();
    ASSERT_GT(Builder_PackLevel(builder.get(), &world, block.data(), image.data()), 0u);
    const uint32_t dataLength = builder->packedDataLength, checksum = builder->packedDataChecksum;
    // The same data stored: a version 2 block made from the packed image.
    std::vector<uint8_t> stored(kBuilderBlockHeader + dataLength + 4);
    std::memcpy(stored.data() + kBuilderBlockHeader, image.data(), dataLength);
    std::memcpy(stored.data(), block.data(), kBuilderBlockHeader);
    Builder_PutBE32(stored.data(), 2);
    Builder_PutBE32(stored.data() + kBlockLength, kBuilderBlockHeader + dataLength);
    Restamp(stored);
    Forget();
    ASSERT_EQ(Builder_UnpackLevelBlock(builder.get(), &world, stored.data(), uint32_t(stored.size()), image.data()),
              BuilderBlockFault::None);
    EXPECT_STREQ(record.levelName, "HILLS");
    ASSERT_GT(Builder_PackLevel(builder.get(), &world, block.data(), image.data()), 0u);
    EXPECT_EQ(builder->packedDataLength, dataLength);
    EXPECT_EQ(builder->packedDataChecksum, checksum);

    // Version 1: a fixed 76-byte header in place of the section, big-endian words.
    std::vector<uint8_t> v1(kBuilderBlockHeader + 76 + 4, 0);
    uint8_t* h = v1.data() + kBuilderBlockHeader;
    std::strcpy(reinterpret_cast<char*>(h + 32), "OLD ONE");
    h[53] = 1;
    h[54] = 4;
    h[55] = 2;
    h[56] = 0;
    h[57] = 7;
    const float wall = 1.25f;
    uint32_t bits;
    std::memcpy(&bits, &wall, 4);
    Builder_PutBE32(h + 60, bits);
    h[74] = 0x80;
    h[75] = 3;
    Builder_PutBE32(v1.data(), 1);
    Builder_PutBE32(v1.data() + kBlockLength, kBuilderBlockHeader + 76);
    Restamp(v1);
    Forget();
    ASSERT_EQ(Builder_UnpackLevelBlock(builder.get(), &world, v1.data(), uint32_t(v1.size()), image.data()),
              BuilderBlockFault::None);
    EXPECT_STREQ(record.levelName, "OLD ONE");
    EXPECT_EQ(record.setTheme, 4);
    EXPECT_EQ(record.levelOption, 2);
    EXPECT_EQ(record.player1Character, 7);
    EXPECT_EQ(record.wallLeftX, 1.25f);
    EXPECT_EQ(record.flags & kBuilderCustomWalls, kBuilderCustomWalls);
    EXPECT_EQ(record.sessionOption, 0);
}

TEST_F(LevelBlockTest, WithoutTerrainTheGizmosFollowTheHeader)
{
    world.builderTerrain = nullptr;
    MakeLevel();
    ASSERT_GT(Builder_PackLevel(builder.get(), &world, block.data(), image.data()), 0u);
    EXPECT_EQ(Builder_GetBE32(block.data() + kBlockTerrain), 0u);
    // The gizmo section starts at the header section's end, rounded up.
    std::vector<uint8_t> header = WriteToMemory(builder.get(), record);
    EXPECT_EQ(Builder_GetBE32(block.data() + kBlockGizmos), kBuilderBlockHeader + ((header.size() + 3) & ~size_t(3)));
    EXPECT_EQ(Builder_GetBE32(block.data() + kBlockFlow), 0u);
    world.builderRecord = nullptr;
    EXPECT_EQ(Builder_PackLevel(builder.get(), &world, block.data(), image.data()), 0u);
}

TEST_F(LevelBlockTest, BadBlocksAreRefusedBeforeAnythingChanges)
{
    MakeLevel();
    const uint32_t length = Builder_PackLevel(builder.get(), &world, block.data(), image.data());
    ASSERT_GT(length, 0u);
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>& b, uint32_t length);
        bool restamp;
        BuilderBlockFault fault;
    };
    const Case cases[] = {
        {"checksum + 1", [](std::vector<uint8_t>& b, uint32_t l) { Builder_PutBE32(b.data() + l, Builder_GetBE32(b.data() + l) + 1); }, false, BuilderBlockFault::Checksum},
        {"version 0", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data(), 0); }, true, BuilderBlockFault::Version},
        {"version 4", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data(), 4); }, true, BuilderBlockFault::Version},
        {"length 16", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data() + kBlockLength, 16); }, false, BuilderBlockFault::Length},
        {"length odd", [](std::vector<uint8_t>& b, uint32_t l) { Builder_PutBE32(b.data() + kBlockLength, l - 2); }, false, BuilderBlockFault::Length},
        {"length past the buffer", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data() + kBlockLength, kBuilderBlockBytes - 2); }, false, BuilderBlockFault::Length},
        {"terrain past the image", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data() + kBlockTerrain, 0x10000000); }, true, BuilderBlockFault::Offsets},
        {"gizmos inside the terrain", [](std::vector<uint8_t>& b, uint32_t) { Builder_PutBE32(b.data() + kBlockGizmos, Builder_GetBE32(b.data() + kBlockTerrain) + 8); }, true, BuilderBlockFault::Offsets},
        {"stream longer than the image", [](std::vector<uint8_t>& b, uint32_t) { b[kBuilderBlockHeader + 6] = 0x10; }, true, BuilderBlockFault::Stream},
    };
    std::strcpy(record.levelName, "UNTOUCHED");
    terrain->target[3][4][1] = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b(block.begin(), block.end());
        c.spoil(b, length);
        if (c.restamp)
            Restamp(b);
        EXPECT_EQ(Builder_UnpackLevelBlock(builder.get(), &world, b.data(), uint32_t(b.size()), image.data()), c.fault);
        EXPECT_STREQ(record.levelName, "UNTOUCHED");
        EXPECT_EQ(terrain->target[3][4][1], 2);
    }
}

TEST_F(LevelBlockTest, PremadeFilesRoundTripAndShortFilesSetTheLoadError)
{
    ry::test::FileLayerRoot root;
    MakeLevel();
    const uint32_t length = Builder_PackLevel(builder.get(), &world, block.data(), image.data());
    ASSERT_GT(length, 0u);
    const std::string host = (root.root() / "levels" / "hills.sav").string();
    std::filesystem::create_directories(root.root() / "levels");
    ASSERT_EQ(Builder_WritePremadeFile(block.data(), host.c_str()), 1);
    const std::string bytes = root.Read("levels\\hills.sav");
    ASSERT_EQ(bytes.size(), length + 8);
    EXPECT_EQ(Builder_GetBE32(reinterpret_cast<const uint8_t*>(bytes.data())), length);

    std::vector<uint8_t> buffer(kBuilderBlockBytes, 0);
    ASSERT_EQ(Builder_ReadPremadeFile(builder.get(), buffer.data(), kBuilderBlockBytes, "levels\\hills.sav"), 1);
    EXPECT_EQ(builder->loadError, 0);
    EXPECT_EQ(std::memcmp(buffer.data(), block.data(), length + 4), 0);
    Forget();
    ASSERT_EQ(Builder_UnpackLevelBlock(builder.get(), &world, buffer.data(), kBuilderBlockBytes, image.data()),
              BuilderBlockFault::None);
    EXPECT_STREQ(record.levelName, "HILLS");

    root.Write("levels\\short.sav", bytes.substr(0, bytes.size() - 1));
    root.Write("levels\\zero.sav", std::string(8, '\0'));
    std::string huge = bytes;
    huge[0] = 0x7F;
    root.Write("levels\\huge.sav", huge);
    for (const char* path : {"levels\\short.sav", "levels\\zero.sav", "levels\\huge.sav", "levels\\none.sav"}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> small(1024, 0xAB);
        EXPECT_EQ(Builder_ReadPremadeFile(builder.get(), small.data(), uint32_t(small.size()), path), 0);
        EXPECT_EQ(builder->loadError, 1);
    }
}

// Saving with the game's own slots: the record lands byte for byte in the
// level's slot of the save data, and reads back from there.
TEST_F(LevelBlockTest, SavingStoresTheRecordInTheSaveDatasSlot)
{
    SaveDataSlots save;
    ASSERT_TRUE(save.ok);
    levelRecord.builderWord = 6u << 16;
    builder->blockBuffer = block.data();
    builder->imageBuffer = image.data();
    MakeLevel();
    record.wallLeftX = -3.5f;
    ASSERT_GT(Builder_SaveLevel(builder.get(), &world, 5), 0u);
    const uint32_t at = SaveLayout::kRecordFlags + SaveLayout::kRecordStride * 6; // the slot's state
    EXPECT_EQ(gSaveData.block.U8(at), 1);
    EXPECT_EQ(std::memcmp(gSaveData.block.data + at - 53 + 32, "HILLS", 6), 0);
    EXPECT_FLOAT_EQ(gSaveData.block.F32(at - 53 + 128), -3.5f);
    const BuilderLevelRecord* stored = LevelProgress_BuilderRecord(6);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::memcmp(stored, &record, sizeof record), 0);
    EXPECT_EQ(stored->state, 1);
}

TEST_F(LevelBlockTest, SavingCopiesTheRecordAndHandsTheBlockOver)
{
    SaveDataSlots save;
    ASSERT_TRUE(save.ok);
    levelRecord.builderWord = 4u << 16;
    builder->blockBuffer = block.data();
    builder->imageBuffer = image.data();
    MakeLevel();
    builder->rebuildNeeded = 0;
    const uint32_t length = Builder_SaveLevel(builder.get(), &world, 5);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(SaveDataSlots::Read(4).state, 1);
    EXPECT_STREQ(SaveDataSlots::Read(4).levelName, "HILLS");
    EXPECT_EQ(SaveDataSlots::Read(5).state, 0) << "the level's own slot, not the save slot";
    EXPECT_EQ(builder->rebuildNeeded, 1);
    EXPECT_EQ(builder->saveBlock, block.data());
    EXPECT_EQ(builder->saveSlot, 5);
    EXPECT_EQ(builder->savePending, 1);
    EXPECT_EQ(saveRequests.Take(), 3);
    EXPECT_EQ(saveRequests.save.saveData.file, 1) << "the builder's file of the save slot";
    record.state = kBuilderRecordValidated;
    Builder_SaveLevel(builder.get(), &world, 5);
    EXPECT_EQ(SaveDataSlots::Read(4).state, kBuilderRecordValidated);
    EXPECT_EQ(saveRequests.Take(), 3);

    // A pack that cannot be made starts no save.
    builder->savePending = 0;
    world.builderRecord = nullptr;
    EXPECT_EQ(Builder_SaveLevel(builder.get(), &world, 5), 0u);
    EXPECT_EQ(builder->savePending, 0);
    EXPECT_EQ(saveRequests.Take(), 0);

    // Loading: a slot asks for a load; neither a file nor a slot is an error.
    std::vector<uint8_t> buffer(kBuilderBlockBytes + 4);
    Builder_LoadLevelBlock(builder.get(), buffer.data() + 1, nullptr, 2);
    EXPECT_EQ(builder->loadPending, 1);
    EXPECT_EQ(builder->saveSlot, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(builder->saveBlock) % 4, 0u);
    EXPECT_EQ(saveRequests.Take(), 4);
    Builder_LoadLevelBlock(builder.get(), buffer.data(), nullptr, -1);
    EXPECT_EQ(builder->loadError, 1);
    EXPECT_EQ(saveRequests.Take(), 0);
}

// A request the framework's save object refuses leaves nothing waiting: the
// save is not pending and the load is an error.
TEST_F(LevelBlockTest, ARefusedSaveOrLoadLeavesNothingPending)
{
    SaveDataSlots save;
    ASSERT_TRUE(save.ok);
    levelRecord.builderWord = 4u << 16;
    builder->blockBuffer = block.data();
    builder->imageBuffer = image.data();
    MakeLevel();
    std::vector<uint8_t> buffer(kBuilderBlockBytes + 4);
    for (uint32_t refusal : {FrameworkSave::kSavingOff, FrameworkSave::kPlayWithoutSaving, FrameworkSave::kBlocked}) {
        SCOPED_TRACE(refusal);
        saveRequests.save.saveFlags = refusal;
        EXPECT_GT(Builder_SaveLevel(builder.get(), &world, 5), 0u) << "the block is packed all the same";
        EXPECT_EQ(builder->savePending, 0);
        Builder_LoadLevelBlock(builder.get(), buffer.data(), nullptr, 2);
        EXPECT_EQ(builder->loadPending, 0);
        EXPECT_EQ(builder->loadError, 1);
        EXPECT_EQ(saveRequests.Take(), 0);
    }
    // Without the framework's save object there is no one to ask.
    saveRequests.save.saveFlags = 0;
    gFrameworkSave = nullptr;
    Builder_SaveLevel(builder.get(), &world, 5);
    EXPECT_EQ(builder->savePending, 0);
    Builder_LoadLevelBlock(builder.get(), buffer.data(), nullptr, 2);
    EXPECT_EQ(builder->loadError, 1);
    gFrameworkSave = &saveRequests.save;
}

TEST_F(LevelBlockTest, StoredRecordOfAnAreaNamesItsPremadeFile)
{
    SaveDataSlots save;
    ASSERT_TRUE(save.ok);
    BuilderLevelRecord own;
    std::strcpy(own.levelName, "OWN");
    LevelProgress_StoreBuilderRecord(3, &own);
    std::vector<LevelRecord> levels(3);
    std::strcpy(levels[2].name, "Rampart");
    char folder[] = "builder";
    levels[2].folder = folder;
    levels[2].builderWord = 7u << 16;
    LevelRecord* savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    gLevels = levels.data();
    gLevelCount = 3;
    AreaRecord area;
    area.flags = kAreaStoredBuilderLevel;
    world.area = &area;
    levelRecord.builderWord = 3u << 16;
    record.premadeIndex = 2;
    char path[256] = {};
    const BuilderLevelRecord* stored = Builder_GetStoredLevelRecord(builder.get(), &world, path);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored, LevelProgress_BuilderRecord(3));
    EXPECT_STREQ(stored->levelName, "OWN") << "the level's own slot";
    EXPECT_STREQ(path, "levels\\builder\\Rampart.sav");
    // No premade level, one past the table, a premade level without a slot, or an area without the flag.
    for (int16_t index : {int16_t(0), int16_t(3)}) {
        record.premadeIndex = index;
        EXPECT_EQ(Builder_GetStoredLevelRecord(builder.get(), &world, nullptr), nullptr);
    }
    record.premadeIndex = 2;
    levels[2].builderWord = 255u << 16;
    EXPECT_EQ(Builder_GetStoredLevelRecord(builder.get(), &world, nullptr), nullptr);
    levels[2].builderWord = 7u << 16;
    area.flags = kAreaCanUseBuilder;
    EXPECT_EQ(Builder_GetStoredLevelRecord(builder.get(), &world, nullptr), nullptr);
    world.area = nullptr;
    gLevels = savedLevels;
    gLevelCount = savedCount;
    levels[2].folder = nullptr;
}

TEST_F(LevelBlockTest, SnapshotRingKeepsFiftyDropsWhatTheWritePointerNeedsAndSkipsUnchangedLevels)
{
    world.builderTerrain = nullptr;
    GizmoSys* const keptSys = world.gizmoSys;
    world.gizmoSys = nullptr;
    std::vector<uint8_t> edit(700000);
    builder->editStart = edit.data();
    builder->editWrite = edit.data(); // every snapshot below lies in the first 51,200 bytes
    builder->editEnd = edit.data() + edit.size();
    builder->imageBuffer = image.data();
    auto edited = [&](int16_t value) {
        record.keptValue = value;
        builder->layoutDirty = 1;
        Builder_TakeSnapshot(builder.get(), &world);
    };
    record.state = kBuilderRecordValidated;
    edited(1);
    EXPECT_EQ(builder->undoCount, 1);
    EXPECT_EQ(record.state, kBuilderRecordValidated); // the first level shown is not an edit
    EXPECT_EQ(builder->layoutDirty, 0);
    // Not owed, or owed but the same level: nothing is kept.
    Builder_TakeSnapshot(builder.get(), &world);
    edited(1);
    EXPECT_EQ(builder->undoCount, 1);
    edited(2);
    EXPECT_EQ(builder->undoCount, 2);
    EXPECT_EQ(record.state, 1);
    EXPECT_EQ(builder->shownLength, int32_t(builder->packedDataLength));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(builder->snapshots[1]) % 4, 0u);
    EXPECT_GE(builder->snapshots[1] - builder->snapshots[0], ptrdiff_t(Builder_GetBE32(builder->snapshots[0] + kBlockLength) + 4));

    // Two undos then an edit: the two newer snapshots go.
    edited(3);
    edited(4);
    builder->undoStep = 2;
    edited(5);
    EXPECT_EQ(builder->undoCount, 3);
    EXPECT_EQ(builder->undoStep, 0);

    // The 51st drops the first.
    for (int16_t v = 6; builder->undoCount < kBuilderSnapshots; ++v)
        edited(v);
    uint8_t* second = builder->snapshots[1];
    edited(100);
    EXPECT_EQ(builder->undoCount, kBuilderSnapshots);
    EXPECT_EQ(builder->snapshots[0], second);

    // A write pointer too near the end wraps and drops the snapshots it would overwrite.
    builder->editWrite = builder->editEnd - (kBuilderSnapshotRoom - 4);
    edited(101);
    EXPECT_EQ(builder->undoCount, 1);
    EXPECT_EQ(builder->snapshots[0], edit.data());
    edited(102);
    EXPECT_EQ(builder->undoCount, 2);
    // Each kept snapshot is still a whole block.
    for (int32_t i = 0; i < builder->undoCount; ++i) {
        const uint32_t l = Builder_GetBE32(builder->snapshots[i] + kBlockLength);
        EXPECT_EQ(Builder_Checksum(builder->snapshots[i], l / 4), Builder_GetBE32(builder->snapshots[i] + l)) << i;
    }

    // Without an edit block nothing is stored, but the debt is paid.
    builder->editStart = builder->editEnd = nullptr;
    const int32_t count = builder->undoCount;
    edited(103);
    EXPECT_EQ(builder->undoCount, count);
    EXPECT_EQ(builder->layoutDirty, 0);
    world.gizmoSys = keptSys;
}


// The undo ring over real packed levels: an edit block, recording doubles
// for the players' items, the framework's save object, the sounds on the game's sound system.
struct UndoTest : LevelBlockTest {
    buildertest::BuilderSounds sounds;
    CharacterInstance player;
    std::vector<uint8_t> edit = std::vector<uint8_t>(1 << 20);
    BuilderPlayerServices keptPlayer_ = gBuilderPlayerServices;
    float keptFrameTime_ = Game_FrameTime;
    WorldInfo* keptWorld_ = nullptr;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};

    void SetUp() override
    {
        LevelBlockTest::SetUp();
        ASSERT_TRUE(sounds.ok());
        gBuilderPlayerServices = BuilderPlayerServices{};
        std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, keptSlots_);
        std::fill(PlayerSlots, PlayerSlots + kMaxPlayers, nullptr);
        PlayerSlots[0] = &player;
        keptWorld_ = gCurrentWorld;
        gCurrentWorld = &world;
        builder->editStart = builder->editWrite = edit.data();
        builder->editEnd = edit.data() + edit.size();
        builder->blockBuffer = block.data();
        builder->imageBuffer = image.data();
        player.playerIndex = 0;
        player.typeBlock.action.id = -1;
    }
    void TearDown() override
    {
        gBuilderPlayerServices = keptPlayer_;
        std::copy(keptSlots_, keptSlots_ + kMaxPlayers, PlayerSlots);
        Game_FrameTime = keptFrameTime_;
        gCurrentWorld = keptWorld_;
        LevelBlockTest::TearDown();
    }
    gizmo_test::TestGizmo* Crate()
    {
        return static_cast<gizmo_test::TestGizmo*>(GizmoSys_FindManagedGizmo(sys, gizmo_test::kTypeA, "crate"));
    }
    void Snapshot()
    {
        builder->layoutDirty = 1;
        Builder_TakeSnapshot(builder.get(), &world);
    }
    int32_t Instances()
    {
        int32_t n = 0;
        for (GizmoBase* g = GizmoSys_GetManager(sys, gizmo_test::kTypeA)->gizmos.First(); g;
             g = CSListHeader<GizmoBase>::Next(g))
            n += g->templateGizmo ? 1 : 0;
        return n;
    }
};

TEST_F(UndoTest, UndoAndRedoStepThroughTheRingAndRefuseAtItsEnds)
{
    MakeLevel();
    Snapshot();
    Crate()->value = 20;
    Snapshot();
    ASSERT_EQ(builder->undoCount, 2);
    const int32_t newestLength = builder->shownLength;
    const uint32_t newestChecksum = builder->shownChecksum;
    builder->targetGizmo[0] = Crate();
    builder->lastPiece[1] = Crate();

    ASSERT_EQ(Builder_Undo(builder.get(), &world), 1);
    EXPECT_EQ(Crate()->value, 12);
    EXPECT_EQ(builder->undoStep, 1);
    EXPECT_EQ(builder->targetGizmo[0], nullptr) << "the rebuild leaves no stale gizmo";
    EXPECT_EQ(builder->lastPiece[1], nullptr);
    EXPECT_EQ(record.state, 1);
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 1) << "groups refilled, not appended to";
    EXPECT_EQ(Builder_Undo(builder.get(), &world), 0) << "the oldest is shown";
    EXPECT_EQ(builder->undoStep, 1);

    ASSERT_EQ(Builder_Redo(builder.get(), &world), 1);
    EXPECT_EQ(Crate()->value, 20);
    EXPECT_EQ(builder->undoStep, 0);
    EXPECT_EQ(builder->shownLength, newestLength);
    EXPECT_EQ(builder->shownChecksum, newestChecksum);
    EXPECT_EQ(builder->obstacleGroups[0].gateCount, 1);
    EXPECT_EQ(Builder_Redo(builder.get(), &world), 0);

    // An edit after two undos drops the two newer snapshots and follows the shown one.
    Crate()->value = 30;
    Snapshot();
    Crate()->value = 40;
    Snapshot();
    ASSERT_EQ(builder->undoCount, 4);
    Builder_Undo(builder.get(), &world);
    Builder_Undo(builder.get(), &world);
    EXPECT_EQ(Crate()->value, 20) << "the second snapshot";
    Crate()->value = 50;
    Snapshot();
    EXPECT_EQ(builder->undoCount, 3);
    EXPECT_EQ(builder->undoStep, 0);
    Builder_Undo(builder.get(), &world);
    EXPECT_EQ(Crate()->value, 20);
}

// The sound triggers of a loaded level bind afresh to the specials standing
// after a rebuild, unprimed; a level still loading is bound once its load is done.
TEST_F(UndoTest, ARebuildOfALoadedLevelBindsItsSoundTriggersAfresh)
{
    gizmo_test::NamedEngineSpecials<2> named({"drum", "bell"});
    const auto& names = named.names;
    RyGScene& scene = named.scene;
    SpecialSystem specials;
    SpecialSystem_Init(&specials);
    std::unique_ptr<ry::test::FileLayerRoot> ownRoot;
    if (!ry::test::TestFileRoot())
        ownRoot = std::make_unique<ry::test::FileLayerRoot>();
    ry::test::KeptGlobals kept;
    kept(world.specialSystem, &specials);
    kept(world.loaded, uint8_t(0));
    kept(gSpecialSceneClass, 3);
    kept.Later([&] {
        SpecialSfx_FreeBindings(&world);
        SpecialSfx_FreeOwnerSlots(&world);
        world.sfxSlot = nullptr;
        SpecialSystem_DeleteAll(&specials);
    });
    auto add = [&](int i) {
        auto* object = new SceneObject(nullptr, named.Handle(i), 3);
        object->SetName(names[i]);
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    };
    KuboSpecial* drum = add(0);
    ASSERT_NE(drum, nullptr);
    // Each special's one-shot entry, its window ending at frame 7.
    const sfx_test::EntrySpec oneShot{"sfx15", 0x04, 2.0f, 7.0f};
    const std::string file = sfx_test::SfxFile(5, {{names[0], {oneShot}}, {names[1], {oneShot}}});
    ry::test::TestFileRoot()->Write("levels\\hills\\hills.sfx", file);
    std::vector<uint8_t> region(1 << 16);
    uint8_t* at = region.data();
    uint8_t* const regionEnd = region.data() + region.size();
    world.sfxSlot = SpecialSfx_LoadFile("levels\\hills\\hills", &world, &scene, &at, &regionEnd);
    ASSERT_NE(world.sfxSlot, nullptr);

    MakeLevel();
    Snapshot();
    Crate()->value = 20;
    Snapshot();
    SpecialSfx_BindAndPrime(&world);
    ASSERT_EQ(world.sfxBindingCount, 1);
    SpecialSfxBinding* const primed = world.sfxFirst;
    EXPECT_EQ(primed->lastTimes[0], 7.0f);
    KuboSpecial* bell = add(1); // a special the rebuilt level brings

    ASSERT_EQ(Builder_Undo(builder.get(), &world), 1);
    ASSERT_EQ(world.sfxFirst, primed) << "a level still loading keeps what it has";
    EXPECT_EQ(world.sfxBindingCount, 1);

    world.loaded = 1;
    ASSERT_EQ(Builder_Redo(builder.get(), &world), 1);
    std::vector<KuboSpecial*> bound;
    for (SpecialSfxBinding* b = world.sfxFirst; b; b = b->next) {
        bound.push_back(b->object);
        EXPECT_EQ(b->lastTimes[0], 0.0f) << "a rebuild binds without priming";
    }
    EXPECT_EQ(bound, (std::vector<KuboSpecial*>{drum, bell}));
    EXPECT_EQ(world.sfxBindingCount, 2);
}

// A snapshot runs the owed support pass to its end before the level is packed.
TEST_F(UndoTest, ASnapshotFirstRunsTheSupportPassToItsEnd)
{
    MakeLevel();
    builder->changed = 1;
    builder->rebuildNeeded = 1;
    Snapshot();
    EXPECT_EQ(builder->changed, 0);
    EXPECT_EQ(builder->rebuildNeeded, 0);
    EXPECT_EQ(builder->undoCount, 1);
}

// Randomising the ground first keeps the owed edit as an undo step; an owed
// nothing keeps nothing. The new ground is the next edit.
TEST_F(UndoTest, RandomisingTheTerrainFirstKeepsTheOwedEdit)
{
    MakeLevel();
    Snapshot();
    ASSERT_EQ(builder->undoCount, 1);
    BuilderEditor* const keptEditor = theBuilderEditor;
    theBuilderEditor = builder.get();
    Crate()->value = 20;
    builder->layoutDirty = 1;
    BuilderTerrain_Randomise(terrain.get(), 0);
    EXPECT_EQ(builder->undoCount, 2);
    EXPECT_EQ(builder->layoutDirty, 1);
    builder->layoutDirty = 0;
    BuilderTerrain_Randomise(terrain.get(), 0);
    EXPECT_EQ(builder->undoCount, 2);
    EXPECT_EQ(builder->layoutDirty, 1);
    theBuilderEditor = keptEditor;
}

TEST_F(UndoTest, MenuCommandsGiveFeedbackAndRefuseWithSound71)
{
    MakeLevel();
    Snapshot();
    const gizmo_test::TestGizmo* crate = Crate();
    EXPECT_EQ(Builder_MenuUndo(builder.get(), &world, &player, 5), 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    EXPECT_EQ(builder->playerState[0], kBuilderRoaming) << "a refusal leaves the state";
    EXPECT_EQ(Crate(), crate) << "nor rebuilds the level";

    Crate()->value = 99;
    Snapshot();
    sounds.clear();
    EXPECT_EQ(Builder_MenuUndo(builder.get(), &world, &player, 5), 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{69});
    EXPECT_EQ(builder->playerState[0], 5);
    EXPECT_EQ(builder->menuOpenBits & 1, 1);
    EXPECT_EQ(Crate()->value, 12);
    EXPECT_EQ(Builder_MenuRedo(builder.get(), &world, &player, 6), 1);
    EXPECT_EQ(Crate()->value, 99);
    EXPECT_EQ(Builder_MenuRedo(builder.get(), &world, &player, 6), 0);
}

TEST_F(UndoTest, AResetEmptiesTheLevelAndCanBeUndone)
{
    MakeLevel();
    GizmoBase* templ = Place(gizmo_test::kTypeA, "post", 1);
    templ->flags |= kGizmoReferenceable;
    const float at[3] = {1.0f, 0.0f, 2.0f};
    Instance(templ, at);
    Snapshot();
    ASSERT_EQ(Instances(), 1);
    Builder_ResetLevel(builder.get(), &world);
    EXPECT_EQ(Instances(), 0);
    EXPECT_EQ(terrain->target[3][4][1], 0) << "the terrain is flat again";
    EXPECT_EQ(builder->layoutDirty, 1);
    EXPECT_EQ(builder->changed, 1);
    Snapshot();
    ASSERT_EQ(builder->undoCount, 2);
    ASSERT_EQ(Builder_Undo(builder.get(), &world), 1);
    EXPECT_EQ(Instances(), 1);
    EXPECT_EQ(terrain->target[3][4][1], 5);
    EXPECT_EQ(Crate()->value, 12);
}

TEST_F(UndoTest, TheAutomaticCommitReloadsTheShownLevelThenSavesItsSlot)
{
    saveRequests.ChooseSlotOnIdleCore(); // nothing queued or running
    levelRecord.builderWord = 4u << 16;
    MakeLevel();
    // The slot's number is the level table's name's; the record's own first
    // name field is only kept with the level.
    std::strcpy(levelRecord.name, "BuilderMagic07");
    std::strcpy(record.firstName, "BuilderMagic03");
    Snapshot();
    Crate()->value = 77; // what a test run left behind
    record.state = kBuilderRecordValidated;
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 1);
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 1) << "waits for a request";
    builder->autoRequest = 1;
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 2);
    EXPECT_EQ(Crate()->value, 12) << "the shown snapshot came back";
    EXPECT_EQ(record.state, kBuilderRecordValidated) << "its state byte is kept";
    EXPECT_EQ(builder->autoRequest, 0);
    Game_FrameTime = 0.3f;
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 2);
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 2);
    EXPECT_EQ(saveRequests.Take(), 0);
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 3);
    EXPECT_EQ(builder->saveSlot, 6);
    EXPECT_EQ(saveRequests.Take(), 3);
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 3) << "while the save runs";
    builder->savePending = 0;
    EXPECT_EQ(Builder_UpdateAutoCommit(builder.get(), &world), 1);
}

// The options wheel's save: the player waits in the commit state from a
// commit that has not run yet (the save system just found ready) until the
// level was reloaded and saved to its slot, and roams again after; the
// rebuild on the way does not end the wait.
TEST_F(UndoTest, APlayerWaitsInTheCommitStateUntilTheSlotSaveIsDone)
{
    saveRequests.ChooseSlotOnIdleCore(); // nothing queued or running
    std::strcpy(levelRecord.name, "BuilderMagic03");
    MakeLevel();
    Snapshot();
    ASSERT_EQ(builder->autoState, 0);
    builder->autoRequest = 1;
    builder->playerState[0] = kBuilderStateCommitWait;
    Game_FrameTime = 0.25f;
    std::vector<int32_t> states;
    int32_t saves = 0;
    for (int32_t frame = 0; frame < 12 && builder->playerState[0] == kBuilderStateCommitWait; ++frame) {
        Builder_UpdateAdjust(builder.get(), &world, &player, Game_FrameTime);
        states.push_back(builder->autoState);
        if (saveRequests.Take() == 3) {
            ++saves;
            builder->savePending = 0; // the save system's answer
        }
    }
    EXPECT_EQ(saves, 1) << "the level was saved once";
    EXPECT_EQ(builder->saveSlot, 2);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(builder->autoRequest, 0);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), 1) << "the first frame only found the save system ready";
    EXPECT_EQ(states.back(), 1);
}

// Saving is offered while the save system is free and its device, the save
// core with a game slot chosen, stands ready: the framework's no-device flag,
// which the device pages set on every new game and load here, refuses
// nothing.
TEST_F(UndoTest, SavingIsOfferedWithTheCoresChosenSlot)
{
    saveRequests.ChooseSlotOnIdleCore();
    const int32_t keptMode = gBuilderMode;
    struct Case {
        const char* what;
        int32_t mode, slot;
        uint32_t flags;
        int32_t cannot;
    } cases[] = {{"no builder session", 0, -1, 0, 0},
                 {"a chosen slot", 1, 0, 0, 0},
                 {"a chosen slot, the no-device flag set", 1, 0, FrameworkSave::kNoDevice, 0},
                 {"no slot chosen", 1, -1, 0, 1},
                 {"playing without saving", 1, 0, FrameworkSave::kPlayWithoutSaving, 1}};
    for (const Case& k : cases) {
        gBuilderMode = k.mode;
        RySave.core->selectedSlot = k.slot;
        gFrameworkSave->saveFlags = k.flags;
        EXPECT_EQ(Builder_CannotSave(builder.get()), k.cannot) << k.what;
    }
    gFrameworkSave->saveFlags = 0;
    gBuilderMode = keptMode;
}

TEST_F(UndoTest, ANewLevelGetsItsStartsAndExitOnTheGrid)
{
    Place(gizmo_test::kTypeA, "StartP1_Ob", 1);
    Place(gizmo_test::kTypeB, "EXitBasic_comp", 2);
    levelRecord.flags2 = kLevel2BaseplateBuilder; // a base-plate level has none
    Builder_CreateDefaultObjects(builder.get(), &world);
    EXPECT_EQ(Instances(), 0);
    levelRecord.flags2 = 0;
    Builder_CreateDefaultObjects(builder.get(), &world);
    ASSERT_EQ(Instances(), 1) << "the second start is missing";
    GizmoBase* start = nullptr;
    for (GizmoBase* g = GizmoSys_GetManager(sys, gizmo_test::kTypeA)->gizmos.First(); g;
         g = CSListHeader<GizmoBase>::Next(g))
        start = g->templateGizmo ? g : start;
    ASSERT_NE(start, nullptr);
    const float stud = Builder_StudSize();
    EXPECT_NEAR(start->position[0], 10 * stud, 1e-4f) << "down to a whole stud";
    EXPECT_NEAR(start->position[2], -134 * stud, 1e-4f) << "and below zero, one cell lower";
}

TEST_F(UndoTest, BuildModeAfterATestGetsTheShownLevelBack)
{
    const int32_t keptMode = gBuilderMode, keptPending = gBuilderPendingMode;
    levelRecord.flags2 = kLevel2BuiltByBuilder;
    MakeLevel();
    Snapshot();
    gBuilderPendingMode = 2;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_EQ(gBuilderMode, 2);
    EXPECT_EQ(gBuilderPendingMode, 0);
    EXPECT_EQ(builder->changed, 0) << "no support pass while testing";
    builder->restoreAfterTest = 1;
    Crate()->value = 66; // broken during the test
    record.state = kBuilderRecordValidated;
    gBuilderPendingMode = 1;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_EQ(gBuilderMode, 1);
    EXPECT_EQ(Crate()->value, 12);
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    EXPECT_EQ(builder->restoreAfterTest, 0);
    EXPECT_EQ(builder->undoStep, 0);
    EXPECT_EQ(builder->changed, 1);

    // Any other level leaves the mode word 0.
    levelRecord.flags2 = 0;
    gBuilderPendingMode = 1;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_EQ(gBuilderMode, 0);
    gBuilderMode = keptMode;
    gBuilderPendingMode = keptPending;
}

// A level made here (terrain edits, gizmos of two test types, an obstacle
// group) is saved into a save slot of a private profile folder: the builder
// answers the framework's save request, the framework's queue hands the block
// to the save core, which writes it on its own thread. It is also written as a
// premade ".sav" and a ".bls", then started from the slot and from the file.
class LevelEndToEnd : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        self = this;
        keptStart_ = gBuilderStartServices;
        // The framework's own save object takes the builder's requests; the
        // builder listens to the framework as in play.
        framework_ = std::make_unique<GameFramework>();
        CMListBase::PushBack(&framework_->listeners, static_cast<IFrameworkEventListener*>(builder.get()));
        ASSERT_TRUE(save.ok);
        // The wait for a slot's load, which the start-up asks of the core
        // directly: the core's thread reads the item meanwhile.
        gBuilderStartServices.waitStep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
        // A new level would instance its first start point from this template.
        startTemplate = Place(gizmo_test::kTypeA, "StartP1_Ob");
        startArena.assign(3u << 20, 0);
        levelRecord.flags2 = kLevel2BuiltByBuilder;
        levelRecord.builderWord = 5u << 16;
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework_->listeners, builder.get());
        StopCore();
        framework_.reset();
        gBuilderStartServices = keptStart_;
        self = nullptr;
        UndoTest::TearDown();
    }
    void StartCore()
    {
        static ry::test::TempDir home;
        if (!getenv("RY_SAVE_TEST_HOME")) {
            setenv("RY_SAVE_TEST_HOME", home.path().c_str(), 1);
            setenv("HOME", home.path().c_str(), 1);
            setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        }
        ry::test::EnsureMainThread();
        const std::string company = "BuilderSaveTest" + std::to_string(::getpid());
        RyUserDataSetIdentity(company.c_str(), "Builder Save", 1);
        std::memcpy(RyBuildId, "0123456789ABCDEF", 16);
        char path[1024];
        RyUserDataPath(path);
        ASSERT_TRUE(path[0]);
        folder = path;
        OpenCore();
        core->selectedSlot = 0;
        core->currentSlotValue = 0.5f;
        // The slot's progress file comes first: the builder's file is dated by it.
        static uint8_t progress[64] = {};
        ASSERT_TRUE(RySaveRequestSave(core, progress, 0, 0));
        ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
        ASSERT_EQ(RySave.error.load(), 0u);
    }
    // A core over the profile folder: the progress file and one builder item per level slot.
    void OpenCore()
    {
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = 0;
        core = static_cast<RySaveCore_pc*>(RySaveCoreCreate());
        ASSERT_NE(core, nullptr);
        static const RySaveFileSet kinds[2] = {
            {0, 1, "Progress", 0, 64, 64, 1},
            {1, RY_SAVE_MAX_SCANNED_FILES, "Builder", 0, kBuilderBlockBytes, kBuilderBlockBytes, 1}};
        RySaveCoreSetKinds(core, &kinds[0], &kinds[1]);
        staging.assign(2 * (kBuilderBlockBytes + 128), 0);
        uintptr_t at = reinterpret_cast<uintptr_t>(staging.data());
        RySaveCoreStart(core, &at, 0);
        ASSERT_TRUE(ry::test::Eventually([&] { return core->running.load() != 0; }));
    }
    void CloseCore()
    {
        RySaveCoreStop(core);
        delete core;
        core = nullptr;
    }
    // The next run of the game over the same folder: a fresh core scans the
    // slots, takes the most recent one and looks up its files.
    void RestartCore()
    {
        CloseCore();
        OpenCore();
        ASSERT_NE(core, nullptr);
        RySaveRequestScan(core);
        ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
        RySaveCoreStartPending(core);
        ASSERT_EQ(core->selectedSlot, 0);
    }
    void StopCore()
    {
        if (!core)
            return;
        CloseCore();
        RyUserDataSetIdentity("Vendrel", "GameTitle", 1);
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), error);
    }
    // The saving page's step on the request the save object took (the
    // builder fills the record, the operation goes to the core), then what the
    // framework passes on once the core has finished it.
    void Finish(int32_t operation)
    {
        ASSERT_EQ(framework_->save.state, 1) << "a request of the running game";
        framework_->save.IssueIO();
        ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
        EXPECT_EQ(RySave.error.load(), 0u);
        FrameworkSaveFinishedData done;
        done.operation = operation;
        done.fileSet = 1;
        FrameworkListenerList_Dispatch(&framework_->listeners, kEventSaveResult, &done);
        framework_->save.state = 0;
    }
    // A level with its terrain raised at one point saved in slot 0 as "DUNES"
    // and then in slot 5 as "HILLS", so both are on the device; the data
    // length and checksum are the last save's.
    void SaveDunesAndHills()
    {
        MakeLevel();
        terrain->target[20][30][2] = 3;
        terrain->shown[20][30][2] = 3;
        builder->blockBuffer = block.data();
        builder->imageBuffer = image.data();
        std::strcpy(record.levelName, "DUNES");
        ASSERT_GT(Builder_SaveLevel(builder.get(), &world, 0), kBuilderBlockHeader);
        Finish(3);
        std::strcpy(record.levelName, "HILLS");
        ASSERT_GT(Builder_SaveLevel(builder.get(), &world, 5), kBuilderBlockHeader);
        dataLength = builder->packedDataLength;
        checksum = builder->packedDataChecksum;
        Finish(3);
    }
    // Starts the level as the level loader does at the end of its load.
    void Start(const char* name)
    {
        Forget();
        std::strcpy(levelRecord.name, name);
        world.bufferCursor = startArena.data();
        world.bufferEnd = startArena.data() + startArena.size();
        ASSERT_EQ(Builder_StartLevel(builder.get(), &world), 1);
    }
    void ExpectTheLevel(const char* name)
    {
        EXPECT_STREQ(record.levelName, name);
        EXPECT_STREQ(record.player1Name, "Hero");
        EXPECT_EQ(record.setTheme, 2);
        EXPECT_EQ(record.wallRightX, 6.0f);
        EXPECT_EQ(terrain->target[3][4][1], 5);
        EXPECT_EQ(terrain->target[20][30][2], 3);
        EXPECT_EQ(Crate()->value, 12);
        GizmoBase* gate = GizmoSys_FindManagedGizmo(sys, gizmo_test::kTypeB, "gate1");
        ASSERT_NE(gate, nullptr);
        ASSERT_EQ(builder->obstacleGroups[0].gateCount, 1);
        EXPECT_EQ(builder->obstacleGroups[0].gates[0], gate);
        // Under its saved name the level packs as it was saved.
        std::memset(record.levelName, 0, sizeof record.levelName);
        std::strcpy(record.levelName, "HILLS");

        std::vector<uint8_t> again(kBuilderBlockBytes);
        ASSERT_GT(Builder_PackLevel(builder.get(), &world, again.data(), image.data()), 0u);
        EXPECT_EQ(builder->packedDataLength, dataLength);
        EXPECT_EQ(builder->packedDataChecksum, checksum);
        int32_t starts = 0;
        for (GizmoBase* g = GizmoSys_GetManager(sys, gizmo_test::kTypeA)->gizmos.First(); g;
             g = CSListHeader<GizmoBase>::Next(g))
            starts += g->templateGizmo == startTemplate ? 1 : 0;
        EXPECT_EQ(starts, 0) << "not started as a new level";
    }

    static inline LevelEndToEnd* self = nullptr;
    ry::test::FrameworkGlobalsKept keptFramework_;
    std::unique_ptr<GameFramework> framework_;
    SaveDataSlots save;
    RySaveCore_pc* core = nullptr;
    std::string folder;
    std::vector<uint8_t> staging, startArena;
    GizmoBase* startTemplate = nullptr;
    uint32_t dataLength = 0, checksum = 0;
    BuilderStartServices keptStart_{};
};

TEST_F(LevelEndToEnd, ASavedLevelStartsFromItsSlotAndFromItsFilesUnchanged)
{
    StartCore();
    ry::test::FileLayerRoot root;
    MakeLevel();
    terrain->target[20][30][2] = 3;
    terrain->shown[20][30][2] = 3;
    builder->blockBuffer = block.data();
    builder->imageBuffer = image.data();

    const uint32_t length = Builder_SaveLevel(builder.get(), &world, 5);
    ASSERT_GT(length, kBuilderBlockHeader);
    EXPECT_EQ(Builder_GetBE32(block.data()), 3u) << "compressed by the coder";
    dataLength = builder->packedDataLength;
    checksum = builder->packedDataChecksum;
    EXPECT_EQ(builder->savePending.load(), 1);
    Finish(3);
    EXPECT_EQ(builder->savePending.load(), 0);
    EXPECT_STREQ(SaveDataSlots::Read(5).levelName, "HILLS");

    // The premade file and the header file beside it.
    std::filesystem::create_directories(root.root() / "levels" / "builder");
    ASSERT_EQ(Builder_WritePremadeFile(block.data(), (root.root() / "levels" / "builder" / "hills.sav").c_str()), 1);
    const std::string bls = (root.root() / "levels" / "builder" / "hills").string();
    ASSERT_EQ(Builder_WriteLevelHeader(builder.get(), &record, bls.c_str()), 1);
    const BuilderLevelRecord made = record;

    // From the slot: "BuilderMagic06" is slot 5.
    Start("BuilderMagic06");
    EXPECT_EQ(builder->premadeLoaded, 1);
    ExpectTheLevel("HILLS");

    // From the premade file of the level's path: a new name.
    std::strcpy(world.levelPath, "levels\\builder\\hills");
    Start("Hills");
    ExpectTheLevel("MY LEVEL");

    // The header file gives the record and its group back.
    BuilderLevelRecord header;
    ASSERT_EQ(Builder_ReadLevelHeader(builder.get(), &header, bls.c_str()), 1);
    EXPECT_STREQ(header.levelName, made.levelName);
    EXPECT_EQ(header.wallRightX, made.wallRightX);
    EXPECT_EQ(header.groupCount, 1);
}

// Each level slot is an item of its own in the save slot: levels saved in
// slots 0 and 5 are both found and loaded at the next run of the game, and a
// slot never saved to is not asked for and starts a new level.
TEST_F(LevelEndToEnd, LevelsSavedInTwoSlotsAreBothFoundAtTheNextStartUp)
{
    StartCore();
    ry::test::FileLayerRoot root; // no premade file beside the levels
    ASSERT_NO_FATAL_FAILURE(SaveDunesAndHills());
    EXPECT_EQ(core->filePresent[1], (1u << 0) | (1u << 5));

    RestartCore();
    EXPECT_EQ(core->filePresent[1], (1u << 0) | (1u << 5)) << "both items found on the device";
    Start("BuilderMagic01");
    EXPECT_EQ(builder->saveSlot, 0);
    EXPECT_EQ(builder->premadeLoaded, 1);
    ExpectTheLevel("DUNES");
    Start("BuilderMagic06");
    EXPECT_EQ(builder->saveSlot, 5);
    EXPECT_EQ(builder->premadeLoaded, 1);
    ExpectTheLevel("HILLS");

    // Slot 3 holds nothing: no load is asked for and the level starts new.
    const uint32_t posted = RySave.writeIndex.load();
    Start("BuilderMagic04");
    EXPECT_EQ(builder->saveSlot, 3);
    EXPECT_EQ(builder->premadeLoaded, 0);
    EXPECT_EQ(RySave.writeIndex.load(), posted);
    EXPECT_EQ(RySave.error.load(), 0u);
}

// A slot's item file cut short on the device, as a write cut off by a crash
// leaves it: the start-up refuses the level whole, a new one starts with the
// builder's hint that the save is damaged, the file keeps its bytes, and the
// slot's other level still loads.
TEST_F(LevelEndToEnd, ALevelWhoseItemFileIsCutShortIsRefusedWholeAndKept)
{
    StartCore();
    ry::test::FileLayerRoot root;
    ASSERT_NO_FATAL_FAILURE(SaveDunesAndHills());

    std::string posix;
    ASSERT_TRUE(RySavePosixPath(RySaveItemPath(0, core->fileSets[1], 0), posix));
    const uintmax_t whole = std::filesystem::file_size(posix);
    std::filesystem::resize_file(posix, whole / 2);
    std::vector<char> cut(size_t(whole / 2));
    {
        std::ifstream in(posix, std::ios::binary);
        in.read(cut.data(), std::streamsize(cut.size()));
    }

    RestartCore();
    Start("BuilderMagic01");
    EXPECT_EQ(builder->premadeLoaded, 0);
    EXPECT_EQ(builder->loadError, 1);
    EXPECT_STREQ(world.builderRecord->levelName, "MY LEVEL") << "a new level";
    ASSERT_NE(builder->hintMessage, nullptr);
    EXPECT_STREQ(builder->hintMessage, kSlotDamagedText);
    EXPECT_EQ(RySave.error.load(), 0u) << "the core's error is taken";
    std::vector<char> after(cut.size() + 1);
    {
        std::ifstream in(posix, std::ios::binary);
        in.read(after.data(), std::streamsize(after.size()));
        after.resize(size_t(in.gcount()));
    }
    EXPECT_TRUE(after == cut) << "the file holds " << after.size() << " bytes";

    builder->hintMessage = nullptr;
    Start("BuilderMagic06");
    EXPECT_EQ(builder->premadeLoaded, 1);
    ExpectTheLevel("HILLS");
    EXPECT_EQ(builder->hintMessage, nullptr);
}

} // namespace
