/*
 * Draws one frame of view 0 for tests by filling the global frame tables by hand. DrawViewFrame
 * runs the hand-over on scratch memory, lists the scene, replaces the lights pass and draws;
 * ForgetViewFrame undoes this and should follow before other tests use the tables.
 */
#include "ry2api/ry3d/PC/RyViewFrame_test.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryview.h"

#include <vector>

namespace ry::test {
namespace {

const RyPassRecord kLightsPass = {};
const RyPassRecord* gSavedLightsPass = nullptr;
bool gSaved = false;
// Static, so data written during the hand-over stays valid while the frame is drawn.
std::vector<uint8_t> gScratch;
uint8_t* gCursor = nullptr;

} // namespace

void DrawViewFrame(RyDListSceneRecord* mainLayer)
{
    gScratch.assign(1 << 16, 0);
    gCursor = gScratch.data();
    RyFrameMemorySet(&gCursor, gScratch.data() + gScratch.size());
    const uint8_t paused = ryEnginePaused;
    // Raised only around the sync, then put back to the caller's value.
    ryEnginePaused = 1;
    RyRenderThreadSync();
    ryEnginePaused = paused;
    RyFrameMemorySet(nullptr, nullptr);

    RyRenderFrame& frame = ryRenderFrame;
    frame.frameSceneCount = 0;
    frame.frameScenes[frame.frameSceneCount++] = RyFrameSceneEntry{0, 0, 0};
    frame.frameScenes[frame.frameSceneCount++] = RyFrameSceneEntry{0, 0xFF, 1};
    frame.sceneRecords[0] = mainLayer;
    frame.sceneRecordCount = 1;
    // Saved once, so a second draw before ForgetViewFrame does not take the replacement for the
    // original.
    if (!gSaved) {
        gSavedLightsPass = ryPassTable[0][1];
        gSaved = true;
    }
    ryPassTable[0][1] = &kLightsPass;
    RyRenderContext& context = ryRenderContexts[0];
    context = RyRenderContext{};
    context.active = 1;
    context.clearFlags = 0x100 | 0x200;
    context.clearColour = 0xFF000000u;
    // Held to the end of the function, so the context stays current throughout RyDrawFrame.
    RyGLContextSection section;
    ryPassMode = 0;
    RyDrawFrame();
}

void ForgetViewFrame()
{
    ryRenderContexts[0] = RyRenderContext{};
    ryRenderFrame.frameSceneCount = 0;
    ryRenderFrame.sceneRecords[0] = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    if (gSaved)
        ryPassTable[0][1] = gSavedLightsPass;
    // Lets the next draw save the table entry afresh.
    gSaved = false;
    RyViewInit();
}

} // namespace ry::test
