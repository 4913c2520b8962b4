/*
 * Exercises the movie file search, the full-screen request, the stream open and close calls and
 * the movie buffers against a temporary game folder. The fixture points the path layer and the
 * file system at that folder, and the tests add or remove small files there through Put and
 * Remove. Ratings, video standard, frame rate, contexts and buffers are globals, so tests set what
 * they need first and check that references have been given back afterwards.
 */
#include "ry2api/ryfmv/ryfmvfile.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Names passed to Put, Remove and Find use the game's backslashes; the first two turn them into
// slashes before touching the disk under root_.
class MovieFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = temp_.path() / "game";
        std::filesystem::create_directories(root_);
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::ResetConfiguration();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(
            CString(host::fs::POSIXToHFS(root_.string()).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        Pellum::FlushGamePathCache();
        RyFileSystemInit(RY_DEVICE_HOST);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileSetRootDir(nullptr);
        RyFileBuildPlatformExtTable();
    }
    // The rating and the video standard are globals that outlive the fixture, so they go back to 0
    // here and do not leak into the next test.
    void TearDown() override
    {
        ryFmvRatingSetting = 0;
        ryFmvVideoStandard = 0;
        CMacFilePath::ResetConfiguration();
        Pellum::FlushGamePathCache();
    }
    void Put(const std::string& path)
    {
        std::string p = path;
        for (char& c : p)
            if (c == '\\') c = '/';
        ry::test::WriteFile(root_ / p, "movie");
        // Flushing the cached paths keeps an earlier failed lookup from hiding the new file;
        // Remove flushes for the opposite case.
        Pellum::FlushGamePathCache();
    }
    void Remove(std::string path)
    {
        for (char& c : path)
            if (c == '\\') c = '/';
        std::filesystem::remove(root_ / path);
        Pellum::FlushGamePathCache();
    }
    // Folds the result and the rewritten name into one string: the path when found, or a minus
    // sign and the remaining name when not. The buffer has the full RY_FMV_NAME_BYTES because the
    // search may write a longer path over the name.
    std::string Find(const char* name)
    {
        char buffer[RY_FMV_NAME_BYTES];
        std::strcpy(buffer, name);
        return RyFmvFindFile(buffer) ? std::string(buffer) : "-" + std::string(buffer);
    }
    ry::test::TempDir temp_;
    std::filesystem::path root_;
};

TEST_F(MovieFileTest, TheSearchTriesTheRatedFormsFirstThenThePlainOnes)
{
    ryFmvRatingSetting = 3;
    // Each candidate in turn is the only file present.
    const std::vector<std::string> order = {
        "movies\\PC\\30fps\\intro_PEGI.fmv",
        "movies\\RUV\\30fps\\intro_PEGI.fmv",
        "movies\\PC\\30fps\\intro.fmv",
        "movies\\RUV\\30fps\\intro.fmv",
    };
    // No file exists yet, so this shows the failure form: "intro.bik" comes back as "intro".
    EXPECT_EQ(Find("intro.bik"), "-intro");
    for (const std::string& path : order) {
        Put(path);
        EXPECT_EQ(Find("intro.bik"), path);
        Remove(path);
    }
    Put(order[3]);
    Put(order[2]);
    EXPECT_EQ(Find("intro"), order[2]); // the earlier form wins
    // With setting 2 the rated suffix becomes _ESRB. No such file exists yet, so the search falls
    // through to the plain PC form until the next Put supplies one.
    ryFmvRatingSetting = 2;
    EXPECT_EQ(Find("intro"), "movies\\PC\\30fps\\intro.fmv");
    Put("movies\\PC\\30fps\\intro_ESRB.fmv");
    EXPECT_EQ(Find("intro"), "movies\\PC\\30fps\\intro_ESRB.fmv");
}

TEST_F(MovieFileTest, APresentNameOrItsFmvTwinIsTakenAsItIs)
{
    Put("cut\\a.bik");
    Put("cut\\b.fmv");
    EXPECT_EQ(Find("cut\\a.bik"), "cut\\a.bik");
    EXPECT_EQ(Find("cut\\b.bik"), "cut\\b.fmv");
    // The only dot belongs to the folder "cut.d", so there is no extension to remove and the name
    // comes back whole.
    EXPECT_EQ(Find("cut.d\\c"), "-cut.d\\c");
}

