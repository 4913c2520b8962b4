/*
 * Runs the engine's once-a-frame step and the frame scratch memory it flips. RyUpdateSystem paces
 * the frame, closes it through RyEndFrame, resets the scratch areas, and then measures the frame
 * time before reading the pads. Movie mode takes a shorter path that measures first and leaves
 * game time and the counters alone. RyEndFrame does its hand-over work under three locks and the
 * GL context, and kicks rendering after it has let them go. The steps share their state through
 * globals, chiefly RySystem, RyFrameScratchMemory and RyTMCloses, so their order matters.
 */
#include "ry2api/rycore/ryupdatesystem.h"

#include "Pellum/WinUser.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframewords.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryentry.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/rywindowproc.h"
#include "ry2api/rycore/veziveze.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "ry2api/ry3d/ryshadersystem.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

RyFrameScratch RyFrameScratchMemory;
int32_t RyAnimScratchBytes;
int32_t RyAnimScratchWords;
int32_t RyRenderDepth;

namespace {

const RyFrameClock& Clock() { return RyFrameClockCurrent(); }

// The per-frame scratch areas start each frame whole.
void ResetScratchAreas()
{
    RyScratchReset();
    RyScratchWordsReset();
}


int SocketSend(int socket, const void* data, int size)
{
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE would by
    // default end the process.
    return int(::send(socket, data, size_t(size), MSG_NOSIGNAL));
}

uint8_t* AlignUp(uint8_t* p, uintptr_t alignment)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // The mask works for powers of two, which RyFrameScratchAlloc checks first. With alignment 16,
    // 0x1064 + 0xF = 0x1073, and clearing the low four bits gives 0x1070.
    return reinterpret_cast<uint8_t*>((a + alignment - 1) & ~(alignment - 1));
}

bool BackgroundJobsPending()
{
    RyBgProcSystem* system = RyBgProcGlobal();
    return system && (system->current.load() != nullptr || system->pending.load() > 0);
}

void EnterLock(int id)
{
    // An id of 0 or below is skipped here and in LeaveLock alike, which keeps the two balanced for
    // a lock without an id.
    if (id > 0)
        RyCriticalSectionEnter(id, 1);
}

void LeaveLock(int id)
{
    if (id > 0)
        RyCriticalSectionLeave(id);
}


// The unfocused wait: until the window is active again, the quit message
// arrives or the engine is quitting.
void WaitWhileInactive()
{
    RySoundPauseAll();
    for (;;) {
        if (RyAppActive || RyEngineQuitting)
            break;
        Clock().sleep(10);
        if (!RyPumpMessages())
            break;
    }
    // Restarting the stamp leaves the wait out of the next measured frame time. Both exits of the
    // loop pass here, so the sounds resume on quit as well.
    RySystem.previousStamp = Clock().ticks();
    RySoundResumeAll();
}

// The frame's time, measured or the fixed time when one is set, taken
// before anything of the frame (the pads' key ramps first) reads it.
void TakeFrameTime(bool clamp)
{
    RyFrameTimeMeasure(clamp);
    // 0 stands for no fixed time. A fixed time replaces the measured one whether or not that was
    // clamped.
    if (RySystem.fixedFrameTime != 0.0f)
        RySystem.frameTime = RySystem.fixedFrameTime;
}

} // namespace


bool RyFrameScratchCreate(RyFrameScratch* scratch, uint32_t size)
{
    // Each base must be null or a live heap block on entry, so a new struct has to be zeroed
    // first. Pointers taken from the old halves die here.
    for (uint8_t*& base : scratch->base)
        if (base) {
            RyMemFree(0, base);
            base = nullptr;
        }
    // Rounds up to a multiple of 16, so 100 becomes 112.
    size = (size + 15u) & ~15u;
    // Cleared before allocating, so that after a failure RyFrameScratchAlloc sees a null current
    // and refuses. A half obtained before the failure stays in base and is freed by the next
    // create.
    scratch->size = 0;
    scratch->current = scratch->end = nullptr;
    for (uint8_t*& base : scratch->base) {
        base = static_cast<uint8_t*>(RyMemAlloc(0, size, 16, "FrameScratch"));
        if (!base)
            return false;
    }
    scratch->size = size;
    scratch->half = 0;
    scratch->usedLast = scratch->mostUsed = 0;
    scratch->current = scratch->base[0];
    scratch->end = scratch->base[0] + size;
    return true;
}

