// A small stand-in for the Win32 layer's semaphores, waits, threads,
// thread-local storage and performance counter, over pthreads, for the tests.

#include "ry2api/rycore/Win32Fake_test.h"

#include "Pellum/Win32Sync.h"
#include "Pellum/Win32Thread.h"
#include "Pellum/Win32Time.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>

namespace {

// Backs semaphore and thread handles with reference-counted C++ objects, so a handle is a pointer
// that later calls cast back to find which kind it is. Each object carries its own mutex and
// condition variable, and waits block on a predicate over its state. A new thread publishes its
// id, holds until resumed, runs its routine and then marks itself finished, which is what a wait
// on its handle sees. Thread names, thread-local slots and the clock are process-wide state, and
// the functions in ry::test read or override parts of it.
struct FakeObject {
    std::atomic<int> references{1};
    virtual ~FakeObject() = default;
};

void Unref(FakeObject* object)
{
    // fetch_sub returns the value before the decrement, so exactly one caller sees 1 and deletes,
    // even when the closing thread and the finishing thread race.
    if (object && object->references.fetch_sub(1) == 1)
        delete object;
}

std::atomic<int> g_liveSemaphores{0};

struct FakeSemaphore : FakeObject {
    std::mutex lock;
    std::condition_variable changed;
    LONG count = 0;
    LONG maximum = 0;
    FakeSemaphore() { ++g_liveSemaphores; }
    ~FakeSemaphore() override { --g_liveSemaphores; }
};

// One condition variable serves three events: id known, resumed and finished. Every change
// therefore notifies all waiters, and each rechecks its own flag under the lock.
struct FakeThread : FakeObject {
    std::mutex lock;
    std::condition_variable changed;
    bool resumed = false;
    bool started = false;
    bool finished = false;
    DWORD nativeId = 0;
    bool idKnown = false;
    int priority = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
};

// Lets ExitThread find its own record. It is cleared before Finish, since the record may be
// deleted there.
thread_local FakeThread* t_currentThread;

void Finish(FakeThread* thread)
{
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->finished = true;
    }
    // The running thread still holds its reference here, so the record outlives the notification
    // even if the handle was closed meanwhile.
    thread->changed.notify_all();
    Unref(thread);
}

void* ThreadMain(void* parameter)
{
    auto* thread = static_cast<FakeThread*>(parameter);
    t_currentThread = thread;
    {
        std::unique_lock<std::mutex> guard(thread->lock);
        // The id is published before waiting for the resume, because CreateThread blocks until it
        // is known, also for a thread created suspended.
        thread->nativeId = static_cast<DWORD>(syscall(SYS_gettid));
        thread->idKnown = true;
        thread->changed.notify_all();
        thread->changed.wait(guard, [thread] { return thread->resumed; });
        thread->started = true;
    }
    thread->start(thread->parameter);
    t_currentThread = nullptr;
    Finish(thread);
    return nullptr;
}

template <typename Ready>
bool WaitFor(std::unique_lock<std::mutex>& guard, std::condition_variable& changed, DWORD milliseconds, Ready ready)
{
    // INFINITE needs its own branch, since as a number it would be a finite timeout of about 49
    // days. A timeout of 0 tests the predicate once and returns.
    if (milliseconds == INFINITE) {
        changed.wait(guard, ready);
        return true;
    }
    return changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ready);
}

std::mutex g_namesLock;
std::map<DWORD, std::string> g_names;

std::atomic<DWORD> g_nextTls{0};
thread_local void* t_tlsValues[64];

std::atomic<bool> g_fixedCounter{false};
std::atomic<LONGLONG> g_counter{0};
std::atomic<LONGLONG> g_frequency{1000000000};

} // namespace

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    auto* semaphore = new FakeSemaphore;
    semaphore->count = initialCount;
    semaphore->maximum = maximumCount;
    return semaphore;
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount)
{
    auto* semaphore = dynamic_cast<FakeSemaphore*>(static_cast<FakeObject*>(handle));
    if (!semaphore || releaseCount <= 0)
        return FALSE;
    // The room left is compared by subtraction, which cannot overflow because count stays within
    // 0..maximum. With maximum 3 and count 2, releasing 2 fails (2 > 1) and count stays 2.
    std::lock_guard<std::mutex> guard(semaphore->lock);
    if (previousCount)
        *previousCount = semaphore->count;
    if (releaseCount > semaphore->maximum - semaphore->count)
        return FALSE;
    semaphore->count += releaseCount;
    semaphore->changed.notify_all();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto* object = static_cast<FakeObject*>(handle);
    if (auto* semaphore = dynamic_cast<FakeSemaphore*>(object)) {
        std::unique_lock<std::mutex> guard(semaphore->lock);
        if (!WaitFor(guard, semaphore->changed, milliseconds, [semaphore] { return semaphore->count > 0; }))
            return WAIT_TIMEOUT;
        // Taken under the same lock hold that saw count > 0, so two waiters cannot both take the
        // last unit.
        semaphore->count -= 1;
        return WAIT_OBJECT_0;
    }
    if (auto* thread = dynamic_cast<FakeThread*>(object)) {
        std::unique_lock<std::mutex> guard(thread->lock);
        return WaitFor(guard, thread->changed, milliseconds, [thread] { return thread->finished; }) ? WAIT_OBJECT_0
                                                                                                      : WAIT_TIMEOUT;
    }
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    // Drops only the handle's reference: a thread still running keeps its record until it
    // finishes.
    Unref(static_cast<FakeObject*>(handle));
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    // Split because nanosleep rejects a nanosecond part of a full second or more: 1500 ms becomes
    // 1 s and 500000000 ns.
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&delay, nullptr);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start)
        return nullptr;
    auto* thread = new FakeThread;
    thread->start = start;
    thread->parameter = parameter;
    thread->resumed = !(flags & CREATE_SUSPENDED);
    thread->references = 2; // the handle and the running thread
