#include "ry2api/ry3d/ryrenderthread.h"

#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/ry3d/ryviewatlas.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHThread.h"

#include <algorithm>
#include <cstring>

RyRenderFrame ryRenderFrame;

uint32_t ryRenderThreadId = 0;
HANDLE ryRenderThreadWakeup = nullptr;
std::atomic<int32_t> ryFramesInProgress{0};
uint8_t ryRenderNoPresent = 0;
uint8_t ryRenderNoPresentRequest = 0;
uint8_t ryThreadedRender = 1;

int ryRenderLockId = 0;
int rySceneLockId = 0;
int ryMeshReleaseLockId = 0;
int ryAnimatedSceneLockId = 0;

int32_t sceneParametersCount = 0;
RyRndrSceneParameter sceneParameters[RYRNDRSCENEPARAMETERS_MAX] = {};
int32_t ryspecial_vertex_noffsets = 0;
RySpecialVertexOffset* ryspecial_vertex_offsets = nullptr;
uint32_t ryFrameNumber = 0;
float ryFrameTimeStep = 0.0f;
uint8_t ryEnginePaused = 0;

RyWindAnimation* ryWindAnimation = nullptr;

namespace {

constexpr const char* kThreadSource = "ry3d/PC/RyRenderThread_PC";
constexpr const char* kSyncSource = "ry3d/ryrenderthread_gen";

void AdvanceWind(RyWindAnimation* wind, float step)
{
    wind->phase += step * wind->rate / 256.0f;
    if (wind->phase >= 1.0f)
        wind->phase -= static_cast<float>(static_cast<int64_t>(wind->phase));
    wind->time += step;
    wind->angle += step * wind->angularRate;
}

// Takes a 16-byte aligned block of count offset records from the frame
// scratch memory; with no scratch memory the copy is empty.
RySpecialVertexOffset* CopySpecialVertexOffsets(int32_t count)
{
    size_t bytes = size_t(count) * sizeof(RySpecialVertexOffset);
    auto* block = static_cast<RySpecialVertexOffset*>(RyFrameMemAlloc(bytes ? bytes : 0, 16));
    if (block && count > 0 && ryspecial_vertex_offsets)
        std::memcpy(block, ryspecial_vertex_offsets, bytes);
    return block;
}

// The capture handles the views' requests gave their render contexts for
// the frame drawn last: {whole view, after slot 8} per view.
static_assert(RY_RENDER_CONTEXTS >= RY_RENDER_VIEWS, "each view has its render context");
uint32_t gViewCaptures[RY_RENDER_VIEWS][2];
// Set by the render thread once it has drawn the frame handed over last.
std::atomic<bool> gHandedFrameDrawn{false};

// One request gives one capture: the context takes the view's words for the
// next frame drawn, and the view's slots are emptied. A request whose frame
// was never drawn stays with the context until a frame is.
void HandOverCaptures(int v, bool lastDrawn)
{
    RYVIEW& view = ryViewTable[v];
    uint32_t* handles[2] = {&ryRenderContexts[v].captureTextures[3], &ryRenderContexts[v].captureTextures[2]};
    for (int k = 0; k < 2; ++k) {
        const bool pending = gViewCaptures[v][k] && *handles[k] == gViewCaptures[v][k];
        if (pending && lastDrawn) {
            *handles[k] = 0;
            gViewCaptures[v][k] = 0;
        }
        if (view.captureTargets[k]) {
            gViewCaptures[v][k] = view.captureTargets[k];
            *handles[k] = view.captureTargets[k];
        } else if (!pending || lastDrawn) {
            gViewCaptures[v][k] = 0;
        }
        view.captureTargets[k] = 0;
    }
}

} // namespace

void RyRenderThreadStart()
{
    // The render lock guards the whole frame; without one the two threads
    // would share the device unguarded.
    if (ryRenderLockId <= 0)
        ryRenderLockId = RyCriticalSectionCreate();

    RyThreadDesc desc{};
    desc.entry = RyRenderThreadMain;
    desc.argument = 0;
    desc.hint = 0;
    desc.name = "Render";
    desc.stackSize = 65536;
    desc.startSuspended = 1;
    desc.priority = 5;
    uint32_t threadId = RyThreadCreate(&desc);
    if (threadId == 0)
        RyAssertFail(kThreadSource, 120, "threadId != 0");
    ryRenderThreadId = threadId;

    HANDLE hRenderThread_wakeup = CreateEventA(nullptr, FALSE, FALSE, "renderThread_wakeup");
    if (!hRenderThread_wakeup)
        RyAssertFail(kThreadSource, 124, "hRenderThread_wakeup");
    ryRenderThreadWakeup = hRenderThread_wakeup;

    if (RyThreadRecord* record = RyThreadGetRecord(threadId))
        ResumeThread(record->thread);
}

