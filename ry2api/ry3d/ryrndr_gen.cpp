/*
 * Records a frame view by view, the selected view last, and splits each view into stages that open
 * a scene, make their draws and close with an entry in the frame's scene list. RyRenderViews picks
 * the order and RenderView walks the stages; they share ryRenderPass, ryCurrentView and the
 * pending entry. Every OpenStage needs its CloseStage, which asserts that no callback has closed
 * the scene in between. Stages 0, 3 and 6 are recorded for each enabled view, while the others
 * depend on a callback or, for stage 1, on the light summary.
 */
#include "ry2api/ry3d/ryrndr_gen.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderframe.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryassert.h"

#include <algorithm>
#include <cstring>

RyRenderPassState ryRenderPass;

namespace {

constexpr uint32_t kMaskVertexFormat = 33;
constexpr uint32_t kFinalOutputClear = 512;
constexpr uint32_t kBlack = 0xFF000000u;

void OpenStage()
{
    RyRndrBeginScene();
}

// Ends the stage's scene and records where its output starts; the draws set
// aside earlier in the stage (a scene, -1 none) go ahead of the rest.
void CloseStage(RYVIEW& view, int32_t stage, int32_t setAside = -1)
{
    RY_ASSERT_AT("ry3d/ryrndr_gen", ryFrameScenes.alreadyInScene);
    ryFrameScenes.alreadyInScene = 0;
    RyFrameSceneEntry& pending = ryFrameScenes.pending;
    pending.view = static_cast<uint8_t>(ryCurrentView);
    pending.scene = static_cast<uint8_t>(RyDListSceneJoin(setAside, RyDListBuildScene()) & 0xFF);
    pending.pass = static_cast<uint8_t>(stage);
    view.sceneEntries[stage] = RyFrameSceneAppendPending();
}

void RunStage(RYVIEW& view, int32_t stage)
{
    view.passKind = stage;
    OpenStage();
    if (view.callbacks[stage])
        view.callbacks[stage](view.userWords[stage]);
}

bool BeamsQueued()
{
    return ryEffectBeams.count > 0 || ryEffectBeams.count2 > 0;
}

// Called at stage 2, or at stage 6 when beams are still queued by then, so a view without a stage
// 2 callback gets its beams too.
void DrawBeams(uint8_t repeat)
{
    RyEffectBeamsDraw(repeat);
    RyEffectBeams2Draw(repeat);
}

void DrawMask(const RYVIEW& view)
{
    const int32_t n = std::min(view.points.count, RY_VIEW_LIST_POINTS);
    if (n < 3)
        return;
    // The split regions are in normalised screen coordinates.
    RyPrimCoordModePush(1, 0);
    // A fan of n points has n - 2 triangles: five points give (0,1,2), (0,2,3) and (0,3,4), so
    // nine vertices are reserved.
    RyPrimBegin2D(RY_PRIM_TRIANGLELIST, kMaskVertexFormat, ryRenderPass.maskMaterial, uint32_t(3 * (n - 2)), 0);
    RyPrimContext& c = g_PrimContext[0];
    for (int32_t i = 1; i + 1 < n; ++i) {
        const int32_t corners[3] = {0, i, i + 1};
        for (int32_t k : corners) {
            if (!c.format || !c.write)
                break;
            const float* p = view.points.points[k];
            const float position[3] = {p[0] * c.scaleX + c.offsetX, p[1] * c.scaleY + c.offsetY, 0.0f};
            // Zeroing the whole stride first gives every attribute other than the position a
            // defined value.
            std::memset(c.write, 0, c.format->stride);
            std::memcpy(c.write + c.format->position, position, sizeof(position));
            // This must follow each vertex, since the loop itself never moves c.write.
            RyPrimVertexDone(0);
        }
    }
    RyPrimEnd2D(0);
    RyPrimCoordModePop(0);
}

void DrawRenderTextures()
{
    RyRenderPassState& s = ryRenderPass;
    const int32_t count = std::clamp(s.textureCount, 0, int32_t(RY_RENDER_TEXTURE_ENTRIES));
    for (int32_t i = 0; i < count; ++i) {
        RyRenderTextureEntry& e = s.textures[i];
        if (!e.pending || !e.enabled)
            continue;
        // Flipping measures y from the other edge: y 0.1 with height 0.3 becomes 1 - 0.4 = 0.6.
        const float y = e.flip ? 1.0f - (e.rect[1] + e.rect[3]) : e.rect[1];
        RyViewportSet(e.rect[0], y, e.rect[2], e.rect[3], 1);
        if (e.turn)
            ryFrameState.quarterTurn = 1;
        if (e.draw)
            e.draw(e.argument, 0);
        // The turn flag is global, so it is cleared after each entry to keep it from reaching the
        // next one.
        ryFrameState.quarterTurn = 0;
        e.pending = 1;
    }
}

void RenderView(int32_t index, uint8_t repeat)
{
    RYVIEW& view = ryViewTable[index];
    RyRenderPassState& s = ryRenderPass;
    const bool isMain = index == rySelectedView;
    // The request overrides the main view's own enabled flag and is zeroed once used, so it has to
    // be raised again for each frame that shows the main view.
    if (isMain)
        view.enabled = s.mainViewRequest != 0;
    if (!view.enabled)
        return;

    // 1. The view's rectangle becomes the viewport, depth 0 to 1.
    ryCurrentView = index;
    ryViewportState.screenOffset[0] = view.screenOffset[0];
    ryViewportState.screenOffset[1] = view.screenOffset[1];
    ryViewportState.screenScale[0] = view.screenScale[0];
    ryViewportState.screenScale[1] = view.screenScale[1];
    ryViewportState.words[0] = 0.0f;
    ryViewportState.words[1] = 1.0f;
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);

