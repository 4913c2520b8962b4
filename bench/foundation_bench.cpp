#include "platform/foundation/strings/CData.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMutex.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Conversion of a 200-character string: fits the inline buffer, so the loop
// allocates nothing.
void BM_CStringConvert200(benchmark::State& state)
{
    const auto encoding = static_cast<CFStringEncoding>(state.range(0));
    CString text(std::string(200, 'x').c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.GetCString(encoding));
}
BENCHMARK(BM_CStringConvert200)
    ->Arg(kCFStringEncodingUTF8)
    ->Arg(kCFStringEncodingMacRoman)
    ->Arg(kCFStringEncodingWindowsLatin1);

void BM_CStringFromBytes200(benchmark::State& state)
{
    std::string bytes(200, 'y');
    for (auto _ : state) {
        CString s(bytes.c_str(), -1, kCFStringEncodingMacRoman);
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(BM_CStringFromBytes200);

void BM_CDataAppend(benchmark::State& state)
{
    const UInt8 chunk[16] = {};
    for (auto _ : state) {
        CData data;
        for (int i = 0; i < state.range(0); ++i)
            data.Append(sizeof(chunk), chunk);
        benchmark::DoNotOptimize(data.GetPtr(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CDataAppend)->Arg(64)->Arg(4096);

// Lock and unlock with no other thread wanting the lock.
void BM_CMutexUncontended(benchmark::State& state)
{
    CMutex mutex(SInt32(state.range(0)), true);
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_CMutexUncontended)->Arg(kMutexSpin)->Arg(kMutexRecursive);

// Every benchmark thread takes the same lock for a short section.
void BM_CMutexContended(benchmark::State& state)
{
    static CMutex* mutex = nullptr;
    static long counter = 0;
    if (state.thread_index() == 0)
        mutex = new CMutex(SInt32(state.range(0)), true);
    for (auto _ : state) {
        StMutexLock lock(mutex);
        benchmark::DoNotOptimize(++counter);
    }
    if (state.thread_index() == 0) {
        delete mutex;
        mutex = nullptr;
    }
}
BENCHMARK(BM_CMutexContended)->Arg(kMutexSpin)->Arg(kMutexRecursive)->Threads(4)->UseRealTime();

} // namespace
