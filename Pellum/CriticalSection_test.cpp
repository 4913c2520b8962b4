/*
 * Checks the critical-section calls for recursion, exclusion between threads, and records that are
 * null, deleted or filled with garbage. Exclusion is probed from a second thread, because the
 * owner of a recursive lock can always enter again.
 */
#include "Pellum/CriticalSection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

namespace {

// std::launch::async forces a new thread, and get() waits for its answer. A successful try is
// undone on that same thread, so the probe leaves the section as it found it.
BOOL TryFromOtherThread(CRITICAL_SECTION* section)
{
    return std::async(std::launch::async, [section] {
        BOOL got = TryEnterCriticalSection(section);
        if (got)
            LeaveCriticalSection(section);
        return got;
    }).get();
}

bool AllZero(const CRITICAL_SECTION& section)
{
    static const CRITICAL_SECTION zero{};
    return std::memcmp(&section, &zero, sizeof(section)) == 0;
}

TEST(CriticalSection, OtherThreadsWaitUntilTheLastLeave)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EXPECT_NE(section.LockSemaphore, nullptr);
    for (int i = 0; i < 3; ++i)
        EnterCriticalSection(&section);
    // Three enters need three leaves: the probe fails with three, two and one levels held, and
    // succeeds only after the last leave.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(TryFromOtherThread(&section));
        LeaveCriticalSection(&section);
    }
    EXPECT_FALSE(TryFromOtherThread(&section));
    LeaveCriticalSection(&section);
    EXPECT_TRUE(TryFromOtherThread(&section));
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, OwnerTryEnterDeepensTheRecursion)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The successful try adds a level, so two leaves are needed before another thread gets in.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    EXPECT_FALSE(TryFromOtherThread(&section)); // one level still held
    LeaveCriticalSection(&section);
    EXPECT_TRUE(TryFromOtherThread(&section));
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, DeletedAndZeroedRecordsAreUninitialised)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    DeleteCriticalSection(&section);
    EXPECT_TRUE(AllZero(section));
    // Entering and leaving a zeroed record return at once; trying fails.
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_FALSE(TryEnterCriticalSection(&section));
    EXPECT_TRUE(AllZero(section));
}

TEST(CriticalSection, NullSectionsAreIgnored)
{
    EnterCriticalSection(nullptr);
    LeaveCriticalSection(nullptr);
    DeleteCriticalSection(nullptr);
    InitializeCriticalSection(nullptr);
    EXPECT_FALSE(TryEnterCriticalSection(nullptr));
}

TEST(CriticalSection, InitialiseClearsTheRecordFirst)
{
    CRITICAL_SECTION section;
    // The 0xAB fill exposes a field that initialisation fails to clear.
    std::memset(&section, 0xAB, sizeof(section));
    InitializeCriticalSection(&section);
    EXPECT_EQ(section.DebugInfo, nullptr);
    EXPECT_EQ(section.LockCount, 0);
    EXPECT_EQ(section.RecursionCount, 0);
    EXPECT_EQ(section.OwningThread, nullptr);
    EXPECT_EQ(section.SpinCount, 0u);
    DeleteCriticalSection(&section);
}

} // namespace
