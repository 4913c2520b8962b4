#pragma once

// Display-list handlers that set per-object shader constants: the world
// matrix (with the previous-frame matrix and blur weight of the velocity
// pass), the world pair, the mirror state, the environment rotation; their
// reduced forms, and the drawing of a view's lists with the reduced table.

#include <cstdint>

struct RyDListCmd;
struct RyRenderOpTable;

// Uniform ids these handlers set.
enum : uint32_t {
    RY_UNIFORM_WORLD = 18,
    RY_UNIFORM_KTINT = 57,
    RY_UNIFORM_PROJECTION_PARAMS = 69,
    RY_UNIFORM_LIGHTINGADJUST = 73,
    RY_UNIFORM_ENVROTATION = 107,
    RY_UNIFORM_PREVWORLD = 138,
    RY_UNIFORM_BLUR_PARAMS = 139,
};
constexpr int32_t RY_PASS_KIND_VELOCITY = 5;

struct RyObjectConstantState {
    uint8_t previousWorld = 0;               // set by the world command's flag
    float envAngles[3] = {-1.0f, -1.0f, -1.0f}; // the angles the rotation was built from
    float velocityWeight = 1.0f / 120.0f;    // set by the motion-blur set-up
    float blurScale = 1.0f / 120.0f;
    int32_t mirror = 0;
    int32_t lastMirror = -1;                 // the mirror flag last sent
    float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
extern RyObjectConstantState ryObjectConstants;
// The skip-object flag is the mesh draw's first suppression byte and the
// object value its draw alpha (ryMeshDrawValues); the world also goes to the
// render core's ryObjectTransforms for the fixed-function path.

// Handlers of the main table (the render core's default one): 0x83 and 0xB2
// (flag 0 and 1), 0x8C, 0xAB.
// matrix: 16 floats, row-vector layout; elements 11 and 15 carry extra values.
void RyDrawSetWorldMatrix(const float* matrix, int32_t flag);
// matrices: the current and the previous world, 32 floats in register layout.
void RyDrawSetWorldMatrixPair(const float* matrices);
void RyDrawSetCullSign(int32_t flag);
// Sends uniform 107 for the current material when its environment-rotation
// flag is set and its angles differ from the ones sent last.
void RyDrawEnvironmentRotation();
// The reduced table's forms: no object value and no environment rotation.
void RyDrawSetWorldMatrixReduced(const float* matrix, int32_t flag);
void RyDrawSetWorldMatrixPairReduced(const float* matrices);
// Sends the last object's world again, to the world registers and, with the
// next draw, to the fixed-function path's transform: after a pass that put
// transforms of its own there.
void RyDrawResendWorld();

// The blur weight of a world pair: 1 for equal rotations, 0.2 at 90 degrees or more.
float RyWorldPairBlurWeight(const float* current, const float* previous);

// A view as the reduced pass draws it.
struct RyViewLists {
    uint8_t hasCamera;
    float rect[4];         // x0, y0, x1, y1 in normalised device coordinates
    int32_t cameraKind;
    float cameraA, cameraB;
    // The view's camera; null keeps the camera matrices already set.
    const float* viewMatrix;
    const float* projectionMatrix;
    const RyDListCmd* lists[2][2]; // two list sets of two lists; null = empty
    // The handlers the lists run with; null: the reduced view pass's own.
    RyRenderOpTable* ops;
};
// The reduced view pass's handlers: the default ones with its world-matrix
// commands, the base of other passes' tables.
RyRenderOpTable RyReducedRenderOps();
// Loads the view's camera (when it has matrices), its projection values for
// camera kind 4 and the identity world before its lists are drawn.
void RyViewMatricesSet(const RyViewLists* view);
// Whether the view is rejected (rectangle off screen or empty, no commands).
bool RyViewListsRejected(const RyViewLists* view);
// 1 when it drew, 0 when the view was rejected.
int32_t RyDrawViewLists(const RyViewLists* view);