void* RyFrameScratchAlloc(RyFrameScratch* scratch, uint32_t bytes, uint32_t alignment)
{
    // A power of two shares no bit with the number below it; 3 & 2 leaves 2, so 3 is refused.
    if (!scratch->current || alignment == 0 || (alignment & (alignment - 1)))
        return nullptr;
    uint8_t* at = AlignUp(scratch->current, alignment);
    // Aligning can step past the end, so that is tested first; a negative remainder cast to
    // unsigned would look huge. Comparing the space left avoids an overflow that adding bytes to
    // the pointer could cause.
    if (at > scratch->end || uintptr_t(scratch->end - at) < bytes)
        return nullptr;
    scratch->current = at + bytes;
    return at;
}

void RyFrameScratchFlip(RyFrameScratch* scratch)
{
    if (!scratch->base[0] || !scratch->base[1])
        return;
    // The figure includes alignment padding, not just the bytes asked for.
    const uint32_t used = uint32_t(scratch->current - scratch->base[scratch->half]);
    scratch->usedLast = used;
    scratch->mostUsed = std::max(scratch->mostUsed, used);
    if (used > scratch->size) {
        // Allocations are refused past the half, so this is only a report.
        ++scratch->overruns;
        std::fprintf(stderr, "frame scratch memory overrun: %u of %u bytes\n", used, scratch->size);
    }
    scratch->half = (scratch->half + 1) % 2;
    scratch->current = AlignUp(scratch->base[scratch->half], 16);
    scratch->end = scratch->base[scratch->half] + scratch->size;
}


RyTMCloseQueue RyTMCloses = {{}, 0, 0, -1, 0, 0, nullptr};

void RyTMCloseQueued(RyTMCloseQueue* queue, uint8_t handle)
{
    // One byte per handle makes sizeof the slot count, 64. A handle that finds the queue full is
    // dropped but still restarts the countdown.
    if (queue->count < int32_t(sizeof queue->handles))
        queue->handles[queue->count++] = handle;
    queue->countdown = 30;
}

int RyTMCloseMessage(const RyTMCloseQueue* queue, uint8_t* out, int capacity)
{
    int length = 0;
    for (int32_t i = 0; i < queue->count; ++i) {
        if (capacity - length > 3) {
            std::memcpy(out + length, "CLOS", 4);
            length += 4;
        }
        if (capacity - length > 0)
            out[length++] = queue->handles[i];
    }
    return length;
}

void RyTMCloseNotices(RyTMCloseQueue* queue)
{
    if (queue->count <= 0)
        return;
    // The value before the decrement decides. After a close sets 30, calls 1 to 30 see 30 down to
    // 1 and return, and call 31 sees 0 and goes on.
    const int32_t before = queue->countdown--;
    if (before > 0)
        return;
    uint8_t message[128];
    const int length = RyTMCloseMessage(queue, message, sizeof message);
    // Emptied before the socket is looked at, so notices that come due without a usable connection
    // are dropped, not kept for later.
    queue->count = 0;
    queue->countdown = 0;
    if (queue->socket >= 0 && queue->state == 1 && !queue->busy)
        (queue->send ? queue->send : SocketSend)(queue->socket, message, length);
}

int RyFrameLimit()
{
    // Returning here leaves limiterStamp old, so the first paced frame after a gap sees a long
    // elapsed time and sleeps the 1 ms minimum.
    if (!BackgroundJobsPending())
        return 0;
    const int64_t frequency = Clock().frequency();
    if (!frequency) {
        Clock().sleep(16);
    } else {
        const double elapsed = double(Clock().ticks() - RySystem.limiterStamp) / double(frequency);
        // What is left of a 60 Hz frame: 10 ms elapsed leaves 6.67 ms, which the cast cuts to a
        // sleep of 6.
        const float ms = float((1.0 / 60.0 - elapsed) * 1000.0);
        Clock().sleep(ms >= 1.0f ? uint32_t(ms) : 1u);
    }
    RySystem.limiterStamp = Clock().ticks();
    return 0;
}

int RyPumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        // Messages behind WM_QUIT stay in the queue and the online service is not reached. The 0
        // is what ends the loop in WaitWhileInactive.
        if (message.message == WM_QUIT)
            return 0;
    }
    if (RyOnlineService) {
        RyOnlineService->Idle();
        if (RyOnlineService->MustQuit()) {
            RyEngineQuitting = 1;
            KDBMac::RequestQuit();
            KDBMac::RequestQuit();
        }
    }
    return 1;
}

