#pragma once

// The render thread's start and the frame hand-over: the main thread, holding
// the render lock, copies what the render thread reads into RyRenderFrame and
// builds the light render records of every view.

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include "Pellum/WinTypes.h"

#include <atomic>
#include <cstdint>

struct RyLightRenderRecord;

constexpr int RYRNDRSCENEPARAMETERS_MAX = 32;
constexpr int RY_RENDER_VIEWS = 3;
constexpr int RY_SNAPSHOT_LIGHTS_MAX = 32;
constexpr int RY_SUBVIEWPORTS_MAX = 32;

// The frame's copy of the post-effect master byte, the post-effect switches
// and the exposure debug values that follow them.
struct RyFramePostEffects {
    uint8_t master;
    RyPostEffectSwitches switches;
    uint8_t accumulationMotionBlur; // the switch after MotionBlurEnabled
    int32_t exposureDebugMode;
    uint8_t exposureDisplay;
    float exposureOverride;
};

// The wind animation block behind the wind uniform; advanced at each hand-over.
struct RyWindAnimation {
    float phase;       // 0 to 1
    float rate;        // phase += step x rate / 256
    float time;        // running time
    float angle;
    float angularRate;
};
extern RyWindAnimation* ryWindAnimation; // null: none registered

// One live scene parameter: a 16-bit value and a byte.
struct RyRndrSceneParameter {
    uint16_t value;
    uint8_t byte;
};

// One special-vertex offset record.
struct RySpecialVertexOffset {
    float values[4];
};

// The render-time copy of one view.
struct RyViewSnapshot {
    uint8_t enabled = 0;
    uint8_t isSelected = 0;
    int32_t viewIndex = 0;
    // Every render setting of the view record, in the record's order.
    RYVIEW settings;
    int32_t passMode = 6; // 8: pass-8 callback, 7: pass-7 callback, else 6
    RyLightRenderRecord* lights[RY_SNAPSHOT_LIGHTS_MAX] = {};
    int32_t lightCount = 0;
    // Any listed light: casts shadows; lights with diffuse > 0; lights with
    // specular > 0; lights with full lighting.
    uint8_t lightFlags[4] = {};
    RyLightRenderRecord* mainDirectionalLight = nullptr;
    RyLightRenderRecord* mainPointLight = nullptr;
    float viewVector[4] = {};
    // Copied while the view's updated byte is set, else all zero.
    float viewMatrix[16] = {};
    float projectionMatrix[16] = {};
    float viewProjectionMatrix[16] = {};
};

// A rectangle of the selected view that the render thread draws it into again.
struct RySubViewport {
    float rect[4]; // x, y, width, height as fractions of the selected view's viewport
    uint16_t value;
};

// Written only by the hand-over, read by the render thread.
struct RyRenderFrame {
    uint32_t frameNumber = 0;
    float frameTimeStep = 0.0f;
    uint32_t renderThreadId = 0; // stored by the render thread when it starts
    RyFramePostEffects postEffects = {};
    RyViewSnapshot views[RY_RENDER_VIEWS];
    int32_t sceneParameterCount = 0;
    RyRndrSceneParameter sceneParameters[RYRNDRSCENEPARAMETERS_MAX] = {};
    int32_t specialVertexOffsetCount = 0;
    RySpecialVertexOffset* specialVertexOffsets = nullptr; // in the frame scratch memory, 16-byte aligned
    int32_t selectedView = -1;
    int32_t subViewportCount = 0;
    RySubViewport subViewports[RY_SUBVIEWPORTS_MAX] = {};
    // The frame scene list as the main thread recorded it; the hand-over empties the live one.
    RyFrameSceneEntry frameScenes[32] = {};
    int32_t frameSceneCount = 0;
    // The scene records those entries name (by scene index), in the frame
    // memory the main thread recorded them into.
    RyDListSceneRecord* sceneRecords[RY_DLIST_MAX_SCENES] = {};
    int32_t sceneRecordCount = 0;
    // The post-draw hook's scene (an index of sceneRecords; -1: none), drawn
    // over the finished frame.
    int32_t postDrawScene = -1;
    // The dynamic targets' recorded pictures (their scenes index sceneRecords).
    RyDynTargetPass targetPasses[RY_DYN_TARGETS] = {};
    int32_t targetPassCount = 0;
};

// The one render frame.
extern RyRenderFrame ryRenderFrame;

// Render-thread state.
extern uint32_t ryRenderThreadId;          // engine thread id; 0 = failure
extern HANDLE ryRenderThreadWakeup;        // auto-reset, initially clear, "renderThread_wakeup"
extern std::atomic<int32_t> ryFramesInProgress;
extern uint8_t ryRenderNoPresent;          // the render thread skips this frame's present
extern uint8_t ryRenderNoPresentRequest;   // the main thread's request, copied at the hand-over
extern uint8_t ryThreadedRender;           // clear: the kick draws on the calling thread

// Module lock slots (engine critical-section ids; 0 or less = no locking).
extern int ryRenderLockId;
extern int rySceneLockId;
extern int ryMeshReleaseLockId;
extern int ryAnimatedSceneLockId;

// Live values the hand-over copies.
extern int32_t sceneParametersCount;
extern RyRndrSceneParameter sceneParameters[RYRNDRSCENEPARAMETERS_MAX];
extern int32_t ryspecial_vertex_noffsets;
extern RySpecialVertexOffset* ryspecial_vertex_offsets;
extern uint32_t ryFrameNumber;   // incremented once per engine frame
extern float ryFrameTimeStep;    // seconds since the previous frame
extern uint8_t ryEnginePaused;   // skips the material and texture animations

// Starts "Render" suspended, creates its wake-up event and resumes it.
void RyRenderThreadStart();
// The hand-over. The caller holds the scene lock, the mesh-release lock and the
// render lock (entered in that order), an OpenGL-context section, and has
// raised the frames-in-progress counter; afterwards it calls RyRenderKick.
void RyRenderThreadSync();
// The frame handed over last was drawn. A frame the render thread never drew
// (the game thread handed over the next one first) keeps its capture requests
// for the next frame drawn.
void RyRenderNoteFrameDrawn();
// Fills one snapshot from one view record (the snapshot operation of the hand-over).
void RyViewSnapshotTake(RyViewSnapshot* snapshot, const RYVIEW* view, int viewIndex);
