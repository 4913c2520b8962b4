/*
 * Times opening, reading and closing a whole file plus one memory copy, as a baseline for
 * benchmarks of real readers.
 */
#pragma once

// The floor of any file reader: the same bytes read from a file and copied.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

inline void Bench_PlainReadAndCopy(benchmark::State& state, const std::vector<uint8_t>& bytes, const char* suffix)
{
    // The process id keeps runs at the same time from sharing a file.
    const std::string path = "/tmp/bench_" + std::to_string(::getpid()) + suffix;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Allocated once, outside the timed loop.
    std::vector<uint8_t> in(bytes.size()), copy(bytes.size());
    for (auto _ : state) {
        FILE* r = std::fopen(path.c_str(), "rb");
        const size_t n = std::fread(in.data(), 1, in.size(), r);
        std::fclose(r);
        std::memcpy(copy.data(), in.data(), n);
        // Nothing else reads the copy, so the compiler could otherwise drop it.
        benchmark::DoNotOptimize(copy.data());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
