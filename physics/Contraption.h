#pragma once

#include "physics/Vehicle.h"

// A group with a root that may start whole and break into its parts (type 5).
class Contraption : public KineBodyGroup {
public:
    KINE_POOL_OBJECT

    ~Contraption() override;
    void AddEntity(Entity* entity) override;
    void AddToScene(KineScene* scene) override;
    void RemoveFromScene(KineScene* scene) override;
    void SetMatrix(const KineMatrix& m) override;
    void DebugDraw() override;
    int32_t GetType() override { return 5; }
    void PreStep(KineScene* scene, float dt) override;

    bool IsWhole() const { return startsWhole && !broken; }

    uint8_t startsWhole = 0;
    uint8_t broken = 0;
    uint8_t breakRequested = 0;
    uint8_t inheritVelocity = 1;
};
