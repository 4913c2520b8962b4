/*
 * Guards the device's OpenGL context with a recursive lock and a nesting count, so that one thread
 * at a time has it current. The outermost acquire makes the context current and the matching
 * release detaches it; nested pairs only move the count.
 */
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

RyGLContextLock ryGLContextLock;
int32_t ryGLSectionCount = 0;

namespace {

// Either thread may be the first to enter, so the section is initialised exactly once.
std::once_flag g_lockInit;

CRITICAL_SECTION* LockSection()
{
    std::call_once(g_lockInit, [] { InitializeCriticalSection(&ryGLContextLock.section); });
    return &ryGLContextLock.section;
}

uint32_t ThisThread() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

} // namespace

void RyGLContextAcquire()
{
    EnterCriticalSection(LockSection());
    ryGLContextLock.owner.store(ThisThread(), std::memory_order_relaxed);
    // A nested section can skip the switch only if a context is really current on this thread.
    if (ryGLSectionCount != 0 && host::gl::GLContext::Current()) {
        ++ryGLSectionCount;
        return;
    }
    if (auto* device = dynamic_cast<Tevra::TvrDirect3DDevice*>(ryDeviceRecord.device))
        device->MakeContextCurrent();
    ++ryGLSectionCount;
}

void RyGLContextRelease()
{
    --ryGLSectionCount;
    if (ryGLSectionCount < 1) {
        // The context leaves this thread so the other one can make it current.
        if (host::gl::GLContext::Current()) {
            host::gl::GLContext::ReleaseCurrent();
            RecordCurrentGLContext(nullptr);
        }
        ryGLSectionCount = 0;
        ryGLContextLock.owner.store(0, std::memory_order_relaxed);
    }
    // Left last, so the next thread cannot enter while the context is still current here.
    LeaveCriticalSection(LockSection());
}
