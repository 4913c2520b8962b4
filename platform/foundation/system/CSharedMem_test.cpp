/*
 * Checks block sharing between handles, empty and reallocated handles, and the owner count under
 * concurrent copying. Surviving handles are read after others have gone, so a block freed too
 * early would show up there.
 */
#include "platform/foundation/system/CSharedMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(CSharedMem, CopiesShareTheBlockUntilTheLastOwnerGoes)
{
    auto* first = new CSharedMem(16);
    ASSERT_NE(first->GetPointer(), nullptr);
    // Fifteen characters and the terminator fill the 16 bytes exactly.
    std::memcpy(first->GetPointer(), "shared samples!", 16);
    CSharedMem second;
    second = *first;
    CSharedMem third(*first);
    EXPECT_EQ(second.GetPointer(), first->GetPointer());
    EXPECT_EQ(third.GetSize(), 16u);
    // The handle that allocated the block goes first; ownership is equal, so the other two keep
    // the block alive.
    delete first;
    EXPECT_STREQ(static_cast<const char*>(second.GetPointer()), "shared samples!");
    second = second;  // self-assignment changes nothing
    EXPECT_EQ(second.GetSize(), 16u);
    // The third handle is now the only owner, which the last check reads through.
    second = CSharedMem();  // assigning an empty handle releases
    EXPECT_EQ(second.GetPointer(), nullptr);
    EXPECT_EQ(second.GetSize(), 0u);
    EXPECT_STREQ(static_cast<const char*>(third.GetPointer()), "shared samples!");
}

TEST(CSharedMem, EmptyHandlesAndReallocation)
{
    // Size 0 allocates nothing, so pointer and size read as for a default handle.
    CSharedMem empty(0);
    EXPECT_EQ(empty.GetPointer(), nullptr);
    EXPECT_EQ(empty.GetSize(), 0u);

    CSharedMem a(8);
    CSharedMem b(a);
    ASSERT_TRUE(a.Allocate(32));  // releases its share first; b keeps the old block
    EXPECT_EQ(a.GetSize(), 32u);
    EXPECT_EQ(b.GetSize(), 8u);
    EXPECT_NE(a.GetPointer(), b.GetPointer());
}

TEST(CSharedMem, CountIsAtomicAcrossThreads)
{
    CSharedMem origin(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&origin] {
            // Each round adds two owners and drops both at the end of the scope, so the count
            // returns to 1 once the threads finish.
            for (int i = 0; i < 2000; ++i) {
                CSharedMem copy(origin);
                CSharedMem other;
                other = copy;
            }
        });
    // The threads use origin by reference, so they must be joined before it goes out of scope.
    for (auto& t : threads)
        t.join();
    EXPECT_NE(origin.GetPointer(), nullptr);  // the sanitizer checks the frees
}

} // namespace
