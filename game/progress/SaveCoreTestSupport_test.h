/*
 * Sends the game's save data through a real file and leaves gSaveData on the copy that was read
 * back. Profile folder and identity have to be set before the core is created; then come the save,
 * the swap to a zeroed block, the load and the stop. Results come back through fresh and
 * gSaveData, since the ASSERT macros need a function returning void.
 */
#pragma once

// The save data block written into save slot 0 of a private profile folder by
// the save core on its own thread, and read back into a fresh block carved
// from the caller's buffer (which then is the game's block).

#include "game/progress/SaveData.h"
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

inline void SaveCore_RoundTrip(std::vector<uint8_t>* fresh)
{
    namespace fs = std::filesystem;
    // Static, because the environment keeps pointing at this folder after the call returns.
    static ry::test::TempDir home;
    if (!getenv("RY_SAVE_TEST_HOME")) {
        setenv("RY_SAVE_TEST_HOME", home.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    }
    ry::test::EnsureMainThread();
    // The process id keeps test processes that run at the same time in separate folders.
    const std::string company = "GameSaveTest" + std::to_string(::getpid());
    RyUserDataSetIdentity(company.c_str(), "Game Save", 1);
    std::memcpy(RyBuildId, "0123456789ABCDEF", 16);
    char folder[1024];
    RyUserDataPath(folder);
    ASSERT_TRUE(folder[0]);
    // The save state is global, so what an earlier round trip left is cleared first.
    RySave.readIndex = 0;
    RySave.writeIndex = 0;
    RySave.error = 0;

    auto* core = static_cast<RySaveCore_pc*>(RySaveCoreCreate());
    ASSERT_NE(core, nullptr);
    const RySaveFileSet kinds[2] = {{0, 1, "Progress", 0, kSaveDataBytes, kSaveDataBytes, 1},
                                    {1, 1, "Extra", 0, 16, 16, 1}};
    RySaveCoreSetKinds(core, &kinds[0], &kinds[1]);
    std::vector<uint8_t> staging(2 * (kSaveDataBytes + 64));
    uintptr_t at = reinterpret_cast<uintptr_t>(staging.data());
    RySaveCoreStart(core, &at, 0);
    ASSERT_TRUE(ry::test::Eventually([&] { return core->running.load() != 0; }));
    core->selectedSlot = 0;
    core->currentSlotValue = 0.5f;
    ASSERT_TRUE(RySaveRequestSave(core, gSaveData.block.data, 0, 0));
    // The core works on its own thread, so the block must stay in place until it is idle.
    ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
    EXPECT_EQ(RySave.error.load(), 0u);

    // Zeroed, so whatever is found afterwards came from the file; the extra 32 bytes leave room
    // for alignment.
    fresh->assign(kSaveDataBytes + 32, 0);
    uint8_t* cursor = fresh->data();
    // From here gSaveData means the new block, and the load below fills that one.
    ASSERT_TRUE(SaveData_Allocate(&cursor, fresh->data() + fresh->size()));
    ASSERT_TRUE(RySaveRequestLoad(core, gSaveData.block.data, 0, 0));
    ASSERT_TRUE(ry::test::Eventually([&] { return !core->IsBusy(); }));
    EXPECT_EQ(RySave.error.load(), 0u);
    RySaveCoreStop(core);
    delete core;

    RyUserDataSetIdentity("Vendrel", "GameTitle", 1);
    std::error_code error;
    fs::remove_all(fs::path(folder).parent_path(), error);
}
