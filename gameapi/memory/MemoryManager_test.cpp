// The framework memory manager: pools, the free list, carving from the
// buffer, and the reports it writes.
#include "gameapi/memory/MemoryManager.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every test starts with a fresh manager over its own 16384-byte buffer. The manager gets the
// addresses of cursor and end, not their values, so a test can move cursor itself and the next
// carve starts from there.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        cursor = buffer;
        end = buffer + sizeof buffer;
        MemoryManager_SetRange(&manager, &cursor, &end);
    }

    // Runs one report section into a memory file and returns exactly the bytes written. The length
    // comes from the file position, read before the file is closed, so the text needs no
    // terminator. The 65536-byte block has to hold the whole section.
    std::string Report(void (*section)(MemoryManager*, uint32_t, int), int csv)
    {
        std::vector<uint8_t> block(1 << 16);
        const uint32_t file = RyFileMemOpen(block.data(), static_cast<uint32_t>(block.size()), 1);
        section(&manager, file, csv);
        const auto written = static_cast<size_t>(RyFileGetPos(file));
        RyFileClose(file);
        return std::string(reinterpret_cast<const char*>(block.data()), written);
    }

    // With the buffer on a 64-byte boundary, offsets into it have the same alignment as the
    // addresses. The alignment test counts on that: buffer + 64 + 12 lies 12 bytes past a 16-byte
    // boundary.
    alignas(64) uint8_t buffer[1 << 14] = {};
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    MemoryManager manager{"Game"};
};

// 1024 bytes is the largest size kept in a pool; 1028 goes to the free list. Each pass ends with
// its block taken out again, so the next one starts with empty lists and can expect a count of
// exactly 1.
TEST_F(ManagerTest, SizesChooseAPoolTheFreeListOrTheBuffer)
{
    struct Case {
        uint32_t size;
        bool pooled;
    };
    for (const Case c : {Case{1, true}, Case{4, true}, Case{1024, true}, Case{1028, false}}) {
        void* block = MemoryManager_Alloc(&manager, c.size, 4);
        ASSERT_NE(block, nullptr) << c.size;
        MemoryManager_Free(&manager, block, c.size);
        // The pool index is the size rounded up to 4-byte units, less one. Size 1 is raised to 4
        // and gives 0, and 1024 gives 256 - 1 = 255. For 1028 the result is 256, which the
        // free-list branch does not use.
        const uint32_t k = (std::max<uint32_t>(c.size, 4) + 3) / 4 - 1;
        if (c.pooled) {
            EXPECT_EQ(manager.poolCounts[k], 1) << c.size;
        } else {
            EXPECT_EQ(manager.freeBlockCount, 1) << c.size;
        }
        // Getting the same address back with the cursor unmoved shows that the request was met
        // from the freed block.
        uint8_t* before = cursor;
        EXPECT_EQ(MemoryManager_Alloc(&manager, c.size, 4), block) << c.size; // taken back, not carved
        EXPECT_EQ(cursor, before) << c.size;
        EXPECT_EQ(manager.poolChunkCount, 0) << c.size;
        EXPECT_EQ(manager.freeBlockCount, 0) << c.size;
    }
}

