#pragma once

#include "physics/KineTypes.h"

struct KineSceneFile;
class Joint;
class Controller;

// What one instantiation of a physics scene file created.
struct KineSceneBuild {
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

    Joint* jointStorage[128] = {};
    Entity* entityStorage[1024] = {};
    Controller* controllerStorage[128] = {};
};
