/*
 * Checks the permanent load against a private 64 KB arena that takes the place of the framework's
 * buffer. The posting service is replaced by one that stores the job, so each test decides when
 * the load runs and on which thread. The tests cover the background path, the vetoed path and the
 * borrowing of the buffer's top for the levels pak.
 */
#include "game/support/GameCoreTestSupport_test.h"

#include "game/support/GameRules.h"
#include "game/support/PermBuffer.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include <cstring>
#include <thread>

namespace {

using game_test::GameCoreTest;

// Global because the service is a plain function pointer, and a lambda that captures cannot
// convert to one.
void (*gPostedJob)(RyBgProcMessage*) = nullptr;

class PermDataTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        FrameworkFrameState& f = gKuboGameFramework.frame;
        saved_[0] = f.memoryStart;
        saved_[1] = f.memoryCurrent;
        saved_[2] = f.memoryEnd;
        // 65536 zeroed bytes, the limit that the oversized pak in the last test must exceed.
        arena_.assign(1 << 16, 0);
        f.memoryStart = f.memoryCurrent = arena_.data();
        f.memoryEnd = arena_.data() + arena_.size();
        gPostedJob = nullptr;
        gGameServices.bgProcPost = [](void (*job)(RyBgProcMessage*)) { gPostedJob = job; };
        // The checks on the arena blocks and on dieAirMode depend on these steps doing their real
        // work.
        rec_.real = {"Game_Configure", "LevelHackData", "OldLevelHackData", "NoiseTable"};
        root_.Write("stuff\\game.txt", "die_air auto\n");
        GameRules_ResetDefaults();
    }
    // The framework's pointers must be put back because the arena is destroyed with the fixture.
    void TearDown() override
    {
        FrameworkFrameState& f = gKuboGameFramework.frame;
        f.memoryStart = saved_[0];
        f.memoryCurrent = saved_[1];
        f.memoryEnd = saved_[2];
        GameRules_ResetDefaults();
        GameCoreTest::TearDown();
    }
    // The end is exclusive: a pointer just past the last byte does not count as inside.
    bool InArena(const void* p) const
    {
        auto* b = static_cast<const uint8_t*>(p);
        return b >= arena_.data() && b < arena_.data() + arena_.size();
    }

    ry::test::FileLayerRoot root_;
    std::vector<uint8_t> arena_;
    uint8_t* saved_[3] = {};
};

TEST_F(PermDataTest, TheBackgroundPathReturnsAtOnceAndTheFlagComesLast)
{
    WorldInfo world;
    gCurrentWorld = &world;
    KuboGameThing* thing = KuboGameThing_Instance();
    LoadPermData();
    EXPECT_EQ(thing->mode, kModeLegal);
    EXPECT_FALSE(PermData_IsLoaded());
    EXPECT_EQ(gCurrentWorld, nullptr);
    EXPECT_TRUE(rec_.Saw("RequestResidentSamples"));
    ASSERT_NE(gPostedJob, nullptr);

    // Starts as true so that the check below also fails if the last step never runs.
    bool loadedAtStep56 = true;
    rec_.onStep = [&](const std::string& name) {
        if (name == "ControlsOverlay_Configure")
            loadedAtStep56 = PermData_IsLoaded();
    };
    // The job runs on a thread of its own, as it would in the game; the join makes its writes
    // visible to the checks that follow.
    std::thread worker([] { gPostedJob(nullptr); });
    worker.join();
    EXPECT_FALSE(loadedAtStep56);
    EXPECT_TRUE(PermData_IsLoaded());
    EXPECT_TRUE(rec_.InOrder({"KuboGameText.LoadFont", "LoadThingsScene", "LevelHackData", "ConfigureCharacterList",
                              "Levels_ConfigureList", "Areas_ConfigureList", "Game_InstallHooks",
                              "theInteractiveDisplayManager.InitializePerm", "Perm:LoadCharacters",
                              "SpecialMoves_Configure", "Game_Configure", "ControlsOverlay_Configure"}));
    EXPECT_EQ(gGameConfig.dieAirMode, 2); // the file overrides the installed values
    EXPECT_TRUE(InArena(gPermBlocks.levelHackData));
    EXPECT_TRUE(InArena(gPermBlocks.oldLevelHackData));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*PermBuffer_Cursor()) % 16, 0u);
    EXPECT_EQ(ryEngineWords2.loadingFinished, 1);
    EXPECT_EQ(gLegalScreenState, 0); // the legal screen's own machine moves it
}

