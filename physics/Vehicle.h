#pragma once

#include "physics/Controller.h"
#include "physics/KineArray.h"

// A group of bodies and joints whose first body is its root; it owns them.
class KineBodyGroup : public Controller {
public:
    ~KineBodyGroup() override;
    // Only bodies are taken; the group becomes their owner.
    void AddEntity(Entity* entity) override;
    Entity* GetEntity(int32_t index) override { return entities.At(index); }
    void GetMatrix(KineMatrix& out) override;
    void AddJoint(Joint* joint) override { joints.Append(joint); }
    const char* GetName() override;
    uint16_t GetEntityCount() override { return entities.count; }
    // Lets go of a member that is about to be freed elsewhere, with the joints
    // that hold it; what stays keeps simulating as it did. False when e is not a member.
    bool ForgetEntity(Entity* e);

    KineScene* scene = nullptr;
    KineArray<Entity> entities;
    KineArray<Joint> joints;
};

// A rigid group whose first body is its root (controller type 1).
class Vehicle : public KineBodyGroup {
public:
    void AddToScene(KineScene* scene) override;
    void RemoveFromScene(KineScene* scene) override;
    void SetMatrix(const KineMatrix& m) override;
    void DebugDraw() override;
    int32_t GetType() override { return 1; }
    virtual Joint* GetJoint(int32_t index) { return joints.data[index]; }
    virtual uint16_t GetJointCount() { return joints.count; }
};

// Moves every entity of a group rigidly so that the root gets m.
void KineMoveGroup(KineArray<Entity>& entities, Entity* root, const KineMatrix& m, bool rootOnly);
// Takes every joint of the array out of the scene (not deleted).
void KineRemoveJoints(KineScene* scene, KineArray<Joint>& joints);
