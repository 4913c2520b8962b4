#pragma once

// OpenGL-context sections: every engine function that creates or touches GPU
// resources brackets its work with RyGLContextAcquire / RyGLContextRelease.
// Sections nest per thread; the outermost release really releases the
// device's context, so the main thread and the render thread can take it in
// turn. A thread entering a section waits while another thread holds one.

#include "Pellum/CriticalSection.h"

#include <atomic>
#include <cstdint>

// The OpenGL context lock: the thread holding a section and a recursive
// critical section entered once per nested section.
struct RyGLContextLock {
    std::atomic<uint32_t> owner{0}; // kernel thread id of the holder; 0 = none
    CRITICAL_SECTION section{};
};

extern RyGLContextLock ryGLContextLock;
// Nesting depth of the sections; shared by both threads under the lock.
extern int32_t ryGLSectionCount;

void RyGLContextAcquire();
void RyGLContextRelease();

// Scoped form of one section.
class RyGLContextSection {
public:
    RyGLContextSection() { RyGLContextAcquire(); }
    ~RyGLContextSection() { RyGLContextRelease(); }
    RyGLContextSection(const RyGLContextSection&) = delete;
    RyGLContextSection& operator=(const RyGLContextSection&) = delete;
};
