#pragma once

#include "physics/KineTypes.h"

struct KineSceneFile;
struct KineGeomDesc;
struct KineJointDesc;
class Joint;
class Controller;

// What one instantiation of a physics scene file created.
struct KineSceneBuild {
    KineSceneBuild() = default;
    // Accepts a fully read file of format version 1 to 19.
    explicit KineSceneBuild(KineSceneFile* file);
    KineSceneBuild(const KineSceneBuild&) = delete;
    KineSceneBuild& operator=(const KineSceneBuild&) = delete;

    void BuildEntitiesAndJoints();
    // Forgets what was created without deleting it.
    void Clear();
    void BuildControllers();
    Controller* CreateControllerByName(const char* name, int32_t flag);

    Entity* CreateEntity(int32_t index);
    Geom* CreateGeom(const KineGeomDesc& desc);
    void CreateEntityGeoms(int32_t index, Geom* out[2]);
    Joint* CreateJoint(const KineJointDesc& desc, Entity* a, Entity* b);

    KineSceneFile* file = nullptr;
    uint32_t jointCount = 0;
    uint32_t jointCapacity = 128;
    Joint** joints = jointStorage;
    uint32_t entityCount = 0;
    uint32_t entityCapacity = 1024;
    Entity** entities = entityStorage;
    uint32_t controllerCount = 0;
    uint32_t controllerCapacity = 128;
    Controller** controllers = controllerStorage;
    char warning[128] = {};  // the last capacity warning, composed only

    Joint* jointStorage[128] = {};
    Entity* entityStorage[1024] = {};
    Controller* controllerStorage[128] = {};
};

// The first body (kind 1) or water volume (kind 4) named name, ignoring case;
// not stored in the build.
Entity* KineSceneFileCreateEntity(KineSceneBuild* build, const char* name);
Entity* KineSceneFileCreateWater(KineSceneBuild* build, const char* name);

// The controller factory: builds controller descriptor index of the build's file.
Controller* KineControllerCreate(KineSceneBuild* build, int32_t index, int32_t flag = 0);
