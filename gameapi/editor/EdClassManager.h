#pragma once

// The class managers of a level container (one per managed class slot) and
// the helper base of placeable classes, which creates and destroys objects
// through the manager of its slot in the object's level container.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/editor/EdClassInterface.h"

#include <cstdint>

class LevelContainer;

// Manager indices of the placeable class families.
enum EdManagerIndex : int32_t {
    kManagerSceneObject = 0,
    kManagerKine = 1,
    kManagerAI = 2,
    kManagerSoundObject = 3,
    kManagerSceneNode = 4,
    kManagerPostEffect = 5,
    kManagerRTL = 6,
    kManagerDynamicLight = 7,
    kManagerAnimation = 8,
    kManagerInstanceObject = 9,
    kManagerParticles = 10,
    kManagerParts = 11,
    kManagerTableSize = 32,
};

class EdClassManager : public BaseThing {
public:
    const char* GetName() const override { return "EdClassManager"; }
    virtual void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                               const EdCreationContext* context);
    virtual void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context);
    virtual int32_t CountObjects(EdClassRecord* record);
    virtual int32_t ClassCount();
    virtual EdClassRecord* GetClass(int32_t index);
    // The object of the class after the current one (the first for null).
    virtual void* NextObject(EdClassRecord* record, void* current);
    // Around a load of level-editor data into the manager's container: once
    // for each class of the manager, in registry order (nothing in the base).
    virtual void BeginLoad(EdClassRecord* record);
    virtual void EndLoad(EdClassRecord* record);
};


// The level container a scene slot selects: -1 the framework's current
// container, 0 to 119 the container of that scene-table slot; null otherwise.
LevelContainer* EdContainer_ForSceneSlot(int32_t sceneSlot);

class EdPlaceableHelper : public EdClassHelper {
public:
    explicit EdPlaceableHelper(int32_t managerIndex) : EdClassHelper(managerIndex) {}
    // Through the manager of the helper's index in the context's container;
    // null when there is no container or manager.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // The sum over every level container of its manager's count of the class.
    int32_t CountObjects(void* argument) override;
    // Through the manager of the helper's index in the container of the
    // object's scene slot (a placeable's); nothing without one.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};

// The one road by which an object of an editor class comes into being:
// the helper creates it, flag 8 marks its first flag-1 member (bit 28), the
// helper's AfterCreate runs and, unless flag 2, the create event goes out.
void* EdClass_CreateObject(EdClassRegistry* registry, EdClassInterface* helper, const void* parameters,
                           int32_t parameterSize, uint32_t objectId, uint32_t flags, uint32_t extra,
                           const EdCreationContext* context);
