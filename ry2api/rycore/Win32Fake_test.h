#pragma once

// Controls of the tests' stand-in for the Win32 layer's semaphores, waits,
// threads, thread-local storage and performance counter (Win32Fake_test.cpp).

#include "Pellum/WinTypes.h"

#include <string>

namespace ry::test {

// Name given to a thread by the naming exception, by native thread id.
std::string FakeThreadName(DWORD nativeId);
// Priority last set on a thread handle.
int FakeThreadPriority(HANDLE thread);
// Whether the thread behind a handle has started running its routine.
bool FakeThreadStarted(HANDLE thread);
// Fixes the performance counter's reading (ticks) and frequency until reset.
void FakeSetCounter(LONGLONG reading);
void FakeSetFrequency(LONGLONG frequency);
void FakeResetClock();
// Number of live fake semaphores (created and not yet closed).
int FakeLiveSemaphores();

} // namespace ry::test
