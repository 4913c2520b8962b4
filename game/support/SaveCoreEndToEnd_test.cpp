/*
 * Takes one level record through the whole save path: progress store, save data block, slot file,
 * and back into a second block. The save core works on its own thread, so the test polls it after
 * each request. Environment variables and a user-data identity of its own keep its files in a
 * private folder.
 */
#include "game/support/ProgressStore.h"
#include "game/support/SaveData.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A record of 36 bytes: one 4-byte number and 32 single bytes.
class LevelState : public Serialisable {
public:
    void Serialise(EdStream* stream) override
    {
        stream->Move(&opened, 4, 1);
        stream->Move(collected, 1, static_cast<int32_t>(sizeof collected));
    }
    int32_t opened = 0;
    uint8_t collected[32] = {};
};

// A level's record stored into region 0 as it is left, the whole save data block written into a save
// slot of a private profile folder by the save core on its own thread, read back into a fresh block,
// and the level entered again from it.
TEST(SaveCoreEndToEnd, ALevelRecordSurvivesASaveSlotRoundTrip)
{
    // Static, so the folder outlives the test body while the environment still points to it.
    static ry::test::TempDir home;
    if (!getenv("RY_SAVE_TEST_HOME")) {
        setenv("RY_SAVE_TEST_HOME", home.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    }
    ry::test::EnsureMainThread();
    // The process id keeps runs at the same time from sharing a folder.
    const std::string company = "GameSaveTest" + std::to_string(::getpid());
    RyUserDataSetIdentity(company.c_str(), "Game Save", 1);
    std::memcpy(RyBuildId, "0123456789ABCDEF", 16);
    char folder[1024];
    RyUserDataPath(folder);
    ASSERT_TRUE(folder[0]);
    RySave.readIndex = 0;
    RySave.writeIndex = 0;
    RySave.error = 0;

    const SaveData saved = gSaveData;
    // Two zeroed buffers: the load goes into the second, so the values found there cannot be left
    // over from the first.
    std::vector<uint8_t> first(kSaveDataBytes + 32), second(kSaveDataBytes + 32);
    uint8_t* cursor = first.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, first.data() + first.size()));
    ProgressStore store;
    ProgressStore_TakeSaveRegion(&store);

    LevelState played;
    played.opened = 3;
    played.collected[31] = 0x5C;
    // Stores the record with opened at 3; the 11 written next must be the value that comes back.
    uint8_t* block = Progress_FindOrStore(&store, 0, "Y2Greenhouse", kProgressKindLevel, &played, 0);
    ASSERT_NE(block, nullptr);
    played.opened = 11; // the state at departure
    Progress_WriteBlock(block, &played);

    auto* core = static_cast<RySaveCore_pc*>(RySaveCoreCreate());
    ASSERT_NE(core, nullptr);
    const RySaveFileSet kinds[2] = {{0, 1, "Progress", 0, kSaveDataBytes, kSaveDataBytes, 1},
                                    {1, 1, "Extra", 0, 16, 16, 1}};
    RySaveCoreSetKinds(core, &kinds[0], &kinds[1]);
    std::vector<uint8_t> staging(2 * (kSaveDataBytes + 64));
    uintptr_t at = reinterpret_cast<uintptr_t>(staging.data());
    RySaveCoreStart(core, &at, 0);
    // Requests wait until the core's thread reports that it is running.
    ASSERT_TRUE(ry::test::Eventually([&] { return core->running.load() != 0; }));
    core->selectedSlot = 0;
    core->currentSlotValue = 0.5f;
    ASSERT_TRUE(RySaveRequestSave(core, gSaveData.block.data, 0, 0));
    ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
    EXPECT_EQ(RySave.error.load(), 0u);

    cursor = second.data();
    ASSERT_TRUE(SaveData_Allocate(&cursor, second.data() + second.size()));
    ASSERT_TRUE(RySaveRequestLoad(core, gSaveData.block.data, 0, 0));
    ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
    EXPECT_EQ(RySave.error.load(), 0u);
    // The thread is stopped before the core it uses is deleted.
    RySaveCoreStop(core);
    delete core;

    ProgressStore again;
    ProgressStore_TakeSaveRegion(&again);
    LevelState entered;
    // The name is already in the loaded block, so this call fills the empty record instead of
    // storing it.
    EXPECT_NE(Progress_FindOrStore(&again, 0, "Y2Greenhouse", kProgressKindLevel, &entered, 0), nullptr);
    EXPECT_EQ(entered.opened, 11);
    EXPECT_EQ(entered.collected[31], 0x5C);

    // The global must not keep pointing into the buffers, which end with this test.
    gSaveData = saved;
    RyUserDataSetIdentity("Vendrel", "GameTitle", 1);
    std::error_code error;
    // The error code overload reports a failed removal without throwing.
    fs::remove_all(fs::path(folder).parent_path(), error);
}

} // namespace