#ifdef RY_SANITIZED
    const SIZE_T floor = 1024 * 1024;
#else
    const SIZE_T floor = 256 * 1024;
#endif
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackSize > floor ? stackSize : floor);
    // Detached, since nothing joins the thread; its end is seen through the finished flag.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t native;
    int failed = pthread_create(&native, &attr, ThreadMain, thread);
    pthread_attr_destroy(&attr);
    if (failed) {
        // No thread ran, so neither reference will be dropped through Unref and the record is
        // deleted directly.
        delete thread;
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(thread->lock);
    thread->changed.wait(guard, [thread] { return thread->idKnown; });
    if (threadId)
        *threadId = thread->nativeId;
    return thread;
}

BOOL SetThreadPriority(HANDLE handle, INT priority)
{
    auto* thread = dynamic_cast<FakeThread*>(static_cast<FakeObject*>(handle));
    if (!thread)
        return FALSE;
    std::lock_guard<std::mutex> guard(thread->lock);
    thread->priority = priority;
    return TRUE;
}

DWORD ResumeThread(HANDLE handle)
{
    auto* thread = dynamic_cast<FakeThread*>(static_cast<FakeObject*>(handle));
    if (!thread)
        return 0xFFFFFFFFu;
    std::lock_guard<std::mutex> guard(thread->lock);
    // Suspension is a flag, not a nested count: the first resume of a suspended thread returns 1,
    // later ones 0.
    DWORD previous = thread->resumed ? 0 : 1;
    thread->resumed = true;
    thread->changed.notify_all();
    return previous;
}

void ExitThread(DWORD)
{
    if (FakeThread* thread = t_currentThread) {
        t_currentThread = nullptr;
        Finish(thread);
    }
    pthread_exit(nullptr);
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

DWORD TlsAlloc()
{
    // Indexes are not reused. The first 64 calls get 0..63, and later ones fail.
    DWORD index = g_nextTls.fetch_add(1);
    return index < 64 ? index : TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD index)
{
    return index < 64 ? t_tlsValues[index] : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= 64)
        return FALSE;
    t_tlsValues[index] = value;
    return TRUE;
}

void RaiseException(DWORD code, DWORD, DWORD argumentCount, const ULONG_PTR* arguments)
{
    // Only the thread-naming exception has an effect; any other code returns to the caller without
    // unwinding. A later name for the same id replaces the earlier one.
    if (code != MS_VC_EXCEPTION || argumentCount < 3 || !arguments || arguments[0] != 0x1000)
        return;
    const char* name = reinterpret_cast<const char*>(arguments[1]);
    std::lock_guard<std::mutex> guard(g_namesLock);
    g_names[static_cast<DWORD>(arguments[2])] = name ? name : "";
}

HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

BOOL GetProcessAffinityMask(HANDLE, DWORD_PTR* processMask, DWORD_PTR* systemMask)
{
    if (processMask)
        *processMask = 1;
    if (systemMask)
        *systemMask = 1;
    return TRUE;
}

BOOL SetProcessAffinityMask(HANDLE, DWORD_PTR)
{
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    if (g_fixedCounter.load()) {
        count->QuadPart = g_counter.load();
    } else {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Nanoseconds, matching the default frequency of 1000000000 ticks per second: 2 s and 5 ns
        // read as 2000000005.
        count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = g_frequency.load();
    return TRUE;
}

namespace ry::test {

std::string FakeThreadName(DWORD nativeId)
{
    std::lock_guard<std::mutex> guard(g_namesLock);
    auto found = g_names.find(nativeId);
    return found == g_names.end() ? std::string() : found->second;
}

int FakeThreadPriority(HANDLE handle)
{
    auto* thread = dynamic_cast<FakeThread*>(static_cast<FakeObject*>(handle));
    if (!thread)
        return 0;
    std::lock_guard<std::mutex> guard(thread->lock);
    return thread->priority;
}

bool FakeThreadStarted(HANDLE handle)
{
    auto* thread = dynamic_cast<FakeThread*>(static_cast<FakeObject*>(handle));
    if (!thread)
        return false;
    std::lock_guard<std::mutex> guard(thread->lock);
    return thread->started;
}

void FakeSetCounter(LONGLONG reading)
{
    // The reading is stored before the flag, so a thread that sees the fixed counter switched on
    // also sees this reading.
    g_counter = reading;
    g_fixedCounter = true;
}

void FakeSetFrequency(LONGLONG frequency)
{
    g_frequency = frequency;
}

void FakeResetClock()
{
    g_fixedCounter = false;
    g_frequency = 1000000000;
}

int FakeLiveSemaphores()
{
    return g_liveSemaphores.load();
}

} // namespace ry::test