TEST_F(ManagerTest, AlignmentSkipsChunksAndGaps)
{
    // Two 4-byte chunks, the head of the pool only 4-aligned.
    auto* aligned = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 4, 16));
    auto* off = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 4, 4));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    // The two chunks are carved back to back, so the second one is 4 bytes past a 16-byte boundary
    // and cannot serve a 16-aligned request.
    ASSERT_EQ(off, aligned + 4);
    MemoryManager_Free(&manager, aligned, 4);
    // Freed last, this chunk becomes the head of the pool. The 16-aligned request below must step
    // over it and unlink the chunk behind it, leaving one chunk in the pool.
    MemoryManager_Free(&manager, off, 4);
    EXPECT_EQ(MemoryManager_Alloc(&manager, 4, 16), aligned);
    EXPECT_EQ(manager.poolCounts[0], 1);
    EXPECT_EQ(MemoryManager_Alloc(&manager, 4, 4), off);

    // The cursor 12 bytes past a 16-byte boundary: a 4-byte gap is not kept,
    // the block moves one step on and the 20 bytes before it are free.
    cursor = buffer + 64 + 12;
    // The cursor is at buffer + 76. The next 16-byte boundary, buffer + 80, would leave a gap of
    // 4, so the block goes to buffer + 96 and the gap becomes 96 - 76 = 20 bytes.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 32, 16));
    EXPECT_EQ(block, buffer + 96);
    EXPECT_EQ(manager.freeBlockCount, 1);
    // Only the end of the row is compared, because the addresses before it change from run to run:
    // no gap bytes, 20 bytes, and 20 / 1024 rounded to 0.02 K.
    const std::string list = Report(MemReport_FreeList, 1);
    EXPECT_NE(list.find(",0,20,0.02,K\n"), std::string::npos) << list;

    // The gap then serves a request that fits it exactly.
    EXPECT_EQ(MemoryManager_TakeFreeBlock(&manager, 20, 4), buffer + 76);
}

TEST_F(ManagerTest, FreeBlocksMergeSplitAndRunOut)
{
    // 2048 bytes is above the pool limit, so these blocks go through the free list when freed.
    // They are carved one after another and therefore touch.
    auto* a = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 2048, 4));
    auto* b = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 2048, 4));
    auto* c = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 2048, 4));
    ASSERT_TRUE(a && b && c);
    MemoryManager_Free(&manager, a, 2048);
    MemoryManager_Free(&manager, c, 2048);
    // The blocks a and c do not touch while b is in use, so they stay two entries. Freeing b
    // closes the hole and leaves one entry of 3 x 2048 = 6144 bytes.
    EXPECT_EQ(manager.freeBlockCount, 2);
    MemoryManager_Free(&manager, b, 2048);
    EXPECT_EQ(manager.freeBlockCount, 1); // all three merged
    // Split: the front is handed out, the rest stays listed.
    EXPECT_EQ(MemoryManager_Alloc(&manager, 2000, 4), a);
    // The remaining 6144 - 2000 = 4144 bytes begin at a + 2000. As 2000 is 31 x 64 + 16, that
    // start is not on a 64-byte boundary when a is, so the next request has to be placed further
    // inside the entry.
    EXPECT_EQ(manager.freeBlockCount, 1);
    // An unaligned free block gives its aligned inside.
    auto* inner = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 1500, 64));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inner) % 64, 0u);
    // Both bounds together show that the block came out of the merged entry and was not carved
    // behind c.
    EXPECT_GT(inner, a);
    EXPECT_LT(inner, c + 2048);
    // Exhausted: null, never past the end.
    EXPECT_EQ(MemoryManager_Alloc(&manager, sizeof buffer, 4), nullptr);
    // A request as large as the whole buffer cannot fit once three blocks have been carved. The
    // refusal must also leave the cursor inside the range.
    EXPECT_LE(cursor, end);
}

// Each thread marks its blocks with its own number and keeps two out of three. If a block had gone
// to both threads, the later mark would show up in the other thread's list.
TEST_F(ManagerTest, ThreadsShareTheManager)
{
    std::vector<std::thread> threads;
    // Both inner lists exist before the threads start, and each thread appends only to its own, so
    // the lists need no lock.
    std::vector<std::vector<uint8_t*>> got(2);
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // The sizes cycle through 8, 12, 16, 20 and 24. The free below repeats the same
                // expression because the manager is told the size again and picks the pool from
                // it.
                auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 8 + (i % 5) * 4, 4));
                if (!p)
                    continue;
                // Eight bytes is the smallest size requested, so the fill stays inside every
                // block.
                std::fill(p, p + 8, static_cast<uint8_t>(t + 1));
                if (i % 3 == 0)
                    MemoryManager_Free(&manager, p, 8 + (i % 5) * 4);
                else
                    got[static_cast<size_t>(t)].push_back(p);
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 2; ++t)
        for (uint8_t* p : got[static_cast<size_t>(t)])
            EXPECT_EQ(p[0], t + 1); // no block was handed to both threads
    // After 800 passes over two threads the count must be back at zero, so no call left it raised.
    EXPECT_EQ(manager.recursion, 0);
}

