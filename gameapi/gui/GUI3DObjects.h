#pragma once

// The 3-D objects of the GUI tree as the file reader makes and copies them:
// models, cameras, lights (with the GUI thing's default light) and splines.
// What they draw and how they reach the engine's scenes lives with the draw.

#include "gameapi/gui/GUIDrawObject.h"

#include <cstdint>

// The scene-object reference a model (and a movie object) holds.
struct GUIAnimatedModel {
    GUIAnimatedModel() = default;
    GUIAnimatedModel(const GUIAnimatedModel&) = delete;
    GUIAnimatedModel& operator=(const GUIAnimatedModel&) = delete;
    ~GUIAnimatedModel();
    void CopyFrom(const GUIAnimatedModel& other);
    void RegisterProperties(ISerialiser* serialiser);

    GUIFixedStringN<32> placeable;
    GUIString* animControlClip = nullptr; // "InSceneAnimControlClip"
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

    GUIString* scene = nullptr;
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

    float fov = 0.75f;
    float orthoWidth = 0.0f;
    float aspect = 0.75f;
    float nearClip = 0.15f;
    float farClip = 10000.0f;
    uint32_t cameraFlags = 4; // bit 0 SetGameCamera, 1 SetAsMainCamera, 2 UseGameApect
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

    float outputMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GUIFixedStringN<32> placeable;
    GUIString* controlClip = nullptr;
    float frame = 0.0f;
    float finalFrame = 100.0f;
    float blendRange[2] = {-1.0f, -1.0f};
};