int RyEndFrame()
{
    RyPadInputLatch();

    // Locks in the render core's hand-over order, then the OpenGL context.
    EnterLock(rySceneLockId);
    EnterLock(ryMeshReleaseLockId);
    EnterLock(ryRenderLockId);
    RyGLContextAcquire();
    ++RyRenderDepth;

    RyTexResizeRequestsFlush();

    // Until the engine has started, the window's focus is ignored, so startup frames do not enter
    // the wait.
    if (!RyEngineStarted || RyAppActive) {
        RyPumpMessages();
    } else if (RyProcessWhenUnfocused) {
        Clock().sleep(1);
        RyPumpMessages();
    } else {
        WaitWhileInactive();
    }

    RyDisplayListSwap();
    RyAnimScratchBytes = 32768;
    RyAnimScratchWords = 4096;
    RySpecialVertexUpdate();

    // This thread already holds the render lock, so this is a nested entry. It needs its own
    // leave, or the outer one below would not free the lock.
    EnterLock(ryRenderLockId);
    if (!RySystem.movieMode)
        RyDeferredReleaseUpdate();
    RyRenderFrameStatePrevious = RyRenderFrameState;
    LeaveLock(ryRenderLockId);

    ++ryFramesInProgress;
    RyRenderThreadSync();

    // What was taken this frame stays intact in the half being left, so the kick below can still
    // read it; the flip after this one returns to that half.
    RyFrameScratchFlip(&RyFrameScratchMemory);
    // The frame step: meshes of the frame before this one are done with now.
    RyMeshEndFrame();

    --RyRenderDepth;
    // Given up in the reverse of the order taken.
    RyGLContextRelease();
    LeaveLock(ryRenderLockId);
    LeaveLock(ryMeshReleaseLockId);
    LeaveLock(rySceneLockId);

    // A screen waiting to show is presented once per frame buffer, drawn here.
    const uint32_t buffers = RyFrameBufferCount;
    if (buffers > 1 && RyRenderScreensPending()) {
        // The flag is saved and not simply set to 1 afterwards, so a setup without threaded
        // rendering keeps its 0.
        const uint8_t threaded = ryThreadedRender;
        ryThreadedRender = 0;
        for (uint32_t i = 0; i < buffers; ++i) {
            RyPumpMessages();
            RyPadUpdate();
            RyPadReadPrimary();
            RyPadInputLatch();
            RyRenderKick();
        }
        ryThreadedRender = threaded;
    } else {
        RyRenderKick();
    }
    RyRenderStage = RyRenderStageWords{};

    RyRenderStateReset();
    // Must follow the flip, since current and end now describe the newly entered half.
    RyFrameMemorySet(&RyFrameScratchMemory.current, RyFrameScratchMemory.end);
    return 1;
}

float RyUpdateSystem()
{
    if (RySystem.movieMode) {
        // Measured without the clamp and before the frame end, unlike the normal path, which also
        // runs the limiter, the hook and the close notices.
        TakeFrameTime(false);
        RyPadUpdate();
        RyPadReadPrimary();
        RyDrawOverlays();
        RyEndFrame();
        ResetScratchAreas();
        RySetLevelStep(RySystem.frameTime);
        return RySystem.frameTime;
    }

    RyFrameLimit();
    if (RySystem.frameHook)
        RySystem.frameHook();
    // Runs before the time is taken, so a pause inside it has already moved previousStamp and does
    // not count in this frame.
    RyEndFrame();
    ResetScratchAreas();
    RyRenderViewRequestsClear();
    TakeFrameTime(true);
    RyPadUpdate();
    RyPadReadPrimary();
    RyCaptureFrame();
    ++RySystem.frameCounter;
    // The once-a-frame steps (the particle update among them) key on this one.
    RyFrameCounter.fetch_add(1);
    --RyInFrameCount;
    // A pause stops game time alone; the counters above and the level step below keep moving.
    if (!RySystem.enginePaused)
        RySystem.gameTime += RySystem.frameTime;
    RyTMCloseNotices(&RyTMCloses);
    RySetLevelStep(RySystem.frameTime);
    return RySystem.frameTime;
}
