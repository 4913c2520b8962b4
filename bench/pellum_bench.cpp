#include "Pellum/CHWindow.h"
#include "Pellum/CriticalSection.h"
#include "Pellum/GamePath.h"
#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Sync.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"

#include <SDL2/SDL.h>
#include "bench/LockPeers.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <pthread.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

LRESULT BenchProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

HWND BenchWindow()
{
    static HWND window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        WNDCLASSEXA wc{};
        wc.lpfnWndProc = BenchProc;
        wc.lpszClassName = "BenchWindow";
        RegisterClassExA(&wc);
        return CreateWindowExA(0, "BenchWindow", "", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

// One pass of the engine's pump over an empty queue.
void BM_PeekMessageEmpty(benchmark::State& state)
{
    BenchWindow();
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_PeekMessageEmpty);

// From an SDL key event pushed to the window until its WM_KEYDOWN is taken.
void BM_HostKeyEventToMessage(benchmark::State& state)
{
    HWND window = BenchWindow();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(window)));
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    MSG msg;
    for (auto _ : state) {
        SDL_PushEvent(&e);
        while (!PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        }
        e.type = e.type == SDL_KEYDOWN ? SDL_KEYUP : SDL_KEYDOWN;
    }
}
BENCHMARK(BM_HostKeyEventToMessage)->Unit(benchmark::kMicrosecond);

void BM_CriticalSectionEnterLeave(benchmark::State& state)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    for (auto _ : state) {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
    }
    DeleteCriticalSection(&section);
}
BENCHMARK(BM_CriticalSectionEnterLeave);

void BM_CriticalSectionReenter(benchmark::State& state)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    for (auto _ : state) {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
    }
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}
BENCHMARK(BM_CriticalSectionReenter);

// The peers of the section: a recursive POSIX mutex (what a section promises)
// and a plain one, on the same work.
void BM_PthreadRecursiveMutexLockUnlock(benchmark::State& state) { lockpeers::RecursiveMutex(state); }
BENCHMARK(BM_PthreadRecursiveMutexLockUnlock);

void BM_PthreadMutexLockUnlock(benchmark::State& state)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
    }
}
BENCHMARK(BM_PthreadMutexLockUnlock);

// Every thread enters one shared section around a short piece of work (a few
// dozen cycles, as the heap's and the queues' sections hold); the time is wall
// time per entry over all threads.
void BM_CriticalSectionContended(benchmark::State& state)
{
    static CRITICAL_SECTION section;
    static long counter = 0;
    if (state.thread_index() == 0)
        InitializeCriticalSection(&section);
    for (auto _ : state) {
        EnterCriticalSection(&section);
        lockpeers::SharedWork(counter);
        LeaveCriticalSection(&section);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        DeleteCriticalSection(&section);
}
BENCHMARK(BM_CriticalSectionContended)->ThreadRange(1, 8)->UseRealTime();

void BM_PthreadMutexContended(benchmark::State& state) { lockpeers::MutexShared(state); }
BENCHMARK(BM_PthreadMutexContended)->ThreadRange(1, 8)->UseRealTime();

// One round trip: set the partner's event, wait for ours.
void BM_EventPingPong(benchmark::State& state)
{
    HANDLE ping = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread partner([&] {
        for (;;) {
            WaitForSingleObject(ping, INFINITE);
            if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
                return;
            SetEvent(pong);
        }
    });
    for (auto _ : state) {
        SetEvent(ping);
        WaitForSingleObject(pong, INFINITE);
    }
    SetEvent(stop);
    SetEvent(ping);
    partner.join();
    for (HANDLE h : {ping, pong, stop})
        CloseHandle(h);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// The peer of the Win32 events: a flag under a mutex with a condition variable.
struct PthreadEvent {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool signalled = false;
    void Set()
    {
        pthread_mutex_lock(&mutex);
        signalled = true;
        pthread_cond_signal(&condition);
        pthread_mutex_unlock(&mutex);
    }
    void Wait()
    {
        pthread_mutex_lock(&mutex);
        while (!signalled)
            pthread_cond_wait(&condition, &mutex);
        signalled = false;
        pthread_mutex_unlock(&mutex);
    }
};

void BM_PthreadEventPingPong(benchmark::State& state)
{
    PthreadEvent ping, pong;
    bool stop = false;
    std::thread partner([&] {
        for (;;) {
            ping.Wait();
            if (stop)
                return;
            pong.Set();
        }
    });
    for (auto _ : state) {
        ping.Set();
        pong.Wait();
    }
    stop = true; // read by the partner after the wait below hands it the mutex
    ping.Set();
    partner.join();
}
BENCHMARK(BM_PthreadEventPingPong)->UseRealTime();

// One thread sets an auto-reset event and waits on it, signalled: nobody else
// is involved, so neither side should enter the kernel.
void BM_EventSetWait(benchmark::State& state)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        SetEvent(event);
        benchmark::DoNotOptimize(WaitForSingleObject(event, INFINITE));
    }
    CloseHandle(event);
}
BENCHMARK(BM_EventSetWait);