TEST_F(ManagerTest, FreeSectionsOfTheReport)
{
    uint8_t* chunks[3];
    for (auto*& p : chunks)
        p = static_cast<uint8_t*>(MemoryManager_Alloc(&manager, 12, 4));
    // The chunks are freed only after all three exist. Freeing each at once would hand the same
    // chunk out again and leave one in the pool instead of three.
    for (auto* p : chunks)
        MemoryManager_Free(&manager, p, 12);
    const std::string pools = Report(MemReport_FreePools, 0);
    // Pool 2 holds 12-byte chunks, as 12 / 4 - 1 = 2. Three of them make 36 bytes, and 36 / 1024
    // is shown as 0.04K. Empty pools get a row too.
    EXPECT_NE(pools.find("\n2 -- 3 x 12b = 36 = 0.04K\n"), std::string::npos);
    EXPECT_NE(pools.find("\n0 -- 0 x 4b = 0 = 0.00K\n"), std::string::npos);
    EXPECT_NE(pools.find("\n255 -- 0 x 1024b = 0 = 0.00K\n"), std::string::npos);
    EXPECT_NE(Report(MemReport_FreePools, 1).find("\n2,3,12,36,0.04,K\n"), std::string::npos);

    // The 12-byte chunks went to a pool, so the free list is empty. The section still writes its
    // heading and a largest entry of 0.
    EXPECT_EQ(Report(MemReport_FreeList, 0),
              "\n\n***** Free List *****\n"
              "Label, Start Addr, End Addr, Gap Bytes, Bytes, Total, Total Units\n\n"
              "\nLargest Free 0 = 0.00,K\n");
}

TEST_F(ManagerTest, TypesAreTrackedWhileReportingIsOn)
{
    // Does the same as Report for the types section, which takes a sort order and one more
    // argument and so does not fit that function's signature.
    auto types = [this](int sortByTotal, int csv) {
        std::vector<uint8_t> block(1 << 16);
        const uint32_t file = RyFileMemOpen(block.data(), static_cast<uint32_t>(block.size()), 1);
        MemReport_Types(&manager, file, sortByTotal, csv, 0);
        const auto written = static_cast<size_t>(RyFileGetPos(file));
        RyFileClose(file);
        return std::string(reinterpret_cast<const char*>(block.data()), written);
    };
    // Off: nothing is counted.
    void* early = MemoryManager_AllocTyped(&manager, 64, 4, "Early", "Boot");
    EXPECT_NE(types(1, 0).find("Memory tracking not enabled for Game"), std::string::npos);

    // Counting starts here. The block allocated before this has no record, so its type must stay
    // out of every later listing.
    manager.flags |= MEM_FLAG_REPORT;
    std::vector<void*> small;
    for (int i = 0; i < 5; ++i)
        small.push_back(MemoryManager_AllocTyped(&manager, 16, 4, "Node", "Level"));
    void* big = MemoryManager_AllocTyped(&manager, 1000, 4, "Mesh", "Level");
    void* loose = MemoryManager_AllocTyped(&manager, 8, 4, nullptr, nullptr);
    // One of the five nodes goes back, so the report must show 4 x 16 = 64 bytes: the counts
    // follow frees as well as allocations.
    MemoryManager_FreeTyped(&manager, small.back(), 16, "Node", "Level");
    small.pop_back();

    const std::string byTotal = types(1, 0);
    const size_t mesh = byTotal.find("Mesh (Level)-- 1 x 1000b = 1000 = 0.98K\n");
    const size_t node = byTotal.find("Node (Level)-- 4 x 16b = 64 = 0.06K\n");
    // A null type name is listed as **unknown**, and a null group leaves the brackets empty.
    const size_t unknown = byTotal.find("**unknown** ()-- 1 x 8b = 8 = 0.01K\n");
    ASSERT_NE(mesh, std::string::npos) << byTotal;
    ASSERT_NE(node, std::string::npos);
    ASSERT_NE(unknown, std::string::npos);
    // By total, the single mesh of 1000 bytes comes before the 64 bytes of nodes. Sorted by count
    // below, four nodes come before one mesh.
    EXPECT_LT(mesh, node);
    EXPECT_EQ(byTotal.find("Early"), std::string::npos);
    const std::string byCount = types(0, 1);
    EXPECT_LT(byCount.find("Node,Level,4,16,64,0.06,K\n"), byCount.find("Mesh,Level,1,1000,1000,0.98,K\n"));

    for (void* p : small)
        MemoryManager_FreeTyped(&manager, p, 16, "Node", "Level");
    MemoryManager_FreeTyped(&manager, big, 1000, "Mesh", "Level");
    MemoryManager_FreeTyped(&manager, loose, 8, nullptr, nullptr);
    MemoryManager_FreeTyped(&manager, early, 64, "Early", "Boot"); // never counted: nothing to take off
    const std::string after = types(1, 0);
    // Once its last block is freed, a type is no longer listed, not even with a count of zero.
    EXPECT_EQ(after.find("(Level)--"), std::string::npos);
}

