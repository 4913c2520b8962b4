/*
 * Gives groups a base whose virtual methods do nothing useful by default, so a group overrides
 * just what it needs. GetName is the sole pure method, so each concrete group must supply it.
 */
#pragma once

#include "physics/KineTypes.h"

class Joint;

// Owns a group of entities and joints that enter and leave a scene together.
class Controller : public ListNode<Controller> {
public:
    virtual ~Controller() = default;
    virtual void AddEntity(Entity* entity) { (void)entity; }
    virtual Entity* GetEntity(int32_t index) { (void)index; return nullptr; }
    // Overriding GetEntity is enough to change this one too.
    virtual Entity* GetEntityAt(int32_t index) { return GetEntity(index); }
    virtual void AddToScene(KineScene* scene) { (void)scene; }
    virtual void RemoveFromScene(KineScene* scene) { (void)scene; }
    // Leaves out untouched, so callers must fill it first.
    virtual void GetMatrix(KineMatrix& out) { (void)out; }
    virtual void SetMatrix(const KineMatrix& m) { (void)m; }
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void DebugDraw() {}
    virtual int32_t GetType() { return 0; }
    virtual void AddJoint(Joint* joint) { (void)joint; }
    virtual const char* GetName() = 0;
    virtual uint16_t GetEntityCount() { return 0; }
    virtual void PreStep(KineScene* scene, float dt) { (void)scene, (void)dt; }
    virtual bool GetUserFlag() { return true; }
    virtual void SetUserFlag(bool flag) { (void)flag; }
};
