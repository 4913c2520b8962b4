#pragma once

// Views: the table of three view records through which a frame is drawn, the
// viewport, and the culling and projection tests that read the current
// camera and the view's clip plane.

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

struct RYCAMERA;
struct RyDynamicLight;
struct RyFrameSceneEntry;

// Records the draws of one pass of a view; the argument is the pass's user word.
using RyViewPassCallback = void (*)(uintptr_t user);

constexpr int RY_VIEW_COUNT = 3;
constexpr int RY_VIEW_PASSES = 9;
constexpr int RY_VIEW_MAX_LIGHTS = 32;
constexpr int32_t RY_VIEW_PASS_IDLE = 9;

// The view's camera-blur block: the blur on, its suppression, the two
// amounts and the blur matrix.
struct RyViewCameraBlur {
    uint8_t on;
    uint8_t suppress;
    float amountA;
    float amountB;
    float matrix[16];
};

// A point list: up to five points (x, y, z and a fourth word).
// Room for a split region: four corners and the line's two endpoints.
constexpr int RY_VIEW_LIST_POINTS = 6;
struct RyViewPointList {
    int32_t count;
    uint32_t words[3];
    float points[RY_VIEW_LIST_POINTS][4];
};

struct RYVIEW {
    RyViewPassCallback callbacks[RY_VIEW_PASSES];
    uintptr_t userWords[RY_VIEW_PASSES];
    RyFrameSceneEntry* sceneEntries[RY_VIEW_PASSES];
    uint8_t enabled;
    float screenOffset[2];
    float screenScale[2];
    uint8_t surfaceFlag;
    uint8_t secondFlag;
    uint32_t clearFlags;
    uint32_t clearColour;
    float clearDepth;
    uint32_t renderWords[4];

    // Post-effect parameters.
    RyBloomParameters bloom;
    RYEXPOSURECONTROLPARAMETERS exposure;
    RYDOFPARAMETERS dof;
    RyViewCameraBlur cameraBlur;
    RYACCUMULATIONMOTIONBLURPARAMETERS motionBlur[2];
    RYSPEEDBLURPARAMETERS speedBlur;
    RYPROCESSCOLOURPARAMETERS processColour;
    RYWATERDISTORTIONPARAMETERS waterDistortion;
    RYSSAOPARAMETERS ssao;
    RYLENSFILTERPARAMETERS lensFilter;
    uint8_t ringEffect; // the ring effect's switch for this view

    RyDynamicLight* lights[RY_VIEW_MAX_LIGHTS];
    uint8_t lightsDone;
    int32_t lightCount;
    int32_t lightCountCopy;
    uint8_t lightSummary[4];
    int32_t renderTarget;       // texture handle; 0 = the screen
    uint32_t wordA;
    uint32_t wordB;
    uint32_t wordC;
    uint32_t frameWord;
    int32_t passKind;           // 0 to 9
    uint8_t clipEnabled;
    float clipPlane[4];
    float clipView[4];          // view space, (a, b, c) of length 1
    float clipSecond[4];
    float clipClip[4];          // homogeneous clip space
    float clipFourth[4];
    float clipWorld[4];
    RyViewPointList points;
    RyViewPointList secondPoints;
    uint8_t updated;
    float view[16];
    float projection[16];
    float viewProjection[16];
    float eye[3];
    float previousEye[3];
    // Capture requests (1-based texture handles, 0 none): the frame hand-over
    // gives the first to the view's render context as its whole-view capture
    // and the second as its after-slot-8 capture for that frame, then clears both.
    uint32_t captureTargets[2];
};

extern RYVIEW ryViewTable[RY_VIEW_COUNT];
extern int32_t ryCurrentView;
extern int32_t rySelectedView;
extern int32_t ryScreenWidth;
extern int32_t ryScreenHeight;
// The bound render target (texture handle; 0 = the screen).
extern int32_t ryCurrentRenderTarget;

// Per-view light masks, outside the view records.
struct RyViewLightMasks {
    uint32_t masks[32];
    uint8_t set;
};
extern RyViewLightMasks ryViewLightMasks[RY_VIEW_COUNT];

