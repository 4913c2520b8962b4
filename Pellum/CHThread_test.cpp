/*
 * Runs threads made by CreateThread and checks their start, end, exit code, handle lifetime, stack
 * and name, then covers thread-local slots, the interlocked calls and the process calls. The
 * thread routines report through a pointer to a local of the test, so a test must see the thread
 * end before it reads plain results or leaves its scope. Tests that compare LiveHandleCount call
 * GetCurrentThread first, because creating the main-thread object in between would shift the
 * count.
 */
#include "Pellum/Win32Sync.h"
#include "Pellum/Win32Thread.h"

#include "platform/foundation/threads/CPThread.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The kernel's entry exists only while the thread does, so the routines below read their own name
// before returning. For an unknown id the file does not open and the result is empty.
std::string KernelName(DWORD threadId)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

void NameThread(DWORD threadId, const char* name)
{
    // RaiseException reads only the name and the id from this array, at positions 1 and 2, and
    // requires a count of at least 3. It returns normally, without raising anything.
    const ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>(name), threadId, 0};
    RaiseException(MS_VC_EXCEPTION, 0, 4, info);
}

// Shared by the test and CountRun. The atomics may be read while the thread runs; `release` is
// plain and must therefore be set before the thread is created.
struct Counter {
    std::atomic<int> runs{0};
    std::atomic<DWORD> seenId{0};
    std::atomic<HANDLE> seenCurrent{nullptr};
    HANDLE release = nullptr; // waited on before returning, when set
};

DWORD CountRun(LPVOID parameter)
{
    auto* counter = static_cast<Counter*>(parameter);
    counter->seenId = GetCurrentThreadId();
    counter->seenCurrent = GetCurrentThread();
    // Counted before the wait on `release`, so a held thread already shows as one run.
    ++counter->runs;
    if (counter->release)
        WaitForSingleObject(counter->release, INFINITE);
    return 1234;
}

TEST(CHThread, SuspendedThreadsRunOnceAfterResume)
{
    Counter counter;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &counter, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // The id handed out is the kernel's own thread id, so it can be passed on as a pid_t.
    const std::atomic<pid_t> kernelId = pid_t(id);
    EXPECT_TRUE(ry::test::WaitUntilBlocked(kernelId)); // held back before its routine
    EXPECT_EQ(counter.runs.load(), 0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(counter.runs.load(), 1);
    EXPECT_EQ(counter.seenId.load(), id);
    // The trampoline records the thread's object before it calls the routine, so the routine sees
    // the same handle the creator got.
    EXPECT_EQ(counter.seenCurrent.load(), thread);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 1234u);
    // The thread has already ended here; the answer 1 says only that the handle is a thread.
    EXPECT_EQ(ResumeThread(thread), 1u); // whatever the state
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(CHThread, AWaitStartedEarlyReturnsWhenTheRoutineEnds)
{
    Counter counter;
    counter.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &counter, 0, nullptr);
    // Waits without limit on one thread while the test's own 30 ms wait runs on another; the
    // shorter wait timing out must not disturb the longer one.
    auto waiter = std::async(std::launch::async, [thread] { return WaitForSingleObject(thread, INFINITE); });
    EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);
    SetEvent(counter.release);
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
    // An ended thread stays signalled, so a further wait succeeds as well.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(counter.release);
}

