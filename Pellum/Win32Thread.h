#pragma once

#include "Pellum/CHThread.h"
#include "Pellum/WinTypes.h"

// Thread-local storage, interlocked operations, processor intrinsics and the
// process functions of the Win32 layer (threads themselves: CHThread.h).

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

// Indices count from 0. TLS_OUT_OF_INDEXES only when the system has no key left.
DWORD TlsAlloc();
// Null for an index never allocated. Takes no lock and allocates nothing.
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

// Each a single locked instruction with a full barrier.
LONG InterlockedCompareExchange(volatile LONG* destination, LONG exchange, LONG comparand);
LONG InterlockedIncrement(volatile LONG* address);
LONG InterlockedDecrement(volatile LONG* address);

// Non-zero when the mask is; the index then receives the highest set bit.
unsigned char _BitScanReverse(DWORD* index, DWORD mask);
// EAX, EBX, ECX, EDX of the processor's cpuid for the leaf (and subleaf).
void __cpuid(int info[4], int leaf);
void __cpuidex(int info[4], int leaf, int subleaf);

// The pseudo-handle INVALID_HANDLE_VALUE.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
// FALSE, the outputs untouched: there is no affinity to report.
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
// TRUE without effect.
BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);
