#pragma once

// The frame render pass over the views.

#include <cstdint>

struct RYMTL;

// A render-to-texture entry drawn before the main view's stages.
struct RyRenderTextureEntry {
    uint8_t pending;
    uint8_t enabled;
    uint8_t flip;       // y origin flipped
    uint8_t turn;       // drawn with the quarter-turn flag
    float rect[4];      // x, y, width, height in screen fractions
    void (*draw)(uintptr_t argument, uintptr_t zero);
    uintptr_t argument;
};

constexpr int RY_RENDER_TEXTURE_ENTRIES = 16;

// A player record the split-screen test reads.
struct RyRenderPassPlayer {
    uint8_t active[2];
    uint8_t selection;
};

// The game's layers, drawn at stage 3. The engine cannot call the game, so
// the game installs these.
struct RyRenderLayerHooks {
    void (*drawLayerA)();
    void (*drawLayerB)();
    void (*particlesLayer)(int32_t layer, uint8_t repeat);
    void (*particlesFinish)();
};

// The render block's fields the frame pass reads and writes.
struct RyRenderPassState {
    uint32_t mainViewRequest;  // the main view's enabled request
    uint8_t repeatEffects;
    uint8_t splitScreen;
    uint8_t sharedScreen;
    int32_t activePlayer;      // 0 or 1
    RyRenderPassPlayer players[2];
    uint8_t noLayers;
    int32_t blackFrames;       // frames left with the black rectangle
    RYMTL* maskMaterial;
    RyRenderTextureEntry textures[RY_RENDER_TEXTURE_ENTRIES];
    int32_t textureCount;
    RyRenderLayerHooks layers;
};
extern RyRenderPassState ryRenderPass;

// Renders every enabled view of the frame, main view last.
void RyRenderViews();