// File names are built from the manager's name, the run name, the label if there is one, and a
// number. The value returned by the write is that number, or -1 when nothing was written.
TEST(MemoryReportFiles, NumberedFilesPerLabel)
{
    ed::test::DataRoot root;
    alignas(16) static uint8_t buffer[4096];
    uint8_t* cursor = buffer;
    uint8_t* end = buffer + sizeof buffer;
    MemoryManager manager("Game");
    MemoryManager_SetRange(&manager, &cursor, &end);
    MemoryManager_SetReportFolder(&manager, ".", "Run");
    MemoryManager_SetLabel(&manager, 1, "Level");

    EXPECT_EQ(MemReport_Write(&manager, 1, 0, 0, 1), -1); // reporting off: nothing
    manager.flags |= MEM_FLAG_REPORT;
    EXPECT_EQ(MemReport_Write(&manager, 1, 0, 0, 1), 0);
    EXPECT_EQ(MemReport_Write(&manager, 1, 0, 0, 1), 1);
    // The label-0 csv file starts at 0 although label 1 has already used 0 and 1, so its numbering
    // is separate.
    EXPECT_EQ(MemReport_Write(&manager, 1, 0, 1, 0), 0);
    const std::string text = root.Read("Game_Run_Level_1.txt");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the heading.
    EXPECT_EQ(text.rfind("\n\n*** Game Memory Manager Types ***\n\n", 0), 0u);
    EXPECT_NE(text.find("***** Free Pools *****"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root.root() / "Game_Run_Level_0.txt"));
    EXPECT_NE(root.Read("Game_Run_0.csv").find("Free List Chunks,,,,,0\n"), std::string::npos);

    // The frame's service clears every request byte.
    manager.requests[0] = manager.requests[1] = manager.requests[2] = 1;
    // The call takes no manager, so it has to reach this one through state the managers share. The
    // csv file below gets number 1 because 0 was written above, while the first text file without
    // a label gets 0.
    MemoryManagers_ServiceReports();
    EXPECT_EQ(manager.requests[0] | manager.requests[1] | manager.requests[2], 0);
    EXPECT_TRUE(std::filesystem::exists(root.root() / "Game_Run_0.txt"));
    EXPECT_TRUE(std::filesystem::exists(root.root() / "Game_Run_1.csv"));
}

} // namespace