TEST(CHThread, ClosingARunningThreadsHandleLetsItFinish)
{
    Counter counter;
    counter.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    GetCurrentThread(); // the main-thread object exists before the count
    // Taken after the event was created, so the one extra handle expected below is the thread
    // alone.
    size_t before = LiveHandleCount();
    HANDLE thread = CreateThread(nullptr, 0, CountRun, &counter, 0, nullptr);
    // Gives up the creator's reference. The one added in CHThread::Start remains until the
    // trampoline unwinds.
    ASSERT_TRUE(CloseHandle(thread));
    EXPECT_EQ(LiveHandleCount(), before + 1); // the running thread keeps its object
    SetEvent(counter.release);
    // No handle is left to wait on, so the count is polled, 500 times with 2 ms between, before
    // the test gives up. `counter` must outlive the routine, which is still using it here.
    for (int i = 0; i < 500 && LiveHandleCount() != before; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(LiveHandleCount(), before);
    EXPECT_EQ(counter.runs.load(), 1);
    CloseHandle(counter.release);
}

DWORD ExitEarly(LPVOID parameter)
{
    // Stores 42 and terminates the thread, unwinding through the trampoline, whose guard object
    // drops the thread's own reference.
    ExitThread(42);
    *static_cast<int*>(parameter) = 1; // never reached
    // Differs from 42, so a return from ExitThread would also show in the exit code.
    return 7;
}

TEST(CHThread, ExitThreadEndsTheThreadWithItsCode)
{
    int reached = 0;
    GetCurrentThread(); // the main-thread object exists before the count
    size_t before = LiveHandleCount();
    HANDLE thread = CreateThread(nullptr, 0, ExitEarly, &reached, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(reached, 0);
    CloseHandle(thread);
    // The early end gave back the running thread's own reference too.
    for (int i = 0; i < 500 && LiveHandleCount() != before; ++i)
        Sleep(2);
    EXPECT_EQ(LiveHandleCount(), before);
    // A thread this layer did not make returns from it.
    std::thread([] { ExitThread(3); }).join();
}

DWORD RecordStack(LPVOID parameter)
{
    pthread_attr_t attributes;
    size_t size = 0;
    // Asks for the attributes of the running thread, not the defaults. If that fails, the size
    // stays 0 and the test's lower bound catches it.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    *static_cast<size_t*>(parameter) = size;
    return 0;
}

TEST(CHThread, StacksAreTheRequestPlus64KiBOrTheDefault)
{
    // 32768 + 65536 = 98304, and 1048576 + 65536 = 1114112, which is also the fixed size used when
    // 0 is asked for.
    struct Case {
        SIZE_T asked, requested;
    } cases[] = {{0, 1114112}, {32768, 98304}, {1048576, 1114112}};
    for (const Case& c : cases) {
        EXPECT_EQ(CHThread::RequestedStackSize(c.asked), c.requested);
        size_t actual = 0;
        HANDLE thread = CreateThread(nullptr, c.asked, RecordStack, &actual, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        // Only a lower bound, because the foundation may raise a small request to its own floor.
        EXPECT_GE(actual, std::max<size_t>(c.requested, CPThread::GetStackFloor())) << c.asked;
    }
}

TEST(CHThread, CurrentThreadObjects)
{
    // The first call in the process attaches the main-thread object to its caller; once any thread
    // is registered, an unknown thread gets null instead.
    HANDLE main = GetCurrentThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetCurrentThread(), main);
    EXPECT_EQ(static_cast<CHObject*>(main)->GetName(), CString("CHThread_Main"));
    // Its wait returns at once, whatever the time-out.
    EXPECT_EQ(WaitForSingleObject(main, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(main)); // no effect on the main-thread object
    EXPECT_TRUE(IsValidHandle(main));
    EXPECT_EQ(GetCurrentThread(), main);
    EXPECT_EQ(GetCurrentThreadId(), DWORD(gettid()));
    // A thread this layer knows nothing of has no object.
    HANDLE foreign = INVALID_HANDLE_VALUE;
    // Starts from INVALID_HANDLE_VALUE, so the null below must be the call's answer.
    std::thread([&] { foreign = GetCurrentThread(); }).join();
    EXPECT_EQ(foreign, nullptr);
}

DWORD NameSelf(LPVOID parameter)
{
    NameThread(GetCurrentThreadId(), "SelfNamed");
    *static_cast<std::string*>(parameter) = KernelName(GetCurrentThreadId());
    return 0;
}

DWORD ReportName(LPVOID parameter)
{
    *static_cast<std::string*>(parameter) = KernelName(GetCurrentThreadId());
    return 0;
}

TEST(CHThread, NamingThroughTheDebuggerException)
{
    std::string seen;
    HANDLE self = CreateThread(nullptr, 0, NameSelf, &seen, 0, nullptr);
    WaitForSingleObject(self, INFINITE);
    EXPECT_EQ(seen, "SelfNamed");
    CloseHandle(self);

    DWORD id = 0;
    // Created suspended so that the name is in place before the routine reads it.
    HANDLE named = CreateThread(nullptr, 0, ReportName, &seen, CREATE_SUSPENDED, &id);
    NameThread(id, "TextureDecodeThread"); // longer than the system keeps
    ResumeThread(named);
    WaitForSingleObject(named, INFINITE);
    // Linux keeps 15 characters of a thread name, so the 19 given are cut after "Th".
    EXPECT_EQ(seen, "TextureDecodeTh");
    CloseHandle(named);

    // Other codes, a null argument array and unknown ids do nothing.
    RaiseException(0xC0000005u, 0, 0, nullptr);
    RaiseException(MS_VC_EXCEPTION, 0, 4, nullptr);
    // The id lies above any the Linux kernel hands out, so the lookup finds no thread and the call
    // returns.
    NameThread(0x7FFFFFF0u, "Nobody");
}

TEST(CHThread, ResumeAnswersHandlesThatAreNotThreads)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(ResumeThread(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(ResumeThread(event), 0xFFFFFFFFu);
    // A null routine is refused before any thread object is made.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    CloseHandle(event);
}

TEST(ThreadLocalStorage, IndicesCountUpAndValuesArePerThread)
{
    DWORD first = TlsAlloc();
    DWORD second = TlsAlloc();
    DWORD third = TlsAlloc();
    // Holds only while nothing else allocates an index between these calls.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    int value = 0;
    EXPECT_TRUE(TlsSetValue(second, &value));
    EXPECT_EQ(TlsGetValue(second), &value);
    EXPECT_EQ(TlsGetValue(first), nullptr);
    // Starts non-null, so the null read on the other thread shows that the slot is separate there.
    void* other = &value;
    std::thread([&] { other = TlsGetValue(second); }).join();
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(TlsGetValue(third + 100), nullptr);
    EXPECT_FALSE(TlsSetValue(third + 100, &value));
    EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &value));
}

TEST(Interlocked, OperationsAndIntrinsics)
{
    volatile LONG value = 1;
    EXPECT_EQ(InterlockedDecrement(&value), 0);
    EXPECT_EQ(InterlockedIncrement(&value), 1);
    // The arguments are target, new value, comparand, and the result is the old value. 1 is not 2,
    // so nothing is stored; in the next call 1 matches and 5 goes in.
    EXPECT_EQ(InterlockedCompareExchange(&value, 5, 2), 1); // comparand differs
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedCompareExchange(&value, 5, 1), 1);
    EXPECT_EQ(value, 5);

    // 0x00012345 has its highest set bit at 0x10000, which is index 16. A zero mask finds nothing
    // and leaves the index at its starting 99.
    struct Case {
        DWORD mask;
        unsigned char found;
        DWORD index;
    } cases[] = {{1, 1, 0}, {0x80000000u, 1, 31}, {0x00012345u, 1, 16}, {0, 0, 99}};
    for (const Case& c : cases) {
        DWORD index = 99;
        EXPECT_EQ(_BitScanReverse(&index, c.mask), c.found);
        EXPECT_EQ(index, c.index);
    }

    int info[4] = {};
    // Leaf 1 reports feature bits; the fourth element holds EDX.
    __cpuid(info, 1);
    EXPECT_TRUE(info[3] & (1 << 26)); // SSE2 on every x86-64

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto& t : threads)
        t.join();
    // 4 threads of 10000 increments; an increment that was not atomic could lose some.
    EXPECT_EQ(shared, 40000);
}

TEST(Process, PseudoHandleAndAffinity)
{
    EXPECT_EQ(GetCurrentProcess(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
    // Arbitrary distinct marks that show the refused query leaves both outputs untouched.
    DWORD_PTR processMask = 77, systemMask = 78;
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_EQ(processMask, 77u);
    EXPECT_EQ(systemMask, 78u);
    EXPECT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), 1));
}

} // namespace