void RyViewSnapshotTake(RyViewSnapshot* snapshot, const RYVIEW* view, int viewIndex)
{
    snapshot->enabled = view->enabled;
    snapshot->isSelected = viewIndex == rySelectedView;
    snapshot->viewIndex = viewIndex;
    snapshot->settings = *view;
    snapshot->passMode = RyViewPassMode(view);
    std::memset(snapshot->lights, 0, sizeof(snapshot->lights));
    snapshot->lightCount = 0;
    std::memset(snapshot->lightFlags, 0, sizeof(snapshot->lightFlags));
    snapshot->mainDirectionalLight = nullptr;
    snapshot->mainPointLight = nullptr;
    snapshot->viewVector[0] = view->eye[0];
    snapshot->viewVector[1] = view->eye[1];
    snapshot->viewVector[2] = view->eye[2];
    snapshot->viewVector[3] = 1.0f;
    if (view->updated) {
        std::memcpy(snapshot->viewMatrix, view->view, sizeof(snapshot->viewMatrix));
        std::memcpy(snapshot->projectionMatrix, view->projection, sizeof(snapshot->projectionMatrix));
        std::memcpy(snapshot->viewProjectionMatrix, view->viewProjection, sizeof(snapshot->viewProjectionMatrix));
    } else {
        std::memset(snapshot->viewMatrix, 0, sizeof(snapshot->viewMatrix));
        std::memset(snapshot->projectionMatrix, 0, sizeof(snapshot->projectionMatrix));
        std::memset(snapshot->viewProjectionMatrix, 0, sizeof(snapshot->viewProjectionMatrix));
    }
}

void RyRenderNoteFrameDrawn() { gHandedFrameDrawn.store(true); }

