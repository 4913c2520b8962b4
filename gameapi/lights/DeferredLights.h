#pragma once

// Dynamic light level objects: placeable wrappers of one engine dynamic light
// each, gathered into the engine's light sets every frame.

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"

#include <cstdint>

class DynamicLightManager;

constexpr int kSpotTextureNameBytes = 256;
// The update stage at which the manager hands its lights to the engine.
constexpr int32_t kDynamicLightGatherStage = 25;

class DynamicLightObject : public Placeable, public CSListLink<DynamicLightObject> {
public:
    DynamicLightObject(int32_t sceneSlot, const RyDynamicLight* source);
    ~DynamicLightObject() override;
    void GetMatrix(float* matrix) override;
    void SetMatrix(const float* matrix) override;
    void GetPosition(float* position) override;
    void SetPosition(const float* position) override;
    // Destroys the loaded spot texture, if any.
    void ReleaseSpotTexture();
    int IsVisible() override { return light.enabled; }
    void SetVisible(int visible) override { light.enabled = visible ? 1 : 0; }

    RyDynamicLight light;
    int32_t version = 0; // 1 once streamed
    DynamicLightManager* manager = nullptr;
    char spotTexture[kSpotTextureNameBytes] = {};
    int32_t spotTextureHandle = 0; // 0: none
};

class DynamicLightManager : public EdClassManager {
public:
    explicit DynamicLightManager(LevelContainer* container);
    // The manager owns its lights: those still listed go with it.
    ~DynamicLightManager() override;
    const char* GetName() const override { return "DynamicLightManager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord*) override { return int32_t(objects.count); }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;
    // Hands every light of an active scene slot to the engine's three views
    // at the gather stage.
    void GatherLights(int32_t stage);
    // The level container runs the manager at the gather stage only.
    void Update(ThingProcessData*, const int32_t*, int32_t) override { GatherLights(kDynamicLightGatherStage); }
    void DestroySceneObjects(int32_t sceneSlot);

    LevelContainer* container = nullptr;
    CSListHeader<DynamicLightObject> objects;
    float wiiDarkLevel = 1.0f;
};

// The level-wide dark level the last gather handed to the engine.
extern float gDynamicLightDarkLevel;
// The program-wide light debug byte.
extern uint8_t gDynamicLightShowDebug;

class RyDynamicLightEditor : public EdPlaceableHelper {
public:
    RyDynamicLightEditor() : EdPlaceableHelper(kManagerDynamicLight) {}
    int32_t GetObjectName(void* object, char* buffer) override;
    void AfterStream(void* object, EdStream* stream) override;
    void UnloadScene(int32_t sceneSlot);
};
RyDynamicLightEditor* RyDynamicLightEditor_Get();

class EdRefDynamicLightParams : public EdRef {
public:
    // key 0: the light field at memberOffset; otherwise a keyed property.
    EdRefDynamicLightParams(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t memberOffset,
                            uint32_t key, int32_t size, uint32_t flags, void* widget = nullptr);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