    // 2. The current camera, made current again without its planes.
    RYCAMERA camera = ryFrameState.currentCamera;
    RyCameraSet(&ryFrameState, &camera, 1);

    // 3. The set-up stage.
    view.passKind = 0;
    OpenStage();

    // 4. The mask polygon as a fan of triangles. Its depth keeps the view's
    // own draws out of the masked part, so it goes ahead of them.
    int32_t maskScene = -1;
    if (view.points.count != 0) {
        DrawMask(view);
        maskScene = RyDListBuildScene();
    }

    // 5.
    if (view.callbacks[0])
        view.callbacks[0](view.userWords[0]);

    // 6. Render-to-texture entries before the main view's stages.
    int32_t setAside = maskScene;
    if (isMain) {
        view.enabled = 1;
        setAside = RyDListSceneJoin(maskScene, RyDynTargetsRender());
        DrawRenderTextures();
        s.mainViewRequest = 0;
    }

    // 7. The stages.
    CloseStage(view, 0, setAside);
    if (view.lightSummary[1]) {
        RunStage(view, 1);
        CloseStage(view, 1);
    }
    if (view.callbacks[2]) {
        // This stage does not go through RunStage because the beams have to come between opening
        // the scene and the callback.
        view.passKind = 2;
        OpenStage();
        if (BeamsQueued())
            DrawBeams(repeat);
        view.callbacks[2](view.userWords[2]);
        CloseStage(view, 2);
    }
    if (view.callbacks[4]) {
        RunStage(view, 4);
        CloseStage(view, 4);
    }
    if (view.callbacks[5]) {
        RunStage(view, 5);
        CloseStage(view, 5);
    }

    // Stage 3 is recorded after 4 and 5. It calls the installed hooks instead of a view callback,
    // and noLayers skips only the hooks: the scene entry is still made.
    OpenStage();
    if (!s.noLayers) {
        if (s.layers.drawLayerA)
            s.layers.drawLayerA();
        if (s.layers.drawLayerB)
            s.layers.drawLayerB();
        if (s.layers.particlesLayer) {
            s.layers.particlesLayer(1, repeat);
            s.layers.particlesLayer(0, repeat);
        }
        if (s.layers.particlesFinish)
            s.layers.particlesFinish();
    }
    CloseStage(view, 3);

    view.passKind = 6;
    OpenStage();
    if (BeamsQueued())
        DrawBeams(repeat);
    if (view.callbacks[6])
        view.callbacks[6](view.userWords[6]);
    CloseStage(view, 6);

    if (view.callbacks[7]) {
        RunStage(view, 7);
        CloseStage(view, 7);
    }
    if (view.callbacks[8]) {
        view.passKind = 8;
        view.clearFlags = kFinalOutputClear;
        OpenStage();
        view.callbacks[8](view.userWords[8]);
        if (s.blackFrames != 0) {
            RyDrawRect(0, 0, 10240, 3584, kBlack, nullptr);
            --s.blackFrames;
        }
        CloseStage(view, 8);
    }
    view.passKind = RY_VIEW_PASS_IDLE;
}

} // namespace

void RyRenderViews()
{
    RyRenderPassState& s = ryRenderPass;
    // Read once, so that all views of the frame use the same value even if a callback changes it.
    const uint8_t repeat = s.repeatEffects;

    if (s.splitScreen) {
        const int32_t a = s.activePlayer & 1;
        const RyRenderPassPlayer& me = s.players[a];
        const RyRenderPassPlayer& other = s.players[a ^ 1];
        if ((me.active[0] || me.active[1]) && me.selection != 0 && me.selection != other.selection)
            s.sharedScreen = 1;
    }

    const int32_t main = rySelectedView;
    for (int32_t pass = 0; pass < RY_VIEW_COUNT; ++pass) {
        int32_t index = pass;
        // The main view moves to the last pass and the views after it shift down by one: with main
        // 1 the order is 0, 2, 1. With no valid main view, table order is kept.
        if (main >= 0 && main < RY_VIEW_COUNT)
            index = pass == 2 ? main : (pass < main ? pass : pass + 1);
        RenderView(index, repeat);
    }

    RyRenderFrameEnd();
    ryCurrentView = 0;
    ryViewsRecorded = 1;
}
