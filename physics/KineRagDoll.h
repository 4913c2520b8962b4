#pragma once

#include "physics/Controller.h"
#include "physics/KineArray.h"
#include "physics/KineTypes.h"

class RigidBody;
class Cloth;

// A limp character's bones, joints and cloths (controller type 2).
class KineRagDoll : public Controller {
public:
    KINE_POOL_OBJECT

    KineRagDoll();
    ~KineRagDoll() override;
    void AddEntity(Entity* entity) override;
    Entity* GetEntity(int32_t index) override;
    void AddToScene(KineScene* scene) override;
    void RemoveFromScene(KineScene* scene) override;
    void GetMatrix(KineMatrix& out) override;
    void DebugDraw() override;
    int32_t GetType() override { return 2; }
    void AddJoint(Joint* joint) override
    {
        if (joint)
            joints.Append(joint);
    }
    const char* GetName() override;

    // True while the first status byte is set and the second and third are clear.
    bool IsSimulating() const { return status[0] && !status[1] && !status[2]; }

    int8_t rootBone = -1;
    KineScene* scene = nullptr;
    float value1 = 0.0f;
    float value2 = 0.01f;
    KineMatrix matrix;
    KineArray<RigidBody> bodies;
    KineArray<Joint> joints;
    KineArray<KineMatrix> bindMatrices;
    KineArray<KineMatrix> boneMatrices;
    KineArray<Joint> extraJoints;
    KineArray<void> list;
    KineArray<Cloth> cloths;
    uint8_t status[3] = {};
};
