#include "gameapi/gui/GUI3DObjects.h"

#include "gameapi/gui/TreeParser.h"

#include <cstring>

GUIAnimatedModel::~GUIAnimatedModel()
{
    GUIString_Free(&animControlClip);
}

void GUIAnimatedModel::CopyFrom(const GUIAnimatedModel& other)
{
    GUIFixedString_Assign(&placeable, other.placeable.Text());
    GUIString_Copy(&animControlClip, other.animControlClip);
    GUIFixedString_Assign(&cameraPlaceable, other.cameraPlaceable.Text());
    modelFlags = other.modelFlags;
}

void GUIAnimatedModel::RegisterProperties(ISerialiser* s)
{
    s->FixedString("Placeable", &placeable);
    s->FixedString("CameraUsePlaceable", &cameraPlaceable);
    s->String("InSceneAnimControlClip", &animControlClip);
    s->BeginGroup("Camera", 1);
    ISerialiser_BitBool(s, "SetGameCamera", &modelFlags, 1u);
    ISerialiser_BitBool(s, "SetAsMainCamera", &modelFlags, 2u);
    // Stored inverted: the bit says the old camera is not multiplied in.
    uint8_t multiply = (modelFlags & 4u) ? 0 : 1;
    s->Bool("MultipyPosByOldCam", &multiply);
    modelFlags = (modelFlags & ~4u) | (multiply ? 0u : 4u);
}

GUIModel::GUIModel() : GUIDrawObject("3DModel") {}

GUIModel::GUIModel(const GUIModel& other) : GUIDrawObject(CopyShell{}, "3DModel")
{
    CopyFrom(other);
}

GUIModel::~GUIModel()
{
    GUIString_Free(&scene);
}

void GUIModel::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIModel&>(source);
    GUIAnimatedModel::CopyFrom(other);
    GUIString_Copy(&scene, other.scene);
    renderFlags = other.renderFlags;
    renderToTextureViewport = other.renderToTextureViewport;
}

void GUIModel::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("3D Model", 1);
    GUIAnimatedModel::RegisterProperties(s);
    // An empty name leaves the scene as it was.
    GUIString* name = nullptr;
    GUIString_Copy(&name, scene);
    s->String("Scene", &name);
    if (GUIString_Text(name)[0])
        GUIString_Copy(&scene, name);
    GUIString_Free(&name);
    ISerialiser_BitBool(s, "UseRenderToTexture", &renderFlags, 1u);
    s->Int("RenderToTextureViewport", &renderToTextureViewport);
}

GUICamera::GUICamera() : GUIDrawObject("Camera") {}

GUICamera::GUICamera(const GUICamera& other) : GUIDrawObject(CopyShell{}, "Camera")
{
    CopyFrom(other);
}

GUICamera::~GUICamera()
{
    GUIString_Free(&lookAtSpline);
}

void GUICamera::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUICamera&>(source);
    fov = other.fov;
    orthoWidth = other.orthoWidth;
    aspect = other.aspect;
    nearClip = other.nearClip;
    farClip = other.farClip;
    cameraFlags = other.cameraFlags;
    GUIString_Copy(&lookAtSpline, other.lookAtSpline);
}

void GUICamera::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("View", 1);
    s->Float("FOV", &fov);
    s->Float("OrthoWidth", &orthoWidth);
    s->Float("Aspect", &aspect);
    ISerialiser_BitBool(s, "UseGameApect", &cameraFlags, 4u);
    s->Float("NearClip", &nearClip);
    s->Float("FarClip", &farClip);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Game", 1);
    ISerialiser_BitBool(s, "SetGameCamera", &cameraFlags, 1u);
    ISerialiser_BitBool(s, "SetAsMainCamera", &cameraFlags, 2u);
    s->String("LookAtSpline", &lookAtSpline);
}

GUILight::GUILight() : GUIDrawObject("Light") {}

GUILight::GUILight(const char* typeName) : GUIDrawObject(typeName) {}

GUILight::GUILight(const GUILight& other) : GUIDrawObject(CopyShell{}, "Light")
{
    CopyFrom(other);
    // A copy of the default light is a plain light.
    type = GUITypeTable_Intern("Light");
}

void GUILight::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUILight&>(source);
    std::memcpy(directionalColour, other.directionalColour, sizeof directionalColour);
    std::memcpy(direction, other.direction, sizeof direction);
    std::memcpy(ambientColour, other.ambientColour, sizeof ambientColour);
}

void GUILight::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Light", 1);
    static const char* const kColours[] = {"DirectionalColour1", "DirectionalColour2", "DirectionalColour3"};
    static const char* const kDirections[] = {"Direction1", "Direction2", "Direction3"};
    for (int i = 0; i < 3; ++i) {
        s->Colour3(kColours[i], directionalColour[i]);
        s->Vector4(kDirections[i], direction[i]);
    }
    s->Colour3("AmbientColour", ambientColour);
}

GUIDefaultLight::GUIDefaultLight() : GUILight("DefaultLight") {}

GUISpline::GUISpline() : GUIDrawObject("Spline") {}

GUISpline::GUISpline(const GUISpline& other) : GUIDrawObject(CopyShell{}, "Spline")
{
    CopyFrom(other);
}

GUISpline::~GUISpline()
{
    GUIString_Free(&controlClip);
}

void GUISpline::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUISpline&>(source);
    std::memcpy(outputMatrix, other.outputMatrix, sizeof outputMatrix);
    GUIFixedString_Assign(&placeable, other.placeable.Text());
    GUIString_Copy(&controlClip, other.controlClip);
    frame = other.frame;
    finalFrame = other.finalFrame;
    std::memcpy(blendRange, other.blendRange, sizeof blendRange);
}

void GUISpline::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->FixedString("Placeable", &placeable);
    s->Float("Frame", &frame);
    s->Float("finalFrame", &finalFrame);
}

float* GUILight::PropertyTarget(int32_t property)
{
    // 17-19 the ambient colour, then for each of the three lights its colour and its direction.
    if (property >= 17 && property <= 19)
        return &ambientColour[property - 17];
    if (property >= 20 && property <= 37) {
        int32_t light = (property - 20) / 6, field = (property - 20) % 6;
        return field < 3 ? &directionalColour[light][field] : &direction[light][field - 3];
    }
    return GUIDrawObject::PropertyTarget(property);
}

float* GUISpline::PropertyTarget(int32_t property)
{
    return property == 42 ? &frame : GUIDrawObject::PropertyTarget(property);
}
