#pragma once

// What the background-process thread hands over to the main thread.

// Runs step(arg) on the main thread: at once there; from the background-process
// thread at the main thread's next safe point, returning once it has run.
void Framework_RunOnMainThread(void (*step)(void*), void* arg);
// The main thread's safe point (its frame start, or a wait for the background
// thread): the steps handed over run, then the waiting registrations are taken in.
void Framework_RunHandedOverSteps();
// Whether the background-process thread waits for the main thread's safe point.
bool Framework_HandOverWaiting();