void BM_PthreadEventSetWait(benchmark::State& state)
{
    PthreadEvent event;
    for (auto _ : state) {
        event.Set();
        event.Wait();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PthreadEventSetWait);

// Lookups (through SetEvent) among 10,000 live handles.
void BM_HandleLookup(benchmark::State& state)
{
    std::vector<HANDLE> handles;
    for (int i = 0; i < 10000; ++i)
        handles.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SetEvent(handles[next]));
        next = (next + 7919) % handles.size();
    }
    for (HANDLE h : handles)
        CloseHandle(h);
}
BENCHMARK(BM_HandleLookup);

// Lookups by name among 10,000 named events, a different name each turn (the
// same name every turn would only measure the lookup's cache of the last hit).
void BM_NamedLookupAmong10000(benchmark::State& state)
{
    std::vector<HANDLE> handles;
    std::vector<CString> names;
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Bench event %05d", i);
        handles.push_back(CreateEventA(nullptr, TRUE, FALSE, name));
        names.emplace_back(name);
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindNamedObject(kHandleEvent, names[next]));
        next = (next + 7919) % names.size();
    }
    for (HANDLE h : handles)
        CloseHandle(h);
}
BENCHMARK(BM_NamedLookupAmong10000);

} // namespace

namespace {

// A data root under the temporary folder, removed when the benchmark ends.
class BenchRoot {
public:
    BenchRoot()
    {
        char pattern[] = "/tmp/pellum_bench_XXXXXX";
        path_ = ::mkdtemp(pattern) ? pattern : "/tmp";
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(path_).c_str(), -1, kCFStringEncodingUTF8), true, 0);
    }
    ~BenchRoot() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void Touch(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "w"))
        std::fclose(f);
}

void BM_FindFirstFileLargeFolder(benchmark::State& state)
{
    BenchRoot root;
    std::filesystem::create_directories(root.path() + "/Big");
    for (int i = 0; i < 10000; ++i)
        Touch(root.path() + "/Big/item" + std::to_string(i) + ".dat");
    for (auto _ : state) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA("big\\*.dat", &data);
        int count = find != INVALID_HANDLE_VALUE;
        while (FindNextFileA(find, &data))
            ++count;
        FindClose(find);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_FindFirstFileLargeFolder)->Unit(benchmark::kMillisecond);

// A path four folders deep whose case differs from the disk at every level,
// in a folder of 200 entries per level.
std::string MakeDeepTree(const std::string& root)
{
    std::string folder = root;
    for (int level = 0; level < 4; ++level) {
        folder += "/Level" + std::to_string(level);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 200; ++i)
            Touch(folder + "/Other" + std::to_string(i));
    }
    Touch(folder + "/Target.DAT");
    return "LEVEL0\\level1\\LEVEL2\\level3\\target.dat";
}

void BM_ResolveGamePathCold(benchmark::State& state)
{
    BenchRoot root;
    const CString path(MakeDeepTree(root.path()).c_str());
    std::string posix;
    for (auto _ : state) {
        Pellum::FlushGamePathCache();
        benchmark::DoNotOptimize(Pellum::ResolveGamePath(path, posix));
    }
}
BENCHMARK(BM_ResolveGamePathCold)->Unit(benchmark::kMicrosecond);

void BM_ResolveGamePathWarm(benchmark::State& state)
{
    BenchRoot root;
    const CString path(MakeDeepTree(root.path()).c_str());
    std::string posix;
    Pellum::FlushGamePathCache();
    Pellum::ResolveGamePath(path, posix);
    for (auto _ : state)
        benchmark::DoNotOptimize(Pellum::ResolveGamePath(path, posix));
}
BENCHMARK(BM_ResolveGamePathWarm)->Unit(benchmark::kMicrosecond);

} // namespace
