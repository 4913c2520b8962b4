#pragma once

#include "physics/Controller.h"
#include "physics/KineArray.h"

// A group with a root that may start whole and break into its parts (type 5).
class Contraption : public Controller {
public:
    KINE_POOL_OBJECT

    ~Contraption() override;
    void AddEntity(Entity* entity) override;
    Entity* GetEntity(int32_t index) override { return entities.At(index); }
    void AddToScene(KineScene* scene) override;
    void RemoveFromScene(KineScene* scene) override;
    void GetMatrix(KineMatrix& out) override;
    void SetMatrix(const KineMatrix& m) override;
    void DebugDraw() override;
    int32_t GetType() override { return 5; }
    void AddJoint(Joint* joint) override { joints.Append(joint); }
    const char* GetName() override;
    uint16_t GetEntityCount() override { return entities.count; }
    void PreStep(KineScene* scene, float dt) override;

    bool IsWhole() const { return startsWhole && !broken; }

    KineScene* scene = nullptr;
    KineArray<Entity> entities;
    KineArray<Joint> joints;
    uint8_t startsWhole = 0;
    uint8_t broken = 0;
    uint8_t breakRequested = 0;
    uint8_t inheritVelocity = 1;
};
