#pragma once

// The 3-D objects of the GUI tree as the file reader makes and copies them:
// models, cameras, lights (with the GUI thing's default light) and splines.
// What they draw and how they reach the engine's scenes lives with the draw.

#include "gameapi/cutscene/CameraDrift.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "ry2api/ry3d/rypostfxparams.h"
#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct RYMTL;
class GUIClip;
class GUISceneGSC;

// A scene object the GUI's models, movie objects and splines draw or follow:
// a placed object of a loaded scene, reached through the scene managers.
class GUIScenePlaceable {
public:
    virtual ~GUIScenePlaceable() = default;
    virtual const char* Name() = 0;
    // The GUI scene asset whose scene holds it (null: none).
    virtual GUISceneGSC* Scene() { return nullptr; }
    // The matrix that overrides its own while animated by frame, or null.
    virtual const float* LinkMatrix() { return nullptr; }
    virtual float LinkLength() { return 0.0f; }
    virtual void SetAnimFrame(float frame) { (void)frame; }
    virtual void Draw(const float* matrix) = 0;
    // Below opacity 1 only; nothing at 0 or below.
    virtual void DrawFaded(const float* matrix, float opacity) = 0;
    virtual const float* BaseMatrix() = 0;
    // The material of the scene part drawn at the index (null: none).
    virtual RYMTL* Part(int32_t index) { (void)index; return nullptr; }
    // Spline placeables: their points in order (x, y, z).
    virtual int32_t PointCount() { return 0; }
    virtual bool Point(int32_t index, float* out) { (void)index; (void)out; return false; }
};

// A scene manager: its placeables in order.
class GUIPlaceableManager {
public:
    virtual ~GUIPlaceableManager() = default;
    virtual int32_t PlaceableCount() = 0;
    virtual GUIScenePlaceable* PlaceableAt(int32_t index) = 0;
};
void GUI_AddPlaceableManager(GUIPlaceableManager* manager);
void GUI_RemovePlaceableManager(GUIPlaceableManager* manager);
// Managers in order, placeables in each manager's order, names without case.
GUIScenePlaceable* GUI_FindPlaceable(const char* name);
// Points the holder at the placeable, moving one use of its GUI scene.
void GUIPlaceable_Hold(GUIScenePlaceable** holder, GUIScenePlaceable* placeable);

// The cameras the GUI draws with: its view (taken from the engine's pool at
// start), the game camera that objects with SetGameCamera copy, and the
// last camera object rendered.
struct GUICameraState {
    RYCAMERA* view = nullptr;
    RYCAMERA game = {};
    bool gameCameraSet = false;
    const class GUICamera* lastRendered = nullptr;
};
GUICameraState& GUI_Cameras();
// The engine's current camera record.
void GUICamera_Save(RYCAMERA* out);
void GUICamera_MakeCurrent(RYCAMERA* camera);

// The GUI's light-state stack over the engine's current light set.
constexpr int32_t kGUILightStackDepth = 16;
void GUILightStack_Push();
// Re-applies the pushed set: ambient, the three lights and the position.
void GUILightStack_Pop();
int32_t GUILightStack_Depth();

// The nearest clip or page above the object, draw-object clippers passed over.
GUIClip* GUI_EnclosingClip(const GUIObject* object);

// The scene-object reference a model (and a movie object) holds.
struct GUIAnimatedModel {
    GUIAnimatedModel() = default;
    GUIAnimatedModel(const GUIAnimatedModel&) = delete;
    GUIAnimatedModel& operator=(const GUIAnimatedModel&) = delete;
    ~GUIAnimatedModel();
    void CopyFrom(const GUIAnimatedModel& other);
    void RegisterProperties(ISerialiser* serialiser);
    // Draws the placeable (and the scene asset) at the colour's alpha, seen
    // through the camera placeable when there is one.
    void Draw(const float* worldMatrix, uint32_t colour, GUISceneGSC* sceneAsset);
    // The clip whose frame animates the placeables, found on first use.
    GUIClip* AnimControlClip();

