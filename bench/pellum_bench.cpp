#include "Pellum/CriticalSection.h"
#include "Pellum/Win32Sync.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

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

void BM_NamedLookupAmong10000(benchmark::State& state)
{
    std::vector<HANDLE> handles;
    for (int i = 0; i < 10000; ++i)
        handles.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE named = CreateEventA(nullptr, TRUE, FALSE, "Bench");
    CString name("Bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(FindNamedObject(kHandleEvent, name));
    CloseHandle(named);
    for (HANDLE h : handles)
        CloseHandle(h);
}
BENCHMARK(BM_NamedLookupAmong10000);

} // namespace
