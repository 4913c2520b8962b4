#pragma once

// Post-effect level objects: spherical regions of a level, each carrying one
// full set of post-processing parameters, held in a pool of 32 records per
// level container and blended by the viewer's distance.

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

using PostEffectRecord = RyPostEffectSet;

constexpr int32_t kPostEffectPoolSize = 32;
// The creation kind whose source supplies its own record.
constexpr int32_t kPostEffectSuppliedKind = 8;

// What a kind-8 creator hands over.
struct PostEffectSource {
    const char* name;         // null: the class name
    PostEffectRecord* record; // null: a pool record
};

// Header defaults, then every block's defaults and enable word.
void PostEffectRecord_Reset(PostEffectRecord* record);
inline void PostEffectSet_Reset(PostEffectRecord* record) { PostEffectRecord_Reset(record); }

class PostEffectObject : public Placeable, public CSListLink<PostEffectObject> {
public:
    PostEffectObject(int32_t sceneSlot, PostEffectRecord* record);
    ~PostEffectObject() override;
    void GetMatrix(float* matrix) override;
    void SetMatrix(const float* matrix) override;
    void GetPosition(float* position) override;
    void SetPosition(const float* position) override;
    int IsVisible() override;
    void SetVisible(int visible) override;

    PostEffectRecord* record = nullptr;
};

class PostEffectManager : public EdClassManager {
public:
    explicit PostEffectManager(LevelContainer* container);
    ~PostEffectManager() override = default;
    const char* GetName() const override { return "PostEffectManager"; }
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override;
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    // Destroys the objects of a scene slot through the helper.
    void DestroySceneObjects(int32_t sceneSlot);
    int32_t GetObjectCount() const { return int32_t(objects.count); }

    LevelContainer* container = nullptr;
    CSListHeader<PostEffectObject> objects;
    PostEffectRecord records[kPostEffectPoolSize];
    uint8_t inUse[kPostEffectPoolSize] = {};
};

// Weight of a pool record for a viewer (RyPostEffectWeight): 0 for a
// disabled record, 1 at or inside the inner radius, 0 at or beyond the outer
// one, linear between.
float PostEffect_RecordWeight(const PostEffectRecord* record, const float position[3]);
// Blends the manager's enabled pool records of every type by the viewer's
// position (PostEffect_Sample); the mask of the types reached.
uint32_t PostEffectManager_Blend(const PostEffectManager* manager, const float position[3], RyPostEffectSet* out);

class PostEffectHelper : public EdPlaceableHelper {
public:
    PostEffectHelper() : EdPlaceableHelper(kManagerPostEffect) {}
    ~PostEffectHelper() override;
    void UnloadScene(int32_t sceneSlot);
};
PostEffectHelper* PostEffectHelper_Get();

class EdRefPostEffectParams : public EdRef {
public:
    // block: which part of the record the property reaches (see the class table).
    EdRefPostEffectParams(EdClassRegistry* registry, const char* typeName, const char* name, int32_t block,
                          uint32_t flags);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};
