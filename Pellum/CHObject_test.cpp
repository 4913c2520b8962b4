/*
 * Checks the handle table, named objects, duplicated handles and the per-thread last error through
 * the public create, wait and close calls. Events carry most cases; a semaphore and a mutex cover
 * lookup by type and racing creators. The table is shared by the whole process, so live counts are
 * compared with one taken at the start of the test, and tests close the handles they open. The
 * last three run several threads against one name or one handle.
 */
#include "Pellum/Win32Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(CHObject, CloseHandleAnswersValuesThatNameNoObject)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The test creates no further handle object after this close, so the old address cannot name a
    // new live object when the loop tries it.
    ASSERT_TRUE(CloseHandle(event));
    int local = 0;
    const HANDLE values[] = {nullptr, INVALID_HANDLE_VALUE, event /* stale */, &local /* never a handle */};
    for (HANDLE value : values) {
        SetLastError(77);
        EXPECT_FALSE(CloseHandle(value));
        EXPECT_FALSE(IsValidHandle(value));
        EXPECT_EQ(GetLastError(), 77u); // untouched
    }
}

TEST(CHObject, UnownedObjectsSurviveEveryClose)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CHObject* object = AcquireHandle(event);
    ASSERT_NE(object, nullptr);
    // Gives back only the reference AcquireHandle added; the one from creation keeps the pointer
    // usable. Without this, the last CloseHandle would leave the object alive.
    object->Release();
    SetHandleOwned(object, false);
    // Five closes against a single reference: closing an unowned object succeeds but takes nothing
    // away.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(IsValidHandle(event));
    SetHandleOwned(object, true);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(IsValidHandle(event));
}

TEST(CHObject, NamedEventsAreSharedUntilTheLastClose)
{
    size_t before = LiveHandleCount();
    SetLastError(0);
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, "Quit");
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = CreateEventA(nullptr, TRUE, TRUE, "Quit");
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The second call's arguments are ignored: still auto reset and unsignalled.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    EXPECT_EQ(LiveHandleCount(), before + 1);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(IsValidHandle(second));
    // FindNamedObject adds no reference but AcquireHandle does, so the next line gives one back;
    // otherwise the close after it would not be the last.
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString("Quit")), AcquireHandle(second)->GetHandle());
    static_cast<CHObject*>(second)->Release();
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_FALSE(IsValidHandle(second));
    // Also when it was the last lookup's result.
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString("Quit")), nullptr);
    EXPECT_EQ(LiveHandleCount(), before);
}

TEST(CHObject, NamedLookupIsByTypeAndCaseSensitiveName)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "Shared");
    // A live event with an empty name, so the empty-name lookup below has something it could
    // wrongly match.
    HANDLE unnamed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    SetLastError(0);
    // Deliberately unlike Windows: a name used by another type makes a new object.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "Shared");
    EXPECT_NE(event, semaphore);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(FindNamedObject(kHandleSemaphore, CString("Shared")), static_cast<CHObject*>(semaphore));
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString("Shared")), static_cast<CHObject*>(event));
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString("shared")), nullptr);
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString()), nullptr);
    HANDLE wide = CreateEventW(nullptr, FALSE, FALSE, u"Shared");
    EXPECT_EQ(wide, event);
    // The event appears twice, as event and wide, because the second create added a reference that
    // needs its own close.
    for (HANDLE h : {semaphore, unnamed, event, wide})
        EXPECT_TRUE(CloseHandle(h));
}

TEST(CHObject, DuplicateNamesTheSameObjectOnceMore)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE copy = nullptr;
    EXPECT_TRUE(DuplicateHandle(INVALID_HANDLE_VALUE, event, INVALID_HANDLE_VALUE, &copy, 0, FALSE, 0));
    EXPECT_EQ(copy, event);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(SetEvent(copy));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(copy));
    EXPECT_FALSE(IsValidHandle(copy));
    EXPECT_FALSE(DuplicateHandle(nullptr, copy, nullptr, &copy, 0, FALSE, 0));
}

TEST(CHObject, LastErrorBelongsToTheCallingThread)
{
    SetLastError(5);
    // The async policy forces another thread. A deferred call would run inside get() on this
    // thread and see 5 instead of 0.
    DWORD seen = std::async(std::launch::async, [] {
        DWORD before = GetLastError();
        SetLastError(9);
        return before;
    }).get();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}

TEST(CHObject, ConcurrentCreateAndCloseKeepTheTableConsistent)
{
    size_t before = LiveHandleCount();
    auto churn = [] {
        // The shared name makes opening, last close and creation anew overlap between threads. The
        // 4 x 2000 creates are matched by as many closes, so the count must return to its start.
        for (int i = 0; i < 2000; ++i) {
            HANDLE h = CreateEventA(nullptr, FALSE, FALSE, "Churn");
            SetEvent(h);
            WaitForSingleObject(h, 0);
            CloseHandle(h);
        }
    };
    std::vector<std::future<void>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::async(std::launch::async, churn));
    for (auto& worker : workers)
        worker.get();
    EXPECT_EQ(LiveHandleCount(), before);
    EXPECT_EQ(FindNamedObject(kHandleEvent, CString("Churn")), nullptr);
}

TEST(CHObject, ConcurrentCreatorsOfOneNameShareOneObject)
{
    std::vector<std::future<HANDLE>> creators;
    for (int i = 0; i < 8; ++i)
        creators.push_back(std::async(std::launch::async, [] { return CreateMutexA(nullptr, FALSE, "Once"); }));
    // No handle is closed until all eight are collected: an early last close would let a later
    // creator build a second mutex.
    std::vector<HANDLE> handles;
    for (auto& creator : creators)
        handles.push_back(creator.get());
    for (HANDLE h : handles)
        EXPECT_EQ(h, handles[0]);
    for (HANDLE h : handles)
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(IsValidHandle(handles[0]));
}

TEST(CHObject, HandlesClosedWhileOtherThreadsUseThemAreNeverFollowed)
{
    for (int round = 0; round < 50; ++round) {
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0}; // rounds of calls made by all users
        std::vector<std::future<void>> users;
        for (int i = 0; i < 3; ++i)
            users.push_back(std::async(std::launch::async, [&] {
                while (!stop.load()) {
                    SetEvent(event);
                    ResetEvent(event);
                    WaitForSingleObject(event, 0);
                    ++calls;
                }
            }));
        // Closed while the users call on it, and called on a while after.
        const auto callsReach = [&](int count) {
            while (calls.load() < count)
                std::this_thread::yield();
        };
        // Waits for 30 rounds of calls so the close lands amid use; the second wait makes sure the
        // stale handle is used as well.
        callsReach(30);
        EXPECT_TRUE(CloseHandle(event));
        const int atClose = calls.load();
        callsReach(atClose + 30);
        // Must come before get(), which would otherwise wait forever on the looping users. They
        // capture this round's locals by reference, so they have to end within it.
        stop = true;
        for (auto& user : users)
            user.get();
    }
}

} // namespace
