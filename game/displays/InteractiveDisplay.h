#pragma once

// The interactive display base class: a flat surface in the world that the
// game draws its own 2-D content on and that can take over the camera and
// the pads while a player uses it. Displays live in bump regions and are
// never deleted.

#include <cstdint>

struct WorldInfo;
class KuboSpecial;
struct RYMTL;
struct RyHSpecial;

// A corner of a drawn item: its display-space position and texture coordinates.
struct DisplayPoint {
    float u = 0.0f, v = 0.0f, s = 0.0f, t = 0.0f;
};

constexpr int32_t kDisplayNoiseRows = 50;
constexpr float kDisplayIdleStateTime = 1000.0f;

class InteractiveDisplay {
public:
    InteractiveDisplay() = default;
    virtual ~InteractiveDisplay() = default;
    InteractiveDisplay(const InteractiveDisplay&) = delete;
    InteractiveDisplay& operator=(const InteractiveDisplay&) = delete;

    virtual const char* GetTypeName() const { return "InteractiveDisplay"; }
    virtual const char* GetShortName() const { return "IDBase"; }
    virtual void Init(const char* configName, uint8_t** cursor, uint8_t* const* end);
    virtual void LevelLoad(WorldInfo* world);
    virtual void LevelStarted(WorldInfo*) {}
    virtual void LevelUnload(WorldInfo* world);
    virtual bool UnusedQuery() const { return false; }
    virtual bool HasScreenMaterial() const { return true; }
    virtual bool HasInterlaceScroll() const { return false; }
    virtual bool HasStaticNoise() const { return false; }
    virtual bool HasInterlacePattern() const { return false; }
    virtual bool HasSecondMaterial() const { return false; }
    virtual void Update(float dt);
    virtual void DrawWorld();
    virtual void DrawOverlay() {}
    virtual bool ShouldUpdate() const;
    virtual bool IsVisible() const;
    virtual bool DrawWhenPaused() const { return false; }
    virtual bool WantsCamera() const { return IsEngaged() || InTransition(); }
    virtual void SetEngaged(bool) {}
    virtual bool IsEngaged() const { return false; }
    virtual float GetAspect() const { return localVLength != 0.0f ? localULength / localVLength : 1.0f; }
    virtual void UnnamedOperation() {}
    virtual float GetTextScale() const { return 4.5f; }
    virtual void GetCameraView(float* eye, float* target) const;
    virtual void BlendCamera(float* eye, float* target);
    virtual bool InTransition() const { return stateTime < 1.0f; }

    // 1 when the display is live in the world (its name equals the owner world).
    bool OwnedBy(const WorldInfo* world) const;

    // Surface geometry (recomputed every update) and the drawing primitives,
    // all in display space: the unit square, u to the right, v downwards.
    void ComputeSurface();
    // The point lifted by the layer towards the eye: it lies 0.05 + 0.05 x
    // layer in front of the plane and projects where the point on it does.
    void DisplayToWorld(float u, float v, float layer, float out[3]) const;
    void DisplayToLocal(float u, float v, float layer, float out[3]) const;
    void WorldToDisplay(const float q[3], float out[2]) const;
    // False when nothing was drawn (wholly outside the square).
    bool DrawQuad(const DisplayPoint& min, const DisplayPoint& max, uint32_t colour, RYMTL* material, float layer,
                  uint16_t angle);
    void DrawFill(uint8_t r, uint8_t g, uint8_t b, RYMTL* material);
    void DrawSprite(const float centre[2], float width, float height, uint32_t colour, RYMTL* material, float layer);
    // The number of wedges drawn.
    int32_t DrawDisc(const float centre[2], float radius, int32_t segments, RYMTL* material, uint32_t colour);
    // The number of lines (drawn unless measuring).
    int32_t DrawText(const char* text, const float position[2], float size, uint32_t flags, uint8_t r, uint8_t g,
                     uint8_t b, uint8_t a, int32_t wrapWidth, bool measureOnly);
    void DrawSceneObject(const float position[2], float scale, const RyHSpecial* object, uint32_t count);
    void StartEffectAt(const float position[2], int32_t effectType);

    char ownerWorld[64] = {};
    char screenObjectName[64] = {};
    KuboSpecial* screenObject = nullptr;
    float extentU = 0.0f, extentV = 0.0f;
    float origin[4] = {}, edgeU[4] = {}, edgeV[4] = {}, normal[4] = {}, centrePoint[4] = {}, cameraTarget[4] = {},
          eyeOffset[4] = {};
    float textMatrix[16] = {};
    float worldMatrix[16] = {};
    float localOrigin[4] = {}, localEdgeU[4] = {}, localEdgeV[4] = {}, localNormal[4] = {};
    float localULength = 0.0f, localVLength = 0.0f;
    float localEye[4] = {};
    float projectedOrigin[4] = {}, projectedCorner[4] = {}; // normalised device coordinates
    float centre[3] = {0.5f, 0.5f, 0.0f};
    float zoom = 1.0f;
    uint32_t facesCamera = 0;
    float depthLayer = 0.0f;
    float fillAlpha = 0.0f;
    float interlaceScroll = 0.0f;
    char textureA[64] = {};
    char textureB[64] = {};
    RYMTL* screenMaterial = nullptr;
    RYMTL* secondMaterial = nullptr;
    RYMTL* interlaceMaterial = nullptr;
    RYMTL* overlayMaterial = nullptr;
    RYMTL* noiseMaterial = nullptr;
    uint16_t noiseRows[kDisplayNoiseRows] = {};
    float noiseDensity = 0.0f;
    float stateTime = 0.0f;
    uint32_t lastEngaged = 0;
    uint8_t mirrored = 0;
};

// A display type's factory: places a display in [*cursor, *end) and advances
// the cursor past it, or returns null.
using InteractiveDisplayFactory = InteractiveDisplay* (*)(uint8_t** cursor, uint8_t* const* end);
// Appends a display type to the interactive display manager.
void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory);
