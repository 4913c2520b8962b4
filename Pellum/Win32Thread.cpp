/*
 * Maps Win32 thread-local storage onto pthread keys, and the interlocked and processor calls onto
 * compiler builtins and inline assembly. TlsAlloc appends a key to a table and then raises the
 * shared count; the get and set calls check an index against that count before touching the table.
 * Indices are not given back, so the count only grows.
 */
#include "Pellum/Win32Thread.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// Keys by index. Slots are written once, before the count that publishes
// them, so readers need no lock.
constexpr DWORD kMaxTlsIndices = PTHREAD_KEYS_MAX;
pthread_key_t g_tlsKeys[kMaxTlsIndices];
std::atomic<DWORD> g_tlsCount{0};
std::mutex g_tlsLock;

} // namespace

DWORD TlsAlloc()
{
    // Keeps two allocating threads from taking the same slot.
    std::lock_guard<std::mutex> guard(g_tlsLock);
    DWORD index = g_tlsCount.load(std::memory_order_relaxed);
    // When key creation fails the count stays as it was, so the next call tries the same slot. The
    // null destructor means that stored values are not freed when a thread ends.
    if (index >= kMaxTlsIndices || pthread_key_create(&g_tlsKeys[index], nullptr) != 0)
        return TLS_OUT_OF_INDEXES;
    // Pairs with the acquire loads in the get and set calls: a thread that sees the new count also
    // sees the key.
    g_tlsCount.store(index + 1, std::memory_order_release);
    return index;
}

LPVOID TlsGetValue(DWORD index)
{
    if (index >= g_tlsCount.load(std::memory_order_acquire))
        return nullptr;
    return pthread_getspecific(g_tlsKeys[index]);
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= g_tlsCount.load(std::memory_order_acquire))
        return FALSE;
    return pthread_setspecific(g_tlsKeys[index], value) == 0 ? TRUE : FALSE;
}

LONG InterlockedCompareExchange(volatile LONG* destination, LONG exchange, LONG comparand)
{
    // The builtin takes the comparand before the new value, the reverse of the Win32 order. It
    // returns the old value, so a result equal to the comparand means the exchange happened.
    return __sync_val_compare_and_swap(destination, comparand, exchange);
}

LONG InterlockedIncrement(volatile LONG* address)
{
    return __sync_add_and_fetch(address, 1);
}

LONG InterlockedDecrement(volatile LONG* address)
{
    return __sync_sub_and_fetch(address, 1);
}

unsigned char _BitScanReverse(DWORD* index, DWORD mask)
{
    // __builtin_clz is undefined for 0. For 0x50 it gives 25, hence index 31 - 25 = 6.
    if (mask == 0)
        return 0;
    *index = 31u - static_cast<DWORD>(__builtin_clz(mask));
    return 1;
}

void __cpuidex(int info[4], int leaf, int subleaf)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(subleaf));
#else
    (void)leaf;
    (void)subleaf;
#endif
    info[0] = static_cast<int>(a);
    info[1] = static_cast<int>(b);
    info[2] = static_cast<int>(c);
    info[3] = static_cast<int>(d);
}

void __cpuid(int info[4], int leaf)
{
    __cpuidex(info, leaf, 0);
}

HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

BOOL GetProcessAffinityMask(HANDLE, DWORD_PTR*, DWORD_PTR*)
{
    return FALSE;
}

BOOL SetProcessAffinityMask(HANDLE, DWORD_PTR)
{
    return TRUE;
}