TEST_F(PermDataTest, WithTheVetoTheLoadCompletesInside)
{
    WorldInfo world;
    gCurrentWorld = &world;
    gPermBackgroundVeto = 1;
    LoadPermData();
    EXPECT_EQ(gPostedJob, nullptr);
    EXPECT_TRUE(PermData_IsLoaded());
    EXPECT_EQ(gLegalScreenState, 5);
    EXPECT_EQ(KuboGameThing_Instance()->mode, kModeStartGame);
    // Unlike the background path, the direct one gives the caller's world back.
    EXPECT_EQ(gCurrentWorld, &world);
    EXPECT_EQ(gGameConfig.dieAirMode, 2);
}

// Globals again, since the pak services below are captureless lambdas. The dummy's address only
// serves as a non-null pak.
int gDummyPak = 0;
uint8_t* gPakAt = nullptr;
int gPakReleases = 0;
int64_t gPakSize = 0;

TEST_F(PermDataTest, TheLevelsPakBorrowsTheTopAndGivesItBack)
{
    gEngineDiscLayout = 1;
    gPakAt = nullptr;
    gPakReleases = 0;
    gGameServices.fileSize = [](const char* path) -> int64_t {
        return std::strcmp(path, "levels\\LEVELSTXT.pak") == 0 ? gPakSize : 0;
    };
    gGameServices.pakLoadStatic = [](const char*, uint8_t** cursor, uint8_t*) -> RYPAKFILE* {
        gPakAt = *cursor;
        return reinterpret_cast<RYPAKFILE*>(&gDummyPak);
    };
    gGameServices.pakRelease = [](RYPAKFILE** pak) {
        ++gPakReleases;
        *pak = nullptr;
    };
    uint8_t* const endBefore = gKuboGameFramework.frame.memoryEnd;
    uint8_t* endDuring = nullptr;
    // Samples the end while the last table runs, the only time the pak is held.
    rec_.onStep = [&](const std::string& name) {
        if (name == "Areas_ConfigurePlayersAndResidents")
            endDuring = gKuboGameFramework.frame.memoryEnd;
    };
    gPakSize = 1000;
    LoadPermData_Part2();
    EXPECT_EQ(gKuboGameFramework.frame.memoryEnd, endBefore);
    ASSERT_NE(gPakAt, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gPakAt) % 16, 0u);
    // Rounding leaves the pak's last byte up to 16 bytes short of the old end, so the position is
    // checked as a range.
    EXPECT_GE(gPakAt + gPakSize, endBefore - 16);
    EXPECT_LE(gPakAt + gPakSize, endBefore);
    // The lowered end equals the pak's start, so a step allocating now cannot run into it.
    EXPECT_EQ(endDuring, gPakAt);
    EXPECT_EQ(gPakReleases, 1);

    // A pak that does not fit above the cursor is read as loose files.
    gPakAt = nullptr;
    // 1048576 bytes cannot fit in the 65536-byte arena, so the loader must not be called and the
    // release count stays at 1.
    gPakSize = 1 << 20;
    LoadPermData_Part2();
    EXPECT_EQ(gPakAt, nullptr);
    EXPECT_EQ(gPakReleases, 1);
    EXPECT_EQ(gKuboGameFramework.frame.memoryEnd, endBefore);
}

} // namespace
