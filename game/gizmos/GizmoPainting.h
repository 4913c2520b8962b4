#pragma once

// Paintings: a scene special whose surface shows what a camera sees, drawn
// each frame into a render target of its own. The camera is the painting's
// fixed view, a cutscene gizmo's camera, or for a mirror the game camera
// reflected through the surface.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

class GizmoCutscene;
struct RyRenderTarget;

constexpr int32_t kPaintingsPerLevel = 16;
constexpr int32_t kPaintingTargetSize = 512;

// The camera a picture is rendered with: view rows (x, y, z axes, position), vertical field of view
// (radians), aspect (height over width), near and far distances.
struct PaintingCamera {
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float fov = 0.75f;
    float aspect = 1.0f;
    float nearZ = 0.15f;
    float farZ = 5.0f;
};

class GizmoPainting : public GizmoBase {
public:
    ~GizmoPainting() override;
    void OnLevelStarted(int32_t) override;
    void Shutdown() override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    // The special's world position becomes the gizmo's position (when it has a special).
    const float* GetSurfacePosition();

    KuboSpecial* special = nullptr;
    char specialName[64] = {};
    PaintingCamera camera;
    RyRenderTarget* target = nullptr;
    uint32_t blend = 0;
    uint32_t flip = 0;
    uint32_t mirror = 0;
    uint32_t fixedView = 0;
    uint32_t quadMode = 0;
    uint32_t particles = 0;
    uint32_t paintingMaterial = 1;
    uint16_t roll = 0;
    GizmoCutscene* cutscene = nullptr;
    char cutsceneName[32] = {};
    std::vector<KuboSpecial*> nearby;
    float lastViewPosition[4] = {};
    uint8_t nearbyValid = 0;
    int16_t zone = -1;
};

class GizmoPaintingManager : public GizmoManager {
public:
    void Draw(WorldInfo* level, float frameTime) override;
    uint32_t GetSectionVersion() override { return 9; }
    void SaveGizmos(WorldInfo* level, int32_t fileVersion) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

// The active characters in front of the camera, drawn into the picture being
// rendered whatever the main view's draw pass decided for them.
void GizmoPainting_DrawCharacters(GizmoPainting* painting, const PaintingCamera& camera);
// The centre and half the diagonal of the special's world bounding box; false without an engine special.
bool GizmoPainting_SpecialSphere(KuboSpecial* s, float* centre, float* radius);
// The special's flat face across its thinnest local axis as world corners (bottom left, bottom right,
// top right, top left); false without an engine special.
bool GizmoPainting_SpecialCorners(KuboSpecial* s, float corners[4][3]);
extern int32_t gGizmoPaintingType;

void Painting_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoPaintingManager_Create(WorldInfo* level);
// The target's callback: renders the painting's picture.
void GizmoPainting_Render(void* painting);
// Whether a painting's picture is being rendered now (what the characters' draw reads).
bool GizmoPainting_Rendering();
// The mirror camera for an eye: the surface plane from the corners, the eye reflected through it,
// looking at the painting, the vertical angle between the top and bottom edge midpoints (0.05-3.0).
void GizmoPainting_MirrorCamera(const GizmoPainting* painting, const float* eye, const float corners[4][3],
                                PaintingCamera* out);
// Rebuilds the nearby list when it is not valid, a rebuild was asked for, or the camera moved more than 0.05.
bool GizmoPainting_UpdateNearby(WorldInfo* level, GizmoPainting* painting, const float* cameraPosition);
void GizmoPainting_ForgetSpecial(GizmoManager* manager, KuboSpecial* special);
void GizmoPainting_DrawAll(GizmoManager* manager, WorldInfo* level);
// The nearby lists are rebuilt at the next render (the play frame's view step).
void GizmoPainting_RequestRebuild();
// The point on the painting's surface that shows a point of the painted world; false off the picture.
bool Painting_ProjectPoint(GizmoPainting* painting, const float* point, float* out);
// A bolt of that type leaves the painting where it shows the source point and flies at the target.
struct Bolt* Painting_ShootBoltFrom(GizmoPainting* painting, const float* source, const float* target, int32_t boltType);
// The same from the level object of that name (the painting's own position when there is none).
struct Bolt* Painting_ShootBolt(GizmoPainting* painting, const char* sourceName, const float* target, int32_t boltType);
