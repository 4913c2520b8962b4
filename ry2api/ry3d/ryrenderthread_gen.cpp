/*
 * Draws handed-over frames, either on a dedicated thread or inline on the caller. A kick marks a
 * frame pending and signals the event; the loop wakes, runs one step and clears the mark, which
 * releases anyone waiting for idle. Without a running thread the kick runs that same step itself.
 * Stopping reuses the wake-up event, with the stop flag telling the two wake-ups apart.
 */
#include "ry2api/ry3d/ryrenderthread_gen.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHSyncObject.h"

#include <condition_variable>
#include <mutex>

std::atomic<uint8_t> ryRenderThreadStopRequest{0};

namespace {

// Kicked frames the render thread has not finished yet (the wake-up event is
// auto-reset, so kicks made before a wake-up count once).
std::mutex g_pendingMutex;
std::condition_variable g_pendingDone;
// Holds 0 or 1, not a tally: two kicks before one wake-up draw one frame, so a tally lowered once
// per frame would stay at 1.
int g_pending = 0;

bool RenderThreadRuns() { return ryThreadedRender != 0 && ryRenderThreadId != 0 && ryRenderThreadWakeup; }

void FinishPending()
{
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    g_pending = 0;
    g_pendingDone.notify_all();
}

} // namespace

void RyRenderFrameStep()
{
    if (ryRenderLockId > 0)
        RyCriticalSectionEnter(ryRenderLockId, 1);
    RyGLContextAcquire();
    ++ryFramesInProgress;
    RyDrawFrame();
    RyRenderNoteFrameDrawn();
    if (!ryRenderNoPresent)
        RyDevicePresent(&ryDeviceRecord, nullptr, nullptr, nullptr, nullptr);
    // One-shot: the next hand-over copies the request again.
    ryRenderNoPresent = 0;
    --ryFramesInProgress;
    RyGLContextRelease();
    if (ryRenderLockId > 0)
        RyCriticalSectionLeave(ryRenderLockId);
}

void RyRenderThreadMain(uintptr_t)
{
    ryRenderFrame.renderThreadId = RyThreadGetCurrentId();
    for (;;) {
        WaitForSingleObject(ryRenderThreadWakeup, INFINITE);
        if (ryRenderThreadStopRequest.load()) {
            FinishPending();
            return;
        }
        RyRenderFrameStep();
        FinishPending();
    }
}

void RyRenderKick()
{
    if (RenderThreadRuns()) {
        {
            std::lock_guard<std::mutex> lock(g_pendingMutex);
            // Set before the event is signalled; set afterwards, it could overwrite the thread's
            // clear and leave waiters blocked.
            g_pending = 1;
        }
        SetEvent(ryRenderThreadWakeup);
        return;
    }
    RyRenderFrameStep();
}

bool RyRenderThreadWaitIdle()
{
    if (!RenderThreadRuns())
        return false;
    std::unique_lock<std::mutex> lock(g_pendingMutex);
    g_pendingDone.wait(lock, [] { return g_pending == 0; });
    return true;
}

void RyRenderThreadStop()
{
    if (ryRenderThreadId == 0 || !ryRenderThreadWakeup)
        return;
    RyThreadRecord* record = RyThreadGetRecord(ryRenderThreadId);
    // Must precede the signal, or the thread could wake, see no request and draw a frame instead.
    ryRenderThreadStopRequest.store(1);
    SetEvent(ryRenderThreadWakeup);
    if (record && record->thread)
        WaitForSingleObject(record->thread, INFINITE);
    ryRenderThreadId = 0;
    ryRenderThreadStopRequest.store(0);
    FinishPending();
}