TEST_F(MovieFileTest, TheLegalMovieNeedsNoFileAndSkipModesLeaveMovieModeAtOnce)
{
    ryFmvVideoStandard = 3;
    // Zero serves as a marker: a request that accepts its movie sets the rate, 30 for standard 3,
    // while one that fails or skips leaves 0 behind.
    ryFmvFrameRate = 0.0f;
    EXPECT_EQ(RyFmvPlay(2, "fmvlegal.bik", 14, 1), 0);
    EXPECT_FLOAT_EQ(ryFmvFrameRate, 30.0f); // taken without a search
    EXPECT_EQ(RySystem.movieMode, 0);

    ryFmvFrameRate = 0.0f;
    EXPECT_EQ(RyFmvPlay(2, "other.bik", 14, 5, 7, 8, 1, 2, 1), 0);
    EXPECT_FLOAT_EQ(ryFmvFrameRate, 0.0f); // not found
    EXPECT_EQ(RyFmvPlay(4, 5, 2, "FMVLEGAL.BIK", 14, 1), 0);
    EXPECT_FLOAT_EQ(ryFmvFrameRate, 0.0f); // mode 5 skips the movie
    EXPECT_EQ(RySystem.movieMode, 0);
    EXPECT_EQ(RyFmvPlay(1), 0);
    // Both buffers are free again.
    EXPECT_EQ(ryFmvBuffers[0].referenced, 0);
    EXPECT_EQ(ryFmvBuffers[1].referenced, 0);
}

// The file is present, so the null result comes from the lack of a player and not from the search.
TEST_F(MovieFileTest, AMovieStreamNeverStartsWithoutAPlayerAndClosingAStoppedContextIsQuick)
{
    Put("movies\\PC\\30fps\\loop.fmv");
    EXPECT_EQ(RyFmvStreamStart("loop.bik", nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(ryFmvContexts[0][0].referenced, 0);
    EXPECT_EQ(ryFmvBuffers[0].referenced, 0);

    struct StoppedPlayer : RyFmvPlayer {
        void Stop() override { ++stops; }
        // The comma expression counts the query and then returns 4, the stopped state, so the
        // closing wait ends after a single query.
        int32_t GetState() override { return ++queries, 4; }
        void Close() override { ++closes; }
        int stops = 0, queries = 0, closes = 0;
    } player;
    player.referenced = 1;
    RyFmvBuffer* buffer = RyFmvTakeBuffer();
    ASSERT_NE(buffer, nullptr);
    // The context is built by hand as if a stream were running: no target, referenced, holding the
    // buffer and the player. Closing must clear all three referenced marks.
    RyFmvStreamContext context = {nullptr, 1, buffer, &player};
    RyFmvStreamClose(&context);
    EXPECT_EQ(player.queries, 1);
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(player.closes, 1);
    EXPECT_EQ(player.referenced, 0);
    EXPECT_EQ(buffer->referenced, 0);
    EXPECT_EQ(context.referenced, 0);
    RyFmvStreamClose(nullptr);
}

TEST_F(MovieFileTest, AReleasedBufferGivesItsHeapsCriticalSectionBack)
{
    alignas(16) static uint8_t block[16 * 1024];
    // Runs four rounds more than there are critical sections, so keeping even one per round would
    // exhaust them before the loop ends. Each round must release its buffer, since there are only
    // two to take.
    for (int i = 0; i < RY_CRITICAL_SECTION_COUNT + 4; ++i) {
        RyFmvBuffer* buffer = RyFmvTakeBuffer();
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->Init(block, block + sizeof block), 1);
        auto* heap = static_cast<RyMemHeap*>(buffer->heap);
        ASSERT_NE(heap, nullptr);
        EXPECT_STREQ(heap->name, "fmv_stream");
        ASSERT_GT(heap->lockId, 1) << "buffer " << i;
        EXPECT_EQ(buffer->lock, heap->lockId);
        buffer->Release();
        EXPECT_EQ(buffer->referenced, 0);
        EXPECT_EQ(buffer->lock, 0);
    }
    const int fresh = RyCriticalSectionCreate();
    EXPECT_NE(fresh, 1);
    RyCriticalSectionDestroy(fresh);
}

} // namespace
