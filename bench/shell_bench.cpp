#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CPThread.h"
#include "platform/foundation/threads/CThread.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/shell/MainEventLoop.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

void NoGame() {}

// From entering the main loop to its first timer running the (empty) game
// and the loop ending.
void BM_MainLoopStartToFirstTimer(benchmark::State& state)
{
    for (auto _ : state)
        RunMainEventLoop(&NoGame);
}
BENCHMARK(BM_MainLoopStartToFirstTimer);

// What every wait of the game pays when nothing is pending.
void BM_PumpEventsEmptyQueue(benchmark::State& state)
{
    host::events::FlushEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(PumpEvents(kPumpAll, 0, 0, kNoThreadID, 0));
}
BENCHMARK(BM_PumpEventsEmptyQueue);

UInt32 Nothing(void*)
{
    return 0;
}

long ThreadCount()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long threads = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Threads: %ld", &threads) == 1)
            break;
    std::fclose(f);
    return threads;
}

// 1,000 POSIX-kind starts and finishes; the process must not keep threads.
void BM_CThreadStartFinish1000(benchmark::State& state)
{
    const long before = ThreadCount();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            CThread thread(kThreadKindPthread);
            thread.Start(&Nothing, nullptr, 0, 0);
            while (thread.IsRunning())
                sched_yield();
        }
    }
    usleep(100000);
    const long after = ThreadCount();
    state.counters["threads_left"] = double(after - before);
    if (after > before + 2)
        state.SkipWithError("threads were left behind");
}
BENCHMARK(BM_CThreadStartFinish1000)->Unit(benchmark::kMillisecond);

// The Win32 layer's thread: created held back, released, awaited.
void BM_CPThreadCreateResumeWait(benchmark::State& state)
{
    for (auto _ : state) {
        CPThread thread(&Nothing, nullptr, true, 0);
        thread.Resume();
        benchmark::DoNotOptimize(thread.Wait(CPThread::kWaitForever));
    }
}
BENCHMARK(BM_CPThreadCreateResumeWait);

} // namespace
