#pragma once

// The deferred filter: adds a view's dynamic lights and their shadows once
// the scene is in the scene targets. It owns the shadow targets (a 1024 x
// 4096 atlas of four rows, a cube map for point lights), the full-screen
// luminance target shadow terms are resolved into, two 1 x 1 placeholders,
// the light program table and the deferred shadow-map pass. Render thread
// only, except Create and CreateShaders (start-up).

#include "ry2api/ry3d/PC/rypostfilter_pc.h"

#include <cstdint>

struct RyTexture;
struct RyLightRenderRecord;
struct RyShaderProgram;

class RyDeferredFilterGen : public RyPostFilter {
public:
    RyDeferredFilterGen();
    ~RyDeferredFilterGen() override;

    void CreateShaders() override;
    void ReleaseQueries() override {}
    void Create(int32_t width, int32_t height, void* arena) override;
    void Release() override;
    void Resize(int32_t width, int32_t height) override;
    void Render() override;
    void EndFrame() override { active = 0; }
    void BeginView() override;
    bool IsActive() override { return active != 0 && lightCount != 0; }
    // Binds the shadow target and viewport of one split of the current
    // shadow light (atlas row, or the cube face its render set names).
    virtual void BeginShadowSplit(int32_t split);
    // The same operations under the names the render core and the mesh code use.
    void SelectShadowTarget(int32_t split) { BeginShadowSplit(split); }
    void DrawLights() { Render(); }

    RyTexture* luminanceTarget = nullptr;
    RyTexture* shadowDepth = nullptr;
    RyTexture* shadowColour = nullptr;
    RyTexture* cubeDepth = nullptr;
    RyTexture* cubeColour = nullptr;
    RyTexture* noShadowTarget = nullptr;
    RyTexture* noShadowCube = nullptr;
    RyTexture* sceneColour = nullptr;
    RyTexture* sceneNormals = nullptr;
    RyTexture* sceneAlbedo = nullptr;
    RyTexture* sceneDepth = nullptr;
    RyTexture* materialValues = nullptr;
    uint8_t splitNeedsClear[4];
    float splitRects[4][4];
    uint8_t faceNeedsClear[6];
    float faceRects[6][4];
    RyLightRenderRecord** lights = nullptr;
    uint32_t lightCount = 0;
    uint32_t plainLitCount = 0;
    uint32_t shadowOnlyCount = 0;
    uint32_t shadowedLitCount = 0;
};

class RyDeferredFilter : public RyDeferredFilterGen {};

// Shared textures made by Create: 64 x 64 random rotations (red, green:
// cos a, sin a about 128 with a in the first eighth of a turn; blue: amount)
// and the 1 x 1 zero rotation.
extern RyTexture* RyDeferredNoiseTexture;
extern RyTexture* RyDeferredNeutralTexture;
// Start-up option 69: Create makes the cube targets.
extern uint8_t ryDeferredCubeShadows;
// Set by Resize: the next split clear covers the whole target once.
extern uint8_t ryDeferredFullClearPending;

// The render core's shadow-pass state: the light whose shadow maps are being
// drawn (BeginShadowSplit reads it) and the flag set while casters are drawn.
extern const RyLightRenderRecord* ryShadowLight;
extern uint8_t ryShadowPassFlag;

// The light program table and the luminance-apply program, made by
// CreateShaders (null entries: no set matches the device, or no program).
constexpr int32_t RY_DEFERRED_PROGRAMS = 55;
extern RyShaderProgram* RyDeferredLightPrograms[RY_DEFERRED_PROGRAMS];
extern RyShaderProgram* RyDeferredApplyProgram;

// The program set (0-4 = A-E) for scene-depth format S, shadow-depth format
// H (1 RGB, 2 ARGB, 3 float) and shadow filtering mode P; -1 for none.
int32_t RyDeferredProgramSet(uint32_t sceneDepthFormat, uint32_t shadowDepthFormat, uint32_t shadowFilterMode);

// What the program index rules read of a light.
struct RyDeferredLightKey {
    int32_t type;           // 0 directional, 1 point, 2 spot
    int32_t shadowKind;
    int32_t projectionMode; // directional: 2 light-space perspective
    uint8_t soft;
    uint8_t pointFrustum;   // a spot record standing for a point light's frustum
    uint8_t projectedTexture;
    float specular;
    float diffuse;
};
RyDeferredLightKey RyDeferredLightKeyOf(const RyLightRenderRecord* light);
// Table entries; -1 where the kind has no program.
int32_t RyDeferredUnshadowedIndex(const RyDeferredLightKey& light);
int32_t RyDeferredShadowTermIndex(const RyDeferredLightKey& light);
int32_t RyDeferredShadowedIndex(const RyDeferredLightKey& light, bool resolved);

// Draws every render set of a light into its atlas row or cube face, clearing
// first what the split drew last time.
void RyDeferredShadowPass(RyDeferredFilter* filter, const RyLightRenderRecord* light);
// Records what split `index` drew (its caster rectangle) for the next clear.
void RyDeferredShadowRecordSplit(RyDeferredFilter* filter, const RyLightRenderRecord* light, int32_t index,
                                 bool drawn);
// The normalised target area that clears what a split drew last time (its
// stored rectangle, mapped into atlas row `split` unless cube); false when
// the area is empty.
bool RyDeferredClearArea(const float rect[4], int32_t split, bool cube, float out[4]);
// The scissor (x, y, width, height as fractions of the target) of a caster
// rectangle for atlas row `split`, or for a cube face.
void RyDeferredCasterScissor(const float rect[4], int32_t split, bool cube, float out[4]);
// The same pass under the name the mesh code's deferred pass uses.
inline void RyDeferredShadowMapsRender(RyDeferredFilter* filter, const RyLightRenderRecord* light)
{
    RyDeferredShadowPass(filter, light);
}

// Binds a light or filter program (null: none) and gives its vertex stage
// the view's rectangle as the texture-coordinate scale and bias (c57).
void RyDeferredProgramBind(const RyShaderProgram* program);

// The routines the deferred pass calls per light; the render core's by
// default, replaceable by tests.
struct RyDeferredPassOps {
    void (*shadowPass)(RyDeferredFilter* filter, const RyLightRenderRecord* light);
    void (*shadowResolve)(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first);
    void (*lightDraw)(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool shadowed, bool resolved);
};
extern RyDeferredPassOps ryDeferredPassOps;

// The frame's shadow texture set over the filter's shadow targets (empty
// for a null filter).
struct RyShadowTextureSet;
void RyDeferredShadowTexturesOf(const RyDeferredFilterGen* filter, RyShadowTextureSet* set);

// The created filter, or null.
RyDeferredFilter* RyDeferredFilterGet();
