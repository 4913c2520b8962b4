/*
 * Turns performance-counter readings into ticks since a stored base, and ticks into seconds or
 * milliseconds. RyTimerInit stores the base and frequency and should run first; until then the
 * base is 0 and both conversions return 0. Sums are done on 64-bit values, which FromSigned and
 * ToSigned split into and join from the two halves of RyTicks.
 */
#include "ry2api/rycore/rytimer.h"

#include "Pellum/Win32Thread.h"
#include "Pellum/Win32Time.h"

#include <atomic>

namespace {

std::atomic<int64_t> g_base{0};
std::atomic<uint64_t> g_frequency{0};

RyTicks FromSigned(int64_t value)
{
    uint64_t bits = static_cast<uint64_t>(value);
    return RyTicks{static_cast<uint32_t>(bits), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
}

int64_t ToSigned(const RyTicks* t)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(t->high)) << 32) | t->low);
}

double TicksAsDouble(const RyTicks* t)
{
    // Only the high half has a sign: -1 tick is high -1 and low 4294967295, which add up to -1.
    return static_cast<double>(t->high) * 4294967296.0 + static_cast<double>(t->low);
}

} // namespace

void RyTimerInit()
{
    HANDLE process = GetCurrentProcess();
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!GetProcessAffinityMask(process, &processMask, &systemMask))
        processMask = 1;
    // Keeps both counter calls on one processor; the earlier mask is put back at the end.
    SetProcessAffinityMask(process, 1);
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    g_base.store(count.QuadPart);
    g_frequency.store(static_cast<uint64_t>(frequency.QuadPart));
    SetProcessAffinityMask(process, processMask);
}

void RyGetTicks(RyTicks* out)
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    *out = RyTicksFromReading(now.QuadPart, g_base.load());
}

RyTicks RyTicksFromReading(int64_t reading, int64_t base)
{
    // Unsigned, so the sum may wrap without undefined overflow. Reading 5 against base 10 gives
    // 0x7FFFFFFFFFFFFFFA.
    uint64_t value = static_cast<uint64_t>(reading);
    if (reading < base)
        value += 0x7FFFFFFFFFFFFFFFull;
    return FromSigned(static_cast<int64_t>(value - static_cast<uint64_t>(base)));
}

void RyTicksSub(RyTicks* out, const RyTicks* a, const RyTicks* b)
{
    // If a is earlier than b, the result is negative.
    uint64_t difference = static_cast<uint64_t>(ToSigned(a)) - static_cast<uint64_t>(ToSigned(b));
    *out = FromSigned(static_cast<int64_t>(difference));
}

float RyTicksToSeconds(const RyTicks* ticks)
{
    uint64_t frequency = g_frequency.load();
    if (frequency == 0)
        return 0.0f;
    return static_cast<float>(TicksAsDouble(ticks) / static_cast<double>(frequency));
}

float RyTicksToMs(const RyTicks* ticks)
{
    uint64_t frequency = g_frequency.load();
    if (frequency == 0)
        return 0.0f;
    return static_cast<float>(TicksAsDouble(ticks) / static_cast<double>(frequency) * 1000.0);
}

RyTicks RyTimerBase() { return FromSigned(g_base.load()); }
RyTicks RyTimerFrequency() { return FromSigned(static_cast<int64_t>(g_frequency.load())); }