void RyRenderThreadSync()
{
    RyRenderFrame& frame = ryRenderFrame;

    // 1-2.
    RyFrameMemAlign(16);
    if (!(ryspecial_vertex_noffsets >= 0))
        RyAssertFail(kSyncSource, 969, "ryspecial_vertex_noffsets >= 0");
    if (!(sceneParametersCount <= RYRNDRSCENEPARAMETERS_MAX))
        RyAssertFail(kSyncSource, 970, "sceneParametersCount <= RYRNDRSCENEPARAMETERS_MAX");

    // 3-4.
    frame.frameNumber = ryFrameNumber;
    // The hand-over ends the engine frame: the game thread records the next one.
    ++ryFrameNumber;
    frame.frameTimeStep = ryFrameTimeStep;
    frame.specialVertexOffsetCount = ryspecial_vertex_noffsets;
    frame.specialVertexOffsets = CopySpecialVertexOffsets(ryspecial_vertex_noffsets);

    // 5.
    if (!ryEnginePaused) {
        RyRenderSyncAnimations(frame.frameTimeStep);
        if (ryWindAnimation)
            AdvanceWind(ryWindAnimation, frame.frameTimeStep);
    }

    // 6.
    for (int v = 0; v < RY_RENDER_VIEWS; ++v)
        RyViewSnapshotTake(&frame.views[v], &ryViewTable[v], v);
    // Each view's render context draws what the view loop recorded for it,
    // where the view lies on the screen, after the view's clear.
    // The shadow casters the views' model draws recorded go with them.
    const bool fromViews = ryViewsRecorded != 0;
    if (fromViews) {
        for (int v = 0; v < RY_RENDER_VIEWS; ++v)
            RyRenderContextFromView(&ryRenderContexts[v], frame.views[v]);
        ryViewsRecorded = 0;
    }
    RyShadowCastersHandOver(fromViews);

    // 7.
    frame.postEffects.master = ryFrameState.postEffectsAvailable;
    frame.postEffects.switches = ryFrameState.postEffects;

    // 8.
    int32_t count = sceneParametersCount > 0 ? sceneParametersCount : 0;
    frame.sceneParameterCount = count;
    for (int32_t i = 0; i < count; ++i)
        frame.sceneParameters[i] = sceneParameters[i];

    // 9. Light render records.
    for (int v = 0; v < RY_RENDER_VIEWS; ++v) {
        RyViewSnapshot& snapshot = frame.views[v];
        const RYVIEW& view = ryViewTable[v];
        if (!snapshot.enabled || !view.updated || view.lightCount == 0)
            continue;
        int32_t lights = view.lightCount < RY_VIEW_MAX_LIGHTS ? view.lightCount : RY_VIEW_MAX_LIGHTS;
        for (int32_t j = 0; j < lights; ++j) {
            RyDynamicLight* light = view.lights[j];
            if (!light)
                continue;
            RyLightRenderRecord* record = RyRenderLightPrepare(light, ryFrameMemory.cursor, v);
            if (!record)
                continue;
            if (RyLightIsListed(light)) {
                bool lights = record->lightsScene != 0;
                snapshot.lightFlags[0] |= record->shadow;
                snapshot.lightFlags[1] |= lights && record->intensities[1] > 0.0f;
                snapshot.lightFlags[2] |= lights && record->intensities[2] > 0.0f;
                snapshot.lightFlags[3] |= lights && record->fullLighting;
                if (snapshot.lightCount < RY_SNAPSHOT_LIGHTS_MAX)
                    snapshot.lights[snapshot.lightCount++] = record;
            } else if (record->type == 0) {
                if (!snapshot.mainDirectionalLight)
                    snapshot.mainDirectionalLight = record;
            } else if (record->type == 1) {
                if (!snapshot.mainPointLight)
                    snapshot.mainPointLight = record;
            }
        }
    }

    // 10. Sub-viewports of the selected view.
    frame.selectedView = rySelectedView;
    frame.subViewportCount = 0;
    if (rySelectedView >= 0 && rySelectedView < RY_RENDER_VIEWS && ryViewTable[rySelectedView].enabled) {
        // The pool's active list, from the last record toward the first.
        for (const RyPooledView* r = ryPooledViews.last; r && frame.subViewportCount < RY_SUBVIEWPORTS_MAX;
             r = r->prev) {
            if (!r->requested)
                continue;
            RySubViewport& out = frame.subViewports[frame.subViewportCount++];
            std::memcpy(out.rect, r->texRect, sizeof(out.rect));
            out.value = 0;
        }
    }

    // 11. The views' per-frame lists.
    const bool lastDrawn = gHandedFrameDrawn.exchange(false);
    for (int v = 0; v < RY_RENDER_VIEWS; ++v) {
        RYVIEW& view = ryViewTable[v];
        HandOverCaptures(v, lastDrawn);
        view.frameWord = 0;
        view.secondFlag = 0;
        int32_t lights = view.lightCount < RY_VIEW_MAX_LIGHTS ? view.lightCount : RY_VIEW_MAX_LIGHTS;
        for (int32_t j = 0; j < lights; ++j) {
            if (view.lights[j]) {
                RyLightClearFrameWords(view.lights[j]);
                view.lights[j] = nullptr;
            }
        }
        view.lightsDone = 0;
        view.lightCount = 0;
        view.lightCountCopy = 0;
        std::memset(view.lightSummary, 0, sizeof(view.lightSummary));
        ryViewLightMasks[v].set = 0;
        view.clipEnabled = 0;
        view.points.count = 0;
        view.secondPoints.count = 0;
    }

    // 12-13.
    sceneParametersCount = 0;
    ryRenderNoPresent = ryRenderNoPresentRequest;

    // The frame's recording is done: the post-draw hook's scene is the last.
    frame.postDrawScene = RyPostDrawRecord();
    // The frame keeps the scene list it was recorded with; the next frame records afresh.
    frame.frameSceneCount = std::min(std::max(ryFrameScenes.count, 0), 32);
    std::copy(ryFrameScenes.entries, ryFrameScenes.entries + frame.frameSceneCount, frame.frameScenes);
    frame.sceneRecordCount = std::min(std::max(ryDListSceneCount, 0), RY_DLIST_MAX_SCENES);
    std::copy(ryDListScenes, ryDListScenes + frame.sceneRecordCount, frame.sceneRecords);
    frame.targetPassCount = std::min(std::max(ryDynTargetPasses.count, 0), RY_DYN_TARGETS);
    std::copy(ryDynTargetPasses.passes, ryDynTargetPasses.passes + frame.targetPassCount, frame.targetPasses);
    RyDListFrameReset();
}
