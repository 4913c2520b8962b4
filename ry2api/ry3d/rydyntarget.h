#pragma once

// Dynamic render-target records: surfaces whose render targets follow their
// size on screen. A pool of sixteen, with an active list.

#include <cstdint>

struct RYCAMERA;
struct RyTexture;

using RyDynTargetCallback = void (*)(uintptr_t user, uint32_t);

struct RyDynTarget {
    RyDynTarget* previous;
    RyDynTarget* next;
    uint32_t targetWord;
    RyDynTargetCallback draw;
    int32_t maxWidth;
    int32_t maxHeight;
    uint32_t words2[2];
    int32_t wantedWidth;
    int32_t wantedHeight;
    uint32_t word10;
    float viewport[4];        // fractions of the selected view's viewport
    uint16_t switchValue;
    float window[4];
    uint32_t word19;
    uintptr_t user;
    uint32_t word21;
    uint8_t used;
    float factors[2];
    uint32_t words2b[2];
    float matrix[16];
    uint8_t active;
    uint8_t second;
    uint8_t mirror;
};

constexpr int32_t RY_DYN_TARGETS = 16;

struct RyDynTargetPool {
    RyDynTarget records[RY_DYN_TARGETS];
    RyDynTarget* last;
    RyDynTarget* first;
    int32_t count;
    uint8_t inUse[2];          // bit i: record i
    uint8_t initialised;
};
extern RyDynTargetPool ryDynTargets;
// The matrix each record copies at allocation.
extern float ryDynTargetMatrix[16];

// A target's picture as the view loop recorded it, for the render thread to
// draw into the target's texture before the views.
struct RyDynTargetPass {
    RyTexture* colour;
    RyTexture* depth;   // null: drawn without a depth buffer
    int32_t scene;      // the frame's scene record of the callback's draws
    uint16_t switchValue;
};
struct RyDynTargetPassList {
    RyDynTargetPass passes[RY_DYN_TARGETS];
    int32_t count;
};
// The passes recorded this frame; the frame hand-over takes them.
extern RyDynTargetPassList ryDynTargetPasses;

// Takes the lowest free record, links it at the front of the active list; null
// when all sixteen are live.
RyDynTarget* RyDynTargetAlloc(uint32_t targetWord, int32_t maxWidth, int32_t maxHeight);
void RyPooledNodeFree(RyDynTarget* record);
// Raises the record's wanted size to the projected quad's size in pixels; 1.
int32_t RyViewQuadTexelSize(RyDynTarget* record, const RYCAMERA* camera, const float* world, float corners[4][4],
                            int32_t screenWidth, int32_t screenHeight, const float* offset);