struct RyViewportState {
    float screenOffset[2];
    float screenScale[2];
    float words[2];
    float clampedArea[6];
    float viewport[6];
    float window[6];
    float scaledArea[6];
    uint8_t lastFlag;
};
extern RyViewportState ryViewportState;
// The viewport adjustment matrix is the frame state's, which every camera copies.
inline float (&ryViewportMatrix)[16] = ryFrameState.viewportMatrix;
extern float ryViewportSecondMatrix[16];

// Puts the view table, the indices and the viewport into their start-up state.
void RyViewInit();
// Clears each view's per-frame fields (the frame begin's part for the views).
void RyViewFrameBegin();

// Store the target word in the current view's first, resp. second, capture
// slot (0 clears it).
void RyViewSetCaptureTarget(uint32_t target);
void RyViewSetCaptureTargetSecondary(uint32_t target);

void RyViewSelect(int32_t view);
int32_t RyViewGetMain();
void RyViewSetVector(uint32_t flags, uint32_t colour, float depth);
void RyViewSetVectorEx(uint32_t flags, uint32_t ignored, uint32_t colour, float depth);
void RyViewSetWordA(uint32_t value);
void RyViewSetWordB(uint32_t value);
void RyViewSetLightMasks(bool on);
void RyViewportSet(float x, float y, float w, float h, uint8_t flag);
void RyViewportSetRects(float wx, float wy, float ww, float wh, float vx, float vy, float vw, float vh);
// The frame hand-over's pass mode of a view: 8, 7 or 6.
int32_t RyViewPassMode(const RYVIEW* view);

// Culling reads the current camera that RyCameraSet keeps in ryFrameState.
// A world matrix that is null or the engine's identity (RyMtxIdentity) means none.

// Culling and projection.
uint32_t RyViewCullSphere(const RYCAMERA* camera, const float centre[3], float radius, const float* world);
uint32_t RyViewCullSphereB(const RYCAMERA* camera, const float centre[3], float radius, const float* world);
uint32_t RyViewCullBox(const float min[4], const float max[4], const float* world, float farOverride);
uint32_t RyViewCullBoxPlanes(const RYCAMERA* camera, const float centre[4], const float halfExtents[4],
                             float farOverride);
// An object whose geometry record starts with its bounding box.
struct RyViewBoundedObject {
    const float* box;           // min x, y, z, max x, y, z
};
uint32_t RyViewCullObjectBox(const RyViewBoundedObject* object, const float* world, const float* joints);
int32_t RyViewTestPoints(const RYCAMERA* camera, const float* points, int32_t n, const float* world);
void RyViewProjectPoints(const RYCAMERA* camera, float* out, const float* in, const float* world, int32_t n);
void RyViewTransformPoints4(const RYCAMERA* camera, float* out, const float* in, const float* world, int32_t n);
struct RyViewPointSet {
    const float* points;
    int32_t n;
};
void RyViewProjectBounds(const RyViewPointSet* list, float max[3], float min[3]);

// The one-shot joint-box switch of the display-list add and its joint.
extern uint8_t ryViewJointBoxSwitch;
extern uint8_t ryViewJointBoxIndex;
// The alternate camera of the bounds projection and its switch word.
extern RYCAMERA ryViewAltCamera;
extern int32_t ryViewAltCameraWord;
extern float ryViewBoundsInverse[16];
extern float ryViewBoundsLo[3];
extern float ryViewBoundsHi[3];

// Names other callers use for the same services.
inline uint32_t RyViewCullCentreBox(const RYCAMERA* c, const float centre[4], const float half[4], float farOverride)
{
    return RyViewCullBoxPlanes(c, centre, half, farOverride);
}
inline uint32_t RyViewCullModel(const RyViewBoundedObject* o, const float* world, const float* joints)
{
    return RyViewCullObjectBox(o, world, joints);
}
inline void RyPortalScreenBounds(const RyViewPointSet* list, float max[3], float min[3])
{
    RyViewProjectBounds(list, max, min);
}
