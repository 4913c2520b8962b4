#pragma once

// The POSIX mutex peers of the engine's and the Win32 layer's critical
// sections, on the same work as theirs.

#include <benchmark/benchmark.h>

#include <pthread.h>

namespace lockpeers {

// A short piece of work inside a shared lock: a few dozen cycles, as the
// heap's and the queues' sections hold.
inline void SharedWork(long& counter)
{
    for (int i = 0; i < 40; ++i)
        benchmark::DoNotOptimize(counter += i);
}

// A recursive mutex (what a section promises) locked and unlocked alone.
inline void RecursiveMutex(benchmark::State& state)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attributes);
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
    }
    pthread_mutex_destroy(&mutex);
    pthread_mutexattr_destroy(&attributes);
}

// One plain mutex shared by every benchmark thread around SharedWork (items
// per second over all threads).
inline void MutexShared(benchmark::State& state)
{
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    static long counter = 0;
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        SharedWork(counter);
        pthread_mutex_unlock(&mutex);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace lockpeers