    GUIFixedStringN<32> placeableName; // "Placeable"
    GUIScenePlaceable* placeable = nullptr;
    const float* linkMatrix = nullptr;
    float linkLength = 0.0f;
    GUIObject* owner = nullptr;
    GUIClip* animControl = nullptr;
    GUIString* animControlClip = nullptr; // "InSceneAnimControlClip"
    GUIScenePlaceable* camera = nullptr;
    GUIFixedStringN<32> cameraPlaceable;
    uint32_t modelFlags = 0; // bit 0 SetGameCamera, 1 SetAsMainCamera, 2 MultipyPosByOldCam off
};

class GUIModel : public GUIDrawObject, public GUIAnimatedModel {
public:
    GUIModel();
    GUIModel(const GUIModel& other);
    ~GUIModel() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Draw(const float* worldMatrix, uint32_t& colour) override;

    GUIString* scene = nullptr; // the name read
    GUISceneGSC* sceneAsset = nullptr;
    uint32_t renderFlags = 0; // bit 0 UseRenderToTexture
    int32_t renderToTextureViewport = 0;
};

class GUICamera : public GUIDrawObject {
public:
    GUICamera();
    GUICamera(const GUICamera& other);
    ~GUICamera() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Render(const float* parentMatrix, uint32_t parentColour) override;
    // Aspect (from the screen with UseGameApect) and the view values into the working record.
    void TakeViewValues();

    RYCAMERA working = {};
    RYCAMERA saved = {};
    float fov = 0.75f;
    float orthoWidth = 0.0f;
    float aspect = 0.75f;
    float nearClip = 0.15f;
    float farClip = 10000.0f;
    uint32_t cameraFlags = 4; // bit 0 SetGameCamera, 1 SetAsMainCamera, 2 UseGameApect
    // Filled by game code; the camera reads its view matrix.
    struct Controller {
        float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The depth-of-field parameters handed with the view; valid while set.
        RYDOFPARAMETERS depthOfField;
        uint8_t hasDepthOfField = 0;
        // The menu scenes' drift: the view the front end hands on each frame
        // is its base, and what it gives is the view matrix.
        CameraDrift drift;
    } controller;
    GUIString* lookAtSpline = nullptr;
};

// The GUI's light values, with which every light starts.
constexpr float kGUILightColour = 127.0f / 255.0f;

class GUILight : public GUIDrawObject {
public:
    GUILight();
    GUILight(const GUILight& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float* PropertyTarget(int32_t property) override;
    void Render(const float* parentMatrix, uint32_t parentColour) override;
    // Makes the light the engine's current light set.
    void Apply() const;

    float directionalColour[3][3] = {{kGUILightColour, kGUILightColour, kGUILightColour},
                                     {kGUILightColour, kGUILightColour, kGUILightColour},
                                     {kGUILightColour, kGUILightColour, kGUILightColour}};
    float direction[3][4] = {{0, 1, 0, 1}, {-1, 0, 0, 1}, {0.5f, 0, -0.8660254f, 1}};
    float ambientColour[3] = {0.3f, 0.3f, 0.3f};

protected:
    explicit GUILight(const char* typeName);
};

// The GUI thing's own light; a copy of it is a plain light.
class GUIDefaultLight : public GUILight {
public:
    GUIDefaultLight();
};

class GUISpline : public GUIDrawObject {
public:
    GUISpline();
    GUISpline(const GUISpline& other);
    ~GUISpline() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float* PropertyTarget(int32_t property) override;
    // Moves the world matrix its children get along the scene spline.
    void Draw(const float* worldMatrix, uint32_t& colour) override;
    const float* ChildrenMatrix(const float* worldMatrix) override;

    float outputMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GUIFixedStringN<32> placeableName; // "Placeable"
    GUIScenePlaceable* placeable = nullptr;
    GUIClip* control = nullptr;
    GUIString* controlClip = nullptr;
    float frame = 0.0f;
    float finalFrame = 100.0f;
    float blendRange[2] = {-1.0f, -1.0f};
};

// Points the model at the scene asset, moving one use.
void GUIModel_HoldScene(GUIModel* model, GUISceneGSC* asset);

// The point at t (0 to 1) of the spline's length: the base matrix moved to it.
void GUISpline_PointAt(GUIScenePlaceable* spline, float t, float* out);
// Point i; false beyond the points.
bool GUISpline_Point(GUIScenePlaceable* spline, int32_t index, float* out);
