#pragma once

// Instance objects: placeable level objects that stand for a copy of another
// class object, name that object and mirror the copy's placement. Each level
// container's manager owns its instances.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/scene/SceneNode.h"

#include <cstdint>

class LevelContainer;

class InstanceObject : public Placeable {
public:
    explicit InstanceObject(const EdCreationContext* context);

    // The copy's matrix (kept as the instance matrix); the instance matrix
    // while there is no copy.
    void GetMatrix(float* out) override;
    // Kept as the instance matrix and handed to the copy.
    void SetMatrix(const float* in) override;

    SceneNodeTarget target;
    uint32_t clearedWord = 0;
    void* source = nullptr;
    uint32_t sourceFollower = 0;
    char classObjectName[64] = {};
    float matrix[16];
    InstanceObject* next = nullptr;
    InstanceObject* prev = nullptr;
};

// The source-changed event: instances of the source remake their copies.
constexpr uint32_t kEventInstanceSourceChanged = 0x8009;

class InstanceObjectManager : public EdClassManager {
public:
    explicit InstanceObjectManager(LevelContainer* container) : container(container) {}
    ~InstanceObjectManager() override;
    const char* GetName() const override { return "Instance Object Manager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Destroys the instance's copy, then the instance.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord*) override { return count; }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    LevelContainer* container = nullptr;
    InstanceObject* first = nullptr;
    InstanceObject* last = nullptr;
    int32_t count = 0;
};

// The keyed properties of "InstanceObject".
class EdRefInstance : public EdRef {
public:
    EdRefInstance(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
                  uint32_t flags);
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class InstanceObjectHelper : public EdPlaceableHelper {
public:
    InstanceObjectHelper() : EdPlaceableHelper(kManagerInstanceObject) {}
    // Destroys the instances of a scene slot (0 to 119), with their destroy events.
    void UnloadScene(int32_t sceneSlot);
};
InstanceObjectHelper* InstanceObjectHelper_Get();
