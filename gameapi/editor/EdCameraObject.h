#pragma once

// Editor cameras: placeable level objects of class "Camera" that carry a
// whole engine camera record the level can switch to. Their helper makes
// them and keeps them in its own list.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "ry2api/rycore/rycamera.h"

#include <cstdint>

class EdCameraObject : public Placeable {
public:
    explicit EdCameraObject(const EdCreationContext* context);

    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    // The translation row as it is, fourth value included.
    void GetPosition(float* position) override;
    void SetPosition(const float* position) override;

    RYCAMERA camera{};
    // The scissoring ratios the level gives the camera.
    float scissoring[2] = {};
    EdCameraObject* next = nullptr;
    EdCameraObject* prev = nullptr;
};

// Keys of the camera properties.
enum EdCameraKey : uint32_t {
    kCameraFov = 8,
    kCameraMesh = 9,
    kCameraRadius = 10,
    kCameraAspect = 11,
    kCameraNearClip = 12,
    kCameraFarClip = 13,
    kCameraViewNearClip = 14,
    kCameraViewFarClip = 15,
    kCameraClippingRatioX = 16,
    kCameraClippingRatioY = 17,
    kCameraPortalNearClip = 18,
    kCameraScissoringRatioX = 19,
    kCameraScissoringRatioY = 20,
    kCameraOrthoWidth = 21,
};

// Maps each keyed property onto its camera-record value.
class EdRefCamera : public EdRef {
public:
    EdRefCamera(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, uint32_t flags);
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdCameraHelper : public EdClassInterface {
public:
    ~EdCameraHelper() override;
    int32_t CountObjects(void*) override { return count; }
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // Destroys every camera.
    void Clear();

    EdCameraObject* first = nullptr;
    EdCameraObject* last = nullptr;
    int32_t count = 0;
};
EdCameraHelper* EdCameraHelper_Get();
